#include "devices/tests/PanelDeviceTestWorld.h"

#include "discovery/KDantePhysicalDevice.h"
#include "foundation/KXmlEnvelope.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "foundation/KXmlNames.h"
#include "proxies/KDanteDeviceProxy.h"
#include "tests/support/KSaveTargets.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <cstring>

namespace
{
    /** The two words an 8-byte manufacturer ID is held in, as they lie in memory. */
    std::pair<juce::uint32, juce::uint32> utilitiesMakerWords (const char* text)
    {
        juce::uint8 bytes[8] = {};
        for (int i = 0; i < 8; ++i)
            bytes[i] = text[i] == '0' ? 0 : (juce::uint8) text[i];
        juce::uint32 first = 0, second = 0;
        std::memcpy (&first, bytes, 4);
        std::memcpy (&second, bytes + 4, 4);
        return { first, second };
    }

    /** A discovered Dante device that remembers the latency it was given. */
    class UtilitiesDanteDevice : public KDantePhysicalDevice
    {
    public:
        using KDantePhysicalDevice::KDantePhysicalDevice;

        void KsetDanteLatency (juce::int32 latency, juce::int32 second, juce::uint64 value) override
        {
            latencies.push_back ({ latency, second, value });
        }

        struct Latency
        {
            juce::int32 latency, second;
            juce::uint64 value;
        };
        std::vector<Latency> latencies;
    };

    class PembraUtilitiesTest : public KPanelTest::World
    {
    protected:
        KPembraControlDevice& placeControl (const juce::String& name)
        {
            auto& device = place<KPembraControlDevice> (KPanelTest::kControlModel, name);
            device.KcreateDefaultChild();
            return device;
        }
    };
}

// The picture of a Dante maker from the two words of its manufacturer ID; a maker known in
// both byte orders gives one picture, an unknown ID none.
TEST (PembraUtilities, DanteMakerPictureFromTheManufacturerWords)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Ashly000", "device_dante_vendor_a_png" }, { "000ylhsA", "device_dante_vendor_a_png" },
        { "Kelvan00", "device_kelvan_png" },         { "00yarrAK", "device_dante_vendor_g_png" },
        { "Other000", "" },                          { "00000000", "" },
    };
    for (const auto& [id, picture] : cases)
    {
        SCOPED_TRACE (id);
        const auto [first, second] = utilitiesMakerWords (id);
        EXPECT_EQ (juce::String (picture), KDantePhysicalDevice::KgetManufacturerImageName (first, second));
    }
}

// A processor's controllers are the panel devices it drives: removing one takes its entry out of
// both lists together; a device that is no control device, or is not driven, changes nothing.
TEST_F (PembraUtilitiesTest, ControllersOfAProcessorStayInStep)
{
    auto& processor = placeProcessor();
    auto& first = placeControl ("Desk A");
    auto& second = placeControl ("Desk B");
    auto& stranger = placeControl ("Desk C");
    auto& wall = place<KBrastelDevice> (KPanelTest::kWallControllerModel, "Lobby Wall");

    EXPECT_FALSE (processor.KhasControlDevices());
    processor.KsetTapviewIDList ({ first.KgetComponentID(), wall.KgetComponentID(), second.KgetComponentID() });
    processor.KresolveTapviewDevices();
    EXPECT_TRUE (processor.KhasControlDevices());
    EXPECT_TRUE (processor.KisControlledBy (&second));
    EXPECT_FALSE (processor.KisControlledBy (&stranger));
    EXPECT_FALSE (processor.KisControlledBy (nullptr));

    processor.KsetModifiedAndNotifyParent (false);
    for (KBaseDevice* refused : { static_cast<KBaseDevice*> (&stranger), static_cast<KBaseDevice*> (&wall),
                                  static_cast<KBaseDevice*> (&processor), static_cast<KBaseDevice*> (nullptr) })
        EXPECT_FALSE (processor.KremoveControlDevice (refused));
    EXPECT_EQ (3, processor.KgetTapviewDevices().size());
    EXPECT_FALSE (processor.KisModified());

    EXPECT_TRUE (processor.KremoveControlDevice (&first));
    EXPECT_TRUE (processor.KisModified());
    EXPECT_EQ ((juce::Array<KBaseDevice*> { &wall, &second }), processor.KgetTapviewDevices());
    EXPECT_EQ ((juce::Array<juce::uint16> { wall.KgetComponentID(), second.KgetComponentID() }), processor.KgetTapviewIDList());
    EXPECT_FALSE (processor.KremoveControlDevice (&first));

    // An entry whose ID is no longer listed is not unlinked.
    processor.KsetTapviewIDList ({ second.KgetComponentID() });
    processor.KresolveTapviewDevices();
    processor.KsetTapviewIDList ({});
    EXPECT_FALSE (processor.KremoveControlDevice (&second));
    EXPECT_EQ (1, processor.KgetTapviewDevices().size());
}

// Removing a control device from the project takes it out of every processor's driven devices,
// resolved or not yet.
TEST_F (PembraUtilitiesTest, RemovingAControlDeviceUnlinksItEverywhere)
{
    auto& main = placeProcessor (KPembraLoadTest::kProcessorModel, "Main DSP");
    auto& spare = placeProcessor (KPembraLoadTest::kProcessorModel, "Spare DSP");
    auto& desk = placeControl ("Desk A");
    auto& other = placeControl ("Desk B");
    for (auto* processor : { &main, &spare })
        processor->KsetTapviewIDList ({ desk.KgetComponentID(), other.KgetComponentID() });
    main.KresolveTapviewDevices();

    const auto otherID = other.KgetComponentID();
    project->KremoveChild (&desk);
    for (auto* processor : { &main, &spare })
    {
        EXPECT_EQ ((juce::Array<KBaseDevice*> { &other }), processor->KgetTapviewDevices());
        EXPECT_EQ ((juce::Array<juce::uint16> { otherID }), processor->KgetTapviewIDList());
    }
}

// Definition answers: the CAN flag and the series models; a device without definition answers
// false and the empty list.
TEST_F (PembraUtilitiesTest, DefinitionAnswers)
{
    addDefinition (KTest::KscopedPembraModel (701017, "DSP_CAN", " PROCESSOR=\"TEST_CORE\" DSP_D_TYPE=\"1\" CAN=\"TRUE\" SERIES_MODEL=\"DSP-8 DSP-16\""));
    auto& withCAN = placeProcessor (701017, "Hall DSP");
    EXPECT_TRUE (withCAN.KhasCANOption());
    EXPECT_EQ ((juce::StringArray { "DSP-8", "DSP-16" }), withCAN.KgetSeriesModelList());

    auto& plain = placeProcessor();
    EXPECT_FALSE (plain.KhasCANOption());
    auto& undefined = placeControl ("Desk A");
    EXPECT_TRUE (undefined.KgetSeriesModelList().isEmpty());
}

// The design export: the pages alone in a control-panel document, written straight onto the
// target (no temporary file stays anywhere), and a target that cannot be written is reported.
TEST_F (PembraUtilitiesTest, ControlDesignExportHoldsThePages)
{
    auto& desk = placeControl ("Desk A");
    ASSERT_TRUE (desk.KsetPropertyData (KPembraControlDevice::kPasswordProperty, "Zx-4410"));
    const auto target = appData().getChildFile ("designs").getChildFile ("Desk.xml");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());

    ASSERT_TRUE (desk.KexportUniversalControlDesign (target));
    juce::String diagnostics;
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (target, diagnostics)) << diagnostics;
    juce::String application, version;
    int edition = 0;
    EXPECT_EQ (K_XML_TYPE_CONTROL_PANEL, KUtility::KreadXMLFileHeader (target, application, version, edition));
    const auto document = juce::parseXML (target);
    ASSERT_NE (nullptr, document);
    EXPECT_EQ (nullptr, document->getChildByName ("PEMBRA_CONTROL_DEVICE"));
    ASSERT_NE (nullptr, document->getChildByName ("PEMBRA_PANEL"));
    EXPECT_EQ ("Page 1", document->getChildByName ("PEMBRA_PANEL")->getStringAttribute ("NAME"));
    EXPECT_FALSE (target.loadFileAsString().contains ("Zx-4410"));

    EXPECT_TRUE (KTest::KleftTemporaryFiles (appData()).isEmpty());
    EXPECT_TRUE (KTest::KleftTemporaryFiles (target.getParentDirectory()).isEmpty());

    EXPECT_FALSE (desk.KexportUniversalControlDesign (target.getParentDirectory()));
    EXPECT_TRUE (log.Kcontains ("KPembraControlDevice::KexportUniversalControlDesign: Error copying temp file"));
    EXPECT_TRUE (target.getParentDirectory().isDirectory());
    EXPECT_TRUE (KTest::KleftTemporaryFiles (appData()).isEmpty());
}

// The design exports write the user's file whole or not at all, as every save does: a file
// reached through a link gets the export and the link stays; a target that cannot take the
// export keeps what it was. Before, the copy deleted the target first, so a link became a
// plain file and a link into a missing folder was lost while the export reported success.
TEST_F (PembraUtilitiesTest, DesignExportsKeepALinkedTargetAndFailWithoutLoss)
{
    auto& processor = placeProcessor();
    auto& desk = placeControl ("Desk A");
    struct Export
    {
        const char* name;
        KTest::KFileSaver save;
    };
    const Export exports[] = {
        { "processor schematic", [&processor] (const juce::File& f) { return processor.KsaveDeviceSchematicXML (f.getFullPathName()); } },
        { "control design", [&desk] (const juce::File& f) { return desk.KexportUniversalControlDesign (f); } },
    };
    for (const auto& e : exports)
    {
        SCOPED_TRACE (e.name);
        KTest::KexpectWholeSaveThroughLinks (appData().getChildFile ("exports"), ".xml", e.save);
    }
}

// Two consoles export control designs at the same moment, each its own: every file holds its
// own console's pages. Before, both wrote one fixed file in the application data folder and
// copied it to their target, so that one console's design could land in the other's file.
TEST_F (PembraUtilitiesTest, TwoConsolesExportingControlDesignsAtOnceEachGetTheirOwnFile)
{
    auto& desk = placeControl ("Desk A");
    auto* page = dynamic_cast<KNamedComponent*> (desk.KgetChild (0));
    ASSERT_NE (nullptr, page);

    KTest::KTemporaryFolder designs;
    KTest::KexpectExportsOfTwoProcessesStayApart (designs.KgetFolder(), [&] (int process, const juce::File& target)
    {
        page->KsetName (process == 0 ? "Hall" : "Studio");
        return desk.KexportUniversalControlDesign (target);
    });
}

// The compiled-in default design of a control processor loads into a new control device
// with its 43 pages, numbered by their display order; a document without the device element
// loads nothing.
TEST_F (PembraUtilitiesTest, DefaultControlDesignLoads)
{
    // The page items' classes, as the start-up registers them.
    KTest::KScopedCoreObjects coreObjects;

    auto made = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (701003, project.get(), nullptr);
    ASSERT_NE (nullptr, made);
    ASSERT_TRUE (made->KloadFromControlPanelConfig());
    EXPECT_EQ ("Processor Control", made->KgetName());
    EXPECT_TRUE (made->KisScreenMenu());
    ASSERT_EQ (43, made->KgetNumChildren());

    const auto pageNumbered = [&made] (int number) -> KPembraControlPanelContainer* {
        for (int i = 0; i < made->KgetNumChildren(); ++i)
            if (made->KgetChild (i)->KgetDisplayOrder() == number)
                return dynamic_cast<KPembraControlPanelContainer*> (made->KgetChild (i));
        return nullptr;
    };
    const struct
    {
        int number;
        const char* name;
    } pages[] = { { 0, "home" }, { 8, "presets 91-100" }, { 9, "presets 76-90" }, { 12, "matrix" },
                  { 17, "input control 1" }, { 42, "output control 8" } };
    for (const auto& expected : pages)
    {
        auto* page = pageNumbered (expected.number);
        ASSERT_NE (nullptr, page) << expected.number;
        EXPECT_EQ (juce::String (expected.name), page->KgetName());
        EXPECT_GT (page->KgetNumChildren(), 3) << expected.name; // every item of the page loaded
    }
    EXPECT_EQ (nullptr, pageNumbered (43));

    const auto bare = appData().getChildFile ("bare.xml");
    ASSERT_TRUE (bare.replaceWithText ("<KELVAN><PEMBRA_PANEL/></KELVAN>"));
    EXPECT_FALSE (made->KloadPembraControlDeviceXML (bare.getFullPathName()));
}

// Dante settings reach the mapped device only when it has Dante.
TEST_F (PembraUtilitiesTest, DanteSettingsReachADanteDeviceOnly)
{
    constexpr juce::uint64 danteID = 0x5005, plainID = 0x5006, cardID = 0x5007;
    proxies.add (new KDanteDeviceProxy (KDeviceTest::FakeProxy::makeRecord (danteID, "Amp")));
    auto dante = std::make_unique<UtilitiesDanteDevice> (proxies.getLast());
    auto& danteDevice = *dante;
    ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (danteID, std::move (dante)));
    auto& plain = addDevice<KCalvoriaPhysicalDevice> (plainID);
    auto& card = addDevice<KCalvoriaPhysicalDevice> (cardID);
    auto* cardDante = new KDanteDeviceProxy (KDeviceTest::FakeProxy::makeRecord (cardID, "Card"));
    proxies.add (cardDante);
    card.KsetDanteProxy (cardDante);

    auto& desk = placeControl ("Desk A");
    desk.KsetDanteLatency (1000, 0, 7); // not mapped: nothing
    ASSERT_TRUE (desk.KmapPhysicalDevice (danteID));
    desk.KsetDanteLatency (250, 0, 42);
    desk.KsetDanteProxyFlag (5);
    ASSERT_EQ (1u, danteDevice.latencies.size());
    EXPECT_EQ (250, danteDevice.latencies[0].latency);
    EXPECT_EQ (42u, danteDevice.latencies[0].value);
    EXPECT_EQ (5, dynamic_cast<KDanteDeviceProxy*> (danteDevice.KgetProxy())->KgetProxyFlag());

    ASSERT_TRUE (desk.KmapPhysicalDevice (cardID));
    desk.KsetDanteProxyFlag (9);
    EXPECT_EQ (9, cardDante->KgetProxyFlag());

    ASSERT_TRUE (desk.KmapPhysicalDevice (plainID));
    desk.KsetDanteProxyFlag (3); // no Dante: nothing, and nothing breaks
    EXPECT_EQ (9, cardDante->KgetProxyFlag());
    EXPECT_EQ (nullptr, plain.KgetDanteProxy());
}
