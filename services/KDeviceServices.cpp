#include "services/KDeviceServices.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "proxies/KCalvoriaDeviceProxyManager.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDanteDeviceProxyManager.h"
#include "proxies/KGallentaDeviceProxyManager.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/KProxyProcessorPool.h"
#include "proxies/KVarlinkDeviceProxyManager.h"
#include "services/K3rdPartyService.h"
#include "services/KCalvoriaService.h"
#include "services/KGallentaService.h"
#include "services/KGenericDSPService.h"
#include "services/KPembra3rdPartyControlService.h"
#include "services/KPembraService.h"
#include "services/KVarlinkService.h"

#include <juce_events/juce_events.h>

namespace
{
    // Rows of the dialog messages that frame the list of ports that could not be opened.
    constexpr int kServicePortsHeadRow = 116;
    constexpr int kServicePortsTailRow = 117;

    void servicesWarnAboutPorts (const juce::Array<int>& failedPorts)
    {
        if (failedPorts.isEmpty())
            return;

        auto text = KUtility::KgetLocalizedMessageText (kServicePortsHeadRow);
        for (const int port : failedPorts)
            text << "    " << port << "\n";
        text << KUtility::KgetLocalizedMessageText (kServicePortsTailRow);

        // The user can only take note: the console runs on without those ports.
        KUtility::KshowWarningOkCancelBox (text);
    }

    juce::String servicesDescribe (const char* name, bool thread, bool clients, bool servers)
    {
        juce::StringArray running;
        if (thread)
            running.add ("thread");
        if (clients)
            running.add ("clients");
        if (servers)
            running.add ("servers");
        return juce::String ("services.") + name + "=" + (running.isEmpty() ? "-" : running.joinIntoString (","));
    }

    /** The proxy managers join their services' listeners once the service threads run; the
        Dante manager has no service. */
    void servicesAddProxyManagers (const KNetworkContext& context)
    {
        // Their proxies tick on the services' timer manager, not on the process-wide one.
        for (KDeviceProxyManagerBase* manager : { static_cast<KDeviceProxyManagerBase*> (KVarlinkDeviceProxyManager::KgetInstance()),
                                                  static_cast<KDeviceProxyManagerBase*> (KDanteDeviceProxyManager::KgetInstance()),
                                                  static_cast<KDeviceProxyManagerBase*> (KCalvoriaDeviceProxyManager::KgetInstance()),
                                                  static_cast<KDeviceProxyManagerBase*> (KPembraDeviceProxyManager::KgetInstance()),
                                                  static_cast<KDeviceProxyManagerBase*> (KGallentaDeviceProxyManager::KgetInstance()) })
            manager->KsetNetworkContext (context);

        KVarlinkService::KgetInstance().KaddDeviceServiceListener (KVarlinkDeviceProxyManager::KgetInstance());
        KDanteDeviceProxyManager::KgetInstance();
        KCalvoriaService::KgetInstance().KaddDeviceServiceListener (KCalvoriaDeviceProxyManager::KgetInstance());
        KPembraService::KgetInstance().KaddDeviceServiceListener (KPembraDeviceProxyManager::KgetInstance());

        // Without it no processor of the third DSP platform would ever get a proxy.
        KGallentaService::KgetInstance().KaddDeviceServiceListener (KGallentaDeviceProxyManager::KgetInstance());

        // After the device proxy managers, whose devices its proxies look up.
        KDSPProxyManager::KgetInstance()->KstartManager();
    }

    /** Takes the managers off their services' listeners. */
    void servicesRemoveProxyManagers()
    {
        KVarlinkService::KgetInstance().KremoveDeviceServiceListener (KVarlinkDeviceProxyManager::KgetInstance());
        KCalvoriaService::KgetInstance().KremoveDeviceServiceListener (KCalvoriaDeviceProxyManager::KgetInstance());
        KPembraService::KgetInstance().KremoveDeviceServiceListener (KPembraDeviceProxyManager::KgetInstance());
        KGallentaService::KgetInstance().KremoveDeviceServiceListener (KGallentaDeviceProxyManager::KgetInstance());

        // The DSP proxy manager itself lives on: bound controls still hold its proxies, and
        // the console deletes it at the end.
        if (auto* dspProxies = KDSPProxyManager::KfindInstance())
            dspProxies->KstopManager();
    }

    /** Deletes the managers with their proxies, once no service thread can call them. The
        third platform's manager goes last, with the others rather than at exit, when the
        framework's objects are gone. */
    void servicesDeleteProxyManagers()
    {
        KVarlinkDeviceProxyManager::KdeleteInstance();
        KDanteDeviceProxyManager::KdeleteInstance();
        KCalvoriaDeviceProxyManager::KdeleteInstance();
        KPembraDeviceProxyManager::KdeleteInstance();
        KGallentaDeviceProxyManager::KdeleteInstance();
    }

    template <typename Each>
    void servicesForEach (Each&& each)
    {
        each (KCalvoriaService::KgetInstance());
        each (KPembraService::KgetInstance());
        each (KVarlinkService::KgetInstance());
        each (K3rdPartyService::KgetInstance());
        each (KGenericDSPService::KgetInstance());
        each (KGallentaService::KgetInstance());
        each (KPembra3rdPartyControlService::KgetInstance());
    }

    /** Stops, in order, the third DSP platform's thread and the Calvoria, Pembra, adapter,
        3rd-party and generic-protocol services (servers, threads and clients; nothing happens
        for what is not running), then takes the managers off the services' listeners. The
        managers, their proxies and the discovered devices stay as they are. */
    void servicesStopTransport()
    {
        // Its scans call the proxy managers: it stops before they leave its listeners.
        KGallentaService::KgetInstance().KstopServiceThread();

        auto& calvoria = KCalvoriaService::KgetInstance();
        calvoria.KstopUDPServers();
        calvoria.KstopServiceThread();
        calvoria.KstopClients();

        auto& pembra = KPembraService::KgetInstance();
        pembra.KstopUDPServer();
        pembra.KstopServiceThread();
        pembra.KsetStarted (false);
        pembra.KstopTCPClients();

        auto& varlink = KVarlinkService::KgetInstance();
        varlink.KstopUDPServer();
        varlink.KstopServiceThread();
        varlink.KstopUDPClient();

        auto& thirdParty = K3rdPartyService::KgetInstance();
        thirdParty.KstopServiceThread();
        thirdParty.KstopClients();

        auto& generic = KGenericDSPService::KgetInstance();
        generic.KsetStopRequest (true);
        generic.KstopAllGenericProtocolProcessing();
        generic.KstopServiceThread();
        generic.KstopClients();

        KGallentaService::KgetInstance().KreleaseAdvertisedServiceList();

        // The managers leave the services' listener lists only once the threads that call
        // them have ended: a removal waits for a call in progress, and a manager's call may
        // wait for the message thread (to replace a proxy), which is this one.
        servicesRemoveProxyManagers();
    }
}

namespace KDeviceServices
{
    bool KstartDeviceServices (const KNetworkContext& context)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        auto& settings = KUtility::KgetSystemSettings();
        if (settings.noNetworkInterface)
            return false;

        const auto* systemDevice = settings.systemDeviceID.get();
        if (systemDevice == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KDeviceServices->KstartDeviceServices: No system device. Services not started!");
            return false;
        }

        // A second start first takes the running services down: no thread may read the
        // context while it changes. The managers stay: the views signed on to them before
        // the services ran, and must keep hearing of the devices found from now on.
        servicesStopTransport();
        servicesForEach ([&] (KDeviceService& service) { service.KsetNetworkContext (context); });

        juce::Array<int> failedPorts;

        auto& calvoria = KCalvoriaService::KgetInstance();
        calvoria.KstartClients();
        if (! calvoria.KstartUDPServers (systemDevice, failedPorts))
            servicesWarnAboutPorts (failedPorts);
        calvoria.KstartServiceThread();

        auto& pembra = KPembraService::KgetInstance();
        pembra.KstartTCPClients();
        if (! pembra.KstartUDPServer (systemDevice, failedPorts))
            servicesWarnAboutPorts (failedPorts);
        pembra.KsetStarted (true);
        pembra.KstartServiceThread();

        // The adapter port failing is not reported: the service runs without its server.
        auto& varlink = KVarlinkService::KgetInstance();
        varlink.KstartUDPClient();
        varlink.KstartUDPServer (systemDevice);
        varlink.KstartServiceThread();

        auto& thirdParty = K3rdPartyService::KgetInstance();
        thirdParty.KstartClients();
        thirdParty.KstartServiceThread();

        auto& generic = KGenericDSPService::KgetInstance();
        generic.KstartClients();
        generic.KsetStopRequest (true);
        generic.KstopAllGenericProtocolProcessing();
        generic.KstartServiceThread();

        servicesAddProxyManagers (context);

        // The discovered devices follow the proxy managers; the remembered ones come back
        // offline at once.
        KPhysicalDeviceManager::KgetInstance()->KstartListening (context);

        calvoria.KsendDeviceInfoRequest();

        // The third platform's devices are found among the advertised services: a first look
        // here, while its thread does not run yet, then at every wake of that thread.
        auto& gallenta = KGallentaService::KgetInstance();
        gallenta.KscanAdvertisedDevices();
        gallenta.KstartServiceThread();
        return true;
    }

    void KstopDeviceServices (bool releaseProcessorPool)
    {
        servicesStopTransport();
        KPembra3rdPartyControlService::KgetInstance().KstopControlServer();

        // The discovered devices listen to the proxies: they go first.
        if (auto* discovered = KPhysicalDeviceManager::KfindInstance())
        {
            discovered->KstopListening();
            KPhysicalDeviceManager::KdeleteInstance();
        }

        if (releaseProcessorPool)
            KProxyProcessorPool::KreleaseInstance();

        servicesDeleteProxyManagers();

        // A command that outlasted a manager's wait has mostly ended once its manager has
        // gone; its proxy goes with it now rather than never.
        KDeviceProxyManagerBase::KdeleteLeftProxies (KCalvoriaService::KgetInstance().KgetNetworkContext().settings.proxyPoolStopWaitMs);
    }

    juce::StringArray KdescribeDeviceServices()
    {
        const auto& calvoria = KCalvoriaService::KgetInstance();
        const auto& pembra = KPembraService::KgetInstance();
        const auto& varlink = KVarlinkService::KgetInstance();
        const auto& thirdParty = K3rdPartyService::KgetInstance();
        const auto& generic = KGenericDSPService::KgetInstance();

        return { servicesDescribe ("calvoria", calvoria.isThreadRunning(), calvoria.KhasClients(), calvoria.KgetUDPServerCount() > 0),
                 servicesDescribe ("pembra", pembra.isThreadRunning(), pembra.KhasTCPClients() || pembra.KhasUDPClient(),
                                   pembra.KhasUDPServer()),
                 servicesDescribe ("varlink", varlink.isThreadRunning(), varlink.KhasUDPClient(), varlink.KhasUDPServer()),
                 servicesDescribe ("thirdParty", thirdParty.isThreadRunning(), thirdParty.KhasClients(), false),
                 servicesDescribe ("generic", generic.isThreadRunning(), generic.KhasClients(), false),
                 servicesDescribe ("gallenta", KGallentaService::KgetInstance().isThreadRunning(), false,
                                   KGallentaService::KgetInstance().KhasAdvertisedServiceList()),
                 servicesDescribe ("thirdPartyControl", KPembra3rdPartyControlService::KgetInstance().isThreadRunning(), false,
                                   KPembra3rdPartyControlService::KgetInstance().KgetControlServer() != nullptr),
                 juce::String ("services.pembraStarted=") + (pembra.KisStarted() ? "1" : "0"),
                 juce::String ("services.pembraResetPending=") + (pembra.KisResetPending() ? "1" : "0") };
    }

    void KresetDeviceServices()
    {
        KstopDeviceServices();
        KPembra3rdPartyControlService::KgetInstance().KstopServiceThread();
        KPembraService::KgetInstance().KclearDelayedReset();
        servicesForEach ([] (KDeviceService& service) { service.KsetNetworkContext ({}); });
    }
}
