#pragma once

#include "net/KUDPServer.h"

/** The datagram servers of the device families and the control-logic blocks. Each adds to
    KUDPServer its receive loop: how datagrams are read, cut into messages and checked before
    the delivery threads hand them to the listeners. A server whose bind failed logs that it
    cannot run, and its thread ends at once. */

/** The text protocol's discovery port (fixed, from the settings; the port argument is not
    used). Every message from ESC to CR of a datagram is delivered; bytes before an ESC, and
    a message that the datagram ends before its CR, are dropped. A message never spans two
    datagrams. */
class KUDPPembraServer : public KUDPServer
{
public:
    KUDPPembraServer (int unusedPort, bool& ok, const KNetworkContext& context = {});
    ~KUDPPembraServer() override;

    void run() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPPembraServer)
};

/** A binary-protocol port. A datagram is one message: 0x04, the big-endian length L, and
    the closing 0x05 at L + 1; the first L + 2 bytes are delivered and any further bytes
    ignored. A datagram that does not start with 0x04, or is shorter than its length says,
    or does not end where it says, is logged (level 4) and dropped. With filtering on, the
    filters may drop a message silently. */
class KUDPCalvoriaServer : public KUDPServer
{
public:
    KUDPCalvoriaServer (int port, bool& ok, const KNetworkContext& context = {});
    ~KUDPCalvoriaServer() override;

    void run() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPCalvoriaServer)
};

/** The IP-to-serial adapter's port (fixed, from the settings; the port argument is not
    used). Only a datagram of exactly 35 bytes, the adapter's configuration packet, is
    delivered; any other is dropped silently. Its socket may send broadcasts: the adapter
    service sends from it, so that one socket alone holds the adapter port and unicast answers
    reach the server. */
class KUDPVarlinkServer : public KUDPServer
{
public:
    /** The size of the adapter's configuration packet. */
    static constexpr int kPacketSize = 35;

    KUDPVarlinkServer (int unusedPort, bool& ok, const KNetworkContext& context = {});
    ~KUDPVarlinkServer() override;

    void run() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPVarlinkServer)
};

/** The port of a control-logic UDP block: every datagram (up to 1024 bytes) is one
    message. */
class KUDPControllerServer : public KUDPServer
{
public:
    KUDPControllerServer (int port, bool& ok, const KNetworkContext& context = {});
    ~KUDPControllerServer() override;

    /** As KUDPServer::KsendMessage, with this class's log texts. */
    bool KsendMessage (const juce::String& address, int port, const void* data, int size);

    void run() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPControllerServer)
};
