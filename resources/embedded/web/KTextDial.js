// The KTextDial control of a web control page: keeps its entry of the page's object list and
// shows it in the element of the same id.
function KTextDial(id, entry)
{
    this.id = id;
    this.entry = entry || {};
}

KTextDial.prototype.init = function ()
{
    this.element = document.getElementById(this.id);
};
