/*
 * Checks how a device IO card takes its point counts from its board, lets a configurable board
 * change them, and carries them through XML and cloning. The fixture's world installs the boards
 * first, because card() looks its board up in the definition library before it asks the factory
 * for a card. Counts are addressed by table index, while the board attributes name the point type,
 * so the tests lean on the index table checked in the second test. Refused calls are judged by
 * their return value, by the counts left behind and, in many cases, by the text in the world's
 * error log.
 */
#include "definitions/KIOBoardDefinition.h"
#include "model/KObjectFactory.h"
#include "model/cards/tests/KCardTestWorld.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Counts = std::array<int, KDeviceIOCard::kNumPointTypeIndices>;

    // GoogleTest builds a new fixture for each test, so the world, its boards and its log start
    // afresh and no message from another test can satisfy a log check.
    class DeviceIOCardTest : public ::testing::Test
    {
    protected:
        /** A card of that board made as a device makes one: through the factory, with the
            board as argument. */
        static std::unique_ptr<KDeviceIOCard> card (int boardID)
        {
            // The cast gives null for an unknown ID and also for a definition of another class.
            // EXPECT does not stop the test, so the factory would then get a null board and make
            // the kind of empty card the first test describes.
            auto* board = dynamic_cast<KIOBoardDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (boardID));
            EXPECT_NE (nullptr, board) << boardID;
            auto made = KObjectFactory::KcreateObjectAs<KDeviceIOCard> (boardID, nullptr, board);
            EXPECT_NE (nullptr, made) << boardID;
            return made;
        }

        static juce::String saved (KDeviceIOCard& card)
        {
            // The arguments 1, 0, 0 are the same ones the failed-write check passes to KsaveXML,
            // so both produce the same text.
            juce::MemoryOutputStream out;
            EXPECT_TRUE (card.KsaveXML (out, 1, 0, 0));
            return out.toString();
        }

        // Outlives the cards, which are locals of the test bodies, so a board is still installed
        // when the card using it is destroyed.
        KCardTest::World world;
    };
}

TEST_F (DeviceIOCardTest, CardWithoutBoardGivesNothingAndWritesOnlyItsID)
{
    // This ID has an installed board with two analog inputs. The zero counts below therefore show
    // that a card takes its board from the argument and does not look it up by its own ID.
    auto made = KObjectFactory::KcreateObjectAs<KDeviceIOCard> (KCardTest::kTwoIn, nullptr, nullptr);
    ASSERT_NE (nullptr, made);

    for (int i = 0; i < KDeviceIOCard::kNumPointTypeIndices; ++i)
    {
        EXPECT_EQ (0, made->KgetInputPointsForType (i));
        EXPECT_EQ (0, made->KgetInputOutputPointsForType (i));
        EXPECT_EQ (0, made->KgetOutputPointsForType (i));
    }

    EXPECT_EQ (0, made->KgetInputTotal());
    EXPECT_FALSE (made->KisConfigurable());
    EXPECT_FALSE (made->KisPointCountSelectable());
    EXPECT_EQ (9999999, made->KgetCardModuleID());
    EXPECT_EQ ("", made->KgetCardDescription());
    EXPECT_EQ ("", made->KgetCardDisplayName());
    EXPECT_EQ ("", made->KgetPointLabel (K_IO_SYSTEM_AUDIO, K_IO_INPUT, 0));
    EXPECT_EQ (0, made->KgetSupportRate());
    EXPECT_TRUE (made->KgetPointCountList().isEmpty());
    // Having no board is not the same as having a board without a rate limit: here mode 1 is
    // refused, while the CARD_2_IN board, which names no SUPPORT_RATE, accepts mode 2.
    EXPECT_TRUE (made->KsupportsSampleRateMode (0));
    EXPECT_FALSE (made->KsupportsSampleRateMode (1));
    EXPECT_EQ ("\n<DEVICE_IO_CARD DEF_ID=\"600013\">\n</DEVICE_IO_CARD>", saved (*made));

    // Nothing can be configured on it.
    EXPECT_FALSE (made->KsetCustomInputPointsForType (0, 1));
    // Three zeroed arrays match the counts the card already has, yet the call is refused: the
    // check is on the card, not on whether anything would change.
    EXPECT_FALSE (made->KsetCustomCardConfig ({}, {}, {}));
    EXPECT_TRUE (world.log.Kcontains ("KDeviceIOCard::KsetCustomInputPointsForType: Card NON-Configurable"));
    EXPECT_TRUE (world.log.Kcontains ("KDeviceIOCard->KsetCustomCardConfig: Trying to set custom config to fixed architecture card."));
}

TEST_F (DeviceIOCardTest, CountsComeFromGroupThreeOfTheBoardByPointTypeIndex)
{
    // Maps table index to point type. Index 0 is type 4, so G_3_T_4_IN="8" of the master board is
    // read back at index 0, and type 9 sits at index 6. The loop reads this array up to
    // kNumPointTypeIndices, so a longer table needs a longer array here.
    const int expectedTypes[] = { 4, 2, 5, 3, 8, 7, 9, 10, 11, 12, 13, 20 };
    for (int i = 0; i < KDeviceIOCard::kNumPointTypeIndices; ++i)
        EXPECT_EQ (expectedTypes[i], KDeviceIOCard::KgetPointTypeOfIndex (i)) << i;
    // Valid indices run from 0 to 11; one step past either end gives -1.
    EXPECT_EQ (-1, KDeviceIOCard::KgetPointTypeOfIndex (12));
    EXPECT_EQ (-1, KDeviceIOCard::KgetPointTypeOfIndex (-1));

    auto master = card (KCardTest::kMaster8x8);
    EXPECT_EQ (8, master->KgetInputPointsForType (0));
    EXPECT_EQ (8, master->KgetOutputPointsForType (0));
    EXPECT_EQ (8, master->KgetInputTotal());
    EXPECT_EQ (8, master->KgetOutputTotal());
    // The point index counts from 0 and the label text from 1, so index 2 is "Line In 3". The
    // board labels its inputs but not its outputs, which is why the output label is empty.
    EXPECT_EQ ("Line In 3", master->KgetPointLabel (K_IO_SYSTEM_AUDIO, K_IO_INPUT, 2));
    EXPECT_EQ ("", master->KgetPointLabel (K_IO_SYSTEM_AUDIO, K_IO_OUTPUT, 0));
    EXPECT_EQ (KCardTest::kMaster8x8, master->KgetObjectID());
    EXPECT_EQ (9999999, master->KgetGUIObjectID());

    auto dante = card (KCardTest::kDante64);
    EXPECT_EQ (64, dante->KgetInputPointsForType (1));
    EXPECT_EQ (64, dante->KgetOutputPointsForType (1));
    EXPECT_EQ (65520, dante->KgetCardModuleID());
    EXPECT_EQ (8, dante->KgetMinNumOfPoints());
    EXPECT_EQ (64, dante->KgetMaxNumOfPoints());
    EXPECT_TRUE (dante->KisPointCountSelectable());
    // Both ends are in the list: 64 - 8 + 1 = 57 choices, starting at "8".
    EXPECT_EQ (57, dante->KgetPointCountList().size());
    EXPECT_EQ ("8", dante->KgetPointCountTexts()[0]);
    EXPECT_TRUE (dante->KsupportsSampleRateMode (0));
    EXPECT_FALSE (dante->KsupportsSampleRateMode (1));

    // The display name is the order code when the board has one.
    EXPECT_EQ ("K-4OUT", card (KCardTest::kFourOut)->KgetCardDisplayName());
    EXPECT_EQ ("4 Ch Analog Out", card (KCardTest::kFourOut)->KgetCardDescription());
    // This board has no SKU, so its description serves as the display name.
    EXPECT_EQ ("2 Ch Analog In", card (KCardTest::kTwoIn)->KgetCardDisplayName());
    EXPECT_TRUE (card (KCardTest::kTwoIn)->KsupportsSampleRateMode (2));
}

TEST_F (DeviceIOCardTest, CustomCountsStayWithinTwoHundredFiftySixPointsASide)
{
    auto master = card (KCardTest::kCustomMaster);
    ASSERT_TRUE (master->KisConfigurable());
    // The board's G_3_T_9_INOUT="1" lands at index 6. An in-out point counts towards the input
    // total, so the total is 1 before anything is set.
    EXPECT_EQ (1, master->KgetInputOutputPointsForType (6));
    EXPECT_EQ (1, master->KgetInputTotal());

    // 255 inputs and the one in-out point make 256, exactly the limit, which is still allowed.
    EXPECT_TRUE (master->KsetCustomInputPointsForType (0, 255));
    EXPECT_EQ (256, master->KgetInputTotal());
    // The old count of an index must leave the sum before the new one enters: 256 - 255 + 255 =
    // 256. Without that the sum would be 511 and the call would be refused.
    EXPECT_TRUE (master->KsetCustomInputPointsForType (0, 255)); // the same value again
    EXPECT_EQ (256, master->KgetInputTotal());

    // Either call would bring the side to 257: the first by one more input at index 0, the second
    // by an in-out point at index 11. Both are refused and leave the counts as they were.
    EXPECT_FALSE (master->KsetCustomInputPointsForType (0, 256));
    EXPECT_FALSE (master->KsetCustomInputOutputPointsForType (11, 1));
    EXPECT_EQ (255, master->KgetInputPointsForType (0));
    EXPECT_EQ (0, master->KgetInputOutputPointsForType (11));
    EXPECT_EQ (256, master->KgetInputTotal());
    EXPECT_TRUE (world.log.Kcontains ("KDeviceIOCard::KsetCustomInputPointsForType: Exceed max number of Input points"));
    EXPECT_TRUE (world.log.Kcontains ("KDeviceIOCard::KsetCustomInputOutputPointsForType: Exceed max number of Input points"));

    // The output side has a limit of its own.
    EXPECT_TRUE (master->KsetCustomOutputPointsForType (4, 256));
    EXPECT_FALSE (master->KsetCustomOutputPointsForType (0, 1));
    EXPECT_EQ (256, master->KgetOutputTotal());
    EXPECT_TRUE (world.log.Kcontains ("KDeviceIOCard::KsetCustomOutputPointsForType: Exceed max number of Output points"));

    // An index outside the table changes nothing.
    EXPECT_FALSE (master->KsetCustomOutputPointsForType (12, 0));
    EXPECT_EQ (0, master->KgetOutputPointsForType (12));

    // The bulk configuration sets every count with no limit.
    Counts inputs {}, inOuts {}, outputs {};
    inputs[0] = 300;
    inOuts[6] = 2;
    outputs[1] = 4;
    // The arrays replace the counts and are not added to them: inputs become 300 + 2 = 302 with
    // the earlier single in-out point gone, and outputs become 4 because the 256 at index 4 is
    // overwritten with 0.
    ASSERT_TRUE (master->KsetCustomCardConfig (inputs, inOuts, outputs));
    EXPECT_EQ (302, master->KgetInputTotal());
    EXPECT_EQ (4, master->KgetOutputTotal());
}

TEST_F (DeviceIOCardTest, FixedBoardsRefuseEverySetter)
{
    auto fixed = card (KCardTest::kMaster8x8);
    // A pointer to member lets one loop run the three setters. Each message names its own setter,
    // so a line logged by an earlier case cannot satisfy a later one.
    struct Case { bool (KDeviceIOCard::*setter) (int, int); const char* message; };
    const Case cases[] = {
        { &KDeviceIOCard::KsetCustomInputPointsForType, "KDeviceIOCard::KsetCustomInputPointsForType: Card NON-Configurable" },
        { &KDeviceIOCard::KsetCustomInputOutputPointsForType, "KDeviceIOCard::KsetCustomInputOutputPointsForType: Card NON-Configurable" },
        { &KDeviceIOCard::KsetCustomOutputPointsForType, "KDeviceIOCard::KsetCustomOutputPointsForType: Card NON-Configurable" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        EXPECT_FALSE (((*fixed).*c.setter) (0, 1));
        EXPECT_TRUE (world.log.Kcontains (c.message));
    }

    // Had the zeroed arrays been accepted, they would have wiped the board's counts; the two
    // eights below show that nothing was written.
    EXPECT_FALSE (fixed->KsetCustomCardConfig ({}, {}, {}));
    EXPECT_EQ (8, fixed->KgetInputPointsForType (0));
    EXPECT_EQ (8, fixed->KgetOutputTotal());
}

TEST_F (DeviceIOCardTest, ElementHoldsTheCountsAboveZeroByIndexAndReadsBack)
{
    auto master = card (KCardTest::kCustomMaster);
    ASSERT_TRUE (master->KsetCustomInputPointsForType (0, 3));
    ASSERT_TRUE (master->KsetCustomOutputPointsForType (0, 2));
    ASSERT_TRUE (master->KsetCustomInputPointsForType (2, 1));
    ASSERT_TRUE (master->KsetCustomOutputPointsForType (4, 5));
    ASSERT_TRUE (master->KsetCustomInputOutputPointsForType (11, 1));

    const auto golden = KCardTest::readGolden ("CustomMasterCard.xml");
    EXPECT_EQ (golden, saved (*master));
    // Hands on the result of KsaveXML, so a failed write has to show up as a false return and not
    // just as shortened text.
    KTest::KexpectEveryFailedWriteFails (golden, [&] (juce::OutputStream& out) { return master->KsaveXML (out, 1, 0, 0); });

    // Read into a card of the same board: the counts, not the board, come from the element.
    auto loaded = card (KCardTest::kCustomMaster);
    ASSERT_TRUE (loaded->KloadXML (*KTest::KparseXML (golden)));
    // The new card already had this point from its board. It stays at 1 because reading sets a
    // count and does not add to it.
    EXPECT_EQ (1, loaded->KgetInputOutputPointsForType (6));
    EXPECT_EQ (1, loaded->KgetInputOutputPointsForType (11));
    // Inputs are 3 at index 0, 1 at index 2 and the in-out points at 6 and 11, which makes 6;
    // outputs are 2 + 5 = 7.
    EXPECT_EQ (6, loaded->KgetInputTotal());
    EXPECT_EQ (7, loaded->KgetOutputTotal());
    EXPECT_EQ (golden, saved (*loaded));
}

TEST_F (DeviceIOCardTest, CountsReadFromAFileAreKeptWithinOneSide)
{
    // A count is a whole number of at most one side's 256 points; anything else a file holds
    // reads as no point, and the refused attribute is logged.
    struct Case { juce::String text; int count; };
    std::vector<Case> cases = { { "12", 12 }, { "0", 0 }, { "256", 256 } };
    for (const auto& hostile : KTest::KhostileIntegerTexts (0, KDeviceIOCard::kMaxPointsPerSide))
        cases.push_back ({ hostile, -1 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.text + "\"");
        // A capture for each case, so that the number of messages checked below belongs to this
        // card alone.
        KTest::KLogCapture log (1);
        auto loaded = card (KCardTest::kCustomMaster);
        juce::XmlElement element ("DEVICE_IO_CARD");
        // One attribute of each kind gets the same text. The number in the name is the table
        // index, not the point type.
        element.setAttribute ("TYPE_0_IN", c.text);
        element.setAttribute ("_INOUT6_INOUT", c.text);
        element.setAttribute ("TYPE_1_OUT", c.text);
        // A refused count does not make the load fail; the card just ends up without those points.
        ASSERT_TRUE (loaded->KloadXML (element));

        const int count = juce::jmax (0, c.count);
        EXPECT_EQ (count, loaded->KgetInputPointsForType (0));
        EXPECT_EQ (count, loaded->KgetInputOutputPointsForType (6));
        EXPECT_EQ (count, loaded->KgetOutputPointsForType (1));
        // Input and in-out counts both go into this total. With "256" it is 512, so reading limits
        // each count by itself and not their sum.
        EXPECT_EQ (2 * count, loaded->KgetInputTotal());
        EXPECT_EQ (count, loaded->KgetOutputTotal());
        EXPECT_EQ (c.count < 0 ? 3 : 0, log.KgetMessages().size()) << log.KgetText();
        if (c.count < 0)
            EXPECT_TRUE (log.Kcontains ("Attribute TYPE_0_IN=\"" + c.text + "\"")) << log.KgetText();
    }

    // Reading neither looks at IOFIX nor keeps a count the element does not name.
    auto fixed = card (KCardTest::kMaster8x8);
    ASSERT_TRUE (fixed->KloadXML (*KTest::KparseXML ("<DEVICE_IO_CARD TYPE_2_IN=\"4\"/>")));
    EXPECT_EQ (0, fixed->KgetInputPointsForType (0));
    EXPECT_EQ (4, fixed->KgetInputPointsForType (2));
    EXPECT_EQ (0, fixed->KgetOutputTotal());
}

TEST_F (DeviceIOCardTest, CloneTakesTheBoardAndEveryCount)
{
    auto master = card (KCardTest::kCustomMaster);
    ASSERT_TRUE (master->KsetCustomOutputPointsForType (3, 7));
    master->KsetComponentID (12);

    // Made without a board, so the board and the counts found afterwards can only have come from
    // KobjectClone.
    auto clone = KObjectFactory::KcreateObjectAs<KDeviceIOCard> (KCardTest::kCustomMaster, nullptr, nullptr);
    ASSERT_NE (nullptr, clone);
    master->KobjectClone (clone.get(), true);
    EXPECT_EQ (master->KgetBoard(), clone->KgetBoard());
    EXPECT_TRUE (clone->KisConfigurable());
    EXPECT_EQ (7, clone->KgetOutputPointsForType (3));
    EXPECT_EQ (1, clone->KgetInputOutputPointsForType (6));
    EXPECT_EQ (1, clone->KgetInputTotal());
    EXPECT_EQ (7, clone->KgetOutputTotal());
    EXPECT_EQ (12, clone->KgetComponentID());

    // Into another class only the root fields go.
    KBaseObject other;
    // The component ID arrives even though the type error is logged, so a wrong target class does
    // not stop the root fields from being copied.
    master->KobjectClone (&other, true);
    EXPECT_EQ (12, other.KgetComponentID());
    EXPECT_TRUE (world.log.Kcontains ("KDeviceIOCard::KobjectClone: Invalid object type!"));
}
