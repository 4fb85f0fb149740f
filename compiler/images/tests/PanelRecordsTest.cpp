#include "ImagesTestSupport.h"

#include "compiler/images/KCalvoriaMiniPanelConfig.h"
#include "compiler/images/KCalvoriaPanelConfig.h"
#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "compiler/images/KCalvoriaWebFileListConfig.h"
#include "compiler/images/KKelvanNetworkConfig.h"
#include "tests/support/KImageDecoder.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
    class MiniPanelConfig : public KImagesTest::KImagesFixture
    {
    protected:
        juce::File KminiPanelFile() const { return KcacheFile ("_MiniPanel.dat"); }
    };

    class PanelConfig : public KImagesTest::KImagesFixture {};

    /** One whole record, as a control bound to one parameter writes it. */
    bool writeRecord (KCalvoriaMiniPanelConfig& config, juce::uint64 device, juce::uint16 module, const juce::String& name,
                      juce::uint8 channel, juce::int32 value)
    {
        return config.KclearRecord() && config.KsetRecordDeviceID (device) && config.KsetRecordModule (module, 3, name)
               && config.KsetRecordAddress (channel, 0, 1) && config.KsetRecordValues (value, -value, 100, 0xfffffffe)
               && config.KsetRecordOption1 (1) && config.KsetRecordOption2 (0x80) && config.KnextRecord();
    }

    juce::MemoryBlock imageBytes (const KCalvoriaMiniPanelConfig& config)
    {
        juce::uint32 size = 0;
        const auto* data = config.KgetImageBuffer (size);
        return { data, size };
    }
}

TEST_F (MiniPanelConfig, RecordsFollowOneAnotherFromTheStart)
{
    KCalvoriaMiniPanelConfig config;
    ASSERT_TRUE (writeRecord (config, KImagesTest::kDeviceID, 0x0102, "CPU____0", 4, -5));
    ASSERT_TRUE (config.KclearRecord() && config.KnextRecord()); // a control without identifier
    ASSERT_TRUE (writeRecord (config, 7, 9, "LONGNAME10", 255, 2147483647));
    EXPECT_EQ (192u, config.KgetUsedLength());
    EXPECT_EQ (192u, config.KgetWritePosition());

    const auto image = imageBytes (config);
    ASSERT_EQ (1024u, image.getSize());
    const auto* bytes = static_cast<const juce::uint8*> (image.getData());
    EXPECT_EQ ("43 50 55 5f 5f 5f 5f 30 04", KImageDecoder::KhexText (bytes + 11, 9)); // the name fills 11 to 18
    EXPECT_EQ ("4c 4f 4e 47 4e 41 4d 45 ff", KImageDecoder::KhexText (bytes + 128 + 11, 9));

    const auto decoded = KImageDecoder::KdecodeMiniPanel (image.getData(), image.getSize());
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    ASSERT_EQ (3u, decoded.records.size());
    EXPECT_TRUE (decoded.records[1].blank);
    KImagesTest::KexpectGolden (decoded.listing, "mini_panel_records.txt");
}

TEST_F (MiniPanelConfig, ImageTakes240RecordsAndRefusesWritesOnceFull)
{
    KCalvoriaMiniPanelConfig config;
    for (int i = 1; i <= 239; ++i)
        ASSERT_TRUE (writeRecord (config, (juce::uint64) i, (juce::uint16) i, "GAIN", 0, i)) << i;
    EXPECT_FALSE (config.KisFull());
    ASSERT_TRUE (writeRecord (config, 240, 240, "GAIN", 0, 240)); // the 240th KnextRecord reaches 15360
    EXPECT_EQ (15360u, config.KgetWritePosition());
    EXPECT_TRUE (config.KisFull());

    const auto before = imageBytes (config);
    EXPECT_FALSE (config.KclearRecord());
    EXPECT_FALSE (config.KsetRecordDeviceID (1));
    EXPECT_FALSE (config.KsetRecordModule (1, 1, "X"));
    EXPECT_FALSE (config.KsetRecordAddress (1, 1, 1));
    EXPECT_FALSE (config.KsetRecordValues (1, 1, 1, 1));
    EXPECT_FALSE (config.KsetRecordOption1 (1));
    EXPECT_FALSE (config.KsetRecordOption2 (1));
    EXPECT_FALSE (config.KnextRecord());
    EXPECT_EQ (15360u, config.KgetUsedLength());
    EXPECT_EQ (before, imageBytes (config));

    const auto decoded = KImageDecoder::KdecodeMiniPanel (before.getData(), before.getSize());
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    EXPECT_EQ (240u, decoded.records.size());

    config.KresetRecords();
    EXPECT_FALSE (config.KisFull());
    EXPECT_EQ (0u, config.KgetUsedLength());
    EXPECT_EQ (0u, config.KgetWritePosition());
    juce::uint32 size = 0;
    const auto* data = config.KgetImageBuffer (size);
    EXPECT_EQ (0u, size);
    juce::MemoryBlock fill (15360, false);
    fill.fillWith (0xff);
    EXPECT_EQ (0, std::memcmp (fill.getData(), data, 15360));
}

TEST_F (MiniPanelConfig, UsedLengthIsRoundedUpToWholeKilobytes)
{
    struct Case { juce::uint32 used; juce::uint32 rounded; };
    for (const auto& c : { Case { 1025, 2048 }, Case { 1024, 1024 }, Case { 1, 1024 }, Case { 0, 0 }, Case { 15360, 15360 } })
    {
        SCOPED_TRACE (c.used);
        KCalvoriaMiniPanelConfig config;
        config.KsetDeviceID (KImagesTest::kDeviceID);
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE (writeRecord (config, 1, 1, "GAIN", 0, i));
        ASSERT_TRUE (config.KsetImageSize (c.used));

        juce::uint32 size = 0;
        const auto* data = config.KgetImageBuffer (size);
        EXPECT_EQ (c.rounded, size);
        EXPECT_EQ (juce::MD5 (data, c.rounded).toHexString(), config.KgenerateHash());
        EXPECT_EQ (config.KgenerateHash(), config.KgetHash());
        ASSERT_TRUE (config.KwriteToCacheFile());
        EXPECT_EQ ((juce::int64) c.rounded, KminiPanelFile().getSize());
        if (c.rounded > 1024)
        {
            EXPECT_EQ (0xff, data[1024]); // past the records
        }
    }
}

TEST_F (MiniPanelConfig, SizeBeyondTheImageIsRefused)
{
    KCalvoriaMiniPanelConfig config;
    ASSERT_TRUE (config.KsetImageSize (640));
    EXPECT_FALSE (config.KsetImageSize (15361));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMiniPanelConfig->KsetImageSize: image size too large :15361"));
    EXPECT_EQ (640u, config.KgetUsedLength());
    EXPECT_EQ (640u, config.KgetWritePosition());
}

TEST_F (MiniPanelConfig, CacheFileRoundTripAndOversizedFile)
{
    KCalvoriaMiniPanelConfig written;
    EXPECT_FALSE (written.KwriteToCacheFile());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMiniPanelConfig->KwriteToCacheFile: Cannot read, device ID 0"));
    EXPECT_FALSE (written.KloadFromCacheFile());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMiniPanelConfig->KloadFromCacheFile: Cannot load, device ID 0"));

    written.KsetDeviceID (KImagesTest::kDeviceID);
    EXPECT_FALSE (written.KloadFromCacheFile());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMiniPanelConfig->KloadFromCacheFile: File Not Found" + KminiPanelFile().getFullPathName()));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (writeRecord (written, 5, (juce::uint16) i, "GAIN", 0, i));
    ASSERT_TRUE (written.KwriteToCacheFile());

    // The image loaded into held more records before: none of them may remain.
    KCalvoriaMiniPanelConfig loaded;
    loaded.KsetDeviceID (KImagesTest::kDeviceID);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (writeRecord (loaded, 6, 6, "OLD", 0, i));
    ASSERT_TRUE (loaded.KloadFromCacheFile());
    EXPECT_EQ (1024u, loaded.KgetUsedLength());
    EXPECT_EQ (imageBytes (written), imageBytes (loaded));
    EXPECT_EQ (written.KgenerateHash(), loaded.KgenerateHash());

    const juce::MemoryBlock oversized (15361, true);
    KImagesTest::KwriteBytes (KminiPanelFile(), oversized.getData(), oversized.getSize());
    EXPECT_FALSE (loaded.KloadFromCacheFile());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMiniPanelConfig->KloadFromCacheFile: cache file size too large"));
    EXPECT_EQ (0u, loaded.KgetUsedLength());
}

TEST_F (MiniPanelConfig, ValuesSnapDownOntoTheirStepGrid)
{
    struct Case { juce::int32 value, upper, lower, step, expected; };
    const Case cases[] = {
        { 17, 100, 0, 5, 15 },
        { 15, 100, 0, 5, 15 },
        { -7, 10, -10, 4, -10 },
        { 0, 100, 0, 5, 0 },       // on the lower bound: unchanged
        { 100, 100, 0, 5, 100 },   // on the upper bound: unchanged
        { 150, 100, 0, 7, 150 },   // outside: unchanged
        { 17, 100, 0, KCalvoriaMiniPanelConfig::kNoStep, 17 },
        { 17, 100, 0, 0, 17 },     // no grid without a positive step
        { 17, 100, 0, -3, 17 },
        { 2147483000, 2147483647, -2147483647 - 1, 1000, 2147482352 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " step " + juce::String (c.step));
        EXPECT_EQ (c.expected, KCalvoriaMiniPanelConfig::KsnapValueToStep (c.value, c.upper, c.lower, c.step));
    }
}

TEST_F (PanelConfig, HashAndCacheFileCoverTheDocumentOnly)
{
    KCalvoriaPanelConfig config;
    const juce::String document ("<PANEL/>");
    auto* data = config.KallocateDataBuffer ((juce::uint32) document.length());
    std::copy (document.toRawUTF8(), document.toRawUTF8() + document.length(), data);
    const auto hash = config.KgenerateHash();
    EXPECT_EQ (juce::MD5 (document.toRawUTF8(), (size_t) document.length()).toHexString(), hash);

    auto* extra = config.KallocateExtraDataBuffer (3);
    std::fill (extra, extra + 3, (juce::uint8) 7);
    EXPECT_EQ (hash, config.KgenerateHash());
    juce::uint32 size = 0;
    EXPECT_EQ (extra, config.KgetExtraDataBuffer (size));
    EXPECT_EQ (3u, size);

    EXPECT_FALSE (config.KwriteToCacheFile());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaPanelConfig->KwriteToCacheFile: Cannot read, device ID 0"));
    config.KsetDeviceID (KImagesTest::kDeviceID);
    ASSERT_TRUE (config.KwriteToCacheFile());
    EXPECT_EQ (document, KcacheFile ("_Panel.xml").loadFileAsString());

    config.KreleaseExtraDataBuffer();
    config.KgetExtraDataBuffer (size);
    EXPECT_EQ (0u, size);
}

TEST_F (PanelConfig, PanelImagesAreNumberedFromOneAfterEveryClear)
{
    KCalvoriaPanelImageConfig images;
    EXPECT_EQ ("PanelImage_1", images.KaddPanelImage ("logo.png"));
    EXPECT_EQ ("PanelImage_2", images.KaddPanelImage ("floor.jpg"));
    EXPECT_EQ ("PanelImage_3", images.KaddPanelImage ("logo.png"));
    EXPECT_EQ (juce::StringArray ({ "logo.png", "floor.jpg", "logo.png" }), images.KgetImageList());

    images.KclearImageList();
    EXPECT_EQ ("PanelImage_1", images.KaddPanelImage ("other.png"));
}

TEST_F (PanelConfig, WebFilesAndFoldersKeepTheirTargets)
{
    KCalvoriaWebFileListConfig list;
    list.KaddFile ("project.conf", "../conf");
    list.KaddFile ("webserver.conf", "../conf");
    list.KaddFolder ("images", "../www/images");
    EXPECT_EQ (juce::StringArray ({ "project.conf", "webserver.conf" }), list.KgetFileNames());
    EXPECT_EQ (juce::StringArray ({ "../conf", "../conf" }), list.KgetFileTargets());
    EXPECT_EQ (juce::StringArray ({ "images" }), list.KgetFolderNames());
    EXPECT_EQ (juce::StringArray ({ "../www/images" }), list.KgetFolderTargets());

    list.KclearFileList();
    EXPECT_TRUE (list.KgetFileNames().isEmpty() && list.KgetFileTargets().isEmpty());
    EXPECT_TRUE (list.KgetFolderNames().isEmpty() && list.KgetFolderTargets().isEmpty());
}

TEST_F (PanelConfig, NetworkConfigurationPacksItsFieldsInOrder)
{
    KKelvanNetworkConfig config;
    EXPECT_EQ (juce::String::repeatedString ("00 ", 42) + "00", KImageDecoder::KhexText (config.KgetPackedBytes().data(), 43));

    config.currentIPAddress = { 192, 168, 1, 20 };
    config.currentSubnetMask = { 255, 255, 255, 0 };
    config.currentGateway = { 192, 168, 1, 1 };
    config.currentDHCP = 1;
    config.extraValue = { 8, 8, 4, 4 };
    config.newAddressValue1 = { KIPv4Bytes { 10, 0, 0, 5 }, KIPv4Bytes { 10, 1, 0, 5 } };
    config.newAddressValue2 = { KIPv4Bytes { 255, 0, 0, 0 }, KIPv4Bytes { 255, 255, 0, 0 } };
    config.newAddressValue3 = { KIPv4Bytes { 10, 0, 0, 1 }, KIPv4Bytes { 10, 1, 0, 1 } };
    config.newFlags = { 0, 1 };

    EXPECT_EQ ("c0 a8 01 14 ff ff ff 00 c0 a8 01 01 01 08 08 04 04 0a 00 00 05 0a 01 00 05 ff 00 00 00 ff ff 00 00 "
               "0a 00 00 01 0a 01 00 01 00 01",
               KImageDecoder::KhexText (config.KgetPackedBytes().data(), 43));
}
