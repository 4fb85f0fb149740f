/*
 * Opens a Linux terminal device in raw mode, sets its line and moves bytes through it, while
 * letting another thread close it at any moment. Line setting, waiting and transfers each go
 * through a Use, which takes the handles under the mutex and counts the caller in. The system
 * calls themselves then run without the mutex, so a reader and a writer do not hold each other up.
 * Closing refuses new callers, wakes the waiting ones and releases the handles once the count is
 * back to zero.
 */
#include "net/KSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace
{
    struct SerialSpeed
    {
        int baudRate;
        speed_t constant;
    };

    const SerialSpeed serialSpeeds[] = {
        { 50, B50 }, { 75, B75 }, { 110, B110 }, { 134, B134 }, { 150, B150 }, { 200, B200 }, { 300, B300 },
        { 600, B600 }, { 1200, B1200 }, { 1800, B1800 }, { 2400, B2400 }, { 4800, B4800 }, { 9600, B9600 },
        { 19200, B19200 }, { 38400, B38400 }, { 57600, B57600 }, { 115200, B115200 }, { 230400, B230400 },
        { 460800, B460800 }, { 500000, B500000 }, { 576000, B576000 }, { 921600, B921600 }, { 1000000, B1000000 },
        { 1152000, B1152000 }, { 1500000, B1500000 }, { 2000000, B2000000 }, { 2500000, B2500000 },
        { 3000000, B3000000 }, { 3500000, B3500000 }, { 4000000, B4000000 },
    };

    // Exact matches only: 115200 gives B115200, while 115201 is refused rather than rounded. On
    // failure the constant is left as it was.
    bool serialSpeedOf (int baudRate, speed_t& constant)
    {
        for (const auto& s : serialSpeeds)
        {
            if (s.baudRate == baudRate)
            {
                constant = s.constant;
                return true;
            }
        }

        return false;
    }

    bool serialDataBitsOf (int dataBits, tcflag_t& size)
    {
        switch (dataBits)
        {
            case 5: size = CS5; return true;
            case 6: size = CS6; return true;
            case 7: size = CS7; return true;
            case 8: size = CS8; return true;
            default: return false;
        }
    }

    // CMSPAR turns the parity bit into a constant whose level PARODD picks: with it the bit is 1
    // (mark), without it 0 (space).
    tcflag_t serialParityOf (int parity)
    {
        switch (parity)
        {
            case KSerialLineSettings::kParityOdd:   return PARENB | PARODD;
            case KSerialLineSettings::kParityEven:  return PARENB;
            case KSerialLineSettings::kParitySpace: return PARENB | CMSPAR;
            case KSerialLineSettings::kParityMark:  return PARENB | CMSPAR | PARODD;
            default:                                return 0;
        }
    }
}

/** A call in progress on the device: the port is not closed while one lasts. */
class KSerialPort::Use
{
public:
    explicit Use (KSerialPort& p) : port (p)
    {
        const std::lock_guard<std::mutex> guard (port.mutex);

        // Turning callers away once closing is set means the user count can only fall, so the
        // closer's wait is not prolonged by newcomers.
        if (port.handle < 0 || port.closing)
            return;

        handle = port.handle;
        wakeHandle = port.wakeHandle;
        ++port.users;
    }

    ~Use()
    {
        // A Use that was refused never counted itself in, so it must not count itself out.
        if (handle < 0)
            return;

        // Notifying under the mutex keeps the closer from returning, and the port from being
        // destroyed, while idle is still being used here.
        const std::lock_guard<std::mutex> guard (port.mutex);
        if (--port.users == 0)
            port.idle.notify_all();
    }

    KSerialPort& port;
    int handle = -1;
    int wakeHandle = -1;
};

KSerialPort::KSerialPort (const juce::String& description, const KSerialLineSettings& settings)
{
    const auto path = KgetPortNameFromDescription (description);

    // The Use inside KsetLineSettings has ended by the time it returns, so closing here does not
    // wait for this thread's own call.
    if (path.isNotEmpty() && KopenPort (path) && ! KsetLineSettings (settings))
        KclosePort();
}

juce::String KSerialPort::KgetPortNameFromDescription (const juce::String& description)
{
    const auto text = description.trim();
    juce::String path;

    if (text.startsWith ("/dev/"))
    {
        path = text;
    }
    else
    {
        // In "USB Serial (/dev/ttyUSB0)" close is 24 and open is 11, so characters 12 to 23 are
        // the path. Searching from the end lets the text before it hold parentheses of its own.
        const int close = text.lastIndexOfChar (')');
        const int open = close > 0 ? text.substring (0, close).lastIndexOfChar ('(') : -1;
        if (open >= 0)
            path = text.substring (open + 1, close).trim();
    }

    // JUCE also counts a path beginning with "~" as absolute, hence the separate test for the
    // slash.
    return juce::File::isAbsolutePath (path) && path.startsWithChar ('/') ? path : juce::String();
}

KSerialPort::~KSerialPort()
{
    KclosePort();
}

bool KSerialPort::KopenPort (const juce::String& path)
{
    KclosePort();

    {
        const std::lock_guard<std::mutex> guard (mutex);
        name = path;
    }

    // Not blocking: a device waiting for its carrier must not hold the open, and every later
    // call waits through poll, where a close can wake it.
    const int device = ::open (path.toRawUTF8(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0)
        return false;

    // Reading the attributes doubles as the test for a terminal: it fails on an ordinary file.
    termios raw {};
    if (::tcgetattr (device, &raw) != 0)
    {
        ::close (device);
        return false;
    }

    ::cfmakeraw (&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;

    // Each opening gets a fresh event with a count of zero, so the signal of an earlier close
    // cannot end the new port's waits.
    const int wake = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    if (wake < 0 || ::tcsetattr (device, TCSANOW, &raw) != 0)
    {
        if (wake >= 0)
            ::close (wake);
        ::close (device);
        return false;
    }

    // Others cannot open the device while it is ours (the superuser still can).
    ::ioctl (device, TIOCEXCL);

    // Both handles are published together, after all set-up has succeeded; until then other
    // threads find the port closed.
    const std::lock_guard<std::mutex> guard (mutex);
    handle = device;
    wakeHandle = wake;
    return true;
}

bool KSerialPort::kbuildTerminalSettings (const KSerialLineSettings& settings, termios& terminal)
{
    speed_t speed = B0;
    tcflag_t size = CS8;

    if (! serialSpeedOf (settings.baudRate, speed) || ! serialDataBitsOf (settings.dataBits, size))
        return false;

    // Built in a local so that the caller's structure stays untouched when a later step fails.
    termios t {};
    t.c_cflag = CREAD | CLOCAL | size | serialParityOf (settings.parity);

    // With INPCK but neither IGNPAR nor PARMRK, a byte that fails the parity check is read as 0.
    if (t.c_cflag & PARENB)
        t.c_iflag |= INPCK;

    if (settings.stopBits == KSerialLineSettings::kStopBitsOneAndAHalf || settings.stopBits == KSerialLineSettings::kStopBitsTwo)
        t.c_cflag |= CSTOPB;

    if (settings.flowControl == KSerialLineSettings::kFlowHardware)
    {
        t.c_cflag |= CRTSCTS;
    }
    else if (settings.flowControl == KSerialLineSettings::kFlowXonXoff)
    {
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = 0x11;
        t.c_cc[VSTOP] = 0x13;
    }

    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;

    // Linux keeps the speed in bits of c_cflag, so this must follow the plain assignment to
    // c_cflag above, which would wipe it.
    if (::cfsetispeed (&t, speed) != 0 || ::cfsetospeed (&t, speed) != 0)
        return false;

    terminal = t;
    return true;
}

bool KSerialPort::KsetLineSettings (const KSerialLineSettings& settings)
{
    termios t {};
    if (! kbuildTerminalSettings (settings, t))
        return false;

    // Held to the end of the method, so the handle stays valid for the modem-line call as well.
    const Use use (*this);
    if (use.handle < 0 || ::tcsetattr (use.handle, TCSANOW, &t) != 0)
        return false;

    // Hardware flow control drives RTS itself; DTR (and otherwise RTS) stays on. A device
    // without modem lines (a pseudo-terminal) refuses this, which changes nothing.
    int lines = TIOCM_DTR | (settings.flowControl == KSerialLineSettings::kFlowHardware ? 0 : TIOCM_RTS);
    ::ioctl (use.handle, TIOCMBIS, &lines);
    return true;
}

void KSerialPort::KclosePort()
{
    std::unique_lock<std::mutex> lock (mutex);

    if (handle < 0 || closing)
        return;

    // Must be set before the wake-up, so that a woken thread that calls again is refused instead
    // of waiting anew.
    closing = true;
    // An eventfd takes exactly eight bytes. Nothing reads the event back, so it stays signalled
    // and ends every wait on it, including one whose poll starts only after this write.
    const juce::uint64 one = 1;
    [[maybe_unused]] const auto woken = ::write (wakeHandle, &one, sizeof (one));
    // The wait releases the mutex, which the leaving callers need to count themselves out; with no
    // users it returns at once.
    idle.wait (lock, [this] { return users == 0; });

    ::close (handle);
    ::close (wakeHandle);
    handle = -1;
    wakeHandle = -1;
    closing = false;
}

bool KSerialPort::KisOpen() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return handle >= 0 && ! closing;
}

juce::String KSerialPort::KgetName() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return name;
}

int KSerialPort::KwaitFor (bool forReading, int waitMs)
{
    const Use use (*this);
    if (use.handle < 0)
        return -1;

    pollfd descriptors[2] = { { use.handle, (short) (forReading ? POLLIN : POLLOUT), 0 }, { use.wakeHandle, POLLIN, 0 } };

    int n = 0;
    // A negative time would make poll wait without limit, so it is raised to 0. An interrupting
    // signal is no failure: the wait starts again.
    do
        n = ::poll (descriptors, 2, juce::jmax (0, waitMs));
    while (n < 0 && errno == EINTR);

    // The wake event is tested before the device, so closing wins even when bytes are ready.
    if (n < 0 || descriptors[1].revents != 0)
        return -1;
    if (n == 0)
        return 0;

    // Bytes that are still there can be read after a hang-up.
    if ((descriptors[0].revents & (forReading ? POLLIN : POLLOUT)) != 0)
        return 1;

    // Only an error or hang-up flag is left at this point, with nothing to read or no room to
    // write.
    return -1;
}

int KSerialPort::ktransfer (bool reading, void* buffer, int size)
{
    const Use use (*this);
    if (use.handle < 0 || buffer == nullptr)
        return -1;
    if (size <= 0)
        return 0;

    ssize_t n = 0;
    do
        n = reading ? ::read (use.handle, buffer, (size_t) size) : ::write (use.handle, buffer, (size_t) size);
    while (n < 0 && errno == EINTR);

    // A full or empty device is not a failure on a non-blocking handle; it counts as 0 bytes
    // moved.
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;

    // May be less than size: if the device takes 100 of 256 bytes, the caller has to offer the
    // other 156 again.
    return (int) n;
}

int KSerialPort::KreadAvailable (void* buffer, int space)
{
    return ktransfer (true, buffer, space);
}

int KSerialPort::KwriteSome (const void* data, int size)
{
    // Only read from: the same call serves both directions.
    return ktransfer (false, const_cast<void*> (data), size);
}
