#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KServerListener.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include "dsp/KUniqueID.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <unordered_map>

class KTCPServer;

/** The console's own 3rd-party control server, which hands the commands of its clients to
    its listeners. One object for the whole run, made on first use; its thread is "Pembra 3rd
    Party Control Service". Nothing in the console starts it; KstartControlServer does, with
    the server it owns. The start and the stop belong to the message thread; the
    listener list may change on any thread while commands are delivered. */
class KPembra3rdPartyControlService : public KDeviceService,
                                      public KServerListener
{
public:
    static KPembra3rdPartyControlService& KgetInstance();

    ~KPembra3rdPartyControlService() override;

    /** A connection of the server: gets the next free connection ID (released IDs first),
        which is stored in the processor, and is announced to every listener, the last added
        first. A processor already known, or an ID already in the table, is logged and
        ignored. Server threads; serialised on the service lock. */
    void KtcpConnectionCreatedHandler (KTCPProcessor* processor, int port) override;

    /** Releases the processor's ID and tells every listener; an unknown connection is
        logged. */
    void KtcpConnectionRemovedHandler (KTCPProcessor* processor, int port) override;

    /** Hands the message to every listener, the last added first, with one shared reply
        buffer of kReplyCapacity bytes; what the last one left there is the reply (empty when
        no listener wrote). A reported length above the capacity is logged and leaves the
        reply unchanged. Runs on the connection's thread without the service lock. */
    void KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                             juce::MemoryBlock& reply, int& replySize, juce::uint8& result) override;

    /** The reply buffer the listeners share. */
    static constexpr int kReplyCapacity = 1024;

    /** Forgets every connection and releases its ID. For the owner of the server after
        KTCPServer::KstopServer, which deletes the connections without removal notices: the
        table would otherwise keep processors that are gone. */
    void KclearConnections();

    /** Connections in the table. */
    int KgetConnectionCount() const;

    /** Stops a server it runs, then listens on the port (0 lets the system choose) with a
        3rd-party control server of its own, the service its listener, and starts the
        server's and the service's threads. False, with a level-1 line and nothing running,
        when the port cannot be listened on. */
    bool KstartControlServer (int port);

    /** Stops and deletes the server it runs, forgets its connections and stops the service
        thread; nothing when none runs. Also done when the service goes. */
    void KstopControlServer();

    /** The server it runs; null when none. */
    KTCPServer* KgetControlServer() const noexcept { return controlServer.get(); }

    void KaddControlCommandListener (KPembra3rdPartyControlCommandListener* listener) { commandListeners.Kadd (listener); }
    void KremoveControlCommandListener (KPembra3rdPartyControlCommandListener* listener) { commandListeners.Kremove (listener); }

private:
    KPembra3rdPartyControlService();

    KConcurrentListenerList<KPembra3rdPartyControlCommandListener> commandListeners;

    // Guards the ID allocator, the table and the listener calls of the connection handlers.
    mutable juce::CriticalSection lock;
    KUnique32BitID connectionIDs;
    std::unordered_map<juce::uint32, KTCPProcessor*> connections;

    // The server of KstartControlServer; the connections above are its processors.
    std::unique_ptr<KTCPServer> controlServer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembra3rdPartyControlService)
};
