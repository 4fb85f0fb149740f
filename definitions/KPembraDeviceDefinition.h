#pragma once

#include "definitions/KCardBasedDeviceDefinition.h"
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

    const juce::String& KgetProcessorName() const noexcept { return processorName; }
    bool KisInstallOnly() const noexcept { return installOnly; }
    bool KisNetworkGPIOAvailable() const noexcept { return networkGPIOAvailable; }
    const juce::String& KgetNetworkLogicType() const noexcept { return networkLogicType; }
    const juce::String& KgetNetworkVoltageType() const noexcept { return networkVoltageType; }
    const juce::StringArray& KgetSeriesModels() const noexcept { return seriesModels; }
    const juce::String& KgetChild() const noexcept { return child; }
    juce::uint16 KgetNumIn() const noexcept { return numIn; }
    juce::uint16 KgetNumOut() const noexcept { return numOut; }
    juce::uint16 KgetNumNetIn() const noexcept { return numNetIn; }
    juce::uint16 KgetNumNetOut() const noexcept { return numNetOut; }
    juce::uint16 KgetNumLogicIn() const noexcept { return numLogicIn; }
    juce::uint16 KgetNumLogicOut() const noexcept { return numLogicOut; }
    juce::uint16 KgetMaxHWMicPreChannels() const noexcept { return maxHWMicPreChannels; }
    juce::uint16 KgetMaxHWLogicOutChannels() const noexcept { return maxHWLogicOutChannels; }
    juce::uint16 KgetMaxHWChannels() const noexcept { return maxHWChannels; }
    const juce::String& KgetHWPanelName() const noexcept { return hwPanelName; }
    juce::uint16 KgetMaxSysChannels() const noexcept { return maxSysChannels; }
    const juce::String& KgetSysPanelName() const noexcept { return sysPanelName; }
    juce::uint16 KgetMaxCPUChannels() const noexcept { return maxCPUChannels; }
    juce::uint16 KgetMaxAnalogIn() const noexcept { return maxAnalogIn; }
    juce::uint16 KgetMaxAnalogOut() const noexcept { return maxAnalogOut; }
    juce::uint16 KgetMaxPhantom() const noexcept { return maxPhantom; }
    const juce::String& KgetCPUPanelName() const noexcept { return cpuPanelName; }
    bool KisCheckSchematic() const noexcept { return checkSchematic; }
    bool KisCheckMini() const noexcept { return checkMini; }
    bool KisCheckTouch() const noexcept { return checkTouch; }
    bool KisCheckClock() const noexcept { return checkClock; }
    bool KisNeedInit() const noexcept { return needInit; }
    bool KisFixedArchitecture() const noexcept { return fixedArchitecture; }
    bool KisFixedModules() const noexcept { return fixedModules; }
    const juce::String& KgetDeviceChildDragType() const noexcept { return deviceChildDragType; }
    bool KisHideMIPS() const noexcept { return hideMIPS; }
    bool KisClearData() const noexcept { return clearData; }
    bool KisExportDesign() const noexcept { return exportDesign; }
    bool KisImportDesign() const noexcept { return importDesign; }
    bool KisFlash() const noexcept { return flash; }
    bool KisMute() const noexcept { return mute; }
    bool KisScheduler() const noexcept { return scheduler; }
    bool KisController() const noexcept { return controller; }
    bool KisCAN() const noexcept { return can; }
    bool KisPresetTrigger() const noexcept { return presetTrigger; }
    bool KisFirmwareUpgrade() const noexcept { return firmwareUpgrade; }
    bool KisFrontPanelFirmwareUpgrade() const noexcept { return frontPanelFirmwareUpgrade; }
    bool KisIOFirmwareUpgrade() const noexcept { return ioFirmwareUpgrade; }
    bool KisHollinRecovery() const noexcept { return hollinRecovery; }
    bool KisSetNetwork() const noexcept { return setNetwork; }
    bool KisNetworkTest() const noexcept { return networkTest; }
    bool KisSetName() const noexcept { return setName; }
    bool KisSetPassword() const noexcept { return setPassword; }
    bool KisRemoteReset() const noexcept { return remoteReset; }
    bool KisPembraControl() const noexcept { return pembraControl; }
    bool KisPresetFile() const noexcept { return presetFile; }
    int KgetDSPDeviceType() const noexcept { return dspDeviceType; }
    const juce::String& KgetExcludeProjectType() const noexcept { return excludeProjectType; }
    int KgetFirmwareType() const noexcept { return firmwareType; }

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

    void kresolveLinks();

    juce::String processorName { "NO_PROCESSOR" }; // the name of processor definition 610000
    bool installOnly = false;
    bool networkGPIOAvailable = false;
    juce::String networkLogicType;
    juce::String networkVoltageType;
    juce::StringArray seriesModels;
    juce::String child;
    juce::uint16 numIn = 0;
    juce::uint16 numOut = 0;
    juce::uint16 numNetIn = 0;
    juce::uint16 numNetOut = 0;
    juce::uint16 numLogicIn = 0;
    juce::uint16 numLogicOut = 0;
    juce::uint16 maxHWMicPreChannels = 0;
    juce::uint16 maxHWLogicOutChannels = 0;
    juce::uint16 maxHWChannels = 0;
    juce::String hwPanelName;
    juce::uint16 maxSysChannels = 0;
    juce::String sysPanelName;
    juce::uint16 maxCPUChannels = 0;
    juce::uint16 maxAnalogIn = 0;
    juce::uint16 maxAnalogOut = 0;
    juce::uint16 maxPhantom = 0;
    juce::String cpuPanelName;
    bool checkSchematic = false;
    bool checkMini = false;
    bool checkTouch = false;
    bool checkClock = false;
    bool needInit = false;
    bool fixedArchitecture = false;
    bool fixedModules = false;
    juce::String deviceChildDragType;
    bool hideMIPS = false;
    bool clearData = false;
    bool exportDesign = false;
    bool importDesign = false;
    bool flash = false;
    bool mute = false;
    bool scheduler = false;
    bool controller = false;
    bool can = false;
    bool presetTrigger = false;
    bool firmwareUpgrade = false;
    bool frontPanelFirmwareUpgrade = false;
    bool ioFirmwareUpgrade = false;
    bool hollinRecovery = false;
    bool setNetwork = false;
    bool networkTest = false;
    bool setName = false;
    bool setPassword = false;
    bool remoteReset = false;
    bool pembraControl = false;
    bool presetFile = false;
    int dspDeviceType = 0;
    juce::String excludeProjectType;
    int firmwareType = 0;

    const KDeviceModelDefinition* deviceModel = nullptr;
    const KDeviceProcessorDefinition* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDeviceDefinition)
};
