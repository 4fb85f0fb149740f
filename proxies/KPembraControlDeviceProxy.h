#pragma once

#include "proxies/KCalvoriaDeviceProxy.h"

class KCalvoriaPanelConfig;

/** Control processor: a device of the binary-protocol family whose remote command 19 takes a
    panel configuration and the device name; it answers the online and offline commands itself.
    Every other command is the family's. */
class KPembraControlDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    /** Remote command 19: (panel configuration, device name). */
    static constexpr int kLoadPanelConfigCommand = 19;

    /** The device-side name of the uploaded configuration. */
    static constexpr const char* kPanelConfigFileName = "ControlPanelConfig.xml";

    using KCalvoriaDeviceProxy::KCalvoriaDeviceProxy;
    ~KPembraControlDeviceProxy() override;

    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    /** Upload, local cache file, name, reset over TCP, in this order; false at the first step
        that fails (the steps before it stay done). */
    bool kloadDevicePanelConfig (KCalvoriaPanelConfig* config, const juce::String& name);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraControlDeviceProxy)
};
