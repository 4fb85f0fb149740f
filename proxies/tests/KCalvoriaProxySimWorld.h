#pragma once

#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkSettings.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "services/KCalvoriaService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <atomic>
#include <memory>
#include <vector>

namespace KTest
{
    inline const KCalvoriaDeviceSimulator::MAC kSimConsoleMAC { 0x02, 0x00, 0x00, 0x00, 0x00, 0x07 };
    inline const KCalvoriaDeviceSimulator::MAC kSimDeviceMAC { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };

    /** The process-wide service of the family pointed at a simulated unit on its own
        loopback address while it lives: short reply budgets, the console's record set up and
        the service's clients started; all put back when it goes. */
    class KCalvoriaSimLink
    {
    public:
        explicit KCalvoriaSimLink (KCalvoriaDeviceSimulator::Identity identity = {})
            : unitMAC (identity.mac), device (std::move (identity), KCalvoriaDeviceSimulator::Ports { 10002, 10001, 10002 })
        {
            auto& s = network.KgetContext().settings;
            s.replyBudgetMs = 300;
            s.binaryBusyRetryMs = 20;
            s.binaryProtocolDeviceUDPPort = 10002;
            s.broadcastAddress = device.KgetAddress();
            KUtility::KgetSystemSettings().localIPAddresses = {};

            console.KsetMAC (kSimConsoleMAC);
            console.KsetDeviceID (KUtility::KconvertMACBytesToInt64 (kSimConsoleMAC.data()));
            KCalvoriaMessage::KsetConsoleDeviceID (&console);

            service().KsetNetworkContext (network.KgetContext());
            service().KstartClients();
        }

        ~KCalvoriaSimLink()
        {
            KCalvoriaMessage::KsetConsoleDeviceID (nullptr);
            service().KstopClients();
            service().KsetNetworkContext (savedContext);
        }

        /** The unit as the console knows it: its MAC and ID, the name "Lobby Unit" and its
            address. */
        std::unique_ptr<KCalvoriaDeviceID> KmakeRecord() const
        {
            auto record = std::make_unique<KCalvoriaDeviceID>();
            record->KsetMAC (unitMAC);
            record->KsetDeviceID (KUtility::KconvertMACBytesToInt64 (unitMAC.data()));
            record->KsetName ("Lobby Unit");
            KIPv4Bytes ip {};
            KUtility::KconvertIPTextToBytes (device.KgetAddress(), ip.data());
            record->KsetIPAddress (ip);
            return record;
        }

        static KCalvoriaService& service() { return KCalvoriaService::KgetInstance(); }

        const KCalvoriaDeviceSimulator::MAC unitMAC;
        const KNetworkContext savedContext = service().KgetNetworkContext();
        KTest::KServiceTestNetwork network;
        KCalvoriaDeviceSimulator device;
        KCalvoriaDeviceID console;

    private:
        JUCE_DECLARE_NON_COPYABLE (KCalvoriaSimLink)
    };

    /** A proxy of the family whose requests go through the process-wide service to a
        simulated device on its own loopback address (MAC 00:11:22:33:44:55, named "Lobby
        Unit"), with the console's record set up, short reply budgets, a steady clock the
        test moves and the proxy's action messages recorded. */
    template <typename Proxy>
    class KCalvoriaProxySimWorld
    {
    public:
        /** The proxy is made with the context (the console's by default). */
        explicit KCalvoriaProxySimWorld (const KNetworkContext& proxyContext = {})
        {
            proxy = std::make_unique<Proxy> (link.KmakeRecord(), proxyContext);
            proxy->KsetSteadyClock ([this] { return now.load(); });
            actions = std::make_unique<KTest::KActionRecorder> (*proxy);
        }

        ~KCalvoriaProxySimWorld()
        {
            actions.reset();
            proxy.reset();
        }

        static KCalvoriaService& service() { return KCalvoriaService::KgetInstance(); }

        KCalvoriaDeviceID& record() { return *dynamic_cast<KCalvoriaDeviceID*> (proxy->KgetDeviceIDRecord()); }

        bool run (int code, const juce::Array<juce::var>& values = {}) { return proxy->KperformRemoteCommand (code, values); }

        /** The CPU command words (or extended commands) of the requests from the index on. */
        std::vector<int> commandsFrom (size_t first) const
        {
            std::vector<int> commands;
            const auto requests = device.KgetRequests();
            for (size_t i = first; i < requests.size(); ++i)
            {
                const auto command = KCalvoriaDeviceSimulator::KcpuCommandOf (requests[i]);
                commands.push_back (command >= 0 || requests[i].size() < 21 ? command : (requests[i][19] << 8) | requests[i][20]);
            }
            return commands;
        }

        int countOf (int command) const
        {
            int count = 0;
            for (const auto c : commandsFrom (0))
                count += c == command ? 1 : 0;
            return count;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_DEBUG };
        KCalvoriaSimLink link;
        KTest::KServiceTestNetwork& network = link.network;
        KCalvoriaDeviceSimulator& device = link.device;
        KCalvoriaDeviceID& console = link.console;
        std::atomic<juce::int64> now { 5000000 };
        std::unique_ptr<Proxy> proxy;
        std::unique_ptr<KTest::KActionRecorder> actions;
    };
}
