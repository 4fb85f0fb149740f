#pragma once

#include <juce_core/juce_core.h>

#include <map>

class KDeviceGenericParameterID;

// The four device tables that the project builds before a save and an upload, keyed by the
// 16-bit component ID (the device permanent ID that controls store in their parameter
// identifiers). Devices hand them to their control pages, whose controls re-target their
// identifiers through them. Ordered maps, so that every walk over them is repeatable.

/** Component ID to the 64-bit ID of the device that the project device is mapped to. */
using KDeviceIDMap = std::map<juce::uint16, juce::uint64>;

/** Component ID to the generic-protocol data of the device (owned by the device). */
using KGenericProtocolDataMap = std::map<juce::uint16, const KDeviceGenericParameterID*>;

/** Component ID to the DSP type of a DSP device. */
using KDSPTypeMap = std::map<juce::uint16, int>;

/** Component ID to the object ID (PROTOCOL) of the generic-protocol or Lua-driver device that
    a generic identifier of that device addresses. */
using KGenericDeviceObjectIDMap = std::map<juce::uint16, juce::uint32>;
