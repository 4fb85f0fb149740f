#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KXmlEnvelope.h"
#include "model/KObjectFactory.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KIO.h"
#include "model/modules/KCompilableLoops.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

// The sample site that the snapshot suites open is a real project file: it reads with what
// it was built with, and it is what its generator writes today.
namespace
{
    constexpr int sampleSiteProjectID = 130001;

    /** Links leaving the container's children, counted by point type. */
    std::map<int, int> sampleSiteLinksByKind (const KBaseContainer& container)
    {
        std::map<int, int> kinds;
        for (int i = 0; i < container.KgetNumChildren(); ++i)
            if (auto* component = dynamic_cast<KConnectivityComponent*> (container.KgetChild (i)))
                for (int p = 0; p < component->KgetNumOutputPoints(); ++p)
                    if (auto* point = component->KgetOutputPoint (p))
                        kinds[point->KgetPointInfo().pointType] += point->KgetNumOutputLinks();
        return kinds;
    }

    /** Children that a display shows: sizable ones whose view is not the hidden kind. */
    int sampleSiteShownChildren (const KBaseContainer& container)
    {
        int shown = 0;
        for (int i = 0; i < container.KgetNumChildren(); ++i)
            if (auto* child = dynamic_cast<KBaseObject*> (container.KgetChild (i)); child != nullptr && child->KgetGUIObjectID() != 9999999)
                ++shown;
        return shown;
    }

    class SampleSiteTest : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer answerer;
    };
}

TEST_F (SampleSiteTest, CommittedFileReadsWithItsDevicesModulesLinksAndItems)
{
    using Figures = KTest::KSampleSiteFigures;
    KTest::KSampleSite site;
    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
    EXPECT_EQ ("Sample Site", site.KgetProject()->KgetName());
    EXPECT_EQ (Figures::processors + 1, site.KgetProject()->KgetNumChildren()); // and the touch panel

    auto* schematic = site.KgetSchematic();
    ASSERT_NE (nullptr, schematic);
    EXPECT_EQ (Figures::schematicModules, sampleSiteShownChildren (*schematic));
    const auto kinds = sampleSiteLinksByKind (*schematic);
    EXPECT_EQ ((std::map<int, int> { { 0, Figures::audioLinks }, { 1, Figures::logicLinks }, { 6, Figures::controlLinks } }), kinds);

    auto* controls = site.KgetControlSchematic();
    ASSERT_NE (nullptr, controls);
    EXPECT_EQ (Figures::controlBlocks, controls->KgetNumChildren());
    int blockLinks = 0;
    for (const auto& [kind, count] : sampleSiteLinksByKind (*controls))
        blockLinks += count;
    EXPECT_EQ (Figures::controlBlockLinks, blockLinks);

    auto* page = site.KgetTouchPage();
    ASSERT_NE (nullptr, page);
    EXPECT_EQ (Figures::touchPageItems, page->KgetNumChildren());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetMessages().joinIntoString ("\n");
}

// The generator builds the site through the model and saves it; the committed file saves to
// the same bytes. KSAMPLESITE_WRITE_FIXTURE=1 writes the generator's output over it.
TEST_F (SampleSiteTest, CommittedFileIsWhatTheGeneratorWrites)
{
    KTest::KSampleSite site;
    auto fresh = KObjectFactory::KcreateObjectAs<KProjectContainer> (sampleSiteProjectID, nullptr, nullptr);
    ASSERT_NE (nullptr, fresh);
    juce::String failure;
    ASSERT_TRUE (KTest::KbuildSampleSite (*fresh, failure)) << failure << "\n" << log.KgetMessages().joinIntoString ("\n");

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("console_sample_site_" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto generated = folder.getChildFile ("Generated.pjxml");
    const auto resaved = folder.getChildFile ("Resaved.pjxml");
    ASSERT_TRUE (fresh->KsaveProjectXML (generated));
    EXPECT_TRUE (answerer.KgetRequests().empty());

    if (juce::SystemStats::getEnvironmentVariable ("KSAMPLESITE_WRITE_FIXTURE", {}).isNotEmpty())
    {
        ASSERT_TRUE (generated.copyFileTo (KTest::KgetSampleSiteFile()));
        site.KreadFile (KTest::KgetSampleSiteFile());
    }

    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
    ASSERT_TRUE (site.KgetProject()->KsaveProjectXML (resaved));
    EXPECT_EQ (generated.loadFileAsString(), resaved.loadFileAsString())
        << "the committed sample site is out of date: run this test with KSAMPLESITE_WRITE_FIXTURE=1";
    folder.deleteRecursively();
}

// An element whose DEF_ID names a class that does not save itself back as that element (a
// processor's audio input made an RS-232 port or a logic input, a device's audio port made a
// processor point, a logic block's input made an audio input, an audio link made a logic
// link) or that does not belong where it stands (a module or the processor's CPU made a
// scheduler) is refused on open with the element, as other damage is. Before, the site opened
// without a word, saved the object under its own class's name, and the saved file could not be
// opened again or had lost it.
TEST_F (SampleSiteTest, AnObjectOfAClassItsOwnerDoesNotReadBackRefusesTheOpen)
{
    KTest::KSampleSite site;
    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
    const auto original = KTest::KgetSampleSiteFile().loadFileAsString();

    struct Case
    {
        const char* start;   // of the first element of its kind
        int objectID;        // its DEF_ID instead
        const char* refusal; // what the log says
    };
    const Case cases[] = {
        { "<LA_IN DEF_ID=\"280000\"", 280010, "Element LA_IN holds an object of object ID 280010 that is saved as S232_IN. Load refused" },
        { "<LA_IN DEF_ID=\"280000\"", 280009, "Element LA_IN holds an object of object ID 280009 that is saved as SE_IN. Load refused" },
        { "<LA_IN DEF_ID=\"280000\"", 280017, "Element LA_IN holds an object of object ID 280017 that is saved as CL_IN. Load refused" },
        { "<LA_IN DEF_ID=\"280000\"", 280001, "Element LA_IN holds an object of object ID 280001 that is saved as LL_IN. Load refused" },
        { "<SA_IN DEF_ID=\"280004\"", 280000, "Element SA_IN holds an object of object ID 280000 that is saved as LA_IN. Load refused" },
        { "<CL_IN DEF_ID=\"280017\"", 280000, "Element CL_IN holds an object of object ID 280000 that is saved as LA_IN. Load refused" },
        { "<LA_LNK DEF_ID=\"290000\"", 290001, "Element LA_LNK holds an object of object ID 290001 that is saved as LL_LNK. Load refused" },
        { "<COMPONENT DEF_ID=\"1\" COMP_ID=\"7\"", 78102, "holds an object of object ID 78102, which does not belong there. Load refused" },
        { "<COMPONENT DEF_ID=\"65534\"", 78102, "KSchematicContainer::KloadXML: Element COMPONENT \"CPU\" holds an object of object ID 78102, which does not belong there. Load refused" },
    };

    KTest::KTemporaryFolder folder;
    const auto copy = folder.KgetFolder().getChildFile ("Swapped.pjxml");
    for (const auto& c : cases)
    {
        const juce::String start (c.start);
        const auto element = start.substring (1).upToFirstOccurrenceOf (" ", false, false);
        SCOPED_TRACE (element + " " + juce::String (c.objectID));
        const int at = original.indexOf (start);
        ASSERT_GE (at, 0);
        const auto defID = "DEF_ID=\"" + start.fromFirstOccurrenceOf ("DEF_ID=\"", false, false).upToFirstOccurrenceOf ("\"", true, false);
        const auto swapped = original.substring (0, at) + start.replace (defID, "DEF_ID=\"" + juce::String (c.objectID) + "\"")
                           + original.substring (at + start.length());
        ASSERT_TRUE (copy.replaceWithText (swapped, false, false, nullptr));

        EXPECT_FALSE (site.KreadFile (copy));
        EXPECT_EQ (nullptr, site.KgetProject());
        EXPECT_TRUE (log.Kcontains (c.refusal)) << log.KgetText();
        EXPECT_EQ (swapped, copy.loadFileAsString());
    }
}

namespace
{
    /** The depth of every element in document order (text aside): two documents of the same
        shape hold the same elements in the same places, whatever their names, values and text. */
    std::vector<int> sampleSiteShape (const juce::XmlElement& root)
    {
        std::vector<int> depths;
        std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 0 } };
        while (! pending.empty())
        {
            const auto [element, depth] = pending.back();
            pending.pop_back();
            depths.push_back (depth);
            std::vector<const juce::XmlElement*> children;
            for (auto* child : element->getChildIterator())
                if (! child->isTextElement())
                    children.push_back (child);
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                pending.emplace_back (*c, depth + 1);
        }
        return depths;
    }
}

// A copy of the site cut short or with one byte changed is either refused whole, on the road
// that File > Open takes (the header test and the project load both fail), or read whole:
// never read up to the damage, with the rest of the site silently gone.
TEST_F (SampleSiteTest, DamagedCopiesAreRefusedWholeOrReadWhole)
{
    KTest::KSampleSite site;
    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();

    juce::MemoryBlock original;
    ASSERT_TRUE (KTest::KgetSampleSiteFile().loadFileAsData (original));
    const auto intact = KUtility::KparseOutsideXMLFile (KTest::KgetSampleSiteFile());
    ASSERT_NE (nullptr, intact);
    const auto intactShape = sampleSiteShape (*intact);
    const auto size = original.getSize();

    struct Damage
    {
        size_t at;
        int byte; // -1 cuts the file at the place
    };
    std::vector<Damage> damages { { 30000, -1 }, { 25211, '<' } }; // the cut and the flip the damage was first seen with
    for (size_t at = 1; at < size; at += size / 60)
        damages.push_back ({ at, -1 });
    damages.push_back ({ size - 1, -1 });
    for (size_t at = 7; at < size; at += size / 40)
        for (const int byte : { (int) '<', (int) '>', (int) '"', 0xff, 0x00 })
            damages.push_back ({ at, byte });

    KTest::KTemporaryFolder folder;
    const auto copy = folder.KgetFolder().getChildFile ("Damaged.pjxml");
    int refused = 0, whole = 0;
    for (const auto& d : damages)
    {
        juce::MemoryBlock bytes (original);
        if (d.byte < 0)
            bytes.setSize (d.at);
        else
            bytes[d.at] = (char) d.byte;
        SCOPED_TRACE ("at " + juce::String ((juce::int64) d.at) + (d.byte < 0 ? " cut" : " set to " + juce::String (d.byte)));
        ASSERT_TRUE (copy.replaceWithData (bytes.getData(), bytes.getSize()));

        KOutsideXmlRefusal refusal;
        const auto read = KUtility::KparseOutsideXMLFile (copy, refusal);
        if (read == nullptr)
        {
            ++refused;
            // A cut leaves the file cut short; a zero byte, which ends the text, is named at its
            // own line and column (the sample is ASCII, so columns count bytes); a changed byte
            // that breaks the markup is found where it stands.
            if (d.byte < 0)
            {
                EXPECT_EQ (KOutsideXmlRefusal::Kind::cutShort, refusal.kind) << refusal.logText;
            }
            else if (d.byte == 0)
            {
                const auto before = juce::String::fromUTF8 (static_cast<const char*> (original.getData()), (int) d.at);
                EXPECT_EQ (KOutsideXmlRefusal::Kind::zeroByte, refusal.kind) << refusal.logText;
                EXPECT_EQ (before.retainCharacters ("\n").length() + 1, refusal.line);
                EXPECT_EQ (before.length() - before.lastIndexOfChar ('\n'), refusal.column);
            }
            else if (refusal.kind == KOutsideXmlRefusal::Kind::notWellFormed)
            {
                EXPECT_GE (refusal.line, 1);
                EXPECT_GE (refusal.column, 1);
            }
            else
            {
                EXPECT_EQ (KOutsideXmlRefusal::Kind::cutShort, refusal.kind) << refusal.logText;
            }

            juce::String application, version;
            int edition = 0;
            KOutsideXmlRefusal headerRefusal;
            EXPECT_EQ (K_XML_TYPE_UNREADABLE, KUtility::KreadXMLFileHeader (copy, application, version, edition, &headerRefusal));
            EXPECT_EQ (refusal.kind, headerRefusal.kind);
            EXPECT_EQ (refusal.logText, headerRefusal.logText);
            EXPECT_FALSE (site.KreadFile (copy));
            continue;
        }

        ++whole;
        EXPECT_TRUE (sampleSiteShape (*read) == intactShape);
    }

    // Both outcomes were met: the table reaches what it is meant to.
    EXPECT_GT (refused, 60);
    EXPECT_GT (whole, 20);
}

// A processor whose design cannot be compiled (two modules that feed each other with no
// feedback module between them) refuses the save with its reason, the loop named with its
// processor, also when a processor whose design compiles is checked after it. The later check
// put its own empty report in place of the reason, and the box of the refused save said
// nothing.
TEST_F (SampleSiteTest, ASaveRefusedByADesignSaysWhy)
{
    KTest::KSampleSite site;
    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
    auto* schematic = site.KgetSchematic();
    ASSERT_NE (nullptr, schematic);

    constexpr int lowCut = 24;
    KConnectivityComponent* loop[2] = {};
    for (auto*& module : loop)
    {
        auto made = KObjectFactory::KcreateObjectAs<KConnectivityComponent> (lowCut, schematic, nullptr);
        ASSERT_NE (nullptr, made);
        ASSERT_TRUE (made->KreConstructIOPointsFromDefinition());
        module = made.get();
        schematic->KaddChild (made.release());
    }
    for (int i = 0; i < 2; ++i)
    {
        auto* from = loop[i];
        auto* to = loop[1 - i];
        ASSERT_NE (nullptr, from->KgetOutputPoint (0));
        ASSERT_NE (nullptr, from->KgetOutputPoint (0)->KcreateNewOutputLink (from->KgetComponentID(), 0, to->KgetComponentID(), 0));
    }

    KTest::KTemporaryFolder folder;
    EXPECT_FALSE (site.KgetProject()->KsaveProjectXML (folder.KgetFolder().getChildFile ("Loop.pjxml")));
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ ("Warning Detected.", answerer.KgetRequests().front().title);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (KCompilableLoops::kMessageLoopNotCompiled) + "Hall Processor: \"Name\" -> \"Name-1\" -> \"Name\"\n",
               answerer.KgetRequests().front().message);
    EXPECT_TRUE (log.Kcontains ("KSchematicContainer::kpreCompileSchematic: Invalid Sequence!"));
}
