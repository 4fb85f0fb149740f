"""Module page templates: the one-channel control page of every DSP and AW module definition
that has parameters, "panels/Kelvan_<module NAME>.xml" (compiled in as "Kelvan_<NAME>_xml"),
which the processor editor loads and expands to the module's inputs, outputs and bands.

The page is made from the module's parameters alone, on a 10-pixel grid, in four sections:
- per-module parameters: a caption and one control per row;
- per-channel parameters: a row of channel marks, then one row per parameter whose control
  repeats to the right for each input (each output for a module without inputs);
- per-aux parameters: the same, repeated per band on a multi-band module, otherwise per output;
- crosspoints (per channel and aux): a grid, inputs down and outputs across, the parameters of
  one crosspoint side by side in its cell. It is the last section, so it grows into free space.
A value of two states (on and off, or two named settings such as a knee "Hard" or "Soft") is a
toggle button, an action of the device (a reset, a start) a momentary button, a list of choices
an option dial, a meter a meter (a state meter a lamp) that only shows, any other value a slider
(a value dial where it repeats). A control is as tall as its view draws it (a dial 30 pixels, a
meter 40, everything else a row of 20), and each row as tall as its control, with its caption
level with the control's middle, so that no view reaches into the next row. Each dial names its
style (DIAL_TYPE) and each button its style
(BUTTON_TYPE), so that it shows the module's value and a click changes it: a button without a
style loads as none and does nothing. Each meter names its type (METER_TYPE) and is made of the
definition of that type, as its view draws no segment without one: a meter lies across its row;
a signal's level (a parameter named "... Level") holds its peak segment a while after the
signal fell (the horizontal peak meter), any other reading (a gain reduction, a count, a
temperature) is a plain horizontal meter. A button is flat and names the state it shows (the value's
own texts, such as "Active" and "Bypassed", else "Off" and "On"); an on/off value is red while on
and grey while off, two named settings are both grey (neither is "on"); an action button names
the action. An option dial or a button is as wide as its longest text needs; in a section that
repeats, every cell takes the width of the widest control of the section, so that the copies of
one channel or band stay in one column. A module without parameters gets a page with its title
alone, so that opening any module finds a page.

A label that names its channel, output or band ("#i", "#o", "#f", "#GEQFrequency") is a
template: it is written as DYNAMIC_LABEL_TEXT, which the expansion fills for each copy, never as
LABEL_TEXT, which nothing fills. Until it is expanded such a label shows its NAME.
"""

from textwidth import button_width, option_box_width
from xmlform import COLOURS, GenerationError, attributes, document

FOLDER = "panels"
PAGE_XML_TYPE = 3
PAGE_ID, PAGE_DEFINITION = 130021, "PEMBRA_EXPANABLE_PANEL"

SLIDER, METER, TOGGLE, LAMP, VALUE_DIAL, OPTION_DIAL, LABEL = 112002, 112004, 112005, 112006, 112009, 112011, 112100
LEVEL_METER = 112008
# A momentary button is the button control (112005) in another style.
MOMENTARY = "momentary"
# A dial draws the style its DIAL_TYPE names and nothing without one: a slider lies across its
# row (3), a value dial shows its value as text (4), a list of choices is an option box (7).
DIAL_TYPES = {SLIDER: 3, VALUE_DIAL: 4, OPTION_DIAL: 7}
# A button works in the style its BUTTON_TYPE names: the flat toggle (10) and the flat momentary
# button (13), on while held; they fill with the control colour while on, the off colour while off.
BUTTON_TYPES = {TOGGLE: 10, MOMENTARY: 13}
BUTTON_ON_COLOUR, BUTTON_OFF_COLOUR = "red", "grey"
# A meter draws the segments of the type its METER_TYPE names: horizontal (2) or horizontal
# with a held peak (4).
METER_STYLES = {METER: 2, LEVEL_METER: 4}
METERS = tuple(METER_STYLES)

GAP = 10
ROW_HEIGHT, ROW_PITCH = 20, 30
# The least height the view of a kind draws, whatever the document gives it: a dial at least
# 30 pixels, a meter 40. A box written smaller grows to it on the page, over the row below, so
# a control is written at this height and its row is as tall as its tallest control.
LEAST_HEIGHTS = {SLIDER: 30, VALUE_DIAL: 30, OPTION_DIAL: 30, METER: 40, LEVEL_METER: 40}
CAPTION_X, CAPTION_WIDTH = 10, 210
CONTROL_X = CAPTION_X + CAPTION_WIDTH + GAP
WIDE, NARROW, CELL = 240, 120, 60
# The widest an option box grows for its choices, so that a page stays a page.
MAX_OPTION_WIDTH = 300
MIN_WIDTH, MIN_HEIGHT = 500, 200

# The marks the expansion replaces in a label's template.
LABEL_MARKS = ("#i", "#o", "#f", "#GEQFrequency")

# Parameter module types whose values the device reports rather than takes.
METER_TYPES = (1, 5, 9)
# The parameter module type of an action of the device: a value set while it is asked for.
ACTION_TYPE = 8
# Value types: a boolean is an on/off value.
BOOLEAN_TYPE = 1
# A meter of a parameter so named shows a signal's level.
LEVEL_SUFFIX = "Level"

MODULE, CHANNEL, AUX, CROSSPOINT = "module", "channel", "aux", "crosspoint"
POLICY_SECTION = {"MODULE": MODULE, "CHANNEL": CHANNEL, "AUX": AUX, "CHANNEL_AUX": CROSSPOINT}


class Parameter:
    """What a page needs of one parameter of a DSP or AW module definition."""

    def __init__(self, element, aw):
        self.id = int(element.get("ID"))
        self.name = element.get("NAME", "")
        self.aw = aw
        self.module_type = int(element.get("MODTYPE", "0"))
        self.value_type = int(element.get("VT", "0"))
        self.handle = element.get("HANDLE", "")
        self.offset = int(element.get("OFFSET", "0"))
        policy = element.get("DUPLICATE_POLICY", "MODULE")
        if policy not in POLICY_SECTION:
            raise GenerationError("parameter %s has the duplicate policy %s" % (self.name, policy))
        self.section = POLICY_SECTION[policy]
        low, high = int(element.get("D_MIN", "0")), int(element.get("D_MAX", "1"))
        two_states = high - low == 1
        mapped = element.get("MAP_STR") == "TRUE"
        self.switch = two_states and (self.value_type == BOOLEAN_TYPE or mapped or aw)
        # Of two named settings neither is "on".
        self.on_off = self.switch and (self.value_type == BOOLEAN_TYPE or aw)
        self.action = two_states and not mapped and self.module_type == ACTION_TYPE
        self.choices = mapped and not self.switch
        self.choice_texts = _choice_texts(element)
        self.meter = not aw and self.module_type in METER_TYPES
        self.level = self.meter and self.name.endswith(LEVEL_SUFFIX)

    def kind(self, repeated):
        if self.meter:
            if self.switch:
                return LAMP
            return LEVEL_METER if self.level else METER
        if self.switch:
            return TOGGLE
        if self.action:
            return MOMENTARY
        if self.choices:
            return OPTION_DIAL
        if self.value_type == 4 or repeated:
            return VALUE_DIAL
        return SLIDER

    def button_labels(self):
        """(off label, on label) of a button: the states its value names, else "Off" and "On";
        an action names itself in both."""
        if self.action:
            return self.name, self.name
        if len(self.choice_texts) == 2:
            return tuple(self.choice_texts)
        return "Off", "On"

    def width(self, repeated, base):
        """The width of the parameter's control: base, or more where its texts need it."""
        kind = self.kind(repeated)
        if kind == OPTION_DIAL:
            return option_box_width(self.choice_texts, base, MAX_OPTION_WIDTH)
        if kind in BUTTON_TYPES:
            return button_width(self.button_labels(), base, MAX_OPTION_WIDTH)
        return base


def _choice_texts(element):
    """The texts of a parameter's choices (STR_0, STR_1, ... while they last)."""
    texts = []
    while element.get("STR_%d" % len(texts)) is not None:
        texts.append(element.get("STR_%d" % len(texts)))
    return texts


class Module:
    def __init__(self, element, aw):
        self.name = element.get("NAME")
        self.title = element.get("DESC") or self.name
        self.aw = aw
        tag = "AW_DSP_PARAMETER" if aw else "DSP_PARAMETER"
        self.parameters = [Parameter(p, aw) for p in element.findall(tag)]
        io = element.find("IO")
        # A module without inputs counts its channels by its outputs.
        self.has_inputs = aw or io is None or any(k.endswith("_IN") for k in io.attrib)
        self.multi_band = element.get("IS_MULTI_FREQUENCY") == "TRUE"


def control_height(kind):
    """The height a control of that kind is written at: what its view draws at least."""
    return LEAST_HEIGHTS.get(kind, ROW_HEIGHT)


def style(kind, parameter):
    """The style attributes of a control of that kind: a dial's DIAL_TYPE, a button's
    BUTTON_TYPE with its labels and off colour, a meter's METER_TYPE."""
    if kind in DIAL_TYPES:
        return [("DIAL_TYPE", DIAL_TYPES[kind])]
    if kind in METER_STYLES:
        return [("METER_TYPE", METER_STYLES[kind])]
    if kind in BUTTON_TYPES:
        off, on = parameter.button_labels()
        return [("BUTTON_TEXT", off), ("BUTTON_ON_TEXT", on), ("BUTTON_OFF_COLOR", BUTTON_OFF_COLOUR),
                ("BUTTON_TYPE", BUTTON_TYPES[kind])]
    return []


def control_class(kind):
    """The control class a kind is made of: a momentary button is a button."""
    return TOGGLE if kind == MOMENTARY else kind


def colours(kind, parameter):
    """The control's colours: a button fills with its control colour while on, red where its
    value is on or off, grey as while off where neither of its states is "on"; every other
    control has the page's."""
    if kind not in BUTTON_TYPES:
        return COLOURS
    on = BUTTON_OFF_COLOUR if kind == TOGGLE and not parameter.on_off else BUTTON_ON_COLOUR
    return (("COMP_COLOR", on),) + tuple(c for c in COLOURS if c[0] != "COMP_COLOR")


def label_attribute(text):
    """Where a label keeps its text: a template the expansion fills, or the text itself."""
    return "DYNAMIC_LABEL_TEXT" if any(mark in text for mark in LABEL_MARKS) else "LABEL_TEXT"


class ExpandablePage:
    """The items of an expandable page, numbered in the order they are placed, written from
    the top down (y is the next free row) and as wide as they reach."""

    def __init__(self, min_width):
        self.items = []
        self.y = GAP
        self.right = min_width - GAP

    def item(self, object_id, x, y, width, height, name, extra, binding="", item_colours=COLOURS):
        number = len(self.items) + 1
        pairs = [("DEF_ID", object_id), ("COMP_ID", number), ("DISPLAY_ORDER", number - 1), ("X", x), ("Y", y),
                 ("WIDTH", width), ("HEIGHT", height), ("NAME", name)] + list(item_colours) + list(extra)
        self.items.append("\n<COMPONENT" + attributes(pairs) + ">" + binding + "\n</COMPONENT>")
        self.right = max(self.right, x + width)

    def label(self, x, y, width, name, text, extra=()):
        self.item(LABEL, x, y, width, ROW_HEIGHT, name, [(label_attribute(text), text)] + list(extra))

    def heading(self, text):
        self.label(CAPTION_X, self.y, WIDE + CAPTION_WIDTH + GAP, "Heading", text)
        self.y += ROW_PITCH

    def caption(self, text, height):
        """A row's caption, level with the middle of the row's controls of that height."""
        self.label(CAPTION_X, self.y + (height - ROW_HEIGHT) // 2, CAPTION_WIDTH, "Caption", text)

    def next_row(self, height):
        """Moves below a row of that height, a gap apart."""
        self.y += height + GAP

    def envelope(self, title, min_height):
        """The page element holding the items, sized to them."""
        width, height = self.right + GAP, max(min_height, self.y + GAP)
        pairs = [("DEF_ID", PAGE_ID), ("DEF_NAME", PAGE_DEFINITION), ("COMP_ID", 0), ("NAME", title),
                 ("X", 0), ("Y", 0), ("WIDTH", width), ("HEIGHT", height)] + list(COLOURS)
        pairs += [("CONTAINER_WIDTH", width), ("CONTAINER_HEIGHT", height)]
        return "\n<EXPANABLE_PANEL" + attributes(pairs) + ">" + "".join(self.items) + "\n</EXPANABLE_PANEL>"


class _Page(ExpandablePage):
    def __init__(self, module):
        super().__init__(MIN_WIDTH)
        self.module = module

    def binding(self, parameter, channel):
        if parameter.aw:
            # The control finds the parameter's definition by its name, given as the description.
            pairs = [("MOD_DEF_NAME", self.module.name), ("HANDLE", parameter.handle), ("OFFSET", parameter.offset),
                     ("DESC_NAME", parameter.name)]
            return "\n<GALLENTA_CONTROL" + attributes(pairs) + "/>"
        pairs = [("CH", 0), ("MOD_DEF_NAME", self.module.name), ("MOD_TYPE", parameter.module_type),
                 ("CHNL_ID", channel), ("AUX_ID", 0), ("PARAM_ID", parameter.id)]
        return "\n<DSP_CONTROL" + attributes(pairs) + "/>"

    def control(self, parameter, x, y, width, repeat, channel, use_aux=False):
        kind = parameter.kind(bool(repeat))
        height = control_height(kind)
        if kind == LAMP:
            width = height = ROW_HEIGHT
        extra = style(kind, parameter)
        if parameter.aw:
            extra.append(("GALLENTA", "TRUE"))
        if parameter.meter:
            extra.append(("NON_CONTROLLABLE", "TRUE"))
        if kind == VALUE_DIAL and parameter.value_type == 4:
            extra += [("TEXT_VT", 4), ("HEX_CONV", 1)]
        if use_aux:
            extra.append(("USE_AUX", "TRUE"))
        extra += repeat(width, height) if repeat else []
        self.item(control_class(kind), x, y, width, height, parameter.name, extra, self.binding(parameter, channel),
                  colours(kind, parameter))

    def module_rows(self, parameters):
        for parameter in parameters:
            height = control_height(parameter.kind(False))
            self.caption(parameter.name, height)
            width = WIDE if parameter.kind(False) in (SLIDER,) + METERS else parameter.width(False, NARROW)
            self.control(parameter, CONTROL_X, self.y, width, None, 255)
            self.next_row(height)

    def repeated_rows(self, heading, mark, flag, parameters, use_aux):
        """Rows that repeat to the right, every row at the pitch of the section's widest cell."""
        cell = max([CELL] + [p.width(True, CELL) for p in parameters])

        def across(width, height=ROW_HEIGHT):
            # Copies step to the right: a control's height does not change their step.
            return [(flag, "TRUE"), ("CHANNEL_DIRECTION", "Horizontal"), ("MULTI_X_OFFSET", cell + GAP - width)]

        self.heading(heading)
        self.label(CAPTION_X, self.y, CAPTION_WIDTH, "Caption", heading[:-1])
        self.label(CONTROL_X, self.y, cell, heading[:-1], mark, across(cell))
        self.y += ROW_PITCH
        for parameter in parameters:
            height = control_height(parameter.kind(True))
            self.caption(parameter.name, height)
            self.control(parameter, CONTROL_X, self.y, cell, across, 255 if use_aux else 0, use_aux)
            self.next_row(height)

    def crosspoints(self, parameters):
        """Inputs down, outputs across; a crosspoint's parameters side by side in its cell."""
        widths = [p.width(True, CELL) for p in parameters]
        cell_pitch = sum(w + GAP for w in widths)
        # Every control of a crosspoint repeats downwards at the pitch of the tallest.
        row_pitch = max(control_height(p.kind(True)) for p in parameters) + GAP

        def down_and_across(width, height):
            return [("PER_INPUT", "TRUE"), ("PER_OUTPUT", "TRUE"), ("CHANNEL_DIRECTION", "Vertical"),
                    ("MULTI_X_OFFSET", cell_pitch - width), ("MULTI_Y_OFFSET", row_pitch - height)]

        self.heading("Crosspoints")
        self.label(CONTROL_X, self.y, cell_pitch - GAP, "Output", "#o",
                   [("PER_OUTPUT", "TRUE"), ("CHANNEL_DIRECTION", "Horizontal"), ("MULTI_X_OFFSET", GAP)])
        self.y += ROW_PITCH
        self.label(CAPTION_X, self.y + (row_pitch - GAP - ROW_HEIGHT) // 2, CAPTION_WIDTH, "Input", "#i",
                   [("PER_INPUT", "TRUE"), ("CHANNEL_DIRECTION", "Vertical"), ("MULTI_Y_OFFSET", row_pitch - ROW_HEIGHT)])
        x = CONTROL_X
        for parameter, width in zip(parameters, widths):
            self.control(parameter, x, self.y, width, down_and_across, 0, True)
            x += width + GAP
        self.y += row_pitch

    def text(self):
        if not self.module.parameters:
            self.heading(self.module.title)
            return self.envelope(self.module.title, 0)

        by_section = {s: [p for p in self.module.parameters if p.section == s] for s in (MODULE, CHANNEL, AUX, CROSSPOINT)}
        self.module_rows(by_section[MODULE])
        if by_section[CHANNEL]:
            if self.module.has_inputs:
                self.repeated_rows("Inputs", "#i", "PER_INPUT", by_section[CHANNEL], False)
            else:
                self.repeated_rows("Outputs", "#o", "PER_OUTPUT", by_section[CHANNEL], False)
        if by_section[AUX]:
            if self.module.multi_band:
                self.repeated_rows("Bands", "#f", "PER_FREQUENCY", by_section[AUX], True)
            else:
                self.repeated_rows("Outputs", "#o", "PER_OUTPUT", by_section[AUX], True)
        if by_section[CROSSPOINT]:
            self.crosspoints(by_section[CROSSPOINT])

        return self.envelope(self.module.title, MIN_HEIGHT)


def file_name(module_name):
    return "Kelvan_%s.xml" % module_name


def named_pages(library):
    """The page file every module definition names, by its NAME."""
    return sorted(file_name(m.get("NAME")) for m, _ in library.all_modules())


def documents(library):
    # An IO card's page shows its settings in the processor's hardware module: the device
    # panels write it (imported here, as they build on this module).
    from families.device_panels import CARD_PANELS

    made = []
    for element, aw in library.all_modules():
        module = Module(element, aw)
        if module.name in CARD_PANELS:
            continue
        if module.parameters:
            comment = "The control page of the %s module for one channel, expanded to the module's channels" % module.title
        else:
            comment = "The control page of the %s module, which has no parameters: its title" % module.title
        made.append((FOLDER, file_name(module.name), document(PAGE_XML_TYPE, comment, _Page(module).text())))
    return made
