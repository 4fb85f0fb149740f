"""Parameters of DSP modules, control-logic blocks and AW modules, and the checks they obey.

A parameter is one child element of a module definition (DSP_PARAMETER, CTL_PARAMETER or
AW_DSP_PARAMETER). The helpers below give the kinds a sound engineer expects, with their
usual ranges: gains in tenths of a dB, frequencies from 20 Hz to 20 kHz, Q in hundredths,
times in milliseconds, meters read from the device (MODTYPE 1) and never stored in presets,
switches and choices shown through mapped texts.

Raw values are integers; PRECISION moves the decimal point for display (a gain of -1000 with
PRECISION 1 shows as -100.0 dB).

MODTYPE, how the device treats a value: 0 memory then DSP, 1 read from the DSP, 2 memory then
the analog board, 5 polled and kept in flash, 7 preset recall, 8 an action, 9 a run-time value
that is polled and broadcast.
"""

from defxml import Element, GenerationError, flag

# Value types.
INTEGER, BOOLEAN, DOUBLE, TEXT, BINARY = 0, 1, 2, 3, 4

# Duplicate policies: which channel and aux instances a parameter has.
MODULE, CHANNEL, AUX, AUX_CHNL0, CHANNEL_AUX = "MODULE", "CHANNEL", "AUX", "AUX_CHNL0", "CHANNEL_AUX"

# Device treatment of values.
MEMORY_DSP, READ_DSP, ANALOG_BOARD, PERSISTENT, PRESET_RECALL, ACTION, RUNTIME = 0, 1, 2, 5, 7, 8, 9

HIGHEST_MAPPED_TEXT = 256


class Parameter:
    """One parameter: its number within the module, name, value type and range, and the
    device's treatment of it. texts, when given, are the mapped texts of the values
    D_MIN, D_MIN + 1, ... (MAP_STR)."""

    def __init__(self, number, name, vt=INTEGER, default=None, lo=None, hi=None, step=None, unit=None,
                 precision=None, modtype=MEMORY_DSP, policy=MODULE, texts=None, no_preset=False, **flags):
        self.number = number
        self.name = name
        self.vt = vt
        self.default = default
        self.lo, self.hi, self.step = lo, hi, step
        self.unit = unit
        self.precision = precision
        self.modtype = modtype
        self.policy = policy
        self.texts = list(texts) if texts is not None else None
        self.no_preset = no_preset
        self.flags = flags
        if self.texts is not None:
            first = 0 if lo is None else lo
            if first < 0 or first + len(self.texts) - 1 > HIGHEST_MAPPED_TEXT:
                raise GenerationError("parameter %s: mapped texts outside 0 to 256" % name)
            if hi is None:
                self.hi = first + len(self.texts) - 1

    def with_flags(self, **flags):
        """The same parameter with further device flags (mic_pre_param, limit, ...)."""
        self.flags.update(flags)
        return self

    def mapped_texts(self):
        first = 0 if self.lo is None else self.lo
        return [("STR_%d" % (first + k), text) for k, text in enumerate(self.texts)]

    def attributes(self, with_value_type=True):
        def number(value):
            return None if value is None else str(value)

        attrs = [("ID", str(self.number)), ("NAME", self.name)]
        if with_value_type:
            attrs.append(("VT", str(self.vt)))
        attrs += [("DEFAULT", self.default), ("D_MIN", number(self.lo)), ("D_MAX", number(self.hi)),
                  ("D_STEP", number(self.step)), ("UNIT", self.unit), ("PRECISION", number(self.precision))]
        return attrs

    def element(self, tag):
        attrs = self.attributes() + [("MODTYPE", str(self.modtype)), ("DUPLICATE_POLICY", self.policy),
                                     ("NO_PRESET", flag(self.no_preset))]
        if self.texts is not None:
            attrs += [("MAP_STR", "TRUE")] + self.mapped_texts()
        flags = dict(self.flags)
        for key in ("MIC_PRE_PARAM", "HW_LOGIC_OUT_PARAM", "USB_CTL_PARAM", "LIMIT", "THIRD_TOGGLE", "THIRD_INC"):
            attrs.append((key, flag(flags.pop(key.lower(), False))))
        third_type = flags.pop("third_type", None)
        attrs.append(("THIRD_TYPE", None if third_type is None else str(third_type)))
        if flags:
            raise GenerationError("parameter %s: unknown settings %s" % (self.name, sorted(flags)))
        return Element(tag, attrs)


def check_parameters(module_name, parameters, most, highest):
    """The rules every loader relies on: unique numbers from 0 to highest, at most most."""
    numbers = [p.number for p in parameters]
    if len(set(numbers)) != len(numbers):
        raise GenerationError("%s: a parameter number is given twice" % module_name)
    if len(numbers) > most:
        raise GenerationError("%s: %d parameters, at most %d" % (module_name, len(numbers), most))
    if any(n < 0 or n > highest for n in numbers):
        raise GenerationError("%s: parameter numbers run from 0 to %d" % (module_name, highest))


# --- Kinds of parameter ---------------------------------------------------------------------

def switch(number, name, off, on, modtype=MEMORY_DSP, policy=MODULE, default=0, **flags):
    """A two-state parameter shown as two texts (mute, bypass, polarity, enable)."""
    return Parameter(number, name, BOOLEAN, str(default), 0, 1, 1, modtype=modtype, policy=policy,
                     texts=(off, on), **flags)


def mute(number, name="Mute", policy=MODULE, modtype=MEMORY_DSP):
    return switch(number, name, "Unmuted", "Muted", modtype, policy, third_toggle=True)


def bypass(number, name="Bypass", policy=MODULE):
    return switch(number, name, "Active", "Bypassed", policy=policy, third_toggle=True)


def polarity(number, name="Polarity", policy=MODULE):
    return switch(number, name, "Normal", "Inverted", policy=policy, third_toggle=True)


def enable(number, name, policy=MODULE, default=0, modtype=MEMORY_DSP):
    return switch(number, name, "Off", "On", modtype, policy, default, third_toggle=True)


def gain(number, name="Gain", lo=-1000, hi=120, default=0, policy=MODULE, modtype=MEMORY_DSP):
    """A gain in tenths of a dB (-100.0 dB to +12.0 dB unless given)."""
    return Parameter(number, name, INTEGER, str(default), lo, hi, 1, "dB", 1, modtype, policy, third_inc=True)


def level(number, name, lo, hi, default, policy=MODULE):
    """A threshold or level in tenths of a dB."""
    return Parameter(number, name, INTEGER, str(default), lo, hi, 1, "dB", 1, MEMORY_DSP, policy, third_inc=True)


def frequency(number, name="Frequency", default=1000, lo=20, hi=20000, policy=MODULE):
    return Parameter(number, name, INTEGER, str(default), lo, hi, 1, "Hz", 0, MEMORY_DSP, policy, third_inc=True)


def q_factor(number, name="Q", default=71, lo=10, hi=2000, policy=MODULE):
    """A Q in hundredths (0.10 to 20.00 unless given)."""
    return Parameter(number, name, INTEGER, str(default), lo, hi, 1, "", 2, MEMORY_DSP, policy)


def milliseconds(number, name, lo, hi, default, precision=1, policy=MODULE, modtype=MEMORY_DSP):
    """A time in milliseconds with the given decimals (precision 1: tenths of a ms)."""
    return Parameter(number, name, INTEGER, str(default), lo, hi, 1, "ms", precision, modtype, policy)


def choice(number, name, texts, default=0, policy=MODULE, modtype=MEMORY_DSP, lo=0, **flags):
    return Parameter(number, name, INTEGER, str(default), lo, None, 1, modtype=modtype, policy=policy,
                     texts=texts, **flags)


def integer(number, name, lo, hi, default, unit="", step=1, precision=0, policy=MODULE, modtype=MEMORY_DSP, **flags):
    return Parameter(number, name, INTEGER, str(default), lo, hi, step, unit, precision, modtype, policy, **flags)


def meter(number, name="Level", lo=-1000, hi=200, unit="dB", precision=1, policy=CHANNEL, modtype=READ_DSP):
    """A value the device measures: read from it, never stored in presets."""
    return Parameter(number, name, INTEGER, str(lo), lo, hi, 1, unit, precision, modtype, policy, no_preset=True)


def indicator(number, name, policy=CHANNEL, modtype=READ_DSP):
    """A two-state value the device reports (signal present, gate open, logic state)."""
    return Parameter(number, name, BOOLEAN, "0", 0, 1, 1, modtype=modtype, policy=policy,
                     texts=("Off", "On"), no_preset=True)


def data_block(number, name, policy=MODULE, modtype=MEMORY_DSP, no_preset=False):
    """A block of bytes (coefficients, serial data)."""
    return Parameter(number, name, BINARY, "", modtype=modtype, policy=policy, no_preset=no_preset)


# --- Cost elements of DSP modules -----------------------------------------------------------

MEMORY_KINDS = 7


def memory_text(values):
    values = list(values) + [0] * (MEMORY_KINDS - len(values))
    if len(values) != MEMORY_KINDS:
        raise GenerationError("a memory list has seven values")
    return " ".join(str(v) for v in values)


def cost(tag, base=0, first=0, more=0, mem_base=(), mem_first=(), mem_more=(), channels_only=False,
         mips_table=False, memory_table=False, per_core=None, single_group=None, single_memory=None):
    """One family's cost element: MIPS of the module, of its first and of every further
    channel; the same for the seven memory kinds; optional built-in tables, per-core limit and
    a group whose MIPS (and memory) a core pays only once."""
    attrs = [("PER_CORE_LIMIT", None if per_core is None else str(per_core)),
             ("CH_ONLY", flag(channels_only)), ("MIPS_HARDCODE", flag(mips_table)),
             ("MIPS_BASE", str(base)), ("MIPS_1_CH", str(first)), ("MIPS_ADD_CH", str(more)),
             ("DM_HARDCODE", flag(memory_table))]
    if single_group is not None:
        attrs += [("SINGLE_MIPS", "TRUE"), ("SINGLE_MIPS_GROUP", str(single_group))]
    if single_memory is not None:
        group, values = single_memory
        attrs += [("SINGLE_DM_BASE", memory_text(values)), ("SINGLE_DM_GROUP", str(group))]
    attrs += [("MEM_BASE", memory_text(mem_base)), ("MEM_1_CH", memory_text(mem_first)),
              ("MEM_ADD_CH", memory_text(mem_more))]
    return Element(tag, attrs)
