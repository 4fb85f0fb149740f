// The card configuration of a card-based device: its properties, the point and analog limits,
// the change of sample-rate mode and the slot markers of its drawing.

#include "model/cards/KCardConnectivityComponent.h"

#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"

namespace
{
    // Rows of the dialog-message table.
    constexpr int kCardConfigTooManyInputsRow = 192;
    constexpr int kCardConfigTooManyOutputsRow = 193;
    // Opens the list that KgetCardListText builds; kCardConfigRemoveCardsRow closes the text, also
    // when the Dante notice takes the place of the list.
    constexpr int kCardConfigUnsupportedCardsRow = 383;
    constexpr int kCardConfigRemoveCardsRow = 384;
    constexpr int kCardConfigAnalogInputsRow = 412;
    constexpr int kCardConfigAnalogOutputsRow = 413;
    constexpr int kCardConfigSentenceEndRow = 414;
    constexpr int kCardConfigDanteReplacedRow = 429;

    // Analog channels are the audio points (card point-type index 0, type 4) of the slot cards.
    constexpr int kCardConfigAnalogIndex = 0;
    constexpr int kCardConfigBoardGroup = 3;

    // Slot markers: fill and lines, and the slot text on them.
    constexpr juce::uint32 kCardConfigMarkerColour = 0xff6060ff;
    constexpr juce::uint32 kCardConfigMarkerTextColour = 0xffffff;
    // The marker ends one unit short of the middle line: in a component 200 wide, an input marker
    // spans 71 to 99 and an output marker 101 to 129 from the left edge.
    constexpr int kCardConfigMarkerWidth = 28;
    constexpr float kCardConfigMarkerTextHeight = 9.0f;
    constexpr int kCardConfigCentredText = 5;

    /** A count property of the custom master card: its card point-type index and direction. */
    struct CardConfigMasterCount
    {
        int property;
        int index;
        int direction;
    };

    // Types with separate sides have two rows under the same index, such as 101 and 102 for index
    // 0; in-out types have a single row.
    constexpr CardConfigMasterCount cardConfigMasterCounts[] = {
        { 96, 6, K_IO_INOUT },  { 97, 7, K_IO_INOUT },  { 98, 8, K_IO_INOUT },  { 99, 9, K_IO_INOUT },
        { 100, 11, K_IO_INOUT }, { 101, 0, K_IO_INPUT }, { 102, 0, K_IO_OUTPUT }, { 103, 2, K_IO_INPUT },
        { 104, 2, K_IO_OUTPUT }, { 105, 4, K_IO_INPUT }, { 106, 4, K_IO_OUTPUT }, { 107, 1, K_IO_INPUT },
        { 108, 1, K_IO_OUTPUT },
    };

    // The order in which the display lists them; 107 and 108 only for network audio.
    constexpr int cardConfigListedCounts[] = { 96, 97, 98, 99, 101, 103, 105, 102, 104, 106 };
    constexpr int cardConfigNetworkAudioCounts[] = { 107, 108 };

    // KsetPropertyData relies on the null answer to hand other numbers on to the card properties.
    // KgetPropertyData uses the row without a test, so a number added to the two display lists
    // needs a row in the table too.
    const CardConfigMasterCount* cardConfigFindMasterCount (int property)
    {
        for (const auto& row : cardConfigMasterCounts)
            if (row.property == property)
                return &row;

        return nullptr;
    }

    bool cardConfigSetCount (KDeviceIOCard& card, int index, int direction, int count)
    {
        switch (direction)
        {
            case K_IO_INPUT:  return card.KsetCustomInputPointsForType (index, count);
            case K_IO_OUTPUT: return card.KsetCustomOutputPointsForType (index, count);
            default:          return card.KsetCustomInputOutputPointsForType (index, count);
        }
    }

    /** A property value as a whole number; texts and reals that do not fit give the nearest
        limit rather than an undefined cast. */
    juce::int64 cardConfigWholeNumber (const juce::var& value)
    {
        if (value.isInt() || value.isInt64() || value.isBool())
            return (juce::int64) value;

        // A text goes through double as well, so "12.7" and 12.7 both give 12.
        return KUtility::KtruncateToInt32 ((double) value);
    }

    /** The entry of the choices that shows the text, or -1 when it is not offered. */
    int cardConfigFindChoice (const KCardOptions& choices, const juce::String& displayText)
    {
        // The place is found in the descriptions but used on the names, so the second half of the
        // test keeps a shorter name list from being read past its end. With equal descriptions the
        // first one is taken.
        const int place = choices.descriptions.indexOf (displayText);
        return place >= 0 && place < choices.names.size() ? place : -1;
    }

    juce::String cardConfigAnalogMessage (bool inputs, int maximum)
    {
        return KUtility::KgetLocalizedMessageText (inputs ? kCardConfigAnalogInputsRow : kCardConfigAnalogOutputsRow) + juce::String (maximum)
             + KUtility::KgetLocalizedMessageText (kCardConfigSentenceEndRow);
    }

    juce::String cardConfigListLine (const KDeviceIOCard& card)
    {
        return "    " + card.KgetCardDescription() + "\n";
    }
}

//==============================================================================
bool KCardConnectivityComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KConnectivityComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    const bool readOnly = ! (editFlag && editableFlag && KisEditable());

    if (masterCard != nullptr && masterCard->KisConfigurable())
    {
        auto offer = [&] (int property)
        {
            const auto* row = cardConfigFindMasterCount (property);
            // The value is the count plus one, so a count of 0 is listed as 1 and 16 as 17;
            // KsetPropertyData takes the one off again.
            list.KsetProperty (property, readOnly, masterCard->KgetPointsForType (row->index, row->direction) + 1);
        };

        for (int property : cardConfigListedCounts)
            offer (property);

        if (networkAudioConfigurable)
            for (int property : cardConfigNetworkAudioCounts)
                offer (property);
    }

    return KgetCardPropertyData (list, editFlag, editableFlag);
}

// The connectivity part is asked first, then the counts of the custom master card, then the card
// properties. A refused master count ends the search with false.
bool KCardConnectivityComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // Setting a property can rebuild the point lists, so the caller must hold the message-manager
    // lock; JUCE checks this in debug builds.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KConnectivityComponent::KsetPropertyData (propertyNumber, value))
        return true;

    if (const auto* row = cardConfigFindMasterCount (propertyNumber))
    {
        // Only a custom master card has counts to set; the display offers them for no other.
        if (masterCard == nullptr || ! masterCard->KisConfigurable())
            return false;

        // The value is the count + 1: 0 or less would be a count below 0.
        const auto count = cardConfigWholeNumber (value) - 1;
        // The order matters. The range test comes first so that the narrowing to int loses
        // nothing, the device limit is asked while the card still has its old count, and the card
        // is changed last. A value of 17 asks for 16 points; a value of 0 gives -1 and stops at
        // the first test.
        const bool accepted = count >= 0 && count <= KDeviceIOCard::kMaxPointsPerSide
                           && KcheckDevicePointLimit (row->index, row->direction, (int) count)
                           && cardConfigSetCount (*masterCard, row->index, row->direction, (int) count);
        if (! accepted)
        {
            // In-out counts get the input message, since in-out points lie on the input side.
            const int messageRow = row->direction == K_IO_OUTPUT ? kCardConfigTooManyOutputsRow : kCardConfigTooManyInputsRow;
            KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (messageRow) + juce::String (KDeviceIOCard::kMaxPointsPerSide));
            return false;
        }

        KreConstructIOPointsFromDefinition();
        KsetModifiedAndNotifyParent (true);
        return true;
    }

    if (! KsetCardPropertyData (propertyNumber, value))
        return false;

    KsetModifiedAndNotifyParent (true);
    return true;
}

// Lists the slot cards, the Dante card and the option counts for the current sample-rate mode. A
// device without a matching definition has nothing to add, which counts as success.
bool KCardConnectivityComponent::KgetCardPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    auto* definition = kgetPembraDefinition();
    if (definition == nullptr)
        return true;

    const bool readOnly = ! (editFlag && editableFlag && KisEditable());
    const int mode = knormalisedSampleRateMode();

    if (definition->KisIOCardConfigurable())
    {
        const int slots = juce::jmin (definition->KgetIOCardMax(), (int) kNumSlots);
        for (int n = 0; n < slots; ++n)
        {
            // The three lists of the choices belong together by place: the name is what slotNames
            // stores, the description is what the user sees, and the code goes with it into the
            // property list.
            const auto& choices = definition->KgetSlotOptions (n, mode);
            const int property = kFirstSlotProperty + n;
            list.KmergeChoices (property, choices.descriptions, choices.codes);

            // A name that the mode does not offer shows the first choice ("None" for a free slot).
            const int place = choices.names.indexOf (slotNames[(size_t) n]);
            const auto shown = place >= 0 ? choices.descriptions[place] : choices.descriptions[0];
            list.KsetProperty (property, readOnly, shown);
        }
    }

    if (definition->KisDanteOptionAvailable())
    {
        const auto& choices = definition->KgetDanteOptions (mode);
        list.KmergeChoices (kDanteCardProperty, choices.descriptions, choices.codes);
        const int place = choices.names.indexOf (options[danteOption].name);
        list.KsetProperty (kDanteCardProperty, readOnly, place >= 0 ? choices.descriptions[place] : juce::String());
    }

    // The value here is the count itself, without the plus one of the master card's counts. An
    // option without a card, or whose count is not selectable, is left out.
    auto offerCount = [&] (const OptionCard& option, int property)
    {
        if (option.card == nullptr || ! option.card->KisPointCountSelectable())
            return;

        list.KmergeChoices (property, option.card->KgetPointCountTexts(), option.card->KgetPointCountList());
        list.KsetProperty (property, readOnly, option.pointCount);
    };

    // Stands outside the test above because a built-in Dante card can have a selectable count even
    // though the card itself cannot be chosen.
    offerCount (options[danteOption], kDanteCountProperty);

    if (definition->KisNetworkGPIOAvailable())
    {
        offerCount (options[networkLogicOption], kNetworkLogicCountProperty);
        offerCount (options[networkControlOption], kNetworkControlCountProperty);
    }

    return true;
}

// True means that something was changed. False covers an unknown property, a text that is not
// offered and a count equal to the present one, so it is no sign of an error by itself.
bool KCardConnectivityComponent::KsetCardPropertyData (int propertyNumber, const juce::var& value)
{
    bool changed = false;

    // Property numbers run in step with the slots, counted from 0: kFirstSlotProperty + 3 sets
    // slotNames[3].
    if (propertyNumber >= kFirstSlotProperty && propertyNumber < kFirstSlotProperty + kNumSlots)
    {
        changed = KsetSlotCardByDisplayName (propertyNumber - kFirstSlotProperty, value.toString());
    }
    else if (propertyNumber == kDanteCardProperty)
    {
        changed = KsetDanteOptionByDisplayName (value.toString());
    }
    else if (propertyNumber >= kDanteCountProperty && propertyNumber <= kNetworkControlCountProperty)
    {
        // The three count properties must stay consecutive and in the order of the options array,
        // because the distance from the first one is used as the array index.
        const auto o = (size_t) (propertyNumber - kDanteCountProperty);
        auto& option = options[o];
        // The clamp keeps the narrowing from wrapping: 5000000000 becomes 2147483647, which the
        // layout then lowers to the maximum of the card.
        const auto count = (juce::int32) juce::jlimit ((juce::int64) std::numeric_limits<juce::int32>::min(),
                                                       (juce::int64) std::numeric_limits<juce::int32>::max(), cardConfigWholeNumber (value));
        if (count == option.pointCount)
            return false;

        // Stored as entered; KreConstructIOPointsFromDefinition brings it into the card's range.
        // With a card of 8 to 64 points, 100 becomes 64, and that is the number the handlers below
        // receive. Without a card the entered number stays.
        option.pointCount = count;
        KreConstructIOPointsFromDefinition();

        if (option.card != nullptr)
        {
            const int moduleID = option.card->KgetCardModuleID();
            if (o == danteOption)
                KdanteCardChanged (moduleID, option.pointCount);
            else if (o == networkLogicOption)
                KnetworkLogicCardChanged (moduleID, option.pointCount);
            else
                KnetworkControlCardChanged (moduleID, option.pointCount);
        }

        changed = true;
    }

    if (changed)
        KsetModifiedAndNotifyParent (true);

    return changed;
}

//==============================================================================
bool KCardConnectivityComponent::KsetSlotCardByDisplayName (int slot, const juce::String& displayText)
{
    auto* definition = kgetPembraDefinition();
    if (definition == nullptr || slot < 0 || slot >= kNumSlots)
        return false;

    const auto& choices = definition->KgetSlotOptions (slot, knormalisedSampleRateMode());
    const int place = cardConfigFindChoice (choices, displayText);
    if (place < 0)
        return false;

    // An entry whose board is not known empties the slot.
    kinstallSlotBoard (slot, kfindBoard (choices.names[place]));
    return true;
}

bool KCardConnectivityComponent::KsetDanteOptionByDisplayName (const juce::String& displayText)
{
    auto* definition = kgetPembraDefinition();
    if (definition == nullptr)
        return false;

    const auto& choices = definition->KgetDanteOptions (knormalisedSampleRateMode());
    const int place = cardConfigFindChoice (choices, displayText);
    if (place < 0)
        return false;

    kinstallDanteBoard (kfindBoard (choices.names[place]));
    return true;
}

//==============================================================================
bool KCardConnectivityComponent::KcheckDevicePointLimit (int index, int direction, int count) const
{
    // The limit is the master card's to move; a device without one has nothing to change.
    if (masterCard == nullptr)
        return false;

    juce::int64 inputSide = 0, outputSide = 0;
    auto addCard = [&] (const KDeviceIOCard* card)
    {
        if (card == nullptr)
            return;

        for (int i = 0; i < KDeviceIOCard::kNumPointTypeIndices; ++i)
        {
            // In-out points are added to the inputs because klayOutCard places them in the input
            // list.
            inputSide += (juce::int64) card->KgetInputPointsForType (i) + card->KgetInputOutputPointsForType (i);
            outputSide += card->KgetOutputPointsForType (i);
        }
    };

    addCard (masterCard.get());
    for (const auto& option : options)
        addCard (option.card.get());
    for (const auto& card : slotCards)
        addCard (card.get());

    // The master card is already in the sums with its old count, so the difference alone is added.
    // With 250 points on the input side, 10 of them of this type, a count of 20 gives 260, above
    // the limit of 256, and is refused; 16 gives 256 and passes.
    const juce::int64 change = (juce::int64) count - masterCard->KgetPointsForType (index, direction);
    (direction == K_IO_OUTPUT ? outputSide : inputSide) += change;
    return inputSide <= kMaxPoints && outputSide <= kMaxPoints;
}

// Answers before the swap whether the card named by the text would fit beside the others. Where
// there is no definition or no known board for the text, there is nothing to check and the answer
// is true. The message is set when the answer is false.
bool KCardConnectivityComponent::KcheckSlotCardAnalogLimit (int slot, const juce::String& displayText, juce::String& message)
{
    auto* definition = kgetPembraDefinition();
    if (definition == nullptr)
        return true;

    const auto& choices = definition->KgetSlotOptions (slot, knormalisedSampleRateMode());
    const int place = cardConfigFindChoice (choices, displayText);
    const auto* board = place >= 0 ? kfindBoard (choices.names[place]) : nullptr;
    if (board == nullptr)
        return true;

    const int slots = juce::jmin (definition->KgetIOCardMax(), (int) kNumSlots);
    // The slot to be changed is left out, since its present card would go.
    auto othersTotal = [&] (bool inputs)
    {
        juce::int64 total = 0;
        for (int n = 0; n < slots; ++n)
            if (auto* card = slotCards[(size_t) n].get(); card != nullptr && n != slot)
                total += inputs ? card->KgetInputPointsForType (kCardConfigAnalogIndex) : card->KgetOutputPointsForType (kCardConfigAnalogIndex);
        return total;
    };

    // Inputs come first, so a card that breaks both limits is reported for its inputs.
    for (bool inputs : { true, false })
    {
        const int maximum = inputs ? definition->KgetMaxAnalogIn() : definition->KgetMaxAnalogOut();
        const int offered = board->KgetIOObjectID (kCardConfigBoardGroup, K_IO_SYSTEM_AUDIO, inputs ? K_IO_INPUT : K_IO_OUTPUT);
        // A maximum of 0 means no limit, and a board that brings no points of this side passes
        // even if the others already exceed the maximum. With a maximum of 32 and 24 points in the
        // other slots, a board of 16 is refused (40) and one of 8 accepted (32).
        if (maximum != 0 && offered > 0 && offered + othersTotal (inputs) > maximum)
        {
            message = cardConfigAnalogMessage (inputs, maximum);
            return false;
        }
    }

    return true;
}

// Checks the cards now installed, where KcheckSlotCardAnalogLimit checks one not yet in place. The
// running totals stop at the first slot that passes a maximum, and the message names that side.
bool KCardConnectivityComponent::KcheckAnalogLimits (juce::String& message) const
{
    auto* definition = kgetPembraDefinition();
    if (definition == nullptr)
        return true;

    const int maximumIn = definition->KgetMaxAnalogIn();
    const int maximumOut = definition->KgetMaxAnalogOut();
    const int slots = juce::jmin (definition->KgetIOCardMax(), (int) kNumSlots);
    juce::int64 inputs = 0, outputs = 0;

    for (int n = 0; n < slots; ++n)
    {
        auto* card = slotCards[(size_t) n].get();
        if (card == nullptr)
            continue;

        inputs += card->KgetInputPointsForType (kCardConfigAnalogIndex);
        if (maximumIn != 0 && inputs > maximumIn)
        {
            message = cardConfigAnalogMessage (true, maximumIn);
            return false;
        }

        outputs += card->KgetOutputPointsForType (kCardConfigAnalogIndex);
        if (maximumOut != 0 && outputs > maximumOut)
        {
            message = cardConfigAnalogMessage (false, maximumOut);
            return false;
        }
    }

    return true;
}

//==============================================================================
bool KCardConnectivityComponent::KgetCardListText (int mode, juce::String& text) const
{
    // The result is true when no card stands in the way of the mode, and text is then left
    // untouched. The tests here and in KapplySampleRateMode must stay alike, so that the cards
    // announced are the cards removed.
    auto* definition = kgetPembraDefinition();
    if (definition == nullptr)
        return true;

    mode = knormaliseMode (mode);
    juce::String listed;
    bool found = false;

    auto list = [&] (const KDeviceIOCard& card)
    {
        // The heading is written with the first card found, so a search that finds none leaves the
        // text empty.
        if (! found)
            listed = KUtility::KgetLocalizedMessageText (kCardConfigUnsupportedCardsRow);

        found = true;
        listed << cardConfigListLine (card);
    };

    for (const auto& card : slotCards)
        if (card != nullptr && ! card->KsupportsSampleRateMode (mode))
            list (*card);

    if (const auto* dante = options[danteOption].card.get(); dante != nullptr && ! dante->KsupportsSampleRateMode (mode))
    {
        if (definition->KisDanteOptionAvailable())
        {
            list (*dante);
        }
        else
        {
            // A built-in Dante card is replaced, not removed: that notice stands alone.
            listed = KUtility::KgetLocalizedMessageText (kCardConfigDanteReplacedRow);
            found = true;
        }
    }

    if (! found)
        return true;

    text = listed + KUtility::KgetLocalizedMessageText (kCardConfigRemoveCardsRow);
    return false;
}

// Carries out what KgetCardListText announces. The mode is not stored here; it is used to test the
// cards and to pick a replacement. The parent is told at the end even when no card had to go.
void KCardConnectivityComponent::KapplySampleRateMode (int mode)
{
    if (auto* definition = kgetPembraDefinition())
    {
        mode = knormaliseMode (mode);

        for (int n = 0; n < kNumSlots; ++n)
            if (auto* card = slotCards[(size_t) n].get(); card != nullptr && ! card->KsupportsSampleRateMode (mode))
                KsetSlotIOBoard (n, kNoObjectID);

        if (auto* dante = options[danteOption].card.get(); dante != nullptr && ! dante->KsupportsSampleRateMode (mode))
        {
            // A selectable Dante card is taken out; a built-in one gives way to the default of the
            // new mode, and if that names no known board, the option ends up empty too.
            if (definition->KisDanteOptionAvailable())
                kinstallDanteBoard (nullptr);
            else
                kinstallDanteBoard (kfindBoard (definition->KgetDanteDefault (mode)));
        }
    }

    KsetModifiedAndNotifyParent (true);
}

//==============================================================================
bool KCardConnectivityComponent::KexportDXF (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                             int& handleCounter)
{
    if (! KConnectivityComponent::KexportDXF (stream, origin, size, handleCounter))
        return false;

    if (! KhasSlotCards())
        return true;

    return kdrawSlotMarkers (stream, origin, handleCounter, true) && kdrawSlotMarkers (stream, origin, handleCounter, false);
}

// Walks one side and draws one marker for each run of neighbouring points from the same slot.
// Because the layout sorts points by type before card, a slot can have several runs: the slots 1,
// 1, 2, 1 give three markers.
bool KCardConnectivityComponent::kdrawSlotMarkers (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter,
                                                   bool inputs) const
{
    const int count = inputs ? KgetNumInputPoints() : KgetNumOutputPoints();
    const int left = origin.x + KgetX();
    const int width = KgetWidth();
    const int half = width / 2;
    const int markerX = left + (inputs ? half - kCardConfigMarkerWidth - 1 : half + 1);
    const int lineStart = left + (inputs ? 1 : half + 1);
    const int lineEnd = left + (inputs ? half - 1 : width - 1);

    auto slotOf = [&] (int k)
    {
        auto* point = inputs ? KgetInputPoint (k) : KgetOutputPoint (k);
        return point != nullptr ? point->KgetCardSlot() : -1;
    };

    for (int first = 0; first < count;)
    {
        const int slot = slotOf (first);
        int runLength = 1;
        while (first + runLength < count && slotOf (first + runLength) == slot)
            ++runLength;

        if (slot != -1)
        {
            // Y falls going down the drawing, so depths are subtracted. If the spacing were 16, a
            // run of three points starting at place 2 would have its top 32 below the first place,
            // a height of 47 and its bottom 47 below the top.
            const int top = origin.y - KgetY() - kFirstPointDepth - kPointSpacing * first;
            const int height = kPointSpacing * runLength - 1;
            const int bottom = top - kPointSpacing * runLength + 1;

            // The chain stops at the first write that fails. The slot number in the text counts
            // from 1, as the layout gives it to the points.
            if (! (KUtility::KwriteDXFHatchRectangleForLink (stream, handleCounter, kCardConfigMarkerWidth, height, kCardConfigMarkerColour,
                                                             markerX, top)
                   && KUtility::KwriteDXFMText (stream, handleCounter, "S" + juce::String (slot), kCardConfigMarkerWidth, height,
                                                kCardConfigMarkerTextHeight, kCardConfigCentredText, kCardConfigMarkerTextColour, markerX, top)
                   && KUtility::KwriteDXFLine (stream, handleCounter, lineStart, top, lineEnd, top, kCardConfigMarkerColour)
                   && KUtility::KwriteDXFLine (stream, handleCounter, lineStart, bottom, lineEnd, bottom, kCardConfigMarkerColour)))
                return false;
        }

        first += runLength;
    }

    return true;
}
