"""A processor design in the form the schematic container reads and writes: the DSP modules and
card modules with their points and links, then the system components.

Points follow the module's DSP definition: every IO entry of its IO element gives one point
per channel of that point type, inputs before outputs. A link belongs to the output point it
leaves and names both modules by component ID and both points by index.
"""

from xmlform import COLOURS, GenerationError, attributes

SCHEMATIC_OBJECT_ID = 130005
FILE_HASH_PLACEHOLDER = " " * 32

# Point types of the DSP points: element prefix, point object ID, link object ID and the
# signal they carry (a card's points carry the signal of the local points of that kind).
POINT_KINDS = {
    0: ("LA", 280000, 290000, "audio"),    # audio inside the DSP
    1: ("LL", 280001, 290001, "logic"),    # logic inside the DSP
    14: ("PA", 280014, 290000, "audio"),   # audio of a card
    15: ("PL", 280015, 290001, "logic"),   # logic of a card
}

# Layout: modules stand in columns on a grid; a module is this wide and this much taller
# than its channels need.
MODULE_WIDTH = 140
ROW_HEIGHT = 15
MODULE_BASE_HEIGHT = 40
GAP = 40


def module_height(channels):
    return MODULE_BASE_HEIGHT + ROW_HEIGHT * channels


def _offers_outputs(definition):
    """Whether the module's definition offers a number of outputs (a group repeated per
    output): only then does a module have NUM_OUT. A module that offers none, as the palette
    places it, has none; its aux parameters are then its bands."""
    io = definition.find("IO")
    if io is None:
        return False
    return io.get("OUT_1_TO_64") == "TRUE" or any(
        key.startswith("OUT_") and key[4:].isdigit() and 1 <= int(key[4:]) <= 128 and value == "TRUE"
        for key, value in io.items())


def _point_types(definition):
    """The (point type, is output) pairs of the module's IO element, inputs first."""
    io = definition.find("IO")
    pairs = []
    if io is None:
        return pairs
    for key in io.keys():
        parts = key.split("_")   # G_<group>_T_<type>_<direction>
        if len(parts) == 5 and parts[0] == "G" and parts[2] == "T" and parts[4] in ("IN", "OUT"):
            pairs.append((int(parts[3]), parts[4] == "OUT"))
    return sorted(pairs, key=lambda p: p[1])


class Module:
    """A module of the design: a DSP module, an IO module or a card module in a slot."""

    def __init__(self, design, definition, component_id, name, channels, x, y, slot=None, bands=0):
        self.design = design
        self.definition_id = int(definition.get("ID"))
        self.component_id = component_id
        self.name = name
        self.channels = channels
        self.x, self.y = x, y
        self.slot = slot
        self.bands = bands
        self.has_outputs = _offers_outputs(definition)
        self.inputs = []
        self.outputs = []
        for point_type, output in _point_types(definition):
            if point_type not in POINT_KINDS:
                raise GenerationError("module %d: point type %d has no form here" % (self.definition_id, point_type))
            (self.outputs if output else self.inputs).extend([point_type] * channels)
        self.links = {}   # output index -> [(module, input index)]

    def render(self, order):
        attrs = [("DEF_ID", self.definition_id), ("COMP_ID", self.component_id), ("DISPLAY_ORDER", order),
                 ("X", self.x), ("Y", self.y), ("WIDTH", MODULE_WIDTH), ("HEIGHT", module_height(self.channels))]
        attrs += list(COLOURS)
        attrs += [("NAME", self.name), ("NUM_IN_IO", len(self.inputs) or None), ("NUM_OUT_IO", len(self.outputs) or None),
                  ("CH_OFFSET_DONE", "TRUE"), ("NUM_IN", self.channels)]
        if self.slot is None:
            attrs += [("NUM_OUT", self.channels if self.has_outputs else None), ("DSP_TYPE", self.design.family),
                      ("NUM_FRQ", self.bands),
                      ("CORE", 0), ("MIPS", 0), ("Memory", "0 0 0 0 0 0 0 ")]
        else:
            attrs += [("DSP_TYPE", self.design.family), ("NUM_FRQ", 0), ("Slot", self.slot),
                      ("PointsPerCard", self.channels), ("NameOverride", ""), ("TypeOrder", 0)]
        text = "\n<COMPONENT" + attributes(attrs) + ">"
        for index, point_type in enumerate(self.inputs):
            text += self._point(point_type, index, False)
        for index, point_type in enumerate(self.outputs):
            text += self._point(point_type, index, True)
        return text + "\n</COMPONENT>"

    def _point(self, point_type, index, output):
        prefix, object_id, link_id, _ = POINT_KINDS[point_type]
        channel = index % self.channels
        tag = "%s_%s" % (prefix, "OUT" if output else "IN")
        attrs = [("DEF_ID", object_id), ("BLBL", " %d" % (channel + 1)), ("GT", 1), ("GI", channel or None),
                 ("PT", point_type or None), ("IO", 1 if output else None), ("NU", index or None)]
        text = "\n<" + tag + attributes(attrs) + ">"
        for target, target_index in self.links.get(index, []) if output else []:
            link = [("DEF_ID", link_id), ("SRCID", self.component_id), ("DSTID", target.component_id),
                    ("SRCIDX", index or None), ("DSTIDX", target_index or None)]
            text += "\n<%s_LNK%s>\n</%s_LNK>" % (prefix, attributes(link), prefix)
        return text + "</" + tag + ">"


class Design:
    """A schematic of one DSP family (0 Calvoria, 1 Pembra) for processors of that many cores,
    with the system component definitions of its processor."""

    def __init__(self, library, name, family, processor):
        self.library = library
        self.name = name
        self.family = family
        self.processor = library.processor(processor)
        self.modules = []
        self.next_id = 5   # 1 to 4 are the system components

    def add(self, definition_id, name, channels, x, y, slot=None, bands=0):
        if channels <= 0:
            raise GenerationError("%s: %s has no channels" % (self.name, name))
        if not self.library.module_supports(definition_id, self.processor.name):
            raise GenerationError("%s: module %d does not run on %s" % (self.name, definition_id, self.processor.name))
        module = Module(self, self.library.modules[definition_id], self.next_id, name, channels, x, y, slot, bands)
        self.next_id += 1
        self.modules.append(module)
        return module

    @staticmethod
    def link(source, source_index, destination, destination_index):
        if source_index >= len(source.outputs) or destination_index >= len(destination.inputs):
            raise GenerationError("no point to link: %s %d -> %s %d" % (source.name, source_index, destination.name,
                                                                         destination_index))
        if POINT_KINDS[source.outputs[source_index]][3] != POINT_KINDS[destination.inputs[destination_index]][3]:
            raise GenerationError("%s and %s carry different signals" % (source.name, destination.name))
        source.links.setdefault(source_index, []).append((destination, destination_index))

    def chain(self, modules, channels):
        """Links channel k of each module to channel k of the next."""
        for source, destination in zip(modules, modules[1:]):
            for k in range(channels):
                self.link(source, k, destination, k)

    def size(self):
        right = max([m.x + MODULE_WIDTH for m in self.modules] or [0])
        bottom = max([m.y + module_height(m.channels) for m in self.modules] or [0])
        return max(right + 300, 1200), max(bottom + 200, 800)

    def render(self):
        width, height = self.size()
        attrs = [("DEF_ID", SCHEMATIC_OBJECT_ID)] + list(COLOURS)
        attrs += [("CONTAINER_WIDTH", width), ("CONTAINER_HEIGHT", height), ("NAME", self.name),
                  ("DSP_TYPE", self.family), ("NUM_DSP_CORE", self.processor.cores), ("SAMPLING_RATE", 0),
                  ("MIPS", " ".join(["0"] * min(self.processor.cores, 2)))]
        attrs += [("Memory%d" % k, " ".join(["0"] * min(self.processor.cores, 2))) for k in range(1, 8)]
        attrs += [("AUDIO_IO_BUFFER", 0), ("LOGIC_IO_BUFFER", 0), ("MODEL", "Generic"),
                  ("FILE_HASH", FILE_HASH_PLACEHOLDER)]
        text = "\n<SCHEMATIC" + attributes(attrs) + ">"
        for order, module in enumerate(self.modules):
            text += module.render(order)
        systems = [("CPU_COMP", self.processor.cpu, 1, "CPU"), ("HW_COMP", self.processor.hardware, 2, "Hardware"),
                   ("SYS_COMP", self.processor.system, 3, "System")]
        if self.processor.cores > 1:
            systems.append(("SYS_COMP_CORE2", self.processor.system, 4, "System Core 2"))
        for tag, definition_id, component_id, name in systems:
            component = [("DEF_ID", definition_id), ("COMP_ID", component_id)] + list(COLOURS)
            component += [("NAME", name), ("CH_OFFSET_DONE", "TRUE")]
            text += "\n<%s>\n<COMPONENT%s>\n</COMPONENT>\n</%s>" % (tag, attributes(component), tag)
        return text + "\n</SCHEMATIC>"
