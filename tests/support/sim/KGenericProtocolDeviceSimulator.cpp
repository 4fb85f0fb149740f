/*
 * Answers requests on a stream port and a datagram port from one exact-match reply table, and logs
 * what arrives with its time. Stream requests come in through the handler given to the TCP server,
 * datagrams through a polling thread that runs for the object's lifetime. Both paths record a
 * request before looking up its reply. One mutex guards the log and the table, so tests can query
 * or change them while traffic runs. Packing a value message is separate and uses none of this
 * state.
 */
#include "tests/support/sim/KGenericProtocolDeviceSimulator.h"

#include <algorithm>
#include <chrono>

namespace KTest
{
    namespace
    {
        // The tags of a packed value message.
        constexpr char kPackedStart = 1;
        constexpr char kPackedEnd = 2;
        constexpr char kPackedFirstTextTag = 3;   // 4 text bytes; 7 is 8
        constexpr char kPackedFirstSlotTag = 9;   // slots 3, 4, 1, 2
        constexpr char kPackedFirstNumberTag = 16; // one digit; 24 is nine
        constexpr char kPackedReport = 31;
        constexpr int kPackedDigitBase = 96;
        constexpr char kPackedCharacterBase = 32;

        double simulatorNowMs()
        {
            return juce::Time::getMillisecondCounterHiRes();
        }
    }

    KGenericProtocolDeviceSimulator::KGenericProtocolDeviceSimulator (char requestEnd)
        : tcp (requestEnd,
               [this] (KTcpTestServer::Connection& connection, const std::string& request)
               {
                   // The start-up message is stored before the request is logged, so a test that
                   // has waited for the request's count also finds it here. The lock ends with
                   // this block because krecord takes the same non-recursive mutex.
                   if (connection.KgetRequestCount() == 1)
                   {
                       const std::lock_guard<std::mutex> guard (mutex);
                       startupMessages.push_back (request);
                   }
                   krecord (request, false, 0);
                   const auto reply = kreplyTo (request);
                   if (! reply.empty())
                       connection.Ksend (reply);
               }),
          udp (false, 0, "127.0.0.1")
    {
        // Started in the body, once the socket and the stop flag that the loop uses have been
        // constructed.
        datagramThread = std::thread ([this] { krunDatagrams(); });
    }

    KGenericProtocolDeviceSimulator::~KGenericProtocolDeviceSimulator()
    {
        // The loop sees the flag only between receives, so the join lasts until the current
        // Kreceive returns. It must finish before the members the thread uses are destroyed.
        stopping = true;
        datagramThread.join();
    }

    void KGenericProtocolDeviceSimulator::krunDatagrams()
    {
        while (! stopping)
        {
            const auto datagram = udp.Kreceive (50);
            if (! datagram.has_value())
                continue;

            const std::string request (static_cast<const char*> (datagram->data.getData()), datagram->data.getSize());
            krecord (request, true, datagram->sourcePort);
            const auto reply = kreplyTo (request);
            if (! reply.empty())
                udp.KsendTo (udp.KgetLastSourceAddress(), datagram->sourcePort, reply.data(), (int) reply.size());
        }
    }

    void KGenericProtocolDeviceSimulator::krecord (const std::string& request, bool datagram, int sourcePort)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        arrivals.emplace_back (request, simulatorNowMs());
        if (datagram)
        {
            // Both lists grow under the same lock, so index i in one matches index i in the other.
            datagrams.push_back (request);
            datagramPorts.push_back (sourcePort);
        }
    }

    std::string KGenericProtocolDeviceSimulator::kreplyTo (const std::string& request) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto found = replies.find (request);
        // An empty string means no answer: a request set to an empty reply is met with silence,
        // just like an unknown one.
        return found == replies.end() ? std::string() : found->second;
    }

    void KGenericProtocolDeviceSimulator::KsetReply (const std::string& request, const std::string& reply)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        replies[request] = reply;
    }

    std::vector<std::string> KGenericProtocolDeviceSimulator::KgetStartupMessages() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return startupMessages;
    }

    int KGenericProtocolDeviceSimulator::KcountRequests (const std::string& request) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return (int) std::count_if (arrivals.begin(), arrivals.end(), [&] (const auto& arrival) { return arrival.first == request; });
    }

    std::vector<double> KGenericProtocolDeviceSimulator::KgetArrivalTimes (const std::string& request) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        std::vector<double> times;
        for (const auto& [text, time] : arrivals)
            if (text == request)
                times.push_back (time);
        return times;
    }

    std::vector<double> KGenericProtocolDeviceSimulator::KgetGaps (const std::string& request) const
    {
        const auto times = KgetArrivalTimes (request);
        std::vector<double> gaps;
        // Starting at 1 leaves the result empty for no arrival or a single one. Arrivals at 100,
        // 350 and 600 give gaps of 250 and 250.
        for (size_t i = 1; i < times.size(); ++i)
            gaps.push_back (times[i] - times[i - 1]);
        return gaps;
    }

    std::vector<std::string> KGenericProtocolDeviceSimulator::KgetDatagrams() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return datagrams;
    }

    std::vector<int> KGenericProtocolDeviceSimulator::KgetDatagramSourcePorts() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return datagramPorts;
    }

    bool KGenericProtocolDeviceSimulator::KwaitForRequestCount (const std::string& request, int count, int timeoutMs) const
    {
        // No lock is held here, since KcountRequests takes the mutex on each poll.
        return KwaitUntil ([&] { return KcountRequests (request) >= count; }, timeoutMs);
    }

    bool KGenericProtocolDeviceSimulator::KsendDatagram (const juce::String& address, int port, const std::string& bytes)
    {
        return udp.KsendTo (address, port, bytes.data(), (int) bytes.size());
    }

    std::string KGenericProtocolDeviceSimulator::KmakePackedMessage (const std::string& text, const std::map<int, int>& byteSlots,
                                                                     juce::uint32 value)
    {
        std::string bytes { kPackedStart, 0, 0 };
        if (! text.empty())
        {
            // The tag carries the length: "ab" is padded with zero bytes to 4 under tag 3, a
            // six-byte text gets tag 5, and ten bytes are cut to 8 under tag 7.
            const auto count = std::clamp<size_t> (text.size(), 4, 8);
            bytes += (char) (kPackedFirstTextTag + (int) count - 4);
            bytes += (text + std::string (count, '\0')).substr (0, count);
        }

        static const std::map<int, char> slotTags { { 3, kPackedFirstSlotTag }, { 4, kPackedFirstSlotTag + 1 },
                                                    { 1, kPackedFirstSlotTag + 2 }, { 2, kPackedFirstSlotTag + 3 } };
        // The map yields slots in ascending order, so slots 1 and 3 are written as tag 11, then
        // tag 9. Slots outside 1 to 4 are skipped.
        for (const auto& [slot, slotValue] : byteSlots)
        {
            const auto tag = slotTags.find (slot);
            if (tag == slotTags.end())
                continue;
            bytes += tag->second;
            bytes += (char) (slotValue + kPackedCharacterBase);
        }

        std::string digits;
        // Running at least once gives zero a digit of its own. Digits go in at the front, most
        // significant first: 200 is 2 * 96 + 8, written as bytes 34 and 40 under tag 17. A 32-bit
        // value needs at most five digits.
        do
        {
            digits.insert (digits.begin(), (char) ((int) (value % kPackedDigitBase) + kPackedCharacterBase));
            value /= kPackedDigitBase;
        } while (value > 0);
        bytes += (char) (kPackedFirstNumberTag + (int) digits.size() - 1);
        bytes += digits;
        bytes += kPackedReport;
        bytes += kPackedEnd;
        return bytes;
    }
}
