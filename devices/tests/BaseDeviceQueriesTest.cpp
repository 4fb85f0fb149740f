/*
 * Checks what a project device answers about its control IP address, its mapped device and its
 * attribute record. Questions about the mapped device are passed on to it, or to its proxy, and
 * have a default for the unmapped state, so the tests ask in both states. The larger tests are
 * tables of lambdas that wrap each answer in a juce::var; equalsWithSameType then rejects a wrong
 * type as well as a wrong value. Where a getter returns a reference to a shared text or list, the
 * address is compared rather than the content.
 */
#include "devices/tests/DeviceTestSupport.h"

#include "dsp/KDeviceGenericParameterID.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <functional>

namespace
{
    using KDeviceTest::TestDevice;

    constexpr juce::uint64 kDeviceID = 0x021122334455ull;

    TEST (BaseDeviceControlIP, TheKeyIsTheAddressBehindTheTagAndTheTextIsKeptAsGiven)
    {
        struct Case { const char* text; juce::uint64 key; };
        const Case cases[] = {
            { "192.168.1.20", 0x0F000000C0A80114ull },
            { "10.0.0.255", 0x0F0000000A0000FFull },
            { "abc", 0x0F00000000000000ull },
            { "192.168.1", 0x0F00000000000000ull },
            { "", 0x0F00000000000000ull },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.text);
            TestDevice device;
            EXPECT_TRUE (device.KsetMappedControlIP (c.text));
            EXPECT_EQ (c.key, device.KgetMappedControlKey());
            EXPECT_EQ (juce::String (c.text), device.KgetMappedControlIP());
            // Whether an address is set follows from the text and not from the key: "abc" counts
            // as set although its address bits are zero.
            EXPECT_EQ (juce::String (c.text).isNotEmpty(), device.KhasMappedControlIP());

            EXPECT_TRUE (device.KclearMappedControlIP());
            // A cleared key is plain 0 without the tag, which keeps it apart from the key of a
            // text that could not be read as an address.
            EXPECT_EQ (0u, device.KgetMappedControlKey());
            EXPECT_FALSE (device.KhasMappedControlIP());
        }
    }

    class BaseDeviceQueries : public KDeviceTest::ManagerTest
    {
    protected:
        // Adds the fake to the manager and maps the project device to it. The returned reference
        // lets a test read what the fake was asked. The check is an EXPECT because a Google Test
        // ASSERT cannot be used in a function that returns a value.
        KDeviceTest::FakeDanteDevice& mapDante (TestDevice& project)
        {
            auto& device = addDevice<KDeviceTest::FakeDanteDevice> (kDeviceID);
            EXPECT_TRUE (project.KmapPhysicalDevice (kDeviceID));
            return device;
        }
    };

    TEST_F (BaseDeviceQueries, InterfaceQueriesRefuseInterfaceTwoAndAboveAndPassNegativeNumbersOn)
    {
        // The refusal is the start of the log line, to which the query adds the refused number.
        // The fallback must match in type too, so a DHCP answer of 0 instead of false would fail.
        struct Case { const char* refusal; std::function<juce::var (TestDevice&, juce::int32)> query; juce::var mapped; juce::var fallback; };
        const Case cases[] = {
            { "KBaseDevice->KgetDanteDeviceIp: Invalid interface Number ", [] (TestDevice& d, juce::int32 n) { return juce::var (d.KgetDanteDeviceIp (n)); }, "10.0.0.9", "" },
            { "KBaseDevice->KgetDanteDeviceSubnetMask: Invalid interface Number ", [] (TestDevice& d, juce::int32 n) { return juce::var (d.KgetDanteDeviceSubnetMask (n)); }, "255.255.0.0", "" },
            { "KBaseDevice->KgetDanteDeviceGateway: Invalid interface Number ", [] (TestDevice& d, juce::int32 n) { return juce::var (d.KgetDanteDeviceGateway (n)); }, "10.0.0.1", "" },
            { "KBaseDevice->KgetDanteDeviceDHCP: Invalid interface Number ", [] (TestDevice& d, juce::int32 n) { return juce::var (d.KgetDanteDeviceDHCP (n)); }, true, false },
            { "KBaseDevice->KgetDanteDeviceMac: Invalid interface Number ", [] (TestDevice& d, juce::int32 n) { return juce::var (d.KgetDanteDeviceMac (n)); }, "02-11-22-33-44-55", "" },
            { "KBaseDevice->KgetDanteInterfaceSpeed: Invalid interface Number ", [] (TestDevice& d, juce::int32 n) { return juce::var (d.KgetDanteInterfaceSpeed (n)); }, 1000, 0 },
            { "KBaseDevice->KgetDanteInterfaceOnline: Invalid interface Number ", [] (TestDevice& d, juce::int32 n) { return juce::var (d.KgetDanteInterfaceOnline (n)); }, true, false },
        };

        TestDevice project;
        auto& device = mapDante (project);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.refusal);
            // All queries of the table record into this one list, so it is emptied before each
            // case.
            device.askedWith.clear();

            // 2 is the lowest number refused and 7 stands for those further up.
            for (const juce::int32 refused : { 2, 7 })
            {
                KTest::KLogCapture log;
                EXPECT_TRUE (c.query (project, refused).equalsWithSameType (c.fallback));
                // Comparing the whole message list also proves that a refused query logs exactly
                // once.
                EXPECT_EQ (juce::StringArray (juce::String (c.refusal) + juce::String (refused)), log.KgetMessages());
            }
            EXPECT_TRUE (device.askedWith.isEmpty()) << "a refused number never reaches the device";

            // The range check has an upper end but no lower one, so -1 goes to the device just as
            // 1 does.
            for (const juce::int32 passed : { 1, -1 })
            {
                KTest::KLogCapture log;
                EXPECT_TRUE (c.query (project, passed).equalsWithSameType (c.mapped));
                EXPECT_TRUE (log.KgetMessages().isEmpty());
            }
            // The device was asked once for each number, in the order of the loop, and received it
            // unchanged.
            EXPECT_EQ (juce::Array<juce::int32> ({ 1, -1 }), device.askedWith);
        }
    }

    TEST_F (BaseDeviceQueries, DanteQueriesAnswerForTheMappedDeviceAndTheirDefaultsWhenUnmapped)
    {
        struct Case { const char* name; std::function<juce::var (TestDevice&)> query; juce::var mapped; juce::var unmapped; };
        // The utilisation query asks for interface 5 and is answered, so the limit of the
        // interface queries above does not hold for it. Two unmapped defaults are neither zero nor
        // false: the mute state is true and the clock status 6. The model, sample rate and
        // preferred master rows expect the same answer in both states.
        const Case cases[] = {
            { "tx utilisation", [] (TestDevice& d) { return juce::var (d.KgetDanteInterfaceTxUtil (5)); }, 11, 0 },
            { "rx errors", [] (TestDevice& d) { return juce::var (d.KgetDanteInterfaceRxError (1)); }, 14, 0 },
            { "receive count", [] (TestDevice& d) { return juce::var (d.KgetDanteReceiveChannelCount()); }, 8, 0 },
            { "transmit count", [] (TestDevice& d) { return juce::var (d.KgetDanteTransmitChannelCount()); }, 16, 0 },
            { "transmit name", [] (TestDevice& d) { return juce::var (d.KgetDanteTransmitChannelName (3)); }, "Tx", "" },
            { "mute state", [] (TestDevice& d) { return juce::var (d.KgetDanteTransmitChannelMuteState (3)); }, false, true },
            { "vendor", [] (TestDevice& d) { return juce::var (d.KgetDanteVendorName()); }, "Vendor", "" },
            { "model", [] (TestDevice& d) { return juce::var (d.KgetDanteModelName()); }, "", "" },
            { "clock status", [] (TestDevice& d) { return juce::var (d.KgetDanteClockStatus()); }, 3, 6 },
            { "proxy value", [] (TestDevice& d) { return juce::var ((int) d.KgetDanteProxyValue6()); }, 42, 0 },
            { "interface speed", [] (TestDevice& d) { return juce::var (d.KgetDanteInterfaceSpeed (0)); }, 1000, 0 },
            { "sample rate", [] (TestDevice& d) { return juce::var (d.KgetDanteSampleRate()); }, juce::int64 (0), juce::int64 (0) },
            { "preferred master", [] (TestDevice& d) { return juce::var (d.KisDantePreferredMaster()); }, false, false },
        };

        // One project device serves both rounds, so the unmapped answers have to be taken before
        // mapDante is called.
        TestDevice project;
        for (const auto& c : cases)
            EXPECT_TRUE (c.query (project).equalsWithSameType (c.unmapped)) << c.name << " unmapped";

        EXPECT_EQ (nullptr, project.KgetDanteTransmitChannelNames());
        // The getters return references, so an unmapped device needs a list that outlives the
        // call. Comparing addresses shows that it is the shared empty list.
        EXPECT_EQ (&KDeviceTables::KgetEmptyProjectDeviceList(), &project.KgetDanteAvailableSampleRates());
        EXPECT_EQ (&KDeviceTables::KgetEmptyProjectDeviceList(), &project.KgetDanteAvailableEncodings());

        auto& device = mapDante (project);
        for (const auto& c : cases)
            EXPECT_TRUE (c.query (project).equalsWithSameType (c.mapped)) << c.name << " mapped";

        EXPECT_EQ (device.transmitNames, project.KgetDanteTransmitChannelNames()) << "the device's own table";
        EXPECT_EQ (&device.sampleRates, &project.KgetDanteAvailableSampleRates());
        EXPECT_EQ (&KDeviceTables::KgetEmptyDiscoveredDeviceList(), &project.KgetDanteAvailableEncodings())
            << "the device's answer, even when it is its own empty list";
    }

    TEST_F (BaseDeviceQueries, DeviceAnswersComeFromTheMappedDevicesProxyAndRecord)
    {
        TestDevice project;
        EXPECT_EQ (KDeviceTables::KgetUnknownManufacturer(), project.KgetManufacturer());
        EXPECT_EQ (&KDeviceTables::KgetUnknownManufacturer(), &project.KgetManufacturer()) << "the shared text itself";
        EXPECT_EQ (KDeviceTables::KgetDefaultImageName(), project.KgetDeviceImageName());
        EXPECT_EQ (410000, project.KgetNetworkViewGUIObjectID());
        EXPECT_EQ (0, project.KgetNumberOfIOPoints (2, 1));
        EXPECT_EQ ("", project.KgetModelName());
        EXPECT_EQ ("", project.KgetMappedDeviceName());
        EXPECT_EQ (0u, project.KgetMappedPhysicalDeviceID());
        EXPECT_FALSE (project.KgetMappedDeviceMac().has_value());
        EXPECT_FALSE (project.KisMappedDeviceOnline());
        EXPECT_TRUE (project.KisFixedArchitecture());
        EXPECT_EQ (nullptr, project.KgetDeviceAttributeData());

        addDevice (kDeviceID);
        ASSERT_TRUE (project.KmapPhysicalDevice (kDeviceID));
        EXPECT_EQ ("device_calvoria_png", project.KgetDeviceImageName());
        // The digits of 21 repeat type 2 and direction 1, so exchanged arguments would show up
        // here.
        EXPECT_EQ (21, project.KgetNumberOfIOPoints (2, 1)) << "the proxy's count of that type and direction";
        EXPECT_EQ ("CX-4", project.KgetModelName());
        EXPECT_EQ ("Stage Left", project.KgetMappedDeviceName());
        EXPECT_EQ (kDeviceID, project.KgetMappedPhysicalDeviceID());
        // An ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE (project.KgetMappedDeviceMac().has_value());
        // The address is stored with its highest byte first: index 5 holds 0x55, the lowest byte
        // of 0x021122334455.
        EXPECT_EQ (0x55, (*project.KgetMappedDeviceMac())[5]);
        // Mapping does not change this answer; it is the same default as before.
        EXPECT_EQ (KDeviceTables::KgetUnknownManufacturer(), project.KgetManufacturer());
    }

    TEST_F (BaseDeviceQueries, AMappedDeviceWithoutProxyAnswersLikeAnUnmappedOne)
    {
        KDantePhysicalDevice device (nullptr);
        // Handed over directly, the device is held even though it has no proxy. The queries must
        // therefore test for the proxy and not just for the device.
        TestDevice project (&device);

        EXPECT_EQ ("", project.KgetModelName());
        EXPECT_EQ (0u, project.KgetMappedPhysicalDeviceID());
        EXPECT_FALSE (project.KgetMappedDeviceMac().has_value());
        EXPECT_FALSE (project.KisMappedDeviceOnline());
        EXPECT_FALSE (project.KgetLastOnlineState());
        EXPECT_EQ (KDeviceTables::KgetDefaultImageName(), project.KgetDeviceImageName());
        EXPECT_EQ (0, project.KgetNumberOfIOPoints (2, 1));
    }

    TEST_F (BaseDeviceQueries, TheLastOnlineStateIsReadWhileMappedAndKeptAfterwards)
    {
        auto& device = addDevice (kDeviceID);
        TestDevice project;
        EXPECT_FALSE (project.KgetLastOnlineState());

        ASSERT_TRUE (project.KmapPhysicalDevice (kDeviceID));
        // The flag is changed on the proxy, and the project device learns of it when it is asked.
        device.KgetProxy()->KsetOnlineFlag (true);
        EXPECT_TRUE (project.KisMappedDeviceOnline());
        EXPECT_TRUE (project.KgetLastOnlineState());

        project.KunmapPhysicalDevice();
        EXPECT_FALSE (project.KisMappedDeviceOnline());
        EXPECT_TRUE (project.KgetLastOnlineState()) << "the value last read while mapped";

        // Mapped again, the state comes from the proxy once more, so the remembered true gives way
        // to the new false.
        ASSERT_TRUE (project.KmapPhysicalDevice (kDeviceID));
        device.KgetProxy()->KsetOnlineFlag (false);
        EXPECT_FALSE (project.KgetLastOnlineState());
    }

    TEST (BaseDeviceAttributes, TheDeviceOwnsTheAttributeRecordItIsGiven)
    {
        TestDevice device;
        auto record = std::make_unique<KDeviceGenericParameterID>();
        // The pointer is taken before the move, since the unique_ptr is null afterwards.
        auto* given = record.get();
        device.KsetDeviceAttributeData (std::move (record));
        EXPECT_EQ (given, device.KgetDeviceAttributeData());
    }
}
