/*
 * Tests the adapter protocol at two levels. The packet tests bind a KVarlinkConfigPacket onto a
 * plain byte vector and compare what a device record writes or reads there with golden files. The
 * service tests share a fixture round the one KVarlinkService instance: a test adjusts the network
 * settings, starts client and server, then sends datagrams or lets a simulated adapter answer.
 * What the service hands on lands in a recording listener, on whichever thread delivers it, and
 * the test polls that listener under its lock. Settings have to be changed before the start that
 * should use them, and the fixture stops the service before its members go.
 */
#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "net/KUDPClient.h"
#include "services/KVarlinkConfigPacket.h"
#include "services/KVarlinkService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KVarlinkAdapterSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

// The adapters' packets (request and announcement bytes, both ways through an adapter
// record) and the adapter service: its discovery countdown, configuration sends, the
// announcements it hands on, and the one socket that holds the adapter port.

namespace
{
    using VarlinkBytes = std::vector<juce::uint8>;

    // EXPECT rather than ASSERT, because a function that returns a value can't use ASSERT. A file
    // that fails to load is reported by name and the test goes on with the bytes it got, so
    // callers that index into them check the size first or compare the whole vector.
    VarlinkBytes varlinkGolden (const char* name)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (juce::File (KSERVICES_GOLDEN_FOLDER).getChildFile (name).loadFileAsData (bytes)) << name;
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        return { data, data + bytes.getSize() };
    }

    KIPv4Bytes varlinkIP (const char* text)
    {
        KIPv4Bytes bytes {};
        KUtility::KconvertIPTextToBytes (text, bytes.data());
        return bytes;
    }

    /** The record whose request the golden file holds. */
    KVarlinkDeviceID::Ptr varlinkGoldenRecord()
    {
        KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
        record->KsetMAC ({ 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 });
        // The first octet sits in the lowest byte: 192 is 0xC0, 168 is 0xA8, 1 is 0x01 and 100 is
        // 0x64, which together give 0x6401A8C0. The unsigned suffixes keep the shift by 24 out of
        // the sign bit.
        record->KsetTargetIP (192u | (168u << 8) | (1u << 16) | (100u << 24)); // 192.168.1.100
        record->KsetTargetPort (4001);
        record->KsetIPAddress (varlinkIP ("192.168.1.20"));
        record->KsetDevicePort (5000);
        record->KsetGateway (varlinkIP ("192.168.1.1"));
        record->KsetVarlinkMode (2);
        record->KsetBaudRate (115200);
        record->KsetVarlinkParameters (3);
        record->KsetVarlinkID (0x0102);
        record->KsetVarlinkIDType (7);
        record->KsetSubnetMask (varlinkIP ("255.255.255.0"));
        return record;
    }

    // Binds a packet onto a fresh buffer and fills it from the record; the packet writes through
    // the bound pointer, so binding has to come first. The outcome goes to ok instead of being
    // checked here, because the baud rate test expects a refusal.
    VarlinkBytes varlinkRequestOf (const KVarlinkDeviceID& record, bool& ok)
    {
        // The filler 0xEE makes untouched bytes visible: after a refused record the whole buffer
        // must still hold it.
        VarlinkBytes request ((size_t) KVarlinkConfigPacket::kRequestSize, 0xEE);
        KVarlinkConfigPacket packet;
        int offset = 0;
        packet.KbindRequestLayout (offset, request.data());
        EXPECT_EQ (21, offset);
        ok = packet.KloadRequestFromDeviceID (&record);
        return request;
    }

    /** Every announcement the service hands on, with the device ID it came with. */
    class VarlinkRecordingListener : public KVarlinkDeviceServiceListener
    {
    public:
        void KDeviceInfoReceived (juce::uint64 deviceID, KVarlinkDeviceID* record, bool requested) override
        {
            // Deliveries come on the service's threads while the test thread reads, so the list is
            // touched only under the mutex. The record is copied, so that later checks read the
            // values as they were at the time of this call.
            const std::lock_guard<std::mutex> guard (mutex);
            KVarlinkDeviceID::Ptr copy (new KVarlinkDeviceID());
            copy->KcopyFrom (*record, false);
            calls.push_back ({ deviceID, copy, requested });
        }

        struct Call
        {
            juce::uint64 deviceID;
            KVarlinkDeviceID::Ptr record;
            bool requested;
        };

        // Returns a copy of the list, so a caller can index it while further deliveries are
        // appended. The records themselves are shared through their pointers and stay alive as
        // long as this listener keeps its own list.
        std::vector<Call> KgetCalls() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return calls;
        }

        // Polls every 2 ms until enough calls are in or the time is up. The count is read once
        // more after the loop, so a call that arrives just at the deadline still counts. More
        // calls than asked for also give true; tests that need an exact number check it
        // afterwards.
        bool KwaitForCalls (size_t count, int timeoutMs = 5000) const
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
            while (KgetCalls().size() < count && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            return KgetCalls().size() >= count;
        }

    private:
        mutable std::mutex mutex;
        std::vector<Call> calls;
    };

    class VarlinkServiceTest : public ::testing::Test
    {
    protected:
        VarlinkServiceTest() { service.KaddDeviceServiceListener (&listener); }

        // This body runs before any member is destroyed, so the listener and the network context
        // still exist while the server, thread and client are being stopped. The listener signs
        // off last, and has to, because the service outlives the fixture and would otherwise keep
        // a dangling pointer.
        ~VarlinkServiceTest() override
        {
            service.KstopUDPServer();
            service.KstopServiceThread();
            service.KstopUDPClient();
            service.KremoveDeviceServiceListener (&listener);
        }

        KNetworkSettings& net() { return network.KgetContext().settings; }

        /** Client, server and (when asked) thread as the console starts them. */
        bool start (bool withThread)
        {
            // The context goes in first, so that client and server start with this test's ports
            // and addresses. If the server can't start, the client is left running and the
            // fixture's destructor stops it.
            service.KsetNetworkContext (network.KgetContext());
            service.KstartUDPClient();
            if (! service.KstartUDPServer (nullptr))
                return false;
            if (withThread)
                service.KstartServiceThread();
            return true;
        }

        // Declared first and therefore destroyed last, after the listener, the network and the log
        // capture are gone.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KServiceTestNetwork network;
        VarlinkRecordingListener listener;
        // A reference to the program-wide instance: whatever one test leaves in it is met by the
        // next.
        KVarlinkService& service = KVarlinkService::KgetInstance();
    };
}

TEST (VarlinkConfigPacket, ARecordBuildsTheGoldenRequest)
{
    bool ok = false;
    const auto request = varlinkRequestOf (*varlinkGoldenRecord(), ok);
    ASSERT_TRUE (ok);
    EXPECT_EQ (varlinkGolden ("VarlinkConfigRequest.bin"), request);

    struct Case
    {
        const char* field;
        size_t offset;
        VarlinkBytes bytes;
    };

    // Numbers lie low byte first: 115200 is 0x01C200, so its 24 bits become 00 C2 01 and the
    // parameters 3 take the fourth byte; 4001 is 0x0FA1, so A1 0F. The IP address has its last
    // octet first. These cases name the field at fault when the comparison of the whole packet
    // fails.
    const Case cases[] = {
        { "adapter IP 192.168.1.20", 18, { 20, 1, 168, 192 } },
        { "115200 baud, parameters 3", 29, { 0x00, 0xC2, 0x01, 0x03 } },
        { "target port 4001", 16, { 0xA1, 0x0F } },
        { "the request code", 6, { 'K', 'C', 'N', 'S', 'L', '1' } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.field);
        EXPECT_EQ (c.bytes, VarlinkBytes (request.begin() + (long) c.offset, request.begin() + (long) (c.offset + c.bytes.size())));
    }
}

TEST (VarlinkConfigPacket, ABaudRateBeyondTwentyFourBitsIsRefusedAndWritesNothing)
{
    KTest::KLogCapture log { K_LOG_ERROR };

    // The rates stand on both sides of the limit: 16777215 is the largest that fits three bytes,
    // 16777216 the first that doesn't, and the last is the largest 32-bit value.
    for (const juce::uint32 rate : { (juce::uint32) (1u << 24) - 1u, (juce::uint32) (1u << 24), 0xFFFFFFFFu })
    {
        SCOPED_TRACE (rate);
        auto record = varlinkGoldenRecord();
        record->KsetBaudRate (rate);

        bool ok = false;
        const auto request = varlinkRequestOf (*record, ok);
        const bool fits = rate < (1u << 24);
        EXPECT_EQ (fits, ok);

        if (fits)
        {
            // The serial parameters keep their own byte.
            EXPECT_EQ (VarlinkBytes ({ 0xFF, 0xFF, 0xFF, 0x03 }), VarlinkBytes (request.begin() + 29, request.begin() + 33));
        }
        else
        {
            EXPECT_EQ (VarlinkBytes ((size_t) KVarlinkConfigPacket::kRequestSize, 0xEE), request);
        }
    }

    // One error line for each of the two refused rates, and none for the one that fits.
    EXPECT_EQ (2, log.KgetMessages().size());
}

TEST (VarlinkConfigPacket, TheGoldenAnnouncementFillsTheRecord)
{
    auto announcement = varlinkGolden ("VarlinkAnnouncement.bin");
    ASSERT_EQ (35u, announcement.size());

    KVarlinkConfigPacket packet;
    int offset = 0;
    packet.KbindAnnouncementLayout (offset, announcement.data());
    EXPECT_EQ (21, offset);

    KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
    packet.KsaveAnnouncementToDeviceID (record.get());

    // The device ID is the MAC address read as one number with its first byte highest, so 1, 2, 3,
    // 4, 5, 6 gives 0x010203040506.
    EXPECT_EQ ((juce::uint64) 0x010203040506ull, record->KgetDeviceID());
    EXPECT_EQ ((KMACBytes { 1, 2, 3, 4, 5, 6 }), record->KgetMAC());
    EXPECT_EQ ("2.3", record->KgetVersion());
    EXPECT_EQ ("192.168.1.20", record->KgetIPText());
    EXPECT_EQ ("192.168.1.100", record->KgetTargetIPText());
    EXPECT_EQ (varlinkIP ("192.168.1.1"), record->KgetGateway());
    EXPECT_EQ (varlinkIP ("255.255.255.0"), record->KgetSubnetMask());
    EXPECT_EQ (varlinkIP ("192.168.1.255"), record->KgetBroadcastAddress());
    EXPECT_EQ (4001, record->KgetTargetPort());
    EXPECT_EQ (5000, record->KgetDevicePort());
    EXPECT_EQ (2, record->KgetVarlinkMode());
    EXPECT_EQ (115200u, record->KgetBaudRate());
    EXPECT_EQ (3, record->KgetVarlinkParameters());
    EXPECT_EQ (0x0102, record->KgetVarlinkID());
    EXPECT_EQ (7, record->KgetVarlinkIDType());

    // Read back as a request, the record gives the same block and trailer.
    bool ok = false;
    const auto request = varlinkRequestOf (*record, ok);
    ASSERT_TRUE (ok);
    // Both packets carry the same 21-byte settings block, at offset 7 in the announcement and 12
    // in the request, followed by the same 7 trailing bytes. A field added to the block shifts all
    // these offsets together.
    EXPECT_EQ (VarlinkBytes (announcement.begin() + 7, announcement.begin() + 28), VarlinkBytes (request.begin() + 12, request.begin() + 33));
    EXPECT_EQ (VarlinkBytes (announcement.begin() + 28, announcement.end()), VarlinkBytes (request.begin() + 33, request.end()));
}

TEST_F (VarlinkServiceTest, TheHandlerAnnouncesWholeAnnouncementsOnlyAndReadsTheFirst35Bytes)
{
    const auto golden = varlinkGolden ("VarlinkAnnouncement.bin");

    struct Case
    {
        int size;
        bool announced;
    };

    // Sizes on both sides of the 35-byte limit, and zero. The handler takes 36 bytes as well,
    // whereas the running server drops such a datagram before it gets here.
    const Case cases[] = { { 0, false }, { 34, false }, { 35, true }, { 36, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        auto bytes = golden;
        // Cuts the golden bytes short or appends 0x99; at 36 the extra byte must not disturb what
        // is read from the first 35.
        bytes.resize ((size_t) c.size, 0x99);
        const juce::MemoryBlock block (bytes.data(), bytes.size());
        const auto before = listener.KgetCalls().size();
        const auto linesBefore = log.KgetMessages().size();

        // An arbitrary value that must come back unchanged, which shows that the handler leaves
        // the result alone whether or not it accepts the message.
        juce::uint8 result = 0x5A;
        service.KudpMessageHandler (block, c.size, result);

        EXPECT_EQ (0x5A, result);
        const auto calls = listener.KgetCalls();
        ASSERT_EQ (before + (c.announced ? 1u : 0u), calls.size());
        // A refused message adds exactly one error line and an accepted one adds none.
        EXPECT_EQ (linesBefore + (c.announced ? 0 : 1), log.KgetMessages().size());

        if (c.announced)
        {
            EXPECT_EQ ((juce::uint64) 0x010203040506ull, calls.back().deviceID);
            EXPECT_TRUE (calls.back().requested);
            EXPECT_EQ (7, calls.back().record->KgetVarlinkIDType());
        }
    }

    // A size beyond the block is no announcement either.
    juce::uint8 result = 0;
    // The block holds 10 bytes but the call claims 35, so the claimed size can't be relied on
    // alone; reading 35 would run past the block. The count stays at 2, from the sizes 35 and 36
    // above.
    service.KudpMessageHandler (juce::MemoryBlock (10), 35, result);
    EXPECT_EQ (2u, listener.KgetCalls().size());
}

TEST_F (VarlinkServiceTest, WithoutAClientNothingIsSentAndEachAttemptLogsItsLine)
{
    service.KsetNetworkContext (network.KgetContext());
    ASSERT_FALSE (service.KhasUDPClient());

    service.ksendDiscoveryMessage();
    EXPECT_EQ (1, log.KcountLines ("KVarlinkService->ksendDiscoveryMessage: UDP Client not available. Send Aborted!"));

    EXPECT_FALSE (service.KsendVarlinkConfig (varlinkGoldenRecord().get()));
    EXPECT_FALSE (service.KsendVarlinkConfig (nullptr));
    // A complete record and a null one end in the same line when there is no client, hence two.
    EXPECT_EQ (2, log.KcountLines ("KVarlinkService->KsendVarlinkConfig: Error sending UDP message to remote"));

    // The thread goes on through the failures, one line per discovery period.
    net().adapterDiscoveryPeriodMs = 40;
    net().varlinkServicePeriodMs = 10;
    service.KsetNetworkContext (network.KgetContext());
    // The instance is shared by all tests, so a stop request from an earlier one could still
    // stand; it is cleared before the thread starts.
    service.KsetStopRequest (false);
    service.KstartServiceThread();
    // The direct call above already left one such line, so the thread has to add at most two more,
    // which at 40 ms each is far inside the 5 seconds.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return log.KcountLines ("UDP Client not available") >= 3; }, 5000));
    EXPECT_TRUE (service.isThreadRunning());
    EXPECT_TRUE (service.KstopServiceThread());
}

TEST_F (VarlinkServiceTest, AStreamMessageIsLoggedAndAnsweredWithNothing)
{
    juce::MemoryBlock data ("abc", 3), reply;
    int replySize = 0;
    juce::uint8 result = 9;
    service.KtcpMessageHandler (1, data, 3, reply, replySize, result);

    EXPECT_EQ (1, log.KcountLines ("KVarlinkService->KtcpMessageHandler: Do not expect TCP message received"));
    EXPECT_EQ (0, replySize);
    EXPECT_TRUE (reply.isEmpty());
    EXPECT_TRUE (listener.KgetCalls().empty());
}

TEST_F (VarlinkServiceTest, TheServerHandsOnOnly35ByteDatagrams)
{
    ASSERT_TRUE (start (false));
    KTest::KUdpTestPeer sender (true);
    const auto golden = varlinkGolden ("VarlinkAnnouncement.bin");

    // The valid size goes last: once its announcement has arrived, the two wrong sizes have
    // already been sent, and the short wait below gives a wrongly accepted one time to show up.
    for (const size_t size : { (size_t) 34, (size_t) 36, (size_t) 35 })
    {
        auto bytes = golden;
        bytes.resize (size, 0);
        ASSERT_TRUE (sender.KsendTo ("127.0.0.1", net().adapterPort, bytes.data(), (int) bytes.size()));
    }

    ASSERT_TRUE (listener.KwaitForCalls (1));
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    ASSERT_EQ (1u, listener.KgetCalls().size());
    EXPECT_EQ ((juce::uint64) 0x010203040506ull, listener.KgetCalls()[0].deviceID);
}

TEST_F (VarlinkServiceTest, AUnicastAnswerToADiscoveryReachesTheListenersAtOnce)
{
    KTest::KVarlinkAdapterSimulator adapter ({ 0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x01 }, net().adapterPort);
    ASSERT_TRUE (adapter.KisRunning());
    // The discovery goes to the broadcast address of the settings, so pointing that at the
    // simulator brings the request to it alone. This has to happen before start hands the context
    // to the service.
    net().broadcastAddress = adapter.KgetAddress();
    // Without the service thread, the call below is the only source of discovery messages, so the
    // first datagram is known to be its own.
    ASSERT_TRUE (start (false));

    service.ksendDiscoveryMessage();

    // Well within one tick of the client: no connection of the client holds the port.
    ASSERT_TRUE (listener.KwaitForCalls (1, 2000));
    EXPECT_EQ ((juce::uint64) 0x02ADA97E0001ull, listener.KgetCalls()[0].deviceID);
    EXPECT_EQ (adapter.KgetAddress(), listener.KgetCalls()[0].record->KgetIPText());
    // With no connection open in the client, the answer can only have come in through the server's
    // socket.
    EXPECT_EQ (0, service.KgetUDPClient()->KgetConnectionCount());
    EXPECT_EQ (KTest::KVarlinkAdapterSimulator::KdiscoveryRequest(), adapter.KgetDatagrams().at (0));
}

TEST_F (VarlinkServiceTest, ABroadcastAnswerReachesTheListenersToo)
{
    KTest::KVarlinkAdapterSimulator adapter ({ 0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x02 }, net().adapterPort, "127.0.0.1");
    ASSERT_TRUE (adapter.KisRunning());
    net().broadcastAddress = adapter.KgetAddress();
    ASSERT_TRUE (start (false));

    service.ksendDiscoveryMessage();
    ASSERT_TRUE (listener.KwaitForCalls (1, 2000));
    EXPECT_EQ ((juce::uint64) 0x02ADA97E0002ull, listener.KgetCalls()[0].deviceID);
}

TEST_F (VarlinkServiceTest, TheFirstDiscoveryLeavesAtOnceAndThenEveryPeriod)
{
    KTest::KVarlinkAdapterSimulator adapter ({ 0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x03 }, net().adapterPort);
    ASSERT_TRUE (adapter.KisRunning());
    net().broadcastAddress = adapter.KgetAddress();
    net().adapterDiscoveryPeriodMs = 600;
    net().varlinkServicePeriodMs = 20;

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE (start (true));

    ASSERT_TRUE (adapter.KwaitForDatagrams (1, 5000));
    const auto first = std::chrono::steady_clock::now();
    ASSERT_TRUE (adapter.KwaitForDatagrams (2, 5000));
    const auto second = std::chrono::steady_clock::now();

    // A first discovery that waited for the period would come no sooner than the second
    // comes after it; a loaded machine only makes the start slower, not the period shorter.
    EXPECT_LT (first - started, second - first);
    // The arrivals are noticed by waiting, so the first may be seen a little late and the gap look
    // shorter than 600 ms; 100 ms are allowed for that.
    EXPECT_GE (second - first, std::chrono::milliseconds (500));

    for (const auto& datagram : adapter.KgetDatagrams())
        EXPECT_EQ (KTest::KVarlinkAdapterSimulator::KdiscoveryRequest(), datagram);
}

TEST_F (VarlinkServiceTest, AConfigurationIsAppliedAndTheAdapterAskedAgainAfterTheSettleWait)
{
    const KTest::KVarlinkAdapterSimulator::MAC mac { 0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x04 };
    KTest::KVarlinkAdapterSimulator adapter (mac, net().adapterPort);
    ASSERT_TRUE (adapter.KisRunning());
    net().broadcastAddress = adapter.KgetAddress();
    ASSERT_TRUE (start (false));

    auto record = varlinkGoldenRecord();
    // The request starts with the MAC address of the adapter it is meant for, so the golden record
    // takes on the simulator's.
    record->KsetMAC ({ mac[0], mac[1], mac[2], mac[3], mac[4], mac[5] });
    record->KsetIPAddress (varlinkIP ("127.0.0.1"));
    // Differs from the golden 115200, so the 9600 announced later can only come from this request.
    record->KsetBaudRate (9600);

    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE (service.KsendVarlinkConfig (record.get()));
    // The call itself holds the settle wait: it returns only after at least 100 ms, and the
    // discovery that follows the configuration is the second datagram checked below.
    EXPECT_GE (std::chrono::steady_clock::now() - before, std::chrono::milliseconds (100));

    ASSERT_TRUE (adapter.KwaitForDatagrams (2));
    const auto datagrams = adapter.KgetDatagrams();
    EXPECT_EQ (40u, datagrams[0].size());
    EXPECT_EQ (VarlinkBytes (mac.begin(), mac.end()), VarlinkBytes (datagrams[0].begin(), datagrams[0].begin() + 6));
    EXPECT_EQ (KTest::KVarlinkAdapterSimulator::KdiscoveryRequest(), datagrams[1]);
    EXPECT_EQ (1, adapter.KgetAppliedCount());

    // The announcements after the request carry the new settings.
    ASSERT_TRUE (listener.KwaitForCalls (2));
    // KgetCalls returns a temporary list, but the reference stays good because the listener's own
    // list still holds a pointer to the same record.
    const auto& announced = *listener.KgetCalls().back().record;
    EXPECT_EQ (9600u, announced.KgetBaudRate());
    EXPECT_EQ ("127.0.0.1", announced.KgetIPText());
    EXPECT_EQ (7, announced.KgetVarlinkIDType());
}

TEST_F (VarlinkServiceTest, ARecordThatDoesNotFitIsNotSent)
{
    KTest::KVarlinkAdapterSimulator adapter ({ 0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x05 }, net().adapterPort);
    net().broadcastAddress = adapter.KgetAddress();
    ASSERT_TRUE (start (false));

    auto record = varlinkGoldenRecord();
    // 16777216 needs a 25th bit, one more than the field has. The record is refused before any
    // datagram leaves, so the adapter sees neither a configuration nor a discovery.
    record->KsetBaudRate (1u << 24);
    EXPECT_FALSE (service.KsendVarlinkConfig (record.get()));
    EXPECT_EQ (1, log.KcountLines ("does not fit the packet"));

    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_TRUE (adapter.KgetDatagrams().empty());
}

// Listeners sign on to and off the running service while its server delivers announcements
// on its own threads, as the proxy managers do when the services start again; each is
// deleted as soon as its removal has returned. No delivery may read the list as it changes,
// or call a listener once its removal has returned.
TEST_F (VarlinkServiceTest, ListenersSignOnAndOffWhileTheServerDelivers)
{
    // Counts its calls, and separately those that arrive after the test has marked it removed. The
    // late count lives outside the object, because each listener is deleted at the end of its
    // round while the total is checked after the last.
    struct Passing : KVarlinkDeviceServiceListener
    {
        explicit Passing (std::atomic<int>& late) : lateCalls (late) {}

        void KDeviceInfoReceived (juce::uint64, KVarlinkDeviceID*, bool) override
        {
            if (removed)
                ++lateCalls;
            ++calls;
        }

        std::atomic<int>& lateCalls;
        std::atomic<int> calls { 0 };
        std::atomic<bool> removed { false };
    };

    ASSERT_TRUE (start (false));
    const auto golden = varlinkGolden ("VarlinkAnnouncement.bin");
    std::atomic<bool> done { false };
    // Sends an announcement about every millisecond, so that signing on and off keeps meeting
    // deliveries in progress.
    std::thread adapter ([&]
    {
        KTest::KUdpTestPeer sender (true);
        while (! done)
        {
            sender.KsendTo ("127.0.0.1", net().adapterPort, golden.data(), (int) golden.size());
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::atomic<int> lateCalls { 0 };
    int unheard = 0;
    for (int round = 0; round < 100; ++round)
    {
        auto passing = std::make_unique<Passing> (lateCalls);
        service.KaddDeviceServiceListener (passing.get());
        // Waiting for a first call makes sure that deliveries reach this listener before it is
        // removed. A miss is counted, not asserted: an ASSERT would leave the test with the sender
        // thread still joinable, and destroying such a thread ends the program.
        if (! KTest::KwaitUntil ([&] { return passing->calls.load() > 0; }))
            ++unheard;
        service.KremoveDeviceServiceListener (passing.get());
        // Set only after the removal has returned, since a call that arrives during the removal is
        // allowed. The listener is deleted right after this line.
        passing->removed = true;
    }

    // The flag has to be set before the join, or the sender would never leave its loop.
    done = true;
    adapter.join();
    EXPECT_EQ (0, unheard) << "every listener signed on heard the adapter";
    EXPECT_EQ (0, lateCalls.load()) << "no listener was called after its removal returned";
    // The fixture's own listener stayed signed on through all the rounds, so the coming and going
    // of others must not have cut it off.
    EXPECT_FALSE (listener.KgetCalls().empty());
}
