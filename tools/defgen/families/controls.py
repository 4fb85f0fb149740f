"""Controls and drawing items of control pages, and the project's entry kinds.

A control marked Pembra-only is served only by the first family's devices; pages that other
devices show refuse it. The schedule and 3rd-party control entries must not be marked, or
their containers would refuse them.
"""

from catalog import DRAG_CONTROL, MAKER
from defxml import Definition, flag

DOCUMENT = "KelvanControlComponentConf.xml"
COMMENT = "Control-page controls, drawing items and the project's schedule and 3rd-party control entries"

# (ID, NAME, DESC, CAT1, CAT2, Pembra only); a CAT1 of "HIDDEN" keeps the entry off the palette.
CONTROLS = (
    (112000, "Dial", "Dial", "CONTROLS", "DIALS", False),
    (112001, "VerticalSlider", "Vertical slider", "CONTROLS", "SLIDERS", False),
    (112002, "HorizontalSlider", "Horizontal slider", "CONTROLS", "SLIDERS", False),
    (112003, "VerticalMeter", "Vertical meter", "CONTROLS", "METERS", False),
    (112004, "HorizontalMeter", "Horizontal meter", "CONTROLS", "METERS", False),
    (112005, "ToggleButton", "Toggle button", "CONTROLS", "TOGGLES", False),
    (112006, "Led", "LED", "CONTROLS", "METERS", False),
    (112007, "VerticalPeakMeter", "Vertical peak meter", "CONTROLS", "METERS", False),
    (112008, "HorizontalPeakMeter", "Horizontal peak meter", "CONTROLS", "METERS", False),
    (112009, "TextDial", "Text dial", "CONTROLS", "DIALS", False),
    (112010, "Graph", "Graph", "CONTROLS", "METERS", False),
    (112011, "OptionDial", "Option box", "CONTROLS", "DIALS", False),
    (112012, "PresetButton", "Preset button", "CONTROLS", "TOGGLES", False),
    (112013, "UpDownDial", "Up/down dial", "CONTROLS", "DIALS", False),
    (112014, "UpDownScaleDial", "Up/down dial with scale", "CONTROLS", "DIALS", False),
    (112015, "PresetUpdateButton", "Preset update button", "CONTROLS", "TOGGLES", False),
    (112016, "PageButton", "Page button", "CONTROLS", "TOGGLES", False),
    (112017, "ActionButton", "Action button", "CONTROLS", "TOGGLES", False),
    (112018, "ToggleRoundButton", "Round toggle button", "CONTROLS", "TOGGLES", False),
    (112019, "ToggleColorButton", "Colour toggle button", "CONTROLS", "TOGGLES", False),
    (112020, "ActionRoundButton", "Round action button", "CONTROLS", "TOGGLES", False),
    (112021, "CompactDial", "Compact dial", "CONTROLS", "DIALS", True),
    (112022, "PageLogoutButton", "Page logout button", "CONTROLS", "TOGGLES", True),
    (112023, "PanelLogoutButton", "Panel logout button", "CONTROLS", "TOGGLES", True),
    (112100, "Label", "Label", "DRAWING_ELEMENTS", "", False),
    (112101, "Image", "Image", "IMAGE_ELEMENTS", "", False),
    (112102, "Rectangle", "Rectangle", "DRAWING_ELEMENTS", "", False),
    (112103, "Line", "Line", "DRAWING_ELEMENTS", "", False),
    (112104, "Ellispe", "Ellipse", "DRAWING_ELEMENTS", "", False),
    (112105, "WebBrowser", "Web browser", "DRAWING_ELEMENTS", "", False),
    (113000, "MiniButton", "Mini panel button", "CONTROLS", "TOGGLES", False),
    (113001, "MiniDial", "Mini panel dial", "CONTROLS", "DIALS", False),
    (113002, "VerticalTargetMeter", "Vertical meter with target", "CONTROLS", "METERS", True),
    (113003, "BrastelControl", "Wall controller control", "CONTROLS", "TOGGLES", True),
    (113004, "CANButton", "CAN panel button", "CONTROLS", "TOGGLES", True),
    (113005, "CANDial", "CAN panel dial", "CONTROLS", "DIALS", True),
    (114000, "ThirdPartyControlEntry", "3rd party control entry of the project", "HIDDEN", "", False),
    (114001, "ScheduleEntry", "Schedule entry of the project", "HIDDEN", "", False),
    (120000, "ControlBase", "Control base", "HIDDEN", "", False),
)


def control_definitions(rows):
    """The definitions of one control document; every document carries TEMPLATE and the
    palette attributes on every definition."""
    defs = []
    for order, (i, name, desc, cat1, cat2, pembra_only) in enumerate(rows):
        defs.append(Definition(i, name, desc, [
            ("CAT1", cat1), ("CAT2", cat2), ("HIDDEN", flag(cat1 == "HIDDEN")), ("MANUFACTURER", MAKER),
            ("DISPLAY_ORDER", str(order)), ("IMAGE", ""), ("DRAG_CUR", ""), ("DRAG_TYPE", DRAG_CONTROL),
            ("TEMPLATE", ""), ("PEMBRA_ONLY", flag(pembra_only))]))
    return defs


def definitions():
    return control_definitions(CONTROLS)
