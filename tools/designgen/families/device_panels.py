"""Device panels: the hardware, system and CPU pages that the processor definitions name in
their panel-name fields (HW_PANEL_NAME, SYS_PANEL_NAME, CPU_PANEL_NAME), each written to
"panels/Kelvan_<name>.xml" (compiled in as "Kelvan_<name>_xml"). The processor editor loads
them into an expandable page bound to the processor's system components, as it does the
module pages; the two device-resource pages ("DeviceResource", "PembraDeviceResource") are
among them.

What each page shows comes from the module definitions of the system components, by
parameter name, so a renamed parameter stops the generator instead of leaving a dead control:
- a hardware panel ("<family>_<n>HW", "<family>_<n>DHW", "<family>_HW") is the microphone and
  line preamplifier page of the analog inputs, bound to the hardware component: one column per
  input across the page, drawn for the n channels of its name; a panel without a number serves
  the large models and lists the inputs down the page. A "D" panel (models with network audio)
  adds the clock source of the system component.
- "PembraDeviceResource" is the same page for the first family's hardware component;
- "DeviceResource" is the device-resource page: a system-load meter;
- an IO card's page ("Kelvan_<card module NAME>.xml") shows the card's settings in the first
  family's hardware component, per channel of the card and for the card as a whole;
- a system panel shows the system component's settings, grouped;
- "SystemPresetPanel" shows the presets of the first family's CPU component;
- a CPU panel shows the presets and settings of the CPU component.
The system and CPU components have no channels a page could repeat by, so their pages hold
the settings of the whole component only.
The controls are those of the module pages (module_pages.Parameter picks the kind).
"""

import re

from xmlform import GenerationError, attributes, document
from families.module_pages import (CAPTION_WIDTH, CAPTION_X, GAP, LAMP, METER, METERS, NARROW, ROW_HEIGHT, ROW_PITCH,
                                   SLIDER, WIDE, ExpandablePage, Parameter, colours, control_class, control_height, style)

FOLDER = "panels"
# Property panels are control-panel documents.
PANEL_XML_TYPE = 3
CONTROL_X = CAPTION_X + CAPTION_WIDTH + GAP
MIN_WIDTH, MIN_HEIGHT = 400, 150

# The system components' module definitions.
CALVORIA_HARDWARE, PEMBRA_HARDWARE, SYSTEM, CALVORIA_CPU, PEMBRA_CPU = (
    "CALANLG0", "PEMANLG0", "SYSTEM_0", "CPU____0", "PEMCPU_0")

PREAMP = ("Input Type", "Input Sensitivity", "Preamplifier Gain", "Phantom Power", "Input Level", "Input Clip")
PRESETS = ("Preset Recall", "Last Recalled Preset", "Preset Recall Fade Time", "Power-on Preset")

# A section is (heading, module NAME, parameter names, repeated per channel).
SYSTEM_SECTIONS = (
    ("Power", SYSTEM, ("Standby", "Power-on Preset", "Power-on Delay"), False),
    ("Front Panel", SYSTEM, ("Front Panel Lock", "Display Brightness"), False),
    ("Clock", SYSTEM, ("Clock Source",), False),
    ("Status", SYSTEM, ("System Mute", "Temperature", "Fan Mode"), False),
)
CPU_SECTIONS = (
    ("Presets", CALVORIA_CPU, PRESETS, False),
    ("Device", CALVORIA_CPU, ("Scheduler", "Front Panel Lock"), False),
)
PRESET_SECTIONS = (
    ("Presets", PEMBRA_CPU, PRESETS, False),
    ("Schedule", PEMBRA_CPU, ("Scheduler",), False),
)

# Named pages: name -> (title, sections, channels drawn for, channels down the page).
FIXED_PANELS = {
    "PembraDeviceResource": ("Device Resource", (("Analog Inputs", PEMBRA_HARDWARE, PREAMP, True),), 8, False),
    "Calvoria_SYS": ("System", SYSTEM_SECTIONS, 0, False),
    "Calvoria_CPU": ("Processor", CPU_SECTIONS, 0, False),
    "SystemPresetPanel": ("System Presets", PRESET_SECTIONS, 0, False),
}
# The IO cards' pages, by the card module's NAME: the settings that the processor's hardware
# module keeps for the card's channels, one column per channel of the card (the page is
# expanded from the card's first channel on), and those of the card's hardware as a whole.
# The hardware module numbers a card's channels from its slot, as the card hands them out.
# Cards whose settings live elsewhere (Dante, the network cards, the action trigger) keep the
# title page of a module without parameters.
LOGIC_OUTPUTS = (("Outputs", PEMBRA_HARDWARE, ("Logic Output Mode", "Logic Output"), True),
                 ("Output Settings", PEMBRA_HARDWARE, ("Logic Output Pulse Width",), False))
SERIAL_PORT = (("Serial Port", PEMBRA_HARDWARE, ("Serial Interface", "Serial Baud Rate", "Serial Data Format",
                                                 "Serial Flow Control", "Serial Input Message Gap",
                                                 "Serial Output Message Spacing"), False),)
CARD_PANELS = {
    "ACardIn0": (("Inputs", PEMBRA_HARDWARE, ("Input Type", "Input Sensitivity", "Preamplifier Gain", "Input Level",
                                              "Input Clip"), True),),
    "ACardOu0": (("Outputs", PEMBRA_HARDWARE, ("Output Reference Level", "Output Trim", "Output Mute", "Output Level"),
                  True),),
    "AES_CIn0": (("Inputs", PEMBRA_HARDWARE, ("Input Level", "Input Clip"), True),),
    "AES_COu0": (("Outputs", PEMBRA_HARDWARE, ("Output Trim", "Output Mute", "Output Level"), True),),
    "USB_CIn0": (("Inputs", PEMBRA_HARDWARE, ("USB Volume", "USB Mute"), True),),
    "LCardIn0": (("Inputs", PEMBRA_HARDWARE, ("Logic Input State",), True),
                 ("Input Settings", PEMBRA_HARDWARE, ("Logic Input Debounce",), False)),
    "LCardOu0": LOGIC_OUTPUTS,
    # The relays are driven as the logic outputs are.
    "RCardOu0": LOGIC_OUTPUTS,
    "CCardIn0": (("Inputs", PEMBRA_HARDWARE, ("Control Input Low Calibration", "Control Input High Calibration",
                                              "Control Input Value"), True),),
    # Both halves of the serial card are the one port.
    "SerIn__0": SERIAL_PORT,
    "SerOut_0": SERIAL_PORT,
}
CARD_CELL = 60
DEVICE_RESOURCE = "DeviceResource"
# The hardware panels of the second family, by the channels they are drawn for.
HARDWARE_PANEL = re.compile(r"^Calvoria_(\d*)(D?)HW$")
# Cell widths by the channels a page is drawn for: more channels, narrower cells.
CELL_WIDTHS = ((8, 60), (12, 50), (16, 40))
# Columns of a page that lists the channels down: wide enough for a parameter's caption.
DOWN_CELL = 120


def panel_names(library):
    """Every panel name the device definitions give, by the file it is written to."""
    return sorted({file_name(n) for n in library.panel_names()})


def file_name(panel_name):
    return "Kelvan_%s.xml" % panel_name


class _Panel(ExpandablePage):
    def __init__(self, library, title, cell, down):
        super().__init__(MIN_WIDTH)
        self.library = library
        self.title = title
        self.cell = cell
        self.down = down

    def parameter(self, module_name, name):
        module = self.library.module_named(module_name)
        for element in module.findall("DSP_PARAMETER"):
            if element.get("NAME") == name:
                return Parameter(element, False)
        raise GenerationError("the %s module has no parameter %s" % (module_name, name))

    def control(self, module_name, parameter, x, y, width, repeat):
        kind = parameter.kind(repeat is not None)
        height = control_height(kind)
        if kind == LAMP:
            width = height = ROW_HEIGHT
        extra = style(kind, parameter) + ([("NON_CONTROLLABLE", "TRUE")] if parameter.meter else [])
        extra += repeat(width, height) if repeat else []
        pairs = [("CH", 0), ("MOD_DEF_NAME", module_name), ("MOD_TYPE", parameter.module_type),
                 ("CHNL_ID", 0 if repeat else 255), ("AUX_ID", 0), ("PARAM_ID", parameter.id)]
        self.item(control_class(kind), x, y, width, height, parameter.name, extra,
                  "\n<DSP_CONTROL" + attributes(pairs) + "/>", colours(kind, parameter))

    def settings(self, module_name, names):
        for name in names:
            parameter = self.parameter(module_name, name)
            if parameter.section != "module":
                raise GenerationError("%s of %s is set per channel, not once" % (name, module_name))
            height = control_height(parameter.kind(False))
            self.caption(name, height)
            width = WIDE if parameter.kind(False) in (SLIDER,) + METERS else parameter.width(False, NARROW)
            self.control(module_name, parameter, CONTROL_X, self.y, width, None)
            self.next_row(height)

    def channels_across(self, module_name, names):
        """A row of channel marks, then one row per parameter repeated to the right, every row
        at the pitch of the widest cell, so that a channel's controls stay in one column."""
        parameters = [self.channel_parameter(module_name, name) for name in names]
        cell = max([self.cell] + [p.width(True, self.cell) for p in parameters])

        def across(width, height=ROW_HEIGHT):
            # Copies step to the right: a control's height does not change their step.
            return [("PER_OUTPUT", "TRUE"), ("CHANNEL_DIRECTION", "Horizontal"), ("MULTI_X_OFFSET", cell + GAP - width)]

        self.label(CAPTION_X, self.y, CAPTION_WIDTH, "Caption", "Channel")
        self.label(CONTROL_X, self.y, cell, "Channel", "#o", across(cell))
        self.y += ROW_PITCH
        for name, parameter in zip(names, parameters):
            height = control_height(parameter.kind(True))
            self.caption(name, height)
            self.control(module_name, parameter, CONTROL_X, self.y, cell, across)
            self.next_row(height)

    def channels_down(self, module_name, names):
        """A row of captions, then one column per parameter repeated downwards, each column as
        wide as its control needs; every column repeats at the pitch of the tallest control."""
        parameters = [self.channel_parameter(module_name, name) for name in names]
        row_pitch = max(control_height(p.kind(True)) for p in parameters) + GAP

        def down(width, height=ROW_HEIGHT):
            return [("PER_OUTPUT", "TRUE"), ("CHANNEL_DIRECTION", "Vertical"), ("MULTI_Y_OFFSET", row_pitch - height)]

        widths = [p.width(True, self.cell) for p in parameters]
        lefts = [CAPTION_X + self.cell + GAP + sum(w + GAP for w in widths[:i]) for i in range(len(widths))]
        self.label(CAPTION_X, self.y, self.cell, "Caption", "Channel")
        for name, left, width in zip(names, lefts, widths):
            self.label(left, self.y, width, "Caption", name)
        self.y += ROW_PITCH
        self.label(CAPTION_X, self.y + (row_pitch - GAP - ROW_HEIGHT) // 2, self.cell, "Channel", "#o", down(self.cell))
        for parameter, left, width in zip(parameters, lefts, widths):
            self.control(module_name, parameter, left, self.y, width, down)
        self.y += row_pitch

    def channel_parameter(self, module_name, name):
        parameter = self.parameter(module_name, name)
        if parameter.section != "channel":
            raise GenerationError("%s of %s is not set per channel" % (name, module_name))
        return parameter

    def system_load(self):
        # The figure comes from the processor's own report, not from a module parameter.
        height = control_height(METER)
        self.caption("System Load", height)
        self.item(METER, CONTROL_X, self.y, WIDE, height, "System Load", style(METER, None) + [("NON_CONTROLLABLE", "TRUE")])
        self.next_row(height)

    def section(self, heading, module_name, names, repeated):
        self.heading(heading)
        if not repeated:
            self.settings(module_name, names)
        elif self.down:
            self.channels_down(module_name, names)
        else:
            self.channels_across(module_name, names)

    def text(self):
        return self.envelope(self.title, MIN_HEIGHT)


def _cell_width(channels):
    for most, width in CELL_WIDTHS:
        if channels <= most:
            return width
    raise GenerationError("no cell width is set for %d channels" % channels)


def _page(library, name):
    """(comment, page text) of a panel name this family writes, or None."""
    if name == DEVICE_RESOURCE:
        panel = _Panel(library, "Device Resource", WIDE, False)
        panel.heading("Device Resource")
        panel.system_load()
        return "The device-resource page: the system load of the processor", panel.text()

    match = HARDWARE_PANEL.match(name)
    if match:
        channels, network = match.group(1), match.group(2) == "D"
        down = channels == ""
        panel = _Panel(library, "Mic/Line Inputs", DOWN_CELL if down else _cell_width(int(channels)), down)
        panel.section("Analog Inputs", CALVORIA_HARDWARE, PREAMP, True)
        if network:
            panel.section("Network Clock", SYSTEM, ("Clock Source",), False)
        drawn = "inputs listed down the page" if down else "drawn for %s channels" % channels
        return "The hardware page of the analog inputs, %s" % drawn, panel.text()

    if name in FIXED_PANELS:
        title, sections, channels, down = FIXED_PANELS[name]
        panel = _Panel(library, title, _cell_width(channels) if channels else 60, down)
        for heading, module_name, parameter_names, repeated in sections:
            if module_name == PEMBRA_HARDWARE:
                # The first family switches phantom power on its CPU component.
                parameter_names = tuple(p for p in parameter_names if p != "Phantom Power")
            panel.section(heading, module_name, parameter_names, repeated)
        return "The %s page of a processor, bound to its system components" % title.lower(), panel.text()
    return None


def card_page(library, card_name):
    """(comment, page text) of a card's page."""
    title = library.module_named(card_name).get("DESC")
    panel = _Panel(library, title, CARD_CELL, False)
    for heading, module_name, parameter_names, repeated in CARD_PANELS[card_name]:
        panel.section(heading, module_name, parameter_names, repeated)
    return "The page of the %s: its settings in the processor's hardware module" % title, panel.text()


def documents(library):
    made = []
    for name in sorted(CARD_PANELS):
        comment, text = card_page(library, name)
        made.append((FOLDER, file_name(name), document(PANEL_XML_TYPE, comment, text)))
    for name in sorted(set(library.panel_names())):
        page = _page(library, name)
        if page is None:
            continue  # the generator's check names the panel no document provides
        comment, text = page
        made.append((FOLDER, file_name(name), document(PANEL_XML_TYPE, comment, text)))
    return made
