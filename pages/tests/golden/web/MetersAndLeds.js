G_objectList[0] =
{
objType:"", objName:"K_20", 
x:200, y:50, width:80, height:40,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
numParam:1,
device:[0x0A0B0C0D0E01],
modName:["WEBLVL_0"],
modType:[1],
modNum:[4],
channel:[0],
aux:[2],
param:[2],
max:1000, min:0, step:5,
nonControl:false,
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2,
objLEDColor:"", objLEDOffColor:""
};
G_objectList[1] =
{
objType:"VerticalMeter", objName:"K_21", 
x:210, y:50, width:80, height:40,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
numParam:1,
device:[0x0A0B0C0D0E01],
modName:["WEBLVL_0"],
modType:[1],
modNum:[4],
channel:[0],
aux:[2],
param:[2],
max:1000, min:0, step:5,
nonControl:false,
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2,
objLEDColor:"", objLEDOffColor:""
};
G_objectList[2] =
{
objType:"HorizontalMeter", objName:"K_22", 
x:220, y:50, width:80, height:40,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
numParam:1,
device:[0x0A0B0C0D0E01],
modName:["WEBLVL_0"],
modType:[1],
modNum:[4],
channel:[0],
aux:[2],
param:[2],
max:1000, min:0, step:5,
nonControl:false,
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2,
objLEDColor:"lime", objLEDOffColor:""
};
G_objectList[3] =
{
objType:"VerticalPeakMeter", objName:"K_23", 
x:230, y:50, width:80, height:40,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
numParam:1,
device:[0x0A0B0C0D0E01],
modName:["WEBLVL_0"],
modType:[1],
modNum:[4],
channel:[0],
aux:[2],
param:[2],
max:1000, min:0, step:5,
nonControl:false,
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2,
objLEDColor:"", objLEDOffColor:"dark\"green"
};
G_objectList[4] =
{
objType:"HorizontalPeakMeter", objName:"K_24", 
x:240, y:50, width:80, height:40,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
numParam:1,
device:[0x0A0B0C0D0E01],
modName:["WEBLVL_0"],
modType:[1],
modNum:[4],
channel:[0],
aux:[2],
param:[2],
max:1000, min:0, step:5,
nonControl:false,
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2,
objLEDColor:"", objLEDOffColor:""
};
G_objectList[5] =
{
objType:"Led", objName:"K_30", 
x:300, y:50, width:80, height:40,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
numParam:1,
device:[0x0A0B0C0D0E01],
modName:["WEBLVL_0"],
modType:[1],
modNum:[4],
channel:[0],
aux:[2],
param:[3],
max:2, min:0, step:1,
mapStr:true, str:["Analog", "Digital", "Network"],
nonControl:false,
uimax:2, uimin:0, uistep:1, unit:"", showunit:true, precision:0,
reverse:false, threshold:5, ledColor:"red"

};
G_objectList[6] =
{
objType:"Led", objName:"K_31", 
x:310, y:50, width:80, height:40,
fontSize:15, objColor:"black", borderColor:"darkslategrey", textColor:"white",
numParam:1,
device:[0x0A0B0C0D0E01],
modName:["WEBLVL_0"],
modType:[1],
modNum:[4],
channel:[0],
aux:[2],
param:[3],
max:2, min:0, step:1,
mapStr:true, str:["Analog", "Digital", "Network"],
nonControl:true,
uimax:2, uimin:0, uistep:1, unit:"", showunit:true, precision:0,
reverse:true, threshold:-20, ledColor:""

};
