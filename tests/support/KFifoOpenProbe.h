#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace KTest
{
    /** A named pipe that notices when something opens it for reading. A reader that opens it
        gets a few bytes ("PROBE") and the end of the file at once, so a reader that should
        not have opened it fails its test instead of blocking it. The pipe is removed at
        destruction. */
    class KFifoOpenProbe
    {
    public:
        static constexpr const char* kProbeText = "PROBE";

        /** Makes the pipe at path (which must not exist) and starts watching it. */
        explicit KFifoOpenProbe (const juce::File& path);
        ~KFifoOpenProbe();

        /** False when the pipe could not be made (the test should then fail). */
        bool KisReady() const noexcept { return ready; }

        /** True once some reader has opened the pipe. */
        bool KwasOpened() const noexcept { return opened.load(); }

        const juce::File& KgetFile() const noexcept { return file; }

    private:
        void watch();

        juce::File file;
        bool ready = false;
        std::atomic<bool> opened { false };
        std::atomic<bool> stopping { false };
        std::thread watcher;

        JUCE_DECLARE_NON_COPYABLE (KFifoOpenProbe)
    };
}
