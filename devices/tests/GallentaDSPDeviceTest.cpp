#include "devices/tests/CardDeviceTestWorld.h"
#include "tests/support/KXmlLint.h"

#include "devices/KGallentaDSPDevice.h"
#include "project/KSchematicContainer.h"

namespace
{
    constexpr int kGallentaModel = 701500;     // CHILD names a template the program lacks
    constexpr int kGallentaBareModel = 701501; // a template the program carries, CONF_MAP
    constexpr juce::uint64 kGallentaUnit = 0x6b00000001ull;

    class GallentaDSPDeviceTest : public KCardDeviceTest::World
    {
    protected:
        GallentaDSPDeviceTest()
        {
            for (const char* text : {
                     "<DEFINITION ID=\"701500\" NAME=\"GALLENTA_TEST\" DESC=\"Gallenta test processor\" MANUFACTURER=\"Kelvan\""
                     " CHILD=\"NoSuchGallentaTemplate.xml\" PHYSICAL_MODEL=\"GX-8\"/>",
                     "<DEFINITION ID=\"701501\" NAME=\"GALLENTA_BARE\" DESC=\"Bare Gallenta\" MANUFACTURER=\"Kelvan\" CONF_MAP=\"TRUE\""
                     " CHILD=\"T2_Schematic.xml\"/>" })
                scoped.push_back (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_PEMBRA_DEVICE, KCardDeviceTest::detail::definition<KPembraDeviceDefinition> (text)));
            // The card modules of the compiled-in design: a schematic holds modules of a class
            // with a definition.
            for (const auto& text : KTest::KcardModuleDefinitionTexts())
                scoped.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text.toRawUTF8())));
        }

        /** The device as a file holds it: the minimal element with these further attributes. */
        std::unique_ptr<KGallentaDSPDevice> loadDevice (const juce::String& attributes)
        {
            auto loaded = KTest::KloadObject ("<GALLENTA_DSP_DEVICE DEF_ID=\"701500\" NAME=\"Loaded\"" + attributes + "/>", &project);
            auto* device = dynamic_cast<KGallentaDSPDevice*> (loaded.get());
            EXPECT_NE (nullptr, device);
            if (device == nullptr)
                return nullptr;
            loaded.release();
            return std::unique_ptr<KGallentaDSPDevice> (device);
        }

        std::vector<std::unique_ptr<KTest::KScopedDefinition>> scoped;
    };
}

// The element is the module component inside GALLENTA_DSP_DEVICE with both mapping
// attributes; a fresh device reads it back and writes the same bytes.
TEST_F (GallentaDSPDeviceTest, ElementIsPinnedWellFormedAndRoundTrips)
{
    addDevice (kGallentaUnit);
    auto& device = makeDevice<KGallentaDSPDevice> (kGallentaModel);
    device.KsetName ("Zone Processor");
    ASSERT_TRUE (device.KmapPhysicalDevice (kGallentaUnit));
    ASSERT_TRUE (device.KsetMappedControlIP ("10.0.0.40"));

    const auto saved = KTest::KsavedXML (device);
    EXPECT_EQ (KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, "GallentaDSPDevice.xml"), saved);
    KTest::KexpectWellFormedInEnvelope (saved);

    auto fresh = KTest::KloadObject (saved, &project);
    auto* loaded = dynamic_cast<KGallentaDSPDevice*> (fresh.get());
    ASSERT_NE (nullptr, loaded);
    EXPECT_TRUE (loaded->KisMapped());
    EXPECT_EQ ("10.0.0.40", loaded->KgetMappedControlIP());
    EXPECT_EQ (saved, KTest::KsavedXML (*loaded));
}

// A stored ID maps only when positive and present; an ID that maps nothing is kept and
// written back, so opening a project away from its devices loses no mapping.
TEST_F (GallentaDSPDeviceTest, MappedDeviceIDIsKeptAndMapsOnlyWhenPositiveAndKnown)
{
    struct Case
    {
        const char* name;
        const char* attribute;
        bool mapped;
        const char* written; // MAPPED_DEVICE_ID written back, or null
    };

    addDevice (kGallentaUnit);
    const Case cases[] = {
        { "missing", nullptr, false, nullptr },
        { "negative", "-5", false, "-5" },
        { "no such device", "77", false, "77" },
        { "known device", "459561500673", true, "459561500673" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto device = loadDevice (c.attribute == nullptr ? juce::String() : juce::String (" MAPPED_DEVICE_ID=\"") + c.attribute + "\"");
        ASSERT_NE (nullptr, device);
        EXPECT_EQ (c.mapped, device->KisMapped());
        EXPECT_EQ (c.mapped, device->KisModified());

        const auto saved = KTest::KsavedXML (*device);
        if (c.written == nullptr)
        {
            EXPECT_FALSE (saved.contains ("MAPPED_DEVICE_ID"));
        }
        else
        {
            EXPECT_TRUE (saved.contains (juce::String ("MAPPED_DEVICE_ID=\"") + c.written + "\"")) << saved;
        }
        EXPECT_FALSE (saved.contains ("MAPPED_CONTROL_IP"));
    }
}

// Mapping and unmapping later mark the device and the project modified; the device answers
// from its definition and has nothing to compile, validate or push.
TEST_F (GallentaDSPDeviceTest, MappingMarksModifiedAndTheLoadRoadSucceedsAtOnce)
{
    addDevice (kGallentaUnit);
    auto& device = makeDevice<KGallentaDSPDevice> (kGallentaModel);
    device.KsetModifiedWithChildren (false);
    project.KsetModified (false);

    EXPECT_FALSE (device.KmapPhysicalDevice (kGallentaUnit + 1));
    EXPECT_FALSE (device.KisModified());
    EXPECT_TRUE (device.KmapPhysicalDevice (kGallentaUnit));
    EXPECT_TRUE (device.KisModified());
    EXPECT_TRUE (project.KisModified());

    device.KsetModified (false);
    EXPECT_TRUE (device.KunmapPhysicalDevice());
    EXPECT_TRUE (device.KisModified());

    EXPECT_EQ ("GX-8", device.KgetPhysicalModel());
    EXPECT_FALSE (device.KhasConfigurationMap());
    EXPECT_TRUE (makeDevice<KGallentaDSPDevice> (kGallentaBareModel).KhasConfigurationMap());
    EXPECT_EQ (device.KgetComponentID(), device.KgetOwnerDeviceID());
    EXPECT_EQ (200, device.KgetWidth());
    EXPECT_EQ (300, device.KgetHeight());

    bool mapped = true, online = true;
    juce::String name, message;
    juce::uint32 loadMode = 0, result = 0;
    juce::Array<KPhysicalDevice*> monitored;
    EXPECT_TRUE (device.KcompileDevice ({}, {}, {}, {}, mapped, name, online, loadMode, message, result));
    EXPECT_TRUE (device.KvalidateDevice (result, message));
    EXPECT_TRUE (device.KpushDeviceFiles (monitored, true, false, message));
    EXPECT_TRUE (message.isEmpty());
    EXPECT_TRUE (monitored.isEmpty());
    EXPECT_EQ (0u, result);
}

// A new device gets its schematic from the template its model names; without it, no
// schematic and one error line.
TEST_F (GallentaDSPDeviceTest, DefaultSchematicComesFromTheTemplate)
{
    auto& withTemplate = makeDevice<KGallentaDSPDevice> (kGallentaBareModel);
    auto* schematic = withTemplate.KcreateDefaultChild();
    ASSERT_NE (nullptr, dynamic_cast<KSchematicContainer*> (schematic));
    EXPECT_EQ (1, withTemplate.KgetNumChildren());
    EXPECT_EQ (schematic, withTemplate.KgetChild (0));

    auto& without = makeDevice<KGallentaDSPDevice> (kGallentaModel);
    EXPECT_EQ (nullptr, without.KcreateDefaultChild());
    EXPECT_EQ (0, without.KgetNumChildren());

    int lines = 0;
    for (const auto& line : log.KgetMessages())
        lines += line.contains ("KGallentaDSPDevice::KcreateDefaultChild: Error creating child schematic") ? 1 : 0;
    EXPECT_EQ (1, lines);
}

// A clone takes the component but not the mapping; a clone of another class is logged by
// each level that expects its own.
TEST_F (GallentaDSPDeviceTest, CloneKeepsTheComponentButNotTheMapping)
{
    addDevice (kGallentaUnit);
    auto& device = makeDevice<KGallentaDSPDevice> (kGallentaModel);
    device.KsetName ("Zone Processor");
    ASSERT_TRUE (device.KmapPhysicalDevice (kGallentaUnit));

    auto& clone = makeDevice<KGallentaDSPDevice> (kGallentaModel);
    device.KobjectClone (&clone, true);
    EXPECT_EQ ("Zone Processor", clone.KgetName());
    EXPECT_FALSE (clone.KisMapped());
    EXPECT_EQ (0u, clone.KgetMappedDeviceID());
    EXPECT_FALSE (log.Kcontains ("Invalid object type!"));

    KNamedComponent other;
    device.KobjectClone (&other, true);
    EXPECT_TRUE (log.Kcontains ("KGallentaBasedDevice::KobjectClone: Invalid object type!"));
    EXPECT_TRUE (log.Kcontains ("KGallentaDSPDevice::KobjectClone: Invalid object type!"));
}
