#pragma once

#include <juce_core/juce_core.h>

/** The hexadecimal firmware image of the USB-serial boot console: records of hex digits with
    two check characters each, then a 14-character trailer. Pure functions on the caller's
    buffer; any thread; nothing is logged. */
namespace KUtility
{
    /** Length of the trailer at the end of every image. */
    inline constexpr juce::uint32 kFirmwareTrailerLength = 14;

    /** Largest image: the trailer plus 2,101,248 characters. Also the size of the decoded
        working area while the names are written. */
    inline constexpr juce::uint32 kMaxFirmwareImageSize = 2101262;

    /** Byte offsets of the two name fields in the decoded image, 48 bytes apart. */
    inline constexpr juce::uint32 kFirmwareFirstNameOffset = 16384;
    inline constexpr juce::uint32 kFirmwareSecondNameOffset = 16432;

    /** Reads the trailer (the last 14 characters, as hex pairs; a character that is no hex
        digit counts as 0): record count and record length (16 bits each, most significant
        byte first), then the first and the second code (8 bits each); the last two
        characters are not read. False, with no output written, for a null image or a size
        outside 14 to 2,101,262. Whether the records fit is left to KstampHexFirmwareImage:
        other images (the "*.img" files) carry version numbers in the same places. */
    bool KobtainFirmwareVersionFromBuffer (const juce::uint8* image, juce::uint32 size, juce::uint32& recordCount,
                                           juce::uint32& recordLength, juce::uint32& firstCode,
                                           juce::uint32& secondCode);

    /** Writes the two names (as many bytes as they have characters, no terminator) at the
        name offsets of the decoded image and re-encodes every record in place: digits in
        upper case, a fresh check pair per record; the trailer is left as it is.

        recordCount and recordLength are the trailer's values, taken from a file, so they are
        checked first: false, with the image unchanged, for a null image, a size outside 14 to
        2,101,262, a negative record count, a record length below 2 or records that run past
        the start of the trailer. True when the image was stamped (also for 0 records). */
    bool KstampHexFirmwareImage (juce::uint8* image, juce::uint32 imageSize, int recordCount, juce::uint32 recordLength,
                                 const juce::String& firstName, const juce::String& secondName);
}
