// Core of the web control pages. The page's object-list script fills G_objectList with one
// entry per control or drawing item and calls KobjectListInit once the page has loaded; each
// entry's objType picks the initialiser (defined by the per-class scripts) that places the
// entry's elements (ids: objName + "_" + part) and wires them to the controller.
//
// Values go through the controller's server scripts: a control writes one parameter with
// cgi/KDSPWrite.php (DEV, MT, MOD, CH, AUX, PARAM and VALUE), and the page reads all of its
// parameters every second with cgi/KDSPReadPage.php?PAGE=<page index>, which answers
// {"result":[{"DEV":..,"MT":..,"MOD":..,"CH":..,"AUX":..,"PARAM":..,"VALUE":..}, ...]}.
// A script that cannot do what it was asked answers another status or {"error": text}; a
// write that fails so is shown on the page, and its control goes back to the value the
// controller last gave. A read that fails so is shown on the same line: the controls then
// show no value the controller gave.

// objType -> name of the initialiser that shows it.
var G_objectInitialisers = {
    "Label": "KlabelInit",
    "PageButton": "KbuttonInit",
    "PageImageButton": "KbuttonInit",
    "ActionButton": "KbuttonInit",
    "ActionColorButton": "KbuttonInit",
    "ActionRoundButton": "KbuttonInit",
    "ActionImageButton": "KbuttonInit",
    "ActionSimpleButton": "KbuttonInit",
    "ToggleButton": "KbuttonInit",
    "ToggleColorButton": "KbuttonInit",
    "ToggleRoundButton": "KbuttonInit",
    "ToggleImageButton": "KbuttonInit",
    "ToggleSimpleButton": "KbuttonInit",
    "Image": "KimageInit",
    "Rectangle": "KrectangleInit",
    "SolidRectangle": "KrectangleInit",
    "Ellipse": "KrectangleInit",
    "SolidEllipse": "KrectangleInit",
    "Line": "KlineInit",
    "Dial": "KsliderInit",
    "SimpleDial": "KsliderInit",
    "VerticalSlider": "KsliderInit",
    "HorizontalSlider": "KsliderInit",
    "VerticalSimpleSlider": "KsliderInit",
    "HorizontalSimpleSlider": "KsliderInit",
    "TextDial": "KtextDialInit",
    "CompactDial": "KtextDialInit",
    "UpDownDial": "KtextDialInit",
    "UpDownScaleDial": "KtextDialInit",
    "OptionDial": "KoptionInit",
    "VerticalMeter": "KmeterInit",
    "HorizontalMeter": "KmeterInit",
    "VerticalPeakMeter": "KmeterInit",
    "HorizontalPeakMeter": "KmeterInit",
    "Led": "KledInit",
    "PresetButton": "KpresetButtonInit"
};

// Parameter key -> functions that show a value read for it.
var G_valueWatchers = {};
var G_readTimer = null;

// Parameter key -> the value the controller last read back or took in a write.
var G_controllerValues = {};

// The id of the line that tells of a write the controller did not take, or of a read it
// did not answer.
var G_writeErrorId = "KWriteError";

// Why the controller did not take the last write, or answer the last read; null when it did.
var G_writeFailure = null;
var G_readFailure = null;

function KobjectListInit()
{
    G_valueWatchers = {};
    G_controllerValues = {};
    if (typeof G_objectList === "undefined")
        return;

    for (var i = 0; i < G_objectList.length; ++i)
    {
        var entry = G_objectList[i];
        if (!entry)
            continue;

        var name = Object.prototype.hasOwnProperty.call(G_objectInitialisers, entry.objType)
                 ? G_objectInitialisers[entry.objType] : null;
        if (!name || typeof window[name] !== "function")
        {
            alert("KobjectListInit: Invalid Object type: " + entry.objType);
            continue;
        }
        window[name](entry);
    }

    if (G_readTimer === null && Object.keys(G_valueWatchers).length > 0)
    {
        KreadPageValues();
        G_readTimer = setInterval(KreadPageValues, 1000);
    }
}

// The element of one part of an entry; a missing one is said once and gives null.
function KfindElement(entry, part, initialiser)
{
    var id = entry.objName + "_" + part;
    var element = document.getElementById(id);
    if (!element)
        alert(initialiser + ": element " + id + " of " + entry.objName + " not found");
    return element;
}

// Places the element at the entry's position; width and height leave room for the border.
function KplaceElement(element, entry)
{
    element.style.position = "absolute";
    element.style.left = entry.x + "px";
    element.style.top = entry.y + "px";
    element.style.width = Math.max(0, entry.width - 2) + "px";
    element.style.height = Math.max(0, entry.height - 2) + "px";
}

// The CSS background of a picture sent with the panel, scaled to the box.
function KsetPicture(element, image, width, height)
{
    element.style.backgroundImage = "url(\"images/" + encodeURI(image).replace(/"/g, "%22") + "\")";
    element.style.backgroundRepeat = "no-repeat";
    element.style.backgroundSize = Math.max(0, width) + "px " + Math.max(0, height) + "px";
}

//------------------------------------------------------------------------------
// Parameters and values

function KparameterKey(device, modType, modNum, channel, aux, param)
{
    return [Number(device), Number(modType), Number(modNum), Number(channel), Number(aux), Number(param)].join(":");
}

function KentryKey(entry, i)
{
    return KparameterKey(entry.device[i], entry.modType[i], entry.modNum[i], entry.channel[i], entry.aux[i], entry.param[i]);
}

function KhasParameters(entry)
{
    return entry.numParam > 0 && entry.device && entry.device.length > 0;
}

// Calls show(value) whenever the page reads a value of the entry's first parameter.
function KwatchValue(entry, show)
{
    if (!KhasParameters(entry))
        return;
    var key = KentryKey(entry, 0);
    (G_valueWatchers[key] = G_valueWatchers[key] || []).push(show);
}

// Calls done(status, text) with the script's answer; status is 0 when no answer came.
function KsendRequest(script, query, done)
{
    var request = new XMLHttpRequest();
    request.onreadystatechange = function ()
    {
        if (request.readyState === 4 && done)
            done(request.status, request.responseText);
    };
    request.open("GET", "cgi/" + script + "?" + query, true);
    request.send();
}

// The answer of a server script as an object, or null when it is none.
function KparseAnswer(text)
{
    var answer = null;
    try { answer = text ? JSON.parse(text) : null; } catch (e) { answer = null; }
    return answer !== null && typeof answer === "object" ? answer : null;
}

// Null when the controller did what a write or a read asked, else why not: the script's own
// error text, or what the answer lacked. status is 0 when no answer came.
function KanswerFailure(status, text)
{
    var answer = KparseAnswer(text);
    if (answer && typeof answer.error === "string" && answer.error.length > 0)
        return answer.error;
    if (status === 0)
        return "The controller did not answer.";
    if (status !== 200)
        return "The controller answered with status " + status + ".";
    if (!answer || !Array.isArray(answer.result))
        return "The controller's answer could not be read.";
    return null;
}

function KshowValue(key, value)
{
    var watchers = G_valueWatchers[key] || [];
    for (var w = 0; w < watchers.length; ++w)
        watchers[w](value);
}

// Shows the line that tells of a write the controller did not take (the latest user action
// first) or else of a read it did not answer; hides it when there is neither.
function KshowControllerError()
{
    var message = G_writeFailure !== null ? "Value not written: " + G_writeFailure
                : G_readFailure !== null ? "Values not read: " + G_readFailure : null;
    var line = document.getElementById(G_writeErrorId);
    if (!line && message === null)
        return;
    if (!line)
    {
        line = document.createElement("div");
        line.id = G_writeErrorId;
        line.className = "KWriteError";
        document.body.appendChild(line);
    }
    line.textContent = message === null ? "" : message;
    line.style.display = message === null ? "none" : "block";
}

// Writes the value to every parameter of the entry (a control may drive several devices).
// The control shows the value at once; when the controller does not take a write, the page
// says so and the control goes back to the value the controller last gave.
function KwriteValue(entry, value)
{
    if (!KhasParameters(entry) || entry.nonControl)
        return;

    var key = KentryKey(entry, 0);
    for (var i = 0; i < entry.numParam; ++i)
    {
        var query = "DEV=" + encodeURIComponent("0x" + Number(entry.device[i]).toString(16).toUpperCase())
                  + "&MT=" + entry.modType[i] + "&MOD=" + entry.modNum[i] + "&CH=" + entry.channel[i]
                  + "&AUX=" + entry.aux[i] + "&PARAM=" + entry.param[i] + "&VALUE=" + encodeURIComponent(value);
        KsendWrite(query, i === 0 ? key : null, value);
    }

    KshowValue(key, value);
}

// One write; key names the parameter whose control shows the value, or is null.
function KsendWrite(query, key, value)
{
    var request = new XMLHttpRequest();
    request.onreadystatechange = function ()
    {
        if (request.readyState !== 4)
            return;

        var failure = KanswerFailure(request.status, request.responseText);
        G_writeFailure = failure;
        KshowControllerError();
        if (failure === null)
        {
            if (key !== null)
                G_controllerValues[key] = value;
            return;
        }

        if (key !== null && Object.prototype.hasOwnProperty.call(G_controllerValues, key))
            KshowValue(key, G_controllerValues[key]);
    };
    request.open("GET", "cgi/KDSPWrite.php?" + query, true);
    request.send();
}

function KreadPageValues()
{
    KsendRequest("KDSPReadPage.php", "PAGE=" + encodeURIComponent(G_pageIndex), function (status, text)
    {
        G_readFailure = KanswerFailure(status, text);
        KshowControllerError();
        if (G_readFailure !== null)
            return;

        var answer = KparseAnswer(text);

        for (var i = 0; i < answer.result.length; ++i)
        {
            var r = answer.result[i];
            if (!r)
                continue;
            var key = KparameterKey(r.DEV, r.MT, r.MOD, r.CH, r.AUX, r.PARAM);
            G_controllerValues[key] = Number(r.VALUE);
            KshowValue(key, Number(r.VALUE));
        }
    });
}

// The range the control shows, and a value kept inside it on its steps.
function Kminimum(entry) { return typeof entry.uimin === "number" ? entry.uimin : 0; }
function Kmaximum(entry) { return typeof entry.uimax === "number" ? entry.uimax : 0; }

function KclampValue(entry, value)
{
    var low = Math.min(Kminimum(entry), Kmaximum(entry));
    var high = Math.max(Kminimum(entry), Kmaximum(entry));
    var step = entry.uistep > 0 ? entry.uistep : 1;
    var snapped = low + Math.round((value - low) / step) * step;
    return Math.min(high, Math.max(low, snapped));
}

// 0 to 1: where the value lies in the control's range.
function Kfraction(entry, value)
{
    var span = Kmaximum(entry) - Kminimum(entry);
    return span === 0 ? 0 : Math.min(1, Math.max(0, (value - Kminimum(entry)) / span));
}

// The value as the console shows it: its text when the parameter has named values, else the
// number with its precision and unit.
function KvalueText(entry, value)
{
    if (entry.mapStr && entry.str)
    {
        var text = entry.str[value - (typeof entry.min === "number" ? entry.min : 0)];
        if (typeof text === "string")
            return text;
    }

    var precision = entry.precision > 0 ? entry.precision : 0;
    var shown = (value / Math.pow(10, precision)).toFixed(precision);
    return entry.showunit && entry.unit ? shown + " " + entry.unit : shown;
}

// The control's off mask shows while it cannot be used.
function KshowControlOff(entry)
{
    var off = document.getElementById(entry.objName + "_Off");
    if (off)
    {
        KplaceElement(off, { x: 0, y: 0, width: entry.width, height: entry.height });
        off.style.display = entry.nonControl ? "block" : "none";
    }
}

//------------------------------------------------------------------------------
// Pieces the dials and sliders share

// The value line at the bottom of a control: shows each value, and sends a typed one.
// Returns the height it takes (0 without one).
function KvalueLine(entry, show)
{
    var holder = document.getElementById(entry.objName + "_ValueHolder");
    var input = document.getElementById(entry.objName + "_Value");
    if (!holder || !input)
        return 0;

    var lineHeight = Math.min(entry.height, entry.fontSize + 6);
    KplaceElement(holder, { x: 0, y: entry.height - lineHeight, width: entry.width, height: lineHeight });
    input.style.fontSize = entry.fontSize + "px";
    input.style.color = entry.textColor;
    input.readOnly = input.readOnly || !!entry.nonControl;

    input.onchange = function ()
    {
        var typed = parseFloat(input.value);
        if (!isNaN(typed))
            KwriteValue(entry, KclampValue(entry, Math.round(typed * Math.pow(10, entry.precision > 0 ? entry.precision : 0))));
    };

    show.push(function (value) { input.value = KvalueText(entry, value); });
    return lineHeight;
}

// Dragging on the element up or right raises the value, a step per two pixels.
function KdragValue(element, entry, current)
{
    element.onmousedown = function (down)
    {
        if (entry.nonControl)
            return;
        down.preventDefault();
        var startX = down.clientX, startY = down.clientY, startValue = current();
        var lastSent = startValue;

        document.onmousemove = function (move)
        {
            var steps = Math.round(((move.clientX - startX) - (move.clientY - startY)) / 2);
            var value = KclampValue(entry, startValue + steps * (entry.uistep > 0 ? entry.uistep : 1));
            if (value !== lastSent)
            {
                lastSent = value;
                KwriteValue(entry, value);
            }
        };
        document.onmouseup = function () { document.onmousemove = null; document.onmouseup = null; };
    };
}

// A click on the element moves the value by the step times the factor.
function KstepOnClick(element, entry, current, factor)
{
    if (!element)
        return;
    element.onclick = function ()
    {
        if (!entry.nonControl)
            KwriteValue(entry, KclampValue(entry, current() + factor() * (entry.uistep > 0 ? entry.uistep : 1)));
    };
}

// Calls every function of the list with the value.
function KshowAll(list)
{
    return function (value) { for (var i = 0; i < list.length; ++i) list[i](value); };
}
