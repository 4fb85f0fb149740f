#pragma once

#include "definitions/KManufacturerDefinition.h"

#include <array>

/** One hardware model as a device identifies itself on the network: its boot ID, the
    firmware versions that belong to it, the object IDs of its proxy class and network-view
    tile, its model type names and, for card-based processors, the IO board of each hardware
    card type code. Owned by the device model library; loaded on the message thread, read
    from any thread afterwards. Saving, copying and resetting are the manufacturer layer's. */
class KDeviceModelDefinition : public KManufacturerDefinition
{
public:
    /** Hardware card type codes 0 to 22. */
    static constexpr int kNumCardTypeCodes = 23;
    static constexpr int kNumTypeNames = 16;

    KDeviceModelDefinition();
    ~KDeviceModelDefinition() override;

    /** The manufacturer layer; when it succeeds, CPU_FW, ANALOG_FW, PANEL_FW, BOOT_ID
        (hexadecimal), PROXY_ID, NV_GUI, the non-empty T_1 .. T_16 and IO_BOARD_T_0 ..
        IO_BOARD_T_22. Returns the base's result. */
    int KloadXML (const juce::XmlElement* element) override;

    const juce::String& KgetCPUFirmware() const noexcept { return cpuFirmware; }
    const juce::String& KgetAnalogFirmware() const noexcept { return analogFirmware; }
    const juce::String& KgetPanelFirmware() const noexcept { return panelFirmware; }
    juce::uint16 KgetBootID() const noexcept { return bootID; }
    int KgetProxyObjectID() const noexcept { return proxyObjectID; }
    int KgetNetworkViewObjectID() const noexcept { return networkViewObjectID; }

    /** The IO board definition ID of a hardware card type code (0 = no board); 0 for a code
        outside 0 to 22. */
    int KgetIOBoardDefinitionID (int cardTypeCode) const noexcept;

    /** A copy of the model type names, in attribute order. */
    juce::StringArray KgetTypeNameList() const { return typeNames; }

private:
    using Base = KManufacturerDefinition;

    juce::String cpuFirmware;
    juce::String analogFirmware;
    juce::String panelFirmware;
    juce::uint16 bootID = 0;
    int proxyObjectID = 0;
    int networkViewObjectID = 0;
    juce::StringArray typeNames;
    std::array<int, kNumCardTypeCodes> ioBoardIDs {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceModelDefinition)
};

/** The limits of one DSP processor: cores, MIPS, seven memory sizes in 32-bit words, IO
    counts, the module IDs and definitions of the hardware, system and CPU modules, and the
    sample-rate indices it runs at. Owned by the device processor library; read from any
    thread once loaded. Saving, copying and resetting are the record base's. */
class KDeviceProcessorDefinition : public KObjectDefinition
{
public:
    static constexpr int kNumMemoryKinds = 7;
    using MemoryTable = std::array<int, kNumMemoryKinds>;

    KDeviceProcessorDefinition();
    ~KDeviceProcessorDefinition() override;

    /** The record base; when it succeeds, NUM_OF_DSP_CORE (default 1), MAX_MIPS, the first
        seven MAX_MEM tokens, the IO counts, the module IDs and definitions and every
        SAMPLE_RATES token. Returns the base's result. */
    int KloadXML (const juce::XmlElement* element) override;

    int KgetNumberOfDSPCores() const noexcept { return numberOfDSPCores; }
    int KgetMaxMIPS() const noexcept { return maxMIPS; }
    const MemoryTable& KgetMaxMemory() const noexcept { return maxMemory; }
    juce::uint16 KgetMaxAudioIO() const noexcept { return maxAudioIO; }
    juce::uint16 KgetMaxNetworkIO() const noexcept { return maxNetworkIO; }
    juce::uint16 KgetMaxReservedIO() const noexcept { return maxReservedIO; }
    juce::uint16 KgetMaxLogicIO() const noexcept { return maxLogicIO; }
    juce::uint16 KgetMaxControlIO() const noexcept { return maxControlIO; }
    juce::uint16 KgetMaxTriggerIO() const noexcept { return maxTriggerIO; }
    juce::uint16 KgetHWModuleID() const noexcept { return hwModuleID; }
    juce::uint16 KgetHWModuleDefinition() const noexcept { return hwModuleDefinition; }
    juce::uint16 KgetSysModuleID() const noexcept { return sysModuleID; }
    juce::uint16 KgetSysModuleDefinition() const noexcept { return sysModuleDefinition; }
    juce::uint16 KgetCPUModuleID() const noexcept { return cpuModuleID; }
    juce::uint16 KgetCPUModuleDefinition() const noexcept { return cpuModuleDefinition; }
    const juce::Array<int>& KgetSampleRates() const noexcept { return sampleRates; }

private:
    using Base = KObjectDefinition;

    int numberOfDSPCores = 1;
    int maxMIPS = 0;
    MemoryTable maxMemory {};
    juce::uint16 maxAudioIO = 0;
    juce::uint16 maxNetworkIO = 0;
    juce::uint16 maxReservedIO = 0;
    juce::uint16 maxLogicIO = 0;
    juce::uint16 maxControlIO = 0;
    juce::uint16 maxTriggerIO = 0;
    juce::uint16 hwModuleID = 0;
    juce::uint16 hwModuleDefinition = 0;
    juce::uint16 sysModuleID = 0;
    juce::uint16 sysModuleDefinition = 0;
    juce::uint16 cpuModuleID = 0;
    juce::uint16 cpuModuleDefinition = 0;
    juce::Array<int> sampleRates;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceProcessorDefinition)
};
