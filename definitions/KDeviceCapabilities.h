#pragma once

#include <juce_core/juce_core.h>

/** The attributes that the device definitions of both processor families read alike: channel
    counts, panels, the checks and capability flags, the DSP device type and the firmware type.
    Each family's definition holds one and reads its own attributes besides. */
struct KDeviceCapabilities
{
    juce::String processorName { "NO_PROCESSOR" }; // the name of processor definition 610000
    juce::String child;
    juce::uint16 numIn = 0;
    juce::uint16 numOut = 0;
    juce::uint16 numNetIn = 0;
    juce::uint16 numNetOut = 0;
    juce::uint16 numLogicIn = 0;
    juce::uint16 numLogicOut = 0;
    juce::uint16 maxHWChannels = 0;
    juce::String hwPanelName;
    juce::uint16 maxSysChannels = 0;
    juce::String sysPanelName;
    juce::uint16 maxCPUChannels = 0;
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
    bool firmwareUpgrade = false;
    bool frontPanelFirmwareUpgrade = false;
    bool ioFirmwareUpgrade = false;
    bool setNetwork = false;
    bool networkTest = false;
    bool setName = false;
    bool setPassword = false;
    bool remoteReset = false;
    bool pembraControl = false;
    int dspDeviceType = 0;
    int firmwareType = 0;

    /** Reads every field from the element; an absent attribute gives the field's default. */
    void KloadXML (const juce::XmlElement& element);
};
