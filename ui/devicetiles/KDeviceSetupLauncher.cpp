/*
 * Keeps one opener function for the whole program and passes a tile's device to it on request.
 */
#include "ui/devicetiles/KDeviceSetupLauncher.h"

#include "foundation/KLogger.h"

namespace
{
    // A static inside a function is built on first use, so an opener can be installed even during
    // static initialisation.
    KDeviceTiles::KDeviceSetupOpener& setupOpener()
    {
        static KDeviceTiles::KDeviceSetupOpener opener;
        return opener;
    }
}

namespace KDeviceTiles
{
    void KsetDeviceSetupOpener (KDeviceSetupOpener opener)
    {
        setupOpener() = std::move (opener);
    }

    bool KhasDeviceSetupOpener()
    {
        return static_cast<bool> (setupOpener());
    }

    bool KopenDeviceSetup (KPhysicalDevice* device)
    {
        if (device == nullptr || ! setupOpener())
        {
            KUtility::KwriteLogText (K_LOG_WARNING, "KDeviceTiles->KopenDeviceSetup: No device setup dialog available. Operation aborted!");
            return false;
        }
        setupOpener() (device);
        return true;
    }
}
