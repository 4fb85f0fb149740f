#pragma once

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KParameterDefinition.h"
#include "model/KObjectIDTable.h"

#include <juce_core/juce_core.h>

#include <vector>

// What the rest of the system names of the compiled-in documents, in one place: definition IDs
// and NAMEs, boot IDs, DSP modules and the parameters addressed by (module name, parameter
// number, MODTYPE); and which object IDs of the factory take their definition from the
// documents and which of those are knowingly left without one.
namespace KTest
{
    // The one NAME that both module documents hold; name lookups find the DSP module.
    inline constexpr const char* kSharedModuleName = "PEMANLG0";

    // Every definition ID and NAME that the rest of the system names for these kinds; a null
    // name stands for an ID whose name is ours to choose.
    struct KNamedDefinition
    {
        KDefinitionLibraryMember library;
        int id;
        const char* name;
    };

    inline const KNamedDefinition kNamedDefinitions[] = {
        { K_LIBRARY_IO, 280000, "LOCAL_AUDIO_IO" },
        { K_LIBRARY_IO, 280001, "LOCAL_LOGIC_IO" },
        { K_LIBRARY_IO, 280002, "NETWORK_AUDIO_IO" },
        { K_LIBRARY_IO, 280003, "NETWORK_LOGIC_IO" },
        { K_LIBRARY_IO, 280004, "SYSTEM_AUDIO_IO" },
        { K_LIBRARY_IO, 280005, "SYSTEM_LOGIC_IO" },
        { K_LIBRARY_IO, 280006, "LOCAL_CONTROL_IO" },
        { K_LIBRARY_IO, 280007, "NETWORK_CONTROL_IO" },
        { K_LIBRARY_IO, 280008, "SYSTEM_CONTROL_IO" },
        { K_LIBRARY_IO, 280009, "SYSTEM_ETHERNET_IO" },
        { K_LIBRARY_IO, 280010, "SYSTEM_RS232_IO" },
        { K_LIBRARY_IO, 280011, "SYSTEM_RS485_IO" },
        { K_LIBRARY_IO, 280012, "SYSTEM_POT_IO" },
        { K_LIBRARY_IO, 280013, "SYSTEM_DANTE_CONNECTION_DETAIL_IO" },
        { K_LIBRARY_IO, 280014, "SYSTEM_HW_CARD_AUDIO_IO" },
        { K_LIBRARY_IO, 280015, "SYSTEM_HW_CARD_LOGIC_IO" },
        { K_LIBRARY_IO, 280016, "SYSTEM_HW_CARD_CONTROL_IO" },
        { K_LIBRARY_IO, 280017, "CTL_LOGIC_IO" },
        { K_LIBRARY_IO, 280018, "CTL_PERCENTAGE_IO" },
        { K_LIBRARY_IO, 280019, "CTL_NUMERIC_IO" },
        { K_LIBRARY_IO, 280020, "CTL_BYTE_STREAM_IO" },
        { K_LIBRARY_LINK, 290013, "SYSTEM_DANTE_CONNECTION_DETAIL_LINK" },
        { K_LIBRARY_DEVICE_PROCESSOR, 610000, "NO_PROCESSOR" },
        { K_LIBRARY_IO_BOARD, 600000, "CARD_CUSTOM_MASTER" },
        { K_LIBRARY_IO_BOARD, 600001, "CARD_CUSTOM_IO" },
        { K_LIBRARY_CONTROL, 112000, "Dial" },
        { K_LIBRARY_CONTROL, 112001, "VerticalSlider" },
        { K_LIBRARY_CONTROL, 112002, "HorizontalSlider" },
        { K_LIBRARY_CONTROL, 112003, "VerticalMeter" },
        { K_LIBRARY_CONTROL, 112004, "HorizontalMeter" },
        { K_LIBRARY_CONTROL, 112005, "ToggleButton" },
        { K_LIBRARY_CONTROL, 112006, "Led" },
        { K_LIBRARY_CONTROL, 112007, "VerticalPeakMeter" },
        { K_LIBRARY_CONTROL, 112008, "HorizontalPeakMeter" },
        { K_LIBRARY_CONTROL, 112009, "TextDial" },
        { K_LIBRARY_CONTROL, 112010, "Graph" },
        { K_LIBRARY_CONTROL, 112011, "OptionDial" },
        { K_LIBRARY_CONTROL, 112012, "PresetButton" },
        { K_LIBRARY_CONTROL, 112013, "UpDownDial" },
        { K_LIBRARY_CONTROL, 112014, "UpDownScaleDial" },
        { K_LIBRARY_CONTROL, 112015, "PresetUpdateButton" },
        { K_LIBRARY_CONTROL, 112016, "PageButton" },
        { K_LIBRARY_CONTROL, 112017, "ActionButton" },
        { K_LIBRARY_CONTROL, 112018, "ToggleRoundButton" },
        { K_LIBRARY_CONTROL, 112019, "ToggleColorButton" },
        { K_LIBRARY_CONTROL, 112020, "ActionRoundButton" },
        { K_LIBRARY_CONTROL, 112021, "CompactDial" },
        { K_LIBRARY_CONTROL, 112022, "PageLogoutButton" },
        { K_LIBRARY_CONTROL, 112023, "PanelLogoutButton" },
        { K_LIBRARY_CONTROL, 112100, "Label" },
        { K_LIBRARY_CONTROL, 112101, "Image" },
        { K_LIBRARY_CONTROL, 112102, "Rectangle" },
        { K_LIBRARY_CONTROL, 112103, "Line" },
        { K_LIBRARY_CONTROL, 112104, "Ellispe" },
        { K_LIBRARY_CONTROL, 112105, "WebBrowser" },
        { K_LIBRARY_CONTROL, 113002, "VerticalTargetMeter" },
        { K_LIBRARY_CONTROL, 114000, nullptr },
        { K_LIBRARY_CONTROL, 114001, nullptr },
        { K_LIBRARY_CONTROL, 120000, nullptr },
        { K_LIBRARY_THIRD_PARTY_CONTROL, 115000, "3rdPartyButton" },
        { K_LIBRARY_THIRD_PARTY_CONTROL, 115002, "3rdPartyMeter" },
        { K_LIBRARY_THIRD_PARTY_CONTROL, 115003, "3rdPartyLED" },
        { K_LIBRARY_GENERIC_CONTROL, 116000, "GenericPartyButton" },
        { K_LIBRARY_GENERIC_CONTROL, 116002, "GenericMeter" },
        { K_LIBRARY_GENERIC_CONTROL, 116003, "GenericLED" },
        { K_LIBRARY_GENERIC_CONTROL, 116004, "GenericTextBox" },
        { K_LIBRARY_GENERIC_CONTROL, 116005, "CTLTextBox" },
        { K_LIBRARY_GENERIC_CONTROL, 116006, "CTLTextEditor" },
        { K_LIBRARY_CONTAINER, 78100, nullptr },
        { K_LIBRARY_CONTAINER, 130001, nullptr },
        { K_LIBRARY_CONTAINER, 130003, "PC_DEVICE" },
        { K_LIBRARY_CONTAINER, 130004, "MINI_DEVICE" },
        { K_LIBRARY_CONTAINER, 130007, "PC_PANEL" },
        { K_LIBRARY_CONTAINER, 130008, "MINI_PANEL" },
        { K_LIBRARY_CONTAINER, 130009, "CONTROL_PANEL" },
        { K_LIBRARY_CONTAINER, 130010, "CUSTOM_PAGE" },
        { K_LIBRARY_CONTAINER, 130013, "TOUCH_PANEL" },
        { K_LIBRARY_CONTAINER, 130015, "WEB_PANEL" },
        { K_LIBRARY_CONTAINER, 130019, "PEMBRA_CONTROL_DEVICE" },
        { K_LIBRARY_CONTAINER, 130020, "PEMBRA_CONTROL_PANEL" },
        { K_LIBRARY_CONTAINER, 130021, "PEMBRA_EXPANABLE_PANEL" },
        { K_LIBRARY_CONTAINER, 130023, "BRASTEL_PANEL" },
        { K_LIBRARY_CONTAINER, 130024, "CAN_PANEL" },
        { K_LIBRARY_CONTAINER, 130027, "LUA_DRIVER_CONTROL_PANEL" },
        { K_LIBRARY_CONTAINER, 231002, nullptr },
        { K_LIBRARY_SYSTEM_COMPONENT, 70019, "SYSTEM_DANTE_IO_TRANSMITTER" },
        { K_LIBRARY_SYSTEM_COMPONENT, 70020, "SYSTEM_DANTE_IO_RECEIVER" },
        { K_LIBRARY_PEMBRA_DEVICE, 702000, nullptr },
        { K_LIBRARY_PEMBRA_DEVICE, 702210, "T2" },
        { K_LIBRARY_GENERIC_PROTOCOL, 2000000, nullptr },
        { K_LIBRARY_GENERIC_PROTOCOL, 2000038, nullptr },
    };

    // Boot IDs that firmware images and the generic Dante device carry.
    inline constexpr juce::uint16 kNamedBootIDs[] = { 0x5020, 0x5021, 0x3022, 0x6024, 0x6120, 0x6121, 0x6122, 0x6123, 0x6124, 0x4001 };

    // Every DSP module: the ID stored schematics refer to and the name the device matches its
    // configuration against (and the property panel "Kelvan_" + name).
    struct KNamedModule
    {
        int id;
        const char* name;
    };

    inline const KNamedModule kNamedDSPModules[] = {
        { 1, "Level__0" }, { 2, "Mute___0" }, { 3, "InAnlg_0" }, { 4, "OutAnlg0" }, { 5, "Trim___0" },
        { 6, "Pol____0" }, { 7, "VCA____0" }, { 8, "FaderM_0" }, { 9, "MuteM__0" }, { 10, "SoloM__0" },
        { 11, "Summer_0" }, { 12, "MatrixM0" }, { 13, "Router_0" }, { 14, "OutSel_0" }, { 15, "PriSel_0" },
        { 16, "LrMix__0" }, { 17, "LrPan__0" }, { 18, "LcrMix_0" }, { 19, "LcrPan_0" }, { 20, "PEQ____0" },
        { 21, "GEQ____0" }, { 22, "HSF____0" }, { 23, "LSF____0" }, { 24, "HPF24__0" }, { 25, "HPF48__0" },
        { 26, "LPF24__0" }, { 27, "LPF48__0" }, { 28, "APF1___0" }, { 29, "APF2___0" }, { 30, "APF2SP_0" },
        { 31, "Comp___0" }, { 32, "Limit__0" }, { 33, "Expand_0" }, { 34, "NG_____0" }, { 35, "Ducker_0" },
        { 36, "AGC____0" }, { 39, "SCComp_0" }, { 41, "SCExp__0" }, { 42, "DEQ____0" }, { 51, "RMSMtr_0" },
        { 53, "D10ms__0" }, { 54, "D50ms__0" }, { 55, "D100ms_0" }, { 56, "D500ms_0" }, { 57, "D1s____0" },
        { 58, "D2s____0" }, { 59, "Pink___0" }, { 60, "White__0" }, { 62, "Sine___0" }, { 63, "InNet__0" },
        { 64, "OutNet_0" }, { 65, "FIR____0" }, { 66, "CUSTFIR0" }, { 68, "Sweep__0" }, { 70, "NoiseM_0" },
        { 71, "AFS____0" }, { 73, "InLog__0" }, { 74, "OutLog_0" }, { 75, "AGEQ___0" }, { 76, "AGEQCAL0" },
        { 77, "GATEAM_0" }, { 79, "GAINSAM0" }, { 86, "AEC48_20" }, { 87, "CANEC480" }, { 89, "VOICEM_0" },
        { 92, "AND____0" }, { 93, "OR_____0" }, { 94, "NOT____0" }, { 95, "NAND___0" }, { 96, "NOR____0" },
        { 97, "XOR____0" }, { 99, "XNOR___0" }, { 100, "SRFF___0" }, { 103, "SRFFP__0" }, { 104, "TFF____0" },
        { 105, "LDELAY_0" }, { 107, "LDELAYH0" }, { 108, "LCOUNT_0" }, { 109, "LMUX___0" }, { 110, "LDEMUX_0" },
        { 111, "LENCODE0" }, { 112, "LDECODE0" }, { 113, "LLATCH_0" }, { 114, "LMOMENT0" }, { 116, "InAPem_0" },
        { 117, "OutAPem0" }, { 118, "InLPem_0" }, { 119, "OutLPem0" }, { 120, "LMOHOLD0" }, { 121, "OutTPem0" },
        { 122, "InCPem_0" }, { 123, "OutCPem0" }, { 124, "LRADIO_0" }, { 125, "ROOM_C_0" }, { 137, "ORVNIN_0" },
        { 138, "ORVNOUT0" }, { 144, "LSTATE_0" }, { 149, "LMETER_0" }, { 150, "LOGMUTE0" }, { 157, "LOGTOC_0" },
        { 512, "CTOLOG_0" }, { 513, "CAUDCV_0" }, { 514, "CFADER_0" }, { 515, "CINVERT0" }, { 516, "CLn_Log0" },
        { 517, "CLog_Ln0" }, { 518, "CMETER_0" }, { 519, "CRAMP__0" }, { 520, "CRDET__0" }, { 521, "CSCALE_0" },
        { 522, "CTHDET_0" }, { 525, "THDA___0" }, { 526, "THDF___0" }, { 527, "SPLCS__0" }, { 528, "SPLGS__0" },
        { 529, "NoiseS_0" }, { 530, "DOLBYIN0" }, { 531, "LSMGT__0" }, { 532, "ADCNG__0" }, { 1001, "XOVER2W" },
        { 1002, "XOVER3W" }, { 1003, "XOVER4W" }, { 1004, "HPF12__0" }, { 64000, "AFB____0" }, { 65499, "MM_IOP_0" },
        { 65500, "GALLEN_0" }, { 65505, "RCardOu0" }, { 65506, "SerOut_0" }, { 65507, "SerIn__0" }, { 65508, "NC_CdOu0" },
        { 65509, "NC_CdIn0" }, { 65510, "NL_CdOu0" }, { 65511, "NL_CdIn0" }, { 65512, "USB_COu0" }, { 65513, "USB_CIn0" },
        { 65514, "AES_COu0" }, { 65515, "AES_CIn0" }, { 65517, "PemTrig0" }, { 65520, "LTCardO0" }, { 65521, "CCardIn0" },
        { 65522, "LCardOu0" }, { 65523, "LCardIn0" }, { 65524, "DCardOu0" }, { 65525, "DCardIn0" }, { 65526, "ACardOu0" },
        { 65527, "ACardIn0" }, { 65528, "JOVANLG0" }, { 65529, "RELVA_A0" }, { 65530, "CALANLG0" }, { 65531, "PEMANLG0" },
        { 65532, "PEMCPU_0" }, { 65533, "SYSTEM_0" }, { 65534, "CPU____0" }, { 66000, "GENERIC0" },
    };

    // The DSP-module object IDs the factory builds that no definition describes.
    inline constexpr int kUndefinedDSPModuleIDs[] = { 523, 533, 534, 535, 1005, 1006, 65501, 65502, 65503, 65504, 65516, 65518, 65519 };

    // Parameters that stored presets, panels, controllers and the netlist writers address by
    // (module name, parameter number): their device treatment and which channels and aux
    // indexes they exist for. A value type of -1 leaves the type open.
    struct KAddressedParameters
    {
        KDefinitionLibraryMember library;
        const char* module;
        std::vector<int> numbers;
        int moduleType;
        int policy;
        int valueType;
    };

    inline const KAddressedParameters kAddressedParameters[] = {
        { K_LIBRARY_DSP, "InAPem_0", { 5 }, 1, K_DUPLICATE_CHANNEL, -1 },
        { K_LIBRARY_DSP, "InAPem_0", { 1 }, 0, K_DUPLICATE_CHANNEL, -1 },
        { K_LIBRARY_DSP, "OutAPem0", { 3 }, 1, K_DUPLICATE_CHANNEL, -1 },
        { K_LIBRARY_DSP, "OutAPem0", { 1 }, 0, K_DUPLICATE_CHANNEL, -1 },
        { K_LIBRARY_DSP, "MatrixM0", { 4, 5 }, 0, K_DUPLICATE_CHANNEL_AUX, -1 },
        { K_LIBRARY_DSP, "RMSMtr_0", { 0 }, 1, K_DUPLICATE_CHANNEL, -1 },
        { K_LIBRARY_DSP, "Comp___0", { 0, 1, 2, 3, 61 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "Comp___0", { 4 }, 1, K_DUPLICATE_CHANNEL, -1 },
        { K_LIBRARY_DSP, "Limit__0", { 0, 1, 61 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "Limit__0", { 2 }, 1, K_DUPLICATE_CHANNEL, -1 },
        { K_LIBRARY_DSP, "D50ms__0", { 0, 61 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "D100ms_0", { 0, 61 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "D500ms_0", { 0, 61 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "Level__0", { 0 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "Mute___0", { 0 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "Pol____0", { 0 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "LSF____0", { 0, 1, 2, 61 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "HSF____0", { 0, 1, 2, 61 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "HPF48__0", { 0, 1, 2, 61 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "LPF48__0", { 0, 1, 2, 61 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "PEQ____0", { 0, 1, 2, 3 }, 0, K_DUPLICATE_AUX, -1 },
        { K_LIBRARY_DSP, "PEQ____0", { 61 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "APF2SP_0", { 0, 1, 2 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "CUSTFIR0", { 6 }, 0, K_DUPLICATE_MODULE, 4 },
        { K_LIBRARY_DSP, "CUSTFIR0", { 62 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "FIR____0", { 0, 1, 3, 4 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "DEQ____0", { 1, 62 }, 0, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "DEQ____0", { 2, 3, 4, 5, 6, 7, 8, 9, 10, 15 }, 0, K_DUPLICATE_AUX, -1 },
        { K_LIBRARY_DSP, "DEQ____0", { 11 }, 9, K_DUPLICATE_AUX, -1 },
        // Preset recall through the CPU module of either family.
        { K_LIBRARY_DSP, "CPU____0", { 0 }, 7, K_DUPLICATE_MODULE, -1 },
        { K_LIBRARY_DSP, "PEMCPU_0", { 0 }, 7, K_DUPLICATE_MODULE, -1 },
        // The action-trigger table: enable and value of every channel.
        { K_LIBRARY_DSP, "PemTrig0", { 7, 8 }, 7, K_DUPLICATE_CHANNEL, -1 },
        { K_LIBRARY_CTL, "BSTORE_C", { 2 }, 5, K_DUPLICATE_CHANNEL, 4 },
        // The processor's serial port: its byte streams are described by the control-logic
        // document alone.
        { K_LIBRARY_CTL, kSharedModuleName, { 3, 4, 5, 6 }, 0, K_DUPLICATE_CHANNEL, 4 },
        // Its line (interface, handshake, message gap and spacing), set on the hardware board.
        { K_LIBRARY_DSP, kSharedModuleName, { 25, 26, 27, 28 }, 2, K_DUPLICATE_MODULE, 0 },
    };

    // Object IDs whose objects take their definition from these documents (modules, blocks,
    // devices, palette items, containers, IO points, links, cards), and, within them, the IDs
    // that knowingly build their class without one: project devices whose models are not in the
    // device documents, the 3rd-party device IDs the document leaves free, and the devices of
    // Lua drivers, whose definitions come from driver files. The DSP module IDs left free are
    // kUndefinedDSPModuleIDs.
    inline constexpr KObjectIDRange kDefinedSpans[] = {
        { 1, 66000 }, { 70000, 78105 }, { 80000, 80003 }, { 90000, 90003 }, { 112000, 116006 }, { 130000, 130027 },
        { 200000, 200238 }, { 210000, 210005 }, { 215000, 215000 }, { 220000, 220021 }, { 230000, 231002 },
        { 280000, 280020 }, { 290000, 290017 }, { 600000, 601097 }, { 700000, 702222 }, { 800000, 850000 },
        { 900001, 900006 }, { 950000, 1999999 }, { 4000000, 5999999 },
    };
    inline constexpr KObjectIDRange kKnowinglyUndefined[] = {
        { 700000, 701036 }, { 701204, 701204 }, { 701500, 701501 }, { 702100, 702105 }, { 702201, 702201 },
        { 702220, 702221 },
        // Console devices of retired models: the factory builds 239 IDs, the document holds 214.
        { 200085, 200089 }, { 200175, 200179 }, { 200194, 200199 }, { 200205, 200209 }, { 200219, 200219 },
        { 200233, 200235 },
        { 950000, 1999999 }, { 4000000, 5999999 },
    };
}
