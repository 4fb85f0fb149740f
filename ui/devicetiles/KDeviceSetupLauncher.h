#pragma once

#include <functional>

class KPhysicalDevice;

/** How a tile's "Device Setup..." reaches the device setup dialogs. The tiles only ask for the
    setup of their device; which dialog that is (plain, with a linked Dante device, forced
    Dante network, Dante device) is the setup dialogs' choice, installed by the user-interface
    start-up. Message thread. */
namespace KDeviceTiles
{
    using KDeviceSetupOpener = std::function<void (KPhysicalDevice* device)>;

    /** Installs the opener (an empty function removes it). */
    void KsetDeviceSetupOpener (KDeviceSetupOpener opener);

    /** Whether an opener is installed. */
    bool KhasDeviceSetupOpener();

    /** Opens the setup of the device through the opener; false, with a warning in the log,
        when none is installed or the device is null. */
    bool KopenDeviceSetup (KPhysicalDevice* device);
}
