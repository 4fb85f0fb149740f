/*
 * Keeps the cards of a device and lays out its input and output points from them.
 * KobjectInitialize takes the cards that the definition prescribes, KloadXMLAttribute brings in
 * the names and counts of the file, and kreGenerateIOOptionCardObject makes cards that are named
 * but not yet there. KreConstructIOPointsFromDefinition then goes through the point types and,
 * within a type, through master, option and slot cards, moving matching old points across so that
 * their links survive. Cards and counts must be set before it runs, and the handlers for a changed
 * card are called after it.
 */
#include "model/cards/KCardConnectivityComponent.h"

#include "foundation/KCheckedAttributes.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectFactory.h"
#include "model/KObjectXmlNames.h"
#include "model/system/KSystemIO.h"

namespace
{
    // The board that a custom master card is ("CARD_CUSTOM_MASTER").
    constexpr int kCardCustomMasterBoardID = 600000;

    constexpr juce::int32 kCardNoCap = -1;
    // Slots on points count from 1, and -1 marks the points of the master card and the option
    // cards, for which no slot marker is drawn.
    constexpr int kCardNoSlot = -1;

    void cardLog (const juce::String& text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
    }

    // KgetSlotCardNameField returns a reference, so a slot out of range needs a text that outlives
    // the call.
    const juce::String& cardNoText()
    {
        static const juce::String none;
        return none;
    }

    bool cardIsSlot (int slot) noexcept
    {
        return slot >= 0 && slot < KCardConnectivityComponent::kNumSlots;
    }

    /** The count kept within [minimum, maximum], compared as unsigned numbers as the devices
        do: a negative count counts as above every maximum. */
    juce::int32 cardClampCount (juce::int32 count, juce::int32 minimum, juce::int32 maximum)
    {
        // For a range of 8 to 64, a count of 4 gives 8, 100 gives 64, and -1, read as 4294967295,
        // gives 64. The maximum is applied last and wins if the range is reversed.
        if ((juce::uint32) count < (juce::uint32) minimum)
            count = minimum;

        if ((juce::uint32) count > (juce::uint32) maximum)
            count = maximum;

        return count;
    }

    bool cardWriteText (juce::OutputStream& stream, const juce::String& name, const juce::String& value)
    {
        return KUtility::KwriteStringToStream (stream, " " + name + "=\"" + value + "\"");
    }

    // A count of 0 leaves no attribute, and the loader then falls back on the default it passes to
    // cardReadCount.
    bool cardWriteCount (juce::OutputStream& stream, const char* name, juce::int32 count)
    {
        return count == 0 || cardWriteText (stream, name, juce::String (count));
    }

    juce::int32 cardReadCount (const juce::XmlElement& element, const char* name, juce::int32 absent)
    {
        return KUtility::KreadIntAttribute<juce::int32> (element, name, absent);
    }
}

KCardConnectivityComponent::KCardConnectivityComponent() = default;

KCardConnectivityComponent::~KCardConnectivityComponent()
{
    kclearCards();
}

//==============================================================================
void KCardConnectivityComponent::kclearCards()
{
    // The point lists stay as they are; a later layout matches them with the new cards.
    masterCard.reset();
    networkAudioConfigurable = false;

    for (int n = 0; n < kNumSlots; ++n)
    {
        slotNames[(size_t) n].clear();
        slotCards[(size_t) n].reset();
    }

    for (auto& option : options)
        option = {};

    for (auto& row : pointTypeCounts)
        row.fill (0);
}

// Null when the device has no definition or one of another kind, so callers must test it before
// use.
KPembraDeviceDefinition* KCardConnectivityComponent::kgetPembraDefinition() const
{
    return dynamic_cast<KPembraDeviceDefinition*> (KgetDefinition());
}

juce::int32 KCardConnectivityComponent::knormalisedSampleRateMode()
{
    return knormaliseMode (KgetSampleRateMode());
}

int KCardConnectivityComponent::knormaliseMode (int mode) noexcept
{
    // Read as unsigned, a negative mode becomes a huge number, so one comparison catches both
    // ends: -1 and kNumRateIndices both give 0.
    return (juce::uint32) mode < (juce::uint32) KCardBasedDeviceDefinition::kNumRateIndices ? mode : 0;
}

KIOBoardDefinition* KCardConnectivityComponent::kfindBoard (const juce::String& name)
{
    // An empty name names no board; asking would only log a miss.
    if (name.isEmpty())
        return nullptr;

    return dynamic_cast<KIOBoardDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName (name));
}

// The caller owns the card. It can be null when the factory makes none, so a known board is no
// proof of a card.
std::unique_ptr<KDeviceIOCard> KCardConnectivityComponent::kmakeCard (const KIOBoardDefinition& board)
{
    // The card reads its board through the factory's argument.
    return KObjectFactory::KcreateObjectAs<KDeviceIOCard> (board.KgetID(), this, const_cast<KIOBoardDefinition*> (&board));
}

void KCardConnectivityComponent::KobjectInitialize()
{
    // Cleared before the base part runs, so initialising again starts without the cards of the
    // previous run.
    kclearCards();
    KConnectivityComponent::KobjectInitialize();

    // The points of card-based devices are system-view ports.
    KsetElementNames (&KIOPointTypes::KgetSystemElementNames());

    auto* definition = kgetPembraDefinition();
    if (definition == nullptr)
    {
        cardLog ("KCardConnectivityComponent::KobjectInitialize: Cannot obtain Device Definition for ID :" + juce::String (KgetObjectID()));
        kreGenerateIOOptionCardObject();
        return;
    }

    const auto& masterName = definition->KgetMasterIOCard();
    if (masterName.isNotEmpty())
    {
        if (auto* board = kfindBoard (masterName))
            masterCard = kmakeCard (*board);
        else
            cardLog ("KCardConnectivityComponent::KobjectInitialize: Unknown master card definition :" + masterName);
    }

    // A built-in Dante card gets just its name here; the call at the end makes the card and sets
    // its range. A selectable one stays empty until the file or the user names it.
    if (! definition->KisDanteOptionAvailable())
        options[danteOption].name = definition->KgetDanteDefault (knormalisedSampleRateMode());

    if (definition->KisNetworkGPIOAvailable())
    {
        options[networkLogicOption].name = definition->KgetNetworkLogicType();
        options[networkControlOption].name = definition->KgetNetworkVoltageType();

        // These cards are made here, so the call at the end finds them in place and leaves their
        // minimum and maximum at 0. The layout is not affected, because it asks the card itself
        // for its limits.
        for (auto option : { networkLogicOption, networkControlOption })
            if (auto* board = kfindBoard (options[option].name))
                options[option].card = kmakeCard (*board);
    }

    if (definition->KisIOCardConfigurable())
    {
        // The component holds 24 slots; a definition that offers more has the rest ignored.
        const int slots = juce::jmin (definition->KgetIOCardMax(), (int) kNumSlots);
        for (int n = 0; n < slots; ++n)
        {
            const auto& fixed = definition->KgetFixedCard (n);
            if (fixed.isEmpty())
                continue;

            // The name is kept even if no board is found for it, so KgetSlotCardName can still
            // show it.
            slotNames[(size_t) n] = fixed;
            if (auto* board = kfindBoard (fixed))
                slotCards[(size_t) n] = kmakeCard (*board);
            else
                cardLog ("KCardConnectivityComponent::KobjectInitialize: Unknown IO card definition :" + fixed + " for IO Slot #:" + juce::String (n));
        }
    }

    kreGenerateIOOptionCardObject();
}

// Works on an option that has a name but no card. A card already there keeps its place, even if
// the name has changed since.
void KCardConnectivityComponent::kmakeOptionCard (OptionCard& option, const char* unknownMessage)
{
    if (option.name.isEmpty() || option.card != nullptr)
        return;

    auto* board = kfindBoard (option.name);
    if (board == nullptr)
    {
        cardLog (unknownMessage + option.name);
        return;
    }

    option.card = kmakeCard (*board);
    if (option.card != nullptr)
    {
        option.minimum = board->KgetMinNumberOfPoints();
        option.maximum = board->KgetNumberOfPoints();
    }
}

void KCardConnectivityComponent::kreGenerateIOOptionCardObject()
{
    // The ranges go back to 0 first, so after this call a range is set just for the option cards
    // made in it; KloadXMLAttribute takes its default counts from them.
    for (auto& option : options)
    {
        option.minimum = 0;
        option.maximum = 0;
    }

    kmakeOptionCard (options[danteOption], "KCardConnectivityComponent::kreGenerateIOOptionCardObject: Unknown dante option card definition :");
    kmakeOptionCard (options[networkLogicOption],
                     "KCardConnectivityComponent::kreGenerateIOOptionCardObject: Unknown network logic option card definition :");
    kmakeOptionCard (options[networkControlOption],
                     "KCardConnectivityComponent::kreGenerateIOOptionCardObject: Unknown network control option card definition :");

    for (int n = 0; n < kNumSlots; ++n)
    {
        const auto& name = slotNames[(size_t) n];
        if (name.isEmpty() || slotCards[(size_t) n] != nullptr)
            continue;

        if (auto* board = kfindBoard (name))
            slotCards[(size_t) n] = kmakeCard (*board);
        else
            cardLog ("KCardConnectivityComponent::kreGenerateIOOptionCardObject: Unknown IO card definition :" + name + " for IO Slot #:"
                     + juce::String (n));
    }
}

//==============================================================================
void KCardConnectivityComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    auto* target = dynamic_cast<KCardConnectivityComponent*> (clone);
    if (target == nullptr)
    {
        // A target of another class has no cards to fill, but the connectivity part is still
        // copied.
        KUtility::KwriteLog (K_LOG_ERROR, "KCardConnectivityComponent::KobjectClone: Invalid object type!");
        KConnectivityComponent::KobjectClone (clone, deep);
        return;
    }

    // Cloning an object onto itself must skip this part: cloneCard empties the target's card
    // first, which would then be the source's own card.
    if (target != this)
    {
        // Every card of the clone mirrors the source's, also where the source has none, so the
        // clone lays out the same points.
        auto cloneCard = [target] (const std::unique_ptr<KDeviceIOCard>& from, std::unique_ptr<KDeviceIOCard>& into)
        {
            into.reset();
            if (from == nullptr)
                return;

            // The factory gets no board here; the content of the card comes from the KobjectClone
            // call that follows.
            into = KObjectFactory::KcreateObjectAs<KDeviceIOCard> (from->KgetObjectID(), target, nullptr);
            if (into != nullptr)
                from->KobjectClone (into.get(), true);
        };

        target->networkAudioConfigurable = networkAudioConfigurable;
        cloneCard (masterCard, target->masterCard);

        for (size_t o = 0; o < numOptions; ++o)
        {
            target->options[o].name = options[o].name;
            cloneCard (options[o].card, target->options[o].card);
            target->options[o].pointCount = options[o].pointCount;
            target->options[o].minimum = options[o].minimum;
            target->options[o].maximum = options[o].maximum;
        }

        for (size_t n = 0; n < (size_t) kNumSlots; ++n)
        {
            target->slotNames[n] = slotNames[n];
            cloneCard (slotCards[n], target->slotCards[n]);
        }

        // Copied because this method does not run the layout, which would add the counts up again.
        target->pointTypeCounts = pointTypeCounts;
    }

    KConnectivityComponent::KobjectClone (clone, deep);
}

//==============================================================================
bool KCardConnectivityComponent::KloadXML (const juce::XmlElement& element)
{
    if (! KConnectivityComponent::KloadXML (element))
        return false;

    // Only a master card that may be configured keeps its counts in the file.
    if (masterCard != nullptr && masterCard->KisConfigurable())
        if (auto* child = element.getChildByName (KObjectXml::DEVICE_IO_CARD))
            if (! masterCard->KloadXML (*child))
                return false;

    // The saved points were read above; the layout takes them over in order, with their links.
    KreConstructIOPointsFromDefinition();
    return true;
}

bool KCardConnectivityComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KConnectivityComponent::KloadXMLAttribute (element))
        return false;

    // The points are laid out from the cards at the end of the load, not by the connectivity
    // part's reading.
    KsetChannelOffsets (KgetInputOffset(), KgetOutputOffset());

    if (auto* definition = kgetPembraDefinition())
    {
        if (definition->KisIOCardConfigurable())
            for (int n = 0; n < kNumSlots; ++n)
                slotNames[(size_t) n] = KUtility::KreadLineTextAttribute (element, KObjectXml::CARD_NAME_PREFIX + juce::String (n));

        // For a built-in Dante card the definition decides, by the sample-rate mode, and a name in
        // the file is ignored.
        options[danteOption].name = definition->KisDanteOptionAvailable() ? KUtility::KreadLineTextAttribute (element, KObjectXml::DANTE_OPTION_NAME)
                                                                          : definition->KgetDanteDefault (knormalisedSampleRateMode());

        if (definition->KisNetworkGPIOAvailable())
        {
            options[networkLogicOption].name = definition->KgetNetworkLogicType();
            options[networkControlOption].name = definition->KgetNetworkVoltageType();
        }
    }

    // Must come after the names, from which it makes the cards, and before the counts, whose
    // defaults are the ranges it sets.
    kreGenerateIOOptionCardObject();

    // The defaults are the ranges of the cards just made (0 for a card that was there).
    auto& dante = options[danteOption];
    auto& networkLogic = options[networkLogicOption];
    auto& networkControl = options[networkControlOption];
    // A file without the attributes gives Dante its maximum but the network options their minimum:
    // with freshly made cards of 8 to 64 points, that is 64 and 8. The layout clamps the numbers
    // to the card later.
    dante.pointCount = cardReadCount (element, KObjectXml::DANTE_NUM_PTS, dante.maximum);
    networkLogic.pointCount = cardReadCount (element, KObjectXml::NET_LOGIC_NUM_PTS, networkLogic.minimum);
    networkControl.pointCount = cardReadCount (element, KObjectXml::NET_CONTROL_NUM_PTS, networkControl.minimum);
    return true;
}

bool KCardConnectivityComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    if (! KConnectivityComponent::KsaveXML (stream, a, b, c))
        return false;

    // A fixed master card is not written because the definition supplies it; KloadXML tests the
    // same condition before it reads the child element.
    return masterCard == nullptr || ! masterCard->KisConfigurable() || masterCard->KsaveXML (stream, a, b, c);
}

bool KCardConnectivityComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KConnectivityComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // Card names are free texts of the file: escaped, so a name with a quote or an ampersand
    // reads back as it was.
    if (auto* definition = kgetPembraDefinition())
    {
        // The same conditions as in KloadXMLAttribute decide what is written, so a change on one
        // side needs the other.
        if (definition->KisIOCardConfigurable())
            for (int n = 0; n < kNumSlots; ++n)
                if (const auto& name = slotNames[(size_t) n]; name.isNotEmpty())
                    if (! cardWriteText (stream, KObjectXml::CARD_NAME_PREFIX + juce::String (n), KUtility::KescapeXMLText (name)))
                        return false;

        // The name of a built-in Dante card stays out of the file, as loading takes it from the
        // definition.
        const auto& danteName = options[danteOption].name;
        if (definition->KisDanteOptionAvailable() && danteName.isNotEmpty()
            && ! cardWriteText (stream, KObjectXml::DANTE_OPTION_NAME, KUtility::KescapeXMLText (danteName)))
            return false;
    }

    return cardWriteCount (stream, KObjectXml::DANTE_NUM_PTS, options[danteOption].pointCount)
        && cardWriteCount (stream, KObjectXml::NET_LOGIC_NUM_PTS, options[networkLogicOption].pointCount)
        && cardWriteCount (stream, KObjectXml::NET_CONTROL_NUM_PTS, options[networkControlOption].pointCount);
}

//==============================================================================
bool KCardConnectivityComponent::KaddCardIOPoints (KDeviceIOCard* card, juce::int32 cap, int slotNumber, int index, int pointType,
                                                   int direction, juce::OwnedArray<KIO>& oldPoints, juce::OwnedArray<KIO>& newPoints,
                                                   int& oldCursor)
{
    // A missing card or a type outside the table adds nothing and counts as success, so the layout
    // goes on with the next card. The test also guards the indexes into pointTypeCounts.
    if (card == nullptr || pointType < 0 || pointType >= K_NUM_IO_POINT_TYPES || direction < 0 || direction > K_IO_INOUT)
        return true;

    int count = juce::jmax (0, card->KgetPointsForType (index, direction));
    // Compared as unsigned: kCardNoCap becomes 4294967295 and cuts nothing off, while a card of 64
    // points with a cap of 32 gives 32. A cap of 0 skips the comparison.
    if (cap != 0)
        count = (int) juce::jmin ((juce::uint32) count, (juce::uint32) cap);

    // A side holds at most 256 points; more would be dropped unseen by the next save.
    const int room = juce::jmax (0, kMaxPoints - newPoints.size());
    // With 250 points on the side, a card of 10 finds room for 6; the other 4 are logged and left
    // out.
    if (count > room)
    {
        cardLog ("KCardConnectivityComponent::KaddCardIOPoints: More than " + juce::String (kMaxPoints) + " points on one side. "
                 + juce::String (count - room) + " points of type " + juce::String (pointType) + " skipped");
        count = room;
    }

    // Added up over the cards of the type; KreConstructIOPointsFromDefinition sets the row to 0
    // before the first of them.
    pointTypeCounts[(size_t) pointType][(size_t) direction] += count;
    const int objectID = KIOPointTypes::kFirstPointObjectID + pointType;

    for (int k = 0; k < count; ++k)
    {
        KIO* point = oldCursor < oldPoints.size() ? oldPoints[oldCursor] : nullptr;

        // Just the old point under the cursor is compared, by type and direction but not by slot,
        // so a point can pass to another card and keep its links. If it does not match, the cursor
        // stays and the same point is compared again for the next place. Growing a type from 3 to
        // 5 points takes over 3 and makes 2.
        if (point != nullptr && point->KgetObjectID() == objectID && point->KgetBehaviour() == direction)
        {
            // Taken over with its links; its old place stays empty.
            oldPoints.set (oldCursor, nullptr, false);
            ++oldCursor;
        }
        else
        {
            auto made = KObjectFactory::KcreateObjectAs<KIO> (objectID, this, nullptr);
            if (made == nullptr)
                continue; // the factory has logged it

            made->KsetIOBehaviour (direction);
            made->KsetNumber (newPoints.size());
            point = made.release();
        }

        newPoints.add (point);

        auto label = card->KgetPointLabel (pointType, direction, k);
        // Without a label from the card, the third point is named after its type with a 3. The
        // numbering starts again for each card and direction.
        if (label.isEmpty())
            label = KIOPointTypes::KgetTypeName (pointType) + " " + juce::String (k + 1);

        point->KsetBaseLabel (label);
        // Set on points taken over too, since they may have come from another slot.
        point->KsetCardSlot (slotNumber);
    }

    return true;
}

bool KCardConnectivityComponent::klayOutCard (KDeviceIOCard* card, juce::int32 cap, int slotNumber, int index, int pointType,
                                              juce::OwnedArray<KIO>& newInputs, juce::OwnedArray<KIO>& newOutputs, int& inputCursor,
                                              int& outputCursor)
{
    // In-out points share the input list and its cursor. The order of input before in-out must
    // stay the same between layouts, because old points are matched in sequence.
    return KaddCardIOPoints (card, cap, slotNumber, index, pointType, K_IO_INPUT, kgetInputArray(), newInputs, inputCursor)
        && KaddCardIOPoints (card, cap, slotNumber, index, pointType, K_IO_INOUT, kgetInputArray(), newInputs, inputCursor)
        && KaddCardIOPoints (card, cap, slotNumber, index, pointType, K_IO_OUTPUT, kgetOutputArray(), newOutputs, outputCursor);
}

void KCardConnectivityComponent::kdiscardStalePoints (juce::OwnedArray<KIO>& oldPoints, int& cursor, int pointType)
{
    // Runs once the cards of the type are laid out, so points of this type still at the cursor are
    // surplus: with 8 old points and 5 wanted, 3 go. The cursor then stands at the next type; left
    // on a surplus point, it would keep later points from being taken over.
    while (cursor < oldPoints.size())
    {
        auto* point = oldPoints[cursor];
        if (point == nullptr || point->KgetPointInfo().pointType != pointType)
            return;

        // Links are cut before the point is deleted, so that nothing stays connected to it.
        point->KdisconnectLinks();
        oldPoints.set (cursor, nullptr, true);
        ++cursor;
    }
}

void KCardConnectivityComponent::kfinishPointList (juce::OwnedArray<KIO>& oldPoints, juce::OwnedArray<KIO>& newPoints, int cursor,
                                                   bool keepUnreached)
{
    for (int k = juce::jmax (0, cursor); k < oldPoints.size(); ++k)
    {
        auto* point = oldPoints[k];
        if (point == nullptr)
            continue;

        // After a stopped layout, unreached points are moved over until the side has kMaxPoints.
        // Passing false to set empties the old place without deleting the point, which then
        // belongs to the new list.
        if (keepUnreached && newPoints.size() < kMaxPoints)
        {
            oldPoints.set (k, nullptr, false);
            newPoints.add (point);
        }
        else
        {
            point->KdisconnectLinks();
        }
    }

    // What is left of the old list (empty places and released points) goes with it.
    oldPoints.swapWith (newPoints);
    // After the swap newPoints holds the old list, and true deletes the objects still in it.
    newPoints.clear (true);
}

void KCardConnectivityComponent::krenumberPoints (juce::OwnedArray<KIO>& points)
{
    // Runs on one side at a time, so the counters start at 0 for the inputs and again for the
    // outputs.
    int danteIndex = 0;
    int runType = -1;
    int runIndex = 0;

    for (int k = 0; k < points.size(); ++k)
    {
        auto* point = points[k];
        if (point == nullptr)
            continue;

        point->KsetNumber (k);

        const int type = point->KgetPointInfo().pointType;
        // This is the place within neighbouring points of one type: types A, A, B, A give 0, 1, 0,
        // 0. The Dante index, by contrast, counts on through the whole list.
        runIndex = type == runType ? runIndex + 1 : 0;
        runType = type;

        if (auto* networkAudio = dynamic_cast<KSystemNetworkAudioIO*> (point))
            networkAudio->KsetDanteIndex (danteIndex++);
        else if (auto* networkChannel = dynamic_cast<KSystemNetworkChannelIO*> (point))
            networkChannel->KsetTypeIndex (runIndex);
    }
}

// Types form the outer loop and cards the inner one, so points are grouped by type and, within a
// type, follow master, option and slot cards. The matching of old points and kdiscardStalePoints
// both depend on this order. The result is false when the layout of a card was refused; the lists
// are still finished and numbered in that case.
bool KCardConnectivityComponent::KreConstructIOPointsFromDefinition()
{
    juce::OwnedArray<KIO> newInputs, newOutputs;
    int inputCursor = 0, outputCursor = 0;
    bool built = true;

    for (int index = 0; index < KDeviceIOCard::kNumPointTypeIndices && built; ++index)
    {
        const int type = KDeviceIOCard::KgetPointTypeOfIndex (index);
        pointTypeCounts[(size_t) type].fill (0);

        auto layOut = [&] (KDeviceIOCard* card, juce::int32 cap, int slotNumber)
        {
            return klayOutCard (card, cap, slotNumber, index, type, newInputs, newOutputs, inputCursor, outputCursor);
        };

        if (masterCard != nullptr && ! layOut (masterCard.get(), kCardNoCap, kCardNoSlot))
        {
            cardLog ("KCardConnectivityComponent::KreConstructIOPointsFromDefinition: Error constructing Master Card!");
            built = false;
            break;
        }

        static constexpr const char* optionFailures[numOptions] = {
            "KCardConnectivityComponent::KreConstructIOPointsFromDefinition: Error constructing Dante option card:",
            "KCardConnectivityComponent::KreConstructIOPointsFromDefinition: Error constructing Network Logic option card:",
            "KCardConnectivityComponent::KreConstructIOPointsFromDefinition: Error constructing Network Control option card:",
        };

        for (size_t o = 0; o < numOptions && built; ++o)
        {
            auto& option = options[o];
            if (option.card == nullptr)
                continue;

            // The clamped number is stored back, so the count shown and saved afterwards is the
            // one the layout used.
            option.pointCount = cardClampCount (option.pointCount, option.card->KgetMinNumOfPoints(), option.card->KgetMaxNumOfPoints());
            if (! layOut (option.card.get(), option.pointCount, kCardNoSlot))
            {
                cardLog (optionFailures[o]);
                built = false;
            }
        }

        for (int n = 0; n < kNumSlots && built; ++n)
        {
            auto* card = slotCards[(size_t) n].get();
            if (card != nullptr && ! layOut (card, kCardNoCap, n + 1))
            {
                cardLog ("KCardConnectivityComponent::KreConstructIOPointsFromDefinition: Error constructing IO Card #:" + juce::String (n));
                built = false;
            }
        }

        // After a stop, old points of this type may not have been reached yet, so none are
        // discarded.
        if (built)
        {
            kdiscardStalePoints (kgetInputArray(), inputCursor, type);
            kdiscardStalePoints (kgetOutputArray(), outputCursor, type);
        }
    }

    // A layout that a device stopped keeps every point whole: the points it had not reached
    // stay, with their links, after the ones laid out.
    kfinishPointList (kgetInputArray(), newInputs, inputCursor, ! built);
    kfinishPointList (kgetOutputArray(), newOutputs, outputCursor, ! built);
    KsetNumIO (kgetInputArray().size(), kgetOutputArray().size());

    krenumberPoints (kgetInputArray());
    krenumberPoints (kgetOutputArray());
    return built;
}

//==============================================================================
juce::int32 KCardConnectivityComponent::KgetSampleRateMode()
{
    return 0;
}

// The handlers do nothing here. They are called after the layout with the module ID, or
// kNoObjectID for a removed card, and the number of points; the slot handler also gets the slot,
// counted from 1.
void KCardConnectivityComponent::KslotCardChanged (int, int, int) {}
void KCardConnectivityComponent::KdanteCardChanged (int, int) {}
void KCardConnectivityComponent::KnetworkLogicCardChanged (int, int) {}
void KCardConnectivityComponent::KnetworkControlCardChanged (int, int) {}

//==============================================================================
void KCardConnectivityComponent::kinstallSlotBoard (int slot, const KIOBoardDefinition* board)
{
    // The slot is used as an index without a test, so callers must have checked it. A null board
    // empties the slot.
    auto& name = slotNames[(size_t) slot];
    auto& card = slotCards[(size_t) slot];

    name = board != nullptr ? board->KgetName() : juce::String();
    card.reset();
    if (board != nullptr)
        card = kmakeCard (*board);
    const int moduleID = board != nullptr ? board->KgetCardModuleID() : kNoObjectID;
    const int points = board != nullptr ? board->KgetNumberOfPoints() : 0;

    // Name and card are in place before the layout reads them, and the handler comes last so that
    // it meets the new points.
    KreConstructIOPointsFromDefinition();
    KslotCardChanged (slot + 1, moduleID, points);
}

void KCardConnectivityComponent::kinstallDanteBoard (const KIOBoardDefinition* board)
{
    auto& dante = options[danteOption];

    if (board != nullptr)
    {
        dante.name = board->KgetName();
        dante.card = kmakeCard (*board);
        dante.minimum = board->KgetMinNumberOfPoints();
        dante.maximum = board->KgetNumberOfPoints();
        // The previous count is kept as far as the new card allows: on a board of 8 to 32 points,
        // 64 becomes 32 and a count of 0 becomes 8.
        dante.pointCount = cardClampCount (dante.pointCount, dante.minimum, dante.maximum);
    }
    else
    {
        dante = {};
    }

    KreConstructIOPointsFromDefinition();
    KdanteCardChanged (board != nullptr ? board->KgetCardModuleID() : kNoObjectID, dante.pointCount);
}

bool KCardConnectivityComponent::KsetSlotIOBoard (int slot, int boardID)
{
    if (kgetPembraDefinition() == nullptr || ! cardIsSlot (slot))
        return false;

    // An ID that names no board leaves this null, which empties the slot and still returns true.
    KIOBoardDefinition* board = nullptr;
    if (boardID > 0 && boardID != kNoObjectID)
        board = dynamic_cast<KIOBoardDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (boardID));

    kinstallSlotBoard (slot, board);
    return true;
}

// Takes the range from the board passed in, not from the option, and changes the stored count
// without laying out the points.
juce::int32 KCardConnectivityComponent::KclampDantePointCount (const KIOBoardDefinition& board)
{
    auto& dante = options[danteOption];
    dante.pointCount = cardClampCount (dante.pointCount, board.KgetMinNumberOfPoints(), board.KgetNumberOfPoints());
    return dante.pointCount;
}

bool KCardConnectivityComponent::KsetDanteOptionCard (int boardID)
{
    if (kgetPembraDefinition() == nullptr)
        return false;

    KIOBoardDefinition* board = nullptr;
    if (boardID > 0 && boardID != kNoObjectID)
        board = dynamic_cast<KIOBoardDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (boardID));

    kinstallDanteBoard (board);
    return true;
}

bool KCardConnectivityComponent::KsetCustomMasterCardConfig (const std::array<int, KDeviceIOCard::kNumPointTypeIndices>& inputs,
                                                             const std::array<int, KDeviceIOCard::kNumPointTypeIndices>& inOuts,
                                                             const std::array<int, KDeviceIOCard::kNumPointTypeIndices>& outputs)
{
    auto* board = dynamic_cast<KIOBoardDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (kCardCustomMasterBoardID));
    if (board == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCardConnectivityComponent::KsetCustomMasterCardConfig: Cannot obtain custom master card definition");
        return false;
    }

    // The card in place goes only once its successor took the counts, so a refusal leaves the
    // device with the master card and points it had.
    auto card = kmakeCard (*board);
    if (card == nullptr)
        KUtility::KwriteLog (K_LOG_ERROR, "KDeviceIOCard->KsetCustomCardConfig: Trying to set custom config to fixed architecture card.");

    if (card == nullptr || ! card->KsetCustomCardConfig (inputs, inOuts, outputs))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCardConnectivityComponent::KsetCustomMasterCardConfig: Error re-constructing IO points");
        return false;
    }

    masterCard = std::move (card);

    // At this point the new master card is in place, and it stays even if the layout reports a
    // failure.
    if (! KreConstructIOPointsFromDefinition())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCardConnectivityComponent::KsetCustomMasterCardConfig: Error re-constructing IO points");
        return false;
    }

    return true;
}

void KCardConnectivityComponent::KsetCustomMasterCardAudioPoints (juce::uint16 audioInputs, juce::uint16 audioOutputs,
                                                                  juce::uint16 networkInputs, juce::uint16 networkOutputs)
{
    // Changes just the card; the points follow at the next KreConstructIOPointsFromDefinition.
    if (masterCard == nullptr || ! masterCard->KisConfigurable())
        return;

    // Each setter refuses on its own (and logs); the others still apply.
    masterCard->KsetCustomInputPointsForType (0, audioInputs);
    masterCard->KsetCustomOutputPointsForType (0, audioOutputs);
    masterCard->KsetCustomInputPointsForType (1, networkInputs);
    masterCard->KsetCustomOutputPointsForType (1, networkOutputs);
}

//==============================================================================
juce::String KCardConnectivityComponent::KgetSlotCardName (int slot) const
{
    if (! cardIsSlot (slot))
        return {};

    // The card's description comes first; the stored name is the answer for a slot without a card,
    // such as one whose board is not known.
    if (auto* card = slotCards[(size_t) slot].get())
        return card->KgetCardDescription();

    return slotNames[(size_t) slot];
}

const juce::String& KCardConnectivityComponent::KgetSlotCardNameField (int slot) const
{
    return cardIsSlot (slot) ? slotNames[(size_t) slot] : cardNoText();
}

juce::String KCardConnectivityComponent::KgetSlotCardDisplayName (int slot) const
{
    auto* card = KgetSlotCard (slot);
    return card != nullptr ? card->KgetCardDisplayName() : juce::String();
}

int KCardConnectivityComponent::KgetSlotCardID (int slot) const
{
    auto* card = KgetSlotCard (slot);
    return card != nullptr ? card->KgetObjectID() : kNoObjectID;
}

int KCardConnectivityComponent::KgetSlotCardAudioPoints (int slot, int, bool inputs) const
{
    auto* card = KgetSlotCard (slot);
    if (card == nullptr)
        return 0;

    return inputs ? card->KgetInputPointsForType (0) : card->KgetOutputPointsForType (0);
}

const KDeviceIOCard* KCardConnectivityComponent::KgetSlotCard (int slot) const noexcept
{
    // The card still belongs to the component, and the pointer is valid until the slot is emptied
    // or gets another card.
    return cardIsSlot (slot) ? slotCards[(size_t) slot].get() : nullptr;
}

bool KCardConnectivityComponent::KhasSlotCards() const
{
    auto* definition = kgetPembraDefinition();
    if (definition == nullptr || ! definition->KisIOCardConfigurable())
        return false;

    for (const auto& card : slotCards)
        if (card != nullptr)
            return true;

    return false;
}

bool KCardConnectivityComponent::KhasDanteOptionCard() const
{
    auto* definition = kgetPembraDefinition();
    // A built-in Dante card gives false here, while KgetDanteCardID and KgetDanteCardDisplayName
    // answer for it too.
    return definition != nullptr && definition->KisDanteOptionAvailable() && options[danteOption].card != nullptr;
}

juce::String KCardConnectivityComponent::KgetDanteCardDisplayName() const
{
    auto* card = options[danteOption].card.get();
    return card != nullptr ? card->KgetCardDisplayName() : juce::String();
}

int KCardConnectivityComponent::KgetDanteCardID() const
{
    auto* card = options[danteOption].card.get();
    return card != nullptr ? card->KgetObjectID() : kNoObjectID;
}

const juce::String& KCardConnectivityComponent::KgetDanteCardName() const noexcept
{
    // Can be filled although no card exists, when the board of that name is not known.
    return options[danteOption].name;
}

int KCardConnectivityComponent::KgetPointTypeCount (int pointType, int direction) const noexcept
{
    if (pointType < 0 || pointType >= K_NUM_IO_POINT_TYPES || direction < 0 || direction > K_IO_INOUT)
        return 0;

    // The number planned by the last layout, after the cap and the limit of the side were applied.
    return pointTypeCounts[(size_t) pointType][(size_t) direction];
}
