// Round dials and sliders of a web control page. A dial turns its thumb from -135 to +135
// degrees over the range; a slider moves its thumb along its slit. Both follow a drag, and
// a value typed into the value line.

function KsliderInit(entry)
{
    var element = KfindElement(entry, "Obj", "KsliderInit");
    if (!element)
        return;

    KplaceElement(element, entry);
    element.style.borderColor = entry.borderColor;
    KshowControlOff(entry);

    var state = { value: Kminimum(entry) };
    var shows = [function (value) { state.value = value; }];
    var current = function () { return state.value; };
    var valueHeight = KvalueLine(entry, shows);
    var area = { width: entry.width - 2, height: Math.max(0, entry.height - 2 - valueHeight) };

    if (entry.objType === "Dial" || entry.objType === "SimpleDial")
        KsliderRoundDial(entry, area, shows, current);
    else
        KsliderLinear(entry, element, area, shows);

    KdragValue(element, entry, current);
    KwatchValue(entry, KshowAll(shows));
    KshowAll(shows)(state.value);
}

function KsliderRoundDial(entry, area, shows, current)
{
    var thumb = KfindElement(entry, "RotateThumb", "KsliderInit");
    if (!thumb)
        return;

    var size = Math.max(0, Math.min(area.width, area.height) - 8);
    thumb.style.position = "absolute";
    thumb.style.width = size + "px";
    thumb.style.height = size + "px";
    thumb.style.left = Math.round((area.width - size) / 2) + "px";
    thumb.style.top = Math.round((area.height - size) / 2) + "px";
    if (entry.objKnobColor)
        thumb.style.backgroundColor = entry.objKnobColor;
    if (entry.objRailColor)
        thumb.style.borderColor = entry.objRailColor;

    shows.push(function (value) { thumb.style.transform = "rotate(" + (Kfraction(entry, value) * 270 - 135) + "deg)"; });

    KstepOnClick(document.getElementById(entry.objName + "_Up"), entry, current, function () { return 1; });
    KstepOnClick(document.getElementById(entry.objName + "_Down"), entry, current, function () { return -1; });
}

function KsliderLinear(entry, element, area, shows)
{
    var vertical = entry.objType.indexOf("Vertical") === 0;
    var slit = KfindElement(entry, "Slit", "KsliderInit");
    var thumb = slit ? KfindElement(entry, "Thumb", "KsliderInit") : null;
    if (!thumb)
        return;

    var thumbLength = 12;
    var travel = Math.max(0, (vertical ? area.height : area.width) - thumbLength);
    slit.style.position = thumb.style.position = "absolute";
    if (vertical)
    {
        slit.style.left = Math.round(area.width / 2 - 2) + "px";
        slit.style.top = Math.round(thumbLength / 2) + "px";
        slit.style.width = "4px";
        slit.style.height = travel + "px";
        thumb.style.left = "2px";
        thumb.style.width = Math.max(0, area.width - 4) + "px";
        thumb.style.height = thumbLength + "px";
    }
    else
    {
        slit.style.top = Math.round(area.height / 2 - 2) + "px";
        slit.style.left = Math.round(thumbLength / 2) + "px";
        slit.style.height = "4px";
        slit.style.width = travel + "px";
        thumb.style.top = "2px";
        thumb.style.height = Math.max(0, area.height - 4) + "px";
        thumb.style.width = thumbLength + "px";
    }
    if (entry.objKnobColor)
        thumb.style.backgroundColor = entry.objKnobColor;
    if (entry.objRailColor)
        slit.style.backgroundColor = entry.objRailColor;

    shows.push(function (value)
    {
        var at = Math.round(Kfraction(entry, value) * travel);
        if (vertical)
            thumb.style.top = (travel - at) + "px";
        else
            thumb.style.left = at + "px";
    });

    // A click on the slit takes the value of that place.
    slit.onclick = function (click)
    {
        if (entry.nonControl || travel === 0)
            return;
        var box = slit.getBoundingClientRect();
        var fraction = vertical ? 1 - (click.clientY - box.top) / travel : (click.clientX - box.left) / travel;
        KwriteValue(entry, KclampValue(entry, Kminimum(entry) + fraction * (Kmaximum(entry) - Kminimum(entry))));
    };
}
