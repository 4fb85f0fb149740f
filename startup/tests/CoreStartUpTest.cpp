/*
 * Starts and stops the core in a temporary home and checks what that leaves in process-wide state:
 * settings, definition libraries, object factory and device services. Each test hands KstartCore a
 * fixed address list, so results don't depend on the machine's interfaces, then compares the
 * returned report with the global objects. Files that a start should find are written before it,
 * and values that a stop should save are changed before KstopCore.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"

#include <gtest/gtest.h>


namespace
{
    // The library kind index of the generic protocols.
    constexpr int kStartUpProtocolKind = 16;

    // A user protocol file as the console writes it: one protocol made by the user.
    constexpr const char* kStartUpUserProtocols =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n"
        "  <KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"PembraConsole\" XML_APP_VERSION=\"4.6.6\" XML_OEM_ID=\"0\"></KELVAN_HEADER>\n"
        "<LIBRARY>\n"
        "<DEFINITION ID=\"2500001\" NAME=\"Room amplifier\" DESC=\"UDP amplifier\" CAT1=\"\" CAT2=\"\" MANUFACTURER=\"User Defined\""
        " OEM=\"\" REGION=\"\" CUSTOM=\"TRUE\" REMOTE_PORT=\"7000\" TRANSPORT=\"1\" LOCAL_UDP_PORT=\"7001\" UDP_SERVER_PORT=\"7002\""
        " NEED_UDP_SERVER=\"TRUE\" FRAME_TYPE=\"4\">\n</DEFINITION>\n"
        "</LIBRARY>\n</KELVAN>\n";

    /** A start-up in a temporary HOME, with a fixed list of the computer's addresses; every
        piece of process-wide state is put back afterwards. */
    class CoreStartUp : public ::testing::Test
    {
    protected:
        KConsoleStartUp::KCoreStartUpOptions withAddresses (juce::StringArray addresses)
        {
            KConsoleStartUp::KCoreStartUpOptions options;
            // The lambda holds its own copy of the list, so the options outlive the argument.
            options.listLocalIPAddresses = [addresses] { return addresses; };
            options.networkContext = network.KgetContext();
            return options;
        }

        juce::File dataFolder() const { return log.KgetAppData().KgetHome().getChildFile (".VostraConsole/VostraConsole"); }

        // The start fills this one object and the stop saves it, so what a test writes through the
        // reference ends up in Settings.xml.
        static KSystemSettings& settings() { return KUtility::KgetSystemSettings(); }

        static juce::StringArray runningServices() { return KTest::KrunningDeviceServices(); }

        // Members are destroyed in reverse order, so this one goes last, after the network and the
        // log capture with its home; keep it first.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KServiceTestNetwork network;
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
    // Settings.xml exists while nothing is marked as modified: the first start has already written
    // its defaults.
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
    // Both values differ from what a first start sets (6 and false), so a second start that fell
    // back to the defaults would fail below.
    settings().region = 3;
    settings().displayStartup = true;
    KConsoleStartUp::KstopCore();
    // The stop drops the device, so the one found after the second start is new and must carry
    // .21, not .20.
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

    // Off the network the device services start nothing.
    EXPECT_FALSE (report.servicesStarted);
    EXPECT_TRUE (runningServices().isEmpty()) << runningServices().joinIntoString ("\n");
    EXPECT_TRUE (settings().localIPAddresses.Kget().isEmpty());
}

TEST_F (CoreStartUp, EveryRegisteredClassIsOneTheFactoryBuilds)
{
    KConsoleStartUp::KstartCore (withAddresses ({ "192.168.1.20" }));

    // Two names are checked directly, because a check of every registered class has nothing to
    // look at when the registry is empty.
    EXPECT_TRUE (KObjectFactory::KisRegistered ("KIO"));
    EXPECT_TRUE (KObjectFactory::KisRegistered ("KContainerEditingAttributes"));
    KTest::KexpectEveryRegisteredClassIsBuilt();
}

TEST_F (CoreStartUp, DefinitionLibrariesAreLoadedFromTheCompiledInDocuments)
{
    // An address the machine owns: the services' first discovery leaves from it without a line.
    const auto report = KConsoleStartUp::KstartCore (withAddresses ({ "127.0.0.1" }));

    // Every document, the protocols last; a first start has no user protocols and no official
    // Lua driver list yet, and those are the things reported (as warnings): every name and ID
    // the documents look up resolved.
    EXPECT_TRUE (report.librariesLoaded);
    auto& libraries = KDefinitionLibraryManager::KgetInstance();
    EXPECT_EQ (38, libraries.KgetDefinitionIDList (kStartUpProtocolKind).size());
    EXPECT_NE (nullptr, libraries.KgetDefinition (2000038));
    // The whole list is compared, text and order, so an additional warning fails the test just as
    // a missing one does.
    auto expected = juce::StringArray ({ "KObjectDefinitionLibrary->KloadLibraryConfigFile: Config file not found. Skipping config file : CustomGenericProtocolConf.xml",
                                         "KDefinitionLibraryManager::KloadLuaOfficalDriverListFromFile: File not found" });
    // Nothing else: every module parameter has one value type to take.
    EXPECT_EQ (expected, log.KgetMessages());
}

TEST_F (CoreStartUp, TheUsersProtocolsJoinTheCompiledInOnesWithoutAReport)
{
    const auto userFile = dataFolder().getChildFile ("ConfigXML/CustomGenericProtocolConf.xml");
    // The start has not run yet, so the folder and its parents are made here. The file must be in
    // place before KstartCore, which loads the libraries.
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (userFile.replaceWithText (kStartUpUserProtocols));

    const auto report = KConsoleStartUp::KstartCore (withAddresses ({ "127.0.0.1" }));

    EXPECT_TRUE (report.librariesLoaded);
    // The 38 compiled-in protocols plus the one in the user's file make 39. With that file
    // present, its "Config file not found" warning must be gone from the log too.
    EXPECT_EQ (39, KDefinitionLibraryManager::KgetInstance().KgetDefinitionIDList (kStartUpProtocolKind).size());
    EXPECT_NE (nullptr, KDefinitionLibraryManager::KgetInstance().KgetDefinition (2500001));
    auto expected = juce::StringArray ({ "KDefinitionLibraryManager::KloadLuaOfficalDriverListFromFile: File not found" });
    // Nothing else: every module parameter has one value type to take.
    EXPECT_EQ (expected, log.KgetMessages());
}

TEST_F (CoreStartUp, StopSavesTheSettingsAndReleasesWhatTheStartMade)
{
    const auto report = KConsoleStartUp::KstartCore (withAddresses ({ "192.168.1.20" }));
    // Changed after the start, so only the stop can bring it into the file, where slot 0 appears
    // as RECENT_0.
    settings().recentProjects[0] = "/tmp/site.pjxml";
    EXPECT_TRUE (report.servicesStarted);
    EXPECT_EQ (6, runningServices().size()) << runningServices().joinIntoString ("\n");

    KConsoleStartUp::KstopCore();

    EXPECT_TRUE (runningServices().isEmpty()) << runningServices().joinIntoString ("\n");
    EXPECT_EQ (nullptr, settings().systemDeviceID);
    // Goes through the library kinds by index, so a single library left filled by the stop is
    // noticed.
    for (int member = 0; member < K_NUM_DEFINITION_LIBRARIES; ++member)
        EXPECT_TRUE (KDefinitionLibraryManager::KgetInstance().KgetLibrary ((KDefinitionLibraryMember) member).KgetDefinitionIDList().isEmpty());
    EXPECT_TRUE (dataFolder().getChildFile ("Settings.xml").loadFileAsString().contains ("RECENT_0=\"/tmp/site.pjxml\""));
}
