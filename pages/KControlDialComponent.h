#pragma once

#include "pages/KControlBaseComponent.h"

/** The dial control: a control whose style (DIAL_TYPE) says how its view draws it, from a
    round dial to the simple sliders. Its XML, properties and option labels belong to the
    control-page subsystem and are not here yet. Message thread. */
class KControlDialComponent : public KControlBaseComponent
{
public:
    /** The styles that the processor control panel sets by name. */
    static constexpr int kDialStyle = 1;
    static constexpr int kHorizontalSimpleSliderStyle = 10;

    KControlDialComponent();
    ~KControlDialComponent() override;

    /** The control's clone, then the style into a clone that is a dial; another class: a log
        line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** Stores the style; neither marks the control modified nor tells anybody. */
    void KsetDialType (int type) noexcept { dialType = type; }
    int KgetDialType() const noexcept { return dialType; }

    /** The style becomes the horizontal simple slider (10). */
    void KsetHorizontalSimpleSliderType() noexcept { dialType = kHorizontalSimpleSliderStyle; }

    /** Has no web form yet: writes nothing on a web page, with a level-2 line, rather than
        properties with no entry around them, which would break the page's script. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

private:
    int dialType = kDialStyle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlDialComponent)
};
