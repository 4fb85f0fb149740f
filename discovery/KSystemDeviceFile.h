#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class KCalvoriaDeviceID;

/** The console's own identity in the device network (the system device), kept in the
    settings as systemDeviceID and stored between runs in "SystemDevice.xml" in the
    application data folder. */
namespace KUtility
{
    /** Makes the identity the settings' system device (deleting the one held before) and
        fills it: from the stored file when there is one (imposing the compiled-in model
        name, and saving at once when that changed it), else from the compiled-in default.
        Then imposes the computer's IP address, the MAC address (when given) with the device
        ID it makes, and the application version; keeps the IP and MAC texts as the last
        used ones and saves the settings. A stored file that does not parse or holds no
        DEVICE element is saved over: it is first kept beside it as "SystemDevice.xml.refused"
        (numbered after the first), with one log line. Reports nothing else. Message thread,
        at start-up. */
    void KloadSystemDeviceXML (std::unique_ptr<KCalvoriaDeviceID> identity, const juce::String& macText,
                               const juce::String& ipText, const juce::StringArray& localIPAddresses);

    /** The same as KloadSystemDeviceXML. */
    void KinitializeSystemDevice (std::unique_ptr<KCalvoriaDeviceID> identity, const juce::String& macText,
                                  const juce::String& ipText, const juce::StringArray& localIPAddresses);

    /** Saves the system device through the temporary file; false (the previous file kept)
        when the temporary file, a write or the final move failed, or there is no system
        device. Saves are serialised, so the device service may call it from its thread. */
    bool KsaveSystemDeviceXML();
}
