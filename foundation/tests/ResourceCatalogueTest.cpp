/*
 * Checks two hand-kept lists of resource names against the program's own resource table, so that a
 * resource cannot drop out of the build or slip back into it without a test failing. The first
 * test turns the absences into a set, then walks the catalogue and asks of each name that exactly
 * one thing holds: the program has it, or the set does. The second test never looks up a name; it
 * compares sizes, and that is how resources outside the catalogue come into the sum. It counts
 * array elements, so its figures mean what they say only while the first test passes and shows
 * both lists free of duplicates and each absence to be a catalogue name.
 */
#include "foundation/KResourceTable.h"
#include "foundation/KResources.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The catalogue of compiled-in resources, name by name, against what the program carries: every
// entry is compiled in unless it stands among the absences below with the reason it is left out.
namespace
{
    // Names are spelled exactly as the lookup expects them, with an underscore where a file name
    // would have its dot, and a difference of one letter or of case makes another name. Entries
    // that are left out of the program stay in this list too; they are marked by a second entry in
    // kAbsences, not by removal from here. The order has no effect on the tests, since the names
    // go into a set. A name added or removed here changes the 556 expected below, and the 427 as
    // well unless kAbsences changes with it.
    const char* const kCatalogue[] = {
        "ASHLY_NE1600_xml", "ASHLY_NE2400_xml", "ASHLY_NE4250_xml", "ASHLY_NE4400_xml", "ASHLY_NE4800_xml",
        "ASHLY_NE800_xml", "ASHLY_NE8250_xml", "ASHLY_NE8800_xml", "ATTEROTECH_UND3IO_xml", "ATTEROTECH_UND4IL_xml",
        "ATTEROTECH_UND4I_xml", "ATTEROTECH_UND6IO_BT_xml", "ATTEROTECH_UND6IO_xml", "ATTEROTECH_UNDIO2X2_xml",
        "ATTEROTECH_UNDX2IO_xml", "AUST_MONITOR_IS2_xml", "AUST_MONITOR_IS4_xml", "AVER_PTZCamera_xml",
        "Amplifier_Symbol_png", "Audio_Symbol_png", "BLOCKS_dxf", "BOM_Excel_xlsx", "BOSE_ESP1240_xml",
        "BOSE_ESP1600_xml", "BOSE_ESP4120_xml", "BOSE_ESP880_xml", "BlankImage_png", "CAN_K1_xml", "CAN_S4K1_xml",
        "CAN_S4_xml", "CHRISTIE_GS_xml", "CLASSES_dxf", "CalvoriaNetworkNoLogicSchematic_xml",
        "CalvoriaNetworkSchematic_xml", "CalvoriaNoLogicSchematic_xml", "CalvoriaProject_png",
        "CalvoriaSchematic_xml", "Calvoria_0808_N_Schematic_xml", "Calvoria_0808_Schematic_xml",
        "Calvoria_0816_N_Schematic_xml", "Calvoria_0816_Schematic_xml", "Calvoria_1608_N_Schematic_xml",
        "Calvoria_1608_Schematic_xml", "Calvoria_1616_N_Schematic_xml", "Calvoria_1616_Schematic_xml",
        "ClockOkIcon_png", "ClockWarningIcon_png", "CloseButton_png", "ControlConfig_Qo4080_xml",
        "ControlConfig_Qo8080_xml", "ControlConfig_T4_xml", "ControlNotAvailable_xml", "ControlPanelConfig_xml",
        "ControlPanelConfig_xml2", "DanteIcon_png", "Dante_Symbol_png", "DeviceResource_png", "Dial10X_png",
        "Dial1X_png", "Dial5X_png", "DialDown_png", "DialUp_png", "ErrorIcon_png", "Error_png",
        "Factory_ControlPanelConfig_xml", "Gallenta_1_Schematic_xml", "GenericConfigurableDante_xml",
        "GenericDante_xml", "HEADER_dxf", "HMeterMask_png", "HorizontalThumb_png", "Image_png", "JOV_IO_22_xml",
        "KARRAY_KA24_xml", "KBaseCore_js", "KButton_css", "KButton_js", "KDSPReadPage_php", "KDSPRead_php",
        "KDSPUpdate_php", "KDSPWrite_php", "KHome_css", "KImage_css", "KImage_js", "KLabel_css", "KLabel_js",
        "KLed_css", "KLed_js", "KLogin_php", "KMTRONIC_UD8CR_xml", "KMeter_css", "KMeter_js", "KOption_css",
        "KOption_js", "KPresetButton_css", "KPresetButton_js", "KRAMER_VP_440H2_xml", "KRAMER_VP_444_xml",
        "KRAMER_VP_553_xml", "KRAMER_VP_558_xml", "KRAMER_VP_771_xml", "KRAMER_VP_773A_xml", "KRAMER_VP_778_xml",
        "KRectangle_css", "KRectangle_js", "KSlider_css", "KSlider_js", "KTextDial_css", "KTextDial_js",
        "Kelvan3rdPartyControlComponentConf_xml", "Kelvan3rdPartyDeviceConf_xml", "KelvanAWDSPComponentConf_xml",
        "KelvanCTLComponentConf_xml", "KelvanCalvoriaDeviceComponentConf_xml", "KelvanContainerConf_xml",
        "KelvanControlComponentConf_xml", "KelvanDSPComponentConf_xml", "KelvanDeviceModelComponentConf_xml",
        "KelvanDeviceProcessorConf_xml", "KelvanEditorConf_xml", "KelvanGenericControlComponentConf_xml",
        "KelvanGenericProtocolConf_xml", "KelvanIOBoardConf_xml", "KelvanIOConf_xml", "KelvanLinkConf_xml",
        "KelvanMiniPanelConf_xml", "KelvanPembraDeviceComponentConf_xml", "KelvanSystemComponentConf_xml",
        "Kelvan_ACardIn0_xml", "Kelvan_ACardOu0_xml", "Kelvan_ADCNG__0_xml", "Kelvan_AEC48_20_xml",
        "Kelvan_AES_CIn0_xml", "Kelvan_AES_COu0_xml", "Kelvan_AFB____0_xml", "Kelvan_AFS____0_xml",
        "Kelvan_AGC____0_xml", "Kelvan_AGEQCAL0_xml", "Kelvan_AGEQ___0_xml", "Kelvan_AND____0_xml",
        "Kelvan_AND____C_xml", "Kelvan_APF1___0_xml", "Kelvan_APF2SP_0_xml", "Kelvan_APF2___0_xml",
        "Kelvan_AW_METER_xml", "Kelvan_AW_SCALER_xml", "Kelvan_AW_TONE_xml", "Kelvan_BBUFFERC_xml",
        "Kelvan_BCOMB__C_xml", "Kelvan_BCONST_C_xml", "Kelvan_BDELAY_C_xml", "Kelvan_BEXTRA_C_xml",
        "Kelvan_BEXVAR_C_xml", "Kelvan_BFB____C_xml", "Kelvan_BIF____C_xml", "Kelvan_BINSEL_C_xml",
        "Kelvan_BIN____C_xml", "Kelvan_BOUTSELC_xml", "Kelvan_BQUEUE_C_xml", "Kelvan_BSTON__C_xml",
        "Kelvan_BSTORE_C_xml", "Kelvan_BTCPIN_C_xml", "Kelvan_BTCPOUTC_xml", "Kelvan_BTOL___C_xml",
        "Kelvan_BTON___C_xml", "Kelvan_BUDPIN_C_xml", "Kelvan_BUDPIO_C_xml", "Kelvan_BUDPOUTC_xml",
        "Kelvan_CANEC480_xml", "Kelvan_CAUDCV_0_xml", "Kelvan_CCardIn0_xml", "Kelvan_CFADER_0_xml",
        "Kelvan_CINVERT0_xml", "Kelvan_CLn_Log0_xml", "Kelvan_CLog_Ln0_xml", "Kelvan_CMETER_0_xml",
        "Kelvan_CRAMP__0_xml", "Kelvan_CRDET__0_xml", "Kelvan_CSCALE_0_xml", "Kelvan_CTHDET_0_xml",
        "Kelvan_CTOLOG_0_xml", "Kelvan_CUSTFIR0_xml", "Kelvan_Calvoria_12DHW_xml", "Kelvan_Calvoria_12HW_xml",
        "Kelvan_Calvoria_16DHW_xml", "Kelvan_Calvoria_16HW_xml", "Kelvan_Calvoria_4HW_xml",
        "Kelvan_Calvoria_8DHW_xml", "Kelvan_Calvoria_8HW_xml", "Kelvan_Calvoria_CPU_xml", "Kelvan_Calvoria_HW_xml",
        "Kelvan_Calvoria_SYS_xml", "Kelvan_Comp___0_xml", "Kelvan_D100ms_0_xml", "Kelvan_D10ms__0_xml",
        "Kelvan_D1s____0_xml", "Kelvan_D2s____0_xml", "Kelvan_D500ms_0_xml", "Kelvan_D50ms__0_xml",
        "Kelvan_DCardIn0_xml", "Kelvan_DCardOu0_xml", "Kelvan_DEQ____0_xml", "Kelvan_DOLBYIN0_xml",
        "Kelvan_DeviceResource_xml", "Kelvan_Ducker_0_xml", "Kelvan_Expand_0_xml", "Kelvan_FIR____0_xml",
        "Kelvan_FaderM_0_xml", "Kelvan_GAINSAM0_xml", "Kelvan_GALLEN_0_xml", "Kelvan_GATEAM_0_xml",
        "Kelvan_GEQ____0_xml", "Kelvan_HPF24__0_xml", "Kelvan_HPF48__0_xml", "Kelvan_HSF____0_xml",
        "Kelvan_InAPem_0_xml", "Kelvan_InAnlg_0_xml", "Kelvan_InCPem_0_xml", "Kelvan_InLPem_0_xml",
        "Kelvan_InLog__0_xml", "Kelvan_InNet__0_xml", "Kelvan_JOVANLG0_xml", "Kelvan_LCOUNT_0_xml",
        "Kelvan_LCardIn0_xml", "Kelvan_LCardOu0_xml", "Kelvan_LDECODE0_xml", "Kelvan_LDELAYH0_xml",
        "Kelvan_LDELAY_0_xml", "Kelvan_LDELAY_C_xml", "Kelvan_LDEMUX_0_xml", "Kelvan_LENCODE0_xml",
        "Kelvan_LFB____C_xml", "Kelvan_LFLICK_C_xml", "Kelvan_LFLIPF_C_xml", "Kelvan_LIN____C_xml",
        "Kelvan_LLATCH_0_xml", "Kelvan_LMETER_0_xml", "Kelvan_LMOHOLD0_xml", "Kelvan_LMOMENT0_xml",
        "Kelvan_LMUX___0_xml", "Kelvan_LOGMUTE0_xml", "Kelvan_LOGTOC_0_xml", "Kelvan_LPF24__0_xml",
        "Kelvan_LPF48__0_xml", "Kelvan_LRADIO_0_xml", "Kelvan_LSF____0_xml", "Kelvan_LSMGT__0_xml",
        "Kelvan_LSTATE_0_xml", "Kelvan_LSTORE_C_xml", "Kelvan_LTCardO0_xml", "Kelvan_LTIMER_C_xml",
        "Kelvan_LTOB___C_xml", "Kelvan_LTON___C_xml", "Kelvan_LTRIG__C_xml", "Kelvan_LcrMix_0_xml",
        "Kelvan_LcrPan_0_xml", "Kelvan_Level__0_xml", "Kelvan_Limit__0_xml", "Kelvan_LrMix__0_xml",
        "Kelvan_LrPan__0_xml", "Kelvan_MM_IOP_0_xml", "Kelvan_MatrixM0_xml", "Kelvan_MuteM__0_xml",
        "Kelvan_Mute___0_xml", "Kelvan_NADD___C_xml", "Kelvan_NAND___0_xml", "Kelvan_NBUFFERC_xml",
        "Kelvan_NCONST_C_xml", "Kelvan_NC_CdIn0_xml", "Kelvan_NC_CdOu0_xml", "Kelvan_NDELAY_C_xml",
        "Kelvan_NDIV___C_xml", "Kelvan_NFB____C_xml", "Kelvan_NG_____0_xml", "Kelvan_NIF____C_xml",
        "Kelvan_NINC___C_xml", "Kelvan_NINSEL_C_xml", "Kelvan_NIN____C_xml", "Kelvan_NL_CdIn0_xml",
        "Kelvan_NL_CdOu0_xml", "Kelvan_NMULT__C_xml", "Kelvan_NOR____0_xml", "Kelvan_NOT____0_xml",
        "Kelvan_NOT____C_xml", "Kelvan_NOUTSELC_xml", "Kelvan_NQUEUE_C_xml", "Kelvan_NRCONV_C_xml",
        "Kelvan_NSTORE_C_xml", "Kelvan_NSUB___C_xml", "Kelvan_NTOBS__C_xml", "Kelvan_NTOB___C_xml",
        "Kelvan_NTOL___C_xml", "Kelvan_NoiseM_0_xml", "Kelvan_NoiseS_0_xml", "Kelvan_OR_____0_xml",
        "Kelvan_OR_____C_xml", "Kelvan_OutAPem0_xml", "Kelvan_OutAnlg0_xml", "Kelvan_OutCPem0_xml",
        "Kelvan_OutLPem0_xml", "Kelvan_OutLog_0_xml", "Kelvan_OutNet_0_xml", "Kelvan_OutSel_0_xml",
        "Kelvan_PEQ____0_xml", "Kelvan_PemTrig0_xml", "Kelvan_PembraDeviceResource_xml", "Kelvan_Pink___0_xml",
        "Kelvan_Pol____0_xml", "Kelvan_PriSel_0_xml", "Kelvan_RCardOu0_xml", "Kelvan_RELVA_A0_xml",
        "Kelvan_RMSMtr_0_xml", "Kelvan_ROOM_C_0_xml", "Kelvan_Router_0_xml", "Kelvan_SCComp_0_xml",
        "Kelvan_SCExp__0_xml", "Kelvan_SPLCS__0_xml", "Kelvan_SPLGS__0_xml", "Kelvan_SRFFP__0_xml",
        "Kelvan_SRFF___0_xml", "Kelvan_SerIn__0_xml", "Kelvan_SerOut_0_xml", "Kelvan_Sine___0_xml",
        "Kelvan_SoloM__0_xml", "Kelvan_Summer_0_xml", "Kelvan_Sweep__0_xml", "Kelvan_SystemPresetPanel_xml",
        "Kelvan_TFF____0_xml", "Kelvan_THDA___0_xml", "Kelvan_THDF___0_xml", "Kelvan_Trim___0_xml",
        "Kelvan_UIBTN__C_xml", "Kelvan_UIMBTN_C_xml", "Kelvan_UIRBTN_C_xml", "Kelvan_UISLID_C_xml",
        "Kelvan_ULUA___C_xml", "Kelvan_USB_CIn0_xml", "Kelvan_USB_COu0_xml", "Kelvan_VCA____0_xml",
        "Kelvan_VOICEM_0_xml", "Kelvan_White__0_xml", "Kelvan_XNOR___0_xml", "Kelvan_XOR____0_xml",
        "Kelvan_XOR____C_xml", "LeftArrowIcon_png", "LockIcon_png", "Lock_png", "Logic_Symbol_png",
        "LogoWhiteOnBlack_png", "MIRT_BT_xml", "MIRT_USB_xml", "MIRT_XLR_xml", "MaximizeButton_png",
        "Mic_Symbol_png", "Mini_K1_png", "Mini_K4_png", "Mini_S4K1_png", "Mini_S4_png", "Mini_S8_png",
        "MinimizeButton_png", "MirtBT_Netlist_dat", "MirtBT_Schematic_xml", "MirtUSB_Netlist_dat",
        "MirtUSB_Schematic_xml", "MirtXLR_Netlist_dat", "MirtXLR_Schematic_xml", "ModifiedIcon_png",
        "MuteButton_png", "MuteIcon_png", "NEC_NP_V300X_xml", "NETIO_4C_xml", "NetworkInterface_png",
        "NetworkPortOff_png", "NetworkPortOn_png", "Network_Symbol_png", "NotApply_png", "OBJECTS_dxf",
        "PELCO_D_PTZCamera_xml", "PJLink_xml", "POWERSOFT_X4_xml", "POWERSOFT_X8_xml", "PTZOpticsCamera_xml",
        "PanelMini_Mini_K1_xml", "PanelMini_Mini_K4_xml", "PanelMini_Mini_S4K1_xml", "PanelMini_Mini_S4_xml",
        "PanelMini_Mini_S8_xml", "Panel_Brastel_xml", "PembraProject_png", "Pembra_1U_Schematic_xml",
        "PinButton_png", "PinnedButton_png", "PleaseWait_png", "Pot_png", "PrintButton_png", "Qo1616_xml",
        "Qo4080_xml", "Qo8080_xml", "RELVA_AMP_xml", "RS232_png", "RS485_png", "ReadyIcon_png", "Ready_png",
        "RefreshButton_png", "RelvaAmp_Netlist_dat", "RelvaAmp_Schematic_xml", "ResumeButton_png",
        "RightArrowIcon_png", "RotateThumb_png", "SENNHEISER_TC_C2_xml", "SaveButton_png", "Settings_xml",
        "Sharp_PN_LE801_xml", "Speaker_Symbol_png", "StopCursor_png", "Stop_png", "SystemDevice_xml",
        "T2_3rdParty_dat", "T2_Netlist_dat", "T2_Preset_dat", "T2_Schematic_xml", "T2_TapviewConfig_xml",
        "T4_3rdParty_dat", "T4_Netlist_dat", "T4_Preset_dat", "T4_Schematic_xml", "T4_TapviewConfig_xml",
        "TABLES_dxf", "TASCAM_CD_500B_xml", "TASCAM_Generic_Telnet_xml", "TC_Bose_Logo_png", "TP_Mute_png",
        "TP_NECProjector_png", "TP_NextTrack_png", "TP_PauseDisabled_png", "TP_PauseEnabled_png",
        "TP_PlayDisabled_png", "TP_PlayEnabled_png", "TP_PowerOff_png", "TP_PowerOn_png", "TP_Power_png",
        "TP_Powersoft_Logo_png", "TP_PreviousTrack_png", "TP_StopDisabled_png", "TP_StopEnabled_png",
        "TP_TascamDevice_png", "TP_VolumeDown_png", "TP_VolumeUp_png", "TP_ZoomIn_png", "TP_ZoomOut_png",
        "TemplateNotLoaded_png", "ThirdParty_Excel_xlsx", "TileButton_png", "TileResumeButton_png", "Tile_png",
        "ToggleButtonOff_png", "ToggleButtonOn_png", "TransparentTileBlack_png", "Transparent_png", "UnlockIcon_png",
        "Unlock_png", "UnmuteButton_png", "UnmuteIcon_png", "Usb_png", "VISCA_PTZCamera_xml", "VMeterMask_png",
        "VOICEM_0_Param_xml", "VP_Cuety_xml", "VerticalThumb_png", "WILLIAMS_BLUEPOD_xml", "WYRESTORM_H2A_xml",
        "WarningIcon_png", "Warning_png", "WebBack_png", "WebForward_png", "WebHome_png", "WebRefresh_png",
        "WorkInProgress_xml", "YAMAHA_CL1_xml", "YAMAHA_CL3_xml", "YAMAHA_CL5_xml", "YAMAHA_MTX3_xml",
        "YAMAHA_QL1_xml", "YAMAHA_QL5_xml", "YAMAHA_RI8D_xml", "YAMAHA_RIO1608D_xml", "YAMAHA_RIO3224D_xml",
        "YAMAHA_RO8D_xml", "YAMAHA_TF1_xml", "YAMAHA_TF3_xml", "YAMAHA_TF5_xml", "YAMAHA_TIO1608D_xml",
        "YAMAHA_XMV_4_xml", "YAMAHA_XMV_8_xml", "Zel_0808_N_Schematic_xml", "Zel_0808_N_empty_Schematic_xml",
        "Zel_0808_empty_Schematic_xml", "Zel_0816_N_Schematic_xml", "Zel_0816_N_empty_Schematic_xml",
        "Zel_0816_empty_Schematic_xml", "Zel_1608_N_Schematic_xml", "Zel_1608_N_empty_Schematic_xml",
        "Zel_1608_empty_Schematic_xml", "Zel_1616_N_empty_Schematic_xml", "Zel_1616_empty_Schematic_xml",
        "device_ashley_png", "device_atterotech_png", "device_audiotechnica_png", "device_austmonitor_png",
        "device_aver_png", "device_bose_png", "device_calpanel_pc_png", "device_calpanel_touch7_png",
        "device_calvoria_n2_png", "device_calvoria_png", "device_christie_png", "device_dante_png",
        "device_default_png", "device_ethsw_poe24_png", "device_fenna_png", "device_generic_png",
        "device_jovio_22_png", "device_karray_png", "device_kelvan_png", "device_kramer_png",
        "device_lectrosonics_png", "device_mini_k1_png", "device_mini_k4_png", "device_mini_s4_png",
        "device_mini_s4k1_png", "device_mini_s8_png", "device_mirt_bt_png", "device_mirt_usb_png",
        "device_mirt_xlr_png", "device_nec_png", "device_optoma_png", "device_pembra_brastel_png",
        "device_pembra_control_png", "device_pembra_png", "device_pjlink_png", "device_powersoft_png",
        "device_ptz_camera_png", "device_ptzoptics_png", "device_rdl_png", "device_relva_amp_png",
        "device_sennheiser_png", "device_sharp_png", "device_sitemanager_png", "device_stewartaudio_png",
        "device_tascam_png", "device_tool_png", "device_varlink_png", "device_visualProduction_png",
        "device_williamsav_png", "device_yamaha_png", "device_zel_png",
    };

    // Why a catalogue name is missing from the program. The tests decide by name alone, so moving
    // an entry from one reason to another changes no result; the reason tells the next reader what
    // would have to change before the resource is wanted again, for instance a page that starts to
    // show a picture.
    enum class Absence
    {
        makerName,      // named after another maker's product: a document or picture of a neutral name stands in its place
        noReader,       // nothing in the console reads it
        noPageNamesIt,  // a page picture that none of the compiled-in pages shows
    };

    // One row of kAbsences. The rows are written as brace lists without field names, so the order
    // of the two fields here must stay the order used there: name first, reason second.
    struct AbsentEntry
    {
        // Points at a string literal, which lives as long as the program, so nothing owns or frees
        // it. It must match a catalogue name letter for letter, because the tests join the two
        // lists by this text.
        const char* name;
        Absence reason;
    };

    // Holds 129 rows in three groups: 92 for makerName, 11 for noPageNamesIt and 26 for noReader.
    // Taken from the 556 catalogue names that leaves the 427 the second test expects. When a
    // left-out resource is compiled in after all, its row has to go and the 427 becomes 428; when
    // another catalogue resource is dropped from the build, it needs a row here and the 427
    // becomes 426. The catalogue itself stays as it is in both cases.
    const AbsentEntry kAbsences[] = {
        { "ASHLY_NE1600_xml", Absence::makerName },
        { "ASHLY_NE2400_xml", Absence::makerName },
        { "ASHLY_NE4250_xml", Absence::makerName },
        { "ASHLY_NE4400_xml", Absence::makerName },
        { "ASHLY_NE4800_xml", Absence::makerName },
        { "ASHLY_NE800_xml", Absence::makerName },
        { "ASHLY_NE8250_xml", Absence::makerName },
        { "ASHLY_NE8800_xml", Absence::makerName },
        { "ATTEROTECH_UND3IO_xml", Absence::makerName },
        { "ATTEROTECH_UND4IL_xml", Absence::makerName },
        { "ATTEROTECH_UND4I_xml", Absence::makerName },
        { "ATTEROTECH_UND6IO_BT_xml", Absence::makerName },
        { "ATTEROTECH_UND6IO_xml", Absence::makerName },
        { "ATTEROTECH_UNDIO2X2_xml", Absence::makerName },
        { "ATTEROTECH_UNDX2IO_xml", Absence::makerName },
        { "AUST_MONITOR_IS2_xml", Absence::makerName },
        { "AUST_MONITOR_IS4_xml", Absence::makerName },
        { "AVER_PTZCamera_xml", Absence::makerName },
        { "BOSE_ESP1240_xml", Absence::makerName },
        { "BOSE_ESP1600_xml", Absence::makerName },
        { "BOSE_ESP4120_xml", Absence::makerName },
        { "BOSE_ESP880_xml", Absence::makerName },
        { "CHRISTIE_GS_xml", Absence::makerName },
        { "KARRAY_KA24_xml", Absence::makerName },
        { "KMTRONIC_UD8CR_xml", Absence::makerName },
        { "KRAMER_VP_440H2_xml", Absence::makerName },
        { "KRAMER_VP_444_xml", Absence::makerName },
        { "KRAMER_VP_553_xml", Absence::makerName },
        { "KRAMER_VP_558_xml", Absence::makerName },
        { "KRAMER_VP_771_xml", Absence::makerName },
        { "KRAMER_VP_773A_xml", Absence::makerName },
        { "KRAMER_VP_778_xml", Absence::makerName },
        { "NEC_NP_V300X_xml", Absence::makerName },
        { "NETIO_4C_xml", Absence::makerName },
        { "PELCO_D_PTZCamera_xml", Absence::makerName },
        { "PJLink_xml", Absence::makerName },
        { "POWERSOFT_X4_xml", Absence::makerName },
        { "POWERSOFT_X8_xml", Absence::makerName },
        { "PTZOpticsCamera_xml", Absence::makerName },
        { "SENNHEISER_TC_C2_xml", Absence::makerName },
        { "Sharp_PN_LE801_xml", Absence::makerName },
        { "TASCAM_CD_500B_xml", Absence::makerName },
        { "TASCAM_Generic_Telnet_xml", Absence::makerName },
        { "TC_Bose_Logo_png", Absence::makerName },
        { "TP_NECProjector_png", Absence::makerName },
        { "TP_Powersoft_Logo_png", Absence::makerName },
        { "TP_TascamDevice_png", Absence::makerName },
        { "VISCA_PTZCamera_xml", Absence::makerName },
        { "VP_Cuety_xml", Absence::makerName },
        { "WILLIAMS_BLUEPOD_xml", Absence::makerName },
        { "WYRESTORM_H2A_xml", Absence::makerName },
        { "YAMAHA_CL1_xml", Absence::makerName },
        { "YAMAHA_CL3_xml", Absence::makerName },
        { "YAMAHA_CL5_xml", Absence::makerName },
        { "YAMAHA_MTX3_xml", Absence::makerName },
        { "YAMAHA_QL1_xml", Absence::makerName },
        { "YAMAHA_QL5_xml", Absence::makerName },
        { "YAMAHA_RI8D_xml", Absence::makerName },
        { "YAMAHA_RIO1608D_xml", Absence::makerName },
        { "YAMAHA_RIO3224D_xml", Absence::makerName },
        { "YAMAHA_RO8D_xml", Absence::makerName },
        { "YAMAHA_TF1_xml", Absence::makerName },
        { "YAMAHA_TF3_xml", Absence::makerName },
        { "YAMAHA_TF5_xml", Absence::makerName },
        { "YAMAHA_TIO1608D_xml", Absence::makerName },
        { "YAMAHA_XMV_4_xml", Absence::makerName },
        { "YAMAHA_XMV_8_xml", Absence::makerName },
        { "device_ashley_png", Absence::makerName },
        { "device_atterotech_png", Absence::makerName },
        { "device_audiotechnica_png", Absence::makerName },
        { "device_austmonitor_png", Absence::makerName },
        { "device_aver_png", Absence::makerName },
        { "device_bose_png", Absence::makerName },
        { "device_christie_png", Absence::makerName },
        { "device_fenna_png", Absence::makerName },
        { "device_karray_png", Absence::makerName },
        { "device_kramer_png", Absence::makerName },
        { "device_lectrosonics_png", Absence::makerName },
        { "device_nec_png", Absence::makerName },
        { "device_optoma_png", Absence::makerName },
        { "device_pjlink_png", Absence::makerName },
        { "device_powersoft_png", Absence::makerName },
        { "device_ptzoptics_png", Absence::makerName },
        { "device_rdl_png", Absence::makerName },
        { "device_sennheiser_png", Absence::makerName },
        { "device_sharp_png", Absence::makerName },
        { "device_stewartaudio_png", Absence::makerName },
        { "device_tascam_png", Absence::makerName },
        { "device_tool_png", Absence::makerName },
        { "device_visualProduction_png", Absence::makerName },
        { "device_williamsav_png", Absence::makerName },
        { "device_yamaha_png", Absence::makerName },
        { "TP_Mute_png", Absence::noPageNamesIt },
        { "TP_NextTrack_png", Absence::noPageNamesIt },
        { "TP_PauseDisabled_png", Absence::noPageNamesIt },
        { "TP_PlayDisabled_png", Absence::noPageNamesIt },
        { "TP_Power_png", Absence::noPageNamesIt },
        { "TP_PreviousTrack_png", Absence::noPageNamesIt },
        { "TP_StopDisabled_png", Absence::noPageNamesIt },
        { "TP_VolumeDown_png", Absence::noPageNamesIt },
        { "TP_VolumeUp_png", Absence::noPageNamesIt },
        { "TP_ZoomIn_png", Absence::noPageNamesIt },
        { "TP_ZoomOut_png", Absence::noPageNamesIt },
        { "CalvoriaProject_png", Absence::noReader },
        { "ControlConfig_Qo4080_xml", Absence::noReader },
        { "ControlConfig_Qo8080_xml", Absence::noReader },
        { "ControlNotAvailable_xml", Absence::noReader },
        { "ControlPanelConfig_xml2", Absence::noReader },
        { "Error_png", Absence::noReader },
        { "Factory_ControlPanelConfig_xml", Absence::noReader },
        { "Lock_png", Absence::noReader },
        { "ModifiedIcon_png", Absence::noReader },
        { "NotApply_png", Absence::noReader },
        { "PembraProject_png", Absence::noReader },
        { "PrintButton_png", Absence::noReader },
        { "Qo8080_xml", Absence::noReader },
        { "Ready_png", Absence::noReader },
        { "RefreshButton_png", Absence::noReader },
        { "Settings_xml", Absence::noReader },
        { "Stop_png", Absence::noReader },
        { "T2_3rdParty_dat", Absence::noReader },
        { "T2_Preset_dat", Absence::noReader },
        { "T4_3rdParty_dat", Absence::noReader },
        { "T4_Preset_dat", Absence::noReader },
        { "TemplateNotLoaded_png", Absence::noReader },
        { "Unlock_png", Absence::noReader },
        { "UnmuteIcon_png", Absence::noReader },
        { "Warning_png", Absence::noReader },
        { "WorkInProgress_xml", Absence::noReader },
    };

    // Resources of the catalogue's kinds whose names it leaves to us (3rd-party device pages,
    // page templates, panels and pictures of our own names).
    constexpr int kResourcesOfOurOwnNames = 120;
}

// Works in three passes whose order matters: the absences are gathered first because the pass over
// the catalogue looks names up in them, and the catalogue is gathered before the last pass looks
// the absences up in it. All the checks are of the EXPECT kind, which record a failure and carry
// on, so one run reports all the names that are wrong and not just the first.
TEST (ResourceCatalogue, EveryEntryIsCompiledInOrAbsentForItsReason)
{
    // Holds std::string and not the bare pointers, so that names are compared by their text. A set
    // of const char* would compare addresses, and the same name written in kCatalogue and in
    // kAbsences need not have the same address.
    std::set<std::string> absent;
    // Fills the set and checks the absences against the program in the same pass. An entry that
    // fails one of the checks is still in the set afterwards, so the later passes work with the
    // full list.
    for (const auto& entry : kAbsences)
    {
        // Adds the entry's name to a failure reported inside this turn of the loop. Without it the
        // two checks below would give only their expression and their fixed message, and not which
        // of the 129 rows is meant. The trace ends with the turn, so the next name starts afresh.
        SCOPED_TRACE (entry.name);
        // insert returns a pair whose second part is false when the text was already in the set.
        // The set would swallow a repeated row silently, but the count of the array in the second
        // test would not: with one row twice it would come to 556 - 130 = 426.
        EXPECT_TRUE (absent.insert (entry.name).second) << "listed twice";
        // Catches a resource that has come back into the build while its row still says it is left
        // out. A misspelt row passes here, because the program has no resource of that wrong name
        // either; the last pass of this test is what finds it.
        EXPECT_FALSE (KUtility::KhasNamedResource (entry.name)) << "compiled in after all: take it off the absences";
    }

    // Collected so that the absences can be looked up in it and the number of distinct names can
    // be checked at the end.
    std::set<std::string> catalogue;
    // Goes through the whole catalogue, left-out names included, so a name is judged whichever of
    // the two sides it belongs to.
    for (const auto* name : kCatalogue)
    {
        // Needed all the more here, since the comparison of two yes-or-no values below would
        // otherwise report only that both were true or both were false.
        SCOPED_TRACE (name);
        // The name goes into the set whether or not the next check passes, so a resource missing
        // from the program does not also upset the count of 556.
        EXPECT_TRUE (catalogue.insert (name).second) << "listed twice";
        // The two answers must differ, which makes this an either-or check. BLOCKS_dxf has no row
        // among the absences, so the right side is false and the program must have it; Lock_png
        // has a row, so the right side is true and the program must not. Both false means a
        // resource was lost without a reason being given, and both true means it is compiled in
        // although listed as absent. As the set holds a name at most once, count gives 0 or 1.
        EXPECT_NE (KUtility::KhasNamedResource (name), absent.count (name) != 0);
    }
    // Makes sure each absence refers to a real catalogue name, which the subtraction in the second
    // test relies on. A row spelled Lock_pgn would pass the first loop, but it is found 0 times
    // here, and Lock_png then fails in the catalogue loop too, as it is neither in the program nor
    // excused. There is no trace in this loop, so the name is written into the message itself.
    for (const auto& entry : kAbsences)
        EXPECT_EQ (1u, catalogue.count (entry.name)) << entry.name << " is no catalogue entry";

    // Guards the list itself. If a name were deleted from kCatalogue together with its row in
    // kAbsences, or a compiled-in name were deleted alone, the loops above would have nothing left
    // to complain about; only the number of distinct names would show it.
    EXPECT_EQ (556u, catalogue.size());
}

// Looks at the table from the other side. The first test asks only about names it knows, so a
// resource compiled in under a name that is not in the catalogue goes unnoticed there, but it
// raises the size of the table and fails here. Whoever adds such a resource on purpose raises
// kResourcesOfOurOwnNames by one.
TEST (ResourceCatalogue, CountsOfTheTable)
{
    // Every absence takes one name off the catalogue, so the difference is the number of catalogue
    // resources the program should have: 556 - 129 = 427. Both sizes are turned into int before
    // the subtraction, because std::size gives an unsigned number and a difference below zero
    // would wrap round to a huge one.
    const int present = (int) std::size (kCatalogue) - (int) std::size (kAbsences);
    // Pins the catalogue's share on its own. The sum below could not tell 427 and 120 from 426 and
    // 121, as both make 547, so a catalogue resource that became an absence while the other count
    // went up by one would pass without this line.
    EXPECT_EQ (427, present);
    // The table must hold exactly the two shares together, 427 + 120 = 547. Resources of the
    // second share are not listed by name in these tests, so this total is the one check on them:
    // a lost one gives 546 and an extra one 548.
    EXPECT_EQ (present + kResourcesOfOurOwnNames, kNumResources);
}
