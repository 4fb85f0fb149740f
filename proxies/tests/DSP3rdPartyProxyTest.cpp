/*
 * Drives third-party device proxies against a simulated device on the loopback address and checks
 * what reaches it, what the proxy caches and what is logged as an error. Helpers assemble an XML
 * parameter from an address part and a command part; a proxy is bound to it, given a value, and
 * told to write or read on the test's own thread. The last two tests leave that path: one runs the
 * test processor's thread, the other lets the proxy manager's timer ticks start the reads. All of
 * them share the singleton service and the static proxy timing, which the fixture sets up before a
 * test and puts back after it.
 */
#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KLogger.h"
#include "proxies/KDSP3rdPartyProxy.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "proxies/KDSP3rdPartyTestProcessor.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KProxyObjectRegistration.h"
#include "services/K3rdPartyService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The proxy of a raw parameter of another maker's device against a simulated device: the
// bytes of its writes (value and checksum), its reads over TCP, and the screens' tests.

namespace
{
    // The attributes are pasted into the element as they stand, so they must not repeat the three
    // set here: a doubled attribute is not well-formed XML. A function that returns a value cannot
    // use ASSERT, hence the EXPECT followed by a null check before the element is dereferenced.
    std::unique_ptr<KDSP3rdPartyParameterID> rawParameter (const juce::String& attributes)
    {
        auto parameter = std::make_unique<KDSP3rdPartyParameterID>();
        const auto element = juce::parseXML ("<THIRD_PARTY_CONTROL TCP_KEEP=\"FALSE\" DSP_MAX=\"999\" WRITE_ENABLE=\"TRUE\" "
                                             + attributes + "/>");
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            EXPECT_TRUE (parameter->KloadDSPParamXML (*element));
        }
        return parameter;
    }

    // Transport 0 is TCP and 1 is UDP. The trailing space lets the command attributes follow
    // directly.
    juce::String rawAddress (int port, int transport)
    {
        return "IP=\"127.0.0.1\" PORT=\"" + juce::String (port) + "\" TRANSPORT=\"" + juce::String (transport) + "\" ";
    }

    /** "GET" read, "VAL 000" reply with the value at 5, both ended by CR. */
    juce::String rawReadAttributes (bool readEnable)
    {
        // Positions count from 1: in "SET 000" the value field starts at character 5, the first
        // zero, so 42 gives "SET 042" and the end type adds the CR.
        return juce::String ("END_TYPE=\"1\" VALUE_FORMAT=\"1\" WRITE_RAW=\"SET 000\" WRITE_VALUE_START=\"5\" WRITE_VALUE_LENGTH=\"3\" ")
               + "READ_ENABLE=\"" + (readEnable ? "TRUE" : "FALSE") + "\" READ_RAW=\"GET\" READ_RESULT_RAW=\"VAL 000\" "
               + "READ_RESULT_VALUE_START=\"5\" READ_RESULT_VALUE_LENGTH=\"3\"";
    }

    // Built from pointer and size, so zero bytes inside a message are kept and do not end the
    // text.
    std::string rawText (const void* data, size_t size) { return { static_cast<const char*> (data), size }; }
    std::string rawText (const juce::MemoryBlock& bytes) { return rawText (bytes.getData(), bytes.getSize()); }

    /** A proxy whose commands the test runs on its own thread. */
    class RawTestProxy : public KDSP3rdPartyProxy
    {
    public:
        RawTestProxy() { KobjectInitialize(); }

    protected:
        // Reports success without running anything, so a write or read happens only where a test
        // calls KperformRemoteCommand, and its effects can be checked as soon as that call
        // returns.
        bool kqueueDSPCommand (int) override { return true; }
    };

    constexpr int kRawWrite = 100;
    constexpr int kRawRead = 101;

    class DSP3rdPartyProxyTest : public ::testing::Test
    {
    protected:
        DSP3rdPartyProxyTest()
        {
            // The first function is stuck at zero and the second returns at once, so the proxies
            // under test spend no real time in it. The setting is static and outlives the fixture,
            // so the destructor must restore the system timing.
            KDSPProxy::KsetTiming ({ [] { return (juce::int64) 0; }, [] (int) {} });
            service.KsetNetworkContext (network.KgetContext());
            service.KstartClients();
        }

        ~DSP3rdPartyProxyTest() override
        {
            // The service is a singleton that outlives this fixture but works on the context of
            // the network member. Stopping the clients in the destructor body ends their work
            // before that member is destroyed.
            service.KstopClients();
            KDSPProxy::KsetTiming (KDSPProxyTiming::KgetSystemTiming());
        }

        /** Writes the value through a proxy bound to the parameter and answers the datagram
            the device received (empty when none came). */
        std::string writeOverUdp (const juce::String& attributes, int value)
        {
            const auto parameter = rawParameter (rawAddress (device.KgetUdpPort(), 1) + attributes);
            RawTestProxy proxy;
            // The proxy is bound to a raw pointer; the parameter is declared first, so it is
            // destroyed after the proxy.
            proxy.KinitializeDSPProxyObject (parameter.get());
            EXPECT_TRUE (proxy.KupdateNetwork (value, true));
            EXPECT_TRUE (proxy.KperformRemoteCommand (kRawWrite, {}));
            const auto datagram = device.KreceiveDatagram (2000);
            return datagram.has_value() ? rawText (datagram->data) : std::string();
        }

        // Declared first, so it is constructed before the other members and destroyed after them.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KServiceTestNetwork network;
        KTest::KRawThirdPartyDeviceSimulator device;
        K3rdPartyService& service = K3rdPartyService::KgetInstance();
    };
}

TEST_F (DSP3rdPartyProxyTest, WritesCarryTheValueAndAFreshChecksum)
{
    const struct
    {
        const char* name;
        const char* attributes;
        int value;
        // Binary texts are given with their length. In the first case 01 + 02 = 03; had the stale
        // FF been counted, the sum would be 258, which leaves 02 in one byte.
        std::string sent;
    } cases[] = {
        { "sum from the first byte, stale field cleared",
          "STRING_FORMAT=\"1\" WRITE_RAW=\"01 02 FF\" CHECK_SUM=\"1\" CHECK_SUM_START=\"3\" CHECK_SUM_LENGTH=\"1\"", 0,
          std::string ("\x01\x02\x03", 3) },
        { "one-byte value, then the sum over it",
          "STRING_FORMAT=\"1\" VALUE_FORMAT=\"4\" WRITE_RAW=\"01 00 00\" WRITE_VALUE_START=\"2\" WRITE_VALUE_LENGTH=\"1\""
          " CHECK_SUM=\"1\" CHECK_SUM_START=\"3\" CHECK_SUM_LENGTH=\"1\"",
          5, std::string ("\x01\x05\x06", 3) },
        { "a value that does not fit is left out, the sum still made",
          "STRING_FORMAT=\"1\" VALUE_FORMAT=\"4\" WRITE_RAW=\"01 02 FF\" WRITE_VALUE_START=\"3\" WRITE_VALUE_LENGTH=\"2\""
          " CHECK_SUM=\"1\" CHECK_SUM_START=\"3\" CHECK_SUM_LENGTH=\"1\"",
          7, std::string ("\x01\x02\x03", 3) },
        // "SET 042" sums to 418; 418 mod 256 = 162, 162 mod 96 = 66, + 0x20 = 'b'.
        { "printable sum before the end byte",
          "END_TYPE=\"1\" VALUE_FORMAT=\"1\" WRITE_RAW=\"SET 000?\" WRITE_VALUE_START=\"5\" WRITE_VALUE_LENGTH=\"3\" CHECK_SUM=\"3\"",
          42, "SET 042b\r" },
        { "no checksum", "END_TYPE=\"1\" VALUE_FORMAT=\"1\" WRITE_RAW=\"SET 000\" WRITE_VALUE_START=\"5\" WRITE_VALUE_LENGTH=\"3\"",
          7, "SET 007\r" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.sent, writeOverUdp (c.attributes, c.value));
    }
    // This covers the value that does not fit as well: it is dropped without an error being
    // logged.
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (DSP3rdPartyProxyTest, WritesGoOverTcpAndFailuresKeepDeviceValuesOut)
{
    const auto parameter = rawParameter (rawAddress (device.KgetTcpPort(), 0) + rawReadAttributes (true));
    RawTestProxy proxy;
    proxy.KinitializeDSPProxyObject (parameter.get());
    ASSERT_TRUE (proxy.KupdateNetwork (12, false));
    EXPECT_TRUE (proxy.KperformRemoteCommand (kRawWrite, {}));
    // The simulator works on its own thread, so the request is awaited before its list is indexed.
    ASSERT_TRUE (device.KwaitForRequests (1));
    EXPECT_EQ ("SET 012\r", device.KgetRequests()[0]);

    // Nothing listens on the other port: the write fails and the transfer stays open.
    const auto refused = rawParameter (rawAddress (KTest::KfindFreeUdpPort(), 0) + rawReadAttributes (true));
    RawTestProxy failing;
    failing.KinitializeDSPProxyObject (refused.get());
    ASSERT_TRUE (failing.KupdateNetwork (3, false));
    // The result is true even though the sending fails; the failure shows only in the log line and
    // in the transfer that stays open.
    EXPECT_TRUE (failing.KperformRemoteCommand (kRawWrite, {}));
    EXPECT_EQ (1, log.KcountLines ("KDSP3rdPartyProxy->kDSPWrite: Error sending DSP write command"));
    // With the transfer still open, a value from the network must not replace the one the user
    // set: 9 is ignored and 3 stays.
    failing.KsetValueFromNetwork (9);
    EXPECT_TRUE (failing.KgetCachedValueData().equalsWithSameType (3));

    // Never bound to a parameter: it still accepts a value, but the write stops at the null check
    // and logs it.
    RawTestProxy unbound;
    ASSERT_TRUE (unbound.KupdateNetwork (3, false));
    EXPECT_TRUE (unbound.KperformRemoteCommand (kRawWrite, {}));
    EXPECT_EQ (1, log.KcountLines ("KDSP3rdPartyProxy->kDSPWrite: Null parameter ID."));
}

TEST_F (DSP3rdPartyProxyTest, ReadsTakeTheValueFromTheReplyOverTcpOnly)
{
    device.KsetReply ("VAL 137\r");
    const auto parameter = rawParameter (rawAddress (device.KgetTcpPort(), 0) + rawReadAttributes (true));
    RawTestProxy proxy;
    proxy.KinitializeDSPProxyObject (parameter.get());
    EXPECT_FALSE (proxy.KhasValueReceived());

    EXPECT_TRUE (proxy.KperformRemoteCommand (kRawRead, {}));
    ASSERT_TRUE (device.KwaitForRequests (1));
    EXPECT_EQ ("GET\r", device.KgetRequests()[0]);
    // Characters 5 to 7 of "VAL 137" are the value. The comparison also checks the type, so the
    // cache must hold an integer and not the text "137".
    EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (137));
    EXPECT_TRUE (proxy.KhasValueReceived());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    // A reply that does not match stores nothing.
    device.KsetReply ("ERR 999\r");
    EXPECT_TRUE (proxy.KperformRemoteCommand (kRawRead, {}));
    // "ERR 999" has digits at the same position, so taking them by position alone would have
    // stored 999; the fixed part of the reply has to match too.
    EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (137));
    EXPECT_EQ (1, log.KcountLines ("KDSP3rdPartyProxy->kDSPRead: Error sending DSP read command"));

    // UDP reads are refused before anything is sent; the UDP write still goes out.
    const auto udp = rawParameter (rawAddress (device.KgetUdpPort(), 1) + rawReadAttributes (true));
    RawTestProxy udpProxy;
    udpProxy.KinitializeDSPProxyObject (udp.get());
    EXPECT_TRUE (udpProxy.KperformRemoteCommand (kRawRead, {}));
    EXPECT_EQ (1, log.KcountLines ("Does not support NON-TCP Read"));
    // The log is never cleared within the test, so this count includes the mismatched reply above.
    EXPECT_EQ (2, log.KcountLines ("KDSP3rdPartyProxy->kDSPRead: Error sending DSP read command"));
    EXPECT_FALSE (udpProxy.KhasValueReceived());
    ASSERT_TRUE (udpProxy.KupdateNetwork (8, false));
    EXPECT_TRUE (udpProxy.KperformRemoteCommand (kRawWrite, {}));
    const auto datagram = device.KreceiveDatagram (2000);
    ASSERT_TRUE (datagram.has_value());
    EXPECT_EQ ("SET 008\r", rawText (datagram->data));
}

TEST_F (DSP3rdPartyProxyTest, AParameterNeverReadHasItsValueFromTheStart)
{
    const auto parameter = rawParameter (rawAddress (device.KgetTcpPort(), 0) + rawReadAttributes (false));
    RawTestProxy proxy;
    proxy.KinitializeDSPProxyObject (parameter.get());
    // With READ_ENABLE false no reply will ever come, so the proxy counts as having its value as
    // soon as it is bound. A read command is still answered with true but opens no connection.
    EXPECT_TRUE (proxy.KhasValueReceived());
    EXPECT_TRUE (proxy.KperformRemoteCommand (kRawRead, {}));
    EXPECT_EQ (0, device.KgetAcceptedCount());

    RawTestProxy unbound;
    EXPECT_TRUE (unbound.KperformRemoteCommand (kRawRead, {}));
    EXPECT_EQ (1, log.KcountLines ("KDSP3rdPartyProxy->kDSPRead: Null parameter ID."));
}

TEST_F (DSP3rdPartyProxyTest, TheScreensTestsLeaveTheirResultsInTheIdentifier)
{
    device.KsetReply ("VAL 021\r");
    auto parameter = rawParameter (rawAddress (device.KgetTcpPort(), 0) + rawReadAttributes (true));

    // Captures the pointer by reference, so later runs use the parameter that has replaced the
    // first one. The thread is awaited before the results are looked at and before the parameter
    // may be exchanged. An ASSERT failing here leaves only the lambda.
    auto runTest = [&parameter] (int mode)
    {
        KDSP3rdPartyTestProcessor processor (mode, parameter.get());
        EXPECT_EQ ("3rdPartyTest_Processor", processor.getThreadName());
        ASSERT_TRUE (processor.startThread());
        EXPECT_TRUE (processor.waitForThreadToExit (20000));
    };

    runTest (KDSP3rdPartyTestProcessor::kModeRead);
    EXPECT_EQ ("GET\r", rawText (parameter->KgetTestCommand()));
    EXPECT_EQ ("VAL 021\r", rawText (parameter->KgetTestReply()));

    // The write test sends the write bytes as they stand, without a value.
    runTest (KDSP3rdPartyTestProcessor::kModeWrite);
    // The read test made request 0, so the write is request 1.
    ASSERT_TRUE (device.KwaitForRequests (2));
    EXPECT_EQ ("SET 000\r", device.KgetRequests()[1]);
    EXPECT_EQ ("SET 000\r", rawText (parameter->KgetTestCommand()));

    runTest (KDSP3rdPartyTestProcessor::kModeConnection);
    EXPECT_EQ (KDSP3rdPartyTestProcessor::kStatusConnected, parameter->KgetTestState());

    // The simulator counts a connection on its own thread, after the client may already have
    // gone: the two connections the tests above make are counted before the count is taken.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return device.KgetAcceptedCount() >= 2; }, 10000));
    const auto acceptedBefore = device.KgetAcceptedCount();
    for (const auto* address : { "IP=\"0.0.0.0\" PORT=\"", "IP=\"127.0.0.1\" PORT=\"0" })
    {
        SCOPED_TRACE (address);
        // The first address stops at the opening quote and gets the device's real port, leaving
        // only the IP unusable; the second already carries port 0 and gets nothing added. The
        // closing quote follows in the next statement.
        const juce::String port = juce::String (address).endsWith ("\"") ? juce::String (device.KgetTcpPort()) : juce::String();
        parameter = rawParameter (juce::String (address) + port + "\" TRANSPORT=\"0\" " + rawReadAttributes (true));
        parameter->KsetTestState (2);
        runTest (KDSP3rdPartyTestProcessor::kModeConnection);
        EXPECT_EQ (KDSP3rdPartyTestProcessor::kStatusNotConnected, parameter->KgetTestState());
    }
    EXPECT_EQ (acceptedBefore, device.KgetAcceptedCount()) << "no connection for an unusable address";

    // No identifier: nothing happens.
    KDSP3rdPartyTestProcessor idle (0, nullptr);
    // Called directly on the test's thread; a null parameter must make it return without touching
    // anything.
    idle.run();
}

TEST_F (DSP3rdPartyProxyTest, WhileTheProjectIsOnlineTheManagerReadsTheDevicePeriodically)
{
    KObjectFactory::KregisterProxyObjects();
    KUtility::KgetSystemSettings().thirdPartyPeriodicRead = 1;
    device.KsetReply ("VAL 042\r");
    auto parameter = rawParameter (rawAddress (device.KgetTcpPort(), 0) + rawReadAttributes (true));
    // The key is brought up to date before the manager is asked for a proxy for this parameter.
    parameter->KupdateParameterKey();

    auto* manager = KDSPProxyManager::KgetInstance();
    auto* proxy = manager->KgetDSPProxy (parameter->KgetDevicePhysicalID(), parameter.get());
    ASSERT_NE (nullptr, proxy);
    // The test holds its own reference while ticks and reads run, and gives it back before the
    // manager is deleted.
    proxy->KaddReference();

    // Offline, the ticks read nothing.
    manager->KnetworkTimerCallback();
    manager->KnetworkTimerCallback();
    EXPECT_EQ (0, device.KgetAcceptedCount());

    manager->KsetPeriodicReadEnabled (true);
    manager->KnetworkTimerCallback();
    ASSERT_TRUE (device.KwaitForRequests (1, 20000));
    EXPECT_EQ ("GET\r", device.KgetRequests()[0]);
    // The read ends on another thread, so both conditions are polled. A count of 1 means only the
    // test's reference is left, so the read no longer holds the proxy when teardown starts.
    EXPECT_TRUE (KTest::KwaitUntil ([proxy] { return proxy->KgetCachedValueData().equalsWithSameType (42) && proxy->KgetReferenceCount() == 1; }, 20000));

    // Teardown order matters: periodic reads are switched off first, then the reference is
    // returned, and only then is the manager deleted, while the parameter still exists.
    manager->KsetPeriodicReadEnabled (false);
    proxy->KremoveReference();
    KDSPProxyManager::KdeleteInstance();
    KDSPProxy::KclearReleasePending();
}
