/*
 * Checks how a device's master, option and slot cards turn into its numbered input and output
 * points, and what becomes of cards, points and links when counts change, a layout is stopped, or
 * the device is saved, loaded or cloned. Tests build devices in a shared fixture world, change
 * their cards, then compare layout rows, links, recorded hooks and log messages with expected
 * values. Points are numbered from 0 on each side, by type first and by card within a type, so a
 * changed count shifts the points behind it. Links are made by point number, so the numbers in a
 * test depend on the counts set before them.
 */
#include "model/cards/tests/KCardTestWorld.h"
#include "model/io/KLink.h"
#include "model/system/KSystemIO.h"
#include "tests/support/KTestEnvironment.h"
#include "model/KObjectPropertyList.h"

#include <gtest/gtest.h>

namespace
{
    using Counts = std::array<int, KDeviceIOCard::kNumPointTypeIndices>;

    /** Rows "<label>/<type>/<behaviour>/<number>/<card slot>" for count points labelled
        "<prefix> 1" onwards. */
    juce::StringArray layoutRows (const juce::String& prefix, int type, int behaviour, int firstNumber, int count, int slot)
    {
        // Labels count from 1 while point numbers run on from firstNumber: ("Audio", 4, 0, 8, 2,
        // 3) gives "Audio 1/4/0/8/3" and "Audio 2/4/0/9/3". The slot in a row is one more than the
        // index given to KsetSlotIOBoard, and -1 for points of the master or Dante card.
        juce::StringArray rows;
        for (int k = 0; k < count; ++k)
            rows.add (prefix + " " + juce::String (k + 1) + "/" + juce::String (type) + "/" + juce::String (behaviour) + "/"
                      + juce::String (firstNumber + k) + "/" + juce::String (slot));
        return rows;
    }

    // Joins the rows in the order given, which has to be the point order, because the lists are
    // compared element by element.
    juce::StringArray concatenated (std::initializer_list<juce::StringArray> parts)
    {
        juce::StringArray all;
        for (const auto& part : parts)
            all.addArray (part);
        return all;
    }

    // Collects the indexes in point order and passes over points of other classes, so a result of
    // 0, 1, 2 shows both that the numbering has no holes and that the points stand in that order.
    juce::Array<int> danteIndexes (const KConnectivityComponent& device, bool inputs)
    {
        juce::Array<int> indexes;
        for (auto* point : KCardTest::points (device, inputs))
            if (auto* networkAudio = dynamic_cast<KSystemNetworkAudioIO*> (point))
                indexes.add (networkAudio->KgetDanteIndex());
        return indexes;
    }

    // The points are filtered by type before the cast. The cast is to a reference and throws
    // std::bad_cast for another class, so pointType must be one whose points are
    // KSystemNetworkChannelIO, as network logic and network control are here.
    juce::Array<int> typeIndexes (const KConnectivityComponent& device, bool inputs, int pointType)
    {
        juce::Array<int> indexes;
        for (auto* point : KCardTest::points (device, inputs))
            if (point->KgetPointInfo().pointType == pointType)
                indexes.add (dynamic_cast<KSystemNetworkChannelIO&> (*point).KgetTypeIndex());
        return indexes;
    }

    /** The device's start tag with its attributes, up to the first child. */
    juce::String startTag (KCardTest::Device& device)
    {
        // The first ">" ends the tag only as long as no attribute value holds a bare one; the
        // names used here contain "<", "&" and quotes, but no ">".
        const auto text = KTest::KsavedXML (device);
        return text.upToFirstOccurrenceOf (">", true, false);
    }

    // The caller owns the device, and world has to outlive it. A failed load is reported together
    // with the text but the device is still returned, since gtest's ASSERT macros cannot be used
    // in a function that returns a value. The text must be well-formed XML because the parsed
    // element is dereferenced at once.
    std::unique_ptr<KCardTest::Device> loadDevice (KCardTest::World& world, int objectID, const juce::String& text)
    {
        auto device = world.makeDevice (objectID);
        EXPECT_TRUE (device->KloadXML (*KTest::KparseXML (text))) << text;
        return device;
    }

    // Fixture for the layout tests. gtest constructs a new one for each test, so devices, hooks
    // and log messages do not carry over from one test to the next.
    class CardLayoutTest : public ::testing::Test
    {
    protected:
        /** A rack with the 64-channel Dante card at 16 channels and a 2-input card in slot 2. */
        KCardTest::Device* exampleRack()
        {
            // The card is set before its count: it arrives with its board's least count, 8, and
            // the second call raises that to 16. Both steps show up in the hooks, so changing them
            // here changes what the first test expects.
            auto* rack = world.addDevice (KCardTest::kRack, "Rack");
            EXPECT_TRUE (rack->KsetDanteOptionCard (KCardTest::kDante64));
            EXPECT_TRUE (rack->KsetCardPropertyData (KCardConnectivityComponent::kDanteCountProperty, 16));
            EXPECT_TRUE (rack->KsetSlotIOBoard (2, KCardTest::kTwoIn));
            return rack;
        }

        // Creates the devices and holds the log the tests search. Devices from addDevice are used
        // through plain pointers, those from makeDevice belong to the test.
        KCardTest::World world;
    };
}

TEST_F (CardLayoutTest, PointsFollowTheCardsByTypeThenMasterOptionsAndSlots)
{
    // Nothing is set on the rack beyond the helper's three calls, so the hooks compared at the end
    // are exactly theirs.
    auto* rack = exampleRack();

    // Type goes before card: the slot card's two audio inputs take numbers 8 and 9, directly after
    // the master's eight, and push the Dante points to 10-25. The outputs have no slot points, so
    // Dante starts at 8 there.
    EXPECT_EQ (concatenated ({ layoutRows ("Line In", 4, 0, 0, 8, -1), layoutRows ("Audio", 4, 0, 8, 2, 3),
                               layoutRows ("Dante", 2, 0, 10, 16, -1) }),
               KCardTest::layout (*rack, true));
    EXPECT_EQ (concatenated ({ layoutRows ("Audio", 4, 1, 0, 8, -1), layoutRows ("Dante", 2, 1, 8, 16, -1) }),
               KCardTest::layout (*rack, false));
    // Inputs are 8 master + 2 slot + 16 Dante = 26; outputs are 8 master + 16 Dante = 24.
    EXPECT_EQ (26, rack->KgetNumInputIO());
    EXPECT_EQ (24, rack->KgetNumOutputIO());

    // A Dante index counts within the Dante points and not within the side, so both sides give
    // 0-15 although the first Dante point is input 10 but output 8.
    juce::Array<int> sixteen;
    for (int k = 0; k < 16; ++k)
        sixteen.add (k);
    EXPECT_EQ (sixteen, danteIndexes (*rack, true));
    EXPECT_EQ (sixteen, danteIndexes (*rack, false));

    // The audio count adds up all cards of that type, 8 from the master and 2 from the slot. A
    // type or direction the rack has no points for counts as 0.
    EXPECT_EQ (10, rack->KgetPointTypeCount (K_IO_SYSTEM_AUDIO, K_IO_INPUT));
    EXPECT_EQ (16, rack->KgetPointTypeCount (K_IO_NETWORK_AUDIO, K_IO_INPUT));
    EXPECT_EQ (16, rack->KgetPointTypeCount (K_IO_NETWORK_AUDIO, K_IO_OUTPUT));
    EXPECT_EQ (0, rack->KgetPointTypeCount (K_IO_NETWORK_AUDIO, K_IO_INOUT));
    EXPECT_EQ (0, rack->KgetPointTypeCount (21, 0));

    // The device was told each change: the Dante card came with its board's least count.
    EXPECT_EQ (juce::StringArray ({ "dante 65520 8", "dante 65520 16", "slot 3 65510 2" }), rack->hooks);
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (CardLayoutTest, FewerDanteChannelsKeepTheFirstPointsWithTheirLinksAndRenumberTheRest)
{
    // Both devices get the same counts so that one number means the same kind of point on either
    // end of a link.
    auto* a = world.addDevice (KCardTest::kNetworked, "A");
    auto* b = world.addDevice (KCardTest::kNetworked, "B");
    for (auto* device : { a, b })
        ASSERT_TRUE (device->KsetCardPropertyData (KCardConnectivityComponent::kDanteCountProperty, 16));

    // Outputs and inputs alike: 8 audio, 16 Dante (8-23), 4 network logic (24-27) and
    // 2 network control (28, 29) points, each count raised to its board's least.
    ASSERT_EQ (30, a->KgetNumOutputIO());
    // Type indexes restart at 0 for each type, so output 24 is network logic 0 and output 28 is
    // network control 0.
    EXPECT_EQ (juce::Array<int> ({ 0, 1, 2, 3 }), typeIndexes (*a, false, K_IO_NETWORK_LOGIC));
    EXPECT_EQ (juce::Array<int> ({ 0, 1 }), typeIndexes (*a, true, K_IO_NETWORK_CONTROL));

    // Link k joins Dante output k of a to Dante input k of b, both at number 8 + k. After the
    // count drops to 8, links 0-7 must remain and 8-15 must be gone.
    juce::Array<KLink*> danteLinks;
    for (int k = 0; k < 16; ++k)
        danteLinks.add (KTest::KconnectPoints (*a, 8 + k, *b, 8 + k));
    auto* logicLink = KTest::KconnectPoints (*a, 24, *b, 24);
    auto* controlLink = KTest::KconnectPoints (*a, 28, *b, 29);
    // The two links into a lie on either side of the cut: input 9 is Dante index 1 and stays,
    // input 20 is Dante index 12 and goes.
    auto* keptInput = KTest::KconnectPoints (*b, 9, *a, 9);
    ASSERT_NE (nullptr, KTest::KconnectPoints (*b, 20, *a, 20));
    ASSERT_FALSE (danteLinks.contains (nullptr));
    ASSERT_NE (nullptr, logicLink);
    ASSERT_NE (nullptr, controlLink);

    // These are pointers from before the change, and some of the points will be removed by it.
    // Later checks therefore only compare the addresses and never read through them.
    const auto before = KCardTest::points (*a, false);
    // Hooks and the modified flag are cleared after the setup, so that what is found below can
    // only come from the change of count.
    a->hooks.clear();
    a->KsetModifiedWithChildren (false);

    ASSERT_TRUE (a->KsetCardPropertyData (KCardConnectivityComponent::kDanteCountProperty, 8));
    EXPECT_EQ (juce::StringArray ("dante 65520 8"), a->hooks);
    EXPECT_TRUE (a->KisModified());

    // Eight Dante points fewer leave 30 - 8 = 22: 8 audio, 8 Dante (8-15), 4 network logic (16-19)
    // and 2 network control (20, 21).
    const auto after = KCardTest::points (*a, false);
    ASSERT_EQ (22, after.size());
    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE (k);
        // The point must be the same object, not a new one with equal data, and its link must be
        // found from both ends.
        EXPECT_EQ (before[8 + k], after[8 + k]);
        EXPECT_EQ (danteLinks[k], after[8 + k]->KgetOutputLinks().getFirst());
        EXPECT_EQ (danteLinks[k], b->KgetInputPoint (8 + k)->KgetInputLink());
    }

    // The other eight went with their links.
    for (int k = 8; k < 16; ++k)
        EXPECT_EQ (nullptr, b->KgetInputPoint (8 + k)->KgetInputLink()) << k;
    // Output 20 of b led to a's removed input 20, so the link has to disappear from the far end
    // too.
    EXPECT_TRUE (b->KgetOutputPoint (20)->KgetOutputLinks().isEmpty());

    // Later points moved up, their links with them.
    EXPECT_EQ (before[24], after[16]);
    // Only the source end moves, from 24 to 24 - 8 = 16; b was not changed, so its end stays at
    // input 24.
    EXPECT_EQ (16, logicLink->KgetSourceIndex());
    EXPECT_EQ (logicLink, b->KgetInputPoint (24)->KgetInputLink());
    EXPECT_EQ (before[28], after[20]);
    EXPECT_EQ (20, controlLink->KgetSourceIndex());
    EXPECT_EQ (juce::Array<int> ({ 0, 1, 2, 3 }), typeIndexes (*a, false, K_IO_NETWORK_LOGIC));
    EXPECT_EQ (juce::Array<int> ({ 0, 1 }), typeIndexes (*a, false, K_IO_NETWORK_CONTROL));
    EXPECT_EQ (juce::Array<int> ({ 0, 1, 2, 3, 4, 5, 6, 7 }), danteIndexes (*a, false));

    EXPECT_EQ (keptInput, a->KgetInputPoint (9)->KgetInputLink());
    EXPECT_EQ (9, keptInput->KgetDestinationIndex());
}

TEST_F (CardLayoutTest, ReadCountsDefaultToTheRangesOfTheCardsTheReadingMade)
{
    // The Dante card is the user's option: read from the element and made now, so its
    // count defaults to its board's largest.
    auto rack = loadDevice (world, KCardTest::kRack, "<COMPONENT DEF_ID=\"701000\" DANTE_OPTION_NAME=\"CARD_DANTE_64\"/>");
    // DANTE_NUM_PTS is absent, and 64 rather than the least count of 8 shows that the default came
    // from the card made during the reading.
    EXPECT_EQ (64, rack->KgetDantePointCount());
    EXPECT_EQ (8 + 64, rack->KgetNumInputIO());
    EXPECT_EQ ("CARD_DANTE_64", rack->KgetDanteCardName());

    // Built-in cards were there before the reading: the counts read as 0 and the layout
    // raises them to each board's least.
    auto networked = loadDevice (world, KCardTest::kNetworked, "<COMPONENT DEF_ID=\"701001\"/>");
    EXPECT_EQ (8, networked->KgetDantePointCount());
    EXPECT_EQ (4, networked->KgetNetworkLogicPointCount());
    EXPECT_EQ (2, networked->KgetNetworkControlPointCount());
    EXPECT_EQ (8 + 8 + 4 + 2, networked->KgetNumInputIO());

    // Counts that are there are taken, and kept within the board's range.
    auto counted = loadDevice (world, KCardTest::kNetworked,
                               "<COMPONENT DEF_ID=\"701001\" DANTE_NUM_PTS=\"12\" NET_LOGIC_NUM_PTS=\"99\" NET_CONTROL_NUM_PTS=\"-3\"/>");
    EXPECT_EQ (12, counted->KgetDantePointCount());
    // The logic board allows 4 to 16 points, so 99 comes down to 16, while the 12 for Dante lies
    // within its range and is kept as read.
    EXPECT_EQ (16, counted->KgetNetworkLogicPointCount());
    EXPECT_EQ (8, counted->KgetNetworkControlPointCount()); // below 0 counts as above the largest
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (CardLayoutTest, CardNamesWithoutBoardStayLoggedAndAreWrittenBackEscaped)
{
    // Slot 1 and the Dante option name cards that have no definition, slot 2 a known one. The
    // known card shows that an unknown name does not stop the rest of the reading.
    auto rack = loadDevice (world, KCardTest::kRack,
                            "<COMPONENT DEF_ID=\"701000\" CARD_NAME_1=\"GONE &amp; &quot;OLD&quot;\" CARD_NAME_2=\"CARD_2_IN\""
                            " DANTE_OPTION_NAME=\"X&lt;1\"/>");

    // The log carries the names unescaped, as the parser delivers them, and counts slots from 0
    // like the attribute names do.
    EXPECT_TRUE (world.log.Kcontains ("KCardConnectivityComponent::kreGenerateIOOptionCardObject: Unknown IO card definition :GONE & \"OLD\" for IO Slot #:1"));
    EXPECT_TRUE (world.log.Kcontains ("KCardConnectivityComponent::kreGenerateIOOptionCardObject: Unknown dante option card definition :X<1"));
    EXPECT_EQ ("GONE & \"OLD\"", rack->KgetSlotCardNameField (1));
    EXPECT_EQ ("GONE & \"OLD\"", rack->KgetSlotCardName (1));
    // The name is kept although there is no card behind it, so the ID is 9999999, the same value
    // the clone test passes to leave a device without a Dante card.
    EXPECT_EQ (9999999, rack->KgetSlotCardID (1));
    EXPECT_EQ (nullptr, rack->KgetDanteCard());
    EXPECT_EQ (8 + 2, rack->KgetNumInputIO()); // the master's and slot 2's

    const auto tag = startTag (*rack);
    EXPECT_TRUE (tag.contains (" CARD_NAME_1=\"GONE &amp; &quot;OLD&quot;\" CARD_NAME_2=\"CARD_2_IN\" DANTE_OPTION_NAME=\"X&lt;1\">")) << tag;
    for (const auto* failingAt : { " CARD_NAME_2", " DANTE_OPTION_NAME" })
    {
        // The limit lies four characters past the start of the attribute, inside its name, so that
        // it is the writing of this attribute that breaks and has to make KsaveXML return false.
        KTest::KFailingOutputStream out ((size_t) tag.indexOf (failingAt) + 4);
        EXPECT_FALSE (rack->KsaveXML (out, 1, 0, 0)) << failingAt;
    }

    // Read again, the names are what they were.
    auto reread = loadDevice (world, KCardTest::kRack, KTest::KsavedXML (*rack));
    EXPECT_EQ ("GONE & \"OLD\"", reread->KgetSlotCardNameField (1));
    EXPECT_EQ ("X<1", reread->KgetDanteCardName());
    EXPECT_EQ (KCardTest::layout (*rack, true), KCardTest::layout (*reread, true));
}

TEST_F (CardLayoutTest, FixedSlotCardsComeFromTheDefinitionForTwentyFourSlotsAtMost)
{
    // The cards come with the definition, so nothing is set here. Slots 0 and 23 are the first and
    // last of the 24, and slot 3 names a card that does not exist.
    auto* device = world.addDevice (KCardTest::kFixedSlots);

    EXPECT_TRUE (world.log.Kcontains ("KCardConnectivityComponent::KobjectInitialize: Unknown IO card definition :NO_SUCH_CARD for IO Slot #:3"));
    EXPECT_EQ ("CARD_2_IN", device->KgetSlotCardNameField (0));
    EXPECT_EQ ("CARD_2_IN", device->KgetSlotCardNameField (23));
    EXPECT_EQ ("NO_SUCH_CARD", device->KgetSlotCardNameField (3));
    EXPECT_EQ (nullptr, device->KgetSlotCard (3));
    // Slot 3 adds no points and takes no numbers: the points of slot index 23, shown as 24, follow
    // those of slot index 0 directly at 10.
    EXPECT_EQ (concatenated ({ layoutRows ("Line In", 4, 0, 0, 8, -1), layoutRows ("Audio", 4, 0, 8, 2, 1),
                               layoutRows ("Audio", 4, 0, 10, 2, 24) }),
               KCardTest::layout (*device, true));

    // Slot properties are consecutive, kFirstSlotProperty + n for slot n. All 24 are set, also for
    // slots without points, and the one after them is not. The value is the board's description,
    // not the card name "CARD_2_IN".
    KObjectPropertyList list;
    ASSERT_TRUE (device->KgetCardPropertyData (list, true, true));
    for (int n = 0; n < 24; ++n)
        EXPECT_TRUE (list[KCardConnectivityComponent::kFirstSlotProperty + n].set) << n;
    EXPECT_FALSE (list[KCardConnectivityComponent::kFirstSlotProperty + 24].set);
    EXPECT_EQ ("2 Ch Analog In", list[KCardConnectivityComponent::kFirstSlotProperty].value.toString());
}

TEST_F (CardLayoutTest, OnlyAConfigurableMasterCardIsWrittenAndRead)
{
    // A fixed master: no child written, one in the file ignored.
    auto* rack = world.addDevice (KCardTest::kRack);
    EXPECT_FALSE (KTest::KsavedXML (*rack).contains ("DEVICE_IO_CARD"));
    auto loaded = loadDevice (world, KCardTest::kRack, "<COMPONENT DEF_ID=\"701000\"><DEVICE_IO_CARD TYPE_2_IN=\"3\"/></COMPONENT>");
    // The master keeps its 8 points of type index 0, and the 3 points the element asks for at
    // index 2 are not made.
    EXPECT_EQ (8, loaded->KgetMasterCard()->KgetInputPointsForType (0));
    EXPECT_EQ (0, loaded->KgetMasterCard()->KgetInputPointsForType (2));
    EXPECT_EQ (8, loaded->KgetNumInputIO());

    // A custom master card keeps its counts in the device's element, byte for byte.
    auto* generic = world.addDevice (KCardTest::kGeneric, "Generic");
    // The arrays are indexed by type index, not by point type: index 0 is audio (point type 4) and
    // index 6 is control (point type 9). The braces set all other counts to 0.
    Counts inputs {}, inOuts {}, outputs {};
    inputs[0] = 2;
    inOuts[6] = 1;
    outputs[0] = 1;
    ASSERT_TRUE (generic->KsetCustomMasterCardConfig (inputs, inOuts, outputs));
    // In/out points are listed with the inputs, after the two audio inputs, so the control point
    // is input 2 and the output side keeps just one point.
    generic->KgetInputPoint (2)->KsetPointLabel ("Ctl");

    const auto golden = KCardTest::readGolden ("GenericDevice.xml");
    EXPECT_EQ (golden, KTest::KsavedXML (*generic));

    // A write that fails in the device's own part fails the save (the points are the
    // connectivity part's: one that fails does not stop the others).
    for (const auto* failingAt : { "\n<COMPONENT", "\n<DEVICE_IO_CARD", "_INOUT6", "\n</DEVICE_IO_CARD" })
    {
        SCOPED_TRACE (failingAt);
        // Adding 2 puts the limit just inside the searched text, past the line break and "<" for
        // the tags, so each pass breaks a different piece of the device's own output.
        KTest::KFailingOutputStream out ((size_t) golden.indexOf (failingAt) + 2);
        EXPECT_FALSE (generic->KsaveXML (out, 1, 0, 0));
    }

    auto reread = loadDevice (world, KCardTest::kGeneric, golden);
    EXPECT_EQ (KCardTest::layout (*generic, true), KCardTest::layout (*reread, true));
    EXPECT_EQ ("Ctl", reread->KgetInputPoint (2)->KgetDisplayLabel());

    // Reading marks the points as laid out, so that the connectivity part never lays them out
    // from the definition itself.
    EXPECT_EQ (golden.replace ("NUM_OUT_IO=\"1\"", "NUM_OUT_IO=\"1\" CH_OFFSET_DONE=\"TRUE\""), KTest::KsavedXML (*reread));
}

TEST_F (CardLayoutTest, AFileNeverLaysOutMoreThanTwoHundredFiftySixPointsASide)
{
    // 200 + 200 inputs are asked for. Audio is laid out first and gets all 200, which leaves 256 -
    // 200 = 56 places for logic; the other 144 are skipped and logged.
    auto generic = loadDevice (world, KCardTest::kGeneric,
                               "<COMPONENT DEF_ID=\"701003\"><DEVICE_IO_CARD TYPE_0_IN=\"200\" TYPE_2_IN=\"200\""
                               " TYPE_0_OUT=\"99999999999\"/></COMPONENT>");

    EXPECT_EQ (256, generic->KgetNumInputIO());
    EXPECT_EQ (200, generic->KgetPointTypeCount (K_IO_SYSTEM_AUDIO, K_IO_INPUT));
    EXPECT_EQ (56, generic->KgetPointTypeCount (K_IO_SYSTEM_LOGIC, K_IO_INPUT));

    // A count beyond one side is refused as a whole (logged), not cut to 256.
    EXPECT_EQ (0, generic->KgetNumOutputIO());
    EXPECT_EQ (0, generic->KgetPointTypeCount (K_IO_SYSTEM_AUDIO, K_IO_OUTPUT));
    EXPECT_TRUE (world.log.Kcontains ("Attribute TYPE_0_OUT=\"99999999999\""));
    // The log names the point type, 5, where the attribute TYPE_2_IN uses the type index, 2.
    EXPECT_TRUE (world.log.Kcontains ("KCardConnectivityComponent::KaddCardIOPoints: More than 256 points on one side. 144 points of type 5 skipped"));
}

TEST_F (CardLayoutTest, ALayoutADeviceStopsKeepsEveryPointInOneList)
{
    auto* other = world.addDevice (KCardTest::kGeneric, "Other");
    auto* generic = world.addDevice (KCardTest::kGeneric, "Generic");
    Counts inputs {}, inOuts {}, outputs {};
    // Inputs become audio 0-3, network audio 4-7 and the control in/out point 8; outputs become
    // audio 0-1 and network audio 2-3.
    inputs[0] = 4;
    inputs[1] = 4;
    inOuts[6] = 1;
    outputs[0] = 2;
    outputs[1] = 2;
    for (auto* device : { other, generic })
        ASSERT_TRUE (device->KsetCustomMasterCardConfig (inputs, inOuts, outputs));

    auto* incoming = KTest::KconnectPoints (*other, 2, *generic, 4);  // into the first network audio input
    auto* outgoing = KTest::KconnectPoints (*generic, 3, *other, 5);
    ASSERT_NE (nullptr, incoming);
    ASSERT_NE (nullptr, outgoing);
    // Taken before the stopped layout, to show afterwards which of the points are still the same
    // objects.
    const auto oldInputs = KCardTest::points (*generic, true);

    // Two more audio inputs, and the device refuses the network audio points.
    generic->KsetCustomMasterCardAudioPoints (6, 2, 4, 2);
    generic->failAtPointType = K_IO_NETWORK_AUDIO;
    // The audio points are laid out before the refusal, so by then the input side has already
    // grown from 4 to 6 audio points while the network audio and control points are still the old
    // ones.
    EXPECT_FALSE (generic->KreConstructIOPointsFromDefinition());
    EXPECT_TRUE (world.log.Kcontains ("KCardConnectivityComponent::KreConstructIOPointsFromDefinition: Error constructing Master Card!"));

    // The new audio points, then the old points not reached, in their order and renumbered.
    const auto kept = KCardTest::points (*generic, true);
    // 6 audio points plus the 5 old points not reached, 4 network audio and 1 control, make 11.
    ASSERT_EQ (11, kept.size());
    EXPECT_EQ (11, generic->KgetNumInputIO());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (oldInputs[k], kept[k]) << k;
    // Old inputs 4-8 stand two places later because of the two added audio points: old 4 is now 6.
    for (int k = 4; k < 9; ++k)
        EXPECT_EQ (oldInputs[k], kept[k + 2]) << k;
    for (int k = 0; k < kept.size(); ++k)
        EXPECT_EQ (k, kept[k]->KgetPointInfo().number) << k;
    // The link follows its point, so its destination index changes from 4 to 6. The number of
    // audio outputs is unchanged, so the outgoing link is still at output 3.
    EXPECT_EQ (incoming, kept[6]->KgetInputLink());
    EXPECT_EQ (6, incoming->KgetDestinationIndex());
    EXPECT_EQ (outgoing, generic->KgetOutputPoint (3)->KgetOutputLinks().getFirst());

    // Once the device lets it, the layout is whole again.
    generic->failAtPointType = -1;
    // The second run starts from the mixed list the first one left and has to reuse its points:
    // the incoming link is still on input 6 afterwards.
    EXPECT_TRUE (generic->KreConstructIOPointsFromDefinition());
    EXPECT_EQ (concatenated ({ layoutRows ("Audio", 4, 0, 0, 6, -1), layoutRows ("Dante", 2, 0, 6, 4, -1),
                               juce::StringArray ("Control/9/2/10/-1") }),
               KCardTest::layout (*generic, true));
    EXPECT_EQ (incoming, generic->KgetInputPoint (6)->KgetInputLink());
}

TEST_F (CardLayoutTest, CloneHasTheSameCardsAndPoints)
{
    auto* rack = exampleRack();
    // A card with outputs only, in a slot before the input card, so the clone has to get both
    // slots right and not just the one exampleRack fills.
    ASSERT_TRUE (rack->KsetSlotIOBoard (1, KCardTest::kFourOut));

    auto clone = world.makeDevice (KCardTest::kRack);
    rack->KobjectClone (clone.get(), true);

    EXPECT_EQ (KCardTest::layout (*rack, true), KCardTest::layout (*clone, true));
    EXPECT_EQ (KCardTest::layout (*rack, false), KCardTest::layout (*clone, false));
    EXPECT_EQ (16, clone->KgetDantePointCount());
    EXPECT_EQ (KCardTest::kDante64, clone->KgetDanteCardID());
    EXPECT_EQ (KCardTest::kTwoIn, clone->KgetSlotCardID (2));
    // The IDs are equal but the card objects are not: the clone has a card of its own.
    EXPECT_NE (rack->KgetSlotCard (2), clone->KgetSlotCard (2));
    EXPECT_EQ ("CARD_4_OUT", clone->KgetSlotCardNameField (1));
    EXPECT_EQ (10, clone->KgetPointTypeCount (K_IO_SYSTEM_AUDIO, K_IO_INPUT));
    // Cloning does not call the hooks that setting a card or a count does.
    EXPECT_TRUE (clone->hooks.isEmpty());

    // A card the source does not have is not kept by the clone either.
    auto* networked = world.addDevice (KCardTest::kNetworked);
    // The definition builds a Dante card in, and this takes it away from the source.
    ASSERT_TRUE (networked->KsetDanteOptionCard (9999999));
    auto networkedClone = world.makeDevice (KCardTest::kNetworked);
    // Without this check the null below would prove nothing: the target must have its built-in
    // card before the cloning for its absence afterwards to come from the clone.
    ASSERT_NE (nullptr, networkedClone->KgetDanteCard());
    networked->KobjectClone (networkedClone.get(), true);
    EXPECT_EQ (nullptr, networkedClone->KgetDanteCard());
    EXPECT_EQ (KCardTest::layout (*networked, true), KCardTest::layout (*networkedClone, true));

    // Into another class only the connectivity part would go.
    KComponent other;
    rack->KobjectClone (&other, true);
    EXPECT_TRUE (world.log.Kcontains ("KCardConnectivityComponent::KobjectClone: Invalid object type!"));
}
