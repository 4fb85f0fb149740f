"""Signal-processing DSP modules: levels and mixers, equalisers and filters, dynamics, delays,
generators, meters, conferencing and special processing.

Conventions the processor panel and the control pages rely on: parameter 61 bypasses a
processing module (62 on the dynamic EQ and the custom FIR); equaliser bands use the aux index
(DUPLICATE_POLICY "AUX"), mixer crosspoints the channel and aux (input and output); meters are
read from the device (MODTYPE 1).
"""

from families.dsp_rows import (AUDIO, CONTROL, LOGIC, MIC_IMAGE, ONCE, PEMBRA, PER_INPUT, SPEAKER_IMAGE, Module,
                               Work, combine, convert, inline, matrix, points, sink, source, split)
from parameters import (ACTION, AUX, CHANNEL, CHANNEL_AUX, MODULE, RUNTIME, bypass, choice, cost, data_block, enable,
                        frequency, gain, indicator, integer, level, meter, milliseconds, mute, polarity, q_factor)

SMALL_PROCESSORS = ("MIRT_DSP", "FENNA_DSP", "VOSTRA_DSP", "PEMBRA_CONTROL_CPU", "CALVORIA_LITE_DSP")
AT_48K_ONLY = (1, 2)

COMPRESSION = ("1.5:1", "2:1", "3:1", "4:1", "6:1", "8:1", "10:1", "20:1", "Limit")
EXPANSION = ("1:1.5", "1:2", "1:3", "1:4", "1:8")
SLOPES_24 = ("6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct")
SLOPES_48 = SLOPES_24 + ("30 dB/oct", "36 dB/oct", "42 dB/oct", "48 dB/oct")
ALIGNMENTS = ("Butterworth", "Linkwitz-Riley", "Bessel")
DELAY_UNITS = ("Milliseconds", "Meters", "Feet")
PAN_LAWS = ("-3 dB", "-4.5 dB", "-6 dB")
LEVELS = ("Off", "Low", "Medium", "High")
DETECTORS = ("Peak", "RMS")
BAND_TYPES = ("Peak", "Notch", "Low Shelf", "High Shelf")


def attack(number, default=100, policy=MODULE):
    return milliseconds(number, "Attack", 1, 2000, default, policy=policy)


def release(number, default=1000, policy=MODULE):
    return milliseconds(number, "Release", 10, 50000, default, policy=policy)


def hold(number, default=500):
    return milliseconds(number, "Hold", 0, 50000, default)


def ramp(number, default):
    return milliseconds(number, "Ramp Time", 0, 100000, default, precision=0)


def reduction(number, name="Gain Reduction"):
    return meter(number, name, 0, 400)


def pan(number, policy=MODULE):
    return integer(number, "Pan", -100, 100, 0, "%", policy=policy, third_inc=True)


def filter_parameters(slopes):
    return [frequency(0, default=100), choice(1, "Slope", slopes, 1), choice(2, "Alignment", ALIGNMENTS), bypass(61)]


def shelf_parameters(default_frequency):
    return [gain(0, lo=-300, hi=150), frequency(1, default=default_frequency), q_factor(2, "Slope", 71, 30, 200),
            bypass(61)]


def delay(def_id, name, desc, most_hundredths, external_words, excluded_rates=()):
    """A delay line of up to most_hundredths / 100 ms; its memory grows with its length."""
    return Module(def_id, name, desc, "DELAYS", inline(),
                  [milliseconds(0, "Delay", 0, most_hundredths, 0, precision=2),
                   choice(1, "Display Unit", DELAY_UNITS),
                   integer(2, "Air Temperature", -100, 500, 200, "C", precision=1), bypass(61)],
                  Work(40, 8, external_words), excluded_rates=excluded_rates)


def compressor_parameters():
    return [level(0, "Threshold", -600, 0, -200), attack(1), release(2), choice(3, "Ratio", COMPRESSION, 3),
            reduction(4), gain(5, "Makeup Gain", 0, 240), choice(6, "Knee", ("Hard", "Soft")),
            choice(7, "Detector", DETECTORS, 1), hold(8, 0), meter(9, "Input Level"), meter(10, "Output Level"),
            bypass(61)]


def expander_parameters():
    return [level(0, "Threshold", -800, 0, -500), attack(1), release(2), choice(3, "Ratio", EXPANSION, 1),
            level(4, "Range", -800, 0, -400), reduction(5), hold(6, 0), choice(7, "Detector", DETECTORS, 1),
            meter(8, "Input Level"), meter(9, "Output Level"), bypass(61)]


ROWS = [
    # Levels and mixers.
    # A level's gain limits bound what the control pages and wall controllers may set.
    Module(1, "Level__0", "Level", "MIXERS", inline(),
           [gain(0), mute(1), gain(2, "Maximum Gain", -1000, 120, 120), gain(3, "Minimum Gain", -1000, 120, -1000)],
           Work(12, 2)),
    Module(2, "Mute___0", "Mute", "MIXERS", inline(), [mute(0), ramp(1, 50)], Work(8, 2)),
    Module(5, "Trim___0", "Trim (gain per channel)", "MIXERS", inline(),
           [gain(0, "Trim", -300, 300, policy=CHANNEL), mute(1, policy=CHANNEL)], Work(12, 2)),
    Module(6, "Pol____0", "Polarity Invert", "MIXERS", inline(), [polarity(0)], Work(8, 2)),
    Module(7, "VCA____0", "Voltage Controlled Amplifier", "MIXERS",
           inline(extra=[(ONCE, CONTROL, "IN", 1, ("Control",))]),
           [gain(0, "Maximum Gain", -1000, 120, 0), gain(1, "Minimum Gain", -1000, 120, -1000),
            milliseconds(2, "Response Time", 1, 10000, 100), choice(3, "Curve", ("Linear", "Audio Taper"), 1),
            meter(4, "Applied Gain", -1000, 120, policy=MODULE)],
           Work(20, 4)),
    Module(8, "FaderM_0", "Fader with Ramp", "MIXERS", inline(),
           [gain(0), mute(1), ramp(2, 500), gain(3, "Maximum Gain", -1000, 120, 120),
            gain(4, "Minimum Gain", -1000, 120, -1000)], Work(16, 4)),
    Module(9, "MuteM__0", "Mute (per channel)", "MIXERS", inline(), [mute(0, policy=CHANNEL), ramp(1, 50)], Work(10, 2)),
    Module(10, "SoloM__0", "Solo", "MIXERS", inline(),
           [enable(0, "Solo", CHANNEL), choice(1, "Solo Mode", ("Exclusive", "Additive"))], Work(10, 2)),
    Module(11, "Summer_0", "Summer", "MIXERS", combine(),
           [gain(0, "Input Gain", policy=CHANNEL), mute(1, "Input Mute", CHANNEL), gain(2, "Output Gain"),
            mute(3, "Output Mute"), meter(4, "Output Level", policy=MODULE)], Work(14, 2)),
    Module(12, "MatrixM0", "Matrix Mixer", "MIXERS", matrix(),
           [gain(0, "Input Gain", policy=CHANNEL), mute(1, "Input Mute", CHANNEL), gain(2, "Output Gain", policy=AUX),
            mute(3, "Output Mute", AUX), gain(4, "Crosspoint Gain", policy=CHANNEL_AUX),
            mute(5, "Crosspoint Mute", CHANNEL_AUX), meter(6, "Input Level"), meter(7, "Output Level", policy=AUX)],
           Work(10, 2)),
    Module(13, "Router_0", "Router", "MIXERS", matrix(),
           [integer(0, "Source", 0, 64, 0, policy=AUX, third_inc=True), mute(1, "Output Mute", AUX),
            gain(2, "Output Gain", policy=AUX)], Work(6, 1)),
    Module(14, "OutSel_0", "Output Selector", "MIXERS", split(),
           [integer(0, "Selected Output", 0, 64, 1, third_inc=True), mute(1), ramp(2, 20)], Work(6, 1)),
    Module(15, "PriSel_0", "Priority Selector", "MIXERS", combine(),
           [level(0, "Threshold", -800, 0, -400), hold(1), integer(2, "Priority", 1, 64, 1, policy=CHANNEL),
            meter(3, "Active Input", 0, 64, "", 0, MODULE), release(4, 2000)], Work(24, 4)),
    Module(16, "LrMix__0", "Stereo Mixer", "MIXERS", combine(out_labels=("Left", "Right"), inputs="1_TO_64"),
           [gain(0, "Input Gain", policy=CHANNEL), mute(1, "Input Mute", CHANNEL), pan(2, CHANNEL),
            gain(3, "Master Gain"), mute(4, "Master Mute"), choice(5, "Pan Law", PAN_LAWS)], Work(18, 2)),
    Module(17, "LrPan__0", "Stereo Panner", "MIXERS",
           points((ONCE, AUDIO, "IN", 1, ("In",)), (ONCE, AUDIO, "OUT", 2, ("Left", "Right")), inputs=None),
           [pan(0), choice(1, "Pan Law", PAN_LAWS)], Work(10, 2)),
    Module(18, "LcrMix_0", "Left/Center/Right Mixer", "MIXERS",
           combine(out_labels=("Left", "Center", "Right"), inputs="1_TO_64"),
           [gain(0, "Input Gain", policy=CHANNEL), mute(1, "Input Mute", CHANNEL), pan(2, CHANNEL),
            gain(3, "Master Gain"), mute(4, "Master Mute"), gain(5, "Center Level", -1000, 0, -30),
            choice(6, "Pan Law", PAN_LAWS)], Work(22, 2)),
    Module(19, "LcrPan_0", "Left/Center/Right Panner", "MIXERS",
           points((ONCE, AUDIO, "IN", 1, ("In",)), (ONCE, AUDIO, "OUT", 3, ("Left", "Center", "Right")), inputs=None),
           [pan(0), choice(1, "Pan Law", PAN_LAWS)], Work(12, 2)),

    # Equalisers and filters.
    Module(20, "PEQ____0", "Parametric Equalizer", "EQUALIZERS", inline(),
           [gain(0, lo=-300, hi=150, policy=AUX), frequency(1, policy=AUX), q_factor(2, policy=AUX),
            bypass(3, "Band Bypass", AUX), choice(4, "Band Type", BAND_TYPES, policy=AUX), gain(5, "Output Gain", -300, 150),
            bypass(61)],
           Work(60, 6), flags=("IS_MULTI_FREQUENCY", "IS_USE_AUX"), bands=range(1, 9)),
    Module(21, "GEQ____0", "Graphic Equalizer", "EQUALIZERS", inline(),
           [gain(0, lo=-150, hi=150, policy=AUX), gain(1, "Master Gain"),
            choice(2, "Band Shape", ("Constant Q", "Proportional Q")), bypass(61)],
           Work(55, 6), flags=("IS_MULTI_FREQUENCY", "IS_USE_AUX"), bands=range(10, 32)),
    Module(22, "HSF____0", "High Shelf Filter", "EQUALIZERS", inline(), shelf_parameters(8000), Work(60, 6)),
    Module(23, "LSF____0", "Low Shelf Filter", "EQUALIZERS", inline(), shelf_parameters(120), Work(60, 6)),
    Module(24, "HPF24__0", "High Pass Filter (up to 24 dB/oct)", "FILTERS", inline(), filter_parameters(SLOPES_24),
           Work(110, 10)),
    Module(25, "HPF48__0", "High Pass Filter (up to 48 dB/oct)", "FILTERS", inline(), filter_parameters(SLOPES_48),
           Work(220, 18)),
    Module(26, "LPF24__0", "Low Pass Filter (up to 24 dB/oct)", "FILTERS", inline(), filter_parameters(SLOPES_24),
           Work(110, 10)),
    Module(27, "LPF48__0", "Low Pass Filter (up to 48 dB/oct)", "FILTERS", inline(), filter_parameters(SLOPES_48),
           Work(220, 18)),
    Module(28, "APF1___0", "All Pass Filter, First Order", "FILTERS", inline(),
           [frequency(0), integer(1, "Phase Angle", 0, 1800, 900, "deg", precision=1), bypass(61)], Work(35, 4)),
    Module(29, "APF2___0", "All Pass Filter, Second Order", "FILTERS", inline(),
           [frequency(0), q_factor(1), bypass(61)], Work(60, 6)),
    Module(30, "APF2SP_0", "All Pass Filter, Second Order (Loudspeaker)", "FILTERS", inline(),
           [frequency(0), q_factor(1), bypass(2)], Work(60, 6)),

    # Dynamics.
    Module(31, "Comp___0", "Compressor", "DYNAMICS", inline(), compressor_parameters(), Work(140, 12)),
    Module(32, "Limit__0", "Limiter", "DYNAMICS", inline(),
           [level(0, "Threshold", -400, 0, -30), release(1, 500), reduction(2), attack(3, 10),
            choice(4, "Knee", ("Hard", "Soft")), hold(5, 0), meter(6, "Input Level"), meter(7, "Output Level"), bypass(61)],
           Work(120, 10)),
    Module(33, "Expand_0", "Expander", "DYNAMICS", inline(), expander_parameters(), Work(130, 12)),
    Module(34, "NG_____0", "Noise Gate", "DYNAMICS", inline(),
           [level(0, "Threshold", -800, 0, -500), attack(1, 10), hold(2), release(3), level(4, "Range", -800, 0, -800),
            indicator(5, "Gate Open"), frequency(6, "Key Filter Frequency", 100), bypass(61)], Work(120, 10)),
    Module(35, "Ducker_0", "Ducker", "DYNAMICS", inline(extra=[(ONCE, AUDIO, "IN", 1, ("Side Chain",))]),
           [level(0, "Threshold", -800, 0, -400), level(1, "Depth", -800, 0, -200), attack(2, 50), hold(3),
            release(4), indicator(5, "Ducking", MODULE), meter(6, "Side Chain Level", policy=MODULE),
            gain(7, "Side Chain Gain", -300, 300), bypass(61)], Work(140, 12)),
    Module(36, "AGC____0", "Automatic Gain Control", "DYNAMICS", inline(),
           [level(0, "Target Level", -400, 0, -200), gain(1, "Maximum Gain", 0, 300, 120),
            gain(2, "Minimum Gain", -300, 0, -120), level(3, "Noise Threshold", -1000, -200, -600),
            milliseconds(4, "Response Time", 100, 100000, 3000, precision=0), meter(5, "Applied Gain", -300, 300),
            meter(6, "Input Level"), meter(7, "Output Level"), bypass(61)], Work(150, 14)),
    Module(39, "SCComp_0", "Compressor with Side Chain", "DYNAMICS",
           inline(extra=[(ONCE, AUDIO, "IN", 1, ("Side Chain",))]), compressor_parameters(), Work(150, 12)),
    Module(41, "SCExp__0", "Expander with Side Chain", "DYNAMICS",
           inline(extra=[(ONCE, AUDIO, "IN", 1, ("Side Chain",))]), expander_parameters(), Work(140, 12)),
    Module(42, "DEQ____0", "Dynamic Equalizer", "EQUALIZERS", inline(),
           [gain(1, "Output Gain", -300, 150), choice(2, "Band Type", ("Peak", "Low Shelf", "High Shelf"), policy=AUX),
            frequency(3, policy=AUX), q_factor(4, policy=AUX), gain(5, "Static Gain", -300, 150, policy=AUX),
            level(6, "Threshold", -600, 0, -200, AUX), choice(7, "Ratio", COMPRESSION, 1, AUX),
            attack(8, policy=AUX), release(9, policy=AUX), bypass(10, "Band Bypass", AUX),
            meter(11, "Dynamic Gain", -300, 300, policy=AUX, modtype=RUNTIME), gain(15, "Range", -300, 300, 120, AUX),
            bypass(62)],
           Work(260, 24), flags=("IS_MULTI_FREQUENCY", "IS_USE_AUX"), bands=range(1, 9), excluded=SMALL_PROCESSORS),

    # Delays: the line takes external memory by its length (48 samples per ms).
    delay(53, "D10ms__0", "Delay, up to 10 ms", 1000, 480),
    delay(54, "D50ms__0", "Delay, up to 50 ms", 5000, 2400),
    delay(55, "D100ms_0", "Delay, up to 100 ms", 10000, 4800),
    delay(56, "D500ms_0", "Delay, up to 500 ms", 50000, 24000),
    delay(57, "D1s____0", "Delay, up to 1 s", 100000, 48000),
    delay(58, "D2s____0", "Delay, up to 2 s", 200000, 96000, excluded_rates=(2,)),

    # Generators: the noise generators of one core share one noise source.
    Module(59, "Pink___0", "Pink Noise Generator", "GENERATORS", source(), [gain(0, "Level", -1000, 0, -200), mute(1)],
           Work(30, 4), flags=("IS_SIGNAL_SOURCE",), single_group=1),
    Module(60, "White__0", "White Noise Generator", "GENERATORS", source(), [gain(0, "Level", -1000, 0, -200), mute(1)],
           Work(30, 4), flags=("IS_SIGNAL_SOURCE",), single_group=1),
    Module(62, "Sine___0", "Sine Wave Generator", "GENERATORS", source(),
           [frequency(0), gain(1, "Level", -1000, 0, -200), mute(2)], Work(24, 4), flags=("IS_SIGNAL_SOURCE",)),
    Module(68, "Sweep__0", "Sine Sweep Generator", "GENERATORS", source(),
           [frequency(0, "Start Frequency", 20), frequency(1, "Stop Frequency", 20000),
            milliseconds(2, "Sweep Time", 100, 60000, 10000, precision=0), gain(3, "Level", -1000, 0, -200), mute(4),
            choice(5, "Sweep Mode", ("Linear", "Logarithmic"), 1)], Work(40, 4), flags=("IS_SIGNAL_SOURCE",)),
    Module(70, "NoiseM_0", "Sound Masking Noise Generator", "GENERATORS", source(),
           [gain(0, "Level", -1000, 0, -300), mute(1), choice(2, "Spectrum", ("Pink", "Brown", "Speech Shaped"), 2),
            milliseconds(3, "Ramp Time", 0, 600000, 5000, precision=0)],
           Work(50, 6), flags=("IS_SIGNAL_SOURCE",), single_group=1),

    # Feedback suppression and room equalisation.
    Module(71, "AFS____0", "Adaptive Feedback Suppressor", "EQUALIZERS", inline(),
           [meter(0, "Notch Depth", -300, 0, policy=AUX), meter(1, "Notch Frequency", 0, 20000, "Hz", 0, AUX),
            meter(2, "Notch Q", 0, 2000, "", 2, AUX), choice(3, "Filter Mode", ("Floating", "Fixed"), policy=AUX),
            choice(4, "Sensitivity", LEVELS[1:], 1), gain(5, "Maximum Depth", -300, 0, -120),
            integer(6, "Clear Filters", 0, 1, 0, modtype=ACTION, no_preset=True), bypass(61)],
           Work(400, 40), flags=("IS_MULTI_FREQUENCY", "IS_USE_AUX"), bands=range(1, 9), excluded=SMALL_PROCESSORS),
    Module(75, "AGEQ___0", "Automatic Graphic Equalizer", "EQUALIZERS", inline(),
           [meter(0, "Band Correction", -150, 150, policy=AUX),
            choice(1, "Target Curve", ("Flat", "House Curve", "Speech")),
            gain(2, "Maximum Correction", 0, 150, 60), bypass(61)],
           Work(90, 10), flags=("IS_MULTI_FREQUENCY", "IS_USE_AUX"), bands=range(10, 32), excluded=SMALL_PROCESSORS),
    Module(76, "AGEQCAL0", "Automatic Equalizer Calibration", "EQUALIZERS", sink(inputs=[1]),
           [integer(0, "Start Calibration", 0, 1, 0, modtype=ACTION, no_preset=True),
            gain(1, "Test Signal Level", -600, 0, -200),
            milliseconds(2, "Measurement Time", 1000, 60000, 10000, precision=0),
            meter(3, "Progress", 0, 100, "%", 0, MODULE)],
           Work(300, 64), flags=("IS_SIGNAL_OUTPUT",), excluded=SMALL_PROCESSORS),

    # Conferencing: automatic mixers, echo cancellers, voice processing.
    Module(77, "GATEAM_0", "Gating Automatic Mixer", "CONFERENCING",
           points((PER_INPUT, AUDIO, "IN", 1, ()), (PER_INPUT, AUDIO, "OUT", 1, ()), (ONCE, AUDIO, "OUT", 1, ("Mix",))),
           [gain(0, "Channel Gain", policy=CHANNEL), mute(1, "Channel Mute", CHANNEL),
            level(2, "Gate Threshold", 0, 200, 60), hold(3), gain(4, "Off Attenuation", -800, 0, -150),
            integer(5, "Maximum Open Channels", 1, 64, 4), indicator(6, "Gate Open"),
            enable(7, "Last Channel Hold", default=1), gain(8, "Master Gain"), mute(9, "Master Mute"),
            meter(10, "Noise Floor"), meter(11, "Channel Level")],
           Work(90, 10), image=MIC_IMAGE),
    Module(79, "GAINSAM0", "Gain Sharing Automatic Mixer", "CONFERENCING",
           points((PER_INPUT, AUDIO, "IN", 1, ()), (PER_INPUT, AUDIO, "OUT", 1, ()), (ONCE, AUDIO, "OUT", 1, ("Mix",))),
           [gain(0, "Channel Gain", policy=CHANNEL), mute(1, "Channel Mute", CHANNEL),
            integer(2, "Channel Weight", 0, 100, 50, "%", policy=CHANNEL), reduction(3),
            milliseconds(4, "Response Time", 10, 5000, 100, precision=0), gain(5, "Master Gain"), mute(6, "Master Mute"),
            integer(7, "Slope", 10, 30, 20, "dB/dB", precision=1), meter(8, "Channel Level")],
           Work(80, 10), image=MIC_IMAGE),
    Module(86, "AEC48_20", "Acoustic Echo Canceller", "CONFERENCING",
           inline(extra=[(ONCE, AUDIO, "IN", 1, ("Reference",))]),
           [enable(0, "Echo Cancelling", default=1), choice(1, "Noise Reduction", LEVELS, 2),
            choice(2, "Non-linear Processing", LEVELS, 2), enable(3, "Comfort Noise", default=1),
            meter(4, "Echo Return Loss Enhancement", 0, 600), meter(5, "Reference Level", policy=MODULE),
            indicator(6, "Converged"), integer(7, "Reset", 0, 1, 0, modtype=ACTION, no_preset=True),
            meter(8, "Microphone Level"), meter(9, "Output Level"), indicator(10, "Double Talk"), bypass(61)],
           Work(9000, 1024), excluded=SMALL_PROCESSORS, excluded_rates=AT_48K_ONLY, exclusive=87, per_core=2,
           single_memory=(1, (4096,)), image=MIC_IMAGE),
    Module(87, "CANEC480", "Line Echo Canceller (telephone and codec lines)", "CONFERENCING",
           inline(extra=[(ONCE, AUDIO, "IN", 1, ("Far End",))]),
           [enable(0, "Echo Cancelling", default=1), choice(1, "Noise Reduction", LEVELS, 1),
            meter(2, "Echo Return Loss Enhancement", 0, 600), indicator(3, "Converged"),
            integer(4, "Reset", 0, 1, 0, modtype=ACTION, no_preset=True), meter(5, "Far End Level", policy=MODULE),
            meter(6, "Near End Level"), bypass(61)],
           Work(4500, 512), excluded=SMALL_PROCESSORS, excluded_rates=AT_48K_ONLY, exclusive=86, per_core=2,
           single_memory=(1, (4096,)), image=MIC_IMAGE),
    Module(89, "VOICEM_0", "Voice Clarity Processor", "CONFERENCING",
           points((PER_INPUT, AUDIO, "IN", 1, ()), (ONCE, AUDIO, "OUT", 1, ("Out",)), inputs=[1]),
           [gain(0, "Input Gain", -300, 300), gain(1, "Output Gain", -300, 300), bypass(2, "Bypass"),
            frequency(3, "High Pass Frequency", 80, 20, 500), choice(4, "Noise Reduction", LEVELS, 2),
            level(5, "Gate Threshold", -800, 0, -550),
            level(7, "Compressor Threshold", -600, 0, -250), choice(8, "Compressor Ratio", COMPRESSION, 2),
            attack(9, 50), release(10, 2000), gain(11, "Makeup Gain", 0, 240, 30),
            level(12, "De-esser Threshold", -600, 0, -300), frequency(13, "De-esser Frequency", 6000, 2000, 12000),
            gain(14, "Band Gain", -150, 150, policy=AUX), q_factor(15, "Band Q", 140, policy=AUX),
            frequency(16, "Band Frequency", 1000, policy=AUX),
            level(17, "Limiter Threshold", -400, 0, -30), release(18, 500), enable(19, "Automatic Gain", default=1),
            level(20, "Target Level", -400, 0, -200), gain(21, "Maximum Gain", 0, 300, 120),
            milliseconds(22, "Response Time", 100, 100000, 3000, precision=0),
            meter(23, "Level"), choice(24, "Voice Profile", ("Male", "Female", "Neutral"), 2),
            bypass(26, "Band Bypass", AUX)],
           # Its defaults are a tuned voice curve, kept in its own document (parameters/VOICEM_0_Param.xml).
           Work(700, 64), flags=("IS_MULTI_FREQUENCY", "IS_USE_AUX", "SUPPORT_EXPORT_CONFIG", "DEFINED_PARAM"), bands=(8,),
           excluded=SMALL_PROCESSORS, excluded_rates=(2,), image=MIC_IMAGE),

    # Meters.
    Module(51, "RMSMtr_0", "RMS Meter", "AUDIO_METERS", sink(),
           [meter(0, "RMS Level"), meter(1, "Peak Level"), milliseconds(2, "Integration Time", 10, 10000, 300, 0),
            milliseconds(3, "Peak Hold Time", 0, 10000, 1000, 0), choice(4, "Meter Scale", ("dBFS", "dBu"))],
           Work(20, 4)),

    # Detection and special processing.
    Module(525, "THDA___0", "Audio Threshold Detector", "AUDIO_METERS", convert(AUDIO, LOGIC),
           [level(0, "Threshold", -800, 0, -400), attack(1, 100), release(2), indicator(3, "Detected"), hold(4, 0)],
           Work(30, 4)),
    Module(526, "THDF___0", "Filtered Audio Presence Detector", "AUDIO_METERS", convert(AUDIO, LOGIC),
           [level(0, "Threshold", -800, 0, -400), frequency(1, "Low Cut Frequency", 300),
            frequency(2, "High Cut Frequency", 3400), hold(3), indicator(4, "Detected")], Work(90, 10)),
    Module(527, "SPLCS__0", "Ambient Noise Sensor", "AUDIO_METERS",
           points((ONCE, AUDIO, "IN", 2, ("Sense", "Program")), (ONCE, CONTROL, "OUT", 1, ("Ambient Level",)),
                  inputs=None),
           [gain(0, "Sensor Gain", -300, 300), milliseconds(1, "Averaging Time", 1000, 600000, 30000, precision=0),
            meter(2, "Ambient Level", 0, 1300, "dB SPL", 1, MODULE), level(3, "Program Gate Threshold", -800, 0, -400),
            meter(4, "Program Level", policy=MODULE)],
           Work(120, 12)),
    Module(528, "SPLGS__0", "Ambient Noise Compensation", "DYNAMICS",
           inline(extra=[(ONCE, CONTROL, "IN", 1, ("Ambient Level",))]),
           [level(0, "Threshold", 0, 1300, 600), choice(1, "Ratio", ("0.5 dB/dB", "1 dB/dB", "1.5 dB/dB", "2 dB/dB"), 1),
            gain(2, "Maximum Gain", 0, 200, 100), gain(3, "Minimum Gain", -200, 0, 0), meter(4, "Applied Gain", -200, 200),
            bypass(61)], Work(40, 4)),
    Module(529, "NoiseS_0", "Noise Suppressor", "DYNAMICS", inline(),
           [gain(0, "Reduction", -300, 0, -120), milliseconds(1, "Adaption Time", 100, 20000, 2000, precision=0),
            meter(2, "Noise Floor", -1200, 0), bypass(61)], Work(900, 128), excluded=SMALL_PROCESSORS),
    Module(530, "DOLBYIN0", "Surround Format Decoder", "OTHERS",
           points((ONCE, AUDIO, "IN", 2, ("Left Total", "Right Total")),
                  (ONCE, AUDIO, "OUT", 6, ("Left", "Right", "Center", "LFE", "Left Surround", "Right Surround")),
                  inputs=None),
           [choice(0, "Decode Mode", ("Stereo", "Movie", "Music")), integer(1, "Center Width", 0, 7, 3),
            gain(2, "LFE Level", -300, 100), bypass(61)],
           Work(1800, 256), excluded=SMALL_PROCESSORS, excluded_rates=(2,), image=SPEAKER_IMAGE),
    Module(531, "LSMGT__0", "Loudspeaker Management", "OTHERS", inline(),
           [gain(0, "Input Gain", -300, 120), gain(1, "Output Gain", -300, 120),
            milliseconds(2, "Alignment Delay", 0, 2000, 0, precision=2), frequency(3, "High Pass Frequency", 40),
            frequency(4, "Low Pass Frequency", 20000), level(5, "Limiter Threshold", -400, 0, -30),
            polarity(6), mute(7), reduction(8, "Limiter Reduction"), meter(9, "Input Level"),
            meter(10, "Output Level"), bypass(61)],
           Work(480, 48), image=SPEAKER_IMAGE),
    Module(532, "ADCNG__0", "Adaptive Noise Gate", "DYNAMICS", inline(),
           [level(0, "Threshold Above Noise Floor", 0, 300, 60), attack(1, 10), release(2), level(3, "Range", -800, 0, -300),
            indicator(4, "Gate Open"), bypass(61)], Work(160, 16)),

    # Designed and loaded FIR filters and the room combiner take their cost from the compiler's
    # own tables on the second family; a FIR's cost follows its inputs alone.
    Module(65, "FIR____0", "FIR Filter", "FILTERS", inline(),
           [choice(0, "Response Type", ("Low Pass", "High Pass", "Band Pass", "Band Stop")), frequency(1, "Cutoff Frequency"),
            choice(2, "Window", ("Hamming", "Hann", "Blackman", "Kaiser")), frequency(3, "Upper Cutoff Frequency", 2000),
            gain(4, lo=-300, hi=120), bypass(61)],
           families=PEMBRA, flags=("IS_MULTI_FREQUENCY",), bands=range(1, 11), excluded_rates=(2,), per_core=4,
           cost_elements=[cost("DSP_PEMBRA_MIPS", channels_only=True, mips_table=True, memory_table=True, per_core=4)]),
    Module(66, "CUSTFIR0", "Custom FIR Filter (loaded coefficients)", "FILTERS", inline(),
           [gain(0, lo=-300, hi=120), data_block(6, "Coefficients"), bypass(62)],
           families=PEMBRA, flags=("IS_MULTI_FREQUENCY", "SUPPORT_EXPORT_CONFIG"), bands=range(1, 11), excluded_rates=(2,),
           per_core=4,
           cost_elements=[cost("DSP_PEMBRA_MIPS", channels_only=True, mips_table=True, memory_table=True, per_core=4)]),
    Module(125, "ROOM_C_0", "Room Combiner", "MIXERS", inline(),
           [integer(0, "Room Group", 1, 8, 1, policy=AUX, third_inc=True), gain(1, "Room Gain", policy=AUX),
            mute(2, "Room Mute", AUX), gain(3, "Input Gain", policy=CHANNEL), mute(4, "Input Mute", CHANNEL),
            meter(5, "Room Level", policy=AUX)],
           flags=("IS_MULTI_FREQUENCY", "IS_USE_AUX"), bands=range(2, 9), per_core=1,
           cost_elements=[cost("DSP_CALVORIA_MIPS", mips_table=True, memory_table=True, per_core=1),
                          cost("DSP_PEMBRA_MIPS", mips_table=True, memory_table=True, per_core=1)]),
]

# Crossovers of the first firmware, kept so that old designs still load; their names predate
# the 8-character rule. Separate high-pass and low-pass modules replace them.
LEGACY_SLOPES = ("12 dB/oct", "24 dB/oct")
ROWS += [
    Module(1001, "XOVER2W", "2-Way Crossover (legacy)", "LEGACY",
           points((ONCE, AUDIO, "IN", 1, ("In",)), (ONCE, AUDIO, "OUT", 2, ("Low", "High")), inputs=None),
           [frequency(0, "Crossover Frequency", 1200), choice(1, "Slope", LEGACY_SLOPES, 1), bypass(61)],
           Work(240, 20), obsolete=True),
    Module(1002, "XOVER3W", "3-Way Crossover (legacy)", "LEGACY",
           points((ONCE, AUDIO, "IN", 1, ("In",)), (ONCE, AUDIO, "OUT", 3, ("Low", "Mid", "High")), inputs=None),
           [frequency(0, "Low/Mid Frequency", 250), frequency(1, "Mid/High Frequency", 2500),
            choice(2, "Slope", LEGACY_SLOPES, 1), bypass(61)], Work(480, 40), obsolete=True),
    Module(1003, "XOVER4W", "4-Way Crossover (legacy)", "LEGACY",
           points((ONCE, AUDIO, "IN", 1, ("In",)), (ONCE, AUDIO, "OUT", 4, ("Sub", "Low", "Mid", "High")), inputs=None),
           [frequency(0, "Sub/Low Frequency", 80), frequency(1, "Low/Mid Frequency", 500),
            frequency(2, "Mid/High Frequency", 3500), choice(3, "Slope", LEGACY_SLOPES, 1), bypass(61)],
           Work(720, 60), obsolete=True),
    Module(1004, "HPF12__0", "High Pass Filter, 12 dB/oct (legacy)", "LEGACY", inline(),
           [frequency(0, default=100), bypass(61)], Work(60, 6), obsolete=True),
]
