#pragma once

#include "foundation/KSystemSettings.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KDeviceProxy.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

// What the proxy tests share: a device proxy that records the remote commands it carries
// out, a value that tells when it is deleted, a recorder of action messages and the checks of
// a test that runs in a process of its own (header only, so that every suite can include it).
namespace KTest
{
    /** Tells when the value that carries it is deleted. */
    class KDeletionWitness : public juce::ReferenceCountedObject
    {
    public:
        explicit KDeletionWitness (std::atomic<bool>& deletedFlag) : deleted (deletedFlag) {}
        ~KDeletionWitness() override { deleted = true; }

    private:
        std::atomic<bool>& deleted;
    };

    /** Every action message a proxy sends, in the order of arrival on the message thread. */
    class KActionRecorder : public juce::ActionListener
    {
    public:
        explicit KActionRecorder (KBaseProxy& proxyToWatch) : proxy (proxyToWatch) { proxy.addActionListener (this); }
        ~KActionRecorder() override { proxy.removeActionListener (this); }

        void actionListenerCallback (const juce::String& message) override { received += message; }

        /** What has arrived since the last call, as one text; messages sent before the call
            are delivered first. Message thread. */
        juce::String Ktake()
        {
            KdeliverMessages();
            return std::exchange (received, {});
        }

        /** What has arrived so far, without delivering anything. */
        const juce::String& KgetReceived() const noexcept { return received; }

    private:
        KBaseProxy& proxy;
        juce::String received;
    };

    /** The checks of a test that runs in a process of its own (KexpectTrueInOwnProcess):
        each failed check is written to standard error, and the result tells whether all
        passed. */
    class KOwnProcessChecks
    {
    public:
        void Kcheck (bool condition, const char* what)
        {
            if (! condition)
                std::fprintf (stderr, "failed: %s\n", what);
            passed = passed && condition;
        }

        bool KallPassed() const noexcept { return passed; }

    private:
        bool passed = true;
    };

    /** One command that reached the proxy, with the thread it ran on (empty: a thread that is
        no juce::Thread, such as the test's own). */
    struct KRecordedCommand
    {
        int code = 0;
        juce::Array<juce::var> values;
        juce::String threadName;
        bool handled = false;
    };

    /** Records every command that reaches KperformRemoteCommand, carries out the codes it is
        given (true) and passes every other code to the base; counts the begin and end calls
        of the processors. While the test holds commands, a processor waits in begin (at most
        10 s) until the test lets it go. The proxy fails the test when it is deleted while a
        command handed to a processor has not ended, then waits for it. */
    class KCommandRecordingProxy : public KDeviceProxy
    {
    public:
        explicit KCommandRecordingProxy (juce::Array<int> codes = { 17 }, const KNetworkContext& context = {})
            : KDeviceProxy (nullptr, context), handledCodes (std::move (codes))
        {
        }

        ~KCommandRecordingProxy() override
        {
            if (KgetCommandCount() != 0)
                ADD_FAILURE() << "a proxy was deleted while a command handed to a processor had not ended";
            KreleaseCommands();
            KwaitForCommandsToEnd (10000);
        }

        bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override
        {
            const bool handled = handledCodes.contains (code);
            const auto* thread = juce::Thread::getCurrentThread();
            {
                const std::lock_guard<std::mutex> guard (mutex);
                commands.push_back ({ code, values, thread != nullptr ? thread->getThreadName() : juce::String(), handled });
            }

            return handled || KDeviceProxy::KperformRemoteCommand (code, values);
        }

        /** A processor is about to run a command: counted, announced, and held while the test
            holds commands. */
        void KbeginRemoteCommand() override
        {
            KDeviceProxy::KbeginRemoteCommand();
            ++begins;
            started.signal();
            if (holding)
                gate.wait (10000);
        }

        void KendRemoteCommand() override
        {
            ++ends;
            KDeviceProxy::KendRemoteCommand();
        }

        /** Queued commands from now on wait before they run until KreleaseCommands. */
        void KholdCommands()
        {
            gate.reset();
            holding = true;
        }

        void KreleaseCommands()
        {
            holding = false;
            gate.signal();
        }

        /** True once a processor has begun a command since the last call. */
        bool KwaitForCommandStart (int timeoutMs = 5000) { return started.wait (timeoutMs); }

        std::vector<KRecordedCommand> KgetCommands() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return commands;
        }

        std::atomic<int> begins { 0 };
        std::atomic<int> ends { 0 };

    private:
        const juce::Array<int> handledCodes;
        mutable std::mutex mutex;
        std::vector<KRecordedCommand> commands;
        juce::WaitableEvent started;
        juce::WaitableEvent gate { true };
        std::atomic<bool> holding { false };
    };

    /** One case of a processor proxy's periodic read: the proxy is made (by make, with a
        context on a timer of its own) while DSP_PERIODIC_READ is 0, so that its counter starts
        at 0; then the period is set, the device goes online when asked, and the ticks 1 to 15
        run. The answer is the ticks at which the tick queued a command; every queued command
        must be expectedCode. The proxy keeps what it queues in its `queued` vector. */
    template <typename Make>
    std::vector<int> KperiodicReadTicks (int period, bool online, int expectedCode, Make&& make)
    {
        KScopedProcessStateReset reset;
        auto& settings = KUtility::KgetSystemSettings();
        settings.dspPeriodicRead = 0;
        settings.offlineTolerance = 1000;

        KNetworkTimerManager timer (KshortNetworkSettings());
        KNetworkContext context;
        context.timerManager = &timer;
        auto proxy = make (context);
        settings.dspPeriodicRead = period;
        if (online)
            proxy->KsetDeviceOnlineStatus (true);

        // Going online queued the online command; the ticks queue only reads.
        proxy->queued.clear();
        std::vector<int> readTicks;
        for (int tick = 1; tick <= 15; ++tick)
        {
            const auto before = proxy->queued.size();
            proxy->KnetworkTimerCallback();
            if (proxy->queued.size() > before)
                readTicks.push_back (tick);
        }
        for (const int code : proxy->queued)
        {
            EXPECT_EQ (expectedCode, code);
        }
        proxy->KsetDeviceOnlineStatus (false);
        return readTicks;
    }
}
