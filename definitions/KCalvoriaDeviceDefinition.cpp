/*
 * Fills a device definition from its XML element: capabilities, memory and IO limits, module
 * numbers, maps and control settings, and then the device model found through the boot ID. The
 * base loads first and can stop the rest by answering 0. The model comes from the library manager
 * given at construction, or from the shared instance when none was given.
 */
#include "definitions/KCalvoriaDeviceDefinition.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KDeviceDefinitionTypes.h"
#include "definitions/KDeviceModelDefinition.h"
#include "foundation/KLogger.h"

namespace
{
    // Where the three memory attributes sit in the processor memory table.
    constexpr size_t kDataMemory = 0;
    // Only slots 0, 2 and 6 are written by KloadXML; the others keep what they had.
    constexpr size_t kProgramMemory = 2;
    constexpr size_t kExternalMemory = 6;
}

// A null source is allowed. The shared manager is then looked up during loading and not here.
KCalvoriaDeviceDefinition::KCalvoriaDeviceDefinition (KDefinitionLibraryManager* source)
    : definitionSource (source)
{
}

KCalvoriaDeviceDefinition::~KCalvoriaDeviceDefinition() = default;

int KCalvoriaDeviceDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    // The return below must stay ahead of the dereference of element, which relies on the base
    // answering 0 for a null element.
    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    using namespace KDefinitionXml;
    const auto& e = *element;

    capabilities.KloadXML (e);
    physicalModel = KgetTextAttribute (e, kAttributePhysicalModel);
    bootID = KgetHexAttribute (e, kAttributeBootID);
    maxMIPS = KgetIntegerAttribute (e, kAttributeMaxMIPS, 0);
    maxMemory[kDataMemory] = KgetIntegerAttribute (e, kAttributeMaxDataMemory, 0);
    maxMemory[kProgramMemory] = KgetIntegerAttribute (e, kAttributeMaxProgramMemory, 0);
    maxMemory[kExternalMemory] = KgetIntegerAttribute (e, kAttributeMaxExternalMemory, 0);
    maxIO = KgetUInt16Attribute (e, kAttributeMaxIO);
    maxNetworkIO = KgetUInt16Attribute (e, kAttributeMaxNetworkIO);
    maxReservedIO = KgetUInt16Attribute (e, kAttributeMaxReservedIO);
    maxLogicIO = KgetUInt16Attribute (e, kAttributeMaxLogicIO);
    hwModuleID = KgetUInt16Attribute (e, kAttributeHWModuleID);
    hwModuleDefinition = KgetUInt16Attribute (e, kAttributeHWModuleDefinition);
    sysModuleID = KgetUInt16Attribute (e, kAttributeSysModuleID);
    sysModuleDefinition = KgetUInt16Attribute (e, kAttributeSysModuleDefinition);
    cpuModuleID = KgetUInt16Attribute (e, kAttributeCPUModuleID);
    cpuModuleDefinition = KgetUInt16Attribute (e, kAttributeCPUModuleDefinition);
    dante = KgetFlagAttribute (e, kAttributeDante);
    baseName = KgetTextAttribute (e, kAttributeBaseName);
    configurationMap = KgetFlagAttribute (e, kAttributeConfigurationMap);
    controlMap = KgetFlagAttribute (e, kAttributeControlMap);
    controlDriverType = KgetIntegerAttribute (e, kAttributeControlDriverType, 0);
    // A missing attribute gives 9999999 and not 0 as for the integers above, so an explicit 0 can
    // be told from an absent one.
    controlProtocol = KgetIntegerAttribute (e, kAttributeControlProtocol, 9999999);

    // A boot ID of 0 means there is no model to look up, so no warning is logged for it.
    if (bootID != 0)
    {
        auto& source = definitionSource != nullptr ? *definitionSource : KDefinitionLibraryManager::KgetInstance();
        // The lookup key is a signed 16-bit number, so a boot ID of 0x8001 is looked up as -32767.
        deviceModel = source.KgetDeviceModelEntry ((juce::int16) bootID);
        // A missing model is only logged and the load still succeeds, so deviceModel can be null
        // in a loaded definition.
        if (deviceModel == nullptr)
            KUtility::KwriteLogText (K_LOG_WARNING, "KCalvoriaDeviceDefinition->KloadXML: cannot locate BootID for device= "
                                                        + juce::String (KgetID()) + " ID=" + juce::String (bootID));
    }

    compileType = KparseCompileType (e.getStringAttribute (kAttributeCompileType));
    return result;
}
