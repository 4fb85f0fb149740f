#pragma once

#include "foundation/KLookAndFeelSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark touch-panel theme of the panel screens: green on black, large type. */
class TapviewLookAndFeel : public juce::LookAndFeel_V3,
                           public KSharedLookAndFeel
{
public:
    TapviewLookAndFeel();
    ~TapviewLookAndFeel() override = default;

    const juce::String& KgetFontName() const noexcept { return fontName; }

    juce::Font getLabelFont (juce::Label&) override;

protected:
    /** Height of label text of this variant. */
    virtual float KgetLabelFontHeight() const { return 15.0f; }

private:
    juce::String fontName;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapviewLookAndFeel)
};

class TapviewSmallLabelLookAndFeel : public TapviewLookAndFeel
{
protected:
    float KgetLabelFontHeight() const override { return 12.0f; }
};

class TapviewMediumLabelLookAndFeel : public TapviewLookAndFeel
{
protected:
    float KgetLabelFontHeight() const override { return 18.0f; }
};

class TapviewLargeLabelLookAndFeel : public TapviewLookAndFeel
{
protected:
    float KgetLabelFontHeight() const override { return 30.0f; }
};

namespace KUtility
{
    /** Installs the factory that makes the five look-and-feels of the settings object. */
    void KinstallLookAndFeelFactory();
}
