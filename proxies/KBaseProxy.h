#pragma once

#include "model/KBaseObject.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

/** The root of every proxy: an object of the object model that tells its listeners what
    happened through a change broadcaster and one-letter action messages, keeps an online flag
    and carries out remote commands.

    A remote command is a code with up to eight values (images, records and other objects
    travel as reference-counted objects inside a var, so each value holds its own reference).
    It runs at once on the caller's thread (mode 1) or on a pooled "Proxy_Processor" thread
    (mode 0, see KProxyProcessorPool). Each proxy class handles its own codes in
    KperformRemoteCommand and passes the others to its base, ending here.

    A proxy must outlive every command handed to a processor for it: the proxy counts them
    from the moment a processor is given the command until KendRemoteCommand has returned,
    and whoever deletes a proxy first waits for that count to reach zero
    (KwaitForCommandsToEnd). Delete a proxy on the message thread. */
class KBaseProxy : public KBaseObject,
                   public juce::ChangeBroadcaster,
                   public juce::ActionBroadcaster
{
public:
    /** Commands take at most this many values. */
    static constexpr int kMaxCommandValues = 8;

    /** 0: queue on a proxy-processor thread; 1: run at once on the caller's thread. */
    static constexpr int kQueuedMode = 0;
    static constexpr int kDirectMode = 1;

    /** Number of action messages: "a" to "z", then "A" to "P". */
    static constexpr int kNumActionMessages = 42;

    /** One remote command: its code and its values. */
    struct KRemoteCommand
    {
        int code = 0;
        juce::Array<juce::var> values;
    };

    KBaseProxy();
    ~KBaseProxy() override;

    /** Offline; then the object defaults. */
    void KobjectInitialize() override;

    /** Proxies are not cloned: logged, the clone is left as it is. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** Called on the processor thread just before a queued command (or the first of a queued
        run) runs, and just after it (the last) returned. Nothing here. */
    virtual void KbeginRemoteCommand();
    virtual void KendRemoteCommand();

    /** Mode 1 runs KperformRemoteCommand and answers its result. Mode 0 answers whether a
        processor thread was handed the command and started; the command's own result is then
        lost, and its effects reach listeners through the proxy's messages. No processor
        (the pool is gone or cannot start a thread), any other mode or more than eight values:
        logged, false. Any thread. */
    virtual bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values);

    /** Runs the commands one after the other, each only once the one before has returned,
        whatever it answered: for work whose order the device depends on, which two commands
        queued separately do not keep (each gets a processor thread of its own). Mode 1 runs
        them on the caller's thread and answers whether every one succeeded; mode 0 hands them
        all to one processor thread and answers whether it started, as KprocessRemoteCommand
        does. Refused as a whole, logged, false: a command with more than eight values, any
        other mode, or no processor; an empty list is a caller's mistake (false). Any thread. */
    virtual bool KprocessRemoteCommandsInOrder (int mode, const std::vector<KRemoteCommand>& commands);

    /** Runs a command synchronously on the calling thread and answers whether it succeeded;
        here every code is unknown: logged, false. */
    virtual bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values);

    /** Stores the flag; true when it changed. Any thread. */
    virtual bool KsetOnlineFlag (bool isOnline);

    bool KisOnline() const noexcept { return online.load(); }

    /** Sends action message n (0 "a" ... 25 "z", 26 "A" ... 41 "P") to the action listeners,
        who receive it on the message thread. Any thread. */
    void KsendProxyActionMessage (int n);

    /** The text of action message n; empty outside 0 to 41. */
    static juce::String KgetActionMessageText (int n);

    /** Commands handed to processors for this proxy that have not ended yet. */
    int KgetCommandCount() const;

    /** Waits on the calling thread until no command handed to a processor for this proxy is
        left; true then, false when the time ran out first. Never call it from a command. */
    bool KwaitForCommandsToEnd (int timeoutMs) const;

    /** Keeps a proxy found under its manager's lock from being deleted while it is used after
        that lock: it counts as a running command, so a removal on another thread sets the
        proxy aside and deletes it only once the hold has gone. Null holds nothing. */
    class KScopedHold
    {
    public:
        explicit KScopedHold (KBaseProxy* proxyToHold) : proxy (proxyToHold)
        {
            if (proxy != nullptr)
                proxy->kholdForCommand();
        }

        ~KScopedHold()
        {
            if (proxy != nullptr)
                proxy->kreleaseCommandHold();
        }

        KScopedHold (KScopedHold&& other) noexcept : proxy (other.proxy) { other.proxy = nullptr; }
        KScopedHold (const KScopedHold&) = delete;
        KScopedHold& operator= (const KScopedHold&) = delete;
        KScopedHold& operator= (KScopedHold&&) = delete;

    private:
        KBaseProxy* proxy = nullptr;
    };

private:
    friend class KProxyProcessor;

    /** A processor was given a command for this proxy. */
    void kholdForCommand();

    /** That command has ended (or will never start); the proxy may go once none is left. */
    void kreleaseCommandHold();

    std::atomic<bool> online { false };

    mutable std::mutex commandMutex;
    mutable std::condition_variable commandsEnded;
    int commandCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseProxy)
};
