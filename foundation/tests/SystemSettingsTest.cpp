/*
 * Checks the settings as they stand in memory: their defaults, the fonts chosen for each language,
 * the look-and-feel objects they own and the list of Lua driver ids. The tests share the one
 * object from KgetSystemSettings, which SetUp puts back to its defaults before each of them. Font
 * functions are observed through a fake look-and-feel placed in the settings, which then own it;
 * the fake plays the part of the installed fonts and counts the calls that reach it. Its
 * destruction is counted in a variable of the test, because the fake is gone by the time the count
 * is read.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    /** Records what the settings ask of the look-and-feel; "Arial" and "Liberation Sans" are
        the installed typefaces. */
    class FakeLookAndFeel : public KFontLookAndFeel
    {
    public:
        // The counter must outlive the fake, since the destructor writes to it. Without a counter
        // the destruction goes unrecorded.
        explicit FakeLookAndFeel (int* destroyed = nullptr) : destroyedCount (destroyed) {}
        ~FakeLookAndFeel() override { if (destroyedCount != nullptr) ++*destroyedCount; }

        const juce::StringArray& KgetInstalledFontNames() const override { return installed; }
        const juce::String& KgetDefaultFontTypeFaceName() const override { return current; }
        int KgetFontScaleType() const override { return option; }
        void KsetFontScaleType (int o) override { option = o; ++scaleCalls; }

        bool KsetDefaultFontTypeFaceName (const juce::String& name) override
        {
            // Counts the request before judging it, so a refused name counts too. A name that is
            // not installed leaves the current typeface as it was.
            ++nameCalls;
            if (! installed.contains (name))
                return false;
            current = name;
            return true;
        }

        bool kpickPerferredFonts() override
        {
            // A failed pick changes nothing. A successful one gives "Arial" and size option 2,
            // which differs from the initial 1, so a test can see that the size was taken over as
            // well.
            if (! pickSucceeds)
                return false;
            current = "Arial";
            option = 2;
            return true;
        }

        juce::StringArray installed { "Arial", "Liberation Sans" };
        juce::String current;
        int option = 1;
        int scaleCalls = 0;
        int nameCalls = 0;
        bool pickSucceeds = true;
        int* destroyedCount;
    };

    /** Starts from the defaults as the first access gives them with the test's HOME. */
    class SystemSettings : public ::testing::Test
    {
    protected:
        void SetUp() override { KUtility::KinitializeSystemSettings(); }

        static KSystemSettings& settings() { return KUtility::KgetSystemSettings(); }

        FakeLookAndFeel& installFake()
        {
            auto fake = std::make_unique<FakeLookAndFeel>();
            // The reference is taken before the pointer is moved. Moving passes on ownership but
            // leaves the object where it is, so the reference stays good until the settings drop
            // or replace their look-and-feel.
            auto& ref = *fake;
            settings().lookAndFeel = std::move (fake);
            return ref;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KTemporaryAppData appData;
    };

    /** The settings' lines of the process-state description: every field. */
    juce::StringArray describedSettings()
    {
        juce::StringArray lines;
        // The lines keep the order of the description, so the same index stands for the same field
        // in two calls. The comparison of all fields below depends on this.
        for (const auto& line : KTest::KdescribeProcessState())
            if (line.startsWith ("settings."))
                lines.add (line);
        return lines;
    }
}

TEST_F (SystemSettings, DefaultsAfterTheFirstAccess)
{
    auto& s = settings();
    EXPECT_TRUE (s.displayStartup);
    EXPECT_TRUE (s.fullParamRead);
    EXPECT_EQ (1, s.region);
    EXPECT_EQ (3, s.offlineTolerance);
    EXPECT_EQ (5, s.thirdPartyPeriodicRead);
    EXPECT_EQ (0, s.dspPeriodicRead);
    EXPECT_EQ (0, s.language);
    EXPECT_EQ ("4.6.6", s.appVersion);
    // The expected folder is asked for at run time, because the home directory depends on the
    // environment the test runs in.
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userHomeDirectory), s.lastBrowseFolder);

    for (bool flag : { s.superUser, s.factoryMode, s.supportMode, s.noNetworkInterface, s.advanceManagement,
                       s.skipDante, s.logToFile.load(), s.logDspDebug, s.advanceProperty, s.modified.load() })
        EXPECT_FALSE (flag);

    for (int i = 0; i < kNumLanguages; ++i)
    {
        EXPECT_EQ (1, s.fontSize[(size_t) i]);
        EXPECT_TRUE (s.selectedFont[(size_t) i].isEmpty());
    }
    for (const auto& recent : s.recentProjects)
        EXPECT_TRUE (recent.isEmpty());
    EXPECT_EQ (nullptr, s.systemDeviceID);
}

TEST_F (SystemSettings, InitializingAgainPutsEveryFieldBackToItsDefault)
{
    const auto defaults = describedSettings();

    int destroyed = 0;
    auto& s = settings();
    s.systemDeviceID = std::make_unique<KCalvoriaDeviceID>();
    s.webBrowserEnabled = s.modified = s.superUser = s.factoryMode = s.supportMode = true;
    s.noNetworkInterface = s.advanceManagement = s.skipDante = s.logDspDebug = true;
    s.nativeControlStringEnabled = s.advanceProperty = true;
    // These two start as true, so here false is the value that differs from the default.
    s.displayStartup = s.fullParamRead = false;
    s.logToFile = true;
    s.language = 4;
    s.region = 7;
    s.appDataFolder = s.userDirectory = "/tmp/elsewhere";
    s.appName = "Name";
    s.appTitle = "Title";
    s.appVersion = "0.1";
    s.lastUsedIP = "10.0.0.1";
    s.lastUsedMAC = "00-11-22-33-44-55";
    s.lastControlWidth = 640;
    s.lastControlHeight = 480;
    s.recentProjects[3] = "/tmp/p.pjxml";
    s.calvoriaBrandTreeState = s.calvoriaTypeTreeState = s.dspTreeState = s.ctlTreeState = s.controlTreeState = "1,2";
    s.localIPAddresses = { "10.0.0.1" };
    s.editingSimplifyCount = 40;
    s.offlineTolerance = 12;
    s.dspPeriodicRead = 2;
    s.thirdPartyPeriodicRead = 60;
    s.selectedFont[2] = "Arial";
    s.fontSize[2] = 5;
    s.lookAndFeel = std::make_unique<FakeLookAndFeel> (&destroyed);
    s.tapviewLookAndFeel = std::make_unique<KSharedLookAndFeel>();
    s.tapviewSmallLabelLookAndFeel = std::make_unique<KSharedLookAndFeel>();
    s.tapviewMediumLabelLookAndFeel = std::make_unique<KSharedLookAndFeel>();
    s.tapviewLargeLabelLookAndFeel = std::make_unique<KSharedLookAndFeel>();
    s.luaDriverListVersion = "3";
    s.luaDriverIds = { 4000001 };
    s.lastBrowseFolder = juce::File ("/tmp");
    // Equal sizes are needed before the loop may use one index for both lists.
    ASSERT_EQ (defaults.size(), describedSettings().size());
    // Guards the test itself: a field that appears in the description but is not changed above
    // would pass the later comparison without proof. When a field is added to the description, it
    // must also be given another value above.
    for (int i = 0; i < defaults.size(); ++i)
        EXPECT_NE (defaults[i], describedSettings()[i]) << "the test leaves this field unchanged";

    KUtility::KinitializeSystemSettings();
    EXPECT_EQ (defaults, describedSettings());
    // Putting the defaults back must also delete the look-and-feel that the settings owned, and
    // exactly once.
    EXPECT_EQ (1, destroyed);
}

TEST_F (SystemSettings, LaterAccessesKeepTheValues)
{
    settings().region = 6;
    settings().recentProjects[0] = "/tmp/a.pjxml";
    // The getter must hand out the same object each time and must not set the defaults again, or
    // the region of 6 would be back at 1.
    EXPECT_EQ (6, KUtility::KgetSystemSettings().region);
    EXPECT_EQ ("/tmp/a.pjxml", KUtility::KgetSystemSettings().recentProjects[0]);
}

TEST_F (SystemSettings, DefaultsSetTheThreeTableLanguagesToEnglish)
{
    // The three table languages are globals beside the settings object. They are moved to 3 first,
    // since they could already be 0 and the test would then show nothing.
    KUtility::KsetTextLanguage (3);
    KUtility::KsetMessageLanguage (3);
    KUtility::KsetShortTextLanguage (3);
    KUtility::KinitializeSystemSettings();
    EXPECT_EQ (0, gTextLanguage.load());
    EXPECT_EQ (0, gMessageLanguage.load());
    EXPECT_EQ (0, gShortTextLanguage.load());
}

TEST_F (SystemSettings, LanguageOutsideTheColumnsCountsAsEnglish)
{
    // -1 and 7 lie just outside the valid range of 0 to 6. The field can hold such a value when it
    // is assigned directly, so the index has to be brought to 0 wherever it selects a font slot,
    // or the arrays would be read outside their bounds.
    for (int stored : { -1, 7, 1000 })
    {
        settings().language = stored;
        settings().selectedFont[0] = "Arial";
        EXPECT_EQ (0, settings().KgetLanguageIndex());
        EXPECT_EQ ("Arial", KUtility::KgetLanguageFontName());
        EXPECT_EQ (1, KUtility::KgetLanguageFontSize());
    }
    settings().language = 6;
    EXPECT_EQ (6, settings().KgetLanguageIndex());
}

TEST_F (SystemSettings, FontSettersNeedALookAndFeel)
{
    // Both values differ from the stored ones, so it is the missing look-and-feel that makes the
    // setters refuse. They must do so before they store anything or set the modified flag.
    EXPECT_FALSE (KUtility::KsetLanguageFontName ("Arial"));
    EXPECT_FALSE (KUtility::KsetLanguageFontSize (3));
    EXPECT_TRUE (KUtility::KgetInstalledFontNames().isEmpty());
    EXPECT_TRUE (settings().selectedFont[0].isEmpty());
    EXPECT_EQ (1, settings().fontSize[0]);
    EXPECT_FALSE (settings().modified);
}

TEST_F (SystemSettings, FontNameIsRefusedWhenEmptyOrUnchanged)
{
    auto& fake = installFake();
    settings().language = 3;

    EXPECT_FALSE (KUtility::KsetLanguageFontName (""));
    EXPECT_TRUE (KUtility::KsetLanguageFontName ("Arial"));
    EXPECT_EQ ("Arial", settings().selectedFont[3]);
    EXPECT_TRUE (settings().modified);

    settings().modified = false;
    EXPECT_FALSE (KUtility::KsetLanguageFontName ("Arial"));
    EXPECT_FALSE (settings().modified);
    // Of the three calls so far only the accepted one reached the look-and-feel; the empty and the
    // repeated name were turned away before it.
    EXPECT_EQ (1, fake.nameCalls);

    // A typeface that is not installed is still remembered for the language.
    EXPECT_TRUE (KUtility::KsetLanguageFontName ("Missing Sans"));
    EXPECT_EQ ("Missing Sans", settings().selectedFont[3]);
    EXPECT_EQ ("Arial", fake.current);
    EXPECT_EQ (juce::StringArray ({ "Arial", "Liberation Sans" }), KUtility::KgetInstalledFontNames());
}

TEST_F (SystemSettings, FontSizeIsAppliedWhenChanged)
{
    auto& fake = installFake();
    // Size 1 is already stored for language 0, so the call is refused and the look-and-feel is not
    // asked to scale again.
    EXPECT_FALSE (KUtility::KsetLanguageFontSize (1));
    EXPECT_EQ (0, fake.scaleCalls);

    EXPECT_TRUE (KUtility::KsetLanguageFontSize (4));
    EXPECT_EQ (4, settings().fontSize[0]);
    EXPECT_EQ (4, fake.option);
    EXPECT_TRUE (settings().modified);
}

TEST_F (SystemSettings, PickingThePreferredFontRecordsItForTheLanguage)
{
    auto& fake = installFake();
    settings().language = 5;

    // The function returns nothing, so its effect is read from the slot of language 5, which
    // receives the typeface and the size option that the look-and-feel holds after the pick.
    KUtility::KpickPreferredLanguageFont();
    EXPECT_EQ ("Arial", settings().selectedFont[5]);
    EXPECT_EQ (2, settings().fontSize[5]);
    EXPECT_TRUE (settings().modified);

    settings().modified = false;
    // The slot is emptied so that a name recorded in spite of the failed pick would show. "Arial"
    // from the first pick would hide it.
    settings().selectedFont[5] = {};
    fake.pickSucceeds = false;
    KUtility::KpickPreferredLanguageFont();
    EXPECT_TRUE (settings().selectedFont[5].isEmpty());
    EXPECT_FALSE (settings().modified);
}

TEST_F (SystemSettings, ReleaseDeletesOwnedObjectsOnce)
{
    int destroyed = 0;
    settings().lookAndFeel = std::make_unique<FakeLookAndFeel> (&destroyed);
    settings().systemDeviceID = std::make_unique<KCalvoriaDeviceID>();

    KUtility::KreleaseSystemSettingsObjects();
    EXPECT_EQ (1, destroyed);
    EXPECT_EQ (nullptr, settings().lookAndFeel);
    EXPECT_EQ (nullptr, settings().systemDeviceID);

    // The first call left both pointers null, so a second one finds nothing to delete and the
    // count stays at 1.
    KUtility::KreleaseSystemSettingsObjects();
    EXPECT_EQ (1, destroyed);
}

TEST_F (SystemSettings, LuaDriverIdsAreMergedInOrderWithoutRepeats)
{
    settings().luaDriverIds = { 7, 3, 7, 9 };
    juce::Array<int> target { 9, 1 };

    // The target keeps its own entries in front. From 7, 3, 7, 9 the first 7 and the 3 are
    // appended, while the second 7 and the 9 are already there, which gives 9, 1, 7, 3.
    KUtility::KcopyLuaDriverIdsTo (target);
    EXPECT_EQ ((juce::Array<int> { 9, 1, 7, 3 }), target);
}

TEST_F (SystemSettings, LookAndFeelsComeFromTheInstalledFactory)
{
    // An empty factory has no functions to call, so creation answers false and the settings stay
    // without a look-and-feel.
    KUtility::KsetLookAndFeelFactory ({});
    EXPECT_FALSE (KUtility::KcreateLookAndFeels());
    EXPECT_EQ (nullptr, settings().lookAndFeel);

    // Only two of the factory's functions are filled in. Creation still answers true, and the
    // large label look-and-feel, which has no maker here, stays null.
    KLookAndFeelFactory factory;
    factory.makeApplication = [] { return std::make_unique<FakeLookAndFeel>(); };
    factory.makeTapview = [] { return std::make_unique<KSharedLookAndFeel>(); };
    KUtility::KsetLookAndFeelFactory (factory);

    EXPECT_TRUE (KUtility::KcreateLookAndFeels());
    EXPECT_NE (nullptr, settings().lookAndFeel);
    EXPECT_NE (nullptr, settings().tapviewLookAndFeel);
    EXPECT_EQ (nullptr, settings().tapviewLargeLabelLookAndFeel);
    // Takes the factory out again so that these functions do not serve a later test in the same
    // process.
    KUtility::KsetLookAndFeelFactory ({});
}
