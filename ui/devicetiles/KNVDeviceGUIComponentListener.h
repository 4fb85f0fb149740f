#pragma once

class KNVDeviceGUIComponent;
class KPhysicalDevice;

/** What a network-view tile asks of the view that shows it. The network view display
    implements it; a tile calls its receivers on the message thread, the last added first. */
class KNVDeviceGUIComponentListener
{
public:
    virtual ~KNVDeviceGUIComponentListener() = default;

    /** The user asked to take the (offline) device of the tile off the view. */
    virtual void KnvDeviceRemoveRequestHandler (KNVDeviceGUIComponent* tile) = 0;

    /** A processor tile's panel button: open the device's control panel at the tile. */
    virtual void KnvDeviceOpenPanelRequestHandler (KPhysicalDevice* device, int x, int y) = 0;

    /** The identify button: flash this device's front panel, stop the others. */
    virtual void KnvDeviceIdentifyRequestHandler (KPhysicalDevice* device) = 0;

    /** The I/O tile's panel button: open the device's I/O panel at the tile. */
    virtual void KnvDeviceOpenIOPanelRequestHandler (KPhysicalDevice* device, int x, int y) = 0;
};
