/*
 * Exercises how values travel between the service and a simulated device with two connections.
 * Subscriptions go out on the update connection, and the values they cause come back later, so
 * those tests poll until something has arrived. Reads and writes use the command connection and
 * have their result when the call returns, which lets the tests compare at once. Values are
 * matched to parameters by the 64-bit hash of the target path, and value recorders note what each
 * listener was given. Several tests run all their cases against one recorder, so requests add up
 * from case to case.
 */
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "services/KPembraReplyReader.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "services/tests/KPembraListenerRecorders.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// DSP and control-logic values of Pembra devices: subscriptions on the update connection,
// single and multiple reads on the command connection, the values handed to the DSP listeners.

namespace
{
    juce::uint64 valuesKeyOf (const juce::String& target)
    {
        juce::uint64 key = 0;
        // The returned index is dropped: these targets are not in the table, and only the hash is
        // wanted. The length leaves out the terminating zero.
        KPembraMessage::KdetermineTargetID (reinterpret_cast<const juce::uint8*> (target.toRawUTF8()), (int) target.getNumBytesAsUTF8(), key);
        return key;
    }

    juce::MemoryBlock valuesGolden (const char* name)
    {
        juce::MemoryBlock bytes;
        // A failed load leaves the block empty, which the caller has to rule out before it
        // compares.
        juce::File (KSERVICES_GOLDEN_FOLDER).getChildFile (name).loadFileAsData (bytes);
        return bytes;
    }

    /** A target-path parameter of the DSP ("/DSP/...") or control ("/CTL/...") side. */
    std::unique_ptr<KDSPKelvanParameterID> valuesParameter (int processorTarget, int number)
    {
        auto parameter = std::make_unique<KDSPKelvanParameterID>();
        parameter->KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
        // The number is spread over the last three path parts, which keeps the paths of different
        // numbers apart: 1 ends in /0/0/1, 44 in /0/0/44 and 138 in /0/1/38.
        parameter->KparseTargetPath (KDSPKelvanParameterID::KgenerateTargetPath (processorTarget, "Mixer", 1, 2, (juce::uint8) (number / 200),
                                                                                 (juce::uint8) (number / 100), (juce::uint8) (number % 100)));
        return parameter;
    }

    /** The number of segments of a request frame: its ":" count. */
    int valuesSegmentCount (const std::string& frame)
    {
        // Works for requests that only ask, where each target is followed by one colon and no
        // data. A colon inside a value would be counted too.
        return (int) std::count (frame.begin(), frame.end(), ':');
    }

    /** The requests of one command word, in order (all but keep-alives for an empty word). */
    std::vector<std::string> valuesRequestsOf (const std::vector<std::string>& requests, const std::string& word)
    {
        std::vector<std::string> found;
        for (const auto& request : requests)
        {
            const auto w = KTest::KPembraDeviceSimulator::KcommandWordOf (request);
            // Keep-alives are sent independently of the calls under test, so without this filter
            // they would turn up between the expected requests.
            if (word.empty() ? w != "KeepAlive" : w == word)
                found.push_back (request);
        }
        return found;
    }

    std::vector<std::string> valuesRequestsOf (const KTest::KPembraDeviceSimulator& device, const std::string& word)
    {
        // Looks at the command connection only. Requests of the update connection have to be
        // passed as a list to the other overload.
        return valuesRequestsOf (device.KgetRequests(), word);
    }
}

TEST (PembraValues, SubscriptionFramesGoOnTheUpdateConnection)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    auto& service = KPembraService::KgetInstance();

    ASSERT_TRUE (service.KsendDSPSubscriptionMessage (record.get(), { "/DSP/a1", "/DSP/b2" }));
    // The successful send does not mean that the device has read the frame yet, so the test waits
    // for it before comparing.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return ! valuesRequestsOf (device.Kdevice().KgetUpdatePortRequests(), "Subscribe").empty(); }));
    const auto golden = valuesGolden ("SubscribeTwoTargets.frame");
    ASSERT_GT (golden.getSize(), 0u);
    EXPECT_EQ ((std::vector<std::string> { golden.toString().toStdString() }),
               valuesRequestsOf (device.Kdevice().KgetUpdatePortRequests(), "Subscribe"));
    // The request being recorded and the subscription taking effect are checked separately, each
    // with its own wait.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return device.Kdevice().KgetSubscriptions().size() == 2; }));

    ASSERT_TRUE (service.KsendDSPUnsubscriptionMessage (record.get(), { "/DSP/a1" }));
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return ! valuesRequestsOf (device.Kdevice().KgetUpdatePortRequests(), "Unsubscribe").empty(); }));
    // Unsubscribing names the target in the same form as a read does: a colon with nothing behind
    // it.
    EXPECT_EQ ((std::vector<std::string> { "\x1bUnsubscribe /DSP/a1:\r" }),
               valuesRequestsOf (device.Kdevice().KgetUpdatePortRequests(), "Unsubscribe"));
    // Only the named target may go. An unsubscription that cleared the whole list would fail here.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return device.Kdevice().KgetSubscriptions() == std::vector<std::string> { "/DSP/b2" }; }));
    // Both requests have to share one update connection; opening a new one for the second would
    // make this 2.
    EXPECT_EQ (1, device.Kdevice().KgetUpdateConnectionCount());
    EXPECT_TRUE (device.Kframes().empty()) << "nothing on the command connection";
}

TEST (PembraValues, SubscriptionsWithoutDeviceOrTargetsSendNothing)
{
    struct Case { const char* what; bool subscribe; bool withDevice; const char* line; };
    const Case cases[] = {
        { "subscribe, no device", true, false, "KPembraService::KsendDSPSubscriptionMessage: Null device to send to! Operation aborted!" },
        { "subscribe, no targets", true, true, "KPembraService::KsendDSPSubscriptionMessage: empty subscription list! Operation aborted!" },
        { "unsubscribe, no device", false, false, "KPembraService::KsendDSPUnsubscriptionMessage: Null device to send to! Operation aborted!" },
        { "unsubscribe, no targets", false, true, "KPembraService::KsendDSPUnsubscriptionMessage: empty subscription list! Operation aborted!" },
    };

    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KLogCapture log (1);
        auto* target = c.withDevice ? record.get() : nullptr;
        // Only one thing is wrong in each case: without a device the list is filled, and with a
        // device it is empty. The expected log line can then come from one cause only.
        const juce::StringArray targets = c.withDevice ? juce::StringArray() : juce::StringArray { "/DSP/a1" };
        auto& service = KPembraService::KgetInstance();
        EXPECT_FALSE (c.subscribe ? service.KsendDSPSubscriptionMessage (target, targets) : service.KsendDSPUnsubscriptionMessage (target, targets));
        EXPECT_TRUE (log.Kcontains (c.line));
        // One line and no more, so a refusal must stop at once and not run into a second error
        // further on.
        EXPECT_EQ (1, log.KgetMessages().size());
    }
    // Waits a little for a request that must not come, as a late one would be missed by an
    // immediate look.
    EXPECT_FALSE (device.Kdevice().KwaitForUpdatePortRequests (1, 100));
}

TEST (PembraValues, SingleReadTakesTheFirstSegmentOfTheMatchingTarget)
{
    const auto a1 = valuesKeyOf ("/DSP/a1");
    // The key is given separately from the target that is asked for, so a case can have the right
    // reply and still look for another parameter.
    struct Case { const char* what; std::string reply; juce::uint64 key; bool succeeds; int value; const char* line; };
    // The key decides, not the fact that a reply came: with the key of another target the value
    // stays at 7 and nothing is logged. A segment with empty data does count as an answer and
    // reads as 0, whereas a reply without segments is a failure.
    const Case cases[] = {
        { "negative value", "\x1bOk /DSP/a1:-12\r", a1, true, -12, nullptr },
        { "another key", "\x1bOk /DSP/a1:-12\r", valuesKeyOf ("/DSP/b2"), false, 7, nullptr },
        { "first segment only", "\x1bOk /DSP/a1:3;/DSP/b2:4\r", a1, true, 3, nullptr },
        { "no segment", "\x1bOk \r", a1, false, 7, nullptr },
        { "segment without data", "\x1bOk /DSP/a1:\r", a1, true, 0, nullptr },
        { "Error reply", "\x1b" "Error /Int/Error:2\r", a1, false, 7, "KPembraService->KsendDSPRead: Error sending message" },
    };

    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        device.Kdevice().KsetAnswerFilter ([&c] (const std::string&, const std::string&) { return c.reply; });
        KTest::KLogCapture log (1);
        // No reply contains a 7, so finding it afterwards proves that a failed read left the
        // variable alone.
        int value = 7;
        EXPECT_EQ (c.succeeds, KPembraService::KgetInstance().KsendDSPRead (record.get(), "/DSP/a1", c.key, value));
        EXPECT_EQ (c.value, value);
        // Cases without a line must be silent, including the two that fail without an error from
        // the device.
        if (c.line != nullptr)
        {
            EXPECT_TRUE (log.Kcontains (c.line));
        }
        else
        {
            EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
        }
    }

    const auto gets = valuesRequestsOf (device.Kdevice(), "Get");
    // One request for each case, the failing ones included, which shows that a bad reply does not
    // lead to another attempt.
    ASSERT_EQ (std::size (cases), gets.size());
    EXPECT_EQ ("\x1bGet /DSP/a1:\r", gets[0]);
}

TEST (PembraValues, ControlReadGivesLatinTextUpToTheZeroByte)
{
    struct Case { const char* what; std::string stored; juce::String expected; };
    // The stored text is raw bytes: the single byte E9 has to arrive as the letter that UTF-8
    // writes as C3 A9.
    const Case cases[] = {
        { "Latin-1 byte", "caf\xe9", juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")) },
        { "plain text", "Hall 2", "Hall 2" },
        { "empty", "", "" },
    };

    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        device.Kdevice().KsetValue ("/CTL/b1", c.stored);
        // Lets the empty case prove something: the read has to replace the old text with an empty
        // one, not leave it as it was.
        juce::String value = "unchanged";
        EXPECT_TRUE (KPembraService::KgetInstance().KsendCTLRead (record.get(), "/CTL/b1", valuesKeyOf ("/CTL/b1"), value));
        EXPECT_EQ (c.expected, value);
    }
    // The request carries a zero byte as its text. It is added as a string of length 1 because a
    // literal converted to a string would end at that byte.
    EXPECT_EQ ("\x1bGetStr /CTL/b1:" + std::string (1, '\0') + "\r", valuesRequestsOf (device.Kdevice(), "GetStr").front());
}

TEST (PembraValues, ReplyNumbersAreReadLikeSignedDecimals)
{
    struct Case { const char* text; juce::int32 value; };
    // Leading blanks and tabs are skipped, one sign is accepted, and digits are read up to the
    // first other character. A second sign or a blank after the sign means there are no digits,
    // which gives 0. Values outside 32 bits stop at the nearest limit, so 2147483648 becomes
    // 2147483647. Leading zeros do not count toward that limit, however many there are.
    const Case cases[] = {
        { "42", 42 }, { "  +42x", 42 }, { "\t-7;", -7 }, { "abc", 0 }, { "", 0 }, { "-", 0 }, { "+-3", 0 }, { "- 3", 0 },
        { "2147483647", std::numeric_limits<juce::int32>::max() }, { "2147483648", std::numeric_limits<juce::int32>::max() },
        { "-2147483648", std::numeric_limits<juce::int32>::min() }, { "-99999999999999999999999", std::numeric_limits<juce::int32>::min() },
        { "000000000000000000000012", 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.value, KPembraReplyReader::KparseDecimal (c.text));
    }
}

TEST (PembraValues, ReadsWithoutAPembraRecordAreRefused)
{
    KTest::KPembraCommandRecorder device;
    KDeviceID otherFamily;
    // A complete identifier of the wrong kind, so the refusal is due to the record's type and not
    // to a missing number.
    otherFamily.KsetDeviceID (0x001122334455ull);
    const auto parameter = valuesParameter (KDSPKelvanParameterID::kProcessorTargetDSP, 1);
    // The list must not be empty, because a multiple read of nothing succeeds even without a
    // device and would never reach the refusal.
    const juce::Array<KDSPParameterID*> parameters { parameter.get() };
    auto& service = KPembraService::KgetInstance();

    // Wrapping each call in a function of the device lets one loop put the same two bad records
    // through four different signatures.
    struct Case { const char* line; std::function<bool (KDeviceID*)> call; };
    const Case cases[] = {
        { "KPembraService::KsendDSPRead: Null device to send to! Operation aborted!",
          [&] (KDeviceID* d) { int v = 0; return service.KsendDSPRead (d, "/DSP/a1", 1, v); } },
        { "KPembraService::KsendCTLRead: Null device to send to! Operation aborted!",
          [&] (KDeviceID* d) { juce::String v; return service.KsendCTLRead (d, "/CTL/a1", 1, v); } },
        { "KPembraService::KsendDeviceDSPMultipleRead: Null device to send to! Operation aborted!",
          [&] (KDeviceID* d) { return service.KsendDeviceDSPMultipleRead (d, parameters); } },
        { "KPembraService::KsendDeviceCTLMultipleRead: Null device to send to! Operation aborted!",
          [&] (KDeviceID* d) { return service.KsendDeviceCTLMultipleRead (d, parameters); } },
    };

    for (const auto& c : cases)
        for (auto* target : { (KDeviceID*) nullptr, &otherFamily })
        {
            SCOPED_TRACE (c.line);
            KTest::KLogCapture log (1);
            EXPECT_FALSE (c.call (target));
            EXPECT_TRUE (log.Kcontains (c.line));
        }
    // Looked at once after all the calls: none of the eight refusals may have sent a command.
    EXPECT_TRUE (device.Kframes().empty());
}

TEST (PembraValues, DSPMultipleReadAsksTwentyEntriesAtATimeAndPausesAfterEach)
{
    // The number of Kelvan parameters, the number of generic ones mixed in, and the segments
    // expected in each Get request.
    struct Case { const char* what; int kelvan; int others; std::vector<int> segments; };
    // Batches are cut by list entries, not by what can be asked for. With 38 and 2 the generic
    // ones sit at positions 5 and 6, so the first 20 entries give 18 segments and the next 20 give
    // 20. In the last case the 21st entry is generic and alone in its batch, which still goes out
    // with no segment.
    const Case cases[] = {
        { "45 parameters", 45, 0, { 20, 20, 5 } },
        { "20 parameters", 20, 0, { 20 } },
        { "other kinds count toward the batch", 38, 2, { 18, 20 } },
        { "a batch of other kinds alone is still sent", 20, 1, { 20, 0 } },
    };

    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    const int pauseMs = KPembraService::KgetInstance().KgetNetworkContext().settings.pembraBatchPauseMs;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<std::unique_ptr<KDSPParameterID>> owned;
        juce::Array<KDSPParameterID*> parameters;
        for (int i = 0; i < c.kelvan; ++i)
        {
            auto p = valuesParameter (KDSPKelvanParameterID::kProcessorTargetDSP, i);
            // Every parameter gets a value of its own, 0, 3, 6 and so on, so a value delivered
            // under the wrong key is noticed.
            device.Kdevice().KsetValue (p->KgetTargetPath().toStdString(), std::to_string (i * 3));
            // The list holds plain pointers, and the vector beside it keeps the objects alive.
            // Moving the owner afterwards does not move the object.
            parameters.add (p.get());
            owned.push_back (std::move (p));
        }
        for (int i = 0; i < c.others; ++i)
        {
            owned.push_back (std::make_unique<KDSPGenericParameterID>());
            // Position 20 puts the extra entry behind a full batch. In the owning vector the
            // generic ones always come last, so its first entries stay Kelvan parameters, which
            // the cast further down relies on.
            parameters.insert (c.kelvan == 20 ? 20 : 5 + i, owned.back().get());
        }

        std::vector<KTest::KPembraHeardValue> heard;
        std::mutex heardMutex;
        // Declared after the vector and the mutex it writes through, so it is destroyed before
        // them.
        KTest::KPembraValueRecorder listener (1, heard, heardMutex);
        // The device keeps the requests of earlier cases, so this read's own begin at the present
        // count.
        const auto before = device.Kdevice().KgetRequests().size();
        const auto started = juce::Time::getMillisecondCounterHiRes();

        EXPECT_TRUE (KPembraService::KgetInstance().KsendDeviceDSPMultipleRead (record.get(), parameters));
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

        // The Get requests of this read and when they came; keep-alives may come between.
        const auto all = device.Kdevice().KgetRequests();
        const auto allTimes = device.Kdevice().KgetRequestTimes();
        // Requests and arrival times are paired by position, which only works while both lists
        // have the same length.
        ASSERT_EQ (all.size(), allTimes.size());
        std::vector<int> counts;
        std::vector<double> times;
        for (auto i = before; i < all.size(); ++i)
        {
            const auto word = KTest::KPembraDeviceSimulator::KcommandWordOf (all[i]);
            EXPECT_TRUE (word == "Get" || word == "KeepAlive") << word;
            if (word == "Get")
            {
                counts.push_back (valuesSegmentCount (all[i]));
                times.push_back (allTimes[i]);
            }
        }
        EXPECT_EQ (c.segments, counts);

        // One pause after every batch, the last one included.
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GE (times[i] - times[i - 1], pauseMs - 1);
        // With 45 parameters there are three batches and so three pauses, although only two gaps
        // lie between the requests. The 1 taken off allows for rounding of the clock.
        EXPECT_GE (elapsed, (double) (pauseMs * (int) c.segments.size()) - 1);

        // No waiting is needed, as the values have reached the listener by the time the call
        // returns. The count must be right before the loop may index into it.
        ASSERT_EQ ((size_t) c.kelvan, heard.size());
        for (int i = 0; i < c.kelvan; ++i)
        {
            EXPECT_EQ (record->KgetDeviceID(), heard[(size_t) i].deviceID);
            // Values arrive in the order of the list with the generic entries left out, so the nth
            // value belongs to the nth Kelvan parameter.
            EXPECT_EQ (valuesKeyOf (static_cast<KDSPKelvanParameterID*> (owned[(size_t) i].get())->KgetTargetPath()), heard[(size_t) i].key);
            EXPECT_EQ (juce::String (i * 3), heard[(size_t) i].value);
        }
    }
}

TEST (PembraValues, MultipleReadValuesReachEveryListenerLastAddedFirst)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    device.Kdevice().KsetValue ("/DSP/Mixer/1/2/0/0/1", "5");
    device.Kdevice().KsetValue ("/CTL/Mixer/1/2/0/0/1", "on");

    // Both parameters share everything but the leading /DSP or /CTL, which is enough to give them
    // different keys and different stored values.
    const auto dsp = valuesParameter (KDSPKelvanParameterID::kProcessorTargetDSP, 1);
    const auto ctl = valuesParameter (KDSPKelvanParameterID::kProcessorTargetControl, 1);
    ASSERT_EQ ("/DSP/Mixer/1/2/0/0/1", dsp->KgetTargetPath());

    struct Case { const char* what; KDSPKelvanParameterID* parameter; bool control; const char* value; };
    const Case cases[] = {
        { "DSP read", dsp.get(), false, "5" },
        { "control read", ctl.get(), true, "on" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<KTest::KPembraHeardValue> heard;
        std::mutex heardMutex;
        KTest::KPembraValueRecorder first (1, heard, heardMutex);
        // Created second, so it must hear each value first; the numbers 1 and 2 make that order
        // visible in the shared list.
        KTest::KPembraValueRecorder second (2, heard, heardMutex);
        const juce::Array<KDSPParameterID*> parameters { c.parameter };
        auto& service = KPembraService::KgetInstance();

        EXPECT_TRUE (c.control ? service.KsendDeviceCTLMultipleRead (record.get(), parameters)
                               : service.KsendDeviceDSPMultipleRead (record.get(), parameters));
        // One value for two listeners gives two entries.
        ASSERT_EQ (2u, heard.size());
        EXPECT_EQ (2, heard[0].listener);
        EXPECT_EQ (1, heard[1].listener);
        for (const auto& h : heard)
        {
            EXPECT_EQ (record->KgetDeviceID(), h.deviceID);
            EXPECT_EQ (valuesKeyOf (c.parameter->KgetTargetPath()), h.key);
            EXPECT_EQ (juce::String (c.value), h.value);
        }
    }
}

TEST (PembraValues, MultipleReadRepliesThatFailOrStopEarly)
{
    const std::string target = "/DSP/Mixer/1/2/0/0/1";
    struct Case { const char* what; bool control; std::string reply; bool succeeds; int heard; const char* line; };
    // An Error reply fails and delivers nothing. In the third case the segment for /DSP/x has no
    // colon, so reading stops there: the first value is delivered, the one for /DSP/y is not, and
    // the read still succeeds. In the fourth the last text lacks its zero byte, but its segment
    // still reaches the listener, which makes two.
    const Case cases[] = {
        { "Error reply", false, "\x1b" "Error /Int/Error:2\r", false, 0, "KPembraService->KsendDeviceDSPMultipleRead: Error sending message" },
        { "control Error reply", true, "\x1b" "Error /Int/Error:2\r", false, 0, "KPembraService->KsendDeviceCTLMultipleRead: Error sending message" },
        { "a segment without colon ends the reply", true, "\x1bOk " + target + ":a" + std::string (1, '\0') + ";/DSP/x;/DSP/y:b" + std::string (1, '\0') + "\r",
          true, 1, nullptr },
        { "a text the frame ends inside is empty", true, "\x1bOk " + target + ":a" + std::string (1, '\0') + ";/DSP/x:b\r", true, 2, nullptr },
        { "no segment at all", false, "\x1bOk \r", true, 0, nullptr },
    };

    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    // Serves the control cases as well. What is heard there depends on the segments of the
    // prepared reply, which may even name targets that were never asked for.
    const auto parameter = valuesParameter (KDSPKelvanParameterID::kProcessorTargetDSP, 1);
    const juce::Array<KDSPParameterID*> parameters { parameter.get() };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        device.Kdevice().KsetAnswerFilter ([&c] (const std::string&, const std::string&) { return c.reply; });
        std::vector<KTest::KPembraHeardValue> heard;
        std::mutex heardMutex;
        KTest::KPembraValueRecorder listener (1, heard, heardMutex);
        KTest::KLogCapture log (1);
        auto& service = KPembraService::KgetInstance();

        EXPECT_EQ (c.succeeds, c.control ? service.KsendDeviceCTLMultipleRead (record.get(), parameters)
                                         : service.KsendDeviceDSPMultipleRead (record.get(), parameters));
        EXPECT_EQ ((size_t) c.heard, heard.size());
        // A null line leaves the log unchecked here, unlike in the single read, where it demands
        // silence.
        if (c.line != nullptr)
        {
            EXPECT_TRUE (log.Kcontains (c.line)) << log.KgetText();
        }
    }
}

TEST (PembraValues, EmptyMultipleReadsSucceedSilently)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    KTest::KLogCapture log (1);
    EXPECT_TRUE (KPembraService::KgetInstance().KsendDeviceDSPMultipleRead (record.get(), {}));
    // The empty list is accepted before the device is looked at, so even a null device gives
    // success and no log line.
    EXPECT_TRUE (KPembraService::KgetInstance().KsendDeviceCTLMultipleRead (nullptr, {}));
    EXPECT_TRUE (log.KgetMessages().isEmpty());
    EXPECT_TRUE (device.Kframes().empty());
}

TEST (PembraValues, CommandStringsAreTheFramesWithoutTheirEnds)
{
    // A target of 121 bytes in 63 characters makes a read frame of exactly 128 bytes, the
    // size of the frame's buffer: nothing after it may be read.
    juce::String fullFrameTarget ("/CTL/");
    // Five characters and 58 letters of two bytes each make 63 characters and 5 + 116 = 121 bytes.
    // With the start byte, the word Get and its blank, the colon and the end byte, the frame has 1
    // + 4 + 121 + 1 + 1 = 128 bytes.
    for (int i = 0; i < 58; ++i)
        fullFrameTarget << juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));
    ASSERT_EQ (121, (int) fullFrameTarget.getNumBytesAsUTF8());

    // The value is null for reads, which never pass it on: only the branch chosen by the write
    // flag is evaluated.
    struct Case { juce::String target; const char* value; bool write; juce::String text; };
    // The expected texts lack the start byte and the closing carriage return. Targets with letters
    // of two, three and four bytes must come back as the same characters, so a text cut or decoded
    // byte by byte would differ.
    const Case cases[] = {
        { "/CTL/b1", nullptr, false, "Get /CTL/b1:" },
        { "/CTL/b1", "1", true, "Set /CTL/b1:1" },
        { "/DSP/a1", "5", true, "Set /DSP/a1:5" },
        { "/DSP/a1", nullptr, false, "Get /DSP/a1:" },
        { juce::CharPointer_UTF8 ("/CTL/Caf\xc3\xa9/1/2"), nullptr, false, juce::CharPointer_UTF8 ("Get /CTL/Caf\xc3\xa9/1/2:") },
        { juce::CharPointer_UTF8 ("/CTL/Caf\xc3\xa9/1/2"), "5", true, juce::CharPointer_UTF8 ("Set /CTL/Caf\xc3\xa9/1/2:5") },
        { juce::CharPointer_UTF8 ("/CTL/\xe6\x97\xa5\xf0\x9f\x8e\xb5/3"), "-7", true,
          juce::CharPointer_UTF8 ("Set /CTL/\xe6\x97\xa5\xf0\x9f\x8e\xb5/3:-7") },
        { fullFrameTarget, nullptr, false, "Get " + fullFrameTarget + ":" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The old content must be replaced and not added to.
        juce::String text = "stale";
        EXPECT_TRUE (c.write ? KPembraService::KgetDSPWriteCommandString (c.target, c.value, text)
                             : KPembraService::KgetDSPReadCommandString (c.target, text));
        EXPECT_EQ (c.text, text);
    }
}

TEST (PembraValues, ValueCommandsSendSetAndSetStr)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    auto& service = KPembraService::KgetInstance();

    EXPECT_TRUE (service.KsendNumericValueCommand (record.get(), "/DSP/a1", -3));
    EXPECT_TRUE (service.KsendStringValueCommand (record.get(), "/CTL/b1", "on"));
    // Numbers go out as Set with plain digits, while texts go out as SetStr and end in a zero
    // byte. The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ ((std::vector<std::string> { "\x1bSet /DSP/a1:-3\r", "\x1bSetStr /CTL/b1:on" + std::string (1, '\0') + "\r" }),
               valuesRequestsOf (device.Kdevice(), ""));
    // The device also has to have understood the frame, not merely received it.
    EXPECT_EQ ("-3", device.Kdevice().KgetValue ("/DSP/a1"));
}

TEST (PembraValues, SubscribedValuesComeBackAsUpdates)
{
    struct Case { const char* what; bool meters; };
    const Case cases[] = {
        { "a write is echoed to the subscribers", false },
        { "streamed meters", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new device for each case, so that no subscription or value of the previous one is left
        // over.
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        auto& service = KPembraService::KgetInstance();
        std::vector<KTest::KPembraHeardValue> heard;
        std::mutex heardMutex;
        KTest::KPembraValueRecorder listener (1, heard, heardMutex);
        auto heardOf = [&] (const juce::String& target)
        {
            // Updates may be written to the list while the test is polling, so it is read under
            // the same mutex that the recorder was given.
            const std::lock_guard<std::mutex> lock (heardMutex);
            juce::StringArray values;
            // Filtering by key and device keeps the other target's values, which share the list,
            // out of the comparison.
            for (const auto& h : heard)
                if (h.key == valuesKeyOf (target) && h.deviceID == record->KgetDeviceID())
                    values.add (h.value);
            return values;
        };

        ASSERT_TRUE (service.KsendDSPSubscriptionMessage (record.get(), { "/DSP/m0", "/DSP/m1" }));
        // The subscriptions must be in place before any value is produced. A value sent earlier
        // would be lost, and the meters could then not be expected to begin with 0.
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return device.Kdevice().KgetSubscriptions().size() == 2; }));

        if (c.meters)
        {
            device.Kdevice().KstartMeters (3, 100);
            EXPECT_TRUE (KTest::KwaitUntil ([&] { return heardOf ("/DSP/m1").size() >= 3; }));
            device.Kdevice().KstopMeters();
            const auto values = heardOf ("/DSP/m0");
            // The next line takes three entries from the start of the array, so fewer than three
            // must stop the test here.
            ASSERT_GE (values.size(), 3);
            EXPECT_EQ ((juce::StringArray { "0", "1", "2" }), juce::StringArray (values.begin(), 3)) << "in order, none lost";
            EXPECT_TRUE (heardOf ("/DSP/m2").isEmpty()) << "not subscribed";
        }
        else
        {
            ASSERT_TRUE (service.KsendTCPCommand (record.get(), "/DSP/m1", "-6"));
            // The device accepts this write like the one before it; only the missing subscription
            // keeps its value from coming back.
            ASSERT_TRUE (service.KsendTCPCommand (record.get(), "/DSP/x9", "4"));
            EXPECT_TRUE (KTest::KwaitUntil ([&] { return heardOf ("/DSP/m1").size() == 1; }));
            EXPECT_EQ (juce::StringArray { "-6" }, heardOf ("/DSP/m1"));
            EXPECT_TRUE (heardOf ("/DSP/x9").isEmpty()) << "not subscribed";
        }
    }
}
