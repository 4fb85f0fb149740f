/*
 * Checks how the system settings are saved to and loaded from Settings.xml in a temporary
 * application data folder. A test sets fields of the one settings object that KgetSystemSettings
 * hands out, saves it or writes a file by hand, then loads and compares. The cases cover the exact
 * bytes written, values and documents the reader accepts or refuses, saves that fail or run side
 * by side, and the lists that are saved when they change. A test that puts the fields back to
 * their defaults has to set the data folder again before it loads, because that folder is one of
 * the fields.
 */
#include "foundation/KCheckedAttributes.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // Serves both as the expected start of a saved file and as the start of files written by hand.
    // The byte-exact tests compare it literally, so a change to spacing, attribute order or a
    // value in the written header must be made here as well.
    const juce::String kHeader =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<KELVAN>\n"
        "  <KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"PembraConsole\" XML_APP_VERSION=\"4.6.6\" "
        "XML_OEM_ID=\"9\"></KELVAN_HEADER>\n";

    class SettingsFile : public ::testing::Test
    {
    protected:
        // GoogleTest calls this after the fixture's members are constructed, so the edition is set
        // up when stateReset and appData already exist.
        void SetUp() override { KUtility::KinitializeEditionID(); }

        static KSystemSettings& settings() { return KUtility::KgetSystemSettings(); }

        /** Every field back to its default, then the test's application data folder again, as
            the start-up sets it after the defaults. */
        void reinitialize() const
        {
            // The defaults replace appDataFolder too, so the order matters: setting the folder
            // first would lose it, and the next load would look elsewhere.
            KUtility::KinitializeSystemSettings();
            settings().appDataFolder = appData.KgetAppDataFolder().getFullPathName();
        }

        juce::File file() const { return appData.KgetAppDataFolder().getChildFile ("Settings.xml"); }
        juce::StringArray leftTemporaryFiles() const { return KTest::KleftTemporaryFiles (appData.KgetAppDataFolder()); }

        /** Writes a settings file whose SYSTEM_SETTINGS carries these attributes. */
        void writeSettingsElement (const juce::String& attributes)
        {
            // The attributes follow the element name directly, so a non-empty text has to begin
            // with a space. The two false arguments give UTF-8 without a byte order mark, and
            // nullptr keeps the line feeds as written instead of turning them into JUCE's default
            // line endings.
            file().replaceWithText (kHeader + "<SYSTEM_SETTINGS" + attributes + ">\n</SYSTEM_SETTINGS>\n</KELVAN>",
                                    false, false, nullptr);
        }

        /** Every stored field away from its default, texts holding XML's special characters. */
        static void setEveryStoredField()
        {
            auto& s = settings();
            s.language = 3;
            s.region = 6;
            s.superUser = s.factoryMode = s.supportMode = true;
            // True is the initial value as well, but a file without DISPLAY_STARTUP loads as
            // false, so finding true after a load still proves that the attribute was written and
            // read. The same holds for fullParamRead below.
            s.displayStartup = true;
            s.skipDante = true;
            s.logToFile = true;
            s.logDspDebug = true;
            s.lastUsedIP = "192.168.0.21";
            s.lastUsedMAC = "00-00-00-00-00-65";
            s.lastControlWidth = 1024;
            // A negative size is stored like any other number; zero is the value that is left out.
            s.lastControlHeight = -5;
            s.editingSimplifyCount = 250;
            s.offlineTolerance = 12;
            s.fullParamRead = true;
            s.dspPeriodicRead = 2;
            s.thirdPartyPeriodicRead = 300;
            s.selectedFont[1] = "Noto Sans CJK SC";
            s.fontSize[1] = 4;
            s.selectedFont[3] = "Font \"A\" <&> 'b'";
            // Zero differs from the default size of 1 and is still written, because the pair
            // depends on the font name being set and not on the size.
            s.fontSize[3] = 0;
            s.recentProjects[0] = "/home/u/Shows/R&D \"main\".pjxml";
            // The text holds a two-byte UTF-8 character. It has to pass through fromUTF8, since
            // juce::String expects plain ASCII from an ordinary character pointer.
            s.recentProjects[1] = juce::String::fromUTF8 ("/home/u/Shows/Caf\xc3\xa9 <2>.pjxml");
            // Slots 2 to 8 stay empty, so the file must name each entry by its slot: RECENT_9
            // follows RECENT_1 directly and has to return to slot 9, not to slot 2.
            s.recentProjects[9] = "/home/u/last.pjxml";
            s.advanceProperty = true;
            s.calvoriaBrandTreeState = "1,4,<7>";
            s.calvoriaTypeTreeState = "a&b";
            s.dspTreeState = "\"q\"";
            s.controlTreeState = "x'y";
            s.ctlTreeState = "c>d";
        }

        // Members are destroyed in reverse order, so appData goes first and stateReset last.
        // Swapping the two declarations would turn that order round.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KTemporaryAppData appData;
    };

    /** The names of the attributes of the saved SYSTEM_SETTINGS, in file order. */
    juce::StringArray savedAttributeNames (const juce::File& f)
    {
        // The list is empty both for a file that cannot be parsed and for one without the element.
        // A test that expects a name to be absent should therefore also expect another one to be
        // present, or an unreadable file would pass.
        juce::StringArray names;
        const auto document = juce::XmlDocument::parse (f);
        if (document != nullptr)
            if (auto* e = document->getChildByName ("SYSTEM_SETTINGS"))
                for (int i = 0; i < e->getNumAttributes(); ++i)
                    names.add (e->getAttributeName (i));
        return names;
    }
}

TEST_F (SettingsFile, DefaultsAreSavedByteExact)
{
    ASSERT_TRUE (KUtility::KsaveSystemSettings());
    // Flags that are off, zero control sizes, and empty fonts, recent entries and tree states are
    // left out, while LANGUAGE, LAST_USED_IP and DSP_PERIODIC_READ appear even when zero or empty.
    // The spelling OFFLINE_TORANCE belongs to the file format: the reader looks for the same name,
    // so changing it would lose the value in existing files.
    EXPECT_EQ (kHeader
                   + "<SYSTEM_SETTINGS LANGUAGE=\"0\" REGION=\"1\" DISPLAY_STARTUP=\"TRUE\" LAST_USED_IP=\"\" "
                     "LAST_USED_MAC=\"\" CONSOLE_EDITING_SIMPLIFY_COUNT=\"0\" OFFLINE_TORANCE=\"3\" "
                     "FULL_PARAM_READ=\"TRUE\" DSP_PERIODIC_READ=\"0\" DSP_3RD_PARTY_PERIODIC_READ=\"5\">\n"
                     "</SYSTEM_SETTINGS>\n</KELVAN>",
               file().loadFileAsString());
    // A save that succeeds has to clear away the temporary file it worked with.
    EXPECT_EQ (juce::StringArray(), leftTemporaryFiles());
}

TEST_F (SettingsFile, EveryAttributeIsWrittenInItsOrderAndEscaped)
{
    setEveryStoredField();
    ASSERT_TRUE (KUtility::KsaveSystemSettings());

    // The five special characters become entities, so 1,4,<7> is stored as 1,4,&lt;7&gt;, while
    // the accented letter stays as its two UTF-8 bytes. The order of attributes is part of the
    // comparison, and so is the spelling LAST_CONTROL_HEIGTH.
    EXPECT_EQ (kHeader
                   + juce::String::fromUTF8 ("<SYSTEM_SETTINGS LANGUAGE=\"3\" REGION=\"6\" SUPER_USER=\"TRUE\" FACTORY_MODE=\"TRUE\" "
                     "SUPPORT_MODE=\"TRUE\" DISPLAY_STARTUP=\"TRUE\" SKIP_DANTE=\"TRUE\" LOG_TO_FILE=\"TRUE\" "
                     "LOG_DSP_DEBUG=\"TRUE\" LAST_USED_IP=\"192.168.0.21\" LAST_USED_MAC=\"00-00-00-00-00-65\" "
                     "LAST_CONTROL_WIDTH=\"1024\" LAST_CONTROL_HEIGTH=\"-5\" CONSOLE_EDITING_SIMPLIFY_COUNT=\"250\" "
                     "OFFLINE_TORANCE=\"12\" FULL_PARAM_READ=\"TRUE\" DSP_PERIODIC_READ=\"2\" "
                     "DSP_3RD_PARTY_PERIODIC_READ=\"300\" SELECTED_FONT_1=\"Noto Sans CJK SC\" FONT_SIZE_1=\"4\" "
                     "SELECTED_FONT_3=\"Font &quot;A&quot; &lt;&amp;&gt; &apos;b&apos;\" FONT_SIZE_3=\"0\" "
                     "RECENT_0=\"/home/u/Shows/R&amp;D &quot;main&quot;.pjxml\" "
                     "RECENT_1=\"/home/u/Shows/Caf\xc3\xa9 &lt;2&gt;.pjxml\" RECENT_9=\"/home/u/last.pjxml\" "
                     "ADVANCE_PROPERTY=\"TRUE\" SYSTEM_CALVORIA_BRAND_TREE=\"1,4,&lt;7&gt;\" "
                     "SYSTEM_CALVORIA_TYPE_TREE=\"a&amp;b\" DSP_TREE=\"&quot;q&quot;\" CONTROL_TREE=\"x&apos;y\" "
                     "CTL_TREE=\"c&gt;d\">\n"
                     "</SYSTEM_SETTINGS>\n</KELVAN>"),
               file().loadFileAsString());

    juce::String diagnostics;
    const auto verdict = KTest::KcheckWithXmllint (file(), diagnostics);
    // The skip comes after the byte comparison, so a machine without xmllint still checks the text
    // and misses only the second opinion on its form.
    if (verdict == KTest::KXmlLintResult::unavailable)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ (KTest::KXmlLintResult::wellFormed, verdict) << diagnostics;
}

TEST_F (SettingsFile, EveryStoredFieldSurvivesARoundTrip)
{
    setEveryStoredField();
    ASSERT_TRUE (KUtility::KsaveSystemSettings());

    // Without this step the fields would still hold the values set above, and the comparisons
    // would succeed even if the load did nothing.
    reinitialize();
    ASSERT_TRUE (KUtility::KloadSystemSettings());

    const auto& s = settings();
    EXPECT_EQ (3, s.language);
    EXPECT_EQ (6, s.region);
    // The list in braces needs one common type. logToFile is atomic, so it is read with load() to
    // give a plain bool like its neighbours.
    for (bool flag : { s.superUser, s.factoryMode, s.supportMode, s.displayStartup, s.skipDante, s.logToFile.load(),
                       s.logDspDebug, s.fullParamRead, s.advanceProperty })
        EXPECT_TRUE (flag);
    EXPECT_EQ ("192.168.0.21", s.lastUsedIP);
    EXPECT_EQ ("00-00-00-00-00-65", s.lastUsedMAC);
    EXPECT_EQ (1024, s.lastControlWidth);
    EXPECT_EQ (-5, s.lastControlHeight);
    EXPECT_EQ (250, s.editingSimplifyCount);
    EXPECT_EQ (12, s.offlineTolerance);
    EXPECT_EQ (2, s.dspPeriodicRead);
    EXPECT_EQ (300, s.thirdPartyPeriodicRead);
    EXPECT_EQ ("Noto Sans CJK SC", s.selectedFont[1]);
    EXPECT_EQ (4, s.fontSize[1]);
    EXPECT_EQ ("Font \"A\" <&> 'b'", s.selectedFont[3]);
    EXPECT_EQ (0, s.fontSize[3]);
    EXPECT_EQ ("/home/u/Shows/R&D \"main\".pjxml", s.recentProjects[0]);
    EXPECT_EQ (juce::String::fromUTF8 ("/home/u/Shows/Caf\xc3\xa9 <2>.pjxml"), s.recentProjects[1]);
    EXPECT_TRUE (s.recentProjects[2].isEmpty());
    EXPECT_EQ ("/home/u/last.pjxml", s.recentProjects[9]);
    EXPECT_EQ ("1,4,<7>", s.calvoriaBrandTreeState);
    EXPECT_EQ ("a&b", s.calvoriaTypeTreeState);
    EXPECT_EQ ("\"q\"", s.dspTreeState);
    EXPECT_EQ ("x'y", s.controlTreeState);
    EXPECT_EQ ("c>d", s.ctlTreeState);
}

TEST_F (SettingsFile, FontPairIsWrittenOnlyForLanguagesWithAFont)
{
    settings().selectedFont[3] = "DejaVu Sans";
    settings().fontSize[3] = 5;
    settings().fontSize[4] = 2; // no font chosen: not stored
    ASSERT_TRUE (KUtility::KsaveSystemSettings());

    const auto names = savedAttributeNames (file());
    EXPECT_TRUE (names.contains ("SELECTED_FONT_3"));
    // The two names must be neighbours: with SELECTED_FONT_3 at index n, FONT_SIZE_3 has to be at
    // n + 1.
    EXPECT_EQ (names.indexOf ("SELECTED_FONT_3") + 1, names.indexOf ("FONT_SIZE_3"));
    for (const auto& name : names)
    {
        if (name.startsWith ("SELECTED_FONT_") || name.startsWith ("FONT_SIZE_"))
        {
            EXPECT_TRUE (name.endsWith ("_3")) << name;
        }
    }

    reinitialize();
    // A load overwrites and does not merge. The file has no SELECTED_FONT_4, so this name must be
    // gone afterwards, and the size of that language reads as 1 and not as the 2 set before the
    // save.
    settings().selectedFont[4] = "stale";
    ASSERT_TRUE (KUtility::KloadSystemSettings());
    EXPECT_EQ ("DejaVu Sans", settings().selectedFont[3]);
    EXPECT_EQ (5, settings().fontSize[3]);
    EXPECT_TRUE (settings().selectedFont[4].isEmpty());
    EXPECT_EQ (1, settings().fontSize[4]);
}

TEST_F (SettingsFile, ZeroControlSizeIsNotWritten)
{
    // Each dimension is judged by itself: the width of 0 is left out although the height of 7
    // beside it is written.
    settings().lastControlWidth = 0;
    settings().lastControlHeight = 7;
    ASSERT_TRUE (KUtility::KsaveSystemSettings());
    const auto names = savedAttributeNames (file());
    EXPECT_FALSE (names.contains ("LAST_CONTROL_WIDTH"));
    EXPECT_TRUE (names.contains ("LAST_CONTROL_HEIGTH"));
}

TEST_F (SettingsFile, MissingAttributesGiveTheirDefaults)
{
    // Moves the fields away from what an empty element gives, so that the values found below must
    // have been put there by the load.
    setEveryStoredField();
    settings().appVersion = "kept";
    settings().advanceManagement = true;
    writeSettingsElement ("");

    ASSERT_TRUE (KUtility::KloadSystemSettings());
    const auto& s = settings();
    EXPECT_EQ (0, s.language);
    // The default for a missing attribute is not always the initial value: region starts as 1 but
    // loads as 0, and displayStartup and fullParamRead start as true but load as false. The
    // offline tolerance of 3 and the third-party period of 5 are the same in both cases.
    EXPECT_EQ (0, s.region);
    EXPECT_FALSE (s.displayStartup);
    EXPECT_FALSE (s.fullParamRead);
    EXPECT_FALSE (s.superUser);
    EXPECT_FALSE (s.logToFile.load());
    EXPECT_EQ (3, s.offlineTolerance);
    EXPECT_EQ (5, s.thirdPartyPeriodicRead);
    EXPECT_EQ (0, s.lastControlHeight);
    for (int i = 0; i < kNumLanguages; ++i)
    {
        EXPECT_EQ (1, s.fontSize[(size_t) i]);
        EXPECT_TRUE (s.selectedFont[(size_t) i].isEmpty());
    }
    for (const auto& recent : s.recentProjects)
        EXPECT_TRUE (recent.isEmpty());
    EXPECT_TRUE (s.lastUsedIP.isEmpty());
    EXPECT_TRUE (s.ctlTreeState.isEmpty());

    // Fields the file does not store are left alone.
    EXPECT_EQ ("kept", s.appVersion);
    EXPECT_TRUE (s.advanceManagement);
}

TEST_F (SettingsFile, ValuesAreReadByTheirForms)
{
    struct Case { const char* attributes; int language; int offlineTolerance; bool superUser; int width; };
    // Flags count as set only for the exact text TRUE, so "true" and "1" are off. Numbers skip
    // leading spaces and stop at the first other character, so "12x" gives 12. An empty
    // OFFLINE_TORANCE gives 0, while a missing one gives 3. A language outside 0 to 6 becomes 0,
    // and attribute names are matched with their letter case, so language="4" is not seen.
    const Case cases[] = {
        { " SUPER_USER=\"true\"", 0, 3, false, 0 },
        { " SUPER_USER=\"1\"", 0, 3, false, 0 },
        { " SUPER_USER=\"TRUE\"", 0, 3, true, 0 },
        { " LANGUAGE=\"abc\"", 0, 3, false, 0 },
        { " LANGUAGE=\"6\"", 6, 3, false, 0 },
        { " LANGUAGE=\"7\"", 0, 3, false, 0 },
        { " LANGUAGE=\"-1\"", 0, 3, false, 0 },
        { " LANGUAGE=\" 2\"", 2, 3, false, 0 },
        { " OFFLINE_TORANCE=\"12x\"", 0, 12, false, 0 },
        { " OFFLINE_TORANCE=\"\"", 0, 0, false, 0 },
        { " LAST_CONTROL_WIDTH=\"-5\"", 0, 3, false, -5 },
        { " language=\"4\" super_user=\"TRUE\"", 0, 3, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        // No reset is needed between the cases: the load gives each missing attribute its default,
        // so nothing of the previous case remains in the four fields compared.
        writeSettingsElement (c.attributes);
        ASSERT_TRUE (KUtility::KloadSystemSettings());
        EXPECT_EQ (c.language, settings().language);
        EXPECT_EQ (c.offlineTolerance, settings().offlineTolerance);
        EXPECT_EQ (c.superUser, settings().superUser);
        EXPECT_EQ (c.width, settings().lastControlWidth);
    }
}

TEST_F (SettingsFile, WhichDocumentsAreRead)
{
    struct Case { const char* what; const char* text; bool read; int region; };
    // The root may have any name and the element is found whatever its letter case, but it has to
    // be a child of the root, and the first of two wins. If the document is refused, region keeps
    // the 7 set beforehand, even where REGION="4" stands before the broken part.
    const Case cases[] = {
        { "other root", "<OTHER><SYSTEM_SETTINGS REGION=\"4\"/></OTHER>", true, 4 },
        { "lower-case element", "<KELVAN><system_settings REGION=\"5\"/></KELVAN>", true, 5 },
        { "first of two", "<KELVAN><SYSTEM_SETTINGS REGION=\"2\"/><SYSTEM_SETTINGS REGION=\"3\"/></KELVAN>", true, 2 },
        { "element as root", "<SYSTEM_SETTINGS REGION=\"4\"/>", false, 7 },
        { "no element", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/></KELVAN>", false, 7 },
        { "malformed", "<KELVAN><SYSTEM_SETTINGS REGION=\"4\"></KELVAN>", false, 7 },
        { "value breaking the markup", "<KELVAN><SYSTEM_SETTINGS LAST_USED_IP=\"a\"b\" REGION=\"4\"/></KELVAN>", false, 7 },
        { "cut inside an end tag", "<KELVAN><SYSTEM_SETTINGS REGION=\"4\"></SYSTEM_SETTI", false, 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // None of the texts holds region 7, so finding it afterwards means that the load did not
        // touch the field.
        settings().region = 7;
        file().replaceWithText (c.text, false, false, nullptr);
        EXPECT_EQ (c.read, KUtility::KloadSystemSettings());
        EXPECT_EQ (c.region, settings().region);
    }

    // Nesting that would take the recursive parser down is refused like any unreadable file.
    settings().region = 7;
    // The settings element is complete and stands before the nested part, yet its region must not
    // be taken over: the document is refused as a whole.
    file().replaceWithText ("<KELVAN><SYSTEM_SETTINGS REGION=\"4\"/>" + KTest::KdeeplyNestedElements(), false, false, nullptr);
    EXPECT_FALSE (KUtility::KloadSystemSettings());
    EXPECT_EQ (7, settings().region);
}

TEST_F (SettingsFile, ADocumentTypeNamingAnotherFileIsNotFollowed)
{
    KTest::KFifoOpenProbe other (appData.KgetHome().getChildFile ("other"));
    // This is asserted first because a probe that is not working could not notice an opening, and
    // the last check of the test would then mean nothing.
    ASSERT_TRUE (other.KisReady());

    file().replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<!DOCTYPE KELVAN SYSTEM \""
                                + other.KgetFile().getFullPathName() + "\">\n<KELVAN><SYSTEM_SETTINGS LAST_USED_IP=\"&xxe;\" "
                                "REGION=\"4\"/></KELVAN>",
                            false, false, nullptr);

    // The document type does not stop the load. The undefined entity &xxe; leaves just its name as
    // text, and the REGION attribute after it is still read.
    ASSERT_TRUE (KUtility::KloadSystemSettings());
    EXPECT_EQ ("xxe", settings().lastUsedIP);
    EXPECT_EQ (4, settings().region);
    EXPECT_FALSE (other.KwasOpened());
}

TEST_F (SettingsFile, NothingToLoadChangesNothing)
{
    settings().region = 7;
    EXPECT_FALSE (KUtility::KloadSystemSettings());

    // The first load found no file at all. Now a directory has the file's name, so the path exists
    // but there is no document to read, and region must again stay at 7.
    file().createDirectory();
    EXPECT_FALSE (KUtility::KloadSystemSettings());
    EXPECT_EQ (7, settings().region);
}

TEST_F (SettingsFile, WithoutADataFolderNothingIsReadOrWritten)
{
    const auto folder = settings().appDataFolder;
    // An empty text and a relative path both fail to name an absolute folder. Saving and loading
    // must answer false instead of working in whatever directory happens to be current.
    for (const char* unset : { "", "relative/folder" })
    {
        SCOPED_TRACE (unset);
        settings().appDataFolder = unset;
        EXPECT_FALSE (KUtility::KsaveSystemSettings());
        EXPECT_FALSE (KUtility::KloadSystemSettings());
    }
    settings().appDataFolder = folder;
}

TEST_F (SettingsFile, AttributeWriterStopsAtTheFirstFailedWrite)
{
    setEveryStoredField();
    // The writer puts out only the attributes, without the element around them, and the full text
    // serves as the reference for the cut ones below.
    juce::MemoryOutputStream complete;
    ASSERT_TRUE (KUtility::KwriteSystemSettingsXML (complete));
    const auto all = complete.toUTF8();

    // The allowances count bytes. The first two attributes, LANGUAGE and REGION, take 13 and 11
    // bytes, so 5 ends inside the first one and 40 inside SUPER_USER, which would need 42. The
    // last allowance is one byte short of the whole. It has to use the byte count, since the
    // accented letter makes the text longer in bytes than in characters.
    for (size_t allowance : { (size_t) 0, (size_t) 5, (size_t) 40, (size_t) all.getNumBytesAsUTF8() - 1 })
    {
        SCOPED_TRACE ((int) allowance);
        KTest::KFailingOutputStream out (allowance);
        EXPECT_FALSE (KUtility::KwriteSystemSettingsXML (out));

        // Only whole attributes before the failing one reach the stream.
        const auto written = out.KgetWritten().toUTF8();
        EXPECT_TRUE (all.startsWith (written));
        EXPECT_TRUE (written.isEmpty() || written.endsWithChar ('"'));
        // A cut just after an opening quote would also pass the check above. The space that leads
        // the next attribute shows that the quote was a closing one.
        EXPECT_TRUE (all.substring (written.length()).startsWith (" "));
    }
}

TEST_F (SettingsFile, FailedSaveKeepsTheFileAndTheModifiedFlag)
{
    ASSERT_TRUE (KUtility::KsaveSystemSettings());
    const auto before = file().loadFileAsString();

    settings().region = 3;
    settings().modified = true;
    {
        // The disk takes only part of the file.
        KTest::KScopedFileSizeLimit limit (before.length() / 2);
        // Only half of the old length fits on the disk, so the write breaks off. The old file can
        // survive this only if the new text goes to another file first and takes its place once it
        // is complete.
        EXPECT_FALSE (KUtility::KsaveSystemSettings());
    }
    EXPECT_EQ (before, file().loadFileAsString());
    EXPECT_TRUE (settings().modified);

    // The limit ended with the block above, so the same save now succeeds. The flag that stayed
    // set after the failure is what tells that this change was still to be saved.
    EXPECT_TRUE (KUtility::KsaveSystemSettings());
    EXPECT_FALSE (settings().modified);
    EXPECT_TRUE (file().loadFileAsString().contains (" REGION=\"3\" "));
}

TEST_F (SettingsFile, FileOfTheNameTheTemporaryFileOnceHadIsNoObstacle)
{
    const auto oldTemporary = appData.KgetAppDataFolder().getChildFile ("temp_Settings.xml");
    oldTemporary.replaceWithText ("<KELVAN><SYSTEM_SETT", false, false, nullptr);
    EXPECT_TRUE (KUtility::KsaveSystemSettings());
    // The stray file keeps its cut text, so the save neither writes through this name nor deletes
    // it.
    EXPECT_EQ ("<KELVAN><SYSTEM_SETT", oldTemporary.loadFileAsString());
    EXPECT_TRUE (KUtility::KloadSystemSettings());
}

TEST_F (SettingsFile, SavesFromSeveralThreadsEachWriteAWholeFile)
{
    // The fields are set before the threads start, so all 60 saves, 20 from each of three threads,
    // write the same content. What the threads compete for is the file and the temporary files
    // beside it.
    setEveryStoredField();
    std::atomic<int> failures { 0 };
    const auto saveRepeatedly = [&]
    {
        for (int i = 0; i < 20; ++i)
            if (! KUtility::KsaveSystemSettings())
                ++failures;
    };

    std::thread a (saveRepeatedly), b (saveRepeatedly), c (saveRepeatedly);
    a.join();
    b.join();
    c.join();

    EXPECT_EQ (0, failures.load());
    EXPECT_EQ (juce::StringArray(), leftTemporaryFiles());
    reinitialize();
    ASSERT_TRUE (KUtility::KloadSystemSettings());
    // CTL_TREE is the last attribute written, so reading it back shows that the file is complete
    // to its end.
    EXPECT_EQ ("c>d", settings().ctlTreeState);
}

TEST_F (SettingsFile, RecentProjectListKeepsTenNewestFirstWithoutRepeats)
{
    using List = std::array<const char*, kNumRecentProjects>;
    struct Case { const char* what; List before; const char* added; List after; };

    // Adding shifts only the slots in front of the path's old place. With P in slot 3, A, B and E
    // move to slots 1 to 3 and F stays in slot 4. For a path not yet listed all slots shift and
    // the tenth entry drops out. Paths are compared with their letter case, so Show.pjxml and
    // show.pjxml take a slot each.
    const Case cases[] = {
        { "listed path moves to the front",
          { "A", "B", "E", "P", "F", "G", "H", "I", "J", "K" }, "P",
          { "P", "A", "B", "E", "F", "G", "H", "I", "J", "K" } },
        { "new path pushes the last out",
          { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J" }, "P",
          { "P", "A", "B", "C", "D", "E", "F", "G", "H", "I" } },
        { "letter case counts",
          { "/x/Show.pjxml", "", "", "", "", "", "", "", "", "" }, "/x/show.pjxml",
          { "/x/show.pjxml", "/x/Show.pjxml", "", "", "", "", "", "", "", "" } },
        { "empty list",
          { "", "", "", "", "", "", "", "", "", "" }, "P",
          { "P", "", "", "", "", "", "", "", "", "" } },
        { "already first",
          { "P", "A", "", "", "", "", "", "", "", "" }, "P",
          { "P", "A", "", "", "", "", "", "", "", "" } },
        { "last slot",
          { "A", "B", "C", "D", "E", "F", "G", "H", "I", "P" }, "P",
          { "P", "A", "B", "C", "D", "E", "F", "G", "H", "I" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removing the file left by the previous case makes sure that the one found below was
        // written by this call.
        file().deleteFile();
        for (size_t i = 0; i < kNumRecentProjects; ++i)
            settings().recentProjects[i] = c.before[i];
        settings().modified = false;

        KUtility::KaddRecentProjectFile (c.added);

        for (size_t i = 0; i < kNumRecentProjects; ++i)
            EXPECT_EQ (juce::String (c.after[i]), settings().recentProjects[i]) << "slot " << i;

        // Saved at once: the file holds the new list and the flag is clear again.
        EXPECT_TRUE (file().existsAsFile());
        EXPECT_TRUE (file().loadFileAsString().contains (" RECENT_0=\"" + juce::String (c.after[0]) + "\""));
        EXPECT_FALSE (settings().modified);
    }
}

TEST_F (SettingsFile, RecentEntryOfTheListItselfCanBeAddedAgain)
{
    for (int i = 0; i < kNumRecentProjects; ++i)
        settings().recentProjects[(size_t) i] = "p" + juce::String (i);

    // Slot 4 is the argument and also one of the slots that the shift writes: p0 to p3 move down
    // and p3 lands in it. The added path has to outlast that write, or p4 would be lost. Slots
    // from 5 on do not move.
    KUtility::KaddRecentProjectFile (settings().recentProjects[4]);
    EXPECT_EQ ("p4", settings().recentProjects[0]);
    EXPECT_EQ ("p3", settings().recentProjects[4]);
    EXPECT_EQ ("p5", settings().recentProjects[5]);
}

TEST_F (SettingsFile, RemovingALuaDriverIdRemovesEveryCopyAndSaves)
{
    settings().luaDriverIds = { 4, 9, 4, 2 };
    // Both copies of 4 go and the others keep their order, so 4, 9, 4, 2 becomes 9, 2.
    EXPECT_TRUE (KUtility::KremoveLuaDriverId (4));
    EXPECT_EQ ((juce::Array<int> { 9, 2 }), settings().luaDriverIds);

    file().deleteFile();
    // An id that is not in the list also gives true and also saves, as the newly written file
    // shows. The result therefore does not tell whether the id was there.
    EXPECT_TRUE (KUtility::KremoveLuaDriverId (77));
    EXPECT_EQ ((juce::Array<int> { 9, 2 }), settings().luaDriverIds);
    EXPECT_TRUE (file().existsAsFile());
}

// Texts of the settings file are one-line texts: one far longer than any real one is cut to
// their bound with one log line, so that a 50 MB recent entry cannot stall the recent-project
// menu. Texts within the bound, and the other fields, read as they stand.
TEST_F (SettingsFile, OverlongTextsAreCutWithOneLineEach)
{
    // The capture's data folder is the settings' folder while it lives.
    KTest::KLogCapture log (1);
    const auto bound = KUtility::kMaxLineTextLength;
    // Five characters repeated 10 * 1024 * 1024 times make 52,428,800 characters. The next text is
    // ten times the bound, and the third is exactly as long as the bound and must not be cut.
    const auto huge = juce::String::repeatedString ("/site", 10 * 1024 * 1024);
    const auto overlong = juce::String::repeatedString ("font ", 2 * bound);
    const auto atTheBound = juce::String::repeatedString ("x", bound);

    // LOG_TO_FILE keeps the capture's log on while the file is read.
    const auto attributes = " REGION=\"4\" LOG_TO_FILE=\"TRUE\" RECENT_0=\"" + huge + "\" RECENT_1=\"" + atTheBound + "\" LAST_USED_IP=\"" + overlong
                          + "\" SELECTED_FONT_2=\"" + overlong + "\" DSP_TREE=\"(a)\"";
    // The file goes into the capture's own folder, where the settings point for now.
    // writeSettingsElement would write to the fixture's folder, and the load would not see it.
    ASSERT_TRUE (log.KgetAppData().KgetAppDataFolder().getChildFile ("Settings.xml")
                     .replaceWithText (kHeader + "<SYSTEM_SETTINGS" + attributes + ">\n</SYSTEM_SETTINGS>\n</KELVAN>", false, false, nullptr));
    ASSERT_TRUE (KUtility::KloadSystemSettings());

    struct Case { const char* attribute; juce::String read; juce::String expected; int lines; };
    const Case cases[] = {
        { "RECENT_0", settings().recentProjects[0], huge.substring (0, bound), 1 },
        { "RECENT_1", settings().recentProjects[1], atTheBound, 0 },
        { "LAST_USED_IP", settings().lastUsedIP, overlong.substring (0, bound), 1 },
        { "SELECTED_FONT_2", settings().selectedFont[2], overlong.substring (0, bound), 1 },
        { "DSP_TREE", settings().dspTreeState, "(a)", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        EXPECT_EQ (c.expected, c.read);
        // The lines are counted for each attribute by name: one for a text that was cut, however
        // much was lost, and none for a text of exactly the bound.
        EXPECT_EQ (c.lines, log.KcountLines (juce::String ("Attribute ") + c.attribute + " of SYSTEM_SETTINGS holds")) << log.KgetText();
    }
    EXPECT_EQ (4, settings().region);
}
