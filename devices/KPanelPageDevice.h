#pragma once

#include "compiler/images/KCalvoriaPanelConfig.h"
#include "devices/KPanelDeviceLoad.h"
#include "devices/KPembraBaseDevice.h"
#include "pages/KDeviceReferenceMaps.h"

#include <functional>

class KControlPanelContainer;

/** A card-based device whose children are control pages run by a panel controller of the
    second family (wall controllers, control processors, touch panels). It keeps the Lua
    drivers its pages use and, while a push runs, the panel configuration built from them,
    which it hands to the device with remote command 19. The families differ in their page
    class and editor, their per-device file and how the command reaches their proxy: each
    gives those as its own steps. Message thread. */
class KPanelPageDevice : public KPembraBaseDevice
{
public:
    ~KPanelPageDevice() override;

    /** The editor of a child that is one of the device's pages; null (logged) otherwise. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** Nothing to check: result 0, true. */
    bool KvalidateDevice (juce::uint32& resultCode, juce::String& message) override;

    /** Builds the panel configuration, hands it over with command 19 and, when that was
        accepted, runs the base push. A failure appends its line; the configuration built is
        released in every case. Without a mapped device the family's kpushedUnmapped step
        decides what becomes of a configuration already held. */
    bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                           juce::String& message) override;

    // --- pages and drivers ---

    /** The pages' Lua drivers replace the installed-driver list. */
    void KupdateInstalledDrivers();

    void KaddInstalledDriversTo (juce::Array<int>& ids) const;
    void KaddInstalledDriver (int id);
    void KclearInstalledDrivers();
    void KcollectLuaDriverIDs (juce::Array<int>& ids) const;
    void KcollectGenericProtocolIDs (juce::Array<int>& ids) const;
    void KremapGenericParameterDevices (const KGenericDeviceObjectIDMap& objectIDs);

    const juce::Array<int>& KgetInstalledDrivers() const noexcept { return installedDrivers; }
    KCalvoriaPanelConfig* KgetPanelConfig() const noexcept { return panelConfig.get(); }

protected:
    /** The family's class name (for its log lines) and the object ID of its page editor. */
    KPanelPageDevice (KPhysicalDevice* physicalDevice, const char* className, int pageEditorObjectID);

    /** The device's pages, in child order. */
    virtual juce::Array<KControlPanelContainer*> kgetPages() const = 0;

    /** Whether a child is a page the family's editor edits. */
    virtual bool kisEditablePage (KBaseObject* child) const = 0;

    /** The family's part of a push: the per-device file's name and writer and the report row
        for a file that is not saved. */
    virtual void kdescribeDeviceFile (KPanelDeviceLoad::KPanelPushRequest& request) = 0;

    /** A push that found no mapped device, before its not-mapped line: nothing by default,
        so that a held configuration stays untouched. */
    virtual void kpushedUnmapped() {}

    /** Command 19 to the mapped device, as the family's KsendPanelConfigToDevice sends it. */
    virtual bool ksendPanelConfig (KPhysicalDevice* physicalDevice, KCalvoriaPanelConfig* config,
                                   juce::Array<KPhysicalDevice*>& monitoredDevices, const juce::String& driverText,
                                   juce::String& message) = 0;

    /** The steps of command 19 that every family takes: a target of another family appends the
        not-mapped line, a missing configuration the no-compiled-data line; then the device joins
        the monitored list, the configuration is hashed and the family's hand-over runs. Refused,
        it appends the failure row; accepted, the device goes offline. */
    static bool ksendPanelConfigToTarget (const juce::String& deviceName, KPhysicalDevice* physicalDevice, bool isTarget,
                                          KCalvoriaPanelConfig* config, juce::Array<KPhysicalDevice*>& monitoredDevices,
                                          int failureRow, const std::function<bool (const juce::var& config)>& handOver,
                                          juce::String& message);

    KCalvoriaPanelConfig::Ptr panelConfig;
    juce::Array<int> installedDrivers;

private:
    const char* familyClassName;
    int familyPageEditorObjectID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPanelPageDevice)
};
