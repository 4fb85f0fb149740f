/*
 * Checks that a firmware file's boot ID is returned only when the file's checksum holds, and that
 * 0 stands for every failure. A file starts with a four-byte CRC-32, high byte first, over all
 * that follows it; the next two bytes are the boot ID, also high byte first.
 */
#include "discovery/KFirmwareFileBootID.h"
#include "discovery/tests/KFirmwareFixtures.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

TEST (FirmwareFileBootID, BootIDIsReadOnlyBehindAMatchingCRC)
{
    KTest::KTemporaryFolder folder;
    const auto path = [&folder] (const char* name) { return folder.KgetFolder().getChildFile (name).getFullPathName(); };

    // python3's zlib writes the CRC-32 of every file but the damaged ones; c8ac3c01 is its CRC-32
    // of 61 24, stored little-endian.
    KFirmwareFixtures::Kbuild ({ "crcfile", path ("six.bin"), "6124", ";",
                                 "crcfile", path ("recovery.bin"), "5021000000050102030405", ";",
                                 "crcfile", path ("changed.bin"), "5021000000050102030405", ";",
                                 "bytes", path ("little-endian.bin"), "c8ac3c016124", ";",
                                 "bytes", path ("five.bin"), "0000000061", ";",
                                 "bytes", path ("empty.bin"), "-" });

    // One byte after the header changed after the CRC was written.
    juce::MemoryBlock changed;
    ASSERT_TRUE (juce::File (path ("changed.bin")).loadFileAsData (changed));
    // Index 10 is past the four CRC bytes and six bytes into the data, where 01 becomes 00. The
    // boot ID at indexes 4 and 5 stays intact, so only the CRC can reject the file.
    changed[10] = (char) (changed[10] ^ 0x01);
    ASSERT_TRUE (juce::File (path ("changed.bin")).replaceWithData (changed.getData(), changed.getSize()));

    struct Case { const char* what; juce::String path; juce::uint16 bootID; };
    // Six bytes are the shortest valid file. The relative path names a file that exists in the
    // temporary folder, yet gives 0 without that folder.
    const Case cases[] = {
        { "header alone", path ("six.bin"), 0x6124 },
        { "recovery file", path ("recovery.bin"), 0x5021 },
        { "byte changed after the header", path ("changed.bin"), 0 },
        { "CRC stored little-endian", path ("little-endian.bin"), 0 },
        { "shorter than the header", path ("five.bin"), 0 },
        { "empty file", path ("empty.bin"), 0 },
        { "missing file", path ("missing.bin"), 0 },
        { "folder", folder.KgetFolder().getFullPathName(), 0 },
        { "empty path", {}, 0 },
        { "relative path", "six.bin", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.bootID, KUtility::KreadFirmwareFileBootID (c.path));
    }
}
