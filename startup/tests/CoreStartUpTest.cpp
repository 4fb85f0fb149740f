#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>


namespace
{
    /** A start-up in a temporary HOME, with a fixed list of the computer's addresses; every
        piece of process-wide state is put back afterwards. */
    class CoreStartUp : public ::testing::Test
    {
    protected:
        static KConsoleStartUp::KCoreStartUpOptions withAddresses (juce::StringArray addresses)
        {
            KConsoleStartUp::KCoreStartUpOptions options;
            options.listLocalIPAddresses = [addresses] { return addresses; };
            return options;
        }

        juce::File dataFolder() const { return log.KgetAppData().KgetHome().getChildFile (".VostraConsole/VostraConsole"); }

        static KSystemSettings& settings() { return KUtility::KgetSystemSettings(); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_WARNING };
    };
}

TEST_F (CoreStartUp, FirstStartPreparesFoldersSettingsAndTheSystemDevice)
{
    const auto report = KConsoleStartUp::KstartCore (withAddresses ({ "192.168.1.20", "10.0.0.5" }));

    EXPECT_TRUE (report.firstStart);
    EXPECT_FALSE (report.noNetworkInterface);
    EXPECT_EQ (9, KUtility::KgetEditionID());

    EXPECT_EQ (dataFolder().getFullPathName(), settings().appDataFolder);
    EXPECT_EQ ("VostraConsole", settings().appName);
    EXPECT_EQ ("Vostra Console", settings().appTitle);
    EXPECT_EQ (6, settings().region);
    EXPECT_FALSE (settings().displayStartup);
    EXPECT_FALSE (settings().modified);
    EXPECT_TRUE (dataFolder().getChildFile ("Settings.xml").existsAsFile());
    for (const char* sub : { "FirmwareCache", "Presets", "DSPDesignTemplate", "LuaDriverCache" })
        EXPECT_TRUE (dataFolder().getChildFile (sub).isDirectory()) << sub;

    ASSERT_NE (nullptr, settings().systemDeviceID);
    EXPECT_EQ ("192.168.1.20", settings().systemDeviceID->KgetIPText());
    EXPECT_EQ ((KMACBytes { 0, 0, 0, 0, 0, 0x65 }), settings().systemDeviceID->KgetMAC());
    EXPECT_EQ (juce::StringArray ({ "192.168.1.20", "10.0.0.5" }), settings().localIPAddresses);
    EXPECT_EQ ("192.168.1.20", settings().lastUsedIP);
}

TEST_F (CoreStartUp, LaterStartKeepsTheStoredSettings)
{
    KConsoleStartUp::KstartCore (withAddresses ({ "192.168.1.20" }));
    settings().region = 3;
    settings().displayStartup = true;
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, settings().systemDeviceID);

    const auto report = KConsoleStartUp::KstartCore (withAddresses ({ "192.168.1.21" }));
    EXPECT_FALSE (report.firstStart);
    EXPECT_EQ (3, settings().region);
    EXPECT_TRUE (settings().displayStartup);
    ASSERT_NE (nullptr, settings().systemDeviceID);
    EXPECT_EQ ("192.168.1.21", settings().systemDeviceID->KgetIPText());
}

TEST_F (CoreStartUp, WithoutANetworkInterfaceTheSystemDeviceHasNoAddress)
{
    const auto report = KConsoleStartUp::KstartCore (withAddresses ({}));

    EXPECT_TRUE (report.noNetworkInterface);
    EXPECT_TRUE (settings().noNetworkInterface);
    EXPECT_TRUE (log.Kcontains ("Console->timerCallback:  No network interface detected."));
    ASSERT_NE (nullptr, settings().systemDeviceID);
    EXPECT_EQ ("0.0.0.0", settings().systemDeviceID->KgetIPText());
    EXPECT_TRUE (settings().localIPAddresses.isEmpty());
}

TEST_F (CoreStartUp, EveryRegisteredClassIsOneTheFactoryBuilds)
{
    KConsoleStartUp::KstartCore (withAddresses ({ "192.168.1.20" }));

    EXPECT_TRUE (KObjectFactory::KisRegistered ("KIO"));
    EXPECT_TRUE (KObjectFactory::KisRegistered ("KContainerEditingAttributes"));
    KTest::KexpectEveryRegisteredClassIsBuilt();
}

TEST_F (CoreStartUp, DefinitionLibrariesAreLoadedFromTheCompiledInDocuments)
{
    const auto report = KConsoleStartUp::KstartCore (withAddresses ({ "192.168.1.20" }));

    // The compiled-in definition documents are authored on their own, the generic protocol
    // document last. Until it is in the resource table, the load stops there and says so;
    // once it is, the start-up must load every library without an error.
    if (KUtility::KhasNamedResource ("KelvanGenericProtocolConf_xml"))
    {
        EXPECT_TRUE (report.librariesLoaded);
        for (const auto& line : juce::StringArray::fromLines (log.KgetText()))
            EXPECT_FALSE (line.contains ("*ERROR  *")) << line;
    }
    else
    {
        EXPECT_FALSE (report.librariesLoaded);
        EXPECT_TRUE (log.Kcontains ("KObjectDeifnitionLibrary->KloadLibraryXML: Cannot Parse XML from resource:KelvanGenericProtocolConf_xml"));
    }
}

TEST_F (CoreStartUp, StopSavesTheSettingsAndReleasesWhatTheStartMade)
{
    KConsoleStartUp::KstartCore (withAddresses ({ "192.168.1.20" }));
    settings().recentProjects[0] = "/tmp/site.pjxml";

    KConsoleStartUp::KstopCore();

    EXPECT_EQ (nullptr, settings().systemDeviceID);
    for (int member = 0; member < K_NUM_DEFINITION_LIBRARIES; ++member)
        EXPECT_TRUE (KDefinitionLibraryManager::KgetInstance().KgetLibrary ((KDefinitionLibraryMember) member).KgetDefinitionIDList().isEmpty());
    EXPECT_TRUE (dataFolder().getChildFile ("Settings.xml").loadFileAsString().contains ("RECENT_0=\"/tmp/site.pjxml\""));
}
