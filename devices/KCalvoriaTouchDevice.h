#pragma once

#include "devices/KCalvoriaPagePanelDevice.h"

/** A touch panel of the Calvoria family in a project: touch pages (TOUCH_PANEL, 130013), one
    page editor (220011) per page, and the load into a discovered touch panel: the compile
    collects the pages' images into the image list, the push writes "PanelDevice.xml" (XML
    type 3, options 0, 1, 1) and sends both images; every push past the mapping check releases
    both. Element CALPANEL_TOUCH_DEVICE. Message thread. */
class KCalvoriaTouchDevice : public KCalvoriaPagePanelDevice
{
public:
    explicit KCalvoriaTouchDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KCalvoriaTouchDevice() override;

    /** Writes the device file to the target; clears the modified flag. */
    bool KsaveTouchDeviceXML (const juce::File& target);

    // --- the steps the console device shares for the panels linked to it ---

    // KremapPageControls and KcollectPageImages are the page-panel level's.

    static bool KloadPanelConfigToDevice (const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                          KCalvoriaPanelConfig* panelImage, KCalvoriaPanelImageConfig* imageList,
                                          juce::Array<KPhysicalDevice*>& loadedDevices, juce::String& errorText);

    static const KPanelKind& KgetPanelKind();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaTouchDevice)
};
