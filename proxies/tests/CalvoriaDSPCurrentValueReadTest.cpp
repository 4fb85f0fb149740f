// The current-value read of a binary-protocol processor end to end: remote command 15 asks a
// simulated device for preset 70 and hands what it serves to the DSP parameter proxies; a
// refused block or a failed read leaves them unchanged and the steps cleared.

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KCalvoriaCurrentValueBlock.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/tests/KCalvoriaProcessorWorld.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "services/KCalvoriaService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <gtest/gtest.h>

namespace
{
    using CvReadDevice = KTest::KCalvoriaDeviceSimulator;

    // The 0x02 in the first octet marks a locally administered address, so the console's address
    // cannot clash with a vendor-assigned one.
    const CvReadDevice::MAC cvReadConsoleMAC { 0x02, 0x00, 0x00, 0x00, 0x00, 0x09 };
    const CvReadDevice::MAC cvReadDeviceMAC { 0x00, 0x11, 0x22, 0x33, 0x44, 0x66 };

    /** The simulated processor and its proxy, with a netlist of three parameters. */
    class CvReadWorld : public KTest::KCalvoriaProcessorWorld
    {
    public:
        CvReadWorld() : KCalvoriaProcessorWorld (cvReadConsoleMAC, cvReadDeviceMAC)
        {
            auto& netlist = proxy->KgetNetlist();
            EXPECT_TRUE (netlist.KinitializeNetlistHeader (deviceID(), 1));
            // One pass fills the six columns of one entry, so the six calls belong together: the
            // last pass, i = 2, gives module 3, type 2, channel 2, aux 0, parameter 1, default 0.
            // The module number keeps the entries apart.
            for (juce::uint16 i = 0; i < 3; ++i)
            {
                netlist.KaddModuleNumber ((juce::uint16) (i + 1));
                netlist.KaddModType (2);
                netlist.KaddChannelNumber (i);
                netlist.KaddAuxNumber (0);
                netlist.KaddParameterNumber (1);
                netlist.KaddDefaultValue (0);
            }
        }

        /** The value the DSP proxy of parameter `index` holds; void when there is no proxy. */
        juce::var valueOf (juce::uint32 index)
        {
            // The identifier from the netlist still needs the device's physical ID before the
            // lookup, because the DSP proxies are kept per device. The lookup makes nothing, so a
            // parameter without a proxy gives a void value instead of a fresh proxy with a default
            // one.
            KDSPKelvanParameterID identifier;
            if (! proxy->KgetNetlist().KobtainParamIDFromIndex (index, identifier))
                return {};
            identifier.KsetDevicePhysicalID (deviceID());
            auto* dsp = KDSPProxyManager::KgetInstance()->KfindDSPProxy (deviceID(), &identifier);
            return dsp != nullptr ? dsp->KgetCachedValueData() : juce::var();
        }
    };

    /** A block with values 7, -1 and 0x01020304 for parameters 0 to 2 and byte 0 as given. */
    CvReadDevice::Bytes cvReadBlock (juce::uint8 first)
    {
        // The words are big-endian and signed: 00 00 00 07 is 7, four 0xff bytes are -1, and 01 02
        // 03 04 is 0x01020304, whose four different bytes would show a swapped order. The rest of
        // the block stays 0.
        CvReadDevice::Bytes block (KCalvoriaCurrentValueBlock::kBlockSize, 0);
        block[0] = first;
        const juce::uint8 values[] = { 0, 0, 0, 7, 0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4 };
        std::copy (std::begin (values), std::end (values), block.begin() + KCalvoriaCurrentValueBlock::kValueOffset);
        return block;
    }
}

TEST (CalvoriaDSPCurrentValueRead, CommandFifteenReadsPresetSeventyAndAppliesIt)
{
    struct Case { const char* name; bool serve; juce::uint8 first; bool result; const char* line; };
    const Case cases[] = {
        { "enabled block", true, 0, true, nullptr },
        { "current values not enabled", true, 1, false,
          "KCalvoriaDSPDeviceProxy->kapplyDeviceCurrentValueToDSPProxy: Current Preset Value not enabled" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new world for each case keeps the proxies bound by the enabled block out of the count
        // that the refused one checks.
        CvReadWorld w;
        w.device.KsetImage (0x2E, 70, cvReadBlock (c.first));

        EXPECT_EQ (c.result, w.proxy->KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kReadCurrentValueCommand, {}));
        if (c.line != nullptr)
        {
            EXPECT_TRUE (w.log.Kcontains (c.line)) << c.line;
        }
        // Checked for both cases, because a refused block ends the command with false and must
        // still clear its loading steps.
        EXPECT_FALSE (w.proxy->KisLoadingInProgress());

        if (c.result)
        {
            EXPECT_EQ (juce::var (7), w.valueOf (0));
            EXPECT_EQ (juce::var (-1), w.valueOf (1));
            EXPECT_EQ (juce::var (0x01020304), w.valueOf (2));
            EXPECT_EQ (3, w.proxy->KgetBoundDSPProxyCount());
        }
        else
        {
            EXPECT_EQ (0, w.proxy->KgetBoundDSPProxyCount());
        }
    }
}

TEST (CalvoriaDSPCurrentValueRead, OfflineCommandTakesTheDeviceProxiesOffline)
{
    CvReadWorld w;
    w.device.KsetImage (0x2E, 70, cvReadBlock (0));
    // The read comes first because it makes the DSP proxy and brings it online; without it the
    // offline command would have nothing to change.
    ASSERT_TRUE (w.proxy->KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kReadCurrentValueCommand, {}));

    KDSPKelvanParameterID identifier;
    ASSERT_TRUE (w.proxy->KgetNetlist().KobtainParamIDFromIndex (0, identifier));
    identifier.KsetDevicePhysicalID (w.deviceID());
    auto* dsp = KDSPProxyManager::KgetInstance()->KfindDSPProxy (w.deviceID(), &identifier);
    ASSERT_NE (nullptr, dsp);
    ASSERT_TRUE (dsp->KisOnline());

    EXPECT_TRUE (w.proxy->KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kOfflineCommand, {}));
    EXPECT_FALSE (dsp->KisOnline());
}

TEST (CalvoriaDSPCurrentValueRead, PresetRecallSendsItsNumberAsTheSecondWord)
{
    CvReadWorld w;
    const auto before = w.device.KgetRequests().size();
    // The recorded requests pile up over the life of the world, so the test compares with the
    // count taken before and looks at the last frame.
    ASSERT_TRUE (w.proxy->KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kRecallPresetCommand, { 3 }));

    const auto requests = w.device.KgetRequests();
    ASSERT_EQ (before + 1, requests.size());
    const auto& frame = requests.back();
    EXPECT_EQ (0x31, CvReadDevice::KcpuCommandOf (frame));
    // Guards the two indexes below: the second word sits in bytes 21 and 22, high byte first, so
    // preset 3 is 0x00 0x03.
    ASSERT_GT (frame.size(), (size_t) 22);
    EXPECT_EQ (0x00, frame[21]);
    EXPECT_EQ (0x03, frame[22]);
}
