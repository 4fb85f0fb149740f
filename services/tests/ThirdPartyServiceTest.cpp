/*
 * Drives the service against a simulated device and checks both ends: what the device received,
 * and what the caller, the parameter and the listeners got back. A parameter built from XML
 * supplies the address, the transport and the bytes; the service sends and, for reads and for TCP
 * test writes with an end delimiter, takes in a reply. Ordinary commands report through their
 * result, the log and the listeners, while test commands leave the bytes sent and received in the
 * parameter. The service is shared, so the fixture starts its clients before each test and stops
 * them after it.
 */
#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KLogger.h"
#include "services/K3rdPartyService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

// Raw commands to devices of other makers: writes over TCP and UDP, reads over TCP with the
// reply matched against the expected one, the test commands of the editing screens and the
// connection test.

namespace
{
    /** A parameter of a device at 127.0.0.1: write "SET 1", read "GET", expected reply
        "VAL 000" with a three-digit value at 5, each ended by CR when endType is 1. */
    std::unique_ptr<KDSP3rdPartyParameterID> thirdPartyParameter (int port, int transport, int endType = 1,
                                                                  const juce::String& ip = "127.0.0.1")
    {
        // The value's start counts from one: in VAL 137 the fifth character is the 1, and a length
        // of 3 takes 137. The transport is written as given, so a test can also build a parameter
        // that is neither TCP nor UDP.
        const juce::String xml = "<THIRD_PARTY_CONTROL IP=\"" + ip + "\" PORT=\"" + juce::String (port) + "\" TRANSPORT=\""
                                 + juce::String (transport) + "\" TCP_KEEP=\"FALSE\" END_TYPE=\"" + juce::String (endType)
                                 + "\" VALUE_FORMAT=\"1\" DSP_MAX=\"999\" WRITE_ENABLE=\"TRUE\" WRITE_RAW=\"SET 1\""
                                   " READ_ENABLE=\"TRUE\" READ_RAW=\"GET\" READ_RESULT_RAW=\"VAL 000\""
                                   " READ_RESULT_VALUE_START=\"5\" READ_RESULT_VALUE_LENGTH=\"3\"/>";
        auto parameter = std::make_unique<KDSP3rdPartyParameterID>();
        const auto element = juce::parseXML (xml);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that has to return one. The parameter is returned even if loading failed; the
        // failure then stands in the result of the calling test.
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            EXPECT_TRUE (parameter->KloadDSPParamXML (*element));
        }
        return parameter;
    }

    // The size comes from the string, so no terminating null is added and the block holds exactly
    // the bytes meant to go out.
    juce::MemoryBlock thirdPartyBytes (const std::string& text) { return { text.data(), text.size() }; }

    std::string thirdPartyText (const juce::MemoryBlock& bytes)
    {
        // Goes by the block's size and not by a terminator, so a missing CR or a surplus byte
        // shows in a comparison.
        return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
    }

    class ThirdPartyRecordingListener : public K3rdPartyDSPServiceListener
    {
    public:
        void KDSP3rdPartyDataUpdated (const KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& reply) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            // The reply is copied into a string, because the listener gets only a reference to the
            // block. The parameter stays a bare pointer, enough to compare which object was
            // reported.
            updates.push_back ({ parameter, thirdPartyText (reply) });
        }

        // Returns a copy, so a later update cannot change the list a test is looking at.
        std::vector<std::pair<const KDSP3rdPartyParameterID*, std::string>> KgetUpdates() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return updates;
        }

    private:
        mutable std::mutex mutex;
        std::vector<std::pair<const KDSP3rdPartyParameterID*, std::string>> updates;
    };

    class ThirdPartyServiceTest : public ::testing::Test
    {
    protected:
        ThirdPartyServiceTest()
        {
            // The context is set first, so that the clients start with the test's network in
            // place.
            service.KsetNetworkContext (network.KgetContext());
            service.KstartClients();
            service.KaddDSPServiceListener (&listener);
        }

        ~ThirdPartyServiceTest() override
        {
            // The listener is a member and the service outlives it, so it has to come off before
            // the fixture goes.
            service.KremoveDSPServiceListener (&listener);
            service.KstopClients();
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KServiceTestNetwork network;
        ThirdPartyRecordingListener listener;
        KTest::KRawThirdPartyDeviceSimulator device;
        K3rdPartyService& service = K3rdPartyService::KgetInstance();
    };
}

TEST_F (ThirdPartyServiceTest, WritesGoOutOverTheParametersTransport)
{
    const auto tcp = thirdPartyParameter (device.KgetTcpPort(), KDSP3rdPartyParameterID::kTransportTCP);
    // End type 1 adds the CR: the parameter was loaded with SET 1, and the bytes to send are those
    // five characters and a CR.
    EXPECT_EQ ("SET 1\r", thirdPartyText (tcp->KgetWriteBytes()));
    EXPECT_TRUE (service.KsendDSPWriteCommand (tcp.get(), tcp->KgetWriteBytes()));
    // The result of the write does not say that the device has read it yet, so wait before looking
    // at its requests.
    ASSERT_TRUE (device.KwaitForRequests (1));
    EXPECT_EQ ("SET 1\r", device.KgetRequests()[0]);

    const auto udp = thirdPartyParameter (device.KgetUdpPort(), KDSP3rdPartyParameterID::kTransportUDP);
    // The bytes differ from the parameter's own SET 1: the service sends what the caller passes
    // and uses the parameter for where and how to send it.
    EXPECT_TRUE (service.KsendDSPWriteCommand (udp.get(), thirdPartyBytes ("SET 2\r")));
    // UDP confirms nothing to the sender, so only the datagram at the device proves the write.
    const auto datagram = device.KreceiveDatagram();
    ASSERT_TRUE (datagram.has_value());
    EXPECT_EQ ("SET 2\r", thirdPartyText (datagram->data));

    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

TEST_F (ThirdPartyServiceTest, WritesThatCannotGoOutFailWithTheirLine)
{
    // 2 is neither of the supported transports. The parameter still loads with it; the refusal
    // comes from the send.
    const auto other = thirdPartyParameter (device.KgetTcpPort(), 2);
    EXPECT_FALSE (service.KsendDSPWriteCommand (other.get(), other->KgetWriteBytes()));
    EXPECT_EQ (1, log.KcountLines ("K3rdPartyService->KsendDSPWriteCommand: Invalid transport type. Send Aborted!"));

    EXPECT_FALSE (service.KsendDSPWriteCommand (nullptr, thirdPartyBytes ("x")));
    EXPECT_EQ (1, log.KcountLines ("K3rdPartyService->KsendDSPWriteCommand: Error sending DSP write command. Send Aborted!"));

    // A test write of that transport is refused the same way.
    EXPECT_FALSE (service.KsendDSPTestWriteCommand (other.get(), other->KgetWriteBytes(), 0));
    // Searched without the method's name, so the ordinary write's line counts too: one from above
    // and one from this test write make two.
    EXPECT_EQ (2, log.KcountLines ("Invalid transport type. Send Aborted!"));

    // Nothing listens on a free port: the connect is refused.
    const auto refused = thirdPartyParameter (KTest::KfindFreeUdpPort(), KDSP3rdPartyParameterID::kTransportTCP);
    EXPECT_FALSE (service.KsendDSPWriteCommand (refused.get(), refused->KgetWriteBytes()));
    // One failure leaves two lines: the sending helper names the TCP error, and the command that
    // called it reports the abort.
    EXPECT_EQ (1, log.KcountLines ("K3rdPartyService::ktcpSendCommandAndGetReply: Error writing TCP message to remote."));
    EXPECT_EQ (1, log.KcountLines ("K3rdPartyService->KsendDSPWriteCommand: Error sending TCP DSP write command. Send Aborted!"));

    // Without its clients the service cannot send over UDP. This step comes last because nothing
    // in the test starts them again. The fixture's destructor then stops them a second time, so
    // stopping has to be repeatable.
    service.KstopClients();
    const auto udp = thirdPartyParameter (device.KgetUdpPort(), KDSP3rdPartyParameterID::kTransportUDP);
    EXPECT_FALSE (service.KsendDSPWriteCommand (udp.get(), udp->KgetWriteBytes()));
    EXPECT_EQ (1, log.KcountLines ("K3rdPartyService->KsendDSPWriteCommand: Error sending UDP DSP write command. Send Aborted!"));

    // None of the failed writes reached the device. The datagram check waits 50 ms, since absence
    // shows only after a stray one has had time to arrive.
    EXPECT_EQ (0, device.KgetAcceptedCount());
    EXPECT_FALSE (device.KreceiveDatagram (50).has_value());
}

TEST_F (ThirdPartyServiceTest, AReadTakesTheValueFromAMatchingReplyAndTellsTheListeners)
{
    const auto parameter = thirdPartyParameter (device.KgetTcpPort(), KDSP3rdPartyParameterID::kTransportTCP);

    // The digits stand where the expected VAL 000 has its value, so they may differ from it; the
    // VAL in front has to agree.
    device.KsetReply ("VAL 137\r");
    int value = -1;
    ASSERT_TRUE (service.KsendDSPReadCommand (parameter.get(), parameter->KgetReadBytes(), value));
    EXPECT_EQ (137, value);
    // No wait here: the device has answered, so it already has the request.
    EXPECT_EQ ("GET\r", device.KgetRequests().at (0));

    auto updates = listener.KgetUpdates();
    ASSERT_EQ (1u, updates.size());
    // The listener is given the caller's own parameter object and the whole reply with its CR, not
    // just the value.
    EXPECT_EQ (parameter.get(), updates[0].first);
    EXPECT_EQ ("VAL 137\r", updates[0].second);

    // A reply that does not match: no value, no listener call.
    device.KsetReply ("ERR 137\r");
    // ERR differs from VAL outside the value's place, so the 137 behind it does not count. The
    // single update found below is still the one from the good read.
    EXPECT_FALSE (service.KsendDSPReadCommand (parameter.get(), parameter->KgetReadBytes(), value));
    EXPECT_EQ (1, log.KcountLines ("K3rdPartyService->KsendDSPReadCommand: Error sending DSP read command. Send Aborted!"));
    EXPECT_EQ (1u, listener.KgetUpdates().size());
}

TEST_F (ThirdPartyServiceTest, ReadsOverUDPOrWithoutAParameterAreRefusedBeforeSending)
{
    const auto udp = thirdPartyParameter (device.KgetUdpPort(), KDSP3rdPartyParameterID::kTransportUDP);
    int value = 5;

    EXPECT_FALSE (service.KsendDSPReadCommand (udp.get(), udp->KgetReadBytes(), value));
    // The transport is checked before the command is stored, which is why the parameter's test
    // command is still empty at the end.
    EXPECT_FALSE (service.KsendDSPTestReadCommand (udp.get(), udp->KgetReadBytes(), value));
    // The bytes are usable here, so the null parameter alone causes the refusal.
    EXPECT_FALSE (service.KsendDSPReadCommand (nullptr, udp->KgetReadBytes(), value));
    EXPECT_FALSE (service.KsendDSPTestReadCommand (nullptr, udp->KgetReadBytes(), value));

    // The four texts differ, so each count of 1 ties one line to one of the four calls.
    EXPECT_EQ (1, log.KcountLines ("K3rdPartyService->KsendDSPReadCommand: Error sending DSP read command. Does not support NON-TCP Read. Send Aborted!"));
    EXPECT_EQ (1, log.KcountLines ("K3rdPartyService->KsendDSPTestReadCommand: Error sending DSP Test read command. Does not support NON-TCP Read. Send Aborted!"));
    EXPECT_EQ (1, log.KcountLines ("K3rdPartyService->KsendDSPReadCommand: Error sending DSP read command. Null param ID Send Aborted!"));
    EXPECT_EQ (1, log.KcountLines ("K3rdPartyService->KsendDSPTestReadCommand: Error sending DSP Test read command. Null param ID Send Aborted!"));

    EXPECT_FALSE (device.KreceiveDatagram (50).has_value());
    EXPECT_TRUE (udp->KgetTestCommand().isEmpty());
    EXPECT_TRUE (listener.KgetUpdates().empty());
}

TEST_F (ThirdPartyServiceTest, ATestWriteWithoutEndDelimiterEmptiesTheReadBackAndDoesNotWait)
{
    // End type 0 means that no delimiter marks where a reply ends, and the test write then does
    // not read one.
    const auto parameter = thirdPartyParameter (device.KgetTcpPort(), KDSP3rdPartyParameterID::kTransportTCP, 0);
    // KgetTestReply gives access to the stored block itself, so an old reply can be planted.
    // Finding it empty afterwards shows that the write cleared it, and it cannot pass for the
    // answer to the new command.
    parameter->KgetTestReply() = thirdPartyBytes ("stale reply");

    // The device would answer, late; the test write does not wait for it.
    device.KsetReply ("OK\r");
    // A steady clock is not moved by changes to the system time. The measured span covers the
    // whole call, so the one-second bound has to leave room for connecting and sending.
    const auto started = std::chrono::steady_clock::now();
    // The CR is part of the bytes passed in, as end type 0 adds none.
    EXPECT_TRUE (service.KsendDSPTestWriteCommand (parameter.get(), thirdPartyBytes ("SET 7\r"), 7));
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::milliseconds (1000));

    EXPECT_TRUE (parameter->KgetTestReply().isEmpty());
    EXPECT_EQ ("SET 7\r", thirdPartyText (parameter->KgetTestCommand()));
    ASSERT_TRUE (device.KwaitForRequests (1));
    EXPECT_EQ ("SET 7\r", device.KgetRequests()[0]);
}

TEST_F (ThirdPartyServiceTest, ATestWriteWithEndDelimiterKeepsTheReplyItGot)
{
    const auto parameter = thirdPartyParameter (device.KgetTcpPort(), KDSP3rdPartyParameterID::kTransportTCP, 1);

    struct Case
    {
        std::string reply;
        std::string kept;
    };

    // In the second case 151 bytes come in and the first 100 are kept, so the closing CR is lost.
    // The write still returns true: a cut reply is not an error.
    const Case cases[] = {
        { "OK\r", "OK\r" },
        { std::string (150, 'x') + "\r", std::string (100, 'x') }, // the room given is 100 bytes
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply.size());
        // Both cases share one parameter, so the first reply is cleared and cannot be taken for
        // the second.
        parameter->KclearTestReply();
        device.KsetReply (c.reply);

        EXPECT_TRUE (service.KsendDSPTestWriteCommand (parameter.get(), parameter->KgetWriteBytes(), 0));
        EXPECT_EQ (c.kept, thirdPartyText (parameter->KgetTestReply()));
        EXPECT_EQ ("SET 1\r", thirdPartyText (parameter->KgetTestCommand()));
    }

    // A test write over UDP keeps the command and sends it.
    const auto udp = thirdPartyParameter (device.KgetUdpPort(), KDSP3rdPartyParameterID::kTransportUDP);
    EXPECT_TRUE (service.KsendDSPTestWriteCommand (udp.get(), udp->KgetWriteBytes(), 0));
    EXPECT_EQ ("SET 1\r", thirdPartyText (udp->KgetTestCommand()));
    // The stored command alone would not prove a send; the datagram does.
    ASSERT_TRUE (device.KreceiveDatagram().has_value());
}

TEST_F (ThirdPartyServiceTest, ATestReadKeepsTheReplyWhateverItsCheckGivesAndTellsNoListener)
{
    const auto parameter = thirdPartyParameter (device.KgetTcpPort(), KDSP3rdPartyParameterID::kTransportTCP);

    struct Case
    {
        std::string reply;
        int value;
    };

    for (const auto& c : { Case { "VAL 042\r", 42 }, Case { "BAD 042\r", -1 } })
    {
        SCOPED_TRACE (c.reply);
        device.KsetReply (c.reply);
        int value = -1;
        // True here means that a reply came, not that it matched: BAD 042 succeeds as well, where
        // the ordinary read would fail.
        EXPECT_TRUE (service.KsendDSPTestReadCommand (parameter.get(), parameter->KgetReadBytes(), value));
        EXPECT_EQ (c.reply, thirdPartyText (parameter->KgetTestReply()));
        EXPECT_EQ ("GET\r", thirdPartyText (parameter->KgetTestCommand()));
        // The -1 marks the reply that does not match; what the call leaves in value is then not
        // checked.
        if (c.value >= 0)
        {
            EXPECT_EQ (c.value, value);
        }
    }

    // This holds even for VAL 042, which matches and yields 42: a test read stays between the
    // caller and the parameter.
    EXPECT_TRUE (listener.KgetUpdates().empty());
}

TEST_F (ThirdPartyServiceTest, TheConnectionTestNeedsAUsableAddressAndPort)
{
    struct Case
    {
        const char* ip;
        int port;
        bool result;
    };

    const Case cases[] = {
        { "127.0.0.1", device.KgetTcpPort(), true },
        { "127.0.0.1", 0, false },
        { "127.0.0.1", 65536, false },
        { "0.0.0.0", device.KgetTcpPort(), false },
        { "localhost", device.KgetTcpPort(), false },
        { "127.0.0.1", KTest::KfindFreeUdpPort(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ip) + ":" + juce::String (c.port));
        const auto parameter = thirdPartyParameter (c.port, KDSP3rdPartyParameterID::kTransportTCP, 1, c.ip);
        EXPECT_EQ (c.result, service.KtestDeviceConnection (parameter.get()));
    }

    // Only the usable address and port were connected to.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return device.KgetAcceptedCount() == 1; }, 2000));
    EXPECT_FALSE (service.KtestDeviceConnection (nullptr));
}
