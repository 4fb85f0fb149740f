/*
 * Checks the rule functions behind the 3rd-party screens as plain calls, with no window, service
 * or network. Identifiers are built from XML attributes, handed to KmakePositionLists or
 * KgetVisibility, and the answer is compared field by field with a table row. Cell tints,
 * addresses and decimal texts need no identifier and are tested on bare values.
 */
#include "dsp/KDSP3rdPartyParameterID.h"
#include "ui/dialogs/KConsole3rdPartyScreenRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The position lists, row visibility and cell tints of the 3rd-party screens, without a window.

namespace
{
    namespace Rules = K3rdPartyScreenRules;

    // Uses EXPECT because gtest's fatal ASSERT macros work only in functions returning void. If
    // the XML does not parse, the failure is recorded and the caller still gets a non-null
    // identifier, just without loaded values.
    std::unique_ptr<KDSP3rdPartyParameterID> ruleParameter (const juce::String& attributes)
    {
        auto parameter = std::make_unique<KDSP3rdPartyParameterID>();
        const auto element = juce::parseXML ("<THIRD_PARTY_CONTROL IP=\"127.0.0.1\" PORT=\"5000\" TRANSPORT=\"0\" "
                                             "WRITE_ENABLE=\"TRUE\" READ_ENABLE=\"TRUE\" DSP_MAX=\"999\" "
                                             + attributes + "/>");
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            EXPECT_TRUE (parameter->KloadDSPParamXML (*element));
        }
        return parameter;
    }

    // Copies into a std::vector so that the expected lists compare with == and gtest prints the
    // elements when they differ.
    std::vector<int> asVector (const juce::Array<int>& list) { return { list.begin(), list.end() }; }

    // The command lengths decide the expected tables: 4 bytes to write, 2 to send for a read and 4
    // in the expected reply. The space at the end separates the attributes each test appends.
    const char* const kRuleCommands = "WRITE_RAW=\"ABCD\" READ_RAW=\"RD\" READ_RESULT_RAW=\"VAL0\" ";
}

// A value has to fit between the delimiters, so start and length limit each other. With "ABCD",
// start 2 allows lengths 1 to 3, as 2 + 3 - 1 is the last position, 4. In the CR and LF row the
// reply value has length 2, so it can start at 3 at the latest. A start byte moves the write range
// to 2 to 5. The checksum field must fit the shorter command, "RD", and so gets 1 and 2.
TEST (ThirdPartyScreenRules, PositionListsLeaveOutDelimitersAndFollowTheValueFormat)
{
    const struct
    {
        const char* name;
        const char* attributes;
        // Filled by position from the rows below, so the order of these six lists must match the
        // order in each row.
        std::vector<int> writeStarts, writeLengths, readStarts, readLengths, checkSumStarts, checkSumLengths;
    } cases[] = {
        { "decimal text, no framing", "VALUE_FORMAT=\"1\" WRITE_VALUE_START=\"2\" WRITE_VALUE_LENGTH=\"1\" "
          "READ_RESULT_VALUE_START=\"4\" READ_RESULT_VALUE_LENGTH=\"1\"",
          { 1, 2, 3, 4 }, { 1, 2, 3 }, { 1, 2, 3, 4 }, { 1 }, {}, {} },
        { "a start byte is never a value position", "START_TYPE=\"1\" START_RAW=\"2\" VALUE_FORMAT=\"1\" "
          "WRITE_VALUE_START=\"2\" WRITE_VALUE_LENGTH=\"1\"",
          { 2, 3, 4, 5 }, { 1, 2, 3, 4 }, { 2, 3, 4, 5 }, { 1, 2, 3, 4, 5, 6, 7 }, {}, {} },
        { "CR and LF take the last two positions", "END_TYPE=\"3\" VALUE_FORMAT=\"1\" WRITE_VALUE_START=\"2\" "
          "WRITE_VALUE_LENGTH=\"1\" READ_RESULT_VALUE_START=\"2\" READ_RESULT_VALUE_LENGTH=\"2\"",
          { 1, 2, 3, 4 }, { 1, 2, 3 }, { 1, 2, 3 }, { 1, 2, 3 }, {}, {} },
        { "32-bit values offer only length 4", "VALUE_FORMAT=\"2\" WRITE_VALUE_START=\"1\" WRITE_VALUE_LENGTH=\"4\" "
          "READ_RESULT_VALUE_START=\"1\" READ_RESULT_VALUE_LENGTH=\"4\"",
          { 1 }, { 4 }, { 1 }, { 4 }, {}, {} },
        { "no value format offers no position", "VALUE_FORMAT=\"0\"", {}, {}, {}, {}, {}, {} },
        { "a checksum field within the shortest command", "VALUE_FORMAT=\"0\" CHECK_SUM=\"1\" CHECK_SUM_START=\"1\" CHECK_SUM_LENGTH=\"1\"",
          {}, {}, {}, {}, { 1, 2 }, { 1, 2 } },
        { "the printable checksum has no field to choose", "VALUE_FORMAT=\"0\" CHECK_SUM=\"3\" CHECK_SUM_LENGTH=\"1\"",
          {}, {}, {}, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto parameter = ruleParameter (juce::String (kRuleCommands) + c.attributes);
        const auto lists = Rules::KmakePositionLists (*parameter);
        EXPECT_EQ (c.writeStarts, asVector (lists.writeStarts));
        EXPECT_EQ (c.writeLengths, asVector (lists.writeLengths));
        EXPECT_EQ (c.readStarts, asVector (lists.readStarts));
        EXPECT_EQ (c.readLengths, asVector (lists.readLengths));
        EXPECT_EQ (c.checkSumStarts, asVector (lists.checkSumStarts));
        EXPECT_EQ (c.checkSumLengths, asVector (lists.checkSumLengths));
    }
}

// The reads and writes flags describe the control and the attributes describe its identifier; a
// side is active only if both allow it. For UDP the read toggle is disabled, while with reading
// merely switched off it stays enabled, so that it can be switched on again.
TEST (ThirdPartyScreenRules, RowsShowByLinkAddressFormatAndTheControlsFlags)
{
    struct Expected
    {
        // Rows fill these by position. A new field belongs at the end, or the values in each row
        // shift to the wrong flag without a compile error.
        bool writeActive, readActive, connectionTest, keepConnected, limits, decimals, writeGrid, writePositions,
            readTest, readToggleEnabled;
    };
    const struct
    {
        const char* name;
        const char* attributes;
        bool reads, writes;
        Expected expected;
    } cases[] = {
        { "a dial on TCP", "VALUE_FORMAT=\"1\"", true, true, { true, true, true, true, true, true, true, true, true, true } },
        { "UDP has no reads, keep-alive or connection test", "TRANSPORT=\"1\" VALUE_FORMAT=\"1\"", true, true,
          { true, false, false, false, true, true, true, true, false, false } },
        { "port 65535 is stored but not tested", "PORT=\"65535\" VALUE_FORMAT=\"1\"", true, true,
          { true, true, false, true, true, true, true, true, true, true } },
        { "address 0.0.0.0 is not tested", "IP=\"0.0.0.0\" VALUE_FORMAT=\"1\"", true, true,
          { true, true, false, true, true, true, true, true, true, true } },
        { "a meter only reads", "VALUE_FORMAT=\"1\"", true, false,
          { false, true, true, true, true, true, false, false, true, true } },
        { "no value format hides limits and positions", "VALUE_FORMAT=\"0\"", true, true,
          { true, true, true, true, false, false, true, false, true, true } },
        { "binary values have no decimals", "VALUE_FORMAT=\"2\"", true, true,
          { true, true, true, true, true, false, true, true, true, true } },
        { "the read toggle off", "VALUE_FORMAT=\"1\" READ_ENABLE=\"FALSE\"", true, true,
          { true, false, true, true, true, true, true, true, false, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Attributes given later replace the defaults of the helper.
        auto parameter = std::make_unique<KDSP3rdPartyParameterID>();
        // The row's attributes are appended last, and a default that the row names itself is left
        // out, so that the row's value is the one loaded.
        juce::String xml = "<THIRD_PARTY_CONTROL WRITE_ENABLE=\"TRUE\" READ_ENABLE=\"TRUE\" DSP_MAX=\"999\" ";
        const juce::String attributes (c.attributes);
        if (! attributes.contains ("TRANSPORT="))
            xml << "TRANSPORT=\"0\" ";
        if (! attributes.contains ("PORT="))
            xml << "PORT=\"5000\" ";
        if (! attributes.contains ("IP="))
            xml << "IP=\"127.0.0.1\" ";
        // This default is already part of the opening text and has to be cut out again, together
        // with its trailing space.
        if (attributes.contains ("READ_ENABLE="))
            xml = xml.replace ("READ_ENABLE=\"TRUE\" ", "");
        xml << kRuleCommands << attributes << "/>";
        const auto element = juce::parseXML (xml);
        ASSERT_NE (nullptr, element);
        ASSERT_TRUE (parameter->KloadDSPParamXML (*element));

        const auto v = Rules::KgetVisibility (*parameter, c.reads, c.writes);
        const auto& e = c.expected;
        EXPECT_EQ (e.writeActive, v.writeActive);
        EXPECT_EQ (e.readActive, v.readActive);
        EXPECT_EQ (e.connectionTest, v.connectionTestVisible);
        EXPECT_EQ (e.keepConnected, v.keepConnectedVisible);
        EXPECT_EQ (e.limits, v.limitsVisible);
        EXPECT_EQ (e.decimals, v.decimalsVisible);
        EXPECT_EQ (e.writeGrid, v.writeGridVisible);
        EXPECT_EQ (e.writePositions, v.writePositionsVisible);
        EXPECT_EQ (e.readTest, v.readTestVisible);
        EXPECT_EQ (e.readToggleEnabled, v.readToggleEnabled);
        // Not part of Expected, because in these rows the write toggle follows the control's
        // writes flag directly.
        EXPECT_EQ (c.writes, v.writeToggleEnabled);
    }
}

// Leaves out kRuleCommands, so only the expected reply has text. Its grid shows, but a reply alone
// is no reason to offer a read test.
TEST (ThirdPartyScreenRules, EmptyCommandsShowNoGridAndNoTest)
{
    const auto parameter = ruleParameter ("VALUE_FORMAT=\"1\" READ_RESULT_RAW=\"VAL0\"");
    const auto v = Rules::KgetVisibility (*parameter, true, true);
    EXPECT_FALSE (v.writeGridVisible);
    EXPECT_FALSE (v.writePositionsVisible);
    EXPECT_FALSE (v.readGridVisible);
    EXPECT_TRUE (v.expectedGridVisible);
    EXPECT_FALSE (v.readTestVisible) << "no read command to send";
}

// Reading the first row's marks in order: start byte present, one end byte, checksum kind 1,
// checksum from 2 up to but not including 3, value from 4 up to but not including 6. That tints
// position 2 as checksum, leaves 3 plain and tints 4 and 5 as value. The printable checksum, kind
// 3, ignores its range and takes the cell before the end bytes: 5 of 6 with one end byte, 6
// without.
TEST (ThirdPartyScreenRules, CellsAreTintedByFraming)
{
    using T = Rules::KCellTint;
    const struct
    {
        const char* name;
        Rules::KCellMarks marks;
        // A start of -1 means unset. The last row has a value end of 3, yet positions 1 and 2 stay
        // plain.
        std::vector<T> tints; // positions 1 .. 6
    } cases[] = {
        { "start, end, checksum field 2, value 4..5", { true, 1, 1, 2, 3, 4, 6 },
          { Rules::kDelimiterTint, Rules::kCheckSumTint, Rules::kNoTint, Rules::kValueTint, Rules::kValueTint, Rules::kDelimiterTint } },
        { "printable checksum before the end byte", { false, 1, 3, -1, -1, -1, -1 },
          { Rules::kNoTint, Rules::kNoTint, Rules::kNoTint, Rules::kNoTint, Rules::kCheckSumTint, Rules::kDelimiterTint } },
        { "printable checksum last without an end byte", { false, 0, 3, -1, -1, 1, 2 },
          { Rules::kValueTint, Rules::kNoTint, Rules::kNoTint, Rules::kNoTint, Rules::kNoTint, Rules::kCheckSumTint } },
        { "an unset value range tints nothing", { false, 0, 0, -1, -1, -1, 3 },
          { Rules::kNoTint, Rules::kNoTint, Rules::kNoTint, Rules::kNoTint, Rules::kNoTint, Rules::kNoTint } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Positions count from 1 and the vector from 0, hence the minus one. The final 6 is the
        // number of cells, from which the end byte and the printable checksum are placed.
        for (int position = 1; position <= 6; ++position)
            EXPECT_EQ (c.tints[(size_t) position - 1], Rules::KgetCellTint (c.marks, position, 6)) << "position " << position;
    }
}

TEST (ThirdPartyScreenRules, AddressesAndDecimalTexts)
{
    for (const auto* good : { "127.0.0.1", "192.168.1.20" })
        EXPECT_TRUE (Rules::KisUsableAddress (good)) << good;
    for (const auto* bad : { "0.0.0.0", "", "1.2.3", "300.1.1.1", "a.b.c.d" })
        EXPECT_FALSE (Rules::KisUsableAddress (bad)) << bad;

    // A minus is accepted in front and digits may be missing before the point.
    for (const auto* good : { "12", "-3", "1.5", "-0.25", ".5" })
        EXPECT_TRUE (Rules::KisDecimalText (good)) << good;
    // At least one digit is required, so "-" and "." fail, as do a second point, a minus further
    // in, and letters, which rules out hexadecimal.
    for (const auto* bad : { "", "-", "1.2.3", "1-2", "0x10", "12a", "." })
        EXPECT_FALSE (Rules::KisDecimalText (bad)) << bad;
}
