#pragma once

#include <juce_core/juce_core.h>

class KTCPProcessor;

/** Everything that wants traffic from a server (services, control-logic blocks). The first
    three calls come from stream servers, the last from datagram servers; each comes on the
    server's delivery thread. `size` is the number of valid bytes at the start of the block,
    which may be larger. A handler sets `result` (0 when handled); no server reads it. The
    defaults ignore the call, so a listener overrides only what its server kind sends. */
class KServerListener
{
public:
    virtual ~KServerListener() = default;

    virtual void KtcpConnectionCreatedHandler (KTCPProcessor* processor, int port) {}
    virtual void KtcpConnectionRemovedHandler (KTCPProcessor* processor, int port) {}
    virtual void KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                                     juce::MemoryBlock& reply, int& replySize, juce::uint8& result) {}
    virtual void KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) {}

    /** The datagram servers call this one, with the dotted address the datagram came from
        (empty when not known); a listener that wants the sender overrides it, the others
        get KudpMessageHandler. */
    virtual void KudpMessageFromHandler (const juce::MemoryBlock& data, int size, const juce::String& sender, juce::uint8& result)
    {
        juce::ignoreUnused (sender);
        KudpMessageHandler (data, size, result);
    }
};

/** How a delivery thread hands a message to its server, which passes it to its listeners. */
class KServerProcessListener
{
public:
    virtual ~KServerProcessListener() = default;

    virtual void KincomingTCPMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                                             juce::MemoryBlock& reply, int& replySize, juce::uint8& result) = 0;
    virtual void KincomingUDPMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) = 0;

    /** The same with the sender's dotted address; by default the sender is dropped. */
    virtual void KincomingUDPMessageFromHandler (const juce::MemoryBlock& data, int size, const juce::String& sender,
                                                 juce::uint8& result)
    {
        juce::ignoreUnused (sender);
        KincomingUDPMessageHandler (data, size, result);
    }
};

/** A service that may veto incoming messages before they are delivered. Datagram servers
    pass kind 0. The filter sets *reject to true to drop the message. */
class KMessageFilterListener
{
public:
    virtual ~KMessageFilterListener() = default;

    virtual void KfilterMessage (int kind, const juce::uint8* data, int size, bool* reject) = 0;
};
