/*
 * Checks how a graph control record turns XML into a table of parameter numbers and back. The
 * tests fill a record through its setters or from text, then compare its slots, band count and
 * written element with expected values. The graph type steers loading: it decides which slots are
 * filled, and in the combined form the type already held picks the section to read. Fixed slots
 * are left out of the written element, so a round trip is checked on the slot table as well as on
 * the text.
 */
#include "DSPTestSupport.h"
#include "dsp/KDSPGraphControlInfo.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
    using GraphSlots = std::array<juce::uint16, KDSPGraphControlInfo::kNumSlots>;
    constexpr juce::uint16 none = KDSPGraphControlInfo::kNoParameter;

    // Every slot attribute of both forms, each with its own number, so a test can see which
    // attribute a slot was read from.
    const char* const graphAllAttributes =
        " GRAPH_MODULE_ID=\"70000\" GRAPH_MODULE_DEF_NAME=\"PEQ____1\" GRAPH_NUM_BAND=\"4\""
        " GRAPH_GAIN_PARAM_ID=\"10\" GRAPH_FREQ_PARAM_ID=\"11\" GRAPH_BAND_PARAM_ID=\"12\" GRAPH_SLOPE_PARAM_ID=\"13\""
        " GRAPH_ANGLE_PARAM_ID=\"14\" GRAPH_BYPASS_PARAM_ID=\"15\" GRAPH_TYPE_PARAM_ID=\"16\""
        " GRAPH_HP_FREQ_PARAM_ID=\"21\" GRAPH_HP_SLOPE_PARAM_ID=\"23\" GRAPH_HP_BYPASS_PARAM_ID=\"25\" GRAPH_HP_TYPE_PARAM_ID=\"26\""
        " GRAPH_LP_FREQ_PARAM_ID=\"31\" GRAPH_LP_SLOPE_PARAM_ID=\"33\" GRAPH_LP_BYPASS_PARAM_ID=\"35\" GRAPH_LP_TYPE_PARAM_ID=\"36\"";

    // The element comes back as text with a line break in front, so the texts of several records
    // can be joined with + before a comparison.
    juce::String graphWritten (const KDSPGraphControlInfo& info)
    {
        return KDSPTest::KwrittenText ([&info] (juce::OutputStream& s) { return info.KwriteXML (s); });
    }

    void graphLoad (KDSPGraphControlInfo& info, const juce::String& xml)
    {
        if (auto element = KDSPTest::KparseElement (xml))
        {
            EXPECT_TRUE (info.KloadXML (*element));
        }
    }

    GraphSlots graphSlotsOf (const KDSPGraphControlInfo& info)
    {
        GraphSlots slots {};
        for (int slot = 0; slot < KDSPGraphControlInfo::kNumSlots; ++slot)
            slots[(size_t) slot] = info.KgetParameterNumber (slot);
        return slots;
    }

    void graphExpectSlots (const KDSPGraphControlInfo& info, const GraphSlots& expected)
    {
        for (int slot = 0; slot < KDSPGraphControlInfo::kNumSlots; ++slot)
        {
            SCOPED_TRACE (slot);
            EXPECT_EQ (expected[(size_t) slot], info.KgetParameterNumber (slot));
        }
    }

    // Slots that are not listed keep the none of a new record. The setters take a slot whether or
    // not the type uses it, which lets a test give a type 8 record a gain parameter.
    std::unique_ptr<KDSPGraphControlInfo> graphRecord (int type, juce::uint16 moduleID, const char* name,
                                                       std::initializer_list<std::pair<int, juce::uint16>> slots,
                                                       juce::uint8 bands)
    {
        auto info = std::make_unique<KDSPGraphControlInfo>();
        info->KsetGraphType (type);
        info->KsetModuleID (moduleID);
        info->KsetModuleDefinitionName (KTest::utf8 (name));
        for (const auto& [slot, number] : slots)
            info->KsetParameterNumber (slot, number);
        info->KsetBandCount (bands);
        return info;
    }
}

TEST (GraphControlInfo, NewRecordHasNoParameters)
{
    KDSPGraphControlInfo info;
    EXPECT_EQ (0, info.KgetGraphType());
    EXPECT_EQ (0, info.KgetModuleID());
    EXPECT_EQ ("", info.KgetModuleDefinitionName());
    EXPECT_EQ (0, info.KgetBandCount());
    GraphSlots all;
    all.fill (none);
    graphExpectSlots (info, all);

    // Slots outside the table read as none and cannot be set.
    info.KsetParameterNumber (-1, 5);
    info.KsetParameterNumber (KDSPGraphControlInfo::kNumSlots, 5);
    EXPECT_EQ (none, info.KgetParameterNumber (-1));
    EXPECT_EQ (none, info.KgetParameterNumber (KDSPGraphControlInfo::kNumSlots));
}

// Joins three elements: a new record with nothing set, one with gaps between its slots, and one
// whose name needs escaping. The golden file pins the exact text, and the reread shows that it
// still gives back the same values.
TEST (GraphControlInfo, WrittenElementsMatchTheGoldenFile)
{
    KDSPGraphControlInfo fresh;
    // Bypass is parameter number 0 here, which must be written like other numbers and not be taken
    // for an empty slot.
    auto allPass = graphRecord (3, 21, "ALLPASS0", { { KDSPGraphControlInfo::kSlotFrequency, 2 },
                                                     { KDSPGraphControlInfo::kSlotAngle, 5 },
                                                     { KDSPGraphControlInfo::kSlotBypass, 0 } }, 0);
    auto equaliser = graphRecord (0, 65535, "PEQ & \"8\" <b>", { { KDSPGraphControlInfo::kSlotGain, 1 },
                                                                 { KDSPGraphControlInfo::kSlotFrequency, 2 },
                                                                 { KDSPGraphControlInfo::kSlotBandwidth, 3 },
                                                                 { KDSPGraphControlInfo::kSlotBypass, 0 } }, 8);

    const auto text = graphWritten (fresh) + graphWritten (*allPass) + graphWritten (*equaliser);
    EXPECT_EQ (KDSPTest::KreadGolden ("GraphControl.xml"), text);

    auto root = KDSPTest::KexpectWellFormed (text);
    ASSERT_NE (nullptr, root);
    ASSERT_EQ (3, root->getNumChildElements());

    KDSPGraphControlInfo reread;
    reread.KloadXML (*root->getChildElement (1));
    EXPECT_EQ (none, reread.KgetParameterNumber (KDSPGraphControlInfo::kSlotGain));
    EXPECT_EQ (graphSlotsOf (*allPass), graphSlotsOf (reread));

    reread.KloadXML (*root->getChildElement (2));
    EXPECT_EQ ("PEQ & \"8\" <b>", reread.KgetModuleDefinitionName());
    EXPECT_EQ (8, reread.KgetBandCount());
}

// Writing goes by the number in a slot and not by the graph type: loading type 8 fills no gain
// slot, yet a gain set by hand is written. 0x7fff is 32767, the largest number that counts as a
// parameter, while 0x8000 is -32768 as a signed value and is left out. A band count of 0 produces
// no attribute either.
TEST (GraphControlInfo, OnlySlotsHoldingAParameterAreWritten)
{
    // A number that is negative as a signed 16-bit value stands for none; the fixed slots are
    // never written.
    auto info = graphRecord (8, 1, "FIR____0", { { KDSPGraphControlInfo::kSlotGain, 0x7fff },
                                                 { KDSPGraphControlInfo::kSlotFrequency, 0x8000 },
                                                 { KDSPGraphControlInfo::kSlotFixed0, 0 },
                                                 { KDSPGraphControlInfo::kSlotFixed6, 6 } }, 0);
    EXPECT_EQ ("\n<GRAPH_CONTROL GRAPH_TYPE=\"8\" GRAPH_MODULE_ID=\"1\" GRAPH_MODULE_DEF_NAME=\"FIR____0\""
               " GRAPH_GAIN_PARAM_ID=\"32767\">\n</GRAPH_CONTROL>",
               graphWritten (*info));
}

// The attributes of both forms are offered to each type, so a slot filled by mistake shows up.
// Types 5 and 6 take 11, 13, 15 and 16 here and not the HP and LP numbers, which belong to the
// combined form. They also hold one band although the element says 4.
TEST (GraphControlInfo, EveryTypeRoundTripsItsUsedSlots)
{
    // Positions in the slot lists follow the table: gain, frequency, bandwidth, slope, angle,
    // bypass, type, then the fixed slots. Type 8 fills four fixed slots with 0, 1, 3 and 4, and
    // type 9 fills the last one with 6.
    struct Case { int type; GraphSlots slots; juce::uint8 bands; };
    const Case cases[] = {
        { 0, { 10, 11, 12, none, none, 15, none, none, none, none, none, none }, 4 },
        { 1, { 10, 11, 12, none, none, 15, none, none, none, none, none, none }, 4 },
        { 2, { 10, 11, 12, none, none, 15, none, none, none, none, none, none }, 4 },
        { 3, { none, 11, none, none, 14, 15, none, none, none, none, none, none }, 4 },
        { 4, { none, 11, 12, none, none, 15, none, none, none, none, none, none }, 4 },
        { 5, { none, 11, none, 13, none, 15, 16, none, none, none, none, none }, 1 },
        { 6, { none, 11, none, 13, none, 15, 16, none, none, none, none, none }, 1 },
        { 7, { 10, none, none, none, none, 15, none, none, none, none, none, none }, 4 },
        { 8, { none, none, none, none, none, none, none, 0, 1, 3, 4, none }, 4 },
        { 9, { none, none, none, none, none, none, none, none, none, none, none, 6 }, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        KDSPGraphControlInfo first;
        graphLoad (first, "<GRAPH_CONTROL GRAPH_TYPE=\"" + juce::String (c.type) + "\"" + graphAllAttributes + "/>");
        EXPECT_EQ (c.type, first.KgetGraphType());
        // GRAPH_MODULE_ID is 70000 and the ID keeps 16 bits: 70000 - 65536 = 4464.
        EXPECT_EQ (4464, first.KgetModuleID());
        EXPECT_EQ ("PEQ____1", first.KgetModuleDefinitionName());
        EXPECT_EQ (c.bands, first.KgetBandCount());
        graphExpectSlots (first, c.slots);

        const auto text = graphWritten (first);
        KDSPTest::KexpectWellFormed (text);

        KDSPGraphControlInfo second;
        graphLoad (second, text);
        EXPECT_EQ (text, graphWritten (second));
        // The text carries no fixed slots, so for types 8 and 9 this shows that the second load
        // restored them from the type alone.
        EXPECT_EQ (graphSlotsOf (first), graphSlotsOf (second));
        EXPECT_EQ (c.bands, second.KgetBandCount());
    }
}

// The starting value 99 marks what a load leaves alone: a slot of the read type becomes a number
// or none, the others keep 99. Numbers are cut to their field width, so 65537 becomes 1 in a
// 16-bit slot and 260 bands become 4. A type of -1 is ignored together with the slot attributes
// and the band count, yet the load still reports success.
TEST (GraphControlInfo, ReadingFillsOnlyTheSlotsOfTheType)
{
    struct Case { const char* label; const char* attributes; int type; GraphSlots slots; juce::uint8 bands; };
    // Every case starts from a record of type 7 whose twelve slots hold 99.
    const Case cases[] = {
        { "missing type reads 0, missing slots none", "", 0,
          { none, none, none, 99, 99, none, 99, 99, 99, 99, 99, 99 }, 0 },
        { "a slot that is no number reads 0", " GRAPH_TYPE=\"7\" GRAPH_GAIN_PARAM_ID=\"x\" GRAPH_BYPASS_PARAM_ID=\"65537\"", 7,
          { 0, 99, 99, 99, 99, 1, 99, 99, 99, 99, 99, 99 }, 0 },
        { "fixed slots without attributes", " GRAPH_TYPE=\"8\"", 8,
          { 99, 99, 99, 99, 99, 99, 99, 0, 1, 3, 4, 99 }, 0 },
        { "high-pass has one band", " GRAPH_TYPE=\"5\" GRAPH_NUM_BAND=\"4\"", 5,
          { 99, none, 99, none, 99, none, none, 99, 99, 99, 99, 99 }, 1 },
        { "band count cut to 8 bits", " GRAPH_TYPE=\"9\" GRAPH_NUM_BAND=\"260\"", 9,
          { 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 6 }, 4 },
        { "type out of range keeps the held type", " GRAPH_TYPE=\"-1\" GRAPH_GAIN_PARAM_ID=\"1\"", 7,
          { 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99 }, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KDSPGraphControlInfo info;
        info.KsetGraphType (7);
        info.KsetBandCount (5);
        for (int slot = 0; slot < KDSPGraphControlInfo::kNumSlots; ++slot)
            info.KsetParameterNumber (slot, 99);

        graphLoad (info, juce::String ("<GRAPH_CONTROL") + c.attributes + "/>");
        EXPECT_EQ (c.type, info.KgetGraphType());
        graphExpectSlots (info, c.slots);
        EXPECT_EQ (c.bands, info.KgetBandCount());
    }
}

// A CONTROL element with type 100 carries several sections, and the record's own type selects one:
// 0 reads the plain attributes, 5 the HP ones and 6 the LP ones. Type 3 has no section, so its
// slots and band count stay as they were, while the module ID and name are still read. Type 0 ends
// with 8 bands although the element says 4.
TEST (GraphControlInfo, CombinedFormReadsTheSectionOfTheHeldType)
{
    struct Case { int heldType; GraphSlots slots; juce::uint8 bands; };
    // Every case starts from slots holding 99 and band count 5.
    const Case cases[] = {
        { 0, { 10, 11, 12, 99, 99, 15, 99, 99, 99, 99, 99, 99 }, 8 },
        { 5, { 99, 21, 99, 23, 99, 25, 26, 99, 99, 99, 99, 99 }, 1 },
        { 6, { 99, 31, 99, 33, 99, 35, 36, 99, 99, 99, 99, 99 }, 1 },
        { 3, { 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99 }, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.heldType);
        KDSPGraphControlInfo info;
        // The type has to be set before loading, because the element's own type, 100, is not taken
        // over and a new record would select the section of type 0.
        info.KsetGraphType (c.heldType);
        info.KsetBandCount (5);
        for (int slot = 0; slot < KDSPGraphControlInfo::kNumSlots; ++slot)
            info.KsetParameterNumber (slot, 99);

        graphLoad (info, juce::String ("<CONTROL GRAPH_TYPE=\"100\"") + graphAllAttributes + "/>");
        EXPECT_EQ (c.heldType, info.KgetGraphType());
        EXPECT_EQ (4464, info.KgetModuleID());
        EXPECT_EQ ("PEQ____1", info.KgetModuleDefinitionName());
        graphExpectSlots (info, c.slots);
        EXPECT_EQ (c.bands, info.KgetBandCount());
    }

    // A section whose attributes are missing reads none.
    KDSPGraphControlInfo lowPass;
    lowPass.KsetGraphType (6);
    graphLoad (lowPass, "<CONTROL GRAPH_TYPE=\"100\" GRAPH_LP_FREQ_PARAM_ID=\"3\"/>");
    EXPECT_EQ (3, lowPass.KgetParameterNumber (KDSPGraphControlInfo::kSlotFrequency));
    EXPECT_EQ (none, lowPass.KgetParameterNumber (KDSPGraphControlInfo::kSlotSlope));
}

// Compares the slot table as well as the text, since the fixed slot holding 3 does not appear in
// the text. A null source leaves the copy unchanged.
TEST (GraphControlInfo, CopyTakesEveryField)
{
    auto source = graphRecord (8, 300, "FIR & <1>", { { KDSPGraphControlInfo::kSlotGain, 4 },
                                                      { KDSPGraphControlInfo::kSlotFixed3, 3 } }, 2);
    KDSPGraphControlInfo copy;
    copy.KcopyFrom (source.get());
    EXPECT_EQ (graphWritten (*source), graphWritten (copy));
    EXPECT_EQ (graphSlotsOf (*source), graphSlotsOf (copy));
    EXPECT_EQ (2, copy.KgetBandCount());

    copy.KcopyFrom (nullptr);
    EXPECT_EQ (graphWritten (*source), graphWritten (copy));
}

// Two parameters and a band count of 8 are set, so that optional attributes are part of the
// element whose writing is interrupted.
TEST (GraphControlInfo, EveryFailedWriteEndsTheElementWithFalse)
{
    auto info = graphRecord (0, 5, "PEQ____1", { { KDSPGraphControlInfo::kSlotGain, 1 },
                                                 { KDSPGraphControlInfo::kSlotBypass, 2 } }, 8);
    KTest::KexpectEveryFailedWriteFails (graphWritten (*info), [&info] (juce::OutputStream& s) { return info->KwriteXML (s); });
}
