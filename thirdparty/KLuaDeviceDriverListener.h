#pragma once

#include <juce_core/juce_core.h>

class KDSPParameterID;

/** What a Lua device driver tells the console: a parameter value it read from its device, a
    request for the value the console holds, and a line for the driver editor's console
    view. The DSP proxy manager and the driver editor listen; the driver manager relays what
    its processors say. */
class KLuaDeviceDriverListener
{
public:
    virtual ~KLuaDeviceDriverListener() = default;

    /** The driver has a new value for the parameter; flag is passed on as the driver gave it. */
    virtual void KLuaDeviceDriverDataUpdated (KDSPParameterID* parameterID, const juce::var& value, bool flag) = 0;

    /** The driver asks for the parameter's value; a listener that knows it fills value. */
    virtual void KLuaDeviceDriverDataGetState (KDSPParameterID* parameterID, juce::var& value) = 0;

    /** A line for the driver editor's console view. */
    virtual void KLuaDeviceDriverConsoleLog (const juce::String& text) = 0;
};
