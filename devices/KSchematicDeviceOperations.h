#pragma once

#include "dsp/KUniqueName.h"
#include "model/modules/KModulePreset.h"

#include <functional>

class KBaseContainer;
class KCompilableComponent;
class KComponent;
class KDSP3rdPartyConfig;
class KConnectivityComponent;
class KIO;
class KPembraDeviceDefinition;
class KPhysicalDevice;
class KSchematicContainer;

/** The DSP device operations a device carries out on its schematic children, with the
    device's 3rd-party control bookkeeping (the set of entry names and their counter). A DSP
    device owns one and passes its operations to it; "the first schematic" is the first child
    that is one. Message thread. */
class KSchematicDeviceOperations
{
public:
    /** Where the module lookups (name, parameter name and range) find their module; the two
        families have always answered differently for children that are not DSP modules. */
    enum class KModuleLookup
    {
        /** In the first schematic child: any compilable module, named by itself. */
        firstSchematic,
        /** Only in a schematic that is the first child: named as the schematic names its
            children (any child, or a system component), parameters of DSP modules only. */
        leadingSchematic
    };

    /** The device's children, and its component part where the operations need it (the
        design load); neither is owned. */
    explicit KSchematicDeviceOperations (KBaseContainer& device, KComponent* component = nullptr,
                                         KModuleLookup lookup = KModuleLookup::firstSchematic);

    /** What a device's definition sets in each of its schematics. */
    struct KChannelLimits
    {
        juce::String panelName;
        juce::uint16 hwChannels = 0, sysChannels = 0, cpuChannels = 0, micPreChannels = 0, logicOutChannels = 0;
        int dspType = 0;
        juce::uint32 cores = 1;
        int numIn = 0, numOut = 0, numNetIn = 0, numNetOut = 0, numLogicIn = 0, numLogicOut = 0;
    };

    /** The schematic children in child order. */
    juce::Array<KSchematicContainer*> KgetSchematics() const;
    KSchematicContainer* KgetFirstSchematic() const;

    /** The first child when it is a schematic, or null. */
    KSchematicContainer* KgetLeadingSchematic() const;

    /** Every schematic child takes the panel name, the channel counts, the DSP type with
        its core count and, for DSP type 0, the IO modules' point counts. */
    void KapplyChannelLimits (const KChannelLimits& limits) const;

    /** The limits of one schematic, also of one no device owns. */
    static void KapplyChannelLimits (KSchematicContainer& schematic, const KChannelLimits& limits);

    /** The limits a processor definition gives its schematics. */
    static KChannelLimits KgetDefinitionChannelLimits (const KPembraDeviceDefinition& definition);

    /** The first schematic written to the file; false without one. */
    bool KsaveDeviceSchematicXML (const juce::String& path) const;

    /** Replaces the device's children by a DSP schematic of the family's type read from the
        file; then the caller's limits step runs and the project gets its default presets. On
        failure (also without the component part) the message is replaced by the reason and
        the device is left as it was. */
    bool KloadDeviceSchematicXML (const juce::String& path, int schematicType, juce::String& message,
                                  const std::function<void()>& applyLimits);

    /** Name, parameter name and range of a module, found as the lookup says; empty, or the
        outputs untouched, without one. */
    juce::String KgetModuleNameByID (juce::uint16 moduleID) const;
    juce::String KgetModuleParameterName (juce::uint16 moduleID, int parameterNumber) const;
    void KgetModuleParameterRange (juce::uint16 moduleID, int parameterNumber, double& scaledMax, double& scaledMin,
                                   int& rawMax, int& rawMin, juce::String& unit) const;

    /** Every schematic applies the preset; true. */
    bool KapplyPreset (juce::uint16 presetID) const;

    bool KisPresetExist (juce::uint16 presetID) const;
    bool KhasThirdPartyControls() const;

    /** In every schematic; false at the first failure (true without schematics). */
    bool KsetCurrentValueToPreset (juce::uint16 presetID) const;
    bool KcopyPreset (juce::uint16 sourceID, juce::uint16 destinationID) const;
    bool KremovePreset (juce::uint16 presetID) const;

    bool KisThirdPartyControlNameFree (const juce::String& name) const { return ! names.KhasName (name); }

    /** Adds every schematic's entry count to the counter. */
    void KcountThirdPartyControls (int& counter) const;

    /** The name set rebuilt from every schematic; the counter stays. */
    void KcollectThirdPartyControlNames();

    /** The name set rebuilt from every schematic, and the counter from their entries. */
    void KrebuildThirdPartyBookkeeping();

    void KcollectPresetValues (juce::uint16 presetID, KModulePreset::ValueList& list, const juce::String& deviceName) const;

    /** Every schematic's entries appended, each with the device's component ID and name. */
    void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table, juce::uint16 deviceComponentID,
                                     const juce::String& deviceName) const;

    juce::int32 KgetThirdPartyControlCount() const noexcept { return count; }

    /** In every schematic, keeping the name set and the counter; false at the first failure. */
    bool KaddThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey, const juce::String& controlName);
    bool KremoveThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey);

    /** A point of a schematic's IO modules was relabelled: the device's own point of the
        same direction takes the label, by the same index or, with matchByType, as the n-th
        of the same type (n the given point's index); the device then sends its change
        notification. False for a point that is no IO point, an in-out point or no such
        device point. */
    static bool KupdateDevicePointLabel (KConnectivityComponent& device, KIO* point, bool matchByType, const juce::String& label);

    /** One of the device's own points was relabelled: the schematic's IO module point of the
        same type, direction and rank among that type takes the label. Nothing without a
        point or a schematic. */
    static void KupdateModulePointLabel (KConnectivityComponent& device, KSchematicContainer* schematic, KIO* point,
                                         const juce::String& label);

private:
    /** The step on every schematic in child order; false at the first that fails. */
    bool kallSucceed (const std::function<bool (KSchematicContainer&)>& step) const;

    /** The module of that ID the parameter lookups ask, as the lookup says; null without one. */
    KCompilableComponent* kfindParameterModule (juce::uint16 moduleID) const;

    KBaseContainer& device;
    KComponent* component;
    KModuleLookup lookup;
    KUniqueName names;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSchematicDeviceOperations)
};
