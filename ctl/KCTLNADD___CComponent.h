#pragma once

#include "ctl/KCTLNumericFoldComponent.h"

/** Numeric add (object type 800304, "NADD___C"): the sum of its inputs. */
class KCTLNADD___CComponent : public KCTLNumericFoldComponent
{
public:
    KCTLNADD___CComponent();
    ~KCTLNADD___CComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNADD___CComponent)
};
