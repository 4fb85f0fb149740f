"""Devices of the second family: DSP processors, mini, touch and PC panels, site managers, and
the older definitions of first-family devices that projects made before them still use.

Processor NAMEs are the model names the processors report: the hardware model's type name,
followed by "-N" (network audio), "-ND" (Dante network audio), "-L" (no logic ports) or "-NL"
(network audio, no logic ports). A Zel processor exists only with network audio, so its type
name finds its definitions through the "-N" and "-ND" forms.
"""

from catalog import (CPU_MODULE_ID, DRAG_DEVICE, ETHERNET, FAMILY_CALPANEL, FAMILY_CALVORIA, FAMILY_ZEL,
                     FIXED_GROUP, HW_MODULE_ID, MAKER, NETWORK_AUDIO, RS232, RS485, SYS_MODULE_ID,
                     SYSTEM_AUDIO, SYSTEM_LOGIC, SYSTEM_MODULE_DEFINITIONS)
from defxml import IO, Definition, boot_text, number_in_order

from . import device_models

DOCUMENT = "KelvanCalvoriaDeviceComponentConf.xml"
COMMENT = "Second-family devices, and the older definitions of first-family devices"

# Processor lines: (line, CAT1, image, first definition ID, processor and its limits (MIPS,
# data memory, program memory, external memory), the same for small configurations).
LINES = (
    ("CALVORIA", FAMILY_CALVORIA, "device_calvoria_png", 200000,
     ("CALVORIA_DSP", (262144, 43520, 28000, 8388608)), ("CALVORIA_LITE_DSP", (131072, 21760, 14000, 4194304))),
    ("CALVORIA-N2", FAMILY_CALVORIA, "device_calvoria_n2_png", 200090,
     ("CALVORIA_N2_DSP", (524288, 87040, 56000, 16777216)), ("CALVORIA_N2_DSP", (524288, 87040, 56000, 16777216))),
)
SMALL_CONFIG_CHANNELS = 4

# Variants of a processor: (suffix, network audio channels, Dante, logic ports).
VARIANTS = (("", 0, False, True), ("-N", 16, False, True), ("-ND", 16, True, True),
            ("-L", 0, False, False), ("-NL", 16, False, False))

# Zel processors: (configuration, variants); "-E" and "-NE" start from an empty schematic, and
# so does every Zel 1616, which has no default design.
ZEL_VARIANTS = (("0808", ("-N", "-ND", "-E", "-NE")), ("0816", ("-N", "-ND", "-E", "-NE")),
                ("1608", ("-N", "-ND", "-E", "-NE")), ("1616", ("-N", "-E")))
ZEL_WITHOUT_DESIGN = ("1616",)
ZEL_FIRST_ID = 200180
ZEL_LIMITS = (393216, 65280, 42000, 8388608)

# The configurations that have a default schematic of their own.
OWN_SCHEMATIC_CONFIGS = ("0808", "0816", "1608", "1616")

# Panels and managers: (ID, NAME, DESC, compile type, CAT2, image, CHILD, IO points, FWTYPE).
PANELS = (
    (200200, "MINI-K1", "Mini panel with one knob", "CALVORIA_MINI", "USER_INTERFACE", "device_mini_k1_png",
     "PanelMini_Mini_K1.xml", ((RS485, "INOUT", 1, ["Bus"]),), "Calvoria_zip"),
    (200201, "MINI-K4", "Mini panel with four knobs", "CALVORIA_MINI", "USER_INTERFACE", "device_mini_k4_png",
     "PanelMini_Mini_K4.xml", ((RS485, "INOUT", 1, ["Bus"]),), "Calvoria_zip"),
    (200202, "MINI-S4", "Mini panel with four keys", "CALVORIA_MINI", "USER_INTERFACE", "device_mini_s4_png",
     "PanelMini_Mini_S4.xml", ((RS485, "INOUT", 1, ["Bus"]),), "Calvoria_zip"),
    (200203, "MINI-S4K1", "Mini panel with four keys and a knob", "CALVORIA_MINI", "USER_INTERFACE",
     "device_mini_s4k1_png", "PanelMini_Mini_S4K1.xml", ((RS485, "INOUT", 1, ["Bus"]),), "Calvoria_zip"),
    (200204, "MINI-S8", "Mini panel with eight keys", "CALVORIA_MINI", "USER_INTERFACE", "device_mini_s8_png",
     "PanelMini_Mini_S8.xml", ((RS485, "INOUT", 1, ["Bus"]),), "Calvoria_zip"),
    (200210, "CALPANEL-TOUCH7", "7 inch touch panel", "CALVORIA_TOUCH", "USER_INTERFACE",
     "device_calpanel_touch7_png", "", ((ETHERNET, "INOUT", 1, ["LAN"]),), "Android_zip"),
    (200211, "CALPANEL-TOUCH10", "10 inch touch panel", "CALVORIA_TOUCH", "USER_INTERFACE",
     "device_calpanel_touch7_png", "", ((ETHERNET, "INOUT", 1, ["LAN"]),), "Android_zip"),
    (200212, "CALPANEL-TOUCH15", "15 inch touch panel", "CALVORIA_TOUCH", "USER_INTERFACE",
     "device_calpanel_touch7_png", "", ((ETHERNET, "INOUT", 1, ["LAN"]),), "Android_zip"),
    (200213, "CALPANEL-TOUCH7-W", "7 inch wall touch panel", "CALVORIA_TOUCH", "USER_INTERFACE",
     "device_calpanel_touch7_png", "", ((ETHERNET, "INOUT", 1, ["LAN"]),), "Android_zip"),
    (200214, "CALPANEL-PC", "Control panel software for a PC", "CALVORIA_PC", "USER_INTERFACE",
     "device_calpanel_pc_png", "", ((ETHERNET, "INOUT", 1, ["LAN"]),), ""),
    (200215, "CALPANEL-PC-KIOSK", "Control panel software for a kiosk PC", "CALVORIA_PC", "USER_INTERFACE",
     "device_calpanel_pc_png", "", ((ETHERNET, "INOUT", 1, ["LAN"]),), ""),
    (200216, "SITE-MANAGER", "Site manager", "CALVORIA_SITE_MANAGER", "CONTROL", "device_sitemanager_png", "",
     ((ETHERNET, "INOUT", 2, ["LAN 1", "LAN 2"]), (RS232, "INOUT", 1, ["RS-232"])), "Calvoria_zip"),
    (200217, "SITE-MANAGER-PRO", "Site manager with web server", "CALVORIA_SITE_MANAGER", "CONTROL",
     "device_sitemanager_png", "",
     ((ETHERNET, "INOUT", 2, ["LAN 1", "LAN 2"]), (RS232, "INOUT", 2, ["RS-232 1", "RS-232 2"])), "Calvoria_zip"),
    (200218, "SITE-MANAGER-LITE", "Site manager for small sites", "CALVORIA_SITE_MANAGER", "CONTROL",
     "device_sitemanager_png", "", ((ETHERNET, "INOUT", 1, ["LAN"]),), "Calvoria_zip"),
)

# Older definitions of first-family devices (hidden; projects made with them still open):
# (ID, NAME, DESC, compile type, processor, image, CHILD, audio in, audio out, Dante in/out).
OLDER_FIRST_FAMILY = (
    (200220, "T2", "T2 processor", "PEMBRA_DSP", "T2_DSP", "device_pembra_png", "T2_Schematic.xml", 8, 8, 16),
    (200221, "T4", "T4 processor", "PEMBRA_DSP", "T4_DSP", "device_pembra_png", "T4_Schematic.xml", 16, 16, 32),
    (200222, "Orvel6_AMP", "Orvel 6 amplifier", "PEMBRA_DSP", "T2_DSP", "device_pembra_png", "T2_Schematic.xml", 8, 8, 16),
    (200223, "Orvel7_AMP", "Orvel 7 amplifier", "PEMBRA_DSP", "T2_DSP", "device_pembra_png", "T2_Schematic.xml", 8, 8, 16),
    (200224, "Orvel8_AMP", "Orvel 8 amplifier", "PEMBRA_DSP", "T2_DSP", "device_pembra_png", "T2_Schematic.xml", 8, 8, 16),
    (200225, "Orvel9_AMP", "Orvel 9 amplifier", "PEMBRA_DSP", "T2_DSP", "device_pembra_png", "T2_Schematic.xml", 8, 8, 16),
    (200226, "JOV-IO-BT", "Wall IO unit with Bluetooth", "PEMBRA_DSP", "JOV_IO_DSP", "device_mirt_bt_png",
     "MIRT_BT.xml", 2, 2, 2),
    (200227, "JOV-IO-USB", "Wall IO unit with USB audio", "PEMBRA_DSP", "JOV_IO_DSP", "device_mirt_usb_png",
     "MIRT_USB.xml", 2, 2, 2),
    (200228, "JOV-IO-XLR", "Wall IO unit with XLR inputs", "PEMBRA_DSP", "JOV_IO_DSP", "device_mirt_xlr_png",
     "MIRT_XLR.xml", 4, 2, 2),
    (200229, "RELVA-AMP", "Relva network amplifier", "PEMBRA_DSP", "RELVA_DSP", "device_relva_amp_png",
     "RELVA_AMP.xml", 4, 4, 4),
    (200230, "JOV-IO-22", "Jov 2x2 IO unit", "PEMBRA_DSP", "JOV_IO_DSP", "device_jovio_22_png", "JOV_IO_22.xml", 2, 2, 2),
    (200231, "QO-1616", "Qo 16x16 processor", "PEMBRA_DSP", "QO_DSP", "device_pembra_png", "Qo1616.xml", 16, 16, 0),
    (200232, "QO-4080", "Qo 4x8 processor", "PEMBRA_DSP", "QO_DSP", "device_pembra_png", "Qo4080.xml", 4, 8, 0),
    (200236, "TAPVIEW-S", "Touch panel, small", "PEMBRA_CONTROL", "NO_PROCESSOR", "device_pembra_control_png", "", 0, 0, 0),
    (200237, "TAPVIEW-L", "Touch panel, large", "PEMBRA_CONTROL", "NO_PROCESSOR", "device_pembra_control_png", "", 0, 0, 0),
    (200238, "PEMBRA_CONTROL", "Control processor", "PEMBRA_CONTROL", "PEMBRA_CONTROL_CPU", "device_pembra_control_png",
     "", 0, 0, 0),
)

# Capabilities of every second-family processor, and of the panels and managers. A unit
# reports each of these models, so each is mapped to its unit (CONF_MAP), Dante or not.
PROCESSOR_FLAGS = ("CHECK_SCHEMATIC", "NEED_INIT", "CLEAR_DATA", "EXPORT_DSG", "IMPORT_DSG", "FLASH", "MUTE",
                   "FWUPGRADE", "SET_NET", "NET_TEST", "SET_NAME", "SET_PASS", "REMOTE_RST", "CONF_MAP")
PANEL_FLAGS = ("FWUPGRADE", "SET_NET", "NET_TEST", "SET_NAME", "SET_PASS", "REMOTE_RST", "CONF_MAP")
COMPILE_FLAGS = {"CALVORIA_MINI": ("CHECK_MINI",), "CALVORIA_TOUCH": ("CHECK_TOUCH",),
                 "CALVORIA_SITE_MANAGER": ("CHECK_CLOCK",)}

# Attributes of the device table in the order the definitions are read.
FLAG_ORDER = ("CHECK_SCHEMATIC", "CHECK_MINI", "CHECK_TOUCH", "CHECK_CLOCK", "NEED_INIT", "DANTE", "FIXED_ARCHI",
              "FIXED_MODS", "HIDE_MIPS", "CLEAR_DATA", "EXPORT_DSG", "IMPORT_DSG", "FLASH", "MUTE", "FWUPGRADE",
              "FPFWUPGRADE", "IOFWUPGRADE", "SET_NET", "NET_TEST", "SET_NAME", "SET_PASS", "REMOTE_RST",
              "PEMBRA_CTL", "CONF_MAP", "CTL_MAP")


def _channels(config):
    return int(config[:2]), int(config[2:])


def _hardware_panel(inputs, outputs, dante):
    """The property panel of the processor's hardware module, by its largest side."""
    for size in (4, 8, 12, 16):
        if max(inputs, outputs) <= size:
            if dante and size == 4:
                break
            return "Calvoria_%d%sHW" % (size, "D" if dante else "")
    return "Calvoria_HW"


def _schematic(config, network, logic):
    if not logic:
        return "CalvoriaNetworkNoLogicSchematic.xml" if network else "CalvoriaNoLogicSchematic.xml"
    if config in OWN_SCHEMATIC_CONFIGS:
        return "Calvoria_%s%s_Schematic.xml" % (config, "_N" if network else "")
    return "CalvoriaNetworkSchematic.xml" if network else "CalvoriaSchematic.xml"


def _points(audio_in, audio_out, network, logic_in, logic_out, serial):
    points = [(SYSTEM_AUDIO, "IN", audio_in, []), (SYSTEM_AUDIO, "OUT", audio_out, []),
              (NETWORK_AUDIO, "IN", network, []), (NETWORK_AUDIO, "OUT", network, []),
              (SYSTEM_LOGIC, "IN", logic_in, []), (SYSTEM_LOGIC, "OUT", logic_out, []),
              (ETHERNET, "INOUT", 1, ["LAN"])]
    if serial:
        points.append((RS232, "INOUT", 1, ["RS-232"]))
    return IO([(FIXED_GROUP, t, d, n, labels) for t, d, n, labels in points if n])


def _flags(names):
    return [(name, "TRUE") for name in FLAG_ORDER if name in names]


def _processor(def_id, name, base_name, desc, cat1, image, processor, limits, config, network, dante, logic, child):
    audio_in, audio_out = _channels(config)
    logic_count = (8 if max(audio_in, audio_out) >= 8 else 4) if logic else 0
    mips, data, program, external = limits
    flags = set(PROCESSOR_FLAGS) | ({"DANTE"} if dante else set())
    attrs = [("CAT1", cat1), ("CAT2", "PROCESSOR"), ("MANUFACTURER", MAKER), ("IMAGE", image), ("DRAG_CUR", image), ("DRAG_TYPE", DRAG_DEVICE),
             ("PROCESSOR", processor), ("PHYSICAL_MODEL", name),
             ("BOOT_ID", boot_text(device_models.boot_id_of(base_name))), ("CHILD", child),
             ("NUM_IN", str(audio_in)), ("NUM_OUT", str(audio_out)),
             ("NUM_NET_IN", str(network)), ("NUM_NET_OUT", str(network)),
             ("NUM_LOG_IN", str(logic_count)), ("NUM_LOG_OUT", str(logic_count)),
             ("MAX_MIPS", str(mips)), ("MAX_DM", str(data)), ("MAX_PM", str(program)), ("MAX_EM", str(external)),
             ("MAX_IO", str(audio_in + audio_out)), ("MAX_NETWORK_IO", str(2 * network)), ("MAX_RESERVED_IO", "8"),
             ("MAX_LOGIC_IO", str(2 * logic_count)),
             ("HW_MOD_ID", str(HW_MODULE_ID)), ("MAX_HW_CHNL", str(audio_in + audio_out + 2 * logic_count)),
             ("HW_MOD_DEF", str(SYSTEM_MODULE_DEFINITIONS["calvoria_hardware"])),
             ("HW_PANEL_NAME", _hardware_panel(audio_in, audio_out, dante)),
             ("SYS_MOD_ID", str(SYS_MODULE_ID)), ("MAX_SYS_CHNL", "32"),
             ("SYS_MOD_DEF", str(SYSTEM_MODULE_DEFINITIONS["system"])), ("SYS_PANEL_NAME", "Calvoria_SYS"),
             ("CPU_MOD_ID", str(CPU_MODULE_ID)), ("MAX_CPU_CHNL", "16"),
             ("CPU_MOD_DEF", str(SYSTEM_MODULE_DEFINITIONS["calvoria_cpu"])), ("CPU_PANEL_NAME", "Calvoria_CPU"),
             ("BASE_NAME", base_name)]
    attrs += _flags(flags)
    attrs += [("DSP_D_TYPE", "0"), ("FWTYPE", "Calvoria_img"), ("COMPILE_TYPE", "CALVORIA_DSP")]
    return Definition(def_id, name, desc, attrs, io=_points(audio_in, audio_out, network, logic_count,
                                                             logic_count, serial=True))


def _shown(config):
    return "%dx%d" % _channels(config)


def processors():
    defs = []
    for line, cat1, image, first_id, processor, small_processor in LINES:
        def_id = first_id
        line_name = line.replace("-", " ").title()
        for config in device_models.CALVORIA_CONFIGS:
            base = "%s-%s" % (line, config)
            chosen, limits = small_processor if max(_channels(config)) <= SMALL_CONFIG_CHANNELS else processor
            for suffix, network, dante, logic in VARIANTS:
                extras = [text for text, on in (("Dante", dante), ("network audio", network and not dante),
                                                ("no logic ports", not logic)) if on]
                desc = "%s %s processor%s" % (line_name, _shown(config), (", " + ", ".join(extras)) if extras else "")
                defs.append(_processor(def_id, base + suffix, base, desc, cat1, image, chosen, limits, config,
                                       network, dante, logic, _schematic(config, network, logic)))
                def_id += 1
    def_id = ZEL_FIRST_ID
    for config, suffixes in ZEL_VARIANTS:
        base = "ZEL-" + config
        for suffix in suffixes:
            dante = suffix == "-ND"
            empty = suffix in ("-E", "-NE") or config in ZEL_WITHOUT_DESIGN
            network = 0 if suffix == "-E" else 16
            child = "Zel_%s%s%s_Schematic.xml" % (config, "_N" if network else "", "_empty" if empty else "")
            desc = "Zel %s processor%s%s" % (_shown(config), ", Dante" if dante else (", network audio" if network else ""),
                                              ", empty schematic" if empty else "")
            defs.append(_processor(def_id, base + suffix, base, desc, FAMILY_ZEL, "device_zel_png", "ZEL_DSP",
                                   ZEL_LIMITS, config, network, dante, True, child))
            def_id += 1
    return defs


def panels():
    defs = []
    for def_id, name, desc, compile_type, cat2, image, child, points, fwtype in PANELS:
        flags = set(PANEL_FLAGS) | set(COMPILE_FLAGS.get(compile_type, ()))
        attrs = [("CAT1", FAMILY_CALPANEL), ("CAT2", cat2), ("MANUFACTURER", MAKER), ("IMAGE", image),
                 ("DRAG_CUR", image), ("DRAG_TYPE", DRAG_DEVICE), ("PHYSICAL_MODEL", name),
                 ("BOOT_ID", boot_text(device_models.boot_id_of(name))), ("CHILD", child or None), ("BASE_NAME", name)]
        attrs += _flags(flags)
        attrs += [("DSP_D_TYPE", "0"), ("FWTYPE", fwtype or None), ("COMPILE_TYPE", compile_type)]
        defs.append(Definition(def_id, name, desc, attrs,
                               io=IO([(FIXED_GROUP, t, d, n, labels) for t, d, n, labels in points])))
    return defs


def older_first_family():
    defs = []
    for def_id, name, desc, compile_type, processor, image, child, audio_in, audio_out, dante in OLDER_FIRST_FAMILY:
        dsp = compile_type == "PEMBRA_DSP"
        # Units report these models too: each is mapped to its unit, as its newer definition is.
        flags = {"FWUPGRADE", "SET_NET", "NET_TEST", "SET_NAME", "SET_PASS", "REMOTE_RST", "PEMBRA_CTL", "CONF_MAP"}
        if dsp:
            flags |= {"CHECK_SCHEMATIC", "NEED_INIT", "EXPORT_DSG", "IMPORT_DSG", "MUTE"}
        attrs = [("CAT1", "HIDDEN"), ("CAT2", "LEGACY"), ("HIDDEN", "TRUE"), ("MANUFACTURER", MAKER),
                 ("IMAGE", image), ("DRAG_CUR", image), ("DRAG_TYPE", DRAG_DEVICE), ("PROCESSOR", processor),
                 ("PHYSICAL_MODEL", name), ("BOOT_ID", boot_text(device_models.boot_id_of(name))),
                 ("CHILD", child or None), ("NUM_IN", str(audio_in)), ("NUM_OUT", str(audio_out)),
                 ("NUM_NET_IN", str(dante)), ("NUM_NET_OUT", str(dante)), ("BASE_NAME", name)]
        attrs += _flags(flags | ({"DANTE"} if dante else set()))
        attrs += [("DSP_D_TYPE", "1"), ("FWTYPE", "Pembra_zfw"), ("COMPILE_TYPE", compile_type)]
        defs.append(Definition(def_id, name, desc, attrs, io=_points(audio_in, audio_out, dante, 0, 0, serial=False)))
    return defs


def definitions():
    # Palette order follows the table: lines, then configurations, then variants.
    return number_in_order(sorted(processors() + panels() + older_first_family(), key=lambda d: d.id))
