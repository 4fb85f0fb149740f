#!/usr/bin/env python3
"""Writes the fixed parameter model of the T4 processor line, ControlConfig_T4.xml.

The processor's signal chain is the block table below; every DSP_CONTROL entry of the document
follows from it by the rules of this file, so that the document, the console's tests and the
device simulator of the network tests all read one table.

    python3 tools/t4_control_config.py            rewrites the document
    python3 tools/t4_control_config.py --check    exits 1 when the document differs

Rules:
- Per-channel blocks: every channel has its own module instance. Its module type is 0, its
  address channel byte 255 and its aux byte 0; parameters that read a meter (module type 1,
  the gain reduction of compressors and limiters) address channel 0; the parametric and
  dynamic equalisers put the band into the aux byte.
- One-module blocks (the meters and mutes of the analog IO modules and the RMS meters): all
  channels address one module, with the address channel byte equal to the channel.
- Mixers: one module; the entries carry no channel and address the crosspoint by the address
  channel byte (mixer input) and the aux byte (mixer output), level (4) before switch (5).
- Stores: one read-write entry of the control processor's byte store, address 0/0/2.
- Module IDs: the modules that the device's base program holds have fixed IDs (FIXED_IDS).
  Every other module instance takes the next free ID from 1 upward, in document order (input
  side, then output side; blocks in table order; channels from 0), skipping the fixed IDs.
"""

import argparse
import os
import sys
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                      "resources", "embedded", "processor", "ControlConfig_T4.xml")

IN_NUM, OUT_NUM, PHYSICAL_IN, PHYSICAL_OUT = 4, 8, 4, 8
NUM_BANDS = 8

# Device perm IDs: the DSP core of the channel strips, the core of the FIR, dynamic EQ and
# limiter, and the control processor.
DSP_CORE, SECOND_CORE, CONTROL_CORE = 1, 3, 65534

# Processor targets (PEM_PROC_T): DSP value, control-logic value, DSP block of bytes.
PROC_DSP, PROC_CONTROL, PROC_BLOCK = 0, 1, 2

# Modules of the base program, by module name and use.
ANALOG_IN_ID, ANALOG_OUT_ID = 11, 12
PRESET_NAME_STORE_ID, IMAGE_KEY_STORE_ID = 63, 66
INPUT_MIXER_ID, OUTPUT_MIXER_ID, MATRIX_MIXER_ID = 113, 114, 896
INPUT_RMS_METER_ID, OUTPUT_RMS_METER_ID = 918, 939
FIXED_IDS = {ANALOG_IN_ID, ANALOG_OUT_ID, PRESET_NAME_STORE_ID, IMAGE_KEY_STORE_ID, INPUT_MIXER_ID,
             OUTPUT_MIXER_ID, MATRIX_MIXER_ID, INPUT_RMS_METER_ID, OUTPUT_RMS_METER_ID}


@dataclass(frozen=True)
class Param:
    """One parameter number of a module: its module type, whether it has one value per band,
    and its processor target."""
    number: int
    module_type: int = 0
    banded: bool = False
    processor: int = PROC_DSP


def params(*numbers, banded=False):
    return [Param(n, banded=banded) for n in numbers]


# Parameter sets of the modules (module type 0 unless stated).
SHELF = params(0, 1, 2, 61)                      # frequency, gain, slope, bypass
PASS_FILTER = params(0, 1, 2, 61)                # frequency, slope, type, bypass
ALLPASS = params(0, 1, 2)                        # frequency, Q, bypass
DELAY = params(0, 61)                            # time, bypass
COMPRESSOR = params(0, 1, 2, 3) + [Param(4, module_type=1)] + params(61)  # 4: gain reduction meter
LIMITER = params(0, 1) + [Param(2, module_type=1)] + params(61)           # 2: gain reduction meter
FIR = [Param(6, processor=PROC_BLOCK), Param(62)]  # coefficients, bypass


PEQ = params(0, 1, 2, 3, banded=True) + params(61)  # per band: frequency, gain, Q, type; bypass


DYNAMIC_EQ = ([Param(1)] + params(2, 3, 4, 5, 6, 7, 8, 9, 10, banded=True)
              + [Param(11, module_type=9, banded=True), Param(15, banded=True), Param(62)])

PER_CHANNEL, ONE_MODULE, MIXER = "per-channel", "one-module", "mixer"


@dataclass
class Block:
    keyword: str
    index: Optional[int]
    factory: bool
    module: str
    kind: str
    channels: int = 0            # per-channel and one-module blocks
    params: List[Param] = field(default_factory=list)
    bands: int = NUM_BANDS       # banded parameters: bands 0 .. bands-1
    module_id: Optional[int] = None  # one-module blocks and mixers
    perm_id: int = DSP_CORE
    read_write: bool = False
    crosspoints: Tuple[int, int] = (0, 0)  # mixers: inputs, outputs


def one_module(keyword, index, module, module_id, channels, module_type, number):
    return Block(keyword, index, False, module, ONE_MODULE, channels, [Param(number, module_type)],
                 module_id=module_id)


def strip(keyword, index, module, channels, parameter_set, factory=True, perm_id=DSP_CORE, bands=NUM_BANDS):
    return Block(keyword, index, factory, module, PER_CHANNEL, channels, parameter_set, bands=bands, perm_id=perm_id)


def mixer(index, module_id, inputs, outputs):
    return Block("MIXER", index, False, "MatrixM0", MIXER, module_id=module_id, crosspoints=(inputs, outputs))


INPUT_BLOCKS = [
    one_module("METER", 0, "InAPem_0", ANALOG_IN_ID, 64, 1, 5),
    one_module("MUTE", None, "InAPem_0", ANALOG_IN_ID, 64, 0, 1),
    mixer(0, INPUT_MIXER_ID, 24, 8),
    one_module("METER", 1, "RMSMtr_0", INPUT_RMS_METER_ID, 8, 1, 0),
    strip("COMPRESSOR", None, "Comp___0", 4, COMPRESSOR, factory=False),
    strip("DELAY", None, "D500ms_0", 4, DELAY, factory=False),
    strip("GAIN", None, "Level__0", 8, params(0), factory=False),
    strip("MUTE", 1, "Mute___0", 8, params(0), factory=False),
    strip("LOW_SHELF", None, "LSF____0", 8, SHELF, factory=False),
    strip("HIGH_SHELF", None, "HSF____0", 4, SHELF, factory=False),
    strip("EQ", None, "PEQ____0", 4, PEQ, factory=False),
    strip("HPF", None, "HPF48__0", 4, PASS_FILTER, factory=False),
    strip("LPF", None, "LPF48__0", 4, PASS_FILTER, factory=False),
]

OUTPUT_BLOCKS = [
    mixer(None, OUTPUT_MIXER_ID, 12, 8),
    strip("HIGH_SHELF", 0, "HSF____0", 8, SHELF, factory=False),
    strip("HIGH_SHELF", 1, "HSF____0", 8, SHELF, factory=False),
    strip("ALLPASS", 0, "APF2SP_0", 8, ALLPASS, factory=False),
    strip("ALLPASS", 1, "APF2SP_0", 8, ALLPASS, factory=False),
    strip("LOW_SHELF", 0, "LSF____0", 8, SHELF, factory=False),
    strip("LOW_SHELF", 1, "LSF____0", 8, SHELF, factory=False),
    strip("HIGH_SHELF", 2, "HSF____0", 8, SHELF, factory=False),
    strip("HIGH_SHELF", 3, "HSF____0", 8, SHELF, factory=False),
    strip("EQ", 0, "PEQ____0", 8, PEQ, factory=False, bands=4),
    strip("GAIN", 0, "Level__0", 8, params(0), factory=False),
    strip("MUTE", 1, "Mute___0", 8, params(0), factory=False),
    strip("DELAY", 0, "D100ms_0", 8, DELAY, factory=False),
    strip("POLARITY", 2, "Pol____0", 8, params(0), factory=False),
    strip("ALLPASS", 2, "APF2SP_0", 8, ALLPASS),
    strip("LOW_SHELF", 2, "LSF____0", 8, SHELF),
    strip("HIGH_SHELF", 4, "HSF____0", 8, SHELF),
    strip("EQ", 1, "PEQ____0", 8, PEQ),
    strip("HPF", 0, "HPF48__0", 8, PASS_FILTER),
    strip("LPF", 0, "LPF48__0", 8, PASS_FILTER),
    strip("DELAY", 1, "D50ms__0", 8, DELAY),
    strip("POLARITY", 0, "Pol____0", 8, params(0)),
    strip("GAIN", 1, "Level__0", 8, params(0)),
    strip("FIR", None, "CUSTFIR0", 8, FIR, perm_id=SECOND_CORE),
    strip("LOW_SHELF", 3, "LSF____0", 8, SHELF),
    strip("HIGH_SHELF", 5, "HSF____0", 8, SHELF),
    strip("EQ", 2, "PEQ____0", 8, PEQ),
    strip("HPF", 1, "HPF48__0", 8, PASS_FILTER),
    strip("LPF", 1, "LPF48__0", 8, PASS_FILTER),
    strip("ALLPASS", 3, "APF2SP_0", 8, ALLPASS),
    strip("ALLPASS", 4, "APF2SP_0", 8, ALLPASS),
    strip("DELAY", 2, "D50ms__0", 8, DELAY),
    strip("POLARITY", 1, "Pol____0", 8, params(0)),
    strip("GAIN", 2, "Level__0", 8, params(0)),
    strip("DYMEQ", 0, "DEQ____0", 8, DYNAMIC_EQ, perm_id=SECOND_CORE),
    strip("DYMEQ", 1, "DEQ____0", 8, DYNAMIC_EQ, perm_id=SECOND_CORE),
    strip("COMPRESSOR", 0, "Comp___0", 8, COMPRESSOR),
    strip("COMPRESSOR", 1, "Comp___0", 8, COMPRESSOR),
    strip("COMPRESSOR", 2, "Comp___0", 8, COMPRESSOR),
    strip("LIMITER", None, "Limit__0", 8, LIMITER, perm_id=SECOND_CORE),
    one_module("METER", 1, "RMSMtr_0", OUTPUT_RMS_METER_ID, 8, 1, 0),
    mixer(1, MATRIX_MIXER_ID, 8, 36),
    one_module("METER", None, "OutAPem0", ANALOG_OUT_ID, 64, 1, 3),
    one_module("MUTE", 0, "OutAPem0", ANALOG_OUT_ID, 64, 0, 1),
    Block("SPEAKER_CH_NAME", None, True, "BSTORE_C", PER_CHANNEL, 8,
          [Param(2, module_type=5, processor=PROC_CONTROL)], perm_id=CONTROL_CORE, read_write=True),
]

STORES = [("CURRENT_PRESET_NAME", PRESET_NAME_STORE_ID), ("CURRENT_IMAGE_KEY", IMAGE_KEY_STORE_ID)]


@dataclass(frozen=True)
class Entry:
    """One DSP_CONTROL entry; channel None for mixer crosspoints."""
    channel: Optional[int]
    processor: int
    module: str
    module_id: int
    perm_id: int
    module_type: int
    address_channel: int
    aux: int
    number: int
    read_write: bool = False


class ModuleIDs:
    """Hands out the IDs of the module instances that the base program does not fix."""

    def __init__(self):
        self.last = 0

    def next(self):
        self.last += 1
        while self.last in FIXED_IDS:
            self.last += 1
        return self.last


def block_entries(block: Block, ids: ModuleIDs) -> List[Entry]:
    entries = []
    if block.kind == MIXER:
        inputs, outputs = block.crosspoints
        for number in (4, 5):
            for mixer_input in range(inputs):
                for mixer_output in range(outputs):
                    entries.append(Entry(None, PROC_DSP, block.module, block.module_id, block.perm_id, 0,
                                         mixer_input, mixer_output, number))
        return entries

    for channel in range(block.channels):
        if block.kind == ONE_MODULE:
            p = block.params[0]
            entries.append(Entry(channel, p.processor, block.module, block.module_id, block.perm_id,
                                 p.module_type, channel, 0, p.number))
            continue

        module_id = ids.next()
        for p in block.params:
            address_channel = 0 if p.module_type == 1 else 255
            for band in (range(block.bands) if p.banded else [0]):
                entries.append(Entry(channel, p.processor, block.module, module_id, block.perm_id,
                                     p.module_type, address_channel, band, p.number, block.read_write))
    return entries


def all_entries():
    """(side element, block, entries) in document order, then (store element, None, entries)."""
    ids = ModuleIDs()
    result = []
    for side, blocks in (("INPUTS", INPUT_BLOCKS), ("OUTPUTS", OUTPUT_BLOCKS)):
        for block in blocks:
            result.append((side, block, block_entries(block, ids)))
    for keyword, module_id in STORES:
        result.append((keyword, None, [Entry(0, PROC_CONTROL, "BSTORE_C", module_id, CONTROL_CORE, 5, 0, 0, 2, True)]))
    return result


def entry_xml(e: Entry) -> str:
    attributes = []
    if e.channel is not None:
        attributes.append(("CH", e.channel))
    attributes += [("PEM_PROC_T", e.processor), ("DSP_TYPE", 1), ("MN", e.module), ("MID", e.module_id),
                   ("DEVICE_PERM_ID", e.perm_id), ("MT", e.module_type), ("C", e.address_channel),
                   ("A", e.aux), ("P", e.number)]
    if e.read_write:
        attributes.append(("RW", "TRUE"))
    return "<DSP_CONTROL " + " ".join('%s="%s"' % a for a in attributes) + "/>"


def block_start(block: Block) -> str:
    text = "<" + block.keyword
    if block.index is not None:
        text += ' INDEX="%d"' % block.index
    if block.factory:
        text += ' FACTORY="TRUE"'
    return text + ">"


def document() -> str:
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Written by tools/t4_control_config.py from its block table; edit the table, not this file. -->",
             '<PEMBRA_CONTROL IN_NUM="%d" OUT_NUM="%d" PHYSICAL_IN="%d" PHYSICAL_OUT="%d">'
             % (IN_NUM, OUT_NUM, PHYSICAL_IN, PHYSICAL_OUT)]
    open_side = None
    for parent, block, entries in all_entries():
        if block is None:
            if open_side:
                lines.append("  </%s>" % open_side)
                open_side = None
            lines.append("  <%s>" % parent)
            lines += ["    " + entry_xml(e) for e in entries]
            lines.append("  </%s>" % parent)
            continue
        if parent != open_side:
            if open_side:
                lines.append("  </%s>" % open_side)
            lines.append("  <%s>" % parent)
            open_side = parent
        lines.append("    " + block_start(block))
        lines += ["      " + entry_xml(e) for e in entries]
        lines.append("    </%s>" % block.keyword)
    lines.append("</PEMBRA_CONTROL>")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed document")
    parser.add_argument("--output", default=OUTPUT)
    args = parser.parse_args()

    text = document()
    if args.check:
        try:
            with open(args.output, encoding="utf-8", newline="") as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            print("%s is not what tools/t4_control_config.py writes; run it." % args.output, file=sys.stderr)
        return 0 if same else 1

    os.makedirs(os.path.dirname(args.output), exist_ok=True)
    with open(args.output, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
