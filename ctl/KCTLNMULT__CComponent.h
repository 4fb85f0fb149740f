#pragma once

#include "ctl/KCTLNumericFoldComponent.h"

/** Numeric multiply (object type 800306, "NMULT__C"): the product of its inputs. */
class KCTLNMULT__CComponent : public KCTLNumericFoldComponent
{
public:
    KCTLNMULT__CComponent();
    ~KCTLNMULT__CComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNMULT__CComponent)
};
