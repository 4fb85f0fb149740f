"""Control-logic blocks: the blocks of control schematics, and the hidden hardware component.

A block's ID is 800000 + its block number; stored schematics refer to it, so it never changes.
Its NAME is the seven-character operation code padded with "_" and ended by "C": the device
matches its configuration against it. Points are logic (type 17), numeric (18) or byte stream
(19); group 0 holds the block's own points, group 1 the points of every channel, group 2 those
of every output channel. No block parameter is part of a preset.

Run-time values the device reports are MODTYPE 9, configuration values 0, values the device
keeps over a restart 5. Times are integer milliseconds shown as seconds (UNIT "s",
PRECISION 3).
"""

from catalog import CTL_BYTES, CTL_LOGIC, CTL_NUMERIC, DRAG_DSP, MAKER, PEMBRA_HARDWARE_NAME
from defxml import IO, Definition, GenerationError, flag
from parameters import (BINARY, BOOLEAN, CHANNEL, DOUBLE, INTEGER, MODULE, PERSISTENT, RUNTIME, TEXT,
                        Parameter, check_parameters)

DOCUMENT = "KelvanCTLComponentConf.xml"
COMMENT = ("Control-logic blocks. NAME must be a unique 8-character name: the device matches its "
           "configuration against it. ID is 800000 + block number and never changes")

FIRST_BLOCK_ID = 800000
HARDWARE_COMPONENT_ID = 850000
MOST_PARAMETERS = 8
CONFIGURATION = 0

GROUP_IMAGE = {
    "CTL_NETWORKIO": "Network_Symbol_png",
}
BLOCK_IMAGE = "Logic_Symbol_png"

OPERATORS = ("Equal", "Not Equal", "Great Than", "Great Than or Equal", "Less Than", "Less Than or Equal")
SWAP = ("Do Not Swap", "Swap byte Order")
PASS_THROUGH = ("Input Pass to Output", "Input update UI only")


# --- Kinds of block parameter ---------------------------------------------------------------

def logic(number, name, modtype=RUNTIME, policy=MODULE, texts=None):
    return Parameter(number, name, BOOLEAN, "0", 0, 1, 1, modtype=modtype, policy=policy, texts=texts,
                     no_preset=True)


def numeric(number, name, modtype=RUNTIME, policy=MODULE, default="0.0"):
    return Parameter(number, name, DOUBLE, default, modtype=modtype, policy=policy, no_preset=True)


def stream(number, name, modtype=RUNTIME, policy=MODULE):
    return Parameter(number, name, BINARY, "", modtype=modtype, policy=policy, no_preset=True)


def text(number, name, modtype=CONFIGURATION, default="", policy=MODULE):
    return Parameter(number, name, TEXT, default, modtype=modtype, policy=policy, no_preset=True)


def whole(number, name, lo, hi, default="0", policy=MODULE, texts=None, precision=None, unit=None,
          modtype=CONFIGURATION, step=1):
    return Parameter(number, name, INTEGER, default, lo, hi, step, unit, precision, modtype, policy, texts,
                     no_preset=True)


def milliseconds(number, name, lo, hi, step=200, default=200):
    """A time in milliseconds that the block adds to its clock, shown in seconds."""
    return Parameter(number, name, INTEGER, str(default), lo, hi, step, "s", 3, CONFIGURATION, MODULE,
                     no_preset=True)


def slider_parameters():
    """The slider and the radio button: a position in thousandths between two range values."""
    return [numeric(0, "In Value"), numeric(1, "Out Value"), numeric(2, "Range High Value", CONFIGURATION),
            numeric(3, "Range Low Value", CONFIGURATION),
            whole(4, "Current Value", 0, 1000, precision=1, unit="%", modtype=RUNTIME),
            logic(5, "Pass through", CONFIGURATION, texts=PASS_THROUGH)]


def port(number, name):
    return whole(number, name, 0, 65535)


def terminator_texts():
    """How a terminating byte is shown: its hexadecimal value, and the character it stands for
    where that is printable and reads well in a list."""
    special = {0x00: "null", 0x0A: "<LF>", 0x0D: "<CR>", 0x20: " "}
    texts = []
    for value in range(256):
        shown = "0x%02x" % value
        if value in special:
            shown += " (%s)" % special[value]
        elif 0x21 <= value <= 0x7E and value not in (0x22, 0x26, 0x27, 0x28, 0x29):
            shown += " (%s)" % chr(value)
        texts.append(shown)
    return texts


# The template a new script block starts with: it states the contract between block and script
# and is valid Lua whatever the line breaks become.
SCRIPT_TEMPLATE = (
    "--[[ Called whenever an input pin of this block has been updated. InTable holds one entry per "
    "input pin, named by pin number and kind, such as '1_Logic', '2_Numeric', '3_Binary' (a name that "
    "does not match a pin's number and kind yields nil). Fill OutTable under the same naming rule for "
    "the output pins; DebugMessage is a text for the debug log. ]] "
    "local InTable = ... local OutTable = {} local DebugMessage = '' "
    "return OutTable, DebugMessage;")


# --- Points ---------------------------------------------------------------------------------

def points(*rows, channels="1_TO_64", outputs=None):
    """rows: (group, kind, "IN" or "OUT", count, labels)."""
    return IO([(g, kind, d, n, list(labels)) for g, kind, d, n, labels in rows],
              in_counts=channels if channels != "1" else [1], out_counts=outputs)


def per_channel(kind_in, kind_out, channels="1_TO_64"):
    return points((1, kind_in, "IN", 1, ()), (1, kind_out, "OUT", 1, ()), channels=channels)


def io_module(kind):
    return points((1, kind, "IN", 1, ("Control",)), (1, kind, "OUT", 1, ("Read",)), channels="1")


def gate():
    return points((1, CTL_LOGIC, "IN", 1, ()), (2, CTL_LOGIC, "OUT", 1, ()), channels="2_TO_64", outputs=[1])


def feedback_store(kind, value, initial_name, initial_modtype):
    """Feedback and store blocks: parameter 0 the input of the channel, 2 the value carried on;
    there is no parameter 1."""
    maker = {CTL_LOGIC: logic, CTL_NUMERIC: numeric, CTL_BYTES: stream}[kind]
    return [maker(0, value, RUNTIME, CHANNEL), maker(2, initial_name, initial_modtype, CHANNEL)]


# --- The blocks -----------------------------------------------------------------------------

# (block number, NAME, DESC, CAT1, DISPLAY_ORDER, IO child or None, parameters, flags)
BLOCKS = (
    # Network IO and the IO modules that tie control logic to one DSP parameter of a device.
    (0, "LIN____C", "Logic Input/Output", "HIDDEN", 0, io_module(CTL_LOGIC), [logic(0, "State")], ()),
    (1, "NIN____C", "Numeric Input/Output", "HIDDEN", 1, io_module(CTL_NUMERIC), [numeric(0, "Value")], ()),
    (2, "BTCPIN_C", "TCP Server (Binary Input)", "CTL_NETWORKIO", 1900,
     points((1, CTL_BYTES, "IN", 1, ("Tx",)), (1, CTL_BYTES, "OUT", 1, ("Rx",)), channels="1"),
     [stream(0, "Transmitted Bytes"), stream(1, "Received Bytes"), port(2, "TCP Port"),
      whole(3, "Send Mode", 0, 1, texts=("To all connected client", "To last received client")),
      whole(4, "Connection Time-out", 0, 3, texts=("10 sec", "1 min", "5 min", "Never"))], ()),
    (3, "BUDPIN_C", "UDP Server (Binary Input)", "CTL_NETWORKIO", 1901,
     points((1, CTL_BYTES, "OUT", 1, ()), channels="1"),
     [stream(0, "Received Bytes"), port(1, "UDP Port")], ("IS_SIGNAL_SOURCE",)),
    (4, "BTCPOUTC", "TCP Client Connection (Input/Output)", "CTL_NETWORKIO", 1902,
     points((0, CTL_BYTES, "IN", 1, ("Tx",)), (0, CTL_BYTES, "OUT", 1, ("Rx",)),
            (1, CTL_LOGIC, "OUT", 2, ("Connecting", "Connected")), channels="1"),
     [stream(0, "Transmitted Bytes"), stream(1, "Received Bytes"), logic(2, "Connecting"), logic(3, "Connected"),
      text(4, "IP Address"), port(5, "TCP Port"),
      whole(6, "Keep Connected", 0, 1, texts=("Disconnect when idle", "Keep Connected"))], ()),
    (5, "BUDPOUTC", "UDP Client (Binary Output)", "CTL_NETWORKIO", 1903,
     points((1, CTL_BYTES, "IN", 1, ()), channels="1"),
     [stream(0, "Transmitted Bytes"), text(1, "IP Address"), port(2, "Remote Port"), port(3, "Local Port")], ()),
    (6, "BIN____C", "Binary Input/Output", "HIDDEN", 2, io_module(CTL_BYTES), [stream(0, "Byte Stream")], ()),
    (7, "BUDPIO_C", "UDP Server + Client (Input/Output)", "CTL_NETWORKIO", 1904,
     points((1, CTL_BYTES, "IN", 1, ("Tx",)), (1, CTL_BYTES, "OUT", 1, ("Rx",)), channels="1"),
     [stream(0, "Transmitted Bytes"), stream(1, "Received Bytes"), text(2, "Remote IP Address"),
      port(3, "Remote Port"), port(4, "Local Port")], ()),

    # Logic gates and timing.
    (100, "AND____C", "Logic AND", "CTL_LOGICS", 1000, gate(),
     [logic(0, "In State", policy=CHANNEL), logic(1, "Out State")], ()),
    (101, "OR_____C", "Logic OR", "CTL_LOGICS", 1001, gate(),
     [logic(0, "In State", policy=CHANNEL), logic(1, "Out State")], ()),
    (102, "NOT____C", "Logic NOT", "CTL_LOGICS", 1002,
     points((1, CTL_LOGIC, "IN", 1, ()), (1, CTL_LOGIC, "OUT", 1, ()), outputs=[1]),
     [logic(0, "In State", policy=CHANNEL), logic(1, "Out State", policy=CHANNEL)], ()),
    (103, "XOR____C", "Logic Exclusive OR", "CTL_LOGICS", 1003, gate(),
     [logic(0, "In State", policy=CHANNEL), logic(1, "Out State")], ()),
    (104, "LDELAY_C", "Logic Delay", "CTL_LOGICS", 1004, per_channel(CTL_LOGIC, CTL_LOGIC),
     [logic(0, "In State", policy=CHANNEL), logic(1, "Out State", policy=CHANNEL),
      milliseconds(2, "On Time", 200, 600000), milliseconds(3, "Off Time", 200, 600000)], ()),
    (105, "LTIMER_C", "Logic Timer", "CTL_LOGICS", 1005,
     points((1, CTL_LOGIC, "OUT", 1, ("Timer Out",)), channels="1"),
     [logic(0, "Out State"), logic(1, "Start Timer", CONFIGURATION), milliseconds(2, "Trigger Time", 200, 600000)],
     ("IS_SIGNAL_SOURCE",)),
    (106, "LTRIG__C", "Logic Trigger Queue", "CTL_LOGICS", 1006,
     points((1, CTL_LOGIC, "IN", 1, ()), (2, CTL_LOGIC, "OUT", 1, ()), outputs=[1]),
     [logic(0, "In State", policy=CHANNEL), logic(1, "Out State"), milliseconds(2, "Pulse Width", 200, 60000)], ()),
    (107, "LFLICK_C", "Logic Flickering Filter", "CTL_LOGICS", 1007, per_channel(CTL_LOGIC, CTL_LOGIC),
     [logic(0, "In State", policy=CHANNEL), logic(1, "Out State", policy=CHANNEL),
      milliseconds(2, "Filter Delay Time (s)", 200, 30000)], ()),
    (108, "LFLIPF_C", "Logic SR-FlipFlop (Persistent)", "CTL_LOGICS", 1008,
     points((1, CTL_LOGIC, "IN", 3, ("Set", "Reset", "Trigger")), (1, CTL_LOGIC, "OUT", 1, ()), channels="1"),
     [logic(0, "Set State"), logic(1, "Reset State"), logic(2, "Trigger State"), logic(4, "State", PERSISTENT)], ()),

    # Numeric values.
    (300, "NCONST_C", "Numeric Constant", "CTL_NUMERICS", 1300, points((1, CTL_NUMERIC, "OUT", 1, ())),
     [numeric(0, "Numeric Constant Value", policy=CHANNEL)], ("IS_SIGNAL_SOURCE",)),
    (301, "NRCONV_C", "Numeric Value Range Convertor", "CTL_NUMERICS", 1301, per_channel(CTL_NUMERIC, CTL_NUMERIC),
     [numeric(0, "In Value", policy=CHANNEL), numeric(1, "Out Value", policy=CHANNEL),
      numeric(2, "Input Range Low Value", CONFIGURATION, default=None),
      numeric(3, "Input Range High Value", CONFIGURATION, default=None),
      numeric(4, "Output Range Low Value", CONFIGURATION, default=None),
      numeric(5, "Output Range High Value", CONFIGURATION, default=None)], ()),
    (302, "NIF____C", "Numeric Value If Statement", "CTL_NUMERICS", 1302,
     points((0, CTL_NUMERIC, "IN", 1, ("In Value",)), (0, CTL_NUMERIC, "OUT", 1, ("Condition #",)),
            (1, CTL_LOGIC, "OUT", 1, ())),
     [numeric(0, "In Value"), numeric(1, "Matched Condition #"), logic(2, "Out State", policy=CHANNEL),
      whole(3, "Operator", 0, 5, policy=CHANNEL, texts=OPERATORS),
      numeric(4, "Constant Value", CONFIGURATION, CHANNEL)], ()),
    (303, "NDELAY_C", "Numeric Value Delay", "CTL_NUMERICS", 1303, per_channel(CTL_NUMERIC, CTL_NUMERIC),
     [numeric(0, "In Value", policy=CHANNEL), numeric(1, "Out Value", policy=CHANNEL),
      milliseconds(2, "Delay", 200, 600000)], ()),
    (304, "NADD___C", "Numeric Value Add", "CTL_NUMERICS", 1304,
     points((1, CTL_NUMERIC, "IN", 1, ("Value",)), (0, CTL_NUMERIC, "OUT", 1, ("Result",))),
     [numeric(0, "Value", policy=CHANNEL), numeric(1, "Result")], ()),
    (305, "NSUB___C", "Numeric Value Subtract", "CTL_NUMERICS", 1305,
     points((0, CTL_NUMERIC, "IN", 1, ("Value",)), (1, CTL_NUMERIC, "IN", 1, ("Subtract",)),
            (0, CTL_NUMERIC, "OUT", 1, ("Result",))),
     [numeric(0, "Value"), numeric(1, "Subtract", policy=CHANNEL), numeric(2, "Result")], ()),
    (306, "NMULT__C", "Numeric Value Multiply", "CTL_NUMERICS", 1306,
     points((1, CTL_NUMERIC, "IN", 1, ("Value",)), (0, CTL_NUMERIC, "OUT", 1, ("Result",))),
     [numeric(0, "Value", policy=CHANNEL), numeric(1, "Result")], ()),
    (307, "NDIV___C", "Numeric Value Division", "CTL_NUMERICS", 1307,
     points((0, CTL_NUMERIC, "IN", 1, ("Dividend",)), (1, CTL_NUMERIC, "IN", 1, ("Divisor",)),
            (0, CTL_NUMERIC, "OUT", 2, ("Result", "Remainder"))),
     [numeric(0, "Dividend"), numeric(1, "Divisor", policy=CHANNEL), numeric(2, "Result"), numeric(3, "Remainder")], ()),
    (309, "NINC___C", "Numeric Value Increment / Decrement", "CTL_NUMERICS", 1309,
     points((0, CTL_LOGIC, "IN", 3, ("Reset", "Inc", "Dec")), (0, CTL_NUMERIC, "OUT", 1, ("Output",)), channels="1"),
     [logic(0, "Reset Value State"), logic(1, "Increment State"), logic(2, "Decrement State"), numeric(3, "Result"),
      numeric(4, "Inc Step", CONFIGURATION), numeric(5, "Lower Limit", CONFIGURATION),
      numeric(6, "Upper Limit", CONFIGURATION), numeric(7, "Init Value", CONFIGURATION)], ()),
    (311, "NBUFFERC", "Numeric Value Holder", "CTL_NUMERICS", 1311,
     points((0, CTL_LOGIC, "IN", 1, ("Enable Output",)), (1, CTL_NUMERIC, "IN", 1, ()), (1, CTL_NUMERIC, "OUT", 1, ())),
     [logic(0, "Enable State"), numeric(1, "In Value", policy=CHANNEL), numeric(2, "Out Value", policy=CHANNEL),
      logic(3, "Trigger Mode", CONFIGURATION, texts=("Rising Edge Trigger", "Level Trigger"))], ()),
    (312, "NINSEL_C", "Numeric Value Input Selector", "CTL_NUMERICS", 1313,
     points((0, CTL_NUMERIC, "IN", 1, ("Select Input",)), (1, CTL_NUMERIC, "IN", 1, ()),
            (0, CTL_NUMERIC, "OUT", 1, ("Output",))),
     [numeric(0, "Select Input"), numeric(1, "In Value", policy=CHANNEL), numeric(2, "Out Value")], ()),
    (313, "NOUTSELC", "Numeric Value Output Selector", "CTL_NUMERICS", 1314,
     points((0, CTL_NUMERIC, "IN", 2, ("Select Output", "Input")), (1, CTL_NUMERIC, "OUT", 1, ())),
     [numeric(0, "Select Input"), numeric(1, "In Value"), numeric(2, "Out Value", policy=CHANNEL)], ()),
    (314, "NQUEUE_C", "Numeric Value Queue", "CTL_NUMERICS", 1312,
     points((1, CTL_NUMERIC, "IN", 1, ("Input",)), (0, CTL_NUMERIC, "OUT", 1, ("Output",))),
     [numeric(0, "In Value", policy=CHANNEL), numeric(1, "Out Value")], ()),

    # Byte streams.
    (400, "BCONST_C", "Binary Data Constant", "CTL_BINARYS", 1400, points((1, CTL_BYTES, "OUT", 1, ())),
     [stream(0, "Byte Constant Value", policy=CHANNEL)], ("IS_SIGNAL_SOURCE",)),
    (401, "BEXTRA_C", "Binary Data Extractor (Fixed Length)", "CTL_BINARYS", 1401,
     points((0, CTL_BYTES, "IN", 1, ()), (1, CTL_BYTES, "OUT", 1, ())),
     [stream(0, "Input Byte Stream"), stream(1, "Output Byte Stream", policy=CHANNEL),
      whole(2, "From Byte", 0, 1024, policy=CHANNEL, precision=0, unit=""),
      whole(3, "To Byte", 0, 1024, policy=CHANNEL, precision=0, unit="")], ()),
    (402, "BCOMB__C", "Binary Data Combiner", "CTL_BINARYS", 1403,
     points((1, CTL_BYTES, "IN", 1, ()), (0, CTL_BYTES, "OUT", 1, ())),
     [stream(0, "Input Byte Stream", policy=CHANNEL), stream(1, "Output Byte Stream")], ()),
    (403, "BIF____C", "Binary Data If Statement", "CTL_BINARYS", 1404,
     points((0, CTL_BYTES, "IN", 1, ("In Data",)), (0, CTL_NUMERIC, "OUT", 1, ("Condition #",)),
            (1, CTL_LOGIC, "OUT", 1, ())),
     [stream(0, "Input Byte Stream"), numeric(1, "Matched Condition #"), logic(2, "Out State", policy=CHANNEL),
      stream(3, "Byte Constant Value", CONFIGURATION, CHANNEL)], ()),
    (404, "BDELAY_C", "Binary Data Delay", "CTL_BINARYS", 1405, per_channel(CTL_BYTES, CTL_BYTES),
     [stream(0, "Input Byte Stream", policy=CHANNEL), stream(1, "Output Byte Stream", policy=CHANNEL),
      milliseconds(2, "Delay", 200, 600000)], ()),
    (405, "BBUFFERC", "Binary Data Holder", "CTL_BINARYS", 1406,
     points((0, CTL_LOGIC, "IN", 1, ("Enable Output",)), (1, CTL_BYTES, "IN", 1, ()), (1, CTL_BYTES, "OUT", 1, ())),
     [logic(0, "Enable State"), stream(1, "Input Byte Stream", policy=CHANNEL),
      stream(2, "Output Byte Stream", policy=CHANNEL),
      logic(3, "Trigger Mode", CONFIGURATION, texts=("Rising Edge Trigger", "Level Trigger"))], ()),
    (406, "BINSEL_C", "Binary Data Input Selector", "CTL_BINARYS", 1408,
     points((0, CTL_NUMERIC, "IN", 1, ("Select Input",)), (1, CTL_BYTES, "IN", 1, ()),
            (0, CTL_BYTES, "OUT", 1, ("Output",))),
     [numeric(0, "Select Input"), stream(1, "Input Byte Stream", policy=CHANNEL), stream(2, "Output Byte Stream")], ()),
    (407, "BOUTSELC", "Binary Data Output Selector", "CTL_BINARYS", 1409,
     points((0, CTL_NUMERIC, "IN", 1, ("Select Output",)), (0, CTL_BYTES, "IN", 1, ("Input",)),
            (1, CTL_BYTES, "OUT", 1, ())),
     [numeric(0, "Select Input"), stream(1, "Input Byte Stream"), stream(2, "Output Byte Stream", policy=CHANNEL)], ()),
    (408, "BEXVAR_C", "Binary Data Extractor (Variable Length)", "CTL_BINARYS", 1402,
     points((0, CTL_BYTES, "IN", 1, ()), (1, CTL_BYTES, "OUT", 1, ())),
     [stream(0, "Input Byte Stream"), stream(1, "Output Byte Stream", policy=CHANNEL),
      logic(2, "Fixed/Variable", CONFIGURATION, CHANNEL, texts=("Fixed Width", "Variable Length")),
      whole(3, "Data Width", 1, 100, "1", CHANNEL, precision=0),
      whole(4, "Terminate Byte", 0, 255, "0", CHANNEL, terminator_texts(), precision=0)], ()),
    (409, "BQUEUE_C", "Binary Data Queue", "CTL_BINARYS", 1407,
     points((1, CTL_BYTES, "IN", 1, ("Input",)), (0, CTL_BYTES, "OUT", 1, ("Output",))),
     [stream(0, "Input Byte Stream", policy=CHANNEL), stream(1, "Output Byte Stream")], ()),

    # Conversions.
    (501, "LTON___C", "Logic to Numeric Value Convertor", "CTL_CONVERTORS", 1501, per_channel(CTL_LOGIC, CTL_NUMERIC),
     [logic(0, "In State", policy=CHANNEL), numeric(1, "Out Value", policy=CHANNEL),
      numeric(2, "On Numeric Value", CONFIGURATION, default=None),
      numeric(3, "Off Numeric Value", CONFIGURATION, default=None)], ()),
    (502, "LTOB___C", "Logic to Binary Data Convertor", "CTL_CONVERTORS", 1502, per_channel(CTL_LOGIC, CTL_BYTES),
     [logic(0, "In State", policy=CHANNEL), stream(1, "Output Byte Stream", policy=CHANNEL),
      stream(2, "On Byte Data", CONFIGURATION), stream(3, "Off Byte Data", CONFIGURATION)], ()),
    (503, "NTOL___C", "Numeric Value to Logic Convertor", "CTL_CONVERTORS", 1505, per_channel(CTL_NUMERIC, CTL_LOGIC),
     [numeric(0, "In Value", policy=CHANNEL), logic(1, "Out State", policy=CHANNEL),
      whole(2, "Operator", 0, 5, texts=OPERATORS), numeric(3, "Constant Value", CONFIGURATION)], ()),
    (504, "NTOB___C", "Numeric Value to Binary Data Convertor", "CTL_CONVERTORS", 1507, per_channel(CTL_NUMERIC, CTL_BYTES),
     [numeric(0, "In Value", policy=CHANNEL), stream(1, "Output Byte Stream", policy=CHANNEL),
      whole(2, "Input Data Type", 0, 4, None, precision=0,
            texts=("8bit integer", "16bit integer", "32 bit integer", "32 bit float", "64bit double")),
      whole(3, "Output Swap Byte Order", 0, 1, None, precision=0, texts=SWAP)], ()),
    (505, "NTOBS__C", "Numeric Value to Binary String Convertor", "CTL_CONVERTORS", 1508,
     per_channel(CTL_NUMERIC, CTL_BYTES),
     [numeric(0, "In Value", policy=CHANNEL), stream(1, "Output Byte Stream", policy=CHANNEL),
      whole(2, "# of Decimal Points", 0, 10, None, precision=0),
      whole(3, "Output # of Bytes", 0, 20, None, precision=0,
            texts=["Variable (value width)"] + [str(n) for n in range(1, 21)]),
      logic(4, "Left Justification", CONFIGURATION, texts=("Right Justify", "Left Justify"))], ()),
    (506, "BTOL___C", "Binary Data to Logic Convertor", "CTL_CONVERTORS", 1509, per_channel(CTL_BYTES, CTL_LOGIC),
     [stream(0, "Input Byte Stream", policy=CHANNEL), logic(1, "Out State", policy=CHANNEL),
      stream(2, "Byte Constant Value", CONFIGURATION)], ()),
    (507, "BTON___C", "Binary to Numeric Value Convertor", "CTL_CONVERTORS", 1510, per_channel(CTL_BYTES, CTL_NUMERIC),
     [stream(0, "Input Byte Stream", policy=CHANNEL), numeric(1, "Out Value", policy=CHANNEL),
      whole(2, "Input Swap Byte Order", 0, 1, None, precision=0, texts=SWAP),
      whole(3, "Input Data Type", 0, 4, None, precision=0,
            texts=("8bit Integer", "16bit Integer", "32 bitInteger", "32 bit float", "64bit double"))], ()),
    (508, "BSTON__C", "Binary String to Numeric Value Convertor", "CTL_CONVERTORS", 1511,
     per_channel(CTL_BYTES, CTL_NUMERIC),
     [stream(0, "Input Byte Stream", policy=CHANNEL), numeric(1, "Out Value", policy=CHANNEL),
      whole(2, "Input Data Type", 0, 4, None, precision=0,
            texts=("8bit Integer", "16bit Integer", "32 bitInteger", "32 bit float", "64bit double"))], ()),

    # Feedback and persistent storage.
    (600, "LFB____C", "Logic Data Feedback", "CTL_FEEDBACK", 1600, per_channel(CTL_LOGIC, CTL_LOGIC),
     feedback_store(CTL_LOGIC, "In State", "Initial State", CONFIGURATION), ("IS_SIGNAL_SOURCE", "IS_SIGNAL_OUTPUT")),
    (601, "NFB____C", "Numeric Data Feedback", "CTL_FEEDBACK", 1602, per_channel(CTL_NUMERIC, CTL_NUMERIC),
     feedback_store(CTL_NUMERIC, "In Value", "Initial Value", CONFIGURATION), ("IS_SIGNAL_SOURCE", "IS_SIGNAL_OUTPUT")),
    (602, "BFB____C", "Binary Data Feedback", "CTL_FEEDBACK", 1604, per_channel(CTL_BYTES, CTL_BYTES),
     feedback_store(CTL_BYTES, "Input Byte Stream", "Byte Initial Value", CONFIGURATION),
     ("IS_SIGNAL_SOURCE", "IS_SIGNAL_OUTPUT")),
    (603, "LSTORE_C", "Logic Data Persistent Storage", "CTL_FEEDBACK", 1601, per_channel(CTL_LOGIC, CTL_LOGIC),
     feedback_store(CTL_LOGIC, "In State", "Stored State", PERSISTENT), ()),
    (604, "NSTORE_C", "Numeric Data Persistent Storage", "CTL_FEEDBACK", 1603, per_channel(CTL_NUMERIC, CTL_NUMERIC),
     feedback_store(CTL_NUMERIC, "In Value", "Stored Value", PERSISTENT), ()),
    (605, "BSTORE_C", "Binary Data Persistent Storage", "CTL_FEEDBACK", 1605, per_channel(CTL_BYTES, CTL_BYTES),
     feedback_store(CTL_BYTES, "Input Byte Stream", "Stored Value", PERSISTENT), ()),

    # User interface objects that can be dragged onto a touch-panel page.
    (700, "UIBTN__C", "Toggle ON/OFF Button", "CTL_UI", 1702, per_channel(CTL_LOGIC, CTL_LOGIC, "1"),
     [logic(0, "In State"), logic(1, "Out State"), whole(2, "Button Type", 0, 1, texts=("Toggle", "Action")),
      logic(3, "Current State"), logic(4, "Pass through", CONFIGURATION, texts=PASS_THROUGH)], ()),
    (701, "UISLID_C", "Slider", "CTL_UI", 1704, per_channel(CTL_NUMERIC, CTL_NUMERIC, "1"),
     slider_parameters(), ()),
    (702, "UIMBTN_C", "Momentary ON/OFF Button", "CTL_UI", 1700, points((1, CTL_LOGIC, "OUT", 1, ()), channels="1"),
     [logic(0, "Out State"), logic(1, "Current State")], ("IS_SIGNAL_SOURCE",)),
    (703, "UIRBTN_C", "Radio Button", "CTL_UI", 1703, per_channel(CTL_NUMERIC, CTL_NUMERIC, "1"),
     slider_parameters(), ()),

    # The script block: the user sets its points.
    (800, "ULUA___C", "Lua Script", "CTL_SCRIPT", 1800, None,
     [text(0, "Script Body", default=SCRIPT_TEMPLATE), logic(1, "Script Error"), text(2, "Debug Log", RUNTIME)], ()),
)

# The processor's hardware serial port, so that control-side code knows its value types. No
# block class belongs to it; the DSP module document holds the same name.
HARDWARE_COMPONENT = (
    HARDWARE_COMPONENT_ID, PEMBRA_HARDWARE_NAME, "Pembra Device Hardware Component",
    [stream(3, "Serial Input Binary", CONFIGURATION, CHANNEL),
     stream(4, "Serial Input Comparison Binary", CONFIGURATION, CHANNEL),
     stream(5, "Logic Trigger Serial Output Binary", CONFIGURATION, CHANNEL),
     stream(6, "Serial Output Binary", CONFIGURATION, CHANNEL)])


def block(def_id, name, desc, cat1, order, io, parameters, flags, hidden=False):
    if len(name) != 8:
        raise GenerationError("block %s: a NAME has 8 characters" % name)
    check_parameters(name, parameters, MOST_PARAMETERS, 127)
    image = "" if hidden else GROUP_IMAGE.get(cat1, BLOCK_IMAGE)
    attrs = [("CAT1", cat1), ("CAT2", ""), ("HIDDEN", flag(hidden)), ("MANUFACTURER", MAKER),
             ("DISPLAY_ORDER", str(order)), ("IMAGE", image), ("DRAG_CUR", image), ("DRAG_TYPE", DRAG_DSP)]
    attrs += [(f, "TRUE") for f in flags]
    return Definition(def_id, name, desc, attrs, io=io, children=[p.element("CTL_PARAMETER") for p in parameters])


def definitions():
    defs = [block(FIRST_BLOCK_ID + number, name, desc, cat1, order, io, parameters, flags)
            for number, name, desc, cat1, order, io, parameters, flags in BLOCKS]
    def_id, name, desc, parameters = HARDWARE_COMPONENT
    defs.append(block(def_id, name, desc, "HIDDEN", 0, None, parameters, (), hidden=True))
    return defs
