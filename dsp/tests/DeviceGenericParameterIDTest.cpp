/*
 * Checks a list of typed data segments that lie one behind the other in a single growing buffer.
 * Each segment has a type, a length and a room, which is the length rounded up to a multiple of
 * four. The storage tests look at offsets, rooms and raw bytes through segmentBytes. The text
 * tests load DEV_ATTR elements with segmentsLoad, write them with segmentsWritten and often repeat
 * the round to show that the text is stable. The type sweeps rely on fillOneOfEach, where a
 * segment's index is its type less one.
 */
#include "DSPTestSupport.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "foundation/KTextConversions.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // With wholeRoom the padding behind the value is included, so a test can also check that it is
    // zero. A segment without a start gives an empty vector.
    Bytes segmentBytes (const KDeviceGenericParameterID& list, int index, bool wholeRoom = false)
    {
        const auto* start = list.KgetSegmentStart (index);
        const auto size = wholeRoom ? list.KgetSegmentRoom (index) : list.KgetSegmentLength (index);
        return start != nullptr ? Bytes (start, start + size) : Bytes();
    }

    juce::String segmentsWritten (const KDeviceGenericParameterID& list)
    {
        return KDSPTest::KwrittenText ([&list] (juce::OutputStream& s) { return list.KwriteDevAttrXML (s); });
    }

    // Loading replaces what the list held before. If the text does not parse, the list is left
    // alone and KparseElement has already reported the failure.
    void segmentsLoad (KDeviceGenericParameterID& list, const juce::String& children)
    {
        if (auto element = KDSPTest::KparseElement ("<DANTE_DEVICE>" + children + "</DANTE_DEVICE>"))
        {
            EXPECT_TRUE (list.KloadDevAttrXML (*element));
        }
    }

    // The value is escaped here, so cases can hold characters such as & as they are meant to be
    // read.
    juce::String segmentElement (int type, const char* value)
    {
        return "<DEV_ATTR T=\"" + juce::String (type) + "\" V=\"" + KUtility::KescapeXMLText (KTest::utf8 (value)) + "\"/>";
    }

    /** One segment of every type an append makes, in type order (index = type - 1). */
    void fillOneOfEach (KDeviceGenericParameterID& list)
    {
        const juce::uint8 raw[] = { 0x01, 0xab, 0xff };
        list.KaddBinaryData (raw, 3);
        list.KaddUInt8 (255);
        list.KaddUInt16 (0x1234);
        list.KaddUInt32 (std::numeric_limits<juce::uint32>::max());
        list.KaddUInt64 (std::numeric_limits<juce::uint64>::max());
        list.KaddInt8 (-128);
        list.KaddInt16 (-32768);
        list.KaddInt32 (std::numeric_limits<juce::int32>::min());
        list.KaddInt64 (std::numeric_limits<juce::int64>::min());
        list.KaddDouble (3.14159265358979);
        list.KaddBoolean (true);
        list.KaddString (KTest::utf8 ("Rack \"A\" & <B>"));
        list.KaddFloat (0.1f);
    }
}

TEST (DeviceGenericParameterID, ValuesLieLeastSignificantByteFirstInPaddedRooms)
{
    KDeviceGenericParameterID list;
    EXPECT_EQ (128u, list.KgetCapacity());
    EXPECT_EQ (0, list.KgetSegmentCount());

    EXPECT_EQ (0, list.KaddUInt16 (0x1234));
    // Two bytes of value and two of padding: 0x1234 is stored as 34 12 00 00.
    EXPECT_EQ ((Bytes { 0x34, 0x12, 0x00, 0x00 }), segmentBytes (list, 0, true));
    EXPECT_EQ (2u, list.KgetSegmentLength (0));
    EXPECT_EQ (4u, list.KgetSegmentRoom (0));
    EXPECT_EQ (4u, list.KgetUsedSize());

    EXPECT_EQ (1, list.KaddString ("Hello"));
    EXPECT_EQ ((Bytes { 'H', 'e', 'l', 'l', 'o', 0, 0, 0 }), segmentBytes (list, 1, true));
    // The second segment starts where the first one's room ends, at 4 and not at its length of 2.
    EXPECT_EQ (4, list.KgetSegmentStart (1) - list.KgetData());

    EXPECT_EQ (2, list.KaddInt64 (-2));
    // Two's complement: -2 is fe followed by seven ff bytes.
    EXPECT_EQ ((Bytes { 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff }), segmentBytes (list, 2, true));
    EXPECT_EQ (3, list.KaddBoolean (true));
    EXPECT_EQ ((Bytes { 1, 0, 0, 0 }), segmentBytes (list, 3, true));
    // A null source overrides the stated size of 5; the segment is still added and gets an index.
    EXPECT_EQ (4, list.KaddBinaryData (nullptr, 5)) << "no bytes give an empty segment";
    EXPECT_EQ (0u, list.KgetSegmentRoom (4));
    // The rooms add up to 4 + 8 + 8 + 4 + 0 = 24.
    EXPECT_EQ (24u, list.KgetUsedSize());
    EXPECT_EQ (K_GENERIC_DATA_BINARY, list.KgetSegmentType (4));
}

TEST (DeviceGenericParameterID, EveryValueReadsBackThroughItsOwnGetterOnly)
{
    KDeviceGenericParameterID list;
    fillOneOfEach (list);
    ASSERT_EQ (13, list.KgetSegmentCount());

    juce::uint8 u8 = 0; juce::uint16 u16 = 0; juce::uint32 u32 = 0; juce::uint64 u64 = 0;
    juce::int8 i8 = 0; juce::int16 i16 = 0; juce::int32 i32 = 0; juce::int64 i64 = 0;
    double d = 0; bool b = false; juce::String text; float f = 0;
    const juce::uint8* start = nullptr; juce::uint32 length = 0;

    // Pairs a getter with the one type it may read. The lambdas store into the variables above,
    // which are checked after the sweep.
    struct Operation { const char* label; int type; std::function<bool (KDeviceGenericParameterID&, int)> call; };
    const Operation operations[] = {
        { "get binary", 1, [&] (auto& l, int i) { return l.KgetBinaryData (i, start, length); } },
        { "get uint8", 2, [&] (auto& l, int i) { return l.KgetUInt8 (i, u8); } },
        { "get uint16", 3, [&] (auto& l, int i) { return l.KgetUInt16 (i, u16); } },
        { "get uint32", 4, [&] (auto& l, int i) { return l.KgetUInt32 (i, u32); } },
        { "get uint64", 5, [&] (auto& l, int i) { return l.KgetUInt64 (i, u64); } },
        { "get int8", 6, [&] (auto& l, int i) { return l.KgetInt8 (i, i8); } },
        { "get int16", 7, [&] (auto& l, int i) { return l.KgetInt16 (i, i16); } },
        { "get int32", 8, [&] (auto& l, int i) { return l.KgetInt32 (i, i32); } },
        { "get int64", 9, [&] (auto& l, int i) { return l.KgetInt64 (i, i64); } },
        { "get double", 10, [&] (auto& l, int i) { return l.KgetDouble (i, d); } },
        { "get boolean", 11, [&] (auto& l, int i) { return l.KgetBoolean (i, b); } },
        { "get string", 12, [&] (auto& l, int i) { return l.KgetString (i, text); } },
        { "get float", 13, [&] (auto& l, int i) { return l.KgetFloat (i, f); } },
    };

    for (const auto& op : operations)
    {
        SCOPED_TRACE (op.label);
        // Runs from one before the first segment to one past the last, so both out-of-range ends
        // are tried along with the wrong types.
        for (int index = -1; index <= list.KgetSegmentCount(); ++index)
            EXPECT_EQ (index == op.type - 1, op.call (list, index)) << index;
    }

    // Each getter was also refused at later indices after its success, so these checks show too
    // that a refused call leaves the output as it was. The start pointer refers to the list's own
    // buffer and holds only as long as the list is not changed.
    EXPECT_EQ ((Bytes { 0x01, 0xab, 0xff }), Bytes (start, start + length));
    EXPECT_EQ (255, u8);
    EXPECT_EQ (0x1234, u16);
    EXPECT_EQ (std::numeric_limits<juce::uint32>::max(), u32);
    EXPECT_EQ (std::numeric_limits<juce::uint64>::max(), u64);
    EXPECT_EQ (-128, i8);
    EXPECT_EQ (-32768, i16);
    EXPECT_EQ (std::numeric_limits<juce::int32>::min(), i32);
    EXPECT_EQ (std::numeric_limits<juce::int64>::min(), i64);
    EXPECT_EQ (3.14159265358979, d);
    EXPECT_TRUE (b);
    EXPECT_EQ (KTest::utf8 ("Rack \"A\" & <B>"), text);
    EXPECT_EQ (0.1f, f);
}

TEST (DeviceGenericParameterID, SettersOverwriteOnlyASegmentOfTheirType)
{
    const juce::uint8 raw[] = { 9, 8, 7, 6, 5 };
    // Pairs a setter with the one type it may overwrite. The binary and string cases also change
    // the segment's size, which the fixed-size ones cannot.
    struct Operation { const char* label; int type; std::function<bool (KDeviceGenericParameterID&, int)> call; };
    const Operation operations[] = {
        { "set binary", 1, [&] (auto& l, int i) { return l.KsetBinaryData (i, raw, 5); } },
        { "set uint8", 2, [] (auto& l, int i) { return l.KsetUInt8 (i, 7); } },
        { "set uint16", 3, [] (auto& l, int i) { return l.KsetUInt16 (i, 7); } },
        { "set uint32", 4, [] (auto& l, int i) { return l.KsetUInt32 (i, 7); } },
        { "set uint64", 5, [] (auto& l, int i) { return l.KsetUInt64 (i, 7); } },
        { "set int8", 6, [] (auto& l, int i) { return l.KsetInt8 (i, -7); } },
        { "set int16", 7, [] (auto& l, int i) { return l.KsetInt16 (i, -7); } },
        { "set int32", 8, [] (auto& l, int i) { return l.KsetInt32 (i, -7); } },
        { "set int64", 9, [] (auto& l, int i) { return l.KsetInt64 (i, -7); } },
        { "set double", 10, [] (auto& l, int i) { return l.KsetDouble (i, -7.5); } },
        { "set boolean", 11, [] (auto& l, int i) { return l.KsetBoolean (i, false); } },
        { "set string", 12, [] (auto& l, int i) { return l.KsetString (i, "seven"); } },
        { "set float", 13, [] (auto& l, int i) { return l.KsetFloat (i, -7.25f); } },
    };

    KDeviceGenericParameterID reference;
    fillOneOfEach (reference);
    // The text of an untouched list, against which each list is compared after its refused calls.
    const auto untouched = segmentsWritten (reference);

    for (const auto& op : operations)
    {
        SCOPED_TRACE (op.label);
        // A new list for each setter, so that a successful change does not carry over into the
        // next case.
        KDeviceGenericParameterID list;
        fillOneOfEach (list);

        for (int index = -1; index <= list.KgetSegmentCount(); ++index)
        {
            // The matching index is left out here because its call changes the list; it follows
            // once the refusals have been checked.
            if (index != op.type - 1)
            {
                EXPECT_FALSE (op.call (list, index)) << index;
            }
        }
        EXPECT_EQ (untouched, segmentsWritten (list)) << "a refused setter changes nothing";

        EXPECT_TRUE (op.call (list, op.type - 1));
        EXPECT_EQ (op.type, list.KgetSegmentType (op.type - 1));
        // The neighbours are compared by index and not by offset, since they may have moved. The
        // binary setter, for example, takes its segment from 3 bytes in a room of 4 to 5 bytes in
        // a room of 8, which shifts everything behind it by 4.
        for (int index = 0; index < list.KgetSegmentCount(); ++index)
        {
            if (index != op.type - 1)
            {
                EXPECT_EQ (segmentBytes (reference, index), segmentBytes (list, index)) << index;
            }
        }
    }

    KDeviceGenericParameterID list;
    fillOneOfEach (list);
    // Index 6 is the int16 segment of type 7 and index 12 the float of type 13. The value -7.25
    // has an exact binary form, so it can be compared directly.
    list.KsetInt16 (6, -7);
    list.KsetFloat (12, -7.25f);
    juce::int16 i16 = 0;
    float f = 0;
    EXPECT_TRUE (list.KgetInt16 (6, i16));
    EXPECT_TRUE (list.KgetFloat (12, f));
    EXPECT_EQ (-7, i16);
    EXPECT_EQ (-7.25f, f);
}

TEST (DeviceGenericParameterID, ReplacingBytesMovesTheSegmentsBehind)
{
    KDeviceGenericParameterID list;
    list.KaddString ("Hello");     // room 8
    list.KaddUInt32 (0xdeadbeef);  // behind it
    list.KaddString ("tail");

    // The room grows from 8 to 12, so both segments behind move up by 4 and the used size goes
    // from 16 to 20.
    EXPECT_TRUE (list.KsetString (0, "Hello you"));  // 9 bytes: room 12
    EXPECT_EQ (12u, list.KgetSegmentRoom (0));
    EXPECT_EQ (12, list.KgetSegmentStart (1) - list.KgetData());
    EXPECT_EQ ((Bytes { 'H', 'e', 'l', 'l', 'o', ' ', 'y', 'o', 'u', 0, 0, 0 }), segmentBytes (list, 0, true));
    juce::uint32 value = 0;
    EXPECT_TRUE (list.KgetUInt32 (1, value));
    EXPECT_EQ (0xdeadbeefu, value);
    EXPECT_EQ (20u, list.KgetUsedSize());

    // Shrinking closes the gap: 12 down to 4 moves the others back by 8 and leaves 4 + 4 + 4 = 12
    // bytes in use.
    EXPECT_TRUE (list.KsetString (0, "Hi"));         // back to room 4
    EXPECT_EQ (4, list.KgetSegmentStart (1) - list.KgetData());
    EXPECT_TRUE (list.KgetUInt32 (1, value));
    EXPECT_EQ (0xdeadbeefu, value);
    juce::String text;
    EXPECT_TRUE (list.KgetString (2, text));
    EXPECT_EQ ("tail", text);
    EXPECT_EQ (12u, list.KgetUsedSize());

    const juce::uint8 raw[] = { 1, 2 };
    EXPECT_FALSE (list.KsetBinaryData (0, raw, 2)) << "a text segment takes no raw bytes";
    // Segment 1 is a number and index 3 lies past the end; both are refused.
    EXPECT_FALSE (list.KsetString (1, "x"));
    EXPECT_FALSE (list.KsetString (3, "x"));
}

TEST (DeviceGenericParameterID, BufferGrowsInStepsOf128AndKeepsTheBytes)
{
    // The pattern i * 7 modulo 256 repeats only after 256 bytes, so a copy shifted by a few bytes
    // would not compare equal.
    Bytes big (300);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (juce::uint8) (i * 7);

    KDeviceGenericParameterID list;
    EXPECT_EQ (0, list.KaddBinaryData (big.data(), 300));
    // 300 bytes do not fit into 256, so the capacity is the next multiple of 128, which is 384.
    EXPECT_EQ (384u, list.KgetCapacity());
    EXPECT_EQ (big, segmentBytes (list, 0));

    // The last segment grows past the capacity, and one that comes from the buffer itself
    // is copied before the buffer is replaced.
    list.KaddUInt8 (1);
    // Used so far are 300 + 4 bytes; another 300 make 604, which asks for a capacity of 640. The
    // source pointer refers to the buffer that has to be replaced on the way.
    EXPECT_EQ (2, list.KaddBinaryData (list.KgetSegmentStart (0), 300));
    EXPECT_EQ (640u, list.KgetCapacity());
    EXPECT_EQ (big, segmentBytes (list, 2));
    const juce::uint8 small[] = { 1, 2 };
    EXPECT_EQ (3, list.KaddBinaryData (small, 2));
    // The last segment goes from a room of 4 to 300, so 608 bytes in use become 904 and the
    // capacity 1024. The source again lies in the buffer itself.
    EXPECT_TRUE (list.KsetBinaryData (3, list.KgetSegmentStart (0), 300));
    EXPECT_EQ (1024u, list.KgetCapacity());
    EXPECT_EQ (big, segmentBytes (list, 2));
    EXPECT_EQ (big, segmentBytes (list, 3));
    EXPECT_EQ (904u, list.KgetUsedSize());

    // Clearing keeps the capacity.
    list.KclearData();
    EXPECT_EQ (0, list.KgetSegmentCount());
    EXPECT_EQ (0u, list.KgetUsedSize());
    EXPECT_EQ (1024u, list.KgetCapacity());
}

TEST (DeviceGenericParameterID, GrowingCarriesACallersPosition)
{
    KDeviceGenericParameterID list;
    list.KaddUInt32 (0x01020304);
    // Points at the third byte of 04 03 02 01. The cast is needed because the start is given out
    // as const, while KgrowBuffer takes a position that it can re-aim.
    auto* position = const_cast<juce::uint8*> (list.KgetSegmentStart (0)) + 2;

    EXPECT_TRUE (list.KgrowBuffer (1000, position));
    EXPECT_EQ (1024u, list.KgetCapacity());
    // The position keeps its offset of 2 in the new buffer; the old address would no longer belong
    // to the list.
    EXPECT_EQ (list.KgetData() + 2, position);
    EXPECT_EQ (0x02, *position);

    EXPECT_TRUE (list.KgrowBuffer (10)) << "room enough: nothing to do";
    EXPECT_EQ (1024u, list.KgetCapacity());
    EXPECT_FALSE (list.KgrowBuffer (0xffffffffu)) << "beyond 2 GiB";
    EXPECT_EQ (1024u, list.KgetCapacity());
    // A size that cannot be held returns -1 instead of an index and adds no segment. The refusal
    // has to come before any copying, as the source has only 1024 bytes.
    EXPECT_EQ (-1, list.KaddBinaryData (list.KgetData(), 0xfffffff0u));
    EXPECT_EQ (1, list.KgetSegmentCount());
}

TEST (DeviceGenericParameterID, ResizingRefusesRoomsBeyondTheUsedBytes)
{
    KDeviceGenericParameterID list;
    list.KaddUInt32 (1);
    list.KaddUInt32 (2);

    // The arguments are the index, the old room and the new room. Segment 1 starts at 4, so an old
    // room of 8 would reach to 12 while only 8 bytes are in use.
    list.KresizeDataSegment (1, 8, 4);   // the segment has only 4 bytes behind its start
    list.KresizeDataSegment (2, 4, 8);   // no such segment
    list.KresizeDataSegment (-1, 4, 8);
    EXPECT_EQ (8u, list.KgetUsedSize());
    EXPECT_EQ (4, list.KgetSegmentStart (1) - list.KgetData());

    list.KresizeDataSegment (0, 4, 12);  // moves the second segment; its own room is the caller's
    // 8 bytes less the old room of 4 plus the new room of 12 give 16, and the second segment moves
    // from 4 to 12.
    EXPECT_EQ (16u, list.KgetUsedSize());
    EXPECT_EQ (12, list.KgetSegmentStart (1) - list.KgetData());
    juce::uint32 value = 0;
    EXPECT_TRUE (list.KgetUInt32 (1, value));
    EXPECT_EQ (2u, value);
}

TEST (DeviceGenericParameterID, WrittenElementsMatchTheGoldenFile)
{
    KDeviceGenericParameterID list;
    fillOneOfEach (list);
    // The segments from here on add edge cases to the one of each type: an empty block, a round
    // double, false and an empty string.
    list.KaddBinaryData (nullptr, 0);
    list.KaddDouble (100000.0); // six digits carry it: written as older files hold it
    list.KaddBoolean (false);
    list.KaddString ({});

    const auto text = segmentsWritten (list);
    // The comparison is exact, so a change in spacing, escaping or number format fails here.
    EXPECT_EQ (KDSPTest::KreadGolden ("DevAttr.xml"), text);

    // Read back, every value survives the save and the next save is the same.
    KDSPTest::KexpectWellFormed (text);
    KDeviceGenericParameterID copy;
    segmentsLoad (copy, text);
    EXPECT_EQ (list.KgetSegmentCount(), copy.KgetSegmentCount());
    for (int i = 0; i < list.KgetSegmentCount(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (list.KgetSegmentType (i), copy.KgetSegmentType (i));
        // Whole rooms are compared, so the padding has to come back as well as the value.
        EXPECT_EQ (segmentBytes (list, i, true), segmentBytes (copy, i, true));
    }
    EXPECT_EQ (text, segmentsWritten (copy));
}

TEST (DeviceGenericParameterID, EveryTypeCodeRoundTripsThroughItsText)
{
    // The value is the text read, written is the attribute text expected afterwards with its
    // escapes, and length and room describe the segment in between.
    struct Case { int type; const char* value; const char* written; juce::uint32 length; juce::uint32 room; };
    // A number out of range becomes 0 and is neither wrapped nor clamped: "300" as uint8 gives 0,
    // not 44 or 255. Only the exact text TRUE is true. Types 0, 14 and 20 keep their code but hold
    // no bytes. "Bühne & Co" takes 11 bytes because ü needs two in UTF-8. For a float, "1e40" is
    // too large and becomes inf, which must also read back.
    const Case cases[] = {
        { 0, "7", "", 0, 0 },
        { 1, "0a 0B c", "0a 0b 0c", 3, 4 },
        { 2, "255", "255", 1, 4 },
        { 2, "300", "0", 1, 4 },         // out of range: 0 (and a logged line)
        { 3, "-1", "0", 2, 4 },
        { 4, "4294967295", "4294967295", 4, 4 },
        { 4, "-1", "0", 4, 4 },
        { 5, "18446744073709551615", "18446744073709551615", 8, 8 },
        { 6, "-128", "-128", 1, 4 },
        { 6, "-129", "0", 1, 4 },
        { 7, "40000", "0", 2, 4 },
        { 8, "3000000000", "0", 4, 4 },
        { 9, "-9223372036854775808", "-9223372036854775808", 8, 8 },
        { 9, "99999999999999999999", "0", 8, 8 },
        { 9, " -42abc", "0", 8, 8 },
        { 10, "abc", "0", 8, 8 },
        { 10, "-2.5e-300", "-2.5e-300", 8, 8 },
        { 11, "true", "FALSE", 1, 4 },
        { 11, "TRUE", "TRUE", 1, 4 },
        { 12, "Bühne & Co", "Bühne &amp; Co", 11, 12 },
        { 13, "1e40", "inf", 4, 4 },
        { 13, "-3.25", "-3.25", 4, 4 },
        { 14, "anything", "", 0, 0 },
        { 20, "", "", 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + c.value);
        KDeviceGenericParameterID list;
        segmentsLoad (list, segmentElement (c.type, c.value));
        ASSERT_EQ (1, list.KgetSegmentCount());
        EXPECT_EQ (c.type, list.KgetSegmentType (0));
        EXPECT_EQ (c.length, list.KgetSegmentLength (0));
        EXPECT_EQ (c.room, list.KgetSegmentRoom (0));

        const auto text = segmentsWritten (list);
        // The layout is fixed down to the blanks: a line feed before the element, two blanks after
        // its name and one blank as its content.
        EXPECT_EQ ("\n<DEV_ATTR  T=\"" + juce::String (c.type) + "\" V=\"" + KTest::utf8 (c.written) + "\"> </DEV_ATTR>", text);
        KDSPTest::KexpectWellFormed (text);

        KDeviceGenericParameterID again;
        segmentsLoad (again, text);
        // A text that was corrected on the first reading must not change again on the second.
        EXPECT_EQ (text, segmentsWritten (again));
        EXPECT_EQ (segmentBytes (list, 0, true), segmentBytes (again, 0, true));
    }
}

// Every integer type reads a whole decimal number within its own range; any other text (a
// wrapped, clamped or malformed number) reads as 0 and is logged, never as another value.
TEST (DeviceGenericParameterID, IntegerTextsOutsideTheirTypeReadAsZeroAndAreLogged)
{
    // The code is the T attribute, and the limits are those for which KhostileIntegerTexts
    // supplies its texts.
    struct Type { int code; juce::int64 minValue, maxValue; };
    const Type types[] = {
        { 2, 0, 255 }, { 3, 0, 65535 }, { 4, 0, 4294967295LL }, { 6, -128, 127 }, { 7, -32768, 32767 },
        { 8, std::numeric_limits<juce::int32>::min(), std::numeric_limits<juce::int32>::max() },
        { 9, std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max() },
        { 5, 0, std::numeric_limits<juce::int64>::max() }, // unsigned 64 bits: the table's texts below 0 and beyond 64 bits (it adds no 2^63)
    };

    for (const auto& t : types)
    {
        for (const auto& text : KTest::KhostileIntegerTexts (t.minValue, t.maxValue))
        {
            SCOPED_TRACE (juce::String (t.code) + " \"" + text + "\"");
            // The capture has to exist before the load, since the line it looks for is logged
            // while reading.
            KTest::KLogCapture log (1);
            KDeviceGenericParameterID list;
            // The text goes into the attribute unescaped, so it must not contain quotes,
            // ampersands or angle brackets.
            segmentsLoad (list, "<DEV_ATTR T=\"" + juce::String (t.code) + "\" V=\"" + text + "\"/>");
            ASSERT_EQ (1, list.KgetSegmentCount());
            // Cuts out what stands between V= and the closing bracket, quotes included, so the
            // expected value is "0" with its quotes.
            EXPECT_EQ ("\"0\"", segmentsWritten (list).fromFirstOccurrenceOf ("V=", false, false).upToFirstOccurrenceOf (">", false, false));
            // The log must quote the rejected text itself, since the saved value no longer shows
            // what was there.
            EXPECT_TRUE (log.Kcontains ("Attribute V=\"" + text + "\" of DEV_ATTR")) << log.KgetText();
        }
    }
}

TEST (DeviceGenericParameterID, RawByteTextsKeepEmptyPiecesAsZeroBytes)
{
    struct Case { const char* value; Bytes bytes; };
    // Every single separator ends a piece, and an empty piece counts as 0. Three blanks between AB
    // and FF therefore give two zero bytes, and a lone blank gives two as well, while an empty
    // text has no bytes. In "0x1g2" the digits 0, 1 and 2 remain and make 0x12; "1234" keeps only
    // 0x34.
    const Case cases[] = {
        { "1 AB   FF", { 0x01, 0xab, 0x00, 0x00, 0xff } },
        { " ", { 0x00, 0x00 } },
        { "", {} },
        { "ff\tfe\r\nfd", { 0xff, 0xfe, 0x00, 0xfd } },
        { "0x1g2 zz 1234", { 0x12, 0x00, 0x34 } },  // no hex digit skipped, low 8 bits kept
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        KDeviceGenericParameterID list;
        // Tab, carriage return and line feed are written as character references because XML turns
        // the literal characters in an attribute into blanks.
        segmentsLoad (list, "<DEV_ATTR T=\"1\" V=\"" + juce::String (c.value).replace ("\t", "&#9;").replace ("\r", "&#13;").replace ("\n", "&#10;") + "\"/>");
        ASSERT_EQ (1, list.KgetSegmentCount());
        EXPECT_EQ (c.bytes, segmentBytes (list, 0));
    }
}

TEST (DeviceGenericParameterID, FloatingPointValuesSurviveEverySave)
{
    // Includes values such as 1/3 that 15 digits cannot carry, along with very small ones and both
    // ends of the range.
    const double doubles[] = { 3.14159265358979, 1.0 / 3.0, 0.1, 1e-300, -2.5, 123456.789, 1e22, 0.0,
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest() };
    // 16777217 is one more than 2^24 and has no float form; it is rounded before the list sees it,
    // so the rounded value is what must come back.
    const float floats[] = { 3.14159265f, 1.0f / 3.0f, 0.1f, -1e-30f, 16777217.0f, std::numeric_limits<float>::max() };

    KDeviceGenericParameterID list;
    for (auto d : doubles)
        list.KaddDouble (d);
    for (auto f : floats)
        list.KaddFloat (f);

    const auto text = segmentsWritten (list);
    EXPECT_TRUE (text.contains ("V=\"3.14159265358979\""));
    EXPECT_TRUE (text.contains ("V=\"0.1\"")) << "short values keep their old short text";

    KDeviceGenericParameterID copy;
    segmentsLoad (copy, text);
    // One index runs through both loops, because the floats were appended behind the doubles.
    int index = 0;
    for (auto d : doubles)
    {
        // Starts at -1, which is not in the table, so a getter that fails to store anything is
        // noticed.
        double value = -1;
        EXPECT_TRUE (copy.KgetDouble (index++, value));
        EXPECT_EQ (d, value);
    }
    for (auto f : floats)
    {
        float value = -1;
        EXPECT_TRUE (copy.KgetFloat (index++, value));
        EXPECT_EQ (f, value);
    }
    EXPECT_EQ (text, segmentsWritten (copy));
}

TEST (DeviceGenericParameterID, ReadingReplacesTheListWithTheDevAttrChildrenOnly)
{
    KDeviceGenericParameterID list;
    fillOneOfEach (list);

    // The element name matches in either case, while other elements and plain text are passed
    // over. The element without T still counts as a segment, so two of the four nodes remain.
    segmentsLoad (list, "<OTHER T=\"2\" V=\"1\"/><dev_attr T=\"3\" V=\"7\"/>text<DEV_ATTR V=\"5\"/>");
    ASSERT_EQ (2, list.KgetSegmentCount());
    EXPECT_EQ (K_GENERIC_DATA_UINT16, list.KgetSegmentType (0));
    EXPECT_EQ (0, list.KgetSegmentType (1)) << "a missing T reads 0";
    // All 4 bytes belong to the uint16; the segment of type 0 has no room.
    EXPECT_EQ (4u, list.KgetUsedSize());

    // An element without children empties the list instead of leaving the old segments.
    segmentsLoad (list, "");
    EXPECT_EQ (0, list.KgetSegmentCount());
    EXPECT_EQ ("", segmentsWritten (list));
}

TEST (DeviceGenericParameterID, CopyTakesCapacityAndSegments)
{
    KDeviceGenericParameterID source;
    Bytes big (200, 0x5a);
    source.KaddBinaryData (big.data(), 200);
    source.KaddString ("end");
    ASSERT_EQ (256u, source.KgetCapacity());

    KDeviceGenericParameterID copy;
    // The target starts with a segment of its own, which must be gone after the copy.
    copy.KaddUInt8 (1);
    copy.KcopyFrom (&source);
    EXPECT_EQ (256u, copy.KgetCapacity());
    EXPECT_EQ (source.KgetUsedSize(), copy.KgetUsedSize());
    EXPECT_EQ (segmentsWritten (source), segmentsWritten (copy));
    // 200 is already a multiple of four, so the string follows the block without padding.
    EXPECT_EQ (200, copy.KgetSegmentStart (1) - copy.KgetData());

    // Copying from null or from itself leaves the list as it is.
    copy.KcopyFrom (nullptr);
    copy.KcopyFrom (&copy);
    EXPECT_EQ (segmentsWritten (source), segmentsWritten (copy));

    KDeviceGenericParameterID small;
    // The capacity is taken over from the source too, so here it goes down from 256 to 128, unlike
    // KclearData, which keeps it.
    copy.KcopyFrom (&small);
    EXPECT_EQ (128u, copy.KgetCapacity());
    EXPECT_EQ (0, copy.KgetSegmentCount());
}

TEST (DeviceGenericParameterID, EveryFailedWriteEndsTheSaveWithFalse)
{
    KDeviceGenericParameterID list;
    fillOneOfEach (list);
    // The helper gets the complete text from a successful write as well as the writer itself.
    // KwriteDevAttrXML has to pass on the result of each write to the stream, because an ignored
    // one would let a cut-off save count as a success.
    KTest::KexpectEveryFailedWriteFails (segmentsWritten (list), [&list] (juce::OutputStream& s) { return list.KwriteDevAttrXML (s); });
}
