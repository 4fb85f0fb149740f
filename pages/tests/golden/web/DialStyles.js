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
objType:"Dial", objName:"K_11", 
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
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
G_objectList[2] =
{
objType:"VerticalSlider", objName:"K_12", 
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
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
G_objectList[3] =
{
objType:"HorizontalSlider", objName:"K_13", 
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
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
G_objectList[4] =
{
objType:"TextDial", objName:"K_14", 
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
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
G_objectList[5] =
{
objType:"UpDownDial", objName:"K_15", 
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
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
G_objectList[6] =
{
objType:"UpDownScaleDial", objName:"K_16", 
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
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
G_objectList[7] =
{
objType:"OptionDial", objName:"K_17", 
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
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
G_objectList[8] =
{
objType:"CompactDial", objName:"K_18", 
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
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
G_objectList[9] =
{
objType:"VerticalSimpleSlider", objName:"K_19", 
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
objKnobColor:"navy", objRailColor:"silver"
};
G_objectList[10] =
{
objType:"HorizontalSimpleSlider", objName:"K_20", 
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
objKnobColor:"navy", objRailColor:"silver"
};
G_objectList[11] =
{
objType:"SimpleDial", objName:"K_21", 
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
objKnobColor:"red", objRailColor:""
};
G_objectList[12] =
{
objType:"OptionDial", objName:"K_22", 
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
uimax:1000, uimin:0, uistep:5, unit:"dB", showunit:true, precision:2
};
