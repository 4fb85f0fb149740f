/*
 * Chooses the interface typeface from the installed fonts and sizes the fonts of buttons, combo
 * boxes and menus by one process-wide scale. The constructors merge the collection families into
 * the installed names, then kpickPerferredFonts tries the candidates for the language until
 * KuseTypeface accepts one. Fonts under the default sans-serif name get the typeface set there,
 * and getTypefaceForFont answers for fonts that name a collection family; collection faces come
 * from a cache that a lock guards. The scale and the standard heights are globals shared by all
 * instances, so the last one to set them wins.
 */
#include "ui/widgets/KLookAndFeel.h"

#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/KPopupMenuParent.h"

#include <algorithm>

float gFontScale = 1.0f;
float gFontHeight30 = 30.0f;
float gFontHeight18 = 18.0f;
float gFontHeight15 = 15.0f;
float gFontHeight12 = 12.0f;
float gFontHeight11 = 11.0f;
float gFontHeight10 = 10.0f;

namespace
{
    constexpr int kCandidatesPerLanguage = 3;
    constexpr float kScaleOfOption[] = { 1.3f, 1.0f, 0.9f, 0.8f, 1.2f, 1.1f };

    // One row of three names per language index. Rows 1 and 2 have to stay the Chinese ones, as
    // KgetFontCandidates adds the simplified and the traditional fallbacks to those two indices.
    const char* const gPreferredFontNames[kNumLanguages * kCandidatesPerLanguage] = {
        "Arial Unicode MS", "Arial", "Times New Roman",
        "Arial Unicode MS", "Microsoft YaHei", "KaiTi",
        "Arial Unicode MS", "Microsoft YaHei", "KaiTi",
        "Arial", "Courier New", "Times New Roman",
        "Arial", "Times New Roman", "Courier",
        "Arial", "Times New Roman", "Courier",
        "Arial", "Times New Roman", "Courier",
    };

    // Every preferred typeface goes with font-size option 2.
    constexpr int gPreferredFontScaleType = 2;

    // Typefaces of a Linux desktop that show the same scripts, tried after the preferred ones.
    // Each Chinese column takes the face drawn for its own script first. "Droid Sans Fallback"
    // has the Chinese characters but no Latin letters, so it comes after the faces with both.
    const char* const kLinuxFallbackLatin[] = { "Liberation Sans", "DejaVu Sans", "Noto Sans" };
    const char* const kLinuxFallbackSimplifiedChinese[] = { "Noto Sans CJK SC", "Noto Sans CJK TC", "WenQuanYi Zen Hei",
                                                            "Droid Sans Fallback", "DejaVu Sans" };
    const char* const kLinuxFallbackTraditionalChinese[] = { "Noto Sans CJK TC", "Noto Sans CJK SC", "WenQuanYi Zen Hei",
                                                             "Droid Sans Fallback", "DejaVu Sans" };

    void applyFontScale (float scale)
    {
        gFontScale = scale;
        gFontHeight30 = 30.0f * scale;
        gFontHeight18 = 18.0f * scale;
        gFontHeight15 = 15.0f * scale;
        gFontHeight12 = 12.0f * scale;
        gFontHeight11 = 11.0f * scale;
        gFontHeight10 = 10.0f * scale;
    }

    // Font heights of the menus and combo boxes, as parts of their bar or box.
    constexpr float kTextButtonFontShare = 0.6f;
    constexpr float kTextButtonFontCap = 15.0f;
    constexpr float kComboBoxFontShare = 0.8f;
    constexpr float kPopupMenuFontHeight = 17.0f;
    constexpr float kMenuBarFontShare = 0.7f;
    constexpr int kMinMenuBarItemWidth = 40;
}

// Asking for the typeface names makes the framework build its font list, so
// KFrameworkFontScan::KkeepToRegularFiles has to run before this constructor to have an effect.
KLookAndFeel::KLookAndFeel()
    : KLookAndFeel (juce::Font::findAllTypefaceNames(), KFontCollections::KfindFaces (KFontCollections::KgetFontFolders()))
{
}

KLookAndFeel::KLookAndFeel (juce::StringArray installedTypefaceNames)
    : KLookAndFeel (std::move (installedTypefaceNames), {})
{
}

// installedFontNames is declared before collectionFaces and so is initialised first: it reads the
// faces while they are still there, and only then are they moved. Swapping the two members would
// lose the collection families.
KLookAndFeel::KLookAndFeel (juce::StringArray installedTypefaceNames, std::vector<KFontCollections::KInstalledFace> faces)
    : installedFontNames (KFontCollections::KaddFamilies (std::move (installedTypefaceNames), faces)),
      collectionFaces (std::move (faces))
{
    if (! kpickPerferredFonts())
        KUtility::KwriteLog (K_LOG_WARNING, "KLookAndFeel::KLookAndFeel: Preferred font not found. Use system default font");
}

void KLookAndFeel::KsetFontScaleType (int option)
{
    fontScaleType = option;

    // Another option keeps the scale set before; the heights are recomputed either way.
    applyFontScale (option >= 0 && option < (int) std::size (kScaleOfOption) ? kScaleOfOption[option] : gFontScale);
}

bool KLookAndFeel::KsetDefaultFontTypeFaceName (const juce::String& name)
{
    if (! installedFontNames.contains (name) || ! KuseTypeface (name))
        return false;

    KUtility::KwriteLogText (K_LOG_INFO, "KLookAndFeel::KsetDefaultFontTypeFaceName: Switching font for language :"
                                             + juce::String (KUtility::KgetSystemSettings().language)
                                             + " Font name :" + name);
    currentFontName = name;
    return true;
}

bool KLookAndFeel::kpickPerferredFonts()
{
    const auto language = KUtility::KgetSystemSettings().KgetLanguageIndex();

    for (const auto& name : KUtility::KgetFontCandidates (gPreferredFontNames, language))
    {
        // A collection face that fails to load counts as missing, so the search goes on to the
        // next name.
        if (! installedFontNames.contains (name) || ! KuseTypeface (name))
            continue;

        KUtility::KwriteLogText (K_LOG_INFO, "KLookAndFeel::kpickPerferredFonts: Pick preferred font for language :"
                                                 + juce::String (language) + " Font name :" + name);
        currentFontName = name;
        KsetFontScaleType (gPreferredFontScaleType);
        return true;
    }

    return false;
}

bool KLookAndFeel::KuseTypeface (const juce::String& name)
{
    // A collection face is handed over as a typeface, as the framework cannot find it by name.
    auto collectionTypeface = KgetCollectionTypeface (name);
    // A null typeface can mean that the font is in no collection and is left to the framework, or
    // that a collection face failed to load; only the second is refused.
    const bool inCollection = std::any_of (collectionFaces.begin(), collectionFaces.end(),
                                           [&name] (const auto& face) { return face.family == name; });
    if (inCollection && collectionTypeface == nullptr)
        return false;

    setDefaultSansSerifTypefaceName (name);
    // Null for a font outside the collections, which clears a collection face set earlier; the
    // framework would otherwise prefer that typeface to the new name.
    setDefaultSansSerifTypeface (collectionTypeface);
    juce::Typeface::clearTypefaceCache();
    return true;
}

juce::Typeface::Ptr KLookAndFeel::KgetCollectionTypeface (const juce::String& family)
{
    // Held during the load too, so when two threads ask for the same family the file is read once
    // and the second thread waits.
    const juce::ScopedLock lock (collectionLock);

    if (const auto loaded = loadedCollectionTypefaces.find (family); loaded != loadedCollectionTypefaces.end())
        return loaded->second;

    for (const auto& face : collectionFaces)
    {
        if (face.family != family)
            continue;

        auto typeface = KFontCollections::KloadTypeface (face);
        if (typeface == nullptr)
            KUtility::KwriteLogText (K_LOG_WARNING, "KLookAndFeel::KgetCollectionTypeface: Cannot load font :" + family
                                                        + " from " + face.file.getFullPathName());
        // A null result is stored as well, so a file that fails is read and logged once, not at
        // every font lookup.
        loadedCollectionTypefaces[family] = typeface;
        return typeface;
    }

    return {};
}

juce::Typeface::Ptr KLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The default name is a placeholder that the base class resolves to what KuseTypeface set. A
    // family that gives no collection typeface falls through to the base class as well.
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        if (auto typeface = KgetCollectionTypeface (font.getTypefaceName()))
            return typeface;

    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

juce::Component* KLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    return KUtility::KgetPopupMenuParent (options);
}

void KLookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
{
    juce::LookAndFeel_V3::preparePopupMenuWindow (menuWindow);
    KUtility::KkeepFocusOffHostedMenu (menuWindow);
}

juce::Font KLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The scaled height is cut to whole pixels before its share is taken.
    const auto scaledHeight = (float) (int) ((float) buttonHeight * gFontScale);
    // The cap itself does not grow with the scale. A button 25 high at 0.9 gives 22.5, cut to 22,
    // and a font of 13.2; one 40 high at 1.0 gives 24 and is held to 15.
    return juce::Font (juce::jmin (kTextButtonFontCap, scaledHeight * kTextButtonFontShare), juce::Font::plain);
}

juce::Font KLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font ((float) box.getHeight() * kComboBoxFontShare * gFontScale, juce::Font::plain);
}

juce::Font KLookAndFeel::getPopupMenuFont()
{
    return juce::Font (kPopupMenuFontHeight * gFontScale, juce::Font::plain);
}

juce::Font KLookAndFeel::getMenuBarFont (juce::MenuBarComponent& bar, int, const juce::String&)
{
    return juce::Font ((float) bar.getHeight() * kMenuBarFontShare * gFontScale, juce::Font::plain);
}

int KLookAndFeel::getMenuBarItemWidth (juce::MenuBarComponent& bar, int itemIndex, const juce::String& itemText)
{
    const auto textWidth = (int) getMenuBarFont (bar, itemIndex, itemText).getStringWidthFloat (itemText);
    // The bar's height serves as room around the text: in a bar 24 high, a text 50 wide gets 74,
    // and one 10 wide gets the minimum of 40 instead of 34.
    return juce::jmax (kMinMenuBarItemWidth, textWidth + bar.getHeight());
}

namespace KUtility
{
    // The language is used as a table index unchecked, so it must lie in 0..kNumLanguages - 1.
    // Index 1 yields entries 3 to 5 and then the five simplified Chinese fallbacks, eight names in
    // all.
    juce::StringArray KgetFontCandidates (const char* const* preferredNames, int language)
    {
        juce::StringArray names;
        for (int i = 0; i < kCandidatesPerLanguage; ++i)
            names.add (preferredNames[language * kCandidatesPerLanguage + i]);

        if (language == 1)
            for (auto* n : kLinuxFallbackSimplifiedChinese) names.add (n);
        else if (language == 2)
            for (auto* n : kLinuxFallbackTraditionalChinese) names.add (n);
        else
            for (auto* n : kLinuxFallbackLatin) names.add (n);

        return names;
    }

    float KgetFontSizeForScaleOption (int option)
    {
        if (option >= 0 && option < (int) std::size (kScaleOfOption))
            return 15.0f * kScaleOfOption[option];
        // An unknown option is sized like option 2 here, while KsetFontScaleType keeps the current
        // scale for it.
        return 15.0f * 0.9f;
    }

    // Only the globals are reset; an existing KLookAndFeel goes on reporting its stored option.
    void KresetFontScale()
    {
        applyFontScale (1.0f);
    }
}
