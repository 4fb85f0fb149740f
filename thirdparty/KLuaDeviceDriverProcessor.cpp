/*
 * Opens, numbers and closes the network endpoints of one device address. The numbered kinds follow
 * one pattern: draw a number, make the endpoint, listen to it, and store it in a table that is its
 * only lasting owner. KstopProcessor undoes this kind by kind, and KstopAll adds the flag, the
 * timer and the thread around it. The datagram client stands apart: there is at most one, without
 * a number or a listener.
 */
#include "thirdparty/KLuaDeviceDriverProcessor.h"

#include "net/KTCPLuaClient.h"
#include "net/KTCPLuaServer.h"
#include "net/KUDPClient.h"
#include "net/KUDPLuaServer.h"
#include "net/KURLClientConnection.h"
#include "thirdparty/KLuaDeviceDriverListener.h"

namespace
{
    /** Stops each endpoint of a table (in the table's order), forgets it and gives its number
        back; then empties the table. */
    template <typename Table, typename Stop>
    void luaProcessorEmptyTable (Table& table, KUnique32BitID& ids, const void* owner, Stop stop)
    {
        // Entries stay in the table during the walk, because the iterator does not allow removal.
        for (typename Table::Iterator entry (table); entry.next();)
        {
            if (auto endpoint = entry.getValue())
                stop (*endpoint);
            // Released only after the stop, so a number is not handed out again while its endpoint
            // still runs. It goes back even if the entry holds no endpoint.
            ids.KremoveID (entry.getKey(), owner);
        }
        table.clear(); // the last owner of every endpoint: they are deleted here
    }
}

KLuaDeviceDriverProcessor::KLuaDeviceDriverProcessor (const juce::String& address, KLuaDeviceDriverDefinition* driver,
                                                      const KDeviceGenericParameterID* registeringOwner, const KNetworkContext& networkContext)
    : juce::Thread ("LuaDriverProcessor"), ipAddress (address), definition (driver), owner (registeringOwner), context (networkContext)
{
}

KLuaDeviceDriverProcessor::~KLuaDeviceDriverProcessor()
{
    {
        // The inner scope gives the lock up before the waiting below. After KstopAll the tables
        // are empty and this finds nothing to do.
        const juce::ScopedLock lock (destructionLock);
        KstopProcessor();
    }
    stopTimer();
    // A processor is stopped before it is deleted; one that was not must not outlive its thread.
    stopThread (context.settings.luaProcessorStopWaitMs);
}

void KLuaDeviceDriverProcessor::run()
{
    stopping = false;
}

void KLuaDeviceDriverProcessor::timerCallback()
{
    // JUCE raises an interval below 1 to 1 ms, so a period of 0 must stop the timer and not be
    // passed on.
    if (timerPeriodMs > 0)
        startTimer (timerPeriodMs);
    else
        stopTimer();
}

void KLuaDeviceDriverProcessor::KstopProcessor()
{
    // The class has several bases; this picks the one the servers and clients were given when
    // opened, so that the removal matches.
    auto* networkListener = static_cast<KLuaNetworkListener*> (this);
    const auto serverWait = context.settings.luaServerStopWaitMs;

    luaProcessorEmptyTable (tcpServers, tcpServerIDs, this, [&] (KTCPLuaServer& server)
    {
        // Detached first, so the processor hears nothing of the server's closing.
        server.KremoveListener (networkListener);
        server.KstopServer();
        // The thread has to end before the table is cleared, as that deletes the server it runs
        // on.
        server.stopThread (serverWait);
    });

    luaProcessorEmptyTable (tcpClients, tcpClientIDs, this, [&] (KTCPLuaClient& client)
    {
        // Unlike the servers, a client keeps its listener until its connections and the client
        // itself are stopped.
        client.KstopConnections();
        client.KstopClient();
        client.KremoveListener (networkListener);
    });

    luaProcessorEmptyTable (udpServers, udpServerIDs, this, [&] (KUDPLuaServer& server)
    {
        server.KremoveListener (networkListener);
        server.KstopServer();
        server.stopThread (serverWait);
    });

    if (udpClient != nullptr)
    {
        udpClient->KstopClient();
        // Back to null, which lets KopenUDPClient make a new one.
        udpClient.reset();
    }

    luaProcessorEmptyTable (urlConnections, urlConnectionIDs, this, [&] (KURLClientConnection& connection)
    {
        connection.KstopConnection();
        // HTTP connections report through the other listener base, hence a different cast from the
        // one above.
        connection.KremoveListener (static_cast<KURLConnectionListener*> (this));
    });
}

void KLuaDeviceDriverProcessor::KstopAll()
{
    // Set before anything is closed, so KisStopping already answers true while the endpoints go
    // down.
    stopping = true;
    stopTimer();
    KstopProcessor();
    stopThread (context.settings.luaProcessorStopWaitMs);
}

void KLuaDeviceDriverProcessor::KupdateDriverScript (const juce::String& script)
{
    KstopAll();
    // Replaced only after the wait for the thread, so the string does not change under a running
    // thread.
    driverScript = script;
}

void KLuaDeviceDriverProcessor::KaddListener (KLuaDeviceDriverListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void KLuaDeviceDriverProcessor::KremoveListener (KLuaDeviceDriverListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

int KLuaDeviceDriverProcessor::KgetNumEndpoints() const
{
    // Two stream servers, one stream client and the datagram client make 4; the datagram client
    // counts as 0 or 1.
    return tcpServers.size() + tcpClients.size() + udpServers.size() + (udpClient != nullptr ? 1 : 0) + urlConnections.size();
}

//==============================================================================
juce::uint32 KLuaDeviceDriverProcessor::KopenTCPServer (int port)
{
    // 0 is kept to mean failure and is never stored as a key, so looking up a failed open finds no
    // server.
    const auto id = tcpServerIDs.KgetNextID (this);
    if (id == 0)
        return 0;
    bool ok = false;
    // The constructor reports through ok whether the server can be used.
    auto server = std::make_shared<KTCPLuaServer> ((int) id, port, ok, context);
    if (! ok)
    {
        // The number was drawn before the attempt; without this each failed open would use one up.
        tcpServerIDs.KremoveID (id, this);
        return 0;
    }
    // Listening begins before the thread does, so the first notification is not missed.
    server->KaddListener (this);
    server->startThread();
    // The pointer is moved away here, so every use of server has to come before this line.
    tcpServers.set (id, std::move (server));
    return id;
}

juce::uint32 KLuaDeviceDriverProcessor::KopenTCPClient()
{
    const auto id = tcpClientIDs.KgetNextID (this);
    if (id == 0)
        return 0;
    // No ok flag here: making a client has no failure path, and only a missing number answers 0.
    auto client = std::make_shared<KTCPLuaClient> ((int) id, context);
    client->KaddListener (static_cast<KLuaNetworkListener*> (this));
    client->KstartClient();
    tcpClients.set (id, std::move (client));
    return id;
}

juce::uint32 KLuaDeviceDriverProcessor::KopenUDPServer (int port)
{
    const auto id = udpServerIDs.KgetNextID (this);
    if (id == 0)
        return 0;
    bool ok = false;
    auto server = std::make_shared<KUDPLuaServer> ((int) id, port, ok, context);
    if (! ok)
    {
        udpServerIDs.KremoveID (id, this);
        return 0;
    }
    server->KaddListener (this);
    server->startThread();
    udpServers.set (id, std::move (server));
    return id;
}

bool KLuaDeviceDriverProcessor::KopenUDPClient (int localPort)
{
    // A second call leaves the first client and its port as they are; KstopProcessor has to run
    // before another port can be chosen.
    if (udpClient != nullptr)
        return false;
    udpClient = std::make_unique<KUDPClient> (localPort, context);
    udpClient->KstartClient();
    return true;
}

juce::uint32 KLuaDeviceDriverProcessor::KopenURLConnection()
{
    const auto id = urlConnectionIDs.KgetNextID (this);
    if (id == 0)
        return 0;
    // Takes only the settings, not the whole context, and nothing is started here.
    auto connection = std::make_shared<KURLClientConnection> ((int) id, context.settings);
    connection->KaddListener (this);
    urlConnections.set (id, std::move (connection));
    return id;
}
