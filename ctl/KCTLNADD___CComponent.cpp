/*
 * Folds numeric inputs by addition from 0.0: 2, 3 and 4 give 9.
 */
#include "ctl/KCTLNADD___CComponent.h"

KCTLNADD___CComponent::KCTLNADD___CComponent()
    : KCTLNumericFoldComponent (0.0, [] (double sum, double value) { return sum + value; })
{
}

KCTLNADD___CComponent::~KCTLNADD___CComponent() = default;
