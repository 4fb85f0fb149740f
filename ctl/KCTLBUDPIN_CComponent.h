#pragma once

#include "ctl/KCTLNetworkBlockComponent.h"
#include "net/KServerListener.h"

#include <memory>

class KUDPControllerServer;

/** The UDP server block (object type 800003, "BUDPIN_C"): one byte-stream output. Run
    time: receives on the UDP port of parameter 1, every datagram one message, and publishes
    the messages on its output one per pass. Report: "Received Bytes" (parameter 0).

    Threads: datagrams come on the server's delivery threads and only touch the queue; the
    rest is run-time state under the process lock. */
class KCTLBUDPIN_CComponent : public KCTLNetworkBlockComponent,
                              public KServerListener
{
public:
    static constexpr juce::uint8 kReceivedParameter = 0;
    static constexpr juce::uint8 kPortParameter = 1;

    /** The port of an idle block. */
    static constexpr int kIdlePort = 1024;

    KCTLBUDPIN_CComponent();

    /** Releases first. */
    ~KCTLBUDPIN_CComponent() override;

    /** Releases, builds the target and reads the port. A port above 0 gets a server, whose
        failure logs "...Error setting up UDP Server Port : <port>" and leaves the block idle
        without value updated; a port of 0 or less runs without one. Otherwise sets value
        updated. */
    void KinitializeProcessControl() override;

    /** Stops and deletes the server, frees the queue and the last received bytes; port 1024. */
    void KreleaseProcessControl() override;

    /** A queued message. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    /** Publishes one received message; clears value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Queues the datagram. */
    void KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override;

    int KgetPort() const;
    juce::MemoryBlock KgetLastReceivedBytes() const;

    /** The running server; null while idle. */
    KUDPControllerServer* KgetServer() const noexcept { return server.get(); }

private:
    juce::String rxTarget;
    juce::MemoryBlock lastReceived;
    int port = kIdlePort;
    std::unique_ptr<KUDPControllerServer> server;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBUDPIN_CComponent)
};
