#pragma once

#include "ctl/KCTLUIRangeComponent.h"

/** The slider (object type 800701, "UISLID_C"): a pass without updated input emits the
    value of the slider's position whenever the output does not stand there, or always in
    UI-only mode (see KCTLUIRangeComponent). */
class KCTLUISLID_CComponent : public KCTLUIRangeComponent
{
public:
    KCTLUISLID_CComponent() : KCTLUIRangeComponent (false) {}
    ~KCTLUISLID_CComponent() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLUISLID_CComponent)
};
