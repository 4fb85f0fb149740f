"""Devices of other makers, placed as Dante devices and controlled through a generic protocol.

Their names are neutral kinds of product, never a maker's product name. Every one is a
generic Dante device to the discovery (boot ID 0x4001); its IO is the fixed board of its kind
(or the custom master board, whose channels the user sets), its control the generic protocol
of its kind. The object factory builds a Dante device for 900001 to 900006 and 950000 up, so
every ID lies there.

A few models are controlled through a Lua driver of the official driver list instead
(LUA_DRIVEN: CTL_DRIVER_TYPE 1, the driver's ID as CTL_PCOL); the palette offers them only
once their driver is installed. A few are offered in some regions only (REGIONS: REGION, the
region names of the settings' region list).
"""

from catalog import (DRAG_DEVICE, GENERIC_DANTE_BOOT_ID, GENERIC_MAKER, NETWORK_AUDIO, PROTOCOL,
                     SYSTEM_AUDIO, SYSTEM_LOGIC)
from defxml import Definition, boot_text, number_in_order

from . import io_boards, third_party_pages

DOCUMENT = "Kelvan3rdPartyDeviceConf.xml"
COMMENT = "Devices of other makers by kind: Dante interfaces, processors, amplifiers, sources, video and control"


class Kind:
    """One kind of device: where its IDs start, how it shows in the palette, how it is
    controlled, and its models as (NAME, DESC, board), or (NAME, DESC, board, protocol) for a
    model that speaks another protocol than its kind."""

    def __init__(self, first_id, step, category, image, protocol, child, models):
        self.first_id, self.step, self.category, self.image = first_id, step, category, image
        self.protocol, self.child, self.models = protocol, child, models


def _dante_io(pairs):
    return [("DANTE-IO-%dX%d" % (i, o), "Dante audio interface, %d in, %d out" % (i, o), "FIXED_DANTE_%dX%d" % (i, o))
            for i, o in pairs]


def _amplifiers(prefix, desc, board_pattern, ratings):
    return [("%s-%dX%d" % (prefix, n, w), "%s, %d x %d W" % (desc, n, w), board_pattern % n)
            for n, watts in ratings for w in watts]


KINDS = (
    # The generic Dante devices that the factory builds under the low IDs.
    Kind(900001, 1, "DANTE_INTERFACE", "device_dante_png", None, "GenericConfigurableDante.xml", [
        ("GENERIC-DANTE-DEVICE", "Dante device with channel counts of your choice", "CARD_CUSTOM_MASTER")]),
    Kind(900002, 1, "DANTE_INTERFACE", "device_dante_png", None, "GenericDante.xml", [
        ("GENERIC-DANTE-2X2", "Dante device, 2 in, 2 out", "FIXED_DANTE_2X2"),
        ("GENERIC-DANTE-4X4", "Dante device, 4 in, 4 out", "FIXED_DANTE_4X4"),
        ("GENERIC-DANTE-8X8", "Dante device, 8 in, 8 out", "FIXED_DANTE_8X8"),
        ("GENERIC-DANTE-16X16", "Dante device, 16 in, 16 out", "FIXED_DANTE_16X16"),
        ("GENERIC-DANTE-64X64", "Dante device, 64 in, 64 out", "FIXED_DANTE_64X64")]),
    Kind(950000, 1, "DANTE_INTERFACE", "device_dante_png", None, "GenericDante.xml", _dante_io(
        ((1, 0), (0, 1), (1, 1), (2, 0), (0, 2), (4, 0), (0, 4), (2, 4), (4, 2), (8, 0), (0, 8), (2, 8),
         (16, 0), (0, 16), (32, 32)))),
    Kind(951000, 1, "NETWORK_ENDPOINT", "device_network_endpoint_png", "dante_device", "", [
        ("DANTE-WALL-PLATE-2-IN", "Dante wall plate, 2 analog inputs", "FIXED_DANTE_0X2_ANALOG_2X0"),
        ("DANTE-WALL-PLATE-2-OUT", "Dante wall plate, 2 analog outputs", "FIXED_DANTE_2X0_ANALOG_0X2"),
        ("DANTE-WALL-PLATE-2X2", "Dante wall plate, 2 analog inputs and outputs", "FIXED_DANTE_2X2_ANALOG_2X2"),
        ("DANTE-ADAPTER-4-IN", "Dante adapter, 4 analog inputs", "FIXED_DANTE_0X4_ANALOG_4X0"),
        ("DANTE-ADAPTER-4-OUT", "Dante adapter, 4 analog outputs", "FIXED_DANTE_4X0_ANALOG_0X4"),
        ("DANTE-ADAPTER-4X4", "Dante adapter, 4 analog inputs and outputs", "FIXED_DANTE_4X4_ANALOG_4X4"),
        ("DANTE-ADAPTER-1-IN", "Dante adapter, 1 analog input", "FIXED_DANTE_0X1"),
        ("DANTE-ADAPTER-1-OUT", "Dante adapter, 1 analog output", "FIXED_DANTE_1X0"),
        ("DANTE-ADAPTER-USB-2X2", "Dante adapter with USB audio, 2 in, 2 out", "FIXED_DANTE_2X2_USB"),
        ("DANTE-ADAPTER-USB-8X8", "Dante adapter with USB audio, 8 in, 8 out", "FIXED_DANTE_8X8_USB"),
        ("DANTE-AES-ADAPTER-2X2", "Dante adapter, 2 AES3 inputs and outputs", "FIXED_DANTE_2X2"),
        ("DANTE-HEADPHONE-AMP", "Dante headphone amplifier", "FIXED_DANTE_2X0"),
        ("DANTE-GPIO-INTERFACE", "Dante interface with logic ports", "FIXED_DANTE_2X2_GPIO4"),
        ("DANTE-SERIAL-INTERFACE", "Dante interface with RS-232", "FIXED_DANTE_2X2_RS232")]),
    Kind(952000, 1, "AUDIO_PROCESSOR", "device_audio_processor_png", "audio_processor", "", [
        ("AUDIO-DSP-D4X4", "Audio processor, Dante 4x4", "FIXED_DANTE_4X4_RS232"),
        ("AUDIO-DSP-D8X8", "Audio processor, Dante 8x8", "FIXED_DANTE_8X8_RS232"),
        ("AUDIO-DSP-D16X16", "Audio processor, Dante 16x16", "FIXED_DANTE_16X16_RS232"),
        ("AUDIO-DSP-D32X32", "Audio processor, Dante 32x32", "FIXED_DANTE_32X32_RS232"),
        ("AUDIO-DSP-D64X64", "Audio processor, Dante 64x64", "FIXED_DANTE_64X64_RS232"),
        ("AUDIO-DSP-D128X128", "Audio processor, Dante 128x128", "FIXED_DANTE_128X128"),
        ("AUDIO-DSP-A96X48", "Audio processor, analog 96x48", "FIXED_ANALOG_96X48"),
        ("AUDIO-DSP-D4X4-GPIO", "Audio processor, Dante 4x4 with logic ports", "FIXED_DANTE_4X4_GPIO4"),
        ("AUDIO-DSP-D8X8-GPIO", "Audio processor, Dante 8x8 with logic ports", "FIXED_DANTE_8X8_GPIO8"),
        ("AUDIO-DSP-D16X16-GPIO", "Audio processor, Dante 16x16 with logic ports", "FIXED_DANTE_16X16_GPIO8"),
        ("AUDIO-DSP-D2X2-SERIAL", "Audio processor, Dante 2x2 with RS-232", "FIXED_DANTE_2X2_RS232"),
        ("AUDIO-DSP-A16X8", "Audio processor, analog 16x8", "FIXED_ANALOG_16X8"),
        ("AUDIO-DSP-A24X8", "Audio processor, analog 24x8", "FIXED_ANALOG_24X8"),
        ("AUDIO-DSP-A32X16", "Audio processor, analog 32x16", "FIXED_ANALOG_32X16"),
        ("AUDIO-DSP-A16X16-D32", "Audio processor, analog 16x16 and Dante 32x32", "FIXED_DANTE_32X32_ANALOG_16X16"),
        ("AUDIO-DSP-A32X16-D64", "Audio processor, analog 32x16 and Dante 64x64", "FIXED_DANTE_64X64_ANALOG_32X16")]),
    Kind(953000, 1, "AMPLIFIER", "device_amplifier_png", "amplifier", "",
         _amplifiers("AMP-DANTE", "Dante amplifier", "FIXED_AMP_%dCH_DANTE",
                     ((1, (1500, 3000)), (2, (250, 500, 1200, 2400)), (4, (150, 300, 600, 1200, 2000)),
                      (8, (125, 250, 500, 800)), (16, (100, 200))))
         + _amplifiers("AMP", "Amplifier", "FIXED_AMP_%dCH_ANALOG",
                       ((1, (1000,)), (2, (150, 300, 600)), (4, (120, 250, 500)), (8, (60, 120))))),
    Kind(954000, 1, "MIXING_DEVICE", "device_mixer_png", "mixer", "", [
        ("DIGITAL-MIXER-16", "Digital mixer, 16 channels", "FIXED_DANTE_16X16_ANALOG_16X16"),
        ("DIGITAL-MIXER-24", "Digital mixer, 24 channels", "FIXED_DANTE_24X24"),
        ("DIGITAL-MIXER-32", "Digital mixer, 32 channels", "FIXED_DANTE_32X32_ANALOG_16X16"),
        ("DIGITAL-MIXER-48", "Digital mixer, 48 channels", "FIXED_DANTE_48X48"),
        ("DIGITAL-MIXER-64", "Digital mixer, 64 channels", "FIXED_DANTE_64X64_ANALOG_32X16"),
        ("DIGITAL-MIXER-96", "Digital mixer, 96 channels", "FIXED_DANTE_128X128"),
        ("ANALOG-MIXER-48", "Analog mixer with network control, 48 channels", "FIXED_ANALOG_48X24"),
        ("ANALOG-MIXER-64", "Analog mixer with network control, 64 channels", "FIXED_ANALOG_64X32"),
        ("STAGE-BOX-8X16", "Stage box, 16 inputs and 8 outputs", "FIXED_DANTE_8X16_ANALOG_16X8"),
        ("STAGE-BOX-16X32", "Stage box, 32 inputs and 16 outputs", "FIXED_DANTE_16X32_ANALOG_32X16"),
        ("STAGE-BOX-8X8", "Stage box, 8 inputs and 8 outputs", "FIXED_DANTE_8X8_ANALOG_8X8"),
        ("AUTOMATIC-MIXER-8", "Automatic microphone mixer, 8 channels", "FIXED_DANTE_8X2"),
        ("AUTOMATIC-MIXER-16", "Automatic microphone mixer, 16 channels", "FIXED_DANTE_16X8"),
        ("ZONE-MIXER-4", "Zone mixer, 4 zones", "FIXED_ANALOG_4X4"),
        ("ANALOG-MIXER-24", "Analog mixer with network control, 24 channels", "FIXED_ANALOG_24X8")]),
    Kind(955000, 1, "MIC", "device_microphone_png", "wireless_receiver", "", [
        ("CEILING-ARRAY-MIC", "Ceiling array microphone", "FIXED_DANTE_0X8"),
        ("CEILING-ARRAY-MIC-4", "Ceiling array microphone, 4 lobes", "FIXED_DANTE_0X4"),
        ("TABLE-ARRAY-MIC", "Table array microphone", "FIXED_DANTE_0X4"),
        ("BOUNDARY-MIC-DANTE", "Boundary microphone", "FIXED_DANTE_0X1"),
        ("GOOSENECK-MIC-DANTE", "Gooseneck microphone base", "FIXED_DANTE_0X1"),
        ("TABLE-MIC-DANTE-2", "Table microphone, 2 channels", "FIXED_DANTE_0X2"),
        ("WIRELESS-RECEIVER-1", "Wireless microphone receiver, 1 channel", "FIXED_DANTE_0X1"),
        ("WIRELESS-RECEIVER-2", "Wireless microphone receiver, 2 channels", "FIXED_DANTE_0X2"),
        ("WIRELESS-RECEIVER-4", "Wireless microphone receiver, 4 channels", "FIXED_DANTE_0X4"),
        ("WIRELESS-RECEIVER-8", "Wireless microphone receiver, 8 channels", "FIXED_DANTE_0X8"),
        ("WIRELESS-RECEIVER-16", "Wireless microphone receiver, 16 channels", "FIXED_DANTE_0X16"),
        ("WIRELESS-IEM-TRANSMITTER-2", "In-ear monitor transmitter, 2 channels", "FIXED_DANTE_2X0"),
        ("WIRELESS-IEM-TRANSMITTER-4", "In-ear monitor transmitter, 4 channels", "FIXED_DANTE_4X0"),
        ("WIRELESS-CHARGER-RECEIVER-8", "Wireless conference receiver, 8 channels", "FIXED_DANTE_0X8"),
        ("MIC-PREAMP-4", "Microphone preamplifier, 4 channels", "FIXED_DANTE_0X4_ANALOG_4X0"),
        ("MIC-PREAMP-8", "Microphone preamplifier, 8 channels", "FIXED_ANALOG_8X8")]),
    Kind(956000, 1, "SPEAKER", "device_speaker_png", "amplifier", "", [
        ("DANTE-CEILING-SPEAKER", "Ceiling loudspeaker with Dante input", "FIXED_DANTE_1X0"),
        ("DANTE-WALL-SPEAKER", "Wall loudspeaker with Dante input", "FIXED_DANTE_1X0"),
        ("DANTE-PENDANT-SPEAKER", "Pendant loudspeaker with Dante input", "FIXED_DANTE_1X0"),
        ("DANTE-COLUMN-SPEAKER", "Column loudspeaker with Dante input", "FIXED_DANTE_2X0"),
        ("DANTE-POWERED-SPEAKER-12", "Powered loudspeaker 12 inch with Dante", "FIXED_DANTE_2X2"),
        ("DANTE-POWERED-SPEAKER-15", "Powered loudspeaker 15 inch with Dante", "FIXED_DANTE_2X2"),
        ("DANTE-POWERED-SUBWOOFER", "Powered subwoofer with Dante", "FIXED_DANTE_2X2"),
        ("DANTE-LINE-ARRAY", "Powered line array with Dante", "FIXED_DANTE_4X4")]),
    Kind(957000, 1, "CONFERENCING", "device_conferencing_png", "conferencing", "", [
        ("CONFERENCE-CENTRAL-UNIT", "Conference system central unit", "FIXED_DANTE_16X16_RS232"),
        ("CONFERENCE-CENTRAL-UNIT-64", "Conference system central unit, 64 channels", "FIXED_DANTE_64X64_RS232"),
        ("CONFERENCE-CHAIR-UNIT", "Conference chairman unit", "FIXED_DANTE_1X1"),
        ("CONFERENCE-DELEGATE-UNIT", "Conference delegate unit", "FIXED_DANTE_1X1"),
        ("CONFERENCE-INTERPRETER-DESK", "Interpreter desk", "FIXED_DANTE_2X2"),
        ("USB-CONFERENCE-BRIDGE", "USB conference bridge", "FIXED_DANTE_2X2_USB"),
        ("VOIP-INTERFACE", "VoIP telephone interface", "FIXED_DANTE_1X1"),
        ("TELEPHONE-HYBRID", "Telephone hybrid", "FIXED_DANTE_2X2"),
        ("VIDEO-CODEC-ROOM", "Room video conferencing codec", "FIXED_DANTE_8X8"),
        ("VIDEO-CODEC-SMALL", "Small room video conferencing codec", "FIXED_DANTE_2X2_USB"),
        ("SOUNDBAR-CONFERENCE", "Conference sound bar with camera", "FIXED_LAN_USB"),
        ("ECHO-CANCELLER-8", "Echo canceller, 8 channels", "FIXED_DANTE_8X8"),
        ("ECHO-CANCELLER-16", "Echo canceller, 16 channels", "FIXED_DANTE_16X16"),
        ("WIRELESS-CONFERENCE-AP", "Wireless conference access point", "FIXED_DANTE_8X2"),
        ("DISCUSSION-UNIT-PORTABLE", "Portable discussion unit", "FIXED_DANTE_2X2"),
        ("VOTING-UNIT", "Voting unit", "FIXED_LAN")]),
    Kind(960000, 1, "VIDEO_PROCESSOR", "device_video_processor_png", "matrix_switcher", "", [
        ("VIDEO-MATRIX-4X4", "Video matrix switcher 4x4", "FIXED_LAN_RS232"),
        ("VIDEO-MATRIX-8X8", "Video matrix switcher 8x8", "FIXED_LAN_RS232"),
        ("VIDEO-MATRIX-16X16", "Video matrix switcher 16x16", "FIXED_LAN_RS232"),
        ("VIDEO-MATRIX-32X32", "Video matrix switcher 32x32", "FIXED_LAN_RS232_RS485"),
        ("PRESENTATION-SWITCHER-4", "Presentation switcher, 4 inputs", "FIXED_LAN_RS232", "presentation_switcher"),
        ("PRESENTATION-SWITCHER-8", "Presentation switcher, 8 inputs", "FIXED_LAN_RS232", "presentation_switcher"),
        ("PRESENTATION-SWITCHER-DANTE", "Presentation switcher with Dante audio", "FIXED_DANTE_2X2_RS232", "presentation_switcher"),
        ("VIDEO-SCALER", "Video scaler", "FIXED_LAN_RS232"),
        ("VIDEO-SCALER-4K", "4K video scaler", "FIXED_LAN_RS232"),
        ("VIDEO-WALL-PROCESSOR", "Video wall processor", "FIXED_LAN_2", "video_wall"),
        ("VIDEO-EXTENDER-TX", "Video extender transmitter", "FIXED_LAN"),
        ("VIDEO-EXTENDER-RX", "Video extender receiver", "FIXED_LAN"),
        ("AV-OVER-IP-ENCODER", "AV over IP encoder", "FIXED_LAN", "av_over_ip"),
        ("AV-OVER-IP-DECODER", "AV over IP decoder", "FIXED_LAN", "av_over_ip"),
        ("AUDIO-DE-EMBEDDER", "Audio de-embedder with Dante", "FIXED_DANTE_0X8"),
        ("AUDIO-EMBEDDER", "Audio embedder with Dante", "FIXED_DANTE_8X0"),
        ("MULTIVIEWER-4", "Multiviewer, 4 inputs", "FIXED_LAN_RS232", "multiviewer"),
        ("VIDEO-RECORDER", "Video recorder", "FIXED_LAN_USB")]),
    Kind(961000, 1, "VIDEO_PROCESSOR", "device_projector_png", "projector", "", [
        ("PROJECTOR-3000", "Projector, 3000 lumen", "FIXED_LAN_RS232"),
        ("PROJECTOR-5000", "Projector, 5000 lumen", "FIXED_LAN_RS232"),
        ("PROJECTOR-7000", "Projector, 7000 lumen", "FIXED_LAN_RS232"),
        ("LASER-PROJECTOR-6000", "Laser projector, 6000 lumen", "FIXED_LAN_RS232"),
        ("LASER-PROJECTOR-10000", "Laser projector, 10000 lumen", "FIXED_LAN_RS232"),
        ("LASER-PROJECTOR-20000", "Laser projector, 20000 lumen", "FIXED_LAN_RS232"),
        ("SHORT-THROW-PROJECTOR", "Short throw projector", "FIXED_LAN_RS232"),
        ("PROJECTOR-LAN", "Projector, network control only", "FIXED_LAN"),
        ("PROJECTOR-SERIAL", "Projector, serial control only", "FIXED_RS232", "projector_serial"),
        ("PROJECTION-SCREEN", "Motorised projection screen", "FIXED_LAN_RELAY_4", "projection_screen")]),
    Kind(962000, 1, "VIDEO_PROCESSOR", "device_display_png", "display", "", [
        ("DISPLAY-43", "Display 43 inch", "FIXED_LAN_RS232"),
        ("DISPLAY-49", "Display 49 inch", "FIXED_LAN_RS232"),
        ("DISPLAY-55", "Display 55 inch", "FIXED_LAN_RS232"),
        ("DISPLAY-65", "Display 65 inch", "FIXED_LAN_RS232"),
        ("DISPLAY-75", "Display 75 inch", "FIXED_LAN_RS232"),
        ("DISPLAY-86", "Display 86 inch", "FIXED_LAN_RS232"),
        ("DISPLAY-98", "Display 98 inch", "FIXED_LAN_RS232"),
        ("TOUCH-DISPLAY-65", "Interactive touch display 65 inch", "FIXED_LAN_RS232_USB"),
        ("TOUCH-DISPLAY-75", "Interactive touch display 75 inch", "FIXED_LAN_RS232_USB"),
        ("TOUCH-DISPLAY-86", "Interactive touch display 86 inch", "FIXED_LAN_RS232_USB"),
        ("VIDEO-WALL-DISPLAY-55", "Video wall display 55 inch", "FIXED_LAN_RS232"),
        ("LED-WALL-CONTROLLER", "LED wall controller", "FIXED_LAN_2", "led_wall"),
        ("SIGNAGE-PLAYER", "Digital signage player", "FIXED_LAN_USB", "signage_player"),
        ("DISPLAY-SERIAL", "Display, serial control only", "FIXED_RS232", "display_serial"),
        ("DISPLAY-LAN", "Display, network control only", "FIXED_LAN"),
        ("MONITOR-CONFIDENCE", "Confidence monitor", "FIXED_LAN")]),
    Kind(963000, 1, "VIDEO_PROCESSOR", "device_ptz_camera_png", "ptz_camera_ip", "", [
        ("PTZ-CAMERA-12X", "PTZ camera, 12x zoom", "FIXED_LAN_RS232"),
        ("PTZ-CAMERA-20X", "PTZ camera, 20x zoom", "FIXED_LAN_RS232"),
        ("PTZ-CAMERA-30X", "PTZ camera, 30x zoom", "FIXED_LAN_RS232"),
        ("PTZ-CAMERA-4K", "PTZ camera, 4K", "FIXED_LAN_RS232"),
        ("PTZ-CAMERA-TRACKING", "PTZ camera with presenter tracking", "FIXED_LAN_RS232", "camera_tracking"),
        ("PTZ-CAMERA-USB", "PTZ camera with USB video", "FIXED_LAN_RS232_USB"),
        ("PTZ-CAMERA-LAN", "PTZ camera, network control only", "FIXED_LAN", "ptz_camera_udp"),
        ("CAMERA-CONTROLLER", "Camera controller keyboard", "FIXED_LAN_RS485")]),
    Kind(963500, 1, "VIDEO_PROCESSOR", "device_ptz_camera_png", "ptz_camera_serial", "", [
        ("PTZ-CAMERA-SERIAL", "PTZ camera, RS-232 control", "FIXED_RS232"),
        ("PTZ-CAMERA-RS485", "PTZ camera, RS-485 control", "FIXED_RS485")]),
    Kind(964000, 1, "MEDIA_CENTER", "device_media_player_png", "media_player", "", [
        ("MEDIA-PLAYER-DANTE", "Media player with Dante", "FIXED_DANTE_0X2"),
        ("MEDIA-PLAYER", "Media player", "FIXED_ANALOG_0X2"),
        ("MEDIA-PLAYER-MULTIZONE", "Media player with 32 zone outputs", "FIXED_DANTE_0X32"),
        ("CD-PLAYER-RACK", "CD and media player", "FIXED_ANALOG_0X2"),
        ("NETWORK-STREAMER", "Network audio streamer", "FIXED_DANTE_0X2", "streamer"),
        ("DAB-FM-TUNER", "DAB and FM tuner", "FIXED_ANALOG_0X2", "tuner"),
        ("SOUND-LEVEL-LOGGER", "Sound level logger", "FIXED_ANALOG_2X0"),
        ("BLURAY-PLAYER", "Blu-ray player", "FIXED_LAN_RS232", "bluray_player"),
        ("AUDIO-RECORDER", "Audio recorder", "FIXED_ANALOG_2X2"),
        ("AUDIO-RECORDER-DANTE", "Audio recorder with Dante", "FIXED_DANTE_2X2"),
        ("MULTITRACK-RECORDER", "Multitrack recorder", "FIXED_DANTE_64X0"),
        ("MESSAGE-PLAYER", "Announcement player", "FIXED_DANTE_0X2"),
        ("BACKGROUND-MUSIC-SERVER", "Background music server", "FIXED_DANTE_0X8"),
        ("STREAMING-ENCODER", "Streaming encoder", "FIXED_DANTE_32X0", "streamer"),
        ("PLAYBACK-SERVER", "Playback server", "FIXED_DANTE_0X64")]),
    Kind(970000, 1, "CONTROL", "device_power_controller_png", "relay_controller", "", [
        ("RELAY-CONTROLLER-4", "Relay controller, 4 relays", "FIXED_LAN_RELAY_4"),
        ("RELAY-CONTROLLER-8", "Relay controller, 8 relays", "FIXED_LAN_RELAY_8"),
        ("RELAY-CONTROLLER-16", "Relay controller, 16 relays", "FIXED_LAN_RELAY_16"),
        ("GPIO-INTERFACE-4", "Logic interface, 4 in, 4 out", "FIXED_LAN_GPIO_4", "gpio_interface"),
        ("GPIO-INTERFACE-8", "Logic interface, 8 in, 8 out", "FIXED_LAN_GPIO_8", "gpio_interface"),
        ("GPIO-INTERFACE-16", "Logic interface, 16 in, 16 out", "FIXED_LAN_GPIO_16", "gpio_interface"),
        ("VOLTAGE-INTERFACE-4", "Control voltage interface, 4 inputs", "FIXED_LAN_VOLTAGE_4"),
        ("VOLTAGE-INTERFACE-8", "Control voltage interface, 8 inputs", "FIXED_LAN_VOLTAGE_8"),
        ("VOLUME-INTERFACE-4", "Remote volume interface, 4 inputs", "FIXED_LAN_POT_4"),
        ("BLIND-CONTROLLER", "Blind and curtain controller", "FIXED_LAN_RELAY_4", "blind_controller"),
        ("LIFT-CONTROLLER", "Projector lift controller", "FIXED_LAN_RELAY_4")]),
    Kind(971000, 1, "CONTROL", "device_power_controller_png", "power_distribution", "", [
        ("POWER-DISTRIBUTION-8", "Switched power distribution, 8 outlets", "FIXED_LAN_RELAY_8"),
        ("POWER-DISTRIBUTION-16", "Switched power distribution, 16 outlets", "FIXED_LAN_RELAY_16"),
        ("POWER-SEQUENCER-8", "Power sequencer, 8 outlets", "FIXED_LAN_RS232"),
        ("POWER-CONDITIONER", "Power conditioner with network control", "FIXED_LAN")]),
    Kind(972000, 1, "CONTROL", "device_network_endpoint_png", "serial_gateway", "", [
        ("SERIAL-GATEWAY-1", "Network to serial gateway, 1 port", "FIXED_LAN_RS232_RS485"),
        ("SERIAL-GATEWAY-4", "Network to serial gateway, 4 ports", "FIXED_LAN_SERIAL_4"),
        ("SERIAL-GATEWAY-8", "Network to serial gateway, 8 ports", "FIXED_LAN_SERIAL_8")]),
    Kind(973000, 1, "CONTROL", "device_power_controller_png", "lighting_gateway", "", [
        ("LIGHTING-GATEWAY", "Lighting control gateway", "FIXED_LAN_RS485"),
        ("LIGHTING-DIMMER-4", "Dimmer with network control, 4 channels", "FIXED_LAN_RS485", "dimmer")]),
    Kind(975000, 1, "USER_INTERFACE", "device_generic_png", "relay_controller", "", [
        ("WALL-PANEL-4-BUTTON", "Network wall panel, 4 buttons", "FIXED_LAN"),
        ("WALL-PANEL-8-BUTTON", "Network wall panel, 8 buttons", "FIXED_LAN"),
        ("WALL-PANEL-VOLUME", "Network wall panel with volume knob", "FIXED_LAN"),
        ("TOUCH-PANEL-7", "Network touch panel 7 inch", "FIXED_LAN"),
        ("TOUCH-PANEL-10", "Network touch panel 10 inch", "FIXED_LAN"),
        ("KEYPAD-RS485", "Keypad on an RS-485 bus", "FIXED_RS485"),
        ("ROOM-SCHEDULER", "Room booking panel", "FIXED_LAN"),
        ("USB-CONTROL-KEYPAD", "USB control keypad", "FIXED_USB")]),
    Kind(980000, 1, "NETWORK", "device_ethsw_poe24_png", "network_switch", "", [
        ("NETWORK-SWITCH-8", "Managed network switch, 8 ports", "FIXED_SWITCH_8"),
        ("NETWORK-SWITCH-16", "Managed network switch, 16 ports", "FIXED_SWITCH_16"),
        ("NETWORK-SWITCH-24", "Managed network switch, 24 ports", "FIXED_SWITCH_24"),
        ("NETWORK-SWITCH-48", "Managed network switch, 48 ports", "FIXED_SWITCH_48"),
        ("POE-SWITCH-8", "Network switch with PoE, 8 ports", "FIXED_SWITCH_8"),
        ("POE-SWITCH-24", "Network switch with PoE, 24 ports", "FIXED_SWITCH_24"),
        ("WIRELESS-ACCESS-POINT", "Wireless access point", "FIXED_LAN"),
        ("NETWORK-ROUTER", "Network router", "FIXED_LAN_2")]),
    # The highest ID of the document is the last of these.
    Kind(1003600, 100, "SPECIAL_PURPOSE", "device_generic_png", "paging", "", [
        ("PAGING-STATION", "Paging station", "FIXED_DANTE_1X1"),
        ("PAGING-STATION-ZONES", "Paging station with zone keys", "FIXED_DANTE_1X1"),
        ("EMERGENCY-VOICE-INTERFACE", "Emergency voice interface", "FIXED_DANTE_2X2_GPIO4"),
        ("HEARING-LOOP-DRIVER", "Hearing loop driver", "FIXED_DANTE_2X0"),
        ("ASSISTIVE-LISTENING-TX", "Assistive listening transmitter", "FIXED_DANTE_2X0"),
        ("AMBIENT-NOISE-SENSOR", "Ambient noise sensor", "FIXED_DANTE_0X1"),
        ("CHIME-GENERATOR", "Chime and alarm generator", "FIXED_DANTE_0X2"),
        ("AUDIO-LEVEL-MONITOR", "Audio level monitor", "FIXED_DANTE_2X0"),
        ("CLOCK-MASTER", "Network master clock", "FIXED_LAN_RS232", "master_clock")]),
)


# Room video codecs: their makers publish Lua drivers (official driver IDs, 4000000 up).
LUA_DRIVEN = {"VIDEO-CODEC-ROOM": 4000001, "VIDEO-CODEC-SMALL": 4000002}

# DAB is broadcast in these regions only.
REGIONS = {"DAB-FM-TUNER": "Europe Asia_Pacific"}


def _count(points, point_type, direction):
    return sum(n for t, d, n, _ in points if t == point_type and d == direction)


def _device(def_id, name, desc, kind, board, protocol=None):
    points = io_boards.board_points(board)
    # The custom master board carries the Dante channels the user sets on the device.
    dante = board == "CARD_CUSTOM_MASTER" or any(t == NETWORK_AUDIO for t, _, _, _ in points)
    attrs = [("CAT1", kind.category), ("CAT2", "OTHERS"), ("MANUFACTURER", GENERIC_MAKER), ("REGION", REGIONS.get(name)),
             ("IMAGE", kind.image), ("DRAG_CUR", kind.image), ("DRAG_TYPE", DRAG_DEVICE),
             ("MASTER_IO_CARD", board), ("BOOT_ID", boot_text(GENERIC_DANTE_BOOT_ID)), ("PHYSICAL_MODEL", name),
             ("CONF_MAP", "TRUE" if dante else None)]
    protocol = protocol or kind.protocol
    if name in LUA_DRIVEN:
        attrs += [("CTL_MAP", "TRUE"), ("CTL_DRIVER_TYPE", "1"), ("CTL_PCOL", str(LUA_DRIVEN[name]))]
    elif protocol:
        attrs += [("CTL_MAP", "TRUE"), ("CTL_DRIVER_TYPE", "0"), ("CTL_PCOL", str(PROTOCOL[protocol]))]
    # A device controlled through a protocol gets the control page of that protocol.
    child = kind.child or (third_party_pages.page_file(protocol, name, board) if protocol else None)
    attrs += [("DANTE", "TRUE" if dante else None), ("CHILD", child)]
    for attribute, point_type, direction in (("NUM_IN", SYSTEM_AUDIO, "IN"), ("NUM_OUT", SYSTEM_AUDIO, "OUT"),
                                             ("NUM_NET_IN", NETWORK_AUDIO, "IN"), ("NUM_NET_OUT", NETWORK_AUDIO, "OUT"),
                                             ("NUM_LOG_IN", SYSTEM_LOGIC, "IN"), ("NUM_LOG_OUT", SYSTEM_LOGIC, "OUT")):
        count = _count(points, point_type, direction)
        attrs.append((attribute, str(count) if count else None))
    return Definition(def_id, name, desc, attrs)


def page_devices():
    """(protocol key, model NAME, board) of every model controlled through a protocol."""
    return [(model[3] if len(model) > 3 else kind.protocol, model[0], model[2])
            for kind in KINDS for model in kind.models if (model[3] if len(model) > 3 else kind.protocol)]


def definitions():
    return number_in_order([_device(kind.first_id + k * kind.step, model[0], model[1], kind, *model[2:])
                            for kind in KINDS for k, model in enumerate(kind.models)])
