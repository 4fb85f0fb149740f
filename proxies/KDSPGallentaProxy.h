#pragma once

#include "proxies/KDSPProxy.h"

/** The DSP proxy of a parameter of a Gallenta processor, bound to a KDSPGallentaParameterID
    (the device names the value by the identifier's path). */
class KDSPGallentaProxy : public KDSPProxy
{
public:
    KDSPGallentaProxy();
    ~KDSPGallentaProxy() override;

    /** Takes a copy of a KDSPGallentaParameterID; any other identifier is refused with a log
        line and the proxy keeps the identifier it had. */
    void KinitializeDSPProxyObject (const KDSPParameterID* identifier) override;

    /** The record that the Gallenta device proxy manager holds for the parameter's device;
        null when none does or the proxy is not bound. Looked up on every call. */
    KDeviceID* KgetDeviceIDObject() override;

    /** The platform has no command texts: out is left as it is, or emptied with a line when
        the device or the identifier is missing. */
    void KobtainDSPReadCommandString (juce::String& commandString) override;
    void KobtainDSPWriteCommandString (juce::var newValue, juce::String& commandString) override;

protected:
    /** Reads the value at the parameter's path through the Gallenta service and stores it as
        text, the proxy online and marked as having its value; false with a line when the
        device or the identifier is missing or the device did not answer. */
    bool kDSPRead() override;

    /** Sends the pending value to the path of the parameter through the Gallenta service,
        paced and followed by the pause after a write; false with a line when the device or
        the identifier is missing or the device refused. */
    bool kDSPWrite() override;

private:
    // Held across every exchange with the device.
    juce::CriticalSection networkLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPGallentaProxy)
};
