/*
 * Exercises the proxies of the Calvoria device family against a recorded request layer, so that
 * commands, replies, ticks and definitions are tested without a device. A proxy is built around a
 * device record it then owns, and is given the fake requests and usually a clock the test moves. A
 * test runs a numeric command or calls a callback, then compares three things: the joined text of
 * the requests, the proxy's own state, and the letters of the messages it sent. Taking the letters
 * also empties the recorder, so tests take them between steps to tell one step's messages from the
 * next.
 */
#include "compiler/images/KCalvoriaPanelConfig.h"
#include "compiler/images/KKelvanNetworkConfig.h"
#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDeviceDefinitionTypes.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KKelvanFirmware.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KPembraControlDeviceProxy.h"
#include "proxies/tests/KCalvoriaRecordedRequests.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // The record comes back as a unique_ptr because the proxy or the factory that receives it
    // takes ownership. Tests that need it afterwards reach it through the proxy.
    std::unique_ptr<KCalvoriaDeviceID> calvoriaTestRecord()
    {
        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetDeviceID (0x0000A1B2C3D4ull);
        record->KsetName ("Lobby Unit");
        return record;
    }

    /** A firmware image of a kind and size, bytes i * 7 + 3. */
    class CalvoriaTestFirmware : public KKelvanFirmware
    {
    public:
        // The bytes wrap at 256: byte 5 is 5 * 7 + 3 = 38, byte 36 is 255 and byte 37 is 6. The
        // validation test relies on the 38. A size of 0 still gives a non-null buffer, so such an
        // image is distinct from a null firmware.
        CalvoriaTestFirmware (int kind, juce::uint32 size)
        {
            KsetFirmwareKind (kind);
            KFirmwareBlock block;
            block.data = std::make_unique<juce::uint8[]> (size);
            for (juce::uint32 i = 0; i < size; ++i)
                block.data[i] = (juce::uint8) (i * 7 + 3);
            block.size = size;
            // The block owns its bytes through a unique_ptr, so it can only be moved into the
            // image, not copied.
            KsetImage (std::move (block));
        }
    };

    // Callers often use the result as a temporary and pass its raw pointer on. That works because
    // the temporary lives to the end of the full expression, and a juce::var built from the
    // pointer holds a reference of its own.
    KKelvanFirmware::Ptr calvoriaTestFirmware (int kind, juce::uint32 size)
    {
        return KKelvanFirmware::Ptr (new CalvoriaTestFirmware (kind, size));
    }

    /** A family proxy whose requests are recorded and whose steady clock the test sets. */
    template <typename Proxy>
    class CalvoriaProxyWorld
    {
    public:
        // Members are initialised in declaration order, so the log, the requests and the clock
        // value already exist when the proxy is built.
        CalvoriaProxyWorld() : proxy (calvoriaTestRecord())
        {
            // Only a pointer to the recorder is handed over. The recorder is declared before the
            // proxy and so is destroyed after it.
            proxy.KsetRequests (&requests);
            // The lambda captures this world's address and reads the value anew on every call, so
            // a test moves time by changing now. The world must therefore stay where it was built.
            proxy.KsetSteadyClock ([this] { return now.load(); });
        }

        // The cast holds because the constructor always supplies a record of this class. With
        // another kind of record the dereference would be undefined.
        KCalvoriaDeviceID& record() { return *dynamic_cast<KCalvoriaDeviceID*> (proxy.KgetDeviceIDRecord()); }

        // Calls the command handler directly instead of queueing, so the result and the recorded
        // requests can be checked as soon as it returns.
        bool run (int code, const juce::Array<juce::var>& values = {})
        {
            return proxy.KperformRemoteCommand (code, values);
        }

        // The order of these members matters. The log comes first so that it also covers the
        // proxy's construction and destruction, and the action recorder comes last because it is
        // built from the proxy.
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KCalvoriaRecordedRequests requests;
        // Atomic because the clock may be read from the replier thread of the racing test while
        // the test thread is ticking.
        std::atomic<juce::int64> now { 1000000 };
        Proxy proxy;
        KTest::KActionRecorder actions { proxy };
    };

    // GoogleTest builds a new fixture for each test, so w starts fresh. Table tests that build a
    // world per row do so to keep one row's state out of the next.
    class CalvoriaDeviceProxyTest : public ::testing::Test
    {
    protected:
        CalvoriaProxyWorld<KCalvoriaDeviceProxy> w;
    };
}

TEST_F (CalvoriaDeviceProxyTest, RemoteCommandsByArgumentCountAndCode)
{
    KKelvanNetworkConfig::Ptr networkConfig (new KKelvanNetworkConfig());
    struct Case
    {
        // Shown by SCOPED_TRACE when a row fails, since the code and values alone would not tell
        // which row it was.
        const char* what;
        int code;
        // Both the number of arguments and the code decide whether a command is recognised: code 1
        // works with one string but is refused with three.
        juce::Array<juce::var> values;
        bool result;
        // The requests in the order they were made, joined with "; ". Empty means that nothing was
        // sent.
        std::string calls;
        const char* actions;
    };
    // A true result does not prove that anything was sent. Code 23 with a plain number returns
    // true without a request, while a firmware object of kind 4 returns false. The DNS row packs
    // its address with the first byte highest: 0xC0A80101 splits into C0, A8, 01, 01, which is
    // 192,168,1,1.
    const Case cases[] = {
        { "reset", 0, {}, true, "reset tcp+udp", "" },
        { "connection test", 9, {}, true, "cpuReply type 1 0x36 0 0", "g" },
        { "clear data", 16, {}, true, "cpu 0x49", "b" },
        { "name", 1, { "Stage Left" }, true, "name Stage Left", "" },
        { "flash on", 2, { true }, true, "action 0x0d on", "" },
        { "mute off", 3, { false }, true, "action 0x2a off", "" },
        { "password", 4, { "pw" }, true, "password pw", "" },
        { "ethernet without a configuration", 5, { 17 }, false, "", "" },
        { "ethernet", 5, { juce::var (networkConfig.get()) }, true, "ethernet", "" },
        { "online with one argument", 6, { 0 }, true, "", "b" },
        { "DNS", 26, { (int) 0xC0A80101u }, true, "dns 192,168,1,1", "" },
        { "time zone", 27, { juce::var ("UTC+1"), true }, true, "timeZone UTC+1 ntp; palidoRead", "" },
        { "firmware without an object", 23, { 5 }, true, "", "" },
        { "firmware of another kind", 23, { juce::var (calvoriaTestFirmware (4, 32).get()) }, false, "", "" },
        { "USB firmware of kind 2", 24, { juce::var (calvoriaTestFirmware (2, 32).get()) }, true, "", "" },
        { "USB firmware without an object", 24, { juce::var() }, true, "", "" },
        { "stop the UDP test", 12, {}, true, "", "h" },
        { "unknown code", 99, {}, false, "", "" },
        { "known code with too many arguments", 1, { "a", "b", "c" }, false, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CalvoriaProxyWorld<KCalvoriaDeviceProxy> world;
        EXPECT_EQ (c.result, world.run (c.code, c.values));
        EXPECT_EQ (c.calls, world.requests.Kjoined());
        EXPECT_EQ (juce::String (c.actions), world.actions.Ktake());
    }
}

TEST_F (CalvoriaDeviceProxyTest, StateAfterClearDataAndConnectionTest)
{
    // Entries match the first word of a recorded call. Code 16 goes out as "cpu" and code 9 as
    // "cpuReply", so both must be listed for both commands to fail.
    w.requests.failing = { "cpu", "cpuReply" };
    EXPECT_FALSE (w.run (16));
    EXPECT_EQ (3, w.proxy.KgetProxyState()); // cleared, whatever the reply
    EXPECT_FALSE (w.run (9));
    // The CPU command state is separate from the proxy state: it ends at 3 when the connection
    // test fails and at 2 when it succeeds.
    EXPECT_EQ (3, w.proxy.KgetCPUCommandState());

    w.requests.failing.clear();
    EXPECT_TRUE (w.run (9));
    EXPECT_EQ (2, w.proxy.KgetCPUCommandState());
}

TEST_F (CalvoriaDeviceProxyTest, FirmwareCommandChoosesTheLoaderByKind)
{
    // Only the first call is compared, because it already tells the loaders apart. Kinds 1 and 2
    // go on to a read-back and a run request, which the network upgrade tests cover.
    struct Case { int kind; juce::uint32 size; std::string firstCall; };
    const Case cases[] = {
        { 1, 600, "load 0x24" },
        { 2, 600, "load 0x24" },
        { 3, 600, "package AndroidApp.zip 600" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        CalvoriaProxyWorld<KCalvoriaDeviceProxy> world;
        EXPECT_TRUE (world.run (23, { juce::var (calvoriaTestFirmware (c.kind, c.size).get()) }));
        ASSERT_FALSE (world.requests.calls.empty());
        EXPECT_EQ (c.firstCall, world.requests.calls.front());
        // Still set after the command has returned, for the package loader as well as the network
        // one.
        EXPECT_TRUE (world.proxy.KisFirmwareUpgrading());
    }
}

TEST_F (CalvoriaDeviceProxyTest, StatisticsRepliesFallInTheirReplyTimeBuckets)
{
    // The upper bounds are inclusive: 1 ms still belongs to bucket 0 and 2 ms to bucket 1, 5 ms
    // shares bucket 3 with 4 ms, and 2000 ms is the last value in bucket 11. Anything longer lands
    // in bucket 12.
    struct Case { juce::int64 elapsedMs; size_t bucket; };
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 4, 3 }, { 5, 3 }, { 2000, 11 }, { 2001, 12 }, { 5000, 12 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.elapsedMs);
        CalvoriaProxyWorld<KCalvoriaDeviceProxy> world;
        ASSERT_TRUE (world.run (11, { "eth0" }));
        EXPECT_EQ ("udpVia eth0 type 1 0x37 0 0", world.requests.Kjoined());
        // Takes the message sent at the start of the test, so that the check at the end sees the
        // reply's message alone.
        EXPECT_EQ ("h", world.actions.Ktake());

        // Time moves only between the send and the reply, so the proxy measures exactly elapsedMs.
        world.now += c.elapsedMs;
        world.proxy.KUdpTestResponseReceived();

        const auto buckets = world.proxy.KgetUdpTestBuckets();
        // Checks all the buckets, not just the expected one, so that a reply counted twice or in
        // two places is noticed.
        for (size_t i = 0; i < buckets.size(); ++i)
            EXPECT_EQ (i == c.bucket ? 1u : 0u, buckets[i]) << "bucket " << i;
        EXPECT_EQ (1u, world.proxy.KgetUdpTestReplyCount());
        // -1 means that no reply is awaited, whereas 0 means a message has just gone out.
        EXPECT_EQ (-1, world.proxy.KgetUdpTestPending());
        EXPECT_EQ ("h", world.actions.Ktake());
    }
}

// KsetSteadyClock is left uncalled on purpose here, so the proxy measures with its own clock
// rather than the one a world would install.
TEST_F (CalvoriaDeviceProxyTest, ReplyTimesDoNotFollowTheWallClock)
{
    // The real steady clock: a reply at once counts in the first buckets, never as lost.
    KCalvoriaDeviceProxy proxy (calvoriaTestRecord());
    KTest::KCalvoriaRecordedRequests requests;
    proxy.KsetRequests (&requests);
    ASSERT_TRUE (proxy.KperformRemoteCommand (11, { "eth0" }));
    proxy.KUdpTestResponseReceived();
    // Bucket 12 takes replies slower than 2000 ms and lost messages alike, so zero here shows that
    // the reply was neither.
    EXPECT_EQ (0u, proxy.KgetUdpTestBuckets()[12]);
    EXPECT_EQ (1u, proxy.KgetUdpTestReplyCount());
}

TEST_F (CalvoriaDeviceProxyTest, StatisticsTestCountsALostMessageOnItsFifthTickAndSendsTheNext)
{
    // The unit was never set online. Unlike the single test, a statistic starts and keeps sending
    // when its ticks are called directly on an offline proxy.
    ASSERT_TRUE (w.run (11, { "eth0" }));
    w.actions.Ktake();

    for (int tick = 1; tick <= 4; ++tick)
    {
        w.proxy.KnetworkTimerCallback();
        // While a message waits, the pending value counts the ticks since it was sent.
        EXPECT_EQ (tick, w.proxy.KgetUdpTestPending());
    }
    EXPECT_EQ ("", w.actions.Ktake());
    EXPECT_EQ (1u, w.proxy.KgetUdpTestSentCount());

    w.proxy.KnetworkTimerCallback(); // fifth tick
    EXPECT_EQ (1u, w.proxy.KgetUdpTestFailedCount());
    // A lost message enters the histogram too, in the last bucket, which keeps the sum of the
    // buckets equal to replies plus failures.
    EXPECT_EQ (1u, w.proxy.KgetUdpTestBuckets()[12]);
    EXPECT_EQ (2u, w.proxy.KgetUdpTestSentCount()); // the next one went out in the same tick
    EXPECT_EQ (0, w.proxy.KgetUdpTestPending());
    EXPECT_EQ ("h", w.actions.Ktake());

    // Answered: the next tick sends the one after it.
    w.proxy.KUdpTestResponseReceived();
    w.actions.Ktake();
    w.proxy.KUdpTestResponseReceived(); // stray: nothing pending
    // The count is still 1 after two calls: a reply is counted only while a message is pending,
    // and a stray one sends no message to the screens either.
    EXPECT_EQ (1u, w.proxy.KgetUdpTestReplyCount());
    EXPECT_EQ ("", w.actions.Ktake());

    // With nothing pending, the tick goes straight to sending the third message instead of waiting
    // for a fifth tick.
    w.proxy.KnetworkTimerCallback();
    EXPECT_EQ (3u, w.proxy.KgetUdpTestSentCount());

    EXPECT_TRUE (w.run (12));
    EXPECT_FALSE (w.proxy.KisUdpTestRepeating());
    EXPECT_EQ (0, w.proxy.KgetUdpTestState());
    // A tick after the stop must not send again, so the sent count stays at 3.
    w.proxy.KnetworkTimerCallback();
    EXPECT_EQ (3u, w.proxy.KgetUdpTestSentCount());
}

TEST_F (CalvoriaDeviceProxyTest, RepliesRacingTheTicksAreCountedOnce)
{
    // Replies on another thread while the ticks time messages out: every message sent ends
    // as one reply or one loss, never both, and the histogram holds each exactly once.
    ASSERT_TRUE (w.run (11, { "eth0" }));
    std::atomic<bool> stop { false };
    // The thread captures locals by reference and must be joined before they go away. Keep ASSERT
    // macros out of the stretch up to the join: they return from the test, and destroying a
    // joinable thread terminates the process.
    std::thread replier ([&] {
        while (! stop.load())
            w.proxy.KUdpTestResponseReceived();
    });
    for (int tick = 0; tick < 3000; ++tick)
        w.proxy.KnetworkTimerCallback();
    // Must come before the join, as the replier loops until it sees the flag.
    stop = true;
    replier.join();

    const auto buckets = w.proxy.KgetUdpTestBuckets();
    juce::uint32 counted = 0;
    for (auto b : buckets)
        counted += b;
    // Read after the join, when nothing changes the counters any more, so the three figures belong
    // together.
    const auto ended = w.proxy.KgetUdpTestReplyCount() + w.proxy.KgetUdpTestFailedCount();
    EXPECT_EQ (ended, counted);
    EXPECT_LE (ended, w.proxy.KgetUdpTestSentCount());
    // At most one message can still be waiting when the ticks stop, so the sent count is either
    // equal to the ended count or one higher.
    EXPECT_GE (ended + 1, w.proxy.KgetUdpTestSentCount());
    w.actions.Ktake();
}

TEST_F (CalvoriaDeviceProxyTest, SingleTestFailsOnTheSixtySecondTickWithoutAReply)
{
    // Ticks reach only an online unit, which is seen meanwhile (its countdown reloaded, with
    // no network timer of the process joined) but does not answer the test.
    w.proxy.KsetOnlineFlag (true);
    // Takes whatever message going online caused, so that the "h" below can only come from the
    // test itself.
    w.actions.Ktake();
    ASSERT_TRUE (w.run (10));
    EXPECT_EQ ("udpAll type 1 0x37 0 0", w.requests.Kjoined());
    EXPECT_EQ ("h", w.actions.Ktake());

    // The countdown is reloaded before the tick, not after. If it ran out, the unit would go
    // offline and end the test by that path instead of by the time-out under test.
    const auto beatAndTick = [this] {
        w.proxy.KextendOfflineTolerance();
        w.proxy.KnetworkTimerCallback();
    };
    // Sixty-one ticks leave the test waiting in state 1, and the next one fails it. A statistic
    // gives up on a message after only five.
    for (int tick = 1; tick <= 61; ++tick)
        beatAndTick();
    EXPECT_EQ (1, w.proxy.KgetUdpTestState());
    EXPECT_EQ ("", w.actions.Ktake());

    beatAndTick();
    EXPECT_EQ (3, w.proxy.KgetUdpTestState());
    EXPECT_EQ (-1, w.proxy.KgetUdpTestPending());
    EXPECT_EQ ("h", w.actions.Ktake());
    EXPECT_EQ (1u, w.proxy.KgetUdpTestSentCount()); // a single test sends once

    // A reply to a single test ends it in state 2.
    ASSERT_TRUE (w.run (10));
    // The test was started again from the failed state, so this also shows that a time-out does
    // not block a later run.
    w.proxy.KUdpTestResponseReceived();
    EXPECT_EQ (2, w.proxy.KgetUdpTestState());
}

// An offline proxy gets no ticks, which time the test: a single test started on a unit that
// is already offline ends failed at once, with the time-out's state, and the screens hear of
// it; before, it showed the test in progress until the unit came back.
TEST_F (CalvoriaDeviceProxyTest, ASingleTestOnAnOfflineUnitFailsAtOnce)
{
    // A new proxy starts offline, which is the condition this test depends on.
    ASSERT_FALSE (w.proxy.KisOnline());
    // The command still returns true, as it was carried out; the failure shows only in the test
    // state. With no UDP client the same command returns false.
    EXPECT_TRUE (w.run (10));
    EXPECT_EQ (3, w.proxy.KgetUdpTestState());
    EXPECT_EQ (-1, w.proxy.KgetUdpTestPending()) << "no reply is awaited";
    EXPECT_EQ ("h", w.actions.Ktake());

    // A tick that still came (the unit went offline as it was sent) changes nothing.
    w.proxy.KnetworkTimerCallback();
    EXPECT_EQ (3, w.proxy.KgetUdpTestState());
    EXPECT_EQ ("", w.actions.Ktake());

    // Back online, the test waits for its reply again.
    w.proxy.KsetOnlineFlag (true);
    EXPECT_TRUE (w.run (10));
    EXPECT_EQ (1, w.proxy.KgetUdpTestState());
    EXPECT_EQ (0, w.proxy.KgetUdpTestPending());
}

// A single test still waiting when its unit goes offline ends failed at once. A reply that
// came first stands, and a running statistic is left to its stop button.
TEST_F (CalvoriaDeviceProxyTest, AUnitGoingOfflineEndsTheSingleTestThatWaitsForIt)
{
    struct Case
    {
        const char* what;
        // The code is stored as the first element and the rest are its arguments, so {11, "eth0"}
        // becomes code 11 with the one value "eth0".
        juce::Array<juce::var> command; // the UDP test's command code and argument
        bool repliedFirst;
        int stateAfter;
    };
    const Case cases[] = {
        { "a single test waiting for its reply", { 10 }, false, 3 },
        { "a single test already answered", { 10 }, true, 2 },
        { "a running statistic", { 11, "eth0" }, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // All rows share the fixture's proxy, and the row before left it offline, so the online
        // flag is set again each time.
        w.proxy.KsetOnlineFlag (true);
        // A copy, because the table is const and the next line removes the code from the front,
        // leaving just the arguments.
        auto values = c.command;
        const int code = values.removeAndReturn (0);
        ASSERT_TRUE (w.run (code, values));
        if (c.repliedFirst)
            w.proxy.KUdpTestResponseReceived();
        // Clears the messages of going online, starting and replying, so that an "h" found below
        // comes from going offline.
        w.actions.Ktake();

        w.proxy.KsetDeviceOnlineStatus (false);
        EXPECT_EQ (c.stateAfter, w.proxy.KgetUdpTestState());
        // Looks only for the letter "h" rather than comparing the whole text, as other messages
        // may accompany the change of status.
        EXPECT_EQ (c.stateAfter == 3, w.actions.Ktake().containsChar ('h')) << "the screens hear of the end";
        if (code == 11)
        {
            EXPECT_EQ (0, w.proxy.KgetUdpTestPending()) << "the statistic's message still waits";
            EXPECT_EQ (0u, w.proxy.KgetUdpTestFailedCount());
            // The statistic survives going offline, so it has to be stopped here or it would still
            // be running when the test ends.
            EXPECT_TRUE (w.run (12));
        }
        // Going offline queued the offline work on a processor.
        ASSERT_TRUE (w.proxy.KwaitForCommandsToEnd (20000));
        // Taken after the queued work has finished, so that its late messages cannot be mistaken
        // for those of the next row.
        w.actions.Ktake();
    }
}

TEST_F (CalvoriaDeviceProxyTest, UdpTestWithoutAClientFails)
{
    // Without a client the command is refused before any request is made, hence the empty call
    // list below. A client whose send fails is treated differently, as the second half shows.
    w.requests.udpClient = false;
    EXPECT_FALSE (w.run (10));
    EXPECT_EQ (3, w.proxy.KgetUdpTestState());
    EXPECT_EQ (-1, w.proxy.KgetUdpTestPending());
    EXPECT_TRUE (w.requests.calls.empty());
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaService->KperformUdpTest: UDP Client not available. Send Aborted!"));

    // A failed send only logs: the message counts as sent and awaits its reply.
    w.proxy.KsetOnlineFlag (true);
    // The unit has to be online for this half: offline, the test would end at once with pending at
    // -1 and never show the wait for a reply.
    w.requests.udpClient = true;
    w.requests.failing = { "udpAll" };
    EXPECT_TRUE (w.run (10));
    EXPECT_EQ (0, w.proxy.KgetUdpTestPending());
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaService->KperformUdpTest: Error writing UDP message to remote"));
}

TEST_F (CalvoriaDeviceProxyTest, FirmwareStateAgainstTheDefinition)
{
    // The newest version comes from the model's CPU_FW and the other from the device record. 2.1.0
    // against 2.0.5 sets only 0x4, and 3.0.0 against 2.9.9 only 0x8. A device without a version
    // counts as a major step behind, while a definition without one sets neither flag.
    struct Case { const char* newest; const char* device; bool newer; bool newerMajor; };
    const Case cases[] = {
        { "2.1.0", "2.0.5", true, false },
        { "3.0.0", "2.9.9", false, true },
        { "2.1.0", "", false, true },
        { "", "2.0.5", false, false },
        { "2.0.5", "2.0.5", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "newest " << c.newest << " device " << c.device);
        // BOOT_ID 0x7A01 is the one value this model shares with the device element further down,
        // which has to resolve to this model for its firmware version to be found.
        const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KELVAN>\r\n"
                                     "<KELVAN_HEADER XML_TYPE=\"4\"></KELVAN_HEADER>\r\n<LIBRARY>\r\n"
                                     "<DEFINITION ID=\"249001\" NAME=\"MODEL_CAL_TEST\" DESC=\"Model\" CAT1=\"HIDDEN\" CAT2=\"MODEL\" CPU_FW=\""
                                     + std::string (c.newest) + "\" BOOT_ID=\"0x7A01\" PROXY_ID=\"300001\" NV_GUI=\"410077\"></DEFINITION>\r\n"
                                     "</LIBRARY>\r\n</KELVAN>\r\n";
        // The lookup is process-wide and captures the local document by reference, so it must be
        // removed before the document goes out of scope.
        KUtility::KsetDefinitionDocumentLookup ([&document] (const char* name) -> KDefinitionDocumentBytes {
            if (std::string (name) != "CalvoriaProxyModels_xml")
                return {};
            // The length includes the terminating zero, hence the + 1.
            return { document.c_str(), document.size() + 1 };
        });
        KDefinitionLibraryManager manager;
        const bool loaded = manager.KgetLibrary (K_LIBRARY_DEVICE_MODEL).KloadLibraryXML ("CalvoriaProxyModels_xml");
        // Reset before the ASSERT below: if loading failed, the early return would otherwise leave
        // the lookup pointing at a destroyed string.
        KUtility::KsetDefinitionDocumentLookup ({});
        ASSERT_TRUE (loaded);

        auto deviceElement = juce::parseXML ("<DEFINITION ID=\"709001\" NAME=\"CAL_TEST\" DESC=\"Calvoria test unit\""
                                             " MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7A01\" BASE_NAME=\"CALT\"/>");
        // The definition is given a pointer to the manager, which is declared earlier and so
        // outlives it. The world below is declared later still, so its proxy goes before the
        // definition it refers to.
        KPembraDeviceDefinition definition (&manager);
        ASSERT_GT (definition.KloadXML (deviceElement.get()), 0);
        ASSERT_NE (nullptr, definition.KgetDeviceModel());

        CalvoriaProxyWorld<KCalvoriaDeviceProxy> world;
        world.record().KsetVersion (c.device);
        // Both version flags start out set, so a row that expects one clear proves that the check
        // removes it. 0x1 is set as well, to show that unrelated flags are left alone.
        world.record().KsetStatusFlags (0x4 | 0x8 | 0x1, true);
        // Setting the definition is what triggers the comparison, so the version and the flags
        // must already be in the record.
        world.proxy.KsetDeviceDefinitionCache (&definition);

        const auto flags = world.proxy.KgetDeviceStatusFlags();
        EXPECT_EQ (c.newer, (flags & 0x4) != 0);
        EXPECT_EQ (c.newerMajor, (flags & 0x8) != 0);
        EXPECT_EQ (0x1u, flags & 0x1);
        // Two messages come in every row, even in those where one of the two flags keeps the value
        // it started with.
        EXPECT_EQ ("ff", world.actions.Ktake());

        // The three answers come from different places: the name from the device's DESC, the view
        // from the model's NV_GUI and the base name from the device's BASE_NAME.
        EXPECT_EQ ("Calvoria test unit", world.proxy.KgetModelName());
        EXPECT_EQ (410077, world.proxy.KgetViewObjectID());
        EXPECT_EQ ("CALT", world.proxy.kgetBaseName());
    }
}

TEST_F (CalvoriaDeviceProxyTest, AnswersWithoutADefinitionOrARecordOfTheFamily)
{
    w.record().KsetModelName ("CV-8");
    EXPECT_EQ ("CV-8", w.proxy.KgetModelName());
    // 410000 is the fallback when no definition is set.
    EXPECT_EQ (410000, w.proxy.KgetViewObjectID());
    EXPECT_EQ ("", w.proxy.kgetBaseName());
    w.proxy.kcheckFirmwareUpgradeState();
    EXPECT_EQ ("", w.actions.Ktake());

    // A record of the base class lacks the family's fields. The readers must then give empty or
    // false answers, and the commands must refuse before sending anything.
    KCalvoriaDeviceProxy other (std::make_unique<KDeviceID>());
    KTest::KCalvoriaRecordedRequests requests;
    other.KsetRequests (&requests);
    EXPECT_EQ ("", other.KgetVersionText());
    EXPECT_FALSE (other.KgetDNSIP().has_value());
    EXPECT_FALSE (other.KisNTPEnabled());
    EXPECT_FALSE (other.KsetLocalPassword ("x", true));
    // These codes take no argument and succeed on a family record, so here their refusal is due to
    // the record alone.
    for (int code : { 0, 16, 25 })
        EXPECT_FALSE (other.KperformRemoteCommand (code, {})) << code;
    EXPECT_FALSE (other.KperformRemoteCommand (26, { 1 }));
    EXPECT_FALSE (other.KperformRemoteCommand (27, { juce::var ("UTC"), false }));
    EXPECT_TRUE (requests.calls.empty());
}

TEST_F (CalvoriaDeviceProxyTest, VersionTextAndRecordReaders)
{
    auto& r = w.record();
    r.KsetVersion ("4.2.1");
    r.KsetAnalogInfo ({ 7, 12 });
    r.KsetPanelInfo ({ 3, 250 });
    EXPECT_EQ ("Digital(4.2.1) Analog(7:12) Panel(3:250)", w.proxy.KgetVersionText());

    r.KsetDanteIP2 ({ 10, 0, 0, 9 });
    r.KsetDanteDHCP1 (1);
    r.KsetDanteDHCP2 (0);
    r.KsetPassword ("devpw");
    ASSERT_TRUE (w.proxy.KgetDanteIP2().has_value());
    EXPECT_EQ ((KIPv4Bytes { 10, 0, 0, 9 }), *w.proxy.KgetDanteIP2());
    EXPECT_TRUE (w.proxy.KisDanteDHCP1());
    EXPECT_FALSE (w.proxy.KisDanteDHCP2());
    // This address was never stored in the record, and the reader reports that as no value rather
    // than as zeros.
    EXPECT_FALSE (w.proxy.KgetDanteMAC1().has_value());
    EXPECT_TRUE (w.proxy.KisDevicePasswordSet());
    EXPECT_EQ ("devpw", w.proxy.KgetDevicePassword());
}

TEST_F (CalvoriaDeviceProxyTest, TimeZoneIsReadBackAndAnnouncedOnlyWhenChanged)
{
    // What the fake device answers when its settings are read back after the command.
    w.requests.palidoDNS = { 8, 8, 4, 4 };
    w.requests.palidoZone = "UTC+1";
    w.requests.palidoNTP = true;
    EXPECT_TRUE (w.run (27, { juce::var ("UTC+1"), true }));
    // The command carried no DNS address. The record takes it from the read-back, which covers
    // more than the zone that was sent.
    EXPECT_EQ ((KIPv4Bytes { 8, 8, 4, 4 }), w.record().KgetDNSAddress());
    EXPECT_EQ ("UTC+1", w.record().KgetTimeZone());
    EXPECT_TRUE (w.record().KgetNTP());
    EXPECT_EQ ("k", w.actions.Ktake());

    EXPECT_TRUE (w.run (27, { juce::var ("UTC+1"), true }));
    // The same values were sent and read back again, so the record did not change and nothing is
    // announced.
    EXPECT_EQ ("", w.actions.Ktake());

    w.requests.failing = { "timeZone" };
    // Drops the requests of the two earlier runs so that the comparison below sees only the
    // refused one.
    w.requests.calls.clear();
    EXPECT_FALSE (w.run (27, { juce::var ("UTC+2"), false }));
    EXPECT_EQ ("timeZone UTC+2 no-ntp", w.requests.Kjoined()); // no read-back after a refusal
}

TEST_F (CalvoriaDeviceProxyTest, ClockSyncWritesTheClockFlags)
{
    // A clock far from the present, so the outcome does not depend on when the test runs.
    w.requests.deviceClock = "2001-01-01 00:00:00";
    EXPECT_TRUE (w.run (25));
    EXPECT_EQ ("clockLoad; clockRead", w.requests.Kjoined());
    // The mask 0x12 picks out bits 0x2 and 0x10: the first must be set and the second clear.
    EXPECT_EQ (0x2u, w.proxy.KgetDeviceStatusFlags() & 0x12);
    EXPECT_EQ ("ff", w.actions.Ktake());

    w.requests.failing = { "clockRead" };
    // Clears the low eight flags directly in the record, which sends no message, so the empty
    // check below concerns only the failed command.
    w.record().KsetStatusFlags (0xFF, false);
    EXPECT_FALSE (w.run (25));
    EXPECT_EQ ("", w.actions.Ktake());
}

TEST_F (CalvoriaDeviceProxyTest, NetworkUpgradeLoadsReadsBackAndRuns)
{
    // Kind 2 differs from kind 1 in two ways: its chunks are 4096 bytes instead of 512, and its
    // read-back carries flag 1.
    struct Case { int kind; int chunk; juce::uint8 readFlag; };
    for (const auto& c : { Case { 1, 512, 0 }, Case { 2, 4096, 1 } })
    {
        SCOPED_TRACE (c.kind);
        CalvoriaProxyWorld<KCalvoriaDeviceProxy> world;
        // 5000 is a multiple of neither chunk size: nine chunks of 512 leave 392 bytes over, and
        // one of 4096 leaves 904. The Ptr keeps the image alive while the raw pointer is in use.
        auto firmware = calvoriaTestFirmware (c.kind, 5000);
        EXPECT_TRUE (world.proxy.kloadDeviceFirmware (firmware.get()));
        // The run request comes last, after the image has been read back and compared, so a
        // damaged image is not started.
        EXPECT_EQ ("load 0x24; read 0x23; noReply type 1 0x29 0 0", world.requests.Kjoined());

        ASSERT_EQ (2u, world.requests.transfers.size());
        const auto& load = world.requests.transfers[0];
        const auto& read = world.requests.transfers[1];
        EXPECT_EQ (1, load.sequenceType);
        EXPECT_EQ (0x22, load.beginCode);
        EXPECT_EQ (0x21, read.beginCode);
        // Everything but the begin code and the flag must agree between the load and the
        // read-back, so both go through the same checks.
        for (const auto* t : { &load, &read })
        {
            EXPECT_EQ (0x25, t->endCode);
            EXPECT_EQ (c.chunk, t->chunk);
            EXPECT_EQ (c.chunk, t->messageSegment);
            EXPECT_EQ (1, t->payloadType);
            EXPECT_EQ (0, t->second);
            EXPECT_EQ (0, t->third);
            EXPECT_EQ (623, t->fileType);
            EXPECT_EQ (5000u, t->size);
        }
        EXPECT_EQ (0, load.flag);
        EXPECT_EQ (c.readFlag, read.flag);

        EXPECT_TRUE (world.record().KgetUpgrading());
        // Loading is over once the run request is sent, yet the record stays marked as upgrading.
        EXPECT_FALSE (world.proxy.KisLoadingInProgress());
        EXPECT_EQ ("j", world.actions.Ktake());
    }
}

TEST_F (CalvoriaDeviceProxyTest, NetworkUpgradeStopsAtTheFirstFailure)
{
    // corruptAt is the index of the byte to falsify in the read-back, or -1 for none. Byte 5 of
    // the image is 5 * 7 + 3 = 38 and comes back as 39, the two numbers in the expected log line.
    struct Case { const char* what; const char* failing; int corruptAt; bool tcpClient; std::string calls; const char* line; };
    const Case cases[] = {
        { "load refused", "load", -1, true, "load 0x24", "KCalvoriaDeviceProxy::kloadDeviceFirmware: error loading device firmware!" },
        { "read refused", "read", -1, true, "load 0x24; read 0x23", "KCalvoriaDeviceProxy::kloadDeviceFirmware: error loading device firmware!" },
        { "byte 5 differs", "", 5, true, "load 0x24; read 0x23",
          "KCalvoriaDeviceProxy::kloadDeviceFirmware: Validation error at positoin :5 value:38 device value:39" },
        { "run refused", "noReply", -1, true, "load 0x24; read 0x23; noReply type 1 0x29 0 0",
          "KCalvoriaDeviceProxy::kloadDeviceFirmware: error sending upgrade run command!" },
        { "no TCP client", "", -1, false, "load 0x24; read 0x23",
          "KCalvoriaService->KsendDeviceFirmwareUpgradeRunRequest: Error sending firmware upgrade run command to device" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CalvoriaProxyWorld<KCalvoriaDeviceProxy> world;
        // An empty name means that no request is to fail, so the list is left empty for those
        // rows.
        if (*c.failing != 0)
            world.requests.failing = { c.failing };
        world.requests.corruptReadAt = c.corruptAt;
        world.requests.tcpClient = c.tcpClient;

        EXPECT_FALSE (world.proxy.kloadDeviceFirmware (calvoriaTestFirmware (1, 64).get()));
        EXPECT_EQ (c.calls, world.requests.Kjoined());
        EXPECT_TRUE (world.log.Kcontains (c.line)) << world.log.KgetText();
        // The upgrading mark is set only after a complete success, so a failure at whichever step
        // leaves the record as it was and announces nothing.
        EXPECT_FALSE (world.record().KgetUpgrading());
        EXPECT_FALSE (world.proxy.KisLoadingInProgress());
        EXPECT_EQ ("", world.actions.Ktake());
    }

    // A null firmware and an empty image are both refused before the first request, with separate
    // log lines.
    CalvoriaProxyWorld<KCalvoriaDeviceProxy> world;
    EXPECT_FALSE (world.proxy.kloadDeviceFirmware (nullptr));
    EXPECT_FALSE (world.proxy.kloadDeviceFirmware (calvoriaTestFirmware (1, 0).get()));
    EXPECT_TRUE (world.log.Kcontains ("KCalvoriaDeviceProxy::kloadDeviceFirmware: Null firmware data passed in!"));
    EXPECT_TRUE (world.log.Kcontains ("KCalvoriaDeviceProxy::kloadDeviceFirmware: Invalid buffer size!"));
    EXPECT_TRUE (world.requests.calls.empty());
}

TEST_F (CalvoriaDeviceProxyTest, PanelPackageSizeLimits)
{
    // Both limits are inclusive: 14 and 40000000 bytes are sent, while one byte less or more is
    // refused with a log line and no request.
    struct Case { juce::uint32 size; bool sent; };
    for (const auto& c : { Case { 13, false }, Case { 14, true }, Case { 40000000, true }, Case { 40000001, false } })
    {
        SCOPED_TRACE (c.size);
        CalvoriaProxyWorld<KCalvoriaDeviceProxy> world;
        EXPECT_EQ (c.sent, world.proxy.kloadPanelPackageFirmware (calvoriaTestFirmware (3, c.size).get()));
        EXPECT_EQ (c.sent ? "package AndroidApp.zip " + std::to_string (c.size) : std::string(), world.requests.Kjoined());
        EXPECT_EQ (! c.sent, world.log.Kcontains ("KCalvoriaDeviceProxy::kloadPanelPackageFirmware: Invalid buffer size!"));
        EXPECT_EQ (c.sent, world.record().KgetUpgrading());
        EXPECT_EQ ("", world.actions.Ktake()); // no message for a package
    }
}

TEST_F (CalvoriaDeviceProxyTest, UpgradingFlagOfAReceivedRecordIsAnnounced)
{
    KCalvoriaDeviceID received;
    // The received record starts as a copy of the proxy's own, so the upgrading flag is the
    // difference that the update finds.
    received.KcopyFrom (w.record(), false);
    received.KsetUpgrading (true);
    EXPECT_TRUE (w.proxy.KupdateDeviceID (received));
    EXPECT_TRUE (w.actions.Ktake().contains ("j"));

    // The flag was taken over the first time, so an identical record changes nothing: the result
    // is false and "j" is not sent again.
    EXPECT_FALSE (w.proxy.KupdateDeviceID (received));
    EXPECT_FALSE (w.actions.Ktake().contains ("j"));
}

namespace
{
    /** A family proxy whose queued commands are recorded and started or refused. */
    class CalvoriaQueueingProxy : public KCalvoriaDeviceProxy
    {
    public:
        CalvoriaQueueingProxy() : KCalvoriaDeviceProxy (calvoriaTestRecord()) {}

        // Replaces the queue: the command is noted but not run, and the return value tells the
        // caller whether it was started.
        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            queued.push_back ({ mode, code, values.isEmpty() ? nullptr : values.getReference (0).getObject() });
            return started;
        }

        // The object pointer is not owned. It stays valid only as long as the test holds the
        // firmware, and is null when the command had no arguments or its first one is not an
        // object.
        struct Queued { int mode; int code; juce::ReferenceCountedObject* object; };
        std::vector<Queued> queued;
        bool started = true;
    };
}

TEST_F (CalvoriaDeviceProxyTest, FirmwareLoadRequestsQueueTheirCommand)
{
    CalvoriaQueueingProxy proxy;
    auto firmware = calvoriaTestFirmware (1, 16);
    // Preset so that the test can tell an untouched error text from one that was written.
    juce::String error ("kept");

    // A null firmware is refused without queueing and without an error text, unlike a command that
    // the queue refuses.
    EXPECT_FALSE (proxy.KrequestFirmwareLoad (nullptr, error));
    EXPECT_FALSE (proxy.KrequestUSBFirmwareLoad (nullptr, error));
    EXPECT_EQ ("kept", error);
    EXPECT_TRUE (proxy.queued.empty());

    EXPECT_TRUE (proxy.KrequestFirmwareLoad (firmware.get(), error));
    EXPECT_TRUE (proxy.KrequestUSBFirmwareLoad (firmware.get(), error));
    EXPECT_EQ ("kept", error);
    ASSERT_EQ (2u, proxy.queued.size());
    EXPECT_EQ (0, proxy.queued[0].mode);
    EXPECT_EQ (23, proxy.queued[0].code);
    EXPECT_EQ (24, proxy.queued[1].code);
    // The very same object must be queued, not a copy of the image.
    EXPECT_EQ (firmware.get(), proxy.queued[1].object);

    proxy.started = false;
    EXPECT_FALSE (proxy.KrequestFirmwareLoad (firmware.get(), error));
    EXPECT_EQ ("Error loading in Firmware File. Abort.", error);
}

//==============================================================================

namespace
{
    class PembraControlProxyTest : public ::testing::Test
    {
    protected:
        KCalvoriaPanelConfig::Ptr makeConfig()
        {
            KCalvoriaPanelConfig::Ptr config (new KCalvoriaPanelConfig());
            // The configuration carries the ID of the proxy under test, and cacheFile builds its
            // name from that same ID.
            config->KsetDeviceID (w.proxy.KgetDeviceID64());
            auto* data = config->KallocateDataBuffer (5);
            // Five bytes are the four characters of the tag and the line feed; the string's
            // terminating zero is not copied.
            std::memcpy (data, "<P/>\n", 5);
            return config;
        }

        // The path lies in the application data folder supplied by the log capture, so it has to
        // be asked of that object.
        juce::File cacheFile() const
        {
            return w.log.KgetAppData().KgetAppDataFolder().getChildFile (juce::String (w.proxy.KgetDeviceID64()) + "_Panel.xml");
        }

        CalvoriaProxyWorld<KPembraControlDeviceProxy> w;
    };
}

TEST_F (PembraControlProxyTest, PanelConfigurationGoesUpThenCacheNameAndReset)
{
    EXPECT_TRUE (w.run (19, { juce::var (makeConfig().get()), juce::var ("Control Room") }));
    // The reset comes last and over TCP only, whereas the plain reset command, code 0, uses both
    // TCP and UDP.
    EXPECT_EQ ("panelConfig ControlPanelConfig.xml 5; name Control Room; reset tcp", w.requests.Kjoined());
    EXPECT_TRUE (cacheFile().existsAsFile());
    EXPECT_EQ (1, w.proxy.KgetProxyState());
    EXPECT_EQ ("b", w.actions.Ktake());
}

TEST_F (PembraControlProxyTest, ARefusedStepEndsTheUploadInStateTwo)
{
    // The cache file is written between the upload and the naming. A refused upload therefore
    // leaves no file, while a refused name or reset leaves one behind.
    struct Case { const char* failing; std::string calls; bool cached; const char* line; };
    const Case cases[] = {
        { "panelConfig", "panelConfig ControlPanelConfig.xml 5", false,
          "KPembraControlDeviceProxy::kloadDevicePanelConfig: error updating device Panel Config!" },
        { "name", "panelConfig ControlPanelConfig.xml 5; name Control Room", true,
          "KPembraControlDeviceProxy::kloadDevicePanelConfig: error setting device name!" },
        { "reset", "panelConfig ControlPanelConfig.xml 5; name Control Room; reset tcp", true,
          "KPembraControlDeviceProxy::kloadDevicePanelConfig: error remote reset device!" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.failing);
        CalvoriaProxyWorld<KPembraControlDeviceProxy> world;
        world.requests.failing = { c.failing };
        KCalvoriaPanelConfig::Ptr config (new KCalvoriaPanelConfig());
        config->KsetDeviceID (world.proxy.KgetDeviceID64());
        std::memcpy (config->KallocateDataBuffer (5), "<P/>\n", 5);

        EXPECT_FALSE (world.run (19, { juce::var (config.get()), juce::var ("Control Room") }));
        EXPECT_EQ (c.calls, world.requests.Kjoined());
        EXPECT_EQ (2, world.proxy.KgetProxyState());
        EXPECT_TRUE (world.log.Kcontains (c.line));
        const auto file = world.log.KgetAppData().KgetAppDataFolder().getChildFile (juce::String (world.proxy.KgetDeviceID64()) + "_Panel.xml");
        EXPECT_EQ (c.cached, file.existsAsFile());
    }
}

TEST_F (PembraControlProxyTest, CommandNineteenWithoutAConfigurationChangesNothing)
{
    KKelvanNetworkConfig::Ptr other (new KKelvanNetworkConfig());
    // A number, a string, an object of another class and an empty value. None of them is a panel
    // configuration, and all must be turned away alike.
    for (const auto& first : { juce::var (5), juce::var ("config"), juce::var (other.get()), juce::var() })
    {
        SCOPED_TRACE (first.toString());
        EXPECT_FALSE (w.run (19, { first, juce::var ("Name") }));
    }
    EXPECT_TRUE (w.requests.calls.empty());
    // The state stays at 0 rather than going to 2, which is kept for an upload that was begun and
    // then failed.
    EXPECT_EQ (0, w.proxy.KgetProxyState());
    EXPECT_TRUE (w.log.KgetMessages().isEmpty());
}

TEST_F (PembraControlProxyTest, OnlineAndOfflineAndTheFamilyCommands)
{
    EXPECT_TRUE (w.run (7));
    EXPECT_EQ (0, w.proxy.KgetProxyState());
    EXPECT_TRUE (w.run (6));
    EXPECT_EQ (1, w.proxy.KgetProxyState());
    // A single "b" covers both commands: code 7 found the state already at 0 and had nothing to
    // announce.
    EXPECT_EQ ("b", w.actions.Ktake());

    // Commands that this proxy does not treat specially still reach the family's handling.
    EXPECT_TRUE (w.run (0));
    EXPECT_TRUE (w.run (1, { "Renamed" }));
    EXPECT_EQ ("reset tcp+udp; name Renamed", w.requests.Kjoined());
}

TEST (CalvoriaProxyFactory, FamilyAndControlProxiesAreMadeByObjectID)
{
    KTest::KScopedCoreObjects core;
    // Neither flag set means the plain family proxy. Both are checked in each row, because the
    // special proxies are also family proxies and would pass the first cast.
    struct Case { int objectID; bool control; bool processor; };
    for (const auto& c : { Case { 300001, false, false }, Case { 300002, false, true }, Case { 300009, true, false } })
    {
        SCOPED_TRACE (c.objectID);
        std::unique_ptr<KDeviceID> record = calvoriaTestRecord();
        // Kept because the factory empties the unique_ptr, and the test still needs the address to
        // compare.
        auto* expected = record.get();
        // The factory gets the address of the unique_ptr so that it can take the record out of it.
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (c.objectID, nullptr, &record));
        auto* proxy = dynamic_cast<KCalvoriaDeviceProxy*> (made.get());
        ASSERT_NE (nullptr, proxy);
        EXPECT_EQ (c.control, dynamic_cast<KPembraControlDeviceProxy*> (proxy) != nullptr);
        EXPECT_EQ (c.processor, dynamic_cast<KCalvoriaDSPDeviceProxy*> (proxy) != nullptr);
        EXPECT_EQ (expected, proxy->KgetDeviceIDRecord());
        // Null shows that ownership really moved. Together with the check above, the proxy holds
        // the original record and not a copy.
        EXPECT_EQ (nullptr, record);
    }
}
