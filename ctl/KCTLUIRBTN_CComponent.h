#pragma once

#include "ctl/KCTLUIRangeComponent.h"

/** The radio button (object type 800703, "UIRBTN_C"): like the slider, but a pass without
    updated input emits the value of its position only while value updated is set, after a
    parameter change or an initialisation (see KCTLUIRangeComponent). */
class KCTLUIRBTN_CComponent : public KCTLUIRangeComponent
{
public:
    KCTLUIRBTN_CComponent() : KCTLUIRangeComponent (true) {}
    ~KCTLUIRBTN_CComponent() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLUIRBTN_CComponent)
};
