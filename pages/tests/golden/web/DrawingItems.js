G_objectList[0] =
{
objType:"Rectangle", objName:"K_1", 
x:0, y:30, width:60, height:60,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
lineThickness:1

};
G_objectList[1] =
{
objType:"SolidRectangle", objName:"K_2", 
x:10, y:40, width:50, height:30,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
lineThickness:3

};
G_objectList[2] =
{
objType:"SolidEllipse", objName:"K_3", 
x:100, y:50, width:61, height:41,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
lineThickness:1, halfWidth:30, halfHeight:20

};
G_objectList[3] =
{
objType:"Line", objName:"K_4", 
x:5, y:230, width:120, height:20,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
lineThickness:1

};
G_objectList[4] =
{
objType:"Label", objName:"K_5", 
x:200, y:40, width:80, height:24,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
objLabel:"Front of house", labelText:"Front of house"
};
G_objectList[5] =
{
objType:"Image", objName:"K_6", 
x:300, y:40, width:64, height:64,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
image:"logo.png"

};
G_objectList[6] =
{
objType:"PageButton", objName:"K_7", 
x:10, y:330, width:80, height:40,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
objLabel:"Hall", page:"cgi/KLogin.php?PAGE=Main_Hall_2.html"

};
G_objectList[7] =
{
objType:"PageImageButton", objName:"K_8", 
x:100, y:330, width:80, height:40,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
image:"hall.png", objLabel:"Hall", page:"cgi/KLogin.php?PAGE=Lobby.html"

};
G_objectList[8] =
{
objType:"PageButton", objName:"K_9", 
x:200, y:330, width:80, height:40,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
objLabel:"Log out", page:"cgi/KLogin.php?PAGE=.html"

};
