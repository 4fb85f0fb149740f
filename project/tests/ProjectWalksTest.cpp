#include "definitions/KCalvoriaDeviceDefinition.h"
#include "devices/K3rdPartyDevice.h"
#include "devices/KCalConsoleDevice.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "devices/KPembraDSPDevice.h"
#include "devices/tests/DeviceTestSupport.h"
#include "discovery/KPembraDeviceID.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "dsp/KBOMData.h"
#include "foundation/KLogger.h"
#include "model/modules/KCompilableComponent.h"
#include "project/KNamedContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "project/tests/KProjectDeviceFixture.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
    constexpr int walksDSPModel = 701001;
    constexpr int walksRackModel = 701005;

    /** A processor whose preset operations are recorded and answered as the test says. */
    struct WalksProcessor : KPembraDSPDevice
    {
        bool KrecallPreset (bool online, juce::uint16 preset) override
        {
            calls->add (KgetName() + (online ? " recall on " : " recall off ") + juce::String (preset));
            return answer;
        }

        bool KremovePreset (juce::uint16 preset) override
        {
            calls->add (KgetName() + " remove " + juce::String (preset));
            return answer;
        }

        bool KcopyPreset (juce::uint16 source, juce::uint16 target) override
        {
            calls->add (KgetName() + " copy " + juce::String (source) + ">" + juce::String (target));
            return answer;
        }

        void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table) override
        {
            calls->add (KgetName() + " collect " + juce::String (table.size()));
            table.add (nullptr);
        }

        juce::StringArray* calls = nullptr;
        bool answer = true;
    };

    /** A processor proxy of either family that records the remote commands it is given
        instead of sending them. */
    template <typename Proxy, typename Record>
    struct WalksCommandRecorder : Proxy
    {
        WalksCommandRecorder() : Proxy (std::make_unique<Record>()) {}

        bool KprocessRemoteCommand (int, int code, const juce::Array<juce::var>& values) override
        {
            codes.add (code);
            arguments.addArray (values);
            return accept;
        }

        juce::Array<int> codes;
        juce::Array<juce::var> arguments;
        bool accept = true;
    };

    class ProjectWalksTest : public KProjectDeviceTest::Fixture
    {
    protected:
        ProjectWalksTest() : Fixture ({ { walksDSPModel, "" }, { walksRackModel, "" } }) {}

        template <typename Device>
        Device& place (int objectID, const juce::String& name)
        {
            return placeDevice<Device> (objectID, name);
        }

        WalksProcessor& processor (const juce::String& name, bool answer)
        {
            auto& made = place<WalksProcessor> (walksDSPModel, name);
            made.calls = &calls;
            made.answer = answer;
            return made;
        }

        juce::StringArray calls;
    };
}

// Online the AND of the devices' recalls counts; offline their answers do not. Every DSP
// device is asked, in child order, even after a refusal; other devices are not.
TEST_F (ProjectWalksTest, PresetsAreAppliedOnEveryProcessorAndOnlineAnswersCount)
{
    processor ("Left", false);
    place<K3rdPartyDevice> (walksRackModel, "Rack");
    processor ("Right", true);

    EXPECT_FALSE (project->KapplyProjectPreset (true, 5));
    EXPECT_TRUE (project->KapplyProjectPreset (false, 6));
    EXPECT_EQ ("Left recall on 5|Right recall on 5|Left recall off 6|Right recall off 6", calls.joinIntoString ("|"));
}

// A real processor sends command 21 through its processor proxy; one behind a discovered
// processor without such a proxy, or not mapped at all, counts as done.
TEST_F (ProjectWalksTest, OnlinePresetReachesTheProcessorProxyAsCommand21)
{
    struct Case
    {
        const char* name;
        int proxyKind; // 0 none mapped, 1 accepting, 2 refusing, 3 a proxy of another kind
        bool result;
    };

    for (const auto& c : { Case { "not mapped", 0, true }, Case { "accepted", 1, true }, Case { "refused", 2, false },
                           Case { "no processor proxy", 3, true } })
    {
        SCOPED_TRACE (c.name);
        renewProject();
        auto& device = place<KPembraDSPDevice> (walksDSPModel, "Main");

        constexpr juce::uint64 id = 0x0A0B0C0D0E0Full;
        WalksCommandRecorder<KPembraDSPDeviceProxy, KPembraDeviceID> recorder;
        KDeviceTest::FakeProxy plain (id);
        recorder.accept = c.proxyKind == 1;
        if (c.proxyKind != 0)
        {
            KDeviceProxy* proxy = c.proxyKind == 3 ? static_cast<KDeviceProxy*> (&plain) : &recorder;
            ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (id, std::make_unique<KPembraDSPPhysicalDevice> (proxy)));
            ASSERT_TRUE (device.KmapPhysicalDevice (id));
        }

        EXPECT_EQ (c.result, project->KapplyProjectPreset (true, 12));
        if (c.proxyKind == 1 || c.proxyKind == 2)
        {
            EXPECT_EQ (juce::Array<int> ({ 21 }), recorder.codes);
            EXPECT_EQ (juce::Array<juce::var> ({ juce::var (12) }), recorder.arguments);
        }
        renewProject(); // the discovered device must go before its proxy
    }
}

// Removing and copying visit every processor and mark the project even when one fails; a
// project without processors stays unmodified.
TEST_F (ProjectWalksTest, RemovingAndCopyingPresetsMarkTheProjectWhateverTheResult)
{
    project->KsetModifiedWithChildren (false);
    EXPECT_TRUE (project->KremoveProjectPreset (3));
    EXPECT_TRUE (project->KcopyProjectPreset (3, 4));
    EXPECT_FALSE (project->KisModified());

    processor ("Left", false);
    processor ("Right", true);
    project->KsetModifiedWithChildren (false);
    EXPECT_FALSE (project->KremoveProjectPreset (3));
    EXPECT_TRUE (project->KisModified());

    project->KsetModifiedWithChildren (false);
    EXPECT_FALSE (project->KcopyProjectPreset (3, 4));
    EXPECT_TRUE (project->KisModified());
    EXPECT_EQ ("Left remove 3|Right remove 3|Left copy 3>4|Right copy 3>4", calls.joinIntoString ("|"));
}

TEST_F (ProjectWalksTest, ThirdPartyControlsAreCollectedFromTheProcessorsInChildOrder)
{
    processor ("Left", true);
    place<K3rdPartyDevice> (walksRackModel, "Rack");
    processor ("Right", true);

    juce::Array<KDSP3rdPartyConfig*> table;
    project->KcollectThirdPartyControls (table);
    EXPECT_EQ (2, table.size());
    EXPECT_EQ ("Left collect 0|Right collect 1", calls.joinIntoString ("|"));
}

// Devices and system components each get a record of their own, numbered on through the
// project; other children add nothing.
TEST_F (ProjectWalksTest, BillOfMaterialsHasARecordPerDeviceAndSystemComponent)
{
    place<K3rdPartyDevice> (walksRackModel, "Rack");
    project->KaddChild (KBaseObject::KcreateObject (70000, project.get(), nullptr));
    auto page = std::make_unique<KNamedContainer>();
    project->KaddChild (page.release());
    place<K3rdPartyDevice> (walksRackModel, "Second Rack");

    juce::OwnedArray<KBOMData> records;
    project->KfillBOMList (records);
    ASSERT_EQ (3, records.size());
    for (int i = 0; i < records.size(); ++i)
        EXPECT_EQ (i + 1, records[i]->itemNumber) << "record " << i;
    EXPECT_EQ ("Rack", *records[0]->name);
    EXPECT_EQ ("Second Rack", *records[2]->name);
}

// A console processor recalls through its discovered processor's proxy as command 21.
TEST_F (ProjectWalksTest, OnlinePresetReachesAConsoleProcessorAsCommand21)
{
    KTest::KScopedDefinition console (K_LIBRARY_CALVORIA_DEVICE,
                                      KTest::KloadDefinition (std::make_unique<KCalvoriaDeviceDefinition>(),
                                                              "<DEFINITION ID=\"200001\" NAME=\"CONSOLE_DSP\" DESC=\"CONSOLE_DSP\" "
                                                              "COMPILE_TYPE=\"CALVORIA_DSP\"/>"));
    for (const bool accept : { true, false })
    {
        SCOPED_TRACE (accept);
        renewProject();
        auto& device = place<KCalConsoleDevice> (200001, "Desk");
        ASSERT_TRUE (device.KisDSPDevice());

        constexpr juce::uint64 id = 0x0102030405ull;
        WalksCommandRecorder<KCalvoriaDSPDeviceProxy, KCalvoriaDeviceID> recorder;
        recorder.accept = accept;
        ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (id, std::make_unique<KCalvoriaDSPPhysicalDevice> (&recorder)));
        ASSERT_TRUE (device.KmapPhysicalDevice (id));

        EXPECT_EQ (accept, project->KapplyProjectPreset (true, 7));
        EXPECT_EQ (juce::Array<int> ({ 21 }), recorder.codes);
        EXPECT_EQ (juce::Array<juce::var> ({ juce::var (7) }), recorder.arguments);
        renewProject(); // the discovered device must go before its proxy
    }
}

// Lookups by a component ID that names no DSP device of the project answer nothing and leave
// the range results as they were.
TEST_F (ProjectWalksTest, LookupsOnADeviceThatIsNoProcessorAnswerNothing)
{
    auto& rack = place<K3rdPartyDevice> (walksRackModel, "Rack");
    const auto id = rack.KgetComponentID();

    EXPECT_TRUE (project->KgetDSPModuleName (id, 1).isEmpty());
    EXPECT_TRUE (project->KgetDSPParameterName (id, 1, 2).isEmpty());
    double scaledMax = 1.5, scaledMin = -1.5;
    int rawMax = 7, rawMin = -7;
    juce::String unit ("dB");
    project->KgetDSPParameterRange (id, 1, 2, scaledMax, scaledMin, rawMax, rawMin, unit);
    project->KgetDSPParameterRange (999, 1, 2, scaledMax, scaledMin, rawMax, rawMin, unit);
    EXPECT_EQ (1.5, scaledMax);
    EXPECT_EQ (-1.5, scaledMin);
    EXPECT_EQ (7, rawMax);
    EXPECT_EQ (-7, rawMin);
    EXPECT_EQ ("dB", unit);
}

// "Last Power Off Value" (1000, and 200 in the preset list) is no slot of the modules: a
// copy from it stores the modules' current values, where a copy of an empty slot would empty
// the target.
TEST (ProjectPresetCopyTest, ACopyFromLastPowerOffValueStoresTheCurrentValues)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KLogCapture log { K_LOG_ERROR };
    KTest::KSampleSite site;
    auto* project = site.KgetProject();
    ASSERT_NE (nullptr, project) << site.KgetFailure();
    auto* schematic = site.KgetSchematic();
    ASSERT_NE (nullptr, schematic);

    // What every component of the processor holds as its current values, counted by a
    // preset the schematic itself stores.
    juce::Array<KCompilableComponent*> components { dynamic_cast<KCompilableComponent*> (schematic->KgetHardwareComponent()) };
    for (int i = 0; i < schematic->KgetNumChildren(); ++i)
        if (auto* module = dynamic_cast<KCompilableComponent*> (schematic->KgetChild (i)))
            components.add (module);
    ASSERT_TRUE (schematic->KsetCurrentValueToPreset (7));
    juce::Array<int> held;
    for (auto* component : components)
        held.add (component != nullptr && component->KgetPreset (7) != nullptr ? component->KgetPreset (7)->KgetNumValues() : 0);
    ASSERT_GT (std::accumulate (held.begin(), held.end(), 0), 0);

    for (const juce::uint16 source : { (juce::uint16) 1000, (juce::uint16) 200 })
    {
        SCOPED_TRACE (source);
        ASSERT_TRUE (project->KremoveProjectPreset (4));
        ASSERT_FALSE (schematic->KisPresetExist (4));

        project->KsetModifiedWithChildren (false);
        EXPECT_TRUE (project->KcopyProjectPreset (source, 4));
        EXPECT_TRUE (project->KisModified());
        for (int i = 0; i < components.size(); ++i)
        {
            const auto* copied = components[i] != nullptr ? components[i]->KgetPreset (4) : nullptr;
            EXPECT_EQ (held[i], copied != nullptr ? copied->KgetNumValues() : 0) << "component " << i;
        }
    }
}
