#include "foundation/KByteBlocks.h"

#include <gtest/gtest.h>

// Empty blocks are the case that matters: the framework's own assignment and comparison pass
// a null pointer on to memcpy and memcmp there, which the sanitizer pass reports.
TEST (ByteBlocks, CopyAndCompareIncludingEmptyBlocks)
{
    const juce::MemoryBlock empty;
    const juce::MemoryBlock abc ("abc", 3);
    const juce::MemoryBlock abd ("abd", 3);
    const juce::MemoryBlock ab ("ab", 2);

    juce::MemoryBlock target ("old", 3);
    KUtility::KcopyBytes (target, empty);
    EXPECT_TRUE (target.isEmpty());

    KUtility::KcopyBytes (target, abc);
    EXPECT_TRUE (KUtility::KsameBytes (target, abc));

    juce::MemoryBlock emptyTarget;
    KUtility::KcopyBytes (emptyTarget, empty);
    EXPECT_TRUE (emptyTarget.isEmpty());

    EXPECT_TRUE (KUtility::KsameBytes (empty, juce::MemoryBlock()));
    EXPECT_FALSE (KUtility::KsameBytes (abc, abd));
    EXPECT_FALSE (KUtility::KsameBytes (abc, ab));
    EXPECT_FALSE (KUtility::KsameBytes (empty, abc));
}
