G_objectList[0] =
{
objType:"PresetButton", objName:"K_3", 
x:30, y:50, width:80, height:40,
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
presetID:4, presetNameString:"Hall \"A\" <\/script> & bar"

};
G_objectList[1] =
{
objType:"PresetButton", objName:"K_5", 
x:50, y:50, width:80, height:40,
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
toAllDevice:true, deviceList:[0x0A0B0C0D0E01, 0x000000000012],
presetID:7, presetNameString:""

};
G_objectList[2] =
{
x:60, y:50, width:80, height:40,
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
nonControl:true,
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
