/*
 * Checks the two steps a hex firmware image goes through: KobtainFirmwareVersionFromBuffer reads
 * counts and codes from its last 14 characters, and KstampHexFirmwareImage rewrites the records in
 * front of them in place. The helpers build images as text, records first and a trailer last, and
 * turn the result back into text for comparison. What the reader finds is what a caller hands on
 * to the stamping, so the later tests pair images with values that do not fit them and expect a
 * refusal that leaves the image as it was.
 */
#include "foundation/KFirmwareImage.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
    using Image = std::vector<juce::uint8>;

    // Makes the 14 characters of a trailer: four hex digits each for the record count and length,
    // two for each code, then 00. Count and length must stay within 65535 and the codes within
    // 255, since a wider value would lengthen the text and shift the fields. For 16 and 66 the
    // result is 00100042010200.
    std::string trailer (unsigned recordCount, unsigned recordLength, unsigned first = 1, unsigned second = 2)
    {
        char text[32];
        std::snprintf (text, sizeof text, "%04X%04X%02X%02X00", recordCount, recordLength, first, second);
        return text;
    }

    Image imageOf (const std::string& text) { return Image (text.begin(), text.end()); }

    std::string imageText (const Image& image) { return std::string (image.begin(), image.end()); }

    // Index counts from 0 and the records must share one length; substr throws when the index lies
    // past the end of the image.
    std::string record (const Image& image, size_t index, size_t length)
    {
        return imageText (image).substr (index * length, length);
    }

    struct Trailer
    {
        // 777 stands for an output that was not written, which is how a refused read is seen to
        // leave them alone.
        juce::uint32 recordCount = 777, recordLength = 777, firstCode = 777, secondCode = 777;

        // The size is passed apart from the image, so that a test can announce fewer bytes than
        // the buffer holds.
        bool read (const Image& image, size_t size)
        {
            return KUtility::KobtainFirmwareVersionFromBuffer (image.data(), (juce::uint32) size, recordCount, recordLength,
                                                               firstCode, secondCode);
        }
    };
}

TEST (FirmwareImage, TrailerSizeLimits)
{
    Image image (KUtility::kMaxFirmwareImageSize + 1, '0');

    struct Case { size_t size; bool accepted; };
    // A trailer alone has 14 characters, so an image without records can still be read. The upper
    // limit is spelled out as a number, so that a moved limit fails here.
    const Case cases[] = { { 0, false }, { 13, false }, { 14, true }, { 1000, true },
                           { 2101262, true }, { 2101263, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        Trailer t;
        EXPECT_EQ (c.accepted, t.read (image, c.size));
        if (! c.accepted)
        {
            EXPECT_TRUE (t.recordCount == 777 && t.recordLength == 777 && t.firstCode == 777 && t.secondCode == 777)
                << "outputs untouched";
        }
    }

    Trailer t;
    // The size of 100 is within the limits, which leaves the null buffer as the reason for the
    // refusal.
    EXPECT_FALSE (KUtility::KobtainFirmwareVersionFromBuffer (nullptr, 100, t.recordCount, t.recordLength, t.firstCode,
                                                               t.secondCode));
    EXPECT_EQ (777u, t.recordCount);
}

TEST (FirmwareImage, TrailerFields)
{
    struct Case { std::string text; juce::uint32 count, length, first, second; };
    // In the third case 0G10 reads as 0010, which is 16, zz42 as 0042, which is 66, and -1 and x2
    // as 01 and 02. The last case has 18 characters, so its fields start at offset 4.
    const Case cases[] = {
        { "00100042010200", 16, 66, 1, 2 },
        { "00ff00aaBbcD99", 255, 170, 0xBB, 0xCD },     // lower-case digits read like upper case
        { "0G10zz42-1x2ZZ", 16, 66, 1, 2 },             // a character that is no hex digit counts as 0
        { "FFFFFFFFFFFFFF", 65535, 65535, 255, 255 },
        { "2163" "001000420102XY", 16, 66, 1, 2 },     // only the last 14 characters count, the last two unread
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto image = imageOf (c.text);
        Trailer t;
        ASSERT_TRUE (t.read (image, image.size()));
        EXPECT_EQ (c.count, t.recordCount);
        EXPECT_EQ (c.length, t.recordLength);
        EXPECT_EQ (c.first, t.firstCode);
        EXPECT_EQ (c.second, t.secondCode);
    }
}

TEST (FirmwareImage, StampNormalisesDigitsAndRecomputesCheckPairs)
{
    struct Case { std::string records; unsigned length; std::string expected; };
    // The last two characters of a record are the sum of the character codes of the digits before
    // them, taken after the change to upper case: '2' and '1' give 0x32 + 0x31 = 0x63, 'B' and 'A'
    // give 0x42 + 0x41 = 0x83.
    const Case cases[] = {
        { "2163", 4, "2163" },                 // byte 0x12: low nibble first, then the high one
        { "ba00", 4, "BA83" },                 // byte 0xAB, lower case in, wrong check pair out
        { "2341ca", 6, "2341CA" },             // bytes 0x12 0x34: 2, 3, 4, 1
        { "zz00", 4, "0060" },                 // no hex digit: 0
        { "2163ba00", 4, "2163BA83" },         // two records
        { "21XYba00", 4, "2163BA83" },         // check pairs are not read
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.records);
        const auto recordCount = (unsigned) (c.records.size() / c.length);
        auto image = imageOf (c.records + trailer (recordCount, c.length));

        ASSERT_TRUE (KUtility::KstampHexFirmwareImage (image.data(), (juce::uint32) image.size(), (int) recordCount,
                                                       c.length, "BASE", "BASE"));
        EXPECT_EQ (c.expected + trailer (recordCount, c.length), imageText (image)) << "records before 16384 take no name";
    }
}

TEST (FirmwareImage, NamesLandAtTheirDecodedOffsets)
{
    // Records of two data bytes: record r holds decoded bytes 2r and 2r + 1, so the first name
    // starts in record 8192 and the second in record 8216.
    constexpr unsigned recordLength = 6, recordCount = 8300;
    std::string records;
    // The check pair goes in as 00, so the C0 expected of records without a name, four times 0x30,
    // shows that they were stamped as well.
    for (unsigned r = 0; r < recordCount; ++r)
        records += "000000";
    const auto tail = trailer (recordCount, recordLength);

    struct Case { juce::String first, second; std::vector<std::pair<size_t, std::string>> expected; };
    // The names start at decoded bytes 16384 and 16432, which leaves 48 bytes for the first. Fifty
    // X reach byte 16433 and fill record 8216; Y, 0x59, then replaces its first byte, giving 9, 5,
    // 8, 5 and the pair 0x39 + 0x35 + 0x38 + 0x35 = 0xDB.
    const Case cases[] = {
        // "AB": 0x41 0x42 gives 1, 4, 2, 4; "CD": 0x43 0x44 gives 3, 4, 4, 4.
        { "AB", "CD", { { 8191, "0000C0" }, { 8192, "1424CB" }, { 8193, "0000C0" }, { 8216, "3444CF" }, { 8217, "0000C0" } } },
        // A first name of 50 bytes runs into the second field; the second name then overwrites
        // its first byte only.
        { juce::String::repeatedString ("X", 50), "Y",
          { { 8192, "8585DA" }, { 8215, "8585DA" }, { 8216, "9585DB" }, { 8217, "0000C0" } } },
        { "", "", { { 8192, "0000C0" }, { 8216, "0000C0" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.first + " / " + c.second);
        auto image = imageOf (records + tail);
        ASSERT_TRUE (KUtility::KstampHexFirmwareImage (image.data(), (juce::uint32) image.size(), (int) recordCount,
                                                       recordLength, c.first, c.second));
        for (const auto& [index, text] : c.expected)
            EXPECT_EQ (text, record (image, index, recordLength)) << "record " << index;
        EXPECT_EQ (tail, imageText (image).substr (recordCount * recordLength)) << "trailer untouched";
    }
}

TEST (FirmwareImage, TrailerValuesThatDoNotFitTheImageAreRefusedWithTheImageUnchanged)
{
    const std::string records66 (10 * 66, '7');

    struct Case { const char* why; std::string text; int recordCount; juce::uint32 recordLength; bool accepted; };
    // Ten records of 66 take 660 characters, while 16 would need 1056. The product of the largest
    // values, 4294836225, fits 32 unsigned bits but no signed int, so that case covers the size
    // arithmetic too.
    const Case cases[] = {
        { "truncated: 16 records announced, 10 present", records66 + trailer (16, 66), 16, 66, false },
        { "records exactly up to the trailer", records66 + trailer (10, 66), 10, 66, true },
        { "one character short of the trailer", records66.substr (1) + trailer (10, 66), 10, 66, false },
        { "record length 0", records66 + trailer (10, 0), 10, 0, false },
        { "record length 1", records66 + trailer (10, 1), 10, 1, false },
        { "largest trailer values", records66 + trailer (65535, 65535), 65535, 65535, false },
        { "negative record count", records66 + trailer (10, 66), -1, 66, false },
        { "no records", records66 + trailer (0, 66), 0, 66, true },
        { "image shorter than a trailer", "0001000401", 1, 4, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        auto image = imageOf (c.text);
        const auto before = image;
        EXPECT_EQ (c.accepted, KUtility::KstampHexFirmwareImage (image.data(), (juce::uint32) image.size(), c.recordCount,
                                                                 c.recordLength, "NAME", "NAME"));
        // An accepted stamp may rewrite check pairs, so the image is compared only after a refusal
        // or when there is no record to rewrite.
        if (! c.accepted || c.recordCount == 0)
        {
            EXPECT_EQ (before, image);
        }
    }

    EXPECT_FALSE (KUtility::KstampHexFirmwareImage (nullptr, 100, 1, 4, "A", "B"));

    // One record of 4 characters would fit, so the size of the image is what gets it refused.
    Image oversize (KUtility::kMaxFirmwareImageSize + 1, '0');
    EXPECT_FALSE (KUtility::KstampHexFirmwareImage (oversize.data(), (juce::uint32) oversize.size(), 1, 4, "A", "B"));
}

TEST (FirmwareImage, TruncatedFileReadsItsTrailerButIsNotStamped)
{
    // The reader looks at the trailer only (the "*.img" files carry versions there); the
    // caller's next step, the stamping, is where records that are not there are refused.
    auto image = imageOf (std::string (5 * 66, 'A') + trailer (16, 66));
    Trailer t;
    ASSERT_TRUE (t.read (image, image.size()));
    EXPECT_EQ (16u, t.recordCount);
    EXPECT_FALSE (KUtility::KstampHexFirmwareImage (image.data(), (juce::uint32) image.size(), (int) t.recordCount,
                                                    t.recordLength, "BASE", "BASE"));
}
