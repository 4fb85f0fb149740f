/*
 * Exercises the Gallenta service with hand-built scan entries, hand-made request completions, and
 * real HTTP and UDP traffic over loopback. The service is one shared instance, so the fixture
 * gives it a test network and a recording listener before a test, then takes listener, connection,
 * advertised list and waiting devices away again. What the service reports reaches the listener as
 * text lines that the tests compare with expected ones; in the HTTP tests the simulator's own
 * record shows what was sent. Reports can arrive while a test polls, so the listener guards its
 * records with a mutex.
 */
#include "discovery/KGallentaDeviceID.h"
#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "net/KURLClientConnection.h"
#include "services/KGallentaService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

// The HTTP platform's service: devices found among the advertised services, devices that
// wait for a request to complete, and value writes over HTTP.

namespace
{
    /** Says which IDs are new and records every call as a line. */
    class GallentaRecordingListener : public KGallentaDeviceServiceListener
    {
    public:
        // IDs passed here are answered as not new; with the default empty set, all devices count
        // as new.
        explicit GallentaRecordingListener (std::set<juce::uint64> known = {}) : knownIDs (std::move (known)) {}

        // Answers through isNew and records no line. The answer decides what follows: a new device
        // brings a "discovered" line and then a "status" line, a known one the "status" line
        // alone.
        void KisNewDevice (juce::uint64 deviceID, bool& isNew) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            isNew = knownIDs.count (deviceID) == 0;
        }

        void KDeviceDiscovered (juce::uint64 deviceID, const juce::String& name, const juce::String& ipAddress,
                                const juce::String& gateway, const juce::String& subnetMask, bool dhcp) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            // The flag goes into a set of its own and stays out of the text line, so expected
            // lines need not mention it.
            dhcpFlags.insert (dhcp);
            // The hex text has no leading zeros and is lower case: 0x001122334455 becomes
            // "1122334455" and 0xAA becomes "aa". Empty gateway and mask show as "[][]".
            calls.add ("discovered " + juce::String::toHexString ((juce::int64) deviceID) + " " + name + " " + ipAddress
                       + " [" + gateway + "][" + subnetMask + "]");
        }

        void KDeviceStatusReceived (juce::uint64 deviceID, juce::int32 status) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            calls.add ("status " + juce::String::toHexString ((juce::int64) deviceID) + " " + juce::String (status));
        }

        void KDeviceInfoReceived (juce::uint64, KGallentaDeviceID*, bool) override {}

        // Returns a copy taken under the lock, so a test can go through it while further calls are
        // being recorded.
        juce::StringArray KgetCalls() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return calls;
        }

        /** The DHCP flags of the discoveries so far. */
        std::set<bool> KgetDHCPFlags() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return dhcpFlags;
        }

    private:
        // Mutable so that the const getters can lock it too.
        mutable std::mutex mutex;
        std::set<bool> dhcpFlags;
        std::set<juce::uint64> knownIDs;
        juce::StringArray calls;
    };

    // Builds a scan entry by hand, so a test controls its age and address without any network
    // traffic. The description serves as the instance ID as well.
    juce::NetworkServiceDiscovery::Service gallentaEntry (const juce::String& description, const char* ip, juce::Time lastSeen)
    {
        juce::NetworkServiceDiscovery::Service entry;
        entry.instanceID = description;
        entry.description = description;
        entry.address = juce::IPAddress (ip);
        entry.port = 8000;
        entry.lastSeen = lastSeen;
        return entry;
    }

    // Puts the shared service into a known state around a test. Members are built before the
    // constructor body runs and destroyed after the destructor body, so network and listener exist
    // for as long as the service is told to use them.
    class GallentaServiceTest : public ::testing::Test
    {
    protected:
        GallentaServiceTest()
        {
            // Drops any connection held by the shared instance before the test's network context
            // goes in.
            service.KreleaseHTTPConnection();
            service.KsetNetworkContext (network.KgetContext());
            service.KaddDeviceServiceListener (&listener);
        }

        ~GallentaServiceTest() override
        {
            // The listener goes first: the service outlives it, and the completions sent while
            // draining would otherwise still be reported to it.
            service.KremoveDeviceServiceListener (&listener);
            service.KreleaseHTTPConnection();
            service.KreleaseAdvertisedServiceList();
            // Repeats until nothing waits, since one pass completes a single request per listed
            // host. A device left waiting at a host missing from gallentaDrainPending would keep
            // this loop running forever.
            while (service.KgetPendingDeviceCount() > 0)
                gallentaDrainPending();
        }

        // Completes a request for every address a test may have left waiting.
        void gallentaDrainPending()
        {
            bool isJSON = false;
            // These are the addresses the tests use with KaddPendingDevice; a test that leaves a
            // device waiting elsewhere must add its address here.
            for (const auto* host : { "127.0.0.1", "192.168.1.7", "192.168.1.8" })
                service.KURLCompleted (0, "http://" + juce::String (host) + ":8000/", true, 200, isJSON, {});
        }

        // Points the service at a simulator, whose port is known only once it runs. Call it before
        // the first request of a test.
        void useDevicePort (int port)
        {
            network.KgetContext().settings.gallentaHTTPPort = port;
            service.KsetNetworkContext (network.KgetContext());
        }

        // Declared first and therefore destroyed last, after the log capture, network and listener
        // are gone.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KServiceTestNetwork network;
        // Knows 0xAA from the start, so that ID is never reported as discovered, while the other
        // IDs in these tests are.
        GallentaRecordingListener listener { { 0xAAull } };
        KGallentaService& service = KGallentaService::KgetInstance();
    };
}

// Runs single entries through the scan and compares the exact lines, then scans two at once to
// check the kept list.
TEST_F (GallentaServiceTest, TheScanAnnouncesFreshDevicesOnTheirSubnetWithTheirPrefixOnly)
{
    // One fixed time serves both for the entries' ages and for the scan, so the edge between 1999
    // and 2000 ms does not depend on how fast the test runs.
    const auto now = juce::Time::getCurrentTime();
    const auto ago = [now] (int ms) { return now - juce::RelativeTime::milliseconds (ms); };

    struct Case
    {
        // The label that names the failing case in the test output.
        const char* what;
        juce::NetworkServiceDiscovery::Service entry;
        // The full expected record in order; an empty list means the entry must cause no call at
        // all.
        juce::StringArray calls;
    };

    // The age limit excludes its own end: 1999 ms is still announced, 2000 ms is not. The MAC
    // after the dash becomes the ID, with dashes or colons between the bytes, and the part before
    // it becomes the name. With no MAC the device is still announced, under ID 0. The known ID
    // 0xAA yields its status line alone.
    const Case cases[] = {
        { "seen 1999 ms ago", gallentaEntry ("GALLENTA_DSP-00-11-22-33-44-55", "192.168.1.7", ago (1999)),
          { "discovered 1122334455 GALLENTA_DSP 192.168.1.7 [][]", "status 1122334455 0" } },
        { "seen 2000 ms ago", gallentaEntry ("GALLENTA_DSP-00-11-22-33-44-55", "192.168.1.7", ago (2000)), {} },
        { "on 10.0.0.5", gallentaEntry ("GALLENTA_DSP-00-11-22-33-44-55", "10.0.0.5", now), {} },
        { "colon-separated MAC", gallentaEntry ("GALLENTA_DSP-0a:0b:0c:0d:0e:0f", "192.168.1.8", now),
          { "discovered a0b0c0d0e0f GALLENTA_DSP 192.168.1.8 [][]", "status a0b0c0d0e0f 0" } },
        { "another maker's service", gallentaEntry ("OTHERMAKER_X-00-11-22-33-44-55", "192.168.1.7", now), {} },
        { "no MAC after the prefix", gallentaEntry ("GALLENTA_DSP-", "192.168.1.7", now),
          { "discovered 0 GALLENTA_DSP 192.168.1.7 [][]", "status 0 0" } },
        { "a known device", gallentaEntry ("GALLENTA_DSP-00-00-00-00-00-AA", "192.168.1.7", now), { "status aa 0" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh listener per case starts with an empty record, so lines from earlier cases
        // cannot mix in. It stands in for the fixture's listener.
        GallentaRecordingListener one { { 0xAAull } };
        service.KremoveDeviceServiceListener (&listener);
        service.KaddDeviceServiceListener (&one);

        service.KscanAdvertisedDevices ({ c.entry }, now);
        EXPECT_EQ (c.calls, one.KgetCalls());

        // Must happen before the end of the loop body, where this listener is destroyed.
        service.KremoveDeviceServiceListener (&one);
        service.KaddDeviceServiceListener (&listener);
    }

    // The entries are kept in their order.
    service.KscanAdvertisedDevices ({ cases[0].entry, cases[3].entry }, now);
    // Entries are picked by position: 0 is the one seen 1999 ms ago, 3 the one with colons.
    // Inserting a case ahead of them shifts these indexes.
    const auto kept = service.KgetLastAdvertisedDevices();
    ASSERT_EQ (2u, kept.size());
    EXPECT_EQ (cases[3].entry.description, kept[1].description);
    // Two devices with two lines each. The fixture's listener was detached during the loop, so
    // nothing from there counts.
    EXPECT_EQ (4, listener.KgetCalls().size());
}

// Feeds completions in by hand, without a connection, and follows one waiting device from refusal
// to announcement.
TEST_F (GallentaServiceTest, ACompletedRequestAnnouncesTheDeviceWaitingAtItsHostOnlyWithStatus200)
{
    ASSERT_TRUE (service.KaddPendingDevice ("192.168.1.7", 0x001122334455ull, "Stage rack"));
    // Text that is no IP address is refused and adds nothing, as the count of 1 below confirms.
    EXPECT_FALSE (service.KaddPendingDevice ("not an address", 1, "x"));
    bool isJSON = true;

    // The host matches but the status is 404: the device keeps waiting, and neither a call nor an
    // error is recorded.
    service.KURLCompleted (0, "http://192.168.1.7:8000/dspmodctrllist/0", true, 404, isJSON, "{}");
    EXPECT_EQ (1, service.KgetPendingDeviceCount());
    EXPECT_TRUE (listener.KgetCalls().isEmpty());
    EXPECT_TRUE (log.KgetMessages().isEmpty());

    // Status 200 from a host where nothing waits is logged as an error and leaves the other device
    // waiting.
    service.KURLCompleted (0, "http://10.1.1.1:8000/dspmodctrllist/0", true, 200, isJSON, "{}");
    EXPECT_TRUE (log.Kcontains ("KGallentaService::KURLCompleted Detected unexpected IP address :10.1.1.1"));
    EXPECT_EQ (1, service.KgetPendingDeviceCount());

    // Host and status both fit now. The announced ID and name are those given to
    // KaddPendingDevice, as the answer's "{}" carries neither.
    service.KURLCompleted (0, "http://192.168.1.7:8000/dspmodctrllist/0", true, 200, isJSON, "{}");
    EXPECT_EQ (0, service.KgetPendingDeviceCount());
    EXPECT_EQ (juce::StringArray ({ "discovered 1122334455 Stage rack 192.168.1.7 [][]", "status 1122334455 0" }),
               listener.KgetCalls());

    // Once announced, the device no longer waits.
    service.KURLCompleted (0, "http://192.168.1.7:8000/dspmodctrllist/0", true, 200, isJSON, "{}");
    EXPECT_EQ (2, listener.KgetCalls().size());
    EXPECT_EQ (2, log.KgetMessages().size());
}

// The same announcement as above, but with the completion coming from a real request to a
// simulator on loopback.
TEST_F (GallentaServiceTest, AQueuedRequestToAWaitingDeviceAnnouncesItOverTheWire)
{
    KTest::KGallentaHttpDeviceSimulator device;
    useDevicePort (device.KgetPort());
    ASSERT_TRUE (service.KaddPendingDevice ("127.0.0.1", 0x0A0B0C0D0E0Full, "Balcony"));

    ASSERT_TRUE (service.KgetHTTPConnection().KqueueGetRequest (service.KgetDeviceURL ("127.0.0.1", KGallentaService::kModuleControlListPath)));
    // Queueing returns without the answer, so the test waits for both lines, discovered and
    // status, before it reads the first.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return listener.KgetCalls().size() == 2; }));
    EXPECT_EQ ("discovered a0b0c0d0e0f Balcony 127.0.0.1 [][]", listener.KgetCalls()[0]);

    const auto requests = device.KgetRequests();
    ASSERT_EQ (1u, requests.size());
    EXPECT_EQ ("GET", requests[0].method);
    EXPECT_EQ ("/dspmodctrllist/0", requests[0].target);
}

// The result follows the HTTP status: 200 is success, 404 and 500 are failures.
TEST_F (GallentaServiceTest, AWriteSucceedsOnlyWhenTheDeviceTookIt)
{
    KTest::KGallentaHttpDeviceSimulator device;
    useDevicePort (device.KgetPort());

    KGallentaDeviceID record;
    KIPv4Bytes loopback { 127, 0, 0, 1 };
    record.KsetIPAddress (loopback);

    struct Case
    {
        int status;
        bool result;
    };

    for (const auto& c : { Case { 200, true }, Case { 404, false }, Case { 500, false } })
    {
        SCOPED_TRACE (c.status);
        device.KsetStatus (c.status);
        EXPECT_EQ (c.result, service.KsendDSPWriteRequest (&record, "/dspctrl/3/gain", -12));
    }

    const auto requests = device.KgetRequests();
    // Three writes gave three requests, so a write that failed was not sent a second time.
    ASSERT_EQ (3u, requests.size());
    EXPECT_EQ ("PUT", requests[0].method);
    EXPECT_EQ ("/dspctrl/3/gain", requests[0].target);
    // The value travels as a JSON array with one element: -12 is sent as "[-12]".
    EXPECT_EQ ("[-12]", requests[0].body);
    EXPECT_NE (std::string::npos, requests[0].header.find ("Content-Type: application/json"));

    // A record of another family sends nothing and logs nothing.
    KVarlinkDeviceID::Ptr adapter (new KVarlinkDeviceID());
    EXPECT_FALSE (service.KsendDSPWriteRequest (adapter.get(), "/dspctrl/3/gain", 1));
    EXPECT_FALSE (service.KsendDSPWriteRequest (nullptr, "/dspctrl/3/gain", 1));
    // Still the three from before: neither the foreign record nor the null one reached the device.
    EXPECT_EQ (3u, device.KgetRequests().size());
    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

// Covers numbers, a quoted string, and documents that have no first element to take.
TEST_F (GallentaServiceTest, AValueReadTakesTheFirstElementOfTheAnswersArray)
{
    KTest::KGallentaHttpDeviceSimulator device;
    useDevicePort (device.KgetPort());
    KGallentaDeviceID record;
    record.KsetIPAddress ({ 127, 0, 0, 1 });

    struct Case { const char* document; bool result; const char* value; };
    // The value comes back as text, so 2.5 gives "2.5" and the string "7" loses its quotes. An
    // object, an empty array, a bare number and invalid JSON all fail.
    const Case cases[] = {
        { "[-12, 4]", true, "-12" },
        { "[2.5]", true, "2.5" },
        { "[\"7\"]", true, "7" },
        { "{\"value\": 3}", false, "untouched" },
        { "[]", false, "untouched" },
        { "5", false, "untouched" },
        { "not json", false, "untouched" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        device.KsetDocument (c.document);
        // Starts with a marker to show that a failed read leaves the caller's value as it was.
        juce::String value ("untouched");
        EXPECT_EQ (c.result, service.KsendDSPControlRequest (&record, "/dspctrl/3/gain", value));
        EXPECT_EQ (juce::String (c.value), value);
    }

    const auto requests = device.KgetRequests();
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ ("GET", requests[0].method);
    EXPECT_EQ ("/dspctrl/3/gain", requests[0].target);

    juce::String value;
    EXPECT_FALSE (service.KsendDSPControlRequest (nullptr, "/dspctrl/3/gain", value));
}

// The simulator serves the same valid list with both statuses, so the status alone makes the
// second read fail.
TEST_F (GallentaServiceTest, TheModuleControlListIsReadOnlyFromAnAnswerWithStatus200)
{
    KTest::KGallentaHttpDeviceSimulator device;
    useDevicePort (device.KgetPort());
    KGallentaDeviceID record;
    record.KsetIPAddress ({ 127, 0, 0, 1 });
    device.KsetDocument ("[{\"id\": 1}]");

    for (const int status : { 200, 404 })
    {
        SCOPED_TRACE (status);
        device.KsetStatus (status);
        juce::String reply;
        juce::var parsed;
        EXPECT_EQ (status == 200, service.KreadDSPControlList (&record, reply, parsed));
        if (status == 200)
        {
            EXPECT_EQ ("[{\"id\": 1}]", reply);
            ASSERT_TRUE (parsed.isArray());
            EXPECT_EQ (1, (int) parsed[0]["id"]);
        }
    }
    EXPECT_EQ ("/dspmodctrllist/0", device.KgetRequests().back().target);
}

// Reads twice per case through one connection: first a valid list, then the case's document.
TEST_F (GallentaServiceTest, TheModuleControlListIsTheDocumentOfItsOwnAnswer)
{
    KTest::KGallentaHttpDeviceSimulator device;
    useDevicePort (device.KgetPort());
    KGallentaDeviceID record;
    record.KsetIPAddress ({ 127, 0, 0, 1 });

    // Each read follows one that left a document on the shared connection: an answer that
    // holds none must not hand that one on as its own.
    struct Case { const char* label; const char* document; bool read; };
    const Case cases[] = {
        { "an empty answer", "", false },
        { "an answer that is no JSON", "not a list", false },
        { "a list of its own", "[{\"id\": 2}]", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        device.KsetStatus (200);
        // The first list has id 1 and the last case id 2, so a leftover document would show in the
        // result.
        device.KsetDocument ("[{\"id\": 1}]");
        juce::String reply;
        juce::var parsed;
        ASSERT_TRUE (service.KreadDSPControlList (&record, reply, parsed));

        // reply and parsed still hold the first answer here. The second read must overwrite both:
        // reply gets the new text even when the read fails, and parsed becomes void if that text
        // is no list.
        device.KsetDocument (c.document);
        EXPECT_EQ (c.read, service.KreadDSPControlList (&record, reply, parsed));
        EXPECT_EQ (juce::String (c.document), reply);
        if (c.read)
        {
            EXPECT_EQ (2, (int) parsed[0]["id"]);
        }
        else
        {
            EXPECT_TRUE (parsed.isVoid());
        }
    }
}

TEST_F (GallentaServiceTest, AWriteToADeviceThatDoesNotAnswerFails)
{
    // Nothing listens there: the connect is refused.
    useDevicePort (KTest::KfindFreeUdpPort());

    KGallentaDeviceID record;
    record.KsetIPAddress ({ 127, 0, 0, 1 });
    EXPECT_FALSE (service.KsendDSPWriteRequest (&record, "/dspctrl/3/gain", 5));
}

// Goes the whole way from UDP advertisements through the service's own list to the listener.
TEST_F (GallentaServiceTest, TheOwnAdvertisedListHearsDevicesThatTheScanAnnounces)
{
    const auto& settings = network.KgetContext().settings;
    EXPECT_FALSE (service.KhasAdvertisedServiceList());
    // The first scan without arguments creates the list; nothing has been heard yet, so nothing is
    // announced.
    service.KscanAdvertisedDevices();
    ASSERT_TRUE (service.KhasAdvertisedServiceList());
    EXPECT_TRUE (listener.KgetCalls().isEmpty());

    // Advertisements as devices send them, here from the loopback address: the entry's
    // address is the one the advertisement names.
    const juce::String type = settings.gallentaServiceType;
    // Just the first should be announced: the second has another service type, the third an
    // address outside the subnet. Their IDs differ in the last byte, so a wrong announcement can
    // be told apart.
    const juce::String advertisements[] {
        "<" + type + " id=\"dev1\" name=\"GALLENTA_DSP-00:11:22:33:44:55\" address=\"192.168.7.9\" port=\"8000\"/>",
        "<OTHER_SERVICE id=\"dev2\" name=\"GALLENTA_DSP-00:11:22:33:44:66\" address=\"192.168.7.10\" port=\"8000\"/>",
        "<" + type + " id=\"dev3\" name=\"GALLENTA_DSP-00:11:22:33:44:77\" address=\"10.0.0.5\" port=\"8000\"/>",
    };
    KTest::KUdpTestPeer sender;
    for (const auto& text : advertisements)
        ASSERT_TRUE (sender.KsendTo ("127.0.0.1", settings.gallentaAdvertisedPort, text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));

    ASSERT_TRUE (KTest::KwaitUntil ([&]
    {
        service.KscanAdvertisedDevices();
        // The two are dev1 and dev3: the list keeps dev3, though the scan does not announce it.
        // Waiting for both makes sure dev3 was heard before the test checks that it stayed silent.
        return service.KgetLastAdvertisedDevices().size() == 2;
    }));

    const auto calls = listener.KgetCalls();
    ASSERT_FALSE (calls.isEmpty());
    EXPECT_EQ ("discovered 1122334455 GALLENTA_DSP 192.168.7.9 [][]", calls[0]);
    // The polling above may scan several times and announce the device again each time, so the
    // number of lines is open and the test checks their ID instead.
    for (const auto& call : calls)
        EXPECT_TRUE (call.contains ("1122334455")) << call;
    // A set with one element shows that all discoveries carried the same flag.
    EXPECT_EQ ((std::set<bool> { KGallentaService::kDiscoveredDHCP }), listener.KgetDHCPFlags());
    EXPECT_FALSE (KGallentaService::kDiscoveredDHCP);

    service.KreleaseAdvertisedServiceList();
    EXPECT_FALSE (service.KhasAdvertisedServiceList());
}
