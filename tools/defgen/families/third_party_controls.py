"""Controls of 3rd-party device parameters; every one is Pembra-only."""

from .controls import control_definitions

DOCUMENT = "Kelvan3rdPartyControlComponentConf.xml"
COMMENT = "Controls bound to 3rd-party device parameters"

# (ID, NAME, DESC, CAT1, CAT2, Pembra only)
CONTROLS = (
    (115000, "3rdPartyButton", "3rd party control button", "3RD_PARTY_CONTROL", "TOGGLES", True),
    (115001, "3rdPartyDial", "3rd party control dial", "3RD_PARTY_CONTROL", "DIALS", True),
    (115002, "3rdPartyMeter", "3rd party control meter", "3RD_PARTY_CONTROL", "METERS", True),
    (115003, "3rdPartyLED", "3rd party control LED", "3RD_PARTY_CONTROL", "METERS", True),
)


def definitions():
    return control_definitions(CONTROLS)
