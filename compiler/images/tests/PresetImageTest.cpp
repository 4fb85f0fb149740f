#include "ImagesTestSupport.h"

#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "tests/support/KImageDecoder.h"

#include <juce_cryptography/juce_cryptography.h>

#include <functional>

namespace
{
    class PembraPreset : public KImagesTest::KImagesFixture {};
    class CalvoriaPreset : public KImagesTest::KImagesFixture {};
    class PresetSlots : public KImagesTest::KImagesFixture {};

    KImageDecoder::KPembraPresetSlot decodeFilled (KDSPPembraPreset& preset, juce::uint16 id)
    {
        juce::uint32 size = 0;
        const auto* data = preset.KgetFilledPresetBuffer (id, size);
        EXPECT_NE (nullptr, data);
        return KImageDecoder::KdecodePembraPresetSlot (data, data != nullptr ? size : 0);
    }

    KImageDecoder::KCalvoriaPresetSlot decodeFilled (KDSPCalvoriaPreset& preset, juce::uint16 id)
    {
        juce::uint32 size = 0;
        const auto* data = preset.KgetFilledPresetBuffer (id, size);
        EXPECT_NE (nullptr, data);
        return KImageDecoder::KdecodeCalvoriaPresetSlot (data, data != nullptr ? size : 0);
    }

    /** The MD5 a slot must carry: of its bytes with the hash field set to 0xFF. */
    juce::String expectedSlotHash (const juce::uint8* data, size_t size, size_t hashField)
    {
        juce::MemoryBlock copy (data, size);
        for (size_t i = hashField; i < hashField + 32; ++i)
            copy[i] = (char) 0xff;
        return juce::MD5 (copy.getData(), copy.getSize()).toHexString();
    }

    void writePembraRecords (KDSPPembraPreset& preset, juce::uint16 id)
    {
        ASSERT_TRUE (preset.KenablePreset (id, "Evening", false));
        ASSERT_TRUE (preset.KwriteNextPresetValue (id, "/DSP/PEMGAIN_/10/3/0/0/1", -60));
        ASSERT_TRUE (preset.KwriteNextPresetValue (id, "/DSP/PEMGAIN_/10/3/1/0/1", 12));
        ASSERT_TRUE (preset.KwriteNextPresetValue (id, "/DSP/PEMMUTE_/11/3/0/0/2", 1));
    }
}

TEST_F (PembraPreset, EnabledSlotFiveCarriesItsHeaderAndAnUnsetHash)
{
    KDSPPembraPreset preset;
    ASSERT_TRUE (preset.KenablePreset (5, "Hello", true));

    juce::uint32 size = 0;
    const auto* data = preset.KgetFilledPresetBuffer (5, size);
    ASSERT_EQ (80u, size);
    const juce::String expected = "00 05 00 00 00 00 ff 48 65 6c 6c 6f" + juce::String::repeatedString (" 00", 27)
                                  + juce::String::repeatedString (" ff", 32 + 9);
    EXPECT_EQ (expected, KImageDecoder::KhexText (data, 80));

    const auto decoded = KImageDecoder::KdecodePembraPresetSlot (data, size);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    KImagesTest::KexpectGolden (decoded.listing, "pembra_preset_slot5_enabled.txt");
    EXPECT_EQ ("Hello", preset.KgetPresetName (5));
}

TEST_F (PembraPreset, SlotWithoutValuesHasNoPresetAndNoHash)
{
    KDSPPembraPreset preset;
    ASSERT_TRUE (preset.KenablePreset (3, "Empty", false));
    EXPECT_FALSE (preset.KhasPreset (3));
    EXPECT_EQ ("", preset.KgenerateHash (3));
    EXPECT_EQ ("", preset.KgetHash (3));
    EXPECT_FALSE (preset.KhasPreset (4)); // never enabled
}

TEST_F (PembraPreset, ValuesFollowTheHeaderAndTheHashCoversThemWithItsFieldAtFill)
{
    KDSPPembraPreset preset;
    writePembraRecords (preset, 9);
    EXPECT_TRUE (preset.KhasPreset (9));

    const auto hash = preset.KgenerateHash (9);
    juce::uint32 size = 0;
    const auto* data = preset.KgetFilledPresetBuffer (9, size);
    EXPECT_EQ (expectedSlotHash (data, size, 39), hash);
    EXPECT_EQ (hash, preset.KgenerateHash (9)); // the stored field does not feed back
    EXPECT_EQ (hash, preset.KgetHash (9));

    const auto decoded = decodeFilled (preset, 9);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    EXPECT_EQ (hash, decoded.hash);
    EXPECT_EQ (size - 80, decoded.dataSize);
    KImagesTest::KexpectGolden (decoded.listing, "pembra_preset_slot_filled.txt");
}

TEST_F (PembraPreset, WholeSlotShowsTheWrittenBytesFollowedByFill)
{
    KDSPPembraPreset preset;
    writePembraRecords (preset, 1);
    const auto filled = decodeFilled (preset, 1);

    juce::uint32 size = 0;
    const auto* data = preset.KgetEntirePresetBuffer (1, size);
    ASSERT_EQ (1048656u, size);
    const auto whole = KImageDecoder::KdecodePembraPresetSlot (data, size);
    EXPECT_TRUE (whole.problems.isEmpty()) << whole.problems.joinIntoString ("\n");
    EXPECT_EQ (filled.records.size(), whole.records.size());
    EXPECT_EQ (0xff, data[size - 1]);
}

TEST_F (PembraPreset, TextStopsAtOneMebibyte)
{
    KDSPPembraPreset preset;
    EXPECT_FALSE (preset.KwriteNextPresetValue (2, "/DSP/A/1/0/0/0/0", 1)); // not enabled
    ASSERT_TRUE (preset.KenablePreset (2, "Full", false));

    // Records of 1024 bytes each: 1024 of them fill the text exactly.
    const juce::String target ("/DSP/" + juce::String::repeatedString ("x", 1024 - 5 - 3));
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE (preset.KwriteNextPresetValue (2, target, 7)) << i;
    EXPECT_EQ (80u + 1048576u, preset.KgetFilledPresetSize (2));

    EXPECT_FALSE (preset.KwriteNextPresetValue (2, "/D", 1));
    EXPECT_EQ (80u + 1048576u, preset.KgetFilledPresetSize (2));
    EXPECT_TRUE (decodeFilled (preset, 2).problems.isEmpty());
}

TEST_F (PresetSlots, LongNamesKeepTheirFirst32Bytes)
{
    const juce::String name ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    ASSERT_EQ (40, name.length());

    KDSPPembraPreset pembra;
    ASSERT_TRUE (pembra.KenablePreset (0, name, false));
    EXPECT_EQ (name.substring (0, 32), pembra.KgetPresetName (0));

    KDSPCalvoriaPreset calvoria;
    ASSERT_TRUE (calvoria.KenablePreset (0, name, false));
    EXPECT_EQ (name.substring (0, 32), calvoria.KgetPresetName (0));
    juce::uint32 size = 0;
    const auto* block = calvoria.KgetFilledPresetBuffer (0, size);
    EXPECT_EQ ('5', block[32]); // no terminator: the hash field follows
    EXPECT_EQ (0xff, block[33]);
}

TEST_F (CalvoriaPreset, SlotTakes4094ValuesOfEitherKind)
{
    KDSPCalvoriaPreset preset;
    EXPECT_FALSE (preset.KwriteNextPresetValue (1, 5u)); // not enabled
    ASSERT_TRUE (preset.KenablePreset (1, "Day", true));

    for (int i = 0; i < 4094; ++i)
    {
        if (i % 3 == 1)
            ASSERT_TRUE (preset.KwriteNextDisabledPresetValue (1)) << i;
        else
            ASSERT_TRUE (preset.KwriteNextPresetValue (1, (juce::uint32) (i - 100))) << i;
    }
    EXPECT_FALSE (preset.KwriteNextPresetValue (1, 1u));
    EXPECT_FALSE (preset.KwriteNextDisabledPresetValue (1));

    const auto decoded = decodeFilled (preset, 1);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    ASSERT_EQ ((size_t) 4094 - 1365, decoded.values.size());
    EXPECT_EQ (4092, decoded.values.back().first); // 4093 was a disabled one
    EXPECT_EQ ((juce::uint32) 3992, decoded.values.back().second);
}

TEST_F (CalvoriaPreset, EnabledSlotDecodesWithItsValues)
{
    KDSPCalvoriaPreset preset;
    ASSERT_TRUE (preset.KenablePreset (4, "Night", false));
    ASSERT_TRUE (preset.KwriteNextPresetValue (4, (juce::uint32) -10));
    ASSERT_TRUE (preset.KwriteNextDisabledPresetValue (4));
    ASSERT_TRUE (preset.KwriteNextPresetValue (4, 300u));

    const auto hash = preset.KgenerateHash (4);
    juce::uint32 size = 0;
    const auto* data = preset.KgetFilledPresetBuffer (4, size);
    ASSERT_EQ (20992u, size);
    EXPECT_EQ (expectedSlotHash (data, size, 33), hash);
    EXPECT_EQ (hash, preset.KgenerateHash (4));

    const auto decoded = KImageDecoder::KdecodeCalvoriaPresetSlot (data, size);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    KImagesTest::KexpectGolden (decoded.listing, "calvoria_preset_slot_filled.txt");
}

TEST_F (CalvoriaPreset, ValuesAreReadBackByIndex)
{
    KDSPCalvoriaPreset preset;
    juce::uint32 value = 0;
    EXPECT_FALSE (preset.KgetPresetDataValue (0, 0, value)); // no preset

    ASSERT_TRUE (preset.KenablePreset (0, "Day", false));
    ASSERT_TRUE (preset.KwriteNextPresetValue (0, 0x01020304u));
    ASSERT_TRUE (preset.KwriteNextDisabledPresetValue (0));

    ASSERT_TRUE (preset.KgetPresetDataValue (0, 0, value));
    EXPECT_EQ (0x01020304u, value);
    EXPECT_FALSE (preset.KgetPresetDataValue (0, 1, value));
    EXPECT_FALSE (preset.KgetPresetDataValue (0, 2, value));
    EXPECT_FALSE (log.Kcontains ("Invalid data index"));

    for (const auto index : { 4094, -1 })
    {
        EXPECT_FALSE (preset.KgetPresetDataValue (0, index, value));
        EXPECT_TRUE (log.Kcontains ("KDSPCalvoriaPreset->KgetPresetDataValue: Invalid data index:" + juce::String (index)));
    }
}

TEST_F (CalvoriaPreset, InitialisationKeeps70SlotsForTheDevice)
{
    KDSPCalvoriaPreset preset;
    EXPECT_EQ (200u, preset.KgetSlotCount());
    ASSERT_TRUE (preset.KenablePreset (3, "Kept", false));
    ASSERT_TRUE (preset.KwriteNextPresetValue (3, 1u));
    preset.KgenerateHash (3);

    preset.KinitializePreset (KImagesTest::kDeviceID);
    EXPECT_EQ (70u, preset.KgetSlotCount());
    EXPECT_EQ (KImagesTest::kDeviceID, preset.KgetDeviceID());
    EXPECT_FALSE (preset.KhasPreset (3)); // refilled: the used byte is 0xFF again
    EXPECT_EQ ("", preset.KgetHash (3));
    EXPECT_FALSE (preset.KenablePreset (70, "Beyond", false));
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanPreset->KenablePreset: Invalid preset ID:70"));
}

TEST_F (PresetSlots, InvalidPresetIDsAreLoggedByEachOperation)
{
    KDSPPembraPreset pembra;
    KDSPCalvoriaPreset calvoria;
    juce::uint32 size = 0;
    juce::uint32 value = 0;
    juce::uint32 position = 0;
    juce::int32 number = 0;
    KDSPKelvanParameterID id;

    struct Case { const char* message; std::function<void()> call; };
    const Case cases[] = {
        { "KDSPKelvanPreset->KhasPreset: Invalid preset ID:200", [&] { EXPECT_FALSE (pembra.KhasPreset (200)); } },
        { "KDSPKelvanPreset->KenablePreset: Invalid preset ID:200", [&] { EXPECT_FALSE (pembra.KenablePreset (200, "x", false)); } },
        { "KDSPKelvanPreset->KgetEntirePresetBuffer: Invalid preset ID:200", [&] { EXPECT_EQ (nullptr, pembra.KgetEntirePresetBuffer (200, size)); } },
        { "KDSPKelvanPreset->KgetFilledPresetBuffer: Invalid preset ID:201", [&] { EXPECT_EQ (nullptr, pembra.KgetFilledPresetBuffer (201, size)); } },
        { "KDSPKelvanPreset->KupdatePresetDataSize: Invalid preset ID:200", [&] { EXPECT_FALSE (pembra.KupdatePresetDataSize (200, 1)); } },
        { "KDSPKelvanPreset->KclearPreset: Invalid preset ID:200", [&] { pembra.KclearPreset (200); } },
        { "KDSPKelvanPreset->KgetHash: Invalid preset ID:200", [&] { EXPECT_EQ ("", pembra.KgetHash (200)); } },
        { "KDSPPembraPreset->KgenerateHash: Invalid preset ID:200", [&] { EXPECT_EQ ("", pembra.KgenerateHash (200)); } },
        { "KDSPCalvoriaPreset->KgenerateHash: Invalid preset ID:200", [&] { EXPECT_EQ ("", calvoria.KgenerateHash (200)); } },
        { "KDSPPembraPreset->KgetPresetName: Invalid preset ID:200", [&] { EXPECT_EQ ("", pembra.KgetPresetName (200)); } },
        { "KDSPCalvoriaPreset->KgetPresetName: Invalid preset ID:200", [&] { EXPECT_EQ ("", calvoria.KgetPresetName (200)); } },
        { "KDSPPembraPreset->KwriteNextPresetValue: Invalid preset ID:200", [&] { EXPECT_FALSE (pembra.KwriteNextPresetValue (200, "/DSP/A", 1)); } },
        { "KDSPPembraPreset->KobtainParamIDAndDateFromBuffer: Invalid preset ID:200",
          [&] { EXPECT_FALSE (pembra.KobtainParamIDAndDateFromBuffer (200, position, id, number)); } },
        { "KDSPCalvoriaPreset->KgetPresetDataValue: Invalid preset ID:200", [&] { EXPECT_FALSE (calvoria.KgetPresetDataValue (200, 0, value)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        c.call();
        EXPECT_TRUE (log.Kcontains (c.message));
    }
}

TEST_F (PresetSlots, WritersOfTheOtherFamilyReportAProgramError)
{
    KDSPPembraPreset pembra;
    KDSPCalvoriaPreset calvoria;
    ASSERT_TRUE (pembra.KenablePreset (0, "x", false));
    ASSERT_TRUE (calvoria.KenablePreset (0, "x", false));

    EXPECT_FALSE (pembra.KwriteNextPresetValue (0, 1u));
    EXPECT_FALSE (calvoria.KwriteNextPresetValue (0, "/DSP/A", 1));
    EXPECT_EQ (2, KcountMessages ("KDSPKelvanPreset::KwriteNextPresetValue: Program error, should not be called"));
    EXPECT_FALSE (pembra.KwriteNextDisabledPresetValue (0));
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanPreset::KwriteNextDisabledPresetValue: Program error, should not be called"));
}

TEST_F (PresetSlots, SlotWithoutBufferHasNoFilledBuffer)
{
    KDSPPembraPreset preset;
    juce::uint32 size = 7;
    EXPECT_EQ (nullptr, preset.KgetFilledPresetBuffer (0, size));
    EXPECT_EQ (0u, size);
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanPreset->KgetFilledPresetBuffer: Null buffer detected"));

    writePembraRecords (preset, 0);
    preset.KgenerateHash (0);
    preset.KclearPreset (0);
    EXPECT_FALSE (preset.KhasPreset (0));
    EXPECT_EQ ("", preset.KgetHash (0));

    writePembraRecords (preset, 1);
    preset.KclearAllPresets();
    EXPECT_FALSE (preset.KhasPreset (1));
}

TEST_F (PresetSlots, ReadBackDataSizeBeyondTheSlotIsRefused)
{
    struct Case { const char* name; std::function<std::unique_ptr<KDSPKelvanPreset>()> make; juce::int32 size; bool accepted; };
    const auto pembra = [] { return std::make_unique<KDSPPembraPreset>(); };
    const auto calvoria = [] { return std::make_unique<KDSPCalvoriaPreset>(); };
    const Case cases[] = {
        { "Pembra, the whole text", pembra, 1048576, true },
        { "Pembra, one byte more", pembra, 1048577, false },
        { "Pembra, negative", pembra, -1, false },
        { "Calvoria, every value", calvoria, 4094, true },
        { "Calvoria, one value more", calvoria, 4095, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto preset = c.make();
        juce::uint32 size = 0;
        ASSERT_NE (nullptr, preset->KgetEntirePresetBuffer (0, size));
        const auto filledBefore = preset->KgetFilledPresetSize (0);

        EXPECT_EQ (c.accepted, preset->KupdatePresetDataSize (0, c.size));
        EXPECT_EQ (! c.accepted, log.Kcontains ("KDSPKelvanPreset->KupdatePresetDataSize: Invalid data size:" + juce::String (c.size)));
        if (! c.accepted)
        {
            EXPECT_EQ (filledBefore, preset->KgetFilledPresetSize (0));
        }
        EXPECT_LE (preset->KgetFilledPresetSize (0), preset->KgetSlotBufferSize());
        preset->KgenerateHash (0); // reads no byte past the slot
    }
}

TEST_F (PembraPreset, SlotReadBackFromADeviceIsHashedAndUploadedAsItsHeaderSays)
{
    KDSPPembraPreset source;
    writePembraRecords (source, 6);
    juce::uint32 sourceSize = 0;
    const auto* sourceData = source.KgetFilledPresetBuffer (6, sourceSize);

    KDSPPembraPreset readBack;
    juce::uint32 size = 0;
    auto* slot = readBack.KgetEntirePresetBuffer (6, size);
    ASSERT_EQ (1048656u, size);
    EXPECT_EQ (0xff, slot[0]);
    std::copy (sourceData, sourceData + sourceSize, slot);
    ASSERT_TRUE (readBack.KupdatePresetDataSize (6, (juce::int32) sourceSize - 80));

    EXPECT_TRUE (readBack.KhasPreset (6));
    EXPECT_EQ (source.KgenerateHash (6), readBack.KgenerateHash (6));
    EXPECT_EQ (sourceSize, readBack.KgetFilledPresetSize (6));
    EXPECT_EQ ("Evening", readBack.KgetPresetName (6));
}

TEST_F (PembraPreset, RecordsAreReadBackIntoIdentifiersAndValues)
{
    KDSPPembraPreset preset;
    preset.KsetDeviceID (KImagesTest::kDeviceID);
    writePembraRecords (preset, 8);

    KDSPKelvanParameterID id;
    id.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
    juce::uint32 position = 0;
    juce::int32 value = 0;

    ASSERT_TRUE (preset.KobtainParamIDAndDateFromBuffer (8, position, id, value));
    EXPECT_EQ (-60, value);
    EXPECT_EQ (KImagesTest::kDeviceID, id.KgetDevicePhysicalID());
    EXPECT_EQ ("PEMGAIN_", id.KgetModuleDefinitionName());
    EXPECT_EQ (10, id.KgetModuleID());
    EXPECT_EQ (3, id.KgetModuleType());
    EXPECT_EQ ("/DSP/PEMGAIN_/10/3/0/0/1", id.KgetTargetPath());
    EXPECT_EQ ((juce::uint64) juce::String ("/DSP/PEMGAIN_/10/3/0/0/1").hashCode64(), id.KgetParameterKey());

    ASSERT_TRUE (preset.KobtainParamIDAndDateFromBuffer (8, position, id, value));
    EXPECT_EQ (12, value);
    EXPECT_EQ (1, id.KgetChannel());
    ASSERT_TRUE (preset.KobtainParamIDAndDateFromBuffer (8, position, id, value));
    EXPECT_EQ (1, value);
    EXPECT_EQ ("PEMMUTE_", id.KgetModuleDefinitionName());
    EXPECT_FALSE (preset.KobtainParamIDAndDateFromBuffer (8, position, id, value));
    EXPECT_FALSE (log.Kcontains ("Cannot decode target"));
}

TEST_F (PembraPreset, ReadBackRefusesPositionsOutsideTheTextAndUndecodableTargets)
{
    KDSPPembraPreset preset;
    writePembraRecords (preset, 8);
    juce::int32 value = 0;

    KDSPKelvanParameterID id;
    id.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
    juce::uint32 position = 1048576;
    EXPECT_FALSE (preset.KobtainParamIDAndDateFromBuffer (8, position, id, value));
    EXPECT_TRUE (log.Kcontains ("KDSPPembraPreset->KobtainParamIDAndDateFromBuffer: BufferIndex out of range. Max size of buffer:1048656 pointer:1048576"));

    position = 0;
    EXPECT_FALSE (preset.KobtainParamIDAndDateFromBuffer (9, position, id, value)); // no data

    // A numerically addressed identifier does not parse target paths: logged, and the value
    // still comes back.
    KDSPKelvanParameterID numeric;
    ASSERT_TRUE (preset.KobtainParamIDAndDateFromBuffer (8, position, numeric, value));
    EXPECT_EQ (-60, value);
    EXPECT_TRUE (log.Kcontains ("KDSPPembraPreset->KobtainParamIDAndDateFromBuffer: Cannot decode target : /DSP/PEMGAIN_/10/3/0/0/1"));
}
