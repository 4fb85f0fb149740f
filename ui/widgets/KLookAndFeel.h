#pragma once

#include "foundation/KLookAndFeelSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Process-wide font scale of the font-size option (1.0 at start) and the six standard
    font heights derived from it. Message thread. */
extern float gFontScale;
extern float gFontHeight30;
extern float gFontHeight18;
extern float gFontHeight15;
extern float gFontHeight12;
extern float gFontHeight11;
extern float gFontHeight10;

/** The application look-and-feel: picks a typeface that can show the interface language and
    scales the fonts by the user's font-size option. */
class KLookAndFeel : public juce::LookAndFeel_V3,
                     public KFontLookAndFeel
{
public:
    KLookAndFeel();
    ~KLookAndFeel() override = default;

    const juce::StringArray& KgetInstalledFontNames() const override { return installedFontNames; }
    const juce::String& KgetDefaultFontTypeFaceName() const override { return currentFontName; }
    int KgetFontScaleType() const override { return fontScaleType; }

    /** Stores the option; 0..5 set the process-wide scale (1.3, 1.0, 0.9, 0.8, 1.2, 1.1),
        other options keep it. Then recomputes the six standard heights. */
    void KsetFontScaleType (int option) override;

    /** Makes an installed typeface the default sans-serif one; false when not installed. */
    bool KsetDefaultFontTypeFaceName (const juce::String& name) override;

    /** Takes the first installed preferred typeface of the settings' language. */
    bool kpickPerferredFonts() override;

private:
    juce::StringArray installedFontNames;
    juce::String currentFontName;
    int fontScaleType = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLookAndFeel)
};

namespace KUtility
{
    /** 15 × the option's scale; 13.5 for an option outside 0..5. */
    float KgetFontSizeForScaleOption (int option);

    /** Puts the font scale (1.0) and the six standard heights back as the process starts. */
    void KresetFontScale();
}
