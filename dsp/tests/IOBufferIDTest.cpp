/*
 * Checks the numbers that the IO buffer allocators hand out. A Calvoria allocator lays its fixed
 * kinds out one after another, then two reserved numbers, then a general range; a Pembra allocator
 * has its two reserved numbers at a given base and the general range right behind them. General
 * numbers are drawn and released through class-wide functions that reach an allocator by a global
 * pointer, so a test must set that pointer first. Failed draws give 65535 and leave a log line.
 */
#include "dsp/KUniqueCalvoriaIOBufferID.h"
#include "dsp/KUniquePembraIOBufferID.h"
#include "foundation/KLogger.h"
#include "tests/support/KExpectedAssertion.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    // Makes the allocators the active ones for one test, as a compile does, and clears them
    // on every exit.
    class ScopedActiveAllocators
    {
    public:
        // Stores the bare pointers and owns nothing. Declare this object after the allocators, so
        // that it is destroyed first and the globals are cleared while the allocators still exist.
        // Either pointer may be null when a test needs one family.
        ScopedActiveAllocators (KUniqueAudioIOBufferID* audio, KUniqueLogicIOBufferID* logic)
        {
            gActiveAudioIOBufferID = audio;
            gActiveLogicIOBufferID = logic;
        }

        // Sets null rather than the earlier pointers, so two of these objects cannot be nested:
        // the inner one would leave the outer one without active allocators.
        ~ScopedActiveAllocators()
        {
            gActiveAudioIOBufferID = nullptr;
            gActiveLogicIOBufferID = nullptr;
        }
    };

    std::vector<int> drawGeneral (std::function<juce::uint16()> next, int count)
    {
        std::vector<int> numbers;
        for (int i = 0; i < count; ++i)
            numbers.push_back (next());
        return numbers;
    }

    // Both ends are included, and a last below first gives an empty list: span (0, -1) describes a
    // kind without numbers.
    std::vector<int> span (int first, int last)
    {
        std::vector<int> numbers;
        for (int n = first; n <= last; ++n)
            numbers.push_back (n);
        return numbers;
    }

    // One kind of fixed buffer: its operation, the numbers it must hand out, and its log name.
    struct KindCase
    {
        const char* operation;
        std::function<juce::uint16()> next;
        int first;
        int last; // below first: the kind has no numbers
    };

    // Draws every number of each kind in turn and one more, which must fail with the log line.
    void expectKindRanges (const std::vector<KindCase>& kinds)
    {
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE (kind.operation);
            KTest::KLogCapture capture (K_LOG_DEBUG);
            // For 0 to 7 this gives 8 draws. For 0 to -1 it gives none, and the extra draw below
            // is then the first one.
            const auto count = kind.last - kind.first + 1;

            EXPECT_EQ (span (kind.first, kind.last), drawGeneral (kind.next, count));
            // Must come before the extra draw, which adds the one message expected afterwards.
            EXPECT_TRUE (capture.KgetMessages().isEmpty()) << capture.KgetText();

            EXPECT_EQ (65535, kind.next());
            EXPECT_EQ (juce::StringArray (juce::String (kind.operation) + ": Object ID exceed maximum count"),
                       capture.KgetMessages());
        }
    }
}

// With 8 analog, 16 network and 4 more, the fixed block takes 2 * (8 + 16) + 4 = 52 numbers, 0 to
// 51. The reserved pair follows at 52 and 53, and general numbers begin at 54. Before a general
// draw the largest number is therefore the second reserved one.
TEST (IOBufferID, CalvoriaAudioNumbersFixedBuffersThenReservesThenGeneral)
{
    KUniqueCalvoriaAudioIOBufferID audio (8, 16, 4);
    expectKindRanges ({
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogInputID",   [&] { return audio.KgetNextAnalogInputID(); },   0, 7 },
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextNetworkInputID",  [&] { return audio.KgetNextNetworkInputID(); },  8, 23 },
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogOutputID",  [&] { return audio.KgetNextAnalogOutputID(); },  24, 31 },
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextNetworkOutputID", [&] { return audio.KgetNextNetworkOutputID(); }, 32, 47 },
    });

    // 48 to 51 stay unused behind the fixed buffers.
    EXPECT_EQ (52, audio.KgetFirstReservedIOBufferID());
    EXPECT_EQ (53, audio.KgetSecondReservedIOBufferID());
    EXPECT_EQ (53, audio.KgetLargestIOBufferID());

    ScopedActiveAllocators active (&audio, nullptr);
    EXPECT_EQ ((std::vector<int> { 54, 55 }), drawGeneral (KUniqueAudioIOBufferID::KgetNextIOBufferID, 2));
    EXPECT_EQ (55, audio.KgetLargestIOBufferID());
}

// Logic puts the outputs of a kind right behind its inputs, where audio puts the inputs of both
// kinds first. The five ranges take 8 + 8 + 16 + 16 + 4 = 52 numbers, so the reserved and general
// numbers match those of the audio allocator. The fourth constructor argument, 99, moves none of
// the numbers checked here.
TEST (IOBufferID, CalvoriaLogicNumbersInputsAndOutputsPerKindInTheirOwnOrder)
{
    KUniqueCalvoriaLogicIOBufferID logic (8, 16, 4, 99);
    expectKindRanges ({
        { "KUniqueCalvoriaLogicIOBufferID::KgetNextLogicInputID",    [&] { return logic.KgetNextLogicInputID(); },    0, 7 },
        { "KUniqueCalvoriaLogicIOBufferID::KgetNextLogicOutputID",   [&] { return logic.KgetNextLogicOutputID(); },   8, 15 },
        { "KUniqueCalvoriaLogicIOBufferID::KgetNextControlInputID",  [&] { return logic.KgetNextControlInputID(); },  16, 31 },
        { "KUniqueCalvoriaLogicIOBufferID::KgetNextControlOutputID", [&] { return logic.KgetNextControlOutputID(); }, 32, 47 },
        { "KUniqueCalvoriaLogicIOBufferID::KgetNextTriggerOutputID", [&] { return logic.KgetNextTriggerOutputID(); }, 48, 51 },
    });

    EXPECT_EQ (52, logic.KgetFirstReservedIOBufferID());
    EXPECT_EQ (53, logic.KgetSecondReservedIOBufferID());

    ScopedActiveAllocators active (nullptr, &logic);
    EXPECT_EQ (54, KUniqueLogicIOBufferID::KgetNextIOBufferID());
}

// An empty kind must fail on its first draw and take up no room: with counts 0, 4 and 0 the
// network ranges close up to 0 to 3 and 4 to 7, and the first reserved number is 8. The second
// allocator has network as its empty kind, and its fixed block ends at 15.
TEST (IOBufferID, CalvoriaKindWithCountZeroHasNoNumbers)
{
    // Without this the analog range 0 to -1 would wrap to the whole 16-bit span and hand out
    // the numbers of the network inputs.
    KUniqueCalvoriaAudioIOBufferID audio (0, 4, 0);
    expectKindRanges ({
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogInputID",   [&] { return audio.KgetNextAnalogInputID(); },   0, -1 },
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextNetworkInputID",  [&] { return audio.KgetNextNetworkInputID(); },  0, 3 },
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogOutputID",  [&] { return audio.KgetNextAnalogOutputID(); },  0, -1 },
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextNetworkOutputID", [&] { return audio.KgetNextNetworkOutputID(); }, 4, 7 },
    });
    EXPECT_EQ (8, audio.KgetFirstReservedIOBufferID());

    KUniqueCalvoriaAudioIOBufferID analogOnly (8, 0, 0);
    expectKindRanges ({
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogInputID",  [&] { return analogOnly.KgetNextAnalogInputID(); },  0, 7 },
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextNetworkInputID", [&] { return analogOnly.KgetNextNetworkInputID(); }, 0, -1 },
        { "KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogOutputID", [&] { return analogOnly.KgetNextAnalogOutputID(); }, 8, 15 },
    });
    EXPECT_EQ (16, analogOnly.KgetFirstReservedIOBufferID());
    EXPECT_EQ (17, analogOnly.KgetSecondReservedIOBufferID());
    EXPECT_EQ (17, analogOnly.KgetLargestIOBufferID());
}

// The base is the first reserved number, base + 1 the second and base + 2 the first general one,
// for example 4096, 4097 and 4098.
TEST (IOBufferID, PembraNumbersEverythingFromTheGeneralRangeAfterItsBase)
{
    struct Case { juce::uint16 base; int reserved1; int reserved2; int firstGeneral; };
    const Case cases[] = {
        { 4096, 4096, 4097, 4098 }, // compile or measure
        { 0, 0, 1, 2 },             // project save
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("base " + std::to_string (c.base));
        KUniquePembraAudioIOBufferID audio (c.base);
        KUniquePembraLogicIOBufferID logic (c.base);
        ScopedActiveAllocators active (&audio, &logic);

        EXPECT_EQ (c.reserved1, audio.KgetFirstReservedIOBufferID());
        EXPECT_EQ (c.reserved2, audio.KgetSecondReservedIOBufferID());
        EXPECT_EQ (c.reserved1, logic.KgetFirstReservedIOBufferID());
        EXPECT_EQ (c.reserved2, logic.KgetSecondReservedIOBufferID());

        EXPECT_EQ (c.firstGeneral - 1, audio.KgetLargestIOBufferID());
        EXPECT_EQ (c.firstGeneral, KUniqueAudioIOBufferID::KgetNextIOBufferID());
        EXPECT_EQ (c.firstGeneral, audio.KgetLargestIOBufferID());

        // The two allocators count apart.
        EXPECT_EQ (c.firstGeneral - 1, logic.KgetLargestIOBufferID());
        EXPECT_EQ (c.firstGeneral, KUniqueLogicIOBufferID::KgetNextIOBufferID());
        // A logic draw has happened since the last audio draw, yet audio moves on by one: from
        // 4098 to 4099 with base 4096.
        EXPECT_EQ (c.firstGeneral + 1, KUniqueAudioIOBufferID::KgetNextIOBufferID());
    }
}

// These allocators have no fixed kinds, so the calls return 65535 and log an error naming the
// operation instead of falling back on a general number.
TEST (IOBufferID, PembraPerKindOperationsAreRefused)
{
    KUniquePembraAudioIOBufferID audio (4096);
    KUniquePembraLogicIOBufferID logic (4096);

    struct Case { const char* operation; std::function<juce::uint16()> call; };
    const Case cases[] = {
        { "KUniquePembraAudioIOBufferID::KgetNextAnalogInputID",   [&] { return audio.KgetNextAnalogInputID(); } },
        { "KUniquePembraAudioIOBufferID::KgetNextNetworkInputID",  [&] { return audio.KgetNextNetworkInputID(); } },
        { "KUniquePembraAudioIOBufferID::KgetNextAnalogOutputID",  [&] { return audio.KgetNextAnalogOutputID(); } },
        { "KUniquePembraAudioIOBufferID::KgetNextNetworkOutputID", [&] { return audio.KgetNextNetworkOutputID(); } },
        { "KUniquePembraLogicIOBufferID::KgetNextLogicInputID",    [&] { return logic.KgetNextLogicInputID(); } },
        { "KUniquePembraLogicIOBufferID::KgetNextControlInputID",  [&] { return logic.KgetNextControlInputID(); } },
        { "KUniquePembraLogicIOBufferID::KgetNextLogicOutputID",   [&] { return logic.KgetNextLogicOutputID(); } },
        { "KUniquePembraLogicIOBufferID::KgetNextControlOutputID", [&] { return logic.KgetNextControlOutputID(); } },
        { "KUniquePembraLogicIOBufferID::KgetNextTriggerOutputID", [&] { return logic.KgetNextTriggerOutputID(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        KTest::KLogCapture capture (K_LOG_ERROR);
        EXPECT_EQ (65535, c.call());
        EXPECT_EQ (juce::StringArray (juce::String (c.operation) + ": Should not be called. Error"), capture.KgetMessages());
    }

    // Refusals use up nothing.
    EXPECT_EQ (4097, audio.KgetLargestIOBufferID());
}

// After 4099, 4101 and 4098 are released, only 4100 is still out. The largest number is then 4097,
// the end of the unbroken run from the base, although 4100 is higher. The next draws fill 4098,
// 4099 and 4101, step over 4100 and go on to 4102, and the run is unbroken again.
TEST (IOBufferID, ReleasedGeneralNumbersComeBackLowestFirst)
{
    KUniquePembraAudioIOBufferID audio (4096);
    KUniquePembraLogicIOBufferID logic (4096);
    ScopedActiveAllocators active (&audio, &logic);

    struct Case
    {
        const char* family;
        std::function<juce::uint16()> next;
        std::function<void (juce::uint16)> release;
        std::function<juce::uint16()> largest;
    };
    const Case cases[] = {
        { "audio", KUniqueAudioIOBufferID::KgetNextIOBufferID, KUniqueAudioIOBufferID::KreleaseIOBufferID,
          [&] { return audio.KgetLargestIOBufferID(); } },
        { "logic", KUniqueLogicIOBufferID::KgetNextIOBufferID, KUniqueLogicIOBufferID::KreleaseIOBufferID,
          [&] { return logic.KgetLargestIOBufferID(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        EXPECT_EQ ((std::vector<int> { 4098, 4099, 4100, 4101 }), drawGeneral (c.next, 4));
        c.release (4099);
        EXPECT_EQ (4098, c.largest()); // the unbroken run ends before the gap

        c.release (4101);
        c.release (4098);
        c.release (5000); // never handed out: ignored
        EXPECT_EQ (4097, c.largest());

        EXPECT_EQ ((std::vector<int> { 4098, 4099, 4101, 4102 }), drawGeneral (c.next, 4));
        EXPECT_EQ (4102, c.largest());
    }
}

// General numbers run from base + 2 up to 65523, so base 65500 leaves 65524 - 65502 = 22 of them.
// With base 65522 the range would start at the limit, and the first draw fails.
TEST (IOBufferID, GeneralNumbersStopBelow65524)
{
    struct Case { const char* family; juce::uint16 base; int available; };
    const Case cases[] = {
        { "audio", 65500, 22 }, // 65502 to 65523
        { "logic", 65500, 22 },
        { "audio", 65521, 1 },  // 65523 only
        { "audio", 65522, 0 },  // the general range starts at 65524
        { "logic", 65522, 0 },
    };

    for (const auto& c : cases)
    {
        // Turned into a juce::String because comparing two char pointers would compare addresses
        // and not the letters.
        const auto isAudio = juce::String (c.family) == "audio";
        const auto className = juce::String (isAudio ? "KUniqueAudioIOBufferID" : "KUniqueLogicIOBufferID");
        SCOPED_TRACE (className + " base " + juce::String (c.base));

        KUniquePembraAudioIOBufferID audio (c.base);
        KUniquePembraLogicIOBufferID logic (c.base);
        ScopedActiveAllocators active (&audio, &logic);
        const auto next = isAudio ? KUniqueAudioIOBufferID::KgetNextIOBufferID : KUniqueLogicIOBufferID::KgetNextIOBufferID;
        const auto largest = [&] { return isAudio ? audio.KgetLargestIOBufferID() : logic.KgetLargestIOBufferID(); };

        KTest::KLogCapture capture (K_LOG_DEBUG);
        // For base 65500 the span is 65502 to 65523. For base 65522 it would be 65524 to 65523,
        // which is empty and agrees with the count of 0.
        EXPECT_EQ (span (c.base + 2, c.base + 1 + c.available), drawGeneral (next, c.available));
        EXPECT_TRUE (capture.KgetMessages().isEmpty()) << capture.KgetText();

        EXPECT_EQ (65535, next());
        // Once the range is used up the largest number is reported as 65535 too, with a log line
        // of its own. The draw has to come first, because the expected messages are compared in
        // this order.
        EXPECT_EQ (65535, largest());
        juce::StringArray expected;
        expected.add (className + "::KgetNextIOBufferID: Object ID exceed maximum count");
        expected.add (className + "::KgetLargestIOBufferID: Object ID exceed maximum count");
        EXPECT_EQ (expected, capture.KgetMessages());
    }
}

// The counts of 3 include the release, which returns nothing and so shows its failure through the
// assertion and the log alone.
TEST (IOBufferID, ClassWideOperationsWithoutAnActiveAllocatorFail)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    // Drawing numbers outside a compile is a programming error: it asserts, and still fails
    // safely in a release build.
    KTest::KScopedExpectedAssertion expected;
    EXPECT_EQ (65535, KUniqueAudioIOBufferID::KgetNextIOBufferID());
    EXPECT_EQ (65535, KUniqueLogicIOBufferID::KgetNextIOBufferID());
    KUniqueLogicIOBufferID::KreleaseIOBufferID (4098);
    EXPECT_EQ (3, expected.KgetCount());
    EXPECT_EQ (3, capture.KgetMessages().size());
}
