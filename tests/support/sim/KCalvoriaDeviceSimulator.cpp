#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <arpa/inet.h>

#include <cstring>

namespace KTest
{
    namespace
    {
        constexpr juce::uint8 kBinarySimStart = 0x04;
        constexpr juce::uint8 kBinarySimEnd = 0x05;
        constexpr int kBinarySimChecksumAt = 3;
        constexpr int kBinarySimPayloadAt = 19;
        constexpr juce::uint8 kBinarySimCPU = 1;

        constexpr int kBinarySimInfoRequest = 0x000E;
        constexpr int kBinarySimInfoAnswer = 0x800E;

        // The information block: 1030 bytes from the command words on.
        constexpr size_t kBinarySimInfoLength = 1030;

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

        constexpr BinarySimTransfer kBinarySimTransfers[] { { 0x16, 0x15, 1024 }, { 0x1E, 0x1D, 512 }, { 0x2E, 0x2D, 512 },
                                                            { 0x33, 0x34, 1024 }, { 0x53, 0x54, 512 }, { 0x24, 0x23, 512 },
                                                            { 0x3F, 0, 4096 } };

        const BinarySimTransfer* binarySimTransferOf (int command, bool read)
        {
            for (const auto& t : kBinarySimTransfers)
                if ((read ? t.read : t.load) == command && command != 0)
                    return &t;
            return nullptr;
        }

        int binarySimWord (const KCalvoriaDeviceSimulator::Bytes& frame, size_t at)
        {
            return frame.size() > at + 1 ? (frame[at] << 8) | frame[at + 1] : 0;
        }

        std::string binarySimText (const KCalvoriaDeviceSimulator::Bytes& bytes)
        {
            return std::string (bytes.begin(), bytes.end());
        }

        // Whether the frame of that length ends where it should and its checksum (the sum of
        // bytes 1 to the length without the checksum byte) is right.
        bool binarySimEndsAndSumsRight (const KCalvoriaDeviceSimulator::Bytes& frame, size_t length)
        {
            if (frame.size() != length + 2 || frame[length + 1] != kBinarySimEnd)
                return false;
            unsigned sum = 0;
            for (size_t i = 1; i <= length; ++i)
                if (i != kBinarySimChecksumAt)
                    sum += frame[i];
            return (juce::uint8) sum == frame[kBinarySimChecksumAt];
        }

        // Extended frames: length field 0xFFFF, the 32-bit length at 21-24.
        constexpr size_t kBinarySimExtendedLengthAt = 21;
        constexpr size_t kBinarySimExtendedNameAt = 25;
        constexpr size_t kBinarySimExtendedSizeAt = 57;
        constexpr size_t kBinarySimExtendedDataAt = 61;
        constexpr size_t kBinarySimLargestExtended = 64 * 1024 * 1024;

        size_t binarySimExtendedLength (const juce::uint8* bytes)
        {
            return ((size_t) bytes[kBinarySimExtendedLengthAt] << 24) | ((size_t) bytes[kBinarySimExtendedLengthAt + 1] << 16)
                   | ((size_t) bytes[kBinarySimExtendedLengthAt + 2] << 8) | bytes[kBinarySimExtendedLengthAt + 3];
        }

        bool binarySimIsExtendedFrame (const KCalvoriaDeviceSimulator::Bytes& frame)
        {
            if (frame.size() < kBinarySimExtendedDataAt + 1 || frame[0] != kBinarySimStart || frame[1] != 0xFF || frame[2] != 0xFF)
                return false;
            return binarySimEndsAndSumsRight (frame, binarySimExtendedLength (frame.data()));
        }

        std::string binarySimField (const KCalvoriaDeviceSimulator::Bytes& frame, size_t at, size_t width)
        {
            std::string text;
            for (size_t i = at; i < at + width && i < frame.size() && frame[i] != 0; ++i)
                text += (char) frame[i];
            return text;
        }
    }

    KCalvoriaDeviceSimulator::KCalvoriaDeviceSimulator (Identity id, Ports p)
        : address (KnextSimulatorAddress()),
          identity (std::move (id)),
          ports (p),
          datagramSocket (true, p.datagramPort, address)
    {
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
                if (length == 0xFFFF)
                {
                    if (pending.size() < kBinarySimExtendedLengthAt + 4)
                        return 0;
                    length = binarySimExtendedLength (reinterpret_cast<const juce::uint8*> (pending.data()));
                    if (length > kBinarySimLargestExtended)
                        return 1; // not a frame this device takes: dropped byte by byte
                }
                return pending.size() >= length + 2 ? length + 2 : 0;
            },
            [this] (KTcpTestServer::Connection& connection, const std::string& request) { kanswerRequest (connection, request); });

        if (datagramSocket.KisBound())
            receiver = std::thread ([this] { kreceiveDatagrams(); });
    }

    KCalvoriaDeviceSimulator::KCalvoriaDeviceSimulator (Ports p) : KCalvoriaDeviceSimulator (Identity(), p) {}

    KCalvoriaDeviceSimulator::~KCalvoriaDeviceSimulator()
    {
        stopping = true;
        if (receiver.joinable())
            receiver.join();
    }

    bool KCalvoriaDeviceSimulator::KisRunning() const
    {
        return datagramSocket.KisBound() && requestServer->KgetPort() > 0;
    }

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

        unsigned sum = 0;
        for (size_t i = 1; i <= length; ++i)
            if (i != kBinarySimChecksumAt)
                sum += frame[i];
        frame[kBinarySimChecksumAt] = (juce::uint8) sum;
        return frame;
    }

    bool KCalvoriaDeviceSimulator::KisValidFrame (const Bytes& frame)
    {
        if (frame.size() < 20 || frame[0] != kBinarySimStart)
            return false;

        return binarySimEndsAndSumsRight (frame, ((size_t) frame[1] << 8) | frame[2]);
    }

    int KCalvoriaDeviceSimulator::KcpuCommandOf (const Bytes& frame)
    {
        if (! KisValidFrame (frame) || frame[17] != kBinarySimCPU || frame.size() < 26)
            return -1;
        return (frame[19] << 8) | frame[20];
    }

    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KdeviceInfoFrame (const MAC& console) const
    {
        Bytes block (kBinarySimInfoLength, 0);
        block[0] = (juce::uint8) (kBinarySimInfoAnswer >> 8);
        block[1] = (juce::uint8) kBinarySimInfoAnswer;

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
        binarySimPutText (block, 138, 32, identity.name);
        block[170] = identity.dhcp ? 1 : 0;

        return KbuildFrame (2, identity.mac, console, kBinarySimCPU, 0, block);
    }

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

    void KCalvoriaDeviceSimulator::KsetResultCode (juce::uint8 code, int busyCount)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        resultCode = code;
        busyLeft = busyCount;
    }

    void KCalvoriaDeviceSimulator::kreceiveDatagrams()
    {
        while (! stopping)
        {
            const auto datagram = datagramSocket.Kreceive (20);
            if (! datagram)
                continue;

            const auto* bytes = static_cast<const juce::uint8*> (datagram->data.getData());
            const Bytes frame (bytes, bytes + datagram->data.getSize());
            {
                const std::lock_guard<std::mutex> guard (mutex);
                datagrams.push_back (frame);
            }

            if (KcpuCommandOf (frame) != kBinarySimInfoRequest)
                continue;

            MAC console {};
            std::memcpy (console.data(), frame.data() + 5, 6);
            const auto source = datagramSocket.KgetLastSourceAddress();

            int delayMs = 0;
            const auto fault = faults.Knext (delayMs);
            KplaySimulatorAnswer (binarySimText (KdeviceInfoFrame (console)), fault, delayMs, kBinarySimChecksumAt,
                                  [this, &source] (const std::string& answer)
                                  { return datagramSocket.KsendTo (source, ports.consoleInfoPort, answer.data(), (int) answer.size()); },
                                  [] {}, kSimDatagramOversize);
        }
    }

    void KCalvoriaDeviceSimulator::kanswerRequest (KTcpTestServer::Connection& connection, const std::string& request)
    {
        const Bytes frame (request.begin(), request.end());
        const bool extended = binarySimIsExtendedFrame (frame);
        if (! KisValidFrame (frame) && ! extended)
            return;

        juce::uint8 code = 0;
        {
            const std::lock_guard<std::mutex> guard (mutex);
            code = busyLeft > 0 ? kBusy : resultCode;
            if (busyLeft > 0)
                --busyLeft;
            const auto command = commandResults.find (extended ? binarySimWord (frame, kBinarySimPayloadAt) : KcpuCommandOf (frame));
            if (code != kBusy && command != commandResults.end())
                code = command->second;
        }

        const auto answer = kanswerFrame (frame, code);
        int delayMs = 0;
        const auto fault = faults.Knext (delayMs);
        KplaySimulatorAnswer (binarySimText (answer), fault, delayMs, kBinarySimChecksumAt,
                              [&connection] (const std::string& answer) { return connection.Ksend (answer); },
                              [&connection] { connection.Kclose(); });
    }

    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::kanswerFrame (const Bytes& frame, juce::uint8 code)
    {
        MAC requester {};
        std::memcpy (requester.data(), frame.data() + 5, 6);
        const size_t length = frame.size() - 2;

        if (binarySimIsExtendedFrame (frame))
            return kanswerExtended (frame, requester, code);

        if (frame[17] == 0 && (length == 32 || length == 36))
        {
            Address address {};
            std::memcpy (address.data(), frame.data() + kBinarySimPayloadAt, address.size());
            address[9] &= 0x7F;

            const std::lock_guard<std::mutex> guard (mutex);
            if (length == 36)
            {
                if (code == 0)
                {
                    dspValues[address] = (juce::uint32) binarySimWord (frame, 33) << 16 | (juce::uint32) binarySimWord (frame, 35);
                    ++dspWrites;
                }
                return KbuildFrame (1, identity.mac, requester, 0, code, {});
            }

            const auto value = dspValues[address];
            Bytes payload (address.begin(), address.end());
            for (int shift = 24; shift >= 0; shift -= 8)
                payload.push_back ((juce::uint8) (value >> shift));
            return KbuildFrame (1, identity.mac, requester, 0, code, payload);
        }

        const int command = KcpuCommandOf (frame);
        if (command < 0 || code != 0)
            return KreplyFrame (frame, code);

        const int second = binarySimWord (frame, 21);
        const int segment = binarySimWord (frame, 23);

        if (auto settingsAnswer = kanswerSettings (command, frame, requester, code); ! settingsAnswer.empty())
            return settingsAnswer;

        if (const auto* load = binarySimTransferOf (command, false))
        {
            const std::lock_guard<std::mutex> guard (mutex);
            auto& image = images[{ load->load, second }];
            if (segment == 0)
            {
                image.clear();
                imageSegments[{ load->load, second }] = length + 1 - 25;
            }
            image.insert (image.end(), frame.begin() + 25, frame.begin() + (std::ptrdiff_t) length + 1);
            return KreplyFrame (frame, code);
        }

        if (const auto* read = binarySimTransferOf (command, true))
        {
            Bytes payload (frame.begin() + kBinarySimPayloadAt, frame.begin() + kBinarySimPayloadAt + 6);
            auto fault = KReadFault::none;
            {
                const std::lock_guard<std::mutex> guard (mutex);
                auto image = images[{ read->load, second }];
                const auto changed = servedByteChanges.find (read->load);
                if (changed != servedByteChanges.end() && changed->second < image.size())
                    ++image[changed->second];

                // Served in the segments it was loaded in (a firmware image goes in 512 or 4096).
                const auto loadedIn = imageSegments.find ({ read->load, second });
                const size_t segmentSize = loadedIn != imageSegments.end() && loadedIn->second > 0 ? loadedIn->second : read->segment;
                const size_t from = std::min (image.size(), (size_t) segment * segmentSize);
                const size_t to = std::min (image.size(), from + segmentSize);
                payload.insert (payload.end(), image.begin() + (std::ptrdiff_t) from, image.begin() + (std::ptrdiff_t) to);

                const auto found = readFaults.find (segment);
                if (found != readFaults.end())
                {
                    fault = found->second;
                    readFaults.erase (found);
                }
            }

            if (fault == KReadFault::wrongNumber)
            {
                payload[4] = (juce::uint8) ((segment + 1) >> 8);
                payload[5] = (juce::uint8) (segment + 1);
            }
            else if (fault == KReadFault::shortData && payload.size() > 6)
                payload.pop_back();
            return KbuildFrame (1, identity.mac, requester, kBinarySimCPU, code, payload);
        }

        return KreplyFrame (frame, code);
    }

    void KCalvoriaDeviceSimulator::KsetDSPValue (const Address& address, juce::uint32 value)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        dspValues[address] = value;
    }

    juce::uint32 KCalvoriaDeviceSimulator::KgetDSPValue (const Address& address) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto found = dspValues.find (address);
        return found != dspValues.end() ? found->second : 0;
    }

    int KCalvoriaDeviceSimulator::KgetDSPWriteCount() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return dspWrites;
    }

    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::KgetImage (int loadCommand, int secondWord) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto found = images.find ({ loadCommand, secondWord });
        return found != images.end() ? found->second : Bytes();
    }

    void KCalvoriaDeviceSimulator::KsetImage (int loadCommand, int secondWord, Bytes image)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        images[{ loadCommand, secondWord }] = std::move (image);
    }

    void KCalvoriaDeviceSimulator::KsetReadFault (int segment, KReadFault fault)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        readFaults[segment] = fault;
    }

    void KCalvoriaDeviceSimulator::KsetServedByteChange (int loadCommand, size_t position)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        servedByteChanges[loadCommand] = position;
    }

    KCalvoriaDeviceSimulator::Settings KCalvoriaDeviceSimulator::KgetSettings() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return settings;
    }

    void KCalvoriaDeviceSimulator::KsetSettings (Settings newSettings)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        settings = std::move (newSettings);
    }

    std::vector<KCalvoriaDeviceSimulator::ExtendedFrame> KCalvoriaDeviceSimulator::KgetExtendedFrames() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return extendedFrames;
    }

    void KCalvoriaDeviceSimulator::KsetCommandResult (int command, juce::uint8 code)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        if (code == 0)
            commandResults.erase (command);
        else
            commandResults[command] = code;
    }

    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::kanswerSettings (int command, const Bytes& frame, const MAC& requester,
                                                                               juce::uint8 code)
    {
        // Payload offsets of the fields below are frame offsets 25 on.
        constexpr size_t at = kBinarySimPayloadAt + 6;
        const std::lock_guard<std::mutex> guard (mutex);
        switch (command)
        {
            case 0x000B:
                settings.name = binarySimField (frame, at, 32);
                return KreplyFrame (frame, code);
            case 0x004C:
                if (frame.size() >= at + 4)
                    std::memcpy (settings.dns.data(), frame.data() + at, 4);
                return KreplyFrame (frame, code);
            case 0x004D:
                settings.ntp = frame.size() > at && frame[at] == 1;
                settings.timeZone = binarySimField (frame, at + 1, 80);
                return KreplyFrame (frame, code);
            case 0x0045:
                settings.clock = binarySimField (frame, at, 19);
                return KreplyFrame (frame, code);
            case 0x0046:
            {
                Bytes payload (25, 0);
                payload[0] = 0x80;
                payload[1] = 0x46;
                binarySimPutText (payload, 6, 19, settings.clock);
                return KbuildFrame (1, identity.mac, requester, kBinarySimCPU, code, payload);
            }
            case 0x004F:
            {
                Bytes payload (1030, 0);
                payload[0] = 0x80;
                payload[1] = 0x4F;
                payload[6] = settings.ntp ? 1 : 0;
                binarySimPutText (payload, 7, 80, settings.timeZone);
                binarySimPutBytes (payload, 87, settings.dns);
                return KbuildFrame (1, identity.mac, requester, kBinarySimCPU, code, payload);
            }
            default: return {};
        }
    }

    KCalvoriaDeviceSimulator::Bytes KCalvoriaDeviceSimulator::kanswerExtended (const Bytes& frame, const MAC& requester, juce::uint8 code)
    {
        ExtendedFrame kept;
        kept.command = binarySimWord (frame, kBinarySimPayloadAt);
        kept.name = binarySimField (frame, kBinarySimExtendedNameAt, 32);
        const size_t announced = ((size_t) frame[kBinarySimExtendedSizeAt] << 24) | ((size_t) frame[kBinarySimExtendedSizeAt + 1] << 16)
                                 | ((size_t) frame[kBinarySimExtendedSizeAt + 2] << 8) | frame[kBinarySimExtendedSizeAt + 3];
        const size_t held = frame.size() - 2 - (kBinarySimExtendedDataAt - 1);
        kept.data.assign (frame.begin() + (std::ptrdiff_t) kBinarySimExtendedDataAt,
                          frame.begin() + (std::ptrdiff_t) (kBinarySimExtendedDataAt + std::min (announced, held)));
        if (code == 0)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            extendedFrames.push_back (std::move (kept));
        }

        const Bytes words { frame[kBinarySimPayloadAt], frame[kBinarySimPayloadAt + 1], 0, 0, 0, 0 };
        return KbuildFrame (1, identity.mac, requester, kBinarySimCPU, code, words);
    }

    bool KCalvoriaDeviceSimulator::KsendDatagram (int consolePort, const Bytes& frame)
    {
        return datagramSocket.KsendTo ("127.0.0.1", consolePort, frame.data(), (int) frame.size());
    }
}
