/*
 * Tests the serial port and its two streams against a pseudo-terminal pair, with the test playing
 * the device at the far end. Bytes written to the output stream are handed to the port by a thread
 * and read back from the device handle; bytes written there are collected by the input stream's
 * thread until the test reads them. Since both streams work in the background, the tests wait for
 * a state before they check it. Other tests need no device: they check the mapping to termios, the
 * parsing of port descriptions and the port list, the last against a device tree built in a
 * temporary folder.
 */
#include "net/KSerialPort.h"
#include "net/KSerialPortInputStream.h"
#include "net/KSerialPortOutputStream.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace
{
    namespace serialTestFs = std::filesystem;

    /** Counts how the writer hands its bytes to the device. */
    class CountingSerialPort : public KSerialPort
    {
    public:
        // Runs on the output stream's thread. The size is noted before the bytes are passed on, so
        // once the device has received a block its size is already in the list.
        int KwriteSome (const void* data, int size) override
        {
            {
                // Held only for the note and released before the device write, so a slow write
                // does not hold up KgetSizes().
                const std::lock_guard<std::mutex> guard (mutex);
                sizes.push_back (size);
            }
            return KSerialPort::KwriteSome (data, size);
        }

        // Returns a copy made under the lock, which the caller can compare while the writer may
        // still be adding to the list.
        std::vector<int> KgetSizes() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return sizes;
        }

    private:
        // Mutable so that the const KgetSizes() can lock it.
        mutable std::mutex mutex;
        std::vector<int> sizes;
    };

    /** Counts change notices. */
    class SerialNoticeCounter : public juce::ChangeListener
    {
    public:
        // JUCE delivers change messages on the message thread, the one the test pumps, so a plain
        // int is enough.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    /** A pair of connected pseudo-terminals made by socat, one end for the port under test,
        the other for the test as the device, opened raw. */
    class SerialPortTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            portPath = folder.KgetFolder().getChildFile ("port").getFullPathName();
            devicePath = folder.KgetFolder().getChildFile ("device").getFullPathName();

            // The link option makes socat put a symbolic link to each pseudo-terminal at the given
            // path, so the tests need not know the numbers the system hands out. The flags of 0
            // leave socat's output uncaptured.
            ASSERT_TRUE (socat.start (juce::StringArray { "socat", "pty,raw,echo=0,link=" + portPath,
                                                          "pty,raw,echo=0,link=" + devicePath }, 0))
                << "socat is needed (scripts/install-deps.sh installs it)";
            // The process starts before it has made its links; opening a path earlier would fail.
            ASSERT_TRUE (KTest::KwaitUntil ([&] { return juce::File (portPath).exists() && juce::File (devicePath).exists(); }));

            device = KopenRaw (devicePath);
            ASSERT_GE (device, 0);
        }

        void TearDown() override
        {
            // GoogleTest calls TearDown even when an assertion in SetUp failed, so the device may
            // never have been opened.
            if (device >= 0)
                ::close (device);
            socat.kill();
            socat.waitForProcessToFinish (5000);
        }

        // Gives back the handle, or -1 when the path cannot be opened. Raw mode keeps the terminal
        // from echoing, translating line ends or holding bytes back until a line is complete.
        static int KopenRaw (const juce::String& path)
        {
            // O_NOCTTY keeps the terminal from becoming the controlling one of the test process;
            // O_NONBLOCK makes a read with nothing there return instead of hanging the test.
            const int handle = ::open (path.toRawUTF8(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            termios raw {};
            if (handle >= 0 && ::tcgetattr (handle, &raw) == 0)
            {
                ::cfmakeraw (&raw);
                ::tcsetattr (handle, TCSANOW, &raw);
            }
            return handle;
        }

        // True only if the device took the whole text in one write; a partial write counts as a
        // failure.
        bool KdeviceSends (const std::string& bytes) const
        {
            return ::write (device, bytes.data(), bytes.size()) == (ssize_t) bytes.size();
        }

        /** What the device receives until count bytes have come or the time is up. */
        std::string KdeviceReceives (size_t count, int timeoutMs = 5000) const
        {
            // On a timeout the bytes so far are returned, so the caller's comparison shows what is
            // missing. More than count can come back too, since one read takes up to 512 bytes:
            // surplus output then shows up as a difference.
            std::string received;
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (received.size() < count && juce::Time::getMillisecondCounter() < end)
            {
                pollfd descriptor { device, POLLIN, 0 };
                // Waits in steps of 10 ms, so the time limit is looked at again soon even if
                // nothing arrives.
                if (::poll (&descriptor, 1, 10) <= 0)
                    continue;

                char bytes[512];
                const auto n = ::read (device, bytes, sizeof (bytes));
                if (n > 0)
                    received.append (bytes, (size_t) n);
            }

            return received;
        }

        // The total length is the number of bytes received and not yet read, so earlier reads
        // lower it: count means bytes waiting now, not bytes sent so far.
        static bool KwaitForBytes (KSerialPortInputStream& in, int count)
        {
            return KTest::KwaitUntil ([&] { return in.getTotalLength() >= count; });
        }

        // Asks for up to count bytes and cuts the text to what came: with 3 bytes there and a
        // count of 10 the result has 3 characters. A negative result from read() becomes an empty
        // text.
        static std::string KreadText (KSerialPortInputStream& in, int count)
        {
            std::string text ((size_t) count, '\0');
            text.resize ((size_t) juce::jmax (0, in.read (text.data(), count)));
            return text;
        }

        KTest::KTemporaryFolder folder;
        juce::String portPath, devicePath;
        juce::ChildProcess socat;
        // -1 means not open, which TearDown relies on.
        int device = -1;
        KNetworkSettings settings = KTest::KshortNetworkSettings();
    };
}

TEST_F (SerialPortTest, BytesGoBothWaysAndReadsNeverWait)
{
    // The streams keep a pointer to the port, so here and in the tests below it is declared before
    // them and outlives them.
    KSerialPort port;
    ASSERT_TRUE (port.KopenPort (portPath));
    EXPECT_TRUE (port.KisOpen());
    EXPECT_EQ (portPath, port.KgetName());

    KSerialPortInputStream in (&port, settings);
    KSerialPortOutputStream out (&port, settings);

    EXPECT_TRUE (out.write ("hello", 5));
    EXPECT_EQ ("hello", KdeviceReceives (5));

    const auto began = juce::Time::getMillisecondCounterHiRes();
    char nothing[4];
    EXPECT_EQ (0, in.read (nothing, 4));
    // A read that waited would wait at least a round of the reader; a loaded machine may hold
    // up even one that does not for some time.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - began, (double) settings.serialWaitMs) << "a read with nothing there returns at once";
    EXPECT_TRUE (in.isExhausted());

    ASSERT_TRUE (KdeviceSends ("world"));
    ASSERT_TRUE (KwaitForBytes (in, 5));
    EXPECT_EQ (5, in.getTotalLength());
    EXPECT_FALSE (in.isExhausted());
    EXPECT_EQ ("wor", KreadText (in, 3));
    ASSERT_TRUE (KdeviceSends ("!"));
    // Two bytes, "ld", are left from "world" after the read of three; with the "!" that makes 3.
    ASSERT_TRUE (KwaitForBytes (in, 3));
    EXPECT_EQ ("ld!", KreadText (in, 10)) << "what a short read left comes first";
    EXPECT_TRUE (in.isExhausted());
    // A serial line has no position to report or to go back to.
    EXPECT_EQ (-1, in.getPosition());
    EXPECT_FALSE (in.setPosition (0));
}

TEST_F (SerialPortTest, TheNextLineEndsAtALineFeedAndKeepsTheCarriageReturn)
{
    KSerialPort port;
    ASSERT_TRUE (port.KopenPort (portPath));
    KSerialPortInputStream in (&port, settings);

    ASSERT_TRUE (KdeviceSends ("ok\r\nnext"));
    // All 8 bytes, 4 up to the line feed and 4 of "next", must be there first. A line without a
    // line feed ends at the last byte received, so reading too early could cut "next" short.
    ASSERT_TRUE (KwaitForBytes (in, 8));
    EXPECT_EQ ("ok\r", in.readNextLine());
    EXPECT_EQ ("next", in.readNextLine()) << "without a line feed, up to the last byte there";
    EXPECT_EQ ("", in.readNextLine());
}

TEST_F (SerialPortTest, NoticesFollowTheTerminatorOrEveryByteAsTheModeSays)
{
    KSerialPort port;
    ASSERT_TRUE (port.KopenPort (portPath));
    KSerialPortInputStream in (&port, settings);
    SerialNoticeCounter counter;
    in.addChangeListener (&counter);

    // Whether a notice came for the bytes: one that should is awaited, one that should not
    // is given a while to show up.
    const auto exchange = [&] (const std::string& bytes, bool expected)
    {
        // Cleared before sending, so that only notices from this exchange count.
        counter.count = 0;
        EXPECT_TRUE (KdeviceSends (bytes));
        // Pumps messages while it waits, because notices reach the counter through the message
        // loop, which this thread has to run.
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return in.getTotalLength() >= (int) bytes.size(); }));
        // The result is not needed: running out of time is the good outcome when no notice is
        // expected, and the count decides below.
        KTest::KpumpMessagesUntil ([&] { return counter.count > 0; }, expected ? 5000 : 100);
        // Empties the stream, as the wait above compares the total length with this exchange's
        // bytes alone. 64 is more than any exchange here sends.
        KreadText (in, 64);
        return counter.count > 0;
    };

    EXPECT_FALSE (exchange ("line\n", false)) << "mode 0 gives no notice";

    in.KsetNoticeMode (KSerialPortInputStream::kNoticeOnTerminator);
    in.KsetTerminator ('\n');
    // Three bytes without a terminator stay silent; the "d" and line feed of the next exchange
    // bring the notice.
    EXPECT_FALSE (exchange ("abc", false));
    EXPECT_TRUE (exchange ("d\n", true));
    EXPECT_TRUE (exchange ("\n", true)) << "again after the next line feed";

    in.KsetNoticeMode (KSerialPortInputStream::kNoticeEveryByte);
    EXPECT_TRUE (exchange ("x", true));

    // The counter was declared after the stream and is destroyed before it, so it has to be taken
    // off the list first.
    in.removeChangeListener (&counter);
}

// The writer hands the device at most 128 bytes at a time, in order.
TEST_F (SerialPortTest, AWriteOf300BytesLeavesAs128And128And44)
{
    CountingSerialPort port;
    ASSERT_TRUE (port.KopenPort (portPath));
    KSerialPortOutputStream out (&port, settings);
    const auto bytes = KTest::KpatternBytes (300, 7);

    EXPECT_TRUE (out.write (bytes.getData(), bytes.getSize()));
    const auto received = KdeviceReceives (300);

    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), received);
    // Two full blocks make 256 bytes and leave 44. The extra parentheses keep the macro from
    // splitting the braced list at its commas.
    EXPECT_EQ ((std::vector<int> { 128, 128, 44 }), port.KgetSizes());
    // Waited for, because the device can have the last bytes before the writer has taken them off
    // its count.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return out.KgetPendingCount() == 0; })) << "written bytes leave the buffer";
}

TEST_F (SerialPortTest, ClosingThePortEndsBothThreadsAndKeepsWhatWasRead)
{
    KSerialPort port;
    ASSERT_TRUE (port.KopenPort (portPath));
    KSerialPortInputStream in (&port, settings);
    KSerialPortOutputStream out (&port, settings);

    ASSERT_TRUE (KdeviceSends ("kept"));
    // The bytes must have reached the stream's own buffer before the port closes, as nothing can
    // be fetched from the device after that.
    ASSERT_TRUE (KwaitForBytes (in, 4));
    EXPECT_TRUE (in.KisReading());
    EXPECT_TRUE (out.KisWriting());

    // Does not wait for the streams' threads; they notice the closed port themselves, hence the
    // wait below.
    port.KclosePort();
    EXPECT_FALSE (port.KisOpen());
    // Their threads see the closed port on their first round; a loaded machine may start them late.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! in.KisReading() && ! out.KisWriting(); }));
    EXPECT_EQ ("kept", KreadText (in, 10));
    // A write only puts the bytes in the buffer, so it succeeds although no thread is left to send
    // them.
    EXPECT_TRUE (out.write ("late", 4)) << "writing still takes the bytes";
}

TEST_F (SerialPortTest, LineSettingsReachTheDeviceAndBytesFlowAfterThem)
{
    // Terminal settings belong to the device: a second handle, opened first, reads them.
    const int observer = KopenRaw (portPath);
    ASSERT_GE (observer, 0);
    KSerialPort port;
    ASSERT_TRUE (port.KopenPort (portPath));

    // 57600 baud, 8 data bits, no parity, one stop bit, software flow control.
    ASSERT_TRUE (port.KsetLineSettings ({ 57600, 8, 0, 0, KSerialLineSettings::kFlowXonXoff }));
    termios t {};
    ASSERT_EQ (0, ::tcgetattr (observer, &t));
    EXPECT_EQ ((speed_t) B57600, ::cfgetospeed (&t));
    // ICRNL and INLCR are in the mask but not in the expected value, so this also checks that
    // carriage returns and line feeds are not translated on input.
    EXPECT_EQ ((tcflag_t) (IXON | IXOFF), t.c_iflag & (IXON | IXOFF | ICRNL | INLCR));
    EXPECT_EQ (0, t.c_lflag & (ICANON | ECHO));
    ::close (observer);

    KSerialPortOutputStream out (&port, settings);
    // Contains both line end characters, so a translation of either on output would change the
    // text.
    EXPECT_TRUE (out.write ("raw\r\n", 5));
    EXPECT_EQ ("raw\r\n", KdeviceReceives (5)) << "no line ends are translated";

    port.KclosePort();
    EXPECT_FALSE (port.KsetLineSettings ({})) << "no open port";
}

// Fills a termios structure in memory only, so no terminal is needed.
TEST (SerialPort, LineSettingsMapToTheTerminalAndUnknownValuesAreRefused)
{
    struct Case
    {
        const char* name;
        // In the order baud rate, data bits, parity (0 none, 1 odd, 2 even, 3 space, 4 mark), stop
        // bits (0 one, 1 one and a half, 2 two) and flow control (0 none, 1 hardware, 2 XON/XOFF).
        KSerialLineSettings settings;
        bool accepted;
        tcflag_t cflags;   // of CSIZE, PARENB, PARODD, CMSPAR, CSTOPB and CRTSCTS
        tcflag_t iflags;   // of INPCK, IXON and IXOFF
        speed_t speed;
    };

    // The masks pick out the bits the table speaks of. With CMSPAR set, PARODD chooses mark
    // instead of space, which is why those two rows differ in that one flag.
    constexpr tcflag_t cMask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    constexpr tcflag_t iMask = INPCK | IXON | IXOFF;

    const Case cases[] = {
        { "8N1 at 115200", { 115200, 8, 0, 0, 0 }, true, CS8, 0, B115200 },
        { "odd parity", { 9600, 7, 1, 0, 0 }, true, CS7 | PARENB | PARODD, INPCK, B9600 },
        { "even parity", { 9600, 7, 2, 0, 0 }, true, CS7 | PARENB, INPCK, B9600 },
        { "space parity", { 9600, 8, 3, 0, 0 }, true, CS8 | PARENB | CMSPAR, INPCK, B9600 },
        { "mark parity", { 9600, 8, 4, 0, 0 }, true, CS8 | PARENB | CMSPAR | PARODD, INPCK, B9600 },
        { "other parity values are none", { 9600, 8, 5, 0, 0 }, true, CS8, 0, B9600 },
        { "one and a half stop bits as two", { 9600, 5, 0, 1, 0 }, true, CS5 | CSTOPB, 0, B9600 },
        { "two stop bits", { 9600, 6, 0, 2, 0 }, true, CS6 | CSTOPB, 0, B9600 },
        { "hardware flow", { 57600, 8, 0, 0, 1 }, true, CS8 | CRTSCTS, 0, B57600 },
        { "XON/XOFF", { 921600, 8, 0, 0, 2 }, true, CS8, IXON | IXOFF, B921600 },
        { "a baud rate without a constant", { 12345, 8, 0, 0, 0 }, false, 0, 0, 0 },
        { "four data bits", { 9600, 4, 0, 0, 0 }, false, 0, 0, 0 },
        { "nine data bits", { 9600, 9, 0, 0, 0 }, false, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        termios t {};
        t.c_cflag = HUPCL; // whatever was there before is not kept
        ASSERT_EQ (c.accepted, KSerialPort::kbuildTerminalSettings (c.settings, t));
        // For refused settings only the refusal is checked, not what is left in the structure.
        if (! c.accepted)
            continue;

        EXPECT_EQ (c.cflags, t.c_cflag & cMask);
        // HUPCL is in the mask but not expected: the flag set above must be gone, while the
        // receiver is on and modem control lines are ignored.
        EXPECT_EQ ((tcflag_t) (CREAD | CLOCAL), t.c_cflag & (CREAD | CLOCAL | HUPCL));
        EXPECT_EQ (c.iflags, t.c_iflag & iMask);
        // No local flags means no line editing, no echo and no signals from control characters; no
        // output flags means bytes leave unchanged.
        EXPECT_EQ ((tcflag_t) 0, t.c_lflag);
        EXPECT_EQ ((tcflag_t) 0, t.c_oflag);
        EXPECT_EQ (c.speed, ::cfgetospeed (&t));
        EXPECT_EQ (c.speed, ::cfgetispeed (&t));
        // With both at 0 a read returns at once with whatever is there, even nothing.
        EXPECT_EQ (0, t.c_cc[VMIN]);
        EXPECT_EQ (0, t.c_cc[VTIME]);
        // 0x11 and 0x13 are the ASCII control characters XON and XOFF; they are set only when
        // software flow control is on.
        EXPECT_EQ ((c.iflags & IXON) != 0 ? 0x11 : 0, t.c_cc[VSTART]);
        EXPECT_EQ ((c.iflags & IXON) != 0 ? 0x13 : 0, t.c_cc[VSTOP]);
    }
}

//==============================================================================
TEST (SerialPort, OnlyATerminalThatExistsOpensAndStreamsOnAClosedPortEndAtOnce)
{
    KTest::KTemporaryFolder folder;
    const auto file = folder.KgetFolder().getChildFile ("not-a-terminal");
    // An ordinary file can be opened, so it has to be refused for not being a terminal.
    ASSERT_TRUE (file.replaceWithText ("x"));

    KSerialPort port;
    EXPECT_FALSE (port.KopenPort ("/dev/this-port-is-not-there"));
    EXPECT_FALSE (port.KopenPort (file.getFullPathName()));
    EXPECT_FALSE (port.KisOpen());
    EXPECT_EQ ("x", file.loadFileAsString()) << "a file that is no terminal is left as it was";

    KSerialPortInputStream in (&port);
    KSerialPortOutputStream out (&port);
    // Their threads see the closed port on their first round; a loaded machine may start them late.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! in.KisReading() && ! out.KisWriting(); }));
}

namespace
{
    /** Writes a small device tree: ports behind a USB adapter, a USB modem, a legacy UART
        and the serial core of newer kernels, a legacy port without hardware and a terminal
        without a device. */
    void serialWriteFixtureTree (const juce::File& root)
    {
        const serialTestFs::path r = root.getFullPathName().toStdString();
        const auto makeFile = [] (const serialTestFs::path& path, const std::string& text)
        {
            // Makes the missing parent folders first, so callers need to give only the file's
            // path.
            serialTestFs::create_directories (path.parent_path());
            juce::File (path.string()).replaceWithText (text);
        };

        const auto usb = r / "devices" / "pci0000:00" / "usb1" / "1-1";
        const auto usbPort = usb / "1-1:1.0" / "ttyUSB0";
        // The product text sits two levels above the port's folder, on the USB device itself. The
        // expected list shows this text and not the driver name ftdi_sio, so it has to be found by
        // going upwards and to win over the driver.
        makeFile (usb / "product", "FT232R USB UART\n");
        serialTestFs::create_directories (usbPort);
        serialTestFs::create_directories (r / "bus" / "usb-serial" / "drivers" / "ftdi_sio");
        serialTestFs::create_directory_symlink (r / "bus" / "usb-serial" / "drivers" / "ftdi_sio", usbPort / "driver");

        const auto acm = r / "devices" / "pci0000:00" / "usb1" / "1-2" / "1-2:1.0";
        serialTestFs::create_directories (acm);
        serialTestFs::create_directories (r / "bus" / "usb" / "drivers" / "cdc_acm");
        // This device has no product file, so its expected description is the driver's name, which
        // is the last part of the link's target.
        serialTestFs::create_directory_symlink (r / "bus" / "usb" / "drivers" / "cdc_acm", acm / "driver");

        const auto uart = r / "devices" / "platform" / "serial8250";
        serialTestFs::create_directories (uart);
        serialTestFs::create_directories (r / "bus" / "platform" / "drivers" / "serial8250");
        serialTestFs::create_directory_symlink (r / "bus" / "platform" / "drivers" / "serial8250", uart / "driver");

        // Newer kernels: the serial core's port and controller between terminal and hardware.
        const auto pnp = r / "devices" / "pnp0" / "00:01";
        // Two levels lie between this folder and the hardware, and each gets a driver link of its
        // own below, "port" and "ctrl". The expected description is "serial", the driver of the
        // hardware, so a search upwards has to pass over both.
        const auto corePort = pnp / "00:01:0" / "00:01:0.0";
        serialTestFs::create_directories (corePort);
        for (const char* driver : { "port", "ctrl" })
            serialTestFs::create_directories (r / "bus" / "serial-base" / "drivers" / driver);
        serialTestFs::create_directories (r / "bus" / "pnp" / "drivers" / "serial");
        serialTestFs::create_directory_symlink (r / "bus" / "serial-base" / "drivers" / "port", corePort / "driver");
        serialTestFs::create_directory_symlink (r / "bus" / "serial-base" / "drivers" / "ctrl", corePort.parent_path() / "driver");
        serialTestFs::create_directory_symlink (r / "bus" / "pnp" / "drivers" / "serial", pnp / "driver");

        const auto tty = r / "class" / "tty";
        // Adds a terminal whose device link leads into the tree above. A null type leaves the type
        // file out, as for the two USB ports, which are expected in the list all the same.
        const auto addPort = [&] (const char* name, const serialTestFs::path& device, const char* type)
        {
            // The terminal's folder must exist before a link can be made inside it.
            serialTestFs::create_directories (tty / name);
            serialTestFs::create_directory_symlink (device, tty / name / "device");
            if (type != nullptr)
                makeFile (tty / name / "type", type);
        };

        addPort ("ttyUSB0", usbPort, nullptr);
        addPort ("ttyACM0", acm, nullptr);
        addPort ("ttyS0", uart, "4\n");
        // Shares its device with ttyS0 and differs only in the type 0, which alone has to keep it
        // off the list.
        addPort ("ttyS1", uart, "0\n");
        addPort ("ttyS2", corePort, "4\n");
        // Has no device link, so it must not be listed either.
        serialTestFs::create_directories (tty / "tty0");
    }
}

TEST (SerialPort, TheListMapsADescriptionOfEveryPresentPortToItsPath)
{
    KTest::KTemporaryFolder folder;
    serialWriteFixtureTree (folder.KgetFolder());

    const auto ports = KSerialPortInputStream::KlistSerialPorts (folder.KgetFolder());

    // The order follows the terminal names, ttyACM0 to ttyUSB0, and not the descriptions. ttyS1
    // and tty0 are absent.
    EXPECT_EQ ((juce::StringArray { "cdc_acm (/dev/ttyACM0)", "serial8250 (/dev/ttyS0)", "serial (/dev/ttyS2)",
                                    "FT232R USB UART (/dev/ttyUSB0)" }),
               ports.getAllKeys());
    // The key is written in lower case throughout, yet the value keeps the case of the real path.
    EXPECT_EQ ("/dev/ttyUSB0", ports["ft232r usb uart (/dev/ttyusb0)"]) << "keys are compared without case";
    EXPECT_EQ ("/dev/ttyACM0", ports["cdc_acm (/dev/ttyACM0)"]);
    EXPECT_EQ ("/dev/ttyS0", ports["serial8250 (/dev/ttyS0)"]);
}

TEST (SerialPort, ATreeWithoutPortsListsNone)
{
    KTest::KTemporaryFolder folder;
    // Three kinds of emptiness in turn: a root without class/tty, an empty class/tty, and a root
    // that does not exist.
    EXPECT_EQ (0, KSerialPortInputStream::KlistSerialPorts (folder.KgetFolder()).size());

    folder.KgetFolder().getChildFile ("class/tty").createDirectory();
    EXPECT_EQ (0, KSerialPortInputStream::KlistSerialPorts (folder.KgetFolder()).size());
    EXPECT_EQ (0, KSerialPortInputStream::KlistSerialPorts (folder.KgetFolder().getChildFile ("missing")).size());
}

TEST (SerialPort, ADescriptionNamesThePathInItsLastParenthesesOrItsWholeDevicePath)
{
    struct Case
    {
        const char* description;
        const char* path;
    };
    // The "(rev 2)" row has two pairs of parentheses and the last one counts. Spaces around a bare
    // path are dropped, and a path need not lie in /dev. A name without a leading slash, such as
    // COM3 or ttyUSB0, gives an empty result, and so does a parenthesis that is never closed.
    const Case cases[] = {
        { "USB Serial (/dev/ttyUSB0)", "/dev/ttyUSB0" },
        { "FT232R (rev 2) (/dev/ttyUSB1)", "/dev/ttyUSB1" },
        { "  /dev/ttyACM0 ", "/dev/ttyACM0" },
        { "Boot ROM (/tmp/x/console)", "/tmp/x/console" },
        { "USB Serial Port (COM3)", "" },
        { "COM12", "" },
        { "ttyUSB0", "" },
        { "Serial (ttyUSB0)", "" },
        { "Serial (/dev/ttyUSB0", "" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (juce::String (c.path), KSerialPort::KgetPortNameFromDescription (c.description));
    }
}

TEST (SerialPort, EveryRateTheUSBProceduresSwitchToHasATerminalSpeed)
{
    for (const int rate : { 57600, 115200, 460800 })
    {
        SCOPED_TRACE (rate);
        KSerialLineSettings line;
        // Only the rate differs from the default settings, so a failure points to the rate.
        line.baudRate = rate;
        termios terminal {};
        EXPECT_TRUE (KSerialPort::kbuildTerminalSettings (line, terminal));
    }
}

TEST_F (SerialPortTest, ADescribedPortOpensWithItsLineSettingsOrStaysClosed)
{
    struct Case
    {
        const char* what;
        juce::String description;
        int baudRate;
        bool open;
    };
    // The second row names the same port as the first, which has just opened, so only its rate can
    // be the reason it stays closed.
    const Case cases[] = {
        { "listed description", "Test port (" + portPath + ")", 460800, true },
        { "a rate without a terminal speed", "Test port (" + portPath + ")", 12345, false },
        { "a name of another system", "USB Serial Port (COM3)", 57600, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KSerialLineSettings line;
        line.baudRate = c.baudRate;
        // The constructor opens the port itself and has no return value, so KisOpen() is the way
        // to learn whether it worked.
        KSerialPort port (c.description, line);
        EXPECT_EQ (c.open, port.KisOpen());
        if (! c.open)
            continue;

        // Being open is not enough: bytes must also get through with the settings applied. Stream
        // and port end with each round, so the next row starts with a new port.
        KSerialPortOutputStream out (&port, settings);
        EXPECT_TRUE (out.write ("ping", 4));
        EXPECT_EQ ("ping", KdeviceReceives (4));
    }
}
