#pragma once

#include "tests/support/KNetTestSupport.h"
#include "tests/support/sim/KSimulatorSupport.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <map>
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
        device-information request (CPU 0x000E) with its 0x800E block and a UDP test (0x0037)
        with 0x8037, each sent to the requester's address at the console's information port. On its request port (10001 by default) it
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
            /// What its information block reports; four digits, as the console has a unit's
            /// password typed (empty: a unit without a password)
            std::string password = "2468";
            std::array<juce::uint8, 4> ipAddress {};  ///< all zero: the device's own loopback address
            std::array<juce::uint8, 4> gateway {};
            std::array<juce::uint8, 4> subnetMask { 255, 255, 255, 255 };
            bool dhcp = false;

            /** A Dante interface of the unit, as its information block reports it. */
            struct DanteInterface
            {
                std::array<juce::uint8, 4> ipAddress {};
                std::array<juce::uint8, 4> gateway {};
                std::array<juce::uint8, 4> subnetMask {};
                bool dhcp = false;
            };

            /// Its first and second Dante interface; all zero for a unit without Dante.
            std::array<DanteInterface, 2> dante {};
        };

        struct Ports
        {
            int datagramPort = 10002;
            int requestPort = 10001;
            int consoleInfoPort = 10002; ///< where the 0x800E answer goes
            /** Also listens where broadcasts to the datagram port arrive on loopback. Only
                for a test of broadcasts: the fixed ports are shared with every other test
                process, whose broadcasts would then reach this unit as well. */
            bool hearsBroadcasts = false;
        };

        KCalvoriaDeviceSimulator (Identity identity, Ports ports);
        explicit KCalvoriaDeviceSimulator (Ports ports);
        ~KCalvoriaDeviceSimulator();

        bool KisRunning() const;
        const juce::String& KgetAddress() const noexcept { return address; }
        const Identity& KgetIdentity() const noexcept { return identity; }

        /** The unit as a failure message names it: its model, "name" and address. */
        juce::String KdescribeUnit() const;

        /** Every datagram received, in order. */
        std::vector<Bytes> KgetDatagrams() const;
        bool KwaitForDatagrams (int count, int timeoutMs = 5000) const;

        /** Every request frame received on the request port, in order. */
        std::vector<Bytes> KgetRequests() const;

        /** Called with every whole request frame of the request port as it arrives, before it
            is answered, on the port's thread (a pause there holds the answer back). */
        void KsetRequestObserver (std::function<void (const Bytes&)> observer);

        /** The result code of the next answers, after busy answers to the next busyCount. */
        void KsetResultCode (juce::uint8 code, int busyCount = 0);

        KSimFaultScript& Kfaults() noexcept { return faults; }

        //==============================================================================
        // DSP values, by the 14-byte parameter address (its write flag, bit 15 of the
        // module word, left out; the module name in bytes 0 to 7 not compared). A write request (L 36) stores the value and is answered by
        // a bare header; a read request (L 32) is answered by the address and the value kept
        // (0 for an address never written).

        using Address = std::array<juce::uint8, 14>;
        void KsetDSPValue (const Address& address, juce::uint32 value);
        juce::uint32 KgetDSPValue (const Address& address) const;
        int KgetDSPWriteCount() const;

        /** From now on every DSP value written to the unit is reported back to the console's
            port as a DSP write frame from the unit (0: no reports, as at the start). */
        void KsetValueReports (int consolePort);

        //==============================================================================
        // Segment transfers: a load's segments (data commands 0x16, 0x1E, 0x2E, 0x33, 0x53,
        // 0x24 and 0x3F) are kept as the image of that data command and its second word, and
        // a read (0x15, 0x1D, 0x2D, 0x34, 0x54, 0x23) serves the image of its load command
        // back in the segments it was loaded in (else of the table's size); every segment
        // frame is answered by the CPU header alone.

        Bytes KgetImage (int loadCommand, int secondWord = 0) const;

        /** The netlist the unit runs: the netlist image (load command 0x16) it held when it
            was last told to run it (CPU 0x0027); empty until then. */
        Bytes KgetRunningNetlist() const;

        /** The block of current values that a read of preset 70 serves (20992 bytes): byte 0
            is 0 (current values on), bytes 1 to 65 are 0 (no name, no hash, no NOMUTE), then
            0xFF but for one state byte at 512 + n and one big-endian value at 4608 + 4n for
            each parameter entry n of the loaded netlist (load command 0x16) until its first
            module number 0xFFFF: state 0, and the value written to that parameter's address
            (module type, module ID, channel, aux and parameter number; the name is not
            compared), else the netlist's default value. An image set with KsetImage (0x2E, 70)
            is served in its place. */
        Bytes KgetCurrentValueBlock() const;
        void KsetImage (int loadCommand, int secondWord, Bytes image);

        /** An extended data frame (payload type 3: command, 32-bit length, name of 32, data
            size, data) as received and answered with the CPU header of its command. */
        struct ExtendedLoad
        {
            int command = 0;
            std::string name;
            Bytes data;
        };

        std::vector<ExtendedLoad> KgetExtendedLoads() const;

        //==============================================================================
        // What the device answers to the console's queries: the netlist (0x0011) and
        // schematic (0x0019) information, its clock (0x0046), the Palido block (0x004F),
        // file information by path (0x0043) and the presets' information in tens (0x000F).
        // A multiple DSP read (payload type 2) is answered from the values kept. The name
        // (0x000B), DNS address (0x004C), time zone with its NTP flag (0x004D) and clock
        // (0x0045) are kept as written, so the clock read and the block serve them back; the
        // information block reports the name last written in place of the unit's own.

        struct ImageInfo
        {
            juce::uint32 size = 0;
            std::string hash;
        };

        struct PresetInfo
        {
            juce::uint8 state = 0xFF;
            std::string name;
            std::string hash;
        };

        struct Queries
        {
            /// A unit holds no design (size all ones, no hash) until one is loaded or a test
            /// describes one: a unit never announces a design that it cannot serve.
            ImageInfo netlist { 0xFFFFFFFFu, {} };
            ImageInfo schematic { 0xFFFFFFFFu, {} };
            std::string clock = "2026-12-14 09:30:00";
            bool ntp = true;
            std::string timeZone = "Europe/Berlin";
            std::array<juce::uint8, 4> dns { 9, 9, 9, 9 };
            std::array<std::string, 6> texts { "one", "two", "three", "four", "five", "six" };
            std::map<std::string, ImageInfo> files;
            std::array<PresetInfo, 70> presets {};
            std::string name; ///< as the last name change (0x000B) wrote it
            Bytes presetMask; ///< the 70 bytes of the last preset mask (0x0010)
            /// false: a unit that keeps nothing it is given, whose 0x0011 and 0x0019 answers
            /// stay as set here whatever information loads it takes
            bool keepsInformationLoads = true;
        };

        // A processor keeps what it is given: the netlist (0x0012) and schematic (0x001A)
        // information loads replace what 0x0011 and 0x0019 answer, and a preset load (0x2E,
        // preset below 70) sets that preset's state, name and hash from the loaded bytes
        // (byte 0, bytes 1 to 32, bytes 33 to 64), as the preset information serves them.

        void KsetQueries (Queries queries);
        Queries KgetQueries() const;

        /** How the read answer of one segment goes wrong. */
        enum class KReadFault
        {
            none,
            wrongNumber, ///< the answer names the next segment
            shortData    ///< one data byte less than asked, the length field saying so
        };

        /** The fault of the answer to the read of segment (once). */
        void KsetReadFault (int segment, KReadFault fault);

        /** The device as a client of a console's binary-protocol stream server: one
            connection to 127.0.0.1:consolePort (made on first use, kept), the request frame
            sent and one reply frame read whole; empty when none came within the time. */
        Bytes KrequestConsole (int consolePort, const Bytes& frame, int timeoutMs = 2000);

        /** A request of the device to the console, from the device's MAC to the console's. */
        Bytes KconsoleRequestFrame (const MAC& console, juce::uint8 payloadType, const Bytes& payload) const;

        /** Reads of that load command's image serve the byte at position raised by one. */
        void KsetServedByteChange (int loadCommand, size_t position);

        /** Answers of that CPU or extended command carry the result code (0 clears it). */
        void KsetCommandResult (int command, juce::uint8 code);

        /** Sends a datagram from the device's own address to the console's port. */
        bool KsendDatagram (int consolePort, const Bytes& frame);

        /** Its heartbeat: the CPU notice 0x8000 to every device, with no status bit set. */
        Bytes KheartBeatFrame() const;

        /** Sends its heartbeat to the console's port now and then every period, until stopped
            (or the device goes). */
        void KstartHeartBeats (int consolePort, int periodMs);
        void KstopHeartBeats();

        /** The device's answer to an information request of the console with that MAC. */
        Bytes KdeviceInfoFrame (const MAC& console) const;

        /** Its notice to the console with that MAC that its values changed (CPU 0x8002), as
            it sends after a change made on the unit itself. */
        Bytes KvaluesChangedFrame (const MAC& console) const;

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
        std::unique_ptr<KUdpTestPeer> broadcastSocket; ///< the datagram port on the loopback broadcast address
        std::unique_ptr<KTcpTestServer> requestServer;

        mutable std::mutex mutex;
        std::vector<Bytes> datagrams;
        juce::uint8 resultCode = 0;
        int busyLeft = 0;
        std::map<Address, juce::uint32> dspValues;
        int dspWrites = 0;
        int valueReportPort = 0;
        std::map<std::pair<int, int>, Bytes> images;
        Bytes runningNetlist;
        std::map<int, KReadFault> readFaults;
        std::vector<ExtendedLoad> extendedLoads;
        std::unique_ptr<KTcpTestPeer> consoleLink;
        int consoleLinkPort = 0;
        Queries queries;
        std::map<std::pair<int, int>, size_t> imageSegments;
        std::map<int, size_t> servedByteChanges;
        std::map<int, juce::uint8> commandResults;
        std::function<void (const Bytes&)> requestObserver;

        Bytes kanswerQuery (const Bytes& frame, int command, const MAC& requester, juce::uint8 code);
        Bytes kanswerMultiRead (const Bytes& frame, const MAC& requester, juce::uint8 code);

        Bytes kanswerFrame (const Bytes& frame, juce::uint8 code);
        Bytes kcurrentValueBlock() const; ///< with the mutex held

        std::atomic<bool> stopping { false };
        int wakeHandle = -1; ///< wakes the receiver's wait for the stop
        std::thread receiver;

        std::atomic<bool> beating { false };
        std::thread heartBeatThread;

        JUCE_DECLARE_NON_COPYABLE (KCalvoriaDeviceSimulator)
    };
}
