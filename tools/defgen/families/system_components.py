"""System components: the boxes of the system view besides the project devices.

Generic signal and port boxes, drawing and image items, Dante transmitters and receivers,
passive loudspeakers, microphones and sources, amplifiers and a network switch. Every
definition but the image item describes its points (fixed points in group 0; the Dante boxes
repeat one point per chosen input or output); the drawing items have none.
"""

from catalog import (DRAG_SYSTEM, ETHERNET, FIXED_GROUP, GENERIC_MAKER, MAKER, NETWORK_AUDIO,
                     NETWORK_CONTROL, NETWORK_LOGIC, PER_INPUT_GROUP, PER_OUTPUT_GROUP, POT, RS232,
                     RS485, SYSTEM_AUDIO, SYSTEM_CONTROL, SYSTEM_LOGIC, USB)
from defxml import IO, Definition

DOCUMENT = "KelvanSystemComponentConf.xml"
COMMENT = "System view components: signal boxes, drawing items, Dante boxes, loudspeakers, sources, amplifiers"

AUDIO = "Audio_Symbol_png"
LOGIC = "Logic_Symbol_png"
NETWORK = "Network_Symbol_png"
DANTE = "Dante_Symbol_png"
SPEAKER = "Speaker_Symbol_png"
MIC = "Mic_Symbol_png"
AMPLIFIER = "Amplifier_Symbol_png"


def fixed(*points):
    """Fixed points: (type, direction, count, labels)."""
    return IO([(FIXED_GROUP, t, d, n, list(labels)) for t, d, n, labels in points])


NO_POINTS = IO(propagate=False)


def amplifier_points(channels):
    """An amplifier's fixed inputs and speaker outputs; its channel count is its one choice of
    input and output count, which the inspector shows as "# of Input" and "# of Output"."""
    points = fixed((SYSTEM_AUDIO, "IN", channels, ()),
                   (SYSTEM_AUDIO, "OUT", channels, ["Speaker %d" % (c + 1) for c in range(channels)]))
    points.in_counts = [channels]
    points.out_counts = [channels]
    return points

# (ID, NAME, DESC, CAT1, CAT2, maker, image, IO child or None)
GENERIC_BOXES = (
    (70000, "AUDIO_SOURCE", "Audio source", "SIGNALS", "AUDIO", MAKER, AUDIO,
     fixed((SYSTEM_AUDIO, "OUT", 2, ("Left", "Right")))),
    (70001, "AUDIO_DESTINATION", "Audio destination", "SIGNALS", "AUDIO", MAKER, AUDIO,
     fixed((SYSTEM_AUDIO, "IN", 2, ("Left", "Right")))),
    (70002, "LOGIC_SOURCE", "Logic source (switch or sensor)", "SIGNALS", "LOGICS", MAKER, LOGIC,
     fixed((SYSTEM_LOGIC, "OUT", 1, ("Contact",)))),
    (70003, "LOGIC_DESTINATION", "Logic destination (lamp or relay)", "SIGNALS", "LOGICS", MAKER, LOGIC,
     fixed((SYSTEM_LOGIC, "IN", 1, ("Contact",)))),
    (70004, "NETWORK_CONNECTION", "Network connection", "SIGNALS", "NETWORK", MAKER, NETWORK,
     fixed((ETHERNET, "INOUT", 1, ("LAN",)))),
    (70005, "DANTE_NETWORK", "Dante network", "SIGNALS", "DANTE_INTERFACE", MAKER, DANTE,
     fixed((NETWORK_AUDIO, "IN", 2, ()), (NETWORK_AUDIO, "OUT", 2, ()))),
    (70006, "RS232_DEVICE", "Device with an RS-232 port", "SIGNALS", "CONTROL", MAKER, NETWORK,
     fixed((RS232, "INOUT", 1, ("RS-232",)))),
    (70007, "RS485_DEVICE", "Device with an RS-485 port", "SIGNALS", "CONTROL", MAKER, NETWORK,
     fixed((RS485, "INOUT", 1, ("RS-485",)))),
    (70008, "CONTROL_VOLTAGE_SOURCE", "Control voltage source", "SIGNALS", "CONTROL", MAKER, LOGIC,
     fixed((SYSTEM_CONTROL, "OUT", 1, ("0-10V",)))),
    (70009, "USB_HOST", "USB host computer", "SIGNALS", "CONTROL", MAKER, NETWORK,
     fixed((USB, "INOUT", 1, ("USB",)))),
    (70010, "LABEL", "Label", "DRAWING_ELEMENTS", "", MAKER, "", NO_POINTS),
    (70011, "RECTANGLE", "Rectangle", "DRAWING_ELEMENTS", "", MAKER, "", NO_POINTS),
    (70012, "VOLUME_CONTROL", "Remote volume control", "SIGNALS", "CONTROL", MAKER, LOGIC,
     fixed((POT, "OUT", 1, ("Volume",)))),
    (70013, "NETWORK_LOGIC_DEVICE", "Network logic device", "SIGNALS", "LOGICS", MAKER, NETWORK,
     fixed((NETWORK_LOGIC, "IN", 1, ()), (NETWORK_LOGIC, "OUT", 1, ()))),
    (70014, "NETWORK_CONTROL_DEVICE", "Network control device", "SIGNALS", "CONTROL", MAKER, NETWORK,
     fixed((NETWORK_CONTROL, "IN", 1, ()), (NETWORK_CONTROL, "OUT", 1, ()))),
    (70015, "IMAGE", "Image", "IMAGE_ELEMENTS", "", MAKER, "", None),
    (70016, "LINE", "Line", "DRAWING_ELEMENTS", "", MAKER, "", NO_POINTS),
    (70017, "ELLIPSE", "Ellipse", "DRAWING_ELEMENTS", "", MAKER, "", NO_POINTS),
    (70018, "SYSTEM_DANTE_IO_TRANSCEIVER", "Dante transmitter and receiver", "SIGNALS", "DANTE_INTERFACE", MAKER, DANTE,
     IO([(PER_INPUT_GROUP, NETWORK_AUDIO, "IN", 1, []), (PER_OUTPUT_GROUP, NETWORK_AUDIO, "OUT", 1, [])],
        in_counts="1_TO_64", out_counts="1_TO_64")),
    (70019, "SYSTEM_DANTE_IO_TRANSMITTER", "Dante transmitter", "SIGNALS", "DANTE_INTERFACE", MAKER, DANTE,
     IO([(PER_OUTPUT_GROUP, NETWORK_AUDIO, "OUT", 1, [])], out_counts="1_TO_64")),
    (70020, "SYSTEM_DANTE_IO_RECEIVER", "Dante receiver", "SIGNALS", "DANTE_INTERFACE", MAKER, DANTE,
     IO([(PER_INPUT_GROUP, NETWORK_AUDIO, "IN", 1, [])], in_counts="1_TO_64")),
)

# Passive loudspeakers, 75000 up: (NAME, DESC).
SPEAKERS = (
    ("CEILING_SPEAKER_4", "Ceiling loudspeaker 4 inch"), ("CEILING_SPEAKER_6", "Ceiling loudspeaker 6.5 inch"),
    ("CEILING_SPEAKER_8", "Ceiling loudspeaker 8 inch"), ("WALL_SPEAKER_5", "Wall loudspeaker 5 inch"),
    ("WALL_SPEAKER_8", "Wall loudspeaker 8 inch"), ("PENDANT_SPEAKER", "Pendant loudspeaker"),
    ("COLUMN_SPEAKER", "Column loudspeaker"), ("LINE_ARRAY_SPEAKER", "Line array element"),
    ("HORN_SPEAKER", "Horn loudspeaker"), ("OUTDOOR_SPEAKER", "Outdoor loudspeaker"),
    ("TWO_WAY_SPEAKER_12", "Two-way loudspeaker 12 inch"), ("TWO_WAY_SPEAKER_15", "Two-way loudspeaker 15 inch"),
    ("SUBWOOFER_12", "Subwoofer 12 inch"), ("SUBWOOFER_18", "Subwoofer 18 inch"), ("STAGE_MONITOR", "Stage monitor"),
)

# Microphones and sources, 76000 up: (NAME, DESC, CAT1, image, outputs).
SOURCES = (
    ("HANDHELD_MIC", "Handheld microphone", "MIC", MIC, 1), ("VOCAL_CONDENSER_MIC", "Vocal condenser microphone", "MIC", MIC, 1),
    ("GOOSENECK_MIC", "Gooseneck microphone", "MIC", MIC, 1), ("BOUNDARY_MIC", "Boundary microphone", "MIC", MIC, 1),
    ("LAVALIER_MIC", "Lavalier microphone", "MIC", MIC, 1), ("HEADSET_MIC", "Headset microphone", "MIC", MIC, 1),
    ("CEILING_MIC", "Ceiling microphone", "MIC", MIC, 1), ("SHOTGUN_MIC", "Shotgun microphone", "MIC", MIC, 1),
    ("INSTRUMENT_MIC", "Instrument microphone", "MIC", MIC, 1), ("PAGING_MIC", "Paging microphone", "MIC", MIC, 1),
    ("TABLE_MIC", "Table microphone", "MIC", MIC, 1), ("STEREO_MIC", "Stereo microphone", "MIC", MIC, 2),
    ("WIRELESS_RECEIVER_1", "Wireless microphone receiver, 1 channel", "MIC", MIC, 1),
    ("WIRELESS_RECEIVER_2", "Wireless microphone receiver, 2 channels", "MIC", MIC, 2),
    ("WIRELESS_RECEIVER_4", "Wireless microphone receiver, 4 channels", "MIC", MIC, 4),
    ("CD_PLAYER", "CD player", "MEDIA_CENTER", AUDIO, 2), ("MEDIA_PLAYER", "Media player", "MEDIA_CENTER", AUDIO, 2),
    ("TUNER", "Radio tuner", "MEDIA_CENTER", AUDIO, 2), ("STREAMING_PLAYER", "Streaming player", "MEDIA_CENTER", AUDIO, 2),
    ("BACKGROUND_MUSIC_PLAYER", "Background music player", "MEDIA_CENTER", AUDIO, 2),
    ("COMPUTER_AUDIO", "Computer audio output", "MEDIA_CENTER", AUDIO, 2), ("LAPTOP_INPUT", "Laptop input", "MEDIA_CENTER", AUDIO, 2),
    ("TV_AUDIO", "Television audio output", "MEDIA_CENTER", AUDIO, 2), ("TURNTABLE", "Turntable", "MEDIA_CENTER", AUDIO, 2),
    ("DI_BOX", "DI box", "MEDIA_CENTER", AUDIO, 1), ("INSTRUMENT_AMP", "Instrument amplifier output", "MEDIA_CENTER", AUDIO, 1),
    ("VIDEO_CODEC", "Video conferencing codec", "CONFERENCING", AUDIO, 2),
    ("TELEPHONE_INTERFACE", "Telephone interface", "CONFERENCING", AUDIO, 1),
    ("MESSAGE_PLAYER", "Message player", "SPECIAL_PURPOSE", AUDIO, 1),
    ("TONE_GENERATOR", "Tone and alarm generator", "SPECIAL_PURPOSE", AUDIO, 1),
)

# Amplifiers, 77000 up: (NAME, DESC, channels).
AMPLIFIERS = (
    ("AMPLIFIER_1CH", "Amplifier, 1 channel", 1), ("AMPLIFIER_2CH", "Amplifier, 2 channels", 2),
    ("AMPLIFIER_4CH", "Amplifier, 4 channels", 4), ("AMPLIFIER_8CH", "Amplifier, 8 channels", 8),
    ("AMPLIFIER_100V_2CH", "Constant voltage amplifier, 2 channels", 2),
)

NETWORK_SWITCH = (78000, "NETWORK_SWITCH_POE24", "Network switch, 24 ports with PoE", "NETWORK", "", MAKER,
                  "device_ethsw_poe24_png", fixed((ETHERNET, "INOUT", 24, [])))


def components():
    rows = list(GENERIC_BOXES)
    rows += [(75000 + k, name, desc, "SPEAKER", "", GENERIC_MAKER, SPEAKER, fixed((SYSTEM_AUDIO, "IN", 1, ("In",))))
             for k, (name, desc) in enumerate(SPEAKERS)]
    for k, (name, desc, cat1, image, outputs) in enumerate(SOURCES):
        labels = ("Left", "Right") if outputs == 2 else ()
        rows.append((76000 + k, name, desc, cat1, "", GENERIC_MAKER, image, fixed((SYSTEM_AUDIO, "OUT", outputs, labels))))
    rows += [(77000 + k, name, desc, "AMPLIFIER", "", GENERIC_MAKER, AMPLIFIER, amplifier_points(n))
             for k, (name, desc, n) in enumerate(AMPLIFIERS)]
    rows.append(NETWORK_SWITCH)
    return rows


def definitions():
    return [Definition(i, name, desc, [("CAT1", cat1), ("CAT2", cat2), ("MANUFACTURER", maker),
                                       ("DISPLAY_ORDER", str(order)), ("IMAGE", image), ("DRAG_CUR", image),
                                       ("DRAG_TYPE", DRAG_SYSTEM)], io=io)
            for order, (i, name, desc, cat1, cat2, maker, image, io) in enumerate(components())]
