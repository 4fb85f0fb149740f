// Preset buttons of a web control page: a click recalls the preset, by writing its number
// to the button's parameter.

function KpresetButtonInit(entry)
{
    var element = KfindElement(entry, "Obj", "KpresetButtonInit");
    var name = element ? KfindElement(entry, "Name", "KpresetButtonInit") : null;
    var action = name ? KfindElement(entry, "Action", "KpresetButtonInit") : null;
    if (!action)
        return;

    KplaceElement(element, entry);
    element.style.backgroundColor = entry.objColor;
    element.style.borderColor = entry.borderColor;
    KshowControlOff(entry);

    var number = document.getElementById(entry.objName + "_Number");
    if (number)
    {
        number.style.fontSize = Math.max(8, entry.fontSize - 4) + "px";
        number.style.color = entry.textColor;
        number.textContent = String(entry.presetID);
    }

    KplaceElement(name, { x: 0, y: 0, width: entry.width, height: entry.height });
    name.style.lineHeight = Math.max(0, entry.height - 2) + "px";
    name.style.fontSize = entry.fontSize + "px";
    name.style.color = entry.textColor;
    name.textContent = entry.presetNameString || "";

    KplaceElement(action, { x: 3, y: 3, width: entry.width - 6, height: entry.height - 6 });
    action.style.borderColor = entry.borderColor;
    action.onclick = function () { KwriteValue(entry, entry.presetID); };
}
