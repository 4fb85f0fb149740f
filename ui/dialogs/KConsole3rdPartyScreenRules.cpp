/*
 * Turns the stored framing of an identifier into choices for its editor: which positions may hold
 * a checksum or a value, which rows show and how byte cells are coloured. The sizes of the write,
 * read and expected reply bytes drive most of it, so an empty byte form gets no value positions
 * and no grid. Tinting takes two steps: KmakeCellMarks gathers the ranges once, then KgetCellTint
 * is asked for each position. Nothing is kept between calls, so callers must ask again after the
 * identifier changes.
 */
#include "ui/dialogs/KConsole3rdPartyScreenRules.h"

#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KNetworkAddress.h"

namespace
{
    using ID = KDSP3rdPartyParameterID;

    // Both ends are included. A last below first gives an empty list, which is how a field that
    // does not fit ends up with nothing to offer.
    juce::Array<int> numbers (int first, int last)
    {
        juce::Array<int> list;
        for (int i = first; i <= last; ++i)
            list.add (i);
        return list;
    }

    /** The length a fixed-size value format allows, 0 for one of any length. */
    int fixedValueLength (int format)
    {
        switch (format)
        {
            case ID::kValueFormatInt32: return 4;
            case ID::kValueFormatUInt16: return 2;
            case ID::kValueFormatInt8: return 1;
            case ID::kValueFormatBase96: return 3;
            default: return 0;
        }
    }

    /** The start and length lists of a value field in a byte form of count bytes. */
    void valueLists (const ID& identifier, int count, int start, int length, juce::Array<int>& starts, juce::Array<int>& lengths)
    {
        const int format = identifier.KgetValueFormat();
        if (count <= 0 || format == ID::kValueFormatNone)
            return;

        // A value must stay clear of the delimiters. With count 10, one start byte, one end byte
        // and length 3, the starts run from 2 to 7, because 7 to 9 is the last free span. With
        // start 4 the free lengths run from 1 to 6, filling 4 to 9.
        const int s = identifier.KgetStartDelimiterLength();
        const int e = identifier.KgetEndDelimiterLength();
        // A length below one counts as one byte, so starts are offered before a length has been
        // chosen.
        const int used = length > 1 ? length : 1;
        starts = numbers (s + 1, count - e - (used - 1));
        // A fixed-size format offers just its own size, whatever room is left.
        if (const int fixed = fixedValueLength (format); fixed > 0)
            lengths.add (fixed);
        else
            lengths = numbers (1, count - start - e + 1);
    }
}

namespace K3rdPartyScreenRules
{
    KPositionLists KmakePositionLists (const KDSP3rdPartyParameterID& identifier)
    {
        KPositionLists lists;
        const int w = (int) identifier.KgetWriteBytes().getSize();
        const int r = (int) identifier.KgetReadBytes().getSize();
        const int x = (int) identifier.KgetReadResultBytes().getSize();

        int n = 0;
        // One checksum range serves all three byte forms, so it has to fit the shortest one that
        // is not empty. Sizes 12, 0 and 8 give 8; three empty forms leave n at 0 and the checksum
        // lists empty.
        for (int count : { w, r, x })
            if (count > 0 && (n == 0 || count < n))
                n = count;

        const int type = identifier.KgetCheckSumType();
        if (n >= 1 && (type == ID::kCheckSumFromFirstByte || type == ID::kCheckSumAfterStart))
        {
            const int s = identifier.KgetStartDelimiterLength();
            const int e = identifier.KgetEndDelimiterLength();
            const int length = identifier.KgetCheckSumLength();
            lists.checkSumStarts = numbers (s + 1, n - e - ((length > 1 ? length : 1) - 1));
            // Two checksum bytes are the most on offer, and fewer near the end: with n 8 and one
            // end byte, start 6 offers 1 and 2, start 7 offers 1.
            lists.checkSumLengths = numbers (1, juce::jmin (n - identifier.KgetCheckSumStart() - e + 1, 2));
        }

        valueLists (identifier, w, identifier.KgetWriteValueStart(), identifier.KgetWriteValueLength(),
                    lists.writeStarts, lists.writeLengths);
        // The read value is located in the expected reply, not in the read command, so x rather
        // than r sets its limits.
        valueLists (identifier, x, identifier.KgetReadResultValueStart(), identifier.KgetReadResultValueLength(),
                    lists.readStarts, lists.readLengths);
        return lists;
    }

    KVisibility KgetVisibility (const KDSP3rdPartyParameterID& identifier, bool reads, bool writes)
    {
        KVisibility v;
        const bool tcp = identifier.KgetTransport() == ID::kTransportTCP;
        const bool hasFormat = identifier.KgetValueFormat() != ID::kValueFormatNone;
        const bool hasWrite = identifier.KgetWriteBytes().getSize() > 0;
        const bool hasRead = identifier.KgetReadBytes().getSize() > 0;
        const bool hasExpected = identifier.KgetReadResultBytes().getSize() > 0;
        const int type = identifier.KgetCheckSumType();

        // These two flags come first because the grid, editor and position flags below build on
        // them. Reading also needs TCP: with another transport the read grids are hidden and the
        // read editors disabled, even if reading is enabled.
        v.writeActive = writes && identifier.KgetWriteEnable();
        v.readActive = reads && identifier.KgetReadEnable() && tcp;
        v.keepConnectedVisible = tcp;
        v.connectionTestVisible = KoffersConnectionTest (identifier);
        v.limitsVisible = hasFormat;
        v.decimalsVisible = identifier.KgetValueFormat() == ID::kValueFormatDecimalText;
        v.checkSumRowVisible = type == ID::kCheckSumFromFirstByte || type == ID::kCheckSumAfterStart;
        v.writeToggleEnabled = writes;
        v.writeEditorEnabled = v.writeActive;
        v.writeGridVisible = v.writeActive && hasWrite;
        v.writePositionsVisible = v.writeGridVisible && hasFormat;
        v.readToggleEnabled = tcp && reads;
        v.readEditorsEnabled = v.readActive;
        v.readGridVisible = v.readActive && hasRead;
        v.expectedGridVisible = v.readActive && hasExpected;
        v.readPositionsVisible = v.expectedGridVisible && hasFormat;
        // A read test needs both a command to send and an expected reply.
        v.readTestVisible = v.readActive && hasRead && hasExpected;
        v.positionLabelsVisible = hasFormat && (v.writePositionsVisible || v.readPositionsVisible);
        return v;
    }

    bool KisUsableAddress (const juce::String& text)
    {
        juce::uint8 address[4] = {};
        if (! KUtility::KconvertIPTextToBytes (text, address))
            return false;
        return (address[0] | address[1] | address[2] | address[3]) != 0;
    }

    bool KoffersConnectionTest (const KDSP3rdPartyParameterID& identifier)
    {
        const int port = identifier.KgetPort();
        return identifier.KgetTransport() == ID::kTransportTCP && KisUsableAddress (identifier.KgetIP())
               && port >= 1 && port <= 65534;
    }

    KCellMarks KmakeCellMarks (const KDSP3rdPartyParameterID& identifier, int valueStart, int valueLength)
    {
        KCellMarks marks;
        marks.startSet = identifier.KgetStartType() != ID::kStartNone;
        // Once an end type is set, at least one cell counts as the end, even if the delimiter
        // length is 0.
        marks.endCount = identifier.KgetEndType() != ID::kEndNone ? juce::jmax (1, identifier.KgetEndDelimiterLength()) : 0;
        marks.checkSumType = identifier.KgetCheckSumType();
        marks.checkSumStart = identifier.KgetCheckSumStart();
        marks.checkSumEnd = identifier.KgetCheckSumStart() + identifier.KgetCheckSumLength();
        // Without a value format both value marks stay at -1, which the start test in KgetCellTint
        // rejects.
        if (identifier.KgetValueFormat() != ID::kValueFormatNone)
        {
            marks.valueStart = valueStart;
            marks.valueEnd = valueStart + valueLength;
        }
        return marks;
    }

    KCellTint KgetCellTint (const KCellMarks& marks, int position, int length)
    {
        // The order of the tests is the priority where ranges overlap: delimiter, then checksum,
        // then value.
        if ((position == 1 && marks.startSet) || (position == length && marks.endCount > 0))
            return kDelimiterTint;

        // This type ignores the stored checksum range and marks the one cell in front of the end
        // bytes. With length 10 and two end bytes that is position 8.
        if (marks.checkSumType == ID::kCheckSumPrintable)
        {
            if (position == length - marks.endCount)
                return kCheckSumTint;
        }
        else if (marks.checkSumType != ID::kCheckSumNone && marks.checkSumStart >= 1
                 && position >= marks.checkSumStart && position < marks.checkSumEnd)
        {
            return kCheckSumTint;
        }

        // The end is exclusive: a start of 4 and an end of 7 tint 4, 5 and 6.
        if (marks.valueStart >= 1 && position >= marks.valueStart && position < marks.valueEnd)
            return kValueTint;
        return kNoTint;
    }

    juce::Colour KgetTintColour (KCellTint tint)
    {
        switch (tint)
        {
            case kDelimiterTint: return juce::Colour (0xffffd27f);
            case kCheckSumTint: return juce::Colour (0xffa8d8ff);
            case kValueTint: return juce::Colour (0xffb8f0b0);
            default: return juce::Colours::transparentBlack;
        }
    }

    bool KisDecimalText (const juce::String& text)
    {
        if (text.isEmpty())
            return false;
        int digits = 0, points = 0;
        for (int i = 0; i < text.length(); ++i)
        {
            const auto c = text[i];
            // A minus further in is not skipped here and fails the digit test below.
            if (c == '-' && i == 0)
                continue;
            if (c == '.')
            {
                if (++points > 1)
                    return false;
                continue;
            }
            if (! juce::CharacterFunctions::isDigit (c))
                return false;
            ++digits;
        }
        // A sign or point without digits is refused, while "5." and "-.5" pass.
        return digits > 0;
    }
}
