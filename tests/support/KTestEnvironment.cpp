#include "tests/support/KTestEnvironment.h"

#include "foundation/KSystemSettings.h"

#include <cstdlib>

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

    bool KFailingOutputStream::write (const void* data, size_t numBytes)
    {
        if (numBytes > allowance)
            return false;

        allowance -= numBytes;
        return written.write (data, numBytes);
    }
}
