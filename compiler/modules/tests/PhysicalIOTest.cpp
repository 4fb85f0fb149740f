/*
 * Checks the physical audio, logic and control points against one table of IDs and names: the XML
 * they write, the links that older files nest inside them, and the DXF marker they draw. Each test
 * makes its points through the object factory, works on them and compares text or link IDs. The
 * fixture supplies the core objects, an error capture and helpers that make and connect points.
 * For the failure path, classes that refuse links are registered under the real class names before
 * the factory is called.
 */
#include "compiler/modules/KDSPPhysicalIO.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    // The three physical kinds: object IDs of the point and of its links, its own element
    // prefix, the element of the links older files keep inside it, and its class.
    struct PhysicalRow
    {
        int pointID;
        int pointType;
        // Has to equal what KgetLinkObjectID returns, and is the DEF_ID of the nested links that
        // are expected to load.
        int linkID;
        const char* prefix;
        const char* oldLinkElement;
        // Besides labelling traces, this is the name under which a replacement constructor is
        // registered and the start of the expected error message, so it must match the real class
        // name exactly.
        const char* className;
    };

    // The order audio, logic, control matters: refusing[] and localIDs[] below are paired with
    // these rows by index.
    const PhysicalRow physicalRows[] = {
        { 280014, 14, 290000, "PA", "LA_LNK", "KDSPPhysicalAudioIO" },
        { 280015, 15, 290001, "PL", "LL_LNK", "KDSPPhysicalLogicIO" },
        { 280016, 16, 290006, "PC", "LC_LNK", "KDSPPhysicalControlIO" },
    };

    /** A physical point that refuses every link it would own. */
    template <typename Kind>
    struct RefusingPhysical : Kind
    {
        // Neither override stores or deletes the link; returning false is enough to drive KloadXML
        // into its error branch.
        bool KaddOutputLink (KComponent*) override { return false; }
        bool KaddInOutSourceLink (KComponent*) override { return false; }
    };

    class PhysicalIOTest : public ::testing::Test
    {
    protected:
        KTest::KScopedCoreObjects coreObjects;

        // Uses EXPECT because ASSERT macros need a function that returns void. A failed creation
        // comes back as null, so callers check before they dereference.
        static std::unique_ptr<KCompilableIO> point (int objectID, int behaviour)
        {
            auto made = KObjectFactory::KcreateObjectAs<KCompilableIO> (objectID, nullptr, nullptr);
            EXPECT_NE (nullptr, made) << objectID;
            if (made != nullptr)
                made->KsetIOBehaviour (behaviour);
            return made;
        }

        /** Gives an output point a link of its own kind to component 4. */
        static void connect (KCompilableIO& output)
        {
            // The point itself names the link ID, so the same helper serves physical and local
            // points.
            auto link = KObjectFactory::KcreateObjectAs<KLink> (output.KgetLinkObjectID(), &output, nullptr);
            ASSERT_NE (nullptr, link);
            // The 3 and the 4 reappear as SRCID and DSTID in the XML expected by the first test.
            ASSERT_TRUE (link->KinitializeNewLink (0, 3, 0, 4, 0));
            // release() gives up ownership before the result is known. A failed ASSERT leaves this
            // helper, not the calling test.
            ASSERT_TRUE (output.KaddOutputLink (link.release()));
        }

        static juce::Array<int> ownedLinkIDs (const KCompilableIO& io)
        {
            // Output links come first, then in-out source links, so one expected array fits both
            // behaviours. Two links of the same kind give their ID twice.
            juce::Array<int> ids;
            for (auto* link : io.KgetOutputLinks())
                ids.add (link->KgetObjectID());
            for (auto* link : io.KgetInOutSourceLinks())
                ids.add (link->KgetObjectID());
            return ids;
        }

        // Collects over a whole test, so a check placed after a loop covers all three kinds.
        KTest::KLogCapture log { K_LOG_ERROR };
    };
}

TEST_F (PhysicalIOTest, EveryKindCarriesItsTypeAndMakesLocalLinks)
{
    for (const auto& row : physicalRows)
    {
        SCOPED_TRACE (row.className);
        auto io = point (row.pointID, K_IO_OUTPUT);
        ASSERT_NE (nullptr, io);
        EXPECT_NE (nullptr, dynamic_cast<KDSPPhysicalIO*> (io.get()));
        EXPECT_EQ (row.pointType, io->KgetPointInfo().pointType);
        EXPECT_EQ (row.linkID, io->KgetLinkObjectID());

        // Written under its own names; the links it makes are local links.
        connect (*io);
        const auto prefix = juce::String (row.prefix);
        // For the audio row this is PA_OUT with DEF_ID 280014, PT 14 and IO 1, around one LA_LNK
        // with DEF_ID 290000, SRCID 3 and DSTID 4.
        EXPECT_EQ ("\n<" + prefix + "_OUT DEF_ID=\"" + juce::String (row.pointID) + "\" PT=\"" + juce::String (row.pointType)
                       + "\" IO=\"1\">\n<" + row.oldLinkElement + " DEF_ID=\"" + juce::String (row.linkID)
                       + "\" SRCID=\"3\" DSTID=\"4\">\n</" + row.oldLinkElement + "></" + prefix + "_OUT>",
                   KTest::KsavedXML (*io));

        // The same point, still holding its link, must change its element name. The space after
        // _IN makes the match end at a complete name.
        io->KsetIOBehaviour (K_IO_INPUT);
        EXPECT_TRUE (KTest::KsavedXML (*io).startsWith ("\n<" + prefix + "_IN "));
    }

    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (PhysicalIOTest, OlderFilesKeepLocalLinksInsideOutputPoints)
{
    for (const auto& row : physicalRows)
    {
        const auto prefix = juce::String (row.prefix);
        const auto old = juce::String (row.oldLinkElement);
        const auto linkID = juce::String (row.linkID);

        // An empty links array means that the load still succeeds but attaches nothing.
        struct Case { const char* name; juce::String xml; juce::Array<int> links; };
        // In the first case the middle link, 9999999, is skipped without an error while its two
        // neighbours load, so the result is linkID twice. For audio the last case nests PA_LNK,
        // which is ignored because the old element is LA_LNK.
        const Case cases[] = {
            { "output point", "<" + prefix + "_OUT IO=\"1\"><" + old + " DEF_ID=\"" + linkID + "\" DSTID=\"4\"/><" + old
                                  + " DEF_ID=\"9999999\" DSTID=\"5\"/><" + old + " DEF_ID=\"" + linkID + "\" DSTID=\"6\"/></"
                                  + prefix + "_OUT>",
              { row.linkID, row.linkID } },
            { "in-out point", "<" + prefix + "_OUT IO=\"2\"><" + old + " DEF_ID=\"" + linkID + "\" DSTID=\"4\"/></" + prefix + "_OUT>",
              { row.linkID } },
            { "input point", "<" + prefix + "_IN><" + old + " DEF_ID=\"" + linkID + "\" DSTID=\"4\"/></" + prefix + "_IN>", {} },
            { "links named after the point's own prefix", "<" + prefix + "_OUT IO=\"1\"><" + prefix + "_LNK DEF_ID=\"" + linkID
                                                              + "\" DSTID=\"4\"/></" + prefix + "_OUT>",
              {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (row.className) + ": " + c.name);
            // Made without point(), so that the behaviour comes from the loaded element and not
            // from an earlier KsetIOBehaviour.
            auto io = KObjectFactory::KcreateObjectAs<KCompilableIO> (row.pointID, nullptr, nullptr);
            auto element = KTest::KparseXML (c.xml);
            ASSERT_TRUE (io != nullptr && element != nullptr);
            ASSERT_TRUE (io->KloadXML (*element));
            EXPECT_EQ (c.links, ownedLinkIDs (*io));
            EXPECT_EQ (! c.links.isEmpty(), io->KisConnected());
        }
    }

    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (PhysicalIOTest, OlderLinkThatCannotBeMadeOrAttachedFailsTheLoad)
{
    // Not a link, and an object ID that builds nothing.
    for (const char* xml : { "<PA_OUT IO=\"1\"><LA_LNK DEF_ID=\"280014\"/></PA_OUT>",
                             "<PA_OUT IO=\"1\"><LA_LNK DEF_ID=\"290099\"/></PA_OUT>" })
    {
        SCOPED_TRACE (xml);
        auto io = KObjectFactory::KcreateObjectAs<KCompilableIO> (280014, nullptr, nullptr);
        auto element = KTest::KparseXML (xml);
        ASSERT_TRUE (io != nullptr && element != nullptr);
        // Here the whole load fails, unlike the 9999999 link above, which is passed over in
        // silence.
        EXPECT_FALSE (io->KloadXML (*element));
        EXPECT_TRUE (io->KgetOutputLinks().isEmpty());
    }

    using Maker = std::function<std::unique_ptr<KBaseObject> (void*)>;
    const Maker refusing[] = {
        [] (void*) { return std::make_unique<RefusingPhysical<KDSPPhysicalAudioIO>>(); },
        [] (void*) { return std::make_unique<RefusingPhysical<KDSPPhysicalLogicIO>>(); },
        [] (void*) { return std::make_unique<RefusingPhysical<KDSPPhysicalControlIO>>(); },
    };

    for (size_t i = 0; i < std::size (physicalRows); ++i)
    {
        const auto& row = physicalRows[i];
        SCOPED_TRACE (row.className);
        // Must stand before the factory call below, which is to build the refusing class under
        // this name.
        KTest::KScopedConstructor scoped (row.className, refusing[i]);
        // A capture for each turn starts empty, so the exact comparison below sees one kind's
        // messages.
        KTest::KLogCapture capture (K_LOG_ERROR);

        auto io = KObjectFactory::KcreateObjectAs<KCompilableIO> (row.pointID, nullptr, nullptr);
        // The outer element is named X on purpose neutral ground: the nested link is found without
        // the point's own element name, and IO 1 makes it an output link.
        auto element = KTest::KparseXML ("<X IO=\"1\"><" + juce::String (row.oldLinkElement) + " DEF_ID=\"" + juce::String (row.linkID)
                                         + "\"/></X>");
        ASSERT_TRUE (io != nullptr && element != nullptr);
        EXPECT_FALSE (io->KloadXML (*element));
        EXPECT_EQ (juce::StringArray (juce::String (row.className) + "::KloadXML: Error Adding OLD Link."), capture.KgetMessages());
        EXPECT_FALSE (io->KisConnected());
    }
}

TEST_F (PhysicalIOTest, MarkerIsTheLocalSymbolInCardColours)
{
    // The physical marker has the shape of the local point of its signal, in the card
    // colours: bright while connected, dark otherwise.
    const int localIDs[] = { 280000, 280001, 280006 };
    // DXF group code 420 carries a 24-bit colour as a decimal number: 0x2020a0 gives 2105504. The
    // line breaks on both sides stop a match inside a longer number.
    const auto colourGroup = [] (juce::uint32 colour) { return "\n420\n" + juce::String ((int) colour) + "\n"; };

    for (size_t i = 0; i < std::size (physicalRows); ++i)
    {
        struct State { int behaviour; bool connected; };
        // A connected input is left out, since connect() attaches an output link.
        for (const auto state : { State { K_IO_INPUT, false }, State { K_IO_OUTPUT, false }, State { K_IO_OUTPUT, true } })
        {
            const int behaviour = state.behaviour;
            const bool connected = state.connected;
            SCOPED_TRACE (juce::String (physicalRows[i].className) + " behaviour " + juce::String (behaviour)
                          + (connected ? " connected" : ""));
            auto physical = point (physicalRows[i].pointID, behaviour);
            auto local = point (localIDs[i], behaviour);
            ASSERT_TRUE (physical != nullptr && local != nullptr);

            juce::String drawings[2];
            KCompilableIO* points[] = { physical.get(), local.get() };
            for (int p = 0; p < 2; ++p)
            {
                points[p]->KsetPointLabel ("Ch 1");
                if (connected)
                    connect (*points[p]);

                juce::MemoryOutputStream out;
                // Handle counter and position start afresh for each point. Shared ones, if changed
                // by the first export, would make the drawings differ in more than colour.
                int handles = 20;
                juce::Point<int> position (100, 40);
                EXPECT_TRUE (points[p]->KexportDXFColoured (out, position, { 80, 30 }, handles, 0x123456));
                drawings[p] = out.toString();
            }

            // Takes the local drawing and swaps its state colour for the card colour; whatever
            // else it holds must match the physical drawing exactly.
            const auto expected = drawings[1].replace (colourGroup (connected ? KCompilableIOKind::kConnectedColour
                                                                              : KCompilableIOKind::kUnconnectedColour),
                                                       colourGroup (connected ? KDSPPhysicalIO::kActiveColour : KDSPPhysicalIO::kInactiveColour));
            // Pins the colours to literal values and proves that the group occurs at all. Without
            // it, two equal drawings lacking the group would pass the comparison below.
            EXPECT_TRUE (drawings[0].contains (colourGroup (connected ? 0x2020a0 : 0x0c0c40)));
            EXPECT_EQ (expected, drawings[0]);
        }
    }
}
