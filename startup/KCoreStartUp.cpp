#include "startup/KCoreStartUp.h"

#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KSystemDeviceFile.h"
#include "foundation/KAppFolders.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkChecks.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSystemSettings.h"
#include "services/KDeviceServices.h"
#include "startup/KCoreObjectRegistration.h"

namespace
{
    // The region of the first start and the console's own MAC address text.
    constexpr int kFirstStartRegion = 6;
    constexpr const char* kSystemDeviceMAC = "00-00-00-00-00-65";

    bool prepareFoldersAndSettings (const KConsoleStartUp::KCoreStartUpOptions& options)
    {
        const bool firstStart = KUtility::KinitializeAppFolders (options.appName, options.appTitle,
                                                                 options.nativeControlStringEnabled,
                                                                 options.webBrowserEnabled);
        if (firstStart)
        {
            auto& settings = KUtility::KgetSystemSettings();
            settings.region = kFirstStartRegion;
            settings.displayStartup = false;
            settings.modified = true;
            KUtility::KsaveSystemSettings();
        }
        return firstStart;
    }

    bool loadSystemDevice (const KConsoleStartUp::KCoreStartUpOptions& options)
    {
        juce::StringArray addresses;
        if (options.listLocalIPAddresses)
            addresses = options.listLocalIPAddresses();
        else
            KUtility::KgetLocalIPAddressList (addresses);

        auto& settings = KUtility::KgetSystemSettings();
        settings.noNetworkInterface = addresses.isEmpty();
        if (settings.noNetworkInterface)
            KUtility::KwriteLog (K_LOG_ERROR, "Console->timerCallback:  No network interface detected.");

        KUtility::KloadSystemDeviceXML (std::make_unique<KCalvoriaDeviceID>(), kSystemDeviceMAC, addresses[0], addresses);
        return settings.noNetworkInterface;
    }
}

namespace KConsoleStartUp
{
    KCoreStartUpReport KstartCore (const KCoreStartUpOptions& options)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        KCoreStartUpReport report;

        KUtility::KinitializeEditionID();
        KObjectFactory::KregisterCoreObjects();
        KUtility::KsetDefinitionDocumentLookup ({});

        report.firstStart = prepareFoldersAndSettings (options);
        report.noNetworkInterface = loadSystemDevice (options);
        report.librariesLoaded = KDefinitionLibraryManager::KgetInstance().KloadAllLibraries();
        report.servicesStarted = KDeviceServices::KstartDeviceServices (options.networkContext);
        return report;
    }

    void KstopCore()
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        // The services hold the system device, which the settings' release deletes.
        KDeviceServices::KstopDeviceServices();
        KUtility::KsaveSystemSettings();
        KUtility::KreleaseSystemSettingsObjects();
        KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
    }
}
