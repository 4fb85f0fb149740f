/*
 * Hands out 16-bit buffer numbers by looking for the lowest gap in ordered sets of used numbers.
 * Each fixed kind has a range and a set of its own, while general numbers share one set that
 * begins behind the two reserved numbers. Failed searches give -1 inside and become kNoIOBufferID
 * plus a log line at the outer methods.
 */
#include "dsp/KIOBufferNumbering.h"

#include "foundation/KLogger.h"

namespace
{
    // With 65534 as first reserved number, the second becomes 65535 and the first general one,
    // 65536, is cut to 65535, which leaves no general number to give.
    juce::uint16 toBufferNumber (int number)
    {
        jassert (number >= 0 && number <= 65535); // device counts this large cannot be numbered
        return (juce::uint16) juce::jlimit (0, (int) kNoIOBufferID, number);
    }
}

//==============================================================================
int KIOBufferNumberSet::KfindLowestFree (int first, int limit) const
{
    auto candidate = juce::jmax (0, first);
    // The cap keeps 65535 from being handed out and makes the casts to 16 bits lossless.
    limit = juce::jmin (limit, (int) kNoIOBufferID);

    if (candidate >= limit)
        return -1;

    // The used numbers from the candidate on, in ascending order: the first gap is the answer.
    for (auto it = numbers.lower_bound ((juce::uint16) candidate);
         it != numbers.end() && candidate < limit && *it == candidate; ++it)
        ++candidate;

    // With 4, 5 and 7 in use, a search from 4 gives 6 when limit is 10, but -1 when limit is 6.
    return candidate < limit ? candidate : -1;
}

int KIOBufferNumberSet::KtakeLowestFree (int first, int last)
{
    // The search excludes its limit, hence last + 1; an empty range of 0 to -1 searches up to 0
    // and finds nothing.
    const auto number = KfindLowestFree (first, last + 1);
    if (number >= 0)
        numbers.insert ((juce::uint16) number);

    return number;
}

void KIOBufferNumberSet::Krelease (juce::uint16 number)
{
    numbers.erase (number);
}

//==============================================================================
KIOBufferNumbering::KIOBufferNumbering (const char* allocatorClassName, std::vector<KIOBufferRange> kindRanges,
                                        int firstReservedNumber)
    : className (allocatorClassName),
      ranges (std::move (kindRanges)),
      firstReserved (toBufferNumber (firstReservedNumber)),
      secondReserved (toBufferNumber (firstReservedNumber + 1)),
      firstGeneral (toBufferNumber (firstReservedNumber + 2))
{
    // The sets run parallel to ranges, so one kind index serves both.
    for (size_t i = 0; i < ranges.size(); ++i)
        usedKindNumbers.push_back (std::make_unique<KIOBufferNumberSet>());
}

juce::uint16 KIOBufferNumbering::KtakeGeneralNumber()
{
    const auto number = usedGeneralNumbers.KtakeLowestFree (firstGeneral, kIOBufferIDLimit - 1);
    if (number >= 0)
        return (juce::uint16) number;

    KUtility::KwriteLogText (K_LOG_ERROR, className + "::KgetNextIOBufferID: Object ID exceed maximum count");
    return kNoIOBufferID;
}

void KIOBufferNumbering::KreleaseGeneralNumber (juce::uint16 number)
{
    usedGeneralNumbers.Krelease (number);
}

juce::uint16 KIOBufferNumbering::KgetLargestNumber() const
{
    // firstGeneral is at least 2, so the free number minus 1 never wraps.
    const auto firstFree = usedGeneralNumbers.KfindLowestFree (firstGeneral, kIOBufferIDLimit);
    // With general numbers from 10 and 10, 11 and 13 in use, the first gap is 12 and the answer is
    // 11, although 13 is taken.
    if (firstFree >= 0)
        return (juce::uint16) (firstFree - 1);

    KUtility::KwriteLogText (K_LOG_ERROR, className + "::KgetLargestIOBufferID: Object ID exceed maximum count");
    return kNoIOBufferID;
}

juce::uint16 KIOBufferNumbering::KtakeKindNumber (size_t kind, const char* operation)
{
    jassert (kind < ranges.size());
    // The test is repeated because jassert does nothing in release builds; an unknown kind then
    // ends in the same log line as a full range.
    if (kind < ranges.size())
    {
        const auto number = usedKindNumbers[kind]->KtakeLowestFree (ranges[kind].first, ranges[kind].last);
        if (number >= 0)
            return (juce::uint16) number;
    }

    KUtility::KwriteLogText (K_LOG_ERROR, juce::String (operation) + ": Object ID exceed maximum count");
    return kNoIOBufferID;
}
