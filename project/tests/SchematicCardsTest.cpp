/*
 * Checks how a schematic places, replaces, clears, numbers and labels the card modules of its
 * slots. The fixture loads a 2000 by 1500 page that accepts cards, while world.makeSchematic gives
 * one that refuses them. Tests place cards by ID, slot and channel count, then find them again
 * among the schematic's children through cardsInSlot or cardsFirstInSlot. Refusals are read from
 * the world's captured messages, which have to match in text and order.
 */
#include "project/tests/SchematicTestWorld.h"

#include "compiler/modules/KDSPIOModuleComponent.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "model/io/KIO.h"

namespace
{
    // Some input cards bring an output card with the next lower ID into the same slot: 65525
    // brings 65524, 65511 brings 65510 and 65507 brings 65506. Analog and logic input cards come
    // alone.
    constexpr int cardsTestAnalogIn = 65527;
    constexpr int cardsTestAnalogOut = 65526;
    constexpr int cardsTestDanteIn = 65525;
    constexpr int cardsTestLogicIn = 65523;
    constexpr int cardsTestLogicOut = 65522;
    constexpr int cardsTestNetworkLogicIn = 65511;
    constexpr int cardsTestSerialIn = 65507;
    constexpr int cardsTestRelayOut = 65505;
    // An ID that asks for no card: placing it clears the slot.
    constexpr int cardsTestNoCard = 9999999;
    constexpr int cardsTestPageWidth = 2000;

    /** "objectID@x,y" of every card module in a slot, in child order. */
    juce::String cardsInSlot (KSchematicContainer& schematic, int slot)
    {
        // An input card and its output card share a slot and both appear, separated by a space. A
        // slot without cards gives an empty string.
        juce::StringArray cards;
        for (int i = 0; i < schematic.KgetNumChildren(); ++i)
            if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic.KgetChild (i)); card != nullptr && card->KgetSlot() == slot)
                cards.add (juce::String (card->KgetObjectID()) + "@" + juce::String (card->KgetX()) + "," + juce::String (card->KgetY()));
        return cards.joinIntoString (" ");
    }

    // The direction is needed because one slot can hold both an input and an output card. Returns
    // null when nothing matches.
    KDSPPhysicalIOCardComponent* cardsFirstInSlot (KSchematicContainer& schematic, int slot, bool input)
    {
        for (int i = 0; i < schematic.KgetNumChildren(); ++i)
            if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic.KgetChild (i));
                card != nullptr && card->KgetSlot() == slot && card->KisInputCard() == input)
                return card;
        return nullptr;
    }

    class SchematicCardsTest : public ::testing::Test
    {
    protected:
        SchematicCardsTest()
        {
            KSchematicTest::load (schematic, KSchematicTest::schematicElement ("DSP_TYPE=\"1\" CONTAINER_WIDTH=\"2000\" CONTAINER_HEIGHT=\"1500\"", ""));
        }

        // Declared before the reference below, which is bound to an object the world holds.
        KSchematicTest::World world;
        KSchematicContainer& schematic = *world.schematic;
    };
}

TEST_F (SchematicCardsTest, CardsArePlacedInColumnsAndReplacedInPlace)
{
    // Eight channels draw a card 10 × ((80 + 54) / 10) = 130 tall. A card in the right column
    // widens the page, so a later first output card sits further right.
    const struct { int card; int slot; const char* afterwards; } steps[] = {
        { cardsTestAnalogIn, 1, "65527@10,40" },
        { cardsTestAnalogIn, 2, "65527@10,180" },                 // 10 below the first input card
        { cardsTestAnalogOut, 3, "65526@1850,40" },               // first output card at width - 150
        { cardsTestLogicIn, 2, "65523@10,180" },                  // a replacement takes the old place
        { cardsTestLogicIn, 3, "65523@10,320" },                  // the slot's output card goes too
        { cardsTestSerialIn, 5, "65507@10,460 65506@2010,40" },   // brings its output card
        { cardsTestAnalogIn, 32, "65527@10,600" },                // the shared network slot takes ordinary cards
        { cardsTestNoCard, 5, "" },                               // no card: the slot is cleared
    };

    // The steps build on each other, so changing their order changes the expected positions.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.card) + " in " + juce::String (step.slot));
        EXPECT_TRUE (schematic.KreplaceCardModuleToSchematic (step.card, step.slot, 8));
        EXPECT_EQ (juce::String (step.afterwards), cardsInSlot (schematic, step.slot));
    }

    // Work on the other slots has neither moved nor removed the first card.
    EXPECT_EQ (juce::String ("65527@10,40"), cardsInSlot (schematic, 1));
    EXPECT_TRUE (world.takeMessages().isEmpty());

    // The replaced cards went through the undo stack.
    EXPECT_FALSE (schematic.KisUndoBufferEmpty());
}

TEST_F (SchematicCardsTest, NetworkSlotsKeepTheirCardAndTakeTheNewChannelCount)
{
    ASSERT_TRUE (schematic.KreplaceNetworkCardModuleToSchematic (cardsTestDanteIn, 31, 16));
    EXPECT_EQ (juce::String ("65525@10,40 65524@1850,40"), cardsInSlot (schematic, 31));

    // The slot is taken, so the new card ID is ignored and only the channel count is used.
    ASSERT_TRUE (schematic.KreplaceNetworkCardModuleToSchematic (cardsTestNetworkLogicIn, 31, 4));
    EXPECT_EQ (juce::String ("65525@10,40 65524@1850,40"), cardsInSlot (schematic, 31));
    for (bool input : { true, false })
    {
        auto* card = cardsFirstInSlot (schematic, 31, input);
        ASSERT_NE (nullptr, card);
        // The active count drops to 4 while the card keeps the 16 points it was built with.
        EXPECT_EQ (4, card->KgetNumInputs());
        EXPECT_EQ (16, card->KgetPointsPerCard());
    }

    // The y of 260 shows that the cards above kept their height for 16 channels: 10 × ((160 + 54)
    // / 10) = 210 in whole numbers, and 40 + 210 + 10 = 260. A height for 4 channels would have
    // given 140.
    ASSERT_TRUE (schematic.KreplaceNetworkCardModuleToSchematic (cardsTestNetworkLogicIn, 33, 4));
    EXPECT_EQ (juce::String ("65511@10,260 65510@1850,260"), cardsInSlot (schematic, 33));
}

TEST_F (SchematicCardsTest, RefusalsNameTheSlot)
{
    // Slot 32 is refused as a network slot, although ordinary cards may use it. With the no card
    // ID the call goes on to the clearing method, so the message carries that method's name.
    const struct { bool network; int card; int slot; const char* message; } cases[] = {
        { false, cardsTestAnalogIn, 25, "KSchematicContainer::KreplaceCardModuleToSchematic: Slot number larger than system max slot 25" },
        { false, cardsTestAnalogIn, 31, "KSchematicContainer::KreplaceCardModuleToSchematic: Slot number larger than system max slot 31" },
        { false, cardsTestAnalogIn, -1, "KSchematicContainer::KreplaceCardModuleToSchematic: Slot number larger than system max slot -1" },
        { true, cardsTestDanteIn, 32, "KSchematicContainer::KreplaceNetworkCardModuleToSchematic: Invalid slot number for network IO slots32" },
        { true, cardsTestDanteIn, 30, "KSchematicContainer::KreplaceNetworkCardModuleToSchematic: Invalid slot number for network IO slots30" },
        { false, cardsTestNoCard, 35, "KSchematicContainer::kclearCardModuleFromSchematic: Slot number larger than system max slot 35" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        EXPECT_FALSE (c.network ? schematic.KreplaceNetworkCardModuleToSchematic (c.card, c.slot, 8)
                                : schematic.KreplaceCardModuleToSchematic (c.card, c.slot, 8));
        // Exactly one message per case, and the check below shows that a refused call leaves no
        // card behind.
        EXPECT_EQ (juce::StringArray (c.message), world.takeMessages());
        EXPECT_EQ (0, schematic.KgetNumChildren());
    }
}

TEST_F (SchematicCardsTest, SchematicsWithoutCardsRefuseEveryCardOperation)
{
    auto calvoria = world.makeSchematic();
    auto& other = *calvoria;
    EXPECT_FALSE (other.KreplaceCardModuleToSchematic (cardsTestAnalogIn, 1, 8));
    EXPECT_FALSE (other.KreplaceNetworkCardModuleToSchematic (cardsTestDanteIn, 31, 8));
    EXPECT_FALSE (other.kclearCardModuleFromSchematic (1));
    // This call and the next return nothing, so the log is the only sign that they were refused.
    other.kreOrderCardModulesInSchematic();
    other.KsetPhysicalIOCardModulePointLabel (4, 0, 0, "x");

    EXPECT_EQ (juce::StringArray ({ "KSchematicContainer::KreplaceCardModuleToSchematic: Not supported for NON Pembra system. Abort!",
                                    "KSchematicContainer::KreplaceNetworkCardModuleToSchematic: Not supported for NON Pembra system. Abort!",
                                    "KSchematicContainer::kclearCardModuleFromSchematic: Not supported for NON Pembra system. Abort!",
                                    "KSchematicContainer::kreOrderCardModulesInSchematic: Invalid Schematic type",
                                    "KSchematicContainer::KsetPhysicalIOCardModulePointLabel: Invalid Schematic type" }),
               world.takeMessages());

    // The opposite case: a schematic with cards refuses the label call meant for plain IO modules.
    schematic.KsetIOModulePointLabel (4, 0, 0, "x");
    EXPECT_TRUE (world.log.Kcontains ("KSchematicContainer::KsetIOModulePointLabel: Invalid Schematic type"));
}

TEST_F (SchematicCardsTest, ClearingRemovesOnlyTheSlotsCards)
{
    // An empty slot: false, and nothing logged.
    EXPECT_FALSE (schematic.kclearCardModuleFromSchematic (3));
    EXPECT_TRUE (world.takeMessages().isEmpty());

    // The serial card fills slot 3 with two modules, so clearing has to remove both and leave just
    // the analog card of slot 4.
    ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (cardsTestSerialIn, 3, 1));
    ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (cardsTestAnalogIn, 4, 8));
    EXPECT_TRUE (schematic.kclearCardModuleFromSchematic (3));
    EXPECT_EQ (juce::String(), cardsInSlot (schematic, 3));
    EXPECT_EQ (1, schematic.KgetNumChildren());

    schematic.kclearAllCardModulesFromSchematic();
    EXPECT_EQ (0, schematic.KgetNumChildren());
}

TEST_F (SchematicCardsTest, CardModulesAreNumberedPerKindInSlotOrder)
{
    // Placed out of slot order: relay and logic output cards share one numbering.
    const struct { int card; int slot; int order; } cards[] = {
        { cardsTestRelayOut, 7, 2 }, { cardsTestLogicOut, 5, 1 }, { cardsTestLogicOut, 2, 0 },
        { cardsTestAnalogIn, 9, 1 }, { cardsTestAnalogIn, 3, 0 }, { cardsTestAnalogOut, 10, 0 },
        { cardsTestLogicIn, 11, 0 },
    };

    for (const auto& c : cards)
        ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (c.card, c.slot, 4));
    ASSERT_TRUE (schematic.KreplaceNetworkCardModuleToSchematic (cardsTestDanteIn, 34, 8));

    // Checked only after the last card is in, because a card added to a lower slot shifts the
    // numbers of its kind.
    for (const auto& c : cards)
    {
        SCOPED_TRACE (juce::String (c.card) + " in " + juce::String (c.slot));
        auto* card = cardsFirstInSlot (schematic, c.slot, KDSPPhysicalIOCardComponent::KisInputCardType (c.card));
        ASSERT_NE (nullptr, card);
        EXPECT_EQ (c.order, card->KgetTypeOrder());
    }
    // The Dante card starts its own count at 0 and does not continue that of the analog input
    // cards.
    EXPECT_EQ (0, cardsFirstInSlot (schematic, 34, true)->KgetTypeOrder());
}

TEST_F (SchematicCardsTest, BufferBasesFollowTheCardKind)
{
    // The base depends on the kind of card, and kinds may share one: analog, logic, relay and
    // serial cards all start at 0 here.
    const struct { int card; int slot; int base; } cards[] = {
        { cardsTestAnalogIn, 1, 0 }, { 65525, 31, 64 }, { 65511, 33, 64 }, { 65509, 34, 320 }, { cardsTestLogicIn, 2, 0 },
        { cardsTestRelayOut, 3, 0 }, { 65520, 4, 128 }, { 65521, 5, 256 }, { cardsTestSerialIn, 6, 0 },
    };

    for (const auto& c : cards)
    {
        const bool network = c.slot > 30;
        ASSERT_TRUE (network ? schematic.KreplaceNetworkCardModuleToSchematic (c.card, c.slot, 4)
                             : schematic.KreplaceCardModuleToSchematic (c.card, c.slot, 4));
        // A marker no case expects, so that even a base of 0 has to come from the call below.
        cardsFirstInSlot (schematic, c.slot, KDSPPhysicalIOCardComponent::KisInputCardType (c.card))->KsetBufferBase (999);
    }

    schematic.KsetPhysicalIOCardBufferBase();
    for (const auto& c : cards)
    {
        SCOPED_TRACE (c.card);
        EXPECT_EQ (c.base, (int) cardsFirstInSlot (schematic, c.slot, KDSPPhysicalIOCardComponent::KisInputCardType (c.card))->KgetBufferBase());
    }
}

TEST_F (SchematicCardsTest, ChannelLabelsReachTheCardThatCarriesTheChannel)
{
    ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (cardsTestAnalogIn, 1, 4));
    ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (cardsTestAnalogIn, 2, 4));
    ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (cardsTestAnalogOut, 3, 4));
    ASSERT_TRUE (schematic.KreplaceNetworkCardModuleToSchematic (cardsTestDanteIn, 31, 8));

    for (int slot : { 1, 2, 3, 31 })
        ASSERT_NE (nullptr, cardsFirstInSlot (schematic, slot, slot != 3));
    // The kinds are read from placed cards, so the test does not fix their numbers.
    const int audio = cardsFirstInSlot (schematic, 1, true)->KgetPointKind();
    const int dante = cardsFirstInSlot (schematic, 31, true)->KgetPointKind();

    // Direction 0 means input and 1 output. Channel 5 passes the four channels of slot 1 and lands
    // on point 5 - 4 = 1 of slot 2. The Dante channel 6 stays point 6, as the analog channels
    // before it do not count. Input cards carry labels on their output points, output cards on
    // their input points.
    const struct { int type; int direction; int channel; int slot; bool input; bool outputPoint; int point; const char* label; } cases[] = {
        { audio, 0, 5, 2, true, true, 1, "Mic 6" },    // the second input card carries channels 4 to 7
        { audio, 0, 0, 1, true, true, 0, "Mic 1" },
        { audio, 1, 2, 3, false, false, 2, "Zone 3" }, // output channels count among output cards
        { dante, 0, 6, 31, true, true, 6, "Dante 7" }, // a network card counts within itself
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        schematic.KsetPhysicalIOCardModulePointLabel (c.type, c.direction, c.channel, c.label);
        auto* card = cardsFirstInSlot (schematic, c.slot, c.input);
        ASSERT_NE (nullptr, card);
        auto* point = c.outputPoint ? card->KgetOutputPoint (c.point) : card->KgetInputPoint (c.point);
        ASSERT_NE (nullptr, point);
        EXPECT_EQ (juce::String (c.label), point->KgetPointLabel());
    }

    // A channel no card carries changes nothing.
    schematic.KsetPhysicalIOCardModulePointLabel (audio, 0, 8, "None");
    for (int slot : { 1, 2 })
        for (int i = 0; i < 4; ++i)
            EXPECT_NE ("None", cardsFirstInSlot (schematic, slot, true)->KgetOutputPoint (i)->KgetPointLabel());
}

TEST_F (SchematicCardsTest, IOModuleLabelsOfSchematicsWithoutCards)
{
    auto calvoria = world.makeSchematic();
    // Module 3 serves as the input side and module 4 as the output side, with four channels each.
    auto* input = world.add (3, 10, 10, 4, calvoria.get());
    auto* output = world.add (4, 300, 10, 4, calvoria.get());
    ASSERT_NE (nullptr, input);
    ASSERT_NE (nullptr, output);
    const int audio = dynamic_cast<KDSPIOModuleComponent*> (input)->KgetPointKind();

    calvoria->KsetIOModulePointLabel (audio, 0, 2, "Mic 3");
    calvoria->KsetIOModulePointLabel (audio, 1, 1, "Zone 2");
    // Channel 9 lies beyond the four output channels; it is passed over without a message, as the
    // last check shows.
    calvoria->KsetIOModulePointLabel (audio, 1, 9, "None");
    // As with cards, the input module is labelled on its output points and the output module on
    // its input points.
    EXPECT_EQ ("Mic 3", input->KgetOutputPoint (2)->KgetPointLabel());
    EXPECT_EQ ("Zone 2", output->KgetInputPoint (1)->KgetPointLabel());
    EXPECT_TRUE (world.takeMessages().isEmpty());
}
