"""Devices of the first family described by their cards: processors, panels and controllers.

The card-based processors offer slot cards, a Dante card and the two network option cards;
the fixed processors name the cards they are built of. DANTE_DEFAULT_TYPE names at most one
board per sample-rate index, so the first and the last qualifying board are the same.
Two definitions serve code rather than the palette: the Dante connection-detail device that
the Dante screens create, and the WAN bridge, which only its proxy looks up by name.
"""

from catalog import DRAG_DEVICE, FAMILY_GALLENTA, FAMILY_PEMBRA, GENERIC_DANTE_BOOT_ID, MAKER
from defxml import Definition, boot_text, number_list

from . import device_models, io_boards

DOCUMENT = "KelvanPembraDeviceComponentConf.xml"
COMMENT = "First-family devices: card-based and fixed processors, panels, controllers"

SLOT_CARDS_LX = ("CARD_AIN_2 CARD_AOUT_2 CARD_AIN_4 CARD_AOUT_4 CARD_AIN_8 CARD_AOUT_8 CARD_AIN_4_AEC "
                 "CARD_AES_IN_4 CARD_AES_OUT_4 CARD_USB_IN_2 CARD_USB_OUT_2 CARD_LOGIC_IN_8 CARD_LOGIC_OUT_8 "
                 "CARD_CONTROL_IN_8 CARD_RELAY_OUT_4 CARD_SERIAL")
SLOT_CARDS_NE3 = SLOT_CARDS_LX + (" CARD_AIN_16 CARD_AOUT_16 CARD_AES_IN_8 CARD_AES_OUT_8 CARD_AIN_8_AEC "
                                  "CARD_SPDIF_IN_2 CARD_SPDIF_OUT_2 CARD_POT_IN_4")
# Only the first slot drives the logic trigger outputs.
TRIGGER_SLOT_CARDS = "CARD_TRIGGER_OUT_8 CARD_TRIGGER_OUT_4"

DSP_FLAGS = ("CHECK_SCHEMATIC", "CHECK_CLOCK", "NEED_INIT", "CLEAR_DATA", "EXPORT_DSG", "IMPORT_DSG", "FLASH",
             "MUTE", "SCHEDULER", "CONTROLLER", "CAN", "PRESET_TRIGGER", "FWUPGRADE", "FPFWUPGRADE", "IOFWUPGRADE",
             "HOLLIN_RECOVERY", "SET_NET", "NET_TEST", "SET_NAME", "SET_PASS", "REMOTE_RST", "PEMBRA_CTL",
             "PRESET_FILE")
PANEL_FLAGS = ("CHECK_TOUCH", "FWUPGRADE", "SET_NET", "NET_TEST", "SET_NAME", "SET_PASS", "REMOTE_RST", "PEMBRA_CTL")
CONTROLLER_FLAGS = ("CHECK_CLOCK", "SCHEDULER", "CONTROLLER", "CAN", "FWUPGRADE", "SET_NET", "NET_TEST", "SET_NAME",
                    "SET_PASS", "REMOTE_RST", "PEMBRA_CTL")
BRIDGE_FLAGS = ("FWUPGRADE", "SET_NET", "NET_TEST", "SET_NAME", "SET_PASS", "REMOTE_RST")

# The attributes of the device table, in the order the definitions are read.
ATTRIBUTE_ORDER = (
    "IOCARD_CONFIGURABLE", "IOCARD_MAX", "MASTER_IO_CARD", "SLOT_TYPE", "IOCARD_0", "SLOT_TYPE_0", "BOOT_ID",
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

# (ID, NAME, DESC, CAT1, CAT2, image, flags, attributes); the boot ID comes from the model
# that lists the NAME, or is given.
DEVICES = (
    (701037, "WAN-BRIDGE", "WAN bridge between sites", "HIDDEN", "NETWORK", "device_kelvan_png", BRIDGE_FLAGS, {
        "MASTER_IO_CARD": "MASTER_WAN", "FWTYPE": "Pembra_zfw"}),
    (701500, "GALLENTA-1", "Gallenta processor", FAMILY_GALLENTA, "PROCESSOR", "device_kelvan_png", DSP_FLAGS, dict(
        PROCESSOR_PANELS, MASTER_IO_CARD="MASTER_GALLENTA_1", DANTE="TRUE", CONF_MAP="TRUE", PROCESSOR="GALLENTA_DSP",
        CHILD="Gallenta_1_Schematic.xml", NUM_IN="8", NUM_OUT="8", NUM_NET_IN="16", NUM_NET_OUT="16",
        MAX_HW_MIC_PRE_CHNL="8", MAX_HW_CHNL="16", MAX_SYS_CHNL="32", MAX_CPU_CHNL="16", MAX_ANALOG_IN="8",
        MAX_ANALOG_OUT="8", MAX_PHANTOM="8", DSP_D_TYPE="1")),
    (702000, "DANTE-CONNECTION-DETAIL", "Dante connection detail of a Dante device", "HIDDEN", "DANTE_INTERFACE",
     "device_dante_png", (), {"MASTER_IO_CARD": "CARD_CUSTOM_MASTER", "BOOT_ID": GENERIC_DANTE_BOOT_ID,
                              "DANTE": "TRUE", "CONF_MAP": "TRUE"}),
    (702100, "PEMBRA-LX", "Pembra LX card-based processor, 4 card slots", FAMILY_PEMBRA, "PROCESSOR",
     "device_pembra_png", DSP_FLAGS, dict(
        PROCESSOR_PANELS, IOCARD_CONFIGURABLE="TRUE", IOCARD_MAX="4", MASTER_IO_CARD="MASTER_PEMBRA_LX",
        SLOT_TYPE=SLOT_CARDS_LX, SLOT_TYPE_0=TRIGGER_SLOT_CARDS, DANTE_OPTION_AVAILABLE="TRUE",
        DANTE_DEFAULT_TYPE="CARD_DANTE_64_48K CARD_DANTE_32_96K",
        DANTE_TYPE="CARD_DANTE_64_48K CARD_DANTE_32_96K CARD_DANTE_32_48K CARD_DANTE_16_96K CARD_DANTE_16 CARD_DANTE_8",
        PROCESSOR="PEMBRA_LX_DSP", NETWORK_GPIO_AVAILABLE="TRUE", NETWORK_LOGIC_TYPE="CARD_NET_LOGIC",
        NETWORK_VOLTAGE_TYPE="CARD_NET_VOLTAGE", SERIES_MODEL="PEMBRA-LX PEMBRA-NE3", CHILD="Pembra_1U_Schematic.xml",
        NUM_IN="32", NUM_OUT="32", NUM_NET_IN="64", NUM_NET_OUT="64", NUM_LOG_IN="4", NUM_LOG_OUT="4",
        MAX_HW_MIC_PRE_CHNL="32", MAX_HW_LOGIC_OUT_CHNL="36", MAX_HW_CHNL="64", MAX_SYS_CHNL="32", MAX_CPU_CHNL="16",
        MAX_ANALOG_IN="32", MAX_ANALOG_OUT="32", MAX_PHANTOM="32", DSP_D_TYPE="1", FWTYPE="Pembra_zfw")),
    (702101, "PEMBRA-NE3", "Pembra NE3 card-based processor, 8 card slots", FAMILY_PEMBRA, "PROCESSOR",
     "device_pembra_png", DSP_FLAGS, dict(
        PROCESSOR_PANELS, IOCARD_CONFIGURABLE="TRUE", IOCARD_MAX="8", MASTER_IO_CARD="MASTER_PEMBRA_NE3",
        SLOT_TYPE=SLOT_CARDS_NE3, SLOT_TYPE_0=TRIGGER_SLOT_CARDS, DANTE_OPTION_AVAILABLE="TRUE",
        DANTE_DEFAULT_TYPE="CARD_DANTE_128_48K CARD_DANTE_64_96K",
        DANTE_TYPE="CARD_DANTE_128_48K CARD_DANTE_64_96K CARD_DANTE_64_48K CARD_DANTE_32_96K CARD_DANTE_32_48K CARD_DANTE_16",
        PROCESSOR="PEMBRA_NE3_DSP", NETWORK_GPIO_AVAILABLE="TRUE", NETWORK_LOGIC_TYPE="CARD_NET_LOGIC_128",
        NETWORK_VOLTAGE_TYPE="CARD_NET_VOLTAGE_64", SERIES_MODEL="PEMBRA-LX PEMBRA-NE3",
        CHILD="Pembra_1U_Schematic.xml", NUM_IN="64", NUM_OUT="64", NUM_NET_IN="128", NUM_NET_OUT="128",
        NUM_LOG_IN="8", NUM_LOG_OUT="8", MAX_HW_MIC_PRE_CHNL="64", MAX_HW_LOGIC_OUT_CHNL="72", MAX_HW_CHNL="128",
        MAX_SYS_CHNL="64", MAX_CPU_CHNL="16", MAX_ANALOG_IN="64", MAX_ANALOG_OUT="64", MAX_PHANTOM="64",
        DSP_D_TYPE="1", FWTYPE="Pembra_zfw")),
    (702200, "T4", "T4 processor, 16x16 with Dante", FAMILY_PEMBRA, "PROCESSOR", "device_pembra_png", DSP_FLAGS, dict(
        PROCESSOR_PANELS, MASTER_IO_CARD="MASTER_T4", DANTE_DEFAULT_TYPE="CARD_DANTE_32_48K CARD_DANTE_16_96K",
        DANTE="TRUE", CONF_MAP="TRUE", IOCARD_HARDCODE="CARD_AIN_8 CARD_AIN_8 CARD_AOUT_8 CARD_AOUT_8",
        PROCESSOR="T4_DSP", CHILD="T4_Schematic.xml", NUM_IN="16", NUM_OUT="16", NUM_NET_IN="32", NUM_NET_OUT="32",
        NUM_LOG_IN="8", NUM_LOG_OUT="8", MAX_HW_MIC_PRE_CHNL="16", MAX_HW_LOGIC_OUT_CHNL="8", MAX_HW_CHNL="48",
        MAX_SYS_CHNL="32", MAX_CPU_CHNL="16", MAX_ANALOG_IN="16", MAX_ANALOG_OUT="16", MAX_PHANTOM="16",
        DSP_D_TYPE="1", FWTYPE="Pembra_zfw")),
    (702210, "T2", "T2 processor, 8x8 with Dante", FAMILY_PEMBRA, "PROCESSOR", "device_pembra_png", DSP_FLAGS, dict(
        PROCESSOR_PANELS, MASTER_IO_CARD="MASTER_T2", DANTE_DEFAULT_TYPE="CARD_DANTE_16", DANTE="TRUE",
        CONF_MAP="TRUE", IOCARD_HARDCODE="CARD_AIN_8 CARD_AOUT_8", PROCESSOR="T2_DSP", CHILD="T2_Schematic.xml",
        NUM_IN="8", NUM_OUT="8", NUM_NET_IN="16", NUM_NET_OUT="16", NUM_LOG_IN="4", NUM_LOG_OUT="4",
        MAX_HW_MIC_PRE_CHNL="8", MAX_HW_LOGIC_OUT_CHNL="4", MAX_HW_CHNL="24", MAX_SYS_CHNL="16", MAX_CPU_CHNL="16",
        MAX_ANALOG_IN="8", MAX_ANALOG_OUT="8", MAX_PHANTOM="8", DSP_D_TYPE="1", FWTYPE="Pembra_zfw")),
    (702220, "TAPVIEW-S", "Touch panel, small", FAMILY_PEMBRA, "USER_INTERFACE", "device_pembra_control_png",
     PANEL_FLAGS, {"MASTER_IO_CARD": "MASTER_TAPVIEW", "DSP_D_TYPE": "1", "FWTYPE": "Android_zip"}),
    (702221, "TAPVIEW-L", "Touch panel, large", FAMILY_PEMBRA, "USER_INTERFACE", "device_pembra_control_png",
     PANEL_FLAGS, {"MASTER_IO_CARD": "MASTER_TAPVIEW", "DSP_D_TYPE": "1", "FWTYPE": "Android_zip"}),
    (702222, "PEMBRA-CONTROL", "Control processor", FAMILY_PEMBRA, "CONTROL", "device_pembra_control_png",
     CONTROLLER_FLAGS, {"MASTER_IO_CARD": "MASTER_PEMBRA_CONTROL", "PROCESSOR": "PEMBRA_CONTROL_CPU",
                        "NETWORK_GPIO_AVAILABLE": "TRUE", "NETWORK_LOGIC_TYPE": "CARD_NET_LOGIC_16",
                        "NETWORK_VOLTAGE_TYPE": "CARD_NET_VOLTAGE_16", "NUM_LOG_IN": "8", "NUM_LOG_OUT": "8",
                        "DSP_D_TYPE": "1", "FWTYPE": "Pembra_zfw"}),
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
