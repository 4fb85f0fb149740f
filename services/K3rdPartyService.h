#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include <juce_core/juce_core.h>

#include <memory>

class KDSP3rdPartyParameterID;
class KTCPClient;
class KUDPClient;

/** The service that writes and reads parameters of 3rd-party devices as raw bytes over TCP
    and UDP. One object for the whole run, made on first use; its thread is "3rd Party Network
    Service".

    The console starts it with KstartClients and KstartServiceThread and stops it with
    KstopServiceThread and KstopClients. Start and stop calls belong to the message thread; the
    listener list may change on any thread while messages are delivered. */
class K3rdPartyService : public KDeviceService
{
public:
    static K3rdPartyService& KgetInstance();

    ~K3rdPartyService() override;

    /** Stops the clients, then makes the TCP client (idle limit 100 ms, so that a device's
        connection does not outlive its short exchanges) and the UDP client, each registered
        with the network timer and running. */
    void KstartClients();

    /** Stops and deletes both clients. Always true. */
    bool KstopClients();

    /** One exchange over the TCP client: the command, then a reply read into the block (its
        size is the capacity; a terminator ends it early when asked for); the connection is
        closed when idle unless keep is set. On success the block holds the reply bytes (none
        for an empty reply). False, with a level-1 line and the block emptied, without a
        client or when the exchange fails. */
    bool ktcpSendCommandAndGetReply (const juce::String& ip, int port, bool keep, const juce::MemoryBlock& command,
                                     juce::MemoryBlock& reply, bool useTerminator, juce::uint8 terminator);

    /** One datagram to ip:port from the UDP client's own port; false, with a level-1 line,
        without a client or when the send fails. */
    bool kudpSendCommand (const juce::String& ip, int port, const juce::MemoryBlock& command);

    /** Writes the command to the parameter's device over its transport, awaiting no reply.
        False, with a level-1 line, for no parameter, a missing client, a failed send or a
        transport other than TCP and UDP. */
    bool KsendDSPWriteCommand (const KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& command);

    /** Sends a read command over TCP, reads the reply into a copy of the parameter's expected
        reply, has the parameter check it and take the value, then hands (parameter, reply) to
        every listener, the last added first. False, with a level-1 line, for no parameter, a
        transport other than TCP, no client, a failed exchange or a reply that does not
        match. */
    bool KsendDSPReadCommand (const KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& command, int& value);

    /** A test write from the editing screens. The command is kept as the parameter's test
        command; over TCP the reply, when the parameter ends its messages with a delimiter,
        is read into the test reply (room for at least 100 bytes), otherwise the test reply is
        emptied and no reply awaited; the connection is closed when idle. False, with a
        level-1 line, for no parameter, a missing client or a failed send, and for a
        transport other than TCP and UDP. The value is not used. */
    bool KsendDSPTestWriteCommand (KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& command, int value);

    /** A test read from the editing screens: as KsendDSPReadCommand, with the connection
        closed when idle, the command kept as the test command and the reply as the test
        reply whatever its check gives; true once the exchange worked. No listener is
        called. */
    bool KsendDSPTestReadCommand (KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& command, int& value);

    /** Whether the parameter's device takes a TCP connection: a valid IPv4 address other
        than 0.0.0.0, a port of 1 to 65535, a TCP client, and a connect that succeeds. Opens
        no socket when the address or port is not usable. */
    bool KtestDeviceConnection (const KDSP3rdPartyParameterID* parameter);

    void KaddDSPServiceListener (K3rdPartyDSPServiceListener* listener) { dspListeners.Kadd (listener); }
    void KremoveDSPServiceListener (K3rdPartyDSPServiceListener* listener) { dspListeners.Kremove (listener); }

    bool KhasClients() const { return tcpClient.KisSet() || udpClient.KisSet(); }
    bool KhasTCPClient() const { return tcpClient.KisSet(); }
    /** The client held for the caller until the handle goes; empty when none runs. */
    KRetirableSlot<KTCPClient>::Handle KgetTCPClient() const { return tcpClient.Kget(); }

private:
    K3rdPartyService();

    /** The room a test write gives the reply of a device that ends its messages. */
    static constexpr int kTestReplyRoom = 100;

    // Proxy commands reach the clients while the message thread stops or restarts the
    // service: through handles, never bare pointers.
    KRetirableSlot<KTCPClient> tcpClient;
    KRetirableSlot<KUDPClient> udpClient;
    KConcurrentListenerList<K3rdPartyDSPServiceListener> dspListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K3rdPartyService)
};
