var G_pageIndex = 1;
var G_objectList = new Array(0);
function KscreenInit()
{
KobjectListInit();
}
