#pragma once

#include "tests/support/KNetTestSupport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KTest
{
    /** A device of another maker that speaks a user-defined protocol, on 127.0.0.1: a stream
        port and a datagram port, each cutting nothing but what arrives (stream requests end
        with the request end byte; a datagram is one request). Every request is recorded with
        its arrival time; the first request of each stream connection is its start-up message.
        A request found in the reply table is answered with its reply: on the stream, on the
        same connection; on the datagram port, to the address and port it came from (the
        console's reply server when it sent from there).

        It also writes packed value messages as devices that pack their values send them. */
    class KGenericProtocolDeviceSimulator
    {
    public:
        explicit KGenericProtocolDeviceSimulator (char requestEnd = '\r');
        ~KGenericProtocolDeviceSimulator();

        int KgetTcpPort() const noexcept { return tcp.KgetPort(); }
        int KgetUdpPort() const noexcept { return udp.KgetPort(); }

        /** Answers every later request equal to request (end byte included) with reply. */
        void KsetReply (const std::string& request, const std::string& reply);

        /** Every stream request in arrival order, and the first one of each connection. */
        std::vector<std::string> KgetRequests() const { return tcp.KgetRequests(); }
        std::vector<std::string> KgetStartupMessages() const;
        int KgetAcceptedCount() const { return tcp.KgetAcceptedCount(); }

        /** How often the request came, over the stream and the datagram port together. */
        int KcountRequests (const std::string& request) const;

        /** The milliseconds (of the high-resolution counter) at which the request came, and
            between its consecutive arrivals (both ports). */
        std::vector<double> KgetArrivalTimes (const std::string& request) const;
        std::vector<double> KgetGaps (const std::string& request) const;

        /** The datagrams that came, and the source port of each. */
        std::vector<std::string> KgetDatagrams() const;
        std::vector<int> KgetDatagramSourcePorts() const;

        /** Waits until count requests of that text have come (both ports). */
        bool KwaitForRequestCount (const std::string& request, int count, int timeoutMs = 10000) const;

        /** Sends a datagram from the device's port to the address and port. */
        bool KsendDatagram (const juce::String& address, int port, const std::string& bytes);

        /** A packed value message: the start byte 1 and two bytes the reader skips, the text
            for key slot 0 when not empty (4 to 8 bytes), each byte-slot value (slot 1 to 4) in
            its tag, the value as base-96 digits, the report tag and the end tag. */
        static std::string KmakePackedMessage (const std::string& text, const std::map<int, int>& byteSlots, juce::uint32 value);

    private:
        void krecord (const std::string& request, bool datagram, int sourcePort);
        std::string kreplyTo (const std::string& request) const;
        void krunDatagrams();

        mutable std::mutex mutex;
        std::map<std::string, std::string> replies;
        std::vector<std::pair<std::string, double>> arrivals;
        std::vector<std::string> datagrams;
        std::vector<int> datagramPorts;
        std::vector<std::string> startupMessages;

        KTcpTestServer tcp;
        KUdpTestPeer udp;
        std::atomic<bool> stopping { false };
        std::thread datagramThread;

        JUCE_DECLARE_NON_COPYABLE (KGenericProtocolDeviceSimulator)
    };
}
