#include "project/KProjectContainer.h"

#include "devices/KCalConsoleDevice.h"
#include "devices/KCalvoriaDSPDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "dsp/KBOMData.h"
#include "foundation/KLogger.h"
#include "model/system/KSystemComponent.h"
#include "project/KProjectPreset.h"
#include "proxies/KPembraDSPDeviceProxy.h"

juce::Array<KDSPBaseDevice*> KProjectContainer::kgetProjectDSPDevices()
{
    juce::Array<KDSPBaseDevice*> devices;
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* child = KgetChild (i);
        if (auto* calvoria = dynamic_cast<KCalvoriaDSPDevice*> (child))
            devices.add (calvoria);
        else if (auto* pembra = dynamic_cast<KPembraDSPDevice*> (child))
            devices.add (pembra);
        else if (auto* console = dynamic_cast<KCalConsoleDevice*> (child); console != nullptr && console->KisDSPDevice())
            devices.add (console);
    }
    return devices;
}

void KProjectContainer::KgetDSPParameterRange (juce::uint16 deviceID, juce::uint16 moduleID, int parameterNumber, double& scaledMax,
                                               double& scaledMin, int& rawMax, int& rawMin, juce::String& unit)
{
    if (auto* device = KfindDSPDevice (deviceID))
        device->KgetModuleParameterRange (moduleID, parameterNumber, scaledMax, scaledMin, rawMax, rawMin, unit);
}

bool KProjectContainer::KapplyProjectPreset (bool online, juce::uint16 presetID)
{
    bool result = true;
    for (auto* device : kgetProjectDSPDevices())
    {
        if (! online)
        {
            // Offline the schematics take the preset; their answers do not count.
            device->KrecallPreset (false, presetID);
            continue;
        }

        // A Pembra processor that has no processor proxy to run the recall counts as done.
        if (auto* pembra = dynamic_cast<KPembraDSPDevice*> (device))
            if (auto* physical = dynamic_cast<KPembraDSPPhysicalDevice*> (pembra->KgetMappedPhysicalDevice());
                physical != nullptr && dynamic_cast<KPembraDSPDeviceProxy*> (physical->KgetProxy()) == nullptr)
                continue;

        if (! device->KrecallPreset (true, presetID))
            result = false;
    }
    return result;
}

bool KProjectContainer::KremoveProjectPreset (juce::uint16 presetID)
{
    const auto devices = kgetProjectDSPDevices();
    bool result = true;
    for (auto* device : devices)
        if (! device->KremovePreset (presetID))
            result = false;

    if (! devices.isEmpty())
        KsetModifiedAndNotifyParent (true);
    return result;
}

bool KProjectContainer::KcopyProjectPreset (juce::uint16 sourceID, juce::uint16 targetID)
{
    // "Last Power Off Value" is no preset slot: what it holds are the modules' current values.
    // Copied as a slot it would read as empty and empty the target.
    const bool fromCurrentValues = sourceID == kLastPowerOffPreset || sourceID == KProjectPreset::kLastPowerOffPreset;

    const auto devices = kgetProjectDSPDevices();
    bool result = true;
    for (auto* device : devices)
        if (! (fromCurrentValues ? device->KsetCurrentValueToPreset (targetID) : device->KcopyPreset (sourceID, targetID)))
            result = false;

    if (! devices.isEmpty())
        KsetModifiedAndNotifyParent (true);
    return result;
}

void KProjectContainer::KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table)
{
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* child = KgetChild (i);
        auto* device = dynamic_cast<KBaseDevice*> (child);
        auto* dspDevice = dynamic_cast<KDSPBaseDevice*> (child);
        if (device != nullptr && dspDevice != nullptr && device->KisDSPDevice())
            dspDevice->KcollectThirdPartyControls (table);
    }
}

void KProjectContainer::KfillBOMList (juce::OwnedArray<KBOMData>& records)
{
    // The item and cable numbers run on through the whole project: the list groups rows by
    // item number, so a number that started again at each device would fold every device
    // after the first into the first one's rows.
    int firstCounter = 0, secondCounter = 0;
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* child = KgetChild (i);
        auto* component = dynamic_cast<KComponent*> (child);
        if (component == nullptr
            || (dynamic_cast<KBaseDevice*> (child) == nullptr && dynamic_cast<KSystemComponent*> (child) == nullptr))
            continue;

        auto record = std::make_unique<KBOMData>();
        bool added = false;
        component->KfillBOMList (record.get(), true, added, records, true, firstCounter, secondCounter);
        if (added)
            record.release(); // the list owns it now
    }
}
