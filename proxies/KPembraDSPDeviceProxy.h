#pragma once

#include "proxies/KDeviceProxy.h"

/** The live counterpart of a first-family DSP processor. Remote commands are numbered (21
    recalls the preset given as the one value); mode 0 queues a command for a proxy processor
    thread, mode 1 runs it at once. */
class KPembraDSPDeviceProxy : public KDeviceProxy
{
public:
    static constexpr int kQueuedMode = 0;
    static constexpr int kDirectMode = 1;
    static constexpr int kRecallPresetCommand = 21;

    using KDeviceProxy::KDeviceProxy;
    ~KPembraDSPDeviceProxy() override;

    /** Hands the command with its values (at most 8) over in the mode; true when it was
        accepted. No proxy processor pool exists yet, so mode 0 and mode 1 are refused with
        their log line; another mode is refused as invalid, logged. */
    virtual bool KprocessRemoteCommand (int mode, int command, const juce::Array<juce::var>& values);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDSPDeviceProxy)
};
