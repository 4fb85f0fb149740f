#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KReadRecord.h"
#include "foundation/KXmlEnvelope.h"
#include "devices/KBaseDevice.h"
#include "model/KObjectFactory.h"
#include "model/io/KConnectivityComponent.h"
#include "model/modules/KCompilableLoops.h"
#include "project/KProjectContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>

// A project is opened as File > Open opens it, saved, opened again and saved again: what
// opens must save whole (the second save the same as the first, nothing read left out
// unless the user is told), whatever encoding the file is in and whatever class an element
// names; what cannot be saved back so is refused on open, with a reason.
namespace
{
    constexpr int roundTripProjectID = 130001;
    constexpr int kPanelDeviceID = 702222;  // a control panel with its pages

    juce::File roundTripPopulatedFile()
    {
        return juce::File (KPROJECT_GOLDEN_FOLDER).getChildFile ("PopulatedProject.pjxml");
    }

    /** The elements of a document, all the way down. */
    int roundTripCountElements (const juce::XmlElement& element)
    {
        int count = 1;
        for (auto* child : element.getChildIterator())
            if (! child->isTextElement())
                count += roundTripCountElements (*child);
        return count;
    }

    int roundTripCountElements (const juce::File& file)
    {
        const auto root = KUtility::KparseOutsideXMLFile (file);
        return root != nullptr ? roundTripCountElements (*root) : 0;
    }

    /** The bytes of the text in UTF-16 with its byte-order mark, as a text editor saves it. */
    juce::MemoryBlock roundTripUTF16 (const juce::String& text, bool bigEndian)
    {
        juce::MemoryBlock bytes;
        juce::MemoryOutputStream out (bytes, false);
        const auto unit = [&out, bigEndian] (juce::uint16 u)
        {
            out.writeByte ((char) (bigEndian ? u >> 8 : u & 0xff));
            out.writeByte ((char) (bigEndian ? u & 0xff : u >> 8));
        };

        unit (0xfeff);
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = (juce::uint32) p.getAndAdvance();
            if (c >= 0x10000)
            {
                unit ((juce::uint16) (0xd800 + ((c - 0x10000) >> 10)));
                unit ((juce::uint16) (0xdc00 + ((c - 0x10000) & 0x3ff)));
            }
            else
            {
                unit ((juce::uint16) c);
            }
        }
        out.flush();
        return bytes;
    }

    /** What became of one file on the road File > Open, File > Save, File > Open, File > Save. */
    struct RoundTrip
    {
        bool opened = false;
        juce::String refusal;       // the load's message when it did not open
        int leftOut = 0;            // elements the open left out, which the console tells
        KNotKeptReport notKept;     // all the open tells
        KNotKeptReport notKeptOnReopen;
        int elementsRead = 0;
        int elementsSaved = 0;
        bool saved = false;         // the first save went through without a question
        juce::String firstSave;
        juce::String secondSave;
    };

    class ProjectRoundTripTest : public ::testing::Test
    {
    protected:
        /** Opens the file as the console does (a system document's header, the project load,
            the Lua-driver refresh); null, with the load's message, when it is refused. */
        std::unique_ptr<KProjectContainer> open (const juce::File& file, juce::String& message)
        {
            juce::String application, version;
            int edition = 0;
            KOutsideXmlRefusal refusal;
            if (KUtility::KreadXMLFileHeader (file, application, version, edition, &refusal) != K_XML_TYPE_SYSTEM)
            {
                message = "not a project file: " + KUtility::KdescribeOutsideXmlRefusal (refusal);
                return nullptr;
            }

            auto project = KObjectFactory::KcreateObjectAs<KProjectContainer> (roundTripProjectID, nullptr, nullptr);
            if (project == nullptr || ! project->KloadProjectXML (file, message))
                return nullptr;

            bool changed = false;
            if (! project->KrefreshLuaDriverDevices (changed, message))
                return nullptr;
            return project;
        }

        RoundTrip roundTrip (const juce::MemoryBlock& bytes)
        {
            RoundTrip result;
            const auto folder = log.KgetAppData().KgetHome();
            const auto input = folder.getChildFile ("Input.pjxml");
            const auto first = folder.getChildFile ("First.pjxml");
            const auto second = folder.getChildFile ("Second.pjxml");
            EXPECT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

            auto project = open (input, result.refusal);
            if (project == nullptr)
                return result;

            result.opened = true;
            result.leftOut = project->KgetNotKeptByLoad().elementCount;
            result.notKept = project->KgetNotKeptByLoad();
            const auto asked = answerer.KgetRequests().size();
            result.saved = project->KsaveProjectXML (first) && answerer.KgetRequests().size() == asked;
            project.reset();
            if (! result.saved)
                return result;

            result.elementsRead = roundTripCountElements (input);
            result.elementsSaved = roundTripCountElements (first);
            result.firstSave = first.loadFileAsString();

            juce::String message;
            auto reopened = open (first, message);
            EXPECT_NE (nullptr, reopened) << "the saved file opens again: " << message;
            if (reopened != nullptr)
                result.notKeptOnReopen = reopened->KgetNotKeptByLoad();
            if (reopened != nullptr && reopened->KsaveProjectXML (second))
                result.secondSave = second.loadFileAsString();
            return result;
        }

        /** A new project holding one device of that model with its default children, as the
            console saves it. */
        juce::String devicePlacedInANewProject (int objectID)
        {
            auto project = KObjectFactory::KcreateObjectAs<KProjectContainer> (roundTripProjectID, nullptr, nullptr);
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, project.get(), nullptr));
            auto* device = dynamic_cast<KBaseDevice*> (made.get());
            EXPECT_NE (nullptr, device);
            if (device == nullptr)
                return {};
            if (auto* points = dynamic_cast<KConnectivityComponent*> (made.get()))
                points->KreConstructIOPointsFromDefinition();
            project->KaddChild (made.release());
            EXPECT_NE (nullptr, device->KcreateDefaultChild());

            const auto file = log.KgetAppData().KgetHome().getChildFile ("Placed.pjxml");
            EXPECT_TRUE (project->KsaveProjectXML (file));
            return file.loadFileAsString();
        }

        RoundTrip roundTrip (const juce::String& text)
        {
            juce::MemoryBlock bytes;
            bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
            return roundTrip (bytes);
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KSampleSite site;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;
    };

    /** The bytes of the text, each character one byte of the single-byte encoding its table
        gives (Latin-1 when none); fails the test on a character the encoding has not. */
    juce::MemoryBlock roundTripSingleByte (const juce::String& text, const std::map<juce::juce_wchar, juce::uint8>& high = {})
    {
        juce::MemoryBlock bytes;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            const auto found = high.find (c);
            EXPECT_TRUE (found != high.end() || c < 0x100) << (int) c;
            const auto byte = found != high.end() ? found->second : (juce::uint8) c;
            bytes.append (&byte, 1);
        }
        return bytes;
    }

    /** The names of the report, for a message. */
    std::string roundTripNames (const KNotKeptReport& report)
    {
        return (report.elementNames.joinIntoString (",") + " / " + report.leftOutNames.joinIntoString (",") + " / values "
                + report.valueNames.joinIntoString (","))
            .toStdString();
    }

    /** The text with the first occurrence of from replaced; fails the test when from is not there. */
    juce::String roundTripEdit (const juce::String& text, const juce::String& from, const juce::String& to)
    {
        EXPECT_TRUE (text.contains (from)) << from;
        return text.replaceFirstOccurrenceOf (from, to);
    }
}

// Elements of the sample site read as another class than the one that saves itself back as
// that element are refused with the element; elements that name no class at all are left out
// and counted, and the open says so. Either way the next save never writes less than was read
// without a word, and a project that opens saves.
TEST_F (ProjectRoundTripTest, ElementsOfAnotherClassAreRefusedAndElementsOfNoneAreToldOf)
{
    const auto site = KTest::KgetSampleSiteFile().loadFileAsString();
    const juce::String processor ("<CALCONSOLE_DEVICE DEF_ID=\"200000\"");
    const juce::String analogInputs ("<COMPONENT DEF_ID=\"3\" COMP_ID=\"5\"");
    const juce::String audioLink ("<LA_LNK DEF_ID=\"290000\"");
    const juce::String logicInput ("<LL_IN DEF_ID=\"280001\"");
    const juce::String pageLabel ("<COMPONENT DEF_ID=\"112100\" COMP_ID=\"1\"");
    const juce::String controlBlock ("<COMPONENT DEF_ID=\"800101\" COMP_ID=\"2\"");
    const juce::String hardware ("<COMPONENT DEF_ID=\"65530\"");

    struct Case
    {
        const char* name;
        juce::String from, to;
        const char* refusal;   // what the message of a refused open names; null when it opens
        int leftOut;           // objects the open leaves out and tells of
        int elementsLeftOut;   // the elements they stand in
    };
    const Case cases[] = {
        { "the site as it is", processor, processor, nullptr, 0, 0 },
        { "a processor made a DSP module", processor, "<CALCONSOLE_DEVICE DEF_ID=\"1\"", "CALCONSOLE_DEVICE \"Hall Processor\"", 0, 0 },
        { "a processor made a panel device", processor, "<CALCONSOLE_DEVICE DEF_ID=\"702222\"", "CALCONSOLE_DEVICE \"Hall Processor\"", 0, 0 },
        { "a processor made a link", processor, "<CALCONSOLE_DEVICE DEF_ID=\"290000\"", "CALCONSOLE_DEVICE \"Hall Processor\"", 0, 0 },
        { "a processor with a DEF_ID that is no number", processor, "<CALCONSOLE_DEVICE DEF_ID=\"200000x\"",
          "CALCONSOLE_DEVICE \"Hall Processor\"", 0, 0 },
        { "a module made an IO card's module", analogInputs, "<COMPONENT DEF_ID=\"65505\" COMP_ID=\"5\"", "COMPONENT \"Analog Inputs\"", 0, 0 },
        { "a module made a control block", analogInputs, "<COMPONENT DEF_ID=\"800101\" COMP_ID=\"5\"", "COMPONENT \"Analog Inputs\"", 0, 0 },
        { "a module made a page's label", analogInputs, "<COMPONENT DEF_ID=\"112100\" COMP_ID=\"5\"", "COMPONENT \"Analog Inputs\"", 0, 0 },
        { "a module made an AW module, which has no points", analogInputs, "<COMPONENT DEF_ID=\"2057\" COMP_ID=\"5\"", nullptr, 2, 4 },
        { "a point without DEF_ID", logicInput, "<LL_IN", "LL_IN", 0, 0 },
        { "a link without DEF_ID", audioLink, "<LA_LNK", nullptr, 1, 1 },
        { "a link of no object", audioLink, "<LA_LNK DEF_ID=\"9999999\"", nullptr, 1, 1 },
        { "a link with a DEF_ID that is no number", audioLink, "<LA_LNK DEF_ID=\"abc\"", "LA_LNK", 0, 0 },
        { "a link under an element of another kind's links", audioLink, "<LL_LNK DEF_ID=\"290000\"", nullptr, 1, 1 },
        { "a page's label made a DSP module", pageLabel, "<COMPONENT DEF_ID=\"3\" COMP_ID=\"1\"", "COMPONENT (TOUCH_PANEL \"Page 1\")", 0, 0 },
        { "a page's label made a system component", pageLabel, "<COMPONENT DEF_ID=\"70000\" COMP_ID=\"1\"", "COMPONENT (TOUCH_PANEL \"Page 1\")", 0, 0 },
        { "a page's label made a control block", pageLabel, "<COMPONENT DEF_ID=\"800101\" COMP_ID=\"1\"", "COMPONENT (TOUCH_PANEL \"Page 1\")", 0, 0 },
        { "a control block made a dial", controlBlock, "<COMPONENT DEF_ID=\"112000\" COMP_ID=\"2\"", "COMPONENT \"Either Call\"", 0, 0 },
        { "a control block made a system component", controlBlock, "<COMPONENT DEF_ID=\"70000\" COMP_ID=\"2\"", "COMPONENT \"Either Call\"", 0, 0 },
        { "a control block made a DSP module", controlBlock, "<COMPONENT DEF_ID=\"3\" COMP_ID=\"2\"", "COMPONENT \"Either Call\"", 0, 0 },
        { "a processor's hardware module made its system module", hardware, "<COMPONENT DEF_ID=\"65533\"", "COMPONENT \"Hardware\"", 0, 0 },
        { "a project's system component made a control block", processor, "<COMPONENT DEF_ID=\"800101\" NAME=\"Loose\"/>" + processor,
          "COMPONENT \"Loose\"", 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto text = roundTripEdit (site, c.from, c.to);
        if (c.to.startsWith ("<LL_LNK"))
            text = text.replaceFirstOccurrenceOf ("</LA_LNK>", "</LL_LNK>");
        const auto result = roundTrip (text);
        if (c.refusal != nullptr)
        {
            EXPECT_FALSE (result.opened);
            EXPECT_TRUE (result.refusal.contains (c.refusal)) << result.refusal;
            continue;
        }

        ASSERT_TRUE (result.opened) << result.refusal;
        EXPECT_EQ (c.leftOut, result.leftOut);
        ASSERT_TRUE (result.saved) << "a project that opens saves without a question";
        EXPECT_EQ (result.elementsRead - c.elementsLeftOut, result.elementsSaved);
        EXPECT_EQ (result.firstSave, result.secondSave);
    }
}

// A file that would open and then fail every save is refused at open with the object it
// cannot save: a DSP module of a class that has no module definition is never counted by the
// save's compile, which then refuses the design ("Internal Error. Code=SCH0002") whatever the
// user does.
TEST_F (ProjectRoundTripTest, AFileNoSaveCouldWriteIsRefusedAtOpenWithItsObject)
{
    const auto site = KTest::KgetSampleSiteFile().loadFileAsString();
    const juce::String analogInputs ("<COMPONENT DEF_ID=\"3\" COMP_ID=\"5\"");
    const juce::String lowCut ("<COMPONENT DEF_ID=\"24\"");
    const juce::String foyer ("NAME=\"Foyer Processor\"");
    const juce::String outputModule ("NAME=\"Analog Outputs\" NUM_IN_IO=\"2\" CH_OFFSET_DONE=\"TRUE\" NUM_IN=\"2\" DSP_TYPE=\"0\" NUM_FRQ=\"0\" "
                                     "CORE=\"0\" MIPS=\"0.0228882\" Memory=\"0.0827206 0 0.228571 0 0 0 0 \">");

    struct Case
    {
        const char* name;
        juce::String text;
        const char* refusal;  // what the refusal names
    };
    const Case cases[] = {
        { "an input module given a class without a definition", roundTripEdit (site, analogInputs, "<COMPONENT DEF_ID=\"523\" COMP_ID=\"5\""),
          "COMPONENT \"Analog Inputs\"" },
        { "a module between others given such a class", roundTripEdit (site, lowCut, "<COMPONENT DEF_ID=\"534\""), "COMPONENT \"Low Cut\"" },
        { "a module of the second processor given such a class",
          site.substring (0, site.indexOf (foyer))
              + roundTripEdit (site.substring (site.indexOf (foyer)), analogInputs, "<COMPONENT DEF_ID=\"535\" COMP_ID=\"5\""),
          "COMPONENT \"Analog Inputs\"" },
        { "an output point with a link under an output module",
          roundTripEdit (site, outputModule, outputModule + "\n<LA_OUT DEF_ID=\"280000\" GT=\"1\" IO=\"1\">\n<LA_LNK DEF_ID=\"290000\" SRCID=\"6\" DSTID=\"7\">\n</LA_LNK></LA_OUT>"),
          "COMPONENT \"Analog Outputs\"" },
        // Named with the block whose input the extra output's link takes a second time.
        { "a second control output with a link under a control block",
          roundTripEdit (site, "<CL_OUT DEF_ID=\"280017\" GT=\"2\" PT=\"17\" IO=\"1\">\n<CL_LNK DEF_ID=\"290014\" SRCID=\"1\" DSTID=\"3\">",
             "<CL_OUT DEF_ID=\"280017\" GT=\"2\" PT=\"17\" IO=\"1\">\n<CL_LNK DEF_ID=\"290014\" SRCID=\"1\" DSTID=\"4\">\n</CL_LNK></CL_OUT>\n<CL_OUT DEF_ID=\"280017\" GT=\"2\" PT=\"17\" IO=\"1\">\n<CL_LNK DEF_ID=\"290014\" SRCID=\"1\" DSTID=\"3\">"),
          "COMPONENT \"Either Call\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = roundTrip (c.text);
        EXPECT_FALSE (result.opened);
        EXPECT_TRUE (result.refusal.contains (c.refusal)) << result.refusal;
    }
}

// A value the reader takes but the writer drops or changes saved differently the second time:
// an empty colour (drawn as none) was saved as no colour, which read back as the default; a point type other than
// its kind's was saved as none (type 0), which read back as the kind's. The first save now
// writes what every later save writes. A second value of one parameter in a preset, or a
// second preset of one number in a module, was dropped by the save in silence; it is now
// counted in the open's notice.
TEST_F (ProjectRoundTripTest, ValuesReadAreSavedTheSameFromTheFirstSaveOn)
{
    const auto site = KTest::KgetSampleSiteFile().loadFileAsString();
    const auto populated = roundTripPopulatedFile().loadFileAsString();
    const auto panel = devicePlacedInANewProject (kPanelDeviceID);
    const juce::String firstValue ("<DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"0\" VT=\"1\" V=\"0\"></DSP_V>");
    const juce::String firstPreset ("<PRESET DEF_ID=\"230000\" ID=\"1000\">");
    const auto secondValue = firstValue + "\n" + firstValue.replace ("V=\"0\"", "V=\"1\"");
    const auto secondPreset = firstPreset + "\n</PRESET>\n" + firstPreset;

    struct Case
    {
        const char* name;
        juce::String text, from, to;
        juce::String saved;  // what the first save holds in place of the value
        int leftOut;
    };
    const Case cases[] = {
        { "an empty text colour of the preset list", populated, "TEXT_COLOR=\"white\" CONTAINER_WIDTH=\"0\"",
          "TEXT_COLOR=\"\" CONTAINER_WIDTH=\"0\"", "TEXT_COLOR=\"\" CONTAINER_WIDTH=\"0\"", 0 },
        { "an empty object colour of a device", populated, "COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\" CONTAINER_WIDTH=\"3000\"",
          "COMP_COLOR=\"\" BORDER_COLOR=\"\" TEXT_COLOR=\"\" CONTAINER_WIDTH=\"3000\"",
          "COMP_COLOR=\"\" BORDER_COLOR=\"\" TEXT_COLOR=\"\" CONTAINER_WIDTH=\"3000\"", 0 },
        { "an empty background colour of a panel's page", panel, "BG_COLOR=\"transparentBlack\"", "BG_COLOR=\"\"", "BG_COLOR=\"transparentBlack\"", 0 },
        { "type 0 of a control block's logic input", site, "<CL_IN DEF_ID=\"280017\" BLBL=\" 1\" GT=\"1\" PT=\"17\">",
          "<CL_IN DEF_ID=\"280017\" BLBL=\" 1\" GT=\"1\" PT=\"0\">", "<CL_IN DEF_ID=\"280017\" BLBL=\" 1\" GT=\"1\" PT=\"17\">", 0 },
        { "another kind's type of a device's audio input", site, "<SA_IN DEF_ID=\"280004\" PT=\"4\"", "<SA_IN DEF_ID=\"280004\" PT=\"2\"",
          "<SA_IN DEF_ID=\"280004\" PT=\"4\"", 0 },
        { "a second value of one parameter", site, firstValue, secondValue, firstValue, 1 },
        { "a second current-value list of a module", site, firstPreset, secondPreset, firstPreset, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = roundTrip (roundTripEdit (c.text, c.from, c.to));
        ASSERT_TRUE (result.opened) << result.refusal;
        ASSERT_TRUE (result.saved);
        EXPECT_EQ (c.leftOut, result.leftOut);
        EXPECT_TRUE (result.firstSave.contains (c.saved)) << c.saved;
        EXPECT_EQ (result.elementsRead - c.leftOut, result.elementsSaved);
        EXPECT_EQ (result.firstSave, result.secondSave);
    }
}

// The populated project and the sample site with an entity in a device name, re-encoded in
// UTF-16 as a text editor saves them, open and save exactly as their UTF-8 twins: the
// project's name, author, company, note and password key, and the device's name. The reader
// took attribute values that hold a reference from the file's bytes, which in UTF-16 read as
// something else: the project lost every attribute and the device was refused.
TEST_F (ProjectRoundTripTest, UTF16TwinsSaveAsTheirUTF8Twins)
{
    const auto populated = roundTripPopulatedFile().loadFileAsString();
    const auto site = roundTripEdit (KTest::KgetSampleSiteFile().loadFileAsString(), "NAME=\"Hall Processor\"", "NAME=\"Hall &amp; Processor\"");

    struct Case
    {
        const char* name;
        juce::String text;
        juce::StringArray saved; // what the save must hold
    };
    const Case cases[] = {
        { "the populated project", populated,
          { "NAME=\"Name\"", "COMPANY_NAME=\"Hall &amp; Co\"", "AUTHOR=\"A. &lt;Engineer&gt;\"", "DESC=\"Main hall&apos;s system\"",
            "NOTE=\"Note\"", "KEY=\"1219274831146\"", "POWERON_PRESET=\"3\"", "PROJECT_TYPE=\"1\"" } },
        { "the sample site with an entity in a device name", site, { "NAME=\"Hall &amp; Processor\"", "NAME=\"Sample Site\"" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto twin = roundTrip (c.text);
        ASSERT_TRUE (twin.saved) << twin.refusal;
        for (const auto& expected : c.saved)
            EXPECT_TRUE (twin.firstSave.contains (expected)) << expected;

        for (const bool bigEndian : { false, true })
        {
            SCOPED_TRACE (bigEndian ? "big-endian" : "little-endian");
            const auto utf16 = roundTrip (roundTripUTF16 (c.text, bigEndian));
            ASSERT_TRUE (utf16.saved) << utf16.refusal;
            EXPECT_EQ (twin.firstSave, utf16.firstSave);
        }
    }
}

// An element and an attribute that no loader takes, given to the first element of every name
// in the sample site and the populated project (a file of another version): the project opens,
// the notice names both, and the first save, opened again, tells of nothing and saves the
// same. The header too: every save writes its own attributes anew, and no others.
TEST_F (ProjectRoundTripTest, WhatNoLoaderTakesUnderAnyElementIsNamedInTheNotice)
{
    const juce::String element ("<ZZ_ELEMENT ZZ=\"1\"></ZZ_ELEMENT>");
    const juce::String attribute (" ZZ_ATTRIBUTE=\"1\"");

    for (const auto& file : { KTest::KgetSampleSiteFile(), roundTripPopulatedFile() })
    {
        const auto text = file.loadFileAsString();
        const auto root = KUtility::KparseOutsideXMLText (text);
        ASSERT_NE (nullptr, root);

        juce::StringArray names;
        std::function<void (const juce::XmlElement&)> collect = [&] (const juce::XmlElement& e)
        {
            names.addIfNotAlreadyThere (e.getTagName());
            for (auto* child : e.getChildIterator())
                collect (*child);
        };
        collect (*root);
        EXPECT_GT (names.size(), 5);

        for (const auto& name : names)
        {
            SCOPED_TRACE (file.getFileName() + ": under " + name);
            auto at = text.indexOf ("<" + name + " ");
            if (at < 0)
                at = text.indexOf ("<" + name + ">");
            ASSERT_GE (at, 0);
            const auto end = text.indexOfChar (at, '>');
            const auto edited = text.substring (0, end) + attribute + ">" + element + text.substring (end + 1);

            const auto result = roundTrip (edited);
            ASSERT_TRUE (result.opened) << result.refusal;
            EXPECT_EQ (1, result.notKept.elementCount) << roundTripNames (result.notKept);
            EXPECT_EQ (juce::StringArray ("ZZ_ELEMENT"), result.notKept.elementNames);
            EXPECT_EQ (1, result.notKept.attributeCount) << roundTripNames (result.notKept);
            EXPECT_EQ (juce::StringArray ("ZZ_ATTRIBUTE"), result.notKept.attributeNames);
            EXPECT_EQ (juce::StringArray ("ZZ_ATTRIBUTE"), result.notKept.leftOutNames);
            ASSERT_TRUE (result.saved);
            EXPECT_TRUE (result.notKeptOnReopen.KisEmpty()) << roundTripNames (result.notKeptOnReopen);
            EXPECT_EQ (result.elementsRead - 1, result.elementsSaved);
            EXPECT_EQ (result.firstSave, result.secondSave);
        }
    }
}

// A section the project holds once, given twice: the first preset list is read, and of the
// scheduler, the control schematic and a processor's system module the last one wins, each
// read over the one before. The one not kept is named in the notice, whole, and nothing of it
// is matched with what the save writes (an attribute only it has is not named apart); nothing
// else is lost and the save opens without a word.
TEST_F (ProjectRoundTripTest, ASectionGivenTwiceIsNamedInTheNotice)
{
    const auto site = KTest::KgetSampleSiteFile().loadFileAsString();
    const auto populated = roundTripPopulatedFile().loadFileAsString();
    const auto section = [] (const juce::String& text, const juce::String& tag)
    {
        const auto start = text.indexOf ("<" + tag);
        const auto end = text.indexOf (start, "</" + tag + ">") + tag.length() + 3;
        return text.substring (start, end);
    };
    const auto twice = [&section] (const juce::String& text, const juce::String& tag, const juce::String& from, const juce::String& to)
    {
        const auto first = section (text, tag);
        return text.replaceFirstOccurrenceOf (first, first + "\n" + first.replace (from, to));
    };

    struct Case
    {
        const char* name;
        juce::String text;
        const char* tag;
        const char* kept;     // what the save holds of the one kept
        const char* dropped;  // what it holds nowhere, of the one not kept
    };
    const Case cases[] = {
        { "two preset lists", twice (populated, "PROJECT_PRESET_LIST", "\"Morning\"", "\"Noon\""), "PROJECT_PRESET_LIST", "\"Morning\"", "\"Noon\"" },
        { "two schedulers", twice (populated, "SCHEDULER", "PRESET_ID=\"3\"", "PRESET_ID=\"0\""), "SCHEDULER", "PRESET_ID=\"0\"", "PRESET_ID=\"3\"" },
        { "two control schematics", twice (site, "CTL_SCHEMATIC", "\"Either Call\"", "\"Neither Call\""), "CTL_SCHEMATIC", "\"Neither Call\"",
          "\"Either Call\"" },
        { "two control schematics, the first with a title", roundTripEdit (twice (site, "CTL_SCHEMATIC", "\"Either Call\"", "\"Neither Call\""),
                                                                          "<CTL_SCHEMATIC ", "<CTL_SCHEMATIC DOC_TITLE=\"Old\" "),
          "CTL_SCHEMATIC", "\"Neither Call\"", "DOC_TITLE" },
        { "two projects", twice (populated, "PROJECT", "NAME=\"Processor\"", "NAME=\"Other Processor\""), "PROJECT", "\"Processor\"", "\"Other Processor\"" },
        { "a processor's hardware module twice", roundTripEdit (twice (site, "HW_COMP", "NAME=\"Hardware\"", "NAME=\"Hall Hardware\""),
                                                                "NAME=\"Hardware\"", "NAME=\"Old Hardware\""),
          "HW_COMP", "\"Hall Hardware\"", "\"Old Hardware\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = roundTrip (c.text);
        ASSERT_TRUE (result.opened) << result.refusal;
        EXPECT_EQ (1, result.notKept.elementCount) << roundTripNames (result.notKept);
        EXPECT_EQ (juce::StringArray (c.tag), result.notKept.elementNames);
        EXPECT_EQ (0, result.notKept.attributeCount) << roundTripNames (result.notKept);
        ASSERT_TRUE (result.saved);
        EXPECT_TRUE (result.firstSave.contains (c.kept));
        EXPECT_FALSE (result.firstSave.contains (c.dropped));
        EXPECT_TRUE (result.notKeptOnReopen.KisEmpty()) << roundTripNames (result.notKeptOnReopen);
        EXPECT_EQ (result.firstSave, result.secondSave);
    }

    // The log says which one went: the earlier, replaced by the later.
    roundTrip (twice (populated, "SCHEDULER", "PRESET_ID=\"3\"", "PRESET_ID=\"0\""));
    EXPECT_TRUE (log.Kcontains ("Element SCHEDULER \"Name\" of KELVAN / PROJECT \"Name\" is replaced by a later one: left out. Skipping"));
}

// A number outside its field is never wrapped into another: it reads as the field's default
// and the notice names its attribute.
TEST_F (ProjectRoundTripTest, ANumberOutsideItsFieldIsNamedAndNeverWrapped)
{
    const auto populated = roundTripPopulatedFile().loadFileAsString();
    const auto site = KTest::KgetSampleSiteFile().loadFileAsString();
    struct Case
    {
        const char* name;
        juce::String text, from, to;
        const char* attribute;
        const char* saved;  // what the save holds in its place
    };
    const Case cases[] = {
        { "a project type of 2^32", populated, "PROJECT_TYPE=\"1\"", "PROJECT_TYPE=\"4294967296\"", "PROJECT_TYPE", "PROJECT_TYPE=\"0\"" },
        { "a project type of 2^31", populated, "PROJECT_TYPE=\"1\"", "PROJECT_TYPE=\"2147483648\"", "PROJECT_TYPE", "PROJECT_TYPE=\"0\"" },
        { "a project type of 2^63", populated, "PROJECT_TYPE=\"1\"", "PROJECT_TYPE=\"9223372036854775808\"", "PROJECT_TYPE", "PROJECT_TYPE=\"0\"" },
        { "a project width of 2^31", populated, "<PROJECT DEF_ID=\"130001\" WIDTH=\"10\"", "<PROJECT DEF_ID=\"130001\" WIDTH=\"2147483648\"", "WIDTH",
          "<PROJECT DEF_ID=\"130001\" HEIGHT=\"10\"" },
        { "a power-on preset beyond 16 bits", populated, "POWERON_PRESET=\"3\"", "POWERON_PRESET=\"65539\"", "POWERON_PRESET", "PROJECT_ID=" },
        { "a negative power-on preset", populated, "POWERON_PRESET=\"3\"", "POWERON_PRESET=\"-65533\"", "POWERON_PRESET", "PROJECT_ID=" },
        { "a link's source beyond 16 bits", site, "SRCID=\"5\" DSTID=\"7\">", "SRCID=\"65541\" DSTID=\"7\">", "SRCID", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = roundTrip (roundTripEdit (c.text, c.from, c.to));
        if (! result.opened)
        {
            // A number that names no object is refused with the object.
            EXPECT_TRUE (result.refusal.isNotEmpty());
            continue;
        }
        EXPECT_EQ (juce::StringArray (c.attribute), result.notKept.attributeNames) << roundTripNames (result.notKept);
        EXPECT_EQ (0, result.notKept.elementCount) << roundTripNames (result.notKept);
        if (! result.saved)
            continue;
        EXPECT_TRUE (result.firstSave.contains (c.saved)) << c.saved;
        EXPECT_FALSE (result.firstSave.contains (c.to));
        EXPECT_TRUE (result.notKeptOnReopen.KisEmpty()) << roundTripNames (result.notKeptOnReopen);
        EXPECT_EQ (result.firstSave, result.secondSave);
    }
}

// The files the console wrote (the sample site, the golden projects) open without a word,
// every value compared, and save byte for byte as they are.
TEST_F (ProjectRoundTripTest, FilesTheConsoleWroteOpenWithoutANotice)
{
    for (const auto& file : { KTest::KgetSampleSiteFile(), roundTripPopulatedFile(), roundTripPopulatedFile().getSiblingFile ("EmptyProject.pjxml") })
    {
        SCOPED_TRACE (file.getFileName());
        const auto result = roundTrip (file.loadFileAsString());
        ASSERT_TRUE (result.saved) << result.refusal;
        EXPECT_TRUE (result.notKept.KisEmpty()) << roundTripNames (result.notKept);
        EXPECT_TRUE (result.notKeptOnReopen.KisEmpty()) << roundTripNames (result.notKeptOnReopen);
        EXPECT_EQ (file.loadFileAsString(), result.firstSave);
        EXPECT_EQ (result.firstSave, result.secondSave);
    }
}

// A value that a field reads as another value (text that is no number, a number the field
// cannot hold, a flag that is neither TRUE nor FALSE) is saved as the field read it: each field
// keeps its rule, and the open's notice names the attribute. The save then opens without a
// word and saves the same again.
TEST_F (ProjectRoundTripTest, AValueReadAsAnotherIsNamedInTheNotice)
{
    const auto populated = roundTripPopulatedFile().loadFileAsString();
    const auto site = KTest::KgetSampleSiteFile().loadFileAsString();
    const juce::String modulePreset ("<PRESET DEF_ID=\"230000\" ID=\"1000\">");
    const juce::String booleanValue ("<DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"0\" VT=\"1\" V=\"0\">");
    const juce::String dial ("TEXT_COLOR=\"white\" DIAL_TYPE=\"2\"");
    const juce::String twoToThe63 ("9223372036854775808");

    struct Case
    {
        juce::String name;
        juce::String text, from, to;
        const char* attribute;  // named as a value not kept
    };
    std::vector<Case> cases {
        { "a project type that is no number", populated, "PROJECT_TYPE=\"1\"", "PROJECT_TYPE=\"12abc\"", "PROJECT_TYPE" },
        { "a project type in the site", site, "PROJECT_TYPE=\"0\"", "PROJECT_TYPE=\"12abc\"", "PROJECT_TYPE" },
        { "a power-on preset in hexadecimal", populated, "POWERON_PRESET=\"3\"", "POWERON_PRESET=\"0x10\"", "POWERON_PRESET" },
        { "a project preset's number that is no number", populated, "ID=\"3\" NAME=\"Evening\"", "ID=\"12abc\" NAME=\"Evening\"", "ID" },
        { "a schedule's preset with an exponent", populated, "PRESET_ID=\"3\"", "PRESET_ID=\"1e10\"", "PRESET_ID" },
        { "a schedule's date of 2^63", populated, "DATETIME=\"1767258000000\"", "DATETIME=\"" + twoToThe63 + "\"", "DATETIME" },
        { "a schedule's end of 2^63", populated, "END_DATE=\"1798794000000\"", "END_DATE=\"" + twoToThe63 + "\"", "END_DATE" },
        { "an older preset's flag", populated, "NAME=\"Evening\" NOMUTE=\"FALSE\"", "NAME=\"Evening\" NOMUTE=\"MAYBE\"", "NOMUTE" },
        { "a boolean DSP value written A=-1", site, booleanValue, booleanValue.replace ("A=\"0\"", "A=\"-1\""), "A" },
        { "a DSP value's module type beyond a byte", site, booleanValue, booleanValue.replace ("MT=\"0\"", "MT=\"65536\""), "MT" },
    };
    for (const char* number : { "12abc", "1e10", "0x10", "" })
    {
        const juce::String n (number);
        cases.push_back ({ "schedule type " + n, populated, "TYPE=\"0\"", "TYPE=\"" + n + "\"", "TYPE" });
        cases.push_back ({ "last preset online " + n, populated, "LAST_ONLINE=\"1000\"", "LAST_ONLINE=\"" + n + "\"", "LAST_ONLINE" });
        cases.push_back ({ "last preset offline " + n, populated, "LAST_OFFLINE=\"1000\"", "LAST_OFFLINE=\"" + n + "\"", "LAST_OFFLINE" });
        cases.push_back ({ "control IO buffer " + n, populated, "MAX_IO_BUF=\"0\"", "MAX_IO_BUF=\"" + n + "\"", "MAX_IO_BUF" });
        cases.push_back ({ "module preset number " + n, site, modulePreset, modulePreset.replace ("1000", n), "ID" });
    }
    for (const char* value : { "32768", "-1", "1e10", " 12", "12abc" })
        cases.push_back ({ "a boolean DSP value of \"" + juce::String (value) + "\"", site, booleanValue,
                           booleanValue.replace ("V=\"0\"", "V=\"" + juce::String (value) + "\""), "V" });
    for (const auto& value : { juce::String ("2147483648"), juce::String ("4294967296"), twoToThe63, juce::String ("12abc") })
        cases.push_back ({ "a dial type of " + value, site, dial, dial.replace ("\"2\"", "\"" + value + "\""), "DIAL_TYPE" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = roundTrip (roundTripEdit (c.text, c.from, c.to));
        ASSERT_TRUE (result.opened) << result.refusal;
        EXPECT_EQ (juce::StringArray (c.attribute), result.notKept.valueNames) << roundTripNames (result.notKept);
        EXPECT_EQ (0, result.notKept.elementCount) << roundTripNames (result.notKept);
        EXPECT_TRUE (KUtility::KdescribeNotKept (result.notKept).contains (c.attribute));
        ASSERT_TRUE (result.saved);
        EXPECT_FALSE (result.firstSave.contains (c.to));
        EXPECT_TRUE (result.notKeptOnReopen.KisEmpty()) << roundTripNames (result.notKeptOnReopen);
        EXPECT_EQ (result.firstSave, result.secondSave);
    }
}

// A conversion covers only what the converter read. Presets of the older form, directly under
// the project, are saved inside a preset list and compared there: what a preset holds that
// the list's preset lacks, or holds otherwise, is named. The header is written anew by every
// save, its own attributes as this console writes them: any other attribute of it is named.
TEST_F (ProjectRoundTripTest, AConversionCoversOnlyWhatItRead)
{
    const auto populated = roundTripPopulatedFile().loadFileAsString();
    const auto listStart = populated.indexOf ("<PROJECT_PRESET_LIST");
    const auto listEnd = populated.indexOf ("</PROJECT_PRESET_LIST>");
    ASSERT_TRUE (listStart > 0 && listEnd > listStart);
    const auto older = populated.substring (0, listStart) + populated.substring (populated.indexOfChar (listStart, '>') + 1, listEnd)
                       + populated.substring (listEnd + juce::String ("</PROJECT_PRESET_LIST>").length());
    const juce::String evening ("NAME=\"Evening\" NOMUTE=\"FALSE\">");
    const juce::String header ("<KELVAN_HEADER XML_TYPE=\"4\"");

    juce::String many;
    for (int i = 0; i < 100; ++i)
        many << " OTHER_" << i << "=\"" << i << "\"";
    const auto longValue = juce::String::repeatedString ("x", 100000);
    const auto longName = "SAVED_" + juce::String::repeatedString ("BY", 2000);

    struct Case
    {
        const char* name;
        juce::String text;
        const char* elements;  // named as not kept
        const char* leftOut;
        const char* values;
        int attributes;
    };
    const Case cases[] = {
        { "older presets as they are", older, "", "", "", 0 },
        { "an older preset with an attribute no loader takes", roundTripEdit (older, evening, "NAME=\"Evening\" NOMUTE=\"FALSE\" ZZ=\"1\">"), "",
          "ZZ", "", 1 },
        { "an older preset with a child no loader takes", roundTripEdit (older, evening, evening + "<ZZ_CHILD/>"), "ZZ_CHILD", "", "", 0 },
        { "an older preset's flag that is neither TRUE nor FALSE", roundTripEdit (older, evening, "NAME=\"Evening\" NOMUTE=\"MAYBE\">"), "", "",
          "NOMUTE", 1 },
        { "an older preset's number that is no number", roundTripEdit (older, "ID=\"3\" NAME=\"Evening\"", "ID=\"3abc\" NAME=\"Evening\""), "",
          "", "ID", 1 },
        { "a header of another writer and version",
          roundTripEdit (populated, "XML_CONSOLE_APP=\"PembraConsole\" XML_APP_VERSION=\"4.6.6\" XML_OEM_ID=\"0\"",
                         "XML_CONSOLE_APP=\"CalConsole\" XML_APP_VERSION=\"4.1\" XML_OEM_ID=\"2\""),
          "", "", "", 0 },
        { "a header saved by another console", roundTripEdit (populated, header, header + " SAVED_BY=\"Other Console 9\""), "", "SAVED_BY", "", 1 },
        { "a header with namespaced attributes",
          roundTripEdit (populated, header, header + " xmlns:other=\"urn:other\" other:SAVED_BY=\"Other Console 9\""), "",
          "xmlns:other,other:SAVED_BY", "", 2 },
        { "a header with a long value", roundTripEdit (populated, header, header + " SAVED_BY=\"" + longValue + "\""), "", "SAVED_BY", "", 1 },
        { "a header with a long name", roundTripEdit (populated, header, header + " " + longName + "=\"1\""), "", longName.toRawUTF8(), "", 1 },
        { "a header with many attributes", roundTripEdit (populated, header, header + many), "",
          "OTHER_0,OTHER_1,OTHER_2,OTHER_3,OTHER_4,OTHER_5,OTHER_6,OTHER_7,OTHER_8,OTHER_9", "", 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = roundTrip (c.text);
        ASSERT_TRUE (result.opened) << result.refusal;
        EXPECT_EQ (juce::StringArray::fromTokens (c.elements, ",", {}), result.notKept.elementNames) << roundTripNames (result.notKept);
        auto leftOut = result.notKept.leftOutNames;
        leftOut.removeRange (10, leftOut.size());
        EXPECT_EQ (juce::StringArray::fromTokens (c.leftOut, ",", {}), leftOut) << roundTripNames (result.notKept);
        EXPECT_EQ (juce::StringArray::fromTokens (c.values, ",", {}), result.notKept.valueNames) << roundTripNames (result.notKept);
        EXPECT_EQ (c.attributes, result.notKept.attributeCount);
        ASSERT_TRUE (result.saved);
        EXPECT_TRUE (result.firstSave.contains ("<PROJECT_PRESET_LIST"));
        EXPECT_TRUE (result.firstSave.contains ("NAME=\"Evening\""));
        EXPECT_TRUE (result.notKeptOnReopen.KisEmpty()) << roundTripNames (result.notKeptOnReopen);
        EXPECT_EQ (result.firstSave, result.secondSave);
    }
}

// One element of many attributes no loader takes opens in time in proportion to their number:
// the reader built the element and the comparison looked each attribute up by walking the
// ones before it, so 40,000 took 37.5 s. Four times the attributes may take at most about
// four times as long (eight on a busy machine; the square would be sixteen), and each is named.
TEST_F (ProjectRoundTripTest, AnElementOfManyAttributesOpensInLinearTime)
{
    const auto site = KTest::KgetSampleSiteFile().loadFileAsString();
    const juce::String project ("<PROJECT DEF_ID=\"130001\"");
    const auto input = log.KgetAppData().KgetHome().getChildFile ("Attributes.pjxml");

    // The best of three opens, in seconds.
    const auto openWith = [&] (int count)
    {
        juce::String attributes;
        attributes.preallocateBytes ((size_t) count * 24);
        for (int i = 0; i < count; ++i)
            attributes << " ZZ_" << i << "=\"" << i << "\"";
        EXPECT_TRUE (input.replaceWithText (roundTripEdit (site, project, project + attributes)));

        double best = std::numeric_limits<double>::max();
        for (int run = 0; run < 3; ++run)
        {
            juce::String message;
            const auto started = std::chrono::steady_clock::now();
            const auto opened = open (input, message);
            best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count());
            EXPECT_NE (nullptr, opened) << message;
            EXPECT_EQ (count, opened != nullptr ? opened->KgetNotKeptByLoad().attributeCount : -1);
        }
        return best;
    };

    const auto base = openWith (0);
    const auto fewer = openWith (10000) - base;
    const auto more = openWith (40000) - base;
    RecordProperty ("seconds_10000", juce::String (fewer, 3).toStdString());
    RecordProperty ("seconds_40000", juce::String (more, 3).toStdString());
    EXPECT_LT (more, 8.0 * std::max (fewer, 0.01)) << "10,000: " << fewer << " s, 40,000: " << more << " s";
}

// A project declaring ISO-8859-1 or windows-1252, its text in that encoding, saves as its
// UTF-8 twin; another declared encoding is refused with its name; bytes that are not valid in
// the encoding are read as U+FFFD and the notice says at which line.
TEST_F (ProjectRoundTripTest, DeclaredEncodingsAreReadAsDeclared)
{
    const auto populated = roundTripPopulatedFile().loadFileAsString();
    const juce::String declaration ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
    const auto declared = [&] (const juce::String& encoding, const juce::String& note)
    {
        return roundTripEdit (roundTripEdit (populated, declaration, "<?xml version=\"1.0\" encoding=\"" + encoding + "\" ?>"),
                              "NOTE=\"Note\"", "NOTE=\"" + note + "\"");
    };
    const auto cafe = juce::String::fromUTF8 ("Caf\xc3\xa9 \xc2\xbd");
    const auto quoted = juce::String::fromUTF8 ("\xe2\x80\x9cHall\xe2\x80\x9d \xe2\x82\xac");
    const std::map<juce::juce_wchar, juce::uint8> windows1252 { { 0x201c, 0x93 }, { 0x201d, 0x94 }, { 0x20ac, 0x80 } };

    const auto twin = roundTrip (populated.replace ("NOTE=\"Note\"", "NOTE=\"" + cafe + "\""));
    const auto quotedTwin = roundTrip (populated.replace ("NOTE=\"Note\"", "NOTE=\"" + quoted + "\""));
    ASSERT_TRUE (twin.saved && quotedTwin.saved);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const RoundTrip* savesAs;  // null: refused
        const char* refusal;
        int replaced;
    };
    const Case cases[] = {
        { "ISO-8859-1", roundTripSingleByte (declared ("ISO-8859-1", cafe)), &twin, nullptr, 0 },
        { "latin1 in lower case", roundTripSingleByte (declared ("iso-8859-1", cafe)), &twin, nullptr, 0 },
        { "windows-1252", roundTripSingleByte (declared ("windows-1252", quoted), windows1252), &quotedTwin, nullptr, 0 },
        { "Shift_JIS", roundTripSingleByte (declared ("Shift_JIS", "Note")), nullptr, "Shift_JIS", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = roundTrip (c.bytes);
        if (c.savesAs == nullptr)
        {
            EXPECT_FALSE (result.opened);
            EXPECT_TRUE (result.refusal.contains (c.refusal)) << result.refusal;
            continue;
        }
        ASSERT_TRUE (result.saved) << result.refusal;
        EXPECT_TRUE (result.notKept.KisEmpty()) << roundTripNames (result.notKept);
        EXPECT_EQ (c.savesAs->firstSave, result.firstSave);
    }

    // Bytes that are not valid text are told, with the line of the first.
    struct Replaced { const char* name; juce::String encoding; const char* bytes; int count; };
    const Replaced replaced[] = {
        { "a Latin-1 byte in a UTF-8 file", "utf-8", "Caf\xe9", 1 },
        { "a cut UTF-8 sequence and a stray byte", "utf-8", "\xe2\x82 and \xff", 2 },
        { "a byte above 127 in US-ASCII", "US-ASCII", "Caf\xe9", 1 },
        { "a byte windows-1252 leaves undefined", "windows-1252", "\x81", 1 },
    };
    for (const auto& c : replaced)
    {
        SCOPED_TRACE (c.name);
        const auto text = roundTripEdit (populated, declaration, "<?xml version=\"1.0\" encoding=\"" + c.encoding + "\" ?>");
        const auto at = text.indexOf ("NOTE=\"Note\"") + 6;
        juce::MemoryBlock bytes;
        bytes.append (text.toRawUTF8(), (size_t) at);
        bytes.append (c.bytes, std::strlen (c.bytes));
        bytes.append (text.toRawUTF8() + at + 4, text.getNumBytesAsUTF8() - (size_t) at - 4);
        const auto result = roundTrip (bytes);
        ASSERT_TRUE (result.opened) << result.refusal;
        EXPECT_EQ (c.count, result.notKept.replacedCharacters);
        EXPECT_EQ (4, result.notKept.firstReplacedLine);
        ASSERT_TRUE (result.saved);
        EXPECT_TRUE (result.notKeptOnReopen.KisEmpty());
    }
}

// Positions and sizes near the largest int, and the most negative where a sign is read, given
// to each kind of placed object of the sample site: a device, a DSP module, a control block, a
// page's items, a link's drawn ends, the editor window and the pages' own sizes. Each is read
// as no value (0) and named in the notice, since the first sum of it overflowed (a control
// block's Y plus its height, a device's width plus the page margin); the save then writes what
// every later save writes. A value at the largest size read is kept as it is, without a word.
TEST_F (ProjectRoundTripTest, SizesBeyondTheLargestCanvasAreNamedAndNeverOverflow)
{
    const auto site = KTest::KgetSampleSiteFile().loadFileAsString();
    const juce::String largest ("2147483647"), smallest ("-2147483648"), bound ("1000000");
    const juce::String controlBlock ("DISPLAY_ORDER=\"1\" X=\"40\" Y=\"160\" WIDTH=\"120\" HEIGHT=\"80\"");
    const juce::String device ("DISPLAY_ORDER=\"0\" X=\"40\" Y=\"40\" WIDTH=\"250\" HEIGHT=\"120\"");
    const juce::String deviceContainer ("CONTAINER_WIDTH=\"3000\" CONTAINER_HEIGHT=\"2000\" NAME=\"Hall Processor\"");
    const juce::String module ("X=\"20\" Y=\"40\" WIDTH=\"140\" HEIGHT=\"70\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\" "
                               "TEXT_COLOR=\"white\" NAME=\"Analog Inputs\"");
    const juce::String schematic ("CONTAINER_WIDTH=\"1560\" CONTAINER_HEIGHT=\"1010\"");
    const juce::String label ("X=\"20\" Y=\"20\" WIDTH=\"300\" HEIGHT=\"40\"");
    const juce::String dial ("X=\"40\" Y=\"100\" WIDTH=\"100\" HEIGHT=\"100\"");
    const juce::String page ("CONTAINER_WIDTH=\"800\" CONTAINER_HEIGHT=\"430\" NAME=\"Page 1\"");
    const juce::String link ("<LA_LNK DEF_ID=\"290000\" SRCID=\"5\" DSTID=\"7\" SRCIDX=\"1\" DSTIDX=\"1\"");
    const juce::String schematicStart ("<SCHEMATIC DEF_ID=\"130005\" COMP_ID=\"1\"");

    struct Case
    {
        const char* name;
        juce::String from, to;
        juce::StringArray attributes;  // what the notice names; none: the value is kept
    };
    const Case cases[] = {
        { "a control block's Y", controlBlock, controlBlock.replace ("Y=\"160\"", "Y=\"" + largest + "\""), { "Y" } },
        { "a control block's width", controlBlock, controlBlock.replace ("WIDTH=\"120\"", "WIDTH=\"" + largest + "\""), { "WIDTH" } },
        { "a control block's X, most negative", controlBlock, controlBlock.replace ("X=\"40\"", "X=\"" + smallest + "\""), { "X" } },
        { "a device's width", device, device.replace ("WIDTH=\"250\"", "WIDTH=\"" + largest + "\""), { "WIDTH" } },
        { "a device's X and Y", device, device.replace ("X=\"40\" Y=\"40\"", "X=\"" + largest + "\" Y=\"" + largest + "\""), { "X", "Y" } },
        { "a device's height, most negative", device, device.replace ("HEIGHT=\"120\"", "HEIGHT=\"" + smallest + "\""), { "HEIGHT" } },
        { "a device's page size", deviceContainer, deviceContainer.replace ("\"3000\"", "\"" + largest + "\""), { "CONTAINER_WIDTH" } },
        { "a DSP module's X and width", module, module.replace ("X=\"20\"", "X=\"" + largest + "\"").replace ("WIDTH=\"140\"", "WIDTH=\"" + largest + "\""),
          { "X", "WIDTH" } },
        { "a schematic's page size", schematic, schematic.replace ("\"1010\"", "\"" + largest + "\""), { "CONTAINER_HEIGHT" } },
        { "a page item's size", label, label.replace ("WIDTH=\"300\" HEIGHT=\"40\"", "WIDTH=\"" + largest + "\" HEIGHT=\"" + largest + "\""),
          { "WIDTH", "HEIGHT" } },
        { "a page item's font size", label, label + " F_SIZE=\"" + largest + "\"", { "F_SIZE" } },
        { "a page item's copy gaps and range offset", label,
          label + " DYN_MAX_OFFSET=\"" + largest + "\" MULTI_X_OFFSET=\"" + largest + "\" MULTI_Y_OFFSET=\"" + smallest + "\"",
          { "DYN_MAX_OFFSET", "MULTI_X_OFFSET", "MULTI_Y_OFFSET" } },
        { "a dial's X, most negative", dial, dial.replace ("X=\"40\"", "X=\"" + smallest + "\""), { "X" } },
        { "a page's size", page, page.replace ("\"800\"", "\"" + largest + "\"").replace ("\"430\"", "\"" + largest + "\""),
          { "CONTAINER_WIDTH", "CONTAINER_HEIGHT" } },
        { "a link's drawn ends and bend", link, link + " SX=\"" + largest + "\" EY=\"" + smallest + "\" P0X=\"" + largest + "\"",
          { "SX", "EY", "P0X" } },
        { "an editor window's place and size", schematicStart,
          schematicStart.replace ("<SCHEMATIC", "<EDIT_ATTR DEF_ID=\"231001\" X=\"" + largest + "\" WIDTH=\"" + largest + "\"></EDIT_ATTR>\n<SCHEMATIC"),
          { "X", "WIDTH" } },
        { "sizes at the largest read", controlBlock, controlBlock.replace ("WIDTH=\"120\" HEIGHT=\"80\"", "WIDTH=\"" + bound + "\" HEIGHT=\"" + bound + "\""), {} },
        { "places at the largest read", device, device.replace ("X=\"40\" Y=\"40\"", "X=\"" + bound + "\" Y=\"-" + bound + "\""), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = roundTrip (roundTripEdit (site, c.from, c.to));
        ASSERT_TRUE (result.opened) << result.refusal;
        EXPECT_EQ (c.attributes, result.notKept.attributeNames) << roundTripNames (result.notKept);
        EXPECT_EQ (c.attributes.size(), result.notKept.attributeCount);
        EXPECT_EQ (0, result.notKept.elementCount) << roundTripNames (result.notKept);
        ASSERT_TRUE (result.saved);
        EXPECT_EQ (c.attributes.isEmpty(), result.firstSave.contains (c.to)) << c.to;
        EXPECT_FALSE (result.firstSave.contains (largest));
        EXPECT_FALSE (result.firstSave.contains (smallest));
        EXPECT_TRUE (result.notKeptOnReopen.KisEmpty()) << roundTripNames (result.notKeptOnReopen);
        EXPECT_EQ (result.firstSave, result.secondSave);
    }

    // A drawing of every page of a site whose places and sizes are the largest read: what it
    // adds up stays within an int.
    auto atTheLargest = site;
    for (const auto& c : cases)
        if (c.attributes.isEmpty())
            atTheLargest = roundTripEdit (atTheLargest, c.from, c.to);
    atTheLargest = roundTripEdit (atTheLargest, label, label.replace ("WIDTH=\"300\" HEIGHT=\"40\"", "WIDTH=\"" + bound + "\" HEIGHT=\"" + bound + "\""));
    const auto file = log.KgetAppData().KgetHome().getChildFile ("Largest.pjxml");
    ASSERT_TRUE (file.replaceWithText (atTheLargest));
    juce::String message;
    auto project = open (file, message);
    ASSERT_NE (nullptr, project) << message;

    juce::Array<KBaseContainer*> pages;
    std::function<void (KBaseContainer&)> collect = [&] (KBaseContainer& container)
    {
        pages.add (&container);
        for (int i = 0; i < container.KgetNumChildren(); ++i)
            if (auto* inner = dynamic_cast<KBaseContainer*> (container.KgetChild (i)))
                collect (*inner);
    };
    collect (*project);
    EXPECT_GT (pages.size(), 4);
    EXPECT_TRUE (KProjectContainer::KsaveDXF (pages, log.KgetAppData().KgetHome().getChildFile ("Largest.dxf").getFullPathName()));
}

// Modules that feed each other in a loop through no feedback module can never be compiled, so
// no save of them goes through. A loop the editor shows opens, the notice names its modules
// where the user finds them, and the save is refused with the same names, never an internal
// code. A loop through a link that a module holds for another module is drawn by the editor
// from the module the link names, so no loop shows: the file is refused at open with the
// module that holds the link, the link and the loop. A signal output is placed last whatever
// its inputs, so one that holds such a link into itself fails nothing: it opens and saves.
TEST_F (ProjectRoundTripTest, LoopsOfModulesAreNamedAtOpenAndByTheSave)
{
    const auto site = KTest::KgetSampleSiteFile().loadFileAsString();
    const auto link = [] (const juce::String& ends) { return "<LA_LNK DEF_ID=\"290000\" " + ends + ">\n</LA_LNK>"; };
    const auto point = [&link] (const juce::String& ends) { return "<LA_OUT DEF_ID=\"280000\" BLBL=\" 1\" GT=\"1\" IO=\"1\">\n" + link (ends) + "</LA_OUT>\n"; };
    const auto moved = [] (const juce::String& text, const juce::String& what, const juce::String& after)
    {
        return roundTripEdit (roundTripEdit (text, what, ""), after, after + "\n" + what);
    };
    const juce::String outputModule ("NAME=\"Analog Outputs\" NUM_IN_IO=\"2\" CH_OFFSET_DONE=\"TRUE\" NUM_IN=\"2\" DSP_TYPE=\"0\" NUM_FRQ=\"0\" "
                                     "CORE=\"0\" MIPS=\"0.0228882\" Memory=\"0.0827206 0 0.228571 0 0 0 0 \">");
    const juce::String eitherCallOutput ("<CL_OUT DEF_ID=\"280017\" GT=\"2\" PT=\"17\" IO=\"1\">\n<CL_LNK DEF_ID=\"290014\" SRCID=\"2\" DSTID=\"4\">\n</CL_LNK></CL_OUT>\n");
    const juce::String settleInput ("<CL_IN DEF_ID=\"280017\" GT=\"1\" PT=\"17\"></CL_IN>\n<CL_OUT DEF_ID=\"280017\" GT=\"1\" PT=\"17\" IO=\"1\">\n"
                                    "<CL_LNK DEF_ID=\"290014\" SRCID=\"4\" DSTID=\"5\" DSTIDX=\"1\">");
    const juce::String notBusyToChanged ("<CL_LNK DEF_ID=\"290014\" SRCID=\"3\" DSTID=\"5\">");
    const juce::String notBusyToBothDoors ("<CL_LNK DEF_ID=\"290014\" SRCID=\"3\" DSTID=\"1\">");

    const auto hallTwoModules = roundTripEdit (roundTripEdit (site, link ("SRCID=\"16\" DSTID=\"17\""), ""), "SRCID=\"18\" DSTID=\"19\">",
                                               "SRCID=\"18\" DSTID=\"17\">");
    const auto foyer = hallTwoModules.indexOf ("NAME=\"Foyer Processor\"");
    const auto foyerLoop = hallTwoModules.substring (0, foyer)
                         + roundTripEdit (roundTripEdit (hallTwoModules.substring (foyer), link ("SRCID=\"5\" DSTID=\"7\""), ""),
                                          "SRCID=\"8\" DSTID=\"6\">", "SRCID=\"8\" DSTID=\"7\">");

    struct Case
    {
        const char* name;
        juce::String text;
        juce::StringArray loops;  // what the notice and the save name
        const char* refusal;      // the open's refusal after its reason; null when it opens
        const char* attribute = nullptr;  // an attribute the notice names before the loops
    };
    const Case cases[] = {
        { "two modules feeding each other", hallTwoModules,
          { "Hall Processor: \"Two-Way Split\" -> \"Low Band Compressor\" -> \"Two-Way Split\"" }, nullptr },
        { "a module feeding itself",
          roundTripEdit (roundTripEdit (site, link ("SRCID=\"17\" DSTID=\"18\""), ""), "SRCID=\"18\" DSTID=\"19\">", "SRCID=\"18\" DSTID=\"18\">"),
          { "Hall Processor: \"Low Band Compressor\" -> \"Low Band Compressor\"" }, nullptr },
        { "three modules in a loop",
          roundTripEdit (roundTripEdit (site, link ("SRCID=\"15\" DSTID=\"16\""), ""), "SRCID=\"20\" DSTID=\"21\">", "SRCID=\"20\" DSTID=\"16\">"),
          { "Hall Processor: \"Low Cut\" -> \"Two-Way Split\" -> \"High Band Delay\" -> \"Low Cut\"" }, nullptr },
        { "loops in both processors and the control schematic",
          roundTripEdit (foyerLoop, notBusyToChanged, notBusyToBothDoors),
          { "Hall Processor: \"Two-Way Split\" -> \"Low Band Compressor\" -> \"Two-Way Split\"",
            "Foyer Processor: \"Analog Levels\" -> \"Analog EQ\" -> \"Analog Levels\"",
            "Project Controller: \"Both Doors\" -> \"Not Busy\" -> \"Both Doors\"" }, nullptr },
        { "a loop and an attribute no loader takes",
          roundTripEdit (hallTwoModules, "NAME=\"Low Band Compressor\"", "NAME=\"Low Band Compressor\" ZZ_ATTRIBUTE=\"1\""),
          { "Hall Processor: \"Two-Way Split\" -> \"Low Band Compressor\" -> \"Two-Way Split\"" }, nullptr, "ZZ_ATTRIBUTE" },
        { "two control blocks feeding each other through a feedback block",
          roundTripEdit (roundTripEdit (site, notBusyToChanged, notBusyToBothDoors), "<COMPONENT DEF_ID=\"800102\"", "<COMPONENT DEF_ID=\"800600\""),
          {}, nullptr },
        { "an output point with its link moved under an output module",
          moved (site, point ("SRCID=\"7\" DSTID=\"8\""), outputModule), {},
          "Hall Processor: COMPONENT \"Analog Outputs\"; \"Analog Levels\" -> \"Analog EQ\"; \"Analog Outputs\" -> \"Analog EQ\" -> \"Analog Outputs\"" },
        { "a control output whose link feeds its own block",
          roundTripEdit (roundTripEdit (site, eitherCallOutput, ""), settleInput, settleInput.replace ("<CL_OUT", eitherCallOutput + "<CL_OUT")), {},
          "Project Controller: COMPONENT \"Settle\"; \"Either Call\" -> \"Settle\"; \"Settle\" -> \"Settle\"" },
        { "an output module holding a link of another module into itself", moved (site, point ("SRCID=\"8\" DSTID=\"6\""), outputModule), {},
          nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto asked = answerer.KgetRequests().size();
        const auto result = roundTrip (c.text);
        if (c.refusal != nullptr)
        {
            EXPECT_FALSE (result.opened);
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (KProjectContainer::kMessageHiddenLoop) + c.refusal, result.refusal);
            continue;
        }

        ASSERT_TRUE (result.opened) << result.refusal;
        EXPECT_EQ (c.loops, result.notKept.feedbackLoops);
        if (c.loops.isEmpty())
        {
            EXPECT_TRUE (result.saved);
            continue;
        }

        // The loops come last in the notice, after what it tells of the rest.
        auto rest = result.notKept;
        rest.feedbackLoops.clear();
        EXPECT_EQ (c.attribute != nullptr ? juce::StringArray (c.attribute) : juce::StringArray(), rest.attributeNames);
        EXPECT_EQ ((rest.KisEmpty() ? juce::String() : KUtility::KdescribeNotKept (rest) + "\n\n")
                       + KUtility::KgetLocalizedMessageText (KUtility::kMessageFeedbackLoops) + "\n" + c.loops.joinIntoString ("\n"),
                   KUtility::KdescribeNotKept (result.notKept));
        EXPECT_FALSE (result.saved);
        ASSERT_EQ (asked + 1, answerer.KgetRequests().size());
        juce::String refusal;
        for (const auto& loop : c.loops)
            refusal << KUtility::KgetLocalizedMessageText (KCompilableLoops::kMessageLoopNotCompiled) << loop << "\n";
        EXPECT_EQ (refusal, answerer.KgetRequests().back().message);
    }
}
