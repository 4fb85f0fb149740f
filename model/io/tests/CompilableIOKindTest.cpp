#include "export/KDXFEntityWriters.h"
#include "foundation/KLogger.h"
#include "startup/KCoreObjectRegistration.h"
#include "model/KRefusedObject.h"
#include "model/io/KCompilableIOKinds.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    // The six kinds: point object ID, link object ID, element prefix and class name.
    struct KindRow
    {
        int pointID;
        int linkID;
        const char* prefix;
        const char* className;
    };

    const KindRow kindRows[] = {
        { 280000, 290000, "LA", "KLocalAudioIO" },
        { 280001, 290001, "LL", "KLocalLogicIO" },
        { 280006, 290006, "LC", "KLocalControlIO" },
        { 280017, 290014, "CL", "KCtlLogicIO" },
        { 280018, 290015, "CN", "KCtlNumericIO" },
        { 280019, 290016, "CB", "KCtlByteStreamIO" },
    };

    /** A kind whose point refuses every link it would own. */
    template <typename Kind>
    struct RefusingKind : Kind
    {
        bool KaddOutputLink (KComponent*) override { return false; }
        bool KaddInOutSourceLink (KComponent*) override { return false; }
    };

    class CompilableIOKindTest : public ::testing::Test
    {
    protected:
        KTest::KScopedCoreObjects coreObjects;

        template <typename T>
        static std::unique_ptr<T> make (int objectID, KBaseObject* parent = nullptr)
        {
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, parent, nullptr));
            auto* object = dynamic_cast<T*> (made.get());
            EXPECT_NE (nullptr, object) << objectID;
            if (object == nullptr)
                return nullptr;

            made.release();
            return std::unique_ptr<T> (object);
        }

        /** A point of that object ID and behaviour, made by the factory. */
        static std::unique_ptr<KCompilableIO> point (int objectID, int behaviour)
        {
            auto made = make<KCompilableIO> (objectID);
            if (made != nullptr)
                made->KsetIOBehaviour (behaviour);
            return made;
        }

        /** Connects the point: a link of its own kind from component 3 to component
            destinationID, owned by an output or in-out point, or kept here and ending at an
            input point. */
        KLink* connect (KCompilableIO& target, juce::uint16 destinationID = 4, int destinationIndex = 0)
        {
            const bool input = target.KgetBehaviour() == K_IO_INPUT;
            auto link = make<KLink> (target.KgetLinkObjectID(), input ? nullptr : &target);
            if (link == nullptr)
                return nullptr;

            EXPECT_TRUE (link->KinitializeNewLink (0, 3, 0, destinationID, destinationIndex));

            auto* raw = link.get();
            const int behaviour = target.KgetBehaviour();
            if (behaviour == K_IO_INPUT)
                EXPECT_TRUE (target.KaddInputLink (incoming.add (link.release())));
            else if (behaviour == K_IO_OUTPUT)
                EXPECT_TRUE (target.KaddOutputLink (link.release()));
            else
                EXPECT_TRUE (target.KaddInOutSourceLink (link.release()));

            return raw;
        }

        static std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
        {
            auto element = juce::parseXML (text);
            EXPECT_NE (nullptr, element) << text;
            return element;
        }

        KTest::KLogCapture log { K_LOG_ERROR };
        juce::OwnedArray<KLink> incoming;
    };
}

TEST_F (CompilableIOKindTest, FactoryMakesEveryKindWithItsTypeLinksAndNothingCompiled)
{
    for (const auto& row : kindRows)
    {
        SCOPED_TRACE (row.className);
        auto io = point (row.pointID, K_IO_INPUT);
        ASSERT_NE (nullptr, io);
        EXPECT_NE (nullptr, dynamic_cast<KCompilableIOKind*> (io.get()));
        EXPECT_EQ (row.pointID - 280000, io->KgetPointInfo().pointType);
        EXPECT_EQ (row.linkID, io->KgetLinkObjectID());
        EXPECT_EQ (-1, io->KgetInputHopCount());
        EXPECT_EQ (0xffff, io->KgetIOBuffer());
        EXPECT_TRUE (io->KisIOBufferReleased());

        // The kind's links write their own element, with an empty body.
        auto link = make<KCompilableLinkKind> (row.linkID);
        ASSERT_NE (nullptr, link);
        EXPECT_TRUE (link->KisReleased());
        EXPECT_EQ (0xffff, link->KgetLinkIOBuffer());
        const auto name = juce::String (row.prefix) + "_LNK";
        EXPECT_EQ ("\n<" + name + " DEF_ID=\"" + juce::String (row.linkID) + "\">\n</" + name + ">", KTest::KsavedXML (*link));
    }

    // The generic classes: their links are plain links.
    for (int id : { 80001, 80003 })
    {
        auto io = make<KCompilableIO> (id);
        ASSERT_NE (nullptr, io);
        EXPECT_EQ (nullptr, dynamic_cast<KCompilableIOKind*> (io.get()));
        EXPECT_EQ (90000, io->KgetLinkObjectID());
    }

    for (int id : { 90001, 90003 })
        EXPECT_NE (nullptr, make<KCompilableLink> (id));

    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (CompilableIOKindTest, CompileStateIsNeitherResetByInitialisationNorCloned)
{
    auto io = point (280000, K_IO_INPUT);
    ASSERT_NE (nullptr, io);
    io->KsetInputHopCount (4);
    io->KsetIOBuffer (7);

    io->KobjectInitialize();
    io->KsetIOBehaviour (K_IO_INPUT);
    EXPECT_EQ (4, io->KgetInputHopCount());
    EXPECT_EQ (7, io->KgetIOBuffer());
    EXPECT_FALSE (io->KisIOBufferReleased());

    auto copy = point (280000, K_IO_INPUT);
    ASSERT_NE (nullptr, copy);
    io->KobjectClone (copy.get(), true);
    EXPECT_EQ (-1, copy->KgetInputHopCount());
    EXPECT_EQ (0xffff, copy->KgetIOBuffer());
    EXPECT_TRUE (copy->KisIOBufferReleased());

    // Only the compile initialisation starts it afresh.
    EXPECT_TRUE (io->KcompileInitialization());
    EXPECT_EQ (-1, io->KgetInputHopCount());
    EXPECT_EQ (0xffff, io->KgetIOBuffer());
    EXPECT_TRUE (io->KisIOBufferReleased());
}

TEST_F (CompilableIOKindTest, PointElementIsNamedByBehaviourAndHoldsItsLinkElements)
{
    struct Case { int behaviour; const char* element; int links; };
    const Case cases[] = { { 0, "CN_IN", 0 }, { 1, "CN_OUT", 2 }, { 2, "CN_INOUT", 1 }, { 7, "CN_INOUT", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        auto io = point (280018, c.behaviour);
        ASSERT_NE (nullptr, io);
        for (int i = 0; i < c.links; ++i)
            connect (*io, (juce::uint16) (4 + i), 1 - i);

        juce::String expected = "\n<" + juce::String (c.element) + " DEF_ID=\"280018\" PT=\"18\"";
        if (c.behaviour != 0)
            expected << " IO=\"" << c.behaviour << "\"";
        expected << ">";
        for (int i = 0; i < c.links; ++i)
            expected << "\n<CN_LNK DEF_ID=\"290015\" SRCID=\"3\" DSTID=\"" << (4 + i) << "\"" << (i == 0 ? " DSTIDX=\"1\"" : "")
                     << ">\n</CN_LNK>";
        expected << "</" << c.element << ">";

        EXPECT_EQ (expected, KTest::KsavedXML (*io));

        // A point goes on after a link it could not write (the file's own check catches
        // that); a failed write of its own element fails it.
        if (c.links == 0)
            KTest::KexpectEveryFailedWriteFails (expected, [&io] (juce::OutputStream& stream) { return io->KsaveXML (stream, 1, 0, 0); });
    }
}

// A point reads each link of its own kind from the element's DEF_ID. Link elements it does
// not read (naming no object, under an input point, of another kind) are left out, as they
// were, and now counted in the load's scope and logged, so that the console can tell the user
// before the next save drops them.
TEST_F (CompilableIOKindTest, LoadMakesEachLinkFromItsOwnObjectID)
{
    struct Case
    {
        const char* name;
        int pointID;
        const char* xml;
        juce::Array<int> linkIDs;      // of the links the point owns afterwards, in order
        juce::Array<int> destinations; // their destination components, in the same order
        int leftOut;                   // link elements left out and counted
    };

    const Case cases[] = {
        { "links that name no object are left out", 280006,
          "<LC_OUT IO=\"1\"><LC_LNK DEF_ID=\"9999999\" DSTID=\"4\"/><LC_LNK DSTID=\"5\"/><LC_LNK DEF_ID=\"290006\" DSTID=\"6\"/></LC_OUT>",
          { 290006 }, { 6 }, 2 },
        { "an in-out point owns its links as sources", 280000,
          "<LA_INOUT IO=\"2\"><LA_LNK DEF_ID=\"290000\" DSTID=\"4\"/></LA_INOUT>", { 290000 }, { 4 }, 0 },
        { "an input point reads no links", 280000, "<LA_IN><LA_LNK DEF_ID=\"290000\" DSTID=\"4\"/></LA_IN>", {}, {}, 1 },
        { "the older form comes first, made as the kind's link", 280017,
          "<CL_OUT IO=\"1\"><CL_LNK DEF_ID=\"290014\" DSTID=\"5\"/><LNK DEF_ID=\"90000\" DSTID=\"4\"/></CL_OUT>",
          { 290014, 290014 }, { 4, 5 }, 0 },
        { "another kind's link elements are not read", 280018,
          "<CN_OUT IO=\"1\"><CB_LNK DEF_ID=\"290016\" DSTID=\"4\"/><OTHER DEF_ID=\"290015\"/></CN_OUT>", {}, {}, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto io = make<KCompilableIO> (c.pointID);
        auto element = parse (c.xml);
        ASSERT_TRUE (io != nullptr && element != nullptr);
        const KRefusedObjectScope scope;
        ASSERT_TRUE (io->KloadXML (*element));
        EXPECT_EQ (c.leftOut, scope.KgetLeftOutCount());

        juce::Array<int> linkIDs, destinations;
        for (auto* link : io->KgetOutputLinks())
        {
            linkIDs.add (link->KgetObjectID());
            destinations.add (link->KgetDestinationComponentID());
        }
        for (auto* link : io->KgetInOutSourceLinks())
        {
            linkIDs.add (link->KgetObjectID());
            destinations.add (link->KgetDestinationComponentID());
        }

        EXPECT_EQ (c.linkIDs, linkIDs);
        EXPECT_EQ (c.destinations, destinations);
        EXPECT_EQ (! c.linkIDs.isEmpty(), io->KisConnected());
    }

    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (CompilableIOKindTest, LoadFailsOnALinkThatCannotBeMadeReadOrAdded)
{
    // Objects that are no link, and an object ID that builds nothing.
    for (const char* xml : { "<LA_OUT IO=\"1\"><LA_LNK DEF_ID=\"280000\"/></LA_OUT>",
                             "<LA_OUT IO=\"1\"><LA_LNK DEF_ID=\"290099\"/></LA_OUT>" })
    {
        SCOPED_TRACE (xml);
        auto io = make<KCompilableIO> (280000);
        auto element = parse (xml);
        ASSERT_TRUE (io != nullptr && element != nullptr);
        EXPECT_FALSE (io->KloadXML (*element));
        EXPECT_TRUE (io->KgetOutputLinks().isEmpty());
    }

    // A link of another kind would be saved under a name that the point does not read back:
    // the load is refused with the element, as the next save would drop the link. Before,
    // the link was kept and the saved file lost it.
    struct Foreign { const char* xml; const char* line; };
    const Foreign foreign[] = {
        { "<LA_OUT IO=\"1\"><LA_LNK DEF_ID=\"290014\" DSTID=\"4\"/></LA_OUT>",
          "KIO::KloadXML: Element LA_LNK holds an object of object ID 290014 that is saved as CL_LNK. Load refused" },
        { "<CL_OUT IO=\"1\" NU=\"2\"><CL_LNK DEF_ID=\"290015\"/></CL_OUT>",
          "KIO::KloadXML: Element CL_LNK holds an object of object ID 290015 that is saved as CN_LNK. Load refused" },
        { "<LA_INOUT IO=\"2\"><LA_LNK DEF_ID=\"90000\"/></LA_INOUT>",
          "KIO::KloadXML: Element LA_LNK holds an object of object ID 90000 that is saved as no element. Load refused" },
    };
    for (const auto& f : foreign)
    {
        SCOPED_TRACE (f.xml);
        KTest::KLogCapture capture (K_LOG_ERROR);
        auto element = parse (f.xml);
        ASSERT_NE (nullptr, element);
        auto io = make<KCompilableIO> (element->getTagName().startsWith ("CL") ? 280017 : 280000);
        ASSERT_NE (nullptr, io);
        EXPECT_FALSE (io->KloadXML (*element));
        EXPECT_EQ (juce::StringArray (f.line), capture.KgetMessages());
        EXPECT_FALSE (io->KisConnected());
    }

    // A point that refuses the link logs its kind's line, for outputs and in-outs alike.
    using Maker = std::function<std::unique_ptr<KBaseObject> (void*)>;
    struct Case { const KindRow& row; Maker refusing; };
    const Case cases[] = {
        { kindRows[0], [] (void*) { return std::make_unique<RefusingKind<KLocalAudioIO>>(); } },
        { kindRows[1], [] (void*) { return std::make_unique<RefusingKind<KLocalLogicIO>>(); } },
        { kindRows[2], [] (void*) { return std::make_unique<RefusingKind<KLocalControlIO>>(); } },
        { kindRows[3], [] (void*) { return std::make_unique<RefusingKind<KCtlLogicIO>>(); } },
        { kindRows[4], [] (void*) { return std::make_unique<RefusingKind<KCtlNumericIO>>(); } },
        { kindRows[5], [] (void*) { return std::make_unique<RefusingKind<KCtlByteStreamIO>>(); } },
    };

    for (const auto& c : cases)
    {
        for (int behaviour : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (c.row.className) + " " + juce::String (behaviour));
            KTest::KScopedConstructor refusing (c.row.className, c.refusing);
            KTest::KLogCapture capture (K_LOG_ERROR);

            auto io = make<KCompilableIO> (c.row.pointID);
            const auto name = juce::String (c.row.prefix);
            auto element = parse ("<" + name + "_OUT IO=\"" + juce::String (behaviour) + "\"><" + name + "_LNK DEF_ID=\""
                                  + juce::String (c.row.linkID) + "\"/></" + name + "_OUT>");
            ASSERT_TRUE (io != nullptr && element != nullptr);

            EXPECT_FALSE (io->KloadXML (*element));
            EXPECT_EQ (juce::StringArray (juce::String (c.row.className) + "::KloadXML: Error Adding OLD Link."), capture.KgetMessages());
            EXPECT_FALSE (io->KisConnected());
        }
    }
}

TEST_F (CompilableIOKindTest, SymbolFollowsKindBehaviourAndConnection)
{
    // A filled box or arrow 6 high with its top-left corner at (x, y).
    struct Shape { bool box; int x; int width; bool pointsLeft; };
    struct Case { int pointID; int behaviour; bool connected; std::vector<Shape> shapes; };

    const Case cases[] = {
        { 280000, 0, false, { { true, 100, 13, false } } },
        { 280000, 1, true, { { true, 100, 13, false } } },
        { 280000, 2, true, { { true, 100, 13, false } } },
        { 280001, 0, true, { { false, 100, 13, false } } },
        { 280017, 1, true, { { false, 100, 13, true } } },
        { 280018, 1, false, { { false, 100, 13, true } } },
        { 280019, 0, false, { { false, 100, 13, false } } },
        { 280019, 2, true, {} },
        { 280001, 2, false, {} },
        { 280006, 0, true, { { true, 100, 9, false }, { false, 109, 4, false } } },
        { 280006, 1, false, { { false, 100, 4, true }, { true, 104, 9, false } } },
        { 280006, 2, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pointID) + " behaviour " + juce::String (c.behaviour) + (c.connected ? " connected" : ""));
        auto io = point (c.pointID, c.behaviour);
        ASSERT_NE (nullptr, io);
        io->KsetPointLabel ("Sig");
        if (c.connected)
            connect (*io);
        ASSERT_EQ (c.connected, io->KisConnected());

        // The label as the plain point draws it, then the symbol.
        const juce::uint32 colour = c.connected ? 0xffb8c4 : 0x93777b;
        juce::MemoryOutputStream expected;
        int expectedHandles = 20;
        juce::Point<int> position (100, 40);
        ASSERT_TRUE (io->KCompilableIO::KexportDXFColoured (expected, position, { 80, 30 }, expectedHandles, KUtility::kDXFNoColour));
        for (const auto& shape : c.shapes)
            ASSERT_TRUE (shape.box ? KUtility::KwriteDXFHatchRectangle (expected, expectedHandles, shape.x, 40, shape.width, 6, 0, colour)
                                   : KUtility::KwriteDXFHatchPolygon (expected, expectedHandles, shape.width, 6, shape.pointsLeft, colour, shape.x, 40));

        juce::MemoryOutputStream out;
        int handles = 20;
        EXPECT_TRUE (io->KexportDXFColoured (out, position, { 80, 30 }, handles, 0x123456));
        EXPECT_EQ (expected.toString(), out.toString());
        EXPECT_EQ (expectedHandles, handles);
    }
}

TEST_F (CompilableIOKindTest, ConnectedControlOutputDrawsArrowThenBox)
{
    auto io = point (280006, K_IO_OUTPUT);
    ASSERT_NE (nullptr, io);
    connect (*io);

    juce::MemoryOutputStream out;
    int handles = 1;
    juce::Point<int> position (100, 40);
    ASSERT_TRUE (io->KexportDXF (out, position, { 80, 30 }, handles));

    // The label, the arrow, the box, then the link's own wire.
    const auto entities = KTest::KreadDXFEntities (out.toString());
    ASSERT_EQ (4u, entities.size());
    EXPECT_EQ ("MTEXT", entities[0].name);
    EXPECT_EQ ("-1", entities[0].KgetValue ("420"));

    const auto& arrow = entities[1];
    EXPECT_EQ ("HATCH", arrow.name);
    EXPECT_EQ ("16758980", arrow.KgetValue ("420"));
    EXPECT_EQ (juce::StringArray ({ "0.0", "100", "104", "104", "0.0" }), arrow.KgetValues ("10"));
    EXPECT_EQ (juce::StringArray ({ "0.0", "37", "34", "40", "0.0" }), arrow.KgetValues ("20"));

    const auto& box = entities[2];
    EXPECT_EQ ("HATCH", box.name);
    EXPECT_EQ ("16758980", box.KgetValue ("420"));
    // The ends of its four sides, clockwise from the top edge: 9 wide and 6 high at (104, 40).
    EXPECT_EQ (juce::StringArray ({ "113", "113", "104", "104" }), box.KgetValues ("11"));
    EXPECT_EQ (juce::StringArray ({ "40", "34", "34", "40" }), box.KgetValues ("21"));

    EXPECT_EQ ("LWPOLYLINE", entities[3].name);

    KTest::KexpectEveryFailedWriteFails (out.toString(), [&io, position] (juce::OutputStream& stream) mutable
    {
        int counter = 1;
        return io->KexportDXF (stream, position, { 80, 30 }, counter);
    });
}
