"""Control pages of the devices of other makers: the default pages a placed 3rd-party device
gets (its definition's CHILD), laid out from the rows of the generic protocol it is controlled
by, every control bound to one of that protocol's parameters.

One document serves every model of a protocol that has the same number of indexed channels
(inputs, zones, relays, outlets, ports ...): "Controls_<protocol NAME>[_<n>].xml" under
resources/embedded/pages/thirdparty/. A document holds one PEMBRA_PANEL page per sixteen
channels, at most four pages; the first page carries the device-wide controls.

A control names its protocol (PROTOCOL), the messages that set it (WRITE_MSG_ID, and the
device's answer WRITE_REPLY_ID), that ask for it (READ_MSG_ID) and that report it
(READ_REPLY_ID), and carries the protocol's key entries (KEY_ATTR): the command word or byte
and the channel. It names no device: the page binds its controls to the device it belongs to
when that device goes online. Layout rules (10-pixel grid, 800 by 600 pages):
- a title across the top;
- device-wide rows: a caption at the left and the control beside it, one row after another;
- channel rows: a caption, then one control per channel in columns of 42 pixels under the
  channel numbers, as on a mixing desk (sixteen columns fit the page's width).
A level with a value table or a range is a slider (a vertical fader per channel), a switch a
toggle button, an action a push button, a reading a read-only text box or lamp, a choice of a
value table an option dial, any other value a number box. Transport actions and power switches
show the pictures of the page images (TP_...).
"""

import re

from catalog import NETWORK_AUDIO, PROTOCOL, SYSTEM_AUDIO, LOCAL_AUDIO
from defxml import GenerationError, escape

from . import generic_protocols, io_boards

FOLDER = ("pages", "thirdparty")
PAGE_XML_TYPE = 3
PAGE_ID = 130020
LABEL = 112100
BUTTON, DIAL, METER, LED, TEXT_BOX = 116000, 116001, 116002, 116003, 116004

# Key entry types of the control's KEY_ATTR (the generic data codes): text, byte and the
# 32-bit index of the text protocols.
KEY_TEXT, KEY_BYTE, KEY_INT32 = 12, 2, 8
# Button kinds: a push button that sends on every press, a toggle, an action with a picture, a
# toggle with a picture for each state.
PUSH, TOGGLE, IMAGE_PUSH, IMAGE_TOGGLE = 1, 4, 7, 8
# Dial kinds: horizontal slider, vertical fader, option dial.
SLIDER, FADER, OPTIONS = 3, 2, 7
# Meter kinds: vertical and horizontal, without a held peak: the device's readings (a battery, a
# signal strength, a load) come with its polls seconds apart, so a peak held for two seconds
# would show nothing a poll does not.
VERTICAL_METER, HORIZONTAL_METER = 1, 2

PAGE_SIZE = (800, 600)
CHANNELS_PER_PAGE, MAX_PAGES = 16, 4
# Channel columns: captions to the left of the first, sixteen columns within the page's width.
STRIP_CAPTION_WIDTH, STRIP_LEFT, STRIP_PITCH, STRIP_WIDTH = 105, 118, 42, 38
COLOURS = (("COMP_COLOR", "black"), ("BORDER_COLOR", "darkslategrey"), ("TEXT_COLOR", "white"))

# Rows of binary protocols that address the whole device, not a channel (the index goes out
# as 1). Every row of a text protocol says itself whether it is indexed.
DEVICE_WIDE_BINARY = {
    "amplifier": {"Power", "Temperature", "Protect Reset"},
    "display": None,            # None: every row
    "ptz_camera_ip": None,
    "ptz_camera_serial": None,
    "dimmer": {"Scene", "Fade Time"},
}

# Rows whose value only the device gives (read-only controls).
READINGS = {
    ("audio_processor", "Level"), ("amplifier", "Temperature"), ("wireless_receiver", "Battery"),
    ("wireless_receiver", "RF Level"), ("projector", "Lamp Hours"), ("projector", "State"),
    ("relay_controller", "Input"), ("power_distribution", "Current"), ("network_switch", "Link"),
    ("gpio_interface", "Input"), ("climate", "Temperature"), ("ups_monitor", "Battery"),
    ("ups_monitor", "Load"), ("ups_monitor", "On Battery"), ("master_clock", "Sync"),
}

# Values that are levels: a slider over their range (device value = control value).
LEVELS = {
    "Volume": (0, 100), "Gain": (-12, 48), "Backlight": (0, 100), "Brightness": (0, 100),
    "Position": (0, 100), "Zoom": (0, 1000), "Focus": (0, 1000), "Fan": (0, 3),
    "Pan Speed": (1, 24), "Tilt Speed": (1, 24), "Level": (0, 255), "Channel Level": (0, 255),
    "Battery": (0, 100), "RF Level": (0, 100), "Load": (0, 100),
}
# Numbers entered in a box: their range (device value = control value).
NUMBERS = {
    "Preset": (1, 64), "Scene": (1, 64), "Route": (0, 64), "Audio Route": (0, 64), "Recall Preset": (1, 64),
    "Store Preset": (1, 64), "Track": (1, 999), "Chapter": (1, 999), "Mode": (0, 9), "Pulse": (100, 10000),
    "Pulse Time": (100, 10000), "Lamp Hours": (0, 100000), "Temperature": (-40, 125), "Layout": (1, 32),
    "Window Source": (0, 64), "Channel": (1, 999), "Scaling": (0, 3), "Zone": (1, 16), "Framing": (0, 3),
    "Source": (1, 16), "Station": (1, 99), "Input": (1, 16), "Playlist": (1, 99), "Content": (1, 999),
    "Test Pattern": (0, 9), "Audio Source": (1, 16), "Time Zone": (-12, 14), "Chime": (1, 16),
    "Message": (1, 99), "Baud Rate": (0, 7), "Data Format": (0, 7), "Control Lines": (0, 3),
    "Microphone": (0, 1), "Volume": (0, 100),
}
# Pictures of the page images for actions and switches.
ACTION_IMAGES = {"Play": "TP_PlayEnabled.png", "Pause": "TP_PauseEnabled.png", "Stop": "TP_StopEnabled.png"}
POWER_IMAGES = ("TP_PowerOff.png", "TP_PowerOn.png")
# Channel pages of a paging station: zones are not audio channels of its board.
MINIMUM_CHANNELS = {"paging": 8}


class Control:
    """One control bound to one parameter: what it shows and which messages it uses."""

    def __init__(self, row, kind, style, key, write=0, write_reply=0, read=0, read_reply=0, low=0, high=1,
                 decimals=0, unit="", table=None, reading=False, images=()):
        self.__dict__.update(locals())
        del self.__dict__["self"]


def _text_controls(protocol):
    """(device-wide controls, channel controls) of a text protocol, from its rows."""
    tables = {t[0]: t for t in protocol.value_tables}
    wide, channel = [], []
    for row, (name, word, value, indexed, query) in enumerate(protocol.rows):
        first = 3 * row + 1
        reading = (protocol.key, name) in READINGS
        read, reply = (first + 1, first + 2) if query else (0, 0)
        key = ((KEY_TEXT, word),)
        if value is None:
            image = ACTION_IMAGES.get(name)
            control = Control(name, BUTTON, IMAGE_PUSH if image else PUSH, key, write=first, images=(image,) if image else ())
        else:
            form, _, table = value.partition("@")
            control = _valued(protocol.key, name, form, tables.get(int(table)) if table else None, key, reading,
                              write=0 if reading else first, read=read, read_reply=reply)
        (channel if indexed else wide).append(control)
    return wide, channel


def _binary_controls(protocol):
    tables = {t[0]: t for t in protocol.value_tables}
    device_wide = DEVICE_WIDE_BINARY.get(protocol.key, set())
    wide, channel = [], []
    for row, (name, code, reply, *table) in enumerate(protocol.rows):
        reading = (protocol.key, name) in READINGS
        key = ((KEY_BYTE, str(code)),)
        reply_id = 2 * row + 2 if reply else 0
        if name.endswith("Reset") or (not reply and name not in NUMBERS):
            control = Control(name, BUTTON, PUSH, key, write=2 * row + 1, high=1)
        else:
            form = "onoff" if name in ("Power", "Channel Mute", "Mute", "Auto Focus", "Tracking", "Output", "Input") else "int"
            control = _valued(protocol.key, name, form, tables.get(table[0]) if table else None, key, reading,
                              write=0 if reading else 2 * row + 1, write_reply=0 if reading else reply_id,
                              read_reply=reply_id)
        on_device = device_wide is None or name in device_wide
        (wide if on_device else channel).append(control)
    return wide, channel


def _valued(protocol_key, name, form, table, key, reading, **messages):
    """The control of a row that carries a value, by the form of its value."""
    if table is not None:
        entries = table[2]
        low, high = min(e[1] for e in entries), max(e[1] for e in entries)
        # A table of a few names is a choice; a longer one a level in steps.
        if table[1] == 0 and len(entries) <= 8:
            return Control(name, DIAL, OPTIONS, key, low=low, high=high, table=table, reading=reading, **messages)
        return Control(name, DIAL, SLIDER, key, low=low, high=high, table=table, reading=reading, **messages)
    if form == "onoff":
        images = POWER_IMAGES if name == "Power" else ()
        if reading:
            return Control(name, LED, 0, key, high=1, reading=True, **messages)
        return Control(name, BUTTON, IMAGE_TOGGLE if images else TOGGLE, key, high=1, images=images, **messages)
    if form.startswith("float:"):
        decimals = int(form[6:])
        low, high = NUMBERS.get(name, (0, 100000))
        return Control(name, TEXT_BOX, 0, key, low=low * 10 ** decimals, high=high * 10 ** decimals,
                       decimals=decimals, reading=reading, **messages)
    if form.isdigit():
        # A text the string table turns into a number.
        return Control(name, TEXT_BOX, 0, key, low=0, high=16, reading=reading, **messages)
    if name in LEVELS:
        low, high = LEVELS[name]
        return Control(name, METER if reading else DIAL, SLIDER, key, low=low, high=high, reading=reading, **messages)
    low, high = NUMBERS.get(name, (0, 100))
    return Control(name, TEXT_BOX, 0, key, low=low, high=high, reading=reading, **messages)


def _udp_camera_controls(protocol):
    """The camera spoken to over UDP: a preset number, the zoom it reports to its status request."""
    return [Control("Recall Preset", TEXT_BOX, 0, ((KEY_BYTE, "1"),), write=1, low=1, high=64),
            Control("Zoom", DIAL, SLIDER, ((KEY_BYTE, "4"),), write=2, read=3, read_reply=4, low=0, high=1000)], []


def controls_of(protocol):
    if protocol.key == "ptz_camera_udp":
        return _udp_camera_controls(protocol)
    return _text_controls(protocol) if protocol.style == "text" else _binary_controls(protocol)


def _protocol(key):
    for protocol in generic_protocols.PROTOCOLS:
        if protocol.key == key:
            return protocol
    raise GenerationError("no generic protocol " + key)


def channel_count(protocol_key, model_name, board):
    """How many channels a model's page shows for a protocol with channel rows: the audio
    channels of its board, else the last number of its model name, at least one."""
    points = io_boards.board_points(board)
    audio_in = sum(n for t, d, n, _ in points if t in (SYSTEM_AUDIO, NETWORK_AUDIO, LOCAL_AUDIO) and d == "IN")
    audio_out = sum(n for t, d, n, _ in points if t in (SYSTEM_AUDIO, NETWORK_AUDIO, LOCAL_AUDIO) and d == "OUT")
    count = max(audio_in, audio_out)
    if count == 0:
        numbers = [int(n) for n in re.findall(r"\d+", model_name)]
        count = numbers[-1] if numbers and numbers[-1] <= CHANNELS_PER_PAGE * MAX_PAGES else 1
    count = max(count, MINIMUM_CHANNELS.get(protocol_key, 1))
    return min(count, CHANNELS_PER_PAGE * MAX_PAGES)


def page_file(protocol_key, model_name, board):
    """The file name of the page document of a model controlled by that protocol."""
    protocol = _protocol(protocol_key)
    _, channel = controls_of(protocol)
    suffix = "_%d" % channel_count(protocol_key, model_name, board) if channel else ""
    return "Controls_%s%s.xml" % (protocol.name, suffix)


# ---------------------------------------------------------------------------------------------
# Writing the pages.

def _attrs(pairs):
    return "".join(' %s="%s"' % (k, escape(str(v))) for k, v in pairs if v is not None)


class _Page:
    def __init__(self, name):
        self.name, self.items, self.number = name, [], 0

    def add(self, def_id, x, y, width, height, name, extra=(), body=""):
        self.number += 1
        attrs = [("DEF_ID", def_id), ("COMP_ID", self.number), ("DISPLAY_ORDER", self.number - 1), ("X", x), ("Y", y),
                 ("WIDTH", width), ("HEIGHT", height), ("NAME", name)] + list(COLOURS) + list(extra)
        self.items.append("\n<COMPONENT" + _attrs(attrs) + ">" + body + "\n</COMPONENT>")

    def label(self, x, y, width, height, text):
        self.add(LABEL, x, y, width, height, "Caption", [("LABEL_TEXT", text)])

    def text(self):
        width, height = PAGE_SIZE
        attrs = [("DEF_ID", PAGE_ID)] + list(COLOURS) + [("CONTAINER_WIDTH", width), ("CONTAINER_HEIGHT", height),
                                                         ("NAME", self.name), ("BG_COLOR", "black")]
        return "\n<PEMBRA_PANEL" + _attrs(attrs) + ">" + "".join(self.items) + "\n</PEMBRA_PANEL>"


def _binding(protocol_id, control, channel, description):
    """The GENERIC_CONTROL element of a control: its protocol, messages, range and key."""
    attrs = [("IP", ""), ("PROTOCOL", protocol_id), ("WRITE_MSG_ID", control.write or None),
             ("WRITE_REPLY_ID", control.write_reply or None), ("READ_MSG_ID", control.read or None),
             ("READ_REPLY_ID", control.read_reply or None),
             ("DSP_MAX", control.high if control.high != 1 else None), ("DSP_MIN", control.low or None),
             ("DSP_DECIMAL", control.decimals or None), ("DSP_UNIT", control.unit or None), ("DESC_NAME", description)]
    # The channel entry is always there: the protocol's key has it, and a device-wide row keeps
    # its default, 1.
    index_type = KEY_INT32 if control.key[0][0] == KEY_TEXT else KEY_BYTE
    keys = list(control.key) + [(index_type, str(channel if channel is not None else 1))]
    entries = "".join('\n<KEY_ATTR T="%d" V="%s" > </KEY_ATTR>' % (t, escape(v)) for t, v in keys)
    return "\n<GENERIC_CONTROL" + _attrs(attrs) + ">" + entries + "\n</GENERIC_CONTROL>"


def _control(page, protocol_id, control, x, y, width, height, channel, description):
    extra = [("GENERIC", "TRUE"), ("MAX", control.high), ("MIN", control.low), ("CTRL_DESC", description),
             ("NON_CONTROLLABLE", "TRUE" if control.reading else None)]
    if control.kind == BUTTON:
        # A channel's button is narrow: it shows the last word of its row ("Channel Mute": "Mute").
        text = control.row if channel is None else control.row.split()[-1]
        extra += [("BUTTON_TEXT", text), ("BUTTON_ON_TEXT", text)]
        if control.images:
            extra += [("BUTTON_IMG_NAME", control.images[0]),
                      ("BUTTON_ON_IMG_NAME", control.images[-1] if control.style == IMAGE_TOGGLE else None)]
        extra.append(("BUTTON_TYPE", control.style))
    elif control.kind == DIAL:
        # A level in a channel's column is a vertical fader: a slider across a 38-pixel column
        # would have almost no travel.
        style = FADER if control.style == SLIDER and channel is not None else control.style
        extra.append(("DIAL_TYPE", style))
    elif control.kind == METER:
        # Without a type a meter draws no segment: a channel's meter stands in its column, a
        # device-wide one lies across its row.
        extra.append(("METER_TYPE", VERTICAL_METER if channel is not None else HORIZONTAL_METER))
    elif control.kind == TEXT_BOX:
        extra.append(("TEXT_VT", 2 if control.decimals else 0))
    page.add(control.kind, x, y, width, height, control.row, extra, _binding(protocol_id, control, channel, description))


def _size(control, channel_strip):
    if control.kind == BUTTON:
        if control.images:
            return (STRIP_WIDTH, STRIP_WIDTH) if channel_strip else (40, 40)
        return (STRIP_WIDTH, 20) if channel_strip else (100, 20)
    if control.kind == DIAL and control.style == FADER:
        return (STRIP_WIDTH if channel_strip else 40, 120)
    if control.kind == DIAL and control.style == SLIDER:
        return (STRIP_WIDTH, 120) if channel_strip else (300, 20)
    if control.kind == DIAL:
        return (STRIP_WIDTH, 20) if channel_strip else (160, 20)
    if control.kind in (LED, METER):
        return (20, 20) if control.kind == LED else ((STRIP_WIDTH, 120) if channel_strip else (300, 20))
    return (STRIP_WIDTH, 20) if channel_strip else (100, 20)


def _title(protocol, channels):
    kind = protocol.desc.split(":")[0]
    return kind + (", %d channels" % channels if channels else "")


def pages(protocol_key, channels):
    """The text of the page document for a protocol at that channel count (0 without channel rows)."""
    protocol = _protocol(protocol_key)
    protocol_id = PROTOCOL[protocol_key]
    wide, channel_rows = controls_of(protocol)
    if not wide and not channel_rows:
        raise GenerationError(protocol.name + ": a protocol without parameters has no page")
    count = channels if channel_rows else 0
    page_count = max(1, -(-count // CHANNELS_PER_PAGE))
    width, height = PAGE_SIZE
    text = ""
    for number in range(page_count):
        first, last = number * CHANNELS_PER_PAGE + 1, min(count, (number + 1) * CHANNELS_PER_PAGE)
        name = "Controls" if page_count == 1 else "Channels %d-%d" % (first, last)
        page = _Page(name)
        page.label(10, 10, width - 20, 20, _title(protocol, count) + ("" if page_count == 1 else " (%s)" % name))
        y = 50
        if number == 0:
            for control in wide:
                w, h = _size(control, False)
                page.label(10, y + (h - 20) // 2, 150, 20, control.row)
                _control(page, protocol_id, control, 170, y, w, h, None, control.row)
                y += max(h, 20) + 10
        if channel_rows:
            y = max(y, 50) + 10
            page.label(10, y, STRIP_CAPTION_WIDTH, 20, "Channel")
            for column, channel in enumerate(range(first, last + 1)):
                page.label(STRIP_LEFT + STRIP_PITCH * column, y, STRIP_WIDTH, 20, str(channel))
            y += 30
            for control in channel_rows:
                w, h = _size(control, True)
                page.label(10, y + (h - 20) // 2, STRIP_CAPTION_WIDTH, 20, control.row)
                for column, channel in enumerate(range(first, last + 1)):
                    _control(page, protocol_id, control, STRIP_LEFT + STRIP_PITCH * column, y, w, h, channel,
                             "%s %d" % (control.row, channel))
                y += h + 10
            right = STRIP_LEFT + STRIP_PITCH * (last - first) + STRIP_WIDTH
            if right > width - 10:
                raise GenerationError("%s: the channels do not fit the page (%d wide)" % (protocol.name, right))
        if y > height:
            raise GenerationError("%s: the controls do not fit the page (%d high)" % (protocol.name, y))
        text += page.text()
    return text


def documents(devices):
    """{file name: document text} for the pages that the given (protocol key, model, board)
    triples name, one document per file name."""
    made = {}
    for protocol_key, model, board in devices:
        file_name = page_file(protocol_key, model, board)
        if file_name in made:
            continue
        _, channel_rows = controls_of(_protocol(protocol_key))
        channels = channel_count(protocol_key, model, board) if channel_rows else 0
        protocol = _protocol(protocol_key)
        comment = "Control page of a device controlled by %s: every control bound to one of its parameters" % protocol.name
        made[file_name] = (comment, pages(protocol_key, channels))
    return made
