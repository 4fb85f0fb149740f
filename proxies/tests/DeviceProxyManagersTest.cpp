#include "definitions/KDefinitionLibraryManager.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KGallentaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxyManager.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDanteDeviceProxy.h"
#include "proxies/KDanteDeviceProxyManager.h"
#include "proxies/KGallentaDeviceProxyManager.h"
#include "proxies/KPembraDeviceProxy.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/KProxyListener.h"
#include "proxies/KVarlinkDeviceProxy.h"
#include "proxies/KVarlinkDeviceProxyManager.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KServiceTestNetwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

// The proxy managers of the device families: heartbeats, device information to new, updated
// and replaced proxies, duplicates, removal (also under a running command) and the missed
// heartbeats of the binary-protocol family.

namespace
{
    constexpr juce::uint64 kManagersDevice = 0x0000A1B2C3D4E5F6ull;

    juce::StringArray managersEvents (std::initializer_list<juce::String> events)
    {
        juce::StringArray array;
        for (const auto& event : events)
            array.add (event);
        return array;
    }

    /** Every announcement, as "added:<id>", "updated:<id>" or "removed:<id>". */
    class ManagersRecordingListener : public KProxyListener
    {
    public:
        void KproxyAddedHandler (KBaseProxy* proxy) override { record ("added", proxy); }
        void KproxyRemovedHandler (KBaseProxy* proxy) override { record ("removed", proxy); }
        void KproxyUpdatedHandler (KBaseProxy* proxy) override { record ("updated", proxy); }

        juce::StringArray KgetEvents() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return events;
        }

    private:
        void record (const char* what, KBaseProxy* proxy)
        {
            auto* device = dynamic_cast<KDeviceProxy*> (proxy);
            const std::lock_guard<std::mutex> guard (mutex);
            events.add (juce::String (what) + ":" + juce::String (device != nullptr ? device->KgetDeviceID64() : 0));
        }

        mutable std::mutex mutex;
        juce::StringArray events;
    };

    /** Two device models (a plain device, 300000, and a Dante device, 300006) and the device
        definitions that name them, in the process-wide libraries for the test's life. */
    class ManagersDefinitions
    {
    public:
        ManagersDefinitions()
        {
            auto& libraries = KDefinitionLibraryManager::KgetInstance();
            load (libraries.KgetLibrary (K_LIBRARY_DEVICE_MODEL),
                  "<DEFINITION ID=\"245901\" NAME=\"MGR-MODEL-PLAIN\" DESC=\"x\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7101\""
                  " PROXY_ID=\"300000\" NV_GUI=\"410000\" IO_BOARD_T_3=\"246003\"/>");
            load (libraries.KgetLibrary (K_LIBRARY_DEVICE_MODEL),
                  "<DEFINITION ID=\"245902\" NAME=\"MGR-MODEL-DANTE\" DESC=\"x\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7102\""
                  " PROXY_ID=\"300006\" NV_GUI=\"410007\"/>");
            load (libraries.KgetLibrary (K_LIBRARY_PEMBRA_DEVICE),
                  "<DEFINITION ID=\"245911\" NAME=\"T-PLAIN\" DESC=\"x\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7101\"/>");
            load (libraries.KgetLibrary (K_LIBRARY_PEMBRA_DEVICE),
                  "<DEFINITION ID=\"245912\" NAME=\"T-DANTE\" DESC=\"x\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7102\"/>");
            load (libraries.KgetLibrary (K_LIBRARY_PEMBRA_DEVICE),
                  "<DEFINITION ID=\"245913\" NAME=\"T-NOMODEL\" DESC=\"x\" MANUFACTURER=\"Kelvan\"/>");
            // A family proxy shows its definition's description as its model name.
            load (libraries.KgetLibrary (K_LIBRARY_DEVICE_MODEL),
                  "<DEFINITION ID=\"245903\" NAME=\"MGR-MODEL-FAMILY\" DESC=\"x\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7103\""
                  " PROXY_ID=\"300001\" NV_GUI=\"410000\"/>");
            load (libraries.KgetLibrary (K_LIBRARY_PEMBRA_DEVICE),
                  "<DEFINITION ID=\"245914\" NAME=\"T-FAMILY\" DESC=\"Family box, 4x4\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7103\"/>");
            // A class the fixture leaves to its console constructor.
            load (libraries.KgetLibrary (K_LIBRARY_DEVICE_MODEL),
                  "<DEFINITION ID=\"245904\" NAME=\"MGR-MODEL-MINI\" DESC=\"x\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7104\""
                  " PROXY_ID=\"300003\" NV_GUI=\"410000\"/>");
            load (libraries.KgetLibrary (K_LIBRARY_PEMBRA_DEVICE),
                  "<DEFINITION ID=\"245915\" NAME=\"T-MINI\" DESC=\"x\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7104\"/>");
        }

        ~ManagersDefinitions() { KDefinitionLibraryManager::KgetInstance().KclearAllLibraries(); }

    private:
        static void load (KObjectDefinitionLibrary& library, const char* xml)
        {
            const auto element = juce::parseXML (xml);
            EXPECT_TRUE (element != nullptr && library.kloadComponentDefinition (element.get())) << xml;
        }
    };

    /** A manager of one family with a recording listener on both lists, the proxy classes
        registered and the definitions loaded. */
    class DeviceProxyManagers : public ::testing::Test
    {
    protected:
        void listenTo (KDeviceProxyManagerBase& manager)
        {
            manager.KaddProxyListener (&listener);
            manager.KaddProxyRemovalListener (&listener);
        }

        template <typename Record>
        static std::unique_ptr<Record> managersRecord (juce::uint64 id, const juce::String& name, const juce::String& model)
        {
            auto record = std::make_unique<Record>();
            record->KsetDeviceID (id);
            record->KsetName (name);
            record->KsetModelName (model);
            return record;
        }

        /** The proxy classes the managers make, built on the test's own network context, so
            that no proxy that goes online starts the console's timer. */
        KObjectConstructor managersTakingConstructor (bool dante, bool family = false)
        {
            return [this, dante, family] (void* extra) -> std::unique_ptr<KBaseObject> {
                auto* owner = static_cast<std::unique_ptr<KDeviceID>*> (extra);
                auto record = owner != nullptr ? std::move (*owner) : nullptr;
                if (family)
                    return std::make_unique<KCalvoriaDeviceProxy> (std::move (record), network.KgetContext());
                if (dante)
                    return std::make_unique<KDanteDeviceProxy> (std::move (record), network.KgetContext());
                return std::make_unique<KDeviceProxy> (std::move (record), network.KgetContext());
            };
        }

        KObjectConstructor managersSharingConstructor()
        {
            return [this] (void* extra) -> std::unique_ptr<KBaseObject> {
                auto* shared = static_cast<KVarlinkDeviceID::Ptr*> (extra);
                return std::make_unique<KVarlinkDeviceProxy> (shared != nullptr ? *shared : nullptr, network.KgetContext());
            };
        }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KServiceTestNetwork network;
        KTest::KScopedConstructor plainProxies { "KDeviceProxy", managersTakingConstructor (false) };
        KTest::KScopedConstructor danteProxies { "KDanteDeviceProxy", managersTakingConstructor (true) };
        KTest::KScopedConstructor familyProxies { "KCalvoriaDeviceProxy", managersTakingConstructor (false, true) };
        KTest::KScopedConstructor adapterProxies { "KVarlinkDeviceProxy", managersSharingConstructor() };
        ManagersDefinitions definitions;
        KTest::KLogCapture log { K_LOG_WARNING };
        ManagersRecordingListener listener;
    };

    /** A native DSP proxy that counts the times it was told to forget its device's record. */
    class ManagersForgettingDSPProxy : public KDSPKelvanProxy
    {
    public:
        explicit ManagersForgettingDSPProxy (std::map<juce::uint64, int>& counts) : cleared (counts) {}

        void KclearDeviceIDObject() override
        {
            if (const auto* bound = KgetDSPParameterID())
                ++cleared[bound->KgetDevicePhysicalID()];
        }

    private:
        std::map<juce::uint64, int>& cleared;
    };

    std::unique_ptr<KDSPKelvanParameterID> managersDSPParameter (juce::uint64 device)
    {
        auto id = std::make_unique<KDSPKelvanParameterID>();
        id->KsetDSPType (1);
        id->KsetModuleDefinitionName ("Level__0");
        id->KsetModuleID (21);
        id->KsetModuleType (2);
        id->KsetChannel (255);
        id->KsetParameterNumber (3);
        id->KsetDevicePhysicalID (device);
        id->KupdateIdentifierText();
        id->KupdateParameterKey();
        return id;
    }

    /** A Calvoria manager that counts its device-information requests instead of sending them,
        and is told where the heartbeats come from (nowhere seen, as at first). */
    class ManagersCountingCalvoria : public KCalvoriaDeviceProxyManager
    {
    public:
        int requests = 0;
        juce::String heartBeatAddress;

    protected:
        void ksendDeviceInfoRequest (juce::uint64) override { ++requests; }
        juce::String kgetHeartBeatAddress (juce::uint64) override { return heartBeatAddress; }
    };
}

TEST_F (DeviceProxyManagers, PembraHeartbeatsAreSpacedAndRefreshedByTheManagersClock)
{
    struct Step
    {
        const char* what;
        juce::int64 atMs; // after the heartbeat that refreshed the known proxy
        bool ignore, wanted;
    };

    using Steps = std::vector<Step>;
    const Steps sequences[] = {
        { { "50 ms later: too soon", 50, true, false },
          { "150 ms later: counted", 150, false, false },
          { "exactly 10000 ms after the refresh: not yet", 10000, false, false },
          { "the clock read an hour earlier: too soon, no refresh", 10000 - 3600 * 1000, true, false } },
        { { "150 ms later: counted", 150, false, false },
          { "10001 ms after the refresh", 10001, false, true },
          { "150 ms after that refresh: no second one", 10151, false, false } },
    };

    for (const auto& steps : sequences)
    {
        KPembraDeviceProxyManager manager;
        juce::int64 clock = 1000000;
        manager.KsetMillisecondClock ([&clock] { return clock; });

        // The first heartbeat finds no proxy; the proxy comes with the information it asked
        // for; the first heartbeat of the known proxy refreshes it (it never was).
        bool ignore = true, unknown = false, wanted = false;
        manager.KDeviceHeartBeatReceived (kManagersDevice, ignore, unknown, wanted);
        EXPECT_FALSE (ignore);
        EXPECT_TRUE (unknown);
        EXPECT_TRUE (wanted);

        auto record = managersRecord<KPembraDeviceID> (kManagersDevice, "Stage", "T-PLAIN");
        manager.KDeviceInfoReceived (kManagersDevice, record.get(), true, true);
        ASSERT_NE (nullptr, manager.kgetDeviceProxy (kManagersDevice));

        clock += 1000;
        const auto refreshedAt = clock;
        manager.KDeviceHeartBeatReceived (kManagersDevice, ignore, unknown, wanted);
        EXPECT_FALSE (ignore);
        EXPECT_FALSE (unknown);
        EXPECT_TRUE (wanted);

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.what);
            clock = refreshedAt + step.atMs;
            manager.KDeviceHeartBeatReceived (kManagersDevice, ignore, unknown, wanted);
            EXPECT_EQ (step.ignore, ignore);
            EXPECT_FALSE (unknown);
            EXPECT_EQ (step.wanted, wanted);
        }

        manager.kgetDeviceProxy (kManagersDevice)->KsetDeviceOnlineStatus (false);
    }
}

// The manager keeps time with a clock that never goes back: a wall clock set back an hour
// would have made every heartbeat "too soon" for that hour and the devices would go offline.
TEST_F (DeviceProxyManagers, PembraHeartbeatsDoNotFollowTheWallClock)
{
    KPembraDeviceProxyManager manager;
    bool ignore = true, unknown = false, wanted = false;
    manager.KDeviceHeartBeatReceived (kManagersDevice, ignore, unknown, wanted);
    ASSERT_FALSE (ignore);

    const auto steadyBefore = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (120);
    ASSERT_GE (juce::Time::getMillisecondCounterHiRes() - steadyBefore, 100.0);

    manager.KDeviceHeartBeatReceived (kManagersDevice, ignore, unknown, wanted);
    EXPECT_FALSE (ignore) << "a heartbeat 120 ms after the last one counts";
}

TEST_F (DeviceProxyManagers, DeviceInformationMakesAProxyOfTheModelsClassAndAnnouncesIt)
{
    KPembraDeviceProxyManager manager;
    listenTo (manager);

    auto record = managersRecord<KPembraDeviceID> (kManagersDevice, "Stage", "T-PLAIN");
    record->KsetCardType (0, 3);
    record->KsetCardType (1, 5);
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), true, true);

    auto* proxy = manager.kgetDeviceProxy (kManagersDevice);
    ASSERT_NE (nullptr, proxy);
    EXPECT_EQ (300000, proxy->KgetObjectID());
    EXPECT_TRUE (proxy->KisOnline());
    EXPECT_EQ (managersEvents ({ "added:" + juce::String (kManagersDevice) }), listener.KgetEvents());

    // The proxy holds its own copy, with the card objects of the model and the fresh flag.
    auto* held = dynamic_cast<KPembraDeviceID*> (manager.KgetDeviceID (kManagersDevice));
    ASSERT_NE (nullptr, held);
    EXPECT_NE (record.get(), held);
    EXPECT_EQ (246003, held->KgetCard (0));
    EXPECT_EQ (0, held->KgetCard (1));
    EXPECT_TRUE (held->KisRemote());
    EXPECT_EQ (KNetworkSettings().extendedOfflineToleranceTicks, proxy->KgetExtraOfflineTolerance());

    // The next record updates the same proxy.
    record->KsetName ("Stage left");
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), true, false);
    EXPECT_EQ (proxy, manager.kgetDeviceProxy (kManagersDevice));
    EXPECT_EQ ("Stage left", held->KgetDeviceName());
    EXPECT_EQ ("updated:" + juce::String (kManagersDevice), listener.KgetEvents()[1]);

    proxy->KsetDeviceOnlineStatus (false);
}

// Receive threads never wait for the message thread to announce a proxy: what they hand over
// for many devices at once reaches the listeners on the message thread in one call, in the
// order it came. A proxy removed before its announcement was made is not announced, and an
// announcement made on the message thread comes after those still queued.
TEST_F (DeviceProxyManagers, AnnouncementsOfReceiveThreadsReachTheMessageThreadTogetherAndInOrder)
{
    KPembraDeviceProxyManager manager;
    struct ThreadRecordingListener : KProxyListener
    {
        void KproxyAddedHandler (KBaseProxy* proxy) override { record ("added", proxy); }
        void KproxyRemovedHandler (KBaseProxy* proxy) override { record ("removed", proxy); }
        void KproxyUpdatedHandler (KBaseProxy* proxy) override { record ("updated", proxy); }

        void record (const char* what, KBaseProxy* proxy)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            events.add (juce::String (what) + ":" + juce::String (dynamic_cast<KDeviceProxy*> (proxy)->KgetDeviceID64()));
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }

        std::mutex mutex;
        juce::StringArray events;
        bool onMessageThread = true;
    } recorder;
    manager.KaddProxyListener (&recorder);
    manager.KaddProxyRemovalListener (&recorder);

    constexpr int devices = 40;
    std::atomic<bool> handedOver { false };
    std::thread receiver ([&]
    {
        for (int i = 1; i <= devices; ++i)
        {
            auto record = managersRecord<KPembraDeviceID> ((juce::uint64) i, "Unit " + juce::String (i), "T-PLAIN");
            manager.KDeviceInfoReceived ((juce::uint64) i, record.get(), false, false);
        }
        handedOver = true;
    });

    // This thread is the message thread and turns no message loop meanwhile.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return handedOver.load(); }, 20000)) << "the receive thread waited for the message thread";
    receiver.join();
    {
        const std::lock_guard<std::mutex> guard (recorder.mutex);
        EXPECT_TRUE (recorder.events.isEmpty());
    }

    // Device 7 goes before its announcement: told to the removal list only.
    ASSERT_TRUE (manager.KremoveOfflineProxy (7));
    auto late = managersRecord<KPembraDeviceID> (100, "Late", "T-PLAIN");
    manager.KDeviceInfoReceived (100, late.get(), false, false);

    juce::StringArray expected { "removed:7" };
    for (int i = 1; i <= devices; ++i)
        if (i != 7)
            expected.add ("added:" + juce::String (i));
    expected.add ("added:100");
    const std::lock_guard<std::mutex> guard (recorder.mutex);
    EXPECT_EQ (expected, recorder.events);
    EXPECT_TRUE (recorder.onMessageThread);
}

// A new device's proxy is made outside the manager's lock, by one thread: others that bring
// the same device's information meanwhile (a backlog of its heartbeats) wait for that proxy
// rather than make one each. The first making waits a while for a second one to start.
TEST_F (DeviceProxyManagers, ANewDevicesProxyIsMadeOnceWhateverTheThreadsThatReportIt)
{
    std::mutex mutex;
    std::condition_variable another;
    int makings = 0;
    const KTest::KScopedConstructor countingProxies { "KDeviceProxy", [&] (void* extra) -> std::unique_ptr<KBaseObject> {
        {
            std::unique_lock<std::mutex> guard (mutex);
            if (++makings == 1)
                another.wait_for (guard, std::chrono::milliseconds (300), [&] { return makings > 1; });
            else
                another.notify_all();
        }
        auto* owner = static_cast<std::unique_ptr<KDeviceID>*> (extra);
        return std::make_unique<KDeviceProxy> (owner != nullptr ? std::move (*owner) : nullptr, network.KgetContext());
    } };

    KPembraDeviceProxyManager manager;
    listenTo (manager);
    constexpr int reporters = 4;
    std::vector<std::thread> threads;
    for (int i = 0; i < reporters; ++i)
        threads.emplace_back ([&manager]
        {
            auto record = managersRecord<KPembraDeviceID> (kManagersDevice, "Stage", "T-PLAIN");
            manager.KDeviceInfoReceived (kManagersDevice, record.get(), false, false);
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (1, makings);
    EXPECT_NE (nullptr, manager.kgetDeviceProxy (kManagersDevice));
    // One added, then the others' information as updates of it.
    const juce::String id (kManagersDevice);
    KTest::KpumpMessagesUntil ([&] { return listener.KgetEvents().size() >= reporters; }, 2000);
    EXPECT_EQ (managersEvents ({ "added:" + id, "updated:" + id, "updated:" + id, "updated:" + id }), listener.KgetEvents());
}

TEST_F (DeviceProxyManagers, AHeartbeatOfANewDeviceMakesItsRecordFromTheHeartbeat)
{
    KPembraDeviceProxyManager manager;
    manager.KDeviceHeartBeatInfoReceived (kManagersDevice, "", "10.0.0.5", "10.0.0.1", "255.255.255.0", true);
    EXPECT_EQ (nullptr, manager.kgetDeviceProxy (kManagersDevice));

    manager.KDeviceHeartBeatInfoReceived (kManagersDevice, "T-PLAIN", "10.0.0.5", "no gateway", "255.255.255.0", true);
    auto* held = manager.KgetDeviceID (kManagersDevice);
    ASSERT_NE (nullptr, held);
    EXPECT_EQ ((KMACBytes { 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6 }), held->KgetMAC());
    EXPECT_EQ ("10.0.0.5", held->KgetIPText());
    EXPECT_EQ ((KIPv4Bytes { 0, 0, 0, 0 }), held->KgetGateway());
    EXPECT_EQ ("10.0.0.255", held->KgetBroadcastText());
    EXPECT_EQ (1, held->KgetDHCP());
    EXPECT_FALSE (manager.kgetDeviceProxy (kManagersDevice)->KisOnline());
}

// A device whose information could not be read is reached at the ports its heartbeat and its
// keep-alive named; no later record that names no port takes them away.
TEST_F (DeviceProxyManagers, TheRecordTakesThePortsTheDeviceNamedAndKeepsThem)
{
    KPembraDeviceProxyManager manager;
    manager.KDevicePortsReceived (kManagersDevice, 19150, 19151); // no proxy yet: nothing to tell
    manager.KDeviceHeartBeatInfoReceived (kManagersDevice, "T-PLAIN", "10.0.0.5", "10.0.0.1", "255.255.255.0", false);
    const auto* held = dynamic_cast<const KPembraDeviceID*> (manager.KgetDeviceID (kManagersDevice));
    ASSERT_NE (nullptr, held);
    const auto ports = [held] { return std::make_pair (held->KgetControlPort(), held->KgetUpdatePort()); };
    EXPECT_EQ (std::make_pair (0u, 0u), ports()) << "a heartbeat's record names no port";

    struct Step { const char* what; std::function<void()> report; std::pair<juce::uint32, juce::uint32> expected; };
    const Step steps[] = {
        { "the heartbeat's control port", [&] { manager.KDevicePortsReceived (kManagersDevice, 19150, 0); }, { 19150u, 0u } },
        { "a keep-alive's update port", [&] { manager.KDevicePortsReceived (kManagersDevice, 0, 19151); }, { 19150u, 19151u } },
        { "another heartbeat's record", [&] {
              manager.KDeviceHeartBeatInfoReceived (kManagersDevice, "T-PLAIN", "10.0.0.5", "10.0.0.1", "255.255.255.0", false);
          }, { 19150u, 19151u } },
        { "the information names others", [&] {
              auto record = managersRecord<KPembraDeviceID> (kManagersDevice, "Stage", "T-PLAIN");
              record->KsetControlPort (19160);
              record->KsetUpdatePort (19161);
              manager.KDeviceInfoReceived (kManagersDevice, record.get(), false, false);
          }, { 19160u, 19161u } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.report();
        EXPECT_EQ (step.expected, ports());
    }
}

TEST_F (DeviceProxyManagers, AFailedInformationRequestKeepsTheHeartbeatsAddressesOnTheFamilysProxy)
{
    KTest::KScopedConstructor pembraProxies { "KDeviceProxy", [this] (void* extra) -> std::unique_ptr<KBaseObject> {
        auto* owner = static_cast<std::unique_ptr<KDeviceID>*> (extra);
        return std::make_unique<KPembraDeviceProxy> (owner != nullptr ? std::move (*owner) : nullptr, network.KgetContext());
    } };
    KPembraDeviceProxyManager manager;
    auto record = managersRecord<KPembraDeviceID> (kManagersDevice, "Stage", "T-PLAIN");
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), true, true);
    auto* proxy = dynamic_cast<KPembraDeviceProxy*> (manager.kgetDeviceProxy (kManagersDevice));
    ASSERT_NE (nullptr, proxy);

    // Going online queued the proxy's online command, which sets its state on a processor
    // thread; a failed request comes long after it, so the failure waits until it has run
    // (reported at once, a late online command would overwrite the state it leaves).
    ASSERT_TRUE (KTest::KwaitUntil ([proxy] { return proxy->KgetProxyState() == KDeviceProxy::kStateOnline; }, 60000));

    manager.KDeviceInfoRequestFailed (kManagersDevice, "10.0.0.7", "10.0.0.1", "255.255.0.0", false);

    const auto* held = manager.KgetDeviceID (kManagersDevice);
    ASSERT_NE (nullptr, held);
    EXPECT_EQ ("10.0.0.7", held->KgetIPText());
    EXPECT_EQ ((KIPv4Bytes { 10, 0, 0, 1 }), held->KgetGateway());
    EXPECT_EQ ((KIPv4Bytes { 255, 255, 0, 0 }), held->KgetSubnetMask());
    EXPECT_EQ (0, held->KgetDHCP());
    EXPECT_EQ (2, proxy->KgetProxyState());

    // Going offline queues a command too: it ends here, so that what it does on its processor
    // thread (it logs) does not land in a later test of the process.
    proxy->KsetDeviceOnlineStatus (false);
    EXPECT_TRUE (proxy->KwaitForCommandsToEnd (60000));
}

TEST_F (DeviceProxyManagers, AModelWithoutDefinitionMakesNoProxy)
{
    struct Case
    {
        const char* family;
        std::function<KDeviceProxy* (const juce::String& model)> report;
        bool logged;
    };

    KPembraDeviceProxyManager pembra;
    KCalvoriaDeviceProxyManager calvoria;
    KGallentaDeviceProxyManager gallenta;

    const Case cases[] = {
        { "Pembra", [&] (const juce::String& model) {
              auto record = managersRecord<KPembraDeviceID> (kManagersDevice, "Rack", model);
              pembra.KDeviceInfoReceived (kManagersDevice, record.get(), true, false);
              return pembra.kgetDeviceProxy (kManagersDevice);
          }, false },
        { "Calvoria", [&] (const juce::String& model) {
              auto record = managersRecord<KCalvoriaDeviceID> (kManagersDevice, "Rack", model);
              calvoria.KDeviceInfoReceived (kManagersDevice, record.get(), true);
              return calvoria.kgetDeviceProxy (kManagersDevice);
          }, true },
        { "Gallenta", [&] (const juce::String& model) {
              auto record = managersRecord<KGallentaDeviceID> (kManagersDevice, "Rack", model);
              gallenta.KDeviceInfoReceived (kManagersDevice, record.get(), true);
              return gallenta.kgetDeviceProxy (kManagersDevice);
          }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        const auto before = log.KgetMessages().size();
        EXPECT_EQ (nullptr, c.report ("NO-SUCH-MODEL"));

        const juce::String line = juce::String ("K") + c.family
                                  + "DeviceProxyManager::KDeviceInfoReceived: Unknown device model proxy object NOT created! Device Name=\"Rack\" device Model \"NO-SUCH-MODEL\"";
        EXPECT_EQ (c.logged ? 1 : 0, log.KcountLines (line));

        // A definition without device model names no proxy class: nothing is made.
        EXPECT_EQ (nullptr, c.report ("T-NOMODEL"));
        EXPECT_LE (before, log.KgetMessages().size());
    }
}

TEST_F (DeviceProxyManagers, AnOfflineDeviceThatChangedModelGetsANewProxyAnOnlineOneIsUpdated)
{
    KPembraDeviceProxyManager manager;
    listenTo (manager);
    const auto id = juce::String (kManagersDevice);

    auto record = managersRecord<KPembraDeviceID> (kManagersDevice, "Box", "T-PLAIN");
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), true, false);
    auto* first = manager.kgetDeviceProxy (kManagersDevice);
    ASSERT_NE (nullptr, first);

    // Online: the old proxy takes the new record.
    record->KsetModelName ("T-DANTE");
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), true, false);
    EXPECT_EQ (first, manager.kgetDeviceProxy (kManagersDevice));
    EXPECT_EQ (managersEvents ({ "added:" + id, "updated:" + id }), listener.KgetEvents());

    // Offline with another model: removed, and a proxy of the new model's class made.
    first->KsetDeviceOnlineStatus (false);
    record->KsetModelName ("T-PLAIN");
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), false, false);
    auto* second = manager.kgetDeviceProxy (kManagersDevice);
    ASSERT_NE (nullptr, second);
    EXPECT_EQ (300000, second->KgetObjectID());
    EXPECT_EQ (managersEvents ({ "added:" + id, "updated:" + id, "removed:" + id, "added:" + id }), listener.KgetEvents());

    // From offline back to the Dante model: the factory's Dante proxy.
    record->KsetModelName ("T-DANTE");
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), false, false);
    EXPECT_NE (nullptr, dynamic_cast<KDanteDeviceProxy*> (manager.kgetDeviceProxy (kManagersDevice)));
}

TEST_F (DeviceProxyManagers, AnOfflineDeviceReportingItsOwnModelKeepsItsProxyWhateverTheProxyShowsAsModel)
{
    KPembraDeviceProxyManager manager;
    listenTo (manager);
    const auto id = juce::String (kManagersDevice);

    // Known from its heartbeat only: offline, and a proxy that shows the description.
    manager.KDeviceHeartBeatInfoReceived (kManagersDevice, "T-FAMILY", "10.0.0.5", "10.0.0.1", "255.255.255.0", false);
    auto* first = manager.kgetDeviceProxy (kManagersDevice);
    ASSERT_NE (nullptr, first);
    ASSERT_FALSE (first->KisOnline());
    ASSERT_EQ (juce::String ("Family box, 4x4"), first->KgetModelName());

    // Its full information names the same model: the proxy takes it over and is not replaced
    // (a replaced proxy would lose what its first commands were doing).
    auto record = managersRecord<KPembraDeviceID> (kManagersDevice, "Box", "T-FAMILY");
    record->KsetControlPort (19150);
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), false, false);
    EXPECT_EQ (first, manager.kgetDeviceProxy (kManagersDevice));
    EXPECT_EQ (managersEvents ({ "added:" + id, "updated:" + id }), listener.KgetEvents());
    const auto* held = dynamic_cast<const KPembraDeviceID*> (first->KgetDeviceIDRecord());
    ASSERT_NE (nullptr, held);
    EXPECT_EQ (19150u, held->KgetControlPort());
}

// The services hand their context to the managers: a device going online ticks on the
// services' timer manager and brings up no process-wide one.
TEST_F (DeviceProxyManagers, ProxiesAreMadeWithTheManagersNetworkContext)
{
    ASSERT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
    for (const bool online : { false, true })
    {
        KCalvoriaDeviceProxyManager manager;
        manager.KsetNetworkContext (network.KgetContext());
        auto record = managersRecord<KCalvoriaDeviceID> (kManagersDevice, "Mini", "T-MINI");
        manager.KDeviceInfoReceived (kManagersDevice, record.get(), online);

        auto* proxy = manager.kgetDeviceProxy (kManagersDevice);
        ASSERT_NE (nullptr, proxy);
        EXPECT_EQ (300003, proxy->KgetObjectID());
        EXPECT_EQ (online, proxy->KisOnline());
        EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
    }
}

TEST_F (DeviceProxyManagers, DuplicatesAreLoggedWithEachFamilysText)
{
    KCalvoriaDeviceProxyManager calvoria;
    KGallentaDeviceProxyManager gallenta;
    KVarlinkDeviceProxyManager varlink;

    auto plain = [] { return std::make_unique<KDeviceProxy> (nullptr); };
    bool added = false;

    struct Case
    {
        const char* what;
        std::function<void()> fileTwice;
        const char* line;
        int level;
    };

    const Case cases[] = {
        { "Calvoria name", [&] {
              calvoria.kaddDeviceProxy (1, "Amp", plain(), added);
              calvoria.kaddDeviceProxy (2, "Amp", plain(), added);
          }, "KCalvoriaDeviceProxyManager::kaddDeviceProxy: try to add in duplicate device Name \"2\" device Name \"Amp\"", K_LOG_ERROR },
        { "Gallenta ID", [&] {
              gallenta.kaddDeviceProxy (3, "A", plain(), added);
              gallenta.kaddDeviceProxy (3, "B", plain(), added);
          }, "KGallentaDeviceProxyManager::kaddDeviceProxy: try to add in duplicate device ID \"3\" device Name \"B\"", K_LOG_ERROR },
        { "adapter ID", [&] {
              varlink.kaddDeviceProxy (4, plain(), added);
              varlink.kaddDeviceProxy (4, plain(), added);
          }, "KVarlinkDeviceProxyManager::kaddDeviceProxy: try to add in duplicate device ID \"4", K_LOG_WARNING },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.fileTwice();
        EXPECT_FALSE (added && juce::String (c.what).endsWith ("ID"));
        const auto messages = log.KgetMessages();
        ASSERT_FALSE (messages.isEmpty());
        EXPECT_TRUE (messages[messages.size() - 1].endsWith (c.line)) << messages[messages.size() - 1];
        EXPECT_EQ (1, log.KcountLines (c.line));
    }

    // Both proxies of a duplicate name stay reachable by their IDs.
    EXPECT_NE (nullptr, calvoria.kgetDeviceProxy (1));
    EXPECT_NE (nullptr, calvoria.kgetDeviceProxy (2));
}

TEST_F (DeviceProxyManagers, CalvoriaAsksAgainForMissedDevicesLessAndLessOften)
{
    ManagersCountingCalvoria manager;
    const juce::String line ("KCalvoriaDeviceProxyManager::KDeviceHeartBeatReceived: *** Sending missed device info request!");

    std::vector<int> askedAt;
    for (int heartbeat = 1; heartbeat <= 400; ++heartbeat)
    {
        const int before = manager.requests;
        manager.KDeviceHeartBeatReceived (kManagersDevice, 0);
        if (manager.requests != before)
            askedAt.push_back (heartbeat);
    }

    EXPECT_EQ ((std::vector<int> { 1, 2, 4, 8, 16, 32, 64, 128, 256, 384 }), askedAt);
    EXPECT_EQ (8, log.KcountLines (line));
    EXPECT_EQ (400, manager.KgetMissedHeartbeatCount (kManagersDevice));

    // Once the device has its proxy and is online, the count is dropped.
    auto record = managersRecord<KCalvoriaDeviceID> (kManagersDevice, "Rack", "T-PLAIN");
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), true);
    manager.KDeviceHeartBeatReceived (kManagersDevice, 0x0001);
    EXPECT_EQ (0, manager.KgetMissedHeartbeatCount (kManagersDevice));

    // An offline proxy whose heartbeat asks for attention is counted again.
    manager.kgetDeviceProxy (kManagersDevice)->KsetDeviceOnlineStatus (false);
    manager.KDeviceHeartBeatReceived (kManagersDevice, 0x0001);
    EXPECT_EQ (1, manager.KgetMissedHeartbeatCount (kManagersDevice));
    manager.KDeviceHeartBeatReceived (kManagersDevice, 0x0000);
    EXPECT_EQ (0, manager.KgetMissedHeartbeatCount (kManagersDevice));
    EXPECT_TRUE (manager.kgetDeviceProxy (kManagersDevice)->KisOnline());
    manager.kgetDeviceProxy (kManagersDevice)->KsetDeviceOnlineStatus (false);
}

// A unit keeps its MAC when its address changes (a new lease, or back at another address than
// the known-device file remembers). Its heartbeat carries no address; the one it came from
// tells: the unit is asked for its information, which brings the address, and an offline one
// is not brought online at the address it left.
TEST_F (DeviceProxyManagers, CalvoriaAsksAUnitHeardFromAnotherAddressForItsInformation)
{
    struct Case
    {
        const char* name;
        bool onlineBefore;
        const char* heartBeatAddress;
        bool onlineAfter;
        int requests;
    };

    const Case cases[] = {
        { "offline, heard from its address", false, "10.0.0.5", true, 0 },
        { "offline, address not seen", false, "", true, 0 },
        { "offline, heard from another address", false, "10.0.0.77", false, 1 },
        { "online, heard from another address", true, "10.0.0.77", true, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ManagersCountingCalvoria manager;
        auto record = managersRecord<KCalvoriaDeviceID> (kManagersDevice, "Rack", "T-PLAIN");
        record->KsetIPAddress ({ 10, 0, 0, 5 });
        manager.KDeviceInfoReceived (kManagersDevice, record.get(), c.onlineBefore);
        auto* proxy = manager.kgetDeviceProxy (kManagersDevice);
        ASSERT_NE (nullptr, proxy);

        manager.heartBeatAddress = c.heartBeatAddress;
        manager.KDeviceHeartBeatReceived (kManagersDevice, 0x0000);
        EXPECT_EQ (c.onlineAfter, proxy->KisOnline());
        EXPECT_EQ (c.requests, manager.requests);
        EXPECT_EQ (c.requests, manager.KgetMissedHeartbeatCount (kManagersDevice));

        // Its information from where it is now brings the address; its next heartbeat is a
        // plain sign of life again.
        record->KsetIPAddress ({ 10, 0, 0, 77 });
        manager.KDeviceInfoReceived (kManagersDevice, record.get(), true);
        manager.heartBeatAddress = "10.0.0.77";
        manager.KDeviceHeartBeatReceived (kManagersDevice, 0x0000);
        EXPECT_EQ ("10.0.0.77", proxy->KgetIPAddressText());
        EXPECT_TRUE (proxy->KisOnline());
        EXPECT_EQ (0, manager.KgetMissedHeartbeatCount (kManagersDevice));
        EXPECT_EQ (c.requests, manager.requests);
        proxy->KsetDeviceOnlineStatus (false);
    }
}

// A unit whose information keeps naming another address than its heartbeats come from (two
// interfaces, a translated address) still goes online, where its information says, after it
// was asked a few times.
TEST_F (DeviceProxyManagers, CalvoriaGoesOnlineWhereItsInformationSaysWhenItKeepsSendingFromElsewhere)
{
    ManagersCountingCalvoria manager;
    auto record = managersRecord<KCalvoriaDeviceID> (kManagersDevice, "Rack", "T-PLAIN");
    record->KsetIPAddress ({ 10, 0, 0, 5 });
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), false);
    auto* proxy = manager.kgetDeviceProxy (kManagersDevice);
    ASSERT_NE (nullptr, proxy);

    manager.heartBeatAddress = "10.0.0.77";
    int heartBeats = 0;
    while (! proxy->KisOnline() && heartBeats < 50)
    {
        manager.KDeviceHeartBeatReceived (kManagersDevice, 0x0000);
        ++heartBeats;
    }

    EXPECT_TRUE (proxy->KisOnline());
    EXPECT_EQ (9, heartBeats);
    EXPECT_EQ (4, manager.requests);
    EXPECT_EQ ("10.0.0.5", proxy->KgetIPAddressText());
    proxy->KsetDeviceOnlineStatus (false);
}

// The known-device file keeps no password: a unit back from it is asked for its information
// at its first heartbeat, even from the address its record holds, and waits offline for it,
// so that it never shows unlocked. Its information, password and all, brings it online and
// locked; from then on a heartbeat is a plain sign of life. A unit whose answer never comes
// still goes online after a while.
TEST_F (DeviceProxyManagers, CalvoriaAsksAUnitBackFromTheKnownDeviceFileForItsInformation)
{
    for (const bool answers : { true, false })
    {
        SCOPED_TRACE (answers ? "the unit answers" : "the unit never answers");
        ManagersCountingCalvoria manager;
        auto remembered = managersRecord<KCalvoriaDeviceID> (kManagersDevice, "Foyer", "T-FAMILY");
        remembered->KsetIPAddress ({ 10, 0, 0, 5 });
        manager.KDeviceInfoReceived (kManagersDevice, remembered.get());
        auto* proxy = dynamic_cast<KCalvoriaDeviceProxy*> (manager.kgetDeviceProxy (kManagersDevice));
        ASSERT_NE (nullptr, proxy);
        EXPECT_FALSE (proxy->KisDevicePasswordSet());

        manager.heartBeatAddress = "10.0.0.5";
        manager.KDeviceHeartBeatReceived (kManagersDevice, 0x0000);
        EXPECT_EQ (1, manager.requests) << "asked at its first heartbeat";
        EXPECT_FALSE (proxy->KisOnline()) << "not online with the remembered record";

        if (answers)
        {
            auto reported = managersRecord<KCalvoriaDeviceID> (kManagersDevice, "Foyer", "T-FAMILY");
            reported->KsetIPAddress ({ 10, 0, 0, 5 });
            reported->KsetPassword ("PW123");
            manager.KDeviceInfoReceived (kManagersDevice, reported.get(), true);
            EXPECT_TRUE (proxy->KisOnline());
            EXPECT_TRUE (proxy->KisDevicePasswordSet());
            EXPECT_FALSE (proxy->KisLocalPasswordValid()) << "locked until the user logs in";

            for (int beat = 0; beat < 20; ++beat)
                manager.KDeviceHeartBeatReceived (kManagersDevice, 0x0000);
            EXPECT_EQ (1, manager.requests);
            EXPECT_EQ (0, manager.KgetMissedHeartbeatCount (kManagersDevice));
        }
        else
        {
            int heartBeats = 1;
            while (! proxy->KisOnline() && heartBeats < 50)
            {
                manager.KDeviceHeartBeatReceived (kManagersDevice, 0x0000);
                ++heartBeats;
            }
            EXPECT_EQ (9, heartBeats);
            EXPECT_EQ (4, manager.requests);
        }
        proxy->KsetDeviceOnlineStatus (false);
    }

    // A unit the console met in this run, offline at its own address, is not asked.
    ManagersCountingCalvoria manager;
    auto record = managersRecord<KCalvoriaDeviceID> (kManagersDevice, "Foyer", "T-FAMILY");
    record->KsetIPAddress ({ 10, 0, 0, 5 });
    manager.KDeviceInfoReceived (kManagersDevice, record.get(), false);
    manager.heartBeatAddress = "10.0.0.5";
    manager.KDeviceHeartBeatReceived (kManagersDevice, 0x0000);
    EXPECT_EQ (0, manager.requests);
    EXPECT_TRUE (manager.kgetDeviceProxy (kManagersDevice)->KisOnline());
    manager.kgetDeviceProxy (kManagersDevice)->KsetDeviceOnlineStatus (false);
}

// A text-protocol unit back from the known-device file is asked for its information at its
// first heartbeat, also in the first seconds of the manager's clock (a console started with
// the machine), when no refresh of this run can be ten seconds old.
TEST_F (DeviceProxyManagers, PembraAsksAUnitBackFromTheKnownDeviceFileAtItsFirstHeartbeat)
{
    for (const juce::int64 startMs : { juce::int64 (0), juce::int64 (5000), juce::int64 (1000000) })
    {
        SCOPED_TRACE (startMs);
        KPembraDeviceProxyManager manager;
        juce::int64 clock = startMs;
        manager.KsetMillisecondClock ([&clock] { return clock; });

        auto remembered = managersRecord<KPembraDeviceID> (kManagersDevice, "Stage", "T-PLAIN");
        manager.KDeviceInfoReceived (kManagersDevice, remembered.get());
        ASSERT_NE (nullptr, manager.kgetDeviceProxy (kManagersDevice));

        bool ignore = true, unknown = true, wanted = false;
        manager.KDeviceHeartBeatReceived (kManagersDevice, ignore, unknown, wanted);
        EXPECT_FALSE (ignore);
        EXPECT_FALSE (unknown);
        EXPECT_TRUE (wanted);

        clock += 1000;
        manager.KDeviceHeartBeatReceived (kManagersDevice, ignore, unknown, wanted);
        EXPECT_FALSE (wanted) << "refreshed a second ago";
    }
}

TEST_F (DeviceProxyManagers, OnlyOfflineDevicesAreRemoved)
{
    KCalvoriaDeviceProxyManager manager;
    listenTo (manager);
    bool added = false;
    auto proxy = std::make_unique<KDeviceProxy> (managersRecord<KDeviceID> (5, "Zone", "T-PLAIN"), network.KgetContext());
    auto* filed = proxy.get();
    manager.kaddDeviceProxy (5, "Zone", std::move (proxy), added);

    filed->KsetDeviceOnlineStatus (true);
    EXPECT_FALSE (manager.KremoveOfflineProxy (5));
    EXPECT_EQ (1, log.KcountLines ("KCalvoriaDeviceProxyManager::KremoveOfflineProxy: Device is ONLINE! Device ID:5"));
    EXPECT_EQ (filed, manager.kgetDeviceProxy (5));

    filed->KsetDeviceOnlineStatus (false);
    EXPECT_TRUE (manager.KremoveOfflineProxy (5));
    EXPECT_EQ (managersEvents ({ "removed:5" }), listener.KgetEvents());
    EXPECT_EQ (nullptr, manager.kgetDeviceProxy (5));

    EXPECT_FALSE (manager.KremoveOfflineProxy (5));
    EXPECT_EQ (1, log.KcountLines ("KCalvoriaDeviceProxyManager::KremoveOfflineProxy: Device Not found! Device ID:5"));

    manager.kremoveDeviceProxy (5);
    EXPECT_EQ (1, log.KcountLines ("KCalvoriaDeviceProxyManager::kremoveDeviceProxy: Cannot find Calvoria Device Proxy to delete"));

    // The Dante manager is never filled.
    KDanteDeviceProxyManager dante;
    for (const juce::uint64 id : { 0ull, 5ull, kManagersDevice })
        EXPECT_FALSE (dante.KremoveOfflineProxy (id));
    EXPECT_EQ (3, log.KcountLines ("KDanteDeviceProxyManager::KremoveOfflineProxy: Device Not found! Device ID:"));
}

// The DSP proxies of a removed device forget its record, since its proxy is about to go;
// adapters have no DSP proxies, so their removal leaves the DSP proxy manager alone.
TEST_F (DeviceProxyManagers, RemovedDevicesDSPProxiesForgetTheRecordExceptForAdapters)
{
    std::map<juce::uint64, int> cleared;
    KTest::KScopedConstructor nativeProxies { "KDSPKelvanProxy", [&cleared] (void*) { return std::make_unique<ManagersForgettingDSPProxy> (cleared); } };
    struct DSPManagerScope
    {
        ~DSPManagerScope() { KDSPProxyManager::KdeleteInstance(); }
    } dspManagerScope;

    for (const juce::uint64 device : { 5ull, 6ull, 9ull })
    {
        auto parameter = managersDSPParameter (device);
        ASSERT_NE (nullptr, KDSPProxyManager::KgetInstance()->KgetDSPProxy (device, parameter.get()));
    }

    KCalvoriaDeviceProxyManager calvoria;
    KVarlinkDeviceProxyManager adapters;
    bool added = false;
    calvoria.kaddDeviceProxy (5, "Zone", std::make_unique<KDeviceProxy> (managersRecord<KDeviceID> (5, "Zone", "T-PLAIN"), network.KgetContext()),
                              added);
    adapters.kaddDeviceProxy (9, std::make_unique<KDeviceProxy> (managersRecord<KDeviceID> (9, "", ""), network.KgetContext()), added);

    EXPECT_TRUE (calvoria.KremoveOfflineProxy (5));
    EXPECT_TRUE (adapters.KremoveOfflineProxy (9));
    EXPECT_EQ ((std::map<juce::uint64, int> { { 5, 1 } }), cleared);

    // Nothing removed, nothing forgotten.
    calvoria.kremoveDeviceProxy (6);
    EXPECT_EQ ((std::map<juce::uint64, int> { { 5, 1 } }), cleared);
}

// A proxy removed while a pooled command runs on it is deleted only after the command ended
// (the recording proxy fails the test when it is deleted under a command).
TEST_F (DeviceProxyManagers, ARemovedProxyOutlivesItsRunningCommand)
{
    KVarlinkDeviceProxyManager manager;
    listenTo (manager);

    auto proxy = std::make_unique<KTest::KCommandRecordingProxy> (juce::Array<int> { 17 }, network.KgetContext());
    auto& recording = *proxy;
    bool added = false;
    manager.kaddDeviceProxy (9, std::move (proxy), added);

    recording.KholdCommands();
    ASSERT_TRUE (recording.KprocessRemoteCommand (KBaseProxy::kQueuedMode, 17, {}));
    ASSERT_TRUE (recording.KwaitForCommandStart());

    EXPECT_TRUE (manager.KremoveOfflineProxy (9));
    EXPECT_EQ (managersEvents ({ "removed:0" }), listener.KgetEvents());
    EXPECT_EQ (1, manager.KgetRetiredProxyCount());

    // A tick while the command runs keeps the proxy.
    manager.KnetworkTimerCallback();
    EXPECT_EQ (1, manager.KgetRetiredProxyCount());

    recording.KreleaseCommands();
    ASSERT_TRUE (recording.KwaitForCommandsToEnd (5000));
    manager.KnetworkTimerCallback();
    EXPECT_EQ (0, manager.KgetRetiredProxyCount());
}

// A manager deleted while a pooled command outlasts its wait leaves the proxy to the command
// (the recording proxy fails the test when it is deleted under a command); the proxy goes
// once the command has ended, rather than never.
TEST_F (DeviceProxyManagers, AProxyLeftToACommandAtTheManagersEndIsDeletedOnceTheCommandEnded)
{
    auto context = network.KgetContext();
    context.settings.proxyPoolStopWaitMs = 20;
    auto manager = std::make_unique<KVarlinkDeviceProxyManager>();
    manager->KsetNetworkContext (context);

    auto proxy = std::make_unique<KTest::KCommandRecordingProxy> (juce::Array<int> { 17 }, context);
    auto& recording = *proxy;
    bool added = false;
    manager->kaddDeviceProxy (9, std::move (proxy), added);
    recording.KholdCommands();
    ASSERT_TRUE (recording.KprocessRemoteCommand (KBaseProxy::kQueuedMode, 17, {}));
    ASSERT_TRUE (recording.KwaitForCommandStart());

    manager.reset();
    EXPECT_EQ (1, log.KcountLines ("KVarlinkDeviceProxyManager::~KVarlinkDeviceProxyManager: A command still runs on device 0, its proxy is left to it"))
        << log.KgetText();
    EXPECT_EQ (1, KDeviceProxyManagerBase::KdeleteLeftProxies (0)) << "still running: kept";

    recording.KreleaseCommands();
    EXPECT_EQ (0, KDeviceProxyManagerBase::KdeleteLeftProxies (60000));
}

// A receive thread holds the proxy it found while it uses it: a removal on another thread in
// the meantime sets the proxy aside instead of deleting it under that thread, and the tick
// after the hold has gone deletes it.
TEST_F (DeviceProxyManagers, AHeldProxyOutlivesItsRemoval)
{
    KVarlinkDeviceProxyManager manager;
    listenTo (manager);
    bool added = false;
    manager.kaddDeviceProxy (9, std::make_unique<KDeviceProxy> (managersRecord<KDeviceID> (9, "", ""), network.KgetContext()), added);

    {
        const auto held = manager.kholdDeviceProxy (9);
        ASSERT_TRUE (held);
        EXPECT_FALSE (manager.kholdDeviceProxy (10)) << "an unknown device holds nothing";

        EXPECT_TRUE (manager.KremoveOfflineProxy (9));
        EXPECT_EQ (1, manager.KgetRetiredProxyCount());
        EXPECT_FALSE (manager.kholdDeviceProxy (9)) << "a removed proxy is no longer found";

        held->KsetDeviceOnlineStatus (true); // still a whole proxy
        manager.KnetworkTimerCallback();
        EXPECT_EQ (1, manager.KgetRetiredProxyCount());
    }

    manager.KnetworkTimerCallback();
    EXPECT_EQ (0, manager.KgetRetiredProxyCount());
}

TEST_F (DeviceProxyManagers, AdaptersGetTheirProxyAndItsStateFollowsTheOnlineFlag)
{
    KVarlinkDeviceProxyManager manager;
    listenTo (manager);

    KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
    record->KsetDeviceID (0x02ADA97E0001ull);
    record->KsetBaudRate (9600);
    manager.KDeviceInfoReceived (0x02ADA97E0001ull, record.get(), true);

    auto* proxy = dynamic_cast<KVarlinkDeviceProxy*> (manager.kgetDeviceProxy (0x02ADA97E0001ull));
    ASSERT_NE (nullptr, proxy);
    EXPECT_NE (static_cast<KDeviceID*> (record.get()), proxy->KgetDeviceIDRecord());
    EXPECT_EQ (9600u, proxy->KgetBaudRate());
    EXPECT_TRUE (proxy->KisOnline());
    EXPECT_EQ (KDeviceProxy::kStateOnline, proxy->KgetProxyState());

    // Only additions are announced; a new record is taken over.
    record->KsetBaudRate (19200);
    manager.KDeviceInfoReceived (0x02ADA97E0001ull, record.get(), false);
    EXPECT_EQ (19200u, proxy->KgetBaudRate());
    EXPECT_FALSE (proxy->KisOnline());
    EXPECT_EQ (0, proxy->KgetProxyState());
    EXPECT_EQ (managersEvents ({ "added:" + juce::String (0x02ADA97E0001ull) }), listener.KgetEvents());

    manager.KDeviceInfoReceived (1, nullptr, true);
    EXPECT_EQ (nullptr, manager.kgetDeviceProxy (1));
}

TEST_F (DeviceProxyManagers, GallentaDevicesAreNewUntilTheyHaveAProxy)
{
    KGallentaDeviceProxyManager manager;
    listenTo (manager);

    bool isNew = false;
    manager.KisNewDevice (kManagersDevice, isNew);
    EXPECT_TRUE (isNew);

    manager.KDeviceDiscovered (kManagersDevice, "T-PLAIN", "10.1.1.9", "", "", false);
    manager.KisNewDevice (kManagersDevice, isNew);
    EXPECT_FALSE (isNew);
    ASSERT_NE (nullptr, dynamic_cast<KGallentaDeviceID*> (manager.KgetDeviceID (kManagersDevice)));

    manager.KDeviceStatusReceived (kManagersDevice, 0x20);
    auto* proxy = manager.kgetDeviceProxy (kManagersDevice);
    EXPECT_TRUE (proxy->KisOnline());
    EXPECT_EQ (0x20u, proxy->KgetDeviceStatus());
    proxy->KsetDeviceOnlineStatus (false);
    EXPECT_EQ (managersEvents ({ "added:" + juce::String (kManagersDevice) }), listener.KgetEvents());
}
