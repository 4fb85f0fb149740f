/*
 * Checks how a control panel page turns into web output: an HTML page, a JavaScript object list
 * and the DSP parameter records. Tests build a page, stack objects on it and call
 * KgenerateContainerWebFiles, then read the results back from the web folder and compare them with
 * golden files or literal text. The page index goes in by reference and moves on by one when a
 * page succeeds, which is how the pages of one panel get separate object lists. The parameter map
 * collects pages while the web files are written and is used again for the DSP records, so the web
 * run has to come first.
 */
#include "foundation/KEditionLookups.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KWebParameterPageMap.h"
#include "project/KControlPanelWebContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "project/tests/KProjectTestObjects.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptCheck.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

namespace
{
    /** A page object that writes a marked entry: with an object-list entry (numbered by the
        page's object count), HTML only, or a failure. */
    struct WebTestObject : KNamedComponent
    {
        enum Mode { entry, htmlOnly, fails };

        WebTestObject (juce::String objectName, Mode m) : mode (m) { KsetName (objectName); }

        bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& map,
                                int& pageIndex, int& objectCount) override
        {
            // A failing object returns before it touches the map, the streams or the count, so
            // nothing of it can show up in the output.
            if (mode == fails || page == nullptr || script == nullptr)
                return false;

            // The golden test counts these registrations to see that the map was passed on to each
            // of its three objects.
            map.KaddPage (juce::String (KgetComponentID()), pageIndex);
            if (! KUtility::KwriteStringToStream (*page, "<div id=\"" + KgetName() + "\"></div>\n"))
                return false;

            // For the other modes the first operand is already true, so the write is skipped and
            // objectCount stays as it was. With a count that starts at 0 and the order Meter,
            // Fader, Title, Meter takes entry 0, Fader takes entry 1 and the HTML-only Title takes
            // none.
            return mode != entry
                || KUtility::KwriteStringToStream (*script, "G_objectList[" + juce::String (objectCount++) + "] = new KLabel(\""
                                                                + KgetName() + "\");\n");
        }

        // The mode matters here only for failure: an HTML-only object has no object-list entry but
        // still writes a record.
        bool KgenerateWebParameterRecords (juce::OutputStream* stream, KWebParameterPageMap&) override
        {
            if (mode == fails)
                return false;

            return KUtility::KwriteStringToStream (*stream, "<DSP NAME=\"" + KgetName() + "\"/>\n");
        }

        Mode mode;
    };

    class ControlPanelWebContainerTest : public ::testing::Test
    {
    protected:
        std::unique_ptr<KControlPanelWebContainer> makePage (const juce::String& name)
        {
            auto page = KProjectFileTest::make<KControlPanelWebContainer> (130015);
            page->KsetName (name);
            return page;
        }

        /** Adds an object on top of the page's stacking order. */
        static WebTestObject* add (KControlPanelWebContainer& page, const juce::String& name, WebTestObject::Mode mode)
        {
            // The page takes over the raw pointer, so the returned one may be used only while the
            // page lives.
            auto* object = new WebTestObject (name, mode);
            page.KaddChild (object);
            return object;
        }

        // An empty relative path gives the web folder itself, which one test uses to see whether
        // that folder was created.
        juce::File webFile (const juce::String& relativePath) const
        {
            return log.KgetAppData().KgetAppDataFolder().getChildFile ("web").getChildFile (relativePath);
        }

        // A missing file reads as an empty string, so a check that some text is absent means
        // something only after the write itself was asserted.
        juce::String webText (const juce::String& relativePath) const { return webFile (relativePath).loadFileAsString(); }

        // Members are built in declaration order, and registrations takes events in its
        // initialiser, so events has to stay above it.
        KProjectTest::EventLog events;
        KProjectTest::Registrations registrations { events };
        KProjectFileTest::ScopedProjectClasses classes;
        // Besides the messages, this object provides the application data folder in which the
        // tests look for the web files.
        KTest::KLogCapture log { 2 };
        // The product name turns up in the message block of a page without controls, so the
        // expected text there depends on it.
        KTest::KScopedBranding branding { 0, "Pembra Console" };
        // Shared by all pages of one test. The framework builds a new fixture for each test, so no
        // pages carry over from one test to the next.
        KWebParameterPageMap context;
    };
}

TEST_F (ControlPanelWebContainerTest, PageAndObjectListAreWrittenAsGolden)
{
    auto page = makePage ("Main Hall");
    auto* below = add (*page, "Fader", WebTestObject::entry);
    add (*page, "Title", WebTestObject::htmlOnly);
    auto* top = add (*page, "Meter", WebTestObject::entry);

    // Objects write in stacking order, not in the order they were added.
    page->KsetChildOrder (top, 0);
    // Moving Meter from the end to place 0 pushes Fader from 0 to 1 and Title from 1 to 2.
    ASSERT_EQ (1, below->KgetDisplayOrder());

    // A start other than 0 or 1 shows that the index given is the one used, both in the script's
    // file name and in its golden text.
    int pageIndex = 4;
    ASSERT_TRUE (page->KgenerateContainerWebFiles (context, pageIndex));
    EXPECT_EQ (5, pageIndex);

    EXPECT_EQ (KProjectFileTest::readGolden ("web/Main_Hall.html"), webText ("Main_Hall.html"));
    EXPECT_EQ (KProjectFileTest::readGolden ("web/Main_Hall_KObjectList_4.js"), webText ("javascript/KObjectList_4.js"));
    EXPECT_EQ ("", KTest::KcheckScriptWithNode (webFile ("javascript/KObjectList_4.js")));

    // The context reached every object.
    EXPECT_EQ (3, context.KgetNumParameters());

    // A second run replaces both files rather than adding to them.
    pageIndex = 4;
    // The index was set back first because the run above left it at 5. Otherwise this run would
    // write KObjectList_5.js, and the comparison below would read the old list 4.
    ASSERT_TRUE (page->KgenerateContainerWebFiles (context, pageIndex));
    EXPECT_EQ (KProjectFileTest::readGolden ("web/Main_Hall.html"), webText ("Main_Hall.html"));
    EXPECT_EQ (KProjectFileTest::readGolden ("web/Main_Hall_KObjectList_4.js"), webText ("javascript/KObjectList_4.js"));
}

TEST_F (ControlPanelWebContainerTest, PageWithoutEntriesShowsTheMessageBlocks)
{
    auto empty = makePage ("Empty");
    int pageIndex = 1;
    ASSERT_TRUE (empty->KgenerateContainerWebFiles (context, pageIndex));
    EXPECT_EQ (2, pageIndex);
    EXPECT_EQ (KProjectFileTest::readGolden ("web/Empty.html"), webText ("Empty.html"));
    EXPECT_EQ (KProjectFileTest::readGolden ("web/Empty_KObjectList_1.js"), webText ("javascript/KObjectList_1.js"));

    // Objects that add no entry still leave the page without controls, although the array is
    // sized to the number of objects.
    auto quiet = makePage ("Empty");
    // This page has the same name and index as the empty one, so it replaces both of that page's
    // files.
    add (*quiet, "Note", WebTestObject::htmlOnly);
    add (*quiet, "Logo", WebTestObject::htmlOnly);
    pageIndex = 1;
    ASSERT_TRUE (quiet->KgenerateContainerWebFiles (context, pageIndex));
    // What counts is the number of entries written, not the number of objects. The message blocks
    // follow directly after the last object's HTML.
    EXPECT_TRUE (webText ("Empty.html").contains ("<div id=\"Logo\"></div>\n<div class=\"KMessage\">\n<p>No control object defined!</p></div>\n"
                                                  "<div class=\"KMessage\">\n<p>Please use \"Pembra Console\" to setup web control page</p></div>\n"));
    // The text is matched in one piece: the array has room for two objects, and KscreenInit comes
    // right after it with no entry between them.
    EXPECT_TRUE (webText ("javascript/KObjectList_1.js").contains ("var G_objectList = new Array(2);\nfunction KscreenInit()\n{\nKobjectListInit();\n}\n"));
}

TEST_F (ControlPanelWebContainerTest, PagesOfOnePanelNumberTheirObjectLists)
{
    auto first = makePage ("Stage");
    auto second = makePage ("Foyer");
    add (*second, "Volume", WebTestObject::entry);

    // One variable runs through both calls: Stage uses 1 and leaves 2, Foyer uses 2 and leaves 3.
    int pageIndex = 1;
    ASSERT_TRUE (first->KgenerateContainerWebFiles (context, pageIndex));
    ASSERT_TRUE (second->KgenerateContainerWebFiles (context, pageIndex));
    EXPECT_EQ (3, pageIndex);

    EXPECT_TRUE (webText ("javascript/KObjectList_1.js").startsWith ("var G_pageIndex = 1;\n"));
    EXPECT_TRUE (webText ("javascript/KObjectList_2.js").startsWith ("var G_pageIndex = 2;\n"));
    EXPECT_TRUE (webText ("Stage.html").contains ("<script src=\"javascript/KObjectList_1.js\"> </script>\n"));
    EXPECT_TRUE (webText ("Foyer.html").contains ("<script src=\"javascript/KObjectList_2.js\"> </script>\n"));
    EXPECT_FALSE (webFile ("javascript/KObjectList_3.js").exists());
}

TEST_F (ControlPanelWebContainerTest, PageNamesStayTextAndInsideTheWebFolder)
{
    // The file name and the title treat the same name differently. In the file name, spaces,
    // slashes and a leading dot become underscores, so "../x" gives "_._x", while markup
    // characters stay. The title keeps the name as typed but escapes the markup characters.
    const struct
    {
        const char* name;
        const char* file;
        const char* title;
    } cases[] = {
        { "   ", "___.html", "<title>Kelvan Web Control -    </title>" },
        { "../x", "_._x.html", "<title>Kelvan Web Control - ../x</title>" },
        { "a/b", "a_b.html", "<title>Kelvan Web Control - a/b</title>" },
        { "<b>Bar & \"Grill\"", "<b>Bar_&_\"Grill\".html", "<title>Kelvan Web Control - &lt;b&gt;Bar &amp; &quot;Grill&quot;</title>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto page = makePage (c.name);
        int pageIndex = 1;
        ASSERT_TRUE (page->KgenerateContainerWebFiles (context, pageIndex));

        const auto text = webText (c.file);
        EXPECT_TRUE (text.contains (c.title)) << text;
        // The expected heading is cut out of the expected title, so "<title>Kelvan Web Control -
        // a/b</title>" yields "a/b". Title and heading therefore have to escape the name in the
        // same way.
        EXPECT_TRUE (text.contains ("<div class=\"KPageHeader\">\nPage - " + juce::String (c.title).fromFirstOccurrenceOf ("Control - ", false, false)
                                                                                 .upToLastOccurrenceOf ("</title>", false, false) + "\n</div>\n"));
    }

    // Nothing was written outside the web folder.
    const auto appData = log.KgetAppData().KgetAppDataFolder();
    // If the names were used as paths, "../x" would land here beside the web folder, and "a/b"
    // would need a folder named a inside it.
    EXPECT_FALSE (appData.getChildFile ("x.html").exists());
    EXPECT_FALSE (appData.getChildFile ("web/a").exists());
}

TEST_F (ControlPanelWebContainerTest, PagesThatCannotBeWrittenAnswerFalse)
{
    const juce::String cannotCreate = "KControlPanelWebContainer::KgenerateContainerWebFiles: Cannot create web files. Web Panel NOT saved!";
    // Passed to each call that must fail and compared at the end. While it stays 1, those attempts
    // also keep aiming at KObjectList_1.js, the name that is blocked below.
    int pageIndex = 1;

    auto unnamed = makePage ("");
    EXPECT_FALSE (unnamed->KgenerateContainerWebFiles (context, pageIndex));
    EXPECT_TRUE (log.Kcontains ("KControlPanelWebContainer::KgenerateContainerWebFiles: Web page name is null or empty string. Web Panel NOT saved!"));
    // The empty path stands for the web folder, so the name is turned down before even that folder
    // is made.
    EXPECT_FALSE (webFile ("").exists());

    // A folder where a file should be, for either file.
    auto page = makePage ("Hall");
    // A directory with the page's name keeps a file of that name from being opened for writing.
    ASSERT_TRUE (webFile ("Hall.html").createDirectory());
    EXPECT_FALSE (page->KgenerateContainerWebFiles (context, pageIndex));
    EXPECT_TRUE (log.KgetMessages().contains (cannotCreate));
    ASSERT_TRUE (webFile ("Hall.html").deleteRecursively());

    // deleteFile also answers true when there is no such file, so this holds whether or not the
    // failed attempt before left an object list behind.
    ASSERT_TRUE (webFile ("javascript/KObjectList_1.js").deleteFile());
    ASSERT_TRUE (webFile ("javascript/KObjectList_1.js").createDirectory());
    EXPECT_FALSE (page->KgenerateContainerWebFiles (context, pageIndex));
    ASSERT_TRUE (webFile ("javascript/KObjectList_1.js").deleteRecursively());

    // Without an application data folder there is no path at all.
    {
        // This is a reference into the global settings, so the old value has to be put back. The
        // check in between is an EXPECT, which carries on after a failure, whereas an ASSERT would
        // leave the test with the folder still cleared.
        auto& folder = KUtility::KgetSystemSettings().appDataFolder;
        const auto kept = folder;
        folder = {};
        EXPECT_FALSE (page->KgenerateContainerWebFiles (context, pageIndex));
        folder = kept;
    }

    // An object that fails ends the page without a line of the page's own, and leaves the
    // page written before whole: no cut page takes its place.
    int wholeIndex = 1;
    ASSERT_TRUE (page->KgenerateContainerWebFiles (context, wholeIndex));
    const auto whole = webFile ("Hall.html").loadFileAsString();
    ASSERT_TRUE (whole.isNotEmpty());
    add (*page, "Broken", WebTestObject::fails);
    const int linesBefore = log.KgetMessages().size();
    EXPECT_FALSE (page->KgenerateContainerWebFiles (context, pageIndex));
    EXPECT_EQ (linesBefore, log.KgetMessages().size());
    EXPECT_EQ (whole, webFile ("Hall.html").loadFileAsString());

    // None of the five failed calls above moved the index, so a caller can go on with the same
    // number after a failure.
    EXPECT_EQ (1, pageIndex);
}

// The streams write a small page in one piece when they are flushed; a disk that takes only
// part of it does not show in the stream's status, only in the file's size.
TEST_F (ControlPanelWebContainerTest, APageTheDiskCutsShortFailsThePage)
{
    auto page = makePage ("Main");
    // The size limit set below is meant to stop the page, not the log that has to record the
    // error. The page is therefore grown until it is larger than the present log plus 1024 bytes.
    const auto roomForTheLog = log.KgetLogFile().getSize() + 1024;
    juce::int64 pageBytes = 0;
    for (int i = 0; pageBytes <= roomForTheLog; ++i)
    {
        add (*page, "Fader " + juce::String (i), WebTestObject::entry);
        juce::MemoryOutputStream html, list;
        // Writing to memory with the same index as the real run below gives the size the file will
        // have, since the index is part of the page's text.
        ASSERT_TRUE (page->KwriteContainerWebFiles (html, list, context, 1));
        pageBytes = (juce::int64) html.getDataSize();
    }
    // A page that fills the buffer would be written out before the final flush, and the failure
    // would then take another path than the one tested here.
    ASSERT_LT (pageBytes, 16384) << "the page must fit the stream's buffer";

    int pageIndex = 1;
    // Starts as true so that only the call's own answer can satisfy the check. It is declared
    // outside the block because the limit has to be lifted again before the results are examined.
    bool written = true;
    {
        // One byte less than the page needs, which is still at least the log's size plus 1024
        // bytes, because the loop ended with pageBytes above that sum.
        KTest::KScopedFileSizeLimit limit (pageBytes - 1);
        written = page->KgenerateContainerWebFiles (context, pageIndex);
    }

    EXPECT_FALSE (written);
    EXPECT_TRUE (log.Kcontains ("KControlPanelWebContainer::KgenerateContainerWebFiles: Error writing web files. Web Panel NOT saved!"));
    EXPECT_EQ (1, pageIndex);
}

TEST_F (ControlPanelWebContainerTest, EveryFailedWriteFailsThePage)
{
    auto page = makePage ("Main Hall");
    add (*page, "Fader", WebTestObject::entry);
    add (*page, "Title", WebTestObject::htmlOnly);

    // This complete run supplies the expected text for both sweeps, so they have to use the same
    // page and index.
    juce::MemoryOutputStream html, list;
    ASSERT_TRUE (page->KwriteContainerWebFiles (html, list, context, 4));

    // Each stream in turn fails after every number of bytes, the other one never. The sweep
    // runs unlogged (thousands of lines); one failure afterwards shows the line.
    {
        // exchange hands back the level in force, which is restored after the sweeps. Without
        // that, the log line checked at the end would not be captured.
        const int level = gLogLevel.exchange (K_LOG_NONE);
        KTest::KexpectEveryFailedWriteFails (html.toString(), [&] (juce::OutputStream& s)
                                             {
                                                 // A fresh memory stream for each attempt keeps
                                                 // earlier output out of it and leaves the stream
                                                 // under test as the only one that can fail.
                                                 juce::MemoryOutputStream other;
                                                 return page->KwriteContainerWebFiles (s, other, context, 4);
                                             });
        KTest::KexpectEveryFailedWriteFails (list.toString(), [&] (juce::OutputStream& s)
                                             {
                                                 juce::MemoryOutputStream other;
                                                 return page->KwriteContainerWebFiles (other, s, context, 4);
                                             });
        gLogLevel = level;
    }

    KTest::KFailingOutputStream failing (10);
    juce::MemoryOutputStream other;
    EXPECT_FALSE (page->KwriteContainerWebFiles (failing, other, context, 4));
    // The logged line names KgenerateContainerWebFiles even though KwriteContainerWebFiles was
    // called directly here.
    EXPECT_TRUE (log.Kcontains ("KControlPanelWebContainer::KgenerateContainerWebFiles: Error writing web files. Web Panel NOT saved!"));
}

TEST_F (ControlPanelWebContainerTest, DSPDataFollowsTheStackingOrder)
{
    auto page = makePage ("Main Hall");
    juce::MemoryOutputStream stream;
    // A page without objects counts as a success and writes no bytes.
    EXPECT_TRUE (page->KgenerateContainerDSPData (stream, context));
    EXPECT_EQ (0u, stream.getDataSize());

    auto* first = add (*page, "A", WebTestObject::entry);
    add (*page, "B", WebTestObject::htmlOnly);
    // With two objects the places are 0 and 1. A place past the end puts the object last, so B now
    // comes before A.
    page->KsetChildOrder (first, 5);
    EXPECT_TRUE (page->KgenerateContainerDSPData (stream, context));
    EXPECT_EQ ("<DSP NAME=\"B\"/>\n<DSP NAME=\"A\"/>\n", stream.toString());

    add (*page, "C", WebTestObject::fails);
    add (*page, "D", WebTestObject::entry);
    juce::MemoryOutputStream failed;
    // The order is B, A, C, D. The run stops at C, so D writes nothing, but the records of B and A
    // stay in the stream. The return value is what tells a caller that the output is incomplete.
    EXPECT_FALSE (page->KgenerateContainerDSPData (failed, context));
    EXPECT_EQ ("<DSP NAME=\"B\"/>\n<DSP NAME=\"A\"/>\n", failed.toString());
}

// A panel of real buttons on two pages: every button has one entry on its own page, every
// parameter one record naming all its pages, and both page and records parse.
TEST_F (ControlPanelWebContainerTest, PanelCarriesEveryButtonAndParameterOnce)
{
    // Registered before the first button is made and kept until the test ends, under the same ID
    // that the lambda gives its buttons.
    const KTest::KScopedDefinition buttonDefinition (K_LIBRARY_CONTROL, 112005, "ToggleButton", "Toggle button");

    const auto addButton = [] (KControlPanelWebContainer& page, juce::uint16 componentID, int type, const juce::String& label, int parameter)
    {
        auto button = std::make_unique<KControlButtonComponent>();
        button->KsetObjectID (112005);
        button->KsetParent (&page);
        button->KobjectInitialize();
        button->KsetComponentID (componentID);
        button->KsetButtonType (type);
        button->KsetOffLabel (label);
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("GAIN___0");
        identifier->KsetModuleID (3);
        // The identifiers differ only in this number, so two buttons given the same number stand
        // for one parameter.
        identifier->KsetParameterNumber ((juce::uint8) parameter);
        identifier->KsetDevicePhysicalID (0x00C0FFEE0001ull);
        identifier->KupdateParameterKey();
        button->KappendDSPParameterID (std::move (identifier));
        page.KaddChild (button.release());
    };

    auto stage = makePage ("Stage");
    // The quotes and the closing script tag in the label are characters that could end a string or
    // a script block early. Parameter 1 is used again on the second page.
    addButton (*stage, 1, 4, "Mic \"1\" </script>", 1);
    addButton (*stage, 2, 1, "Mute", 2);
    auto foyer = makePage ("Foyer");
    addButton (*foyer, 3, 12, "", 1);

    int pageIndex = 0;
    ASSERT_TRUE (stage->KgenerateContainerWebFiles (context, pageIndex));
    ASSERT_TRUE (foyer->KgenerateContainerWebFiles (context, pageIndex));

    const auto stageList = webText ("javascript/KObjectList_0.js");
    const auto foyerList = webText ("javascript/KObjectList_1.js");
    // The button type decides objType: type 4 appears as ToggleButton, type 1 as ActionButton and
    // type 12 as ToggleImageButton. The object name is made from the component ID.
    EXPECT_TRUE (stageList.contains ("G_objectList[0] =\n{\nobjType:\"ToggleButton\", objName:\"K_1\", \n"));
    EXPECT_TRUE (stageList.contains ("G_objectList[1] =\n{\nobjType:\"ActionButton\", objName:\"K_2\", \n"));
    EXPECT_FALSE (stageList.contains ("G_objectList[2]"));
    EXPECT_TRUE (foyerList.contains ("G_objectList[0] =\n{\nobjType:\"ToggleImageButton\", objName:\"K_3\", \n"));
    EXPECT_FALSE (foyerList.contains ("</script>"));
    EXPECT_FALSE (webText ("Foyer.html").contains ("No control object defined!"));

    const struct
    {
        const char* file;
        int buttons;
    } pages[] = { { "Stage.html", 2 }, { "Foyer.html", 1 } };

    for (const auto& page : pages)
    {
        SCOPED_TRACE (page.file);
        juce::String diagnostics;
        // Only a result of malformed fails the test; any other result passes.
        const auto lint = KTest::KcheckWithXmllint (webFile (page.file), diagnostics, true);
        EXPECT_NE (KTest::KXmlLintResult::malformed, lint) << diagnostics;

        const auto text = webText (page.file);
        int blocks = 0;
        // Each search starts one character after the last hit, and indexOf answers -1 when there
        // are no more, which ends the loop.
        for (int at = text.indexOf ("class=\"KButtonObject\""); at >= 0; at = text.indexOf (at + 1, "class=\"KButtonObject\""))
            ++blocks;
        EXPECT_EQ (page.buttons, blocks);
    }

    juce::MemoryOutputStream records;
    // Both pages' web files are written by now, so the map knows each page of a parameter. Stage
    // can therefore write "0, 1" for parameter 1 before Foyer has had its turn.
    ASSERT_TRUE (stage->KgenerateContainerDSPData (records, context));
    ASSERT_TRUE (foyer->KgenerateContainerDSPData (records, context));
    // Both records come from Stage. Foyer's only button uses parameter 1, whose record is already
    // out, so it adds nothing.
    EXPECT_EQ ("<DSP DEV=\"0x00C0FFEE0001\" NAME=\"GAIN___0\" MT=\"0\" MOD=\"3\" CH=\"0\" AUX=\"0\" PARAM=\"1\" PAGE=\"0, 1\" ></DSP>\n"
               "<DSP DEV=\"0x00C0FFEE0001\" NAME=\"GAIN___0\" MT=\"0\" MOD=\"3\" CH=\"0\" AUX=\"0\" PARAM=\"2\" PAGE=\"0\" ></DSP>\n",
               records.toString());
    EXPECT_TRUE (context.KisEmpty());
    // Two records side by side have no common root element, so they are wrapped in one before they
    // are parsed as a document.
    KTest::KexpectWellFormedInEnvelope ("<KELVAN>\n<DSP_DATA>\n" + records.toString() + "</DSP_DATA>\n</KELVAN>");
}
