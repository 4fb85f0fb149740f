/*
 * Exercises a schematic image: a byte buffer with a device ID, an info text, a project value and a
 * device ID list, which travels to a cache file and back. The tests put text into the buffer with
 * fillSchematic, set the device ID that selects the file, then write or load and compare bytes. A
 * non-zero device ID has to be set before either file operation.
 */
#include "ImagesTestSupport.h"

#include "compiler/images/KDSPKelvanSchematic.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
    class SchematicImage : public KImagesTest::KImagesFixture
    {
    protected:
        juce::File KschematicFile (juce::uint64 deviceID = KImagesTest::kDeviceID) const
        {
            return KcacheFile ("_Schematic.xml", deviceID);
        }
    };

    // Sizes the buffer by UTF-8 bytes, not characters, and copies no terminating null, so
    // KgetDataSize gives exactly the byte count of the text: "data" gives 4.
    void fillSchematic (KDSPKelvanSchematic& schematic, const juce::String& text)
    {
        auto* data = schematic.KallocateDataBuffer ((juce::uint32) text.getNumBytesAsUTF8());
        std::copy (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8(), data);
    }
}

TEST_F (SchematicImage, NewImageHoldsTheProjectDefaults)
{
    KDSPKelvanSchematic schematic;
    EXPECT_EQ (0u, schematic.KgetDeviceID());
    EXPECT_EQ ("", schematic.KgetInfoText());
    EXPECT_EQ (1000, schematic.KgetProjectValue());
    EXPECT_TRUE (schematic.KgetDeviceIDList().isEmpty());
    EXPECT_EQ (0u, schematic.KgetDataSize());

    // No data hashes as the MD5 of no bytes.
    EXPECT_EQ ("d41d8cd98f00b204e9800998ecf8427e", schematic.KgenerateHash());

    schematic.KsetDeviceID (KImagesTest::kDeviceID, "1700000000000", 7);
    schematic.KsetDeviceIDList ({ 1, KImagesTest::kDeviceID });
    EXPECT_EQ ("1700000000000", schematic.KgetInfoText());
    EXPECT_EQ (7, schematic.KgetProjectValue());
    EXPECT_EQ (2, schematic.KgetDeviceIDList().size());
}

TEST_F (SchematicImage, DocumentSurvivesWriteAndLoadAndIsHashedByTheCaller)
{
    const juce::String document ("<?xml version=\"1.0\"?>\n<SCHEMATIC NAME=\"Hall\"/>\n");
    KDSPKelvanSchematic written;
    written.KsetDeviceID (KImagesTest::kDeviceID, "1700000000000", 1000);
    fillSchematic (written, document);
    const auto hash = written.KgenerateHash();
    EXPECT_EQ (juce::MD5 (document.toRawUTF8(), document.getNumBytesAsUTF8()).toHexString(), hash);
    ASSERT_TRUE (written.KwriteToCacheFile());
    EXPECT_EQ (document, KschematicFile().loadFileAsString());

    KDSPKelvanSchematic loaded;
    loaded.KsetDeviceID (KImagesTest::kDeviceID, "", 1000);
    // The stale text has another length than the file, which shows that loading replaces both
    // contents and size.
    fillSchematic (loaded, "older document");
    ASSERT_TRUE (loaded.KloadFromCacheFile());
    EXPECT_EQ (document.getNumBytesAsUTF8(), loaded.KgetDataSize());
    EXPECT_EQ (juce::MemoryBlock (document.toRawUTF8(), document.getNumBytesAsUTF8()),
               juce::MemoryBlock (loaded.KgetDataBuffer(), loaded.KgetDataSize()));
    // Loading leaves the stored hash empty. The caller has to ask for it, and equal bytes then
    // give the writer's value.
    EXPECT_EQ ("", loaded.KgetHash());
    EXPECT_EQ (hash, loaded.KgenerateHash());
}

TEST_F (SchematicImage, EmptyCacheFileLoadsAsNoData)
{
    // A file of zero length counts as a successful load and drops the 9 bytes of "something".
    KImagesTest::KwriteBytes (KschematicFile(), nullptr, 0);
    KDSPKelvanSchematic schematic;
    schematic.KsetDeviceID (KImagesTest::kDeviceID, "", 1000);
    fillSchematic (schematic, "something");
    ASSERT_TRUE (schematic.KloadFromCacheFile());
    EXPECT_EQ (0u, schematic.KgetDataSize());
}

TEST_F (SchematicImage, DeviceIDZeroAndMissingFileAreRefused)
{
    // A file for ID 0 exists beforehand, so the refused load cannot be explained by a missing
    // file, and the refused write must leave its contents alone.
    KImagesTest::KwriteBytes (KschematicFile (0), "keep", 4);
    KDSPKelvanSchematic schematic;
    fillSchematic (schematic, "data");

    EXPECT_FALSE (schematic.KwriteToCacheFile());
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanSchematic->KwriteToCacheFile: Cannot read, device ID 0"));
    EXPECT_FALSE (schematic.KloadFromCacheFile());
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanSchematic->KloadFromCacheFile: Cannot load, device ID 0"));
    EXPECT_EQ ("keep", KschematicFile (0).loadFileAsString());
    // A refused load does not touch the data already in memory.
    EXPECT_EQ (4u, schematic.KgetDataSize());

    schematic.KsetDeviceID (KImagesTest::kDeviceID, "", 1000);
    EXPECT_FALSE (schematic.KloadFromCacheFile());
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanSchematic->KloadFromCacheFile: File Not Found" + KschematicFile().getFullPathName()));
}
