"""Controls of generic-protocol and Lua-driver device parameters; every one is Pembra-only."""

from .controls import control_definitions

DOCUMENT = "KelvanGenericControlComponentConf.xml"
COMMENT = "Controls bound to generic protocol, Lua driver and control-logic values"

# (ID, NAME, DESC, CAT1, CAT2, Pembra only)
CONTROLS = (
    (116000, "GenericPartyButton", "Generic control button", "3RD_PARTY_CONTROL", "TOGGLES", True),
    (116001, "GenericDial", "Generic control dial", "3RD_PARTY_CONTROL", "DIALS", True),
    (116002, "GenericMeter", "Generic control meter", "3RD_PARTY_CONTROL", "METERS", True),
    (116003, "GenericLED", "Generic control LED", "3RD_PARTY_CONTROL", "METERS", True),
    (116004, "GenericTextBox", "Generic control text box", "3RD_PARTY_CONTROL", "OTHERS", True),
    (116005, "CTLTextBox", "Control logic text box", "CONTROLS", "OTHERS", True),
    (116006, "CTLTextEditor", "Control logic script editor", "CONTROLS", "OTHERS", True),
)


def definitions():
    return control_definitions(CONTROLS)
