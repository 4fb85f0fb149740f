/*
 * Hands out loopback addresses and plays scripted faults into the answers of simulated devices.
 * Kadd queues the faults and Knext takes one out per answer, both under the script's mutex, so the
 * two may run on different threads. The fault and delay that Knext yields fit the arguments of
 * KplaySimulatorAnswer, which keeps no state and works through the caller's send and close
 * functions.
 */
#include "tests/support/sim/KSimulatorSupport.h"

#include <unistd.h>

#include <atomic>
#include <thread>

namespace KTest
{
    juce::String KnextSimulatorAddress()
    {
        static std::atomic<int> next { 0 };
        const int pid = (int) ::getpid();
        const int n = next++;
        const int device = n % 254 + 1;

        // a from 1 to 254: never 127.0.x.x, where the machine's own loopback names live. A
        // process with more than 254 devices goes on in the next b.
        return "127." + juce::String ((pid >> 8) % 254 + 1) + "." + juce::String ((pid + n / 254) & 0xff) + "." + juce::String (device);
    }

    void KSimFaultScript::Kadd (KSimFault fault, int count, int delayMs)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        for (int i = 0; i < count; ++i)
            queue.emplace_back (fault, delayMs);
    }

    KSimFault KSimFaultScript::Knext (int& delayMs)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // An empty script leaves delayMs untouched, so a caller that reads it must set it
        // beforehand.
        if (queue.empty())
            return KSimFault::none;

        const auto next = queue.front();
        queue.pop_front();
        delayMs = next.second;
        return next.first;
    }

    void KplaySimulatorAnswer (const std::string& answer, KSimFault fault, int delayMs, int checksumAt,
                               const std::function<bool (const std::string&)>& send, const std::function<void()>& close,
                               size_t oversizeLength)
    {
        const auto pause = [delayMs] { std::this_thread::sleep_for (std::chrono::milliseconds (delayMs)); };

        switch (fault)
        {
            case KSimFault::none:        send (answer); break;
            case KSimFault::delay:       pause(); send (answer); break;
            case KSimFault::garbage:     send ("\xAA\xBB\xCC" + answer); break;
            case KSimFault::truncate:    send (answer.substr (0, answer.size() / 2)); break;
            case KSimFault::close:       close(); break;
            case KSimFault::silence:     break;

            case KSimFault::split:
                send (answer.substr (0, answer.size() / 2));
                pause();
                send (answer.substr (answer.size() / 2));
                break;

            case KSimFault::oversize:
            {
                // The padding goes before the last byte, so that a text frame still ends in
                // its CR and only its size is wrong.
                const std::string padding (oversizeLength > answer.size() ? oversizeLength - answer.size() : 0, 'x');
                // With 10 bytes and an oversizeLength of 200000, 9 bytes go out, then 199990 of
                // padding, then the last byte. An empty answer has no last byte to move.
                send (answer.empty() ? padding : answer.substr (0, answer.size() - 1) + padding + answer.back());
                break;
            }

            case KSimFault::badChecksum:
            {
                auto changed = answer;
                // An offset of -1 or past the end leaves the answer unchanged. XOR with a non-zero
                // value is certain to alter the byte.
                if (checksumAt >= 0 && (size_t) checksumAt < changed.size())
                    changed[(size_t) checksumAt] = (char) (changed[(size_t) checksumAt] ^ 0x5A);
                send (changed);
                break;
            }
        }
    }
}
