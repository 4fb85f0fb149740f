#pragma once

#include "definitions/KConnectivityObjectDefinition.h"

#include <array>

class KDefinitionLibraryManager;
class KDeviceModelDefinition;

/** One model of the second processor family (DSP processors, touch, mini and PC panels, site
    managers). Its IO is fixed (the connectivity layer) and it carries its processor limits
    itself: MIPS, a memory table (data, program and external memory in entries 0, 2 and 6),
    IO counts and a sample-rate list that holds index 0. The device model of its boot ID is
    linked while it loads (not owned).

    Owned by the Calvoria device library; loaded on the message thread, read from any thread.
    Writing, copying and resetting are the manufacturer layer's: nothing of this layer is
    written or copied. */
class KCalvoriaDeviceDefinition : public KConnectivityObjectDefinition
{
public:
    static constexpr int kNumMemoryKinds = 7;
    using MemoryTable = std::array<int, kNumMemoryKinds>;

    /** definitionSource: the manager to find the device model in; null for the process-wide
        one. Not owned; it must outlive every load. */
    explicit KCalvoriaDeviceDefinition (KDefinitionLibraryManager* definitionSource = nullptr);
    ~KCalvoriaDeviceDefinition() override;

    /** The connectivity layer; when it succeeds, the device attributes up to FWTYPE, the
        device model of a non-zero boot ID (a miss is a warning, never a failure) and
        COMPILE_TYPE. Returns the base's result. */
    int KloadXML (const juce::XmlElement* element) override;

    const juce::String& KgetProcessorName() const noexcept { return processorName; }
    const juce::String& KgetPhysicalModel() const noexcept { return physicalModel; }
    juce::uint16 KgetBootID() const noexcept { return bootID; }
    const juce::String& KgetChild() const noexcept { return child; }
    juce::uint16 KgetNumIn() const noexcept { return numIn; }
    juce::uint16 KgetNumOut() const noexcept { return numOut; }
    juce::uint16 KgetNumNetIn() const noexcept { return numNetIn; }
    juce::uint16 KgetNumNetOut() const noexcept { return numNetOut; }
    juce::uint16 KgetNumLogicIn() const noexcept { return numLogicIn; }
    juce::uint16 KgetNumLogicOut() const noexcept { return numLogicOut; }
    int KgetMaxMIPS() const noexcept { return maxMIPS; }
    const MemoryTable& KgetMaxMemory() const noexcept { return maxMemory; }
    juce::uint16 KgetMaxIO() const noexcept { return maxIO; }
    juce::uint16 KgetMaxNetworkIO() const noexcept { return maxNetworkIO; }
    juce::uint16 KgetMaxReservedIO() const noexcept { return maxReservedIO; }
    juce::uint16 KgetMaxLogicIO() const noexcept { return maxLogicIO; }
    juce::uint16 KgetHWModuleID() const noexcept { return hwModuleID; }
    juce::uint16 KgetMaxHWChannels() const noexcept { return maxHWChannels; }
    juce::uint16 KgetHWModuleDefinition() const noexcept { return hwModuleDefinition; }
    const juce::String& KgetHWPanelName() const noexcept { return hwPanelName; }
    juce::uint16 KgetSysModuleID() const noexcept { return sysModuleID; }
    juce::uint16 KgetMaxSysChannels() const noexcept { return maxSysChannels; }
    juce::uint16 KgetSysModuleDefinition() const noexcept { return sysModuleDefinition; }
    const juce::String& KgetSysPanelName() const noexcept { return sysPanelName; }
    juce::uint16 KgetCPUModuleID() const noexcept { return cpuModuleID; }
    juce::uint16 KgetMaxCPUChannels() const noexcept { return maxCPUChannels; }
    juce::uint16 KgetCPUModuleDefinition() const noexcept { return cpuModuleDefinition; }
    const juce::String& KgetCPUPanelName() const noexcept { return cpuPanelName; }
    bool KisCheckSchematic() const noexcept { return checkSchematic; }
    bool KisCheckMini() const noexcept { return checkMini; }
    bool KisCheckTouch() const noexcept { return checkTouch; }
    bool KisCheckClock() const noexcept { return checkClock; }
    bool KisNeedInit() const noexcept { return needInit; }
    bool KisDante() const noexcept { return dante; }
    bool KisFixedArchitecture() const noexcept { return fixedArchitecture; }
    bool KisFixedModules() const noexcept { return fixedModules; }
    const juce::String& KgetDeviceChildDragType() const noexcept { return deviceChildDragType; }
    const juce::String& KgetBaseName() const noexcept { return baseName; }
    bool KisHideMIPS() const noexcept { return hideMIPS; }
    bool KisClearData() const noexcept { return clearData; }
    bool KisExportDesign() const noexcept { return exportDesign; }
    bool KisImportDesign() const noexcept { return importDesign; }
    bool KisFlash() const noexcept { return flash; }
    bool KisMute() const noexcept { return mute; }
    bool KisFirmwareUpgrade() const noexcept { return firmwareUpgrade; }
    bool KisFrontPanelFirmwareUpgrade() const noexcept { return frontPanelFirmwareUpgrade; }
    bool KisIOFirmwareUpgrade() const noexcept { return ioFirmwareUpgrade; }
    bool KisSetNetwork() const noexcept { return setNetwork; }
    bool KisNetworkTest() const noexcept { return networkTest; }
    bool KisSetName() const noexcept { return setName; }
    bool KisSetPassword() const noexcept { return setPassword; }
    bool KisRemoteReset() const noexcept { return remoteReset; }
    bool KisPembraControl() const noexcept { return pembraControl; }
    bool KhasConfigurationMap() const noexcept { return configurationMap; }
    bool KhasControlMap() const noexcept { return controlMap; }
    int KgetControlDriverType() const noexcept { return controlDriverType; }
    int KgetControlProtocol() const noexcept { return controlProtocol; }
    int KgetDSPDeviceType() const noexcept { return dspDeviceType; }
    int KgetFirmwareType() const noexcept { return firmwareType; }
    int KgetCompileType() const noexcept { return compileType; }

    /** Sample-rate indices; index 0 only (no attribute fills it). */
    const juce::Array<int>& KgetSampleRates() const noexcept { return sampleRates; }

    /** The device model of the boot ID, or null. */
    const KDeviceModelDefinition* KgetDeviceModel() const noexcept { return deviceModel; }

private:
    using Base = KConnectivityObjectDefinition;

    KDefinitionLibraryManager* definitionSource;

    juce::String processorName { "NO_PROCESSOR" };
    juce::String physicalModel;
    juce::uint16 bootID = 0;
    juce::String child;
    juce::uint16 numIn = 0;
    juce::uint16 numOut = 0;
    juce::uint16 numNetIn = 0;
    juce::uint16 numNetOut = 0;
    juce::uint16 numLogicIn = 0;
    juce::uint16 numLogicOut = 0;
    int maxMIPS = 0;
    MemoryTable maxMemory {};
    juce::uint16 maxIO = 0;
    juce::uint16 maxNetworkIO = 0;
    juce::uint16 maxReservedIO = 0;
    juce::uint16 maxLogicIO = 0;
    juce::uint16 hwModuleID = 0;
    juce::uint16 maxHWChannels = 0;
    juce::uint16 hwModuleDefinition = 0;
    juce::String hwPanelName;
    juce::uint16 sysModuleID = 0;
    juce::uint16 maxSysChannels = 0;
    juce::uint16 sysModuleDefinition = 0;
    juce::String sysPanelName;
    juce::uint16 cpuModuleID = 0;
    juce::uint16 maxCPUChannels = 0;
    juce::uint16 cpuModuleDefinition = 0;
    juce::String cpuPanelName;
    bool checkSchematic = false;
    bool checkMini = false;
    bool checkTouch = false;
    bool checkClock = false;
    bool needInit = false;
    bool dante = false;
    bool fixedArchitecture = false;
    bool fixedModules = false;
    juce::String deviceChildDragType;
    juce::String baseName;
    bool hideMIPS = false;
    bool clearData = false;
    bool exportDesign = false;
    bool importDesign = false;
    bool flash = false;
    bool mute = false;
    bool firmwareUpgrade = false;
    bool frontPanelFirmwareUpgrade = false;
    bool ioFirmwareUpgrade = false;
    bool setNetwork = false;
    bool networkTest = false;
    bool setName = false;
    bool setPassword = false;
    bool remoteReset = false;
    bool pembraControl = false;
    bool configurationMap = false;
    bool controlMap = false;
    int controlDriverType = 0;
    int controlProtocol = 9999999;
    int dspDeviceType = 0;
    int firmwareType = 0;
    int compileType = 0;
    juce::Array<int> sampleRates { 0 };

    const KDeviceModelDefinition* deviceModel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDeviceDefinition)
};
