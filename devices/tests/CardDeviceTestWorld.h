#pragma once

#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/K3rdPartyDevice.h"
#include "devices/KGenericDevice.h"
#include "devices/tests/DeviceTestSupport.h"
#include "foundation/KLogger.h"
#include "project/KNamedContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <memory>
#include <vector>

/** A small world of card-based project devices: three cards, a Dante card, a processor, and five device models of the project device library, with a project to put
    the devices in and the discovered-device manager emptied around each test. */
namespace KCardDeviceTest
{
    // IO boards.
    inline constexpr int kCardA = 600100;     // "CARD_A", SKU "SKU-A": 2 analog inputs
    inline constexpr int kCardB = 600101;     // "CARD_B", no SKU, DESC "Card B": 2 analog outputs
    inline constexpr int kDanteCard = 600102; // "CARD_DANTE_4", SKU "DANTE-4": 4 x 4 network audio, 1 to 4 points

    // Device models, under object IDs the factory builds K3rdPartyDevice and KGenericDevice for.
    inline constexpr int kThirdParty = 701005; // "Unknown" maker; 4 slots of CARD_A, CARD_B; Dante option; CTL_MAP
    inline constexpr int kGeneric = 701004;    // "Kelvan"; 2 slots; CHILD "GenericPages.xml"; CONF_MAP; processor
    inline constexpr int kEscaping = 701006;   // CHILD "../Outside.xml"
    inline constexpr int kUndefined = 701007;  // no definition

    /** A named container that holds the devices, as the project does. */
    class Project : public KNamedContainer
    {
    public:
        Project() { KobjectInitialize(); }
    };

    namespace detail
    {
        template <typename Definition>
        std::unique_ptr<KObjectDefinition> definition (const juce::String& text)
        {
            auto element = juce::parseXML (text);
            auto made = std::make_unique<Definition>();
            EXPECT_NE (nullptr, element) << text;
            if (element != nullptr)
            {
                EXPECT_GT (made->KloadXML (element.get()), 0) << text;
            }
            return made;
        }
    }

    /** The definitions and core classes of the world, a log at warning level (whose temporary
        application data folder the page files go into) and a dialog answerer. */
    class World : public KDeviceTest::ManagerTest
    {
    protected:
        // First, so that everything below is built with the core's classes registered.
        KTest::KScopedCoreObjects coreObjects;

    public:
        World()
        {
            const char* boards[] = {
                "<DEFINITION ID=\"600100\" NAME=\"CARD_A\" DESC=\"Card A\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\" SKU=\"SKU-A\""
                " CARD_MODULE_ID=\"65510\"><IO G_3_T_4_IN=\"2\"/></DEFINITION>",
                "<DEFINITION ID=\"600101\" NAME=\"CARD_B\" DESC=\"Card B\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\""
                " CARD_MODULE_ID=\"65511\"><IO G_3_T_4_OUT=\"2\"/></DEFINITION>",
                "<DEFINITION ID=\"600102\" NAME=\"CARD_DANTE_4\" DESC=\"Dante 4x4\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"4\""
                " MIN_NUM_OF_POINTS=\"1\" SKU=\"DANTE-4\" CARD_MODULE_ID=\"65520\"><IO G_3_T_2_IN=\"4\" G_3_T_2_OUT=\"4\"/></DEFINITION>",
            };
            for (auto* text : boards)
                add (K_LIBRARY_IO_BOARD, detail::definition<KIOBoardDefinition> (text));

            add (K_LIBRARY_DEVICE_PROCESSOR, detail::definition<KDeviceProcessorDefinition> (
                "<DEFINITION ID=\"610001\" NAME=\"TEST_PROCESSOR\" DESC=\"Test processor\" MAX_AUDIO_IO=\"64\" MAX_NETWORK_IO=\"32\""
                " MAX_RESERVED_IO=\"3\" MAX_LOGIC_IO=\"16\" MAX_CONTROL_IO=\"8\" MAX_TRIGGER_IO=\"4\" HW_MOD_ID=\"65532\""
                " SYS_MOD_ID=\"65533\" CPU_MOD_ID=\"65534\"/>"));

            const char* devices[] = {
                "<DEFINITION ID=\"701005\" NAME=\"THIRD_PARTY_RACK\" DESC=\"Rack from elsewhere\" MANUFACTURER=\"Unknown\""
                " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\" SLOT_TYPE=\"CARD_A CARD_B\" DANTE_OPTION_AVAILABLE=\"TRUE\""
                " DANTE_TYPE=\"CARD_DANTE_4\" CTL_MAP=\"TRUE\"/>",
                "<DEFINITION ID=\"701004\" NAME=\"GENERIC_PANEL\" DESC=\"Generic panel\" MANUFACTURER=\"Kelvan\" CHILD=\"GenericPages.xml\""
                " CONF_MAP=\"TRUE\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\" SLOT_TYPE=\"CARD_A CARD_B\" IMAGE=\"device_default_png\" PHYSICAL_MODEL=\"GP-1\" PROCESSOR=\"TEST_PROCESSOR\""
                " FIXED_ARCHI=\"FALSE\" FIXED_MODS=\"TRUE\" EXPORT_DSG=\"TRUE\" DSP_D_TYPE=\"3\" MAX_HW_CHNL=\"12\" MAX_SYS_CHNL=\"6\""
                " MAX_CPU_CHNL=\"5\" MAX_PHANTOM=\"4\" CTL_PCOL=\"4711\" CTL_DRIVER_TYPE=\"2\"/>",
                "<DEFINITION ID=\"701006\" NAME=\"ESCAPING_PANEL\" DESC=\"Escaping panel\" MANUFACTURER=\"Kelvan\" CHILD=\"../Outside.xml\"/>",
            };
            for (auto* text : devices)
                add (K_LIBRARY_PEMBRA_DEVICE, detail::definition<KPembraDeviceDefinition> (text));
        }

        /** A device of the model made as the factory makes it, in the project; the world
            keeps it. */
        template <typename Device>
        Device& makeDevice (int objectID, KPhysicalDevice* mapped = nullptr)
        {
            auto made = KObjectFactory::KcreateObjectAs<Device> (objectID, &project, mapped);
            EXPECT_NE (nullptr, made);
            auto& device = *made;
            device.KreConstructIOPointsFromDefinition();
            devices.push_back (std::move (made));
            return device;
        }

        /** The third-party rack with cards A, B, A in slots 0 to 2 and the Dante card. */
        K3rdPartyDevice& makeRack()
        {
            auto& rack = makeDevice<K3rdPartyDevice> (kThirdParty);
            EXPECT_TRUE (rack.KsetSlotIOBoard (0, kCardA));
            EXPECT_TRUE (rack.KsetSlotIOBoard (1, kCardB));
            EXPECT_TRUE (rack.KsetSlotIOBoard (2, kCardA));
            EXPECT_TRUE (rack.KsetDanteOptionCard (kDanteCard));
            return rack;
        }

        const juce::File& appData() const { return log.KgetAppData().KgetAppDataFolder(); }

        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;
        Project project;

    private:
        void add (KDefinitionLibraryMember library, std::unique_ptr<KObjectDefinition> made)
        {
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (library, std::move (made)));
        }

        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;

    public:
        // Destroyed first: the devices leave before their definitions and the project.
        std::vector<std::unique_ptr<KBaseObject>> devices;
    };

    /** The network-audio points of one side of a device, in order. */
    inline juce::Array<KIO*> networkAudioPoints (const KConnectivityComponent& device, bool inputs)
    {
        juce::Array<KIO*> result;
        const int count = inputs ? device.KgetNumInputPoints() : device.KgetNumOutputPoints();
        for (int i = 0; i < count; ++i)
            if (auto* point = inputs ? device.KgetInputPoint (i) : device.KgetOutputPoint (i))
                if (point->KgetPointInfo().pointType == K_IO_NETWORK_AUDIO)
                    result.add (point);
        return result;
    }
}
