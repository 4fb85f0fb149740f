"""Device models: one per hardware model code (boot ID) that a device reports.

Five groups: the second family's hardware (DSP processors and mini panels), models with
made-up boot IDs (panels, PC software, controllers and bridges), devices built on the first
family (the two card-based processors carry the table of their hardware card codes), the
generic Dante device, and physical devices for the system's own use (no proxy, no tile).
A model's type names are the device NAMEs that the USB recovery offers for its boot ID; each
finds a device definition under the name itself or the name followed by "-N" or "-ND".
"""

from catalog import GENERIC_DANTE_BOOT_ID, MAKER, PROXY, TILE
from defxml import Definition, boot_text

from . import io_boards

DOCUMENT = "KelvanDeviceModelComponentConf.xml"
COMMENT = "Device models by boot ID: hardware, virtual, first-family based, generic Dante and system devices"


def decimal_coded(first, count):
    """Boot IDs whose hexadecimal digits read as consecutive decimal numbers (0x2029, 0x2030)."""
    return [int(str(n), 16) for n in range(first, first + count)]


# Processor IO configurations of the second family: inputs and outputs as two digits each.
CALVORIA_CONFIGS = ("0202", "0204", "0402", "0404", "0408", "0804", "0808", "0812", "1208", "1212",
                    "0816", "1608", "1616", "0824", "2408", "2424", "3232")
ZEL_CONFIGS = ("0808", "0816", "1608", "1616")
MINI_PANELS = ("K1", "K4", "S4", "S4K1", "S8")

# Hardware lines: (line, first model ID, first boot ID in decimal coding, proxy and tile,
# firmware (CPU, analog, panel), type name pattern, description pattern, configurations).
HARDWARE_LINES = (
    ("CALVORIA", 240000, 2020, "calvoria_dsp", ("5_4_1", "6:7", ""), "CALVORIA-%s", "Calvoria %s processor", CALVORIA_CONFIGS),
    ("MINI", 240017, 2037, "calvoria_mini", ("3_1_0", "", "7.1"), "MINI-%s", "Mini panel %s", MINI_PANELS),
    ("CALVORIA_N2", 240022, 2120, "calvoria_dsp", ("6_2_0", "7:1", ""), "CALVORIA-N2-%s", "Calvoria N2 %s processor", CALVORIA_CONFIGS),
    ("ZEL", 240039, 2223, "calvoria_dsp", ("5_6_2", "6:9", ""), "ZEL-%s", "Zel %s processor", ZEL_CONFIGS),
)

# Models with made-up boot IDs, 243000 up, boot IDs 0x3000 up in decimal coding:
# (NAME, DESC, proxy and tile, type names). T2 shares its boot ID with the T4's firmware
# family (0x3022 and 0x6024 take each other's images), and the amplifiers built on it report
# their own model names with it.
VIRTUAL_MODELS = (
    ("CALPANEL-TOUCH7", "7 inch touch panel", "calvoria_touch", ("CALPANEL-TOUCH7",)),
    ("CALPANEL-TOUCH10", "10 inch touch panel", "calvoria_touch", ("CALPANEL-TOUCH10",)),
    ("CALPANEL-TOUCH15", "15 inch touch panel", "calvoria_touch", ("CALPANEL-TOUCH15",)),
    ("CALPANEL-TOUCH7-W", "7 inch wall touch panel", "calvoria_touch", ("CALPANEL-TOUCH7-W",)),
    ("CALPANEL-PC", "Control panel software for a PC", "calvoria_pc", ("CALPANEL-PC",)),
    ("CALPANEL-PC-KIOSK", "Control panel software for a kiosk PC", "calvoria_pc", ("CALPANEL-PC-KIOSK",)),
    ("SITE-MANAGER", "Site manager", "calvoria_sm", ("SITE-MANAGER",)),
    ("SITE-MANAGER-PRO", "Site manager with web server", "calvoria_sm", ("SITE-MANAGER-PRO",)),
    ("SITE-MANAGER-LITE", "Site manager for small sites", "calvoria_sm", ("SITE-MANAGER-LITE",)),
    ("TAPVIEW-S", "Touch panel, small", "tapview", ("TAPVIEW-S",)),
    ("TAPVIEW-L", "Touch panel, large", "tapview", ("TAPVIEW-L",)),
    ("BRASTEL-W8", "Wall controller, 8 buttons", "brastel", ()),
    ("ETH-232", "IP to serial adapter", "varlink", ()),
    ("WAN-BRIDGE", "WAN bridge", "wan", ()),
    ("BRASTEL-W4", "Wall controller, 4 buttons", "brastel", ()),
    ("GALLENTA-1", "Gallenta processor", "gallenta", ()),
    ("PEMBRA_CONTROL", "Control processor", "pembra_control", ("PEMBRA_CONTROL",)),
    ("QO-4080", "Qo 4x8 processor", "pembra_dsp", ("QO-4080",)),
    ("QO-8080", "Qo 8x8 processor", "pembra_dsp", ()),
    ("WEB-PANEL", "Control panel in a web browser", None, ()),
    ("PEMBRA_CONSOLE", "This console", None, ()),
    ("VIRTUAL-DSP", "Processor placeholder for offline design", None, ()),
    ("T2", "T2 processor and the amplifiers built on it", "vostra", ("T2", "Orvel6_AMP", "Orvel7_AMP", "Orvel8_AMP", "Orvel9_AMP")),
    ("CAN-PANEL", "CAN bus panel", None, ()),
)

# Devices built on the first family: (ID, boot ID, NAME, DESC, proxy and tile, type names,
# firmware (CPU, analog, panel), carries the hardware card table). The two card-based
# processors have no device definition of their own in the documents (their project devices
# are built without one); their table still names the board of every card code they report.
# The Qo card frame is built on the LX: it reports the LX's code and its cards by its table.
FIRST_FAMILY_MODELS = (
    (245000, 0x5020, "PEMBRA-LX", "Pembra LX card-based processor", "pembra_dsp", ("QO-3232",), ("6.0.2", "", ""), True),
    (245001, 0x5021, "PEMBRA-NE3", "Pembra NE3 card-based processor", "pembra_dsp", (), ("4.1.3", "", ""), True),
    (245002, 0x6024, "T4", "T4 processor", "vostra", ("T4",), ("4.2.0", "", ""), False),
    (245003, 0x6120, "FENNA", "Fenna wall IO panel", "fenna", (), ("2.0.1", "", ""), False),
    (245004, 0x6121, "JOV-IO-BT", "Wall IO unit with Bluetooth", "jov_io", ("JOV-IO-BT",), ("2.1.3", "", "1.4"), False),
    (245005, 0x6122, "JOV-IO-USB", "Wall IO unit with USB audio", "jov_io", ("JOV-IO-USB",), ("2.1.3", "", ""), False),
    (245006, 0x6123, "JOV-IO-XLR", "Wall IO unit with XLR inputs", "jov_io", ("JOV-IO-XLR",), ("2.1.3", "", ""), False),
    (245007, 0x6124, "RELVA-AMP", "Relva network amplifier", "jov_io", ("RELVA-AMP",), ("1.3.0", "", "1.1"), False),
    (245008, 0x6025, "JOV-IO-22", "Jov 2x2 IO unit", "pembra_dsp", ("JOV-IO-22",), ("1.8.0", "", ""), False),
    (245009, 0x6026, "QO-1616", "Qo 16x16 processor", "pembra_dsp", ("QO-1616",), ("3.4.1", "", ""), False),
)

GENERIC_DANTE_MODEL = (245010, "GENERIC-DANTE", "Generic Dante device", "dante")

# Physical devices for the system's own use, 320000 up, boot IDs 0x6000 up in decimal coding.
SYSTEM_MODELS = (
    ("PHYSICAL-DEVICE", "Device found on the network"),
    ("PHYSICAL-CALVORIA", "Second-family device found on the network"),
    ("PHYSICAL-CALVORIA-DSP", "Second-family processor found on the network"),
    ("PHYSICAL-CALVORIA-MINI", "Mini panel found on the network"),
    ("PHYSICAL-CALVORIA-TOUCH", "Touch panel found on the network"),
    ("PHYSICAL-CALVORIA-PC", "PC panel found on the network"),
    ("PHYSICAL-CALVORIA-SM", "Site manager found on the network"),
    ("PHYSICAL-DANTE", "Dante device found on the network"),
    ("PHYSICAL-PEMBRA-DSP", "First-family processor found on the network"),
    ("PHYSICAL-PEMBRA-CONTROL", "Control device found on the network"),
    ("PHYSICAL-VARLINK", "IP to serial adapter found on the network"),
    ("PHYSICAL-TAPVIEW", "Touch panel of the first family found on the network"),
)


class Model:
    def __init__(self, model_id, boot_id, name, desc, kind, type_names, firmware=("", "", ""), card_table=False):
        self.id, self.boot_id, self.name, self.desc = model_id, boot_id, name, desc
        self.kind, self.type_names, self.firmware, self.card_table = kind, tuple(type_names), firmware, card_table

    @property
    def proxy(self):
        return PROXY[self.kind] if self.kind else 0

    @property
    def tile(self):
        return TILE.get(self.kind, 0) if self.kind else 0


def models():
    result = []
    for line, first_id, first_boot, kind, firmware, type_pattern, desc_pattern, configs in HARDWARE_LINES:
        for k, (config, boot) in enumerate(zip(configs, decimal_coded(first_boot, len(configs)))):
            shown = config if line == "MINI" else "%dx%d" % (int(config[:2]), int(config[2:]))
            result.append(Model(first_id + k, boot, "HW_%s_%s" % (line, config), desc_pattern % shown, kind,
                                (type_pattern % config,), firmware))
    for k, ((name, desc, kind, type_names), boot) in enumerate(zip(VIRTUAL_MODELS, decimal_coded(3000, len(VIRTUAL_MODELS)))):
        result.append(Model(243000 + k, boot, "VM_" + name, desc, kind, type_names))
    for model_id, boot, name, desc, kind, type_names, firmware, card_table in FIRST_FAMILY_MODELS:
        result.append(Model(model_id, boot, "FM_" + name, desc, kind, type_names, firmware, card_table))
    model_id, name, desc, kind = GENERIC_DANTE_MODEL
    result.append(Model(model_id, GENERIC_DANTE_BOOT_ID, name, desc, kind, ()))
    for k, ((name, desc), boot) in enumerate(zip(SYSTEM_MODELS, decimal_coded(6000, len(SYSTEM_MODELS)))):
        result.append(Model(320000 + k, boot, "SYS_" + name, desc, None, ()))
    return result


def boot_id_of(type_name):
    """The boot ID of the model that lists this type name."""
    for model in models():
        if type_name in model.type_names:
            return model.boot_id
    raise KeyError(type_name)


def model_with_boot(boot_id):
    for model in models():
        if model.boot_id == boot_id:
            return model
    raise KeyError(boot_id)


def definitions():
    board_ids = io_boards.board_ids()
    defs = []
    for m in models():
        cpu, analog, panel = m.firmware
        attrs = [("CAT1", "HIDDEN"), ("CAT2", "MODEL"), ("HIDDEN", "TRUE"), ("MANUFACTURER", MAKER),
                 ("CPU_FW", cpu or None), ("ANALOG_FW", analog or None), ("PANEL_FW", panel or None),
                 ("BOOT_ID", boot_text(m.boot_id)),
                 ("PROXY_ID", str(m.proxy) if m.proxy else None), ("NV_GUI", str(m.tile) if m.tile else None)]
        attrs += [("T_%d" % (k + 1), t) for k, t in enumerate(m.type_names)]
        if m.card_table:
            attrs += [("IO_BOARD_T_%d" % code, str(board_ids[board] if board else 0))
                      for code, board in enumerate(io_boards.CARD_TYPE_CODES)]
        defs.append(Definition(m.id, m.name, m.desc, attrs))
    return defs
