#include "proxies/KBaseProxy.h"

#include "foundation/KLogger.h"

namespace
{
    constexpr int kBaseProxyQueuedMode = 0;
    constexpr int kBaseProxyDirectMode = 1;
}

KBaseProxy::KBaseProxy() = default;

KBaseProxy::~KBaseProxy() = default;

bool KBaseProxy::KprocessRemoteCommand (int mode, int command, const juce::Array<juce::var>& values)
{
    if (mode == kBaseProxyDirectMode)
        return KperformRemoteCommand (command, values);

    if (mode == kBaseProxyQueuedMode)
    {
        // No proxy processor pool runs in this build of the proxies.
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseProxy->KprocessRemoteCommand: Cannot create processor. command operation aborted!");
        return false;
    }

    KUtility::KwriteLog (K_LOG_ERROR, "KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!");
    return false;
}

bool KBaseProxy::KperformRemoteCommand (int, const juce::Array<juce::var>&)
{
    return false;
}
