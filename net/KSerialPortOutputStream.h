#pragma once

#include "net/KNetworkSettings.h"

#include <juce_core/juce_core.h>

class KSerialPort;

/** Takes bytes as an output stream and writes them to a serial port on its own thread
    ("SerialOutThread"), in pieces of at most 128 bytes, in order. New lines are CR LF.

    The port is not owned and must outlive the stream. The thread ends once the port is
    closed, or when the stream is deleted; bytes not yet written then stay unwritten. Writes
    come from any thread. */
class KSerialPortOutputStream : public juce::OutputStream,
                                private juce::Thread
{
public:
    /** Starts the writer thread at once; on a closed port it ends at once. */
    explicit KSerialPortOutputStream (KSerialPort* port, const KNetworkSettings& settings = {});

    /** Stops the writer thread, waiting up to the serial stop wait (1000 ms). */
    ~KSerialPortOutputStream() override;

    /** Appends the bytes to what waits to be written and wakes the writer; always true. */
    bool write (const void* data, size_t size) override;

    /** Bytes waiting to be written. */
    int KgetPendingCount() const;

    void flush() override {}
    juce::int64 getPosition() override { return -1; }
    bool setPosition (juce::int64) override { return false; }

    /** Whether the writer thread still runs. */
    bool KisWriting() const { return isThreadRunning(); }

    void run() override;

private:
    KSerialPort* const port;
    const KNetworkSettings settings;

    // Guards the bytes waiting to be written.
    mutable juce::CriticalSection lock;
    juce::MemoryBlock buffer;
    int pending = 0;

    juce::WaitableEvent dataEvent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSerialPortOutputStream)
};
