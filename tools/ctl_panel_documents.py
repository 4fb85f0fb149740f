#!/usr/bin/env python3
"""Writes the property-panel documents of the control-logic blocks,
resources/embedded/panels/Kelvan_<block NAME>.xml (compiled in as "Kelvan_<NAME>_xml").

Each panel is one EXPANABLE_PANEL page (definition 130021, "PEMBRA_EXPANABLE_PANEL") whose
controls are bound to parameters of the block by a long-form DSP_CONTROL: MOD_DEF_NAME (the
block's NAME), MOD_TYPE (the parameter's MODTYPE in the control-logic definition document unless
the panel table gives one), CHNL_ID 255 (the module) unless the table gives one, AUX_ID 0 and
PARAM_ID. The PANELS table below is the content of the panels that the blocks' descriptions
give; every other block of the control-logic document gets a page made from its definition by
the rules of derived_panel, in the form those panels share. This file only lays them out.

    python3 tools/ctl_panel_documents.py            rewrites the documents
    python3 tools/ctl_panel_documents.py --check    exits 1 when a document differs

Layout rules (10-pixel grid):
- A heading is a label across the page. A row is a caption label at the left and its control
  beside it. A row of channel marks ("#i" per input, "#o" per output) and a row of per-channel
  controls repeat their first element to the right (MULTI_X_OFFSET 10). A mark is a template
  (DYNAMIC_LABEL_TEXT) that the expansion fills with the channel's name or number; a label's
  LABEL_TEXT never holds one, since nothing would fill it.
- A table is a row of column headings with one row of cells under it; cells marked per input or
  per output repeat downwards (CHANNEL_DIRECTION "Vertical", MULTI_Y_OFFSET 10). A table is the
  last item of its panel, so its rows grow into free space.
- A control's NAME is its caption (the row's caption, or the table column it stands in).
  Read-only controls carry NON_CONTROLLABLE "TRUE". A state button is a flat toggle (BUTTON_TYPE
  "10", without which it would load as no style and neither show its state nor take a click),
  red with "On" while its state is on, grey with "Off" while it is off.
- Text boxes and number boxes are control-logic text boxes (116005, the control that reads a
  block's value by TEXT_VT and HEX_CONV). A text box shows the parameter's value type (TEXT_VT
  = its VT); byte streams in hexadecimal (TEXT_VT "4", HEX_CONV "1"); a number box shows the
  value as a whole number (TEXT_VT "1"); an address box takes only an IPv4 address (TEXT_VT "5")
  and a text field any text (TEXT_VT "0").
- Every dial names its style (DIAL_TYPE), since a dial without one draws nothing: a slider lies
  across its row (3) unless the table names another, an option dial is an option box (7) as
  wide as its longest choice needs. A table wider than the page widens the page.
"""

import argparse
import os
import sys
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Union

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "designgen"))

from textwidth import option_box_width  # noqa: E402
from xmlform import HEADER as ENVELOPE_HEADER  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)
OUTPUT_FOLDER = os.path.join(ROOT, "resources", "embedded", "panels")
CTL_DOCUMENT = os.path.join(ROOT, "resources", "embedded", "definitions", "KelvanCTLComponentConf.xml")

PAGE_ID = 130021
# The document kind of a property panel in the file envelope.
PANEL_DOCUMENT_TYPE = 3
# The kinds of the panel table; text, number and address boxes are all control-logic text boxes.
LABEL, TEXT_BOX, STATE_BUTTON, SLIDER, OPTION_DIAL, NUMBER_BOX, ADDRESS_BOX, TEXT_FIELD, TEXT_EDITOR = (
    112100, 116005, 112005, 112002, 112011, "number box", "address box", "text field", 116006)
CTL_TEXT_BOX = 116005
# Value types of a control-logic text box.
TEXT_PLAIN, TEXT_WHOLE_NUMBER, TEXT_BYTES, TEXT_ADDRESS = 0, 1, 4, 5
# The boxes that show one value type whatever the parameter's.
FIXED_TEXT_TYPES = {NUMBER_BOX: TEXT_WHOLE_NUMBER, ADDRESS_BOX: TEXT_ADDRESS, TEXT_FIELD: TEXT_PLAIN}
# A dial draws the style its DIAL_TYPE names and nothing without one.
DIAL_TYPES = {SLIDER: 3, OPTION_DIAL: 7}
# A state button: the flat toggle, the control colour while on, the off colour while off.
STATE_BUTTON_STYLE = [("BUTTON_TYPE", "10"), ("COMP_COLOR", "red"), ("BUTTON_OFF_COLOR", "grey"),
                      ("BUTTON_TEXT", "Off"), ("BUTTON_ON_TEXT", "On")]

# The marks the expansion replaces in a label's template.
LABEL_MARKS = ("#i", "#o", "#f", "#GEQFrequency")

PAGE_WIDTH = 700
ROW_HEIGHT, ROW_PITCH = 20, 30
CAPTION_X, CAPTION_WIDTH = 10, 210
CONTROL_X, CONTROL_WIDTH = 230, 120
CHANNEL_WIDTH = 60
COLUMN_WIDTH = 150
OPTION_COLUMN_WIDTH = 110
MARK_COLUMN_WIDTH = 50
GAP = 10
# The widest an option box grows for its choices: a row's control ends inside the page.
MAX_OPTION_WIDTH = PAGE_WIDTH - CONTROL_X - CAPTION_X


@dataclass
class Control:
    kind: int
    param: int
    editable: bool = False
    per: str = ""            # "", "in" or "out"
    mod_type: Optional[int] = None
    channel: int = 255
    width: int = 0
    height: int = ROW_HEIGHT
    extra: Dict[str, str] = field(default_factory=dict)


@dataclass
class Heading:
    text: str


@dataclass
class Row:
    caption: str
    control: Control


@dataclass
class Marks:
    """A "Channel" row of "#i" or "#o" labels, one per input or output."""
    per: str


@dataclass
class Hint:
    text: str


@dataclass
class IfMark:
    """The condition word of a table row: `first` on the first row, `others` below it."""
    first: str
    others: str


@dataclass
class Cell:
    content: Union[Control, Marks, IfMark]
    per: str = ""


@dataclass
class Table:
    headings: List[str]
    cells: List[Cell]


@dataclass
class Panel:
    block: str
    title: str
    items: list


def ro(kind, param, per="", **kw):
    return Control(kind, param, False, per, **kw)


def rw(kind, param, per="", **kw):
    return Control(kind, param, True, per, **kw)


def ui_slider(block, dial_type, hint):
    return Panel(block, "UI Slider", [
        Row("Input Value", ro(TEXT_BOX, 0)),
        Row("Output Value", ro(TEXT_BOX, 1)),
        Heading("Module Parameters"),
        Row("Input/Output Range Low (0%)", rw(TEXT_BOX, 2)),
        Row("Input/Output Range High (100%)", rw(TEXT_BOX, 3)),
        Row("Input Pass through to Output", rw(OPTION_DIAL, 5)),
        Heading("UI Object"),
        Row("UI Object", rw(SLIDER, 4, width=240, extra={
            "DIAL_TYPE": str(dial_type), "CTL_REMAP": "TRUE", "CTL_REMAP_MIN": "0.0", "CTL_REMAP_MAX": "100.0",
            "CTL_REMAP_DEC": "1", "CTL_REMAP_UNIT": "%"})),
        Hint(hint),
    ])


def numeric_sum(block, title):
    return Panel(block, title, [
        Heading("Module Input/Output Value"),
        Marks("in"),
        Row("Input Value", ro(TEXT_BOX, 0, "in")),
        Row("Output Result", ro(TEXT_BOX, 1)),
    ])


PANELS = [
    Panel("LTIMER_C", "Logic Timer", [
        Heading("Module Output Value"),
        Row("Output State", ro(STATE_BUTTON, 0)),
        Heading("Module Parameters"),
        Row("Start Timer", rw(STATE_BUTTON, 1)),
        Row("Trigger Time (s)", rw(SLIDER, 2, width=240)),
    ]),
    Panel("LTRIG__C", "Logic Trigger Queue", [
        Heading("Module Input/Output Value"),
        Marks("in"),
        Row("Input State", ro(STATE_BUTTON, 0, "in")),
        Row("Output State", ro(STATE_BUTTON, 1)),
        Heading("Module Parameters"),
        Row("Pulse Width (s)", rw(SLIDER, 2, width=240)),
    ]),
    Panel("LFLICK_C", "Logic flickering filter", [
        Marks("in"),
        Row("Input State", ro(STATE_BUTTON, 0, "in")),
        Row("Output State", ro(STATE_BUTTON, 1, "in")),
        Row("Flicker Filter Delay (sec)", rw(SLIDER, 2, width=240)),
    ]),
    Panel("LFLIPF_C", "Logic Flip Flop", [
        Row("Set State", ro(STATE_BUTTON, 0)),
        Row("Reset State", ro(STATE_BUTTON, 1)),
        Row("Trigger State", ro(STATE_BUTTON, 2)),
        Row("Persistent State", ro(STATE_BUTTON, 4, mod_type=5)),
    ]),
    ui_slider("UISLID_C", 10, "Drag this UI object onto a touch panel page to control the block from the panel."),
    ui_slider("UIRBTN_C", 12, "Drag several of these UI objects onto a touch panel page to make radio buttons; "
                              "each button defines its own action value."),
    Panel("ULUA___C", "Lua Script", [
        Row("Script Error", ro(STATE_BUTTON, 1)),
        Row("Lua Script Body", rw(TEXT_EDITOR, 0, mod_type=0, width=440, height=300,
                                  extra={"F_SIZE": "15", "LOAD_FILE": "TRUE"})),
        Row("Debug Log", ro(TEXT_EDITOR, 2, mod_type=9, width=440, height=120)),
    ]),
    Panel("NRCONV_C", "Numeric Range Convertor", [
        Heading("Module Input/Output Value"),
        Marks("in"),
        Row("Input Value", ro(TEXT_BOX, 0, "in")),
        Row("Output Value", ro(TEXT_BOX, 1, "in")),
        Row("Range Input Low", rw(TEXT_BOX, 2)),
        Row("Range Input High", rw(TEXT_BOX, 3)),
        Row("Range Output Low", rw(TEXT_BOX, 4)),
        Row("Range Output High", rw(TEXT_BOX, 5)),
    ]),
    Panel("NIF____C", "Numeric Value If Statement", [
        Heading("Module Input Numeric Value"),
        Row("Input Value", ro(TEXT_BOX, 0)),
        Row("Matched Condition #", ro(TEXT_BOX, 1)),
        Table(["Condition", "Numeric Value", "Output"], [
            Cell(Marks("out"), "out"),
            Cell(IfMark("if", "else if"), "out"),
            Cell(rw(OPTION_DIAL, 3, "out"), "out"),
            Cell(rw(TEXT_BOX, 4, "out"), "out"),
            Cell(ro(STATE_BUTTON, 2, "out"), "out"),
        ]),
    ]),
    numeric_sum("NADD___C", "Numeric Value Add"),
    numeric_sum("NMULT__C", "Numeric Value Multiply"),
    Panel("NSUB___C", "Numeric Value Substract", [
        Row("Input Value", ro(TEXT_BOX, 0)),
        Row("Output Result", ro(TEXT_BOX, 2)),
        Heading("Substract Values"),
        Marks("in"),
        Row("Subtrat Value", ro(TEXT_BOX, 1, "in")),
    ]),
    Panel("NINC___C", "Numeric Value Increment", [
        Heading("Module Input/Output Value"),
        Row("Reset Value", ro(STATE_BUTTON, 0)),
        Row("Increment", ro(STATE_BUTTON, 1)),
        Row("Decrement", ro(STATE_BUTTON, 2)),
        Row("Output", ro(TEXT_BOX, 3)),
        Heading("Module Parameters"),
        Row("Step Size", rw(TEXT_BOX, 4)),
        Row("Low Limit", rw(TEXT_BOX, 5)),
        Row("High Limit", rw(TEXT_BOX, 6)),
        Row("Reset Value", rw(TEXT_BOX, 7)),
    ]),
    Panel("NINSEL_C", "Numeric Input Select", [
        Heading("Module Input/Output Value"),
        Row("Select Input", ro(TEXT_BOX, 0)),
        Row("Output Value", ro(TEXT_BOX, 2)),
        Marks("in"),
        Row("Input Value", ro(TEXT_BOX, 1, "in")),
    ]),
    Panel("NOUTSELC", "Numeric Output Selector", [
        Heading("Module Input/Output Value"),
        Row("Select Output", ro(TEXT_BOX, 0)),
        Row("Input Value", ro(TEXT_BOX, 1)),
        Marks("out"),
        Row("Output Value", ro(TEXT_BOX, 2, "out")),
    ]),
    Panel("BEXTRA_C", "Binary Extractor (Fixed Length)", [
        Row("Module Input Value (Hex)", ro(TEXT_BOX, 0, width=360)),
        Heading("Module Output Value"),
        Table(["Channel", "Start Byte", "End Byte", "Extracted Values (Hex)"], [
            Cell(Marks("out"), "out"),
            Cell(rw(OPTION_DIAL, 2, "out"), "out"),
            Cell(rw(OPTION_DIAL, 3, "out"), "out"),
            Cell(ro(TEXT_BOX, 1, "out"), "out"),
        ]),
    ]),
    Panel("BEXVAR_C", "Binary Extractor (Variable Length)", [
        Row("Module Input Value (Hex)", ro(TEXT_BOX, 0, width=360)),
        Heading("Module Output Value"),
        Table(["Channel", "Field Length", "Fixed Width", "Termination Byte (Hex)", "Extracted Values (Hex)"], [
            Cell(Marks("out"), "out"),
            Cell(rw(OPTION_DIAL, 2, "out"), "out"),
            Cell(rw(OPTION_DIAL, 3, "out"), "out"),
            Cell(rw(OPTION_DIAL, 4, "out"), "out"),
            Cell(ro(TEXT_BOX, 1, "out"), "out"),
        ]),
    ]),
    Panel("BIF____C", "Binary If Statement", [
        Row("Module Input Value (Hex)", ro(TEXT_BOX, 0, width=360)),
        Row("Matched Condition #", ro(NUMBER_BOX, 1)),
        Table(["Condition", "Equal To Byte Value (Hex)", "Output"], [
            Cell(Marks("out"), "out"),
            Cell(IfMark("if Equal", "else if Equal"), "out"),
            Cell(rw(TEXT_BOX, 3, "out"), "out"),
            Cell(ro(STATE_BUTTON, 2, "out"), "out"),
        ]),
    ]),
    Panel("BBUFFERC", "Binary Value Holder", [
        Heading("Module Input/Output Value"),
        Row("Capture Value", ro(STATE_BUTTON, 0)),
        Row("Trigger Mode", rw(OPTION_DIAL, 3)),
        Table(["Channel", "Input Values (Hex)", "Output Values (Hex)"], [
            Cell(Marks("in"), "in"),
            Cell(ro(TEXT_BOX, 1, "in"), "in"),
            Cell(ro(TEXT_BOX, 2, "in"), "in"),
        ]),
    ]),
    Panel("BINSEL_C", "Binary Input Select", [
        Heading("Module Input/Output Value"),
        Row("Select Input", ro(NUMBER_BOX, 0)),
        Row("Output Value", ro(TEXT_BOX, 2, width=360)),
        Table(["Channel", "Input Values (Hex)"], [
            Cell(Marks("in"), "in"),
            Cell(ro(TEXT_BOX, 1, "in"), "in"),
        ]),
    ]),
    Panel("BSTORE_C", "Binary Data Feedback", [
        Heading("Module Input Value"),
        Table(["Channel", "Input Values (Hex)", "Stored Value (Hex)"], [
            Cell(Marks("in"), "in"),
            Cell(ro(TEXT_BOX, 0, "in", mod_type=9, channel=0), "in"),
            Cell(ro(TEXT_BOX, 2, "in", mod_type=5, channel=0), "in"),
        ]),
    ]),
    Panel("LTON___C", "Logic to Numeric Value Conversion", [
        Heading("Module Input/Output Value"),
        Marks("in"),
        Row("Input State", ro(STATE_BUTTON, 0, "in")),
        Row("Output Value", ro(TEXT_BOX, 1, "in")),
        Row("On Numeric Value", rw(TEXT_BOX, 2)),
        Row("Off Numeric Value", rw(TEXT_BOX, 3)),
    ]),
    Panel("LTOB___C", "Logic to Binary Date Conversion", [
        Heading("Module Input State"),
        Marks("in"),
        Row("Input State", ro(STATE_BUTTON, 0, "in")),
        Row("On Byte Value (Hex)", rw(TEXT_BOX, 2)),
        Row("Off Byte Value (Hex)", rw(TEXT_BOX, 3)),
        # Each channel has its own output, so the output box repeats beside each channel mark:
        # a single box would address the module as a whole, which has no output value.
        Table(["Channel", "Output Binary Data (Hex)"], [
            Cell(Marks("in"), "in"),
            Cell(ro(TEXT_BOX, 1, "in"), "in"),
        ]),
    ]),
    Panel("NTOL___C", "Numeric Value to Logic Conversion", [
        Heading("Module Input/Output Value"),
        Marks("in"),
        Row("Input Value", ro(TEXT_BOX, 0, "in")),
        Row("Output State", ro(STATE_BUTTON, 1, "in")),
        Row("Check Condition", rw(OPTION_DIAL, 2)),
        Row("Check Value", rw(TEXT_BOX, 3)),
    ]),
    Panel("NTOB___C", "Numeric Value to Binary Conversion", [
        Row("Output Data Type", rw(OPTION_DIAL, 2)),
        Row("Swap output byte order", rw(OPTION_DIAL, 3)),
        Table(["Channel", "Input Value", "Output Byte Stream (Hex)"], [
            Cell(Marks("in"), "in"),
            Cell(ro(TEXT_BOX, 0, "in"), "in"),
            Cell(ro(TEXT_BOX, 1, "in"), "in"),
        ]),
    ]),
    Panel("BTOL___C", "Binary Data To Logic Conversion", [
        Row("Check Byte Stream Value (Hex)", rw(TEXT_BOX, 2)),
        Table(["Channel", "Input Byte Stream (Hex)", "Output"], [
            Cell(Marks("in"), "in"),
            Cell(ro(TEXT_BOX, 0, "in"), "in"),
            Cell(ro(STATE_BUTTON, 1, "in"), "in"),
        ]),
    ]),
]


@dataclass
class Parameter:
    module_type: int
    value_type: int
    choices: List[str]
    ident: int = 0
    name: str = ""
    per_channel: bool = False
    unit: str = ""


@dataclass
class Block:
    name: str
    description: str
    group: str
    per: str                 # what a per-channel value repeats with: "in" or "out"
    parameters: List[Parameter]


def read_blocks():
    """The blocks of the control-logic document in document order, each with its parameters
    in the order of their IDs."""
    blocks = []
    for definition in ET.parse(CTL_DOCUMENT).getroot().iter("DEFINITION"):
        parameters = []
        for parameter in definition.iter("CTL_PARAMETER"):
            choices = []
            while parameter.get(f"STR_{len(choices)}") is not None:
                choices.append(parameter.get(f"STR_{len(choices)}"))
            parameters.append(Parameter(
                int(parameter.get("MODTYPE", "0")), int(parameter.get("VT", "0")), choices, int(parameter.get("ID")),
                parameter.get("NAME", ""), parameter.get("DUPLICATE_POLICY") == "CHANNEL", parameter.get("UNIT", "")))
        # Points repeated for every channel are group 1; a block without such inputs repeats its
        # per-channel values with its outputs (a constant's outputs, a selector's outputs).
        points = definition.find("IO")
        repeated_inputs = points is not None and any(
            key.startswith("G_1_") and key.endswith("_IN") for key in points.attrib)
        blocks.append(Block(definition.get("NAME"), definition.get("DESC", ""), definition.get("CAT1", ""),
                            "in" if repeated_inputs else "out", sorted(parameters, key=lambda p: p.ident)))
    return blocks


def read_parameters(blocks):
    """(block NAME, parameter ID) -> Parameter."""
    return {(block.name, parameter.ident): parameter for block in blocks for parameter in block.parameters}


# Definitions of the control-logic document that belong to no block: the processor hardware's
# serial-port values, which only tell control-side code their value types.
NOT_BLOCKS = {"PEMANLG0"}

# Value types (VT) and module types (MODTYPE) of the control-logic document.
VT_INTEGER, VT_BOOL, VT_DOUBLE, VT_STRING, VT_BYTES = range(5)
MODTYPE_RUNTIME = 9
# A value the device keeps in flash across a restart and changes as the block runs: a stored
# state, not a setting.
MODTYPE_PERSISTENT = 5

# A derived page shows the values the device keeps at run time and lets the user set the values
# the block is configured with; its per-channel values stand in rows of channel marks, or in a
# table when a byte stream among them needs the width.
RUNTIME_HEADING, PARAMETER_HEADING, CHANNEL_HEADING = "Module Input/Output Value", "Module Parameters", "Channel Values"
# A constant's value is run-time data of the device, but it is what the user gives the block.
USER_SET_SUFFIX = "Constant Value"
# A text parameter so named takes an IPv4 address.
ADDRESS_SUFFIX = "IP Address"
# Times are whole milliseconds shown as seconds, set with a slider as on the described panels.
TIME_UNIT = "s"
TIME_SLIDER_WIDTH = 240
BYTES_WIDTH = 360
ADDRESS_WIDTH = 160
# A button held down while pressed (BUTTON_TYPE); every other state button is the flat toggle.
MOMENTARY_BUTTON = "13"
# The UI blocks' object: the value a touch-panel button sets, set here as that button would.
UI_GROUP, UI_OBJECT_NAME, UI_OBJECT_HEADING = "CTL_UI", "Current State", "UI Object"
UI_OBJECT_BUTTONS = {"UIBTN__C": {}, "UIMBTN_C": {"BUTTON_TYPE": MOMENTARY_BUTTON}}
UI_OBJECT_HINT = "Drag this UI object onto a touch panel page to control the block from the panel."


def user_sets(parameter):
    if parameter.module_type in (MODTYPE_RUNTIME, MODTYPE_PERSISTENT):
        return parameter.name.endswith(USER_SET_SUFFIX)
    return True


def derived_caption(parameter):
    if parameter.value_type == VT_BYTES:
        return parameter.name + " (Hex)"
    if is_time(parameter):
        return parameter.name + f" ({TIME_UNIT})"
    return parameter.name


def is_time(parameter):
    return parameter.value_type == VT_INTEGER and parameter.unit == TIME_UNIT and not parameter.choices


def derived_control(block, parameter, in_table=False):
    """The control of a parameter by its value type: option dials for named choices, state
    buttons for logic values, sliders for times, boxes of the value's type for the rest."""
    per = block.per if parameter.per_channel else ""
    make = rw if user_sets(parameter) else ro
    if parameter.choices:
        return make(OPTION_DIAL, parameter.ident, per)
    if parameter.value_type == VT_BOOL:
        return make(STATE_BUTTON, parameter.ident, per)
    if is_time(parameter):
        return make(SLIDER, parameter.ident, per, width=TIME_SLIDER_WIDTH)
    if parameter.value_type == VT_INTEGER:
        return make(NUMBER_BOX, parameter.ident, per)
    if parameter.value_type == VT_STRING:
        if parameter.name.endswith(ADDRESS_SUFFIX):
            return make(ADDRESS_BOX, parameter.ident, per, width=ADDRESS_WIDTH)
        return make(TEXT_FIELD, parameter.ident, per)
    wide = parameter.value_type == VT_BYTES and not per and not in_table
    return make(TEXT_BOX, parameter.ident, per, width=BYTES_WIDTH if wide else 0)


def derived_panel(block):
    """The page of a block whose description gives none: titled with the block's DESC; a block
    without parameters shows its title alone, as the parameterless DSP modules do."""
    if not block.parameters:
        return Panel(block.name, block.description, [Heading(block.description)])

    ui_objects = [p for p in block.parameters if block.group == UI_GROUP and p.name == UI_OBJECT_NAME]
    values = [p for p in block.parameters if p not in ui_objects]
    tabled = any(p.per_channel and p.value_type == VT_BYTES for p in values)

    items = []
    for heading, set_by_user in ((RUNTIME_HEADING, False), (PARAMETER_HEADING, True)):
        section = [p for p in values if user_sets(p) == set_by_user and not (tabled and p.per_channel)]
        if section:
            items.append(Heading(heading))
        marked = False
        for parameter in section:
            if parameter.per_channel and not marked:
                items.append(Marks(block.per))
                marked = True
            items.append(Row(derived_caption(parameter), derived_control(block, parameter)))

    for parameter in ui_objects:
        button = UI_OBJECT_BUTTONS[block.name]
        items += [Heading(UI_OBJECT_HEADING),
                  Row(UI_OBJECT_HEADING, rw(STATE_BUTTON, parameter.ident, extra=button)),
                  Hint(UI_OBJECT_HINT)]

    if tabled:
        columns = [p for p in values if p.per_channel]
        items += [Heading(CHANNEL_HEADING),
                  Table(["Channel"] + [derived_caption(p) for p in columns],
                        [Cell(Marks(block.per), block.per)]
                        + [Cell(derived_control(block, p, True), block.per) for p in columns])]
    return Panel(block.name, block.description, items)


def panels(blocks):
    """The described panels, then a derived page for every other block."""
    described = {panel.block for panel in PANELS}
    return PANELS + [derived_panel(block) for block in blocks
                     if block.name not in described and block.name not in NOT_BLOCKS]


def escape(text):
    return (text.replace("&", "&amp;").replace("\"", "&quot;").replace("'", "&apos;")
            .replace("<", "&lt;").replace(">", "&gt;"))


class Writer:
    def __init__(self, panel, parameters):
        self.panel = panel
        self.parameters = parameters
        self.lines = []
        self.next_id = 1
        self.y = 10
        self.right = PAGE_WIDTH - CAPTION_X

    def element(self, object_id, x, y, width, height, name, attributes, binding=""):
        parts = [f'DEF_ID="{object_id}"', f'COMP_ID="{self.next_id}"', f'DISPLAY_ORDER="{self.next_id - 1}"',
                 f'X="{x}"', f'Y="{y}"', f'WIDTH="{width}"', f'HEIGHT="{height}"', f'NAME="{escape(name)}"']
        parts += [f'{key}="{escape(value)}"' for key, value in attributes]
        self.next_id += 1
        self.right = max(self.right, x + width)
        text = "  <COMPONENT " + " ".join(parts)
        self.lines.append(text + ("/>" if not binding else ">\n    " + binding + "\n  </COMPONENT>"))

    @staticmethod
    def repeat(per, vertical):
        if not per:
            return []
        marks = [("PER_INPUT" if per == "in" else "PER_OUTPUT", "TRUE"),
                 ("CHANNEL_DIRECTION", "Vertical" if vertical else "Horizontal")]
        return marks + ([("MULTI_Y_OFFSET", str(GAP))] if vertical else [("MULTI_X_OFFSET", str(GAP))])

    def label(self, x, y, width, name, text, per="", vertical=False, extra=()):
        attribute = "DYNAMIC_LABEL_TEXT" if any(mark in text for mark in LABEL_MARKS) else "LABEL_TEXT"
        self.element(LABEL, x, y, width, ROW_HEIGHT, name, [(attribute, text)] + list(extra) + self.repeat(per, vertical))

    def parameter(self, c):
        return self.parameters[(self.panel.block, c.param)]

    def option_width(self, c, width):
        """A control's width: an option box's grows until its longest choice reads whole."""
        if c.kind != OPTION_DIAL:
            return width
        return option_box_width(self.parameter(c).choices, width, MAX_OPTION_WIDTH)

    def control(self, c, x, y, width, caption, per, vertical):
        parameter = self.parameter(c)
        module_type = parameter.module_type if c.mod_type is None else c.mod_type
        attributes = []
        if not c.editable:
            attributes.append(("NON_CONTROLLABLE", "TRUE"))
        if c.kind == STATE_BUTTON:
            attributes += [(key, value) for key, value in STATE_BUTTON_STYLE if key not in c.extra]
        if c.kind == TEXT_BOX:
            attributes.append(("TEXT_VT", str(parameter.value_type)))
            if parameter.value_type == TEXT_BYTES:
                attributes.append(("HEX_CONV", "1"))
        if c.kind in FIXED_TEXT_TYPES:
            attributes.append(("TEXT_VT", str(FIXED_TEXT_TYPES[c.kind])))
        if c.kind in DIAL_TYPES and "DIAL_TYPE" not in c.extra:
            attributes.append(("DIAL_TYPE", str(DIAL_TYPES[c.kind])))
        attributes += list(c.extra.items())
        attributes += self.repeat(per, vertical)
        binding = (f'<DSP_CONTROL CH="0" MOD_DEF_NAME="{self.panel.block}" MOD_TYPE="{module_type}" '
                   f'CHNL_ID="{c.channel}" AUX_ID="0" PARAM_ID="{c.param}"/>')
        object_id = CTL_TEXT_BOX if c.kind in FIXED_TEXT_TYPES else c.kind
        self.element(object_id, x, y, self.option_width(c, c.width or width), c.height, caption, attributes, binding)

    def write(self):
        for item in self.panel.items:
            if isinstance(item, Heading):
                self.label(CAPTION_X, self.y, PAGE_WIDTH - 2 * CAPTION_X, "Heading", item.text)
                self.y += ROW_PITCH
            elif isinstance(item, Hint):
                self.label(CAPTION_X, self.y, PAGE_WIDTH - 2 * CAPTION_X, "Hint", item.text)
                self.y += ROW_PITCH
            elif isinstance(item, Marks):
                self.label(CAPTION_X, self.y, CAPTION_WIDTH, "Caption", "Channel")
                mark = "#i" if item.per == "in" else "#o"
                self.label(CONTROL_X, self.y, CHANNEL_WIDTH, "Channel", mark, item.per, False)
                self.y += ROW_PITCH
            elif isinstance(item, Row):
                c = item.control
                self.label(CAPTION_X, self.y, CAPTION_WIDTH, "Caption", item.caption)
                self.control(c, CONTROL_X, self.y, CHANNEL_WIDTH if c.per else CONTROL_WIDTH, item.caption, c.per, False)
                self.y += max(ROW_PITCH, c.height + GAP)
            elif isinstance(item, Table):
                self.table(item)
            else:
                raise TypeError(item)

    def table(self, table):
        # The condition column of the if-tables holds three cells: mark, word and operator.
        columns = []
        heading_index = 0
        for cell in table.cells:
            content = cell.content
            if isinstance(content, (Marks, IfMark)) or (table.headings[0] == "Condition" and isinstance(content, Control)
                                                         and content.kind == OPTION_DIAL):
                columns.append((table.headings[0], cell))
            else:
                heading_index += 1
                columns.append((table.headings[heading_index], cell))

        x = CAPTION_X
        heading_x = {heading: None for heading in table.headings}
        positions = []
        for heading, cell in columns:
            content = cell.content
            if isinstance(content, (Marks, IfMark)):
                width = MARK_COLUMN_WIDTH
            elif content.kind == TEXT_BOX:
                width = COLUMN_WIDTH
            else:
                width = self.option_width(content, OPTION_COLUMN_WIDTH)
            if heading_x[heading] is None:
                heading_x[heading] = x
            positions.append((heading, cell, x, width))
            x += width + GAP

        header_y, cell_y = self.y, self.y + ROW_PITCH
        ends = {}
        for heading, _, left, width in positions:
            ends[heading] = left + width
        for heading in table.headings:
            self.label(heading_x[heading], header_y, ends[heading] - heading_x[heading], "Column", heading)

        for heading, cell, left, width in positions:
            content = cell.content
            if isinstance(content, Marks):
                self.label(left, cell_y, width, "Channel", "#i" if content.per == "in" else "#o", cell.per, True)
            elif isinstance(content, IfMark):
                names = [("HAS_DYN_NAME", "TRUE"), ("DYN_NAME_0", content.first)]
                names += [(f"DYN_NAME_{i}", content.others) for i in range(1, 64)]
                self.label(left, cell_y, width, "Condition", content.others, cell.per, True, names)
            else:
                self.control(content, left, cell_y, width, heading, cell.per, True)
        self.y = cell_y + 8 * ROW_PITCH

    def document(self):
        self.write()
        height = max(200, self.y + 10)
        width = self.right + CAPTION_X
        head = (ENVELOPE_HEADER % PANEL_DOCUMENT_TYPE + "\n"
                f'<!-- Written by tools/ctl_panel_documents.py from its panel table; edit the table, not this file. -->\n'
                f'<EXPANABLE_PANEL DEF_ID="{PAGE_ID}" COMP_ID="0" NAME="{escape(self.panel.title)}" '
                f'CONTAINER_WIDTH="{width}" CONTAINER_HEIGHT="{height}">\n')
        return head + "\n".join(self.lines) + "\n</EXPANABLE_PANEL>\n</KELVAN>\n"


def documents():
    blocks = read_blocks()
    parameters = read_parameters(blocks)
    return {f"Kelvan_{panel.block}.xml": Writer(panel, parameters).document() for panel in panels(blocks)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    arguments = parser.parse_args()

    wanted = documents()
    differing = []
    for name, text in sorted(wanted.items()):
        path = os.path.join(OUTPUT_FOLDER, name)
        if arguments.check:
            try:
                with open(path, encoding="utf-8") as existing:
                    if existing.read() != text:
                        differing.append(name)
            except OSError:
                differing.append(name)
        else:
            os.makedirs(OUTPUT_FOLDER, exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="\n") as out:
                out.write(text)

    if differing:
        print("Differs from the generator's output: " + ", ".join(differing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
