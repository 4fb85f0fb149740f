"""Logic and control DSP modules: gates, flip-flops, timing, selection, and the modules that
turn logic and control signals into each other and into audio actions.

Logic points carry on/off states; control points carry a position from 0 to 100 % (the wall
controllers and control-voltage inputs). States the device reports are read from it
(MODTYPE 1); a persistent state is kept over a restart (MODTYPE 5).
"""

from families.dsp_rows import (AUDIO, CONTROL, LOGIC, LOGIC_IMAGE, ONCE, PER_INPUT, PER_OUTPUT, Module, Work,
                               combine, convert, inline, points, sink)
from parameters import (CHANNEL, MODULE, PERSISTENT, choice, enable, indicator, integer, meter, milliseconds)

TRUTH = ("False", "True")


def percent(number, name, default, policy=MODULE):
    """A control position in tenths of a percent."""
    return integer(number, name, 0, 1000, default, "%", precision=1, policy=policy, third_inc=True)


def gate(def_id, name, desc):
    """A gate of two to 64 logic inputs and one output."""
    return Module(def_id, name, desc, "LOGICS", combine(LOGIC), [indicator(0, "Output State", MODULE)], Work(4, 1),
                  image=LOGIC_IMAGE)


def logic(def_id, name, desc, io, parameters, work=Work(6, 1), flags=()):
    return Module(def_id, name, desc, "LOGICS", io, parameters, work, flags=flags, image=LOGIC_IMAGE)


def control(def_id, name, desc, io, parameters, work=Work(8, 1), flags=()):
    return Module(def_id, name, desc, "CONTROLS", io, parameters, work, flags=flags, image=LOGIC_IMAGE)


ROWS = [
    gate(92, "AND____0", "Logic AND"),
    gate(93, "OR_____0", "Logic OR"),
    logic(94, "NOT____0", "Logic NOT", inline(LOGIC), [indicator(0, "Output State")]),
    gate(95, "NAND___0", "Logic NAND"),
    gate(96, "NOR____0", "Logic NOR"),
    gate(97, "XOR____0", "Logic Exclusive OR"),
    gate(99, "XNOR___0", "Logic Exclusive NOR"),
    logic(100, "SRFF___0", "Set/Reset Flip-Flop",
          points((ONCE, LOGIC, "IN", 2, ("Set", "Reset")), (ONCE, LOGIC, "OUT", 1, ("Q",)), inputs=None),
          [indicator(0, "State", MODULE)]),
    logic(103, "SRFFP__0", "Set/Reset Flip-Flop (Persistent)",
          points((ONCE, LOGIC, "IN", 2, ("Set", "Reset")), (ONCE, LOGIC, "OUT", 1, ("Q",)), inputs=None),
          [choice(0, "State", TRUTH, modtype=PERSISTENT, no_preset=True)]),
    logic(104, "TFF____0", "Toggle Flip-Flop",
          points((ONCE, LOGIC, "IN", 2, ("Toggle", "Reset")), (ONCE, LOGIC, "OUT", 1, ("Q",)), inputs=None),
          [indicator(0, "State", MODULE)]),
    logic(105, "LDELAY_0", "Logic Delay", inline(LOGIC),
          [milliseconds(0, "On Delay", 0, 600000, 0, precision=0), milliseconds(1, "Off Delay", 0, 600000, 0, precision=0)]),
    logic(107, "LDELAYH0", "Logic Delay with Hold", inline(LOGIC),
          [milliseconds(0, "Delay", 0, 600000, 0, precision=0), milliseconds(1, "Hold Time", 0, 600000, 1000, precision=0)]),
    logic(108, "LCOUNT_0", "Logic Counter",
          points((ONCE, LOGIC, "IN", 3, ("Up", "Down", "Reset")), (PER_OUTPUT, LOGIC, "OUT", 1, ()), inputs=None,
                 outputs="1_TO_64"),
          [meter(0, "Count", 0, 64, "", 0, MODULE), choice(1, "At The Ends", ("Stop", "Wrap Around"), 1)]),
    logic(109, "LMUX___0", "Logic Multiplexer",
          points((PER_INPUT, LOGIC, "IN", 1, ()), (ONCE, CONTROL, "IN", 1, ("Select",)), (ONCE, LOGIC, "OUT", 1, ("Out",)),
                 inputs="2_TO_64"),
          [integer(0, "Selected Input", 1, 64, 1, third_inc=True)]),
    logic(110, "LDEMUX_0", "Logic Demultiplexer",
          points((ONCE, LOGIC, "IN", 1, ("In",)), (ONCE, CONTROL, "IN", 1, ("Select",)), (PER_OUTPUT, LOGIC, "OUT", 1, ()),
                 inputs=None, outputs="1_TO_64"),
          [integer(0, "Selected Output", 1, 64, 1, third_inc=True)]),
    logic(111, "LENCODE0", "Logic Priority Encoder",
          points((PER_INPUT, LOGIC, "IN", 1, ()), (ONCE, CONTROL, "OUT", 1, ("Code",)), inputs="2_TO_64"),
          [meter(0, "Code", 0, 64, "", 0, MODULE)]),
    logic(112, "LDECODE0", "Logic Decoder",
          points((ONCE, CONTROL, "IN", 1, ("Code",)), (PER_OUTPUT, LOGIC, "OUT", 1, ()), inputs=None, outputs="1_TO_64"),
          [meter(0, "Code", 0, 64, "", 0, MODULE)]),
    logic(113, "LLATCH_0", "Logic Latch", inline(LOGIC, extra=[(ONCE, LOGIC, "IN", 1, ("Reset",))]),
          [indicator(0, "State")]),
    logic(114, "LMOMENT0", "Logic Pulse (momentary)", inline(LOGIC),
          [milliseconds(0, "Pulse Width", 10, 60000, 200, precision=0)]),
    logic(120, "LMOHOLD0", "Logic Momentary Hold", inline(LOGIC),
          [milliseconds(0, "Hold Time", 10, 600000, 1000, precision=0)]),
    logic(124, "LRADIO_0", "Logic Radio Group (one of many)", inline(LOGIC, inputs="2_TO_64"),
          [integer(0, "Active Channel", 0, 64, 0, modtype=PERSISTENT, no_preset=True)]),
    logic(144, "LSTATE_0", "Logic State", points((PER_INPUT, LOGIC, "OUT", 1, ())),
          [choice(0, "State", TRUTH, policy=CHANNEL, third_toggle=True)], flags=("IS_SIGNAL_SOURCE",)),
    logic(149, "LMETER_0", "Logic Indicator", sink(LOGIC), [indicator(0, "State")]),
    Module(150, "LOGMUTE0", "Logic Controlled Mute", "LOGICS", inline(AUDIO, extra=[(ONCE, LOGIC, "IN", 1, ("Mute",))]),
           [milliseconds(0, "Ramp Time", 0, 10000, 50, precision=0), enable(1, "Invert Logic")], Work(12, 2),
           image=LOGIC_IMAGE),
    control(157, "LOGTOC_0", "Logic to Control", convert(LOGIC, CONTROL),
            [percent(0, "On Value", 1000), percent(1, "Off Value", 0),
             milliseconds(2, "Ramp Time", 0, 60000, 0, precision=0)]),

    control(512, "CTOLOG_0", "Control to Logic", convert(CONTROL, LOGIC),
            [percent(0, "Threshold", 500), percent(1, "Hysteresis", 20)]),
    Module(513, "CAUDCV_0", "Audio Level to Control", "CONTROLS", convert(AUDIO, CONTROL),
           [integer(0, "Level at 0 %", -1000, 200, -600, "dB", precision=1),
            integer(1, "Level at 100 %", -1000, 200, 0, "dB", precision=1),
            milliseconds(2, "Response Time", 10, 10000, 300, precision=0), meter(3, "Value", 0, 1000, "%", 1)],
           Work(20, 4), image=LOGIC_IMAGE),
    control(514, "CFADER_0", "Control Fader", points((PER_INPUT, CONTROL, "OUT", 1, ())),
            [percent(0, "Position", 0, CHANNEL)], flags=("IS_SIGNAL_SOURCE",)),
    control(515, "CINVERT0", "Control Inverter", convert(CONTROL, CONTROL), []),
    control(516, "CLn_Log0", "Control Linear to Logarithmic", convert(CONTROL, CONTROL),
            [choice(0, "Curve", ("Audio Taper", "Steep Taper"))]),
    control(517, "CLog_Ln0", "Control Logarithmic to Linear", convert(CONTROL, CONTROL),
            [choice(0, "Curve", ("Audio Taper", "Steep Taper"))]),
    control(518, "CMETER_0", "Control Meter", sink(CONTROL), [meter(0, "Value", 0, 1000, "%", 1)]),
    control(519, "CRAMP__0", "Control Ramp", convert(CONTROL, CONTROL),
            [milliseconds(0, "Rise Time", 0, 60000, 500, precision=0),
             milliseconds(1, "Fall Time", 0, 60000, 500, precision=0)]),
    control(520, "CRDET__0", "Control Range Detector", convert(CONTROL, LOGIC),
            [percent(0, "Low Limit", 250), percent(1, "High Limit", 750)]),
    control(521, "CSCALE_0", "Control Scaler", convert(CONTROL, CONTROL),
            [percent(0, "Input Minimum", 0), percent(1, "Input Maximum", 1000), percent(2, "Output Minimum", 0),
             percent(3, "Output Maximum", 1000)]),
    control(522, "CTHDET_0", "Control Threshold Detector", convert(CONTROL, LOGIC),
            [percent(0, "Threshold", 500), percent(1, "Hysteresis", 20)]),
]
