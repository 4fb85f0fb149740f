"""Default designs of the processors: every schematic document that a device definition's
CHILD names, and the fixed designs of models the definitions do not list.

Rules (one design may serve many models, so its channel counts are the smallest among the
models that name it; a larger model uses the first channels and adds the rest):
- Second family (DSP type 0): the device's connectors are IO modules. The analog inputs run
  through a level and a four-band parametric equaliser to the analog outputs, as many
  channels as both sides have; network inputs run through a level to the network outputs;
  the logic inputs and outputs stand unlinked. A design whose name says "empty" holds the IO
  modules only.
- First family (DSP type 1): the model's IO cards stand in their slots (the hard-coded cards of
  its definition, else one analog input and one analog output card of its channel counts),
  then its logic cards; the cards feed the input module, which runs through a level and a
  four-band parametric equaliser to the output module, which feeds the output cards. The
  device adds its Dante, network and preset-trigger cards itself. The slots of a model whose
  cards the engineer chooses start empty: the device puts each chosen card into the design,
  and the input and output modules take the model's channel counts, for the cards to feed.
- Every design ends with the system components of its processor (CPU, hardware, system, and
  the second core's system component on a two-core processor).
Documents written by hand stay as they are (HAND_WRITTEN).
"""

from schematic import GAP, Design, module_height
from xmlform import GenerationError, document

FOLDER = "schematics"
SCHEMATIC_XML_TYPE = 1
# Documents of the resource catalogue that carry the project file's type.
PROJECT_XML_TYPE_DOCUMENTS = ("Qo1616.xml", "Qo4080.xml", "Qo8080.xml")
HAND_WRITTEN = ("T2_Schematic.xml", "PembraJovIO_Schematic.xml")
DESIGN_NAME = "Schematic"
EQ_BANDS = 4

# DSP modules of the designs.
LEVEL, PEQ = 1, 20
CALVORIA_IO = {"audio": (3, 4), "network": (63, 64), "logic": (73, 74)}
PEMBRA_INPUT, PEMBRA_OUTPUT = 116, 117
ANALOG_IN_CARD, ANALOG_OUT_CARD, LOGIC_IN_CARD, LOGIC_OUT_CARD = 65527, 65526, 65523, 65522
PLATFORM_LINK = 65500

# Columns of the layout.
COLUMNS = (20, 240, 460, 680, 900, 1120)

# Designs that no definition names: (file, processor, inputs, outputs, further modules).
UNNAMED_DESIGNS = (
    ("Gallenta_1_Schematic.xml", "GALLENTA_DSP", 8, 8, ((PLATFORM_LINK, "Platform Link"),)),
)


class _Counts:
    """The channels a design serves: the smallest counts of the models naming it."""

    def __init__(self, models):
        self.inputs = min(m.inputs for m in models)
        self.outputs = min(m.outputs for m in models)
        self.network = min(min(m.network_inputs, m.network_outputs) for m in models)
        self.logic_inputs = min(m.logic_inputs for m in models)
        self.logic_outputs = min(m.logic_outputs for m in models)


def _column(design, x, y, entries):
    """Adds the (module, name, channels, bands) entries one below the other; the modules."""
    made = []
    for module_id, name, channels, bands in entries:
        made.append(design.add(module_id, name, channels, x, y, bands=bands))
        y += module_height(channels) + GAP
    return made


def calvoria_design(library, file_name, models):
    counts = _Counts(models)
    processors = {m.processor for m in models}
    design = Design(library, DESIGN_NAME, 0, sorted(processors)[0])
    empty = "_empty" in file_name
    y = 40
    rows = [("audio", "Analog", counts.inputs, counts.outputs, True),
            ("network", "Network", counts.network, counts.network, False),
            ("logic", "Logic", counts.logic_inputs, counts.logic_outputs, None)]
    for kind, label, inputs, outputs, equalised in rows:
        if inputs == 0 and outputs == 0:
            continue
        source_id, sink_id = CALVORIA_IO[kind]
        height = module_height(max(inputs, outputs))
        source = design.add(source_id, label + " Inputs", inputs, COLUMNS[0], y) if inputs else None
        sink = design.add(sink_id, label + " Outputs", outputs, COLUMNS[3], y) if outputs else None
        channels = min(inputs, outputs)
        if not empty and equalised is not None and source and sink:
            chain = [design.add(LEVEL, label + " Levels", channels, COLUMNS[1], y)]
            if equalised:
                chain.append(design.add(PEQ, label + " EQ", channels, COLUMNS[2], y, bands=EQ_BANDS))
            design.chain([source] + chain + [sink], channels)
        y += height + GAP
    _check_processors(library, design, processors)
    return design


def _cards(library, model, counts):
    """(card module, points) of the model's slots in slot order."""
    audio = []
    for board_id in model.hardcoded_cards:
        board = library.boards.get(board_id)
        if board is None:
            raise GenerationError("%s: no IO board has the ID %d" % (model.name, board_id))
        audio.append((board.card_module, board.points))
    if not audio:
        audio = [(ANALOG_IN_CARD, counts.inputs), (ANALOG_OUT_CARD, counts.outputs)]
    logic = [(LOGIC_IN_CARD, counts.logic_inputs), (LOGIC_OUT_CARD, counts.logic_outputs)]
    return [card for card in audio + logic if card[1] > 0]


def pembra_design(library, processor, models, inputs=None, outputs=None, extra=()):
    counts = _Counts(models) if models else None
    design = Design(library, DESIGN_NAME, 1, processor)
    chosen_cards = bool(models) and all(m.card_configurable for m in models)
    if counts is None:
        inputs_cards = [(ANALOG_IN_CARD, inputs), (ANALOG_OUT_CARD, outputs)]
    elif chosen_cards:
        inputs_cards = []
    else:
        # The model whose definition places its cards decides the slots.
        with_cards = [m for m in models if m.hardcoded_cards] or models
        inputs_cards = _cards(library, with_cards[0], counts)
    names = {ANALOG_IN_CARD: "Analog Input Card", ANALOG_OUT_CARD: "Analog Output Card",
             LOGIC_IN_CARD: "GPIO Input Card", LOGIC_OUT_CARD: "GPIO Output Card"}
    sources, sinks = [], []
    y_in = y_out = 40
    for slot, (card_id, points) in enumerate(inputs_cards, start=1):
        source = card_id in (ANALOG_IN_CARD, LOGIC_IN_CARD)
        x = COLUMNS[0] if source else COLUMNS[5]
        y = y_in if source else y_out
        card = design.add(card_id, "%s S%d" % (names[card_id], slot), points, x, y, slot=slot)
        if source:
            y_in += module_height(points) + GAP
        else:
            y_out += module_height(points) + GAP
        if card_id == ANALOG_IN_CARD:
            sources.append(card)
        elif card_id == ANALOG_OUT_CARD:
            sinks.append(card)
    total_in = counts.inputs if chosen_cards else sum(c.channels for c in sources)
    total_out = counts.outputs if chosen_cards else sum(c.channels for c in sinks)
    channels = min(total_in, total_out)
    entry = design.add(PEMBRA_INPUT, "Inputs", total_in, COLUMNS[1], 40)
    levels = design.add(LEVEL, "Input Levels", channels, COLUMNS[2], 40)
    eq = design.add(PEQ, "Input EQ", channels, COLUMNS[3], 40, bands=EQ_BANDS)
    exit_ = design.add(PEMBRA_OUTPUT, "Outputs", total_out, COLUMNS[4], 40)
    offset = 0
    for card in sources:
        for k in range(card.channels):
            design.link(card, k, entry, offset + k)
        offset += card.channels
    design.chain([entry, levels, eq, exit_], channels)
    offset = 0
    for card in sinks:
        for k in range(card.channels):
            design.link(exit_, offset + k, card, k)
        offset += card.channels
    y = 40 + module_height(max(total_in, total_out)) + GAP
    for module_id, name in extra:
        design.add(module_id, name, 1, COLUMNS[2], y)
        y += module_height(1) + GAP
    return design


def _check_processors(library, design, processors):
    """Every processor of the models that share the design must run its modules."""
    for name in processors:
        for module in design.modules:
            if not library.module_supports(module.definition_id, name):
                raise GenerationError("module %d does not run on %s" % (module.definition_id, name))


def _comment(file_name, models, design):
    names = sorted({m.name for m in models})
    shown = ", ".join(names[:4]) + (" and %d more" % (len(names) - 4) if len(names) > 4 else "")
    who = ("models " + shown) if names else "the processor of this platform"
    return ("Default design of %s: %d modules, generated from the device definitions by tools/designgen "
            "(the rules are in its processors table)") % (who, len(design.modules))


def documents(library):
    made = []
    for file_name in library.child_names():
        models = library.models_naming(file_name)
        if file_name in HAND_WRITTEN or models[0].family not in (0, 1) or not file_name.endswith(".xml"):
            continue
        if all(m.document == "Kelvan3rdPartyDeviceConf.xml" for m in models):
            continue   # pages of other devices, written by the pages family
        if file_name.startswith("PanelMini_"):
            continue
        dsp = [m for m in models if m.processor != "NO_PROCESSOR"]
        if not dsp:
            raise GenerationError(file_name + ": no model with a processor names it")
        if dsp[0].family == 0:
            design = calvoria_design(library, file_name, dsp)
        else:
            processors = {m.processor for m in dsp}
            if len(processors) != 1:
                raise GenerationError("%s: models of several processors name it: %s" % (file_name, sorted(processors)))
            design = pembra_design(library, processors.pop(), dsp)
        xml_type = 4 if file_name in PROJECT_XML_TYPE_DOCUMENTS else SCHEMATIC_XML_TYPE
        made.append((FOLDER, file_name, document(xml_type, _comment(file_name, dsp, design), design.render())))
    for file_name, processor, inputs, outputs, extra in UNNAMED_DESIGNS:
        design = pembra_design(library, processor, [], inputs, outputs, extra)
        made.append((FOLDER, file_name, document(SCHEMATIC_XML_TYPE, _comment(file_name, [], design), design.render())))
    return made
