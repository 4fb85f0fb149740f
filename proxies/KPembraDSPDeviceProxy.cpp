#include "proxies/KPembraDSPDeviceProxy.h"

#include "foundation/KLogger.h"

KPembraDSPDeviceProxy::~KPembraDSPDeviceProxy() = default;

bool KPembraDSPDeviceProxy::KprocessRemoteCommand (int mode, int, const juce::Array<juce::var>&)
{
    if (mode == kQueuedMode || mode == kDirectMode)
    {
        // Commands run on processors of the proxy processor pool, which this proxy cannot
        // reach yet.
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseProxy->KprocessRemoteCommand: Cannot create processor. command operation aborted!");
        return false;
    }

    KUtility::KwriteLog (K_LOG_ERROR, "KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!");
    return false;
}
