#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <set>
#include <vector>

/** IO-buffer numbers are 16-bit; this one means that no number could be given. */
inline constexpr juce::uint16 kNoIOBufferID = 65535;

/** Numbers from this one up are never handed out from the general range. */
inline constexpr int kIOBufferIDLimit = 65524;

/** One kind of fixed IO buffers: the numbers first to last, both included; empty when last is
    below first (a kind the device has none of). */
struct KIOBufferRange
{
    int first = 0;
    int last = -1;
};

/** The numbers of one kind of IO buffer that are in use, with the searches the allocators
    make. Message thread only. */
class KIOBufferNumberSet
{
public:
    KIOBufferNumberSet() = default;

    /** Marks and returns the lowest number from first to last that is not in use; -1 when
        there is none (65535 and above are never taken). */
    int KtakeLowestFree (int first, int last);

    /** The lowest number from first up to, not including, limit that is not in use; -1 when
        there is none. */
    int KfindLowestFree (int first, int limit) const;

    /** Forgets the number; nothing when it is not in use. */
    void Krelease (juce::uint16 number);

private:
    std::set<juce::uint16> numbers;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KIOBufferNumberSet)
};

/** The state and searches that the audio and the logic allocators share: per kind a range and
    its used numbers, two reserved numbers and the general numbers behind them. Log lines name
    the owning allocator class. Message thread only. */
class KIOBufferNumbering
{
public:
    /** The reserved numbers are firstReserved and firstReserved + 1; general numbers begin
        after them. Numbers past 65535 become 65535 (a general range that cannot be used). */
    KIOBufferNumbering (const char* allocatorClassName, std::vector<KIOBufferRange> kindRanges, int firstReserved);

    /** The lowest free general number below 65524, marked used; 65535 with the level-1 log
        "<class>::KgetNextIOBufferID: Object ID exceed maximum count" when none is left. */
    juce::uint16 KtakeGeneralNumber();

    /** Forgets a general number; nothing when it is not in use. */
    void KreleaseGeneralNumber (juce::uint16 number);

    /** The first free general number minus 1; 65535 with the level-1 log
        "<class>::KgetLargestIOBufferID: Object ID exceed maximum count" when the search
        reaches 65524. */
    juce::uint16 KgetLargestNumber() const;

    /** The lowest number of the kind's range not yet used by that kind, marked used; 65535 with
        the level-1 log "<operation>: Object ID exceed maximum count" when none is left. */
    juce::uint16 KtakeKindNumber (size_t kind, const char* operation);

    size_t KgetKindCount() const noexcept           { return ranges.size(); }
    juce::uint16 KgetFirstReserved() const noexcept  { return firstReserved; }
    juce::uint16 KgetSecondReserved() const noexcept { return secondReserved; }

private:
    juce::String className;
    std::vector<KIOBufferRange> ranges;
    std::vector<std::unique_ptr<KIOBufferNumberSet>> usedKindNumbers;
    juce::uint16 firstReserved;
    juce::uint16 secondReserved;
    juce::uint16 firstGeneral;
    KIOBufferNumberSet usedGeneralNumbers;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KIOBufferNumbering)
};
