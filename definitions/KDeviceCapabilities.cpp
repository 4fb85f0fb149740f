/*
 * Fills the capability record that device definitions hold, straight from the attributes of one
 * XML element. Each field is assigned on every load, so a second load replaces all earlier values
 * and nothing lingers from the previous element. The reading function chosen on each line decides
 * how odd input ends up: names are taken as written, counts go through the 16-bit reader and flags
 * through an exact text comparison. No result is returned, so a caller cannot tell an absent
 * attribute from one that spells out the default.
 */
#include "definitions/KDeviceCapabilities.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KDeviceDefinitionTypes.h"

void KDeviceCapabilities::KloadXML (const juce::XmlElement& element)
{
    using namespace KDefinitionXmlNames;
    using namespace KDefinitionXml;

    // The fallback applies only when the attribute is absent; one that is present but empty leaves
    // the name empty.
    processorName = element.getStringAttribute (kAttributeProcessor, kNoProcessor);
    child = KgetTextAttribute (element, kAttributeChild);
    // The 16-bit reader keeps the low 16 bits: 70000 gives 4464 and is noted as not kept, while -1
    // gives 65535 without a note.
    numIn = KgetUInt16Attribute (element, kAttributeNumIn);
    numOut = KgetUInt16Attribute (element, kAttributeNumOut);
    numNetIn = KgetUInt16Attribute (element, kAttributeNumNetIn);
    numNetOut = KgetUInt16Attribute (element, kAttributeNumNetOut);
    numLogicIn = KgetUInt16Attribute (element, kAttributeNumLogicIn);
    numLogicOut = KgetUInt16Attribute (element, kAttributeNumLogicOut);
    maxHWChannels = KgetUInt16Attribute (element, kAttributeMaxHWChannels);
    hwPanelName = KgetTextAttribute (element, kAttributeHWPanelName);
    maxSysChannels = KgetUInt16Attribute (element, kAttributeMaxSysChannels);
    sysPanelName = KgetTextAttribute (element, kAttributeSysPanelName);
    maxCPUChannels = KgetUInt16Attribute (element, kAttributeMaxCPUChannels);
    cpuPanelName = KgetTextAttribute (element, kAttributeCPUPanelName);
    // An absent flag reads as empty text and so gives false, as does "true" in lower case.
    checkSchematic = KgetFlagAttribute (element, kAttributeCheckSchematic);
    checkMini = KgetFlagAttribute (element, kAttributeCheckMini);
    checkTouch = KgetFlagAttribute (element, kAttributeCheckTouch);
    checkClock = KgetFlagAttribute (element, kAttributeCheckClock);
    needInit = KgetFlagAttribute (element, kAttributeNeedInit);
    fixedArchitecture = KgetFlagAttribute (element, kAttributeFixedArchitecture);
    fixedModules = KgetFlagAttribute (element, kAttributeFixedModules);
    deviceChildDragType = KgetTextAttribute (element, kAttributeDeviceChildDragType);
    hideMIPS = KgetFlagAttribute (element, kAttributeHideMIPS);
    clearData = KgetFlagAttribute (element, kAttributeClearData);
    exportDesign = KgetFlagAttribute (element, kAttributeExportDesign);
    importDesign = KgetFlagAttribute (element, kAttributeImportDesign);
    flash = KgetFlagAttribute (element, kAttributeFlash);
    mute = KgetFlagAttribute (element, kAttributeMute);
    firmwareUpgrade = KgetFlagAttribute (element, kAttributeFirmwareUpgrade);
    frontPanelFirmwareUpgrade = KgetFlagAttribute (element, kAttributeFrontPanelFirmwareUpgrade);
    ioFirmwareUpgrade = KgetFlagAttribute (element, kAttributeIOFirmwareUpgrade);
    setNetwork = KgetFlagAttribute (element, kAttributeSetNetwork);
    networkTest = KgetFlagAttribute (element, kAttributeNetworkTest);
    setName = KgetFlagAttribute (element, kAttributeSetName);
    setPassword = KgetFlagAttribute (element, kAttributeSetPassword);
    remoteReset = KgetFlagAttribute (element, kAttributeRemoteReset);
    pembraControl = KgetFlagAttribute (element, kAttributePembraControl);
    // Read as a full signed integer, so unlike the counts above it is not cut to 16 bits.
    dspDeviceType = KgetIntegerAttribute (element, kAttributeDSPDeviceType, 0);
    // An absent attribute gives an empty text, which matches no known type and yields 0.
    firmwareType = KparseFirmwareType (element.getStringAttribute (kAttributeFirmwareType));
}
