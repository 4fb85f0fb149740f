// Labels of a web control page: a coloured box with rounded corners and its text centred.

function KlabelInit(entry)
{
    var element = KfindElement(entry, "Obj", "KlabelInit");
    var name = element ? KfindElement(entry, "Name", "KlabelInit") : null;
    if (!name)
        return;

    KplaceElement(element, entry);
    element.style.backgroundColor = entry.objColor;
    element.style.borderColor = entry.borderColor;

    name.style.backgroundColor = entry.objColor;
    name.style.borderColor = entry.borderColor;
    name.style.color = entry.textColor;
    name.style.width = Math.max(0, entry.width - 4) + "px";
    name.style.fontSize = entry.fontSize + "px";
    name.style.top = Math.round((entry.height - entry.fontSize - 4) / 2) + "px";
    name.textContent = entry.labelText;
}
