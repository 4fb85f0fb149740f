#pragma once

class KPhysicalDevice;

namespace KConsoleStartUp
{
    /** Opens the setup dialog a discovered device needs: the Dante device setup for a Dante
        device; otherwise, by the device's facts, the setup with its Dante tabs when its Dante
        interface was found, the forced Dante network setup when its model has one that was
        not found, or the plain device setup. Shown asynchronously. Installed by
        KstartUserInterface as the tiles' setup opener. Message thread. */
    void KopenDeviceSetup (KPhysicalDevice* device);
}
