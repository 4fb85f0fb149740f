/*
 * Covers the system ports and their cables from creation to file and back. Ports come from the
 * factory by object ID, are saved as XML elements named by kind and behaviour, and are loaded
 * again, with golden files fixing the exact text. Loading is also tried with cables that must be
 * skipped, refused or reported, where the logged error text is part of the result. The last tests
 * cover the connection detail port's highlight and marker, and the order in which text callbacks
 * reach listeners.
 */
#include "model/system/tests/KSystemTestWorld.h"

#include "model/io/KIOListener.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    using KSystemTest::addCable;
    using KSystemTest::expectWellFormed;
    using KSystemTest::make;
    using KSystemTest::port;
    using KSystemTest::readGolden;
    using KSystemTest::setText;

    // The twelve port kinds: object ID, view object ID, element prefix, cable object ID and
    // whether the element closes on a new line.
    struct PortKindRow
    {
        int objectID;
        int viewID;
        const char* prefix;
        int cableID;
        bool network;
    };

    // The point type is the object ID less 280000, but the cable ID has to be listed: 280011 goes
    // with 290011, while 280020 goes with 290017.
    const PortKindRow portKindRows[] = {
        { 280002, 501105, "NA", 290002, true },
        { 280003, 501106, "NL", 290003, true },
        { 280004, 501102, "SA", 290004, false },
        { 280005, 501103, "SL", 290005, false },
        { 280007, 501107, "NC", 290007, true },
        { 280008, 501104, "SC", 290008, false },
        { 280009, 501111, "SE", 290009, false },
        { 280010, 501108, "S232", 290010, false },
        { 280011, 501109, "S485", 290011, false },
        { 280012, 501110, "SPOT", 290012, false },
        { 280013, 501112, "DD", 290013, false },
        { 280020, 501116, "SUSB", 290017, false },
    };

    /** A port kind whose port refuses every cable it would own. */
    template <typename Kind>
    struct RefusingPort : Kind
    {
        // Both ways in are closed, because the behaviour decides which one loading uses: an output
        // port adds its cables here, an in/out port through the call below.
        bool KaddOutputLink (KComponent*) override { return false; }
        bool KaddInOutSourceLink (KComponent*) override { return false; }
    };

    // Several listeners write to one shared list, so the list shows the order between them and not
    // just what each received. Only the two text callbacks are recorded; the link callbacks do
    // nothing.
    struct RecordingListener : KIOListener
    {
        explicit RecordingListener (juce::String n, juce::StringArray& e) : name (std::move (n)), events (e) {}

        void KIONewInputAndOutputSourceLinkCreatedHandler (KComponent*, juce::uint16, int, juce::uint16, int) override {}
        void KIONewOutputSourceLinkCreatedHandler (KComponent*, juce::uint16, int, juce::uint16, int) override {}
        void KIOInputAndOutputSourceLinkDeletedHandler (KComponent*) override {}
        void KIOOutputSourceLinkDeletedHandler (KComponent*) override {}
        void KIOTextCleared() override { events.add (name + " cleared"); }
        void KIOTextNumberAppended (int number) override { events.add (name + " " + juce::String (number)); }

        juce::String name;
        // Held by reference, so the array must outlive the listener.
        juce::StringArray& events;
    };

    class SystemPortTest : public ::testing::Test
    {
    protected:
        // The first member, so it is set up before the log capture and any port a test makes, and
        // is torn down after them.
        KTest::KScopedCoreObjects coreObjects;

        /** A fresh port of the element's kind read from the element. */
        static std::unique_ptr<KSystemIO> load (int objectID, const juce::String& xml, bool expectSuccess = true)
        {
            auto element = KTest::KparseXML (xml);
            auto loaded = make<KSystemIO> (objectID);
            if (element == nullptr || loaded == nullptr)
                return nullptr;

            EXPECT_EQ (expectSuccess, loaded->KloadXML (*element)) << xml;
            return loaded;
        }

        // Collects errors for the whole test. Tests that expect silence check at the end that it
        // is empty.
        KTest::KLogCapture log { K_LOG_ERROR };
    };
}

TEST_F (SystemPortTest, FactoryMakesEveryKindWithItsTypeCableAndView)
{
    for (const auto& row : portKindRows)
    {
        SCOPED_TRACE (row.prefix);
        auto io = port (row.objectID, K_IO_OUTPUT);
        ASSERT_NE (nullptr, io);
        // Every row has the common kind base, which the plain port further down must not have.
        EXPECT_NE (nullptr, dynamic_cast<KSystemIOKind*> (io.get()));
        // For example 280011 gives point type 11, the number saved as PT.
        EXPECT_EQ (row.objectID - 280000, io->KgetPointInfo().pointType);
        EXPECT_EQ (row.cableID, io->KgetLinkObjectID());
        EXPECT_EQ (row.viewID, io->KgetGUIObjectID());
        // The connection detail kind is the only one that cannot be edited, and the same holds for
        // its cable, 290013.
        EXPECT_EQ (row.objectID != 280013, io->KisEditable());

        auto cable = make<KSystemLinkKind> (row.cableID);
        ASSERT_NE (nullptr, cable);
        EXPECT_EQ (row.cableID != 290013, cable->KisEditable());
    }

    // The plain port and cable: no element of their own, the plain cable as link kind.
    auto plain = make<KSystemIO> (80002);
    ASSERT_NE (nullptr, plain);
    EXPECT_EQ (nullptr, dynamic_cast<KSystemIOKind*> (plain.get()));
    EXPECT_EQ (90002, plain->KgetLinkObjectID());
    EXPECT_EQ (501101, plain->KgetGUIObjectID());
    // With no element name of its own, the plain port writes only the base part: the DEF_ID
    // attribute and the end of a start tag that it never opened.
    EXPECT_EQ (" DEF_ID=\"80002\">", KTest::KsavedXML (*plain));

    auto plainCable = make<KSystemLink> (90002);
    ASSERT_NE (nullptr, plainCable);
    EXPECT_EQ (nullptr, dynamic_cast<KSystemLinkKind*> (plainCable.get()));
    EXPECT_EQ (" DEF_ID=\"90002\">", KTest::KsavedXML (*plainCable));

    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (SystemPortTest, ElementIsNamedByBehaviourAndNetworkKindsCloseOnANewLine)
{
    struct Case { int behaviour; const char* suffix; };
    for (const auto& row : portKindRows)
    {
        // The value 5 is none of the three behaviours and must fall back to the in/out name.
        // Twelve kinds by four behaviours gives 48 elements.
        for (const auto& c : { Case { K_IO_INPUT, "_IN" }, Case { K_IO_OUTPUT, "_OUT" }, Case { K_IO_INOUT, "_INOUT" }, Case { 5, "_INOUT" } })
        {
            const auto tag = juce::String (row.prefix) + c.suffix;
            SCOPED_TRACE (tag);
            auto io = port (row.objectID, c.behaviour);
            ASSERT_NE (nullptr, io);

            const auto saved = KTest::KsavedXML (*io);
            EXPECT_TRUE (saved.startsWith ("\n<" + tag + " DEF_ID=\"" + juce::String (row.objectID) + "\""));
            // A network audio output ends with a line break before </NA_OUT>, while an RS-485
            // output has </S485_OUT> straight after its start tag.
            EXPECT_TRUE (saved.endsWith ((row.network ? "\">\n</" : "\"></") + tag + ">")) << saved;
            KTest::KexpectEveryFailedWriteFails (saved, [&io] (juce::OutputStream& stream) { return io->KsaveXML (stream, 1, 0, 0); });
        }
    }
}

TEST_F (SystemPortTest, RS485OutputPortWithOneCableRoundTrips)
{
    auto io = port (280011, K_IO_OUTPUT);
    ASSERT_NE (nullptr, io);
    io->KsetPointLabel ("Remote");
    auto* cable = addCable (*io, 290011);
    ASSERT_NE (nullptr, cable);
    // The numbers are property numbers: 34 is read back below as the cable ID, 38 as the cable
    // type and 41 as the colour.
    setText (*cable, 34, "C-7");
    setText (*cable, 38, "CAT5");
    setText (*cable, 39, "20 m");
    // Holds all five characters that XML escapes, so a missed escape breaks either the golden text
    // or the load.
    setText (*cable, 40, "Rack & \"stage\" <A> 'B'");
    setText (*cable, 41, "Red");

    const auto golden = readGolden ("RS485OutputPort.xml");
    // The text is compared with the golden file before it is loaded, and the loaded port must then
    // save the same text. A fault shared by saving and loading would pass a round trip alone.
    EXPECT_EQ (golden, KTest::KsavedXML (*io));
    expectWellFormed (golden);

    // A cable that cannot be written fails the port, and nothing follows it.
    KTest::KexpectEveryFailedWriteFails (golden, [&io] (juce::OutputStream& stream) { return io->KsaveXML (stream, 1, 0, 0); });

    auto loaded = load (280011, golden);
    ASSERT_NE (nullptr, loaded);
    EXPECT_EQ (golden, KTest::KsavedXML (*loaded));
    ASSERT_EQ (1, loaded->KgetOutputLinks().size());
    auto* read = dynamic_cast<KSystemRS485Link*> (loaded->KgetOutputLinks()[0]);
    ASSERT_NE (nullptr, read);
    EXPECT_EQ ("C-7", read->KgetCableID());
    EXPECT_EQ ("CAT5", read->KgetCableType());
    EXPECT_EQ ("Red", read->KgetCableColor());
    // Reading the cable is enough for the port to count as connected, although no destination
    // component exists here.
    EXPECT_TRUE (loaded->KisConnected());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (SystemPortTest, NetworkAudioPortWritesItsDanteIndexOnlyWhenSet)
{
    auto receiver = port (280002, K_IO_INPUT);
    auto sender = port (280002, K_IO_OUTPUT);
    ASSERT_TRUE (receiver != nullptr && sender != nullptr);
    auto* audioReceiver = dynamic_cast<KSystemNetworkAudioIO*> (receiver.get());
    ASSERT_NE (nullptr, audioReceiver);
    EXPECT_EQ (0, audioReceiver->KgetDanteIndex());
    // Only the receiver gets an index. The sender stays at 0, and its part of the golden text
    // covers the case where nothing is written.
    audioReceiver->KsetDanteIndex (3);
    receiver->KsetNumber (1);
    receiver->KsetBaseLabel ("Rx 2");

    const auto golden = readGolden ("NetworkAudioPorts.xml");
    // One golden file holds both ports, receiver first, so the order of the two saves matters.
    EXPECT_EQ (golden, KTest::KsavedXML (*receiver) + KTest::KsavedXML (*sender));

    struct Case { KSystemIO& saved; int danteIndex; };
    for (const auto& c : { Case { *receiver, 3 }, Case { *sender, 0 } })
    {
        SCOPED_TRACE (c.danteIndex);
        const auto text = KTest::KsavedXML (c.saved);
        auto loaded = load (280002, text);
        ASSERT_NE (nullptr, loaded);
        // A missing index must load as 0, which makes the sender's round trip as exact as the
        // receiver's 3.
        EXPECT_EQ (c.danteIndex, dynamic_cast<KSystemNetworkAudioIO&> (*loaded).KgetDanteIndex());
        EXPECT_EQ (text, KTest::KsavedXML (*loaded));
    }

    // Initialisation starts the index afresh.
    receiver->KobjectInitialize();
    EXPECT_EQ (0, audioReceiver->KgetDanteIndex());
}

TEST_F (SystemPortTest, CablesAreReadFromSourcePortsByTheirOwnKind)
{
    // Of these five, only the first and last make a cable for an RS-485 port. The second has no
    // DEF_ID, the third has the number that stands for no object, and the fourth has another
    // kind's element name.
    const juce::String cables ("<S485_LNK DEF_ID=\"290011\" SRCID=\"3\" DSTID=\"4\" CABLE=\"N1\"/>"
                               "<S485_LNK SRCID=\"3\" DSTID=\"5\"/>"
                               "<S485_LNK DEF_ID=\"9999999\" SRCID=\"3\" DSTID=\"6\"/>"
                               "<SA_LNK DEF_ID=\"290004\" SRCID=\"3\" DSTID=\"7\"/>"
                               "<S485_LNK DEF_ID=\"290011\" SRCID=\"3\" DSTID=\"8\"/>");

    // An input port never reads cables: they are stored with their source port.
    auto input = load (280011, "<S485_IN DEF_ID=\"280011\" PT=\"11\">" + cables + "</S485_IN>");
    ASSERT_NE (nullptr, input);
    EXPECT_FALSE (input->KisConnected());

    // A source reads the cables of its kind; elements without a cable and of other kinds are
    // passed over.
    struct Case { const char* element; int behaviour; };
    for (const auto& c : { Case { "S485_OUT", K_IO_OUTPUT }, Case { "S485_INOUT", K_IO_INOUT } })
    {
        SCOPED_TRACE (c.element);
        auto source = load (280011, juce::String ("<") + c.element + " DEF_ID=\"280011\" PT=\"11\" IO=\"" + juce::String (c.behaviour)
                                        + "\">" + cables + "</" + c.element + ">");
        ASSERT_NE (nullptr, source);
        // The behaviour decides the list: an output keeps its cables as output links, an in/out
        // port as in/out source links.
        const auto& links = c.behaviour == K_IO_OUTPUT ? source->KgetOutputLinks() : source->KgetInOutSourceLinks();
        ASSERT_EQ (2, links.size());
        EXPECT_NE (nullptr, dynamic_cast<KSystemRS485Link*> (links[0]));
        EXPECT_EQ ("N1", dynamic_cast<KSystemLink&> (*links[0]).KgetCableID());
        EXPECT_NE (nullptr, dynamic_cast<KSystemRS485Link*> (links[1]));
        // Destination 8 belongs to the last element, so reading went on past the three that were
        // skipped.
        EXPECT_EQ (8, links[1]->KgetDestinationComponentID());
    }

    // A DEF_ID that makes no cable fails the port.
    auto broken = load (280011, "<S485_OUT DEF_ID=\"280011\" PT=\"11\" IO=\"1\"><S485_LNK DEF_ID=\"280004\"/></S485_OUT>", false);
    ASSERT_NE (nullptr, broken);
    EXPECT_TRUE (broken->KgetOutputLinks().isEmpty());

    // A cable of another kind would be saved as that kind's element, which the port does not
    // read back: the port is refused, as the next save would drop the cable. Before, a
    // network audio cable was kept on an RS-485 port and lost by the saved file.
    auto foreign = load (280011, "<S485_OUT DEF_ID=\"280011\" PT=\"11\" IO=\"1\"><S485_LNK DEF_ID=\"290002\" DSTID=\"4\"/></S485_OUT>", false);
    ASSERT_NE (nullptr, foreign);
    EXPECT_TRUE (foreign->KgetOutputLinks().isEmpty());
    EXPECT_TRUE (log.Kcontains ("KIO::KloadXML: Element S485_LNK holds an object of object ID 290002 that is saved as NA_LNK. Load refused"))
        << log.KgetText();
}

TEST_F (SystemPortTest, RefusedCableIsLoggedWithTheKindsText)
{
    // While these objects are in scope, the factory builds the refusing ports under the usual
    // class names, so loading runs its normal path up to the point where the port declines the
    // cable.
    KTest::KScopedConstructor rs485 ("KSystemRS485IO", [] (void*) { return std::make_unique<RefusingPort<KSystemRS485IO>>(); });
    KTest::KScopedConstructor detail ("KSystemDanteConnectionDetailIO",
                                      [] (void*) { return std::make_unique<RefusingPort<KSystemDanteConnectionDetailIO>>(); });

    struct Case { int objectID; const char* element; const char* logText; };
    const Case cases[] = {
        { 280011, "<S485_OUT DEF_ID=\"280011\" IO=\"1\"><S485_LNK DEF_ID=\"290011\"/></S485_OUT>",
          "KSystemRS485IO::KloadXML: Error Adding OLD Link." },
        { 280013, "<DD_INOUT DEF_ID=\"280013\" IO=\"2\"><DD_LNK DEF_ID=\"290013\"/></DD_INOUT>",
          "KSystemDanteConnectionDetailIO::KloadXML: Error Adding Link." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logText);
        // A capture for each row keeps the first row's message out of the second row's comparison,
        // which expects exactly one message.
        KTest::KLogCapture capture (K_LOG_ERROR);
        auto refusing = load (c.objectID, c.element, false);
        ASSERT_NE (nullptr, refusing);
        EXPECT_EQ (juce::StringArray { c.logText }, capture.KgetMessages());
    }
}

TEST_F (SystemPortTest, ConnectionDetailPortIsNeverClonedAndAnnouncesItsMarks)
{
    auto io = port (280013, K_IO_INPUT);
    ASSERT_NE (nullptr, io);
    auto& detail = dynamic_cast<KSystemDanteConnectionDetailIO&> (*io);
    EXPECT_FALSE (detail.KisHighlighted());
    EXPECT_EQ (-1, detail.KgetMarkerPosition());
    EXPECT_EQ ("\n<DD_IN DEF_ID=\"280013\" NON_EDITABLE=\"TRUE\" PT=\"13\"></DD_IN>", KTest::KsavedXML (*io));

    // Cloning leaves the target as it was and says why.
    io->KsetPointLabel ("Stage Rx");
    // The target is an output and the source a labelled input, so a clone that copied anything
    // would show in the label or the behaviour.
    auto target = port (280013, K_IO_OUTPUT);
    ASSERT_NE (nullptr, target);
    {
        KTest::KLogCapture capture (K_LOG_ERROR);
        io->KobjectClone (target.get(), true);
        EXPECT_EQ (juce::StringArray { "KSystemDanteConnectionDetailIO::KobjectClone: Does NOT support object clone for Dante Connection Detail IO!" },
                   capture.KgetMessages());
    }
    EXPECT_EQ ("", target->KgetPointLabel());
    EXPECT_EQ (K_IO_OUTPUT, target->KgetBehaviour());

    // A change of the highlight is announced, the same value is not; every marker call is.
    KTest::KChangeCounter changes (*io);
    detail.KsetHighlighted (true);
    // Change messages are delivered later, not during the setter, so the queue has to be run
    // before each count is read.
    KTest::KdeliverMessages();
    EXPECT_EQ (1, changes.count);
    detail.KsetHighlighted (true);
    KTest::KdeliverMessages();
    EXPECT_EQ (1, changes.count);
    EXPECT_TRUE (detail.KisHighlighted());

    detail.KsetMarkerPosition (7);
    KTest::KdeliverMessages();
    EXPECT_EQ (2, changes.count);
    EXPECT_EQ (7, detail.KgetMarkerPosition());
    // Repeating position 7 still raises the count from 2 to 3, whereas the repeated highlight
    // above left it at 1.
    detail.KsetMarkerPosition (7);
    KTest::KdeliverMessages();
    EXPECT_EQ (3, changes.count);
    detail.KclearMarkerPosition();
    KTest::KdeliverMessages();
    EXPECT_EQ (4, changes.count);
    EXPECT_EQ (-1, detail.KgetMarkerPosition());

    // Initialisation clears both.
    detail.KsetHighlighted (true);
    detail.KsetMarkerPosition (3);
    // Both marks are set again first, since the marker had just been cleared and would prove
    // nothing.
    detail.KobjectInitialize();
    EXPECT_FALSE (detail.KisHighlighted());
    EXPECT_EQ (-1, detail.KgetMarkerPosition());
    EXPECT_FALSE (detail.KisEditable());
    // Delivers what the last calls queued while the port and the counter still exist.
    KTest::KdeliverMessages();
}

TEST_F (SystemPortTest, TextCallbacksReachTheListenersLastRegisteredFirst)
{
    auto io = port (280013, K_IO_INPUT);
    ASSERT_NE (nullptr, io);
    juce::StringArray events;
    RecordingListener first ("first", events), second ("second", events);
    io->KaddIOListener (&first);
    io->KaddIOListener (&second);

    io->KnotifyClearText();
    io->KnotifyAppendValue (48);
    // Each notification reaches both listeners before the next one starts, the later registered
    // listener first each time.
    EXPECT_EQ (juce::StringArray ({ "second cleared", "first cleared", "second 48", "first 48" }), events);

    // The listeners are declared after the port and so are destroyed before it. Without removal
    // the port would be left with pointers to dead objects.
    io->KremoveIOListener (&second);
    io->KremoveIOListener (&first);
}
