/*
 * Holds the process-wide settings object, gives it its defaults and passes font choices on to the
 * look-and-feel it owns. The first access constructs the object and then runs the initialisation,
 * with a flag that lets the nested accesses straight through. The look-and-feels come from a
 * factory that must be set before they are created; until they exist, the functions that change a
 * font do nothing. Those functions work on the slot of the current language and mark the settings
 * as modified, but do not save them.
 */
#include "foundation/KSystemSettings.h"

#include "foundation/KLocalizedText.h"

namespace
{
    // Tells whether the defaults have been started on, not whether the object exists; the object's
    // own construction is handled by the local static in KgetSystemSettings.
    std::atomic<bool> settingsInitialised { false };

    KLookAndFeelFactory& lookAndFeelFactory()
    {
        // A local static, so the factory exists whenever it is first asked for, even while other
        // static objects are still being constructed.
        static KLookAndFeelFactory factory;
        return factory;
    }
}

KSystemSettings::KSystemSettings() = default;
KSystemSettings::~KSystemSettings() = default;

int KSystemSettings::KgetLanguageIndex() const noexcept
{
    // Checked at each call because language is a public field that can be given any value: 9 or -1
    // yields column 0.
    return (language >= 0 && language < kNumLanguages) ? language : 0;
}

namespace KUtility
{
    KSystemSettings& KgetSystemSettings()
    {
        // Fully constructed before the flag is tested, so the nested call from
        // KinitializeSystemSettings gets this object and does not enter its construction again.
        static KSystemSettings settings;

        if (! settingsInitialised.load())
            KinitializeSystemSettings();

        return settings;
    }

    void KinitializeSystemSettings()
    {
        // Set first, so that accesses made from inside the following steps do not start again.
        settingsInitialised = true;
        auto& s = KgetSystemSettings();

        // The owned objects go first, in the order of their release.
        KreleaseSystemSettingsObjects();

        s.superUser = false;
        s.factoryMode = false;
        s.supportMode = false;
        s.noNetworkInterface = false;
        s.advanceManagement = false;
        s.skipDante = false;
        s.logToFile = false;
        s.logDspDebug = false;
        // The member initialiser says false. Here and for offlineTolerance, fullParamRead,
        // thirdPartyPeriodicRead, region and the font sizes, the value set in this function is the
        // one that counts.
        s.displayStartup = true;

        s.language = 0;
        s.offlineTolerance = 3;
        s.dspPeriodicRead = 0;
        s.fullParamRead = true;
        s.thirdPartyPeriodicRead = 5;
        s.region = 1;

        s.appVersion = "4.6.6";

        for (int i = 0; i < kNumLanguages; ++i)
        {
            s.selectedFont[(size_t) i] = {};
            s.fontSize[(size_t) i] = 1;
        }

        // Setting the field does not reach the text tables by itself; these three calls pass the
        // language on, so they come after it has been set.
        KsetMessageLanguage (s.language);
        KsetTextLanguage (s.language);
        KsetShortTextLanguage (s.language);

        for (auto& recent : s.recentProjects)
            recent = {};

        s.advanceProperty = false;
        s.calvoriaBrandTreeState = {};
        s.calvoriaTypeTreeState = {};
        s.dspTreeState = {};
        s.ctlTreeState = {};
        s.controlTreeState = {};

        s.lastBrowseFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

        // The fields that their owners set later keep the values of construction. At the first
        // access they have them already; set here, every later call (tests start from it)
        // leaves every field at its default too.
        s.webBrowserEnabled = false;
        s.modified = false;
        s.nativeControlStringEnabled = false;
        s.appDataFolder = {};
        s.userDirectory = {};
        s.appName = {};
        s.appTitle = {};
        s.lastUsedIP = {};
        s.lastUsedMAC = {};
        s.lastControlWidth = 0;
        s.lastControlHeight = 0;
        s.localIPAddresses = {};
        s.editingSimplifyCount = 0;
        s.luaDriverListVersion = {};
        s.luaDriverIds.clear();
    }

    // Each reset leaves a null pointer, so a repeated call has nothing left to delete. Until
    // KcreateLookAndFeels runs again, the font setters return false.
    void KreleaseSystemSettingsObjects()
    {
        auto& s = KgetSystemSettings();
        s.systemDeviceID.reset();
        s.lookAndFeel.reset();
        s.tapviewLookAndFeel.reset();
        s.tapviewSmallLabelLookAndFeel.reset();
        s.tapviewMediumLabelLookAndFeel.reset();
        s.tapviewLargeLabelLookAndFeel.reset();
    }

    // The reference points into the settings and shows later changes to that entry; copy the text
    // to keep the present name.
    const juce::String& KgetLanguageFontName()
    {
        auto& s = KgetSystemSettings();
        return s.selectedFont[(size_t) s.KgetLanguageIndex()];
    }

    int KgetLanguageFontSize()
    {
        auto& s = KgetSystemSettings();
        return s.fontSize[(size_t) s.KgetLanguageIndex()];
    }

    juce::StringArray KgetInstalledFontNames()
    {
        auto& s = KgetSystemSettings();
        return s.lookAndFeel != nullptr ? s.lookAndFeel->KgetInstalledFontNames() : juce::StringArray();
    }

    bool KsetLanguageFontName (const juce::String& name)
    {
        auto& s = KgetSystemSettings();
        auto& entry = s.selectedFont[(size_t) s.KgetLanguageIndex()];

        if (name.isEmpty() || name == entry || s.lookAndFeel == nullptr)
            return false;

        // Stored even when the typeface is not installed: the choice is remembered.
        entry = name;
        s.lookAndFeel->KsetDefaultFontTypeFaceName (name);
        s.modified = true;
        return true;
    }

    bool KsetLanguageFontSize (int option)
    {
        auto& s = KgetSystemSettings();
        auto& entry = s.fontSize[(size_t) s.KgetLanguageIndex()];

        if (option == entry || s.lookAndFeel == nullptr)
            return false;

        entry = option;
        s.lookAndFeel->KsetFontScaleType (option);
        s.modified = true;
        return true;
    }

    void KpickPreferredLanguageFont()
    {
        auto& s = KgetSystemSettings();

        // When nothing was picked, the stored font, its size and the modified flag stay as they
        // were.
        if (s.lookAndFeel == nullptr || ! s.lookAndFeel->kpickPerferredFonts())
            return;

        const auto index = (size_t) s.KgetLanguageIndex();
        // Read back from the look-and-feel, so that the stored name and size agree with what it
        // now uses.
        s.selectedFont[index] = s.lookAndFeel->KgetDefaultFontTypeFaceName();
        s.fontSize[index] = s.lookAndFeel->KgetFontScaleType();
        s.modified = true;
    }

    void KcopyLuaDriverIdsTo (juce::Array<int>& target)
    {
        // With identifiers 3, 5, 3 and a target that holds 5, the target ends as 5, 3.
        for (auto id : KgetSystemSettings().luaDriverIds)
            target.addIfNotAlreadyThere (id);
    }

    void KsetLookAndFeelFactory (KLookAndFeelFactory factory)
    {
        // Takes effect at the next KcreateLookAndFeels; objects already made stay as they are.
        lookAndFeelFactory() = std::move (factory);
    }

    bool KhasLookAndFeelFactory()
    {
        // The application maker alone decides, because KcreateLookAndFeels cannot do without it;
        // the tapview makers are optional.
        return static_cast<bool> (lookAndFeelFactory().makeApplication);
    }

    bool KcreateLookAndFeels()
    {
        const auto& f = lookAndFeelFactory();
        // Returns before any pointer is touched, so look-and-feels made earlier survive.
        if (! f.makeApplication)
            return false;

        auto& s = KgetSystemSettings();
        s.lookAndFeel = f.makeApplication();
        // Each assignment deletes the object from an earlier call. Without its maker a tapview
        // pointer becomes null, so its users must allow for that.
        s.tapviewLookAndFeel = f.makeTapview ? f.makeTapview() : nullptr;
        s.tapviewSmallLabelLookAndFeel = f.makeTapviewSmallLabel ? f.makeTapviewSmallLabel() : nullptr;
        s.tapviewMediumLabelLookAndFeel = f.makeTapviewMediumLabel ? f.makeTapviewMediumLabel() : nullptr;
        s.tapviewLargeLabelLookAndFeel = f.makeTapviewLargeLabel ? f.makeTapviewLargeLabel() : nullptr;
        return true;
    }
}
