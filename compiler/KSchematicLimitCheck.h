#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"

/** The questions a compile asks before it fills a device's images: a design above the MIPS
    a processor can run fails, one above the recommended MIPS goes on only when the user
    agrees, and one above any memory area fails. Message thread; asks through the dialog
    seam. */
namespace KSchematicLimitCheck
{
    using MemoryMaxima = KDSPCompilableComponent::MemoryFigures;

    /** Percent of a core's MIPS a design may take on the family: Calvoria 120, Pembra 130
        (300 for a super user), another family 100. */
    double KgetHardMIPSLimit (int family, bool superUser) noexcept;

    /** Asks what the figures call for (the super-user setting decides the Pembra limit).
        True to go on; false with result 2 and the report replaced by the failure line. */
    bool KcheckLimits (int family, double mipsMaximum, const MemoryMaxima& memoryMaxima, int& result, juce::String& report);
}
