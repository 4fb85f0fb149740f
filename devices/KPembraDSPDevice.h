#pragma once

#include "devices/KDSPBaseDevice.h"
#include "devices/KPembraDevice.h"

/** A DSP processor of the first family placed in a project. So far it carries what the
    project needs of it: the scheduler and controller roles (SCHEDULE_OPTION,
    CONTROLLER_OPTION, written only when on), the mark of a device placed new rather than
    read from a file, and the DSP device answers, which are neutral until its schematics
    answer them. Element PEMBRA_DSP_DEVICE. Message thread. */
class KPembraDSPDevice : public KPembraDevice,
                         public KDSPBaseDevice
{
public:
    explicit KPembraDSPDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KPembraDSPDevice() override;

    /** The card part's load; a device read from a file is not newly placed. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The card attributes, then the two roles (on only for "TRUE"). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The card attributes, then each role that is on as "TRUE". */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    bool KisDSPDevice() override { return true; }

    /** A changed role marks the device modified, which reaches the project. */
    void KsetScheduleOption (bool on);
    void KsetControllerOption (bool on);
    bool KisScheduleOption() const noexcept { return scheduleOption; }
    bool KisControllerOption() const noexcept { return controllerOption; }

    /** True from construction until the device is read from a file. */
    bool KisNewlyPlaced() const noexcept { return newlyPlaced; }

    /** Rebuilds the linked-device list after a load; the device keeps no links yet. */
    void KresolveLinkedDevices() {}

    // --- DSP device answers ---
    bool KsaveDeviceSchematicXML (const juce::String& path) override;
    bool KloadDeviceSchematicXML (const juce::String& path, juce::String& message) override;
    juce::String KgetModuleNameByID (juce::uint16 moduleID) override;
    juce::String KgetModuleParameterName (juce::uint16 moduleID, int parameterNumber) override;
    void KgetModuleParameterRange (juce::uint16 moduleID, int parameterNumber, double& scaledMax, double& scaledMin,
                                   int& rawMax, int& rawMin, juce::String& unit) override;
    bool KrecallPreset (bool online, juce::uint16 presetID) override;
    bool KisPresetExist (juce::uint16 presetID) override;
    bool KhasThirdPartyControls() override;
    bool KsetCurrentValueToPreset (juce::uint16 presetID) override;
    bool KcopyPreset (juce::uint16 sourceID, juce::uint16 destinationID) override;
    bool KremovePreset (juce::uint16 presetID) override;
    bool KisThirdPartyControlNameFree (const juce::String& name) override;
    void KcountThirdPartyControls (int& counter) override;
    void KcollectThirdPartyControlNames() override;
    void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyControlEntry*>& table) override;
    void KcollectPresetValues (juce::uint16 presetID, KModulePreset::ValueList& list) override;
    juce::int32 KgetThirdPartyControlCount() override;
    bool KaddThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey, const juce::String& controlName) override;
    bool KremoveThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey) override;

private:
    bool scheduleOption = false;
    bool controllerOption = false;
    bool newlyPlaced = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDSPDevice)
};
