/*
 * Loads two kinds of definition record, hardware models and DSP processors, from XML elements.
 * Both loads run in the same order: the base class reads its part first, and only a nonzero result
 * lets the derived attributes be read, after which that same result is handed back. When the base
 * gives 0, the derived fields stay as they were. Lists and numbered attributes are unpacked into
 * arrays here, so the getters only hand out stored values.
 */
#include "definitions/KDeviceModelDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"

KDeviceModelDefinition::KDeviceModelDefinition() = default;
KDeviceModelDefinition::~KDeviceModelDefinition() = default;

int KDeviceModelDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    // The base must come first: the code below dereferences the element, so a nonzero result has
    // to mean that it is not null.
    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    cpuFirmware = KDefinitionXml::KgetTextAttribute (*element, kAttributeCPUFirmware);
    analogFirmware = KDefinitionXml::KgetTextAttribute (*element, kAttributeAnalogFirmware);
    panelFirmware = KDefinitionXml::KgetTextAttribute (*element, kAttributePanelFirmware);
    bootID = KDefinitionXml::KgetHexAttribute (*element, kAttributeBootID);
    proxyObjectID = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeProxyID, 0);
    networkViewObjectID = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeNetworkViewGUI, 0);

    for (int k = 1; k <= kNumTypeNames; ++k)
    {
        // Empty names are skipped, so an index in the list is not the attribute number: with only
        // T_1 and T_3 set, T_3 lands at index 1.
        const auto typeName = element->getStringAttribute (kAttributeTypeNamePrefix + juce::String (k));
        if (typeName.isNotEmpty())
            typeNames.add (typeName);
    }

    // The code is the array index, so gaps keep their place and an absent attribute stores 0. The
    // temporary name string lives until the call returns, which keeps the raw pointer valid.
    for (int code = 0; code < kNumCardTypeCodes; ++code)
        ioBoardIDs[(size_t) code] = KDefinitionXml::KgetIntegerAttribute (*element, (kAttributeIOBoardTypePrefix + juce::String (code)).toRawUTF8(), 0);

    return result;
}

int KDeviceModelDefinition::KgetIOBoardDefinitionID (int cardTypeCode) const noexcept
{
    // Checked before the cast, since a negative code would turn into a huge index; 22 is the last
    // code that reaches the table.
    if (cardTypeCode < 0 || cardTypeCode >= kNumCardTypeCodes)
        return 0;

    return ioBoardIDs[(size_t) cardTypeCode];
}

KDeviceProcessorDefinition::KDeviceProcessorDefinition() = default;
KDeviceProcessorDefinition::~KDeviceProcessorDefinition() = default;

int KDeviceProcessorDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    // The default of 1 covers an absent or refused number; a text without digits still gives 0.
    numberOfDSPCores = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeNumberOfDSPCores, 1);
    maxMIPS = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeMaxMIPS, 0);

    const auto memory = KDefinitionXml::KsplitIntegerList (element->getStringAttribute (kAttributeMaxMemory));
    // Bounded by both sizes: extra tokens are ignored, and kinds without a token keep their value.
    // Tokens count by position, so a doubled blank matters: "100  200" fills 100, 0, 200.
    for (int kind = 0; kind < juce::jmin (kNumMemoryKinds, memory.size()); ++kind)
        maxMemory[(size_t) kind] = memory[kind];

    maxAudioIO = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeMaxAudioIO);
    maxNetworkIO = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeMaxNetworkIO);
    maxReservedIO = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeMaxReservedIO);
    maxLogicIO = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeMaxLogicIO);
    maxControlIO = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeMaxControlIO);
    maxTriggerIO = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeMaxTriggerIO);
    hwModuleID = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeHWModuleID);
    hwModuleDefinition = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeHWModuleDefinition);
    sysModuleID = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeSysModuleID);
    sysModuleDefinition = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeSysModuleDefinition);
    cpuModuleID = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeCPUModuleID);
    cpuModuleDefinition = KDefinitionXml::KgetUInt16Attribute (*element, kAttributeCPUModuleDefinition);

    // Takes every token without a limit; an empty or absent text adds nothing, but a doubled blank
    // adds a 0.
    sampleRates.addArray (KDefinitionXml::KsplitIntegerList (element->getStringAttribute (kAttributeSampleRates)));
    return result;
}
