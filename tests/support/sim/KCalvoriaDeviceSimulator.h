#pragma once

#include "tests/support/KNetTestSupport.h"
#include "tests/support/sim/KSimulatorSupport.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KTest
{
    /** A device of the binary protocol on a loopback address of its own, written from the
        wire format: a frame is 0x04, the big-endian length L of bytes 1 to L, the checksum
        (low byte of the sum of bytes 1 to L without byte 3), the transport marker, source and
        destination MAC, payload type, result code, the payload and 0x05 at L + 1; a CPU
        payload starts with three big-endian words (command, second, third).

        On its datagram port (10002 by default) it records every datagram and answers a
        device-information request (CPU 0x000E) with its 0x800E block, sent to the requester's
        address at the console's information port. On its request port (10001 by default) it
        answers every CPU request with the same three words and a result code that the test
        sets, busy (0x14) first as many times as asked. Scripted faults change the next
        answers. */
    class KCalvoriaDeviceSimulator
    {
    public:
        using Bytes = std::vector<juce::uint8>;
        using MAC = std::array<juce::uint8, 6>;

        static constexpr juce::uint8 kBusy = 0x14;

        struct Identity
        {
            MAC mac { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
            std::string model = "CV-DSP8";
            std::string name = "Simulated Calvoria";
            std::string version = "3.2.1";
            std::string password = "pw123";
            std::array<juce::uint8, 4> ipAddress {};  ///< all zero: the device's own loopback address
            std::array<juce::uint8, 4> gateway {};
            std::array<juce::uint8, 4> subnetMask { 255, 255, 255, 255 };
            bool dhcp = false;
        };

        struct Ports
        {
            int datagramPort = 10002;
            int requestPort = 10001;
            int consoleInfoPort = 10002; ///< where the 0x800E answer goes
        };

        KCalvoriaDeviceSimulator (Identity identity, Ports ports);
        explicit KCalvoriaDeviceSimulator (Ports ports);
        ~KCalvoriaDeviceSimulator();

        bool KisRunning() const;
        const juce::String& KgetAddress() const noexcept { return address; }

        /** Every datagram received, in order. */
        std::vector<Bytes> KgetDatagrams() const;
        bool KwaitForDatagrams (int count, int timeoutMs = 5000) const;

        /** Every request frame received on the request port, in order. */
        std::vector<Bytes> KgetRequests() const;

        /** The result code of the next answers, after busy answers to the next busyCount. */
        void KsetResultCode (juce::uint8 code, int busyCount = 0);

        KSimFaultScript& Kfaults() noexcept { return faults; }

        /** The device's answer to an information request of the console with that MAC. */
        Bytes KdeviceInfoFrame (const MAC& console) const;

        /** Its answer to a CPU request frame, with the result code given. */
        Bytes KreplyFrame (const Bytes& request, juce::uint8 resultCode) const;

        /** A whole frame: header fields, payload, length, checksum and end byte. */
        static Bytes KbuildFrame (juce::uint8 marker, const MAC& source, const MAC& destination, juce::uint8 payloadType,
                                  juce::uint8 resultCode, const Bytes& payload);

        /** Whether the bytes are one whole frame with a right checksum. */
        static bool KisValidFrame (const Bytes& frame);

        /** The CPU command word of a frame of payload type 1; -1 otherwise. */
        static int KcpuCommandOf (const Bytes& frame);

    private:
        void kreceiveDatagrams();
        void kanswerRequest (KTcpTestServer::Connection& connection, const std::string& request);

        const juce::String address;
        const Identity identity;
        const Ports ports;
        KSimFaultScript faults;

        KUdpTestPeer datagramSocket;
        std::unique_ptr<KTcpTestServer> requestServer;

        mutable std::mutex mutex;
        std::vector<Bytes> datagrams;
        juce::uint8 resultCode = 0;
        int busyLeft = 0;

        std::atomic<bool> stopping { false };
        std::thread receiver;

        JUCE_DECLARE_NON_COPYABLE (KCalvoriaDeviceSimulator)
    };
}
