/*
 * Checks the physical I/O cards: how slot and channel count give a channel its buffer and offset,
 * and what placing, labelling, resetting, saving and cloning do to a card. A card comes from the
 * world either placed in a slot or bare, and KsetCardSlotAndPoints gives it its slot, name and
 * points. An input card has its channels as output points, an output card as input points. Resets
 * go to the linked system components and label changes to the parent device, so these links must
 * be set before the call that uses them.
 */
#include "compiler/modules/KDSPPhysicalIO.h"
#include "compiler/modules/tests/IOCardTestWorld.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KTestEnvironment.h"

namespace
{
    using IOCardWorld = KIOCardTest::World;

    /** A card kind that numbers nothing itself. */
    struct UnnumberedCard : KDSPPhysicalIOCardComponent
    {
        UnnumberedCard() : KDSPPhysicalIOCardComponent (K_IO_SYSTEM_LOGIC) {}
    };

    // Picks the side on which the card has its channels, so that a test can treat input and output
    // cards alike. The other side holds no points.
    KIO* cardPoint (KDSPPhysicalIOCardComponent& card, int k)
    {
        return card.KisInputCard() ? card.KgetOutputPoint (k) : card.KgetInputPoint (k);
    }
}

// For the plain kinds a buffer is base + (slot - 1) x channels per card + channel: the control
// card in slot 2 with 4 channels starts at 256 + 4 = 260. Relay and serial cards take four buffers
// per slot whatever their channel count, so serial slot 3 starts at 2 x 4 = 8. The network, Dante
// and trigger kinds ignore the slot and count up from the base.
TEST (PhysicalIOCard, ChannelBuffersAndOffsetsByKind)
{
    IOCardWorld world;

    struct Case
    {
        int objectID;
        int slot;
        int pointsPerCard;
        juce::uint16 base;
        juce::Array<int> buffers; // of channels 0, 1, ...
        // The offset leaves out the base and uses the card's real channel count, so a relay card
        // in slot 2 with 8 channels has offset 8 although its buffers start at 4.
        int channelOffset;
    };

    const Case cases[] = {
        { 65522, 2, 8, 0, { 8, 9, 10, 11 }, 8 },        // logic: channel 3 of slot 2 is 11
        { 65523, 1, 4, 0, { 0, 1, 2, 3 }, 0 },
        { 65527, 3, 4, 0, { 8, 9, 10, 11 }, 8 },        // analog audio
        { 65514, 2, 2, 0, { 2, 3 }, 2 },                // AES/EBU
        { 65513, 4, 2, 0, { 6, 7 }, 6 },                // USB
        { 65521, 2, 4, 256, { 260, 261, 262, 263 }, 4 }, // control
        { 65505, 1, 4, 0, { 0, 1, 2, 3 }, 0 },          // relay: four buffers per slot, whatever its channels
        { 65505, 2, 8, 0, { 4, 5, 6, 7 }, 8 },
        { 65505, 2, 2, 0, { 4, 5 }, 2 },
        { 65506, 3, 1, 0, { 8 }, 2 },                   // serial: the slot's block, one channel per slot
        { 65524, 1, 8, 64, { 64, 65, 66, 67, 68, 69 }, 0 }, // Dante: channel 5 is 69
        { 65511, 1, 8, 64, { 64, 65 }, 0 },             // network logic
        { 65508, 1, 4, 320, { 320, 321 }, 0 },          // network control: channel 0 is 320
        { 65520, 32, 64, 128, { 128, 129, 130 }, 0 },   // trigger
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.objectID) + " slot " + juce::String (c.slot) + " x " + juce::String (c.pointsPerCard));
        auto* card = world.placeCard (c.objectID, c.slot, c.pointsPerCard);
        ASSERT_NE (nullptr, card);
        card->KsetBufferBase (c.base);

        juce::Array<int> buffers;
        for (int k = 0; k < c.buffers.size(); ++k)
            buffers.add (card->KgetIOBufferForPhysicalPoint (k));

        EXPECT_EQ (c.buffers, buffers);
        EXPECT_EQ (c.channelOffset, card->KgetCardChannelOffset());
    }

    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();

    // A kind that does not number its channels has none to give.
    UnnumberedCard unnumbered;
    // 0xffff means no buffer. It could not be 0, which is a real buffer number in the rows above.
    EXPECT_EQ (0xffff, unnumbered.KgetIOBufferForPhysicalPoint (0));
    EXPECT_EQ (juce::StringArray ("KDSPPhysicalIOCardComponent::KgetIOBufferForPhysicalPoint: Not handled by child. Error!"),
               world.log.KgetMessages());
}

// Kinds that sit in a numbered slot carry it in their name, as in Relay Card S3, while the serial,
// network, Dante and trigger kinds have a fixed name whatever slot they get.
TEST (PhysicalIOCard, FactoryMakesEachKindNamedAfterPlacing)
{
    IOCardWorld world;

    struct Case { int objectID; int pointKind; bool input; int slot; const char* name; };
    const Case cases[] = {
        { 65505, 5, false, 3, "Relay Card S3" },       { 65506, 7, false, 2, "Serial" },
        { 65507, 7, true, 2, "Serial" },               { 65508, 7, false, 34, "Network Voltage" },
        { 65509, 7, true, 34, "Network Voltage" },     { 65510, 3, false, 33, "Network Logic" },
        { 65511, 3, true, 33, "Network Logic" },       { 65512, 4, false, 5, "USB Card S5" },
        { 65513, 4, true, 5, "USB Card S5" },          { 65514, 4, false, 6, "AES/EBU Card S6" },
        { 65515, 4, true, 6, "AES/EBU Card S6" },      { 65520, 5, false, 32, "Action Trigger Module" },
        { 65521, 8, true, 7, "GPIO Voltage Card S7" }, { 65522, 5, false, 8, "GPIO Card S8" },
        { 65523, 5, true, 8, "GPIO Card S8" },         { 65524, 2, false, 31, "Dante Card" },
        { 65525, 2, true, 31, "Dante Card" },          { 65526, 4, false, 10, "Analog Audio Card S10" },
        { 65527, 4, true, 10, "Analog Audio Card S10" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        auto* card = world.placeCard (c.objectID, c.slot, 2);
        ASSERT_NE (nullptr, card);
        EXPECT_EQ (c.pointKind, card->KgetPointKind());
        EXPECT_EQ (c.input, card->KisInputCard());
        EXPECT_EQ (c.input, KDSPPhysicalIOCardComponent::KisInputCardType (c.objectID));
        EXPECT_EQ (c.input ? 1u : 0u, card->KgetSignalSourceFlag());
        EXPECT_EQ (c.objectID == 65520 ? 500003 : 500002, card->KgetGUIObjectID());
        EXPECT_EQ (juce::String (c.name), card->KgetName());
        EXPECT_EQ (c.slot, card->KgetSlot());
        EXPECT_FALSE (card->KisRemovable());
        EXPECT_FALSE (card->KisCopyable());

        // An input card's channels are outputs, an output card's inputs.
        EXPECT_EQ (c.input ? 0 : 2, card->KgetNumInputPoints());
        EXPECT_EQ (c.input ? 2 : 0, card->KgetNumOutputPoints());
    }

    struct KindCase { int objectID; int kind; };
    // Analog, AES/EBU and USB cards share point kind 4, so this number tells them apart: 0, 1 and
    // 2 in that order.
    for (const auto& c : { KindCase { 65526, 0 }, KindCase { 65515, 1 }, KindCase { 65512, 2 } })
    {
        auto card = world.card (c.objectID);
        auto* audio = dynamic_cast<KDSPAudioPhysicalIOCardComponent*> (card.get());
        ASSERT_NE (nullptr, audio);
        EXPECT_EQ (c.kind, audio->KgetAudioCardKind());
    }

    // Without a DSP module definition the card cannot say which side it feeds.
    UnnumberedCard bare;
    // 99 is the answer for an unknown side, distinct from the 0 and 1 of the cards above.
    EXPECT_EQ (99u, bare.KgetSignalSourceFlag());
}

// The channel count decides whether the points are remade. Moving from slot 1 to 3 with 8 channels
// keeps the same eight objects, with the label on channel 2, and changes the slot and the name.
// Going to 4 and then to 6 channels changes the number of points, and point 5 is then a new one of
// the card's own type.
TEST (PhysicalIOCard, SlotChangeKeepsThePointsAndAChannelCountChangeRebuildsThem)
{
    IOCardWorld world;
    auto* card = world.placeCard (65522, 1, 8);
    ASSERT_NE (nullptr, card);
    ASSERT_EQ (8, card->KgetNumInputPoints());
    EXPECT_EQ (8, card->KgetNumInputs());
    for (int k = 0; k < 8; ++k)
        EXPECT_NE (nullptr, dynamic_cast<KDSPPhysicalLogicIO*> (card->KgetInputPoint (k)));

    juce::Array<KIO*> before;
    for (int k = 0; k < 8; ++k)
        before.add (card->KgetInputPoint (k));
    card->KgetInputPoint (2)->KsetPointLabel ("Door");

    card->KsetCardSlotAndPoints (3, 8);
    EXPECT_EQ (3, card->KgetSlot());
    EXPECT_EQ ("GPIO Card S3", card->KgetName());
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (before[k], card->KgetInputPoint (k));
    EXPECT_EQ ("Door", card->KgetInputPoint (2)->KgetPointLabel());

    card->KsetCardSlotAndPoints (3, 4);
    EXPECT_EQ (4, card->KgetPointsPerCard());
    EXPECT_EQ (4, card->KgetNumInputs());
    EXPECT_EQ (4, card->KgetNumInputPoints());

    card->KsetCardSlotAndPoints (3, 6);
    EXPECT_EQ (6, card->KgetNumInputPoints());
    EXPECT_NE (nullptr, dynamic_cast<KDSPPhysicalLogicIO*> (card->KgetInputPoint (5)));
}

// A card resets its channels from its offset on: slot 3 with 4 channels covers (3 - 1) x 4 = 8 up
// to 11. Logic outputs reach the hardware component alone, analog and AES/EBU outputs both the
// hardware and the system component.
TEST (PhysicalIOCard, OutputCardsResetTheChannelsOfTheirSlot)
{
    IOCardWorld world;
    auto* hardware = world.addSystemComponent (KIOCardTest::kHardwareComponent, 32);
    auto* system = world.addSystemComponent (KIOCardTest::kSystemComponent, 32);
    ASSERT_TRUE (hardware != nullptr && system != nullptr);

    const auto range = [] (int first, int last) { juce::Array<int> r; for (int c = first; c <= last; ++c) r.add (c); return r; };
    // Sets the reset parameter to 1 on the 32 channels of both components, or a reset from one row
    // would still show in the next.
    const auto restore = [&] { for (auto* component : { hardware, system })
                                   for (int c = 0; c < 32; ++c)
                                       component->KsetCurrentValueByKeyBytes (KIOCardTest::kResetModuleType, (juce::uint8) c, 0,
                                                                              KIOCardTest::kResetParameter, 1); };

    struct Case { int objectID; int slot; int channels; juce::Array<int> hardwareReset; juce::Array<int> systemReset; };
    const Case cases[] = {
        { 65522, 2, 8, range (8, 15), {} },              // logic output: the hardware component's channels
        { 65526, 3, 4, range (8, 11), range (8, 11) },   // analog output: the hardware and system components'
        { 65514, 1, 2, range (0, 1), range (0, 1) },     // AES/EBU output
        { 65523, 2, 8, {}, {} },                         // input cards reset nothing
        { 65527, 2, 8, {}, {} },
        { 65505, 2, 4, {}, {} },                         // nor do the kinds without channel parameters
        { 65524, 31, 8, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        restore();
        auto* card = world.placeCard (c.objectID, c.slot, c.channels);
        ASSERT_NE (nullptr, card);
        // Linked after placing, so what is found below comes from KresetChannelDefaults alone.
        card->KsetLinkedComponents (hardware, system, nullptr);
        card->KresetChannelDefaults();
        EXPECT_EQ (c.hardwareReset, KIOCardTest::resetChannels (*hardware, 32));
        EXPECT_EQ (c.systemReset, KIOCardTest::resetChannels (*system, 32));
    }

    // An unplaced card has no channels of its own to reset, and a card linked to nothing
    // resets nothing.
    restore();
    auto unplaced = world.card (65522);
    ASSERT_NE (nullptr, unplaced);
    unplaced->KsetNumInputs (4);
    unplaced->KsetLinkedComponents (hardware, system, nullptr);
    unplaced->KresetChannelDefaults();
    EXPECT_TRUE (KIOCardTest::resetChannels (*hardware, 32).isEmpty());

    auto* unlinked = world.placeCard (65526, 1, 4);
    ASSERT_NE (nullptr, unlinked);
    unlinked->KresetChannelDefaults();
    EXPECT_TRUE (KIOCardTest::resetChannels (*system, 32).isEmpty());
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

// Triggers beyond the card's channels are reset as soon as its points are rebuilt: 16 channels in
// use leave 16 to 63 to reset. KresetChannelDefaults resets 0 to 63, the channels in use included.
TEST (PhysicalIOCard, TriggerCardResetsTheTriggersBeyondItsChannelsOnRebuildAndAllOnReset)
{
    IOCardWorld world;
    auto* cpu = world.addSystemComponent (KIOCardTest::kCPUComponent, 64);
    ASSERT_NE (nullptr, cpu);

    const auto range = [] (int first, int last) { juce::Array<int> r; for (int c = first; c <= last; ++c) r.add (c); return r; };

    auto trigger = world.card (65520);
    ASSERT_NE (nullptr, trigger);
    // Linked first, unlike the cards in the test above, because the rebuild in the next call
    // already resets through this link.
    trigger->KsetLinkedComponents (nullptr, nullptr, cpu);
    trigger->KsetCardSlotAndPoints (32, 16);
    EXPECT_EQ (16, trigger->KgetNumInputPoints());
    EXPECT_EQ (range (16, 63), KIOCardTest::resetChannels (*cpu, 64));

    trigger->KresetChannelDefaults();
    EXPECT_EQ (range (0, 63), KIOCardTest::resetChannels (*cpu, 64));

    // All 64 channels in use: a rebuild leaves every trigger as it is.
    for (int c = 0; c < 64; ++c)
        cpu->KsetCurrentValueByKeyBytes (KIOCardTest::kResetModuleType, (juce::uint8) c, 0, KIOCardTest::kResetParameter, 1);
    // The loop above has set the 64 triggers back to 1, so a reset made by this rebuild would
    // show.
    trigger->KsetCardSlotAndPoints (32, 64);
    EXPECT_TRUE (KIOCardTest::resetChannels (*cpu, 64).isEmpty());
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

// Channel 3 is given labels through property 73. It must not repeat another channel's label, or
// that channel's base label where the label is empty. A refused label leaves the point as it was
// and raises one dialog with the reason.
TEST (PhysicalIOCard, DanteOutputChannelsNeedLabelsOfTheirOwn)
{
    IOCardWorld world;
    auto* output = world.placeCard (65524, 31, 4);
    auto* input = world.placeCard (65525, 31, 4);
    ASSERT_TRUE (output != nullptr && input != nullptr);
    output->KgetInputPoint (0)->KsetBaseLabel ("Ch 1");
    output->KgetInputPoint (1)->KsetPointLabel ("Stage L");

    KTest::KScriptedDialogAnswerer answerer;
    const auto& empty = KUtility::KgetLocalizedMessageText (224);
    const auto& duplicate = KUtility::KgetLocalizedMessageText (225);
    // Ties message 224 to its text; otherwise a missing text would simply compare equal to itself
    // in the rows below.
    ASSERT_EQ ("Dante Output label cannot be empty. Please retry.", empty);

    struct Case { const char* label; bool accepted; juce::String message; };
    // The accepted row has to be last: the refused rows expect the point's label to be empty,
    // which holds because nothing has been accepted yet.
    const Case cases[] = {
        { "", false, empty },
        { "   ", false, empty },
        { "Stage L", false, duplicate + "Stage L" },     // another channel's label
        { "Ch 1", false, duplicate + "Ch 1" },           // another channel's base label, its label being empty
        { "Stage R", true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto* point = output->KgetInputPoint (3);
        const auto requestsBefore = answerer.KgetRequests().size();
        EXPECT_EQ (c.accepted, point->KsetPropertyData (73, juce::String (c.label)));
        EXPECT_EQ (c.accepted ? juce::String (c.label) : juce::String(), point->KgetPointLabel());

        if (! c.accepted)
        {
            ASSERT_EQ (requestsBefore + 1, answerer.KgetRequests().size());
            EXPECT_EQ (c.message, answerer.KgetRequests().back().message);
        }
    }

    // A channel may keep its own label, and a Dante input card checks nothing.
    EXPECT_TRUE (output->KgetInputPoint (1)->KsetPropertyData (73, juce::String ("Stage L")));
    EXPECT_TRUE (input->KgetOutputPoint (0)->KsetPropertyData (73, juce::String ("Same")));
    EXPECT_TRUE (input->KgetOutputPoint (1)->KsetPropertyData (73, juce::String ("Same")));
    EXPECT_TRUE (input->KgetOutputPoint (2)->KsetPropertyData (73, juce::String()));
}

// The device gets the connector number type order x channels + channel: the logic card with type
// order 2 and 8 channels gives 2 x 8 + 3 = 19. The slot, which is 2 in each row, plays no part. A
// request starts with the card's point kind, followed by 1 for an output card or 0 for an input
// card.
TEST (PhysicalIOCard, ARelabelledChannelRenamesTheDeviceConnector)
{
    IOCardWorld world;
    KIOCardTest::RecordingDevice device;

    struct Case { int objectID; int typeOrder; int channel; juce::StringArray requests; };
    const Case cases[] = {
        // An output card's input points are the device's outputs, numbered across the cards of
        // the kind by type order.
        { 65522, 2, 3, { "5 1 19 Door byType" } },
        { 65527, 1, 0, { "4 0 8 Door byType" } },
        { 65524, 0, 5, { "2 1 5 Door byType" } },
        // The trigger card's labels are its own.
        { 65520, 0, 1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        device.requests.clear();
        auto card = world.card (c.objectID);
        ASSERT_NE (nullptr, card);
        // Parent and type order must be in place before the label is set, as they decide who is
        // told and under which number.
        card->KsetParent (&device);
        card->KsetTypeOrder (c.typeOrder);
        card->KsetCardSlotAndPoints (2, 8);

        auto* point = cardPoint (*card, c.channel);
        ASSERT_NE (nullptr, point);
        EXPECT_TRUE (point->KsetPropertyData (73, juce::String ("Door")));
        EXPECT_EQ ("Door", point->KgetPointLabel());
        EXPECT_EQ (c.requests, device.requests);
    }

    // A point that is not the card's changes nothing on the device.
    auto card = world.card (65522);
    ASSERT_NE (nullptr, card);
    card->KsetParent (&device);
    device.requests.clear();
    KIO stranger;
    // The point is not among the card's own, so there is no channel to number, but the call still
    // reports true.
    EXPECT_TRUE (card->KlabelApplied (false, &stranger, &stranger, "x"));
    EXPECT_TRUE (device.requests.isEmpty());
}

// Here the label travels from the device to the card. The request list must stay empty, or a label
// set by the device would go straight back to it.
TEST (PhysicalIOCard, ConnectorLabelsReachOnlyExistingPointsAndAreNotSentOn)
{
    IOCardWorld world;
    KIOCardTest::RecordingDevice device;
    auto input = world.card (65523);
    auto output = world.card (65522);
    ASSERT_TRUE (input != nullptr && output != nullptr);

    for (auto* card : { input.get(), output.get() })
    {
        SCOPED_TRACE (card->KgetObjectID());
        card->KsetParent (&device);
        card->KsetCardSlotAndPoints (1, 4);
        const bool outputs = card->KisInputCard();
        KTest::KChangeCounter changes (*card);

        for (int k : { -1, 4 })
        {
            outputs ? card->KsetOutputPointLabel (k, "Nope") : card->KsetInputPointLabel (k, "Nope");
            // The other side has no points at all.
            outputs ? card->KsetInputPointLabel (0, "Nope") : card->KsetOutputPointLabel (0, "Nope");
        }
        // Change notices arrive as messages, so they are delivered before the count is read;
        // without this step the 0 would prove nothing.
        KTest::KdeliverMessages();
        EXPECT_EQ (0, changes.count);

        outputs ? card->KsetOutputPointLabel (3, "Mic 4") : card->KsetInputPointLabel (3, "Spk 4");
        EXPECT_EQ (outputs ? "Mic 4" : "Spk 4", cardPoint (*card, 3)->KgetPointLabel());
        KTest::KdeliverMessages();
        EXPECT_EQ (1, changes.count);

        // A label of blanks clears the point's label.
        outputs ? card->KsetOutputPointLabel (3, "   ") : card->KsetInputPointLabel (3, "   ");
        EXPECT_TRUE (cardPoint (*card, 3)->KgetPointLabel().isEmpty());
    }

    EXPECT_TRUE (device.requests.isEmpty());
}

// Loads the stored card element, checks its fields and saves it again. The result must match the
// text character for character, so attribute order and escaping are fixed too.
TEST (PhysicalIOCard, ElementRoundTripsWithTheNameOverrideEscaped)
{
    IOCardWorld world;
    const auto text = KIOCardTest::golden ("LogicCard.xml");
    ASSERT_TRUE (text.isNotEmpty());

    auto loaded = KTest::KloadObject (text, nullptr);
    auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (loaded.get());
    ASSERT_NE (nullptr, card);
    EXPECT_EQ (3, card->KgetSlot());
    EXPECT_EQ (2, card->KgetPointsPerCard());
    EXPECT_EQ (1, card->KgetTypeOrder());
    // The name holds a double quote, an ampersand and a less-than sign, which cannot stand
    // unescaped in a double-quoted XML attribute.
    EXPECT_EQ ("Lobby \"A\" & <B>", card->KgetNameOverride());
    EXPECT_EQ (2, card->KgetNumInputPoints());
    EXPECT_EQ (text, KIOCardTest::saved (*card));

    KIOCardTest::expectWellFormed (text);

    KTest::KexpectEveryFailedWriteFails (text, [card] (juce::OutputStream& stream) { return card->KsaveXML (stream, 1, 0, 0); });

    // Without the attributes: slot, channels and order 0, no override.
    auto bare = KTest::KloadObject ("<COMPONENT DEF_ID=\"65523\"/>", nullptr);
    auto* plain = dynamic_cast<KDSPPhysicalIOCardComponent*> (bare.get());
    ASSERT_NE (nullptr, plain);
    EXPECT_EQ (0, plain->KgetSlot());
    EXPECT_EQ (0, plain->KgetPointsPerCard());
    EXPECT_EQ (0, plain->KgetTypeOrder());
    EXPECT_TRUE (plain->KgetNameOverride().isEmpty());
    // Default values are written out too, so the saved element has these four attributes even when
    // none was given.
    EXPECT_TRUE (KIOCardTest::saved (*plain).contains (" Slot=\"0\" PointsPerCard=\"0\" NameOverride=\"\" TypeOrder=\"0\">"));
}

// Slot, channel count, type order, buffer base and name override go over to the copy; the links to
// system components do not.
TEST (PhysicalIOCard, CloneCopiesTheCardButNotItsLinks)
{
    IOCardWorld world;
    auto* hardware = world.addSystemComponent (KIOCardTest::kHardwareComponent, 16);
    ASSERT_NE (nullptr, hardware);

    auto loaded = KTest::KloadObject (KIOCardTest::golden ("LogicCard.xml"), nullptr);
    auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (loaded.get());
    ASSERT_NE (nullptr, card);
    card->KsetBufferBase (12);
    card->KsetLinkedComponents (hardware, nullptr, nullptr);

    auto copy = world.card (65522);
    ASSERT_NE (nullptr, copy);
    // Linked before cloning, so the check below shows that cloning drops a link the target already
    // had.
    copy->KsetLinkedComponents (hardware, nullptr, nullptr);
    card->KobjectClone (copy.get(), true);
    EXPECT_EQ (5, copy->KgetPointKind());
    EXPECT_EQ (3, copy->KgetSlot());
    EXPECT_EQ (2, copy->KgetPointsPerCard());
    EXPECT_EQ (1, copy->KgetTypeOrder());
    EXPECT_EQ (12, copy->KgetBufferBase());
    EXPECT_EQ (card->KgetNameOverride(), copy->KgetNameOverride());
    EXPECT_FALSE (copy->KisInputCard());

    // The clone is linked to nothing: its reset reaches no system component.
    copy->KresetChannelDefaults();
    EXPECT_TRUE (KIOCardTest::resetChannels (*hardware, 16).isEmpty());
    // The copy's reset has to come first, since this one does change the hardware component: slot
    // 3 with 2 channels gives (3 - 1) x 2 = 4 as the first channel, then 5.
    card->KresetChannelDefaults();
    EXPECT_EQ (juce::Array<int> ({ 4, 5 }), KIOCardTest::resetChannels (*hardware, 16));
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();

    auto other = world.add (21, 1, 1);
    ASSERT_NE (nullptr, other);
    // A gain module is no card, so the clone is refused with a message. This comes last because
    // the log must be empty up to here.
    card->KobjectClone (other, true);
    EXPECT_TRUE (world.log.KgetMessages().contains ("KDSPPhysicalIOCardComponent::KobjectClone: Invalid object type!")) << world.log.KgetText();
}
