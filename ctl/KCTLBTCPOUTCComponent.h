#pragma once

#include "ctl/KCTLNetworkBlockComponent.h"
#include "net/KGenericProtocolListener.h"

#include <memory>

class KTCPControllerClient;

/** The TCP client block (object type 800004, "BTCPOUTC"): byte-stream input "Tx", output
    "Rx", logic outputs "Connecting" and "Connected". Run time: every present and updated
    input is written to the address and port of parameters 4 and 5, opening the connection
    when there is none; what the remote sends back (every read one message) is published on
    Rx one message per pass. Parameter 6 keeps the connection (1) or lets it close when idle
    (0). Reports: "Transmitted Bytes", "Received Bytes", "Connecting", "Connected"
    (parameters 0 to 3).

    Threads: messages come on the connection's thread and only touch the queue; the rest is
    run-time state under the process lock. */
class KCTLBTCPOUTCComponent : public KCTLNetworkBlockComponent,
                              public KGenericProtocolListener
{
public:
    static constexpr juce::uint8 kTransmittedParameter = 0;
    static constexpr juce::uint8 kReceivedParameter = 1;
    static constexpr juce::uint8 kConnectingParameter = 2;
    static constexpr juce::uint8 kConnectedParameter = 3;
    static constexpr juce::uint8 kAddressParameter = 4;
    static constexpr juce::uint8 kPortParameter = 5;
    static constexpr juce::uint8 kKeepConnectedParameter = 6;

    /** The outputs. */
    static constexpr int kRxOutput = 0;
    static constexpr int kConnectingOutput = 1;
    static constexpr int kConnectedOutput = 2;

    /** The port of an idle block. */
    static constexpr int kIdlePort = 1024;

    KCTLBTCPOUTCComponent();

    /** Releases first. */
    ~KCTLBTCPOUTCComponent() override;

    /** Releases, builds the four targets and reads address, port and keep-connected. An empty
        address or a port below 1 logs "...Empty IP address or invalid port. Port : <port>"
        and leaves the block idle without value updated; otherwise a client is made and
        started and value updated set. */
    void KinitializeProcessControl() override;

    /** Drops the client's connections, stops and deletes it, frees the queue and both byte
        buffers, empties the targets and the address; both states false, port 1024. */
    void KreleaseProcessControl() override;

    /** Always: every pass looks at the connection. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    /** Publishes one received message on Rx; writes input 0 when present and updated; then
        publishes "Connecting" (this pass opened the connection) and "Connected" when they
        changed. Clears value updated and logs the pass. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Queues a stream message (transport 0); datagrams are not the block's. */
    void KprocessGenericMessage (int transport, const juce::String& address, int port, const juce::uint8* data,
                                 int size) override;

    /** Whether the client holds a connection to the block's remote whose socket is
        connected; none is opened. */
    bool KisConnected();

    juce::String KgetAddress() const;
    int KgetPort() const;
    bool KisKeepConnected() const;
    bool KgetConnectingState() const;
    bool KgetConnectedState() const;
    juce::MemoryBlock KgetLastSentBytes() const;
    juce::MemoryBlock KgetLastReceivedBytes() const;

    /** The running client; null while idle. */
    KTCPControllerClient* KgetClient() const noexcept { return client.get(); }

private:
    juce::String txTarget;
    juce::String rxTarget;
    juce::String connectingTarget;
    juce::String connectedTarget;
    juce::MemoryBlock lastSent;
    juce::MemoryBlock lastReceived;
    bool connecting = false;
    bool connected = false;
    juce::String address;
    int port = kIdlePort;
    bool keepConnected = false;
    std::unique_ptr<KTCPControllerClient> client;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBTCPOUTCComponent)
};
