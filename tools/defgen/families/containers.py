"""Containers of a project and the objects the containers keep for their children.

The page kinds carry the names the control-page containers are known by; every container
the object factory builds in this span has a definition here.
"""

from catalog import DRAG_CONTAINER, MAKER
from defxml import Definition

DOCUMENT = "KelvanContainerConf.xml"
COMMENT = "Containers, page kinds, preset, schedule and 3rd-party control lists and editing attributes"

# (ID, NAME, DESC)
CONTAINERS = (
    (78100, "PROJECT_PRESET_LIST", "Project presets"),
    (78101, "PROJECT_PRESET", "Project preset"),
    (78102, "PROJECT_SCHEDULE_LIST", "Project schedules"),
    (78103, "PROJECT_SCHEDULE", "Schedule entry"),
    (78104, "PROJECT_THIRD_PARTY_CONTROL_LIST", "Project 3rd party control entries"),
    (78105, "PROJECT_THIRD_PARTY_CONTROL", "3rd party control entry"),
    (130000, "BASE_CONTAINER", "Container"),
    (130001, "PROJECT", "Project"),
    (130002, "DOCUMENT_CONTAINER", "Document"),
    (130003, "PC_DEVICE", "PC panel device page"),
    (130004, "MINI_DEVICE", "Mini panel device page"),
    (130005, "SCHEMATIC", "DSP schematic"),
    (130006, "CONTROL_PANEL_CONTAINER", "Control page"),
    (130007, "PC_PANEL", "PC panel page"),
    (130008, "MINI_PANEL", "Mini panel page"),
    (130009, "CONTROL_PANEL", "Touch panel control page"),
    (130010, "CUSTOM_PAGE", "Custom page"),
    (130011, "TOUCH_DEVICE_CONTAINER", "Touch panel device"),
    (130012, "TOUCH_DEVICE", "Touch panel device"),
    (130013, "TOUCH_PANEL", "Touch panel page"),
    (130014, "WEB_SERVER", "Web server"),
    (130015, "WEB_PANEL", "Web page"),
    (130016, "THIRD_PARTY_CONTROL_LIST", "3rd party control entries"),
    (130017, "SCHEDULER", "Scheduler"),
    (130018, "UNDOABLE_CONTAINER", "Undoable container"),
    (130019, "PEMBRA_CONTROL_DEVICE", "Control device page"),
    (130020, "PEMBRA_CONTROL_PANEL", "Control device panel page"),
    (130021, "PEMBRA_EXPANABLE_PANEL", "Module control page"),
    (130022, "CONTROL_SCHEMATIC", "Control logic schematic"),
    (130023, "BRASTEL_PANEL", "Wall controller page"),
    (130024, "CAN_PANEL", "CAN panel page"),
    (130025, "CAN_CONTROLLER", "CAN controller"),
    (130026, "LUA_DRIVER", "Lua driver"),
    (130027, "LUA_DRIVER_CONTROL_PANEL", "Lua driver control page"),
    (215000, "CONTROL_DISPLAY", "Control page display"),
    (230000, "MODULE_PRESET", "Module preset"),
    (230001, "MODULE_PRESET_LIST", "Module presets"),
    (230002, "CURRENT_VALUE_LIST", "Module current values"),
    (230003, "MODULE_THIRD_PARTY_CONTROL_LIST", "Module 3rd party control list"),
    (231000, "COMPONENT_EDITING_ATTRIBUTES", "Component editing attributes"),
    (231001, "CONTAINER_EDITING_ATTRIBUTES", "Container editing attributes"),
    (231002, "DSP_COMPONENT_EDITING_ATTRIBUTES", "DSP component editing attributes"),
)


def definitions():
    return [Definition(i, name, desc, [("CAT1", "HIDDEN"), ("CAT2", "CONTAINER"), ("HIDDEN", "TRUE"),
                                       ("MANUFACTURER", MAKER), ("DISPLAY_ORDER", str(order)), ("IMAGE", ""),
                                       ("DRAG_CUR", ""), ("DRAG_TYPE", DRAG_CONTAINER)])
            for order, (i, name, desc) in enumerate(CONTAINERS)]
