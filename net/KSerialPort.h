#pragma once

#include <juce_core/juce_core.h>

#include <termios.h>

#include <condition_variable>
#include <mutex>

/** The line settings of a serial port. */
struct KSerialLineSettings
{
    static constexpr int kParityOdd = 1;
    static constexpr int kParityEven = 2;
    static constexpr int kParitySpace = 3;
    static constexpr int kParityMark = 4;

    static constexpr int kStopBitsOneAndAHalf = 1;
    static constexpr int kStopBitsTwo = 2;

    static constexpr int kFlowHardware = 1;
    static constexpr int kFlowXonXoff = 2;

    int baudRate = 115200;
    int dataBits = 8;    ///< 5 to 8
    int parity = 0;      ///< one of the parity values, anything else none
    int stopBits = 0;    ///< one of the stop-bit values, anything else one
    int flowControl = 0; ///< one of the flow values, anything else none
};

/** An open serial port: a terminal device named by its path ("/dev/ttyUSB0"), taken for
    this program alone, in raw mode, whose reads return at once with what is there.

    The owner opens the port, applies the line settings, makes the two streams, talks through
    them, deletes the streams and closes the port; the port outlives its streams. The streams'
    threads use it at the same time: every operation below may run on any thread, and closing
    wakes a thread that waits on the port and waits until no thread is inside a call. */
class KSerialPort
{
public:
    KSerialPort() = default;

    /** Opens the port that a description names and applies the line settings. The name is
        the text in the last parentheses of the description, as the port list gives it
        ("USB Serial (/dev/ttyUSB0)"), or the whole description when it begins with "/dev/".
        A description that names no port, or a port that cannot be opened or set, leaves the
        port closed (KisOpen false). */
    KSerialPort (const juce::String& description, const KSerialLineSettings& settings);

    /** The device path a description names; empty when it names none. Only an absolute path
        is a name, so that a description never opens a file of the working folder. */
    static juce::String KgetPortNameFromDescription (const juce::String& description);

    /** Closes the port. */
    virtual ~KSerialPort();

    /** Opens the terminal device at the path for reading and writing without making it the
        controlling terminal, exclusively, in raw mode with reads that never wait; a port
        already open is closed first. False (and closed) when the path cannot be opened or is
        not a terminal. */
    bool KopenPort (const juce::String& name);

    /** Replaces the line settings (built from nothing, not from the port's present state).
        False without an open port, for 4 or 9 data bits or a baud rate the system has no
        constant for, and when the system refuses the settings. Linux has no one and a half
        stop bits: that value sets two. XON/XOFF uses the usual characters 0x11 and 0x13. */
    bool KsetLineSettings (const KSerialLineSettings& settings);

    /** The terminal settings that KsetLineSettings applies, built from nothing: raw, reads
        that never wait, receiver on, modem lines ignored, and the line settings. False for a
        baud rate without a constant or data bits other than 5 to 8. */
    static bool kbuildTerminalSettings (const KSerialLineSettings& settings, termios& terminal);

    /** Wakes the threads that wait on the port, waits until none is inside a call, and
        closes the device. */
    void KclosePort();

    bool KisOpen() const;

    /** The path last given to KopenPort. */
    juce::String KgetName() const;

    /** Waits up to waitMs for bytes to read (forReading) or room to write: 1 when there is,
        0 when the time ran out, -1 when the port is closed or closing, has hung up or failed. */
    int KwaitFor (bool forReading, int waitMs);

    /** Reads what is there, up to space bytes, without waiting: the bytes read, 0 when none
        were there, -1 when the port is closed or failed. */
    int KreadAvailable (void* buffer, int space);

    /** Writes what the device takes now of the bytes, without waiting: the bytes written, 0
        when it takes none now, -1 when the port is closed or failed. The writer thread's only
        way to the device. */
    virtual int KwriteSome (const void* data, int size);

private:
    // One call on the device at a time per thread; closing waits until none is inside one.
    class Use;

    int ktransfer (bool reading, void* buffer, int size);

    mutable std::mutex mutex;
    std::condition_variable idle;
    int handle = -1;    // the device; guarded by mutex
    int wakeHandle = -1; // an event that closing signals, to end waits at once
    int users = 0;
    bool closing = false;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSerialPort)
};
