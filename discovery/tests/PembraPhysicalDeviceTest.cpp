#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceStatusListener.h"
#include "foundation/KLogger.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct PembraStateRecorder : KPhysicalDeviceStatusListener
    {
        void KdeviceStateChanged (KPhysicalDevice*, juce::int32 state) override { states.push_back (state); }
        std::vector<juce::int32> states;
    };

    /** A processor proxy that accepts or refuses queued commands and counts them. */
    class PembraQueueProxy : public KPembraDSPDeviceProxy
    {
    public:
        explicit PembraQueueProxy (std::unique_ptr<KPembraDeviceID> record) : KPembraDSPDeviceProxy (std::move (record)) {}

        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            ++commands;
            lastMode = mode;
            lastCode = code;
            lastValueCount = values.size();
            return accept;
        }

        int commands = 0, lastMode = -1, lastCode = -1, lastValueCount = -1;
        bool accept = true;
    };

    std::unique_ptr<KPembraDeviceID> pembraRecord (juce::int32 samplingRate)
    {
        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetDeviceID (0x1234);
        record->KsetSamplingRate (samplingRate);
        return record;
    }

    class PembraPhysicalDeviceTest : public ::testing::Test
    {
    protected:
        KDSPPembraNetlist::Ptr netlist { new KDSPPembraNetlist() };
        KDSPPembraPreset::Ptr preset { new KDSPPembraPreset() };
        KDSPKelvanSchematic::Ptr schematic { new KDSPKelvanSchematic() };
        KDSPPembra3rdPartyControlConfig::Ptr thirdParty { new KDSPPembra3rdPartyControlConfig() };

        bool load (KPembraDSPPhysicalDevice& device, bool force)
        {
            return device.KloadProjectToDevice (netlist.get(), preset.get(), schematic.get(), thirdParty.get(), true, "Main", "/p.pjxml", force);
        }
    };
}

// The processor's identity answers: its device ID and its sampling rate as the Pembra field;
// 0 for both without a proxy, and the field 0 for a record of another family.
TEST_F (PembraPhysicalDeviceTest, IdentityAnswersComeFromThePembraRecord)
{
    PembraQueueProxy pembra (pembraRecord (2));
    KDeviceProxy plain (std::make_unique<KDeviceID>());
    plain.KgetDeviceIDRecord()->KsetDeviceID (0x99);

    KPembraDSPPhysicalDevice withPembra (&pembra), withPlain (&plain), without (nullptr);
    EXPECT_EQ (0x1234u, withPembra.KgetDeviceID());
    EXPECT_EQ (2, withPembra.KgetPembraDeviceIDField());
    EXPECT_EQ (0x99u, withPlain.KgetDeviceID());
    EXPECT_EQ (0, withPlain.KgetPembraDeviceIDField());
    EXPECT_EQ (0u, without.KgetDeviceID());
    EXPECT_EQ (0, without.KgetPembraDeviceIDField());
}

// The load goes to the family's proxy as one queued command, 14 when forced, else 13, with
// seven values; an accepted load takes the device offline and its listeners hear of the
// change once; a refused one, or a device without the family's proxy, answers false.
TEST_F (PembraPhysicalDeviceTest, LoadQueuesOneCommandAndTakesTheDeviceOffline)
{
    PembraQueueProxy proxy (pembraRecord (0));
    proxy.KsetProxyState (KDeviceProxy::kStateOnline);
    KPembraDSPPhysicalDevice device (&proxy);
    PembraStateRecorder listener;
    device.KaddStatusListener (&listener);

    EXPECT_TRUE (load (device, true));
    EXPECT_EQ (KBaseProxy::kQueuedMode, proxy.lastMode);
    EXPECT_EQ (KPembraDSPDeviceProxy::kForceLoadImagesCommand, proxy.lastCode);
    EXPECT_EQ (KPembraDSPDeviceProxy::kLoadImagesValueCount, proxy.lastValueCount);
    EXPECT_EQ (KDeviceProxy::kStateOffline, proxy.KgetProxyState());
    EXPECT_EQ (KDeviceProxy::kStateOffline, device.KgetDeviceState());

    EXPECT_TRUE (load (device, false));
    EXPECT_EQ (KPembraDSPDeviceProxy::kLoadImagesCommand, proxy.lastCode);
    EXPECT_EQ (std::vector<juce::int32> { KDeviceProxy::kStateOffline }, listener.states);

    proxy.accept = false;
    EXPECT_FALSE (load (device, false));
    EXPECT_EQ (3, proxy.commands);

    KDeviceProxy plain (std::make_unique<KDeviceID>());
    KPembraDSPPhysicalDevice other (&plain);
    EXPECT_FALSE (load (other, true));
    device.KremoveStatusListener (&listener);
}

// A command runs at once in mode 1 (unknown here: logged, false) or is queued in mode 0 (true;
// the processor thread then logs it as unknown), and any other mode or more than eight values
// are refused; each refusal is logged.
TEST_F (PembraPhysicalDeviceTest, RemoteCommandModes)
{
    KTest::KLogCapture log { K_LOG_ERROR };
    KDeviceProxy proxy (std::make_unique<KDeviceID>());

    struct Case
    {
        int mode;
        int values;
        bool answer;
        const char* logged;
    };
    const Case cases[] = {
        { 1, 3, false, "KBaseProxy->KperformRemoteCommand: unknown command with 3 argument :13" },
        { 0, 7, true, "KBaseProxy->KperformRemoteCommand: unknown command with 7 argument :13" },
        { 2, 0, false, "KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!" },
        { 1, 9, false, "KBaseProxy->KprocessRemoteCommand: Too many command arguments! command operation aborted!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logged);
        juce::Array<juce::var> values;
        for (int i = 0; i < c.values; ++i)
            values.add (i);
        EXPECT_EQ (c.answer, proxy.KprocessRemoteCommand (c.mode, 13, values));
        ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
        EXPECT_TRUE (log.Kcontains (c.logged));
    }
}
