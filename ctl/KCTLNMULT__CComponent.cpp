/*
 * Supplies the shared fold with the start value 1.0 and a multiplying step.
 */
#include "ctl/KCTLNMULT__CComponent.h"

KCTLNMULT__CComponent::KCTLNMULT__CComponent()
    : KCTLNumericFoldComponent (1.0, [] (double product, double value) { return product * value; })
{
}

KCTLNMULT__CComponent::~KCTLNMULT__CComponent() = default;
