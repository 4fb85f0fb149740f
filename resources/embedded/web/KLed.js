// LEDs of a web control page: lit while the level read from the controller is at or above
// the threshold (below it when reversed).

function KledInit(entry)
{
    var element = KfindElement(entry, "Obj", "KledInit");
    if (!element)
        return;

    KplaceElement(element, entry);
    KshowControlOff(entry);

    var shows = [];
    var valueHeight = KvalueLine(entry, shows);
    var size = { x: 0, y: 0, width: entry.width, height: Math.max(0, entry.height - valueHeight) };
    var onMask = document.getElementById(entry.objName + "_OnMask");
    var offMask = document.getElementById(entry.objName + "_OffMask");
    if (onMask)
    {
        KplaceElement(onMask, size);
        if (entry.ledColor)
            onMask.style.backgroundColor = entry.ledColor;
    }
    if (offMask)
        KplaceElement(offMask, size);

    var threshold = typeof entry.threshold === "number" ? entry.threshold : Kmaximum(entry);
    shows.push(function (value)
    {
        var lit = (value >= threshold) !== !!entry.reverse;
        if (onMask)
            onMask.style.display = lit ? "block" : "none";
        if (offMask)
            offMask.style.display = lit ? "none" : "block";
    });

    KwatchValue(entry, KshowAll(shows));
    KshowAll(shows)(Kminimum(entry));
}
