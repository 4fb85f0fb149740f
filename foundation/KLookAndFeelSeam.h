#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** A look-and-feel shared by every screen and owned by the settings object. The settings
    only own it and delete it; the widget toolkit's classes implement it on top of the GUI
    framework's look-and-feel, which user-interface code reaches by a cross-cast. So the core
    owns these objects without depending on any GUI header. */
class KSharedLookAndFeel
{
public:
    virtual ~KSharedLookAndFeel() = default;
};

/** What the settings object needs of the application look-and-feel: its fonts. The widget
    toolkit's KLookAndFeel implements it. */
class KFontLookAndFeel : public KSharedLookAndFeel
{
public:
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
    std::function<std::unique_ptr<KSharedLookAndFeel>()> makeTapview;
    std::function<std::unique_ptr<KSharedLookAndFeel>()> makeTapviewSmallLabel;
    std::function<std::unique_ptr<KSharedLookAndFeel>()> makeTapviewMediumLabel;
    std::function<std::unique_ptr<KSharedLookAndFeel>()> makeTapviewLargeLabel;
};

namespace KUtility
{
    /** Installs the factory used by KcreateLookAndFeels; an empty factory removes it.
        Message thread. */
    void KsetLookAndFeelFactory (KLookAndFeelFactory factory);

    /** True when a factory that makes the application look-and-feel is installed. */
    bool KhasLookAndFeelFactory();

    /** Makes the five look-and-feels of the settings object with the installed factory,
        replacing any held before. Returns false when no factory is installed. */
    bool KcreateLookAndFeels();
}
