"""IO modules, IO card modules, the reference feedback and action-trigger modules, and the
hardware, system and CPU modules of the processors.

IO modules carry signals between a processor's physical channels and its schematic: the first
family's have only their DSP-side points, the second family's pair every DSP-side point with a
physical point that an IO card's channel links to. A card module stands for one IO card in a
slot: an input card has one physical output point per channel, an output card one physical
input point. The schematic places cards and system modules itself, so the palette does not
offer them ("HIDDEN").

Hardware parameters of the microphone preamplifiers are written only for the channels the
device has (MIC_PRE_PARAM), logic outputs likewise (HW_LOGIC_OUT_PARAM); the phantom-power
switches of the CPU module (LIMIT) feed the compile's phantom-power estimate.
"""

from catalog import SYSTEM_MODULE_DEFINITIONS as IDS, SYSTEM_MODULE_NAMES as NAMES
from families.dsp_rows import (AUDIO, AUDIO_IMAGE, BOTH, CALVORIA, CONTROL, DANTE_IMAGE, LOGIC, LOGIC_IMAGE,
                               NETWORK_IMAGE, PEMBRA, PER_INPUT, PHYSICAL, Module, Work, inline, points)
from parameters import (ACTION, ANALOG_BOARD, CHANNEL, MODULE, PRESET_RECALL, choice,
                        enable, gain, indicator, integer, level, meter, milliseconds, mute, polarity, switch)

SIGNALS = "SIGNALS"
HIDDEN = "HIDDEN"

# Ramp the audio before a preamplifier gain change, mute it before switching the input type.
RAMPED_ANALOG, MUTED_ANALOG = 3, 4

LAST_PRESET = 199
REFERENCE_LEVELS = ("+4 dBu", "-10 dBV")


def calvoria_io(def_id, name, desc, kind, source, parameters, flags=(), image=None):
    direction = "OUT" if source else "IN"
    role = "IS_SIGNAL_SOURCE" if source else "IS_SIGNAL_OUTPUT"
    return Module(def_id, name, desc, SIGNALS, points((PER_INPUT, kind, direction, 1, ())), parameters, Work(4, 1),
                  CALVORIA, flags=("IS_PHYSICAL_IO", role) + tuple(flags),
                  image=image or (AUDIO_IMAGE if kind == AUDIO else LOGIC_IMAGE))


def pembra_io(def_id, name, desc, kind, source, parameters, image=None):
    """A physical point on the card side and a DSP-side point, per channel."""
    if source:
        io = points((PER_INPUT, PHYSICAL[kind], "IN", 1, ()), (PER_INPUT, kind, "OUT", 1, ()))
    else:
        io = points((PER_INPUT, kind, "IN", 1, ()), (PER_INPUT, PHYSICAL[kind], "OUT", 1, ()))
    return Module(def_id, name, desc, SIGNALS, io, parameters, Work(4, 1), PEMBRA,
                  flags=("IS_PHYSICAL_IO", "IS_SIGNAL_SOURCE" if source else "IS_SIGNAL_OUTPUT"),
                  image=image or (AUDIO_IMAGE if kind == AUDIO else LOGIC_IMAGE))


def card(def_id, name, desc, point_type, input_card, image=LOGIC_IMAGE, network=False):
    io = points((PER_INPUT, point_type, "OUT" if input_card else "IN", 1, ()))
    flags = ("IS_SIGNAL_SOURCE" if input_card else "IS_SIGNAL_OUTPUT",) + (("IS_NETWORK_IO",) if network else ())
    return Module(def_id, name, desc, HIDDEN, io, [], None, PEMBRA, flags=flags, image=image)


def system(def_id, name, desc, parameters, families, hidden=True, supported=()):
    return Module(def_id, name, desc, HIDDEN, None, parameters, None, families, cat2="", hidden=hidden,
                  supported=supported, image="")


CARD_AUDIO, CARD_LOGIC, CARD_CONTROL = PHYSICAL[AUDIO], PHYSICAL[LOGIC], PHYSICAL[CONTROL]


def preset_recall(number=0):
    """Recalls the preset of that number: ignored while a preset is being applied."""
    return integer(number, "Preset Recall", 0, LAST_PRESET, 0, modtype=PRESET_RECALL, no_preset=True)


def preamplifier():
    return [gain(0, "Preamplifier Gain", 0, 600, 0, CHANNEL, RAMPED_ANALOG).with_flags(mic_pre_param=True),
            choice(1, "Input Type", ("Line", "Microphone"), policy=CHANNEL, modtype=MUTED_ANALOG, mic_pre_param=True)]


def audio_channel(indication):
    """Gain, mute and level of every channel of an IO module, and what it indicates."""
    return [mute(0, policy=CHANNEL), meter(1), gain(2, policy=CHANNEL), indicator(3, indication)]


def invert(number):
    return switch(number, "Polarity", "Normal", "Inverted", policy=CHANNEL, third_toggle=True)


def last_preset(number):
    return meter(number, "Last Recalled Preset", 0, LAST_PRESET, "", 0, MODULE)


def power_on_preset(number):
    return integer(number, "Power-on Preset", 0, LAST_PRESET, 0, no_preset=True)


def hardware_channels(inputs=False, outputs=False, logic=False, control=False, serial=False, usb=False):
    """The channels of a device's own analog board beyond its preamplifiers, from number 8 on:
    inputs, outputs, logic inputs and outputs, control-voltage inputs, the serial port, USB."""
    rows = []
    if inputs:
        rows += [meter(8, "Input Level"), indicator(9, "Input Clip"),
                 choice(10, "Input Sensitivity", REFERENCE_LEVELS, policy=CHANNEL, modtype=MUTED_ANALOG)]
    if outputs:
        rows += [meter(11, "Output Level"), gain(12, "Output Trim", -300, 0, 0, CHANNEL, ANALOG_BOARD),
                 mute(13, "Output Mute", CHANNEL, ANALOG_BOARD),
                 choice(14, "Output Reference Level", REFERENCE_LEVELS, policy=CHANNEL, modtype=MUTED_ANALOG)]
    if logic:
        rows += [indicator(15, "Logic Input State"), milliseconds(16, "Logic Input Debounce", 0, 1000, 20, precision=0),
                 choice(17, "Logic Output Mode", ("Latched", "Momentary"), policy=CHANNEL, hw_logic_out_param=True),
                 milliseconds(18, "Logic Output Pulse Width", 10, 10000, 500, precision=0)]
    if control:
        rows += [meter(19, "Control Input Value", 0, 1000, "%", 1),
                 integer(20, "Control Input Low Calibration", 0, 1000, 0, "%", precision=1, policy=CHANNEL),
                 integer(21, "Control Input High Calibration", 0, 1000, 1000, "%", precision=1, policy=CHANNEL)]
    if serial:
        rows += [choice(22, "Serial Baud Rate", ("9600", "19200", "38400", "57600", "115200")),
                 choice(23, "Serial Data Format", ("8N1", "8E1", "8O1", "7E1"))]
    if usb:
        rows.append(mute(24, "USB Mute", CHANNEL, ANALOG_BOARD).with_flags(usb_ctl_param=True))
    return rows


def serial_line():
    """What the second family's serial port needs beyond its speed and data format: the line
    it drives, its handshake, and how its byte streams are cut into messages. A received
    message ends after the input gap of silence and reaches the control logic whole; sent
    messages keep at least the output spacing between them, for equipment that needs a pause.
    Numbers 3 to 6 stay free: the control-logic document's module of the same name gives them
    to the port's byte streams."""
    return [choice(25, "Serial Interface", ("RS-232", "RS-485"), modtype=ANALOG_BOARD),
            choice(26, "Serial Flow Control", ("None", "RTS/CTS", "XON/XOFF"), modtype=ANALOG_BOARD),
            milliseconds(27, "Serial Input Message Gap", 1, 1000, 20, precision=0, modtype=ANALOG_BOARD),
            milliseconds(28, "Serial Output Message Spacing", 0, 1000, 0, precision=0, modtype=ANALOG_BOARD)]


def action_triggers():
    """One action trigger per channel of the CPU module: the netlist's trigger table."""
    return [switch(7, "Trigger Enable", "Disabled", "Enabled", PRESET_RECALL, CHANNEL, no_preset=True),
            integer(8, "Trigger Value", 0, 65535, 0, policy=CHANNEL, modtype=PRESET_RECALL, no_preset=True)]


ROWS = [
    # The first family's IO modules.
    calvoria_io(3, "InAnlg_0", "Input", AUDIO, True, audio_channel("Signal Present")),
    calvoria_io(4, "OutAnlg0", "Output", AUDIO, False, audio_channel("Clip")),
    calvoria_io(63, "InNet__0", "Network Input", AUDIO, True, audio_channel("Signal Present"), ("IS_NETWORK_IO",),
                NETWORK_IMAGE),
    calvoria_io(64, "OutNet_0", "Network Output", AUDIO, False, audio_channel("Clip"), ("IS_NETWORK_IO",),
                NETWORK_IMAGE),
    calvoria_io(73, "InLog__0", "Logic Input", LOGIC, True, [indicator(0, "State")]),
    calvoria_io(74, "OutLog_0", "Logic Output", LOGIC, False, [indicator(0, "State")]),

    # The second family's IO modules.
    pembra_io(116, "InAPem_0", "Pembra Input", AUDIO, True,
              [gain(0, policy=CHANNEL), mute(1, policy=CHANNEL), polarity(2, policy=CHANNEL),
               indicator(3, "Signal Present"), indicator(4, "Clip"), meter(5)]),
    pembra_io(117, "OutAPem0", "Pembra Output", AUDIO, False,
              [gain(0, policy=CHANNEL), mute(1, policy=CHANNEL), polarity(2, policy=CHANNEL), meter(3),
               indicator(4, "Clip")]),
    pembra_io(118, "InLPem_0", "Pembra Logic Input", LOGIC, True, [indicator(0, "State"), invert(1)]),
    pembra_io(119, "OutLPem0", "Pembra Logic Output", LOGIC, False, [indicator(0, "State"), invert(1)]),
    pembra_io(121, "OutTPem0", "Pembra Action Trigger", LOGIC, False,
              [indicator(0, "State"), milliseconds(1, "Minimum Pulse Width", 10, 10000, 100, precision=0)]),
    pembra_io(122, "InCPem_0", "Pembra Control Input", CONTROL, True, [meter(0, "Value", 0, 1000, "%", 1)]),
    pembra_io(123, "OutCPem0", "Pembra Control Output", CONTROL, False, [meter(0, "Value", 0, 1000, "%", 1)]),

    # Network IO of the IO-unit series: their channels follow the network channels of the unit.
    Module(137, "ORVNIN_0", "IO Unit Network Input", SIGNALS, points((PER_INPUT, AUDIO, "OUT", 1, ())),
           audio_channel("Signal Present")[:3], Work(4, 1), BOTH,
           flags=("IS_PHYSICAL_IO", "IS_SIGNAL_SOURCE", "IS_ORVO_NETWORK_IO"), image=NETWORK_IMAGE),
    Module(138, "ORVNOUT0", "IO Unit Network Output", SIGNALS, points((PER_INPUT, AUDIO, "IN", 1, ())),
           audio_channel("Clip")[:3], Work(4, 1), BOTH,
           flags=("IS_PHYSICAL_IO", "IS_SIGNAL_OUTPUT", "IS_ORVO_NETWORK_IO"), image=NETWORK_IMAGE),

    # Carries signals from one DSP core to the other: both a source and an output.
    Module(64000, "AFB____0", "Audio Feedback Between Cores", SIGNALS, inline(), [], Work(8, 1), PEMBRA,
           flags=("IS_SIGNAL_SOURCE", "IS_SIGNAL_OUTPUT")),

    # IO card modules, by object ID.
    card(65505, "RCardOu0", "Relay Output Card", CARD_LOGIC, False),
    card(65506, "SerOut_0", "Serial Output Card", CARD_LOGIC, False),
    card(65507, "SerIn__0", "Serial Input Card", CARD_LOGIC, True),
    card(65508, "NC_CdOu0", "Network Control Output Card", CARD_CONTROL, False, NETWORK_IMAGE),
    card(65509, "NC_CdIn0", "Network Control Input Card", CARD_CONTROL, True, NETWORK_IMAGE),
    card(65510, "NL_CdOu0", "Network Logic Output Card", CARD_LOGIC, False, NETWORK_IMAGE),
    card(65511, "NL_CdIn0", "Network Logic Input Card", CARD_LOGIC, True, NETWORK_IMAGE),
    card(65512, "USB_COu0", "USB Audio Output Card", CARD_AUDIO, False, AUDIO_IMAGE),
    card(65513, "USB_CIn0", "USB Audio Input Card", CARD_AUDIO, True, AUDIO_IMAGE),
    card(65514, "AES_COu0", "AES/EBU Output Card", CARD_AUDIO, False, AUDIO_IMAGE),
    card(65515, "AES_CIn0", "AES/EBU Input Card", CARD_AUDIO, True, AUDIO_IMAGE),
    card(65520, "LTCardO0", "Logic Trigger Output Card", CARD_LOGIC, False),
    card(65521, "CCardIn0", "Control Input Card", CARD_CONTROL, True),
    card(65522, "LCardOu0", "Logic Output Card", CARD_LOGIC, False),
    card(65523, "LCardIn0", "Logic Input Card", CARD_LOGIC, True),
    card(65524, "DCardOu0", "Dante Output Card", CARD_AUDIO, False, DANTE_IMAGE, network=True),
    card(65525, "DCardIn0", "Dante Input Card", CARD_AUDIO, True, DANTE_IMAGE, network=True),
    card(65526, "ACardOu0", "Analog Output Card", CARD_AUDIO, False, AUDIO_IMAGE),
    card(65527, "ACardIn0", "Analog Input Card", CARD_AUDIO, True, AUDIO_IMAGE),

    # The second family's action-trigger module: its channels make the netlist's trigger table.
    Module(65517, "PemTrig0", "Pembra Action Trigger Table", HIDDEN, None, action_triggers(), None, PEMBRA,
           image=LOGIC_IMAGE),

    # Hardware components of further model lines.
    system(65499, "MM_IOP_0", "Mirt Media IO Processor",
           [choice(0, "Source", ("XLR", "USB", "Bluetooth")), gain(1, "Input Gain", -300, 300),
            integer(2, "Bluetooth Pairing", 0, 1, 0, modtype=ACTION, no_preset=True),
            gain(3, "USB Volume", -1000, 0, 0, CHANNEL, ANALOG_BOARD).with_flags(usb_ctl_param=True),
            indicator(4, "Bluetooth Connected", policy=MODULE),
            mute(5, "USB Mute", CHANNEL, ANALOG_BOARD).with_flags(usb_ctl_param=True),
            meter(6, "Bluetooth Level", policy=MODULE), enable(7, "Switch to Bluetooth on Connect", default=1)],
           PEMBRA, hidden=False, supported=("MIRT_DSP",)),
    system(65500, "GALLEN_0", "Gallenta Platform Link",
           [indicator(0, "Link Status", policy=MODULE), choice(1, "Latency", ("Low", "Normal", "Safe"), 1),
            meter(2, "Measured Latency", 0, 10000, "ms", 2, MODULE), meter(3, "Packet Loss", 0, 1000, "%", 1, MODULE)],
           PEMBRA, hidden=False, supported=("GALLENTA_DSP",)),
    system(65528, "JOVANLG0", "Jov IO Unit Hardware Component",
           preamplifier() + [enable(2, "Phantom Power", CHANNEL, modtype=MUTED_ANALOG).with_flags(mic_pre_param=True),
                             gain(3, "Output Level", -1000, 0, 0, CHANNEL, ANALOG_BOARD),
                             integer(4, "Bluetooth Pairing", 0, 1, 0, modtype=ACTION, no_preset=True)]
           + hardware_channels(inputs=True, outputs=True, usb=True),
           PEMBRA, hidden=False, supported=("JOV_IO_DSP",)),
    system(65529, "RELVA_A0", "Relva Amplifier Hardware Component",
           [gain(0, "Amplifier Gain", -600, 0, 0, CHANNEL, ANALOG_BOARD), mute(1, "Amplifier Mute", CHANNEL, ANALOG_BOARD),
            enable(2, "Standby", modtype=ANALOG_BOARD), meter(3, "Temperature", 0, 1200, "C", 1, MODULE),
            indicator(4, "Protection"), meter(5, "Output Voltage", 0, 1500, "V", 1),
            meter(6, "Output Current", 0, 2000, "A", 2), meter(7, "Load Impedance", 0, 10000, "Ohm", 1),
            choice(8, "Output Mode", ("Low Impedance", "70 V", "100 V"), policy=CHANNEL, modtype=MUTED_ANALOG),
            enable(9, "Bridge Mode", CHANNEL, modtype=MUTED_ANALOG),
            level(10, "Limiter Threshold", -400, 0, 0, CHANNEL), indicator(11, "Fault", MODULE)],
           PEMBRA, hidden=False, supported=("RELVA_DSP",)),

    # The processors' hardware, system and CPU modules (the processor and device documents name
    # them by these IDs).
    system(IDS["calvoria_hardware"], NAMES["calvoria_hardware"], "Calvoria Device Hardware Component",
           preamplifier() + [enable(2, "Phantom Power", CHANNEL, modtype=MUTED_ANALOG).with_flags(mic_pre_param=True),
                             switch(3, "Logic Output", "Open", "Closed", ANALOG_BOARD, CHANNEL,
                                    hw_logic_out_param=True, third_toggle=True),
                             gain(4, "USB Volume", -1000, 0, 0, CHANNEL, ANALOG_BOARD).with_flags(usb_ctl_param=True)]
           + hardware_channels(inputs=True, outputs=True, logic=True, control=True, serial=True, usb=True),
           CALVORIA),
    # Parameters 3 to 6 are the serial port's byte streams, which the control-logic document's
    # hidden module of the same name describes: described here too, the value-type cache of the
    # DSP proxies met each of them twice.
    system(IDS["pembra_hardware"], NAMES["pembra_hardware"], "Pembra Device Hardware Component",
           preamplifier() + [switch(2, "Logic Output", "Open", "Closed", ANALOG_BOARD, CHANNEL,
                                    hw_logic_out_param=True, third_toggle=True),
                             gain(7, "USB Volume", -1000, 0, 0, CHANNEL, ANALOG_BOARD).with_flags(usb_ctl_param=True)]
           + hardware_channels(inputs=True, outputs=True, logic=True, control=True, serial=True, usb=True)
           + serial_line(),
           PEMBRA),
    system(IDS["pembra_cpu"], NAMES["pembra_cpu"], "Pembra Device CPU Component",
           # The compile counts the switched-on phantom-power channels by the LIMIT parameter's
           # place in this list, so the parameters stand in number order.
           [preset_recall(), enable(1, "Phantom Power", CHANNEL, modtype=ANALOG_BOARD).with_flags(limit=True),
            last_preset(2), milliseconds(3, "Preset Recall Fade Time", 0, 10000, 0, precision=0),
            enable(4, "Scheduler", default=1), power_on_preset(5),
            milliseconds(6, "Trigger Debounce", 0, 1000, 20, precision=0)]
           + action_triggers(), PEMBRA),
    system(IDS["system"], NAMES["system"], "System Component",
           [mute(0, "System Mute"), mute(1, "Output Mute", CHANNEL), enable(2, "Standby"),
            enable(3, "Front Panel Lock"), power_on_preset(4),
            meter(5, "Network Receive Level"), meter(6, "Network Transmit Level"),
            gain(7, "Network Receive Gain", policy=CHANNEL), gain(8, "Network Transmit Gain", policy=CHANNEL),
            choice(9, "Clock Source", ("Internal", "Network")), meter(10, "Temperature", 0, 1200, "C", 1, MODULE),
            choice(11, "Fan Mode", ("Automatic", "Quiet", "Full Speed")),
            integer(12, "Display Brightness", 0, 100, 80, "%"),
            milliseconds(13, "Power-on Delay", 0, 60000, 0, precision=0), indicator(14, "Network Signal Present")],
           BOTH),
    system(IDS["calvoria_cpu"], NAMES["calvoria_cpu"], "Calvoria Device CPU Component",
           [preset_recall(), power_on_preset(1), enable(2, "Front Panel Lock"),
            choice(3, "GPIO Direction", ("Input", "Output"), policy=CHANNEL),
            switch(4, "GPIO Output", "Low", "High", ANALOG_BOARD, CHANNEL, third_toggle=True),
            indicator(5, "GPIO Input State"), enable(6, "Scheduler", default=1), last_preset(7),
            milliseconds(8, "Preset Recall Fade Time", 0, 10000, 0, precision=0)], CALVORIA),
    system(66000, "GENERIC0", "Generic System Component", [], BOTH),
]
