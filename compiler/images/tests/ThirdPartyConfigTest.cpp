/*
 * Checks the binary images of third-party control records in two layouts: Pembra with a two-byte
 * count, 1000 records at most and 131072 bytes in all, and Calvoria with a one-byte count, 100
 * records and 8192 bytes. The tests append records, fetch the buffer through configBytes, then
 * compare raw bytes at computed offsets or hand the buffer to the decoder of that layout, which
 * reports records and problems. Hash and cache file take in the whole buffer, including the part
 * that holds no records.
 */
#include "ImagesTestSupport.h"

#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "tests/support/KImageDecoder.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
    class ThirdPartyConfig : public KImagesTest::KImagesFixture {};

    // Takes the base class so that both layouts can share it. The call fills size, so read it only
    // afterwards.
    const juce::uint8* configBytes (const KDSPKelvan3rdPartyControlConfig& config, juce::uint32& size)
    {
        return config.KgetConfigBuffer (size);
    }

    // The static type of the config picks the overload and with it the decoder; a reference to the
    // base class would match neither.
    KImageDecoder::KThirdPartyConfig decode (const KDSPPembra3rdPartyControlConfig& config)
    {
        juce::uint32 size = 0;
        const auto* data = configBytes (config, size);
        return KImageDecoder::KdecodePembra3rdPartyConfig (data, size);
    }

    KImageDecoder::KThirdPartyConfig decode (const KDSPCalvoria3rdPartyControlConfig& config)
    {
        juce::uint32 size = 0;
        const auto* data = configBytes (config, size);
        return KImageDecoder::KdecodeCalvoria3rdPartyConfig (data, size);
    }

    // Exactly 33 bytes: the name field has no room for a terminator.
    const juce::String kFullName ("Main_Zone_Gain_Control_Left_Room1");
}

TEST_F (ThirdPartyConfig, PembraRecordsCarryNameRangeAndTarget)
{
    ASSERT_EQ (33, kFullName.length());
    KDSPPembra3rdPartyControlConfig config;
    ASSERT_TRUE (config.KwritePembraNextConfigValue (kFullName, 1, 2, 1, 10, -10, 100, "/DSP/PEMGAIN_/10/3/0/0/1"));
    // Both texts are too long here: the name runs 9 characters past its 33, and the target has 5 +
    // 70 = 75 characters, of which 64 come back. The lowest int is written as a subtraction
    // because the literal 2147483648 does not fit an int.
    ASSERT_TRUE (config.KwritePembraNextConfigValue (kFullName + "_and_more", 0x80, 0, 0, 1, -2147483647 - 1, 2147483647,
                                                     "/DSP/" + juce::String::repeatedString ("T", 70)));
    EXPECT_EQ (2u, config.KgetNumOfConfig());

    juce::uint32 size = 0;
    const auto* bytes = configBytes (config, size);
    ASSERT_EQ (131072u, size);
    EXPECT_EQ ("00 02", KImageDecoder::KhexText (bytes, 2));
    // Reading starts at the last byte of the first name, after the two count bytes and 32 name
    // bytes: 31 is the character '1'. The arguments 1, 2, 1 follow as single bytes, then 10, -10
    // and 100 as big-endian 32-bit values, and 2f is the '/' that opens the target, with no gap
    // after the name.
    EXPECT_EQ ("31 01 02 01 00 00 00 0a ff ff ff f6 00 00 00 64 2f", KImageDecoder::KhexText (bytes + 2 + 32, 17));

    const auto decoded = decode (config);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    ASSERT_EQ (2u, decoded.records.size());
    EXPECT_EQ (kFullName, decoded.records[1].name);
    EXPECT_EQ (64, decoded.records[1].target.length());
    KImagesTest::KexpectGolden (decoded.listing, "pembra_3rdparty.txt");
}

TEST_F (ThirdPartyConfig, PembraImageTakes1000Records)
{
    KDSPPembra3rdPartyControlConfig config;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (config.KwritePembraNextConfigValue ("C" + juce::String (i), 0, 0, 0, 1, 0, 1, "/DSP/X/1/0/0/0/0")) << i;
    EXPECT_FALSE (config.KwritePembraNextConfigValue ("one more", 0, 0, 0, 1, 0, 1, "/DSP/X"));
    EXPECT_TRUE (log.Kcontains ("KDSPPembra3rdPartyControlConfig->KwritePembraNextConfigValue: reached max number of 3rd Party control config :1000"));
    EXPECT_EQ (1000u, config.KgetNumOfConfig());

    juce::uint32 size = 0;
    const auto* bytes = configBytes (config, size);
    // Records are 128 bytes apart after the count, so the last one, index 999, starts at 2 +
    // 127872 = 127874. Its name begins with 'C', so the refused "one more" has not overwritten it.
    EXPECT_EQ ('C', bytes[2 + 999 * 128]);
    const auto decoded = decode (config);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n"); // 0xFF from 2 + 128000 on
    EXPECT_EQ (1000u, decoded.records.size());
}

TEST_F (ThirdPartyConfig, CalvoriaImageTakes100RecordsWithTheirAddresses)
{
    KDSPCalvoria3rdPartyControlConfig config;
    ASSERT_TRUE (config.KwriteCalvoriaNextConfigValue (kFullName, 3, 1, 2, 100, -10, 10, 0x0102, 3, 4, 0x05060708));
    // Starts at 1 because the record above has index 0. The index doubles as the module ID, so
    // record 99 must decode with module ID 99.
    for (int i = 1; i < 100; ++i)
        ASSERT_TRUE (config.KwriteCalvoriaNextConfigValue ("N" + juce::String (i), 0, 0, 0, 1, 0, 1, (juce::uint32) i, 0, 0, 1)) << i;

    EXPECT_FALSE (config.KwriteCalvoriaNextConfigValue ("one more", 0, 0, 0, 1, 0, 1, 1, 0, 0, 1));
    EXPECT_TRUE (log.Kcontains ("KDSPCalvoria3rdPartyControlConfig->KwriteCalvoriaNextConfigValue: reached max number of 3rd Party control config :100"));
    EXPECT_EQ (100u, config.KgetNumOfConfig());

    juce::uint32 size = 0;
    const auto* bytes = configBytes (config, size);
    ASSERT_EQ (8192u, size);
    // 0x64 is 100: the refused call has not raised the count byte.
    EXPECT_EQ ("64", KImageDecoder::KhexText (bytes, 1));
    // Skips the count byte and the first 40 bytes of record 0. Six big-endian 32-bit values
    // follow: -10, 10, 0x0102, 3, 4 and 0x05060708. The unequal bytes would expose a swapped
    // order.
    EXPECT_EQ ("ff ff ff f6 00 00 00 0a 00 00 01 02 00 00 00 03 00 00 00 04 05 06 07 08", KImageDecoder::KhexText (bytes + 1 + 40, 24));

    const auto decoded = decode (config);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    EXPECT_EQ (kFullName, decoded.records[0].name);
    EXPECT_EQ (99u, decoded.records[99].moduleID);
}

TEST_F (ThirdPartyConfig, CalvoriaRecordsDecode)
{
    KDSPCalvoria3rdPartyControlConfig config;
    ASSERT_TRUE (config.KwriteCalvoriaNextConfigValue ("Zone 1 level", 0, 0, 1, 10, -800, 120, 12, 0, 0, 1));
    ASSERT_TRUE (config.KwriteCalvoriaNextConfigValue ("Zone 1 mute", 1, 0, 0, 1, 0, 1, 12, 0, 0, 2));
    const auto decoded = decode (config);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    KImagesTest::KexpectGolden (decoded.listing, "calvoria_3rdparty.txt");
}

TEST_F (ThirdPartyConfig, HashCoversTheWholeBufferAndResetEmptiesIt)
{
    KDSPPembra3rdPartyControlConfig first;
    KDSPPembra3rdPartyControlConfig second;
    for (auto* config : { &first, &second })
        ASSERT_TRUE (config->KwritePembraNextConfigValue ("Gain", 0, 0, 0, 1, 0, 1, "/DSP/X/1/0/0/0/0"));

    juce::uint32 size = 0;
    const auto* bytes = configBytes (first, size);
    EXPECT_EQ (juce::MD5 (bytes, size).toHexString(), first.KgenerateHash());
    // Equal hashes need every byte to agree, so the area behind the single record must be filled
    // alike in both objects.
    EXPECT_EQ (first.KgenerateHash(), second.KgenerateHash());

    // Sets an ID so that the reset has one to clear besides the record.
    first.KsetDeviceID (KImagesTest::kDeviceID);
    first.KresetConfig();
    EXPECT_EQ (0u, first.KgetDeviceID());
    EXPECT_EQ (0u, first.KgetNumOfConfig());
    const auto decoded = decode (first);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    EXPECT_EQ (0u, decoded.count);
}

TEST_F (ThirdPartyConfig, CacheFileHoldsTheWholeBuffer)
{
    KDSPCalvoria3rdPartyControlConfig config;
    ASSERT_TRUE (config.KwriteCalvoriaNextConfigValue ("Gain", 0, 0, 0, 1, 0, 1, 1, 0, 0, 1));
    // The refusal comes from the missing ID alone: the same config is written once the ID is set.
    EXPECT_FALSE (config.KwriteToCacheFile());
    EXPECT_TRUE (log.Kcontains ("KDSPKelvan3rdPartyControlConfig->KwriteToCacheFile: Cannot read, device ID 0"));

    config.KsetDeviceID (KImagesTest::kDeviceID);
    ASSERT_TRUE (config.KwriteToCacheFile());
    juce::uint32 size = 0;
    const auto* bytes = configBytes (config, size);
    // One record is enough to show that the file is not cut down to the used part.
    EXPECT_EQ (juce::MemoryBlock (bytes, size), KImagesTest::KreadBytes (KcacheFile ("_3rdParty.dat")));
}
