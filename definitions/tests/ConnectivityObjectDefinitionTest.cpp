/*
 * Checks how the IO children of a definition element turn into point counts, point labels, used
 * flags, allowed input and output counts and two settings. The load helper wraps a fragment in a
 * DEFINITION element, loads it into a fresh object and returns that object, so a test body is
 * mostly getter calls on the result. Points are grouped in classes, whose key packs three numbers
 * as group * 63 + type * 3 + direction. Tests that compare log messages create the capture before
 * loading, because the messages arise during KloadXML.
 */
#include "definitions/KConnectivityObjectDefinition.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    using Def = KConnectivityObjectDefinition;

    // The parsed element is released on return, so the getters the tests call afterwards run on a
    // definition whose XML is gone. EXPECT_EQ is used because the fatal ASSERT macros do not
    // compile in a function that returns a value.
    std::unique_ptr<Def> load (const juce::String& ioContent)
    {
        const int expectedID = 70000;
        const auto e = KTest::KparseElement ("<DEFINITION ID=\"70000\" NAME=\"N\" DRAG_TYPE=\"SCHEMATIC\">" + ioContent + "</DEFINITION>");
        auto d = std::make_unique<Def>();
        EXPECT_EQ (expectedID, d->KloadXML (e.get()));
        return d;
    }
}

TEST (ConnectivityObjectDefinition, ClassKeysAndTheirAttributeNames)
{
    struct Case { int group, type, direction, key; const char* name; };
    // Worked key: group 3, type 9, direction 2 gives 3 * 63 + 9 * 3 + 2 = 218. The rows cover the
    // lowest key, 0, and the highest, 251.
    const Case cases[] = {
        { 0, 0, 0, 0, "G_0_T_0_IN" },
        { 1, 0, 0, 63, "G_1_T_0_IN" },
        { 3, 9, 2, 218, "G_3_T_9_INOUT" },
        { 2, 20, 1, 187, "G_2_T_20_OUT" },
        { 3, 20, 2, 251, "G_3_T_20_INOUT" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.key, Def::KgetIOClassKey (c.group, c.type, c.direction));
        EXPECT_EQ (juce::String (c.name), Def::KgetIOClassAttributeName (c.key));
    }

    // Each argument needs its own range check. Unchecked, type 21 of group 0 would give 63, the
    // key of G_1_T_0_IN, and direction 3 would give 3, the key of G_0_T_1_IN.
    EXPECT_EQ (-1, Def::KgetIOClassKey (4, 0, 0));
    EXPECT_EQ (-1, Def::KgetIOClassKey (0, 21, 0));
    EXPECT_EQ (-1, Def::KgetIOClassKey (0, 0, 3));
    EXPECT_EQ (-1, Def::KgetIOClassKey (-1, 0, 0));
    // 4 groups * 21 types * 3 directions make 252 keys, so 252 is the first one past the end.
    EXPECT_EQ ("", Def::KgetIOClassAttributeName (252));
    EXPECT_EQ ("", Def::KgetIOClassAttributeName (-1));
}

TEST (ConnectivityObjectDefinition, WithoutIOChildNothingIsUsed)
{
    auto d = load ("<DSP_IO G_1_T_0_IN=\"4\"/>"); // only an IO child counts
    // Undoes the key packing to visit each class once: key 218 gives 218 / 63 = 3, (218 / 3) % 21
    // = 9 and 218 % 3 = 2.
    for (int key = 0; key < Def::kNumIOClasses; ++key)
        EXPECT_EQ (0, d->KgetIOObjectID (key / 63, (key / 3) % 21, key % 3)) << key;
    for (int g = 0; g < Def::kNumIOGroups; ++g)
        EXPECT_FALSE (d->KisGroupUsed (g));
    for (int t = 0; t < Def::kNumIOTypes; ++t)
        EXPECT_FALSE (d->KisTypeUsed (t));
    for (int dir = 0; dir < Def::kNumIODirections; ++dir)
        EXPECT_FALSE (d->KisDirectionUsed (dir));
    // Defaults when no IO child was read: propagation is on and the offset is 0.
    EXPECT_TRUE (d->KisPropagationSupported());
    EXPECT_EQ (0, d->KgetInputOutputOffset());
    EXPECT_TRUE (d->KgetInputCountList().isEmpty());
    EXPECT_TRUE (d->KgetInputCountTexts().isEmpty());
    EXPECT_TRUE (d->KgetOutputCountList().isEmpty());
    EXPECT_TRUE (d->KgetOutputCountTexts().isEmpty());
    EXPECT_EQ ("SCHEMATIC", d->KgetDragType()); // the dragable layer was read first
}

TEST (ConnectivityObjectDefinition, CountsLabelsAndUsedFlags)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    // The lower-case io tag shows that the element name is matched without regard to case, while
    // the attribute names inside it are case-sensitive.
    auto d = load ("<io G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"Hardware\""
                   " G_2_T_4_OUT=\"3\" G_2_T_4_OUT_0=\"L\" G_2_T_4_OUT_1=\"\" G_2_T_4_OUT_2=\"R\" G_2_T_4_OUT_3=\"Beyond\""
                   " G_3_T_9_INOUT=\" 2x\" G_0_T_5_IN=\"0\" G_0_T_6_OUT=\"-3\" G_0_T_7_IN=\"abc\" g_0_t_8_in=\"5\""
                   " SUPPORT_PROPAGATE=\"false\" INPUTOUTPUT_OFFSET=\"12\"/>");

    EXPECT_EQ (1, d->KgetIOObjectID (1, 0, 0));
    EXPECT_EQ ("Hardware", d->KgetIOPointLabel (1, 0, 0, 0));
    EXPECT_EQ ("", d->KgetIOPointLabel (1, 0, 0, 1));
    EXPECT_EQ (3, d->KgetIOObjectID (2, 4, 1));
    EXPECT_EQ ("L", d->KgetIOPointLabel (2, 4, 1, 0));
    EXPECT_EQ ("", d->KgetIOPointLabel (2, 4, 1, 1)); // an empty label is none
    EXPECT_EQ ("R", d->KgetIOPointLabel (2, 4, 1, 2));
    EXPECT_EQ ("", d->KgetIOPointLabel (2, 4, 1, 3)); // at or above the count: not read
    // Leading blanks are skipped and reading stops at the first non-digit, so " 2x" counts as 2.
    EXPECT_EQ (2, d->KgetIOObjectID (3, 9, 2));

    // Zero, negative, non-numeric counts and names in the wrong case give no points.
    EXPECT_EQ (0, d->KgetIOObjectID (0, 5, 0));
    EXPECT_EQ (0, d->KgetIOObjectID (0, 6, 1));
    EXPECT_EQ (0, d->KgetIOObjectID (0, 7, 0));
    EXPECT_EQ (0, d->KgetIOObjectID (0, 8, 0));
    // A group outside 0 to 3 gives 0 points instead of an error; the used flags below answer false
    // in the same way.
    EXPECT_EQ (0, d->KgetIOObjectID (9, 0, 0));

    // Group 0 stays unused although four attributes name it: their counts are 0, -3 and abc, and
    // the fourth name is in lower case. A flag needs a class with at least one point.
    const bool groups[] = { false, true, true, true };
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ (groups[g], d->KisGroupUsed (g)) << g;
    for (int t = 0; t < 21; ++t)
        EXPECT_EQ (t == 0 || t == 4 || t == 9, d->KisTypeUsed (t)) << t;
    for (int dir = 0; dir < 3; ++dir)
        EXPECT_TRUE (d->KisDirectionUsed (dir)) << dir;
    EXPECT_FALSE (d->KisGroupUsed (4));
    EXPECT_FALSE (d->KisTypeUsed (-1));

    EXPECT_TRUE (d->KisPropagationSupported()); // only "FALSE" turns it off
    EXPECT_EQ (12, d->KgetInputOutputOffset());
    // Unusable counts are dropped without a message.
    EXPECT_TRUE (log.KgetMessages().isEmpty());

    auto off = load ("<IO SUPPORT_PROPAGATE=\"FALSE\"/>");
    EXPECT_FALSE (off->KisPropagationSupported());
}

TEST (ConnectivityObjectDefinition, CountTextsAreReadAsLeadingDecimalNumbers)
{
    struct Case { const char* text; int count; };
    // A plus sign and leading zeros are accepted. "0x10" gives 0 because reading ends at the x,
    // and a negative number is treated as no points.
    const Case cases[] = {
        { "+3", 3 }, { "\t 12 points", 12 }, { "007", 7 }, { "-3", 0 }, { "0x10", 0 }, { "", 0 }, { "x1", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto d = load (juce::String ("<IO G_2_T_17_OUT=\"") + c.text + "\"/>");
        EXPECT_EQ (c.count, d->KgetIOObjectID (2, 17, 1));
        EXPECT_EQ (c.count > 0, d->KisTypeUsed (17));
        EXPECT_EQ (c.count > 0, d->KisDirectionUsed (1));
    }
}

// A class already filled by an earlier IO child is skipped whole, labels included, while classes
// not seen before are still added. Allowed counts are appended in element order and not sorted,
// hence 3 before 1.
TEST (ConnectivityObjectDefinition, SecondIOChildKeepsTheFirstClassValuesAndAppendsCounts)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    auto d = load ("<IO G_1_T_0_IN=\"2\" G_1_T_0_IN_0=\"First\" IN_3=\"TRUE\" OUT_2=\"TRUE\"/>"
                   "<IO G_1_T_0_IN=\"5\" G_1_T_0_IN_0=\"Second\" G_1_T_0_IN_1=\"Added\" G_1_T_1_IN=\"1\" IN_1=\"TRUE\""
                   " SUPPORT_PROPAGATE=\"FALSE\"/>");

    EXPECT_EQ (2, d->KgetIOObjectID (1, 0, 0));
    EXPECT_EQ ("First", d->KgetIOPointLabel (1, 0, 0, 0));
    // Index 1 is below the kept count of 2, yet it has no label: "Added" belongs to the skipped
    // class data and is not merged in.
    EXPECT_EQ ("", d->KgetIOPointLabel (1, 0, 0, 1));
    EXPECT_EQ (1, d->KgetIOObjectID (1, 1, 0));
    EXPECT_EQ (juce::Array<int> ({ 3, 1 }), d->KgetInputCountList());
    EXPECT_EQ (juce::StringArray ("3", "1"), d->KgetInputCountTexts());
    EXPECT_EQ (juce::Array<int> ({ 2 }), d->KgetOutputCountList());
    EXPECT_FALSE (d->KisPropagationSupported()); // settings follow the last IO child
    // One message for the skipped class, not a further one for its labels.
    EXPECT_EQ (juce::StringArray ("KConnectivityObjectDefinition->KloadXML: Duplicate IO dimension data for :G_1_T_0_IN. Skipping!"),
               log.KgetMessages());
}

TEST (ConnectivityObjectDefinition, ARepeatedAttributeOfAnIOChildCountsOnceAsFirstGiven)
{
    auto d = load ("<IO G_0_T_4_IN=\"2\" G_0_T_4_IN_0=\"Left\" IN_2=\"TRUE\" G_0_T_4_IN=\"6\" G_0_T_4_IN_0=\"Right\" IN_2=\"FALSE\""
                   " SUPPORT_PROPAGATE=\"FALSE\" SUPPORT_PROPAGATE=\"TRUE\"/>");

    EXPECT_EQ (2, d->KgetIOObjectID (0, 4, 0));
    EXPECT_EQ ("Left", d->KgetIOPointLabel (0, 4, 0, 0));
    // IN_2 is entered once, and its later FALSE does not take the entry back.
    EXPECT_EQ (juce::Array<int> ({ 2 }), d->KgetInputCountList());
    EXPECT_FALSE (d->KisPropagationSupported());
}

TEST (ConnectivityObjectDefinition, AllowedInputAndOutputCounts)
{
    struct Case { const char* io; juce::Array<int> inputs; juce::Array<int> outputs; };
    // A range set to TRUE replaces the single counts, so IN_1 beside IN_2_TO_64 is not added.
    // Without a range, the single counts 1 to 128 are listed in numeric order, whatever the
    // attribute order. Outputs know only the 1 to 64 range: OUT_2_TO_64 has no effect, which
    // leaves 1 and 8.
    const Case cases[] = {
        { "<IO IN_1_TO_64=\"TRUE\" IN_3=\"TRUE\" IN_2_TO_64=\"TRUE\"/>", KTest::KintegerRange (1, 64), {} },
        { "<IO IN_2_TO_64=\"TRUE\" IN_1=\"TRUE\"/>", KTest::KintegerRange (2, 64), {} },
        { "<IO IN_1_TO_64=\"true\" IN_4=\"TRUE\" IN_128=\"TRUE\" IN_129=\"TRUE\" IN_0=\"TRUE\" IN_2=\"True\"/>", { 4, 128 }, {} },
        { "<IO OUT_1_TO_64=\"TRUE\" OUT_5=\"TRUE\"/>", {}, KTest::KintegerRange (1, 64) },
        { "<IO OUT_2_TO_64=\"TRUE\" OUT_8=\"TRUE\" OUT_1=\"TRUE\" OUT_129=\"TRUE\"/>", {}, { 1, 8 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.io);
        auto d = load (c.io);
        EXPECT_EQ (c.inputs, d->KgetInputCountList());
        EXPECT_EQ (KTest::KintegerTexts (c.inputs), d->KgetInputCountTexts());
        EXPECT_EQ (c.outputs, d->KgetOutputCountList());
        EXPECT_EQ (KTest::KintegerTexts (c.outputs), d->KgetOutputCountTexts());
    }
}

TEST (ConnectivityObjectDefinition, LabelsStopAtTheLastLabelledIndex)
{
    // A count above 256 keeps its count, but labels of index 256 and up would take the keys
    // of the next class; they are not read, so the next class keeps its own label 0.
    auto d = load ("<IO G_1_T_0_IN=\"300\" G_1_T_0_IN_255=\"Last\" G_1_T_0_IN_256=\"Spill\""
                   " G_1_T_0_OUT=\"1\" G_1_T_0_OUT_0=\"Own\"/>");
    EXPECT_EQ (300, d->KgetIOObjectID (1, 0, 0));
    EXPECT_EQ ("Last", d->KgetIOPointLabel (1, 0, 0, 255));
    EXPECT_EQ ("", d->KgetIOPointLabel (1, 0, 0, 256));
    // The IN class has key 63 and the OUT class key 64, so they are neighbours and a spilled label
    // would show up here.
    EXPECT_EQ ("Own", d->KgetIOPointLabel (1, 0, 1, 0));

    // The largest 32-bit int is kept as a count, although labels end at index 255.
    auto huge = load ("<IO G_1_T_0_IN=\"2147483647\"/>");
    EXPECT_EQ (2147483647, huge->KgetIOObjectID (1, 0, 0));
}

TEST (ConnectivityObjectDefinition, RefusedDefinitionReadsNoIO)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    // Without an ID the element is refused and KloadXML returns 0, so the valid IO child is not
    // read either. The object is built directly because load expects ID 70000.
    const auto e = KTest::KparseElement ("<DEFINITION NAME=\"N\"><IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/></DEFINITION>");
    Def refused;
    EXPECT_EQ (0, refused.KloadXML (e.get()));
    EXPECT_EQ (0, refused.KgetIOObjectID (1, 0, 0));
    EXPECT_FALSE (refused.KisGroupUsed (1));
    EXPECT_TRUE (refused.KgetInputCountList().isEmpty());
}
