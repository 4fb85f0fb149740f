#pragma once

#include "dsp/KUniqueID.h"
#include "net/KLuaNetworkListener.h"
#include "net/KNetworkContext.h"
#include "net/KURLConnectionListener.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class KDeviceGenericParameterID;
class KLuaDeviceDriverDefinition;
class KLuaDeviceDriverListener;
class KTCPLuaClient;
class KTCPLuaServer;
class KUDPClient;
class KUDPLuaServer;
class KURLClientConnection;

/** The Lua driver put to use for one device address. It holds the driver's script and the
    network endpoints a running script would open, and runs no script: its thread returns at
    once, its network notifications do nothing and its timer is never started by the console.
    What it holds matters for how it is stopped: KstopProcessor closes every endpoint, the
    stream servers first and the HTTP connections last.

    Made, started, stopped and deleted by KLuaDeviceDriverManager under its lock. The listener
    list is changed on the message thread. */
class KLuaDeviceDriverProcessor : public KLuaNetworkListener,
                                  public KURLConnectionListener,
                                  public juce::Thread,
                                  public juce::Timer
{
public:
    /** definition: the driver (owned by the driver library); owner: what the registering
        device handed over, never read here. Endpoints are made with the context. */
    KLuaDeviceDriverProcessor (const juce::String& ipAddress, KLuaDeviceDriverDefinition* definition,
                               const KDeviceGenericParameterID* owner, const KNetworkContext& context = {});

    /** Stops every endpoint (and the thread, should it still run) under the processor's lock. */
    ~KLuaDeviceDriverProcessor() override;

    /** Clears the stopping flag and returns: no script runs. */
    void run() override;

    /** Restarts the timer with its period when that is above 0; otherwise stops it. */
    void timerCallback() override;

    /** Stops and deletes every endpoint, releasing its number: stream servers, stream clients,
        datagram servers, the datagram client, HTTP connections, in this order. */
    void KstopProcessor();

    /** Sets the stopping flag, stops the timer and the endpoints, waits for the thread (the
        processor stop wait of the settings), then keeps the script. The thread is not started
        again. */
    void KupdateDriverScript (const juce::String& script);

    /** The stop a driver's registry does: stopping flag, timer, endpoints, then the thread. */
    void KstopAll();

    const juce::String& KgetConsoleLog() const noexcept { return consoleLog; }
    juce::uint32 KgetRegistryID() const noexcept { return registryID; }
    void KsetRegistryID (juce::uint32 id) noexcept { registryID = id; }
    const juce::String& KgetIPAddress() const noexcept { return ipAddress; }
    KLuaDeviceDriverDefinition* KgetDefinition() const noexcept { return definition; }
    const KDeviceGenericParameterID* KgetOwner() const noexcept { return owner; }
    const juce::String& KgetDriverScript() const noexcept { return driverScript; }
    bool KisStopping() const noexcept { return stopping.load(); }

    /** Null and duplicates are ignored. */
    void KaddListener (KLuaDeviceDriverListener* listener);
    void KremoveListener (KLuaDeviceDriverListener* listener);
    bool KhasListener (KLuaDeviceDriverListener* listener) const { return listeners.contains (listener); }

    // The way in for a scripting engine: each makes an endpoint with the next free number of
    // its kind, listens to it and starts it. The console runs no script and never calls them;
    // they answer the number, or 0 when the endpoint could not be made.
    juce::uint32 KopenTCPServer (int port);
    juce::uint32 KopenTCPClient();
    juce::uint32 KopenUDPServer (int port);
    bool KopenUDPClient (int localPort);
    juce::uint32 KopenURLConnection();

    KTCPLuaServer* KgetTCPServer (juce::uint32 id) const { return tcpServers[id].get(); }
    KTCPLuaClient* KgetTCPClient (juce::uint32 id) const { return tcpClients[id].get(); }
    KUDPLuaServer* KgetUDPServer (juce::uint32 id) const { return udpServers[id].get(); }
    KUDPClient* KgetUDPClient() const noexcept { return udpClient.get(); }
    KURLClientConnection* KgetURLConnection (juce::uint32 id) const { return urlConnections[id].get(); }

    /** Endpoints held: stream servers + stream clients + datagram servers + the datagram
        client + HTTP connections. */
    int KgetNumEndpoints() const;

    // The network notifications: a processor runs no script, so nothing hears them.
    void KluaTCPServerMessageReceived (int, int, const juce::uint8*, int) override {}
    void KluaTCPClientMessageReceived (int, int, const juce::uint8*, int) override {}
    void KluaUDPServerMessageReceived (int, int, const juce::uint8*, int) override {}
    void KluaTCPConnectionCreated (int, int, int) override {}
    void KluaTCPConnectionRemoved (int, int, int) override {}
    void KURLCompleted (int, const juce::String&, bool, int, bool&, const juce::String&) override {}

private:
    // juce::HashMap copies its values, so the owning pointers are shared_ptr held only here.
    template <typename Endpoint>
    using KEndpointTable = juce::HashMap<juce::uint32, std::shared_ptr<Endpoint>>;

    juce::uint32 registryID = 0;
    const juce::String ipAddress;
    KLuaDeviceDriverDefinition* const definition;
    const KDeviceGenericParameterID* const owner;
    const KNetworkContext context;
    KUnique32BitID tcpServerIDs, tcpClientIDs, udpServerIDs, urlConnectionIDs;
    KEndpointTable<KTCPLuaServer> tcpServers { 101 };
    KEndpointTable<KTCPLuaClient> tcpClients { 101 };
    KEndpointTable<KUDPLuaServer> udpServers { 101 };
    KEndpointTable<KURLClientConnection> urlConnections { 101 };
    std::unique_ptr<KUDPClient> udpClient;
    juce::String consoleLog;
    int timerPeriodMs = 0;
    std::atomic<bool> stopping { false };
    juce::String driverScript;
    juce::CriticalSection destructionLock;
    juce::Array<KLuaDeviceDriverListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLuaDeviceDriverProcessor)
};
