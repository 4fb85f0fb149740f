// Rectangles, ellipses and lines of a web control page. They only draw: the style sheet puts
// them behind the other elements.

function KrectangleInit(entry)
{
    var element = KfindElement(entry, "Obj", "KrectangleInit");
    if (!element)
        return;

    KplaceElement(element, entry);
    element.style.borderColor = entry.borderColor;
    element.style.borderWidth = entry.lineThickness + "px";
    if (entry.objType === "SolidRectangle" || entry.objType === "SolidEllipse")
        element.style.backgroundColor = entry.objColor;
}

// A line runs through the middle of its box, in its border colour and thickness.
function KlineInit(entry)
{
    var element = KfindElement(entry, "Obj", "KlineInit");
    if (!element)
        return;

    var thickness = Math.max(1, entry.lineThickness);
    KplaceElement(element, entry);
    element.style.height = thickness + "px";
    element.style.top = Math.round(entry.y + (entry.height - thickness) / 2) + "px";
    element.style.backgroundColor = entry.borderColor;
}
