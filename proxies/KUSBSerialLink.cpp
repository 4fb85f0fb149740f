/*
 * Carries bytes between a serial port and one receive buffer for a USB-serial procedure.
 * KattachStreams needs the port in place first; from then on Kread appends to the buffer, the
 * Kfind overloads consume answers from its front, and KendCycle counts the current time-out down.
 * Sending, reading and draining do nothing while their stream is missing, so they can be called
 * before attaching or after closing.
 */
#include "proxies/KUSBSerialLink.h"

#include "foundation/KHashes.h"
#include "proxies/KCalvoriaDeviceProxy.h"

#include <algorithm>
#include <cstring>

// At least two bytes, so that half the capacity, which Kread drops from a full buffer, is never
// zero.
KUSBSerialLink::KUSBSerialLink (int receiveCapacity, const KNetworkSettings& s)
    : settings (s),
      received ((size_t) juce::jmax (2, receiveCapacity))
{
}

KUSBSerialLink::~KUSBSerialLink()
{
    Kclose();
}

void KUSBSerialLink::KattachStreams()
{
    output = std::make_unique<KSerialPortOutputStream> (port.get(), settings);
    input = std::make_unique<KSerialPortInputStream> (port.get(), settings);
}

void KUSBSerialLink::Kclose()
{
    KcloseAll (settings, port, output, input);
}

void KUSBSerialLink::KcloseAll (const KNetworkSettings& settings, std::unique_ptr<KSerialPort>& port,
                                std::unique_ptr<KSerialPortOutputStream>& output, std::unique_ptr<KSerialPortInputStream>& input)
{
    // A command sent just before a reopen or the end of a run must reach the device: the
    // writer drops what it has not written when it is deleted.
    if (output != nullptr && port != nullptr && port->KisOpen())
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + settings.serialStopWaitMs;
        // Ends at whichever comes first: the queue is empty, the writer no longer writes, or the
        // stop wait is over. A device that takes no data can therefore delay closing only by about
        // that wait.
        while (output->KgetPendingCount() > 0 && output->KisWriting() && juce::Time::getMillisecondCounterHiRes() < end)
            juce::Thread::sleep (1);
    }

    // Both streams were given the port's bare pointer, so they must go before it. All three
    // pointers end up null, which makes a second close, such as the destructor's after Kclose, do
    // nothing.
    input.reset();
    output.reset();

    if (port != nullptr)
    {
        port->KclosePort();
        port.reset();
    }
}

void KUSBSerialLink::Ksend (const void* data, size_t size)
{
    if (output != nullptr)
        output->write (data, size);
}

void KUSBSerialLink::Ksend (std::initializer_list<juce::uint8> bytes)
{
    Ksend (bytes.begin(), bytes.size());
}

void KUSBSerialLink::Ksend (const char* text)
{
    Ksend (text, std::strlen (text));
}

void KUSBSerialLink::KsendFramedBlock (const juce::uint8* block, int size)
{
    // An empty block also counts as all 0xFF and goes out as 0x02.
    if (std::all_of (block, block + size, [] (juce::uint8 b) { return b == 0xFF; }))
    {
        Ksend ({ 0x02 });
        return;
    }

    const auto crc = ~KUtility::KcalculateCRC32 (block, size);
    Ksend ({ 0x01 });
    Ksend (block, (size_t) size);
    // A crc of 0x12345678 goes out as 12 34 56 78.
    Ksend ({ (juce::uint8) (crc >> 24), (juce::uint8) (crc >> 16), (juce::uint8) (crc >> 8), (juce::uint8) crc });
}

void KUSBSerialLink::Kread()
{
    if (input == nullptr || input->getTotalLength() <= 0)
        return;

    const int capacity = (int) received.size();

    if (length == capacity)
    {
        // Full of bytes that matched nothing: keep the newer half and read on.
        const int dropped = capacity / 2;
        // The ranges can overlap, hence memmove: with a capacity of 5, two bytes are dropped and
        // three move from index 2 to index 0.
        std::memmove (received.data(), received.data() + dropped, (size_t) (length - dropped));
        length -= dropped;
    }

    const auto waiting = (int) juce::jmin<juce::int64> (input->getTotalLength(), capacity - length);
    // A negative result from read counts as nothing received, so length never shrinks here.
    length += juce::jmax (0, input->read (received.data() + length, waiting));
}

bool KUSBSerialLink::Kcontains (std::initializer_list<juce::uint8> pattern) const
{
    return KCalvoriaDeviceProxy::kbufferContains (received.data(), length, pattern.begin(), (int) pattern.size());
}

bool KUSBSerialLink::Kfind (std::initializer_list<juce::uint8> pattern)
{
    return Kfind (pattern.begin(), (int) pattern.size());
}

bool KUSBSerialLink::Kfind (const juce::uint8* pattern, int patternLength)
{
    return KCalvoriaDeviceProxy::kbufferConsumeThrough (received.data(), length, pattern, patternLength);
}

bool KUSBSerialLink::Kfind (const char* text)
{
    return Kfind (reinterpret_cast<const juce::uint8*> (text), (int) std::strlen (text));
}

bool KUSBSerialLink::KfindAcknowledgement()
{
    // The longest answer must come first: if 06 02 were tried before 06 02 03, the 03 would stay
    // in the buffer and could be taken for part of a later answer.
    return Kfind ({ 0x06, 0x02, 0x03 }) || Kfind ({ 0x06, 0x03 }) || Kfind ({ 0x02, 0x03 }) || Kfind ({ 0x06, 0x02 });
}

void KUSBSerialLink::Kdrain (int drainPiece)
{
    if (input == nullptr)
        return;

    std::vector<juce::uint8> piece ((size_t) juce::jmax (1, drainPiece));
    while (input->read (piece.data(), (int) piece.size()) > 0)
    {
    }
}

void KUSBSerialLink::KendCycle()
{
    if (settings.usbCycleSleepMs > 0)
        juce::Thread::sleep (settings.usbCycleSleepMs);

    // Takes off the nominal cycle time, not the time measured. With a cycle of 20, a time-out of
    // 50 goes to 30, 10 and -10, and KhasTimedOut then answers true.
    if (timeout > 0)
        timeout -= settings.usbCycleMs;
}
