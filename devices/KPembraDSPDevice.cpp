#include "devices/KPembraDSPDevice.h"

#include "foundation/KTextConversions.h"

namespace
{
    constexpr const char* PEMBRA_DSP_DEVICE = "PEMBRA_DSP_DEVICE";
    constexpr const char* SCHEDULE_OPTION = "SCHEDULE_OPTION";
    constexpr const char* CONTROLLER_OPTION = "CONTROLLER_OPTION";
}

KPembraDSPDevice::KPembraDSPDevice (KPhysicalDevice* physicalDevice) : KPembraDevice (physicalDevice) {}

KPembraDSPDevice::~KPembraDSPDevice() = default;

bool KPembraDSPDevice::KloadXML (const juce::XmlElement& element)
{
    newlyPlaced = false;
    return KPembraDevice::KloadXML (element);
}

bool KPembraDSPDevice::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KPembraDevice::KloadXMLAttribute (element))
        return false;

    scheduleOption = kreadBoolAttribute (element, SCHEDULE_OPTION);
    controllerOption = kreadBoolAttribute (element, CONTROLLER_OPTION);
    return true;
}

bool KPembraDSPDevice::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KPembraDevice::KsaveXMLAttribute (stream, b, c)
        && (! scheduleOption || kwriteAttribute (stream, SCHEDULE_OPTION, "TRUE"))
        && (! controllerOption || kwriteAttribute (stream, CONTROLLER_OPTION, "TRUE"));
}

bool KPembraDSPDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, PEMBRA_DSP_DEVICE, a, b, c);
}

void KPembraDSPDevice::KsetScheduleOption (bool on)
{
    if (scheduleOption == on)
        return;
    scheduleOption = on;
    KsetModifiedAndNotifyParent (true);
}

void KPembraDSPDevice::KsetControllerOption (bool on)
{
    if (controllerOption == on)
        return;
    controllerOption = on;
    KsetModifiedAndNotifyParent (true);
}

// Neutral answers: the device has no schematic of its own to ask yet.
bool KPembraDSPDevice::KsaveDeviceSchematicXML (const juce::String&) { return false; }
bool KPembraDSPDevice::KloadDeviceSchematicXML (const juce::String&, juce::String&) { return false; }
juce::String KPembraDSPDevice::KgetModuleNameByID (juce::uint16) { return {}; }
juce::String KPembraDSPDevice::KgetModuleParameterName (juce::uint16, int) { return {}; }
void KPembraDSPDevice::KgetModuleParameterRange (juce::uint16, int, double&, double&, int&, int&, juce::String&) {}
bool KPembraDSPDevice::KrecallPreset (bool, juce::uint16) { return false; }
bool KPembraDSPDevice::KisPresetExist (juce::uint16) { return false; }
bool KPembraDSPDevice::KhasThirdPartyControls() { return false; }
bool KPembraDSPDevice::KsetCurrentValueToPreset (juce::uint16) { return false; }
bool KPembraDSPDevice::KcopyPreset (juce::uint16, juce::uint16) { return false; }
bool KPembraDSPDevice::KremovePreset (juce::uint16) { return false; }
bool KPembraDSPDevice::KisThirdPartyControlNameFree (const juce::String&) { return true; }
void KPembraDSPDevice::KcountThirdPartyControls (int&) {}
void KPembraDSPDevice::KcollectThirdPartyControlNames() {}
void KPembraDSPDevice::KcollectThirdPartyControls (juce::Array<KDSP3rdPartyControlEntry*>&) {}
void KPembraDSPDevice::KcollectPresetValues (juce::uint16, KModulePreset::ValueList&) {}
juce::int32 KPembraDSPDevice::KgetThirdPartyControlCount() { return 0; }
bool KPembraDSPDevice::KaddThirdPartyControl (juce::uint16, juce::int64, const juce::String&) { return false; }
bool KPembraDSPDevice::KremoveThirdPartyControl (juce::uint16, juce::int64) { return false; }
