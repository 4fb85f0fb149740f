#pragma once

#include "proxies/KDeviceProxy.h"
#include "proxies/KPembraControlDeviceProxy.h"

/** The proxies of the control units that take a panel configuration: remote command 19
    uploads it (the panel document from the configuration's data buffer, the generic
    protocols from its extra buffer, the listed Lua drivers and the device name). The
    transfer comes with the proxies' network side; until then the code falls through to the
    base, which logs it as unknown (on the processor thread when it was queued). */
class KPanelDeviceProxy : public KDeviceProxy
{
public:
    static constexpr int kLoadPanelConfigCommand = 19;

    using KDeviceProxy::KDeviceProxy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPanelDeviceProxy)
};

/** Wall controller: command 19 with (panel configuration, driver text, device name). */
class KBrastelDeviceProxy : public KPanelDeviceProxy
{
public:
    using KPanelDeviceProxy::KPanelDeviceProxy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBrastelDeviceProxy)
};

/** Wall-panel I/O panel: a wall controller's proxy. */
class KJovFennaDeviceProxy : public KBrastelDeviceProxy
{
public:
    using KBrastelDeviceProxy::KBrastelDeviceProxy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KJovFennaDeviceProxy)
};

/** Tapview touch panel: command 19 with (panel configuration, driver text, device name). */
class KTapviewDeviceProxy : public KPanelDeviceProxy
{
public:
    using KPanelDeviceProxy::KPanelDeviceProxy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTapviewDeviceProxy)
};
