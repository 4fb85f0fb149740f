"""The row form of the DSP module tables, and the points and costs most modules share."""

from catalog import CARD_AUDIO, CARD_CONTROL, CARD_LOGIC, FAMILY_CALVORIA, FAMILY_PEMBRA
from defxml import IO
from families.processors import CALVORIA_MODULES, PEMBRA_MODULES, PROCESSORS
from parameters import cost

# Point types of DSP modules: local audio, logic and control (the DSP side), and the physical
# audio, logic and control points that face the IO cards.
AUDIO, LOGIC, CONTROL = 0, 1, 6
PHYSICAL = {AUDIO: CARD_AUDIO, LOGIC: CARD_LOGIC, CONTROL: CARD_CONTROL}

# Groups of the IO child: points the module has once, points per input, points per output.
ONCE, PER_INPUT, PER_OUTPUT = 0, 1, 2

BOTH, PEMBRA, CALVORIA = "both", "pembra", "calvoria"

AUDIO_IMAGE = "Audio_Symbol_png"
LOGIC_IMAGE = "Logic_Symbol_png"
NETWORK_IMAGE = "Network_Symbol_png"
DANTE_IMAGE = "Dante_Symbol_png"
MIC_IMAGE = "Mic_Symbol_png"
SPEAKER_IMAGE = "Speaker_Symbol_png"

FAMILY_CATEGORY = {PEMBRA: FAMILY_PEMBRA, CALVORIA: FAMILY_CALVORIA, BOTH: ""}

PEMBRA_PROCESSORS = tuple(row[1] for row in PROCESSORS if row[12] == PEMBRA_MODULES)
CALVORIA_PROCESSORS = tuple(row[1] for row in PROCESSORS if row[12] == CALVORIA_MODULES)


class Work:
    """What one channel of a module costs on a Pembra core: MIPS, data words (data memory A)
    and external words (delay lines). Program memory and the module's own base grow with the
    MIPS; the older Calvoria cores need a quarter more cycles for the same work."""

    def __init__(self, mips, data=8, external=0, base=None):
        self.mips = mips
        self.data = data
        self.external = external
        self.base = 16 + mips // 8 if base is None else base

    def element(self, family, per_core=None, single_group=None, single_memory=None):
        program = 32 + self.mips // 16
        if family == PEMBRA:
            tag, mips, base = "DSP_PEMBRA_MIPS", self.mips, self.base
        else:
            tag, mips, base = "DSP_CALVORIA_MIPS", self.mips * 5 // 4, self.base * 5 // 4
        channel = (self.data, 0, 0, 0, 0, 0, self.external)
        return cost(tag, base, mips, mips, (16, 0, program), channel, channel, per_core=per_core,
                    single_group=single_group, single_memory=single_memory)


class Module:
    """One DSP module definition.

    families: BOTH, PEMBRA or CALVORIA: which cost elements the module has. A module of one
    family runs on that family's processors only, unless it names its processors itself.
    """

    def __init__(self, def_id, name, desc, cat1, io, parameters, work=None, families=BOTH, cat2=None,
                 flags=(), supported=(), excluded=(), excluded_rates=(), exclusive=None, bands=(),
                 hidden=False, obsolete=False, per_core=None, image=AUDIO_IMAGE, cost_elements=None,
                 single_group=None, single_memory=None):
        self.id = def_id
        self.name = name
        self.desc = desc
        self.cat1 = cat1
        self.cat2 = FAMILY_CATEGORY[families] if cat2 is None else cat2
        self.io = io
        self.parameters = list(parameters)
        self.work = work
        self.families = families
        self.flags = list(flags) + (["OBSOLETE"] if obsolete else [])
        family_processors = {BOTH: (), PEMBRA: PEMBRA_PROCESSORS, CALVORIA: CALVORIA_PROCESSORS}[families]
        self.supported = tuple(supported) or (family_processors if not excluded else ())
        self.excluded = tuple(excluded)
        self.excluded_rates = tuple(excluded_rates)
        self.exclusive = exclusive
        self.bands = tuple(bands)
        self.hidden = hidden
        self.obsolete = obsolete
        self.per_core = per_core
        self.image = image
        self.cost_elements = cost_elements
        self.single_group = single_group
        self.single_memory = single_memory

    def costs(self):
        if self.cost_elements is not None:
            return list(self.cost_elements)
        if self.work is None:
            return []
        families = {BOTH: (CALVORIA, PEMBRA), PEMBRA: (PEMBRA,), CALVORIA: (CALVORIA,)}[self.families]
        return [self.work.element(f, self.per_core, self.single_group, self.single_memory) for f in families]


# --- Points ---------------------------------------------------------------------------------

def points(*rows, inputs="1_TO_64", outputs=None):
    """rows: (group, point type, "IN" or "OUT", count, labels)."""
    return IO([(g, t, d, n, list(labels)) for g, t, d, n, labels in rows], in_counts=inputs, out_counts=outputs)


def inline(kind=AUDIO, inputs="1_TO_64", extra=()):
    """One input and one output per channel: the module processes each channel apart."""
    return points((PER_INPUT, kind, "IN", 1, ()), (PER_INPUT, kind, "OUT", 1, ()), *extra, inputs=inputs)


def matrix(kind=AUDIO):
    """Inputs and outputs chosen apart: a mixer or router."""
    return points((PER_INPUT, kind, "IN", 1, ()), (PER_OUTPUT, kind, "OUT", 1, ()), inputs="1_TO_64",
                  outputs="1_TO_64")


def combine(kind=AUDIO, out_labels=("Out",), inputs="2_TO_64", out_kind=None):
    """Several inputs to fixed outputs."""
    return points((PER_INPUT, kind, "IN", 1, ()), (ONCE, kind if out_kind is None else out_kind, "OUT",
                                                    len(out_labels), out_labels), inputs=inputs)


def split(kind=AUDIO, in_labels=("In",)):
    """Fixed inputs to several outputs, chosen by the user."""
    return points((ONCE, kind, "IN", len(in_labels), in_labels), (PER_OUTPUT, kind, "OUT", 1, ()), inputs=None,
                  outputs="1_TO_64")


def source(kind=AUDIO, labels=("Out",)):
    return points((ONCE, kind, "OUT", len(labels), labels), inputs=None)


def sink(kind=AUDIO, inputs="1_TO_64"):
    return points((PER_INPUT, kind, "IN", 1, ()), inputs=inputs)


def convert(kind_in, kind_out, inputs="1_TO_64"):
    return points((PER_INPUT, kind_in, "IN", 1, ()), (PER_INPUT, kind_out, "OUT", 1, ()), inputs=inputs)
