"""DSP processors: cores, cycles, memories, IO counts, system modules and sample rates.

MIPS is the cycle budget of one core per sample frame; memories are in 32-bit words in the
order internal data, external cached data, internal program, external cached program,
internal instruction, external cached instruction, external memory. Sample rates are the
indices 0 (48KHz), 1 (96KHz) and 2 (192KHz).
"""

from catalog import CPU_MODULE_ID, HW_MODULE_ID, SYS_MODULE_ID, SYSTEM_MODULE_DEFINITIONS
from defxml import Definition, number_list

DOCUMENT = "KelvanDeviceProcessorConf.xml"
COMMENT = "DSP processors; NO_PROCESSOR is the processor of devices that have none"

# The system modules a processor's schematics hold, by family.
PEMBRA_MODULES = ("pembra_hardware", "system", "pembra_cpu")
CALVORIA_MODULES = ("calvoria_hardware", "system", "calvoria_cpu")

# (ID, NAME, DESC, cores, MIPS, memories, audio IO, network IO, reserved IO, logic IO,
#  control IO, trigger IO, system modules, sample rates)
PROCESSORS = (
    (610001, "PEMBRA_LX_DSP", "Pembra LX dual-core DSP", 2, 1048576,
     (131072, 65536, 65536, 32768, 16384, 16384, 16777216), 128, 128, 8, 64, 32, 8, PEMBRA_MODULES, (0, 1)),
    (610002, "PEMBRA_NE3_DSP", "Pembra NE3 dual-core DSP", 2, 1572864,
     (196608, 98304, 98304, 49152, 24576, 24576, 33554432), 192, 192, 8, 128, 64, 16, PEMBRA_MODULES, (0, 1)),
    (610003, "T2_DSP", "T2 processor DSP", 1, 786432,
     (98304, 49152, 49152, 24576, 16384, 8192, 16777216), 32, 64, 4, 16, 16, 8, PEMBRA_MODULES, (0,)),
    (610004, "T4_DSP", "T4 processor dual-core DSP", 2, 786432,
     (98304, 49152, 49152, 24576, 16384, 8192, 16777216), 64, 64, 4, 32, 32, 8, PEMBRA_MODULES, (0, 1)),
    (610005, "MIRT_DSP", "Mirt streamer DSP", 1, 262144,
     (32768, 16384, 16384, 8192, 8192, 4096, 4194304), 8, 8, 2, 4, 4, 2, PEMBRA_MODULES, (0,)),
    (610006, "RELVA_DSP", "Relva amplifier DSP", 1, 393216,
     (49152, 24576, 24576, 12288, 8192, 4096, 8388608), 16, 16, 2, 8, 8, 4, PEMBRA_MODULES, (0, 1)),
    (610007, "FENNA_DSP", "Fenna wall amplifier DSP", 1, 262144,
     (32768, 16384, 16384, 8192, 8192, 4096, 4194304), 8, 8, 2, 4, 4, 2, PEMBRA_MODULES, (0,)),
    (610008, "JOV_IO_DSP", "Jov IO unit DSP", 1, 262144,
     (32768, 16384, 16384, 8192, 8192, 4096, 4194304), 8, 8, 2, 8, 8, 2, PEMBRA_MODULES, (0,)),
    (610009, "QO_DSP", "Qo processor DSP", 1, 786432,
     (98304, 49152, 49152, 24576, 16384, 8192, 16777216), 32, 32, 4, 16, 16, 4, PEMBRA_MODULES, (0,)),
    (610010, "GALLENTA_DSP", "Gallenta processor DSP", 2, 1048576,
     (131072, 65536, 65536, 32768, 16384, 16384, 16777216), 64, 64, 8, 32, 32, 8, PEMBRA_MODULES, (0, 1, 2)),
    (610011, "CALVORIA_DSP", "Calvoria DSP", 1, 262144,
     (43520, 0, 28000, 0, 0, 0, 8388608), 64, 32, 8, 32, 16, 0, CALVORIA_MODULES, (0,)),
    (610012, "CALVORIA_N2_DSP", "Calvoria N2 DSP", 1, 524288,
     (87040, 0, 56000, 0, 0, 0, 16777216), 64, 64, 8, 32, 16, 0, CALVORIA_MODULES, (0, 1)),
    (610013, "ZEL_DSP", "Zel DSP", 1, 393216,
     (65280, 0, 42000, 0, 0, 0, 8388608), 32, 32, 8, 16, 16, 0, CALVORIA_MODULES, (0,)),
    (610014, "CALVORIA_LITE_DSP", "Calvoria DSP for small processors", 1, 131072,
     (21760, 0, 14000, 0, 0, 0, 4194304), 8, 16, 4, 8, 8, 0, CALVORIA_MODULES, (0,)),
    (610015, "PEMBRA_LX2_DSP", "Pembra LX dual-core DSP, second revision", 2, 1572864,
     (131072, 65536, 65536, 32768, 16384, 16384, 33554432), 128, 128, 8, 64, 32, 8, PEMBRA_MODULES, (0, 1, 2)),
    (610016, "VOSTRA_DSP", "Vostra controller DSP", 1, 131072,
     (16384, 8192, 8192, 4096, 4096, 2048, 2097152), 4, 4, 2, 16, 16, 4, PEMBRA_MODULES, (0,)),
    (610017, "PEMBRA_CONTROL_CPU", "Control processor without audio", 1, 0,
     (0, 0, 0, 0, 0, 0, 0), 0, 0, 0, 256, 256, 32, PEMBRA_MODULES, (0,)),
)


def names():
    return {"NO_PROCESSOR"} | {row[1] for row in PROCESSORS}


def definitions():
    # Every limit of the processor of devices without one is 0.
    defs = [Definition(610000, "NO_PROCESSOR", "No DSP processor", [
        ("CAT1", "HIDDEN"), ("CAT2", "PROCESSOR"), ("HIDDEN", "TRUE"), ("NUM_OF_DSP_CORE", "1"), ("MAX_MIPS", "0"),
        ("MAX_MEM", number_list([0] * 7)), ("MAX_AUDIO_IO", "0"), ("MAX_NETWORK_IO", "0"), ("MAX_RESERVED_IO", "0"),
        ("MAX_LOGIC_IO", "0"), ("MAX_CONTROL_IO", "0"), ("MAX_TRIGGER_IO", "0")])]
    for (i, name, desc, cores, mips, memories, audio, network, reserved, logic, control, trigger,
         modules, rates) in PROCESSORS:
        hardware, system, cpu = (SYSTEM_MODULE_DEFINITIONS[m] for m in modules)
        defs.append(Definition(i, name, desc, [
            ("CAT1", "HIDDEN"), ("CAT2", "PROCESSOR"), ("HIDDEN", "TRUE"),
            ("NUM_OF_DSP_CORE", str(cores)), ("MAX_MIPS", str(mips)), ("MAX_MEM", number_list(memories)),
            ("MAX_AUDIO_IO", str(audio)), ("MAX_NETWORK_IO", str(network)), ("MAX_RESERVED_IO", str(reserved)),
            ("MAX_LOGIC_IO", str(logic)), ("MAX_CONTROL_IO", str(control)), ("MAX_TRIGGER_IO", str(trigger)),
            ("HW_MOD_ID", str(HW_MODULE_ID)), ("HW_MOD_DEF", str(hardware)),
            ("SYS_MOD_ID", str(SYS_MODULE_ID)), ("SYS_MOD_DEF", str(system)),
            ("CPU_MOD_ID", str(CPU_MODULE_ID)), ("CPU_MOD_DEF", str(cpu)),
            ("SAMPLE_RATES", number_list(rates))]))
    return defs
