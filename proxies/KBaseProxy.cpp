#include "proxies/KBaseProxy.h"

#include "foundation/KLogger.h"

KBaseProxy::KBaseProxy() = default;

KBaseProxy::~KBaseProxy() = default;

bool KBaseProxy::KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values)
{
    if (values.size() > kMaxCommandValues)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KBaseProxy->KprocessRemoteCommand: Too many command arguments! command operation aborted!");
        return false;
    }

    if (mode == kDirectMode)
        return KperformRemoteCommand (code, values);

    if (mode == kQueuedMode)
    {
        // The proxy-processor pool is not part of this program yet.
        KUtility::KwriteLogText (K_LOG_ERROR, "KBaseProxy->KprocessRemoteCommand: Cannot create processor. command operation aborted!");
        return false;
    }

    KUtility::KwriteLogText (K_LOG_ERROR, "KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!");
    return false;
}

bool KBaseProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    KUtility::KwriteLogText (K_LOG_ERROR, "KBaseProxy->KperformRemoteCommand: unknown command with " + juce::String (values.size())
                                              + " argument :" + juce::String (code));
    return false;
}
