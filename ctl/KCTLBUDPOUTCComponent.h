#pragma once

#include "ctl/KCTLNetworkBlockComponent.h"

#include <memory>

class KUDPClient;

/** The UDP sender block (object type 800005, "BUDPOUTC"): one byte-stream input. Run time:
    every present and updated input goes as one datagram to the address and remote port of
    parameters 1 and 2, from the local port of parameter 3 (0: one the system chooses).
    Report: "Transmitted Bytes" (parameter 0).

    Run-time state under the process lock. */
class KCTLBUDPOUTCComponent : public KCTLNetworkBlockComponent
{
public:
    static constexpr juce::uint8 kTransmittedParameter = 0;
    static constexpr juce::uint8 kAddressParameter = 1;
    static constexpr juce::uint8 kRemotePortParameter = 2;
    static constexpr juce::uint8 kLocalPortParameter = 3;

    /** The remote port of an idle block. */
    static constexpr int kIdleRemotePort = 1024;

    KCTLBUDPOUTCComponent();

    /** Releases first. */
    ~KCTLBUDPOUTCComponent() override;

    /** Releases, builds the target and reads address and ports. An empty address or a
        remote port below 1 logs "...Empty IP address or invalid port. Port : <port>" and
        leaves the block idle without value updated; otherwise a client is made and started
        and value updated set. */
    void KinitializeProcessControl() override;

    /** Stops and deletes the client and frees the last sent bytes; remote port 1024, local
        port 0. The address stays. */
    void KreleaseProcessControl() override;

    /** Reports and sends input 0 when present and updated; a send failure logs the remote.
        Clears value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    juce::String KgetAddress() const;
    int KgetRemotePort() const;
    int KgetLocalPort() const;
    juce::MemoryBlock KgetLastSentBytes() const;

    /** Whether a client runs. */
    bool KisRunning() const;

private:
    juce::String txTarget;
    juce::MemoryBlock lastSent;
    juce::String address;
    int remotePort = kIdleRemotePort;
    int localPort = 0;
    std::unique_ptr<KUDPClient> client;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBUDPOUTCComponent)
};
