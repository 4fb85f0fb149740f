/*
 * Describes the touch panel to the shared page-panel base: a single static record of names,
 * numbers and type tests goes to the base through the constructor and to the common load routine
 * through the static load step. Saving and loading themselves run in the base class, so a change
 * to either touches the other page panels too.
 */
#include "devices/KCalvoriaTouchDevice.h"

#include "discovery/KCalvoriaPhysicalDevice.h"
#include "project/KControlPanelTouchContainer.h"
#include "proxies/KCalvoriaDeviceProxy.h"

const KCalvoriaPagePanelDevice::KPanelKind& KCalvoriaTouchDevice::KgetPanelKind()
{
    // Built on the first call and shared from then on, so the returned reference stays valid while
    // devices use it. The three type tests answer false for a null pointer, because dynamic_cast
    // of null gives null.
    static const KPanelKind kind {
        "CALPANEL_TOUCH_DEVICE",
        "KCalvoriaTouchDevice",
        130013,
        "touch panel",
        220011,
        [] (const KBaseObject* o) { return dynamic_cast<const KControlPanelTouchContainer*> (o) != nullptr; },
        [] (const KPhysicalDevice* d) { return dynamic_cast<const KCalvoriaTouchPhysicalDevice*> (d) != nullptr; },
        [] (const KBaseProxy* p) { return dynamic_cast<const KCalvoriaTouchDeviceProxy*> (p) != nullptr; },
        true,
        true,
        "PanelDevice.xml",
        { "KCalvoriaTouchDevice::KsaveTouchDeviceXML: ", 3, 0, 1, 1 },
    };
    return kind;
}

KCalvoriaTouchDevice::KCalvoriaTouchDevice (KPhysicalDevice* physicalDevice)
    : KCalvoriaPagePanelDevice (physicalDevice, KgetPanelKind(), KDeviceChildTable::touchPanel)
{
}

KCalvoriaTouchDevice::~KCalvoriaTouchDevice() = default;

bool KCalvoriaTouchDevice::KsaveTouchDeviceXML (const juce::File& target)
{
    return ksaveDeviceFile (target);
}

bool KCalvoriaTouchDevice::KloadPanelConfigToDevice (const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                                     KCalvoriaPanelConfig* panelImage, KCalvoriaPanelImageConfig* imageList,
                                                     juce::Array<KPhysicalDevice*>& loadedDevices, juce::String& errorText)
{
    // Being static, this has no device to take the kind from, so it names the touch kind itself.
    return kloadPanelConfig (KgetPanelKind(), deviceName, mappedDevice, panelImage, imageList, loadedDevices, errorText);
}
