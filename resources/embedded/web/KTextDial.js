// Text dials and up-down dials of a web control page: the value as text, changed by a drag
// on the dial, by its up and down buttons, and (scale dial) by steps of 1, 5 or 10.

function KtextDialInit(entry)
{
    var element = KfindElement(entry, "Obj", "KtextDialInit");
    if (!element)
        return;

    KplaceElement(element, entry);
    element.style.borderColor = entry.borderColor;
    KshowControlOff(entry);

    var state = { value: Kminimum(entry), scale: 1 };
    var shows = [function (value) { state.value = value; }];
    var current = function () { return state.value; };
    var valueHeight = KvalueLine(entry, shows);

    var indicator = document.getElementById(entry.objName + "_Indicator");
    if (indicator)
    {
        indicator.style.backgroundColor = entry.objKnobColor || entry.borderColor;
        shows.push(function (value) { indicator.style.width = Math.round(Kfraction(entry, value) * 100) + "%"; });
    }

    var up = function () { return state.scale; };
    var down = function () { return -state.scale; };
    KstepOnClick(document.getElementById(entry.objName + "_Up"), entry, current, up);
    KstepOnClick(document.getElementById(entry.objName + "_Down"), entry, current, down);

    // The scale buttons choose the size of the up and down steps.
    var scales = [["1X", 1], ["5X", 5], ["10X", 10]];
    var scaleElements = [];
    for (var i = 0; i < scales.length; ++i)
    {
        var scaleElement = document.getElementById(entry.objName + "_" + scales[i][0]);
        if (!scaleElement)
            continue;
        scaleElement.style.left = (2 + 18 * scaleElements.length) + "px";
        scaleElement.style.top = Math.max(0, entry.height - valueHeight - 18) + "px";
        scaleElements.push(scaleElement);
        (function (element, factor)
        {
            element.onclick = function ()
            {
                state.scale = factor;
                for (var s = 0; s < scaleElements.length; ++s)
                    scaleElements[s].style.opacity = scaleElements[s] === element ? "1" : "0.4";
            };
        })(scaleElement, scales[i][1]);
        scaleElement.style.opacity = scales[i][1] === 1 ? "1" : "0.4";
    }

    var thumb = document.getElementById(entry.objName + "_Thumb");
    KdragValue(thumb || element, entry, current);
    KwatchValue(entry, KshowAll(shows));
    KshowAll(shows)(state.value);
}
