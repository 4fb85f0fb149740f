#pragma once

#include "net/KNetworkSettings.h"

#include <juce_events/juce_events.h>

#include <atomic>

class KSerialPort;

/** Reads a serial port on its own thread ("SerialInThread") into a buffer and offers the
    bytes as an input stream whose reads never wait, with a change notice when bytes of
    interest come.

    Notice mode 0 (from construction) sends no notice, 1 a notice when a received byte equals
    the terminator, 2 a notice for every byte. Notices reach the message thread, where the
    broadcaster merges those not yet delivered: a listener reads until the stream is
    exhausted.

    The port is not owned and must outlive the stream. The thread ends once the port is
    closed, or when the stream is deleted. Reads and queries come from any thread. */
class KSerialPortInputStream : public juce::InputStream,
                               public juce::ChangeBroadcaster,
                               private juce::Thread
{
public:
    static constexpr int kNoticeNone = 0;
    static constexpr int kNoticeOnTerminator = 1;
    static constexpr int kNoticeEveryByte = 2;

    /** Starts the reader thread at once; on a closed port it ends at once. */
    explicit KSerialPortInputStream (KSerialPort* port, const KNetworkSettings& settings = {});

    /** Stops the reader thread, waiting up to the serial stop wait (1000 ms). */
    ~KSerialPortInputStream() override;

    void KsetNoticeMode (int mode) noexcept { noticeMode = mode; }
    void KsetTerminator (juce::uint8 byte) noexcept { terminator = byte; }

    /** Takes up to maxBytesToRead bytes from the front of the buffer: their count, 0 at once
        when there are none. */
    int read (void* destBuffer, int maxBytesToRead) override;

    /** The bytes received and not yet read. */
    juce::int64 getTotalLength() override;

    /** True when no bytes are waiting. */
    bool isExhausted() override;

    /** -1: the stream has no position. */
    juce::int64 getPosition() override { return -1; }
    bool setPosition (juce::int64) override { return false; }

    /** The bytes up to the next line feed (not included), or up to the last byte there is;
        each byte is one character, and a carriage return stays in the text. */
    juce::String readNextLine() override;

    /** Whether the reader thread still runs. */
    bool KisReading() const { return isThreadRunning(); }

    /** The serial ports present, each as "description (/dev/name)" -> "/dev/name" (keys
        compared without case): every terminal under the system's device tree (/sys) with a
        device behind it, but for legacy ports whose hardware is absent. The description is
        the USB product text of the device, else the name of its driver. */
    static juce::StringPairArray KlistSerialPorts();

    /** The same from the device tree rooted at sysfsRoot. */
    static juce::StringPairArray KlistSerialPorts (const juce::File& sysfsRoot);

    void run() override;

private:
    // Delivers the notices on the message thread, where the listener list lives.
    struct Notifier : public juce::AsyncUpdater
    {
        explicit Notifier (KSerialPortInputStream& s) : stream (s) {}
        void handleAsyncUpdate() override { stream.sendSynchronousChangeMessage(); }
        KSerialPortInputStream& stream;
    };

    KSerialPort* const port;
    const KNetworkSettings settings;

    // Guards the received bytes.
    juce::CriticalSection lock;
    juce::MemoryBlock buffer;
    int count = 0;

    std::atomic<int> noticeMode { kNoticeNone };
    std::atomic<juce::uint8> terminator { 0 };
    Notifier notifier { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSerialPortInputStream)
};
