/*
 * Plays a DSP unit for a console under test: it answers framed binary requests over TCP and UDP
 * from tables that a test can fill, read and disturb. A TCP request passes kanswerRequest, which
 * picks the result code, then kanswerFrame, which reads or changes the tables and builds the
 * answer. Datagrams are recorded on the receiver thread, which answers two commands among them,
 * and another thread can send heart beats. One mutex guards the tables; it is not recursive, so a
 * method that takes it must not be called while it is held.
 */
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

namespace KTest
{
    namespace
    {
        // Positions count from the start byte: length at 1-2, checksum at 3, marker at 4, source
        // at 5-10, destination at 11-16, payload type at 17, result code at 18, payload from 19
        // and the end byte last.
        constexpr juce::uint8 kBinarySimStart = 0x04;
        constexpr juce::uint8 kBinarySimEnd = 0x05;
        constexpr int kBinarySimChecksumAt = 3;
        constexpr int kBinarySimPayloadAt = 19;
        constexpr int kBinarySimCurrentValuePreset = 70;
        constexpr juce::uint8 kBinarySimCPU = 1;

        // The two commands answered as datagrams; each answer is the command with its top bit set,
        // so 0x000E gives 0x800E.
        constexpr int kBinarySimInfoRequest = 0x000E;
        constexpr int kBinarySimInfoAnswer = 0x800E;
        constexpr int kBinarySimUdpTest = 0x0037;
        constexpr int kBinarySimUdpTestAnswer = 0x8037;

        // The information block: 1030 bytes from the command words on.
        constexpr size_t kBinarySimInfoLength = 1030;

        // Cuts the text at width and writes no terminator. The callers start from a zeroed block,
        // so a shorter text ends in zeros, while one of exactly width fills its field.
        void binarySimPutText (KCalvoriaDeviceSimulator::Bytes& block, size_t at, size_t width, const std::string& text)
        {
            std::memcpy (block.data() + at, text.data(), std::min (width, text.size()));
        }

        template <size_t N>
        void binarySimPutBytes (KCalvoriaDeviceSimulator::Bytes& block, size_t at, const std::array<juce::uint8, N>& bytes)
        {
            std::memcpy (block.data() + at, bytes.data(), N);
        }

        // Load data command, its read command and segment size (0: no read of it).
        struct BinarySimTransfer
        {
            int load;
            int read;
            size_t segment;
        };

        // Images are kept under the load command even when a read asks for them, so 0x15 finds
        // what 0x16 stored.
        constexpr BinarySimTransfer kBinarySimTransfers[] { { 0x16, 0x15, 1024 }, { 0x1E, 0x1D, 512 }, { 0x2E, 0x2D, 512 },
                                                            { 0x33, 0x34, 1024 }, { 0x53, 0x54, 512 }, { 0x24, 0x23, 512 },
                                                            { 0x3F, 0, 4096 } };

        const BinarySimTransfer* binarySimTransferOf (int command, bool read)
        {
            // Command 0 has to be refused: the last row has 0 as its read command and would
            // otherwise match it.
            for (const auto& t : kBinarySimTransfers)
                if ((read ? t.read : t.load) == command && command != 0)
                    return &t;
            return nullptr;
        }

        // The unit knows a parameter by its numbers (module type, module ID, channel, aux,
        // parameter), not by the module name in front of them.
        KCalvoriaDeviceSimulator::Address binarySimParameterOf (KCalvoriaDeviceSimulator::Address address)
        {
            // Clears the first 8 of the 14 address bytes, so that two addresses that differ only
            // there share one key in dspValues. Every lookup in that table needs a key of this
            // form.
            std::fill (address.begin(), address.begin() + 8, (juce::uint8) 0);
            return address;
        }

        int binarySimWord (const KCalvoriaDeviceSimulator::Bytes& frame, size_t at)
        {
            // Big-endian; a word that does not lie wholly inside the frame reads as 0, so callers
            // need no length check of their own.
            return frame.size() > at + 1 ? (frame[at] << 8) | frame[at + 1] : 0;
        }

        // An extended frame: 0xFFFF in the length field, the true length at 21-24.
        constexpr size_t kBinarySimExtendedMarker = 0xFFFF;
        constexpr size_t kBinarySimExtendedLengthAt = 21;
        // Payload types at byte 17. Type 0 is a single DSP value, and kBinarySimCPU is a command.
        constexpr juce::uint8 kBinarySimExtendedData = 3;
        constexpr juce::uint8 kBinarySimMultiValues = 2;
        constexpr size_t kBinarySimAddressLength = 14;

        // Most significant byte first: 0x01020304 is stored as 1, 2, 3, 4. The four bytes must
        // already exist, since nothing is appended.
        void binarySimPutLong (KCalvoriaDeviceSimulator::Bytes& bytes, size_t at, juce::uint32 value)
        {
            for (size_t i = 0; i < 4; ++i)
                bytes[at + i] = (juce::uint8) (value >> (24 - 8 * i));
        }

        // Reads both std::string and Bytes. The cast to uint8 matters for the string, whose char
        // may be signed: a byte of 0x80 would otherwise set all the higher bits. The caller must
        // make sure that four bytes are there.
        template <typename Container>
        size_t binarySimLong (const Container& bytes, size_t at)
        {
            size_t value = 0;
            for (size_t i = 0; i < 4; ++i)
                value = (value << 8) | (juce::uint8) bytes[at + i];
            return value;
        }

        std::string binarySimText (const KCalvoriaDeviceSimulator::Bytes& bytes)
        {
            return std::string (bytes.begin(), bytes.end());
        }

        // Reads a text field up to its first zero, its width or the end of the frame, whichever
        // comes first, so a field filled to its full width needs no terminator.
        std::string binarySimField (const KCalvoriaDeviceSimulator::Bytes& frame, size_t at, size_t width)
        {
            std::string text;
            for (size_t i = at; i < at + width && i < frame.size() && frame[i] != 0; ++i)
                text += (char) frame[i];
            return text;
        }
    }

    // Starts the receiver thread last, because it uses both datagram sockets and the wake
    // descriptor as soon as it runs. When the datagram port could not be bound no thread starts,
    // and KisRunning tells the test.
    KCalvoriaDeviceSimulator::KCalvoriaDeviceSimulator (Identity id, Ports p)
        : address (KnextSimulatorAddress()),
          identity (std::move (id)),
          ports (p),
          datagramSocket (true, p.datagramPort, address)
    {
        // The first function cuts the byte stream into requests: it returns the size of the
        // request at the front, or 0 while more bytes are needed. The second answers each request.
        requestServer = std::make_unique<KTcpTestServer> (
            address, ports.requestPort,
            [] (const std::string& pending) -> size_t
            {
                if (pending.empty())
                    return 0;
                if ((juce::uint8) pending[0] != kBinarySimStart)
                    return 1; // a stray byte is taken as a request of its own and dropped
                if (pending.size() < 3)
                    return 0;
                size_t length = ((size_t) (juce::uint8) pending[1] << 8) | (juce::uint8) pending[2];
                if (length == kBinarySimExtendedMarker)
                {
                    // The 32-bit length stands at 21-24; a frame too short to carry it is dropped.
                    if (pending.size() < kBinarySimExtendedLengthAt + 4)
                        return 0;
                    length = binarySimLong (pending, kBinarySimExtendedLengthAt);
                    // The length must reach at least byte 24, where the extended length field
                    // itself ends; a smaller value could not be true, and all that is pending goes
                    // with it.
                    if (length < kBinarySimExtendedLengthAt + 3)
                        return pending.size();
                }
                // The length leaves out the start byte and the end byte: a length of 24 stands for
                // a frame of 26 bytes.
                return pending.size() >= length + 2 ? length + 2 : 0;
            },
            [this] (KTcpTestServer::Connection& connection, const std::string& request) { kanswerRequest (connection, request); });

        // Broadcasts to the datagram port arrive here, as on a network; a device that asked
        // for an ephemeral port has no fixed port to be reached at.
        if (ports.hearsBroadcasts && ports.datagramPort > 0)
            broadcastSocket = std::make_unique<KUdpTestPeer> (true, ports.datagramPort, kLoopbackBroadcastAddress);

        // Lets the destructor end the receiver's sleep in poll. Nothing reads it, so once written
        // it stays readable and the wake cannot be missed.
        wakeHandle = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (datagramSocket.KisBound())
            receiver = std::thread ([this] { kreceiveDatagrams(); });
    }

    KCalvoriaDeviceSimulator::KCalvoriaDeviceSimulator (Ports p) : KCalvoriaDeviceSimulator (Identity(), p) {}

    // Ends the threads before the members they use go away, the heart beats first because they
    // send through datagramSocket.
    KCalvoriaDeviceSimulator::~KCalvoriaDeviceSimulator()
    {
        KstopHeartBeats();

        // The request server's thread answers from the tables below, which are destroyed
        // before the server would be: a console still talking to the unit as it goes read
        // them freed. End that thread first.
        requestServer.reset();

        // Set before the wake, so that the receiver finds it when poll returns and leaves its
        // loop.
        stopping = true;
        const uint64_t one = 1;
        if (wakeHandle >= 0)
            (void) ! ::write (wakeHandle, &one, sizeof (one));
        if (receiver.joinable())
            receiver.join();
        // Closed only after the join, since the receiver polls this descriptor until it ends.
        if (wakeHandle >= 0)
            ::close (wakeHandle);
    }

    // Needs both the datagram socket and the request port; with one of them missing the unit would
    // answer only half of what a console sends.
    bool KCalvoriaDeviceSimulator::KisRunning() const
    {
        return datagramSocket.KisBound() && requestServer->KgetPort() > 0;
    }

    juce::String KCalvoriaDeviceSimulator::KdescribeUnit() const
    {
        return juce::String (identity.model) + " \"" + juce::String (identity.name) + "\" at " + address;
    }

    // Builds a plain frame round the payload. A payload of 6 bytes gives the length 24, a frame of
    // 26 bytes and the end byte at 25. The length has 16 bits and 0xFFFF marks an extended frame,
    // so a payload may have at most 65516 bytes.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KbuildFrame (juce::uint8 marker, const MAC& source, const MAC& destination,
                                                                           juce::uint8 payloadType, juce::uint8 result, const Bytes& payload)
    {
        const size_t length = 18 + payload.size();
        Bytes frame (length + 2, 0);
        frame[0] = kBinarySimStart;
        frame[1] = (juce::uint8) (length >> 8);
        frame[2] = (juce::uint8) length;
        frame[4] = marker;
        std::memcpy (frame.data() + 5, source.data(), 6);
        std::memcpy (frame.data() + 11, destination.data(), 6);
        frame[17] = payloadType;
        frame[18] = result;
        if (! payload.empty())
            std::memcpy (frame.data() + kBinarySimPayloadAt, payload.data(), payload.size());
        frame[length + 1] = kBinarySimEnd;

        // The low 8 bits of the sum of all bytes from 1 to length, without the checksum byte
        // itself and the end byte. It has to come last, when every other byte is in place.
        unsigned sum = 0;
        for (size_t i = 1; i <= length; ++i)
            if (i != kBinarySimChecksumAt)
                sum += frame[i];
        frame[kBinarySimChecksumAt] = (juce::uint8) sum;
        return frame;
    }

    // Checks start, length, end and checksum, for plain and extended frames. The smallest frame
    // has 20 bytes: 18 of header, no payload, and the start and end bytes. Code that indexes the
    // header relies on this check having passed.
    bool KCalvoriaDeviceSimulator::KisValidFrame (const Bytes& frame)
    {
        if (frame.size() < 20 || frame[0] != kBinarySimStart)
            return false;

        size_t length = ((size_t) frame[1] << 8) | frame[2];
        if (length == kBinarySimExtendedMarker)
        {
            // 27 bytes: the length field ends at 24, and at least one more byte comes before the
            // end byte.
            if (frame.size() < kBinarySimExtendedLengthAt + 6)
                return false;
            length = binarySimLong (frame, kBinarySimExtendedLengthAt);
        }
        if (frame.size() != length + 2 || frame[length + 1] != kBinarySimEnd)
            return false;

        unsigned sum = 0;
        for (size_t i = 1; i <= length; ++i)
            if (i != kBinarySimChecksumAt)
                sum += frame[i];
        return (juce::uint8) sum == frame[kBinarySimChecksumAt];
    }

    // Gives -1 for a frame that is not valid, not of the CPU type or too short for three command
    // words (19 + 6 + the end byte = 26). Any other result therefore promises the caller 6 payload
    // bytes.
    int KCalvoriaDeviceSimulator::KcpuCommandOf (const Bytes& frame)
    {
        if (! KisValidFrame (frame) || frame[17] != kBinarySimCPU || frame.size() < 26)
            return -1;
        return (frame[19] << 8) | frame[20];
    }

    // Offsets count from the command words, which lie at byte 19 of the finished frame. The method
    // takes the mutex for the name, so the caller must not hold it.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KdeviceInfoFrame (const MAC& console) const
    {
        Bytes block (kBinarySimInfoLength, 0);
        block[0] = (juce::uint8) (kBinarySimInfoAnswer >> 8);
        block[1] = (juce::uint8) kBinarySimInfoAnswer;

        // An identity without an address of its own reports the one the simulator listens at;
        // inet_pton writes its four bytes in network order.
        auto ip = identity.ipAddress;
        if (ip == std::array<juce::uint8, 4> {})
            ::inet_pton (AF_INET, address.toRawUTF8(), ip.data());

        binarySimPutText (block, 8, 32, identity.model);
        binarySimPutText (block, 40, 16, identity.version);
        binarySimPutText (block, 56, 8, identity.password);
        binarySimPutBytes (block, 120, identity.mac);
        binarySimPutBytes (block, 126, ip);
        binarySimPutBytes (block, 130, identity.gateway);
        binarySimPutBytes (block, 134, identity.subnetMask);
        {
            // A unit reports the name it was last given, else its own.
            const std::lock_guard<std::mutex> guard (mutex);
            binarySimPutText (block, 138, 32, queries.name.empty() ? identity.name : queries.name);
        }
        block[170] = identity.dhcp ? 1 : 0;
        // The Dante interfaces: address, gateway, subnet mask and DHCP flag each.
        for (size_t i = 0; i < identity.dante.size(); ++i)
        {
            // A record takes 13 bytes, 4 + 4 + 4 + 1, so the second interface starts at 192.
            const size_t at = 179 + 13 * i;
            binarySimPutBytes (block, at, identity.dante[i].ipAddress);
            binarySimPutBytes (block, at + 4, identity.dante[i].gateway);
            binarySimPutBytes (block, at + 8, identity.dante[i].subnetMask);
            block[at + 12] = identity.dante[i].dhcp ? 1 : 0;
        }

        return KbuildFrame (2, identity.mac, console, kBinarySimCPU, 0, block);
    }

    // Marker 2 and a command with the top bit set, as in the device information; only built here,
    // and the test sends it.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KvaluesChangedFrame (const MAC& console) const
    {
        return KbuildFrame (2, identity.mac, console, kBinarySimCPU, 0, { 0x80, 0x02, 0, 0, 0, 0 });
    }

    // The acknowledgement without data: the requester's address comes back as destination, and its
    // three command words are repeated with the result code. What a short request lacks stays
    // zero.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KreplyFrame (const Bytes& request, juce::uint8 code) const
    {
        MAC requester {};
        if (request.size() >= 11)
            std::memcpy (requester.data(), request.data() + 5, 6);

        Bytes words (6, 0);
        if (request.size() >= 25)
            std::memcpy (words.data(), request.data() + kBinarySimPayloadAt, 6);

        return KbuildFrame (1, identity.mac, requester, kBinarySimCPU, code, words);
    }

    std::vector<KCalvoriaDeviceSimulator::Bytes> KCalvoriaDeviceSimulator::KgetDatagrams() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return datagrams;
    }

    // The count is the total held, not the number of new datagrams since the last call.
    bool KCalvoriaDeviceSimulator::KwaitForDatagrams (int count, int timeoutMs) const
    {
        return KwaitUntil ([&] { return (int) KgetDatagrams().size() >= count; }, timeoutMs);
    }

    std::vector<KCalvoriaDeviceSimulator::Bytes> KCalvoriaDeviceSimulator::KgetRequests() const
    {
        std::vector<Bytes> frames;
        for (const auto& request : requestServer->KgetRequests())
            frames.emplace_back (request.begin(), request.end());
        return frames;
    }

    // The observer runs on the thread that answers requests, for valid frames only and before the
    // answer is made. Setting an empty function removes it.
    void KCalvoriaDeviceSimulator::KsetRequestObserver (std::function<void (const Bytes&)> observer)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        requestObserver = std::move (observer);
    }

    // The next busyCount requests get kBusy, later ones the code. With (5, 2), two requests are
    // told busy and the third gets 5, unless KsetCommandResult has a code for its command.
    void KCalvoriaDeviceSimulator::KsetResultCode (juce::uint8 code, int busyCount)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        resultCode = code;
        busyLeft = busyCount;
    }

    // The receiver thread: records each datagram, then answers the information request and the UDP
    // test. The others are kept for the test and get no answer.
    void KCalvoriaDeviceSimulator::kreceiveDatagrams()
    {
        const bool hearsBroadcasts = broadcastSocket != nullptr && broadcastSocket->KisBound();
        while (! stopping)
        {
            // Asleep until a datagram or the stop: hundreds of simulated units must not cost
            // the machine rounds that find nothing (without the wake descriptor it looks every
            // 20 ms instead).
            pollfd waits[] { { wakeHandle, POLLIN, 0 }, { datagramSocket.KgetHandle(), POLLIN, 0 },
                             { hearsBroadcasts ? broadcastSocket->KgetHandle() : -1, POLLIN, 0 } };
            // poll passes over a negative descriptor, so a missing broadcast socket or wake handle
            // needs no array of its own. After a timeout, an error or the stop, the loop condition
            // is looked at again.
            if (::poll (waits, 3, wakeHandle >= 0 ? -1 : 20) <= 0 || stopping)
                continue;

            // A waiting broadcast is taken first in every round, so that steady traffic to the
            // unit itself never keeps broadcasts unread.
            auto* from = broadcastSocket.get();
            auto datagram = hearsBroadcasts ? broadcastSocket->Kreceive (0) : std::nullopt;
            if (! datagram)
            {
                // Remembers which socket the datagram came by, because the sender's address is
                // asked of that same socket below.
                from = &datagramSocket;
                datagram = datagramSocket.Kreceive (0);
            }
            if (! datagram)
                continue;

            const auto* bytes = static_cast<const juce::uint8*> (datagram->data.getData());
            const Bytes frame (bytes, bytes + datagram->data.getSize());
            {
                const std::lock_guard<std::mutex> guard (mutex);
                datagrams.push_back (frame);
            }

            // Recorded before this check, so a malformed datagram can still be seen by the test. A
            // command other than -1 also means that the source address at 5-10 can be read.
            const int command = KcpuCommandOf (frame);
            if (command != kBinarySimInfoRequest && command != kBinarySimUdpTest)
                continue;

            MAC console {};
            std::memcpy (console.data(), frame.data() + 5, 6);
            const auto source = from->KgetLastSourceAddress();
            const auto answer = command == kBinarySimInfoRequest
                                  ? KdeviceInfoFrame (console)
                                  : KbuildFrame (2, identity.mac, console, kBinarySimCPU, 0,
                                                 { (juce::uint8) (kBinarySimUdpTestAnswer >> 8), (juce::uint8) kBinarySimUdpTestAnswer, 0, 0, 0, 0 });

            int delayMs = 0;
            const auto fault = faults.Knext (delayMs);
            // The answer goes to the sender's address but to the fixed consoleInfoPort, not to the
            // port it sent from. It leaves by the unit's own socket even when the request was a
            // broadcast.
            KplaySimulatorAnswer (binarySimText (answer), fault, delayMs, kBinarySimChecksumAt,
                                  [this, &source] (const std::string& answer)
                                  { return datagramSocket.KsendTo (source, ports.consoleInfoPort, answer.data(), (int) answer.size()); },
                                  [] {}, kSimDatagramOversize);
        }
    }

    // Handles one request from the stream. A frame that is not valid gets no answer at all, so a
    // console sees a timeout and no error code.
    void KCalvoriaDeviceSimulator::kanswerRequest (KTcpTestServer::Connection& connection, const std::string& request)
    {
        const Bytes frame (request.begin(), request.end());
        if (! KisValidFrame (frame))
            return;

        // Copied under the lock and called without it, so the observer may call the simulator's
        // locking methods. As it runs before the code is picked, it can still change the result of
        // this very request.
        std::function<void (const Bytes&)> observer;
        {
            const std::lock_guard<std::mutex> guard (mutex);
            observer = requestObserver;
        }
        if (observer)
            observer (frame);

        juce::uint8 code = 0;
        {
            const std::lock_guard<std::mutex> guard (mutex);
            // Busy comes first and uses up one of its count; next comes a code set for the
            // command, then the general one.
            code = busyLeft > 0 ? kBusy : resultCode;
            if (busyLeft > 0)
                --busyLeft;
            const bool extended = frame[17] == kBinarySimExtendedData;
            // An extended frame is not of the CPU type, so KcpuCommandOf would give -1 for it; its
            // command word is read directly.
            const auto command = commandResults.find (extended ? binarySimWord (frame, kBinarySimPayloadAt) : KcpuCommandOf (frame));
            if (code != kBusy && command != commandResults.end())
                code = command->second;
        }

        // The tables are already changed when the fault is played, so a write whose answer is
        // delayed or spoiled has still taken effect.
        const auto answer = kanswerFrame (frame, code);
        int delayMs = 0;
        const auto fault = faults.Knext (delayMs);
        KplaySimulatorAnswer (binarySimText (answer), fault, delayMs, kBinarySimChecksumAt,
                              [&connection] (const std::string& answer) { return connection.Ksend (answer); },
                              [&connection] { connection.Kclose(); });
    }

    // Sorts the request by its payload type: a single DSP value, a multiple read, an extended load
    // or a command. The frame must have passed KisValidFrame. The mutex is taken in each branch,
    // so it must be free on entry.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::kanswerFrame (const Bytes& frame, juce::uint8 code)
    {
        MAC requester {};
        std::memcpy (requester.data(), frame.data() + 5, 6);
        const size_t length = frame.size() - 2;

        // Read and write differ only in length: 18 + 14 address bytes = 32 is a read, and 4 value
        // bytes more = 36 is a write.
        if (frame[17] == 0 && (length == 32 || length == 36))
        {
            Address address {};
            std::memcpy (address.data(), frame.data() + kBinarySimPayloadAt, address.size());
            // Clears the top bit of the module number, as kcurrentValueBlock does for the
            // netlist's entries, so that both arrive at the same key.
            address[9] &= 0x7F;

            if (length == 36)
            {
                // The value stands at 33-36, right behind the address at 19-32, high word first.
                const auto value = (juce::uint32) binarySimWord (frame, 33) << 16 | (juce::uint32) binarySimWord (frame, 35);
                int reportPort = 0;
                {
                    const std::lock_guard<std::mutex> guard (mutex);
                    // A refused write stores nothing, is not counted and is not reported.
                    if (code == 0)
                    {
                        dspValues[binarySimParameterOf (address)] = value;
                        ++dspWrites;
                        reportPort = valueReportPort;
                    }
                }
                // The unit tells the console the value it now holds, in the frame of a write.
                if (reportPort != 0)
                {
                    Bytes payload (address.begin(), address.end());
                    for (int shift = 24; shift >= 0; shift -= 8)
                        payload.push_back ((juce::uint8) (value >> shift));
                    // Sent after the lock is released and before the answer to the write is
                    // returned, so the report leaves before the acknowledgement.
                    KsendDatagram (reportPort, KbuildFrame (1, identity.mac, requester, 0, 0, payload));
                }
                return KbuildFrame (1, identity.mac, requester, 0, code, {});
            }

            const std::lock_guard<std::mutex> guard (mutex);

            // find and not the index operator, which would add an entry; a parameter that was
            // never written reads as 0.
            const auto kept = dspValues.find (binarySimParameterOf (address)); // a read stores nothing
            const auto value = kept != dspValues.end() ? kept->second : 0;
            Bytes payload (address.begin(), address.end());
            for (int shift = 24; shift >= 0; shift -= 8)
                payload.push_back ((juce::uint8) (value >> shift));
            return KbuildFrame (1, identity.mac, requester, 0, code, payload);
        }

        if (frame[17] == kBinarySimMultiValues)
            return kanswerMultiRead (frame, requester, code);

        if (frame[17] == kBinarySimExtendedData)
        {
            // Command word, length, name (32), data size (32 bits), data.
            constexpr size_t nameAt = kBinarySimPayloadAt + 6, sizeAt = nameAt + 32, dataAt = sizeAt + 4;
            // Fields start at 25 (name), 57 (size) and 61 (data). At least 62 bytes make sure that
            // the subtraction below cannot go under zero.
            if (code == 0 && frame.size() >= dataAt + 1)
            {
                // The data end before the end byte.
                const size_t size = std::min (binarySimLong (frame, sizeAt), frame.size() - 1 - dataAt);
                // The name may fill all 32 bytes without a terminator, hence the bounded length.
                const auto* name = reinterpret_cast<const char*> (frame.data() + nameAt);
                const std::lock_guard<std::mutex> guard (mutex);
                extendedLoads.push_back ({ binarySimWord (frame, kBinarySimPayloadAt), std::string (name, ::strnlen (name, 32)),
                                          Bytes (frame.begin() + (std::ptrdiff_t) dataAt, frame.begin() + (std::ptrdiff_t) (dataAt + size)) });
            }
            // KreplyFrame does not fit here: it would repeat bytes 21-24, which hold the extended
            // length in such a frame. Only the command word comes back, the rest is zero.
            return KbuildFrame (1, identity.mac, requester, kBinarySimCPU, code,
                                { frame[kBinarySimPayloadAt], frame[kBinarySimPayloadAt + 1], 0, 0, 0, 0 });
        }

        const int command = KcpuCommandOf (frame);
        // A command with an error code ends here, so it changes no table and hands out no data.
        if (command < 0 || code != 0)
            return KreplyFrame (frame, code);

        // An empty answer means that the command is no query, and the transfers are tried next.
        if (auto answer = kanswerQuery (frame, command, requester, code); ! answer.empty())
            return answer;

        // The second word picks the image, such as a preset's number, and the third is the segment
        // number.
        const int second = binarySimWord (frame, 21);
        const int segment = binarySimWord (frame, 23);

        if (const auto* load = binarySimTransferOf (command, false))
        {
            const std::lock_guard<std::mutex> guard (mutex);
            // The index operator creates the image at its first segment. Segments are appended in
            // the order they arrive; the number only tells where a new image begins, so a load has
            // to start with 0 and go in order.
            auto& image = images[{ load->load, second }];
            if (segment == 0)
            {
                image.clear();
                // The data length of the first segment, kept so that reads can be cut the same
                // way. With 512 data bytes the length is 18 + 6 + 512 = 536, and 536 + 1 - 25 =
                // 512.
                imageSegments[{ load->load, second }] = length + 1 - 25;
            }
            image.insert (image.end(), frame.begin() + 25, frame.begin() + (std::ptrdiff_t) length + 1);
            // A stored preset also updates the list that the preset query serves: state at 0, name
            // at 1-32, hash at 33-64, hence at least 65 bytes. The 70 stored presets are 0 to 69.
            if (load->load == 0x2E && second < 70 && image.size() >= 65)
            {
                auto& info = queries.presets[(size_t) second];
                info.state = image[0];
                info.name = binarySimField (image, 1, 32);
                info.hash = binarySimField (image, 33, 32);
            }
            return KreplyFrame (frame, code);
        }

        if (const auto* read = binarySimTransferOf (command, true))
        {
            // The answer repeats the three command words, and the segment's data follow them.
            Bytes payload (frame.begin() + kBinarySimPayloadAt, frame.begin() + kBinarySimPayloadAt + 6);
            auto fault = KReadFault::none;
            {
                const std::lock_guard<std::mutex> guard (mutex);
                // Preset 70 is no stored image but the unit's live values, unless a test set one.
                const bool liveValues = read->load == 0x2E && second == kBinarySimCurrentValuePreset
                                     && images.count ({ read->load, second }) == 0;
                // A copy, so that the changed byte below never gets into the stored image. An
                // image that was never loaded is served as empty.
                auto image = liveValues ? kcurrentValueBlock() : images[{ read->load, second }];
                const auto changed = servedByteChanges.find (read->load);
                // A position outside the image changes nothing. The byte goes up by one, and 0xFF
                // becomes 0, so it always differs from the stored one.
                if (changed != servedByteChanges.end() && changed->second < image.size())
                    ++image[changed->second];

                // Served in the segments it was loaded in (a firmware image goes in 512 or 4096).
                const auto loadedIn = imageSegments.find ({ read->load, second });
                const size_t segmentSize = loadedIn != imageSegments.end() && loadedIn->second > 0 ? loadedIn->second : read->segment;
                // Both ends are held to the image's size. With 1300 bytes in segments of 512,
                // segment 2 serves 1024 to 1299, which is 276 bytes, and segment 3 serves none, so
                // the answer has only its command words.
                const size_t from = std::min (image.size(), (size_t) segment * segmentSize);
                const size_t to = std::min (image.size(), from + segmentSize);
                payload.insert (payload.end(), image.begin() + (std::ptrdiff_t) from, image.begin() + (std::ptrdiff_t) to);

                // A fault is used up by the first read of its segment, so a console that asks
                // again gets the right data.
                const auto found = readFaults.find (segment);
                if (found != readFaults.end())
                {
                    fault = found->second;
                    readFaults.erase (found);
                }
            }

            // Payload bytes 4-5 repeat the segment number; here the answer names the next segment
            // while the data stay those asked for. The other fault drops the last data byte and
            // needs at least one to drop.
            if (fault == KReadFault::wrongNumber)
            {
                payload[4] = (juce::uint8) ((segment + 1) >> 8);
                payload[5] = (juce::uint8) (segment + 1);
            }
            else if (fault == KReadFault::shortData && payload.size() > 6)
                payload.pop_back();
            return KbuildFrame (1, identity.mac, requester, kBinarySimCPU, code, payload);
        }

        // A command that no branch knows is still acknowledged with code 0 and its own words.
        return KreplyFrame (frame, code);
    }

    // Sets a value as if the unit held it already: it does not raise the write count and sends no
    // report. Byte 9 is taken as given, while requests clear its top bit, so pass the address with
    // that bit clear.
    void KCalvoriaDeviceSimulator::KsetDSPValue (const Address& address, juce::uint32 value)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        dspValues[binarySimParameterOf (address)] = value;
    }

    // Gives 0 for a parameter that was never set as well as for one that holds 0.
    juce::uint32 KCalvoriaDeviceSimulator::KgetDSPValue (const Address& address) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto found = dspValues.find (binarySimParameterOf (address));
        return found != dspValues.end() ? found->second : 0;
    }

    // From now on each accepted single write is reported to this port; 0 turns the reports off.
    void KCalvoriaDeviceSimulator::KsetValueReports (int consolePort)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        valueReportPort = consolePort;
    }

    int KCalvoriaDeviceSimulator::KgetDSPWriteCount() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return dspWrites;
    }

    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KgetCurrentValueBlock() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return kcurrentValueBlock();
    }

    // Builds preset 70 from the netlist's defaults, overlaid with what was written since. It reads
    // images and dspValues without locking, so the caller must hold the mutex;
    // KgetCurrentValueBlock is the way in from outside.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::kcurrentValueBlock() const
    {
        // Block layout: enable byte, name, hash, NOMUTE, then a state byte and a value per
        // netlist parameter entry.
        constexpr size_t blockSize = 20992, statesAt = 512, valuesAt = 4608, entries = 4094;
        // The netlist's parallel parameter tables (u16 BE entries but the u8 module types).
        constexpr size_t moduleAt = 4096, channelAt = 12288, auxAt = 20480, parameterAt = 28672, typeAt = 36864,
                         defaultAt = 40960, netlistEnd = 57344;

        // Entries the netlist does not use stay 0xFF in both state and value. The first 66 bytes
        // are zeroed for the enable byte, the name (32), the hash (32) and NOMUTE.
        Bytes block (blockSize, 0xFF);
        std::fill (block.begin(), block.begin() + 66, (juce::uint8) 0);

        // Without a complete netlist there are no parameters to list. The size check also covers
        // every table read below, the last of which ends at 40960 + 4 * 4094 = 57336.
        const auto found = images.find ({ 0x16, 0 });
        if (found == images.end() || found->second.size() < netlistEnd)
            return block;
        const auto& netlist = found->second;

        for (size_t n = 0; n < entries; ++n)
        {
            // The first entry with module 0xFFFF ends the list, even if later ones are filled.
            const int module = binarySimWord (netlist, moduleAt + 2 * n);
            if (module == 0xFFFF)
                break;

            // Bytes 0-7 stay zero, which is already the form binarySimParameterOf gives, so the
            // address can be looked up as it is.
            Address address {};
            address[8] = netlist[typeAt + n];
            address[9] = (juce::uint8) ((module >> 8) & 0x7F);
            address[10] = (juce::uint8) module;
            // Channel, aux and parameter are 16 bits wide in the netlist but one byte in an
            // address; the + 1 takes the low byte.
            address[11] = netlist[channelAt + 2 * n + 1];
            address[12] = netlist[auxAt + 2 * n + 1];
            address[13] = netlist[parameterAt + 2 * n + 1];

            juce::uint32 value = 0;
            for (size_t b = 0; b < 4; ++b)
                value = (value << 8) | netlist[defaultAt + 4 * n + b];
            // A written value wins over the netlist's default.
            if (const auto written = dspValues.find (address); written != dspValues.end())
                value = written->second;

            // State 0 marks the entry as used. Entry n has its state at 512 + n and its value at
            // 4608 + 4n, so entry 2 lies at 514 and 4616.
            block[statesAt + n] = 0;
            for (size_t b = 0; b < 4; ++b)
                block[valuesAt + 4 * n + b] = (juce::uint8) (value >> (8 * (3 - b)));
        }
        return block;
    }

    // The netlist as it was at the last 0x0027 command; one loaded since then does not show here.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KgetRunningNetlist() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return runningNetlist;
    }

    // Takes the load command, also for an image that the console will read; an unknown one gives
    // an empty block.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KgetImage (int loadCommand, int secondWord) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto found = images.find ({ loadCommand, secondWord });
        return found != images.end() ? found->second : Bytes();
    }

    // Puts an image in place without a load. The segment size noted by an earlier load stays in
    // force, and the preset list is not updated. Under 0x2E and 70 it replaces the live values.
    void KCalvoriaDeviceSimulator::KsetImage (int loadCommand, int secondWord, Bytes image)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        images[{ loadCommand, secondWord }] = std::move (image);
    }

    // Replaces the whole set, so settings that the console has written are lost; to change one,
    // start from KgetQueries.
    void KCalvoriaDeviceSimulator::KsetQueries (Queries q)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        queries = std::move (q);
    }

    KCalvoriaDeviceSimulator::Queries KCalvoriaDeviceSimulator::KgetQueries() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return queries;
    }

    // Answers commands that read or write the settings in queries, and returns an empty block for
    // any other. It is called with code 0 only. The mutex is held for the whole call, so nothing
    // in here may call a method that locks.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::kanswerQuery (const Bytes& frame, int command, const MAC& requester,
                                                                            juce::uint8 code)
    {
        // Payload offsets from the command words on.
        const Bytes words (frame.begin() + kBinarySimPayloadAt, frame.begin() + kBinarySimPayloadAt + 6);
        const std::lock_guard<std::mutex> guard (mutex);

        // Makes a zeroed payload of the given length, puts the request's three words in front and
        // lets fill write the rest. The length counts those 6 bytes, so it must be at least 6.
        const auto answer = [&] (size_t length, const std::function<void (Bytes&)>& fill)
        {
            Bytes payload (length, 0);
            std::memcpy (payload.data(), words.data(), words.size());
            fill (payload);
            return KbuildFrame (1, identity.mac, requester, kBinarySimCPU, code, payload);
        };

        // 42 bytes: the command words (6), the size (4) and the hash (32).
        const auto imageInfo = [&] (const ImageInfo& info)
        {
            return answer (42, [&] (Bytes& p) { binarySimPutLong (p, 6, info.size); binarySimPutText (p, 10, 32, info.hash); });
        };

        // Settings the device keeps as written and serves back by the clock read and the network block.
        constexpr size_t fieldsAt = kBinarySimPayloadAt + 6;
        switch (command)
        {
            case 0x000B:
                queries.name = binarySimField (frame, fieldsAt, 32);
                return KreplyFrame (frame, code);
            case 0x0027:
                // The unit starts the netlist it holds.
                runningNetlist = images[{ 0x16, 0 }];
                return KreplyFrame (frame, code);
            case 0x004C:
                if (frame.size() >= fieldsAt + 4)
                    std::memcpy (queries.dns.data(), frame.data() + fieldsAt, 4);
                return KreplyFrame (frame, code);
            case 0x004D:
                // One flag byte, then the time zone's name in 80 bytes.
                queries.ntp = frame.size() > fieldsAt && frame[fieldsAt] == 1;
                queries.timeZone = binarySimField (frame, fieldsAt + 1, 80);
                return KreplyFrame (frame, code);
            case 0x0045:
                queries.clock = binarySimField (frame, fieldsAt, 19);
                return KreplyFrame (frame, code);

            case 0x0012:
            case 0x001A:
            {
                auto& info = command == 0x0012 ? queries.netlist : queries.schematic;
                // The information is taken only when the test wants it kept and when size and hash
                // are complete; the command is acknowledged either way.
                if (queries.keepsInformationLoads && frame.size() >= fieldsAt + 4 + 32)
                    info = { (juce::uint32) binarySimLong (frame, fieldsAt), binarySimField (frame, fieldsAt + 4, 32) };
                return KreplyFrame (frame, code);
            }
            case 0x0010:
                // One byte for each of the 70 presets; a shorter request leaves the old mask.
                if (frame.size() >= fieldsAt + 70)
                    queries.presetMask.assign (frame.begin() + (std::ptrdiff_t) fieldsAt, frame.begin() + (std::ptrdiff_t) fieldsAt + 70);
                return KreplyFrame (frame, code);

            case 0x0011: return imageInfo (queries.netlist);
            case 0x0019: return imageInfo (queries.schematic);
            case 0x0046: return answer (25, [&] (Bytes& p) { binarySimPutText (p, 6, 19, queries.clock); });

            case 0x004F:
                return answer (1030, [&] (Bytes& p)
                {
                    p[6] = queries.ntp ? 1 : 0;
                    binarySimPutText (p, 7, 80, queries.timeZone);
                    binarySimPutBytes (p, 87, queries.dns);
                    // Each text has 33 bytes except the fourth, which has 6: it starts at 190, so
                    // the fifth follows at 196 and the sixth at 229.
                    const size_t at[] { 91, 124, 157, 190, 196, 229 };
                    for (size_t i = 0; i < 6; ++i)
                        binarySimPutText (p, at[i], i == 3 ? 6 : 33, queries.texts[i]);
                });

            case 0x0043:
            {
                // The path starts at byte 25. It ends at a zero, after 120 bytes or before the end
                // byte, and size - 26 is what lies between; KcpuCommandOf has made sure that this
                // is not negative.
                const char* path = reinterpret_cast<const char*> (frame.data() + kBinarySimPayloadAt + 6);
                const auto found = queries.files.find (std::string (path, ::strnlen (path, std::min<size_t> (120, frame.size() - 26))));
                // An unknown path is answered with an empty ImageInfo and code 0, not with an
                // error. Here the hash comes before the size, the other way round than in
                // imageInfo.
                const auto info = found != queries.files.end() ? found->second : ImageInfo {};
                return answer (42, [&] (Bytes& p) { binarySimPutText (p, 6, 32, info.hash); binarySimPutLong (p, 38, info.size); });
            }

            case 0x000F:
            {
                // Ten records, each its request header, state, name and hash.
                Bytes payload (710, 0);
                // A request carries one header of 6 bytes for each preset it asks about. Headers
                // past the tenth are ignored, and records without a header stay zero.
                const size_t headers = std::min<size_t> (10, (frame.size() - 1 - kBinarySimPayloadAt) / 6);
                for (size_t k = 0; k < headers; ++k)
                {
                    // A record has 6 + 1 + 32 + 32 = 71 bytes, and ten of them make the 710.
                    auto* record = payload.data() + k * 71;
                    std::memcpy (record, frame.data() + kBinarySimPayloadAt + k * 6, 6);
                    // The header's second word is the preset. From 70 on there is no entry in the
                    // list, so only the header comes back.
                    const int preset = (record[2] << 8) | record[3];
                    if (preset >= 70)
                        continue;
                    const auto& info = queries.presets[(size_t) preset];
                    record[6] = info.state;
                    std::memcpy (record + 7, info.name.data(), std::min<size_t> (32, info.name.size()));
                    std::memcpy (record + 39, info.hash.data(), std::min<size_t> (32, info.hash.size()));
                }
                return KbuildFrame (1, identity.mac, requester, kBinarySimCPU, code, payload);
            }

            default:
                return {};
        }
    }

    // Reads many DSP values in one request. It takes the mutex itself, and a parameter that was
    // never written reads as 0.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::kanswerMultiRead (const Bytes& frame, const MAC& requester, juce::uint8 code)
    {
        // A count, then that many addresses; answered with the addresses and their values.
        const size_t entriesAt = kBinarySimPayloadAt + 2;
        // The count is held to the addresses that are really there. A frame of 50 bytes has room
        // for (50 - 1 - 21) / 14 = 2, so a count of 5 is answered with 2.
        const size_t held = frame.size() >= entriesAt + 1 ? (frame.size() - 1 - entriesAt) / kBinarySimAddressLength : 0;
        const size_t count = std::min<size_t> ((size_t) binarySimWord (frame, kBinarySimPayloadAt), held);
        Bytes payload { (juce::uint8) (count >> 8), (juce::uint8) count };

        const std::lock_guard<std::mutex> guard (mutex);
        for (size_t i = 0; i < count; ++i)
        {
            Address address {};
            std::memcpy (address.data(), frame.data() + kBinarySimPayloadAt + 2 + i * kBinarySimAddressLength, address.size());
            // The same masking as for a single read; the address goes back in its masked form,
            // with 4 value bytes behind it.
            address[9] &= 0x7F;
            payload.insert (payload.end(), address.begin(), address.end());
            Bytes value (4, 0);
            const auto kept = dspValues.find (binarySimParameterOf (address));
            binarySimPutLong (value, 0, kept != dspValues.end() ? kept->second : 0);
            payload.insert (payload.end(), value.begin(), value.end());
        }
        return KbuildFrame (1, identity.mac, requester, kBinarySimMultiValues, code, payload);
    }

    std::vector<KCalvoriaDeviceSimulator::ExtendedLoad> KCalvoriaDeviceSimulator::KgetExtendedLoads() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return extendedLoads;
    }

    // Goes by the segment number alone, whichever image is read, and lasts for one read. Setting
    // it again for the same segment replaces the fault.
    void KCalvoriaDeviceSimulator::KsetReadFault (int segment, KReadFault fault)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        readFaults[segment] = fault;
    }

    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KconsoleRequestFrame (const MAC& console, juce::uint8 payloadType,
                                                                                 const Bytes& payload) const
    {
        return KbuildFrame (1, identity.mac, console, payloadType, 0, payload);
    }

    // Lets the unit act as the client: sends a frame to the console's request port and returns the
    // reply as raw bytes, not checked. It is empty when there is no connection, the sending fails
    // or fewer than 3 bytes come back. The link is used without the mutex, so calls must not
    // overlap.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KrequestConsole (int consolePort, const Bytes& frame, int timeoutMs)
    {
        // The connection is kept from call to call and made anew only for another port.
        if (consoleLink == nullptr || consoleLinkPort != consolePort)
        {
            consoleLink = std::make_unique<KTcpTestPeer> (consolePort);
            consoleLinkPort = consolePort;
        }

        if (! consoleLink->KisConnected() || ! consoleLink->Ksend (frame.data(), (int) frame.size()))
            return {};

        // The length field says how much follows; a reply is never extended.
        const auto head = consoleLink->Kreceive (3, timeoutMs);
        if (head.getSize() < 3)
            return {};
        const auto* h = static_cast<const juce::uint8*> (head.getData());
        const size_t length = ((size_t) h[1] << 8) | h[2];
        Bytes reply (h, h + 3);
        // The whole frame has length + 2 bytes and 3 are already here: a length of 24 leaves 23.
        // If the rest does not come in time, the reply is returned as short as it is, so the
        // caller has to check it.
        if (length + 2 > 3)
        {
            const auto rest = consoleLink->Kreceive ((int) (length + 2 - 3), timeoutMs);
            const auto* r = static_cast<const juce::uint8*> (rest.getData());
            reply.insert (reply.end(), r, r + rest.getSize());
        }
        return reply;
    }

    // Holds for all later reads of images of this load command, not just the next one, and only
    // the served copy is changed.
    void KCalvoriaDeviceSimulator::KsetServedByteChange (int loadCommand, size_t position)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        servedByteChanges[loadCommand] = position;
    }

    // Code 0 removes the entry, and the command falls back to the code of KsetResultCode; it does
    // not force success.
    void KCalvoriaDeviceSimulator::KsetCommandResult (int command, juce::uint8 code)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        if (code == 0)
            commandResults.erase (command);
        else
            commandResults[command] = code;
    }

    // Goes to the broadcast hardware address in the frame's destination field, though
    // KsendDatagram delivers it to one port.
    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KheartBeatFrame() const
    {
        const MAC everyone { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
        return KbuildFrame (1, identity.mac, everyone, 1, 0, { 0x80, 0x00, 0, 0, 0, 0 });
    }

    // Sends the first beat at once. The old thread has to be stopped first, since assigning to a
    // std::thread that is still joinable ends the program.
    void KCalvoriaDeviceSimulator::KstartHeartBeats (int consolePort, int periodMs)
    {
        KstopHeartBeats();
        beating = true;
        heartBeatThread = std::thread ([this, consolePort, periodMs]
        {
            while (beating)
            {
                KsendDatagram (consolePort, KheartBeatFrame());
                // Sleeps in steps of 5 ms so that a stop need not wait for the period to end. A
                // period that is no multiple of 5 is rounded up: 12 waits 15 ms.
                for (int waited = 0; beating && waited < periodMs; waited += 5)
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    }

    // Returns once the thread has ended, so no beat is sent after it. Without a running thread it
    // does nothing, which lets KstartHeartBeats and the destructor call it freely.
    void KCalvoriaDeviceSimulator::KstopHeartBeats()
    {
        beating = false;
        if (heartBeatThread.joinable())
            heartBeatThread.join();
    }

    // Sends from the unit's own datagram socket, so the console sees the unit's address as the
    // sender; the target is a port on the loopback interface.
    bool KCalvoriaDeviceSimulator::KsendDatagram (int consolePort, const Bytes& frame)
    {
        return datagramSocket.KsendTo ("127.0.0.1", consolePort, frame.data(), (int) frame.size());
    }
}
