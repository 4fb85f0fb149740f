#include "definitions/KPembraDeviceDefinition.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KDeviceDefinitionTypes.h"
#include "foundation/KLogger.h"

namespace
{
    constexpr int kNoBoard = 9999999;
}

KPembraDeviceDefinition::KPembraDeviceDefinition (KDefinitionLibraryManager* definitionSource)
    : KCardBasedDeviceDefinition (definitionSource)
{
}

KPembraDeviceDefinition::~KPembraDeviceDefinition() = default;

int KPembraDeviceDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    using namespace KDefinitionXml;
    const auto& e = *element;

    processorName = e.getStringAttribute (kAttributeProcessor, kNoProcessor);
    installOnly = KgetFlagAttribute (e, kAttributeInstallOnly);
    networkGPIOAvailable = KgetFlagAttribute (e, kAttributeNetworkGPIOAvailable);
    networkLogicType = KgetTextAttribute (e, kAttributeNetworkLogicType);
    networkVoltageType = KgetTextAttribute (e, kAttributeNetworkVoltageType);

    seriesModels.clear();
    const auto series = KgetTextAttribute (e, kAttributeSeriesModel);
    if (series.isNotEmpty())
        seriesModels = KsplitListText (series, true);

    child = KgetTextAttribute (e, kAttributeChild);
    numIn = KgetUInt16Attribute (e, kAttributeNumIn);
    numOut = KgetUInt16Attribute (e, kAttributeNumOut);
    numNetIn = KgetUInt16Attribute (e, kAttributeNumNetIn);
    numNetOut = KgetUInt16Attribute (e, kAttributeNumNetOut);
    numLogicIn = KgetUInt16Attribute (e, kAttributeNumLogicIn);
    numLogicOut = KgetUInt16Attribute (e, kAttributeNumLogicOut);
    maxHWMicPreChannels = KgetUInt16Attribute (e, kAttributeMaxHWMicPreChannels);
    maxHWLogicOutChannels = KgetUInt16Attribute (e, kAttributeMaxHWLogicOutChannels);
    maxHWChannels = KgetUInt16Attribute (e, kAttributeMaxHWChannels);
    hwPanelName = KgetTextAttribute (e, kAttributeHWPanelName);
    maxSysChannels = KgetUInt16Attribute (e, kAttributeMaxSysChannels);
    sysPanelName = KgetTextAttribute (e, kAttributeSysPanelName);
    maxCPUChannels = KgetUInt16Attribute (e, kAttributeMaxCPUChannels);
    maxAnalogIn = KgetUInt16Attribute (e, kAttributeMaxAnalogIn);
    maxAnalogOut = KgetUInt16Attribute (e, kAttributeMaxAnalogOut);
    maxPhantom = KgetUInt16Attribute (e, kAttributeMaxPhantom);
    cpuPanelName = KgetTextAttribute (e, kAttributeCPUPanelName);
    checkSchematic = KgetFlagAttribute (e, kAttributeCheckSchematic);
    checkMini = KgetFlagAttribute (e, kAttributeCheckMini);
    checkTouch = KgetFlagAttribute (e, kAttributeCheckTouch);
    checkClock = KgetFlagAttribute (e, kAttributeCheckClock);
    needInit = KgetFlagAttribute (e, kAttributeNeedInit);
    fixedArchitecture = KgetFlagAttribute (e, kAttributeFixedArchitecture);
    fixedModules = KgetFlagAttribute (e, kAttributeFixedModules);
    deviceChildDragType = KgetTextAttribute (e, kAttributeDeviceChildDragType);
    hideMIPS = KgetFlagAttribute (e, kAttributeHideMIPS);
    clearData = KgetFlagAttribute (e, kAttributeClearData);
    exportDesign = KgetFlagAttribute (e, kAttributeExportDesign);
    importDesign = KgetFlagAttribute (e, kAttributeImportDesign);
    flash = KgetFlagAttribute (e, kAttributeFlash);
    mute = KgetFlagAttribute (e, kAttributeMute);
    scheduler = KgetFlagAttribute (e, kAttributeScheduler);
    controller = KgetFlagAttribute (e, kAttributeController);
    can = KgetFlagAttribute (e, kAttributeCAN);
    presetTrigger = KgetFlagAttribute (e, kAttributePresetTrigger);
    firmwareUpgrade = KgetFlagAttribute (e, kAttributeFirmwareUpgrade);
    frontPanelFirmwareUpgrade = KgetFlagAttribute (e, kAttributeFrontPanelFirmwareUpgrade);
    ioFirmwareUpgrade = KgetFlagAttribute (e, kAttributeIOFirmwareUpgrade);
    hollinRecovery = KgetFlagAttribute (e, kAttributeHollinRecovery);
    setNetwork = KgetFlagAttribute (e, kAttributeSetNetwork);
    networkTest = KgetFlagAttribute (e, kAttributeNetworkTest);
    setName = KgetFlagAttribute (e, kAttributeSetName);
    setPassword = KgetFlagAttribute (e, kAttributeSetPassword);
    remoteReset = KgetFlagAttribute (e, kAttributeRemoteReset);
    pembraControl = KgetFlagAttribute (e, kAttributePembraControl);
    presetFile = KgetFlagAttribute (e, kAttributePresetFile);
    dspDeviceType = KgetIntegerAttribute (e, kAttributeDSPDeviceType, 0);
    excludeProjectType = KgetTextAttribute (e, kAttributeExcludeProjectType);
    firmwareType = KparseFirmwareType (e.getStringAttribute (kAttributeFirmwareType));

    kresolveLinks();
    return result;
}

void KPembraDeviceDefinition::kresolveLinks()
{
    auto& source = KgetDefinitionSource();

    // A reload sets a link anew only where it looks it up; otherwise the link stays.
    if (KgetBootID() != 0)
    {
        deviceModel = source.KgetDeviceModelEntry ((juce::int16) KgetBootID());
        if (deviceModel == nullptr)
            KUtility::KwriteLogText (K_LOG_WARNING, "KPembraDeviceDefinition->KloadXML: cannot locate BootID for device= "
                                                        + juce::String (KgetID()) + " ID=" + juce::String (KgetBootID()));
    }

    if (processorName.isNotEmpty())
    {
        const KDeviceProcessorDefinition* found = nullptr;
        if (auto* named = source.KgetDefinitionByName (processorName))
            processor = found = dynamic_cast<const KDeviceProcessorDefinition*> (named);

        if (found == nullptr)
            KUtility::KwriteLogText (K_LOG_WARNING, "KPembraDeviceDefinition->KloadXML: cannot locate Device Processor for device. Processor="
                                                        + processorName);
    }
}

int KPembraDeviceDefinition::KgetIOBoardDefinitionID (int cardTypeCode) const noexcept
{
    return deviceModel != nullptr ? deviceModel->KgetIOBoardDefinitionID (cardTypeCode) : kNoBoard;
}

int KPembraDeviceDefinition::KgetProxyObjectID() const noexcept
{
    return deviceModel != nullptr ? deviceModel->KgetProxyObjectID() : 0;
}

juce::String KPembraDeviceDefinition::KgetCPUFirmware() const
{
    return deviceModel != nullptr ? deviceModel->KgetCPUFirmware() : juce::String();
}

juce::String KPembraDeviceDefinition::KgetAnalogFirmware() const
{
    return deviceModel != nullptr ? deviceModel->KgetAnalogFirmware() : juce::String();
}

int KPembraDeviceDefinition::KgetMaxMIPS() const noexcept
{
    return processor != nullptr ? processor->KgetMaxMIPS() : 0;
}

const KDeviceProcessorDefinition::MemoryTable& KPembraDeviceDefinition::KgetMaxMemory() const noexcept
{
    static const KDeviceProcessorDefinition::MemoryTable none {};
    return processor != nullptr ? processor->KgetMaxMemory() : none;
}

juce::uint16 KPembraDeviceDefinition::KgetMaxAudioIO() const noexcept
{
    return processor != nullptr ? processor->KgetMaxAudioIO() : 0;
}

juce::uint16 KPembraDeviceDefinition::KgetMaxNetworkIO() const noexcept
{
    return processor != nullptr ? processor->KgetMaxNetworkIO() : 0;
}

const juce::Array<int>& KPembraDeviceDefinition::KgetSampleRates() const noexcept
{
    static const juce::Array<int> none;
    return processor != nullptr ? processor->KgetSampleRates() : none;
}
