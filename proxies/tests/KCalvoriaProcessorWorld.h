#pragma once

#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "services/KCalvoriaService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <functional>
#include <memory>

namespace KTest
{
    /** The process-wide binary-protocol service pointed at a simulated processor on its own
        loopback address, and the proxy of that processor (header only, for the processor
        suites). */
    class KCalvoriaProcessorWorld
    {
    public:
        using Device = KCalvoriaDeviceSimulator;

        /** consoleMAC and deviceMAC keep the suites' devices apart; tuneSettings may change the
            transport settings before the service and the proxy take them. */
        KCalvoriaProcessorWorld (const Device::MAC& consoleMAC, const Device::MAC& deviceMAC,
                                 const std::function<void (KNetworkSettings&)>& tuneSettings = {})
            : deviceMAC (deviceMAC)
        {
            auto& s = network.KgetContext().settings;
            // Every request here is answered: the budget only has to outlast a loaded machine,
            // where a reply of the simulated processor came after more than half a second.
            s.replyBudgetMs = 20000;
            s.binaryBusyRetryMs = 20;
            s.binaryProtocolDeviceUDPPort = 10002;
            s.broadcastAddress = device.KgetAddress();
            if (tuneSettings)
                tuneSettings (s);
            KUtility::KgetSystemSettings().localIPAddresses = {};

            console.KsetMAC (consoleMAC);
            console.KsetDeviceID (KUtility::KconvertMACBytesToInt64 (consoleMAC.data()));
            KCalvoriaMessage::KsetConsoleDeviceID (&console);
            service().KsetNetworkContext (network.KgetContext());
            service().KstartClients();

            auto made = KmakeRecord();
            record = made.get();
            proxy = std::make_unique<KCalvoriaDSPDeviceProxy> (std::move (made), network.KgetContext());
        }

        ~KCalvoriaProcessorWorld()
        {
            proxy.reset();
            KCalvoriaMessage::KsetConsoleDeviceID (nullptr);
            service().KstopClients();
            service().KsetNetworkContext (savedContext);
        }

        static KCalvoriaService& service() { return KCalvoriaService::KgetInstance(); }

        juce::uint64 deviceID() const { return KUtility::KconvertMACBytesToInt64 (deviceMAC.data()); }

        /** A record of the simulated processor: its MAC, device ID and loopback address. */
        std::unique_ptr<KCalvoriaDeviceID> KmakeRecord() const
        {
            auto made = std::make_unique<KCalvoriaDeviceID>();
            made->KsetMAC (deviceMAC);
            made->KsetDeviceID (deviceID());
            KIPv4Bytes ip {};
            KUtility::KconvertIPTextToBytes (device.KgetAddress(), ip.data());
            made->KsetIPAddress (ip);
            return made;
        }

        const Device::MAC deviceMAC;
        KScopedProcessStateReset stateReset;
        KScopedDSPRecordingProxies dspProxies;
        KLogCapture log { K_LOG_DEBUG };
        const KNetworkContext savedContext = service().KgetNetworkContext();
        KServiceTestNetwork network;
        Device device { Device::Ports { 10002, 10001, 10002 } };
        KCalvoriaDeviceID console;
        KCalvoriaDeviceID* record = nullptr;
        std::unique_ptr<KCalvoriaDSPDeviceProxy> proxy;
    };
}
