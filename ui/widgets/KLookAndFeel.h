#pragma once

#include "foundation/KLookAndFeelSeam.h"
#include "ui/widgets/KFontCollections.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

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
    scales the fonts of buttons, combo boxes and menus by the user's font-size option. Every
    font is plain in the default sans-serif typeface, which is the picked one. Message
    thread. */
class KLookAndFeel : public juce::LookAndFeel_V3,
                     public KFontLookAndFeel
{
public:
    /** The console's colours (ARGB) that screens share: the dialog and tab backgrounds, the
        setup screens' section frame, titles and labels, and the backgrounds of editable,
        locked and disabled fields. */
    static constexpr juce::uint32 kDialogBackgroundColour = 0xffd3d3d3;
    static constexpr juce::uint32 kTabColour = 0xffbfc6cd;
    static constexpr juce::uint32 kSectionFrameColour = 0xffdddddd;
    static constexpr juce::uint32 kSectionTitleColour = 0xff5d5d5d;
    static constexpr juce::uint32 kLabelTextColour = 0xff323232;
    static constexpr juce::uint32 kFrameColour = 0xff808080;
    static constexpr juce::uint32 kEditableFieldColour = 0xffededed;
    static constexpr juce::uint32 kLockedFieldColour = 0xffaaaaaa;
    static constexpr juce::uint32 kDisabledFieldColour = 0xff9a9a9a;

    /** Reads the typefaces installed on this computer, the faces of font collections among
        them. */
    KLookAndFeel();

    /** Takes the given list as the installed typefaces (a test's known world). */
    explicit KLookAndFeel (juce::StringArray installedTypefaceNames);

    /** Takes the given list and the faces of font collections, whose families join the list,
        as the installed typefaces. */
    KLookAndFeel (juce::StringArray installedTypefaceNames, std::vector<KFontCollections::KInstalledFace> collectionFaces);

    ~KLookAndFeel() override = default;

    const juce::StringArray& KgetInstalledFontNames() const override { return installedFontNames; }
    const juce::String& KgetDefaultFontTypeFaceName() const override { return currentFontName; }
    int KgetFontScaleType() const override { return fontScaleType; }

    /** Stores the option; 0..5 set the process-wide scale (1.3, 1.0, 0.9, 0.8, 1.2, 1.1),
        other options keep it. Then recomputes the six standard heights. */
    void KsetFontScaleType (int option) override;

    /** Makes an installed typeface the default sans-serif one; false when not installed. */
    bool KsetDefaultFontTypeFaceName (const juce::String& name) override;

    /** Takes the first installed preferred typeface of the settings' language (the named
        ones first, then the Linux typefaces of the same scripts) with font-size option 2. */
    bool kpickPerferredFonts() override;

    /** min (15, (int) (button height × scale) × 0.6). */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    /** Box height × 0.8 × scale. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** 17 × scale. */
    juce::Font getPopupMenuFont() override;

    /** Bar height × 0.7 × scale. */
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;

    /** The text's width in the menu-bar font plus the bar's height; at least 40. */
    int getMenuBarItemWidth (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;

    /** The default sans-serif typeface, and the face of a font collection for a font that
        names its family; as the application's look-and-feel it answers for every font. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** A menu opens inside the console window it is opened from (KUtility::KgetPopupMenuParent). */
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;
    /** Such a menu does not take the window's keyboard focus (KUtility::KkeepFocusOffHostedMenu). */
    void preparePopupMenuWindow (juce::Component& menuWindow) override;

private:
    /** Makes an installed typeface the default sans-serif one; false when a collection face
        cannot be loaded. */
    bool KuseTypeface (const juce::String& name);

    /** The typeface of a collection face by family, loaded once; null for another family or a
        face that cannot be loaded. Any thread (fonts are also drawn off the message thread). */
    juce::Typeface::Ptr KgetCollectionTypeface (const juce::String& family);

    juce::StringArray installedFontNames;
    juce::String currentFontName;
    int fontScaleType = 1;

    std::vector<KFontCollections::KInstalledFace> collectionFaces;
    std::map<juce::String, juce::Typeface::Ptr> loadedCollectionTypefaces; // null: failed to load
    juce::CriticalSection collectionLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLookAndFeel)
};

namespace KUtility
{
    /** The typefaces tried for the language, in order: the three of the table (language × 3
        + candidate) and then the Linux typefaces that show the same scripts. */
    juce::StringArray KgetFontCandidates (const char* const* preferredNames, int language);

    /** 15 × the option's scale; 13.5 for an option outside 0..5. */
    float KgetFontSizeForScaleOption (int option);

    /** Puts the font scale (1.0) and the six standard heights back as the process starts. */
    void KresetFontScale();
}
