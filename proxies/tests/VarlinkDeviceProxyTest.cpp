/*
 * Checks KVarlinkDeviceProxy in two GoogleTest cases. The first builds proxies directly and reads
 * their settings and online changes. The second joins a simulated adapter, the KVarlinkService
 * singleton and a proxy manager, sends a configuration from a second thread, and pumps messages
 * until the manager holds an online proxy with the new baud rate. The service outlives the test,
 * so the listener and network context are set before its client and server start, and both are
 * stopped before the listener is removed.
 */
#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "proxies/KVarlinkDeviceProxy.h"
#include "proxies/KVarlinkDeviceProxyManager.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "services/KVarlinkService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KVarlinkAdapterSimulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// The adapter proxy: its settings, its online message, and remote command 22 against a
// simulated adapter on loopback, whose answer to the discovery that follows reaches the
// adapter's proxy through the service and the manager.

namespace
{
    // Only the MAC and baud rate vary between records, so a changed baud rate can be traced to one
    // command. The device ID comes from the MAC through the same conversion that the second test
    // uses to look up the adapter's proxy.
    KVarlinkDeviceID::Ptr adapterProxyRecord (const KTest::KVarlinkAdapterSimulator::MAC& mac, juce::uint32 baudRate)
    {
        KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
        record->KsetMAC ({ mac[0], mac[1], mac[2], mac[3], mac[4], mac[5] });
        record->KsetDeviceID (KUtility::KconvertMACBytesToInt64 (mac.data()));
        // One buffer serves for both the address and the mask, so each setter has to run before
        // the next conversion overwrites it.
        KIPv4Bytes address {};
        KUtility::KconvertIPTextToBytes ("127.0.0.1", address.data());
        record->KsetIPAddress (address);
        KUtility::KconvertIPTextToBytes ("255.255.255.0", address.data());
        record->KsetSubnetMask (address);
        record->KsetBaudRate (baudRate);
        record->KsetVarlinkMode (2);
        record->KsetVarlinkParameters (3);
        return record;
    }
}

// A null record must still give usable settings, so the first half pins the fallback values and
// the second half shows that a record's own values replace them.
TEST (VarlinkDeviceProxy, SettingsHaveDefaultsWithoutAnAdapterRecord)
{
    KTest::KServiceTestNetwork network;
    KVarlinkDeviceProxy bare (nullptr, network.KgetContext());
    EXPECT_EQ (3, bare.KgetVarlinkParam());
    EXPECT_EQ (600u, bare.KgetBaudRate());
    EXPECT_EQ (1, bare.KgetVarlinkMode());
    EXPECT_EQ (0, bare.KgetTargetPort());
    EXPECT_EQ (0, bare.KgetDevicePort());
    EXPECT_TRUE (bare.KgetTargetIP().isEmpty());
    EXPECT_EQ ("device_varlink_png", bare.KgetImageName());
    EXPECT_EQ (network.KgetContext().settings.extendedOfflineToleranceTicks, bare.KgetExtraOfflineTolerance());

    KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
    record->KsetTargetIP (192u | (168u << 8) | (1u << 16) | (100u << 24));
    record->KsetTargetPort (4001);
    record->KsetDevicePort (5000);
    record->KsetBaudRate (115200);
    KVarlinkDeviceProxy held (record, network.KgetContext());
    EXPECT_EQ ("192.168.1.100", held.KgetTargetIP());
    EXPECT_EQ (4001, held.KgetTargetPort());
    EXPECT_EQ (5000, held.KgetDevicePort());
    EXPECT_EQ (115200u, held.KgetBaudRate());

    KTest::KActionRecorder actions (held);
    // The return value tells whether the flag changed. A new proxy is offline, so the calls give
    // no change, change, no change, change, and the recorder must hold exactly two letters, none
    // for the repeated states.
    EXPECT_FALSE (held.KsetOnlineFlag (false));
    EXPECT_TRUE (held.KsetOnlineFlag (true));
    EXPECT_FALSE (held.KsetOnlineFlag (true));
    EXPECT_TRUE (held.KsetOnlineFlag (false));
    EXPECT_EQ ("OO", actions.Ktake());
}

TEST (VarlinkDeviceProxy, CommandTwentyTwoWritesTheConfigurationAndTheAdaptersAnswerReachesItsProxy)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KLogCapture log { K_LOG_ERROR };
    // Locals are destroyed in reverse order, so the network outlives the adapter, manager and
    // proxies declared below, as well as the constructor lambda that captures it by reference.
    KTest::KServiceTestNetwork network;
    auto& settings = network.KgetContext().settings;

    // The manager makes its adapter proxies on the test's context.
    KTest::KScopedCoreObjects coreObjects;
    // The extra pointer is the address of a record handle, or null. With null the proxy is built
    // without a record and falls back to the defaults checked in the first test.
    KTest::KScopedConstructor adapters ("KVarlinkDeviceProxy", [&network] (void* extra) -> std::unique_ptr<KBaseObject> {
        auto* shared = static_cast<KVarlinkDeviceID::Ptr*> (extra);
        return std::make_unique<KVarlinkDeviceProxy> (shared != nullptr ? *shared : nullptr, network.KgetContext());
    });

    const KTest::KVarlinkAdapterSimulator::MAC mac { 0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x22 };
    KTest::KVarlinkAdapterSimulator adapter (mac, settings.adapterPort);
    ASSERT_TRUE (adapter.KisRunning());
    // The simulator's address has to be in the settings before KsetNetworkContext passes the
    // context to the service, so that discovery goes to loopback.
    settings.broadcastAddress = adapter.KgetAddress();

    KVarlinkDeviceProxyManager manager;
    auto& service = KVarlinkService::KgetInstance();
    // Registered before the client and server start, so no answer can arrive while the manager is
    // not yet listening.
    service.KaddDeviceServiceListener (&manager);
    service.KsetNetworkContext (network.KgetContext());
    service.KstartUDPClient();
    ASSERT_TRUE (service.KstartUDPServer (nullptr));

    // This proxy is built by the test and is not the one the manager makes later. It starts at 600
    // so that 9600 can only come from the command.
    KVarlinkDeviceProxy proxy (adapterProxyRecord (mac, 600), network.KgetContext());

    // A null line means that the refusal is expected to log nothing.
    struct Refused
    {
        const char* what;
        int code;
        juce::var value;
        const char* line;
    };

    // The first two rows use the right code with a value that is not a record; the third uses a
    // proper record with the wrong code.
    const Refused refused[] = {
        { "a number", 22, juce::var (9600), nullptr },
        { "a text", 22, juce::var ("9600"), nullptr },
        { "another code", 21, juce::var (adapterProxyRecord (mac, 9600).get()),
          "KBaseProxy->KperformRemoteCommand: unknown command with 1 argument :21" },
    };

    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.what);
        // The capture keeps growing across rows, so each row compares with its own starting count:
        // plus 0 for the first two, plus 1 for the third.
        const auto linesBefore = log.KgetMessages().size();
        EXPECT_FALSE (proxy.KprocessRemoteCommand (KBaseProxy::kDirectMode, r.code, { r.value }));
        EXPECT_EQ (linesBefore + (r.line != nullptr ? 1 : 0), log.KgetMessages().size());
        if (r.line != nullptr)
        {
            EXPECT_EQ (1, log.KcountLines (r.line));
        }
    }
    EXPECT_FALSE (adapter.KwaitForDatagrams (1, 200)) << "a refused command sends nothing";

    // The command runs off the message thread, as on a pooled processor: the adapter's
    // answers reach the manager on the service's thread, which announces a new proxy under
    // the message manager's lock while the message thread runs its loop.
    std::atomic<int> result { -1 };
    std::atomic<juce::int64> tookMs { 0 };
    std::thread command ([&] {
        const auto before = std::chrono::steady_clock::now();
        // The result starts at -1 while the command runs and becomes 1 or 0 when it ends, which is
        // what the message loop below waits for.
        result = proxy.KprocessRemoteCommand (KBaseProxy::kDirectMode, 22, { juce::var (adapterProxyRecord (mac, 9600).get()) }) ? 1 : 0;
        tookMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - before).count();
    });
    const bool ended = KTest::KpumpMessagesUntil ([&] { return result.load() >= 0; });
    // The thread is joined before any assertion, because a failed ASSERT returns from the test and
    // destroying a joinable std::thread ends the process. The join is also needed for tookMs,
    // which is stored after result and may still be 0 when the loop ends.
    command.join();
    ASSERT_TRUE (ended);
    EXPECT_EQ (1, result.load());
    EXPECT_GE (tookMs.load(), 100);

    ASSERT_TRUE (adapter.KwaitForDatagrams (2));
    const auto datagrams = adapter.KgetDatagrams();
    // The wait is met by two datagrams; the exact count then rejects a third. The order matters
    // too: the configuration goes first, the discovery request after it.
    ASSERT_EQ (2u, datagrams.size());
    EXPECT_EQ (40u, datagrams[0].size());
    EXPECT_EQ (KTest::KVarlinkAdapterSimulator::KdiscoveryRequest(), datagrams[1]);
    EXPECT_EQ (1, adapter.KgetAppliedCount());

    // The adapter answers the discovery (to the sender, on the shared port): its proxy is
    // made, announced on the message thread, and carries the new setting.
    const auto adapterID = KUtility::KconvertMACBytesToInt64 (mac.data());
    // The cast gives null while the manager has no proxy for this ID, so the loop keeps pumping
    // until one exists and is online.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] {
        auto* made = dynamic_cast<KVarlinkDeviceProxy*> (manager.kgetDeviceProxy (adapterID));
        return made != nullptr && made->KisOnline();
    }));
    EXPECT_EQ (9600u, dynamic_cast<KVarlinkDeviceProxy*> (manager.kgetDeviceProxy (adapterID))->KgetBaudRate());

    service.KstopUDPServer();
    service.KstopUDPClient();
    service.KremoveDeviceServiceListener (&manager);
    manager.kgetDeviceProxy (adapterID)->KsetDeviceOnlineStatus (false);
}
