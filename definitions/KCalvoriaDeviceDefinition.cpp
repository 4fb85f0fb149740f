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
    constexpr size_t kProgramMemory = 2;
    constexpr size_t kExternalMemory = 6;
}

KCalvoriaDeviceDefinition::KCalvoriaDeviceDefinition (KDefinitionLibraryManager* source)
    : definitionSource (source)
{
}

KCalvoriaDeviceDefinition::~KCalvoriaDeviceDefinition() = default;

int KCalvoriaDeviceDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    using namespace KDefinitionXml;
    const auto& e = *element;

    processorName = e.getStringAttribute (kAttributeProcessor, kNoProcessor);
    physicalModel = KgetTextAttribute (e, kAttributePhysicalModel);
    bootID = KgetHexAttribute (e, kAttributeBootID);
    child = KgetTextAttribute (e, kAttributeChild);
    numIn = KgetUInt16Attribute (e, kAttributeNumIn);
    numOut = KgetUInt16Attribute (e, kAttributeNumOut);
    numNetIn = KgetUInt16Attribute (e, kAttributeNumNetIn);
    numNetOut = KgetUInt16Attribute (e, kAttributeNumNetOut);
    numLogicIn = KgetUInt16Attribute (e, kAttributeNumLogicIn);
    numLogicOut = KgetUInt16Attribute (e, kAttributeNumLogicOut);
    maxMIPS = KgetIntegerAttribute (e, kAttributeMaxMIPS, 0);
    maxMemory[kDataMemory] = KgetIntegerAttribute (e, kAttributeMaxDataMemory, 0);
    maxMemory[kProgramMemory] = KgetIntegerAttribute (e, kAttributeMaxProgramMemory, 0);
    maxMemory[kExternalMemory] = KgetIntegerAttribute (e, kAttributeMaxExternalMemory, 0);
    maxIO = KgetUInt16Attribute (e, kAttributeMaxIO);
    maxNetworkIO = KgetUInt16Attribute (e, kAttributeMaxNetworkIO);
    maxReservedIO = KgetUInt16Attribute (e, kAttributeMaxReservedIO);
    maxLogicIO = KgetUInt16Attribute (e, kAttributeMaxLogicIO);
    hwModuleID = KgetUInt16Attribute (e, kAttributeHWModuleID);
    maxHWChannels = KgetUInt16Attribute (e, kAttributeMaxHWChannels);
    hwModuleDefinition = KgetUInt16Attribute (e, kAttributeHWModuleDefinition);
    hwPanelName = KgetTextAttribute (e, kAttributeHWPanelName);
    sysModuleID = KgetUInt16Attribute (e, kAttributeSysModuleID);
    maxSysChannels = KgetUInt16Attribute (e, kAttributeMaxSysChannels);
    sysModuleDefinition = KgetUInt16Attribute (e, kAttributeSysModuleDefinition);
    sysPanelName = KgetTextAttribute (e, kAttributeSysPanelName);
    cpuModuleID = KgetUInt16Attribute (e, kAttributeCPUModuleID);
    maxCPUChannels = KgetUInt16Attribute (e, kAttributeMaxCPUChannels);
    cpuModuleDefinition = KgetUInt16Attribute (e, kAttributeCPUModuleDefinition);
    cpuPanelName = KgetTextAttribute (e, kAttributeCPUPanelName);
    checkSchematic = KgetFlagAttribute (e, kAttributeCheckSchematic);
    checkMini = KgetFlagAttribute (e, kAttributeCheckMini);
    checkTouch = KgetFlagAttribute (e, kAttributeCheckTouch);
    checkClock = KgetFlagAttribute (e, kAttributeCheckClock);
    needInit = KgetFlagAttribute (e, kAttributeNeedInit);
    dante = KgetFlagAttribute (e, kAttributeDante);
    fixedArchitecture = KgetFlagAttribute (e, kAttributeFixedArchitecture);
    fixedModules = KgetFlagAttribute (e, kAttributeFixedModules);
    deviceChildDragType = KgetTextAttribute (e, kAttributeDeviceChildDragType);
    baseName = KgetTextAttribute (e, kAttributeBaseName);
    hideMIPS = KgetFlagAttribute (e, kAttributeHideMIPS);
    clearData = KgetFlagAttribute (e, kAttributeClearData);
    exportDesign = KgetFlagAttribute (e, kAttributeExportDesign);
    importDesign = KgetFlagAttribute (e, kAttributeImportDesign);
    flash = KgetFlagAttribute (e, kAttributeFlash);
    mute = KgetFlagAttribute (e, kAttributeMute);
    firmwareUpgrade = KgetFlagAttribute (e, kAttributeFirmwareUpgrade);
    frontPanelFirmwareUpgrade = KgetFlagAttribute (e, kAttributeFrontPanelFirmwareUpgrade);
    ioFirmwareUpgrade = KgetFlagAttribute (e, kAttributeIOFirmwareUpgrade);
    setNetwork = KgetFlagAttribute (e, kAttributeSetNetwork);
    networkTest = KgetFlagAttribute (e, kAttributeNetworkTest);
    setName = KgetFlagAttribute (e, kAttributeSetName);
    setPassword = KgetFlagAttribute (e, kAttributeSetPassword);
    remoteReset = KgetFlagAttribute (e, kAttributeRemoteReset);
    pembraControl = KgetFlagAttribute (e, kAttributePembraControl);
    configurationMap = KgetFlagAttribute (e, kAttributeConfigurationMap);
    controlMap = KgetFlagAttribute (e, kAttributeControlMap);
    controlDriverType = KgetIntegerAttribute (e, kAttributeControlDriverType, 0);
    controlProtocol = KgetIntegerAttribute (e, kAttributeControlProtocol, 9999999);
    dspDeviceType = KgetIntegerAttribute (e, kAttributeDSPDeviceType, 0);
    firmwareType = KparseFirmwareType (e.getStringAttribute (kAttributeFirmwareType));

    if (bootID != 0)
    {
        auto& source = definitionSource != nullptr ? *definitionSource : KDefinitionLibraryManager::KgetInstance();
        deviceModel = source.KgetDeviceModelEntry ((juce::int16) bootID);
        if (deviceModel == nullptr)
            KUtility::KwriteLogText (K_LOG_WARNING, "KCalvoriaDeviceDefinition->KloadXML: cannot locate BootID for device= "
                                                        + juce::String (KgetID()) + " ID=" + juce::String (bootID));
    }

    compileType = KparseCompileType (e.getStringAttribute (kAttributeCompileType));
    return result;
}
