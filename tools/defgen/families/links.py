"""Link kinds: the base kinds and one kind per linked point type."""

from defxml import plain_definitions

DOCUMENT = "KelvanLinkConf.xml"
COMMENT = "Link kinds; a point of type t draws the link of its kind"

# (ID, NAME, DESC)
LINKS = (
    (90000, "BASE_LINK", "Link"),
    (90001, "DSP_LINK", "DSP schematic link"),
    (90002, "SYSTEM_LINK", "System view cable"),
    (90003, "CTL_LINK", "Control logic link"),
    (290000, "LOCAL_AUDIO_LINK", "Local audio link"),
    (290001, "LOCAL_LOGIC_LINK", "Local logic link"),
    (290002, "NETWORK_AUDIO_LINK", "Network audio (Dante) cable"),
    (290003, "NETWORK_LOGIC_LINK", "Network logic cable"),
    (290004, "SYSTEM_AUDIO_LINK", "Audio cable"),
    (290005, "SYSTEM_LOGIC_LINK", "Logic cable"),
    (290006, "LOCAL_CONTROL_LINK", "Local control link"),
    (290007, "NETWORK_CONTROL_LINK", "Network control cable"),
    (290008, "SYSTEM_CONTROL_LINK", "Control voltage cable"),
    (290009, "SYSTEM_ETHERNET_LINK", "Ethernet cable"),
    (290010, "SYSTEM_RS232_LINK", "RS-232 cable"),
    (290011, "SYSTEM_RS485_LINK", "RS-485 cable"),
    (290012, "SYSTEM_POT_LINK", "Potentiometer cable"),
    (290013, "SYSTEM_DANTE_CONNECTION_DETAIL_LINK", "Dante connection"),
    (290014, "CTL_LOGIC_LINK", "Control logic link"),
    (290015, "CTL_NUMERIC_LINK", "Control numeric link"),
    (290016, "CTL_BYTE_STREAM_LINK", "Control byte stream link"),
    (290017, "SYSTEM_USB_LINK", "USB cable"),
)


def definitions():
    return plain_definitions(LINKS, "LINK")
