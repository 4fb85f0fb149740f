#include "proxies/KBaseProxy.h"

#include "foundation/KLogger.h"
#include "proxies/KProxyProcessor.h"
#include "proxies/KProxyProcessorPool.h"

#include <algorithm>

KBaseProxy::KBaseProxy()
{
    // The action broadcaster makes its weak-reference anchor on the first message sent, which
    // is not safe when two processor threads send the first messages together; made here,
    // before any other thread knows the proxy.
    const juce::WeakReference<juce::ActionBroadcaster> anchor (this);
}

KBaseProxy::~KBaseProxy()
{
    jassert (KgetCommandCount() == 0); // a processor still runs a command on this proxy: wait with KwaitForCommandsToEnd first
}

void KBaseProxy::KobjectInitialize()
{
    online = false;
    KBaseObject::KobjectInitialize();
}

void KBaseProxy::KobjectClone (KBaseObject*, bool)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KBaseProxy::KobjectClone: Does NOT support object clone for Proxy!");
}

void KBaseProxy::KbeginRemoteCommand()
{
}

void KBaseProxy::KendRemoteCommand()
{
}

bool KBaseProxy::KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values)
{
    return KprocessRemoteCommandsInOrder (mode, { { code, values } });
}

bool KBaseProxy::KprocessRemoteCommandsInOrder (int mode, const std::vector<KRemoteCommand>& commands)
{
    jassert (! commands.empty()); // an empty run has nothing to order
    if (commands.empty())
        return false;

    const auto tooMany = [] (const KRemoteCommand& command) { return command.values.size() > kMaxCommandValues; };
    if (std::any_of (commands.begin(), commands.end(), tooMany))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KBaseProxy->KprocessRemoteCommand: Too many command arguments! command operation aborted!");
        return false;
    }

    if (mode == kDirectMode)
    {
        bool allSucceeded = true;
        for (const auto& command : commands)
            allSucceeded = KperformRemoteCommand (command.code, command.values) && allSucceeded;
        return allSucceeded;
    }

    if (mode != kQueuedMode)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!");
        return false;
    }

    // Held until the processor has started: the console may release the pool meanwhile.
    const auto pool = KProxyProcessorPool::KholdInstance();
    auto* processor = pool ? pool->KgetProxyProcessor() : nullptr;
    if (processor != nullptr)
    {
        processor->KsetRemoteCommands (this, commands);
        if (processor->KstartRemoteCommand())
            return true;
    }

    KUtility::KwriteLogText (K_LOG_ERROR, "KBaseProxy->KprocessRemoteCommand: Cannot create processor. command operation aborted!");
    return false;
}

bool KBaseProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    KUtility::KwriteLogText (K_LOG_ERROR, "KBaseProxy->KperformRemoteCommand: unknown command with " + juce::String (values.size())
                                              + " argument :" + juce::String (code));
    return false;
}

bool KBaseProxy::KsetOnlineFlag (bool isOnline)
{
    return online.exchange (isOnline) != isOnline;
}

juce::String KBaseProxy::KgetActionMessageText (int n)
{
    if (n >= 0 && n < 26)
        return juce::String::charToString ((juce::juce_wchar) ('a' + n));
    if (n >= 26 && n < kNumActionMessages)
        return juce::String::charToString ((juce::juce_wchar) ('A' + n - 26));
    return {};
}

void KBaseProxy::KsendProxyActionMessage (int n)
{
    const auto text = KgetActionMessageText (n);
    jassert (text.isNotEmpty()); // action messages are numbered 0 to 41
    if (text.isNotEmpty())
        sendActionMessage (text);
}

int KBaseProxy::KgetCommandCount() const
{
    const std::lock_guard<std::mutex> guard (commandMutex);
    return commandCount;
}

bool KBaseProxy::KwaitForCommandsToEnd (int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (commandMutex);
    return commandsEnded.wait_for (guard, std::chrono::milliseconds (juce::jmax (0, timeoutMs)), [this] { return commandCount == 0; });
}

void KBaseProxy::kholdForCommand()
{
    const std::lock_guard<std::mutex> guard (commandMutex);
    ++commandCount;
}

void KBaseProxy::kreleaseCommandHold()
{
    // Notified under the lock: the waiter may delete the proxy as soon as it sees zero.
    const std::lock_guard<std::mutex> guard (commandMutex);
    jassert (commandCount > 0);
    if (--commandCount == 0)
        commandsEnded.notify_all();
}
