"""AW modules: tone control, scaler and meter of the AW module family.

A definition's ID is the low 16 bits of the module's class ID in the AW framework. The device
addresses a parameter by its handle and element offset; CHANNEL_PARAM names the handle of the
parameter that exists once per channel. Parameters have no value type (integers).
"""

from defxml import Definition, Element, GenerationError
from parameters import CHANNEL, MODULE, Parameter, check_parameters

DOCUMENT = "KelvanAWDSPComponentConf.xml"
COMMENT = ("AW modules. A definition ID is the lower 16 bits of the module class ID on the device; "
           "parameters are addressed by handle and element offset")

# (ID, NAME, DESC, DISPLAY_ORDER, CAT1, CHANNEL_PARAM)
MODULES = (
    (2057, "AW_TONE", "Tone", 1, "EQUALIZERS", None),
    (2068, "AW_SCALER", "Scaler", 2, "MIXERS", "trimGain"),
    (2155, "AW_METER", "Meter", 3, "AUDIO_METERS", "value"),
)

# Per module: (ID, NAME, HANDLE, OFFSET, D_MIN, D_MAX, DEFAULT, D_STEP, UNIT, PRECISION,
# per channel). Every other parameter exists once per module.
PARAMETERS = {
    2057: (
        (0, "Profile Time", "profileTime", 0, 0, 100000, 0, 100, "ms", 3, False),
        (1, "Smoothing Time", "smoothingTime", 0, 0, 100000, 0, 100, "ms", 3, False),
        (2, "Low Freq", "lowFreq", 0, 20, 20000, 20, 1, "Hz", 0, False),
        (3, "Mid Freq", "midFreq", 0, 20, 20000, 20, 1, "Hz", 0, False),
        (4, "High Freq", "highFreq", 0, 20, 20000, 20, 1, "Hz", 0, False),
        (5, "Low Gain", "lowGain", 0, -100, 15, 0, 1, "dB", 0, False),
        (6, "Mid Gain", "midGain", 0, -100, 15, 0, 1, "dB", 0, False),
        (7, "High Gain", "highGain", 0, -100, 15, 0, 1, "dB", 0, False),
        (8, "Filer Update Active", "filerUpdateActive", 0, 0, 1, 0, 1, "", 0, False),
        (9, "Smoothing Coeff", "smoothingCoeff", 0, 0, 100000, 0, 1, "", 0, False),
        (10, "Mid Target Gain", "midTargetGain", 0, -100, 15, 0, 1, "dB", 0, False),
        (11, "Mid Current Gain", "midCurrentGain", 0, -100, 15, 0, 1, "dB", 0, False),
        (12, "Mid Smoothing Coeff", "midSmoothingCoeff", 0, 0, 100000, 0, 1, "", 0, False),
        (13, "Lower Target Coeff", "lowerTargetCoeffs", 5, 0, 100000, 0, 1, "", 0, False),
        (14, "Lower Current Coeff", "lowerCurrentCoeffs", 5, 0, 100000, 0, 1, "", 0, False),
        (15, "Lower State", "lowerState", 10, 0, 15000, 0, 1, "", 0, False),
        (16, "Upper Target Coeff", "upperTargetCoeffs", 5, 0, 15000, 0, 1, "", 0, False),
        (17, "Upper Current Coeff", "upperCurrentCoeffs", 5, 0, 15000, 0, 1, "", 0, False),
        (18, "Upper State", "upperState", 10, 0, 15000, 0, 1, "", 0, False),
    ),
    2068: (
        (0, "Profile Time", "profileTime", 0, 0, 100000, 0, 100, "ms", 3, False),
        (1, "Master Gain", "masterGain", 0, -24, 24, 0, 1, "dB", 0, False),
        (2, "Smoothing Time", "smoothingTime", 0, 0, 100000, 0, 100, "ms", 3, False),
        (3, "Is DB", "isDB", 0, 0, 1, 0, 1, "", 0, False),
        (4, "Smoothing Coeff", "smoothingCoeff", 0, 0, 100000, 0, 1, "", 0, False),
        (5, "Trim Gain", "trimGain", 0, -24, 24, 0, 1, "dB", 0, True),
        (6, "Target Gain", "targetGain", 0, -24, 24, 0, 1, "dB", 0, True),
        (7, "Current Gain", "currentGain", 0, -24, 24, 0, 1, "dB", 0, True),
    ),
    2155: (
        (0, "Profile Time", "profileTime", 0, 0, 100000, 0, 100, "ms", 3, False),
        (1, "Meter Type", "meterType", 0, 0, 1, 0, 1, "", 0, False),
        (2, "Attack Time", "attackTime", 0, 0, 100000, 0, 100, "ms", 3, False),
        (3, "Release Time", "releaseTime", 0, 0, 100000, 0, 100, "ms", 3, False),
        (4, "Attack Coeff", "attackCoeff", 0, 0, 100000, 0, 1, "", 0, False),
        (5, "Release Coeff", "releaseCoeff", 0, 0, 100000, 0, 1, "", 0, False),
        (6, "Value", "value", 0, -100, 100, 0, 1, "dB", 0, True),
    ),
}


def parameter_element(row):
    number, name, handle, offset, lo, hi, default, step, unit, precision, per_channel = row
    return Element("AW_DSP_PARAMETER", [
        ("ID", str(number)), ("NAME", name), ("HANDLE", handle), ("OFFSET", str(offset)), ("D_MIN", str(lo)),
        ("D_MAX", str(hi)), ("DEFAULT", str(default)), ("D_STEP", str(step)), ("UNIT", unit),
        ("PRECISION", str(precision)), ("DUPLICATE_POLICY", CHANNEL if per_channel else MODULE)])


def definitions():
    defs = []
    for module_id, name, desc, order, cat1, channel_param in MODULES:
        rows = PARAMETERS[module_id]
        check_parameters(name, [Parameter(r[0], r[1]) for r in rows], 19, 18)
        handles = {r[2] for r in rows}
        if channel_param is not None and channel_param not in handles:
            raise GenerationError("%s: CHANNEL_PARAM names no handle" % name)
        defs.append(Definition(module_id, name, desc,
                               [("CAT1", cat1), ("DISPLAY_ORDER", str(order)), ("CHANNEL_PARAM", channel_param)],
                               children=[parameter_element(r) for r in rows]))
    return defs
