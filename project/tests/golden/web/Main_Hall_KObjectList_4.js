var G_pageIndex = 4;
var G_objectList = new Array(3);
function KscreenInit()
{
G_objectList[0] = new KLabel("Meter");
G_objectList[1] = new KLabel("Fader");
KobjectListInit();
}
