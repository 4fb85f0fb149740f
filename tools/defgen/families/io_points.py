"""IO point kinds: the base kinds and one kind per point type (ID 280000 + type)."""

from defxml import plain_definitions

DOCUMENT = "KelvanIOConf.xml"
COMMENT = "IO point kinds; the point of type t is built from the definition with ID 280000 + t"

# (ID, NAME, DESC)
IO_POINTS = (
    (80000, "BASE_IO", "IO point"),
    (80001, "DSP_IO", "DSP schematic IO point"),
    (80002, "SYSTEM_IO", "System view port"),
    (80003, "CTL_IO", "Control logic IO point"),
    (280000, "LOCAL_AUDIO_IO", "Local audio"),
    (280001, "LOCAL_LOGIC_IO", "Local logic"),
    (280002, "NETWORK_AUDIO_IO", "Network audio (Dante)"),
    (280003, "NETWORK_LOGIC_IO", "Network logic"),
    (280004, "SYSTEM_AUDIO_IO", "System audio"),
    (280005, "SYSTEM_LOGIC_IO", "System logic"),
    (280006, "LOCAL_CONTROL_IO", "Local control"),
    (280007, "NETWORK_CONTROL_IO", "Network control"),
    (280008, "SYSTEM_CONTROL_IO", "System control voltage"),
    (280009, "SYSTEM_ETHERNET_IO", "Ethernet port"),
    (280010, "SYSTEM_RS232_IO", "RS-232 port"),
    (280011, "SYSTEM_RS485_IO", "RS-485 port"),
    (280012, "SYSTEM_POT_IO", "Potentiometer input"),
    (280013, "SYSTEM_DANTE_CONNECTION_DETAIL_IO", "Dante connection detail"),
    (280014, "SYSTEM_HW_CARD_AUDIO_IO", "Card audio channel"),
    (280015, "SYSTEM_HW_CARD_LOGIC_IO", "Card logic channel"),
    (280016, "SYSTEM_HW_CARD_CONTROL_IO", "Card control channel"),
    (280017, "CTL_LOGIC_IO", "Control logic value"),
    # The names of types 18 to 20 follow the point type table; the factory builds these IDs
    # by number as a numeric, a byte-stream and a USB point, which the descriptions say.
    (280018, "CTL_PERCENTAGE_IO", "Control numeric value"),
    (280019, "CTL_NUMERIC_IO", "Control byte stream"),
    (280020, "CTL_BYTE_STREAM_IO", "USB port"),
    # Not built by the object factory; the USB port is built by object ID 280020.
    (280021, "SYSTEM_USB_IO", "USB port (reserved)"),
)


def definitions():
    return plain_definitions(IO_POINTS, "IO")
