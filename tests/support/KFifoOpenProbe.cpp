#include "tests/support/KFifoOpenProbe.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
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
        // A reader may close the pipe between our open and our write: the write then raises
        // SIGPIPE, which would end the whole test program. Blocked on this thread, it leaves
        // the write failing with EPIPE, and the signal it left pending is taken at once.
        sigset_t brokenPipe;
        sigemptyset (&brokenPipe);
        sigaddset (&brokenPipe, SIGPIPE);
        pthread_sigmask (SIG_BLOCK, &brokenPipe, nullptr);

        // Opening a pipe for writing without blocking succeeds only while a reader holds it.
        while (! stopping)
        {
            const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
            {
                opened = true;
                if (::write (fd, kProbeText, std::strlen (kProbeText)) < 0 && errno == EPIPE)
                {
                    const timespec now {};
                    sigtimedwait (&brokenPipe, nullptr, &now);
                }
                ::close (fd);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
}
