#pragma once

#include "tests/support/KNetTestSupport.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace KTest
{
    /** An IP-to-serial adapter on a loopback address of its own, written from the wire
        format: a 40-byte discovery request (the digits 0 to 9 four times over) makes it send
        its 35-byte announcement; a 40-byte configuration request that starts with its MAC
        address is applied (network block at request offset 12, adapter ID at 33, ID type at
        35, subnet mask at 36) and the announcement sent again. Announcements go back to the
        sender (unicast) or, when told, to the announce address at the adapter port. Every
        datagram received is recorded. */
    class KVarlinkAdapterSimulator
    {
    public:
        using Bytes = std::vector<juce::uint8>;
        using MAC = std::array<juce::uint8, 6>;

        /** The announcement's layout: MAC 0..5, version 6, network block 7..27 (target IP,
            target port, adapter IP, device port, gateway, mode, baud rate 24 bits, serial
            parameters), adapter ID 28..29, ID type 30, subnet mask 31..34. Addresses d, c, b,
            a; numbers little-endian. */
        static constexpr int kAnnouncementSize = 35;
        static constexpr int kRequestSize = 40;

        /** adapterPort: where it listens and where a broadcast answer goes. announceAddress:
            empty for unicast answers to the sender. */
        KVarlinkAdapterSimulator (MAC mac, int adapterPort, const juce::String& announceAddress = {});
        ~KVarlinkAdapterSimulator();

        bool KisRunning() const noexcept { return socket.KisBound(); }
        const juce::String& KgetAddress() const noexcept { return address; }

        /** The announcement it sends now. */
        Bytes KgetAnnouncement() const;

        /** Every datagram received, in order. */
        std::vector<Bytes> KgetDatagrams() const;
        bool KwaitForDatagrams (int count, int timeoutMs = 5000) const;

        /** Configuration requests applied so far. */
        int KgetAppliedCount() const;

        /** The discovery request as it travels. */
        static Bytes KdiscoveryRequest();

    private:
        void kreceive();
        void kannounce (const juce::String& sender, int senderPort);

        const juce::String address;
        const int adapterPort;
        const juce::String announceAddress;
        KUdpTestPeer socket;

        mutable std::mutex mutex;
        Bytes announcement;
        std::vector<Bytes> datagrams;
        int applied = 0;

        std::atomic<bool> stopping { false };
        std::thread receiver;

        JUCE_DECLARE_NON_COPYABLE (KVarlinkAdapterSimulator)
    };
}
