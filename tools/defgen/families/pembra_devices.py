"""Devices of the first family described by their cards, as the discovery and the code find
them by number or by the model name a device reports.

Most of them are not placed from the palette: the processors and amplifiers of the T line are
worked through their processor panel, and two definitions only serve the proxy that the
discovery makes for a unit reporting that model name. The Dante connection-detail device is
created by the Dante screens. DANTE_DEFAULT_TYPE names at most one board per sample-rate
index, so the first and the last qualifying board are the same.
"""

from catalog import DRAG_DEVICE, FAMILY_PEMBRA, GENERIC_DANTE_BOOT_ID, MAKER
from defxml import Definition, boot_text, number_list

from . import device_models, io_boards

DOCUMENT = "KelvanPembraDeviceComponentConf.xml"
COMMENT = "First-family devices: card-based and fixed processors, panels, controllers"

DSP_FLAGS = ("CHECK_SCHEMATIC", "CHECK_CLOCK", "NEED_INIT", "CLEAR_DATA", "EXPORT_DSG", "IMPORT_DSG", "FLASH",
             "MUTE", "SCHEDULER", "CONTROLLER", "CAN", "PRESET_TRIGGER", "FWUPGRADE", "FPFWUPGRADE", "IOFWUPGRADE",
             "HOLLIN_RECOVERY", "SET_NET", "NET_TEST", "SET_NAME", "SET_PASS", "REMOTE_RST", "PEMBRA_CTL",
             "PRESET_FILE")
CONTROLLER_FLAGS = ("CHECK_CLOCK", "SCHEDULER", "CONTROLLER", "CAN", "FWUPGRADE", "SET_NET", "NET_TEST", "SET_NAME",
                    "SET_PASS", "REMOTE_RST", "PEMBRA_CTL")

# The attributes of the device table, in the order the definitions are read: each slot's fixed
# card and the further boards it takes come slot by slot.
SLOT_ATTRIBUTES = tuple(name for n in range(24) for name in ("IOCARD_%d" % n, "SLOT_TYPE_%d" % n))
ATTRIBUTE_ORDER = (
    "IOCARD_CONFIGURABLE", "IOCARD_MAX", "MASTER_IO_CARD", "SLOT_TYPE") + SLOT_ATTRIBUTES + ("BOOT_ID",
    "PHYSICAL_MODEL", "BASE_NAME", "CONF_MAP", "CTL_MAP", "CTL_DRIVER_TYPE", "CTL_PCOL", "DANTE_OPTION_AVAILABLE",
    "DANTE_DEFAULT_TYPE", "DANTE", "DANTE_TYPE", "IOCARD_HARDCODE", "PROCESSOR", "INSTALL_ONLY",
    "NETWORK_GPIO_AVAILABLE", "NETWORK_LOGIC_TYPE", "NETWORK_VOLTAGE_TYPE", "SERIES_MODEL", "CHILD",
    "NUM_IN", "NUM_OUT", "NUM_NET_IN", "NUM_NET_OUT", "NUM_LOG_IN", "NUM_LOG_OUT", "MAX_HW_MIC_PRE_CHNL",
    "MAX_HW_LOGIC_OUT_CHNL", "MAX_HW_CHNL", "HW_PANEL_NAME", "MAX_SYS_CHNL", "SYS_PANEL_NAME", "MAX_CPU_CHNL",
    "MAX_ANALOG_IN", "MAX_ANALOG_OUT", "MAX_PHANTOM", "CPU_PANEL_NAME", "CHECK_SCHEMATIC", "CHECK_MINI",
    "CHECK_TOUCH", "CHECK_CLOCK", "NEED_INIT", "FIXED_ARCHI", "FIXED_MODS", "DEVICE_CHILD_DRAG_TYPE", "HIDE_MIPS",
    "CLEAR_DATA", "EXPORT_DSG", "IMPORT_DSG", "FLASH", "MUTE", "SCHEDULER", "CONTROLLER", "CAN", "PRESET_TRIGGER",
    "FWUPGRADE", "FPFWUPGRADE", "IOFWUPGRADE", "HOLLIN_RECOVERY", "SET_NET", "NET_TEST", "SET_NAME", "SET_PASS",
    "REMOTE_RST", "PEMBRA_CTL", "PRESET_FILE", "DSP_D_TYPE", "EXCLUDE_PROJECT_TYPE", "FWTYPE",
)

PROCESSOR_PANELS = {"HW_PANEL_NAME": "PembraDeviceResource", "SYS_PANEL_NAME": "SystemPresetPanel",
                    "CPU_PANEL_NAME": "DeviceResource"}

# Boards of the Qo card frame's slots: audio cards in every slot, control cards in the last two.
QO_CARD_FRAME_AUDIO_CARDS = ("CARD_AIN_2 CARD_AOUT_2 CARD_AIN_4 CARD_AOUT_4 CARD_AIN_8 CARD_AOUT_8 CARD_AIN_4_AEC "
                             "CARD_AES_IN_4 CARD_AES_OUT_4 CARD_USB_IN_2 CARD_USB_OUT_2")
QO_CARD_FRAME_CONTROL_CARDS = ("CARD_LOGIC_IN_8 CARD_LOGIC_OUT_8 CARD_RELAY_OUT_4 CARD_CONTROL_IN_8 CARD_SERIAL "
                               "CARD_TRIGGER_OUT_8")

# Fixed processors of the T line and the amplifiers built on the T2.
T2_PROCESSOR = dict(
    PROCESSOR_PANELS, MASTER_IO_CARD="MASTER_T2", DANTE_DEFAULT_TYPE="CARD_DANTE_16", DANTE="TRUE", CONF_MAP="TRUE",
    IOCARD_HARDCODE="CARD_AIN_8 CARD_AOUT_8", PROCESSOR="T2_DSP", CHILD="T2_Schematic.xml", NUM_IN="8", NUM_OUT="8",
    NUM_NET_IN="16", NUM_NET_OUT="16", NUM_LOG_IN="4", NUM_LOG_OUT="4", MAX_HW_MIC_PRE_CHNL="8",
    MAX_HW_LOGIC_OUT_CHNL="4", MAX_HW_CHNL="24", MAX_SYS_CHNL="16", MAX_CPU_CHNL="16", MAX_ANALOG_IN="8",
    MAX_ANALOG_OUT="8", MAX_PHANTOM="8", FIXED_MODS="TRUE", DSP_D_TYPE="1", FWTYPE="Pembra_zfw")
ORVEL_AMPLIFIER = dict(T2_PROCESSOR, BOOT_ID=device_models.boot_id_of("T2"))
# Wall IO units and the amplifier of the Jov line: one fixed design each.
JOV_IO_UNIT = dict(
    PROCESSOR_PANELS, DANTE_DEFAULT_TYPE="CARD_DANTE_2", DANTE="TRUE", CONF_MAP="TRUE", PROCESSOR="JOV_IO_DSP",
    NUM_IN="2", NUM_OUT="2", NUM_NET_IN="2", NUM_NET_OUT="2", MAX_HW_CHNL="4", MAX_SYS_CHNL="8", MAX_CPU_CHNL="8",
    MAX_ANALOG_IN="2", MAX_ANALOG_OUT="2", FIXED_ARCHI="TRUE", FIXED_MODS="TRUE", DSP_D_TYPE="1", FWTYPE="Pembra_zfw")

# (ID, NAME, DESC, CAT1, CAT2, image, flags, attributes); the boot ID comes from the model
# that lists the NAME, or is given.
DEVICES = (
    (701037, "RELVA-AMP", "Relva network amplifier, 4 channels", "HIDDEN", "AMPLIFIER", "device_relva_amp_png",
     DSP_FLAGS, dict(JOV_IO_UNIT, MASTER_IO_CARD="MASTER_RELVA_AMP", DANTE_DEFAULT_TYPE="CARD_DANTE_4",
                     NUM_IN="4", NUM_OUT="4", NUM_NET_IN="4", NUM_NET_OUT="4", MAX_HW_CHNL="8",
                     MAX_ANALOG_IN="4", MAX_ANALOG_OUT="4", PROCESSOR="RELVA_DSP", CHILD="RELVA_AMP.xml")),
    (701038, "JOV-IO-BT", "Wall IO unit with Bluetooth", "HIDDEN", "NETWORK_ENDPOINT", "device_mirt_bt_png",
     DSP_FLAGS, dict(JOV_IO_UNIT, MASTER_IO_CARD="MASTER_MIRT_BT", CHILD="MIRT_BT.xml")),
    # The compact processor of the Qo line, on the family's text protocol: placed on a site,
    # given its schematic and compiled like any processor of the first family. Its hardware
    # numbers a card's channels from the card's slot, as the card hands them out: the 8-channel
    # output card in slot 2 takes channels 8 to 15.
    (701010, "QO-4080", "Qo 4x8 processor", FAMILY_PEMBRA, "PROCESSOR", "device_pembra_png", DSP_FLAGS, dict(
        PROCESSOR_PANELS, MASTER_IO_CARD="MASTER_QO_4080", PROCESSOR="QO_DSP", CHILD="Qo4080.xml", CONF_MAP="TRUE",
        NUM_IN="4", NUM_OUT="8", MAX_HW_CHNL="16", MAX_SYS_CHNL="16", MAX_CPU_CHNL="16", MAX_ANALOG_IN="4",
        MAX_ANALOG_OUT="8", DSP_D_TYPE="1", FWTYPE="Pembra_zfw")),
    (701200, "Orvel6_AMP", "Orvel 6 amplifier", "HIDDEN", "AMPLIFIER", "device_pembra_png", DSP_FLAGS, ORVEL_AMPLIFIER),
    (701201, "Orvel7_AMP", "Orvel 7 amplifier", "HIDDEN", "AMPLIFIER", "device_pembra_png", DSP_FLAGS, ORVEL_AMPLIFIER),
    (701202, "Orvel8_AMP", "Orvel 8 amplifier", "HIDDEN", "AMPLIFIER", "device_pembra_png", DSP_FLAGS, ORVEL_AMPLIFIER),
    (701203, "Orvel9_AMP", "Orvel 9 amplifier", "HIDDEN", "AMPLIFIER", "device_pembra_png", DSP_FLAGS, ORVEL_AMPLIFIER),
    (702000, "DANTE-CONNECTION-DETAIL", "Dante connection detail of a Dante device", "HIDDEN", "DANTE_INTERFACE",
     "device_dante_png", (), {"MASTER_IO_CARD": "CARD_CUSTOM_MASTER", "BOOT_ID": GENERIC_DANTE_BOOT_ID,
                              "DANTE": "TRUE", "CONF_MAP": "TRUE"}),
    (702200, "T4", "T4 processor, 16x16 with Dante", "HIDDEN", "PROCESSOR", "device_pembra_png", DSP_FLAGS, dict(
        T2_PROCESSOR, MASTER_IO_CARD="MASTER_T4", DANTE_DEFAULT_TYPE="CARD_DANTE_32_48K CARD_DANTE_16_96K",
        IOCARD_HARDCODE="CARD_AIN_8 CARD_AIN_8 CARD_AOUT_8 CARD_AOUT_8", PROCESSOR="T4_DSP", CHILD="T4_Schematic.xml",
        NUM_IN="16", NUM_OUT="16", NUM_NET_IN="32", NUM_NET_OUT="32", NUM_LOG_IN="8", NUM_LOG_OUT="8",
        MAX_HW_MIC_PRE_CHNL="16", MAX_HW_LOGIC_OUT_CHNL="8", MAX_HW_CHNL="48", MAX_SYS_CHNL="32", MAX_ANALOG_IN="16",
        MAX_ANALOG_OUT="16", MAX_PHANTOM="16")),
    (702210, "T2", "T2 processor, 8x8 with Dante", "HIDDEN", "PROCESSOR", "device_pembra_png", DSP_FLAGS, T2_PROCESSOR),
    (702222, "PEMBRA_CONTROL", "Control processor", FAMILY_PEMBRA, "CONTROL", "device_pembra_control_png",
     CONTROLLER_FLAGS, {"MASTER_IO_CARD": "MASTER_PEMBRA_CONTROL", "CONF_MAP": "TRUE", "PROCESSOR": "PEMBRA_CONTROL_CPU",
                        "NETWORK_GPIO_AVAILABLE": "TRUE", "NETWORK_LOGIC_TYPE": "CARD_NET_LOGIC_16",
                        "NETWORK_VOLTAGE_TYPE": "CARD_NET_VOLTAGE_16", "NUM_LOG_IN": "8", "NUM_LOG_OUT": "8",
                        "DSP_D_TYPE": "1", "FWTYPE": "Pembra_zfw"}),
    # The card frame of the Qo line: the engineer fits its eight slots and its Dante option card,
    # in the project or later in the inspector, within 32 analog (audio card) channels a side.
    # Built on the LX main board and DSP, it reports the LX's hardware code and card codes, so
    # every board it takes has a card code (a unit can report it). The last two slots also take
    # the control cards.
    (701034, "QO-3232", "Qo 32x32 card-frame processor", FAMILY_PEMBRA, "PROCESSOR", "device_pembra_png", DSP_FLAGS,
     dict(PROCESSOR_PANELS, IOCARD_CONFIGURABLE="TRUE", IOCARD_MAX="8", MASTER_IO_CARD="MASTER_PEMBRA_LX",
          SLOT_TYPE=QO_CARD_FRAME_AUDIO_CARDS, SLOT_TYPE_6=QO_CARD_FRAME_CONTROL_CARDS,
          SLOT_TYPE_7=QO_CARD_FRAME_CONTROL_CARDS, CONF_MAP="TRUE",
          DANTE_OPTION_AVAILABLE="TRUE", DANTE_TYPE="CARD_DANTE_64_48K CARD_DANTE_32_96K CARD_DANTE_16",
          PROCESSOR="PEMBRA_LX2_DSP", CHILD="Pembra_1U_Schematic.xml", NUM_IN="32", NUM_OUT="32", NUM_NET_IN="64",
          NUM_NET_OUT="64", NUM_LOG_IN="4", NUM_LOG_OUT="4", MAX_HW_MIC_PRE_CHNL="64", MAX_HW_LOGIC_OUT_CHNL="64",
          MAX_HW_CHNL="64", MAX_SYS_CHNL="64", MAX_CPU_CHNL="16", MAX_ANALOG_IN="32", MAX_ANALOG_OUT="32",
          MAX_PHANTOM="32", DSP_D_TYPE="1", FWTYPE="Pembra_zfw")),
)


def _hardcoded_ids(names):
    ids = io_boards.board_ids()
    return number_list(ids[name] for name in names.split())


def definitions():
    rank = {name: k for k, name in enumerate(ATTRIBUTE_ORDER)}
    defs = []
    for order, (i, name, desc, cat1, cat2, image, flags, attributes) in enumerate(DEVICES):
        values = dict(attributes)
        if "BOOT_ID" not in values:
            values["BOOT_ID"] = device_models.boot_id_of(name)
        values["BOOT_ID"] = boot_text(values["BOOT_ID"])
        values.setdefault("PHYSICAL_MODEL", name)
        values.setdefault("BASE_NAME", name)
        if "IOCARD_HARDCODE" in values:
            values["IOCARD_HARDCODE"] = _hardcoded_ids(values["IOCARD_HARDCODE"])
        values.update({flag_name: "TRUE" for flag_name in flags})
        unknown = set(values) - set(rank)
        if unknown:
            raise KeyError("%s: attributes outside the device table: %s" % (name, sorted(unknown)))
        attrs = [("CAT1", cat1), ("CAT2", cat2), ("HIDDEN", "TRUE" if cat1 == "HIDDEN" else None),
                 ("MANUFACTURER", MAKER), ("DISPLAY_ORDER", str(order)), ("IMAGE", image), ("DRAG_CUR", image),
                 ("DRAG_TYPE", DRAG_DEVICE)]
        attrs += sorted(values.items(), key=lambda kv: rank[kv[0]])
        defs.append(Definition(i, name, desc, attrs))
    return defs
