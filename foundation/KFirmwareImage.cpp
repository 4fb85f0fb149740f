/*
 * Reads the trailer fields of a hexadecimal firmware image and writes two names into its records
 * in place. Stamping decodes all records into a zeroed working area, overwrites the name fields
 * there, then encodes everything back over the same characters with new check pairs. Decoding and
 * encoding must use the same digit order, or data outside the names would change. The image is
 * written only in the last loop, after all checks have passed.
 */
#include "foundation/KFirmwareImage.h"

#include "foundation/KTextConversions.h"

#include <vector>

namespace
{
    // One comparison covers both ends: 14 gives 0 and passes, 13 wraps to 4294967295 and fails.
    bool isAcceptedImageSize (juce::uint32 size)
    {
        // Unsigned on purpose: sizes below 14 wrap round to huge values and are refused too.
        return size - KUtility::kFirmwareTrailerLength <= KUtility::kMaxFirmwareImageSize - KUtility::kFirmwareTrailerLength;
    }

    // A character that is no hex digit counts as 0, so stamping writes it back as "0".
    juce::uint8 nibbleOf (juce::uint8 character)
    {
        if (character >= '0' && character <= '9')
            return (juce::uint8) (character - '0');
        if (character >= 'A' && character <= 'F')
            return (juce::uint8) (character - 'A' + 10);
        if (character >= 'a' && character <= 'f')
            return (juce::uint8) (character - 'a' + 10);
        return 0;
    }

    juce::uint8 digitOf (int nibble)
    {
        return (juce::uint8) "0123456789ABCDEF"[nibble & 0xF];
    }

    // Bytes after the end of a shorter name keep their decoded values, as no terminator or padding
    // is written.
    void copyName (std::vector<juce::uint8>& area, size_t offset, const juce::String& name)
    {
        // The names are plain ASCII; as many bytes as characters, clipped to the area.
        const auto* bytes = name.toRawUTF8();
        const auto count = juce::jmin ((size_t) name.length(), name.getNumBytesAsUTF8(), area.size() - offset);
        std::copy (bytes, bytes + count, area.begin() + (std::ptrdiff_t) offset);
    }
}

bool KUtility::KobtainFirmwareVersionFromBuffer (const juce::uint8* image, juce::uint32 size, juce::uint32& recordCount,
                                                 juce::uint32& recordLength, juce::uint32& firstCode,
                                                 juce::uint32& secondCode)
{
    if (image == nullptr || ! isAcceptedImageSize (size))
        return false;

    // Stays inside the buffer only because the size check above guarantees at least 14 characters.
    const auto* trailer = reinterpret_cast<const char*> (image + size - kFirmwareTrailerLength);
    const auto byteAt = [trailer] (int i) { return (juce::uint32) KconvertHexCharsToByte (trailer[i], trailer[i + 1]); };

    // Pairs "01" and "02" give 1 × 256 + 2 = 258.
    recordCount = byteAt (0) * 256 + byteAt (2);
    recordLength = byteAt (4) * 256 + byteAt (6);
    firstCode = byteAt (8);
    secondCode = byteAt (10);
    return true;
}

bool KUtility::KstampHexFirmwareImage (juce::uint8* image, juce::uint32 imageSize, int recordCount,
                                       juce::uint32 recordLength, const juce::String& firstName,
                                       const juce::String& secondName)
{
    if (image == nullptr || ! isAcceptedImageSize (imageSize) || recordCount < 0)
        return false;

    // Tested before the record length, so an image with no records succeeds whatever length its
    // trailer gives.
    if (recordCount == 0)
        return true;

    // The subtraction below is unsigned and would wrap for a length of 0 or 1.
    if (recordLength < 2)
        return false;

    // Every length below is checked against the image before a byte is read: the records
    // must end before the trailer starts. The decoded bytes are then fewer than half the
    // image, so they always fit the working area.
    const auto dataBytes = (size_t) (recordLength - 2) / 2;
    // Characters from one record to the next, check pair included: a length of 66 gives 32 data
    // bytes and a stride of 66.
    const auto stride = 2 * dataBytes + 2;
    const auto records = (size_t) recordCount;
    if (records * stride > (size_t) (imageSize - kFirmwareTrailerLength))
        return false;

    std::vector<juce::uint8> area (kMaxFirmwareImageSize, 0);
    jassert (records * dataBytes <= area.size());

    for (size_t r = 0; r < records; ++r)
    {
        const auto* characters = image + r * stride;
        auto* bytes = area.data() + r * dataBytes;
        for (size_t j = 0; j < dataBytes; ++j)
        {
            // The first character of pair j is the low half of byte j, the second the high half of
            // the byte j places from the record's end. With 4 data bytes, character 1 belongs to
            // byte 3. The two halves arrive in different passes, so they are merged with OR, which
            // relies on the area starting at zero.
            bytes[j] |= nibbleOf (characters[2 * j]);
            bytes[dataBytes - 1 - j] |= (juce::uint8) (nibbleOf (characters[2 * j + 1]) << 4);
        }
    }

    copyName (area, kFirmwareFirstNameOffset, firstName);
    // Written second, so it overwrites whatever part of a first name longer than 48 bytes reaches
    // into its field.
    copyName (area, kFirmwareSecondNameOffset, secondName);

    for (size_t r = 0; r < records; ++r)
    {
        auto* characters = image + r * stride;
        const auto* bytes = area.data() + r * dataBytes;
        int sum = 0;
        for (size_t j = 0; j < dataBytes; ++j)
        {
            characters[2 * j] = digitOf (bytes[j]);
            characters[2 * j + 1] = digitOf (bytes[dataBytes - 1 - j] >> 4);
            sum += characters[2 * j] + characters[2 * j + 1];
        }
        // The check pair is the low 8 bits of the sum of the character codes just written, not of
        // the decoded bytes: "4" and "1" give 52 + 49 = 101, or 0x65, stored as "65".
        characters[2 * dataBytes] = digitOf ((sum >> 4) & 0xF);
        characters[2 * dataBytes + 1] = digitOf (sum & 0xF);
    }
    return true;
}
