#pragma once

#include "dsp/KIOBufferNumbering.h"
#include "foundation/KLogger.h"

/** What the audio and the logic buffer allocators share: the numbering, the reserved numbers,
    and the general numbers that modules draw from the allocator the compile has made active.

    Self is the allocator class (it names itself in kClassName and its kinds in kNumKinds) and
    active is the global pointer to its allocator of the compile in progress. Message thread
    only. */
template <typename Self, Self*& active>
class KIOBufferIDAllocator
{
public:
    virtual ~KIOBufferIDAllocator() = default;

    /** Marks and returns the lowest free general number (below 65524) of the active allocator;
        released numbers come back lowest first. 65535 with a level-1 log when none is left or,
        by mistake, no allocator is active. */
    static juce::uint16 KgetNextIOBufferID()
    {
        if (active == nullptr)
        {
            jassertfalse; // buffer numbers are drawn only while a compile has set its allocator
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (Self::kClassName) + "::KgetNextIOBufferID: No active allocator");
            return kNoIOBufferID;
        }

        return active->numbering.KtakeGeneralNumber();
    }

    /** Gives a general number of the active allocator back; nothing when it is not in use. */
    static void KreleaseIOBufferID (juce::uint16 number)
    {
        if (active == nullptr)
        {
            jassertfalse; // buffer numbers are given back only while a compile has set its allocator
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (Self::kClassName) + "::KreleaseIOBufferID: No active allocator");
            return;
        }

        active->numbering.KreleaseGeneralNumber (number);
    }

    /** The end of the unbroken run of used general numbers that begins at the first general
        number (first general number - 1 when that one is free); 65535 with a level-1 log when
        the run reaches 65524. */
    juce::uint16 KgetLargestIOBufferID() const       { return numbering.KgetLargestNumber(); }

    juce::uint16 KgetFirstReservedIOBufferID() const  { return numbering.KgetFirstReserved(); }
    juce::uint16 KgetSecondReservedIOBufferID() const { return numbering.KgetSecondReserved(); }

protected:
    /** kindRanges in the order of Self's kinds; the reserved numbers are firstReserved and
        firstReserved + 1, and general numbers begin after them. */
    KIOBufferIDAllocator (std::vector<KIOBufferRange> kindRanges, int firstReserved)
        : numbering (Self::kClassName, std::move (kindRanges), firstReserved)
    {
        jassert (numbering.KgetKindCount() == Self::kNumKinds);
    }

    KIOBufferNumbering numbering;

private:
    KIOBufferIDAllocator (const KIOBufferIDAllocator&) = delete;
    KIOBufferIDAllocator& operator= (const KIOBufferIDAllocator&) = delete;
};
