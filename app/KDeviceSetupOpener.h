#pragma once

class KDanteConnectionDetailDevice;
class KPhysicalDevice;

namespace KConsoleStartUp
{
    /** Opens the setup dialog a discovered device needs: the Dante device setup for a Dante
        device; otherwise, by the device's facts, the setup with its Dante tabs when its Dante
        interface was found, the forced Dante network setup when its model has one that was
        not found, or the plain device setup. Shown asynchronously. Installed by
        KstartUserInterface as the tiles' setup opener. Message thread. */
    void KopenDeviceSetup (KPhysicalDevice* device);

    /** Opens the Dante device setup on a model the Dante view shows (the dialog borrows it).
        Installed by KstartUserInterface as the overview cards' setup opener. Message thread. */
    void KopenDanteModelSetup (KDanteConnectionDetailDevice& model);
}
