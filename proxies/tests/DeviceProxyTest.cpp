#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "net/tests/KTestUDPServer.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    /** A device proxy that shows its step counters to the test, counts the ticks it gets and
        runs the test's work as remote command 17. */
    class DeviceTestProxy : public KDeviceProxy
    {
    public:
        using KDeviceProxy::KDeviceProxy;

        static constexpr int workCommand = 17;

        void KnetworkTimerCallback() override
        {
            ++ticksReceived;
            KDeviceProxy::KnetworkTimerCallback();
        }

        bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override
        {
            return code == workCommand && work ? work (*this) : KDeviceProxy::KperformRemoteCommand (code, values);
        }

        void setSteps (int count)
        {
            stepCount = count;
            stepsDone = 0;
        }

        /** Runs the work on a processor thread and waits for its end. */
        bool runQueued (std::function<bool (DeviceTestProxy&)> toRun)
        {
            work = std::move (toRun);
            return KprocessRemoteCommand (kQueuedMode, workCommand, {}) && KwaitForCommandsToEnd (10000);
        }

        std::atomic<int> ticksReceived { 0 };
        std::function<bool (DeviceTestProxy&)> work;
    };

    std::unique_ptr<KDeviceID> deviceTestRecord (juce::uint64 id = 0x1234, const juce::String& name = "Foyer")
    {
        auto record = std::make_unique<KDeviceID>();
        record->KsetDeviceID (id);
        record->KsetName (name);
        record->KsetModelName ("PX-8");
        record->KsetVersion ("1.0");
        record->KsetIPAddress ({ 192, 168, 1, 20 });
        record->KsetSubnetMask ({ 255, 255, 255, 0 });
        record->KsetGateway ({ 192, 168, 1, 1 });
        record->KsetMAC ({ 0, 1, 2, 3, 4, 5 });
        return record;
    }

    /** Proxies with a timer manager of the test's own, which ticks only when started. */
    class DeviceProxyTest : public ::testing::Test
    {
    protected:
        KNetworkContext deviceContext()
        {
            KNetworkContext context;
            context.settings = KTest::KshortNetworkSettings();
            context.timerManager = &timer;
            return context;
        }

        std::unique_ptr<DeviceTestProxy> makeProxy (std::unique_ptr<KDeviceID> record = deviceTestRecord())
        {
            auto proxy = std::make_unique<DeviceTestProxy> (std::move (record), deviceContext());
            proxy->KobjectInitialize();
            return proxy;
        }

        /** A started datagram server on a free port that hands every datagram to the
            listener, on delivery threads that a clean-up manager of the test's own takes back;
            null when it could not start. */
        std::unique_ptr<KTest::KTestUDPServer> startDeliveryServer (KNetworkContext context, KServerListener& listener)
        {
            if (cleanup == nullptr)
            {
                cleanup = std::make_unique<KNetworkThreadCleanupManager> (KTest::KshortNetworkSettings());
                cleanup->KstartManager();
            }
            context.cleanupManager = cleanup.get();

            bool ok = false;
            auto server = std::make_unique<KTest::KTestUDPServer> (0, ok, context);
            if (! ok)
                return nullptr;
            server->KaddServerListener (&listener);
            return server->startThread() ? std::move (server) : nullptr;
        }

        KTest::KScopedProcessStateReset resetSettings;
        KNetworkTimerManager timer { KTest::KshortNetworkSettings() };
        std::unique_ptr<KNetworkThreadCleanupManager> cleanup;
    };
}

// Without a sign of life a device goes offline on the tick after its countdown ran out:
// OFFLINE_TORANCE ticks, plus the extra tolerance once extended; then ticks change nothing.
TEST_F (DeviceProxyTest, GoesOfflineWhenTheCountdownRunsOut)
{
    const struct
    {
        const char* name;
        int tolerance;
        bool extended;
        int offlineTick;
    } cases[] = {
        { "default tolerance", 3, false, 4 },
        { "extended by 10", 3, true, 14 },
        { "tolerance of the settings file", 5, false, 6 },
        { "no tolerance", 0, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KUtility::KgetSystemSettings().offlineTolerance = c.tolerance;
        auto proxy = makeProxy();
        EXPECT_EQ (-1, proxy->KgetOfflineCountdown());

        proxy->KsetDeviceOnlineStatus (true);
        if (c.extended)
            proxy->KextendOfflineTolerance();
        EXPECT_EQ (c.tolerance + (c.extended ? 10 : 0), proxy->KgetOfflineCountdown());

        for (int tick = 1; tick < c.offlineTick; ++tick)
            proxy->KnetworkTimerCallback();
        EXPECT_TRUE (proxy->KisOnline());

        proxy->KnetworkTimerCallback();
        EXPECT_FALSE (proxy->KisOnline());
        EXPECT_EQ (-1, proxy->KgetOfflineCountdown());

        proxy->KnetworkTimerCallback();
        EXPECT_EQ (-1, proxy->KgetOfflineCountdown());
    }
}

// Going online and offline is logged once each; a further sign of life only reloads the
// countdown, and a loss reported for an offline device does nothing.
TEST_F (DeviceProxyTest, SignsOfLifeReloadTheCountdown)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    auto proxy = makeProxy();

    proxy->KsetDeviceOnlineStatus (false);
    EXPECT_FALSE (proxy->KisOnline());
    EXPECT_EQ (-1, proxy->KgetOfflineCountdown());

    proxy->KsetDeviceOnlineStatus (true);
    proxy->KnetworkTimerCallback();
    proxy->KnetworkTimerCallback();
    EXPECT_EQ (1, proxy->KgetOfflineCountdown());
    proxy->KsetDeviceOnlineStatus (true);
    EXPECT_EQ (3, proxy->KgetOfflineCountdown());

    proxy->KsetDeviceOnlineStatus (false);
    proxy->KsetDeviceOnlineStatus (false);
    EXPECT_EQ ((juce::StringArray { "KDeviceProxy->KsetDeviceOnlineStatus: Device 4660 Go ONLINE",
                                    "KDeviceProxy->KsetDeviceOnlineStatus: Device 4660 Go OFFLINE" }),
               log.KgetMessages());
}

// On the running timer an online proxy gets the ticks, goes offline from inside one of them and
// then gets none; a proxy deleted while online gets none either.
TEST_F (DeviceProxyTest, TheRunningTimerTakesASilentDeviceOffline)
{
    timer.KstartManager();
    auto silent = makeProxy();
    auto deleted = makeProxy (deviceTestRecord (0x99, "Lobby"));

    silent->KsetDeviceOnlineStatus (true);
    deleted->KsetDeviceOnlineStatus (true);
    deleted.reset();

    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! silent->KisOnline(); }));
    EXPECT_EQ (4, silent->ticksReceived.load());

    const int tickTarget = 3;
    KTest::KpumpMessagesUntil ([&] { return false; }, tickTarget * KTest::KshortNetworkSettings().tickPeriodMs);
    EXPECT_EQ (4, silent->ticksReceived.load()) << "it left the timer";
}

// A received record that equals the held one changes nothing; otherwise it is taken over,
// with "a" for another device ID and "d" for another name, while what the console keeps for
// the device (here a preset hash) survives.
TEST_F (DeviceProxyTest, ReceivedRecordsAreTakenOverAndAnnounced)
{
    const struct
    {
        const char* name;
        juce::uint64 id;
        const char* deviceName;
        const char* version;
        bool changed;
        const char* messages;
    } cases[] = {
        { "equal", 0x1234, "Foyer", "1.0", false, "" },
        { "version only", 0x1234, "Foyer", "1.1", true, "" },
        { "another device ID", 0x1235, "Foyer", "1.0", true, "a" },
        { "another name", 0x1234, "Lobby", "1.0", true, "d" },
        { "both", 0x1235, "Lobby", "1.0", true, "ad" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto proxy = makeProxy();
        proxy->KgetDeviceIDRecord()->KsetPresetHash (3, "0123456789abcdef0123456789abcdef");
        KTest::KActionRecorder recorder (*proxy);

        auto received = deviceTestRecord (c.id, c.deviceName);
        received->KsetVersion (c.version);
        EXPECT_EQ (c.changed, proxy->KupdateDeviceID (*received));
        EXPECT_EQ (juce::String (c.messages), recorder.Ktake());

        EXPECT_EQ (c.id, proxy->KgetDeviceID64());
        EXPECT_EQ (juce::String (c.deviceName), proxy->KgetDeviceName());
        EXPECT_EQ (juce::String (c.version), proxy->KgetFirmwareVersion());
        EXPECT_EQ ("0123456789abcdef0123456789abcdef", proxy->KgetDeviceIDRecord()->KgetPresetHash (3));
    }

    DeviceTestProxy bare (nullptr, deviceContext());
    EXPECT_FALSE (bare.KupdateDeviceID (*deviceTestRecord()));
}

// Progress of four steps: a fraction of the running step, then each step done, gone after the
// fourth; without a step count the fraction stands as given and a step clears it at once.
// Every call sends "f".
TEST_F (DeviceProxyTest, ProgressFollowsTheSteps)
{
    const struct
    {
        int steps;
        bool step;
        double fraction;
        bool shown;
        double expected;
    } calls[] = {
        { 4, false, 0.5, true, 0.125 }, { 4, true, 0.0, true, 0.25 }, { 4, false, 0.5, true, 0.375 },
        { 4, true, 0.0, true, 0.5 },    { 4, true, 0.0, true, 0.75 }, { 4, true, 0.0, false, 0.0 },
        { 0, false, 0.3, true, 0.3 },   { 0, true, 0.0, false, 0.0 },
    };

    auto proxy = makeProxy();
    KTest::KActionRecorder recorder (*proxy);
    int steps = -1;
    int index = 0;
    for (const auto& c : calls)
    {
        SCOPED_TRACE (index++);
        if (c.steps != steps)
            proxy->setSteps (steps = c.steps);

        proxy->KupdateProgress (c.step, "Loading", c.fraction);
        const auto& record = *proxy->KgetDeviceIDRecord();
        EXPECT_EQ (c.shown ? KDeviceID::kProgressFlag : 0u, record.KgetStatusFlags() & KDeviceID::kProgressFlag);
        EXPECT_DOUBLE_EQ (c.expected, record.KgetProgressFraction());
        EXPECT_EQ (juce::String (c.shown ? "Loading" : ""), record.KgetProgressText());
        EXPECT_EQ ("f", recorder.Ktake());
    }

    DeviceTestProxy bare (nullptr, deviceContext());
    KTest::KActionRecorder bareRecorder (bare);
    bare.KupdateProgress (true, "Loading", 0.5);
    EXPECT_EQ ("", bareRecorder.Ktake());
}

// The services start each step of a read or load with a notice and end it with another only
// when it succeeded: the work of the proxy that ran it clears the progress a failed step left
// as it ends, and the step counters with it, and sends "f" for the tile. A step that ended
// leaves nothing to clear.
TEST_F (DeviceProxyTest, TheEndOfItsWorkClearsTheProgressOfAFailedStep)
{
    struct Case
    {
        const char* what;
        std::function<bool (DeviceTestProxy&)> work;
        int notices;
        bool ended; ///< its last step ended as it should
    };
    const Case cases[] = {
        { "a read refused after its start",
          [] (DeviceTestProxy& p) { p.KupdateProgress (false, "Reading Current Value", 0.0); return false; }, 1, false },
        { "the third of four loads refused",
          [] (DeviceTestProxy& p)
          {
              p.setSteps (4);
              for (int step = 0; step < 2; ++step)
              {
                  p.KupdateProgress (false, "Loading Netlist", 0.0);
                  p.KupdateProgress (true, "Loading Netlist", 1.0);
              }
              p.KupdateProgress (false, "Loading Preset", 0.0);
              return false;
          }, 5, false },
        { "a read that ended",
          [] (DeviceTestProxy& p)
          {
              p.setSteps (1);
              p.KupdateProgress (false, "Reading Netlist", 0.0);
              p.KupdateProgress (true, "Reading Netlist", 1.0);
              return true;
          }, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto proxy = makeProxy();
        KTest::KActionRecorder recorder (*proxy);

        ASSERT_TRUE (proxy->runQueued (c.work));
        const auto& record = *proxy->KgetDeviceIDRecord();
        EXPECT_EQ (0u, record.KgetStatusFlags() & KDeviceID::kProgressFlag);
        EXPECT_EQ ("", record.KgetProgressText());
        EXPECT_EQ (0.0, record.KgetProgressFraction());
        EXPECT_EQ (0, proxy->KgetStepCount());
        EXPECT_EQ (0, proxy->KgetStepsDone());
        EXPECT_EQ (0, proxy->KgetRunningWork());
        EXPECT_EQ (juce::String::repeatedString ("f", c.notices + (c.ended ? 0 : 1)), recorder.Ktake());
    }
}

// A command that ends leaves the progress of other work that still runs on the proxy (a read
// on a service thread) alone: the end of that work clears it.
TEST_F (DeviceProxyTest, AProgressOfWorkThatStillRunsStays)
{
    auto proxy = makeProxy();
    const auto shown = [&proxy] { return (proxy->KgetDeviceIDRecord()->KgetStatusFlags() & KDeviceID::kProgressFlag) != 0; };
    {
        const KDeviceProxy::KProgressWork read (*proxy);
        proxy->setSteps (1);
        proxy->KupdateProgress (false, "Reading Current Value", 0.0);

        ASSERT_TRUE (proxy->runQueued ([] (DeviceTestProxy&) { return false; }));
        EXPECT_TRUE (shown());
        EXPECT_EQ (1, proxy->KgetStepCount());
        EXPECT_EQ (1, proxy->KgetRunningWork());
    }
    EXPECT_FALSE (shown());
    EXPECT_EQ (0, proxy->KgetStepCount());
}

// Flag bits are set only when none of the mask is set and cleared when any is, and "f" goes
// out either way; the status word and the proxy state announce real changes only ("e", "b").
// A proxy without a record writes nothing.
TEST_F (DeviceProxyTest, StatusFlagsStatusAndStateAnnounceWhatTheyWrite)
{
    auto proxy = makeProxy();
    KTest::KActionRecorder recorder (*proxy);

    EXPECT_TRUE (proxy->KsetDeviceStatusFlag (0x1, true));
    EXPECT_TRUE (proxy->KsetDeviceStatusFlag (0x3, true));
    EXPECT_EQ (0x1u, proxy->KgetDeviceStatusFlags()) << "one of the two bits was set: nothing is set";
    EXPECT_TRUE (proxy->KsetDeviceStatusFlag (0x6, false));
    EXPECT_EQ (0x1u, proxy->KgetDeviceStatusFlags());
    EXPECT_TRUE (proxy->KsetDeviceStatusFlag (0x3, false));
    EXPECT_EQ (0x0u, proxy->KgetDeviceStatusFlags());
    EXPECT_EQ ("ffff", recorder.Ktake());

    EXPECT_TRUE (proxy->KsetDeviceStatus (0x40));
    EXPECT_FALSE (proxy->KsetDeviceStatus (0x40));
    EXPECT_EQ (0x40u, proxy->KgetDeviceStatus());
    EXPECT_TRUE (proxy->KsetProxyState (KDeviceProxy::kStateOnline));
    EXPECT_FALSE (proxy->KsetProxyState (KDeviceProxy::kStateOnline));
    EXPECT_EQ ("eb", recorder.Ktake());

    proxy->KobjectInitialize();
    EXPECT_EQ (0, proxy->KgetProxyState());

    DeviceTestProxy bare (nullptr, deviceContext());
    KTest::KActionRecorder bareRecorder (bare);
    EXPECT_FALSE (bare.KsetDeviceStatusFlag (0x1, true));
    EXPECT_FALSE (bare.KsetDeviceStatus (1));
    EXPECT_EQ (0u, bare.KgetDeviceStatus());
    EXPECT_EQ (0u, bare.KgetDeviceStatusFlags());
    EXPECT_EQ ("", bareRecorder.Ktake());
}

// A second online check while one runs is skipped with a WARNING line; once the first has
// ended the next may run.
TEST_F (DeviceProxyTest, OneOnlineCheckAtATime)
{
    KTest::KLogCapture log (K_LOG_WARNING);
    auto proxy = makeProxy();

    EXPECT_TRUE (proxy->kstartOnlineCheckProcess());
    EXPECT_FALSE (proxy->kstartOnlineCheckProcess());
    EXPECT_EQ ((juce::StringArray { "KDeviceProxy->kstartOnlineCheckProcess: --- Online checking already in progress! Skip this one." }),
               log.KgetMessages());
    proxy->kendOnlineCheckProcess();
    EXPECT_TRUE (proxy->kstartOnlineCheckProcess());
}

// The identity answers come from the record, and neutral answers without one; only a Pembra
// record has a serial number.
TEST_F (DeviceProxyTest, IdentityAnswers)
{
    auto pembra = std::make_unique<KPembraDeviceID>();
    pembra->KsetSerialNumber ("SN-0042");
    pembra->KsetModelName ("PX-8");
    DeviceTestProxy pembraProxy (std::move (pembra), deviceContext());
    EXPECT_EQ ("SN-0042", pembraProxy.KgetSerialNumber());

    auto proxy = makeProxy();
    EXPECT_EQ ("PX-8", proxy->KgetModelName());
    EXPECT_EQ ("192.168.1.20", proxy->KgetIPAddressText());
    ASSERT_TRUE (proxy->KgetIPAddress().has_value());
    EXPECT_EQ ((KIPv4Bytes { 192, 168, 1, 20 }), *proxy->KgetIPAddress());
    EXPECT_EQ ((KIPv4Bytes { 255, 255, 255, 0 }), *proxy->KgetSubnetMask());
    EXPECT_EQ ((KIPv4Bytes { 192, 168, 1, 1 }), *proxy->KgetGateway());
    EXPECT_EQ ((KMACBytes { 0, 1, 2, 3, 4, 5 }), *proxy->KgetMACAddress());
    EXPECT_EQ ("1.0", proxy->KgetVersionText());
    EXPECT_EQ ("", proxy->KgetSerialNumber());
    EXPECT_TRUE (proxy->KisSameModel (*pembraProxy.KgetDeviceIDRecord()));

    proxy->KcopyDeviceID (*deviceTestRecord (0x77, "Hall"));
    EXPECT_EQ (0x77u, proxy->KgetDeviceID64());

    DeviceTestProxy bare (nullptr, deviceContext());
    EXPECT_EQ ("", bare.KgetModelName());
    EXPECT_EQ ("", bare.KgetIPAddressText());
    EXPECT_EQ ("", bare.KgetFirmwareVersion());
    EXPECT_FALSE (bare.KgetIPAddress().has_value());
    EXPECT_FALSE (bare.KgetMACAddress().has_value());
    EXPECT_FALSE (bare.KisDHCP());
    EXPECT_FALSE (bare.KisRemoteDevice());
    EXPECT_EQ ("device_default_png", bare.KgetImageName());
    EXPECT_EQ (410000, bare.KgetViewObjectID());
    EXPECT_EQ (0, bare.KgetIOCount (4, 0));
}

// An adapter record is held through its reference count: the proxy keeps it alive and lets
// its reference go when deleted.
TEST_F (DeviceProxyTest, AnAdapterRecordIsHeldByReference)
{
    KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
    {
        DeviceTestProxy proxy (record, deviceContext());
        EXPECT_EQ (2, record->getReferenceCount());
        EXPECT_EQ (record.get(), proxy.KgetDeviceIDRecord());
        EXPECT_EQ ("ETH-232", proxy.KgetModelName());
    }
    EXPECT_EQ (1, record->getReferenceCount());
}

// A proxy about to be deleted leaves its timer for good: no tick reaches it, and a sign of
// life that arrives while it is taken apart does not bring it back onto the timer, where a
// tick could queue a command on a half-deleted proxy.
TEST_F (DeviceProxyTest, AProxyLeavingForRemovalGetsNoMoreTicks)
{
    KUtility::KgetSystemSettings().offlineTolerance = 100;
    timer.KstartManager();
    auto leaving = makeProxy();
    auto staying = makeProxy (deviceTestRecord (0x99, "Lobby"));
    leaving->KsetDeviceOnlineStatus (true);
    staying->KsetDeviceOnlineStatus (true);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return leaving->ticksReceived.load() > 0; }));

    leaving->KleaveTimerForRemoval();
    const int ticksBefore = leaving->ticksReceived.load();
    leaving->KsetDeviceOnlineStatus (false);
    leaving->KsetDeviceOnlineStatus (true);

    const int stayingBefore = staying->ticksReceived.load();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return staying->ticksReceived.load() >= stayingBefore + 3; }));
    EXPECT_EQ (ticksBefore, leaving->ticksReceived.load()) << "neither a tick nor going online again reached it";
}

// A device's signs of life arrive on the delivery threads of a datagram server and take its
// proxy onto the network timer and off it, while the tick takes the same proxy offline and
// retires the server's idle delivery threads, waiting for each to end its delivery. Neither
// side may hold what the other waits for: the console's window would freeze.
TEST_F (DeviceProxyTest, GoesOnlineAndOfflineOnDeliveryThreadsThatTheTickRetires)
{
    struct SignsOfLife : KServerListener
    {
        explicit SignsOfLife (KDeviceProxy& p) : proxy (p) {}

        void KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override
        {
            proxy.KsetDeviceOnlineStatus (size > 0 && static_cast<const juce::uint8*> (data.getData())[0] != 0);
            ++heard;
            result = 0;
        }

        KDeviceProxy& proxy;
        std::atomic<int> heard { 0 };
    };

    KUtility::KgetSystemSettings().offlineTolerance = 1;
    timer.KstartManager();

    // Delivery threads idle at a tick are retired at once.
    auto serverContext = deviceContext();
    serverContext.settings.processorIdleLimitMs = 0;

    auto proxy = makeProxy();
    SignsOfLife signs (*proxy);
    const auto serverHolder = startDeliveryServer (serverContext, signs);
    ASSERT_NE (nullptr, serverHolder);
    auto& server = *serverHolder;

    // Bursts of signs of life and of silence, the last one online; between the bursts the
    // tick retires the threads that delivered them.
    constexpr int bursts = 40;
    std::atomic<bool> sent { false };
    std::thread device ([&]
    {
        KTest::KUdpTestPeer peer (true);
        for (int burst = 0; burst < bursts; ++burst)
        {
            for (const juce::uint8 online : { (juce::uint8) 1, (juce::uint8) 0, (juce::uint8) 1 })
                peer.KsendTo ("127.0.0.1", server.KgetBoundPort(), &online, 1);
            std::this_thread::sleep_for (std::chrono::milliseconds (3 * KTest::KshortNetworkSettings().tickPeriodMs));
        }
        sent = true;
    });

    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return sent.load() && signs.heard.load() == 3 * bursts; }, 60000));
    device.join();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return server.KgetProcessorCount() == 0; })) << "the tick retired them";
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! proxy->KisOnline(); })) << "and took the silent device offline";
    EXPECT_GT (proxy->ticksReceived.load(), 0);

    server.KstopServer();
    server.stopThread (5000);
}

// The offline tolerance is a preference the user changes while the devices are online: the
// preferences write it on the message thread while the services' delivery threads read it for
// every sign of life. Each sign of life takes the tolerance of its moment, and the last one
// the last tolerance set.
TEST_F (DeviceProxyTest, TheOfflineToleranceChangesWhileDeliveryThreadsReadIt)
{
    struct SignsOfLife : KServerListener
    {
        explicit SignsOfLife (KDeviceProxy& p) : proxy (p) {}

        void KudpMessageHandler (const juce::MemoryBlock&, int, juce::uint8& result) override
        {
            proxy.KsetDeviceOnlineStatus (true);
            {
                const std::lock_guard<std::mutex> hold (lock);
                countdowns.push_back (proxy.KgetOfflineCountdown());
            }
            ++heard;
            result = 0;
        }

        KDeviceProxy& proxy;
        std::mutex lock;
        std::vector<int> countdowns;
        std::atomic<int> heard { 0 };
    };

    auto& settings = KUtility::KgetSystemSettings();
    settings.offlineTolerance = 3;
    auto proxy = makeProxy();
    SignsOfLife signs (*proxy);
    const auto serverHolder = startDeliveryServer (deviceContext(), signs);
    ASSERT_NE (nullptr, serverHolder);
    auto& server = *serverHolder;

    constexpr int datagrams = 200;
    std::atomic<bool> sent { false };
    std::thread device ([&]
    {
        KTest::KUdpTestPeer peer (true);
        const juce::uint8 online = 1;
        for (int i = 0; i < datagrams; ++i)
        {
            peer.KsendTo ("127.0.0.1", server.KgetBoundPort(), &online, 1);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        sent = true;
    });

    // The tolerances the preferences offer, one after the other, while the signs arrive.
    const int offered[] = { 3, 6, 12 };
    int change = 0;
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&]
    {
        settings.offlineTolerance = offered[change++ % 3];
        return sent.load() && signs.heard.load() == datagrams;
    }, 60000)) << "heard " << signs.heard.load() << " of " << datagrams;
    device.join();
    EXPECT_GT (change, 3);

    settings.offlineTolerance = 42;
    KTest::KUdpTestPeer last (true);
    const juce::uint8 online = 1;
    last.KsendTo ("127.0.0.1", server.KgetBoundPort(), &online, 1);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return signs.heard.load() == datagrams + 1; }));

    server.KstopServer();
    server.stopThread (5000);

    const std::lock_guard<std::mutex> hold (signs.lock);
    ASSERT_EQ ((size_t) datagrams + 1, signs.countdowns.size());
    for (int i = 0; i < datagrams; ++i)
        EXPECT_TRUE (signs.countdowns[(size_t) i] == 3 || signs.countdowns[(size_t) i] == 6 || signs.countdowns[(size_t) i] == 12)
            << "sign " << i << ": " << signs.countdowns[(size_t) i];
    EXPECT_EQ (42, signs.countdowns.back());
    EXPECT_EQ (42, proxy->KgetOfflineCountdown());
}
