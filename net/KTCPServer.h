#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KNetworkContext.h"
#include "net/KNetworkTimerListener.h"
#include "net/KServerListener.h"
#include "net/KTCPProcessor.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/** A stream server: listens on one port on all local addresses, accepts connections on its
    own thread ("TCP Server Thread :<port>") and gives each one a KTCPProcessor thread of the
    kind its processor type names (0 binary protocol, 1 text protocol, 4 control logic,
    5 text protocol in 3rd-party control form; any other value is taken as 0).

    Listeners hear of every connection made (before its thread starts, so that they can give
    it an ID) and removed, and get every message on the connection's thread. On the tick a
    connection that has stopped (the peer closed it) is removed, and one that stayed silent
    for longer than the idle limit (10000 ms from construction) is stopped and removed; the
    processor then goes to the clean-up manager, which deletes it.

    The owner makes the server, adds its listeners and starts the thread when `ok` came back
    true; at the end it calls KstopServer, stops the thread and deletes the server. */
class KTCPServer : public juce::Thread,
                   public KServerProcessListener,
                   public KNetworkTimerListener
{
public:
    /** Processor types. */
    static constexpr int kBinaryProtocol = 0;
    static constexpr int kTextProtocol = 1;
    static constexpr int kController = 4;
    static constexpr int kTextProtocol3rdPartyControl = 5;

    /** Listens on the port (0 lets the system choose; see KgetPort), trying three times the
        listen retry wait (1000 ms) apart, and sets ok. Does not start the thread. */
    KTCPServer (int port, int processorType, bool& ok, const KNetworkContext& context = {});

    /** Stops and deletes any processor still held and the thread if it still runs, and
        closes the listening socket. */
    ~KTCPServer() override;

    /** The accept loop. */
    void run() override;

    /** Makes the processor of the server's type for an accepted connection, announces it to
        the listeners and adds it to the list; null when none could be made. On the accept
        thread; the caller starts the processor's thread. */
    virtual KTCPProcessor* KcreateProcessor (std::unique_ptr<juce::StreamingSocket> socket);

    /** Removes the processor from the list, announces the removal and hands the processor to
        the clean-up manager. Does nothing for a processor not in the list. */
    virtual void kremoveProcessor (KTCPProcessor* processor);

    /** Sends through the first connection with this ID; false when there is none or the send
        fails. */
    bool KsendMessageToConnection (int connectionID, const void* data, int size);

    /** Sends through every connection: true when every send succeeded, and when there is no
        connection; false with a log line when the server is not listening. */
    bool KsendMessageToAllConnections (const void* data, int size);

    /** Stops and deletes every connection (without removal notices) and ends the accept loop.
        Logs and does nothing else when the server is not listening. */
    void KstopServer();

    /** Listener lists may change on any thread while the server runs; once a removal has
        returned, the listener is not called again (see KConcurrentListenerList). Null and
        duplicates are ignored. */
    void KaddServerListener (KServerListener* listener);
    void KremoveServerListener (KServerListener* listener);

    /** Milliseconds of silence after which a connection is dropped; 0 or less never. */
    void KsetProcessorIdleLimit (int milliseconds) noexcept { idleLimit = milliseconds; }

    /** Calls every listener's KtcpMessageHandler, the last added first; the reply they leave
        is what the processor writes back. */
    void KincomingTCPMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                                     juce::MemoryBlock& reply, int& replySize, juce::uint8& result) override;

    /** A stream server has no datagrams: logs and drops the message. */
    void KincomingUDPMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override;

    /** Ages the connections. */
    void KnetworkTimerCallback() override;

    /** The listening port (the one the system chose for port 0); the port given when not
        listening. */
    int KgetPort() const noexcept { return port; }

    bool KisListening() const noexcept { return listener != nullptr; }

    int KgetProcessorCount() const;

protected:
    const KNetworkContext& KgetContext() const noexcept { return context; }
    int KgetProcessorType() const noexcept { return processorType; }

private:
    const KNetworkContext context;
    int port;
    std::unique_ptr<juce::StreamingSocket> listener;
    const int processorType;
    KConcurrentListenerList<KServerListener> listeners;
    std::atomic<int> idleLimit;

    // Guards the processor list and the stop flags.
    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<KTCPProcessor>> processors;
    std::atomic<bool> stopRequested { true };
    bool stopCalled = false;

    std::unique_ptr<KTCPProcessor> kmakeProcessor (std::unique_ptr<juce::StreamingSocket> socket);
    std::unique_ptr<KTCPProcessor> ktakeProcessor (KTCPProcessor* processor);
    void kannounceRemoval (std::unique_ptr<KTCPProcessor> processor);
    void kacceptNext();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPServer)
};
