"""IO boards: the cards of the card-based devices and the fixed IO of other makers' devices.

Every board describes its points in the card group (3). A slot card is one direction of one
card kind, so it names exactly one card module (CARD_MODULE_ID); serial, Dante and the network
cards name their input module and the schematic adds the output partner. Master boards carry
a device's own ports. Point counts: (point type, direction, count, labels).
"""

from catalog import (CARD_GROUP, CARD_MODULE, ETHERNET, GENERIC_MAKER, MAKER,
                     NETWORK_AUDIO, NETWORK_CONTROL, NETWORK_LOGIC, POT, RS232, RS485,
                     SYSTEM_AUDIO, SYSTEM_CONTROL, SYSTEM_LOGIC, USB)
from defxml import IO, Definition, flag, number_list

DOCUMENT = "KelvanIOBoardConf.xml"
COMMENT = "IO boards: custom boards, the maker's cards and master boards, fixed IO of other makers' devices"

EVERY_RATE = 4


def ports(lan=0, rs232=0, rs485=0, usb=0):
    """The control ports of a board, labelled as printed on the rear panel."""
    points = []
    for point_type, count, label in ((ETHERNET, lan, "LAN"), (RS232, rs232, "RS-232"),
                                     (RS485, rs485, "RS-485"), (USB, usb, "USB")):
        if count:
            labels = [label] if count == 1 else ["%s %d" % (label, k + 1) for k in range(count)]
            points.append((point_type, "INOUT", count, labels))
    return points


# Custom boards: the user sets their points (IOFIX false).
CUSTOM_BOARDS = (
    (600000, "CARD_CUSTOM_MASTER", "Custom Master Card", True, [(ETHERNET, "INOUT", 1, ["Control"])]),
    (600001, "CARD_CUSTOM_IO", "Custom IO Card", False, []),
)

# Slot and option cards of the maker: (ID, NAME, DESC, card module, points, NUM_OF_POINTS,
# MIN_NUM_OF_POINTS, SUPPORT_RATE, SKU).
SLOT_CARDS = (
    (600002, "CARD_AIN_2", "2 Ch Mic/Line In", "analog_in", [(SYSTEM_AUDIO, "IN", 2, [])], 2, None, None, "KV-AI2"),
    (600003, "CARD_AOUT_2", "2 Ch Line Out", "analog_out", [(SYSTEM_AUDIO, "OUT", 2, [])], 2, None, None, "KV-AO2"),
    (600004, "CARD_AIN_4", "4 Ch Mic/Line In", "analog_in", [(SYSTEM_AUDIO, "IN", 4, [])], 4, None, None, "KV-AI4"),
    (600005, "CARD_AOUT_4", "4 Ch Line Out", "analog_out", [(SYSTEM_AUDIO, "OUT", 4, [])], 4, None, None, "KV-AO4"),
    (600006, "CARD_AIN_8", "8 Ch Mic/Line In", "analog_in", [(SYSTEM_AUDIO, "IN", 8, [])], 8, None, None, "KV-AI8"),
    (600007, "CARD_AOUT_8", "8 Ch Line Out", "analog_out", [(SYSTEM_AUDIO, "OUT", 8, [])], 8, None, None, "KV-AO8"),
    (600008, "CARD_AIN_4_AEC", "4 Ch Mic In with Echo Cancelling", "analog_in", [(SYSTEM_AUDIO, "IN", 4, [])], 4, None, None, "KV-AI4E"),
    (600009, "CARD_AIN_16", "16 Ch Line In", "analog_in", [(SYSTEM_AUDIO, "IN", 16, [])], 16, None, None, "KV-AI16"),
    (600010, "CARD_AOUT_16", "16 Ch Line Out", "analog_out", [(SYSTEM_AUDIO, "OUT", 16, [])], 16, None, None, "KV-AO16"),
    (600011, "CARD_AES_IN_4", "4 Ch AES/EBU In", "aes_in", [(SYSTEM_AUDIO, "IN", 4, [])], 4, None, None, "KV-DI4"),
    (600012, "CARD_AES_OUT_4", "4 Ch AES/EBU Out", "aes_out", [(SYSTEM_AUDIO, "OUT", 4, [])], 4, None, None, "KV-DO4"),
    (600013, "CARD_AES_IN_8", "8 Ch AES/EBU In", "aes_in", [(SYSTEM_AUDIO, "IN", 8, [])], 8, None, None, "KV-DI8"),
    (600014, "CARD_AES_OUT_8", "8 Ch AES/EBU Out", "aes_out", [(SYSTEM_AUDIO, "OUT", 8, [])], 8, None, None, "KV-DO8"),
    (600015, "CARD_USB_IN_2", "2 Ch USB Audio In", "usb_in",
     [(SYSTEM_AUDIO, "IN", 2, []), (USB, "INOUT", 1, ["USB"])], 2, None, None, "KV-UI2"),
    (600016, "CARD_USB_OUT_2", "2 Ch USB Audio Out", "usb_out", [(SYSTEM_AUDIO, "OUT", 2, [])], 2, None, None, "KV-UO2"),
    (600017, "CARD_LOGIC_IN_4", "4 Ch Logic In", "logic_in", [(SYSTEM_LOGIC, "IN", 4, [])], 4, None, None, "KV-LI4"),
    (600018, "CARD_LOGIC_OUT_4", "4 Ch Logic Out", "logic_out", [(SYSTEM_LOGIC, "OUT", 4, [])], 4, None, None, "KV-LO4"),
    (600019, "CARD_LOGIC_IN_8", "8 Ch Logic In", "logic_in", [(SYSTEM_LOGIC, "IN", 8, [])], 8, None, None, "KV-LI8"),
    (600020, "CARD_LOGIC_OUT_8", "8 Ch Logic Out", "logic_out", [(SYSTEM_LOGIC, "OUT", 8, [])], 8, None, None, "KV-LO8"),
    (600021, "CARD_CONTROL_IN_4", "4 Ch Control Voltage In", "control_in", [(SYSTEM_CONTROL, "IN", 4, [])], 4, None, None, "KV-CI4"),
    (600022, "CARD_CONTROL_IN_8", "8 Ch Control Voltage In", "control_in", [(SYSTEM_CONTROL, "IN", 8, [])], 8, None, None, "KV-CI8"),
    (600023, "CARD_RELAY_OUT_4", "4 Ch Relay Out", "relay_out", [(SYSTEM_LOGIC, "OUT", 4, [])], 4, None, None, "KV-RO4"),
    (600024, "CARD_RELAY_OUT_8", "8 Ch Relay Out", "relay_out", [(SYSTEM_LOGIC, "OUT", 8, [])], 8, None, None, "KV-RO8"),
    (600025, "CARD_SERIAL", "RS-232/RS-485 Serial Port", "serial_in", ports(rs232=1, rs485=1), 2, None, None, "KV-SP2"),
    (600026, "CARD_TRIGGER_OUT_8", "8 Ch Logic Trigger Out", "trigger_out", [(SYSTEM_LOGIC, "OUT", 8, [])], 8, None, None, "KV-TO8"),
    (600027, "CARD_POT_IN_4", "4 Ch Remote Volume Control In", "control_in", [(POT, "IN", 4, [])], 4, None, None, "KV-PI4"),
    (600028, "CARD_AIN_8_AEC", "8 Ch Mic In with Echo Cancelling", "analog_in", [(SYSTEM_AUDIO, "IN", 8, [])], 8, None, None, "KV-AI8E"),
    (600029, "CARD_AOUT_4_AMP", "4 Ch Amplified Out 4x50W", "analog_out", [(SYSTEM_AUDIO, "OUT", 4, [])], 4, None, None, "KV-PA4"),
    # Dante cards: a point count from the minimum up to the board's channels is chosen per device.
    (600100, "CARD_DANTE_64_48K", "Dante 64x64 (48KHz)", "dante_in",
     [(NETWORK_AUDIO, "IN", 64, []), (NETWORK_AUDIO, "OUT", 64, [])], 64, 2, 0, "KV-DN64"),
    (600101, "CARD_DANTE_32_96K", "Dante 32x32 (96KHz)", "dante_in",
     [(NETWORK_AUDIO, "IN", 32, []), (NETWORK_AUDIO, "OUT", 32, [])], 32, 2, 1, "KV-DN32H"),
    (600102, "CARD_DANTE_32_48K", "Dante 32x32 (48KHz)", "dante_in",
     [(NETWORK_AUDIO, "IN", 32, []), (NETWORK_AUDIO, "OUT", 32, [])], 32, 2, 0, "KV-DN32"),
    (600103, "CARD_DANTE_16_96K", "Dante 16x16 (96KHz)", "dante_in",
     [(NETWORK_AUDIO, "IN", 16, []), (NETWORK_AUDIO, "OUT", 16, [])], 16, 2, 1, "KV-DN16H"),
    (600104, "CARD_DANTE_16", "Dante 16x16", "dante_in",
     [(NETWORK_AUDIO, "IN", 16, []), (NETWORK_AUDIO, "OUT", 16, [])], 16, 2, None, "KV-DN16"),
    (600105, "CARD_DANTE_8", "Dante 8x8", "dante_in",
     [(NETWORK_AUDIO, "IN", 8, []), (NETWORK_AUDIO, "OUT", 8, [])], 8, 2, None, "KV-DN8"),
    (600106, "CARD_DANTE_4", "Dante 4x4", "dante_in",
     [(NETWORK_AUDIO, "IN", 4, []), (NETWORK_AUDIO, "OUT", 4, [])], 4, None, None, "KV-DN4"),
    (600107, "CARD_DANTE_2", "Dante 2x2", "dante_in",
     [(NETWORK_AUDIO, "IN", 2, []), (NETWORK_AUDIO, "OUT", 2, [])], 2, None, None, "KV-DN2"),
    (600108, "CARD_DANTE_128_48K", "Dante 128x128 (48KHz)", "dante_in",
     [(NETWORK_AUDIO, "IN", 128, []), (NETWORK_AUDIO, "OUT", 128, [])], 128, 2, 0, "KV-DN128"),
    (600109, "CARD_DANTE_64_96K", "Dante 64x64 (96KHz)", "dante_in",
     [(NETWORK_AUDIO, "IN", 64, []), (NETWORK_AUDIO, "OUT", 64, [])], 64, 2, 1, "KV-DN64H"),
    # Network logic and network control (voltage) cards of the processors.
    (600110, "CARD_NET_LOGIC", "Network Logic 64", "net_logic_in",
     [(NETWORK_LOGIC, "IN", 64, []), (NETWORK_LOGIC, "OUT", 64, [])], 64, 1, None, None),
    (600111, "CARD_NET_VOLTAGE", "Network Control 32", "net_control_in",
     [(NETWORK_CONTROL, "IN", 32, []), (NETWORK_CONTROL, "OUT", 32, [])], 32, 1, None, None),
    (600112, "CARD_NET_LOGIC_16", "Network Logic 16", "net_logic_in",
     [(NETWORK_LOGIC, "IN", 16, []), (NETWORK_LOGIC, "OUT", 16, [])], 16, 1, None, None),
    (600113, "CARD_NET_VOLTAGE_16", "Network Control 16", "net_control_in",
     [(NETWORK_CONTROL, "IN", 16, []), (NETWORK_CONTROL, "OUT", 16, [])], 16, 1, None, None),
    (600114, "CARD_NET_LOGIC_128", "Network Logic 128", "net_logic_in",
     [(NETWORK_LOGIC, "IN", 128, []), (NETWORK_LOGIC, "OUT", 128, [])], 128, 1, None, None),
    (600115, "CARD_NET_VOLTAGE_64", "Network Control 64", "net_control_in",
     [(NETWORK_CONTROL, "IN", 64, []), (NETWORK_CONTROL, "OUT", 64, [])], 64, 1, None, None),
    # Further slot cards.
    (600130, "CARD_AMP_OUT_2X100", "2 Ch Amplified Out 2x100W", "analog_out", [(SYSTEM_AUDIO, "OUT", 2, [])], 2, None, None, "KV-PA2"),
    (600131, "CARD_AMP_OUT_4X100", "4 Ch Amplified Out 4x100W", "analog_out", [(SYSTEM_AUDIO, "OUT", 4, [])], 4, None, None, "KV-PA4H"),
    (600132, "CARD_SPDIF_IN_2", "2 Ch S/PDIF In", "aes_in", [(SYSTEM_AUDIO, "IN", 2, [])], 2, None, None, "KV-SI2"),
    (600133, "CARD_SPDIF_OUT_2", "2 Ch S/PDIF Out", "aes_out", [(SYSTEM_AUDIO, "OUT", 2, [])], 2, None, None, "KV-SO2"),
    (600134, "CARD_AES_IN_2", "2 Ch AES/EBU In", "aes_in", [(SYSTEM_AUDIO, "IN", 2, [])], 2, None, None, "KV-DI2"),
    (600135, "CARD_AES_OUT_2", "2 Ch AES/EBU Out", "aes_out", [(SYSTEM_AUDIO, "OUT", 2, [])], 2, None, None, "KV-DO2"),
    (600136, "CARD_LOGIC_IN_16", "16 Ch Logic In", "logic_in", [(SYSTEM_LOGIC, "IN", 16, [])], 16, None, None, "KV-LI16"),
    (600137, "CARD_LOGIC_OUT_16", "16 Ch Logic Out", "logic_out", [(SYSTEM_LOGIC, "OUT", 16, [])], 16, None, None, "KV-LO16"),
    (600138, "CARD_RELAY_OUT_2", "2 Ch Relay Out", "relay_out", [(SYSTEM_LOGIC, "OUT", 2, [])], 2, None, None, "KV-RO2"),
    (600139, "CARD_CONTROL_IN_2", "2 Ch Control Voltage In", "control_in", [(SYSTEM_CONTROL, "IN", 2, [])], 2, None, None, "KV-CI2"),
    (600140, "CARD_SERIAL_2", "Dual RS-232 Serial Port", "serial_in", ports(rs232=2), 2, None, None, "KV-SP2R"),
    (600141, "CARD_TRIGGER_OUT_4", "4 Ch Logic Trigger Out", "trigger_out", [(SYSTEM_LOGIC, "OUT", 4, [])], 4, None, None, "KV-TO4"),
    (600142, "CARD_AIN_4_LINE", "4 Ch Line In", "analog_in", [(SYSTEM_AUDIO, "IN", 4, [])], 4, None, None, "KV-AI4L"),
)

# Master boards of the maker's own devices: their fixed channels and ports.
MASTER_BOARDS = (
    (600030, "MASTER_PEMBRA_LX", "Pembra LX Main Board",
     ports(lan=1, rs232=1, rs485=1, usb=1) + [(SYSTEM_LOGIC, "IN", 4, []), (SYSTEM_LOGIC, "OUT", 4, [])]),
    (600031, "MASTER_PEMBRA_NE3", "Pembra NE3 Main Board",
     ports(lan=2, rs232=1, rs485=1, usb=1) + [(SYSTEM_LOGIC, "IN", 8, []), (SYSTEM_LOGIC, "OUT", 8, [])]),
    (600032, "MASTER_T2", "T2 Main Board",
     [(SYSTEM_AUDIO, "IN", 8, []), (SYSTEM_AUDIO, "OUT", 8, [])] + ports(lan=1, rs232=1)
     + [(SYSTEM_LOGIC, "IN", 4, []), (SYSTEM_LOGIC, "OUT", 4, [])]),
    (600033, "MASTER_T4", "T4 Main Board",
     [(SYSTEM_AUDIO, "IN", 16, []), (SYSTEM_AUDIO, "OUT", 16, [])] + ports(lan=2, rs232=1, rs485=1)
     + [(SYSTEM_LOGIC, "IN", 8, []), (SYSTEM_LOGIC, "OUT", 8, [])]),
    (600034, "MASTER_PEMBRA_CONTROL", "Control Processor Main Board",
     ports(lan=1, rs232=2, rs485=2, usb=1) + [(SYSTEM_LOGIC, "IN", 8, []), (SYSTEM_LOGIC, "OUT", 8, [])]),
    (600116, "MASTER_MIRT_BT", "Mirt BT Main Board",
     [(SYSTEM_AUDIO, "IN", 2, ["Line L", "Line R"]), (SYSTEM_AUDIO, "OUT", 2, ["Out L", "Out R"])] + ports(lan=1)),
    (600117, "MASTER_MIRT_USB", "Mirt USB Main Board",
     [(SYSTEM_AUDIO, "IN", 2, ["Line L", "Line R"]), (SYSTEM_AUDIO, "OUT", 2, ["Out L", "Out R"])] + ports(lan=1, usb=1)),
    (600118, "MASTER_MIRT_XLR", "Mirt XLR Main Board",
     [(SYSTEM_AUDIO, "IN", 4, []), (SYSTEM_AUDIO, "OUT", 2, ["Out L", "Out R"])] + ports(lan=1)),
    (600119, "MASTER_RELVA_AMP", "Relva Amplifier Main Board",
     [(NETWORK_AUDIO, "IN", 4, []), (SYSTEM_AUDIO, "IN", 4, []), (SYSTEM_AUDIO, "OUT", 4, ["Speaker A", "Speaker B", "Speaker C", "Speaker D"])] + ports(lan=1)),
    (600120, "MASTER_FENNA", "Fenna Main Board",
     [(SYSTEM_AUDIO, "IN", 2, []), (SYSTEM_AUDIO, "OUT", 2, []), (POT, "IN", 1, ["Volume"])] + ports(lan=1)),
    (600121, "MASTER_JOV_IO_22", "Jov IO 2x2 Main Board",
     [(SYSTEM_AUDIO, "IN", 2, []), (SYSTEM_AUDIO, "OUT", 2, []), (NETWORK_AUDIO, "IN", 2, []), (NETWORK_AUDIO, "OUT", 2, [])] + ports(lan=1)),
    (600122, "MASTER_GALLENTA_1", "Gallenta 1 Main Board",
     [(SYSTEM_AUDIO, "IN", 8, []), (SYSTEM_AUDIO, "OUT", 8, []), (NETWORK_AUDIO, "IN", 16, []), (NETWORK_AUDIO, "OUT", 16, [])] + ports(lan=1, rs232=1)),
    (600123, "MASTER_TAPVIEW", "Touch Panel Board", ports(lan=1)),
    (600124, "MASTER_BRASTEL", "Wall Controller Board", ports(rs485=1)),
    (600125, "MASTER_WAN", "WAN Bridge Board", ports(lan=2)),
    (600126, "MASTER_QO_1616", "Qo 1616 Main Board",
     [(SYSTEM_AUDIO, "IN", 16, []), (SYSTEM_AUDIO, "OUT", 16, [])] + ports(lan=1, rs232=1)),
    (600127, "MASTER_QO_4080", "Qo 4080 Main Board",
     [(SYSTEM_AUDIO, "IN", 4, []), (SYSTEM_AUDIO, "OUT", 8, [])] + ports(lan=1, rs232=1)),
    (600128, "MASTER_QO_8080", "Qo 8080 Main Board",
     [(SYSTEM_AUDIO, "IN", 8, []), (SYSTEM_AUDIO, "OUT", 8, [])] + ports(lan=1, rs232=1)),
    (600129, "MASTER_VOSTRA", "Vostra Main Board",
     ports(lan=1, rs232=1) + [(SYSTEM_LOGIC, "IN", 4, []), (SYSTEM_LOGIC, "OUT", 4, [])]),
)

# Card type codes 0 to 22 that the card-based processors report for their slots; code 0 is
# an empty slot.
CARD_TYPE_CODES = (
    None, "CARD_AIN_4", "CARD_AOUT_4", "CARD_AIN_8", "CARD_AOUT_8", "CARD_AIN_2", "CARD_AOUT_2",
    "CARD_AES_IN_4", "CARD_AES_OUT_4", "CARD_USB_IN_2", "CARD_USB_OUT_2", "CARD_LOGIC_IN_8",
    "CARD_LOGIC_OUT_8", "CARD_CONTROL_IN_8", "CARD_RELAY_OUT_4", "CARD_SERIAL", "CARD_TRIGGER_OUT_8",
    "CARD_AIN_4_AEC", "CARD_DANTE_64_48K", "CARD_DANTE_32_96K", "CARD_DANTE_16", "CARD_NET_LOGIC",
    "CARD_NET_VOLTAGE",
)


def _dante_points(dante_in, dante_out):
    return [(NETWORK_AUDIO, d, n, []) for d, n in (("IN", dante_in), ("OUT", dante_out)) if n]


def _audio_points(audio_in, audio_out, out_label=None):
    points = []
    if audio_in:
        points.append((SYSTEM_AUDIO, "IN", audio_in, []))
    if audio_out:
        labels = ["%s %d" % (out_label, k + 1) for k in range(audio_out)] if out_label else []
        points.append((SYSTEM_AUDIO, "OUT", audio_out, labels))
    return points


def _logic_points(logic_in, logic_out, point_type=SYSTEM_LOGIC):
    return [(point_type, d, n, []) for d, n in (("IN", logic_in), ("OUT", logic_out)) if n]


def _fixed_boards():
    """Fixed IO of other makers' devices, by the kind of IO they carry: (NAME, DESC, points)."""
    boards = []
    for i, o in ((1, 0), (0, 1), (1, 1), (2, 0), (0, 2), (2, 2), (4, 0), (0, 4), (4, 4), (2, 4),
                 (4, 2), (8, 0), (0, 8), (8, 8), (8, 2), (2, 8), (16, 0), (0, 16), (16, 16), (16, 8),
                 (24, 24), (32, 0), (0, 32), (32, 32), (48, 48), (64, 0), (0, 64), (64, 64), (128, 128)):
        boards.append(("FIXED_DANTE_%dX%d" % (i, o), "Dante %dx%d" % (i, o), _dante_points(i, o) + ports(lan=1)))
    for n in (2, 4, 8, 16, 32, 64):
        boards.append(("FIXED_DANTE_%dX%d_RS232" % (n, n), "Dante %dx%d with RS-232" % (n, n),
                       _dante_points(n, n) + ports(lan=1, rs232=1)))
    for n, gpio in ((2, 4), (4, 4), (8, 8), (16, 8)):
        boards.append(("FIXED_DANTE_%dX%d_GPIO%d" % (n, n, gpio), "Dante %dx%d with %d GPIO" % (n, n, gpio),
                       _dante_points(n, n) + _logic_points(gpio, gpio) + ports(lan=1)))
    for n in (1, 2, 4, 8, 16):
        boards.append(("FIXED_AMP_%dCH_DANTE" % n, "%d Ch Dante Amplifier" % n,
                       _dante_points(n, 0) + _audio_points(0, n, "Speaker") + ports(lan=1)))
    for n in (1, 2, 4, 8):
        boards.append(("FIXED_AMP_%dCH_ANALOG" % n, "%d Ch Analog Amplifier" % n,
                       _audio_points(n, n, "Speaker") + ports(lan=1)))
    for i, o in ((2, 0), (0, 2), (2, 2), (4, 4), (8, 8), (16, 8), (24, 8), (32, 16), (48, 24), (64, 32), (96, 48)):
        boards.append(("FIXED_ANALOG_%dX%d" % (i, o), "Analog %dx%d" % (i, o), _audio_points(i, o) + ports(lan=1)))
    for di, do, ai, ao in ((0, 2, 2, 0), (2, 0, 0, 2), (2, 2, 2, 2), (0, 4, 4, 0), (4, 0, 0, 4), (4, 4, 4, 4),
                           (8, 8, 8, 8), (16, 16, 16, 16), (8, 16, 16, 8), (16, 32, 32, 16), (32, 32, 16, 16),
                           (64, 64, 32, 16)):
        boards.append(("FIXED_DANTE_%dX%d_ANALOG_%dX%d" % (di, do, ai, ao),
                       "Dante %dx%d, analog %dx%d" % (di, do, ai, ao),
                       _dante_points(di, do) + _audio_points(ai, ao) + ports(lan=1)))
    for n in (2, 8):
        boards.append(("FIXED_DANTE_%dX%d_USB" % (n, n), "Dante %dx%d with USB audio" % (n, n),
                       _dante_points(n, n) + ports(lan=1, usb=1)))
    boards += [
        ("FIXED_LAN", "Ethernet", ports(lan=1)),
        ("FIXED_LAN_2", "Dual Ethernet", ports(lan=2)),
        ("FIXED_RS232", "RS-232", ports(rs232=1)),
        ("FIXED_RS485", "RS-485", ports(rs485=1)),
        ("FIXED_USB", "USB", ports(usb=1)),
        ("FIXED_LAN_RS232", "Ethernet and RS-232", ports(lan=1, rs232=1)),
        ("FIXED_LAN_RS485", "Ethernet and RS-485", ports(lan=1, rs485=1)),
        ("FIXED_LAN_RS232_RS485", "Ethernet, RS-232 and RS-485", ports(lan=1, rs232=1, rs485=1)),
        ("FIXED_LAN_USB", "Ethernet and USB", ports(lan=1, usb=1)),
        ("FIXED_LAN_RS232_USB", "Ethernet, RS-232 and USB", ports(lan=1, rs232=1, usb=1)),
        ("FIXED_LAN_RELAY_4", "Ethernet with 4 relays", ports(lan=1) + _logic_points(0, 4)),
        ("FIXED_LAN_RELAY_8", "Ethernet with 8 relays", ports(lan=1) + _logic_points(0, 8)),
        ("FIXED_LAN_RELAY_16", "Ethernet with 16 relays", ports(lan=1) + _logic_points(0, 16)),
        ("FIXED_LAN_GPIO_4", "Ethernet with 4 GPIO", ports(lan=1) + _logic_points(4, 4)),
        ("FIXED_LAN_GPIO_8", "Ethernet with 8 GPIO", ports(lan=1) + _logic_points(8, 8)),
        ("FIXED_LAN_GPIO_16", "Ethernet with 16 GPIO", ports(lan=1) + _logic_points(16, 16)),
        ("FIXED_LAN_VOLTAGE_4", "Ethernet with 4 control voltage inputs", ports(lan=1) + _logic_points(4, 0, SYSTEM_CONTROL)),
        ("FIXED_LAN_VOLTAGE_8", "Ethernet with 8 control voltage inputs", ports(lan=1) + _logic_points(8, 0, SYSTEM_CONTROL)),
        ("FIXED_LAN_POT_4", "Ethernet with 4 volume inputs", ports(lan=1) + [(POT, "IN", 4, [])]),
        ("FIXED_LAN_SERIAL_4", "Ethernet with 4 RS-232 ports", ports(lan=1, rs232=4)),
        ("FIXED_LAN_SERIAL_8", "Ethernet with 8 RS-232 ports", ports(lan=1, rs232=8)),
        ("FIXED_SWITCH_8", "8 port network switch", ports(lan=8)),
        ("FIXED_SWITCH_16", "16 port network switch", ports(lan=16)),
        ("FIXED_SWITCH_24", "24 port network switch", ports(lan=24)),
        ("FIXED_SWITCH_48", "48 port network switch", ports(lan=48)),
    ]
    return [(601000 + k, name, desc, points) for k, (name, desc, points) in enumerate(boards)]


FIXED_BOARDS = _fixed_boards()

def _io(points):
    return IO([(CARD_GROUP, t, d, n, labels) for t, d, n, labels in points]) if points else None


def _common(cat2, maker=MAKER):
    return [("CAT1", "HIDDEN"), ("CAT2", cat2), ("HIDDEN", "TRUE"), ("MANUFACTURER", maker)]


def board_ids():
    """NAME -> ID of every board, for the device tables that name boards."""
    ids = {name: i for i, name, *_ in CUSTOM_BOARDS}
    ids.update({row[1]: row[0] for row in SLOT_CARDS})
    ids.update({row[1]: row[0] for row in MASTER_BOARDS})
    ids.update({name: i for i, name, _, _ in FIXED_BOARDS})
    return ids


def board_points(name):
    """The points of the board of that NAME: (point type, direction, count, labels)."""
    for _, board, _, *rest in CUSTOM_BOARDS:
        if board == name:
            return rest[-1]
    for row in SLOT_CARDS:
        if row[1] == name:
            return row[4]
    for _, board, _, points in MASTER_BOARDS + tuple(FIXED_BOARDS):
        if board == name:
            return points
    raise KeyError(name)


def definitions():
    defs = []
    for i, name, desc, master, points in CUSTOM_BOARDS:
        defs.append(Definition(i, name, desc, _common("CUSTOM") + [("IOFIX", "FALSE"), ("MASTER", flag(master)),
                                                                    ("NUM_OF_POINTS", str(len(points)) if points else None)],
                               io=_io(points)))
    for i, name, desc, module, points, count, minimum, rate, sku in SLOT_CARDS:
        defs.append(Definition(i, name, desc, _common("CARD") + [
            ("IOFIX", "TRUE"), ("CARD_MODULE_ID", str(CARD_MODULE[module])), ("NUM_OF_POINTS", str(count)),
            ("MIN_NUM_OF_POINTS", None if minimum is None else str(minimum)),
            ("SUPPORT_RATE", None if rate is None else str(rate)), ("SKU", sku)], io=_io(points)))
    for i, name, desc, points in MASTER_BOARDS:
        defs.append(Definition(i, name, desc, _common("MASTER") + [("IOFIX", "TRUE"), ("MASTER", "TRUE")], io=_io(points)))
    for i, name, desc, points in FIXED_BOARDS:
        defs.append(Definition(i, name, desc, _common("FIXED_IO", GENERIC_MAKER) + [("IOFIX", "TRUE"), ("MASTER", "TRUE")],
                               io=_io(points)))
    # Input and output cards of one kind and size are sold together: each names its partner.
    by_name = {d.name: d for d in defs}
    for d in defs:
        partner = _partner_name(d.name)
        if partner in by_name:
            # AFFELIATES is read just before SKU.
            at = next((k for k, (key, _) in enumerate(d.attrs) if key == "SKU"), len(d.attrs))
            d.attrs.insert(at, ("AFFELIATES", number_list([by_name[partner].id])))
    return sorted(defs, key=lambda d: d.id)


def _partner_name(name):
    for a, b in (("_IN_", "_OUT_"), ("_OUT_", "_IN_"), ("AIN_", "AOUT_"), ("AOUT_", "AIN_")):
        if a in name:
            return name.replace(a, b, 1)
    return None
