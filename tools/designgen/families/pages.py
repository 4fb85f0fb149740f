"""Page templates: the pages of the mini panels (named by their definitions' CHILD), of the CAN
panels (named by the CAN page set-up), of the wall controller and the Dante pages of the
generic Dante devices (named by their definitions' CHILD).

Each page is one page element with the controls of the panel's face on a 10-pixel grid. The
controls are not bound to any parameter: the engineer binds them. A control's number on the
panel (CONTROLLER_ID) counts from 1 in reading order.
"""

from xmlform import COLOURS, GenerationError, attributes, document
from families.module_pages import control_height

FOLDER = "pages"
PANEL_XML_TYPE = 6
DANTE_PAGE_XML_TYPE = 3

MINI_PAGE, CAN_PAGE, WALL_PAGE, DANTE_PAGE = 130008, 130024, 130023, 130020
MINI_BUTTON, MINI_DIAL = 113000, 113001
WALL_CONTROL = 113003
CAN_BUTTON, CAN_DIAL = 113004, 113005

# A face is a list of rows; a row is a list of control kinds ("key" or "knob").
KEY, KNOB = "key", "knob"

# Mini panels: (file, page name, rows). The front plate is 120 by 240. The one-knob panel's
# page keeps the form it was first compiled in with: no control, the engineer places the knob.
MINI_PANELS = (
    ("PanelMini_Mini_K1.xml", "Mini K1", ()),
    ("PanelMini_Mini_K4.xml", "Mini K4", ((KNOB, KNOB), (KNOB, KNOB))),
    ("PanelMini_Mini_S4.xml", "Mini S4", ((KEY,), (KEY,), (KEY,), (KEY,))),
    ("PanelMini_Mini_S4K1.xml", "Mini S4K1", ((KNOB,), (KEY, KEY), (KEY, KEY))),
    ("PanelMini_Mini_S8.xml", "Mini S8", ((KEY, KEY), (KEY, KEY), (KEY, KEY), (KEY, KEY))),
)
MINI_SIZE = (120, 240)

# CAN panels: (file, page name, rows), on a page of 400 by 300.
CAN_PANELS = (
    ("CAN_K1.xml", "1 Knob", ((KNOB,),)),
    ("CAN_S4.xml", "4 Buttons", ((KEY, KEY), (KEY, KEY))),
    ("CAN_S4K1.xml", "4 Buttons 1 Knob", ((KNOB,), (KEY, KEY), (KEY, KEY))),
)
CAN_SIZE = (400, 300)

# The wall controller's page: eight buttons in two columns, on the 800 by 600 page.
WALL_PANEL = ("Panel_Brastel.xml", "Wall Page", ((KEY, KEY),) * 4)
WALL_SIZE = (800, 600)

# The Dante pages of the generic Dante devices: an empty page of the small touch panel's size,
# which the engineer fills.
DANTE_PAGES = (("GenericDante.xml", "Dante"), ("GenericConfigurableDante.xml", "Dante"))
DANTE_SIZE = (699, 395)

KINDS = {
    MINI_PAGE: {KEY: MINI_BUTTON, KNOB: MINI_DIAL},
    CAN_PAGE: {KEY: CAN_BUTTON, KNOB: CAN_DIAL},
    WALL_PAGE: {KEY: WALL_CONTROL},
}
ELEMENTS = {MINI_PAGE: "MINI_PANEL", CAN_PAGE: "CAN_PANEL", WALL_PAGE: "BRASTEL_PANEL", DANTE_PAGE: "PEMBRA_PANEL"}
CONTROL_SIZE = {KEY: (40, 30), KNOB: (60, 60)}
LABELS = {KEY: "Key", KNOB: "Knob"}
ROW_GAP = 20


def _controls(page_id, rows, size):
    """The COMPONENT elements of the face, rows centred across the page."""
    width, height = size
    if not rows:
        return ""
    row_heights = [max(CONTROL_SIZE[kind][1] for kind in row) for row in rows]
    y = (height - sum(row_heights) - ROW_GAP * (len(rows) - 1)) // 2
    y -= y % 10
    text, number = "", 0
    counters = {KEY: 0, KNOB: 0}
    for row, row_height in zip(rows, row_heights):
        slot = width // len(row)
        for column, kind in enumerate(row):
            number += 1
            counters[kind] += 1
            w, h = CONTROL_SIZE[kind]
            x = column * slot + (slot - w) // 2
            x -= x % 10
            attrs = [("DEF_ID", KINDS[page_id][kind]), ("COMP_ID", number), ("DISPLAY_ORDER", number - 1),
                     ("X", x), ("Y", y + (row_height - h) // 2), ("WIDTH", w), ("HEIGHT", h)] + list(COLOURS)
            label = "%s %d" % (LABELS[kind], counters[kind])
            if page_id == MINI_PAGE:
                attrs += [("CONTROLLER_ID", number), ("MINI_LABEL", label)]
            else:
                attrs += [("CTRL_DESC", label)]
            text += "\n<COMPONENT" + attributes(attrs) + ">\n</COMPONENT>"
        y += row_height + ROW_GAP
    if y - ROW_GAP > height:
        raise GenerationError("the controls do not fit the page of %d by %d" % size)
    return text


def _page(page_id, name, size, rows, picture=None):
    attrs = [("DEF_ID", page_id)] + list(COLOURS)
    attrs += [("CONTAINER_WIDTH", size[0]), ("CONTAINER_HEIGHT", size[1]), ("NAME", name), ("BG_COLOR", "black"),
              ("BG_IMAGE", picture)]
    element = ELEMENTS[page_id]
    return "\n<" + element + attributes(attrs) + ">" + _controls(page_id, rows, size) + "\n</" + element + ">"


# The live page of a Gallenta unit of fixed architecture ("Kelvan_GALLENTA", which the network
# view opens for such a unit): its eight input meters, its tone control and its eight output
# trims with the master gain, bound to the unit's modules by module name and handle.
GALLENTA_PAGE = ("Kelvan_GALLENTA.xml", "Gallenta Unit")
GALLENTA_CHANNELS = 8
EXPANDABLE_PAGE, EXPANDABLE_XML_TYPE = 130021, 3
GALLENTA_LABEL, GALLENTA_SLIDER, GALLENTA_METER, GALLENTA_VALUE_DIAL = 112100, 112002, 112007, 112009
# The input meters stand side by side in the channels' columns: vertical meters that hold their
# peak segment a while after the signal fell (METER_TYPE 3), without which they draw no segment.
GALLENTA_METER_STYLE = 3
# A dial draws the style its DIAL_TYPE names and nothing without one: the trims show their value
# as text (4), the tone and master gains are sliders across their row (3).
GALLENTA_TRIM_STYLE, GALLENTA_SLIDER_STYLE = 4, 3


def _gallenta_page():
    width, height = 560, 360
    dial_height = control_height(GALLENTA_SLIDER)
    items, number = [], 0

    def add(def_id, x, y, w, h, name, extra=(), binding=None):
        nonlocal number
        number += 1
        attrs = [("DEF_ID", def_id), ("COMP_ID", number), ("DISPLAY_ORDER", number - 1), ("X", x), ("Y", y),
                 ("WIDTH", w), ("HEIGHT", h), ("NAME", name)] + list(COLOURS) + list(extra)
        body = ""
        if binding is not None:
            module, handle, offset = binding
            body = "\n<GALLENTA_CONTROL" + attributes([("DESC_NAME", name), ("INST", 0), ("MOD", module),
                                                        ("HANDLE", handle), ("OFFSET", offset)]) + "/>"
            attrs.append(("GALLENTA", "TRUE"))
        items.append("\n<COMPONENT" + attributes(attrs) + ">" + body + "\n</COMPONENT>")

    def caption(x, y, w, text):
        add(GALLENTA_LABEL, x, y, w, 20, "Caption", [("LABEL_TEXT", text)])

    caption(10, 10, 540, "Gallenta unit")
    caption(10, 40, 110, "Channel")
    for k in range(GALLENTA_CHANNELS):
        caption(130 + 50 * k, 40, 40, str(k + 1))
    caption(10, 70, 110, "Input level")
    for k in range(GALLENTA_CHANNELS):
        add(GALLENTA_METER, 130 + 50 * k, 70, 40, 80, "Input level %d" % (k + 1),
            [("METER_TYPE", GALLENTA_METER_STYLE), ("NON_CONTROLLABLE", "TRUE")],
            ("InputMeter", "value", k))
    caption(10, 160, 110, "Output trim")
    for k in range(GALLENTA_CHANNELS):
        add(GALLENTA_VALUE_DIAL, 130 + 50 * k, 160, 40, dial_height, "Output trim %d" % (k + 1),
            [("DIAL_TYPE", GALLENTA_TRIM_STYLE)], ("OutputScaler", "trimGain", k))
    for row, (label, module, handle) in enumerate((("Bass", "Tone", "lowGain"), ("Middle", "Tone", "midGain"),
                                                  ("Treble", "Tone", "highGain"),
                                                  ("Master gain", "OutputScaler", "masterGain"))):
        # Rows as tall as the slider draws, a gap apart, below the trims.
        y = 160 + (dial_height + 10) * (row + 1)
        caption(10, y + (dial_height - 20) // 2, 110, label)
        add(GALLENTA_SLIDER, 130, y, 240, dial_height, label, [("DIAL_TYPE", GALLENTA_SLIDER_STYLE)],
            (module, handle, 0))
    if 160 + (dial_height + 10) * 5 > height:
        raise GenerationError("the Gallenta page does not fit")
    attrs = [("DEF_ID", EXPANDABLE_PAGE), ("DEF_NAME", "PEMBRA_EXPANABLE_PANEL"), ("COMP_ID", 0),
             ("NAME", GALLENTA_PAGE[1]), ("X", 0), ("Y", 0), ("WIDTH", width), ("HEIGHT", height)] + list(COLOURS)
    attrs += [("CONTAINER_WIDTH", width), ("CONTAINER_HEIGHT", height)]
    return "\n<EXPANABLE_PANEL" + attributes(attrs) + ">" + "".join(items) + "\n</EXPANABLE_PANEL>"


def documents(library):
    made = []
    named = set(library.child_names())
    for file_name, name, rows in MINI_PANELS:
        if file_name not in named:
            raise GenerationError(file_name + ": no mini panel definition names it")
        comment = "The page of the %s mini panel: its keys and knobs, each bound by the engineer" % name
        # The panel's front plate (tools/draw_page_images.py) lies under its controls.
        picture = file_name[len("PanelMini_"):-len(".xml")] + ".png"
        made.append((FOLDER, file_name, document(PANEL_XML_TYPE, comment, _page(MINI_PAGE, name, MINI_SIZE, rows, picture))))
    for file_name, name, rows in CAN_PANELS:
        comment = "CAN page template \"%s\": the controls of the panel on the bus, each bound by the engineer" % name
        made.append((FOLDER, file_name, document(PANEL_XML_TYPE, comment, _page(CAN_PAGE, name, CAN_SIZE, rows))))
    file_name, name, rows = WALL_PANEL
    made.append((FOLDER, file_name, document(PANEL_XML_TYPE, "The wall controller's first page: eight buttons, "
                                             "each given its action by the engineer", _page(WALL_PAGE, name, WALL_SIZE, rows))))
    made.append(("panels", GALLENTA_PAGE[0], document(EXPANDABLE_XML_TYPE, "The live page of a Gallenta unit of fixed "
                                                      "architecture: meters, trims and tone", _gallenta_page())))
    for file_name, name in DANTE_PAGES:
        if file_name not in named:
            raise GenerationError(file_name + ": no Dante device definition names it")
        made.append((FOLDER, file_name, document(DANTE_PAGE_XML_TYPE, "The page of a generic Dante device, "
                                                 "left for the engineer to fill", _page(DANTE_PAGE, name, DANTE_SIZE, ()))))
    return made
