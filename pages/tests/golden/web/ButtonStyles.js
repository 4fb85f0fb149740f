G_objectList[0] =
{
objType:"", objName:"K_10", 
x:100, y:50, width:80, height:40,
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
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
G_objectList[1] =
{
objType:"ActionButton", objName:"K_11", 
x:110, y:50, width:80, height:40,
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
objLabel:"Off 1", actionValue:250

};
G_objectList[2] =
{
objType:"ActionColorButton", objName:"K_12", 
x:120, y:50, width:80, height:40,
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
objLabel:"Off 2", actionValue:250

};
G_objectList[3] =
{
objType:"ActionRoundButton", objName:"K_13", 
x:130, y:50, width:80, height:40,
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
objLabel:"Off 3", actionValue:250

};
G_objectList[4] =
{
objType:"ToggleButton", objName:"K_14", 
x:140, y:50, width:80, height:40,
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
objLabel:"Off 4", objOnLabel:"On 4", objOffColor:"darkred", reverse:true

};
G_objectList[5] =
{
objType:"ToggleColorButton", objName:"K_15", 
x:150, y:50, width:80, height:40,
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
objLabel:"Off 5", objOnLabel:"On 5", objOffColor:"darkred", reverse:false

};
G_objectList[6] =
{
objType:"ToggleRoundButton", objName:"K_16", 
x:160, y:50, width:80, height:40,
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
objLabel:"Off 6", objOnLabel:"On 6", objOffColor:"darkred", reverse:false

};
G_objectList[7] =
{
objType:"ActionImageButton", objName:"K_17", 
x:170, y:50, width:80, height:40,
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
image:"off.png",
objLabel:"Off 7", actionValue:250

};
G_objectList[8] =
{
objType:"ToggleImageButton", objName:"K_18", 
x:180, y:50, width:80, height:40,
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
image:"off.png", onImage:"on.png",
objLabel:"Off 8", objOnLabel:"On 8", objOffColor:"darkred", reverse:false

};
G_objectList[9] =
{
objType:"ActionSimpleButton", objName:"K_19", 
x:190, y:50, width:80, height:40,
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
objLabel:"Off 9", actionValue:250

};
G_objectList[10] =
{
objType:"ToggleSimpleButton", objName:"K_20", 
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
objLabel:"Off 10", objOnLabel:"On 10", objOffColor:"darkred", reverse:false

};
G_objectList[11] =
{
objType:"ToggleRoundButton", objName:"K_21", 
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
objLabel:"Off 11", objOnLabel:"On 11", objOffColor:"darkred", reverse:false

};
G_objectList[12] =
{
objType:"ToggleImageButton", objName:"K_22", 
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
image:"off.png", onImage:"on.png",
objLabel:"Off 12", objOnLabel:"On 12", objOffColor:"darkred", reverse:false

};
G_objectList[13] =
{
objType:"ToggleSimpleButton", objName:"K_23", 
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
objLabel:"Off 13", objOnLabel:"On 13", objOffColor:"darkred", reverse:false

};
