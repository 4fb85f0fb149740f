#include "model/modules/tests/KModuleTestWorld.h"

#include "model/modules/KDeviceValueSource.h"
#include "proxies/tests/KDSPRecordingProxy.h"

#include <algorithm>
#include <vector>

namespace
{
    using KModuleTest::currentValue;
    using KModuleTest::key;

    constexpr juce::uint64 kDevice = 0x0011223344556677ull;
    constexpr juce::uint16 kModuleID = 77;

    // The identifier under which the module asks for a parameter of the policy module.
    std::unique_ptr<KDSPKelvanParameterID> identifierOf (juce::uint32 k)
    {
        auto id = std::make_unique<KDSPKelvanParameterID>();
        id->KsetModuleDefinitionName ("POLICY_0");
        id->KsetDSPType (0);
        id->KsetDevicePhysicalID (kDevice);
        id->KsetModuleID (kModuleID);
        id->KsetModuleType ((juce::uint8) (k >> 24));
        id->KsetChannel ((juce::uint8) (k >> 16));
        id->KsetAux ((juce::uint8) (k >> 8));
        id->KsetParameterNumber ((juce::uint8) k);
        id->KupdateParameterKey();
        return id;
    }

    // Fixture: a policy module of one input and one output, and recording proxies on the
    // device whose values differ from every definition default.
    struct DeviceValues
    {
        DeviceValues()
        {
            module = world.makeModule (KModuleTest::kPolicyModule, 1, 1);
            module->KsetComponentID (kModuleID);
            setDeviceValue (key (0, 255, 0, 1), 42);
            setDeviceValue (key (0, 0, 0, 2), false);
        }

        void setDeviceValue (juce::uint32 k, const juce::var& value)
        {
            auto id = identifierOf (k);
            auto* proxy = proxies.KgetProxy (kDevice, *id);
            ASSERT_NE (nullptr, proxy);
            proxy->KsetValueFromNetwork (value);
        }

        KModuleTest::World world;
        KTest::KScopedDSPRecordingProxies proxies;
        std::unique_ptr<KModuleTest::TestModule> module;
    };
}

TEST (CurrentValuesFromDevice, OnlyAReadWithoutResetForADeviceAsksTheProxies)
{
    const struct { const char* name; bool reset, read; juce::uint64 device; int level; } cases[] = {
        { "read from the device", false, true, kDevice, 42 },
        { "no device", false, true, 0, 5 },
        { "reset wins", true, true, kDevice, -100 },
        { "no read", false, false, kDevice, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DeviceValues fixture;
        auto& module = *fixture.module;
        module.KsetCurrentValue (key (0, 255, 0, 1), 5);

        module.kreGenerateCurrentValueList (c.reset, c.read, c.device);
        EXPECT_EQ (c.level, (int) currentValue (module, key (0, 255, 0, 1)));
        EXPECT_TRUE (fixture.proxies.writes.empty()); // reading never writes to the device
    }
}

TEST (CurrentValuesFromDevice, EveryValueTakesItsProxysValueAndTheProxyKnowsTheParameter)
{
    DeviceValues fixture;
    auto& module = *fixture.module;
    const auto* before = module.KgetCurrentValueList();

    ASSERT_TRUE (module.KreadCurrentValuesFromDevice (kDevice));
    EXPECT_EQ (before, module.KgetCurrentValueList());
    EXPECT_EQ (42, (int) currentValue (module, key (0, 255, 0, 1)));
    EXPECT_TRUE (juce::var (false).equalsWithSameType (currentValue (module, key (0, 0, 0, 2))));

    // A proxy that has heard nothing from the device holds the integer 0, and that is taken.
    EXPECT_TRUE (juce::var (0).equalsWithSameType (currentValue (module, key (0, 255, 0, 3))));

    // The proxy was asked for with the module's identity and the processor type of the
    // parameter's value type (text: 3).
    auto id = identifierOf (key (2, 0, 0, 5));
    auto* proxy = fixture.proxies.KgetProxy (kDevice, *id);
    ASSERT_NE (nullptr, proxy);
    const auto* bound = dynamic_cast<const KDSPKelvanParameterID*> (proxy->KgetDSPParameterID());
    ASSERT_NE (nullptr, bound);
    EXPECT_EQ (13, bound->KgetProcessorTarget());
    EXPECT_EQ (kModuleID, bound->KgetModuleID());
    EXPECT_EQ (kDevice, bound->KgetDevicePhysicalID());
    EXPECT_EQ ("POLICY_0", bound->KgetModuleDefinitionName());

    // Reading neither tells the listeners nor marks the module.
    EXPECT_FALSE (module.KisModified());
}

TEST (CurrentValuesFromDevice, ARebuildTakesTheDeviceValueForKeysThatSurvive)
{
    DeviceValues fixture;
    auto& module = *fixture.module;
    module.KsetCurrentValue (key (0, 255, 0, 1), 5);

    // A second output changes the shape: the list is made anew, and the kept level still
    // takes what the device holds.
    module.KsetNumOutputs (2);
    module.kreGenerateCurrentValueList (false, true, kDevice);
    EXPECT_EQ (42, (int) currentValue (module, key (0, 255, 0, 1)));
    EXPECT_TRUE (module.KgetCurrentValueList()->KhasValue (key (0, 255, 1, 3)));
}

TEST (CurrentValuesFromDevice, WithoutAProxyAValueKeepsWhatTheModuleHeld)
{
    DeviceValues fixture;
    auto& module = *fixture.module;
    module.KsetCurrentValue (key (0, 255, 0, 3), 7);

    // No proxy can be made for a parameter not asked for before: its value is not replaced by
    // the definition default, while parameters whose proxy exists still take the device value.
    KTest::KScopedConstructor noProxies ("KDSPKelvanProxy", [] (void*) { return std::unique_ptr<KBaseObject>(); });
    module.kreGenerateCurrentValueList (false, true, kDevice);
    EXPECT_EQ (7, (int) currentValue (module, key (0, 255, 0, 3)));
    EXPECT_EQ (42, (int) currentValue (module, key (0, 255, 0, 1)));
}

// The model knows no proxy: it reads device values through the reader the proxy subsystem
// installs with the core registrations, and through whatever reader stands in its place.
TEST (CurrentValuesFromDevice, ValuesComeThroughTheInstalledReaderAndNoneWithoutOne)
{
    DeviceValues fixture;
    auto& module = *fixture.module;
    EXPECT_TRUE (KDeviceValueSource::KhasReader()) << "the core registrations install the proxies' reader";

    std::vector<juce::uint32> asked;
    KDeviceValueSource::KsetReader ([&asked] (juce::uint64 device, const KDSPParameterID& identifier, juce::var& value) {
        const auto* kelvan = dynamic_cast<const KDSPKelvanParameterID*> (&identifier);
        if (device != kDevice || kelvan == nullptr)
            return false;
        asked.push_back (key (kelvan->KgetModuleType(), kelvan->KgetChannel(), kelvan->KgetAux(), kelvan->KgetParameterNumber()));
        if (asked.back() != key (0, 255, 0, 1))
            return false;
        value = 9;
        return true;
    });

    module.KsetCurrentValue (key (0, 255, 0, 3), 7);
    module.kreGenerateCurrentValueList (false, true, kDevice);
    EXPECT_EQ (9, (int) currentValue (module, key (0, 255, 0, 1)));
    EXPECT_EQ (7, (int) currentValue (module, key (0, 255, 0, 3))) << "a value the reader does not know stays";
    EXPECT_NE (asked.end(), std::find (asked.begin(), asked.end(), key (0, 255, 0, 3)));

    KDeviceValueSource::KsetReader ({});
    module.KsetCurrentValue (key (0, 255, 0, 1), 5);
    module.kreGenerateCurrentValueList (false, true, kDevice);
    EXPECT_EQ (5, (int) currentValue (module, key (0, 255, 0, 1))) << "without a reader no device value is known";
}
