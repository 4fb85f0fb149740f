#pragma once

#include "definitions/KCardBasedDeviceDefinition.h"
#include "definitions/KDeviceCapabilities.h"
#include "definitions/KDeviceModelDefinition.h"

/** One model of the first processor family, or a device handled like one (other makers'
    devices, the device side of a Lua driver): the card-based definition plus its processor,
    channel counts, panels, capability flags and firmware file type, and two links resolved
    while it loads: the device model of its boot ID and the processor definition of its
    PROCESSOR name. The links point into other libraries of the same manager and are not
    owned.

    Owned by the Pembra device library; loaded (and, for Lua drivers, re-loaded in place) on
    the message thread, read from any thread. Writing, copying, resetting and derived
    settings are the card-based layer's: this layer's attributes are neither written nor
    copied. */
class KPembraDeviceDefinition : public KCardBasedDeviceDefinition
{
public:
    /** definitionSource: the manager to resolve the links in; null for the process-wide one. */
    explicit KPembraDeviceDefinition (KDefinitionLibraryManager* definitionSource = nullptr);
    ~KPembraDeviceDefinition() override;

    /** The card-based layer; when it succeeds, every attribute of this layer, then the device
        model of a non-zero boot ID and the processor named by PROCESSOR (each miss a warning;
        a miss never fails the load). Returns the base's result. */
    int KloadXML (const juce::XmlElement* element) override;

    const juce::String& KgetProcessorName() const noexcept { return capabilities.processorName; }
    bool KisInstallOnly() const noexcept { return installOnly; }
    bool KisNetworkGPIOAvailable() const noexcept { return networkGPIOAvailable; }
    const juce::String& KgetNetworkLogicType() const noexcept { return networkLogicType; }
    const juce::String& KgetNetworkVoltageType() const noexcept { return networkVoltageType; }
    const juce::StringArray& KgetSeriesModels() const noexcept { return seriesModels; }
    const juce::String& KgetChild() const noexcept { return capabilities.child; }
    juce::uint16 KgetNumIn() const noexcept { return capabilities.numIn; }
    juce::uint16 KgetNumOut() const noexcept { return capabilities.numOut; }
    juce::uint16 KgetNumNetIn() const noexcept { return capabilities.numNetIn; }
    juce::uint16 KgetNumNetOut() const noexcept { return capabilities.numNetOut; }
    juce::uint16 KgetNumLogicIn() const noexcept { return capabilities.numLogicIn; }
    juce::uint16 KgetNumLogicOut() const noexcept { return capabilities.numLogicOut; }
    juce::uint16 KgetMaxHWMicPreChannels() const noexcept { return maxHWMicPreChannels; }
    juce::uint16 KgetMaxHWLogicOutChannels() const noexcept { return maxHWLogicOutChannels; }
    juce::uint16 KgetMaxHWChannels() const noexcept { return capabilities.maxHWChannels; }
    const juce::String& KgetHWPanelName() const noexcept { return capabilities.hwPanelName; }
    juce::uint16 KgetMaxSysChannels() const noexcept { return capabilities.maxSysChannels; }
    const juce::String& KgetSysPanelName() const noexcept { return capabilities.sysPanelName; }
    juce::uint16 KgetMaxCPUChannels() const noexcept { return capabilities.maxCPUChannels; }
    juce::uint16 KgetMaxAnalogIn() const noexcept { return maxAnalogIn; }
    juce::uint16 KgetMaxAnalogOut() const noexcept { return maxAnalogOut; }
    juce::uint16 KgetMaxPhantom() const noexcept { return maxPhantom; }
    const juce::String& KgetCPUPanelName() const noexcept { return capabilities.cpuPanelName; }
    bool KisCheckSchematic() const noexcept { return capabilities.checkSchematic; }
    bool KisCheckMini() const noexcept { return capabilities.checkMini; }
    bool KisCheckTouch() const noexcept { return capabilities.checkTouch; }
    bool KisCheckClock() const noexcept { return capabilities.checkClock; }
    bool KisNeedInit() const noexcept { return capabilities.needInit; }
    bool KisFixedArchitecture() const noexcept { return capabilities.fixedArchitecture; }
    bool KisFixedModules() const noexcept { return capabilities.fixedModules; }
    const juce::String& KgetDeviceChildDragType() const noexcept { return capabilities.deviceChildDragType; }
    bool KisHideMIPS() const noexcept { return capabilities.hideMIPS; }
    bool KisClearData() const noexcept { return capabilities.clearData; }
    bool KisExportDesign() const noexcept { return capabilities.exportDesign; }
    bool KisImportDesign() const noexcept { return capabilities.importDesign; }
    bool KisFlash() const noexcept { return capabilities.flash; }
    bool KisMute() const noexcept { return capabilities.mute; }
    bool KisScheduler() const noexcept { return scheduler; }
    bool KisController() const noexcept { return controller; }
    bool KisCAN() const noexcept { return can; }
    bool KisPresetTrigger() const noexcept { return presetTrigger; }
    bool KisFirmwareUpgrade() const noexcept { return capabilities.firmwareUpgrade; }
    bool KisFrontPanelFirmwareUpgrade() const noexcept { return capabilities.frontPanelFirmwareUpgrade; }
    bool KisIOFirmwareUpgrade() const noexcept { return capabilities.ioFirmwareUpgrade; }
    bool KisHollinRecovery() const noexcept { return hollinRecovery; }
    bool KisSetNetwork() const noexcept { return capabilities.setNetwork; }
    bool KisNetworkTest() const noexcept { return capabilities.networkTest; }
    bool KisSetName() const noexcept { return capabilities.setName; }
    bool KisSetPassword() const noexcept { return capabilities.setPassword; }
    bool KisRemoteReset() const noexcept { return capabilities.remoteReset; }
    bool KisPembraControl() const noexcept { return capabilities.pembraControl; }
    bool KisPresetFile() const noexcept { return presetFile; }
    int KgetDSPDeviceType() const noexcept { return capabilities.dspDeviceType; }
    const juce::String& KgetExcludeProjectType() const noexcept { return excludeProjectType; }
    int KgetFirmwareType() const noexcept { return capabilities.firmwareType; }

    /** The attributes both families share. */
    const KDeviceCapabilities& KgetCapabilities() const noexcept { return capabilities; }

    /** The device model of the boot ID, or null. */
    const KDeviceModelDefinition* KgetDeviceModel() const noexcept { return deviceModel; }
    /** The processor definition, or null. */
    const KDeviceProcessorDefinition* KgetProcessor() const noexcept { return processor; }

    /** Through the device model: the IO board definition ID of a hardware card type code
        (9999999 without a model), the proxy object ID (0 without) and the CPU and analogue
        firmware texts (empty without). */
    int KgetIOBoardDefinitionID (int cardTypeCode) const noexcept;
    int KgetProxyObjectID() const noexcept;
    juce::String KgetCPUFirmware() const;
    juce::String KgetAnalogFirmware() const;

    /** Through the processor: MAX_MIPS, the memory table, MAX_AUDIO_IO, MAX_NETWORK_IO and the
        sample-rate list (0, zeros or empty without a processor). */
    int KgetMaxMIPS() const noexcept;
    const KDeviceProcessorDefinition::MemoryTable& KgetMaxMemory() const noexcept;
    juce::uint16 KgetMaxAudioIO() const noexcept;
    juce::uint16 KgetMaxNetworkIO() const noexcept;
    const juce::Array<int>& KgetSampleRates() const noexcept;

private:
    using Base = KCardBasedDeviceDefinition;

    KDeviceCapabilities capabilities;
    void kresolveLinks();

    bool installOnly = false;
    bool networkGPIOAvailable = false;
    juce::String networkLogicType;
    juce::String networkVoltageType;
    juce::StringArray seriesModels;
    juce::uint16 maxHWMicPreChannels = 0;
    juce::uint16 maxHWLogicOutChannels = 0;
    juce::uint16 maxAnalogIn = 0;
    juce::uint16 maxAnalogOut = 0;
    juce::uint16 maxPhantom = 0;
    bool scheduler = false;
    bool controller = false;
    bool can = false;
    bool presetTrigger = false;
    bool hollinRecovery = false;
    bool presetFile = false;
    juce::String excludeProjectType;

    const KDeviceModelDefinition* deviceModel = nullptr;
    const KDeviceProcessorDefinition* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDeviceDefinition)
};
