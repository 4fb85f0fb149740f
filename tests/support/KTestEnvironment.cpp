/*
 * Gives tests surroundings they can spoil: folders and settings that are put back by destructors,
 * writes that fail on demand, and checks that run in a second process. The scoped objects change
 * state of the whole process, so two of a kind must be undone in reverse order. The process checks
 * hand their results back only through exit codes, as memory is not shared with the child.
 */
#include "tests/support/KTestEnvironment.h"

#include "foundation/KSystemSettings.h"
#include "tests/support/KSanitizerReports.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace KTest
{
    KTemporaryFolder::KTemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("console_test_" + juce::Uuid().toString()))
    {
        // A unique name: test processes run in parallel and must never share a folder.
        folder.createDirectory();
    }

    KTemporaryFolder::~KTemporaryFolder()
    {
        // Write access comes back first, for the whole tree: entries of a read-only folder cannot
        // be deleted by an ordinary user.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    KTemporaryAppData::KTemporaryAppData()
    {
        if (const char* h = std::getenv ("HOME"))
        {
            // Kept apart from the text, because an unset HOME and an empty one must be restored
            // differently. The value is copied before setenv, which may invalidate the pointer
            // from getenv.
            hadHome = true;
            previousHome = h;
        }
        ::setenv ("HOME", home.KgetFolder().getFullPathName().toRawUTF8(), 1);

        appData = home.KgetFolder().getChildFile ("AppData");
        appData.createDirectory();

        auto& settings = KUtility::KgetSystemSettings();
        previousAppDataFolder = settings.appDataFolder;
        settings.appDataFolder = appData.getFullPathName();
    }

    KTemporaryAppData::~KTemporaryAppData()
    {
        // The settings and HOME are restored in this body; the home member deletes its folder only
        // afterwards, so neither ever names a deleted folder.
        KUtility::KgetSystemSettings().appDataFolder = previousAppDataFolder;

        if (hadHome)
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
    }

    void KexpectEveryFailedWriteFails (const juce::String& golden, const std::function<bool (juce::OutputStream&)>& save)
    {
        const auto size = golden.getNumBytesAsUTF8();
        // Stops one short of the full size, since a stream that takes the whole text would rightly
        // let the save succeed. An empty golden text therefore checks nothing.
        for (size_t allowance = 0; allowance < size; ++allowance)
        {
            SCOPED_TRACE (allowance);
            KFailingOutputStream stream (allowance);
            EXPECT_FALSE (save (stream));
            EXPECT_TRUE (golden.startsWith (stream.KgetWritten().toUTF8()));
        }
    }

    bool KFailingOutputStream::write (const void* data, size_t numBytes)
    {
        // A write is taken whole or refused whole. With an allowance of 5, a write of 3 bytes
        // passes and leaves 2; a following write of 4 is refused and stores nothing.
        if (numBytes > allowance)
            return false;

        allowance -= numBytes;
        return written.write (data, numBytes);
    }

    void KexpectTrueInOwnProcess (const std::function<bool()>& check)
    {
        // The flag is shared by all death tests of the program, so it is put back at the end. In
        // this style the child runs the test again from its start up to the check, and only the
        // child calls the check.
        const auto previousStyle = GTEST_FLAG_GET (death_test_style);
        GTEST_FLAG_SET (death_test_style, "threadsafe");

        // The child ends without static destruction of what the check left behind, and fails
        // when a sanitizer reported something in it.
        EXPECT_EXIT (KendChildProcess (check() ? 0 : 1), ::testing::ExitedWithCode (0), "");

        GTEST_FLAG_SET (death_test_style, previousStyle);
    }

    namespace
    {
        // What a round of the forked process reports through its exit code.
        constexpr int kOwnContentEveryRound = 0;
        // The numbers are spelled out in the messages of KexpectExportsOfTwoProcessesStayApart;
        // change them together.
        constexpr int kExportFailed = 2;
        constexpr int kForeignContent = 3;

        juce::MemoryBlock exportedBytes (const juce::File& file)
        {
            juce::MemoryBlock bytes;
            // A file that cannot be read gives an empty block, which exportRounds then reports as
            // foreign content unless the process's own content is empty too.
            file.loadFileAsData (bytes);
            return bytes;
        }

        // The rounds of one process: 0 when each left the process's own content, else why not.
        int exportRounds (int process, const juce::File& target, const juce::MemoryBlock& own,
                          const std::function<bool (int, const juce::File&)>& exportTo, int rounds)
        {
            for (int round = 0; round < rounds; ++round)
            {
                if (! exportTo (process, target))
                    return kExportFailed;
                // Compared after every round, because the next export would overwrite the evidence
                // of a mix-up.
                if (exportedBytes (target) != own)
                    return kForeignContent;
            }
            return kOwnContentEveryRound;
        }
    }

    void KexpectExportsOfTwoProcessesStayApart (const juce::File& folder,
                                                const std::function<bool (int process, const juce::File& target)>& exportTo,
                                                int rounds)
    {
        // The targets differ, so foreign content in one points to something both exports share on
        // the way, such as a temporary file of the same name.
        const auto targetOf = [&folder] (int process) { return folder.getChildFile ("export of process " + juce::String (process)); };

        // What each process exports when it is alone.
        juce::MemoryBlock own[2];
        // Done before the fork, so the child inherits both the expected content and the proof that
        // the two differ.
        for (int process = 0; process < 2; ++process)
        {
            ASSERT_TRUE (exportTo (process, targetOf (process)));
            own[process] = exportedBytes (targetOf (process));
        }
        ASSERT_FALSE (own[0] == own[1]) << "the export must depend on the process";

        // Both start together: the copy waits for a byte that is written once it exists.
        int gate[2];
        ASSERT_EQ (0, ::pipe (gate));
        const auto pid = ::fork();
        ASSERT_NE (-1, pid);
        if (pid == 0)
        {
            char go = 0;
            const bool opened = ::read (gate[0], &go, 1) == 1;
            // The child must end here; going on would run the rest of the test in both processes.
            KendChildProcess (opened ? exportRounds (1, targetOf (1), own[1], exportTo, rounds) : kExportFailed);
        }

        ::close (gate[0]);
        const bool released = ::write (gate[1], "g", 1) == 1;
        ::close (gate[1]);
        // This process does its rounds before it waits for the child; waiting first would run the
        // two one after the other and prove nothing.
        const int here = released ? exportRounds (0, targetOf (0), own[0], exportTo, rounds) : kExportFailed;

        int status = 0;
        ASSERT_EQ (pid, ::waitpid (pid, &status, 0));
        // The exit code has a meaning only when the child ended by itself and not by a signal.
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_EQ (kOwnContentEveryRound, WEXITSTATUS (status))
            << "the other process (2: an export failed, 3: it found content not its own, " << kChildSanitizerReportStatus
            << ": a sanitizer reported something in it)";
        EXPECT_EQ (kOwnContentEveryRound, here) << "this process (2: an export failed, 3: it found content not its own)";
    }

    juce::StringArray KleftTemporaryFiles (const juce::File& folder)
    {
        juce::StringArray names;
        // The search flags leave out ignoreHiddenFiles, so names that start with a dot are found,
        // and left-over folders count as well.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto name = entry.getFile().getFileName();
            if (name.startsWith (".temp_") || name.startsWith ("temp_"))
                names.add (name);
        }
        names.sort (false);
        return names;
    }

    struct KScopedFileSizeLimit::Saved
    {
        rlimit limit {};
        void (*handler) (int) = nullptr;
    };

    KScopedFileSizeLimit::KScopedFileSizeLimit (juce::int64 bytes) : saved (std::make_unique<Saved>())
    {
        // The signal is ignored before the limit falls, and the destructor goes the other way
        // round, so no write meets the limit while the signal could still end the process.
        saved->handler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &saved->limit);
        rlimit limited = saved->limit;
        // Only the soft limit is lowered. The hard limit stays, which lets an ordinary process
        // raise the soft one again.
        limited.rlim_cur = (rlim_t) bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    KScopedFileSizeLimit::~KScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved->limit);
        std::signal (SIGXFSZ, saved->handler);
    }

    juce::String KdeeplyNestedElements()
    {
        // 30,000 times three characters makes a text of 90,000, without one closing tag.
        return juce::String::repeatedString ("<N>", 30000);
    }
}
