/*
 * Answers the online and offline commands from the code alone and runs the panel load itself,
 * handing other commands to the base class. A load goes through upload, local cache, rename and
 * reset, and its outcome decides the proxy state.
 */
#include "proxies/KPembraControlDeviceProxy.h"

#include "compiler/images/KCalvoriaPanelConfig.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLogger.h"
#include "proxies/KCalvoriaProxyRequests.h"

KPembraControlDeviceProxy::~KPembraControlDeviceProxy() = default;

bool KPembraControlDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    if (values.isEmpty())
    {
        if (code == kOnlineCommand)
        {
            KsetProxyState (kStateOnline);
            return true;
        }
        if (code == kOfflineCommand)
            return true;
    }
    else if (values.size() == 2 && code == kLoadPanelConfigCommand)
    {
        // The cast gives null for an empty var as well as for an object of another type, and the
        // command then ends before the device or the proxy state is touched.
        auto* config = dynamic_cast<KCalvoriaPanelConfig*> (values.getReference (0).getObject());
        if (config == nullptr)
            return false;

        const bool loaded = kloadDevicePanelConfig (config, values.getReference (1).toString());
        // A failure at any step gives state 2, even when the upload itself went through.
        KsetProxyState (loaded ? kStateOnline : 2);
        return loaded;
    }

    return KCalvoriaDeviceProxy::KperformRemoteCommand (code, values);
}

bool KPembraControlDeviceProxy::kloadDevicePanelConfig (KCalvoriaPanelConfig* config, const juce::String& name)
{
    // Logs and yields false, so that each step can report and leave in one statement.
    const auto fail = [] (const char* text)
    {
        KUtility::KwriteLog (K_LOG_ERROR, text);
        return false;
    };

    if (config == nullptr)
        return fail ("KPembraControlDeviceProxy::kloadDevicePanelConfig: Null panel config  passed in!");

    const auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
        return fail ("KPembraControlDeviceProxy::kloadDevicePanelConfig: Invalid Device ID object");

    auto& service = kgetRequests();
    juce::uint32 size = 0;
    const juce::uint8* data = config->KgetDataBuffer (size);
    if (! service.KloadPCPanelConfigToDevice (*record, kPanelConfigFileName, data, size))
        return fail ("KPembraControlDeviceProxy::kloadDevicePanelConfig: error updating device Panel Config!");

    if (! config->KwriteToCacheFile())
        return fail ("KPembraControlDeviceProxy->kloadDevicePanelConfig: error writing panel config to cache file!");

    if (! service.KsendDeviceNameChangeRequest (*record, name))
        return fail ("KPembraControlDeviceProxy::kloadDevicePanelConfig: error setting device name!");

    // The reset is sent only after upload, cache file and name have succeeded, so a failed step
    // never restarts the device from here.
    if (! service.KsendRemoteResetRequest (*record, false))
        return fail ("KPembraControlDeviceProxy::kloadDevicePanelConfig: error remote reset device!");

    return true;
}
