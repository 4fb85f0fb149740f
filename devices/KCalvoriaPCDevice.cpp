/*
 * Describes the PC panel to the page-panel base as one table of names, object IDs, type tests and
 * file settings; the base does the page, compile and push work from it. The static upload passes
 * the same table on, so a caller without a device of this class gets the same type checks.
 */
#include "devices/KCalvoriaPCDevice.h"

#include "discovery/KCalvoriaPhysicalDevice.h"
#include "project/KControlPanelPCContainer.h"
#include "proxies/KCalvoriaDeviceProxy.h"

const KCalvoriaPagePanelDevice::KPanelKind& KCalvoriaPCDevice::KgetPanelKind()
{
    // The entries are matched by position, so a field added to KPanelKind in the middle shifts
    // those after it. The three tests answer false for null, since dynamic_cast of null is null.
    static const KPanelKind kind {
        "CALPANEL_PC_DEVICE",
        "KCalvoriaPCDevice",
        130007,
        "PC panel",
        220004,
        [] (const KBaseObject* o) { return dynamic_cast<const KControlPanelPCContainer*> (o) != nullptr; },
        [] (const KPhysicalDevice* d) { return dynamic_cast<const KCalvoriaPCPhysicalDevice*> (d) != nullptr; },
        [] (const KBaseProxy* p) { return dynamic_cast<const KCalvoriaPCDeviceProxy*> (p) != nullptr; },
        false,
        false,
        "PCPanelDevice.xml",
        { "KCalvoriaPCDevice::KsavePCDeviceXML: ", 3, 0, 0, 1 },
    };
    return kind;
}

KCalvoriaPCDevice::KCalvoriaPCDevice (KPhysicalDevice* physicalDevice)
    : KCalvoriaPagePanelDevice (physicalDevice, KgetPanelKind(), KDeviceChildTable::pcPanel)
{
}

KCalvoriaPCDevice::~KCalvoriaPCDevice() = default;

bool KCalvoriaPCDevice::KsavePCDeviceXML (const juce::File& target)
{
    return ksaveDeviceFile (target);
}

bool KCalvoriaPCDevice::KloadPanelConfigToDevice (const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                                     KCalvoriaPanelConfig* panelImage, KCalvoriaPanelImageConfig* imageList,
                                                     juce::Array<KPhysicalDevice*>& loadedDevices, juce::String& errorText)
{
    return kloadPanelConfig (KgetPanelKind(), deviceName, mappedDevice, panelImage, imageList, loadedDevices, errorText);
}
