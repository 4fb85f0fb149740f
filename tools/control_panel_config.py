#!/usr/bin/env python3
"""Writes the control panel that a processor shows when it is opened from the network view,
ControlPanelConfig.xml, and its one picture, ControlPanelPicture.png.

The panel has 43 pages of 700 x 500, numbered 0 to 42 by DISPLAY_ORDER (the PAGES table). Every
control is bound to a parameter of the processor's parameter model, taken from the block table
of tools/t4_control_config.py, so that the panel and the model cannot drift apart.

    python3 tools/control_panel_config.py            rewrites the document and the picture
    python3 tools/control_panel_config.py --check    exits 1 when they differ, or when a page
                                                     button names no page or a control is bound
                                                     to a parameter the model does not have

Rules:
- Pages are written in the order of the PAGE_ELEMENT_ORDER list, which is not their number:
  "presets 76-90" comes before "presets 91-100" in the file but is page 9, so a reader must
  number the pages by DISPLAY_ORDER.
- Every page but "home" has a "home" button at the top right and a title at the top left.
- Controls: dials 112000, buttons 112005, peak meters 112007 and meters 112003, LEDs 112006, response graphs 112010
  (one per equaliser page, with a GRAPH_CONTROL record), preset buttons 112012, page buttons
  112016 (PAGE_NAME), labels 112100, the picture 112101, panels 112102, lines 112103 and
  3rd-party control buttons 115000 (THIRD_PARTY="TRUE"), which drive the room's own
  controller by text commands rather than a parameter of the processor.
- Every dial and button names its style, without which it would draw nothing and take no click:
  the dials are round (DIAL_TYPE 1); the buttons are flat toggles (BUTTON_TYPE 10), red while on
  and grey while off; the room's controls are flat push buttons (BUTTON_TYPE 9) that send their
  command on every press.
- Every meter names its type (METER_TYPE), without which it would draw no segment, and is made
  of the definition of that type: a channel's level is a vertical peak meter (3, 112007), whose
  peak segment stays a while after the signal fell; a compressor's or limiter's gain reduction
  is a plain vertical meter (1, 112003). Meters are METER_WIDTH wide, so that the value text
  under the segments reads whole, and no control lies over another.
"""

import argparse
import math
import os
import struct
import sys
import zlib
from typing import List

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import t4_control_config as t4  # noqa: E402  (the parameter model's block table)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "resources", "embedded", "processor")
OUTPUT = os.path.join(ROOT, "ControlPanelConfig.xml")
PICTURE = os.path.join(ROOT, "ControlPanelPicture.png")
PICTURE_RESOURCE = "ControlPanelPicture_png"

PAGE_WIDTH, PAGE_HEIGHT = 700, 500
PAGE_OBJECT_ID = 130020

INPUTS = 4          # channel strips with their own pages
OUTPUTS = 8
ANALOG_SOURCES = 4  # input mixer inputs 0-3 are the analogue inputs, 4-11 Dante
DANTE_SOURCES = 8

PAGES = (["home", "info", "presets", "presets 1-15", "presets 16-30", "presets 31-45", "presets 46-60",
          "presets 61-75", "presets 91-100", "presets 76-90", "input select", "input select dante", "matrix",
          "output select", "input control", "output select dante", "input control 5-8", "input control 1",
          "input compressor", "input control 1 highshelf", "input control 1 lowhighpass", "input control 1 PEQ"]
         + ["input control %d%s" % (c, suffix) for c in (2, 3, 4) for suffix in ("", " highshelf", " lowhighpass", " PEQ")]
         + ["output control"] + ["output control %d" % c for c in range(1, OUTPUTS + 1)])

PRESET_RANGES = {"presets 1-15": (1, 15), "presets 16-30": (16, 30), "presets 31-45": (31, 45),
                 "presets 46-60": (46, 60), "presets 61-75": (61, 75), "presets 76-90": (76, 90),
                 "presets 91-100": (91, 100)}

# The file's element order: the preset ranges in the order of their numbers.
PAGE_ELEMENT_ORDER = [p for p in PAGES if p not in ("presets 91-100", "presets 76-90")]
PAGE_ELEMENT_ORDER.insert(PAGE_ELEMENT_ORDER.index("presets 61-75") + 1, "presets 76-90")
PAGE_ELEMENT_ORDER.insert(PAGE_ELEMENT_ORDER.index("presets 76-90") + 1, "presets 91-100")

BG = "black"

# The room's own controller (lights, screen, blinds), reached as a 3rd-party device.
ROOM_CONTROLLER_IP, ROOM_CONTROLLER_PORT = "192.168.1.60", 4001
ROOM_CONTROLS = [("Lights on", "LIGHTS ON"), ("Lights off", "LIGHTS OFF"), ("Screen down", "SCREEN DOWN"),
                 ("Screen up", "SCREEN UP")]
PANEL_COLOURS = 'COMP_COLOR="dimgrey" BORDER_COLOR="lightgrey" TEXT_COLOR="white"'
LABEL_COLOURS = 'COMP_COLOR="transparentBlack" BORDER_COLOR="transparentBlack" TEXT_COLOR="white"'
LINK_COLOURS = 'COMP_COLOR="darkslategrey" BORDER_COLOR="lightgrey" TEXT_COLOR="white"'
GRAPH_COLOURS = 'COMP_COLOR="#FF262626" BORDER_COLOR="grey" TEXT_COLOR="white"'
# A toggle fills with its control colour while on and its off colour while off.
TOGGLE_COLOURS = 'COMP_COLOR="red" BORDER_COLOR="lightgrey" TEXT_COLOR="white"'
ROUND_DIAL, TOGGLE_BUTTON, PUSH_BUTTON = 1, 10, 9
# Meters: (object ID, METER_TYPE) of a channel's level and of a gain reduction.
LEVEL_METER, REDUCTION_METER = (112007, 3), (112003, 1)
# Wide enough for the value text under the segments ("-100.0dB" at the panel's font): a
# narrower meter cut it to its first character, so +20 dB read "2".
METER_WIDTH = 66

# Parameter numbers of a parametric equaliser band (the PEQ____0 module): level, frequency,
# Q and the band's bypass; every band has the four under its own aux.
PEQ_GAIN, PEQ_FREQUENCY, PEQ_Q, PEQ_BAND_BYPASS = 0, 1, 2, 3


class Model:
    """The parameter model's entries, looked up by block and address."""

    def __init__(self):
        self.entries = {}
        for side, block, entries in t4.all_entries():
            if block is None:
                continue
            for e in entries:
                mixer_input = e.address_channel if e.channel is None else None
                self.entries[(side, block.keyword, block.index, e.channel, e.number, e.aux, mixer_input)] = e

    def find(self, side, keyword, index, channel, number, aux=0, mixer_input=None):
        key = (side, keyword, index, channel, number, aux, mixer_input)
        if key not in self.entries:
            raise KeyError("no parameter %s %s %s ch %s p %s aux %s in %s" % (side, keyword, index, channel, number,
                                                                            aux, mixer_input))
        return self.entries[key]


def crosspoint(model, side, index, mixer_input, mixer_output):
    """The switch (parameter 5) of a mixer crosspoint."""
    return model.find(side, "MIXER", index, None, 5, mixer_output, mixer_input)


class Page:
    def __init__(self, number, name):
        self.number, self.name = number, name
        self.items: List[str] = []

    def add(self, object_id, x, y, width, height, name, extra="", colours=PANEL_COLOURS, binding=None, raw_binding=None):
        component_id = len(self.items) + 1
        text = ('<COMPONENT DEF_ID="%d" COMP_ID="%d" DISPLAY_ORDER="%d" X="%d" Y="%d" WIDTH="%d" HEIGHT="%d" %s NAME="%s"%s>'
                % (object_id, component_id, component_id - 1, x, y, width, height, colours, escape(name),
                   (" " + extra) if extra else ""))
        if binding is not None:
            text += "\n" + t4.entry_xml(binding)
        if raw_binding is not None:
            text += "\n" + raw_binding
        self.items.append(text + "\n</COMPONENT>")

    def label(self, x, y, width, text, height=24):
        self.add(112100, x, y, width, height, text, 'LABEL_TEXT="%s"' % escape(text), LABEL_COLOURS)

    def link(self, x, y, width, target, caption=None, height=40):
        self.add(112016, x, y, width, height, caption or target, 'PAGE_NAME="%s"' % escape(target), LINK_COLOURS)

    def dial(self, x, y, caption, binding, size=70):
        self.add(112000, x, y, size, size, caption, 'DIAL_TYPE="%d"' % ROUND_DIAL, binding=binding)

    def button(self, x, y, caption, binding, width=70, height=30, on_text=None):
        attributes = ('BUTTON_TEXT="%s" BUTTON_ON_TEXT="%s" BUTTON_OFF_COLOR="grey" BUTTON_TYPE="%d"'
                      % (escape(caption), escape(on_text or caption), TOGGLE_BUTTON))
        self.add(112005, x, y, width, height, caption, attributes, TOGGLE_COLOURS, binding=binding)

    def third_party_button(self, x, y, caption, command):
        """A button of the room's own controller, which takes text commands over TCP."""
        binding = ('<THIRD_PARTY_CONTROL IP="%s" PORT="%d" TRANSPORT="0" WRITE_ENABLE="TRUE" WRITE_RAW="%s" '
                   'END_TYPE="1" DSP_MAX="1" DSP_MIN="0" DESC_NAME="%s"/>'
                   % (ROOM_CONTROLLER_IP, ROOM_CONTROLLER_PORT, escape(command), escape(caption)))
        self.add(115000, x, y, 120, 40, caption, 'THIRD_PARTY="TRUE" VALUE="1" BUTTON_TEXT="%s" BUTTON_ON_TEXT="%s" '
                 'BUTTON_TYPE="%d"' % (escape(caption), escape(caption), PUSH_BUTTON), raw_binding=binding)

    def meter(self, x, y, caption, binding, form, height=120):
        object_id, meter_type = form
        self.add(object_id, x, y, METER_WIDTH, height, caption,
                 'METER_TYPE="%d" NUM_LED="12" LED_COLOR="limegreen" LED_OFF_COLOR="darkgreen"' % meter_type, binding=binding)

    def led(self, x, y, caption, binding):
        self.add(112006, x, y, 16, 16, caption, 'LED_COLOR="red" LED_OFF_COLOR="darkred"', binding=binding)

    def graph(self, x, y, width, height, caption, model, channel):
        """The response graph of a channel's parametric equaliser: its first band's gain is
        the template of the band parameters; the record names the module and the numbers of
        gain, frequency, Q and band bypass, for every band."""
        first = model.find("INPUTS", "EQ", None, channel, PEQ_GAIN, 0)
        record = ('<GRAPH_CONTROL GRAPH_TYPE="0" GRAPH_MODULE_ID="%d" GRAPH_MODULE_DEF_NAME="%s" GRAPH_GAIN_PARAM_ID="%d" '
                  'GRAPH_FREQ_PARAM_ID="%d" GRAPH_BAND_PARAM_ID="%d" GRAPH_BYPASS_PARAM_ID="%d" GRAPH_NUM_BAND="%d">\n'
                  '</GRAPH_CONTROL>' % (first.module_id, first.module, PEQ_GAIN, PEQ_FREQUENCY, PEQ_Q, PEQ_BAND_BYPASS,
                                        t4.NUM_BANDS))
        self.add(112010, x, y, width, height, caption, colours=GRAPH_COLOURS, binding=first, raw_binding=record)

    def line(self, y):
        self.add(112103, 20, y, PAGE_WIDTH - 40, 2, "Separator", colours='COMP_COLOR="grey" BORDER_COLOR="grey" TEXT_COLOR="grey"')

    def xml(self):
        head = ('<PEMBRA_PANEL DEF_ID="%d" COMP_ID="%d" DISPLAY_ORDER="%d" X="0" Y="0" WIDTH="%d" HEIGHT="%d" %s '
                'CONTAINER_WIDTH="%d" CONTAINER_HEIGHT="%d" NAME="%s" BG_COLOR="%s" SYS="TRUE">'
                % (PAGE_OBJECT_ID, self.number + 1, self.number, PAGE_WIDTH, PAGE_HEIGHT, PANEL_COLOURS, PAGE_WIDTH,
                   PAGE_HEIGHT, escape(self.name), BG))
        return "\n".join([head] + self.items + ["</PEMBRA_PANEL>"])


def escape(text):
    return text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;").replace(">", "&gt;")


def input_strip(model, channel):
    return {
        "gain": model.find("INPUTS", "GAIN", None, channel, 0),
        "mute": model.find("INPUTS", "MUTE", 1, channel, 0),
        "meter": model.find("INPUTS", "METER", 1, channel, 0),
    }


def build_page(model, number, name) -> Page:
    page = Page(number, name)
    if name != "home":
        page.label(20, 14, 400, name.capitalize() if name.islower() else name, 30)
        page.link(600, 10, 80, "home", "Home", 36)
        page.line(56)

    if name == "home":
        page.label(20, 14, 400, "Processor control", 30)
        page.add(112101, 560, 10, 120, 80, "Picture", 'IMAGE="%s" SYS="TRUE"' % PICTURE_RESOURCE, LABEL_COLOURS)
        links = ["input control", "output control", "input select", "input select dante", "output select",
                 "output select dante", "matrix", "input compressor", "presets", "info"]
        for i, target in enumerate(links):
            page.link(20 + (i % 2) * 270, 110 + (i // 2) * 56, 250, target, target.capitalize(), 44)
        page.label(560, 110, 120, "Room control")
        for i, (caption, command) in enumerate(ROOM_CONTROLS):
            page.third_party_button(560, 140 + i * 50, caption, command)
    elif name == "info":
        page.add(112101, 20, 80, 240, 160, "Picture", 'IMAGE="%s" SYS="TRUE"' % PICTURE_RESOURCE, LABEL_COLOURS)
        lines = ["%d inputs, %d outputs" % (t4.IN_NUM, t4.OUT_NUM), "%d analogue and %d Dante sources" % (ANALOG_SOURCES, DANTE_SOURCES),
                 "Presets 1 to 100", "Page buttons lead to every page"]
        for i, text in enumerate(lines):
            page.label(290, 90 + i * 34, 380, text, 28)
    elif name == "presets":
        ranges = [p for p in PAGES if p in PRESET_RANGES]
        for i, target in enumerate(ranges):
            page.link(20 + (i % 3) * 225, 90 + (i // 3) * 70, 205, target, target.capitalize(), 54)
    elif name in PRESET_RANGES:
        first, last = PRESET_RANGES[name]
        for i, preset in enumerate(range(first, last + 1)):
            page.add(112012, 20 + (i % 5) * 134, 80 + (i // 5) * 90, 124, 70, "Preset %d" % preset,
                     'PRESET_ID="%d" PRESET_NAME="Preset %d"' % (preset, preset))
        page.link(20, 440, 120, "presets", "All presets")
    elif name in ("input select", "input select dante"):
        first = 0 if name == "input select" else ANALOG_SOURCES
        count = ANALOG_SOURCES if name == "input select" else DANTE_SOURCES
        kind = "Analogue" if name == "input select" else "Dante"
        for c in range(INPUTS):
            page.label(20, 84 + c * 90, 100, "Input %d" % (c + 1))
            for s in range(count):
                page.button(130 + s * 68, 80 + c * 90, "%s %d" % (kind[0], s + 1),
                            crosspoint(model, "INPUTS", 0, first + s, c), width=60, height=40)
        page.link(20, 440, 160, "input select dante" if name == "input select" else "input select",
                  "Dante sources" if name == "input select" else "Analogue sources")
    elif name in ("output select", "output select dante"):
        first = 0 if name == "output select" else ANALOG_SOURCES
        count = ANALOG_SOURCES if name == "output select" else DANTE_SOURCES
        for o in range(OUTPUTS):
            page.label(20, 74 + o * 44, 90, "Output %d" % (o + 1))
            for s in range(count):
                page.button(120 + s * 64, 70 + o * 44, "Src %d" % (first + s + 1),
                            crosspoint(model, "OUTPUTS", None, first + s, o), width=58, height=36)
        page.link(560, 440, 120, "output select dante" if name == "output select" else "output select",
                  "Dante" if name == "output select" else "Analogue")
    elif name == "matrix":
        for i in range(OUTPUTS):
            page.label(110 + i * 70, 64, 60, "Out %d" % (i + 1))
        for m in range(OUTPUTS):
            page.label(20, 96 + m * 46, 80, "Bus %d" % (m + 1))
            for o in range(OUTPUTS):
                page.button(110 + o * 70, 92 + m * 46, "%d>%d" % (m + 1, o + 1),
                            crosspoint(model, "OUTPUTS", 1, m, o), width=62, height=38)
    elif name in ("input control", "input control 5-8"):
        channels = range(INPUTS) if name == "input control" else range(INPUTS, 2 * INPUTS)
        for i, c in enumerate(channels):
            strip = input_strip(model, c)
            x = 30 + i * 160
            page.label(x, 70, 120, "Input %d" % (c + 1))
            page.dial(x, 100, "Gain", strip["gain"])
            page.meter(x + 78, 100, "Level", strip["meter"], LEVEL_METER)
            page.button(x, 240, "Mute", strip["mute"], width=70, on_text="Muted")
            if name == "input control":
                page.link(x, 290, 120, "input control %d" % (c + 1), "Channel %d" % (c + 1))
        page.link(20, 440, 160, "input control 5-8" if name == "input control" else "input control",
                  "Inputs 5-8" if name == "input control" else "Inputs 1-4")
    elif name == "input compressor":
        for c in range(INPUTS):
            y = 70 + c * 100
            page.label(20, y + 20, 80, "Input %d" % (c + 1))
            for i, (caption, number) in enumerate((("Threshold", 0), ("Ratio", 1), ("Attack", 2), ("Release", 3))):
                page.dial(110 + i * 90, y, caption, model.find("INPUTS", "COMPRESSOR", None, c, number), size=64)
            page.meter(446, y, "Reduction", model.find("INPUTS", "COMPRESSOR", None, c, 4), REDUCTION_METER, height=80)
            page.button(520, y + 20, "Bypass", model.find("INPUTS", "COMPRESSOR", None, c, 61), width=80)
            page.link(610, y + 20, 70, "input control %d" % (c + 1), "Ch %d" % (c + 1), 30)
    elif name.startswith("input control "):
        words = name.split()
        c = int(words[2]) - 1
        section = words[3] if len(words) > 3 else ""
        strip = input_strip(model, c)
        if section == "":
            page.dial(30, 80, "Gain", strip["gain"])
            page.meter(106, 80, "Level", strip["meter"], LEVEL_METER)
            page.button(30, 170, "Mute", strip["mute"], on_text="Muted")
            page.led(57, 206, "Muted", strip["mute"])
            page.dial(190, 80, "Delay", model.find("INPUTS", "DELAY", None, c, 0))
            page.button(190, 170, "Bypass", model.find("INPUTS", "DELAY", None, c, 61))
            for i, (target, caption) in enumerate((("highshelf", "Shelves"), ("lowhighpass", "Filters"), ("PEQ", "Equaliser"))):
                page.link(300 + i * 130, 90, 120, "%s %s" % (name, target), caption)
            page.link(300, 150, 120, "input compressor", "Compressor")
            page.link(20, 440, 160, "input control", "All inputs")
        elif section == "highshelf":
            for row, (keyword, caption) in enumerate((("HIGH_SHELF", "High shelf"), ("LOW_SHELF", "Low shelf"))):
                y = 80 + row * 170
                page.label(20, y, 200, caption)
                for i, (knob, number) in enumerate((("Frequency", 0), ("Gain", 1), ("Slope", 2))):
                    page.dial(30 + i * 100, y + 30, knob, model.find("INPUTS", keyword, None, c, number))
                page.button(330, y + 50, "Bypass", model.find("INPUTS", keyword, None, c, 61))
        elif section == "lowhighpass":
            for row, (keyword, caption) in enumerate((("HPF", "High pass"), ("LPF", "Low pass"))):
                y = 80 + row * 170
                page.label(20, y, 200, caption)
                for i, (knob, number) in enumerate((("Frequency", 0), ("Slope", 1), ("Type", 2))):
                    page.dial(30 + i * 100, y + 30, knob, model.find("INPUTS", keyword, None, c, number))
                page.button(330, y + 50, "Bypass", model.find("INPUTS", keyword, None, c, 61))
        elif section == "PEQ":
            page.graph(20, 60, 660, 192, "Response", model, c)
            for row, (knob, number) in enumerate((("Gain", PEQ_GAIN), ("Freq", PEQ_FREQUENCY), ("Q", PEQ_Q))):
                for band in range(t4.NUM_BANDS):
                    page.dial(32 + band * 80, 258 + row * 60, "%s %d" % (knob, band + 1),
                              model.find("INPUTS", "EQ", None, c, number, band), size=56)
            page.button(590, 440, "Bypass", model.find("INPUTS", "EQ", None, c, 61), width=90)
        if section:
            page.link(20, 440, 160, "input control %d" % (c + 1), "Channel %d" % (c + 1))
    elif name == "output control":
        for o in range(OUTPUTS):
            x = 20 + o * 84
            page.label(x, 70, 76, "Out %d" % (o + 1))
            page.dial(x, 100, "Gain", model.find("OUTPUTS", "GAIN", 0, o, 0), size=64)
            page.meter(x + 4, 176, "Level", model.find("OUTPUTS", "METER", 1, o, 0), LEVEL_METER, height=110)
            page.button(x, 300, "Mute", model.find("OUTPUTS", "MUTE", 1, o, 0), width=64, on_text="Muted")
            page.link(x, 350, 64, "output control %d" % (o + 1), "Ch %d" % (o + 1), 36)
    elif name.startswith("output control "):
        o = int(name.split()[2]) - 1
        page.dial(30, 80, "Gain", model.find("OUTPUTS", "GAIN", 0, o, 0))
        page.meter(106, 80, "Level", model.find("OUTPUTS", "METER", 1, o, 0), LEVEL_METER)
        page.button(30, 170, "Mute", model.find("OUTPUTS", "MUTE", 1, o, 0), on_text="Muted")
        page.led(57, 206, "Muted", model.find("OUTPUTS", "MUTE", 1, o, 0))
        page.button(30, 232, "Polarity", model.find("OUTPUTS", "POLARITY", 2, o, 0), on_text="Inverted", width=90)
        for i, (caption, keyword, index, number) in enumerate((("Delay", "DELAY", 0, 0), ("High pass", "HPF", 0, 0),
                                                               ("Low pass", "LPF", 0, 0), ("Limit", "LIMITER", None, 0))):
            page.dial(200 + i * 110, 80, caption, model.find("OUTPUTS", keyword, index, o, number))
        page.meter(630, 80, "Reduction", model.find("OUTPUTS", "LIMITER", None, o, 2), REDUCTION_METER)
        page.button(530, 170, "Bypass", model.find("OUTPUTS", "LIMITER", None, o, 61), width=90)
        page.link(20, 440, 160, "output control", "All outputs")
    return page


def document() -> str:
    model = Model()
    pages = {name: build_page(model, number, name) for number, name in enumerate(PAGES)}
    lines = ['<?xml version="1.0" encoding="utf-8" ?>',
             "<!-- Written by tools/control_panel_config.py; edit the generator, not this file. -->",
             "<KELVAN>",
             '  <KELVAN_HEADER XML_TYPE="3" XML_CONSOLE_APP="PembraConsole" XML_APP_VERSION="4.6.6" XML_OEM_ID="0"></KELVAN_HEADER>',
             '<PEMBRA_CONTROL_DEVICE DEF_ID="701003" COMP_ID="1" DISPLAY_ORDER="0" X="0" Y="0" WIDTH="10" HEIGHT="10" '
             'COMP_COLOR="black" BORDER_COLOR="darkslategrey" TEXT_COLOR="white" CONTAINER_WIDTH="%d" CONTAINER_HEIGHT="%d" '
             'NAME="Processor Control" CH_OFFSET_DONE="TRUE" SCREEN_MENU="TRUE">' % (PAGE_WIDTH, PAGE_HEIGHT)]
    lines += [pages[name].xml() for name in PAGE_ELEMENT_ORDER]
    lines.append("</PEMBRA_CONTROL_DEVICE></KELVAN>")
    return "\n".join(lines) + "\n"


def picture() -> bytes:
    """A neutral 120 x 80 picture: a grey gradient crossed by a soft wave."""
    width, height = 120, 80
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            level = 70 + (x * 60) // width
            wave = 40 + int(14 * math.sin(x / 9.0))
            if abs(y - wave) <= 1:
                level = 200
            row += bytes((level, level, min(255, level + 10)))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def check_links(text: str) -> List[str]:
    """Page buttons that name no page, and bindings that the model does not have."""
    import xml.etree.ElementTree as ET
    problems = []
    root = ET.fromstring(text.split("?>", 1)[1])
    device = root.find("PEMBRA_CONTROL_DEVICE")
    names = {p.get("NAME") for p in device.findall("PEMBRA_PANEL")}
    orders = sorted(int(p.get("DISPLAY_ORDER")) for p in device.findall("PEMBRA_PANEL"))
    if orders != list(range(len(PAGES))):
        problems.append("page numbers are not 0 to %d" % (len(PAGES) - 1))
    known = set()
    model_text = open(t4.OUTPUT, encoding="utf-8").read()
    for line in model_text.splitlines():
        line = line.strip()
        if line.startswith("<DSP_CONTROL"):
            known.add(line)
    for page in device.findall("PEMBRA_PANEL"):
        for item in page.findall("COMPONENT"):
            target = item.get("PAGE_NAME")
            if target is not None and target not in names:
                problems.append("%s: page button to %r, which no page has" % (page.get("NAME"), target))
    for line in text.splitlines():
        if line.startswith("<DSP_CONTROL") and line not in known:
            problems.append("binding not in the parameter model: " + line)

    # Every band parameter a response graph builds from its record is in the model too.
    addresses = set()
    for element in ET.fromstring(model_text.split("?>", 1)[1]).iter("DSP_CONTROL"):
        addresses.add((element.get("MN"), element.get("MID"), element.get("A"), element.get("P")))
    for page in device.findall("PEMBRA_PANEL"):
        for record in page.iter("GRAPH_CONTROL"):
            for attribute in ("GRAPH_GAIN_PARAM_ID", "GRAPH_FREQ_PARAM_ID", "GRAPH_BAND_PARAM_ID", "GRAPH_BYPASS_PARAM_ID"):
                number = record.get(attribute)
                for band in range(int(record.get("GRAPH_NUM_BAND", "0"))):
                    key = (record.get("GRAPH_MODULE_DEF_NAME"), record.get("GRAPH_MODULE_ID"), str(band), number)
                    if number is not None and key not in addresses:
                        problems.append("%s: graph band parameter not in the parameter model: %s" % (page.get("NAME"), key))

    # No control lies over another: a page is read at a glance, and a control under another
    # takes no click. The picture, panels and lines are backgrounds that controls stand on.
    backgrounds = {"112101", "112102", "112103"}
    for page in device.findall("PEMBRA_PANEL"):
        boxes = []
        for item in page.findall("COMPONENT"):
            if item.get("DEF_ID") in backgrounds:
                continue
            x, y = int(item.get("X")), int(item.get("Y"))
            box = (x, y, x + int(item.get("WIDTH")), y + int(item.get("HEIGHT")), item.get("NAME"))
            for other in boxes:
                if box[0] < other[2] and other[0] < box[2] and box[1] < other[3] and other[1] < box[3]:
                    problems.append("%s: %r lies over %r" % (page.get("NAME"), box[4], other[4]))
            boxes.append(box)
            if box[2] > PAGE_WIDTH or box[3] > PAGE_HEIGHT:
                problems.append("%s: %r reaches past the page" % (page.get("NAME"), box[4]))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed files and check the links")
    args = parser.parse_args()

    text, png = document(), picture()
    if args.check:
        problems = check_links(text)
        try:
            with open(OUTPUT, encoding="utf-8", newline="") as f:
                if f.read() != text:
                    problems.append("%s is not what tools/control_panel_config.py writes; run it." % OUTPUT)
            with open(PICTURE, "rb") as f:
                if f.read() != png:
                    problems.append("%s is not what tools/control_panel_config.py writes; run it." % PICTURE)
        except OSError as error:
            problems.append(str(error))
        for p in problems:
            print(p, file=sys.stderr)
        return 1 if problems else 0

    with open(OUTPUT, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    with open(PICTURE, "wb") as f:
        f.write(png)
    return 0


if __name__ == "__main__":
    sys.exit(main())
