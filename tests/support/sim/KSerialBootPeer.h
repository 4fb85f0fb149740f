#pragma once

#include "tests/support/KTestEnvironment.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** The far end of a USB-serial port: a pair of pseudo-terminals made by socat (raw, no
    echo), the console's port at one end and a scripted boot ROM, boot loader or shell at the
    other. Written from the byte tables of the devices' boot consoles, sharing no code with
    the console.

    A reader thread collects every byte that arrives; a script runs on a thread of its own
    and talks through the primitives below, which give up after their time-out (or at once
    when the peer stops) and note what went wrong, for the test to read. A pseudo-terminal
    ignores the baud rate: the console keeps talking through the same pair after it reopens
    its port. */
namespace KTest
{
    /** Bytes from a list of values. */
    std::string KbootBytes (std::initializer_list<int> values);

    /** The CRC-32 of zlib (reflected polynomial 0xEDB88320, start and end inverted), bit by
        bit. */
    juce::uint32 KbootPeerCRC32 (const void* data, size_t size);

    class KSerialBootPeer
    {
    public:
        using Script = std::function<void (KSerialBootPeer&)>;

        /** Starts socat and the reader; KisReady tells whether both run. */
        KSerialBootPeer();

        /** Stops the script (its primitives give up) and the reader, closes the pair. */
        ~KSerialBootPeer();

        bool KisReady() const noexcept { return device >= 0; }

        /** The console's end, as a port list describes it: "Boot ROM (path)". */
        juce::String KgetPortDescription() const;

        /** Runs the script on its own thread. */
        void Kplay (Script script);

        /** Waits for the script to end; false when it is still running after the time. */
        bool KwaitForScript (int timeoutMs = 10000);

        //==============================================================================
        // Script primitives

        /** Waits until the bytes have come after what the script consumed, and consumes
            through them. */
        bool Kexpect (const std::string& bytes, int timeoutMs = 5000);

        /** The next count bytes after what the script consumed. */
        std::string Kreceive (size_t count, int timeoutMs = 5000);

        /** Receives one block as the boot ROM takes it: the byte 0x02 for a blank (all 0xFF)
            block, or 0x01, size bytes and their CRC-32 most significant byte first; a wrong
            CRC or another first byte is noted. The block's bytes (size 0xFF for a blank). */
        bool KreceiveFramedBlock (size_t size, std::string& block, int timeoutMs = 5000);

        /** Sends the bytes to the console. */
        bool Ksend (const std::string& bytes);

        /** Sends the bytes every intervalMs until the awaited bytes come (consumed through). */
        bool KrepeatUntil (const std::string& bytes, const std::string& awaited, int intervalMs = 5, int timeoutMs = 5000);

        /** Waits until the condition holds (or the peer stops). */
        bool KwaitFor (const std::function<bool()>& condition, int timeoutMs = 5000);

        /** Notes a fault of the console's side. */
        void Kfail (const std::string& what);

        bool KshouldStop() const noexcept { return stopping.load(); }

        //==============================================================================

        /** Everything the console sent, in order. */
        std::string KgetReceived() const;

        /** The faults noted so far. */
        std::vector<std::string> KgetFailures() const;

    private:
        void kreadLoop();
        bool kwaitForBytes (const std::function<bool (const std::string&)>& ready, int timeoutMs);
        bool ksendWhile (const std::string& bytes, const std::function<bool()>& keepSending);

        KTemporaryFolder folder;
        juce::String portPath;
        juce::ChildProcess socat;
        int device = -1;

        mutable std::mutex mutex;
        std::condition_variable arrived;
        std::string received;
        size_t consumed = 0;
        std::vector<std::string> failures;

        std::atomic<bool> stopping { false };
        std::thread reader;
        std::thread scriptThread;
        std::atomic<bool> scriptDone { true };

        JUCE_DECLARE_NON_COPYABLE (KSerialBootPeer)
    };
}
