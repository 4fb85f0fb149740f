// Meters of a web control page: a bar that fills with the level read from the controller,
// and for peak meters a mark that holds the highest level for two seconds.

function KmeterInit(entry)
{
    var element = KfindElement(entry, "Obj", "KmeterInit");
    var scale = element ? KfindElement(entry, "Scale", "KmeterInit") : null;
    if (!scale)
        return;

    KplaceElement(element, entry);
    KshowControlOff(entry);

    var vertical = entry.objType.indexOf("Vertical") === 0;
    var shows = [];
    var valueHeight = KvalueLine(entry, shows);
    var area = { x: 0, y: 0, width: entry.width - 2, height: Math.max(0, entry.height - 2 - valueHeight) };

    // The scale is the coloured bar; the mask hides the part above the level.
    var mask = document.getElementById(entry.objName + "_Mask");
    var peak = document.getElementById(entry.objName + "_Peak");
    var offMask = document.getElementById(entry.objName + "_OffMask");
    KplaceElement(scale, { x: 0, y: 0, width: area.width + 2, height: area.height + 2 });
    if (entry.objLEDColor)
        scale.style.background = entry.objLEDColor;
    if (offMask)
    {
        KplaceElement(offMask, { x: 0, y: 0, width: area.width + 2, height: area.height + 2 });
        offMask.style.display = "none";
        if (entry.objLEDOffColor)
            offMask.style.backgroundColor = entry.objLEDOffColor;
    }

    var held = { fraction: 0, time: 0 };
    shows.push(function (value)
    {
        var fraction = Kfraction(entry, value);
        if (mask)
        {
            mask.style.position = "absolute";
            if (vertical)
                KplaceElement(mask, { x: 0, y: 0, width: area.width + 2, height: Math.round((1 - fraction) * area.height) + 2 });
            else
                KplaceElement(mask, { x: Math.round(fraction * area.width), y: 0,
                                      width: Math.round((1 - fraction) * area.width) + 2, height: area.height + 2 });
        }

        if (peak && entry.objType.indexOf("Peak") >= 0)
        {
            var now = Date.now();
            if (fraction >= held.fraction || now - held.time > 2000)
                held = { fraction: fraction, time: now };
            peak.style.position = "absolute";
            if (vertical)
                KplaceElement(peak, { x: 0, y: Math.round((1 - held.fraction) * area.height), width: area.width + 2, height: 4 });
            else
                KplaceElement(peak, { x: Math.round(held.fraction * area.width), y: 0, width: 4, height: area.height + 2 });
        }
    });

    KwatchValue(entry, KshowAll(shows));
    KshowAll(shows)(Kminimum(entry));
}
