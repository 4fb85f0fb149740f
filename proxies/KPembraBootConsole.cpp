#include "proxies/KPembraDeviceProxy.h"

#include "foundation/KLogger.h"

// The USB-serial boot-console procedures of the Pembra proxy. They talk to the boot console
// over the serial port, which comes with the boot console itself; until then each one says so
// and fails, so that the callers report a failed load instead of a silent success.

namespace
{
    bool pembraConsoleUnavailable (const char* operation)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KPembraDeviceProxy::") + operation + ": USB-serial boot console not available");
        return false;
    }
}

bool KPembraDeviceProxy::kbootDeviceIntoRecoveryMode (const juce::String&, int)
{
    return pembraConsoleUnavailable ("kbootDeviceIntoRecoveryMode");
}

bool KPembraDeviceProxy::kprocessPembraUSBMainIOFirmwareUpgrade (int, const juce::String&, const juce::uint8*, int, juce::uint8, juce::uint8)
{
    return pembraConsoleUnavailable ("kprocessPembraUSBMainIOFirmwareUpgrade");
}

bool KPembraDeviceProxy::kprocessPembraUSBMainIOFirmwareUpgrade (const juce::String&, const juce::uint8*, int)
{
    return pembraConsoleUnavailable ("kprocessPembraUSBMainIOFirmwareUpgrade");
}

bool KPembraDeviceProxy::kprocessPembraUSBDSPFirmwareUpgrade (const juce::String&, const juce::uint8*, int, const juce::uint8*, int)
{
    return pembraConsoleUnavailable ("kprocessPembraUSBDSPFirmwareUpgrade");
}
