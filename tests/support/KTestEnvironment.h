#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace KTest
{
    /** A fresh temporary folder that is deleted with this object. */
    class KTemporaryFolder
    {
    public:
        KTemporaryFolder();
        ~KTemporaryFolder();

        const juce::File& KgetFolder() const noexcept { return folder; }

    private:
        juce::File folder;
        JUCE_DECLARE_NON_COPYABLE (KTemporaryFolder)
    };

    /** Points HOME at a fresh temporary folder and the settings' application data folder at a
        folder inside it, for the lifetime of this object; both are restored afterwards. */
    class KTemporaryAppData
    {
    public:
        KTemporaryAppData();
        ~KTemporaryAppData();

        /** The temporary home folder. */
        const juce::File& KgetHome() const noexcept { return home.KgetFolder(); }

        /** The application data folder inside it (made). */
        const juce::File& KgetAppDataFolder() const noexcept { return appData; }

    private:
        KTemporaryFolder home;
        juce::File appData;
        juce::String previousHome;
        bool hadHome = false;
        juce::String previousAppDataFolder;
        JUCE_DECLARE_NON_COPYABLE (KTemporaryAppData)
    };

    /** Saves through streams that fail after 0, 1, 2 ... bytes, up to the golden text's size,
        and expects every save to report false after writing only a prefix of the golden text. */
    void KexpectEveryFailedWriteFails (const juce::String& golden, const std::function<bool (juce::OutputStream&)>& save);

    /** Runs the check in a process of its own (a death test that starts the test program
        afresh) and expects it to answer true; for checks that change process-wide state for
        good, such as shutting down a process-wide manager. The check writes what failed to
        standard error; a sanitizer's report in that process fails it too. */
    void KexpectTrueInOwnProcess (const std::function<bool()>& check);

    /** Two consoles of one user exporting at the same moment: the export runs round after
        round in this process (number 0) and at the same time in a copy of it made by fork
        (number 1), each onto a target of its own in the folder. The export must make content
        that depends on the process number (checked first, each once) and start no thread.
        Expects every round of both processes to leave exactly that process's content in its
        target. */
    void KexpectExportsOfTwoProcessesStayApart (const juce::File& folder,
                                                const std::function<bool (int process, const juce::File& target)>& exportTo,
                                                int rounds = 100);

    /** Lets this process write at most a number of bytes into any one file while it lives:
        the operating system then refuses the rest, as a full disk does (the signal that would
        end the process is ignored meanwhile). Both are restored afterwards. */
    class KScopedFileSizeLimit
    {
    public:
        explicit KScopedFileSizeLimit (juce::int64 bytes);
        ~KScopedFileSizeLimit();

    private:
        struct Saved;
        std::unique_ptr<Saved> saved;
        JUCE_DECLARE_NON_COPYABLE (KScopedFileSizeLimit)
    };

    /** The temporary files that saves left in the folder (not below it), sorted: the hidden
        ".temp_" files of the safe writer and any "temp_" file of the fixed names that saves
        once used. Empty after every save that cleaned up. */
    juce::StringArray KleftTemporaryFiles (const juce::File& folder);

    /** An output stream that accepts a number of bytes and then fails every write. */
    class KFailingOutputStream : public juce::OutputStream
    {
    public:
        explicit KFailingOutputStream (size_t bytesBeforeFailure = 0) : allowance (bytesBeforeFailure) {}

        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return (juce::int64) written.getDataSize(); }
        bool write (const void* data, size_t numBytes) override;

        const juce::MemoryOutputStream& KgetWritten() const noexcept { return written; }

    private:
        size_t allowance;
        juce::MemoryOutputStream written;
    };

    /** Elements nested far deeper than a document from outside may be (30,000 levels, left
        open as a cut file leaves them), for the tests that each kind of document refuses them. */
    juce::String KdeeplyNestedElements();
}
