#pragma once

#include "ctl/KCTLNetworkBlockComponent.h"
#include "dsp/KUniqueID.h"
#include "net/KServerListener.h"

#include <map>
#include <memory>

class KTCPControllerProcessor;
class KTCPServer;

/** The TCP server block (object type 800002, "BTCPIN_C"): byte-stream input "Tx", output
    "Rx". Run time: listens on the TCP port of parameter 2 with the controller framing (every
    read is one message), gives each accepted connection an ID, queues what the connections
    send and publishes it on Rx one message per pass; Tx bytes go to every connection, or with
    send mode 1 (parameter 3) only to the connection that sent last. Parameter 4 is the
    connection time-out (0 "10 sec", 1 "1 min", 2 "5 min", 3 "Never"). Reports: "Transmitted
    Bytes" (parameter 0) and "Received Bytes" (parameter 1).

    Threads: connections are announced on the server's accept thread and removed on the
    tick; messages come on the connections' threads. The connections map and the IDs have a
    lock of their own, the queue and the last sender the queue lock; the rest is run-time
    state under the process lock. */
class KCTLBTCPIN_CComponent : public KCTLNetworkBlockComponent,
                              public KServerListener
{
public:
    static constexpr juce::uint8 kTransmittedParameter = 0;
    static constexpr juce::uint8 kReceivedParameter = 1;
    static constexpr juce::uint8 kPortParameter = 2;
    static constexpr juce::uint8 kSendModeParameter = 3;
    static constexpr juce::uint8 kTimeoutParameter = 4;

    /** The port of an idle block. */
    static constexpr int kIdlePort = 1024;

    KCTLBTCPIN_CComponent();

    /** Releases first. */
    ~KCTLBTCPIN_CComponent() override;

    /** Releases, builds the targets and reads port, send mode and time-out. A port above 0
        gets a server, whose failure logs "...Error setting up TCP Server Port : <port>" and
        leaves the block idle without value updated; a port of 0 or less runs without one.
        Otherwise sets value updated. */
    void KinitializeProcessControl() override;

    /** Stops and deletes the server, frees the queue and the last sent bytes, forgets every
        connection; port 1024, send-to-all off, no last sender. */
    void KreleaseProcessControl() override;

    /** A queued message, or input 0 updated. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    /** Sends and reports input 0 when present and updated, then publishes one received
        message on Rx; clears value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 only: 3 send mode ("0" to all), 4 time-out (applied to a running server at
        once); then value updated. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    // --- the server's listener ---

    void KtcpConnectionCreatedHandler (KTCPProcessor* processor, int port) override;
    void KtcpConnectionRemovedHandler (KTCPProcessor* processor, int port) override;

    /** Queues the message and remembers its connection as the last sender; no reply. */
    void KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size, juce::MemoryBlock& reply, int& replySize,
                             juce::uint8& result) override;

    // --- state ---

    int KgetPort() const;
    bool KisSendToAll() const;
    int KgetConnectionTimeout() const;
    int KgetLastSender() const;
    juce::MemoryBlock KgetLastSentBytes() const;
    juce::MemoryBlock KgetLastReceivedBytes() const;

    /** Connections that hold an ID. */
    int KgetConnectionCount() const;

    /** The running server; null while idle. */
    KTCPServer* KgetServer() const noexcept { return server.get(); }

    /** The time-out of a parameter 4 value: 10000, 60000, 300000 or 0 ms for 0 to 3; other
        values leave current unchanged. */
    static int KtimeoutForSetting (int setting, int current) noexcept;

private:
    void ksend (const juce::MemoryBlock& bytes);
    void kforgetConnections();

    juce::String txTarget;
    juce::String rxTarget;
    juce::MemoryBlock lastSent;
    juce::MemoryBlock lastReceived;
    int port = kIdlePort;
    bool sendToAll = false;
    int connectionTimeout = 10000;
    int lastSender = -1; // queue lock
    std::unique_ptr<KTCPServer> server;

    // Guards the IDs and the map: the server writes them on its threads, processing reads.
    mutable juce::CriticalSection connectionLock;
    KUnique32BitID connectionIDs;
    std::map<juce::uint32, KTCPControllerProcessor*> connections; // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBTCPIN_CComponent)
};
