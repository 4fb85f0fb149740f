#pragma once

#include "net/KNetworkSettings.h"
#include "net/KSerialPort.h"
#include "net/KSerialPortInputStream.h"
#include "net/KSerialPortOutputStream.h"

#include <initializer_list>
#include <memory>
#include <vector>

/** The serial side of one USB-serial procedure: the port with its two streams, the bytes
    received and not yet matched, and the cycle clock whose time-out the procedure's states
    set. Owned by the procedure for one run, on its thread.

    The receive buffer has a fixed capacity; when it is full of bytes that matched nothing,
    its oldest half is dropped so that a pattern that comes late is still found. */
class KUSBSerialLink
{
public:
    /** The receive buffer is allocated here (std::bad_alloc when memory is short). */
    KUSBSerialLink (int receiveCapacity, const KNetworkSettings& settings);

    /** Closes streams and port. */
    ~KUSBSerialLink();

    std::unique_ptr<KSerialPort> port;
    std::unique_ptr<KSerialPortOutputStream> output;
    std::unique_ptr<KSerialPortInputStream> input;

    /** Makes the output stream, then the input stream, on the open port. */
    void KattachStreams();

    /** Gives the bytes still queued for the device up to the serial stop wait to go out,
        then deletes the input stream, the output stream and the port, in this order. */
    void Kclose();

    /** The same for a port and streams held elsewhere. */
    static void KcloseAll (const KNetworkSettings& settings, std::unique_ptr<KSerialPort>& port,
                           std::unique_ptr<KSerialPortOutputStream>& output, std::unique_ptr<KSerialPortInputStream>& input);

    /** One write of the output stream. */
    void Ksend (const void* data, size_t size);
    void Ksend (std::initializer_list<juce::uint8> bytes);
    void Ksend (const char* text);

    /** A block as the boot ROM takes it: all 0xFF as the single byte 0x02, any other as
        0x01, the bytes and their CRC-32 most significant byte first (three writes). */
    void KsendFramedBlock (const juce::uint8* block, int size);

    /** Appends what waits on the input stream, as far as it fits. */
    void Kread();

    /** Whether the pattern is among the received bytes; nothing is removed. */
    bool Kcontains (std::initializer_list<juce::uint8> pattern) const;

    /** Finds the pattern and removes everything up to and including its first occurrence. */
    bool Kfind (std::initializer_list<juce::uint8> pattern);
    bool Kfind (const juce::uint8* pattern, int length);
    bool Kfind (const char* text);

    /** One of the answers a boot ROM gives for an accepted block or erase, tried in order:
        06 02 03, 06 03, 02 03, 06 02. */
    bool KfindAcknowledgement();

    /** Reads and discards what waits, in pieces of at most drainPiece bytes. */
    void Kdrain (int drainPiece);

    /** Forgets the received bytes. */
    void Kempty() noexcept { length = 0; }

    int KgetLength() const noexcept { return length; }

    /** The state just entered waits at most timeoutMs. */
    void KsetTimeout (int timeoutMs) noexcept
    {
        timeout = timeoutMs;
        timed = true;
    }

    /** The state just entered has no time-out (the counter is kept). */
    void KclearTimeout() noexcept { timed = false; }

    /** The current state has a time-out and it has run out. */
    bool KhasTimedOut() const noexcept { return timed && timeout < 1; }

    /** A positive time-out counter, for the states that test it themselves. */
    int KgetTimeout() const noexcept { return timeout; }

    /** Rests for the cycle and takes the cycle's time off a positive time-out. */
    void KendCycle();

private:
    const KNetworkSettings settings;
    std::vector<juce::uint8> received;
    int length = 0;
    int timeout = 0;
    bool timed = false;

    JUCE_DECLARE_NON_COPYABLE (KUSBSerialLink)
};
