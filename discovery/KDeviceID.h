#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** What one device on the network reports about itself. The base of one identity class
    per device family; records are held by proxies, discovered devices and the settings
    (the console's own identity). */
class KDeviceID
{
public:
    KDeviceID() = default;
    virtual ~KDeviceID() = default;

    juce::uint64 deviceID = 0;
    juce::String name;
    juce::String modelName;
    juce::String version;
    juce::String ipText;
    juce::String broadcastText { "255.255.255.255" };
    std::array<juce::uint8, 6> mac {};
    std::array<juce::uint8, 4> ip {};
    std::array<juce::uint8, 4> gateway {};
    std::array<juce::uint8, 4> subnetMask {};
    std::array<juce::uint8, 4> broadcast { 255, 255, 255, 255 };
    juce::uint8 dhcp = 1;

private:
    JUCE_LEAK_DETECTOR (KDeviceID)
};
