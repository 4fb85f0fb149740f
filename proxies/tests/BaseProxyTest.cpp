#include "foundation/KLogger.h"
#include "proxies/KBaseProxy.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KProxyProcessorPool.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    int baseProxyPooledProcessors()
    {
        const auto* pool = KProxyProcessorPool::KfindInstance();
        return pool != nullptr ? pool->KgetBusyCount() + pool->KgetFreeCount() : 0;
    }

    /** Runs in a process of its own: the process-wide pool is not made again once released. */
    bool baseProxyReleasedPoolRefusesQueuedCommands()
    {
        KTest::KOwnProcessChecks checks;
        KTest::KLogCapture log (K_LOG_ERROR);
        KTest::KCommandRecordingProxy proxy;
        proxy.KholdCommands();
        checks.Kcheck (proxy.KprocessRemoteCommand (KBaseProxy::kQueuedMode, 17, {}), "a command is queued");
        checks.Kcheck (proxy.KwaitForCommandStart(), "and starts");

        std::thread releaser ([&proxy] {
            juce::Thread::sleep (100);
            proxy.KreleaseCommands();
        });
        KProxyProcessorPool::KreleaseInstance();
        checks.Kcheck (proxy.ends == 1 && proxy.KgetCommandCount() == 0, "releasing the pool waited for the running command");
        releaser.join();

        checks.Kcheck (KProxyProcessorPool::KgetInstance() == nullptr, "no pool after release");
        checks.Kcheck (! proxy.KprocessRemoteCommand (KBaseProxy::kQueuedMode, 17, {}), "a queued command is refused");
        checks.Kcheck (log.Kcontains ("KBaseProxy->KprocessRemoteCommand: Cannot create processor. command operation aborted!"), "with its line");
        checks.Kcheck (proxy.KprocessRemoteCommand (KBaseProxy::kDirectMode, 17, {}), "a direct command still runs");
        return checks.KallPassed();
    }

    /** Runs in a process of its own, as above. Threads queue commands while the pool is
        released: each gets a processor and starts it on a pool that is still whole, or is
        refused, and the release deletes the pool only once no thread is halfway. */
    bool baseProxyReleaseMeetsCommandsQueuedOnOtherThreads()
    {
        KTest::KOwnProcessChecks checks;
        KTest::KLogCapture log (K_LOG_ERROR);
        KTest::KCommandRecordingProxy proxy;

        constexpr int threadCount = 4, mostPerThread = 200;
        std::atomic<int> queued { 0 }, refused { 0 };
        std::vector<std::thread> queuers;
        for (int t = 0; t < threadCount; ++t)
            queuers.emplace_back ([&]
            {
                for (int i = 0; i < mostPerThread && refused == 0; ++i)
                    ++(proxy.KprocessRemoteCommand (KBaseProxy::kQueuedMode, 17, {}) ? queued : refused);
            });

        KTest::KwaitUntil ([&] { return queued >= threadCount * 4; }, 10000);
        KProxyProcessorPool::KreleaseInstance();
        for (auto& queuer : queuers)
            queuer.join();

        checks.Kcheck (queued > 0, "commands were queued before the release");
        checks.Kcheck (proxy.KwaitForCommandsToEnd (10000), "every command queued ran or was let go");
        checks.Kcheck (proxy.ends <= queued, "no command ran twice");
        checks.Kcheck (KProxyProcessorPool::KgetInstance() == nullptr, "no pool after release");
        checks.Kcheck (! log.Kcontains ("still holds") && ! log.Kcontains ("left running"), "nothing left behind");
        return checks.KallPassed();
    }
}

// Every mode with a code the proxy handles and one nobody handles, with none, some and all
// eight values. Mode 1 runs on the caller's thread and answers the command's result; mode 0
// answers true as soon as a processor has the command, which then runs on a "Proxy_Processor"
// thread between begin and end, where an unknown code is logged; other modes and a ninth value
// are refused before any processor is taken.
TEST (BaseProxy, RemoteCommandsByModeCodeAndValueCount)
{
    constexpr int handledCode = 17;
    constexpr int unknownCode = 55;
    const juce::String invalidMode ("KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!");
    const juce::String tooMany ("KBaseProxy->KprocessRemoteCommand: Too many command arguments! command operation aborted!");

    for (const int mode : { 0, 1, 2, -1 })
    {
        for (const int code : { handledCode, unknownCode })
        {
            for (const int count : { 0, 3, 8, 9 })
            {
                SCOPED_TRACE ("mode " + juce::String (mode) + " code " + juce::String (code) + " values " + juce::String (count));
                KTest::KLogCapture log (K_LOG_ERROR);
                KTest::KCommandRecordingProxy proxy (juce::Array<int> { handledCode });

                juce::Array<juce::var> values;
                for (int i = 0; i < count; ++i)
                    values.add (i == 0 ? juce::var ("Foyer") : juce::var (i));

                const bool valid = (mode == 0 || mode == 1) && count <= KBaseProxy::kMaxCommandValues;
                const bool queued = valid && mode == 0;
                const int processorsBefore = baseProxyPooledProcessors();

                EXPECT_EQ (queued || (valid && code == handledCode), proxy.KprocessRemoteCommand (mode, code, values));
                ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));

                const auto commands = proxy.KgetCommands();
                ASSERT_EQ (valid ? 1u : 0u, commands.size());
                EXPECT_EQ (queued ? 1 : 0, proxy.begins.load());
                EXPECT_EQ (queued ? 1 : 0, proxy.ends.load());

                if (valid)
                {
                    EXPECT_EQ (code, commands[0].code);
                    EXPECT_EQ (values, commands[0].values);
                    EXPECT_EQ (juce::String (queued ? "Proxy_Processor" : ""), commands[0].threadName);
                }
                else
                {
                    EXPECT_EQ (processorsBefore, baseProxyPooledProcessors());
                }

                juce::StringArray expectedLines;
                if (count > KBaseProxy::kMaxCommandValues)
                    expectedLines.add (tooMany);
                else if (! valid)
                    expectedLines.add (invalidMode);
                else if (code == unknownCode)
                    expectedLines.add ("KBaseProxy->KperformRemoteCommand: unknown command with " + juce::String (count) + " argument :55");
                EXPECT_EQ (expectedLines, log.KgetMessages());
            }
        }
    }
}

// A queued command gets copies of the values: the caller may change or drop its own at once,
// and an object that travels in a value stays alive for the command after the caller let it
// go.
TEST (BaseProxy, QueuedValuesAreCopiesThatKeepTheirObjectsAlive)
{
    // Declared first: the proxy's records and the processor hold the value until after the
    // test body.
    std::atomic<bool> deleted { false };
    KTest::KCommandRecordingProxy proxy;
    proxy.KholdCommands();

    juce::Array<juce::var> values { juce::var ("Foyer"), juce::var (new KTest::KDeletionWitness (deleted)) };
    ASSERT_TRUE (proxy.KprocessRemoteCommand (KBaseProxy::kQueuedMode, 17, values));
    values.set (0, "Stage");
    values.set (1, juce::var());

    ASSERT_TRUE (proxy.KwaitForCommandStart());
    EXPECT_FALSE (deleted) << "the processor holds its own reference until the command has run";
    EXPECT_EQ (1, proxy.KgetCommandCount());

    proxy.KreleaseCommands();
    ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
    const auto commands = proxy.KgetCommands();
    ASSERT_EQ (1u, commands.size());
    EXPECT_EQ ("Foyer", commands[0].values[0].toString());
    EXPECT_NE (nullptr, dynamic_cast<KTest::KDeletionWitness*> (commands[0].values[1].getObject()));

    // The processor keeps its copy while it waits for its next command; let go here, while
    // the flag still exists.
    ASSERT_TRUE (KProxyProcessorPool::KfindInstance()->KreleaseProcessors (5000));
}

// Several queued commands on one proxy run side by side on processors of their own; the proxy
// counts every one until it has ended.
TEST (BaseProxy, CountsEveryQueuedCommandUntilItEnds)
{
    KTest::KCommandRecordingProxy proxy;
    proxy.KholdCommands();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (proxy.KprocessRemoteCommand (KBaseProxy::kQueuedMode, 17, { i }));

    EXPECT_EQ (3, proxy.KgetCommandCount());
    EXPECT_FALSE (proxy.KwaitForCommandsToEnd (20));

    proxy.KreleaseCommands();
    ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
    EXPECT_EQ (0, proxy.KgetCommandCount());
    EXPECT_EQ (3u, proxy.KgetCommands().size());
    EXPECT_EQ (3, proxy.ends.load());
}

// The flag reports changes only; initialising takes the proxy offline; a proxy is never
// cloned; action messages are the letters "a" to "z" and "A" to "P" and reach listeners on the
// message thread, in order, whatever thread sent them.
TEST (BaseProxy, OnlineFlagCloneAndActionMessages)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    KBaseProxy proxy;

    EXPECT_TRUE (proxy.KsetOnlineFlag (true));
    EXPECT_FALSE (proxy.KsetOnlineFlag (true));
    EXPECT_TRUE (proxy.KisOnline());
    proxy.KobjectInitialize();
    EXPECT_FALSE (proxy.KisOnline());
    EXPECT_EQ (-1, proxy.KgetDisplayOrder());

    KBaseProxy clone;
    clone.KsetDisplayOrder (4);
    proxy.KobjectClone (&clone, true);
    EXPECT_EQ (4, clone.KgetDisplayOrder());
    EXPECT_TRUE (log.Kcontains ("KBaseProxy::KobjectClone: Does NOT support object clone for Proxy!"));

    const struct
    {
        int n;
        const char* text;
    } letters[] = { { 0, "a" }, { 25, "z" }, { 26, "A" }, { 41, "P" }, { 42, "" }, { -1, "" } };
    for (const auto& letter : letters)
    {
        SCOPED_TRACE (letter.n);
        EXPECT_EQ (juce::String (letter.text), KBaseProxy::KgetActionMessageText (letter.n));
    }

    KTest::KActionRecorder recorder (proxy);
    proxy.KsendProxyActionMessage (1);
    std::thread ([&proxy] { proxy.KsendProxyActionMessage (27); }).join();
    proxy.KsendProxyActionMessage (5);
    EXPECT_EQ ("", recorder.KgetReceived()) << "delivered on the message loop, not during the call";
    EXPECT_EQ ("bBf", recorder.Ktake());
}

// Releasing the process-wide pool waits for the command that runs; afterwards no pool is made
// again and a queued command is refused with its line, while a direct one still runs.
TEST (BaseProxy, QueuedCommandsAreRefusedOnceThePoolIsReleased)
{
    KTest::KexpectTrueInOwnProcess (baseProxyReleasedPoolRefusesQueuedCommands);
}

// The console releases the pool while proxy ticks and commands on other threads may still
// queue commands: none of them uses the pool once it is deleted.
TEST (BaseProxy, ReleasingThePoolMeetsCommandsQueuedOnOtherThreads)
{
    KTest::KexpectTrueInOwnProcess (baseProxyReleaseMeetsCommandsQueuedOnOtherThreads);
}

// A run of commands keeps its order: queued, the run goes to one processor thread, which runs
// each command once the one before has returned (a refused one included), between one begin
// and one end; direct, it runs on the caller's thread and answers whether every command
// succeeded. A run with a command the proxy refuses before any processor (a ninth value, an
// unknown mode) runs none of its commands.
TEST (BaseProxy, ARunOfCommandsKeepsItsOrder)
{
    const std::vector<KBaseProxy::KRemoteCommand> run { { 17, { "clock" } }, { 55, {} }, { 17, { "reset" } } };
    const std::vector<int> codes { 17, 55, 17 };

    const auto codesOf = [] (const std::vector<KTest::KRecordedCommand>& commands)
    {
        std::vector<int> recorded;
        for (const auto& command : commands)
            recorded.push_back (command.code);
        return recorded;
    };

    {
        SCOPED_TRACE ("queued");
        KTest::KLogCapture log (K_LOG_ERROR);
        KTest::KCommandRecordingProxy proxy;
        proxy.KholdCommands();
        ASSERT_TRUE (proxy.KprocessRemoteCommandsInOrder (KBaseProxy::kQueuedMode, run));
        ASSERT_TRUE (proxy.KwaitForCommandStart());
        EXPECT_EQ (1, proxy.KgetCommandCount()) << "one processor carries the whole run";
        EXPECT_TRUE (proxy.KgetCommands().empty());

        proxy.KreleaseCommands();
        ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
        const auto commands = proxy.KgetCommands();
        EXPECT_EQ (codes, codesOf (commands));
        ASSERT_EQ (3u, commands.size());
        EXPECT_EQ ("clock", commands[0].values[0].toString());
        EXPECT_EQ ("reset", commands[2].values[0].toString());
        for (const auto& command : commands)
            EXPECT_EQ ("Proxy_Processor", command.threadName);
        EXPECT_EQ (1, proxy.begins.load());
        EXPECT_EQ (1, proxy.ends.load());
    }
    {
        SCOPED_TRACE ("direct");
        KTest::KLogCapture log (K_LOG_ERROR);
        KTest::KCommandRecordingProxy proxy;
        EXPECT_FALSE (proxy.KprocessRemoteCommandsInOrder (KBaseProxy::kDirectMode, run)) << "the unknown code fails the run";
        EXPECT_EQ (codes, codesOf (proxy.KgetCommands())) << "and the command after it still runs";
        EXPECT_TRUE (proxy.KprocessRemoteCommandsInOrder (KBaseProxy::kDirectMode, { { 17, {} }, { 17, {} } }));
        EXPECT_EQ (0, proxy.begins.load());
    }

    juce::Array<juce::var> nine;
    for (int i = 0; i < 9; ++i)
        nine.add (i);
    const struct
    {
        const char* what;
        int mode;
        std::vector<KBaseProxy::KRemoteCommand> commands;
        const char* line;
    } refusals[] = {
        { "a ninth value in the last command", KBaseProxy::kQueuedMode, { { 17, {} }, { 17, nine } },
          "KBaseProxy->KprocessRemoteCommand: Too many command arguments! command operation aborted!" },
        { "a ninth value, direct", KBaseProxy::kDirectMode, { { 17, nine }, { 17, {} } },
          "KBaseProxy->KprocessRemoteCommand: Too many command arguments! command operation aborted!" },
        { "an unknown mode", 2, { { 17, {} }, { 17, {} } },
          "KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!" },
    };
    for (const auto& c : refusals)
    {
        SCOPED_TRACE (c.what);
        KTest::KLogCapture log (K_LOG_ERROR);
        KTest::KCommandRecordingProxy proxy;
        const int processorsBefore = baseProxyPooledProcessors();
        EXPECT_FALSE (proxy.KprocessRemoteCommandsInOrder (c.mode, c.commands));
        ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
        EXPECT_TRUE (proxy.KgetCommands().empty());
        EXPECT_EQ (processorsBefore, baseProxyPooledProcessors());
        EXPECT_EQ (juce::StringArray (c.line), log.KgetMessages());
    }
}
