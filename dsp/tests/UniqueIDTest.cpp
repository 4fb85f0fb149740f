#include "dsp/KUniqueID.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Owners are only compared, never used: distinct addresses are enough.
    struct Owner { int unused = 0; };

    template <typename Registry>
    class UniqueIDRegistry : public ::testing::Test
    {
    protected:
        Registry registry;
        Owner first, second;
    };

    using Registries = ::testing::Types<KUnique16BitID, KUnique32BitID>;
    TYPED_TEST_SUITE (UniqueIDRegistry, Registries);

    template <typename Registry>
    std::vector<juce::uint32> nextIDs (Registry& registry, const void* owner, int count)
    {
        std::vector<juce::uint32> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back (registry.KgetNextID (owner));
        return ids;
    }
}

TYPED_TEST (UniqueIDRegistry, FreshRegistryCountsFromOneAndNeverHandsOutZero)
{
    EXPECT_EQ ((std::vector<juce::uint32> { 1, 2, 3 }), nextIDs (this->registry, &this->first, 3));
    EXPECT_TRUE (this->registry.KisIDInUse (0, &this->first));
}

TYPED_TEST (UniqueIDRegistry, ReleasedIDsComeBackLowestFirstBeforeNewOnes)
{
    nextIDs (this->registry, &this->first, 5);
    EXPECT_TRUE (this->registry.KremoveID (4, &this->first));
    EXPECT_TRUE (this->registry.KremoveID (2, &this->first));

    EXPECT_EQ ((std::vector<juce::uint32> { 2, 4, 6, 7 }), nextIDs (this->registry, &this->second, 4));
    EXPECT_TRUE (this->registry.KisIDInUse (2, &this->first)); // now held by the second owner
}

TYPED_TEST (UniqueIDRegistry, ReleasingAnIDNobodyHeldMakesItTheNextOne)
{
    EXPECT_TRUE (this->registry.KremoveID (7, &this->first));

    // Taking 7 raises the largest ID, so the search for new IDs goes on above it.
    EXPECT_EQ ((std::vector<juce::uint32> { 7, 8 }), nextIDs (this->registry, &this->first, 2));
}

TYPED_TEST (UniqueIDRegistry, ReleaseOfZeroIsNeverHandedOut)
{
    this->registry.KremoveID (0, &this->first);
    EXPECT_EQ (1u, this->registry.KgetNextID (&this->first));
}

TYPED_TEST (UniqueIDRegistry, ReleaseByAnotherOwnerIsRefusedAndTheIDStaysTaken)
{
    KTest::KLogCapture capture (K_LOG_WARNING);
    ASSERT_EQ (1u, this->registry.KgetNextID (&this->first));

    EXPECT_FALSE (this->registry.KremoveID (1, &this->second));
    EXPECT_TRUE (this->registry.KisIDInUse (1, &this->second));
    EXPECT_FALSE (this->registry.KisIDInUse (1, &this->first));
    EXPECT_EQ (2u, this->registry.KgetNextID (&this->second));

    const auto className = std::is_same_v<TypeParam, KUnique16BitID> ? "KUnique16BitID" : "KUnique32BitID";
    EXPECT_TRUE (capture.KgetText().contains (juce::String ("*WARNING* ") + className
                                              + "::KremoveID: ID is held by another owner. Not released ID=\"1\""))
        << capture.KgetText();

    // The holder itself still can.
    EXPECT_TRUE (this->registry.KremoveID (1, &this->first));
    EXPECT_EQ (1u, this->registry.KgetNextID (&this->second));
}

TYPED_TEST (UniqueIDRegistry, InUseMeansZeroOrHeldBySomeoneElse)
{
    this->registry.KgetNextID (&this->first);

    struct Case { juce::uint32 id; bool askFirst; bool inUse; };
    const Case cases[] = {
        { 0, true, true },  // 0 is never free
        { 1, true, false }, // held by the asker
        { 1, false, true }, // held by another
        { 2, true, false }, // not held
        { 2, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("id " + std::to_string (c.id) + (c.askFirst ? " asked by holder" : " asked by other"));
        EXPECT_EQ (c.inUse, this->registry.KisIDInUse (c.id, c.askFirst ? &this->first : &this->second));
    }
}

//==============================================================================
TEST (Unique16BitID, AddedIDRaisesTheLargestAndIsSkipped)
{
    KUnique16BitID registry;
    Owner owner;
    registry.KaddID (40, &owner);
    EXPECT_EQ (41, registry.KgetNextID (&owner));
}

TEST (Unique16BitID, AddingAReleasedIDTakesItOutOfTheReleasedIDs)
{
    KUnique16BitID registry;
    Owner owner, child;
    nextIDs (registry, &owner, 2);
    registry.KremoveID (1, &owner);

    registry.KaddID (1, &child);
    EXPECT_EQ (3, registry.KgetNextID (&owner));
    EXPECT_FALSE (registry.KisIDInUse (1, &child));
}

TEST (Unique16BitID, AddingTwiceBySameOwnerIsSilentByAnotherLogsAndKeepsTheHolder)
{
    KTest::KLogCapture capture (K_LOG_DEBUG);
    KUnique16BitID registry;
    Owner holder, twin;

    registry.KaddID (5, &holder);
    registry.KaddID (5, &holder);
    EXPECT_TRUE (capture.KgetMessages().isEmpty()) << capture.KgetText();

    registry.KaddID (5, &twin);
    EXPECT_EQ (juce::StringArray ("KUnique16BitID::KaddID: Duplicate ID already exists ID=\"5\""), capture.KgetMessages());
    EXPECT_TRUE (capture.KgetText().contains ("*ERROR  * KUnique16BitID::KaddID"));
    EXPECT_TRUE (registry.KisIDInUse (5, &twin));
    EXPECT_FALSE (registry.KisIDInUse (5, &holder));
}

// A child loaded with the ID of a sibling keeps that ID (the add is refused but the child
// exists); removing that duplicate must not free the ID the sibling still uses.
TEST (Unique16BitID, RemovingADuplicateChildDoesNotFreeItsTwinsID)
{
    KTest::KLogCapture capture (K_LOG_WARNING);
    KUnique16BitID registry;
    Owner child, duplicate, newcomer;

    registry.KaddID (5, &child);
    registry.KaddID (5, &duplicate);
    EXPECT_FALSE (registry.KremoveID (5, &duplicate));

    EXPECT_TRUE (registry.KisIDInUse (5, &newcomer));
    EXPECT_EQ (6, registry.KgetNextID (&newcomer));
    EXPECT_TRUE (capture.Kcontains ("KUnique16BitID::KremoveID: ID is held by another owner. Not released ID=\"5\""));
}

TEST (Unique16BitID, SearchStopsBelow65535WithoutWrapping)
{
    struct Case { juce::uint16 added; std::vector<juce::uint32> next; };
    const Case cases[] = {
        { 65533, { 65534, 0, 0 } },
        { 65534, { 0 } },
        // Once the largest ID is 65535 no new ID is found, though lower ones are free.
        { 65535, { 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("added " + std::to_string (c.added));
        KUnique16BitID registry;
        Owner owner;
        registry.KaddID (c.added, &owner);
        EXPECT_EQ (c.next, nextIDs (registry, &owner, (int) c.next.size()));

        // Released IDs are still handed out when the search has run out.
        registry.KremoveID (100, &owner);
        EXPECT_EQ (100, registry.KgetNextID (&owner));
        EXPECT_EQ (0, registry.KgetNextID (&owner));
    }
}

TEST (Unique32BitID, SearchStopsBelowTheHighestValue)
{
    KUnique32BitID registry;
    Owner owner;

    // A released ID that is taken raises the largest ID; the 32-bit registry has no other way.
    registry.KremoveID (4294967293u, &owner);
    EXPECT_EQ ((std::vector<juce::uint32> { 4294967293u, 4294967294u, 0, 0 }), nextIDs (registry, &owner, 4));
}
