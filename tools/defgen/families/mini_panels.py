"""Mini panel pages, one per panel model, with the size of the panel's screen area."""

from catalog import DRAG_CONTAINER, MAKER
from defxml import Definition

DOCUMENT = "KelvanMiniPanelConf.xml"
COMMENT = "Mini panel pages by panel model, with the panel size"

# (ID, NAME, DESC, width, height, image)
MINI_PANELS = (
    (210000, "MINI_K1", "Mini panel with one knob", 120, 240, "device_mini_k1_png"),
    (210001, "MINI_K4", "Mini panel with four knobs", 240, 240, "device_mini_k4_png"),
    (210002, "MINI_S4", "Mini panel with four keys", 120, 240, "device_mini_s4_png"),
    (210003, "MINI_S4K1", "Mini panel with four keys and a knob", 240, 240, "device_mini_s4k1_png"),
    (210004, "MINI_S8", "Mini panel with eight keys", 240, 240, "device_mini_s8_png"),
    (210005, "MINI_BLANK", "Mini panel without controls", 120, 240, "device_mini_k1_png"),
)


def definitions():
    return [Definition(i, name, desc, [("CAT1", "HIDDEN"), ("CAT2", "MINI_PANEL"), ("HIDDEN", "TRUE"),
                                       ("MANUFACTURER", MAKER), ("DISPLAY_ORDER", str(order)), ("IMAGE", image),
                                       ("DRAG_CUR", image), ("DRAG_TYPE", DRAG_CONTAINER),
                                       ("WIDTH", str(width)), ("HEIGHT", str(height))])
            for order, (i, name, desc, width, height, image) in enumerate(MINI_PANELS)]
