/*
 * Checks two special kinds of block: the feedback block, which cuts loops and is never scheduled
 * by its inputs, and the user-defined Lua block, whose numbers of inputs and outputs are set
 * through properties 193 to 198. Those properties hold the count plus one, both when they are
 * listed and when they are set. Some blocks are added to the world's schematic, which is needed
 * for connections and for passing on the modified flag; others are made or loaded on their own.
 */
#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "ctl/KCTLCompilableUserDefinedComponent.h"
#include "ctl/KCTLFeedbackModuleComponent.h"
#include "model/KObjectPropertyList.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int feedbackNot = 800102;
    constexpr int feedbackLogic = 800600;
    constexpr int feedbackLua = 800800;

    class FeedbackAndUserDefinedTest : public ::testing::Test
    {
    protected:
        KCTLTest::KBlockWorld world;
    };
}

//==============================================================================
TEST_F (FeedbackAndUserDefinedTest, ALoopIsReportedUnlessItRunsThroughAFeedbackBlock)
{
    struct Case
    {
        int middle;
        bool loopFree;
    };

    // The two cases differ only in the middle block, so the different answers can come only from
    // the feedback block.
    const Case cases[] = { { feedbackNot, false }, { feedbackLogic, true } };

    // Goes up with each query, because the blocks of the first case stay in the same world while
    // the second one runs.
    int marker = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.middle);

        // first -> middle -> last; would a link from last back into first close a loop?
        auto* first = world.KaddBlock (feedbackNot, 1, 1);
        auto* middle = world.KaddBlock (c.middle, 1, 1);
        auto* last = world.KaddBlock (feedbackNot, 1, 1);
        ASSERT_TRUE (first != nullptr && middle != nullptr && last != nullptr);
        ASSERT_NE (nullptr, world.Kconnect (*first, 0, *middle, 0));
        ASSERT_NE (nullptr, world.Kconnect (*middle, 0, *last, 0));

        // The closing link is never made; the call only asks whether it would be allowed. False
        // means that it would close a loop.
        EXPECT_EQ (c.loopFree, first->KisLoopFree (last, 0, marker++));
    }
}

TEST_F (FeedbackAndUserDefinedTest, AFeedbackBlockNeverAsksForAPass)
{
    auto block = world.KmakeBlock<KCTLFeedbackModuleComponent> (feedbackLogic, 2);
    ASSERT_NE (nullptr, block);

    KCTLTest::KTestScheduler scheduler;
    // The block is numbered and initialized before its inputs are set, so that they arrive as
    // run-time values.
    scheduler.KnumberBlock (*block);
    block->KinitializeProcessControl();
    scheduler.KsetInput (*block, 0, true);
    scheduler.KsetInput (*block, 1, false);

    EXPECT_TRUE (block->KisValueUpdated());
    // The block reports new values, yet the scheduler does not run it: an updated input alone is
    // no reason for a pass here.
    EXPECT_FALSE (scheduler.KrunIfRequired (*block));
    EXPECT_TRUE (block->KisSignalSource());
    EXPECT_TRUE (block->KisSignalOutput());
}

//==============================================================================
TEST_F (FeedbackAndUserDefinedTest, TheLuaBlockShowsItsSixCountsPlusOne)
{
    struct Case
    {
        bool allowed1, allowed2, nonEditable, readOnly;
    };

    // The properties can be edited only if both permissions are given and the block is not marked
    // NON_EDITABLE; each of the last three rows breaks one of these conditions.
    const Case cases[] = { { true, true, false, false }, { true, false, false, true }, { false, true, false, true },
                           { true, true, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.allowed1) + juce::String ((int) c.allowed2) + juce::String ((int) c.nonEditable));
        auto block = world.KloadBlock<KCTLCompilableUserDefinedComponent> (
            juce::String (R"(<COMPONENT DEF_ID="800800" U_IN_17="2" U_OUT_19="1")") + (c.nonEditable ? " NON_EDITABLE=\"TRUE\"" : "") + "/>");
        ASSERT_NE (nullptr, block);

        KObjectPropertyList list;
        ASSERT_TRUE (block->KgetPropertyData (list, c.allowed1, c.allowed2));

        // The XML asks for two inputs of type 17 and one output of type 19, shown as 3 in property
        // 193 and 2 in property 198. The counts left out are 0 and show as 1.
        const int expected[] = { 3, 1, 1, 1, 1, 2 }; // 193 logic inputs ... 198 byte-stream outputs
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ (juce::var (expected[i]), list[193 + i].value) << 193 + i;
            EXPECT_EQ (c.readOnly, list[193 + i].readOnly) << 193 + i;
        }

        // A user-defined block offers no input and output count choices.
        EXPECT_FALSE (list[10].set);
    }
}

TEST_F (FeedbackAndUserDefinedTest, SettingACountRebuildsThePointsOnlyWhenItChanges)
{
    auto* block = world.KaddBlock<KCTLCompilableUserDefinedComponent> (feedbackLua);
    ASSERT_NE (nullptr, block);
    // Cleared so that the flag checked below can only come from setting the property.
    block->KsetModified (false);

    // The value 4 means three numeric inputs, and the block then has exactly those three input
    // points.
    EXPECT_TRUE (block->KsetPropertyData (195, 4));
    EXPECT_EQ (3, block->KgetUserInputCount (K_IO_CTL_NUMERIC));
    EXPECT_EQ (3, block->KgetNumInputIO());
    EXPECT_TRUE (block->KisModified());
    EXPECT_TRUE (world.schematic.KisModified());

    block->KsetModified (false);
    // The same value again counts as no change: the call answers false and leaves the modified
    // flag clear.
    EXPECT_FALSE (block->KsetPropertyData (195, 4));
    EXPECT_FALSE (block->KisModified());

    EXPECT_TRUE (block->KsetPropertyData (198, 3));
    EXPECT_EQ (2, block->KgetNumOutputIO());

    // The counts are saved per point type and read back.
    auto loaded = world.KloadBlock<KCTLCompilableUserDefinedComponent> (KTest::KsavedXML (*block));
    ASSERT_NE (nullptr, loaded);
    EXPECT_EQ (3, loaded->KgetUserInputCount (K_IO_CTL_NUMERIC));
    EXPECT_EQ (2, loaded->KgetUserOutputCount (K_IO_CTL_BYTE_STREAM));
    EXPECT_EQ (3, loaded->KgetNumInputIO());
    EXPECT_EQ (2, loaded->KgetNumOutputIO());
}

TEST_F (FeedbackAndUserDefinedTest, ACountWhosePointsCannotBeBuiltKeepsTheBlockAsItWas)
{
    auto block = world.KmakeBlock<KCTLCompilableUserDefinedComponent> (feedbackLua);
    ASSERT_NE (nullptr, block);
    // Gives the block two logic inputs first, so that there is something a failed change could
    // damage.
    ASSERT_TRUE (block->KsetPropertyData (193, 3));

    KTest::KLogCapture log (K_LOG_ERROR);
    EXPECT_FALSE (block->KsetPropertyData (194, 400)); // more than 256 points in an array
    // The refused count is not stored, no output point is left half built, and the two inputs are
    // still there.
    EXPECT_EQ (0, block->KgetUserOutputCount (K_IO_CTL_LOGIC));
    EXPECT_EQ (0, block->KgetNumOutputIO());
    EXPECT_EQ (2, block->KgetNumInputIO());
}

TEST_F (FeedbackAndUserDefinedTest, OtherPropertiesGoToTheModule)
{
    auto* block = world.KaddBlock<KCTLCompilableUserDefinedComponent> (feedbackLua);
    ASSERT_NE (nullptr, block);

    // 192 and 199 lie just outside the range of the six counts, so these calls test both of its
    // ends.
    EXPECT_FALSE (block->KsetPropertyData (192, 4));
    EXPECT_FALSE (block->KsetPropertyData (199, 4));
    EXPECT_TRUE (block->KsetPropertyData (1, "Script 1")); // the name
    EXPECT_EQ ("Script 1", block->KgetName());
}
