"""Names and numbers that several documents share.

Everything here is read by more than one family table, or is a contract with code and data
outside these documents (object IDs the factory builds, resources the documents name, the DSP
module definitions the processors point at). Change a value here and every document follows.
"""

MAKER = "Kelvan"
GENERIC_MAKER = "Generic"

# Drag types name where a palette entry may be dropped.
DRAG_DEVICE = "KelvanDeviceTreeItem"
DRAG_SYSTEM = "KelvanSystemTreeItem"
DRAG_CONTROL = "KelvanControlTreeItem"
DRAG_CONTAINER = "KelvanContainerTreeItem"
DRAG_DSP = "KelvanDSPTreeItem"

# IO point types (the IO point definition of type t has the ID 280000 + t).
LOCAL_AUDIO, LOCAL_LOGIC, NETWORK_AUDIO, NETWORK_LOGIC = 0, 1, 2, 3
SYSTEM_AUDIO, SYSTEM_LOGIC, LOCAL_CONTROL, NETWORK_CONTROL = 4, 5, 6, 7
SYSTEM_CONTROL, ETHERNET, RS232, RS485, POT, DANTE_DETAIL = 8, 9, 10, 11, 12, 13
CARD_AUDIO, CARD_LOGIC, CARD_CONTROL = 14, 15, 16
CTL_LOGIC, CTL_NUMERIC, CTL_BYTES = 17, 18, 19
USB = 20

# Point groups of the IO child: fixed points of a component, and the points of an IO card.
FIXED_GROUP = 0
PER_INPUT_GROUP = 1
PER_OUTPUT_GROUP = 2
CARD_GROUP = 3

NO_OBJECT = 9999999

# Schematic system modules. The processor definitions and the Calvoria device definitions name
# them by module ID (the module's place in every schematic) and by the ID of its definition in
# the DSP module document, which must hold these IDs as hidden system modules.
CPU_MODULE_ID, HW_MODULE_ID, SYS_MODULE_ID = 1, 2, 3
SYSTEM_MODULE_DEFINITIONS = {
    "calvoria_hardware": 65530,
    "pembra_hardware": 65531,
    "pembra_cpu": 65532,
    "system": 65533,
    "calvoria_cpu": 65534,
}
# Their names: the device matches its configuration by them, and parameter identifiers switch
# between the two CPU names by the device's family.
SYSTEM_MODULE_NAMES = {
    "calvoria_hardware": "CALANLG0",
    "pembra_hardware": "PEMANLG0",
    "pembra_cpu": "PEMCPU_0",
    "system": "SYSTEM_0",
    "calvoria_cpu": "CPU____0",
}
# The one NAME that both the DSP and the control-logic module documents hold.
PEMBRA_HARDWARE_NAME = SYSTEM_MODULE_NAMES["pembra_hardware"]

# Object IDs of the device proxy classes and of the network-view tiles (object ID table).
PROXY = {
    "calvoria": 300001, "calvoria_dsp": 300002, "calvoria_mini": 300003, "calvoria_touch": 300004,
    "calvoria_pc": 300005, "dante": 300006, "pembra_dsp": 300007, "calvoria_sm": 300008,
    "pembra_control": 300009, "varlink": 300010, "tapview": 300011, "brastel": 300012,
    "jov_io": 300013, "wan": 300014, "fenna": 300015, "gallenta": 300016, "vostra": 300017,
}
TILE = {
    "device": 410000, "calvoria": 410001, "calvoria_dsp": 410002, "calvoria_mini": 410003,
    "calvoria_touch": 410004, "calvoria_pc": 410005, "calvoria_sm": 410006, "dante": 410007,
    "pembra_dsp": 410008, "pembra_control": 410009, "varlink": 410010, "brastel": 410011,
    "jov_io": 410012, "gallenta": 410013,
}

# The wire family a device of each proxy class speaks; the device simulators pick their
# protocol from it.
PROXY_FAMILY = {
    300001: "Calvoria", 300002: "Calvoria", 300003: "Calvoria", 300004: "Calvoria",
    300005: "Calvoria", 300008: "Calvoria",
    300009: "Calvoria",
    300007: "Pembra", 300011: "Pembra", 300012: "Pembra", 300013: "Pembra",
    300014: "Pembra", 300015: "Pembra", 300017: "Pembra",
    300006: "Dante", 300010: "Varlink", 300016: "Gallenta",
}

# Boot ID of the generic Dante device model; also what a user-made definition starts with.
GENERIC_DANTE_BOOT_ID = 0x4001

# Card module object IDs: the schematic module that stands for a card (by kind and direction).
CARD_MODULE = {
    "relay_out": 65505, "serial_out": 65506, "serial_in": 65507,
    "net_control_out": 65508, "net_control_in": 65509, "net_logic_out": 65510, "net_logic_in": 65511,
    "usb_out": 65512, "usb_in": 65513, "aes_out": 65514, "aes_in": 65515,
    "trigger_out": 65520, "control_in": 65521, "logic_out": 65522, "logic_in": 65523,
    "dante_out": 65524, "dante_in": 65525, "analog_out": 65526, "analog_in": 65527,
}

# Generic protocol definitions that the 3rd-party devices are controlled by (CTL_PCOL). The
# generic protocol document holds one protocol for each of these kinds of device: 38 in
# 2000000-2000038; protocols that users make get IDs above 2500000.
PROTOCOL = {
    "dante_device": 2000000,
    "audio_processor": 2000001,
    "amplifier": 2000002,
    "mixer": 2000003,
    "wireless_receiver": 2000004,
    "conferencing": 2000005,
    "matrix_switcher": 2000006,
    "projector": 2000007,
    "display": 2000008,
    "ptz_camera_ip": 2000009,
    "ptz_camera_serial": 2000010,
    "media_player": 2000011,
    "relay_controller": 2000012,
    "power_distribution": 2000013,
    "serial_gateway": 2000014,
    "lighting_gateway": 2000015,
    "network_switch": 2000016,
    "paging": 2000017,
    "projector_serial": 2000018,
    "projection_screen": 2000019,
    "display_serial": 2000020,
    "video_wall": 2000021,
    "presentation_switcher": 2000022,
    "av_over_ip": 2000023,
    "ptz_camera_udp": 2000024,
    "camera_tracking": 2000025,
    "bluray_player": 2000026,
    "streamer": 2000027,
    "tuner": 2000028,
    "gpio_interface": 2000029,
    # 2000030 is free.
    "blind_controller": 2000031,
    "climate": 2000032,
    "dimmer": 2000033,
    "signage_player": 2000034,
    "led_wall": 2000035,
    "multiviewer": 2000036,
    "ups_monitor": 2000037,
    "master_clock": 2000038,
}
FIRST_PROTOCOL_ID, LAST_PROTOCOL_ID = 2000000, 2000038

# Palette categories of the maker's own product families (the first rows of the palette's
# category table) and the shared device kinds of that table.
FAMILY_PEMBRA = "PEMBRA"
FAMILY_CALVORIA = "CALVORIA"
FAMILY_ZEL = "ZEL"
FAMILY_CALPANEL = "CALPANEL"

# Documents of the resource catalogue that definitions name as CHILD (default schematics,
# mini-panel designs, default pages) or as panel names (property panels "Kelvan_" + name).
SCHEMATIC_TEMPLATES = {
    "Calvoria_0808_N_Schematic.xml", "Calvoria_0808_Schematic.xml", "Calvoria_0816_N_Schematic.xml",
    "Calvoria_0816_Schematic.xml", "Calvoria_1608_N_Schematic.xml", "Calvoria_1608_Schematic.xml",
    "Calvoria_1616_N_Schematic.xml", "Calvoria_1616_Schematic.xml", "CalvoriaNetworkNoLogicSchematic.xml",
    "CalvoriaNetworkSchematic.xml", "CalvoriaNoLogicSchematic.xml", "CalvoriaSchematic.xml",
    "Gallenta_1_Schematic.xml", "JOV_IO_22.xml", "MIRT_BT.xml", "MIRT_USB.xml", "MIRT_XLR.xml",
    "Pembra_1U_Schematic.xml", "RELVA_AMP.xml", "T2_Schematic.xml", "T4_Schematic.xml",
    "Zel_0808_empty_Schematic.xml", "Zel_0808_N_empty_Schematic.xml", "Zel_0808_N_Schematic.xml",
    "Zel_0816_empty_Schematic.xml", "Zel_0816_N_empty_Schematic.xml", "Zel_0816_N_Schematic.xml",
    "Zel_1608_empty_Schematic.xml", "Zel_1608_N_empty_Schematic.xml", "Zel_1608_N_Schematic.xml",
    "Zel_1616_empty_Schematic.xml", "Zel_1616_N_empty_Schematic.xml",
    "Qo1616.xml", "Qo4080.xml", "Qo8080.xml", "RelvaAmp_Schematic.xml",
}
PANEL_DESIGNS = {
    "PanelMini_Mini_K1.xml", "PanelMini_Mini_K4.xml", "PanelMini_Mini_S4.xml",
    "PanelMini_Mini_S4K1.xml", "PanelMini_Mini_S8.xml", "Panel_Brastel.xml",
    "ControlPanelConfig.xml", "T2_TapviewConfig.xml", "T4_TapviewConfig.xml",
    "GenericDante.xml", "GenericConfigurableDante.xml",
}
PROPERTY_PANELS = {
    "Calvoria_12DHW", "Calvoria_12HW", "Calvoria_16DHW", "Calvoria_16HW", "Calvoria_4HW",
    "Calvoria_8DHW", "Calvoria_8HW", "Calvoria_CPU", "Calvoria_HW", "Calvoria_SYS",
    "DeviceResource", "PembraDeviceResource", "SystemPresetPanel",
}
