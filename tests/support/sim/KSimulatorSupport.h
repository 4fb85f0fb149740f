#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>

/** What the loopback device simulators share: an address of their own for every device and
    the faults a test scripts into their answers. The simulators are written from the wire
    formats alone and share no code with the console's codecs, transport or services. */
namespace KTest
{
    /** A loopback address 127.a.b.c that no other device of this test process and, with the
        process ID in a and b, no device of a test program running beside it uses; so every
        device can bind its protocol's fixed ports. */
    juce::String KnextSimulatorAddress();

    /** The broadcast address of the loopback network (127.0.0.0/8): a datagram sent there
        reaches every socket bound to it on that port, as a network broadcast reaches every
        device, where one sent to 127.0.0.1 reaches no device on an address of its own. The
        sender needs SO_BROADCAST, as on a real network. */
    inline constexpr const char* kLoopbackBroadcastAddress = "127.255.255.255";

    /** How the next answer of a device goes wrong. */
    enum class KSimFault
    {
        none,
        delay,       ///< the answer comes after the fault's delay
        split,       ///< the answer in two pieces, a short pause between (two datagrams over UDP)
        garbage,     ///< three stray bytes before the answer
        truncate,    ///< only the first half of the answer
        oversize,    ///< the answer grown by padding far beyond any frame the console takes
        badChecksum, ///< the checksum byte of a binary frame changed (text frames: sent as they are)
        close,       ///< the connection closed instead of an answer (over UDP: silence)
        silence      ///< no answer
    };

    /** The faults to play, in order, one per answer; thread-safe. */
    class KSimFaultScript
    {
    public:
        /** Queues the fault for the next count answers; delayMs is the pause of delay and split. */
        void Kadd (KSimFault fault, int count = 1, int delayMs = 100);

        /** The fault of the next answer (none when the script is empty) and its delay. */
        KSimFault Knext (int& delayMs);

    private:
        std::mutex mutex;
        std::deque<std::pair<KSimFault, int>> queue;
    };

    /** The length of an oversize answer on a stream, and in a datagram (which can carry no
        more than 65507 bytes); both far beyond any frame the console takes. */
    constexpr size_t kSimStreamOversize = 200000;
    constexpr size_t kSimDatagramOversize = 60000;

    /** Sends an answer with the fault applied. send writes bytes and answers whether that
        worked; close ends the connection; checksumAt is the offset of a binary frame's
        checksum (-1 for text); an oversize answer is padded to oversizeLength bytes. Runs on
        the caller's thread, pauses included. */
    void KplaySimulatorAnswer (const std::string& answer, KSimFault fault, int delayMs, int checksumAt,
                               const std::function<bool (const std::string&)>& send, const std::function<void()>& close,
                               size_t oversizeLength = kSimStreamOversize);
}
