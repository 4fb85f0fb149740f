// Buttons of a web control page: page buttons (a link to another page of the panel, through
// its page-password script) and the action and toggle buttons of the controls.

function KbuttonIsPage(entry)
{
    return entry.objType === "PageButton" || entry.objType === "PageImageButton";
}

function KbuttonIsImage(entry)
{
    return entry.objType === "PageImageButton" || entry.objType === "ActionImageButton" || entry.objType === "ToggleImageButton";
}

function KbuttonIsRound(entry)
{
    return entry.objType.indexOf("Round") >= 0 || KbuttonIsPage(entry);
}

function KbuttonInit(entry)
{
    var element = KfindElement(entry, "Obj", "KbuttonInit");
    var name = element ? KfindElement(entry, "Name", "KbuttonInit") : null;
    var action = name ? KfindElement(entry, "Action", "KbuttonInit") : null;
    if (!action)
        return;

    KplaceElement(element, entry);
    KplaceElement(name, { x: 0, y: 0, width: entry.width, height: entry.height });
    name.style.lineHeight = Math.max(0, entry.height - 2) + "px";
    name.style.fontSize = entry.fontSize + "px";
    name.style.color = entry.textColor;
    name.textContent = entry.objLabel || "";

    // The action element is the pressed look: a frame 8 pixels inside the button.
    KplaceElement(action, { x: 3, y: 3, width: entry.width - 6, height: entry.height - 6 });
    if (KbuttonIsRound(entry))
    {
        element.style.borderRadius = "10px";
        action.style.borderRadius = "10px";
    }

    if (KbuttonIsImage(entry))
    {
        KsetPicture(element, entry.image, entry.width - 2, entry.height - 2);
        name.textContent = KbuttonIsPage(entry) ? name.textContent : "";
    }
    else
    {
        element.style.backgroundColor = entry.objColor;
        element.style.borderColor = entry.borderColor;
        action.style.border = "3px solid " + entry.borderColor;
    }

    if (KbuttonIsPage(entry))
    {
        var go = function () { window.location = entry.page; };
        name.onclick = go;
        action.onclick = go;
        return;
    }

    KshowControlOff(entry);
    KbuttonControlInit(entry, element, name, action);
}

// Action buttons send their value; toggle buttons switch between the range's ends.
function KbuttonControlInit(entry, element, name, action)
{
    var isToggle = entry.objType.indexOf("Toggle") === 0;
    var offMask = document.getElementById(entry.objName + "_OffMask");
    var state = { value: Kminimum(entry) };

    var show = function (value)
    {
        state.value = value;
        var on = isToggle ? ((value === Kmaximum(entry)) !== !!entry.reverse) : false;
        if (isToggle)
        {
            name.textContent = on ? (entry.objOnLabel || "") : (entry.objLabel || "");
            if (KbuttonIsImage(entry))
                KsetPicture(element, on && entry.onImage ? entry.onImage : entry.image, entry.width - 2, entry.height - 2);
            else
                element.style.backgroundColor = on || !entry.objOffColor ? entry.objColor : entry.objOffColor;
        }
        if (offMask)
            offMask.style.display = on ? "none" : "block";
    };

    var press = function ()
    {
        if (entry.nonControl)
            return;
        if (isToggle)
            KwriteValue(entry, state.value === Kmaximum(entry) ? Kminimum(entry) : Kmaximum(entry));
        else
            KwriteValue(entry, entry.actionValue);
    };

    name.onclick = press;
    action.onclick = press;
    KwatchValue(entry, show);
    show(state.value);
}
