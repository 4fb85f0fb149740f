#include "tests/support/KFifoOpenProbe.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KTest
{
    KFifoOpenProbe::KFifoOpenProbe (const juce::File& path) : file (path)
    {
        ready = ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
        if (ready)
            watcher = std::thread ([this] { watch(); });
    }

    KFifoOpenProbe::~KFifoOpenProbe()
    {
        stopping = true;
        if (watcher.joinable())
            watcher.join();
        if (ready)
            ::unlink (file.getFullPathName().toRawUTF8());
    }

    void KFifoOpenProbe::watch()
    {
        // Opening a pipe for writing without blocking succeeds only while a reader holds it.
        while (! stopping)
        {
            const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
            {
                opened = true;
                [[maybe_unused]] const auto written = ::write (fd, kProbeText, std::strlen (kProbeText));
                ::close (fd);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
}
