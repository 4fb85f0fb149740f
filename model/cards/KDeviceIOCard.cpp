/*
 * Keeps the point counts of one IO card in three parallel arrays (inputs, in-outs, outputs), with
 * a stored total for each side. The counts are filled from the board definition on initialization,
 * replaced by the attributes of a project file on loading, copied on cloning, or changed by the
 * custom setters when the board allows it. Whichever way they change, the totals must change with
 * them, because the total getters return the stored numbers without adding up again. The remaining
 * queries are passed on to the board, with a fixed answer when there is none.
 */
#include "model/cards/KDeviceIOCard.h"

#include "definitions/KIOBoardDefinition.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "model/io/KIOPointTypes.h"

namespace
{
    // Cards describe their points in group 3 of the board's IO element.
    constexpr int kIOCardBoardGroup = 3;

    // Turns a card index into a point type code. The position is also the number in the count
    // attribute names, so index 6 means Ethernet both here and in a saved TYPE_6_IN; reordering
    // the table would give the counts in existing files another meaning.
    constexpr int ioCardPointTypes[KDeviceIOCard::kNumPointTypeIndices] = {
        K_IO_SYSTEM_AUDIO,   K_IO_NETWORK_AUDIO,   K_IO_SYSTEM_LOGIC,    K_IO_NETWORK_LOGIC,
        K_IO_SYSTEM_CONTROL, K_IO_NETWORK_CONTROL, K_IO_SYSTEM_ETHERNET, K_IO_SYSTEM_RS232,
        K_IO_SYSTEM_RS485,   K_IO_SYSTEM_POT,      K_IO_DANTE_CONNECTION_DETAIL, K_IO_SYSTEM_USB,
    };

    bool ioCardIsIndex (int index) noexcept
    {
        return index >= 0 && index < KDeviceIOCard::kNumPointTypeIndices;
    }

    // KgetPointCountList returns a reference, so its answer for a card without board must outlive
    // the call. A function-local static does, and it is built on first use.
    const juce::Array<int>& ioCardNoCounts()
    {
        static const juce::Array<int> none;
        return none;
    }

    const juce::StringArray& ioCardNoTexts()
    {
        static const juce::StringArray none;
        return none;
    }

    juce::String ioCardInputName (int index)
    {
        return KObjectXml::CARD_COUNT_PREFIX + juce::String (index) + KObjectXml::CARD_INPUT_COUNT_SUFFIX;
    }

    // The in-out name does not begin with the prefix of the other two; files carry it so.
    juce::String ioCardInOutName (int index)
    {
        return KObjectXml::CARD_INOUT_COUNT_PREFIX + juce::String (index) + KObjectXml::CARD_INOUT_COUNT_SUFFIX;
    }

    juce::String ioCardOutputName (int index)
    {
        return KObjectXml::CARD_COUNT_PREFIX + juce::String (index) + KObjectXml::CARD_OUTPUT_COUNT_SUFFIX;
    }

    // A count of 0 or less writes nothing and still reports success; this pairs with
    // ioCardReadCount, where a missing attribute reads as 0. The leading space separates the
    // attribute from the one before it, so 4 inputs at index 0 append a space and TYPE_0_IN="4".
    bool ioCardWriteCount (juce::OutputStream& stream, const juce::String& name, int count)
    {
        return count <= 0 || KUtility::KwriteStringToStream (stream, " " + name + "=\"" + juce::String (count) + "\"");
    }

    int ioCardReadCount (const juce::XmlElement& element, const juce::String& name)
    {
        // A count outside the card's range reads as no point, with the checked reader's line.
        return KUtility::KreadIntAttribute (element, name, 0, 0, KDeviceIOCard::kMaxPointsPerSide);
    }

    int ioCardSum (std::initializer_list<const std::array<int, KDeviceIOCard::kNumPointTypeIndices>*> arrays)
    {
        // Counts a caller configured are not bounded; their sum must not overflow.
        juce::int64 sum = 0;
        for (const auto* counts : arrays)
            for (int count : *counts)
                sum += count;

        // The 64-bit sum is clamped before the cast: two counts of 2000000000 add up to 4000000000
        // and come back as 2147483647, where a plain int sum would overflow.
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), sum);
    }
}

KDeviceIOCard::KDeviceIOCard (const KIOBoardDefinition* boardDefinition)
    : board (boardDefinition)
{
}

KDeviceIOCard::~KDeviceIOCard() = default;

//==============================================================================
void KDeviceIOCard::KobjectInitialize()
{
    for (int i = 0; i < kNumPointTypeIndices; ++i)
    {
        // The board is asked by point type code, not by card index, so the loop has to translate i
        // first.
        const int type = ioCardPointTypes[i];
        // What KgetIOObjectID returns is stored as a number of points, whatever its name suggests.
        inputCounts[(size_t) i] = board != nullptr ? board->KgetIOObjectID (kIOCardBoardGroup, type, K_IO_INPUT) : 0;
        outputCounts[(size_t) i] = board != nullptr ? board->KgetIOObjectID (kIOCardBoardGroup, type, K_IO_OUTPUT) : 0;
        inOutCounts[(size_t) i] = board != nullptr ? board->KgetIOObjectID (kIOCardBoardGroup, type, K_IO_INOUT) : 0;
    }

    kupdateTotals();
    KBaseObject::KobjectInitialize();
}

void KDeviceIOCard::KobjectClone (KBaseObject* clone, bool flag)
{
    // The base class runs before the checks, so the root fields are handled even when the clone
    // turns out to be another type. For a null clone or the card itself there is nothing left to
    // copy afterwards.
    KBaseObject::KobjectClone (clone, flag);
    if (clone == nullptr || clone == this)
        return;

    auto* target = dynamic_cast<KDeviceIOCard*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDeviceIOCard::KobjectClone: Invalid object type!");
        return;
    }

    // The pointer is copied, not the board, so both cards refer to the same definition and neither
    // owns it. This is also how a card constructed with a null board receives one.
    target->board = board;
    // The totals can be copied as they stand because they already match the counts copied with
    // them.
    target->inputTotal = inputTotal;
    target->outputTotal = outputTotal;
    target->inputCounts = inputCounts;
    target->inOutCounts = inOutCounts;
    target->outputCounts = outputCounts;
}

bool KDeviceIOCard::KloadXML (const juce::XmlElement& element)
{
    return KloadXMLAttribute (element);
}

bool KDeviceIOCard::KloadXMLAttribute (const juce::XmlElement& element)
{
    // Every count is overwritten, so one that KobjectInitialize took from the board becomes 0 when
    // the file has no attribute for it. The base class's attribute reader is not called here.
    for (int i = 0; i < kNumPointTypeIndices; ++i)
    {
        inputCounts[(size_t) i] = ioCardReadCount (element, ioCardInputName (i));
        inOutCounts[(size_t) i] = ioCardReadCount (element, ioCardInOutName (i));
        outputCounts[(size_t) i] = ioCardReadCount (element, ioCardOutputName (i));
    }

    kupdateTotals();
    return true;
}

bool KDeviceIOCard::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The start tag is left open on purpose: the attributes and the closing bracket come from the
    // base class's KsaveXML. The && chain keeps the three writes in order and skips the rest after
    // a failure.
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KObjectXml::DEVICE_IO_CARD)
        && KBaseObject::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KObjectXml::DEVICE_IO_CARD + ">");
}

bool KDeviceIOCard::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KBaseObject::KsaveXMLAttribute (stream, b, c))
        return false;

    for (int i = 0; i < kNumPointTypeIndices; ++i)
        if (! (ioCardWriteCount (stream, ioCardInputName (i), inputCounts[(size_t) i])
               && ioCardWriteCount (stream, ioCardInOutName (i), inOutCounts[(size_t) i])
               && ioCardWriteCount (stream, ioCardOutputName (i), outputCounts[(size_t) i])))
            return false;

    return true;
}

//==============================================================================
bool KDeviceIOCard::ksetCustomCount (Counts& counts, int& total, int index, int count, const char* operation, const char* sideText)
{
    if (! KisConfigurable())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KDeviceIOCard::") + operation + ": Card NON-Configurable");
        return false;
    }

    if (! ioCardIsIndex (index))
        return false;

    // The old count is taken out of the total before the new one is tested. With 200 inputs and 1
    // in-out the total is 201; setting the inputs to 255 gives 201 + 255 - 200 = 256 and is
    // accepted, while 256 gives 257 and is refused. The 64-bit arithmetic keeps a huge count from
    // overflowing before the comparison.
    const juce::int64 newTotal = (juce::int64) total + count - counts[(size_t) index];
    if (newTotal > kMaxPointsPerSide)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KDeviceIOCard::") + operation + ": Exceed max number of " + sideText + " points");
        return false;
    }

    // Total and count are written together, after the last check, so a refused call leaves both as
    // they were.
    total = (int) newTotal;
    counts[(size_t) index] = count;
    return true;
}

bool KDeviceIOCard::KsetCustomInputPointsForType (int index, int count)
{
    return ksetCustomCount (inputCounts, inputTotal, index, count, "KsetCustomInputPointsForType", "Input");
}

bool KDeviceIOCard::KsetCustomInputOutputPointsForType (int index, int count)
{
    // In-out points stand on the input side.
    return ksetCustomCount (inOutCounts, inputTotal, index, count, "KsetCustomInputOutputPointsForType", "Input");
}

bool KDeviceIOCard::KsetCustomOutputPointsForType (int index, int count)
{
    return ksetCustomCount (outputCounts, outputTotal, index, count, "KsetCustomOutputPointsForType", "Output");
}

bool KDeviceIOCard::KsetCustomCardConfig (const Counts& inputs, const Counts& inOuts, const Counts& outputs)
{
    if (! KisConfigurable())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDeviceIOCard->KsetCustomCardConfig: Trying to set custom config to fixed architecture card.");
        return false;
    }

    inputCounts = inputs;
    inOutCounts = inOuts;
    outputCounts = outputs;
    kupdateTotals();
    return true;
}

// Has to follow any change that replaces whole arrays. ksetCustomCount does without it, since it
// adjusts the one affected total itself.
void KDeviceIOCard::kupdateTotals() noexcept
{
    inputTotal = ioCardSum ({ &inputCounts, &inOutCounts });
    outputTotal = ioCardSum ({ &outputCounts });
}

int KDeviceIOCard::KgetInputPointsForType (int index) const noexcept
{
    return ioCardIsIndex (index) ? inputCounts[(size_t) index] : 0;
}

int KDeviceIOCard::KgetInputOutputPointsForType (int index) const noexcept
{
    return ioCardIsIndex (index) ? inOutCounts[(size_t) index] : 0;
}

int KDeviceIOCard::KgetOutputPointsForType (int index) const noexcept
{
    return ioCardIsIndex (index) ? outputCounts[(size_t) index] : 0;
}

int KDeviceIOCard::KgetPointsForType (int index, int direction) const noexcept
{
    switch (direction)
    {
        case K_IO_INPUT:  return KgetInputPointsForType (index);
        case K_IO_OUTPUT: return KgetOutputPointsForType (index);
        // Any direction other than input or output lands here, so an unknown value is answered
        // like in-out.
        default:          return KgetInputOutputPointsForType (index);
    }
}

int KDeviceIOCard::KgetPointTypeOfIndex (int index) noexcept
{
    return ioCardIsIndex (index) ? ioCardPointTypes[index] : -1;
}

//==============================================================================
juce::String KDeviceIOCard::KgetPointLabel (int pointType, int direction, int index) const
{
    // The upper bound protects the cast below: 65536 would become 0 as a 16-bit number and return
    // the label of the first point.
    if (board == nullptr || index < 0 || index > 0xffff)
        return {};

    return board->KgetIOPointLabel (kIOCardBoardGroup, pointType, direction, (juce::uint16) index);
}

juce::String KDeviceIOCard::KgetCardDescription() const
{
    return board != nullptr ? board->KgetDescription() : juce::String();
}

juce::String KDeviceIOCard::KgetCardDisplayName() const
{
    return board != nullptr ? board->KgetOrderText() : juce::String();
}

bool KDeviceIOCard::KisConfigurable() const noexcept
{
    // A missing board counts as not configurable, and this is what makes the custom setters refuse
    // such a card.
    return board != nullptr && ! board->KisIOFixed();
}

int KDeviceIOCard::KgetCardModuleID() const noexcept
{
    return board != nullptr ? board->KgetCardModuleID() : kNoObjectID;
}

int KDeviceIOCard::KgetMinNumOfPoints() const noexcept
{
    return board != nullptr ? board->KgetMinNumberOfPoints() : 0;
}

int KDeviceIOCard::KgetMaxNumOfPoints() const noexcept
{
    return board != nullptr ? board->KgetNumberOfPoints() : 0;
}

bool KDeviceIOCard::KisPointCountSelectable() const noexcept
{
    return board != nullptr && board->KgetMinNumberOfPoints() != board->KgetNumberOfPoints();
}

const juce::Array<int>& KDeviceIOCard::KgetPointCountList() const noexcept
{
    return board != nullptr ? board->KgetPointCountChoices() : ioCardNoCounts();
}

const juce::StringArray& KDeviceIOCard::KgetPointCountTexts() const noexcept
{
    return board != nullptr ? board->KgetPointCountTexts() : ioCardNoTexts();
}

int KDeviceIOCard::KgetSupportRate() const noexcept
{
    return board != nullptr ? board->KgetSupportRate() : 0;
}

bool KDeviceIOCard::KsupportsSampleRateMode (int mode) const noexcept
{
    return board != nullptr ? board->KsupportsRate (mode) : mode == 0;
}
