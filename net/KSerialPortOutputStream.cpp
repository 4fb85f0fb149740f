/*
 * Queues outgoing bytes in memory and lets one background thread feed them to a serial port.
 * Callers append under the lock; the thread copies a piece from the front, waits and writes
 * without the lock, then removes what the port took.
 */
#include "net/KSerialPortOutputStream.h"

#include "net/KSerialPort.h"

KSerialPortOutputStream::KSerialPortOutputStream (KSerialPort* p, const KNetworkSettings& s)
    : juce::Thread ("SerialOutThread"),
      port (p),
      settings (s)
{
    setNewLineString ("\r\n");
    startThread();
}

KSerialPortOutputStream::~KSerialPortOutputStream()
{
    signalThreadShouldExit();
    // The thread may be asleep on this event, so it is signalled after the exit request and finds
    // that request on waking.
    dataEvent.signal();
    stopThread (settings.serialStopWaitMs);
}

bool KSerialPortOutputStream::write (const void* data, size_t size)
{
    if (data != nullptr && size > 0)
    {
        const juce::ScopedLock sl (lock);
        buffer.append (data, size);
        pending += (int) size;
    }

    dataEvent.signal();
    return true;
}

int KSerialPortOutputStream::KgetPendingCount() const
{
    const juce::ScopedLock sl (lock);
    return pending;
}

void KSerialPortOutputStream::run()
{
    // At least 1, since a chunk of 0 would make every piece empty.
    const int chunk = juce::jmax (1, settings.serialWriteChunkSize);
    juce::HeapBlock<char> piece ((size_t) chunk);

    while (! threadShouldExit() && port != nullptr && port->KisOpen())
    {
        int size = 0;
        {
            const juce::ScopedLock sl (lock);
            size = juce::jmin (chunk, pending);
            buffer.copyTo (piece.get(), 0, (size_t) size);
        }

        if (size == 0)
        {
            dataEvent.wait (settings.serialWaitMs);
            continue;
        }

        const int ready = port->KwaitFor (false, settings.serialWaitMs);
        if (ready < 0)
            wait (settings.serialWaitMs); // a device that has hung up: one round's rest each time
        if (ready <= 0)
            continue;

        const int written = port->KwriteSome (piece.get(), size);

        if (written > 0)
        {
            const juce::ScopedLock sl (lock);
            // Writers only append, so the front still holds the copied bytes. With 300 pending and
            // 100 of a piece written, 200 stay.
            buffer.removeSection (0, (size_t) written);
            pending -= written;
        }
    }
}
