// The KLed control of a web control page: keeps its entry of the page's object list and
// shows it in the element of the same id.
function KLed(id, entry)
{
    this.id = id;
    this.entry = entry || {};
}

KLed.prototype.init = function ()
{
    this.element = document.getElementById(this.id);
};
