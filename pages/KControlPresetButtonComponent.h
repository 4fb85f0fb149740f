#pragma once

#include "pages/KControlBaseComponent.h"

/** The button that stands for one project preset. Its vendor parameter is shown in the
    inspector as one device, module, channel and aux rather than as a control list. Message
    thread. */
class KControlPresetButtonComponent : public KControlBaseComponent
{
public:
    KControlPresetButtonComponent() = default;

    /** Has no web form yet: writes nothing on a web page, with a level-2 line, rather than
        properties with no entry around them, which would break the page's script. */
    bool KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&) override
    {
        return kskipWebEntry ("KControlPresetButtonComponent");
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPresetButtonComponent)
};
