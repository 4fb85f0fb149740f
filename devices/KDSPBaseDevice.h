#pragma once

#include "model/modules/KModulePreset.h"

class KDSP3rdPartyConfig;

/** What a DSP-capable device offers besides KBaseDevice: presets, design import and export,
    module parameter lookup and the bookkeeping of its 3rd-party control entries. A DSP device
    class derives from its family class first and from this second; it works on its schematic
    children ("the first schematic" is the first child that is one). Message thread. */
class KDSPBaseDevice
{
public:
    virtual ~KDSPBaseDevice() = default;

    /** Writes the first schematic to the file; false without one or when writing fails. */
    virtual bool KsaveDeviceSchematicXML (const juce::String& path) = 0;

    /** Replaces the device's children by a schematic read from the file and adds a default
        project preset; false, with the reason in the message, when that fails. */
    virtual bool KloadDeviceSchematicXML (const juce::String& path, juce::String& message) = 0;

    /** The name of that module of the first schematic; empty without one. */
    virtual juce::String KgetModuleNameByID (juce::uint16 moduleID) = 0;

    /** The name of a parameter of that module of the first schematic; empty without one. */
    virtual juce::String KgetModuleParameterName (juce::uint16 moduleID, int parameterNumber) = 0;

    /** The range of a parameter of that module of the first schematic; the outputs stay
        untouched without one. */
    virtual void KgetModuleParameterRange (juce::uint16 moduleID, int parameterNumber, double& scaledMax, double& scaledMin,
                                           int& rawMax, int& rawMin, juce::String& unit) = 0;

    /** Online: the mapped DSP device's recall; offline: applied to every schematic. */
    virtual bool KrecallPreset (bool online, juce::uint16 presetID) = 0;

    virtual bool KisPresetExist (juce::uint16 presetID) = 0;
    virtual bool KhasThirdPartyControls() = 0;

    /** In every schematic; false at the first failure. */
    virtual bool KsetCurrentValueToPreset (juce::uint16 presetID) = 0;
    virtual bool KcopyPreset (juce::uint16 sourceID, juce::uint16 destinationID) = 0;
    virtual bool KremovePreset (juce::uint16 presetID) = 0;

    /** True when the device's set of 3rd-party control names does not hold the name. */
    virtual bool KisThirdPartyControlNameFree (const juce::String& name) = 0;

    /** Adds the entry count of every schematic to the counter. */
    virtual void KcountThirdPartyControls (int& counter) = 0;

    /** Rebuilds the device's name set from every schematic's entries. */
    virtual void KcollectThirdPartyControlNames() = 0;

    /** Appends every schematic's entries, each with the device's component ID and name. */
    virtual void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table) = 0;

    /** Appends every schematic's stored values of the preset, with the device's name. */
    virtual void KcollectPresetValues (juce::uint16 presetID, KModulePreset::ValueList& list) = 0;

    /** The device's 3rd-party control counter. */
    virtual juce::int32 KgetThirdPartyControlCount() = 0;

    /** Adds / removes an entry of a module of every schematic, keeping the name set and the
        counter; false at the first failure. */
    virtual bool KaddThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey, const juce::String& controlName) = 0;
    virtual bool KremoveThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey) = 0;
};
