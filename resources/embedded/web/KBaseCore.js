// Core of the web control pages: starts the objects of the page's list and carries their
// reads and writes to the controller's server scripts.
var G_controls = [];

function KobjectListInit()
{
    G_controls = [];
    if (typeof G_objectList === "undefined")
        return;
    for (var i = 0; i < G_objectList.length; ++i)
    {
        var control = G_objectList[i];
        if (control && typeof control.init === "function")
        {
            control.init();
            G_controls.push(control);
        }
    }
}

function KsendRequest(script, query, done)
{
    var request = new XMLHttpRequest();
    request.onreadystatechange = function ()
    {
        if (request.readyState === 4 && done)
            done(request.status === 200 ? request.responseText : null);
    };
    request.open("GET", "cgi/" + script + "?" + query, true);
    request.send();
}

function KreadValue(key, done)
{
    KsendRequest("KDSPRead.php", "KEY=" + encodeURIComponent(key), done);
}

function KwriteValue(key, value)
{
    KsendRequest("KDSPWrite.php", "KEY=" + encodeURIComponent(key) + "&VALUE=" + encodeURIComponent(value), null);
}
