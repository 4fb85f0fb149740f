/*
 * Exercises the application's start-up against a temporary HOME: making the data folder, loading
 * Settings.xml, moving a refused settings file aside, and matching the recorded font to the
 * look-and-feel. Most tests first put the folder, the settings file or a look-and-feel factory in
 * place, then call start(), and read the outcome from the one settings object that
 * KgetSystemSettings hands out. That order matters, because start() is the step that picks up what
 * was prepared. Two further tests leave start() out and set the data folder directly, to check how
 * file names are resolved against it, the second of them while other threads do the lookups.
 */
#include "foundation/KAppFolders.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    /** A look-and-feel with "Arial" and "Liberation Sans" installed that counts what the
        start-up asks of it. */
    class CountingLookAndFeel : public KFontLookAndFeel
    {
    public:
        const juce::StringArray& KgetInstalledFontNames() const override { return installed; }
        const juce::String& KgetDefaultFontTypeFaceName() const override { return current; }
        int KgetFontScaleType() const override { return option; }
        // Only calls through this setter are counted; a size that kpickPerferredFonts writes
        // straight into option leaves scaleCalls as it was.
        void KsetFontScaleType (int o) override { option = o; ++scaleCalls; }

        bool KsetDefaultFontTypeFaceName (const juce::String& name) override
        {
            // Counted before the name is checked, so a refused request shows up too: "Gone Sans"
            // gives nameCalls 1 while current keeps its old value.
            ++nameCalls;
            if (! installed.contains (name))
                return false;
            current = name;
            return true;
        }

        // Stands in for a successful or failed search for a preferred font. Success sets typeface
        // and size together, bypassing both counted setters; failure changes neither, so a test
        // can tell a picked font from a requested one.
        bool kpickPerferredFonts() override
        {
            ++pickCalls;
            if (! pickSucceeds)
                return false;
            current = "Arial";
            // Differs from the starting option 1 used by the font cases, so a recorded size of 2
            // can only have come from the pick.
            option = 2;
            return true;
        }

        juce::StringArray installed { "Arial", "Liberation Sans" };
        juce::String current;
        int option = 1;
        bool pickSucceeds = true;
        int scaleCalls = 0, nameCalls = 0, pickCalls = 0;
    };

    // Fixture whose helpers all work on the same process-wide settings, so a test that changes
    // them outside start() either relies on stateReset or puts the old value back itself.
    class AppFolders : public ::testing::Test
    {
    protected:
        static KSystemSettings& settings() { return KUtility::KgetSystemSettings(); }

        /** Where the framework's settings-file rule puts the data folder under the test HOME. */
        juce::File expectedFolder() const { return appData.KgetHome().getChildFile (".VostraConsole/VostraConsole"); }

        // The result is true only when the data folder was not there before; the two flags arrive
        // as nativeControlStringEnabled and webBrowserEnabled, and differ so that swapping them
        // would be noticed.
        static bool start() { return KUtility::KinitializeAppFolders ("VostraConsole", "Vostra Console", true, false); }

        // The attributes are joined directly to the element name, so a non-empty string must begin
        // with a space.
        void writeSettings (const juce::String& attributes)
        {
            expectedFolder().getChildFile ("Settings.xml")
                .replaceWithText ("<KELVAN><SYSTEM_SETTINGS" + attributes + "/></KELVAN>", false, false, nullptr);
        }

        /** Installs a factory whose application look-and-feel starts with this typeface and
            size option; the object made is returned through made. */
        void installFactory (const juce::String& current, int option, bool pickSucceeds)
        {
            KLookAndFeelFactory factory;
            // Captures by copy, because the factory keeps the lambda beyond this function, when
            // references to the parameters would no longer hold.
            factory.makeApplication = [=]
            {
                auto lookAndFeel = std::make_unique<CountingLookAndFeel>();
                lookAndFeel->current = current;
                lookAndFeel->option = option;
                lookAndFeel->pickSucceeds = pickSucceeds;
                return lookAndFeel;
            };
            factory.makeTapview = [] { return std::make_unique<KSharedLookAndFeel>(); };
            KUtility::KsetLookAndFeelFactory (factory);
        }

        // Dereferences lookAndFeel, so a test must first assert that it is not null; the cast
        // throws if the object is of another type.
        static CountingLookAndFeel& made() { return dynamic_cast<CountingLookAndFeel&> (*settings().lookAndFeel); }

        // Declared before appData, so it is constructed first and destroyed last.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KTemporaryAppData appData;
    };
}

TEST_F (AppFolders, FirstStartMakesTheDataFolderAndItsSubFolders)
{
    ASSERT_FALSE (expectedFolder().exists());
    EXPECT_TRUE (start());

    const auto& s = settings();
    EXPECT_EQ (expectedFolder().getFullPathName(), s.appDataFolder);
    EXPECT_EQ (s.appDataFolder, s.userDirectory);
    EXPECT_FALSE (s.appDataFolder.Kget().endsWithChar ('.') || s.appDataFolder.Kget().endsWithChar ('/'));
    EXPECT_EQ ("VostraConsole", s.appName);
    EXPECT_EQ ("Vostra Console", s.appTitle);
    EXPECT_TRUE (s.nativeControlStringEnabled);
    EXPECT_FALSE (s.webBrowserEnabled);

    // The empty name resolves to the data folder itself, so the loop covers the folder and its
    // four sub-folders.
    for (const char* name : { "", "FirmwareCache", "Presets", "DSPDesignTemplate", "LuaDriverCache" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (expectedFolder().getChildFile (name).isDirectory());
    }
}

TEST_F (AppFolders, LaterStartsAreNoFirstStartEvenWhenASubFolderIsMadeAgain)
{
    ASSERT_TRUE (start());
    EXPECT_FALSE (start());

    // Removing a sub-folder but not the data folder shows that the first-start result hangs on the
    // data folder alone, while the missing part is still repaired.
    ASSERT_TRUE (expectedFolder().getChildFile ("Presets").deleteRecursively());
    EXPECT_FALSE (start());
    EXPECT_TRUE (expectedFolder().getChildFile ("Presets").isDirectory());
}

TEST_F (AppFolders, FileWhereASubFolderBelongsIsLeftAlone)
{
    ASSERT_TRUE (expectedFolder().createDirectory().wasOk());
    const auto blocker = expectedFolder().getChildFile ("LuaDriverCache");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    // The blocked sub-folder must not stop the others from being made; the result is false because
    // the data folder already existed.
    EXPECT_FALSE (start());
    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_TRUE (expectedFolder().getChildFile ("Presets").isDirectory());
}

TEST_F (AppFolders, StoredSettingsAreLoadedAndTheTablesSwitchLanguage)
{
    expectedFolder().createDirectory();
    writeSettings (" LANGUAGE=\"4\" REGION=\"2\" RECENT_0=\"/shows/a.pjxml\"");
    // Set beforehand so that the later check proves that loading clears the flag, not merely that
    // it was clear from the start.
    settings().modified = true;

    EXPECT_FALSE (start());
    EXPECT_EQ (4, settings().language);
    EXPECT_EQ (2, settings().region);
    EXPECT_EQ ("/shows/a.pjxml", settings().recentProjects[0]);
    EXPECT_FALSE (settings().modified);
    EXPECT_EQ (4, gTextLanguage.load());
    EXPECT_EQ (4, gMessageLanguage.load());
    EXPECT_EQ (4, gShortTextLanguage.load());
}

TEST_F (AppFolders, WithoutALookAndFeelFactoryStartUpStillCompletes)
{
    expectedFolder().createDirectory();
    writeSettings (" SELECTED_FONT_0=\"Arial\" FONT_SIZE_0=\"3\"");

    EXPECT_FALSE (start());
    EXPECT_EQ (nullptr, settings().lookAndFeel);
    EXPECT_EQ (nullptr, settings().tapviewLookAndFeel);
    EXPECT_EQ ("Arial", settings().selectedFont[0]);
    EXPECT_EQ (3, settings().fontSize[0]);
}

TEST_F (AppFolders, RecordedFontIsReconciledWithTheLookAndFeel)
{
    // One row gives the stored attributes and the look-and-feel's starting state, then what both
    // sides must hold afterwards and how many setter calls that may take.
    struct Case
    {
        const char* what;
        const char* stored;        // attributes of language 5
        const char* current;       // typeface the look-and-feel starts with
        bool pickSucceeds;
        const char* recordedName;  // afterwards
        int recordedSize;
        const char* usedName;      // typeface of the look-and-feel afterwards
        int usedOption;
        int nameCalls, scaleCalls;
    };

    // Take "recorded font missing": "Gone Sans" is requested and refused (one name call), the pick
    // sets Arial with option 2, and the recorded size 3 differs from 2, so one scale call follows.
    // Without a preferred font the typeface stays empty and the record keeps "Gone Sans", so the
    // user's choice is not lost, yet size 3 is still applied.
    const Case cases[] = {
        { "nothing recorded, a preferred font installed", "", "", true, "Arial", 2, "Arial", 2, 0, 0 },
        { "nothing recorded, no preferred font installed", "", "", false, "", 1, "", 1, 0, 0 },
        { "recorded font in use, other size", " SELECTED_FONT_5=\"Arial\" FONT_SIZE_5=\"4\"", "Arial", true,
          "Arial", 4, "Arial", 4, 0, 1 },
        { "recorded font in use, same size", " SELECTED_FONT_5=\"Arial\" FONT_SIZE_5=\"1\"", "Arial", true,
          "Arial", 1, "Arial", 1, 0, 0 },
        { "recorded font installed but not in use", " SELECTED_FONT_5=\"Liberation Sans\" FONT_SIZE_5=\"1\"", "Arial",
          true, "Liberation Sans", 1, "Liberation Sans", 1, 1, 0 },
        { "recorded font missing", " SELECTED_FONT_5=\"Gone Sans\" FONT_SIZE_5=\"3\"", "", true,
          "Arial", 3, "Arial", 3, 1, 1 },
        { "recorded font missing, no preferred font", " SELECTED_FONT_5=\"Gone Sans\" FONT_SIZE_5=\"3\"", "", false,
          "Gone Sans", 3, "", 3, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The settings outlive one pass of the loop, so they are set up anew before each row.
        KUtility::KinitializeSystemSettings();
        expectedFolder().createDirectory();
        writeSettings (juce::String (" LANGUAGE=\"5\"") + c.stored);
        // The option starts at 1 in each row, which is why a stored size of 1 needs no scale call
        // and a stored 4 needs one.
        installFactory (c.current, 1, c.pickSucceeds);

        start();
        // An assertion that ends the test, since made() below would otherwise dereference null.
        ASSERT_NE (nullptr, settings().lookAndFeel);
        EXPECT_NE (nullptr, settings().tapviewLookAndFeel);

        EXPECT_EQ (juce::String (c.recordedName), settings().selectedFont[5]);
        EXPECT_EQ (c.recordedSize, settings().fontSize[5]);
        EXPECT_EQ (juce::String (c.usedName), made().current);
        EXPECT_EQ (c.usedOption, made().option);
        EXPECT_EQ (c.nameCalls, made().nameCalls);
        EXPECT_EQ (c.scaleCalls, made().scaleCalls);

        // Other languages are not touched, and nothing is saved yet.
        EXPECT_TRUE (settings().selectedFont[0].isEmpty());
        EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (expectedFolder()));
    }
}

TEST_F (AppFolders, AppDataFileIsEmptyWithoutAnAbsoluteFolderOrForANameLeadingOut)
{
    const auto folder = appData.KgetAppDataFolder();
    // Names are judged by where they end up, not by whether they contain "..": "a/../b.xml" stays
    // inside and is accepted, while in "ConfigXML/../../outside.xml" the second ".." leaves the
    // folder. "." is refused because it names the folder itself.
    struct Case { const char* folder; const char* name; const char* expected; };
    // "@" stands for the temporary data folder; an empty expectation means no file.
    const Case cases[] = {
        { "@", "Settings.xml", "@/Settings.xml" },
        { "@", "ConfigXML/Custom.xml", "@/ConfigXML/Custom.xml" },
        { "@", "a/../b.xml", "@/b.xml" },
        { "", "Settings.xml", "" },
        { "relative/folder", "Settings.xml", "" },
        { ".", "Settings.xml", "" },
        { "@", "", "" },
        { "@", "../outside.xml", "" },
        { "@", "ConfigXML/../../outside.xml", "" },
        { "@", "/etc/passwd", "" },
        { "@", "..", "" },
        { "@", ".", "" },
    };

    const auto previous = settings().appDataFolder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.folder) + " | " + c.name);
        settings().appDataFolder = juce::String (c.folder).replace ("@", folder.getFullPathName());
        // An expected empty string matches the path of a default juce::File, which is how a
        // refusal is reported.
        EXPECT_EQ (juce::String (c.expected).replace ("@", folder.getFullPathName()),
                   KUtility::KgetAppDataFile (c.name).getFullPathName());
    }
    settings().appDataFolder = previous;
}

// The files of the data folder are also found on other threads (the services' file requests,
// the known-device list on the network tick, the logger) while the message thread may set the
// folder anew: every one is found in one whole folder, the former or the new one.
TEST_F (AppFolders, AppDataFilesAreFoundOnOtherThreadsWhileTheFolderIsSet)
{
    // Neither folder is created, as only the resulting paths are compared.
    const auto first = appData.KgetAppDataFolder().getChildFile ("first").getFullPathName();
    const auto second = appData.KgetAppDataFolder().getChildFile ("second").getFullPathName();
    const auto previous = settings().appDataFolder;
    settings().appDataFolder = first;

    std::atomic<bool> stop { false };
    std::atomic<int> found { 0 }, wrong { 0 };
    std::vector<std::thread> users;
    for (int t = 0; t < 3; ++t)
        users.emplace_back ([&]
        {
            while (! stop.load())
            {
                const auto path = KUtility::KgetAppDataFile ("Settings.xml").getFullPathName();
                // A path mixed from both folders, or an empty one, matches neither string and is
                // counted as wrong.
                if (path != first + "/Settings.xml" && path != second + "/Settings.xml")
                    ++wrong;
                ++found;
            }
        });

    const auto end = juce::Time::getMillisecondCounter() + 10000;
    // Makes at least 2000 switches, then goes on until the readers have done 2000 lookups or ten
    // seconds have passed, so slow threads get their share without the test hanging.
    for (int i = 0; i < 2000 || (found.load() < 2000 && juce::Time::getMillisecondCounter() < end); ++i)
        settings().appDataFolder = (i % 2 == 0) ? second : first;
    // The readers use this function's locals by reference, so they are stopped and joined before
    // the counters are judged and the locals go away.
    stop = true;
    for (auto& user : users)
        user.join();

    // Without enough lookups, a count of zero wrong paths would prove nothing.
    EXPECT_LE (2000, found.load());
    EXPECT_EQ (0, wrong.load());
    settings().appDataFolder = previous;
}

// A settings file that the start-up refuses is moved aside under a name that says so before
// anything can replace it, and the start-up says so in one log line. A file refused at a later
// start does not take the place of the copy kept before. Before, the next save wrote the
// defaults over the only copy of the user's preferences.
TEST_F (AppFolders, ARefusedSettingsFileIsKeptAndTheStartUpSaysSoOnce)
{
    // The log capture brings its own application data, so the folder below is taken from it and
    // not from expectedFolder().
    KTest::KLogCapture log (1);
    const auto folder = log.KgetAppData().KgetHome().getChildFile (".VostraConsole/VostraConsole");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Settings.xml");

    struct Case { const char* what; const char* text; const char* keptAs; };
    // The rows share one folder and depend on their order: each kept copy stays, so the next
    // refused file gets the next free suffix. The second row is well-formed XML that is refused
    // only for lacking SYSTEM_SETTINGS.
    const Case cases[] = {
        { "cut short", "<KELVAN><SYSTEM_SETTINGS REGION=\"4\"></SYSTEM_SETTI", "Settings.xml.refused" },
        { "without its element", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/></KELVAN>", "Settings.xml.refused-2" },
        { "not XML at all", "\x01\x02 settings", "Settings.xml.refused-3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.replaceWithText (c.text, false, false, nullptr));
        // The log grows over the rows, so the check is on the increase: exactly one more line.
        const int linesBefore = log.KcountLines ("was refused");

        start();
        EXPECT_EQ (linesBefore + 1, log.KcountLines ("was refused")) << log.KgetText();
        EXPECT_TRUE (log.Kcontains (juce::String ("kept as ") + c.keptAs));
        // The refused file must be moved, not copied, leaving its place free for the save below.
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (juce::String (c.text), folder.getChildFile (c.keptAs).loadFileAsString());

        // The next save writes the defaults beside the kept copy, which stays.
        EXPECT_TRUE (KUtility::KsaveSystemSettings());
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (juce::String (c.text), folder.getChildFile (c.keptAs).loadFileAsString());
    }

    // The file the console wrote reads at the next start without a word.
    const int linesBefore = log.KcountLines ("was refused");
    start();
    EXPECT_EQ (linesBefore, log.KcountLines ("was refused"));
    EXPECT_TRUE (file.existsAsFile());
}
