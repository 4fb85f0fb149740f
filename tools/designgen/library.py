"""What the generator reads of the committed definition documents: the device models with the
documents their CHILD attributes name, the processors with their limits, the DSP modules and
the IO boards. The documents are the generator's only source, so a design always follows the
definitions it is loaded for.
"""

import os
import xml.etree.ElementTree as ET

from xmlform import GenerationError

DEFINITION_FOLDER = os.path.join("resources", "embedded", "definitions")
# The attributes by which a processor definition names its hardware, system and CPU pages.
PANEL_FIELDS = ("HW_PANEL_NAME", "SYS_PANEL_NAME", "CPU_PANEL_NAME")
DEVICE_DOCUMENTS = ("KelvanCalvoriaDeviceComponentConf.xml", "KelvanPembraDeviceComponentConf.xml",
                    "Kelvan3rdPartyDeviceConf.xml")


def _definitions(root, document):
    path = os.path.join(root, DEFINITION_FOLDER, document)
    try:
        tree = ET.parse(path)
    except (OSError, ET.ParseError) as error:
        raise GenerationError("cannot read %s: %s" % (path, error))
    return list(tree.getroot().iter("DEFINITION"))


def _number(element, name, default=0):
    text = element.get(name)
    return int(text) if text else default


class Model:
    """One device definition that names a document: its ID, NAME, the document, the DSP family
    (0 Calvoria, 1 Pembra), its processor's name and its channel counts."""

    def __init__(self, element, document):
        self.id = int(element.get("ID"))
        self.name = element.get("NAME")
        self.document = document
        self.child = element.get("CHILD", "")
        self.family = _number(element, "DSP_D_TYPE")
        self.processor = element.get("PROCESSOR", "NO_PROCESSOR")
        self.compile_type = element.get("COMPILE_TYPE", "")
        self.inputs = _number(element, "NUM_IN")
        self.outputs = _number(element, "NUM_OUT")
        self.network_inputs = _number(element, "NUM_NET_IN")
        self.network_outputs = _number(element, "NUM_NET_OUT")
        self.logic_inputs = _number(element, "NUM_LOG_IN")
        self.logic_outputs = _number(element, "NUM_LOG_OUT")
        self.master_card = element.get("MASTER_IO_CARD", "")
        self.hardcoded_cards = [int(t) for t in element.get("IOCARD_HARDCODE", "").split()]
        self.card_configurable = element.get("IOCARD_CONFIGURABLE") == "TRUE"


class Processor:
    def __init__(self, element):
        self.name = element.get("NAME")
        self.cores = _number(element, "NUM_OF_DSP_CORE", 1)
        self.hardware = _number(element, "HW_MOD_DEF")
        self.system = _number(element, "SYS_MOD_DEF")
        self.cpu = _number(element, "CPU_MOD_DEF")


class Board:
    def __init__(self, element):
        self.id = int(element.get("ID"))
        self.name = element.get("NAME")
        self.card_module = _number(element, "CARD_MODULE_ID")
        self.points = _number(element, "NUM_OF_POINTS")


class Library:
    """The definitions the designs and pages are made from."""

    def __init__(self, root):
        self.models = []
        self.panels = []
        for document in DEVICE_DOCUMENTS:
            for element in _definitions(root, document):
                if element.get("CHILD"):
                    self.models.append(Model(element, document))
                self.panels += [element.get(f) for f in PANEL_FIELDS if element.get(f)]
        self.processors = {p.name: p for p in map(Processor, _definitions(root, "KelvanDeviceProcessorConf.xml"))}
        self.boards = {b.id: b for b in map(Board, _definitions(root, "KelvanIOBoardConf.xml"))}
        self.boards_by_name = {b.name: b for b in self.boards.values()}
        self.modules = {int(e.get("ID")): e for e in _definitions(root, "KelvanDSPComponentConf.xml")}
        self.aw_modules = _definitions(root, "KelvanAWDSPComponentConf.xml")

    def models_naming(self, file_name):
        return [m for m in self.models if m.child == file_name]

    def child_names(self):
        return sorted({m.child for m in self.models})

    def panel_names(self):
        """Every page name the panel-name fields of the device definitions give."""
        return sorted(set(self.panels))

    def module_named(self, name):
        for element in self.modules.values():
            if element.get("NAME") == name:
                return element
        raise GenerationError("no DSP module is named " + name)

    def all_modules(self):
        """Every DSP and AW module definition, each with whether it is an AW module."""
        return [(e, False) for _, e in sorted(self.modules.items())] + [(e, True) for e in self.aw_modules]

    def processor(self, name):
        if name not in self.processors:
            raise GenerationError("no processor is named " + name)
        return self.processors[name]

    def module_supports(self, module_id, processor):
        """Whether the DSP module runs on the processor: a module without a SUPPORTED_PROCESSOR
        list runs on every one."""
        element = self.modules.get(module_id)
        if element is None:
            raise GenerationError("no DSP module has the ID %d" % module_id)
        supported = element.get("SUPPORTED_PROCESSOR")
        return supported is None or "(%s)" % processor in supported
