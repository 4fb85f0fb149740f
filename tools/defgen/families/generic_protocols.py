"""Generic protocols: how the console talks to devices of other makers.

One protocol per kind of device that the 3rd-party device document holds (projectors,
displays, cameras, switchers, players, relays ...), each a complete description: transport
and ports, framing, key and device parameters, lookup tables and messages with their fields
and processing proxies. The names are neutral: the protocols are written for this console and
follow no maker's product.

Every protocol is written in the form in which the protocol reader writes it back (attributes
it writes, in its order; table and message IDs below 101, so that file order is map order),
so that a protocol read from this document and saved in the user's protocol file loses
nothing. The writer's rules that matter here:
- FIELD: PARAM_NUM only on key fields; WIDTH unless variable (-1); TERM_BYTE and the
  terminator flags only on variable-width text fields; CS_TYPE on checksum fields and where
  not 0; DEFINED_V only where it gives bytes;
- PROCESS_PROXY: its ID is its place among all children of its message;
- the process list is every incoming message, in ID order.
"""

from catalog import GENERIC_MAKER, PROTOCOL, FIRST_PROTOCOL_ID, LAST_PROTOCOL_ID
from defxml import Definition, Element, GenerationError

DOCUMENT = "KelvanGenericProtocolConf.xml"
COMMENT = "Generic protocols of other makers' devices: transport, framing, tables and messages"

# Field data types (FIELD_D_TYPE) used here.
BINARY, U8, U16, U32, I16 = 0, 10, 11, 12, 15
TEXT, ASCII_DOUBLE, ASCII_INT = 30, 34, 35
CHECKSUM = 100
TEXT_TYPES = range(30, 36)

# Key and device parameter data types (PARAM_ID_D_TYPE) used here.
P_U8, P_I32, P_TEXT = 2, 8, 12

# Checksum types: the sum of the bytes, CRC-16, exclusive or.
CS_SUM, CS_CRC16, CS_XOR = 0, 2, 3

OUT, IN = 0, 1
CR, CRLF, ETX = "0d", "0d 0a", "03"

# Maps bucket order onto ascending order only below the maps' first bucket count.
MAP_BUCKETS = 101


def _flag(value):
    return "TRUE" if value else None


class F:
    """One FIELD: its data type, width (-1 variable) and where its bytes come from."""

    def __init__(self, dtype, width=-1, defined=None, key=None, device_key=None, value=False, proxy=None,
                 udp_port=False, sequence=False, little=False, write_term=False, read_term=False, term=CR,
                 fmt=None, decimals=0, cs_req=False, cs_type=0, validate=False, table=-1):
        self.__dict__.update(locals())
        del self.__dict__["self"]

    def element(self, number):
        variable_text = self.dtype in TEXT_TYPES and self.width <= 0
        entry = self.key if self.key is not None else self.device_key
        attrs = [("ID", str(number)), ("IS_KEY", _flag(self.key is not None)),
                 ("IS_DEVICE_KEY", _flag(self.device_key is not None)), ("IS_VALUE", _flag(self.value)),
                 ("IS_PROXY", _flag(self.proxy is not None)), ("IS_DYNAMIC_UDP_PORT", _flag(self.udp_port)),
                 ("IS_SEQUENCE_NUMBER", _flag(self.sequence)),
                 ("PARAM_NUM", str(entry) if entry is not None else None),
                 ("WIDTH", str(self.width) if self.width != -1 else None), ("BYTE_ORDER_LE", _flag(self.little)),
                 ("WRITE_TERM", _flag(variable_text and self.write_term)),
                 ("READ_TERM", _flag(variable_text and self.read_term)),
                 ("TERM_BYTE", self.term if variable_text else None), ("STR_FORMAT", self.fmt),
                 ("FIELD_D_TYPE", str(self.dtype)), ("CS_REQ", _flag(self.cs_req)),
                 ("CS_TYPE", str(self.cs_type) if self.dtype == CHECKSUM or self.cs_type else None),
                 ("VALUE_NUM_DEC", str(self.decimals) if self.decimals else None), ("VALIDATE", _flag(self.validate)),
                 ("STRING_LOOKUP_TABLE", str(self.table) if self.table >= 0 else None),
                 ("DEFINED_V", self.defined)]
        if self.width == 0:
            raise GenerationError("field %d: a variable width is written -1" % number)
        children = []
        if self.proxy is not None:
            children = [Element("FIELD_PROXY", [], [_hardcoded(e) for e in self.proxy])]
        return Element("FIELD", attrs, children)


def _hardcoded(entry):
    number, dtype, value = entry
    width = len(value) if dtype in TEXT_TYPES else len(value.split())
    return Element("HARDCODE_PARAM_ID", [("PARAM_KEY_NUM", str(number)), ("FIELD_D_TYPE", str(dtype)),
                                         ("HARDCODED_VALUE", value), ("VALUE_WIDTH", str(width))])


class P:
    """A PROCESS_PROXY: which fields give the key entries and the value of an incoming
    message, and the key entries it fixes (entry, data type, value). The key fields fill the
    entries that no fixed value gives, in entry order; KEY_FIELDS names a field for every
    entry, -1 for a fixed one, since the reader takes its n-th number for entry n."""

    def __init__(self, value_field, key_fields=(), hardcoded=(), create=True, mask=0, shift=0):
        self.value_field, self.key_fields, self.hardcoded = value_field, key_fields, hardcoded
        self.create, self.mask, self.shift = create, mask, shift

    def entry_fields(self):
        fixed = {entry for entry, _, _ in self.hardcoded}
        fields, given = [], list(self.key_fields)
        for entry in range(len(fixed) + len(given)):
            fields.append(-1 if entry in fixed else given.pop(0))
        if given:
            raise GenerationError("a processing proxy fixes an entry beyond its key")
        return fields

    def element(self, position):
        return Element("PROCESS_PROXY", [
            ("ID", str(position)), ("KEY_FIELDS", " ".join(str(k) for k in self.entry_fields())),
            ("VALUE_FIELD", str(self.value_field)), ("CREATE_PROXY_IF_NEEDED", _flag(self.create)),
            ("VALUE_BIT_MASK", "0x%02x" % self.mask if self.mask else None),
            ("VALUE_BIT_SHIFT", str(self.shift) if self.shift else None)],
            [_hardcoded(e) for e in self.hardcoded])


class M:
    """A MSG: outgoing (OUT) or incoming (IN), its fields and processing proxies."""

    def __init__(self, mid, name, desc, direction, fields, proxies=(), lookup=-1):
        self.mid, self.name, self.desc, self.direction = mid, name, desc, direction
        self.fields, self.proxies, self.lookup = list(fields), list(proxies), lookup

    def element(self):
        children = [f.element(n) for n, f in enumerate(self.fields)]
        children += [p.element(len(self.fields) + n) for n, p in enumerate(self.proxies)]
        for p in self.proxies:
            if not 0 <= p.value_field < len(self.fields) or any(k >= len(self.fields) for k in p.entry_fields()):
                raise GenerationError("message %d: a proxy names a field it does not have" % self.mid)
        return Element("MSG", [("ID", str(self.mid)), ("NAME", self.name), ("DESC", self.desc),
                               ("LOOKUP_TABLE", str(self.lookup) if self.lookup >= 0 else None),
                               ("IN_OUT", str(self.direction))], children)


class Protocol:
    """One protocol definition. transport: "tcp" or "udp"; frame: 1 start and stop bytes,
    2 stop bytes, 0 each datagram one message."""

    def __init__(self, key, name, desc, category, port, messages, transport="tcp", keep=True, local_port=0,
                 server_port=0, frame=2, start="", stop=CR, keys=(), device=(), value_tables=(),
                 string_tables=(), start_messages=(), periodic=()):
        self.__dict__.update(locals())
        del self.__dict__["self"]

    def definition(self):
        ids = [m.mid for m in self.messages]
        tables = [t[0] for t in self.value_tables] + [t[0] for t in self.string_tables]
        if len(set(ids)) != len(ids) or any(not 0 < i < MAP_BUCKETS for i in ids + tables):
            raise GenerationError("%s: message and table IDs must be unique and below %d" % (self.name, MAP_BUCKETS))
        value_ids = {t[0] for t in self.value_tables}
        string_ids = {t[0] for t in self.string_tables}
        looked_up = {m.lookup for m in self.messages if m.lookup >= 0}
        named = {f.table for m in self.messages for f in m.fields if f.table >= 0}
        if looked_up != value_ids or named != string_ids:
            raise GenerationError("%s: every table is used and every table a message names exists" % self.name)
        for ref in list(self.start_messages) + [p[0] for p in self.periodic]:
            if (ref if isinstance(ref, int) else ref[0]) not in ids:
                raise GenerationError("%s: an out message names no message" % self.name)

        tcp = self.transport == "tcp"
        incoming = sorted(m.mid for m in self.messages if m.direction == IN)
        attrs = [("CAT1", "PROTOCOL"), ("CAT2", self.category), ("MANUFACTURER", GENERIC_MAKER),
                 ("REMOTE_PORT", str(self.port)), ("TRANSPORT", "0" if tcp else "1")]
        if tcp:
            attrs.append(("TCP_KEEP", _flag(self.keep)))
        else:
            attrs += [("LOCAL_UDP_PORT", str(self.local_port)), ("UDP_SERVER_PORT", str(self.server_port)),
                      ("NEED_UDP_SERVER", _flag(self.server_port != 0))]
        attrs.append(("FRAME_TYPE", str(self.frame)))
        if self.frame == 1:
            attrs.append(("START_BYTES", self.start))
        if self.frame in (1, 2):
            attrs.append(("STOP_BYTES", self.stop))
        attrs.append(("PROCESS_MESSAGE_ID_LIST", " ".join(str(i) for i in incoming) or None))

        children = []
        periodic_tag = "TCP_PERIODIC_MESSAGE" if tcp else "UDP_PERIODIC_MESSAGE"
        if self.start_messages:
            children.append(Element("TCP_START_MESSAGE", [], [_out(m, -1, 200) for m in self.start_messages]))
        if self.periodic:
            children.append(Element(periodic_tag, [], [_out(m, period, 100, offset) for m, period, offset in self.periodic]))
        children += [_parameter("KEY_PARAM_ID", n, p) for n, p in enumerate(self.keys)]
        children += [_parameter("DEVICE_PARAM_ID", n, p) for n, p in enumerate(self.device)]
        children += [_value_table(t) for t in sorted(self.value_tables)]
        children += [_string_table(t) for t in sorted(self.string_tables)]
        children += [m.element() for m in sorted(self.messages, key=lambda m: m.mid)]
        return Definition(PROTOCOL[self.key], self.name, self.desc, attrs, children=children)


def _out(message_id, period, gap, offset=-1):
    return Element("OUT_MESSAGE", [("MESSAGE_ID", str(message_id)),
                                   ("PERIODIC_TIME", str(period) if period != -1 else None),
                                   ("MSG_SEND_GAP", str(gap)),
                                   ("MSG_START_OFFSET", str(offset) if offset != -1 else None)])


def _parameter(tag, number, parameter):
    dtype, name, default = parameter
    return Element(tag, [("ID", str(number)), ("PARAM_ID_D_TYPE", str(dtype)), ("NAME", name), ("DEFAULT", default)])


def _value_table(table):
    table_id, decimals, entries = table
    devices = [e[0] for e in entries]
    if len(set(devices)) != len(devices):
        raise GenerationError("value table %d gives a device value twice" % table_id)
    return Element("VALUE_TABLE", [("TABLE_ID", str(table_id)), ("NUM_DECIMAL", str(decimals))],
                   [Element("ENTRY", [("DSP", str(d)), ("UI", str(u)), ("DS", s)]) for d, u, s in entries])


def _string_table(table):
    table_id, entries = table
    if len({t for t, _ in entries}) != len(entries) or len({v for _, v in entries}) != len(entries):
        raise GenerationError("string table %d gives a text or a value twice" % table_id)
    return Element("STRING_TO_INT_TABLE", [("TABLE_ID", str(table_id))],
                   [Element("ENTRY", [("DSP_STR", t), ("DSP_INT", str(v))]) for t, v in entries])


# ---------------------------------------------------------------------------------------------
# Text protocols: a command word, an optional index, a value, a line end. Key entry 0 is the
# command word, entry 1 the index (input, output, zone, preset ...).

# The index is a 32-bit entry: a reply's index is a decimal text, which is read as one.
TEXT_KEYS = ((P_TEXT, "Command", ""), (P_I32, "Index", "1"))


def _text_value(form, outgoing, term):
    """The value field of a text command: "int", "float:<decimals>", "onoff" or a string table
    number; "int@<table>" is an integer that the value table of that number maps."""
    reading = dict(read_term=not outgoing, term=term)
    form = form.split("@")[0]
    if form == "int":
        return F(ASCII_INT, value=True, fmt="%d", **reading)
    if form.startswith("float:"):
        decimals = int(form[6:])
        return F(ASCII_DOUBLE, value=True, fmt="%.*f".replace("*", str(decimals)), decimals=decimals, **reading)
    if form == "onoff":
        return F(TEXT, value=True, table=ONOFF_TABLE[0], **reading)
    return F(TEXT, value=True, table=int(form), **reading)


ONOFF_TABLE = (1, (("OFF", 0), ("ON", 1)))


def text_commands(commands, line_end=CR, separator=" ", reply_separator="="):
    """Messages of a line protocol from (name, word, value form, indexed, query) rows.

    A row with a value form makes a set message "WORD[ n] value", and, when it may be queried,
    a query "WORD?[ n]" and the reply "WORD[ n]=value" with its proxy; a row without one is an
    action "WORD". Message IDs follow the rows: set 3k+1, query 3k+2, reply 3k+3."""
    # A reply's last field ends at the first byte of the line end.
    term_byte = line_end.split()[0]
    messages = []
    for row, (name, word, value, indexed, query) in enumerate(commands):
        first = 3 * row + 1
        end = F(BINARY, width=len(line_end.split()), defined=line_end)
        # A number field is written without a terminator, so the separator after the index is
        # a field of its own.
        index_out = ([F(ASCII_INT, key=1, fmt="%d"), F(TEXT, width=len(separator), defined=separator)]
                     if indexed else [])
        if value is None:
            action = word + separator if indexed else word
            messages.append(M(first, name, name, OUT, [F(TEXT, width=len(action), defined=action)] + index_out[:1] + [end]))
            continue
        head = word + separator
        lookup = int(value.split("@")[1]) if "@" in value else -1
        messages.append(M(first, "Set " + name, "Sets " + name.lower(), OUT,
                          [F(TEXT, width=len(head), defined=head)] + index_out
                          + [_text_value(value, True, term_byte), end], lookup=lookup))
        if not query:
            continue
        asked = word + "?" + (separator if indexed else "")
        ask_index = [F(ASCII_INT, key=1, fmt="%d")] if indexed else []
        messages.append(M(first + 1, "Get " + name, "Asks for " + name.lower(), OUT,
                          [F(TEXT, width=len(asked), defined=asked)] + ask_index + [end], lookup=lookup))
        reply_head = word + (separator if indexed else reply_separator)
        fields = [F(TEXT, width=len(reply_head), defined=reply_head, validate=True)]
        keys = ()
        if indexed:
            # The index ends at the separator, which is a field of its own, so that the
            # description writes the reply a device sends as well as reads it.
            fields.append(F(ASCII_INT, key=1, fmt="%d", term="%02x" % ord(reply_separator)))
            fields.append(F(TEXT, width=len(reply_separator), defined=reply_separator, validate=True))
            keys = (1,)
        fields.append(_text_value(value, False, term_byte))
        messages.append(M(first + 2, name + " Reply", "Reports " + name.lower(), IN, fields,
                          [P(len(fields) - 1, keys, ((0, TEXT, word),))], lookup=lookup))
    return messages


def text_protocol(key, name, desc, category, port, commands, tables=(), string_tables=(), line_end=CR,
                  poll=None, login=False, **options):
    messages = text_commands(commands, line_end)
    device = ()
    start = ()
    if login:
        # The device asks for its password first; the login goes out when a connection opens.
        login_id = 3 * len(commands) + 1
        messages.append(M(login_id, "Login", "Sends the device password", OUT,
                          [F(TEXT, width=6, defined="LOGIN "), F(TEXT, device_key=0), F(BINARY, width=len(line_end.split()), defined=line_end)]))
        device = ((P_TEXT, "Password", ""),)
        start = (login_id,)
    periodic = ()
    if poll is not None:
        periodic = ((3 * poll + 2, 10000, 500),)
    stop = line_end
    on_off = (ONOFF_TABLE,) if any(row[2] == "onoff" for row in commands) else ()
    protocol = Protocol(key, name, desc, category, port, messages, keys=TEXT_KEYS, device=device,
                        value_tables=tables, string_tables=on_off + tuple(string_tables),
                        start_messages=start, periodic=periodic, frame=2, stop=stop, **options)
    # The rows stay with the protocol: the control pages of its devices are laid out from them.
    protocol.style, protocol.rows = "text", tuple(commands)
    return protocol


# ---------------------------------------------------------------------------------------------
# Binary protocols: a start byte, the device address, a command byte, an index, a 16-bit value,
# a checksum over address to value and a stop byte. Key entry 0 is the command byte, entry 1
# the index; device entry 0 the address set on the device.

BINARY_KEYS = ((P_U8, "Command", "1"), (P_U8, "Index", "1"))
ADDRESS = ((P_U8, "Device Address", "1"),)


def binary_commands(commands, start="aa", stop="55", cs_type=CS_SUM, reply_bit=0x80, signed=False):
    """Messages of a framed binary protocol from (name, command byte, reply[, value table]) rows:
    a write message 2k+1 and, when the device answers, the reply 2k+2, whose command byte
    carries the reply bit."""
    value_type = I16 if signed else U16
    messages = []
    for row, (name, code, reply, *table) in enumerate(commands):
        lookup = table[0] if table else -1
        body = dict(cs_req=True, cs_type=cs_type)
        fields = [F(BINARY, width=1, defined=start), F(U8, width=1, device_key=0, **body),
                  F(U8, width=1, defined=str(code), **body), F(U8, width=1, key=1, **body),
                  F(value_type, width=2, value=True, **body), F(CHECKSUM, width=1, cs_type=cs_type),
                  F(BINARY, width=1, defined=stop)]
        messages.append(M(2 * row + 1, name, "Writes " + name.lower(), OUT, fields, lookup=lookup))
        if not reply:
            continue
        answer = code | reply_bit
        fields = [F(BINARY, width=1, defined=start, validate=True), F(U8, width=1, **body),
                  F(U8, width=1, defined=str(answer), validate=True, **body), F(U8, width=1, key=1, **body),
                  F(value_type, width=2, value=True, **body), F(CHECKSUM, width=1, cs_type=cs_type),
                  F(BINARY, width=1, defined=stop)]
        messages.append(M(2 * row + 2, name + " Reply", "Reports " + name.lower(), IN, fields,
                          [P(4, (3,), ((0, U8, "%02x" % code),))], lookup=lookup))
    return messages


def binary_protocol(key, name, desc, category, port, commands, start="aa", stop="55", cs_type=CS_SUM,
                    tables=(), poll=None, signed=False, **options):
    messages = binary_commands(commands, start, stop, cs_type, signed=signed)
    periodic = ((2 * poll + 1, 5000, 200),) if poll is not None else ()
    protocol = Protocol(key, name, desc, category, port, messages, frame=1, start=start, stop=stop,
                        keys=BINARY_KEYS, device=ADDRESS, value_tables=tables, periodic=periodic, **options)
    protocol.style, protocol.rows = "binary", tuple(commands)
    return protocol


# ---------------------------------------------------------------------------------------------
# Tables shared by several protocols.

def _gain_table(table_id, low, high, step):
    """Device gain in tenths of a dB against a control position from 0, shown in dB."""
    values = range(low, high + 1, step)
    return (table_id, 1, [(v, n, "%.1f dB" % (v / 10.0)) for n, v in enumerate(values)])


def _choice_table(table_id, names, first_device_value=1):
    return (table_id, 0, [(first_device_value + n, n, text) for n, text in enumerate(names)])


INPUTS = ("HDMI 1", "HDMI 2", "DisplayPort", "HDBaseT", "VGA", "Network")
PICTURE = ("Standard", "Presentation", "Cinema", "Dynamic", "sRGB")
ZONES_GAIN = _gain_table(10, -800, 100, 50)
INPUT_NAMES = (2, tuple((n.replace(" ", ""), k + 1) for k, n in enumerate(INPUTS)))
STATE_NAMES = (3, (("STANDBY", 0), ("WARMING", 1), ("ON", 2), ("COOLING", 3), ("ERROR", 4)))


def _audio_rows(indexed=True):
    return [("Gain", "GAIN", "int@10", indexed, True), ("Mute", "MUTE", "onoff", indexed, True),
            ("Preset", "PRESET", "int", False, True)]


PROTOCOLS = (
    text_protocol("dante_device", "DANTE-DEVICE-CONTROL", "Dante device: gain, mute and identify by channel", "AUDIO", 4440,
                  _audio_rows() + [("Identify", "IDENTIFY", None, False, False)], tables=(ZONES_GAIN,), poll=0),
    text_protocol("audio_processor", "AUDIO-DSP-TEXT", "Audio processor: gain, mute, presets and meters by channel", "AUDIO", 4450,
                  _audio_rows() + [("Level", "LEVEL", "int@10", True, True), ("Route", "ROUTE", "int", True, True)],
                  tables=(ZONES_GAIN,), poll=3, login=True),
    binary_protocol("amplifier", "AMPLIFIER-BINARY", "Amplifier: power, channel gain, mute and temperature", "AUDIO", 5010,
                    [("Power", 0x01, True), ("Channel Gain", 0x10, True, 11), ("Channel Mute", 0x11, True),
                     ("Temperature", 0x20, True), ("Protect Reset", 0x30, False)],
                    tables=(_gain_table(11, -900, 0, 100),), poll=3, signed=True),
    text_protocol("mixer", "MIXER-TEXT", "Mixer: fader, mute, aux sends and scenes", "AUDIO", 4460,
                  [("Fader", "FADER", "int@10", True, True), ("Mute", "MUTE", "onoff", True, True),
                   ("Aux Send", "AUX", "int@10", True, True), ("Scene", "SCENE", "int", False, True)],
                  tables=(ZONES_GAIN,), poll=0),
    text_protocol("wireless_receiver", "WIRELESS-RX-TEXT", "Wireless receiver: gain, frequency, battery and signal", "AUDIO", 2202,
                  [("Gain", "GAIN", "int", True, True), ("Frequency", "FREQ", "float:3", True, True),
                   ("Battery", "BATT", "int", True, True), ("RF Level", "RF", "int", True, True),
                   ("Mute", "MUTE", "onoff", True, True)], poll=2),
    text_protocol("conferencing", "CONFERENCE-TEXT", "Conference system: microphones, speaker queue and volume", "AUDIO", 9760,
                  [("Microphone", "MIC", "onoff", True, True), ("Volume", "VOL", "int", False, True),
                   ("Mode", "MODE", "int", False, True), ("Clear Queue", "CLEARQ", None, False, False)], poll=1, login=True),
    text_protocol("matrix_switcher", "MATRIX-SWITCHER-TEXT", "Matrix switcher: route inputs to outputs, presets", "VIDEO", 23,
                  [("Route", "ROUTE", "int", True, True), ("Audio Route", "AROUTE", "int", True, True),
                   ("Recall Preset", "RECALL", "int", False, False), ("Video Mute", "VMUTE", "onoff", True, True)],
                  line_end=CRLF, poll=0),
    text_protocol("projector", "PROJECTOR-TEXT", "Projector: power, input, shutter, picture mode and lamp hours", "VIDEO", 4400,
                  [("Power", "POWER", "onoff", False, True), ("Input", "INPUT", "2", False, True),
                   ("Shutter", "SHUTTER", "onoff", False, True), ("Picture Mode", "PICTURE", "int@20", False, True),
                   ("Lamp Hours", "LAMP", "int", False, True), ("State", "STATE", "3", False, True)],
                  tables=(_choice_table(20, PICTURE),), string_tables=(INPUT_NAMES, STATE_NAMES), poll=5),
    binary_protocol("display", "DISPLAY-BINARY", "Display: power, input, volume, mute and picture", "VIDEO", 5020,
                    [("Power", 0x11, True), ("Input", 0x14, True, 21), ("Volume", 0x12, True), ("Mute", 0x13, True),
                     ("Picture Mode", 0x18, True, 22), ("Backlight", 0x19, True)],
                    start="a5", stop="5a", cs_type=CS_XOR, tables=(_choice_table(21, INPUTS), _choice_table(22, PICTURE)), poll=0),
    binary_protocol("ptz_camera_ip", "PTZ-CAMERA-BINARY", "PTZ camera: presets, zoom, focus and power over the network", "VIDEO", 5678,
                    [("Power", 0x01, True), ("Recall Preset", 0x02, False), ("Store Preset", 0x03, False),
                     ("Zoom", 0x04, True), ("Focus", 0x05, True), ("Auto Focus", 0x06, True), ("Tracking", 0x07, True)],
                    start="c0", stop="cf", poll=0),
    binary_protocol("ptz_camera_serial", "PTZ-CAMERA-SERIAL-BINARY", "PTZ camera on a serial bus through a serial gateway", "VIDEO", 4001,
                    [("Power", 0x01, True), ("Recall Preset", 0x02, False), ("Store Preset", 0x03, False),
                     ("Pan Speed", 0x08, False), ("Tilt Speed", 0x09, False), ("Zoom", 0x04, True)],
                    start="a0", stop="af", cs_type=CS_XOR),
    text_protocol("media_player", "MEDIA-PLAYER-TEXT", "Media player: transport, track, volume and repeat", "MEDIA", 9993,
                  [("Play", "PLAY", None, False, False), ("Stop", "STOP", None, False, False),
                   ("Pause", "PAUSE", None, False, False), ("Track", "TRACK", "int", False, True),
                   ("Volume", "VOL", "int", False, True), ("Repeat", "REPEAT", "onoff", False, True)], poll=3),
    text_protocol("relay_controller", "RELAY-CONTROLLER-TEXT", "Relay controller: relays, pulses and logic inputs", "CONTROL", 4998,
                  [("Relay", "RELAY", "onoff", True, True), ("Pulse", "PULSE", "int", True, False),
                   ("Input", "INPUT", "onoff", True, True)], poll=2),
    text_protocol("power_distribution", "POWER-DISTRIBUTION-TEXT", "Switched power: outlets, sequence and load current", "CONTROL", 4999,
                  [("Outlet", "OUTLET", "onoff", True, True), ("Sequence Up", "SEQUP", None, False, False),
                   ("Sequence Down", "SEQDOWN", None, False, False), ("Current", "CURRENT", "float:2", False, True)], poll=3),
    binary_protocol("serial_gateway", "SERIAL-GATEWAY-BINARY", "Network to serial gateway: port settings and control lines", "CONTROL", 4000,
                    [("Baud Rate", 0x40, True), ("Data Format", 0x41, True), ("Control Lines", 0x42, True)]),
    text_protocol("lighting_gateway", "LIGHTING-GATEWAY-TEXT", "Lighting gateway: scenes, channel levels and fades", "CONTROL", 6100,
                  [("Scene", "SCENE", "int", False, True), ("Level", "LEVEL", "int", True, True),
                   ("Fade Time", "FADE", "float:1", False, True), ("Blackout", "BLACKOUT", "onoff", False, True)], poll=0),
    text_protocol("network_switch", "NETWORK-SWITCH-TEXT", "Managed switch: port power and link state", "NETWORK", 23,
                  [("Port Power", "POE", "onoff", True, True), ("Port Enable", "PORT", "onoff", True, True),
                   ("Link", "LINK", "onoff", True, True)], line_end=CRLF, login=True),
    text_protocol("paging", "PAGING-TEXT", "Paging: zones, chimes and messages", "AUDIO", 4470,
                  [("Zone", "ZONE", "onoff", True, True), ("Chime", "CHIME", "int", False, False),
                   ("Message", "MESSAGE", "int", False, False), ("Zone Level", "ZLEVEL", "int@10", True, True)],
                  tables=(ZONES_GAIN,)),
    text_protocol("projector_serial", "PROJECTOR-SERIAL-TEXT", "Projector on RS-232 through a serial gateway", "VIDEO", 4001,
                  [("Power", "PWR", "onoff", False, True), ("Input", "SRC", "2", False, True),
                   ("Blank", "BLANK", "onoff", False, True), ("Freeze", "FREEZE", "onoff", False, True)],
                  string_tables=(INPUT_NAMES,), poll=0),
    text_protocol("projection_screen", "SCREEN-LIFT-TEXT", "Projection screen and lift: up, down, stop and position", "CONTROL", 4100,
                  [("Up", "UP", None, False, False), ("Down", "DOWN", None, False, False),
                   ("Stop", "STOP", None, False, False), ("Position", "POS", "int", False, True)]),
    text_protocol("display_serial", "DISPLAY-SERIAL-TEXT", "Display on RS-232 through a serial gateway", "VIDEO", 4001,
                  [("Power", "POWR", "onoff", False, True), ("Input", "INPT", "int", False, True),
                   ("Volume", "VOLM", "int", False, True), ("Mute", "MUTE", "onoff", False, True)], poll=0),
    text_protocol("video_wall", "VIDEO-WALL-TEXT", "Video wall processor: layouts, windows and sources", "VIDEO", 5000,
                  [("Layout", "LAYOUT", "int", False, True), ("Window Source", "WINSRC", "int", True, True),
                   ("Window Visible", "WINVIS", "onoff", True, True)], poll=0),
    text_protocol("presentation_switcher", "PRESENTATION-SWITCHER-TEXT", "Presentation switcher: input, volume, mute and freeze", "VIDEO", 23,
                  [("Input", "IN", "int", False, True), ("Volume", "VOL", "int", False, True),
                   ("Audio Mute", "AMUTE", "onoff", False, True), ("Freeze", "FREEZE", "onoff", False, True)],
                  line_end=CRLF, poll=0),
    text_protocol("av_over_ip", "AV-OVER-IP-TEXT", "AV over IP decoder: channel, video mute and scaling", "VIDEO", 6970,
                  [("Channel", "CHANNEL", "int", False, True), ("Video Mute", "VMUTE", "onoff", False, True),
                   ("Scaling", "SCALE", "int", False, True)], poll=0),
    Protocol("ptz_camera_udp", "PTZ-CAMERA-UDP", "PTZ camera over UDP with sequence numbers", "VIDEO", 5800, [
        M(1, "Recall Preset", "Recalls a camera preset", OUT, [
            F(U16, width=2, defined="2561"), F(U16, width=2, defined="6"), F(U32, width=4, sequence=True),
            F(U8, width=1, device_key=0), F(U8, width=1, defined="1"), F(U8, width=1, value=True)]),
        M(2, "Zoom", "Sets the zoom position", OUT, [
            F(U16, width=2, defined="2561"), F(U16, width=2, defined="7"), F(U32, width=4, sequence=True),
            F(U8, width=1, device_key=0), F(U8, width=1, defined="4"), F(U16, width=2, value=True)]),
        M(3, "Status Request", "Asks for the zoom position, naming the port to answer", OUT, [
            F(U16, width=2, defined="2562"), F(U16, width=2, defined="4"), F(U32, width=4, sequence=True),
            F(U16, width=2, udp_port=True)]),
        M(4, "Zoom Reply", "Reports the zoom position", IN, [
            F(U16, width=2, defined="2577", validate=True), F(U16, width=2), F(U32, width=4),
            F(U8, width=1), F(U8, width=1, defined="4", validate=True), F(U16, width=2, value=True)],
            [P(5, (), ((0, U8, "04"),))]),
    ], transport="udp", local_port=5801, server_port=5802, frame=0, keys=BINARY_KEYS, device=ADDRESS,
        periodic=((3, 2000, 100),)),
    text_protocol("camera_tracking", "CAMERA-TRACKING-TEXT", "Presenter tracking: on, off, zones and framing", "VIDEO", 5300,
                  [("Tracking", "TRACK", "onoff", False, True), ("Zone", "ZONE", "int", False, True),
                   ("Framing", "FRAME", "int", False, True)], poll=0),
    text_protocol("bluray_player", "DISC-PLAYER-TEXT", "Disc player: transport, chapter and tray", "MEDIA", 8102,
                  [("Play", "PLAY", None, False, False), ("Stop", "STOP", None, False, False),
                   ("Pause", "PAUSE", None, False, False), ("Chapter", "CHAPTER", "int", False, True),
                   ("Tray", "TRAY", "onoff", False, True), ("Power", "POWER", "onoff", False, True)], poll=5),
    text_protocol("streamer", "STREAMER-TEXT", "Network streamer and recorder: source, record and level", "MEDIA", 9090,
                  [("Source", "SOURCE", "int", False, True), ("Record", "RECORD", "onoff", False, True),
                   ("Level", "LEVEL", "int@10", False, True)], tables=(ZONES_GAIN,), poll=1),
    text_protocol("tuner", "TUNER-TEXT", "Radio tuner: band, station preset and frequency", "MEDIA", 4660,
                  [("Band", "BAND", "int@23", False, True), ("Station", "STATION", "int", False, True),
                   ("Frequency", "FREQ", "float:2", False, True)], tables=(_choice_table(23, ("FM", "DAB")),), poll=1),
    binary_protocol("gpio_interface", "GPIO-BINARY", "Logic interface: outputs, inputs and pulse time", "CONTROL", 4010,
                    [("Output", 0x50, True), ("Input", 0x51, True), ("Pulse Time", 0x52, True)], poll=1),
    text_protocol("blind_controller", "BLIND-CONTROLLER-TEXT", "Blinds and curtains: open, close, stop and position", "CONTROL", 4120,
                  [("Open", "OPEN", None, True, False), ("Close", "CLOSE", None, True, False),
                   ("Stop", "STOP", None, True, False), ("Position", "POS", "int", True, True)]),
    text_protocol("climate", "CLIMATE-TEXT", "Room climate: set point, fan and temperature", "CONTROL", 4130,
                  [("Set Point", "SETPOINT", "float:1", False, True), ("Fan", "FAN", "int", False, True),
                   ("Temperature", "TEMP", "float:1", False, True), ("Mode", "MODE", "int@24", False, True)],
                  tables=(_choice_table(24, ("Off", "Heat", "Cool", "Auto")),), poll=2),
    binary_protocol("dimmer", "DIMMER-BINARY", "Dimmer: channel level, scenes and fade", "CONTROL", 4200,
                    [("Channel Level", 0x60, True), ("Scene", 0x61, True), ("Fade Time", 0x62, True)],
                    start="f0", stop="f7", cs_type=CS_CRC16),
    text_protocol("signage_player", "SIGNAGE-PLAYER-TEXT", "Signage player: playlist, content and screen power", "MEDIA", 7000,
                  [("Playlist", "PLAYLIST", "int", False, True), ("Content", "CONTENT", "int", False, True),
                   ("Screen", "SCREEN", "onoff", False, True)], poll=0),
    text_protocol("led_wall", "LED-WALL-TEXT", "LED wall controller: brightness, input and test pattern", "VIDEO", 5200,
                  [("Brightness", "BRIGHT", "int", False, True), ("Input", "INPUT", "int", False, True),
                   ("Test Pattern", "PATTERN", "int", False, True), ("Blackout", "BLACK", "onoff", False, True)], poll=0),
    text_protocol("multiviewer", "MULTIVIEWER-TEXT", "Multiviewer: layout, audio source and window sources", "VIDEO", 5100,
                  [("Layout", "LAYOUT", "int", False, True), ("Audio Source", "AUDIO", "int", False, True),
                   ("Window Source", "WINDOW", "int", True, True)], line_end=CRLF, poll=0),
    text_protocol("ups_monitor", "UPS-MONITOR-TEXT", "Uninterruptible power supply: battery, load and mains state", "CONTROL", 3052,
                  [("Battery", "BATTERY", "int", False, True), ("Load", "LOAD", "int", False, True),
                   ("On Battery", "ONBATT", "onoff", False, True), ("Self Test", "TEST", None, False, False)], poll=0),
    text_protocol("master_clock", "MASTER-CLOCK-TEXT", "Master clock: time zone, sync state and chime", "CONTROL", 4300,
                  [("Time Zone", "TZ", "int", False, True), ("Sync", "SYNC", "onoff", False, True),
                   ("Chime", "CHIME", None, False, False)], poll=1),
)


def definitions():
    result = sorted((p.definition() for p in PROTOCOLS), key=lambda d: d.id)
    if result[0].id != FIRST_PROTOCOL_ID or result[-1].id != LAST_PROTOCOL_ID:
        raise GenerationError("the protocols must span %d to %d" % (FIRST_PROTOCOL_ID, LAST_PROTOCOL_ID))
    return result
