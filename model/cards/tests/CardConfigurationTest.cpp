/*
 * Exercises the configuration of a device's cards mainly through its numbered properties: master
 * card counts, slot and Dante choices, option counts, analog limits and the change of sample-rate
 * mode. Each test adds devices to its own world, changes them, and then checks the resulting
 * points, the modified flag, the device's hook log, the messages shown to the user or the log. The
 * steps inside a test build on one another, so moving a line can change what the later
 * expectations see.
 */
#include "foundation/KLocalizedText.h"
#include "model/cards/tests/KCardTestWorld.h"
#include "model/KObjectPropertyList.h"

#include <gtest/gtest.h>

namespace
{
    using Counts = std::array<int, KDeviceIOCard::kNumPointTypeIndices>;

    // Slot properties are consecutive: slot n, counted from 0, is kCardTestSlot0 + n.
    constexpr int kCardTestSlot0 = KCardConnectivityComponent::kFirstSlotProperty;
    constexpr int kCardTestDante = KCardConnectivityComponent::kDanteCardProperty;
    constexpr int kCardTestDanteCount = KCardConnectivityComponent::kDanteCountProperty;

    // GoogleTest constructs a new fixture for each test, so the world, its devices and its
    // recorded messages start afresh. A test may therefore damage its world, as the last one does
    // by erasing a definition.
    class CardConfigurationTest : public ::testing::Test
    {
    protected:
        /** A generic device whose custom master card has these audio inputs and one
            Ethernet in-out point. */
        KCardTest::Device* generic (int audioInputs)
        {
            auto* device = world.addDevice (KCardTest::kGeneric, "Generic");
            Counts inputs {}, inOuts {}, outputs {};
            // Array positions are card point-type indices: 0 is system audio and 6 is Ethernet.
            // The in-out point counts on the input side, so generic (200) starts with 201 input
            // points, not 200.
            inputs[0] = audioInputs;
            inOuts[6] = 1;
            // EXPECT is needed here because the ASSERT macros return without a value and so cannot
            // be used in a function that returns a pointer.
            EXPECT_TRUE (device->KsetCustomMasterCardConfig (inputs, inOuts, outputs));
            // Clears the flag that the setup may have raised, so that a later KisModified speaks
            // for the test's own change.
            device->KsetModifiedWithChildren (false);
            return device;
        }

        /** The messages the user was shown. */
        juce::StringArray shown() const
        {
            // Collects the messages anew on each call and does not clear the recorded requests, so
            // a later call also returns the earlier messages.
            juce::StringArray messages;
            for (const auto& request : world.answerer.KgetRequests())
                messages.add (request.message);
            return messages;
        }

        // Looks the text up by its row, so expectations built with it follow the message table
        // instead of repeating its wording.
        static juce::String message (int row) { return KUtility::KgetLocalizedMessageText (row); }

        KCardTest::World world;
    };
}

// Checks the limit at its edge: the last accepted value, the first refused one, and that a refusal
// keeps the earlier counts.
TEST_F (CardConfigurationTest, MasterCountsKeepTheDeviceWithinTwoHundredFiftySixPointsASide)
{
    auto* device = generic (200);

    // 255 audio inputs and the in-out point make 256: taken.
    EXPECT_TRUE (device->KsetPropertyData (101, 256));
    // The property holds the count plus one, so 256 asked for 255 audio inputs. With the Ethernet
    // in-out point the side is exactly full.
    EXPECT_EQ (256, device->KgetNumInputIO());
    EXPECT_TRUE (device->KisModified());
    EXPECT_TRUE (shown().isEmpty());

    // One more is refused with the side's message; so is a count below 0.
    EXPECT_FALSE (device->KsetPropertyData (101, 257));
    // The same offset applies to the outputs: 258 means 257 points, one too many even though the
    // output side was empty.
    EXPECT_FALSE (device->KsetPropertyData (102, 258));
    // The value 0 stands for a count of -1. Property 96 is an in-out count, so the refusal is
    // reported with the input side's message.
    EXPECT_FALSE (device->KsetPropertyData (96, 0));
    // The value -7 stands for -8 outputs. A count that is too low gets the same text as one that
    // is too high.
    EXPECT_FALSE (device->KsetPropertyData (104, -7));
    EXPECT_EQ (juce::StringArray ({ "Component number of input points has exceed the maximum of :256",
                                    "Component number of output points has exceed the maximum of :256",
                                    "Component number of input points has exceed the maximum of :256",
                                    "Component number of output points has exceed the maximum of :256" }),
               shown());
    // After four refusals the counts are still those of the one accepted change.
    EXPECT_EQ (255, device->KgetMasterCard()->KgetInputPointsForType (0));
    EXPECT_EQ (1, device->KgetMasterCard()->KgetInputOutputPointsForType (6));
    EXPECT_EQ (256, device->KgetNumInputIO());

    // The limit counts every card of the device, whatever its option counts lay out.
    EXPECT_TRUE (device->KcheckDevicePointLimit (0, K_IO_INPUT, 255));
    // This check takes the plain count, without the offset of the properties. Two in-out points
    // would replace the present one and give 255 + 2 = 257 on the input side.
    EXPECT_FALSE (device->KcheckDevicePointLimit (6, K_IO_INOUT, 2));
    // The output side is judged by itself: it holds nothing yet, so all 256 points are free
    // although the input side is full.
    EXPECT_TRUE (device->KcheckDevicePointLimit (2, K_IO_OUTPUT, 256));
    EXPECT_FALSE (device->KcheckDevicePointLimit (2, K_IO_OUTPUT, 257));
}

// Walks through all the master count properties and confirms that each reaches its own array and
// index, then looks at which of them are displayed.
TEST_F (CardConfigurationTest, EachMasterCountPropertySetsItsIndexAndDirection)
{
    struct Case { int property; int index; int direction; };
    // Properties 96 to 100 are in-out counts; from 101 on, input and output alternate for one
    // index after the other. Indices 3, 5 and 10 have no property in this table.
    const Case cases[] = { { 96, 6, K_IO_INOUT },  { 97, 7, K_IO_INOUT },  { 98, 8, K_IO_INOUT },   { 99, 9, K_IO_INOUT },
                           { 100, 11, K_IO_INOUT }, { 101, 0, K_IO_INPUT }, { 102, 0, K_IO_OUTPUT }, { 103, 2, K_IO_INPUT },
                           { 104, 2, K_IO_OUTPUT }, { 105, 4, K_IO_INPUT }, { 106, 4, K_IO_OUTPUT }, { 107, 1, K_IO_INPUT },
                           { 108, 1, K_IO_OUTPUT } };

    auto* device = generic (0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property);
        // Writing 3 stores a count of 2. That differs from every starting count, including the
        // single Ethernet point made by generic, so a write that went to the wrong place would be
        // noticed.
        ASSERT_TRUE (device->KsetPropertyData (c.property, 3));
        EXPECT_EQ (2, device->KgetMasterCard()->KgetPointsForType (c.index, c.direction));
        // The card is asked by index but the device by point type code, hence the translation.
        // This line shows that the device laid out its points again and did not merely record the
        // count on the card.
        EXPECT_EQ (2, device->KgetPointTypeCount (KDeviceIOCard::KgetPointTypeOfIndex (c.index), c.direction));
    }

    // The display offers them as count + 1, without USB, and the network audio counts only
    // when the device says they are configurable.
    auto offered = [device] (bool edit)
    {
        // A new list for each call keeps entries of an earlier query from being taken for offered
        // ones.
        KObjectPropertyList list;
        EXPECT_TRUE (device->KgetPropertyData (list, edit, true));
        juce::StringArray rows;
        // Each offered property becomes a text such as "101=3", with " r" added when it is
        // read-only, so a single comparison covers presence, value and access.
        for (int property = 96; property <= 108; ++property)
            if (list[property].set)
                rows.add (juce::String (property) + "=" + list[property].value.toString() + (list[property].readOnly ? " r" : ""));
        return rows;
    };

    const juce::StringArray withoutNetwork ({ "96=3", "97=3", "98=3", "99=3", "101=3", "102=3", "103=3", "104=3", "105=3", "106=3" });
    EXPECT_EQ (withoutNetwork, offered (true));
    device->KsetNetworkAudioConfigurable (true);
    auto withNetwork = withoutNetwork;
    // Appending keeps the expected order, because 107 and 108 come after the other offered
    // properties.
    withNetwork.addArray ({ "107=3", "108=3" });
    EXPECT_EQ (withNetwork, offered (true));
    // Without the edit flag the counts are still listed, but as read-only.
    EXPECT_TRUE (offered (false).joinIntoString (",").contains ("96=3 r"));

    // A fixed master card has no counts to offer or set.
    auto* rack = world.addDevice (KCardTest::kRack);
    KObjectPropertyList list;
    ASSERT_TRUE (rack->KgetPropertyData (list, true, true));
    EXPECT_FALSE (list[101].set);
    // A fixed card refuses the count silently: unlike an exceeded limit, it shows the user no
    // message, as the next line checks.
    EXPECT_FALSE (rack->KsetPropertyData (101, 3));
    EXPECT_TRUE (shown().isEmpty());
}

// Changes the mode on a device whose cards stay fitted, to separate what is offered from what is
// installed.
TEST_F (CardConfigurationTest, SlotAndDanteChoicesFollowTheSampleRateMode)
{
    auto* rack = world.addDevice (KCardTest::kRack);
    ASSERT_TRUE (rack->KsetPropertyData (kCardTestSlot0 + 1, "8 Ch Analog In"));
    ASSERT_TRUE (rack->KsetPropertyData (kCardTestDante, "Dante 64x64"));

    // Reads the properties into a separate list each time, so the state at mode 0 can be compared
    // after the mode has changed.
    auto properties = [rack]
    {
        auto list = std::make_unique<KObjectPropertyList>();
        EXPECT_TRUE (rack->KgetPropertyData (*list, true, true));
        return list;
    };

    auto atZero = properties();
    for (int n = 0; n < 4; ++n)
    {
        SCOPED_TRACE (n);
        const auto& slot = (*atZero)[kCardTestSlot0 + n];
        EXPECT_EQ (juce::StringArray ({ "None", "2 Ch Analog In", "8 Ch Analog In", "4 Ch Analog Out" }), slot.choiceTexts);
        // The choice values start at 1, which belongs to "None".
        EXPECT_EQ (juce::Array<int> ({ 1, 2, 3, 4 }), slot.choiceValues);
        EXPECT_EQ (juce::String (n == 1 ? "8 Ch Analog In" : "None"), slot.value.toString());
    }
    EXPECT_FALSE ((*atZero)[kCardTestSlot0 + 4].set); // IOCARD_MAX 4
    EXPECT_EQ (juce::StringArray ({ "None", "Dante 64x64" }), (*atZero)[kCardTestDante].choiceTexts);
    EXPECT_EQ ("Dante 64x64", (*atZero)[kCardTestDante].value.toString());
    EXPECT_EQ (57, (*atZero)[kCardTestDanteCount].choiceTexts.size());
    // An option count is shown as it is, without the offset of one that the master counts carry.
    EXPECT_EQ (8, (int) (*atZero)[kCardTestDanteCount].value);
    EXPECT_FALSE ((*atZero)[KCardConnectivityComponent::kNetworkLogicCountProperty].set);

    // At mode 1 the 48 kHz cards are not offered; a slot holding one shows the first choice.
    rack->sampleRateMode = 1;
    // The mode was assigned directly, without KapplySampleRateMode, so no card has been removed;
    // only the offer is filtered.
    auto atOne = properties();
    EXPECT_EQ (juce::StringArray ({ "None", "2 Ch Analog In", "4 Ch Analog Out" }), (*atOne)[kCardTestSlot0 + 1].choiceTexts);
    // A value belongs to its card and not to its place in the list: with the 8-channel card
    // filtered out, "4 Ch Analog Out" keeps the value 4 and 3 is left out.
    EXPECT_EQ (juce::Array<int> ({ 1, 2, 4 }), (*atOne)[kCardTestSlot0 + 1].choiceValues);
    // Slot 1 still holds the 8-channel card here, although the display says "None".
    EXPECT_EQ ("None", (*atOne)[kCardTestSlot0 + 1].value.toString());
    EXPECT_EQ (juce::StringArray ({ "None", "Dante 32x32 (96KHz)" }), (*atOne)[kCardTestDante].choiceTexts);
    // The Dante property behaves differently from a slot: a fitted card that is not offered shows
    // an empty text instead of the first choice.
    EXPECT_EQ ("", (*atOne)[kCardTestDante].value.toString());
    // Setting goes through the same filter, so a text that was valid at mode 0 is refused at mode
    // 1.
    EXPECT_FALSE (rack->KsetPropertyData (kCardTestSlot0 + 2, "8 Ch Analog In"));

    // A mode of 3 or more counts as 0.
    rack->sampleRateMode = 3;
    // The card reappears in the display, which confirms that it had stayed in its slot all along.
    EXPECT_EQ ("8 Ch Analog In", (*properties())[kCardTestSlot0 + 1].value.toString());

    // A built-in Dante card is no choice, but its count and the network counts are.
    auto* networked = world.addDevice (KCardTest::kNetworked);
    KObjectPropertyList list;
    ASSERT_TRUE (networked->KgetPropertyData (list, true, true));
    EXPECT_FALSE (list[kCardTestDante].set);
    EXPECT_FALSE (list[kCardTestSlot0].set);
    EXPECT_EQ (8, (int) list[kCardTestDanteCount].value);
    EXPECT_EQ (juce::StringArray ({ "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16" }),
               list[KCardConnectivityComponent::kNetworkLogicCountProperty].choiceTexts);
    EXPECT_EQ (2, (int) list[KCardConnectivityComponent::kNetworkControlCountProperty].value);
}

// Follows a card from the chosen text to the points, the stored name and the hook, and back again
// through "None".
TEST_F (CardConfigurationTest, ChoosingACardByItsTextRebuildsAndTellsTheDevice)
{
    auto* rack = world.addDevice (KCardTest::kRack);
    rack->KsetModifiedWithChildren (false);

    ASSERT_TRUE (rack->KsetPropertyData (kCardTestSlot0 + 2, "2 Ch Analog In"));
    // The rack starts with 8 input points, and the new card adds 2.
    EXPECT_EQ (10, rack->KgetNumInputIO());
    EXPECT_TRUE (rack->KisModified());
    // The name field holds the definition's own name, not the text the user chose.
    EXPECT_EQ ("CARD_2_IN", rack->KgetSlotCardNameField (2));

    ASSERT_TRUE (rack->KsetPropertyData (kCardTestSlot0 + 2, "None"));
    EXPECT_EQ (8, rack->KgetNumInputIO());
    EXPECT_EQ ("", rack->KgetSlotCardNameField (2));
    EXPECT_EQ (nullptr, rack->KgetSlotCard (2));

    ASSERT_TRUE (rack->KsetPropertyData (kCardTestDante, "Dante 64x64"));
    // The newly chosen Dante card brings 8 points, not the 64 its name speaks of, because the
    // Dante count decides how many are laid out.
    EXPECT_EQ (8 + 8, rack->KgetNumInputIO());
    ASSERT_TRUE (rack->KsetPropertyData (kCardTestDante, "None"));
    EXPECT_EQ (0, rack->KgetDantePointCount());
    EXPECT_EQ (8, rack->KgetNumInputIO());

    // An entry gives the slot, the card's ID and its point count. Slots are numbered from 1 here,
    // so index 2 appears as slot 3, and a removed card is reported with ID 9999999 and 0 points.
    EXPECT_EQ (juce::StringArray ({ "slot 3 65510 2", "slot 3 9999999 0", "dante 65520 8", "dante 9999999 0" }), rack->hooks);

    // A text that is not offered changes nothing.
    rack->KsetModifiedWithChildren (false);
    // The comparison is case-sensitive, so the right words in lower case do not match.
    EXPECT_FALSE (rack->KsetPropertyData (kCardTestSlot0 + 2, "2 ch analog in"));
    EXPECT_FALSE (rack->KsetPropertyData (kCardTestDante, "Dante 32x32 (96KHz)"));
    // "None" is a valid text, but index 24 lies beyond the slots.
    EXPECT_FALSE (rack->KsetPropertyData (kCardTestSlot0 + 24, "None"));
    EXPECT_FALSE (rack->KisModified());
    // Still the four entries from above, so no refusal reached a hook.
    EXPECT_EQ (4, rack->hooks.size());
}

// Guards against needless rebuilding: setting the present value again must leave the points, the
// flag and the hooks alone.
TEST_F (CardConfigurationTest, OptionCountsChangeOnlyWhenTheyDiffer)
{
    auto* networked = world.addDevice (KCardTest::kNetworked);
    const auto before = KCardTest::points (*networked, true);
    networked->KsetModifiedWithChildren (false);

    // 8 is already the Dante count. The return value tells whether something changed, so false
    // does not mean an invalid value here.
    EXPECT_FALSE (networked->KsetPropertyData (kCardTestDanteCount, 8));
    EXPECT_FALSE (networked->KisModified());
    EXPECT_TRUE (networked->hooks.isEmpty());
    EXPECT_EQ (before, KCardTest::points (*networked, true));

    ASSERT_TRUE (networked->KsetPropertyData (KCardConnectivityComponent::kNetworkLogicCountProperty, 6));
    ASSERT_TRUE (networked->KsetPropertyData (KCardConnectivityComponent::kNetworkControlCountProperty, 3));
    EXPECT_TRUE (networked->KisModified());
    EXPECT_EQ (juce::StringArray ({ "logic 65513 6", "control 65514 3" }), networked->hooks);
    // The new option counts must arrive in the laid-out points and not just in the hook log.
    EXPECT_EQ (6, networked->KgetPointTypeCount (K_IO_NETWORK_LOGIC, K_IO_INPUT));
    EXPECT_EQ (3, networked->KgetPointTypeCount (K_IO_NETWORK_CONTROL, K_IO_OUTPUT));
}

// Fits cards until both maxima are reached exactly, then asks which replacements would still fit.
TEST_F (CardConfigurationTest, AnalogChannelsOfTheSlotCardsStayWithinTheModelsMaxima)
{
    auto* rack = world.addDevice (KCardTest::kRack);
    // Two 8-channel input cards and two 4-channel output cards give 16 inputs and 8 outputs,
    // exactly the maxima. The rack's own 8 input points do not count towards the 16. Only the
    // first pair names its type; the braces after it take their type from it.
    for (auto [slot, board] : { std::pair { 0, KCardTest::kEightIn }, { 1, KCardTest::kEightIn }, { 2, KCardTest::kFourOut },
                                { 3, KCardTest::kFourOut } })
        ASSERT_TRUE (rack->KsetSlotIOBoard (slot, board));

    struct Case { int slot; const char* text; bool fits; const char* message; };
    // Each case swaps one slot against the same full set. Slot 3 with 2 inputs gives 16 + 2 = 18
    // and fails; slot 0 with 2 inputs gives 8 + 2 = 10 and passes; slot 0 with 4 outputs gives 8 +
    // 4 = 12 and fails. A text that is not offered passes without a message, so this check does
    // not validate the text.
    const Case cases[] = {
        { 3, "2 Ch Analog In", false, "The number of analog input channels is limited to a maximum of 16." },
        { 0, "2 Ch Analog In", true, "" },  // the card it replaces does not count
        { 0, "4 Ch Analog Out", false, "The number of analog output channels is limited to a maximum of 8." },
        { 2, "4 Ch Analog Out", true, "" },
        { 2, "None", true, "" },
        { 2, "Not offered", true, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slot) + " " + c.text);
        juce::String text;
        // The question does not fit the card, so the cases do not affect one another or the check
        // of the installed cards below.
        EXPECT_EQ (c.fits, rack->KcheckSlotCardAnalogLimit (c.slot, c.text, text));
        EXPECT_EQ (juce::String (c.message), text);
    }

    // The installed cards: within the maxima, until one more input card is fitted.
    juce::String text;
    EXPECT_TRUE (rack->KcheckAnalogLimits (text));
    EXPECT_EQ ("", text);
    // Slot 3 changes from outputs to 2 inputs, which makes 8 + 8 + 2 = 18. KsetSlotIOBoard accepts
    // the card regardless; the limit is found by the separate check.
    ASSERT_TRUE (rack->KsetSlotIOBoard (3, KCardTest::kTwoIn));
    EXPECT_FALSE (rack->KcheckAnalogLimits (text));
    EXPECT_EQ ("The number of analog input channels is limited to a maximum of 16.", text);
}

TEST_F (CardConfigurationTest, ABuiltInDanteCardIsReplacedByTheModesDefault)
{
    auto* networked = world.addDevice (KCardTest::kNetworked);
    ASSERT_EQ (KCardTest::kDante64, networked->KgetDanteCardID());
    // Raises the count above 32 so that the later change to a 32-channel card has something to
    // reduce.
    ASSERT_TRUE (networked->KsetPropertyData (kCardTestDanteCount, 40));
    // Removes the entry made by the new count, leaving the log free for the mode change.
    networked->hooks.clear();
    networked->KsetModifiedWithChildren (false);

    // The marker text shows that a mode needing no change leaves the caller's string as it was.
    juce::String text ("untouched");
    EXPECT_TRUE (networked->KgetCardListText (0, text));
    EXPECT_EQ ("untouched", text);

    // False means that cards would have to change, and the text then explains it to the user.
    // Asking alone does not change the card.
    EXPECT_FALSE (networked->KgetCardListText (1, text));
    EXPECT_EQ (message (429) + message (384), text);
    // Pins the actual wording of the opening, which the comparison by row numbers would not notice
    // if the table changed.
    EXPECT_TRUE (text.startsWith ("Will modify the Dante card to support the new device sampling rate."));

    networked->KapplySampleRateMode (1);
    EXPECT_EQ (KCardTest::kDante32Fast, networked->KgetDanteCardID());
    EXPECT_EQ ("CARD_DANTE_32_96K", networked->KgetDanteCardName());
    // The count of 40 comes down to 32 with the new card, and the points and the hook below follow
    // it.
    EXPECT_EQ (32, networked->KgetDantePointCount());
    EXPECT_EQ (32, networked->KgetPointTypeCount (K_IO_NETWORK_AUDIO, K_IO_INPUT));
    EXPECT_EQ (juce::StringArray ("dante 65521 32"), networked->hooks);
    EXPECT_TRUE (networked->KisModified());

    // At mode 2 no default fits: the card goes.
    networked->KapplySampleRateMode (2);
    // A built-in card is not kept when it cannot serve the mode, and its points disappear with it.
    EXPECT_EQ (nullptr, networked->KgetDanteCard());
    EXPECT_EQ (0, networked->KgetPointTypeCount (K_IO_NETWORK_AUDIO, K_IO_INPUT));
}

// Compares the list shown before a mode change with what the change then removes.
TEST_F (CardConfigurationTest, CardsThatDoNotServeTheNewModeAreListedThenRemoved)
{
    auto* rack = world.addDevice (KCardTest::kRack);
    // Of these three cards only the 2-channel one serves mode 1, so the other two must be listed
    // and removed while it stays.
    ASSERT_TRUE (rack->KsetSlotIOBoard (0, KCardTest::kEightIn));
    ASSERT_TRUE (rack->KsetSlotIOBoard (1, KCardTest::kTwoIn));
    ASSERT_TRUE (rack->KsetDanteOptionCard (KCardTest::kDante64));
    rack->hooks.clear();

    juce::String text;
    EXPECT_TRUE (rack->KgetCardListText (3, text)); // counts as mode 0
    EXPECT_FALSE (rack->KgetCardListText (1, text));
    // Each card stands on its own line, indented by four spaces, slot cards before the Dante card.
    EXPECT_EQ (message (383) + "    8 Ch Analog In\n    Dante 64x64\n" + message (384), text);

    rack->KapplySampleRateMode (1);
    // Slot 1 in the log is index 0. The card that stays produces no entry.
    EXPECT_EQ (juce::StringArray ({ "slot 1 9999999 0", "dante 9999999 0" }), rack->hooks);
    EXPECT_EQ (nullptr, rack->KgetSlotCard (0));
    EXPECT_EQ (KCardTest::kTwoIn, rack->KgetSlotCardID (1));
    EXPECT_EQ (nullptr, rack->KgetDanteCard());
    EXPECT_EQ (8 + 2, rack->KgetNumInputIO());
    // With the unsuitable cards gone, the same question finds nothing to list.
    EXPECT_TRUE (rack->KgetCardListText (1, text));

    // Only the optional Dante card left to list: the heading comes with it.
    ASSERT_TRUE (rack->KsetDanteOptionCard (KCardTest::kDante32Fast));
    EXPECT_FALSE (rack->KgetCardListText (0, text));
    EXPECT_EQ (message (383) + "    Dante 32x32 (96KHz)\n" + message (384), text);
}

// A device whose definition cannot be found must stay usable: it refuses cards, passes the checks
// and can still be saved.
TEST_F (CardConfigurationTest, ADeviceWithoutItsDefinitionHasNoCardsToConfigure)
{
    auto device = world.makeDevice (KCardTest::kUndefined);
    EXPECT_TRUE (world.log.Kcontains ("KCardConnectivityComponent::KobjectInitialize: Cannot obtain Device Definition for ID :701099"));
    EXPECT_EQ (nullptr, device->KgetMasterCard());
    // Rebuilding succeeds with no points, so a missing definition is not treated as a failure
    // here.
    EXPECT_TRUE (device->KreConstructIOPointsFromDefinition());
    EXPECT_EQ (0, device->KgetNumInputIO());

    EXPECT_FALSE (device->KsetSlotIOBoard (0, KCardTest::kTwoIn));
    EXPECT_FALSE (device->KsetDanteOptionCard (KCardTest::kDante64));
    // Even "None" is refused, since without a definition there is no list of choices to find it
    // in.
    EXPECT_FALSE (device->KsetSlotCardByDisplayName (0, "None"));
    EXPECT_FALSE (device->KsetDanteOptionByDisplayName ("None"));
    EXPECT_FALSE (device->KsetPropertyData (101, 2));
    EXPECT_FALSE (device->KhasSlotCards());

    KObjectPropertyList list;
    EXPECT_TRUE (device->KgetCardPropertyData (list, true, true));
    // The range runs from the first master count property across the card properties, so nothing
    // may be offered anywhere in it.
    for (int property = 96; property <= 186; ++property)
        EXPECT_FALSE (list[property].set) << property;

    juce::String text;
    // With no maxima and no cards to compare, the limit checks and the card list report no
    // objection and leave the text empty.
    EXPECT_TRUE (device->KcheckAnalogLimits (text));
    EXPECT_TRUE (device->KcheckSlotCardAnalogLimit (0, "2 Ch Analog In", text));
    EXPECT_TRUE (device->KgetCardListText (1, text));
    EXPECT_EQ ("", text);

    device->KsetModifiedWithChildren (false);
    device->KapplySampleRateMode (1);
    // Applying a mode marks the device as modified even though there was no card to change.
    EXPECT_TRUE (device->KisModified());

    // Its counts are still written.
    EXPECT_TRUE (device->KsetPropertyData (kCardTestDanteCount, 5));
    // The Dante count is stored by the device and not by a card, so it can be set and saved
    // without one. The closing bracket in the expected text also fixes it as the last attribute of
    // its start tag.
    EXPECT_TRUE (KTest::KsavedXML (*device).contains (" DANTE_NUM_PTS=\"5\">"));
}

// Reads the cards back through the query methods, for a filled slot, an empty one and indices on
// both sides of the valid range.
TEST_F (CardConfigurationTest, SlotAndDanteQueries)
{
    auto* rack = world.addDevice (KCardTest::kRack);
    ASSERT_TRUE (rack->KsetSlotIOBoard (1, KCardTest::kFourOut));
    EXPECT_FALSE (rack->KhasDanteOptionCard());
    EXPECT_EQ (9999999, rack->KgetDanteCardID());
    ASSERT_TRUE (rack->KsetDanteOptionCard (KCardTest::kDante64));

    struct Case { int slot; const char* name; const char* displayName; int id; int inputs; int outputs; };
    // The last three cases must give identical answers: an index out of range is treated like an
    // empty slot.
    const Case cases[] = { { 1, "4 Ch Analog Out", "K-4OUT", KCardTest::kFourOut, 0, 4 },
                           { 0, "", "", 9999999, 0, 0 },
                           { -1, "", "", 9999999, 0, 0 },
                           { 24, "", "", 9999999, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        EXPECT_EQ (juce::String (c.name), rack->KgetSlotCardName (c.slot));
        EXPECT_EQ (juce::String (c.displayName), rack->KgetSlotCardDisplayName (c.slot));
        EXPECT_EQ (c.id, rack->KgetSlotCardID (c.slot));
        EXPECT_EQ (c.inputs, rack->KgetSlotCardAudioPoints (c.slot, 0, true));
        EXPECT_EQ (c.outputs, rack->KgetSlotCardAudioPoints (c.slot, 0, false));
    }

    EXPECT_EQ ("", rack->KgetSlotCardNameField (24));
    EXPECT_TRUE (rack->KhasSlotCards());
    EXPECT_TRUE (rack->KhasDanteOptionCard());
    EXPECT_EQ ("Dante 64x64", rack->KgetDanteCardDisplayName());
    EXPECT_EQ (KCardTest::kDante64, rack->KgetDanteCardID());
    EXPECT_EQ (rack->KgetDefinition(), rack->KgetDeviceDefinition());

    auto* networked = world.addDevice (KCardTest::kNetworked);
    EXPECT_FALSE (networked->KhasDanteOptionCard()); // built in, not the user's option
    EXPECT_FALSE (networked->KhasSlotCards());

    // Without its board a custom master card cannot be made.
    world.definitions.erase (world.definitions.begin()); // "CARD_CUSTOM_MASTER"
    // The erase above relies on the custom master's definition being the first in the world's
    // list. The refusal comes before the present card is given up, so the rack still has its old
    // master card at the end.
    EXPECT_FALSE (rack->KsetCustomMasterCardConfig ({}, {}, {}));
    EXPECT_TRUE (world.log.Kcontains ("KCardConnectivityComponent::KsetCustomMasterCardConfig: Cannot obtain custom master card definition"));
    EXPECT_EQ (KCardTest::kMaster8x8, rack->KgetMasterCard()->KgetObjectID());
}
