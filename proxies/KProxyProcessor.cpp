#include "proxies/KProxyProcessor.h"

#include "foundation/KLogger.h"
#include "proxies/KBaseProxy.h"

#include <utility>

KProxyProcessor::KProxyProcessor() : juce::Thread ("Proxy_Processor")
{
}

KProxyProcessor::~KProxyProcessor()
{
    jassert (! isThreadRunning()); // the pool deletes only processors whose thread has ended

    if (std::exchange (holdsProxy, false))
        proxy->kreleaseCommandHold();
}

void KProxyProcessor::KsetRemoteCommand (KBaseProxy* target, int code, const juce::Array<juce::var>& commandValues)
{
    jassert (! isThreadRunning()); // set a command only on a processor fresh from the pool

    if (std::exchange (holdsProxy, false))
        proxy->kreleaseCommandHold();

    proxy = target;
    commandCode = code;
    values = commandValues;

    if (proxy != nullptr)
    {
        proxy->kholdForCommand();
        holdsProxy = true;
    }
}

bool KProxyProcessor::KstartRemoteCommand()
{
    if (startThread())
        return true;

    if (std::exchange (holdsProxy, false))
        proxy->kreleaseCommandHold();

    busy = false;
    return false;
}

void KProxyProcessor::run()
{
    busy = true;

    if (proxy != nullptr)
    {
        const bool held = std::exchange (holdsProxy, false);

        proxy->KbeginRemoteCommand();

        if (values.size() <= KBaseProxy::kMaxCommandValues)
            proxy->KperformRemoteCommand (commandCode, juce::Array<juce::var> (values));
        else
            KUtility::KwriteLogText (K_LOG_ERROR, "KProxyProcessor->run: Invalid number of argument :" + juce::String (values.size())
                                                      + " Operation Skipped");

        proxy->KendRemoteCommand();

        // Idle before the proxy learns that its command ended, so that whoever waited for the
        // proxy's commands finds the processor idle too. The proxy may be deleted as soon as
        // the hold is released: it is not touched afterwards.
        busy = false;
        if (held)
            proxy->kreleaseCommandHold();
        return;
    }

    busy = false;
}
