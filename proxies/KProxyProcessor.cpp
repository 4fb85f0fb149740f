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
    KsetRemoteCommands (target, { { code, commandValues } });
}

void KProxyProcessor::KsetRemoteCommands (KBaseProxy* target, std::vector<KBaseProxy::KRemoteCommand> run)
{
    jassert (! isThreadRunning()); // set a command only on a processor fresh from the pool

    if (std::exchange (holdsProxy, false))
        proxy->kreleaseCommandHold();

    proxy = target;
    commands = std::move (run);

    if (proxy != nullptr)
    {
        proxy->kholdForCommand();
        holdsProxy = true;
    }
}

bool KProxyProcessor::KstartRemoteCommand()
{
    bool started = false;

    if (gate == nullptr)
    {
        started = startThread();
    }
    else
    {
        // Started under the gate's lock, so that a release that takes the waiting
        // processors out never deletes one that is starting.
        const std::lock_guard<std::mutex> guard (gate->mutex);

        if (! gate->closed && gate->running >= juce::jmax (1, gate->limit))
        {
            gate->waiting.push_back (this);
            return true;
        }

        started = ! gate->closed && startThread();
        if (started)
            ++gate->running;
    }

    if (started)
        return true;

    kgiveUpStart();
    return false;
}

void KProxyProcessor::kgiveUpStart()
{
    if (std::exchange (holdsProxy, false))
        proxy->kreleaseCommandHold();

    busy = false;
}

bool KProxyProcessor::kstartNextWaiting (KProxyProcessorGate& poolGate)
{
    while (! poolGate.closed && ! poolGate.waiting.empty())
    {
        auto* next = poolGate.waiting.front();
        poolGate.waiting.pop_front();

        if (next->startThread())
            return true;

        next->kgiveUpStart();
    }

    return false;
}

void KProxyProcessor::run()
{
    busy = true;

    if (proxy != nullptr)
    {
        const bool held = std::exchange (holdsProxy, false);

        proxy->KbeginRemoteCommand();

        for (const auto& command : commands)
        {
            if (command.values.size() <= KBaseProxy::kMaxCommandValues)
                proxy->KperformRemoteCommand (command.code, juce::Array<juce::var> (command.values));
            else
                KUtility::KwriteLogText (K_LOG_ERROR, "KProxyProcessor->run: Invalid number of argument :" + juce::String (command.values.size())
                                                          + " Operation Skipped");
        }

        proxy->KendRemoteCommand();

        // Idle before the proxy learns that its command ended, so that whoever waited for the
        // proxy's commands finds the processor idle too. The proxy may be deleted as soon as
        // the hold is released: it is not touched afterwards.
        busy = false;
        if (held)
            proxy->kreleaseCommandHold();
    }
    else
    {
        busy = false;
    }

    // The place this command took goes to the next that waits. The gate, not the pool: a
    // processor left running after its pool has gone finds the gate closed.
    if (auto ownGate = gate)
    {
        const std::lock_guard<std::mutex> guard (ownGate->mutex);
        if (! kstartNextWaiting (*ownGate))
            ownGate->running = juce::jmax (0, ownGate->running - 1);
    }
}
