/*
 * Writes mini dial controls as 64-byte records into a panel image and compares the image's bytes
 * as hex text. The helpers build a dial with known limits and identifiers with known fields, so an
 * expected byte can be traced back to one setter call. A test appends identifiers to a dial, calls
 * KwritePanelRecords on an image, then checks the write position and slices of the data. Writes to
 * the same image continue at its write position, which the first and the last test rely on.
 */
#include "compiler/images/KCalvoriaMiniPanelConfig.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlMiniControlComponent.h"
#include "proxies/KDSPProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Eight different bytes, so a reversed or swapped byte order would show in the dump.
    constexpr juce::uint64 panelRecordDevice = 0x0102030405060708ull;

    std::unique_ptr<KDSPKelvanParameterID> panelRecordParameter (const juce::String& module = "LEVEL_0", juce::uint8 parameter = 3,
                                                                 juce::uint64 device = panelRecordDevice)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName (module);
        identifier->KsetModuleID (0x1234);
        identifier->KsetModuleType (7);
        identifier->KsetChannel (1);
        identifier->KsetAux (0xFF);
        identifier->KsetParameterNumber (parameter);
        identifier->KsetDevicePhysicalID (device);
        // Comes after the setters, so that the key is made from the final field values.
        identifier->KupdateParameterKey();
        return identifier;
    }

    /** A mini dial with its own limits (no definition bound), controller ID 9. */
    std::unique_ptr<KControlMiniDialComponent> panelRecordDial()
    {
        auto dial = std::make_unique<KControlMiniDialComponent>();
        dial->KobjectInitialize();
        dial->KsetMaximum (100);
        // A negative limit shows how the sign is stored: -5 appears in the record as FFFFFFFB,
        // high byte first.
        dial->KsetMinimum (-5);
        dial->KsetStep (2);
        dial->KsetActionValue (7);
        dial->KsetControllerID (9);
        return dial;
    }

    juce::String panelRecordHex (KCalvoriaMiniPanelConfig& image, juce::uint32 offset, int size = 64)
    {
        // Group size 0 leaves out the spaces between bytes, so 64 bytes give 128 digits. The
        // offset plus the size must stay within the image data.
        return juce::String::toHexString (image.KgetImageData() + offset, size, 0).toUpperCase();
    }

    class ControlPanelRecordTest : public ::testing::Test
    {
    protected:
        // Runs before the fixture's members are destroyed, so the pending releases are cleared
        // while the core objects still exist.
        void TearDown() override { KDSPProxy::KclearReleasePending(); }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 2 };
    };
}

// One record in the panel's byte order: device, module, name, address, limits, value and the
// two IDs, the last 24 bytes left as the image's fill.
TEST_F (ControlPanelRecordTest, RecordBytesAsThePanelReadsThem)
{
    auto dial = panelRecordDial();
    dial->KappendDSPParameterID (panelRecordParameter());
    KCalvoriaMiniPanelConfig image;

    ASSERT_TRUE (dial->KwritePanelRecords ({}, image));
    EXPECT_EQ (64u, image.KgetWritePosition());
    EXPECT_EQ (64u, image.KgetUsedLength());
    // Byte offsets in the record: device 0, module ID 8, module type 10, name 11, channel 19, aux
    // 20, parameter 21, maximum 22, minimum 26, step 30, action value 34, controller ID 38. The
    // other tests read their slices at 0, 11 and 21.
    EXPECT_EQ (juce::String ("0102030405060708" "1234" "07" "4C4556454C5F3000" "01" "FF" "03"
                             "00000064" "FFFFFFFB" "00000002" "00000007" "09" "00"
                             "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"),
               panelRecordHex (image, 0));

    // Without identifiers: one record of fill bytes.
    KControlMiniDialComponent empty;
    empty.KobjectInitialize();
    ASSERT_TRUE (empty.KwritePanelRecords ({}, image));
    // The second control continues at byte 64 of the same image and still takes a whole record, so
    // the position moves to 128.
    EXPECT_EQ (128u, image.KgetWritePosition());
    EXPECT_EQ (juce::String::repeatedString ("FF", 64), panelRecordHex (image, 64));
}

// The name field holds at most 8 bytes, zero-padded; a letter of several bytes that would be
// cut there is left out whole.
TEST_F (ControlPanelRecordTest, ModuleNameIsCutAtEightBytes)
{
    const struct
    {
        const char* name;
        // A juce::String and not a plain char pointer, because the names beyond ASCII must be
        // decoded as UTF-8 when the table is built.
        juce::String module;
        const char* field;
    } cases[] = {
        { "ten bytes", "ABCDEFGHIJ", "4142434445464748" },
        { "three bytes", "ABC", "4142430000000000" },
        { "a two-byte letter across the cut", juce::CharPointer_UTF8 ("ABCDEFG\xc3\xa9"), "4142434445464700" },
        { "a two-byte letter ending at the cut", juce::CharPointer_UTF8 ("ABCDEF\xc3\xa9"), "414243444546C3A9" },
        { "a three-byte letter across the cut", juce::CharPointer_UTF8 ("ABCDEF\xe2\x82\xac"), "4142434445460000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto dial = panelRecordDial();
        dial->KappendDSPParameterID (panelRecordParameter (c.module));
        KCalvoriaMiniPanelConfig image;
        ASSERT_TRUE (dial->KwritePanelRecords ({}, image));
        // The name starts at 11, after 8 bytes of device, 2 of module ID and 1 of module type.
        EXPECT_EQ (juce::String (c.field), panelRecordHex (image, 11, 8));
    }
}

// A control for every device writes its records device by device, with each device's ID; an
// empty device list writes nothing.
TEST_F (ControlPanelRecordTest, ToAllDevicesWritesOnePassPerDevice)
{
    auto dial = panelRecordDial();
    dial->KappendDSPParameterID (panelRecordParameter ("A", 1));
    dial->KappendDSPParameterID (panelRecordParameter ("B", 2));
    dial->KsetToAllDevices (true);

    KCalvoriaMiniPanelConfig image;
    ASSERT_TRUE (dial->KwritePanelRecords ({ 0x11ull, 0x22ull, 0x33ull }, image));
    ASSERT_EQ (6u * 64u, image.KgetWritePosition());

    const char* expected[] = { "0000000000000011", "0000000000000011", "0000000000000022",
                               "0000000000000022", "0000000000000033", "0000000000000033" };
    // Two identifiers on three devices give six records. Record 3 starts at 192 and holds device
    // 22 with parameter 02: the device changes after each pair, the parameter with each record.
    for (juce::uint32 i = 0; i < 6; ++i)
    {
        SCOPED_TRACE ((int) i);
        EXPECT_EQ (juce::String (expected[i]), panelRecordHex (image, i * 64, 8));
        EXPECT_EQ (juce::String (i % 2 == 0 ? "01" : "02"), panelRecordHex (image, i * 64 + 21, 1));
    }

    KCalvoriaMiniPanelConfig none;
    // The flag makes the list decisive: without it, the same empty list still gives a record in
    // the first test.
    EXPECT_TRUE (dial->KwritePanelRecords ({}, none));
    EXPECT_EQ (0u, none.KgetWritePosition());
}

// 240 records fill the data area exactly and the write still succeeds; a 241st is not
// written, neither from the same control nor from the next.
TEST_F (ControlPanelRecordTest, TheAreaHoldsExactly240Records)
{
    auto dial = panelRecordDial();
    // Parameters run from 0 to 240, so the 240th record carries 239, which is EF, and the one left
    // over would carry F0.
    for (int i = 0; i < 241; ++i)
        dial->KappendDSPParameterID (panelRecordParameter ("LEVEL_0", (juce::uint8) i));

    KCalvoriaMiniPanelConfig image;
    // The result is true although one identifier found no room, so a caller can't learn from it
    // that records were dropped.
    EXPECT_TRUE (dial->KwritePanelRecords ({}, image));
    EXPECT_EQ (KCalvoriaMiniPanelConfig::kImageSize, image.KgetWritePosition());
    EXPECT_EQ (KCalvoriaMiniPanelConfig::kImageSize, image.KgetUsedLength());
    EXPECT_EQ (juce::String ("EF"), panelRecordHex (image, 239 * 64 + 21, 1)) << "the 240th identifier's parameter";

    KControlMiniDialComponent empty;
    empty.KobjectInitialize();
    EXPECT_TRUE (empty.KwritePanelRecords ({}, image));
    EXPECT_EQ (KCalvoriaMiniPanelConfig::kImageSize, image.KgetWritePosition());
}
