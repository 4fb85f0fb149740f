/*
 * Checks how a board definition is read from XML and what its getters derive from the attributes:
 * point-count choices, supported rates, affiliates and order text. The fixture tests load one
 * board document through the in-memory lookup into a new library for each test, then find boards
 * by name. The plain tests write their XML inline and load single elements directly; the last one
 * also sends a bad element through a library to see the refusal logged.
 */
#include "definitions/KHardwareDefinitionLibraries.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    class IOBoardDefinitionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The document has to be registered before the load, because the lookup answers from
            // whatever it holds when asked.
            documents.KsetFromFixture ("KelvanIOBoardConf_xml", "ioboards.xml");
            ASSERT_TRUE (library.KloadLibraryXML ("KelvanIOBoardConf_xml"));
        }

        // The cast gives null both for an unknown name and for a definition of another class. That
        // records a failure and hands back a default board, so the caller's remaining expectations
        // still run instead of dereferencing null.
        const KIOBoardDefinition& board (const char* name) const
        {
            auto* found = dynamic_cast<const KIOBoardDefinition*> (library.KgetDefinitionByName (name));
            EXPECT_NE (nullptr, found) << name;
            static const KIOBoardDefinition none;
            return found != nullptr ? *found : none;
        }

        // Members are built in this order and destroyed in reverse, so the log capture and the
        // document lookup exist before the library and outlast it.
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KFixtureDocuments documents;
        KIOBoardDefinitionLibrary library;
    };
}

TEST_F (IOBoardDefinitionTest, FixtureBoardsLoadQuietly)
{
    EXPECT_EQ (10, library.KgetDefinitionIDList().size());
    // The capture was already open during SetUp, so a message it caught from the load fails the
    // test here.
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    const auto& master = board ("CARD_CUSTOM_MASTER");
    EXPECT_TRUE (master.KisMaster());
    EXPECT_FALSE (master.KisIOFixed());
    EXPECT_EQ (1, master.KgetIOObjectID (3, 8, 2));
    EXPECT_EQ ("Control", master.KgetIOPointLabel (3, 8, 2, 0));
    EXPECT_EQ (9999999, master.KgetCardModuleID());

    const auto& mic = board ("CARD_4_MIC");
    EXPECT_TRUE (mic.KisIOFixed());
    EXPECT_FALSE (mic.KisMaster());
    EXPECT_EQ (65507, mic.KgetCardModuleID());
    EXPECT_EQ (4, mic.KgetNumberOfPoints());
    EXPECT_EQ (4, mic.KgetMinNumberOfPoints()); // absent: NUM_OF_POINTS
    EXPECT_EQ (4, mic.KgetSupportRate());
    EXPECT_EQ (juce::Array<int> ({ 600003, 600004 }), mic.KgetAffiliates());
    EXPECT_EQ ("KV-IC4M", mic.KgetSKU());
    EXPECT_EQ ("KV-IC4M", mic.KgetOrderText());
    EXPECT_EQ ("Mic 4", mic.KgetIOPointLabel (3, 0, 0, 3));
    EXPECT_EQ ("Kelvan", mic.KgetManufacturer());

    const auto& out = board ("CARD_4_OUT");
    EXPECT_EQ ("4 Line Outputs", out.KgetOrderText()); // no SKU: DESC
    EXPECT_TRUE (out.KgetAffiliates().isEmpty());
}

TEST_F (IOBoardDefinitionTest, AffiliatesKeepEveryToken)
{
    // " 601001  x": the leading blank, the double blank and the "x" each give a 0.
    EXPECT_EQ (juce::Array<int> ({ 0, 601001, 0, 0 }), board ("FIXED_PROJECTOR_RS232").KgetAffiliates());
}

TEST_F (IOBoardDefinitionTest, PointCountChoicesAndRates)
{
    // The index into rates is the argument of KsupportsRate. In these rows a rate of 0, 1 or 2
    // supports just the index of that number, while 4 supports all three.
    struct Case { const char* name; juce::Array<int> choices; int rate; bool rates[3]; };
    const Case cases[] = {
        { "CARD_NET_LOGIC", KTest::KintegerRange (1, 4), 4, { true, true, true } },
        { "CARD_DANTE_64_48K", KTest::KintegerRange (16, 64), 0, { true, false, false } },
        { "CARD_DANTE_32_96K", {}, 1, { false, true, false } },   // minimum equals the count
        { "CARD_4_MIC", {}, 4, { true, true, true } },            // minimum absent
        { "FIXED_PROJECTOR_RS232", {}, 2, { false, false, true } },
        { "CARD_CUSTOM_IO", {}, 4, { true, true, true } },        // NUM_OF_POINTS 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& b = board (c.name);
        EXPECT_EQ (c.choices, b.KgetPointCountChoices());
        EXPECT_EQ (KTest::KintegerTexts (c.choices), b.KgetPointCountTexts());
        EXPECT_EQ (c.rate, b.KgetSupportRate());
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ (c.rates[r], b.KsupportsRate (r)) << r;
    }
}

// A range is offered from the minimum to the count, both included, when the minimum is not zero
// and lies below the count. A negative minimum passes: -1 with a count of 1 gives -1, 0, 1. A
// minimum of 6 with a count of 4 gives an empty list.
TEST (IOBoardDefinition, ChoicesNeedANonZeroMinimumBelowTheCount)
{
    // The choices are written out as literals. For the last row KintegerRange would not do, since
    // its loop would have to increment past 2147483647, the largest int.
    struct Case { const char* attributes; juce::Array<int> choices; };
    const Case cases[] = {
        { "NUM_OF_POINTS=\"4\" MIN_NUM_OF_POINTS=\"1\"", { 1, 2, 3, 4 } },
        { "NUM_OF_POINTS=\"4\" MIN_NUM_OF_POINTS=\"4\"", {} },
        { "NUM_OF_POINTS=\"4\" MIN_NUM_OF_POINTS=\"0\"", {} },
        { "NUM_OF_POINTS=\"4\" MIN_NUM_OF_POINTS=\"6\"", {} },
        { "NUM_OF_POINTS=\"1\" MIN_NUM_OF_POINTS=\"-1\"", { -1, 0, 1 } },
        { "NUM_OF_POINTS=\"4\" MIN_NUM_OF_POINTS=\"x\"", {} },  // present, not a number: 0
        { "MIN_NUM_OF_POINTS=\"2\"", {} },
        { "NUM_OF_POINTS=\"2147483647\" MIN_NUM_OF_POINTS=\"2147483646\"", { 2147483646, 2147483647 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        const auto e = KTest::KparseElement (juce::String ("<DEFINITION ID=\"600500\" ") + c.attributes + "/>");
        KIOBoardDefinition b;
        // A successful load returns the definition's ID, so a refused element stops the test
        // before its choices are compared.
        ASSERT_EQ (600500, b.KloadXML (e.get()));
        EXPECT_EQ (c.choices, b.KgetPointCountChoices());
        EXPECT_EQ (KTest::KintegerTexts (c.choices), b.KgetPointCountTexts());
    }
}

TEST (IOBoardDefinition, RefusedBoardIsLoggedByTheLibrary)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    KTest::KFixtureDocuments documents;
    documents.Kset ("Boards_xml", KTest::KmakeDocument ("<DEFINITION NAME=\"NO_ID\" MASTER=\"TRUE\"/>"));
    KIOBoardDefinitionLibrary library;
    EXPECT_FALSE (library.KloadLibraryXML ("Boards_xml"));
    EXPECT_TRUE (log.Kcontains ("KIOBoardDefinitionLibrary->kloadComponentDefinition: Invalid definition detected!! Skipping definition!"));

    KIOBoardDefinition b;
    // The parsed element is a temporary that lives until the end of this statement, long enough
    // for the call that reads it.
    EXPECT_EQ (0, b.KloadXML (KTest::KparseElement ("<DEFINITION MASTER=\"TRUE\" SUPPORT_RATE=\"1\"/>").get()));
    // A refused element leaves the board at its defaults: the XML says MASTER TRUE and
    // SUPPORT_RATE 1, yet the board reports no master and a rate of 4.
    EXPECT_FALSE (b.KisMaster());
    EXPECT_EQ (4, b.KgetSupportRate());
    EXPECT_EQ (9999999, b.KgetCardModuleID());
}
