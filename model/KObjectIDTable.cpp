/*
 * Maps each object ID, a number that saved files store, to the class to build for it and to how
 * that class is built. The entries are written as inclusive ranges in family order; on first use
 * they are copied into a vector, sorted by first ID and kept for the rest of the run. A lookup
 * does a binary search in that vector and gets either a row or a null pointer. A second, smaller
 * table goes through the same sort and search and holds the IDs that build nothing on purpose, so
 * a caller can tell a reserved ID from an unknown one. Two further tests classify an ID by fixed
 * number bounds and don't consult the tables.
 */
#include "model/KObjectIDTable.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <iterator>

namespace
{
    // Short aliases keep the table columns narrow, and being constexpr they can be used inside the
    // constexpr array below. This one is for the constructor argument column and marks classes
    // whose row asks for no additional argument: the DSP and control-logic modules, IO points,
    // links, page controls and nearly all the containers.
    constexpr auto argNone = KConstructorArgument::none;
    // Goes with the rows for editors, device proxies, discovered and project devices, IO cards and
    // the on-screen views. Neighbouring IDs can differ: among the containers, 130012 uses this
    // value because it builds a device class, while 130013 next to it uses argNone. Choose the
    // value by the constructor of the class named in the row, not by the block the row stands in.
    constexpr auto argExtra = KConstructorArgument::extra;
    // Used only by the rows that build KProcessorControlPanelEditorT4: 220100 among the editors,
    // and 701200-701203, 702200-702201 and 702210 among the project devices. A new ID for that
    // class needs this value too, even when its number falls between devices that use argExtra.
    constexpr auto argExtraAndTwoZeros = KConstructorArgument::extraAndTwoZeros;

    // The usual value of the factory extras column. Rows with this value also carry -1 in the
    // point type column.
    constexpr auto noExtras = KFactoryExtras::none;
    // Extras belong to the row and not to the class, so one class can appear with different
    // values. KPembraDSPDevice has noExtras for 700700 and 701001 but uniqueNames for
    // 701008-701011. When adding an ID, take the value from the model it is closest to, not from
    // the first row that happens to name the same class.
    constexpr auto uniqueNames = KFactoryExtras::uniqueNames;
    // Appears on two rows only, the project container 130001 and the schematic container 130005.
    // The other rows that ask for unique names use the plain uniqueNames value.
    constexpr auto uniqueNamesAndIDs = KFactoryExtras::uniqueNamesAndIDs;
    // Works as a pair with the last column. Each row with this value has a real point type there,
    // for example 4 for IDs 3-4 and 2 for IDs 63-64, and each row without it has -1. Changing one
    // of the two columns alone breaks that pairing, and nothing in this code checks it.
    constexpr auto pointTypeExtras = KFactoryExtras::pointType;

    // Fills the view column of classes that have no separate view object. The views themselves use
    // it, as they end the chain: object ID 112005 names view 501303, and the row for 501303 has
    // noView. A view column that isn't noView therefore holds another object ID, to be looked up
    // in this same table. When a new row names a new view, that view needs a row of its own as
    // well.
    constexpr int noView = kNoObjectID;

    // One entry per contiguous range, grouped by family so that each family reads as one block;
    // an object ID list of several ranges gives several entries of the same class. Sorted on
    // first use. The numbers are written into saved files as DEF_ID: never renumber an entry.
    // Columns: first, last, class, view object ID, constructor argument, factory extras, point type.
    constexpr KObjectIDRow kRows[] =
    {
        // DSP schematic modules, IO modules and physical IO card modules; system components 65532-65534 and 66000
        { 1,     2,     "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 5,     36,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 39,    39,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 41,    42,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 51,    51,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 53,    60,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 62,    62,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 65,    66,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 68,    68,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 70,    71,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 75,    77,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 79,    79,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 86,    87,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 89,    89,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 92,    97,    "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 99,    100,   "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 103,   105,   "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 107,   114,   "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 120,   120,   "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 124,   125,   "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 144,   144,   "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 149,   150,   "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 157,   157,   "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 512,   523,   "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 525,   535,   "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 1001,  1006,  "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 65499, 65504, "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 65516, 65516, "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 65518, 65519, "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 65528, 65531, "KDSPCompilableComponent",                   500000, argNone, noExtras,        -1 },
        { 3,     4,     "KDSPAudioIOModuleComponent",                500001, argNone, pointTypeExtras, 4 },
        { 116,   117,   "KDSPAudioIOModuleComponent",                500001, argNone, pointTypeExtras, 4 },
        { 63,    64,    "KDSPNetworkIOModuleComponent",              500001, argNone, pointTypeExtras, 2 },
        { 73,    74,    "KDSPLogicIOModuleComponent",                500001, argNone, pointTypeExtras, 5 },
        { 118,   119,   "KDSPLogicIOModuleComponent",                500001, argNone, pointTypeExtras, 5 },
        { 121,   121,   "KDSPLogicIOModuleComponent",                500001, argNone, pointTypeExtras, 5 },
        { 122,   123,   "KDSPControlIOModuleComponent",              500001, argNone, pointTypeExtras, 8 },
        { 137,   138,   "KDSPCompilableComponent",                   500002, argNone, noExtras,        -1 },
        { 2057,  2057,  "KAWDSPModuleComponent",                     500008, argNone, noExtras,        -1 },
        { 2068,  2068,  "KAWDSPModuleComponent",                     500008, argNone, noExtras,        -1 },
        { 2155,  2155,  "KAWDSPModuleComponent",                     500008, argNone, noExtras,        -1 },
        { 64000, 64000, "KDSPFeedbackModuleComponent",               500007, argNone, noExtras,        -1 },
        { 65505, 65505, "KDSPRelayPhysicalOutputCardComponent",      500002, argNone, pointTypeExtras, 5 },
        { 65506, 65507, "KDSPSerialPhysicalIOCardComponent",         500002, argNone, pointTypeExtras, 7 },
        { 65508, 65509, "KDSPNetworkControlPhysicalIOCardComponent", 500002, argNone, pointTypeExtras, 7 },
        { 65510, 65511, "KDSPNetworkLogicPhysicalIOCardComponent",   500002, argNone, pointTypeExtras, 3 },
        { 65512, 65515, "KDSPAudioPhysicalIOCardComponent",          500002, argNone, pointTypeExtras, 4 },
        { 65526, 65527, "KDSPAudioPhysicalIOCardComponent",          500002, argNone, pointTypeExtras, 4 },
        { 65517, 65517, "KDSPActionTriggerCompilableComponent",      500000, argNone, noExtras,        -1 },
        { 65520, 65520, "KDSPTriggerActionIOCardComponent",          500003, argNone, pointTypeExtras, 5 },
        { 65521, 65521, "KDSPControlPhysicalIOCardComponent",        500002, argNone, pointTypeExtras, 8 },
        { 65522, 65523, "KDSPLogicPhysicalIOCardComponent",          500002, argNone, pointTypeExtras, 5 },
        { 65524, 65525, "KDSPNetworkPhysicalIOCardComponent",        500002, argNone, pointTypeExtras, 2 },
        { 65532, 65534, "KSystemComponent",                          501000, argNone, noExtras,        -1 },
        { 66000, 66000, "KSystemComponent",                          501000, argNone, noExtras,        -1 },

        // System-view components and drawing items
        { 70000, 70009, "KSystemComponent",           501000, argNone, noExtras, -1 },
        { 70012, 70014, "KSystemComponent",           501000, argNone, noExtras, -1 },
        { 70018, 70020, "KSystemComponent",           501000, argNone, noExtras, -1 },
        { 75000, 75014, "KSystemComponent",           501000, argNone, noExtras, -1 },
        { 76000, 76029, "KSystemComponent",           501000, argNone, noExtras, -1 },
        { 77000, 77004, "KSystemComponent",           501000, argNone, noExtras, -1 },
        { 78000, 78000, "KSystemComponent",           501000, argNone, noExtras, -1 },
        { 70010, 70010, "KDrawingLabelComponent",     501304, argNone, noExtras, -1 },
        { 70011, 70011, "KDrawingRectangleComponent", 501311, argNone, noExtras, -1 },
        { 70015, 70015, "KDrawingImageComponent",     501305, argNone, noExtras, -1 },
        { 70016, 70016, "KDrawingLineComponent",      501314, argNone, noExtras, -1 },
        { 70017, 70017, "KDrawingEllipseComponent",   501315, argNone, noExtras, -1 },

        // Project presets, schedules and 3rd-party control items
        { 78100, 78100, "KProjectPresetContainer",            noView, argNone, noExtras,    -1 },
        { 78101, 78101, "KProjectPreset",                     noView, argNone, noExtras,    -1 },
        { 78102, 78102, "KProjectScheduleContainer",          noView, argNone, uniqueNames, -1 },
        { 78103, 78103, "KProjectScheduleComponent",          noView, argNone, noExtras,    -1 },
        { 78104, 78104, "KProjectThirdPartyControlContainer", noView, argNone, uniqueNames, -1 },
        { 78105, 78105, "KProjectThirdPartyControlComponent", noView, argNone, noExtras,    -1 },

        // Base IO points and links
        { 80000, 80000, "KIO",             500100, argNone, noExtras, -1 },
        { 80001, 80001, "KCompilableIO",   500101, argNone, noExtras, -1 },
        { 80002, 80002, "KSystemIO",       501101, argNone, noExtras, -1 },
        { 80003, 80003, "KCompilableIO",   500150, argNone, noExtras, -1 },
        { 90000, 90000, "KLink",           500200, argNone, noExtras, -1 },
        { 90001, 90001, "KCompilableLink", 500201, argNone, noExtras, -1 },
        { 90002, 90002, "KSystemLink",     501201, argNone, noExtras, -1 },
        { 90003, 90003, "KCompilableLink", 500250, argNone, noExtras, -1 },

        // Control-page controls and drawing items
        { 112000, 112002, "KControlDialComponent",              501301, argNone, noExtras, -1 },
        { 112009, 112009, "KControlDialComponent",              501301, argNone, noExtras, -1 },
        { 112011, 112011, "KControlDialComponent",              501301, argNone, noExtras, -1 },
        { 112013, 112014, "KControlDialComponent",              501301, argNone, noExtras, -1 },
        { 112021, 112021, "KControlDialComponent",              501301, argNone, noExtras, -1 },
        { 115001, 115001, "KControlDialComponent",              501301, argNone, noExtras, -1 },
        { 116001, 116001, "KControlDialComponent",              501301, argNone, noExtras, -1 },
        { 112003, 112004, "KControlMeterComponent",             501302, argNone, noExtras, -1 },
        { 112007, 112008, "KControlMeterComponent",             501302, argNone, noExtras, -1 },
        { 113002, 113002, "KControlMeterComponent",             501302, argNone, noExtras, -1 },
        { 115002, 115002, "KControlMeterComponent",             501302, argNone, noExtras, -1 },
        { 116002, 116002, "KControlMeterComponent",             501302, argNone, noExtras, -1 },
        { 112005, 112005, "KControlButtonComponent",            501303, argNone, noExtras, -1 },
        { 112017, 112020, "KControlButtonComponent",            501303, argNone, noExtras, -1 },
        { 115000, 115000, "KControlButtonComponent",            501303, argNone, noExtras, -1 },
        { 116000, 116000, "KControlButtonComponent",            501303, argNone, noExtras, -1 },
        { 112006, 112006, "KControlLedComponent",               501306, argNone, noExtras, -1 },
        { 115003, 115003, "KControlLedComponent",               501306, argNone, noExtras, -1 },
        { 116003, 116003, "KControlLedComponent",               501306, argNone, noExtras, -1 },
        { 112010, 112010, "KControlGraphComponent",             501309, argNone, noExtras, -1 },
        { 112012, 112012, "KControlPresetButtonComponent",      501308, argNone, noExtras, -1 },
        { 112015, 112015, "KControlPresetUpdateComponent",      501310, argNone, noExtras, -1 },
        { 112016, 112016, "KDrawingPageButtonComponent",        501307, argNone, noExtras, -1 },
        { 112022, 112022, "KDrawingPageLogoutButtonComponent",  501323, argNone, noExtras, -1 },
        { 112023, 112023, "KDrawingPanelLogoutButtonComponent", 501324, argNone, noExtras, -1 },
        { 112100, 112100, "KDrawingLabelComponent",             501304, argNone, noExtras, -1 },
        { 112101, 112101, "KDrawingImageComponent",             501305, argNone, noExtras, -1 },
        { 112102, 112102, "KDrawingRectangleComponent",         501311, argNone, noExtras, -1 },
        { 112103, 112103, "KDrawingLineComponent",              501314, argNone, noExtras, -1 },
        { 112104, 112104, "KDrawingEllipseComponent",           501315, argNone, noExtras, -1 },
        { 112105, 112105, "KDrawingWebBrowserComponent",        501316, argNone, noExtras, -1 },
        { 113000, 113000, "KControlMiniButtonComponent",        501312, argNone, noExtras, -1 },
        { 113001, 113001, "KControlMiniDialComponent",          501313, argNone, noExtras, -1 },
        { 113003, 113003, "KControlBrastelControlComponent",    501319, argNone, noExtras, -1 },
        { 113004, 113004, "KControlCANButtonComponent",         501320, argNone, noExtras, -1 },
        { 113005, 113005, "KControlCANDialComponent",           501321, argNone, noExtras, -1 },

        // Project schedule and 3rd-party control entries
        { 114000, 114000, "KProjectThirdPartyControlComponent", noView, argNone, noExtras, -1 },
        { 114001, 114001, "KProjectScheduleComponent",          noView, argNone, noExtras, -1 },

        // Control-page controls and drawing items
        { 116004, 116004, "KControlTextBoxComponent",       501317, argNone, noExtras, -1 },
        { 116005, 116005, "KControlCTLTextBoxComponent",    501318, argNone, noExtras, -1 },
        { 116006, 116006, "KControlCTLTextEditorComponent", 501322, argNone, noExtras, -1 },

        // Containers
        { 130001, 130001, "KProjectContainer",                  noView, argNone,  uniqueNamesAndIDs, -1 },
        { 130003, 130003, "KControlPanelPCContainer",           noView, argNone,  noExtras,          -1 },
        { 130007, 130007, "KControlPanelPCContainer",           noView, argNone,  noExtras,          -1 },
        { 130010, 130010, "KControlPanelPCContainer",           noView, argNone,  noExtras,          -1 },
        { 130019, 130019, "KControlPanelPCContainer",           noView, argNone,  noExtras,          -1 },
        { 130004, 130004, "KControlPanelMiniContainer",         noView, argNone,  noExtras,          -1 },
        { 130008, 130008, "KControlPanelMiniContainer",         noView, argNone,  noExtras,          -1 },
        { 130005, 130005, "KSchematicContainer",                noView, argNone,  uniqueNamesAndIDs, -1 },
        { 130009, 130009, "KControlPanelTouchContainer",        noView, argNone,  noExtras,          -1 },
        { 130013, 130013, "KControlPanelTouchContainer",        noView, argNone,  noExtras,          -1 },
        { 130012, 130012, "KCalvoriaTouchDevice",               400004, argExtra, uniqueNames,       -1 },
        { 130014, 130014, "KProjectWebServerContainer",         noView, argNone,  uniqueNames,       -1 },
        { 130015, 130015, "KControlPanelWebContainer",          noView, argNone,  noExtras,          -1 },
        { 130016, 130016, "KProjectThirdPartyControlContainer", noView, argNone,  uniqueNames,       -1 },
        { 130017, 130017, "KProjectScheduleContainer",          noView, argNone,  uniqueNames,       -1 },
        { 130020, 130020, "KPembraControlPanelContainer",       noView, argNone,  noExtras,          -1 },
        { 130021, 130021, "KExpandableControlPanelContainer",   noView, argNone,  noExtras,          -1 },
        { 130022, 130022, "KControlSchematicContainer",         noView, argNone,  noExtras,          -1 },
        { 130023, 130023, "BrastelPanelContainer",              noView, argNone,  noExtras,          -1 },
        { 130024, 130024, "KControlPanelCANContainer",          noView, argNone,  noExtras,          -1 },
        { 130025, 130025, "KCANControllerContainer",            noView, argNone,  noExtras,          -1 },
        { 130026, 130026, "KLuaDriverContainer",                noView, argNone,  noExtras,          -1 },
        { 130027, 130027, "KControlPanelLuaContainer",          noView, argNone,  noExtras,          -1 },

        // Console devices
        { 200000, 200238, "KCalConsoleDevice", 400001, argExtra, uniqueNames, -1 },

        // Mini control-panel containers
        { 210000, 210005, "KControlPanelMiniContainer", noView, argNone, noExtras, -1 },

        // Run-time control display and editors
        { 215000, 215000, "KControlDisplay",                noView, argExtra,            noExtras, -1 },
        { 220000, 220000, "KProjectEditor",                 noView, argExtra,            noExtras, -1 },
        { 220001, 220001, "KSchematicEditor",               noView, argExtra,            noExtras, -1 },
        { 220002, 220004, "KControlPanelEditor",            noView, argExtra,            noExtras, -1 },
        { 220006, 220013, "KControlPanelEditor",            noView, argExtra,            noExtras, -1 },
        { 220005, 220005, "KMiniControlPanelEditor",        noView, argExtra,            noExtras, -1 },
        { 220019, 220019, "KMiniControlPanelEditor",        noView, argExtra,            noExtras, -1 },
        { 220014, 220014, "KSM3rdPartyControlEditor",       noView, argExtra,            noExtras, -1 },
        { 220015, 220015, "KSchedulerEditor",               noView, argExtra,            noExtras, -1 },
        { 220017, 220017, "KControlSchematicEditor",        noView, argExtra,            noExtras, -1 },
        { 220018, 220018, "BrastelControlPanelEditor",      noView, argExtra,            noExtras, -1 },
        { 220020, 220020, "KLuaDriverScriptEditor",         noView, argExtra,            noExtras, -1 },
        { 220021, 220021, "KLuaDriverEditor",               noView, argExtra,            noExtras, -1 },
        { 220100, 220100, "KProcessorControlPanelEditorT4", noView, argExtraAndTwoZeros, noExtras, -1 },

        // Module presets, 3rd-party control lists and editing attributes
        { 230000, 230000, "KModulePreset",                  noView, argNone, noExtras, -1 },
        { 230003, 230003, "KDSP3rdPartyControlList",        noView, argNone, noExtras, -1 },
        { 231000, 231000, "KComponentEditingAttributes",    noView, argNone, noExtras, -1 },
        { 231001, 231001, "KContainerEditingAttributes",    noView, argNone, noExtras, -1 },
        { 231002, 231002, "KDSPComponentEditingAttributes", noView, argNone, noExtras, -1 },

        // Typed IO points and links
        { 280000, 280000, "KLocalAudioIO",                    500102, argNone, noExtras, -1 },
        { 280001, 280001, "KLocalLogicIO",                    500103, argNone, noExtras, -1 },
        { 280002, 280002, "KSystemNetworkAudioIO",            501105, argNone, noExtras, -1 },
        { 280003, 280003, "KSystemNetworkLogicIO",            501106, argNone, noExtras, -1 },
        { 280004, 280004, "KSystemAudioIO",                   501102, argNone, noExtras, -1 },
        { 280005, 280005, "KSystemLogicIO",                   501103, argNone, noExtras, -1 },
        { 280006, 280006, "KLocalControlIO",                  500104, argNone, noExtras, -1 },
        { 280007, 280007, "KSystemNetworkControlIO",          501107, argNone, noExtras, -1 },
        { 280008, 280008, "KSystemControlIO",                 501104, argNone, noExtras, -1 },
        { 280009, 280009, "KSystemEthernetIO",                501111, argNone, noExtras, -1 },
        { 280010, 280010, "KSystemRS232IO",                   501108, argNone, noExtras, -1 },
        { 280011, 280011, "KSystemRS485IO",                   501109, argNone, noExtras, -1 },
        { 280012, 280012, "KSystemPotIO",                     501110, argNone, noExtras, -1 },
        { 280013, 280013, "KSystemDanteConnectionDetailIO",   501112, argNone, noExtras, -1 },
        { 280014, 280014, "KDSPPhysicalAudioIO",              501113, argNone, noExtras, -1 },
        { 280015, 280015, "KDSPPhysicalLogicIO",              501114, argNone, noExtras, -1 },
        { 280016, 280016, "KDSPPhysicalControlIO",            501115, argNone, noExtras, -1 },
        { 280017, 280017, "KCtlLogicIO",                      500151, argNone, noExtras, -1 },
        { 280018, 280018, "KCtlNumericIO",                    500152, argNone, noExtras, -1 },
        { 280019, 280019, "KCtlByteStreamIO",                 500153, argNone, noExtras, -1 },
        { 280020, 280020, "KSystemUSBIO",                     501116, argNone, noExtras, -1 },
        { 290000, 290000, "KLocalAudioLink",                  500202, argNone, noExtras, -1 },
        { 290001, 290001, "KLocalLogicLink",                  500203, argNone, noExtras, -1 },
        { 290002, 290002, "KSystemNetworkAudioLink",          501205, argNone, noExtras, -1 },
        { 290003, 290003, "KSystemNetworkLogicLink",          501206, argNone, noExtras, -1 },
        { 290004, 290004, "KSystemAudioLink",                 501202, argNone, noExtras, -1 },
        { 290005, 290005, "KSystemLogicLink",                 501203, argNone, noExtras, -1 },
        { 290006, 290006, "KLocalControlLink",                500204, argNone, noExtras, -1 },
        { 290007, 290007, "KSystemNetworkControlLink",        501207, argNone, noExtras, -1 },
        { 290008, 290008, "KSystemControlLink",               501204, argNone, noExtras, -1 },
        { 290009, 290009, "KSystemEthernetLink",              501211, argNone, noExtras, -1 },
        { 290010, 290010, "KSystemRS232Link",                 501208, argNone, noExtras, -1 },
        { 290011, 290011, "KSystemRS485Link",                 501209, argNone, noExtras, -1 },
        { 290012, 290012, "KSystemPotLink",                   501210, argNone, noExtras, -1 },
        { 290013, 290013, "KSystemDanteConnectionDetailLink", 501212, argNone, noExtras, -1 },
        { 290014, 290014, "KCtlLogicLink",                    500251, argNone, noExtras, -1 },
        { 290015, 290015, "KCtlNumericLink",                  500252, argNone, noExtras, -1 },
        { 290016, 290016, "KCtlByteStreamLink",               500253, argNone, noExtras, -1 },
        { 290017, 290017, "KSystemUSBLink",                   501213, argNone, noExtras, -1 },

        // Device proxies
        { 300000, 300000, "KDeviceProxy",              noView, argExtra, noExtras, -1 },
        { 300001, 300001, "KCalvoriaDeviceProxy",      noView, argExtra, noExtras, -1 },
        { 300002, 300002, "KCalvoriaDSPDeviceProxy",   noView, argExtra, noExtras, -1 },
        { 300003, 300003, "KCalvoriaMiniDeviceProxy",  noView, argExtra, noExtras, -1 },
        { 300004, 300004, "KCalvoriaTouchDeviceProxy", noView, argExtra, noExtras, -1 },
        { 300005, 300005, "KCalvoriaPCDeviceProxy",    noView, argExtra, noExtras, -1 },
        { 300006, 300006, "KDanteDeviceProxy",         noView, argExtra, noExtras, -1 },
        { 300007, 300007, "KPembraDSPDeviceProxy",     noView, argExtra, noExtras, -1 },
        { 300008, 300008, "KCalvoriaSMDeviceProxy",    noView, argExtra, noExtras, -1 },
        { 300009, 300009, "KPembraControlDeviceProxy", noView, argExtra, noExtras, -1 },
        { 300010, 300010, "KVarlinkDeviceProxy",       noView, argExtra, noExtras, -1 },
        { 300011, 300011, "KTapviewDeviceProxy",       noView, argExtra, noExtras, -1 },
        { 300012, 300012, "KBrastelDeviceProxy",       noView, argExtra, noExtras, -1 },
        { 300013, 300013, "KPembraJovIODeviceProxy",   noView, argExtra, noExtras, -1 },
        { 300014, 300014, "KPembraWanDeviceProxy",     noView, argExtra, noExtras, -1 },
        { 300015, 300015, "KJovFennaDeviceProxy",      noView, argExtra, noExtras, -1 },
        { 300016, 300016, "KGallentaDSPDeviceProxy",   noView, argExtra, noExtras, -1 },
        { 300017, 300017, "KPembraVostraDeviceProxy",  noView, argExtra, noExtras, -1 },

        // DSP parameter proxies
        { 310001, 310001, "KDSPKelvanProxy",   noView, argNone, noExtras, -1 },
        { 310002, 310002, "KDSP3rdPartyProxy", noView, argNone, noExtras, -1 },
        { 310003, 310003, "KDSPGenericProxy",  noView, argNone, noExtras, -1 },
        { 310004, 310004, "KDSPGallentaProxy", noView, argNone, noExtras, -1 },

        // Discovered devices
        { 320000, 320000, "KPhysicalDevice",              400000, argExtra, noExtras, -1 },
        { 320001, 320001, "KCalvoriaPhysicalDevice",      400001, argExtra, noExtras, -1 },
        { 320002, 320002, "KCalvoriaDSPPhysicalDevice",   400002, argExtra, noExtras, -1 },
        { 320003, 320003, "KCalvoriaMiniPhysicalDevice",  400003, argExtra, noExtras, -1 },
        { 320004, 320004, "KCalvoriaTouchPhysicalDevice", 400004, argExtra, noExtras, -1 },
        { 320005, 320005, "KCalvoriaPCPhysicalDevice",    400005, argExtra, noExtras, -1 },
        { 320006, 320006, "KCalvoriaSMPhysicalDevice",    400005, argExtra, noExtras, -1 },
        { 320007, 320007, "KDantePhysicalDevice",         400007, argExtra, noExtras, -1 },
        { 320008, 320008, "KPembraDSPPhysicalDevice",     400008, argExtra, noExtras, -1 },
        { 320009, 320009, "KPembraControlPhysicalDevice", 400009, argExtra, noExtras, -1 },
        { 320010, 320010, "KVarlinkPhysicalDevice",       400011, argExtra, noExtras, -1 },
        { 320011, 320011, "KTapviewPhysicalDevice",       400009, argExtra, noExtras, -1 },
        { 320012, 320012, "KBrastelPhysicalDevice",       400013, argExtra, noExtras, -1 },
        { 320013, 320013, "KPembraJovIOPhysicalDevice",   400014, argExtra, noExtras, -1 },
        { 320014, 320014, "KJovFennaPhysicalDevice",      400013, argExtra, noExtras, -1 },
        { 320015, 320015, "KGallentaDSPPhysicalDevice",   400015, argExtra, noExtras, -1 },

        // Device views, network-view tiles and Dante views
        { 400000, 400000, "KDeviceGUIComponent",                noView, argExtra, noExtras, -1 },
        { 400001, 400001, "KCalvoriaDeviceGUIComponent",        noView, argExtra, noExtras, -1 },
        { 400002, 400002, "KCalvoriaDSPDeviceGUIComponent",     noView, argExtra, noExtras, -1 },
        { 400003, 400003, "KCalvoriaMiniDeviceGUIComponent",    noView, argExtra, noExtras, -1 },
        { 400004, 400004, "KCalvoriaTouchDeviceGUIComponent",   noView, argExtra, noExtras, -1 },
        { 400005, 400005, "KCalvoriaPCDeviceGUIComponent",      noView, argExtra, noExtras, -1 },
        { 400006, 400006, "KCalvoriaSMDeviceGUIComponent",      noView, argExtra, noExtras, -1 },
        { 400007, 400007, "KDanteDeviceGUIComponent",           noView, argExtra, noExtras, -1 },
        { 400008, 400008, "KPembraDSPDeviceGUIComponent",       noView, argExtra, noExtras, -1 },
        { 400014, 400014, "KPembraDSPDeviceGUIComponent",       noView, argExtra, noExtras, -1 },
        { 400009, 400009, "KPembraControlDeviceGUIComponent",   noView, argExtra, noExtras, -1 },
        { 400010, 400010, "K3rdPartyDeviceGUIComponent",        noView, argExtra, noExtras, -1 },
        { 400011, 400011, "KVarlinkDeviceGUIComponent",         noView, argExtra, noExtras, -1 },
        { 400012, 400012, "KGenericDeviceGUIComponent",         noView, argExtra, noExtras, -1 },
        { 400013, 400013, "KBrastelDeviceGUIComponent",         noView, argExtra, noExtras, -1 },
        { 400015, 400015, "KGallentaDSPDeviceGUIComponent",     noView, argExtra, noExtras, -1 },
        { 410000, 410000, "KNVDeviceGUIComponent",              noView, argExtra, noExtras, -1 },
        { 410001, 410001, "KNVCalvoriaDeviceGUIComponent",      noView, argExtra, noExtras, -1 },
        { 410002, 410002, "KNVCalvoriaDSPDeviceGUIComponent",   noView, argExtra, noExtras, -1 },
        { 410003, 410003, "KNVCalvoriaMiniDeviceGUIComponent",  noView, argExtra, noExtras, -1 },
        { 410004, 410004, "KNVCalvoriaTouchDeviceGUIComponent", noView, argExtra, noExtras, -1 },
        { 410005, 410005, "KNVCalvoriaPCDeviceGUIComponent",    noView, argExtra, noExtras, -1 },
        { 410006, 410006, "KNVCalvoriaSMDeviceGUIComponent",    noView, argExtra, noExtras, -1 },
        { 410007, 410007, "KNVDanteDeviceGUIComponent",         noView, argExtra, noExtras, -1 },
        { 410008, 410008, "KNVPembraDSPDeviceGUIComponent",     noView, argExtra, noExtras, -1 },
        { 410009, 410009, "KNVPembraControlDeviceGUIComponent", noView, argExtra, noExtras, -1 },
        { 410010, 410010, "KNVVarlinkDeviceGUIComponent",       noView, argExtra, noExtras, -1 },
        { 410011, 410011, "KNVBrastelDeviceGUIComponent",       noView, argExtra, noExtras, -1 },
        { 410012, 410012, "KNVPembraJovIODeviceGUIComponent",   noView, argExtra, noExtras, -1 },
        { 410013, 410013, "KNVGallentaDSPDeviceGUIComponent",   noView, argExtra, noExtras, -1 },
        { 420000, 420000, "KDVDanteOverviewGUIComponent",       noView, argExtra, noExtras, -1 },
        { 420001, 420001, "KDVDanteDetailGUIComponent",         noView, argExtra, noExtras, -1 },
        { 420002, 420002, "KDVDanteHorTransmitterGUIComponent", noView, argExtra, noExtras, -1 },
        { 420003, 420003, "KDVDanteVerReceiverGUIComponent",    noView, argExtra, noExtras, -1 },

        // Canvas views and control views
        { 500000, 500000, "KGUIDSPModuleComponent",                noView, argExtra, noExtras, -1 },
        { 500001, 500001, "KGUIDSPIOModuleComponent",              noView, argExtra, noExtras, -1 },
        { 500002, 500003, "KGUIDSPPhysicalIOCardComponent",        noView, argExtra, noExtras, -1 },
        { 500004, 500004, "KGUICTLModuleComponent",                noView, argExtra, noExtras, -1 },
        { 500005, 500005, "KGUICTLIOModuleComponent",              noView, argExtra, noExtras, -1 },
        { 500006, 500006, "KGUICTLFeedbackModuleComponent",        noView, argExtra, noExtras, -1 },
        { 500007, 500007, "KGUIDSPFeedbackModuleComponent",        noView, argExtra, noExtras, -1 },
        { 500008, 500008, "KGUIAWDSPModuleComponent",              noView, argExtra, noExtras, -1 },
        { 500100, 500100, "KGUIIO",                                noView, argExtra, noExtras, -1 },
        { 500101, 500101, "KGUIDSPIO",                             noView, argExtra, noExtras, -1 },
        { 500102, 500102, "KGUIDSPLocalAudioIO",                   noView, argExtra, noExtras, -1 },
        { 500103, 500103, "KGUIDSPLocalLogicIO",                   noView, argExtra, noExtras, -1 },
        { 500104, 500104, "KGUIDSPLocalControlIO",                 noView, argExtra, noExtras, -1 },
        { 500150, 500150, "KGUICTLIO",                             noView, argExtra, noExtras, -1 },
        { 500151, 500151, "KGUICTLLogicIO",                        noView, argExtra, noExtras, -1 },
        { 500152, 500152, "KGUICTLNumericIO",                      noView, argExtra, noExtras, -1 },
        { 500153, 500153, "KGUICTLByteStreamIO",                   noView, argExtra, noExtras, -1 },
        { 500200, 500200, "KGUILink",                              noView, argExtra, noExtras, -1 },
        { 500201, 500201, "KGUIDSPLink",                           noView, argExtra, noExtras, -1 },
        { 500202, 500202, "KGUIDSPLocalAudioLink",                 noView, argExtra, noExtras, -1 },
        { 500203, 500203, "KGUIDSPLocalLogicLink",                 noView, argExtra, noExtras, -1 },
        { 500204, 500204, "KGUIDSPLocalControlLink",               noView, argExtra, noExtras, -1 },
        { 500250, 500250, "KGUICTLLink",                           noView, argExtra, noExtras, -1 },
        { 500251, 500251, "KGUICTLLogicLink",                      noView, argExtra, noExtras, -1 },
        { 500252, 500252, "KGUICTLNumericLink",                    noView, argExtra, noExtras, -1 },
        { 500253, 500253, "KGUICTLByteStreamLink",                 noView, argExtra, noExtras, -1 },
        { 501000, 501000, "KGUISystemComponent",                   noView, argExtra, noExtras, -1 },
        { 501101, 501101, "KGUISystemIO",                          noView, argExtra, noExtras, -1 },
        { 501102, 501102, "KGUISystemAudioIO",                     noView, argExtra, noExtras, -1 },
        { 501103, 501103, "KGUISystemLogicIO",                     noView, argExtra, noExtras, -1 },
        { 501104, 501104, "KGUISystemControlIO",                   noView, argExtra, noExtras, -1 },
        { 501105, 501105, "KGUISystemNetworkAudioIO",              noView, argExtra, noExtras, -1 },
        { 501106, 501106, "KGUISystemNetworkLogicIO",              noView, argExtra, noExtras, -1 },
        { 501107, 501107, "KGUISystemNetworkControlIO",            noView, argExtra, noExtras, -1 },
        { 501108, 501108, "KGUISystemRS232IO",                     noView, argExtra, noExtras, -1 },
        { 501109, 501109, "KGUISystemRS485IO",                     noView, argExtra, noExtras, -1 },
        { 501110, 501110, "KGUISystemPotIO",                       noView, argExtra, noExtras, -1 },
        { 501111, 501111, "KGUISystemEthernetIO",                  noView, argExtra, noExtras, -1 },
        { 501112, 501112, "KGUISystemDanteConnectionDetailIO",     noView, argExtra, noExtras, -1 },
        { 501113, 501113, "KGUIDSPPhysicalAudioIO",                noView, argExtra, noExtras, -1 },
        { 501114, 501114, "KGUIDSPPhysicalLogicIO",                noView, argExtra, noExtras, -1 },
        { 501115, 501115, "KGUIDSPPhysicalControlIO",              noView, argExtra, noExtras, -1 },
        { 501116, 501116, "KGUISystemUSBIO",                       noView, argExtra, noExtras, -1 },
        { 501201, 501204, "KGUISystemLink",                        noView, argExtra, noExtras, -1 },
        { 501208, 501211, "KGUISystemLink",                        noView, argExtra, noExtras, -1 },
        { 501213, 501213, "KGUISystemLink",                        noView, argExtra, noExtras, -1 },
        { 501205, 501207, "KGUISystemNetworkLink",                 noView, argExtra, noExtras, -1 },
        { 501212, 501212, "KGUISystemDanteConnectionDetailLink",   noView, argExtra, noExtras, -1 },
        { 501301, 501301, "KGUIControlDialComponent",              noView, argExtra, noExtras, -1 },
        { 501302, 501302, "KGUIControlMeterComponent",             noView, argExtra, noExtras, -1 },
        // The factory builds the custom button view in place of this one for a button text
        // beginning with "&*".
        { 501303, 501303, "KGUIControlButtonComponent",            noView, argExtra, noExtras, -1 },
        { 501304, 501304, "KGUIDrawingLabelComponent",             noView, argExtra, noExtras, -1 },
        { 501305, 501305, "KGUIDrawingImageComponent",             noView, argExtra, noExtras, -1 },
        { 501306, 501306, "KGUIControlLedComponent",               noView, argExtra, noExtras, -1 },
        { 501307, 501307, "KGUIDrawingPageButtonComponent",        noView, argExtra, noExtras, -1 },
        { 501308, 501308, "KGUIControlPresetButtonComponent",      noView, argExtra, noExtras, -1 },
        { 501309, 501309, "KGUIControlGraphComponent",             noView, argExtra, noExtras, -1 },
        { 501310, 501310, "KGUIControlPresetUpdateComponent",      noView, argExtra, noExtras, -1 },
        { 501311, 501311, "KGUIDrawingRectangleComponent",         noView, argExtra, noExtras, -1 },
        { 501312, 501312, "KGUIControlMiniButtonComponent",        noView, argExtra, noExtras, -1 },
        { 501313, 501313, "KGUIControlMiniDialComponent",          noView, argExtra, noExtras, -1 },
        { 501314, 501314, "KGUIDrawingLineComponent",              noView, argExtra, noExtras, -1 },
        { 501315, 501315, "KGUIDrawingEllipseComponent",           noView, argExtra, noExtras, -1 },
        { 501316, 501316, "KGUIDrawingWebBrowserComponent",        noView, argExtra, noExtras, -1 },
        { 501317, 501317, "KGUIControlTextBoxComponent",           noView, argExtra, noExtras, -1 },
        { 501318, 501318, "KGUIControlCTLTextBoxComponent",        noView, argExtra, noExtras, -1 },
        { 501319, 501319, "KGUIControlBrastelComponent",           noView, argExtra, noExtras, -1 },
        { 501320, 501320, "KGUIControlCANButtonComponent",         noView, argExtra, noExtras, -1 },
        { 501321, 501321, "KGUIControlCANDialComponent",           noView, argExtra, noExtras, -1 },
        { 501322, 501322, "KGUIControlCTLTextEditorComponent",     noView, argExtra, noExtras, -1 },
        { 501323, 501323, "KGUIDrawingPageLogoutButtonComponent",  noView, argExtra, noExtras, -1 },
        { 501324, 501324, "KGUIDrawingPanelLogoutButtonComponent", noView, argExtra, noExtras, -1 },

        // IO cards of card-based devices
        { 600000, 600034, "KDeviceIOCard", noView, argExtra, noExtras, -1 },
        { 600100, 600142, "KDeviceIOCard", noView, argExtra, noExtras, -1 },
        { 601000, 601097, "KDeviceIOCard", noView, argExtra, noExtras, -1 },

        // Project devices by product model; some model numbers build the processor panel editor
        { 700000, 700039, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700050, 700056, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700071, 700081, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700150, 700163, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700202, 700209, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700250, 700264, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700270, 700271, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700300, 700300, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700352, 700360, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700367, 700381, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700402, 700407, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700453, 700479, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700481, 700481, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700500, 700500, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700550, 700550, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700610, 700630, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 701204, 701204, "KCalvoriaDSPDevice",             400002, argExtra,            noExtras,    -1 },
        { 700057, 700059, "KDanteDevice",                   400007, argExtra,            noExtras,    -1 },
        { 701002, 701002, "KDanteDevice",                   400007, argExtra,            noExtras,    -1 },
        { 700070, 700070, "KCalvoriaSMDevice",              400006, argExtra,            noExtras,    -1 },
        { 700164, 700164, "KCalvoriaSMDevice",              400006, argExtra,            noExtras,    -1 },
        { 700100, 700103, "KCalvoriaPCDevice",              400005, argExtra,            uniqueNames, -1 },
        { 700170, 700171, "KCalvoriaPCDevice",              400005, argExtra,            uniqueNames, -1 },
        { 700200, 700201, "KCalvoriaPCDevice",              400005, argExtra,            uniqueNames, -1 },
        { 700301, 700302, "KCalvoriaPCDevice",              400005, argExtra,            uniqueNames, -1 },
        { 700350, 700351, "KCalvoriaPCDevice",              400005, argExtra,            uniqueNames, -1 },
        { 700400, 700401, "KCalvoriaPCDevice",              400005, argExtra,            uniqueNames, -1 },
        { 700450, 700451, "KCalvoriaPCDevice",              400005, argExtra,            uniqueNames, -1 },
        { 700600, 700601, "KCalvoriaPCDevice",              400005, argExtra,            uniqueNames, -1 },
        { 701000, 701000, "KCalvoriaPCDevice",              400005, argExtra,            uniqueNames, -1 },
        { 700104, 700104, "KCalvoriaTouchDevice",           400004, argExtra,            uniqueNames, -1 },
        { 700172, 700172, "KCalvoriaTouchDevice",           400004, argExtra,            uniqueNames, -1 },
        { 700211, 700211, "KCalvoriaTouchDevice",           400004, argExtra,            uniqueNames, -1 },
        { 700303, 700303, "KCalvoriaTouchDevice",           400004, argExtra,            uniqueNames, -1 },
        { 700361, 700361, "KCalvoriaTouchDevice",           400004, argExtra,            uniqueNames, -1 },
        { 700409, 700409, "KCalvoriaTouchDevice",           400004, argExtra,            uniqueNames, -1 },
        { 700452, 700452, "KCalvoriaTouchDevice",           400004, argExtra,            uniqueNames, -1 },
        { 700642, 700642, "KCalvoriaTouchDevice",           400004, argExtra,            uniqueNames, -1 },
        { 700110, 700114, "KCalvoriaMiniDevice",            400003, argExtra,            noExtras,    -1 },
        { 700173, 700177, "KCalvoriaMiniDevice",            400003, argExtra,            noExtras,    -1 },
        { 700210, 700210, "KCalvoriaMiniDevice",            400003, argExtra,            noExtras,    -1 },
        { 700362, 700366, "KCalvoriaMiniDevice",            400003, argExtra,            noExtras,    -1 },
        { 700408, 700408, "KCalvoriaMiniDevice",            400003, argExtra,            noExtras,    -1 },
        { 700480, 700480, "KCalvoriaMiniDevice",            400003, argExtra,            noExtras,    -1 },
        { 700640, 700641, "KCalvoriaMiniDevice",            400003, argExtra,            noExtras,    -1 },
        { 700165, 700166, "KPembraControlDevice",           400009, argExtra,            uniqueNames, -1 },
        { 701003, 701003, "KPembraControlDevice",           400009, argExtra,            uniqueNames, -1 },
        { 701012, 701015, "KPembraControlDevice",           400009, argExtra,            uniqueNames, -1 },
        { 701029, 701029, "KPembraControlDevice",           400009, argExtra,            uniqueNames, -1 },
        { 701031, 701032, "KPembraControlDevice",           400009, argExtra,            uniqueNames, -1 },
        { 702220, 702222, "KPembraControlDevice",           400009, argExtra,            uniqueNames, -1 },
        { 700700, 700700, "KPembraDSPDevice",               400008, argExtra,            noExtras,    -1 },
        { 701001, 701001, "KPembraDSPDevice",               400008, argExtra,            noExtras,    -1 },
        { 702100, 702103, "KPembraDSPDevice",               400008, argExtra,            noExtras,    -1 },
        { 702105, 702105, "KPembraDSPDevice",               400008, argExtra,            noExtras,    -1 },
        { 701004, 701004, "KGenericDevice",                 400012, argExtra,            noExtras,    -1 },
        { 701006, 701007, "KGenericDevice",                 400012, argExtra,            noExtras,    -1 },
        { 701036, 701036, "KGenericDevice",                 400012, argExtra,            noExtras,    -1 },
        { 701005, 701005, "K3rdPartyDevice",                400010, argExtra,            noExtras,    -1 },
        { 701008, 701011, "KPembraDSPDevice",               400008, argExtra,            uniqueNames, -1 },
        { 701016, 701020, "KPembraDSPDevice",               400008, argExtra,            uniqueNames, -1 },
        { 701022, 701022, "KPembraDSPDevice",               400008, argExtra,            uniqueNames, -1 },
        { 701024, 701024, "KPembraDSPDevice",               400008, argExtra,            uniqueNames, -1 },
        { 701027, 701027, "KPembraDSPDevice",               400008, argExtra,            uniqueNames, -1 },
        { 701033, 701035, "KPembraDSPDevice",               400008, argExtra,            uniqueNames, -1 },
        { 701021, 701021, "KBrastelDevice",                 400013, argExtra,            uniqueNames, -1 },
        { 701023, 701023, "KPembraJovIODevice",             400014, argExtra,            uniqueNames, -1 },
        { 701025, 701025, "KPembraJovIODevice",             400014, argExtra,            uniqueNames, -1 },
        { 701028, 701028, "KPembraJovIODevice",             400014, argExtra,            uniqueNames, -1 },
        { 701030, 701030, "KPembraJovIODevice",             400014, argExtra,            uniqueNames, -1 },
        { 701037, 701038, "KPembraJovIODevice",             400014, argExtra,            uniqueNames, -1 },
        { 701026, 701026, "KJovFennaDevice",                400013, argExtra,            uniqueNames, -1 },
        { 701200, 701203, "KProcessorControlPanelEditorT4", noView, argExtraAndTwoZeros, noExtras,    -1 },
        { 702200, 702201, "KProcessorControlPanelEditorT4", noView, argExtraAndTwoZeros, noExtras,    -1 },
        { 702210, 702210, "KProcessorControlPanelEditorT4", noView, argExtraAndTwoZeros, noExtras,    -1 },
        { 701500, 701501, "KGallentaDSPDevice",             400015, argExtra,            noExtras,    -1 },
        { 702000, 702000, "KDanteConnectionDetailDevice",   420001, argExtra,            noExtras,    -1 },

        // Control-logic blocks
        { 800000, 800000, "KCTLLogicIOModuleComponent",   500005, argNone, noExtras, -1 },
        { 800001, 800001, "KCTLNumericIOModuleComponent", 500005, argNone, noExtras, -1 },
        { 800002, 800002, "KCTLBTCPIN_CComponent",        500004, argNone, noExtras, -1 },
        { 800003, 800003, "KCTLBUDPIN_CComponent",        500004, argNone, noExtras, -1 },
        { 800004, 800004, "KCTLBTCPOUTCComponent",        500004, argNone, noExtras, -1 },
        { 800005, 800005, "KCTLBUDPOUTCComponent",        500004, argNone, noExtras, -1 },
        { 800006, 800006, "KCTLBinaryIOModuleComponent",  500005, argNone, noExtras, -1 },
        { 800007, 800007, "KCTLBUDPIO_CComponent",        500004, argNone, noExtras, -1 },
        { 800100, 800100, "KCTLAND____CComponent",        500004, argNone, noExtras, -1 },
        { 800101, 800101, "KCTLOR_____CComponent",        500004, argNone, noExtras, -1 },
        { 800102, 800102, "KCTLNOT____CComponent",        500004, argNone, noExtras, -1 },
        { 800103, 800103, "KCTLXOR____CComponent",        500004, argNone, noExtras, -1 },
        { 800104, 800104, "KCTLLDELAY_CComponent",        500004, argNone, noExtras, -1 },
        { 800105, 800105, "KCTLLTIMER_CComponent",        500004, argNone, noExtras, -1 },
        { 800106, 800106, "KCTLLTRIG__CComponent",        500004, argNone, noExtras, -1 },
        { 800107, 800107, "KCTLLFLICK_CComponent",        500004, argNone, noExtras, -1 },
        { 800108, 800108, "KCTLLFLIPF_CComponent",        500004, argNone, noExtras, -1 },
        { 800300, 800300, "KCTLNCONST_CComponent",        500004, argNone, noExtras, -1 },
        { 800301, 800301, "KCTLNRCONV_CComponent",        500004, argNone, noExtras, -1 },
        { 800302, 800302, "KCTLNIF____CComponent",        500004, argNone, noExtras, -1 },
        { 800303, 800303, "KCTLNDELAY_CComponent",        500004, argNone, noExtras, -1 },
        { 800304, 800304, "KCTLNADD___CComponent",        500004, argNone, noExtras, -1 },
        { 800305, 800305, "KCTLNSUB___CComponent",        500004, argNone, noExtras, -1 },
        { 800306, 800306, "KCTLNMULT__CComponent",        500004, argNone, noExtras, -1 },
        { 800307, 800307, "KCTLNDIV___CComponent",        500004, argNone, noExtras, -1 },
        { 800309, 800309, "KCTLNINC___CComponent",        500004, argNone, noExtras, -1 },
        { 800311, 800311, "KCTLNBUFFERCComponent",        500004, argNone, noExtras, -1 },
        { 800312, 800312, "KCTLNINSEL_CComponent",        500004, argNone, noExtras, -1 },
        { 800313, 800313, "KCTLNOUTSELCComponent",        500004, argNone, noExtras, -1 },
        { 800314, 800314, "KCTLNQUEUE_CComponent",        500004, argNone, noExtras, -1 },
        { 800400, 800400, "KCTLBCONST_CComponent",        500004, argNone, noExtras, -1 },
        { 800401, 800401, "KCTLBEXTRA_CComponent",        500004, argNone, noExtras, -1 },
        { 800402, 800402, "KCTLBCOMB__CComponent",        500004, argNone, noExtras, -1 },
        { 800403, 800403, "KCTLBIF____CComponent",        500004, argNone, noExtras, -1 },
        { 800404, 800404, "KCTLBDELAY_CComponent",        500004, argNone, noExtras, -1 },
        { 800405, 800405, "KCTLBBUFFERCComponent",        500004, argNone, noExtras, -1 },
        { 800406, 800406, "KCTLBINSEL_CComponent",        500004, argNone, noExtras, -1 },
        { 800407, 800407, "KCTLBOUTSELCComponent",        500004, argNone, noExtras, -1 },
        { 800408, 800408, "KCTLBEXVAR_CComponent",        500004, argNone, noExtras, -1 },
        { 800409, 800409, "KCTLBQUEUE_CComponent",        500004, argNone, noExtras, -1 },
        { 800501, 800501, "KCTLLTON___CComponent",        500004, argNone, noExtras, -1 },
        { 800502, 800502, "KCTLLTOB___CComponent",        500004, argNone, noExtras, -1 },
        { 800503, 800503, "KCTLNTOL___CComponent",        500004, argNone, noExtras, -1 },
        { 800504, 800504, "KCTLNTOB___CComponent",        500004, argNone, noExtras, -1 },
        { 800505, 800505, "KCTLNTOBS__CComponent",        500004, argNone, noExtras, -1 },
        { 800506, 800506, "KCTLBTOL___CComponent",        500004, argNone, noExtras, -1 },
        { 800507, 800507, "KCTLBTON___CComponent",        500004, argNone, noExtras, -1 },
        { 800508, 800508, "KCTLBSTON__CComponent",        500004, argNone, noExtras, -1 },
        { 800600, 800600, "KCTLLFB____CComponent",        500006, argNone, noExtras, -1 },
        { 800601, 800601, "KCTLNFB____CComponent",        500006, argNone, noExtras, -1 },
        { 800602, 800602, "KCTLBFB____CComponent",        500006, argNone, noExtras, -1 },
        { 800603, 800603, "KCTLLSTORE_CComponent",        500004, argNone, noExtras, -1 },
        { 800604, 800604, "KCTLNSTORE_CComponent",        500004, argNone, noExtras, -1 },
        { 800605, 800605, "KCTLBSTORE_CComponent",        500004, argNone, noExtras, -1 },
        { 800700, 800700, "KCTLUIBTN__CComponent",        500004, argNone, noExtras, -1 },
        { 800701, 800701, "KCTLUISLID_CComponent",        500004, argNone, noExtras, -1 },
        { 800702, 800702, "KCTLUIMBTN_CComponent",        500004, argNone, noExtras, -1 },
        { 800703, 800703, "KCTLUIRBTN_CComponent",        500004, argNone, noExtras, -1 },
        { 800800, 800800, "KCTLULUA___CComponent",        500004, argNone, noExtras, -1 },

        // Dante and Lua-driver devices
        { 900001,  900006,  "KDanteDevice",    400007, argExtra, noExtras, -1 },
        { 950000,  1999999, "KDanteDevice",    400007, argExtra, noExtras, -1 },
        { 4000000, 5999999, "KDanteLuaDevice", 400007, argExtra, noExtras, -1 },
    };

    // Object IDs that build nothing, and are not reported as unknown.
    constexpr KObjectIDRange kReservedRanges[] =
    {
        { 0,       0 },
        { 120000,  120000 },
        { 130000,  130000 },
        { 130002,  130002 },
        { 130006,  130006 },
        { 130011,  130011 },
        { 130018,  130018 },
        { 220016,  220016 },
        { 230001,  230001 },
        { 230002,  230002 },
        { 240000,  240040 },
        { 243000,  243020 },
        { 245000,  245000 },
        { 245001,  245001 },
        { 245010,  245010 },
        { 310000,  310000 },
        { 610000,  610017 },
        { 2000000, 3999999 },
    };

    // Turns one of the constant arrays into the sorted form that findCandidate needs. The array is
    // taken by reference so that its length is deduced, and adding or removing an entry needs no
    // count to be updated. It works for any entry type with comparable first and last members,
    // which is how the rows and the reserved ranges share it. The checks run after the sort
    // because only then are entries that could collide next to each other. The whole cost is paid
    // once per table, as the callers keep the result in a static.
    template <typename Entry, size_t size>
    std::vector<Entry> makeSortedRanges (const Entry (&entries)[size])
    {
        // The source array is constexpr and so can't be reordered in place; the sort works on this
        // copy. It also leaves the source free to stay grouped by family, so a new entry may be
        // written wherever it reads best.
        std::vector<Entry> sorted (std::begin (entries), std::end (entries));
        // Orders by the first ID alone, which is enough because the ranges must not overlap. For
        // example IDs 3-4 stand well below 5-36 in the source, but come out between 1-2 and 5-36
        // here. std::sort doesn't keep the order of equal elements, so two entries with the same
        // first ID would land in an unspecified order; the second check in the loop below catches
        // that case.
        std::sort (sorted.begin(), sorted.end(),
                   [] (const Entry& a, const Entry& b) { return a.first < b.first; });

        // One pass over neighbours is sufficient. If every range is the right way round and ends
        // before the next one starts, then no two ranges anywhere in the list can overlap. In a
        // release build jassert does nothing by default, so a mistake in the table shows up only
        // when a debug build first uses it: run one after editing the entries.
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            // A range of a single ID has first equal to last, as in 39-39, and passes. A backwards
            // one such as 42-41 would never match: an ID of 41 is below its first, and an ID of 42
            // is above its last, so the lookup would quietly return nothing for both.
            jassert (sorted[i].first <= sorted[i].last);                        // a range written backwards
            // The test for i == 0 must come first, since i - 1 on an unsigned zero wraps round to
            // a huge index. The comparison is strict because both ends are inclusive: 1-2 followed
            // by 3-4 passes as 2 < 3, while 1-2 followed by 2-4 fails as 2 < 2 is false. Gaps
            // between ranges are allowed, for instance 37 and 38 between 5-36 and 39-39. Only
            // entries of the same table are compared, so an ID listed both as a row and as
            // reserved isn't noticed here.
            jassert (i == 0 || sorted[i - 1].last < sorted[i].first);           // two ranges claim one object ID
        }

        // Returned by value, which moves the vector or builds it directly in the caller's static,
        // so the entries aren't copied a second time.
        return sorted;
    }

    /** The sorted entry whose range may hold the object ID: the last one starting at or below it. */
    template <typename Entry>
    const Entry* findCandidate (const std::vector<Entry>& sorted, int objectID)
    {
        // Finds the first entry that starts above the object ID; the one just before it is then
        // the only entry that could hold the ID. upper_bound passes the searched value first and
        // the element second, hence the parameter order of the lambda. lower_bound would be wrong
        // here: for ID 39 it would stop on the entry 39-39 itself, and stepping back would give
        // 5-36. The result is correct only when the vector is sorted by first, as makeSortedRanges
        // leaves it.
        auto next = std::upper_bound (sorted.begin(), sorted.end(), objectID,
                                      [] (int id, const Entry& entry) { return id < entry.first; });

        // True when the ID is below the first entry, such as 0 or a negative number in the rows,
        // which start at 1. It also covers an empty vector, where begin and end are equal. Without
        // this exit the step back below would go before the start of the vector, which is
        // undefined behaviour.
        if (next == sorted.begin())
            return nullptr;

        // Stepping back also works when next is the end of the vector. For ID 6000000 no row
        // starts higher, so this gives the last row, 4000000-5999999, and the check that follows
        // turns it down. The reference is to the element in the vector and not to a copy, which
        // matters because its address is returned.
        const Entry& candidate = *std::prev (next);
        // The start is already known to be at or below the ID, so only the end is left to test. ID
        // 20 gives the candidate 5-36 and is accepted; ID 37 gives the same candidate and falls in
        // the gap after it, so the answer is null. No earlier entry is tried, which is why
        // overlaps matter: if 10-10 were added alongside 5-36, ID 20 would get 10-10 as its
        // candidate and be missed. The pointer leads into the vector passed in, so that vector
        // must outlive it; the callers here pass the static ones.
        return objectID <= candidate.last ? &candidate : nullptr;
    }
}

namespace KObjectIDTable
{
    // Gives the whole table in ascending order of object ID, which isn't the order of the source
    // above. Each element is a range, so a caller that wants single IDs has to walk from first to
    // last, and should mind that some ranges are very long: 950000-1999999 alone covers 1050000
    // IDs.
    const std::vector<KObjectIDRow>& KgetRows()
    {
        // Built once, on the first call from any thread (a function-local static is initialised
        // exactly once), and never changed afterwards.
        static const std::vector<KObjectIDRow> rows = makeSortedRanges (kRows);
        // Callers get a const reference to the one shared vector. As its contents don't change
        // after the first call, pointers and references to its rows stay valid between calls, and
        // threads can read it at the same time without a lock.
        return rows;
    }

    // The counterpart of KgetRows for IDs that are known but have no class to build. The two lists
    // are kept apart so that a row always names something to build, and no row needs an empty
    // class name to mark a reserved number.
    const std::vector<KObjectIDRange>& KgetReservedRanges()
    {
        // Built separately from the rows, on the first call that needs it and under the same
        // once-only guarantee, so the two tables don't depend on each other's initialisation
        // order. The same debug checks run on these ranges. Keeping it static also avoids a copy
        // and a sort on every KisReserved call.
        static const std::vector<KObjectIDRange> ranges = makeSortedRanges (kReservedRanges);
        // In sorted order this list starts with the range 0-0, so object ID 0 counts as reserved,
        // while a negative ID lies before the first entry and doesn't.
        return ranges;
    }

    // Looks up the row that covers an object ID and returns null when there is none. Null alone
    // doesn't say why: the number may be reserved or may be unknown, and a caller that reports
    // unknown IDs needs KisReserved to tell the two apart. For 130002 this returns null and
    // KisReserved returns true; for 38 this returns null and KisReserved returns false. Callers
    // must test for null before they use the row, as IDs can come from saved files.
    const KObjectIDRow* KfindRow (int objectID)
    {
        // The row returned is shared by the whole range: IDs 5 and 36 give the same pointer. The
        // row therefore doesn't tell which ID was asked for, and a caller that needs the number
        // must keep it. The pointer belongs to the static table, so it isn't to be deleted and can
        // be held on to.
        return findCandidate (KgetRows(), objectID);
    }

    // Tells whether an ID is set aside on purpose and so builds nothing without being an error. It
    // looks only at the reserved list and never at the rows. False therefore covers two cases, an
    // ID that has a row and an ID that nobody knows. When a reserved number is given a row, take
    // it out of the reserved list too, because no check compares the two lists and both lookups
    // would then succeed for it.
    bool KisReserved (int objectID)
    {
        // The entry itself has no further use here, so only its presence counts. For 240017 the
        // candidate is 240000-240040 and the answer is true. For 240041 the candidate is the same
        // but ends too early, so the answer is false. Both ends of a range are reserved: 2000000
        // and 3999999 give true, while 1999999 and 4000000 belong to rows.
        return findCandidate (KgetReservedRanges(), objectID) != nullptr;
    }

    // Answers from the number alone, without a table lookup, so true doesn't promise that a row
    // exists: 70021 is inside the bounds but has no entry. Use KfindRow when the question is
    // whether the ID can be built. The test is about the block of numbers and not the class, so
    // 70010, a drawing label, gives true, whereas 66000 gives false although its row names
    // KSystemComponent like most of this block.
    bool KisSystemViewObjectID (int objectID)
    {
        // Both bounds are included. The upper one is the single ID 78000, so the project presets,
        // schedules and 3rd-party control items that start at 78100 stay out. The bounds are
        // written by hand and don't follow the table: a new system-view row above 78000 would be
        // found by KfindRow but still give false here until the bound is moved.
        return objectID >= 70000 && objectID <= 78000;
    }

    // Covers the controls and the drawing items that the table groups as control-page entries,
    // again by number only. Drawing classes are shared between blocks, so the class name can't
    // replace this test: KDrawingLabelComponent is built for 112100, which gives true, and for
    // 70010, which gives false here and true in KisSystemViewObjectID. The two tests never both
    // give true, as their bounds don't meet.
    bool KisControlPageObjectID (int objectID)
    {
        // Two spans are needed because the numbers between them mean something else: 114000 and
        // 114001 are the 3rd-party control and schedule entries, and joining the spans into
        // 112000-116006 would wrongly take them in. All four bounds are included, so 113005 and
        // 116006, the last control rows of their spans, give true. Unused numbers inside a span,
        // such as 112050, give true as well. A new control numbered 113006 or 116007 needs its
        // upper bound raised here along with its row in the table.
        return (objectID >= 112000 && objectID <= 113005) || (objectID >= 115000 && objectID <= 116006);
    }
}
