/*
 * Holds the property table against lists written out by hand: box class, section, label, tooltip,
 * fixed choices and password flag of each property number. The expected lists come first as
 * functions and constants, and the tests walk the numbers from 0 to kNumProperties - 1 and
 * compare. Everything rests on row n of gPropertyKinds describing number n, which the first test
 * checks and the others use as an index. A new property therefore needs its row, an entry in the
 * class, section and name lists, and new totals.
 */
#include "foundation/KLocalizedText.h"
#include "tests/support/KProcessState.h"
#include "ui/editors/KPropertyKinds.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace
{
    using KPropertyTable::gPropertyKinds;
    using KPropertyTable::gPropertySections;

    /** The numbers first .. last. */
    std::vector<int> kindsRange (int first, int last)
    {
        // Both ends are included, so (96, 112) gives 17 numbers. If first is greater than last the
        // result is empty.
        std::vector<int> numbers;
        for (int n = first; n <= last; ++n)
            numbers.push_back (n);
        return numbers;
    }

    std::vector<int> kindsJoin (std::initializer_list<std::vector<int>> parts)
    {
        // The parts are strung together in the order given, with no sorting and no removal of
        // duplicates. Section lists must come out ascending, so their parts have to be passed in
        // that order.
        std::vector<int> numbers;
        for (const auto& part : parts)
            numbers.insert (numbers.end(), part.begin(), part.end());
        return numbers;
    }

    /** The box class of each kind, written down class by class as the inspector's own list
        gives it, independently of the table's rows. */
    std::map<int, std::vector<int>> kindsByBoxClass()
    {
        // The key is the box kind and the list holds its property numbers. Keys 3, 9 and 10 are
        // absent because no property uses those boxes. The length of each list must match the pool
        // size for that kind: key 0 has 26 + 16 = 42 numbers, and key 5 has 12 + 17 + 8 + 15 = 52.
        return {
            { 0, { 1, 2, 13, 14, 15, 20, 21, 23, 24, 25, 26, 34, 35, 36, 37, 38, 39, 40, 42, 69, 70, 73, 74, 90, 91, 92,
                   138, 139, 145, 147, 156, 157, 158, 163, 169, 170, 172, 173, 174, 199, 202, 206 } },
            { 1, { 33, 78, 79, 83, 204 } },
            { 15, { 203 } },
            { 2, { 0, 3, 4, 5, 6, 16, 17, 18, 29, 60, 140, 160, 176, 177, 182, 209 } },
            { 4, { 7, 8, 9, 30, 41, 76, 77, 82, 93, 94, 154 } },
            { 5, kindsJoin ({ { 10, 11, 12, 22, 43, 71, 75, 85, 86, 87, 88, 89 }, kindsRange (96, 112),
                              { 141, 144, 168, 171, 175, 178, 179, 180 }, kindsRange (184, 198) }) },
            { 6, kindsJoin ({ { 27, 28, 113 }, kindsRange (114, 137), { 162, 165, 166, 167 } }) },
            { 7, { 32, 72 } },
            { 8, { 95, 142, 143, 148, 149, 150, 151, 152, 153, 161, 164, 183, 200, 201, 205 } },
            { 11, { 31, 80, 81, 84, 155, 207, 208 } },
            { 12, { 146, 159, 181 } },
            { 13, { 19 } },
            { 14, kindsJoin ({ kindsRange (44, 59), kindsRange (61, 68), { 210 } }) },
        };
    }

    /** The sections in display order with their members, as the inspector's group list gives
        them. */
    std::vector<std::vector<int>> kindsBySection()
    {
        // The position in the outer list is the section number, 0 to 42. Members stand in
        // ascending order because the test gathers them by counting upwards, so { 7, 22, 8, 9 }
        // would fail although it names the same kinds. Positions 25 and 26 split the numbers 44 to
        // 59 into even ones for core 1 and odd ones for core 2.
        return {
            { 0, 1, 2 }, { 20, 42 }, { 3, 4, 5, 6 }, { 7, 8, 9, 22 }, kindsJoin ({ { 10, 11 }, kindsRange (187, 198) }),
            { 12 }, { 168 }, kindsRange (96, 100), { 101, 103, 105, 107, 109, 111 }, { 102, 104, 106, 108, 110, 112 },
            kindsJoin ({ kindsRange (114, 137), { 162 } }), { 184, 185, 186 }, { 28, 85, 86, 87, 88, 89 },
            { 33, 205, 206, 207 }, kindsJoin ({ kindsRange (78, 82), kindsRange (176, 179), { 183 } }), { 29, 30 },
            { 75, 76, 77 }, { 93, 94, 164 }, { 32 },
            kindsJoin ({ kindsRange (23, 27), { 90, 91, 92, 95, 144, 145 }, kindsRange (169, 172), { 204 } }),
            { 73, 74 }, { 35, 36, 37, 199 }, { 34, 38, 39, 40, 41 }, { 43 }, kindsRange (60, 68),
            { 44, 46, 48, 50, 52, 54, 56, 58 }, { 45, 47, 49, 51, 53, 55, 57, 59 }, { 210 },
            { 69, 70, 152, 153, 173, 174, 175, 200, 201, 209 }, kindsJoin ({ kindsRange (13, 19), { 163 } }),
            { 21, 83, 84 }, { 31 }, { 71, 72 }, kindsJoin ({ kindsRange (138, 143), { 146 } }), kindsRange (147, 151),
            kindsRange (156, 159), { 154, 155 }, { 160 }, { 113 }, { 165, 166, 167 }, { 180, 181, 182 },
            { 161, 202, 203 }, { 208 },
        };
    }

    /** The English name of every kind, by number, as the inspector's list names them. */
    const char* const kindsEnglishNames[] = {
        "ID", "Name", "Type", "X", "Y", "Width", "Height", "Object Color", "Border Color", "Text Color",
        "# of Input", "# of Output", "# of Bands", "Device Name", "Module Name (ID)", "Parameter (ID)",
        "Module Type #", "Channel ID", "Aux ID", "Control List", "Manufacturer", "Screen Name", "Font Size",
        "UI Max Value", "UI Min Value", "UI Step Size", "Control Action Value", "Control Action Value",
        "Act as action button", "LED Threshold", "LED Color", "Image File Name", "Invert", "Label Text", "Cable ID",
        "Source Label", "Dest. Label", "Propagate Label", "Type", "Length", "Description", "Cable Color",
        "Model/Part", "Sampling Rate :", "MIPs %", "MIPs %", "Data Mem A", "Data Mem A", "Data Mem B", "Data Mem B",
        "Program Mem A", "Program Mem A", "Program Mem B", "Program Mem B", "Instruction Mem A", "Instruction Mem A",
        "Instruction Mem B", "Instruction Mem B", "External Mem ", "External Mem ", "DSP Core", "MIPs %",
        "Data Mem A", "Data Mem B", "Program Mem A", "Program Mem B", "Instruction Mem A", "Instruction Mem B",
        "External Mem ", "Panel Settings Password", "Control Interface Password", "Line Thickness", "Fill Area",
        "Label", "Propagate Label", "# of LEDs", "LED Color", "LED Color", "ON Label", "OFF Label", "On Image Name",
        "Off Image Name", "Off Color", "Button Label", "Button Image Name", "Page Button Type", "Dial Type",
        "Meter Type", "Button Type", "Line Type", "Max Value Display", "Min Value Display", "Option Value Display",
        "Knob Color", "Rail Color", "Show Value Unit", "Ethernet", "RS232", "RS485", "POT", "USB", "Audio", "Audio",
        "Logic", "Logic", "Control", "Control", "Dante Audio", "Dante Audio", "Network Logic", "Network Logic",
        "Network Control", "Network Control", "Power ON Preset", "Card Slot 1", "Card Slot 2", "Card Slot 3",
        "Card Slot 4", "Card Slot 5", "Card Slot 6", "Card Slot 7", "Card Slot 8", "Card Slot 9", "Card Slot 10",
        "Card Slot 11", "Card Slot 12", "Card Slot 13", "Card Slot 14", "Card Slot 15", "Card Slot 16",
        "Card Slot 17", "Card Slot 18", "Card Slot 19", "Card Slot 20", "Card Slot 21", "Card Slot 22",
        "Card Slot 23", "Card Slot 24", "Description", "Device IP", "Port", "Protocol", "Keep connected",
        "Periodic Read", "Num of Decimal", "Display Unit", "Detail Config", "Home URL", "Show Menu Bar",
        "Back Button", "Forward Button", "Reload Button", "Auto Logout", "Timeout Logout", "BG Color", "BG Image",
        "Title", "Number", "Date", "Document Details", "Network Delay ms", "Non-Controllable", "Dante Option Card",
        "Description", "Disable Text Input", "Project Web Interface", "Project Scheduler", "Project Controller",
        "# Of Groups", "Remap to Max Value", "Remap to Min Value", "Num of Decimal", "Display Unit",
        "Remote Loading Password", "Panel Master Password", "Master Timeout", "Min. ON Hold Time (ms)",
        "ON/OFF Repeat Time (ms)", "Wall Control Type", "Timeout", "Number Of Taps", "Load Coefficients",
        "# of Taps in coef. data", "Advance Mode Only", "Num Of Dante", "Num Of Network Logic",
        "Num Of Network Voltage", "# of Audio In", "# of Audio Out", "# of Logic In", "# of Logic Out",
        "# of Voltage In", "# of Voltage Out", "# of Logic In", "# of Logic Out", "# of Numeric In",
        "# of Numeric Out", "# of Binary In", "# of Binary Out", "Wire Tag Label", "Show Launchpad", "Timeout Home",
        "Lua UI Object Name", "Available UI Names", "Override Button Label", "Use bitmap as label", "Label",
        "Image File Name", "Image File Name", "Timeout Time(s)", "Phantom Power"
    };

    // Numbers whose row must have multiEdit false; every number not listed here must have it true.
    const std::set<int> kindsSingleEdit { 19, 138, 146, 156, 157, 158, 159, 165, 166, 167, 181, 182, 199, 202, 203 };
    // Numbers whose row must have fixedChoices false, so KgetFixedChoices answers false for them.
    // All belong to box class 5 or 6 above. The lambda lets the set stay const while the run 114
    // to 137 is added in a loop.
    const std::set<int> kindsChoicesFromSlot = [] {
        std::set<int> numbers { 10, 11, 12, 27, 43, 113, 162, 168, 184, 185, 186 };
        for (int n = 114; n <= 137; ++n)
            numbers.insert (n);
        return numbers;
    }();

    class PropertyKinds : public ::testing::Test
    {
    protected:
        // A member of the fixture, so each test gets a fresh one, built before its body and
        // destroyed after it.
        KTest::KScopedProcessStateReset stateReset;
    };
}

TEST_F (PropertyKinds, EveryNumberHasOneRowAndThePoolsFitTheKinds)
{
    // The empty braces set every counter to zero before the rows are counted.
    std::array<int, KPropertyBoxKind::kNumKinds> perKind {};
    for (int n = 0; n < KPropertyTable::kNumProperties; ++n)
    {
        SCOPED_TRACE (n);
        const auto& kind = gPropertyKinds[(size_t) n];
        // The number stored in a row must equal its position, since lookups elsewhere index the
        // table directly by property number.
        EXPECT_EQ (n, kind.number);
        // These two stop the test instead of merely noting a failure, because boxKind is used as
        // an index into perKind a few lines down.
        ASSERT_GE (kind.boxKind, 0);
        ASSERT_LT (kind.boxKind, KPropertyBoxKind::kNumKinds);
        EXPECT_GE (kind.section, 0);
        EXPECT_LT (kind.section, KPropertyTable::kNumSections);
        ++perKind[(size_t) kind.boxKind];
    }

    // Boxes available per box kind, in the order of the kind numbers. The sizes are repeated here
    // so that a change of the table's constant has to be made on purpose in both places.
    const std::array<int, KPropertyBoxKind::kNumKinds> pools { 42, 5, 16, 1, 11, 52, 31, 2, 15, 1, 1, 7, 3, 1, 25, 1 };
    EXPECT_EQ (pools, KPropertyTable::kBoxPoolSizes);
    int boxes = 0;
    for (int k = 0; k < KPropertyBoxKind::kNumKinds; ++k)
    {
        SCOPED_TRACE (k);
        boxes += pools[(size_t) k];
        // These three kinds have a pool of one box each, but no property row may use them.
        const bool unused = k == KPropertyBoxKind::kInt64 || k == KPropertyBoxKind::kDate || k == KPropertyBoxKind::kTime;
        // For a kind in use the pool has to match exactly: fewer boxes than rows fails, and so
        // does a spare box.
        EXPECT_EQ (unused ? 0 : pools[(size_t) k], perKind[(size_t) k]);
    }
    // 211 properties with one box each, plus the three boxes of the unused kinds.
    EXPECT_EQ (214, boxes);

    for (int s = 0; s < KPropertyTable::kNumSections; ++s)
        EXPECT_EQ (s, gPropertySections[(size_t) s].number);
}

// The table against the inspector's own lists: the class of every kind, the members of
// every section in order, the kinds that stay single-edit and those whose choices come
// from the objects.
TEST_F (PropertyKinds, TableAgreesWithTheInspectorsLists)
{
    // Collects each number once; insert answers false in second when a number is already listed
    // under another class or twice in the same one.
    std::set<int> seen;
    for (const auto& [boxKind, numbers] : kindsByBoxClass())
        for (int n : numbers)
        {
            SCOPED_TRACE (n);
            EXPECT_TRUE (seen.insert (n).second);
            EXPECT_EQ (boxKind, gPropertyKinds[(size_t) n].boxKind);
        }
    // With duplicates ruled out above, 211 different numbers mean that none of 0 to 210 was
    // forgotten.
    EXPECT_EQ (211u, seen.size());

    const auto sections = kindsBySection();
    // Must hold before the loop, which uses the table's section count to index the hand-written
    // list.
    ASSERT_EQ ((size_t) KPropertyTable::kNumSections, sections.size());
    std::set<int> placed;
    for (int s = 0; s < KPropertyTable::kNumSections; ++s)
    {
        SCOPED_TRACE (s);
        // Rebuilt for each section by scanning all rows upwards, so the members arrive sorted by
        // number.
        std::vector<int> members;
        for (int n = 0; n < KPropertyTable::kNumProperties; ++n)
            if (gPropertyKinds[(size_t) n].section == s)
                members.push_back (n);
        EXPECT_EQ (sections[(size_t) s], members);
        placed.insert (members.begin(), members.end());
    }
    // A row whose section lay outside the valid range would be picked up by no pass of the loop
    // and leave this total short.
    EXPECT_EQ (211u, placed.size());

    for (int n = 0; n < KPropertyTable::kNumProperties; ++n)
    {
        SCOPED_TRACE (n);
        const auto& kind = gPropertyKinds[(size_t) n];
        // count gives 0 or 1 for a set, so this expects multiEdit exactly where the number is
        // missing from the single-edit list.
        EXPECT_EQ (kindsSingleEdit.count (n) == 0, kind.multiEdit);
        const bool choiceBox = kind.boxKind == KPropertyBoxKind::kNumberCombo || kind.boxKind == KPropertyBoxKind::kStringCombo;
        if (choiceBox)
        {
            // The flag is compared for the two combo kinds only; for other boxes nothing is
            // expected of it.
            EXPECT_EQ (kindsChoicesFromSlot.count (n) == 0, kind.fixedChoices);
        }
        juce::StringArray texts;
        juce::Array<int> values;
        // Only a combo with fixed choices answers true. A text box such as number 1 and a combo
        // fed from the objects such as number 10 both answer false.
        EXPECT_EQ (choiceBox && kind.fixedChoices, KPropertyTable::KgetFixedChoices (n, texts, values));
        // Holds for both answers: text i belongs to value i, and where there are no choices both
        // arrays are equally long too.
        EXPECT_EQ (texts.size(), values.size());
    }
}

TEST_F (PropertyKinds, LabelsTooltipsAndTitlesReadTheirRows)
{
    // Checked first, because the loop below reads the plain array by number and a missing name
    // would be read past its end.
    ASSERT_EQ ((size_t) KPropertyTable::kNumProperties, std::size (kindsEnglishNames));
    for (int n = 0; n < KPropertyTable::kNumProperties; ++n)
        EXPECT_EQ (juce::String (kindsEnglishNames[n]), KPropertyTable::KgetLabelText (n)) << n;

    // Only the start of each tooltip is listed, so the rest of the wording can change freely. An
    // empty start has a stricter meaning: the tooltip itself must be empty.
    const struct
    {
        int number;
        const char* label;
        const char* tooltipStart;
    } cases[] = {
        { 0, "ID", "Object internal unique ID" },
        { 3, "X", "Object position within" },
        { 44, "MIPs %", "DSP processing resource usage (MIPS) in core 1." },
        { 45, "MIPs %", "DSP processing resource usage (MIPS) in core 2." },
        { 49, "Data Mem B", "Program memory resource usage in core 2." },
        { 58, "External Mem ", "" },
        { 114, "Card Slot 1", "Configurable device IO card slot." },
        { 121, "Card Slot 8", "Configurable device IO card slot." },
        { 122, "Card Slot 9", "" },
        { 137, "Card Slot 24", "" },
        { 174, "Panel Master Password", "The master password" },
        { 204, "Override Button Label", "" },
        { 210, "Phantom Power", "Estimated Phantom Power" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.number);
        EXPECT_EQ (juce::String (row.label), KPropertyTable::KgetLabelText (row.number));
        const auto tooltip = KPropertyTable::KgetTooltipText (row.number);
        // Handled apart because every text starts with an empty string; startsWith would pass here
        // whatever the tooltip said.
        if (juce::String (row.tooltipStart).isEmpty())
        {
            EXPECT_TRUE (tooltip.isEmpty()) << tooltip;
        }
        else
        {
            EXPECT_TRUE (tooltip.startsWith (row.tooltipStart)) << tooltip;
        }
    }

    // Samples from the first section, the two core sections and the last one. The positions agree
    // with kindsBySection, where 25 holds the even and 26 the odd resource numbers.
    EXPECT_EQ ("Component", KPropertyTable::KgetSectionTitle (0));
    EXPECT_EQ ("Resource Usage (Core 1)", KPropertyTable::KgetSectionTitle (25));
    EXPECT_EQ ("Resource Usage (Core 2)", KPropertyTable::KgetSectionTitle (26));
    EXPECT_EQ ("SuperUser", KPropertyTable::KgetSectionTitle (37));
    EXPECT_EQ ("Project Options : (Pembra Devices Only!)", KPropertyTable::KgetSectionTitle (38));
    EXPECT_EQ ("Start Up Image", KPropertyTable::KgetSectionTitle (42));
    // One past the last section, 42. Numbers outside the table answer an empty text, as the next
    // two lines check for labels on either side of 0 to 210.
    EXPECT_TRUE (KPropertyTable::KgetSectionTitle (43).isEmpty());
    EXPECT_TRUE (KPropertyTable::KgetLabelText (211).isEmpty());
    EXPECT_TRUE (KPropertyTable::KgetLabelText (-1).isEmpty());
}

TEST_F (PropertyKinds, FixedChoiceListsHaveTheirItems)
{
    // Each row gives the item count and both ends of a list. The value is what a choice stands for
    // and need not be its position: number 22 pairs "7" with 7, number 96 pairs "None" with 1 and
    // "8" with 9, and number 175 counts in milliseconds, so "24 hours" is 24 * 60 * 60 * 1000 =
    // 86400000. A special choice can lie outside the run, such as "No timeout" with -1.
    const struct
    {
        int number;
        int count;
        const char* first;
        int firstValue;
        const char* last;
        int lastValue;
    } cases[] = {
        { 22, 13, "7", 7, "72", 72 },
        { 28, 2, "Act as toggle button", 1, "Act as action button", 2 },
        { 71, 10, "1", 1, "10", 10 },
        { 75, 5, "8", 8, "32", 32 },
        { 85, 2, "Text Label Button", 1, "Image Button", 2 },
        { 86, 12, "Vertical Slider", 2, "Radio Button", 12 },
        { 87, 4, "Vertical Meter", 1, "Horizontal Peak Meter", 4 },
        { 88, 13, "Push/Action Button", 1, "Custom Momentary ON/OFF Button", 13 },
        { 89, 16, "Horizontal line", 1, "Downward with arrows", 16 },
        { 96, 9, "None", 1, "8", 9 },
        { 97, 65, "None", 1, "64", 65 },
        { 112, 65, "None", 1, "64", 65 },
        { 198, 65, "None", 1, "64", 65 },
        { 107, 129, "None", 1, "128", 129 },
        { 108, 129, "None", 1, "128", 129 },
        { 141, 2, "TCP/IP", 1, "UDP/IP", 2 },
        { 144, 4, "None", 1, "3", 4 },
        { 171, 4, "None", 1, "3", 4 },
        { 165, 2, "Disable", 1, "Enable as Master", 2 },
        { 175, 12, "No timeout", -1, "24 hours", 86400000 },
        { 178, 6, "None", 1, "Selection List", 5 },
        { 179, 6, "Default", 99, "Never", -1 },
        { 180, 10, "128 Taps", 1, "4096 Taps", 10 },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.number);
        // Fresh arrays for every row, so no items are left over from the row before.
        juce::StringArray texts;
        juce::Array<int> values;
        ASSERT_TRUE (KPropertyTable::KgetFixedChoices (row.number, texts, values));
        // The counts stop the test when wrong, as row.count - 1 is the index of the last item
        // below.
        ASSERT_EQ (row.count, texts.size());
        ASSERT_EQ (row.count, values.size());
        EXPECT_EQ (juce::String (row.first), texts[0]);
        EXPECT_EQ (row.firstValue, values[0]);
        EXPECT_EQ (juce::String (row.last), texts[row.count - 1]);
        EXPECT_EQ (row.lastValue, values[row.count - 1]);
    }

    // The master timeout item of 1200000 ms says twenty minutes; the value stays, so a stored
    // project still selects it.
    juce::StringArray texts;
    juce::Array<int> values;
    ASSERT_TRUE (KPropertyTable::KgetFixedChoices (175, texts, values));
    // 1200000 ms / 60000 = 20 minutes. indexOf would answer -1 if the value were gone, and the
    // index it finds is the one where the text is read next.
    EXPECT_EQ (6, values.indexOf (1200000));
    EXPECT_EQ ("20 mins", texts[6]);
    EXPECT_FALSE (texts.contains ("30 mins"));

    // The texts that come from rows follow the language.
    KUtility::KsetTextLanguage (3);
    // The arrays still hold the items of 175, so finding the expected text at index 0 also shows
    // that a call replaces the old content instead of adding to it.
    ASSERT_TRUE (KPropertyTable::KgetFixedChoices (165, texts, values));
    // The expected text is looked up while the same language is set, so no translation has to be
    // written down here.
    EXPECT_EQ (KUtility::KgetLocalizedText (269), texts[0]);
    // Back to language 0, so the rest of the test does not run in language 3.
    KUtility::KsetTextLanguage (0);

    // Number 10 takes its choices from the objects. The refusal must also empty both arrays, which
    // were filled by the call for 165, so a caller cannot show the previous list by mistake.
    EXPECT_FALSE (KPropertyTable::KgetFixedChoices (10, texts, values));
    EXPECT_TRUE (texts.isEmpty());
    EXPECT_TRUE (values.isEmpty());
}

TEST_F (PropertyKinds, OnlyTheFourPasswordsAreSecret)
{
    // Counting the hits makes the check work both ways: the loop rejects a wrong number that is
    // flagged, and the total rejects a password that is not. The labels that end in "Password"
    // belong to 69, 70, 173 and 174, all listed under box class 0.
    int secrets = 0;
    for (int n = 0; n < KPropertyTable::kNumProperties; ++n)
        if (KPropertyTable::KisPasswordProperty (n))
        {
            ++secrets;
            EXPECT_EQ (KPropertyBoxKind::kString, gPropertyKinds[(size_t) n].boxKind);
            EXPECT_TRUE (KPropertyTable::KgetLabelText (n).endsWith ("Password"));
        }
    EXPECT_EQ (4, secrets);
}
