/*
 * Keeps the IO card components of a card-based schematic in step with the device's slots: it
 * places, replaces, resizes, removes and numbers them. Both replace methods check the schematic
 * type and slot, find a position with CardPlacement, create cards through kplaceCardModule and
 * renumber. An ordinary slot is cleared first, whereas an occupied network slot keeps its cards.
 * The label lookup reads the type order set by the renumbering to turn a device channel into a
 * point of one card, so changes to the cards must be followed by a renumbering. The last method
 * labels points on processors with IO modules instead.
 */
#include "project/KSchematicContainer.h"

#include "compiler/modules/KDSPIOModuleComponent.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "model/KObjectIDTable.h"

namespace
{
    constexpr int cardsSchematicType = 1;          // card-based processors
    constexpr int cardsCalvoriaSchematicType = 0;  // processors with IO modules
    constexpr int cardsLastSlot = 24;
    constexpr int cardsSharedNetworkSlot = 32;     // takes ordinary cards
    // The range 31 to 34 includes the shared slot 32, which the network method refuses and the
    // ordinary method accepts.
    constexpr int cardsFirstNetworkSlot = 31;
    constexpr int cardsLastNetworkSlot = 34;

    // Object IDs of input cards that bring an output card with them. The partner's ID is one
    // lower, so 65507 also places 65506 in the same slot.
    constexpr int cardsSerialInput = 65507;
    constexpr int cardsDanteInput = 65525;
    constexpr int cardsNetworkLogicInput = 65511;
    constexpr int cardsNetworkControlInput = 65509;

    constexpr int cardsFirstLeft = 10;
    constexpr int cardsFirstTop = 40;
    constexpr int cardsGap = 10;
    constexpr int cardsOutputInset = 150;          // from the page's right edge
    // Stands for "no input card yet". It is larger than a real page position, so juce::jmin takes
    // over the first card's x.
    constexpr int cardsNoLeft = 99999999;

    // Slot 32 counts as a network slot here although it takes ordinary cards, so its channels are
    // addressed like those of slots 31, 33 and 34.
    bool cardsIsNetworkSlot (int slot) noexcept { return slot >= cardsFirstNetworkSlot && slot <= cardsLastNetworkSlot; }

    /** A card is drawn at least as tall as its channels need. */
    int cardsDrawnHeight (const KDSPPhysicalIOCardComponent& card)
    {
        // The division drops the remainder, which makes the channel part a multiple of 10. With 8
        // points it is 10 * 8 + 54 = 134, cut to 130: a card 100 high then counts as 130, one 200
        // high keeps its 200.
        return juce::jmax (card.KgetHeight(), 10 * ((10 * card.KgetPointsPerCard() + 54) / 10));
    }

    /** Where new cards go: inputs in a column on the left, outputs in a column on the right,
        each below the lowest card of its direction. */
    struct CardPlacement
    {
        // -1, like cardsNoLeft for the input x, means that no card of that direction has been
        // added; position() then falls back to the fixed start values.
        int smallestInputLeft = cardsNoLeft;
        int largestInputBottom = -1;
        int largestOutputLeft = -1;
        int largestOutputBottom = -1;

        void add (const KDSPPhysicalIOCardComponent& card)
        {
            // The drawn height, not the component's own, sets the bottom edge; otherwise the next
            // card would overlap one whose channels need more room.
            const int bottom = card.KgetY() + cardsDrawnHeight (card);
            if (card.KisInputCard())
            {
                smallestInputLeft = juce::jmin (smallestInputLeft, card.KgetX());
                largestInputBottom = juce::jmax (largestInputBottom, bottom);
            }
            else
            {
                largestOutputLeft = juce::jmax (largestOutputLeft, card.KgetX());
                largestOutputBottom = juce::jmax (largestOutputBottom, bottom);
            }
        }

        // Inputs line up with the leftmost input card, outputs with the rightmost output card. An
        // empty input side gives (10, 40); one input card at (20, 40) with a drawn height of 130
        // ends at 170, so the next goes to (20, 180). For an empty output side, a page 1000 wide
        // gives (850, 40).
        juce::Point<int> position (bool input, int pageWidth) const
        {
            if (input)
                return { smallestInputLeft == cardsNoLeft ? cardsFirstLeft : smallestInputLeft,
                         largestInputBottom < 0 ? cardsFirstTop : largestInputBottom + cardsGap };

            return { largestOutputLeft < 0 ? pageWidth - cardsOutputInset : largestOutputLeft,
                     largestOutputBottom < 0 ? cardsFirstTop : largestOutputBottom + cardsGap };
        }
    };

    // A module without a definition, or with one of another type, counts as no signal source, so
    // the label methods treat it as an output.
    bool cardsIsSignalSource (const KComponent& module)
    {
        const auto* definition = dynamic_cast<const KDSPModuleDefinition*> (module.KgetDefinition());
        return definition != nullptr && definition->KisSignalSource();
    }

    /** A type order counter per card kind and direction. */
    struct CardOrderCounters
    {
        // The counters live for one renumbering pass and run on from slot to slot within it.
        int audioInputs = 0, audioOutputs = 0;
        int logicInputs = 0, logicOutputs = 0;   // relay cards count with the logic outputs
        int controlInputs = 0, controlOutputs = 0;
    };

    // Gives the card the next number of its kind and direction, counted from 0. The casts are
    // tried from the top and the first match decides; a card that matches none keeps the type
    // order it had. A logic output card followed by a relay card get 0 and 1, because both draw
    // from logicOutputs.
    void cardsNumber (KDSPPhysicalIOCardComponent& card, CardOrderCounters& counters)
    {
        const bool input = card.KisInputCard();
        if (dynamic_cast<KDSPAudioPhysicalIOCardComponent*> (&card) != nullptr)
            card.KsetTypeOrder (input ? counters.audioInputs++ : counters.audioOutputs++);
        else if (dynamic_cast<KDSPNetworkPhysicalIOCardComponent*> (&card) != nullptr)
            card.KsetTypeOrder (0);
        else if (dynamic_cast<KDSPLogicPhysicalIOCardComponent*> (&card) != nullptr)
            card.KsetTypeOrder (input ? counters.logicInputs++ : counters.logicOutputs++);
        else if (dynamic_cast<KDSPRelayPhysicalOutputCardComponent*> (&card) != nullptr)
            card.KsetTypeOrder (counters.logicOutputs++);
        else if (dynamic_cast<KDSPControlPhysicalIOCardComponent*> (&card) != nullptr)
            card.KsetTypeOrder (input ? counters.controlInputs++ : counters.controlOutputs++);
    }

    // The flag is needed because 0 is also a valid base: an audio card returns 0 with isCard true,
    // a child that is no card returns 0 with isCard false. The first matching cast decides, so the
    // order of the tests matters if one card class derives from another.
    juce::uint16 cardsBufferBase (KBaseObject* child, bool& isCard)
    {
        isCard = true;
        if (dynamic_cast<KDSPAudioPhysicalIOCardComponent*> (child) != nullptr)          return 0;
        if (dynamic_cast<KDSPNetworkPhysicalIOCardComponent*> (child) != nullptr)        return 64;
        if (dynamic_cast<KDSPNetworkLogicPhysicalIOCardComponent*> (child) != nullptr)   return 64;
        if (dynamic_cast<KDSPNetworkControlPhysicalIOCardComponent*> (child) != nullptr) return 320;
        if (dynamic_cast<KDSPLogicPhysicalIOCardComponent*> (child) != nullptr)          return 0;
        if (dynamic_cast<KDSPRelayPhysicalOutputCardComponent*> (child) != nullptr)      return 0;
        if (dynamic_cast<KDSPTriggerActionIOCardComponent*> (child) != nullptr)          return 128;
        if (dynamic_cast<KDSPControlPhysicalIOCardComponent*> (child) != nullptr)        return 256;
        if (dynamic_cast<KDSPSerialPhysicalIOCardComponent*> (child) != nullptr)         return 0;
        isCard = false;
        return 0;
    }
}

//==============================================================================
juce::Array<KDSPPhysicalIOCardComponent*> KSchematicContainer::kgetCardModules() const
{
    // The pointers are borrowed, the container goes on owning the cards. The array is a snapshot,
    // so a caller may remove children while walking it, provided it does not touch a removed card
    // again.
    juce::Array<KDSPPhysicalIOCardComponent*> cards;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (KgetChild (i)))
            cards.add (card);

    return cards;
}

// Guards the card methods. Each caller passes its own text, so that the log tells which operation
// was refused.
bool KSchematicContainer::kisCardSchematic (const char* refusal) const
{
    if (dspType == cardsSchematicType)
        return true;

    KUtility::KwriteLog (K_LOG_ERROR, refusal);
    return false;
}

// False means a refused slot or one that held no card. Nothing has changed in either case, so the
// numbering can stay as it is.
bool KSchematicContainer::kremoveCardsOfSlot (int slot)
{
    if (! kclearCardModuleFromSchematic (slot))
        return false;

    kreOrderCardModulesInSchematic();
    return true;
}

// Creates one card and hands it to the container. It neither checks the slot nor looks for cards
// already in it, and it does not renumber: the callers do this around it, since one request may
// place two cards.
bool KSchematicContainer::kplaceCardModule (int cardObjectID, int slot, int pointsPerCard, juce::Point<int> position)
{
    auto card = KObjectFactory::KcreateObjectAs<KDSPPhysicalIOCardComponent> (cardObjectID, this, nullptr);
    if (card == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSchematicContainer::kplaceCardModule: Cannot create card module " + juce::String (cardObjectID));
        return false;
    }

    // The card is set up completely while it is still owned here. KaddChild takes the ownership,
    // so card must not be used after it.
    card->KsetCardSlotAndPoints (slot, pointsPerCard);
    card->KsetComponentPosition (position.x, position.y);
    card->KsetLinkedComponents (hardwareComponent.get(), systemComponent.get(), cpuComponent.get());
    card->KsetOwnerComponent (this);
    KaddChild (std::move (card));
    return true;
}

// Puts a card into slot 0 to 24 or 32; kNoObjectID empties the slot instead. Whatever the slot
// held goes, in both directions, so a new input card also displaces an output card there.
bool KSchematicContainer::KreplaceCardModuleToSchematic (int cardObjectID, int slot, int pointsPerCard)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (cardObjectID == kNoObjectID)
        return kremoveCardsOfSlot (slot);

    if (! kisCardSchematic ("KSchematicContainer::KreplaceCardModuleToSchematic: Not supported for NON Pembra system. Abort!"))
        return false;

    if (! ((slot >= 0 && slot <= cardsLastSlot) || slot == cardsSharedNetworkSlot))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSchematicContainer::KreplaceCardModuleToSchematic: Slot number larger than system max slot "
                                                  + juce::String (slot));
        return false;
    }

    // A replacement takes the place of the card it replaces; a new card goes below the others.
    const bool input = KDSPPhysicalIOCardComponent::KisInputCardType (cardObjectID);
    CardPlacement placement;
    // A match needs the same direction as well as the same slot, so that an input card does not
    // inherit a place in the output column.
    const KDSPPhysicalIOCardComponent* match = nullptr;
    for (auto* card : kgetCardModules())
    {
        if (card->KgetSlot() == slot && card->KisInputCard() == input)
        {
            match = card;
            break;
        }

        placement.add (*card);
    }

    // Both positions are copied out before the slot is cleared, because clearing removes the card
    // that match points to.
    const auto position = match != nullptr ? juce::Point<int> (match->KgetX(), match->KgetY()) : placement.position (input, KgetContainerWidth());
    const auto outputPosition = placement.position (false, KgetContainerWidth());

    // The result is ignored on purpose: false is also the answer for an empty slot, which is the
    // normal case for a new card.
    kclearCardModuleFromSchematic (slot);

    bool placed = kplaceCardModule (cardObjectID, slot, pointsPerCard, position);
    // The output card, ID 65506, joins the serial input card in its slot. If only this second card
    // fails, the first one stays and the method returns false.
    if (placed && cardObjectID == cardsSerialInput)
        placed = kplaceCardModule (cardObjectID - 1, slot, pointsPerCard, outputPosition);

    // Runs even when placing failed: the slot has been cleared by then, so cards in later slots
    // may have to move up in the numbering.
    kreOrderCardModulesInSchematic();
    return placed;
}

// Handles slots 31, 33 and 34. In an occupied slot the existing cards are resized and cardObjectID
// is not compared with them; to change the kind of card, the slot must first be emptied with
// kNoObjectID.
bool KSchematicContainer::KreplaceNetworkCardModuleToSchematic (int cardObjectID, int slot, int pointsPerCard)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (cardObjectID == kNoObjectID)
        return kremoveCardsOfSlot (slot);

    if (! kisCardSchematic ("KSchematicContainer::KreplaceNetworkCardModuleToSchematic: Not supported for NON Pembra system. Abort!"))
        return false;

    if (! cardsIsNetworkSlot (slot) || slot == cardsSharedNetworkSlot)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSchematicContainer::KreplaceNetworkCardModuleToSchematic: Invalid slot number for network IO slots"
                                                  + juce::String (slot));
        return false;
    }

    CardPlacement placement;
    KDSPPhysicalIOCardComponent* inputCard = nullptr;
    KDSPPhysicalIOCardComponent* outputCard = nullptr;
    // The placement matters only when the slot turns out to be empty. The early break needs two
    // cards in the slot, so in that case the loop has run to its end and the placement covers all
    // cards.
    for (auto* card : kgetCardModules())
    {
        if (card->KgetSlot() != slot)
            placement.add (*card);
        else if (card->KisInputCard())
            inputCard = card;
        else
            outputCard = card;

        if (inputCard != nullptr && outputCard != nullptr)
            break;
    }

    if (inputCard != nullptr || outputCard != nullptr)
    {
        // The slot's card stays what it is; only its channel count follows the new card.
        for (auto* card : { inputCard, outputCard })
        {
            if (card == nullptr)
                continue;

            // KsetNumInputs carries the count for the output card too. The points are rebuilt
            // after the count is set and before the notification goes out, so that listeners meet
            // the finished card.
            card->KsetNumInputs (pointsPerCard);
            card->KreConstructIOPointsFromDefinition();
            card->KsendChangeNotification();
        }

        kreOrderCardModulesInSchematic();
        return true;
    }

    const bool input = KDSPPhysicalIOCardComponent::KisInputCardType (cardObjectID);
    bool placed = kplaceCardModule (cardObjectID, slot, pointsPerCard, placement.position (input, KgetContainerWidth()));
    // The first card need not be added to the placement before the second is positioned: it is an
    // input card, and the output column depends on output cards alone.
    if (placed && (cardObjectID == cardsDanteInput || cardObjectID == cardsNetworkLogicInput || cardObjectID == cardsNetworkControlInput))
        placed = kplaceCardModule (cardObjectID - 1, slot, pointsPerCard, placement.position (false, KgetContainerWidth()));

    kreOrderCardModulesInSchematic();
    return placed;
}

// Accepts slots 0 to 24 and 31 to 34, and returns true only if at least one card was removed. It
// does not renumber, so a caller that keeps other cards must call kreOrderCardModulesInSchematic
// afterwards.
bool KSchematicContainer::kclearCardModuleFromSchematic (int slot)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (! kisCardSchematic ("KSchematicContainer::kclearCardModuleFromSchematic: Not supported for NON Pembra system. Abort!"))
        return false;

    if (! ((slot >= 0 && slot <= cardsLastSlot) || cardsIsNetworkSlot (slot)))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSchematicContainer::kclearCardModuleFromSchematic: Slot number larger than system max slot "
                                                  + juce::String (slot));
        return false;
    }

    // An input and an output card can share a slot, so all matches are gathered instead of
    // stopping at the first.
    juce::Array<KDSPPhysicalIOCardComponent*> inSlot;
    for (auto* card : kgetCardModules())
        if (card->KgetSlot() == slot)
            inSlot.add (card);

    for (auto* card : inSlot)
    {
        // The system components' channels of the card go back to their defaults before it goes.
        card->KresetChannelDefaults();
        KremoveChild (card);
    }

    return ! inSlot.isEmpty();
}

void KSchematicContainer::kclearAllCardModulesFromSchematic()
{
    // Covers slots 1 to 24; cards in the network slots 31 to 34 stay. Empty slots return false,
    // which is of no interest here.
    for (int slot = 1; slot <= cardsLastSlot; ++slot)
        kclearCardModuleFromSchematic (slot);
}

void KSchematicContainer::kreOrderCardModulesInSchematic()
{
    if (! kisCardSchematic ("KSchematicContainer::kreOrderCardModulesInSchematic: Invalid Schematic type"))
        return;

    const auto cards = kgetCardModules();
    CardOrderCounters counters;
    // The outer loop runs over the slots so that numbers follow the slot order, not the order in
    // which the cards were added. Audio input cards added first to slot 5 and then to slot 2 get 1
    // and 0. Cards in the network slots are not visited.
    for (int slot = 1; slot <= cardsLastSlot; ++slot)
        for (auto* card : cards)
            if (card->KgetSlot() == slot)
                cardsNumber (*card, counters);
}

void KSchematicContainer::KsetPhysicalIOCardBufferBase()
{
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        bool isCard = false;
        const auto base = cardsBufferBase (KgetChild (i), isCard);
        // The cast relies on isCard: it is true only after a cast to one of the card classes has
        // succeeded.
        if (isCard)
            static_cast<KDSPPhysicalIOCardComponent*> (KgetChild (i))->KsetBufferBase (base);
    }
}

// Finds the one card that carries a device channel and labels its point; if no card fits, nothing
// happens. Direction 0 means device inputs, 1 device outputs. The type order must be up to date.
void KSchematicContainer::KsetPhysicalIOCardModulePointLabel (int pointType, int direction, int channel, const juce::String& label)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (! kisCardSchematic ("KSchematicContainer::KsetPhysicalIOCardModulePointLabel: Invalid Schematic type"))
        return;

    for (auto* card : kgetCardModules())
    {
        if (dynamic_cast<KDSPTriggerActionIOCardComponent*> (card) != nullptr || card->KgetPointKind() != pointType)
            continue;

        int point = channel;
        if (! cardsIsNetworkSlot (card->KgetSlot()))
        {
            // Channels run on over the cards of one kind, which presumes equal point counts. With
            // 8 points and type order 1, first is 8 and the card covers 8 to 15, so channel 10
            // becomes point 2. A card in a network slot takes the channel number directly.
            const int first = card->KgetPointsPerCard() * card->KgetTypeOrder();
            if (channel < first || channel >= first + card->KgetPointsPerCard())
                continue;

            point = channel - first;
        }

        // An input card feeds the schematic, so its channels are its output points; an output
        // card's channels are its input points.
        const bool source = cardsIsSignalSource (*card);
        if (direction == 0 && source)
            card->KsetOutputPointLabel (point, label);
        else if (direction == 1 && ! source)
            card->KsetInputPointLabel (point, label);
        else
            continue;

        return;
    }
}

// The counterpart for schematics with IO modules. Here the channel is passed on unchanged, because
// the first module of the right kind and direction takes the label without any split over cards.
void KSchematicContainer::KsetIOModulePointLabel (int pointType, int direction, int channel, const juce::String& label)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (dspType != cardsCalvoriaSchematicType)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSchematicContainer::KsetIOModulePointLabel: Invalid Schematic type");
        return;
    }

    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* module = dynamic_cast<KDSPIOModuleComponent*> (KgetChild (i));
        if (module == nullptr || module->KgetPointKind() != pointType)
            continue;

        const bool source = cardsIsSignalSource (*module);
        if (direction == 0 && source)
            module->KsetOutputPointLabel (channel, label);
        else if (direction == 1 && ! source)
            module->KsetInputPointLabel (channel, label);
        else
            continue;

        return;
    }
}
