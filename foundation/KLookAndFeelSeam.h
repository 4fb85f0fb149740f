#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** What the settings object needs of the application look-and-feel. The widget toolkit's
    KLookAndFeel implements it; the core only owns the object and asks it about fonts, so
    it never depends on the user-interface layer. */
class KFontLookAndFeel : public juce::LookAndFeel_V3
{
public:
    ~KFontLookAndFeel() override = default;

    /** Typeface names installed on this computer, read once when the object was made. */
    virtual const juce::StringArray& KgetInstalledFontNames() const = 0;

    /** The current typeface name; empty until one was chosen. */
    virtual const juce::String& KgetDefaultFontTypeFaceName() const = 0;

    /** The font-size option 0..5 (stored as given even when out of range). */
    virtual int KgetFontScaleType() const = 0;

    virtual void KsetFontScaleType (int option) = 0;
    virtual bool KsetDefaultFontTypeFaceName (const juce::String& name) = 0;
    virtual bool kpickPerferredFonts() = 0;
};

/** Makes the five shared look-and-feels. The user-interface layer installs it at start-up;
    without it (headless tests) the settings object keeps none. */
struct KLookAndFeelFactory
{
    std::function<std::unique_ptr<KFontLookAndFeel>()> makeApplication;
    std::function<std::unique_ptr<juce::LookAndFeel>()> makeTapview;
    std::function<std::unique_ptr<juce::LookAndFeel>()> makeTapviewSmallLabel;
    std::function<std::unique_ptr<juce::LookAndFeel>()> makeTapviewMediumLabel;
    std::function<std::unique_ptr<juce::LookAndFeel>()> makeTapviewLargeLabel;
};

namespace KUtility
{
    /** Installs the factory used by KcreateLookAndFeels. Message thread. */
    void KsetLookAndFeelFactory (KLookAndFeelFactory factory);

    /** Makes the five look-and-feels of the settings object with the installed factory,
        replacing any held before. Returns false when no factory is installed. */
    bool KcreateLookAndFeels();
}
