"""DSP modules: the processing modules of processor schematics, their IO and card modules and
the processors' hidden system modules.

The rows live in three data tables by module family: dsp_audio (signal processing),
dsp_logic (logic and control modules) and dsp_system (IO modules, IO cards, feedback, the
action trigger and the hidden hardware, system and CPU modules). This module turns the rows
into definitions and checks the rules the document keeps: at most 32 parameters per module,
numbered 0 to 79; unique 8-character names (three legacy modules predate that rule); every
processor named in a supported or excluded list is a processor of the processor document.

Costs, per processor family: MIPS of the module, of its first and of each further channel
(a channel is one input, times the outputs and bands unless CH_ONLY), and the same for the
seven memory kinds: data A, data B, program A, program B, instruction A, instruction B,
external. Processing and memory of one channel grow with the module's work: a gain is cheap, a
band of equalisation costs a biquad, a delay line takes external memory by its length.
"""

from catalog import DRAG_DSP, MAKER
from defxml import Definition, Element, GenerationError, flag
from families import dsp_audio, dsp_logic, dsp_system
from families.dsp_rows import CALVORIA_PROCESSORS, PEMBRA_PROCESSORS
from parameters import check_parameters

DOCUMENT = "KelvanDSPComponentConf.xml"
COMMENT = ("DSP modules. NAME must be a unique 8-character name: the device uses it to match the "
           "configuration. Cost of a module on a core: MIPS_BASE + MIPS_1_CH + (channels - 1) x MIPS_ADD_CH, "
           "the channels being the inputs times the outputs and bands unless CH_ONLY; memory likewise")

MOST_PARAMETERS = 32
HIGHEST_PARAMETER = 79

PROCESSOR_NAMES = PEMBRA_PROCESSORS + CALVORIA_PROCESSORS


def processor_list(names):
    for name in names:
        if name not in PROCESSOR_NAMES:
            raise GenerationError("no processor is named " + name)
    return "".join("(%s)" % name for name in names)


def band_element(tag, prefix, counts):
    return Element(tag, [("%s_%d" % (prefix, n), "TRUE") for n in counts])


def module_definition(row, order):
    """A definition from one row of a family table (a dsp_rows.Module)."""
    check_parameters(row.name, row.parameters, MOST_PARAMETERS, HIGHEST_PARAMETER)
    attrs = [("CAT1", row.cat1), ("CAT2", row.cat2), ("HIDDEN", flag(row.hidden)), ("MANUFACTURER", MAKER),
             ("DISPLAY_ORDER", str(order)), ("IMAGE", row.image), ("DRAG_CUR", row.image), ("DRAG_TYPE", DRAG_DSP),
             ("LIMITED_OBJ", flag(row.per_core is not None))]
    if row.supported:
        attrs.append(("SUPPORTED_PROCESSOR", processor_list(row.supported)))
    if row.excluded:
        attrs.append(("EXCLUDED_PROCESSOR", processor_list(row.excluded)))
    if row.excluded_rates:
        attrs.append(("EXCLUDED_SAMPLING_RATE", " ".join(str(r) for r in row.excluded_rates)))
    if row.exclusive is not None:
        attrs.append(("EXCLUSIVE_MOD_ID", str(row.exclusive)))
    attrs += [(f, "TRUE") for f in row.flags]

    children = [cost for cost in row.costs()]
    if row.bands:
        children.append(band_element("DSP_FREQUENCY", "FRQ", row.bands))
    children += [p.element("DSP_PARAMETER") for p in row.parameters]
    return Definition(row.id, row.name, row.desc, attrs, io=row.io, children=children)


def rows():
    return dsp_audio.ROWS + dsp_logic.ROWS + dsp_system.ROWS


def definitions():
    table = sorted(rows(), key=lambda r: r.id)
    ids = {r.id for r in table}
    for row in table:
        if row.exclusive is not None and row.exclusive not in ids:
            raise GenerationError("%s: EXCLUSIVE_MOD_ID names no module" % row.name)
        if len(row.name) != 8 and not row.obsolete:
            raise GenerationError("%s: a NAME has 8 characters" % row.name)
    # The palette orders a category's modules by DISPLAY_ORDER: the order of the family tables.
    order = {id(r): k for k, r in enumerate(rows())}
    return [module_definition(r, order[id(r)]) for r in table]
