/*
 * Checks the rules for naming third-party control entries and the row texts shown for them in a
 * table and an export sheet. The name tests call the rule functions directly and compare a message
 * row and its text. The row tests use a fixture that parses two module definitions and builds
 * entries through add(), which fills each one and appends it to the list the text functions index.
 * The order of the add() calls matters, because a device or module name is left blank when it
 * continues the row before.
 */
#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KLocalizedText.h"
#include "pages/KThirdPartyControlRules.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    namespace Rules = KThirdPartyControlRules;

    struct NameRuleCase
    {
        // A messageRow of 0 means the name is accepted; otherwise suffix is what the rule appends
        // to the localized message, such as the offending characters.
        const char* what;
        juce::String name;
        bool emptyAllowed;
        int messageRow;
        juce::String suffix;
    };

    // Accepted names must carry no message at all, hence the empty text for row 0. Other rows are
    // looked up as localized text, so the expectations do not depend on the wording.
    juce::String ruleMessage (int row, const juce::String& suffix)
    {
        return row == 0 ? juce::String() : KUtility::KgetLocalizedMessageText (row) + suffix;
    }

    /** Entries of two processors as a collection leaves them: filled rows in table order. */
    class ThirdPartyRows : public ::testing::Test
    {
    protected:
        // Level has limits of -800 and 120 with PRECISION 1, which the rows show as -80.0 and 12.0
        // next to the raw numbers. Meter has no precision, so both pairs read 100 and 0.
        void SetUp() override
        {
            // A gain module has no bands; an equaliser addresses its bands as aux paths.
            gain = loadDefinition (R"(<DEFINITION ID="41" NAME="GAIN_0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem">
                 <DSP_PARAMETER ID="1" NAME="Level" VT="0" D_MIN="-800" D_MAX="120" PRECISION="1" THIRD_TYPE="3" THIRD_INC="TRUE"/>
                 <DSP_PARAMETER ID="2" NAME="Meter" VT="0" MODTYPE="1" D_MIN="0" D_MAX="100" THIRD_TYPE="3"/>
               </DEFINITION>)");
            equaliser = loadDefinition (R"(<DEFINITION ID="42" NAME="PEQ_0" DESC="Equaliser" DRAG_TYPE="KelvanDSPTreeItem" IS_USE_AUX="TRUE">
                 <DSP_PARAMETER ID="3" NAME="Bypass" VT="1" D_MIN="0" D_MAX="1" THIRD_TYPE="1" THIRD_TOGGLE="TRUE"/>
               </DEFINITION>)");
        }

        // Text that does not parse fails the test but still yields an empty definition, so the
        // fixture's pointers are never null.
        static std::unique_ptr<KDSPModuleDefinition> loadDefinition (const char* xml)
        {
            auto definition = std::make_unique<KDSPModuleDefinition>();
            const auto element = KTest::KparseXML (xml);
            EXPECT_NE (nullptr, element);
            if (element != nullptr)
                definition->KloadXML (element.get());
            return definition;
        }

        // Packs one byte per part, so each value must stay within 0 to 255 or it would spill into
        // its neighbour. For example, key (0, 255, 4, 3) gives 0x00FF0403. Channels and aux paths
        // count from zero here, and channel 255 stands for none.
        static juce::uint32 key (int moduleType, int channel, int aux, int parameter)
        {
            return (juce::uint32) moduleType << 24 | (juce::uint32) channel << 16 | (juce::uint32) aux << 8 | (juce::uint32) parameter;
        }

        KDSP3rdPartyConfig& add (juce::uint32 entryKey, const juce::String& name, juce::uint16 deviceID, const juce::String& deviceName,
                                 juce::uint16 moduleID, const juce::String& moduleName, const KDSPModuleDefinition* definition)
        {
            auto* entry = entries.add (std::make_unique<KDSP3rdPartyConfig> (entryKey, name));
            // The row number is taken before the entry joins rows, so the first entry gets 1.
            entry->KfillExportRow ((juce::uint32) rows.size() + 1, deviceID, deviceName, moduleID, moduleName, definition);
            rows.add (entry);
            return *entry;
        }

        // The definitions are declared before the entries that are given pointers to them, so they
        // are destroyed after those entries. entries owns the objects, while rows only points at
        // them in table order.
        std::unique_ptr<KDSPModuleDefinition> gain, equaliser;
        juce::OwnedArray<KDSP3rdPartyConfig> entries;
        juce::Array<KDSP3rdPartyConfig*> rows;
    };
}

TEST (ThirdPartyNameRules, TextRulesGiveTheirMessageInOrder)
{
    const juce::String longest = juce::String::repeatedString ("a", 32);
    // The refused characters are reported in the rule's own order and once each: a"b=c gives the
    // equals sign before the quote, although the quote comes first in the name. The last case is
    // 60 characters long and also contains spaces, and the character message wins over the length
    // message.
    const NameRuleCase cases[] = {
        { "plain name", "Zone1_Level", false, 0, {} },
        { "32 characters", longest, false, 0, {} },
        { "33 characters", longest + "b", false, 280, {} },
        { "empty refused", {}, false, 90, {} },
        { "empty while typing", {}, true, 0, {} },
        { "space", "Zone 1", false, 154, " " },
        { "quote and equals: equals first", "a\"b=c", false, 154, "=\"" },
        { "every character once", "= \"= \"", false, 154, "=\" " },
        { "characters before length", juce::String::repeatedString ("a b", 20), false, 154, " " },
    };

    for (const auto& c : cases)
    {
        const auto verdict = Rules::KcheckNameText (c.name, c.emptyAllowed);
        EXPECT_EQ (c.messageRow, verdict.messageRow) << c.what;
        EXPECT_EQ (ruleMessage (c.messageRow, c.suffix), verdict.message) << c.what;
        EXPECT_EQ (c.messageRow == 0, verdict.KisAccepted()) << c.what;
    }
}

TEST (ThirdPartyNameRules, DeviceRulesRefuseUsedNamesAndFullDevices)
{
    EXPECT_TRUE (Rules::KcheckNameFree (true).KisAccepted());
    EXPECT_EQ (ruleMessage (155, {}), Rules::KcheckNameFree (false).message);

    // The count is of entries already present, so 99 still leaves room for one more while 100 is
    // refused for type 0. The suffix is the limit and not the count, which is why 250 entries also
    // report 100. Type 2 has a limit of 1000, and type 1 still accepts at 100.
    struct { int entries, dspType, messageRow; const char* suffix; } cases[] = {
        { 99, 0, 0, "" },      { 100, 0, 156, "100" },  { 250, 0, 156, "100" },
        { 999, 2, 0, "" },     { 1000, 2, 156, "1000" }, { 100, 1, 0, "" },
    };
    for (const auto& c : cases)
    {
        const auto verdict = Rules::KcheckEntryLimit (c.entries, c.dspType);
        EXPECT_EQ (c.messageRow, verdict.messageRow) << c.entries << " entries, type " << c.dspType;
        EXPECT_EQ (ruleMessage (c.messageRow, c.suffix), verdict.message) << c.entries << " entries, type " << c.dspType;
    }
}

TEST (ThirdPartyNameRules, ChannelsAreCountedFromOneOrNotAvailable)
{
    // Input channels use 255 for none, so 254 is the last real one and reads as 255. The channel
    // or band text takes -1 for none instead.
    const auto notAvailable = KUtility::KgetLocalizedText (551);
    EXPECT_EQ ("1", Rules::KgetInputChannelText (0));
    EXPECT_EQ ("255", Rules::KgetInputChannelText (254));
    EXPECT_EQ (notAvailable, Rules::KgetInputChannelText (255));
    EXPECT_EQ ("1", Rules::KgetChannelOrBandText (0));
    EXPECT_EQ (notAvailable, Rules::KgetChannelOrBandText (-1));
    EXPECT_EQ ("", Rules::KgetDataTypeText (4));
    EXPECT_EQ ("Boolean", Rules::KgetDataTypeText (1));
}

// Device and module names head their group only; every column reads from the entry and its
// parameter definition.
TEST_F (ThirdPartyRows, TableTextsShowNamesWhereTheyChange)
{
    // The second row repeats device and module, so both names go blank. The third changes only the
    // module. The fourth changes the device, so Gain 1 is shown again although the first row had
    // the same module name and ID.
    add (key (0, 0, 0, 1), "Lobby_Level", 7, "Left", 3, "Gain 1", gain.get());
    add (key (0, 1, 0, 1), "Bar_Level", 7, "Left", 3, "Gain 1", gain.get());
    add (key (1, 1, 0, 2), "Bar_Meter", 7, "Left", 4, "Gain 2", gain.get());
    add (key (0, 255, 4, 3), "Band5_Bypass", 9, "Right", 3, "Gain 1", equaliser.get());

    EXPECT_EQ ("Left|1|Gain 1|1|N/A|Level|Lobby_Level|Delete|Number|Read and Write|12.0|-80.0|120|-800|No|Yes",
               Rules::KgetTableTexts (rows, 0).joinIntoString ("|"));
    EXPECT_EQ ("|2||2|N/A|Level|Bar_Level|Delete|Number|Read and Write|12.0|-80.0|120|-800|No|Yes",
               Rules::KgetTableTexts (rows, 1).joinIntoString ("|"));
    EXPECT_EQ ("|3|Gain 2|2|N/A|Meter|Bar_Meter|Delete|Number|Read Only|100|0|100|0|No|No",
               Rules::KgetTableTexts (rows, 2).joinIntoString ("|"));
    // Channel 255 reads N/A, and aux 4 reads as band 5 because this definition uses aux paths. The
    // gain rows above show N/A in that column, as their definition does not.
    EXPECT_EQ ("Right|4|Gain 1|N/A|5|Bypass|Band5_Bypass|Delete|Boolean|Read and Write|1|0|1|0|Yes|No",
               Rules::KgetTableTexts (rows, 3).joinIntoString ("|"));
    // An index outside the rows, on either side, gives an empty list.
    EXPECT_TRUE (Rules::KgetTableTexts (rows, 4).isEmpty());
    EXPECT_TRUE (Rules::KgetTableTexts (rows, -1).isEmpty());
}

// The sheet shows what the table shows (no channel 256 or band 0 for "none"), without the
// Delete column, and groups by the device and module themselves.
TEST_F (ThirdPartyRows, ExportTextsMatchTheTableWithoutDelete)
{
    // Rows 0 and 1 are different devices (7 and 8) that share the name Zone; rows 1 and 2 are
    // different modules (3 and 5) of one device that share the name Gain 1.
    add (key (0, 255, 0, 1), "Paging_Level", 7, "Zone", 3, "Gain 1", gain.get());
    add (key (0, 0, 0, 1), "Zone_Level", 8, "Zone", 3, "Gain 1", gain.get());
    add (key (0, 1, 0, 1), "Zone2_Level", 8, "Zone", 5, "Gain 1", gain.get());

    EXPECT_EQ ("Zone|1|Gain 1|N/A|N/A|Level|Paging_Level|Number|Read and Write|12.0|-80.0|120|-800|No|Yes",
               Rules::KgetExportTexts (rows, 0).joinIntoString ("|"));
    struct { int index; const char* device; } cases[] = { { 1, "Zone" }, { 2, "" } };
    for (const auto& c : cases)
    {
        const int index = c.index;
        const auto exported = Rules::KgetExportTexts (rows, index);
        auto shown = Rules::KgetTableTexts (rows, index);
        ASSERT_EQ (15, exported.size());
        // The table groups by name, so it leaves these blank where the sheet, which compares the
        // IDs, writes the names out.
        EXPECT_EQ ("", shown[0]);
        EXPECT_EQ ("", shown[2]);
        EXPECT_EQ (juce::String (c.device), exported[0]) << "a device of the same name is another device";
        EXPECT_EQ ("Gain 1", exported[2]) << "a module of the same name is another module";
        // kDeleteColumn counts from one and the array from zero. Removing that text takes the
        // table row from 16 to 15, so the later columns line up with the sheet.
        shown.remove (Rules::kDeleteColumn - 1);
        // Starts past the device and module columns, where the two outputs are meant to differ.
        for (int column = 3; column < 15; ++column)
            EXPECT_EQ (shown[column], exported[column]) << "column " << column;
    }
}
