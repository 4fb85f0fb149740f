/*
 * Compiles a mini panel page into a binary image and checks the records, the used length and the
 * error report. The fixture supplies the page, the image and two device tables; a test adds
 * controls to the page and calls compile, which hands all of them to the page. The page then asks
 * its mini controls in order to write their records and stops when the image is full or a control
 * fails. Controls that count their calls show how far it got.
 */
#include "compiler/images/KCalvoriaMiniPanelConfig.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlMiniControlComponent.h"
#include "project/KControlPanelMiniContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "project/tests/KProjectTestObjects.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    /** A mini control that records the device lists it was given and can be made to fail. */
    struct MiniCompileControl : KControlMiniControlComponent
    {
        // The call is counted before the failure is decided, so a failing control still shows that
        // it was asked. When failing is set the base class is not called, and nothing of this
        // control reaches the image.
        bool KwritePanelRecords (const juce::Array<juce::uint64>& devices, KCalvoriaMiniPanelConfig& image) override
        {
            ++calls;
            lastDevices = devices;
            return ! failing && KControlMiniControlComponent::KwritePanelRecords (devices, image);
        }

        int calls = 0;
        bool failing = false;
        juce::Array<juce::uint64> lastDevices;
    };

    std::unique_ptr<KDSPKelvanParameterID> miniCompileParameter (juce::uint16 permID, juce::uint64 device, juce::uint16 moduleID,
                                                                juce::uint8 moduleType, const juce::String& name,
                                                                juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter)
    {
        auto id = std::make_unique<KDSPKelvanParameterID>();
        id->KsetDevicePermID (permID);
        id->KsetDevicePhysicalID (device);
        id->KsetModuleID (moduleID);
        id->KsetModuleType (moduleType);
        id->KsetModuleDefinitionName (name);
        id->KsetChannel (channel);
        id->KsetAux (aux);
        id->KsetParameterNumber (parameter);
        return id;
    }

    class ControlPanelMiniCompileTest : public ::testing::Test
    {
    protected:
        template <typename Control = MiniCompileControl>
        Control* addControl (juce::uint8 controllerID = 0)
        {
            auto* control = new Control();
            control->KsetControllerID (controllerID);
            page->KaddChild (control);
            return control;
        }

        // The error code and message belong to the fixture and are not reset here. A test that
        // compiles a second time after a failure has to clear them itself.
        bool compile (KCalvoriaMiniPanelConfig* target)
        {
            return page->KcompileMiniPanelConfig (devices, dspDevices, {}, {}, target, errorCode, message);
        }

        KProjectTest::EventLog events;
        KProjectTest::Registrations registrations { events };
        KProjectFileTest::ScopedProjectClasses classes;
        KTest::KLogCapture log { 2 };
        std::unique_ptr<KControlPanelMiniContainer> page = KProjectFileTest::make<KControlPanelMiniContainer> (130008);
        KCalvoriaMiniPanelConfig::Ptr image { new KCalvoriaMiniPanelConfig() };
        // Maps a permID to the device it stands for now. An identifier made with permID 3 and
        // device 0x99 therefore ends up with 0x0011223344556677.
        KDeviceIDMap devices { { 3, 0x0011223344556677 }, { 5, 0x0A0B0C0D } };
        // Device 0xA is listed under 1 and 3 on purpose: the controls must receive it once, as the
        // list 0xA, 0xB.
        KDeviceIDMap dspDevices { { 1, 0xA }, { 2, 0xB }, { 3, 0xA } };
        int errorCode = 0;
        // Text from an earlier step, which shows that a failure appends to the message and a
        // success leaves it alone.
        juce::String message = "earlier\n";
    };
}

TEST_F (ControlPanelMiniCompileTest, RecordsOfTheMiniControlsAreWrittenAsGolden)
{
    auto* first = addControl (3);
    first->KsetMaximum (100);
    first->KsetMinimum (-20);
    first->KsetStep (5);
    first->KsetActionValue (7);
    first->KappendDSPParameterID (miniCompileParameter (3, 0x99, 0x0102, 2, "EQ_PARAMETRIC", 4, 0xff, 9));
    // permID 0 has no entry in the device table, unlike the 3 of the identifier before it, so the
    // control carries one of each sort.
    first->KappendDSPParameterID (miniCompileParameter (0, 0x99, 7, 1, "GAIN", 0, 1, 2));

    page->KaddChild (new KControlBaseComponent()); // not a mini control: not asked
    addControl (8);                                // no parameter: one record of 0xFF
    // The name's last letter would be cut by the 8-byte field: it is left out whole.
    addControl()->KappendDSPParameterID (miniCompileParameter (5, 0, 0x1234, 0, KTest::utf8 ("ABCDEFG\xc3\xa9"), 255, 255, 0));

    // An earlier image's records do not survive.
    ASSERT_TRUE (image->KsetRecordDeviceID (42) && image->KnextRecord() && image->KnextRecord());

    ASSERT_TRUE (compile (image.get()));
    EXPECT_EQ (0, errorCode);
    EXPECT_EQ ("earlier\n", message);

    const auto golden = juce::File (KPROJECT_GOLDEN_FOLDER).getChildFile ("pages/MiniPanelRecords.bin");
    juce::MemoryBlock expected;
    ASSERT_TRUE (golden.loadFileAsData (expected));
    ASSERT_EQ (expected.getSize(), image->KgetUsedLength());

    juce::uint32 size = 0;
    const auto* bytes = image->KgetImageBuffer (size);
    ASSERT_EQ (1024u, size);
    EXPECT_EQ (expected, juce::MemoryBlock (bytes, expected.getSize()));
    // The buffer is larger than the part in use. What follows the last record has to be filled
    // with 0xff up to the full 1024 bytes.
    for (auto i = expected.getSize(); i < size; ++i)
        ASSERT_EQ (0xff, bytes[i]) << i;

    // The controls were re-targeted before they wrote, and were handed the distinct devices
    // of the DSP device table in its order.
    EXPECT_EQ (0x0011223344556677u, first->KgetParameterDeviceID (0));
    EXPECT_EQ ((juce::Array<juce::uint64> { 0xA, 0xB }), first->lastDevices);
}

TEST_F (ControlPanelMiniCompileTest, AFullImageLeavesTheRemainingControlsUnasked)
{
    std::vector<MiniCompileControl*> controls;
    // One control more than fits. With one parameter each, the first 240 fill the image exactly,
    // so index 239 is the last one asked and index 240 is not called. Running out of room counts
    // as success.
    for (int i = 0; i < 241; ++i)
    {
        controls.push_back (addControl ((juce::uint8) i));
        controls.back()->KappendDSPParameterID (miniCompileParameter (0, (juce::uint64) i, 1, 0, "GAIN", 0, 0, 0));
    }

    ASSERT_TRUE (compile (image.get()));
    EXPECT_EQ (KCalvoriaMiniPanelConfig::kImageSize, image->KgetUsedLength());
    EXPECT_EQ (1, controls[239]->calls);
    EXPECT_EQ (0, controls[240]->calls);
    EXPECT_EQ (0, errorCode);

    // A control with more parameters than room writes what fits and still succeeds once the
    // image ends exactly.
    page->KremoveAllChildren();
    auto* wide = addControl();
    for (int i = 0; i < 250; ++i)
        wide->KappendDSPParameterID (miniCompileParameter (0, (juce::uint64) i, 1, 0, "GAIN", 0, 0, 0));

    ASSERT_TRUE (compile (image.get()));
    EXPECT_EQ (KCalvoriaMiniPanelConfig::kImageSize, image->KgetUsedLength());
}

TEST_F (ControlPanelMiniCompileTest, FailuresAreReportedWithCodeTwo)
{
    // Without an image the compile fails before any control matters; the page is still empty here.
    EXPECT_FALSE (compile (nullptr));
    EXPECT_EQ (2, errorCode);
    EXPECT_EQ ("earlier\nInternal Error. Code=MINI0001\n", message);

    errorCode = 0;
    message.clear();
    auto* good = addControl (1);
    good->KappendDSPParameterID (miniCompileParameter (0, 1, 1, 0, "GAIN", 0, 0, 0));
    addControl (2)->failing = true;
    auto* after = addControl (3);

    EXPECT_FALSE (compile (image.get()));
    EXPECT_EQ (2, errorCode);
    EXPECT_EQ ("Error Loading Mini Control object into buffer\n", message);
    // The record of the first control stays in the image after the second has failed. Nothing is
    // rolled back, so a caller has to go by the return value and not by the length.
    EXPECT_EQ (64u, image->KgetUsedLength());
    // The first failure ends the run, and controls behind it are not asked.
    EXPECT_EQ (0, after->calls);
}
