/*
 * Plays the device end of a serial line for a test: socat joins two pseudo-terminals, the code
 * under test opens one by its path, and this side reads and writes the other. A reader thread
 * appends whatever arrives to one growing buffer, and a script on a second thread works through
 * that buffer by moving a read position forward. The mutex guards the buffer and the failure list,
 * and the condition variable wakes a waiting script when bytes come. Failed expectations are
 * collected as text, which the test reads afterwards, and the calls report them by their return
 * value.
 */
#include "tests/support/sim/KSerialBootPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace KTest
{
    // Each value is cut to its low 8 bits, so 0x101 gives 0x01; zero bytes are kept, since the
    // string carries its own length.
    std::string KbootBytes (std::initializer_list<int> values)
    {
        std::string bytes;
        for (const int v : values)
            bytes.push_back ((char) (juce::uint8) v);
        return bytes;
    }

    // The common reflected CRC-32, worked out bit by bit without a table: the ASCII digits
    // "123456789" give 0xCBF43926, and no data gives 0.
    juce::uint32 KbootPeerCRC32 (const void* data, size_t size)
    {
        juce::uint32 crc = 0xFFFFFFFFu;
        const auto* bytes = static_cast<const juce::uint8*> (data);
        for (size_t i = 0; i < size; ++i)
        {
            crc ^= bytes[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
        }
        return ~crc;
    }

    KSerialBootPeer::KSerialBootPeer()
    {
        portPath = folder.KgetFolder().getChildFile ("console").getFullPathName();
        const auto devicePath = folder.KgetFolder().getChildFile ("bootrom").getFullPathName();

        if (! socat.start (juce::StringArray { "socat", "pty,raw,echo=0,link=" + portPath, "pty,raw,echo=0,link=" + devicePath }, 0))
            return;

        // socat creates the two links some time after it has started, so opening at once could
        // find no device.
        for (int waited = 0; waited < 5000 && ! (juce::File (portPath).exists() && juce::File (devicePath).exists()); waited += 5)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        // Non-blocking, so that reads and writes return at once and their loops can look at the
        // stop flag again.
        device = ::open (devicePath.toRawUTF8(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios raw {};
        // Raw mode keeps the terminal layer from echoing, translating line ends or acting on
        // control characters, which would corrupt binary data.
        if (device >= 0 && ::tcgetattr (device, &raw) == 0)
        {
            ::cfmakeraw (&raw);
            ::tcsetattr (device, TCSANOW, &raw);
        }

        if (device >= 0)
            reader = std::thread ([this] { kreadLoop(); });
    }

    KSerialBootPeer::~KSerialBootPeer()
    {
        // The flag comes before the joins because both threads' loops end on it; the device is
        // closed only when neither thread can still use it.
        stopping = true;
        arrived.notify_all();
        if (scriptThread.joinable())
            scriptThread.join();
        if (reader.joinable())
            reader.join();
        if (device >= 0)
            ::close (device);
        socat.kill();
        socat.waitForProcessToFinish (5000);
    }

    juce::String KSerialBootPeer::KgetPortDescription() const
    {
        return "Boot ROM (" + portPath + ")";
    }

    // Scripts run one at a time: a second call blocks until the earlier script has returned.
    void KSerialBootPeer::Kplay (Script script)
    {
        if (scriptThread.joinable())
            scriptThread.join();
        // Cleared before the thread starts, so that a wait after this call cannot take the
        // previous script's end for this one's.
        scriptDone = false;
        scriptThread = std::thread ([this, s = std::move (script)] {
            s (*this);
            scriptDone = true;
        });
    }

    bool KSerialBootPeer::KwaitForScript (int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! scriptDone.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return scriptDone.load();
    }

    void KSerialBootPeer::kreadLoop()
    {
        char bytes[4096];
        while (! stopping.load())
        {
            // The 5 ms limit bounds how long a quiet line can delay the reader's end.
            pollfd descriptor { device, POLLIN, 0 };
            if (::poll (&descriptor, 1, 5) <= 0)
                continue;

            const auto n = ::read (device, bytes, sizeof (bytes));
            if (n <= 0)
            {
                // After a hang-up poll can report the device ready again and again without data;
                // the pause keeps the loop from spinning.
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }

            {
                const std::lock_guard<std::mutex> guard (mutex);
                received.append (bytes, (size_t) n);
            }
            arrived.notify_all();
        }
    }

    // The predicate runs with the mutex held, so it must not call Kfail or KgetReceived, which
    // lock it too. Shutdown gives false even if the bytes are there.
    bool KSerialBootPeer::kwaitForBytes (const std::function<bool (const std::string&)>& ready, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return arrived.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                                 [&] { return stopping.load() || ready (received); })
            && ! stopping.load();
    }

    // Bytes before the match are skipped for good: with "xxAB" unread, expecting "AB" moves the
    // position on by 4. On a timeout the position stays.
    bool KSerialBootPeer::Kexpect (const std::string& bytes, int timeoutMs)
    {
        size_t found = std::string::npos;
        const bool ok = kwaitForBytes ([&] (const std::string& all) {
            found = all.find (bytes, consumed);
            return found != std::string::npos;
        }, timeoutMs);

        if (! ok)
        {
            Kfail ("expected bytes did not come: " + juce::String::toHexString (bytes.data(), (int) bytes.size()).toStdString());
            return false;
        }

        // The index is still valid although the lock was released in between, because the buffer
        // only grows at its end.
        const std::lock_guard<std::mutex> guard (mutex);
        consumed = found + bytes.size();
        return true;
    }

    // Takes exactly count bytes and leaves later ones for the next call; on a timeout it consumes
    // nothing and returns an empty string.
    std::string KSerialBootPeer::Kreceive (size_t count, int timeoutMs)
    {
        if (! kwaitForBytes ([&] (const std::string& all) { return all.size() >= consumed + count; }, timeoutMs))
        {
            Kfail ("fewer bytes came than expected: " + std::to_string (count));
            return {};
        }

        const std::lock_guard<std::mutex> guard (mutex);
        auto bytes = received.substr (consumed, count);
        consumed += count;
        return bytes;
    }

    // The marker 0x02 stands alone for a block full of 0xFF; 0x01 is followed by the data and its
    // CRC. The timeout applies to each of the three reads separately.
    bool KSerialBootPeer::KreceiveFramedBlock (size_t size, std::string& block, int timeoutMs)
    {
        const auto first = Kreceive (1, timeoutMs);
        if (first == KbootBytes ({ 0x02 }))
        {
            block.assign (size, (char) 0xFF);
            return true;
        }
        if (first != KbootBytes ({ 0x01 }))
        {
            Kfail ("a block starts with neither 0x01 nor 0x02");
            return false;
        }

        block = Kreceive (size, timeoutMs);
        const auto crc = Kreceive (4, timeoutMs);
        if (block.size() != size || crc.size() != 4)
            return false;

        const auto expected = KbootPeerCRC32 (block.data(), block.size());
        // Most significant byte first: CB F4 39 26 is 0xCBF43926. The cast to unsigned 8 bits
        // stops bytes above 0x7F from being sign-extended.
        const auto got = ((juce::uint32) (juce::uint8) crc[0] << 24) | ((juce::uint32) (juce::uint8) crc[1] << 16)
                       | ((juce::uint32) (juce::uint8) crc[2] << 8) | (juce::uint32) (juce::uint8) crc[3];
        if (got != expected)
        {
            Kfail ("a block's CRC-32 is wrong");
            return false;
        }
        return true;
    }

    bool KSerialBootPeer::Ksend (const std::string& bytes)
    {
        return ksendWhile (bytes, [] { return true; });
    }

    // A write may take only part of the bytes, or none while the line is full, so it goes on from
    // the count done. The condition is asked before each write, so sending can end in the middle
    // of the bytes.
    bool KSerialBootPeer::ksendWhile (const std::string& bytes, const std::function<bool()>& keepSending)
    {
        size_t done = 0;
        while (done < bytes.size() && ! stopping.load() && keepSending())
        {
            const auto n = ::write (device, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += (size_t) n;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return done == bytes.size();
    }

    bool KSerialBootPeer::KrepeatUntil (const std::string& bytes, const std::string& awaited, int intervalMs, int timeoutMs)
    {
        // The console stops reading once it has answered, so a repeat still being written then
        // would wait for a reader that is gone: the writing ends when the answer is there.
        const auto unanswered = [&]
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return received.find (awaited, consumed) == std::string::npos;
        };

        // Counts intervals, not elapsed time: 1000 ms at 100 ms gives at most 10 rounds, and time
        // spent writing comes on top. The interval must be above zero for the count to advance.
        for (int waited = 0; waited < timeoutMs && ! stopping.load(); waited += intervalMs)
        {
            ksendWhile (bytes, unanswered);
            size_t found = std::string::npos;
            if (kwaitForBytes ([&] (const std::string& all) {
                    found = all.find (awaited, consumed);
                    return found != std::string::npos;
                }, intervalMs))
            {
                const std::lock_guard<std::mutex> guard (mutex);
                consumed = found + awaited.size();
                return true;
            }
        }

        Kfail ("no answer to repeated bytes");
        return false;
    }

    // The condition is called without the mutex held, so it may use KgetReceived.
    bool KSerialBootPeer::KwaitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! stopping.load() && std::chrono::steady_clock::now() < end)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        Kfail ("a condition did not come true");
        return false;
    }

    // Takes the mutex itself, so callers must have released it first.
    void KSerialBootPeer::Kfail (const std::string& what)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        failures.push_back (what);
    }

    // Returns a copy of everything since the start, including bytes the script has already
    // consumed.
    std::string KSerialBootPeer::KgetReceived() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return received;
    }

    std::vector<std::string> KSerialBootPeer::KgetFailures() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return failures;
    }
}
