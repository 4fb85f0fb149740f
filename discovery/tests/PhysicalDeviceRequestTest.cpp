#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "compiler/images/KKelvanNetworkConfig.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KPanelPhysicalDevices.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "discovery/KPhysicalDeviceStatusListener.h"
#include "discovery/KVarlinkDeviceID.h"
#include "discovery/KVarlinkPhysicalDevice.h"
#include "model/KBaseObject.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDanteDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "proxies/KVarlinkDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace
{
    /** One remote command as the proxy was asked to run it. */
    struct RequestCall
    {
        int code = -1;
        juce::Array<juce::var> values;
    };

    /** A proxy of a real class whose commands are recorded instead of run; the commands still
        go through the proxy's own queue (mode 0) to reach it. */
    template <typename ProxyClass>
    class RequestRecorder : public ProxyClass
    {
    public:
        template <typename Identity>
        explicit RequestRecorder (Identity identity) : ProxyClass (std::move (identity))
        {
        }

        bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            calls.push_back ({ code, values });
            return true;
        }

        /** The commands run so far, once every queued one has ended. */
        std::vector<RequestCall> Kcalls()
        {
            EXPECT_TRUE (this->KwaitForCommandsToEnd (30000));
            const std::lock_guard<std::mutex> lock (mutex);
            return calls;
        }

    private:
        std::mutex mutex;
        std::vector<RequestCall> calls;
    };

    enum class RequestProxy { calvoria, pembra, pembraDSP, jovIO, varlink, dante };

    std::unique_ptr<KDeviceProxy> requestProxyOf (RequestProxy kind)
    {
        switch (kind)
        {
            case RequestProxy::calvoria: return std::make_unique<RequestRecorder<KCalvoriaDeviceProxy>> (std::make_unique<KCalvoriaDeviceID>());
            case RequestProxy::pembra: return std::make_unique<RequestRecorder<KPembraDeviceProxy>> (std::make_unique<KPembraDeviceID>());
            case RequestProxy::pembraDSP: return std::make_unique<RequestRecorder<KPembraDSPDeviceProxy>> (std::make_unique<KPembraDeviceID>());
            case RequestProxy::jovIO: return std::make_unique<RequestRecorder<KPembraJovIODeviceProxy>> (std::make_unique<KPembraDeviceID>());
            case RequestProxy::varlink: return std::make_unique<RequestRecorder<KVarlinkDeviceProxy>> (KVarlinkDeviceID::Ptr (new KVarlinkDeviceID()));
            case RequestProxy::dante: return std::make_unique<RequestRecorder<KDanteDeviceProxy>> (std::make_unique<KDanteDeviceID>());
        }
        return nullptr;
    }

    std::vector<RequestCall> requestCallsOf (KDeviceProxy& proxy)
    {
        if (auto* p = dynamic_cast<RequestRecorder<KCalvoriaDeviceProxy>*> (&proxy)) return p->Kcalls();
        if (auto* p = dynamic_cast<RequestRecorder<KPembraDeviceProxy>*> (&proxy)) return p->Kcalls();
        if (auto* p = dynamic_cast<RequestRecorder<KPembraDSPDeviceProxy>*> (&proxy)) return p->Kcalls();
        if (auto* p = dynamic_cast<RequestRecorder<KPembraJovIODeviceProxy>*> (&proxy)) return p->Kcalls();
        if (auto* p = dynamic_cast<RequestRecorder<KVarlinkDeviceProxy>*> (&proxy)) return p->Kcalls();
        if (auto* p = dynamic_cast<RequestRecorder<KDanteDeviceProxy>*> (&proxy)) return p->Kcalls();
        return {};
    }

    constexpr KIPv4Bytes kRequestIP { 192, 168, 1, 20 }, kRequestMask { 255, 255, 255, 0 }, kRequestGateway { 192, 168, 1, 1 },
                         kRequestDNS { 8, 8, 4, 4 }, kRequestDanteIP { 10, 0, 0, 7 }, kRequestDanteMask { 255, 0, 0, 0 },
                         kRequestDanteGateway { 10, 0, 0, 1 };

    /** The proxy classes that a family request reaches. */
    const std::vector<RequestProxy> kFamilyProxies { RequestProxy::calvoria, RequestProxy::pembra, RequestProxy::pembraDSP, RequestProxy::jovIO };

    struct RequestRow
    {
        const char* name;
        std::function<bool (KPembraJovIOPhysicalDevice&)> request;
        int code;
        std::vector<RequestProxy> accepted;
        /** The values expected, from the device after the request. */
        std::function<juce::Array<juce::var> (KPembraJovIOPhysicalDevice&)> values;
    };

    juce::Array<juce::var> noRequestValues (KPembraJovIOPhysicalDevice&) { return {}; }

    juce::Array<juce::var> networkRecordValue (KPembraJovIOPhysicalDevice& device)
    {
        return { juce::var (device.KgetNetworkConfig()) };
    }

    std::vector<RequestRow> requestRows()
    {
        using D = KPembraJovIOPhysicalDevice;
        return {
            { "reset", [] (D& d) { return d.KrequestRemoteReset(); }, 0, kFamilyProxies, noRequestValues },
            { "flashing", [] (D& d) { return d.KrequestFrontPanelFlashing (true); }, 2, kFamilyProxies,
              [] (D&) { return juce::Array<juce::var> { juce::var (true) }; } },
            { "mute", [] (D& d) { return d.KrequestMute (false); }, 3, kFamilyProxies,
              [] (D&) { return juce::Array<juce::var> { juce::var (false) }; } },
            { "password", [] (D& d) { return d.KrequestPasswordChange ("n3w"); }, 4, kFamilyProxies,
              [] (D&) { return juce::Array<juce::var> { juce::var ("n3w") }; } },
            { "Dante network setup",
              [] (D& d) { return d.KrequestDanteNetworkSetup (kRequestDanteIP, kRequestDanteMask, kRequestDanteGateway, true,
                                                              kRequestIP, kRequestMask, kRequestGateway, false); },
              5, kFamilyProxies, networkRecordValue },
            { "Ethernet setup",
              [] (D& d) { return d.KrequestEthernetSetup (kRequestIP, kRequestMask, kRequestGateway, true, kRequestDNS); },
              5, kFamilyProxies, networkRecordValue },
            { "UDP test", [] (D& d) { return d.KrequestUdpTestOnInterface ("127.0.0.1"); }, 11, kFamilyProxies,
              [] (D&) { return juce::Array<juce::var> { juce::var ("127.0.0.1") }; } },
            { "network test reset", [] (D& d) { return d.KrequestNetworkTestReset(); }, 12, kFamilyProxies, noRequestValues },
            { "simple CPU command", [] (D& d) { return d.KrequestSimpleCPUCommand(); }, 16, kFamilyProxies, noRequestValues },
            { "clock", [] (D& d) { return d.KrequestRTClock(); }, 25, kFamilyProxies, noRequestValues },
            { "USB information", [] (D& d) { return d.KrequestUSBInfo(); }, 42, { RequestProxy::jovIO }, noRequestValues },
            { "amplifier information", [] (D& d) { return d.KrequestAmpInfo(); }, 44, { RequestProxy::jovIO }, noRequestValues },
        };
    }

    /** Whether the values are the expected ones, each of the same kind (a bool is no int). */
    ::testing::AssertionResult sameRequestValues (const juce::Array<juce::var>& expected, const juce::Array<juce::var>& actual)
    {
        if (expected.size() != actual.size())
            return ::testing::AssertionFailure() << expected.size() << " values expected, " << actual.size() << " sent";
        for (int i = 0; i < expected.size(); ++i)
            if (! expected[i].equalsWithSameType (actual[i]))
                return ::testing::AssertionFailure() << "value " << i << ": " << actual[i].toString() << " sent";
        return ::testing::AssertionSuccess();
    }
}

// Each request reaches the proxy classes of its row as one queued command with its code and
// values, and answers false, sending nothing, on a proxy of any other class or on none.
TEST (PhysicalDeviceRequestTest, EachRequestSendsItsCodeAndValuesToTheProxyClassItNeeds)
{
    KTest::KLogCapture log;
    const std::vector<RequestProxy> allProxies { RequestProxy::calvoria, RequestProxy::pembra, RequestProxy::pembraDSP,
                                                 RequestProxy::jovIO, RequestProxy::varlink, RequestProxy::dante };

    for (const auto& row : requestRows())
    {
        SCOPED_TRACE (row.name);
        for (const auto kind : allProxies)
        {
            SCOPED_TRACE ((int) kind);
            auto proxy = requestProxyOf (kind);
            KPembraJovIOPhysicalDevice device (proxy.get());
            const bool expected = std::find (row.accepted.begin(), row.accepted.end(), kind) != row.accepted.end();

            EXPECT_EQ (expected, row.request (device));
            const auto calls = requestCallsOf (*proxy);
            ASSERT_EQ (expected ? 1u : 0u, calls.size());
            if (expected)
            {
                EXPECT_EQ (row.code, calls[0].code);
                EXPECT_TRUE (sameRequestValues (row.values (device), calls[0].values));
            }
        }

        KPembraJovIOPhysicalDevice without (nullptr);
        EXPECT_FALSE (row.request (without));
    }
}

// The adapter's configuration goes only to an adapter proxy, with the edited identity (or
// null) as the one value.
TEST (PhysicalDeviceRequestTest, AdapterCommandNeedsTheAdapterProxy)
{
    KTest::KLogCapture log;
    KVarlinkDeviceID::Ptr edited (new KVarlinkDeviceID());

    for (const auto kind : { RequestProxy::varlink, RequestProxy::calvoria, RequestProxy::pembraDSP, RequestProxy::dante })
    {
        SCOPED_TRACE ((int) kind);
        auto proxy = requestProxyOf (kind);
        KVarlinkPhysicalDevice device (proxy.get());
        const bool isAdapter = kind == RequestProxy::varlink;

        EXPECT_EQ (isAdapter, device.KrequestVarlinkCommand (edited.get()));
        EXPECT_EQ (isAdapter, device.KrequestVarlinkCommand (nullptr));
        const auto calls = requestCallsOf (*proxy);
        ASSERT_EQ (isAdapter ? 2u : 0u, calls.size());
        // The two commands run on their own threads, in either order.
        if (isAdapter)
        {
            EXPECT_EQ (22, calls[0].code);
            EXPECT_EQ (22, calls[1].code);
            const std::set<juce::ReferenceCountedObject*> sent { calls[0].values[0].getObject(), calls[1].values[0].getObject() };
            EXPECT_EQ ((std::set<juce::ReferenceCountedObject*> { edited.get(), nullptr }), sent);
        }
    }
}

namespace
{
    std::unique_ptr<KPembraDeviceID> networkRecordIdentity()
    {
        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetIPAddress ({ 172, 16, 0, 5 });
        record->KsetSubnetMask ({ 255, 255, 0, 0 });
        record->KsetGateway ({ 172, 16, 0, 1 });
        record->KsetDHCP (1);
        return record;
    }
}

// The Ethernet setup takes the own interface and DNS from its arguments and the Dante
// interfaces from the paired Dante proxy (zero without one); the Dante setup takes the own
// interface from the proxy, the Dante interfaces from its arguments and leaves DNS zero.
TEST (PhysicalDeviceRequestTest, NetworkSetupsBuildTheirRecords)
{
    KTest::KLogCapture log;
    RequestRecorder<KPembraDSPDeviceProxy> proxy (networkRecordIdentity());
    KPembraDSPPhysicalDevice device (&proxy);
    const KIPv4Bytes zero {};

    ASSERT_TRUE (device.KrequestEthernetSetup (kRequestIP, kRequestMask, kRequestGateway, false, kRequestDNS));
    auto* ethernet = device.KgetNetworkConfig();
    ASSERT_NE (nullptr, ethernet);
    EXPECT_EQ (kRequestIP, ethernet->currentIPAddress);
    EXPECT_EQ (kRequestMask, ethernet->currentSubnetMask);
    EXPECT_EQ (kRequestGateway, ethernet->currentGateway);
    EXPECT_EQ (0, ethernet->currentDHCP);
    EXPECT_EQ (kRequestDNS, ethernet->extraValue);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (zero, ethernet->newAddressValue1[i]);
        EXPECT_EQ (zero, ethernet->newAddressValue2[i]);
        EXPECT_EQ (zero, ethernet->newAddressValue3[i]);
        EXPECT_EQ (0, ethernet->newFlags[i]);
    }

    ASSERT_TRUE (device.KrequestDanteNetworkSetup (kRequestDanteIP, kRequestDanteMask, kRequestDanteGateway, true,
                                                   kRequestIP, kRequestMask, kRequestGateway, false));
    auto* dante = device.KgetNetworkConfig();
    ASSERT_NE (ethernet, dante);
    EXPECT_EQ ((KIPv4Bytes { 172, 16, 0, 5 }), dante->currentIPAddress);
    EXPECT_EQ ((KIPv4Bytes { 255, 255, 0, 0 }), dante->currentSubnetMask);
    EXPECT_EQ ((KIPv4Bytes { 172, 16, 0, 1 }), dante->currentGateway);
    EXPECT_EQ (1, dante->currentDHCP);
    EXPECT_EQ (zero, dante->extraValue);
    EXPECT_EQ (kRequestDanteIP, dante->newAddressValue1[0]);
    EXPECT_EQ (kRequestDanteMask, dante->newAddressValue2[0]);
    EXPECT_EQ (kRequestDanteGateway, dante->newAddressValue3[0]);
    EXPECT_EQ (1, dante->newFlags[0]);
    EXPECT_EQ (kRequestIP, dante->newAddressValue1[1]);
    EXPECT_EQ (0, dante->newFlags[1]);

    // Both records went out (in either order), each as the object the device kept at the time.
    const auto calls = proxy.Kcalls();
    ASSERT_EQ (2u, calls.size());
    const std::set<juce::ReferenceCountedObject*> sent { calls[0].values[0].getObject(), calls[1].values[0].getObject() };
    EXPECT_EQ (1u, sent.count (dante));
    EXPECT_EQ (2u, sent.size());

    // Without a proxy of the family the Ethernet record is still kept, the Dante one is not.
    RequestRecorder<KDanteDeviceProxy> other (std::make_unique<KDanteDeviceID>());
    KPembraDSPPhysicalDevice foreign (&other);
    EXPECT_FALSE (foreign.KrequestDanteNetworkSetup (kRequestDanteIP, kRequestDanteMask, kRequestDanteGateway, true,
                                                     kRequestIP, kRequestMask, kRequestGateway, false));
    EXPECT_EQ (nullptr, foreign.KgetNetworkConfig());
    EXPECT_FALSE (foreign.KrequestEthernetSetup (kRequestIP, kRequestMask, kRequestGateway, true, kRequestDNS));
    EXPECT_NE (nullptr, foreign.KgetNetworkConfig());
    EXPECT_TRUE (other.Kcalls().empty());
}

// The flag state: 0 while flag 0x8 is set (whatever 0x4 says), 1 for 0x4 alone, else 2 (also
// without a record), through any proxy; 0 without one. The flag bits read 0x2 and 0x10.
TEST (PhysicalDeviceRequestTest, FlagStateAndClockBitsFollowTheStatusFlags)
{
    struct Case
    {
        juce::uint32 flags;
        int state;
        bool outOfStep;
        bool ahead;
    };

    for (const auto& c : { Case { 0x0, 2, false, false }, Case { 0x4, 1, false, false }, Case { 0x8, 0, false, false },
                           Case { 0xC, 0, false, false }, Case { 0x2, 2, true, false }, Case { 0x12, 2, true, true },
                           Case { 0x10, 2, false, true } })
    {
        SCOPED_TRACE (c.flags);
        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetStatusFlags (c.flags, true);
        KCalvoriaDeviceProxy proxy (std::move (record));
        KCalvoriaPhysicalDevice device (&proxy);

        EXPECT_EQ (c.state, device.KgetDeviceFlagState());
        bool ahead = ! c.ahead;
        EXPECT_EQ (c.outOfStep, device.KgetDeviceFlagBits (ahead));
        EXPECT_EQ (c.ahead, ahead);
    }

    KCalvoriaDeviceProxy withoutRecord (nullptr);
    KDanteDeviceProxy dante (std::make_unique<KDanteDeviceID>());
    dante.KgetDeviceIDRecord()->KsetStatusFlags (0x4, true);
    KCalvoriaPhysicalDevice noRecord (&withoutRecord), foreign (&dante), none (nullptr);
    EXPECT_EQ (2, noRecord.KgetDeviceFlagState());
    EXPECT_EQ (1, foreign.KgetDeviceFlagState());
    EXPECT_EQ (0, none.KgetDeviceFlagState());
    bool ahead = true;
    EXPECT_FALSE (none.KgetDeviceFlagBits (ahead));
    EXPECT_FALSE (ahead);
}

// Every discovered-device class of both families is made by the object factory with its
// object ID and asks for its own network-view tile; the Pembra ones share the Pembra base
// (the project's upload check relies on it), the Gallenta one only the common base.
TEST (PhysicalDeviceRequestTest, FactoryMakesEveryFamilyClassWithItsTile)
{
    KTest::KScopedCoreObjects coreObjects;
    KTest::KLogCapture log;

    struct Case
    {
        int objectID;
        int viewObjectID;
        bool pembra;
        bool calvoria;
    };

    for (const auto& c : { Case { 320001, 410001, false, true }, Case { 320002, 410002, false, true }, Case { 320003, 410003, false, true },
                           Case { 320004, 410004, false, true }, Case { 320005, 410005, false, true }, Case { 320006, 410006, false, true },
                           Case { 320008, 410008, true, true }, Case { 320009, 410009, false, true }, Case { 320011, 410009, true, true },
                           Case { 320012, 410011, true, true }, Case { 320013, 410012, true, true }, Case { 320014, 410011, true, true },
                           Case { 320015, 410013, false, false } })
    {
        SCOPED_TRACE (c.objectID);
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (c.objectID, nullptr, nullptr));
        auto* device = dynamic_cast<KPhysicalDevice*> (made.get());
        ASSERT_NE (nullptr, device);
        EXPECT_EQ (c.viewObjectID, device->KgetViewObjectID());
        EXPECT_EQ (c.pembra, dynamic_cast<KPembraPhysicalDevice*> (device) != nullptr);
        EXPECT_EQ (c.calvoria, dynamic_cast<KCalvoriaPhysicalDevice*> (device) != nullptr);
    }
}

// Without a proxy the family answers its maker's name and the default picture; the Dante
// addresses of a device without a Dante proxy come from the record's first Dante interface,
// the DHCP flag included.
TEST (PhysicalDeviceRequestTest, FamilyAnswersWithoutProxyAndWithoutDanteProxy)
{
    KPembraDSPPhysicalDevice none (nullptr);
    EXPECT_EQ ("Kelvan", none.KgetVendorName());
    EXPECT_EQ ("device_default_png", none.KgetImageName());

    for (const bool firstDHCP : { true, false })
    {
        SCOPED_TRACE (firstDHCP);
        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetDanteIP1 ({ 10, 1, 2, 3 });
        record->KsetDanteDHCP1 (firstDHCP ? 1 : 0);
        record->KsetDanteDHCP2 (firstDHCP ? 0 : 1);
        KPembraDSPDeviceProxy proxy (std::move (record));
        KPembraDSPPhysicalDevice device (&proxy);

        EXPECT_EQ ("10.1.2.3", device.KgetDanteDeviceIp (1));
        EXPECT_EQ (firstDHCP, device.KgetDanteDeviceDHCP (0));
    }
}

namespace
{
    struct ModeRecorder : KPhysicalDeviceStatusListener
    {
        void KdeviceModeChanged (KPhysicalDevice*, bool first, bool second) override { modes.push_back ({ first, second }); }
        std::vector<std::pair<bool, bool>> modes;
    };
}

// The boot-console codes reach the status listeners only from a proxy of the family.
TEST (PhysicalDeviceRequestTest, BootConsoleCodesReachTheListenersFromAFamilyProxy)
{
    const juce::MessageManagerLock messageLock;
    KCalvoriaDeviceProxy family (std::make_unique<KCalvoriaDeviceID>());
    KDanteDeviceProxy dante (std::make_unique<KDanteDeviceID>());
    KCalvoriaPhysicalDevice device (&family), other (&dante);
    ModeRecorder listener, otherListener;
    device.KaddStatusListener (&listener);
    other.KaddStatusListener (&otherListener);

    for (const char* code : { "l", "m", "n" })
    {
        device.actionListenerCallback (code);
        other.actionListenerCallback (code);
    }

    const std::vector<std::pair<bool, bool>> expected { { false, false }, { true, false }, { false, true } };
    EXPECT_EQ (expected, listener.modes);
    EXPECT_TRUE (otherListener.modes.empty());
    device.KremoveStatusListener (&listener);
    other.KremoveStatusListener (&otherListener);
}

namespace
{
    /** A proxy of the family whose USB-serial load the test starts by hand. */
    class LoadingCalvoriaProxy : public KCalvoriaDeviceProxy
    {
    public:
        LoadingCalvoriaProxy() : KCalvoriaDeviceProxy (std::make_unique<KCalvoriaDeviceID>()) {}
        void KstartLoad() { kclaimUSBLoading(); }
    };
}

// The abort request reaches only a family proxy whose USB load runs.
TEST (PhysicalDeviceRequestTest, ProxyUpdateRequestAbortsOnlyARunningUSBLoad)
{
    struct Case { const char* what; bool family; bool loading; bool answer; };
    const Case cases[] = {
        { "family proxy loading", true, true, true },
        { "family proxy idle", true, false, false },
        { "proxy of another family", false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LoadingCalvoriaProxy family;
        KDanteDeviceProxy dante (std::make_unique<KDanteDeviceID>());
        if (c.loading)
            family.KstartLoad();
        KCalvoriaPhysicalDevice device (c.family ? static_cast<KDeviceProxy*> (&family) : &dante);

        EXPECT_EQ (c.answer, device.KrequestProxyUpdate());
        EXPECT_EQ (c.answer, family.KisUSBAbortRequested());
    }

    KCalvoriaPhysicalDevice none (nullptr);
    EXPECT_FALSE (none.KrequestProxyUpdate());
}

namespace
{
    /** A manager of its own, taken down at the end. */
    struct RequestManagerScope
    {
        ~RequestManagerScope() { KPhysicalDeviceManager::KdeleteInstance(); }
        KPhysicalDeviceManager& manager = (KPhysicalDeviceManager::KdeleteInstance(), *KPhysicalDeviceManager::KgetInstance());
    };
}

// The local password goes to the proxy, whose answer comes back, and the known-device file is
// marked for its next write either way.
TEST (PhysicalDeviceRequestTest, LocalPasswordAsksForTheKnownDeviceFile)
{
    const juce::MessageManagerLock messageLock;
    auto record = std::make_unique<KPembraDeviceID>();
    record->KsetPassword ("s3cret");
    KPembraDSPDeviceProxy proxy (std::move (record));
    KPembraDSPPhysicalDevice device (&proxy), none (nullptr);

    struct Case
    {
        const char* text;
        bool force;
        bool accepted;
    };
    for (const auto& c : { Case { "wrong", false, false }, Case { "s3cret", false, true }, Case { "other", true, true } })
    {
        SCOPED_TRACE (c.text);
        RequestManagerScope scope;
        ASSERT_FALSE (scope.manager.KisDeviceListChanged());
        EXPECT_EQ (c.accepted, device.KsetLocalPassword (c.text, c.force));
        EXPECT_TRUE (scope.manager.KisDeviceListChanged());
    }

    EXPECT_FALSE (device.KisLocalPasswordValid());
    EXPECT_EQ ("s3cret", device.KgetDevicePassword());
    EXPECT_FALSE (none.KsetLocalPassword ("s3cret", true));
}

// A login keeps the typed password only when the device takes it; a refused one leaves the
// earlier login (and the file untouched), in both families.
TEST (PhysicalDeviceRequestTest, LoginKeepsOnlyTheDevicesPassword)
{
    const juce::MessageManagerLock messageLock;
    auto pembraRecord = std::make_unique<KPembraDeviceID>();
    pembraRecord->KsetPassword ("S3CRET");
    KPembraDSPDeviceProxy pembraProxy (std::move (pembraRecord));
    auto calvoriaRecord = std::make_unique<KCalvoriaDeviceID>();
    calvoriaRecord->KsetPassword ("S3CRET");
    KCalvoriaDeviceProxy calvoriaProxy (std::move (calvoriaRecord));
    KPembraDSPPhysicalDevice pembra (&pembraProxy), none (nullptr);
    KCalvoriaPhysicalDevice calvoria (&calvoriaProxy);

    struct Case
    {
        const char* typed;
        bool accepted;
        const char* kept; ///< the console's password afterwards
        bool fileMarked;
    };
    for (auto* device : { static_cast<KCalvoriaPhysicalDevice*> (&pembra), &calvoria })
    {
        for (const auto& c : { Case { "S3CRET", true, "S3CRET", true }, Case { "WRONG", false, "S3CRET", false },
                               Case { "", false, "S3CRET", false } })
        {
            SCOPED_TRACE (c.typed);
            RequestManagerScope scope;
            EXPECT_EQ (c.accepted, device->KloginWithPassword (c.typed));
            EXPECT_TRUE (device->KisLocalPasswordValid());
            EXPECT_EQ (juce::String (c.kept), dynamic_cast<KCalvoriaDeviceProxy*> (device->KgetProxy())->KgetLocalPassword());
            EXPECT_EQ (c.fileMarked, scope.manager.KisDeviceListChanged());
        }
    }
    EXPECT_EQ ("S3CRET", pembraProxy.KgetLocalPassword());
    EXPECT_FALSE (none.KloginWithPassword ("S3CRET"));

    // A device without a password takes any login.
    auto openRecord = std::make_unique<KCalvoriaDeviceID>();
    KCalvoriaDeviceProxy openProxy (std::move (openRecord));
    KCalvoriaPhysicalDevice open (&openProxy);
    EXPECT_TRUE (open.KloginWithPassword ("ANY"));
    EXPECT_EQ ("ANY", openProxy.KgetLocalPassword());
}

// The name check walks every device: a taken name, and the empty name of a device without a
// named record, answer false; an empty manager answers true.
TEST (PhysicalDeviceRequestTest, NameCheckSeesEveryDevice)
{
    const juce::MessageManagerLock messageLock;
    auto record = std::make_unique<KPembraDeviceID>();
    record->KsetName ("Stage Left");
    record->KsetDeviceID (0x51);
    KPembraDSPDeviceProxy named (std::move (record)); // outlives the manager, as the proxy managers keep it

    RequestManagerScope scope;
    EXPECT_TRUE (scope.manager.KcheckAllDevices (""));
    ASSERT_TRUE (scope.manager.KaddDevice (0x51, std::make_unique<KPembraDSPPhysicalDevice> (&named)));

    EXPECT_FALSE (scope.manager.KcheckAllDevices ("Stage Left"));
    EXPECT_TRUE (scope.manager.KcheckAllDevices ("stage left"));
    EXPECT_TRUE (scope.manager.KcheckAllDevices (""));

    ASSERT_TRUE (scope.manager.KaddDevice (0x52, std::make_unique<KPhysicalDevice> (nullptr)));
    EXPECT_FALSE (scope.manager.KcheckAllDevices (""));
}

// The processor's project load sends seven values in the order netlist, schematic, preset,
// 3rd-party table, the Tapview flag, the name and the project path, as command 13 or, when
// forced, 14; a started load takes the device to state 3.
TEST (PhysicalDeviceRequestTest, PembraProjectLoadCarriesSevenValuesInOrder)
{
    KTest::KLogCapture log;
    RequestRecorder<KPembraDSPDeviceProxy> proxy (std::make_unique<KPembraDeviceID>());
    KPembraDSPPhysicalDevice device (&proxy);
    KDSPPembraNetlist::Ptr netlist (new KDSPPembraNetlist());
    KDSPPembraPreset::Ptr preset (new KDSPPembraPreset());
    KDSPKelvanSchematic::Ptr schematic (new KDSPKelvanSchematic());
    KDSPPembra3rdPartyControlConfig::Ptr thirdParty (new KDSPPembra3rdPartyControlConfig());

    ASSERT_TRUE (device.KloadProjectToDevice (netlist.get(), preset.get(), schematic.get(), thirdParty.get(), true, "Rack", "/p/site.pjxml", false));
    EXPECT_EQ (KDeviceProxy::kStateOffline, device.KgetDeviceState());
    ASSERT_TRUE (device.KloadProjectToDevice (netlist.get(), preset.get(), schematic.get(), thirdParty.get(), false, "Rack", "/p/site.pjxml", true));

    const auto calls = proxy.Kcalls();
    ASSERT_EQ (2u, calls.size());
    const std::set<int> codes { calls[0].code, calls[1].code };
    EXPECT_EQ ((std::set<int> { 13, 14 }), codes);
    const auto& first = calls[0].code == 13 ? calls[0] : calls[1];
    EXPECT_TRUE (sameRequestValues ({ juce::var (netlist.get()), juce::var (schematic.get()), juce::var (preset.get()), juce::var (thirdParty.get()),
                                      juce::var (true), juce::var ("Rack"), juce::var ("/p/site.pjxml") },
                                    first.values));
}

// With a paired Dante proxy the Ethernet setup copies each interface its record counts (here
// one), and leaves the other zero.
TEST (PhysicalDeviceRequestTest, EthernetSetupCopiesThePairedDanteInterfaces)
{
    const juce::MessageManagerLock messageLock;
    KTest::KLogCapture log;
    auto danteRecord = std::make_unique<KDanteDeviceID>();
    auto element = juce::parseXML ("<DEVICE_DANTE DANTE_NUM_INTERFACE=\"1\" DANTE_IP_ADDRESS_0=\"10.9.8.7\" DANTE_SUBNET_0=\"255.255.0.0\""
                                   " DANTE_GATEWAY_0=\"10.9.0.1\" DANTE_DHCP_0=\"TRUE\" DANTE_IP_ADDRESS_1=\"10.9.8.8\"/>");
    ASSERT_NE (nullptr, element);
    danteRecord->KloadXML (*element);
    KDanteDeviceProxy dante (std::move (danteRecord));

    RequestRecorder<KPembraDSPDeviceProxy> proxy (networkRecordIdentity());
    KPembraDSPPhysicalDevice device (&proxy);
    device.KsetDanteProxy (&dante);

    ASSERT_TRUE (device.KrequestEthernetSetup (kRequestIP, kRequestMask, kRequestGateway, true, kRequestDNS));
    const auto* record = device.KgetNetworkConfig();
    EXPECT_EQ ((KIPv4Bytes { 10, 9, 8, 7 }), record->newAddressValue1[0]);
    EXPECT_EQ ((KIPv4Bytes { 255, 255, 0, 0 }), record->newAddressValue2[0]);
    EXPECT_EQ ((KIPv4Bytes { 10, 9, 0, 1 }), record->newAddressValue3[0]);
    EXPECT_EQ (1, record->newFlags[0]);
    EXPECT_EQ ((KIPv4Bytes {}), record->newAddressValue1[1]);
    EXPECT_EQ (0, record->newFlags[1]);
    device.KsetDanteProxy (nullptr);
    EXPECT_EQ (1u, proxy.Kcalls().size());
}
