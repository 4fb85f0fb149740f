#pragma once

#include "devices/KCalvoriaPagePanelDevice.h"

/** A PC panel of the Calvoria family in a project: PC pages (PC_PANEL, 130007), one
    page editor (220004) per page, and the load into a discovered PC panel: the compile
    makes an image list that stays empty (a PC panel gets no page images), the push writes
    "PCPanelDevice.xml" (XML type 3, options 0, 0, 1) and sends both images; a push releases
    only the panel image, so the empty list serves the next push too.
    Element CALPANEL_PC_DEVICE. Message thread. */
class KCalvoriaPCDevice : public KCalvoriaPagePanelDevice
{
public:
    explicit KCalvoriaPCDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KCalvoriaPCDevice() override;

    /** Writes the device file to the target; clears the modified flag. */
    bool KsavePCDeviceXML (const juce::File& target);

    // --- the steps the console device shares for the panels linked to it ---

    // KremapPageControls and KcollectPageImages are the page-panel level's.

    static bool KloadPanelConfigToDevice (const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                          KCalvoriaPanelConfig* panelImage, KCalvoriaPanelImageConfig* imageList,
                                          juce::Array<KPhysicalDevice*>& loadedDevices, juce::String& errorText);

    static const KPanelKind& KgetPanelKind();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPCDevice)
};
