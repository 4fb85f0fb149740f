#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class KDSPParameterID;

/** Where compiled modules read the value a device last reported for one of their parameters.
    The model knows no proxy: the proxy subsystem installs the reader with the core's
    registrations at start-up (its proxy manager makes the parameter's proxy when missing and
    copies its value); without a reader no device value is known. Any thread. */
namespace KDeviceValueSource
{
    /** Answers the value of the identifier's parameter on that device; false when there is none. */
    using KReader = std::function<bool (juce::uint64 devicePhysicalID, const KDSPParameterID& identifier, juce::var& value)>;

    /** Installs (or, with an empty reader, removes) the reader. Message thread, before modules
        read device values. */
    void KsetReader (KReader reader);
    bool KhasReader();

    /** The device's value for the parameter through the installed reader; false, with the value
        untouched, when no reader is installed or it knows no value. */
    bool KreadValue (juce::uint64 devicePhysicalID, const KDSPParameterID& identifier, juce::var& value);
}
