/*
 * Runs the push that hands a configuration built from a device's control pages to its panel
 * controller. The pages come from the subclass through kgetPages and are asked again on each call,
 * while the list of installed drivers is kept between calls and goes into a push as it stands. A
 * push describes itself in a request, leaves building and releasing to KpushPanelDevice, and gets
 * back into the subclass through a callback that sends the result. KupdateInstalledDrivers
 * therefore has to run before a push if the pages have changed.
 */
#include "devices/KPanelPageDevice.h"

#include "devices/KDeviceReportLines.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "project/KControlPanelContainer.h"

KPanelPageDevice::KPanelPageDevice (KPhysicalDevice* physicalDevice, const char* className, int pageEditorObjectID)
    : KPembraBaseDevice (physicalDevice), familyClassName (className), familyPageEditorObjectID (pageEditorObjectID)
{
}

// The held configuration is a counted reference: the proxy keeps its own while it works.
KPanelPageDevice::~KPanelPageDevice() = default;

KBaseObject* KPanelPageDevice::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    if (child == nullptr || ! KisChild (child) || ! kisEditablePage (child))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (familyClassName) + "->KcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    return KcreateObject (familyPageEditorObjectID, parentView, child);
}

bool KPanelPageDevice::KvalidateDevice (juce::uint32& resultCode, juce::String&)
{
    resultCode = 0;
    return true;
}

//==============================================================================
void KPanelPageDevice::KupdateInstalledDrivers()
{
    // Collecting only appends IDs the array lacks, so without this clear a driver that no page
    // uses any more would stay in the list.
    installedDrivers.clear();
    KPanelDeviceLoad::KcollectLuaDriverIDs (kgetPages(), installedDrivers);
}

void KPanelPageDevice::KaddInstalledDriversTo (juce::Array<int>& ids) const
{
    // The caller's array may already hold the drivers of other devices; those stay, and an ID
    // found in both appears once.
    for (const auto id : installedDrivers)
        ids.addIfNotAlreadyThere (id);
}

void KPanelPageDevice::KaddInstalledDriver (int id)
{
    installedDrivers.addIfNotAlreadyThere (id);
}

void KPanelPageDevice::KclearInstalledDrivers()
{
    installedDrivers.clear();
}

void KPanelPageDevice::KcollectLuaDriverIDs (juce::Array<int>& ids) const
{
    KPanelDeviceLoad::KcollectLuaDriverIDs (kgetPages(), ids);
}

void KPanelPageDevice::KcollectGenericProtocolIDs (juce::Array<int>& ids) const
{
    KPanelDeviceLoad::KcollectGenericProtocolIDs (kgetPages(), ids);
}

void KPanelPageDevice::KremapGenericParameterDevices (const KGenericDeviceObjectIDMap& objectIDs)
{
    for (auto* page : kgetPages())
        page->KremapGenericParameterDevices (objectIDs);
}

//==============================================================================
bool KPanelPageDevice::KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                                         juce::String& message)
{
    const auto deviceID = KgetMappedDeviceID();
    auto* physicalDevice = KgetMappedPhysicalDevice();
    // Both are tested because a stored ID can outlive its device: an ID whose device was not found
    // on loading is kept, with no physical device behind it.
    if (deviceID == 0 || physicalDevice == nullptr)
    {
        kpushedUnmapped();
        KDeviceReportLines::KappendNotMapped (message, KgetName());
        return false;
    }

    KPanelDeviceLoad::KPanelPushRequest request;
    request.deviceID = deviceID;
    request.deviceName = KgetName();
    kdescribeDeviceFile (request);
    KPanelDeviceLoad::KcollectGenericProtocolIDs (kgetPages(), request.protocols);

    // The callback holds references to this call's arguments, so it may be used only until
    // KpushDeviceFiles returns.
    const auto send = [this, physicalDevice, &monitoredDevices, &message] (KCalvoriaPanelConfig* config, const juce::String& drivers) {
        return ksendPanelConfig (physicalDevice, config, monitoredDevices, drivers, message);
    };
    return KPanelDeviceLoad::KpushPanelDevice (*this, panelConfig, request, installedDrivers, send, monitoredDevices, load,
                                               skipDanteNames, message);
}

bool KPanelPageDevice::ksendPanelConfigToTarget (const juce::String& deviceName, KPhysicalDevice* physicalDevice, bool isTarget,
                                                 KCalvoriaPanelConfig* config, juce::Array<KPhysicalDevice*>& monitoredDevices,
                                                 int failureRow, const std::function<bool (const juce::var& config)>& handOver,
                                                 juce::String& message)
{
    if (physicalDevice == nullptr || ! isTarget)
    {
        KDeviceReportLines::KappendNotMapped (message, deviceName);
        return false;
    }

    if (config == nullptr)
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoCompiledDataRow, deviceName);
        return false;
    }

    // The device joins the list before the hand-over, so it stays there even when the hand-over is
    // refused.
    monitoredDevices.add (physicalDevice);
    // The hash must be made before the hand-over, since the receiver gets this same object.
    config->KgenerateHash();

    if (! handOver (juce::var (config)))
    {
        KDeviceReportLines::KappendFailure (message, failureRow, deviceName);
        return false;
    }

    // Reached only after an accepted hand-over; a refused one leaves the device's state as it was.
    physicalDevice->KsetStateOffline();
    return true;
}
