#include "foundation/KRegularFile.h"

#include "foundation/KLocalizedText.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    KFileRefusal refusalOfOpenError (int error) noexcept
    {
        switch (error)
        {
            case ENOENT:
            case ENOTDIR:
                return KFileRefusal::missing;
            case EACCES:
            case EPERM:
                return KFileRefusal::notPermitted;
            case ENXIO:   // a socket, or a device without its driver
            case ENODEV:
            case EISDIR:
                return KFileRefusal::notRegularFile;
            default:
                return KFileRefusal::readFailed;
        }
    }

    // Whether a file that reports no size has a first byte after all (or would make a reader
    // wait for one). The probe leaves the read position where it was.
    bool givesBytesBeyondItsSize (int descriptor) noexcept
    {
        char first = 0;
        ssize_t got = -1;
        do
            got = ::pread (descriptor, &first, 1, 0);
        while (got < 0 && errno == EINTR);
        return got != 0;
    }
}

namespace KUtility
{
    KRegularFileHandle::KRegularFileHandle (KRegularFileHandle&& other) noexcept
        : descriptor (std::exchange (other.descriptor, -1)), size (std::exchange (other.size, 0))
    {
    }

    KRegularFileHandle& KRegularFileHandle::operator= (KRegularFileHandle&& other) noexcept
    {
        if (this != &other)
        {
            if (descriptor >= 0)
                ::close (descriptor);
            descriptor = std::exchange (other.descriptor, -1);
            size = std::exchange (other.size, 0);
        }
        return *this;
    }

    KRegularFileHandle::~KRegularFileHandle()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    KRegularFileHandle KopenRegularFileForReading (const juce::File& file, KFileRefusal& refusal)
    {
        refusal = KFileRefusal::missing;
        if (file.getFullPathName().isEmpty())
            return {};

        // What is plainly no regular file is not opened at all: opening a serial device
        // changes its control lines, which resets many a unit on a USB cable.
        struct stat named {};
        if (::stat (file.getFullPathName().toRawUTF8(), &named) == 0 && ! S_ISREG (named.st_mode))
        {
            refusal = KFileRefusal::notRegularFile;
            return {};
        }

        // Without O_NONBLOCK the open of a named pipe waits for a writer; O_NOCTTY keeps a
        // terminal from becoming the console's own.
        int descriptor = -1;
        do
            descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        while (descriptor < 0 && errno == EINTR);

        if (descriptor < 0)
        {
            refusal = refusalOfOpenError (errno);
            return {};
        }

        KRegularFileHandle handle (descriptor);

        // The type of what was opened: the path may name something else by now.
        struct stat status {};
        if (::fstat (descriptor, &status) != 0)
        {
            refusal = KFileRefusal::readFailed;
            return {};
        }

        if (! S_ISREG (status.st_mode))
        {
            refusal = KFileRefusal::notRegularFile;
            return {};
        }

        // A file of the kernel's (/proc/kmsg, /proc/self/status) says it is regular and of no
        // size, then gives bytes, some for ever or only when the kernel has some: that is no
        // file of the user's. A file that has grown meanwhile is read as it now is.
        if (status.st_size == 0 && givesBytesBeyondItsSize (descriptor))
        {
            if (::fstat (descriptor, &status) != 0 || status.st_size == 0)
            {
                refusal = KFileRefusal::notRegularFile;
                return {};
            }
        }

        // The descriptor stays non-blocking: a read that would wait fails instead.
        handle.size = (juce::int64) status.st_size;
        refusal = KFileRefusal::none;
        return handle;
    }

    bool KreadRegularFile (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes, KFileRefusal& refusal)
    {
        bytes.reset();
        if (maxBytes < 0)
        {
            refusal = KFileRefusal::tooLarge;
            return false;
        }

        const auto handle = KopenRegularFileForReading (file, refusal);
        if (! handle.KisOpen())
            return false;

        if (handle.KgetSize() > maxBytes)
        {
            refusal = KFileRefusal::tooLarge;
            return false;
        }

        // One byte more than the limit is asked for, so a file that grew meanwhile is noticed.
        juce::MemoryBlock read;
        read.setSize (juce::jmax ((size_t) 1, (size_t) juce::jmin (maxBytes + 1, handle.KgetSize() + 1)), true);
        size_t used = 0;
        for (;;)
        {
            if (used == read.getSize())
            {
                if ((juce::int64) used > maxBytes)
                {
                    refusal = KFileRefusal::tooLarge;
                    return false;
                }
                read.setSize ((size_t) juce::jmin (maxBytes + 1, (juce::int64) used * 2), true);
            }

            const auto got = ::read (handle.KgetDescriptor(), static_cast<char*> (read.getData()) + used, read.getSize() - used);
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                refusal = KFileRefusal::readFailed;
                return false;
            }

            if (got == 0)
                break;

            used += (size_t) got;
        }

        if ((juce::int64) used > maxBytes)
        {
            refusal = KFileRefusal::tooLarge;
            return false;
        }

        read.setSize (used);
        bytes.swapWith (read);
        return true;
    }

    bool KisRegularFileOrAbsent (const juce::File& file)
    {
        // stat follows a link to what it names: a link to a file is replaced in that file.
        struct stat status {};
        if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
            return errno == ENOENT || errno == ENOTDIR; // nothing there, or no folder on the way
        return S_ISREG (status.st_mode);
    }

    juce::String KdescribeFileRefusal (KFileRefusal refusal)
    {
        switch (refusal)
        {
            case KFileRefusal::notRegularFile: return KgetLocalizedMessageText (kMessageFileNotRegular);
            case KFileRefusal::notPermitted:   return KgetLocalizedMessageText (kMessageFileNotPermitted);
            case KFileRefusal::tooLarge:       return KgetLocalizedMessageText (kMessageFileTooLarge);
            case KFileRefusal::missing:
            case KFileRefusal::readFailed:     return KgetLocalizedMessageText (kMessageFileNotRead);
            case KFileRefusal::none:           break;
        }

        return {};
    }
}

//==============================================================================
KRegularFileInputStream::KRegularFileInputStream (const juce::File& file)
    : handle (KUtility::KopenRegularFileForReading (file, refusal))
{
}

KRegularFileInputStream::~KRegularFileInputStream() = default;

juce::int64 KRegularFileInputStream::getTotalLength()
{
    return handle.KgetSize();
}

bool KRegularFileInputStream::isExhausted()
{
    return ! handle.KisOpen() || failed || position >= handle.KgetSize();
}

int KRegularFileInputStream::read (void* destination, int maxBytes)
{
    if (! handle.KisOpen() || failed || destination == nullptr || maxBytes <= 0)
        return 0;

    int total = 0;
    while (total < maxBytes)
    {
        const auto got = ::read (handle.KgetDescriptor(), static_cast<char*> (destination) + total, (size_t) (maxBytes - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        total += (int) got;
    }

    position += total;
    return total;
}

juce::int64 KRegularFileInputStream::getPosition()
{
    return position;
}

bool KRegularFileInputStream::setPosition (juce::int64 newPosition)
{
    if (! handle.KisOpen() || newPosition < 0)
        return false;

    if (::lseek (handle.KgetDescriptor(), (off_t) newPosition, SEEK_SET) < 0)
        return false;

    position = newPosition;
    return true;
}
