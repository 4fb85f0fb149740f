#pragma once

#include "ctl/KCTLNetworkBlockComponent.h"
#include "net/KServerListener.h"

#include <memory>

class KUDPControllerServer;

/** The UDP server + sender block (object type 800007, "BUDPIO_C"): byte-stream input "Tx",
    output "Rx". Run time: receives on the local port of parameter 4, every datagram one
    message, published on Rx one per pass; Tx bytes go from that same socket to the remote
    address and port of parameters 2 and 3. Reports: "Transmitted Bytes" (parameter 0) and
    "Received Bytes" (parameter 1).

    Threads: datagrams come on the server's delivery threads and only touch the queue; the
    rest is run-time state under the process lock. */
class KCTLBUDPIO_CComponent : public KCTLNetworkBlockComponent,
                              public KServerListener
{
public:
    static constexpr juce::uint8 kTransmittedParameter = 0;
    static constexpr juce::uint8 kReceivedParameter = 1;
    static constexpr juce::uint8 kRemoteAddressParameter = 2;
    static constexpr juce::uint8 kRemotePortParameter = 3;
    static constexpr juce::uint8 kLocalPortParameter = 4;

    /** The remote port of an idle block. */
    static constexpr int kIdleRemotePort = 1024;

    KCTLBUDPIO_CComponent();

    /** Releases first. */
    ~KCTLBUDPIO_CComponent() override;

    /** Releases, builds the targets and reads the remote address and port and the local port.
        A local port above 0 gets a server, whose failure logs "...Error setting up UDP Server
        Port : <port>" and leaves the block idle without value updated; a local port of 0 or
        less runs without one (and sends nothing). Otherwise sets value updated. */
    void KinitializeProcessControl() override;

    /** Stops and deletes the server, frees the queue and both byte buffers, empties the Tx
        target and the remote address; remote port 1024, local port 0. */
    void KreleaseProcessControl() override;

    /** A queued message, else the frame's rule. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    /** Reports and sends input 0 when present and updated (a send failure logs the remote),
        then publishes one received message on Rx; clears value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Queues the datagram. */
    void KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override;

    juce::String KgetRemoteAddress() const;
    int KgetRemotePort() const;
    int KgetLocalPort() const;
    juce::MemoryBlock KgetLastSentBytes() const;
    juce::MemoryBlock KgetLastReceivedBytes() const;

    /** The running server; null while idle. */
    KUDPControllerServer* KgetServer() const noexcept { return server.get(); }

private:
    juce::String txTarget;
    juce::String rxTarget;
    juce::MemoryBlock lastSent;
    juce::MemoryBlock lastReceived;
    juce::String remoteAddress;
    int remotePort = kIdleRemotePort;
    int localPort = 0;
    std::unique_ptr<KUDPControllerServer> server;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBUDPIO_CComponent)
};
