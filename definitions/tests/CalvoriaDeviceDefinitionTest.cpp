/*
 * Checks what a Calvoria device definition reads from its element and how it is linked to a device
 * model. The fixture fills a manager with the models and then the devices, and the tests look
 * devices up by ID or load single elements against that same manager. Between them they cover a
 * fully described device, devices with defaults, the mapping of compile type texts to numbers, and
 * a refused element. One test also pins down that the device's own attributes are lost on saving
 * and copying.
 */
#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDeviceDefinitionTypes.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // Members are built in the order they are declared and destroyed in reverse: the log capture
    // is running before the manager exists, and the manager is gone before the documents and the
    // capture are.
    class CalvoriaDeviceDefinitionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            documents.KsetFromFixture ("KelvanDeviceModelComponentConf_xml", "models.xml");
            documents.KsetFromFixture ("KelvanCalvoriaDeviceComponentConf_xml", "calvoria.xml");
            // The models have to be loaded first, since a device looks its model up while it
            // loads. In the other order the devices would find no model, and loading the models
            // later would not by itself repeat that lookup.
            ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_DEVICE_MODEL).KloadLibraryXML ("KelvanDeviceModelComponentConf_xml"));
            ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_CALVORIA_DEVICE).KloadLibraryXML ("KelvanCalvoriaDeviceComponentConf_xml"));
        }

        // Gives null both for an unknown ID and for a record of another class, so callers assert
        // on it before use.
        const KCalvoriaDeviceDefinition* device (int id) const
        {
            return dynamic_cast<const KCalvoriaDeviceDefinition*> (manager.KgetLibrary (K_LIBRARY_CALVORIA_DEVICE).KgetDefinition (id));
        }

        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KFixtureDocuments documents;
        KDefinitionLibraryManager manager;
    };
}

TEST_F (CalvoriaDeviceDefinitionTest, ReadsEveryAttributeAndItsIO)
{
    auto* d = device (200000);
    ASSERT_NE (nullptr, d);
    EXPECT_EQ ("SHARC_21489", d->KgetProcessorName());
    EXPECT_EQ ("DSP8", d->KgetPhysicalModel());
    // This boot ID is the key to the model link checked further down, where the device is expected
    // to hold model 240000.
    EXPECT_EQ (0x2020, (int) d->KgetBootID());
    EXPECT_EQ ("Dsp8Schematic_xml", d->KgetChild());
    EXPECT_EQ (8, (int) d->KgetNumIn());
    EXPECT_EQ (8, (int) d->KgetNumOut());
    EXPECT_EQ (16, (int) d->KgetNumNetIn());
    EXPECT_EQ (16, (int) d->KgetNumNetOut());
    EXPECT_EQ (4, (int) d->KgetNumLogicIn());
    EXPECT_EQ (4, (int) d->KgetNumLogicOut());
    EXPECT_EQ (400, d->KgetMaxMIPS());
    EXPECT_EQ ((KCalvoriaDeviceDefinition::MemoryTable { 43520, 0, 28000, 0, 0, 0, 8388608 }), d->KgetMaxMemory());
    EXPECT_EQ (64, (int) d->KgetMaxIO());
    EXPECT_EQ (32, (int) d->KgetMaxNetworkIO());
    EXPECT_EQ (8, (int) d->KgetMaxReservedIO());
    EXPECT_EQ (16, (int) d->KgetMaxLogicIO());
    // The module IDs from 65530 to 65535 lie at the top of the unsigned 16-bit range. In a signed
    // 16-bit field 65535 would come back as -1, so these checks also guard the width and sign of
    // the fields.
    EXPECT_EQ (65532, (int) d->KgetHWModuleID());
    EXPECT_EQ (8, (int) d->KgetMaxHWChannels());
    EXPECT_EQ (65533, (int) d->KgetHWModuleDefinition());
    EXPECT_EQ ("Dsp8HW", d->KgetHWPanelName());
    EXPECT_EQ (65534, (int) d->KgetSysModuleID());
    EXPECT_EQ (16, (int) d->KgetMaxSysChannels());
    EXPECT_EQ (65535, (int) d->KgetSysModuleDefinition());
    EXPECT_EQ ("Dsp8SYS", d->KgetSysPanelName());
    EXPECT_EQ (65530, (int) d->KgetCPUModuleID());
    EXPECT_EQ (4, (int) d->KgetMaxCPUChannels());
    EXPECT_EQ (65531, (int) d->KgetCPUModuleDefinition());
    EXPECT_EQ ("Dsp8CPU", d->KgetCPUPanelName());
    EXPECT_EQ ("CALVORIA_CHILD", d->KgetDeviceChildDragType());
    EXPECT_EQ ("DSP8", d->KgetBaseName());
    EXPECT_EQ (2, d->KgetControlDriverType());
    EXPECT_EQ (2000010, d->KgetControlProtocol());
    EXPECT_EQ (1, d->KgetDSPDeviceType());
    EXPECT_EQ (K_FIRMWARE_CALVORIA_IMG, d->KgetFirmwareType());
    EXPECT_EQ (K_COMPILE_CALVORIA_DSP, d->KgetCompileType());
    EXPECT_EQ (juce::Array<int> ({ 0 }), d->KgetSampleRates());

    const bool flags[] = {
        d->KisCheckSchematic(), d->KisCheckMini(), d->KisCheckTouch(), d->KisCheckClock(), d->KisNeedInit(), d->KisDante(),
        d->KisFixedArchitecture(), d->KisFixedModules(), d->KisHideMIPS(), d->KisClearData(), d->KisExportDesign(),
        d->KisImportDesign(), d->KisFlash(), d->KisMute(), d->KisFirmwareUpgrade(), d->KisFrontPanelFirmwareUpgrade(),
        d->KisIOFirmwareUpgrade(), d->KisSetNetwork(), d->KisNetworkTest(), d->KisSetName(), d->KisSetPassword(),
        d->KisRemoteReset(), d->KisPembraControl(), d->KhasConfigurationMap(), d->KhasControlMap(),
    };
    // The index printed on failure is the position in the array above: 0 is KisCheckSchematic and
    // 24 is KhasControlMap. Adding a flag in the middle shifts the numbers after it.
    for (size_t i = 0; i < std::size (flags); ++i)
        EXPECT_TRUE (flags[i]) << i;

    // The connectivity and palette layers; a DSP_IO child adds no points.
    EXPECT_EQ ("Dsp8_png", d->KgetImage());
    // A position with an IO point gives its object ID, and one without gives 0, as the last of
    // these lookups shows.
    EXPECT_EQ (1, d->KgetIOObjectID (0, 9, 2));
    EXPECT_EQ ("Ethernet", d->KgetIOPointLabel (0, 9, 2, 0));
    EXPECT_EQ (8, d->KgetIOObjectID (0, 4, 0));
    EXPECT_EQ (0, d->KgetIOObjectID (0, 10, 2));

    ASSERT_NE (nullptr, d->KgetDeviceModel());
    EXPECT_EQ (240000, d->KgetDeviceModel()->KgetID());

    // This message was logged during SetUp. Device 200100 has a boot ID that no loaded model
    // matches; it is printed in decimal, 14745 being 0x3999. The device is still added, as the
    // next test finds it. Device 200238 also has no model, but its boot ID is 0 and it causes no
    // message.
    EXPECT_EQ (juce::StringArray ("KCalvoriaDeviceDefinition->KloadXML: cannot locate BootID for device= 200100 ID=14745"),
               log.KgetMessages());
}

TEST_F (CalvoriaDeviceDefinitionTest, DefaultsAndTypeTexts)
{
    auto* site = device (200238);
    ASSERT_NE (nullptr, site);
    EXPECT_EQ ("NO_PROCESSOR", site->KgetProcessorName()); // held as text, not looked up
    EXPECT_EQ (0, (int) site->KgetBootID());
    EXPECT_EQ (nullptr, site->KgetDeviceModel());
    EXPECT_EQ (K_COMPILE_NONE, site->KgetCompileType());
    EXPECT_EQ (9999999, site->KgetControlProtocol());
    EXPECT_EQ ((KCalvoriaDeviceDefinition::MemoryTable {}), site->KgetMaxMemory());
    EXPECT_FALSE (site->KhasControlMap());
    EXPECT_FALSE (site->KisGroupUsed (0));

    auto* touch = device (200100);
    ASSERT_NE (nullptr, touch);
    EXPECT_EQ (nullptr, touch->KgetDeviceModel());
    EXPECT_EQ (K_COMPILE_NONE, touch->KgetCompileType()); // "calvoria_touch" in small letters

    struct Case { const char* text; int type; };
    // The numbers are written out instead of the constants, so renumbering the compile types fails
    // here. \"PEMBRA\" shows that the beginning of a known text is not enough: it gives 0, just as
    // the empty text does.
    const Case cases[] = {
        { "CALVORIA_DSP", 1 }, { "CALVORIA_TOUCH", 2 }, { "CALVORIA_MINI", 3 }, { "CALVORIA_PC", 4 },
        { "CALVORIA_SITE_MANAGER", 5 }, { "PEMBRA_CONTROL", 6 }, { "PEMBRA_DSP", 7 }, { "PEMBRA", 0 }, { "", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        KCalvoriaDeviceDefinition d (&manager);
        // A fresh record is used for each text, so no type carries over from the case before. The
        // load returns the ID, 5, even for a text that is not known; such a text does not refuse
        // the definition.
        ASSERT_EQ (5, d.KloadXML (KTest::KparseElement (juce::String ("<DEFINITION ID=\"5\" COMPILE_TYPE=\"") + c.text + "\"/>").get()));
        EXPECT_EQ (c.type, d.KgetCompileType());
    }
}

TEST_F (CalvoriaDeviceDefinitionTest, OwnAttributesAreNeitherWrittenNorCopied)
{
    auto* d = device (200000);
    ASSERT_NE (nullptr, d);
    // The text ends with the manufacturer, OEM and region. Nothing specific to the device, such as
    // its boot ID or MIPS limit, is in it, so a saved definition cannot restore the device.
    EXPECT_EQ (" ID=\"200000\" NAME=\"CALVORIA_DSP_8\" DESC=\"Processor 8x8\" CAT1=\"DEVICE\" CAT2=\"DSP\""
               " MANUFACTURER=\"Kelvan\" OEM=\"\" REGION=\"\"",
               KTest::KsavedAttributes (*d));

    KCalvoriaDeviceDefinition copy (&manager);
    // The manufacturer is copied, while the IO points are not: the position that gives object 1 in
    // the original gives 0 in the copy.
    d->KcopyDefinition (&copy);
    EXPECT_EQ ("Kelvan", copy.KgetManufacturer());
    EXPECT_EQ (0, copy.KgetMaxMIPS());
    EXPECT_EQ (0, (int) copy.KgetBootID());
    EXPECT_EQ (0, copy.KgetIOObjectID (0, 9, 2));
}

TEST_F (CalvoriaDeviceDefinitionTest, RefusedDefinitionReadsNothing)
{
    KCalvoriaDeviceDefinition d (&manager);
    // The missing ID makes the load return 0. The boot ID is one that a loaded model matches, so
    // the null model below comes from the refusal and not from a failed lookup. An AW DSP module
    // behaves differently and keeps the parameters of a refused element.
    EXPECT_EQ (0, d.KloadXML (KTest::KparseElement ("<DEFINITION NAME=\"X\" BOOT_ID=\"0x2020\" COMPILE_TYPE=\"PEMBRA_DSP\"/>").get()));
    EXPECT_EQ (0, (int) d.KgetBootID());
    EXPECT_EQ (nullptr, d.KgetDeviceModel());
    EXPECT_EQ (0, d.KgetCompileType());
}
