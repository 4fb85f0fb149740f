#include "tests/support/KTestEnvironment.h"

#include "foundation/KSystemSettings.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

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
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    KTemporaryAppData::KTemporaryAppData()
    {
        if (const char* h = std::getenv ("HOME"))
        {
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
        KUtility::KgetSystemSettings().appDataFolder = previousAppDataFolder;

        if (hadHome)
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
    }

    void KexpectEveryFailedWriteFails (const juce::String& golden, const std::function<bool (juce::OutputStream&)>& save)
    {
        const auto size = golden.getNumBytesAsUTF8();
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
        if (numBytes > allowance)
            return false;

        allowance -= numBytes;
        return written.write (data, numBytes);
    }

    void KexpectTrueInOwnProcess (const std::function<bool()>& check)
    {
        const auto previousStyle = GTEST_FLAG_GET (death_test_style);
        GTEST_FLAG_SET (death_test_style, "threadsafe");

        // _Exit: the child ends without static destruction of what the check left behind.
        EXPECT_EXIT (std::_Exit (check() ? 0 : 1), ::testing::ExitedWithCode (0), "");

        GTEST_FLAG_SET (death_test_style, previousStyle);
    }

    juce::StringArray KleftTemporaryFiles (const juce::File& folder)
    {
        juce::StringArray names;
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
        saved->handler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &saved->limit);
        rlimit limited = saved->limit;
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
        return juce::String::repeatedString ("<N>", 30000);
    }
}
