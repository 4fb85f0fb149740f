"""Editors of the documents and pages of a project."""

from defxml import plain_definitions

DOCUMENT = "KelvanEditorConf.xml"
COMMENT = "Editors of projects, schematics, pages, schedules and Lua drivers"

# (ID, NAME, DESC)
EDITORS = (
    (220000, "PROJECT_EDITOR", "Project editor"),
    (220001, "SCHEMATIC_EDITOR", "DSP schematic editor"),
    (220002, "PC_DEVICE_EDITOR", "PC panel device page editor"),
    (220003, "CONTROL_PANEL_EDITOR", "Control page editor"),
    (220004, "TOUCH_PANEL_EDITOR", "Touch panel page editor"),
    (220005, "MINI_PANEL_EDITOR", "Mini panel page editor"),
    (220006, "CUSTOM_PAGE_EDITOR", "Custom page editor"),
    (220007, "PC_PANEL_EDITOR", "PC panel page editor"),
    (220008, "PAGE_EDITOR", "Page editor"),
    (220009, "TOUCH_DEVICE_EDITOR", "Touch panel device page editor"),
    (220010, "CONTROL_DEVICE_EDITOR", "Control device page editor"),
    (220011, "PEMBRA_CONTROL_PANEL_EDITOR", "Control device panel page editor"),
    (220012, "EXPANABLE_PANEL_EDITOR", "Module control page editor"),
    (220013, "WEB_PANEL_EDITOR", "Web page editor"),
    (220014, "THIRD_PARTY_CONTROL_EDITOR", "Site manager 3rd party control editor"),
    (220015, "SCHEDULER_EDITOR", "Scheduler editor"),
    (220016, "BASE_EDITOR", "Editor"),
    (220017, "CONTROL_SCHEMATIC_EDITOR", "Control logic schematic editor"),
    (220018, "BRASTEL_PANEL_EDITOR", "Wall controller page editor"),
    (220019, "CAN_PANEL_EDITOR", "CAN panel page editor"),
    (220020, "LUA_SCRIPT_EDITOR", "Lua driver script editor"),
    (220021, "LUA_DRIVER_EDITOR", "Lua driver editor"),
)


def definitions():
    return plain_definitions(EDITORS, "EDITOR")
