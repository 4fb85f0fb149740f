/*
 * Plays an adapter on a loopback socket, so that a test can discover it, configure it and look at
 * what it was sent. One background thread receives the datagrams, records them, compares them with
 * the two known requests and answers a match with the current announcement. The test thread reads
 * the announcement, the record and the applied count as copies made under the mutex that the
 * receiver holds while it changes them.
 */
#include "tests/support/sim/KVarlinkAdapterSimulator.h"

#include "tests/support/sim/KSimulatorSupport.h"

#include <chrono>
#include <cstring>

namespace KTest
{
    // The thread starts as the last step, so the announcement can be filled in without the mutex.
    // When the socket is not bound, no thread runs and nothing is recorded or answered.
    KVarlinkAdapterSimulator::KVarlinkAdapterSimulator (MAC mac, int port, const juce::String& announceTo)
        : address (KnextSimulatorAddress()),
          adapterPort (port),
          announceAddress (announceTo),
          socket (true, port, address),
          announcement ((size_t) kAnnouncementSize, 0)
    {
        std::memcpy (announcement.data(), mac.data(), mac.size());
        announcement[6] = 0x12; // version 1.2

        // Adapter IP: its own loopback address, d, c, b, a.
        juce::StringArray numbers;
        numbers.addTokens (address, ".", {});
        for (int i = 0; i < 4 && i < numbers.size(); ++i)
            announcement[(size_t) (7 + 6 + 3 - i)] = (juce::uint8) numbers[i].getIntValue();

        announcement[7 + 10] = 0xA1; // device port 4001
        announcement[7 + 11] = 0x0F;
        announcement[7 + 16] = 2;    // mode
        // Low byte first: 0x01C200 is 115200.
        announcement[7 + 17] = 0x00; // 115200 baud
        announcement[7 + 18] = 0xC2;
        announcement[7 + 19] = 0x01;
        announcement[7 + 20] = 3;    // serial parameters
        for (int i = 31; i < 35; ++i)
            announcement[(size_t) i] = 0xFF;

        if (socket.KisBound())
            receiver = std::thread ([this] { kreceive(); });
    }

    KVarlinkAdapterSimulator::~KVarlinkAdapterSimulator()
    {
        // The receiver looks at this flag between waits of 20 ms. It must have ended before the
        // socket and the mutex it uses are destroyed.
        stopping = true;
        if (receiver.joinable())
            receiver.join();
    }

    KVarlinkAdapterSimulator::Bytes KVarlinkAdapterSimulator::KdiscoveryRequest()
    {
        Bytes bytes;
        for (int i = 0; i < kRequestSize; ++i)
            bytes.push_back ((juce::uint8) ('0' + i % 10));
        return bytes;
    }

    KVarlinkAdapterSimulator::Bytes KVarlinkAdapterSimulator::KgetAnnouncement() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return announcement;
    }

    std::vector<KVarlinkAdapterSimulator::Bytes> KVarlinkAdapterSimulator::KgetDatagrams() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return datagrams;
    }

    bool KVarlinkAdapterSimulator::KwaitForDatagrams (int count, int timeoutMs) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            if ((int) KgetDatagrams().size() >= count)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        // A last look after the deadline, so that a timeout of 0 still reports datagrams already
        // there.
        return (int) KgetDatagrams().size() >= count;
    }

    int KVarlinkAdapterSimulator::KgetAppliedCount() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return applied;
    }

    void KVarlinkAdapterSimulator::kannounce (const juce::String& sender, int senderPort)
    {
        const auto bytes = KgetAnnouncement();
        if (announceAddress.isNotEmpty())
            socket.KsendTo (announceAddress, adapterPort, bytes.data(), (int) bytes.size());
        else
            socket.KsendTo (sender, senderPort, bytes.data(), (int) bytes.size());
    }

    void KVarlinkAdapterSimulator::kreceive()
    {
        const auto discovery = KdiscoveryRequest();

        while (! stopping)
        {
            auto datagram = socket.Kreceive (20);
            if (! datagram.has_value())
                continue;

            const auto* data = static_cast<const juce::uint8*> (datagram->data.getData());
            const Bytes bytes (data, data + datagram->data.getSize());
            const auto sender = socket.KgetLastSourceAddress();

            bool answer = false;
            {
                // The lock ends with this block, before kannounce, which takes the same
                // non-recursive mutex through KgetAnnouncement and would otherwise deadlock.
                const std::lock_guard<std::mutex> guard (mutex);
                datagrams.push_back (bytes);

                if (bytes == discovery)
                {
                    answer = true;
                }
                else if (bytes.size() == (size_t) kRequestSize && std::memcmp (bytes.data(), announcement.data(), 6) == 0)
                {
                    // Request bytes 12 to 32 go to 7 to 27, 33 to 35 to 28 to 30, and 36 to 39 to
                    // 31 to 34, the end of the 40 bytes checked above. MAC and version stay, and
                    // the socket keeps its address even when the adapter IP changes.
                    std::memcpy (announcement.data() + 7, bytes.data() + 12, 21);
                    std::memcpy (announcement.data() + 28, bytes.data() + 33, 3);
                    std::memcpy (announcement.data() + 31, bytes.data() + 36, 4);
                    ++applied;
                    answer = true;
                }
            }

            if (answer)
                kannounce (sender, datagram->sourcePort);
        }
    }
}
