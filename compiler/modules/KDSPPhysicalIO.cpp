/*
 * Pairs, for audio, logic and control, a physical point type with the local signal type in the
 * KCompilableIOKind constructor; the three classes differ in nothing else, as the marker colours
 * are shared.
 */
#include "compiler/modules/KDSPPhysicalIO.h"

KDSPPhysicalIO::KDSPPhysicalIO (int pointType, int signalType, const char* className)
    : KCompilableIOKind (pointType, signalType, className, kActiveColour, kInactiveColour)
{
}

KDSPPhysicalIO::~KDSPPhysicalIO() = default;

KDSPPhysicalAudioIO::KDSPPhysicalAudioIO() : KDSPPhysicalIO (K_IO_PHYSICAL_AUDIO, K_IO_LOCAL_AUDIO, "KDSPPhysicalAudioIO") {}
KDSPPhysicalLogicIO::KDSPPhysicalLogicIO() : KDSPPhysicalIO (K_IO_PHYSICAL_LOGIC, K_IO_LOCAL_LOGIC, "KDSPPhysicalLogicIO") {}
KDSPPhysicalControlIO::KDSPPhysicalControlIO() : KDSPPhysicalIO (K_IO_PHYSICAL_CONTROL, K_IO_LOCAL_CONTROL, "KDSPPhysicalControlIO") {}
