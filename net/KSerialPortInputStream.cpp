#include "net/KSerialPortInputStream.h"

#include "net/KSerialPort.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
    // Bytes taken from the device per read.
    constexpr int serialInPiece = 256;

    // How far above a port's device the device that names it may be (USB: port, interface,
    // device; serial core: port, controller, hardware).
    constexpr int serialProductLevels = 4;

    namespace serialFs = std::filesystem;

    // The first line of a small attribute file, trimmed; empty when there is none.
    juce::String serialAttribute (const serialFs::path& file)
    {
        std::ifstream stream (file);
        std::string line;
        if (! stream || ! std::getline (stream, line))
            return {};
        return juce::String::fromUTF8 (line.c_str()).trim();
    }

    // The driver of a device, unless it is one of the serial core's own port and controller
    // drivers (newer kernels put a "serial-base" port and controller between the terminal
    // and the hardware), which say nothing about the hardware.
    juce::String serialHardwareDriver (const serialFs::path& device)
    {
        std::error_code error;
        const auto driver = serialFs::canonical (device / "driver", error);

        if (error || driver.parent_path().parent_path().filename() == "serial-base")
            return {};

        return driver.filename().string();
    }

    // The USB product text of the device or a device above it, else the first hardware
    // driver on the way up.
    juce::String serialDescription (const serialFs::path& tty, const serialFs::path& root)
    {
        std::error_code error;
        auto place = serialFs::canonical (tty / "device", error);
        if (error)
            return {};

        juce::String driver;

        for (int level = 0; level < serialProductLevels && place.has_parent_path(); ++level, place = place.parent_path())
        {
            // Never above the tree the ports were listed from.
            if (std::mismatch (root.begin(), root.end(), place.begin(), place.end()).first != root.end())
                break;

            const auto product = serialAttribute (place / "product");
            if (product.isNotEmpty())
                return product;

            if (driver.isEmpty())
                driver = serialHardwareDriver (place);
        }

        return driver;
    }
}

KSerialPortInputStream::KSerialPortInputStream (KSerialPort* p, const KNetworkSettings& s)
    : juce::Thread ("SerialInThread"),
      port (p),
      settings (s)
{
    startThread();
}

KSerialPortInputStream::~KSerialPortInputStream()
{
    stopThread (settings.serialStopWaitMs);
    notifier.cancelPendingUpdate();
}

int KSerialPortInputStream::read (void* destBuffer, int maxBytesToRead)
{
    const juce::ScopedLock sl (lock);
    const int n = juce::jmin (count, juce::jmax (0, maxBytesToRead));

    if (n == 0 || destBuffer == nullptr)
        return 0;

    std::memcpy (destBuffer, buffer.getData(), (size_t) n);
    buffer.removeSection (0, (size_t) n);
    count -= n;
    return n;
}

juce::int64 KSerialPortInputStream::getTotalLength()
{
    const juce::ScopedLock sl (lock);
    return count;
}

bool KSerialPortInputStream::isExhausted()
{
    const juce::ScopedLock sl (lock);
    return count == 0;
}

juce::String KSerialPortInputStream::readNextLine()
{
    juce::String line;
    line.preallocateBytes (32);

    for (juce::uint8 byte = 0; read (&byte, 1) == 1 && byte != '\n';)
        line += (juce::juce_wchar) byte;

    return line;
}

void KSerialPortInputStream::run()
{
    juce::uint8 piece[serialInPiece];

    while (! threadShouldExit() && port != nullptr && port->KisOpen())
    {
        const int ready = port->KwaitFor (true, settings.serialWaitMs);

        if (ready < 0)
        {
            // A device that has hung up stays "ready" for ever: one round's rest each time.
            wait (settings.serialWaitMs);
            continue;
        }

        for (int n = ready > 0 ? port->KreadAvailable (piece, serialInPiece) : 0; n > 0;
             n = port->KreadAvailable (piece, serialInPiece))
        {
            const int mode = noticeMode;
            const auto end = terminator.load();
            bool notice = false;

            {
                const juce::ScopedLock sl (lock);
                buffer.append (piece, (size_t) n);
                count += n;
            }

            for (int i = 0; i < n && ! notice; ++i)
                notice = mode == kNoticeEveryByte || (mode == kNoticeOnTerminator && piece[i] == end);

            if (notice)
                notifier.triggerAsyncUpdate();
        }
    }
}

juce::StringPairArray KSerialPortInputStream::KlistSerialPorts()
{
    return KlistSerialPorts (juce::File ("/sys"));
}

juce::StringPairArray KSerialPortInputStream::KlistSerialPorts (const juce::File& sysfsRoot)
{
    juce::StringPairArray ports (true);
    std::error_code error;

    const auto root = serialFs::canonical (sysfsRoot.getFullPathName().toStdString(), error);
    if (error)
        return ports;

    std::vector<serialFs::path> ttys;
    for (serialFs::directory_iterator i (root / "class" / "tty", error), end; ! error && i != end; i.increment (error))
        ttys.push_back (i->path());
    std::sort (ttys.begin(), ttys.end());

    for (const auto& tty : ttys)
    {
        if (! serialFs::exists (tty / "device", error))
            continue;

        // The legacy UART driver keeps ports for hardware that is not there, of type 0.
        if (serialAttribute (tty / "type") == "0")
            continue;

        const auto path = "/dev/" + juce::String (tty.filename().string());
        auto description = serialDescription (tty, root);
        if (description.isEmpty())
            description = tty.filename().string();

        ports.set (description + " (" + path + ")", path);
    }

    return ports;
}
