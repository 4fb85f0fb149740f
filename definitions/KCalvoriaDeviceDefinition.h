#pragma once

#include "definitions/KConnectivityObjectDefinition.h"
#include "definitions/KDeviceCapabilities.h"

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

    const juce::String& KgetProcessorName() const noexcept { return capabilities.processorName; }
    const juce::String& KgetPhysicalModel() const noexcept { return physicalModel; }
    juce::uint16 KgetBootID() const noexcept { return bootID; }
    const juce::String& KgetChild() const noexcept { return capabilities.child; }
    juce::uint16 KgetNumIn() const noexcept { return capabilities.numIn; }
    juce::uint16 KgetNumOut() const noexcept { return capabilities.numOut; }
    juce::uint16 KgetNumNetIn() const noexcept { return capabilities.numNetIn; }
    juce::uint16 KgetNumNetOut() const noexcept { return capabilities.numNetOut; }
    juce::uint16 KgetNumLogicIn() const noexcept { return capabilities.numLogicIn; }
    juce::uint16 KgetNumLogicOut() const noexcept { return capabilities.numLogicOut; }
    int KgetMaxMIPS() const noexcept { return maxMIPS; }
    const MemoryTable& KgetMaxMemory() const noexcept { return maxMemory; }
    juce::uint16 KgetMaxIO() const noexcept { return maxIO; }
    juce::uint16 KgetMaxNetworkIO() const noexcept { return maxNetworkIO; }
    juce::uint16 KgetMaxReservedIO() const noexcept { return maxReservedIO; }
    juce::uint16 KgetMaxLogicIO() const noexcept { return maxLogicIO; }
    juce::uint16 KgetHWModuleID() const noexcept { return hwModuleID; }
    juce::uint16 KgetMaxHWChannels() const noexcept { return capabilities.maxHWChannels; }
    juce::uint16 KgetHWModuleDefinition() const noexcept { return hwModuleDefinition; }
    const juce::String& KgetHWPanelName() const noexcept { return capabilities.hwPanelName; }
    juce::uint16 KgetSysModuleID() const noexcept { return sysModuleID; }
    juce::uint16 KgetMaxSysChannels() const noexcept { return capabilities.maxSysChannels; }
    juce::uint16 KgetSysModuleDefinition() const noexcept { return sysModuleDefinition; }
    const juce::String& KgetSysPanelName() const noexcept { return capabilities.sysPanelName; }
    juce::uint16 KgetCPUModuleID() const noexcept { return cpuModuleID; }
    juce::uint16 KgetMaxCPUChannels() const noexcept { return capabilities.maxCPUChannels; }
    juce::uint16 KgetCPUModuleDefinition() const noexcept { return cpuModuleDefinition; }
    const juce::String& KgetCPUPanelName() const noexcept { return capabilities.cpuPanelName; }
    bool KisCheckSchematic() const noexcept { return capabilities.checkSchematic; }
    bool KisCheckMini() const noexcept { return capabilities.checkMini; }
    bool KisCheckTouch() const noexcept { return capabilities.checkTouch; }
    bool KisCheckClock() const noexcept { return capabilities.checkClock; }
    bool KisNeedInit() const noexcept { return capabilities.needInit; }
    bool KisDante() const noexcept { return dante; }
    bool KisFixedArchitecture() const noexcept { return capabilities.fixedArchitecture; }
    bool KisFixedModules() const noexcept { return capabilities.fixedModules; }
    const juce::String& KgetDeviceChildDragType() const noexcept { return capabilities.deviceChildDragType; }
    const juce::String& KgetBaseName() const noexcept { return baseName; }
    bool KisHideMIPS() const noexcept { return capabilities.hideMIPS; }
    bool KisClearData() const noexcept { return capabilities.clearData; }
    bool KisExportDesign() const noexcept { return capabilities.exportDesign; }
    bool KisImportDesign() const noexcept { return capabilities.importDesign; }
    bool KisFlash() const noexcept { return capabilities.flash; }
    bool KisMute() const noexcept { return capabilities.mute; }
    bool KisFirmwareUpgrade() const noexcept { return capabilities.firmwareUpgrade; }
    bool KisFrontPanelFirmwareUpgrade() const noexcept { return capabilities.frontPanelFirmwareUpgrade; }
    bool KisIOFirmwareUpgrade() const noexcept { return capabilities.ioFirmwareUpgrade; }
    bool KisSetNetwork() const noexcept { return capabilities.setNetwork; }
    bool KisNetworkTest() const noexcept { return capabilities.networkTest; }
    bool KisSetName() const noexcept { return capabilities.setName; }
    bool KisSetPassword() const noexcept { return capabilities.setPassword; }
    bool KisRemoteReset() const noexcept { return capabilities.remoteReset; }
    bool KisPembraControl() const noexcept { return capabilities.pembraControl; }
    bool KhasConfigurationMap() const noexcept { return configurationMap; }
    bool KhasControlMap() const noexcept { return controlMap; }
    int KgetControlDriverType() const noexcept { return controlDriverType; }
    int KgetControlProtocol() const noexcept { return controlProtocol; }
    int KgetDSPDeviceType() const noexcept { return capabilities.dspDeviceType; }
    int KgetFirmwareType() const noexcept { return capabilities.firmwareType; }
    int KgetCompileType() const noexcept { return compileType; }

    /** Sample-rate indices; index 0 only (no attribute fills it). */
    const juce::Array<int>& KgetSampleRates() const noexcept { return sampleRates; }

    /** The attributes both families share. */
    const KDeviceCapabilities& KgetCapabilities() const noexcept { return capabilities; }

    /** The device model of the boot ID, or null. */
    const KDeviceModelDefinition* KgetDeviceModel() const noexcept { return deviceModel; }

private:
    using Base = KConnectivityObjectDefinition;

    KDeviceCapabilities capabilities;
    KDefinitionLibraryManager* definitionSource;

    juce::String physicalModel;
    juce::uint16 bootID = 0;
    int maxMIPS = 0;
    MemoryTable maxMemory {};
    juce::uint16 maxIO = 0;
    juce::uint16 maxNetworkIO = 0;
    juce::uint16 maxReservedIO = 0;
    juce::uint16 maxLogicIO = 0;
    juce::uint16 hwModuleID = 0;
    juce::uint16 hwModuleDefinition = 0;
    juce::uint16 sysModuleID = 0;
    juce::uint16 sysModuleDefinition = 0;
    juce::uint16 cpuModuleID = 0;
    juce::uint16 cpuModuleDefinition = 0;
    bool dante = false;
    juce::String baseName;
    bool configurationMap = false;
    bool controlMap = false;
    int controlDriverType = 0;
    int controlProtocol = 9999999;
    int compileType = 0;
    juce::Array<int> sampleRates { 0 };

    const KDeviceModelDefinition* deviceModel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDeviceDefinition)
};
