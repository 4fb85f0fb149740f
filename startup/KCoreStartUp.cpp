/*
 * Brings the headless core up and down. KstartCore chains the step functions, which the console
 * can also call one by one, and gathers their results in a report; a failed step is recorded there
 * and the later ones still run. The steps pass most of their state through the system settings, so
 * the folder and settings step must precede everything that reads them. KstopCore takes the parts
 * down with the services first. A separate set of options is kept for the console's stages.
 */
#include "startup/KCoreStartUp.h"

#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KSystemDeviceFile.h"
#include "foundation/KAppFolders.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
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

    // A function-local static is made on first use, so it is ready whenever it is first asked for.
    // The setter, getter and reset all work on this one object, without a lock.
    KConsoleStartUp::KCoreStartUpOptions& consoleOptions()
    {
        static KConsoleStartUp::KCoreStartUpOptions options;
        return options;
    }
}

namespace KConsoleStartUp
{
    void KprepareCore()
    {
        KUtility::KinitializeEditionID();
        KObjectFactory::KregisterCoreObjects();
        KUtility::KsetDefinitionDocumentLookup ({});
    }

    bool KprepareFoldersAndSettings (const KCoreStartUpOptions& options)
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

    juce::StringArray KlistLocalAddresses (const KCoreStartUpOptions& options)
    {
        juce::StringArray addresses;
        // Calling an empty std::function throws, so the lister is tested first and the network
        // interfaces are the fallback.
        if (options.listLocalIPAddresses)
            addresses = options.listLocalIPAddresses();
        else
            KUtility::KgetLocalIPAddressList (addresses);
        return addresses;
    }

    void KloadSystemDevice (const juce::StringArray& addresses)
    {
        // With an empty list, addresses[0] is an empty string, as JUCE returns for an index out of
        // range, so the system device is loaded even without a network.
        KUtility::KloadSystemDeviceXML (std::make_unique<KCalvoriaDeviceID>(), kSystemDeviceMAC, addresses[0], addresses);
    }

    // The result reflects the definition libraries alone; trouble with the driver list or the
    // driver cache doesn't change it.
    bool KloadLibraries()
    {
        auto& manager = KDefinitionLibraryManager::KgetInstance();
        const bool loaded = manager.KloadAllLibraries();
        manager.KloadLuaOfficalDriverListFromFile();

        juce::Array<int> driverIDs;
        // Repeated IDs are dropped and the order of first appearance is kept: 5, 7, 5 becomes 5,
        // 7.
        for (const auto id : KUtility::KgetSystemSettings().luaDriverIds)
            driverIDs.addIfNotAlreadyThere (id);

        juce::String errorText;
        if (! manager.KloadLuaDriverDefinitionCache (driverIDs, errorText))
            KUtility::KshowWarningOkCancelBox (errorText);
        return loaded;
    }

    KCoreStartUpReport KstartCore (const KCoreStartUpOptions& options)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        KCoreStartUpReport report;
        KprepareCore();
        report.firstStart = KprepareFoldersAndSettings (options);

        const auto addresses = KlistLocalAddresses (options);
        auto& settings = KUtility::KgetSystemSettings();
        // Set before the services start, and written on every start, so a value left from an
        // earlier run can't survive. A missing network is logged but doesn't end the start-up.
        settings.noNetworkInterface = addresses.isEmpty();
        if (settings.noNetworkInterface)
            KUtility::KwriteLog (K_LOG_ERROR, "Console->timerCallback:  No network interface detected.");
        KloadSystemDevice (addresses);
        report.noNetworkInterface = settings.noNetworkInterface;

        report.librariesLoaded = KloadLibraries();
        report.servicesStarted = KDeviceServices::KstartDeviceServices (options.networkContext);
        return report;
    }

    void KstopCore()
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        // The services hold the system device, which the settings' release deletes.
        KDeviceServices::KstopDeviceServices();
        // The settings are saved before their objects are released, while the system device still
        // exists.
        KUtility::KsaveSystemSettings();
        KUtility::KreleaseSystemSettingsObjects();
        KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
    }

    void KsetConsoleOptions (const KCoreStartUpOptions& options)
    {
        consoleOptions() = options;
    }

    // Hands out a reference to the stored options, so a caller that keeps it sees later changes by
    // the setter or the reset.
    const KCoreStartUpOptions& KgetConsoleOptions()
    {
        return consoleOptions();
    }

    void KresetConsoleOptions()
    {
        consoleOptions() = {};
    }
}
