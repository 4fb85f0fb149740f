/*
 * Checks how a list of generated messages counts ticks, keeps its order and guards itself against
 * concurrent use. A test describes a one-byte message, generates it, hands it to the list by
 * unique_ptr and then questions the list by index or cursor. The expected schedules rest on a tick
 * of 200 ms, and asking whether a message is due is itself what moves its count on. Descriptions
 * are declared before the list, so they are destroyed after the messages that were initialised
 * with their address.
 */
#include "GenericMessageTestSupport.h"
#include "thirdparty/KGenericPeriodicMessageList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// The prepared start-up and periodic messages of one connection, and when each falls due.

namespace
{
    using KGenericMessageTest::KhexOf;
    using KGenericMessageTest::KmessageOf;

    /** A message of one fixed byte, generated, bound to the description. */
    std::unique_ptr<KGenericMessage> periodicGenerated (const KGenericMessageDescription& description)
    {
        // The order matters: the message is initialised with its description, loaded from an
        // identifier and sources, and only then generated. The identifier has no entries and the
        // value and port are void, which is enough because the single field carries a fixed value.
        auto message = std::make_unique<KGenericMessage>();
        message->KinitializeMessage (&description);
        KDSPGenericParameterID id;
        juce::uint32 counter = 0;
        EXPECT_TRUE (message->KloadMessageParamID (&id, nullptr, {}, {}, counter));
        juce::uint32 length = 0;
        EXPECT_NE (0u, message->KgenerateMessageBuffer (length));
        return message;
    }

    std::unique_ptr<KGenericMessageDescription> periodicDescription (int byte)
    {
        // The byte is written in decimal: 0x41 becomes DEFINED_V="65" and appears as "41" in the
        // generated buffer.
        return KmessageOf ("<FIELD FIELD_D_TYPE=\"10\" DEFINED_V=\"" + juce::String (byte) + "\"/>");
    }

    /** The ticks, from 1 to lastTick, on which the message is due. */
    std::vector<int> periodicDueTicks (KGenericPeriodicMessageList& list, int index, int lastTick)
    {
        // KisMessageDue stands for one elapsed tick of that message, so it is called exactly once
        // per pass. A second call in the same pass would shift the ticks that follow.
        std::vector<int> ticks;
        for (int tick = 1; tick <= lastTick; ++tick)
            if (list.KisMessageDue (index))
                ticks.push_back (tick);
        return ticks;
    }
}

TEST (GenericPeriodicMessageList, MessagesFallDueOnTheTicksOfTheirPeriodAndOffset)
{
    struct Case { const char* label; int period; int offset; std::vector<int> ticks; int offsetAfter; };
    // An offset delays the first sending to the first tick whose time is greater than it: 500
    // gives tick 3 (600 ms), while 200 gives tick 2, since tick 1 is only equal to it. A period is
    // rounded up to whole ticks, so 300 ms becomes 2. Without a positive period a positive offset
    // gives one sending, after which the stored offset reads -1; with a period the offset is kept.
    const Case cases[] = {
        { "1000 ms, no offset: first tick, then every fifth", 1000, -1, { 1, 6, 11 }, -1 },
        { "1000 ms, offset 500: third tick, then every fifth", 1000, 500, { 3, 8 }, 500 },
        { "300 ms rounds up to two ticks", 300, -1, { 1, 3, 5, 7, 9, 11 }, -1 },
        { "200 ms: every tick", 200, 0, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, 0 },
        { "once, after 500 ms", -1, 500, { 3 }, -1 },
        { "once, after 200 ms: the offset must be passed", 0, 200, { 2 }, -1 },
        { "neither period nor offset: never", -1, -1, {}, -1 },
        { "period 0 and offset 0: never", 0, 0, {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto description = periodicDescription (1);
        KGenericPeriodicMessageList list (nullptr, "10.0.0.7", 5000, 0);
        auto message = periodicGenerated (*description);
        ASSERT_TRUE (list.KaddPeriodicMessage (message, c.period, c.offset, -1));
        EXPECT_EQ (c.ticks, periodicDueTicks (list, 0, 12));
        EXPECT_EQ (c.offsetAfter, list.KgetStartOffset (0));
    }
}

TEST (GenericPeriodicMessageList, MessagesOfAListKeepTheirOwnCounts)
{
    const auto first = periodicDescription (1);
    const auto second = periodicDescription (2);
    KGenericPeriodicMessageList list (nullptr, "10.0.0.7", 5000, 6000);
    auto a = periodicGenerated (*first);
    auto b = periodicGenerated (*second);
    ASSERT_TRUE (list.KaddPeriodicMessage (a, 400, -1, 50));
    ASSERT_TRUE (list.KaddPeriodicMessage (b, -1, 300, -1));

    // The service asks for each message in order on every tick.
    std::vector<juce::String> sent;
    // Both messages are asked once on each tick, so their counts advance side by side. The period
    // of 400 ms is two ticks, giving 1 and 3; the single offset of 300 ms is first passed at tick
    // 2 (400 ms).
    for (int tick = 1; tick <= 4; ++tick)
        for (int i = 0; i < list.KgetNumMessages(); ++i)
            if (list.KisMessageDue (i))
                sent.push_back (juce::String (tick) + ":" + KhexOf (list.KgetMessageBuffers()[(size_t) i], list.KgetMessageLengths()[(size_t) i]));

    EXPECT_EQ ((std::vector<juce::String> { "1:01", "2:02", "3:01" }), sent);
    // Index 2 is one past the end; an index outside the list is answered with false.
    EXPECT_FALSE (list.KisMessageDue (2));
    EXPECT_FALSE (list.KisMessageDue (-1));
}

TEST (GenericPeriodicMessageList, AddingRefusesNullAndASecondMessageOfADescription)
{
    const auto description = periodicDescription (0x41);
    const auto other = periodicDescription (0x42);
    KGenericPeriodicMessageList list (nullptr, "10.0.0.7", 5000, 0);

    std::unique_ptr<KGenericMessage> none;
    EXPECT_FALSE (list.KaddPeriodicMessage (none, 1000, -1, -1));

    auto first = periodicGenerated (*description);
    const auto* firstAddress = first.get();
    ASSERT_TRUE (list.KaddPeriodicMessage (first, 1000, -1, 20));
    EXPECT_EQ (nullptr, first) << "the list took it";

    // The twin differs from the first in period and gap but shares its description, and that is
    // enough for a refusal.
    auto twin = periodicGenerated (*description);
    const auto* twinAddress = twin.get();
    EXPECT_FALSE (list.KaddPeriodicMessage (twin, 500, -1, 30));
    EXPECT_EQ (twinAddress, twin.get()) << "the caller keeps the refused message";

    auto second = periodicGenerated (*other);
    ASSERT_TRUE (list.KaddPeriodicMessage (second, 500, -1, 30));

    ASSERT_EQ (2, list.KgetNumMessages());
    int cursor = 0;
    EXPECT_EQ (firstAddress, list.KgetNextMessage (cursor));
    // Buffers, lengths and gaps share one index. The refused twin leaves no entry behind, so the
    // second accepted message stands at index 1.
    EXPECT_EQ ("41", KhexOf (list.KgetMessageBuffers()[0], list.KgetMessageLengths()[0]));
    EXPECT_EQ ("42", KhexOf (list.KgetMessageBuffers()[1], list.KgetMessageLengths()[1]));
    EXPECT_EQ ((std::vector<int> { 20, 30 }), list.KgetSendGaps());
}

TEST (GenericPeriodicMessageList, CursorAndSendGapStayWithinTheList)
{
    const auto d0 = periodicDescription (0);
    const auto d1 = periodicDescription (1);
    KGenericPeriodicMessageList list (nullptr, "10.0.0.7", 5000, 0);
    auto m0 = periodicGenerated (*d0);
    auto m1 = periodicGenerated (*d1);
    // The addresses are taken before the adds, because a successful add empties the caller's
    // pointer.
    const KGenericMessage* expected[] = { m0.get(), m1.get() };
    ASSERT_TRUE (list.KaddPeriodicMessage (m0, 1000, -1, 15));
    ASSERT_TRUE (list.KaddPeriodicMessage (m1, 1000, -1, -1));

    struct Case { int cursor; int message; int cursorAfter; };
    // The cursor names the message to return and is moved to the next one, or to -1 after the
    // last. Starting outside the list gives null and -1, so a walk can end on either.
    const Case cases[] = { { 0, 0, 1 }, { 1, 1, -1 }, { 2, -1, -1 }, { -1, -1, -1 }, { -7, -1, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cursor);
        int cursor = c.cursor;
        EXPECT_EQ (c.message < 0 ? nullptr : expected[c.message], list.KgetNextMessage (cursor));
        EXPECT_EQ (c.cursorAfter, cursor);
    }

    struct GapCase { int index; int gap; };
    // A gap of -1 is both a stored value (index 1) and the answer past the end, so it does not
    // tell whether the message exists. A negative index gives 0 instead.
    const GapCase gaps[] = { { 0, 15 }, { 1, -1 }, { 2, -1 }, { 99, -1 }, { -1, 0 } };
    for (const auto& g : gaps)
    {
        SCOPED_TRACE (g.index);
        EXPECT_EQ (g.gap, list.KgetSendGap (g.index));
    }

    KGenericPeriodicMessageList empty (nullptr, "10.0.0.7", 5000, 0);
    int cursor = 0;
    EXPECT_EQ (nullptr, empty.KgetNextMessage (cursor));
    EXPECT_EQ (-1, cursor);
    EXPECT_EQ (-1, empty.KgetSendGap (0));
}

TEST (GenericPeriodicMessageList, InUseFlagIsATryLockAndHoldsOffRemoval)
{
    KGenericPeriodicMessageList list (nullptr, "10.0.0.7", 5000, 6000);
    EXPECT_EQ ("10.0.0.7", list.KgetRemoteAddress());
    EXPECT_EQ (5000, list.KgetRemotePort());
    EXPECT_EQ (6000, list.KgetLocalPort());
    // Being free is not enough: the list becomes removable only once it is marked and not in use.
    EXPECT_FALSE (list.KisRemovable());

    EXPECT_TRUE (list.KsetInUse (true));
    EXPECT_FALSE (list.KsetInUse (true)) << "a second taker is refused";
    EXPECT_TRUE (list.KisInUse());

    list.KmarkForRemoval();
    EXPECT_FALSE (list.KisRemovable()) << "not while in use";
    EXPECT_TRUE (list.KsetInUse (false));
    EXPECT_TRUE (list.KsetInUse (false)) << "clearing always succeeds";
    EXPECT_TRUE (list.KisRemovable());
    // The mark does not block the flag, so a marked list can still be taken.
    EXPECT_TRUE (list.KsetInUse (true));
}

TEST (GenericPeriodicMessageList, ParameterIdentifierIsReplacedAndOwned)
{
    KGenericPeriodicMessageList list (nullptr, "10.0.0.7", 5000, 0);
    EXPECT_EQ (nullptr, list.KgetParameterID());

    auto first = std::make_unique<KDSPGenericParameterID>();
    first->KsetIPText ("10.0.0.7");
    list.KsetParameterID (std::move (first));
    ASSERT_NE (nullptr, list.KgetParameterID());
    EXPECT_EQ ("10.0.0.7", list.KgetParameterID()->KgetIPText());

    list.KsetParameterID (std::make_unique<KDSPGenericParameterID>()); // the first is deleted
    EXPECT_EQ ("", list.KgetParameterID()->KgetIPText());
}

// Four threads compete for the flag while a counter inside the held section detects any overlap.
TEST (GenericPeriodicMessageList, OnlyOneThreadAtATimeHoldsTheList)
{
    const auto description = periodicDescription (1);
    KGenericPeriodicMessageList list (nullptr, "10.0.0.7", 5000, 0);
    auto message = periodicGenerated (*description);
    ASSERT_TRUE (list.KaddPeriodicMessage (message, 200, -1, -1));

    std::atomic<int> holders { 0 };
    std::atomic<bool> overlapped { false };
    // A plain int on purpose: its total is right only if the flag keeps holders apart and makes
    // one holder's writes visible to the next.
    int dueCount = 0; // changed only by the holder of the flag
    std::atomic<int> takes { 0 };

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&]
        {
            for (int round = 0; round < 2000; ++round)
            {
                // A refused round is skipped, not retried, so the number of takes varies between
                // runs, up to 4 x 2000 = 8000. The final checks therefore compare with takes, not
                // with a fixed total.
                if (! list.KsetInUse (true))
                    continue;
                // fetch_add returns the count before the addition, so anything but 0 means another
                // thread is already inside.
                if (holders.fetch_add (1) != 0)
                    overlapped = true;
                if (list.KisMessageDue (0))
                    ++dueCount;
                ++takes;
                // The count drops before the flag is cleared; in the reverse order the next holder
                // could still see 1 and report a false overlap.
                holders.fetch_sub (1);
                list.KsetInUse (false);
            }
        });
    // Joining comes before the results are read, since dueCount is not atomic and the threads use
    // these locals by reference.
    for (auto& thread : threads)
        thread.join();

    EXPECT_FALSE (overlapped.load());
    EXPECT_GT (takes.load(), 0);
    EXPECT_EQ (takes.load(), dueCount) << "a 200 ms message is due on every tick its holder counts";
}
