// The KPresetButton control of a web control page: keeps its entry of the page's object list and
// shows it in the element of the same id.
function KPresetButton(id, entry)
{
    this.id = id;
    this.entry = entry || {};
}

KPresetButton.prototype.init = function ()
{
    this.element = document.getElementById(this.id);
};
