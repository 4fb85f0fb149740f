// Option dials of a web control page: a list of the parameter's named values.

function KoptionInit(entry)
{
    var element = KfindElement(entry, "Obj", "KoptionInit");
    var select = element ? KfindElement(entry, "Select", "KoptionInit") : null;
    if (!select)
        return;

    KplaceElement(element, entry);
    KshowControlOff(entry);
    select.style.fontSize = entry.fontSize + "px";
    select.style.color = entry.textColor;
    select.style.backgroundColor = entry.objColor;
    select.disabled = !!entry.nonControl;

    // Named values when the parameter has them, else every step of the range.
    var low = Kminimum(entry), high = Kmaximum(entry), step = entry.uistep > 0 ? entry.uistep : 1;
    var count = 0;
    for (var value = low; value <= high && count < 1000; value += step, ++count)
    {
        var option = document.createElement("option");
        option.value = String(value);
        option.textContent = KvalueText(entry, value);
        select.appendChild(option);
    }

    select.onchange = function () { KwriteValue(entry, Number(select.value)); };
    KwatchValue(entry, function (value) { select.value = String(value); });
}
