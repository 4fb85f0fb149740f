/*
 * Exercises the registry of Lua device drivers from registration to shutdown. Table steps
 * register, look up and unregister addresses on one manager and watch the count, and a further
 * test follows the IDs that processors receive and give back. Recording listeners share a log that
 * shows the order in which the manager relays notifications, even while listeners remove
 * themselves. The last tests work on a processor without a manager: they open network endpoints,
 * stop the processor and probe the ports from outside.
 */
#include "net/KTCPLuaServer.h"
#include "net/KUDPClient.h"
#include "net/KUDPLuaServer.h"
#include "net/tests/KTestNetContext.h"
#include "thirdparty/KLuaDeviceDriverManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The registry's lifecycle: processors per address under reused IDs, the relay of driver
// notifications, and how a processor's endpoints are stopped.

namespace
{
    // Refusals end with the address as it was passed in, so the tables append it to these
    // prefixes. The first prefix also answers for addresses that cannot be converted.
    const juce::String luaRegistryAlready = "Device Driver already registered for IP address : ";
    const juce::String luaRegistryMissing = "Cannot find Lua processor for IP address : ";

    /** Records the notifications it hears; can remove itself (or another) when called. */
    class LuaRegistryRecorder : public KLuaDeviceDriverListener
    {
    public:
        // Several recorders write into one log, which makes the order between them visible. The
        // log is held by reference and must outlive the recorder.
        LuaRegistryRecorder (const char* listenerName, std::vector<juce::String>& sharedLog)
            : name (listenerName), log (sharedLog)
        {
        }

        // The text shows which arguments arrived: a null id, the value 5 and a set flag give
        // "updated 5 flag".
        void KLuaDeviceDriverDataUpdated (KDSPParameterID* id, const juce::var& value, bool flag) override
        {
            Krecord ("updated " + juce::String (id != nullptr ? "id " : "") + value.toString() + (flag ? " flag" : ""));
        }

        // Appends its own name to the value it receives, so the final value spells out the order
        // of the calls.
        void KLuaDeviceDriverDataGetState (KDSPParameterID*, juce::var& value) override
        {
            value = value.toString() + name;
            Krecord ("get");
        }

        void KLuaDeviceDriverConsoleLog (const juce::String& text) override { Krecord ("log " + text); }

        // Called after the entry is logged, so a listener that removes itself here still leaves a
        // trace of that call.
        std::function<void()> onCall;

    private:
        void Krecord (const juce::String& what)
        {
            log.push_back (name + ": " + what);
            if (onCall)
                onCall();
        }

        juce::String name;
        std::vector<juce::String>& log;
    };

    class LuaDeviceDriverRegistryTest : public KTest::KNetContextFixture
    {
    protected:
        // Each test gets a manager of its own instead of the shared instance, so counts and IDs
        // start afresh.
        KLuaDeviceDriverManager manager { context };
    };
}

TEST_F (LuaDeviceDriverRegistryTest, RegisterUnregisterAndLookupKeepOneProcessorPerAddress)
{
    enum Operation { registerOp, unregisterOp, lookupOp };
    // An empty error means that the call must leave the caller's text as it was. The count in
    // driversAfter is the total after the step, not the change.
    struct Step { const char* label; Operation op; const char* address; bool result; juce::String error; int driversAfter; };

    const Step steps[] = {
        { "first registration", registerOp, "192.168.1.20", true, {}, 1 },
        { "the same address twice", registerOp, "192.168.1.20", false, luaRegistryAlready + "192.168.1.20", 1 },
        { "the address 0.0.0.0", registerOp, "0.0.0.0", false, luaRegistryAlready + "0.0.0.0", 1 },
        { "three parts", registerOp, "10.0.0", false, luaRegistryAlready + "10.0.0", 1 },
        { "a part above 255", registerOp, "10.0.0.256", false, luaRegistryAlready + "10.0.0.256", 1 },
        { "a second address", registerOp, "192.168.1.21", true, {}, 2 },
        { "lookup of a registered address", lookupOp, "192.168.1.21", true, {}, 2 },
        { "lookup of an unconvertible text", lookupOp, "10.0.0", false, {}, 2 },
        { "lookup of 0.0.0.0", lookupOp, "0.0.0.0", false, {}, 2 },
        { "lookup of an address never registered", lookupOp, "10.1.1.1", false, {}, 2 },
        { "unregister an address never registered", unregisterOp, "10.1.1.1", false, luaRegistryMissing + "10.1.1.1", 2 },
        { "unregister an unconvertible text", unregisterOp, "host.example", false, luaRegistryMissing + "host.example", 2 },
        { "unregister 0.0.0.0", unregisterOp, "0.0.0.0", false, luaRegistryMissing + "0.0.0.0", 2 },
        { "unregister a registered address", unregisterOp, "192.168.1.20", true, {}, 1 },
        { "unregister it again", unregisterOp, "192.168.1.20", false, luaRegistryMissing + "192.168.1.20", 1 },
        { "lookup after unregistering", lookupOp, "192.168.1.20", false, {}, 1 },
        { "register it anew", registerOp, "192.168.1.20", true, {}, 2 },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.label);
        // A marker that shows whether the call wrote to the text. Lookups take no error argument,
        // so it stays as it is for them.
        juce::String error ("untouched");
        switch (s.op)
        {
            case registerOp: EXPECT_EQ (s.result, manager.KregisterDeviceDriver (s.address, nullptr, nullptr, error)); break;
            case unregisterOp: EXPECT_EQ (s.result, manager.KunregisterDeviceDriver (s.address, error)); break;
            case lookupOp:
            {
                auto* processor = manager.KgetDeviceDriverProcessor (s.address);
                EXPECT_EQ (s.result, processor != nullptr);
                if (processor != nullptr)
                {
                    EXPECT_EQ (juce::String (s.address), processor->KgetIPAddress());
                }
                break;
            }
        }
        EXPECT_EQ (s.error.isEmpty() ? juce::String ("untouched") : s.error, error);
        EXPECT_EQ (s.driversAfter, manager.KgetNumDeviceDrivers());
    }
}

TEST_F (LuaDeviceDriverRegistryTest, RegistryIDsAreReusedAndProcessorsEndAtOnce)
{
    juce::String error;
    // Gives -1 for an address without a processor, which cannot be mistaken for one of the
    // expected IDs.
    const auto idOf = [&] (const char* address)
    {
        auto* processor = manager.KgetDeviceDriverProcessor (address);
        return processor != nullptr ? (int) processor->KgetRegistryID() : -1;
    };

    ASSERT_TRUE (manager.KregisterDeviceDriver ("10.0.0.1", nullptr, nullptr, error));
    ASSERT_TRUE (manager.KregisterDeviceDriver ("10.0.0.2", nullptr, nullptr, error));
    EXPECT_EQ (1, idOf ("10.0.0.1"));
    EXPECT_EQ (2, idOf ("10.0.0.2"));

    // The processor's thread runs no script: it has ended right after registration, and the
    // processor listens to the manager.
    auto* first = manager.KgetDeviceDriverProcessor ("10.0.0.1");
    // The thread ends on its own time, so this has to wait. It also prepares the timing below,
    // where unregistering should find no running thread to wait for.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! first->isThreadRunning(); }));
    EXPECT_TRUE (first->KhasListener (&manager));
    EXPECT_EQ ("LuaDriverProcessor", first->getThreadName());
    EXPECT_EQ ("", first->KgetConsoleLog());

    // The counter is unsigned, so the difference taken below stays right even if it wraps in
    // between.
    const auto before = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (manager.KunregisterDeviceDriver ("10.0.0.1", error));
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 2000u) << "a processor whose thread has ended stops at once";

    ASSERT_TRUE (manager.KregisterDeviceDriver ("10.0.0.3", nullptr, nullptr, error));
    EXPECT_EQ (1, idOf ("10.0.0.3")) << "the released ID comes first";
    ASSERT_TRUE (manager.KregisterDeviceDriver ("10.0.0.4", nullptr, nullptr, error));
    EXPECT_EQ (3, idOf ("10.0.0.4"));

    EXPECT_TRUE (manager.KremoveAllDeviceDrivers());
    EXPECT_EQ (0, manager.KgetNumDeviceDrivers());
    EXPECT_EQ (nullptr, manager.KgetDeviceDriverProcessor ("10.0.0.3"));
    // This address held ID 3 before the removal and now receives 1, because numbering starts over.
    ASSERT_TRUE (manager.KregisterDeviceDriver ("10.0.0.4", nullptr, nullptr, error));
    EXPECT_EQ (1, idOf ("10.0.0.4")) << "remove-all gives every ID back";
}

TEST_F (LuaDeviceDriverRegistryTest, RemoveAllOnAnEmptyRegistryChangesNothing)
{
    std::vector<juce::String> log;
    LuaRegistryRecorder listener ("a", log);
    manager.KaddListener (&listener);

    EXPECT_TRUE (manager.KremoveAllDeviceDrivers());
    EXPECT_EQ (0, manager.KgetNumDeviceDrivers());

    // Calls the manager through its own listener method, which relays the text to whoever is still
    // in its list.
    manager.KLuaDeviceDriverConsoleLog ("still here");
    EXPECT_EQ ((std::vector<juce::String> { "a: log still here" }), log) << "the listeners stay";
    // The manager outlives this local listener and holds a pointer to it, so it has to be taken
    // out before the test body ends.
    manager.KremoveListener (&listener);
}

TEST_F (LuaDeviceDriverRegistryTest, RelayRunsFromTheLastListenerAndSurvivesSelfRemoval)
{
    // The remover is an index into the listeners in the order they were added, or -1 for none. It
    // leaves during the first round, and the second round shows who remains.
    struct Case { const char* label; int remover; std::vector<juce::String> firstRound; std::vector<juce::String> secondRound; };
    // Added as a, b, c and called as c, b, a. When b leaves during its own call, a must still be
    // reached in that round, and the next one gives c and a.
    const Case cases[] = {
        { "nobody leaves", -1, { "c: log x", "b: log x", "a: log x" }, { "c: log x", "b: log x", "a: log x" } },
        { "the last leaves", 2, { "c: log x", "b: log x", "a: log x" }, { "b: log x", "a: log x" } },
        { "the middle leaves", 1, { "c: log x", "b: log x", "a: log x" }, { "c: log x", "a: log x" } },
        { "the first leaves", 0, { "c: log x", "b: log x", "a: log x" }, { "c: log x", "b: log x" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<juce::String> log;
        LuaRegistryRecorder a ("a", log), b ("b", log), cc ("c", log);
        LuaRegistryRecorder* all[] = { &a, &b, &cc };
        for (auto* listener : all)
        {
            manager.KaddListener (listener);
            manager.KaddListener (listener); // a duplicate is ignored
        }
        // A null listener must not end up in the list, or the relay below would call through it.
        manager.KaddListener (nullptr);
        // Set after the listeners are added; the capture copies the pointer, so the callback does
        // not depend on the loop variable.
        if (c.remover >= 0)
            all[c.remover]->onCall = [this, listener = all[c.remover]] { manager.KremoveListener (listener); };

        manager.KLuaDeviceDriverConsoleLog ("x");
        EXPECT_EQ (c.firstRound, log);
        log.clear();
        manager.KLuaDeviceDriverConsoleLog ("x");
        EXPECT_EQ (c.secondRound, log);

        // The listener that left is removed a second time here, which has to be harmless. The
        // others must go because the recorders end with this pass of the loop while the manager
        // stays.
        for (auto* listener : all)
            manager.KremoveListener (listener);
    }

    // Every listener leaving: each is still called once.
    std::vector<juce::String> log;
    // Both remove themselves while the value 5 is relayed, b first because it was added last. The
    // value 6 then finds no listener, so the log keeps two entries.
    LuaRegistryRecorder a ("a", log), b ("b", log);
    a.onCall = [&] { manager.KremoveListener (&a); };
    b.onCall = [&] { manager.KremoveListener (&b); };
    manager.KaddListener (&a);
    manager.KaddListener (&b);
    manager.KLuaDeviceDriverDataUpdated (nullptr, 5, true);
    manager.KLuaDeviceDriverDataUpdated (nullptr, 6, false);
    EXPECT_EQ ((std::vector<juce::String> { "b: updated 5 flag", "a: updated 5 flag" }), log);

    // A value holder passes through every listener.
    LuaRegistryRecorder x ("x", log), y ("y", log);
    // y is added last and therefore called first; x then appends to what y left, which gives "yx".
    manager.KaddListener (&x);
    manager.KaddListener (&y);
    juce::var state ("");
    manager.KLuaDeviceDriverDataGetState (nullptr, state);
    EXPECT_EQ ("yx", state.toString());
    manager.KremoveListener (&x);
    manager.KremoveListener (&y);
}

TEST_F (LuaDeviceDriverRegistryTest, ProcessorNotificationsReachTheManagersListeners)
{
    std::vector<juce::String> log;
    LuaRegistryRecorder listener ("editor", log);
    manager.KaddListener (&listener);

    juce::String error;
    ASSERT_TRUE (manager.KregisterDeviceDriver ("10.0.0.1", nullptr, nullptr, error));
    auto* processor = manager.KgetDeviceDriverProcessor ("10.0.0.1");
    ASSERT_NE (nullptr, processor);

    // The manager hears its processors as their listener.
    static_cast<KLuaDeviceDriverListener&> (manager).KLuaDeviceDriverConsoleLog ("driver says hi");
    // The recorder is registered with the manager alone, so this entry can only have come through
    // the manager's relay.
    EXPECT_EQ ((std::vector<juce::String> { "editor: log driver says hi" }), log);

    ASSERT_TRUE (KTest::KwaitUntil ([&] { return ! processor->isThreadRunning(); })) << "its thread ran and ended";
    // A thread that ended by itself does not set the stopping flag; the script update below does.
    EXPECT_FALSE (processor->KisStopping());
    // After the update the new script can be read back, but the flag is set and no thread is
    // running, so the update alone does not start the script.
    processor->KupdateDriverScript ("return 1");
    EXPECT_EQ ("return 1", processor->KgetDriverScript());
    EXPECT_TRUE (processor->KisStopping());
    EXPECT_FALSE (processor->isThreadRunning());

    EXPECT_TRUE (manager.KunregisterDeviceDriver ("10.0.0.1", error));
    manager.KremoveListener (&listener);
}

TEST_F (LuaDeviceDriverRegistryTest, StoppingAProcessorClosesOneEndpointOfEachKindAndReleasesTheirNumbers)
{
    // Built without a manager, so that the processor can be stopped and then still be asked about
    // its endpoints.
    auto processor = std::make_unique<KLuaDeviceDriverProcessor> ("127.0.0.1", nullptr, nullptr, context);

    // Port 0 lets the system choose a free port; the real one is read back from the server further
    // down.
    const auto tcpServer = processor->KopenTCPServer (0);
    const auto tcpClient = processor->KopenTCPClient();
    // The datagram port is picked beforehand because the test later tries to bind the same number
    // itself.
    const int udpPort = KTest::KfindFreeUdpPort();
    const auto udpServer = processor->KopenUDPServer (udpPort);
    ASSERT_TRUE (processor->KopenUDPClient (0));
    EXPECT_FALSE (processor->KopenUDPClient (0)) << "one datagram client";
    const auto url = processor->KopenURLConnection();
    EXPECT_EQ ((std::vector<juce::uint32> { 1, 1, 1, 1 }), (std::vector<juce::uint32> { tcpServer, tcpClient, udpServer, url }));
    // One stream server, one stream client, one datagram server, one datagram client and one URL
    // connection. The refused second datagram client does not count.
    ASSERT_EQ (5, processor->KgetNumEndpoints());
    EXPECT_EQ (2u, processor->KopenTCPServer (0)) << "numbers count per kind";

    // Read while the server exists: after the stop its number leads to null and the port could no
    // longer be asked for.
    const int tcpPort = processor->KgetTCPServer (tcpServer)->KgetPort();
    ASSERT_NE (nullptr, processor->KgetUDPServer (udpServer));
    {
        // A second bind to the port must fail while the server holds it. The block ends this peer
        // before the processor is stopped.
        KTest::KUdpTestPeer taken (false, udpPort);
        EXPECT_FALSE (taken.KisBound()) << "the datagram server holds its port";
    }
    {
        // Shows that the port accepts connections now, which gives the failed connection after the
        // stop its meaning.
        KTest::KTcpTestPeer peer (tcpPort);
        EXPECT_TRUE (peer.KisConnected());
    }

    // Closes the endpoints but leaves the object usable: lookups answer null, and new endpoints
    // can be opened again below.
    processor->KstopProcessor();
    EXPECT_EQ (0, processor->KgetNumEndpoints());
    EXPECT_EQ (nullptr, processor->KgetTCPServer (tcpServer));
    EXPECT_EQ (nullptr, processor->KgetUDPClient());

    KTest::KTcpTestPeer refused (tcpPort);
    EXPECT_FALSE (refused.KisConnected()) << "the stream server no longer listens";
    // Getting the very port that could not be bound before proves that the stop released it.
    KTest::KUdpTestPeer rebound (false, udpPort);
    EXPECT_EQ (udpPort, rebound.KgetPort()) << "the datagram server let its port go";

    // Every number was given back.
    EXPECT_EQ ((std::vector<juce::uint32> { 1, 1, 1 }),
               (std::vector<juce::uint32> { processor->KopenTCPClient(), processor->KopenURLConnection(), processor->KopenTCPServer (0) }));

    // Deleting a processor that still holds endpoints stops them too.
    processor.reset();
}

TEST_F (LuaDeviceDriverRegistryTest, TimerWithoutPeriodStopsItself)
{
    // No timer period has been set. The callback and run are called directly on the test's thread,
    // so the outcome does not depend on a message loop or on thread timing.
    KLuaDeviceDriverProcessor processor ("10.0.0.1", nullptr, nullptr, context);
    processor.timerCallback();
    EXPECT_FALSE (processor.isTimerRunning());
    // Without a script this returns instead of blocking the test, and it leaves the stopping flag
    // unset.
    processor.run();
    EXPECT_FALSE (processor.KisStopping());
}
