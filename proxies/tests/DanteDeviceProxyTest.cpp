/*
 * Asks a Dante proxy for values by channel, interface or record field and compares both the answer
 * and the log it leaves behind. The fixture loads a record from a short XML element and moves it
 * into the proxy, with the log capture already running. A second proxy on a plain record shows
 * which checks remain when there are no counts to check against. The last test switches the online
 * flag and reads the messages sent from a recorder.
 */
#include "discovery/KDanteDeviceID.h"
#include "foundation/KLogger.h"
#include "proxies/KDanteDeviceProxy.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KServiceTestNetwork.h"

#include <gtest/gtest.h>

#include <functional>

// The Dante proxy's answers: channel and interface numbers checked against the record's
// counts, the defaults of a fresh proxy, the record's addresses, and the online message.

namespace
{
    /** A Dante record of 8 receive and 4 transmit channels on two interfaces. */
    std::unique_ptr<KDeviceID> danteProxyRecord()
    {
        auto record = std::make_unique<KDanteDeviceID>();
        // The two interfaces differ on purpose of comparison: 0 has the MAC address and DHCP, 1
        // has the subnet mask, and their IP addresses are not the same. An answer taken from the
        // wrong interface therefore shows.
        const auto element = juce::parseXML ("<DEVICE_DANTE DANTE_NUM_IN=\"8\" DANTE_NUM_OUT=\"4\" DANTE_NUM_INTERFACE=\"2\""
                                             " DANTE_CAP_MASK=\"5\" DANTE_CLOCK_PREFERRED_MASTER=\"TRUE\""
                                             " DANTE_MAC_ADDRESS_0=\"00-1D-C1-00-00-01\" DANTE_IP_ADDRESS_0=\"10.0.0.7\""
                                             " DANTE_DHCP_0=\"TRUE\" DANTE_IP_ADDRESS_1=\"10.0.1.7\" DANTE_SUBNET_1=\"255.255.0.0\"/>");
        // The null check comes first, so an element that failed to parse is never dereferenced.
        // EXPECT is used because ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE (element != nullptr && record->KloadXMLAttribute (*element));
        return record;
    }

    class DanteDeviceProxyTest : public ::testing::Test
    {
    protected:
        // The network comes before the proxy, which is given its context, and so also outlives it.
        // The log sits between them to catch lines written while the proxy is built.
        KTest::KServiceTestNetwork network;
        KTest::KLogCapture log { K_LOG_ERROR };
        KDanteDeviceProxy proxy { danteProxyRecord(), network.KgetContext() };
    };
}

TEST_F (DanteDeviceProxyTest, NumbersOutsideTheirRangeAreLoggedAndGiveTheDefault)
{
    struct Case
    {
        const char* getter;
        int number;
        bool valid;
        // Turning each answer into text lets getters of different return types share one table.
        std::function<juce::String (int)> ask; // the answer as text
        const char* defaultAnswer;
        // The middle part of the log line. Valid rows carry it too, because for them the same line
        // must be absent.
        const char* text;
    };

    auto yes = [] (bool b) { return juce::String (b ? "true" : "false"); };
    auto& p = proxy;
    const char* input = ": Invalid Input Channel Number ";
    const char* output = ": Invalid Output Channel Number ";
    const char* iface = ": Invalid interface Number ";

    // The record's counts make 0 to 7 valid for receive channels, 0 to 3 for transmit channels and
    // 0 to 1 for interfaces. Receive mute answers "true" for both 7 and 8, so only the log tells
    // the valid number from the refused one. The DNS row expects a value for interface 1 although
    // the XML gives no DNS address: an address that was not set is still present, and only a
    // refused number gives an empty optional.
    const Case cases[] = {
        { "KgetDanteReceiveChannelName", 7, true, [&] (int n) { return p.KgetDanteReceiveChannelName (n); }, "", input },
        { "KgetDanteReceiveChannelMuteState", 7, true, [&] (int n) { return yes (p.KgetDanteReceiveChannelMuteState (n)); }, "true", input },
        { "KgetDanteReceiveChannelMuteState", 8, false, [&] (int n) { return yes (p.KgetDanteReceiveChannelMuteState (n)); }, "true", input },
        { "KgetDanteReceiveConnectionName", -1, false, [&] (int n) { return p.KgetDanteReceiveConnectionName (n); }, "", input },
        { "KgetDanteReceiveChannelSamplingRate", 128, false, [&] (int n) { return juce::String (p.KgetDanteReceiveChannelSamplingRate (n)); }, "0", input },
        { "KgetDanteTransmitChannelEnableState", 3, true, [&] (int n) { return yes (p.KgetDanteTransmitChannelEnableState (n)); }, "false", output },
        { "KgetDanteTransmitChannelMuteState", 4, false, [&] (int n) { return yes (p.KgetDanteTransmitChannelMuteState (n)); }, "true", output },
        { "KgetDanteTransmitChannelLabel", 8, false, [&] (int n) { return p.KgetDanteTransmitChannelLabel (n); }, "", output },
        { "KgetDanteTransmitChannelName", -1, false, [&] (int n) { return p.KgetDanteTransmitChannelName (n); }, "", output },
        { "KgetDanteTransmitChannelSamplingRate", 0, true, [&] (int n) { return juce::String (p.KgetDanteTransmitChannelSamplingRate (n)); }, "0", output },
        { "KgetDanteInterfaceSpeed", 1, true, [&] (int n) { return juce::String (p.KgetDanteInterfaceSpeed (n)); }, "0", iface },
        { "KgetDanteInterfaceSpeed", 2, false, [&] (int n) { return juce::String (p.KgetDanteInterfaceSpeed (n)); }, "0", iface },
        { "KgetDanteInterfaceOnline", -1, false, [&] (int n) { return yes (p.KgetDanteInterfaceOnline (n)); }, "false", iface },
        { "KgetDanteIfstatFlags", 2, false, [&] (int n) { return juce::String (p.KgetDanteIfstatFlags (n)); }, "0", iface },
        { "KgetDanteIfstatRxErrorCount", 2, false, [&] (int n) { return juce::String (p.KgetDanteIfstatRxErrorCount (n)); }, "0", iface },
        { "KgetDanteIfstatTxErrorCount", 2, false, [&] (int n) { return juce::String (p.KgetDanteIfstatTxErrorCount (n)); }, "0", iface },
        { "KgetDanteIfstatRxUtilitization", 2, false, [&] (int n) { return juce::String (p.KgetDanteIfstatRxUtilitization (n)); }, "0", iface },
        { "KgetDanteIfstatTxUtilitization", 2, false, [&] (int n) { return juce::String (p.KgetDanteIfstatTxUtilitization (n)); }, "0", iface },
        { "KgetDanteDeviceClockStateName", 2, false, [&] (int n) { return p.KgetDanteDeviceClockStateName (n); }, "", iface },
        { "KgetDanteDeviceClockState", 2, false, [&] (int n) { return juce::String (p.KgetDanteDeviceClockState (n)); }, "0", iface },
        { "KgetDanteDeviceDHCP", 2, false, [&] (int n) { return yes (p.KgetDanteDeviceDHCP (n)); }, "false", iface },
        { "KgetDanteDeviceDHCP", 0, true, [&] (int n) { return yes (p.KgetDanteDeviceDHCP (n)); }, "true", iface },
        { "KgetDanteDeviceMac", 2, false, [&] (int n) { return yes (p.KgetDanteDeviceMac (n).has_value()); }, "false", iface },
        { "KgetDanteDeviceIp", -1, false, [&] (int n) { return yes (p.KgetDanteDeviceIp (n).has_value()); }, "false", iface },
        { "KgetDanteDeviceSubnetMask", 2, false, [&] (int n) { return yes (p.KgetDanteDeviceSubnetMask (n).has_value()); }, "false", iface },
        { "KgetDanteDeviceGateway", 2, false, [&] (int n) { return yes (p.KgetDanteDeviceGateway (n).has_value()); }, "false", iface },
        { "KgetDanteDeviceDNS", 1, true, [&] (int n) { return yes (p.KgetDanteDeviceDNS (n).has_value()); }, "true", iface },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.getter) + " " + juce::String (c.number));
        // The capture collects lines over all rows, so growth is measured from here.
        const auto linesBefore = log.KgetMessages().size();
        EXPECT_EQ (juce::String (c.defaultAnswer), c.ask (c.number));

        // For receive mute with 8 this gives "KDanteDeviceProxy->KgetDanteReceiveChannelMuteState:
        // Invalid Input Channel Number 8".
        const auto line = juce::String ("KDanteDeviceProxy->") + c.getter + c.text + juce::String (c.number);
        // This counts in the whole log, which works because no refused pair of getter and number
        // occurs twice in the table. Adding the same pair again would make the count 2.
        EXPECT_EQ (c.valid ? 0 : 1, log.KcountLines (line));
        // Catches an extra line with any other wording, which the count above would miss.
        EXPECT_EQ (linesBefore + (c.valid ? 0 : 1), log.KgetMessages().size());
    }
}

TEST_F (DanteDeviceProxyTest, TheRecordGivesAddressesCountsAndClockFlags)
{
    // Asserted, since the next check dereferences the optional.
    ASSERT_TRUE (proxy.KgetDanteDeviceIp (1).has_value());
    EXPECT_EQ ((KIPv4Bytes { 10, 0, 1, 7 }), *proxy.KgetDanteDeviceIp (1));
    EXPECT_EQ ((KIPv4Bytes { 255, 255, 0, 0 }), *proxy.KgetDanteDeviceSubnetMask (1));
    EXPECT_EQ ((KIPv4Bytes { 10, 0, 0, 7 }), *proxy.KgetIPAddress());
    EXPECT_EQ ((KMACBytes { 0x00, 0x1D, 0xC1, 0x00, 0x00, 0x01 }), *proxy.KgetMACAddress());
    EXPECT_TRUE (proxy.KisDHCP());

    // With 2 as the first argument, 0 asks for the receive count and 1 for the transmit count.
    // Another first argument, or a second one of 2, gives 0.
    EXPECT_EQ (8, proxy.KgetIOCount (2, 0));
    EXPECT_EQ (4, proxy.KgetIOCount (2, 1));
    EXPECT_EQ (0, proxy.KgetIOCount (1, 0));
    EXPECT_EQ (0, proxy.KgetIOCount (2, 2));
    EXPECT_EQ (8, proxy.KgetDanteInputCount());
    EXPECT_EQ (4, proxy.KgetDanteOutputCount());
    EXPECT_EQ (2, proxy.KgetDanteInterfaceCount());
    EXPECT_TRUE (proxy.KisDantePreferredMaster());
    EXPECT_EQ (5u, proxy.KgetDanteCapabilityMask());
    EXPECT_EQ (410007, proxy.KgetViewObjectID());
    EXPECT_EQ ("device_dante_png", proxy.KgetImageName());
}

// Without a Dante record there are no channel counts, so numbers are held against the fixed table
// instead. 64 and 127 pass here, while the fixture's proxy with its 8 receive channels would
// refuse them.
TEST_F (DanteDeviceProxyTest, AProxyWithoutADanteRecordChecksOnlyTheTableRange)
{
    auto plain = std::make_unique<KDeviceID>();
    // A proxy beside the fixture's own, watched by the same log capture.
    KDanteDeviceProxy other (std::move (plain), network.KgetContext());

    // A fresh proxy: every channel muted, none enabled, names empty, rates 0.
    for (const int channel : { 0, 64, 127 })
    {
        SCOPED_TRACE (channel);
        EXPECT_TRUE (other.KgetDanteReceiveChannelMuteState (channel));
        EXPECT_TRUE (other.KgetDanteTransmitChannelMuteState (channel));
        EXPECT_FALSE (other.KgetDanteTransmitChannelEnableState (channel));
        EXPECT_TRUE (other.KgetDanteReceiveChannelName (channel).isEmpty());
        EXPECT_EQ (0, other.KgetDanteReceiveChannelSamplingRate (channel));
    }
    // The defaults alone would not prove that the numbers were accepted, as a refused number gives
    // them too. The empty log does.
    EXPECT_TRUE (log.KgetMessages().isEmpty());

    // The record answers nothing, without a line.
    EXPECT_FALSE (other.KgetDanteDeviceMac (0).has_value());
    // Interface 1 is refused silently here, unlike interface 2 in the table test, which logs a
    // line.
    EXPECT_FALSE (other.KgetDanteDeviceDHCP (1));
    EXPECT_FALSE (other.KgetMACAddress().has_value());
    // The same arguments give 8 with the Dante record.
    EXPECT_EQ (0, other.KgetIOCount (2, 0));
    EXPECT_EQ (0, other.KgetDanteInputCount());
    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

TEST_F (DanteDeviceProxyTest, OnlyAChangedOnlineFlagSendsItsMessage)
{
    KTest::KActionRecorder actions (proxy);
    // The proxy starts offline, so this changes nothing and returns false.
    EXPECT_FALSE (proxy.KsetOnlineFlag (false));
    EXPECT_EQ ("", actions.Ktake());

    EXPECT_TRUE (proxy.KsetOnlineFlag (true));
    EXPECT_FALSE (proxy.KsetOnlineFlag (true));
    // Two calls with true leave one "q": the second found the flag already set.
    EXPECT_EQ ("q", actions.Ktake());

    // The timer's tick does not count a Dante proxy down.
    proxy.KsetDeviceOnlineStatus (true);
    // The loop is long enough that a proxy losing a count per tick from a small start would have
    // gone offline.
    for (int tick = 0; tick < 100; ++tick)
        proxy.KnetworkTimerCallback();
    EXPECT_TRUE (proxy.KisOnline());

    EXPECT_TRUE (proxy.KsetOnlineFlag (false));
    // Covers everything since the last take, so the single "q" also shows that neither the
    // repeated online status nor the 100 ticks sent a message.
    EXPECT_EQ ("q", actions.Ktake());
}
