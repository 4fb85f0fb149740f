/*
 * Checks the time zone table and the texts that depend on the edition number. A small parser for
 * POSIX TZ rules and a reader of "(UTC+hh:mm)" labels derive an offset from each half of a table
 * row, so that the rule and the label can be held against each other. The time zone tests only
 * read and need no fixture. The edition tests write gEditionID and the language, so they run in a
 * fixture that sets the edition first and restores both afterwards.
 */
#include "foundation/KEditionLookups.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTimeZoneTable.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    /** Runs as this build's edition; the edition number and the language that a test
        changes are put back afterwards. */
    class EditionLookups : public ::testing::Test
    {
    protected:
        // Runs before each test of the fixture, so a test that leaves gEditionID at 11 or -1
        // cannot influence the next one. The test for edition 9 relies on the number set here.
        void SetUp() override { KUtility::KinitializeEditionID(); }

        // As a member it is constructed before SetUp changes the edition, and its destructor runs
        // even when an ASSERT leaves the test early.
        KTest::KScopedProcessStateReset stateReset;
    };

    /** A POSIX TZ rule without transition dates: "std offset [dst [offset]]", offsets in
        seconds west of UTC. */
    struct PosixRule
    {
        // Stored without the angle brackets of the quoted form.
        juce::String standardName;
        // Positive means west: "PST+08:00:00" gives 28800.
        int standardOffset = 0;
        // Empty when the rule has no summer part, which is how the tests tell "none" zones from
        // "true" ones.
        std::optional<juce::String> daylightName;
        // Has a meaning only while daylightName is set; otherwise it stays 0, which must not be
        // read as UTC.
        int daylightOffset = 0;
    };

    // Reads from left to right with one cursor, pos, that all the parse methods advance. A failed
    // step does not move the cursor back, so an object serves for a single call of parse().
    class PosixRuleParser
    {
    public:
        explicit PosixRuleParser (const juce::String& text) : s (text.toStdString()) {}

        // Gives a rule only when the whole text was used up; a valid beginning followed by
        // anything else counts as no rule.
        std::optional<PosixRule> parse()
        {
            PosixRule rule;
            auto stdName = parseName();
            // The offset is tried only after a valid name, so the one test below covers both
            // failures. "PST" alone ends here because the standard offset is mandatory.
            auto stdOffset = stdName ? parseOffset() : std::nullopt;
            if (! stdOffset)
                return std::nullopt;

            rule.standardName = *stdName;
            rule.standardOffset = *stdOffset;

            // Text left after the standard offset has to start with a summer name. "EST5" would
            // end here with daylightName empty.
            if (pos < s.size())
            {
                auto dstName = parseName();
                if (! dstName)
                    return std::nullopt;

                rule.daylightName = *dstName;
                // Without an offset of its own, summer time is one hour ahead, which is 3600 less
                // when counting west: "EST5EDT" gives 18000 - 3600 = 14400.
                rule.daylightOffset = rule.standardOffset - 3600;

                if (pos < s.size())
                {
                    auto dstOffset = parseOffset();
                    if (! dstOffset)
                        return std::nullopt;
                    rule.daylightOffset = *dstOffset;
                }
            }

            // Refuses a tail such as ",M3.2.0": the summer offset stops at the comma, with pos
            // still short of the end.
            if (pos != s.size())
                return std::nullopt;

            return rule;
        }

    private:
        // Three or more letters, or "<" three or more of [A-Za-z0-9+-] ">".
        std::optional<juce::String> parseName()
        {
            const auto start = pos;
            if (pos < s.size() && s[pos] == '<')
            {
                ++pos;
                while (pos < s.size() && (std::isalnum ((unsigned char) s[pos]) || s[pos] == '+' || s[pos] == '-'))
                    ++pos;
                // start is on "<" and pos is one past the last accepted character, so pos - start
                // - 1 is the length of the name. In "<+01-01:00:00" the scan takes "+01-01" and
                // stops at ":" instead of ">", which is refused.
                if (pos >= s.size() || s[pos] != '>' || pos - start - 1 < 3)
                    return std::nullopt;
                ++pos;
                // pos is now behind ">", so two brackets are taken off the length: "<+0545>" has
                // pos 7 and yields the 5 characters "+0545".
                return juce::String (s.substr (start + 1, pos - start - 2));
            }

            while (pos < s.size() && std::isalpha ((unsigned char) s[pos]))
                ++pos;
            // "PS+08" stops at the sign after two letters and is refused.
            if (pos - start < 3)
                return std::nullopt;
            return juce::String (s.substr (start, pos - start));
        }

        // Takes at most maxDigits digits and leaves further ones unread for the caller to stumble
        // over. No digit at all, or a value above limit, gives nothing. The callers pass two
        // digits, so value cannot overflow.
        std::optional<int> parseNumber (int maxDigits, int limit)
        {
            int value = 0, digits = 0;
            while (pos < s.size() && digits < maxDigits && std::isdigit ((unsigned char) s[pos]))
            {
                value = value * 10 + (s[pos++] - '0');
                ++digits;
            }
            if (digits == 0 || value > limit)
                return std::nullopt;
            return value;
        }

        // [+|-]hh[:mm[:ss]]
        std::optional<int> parseOffset()
        {
            int sign = 1;
            // A missing sign means west, as in "EST5". The sign character is consumed here, since
            // parseNumber accepts digits only.
            if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
                sign = (s[pos++] == '-') ? -1 : 1;

            // The limit is inclusive, so 24 hours pass, and so do minutes and seconds on top of
            // them.
            auto hours = parseNumber (2, 24);
            if (! hours)
                return std::nullopt;

            int seconds = *hours * 3600;
            // The first round reads minutes, the second seconds. A missing colon ends the offset
            // early, so "5" is 18000, but a colon without digits behind it fails.
            for (int factor : { 60, 1 })
            {
                if (pos >= s.size() || s[pos] != ':')
                    break;
                ++pos;
                auto part = parseNumber (2, 59);
                if (! part)
                    return std::nullopt;
                seconds += *part * factor;
            }
            // The sign covers the minutes and seconds too: "-05:45:00" is -(18000 + 2700) =
            // -20700.
            return sign * seconds;
        }

        std::string s;
        // Index of the next unread character; it can reach s.size(), so each read is preceded by a
        // bounds check.
        size_t pos = 0;
    };

    /** The offset east of UTC, in seconds, of a display name "(UTC+hh:mm) ..." or "(UTC) ...";
        nothing when the name does not start so. */
    std::optional<int> displayNameOffset (const juce::String& name)
    {
        if (name.startsWith ("(UTC) "))
            return 0;

        // The layout has fixed places: sign at 4, hours at 5 and 6, colon at 7, minutes at 8 and
        // 9, then ") " at 10 and 11. Hence at least 12 characters are needed before the single
        // places are looked at.
        if (! name.startsWith ("(UTC") || name.length() < 12 || name.substring (10, 12) != ") ")
            return std::nullopt;

        const auto sign = name[4];
        const auto hh = name.substring (5, 7);
        const auto mm = name.substring (8, 10);
        // The digits are checked first because getIntValue would turn other text into a number
        // without complaint.
        if ((sign != '+' && sign != '-') || name[7] != ':' || ! hh.containsOnly ("0123456789")
            || ! mm.containsOnly ("0123456789"))
            return std::nullopt;

        // "(UTC-08:00) " gives 8 * 3600 = 28800, returned as -28800. This is the opposite sign of
        // the POSIX rule for the same zone.
        const int seconds = hh.getIntValue() * 3600 + mm.getIntValue() * 60;
        return sign == '-' ? -seconds : seconds;
    }
}

TEST (PosixRuleParser, ReadsTheFormsOfTheTable)
{
    // stdOffset counts only when valid is true, and dstOffset only when hasDst is true as well;
    // the zeros elsewhere are fillers.
    struct Case { const char* text; bool valid; int stdOffset; bool hasDst; int dstOffset; };
    // In "<-03>3" the name is a mere label: the offset comes from the 3 behind it and is 10800
    // west, whatever sign the name carries.
    const Case cases[] = {
        { "PST+08:00:00PDT+07:00:00", true, 8 * 3600, true, 7 * 3600 },
        { "<+0545>-05:45:00", true, -(5 * 3600 + 45 * 60), false, 0 },
        { "EST5EDT", true, 5 * 3600, true, 4 * 3600 },
        { "<-03>3", true, 3 * 3600, false, 0 },
        { "PS+08", false, 0, false, 0 },
        { "PST", false, 0, false, 0 },
        { "PST+08:00:00PDT+07:00:00,M3.2.0", false, 0, false, 0 },
        { "<+01-01:00:00", false, 0, false, 0 },
        { "", false, 0, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto rule = PosixRuleParser (c.text).parse();
        // An ASSERT, so that the reads through rule below are reached only when valid and
        // has_value() agree.
        ASSERT_EQ (c.valid, rule.has_value());
        if (! c.valid)
            continue;
        EXPECT_EQ (c.stdOffset, rule->standardOffset);
        EXPECT_EQ (c.hasDst, rule->daylightName.has_value());
        if (c.hasDst)
        {
            EXPECT_EQ (c.dstOffset, rule->daylightOffset);
        }
    }
}

// Row 0 has neither an offset label nor a rule, which is why the loops over the table in the other
// tests start at row 1.
TEST (TimeZoneTable, RowZeroIsTheCustomZone)
{
    EXPECT_EQ ("Custom TimeZone", gTimeZoneTable[0].displayName);
    EXPECT_EQ ("none", gTimeZoneTable[0].daylightSaving);
    EXPECT_TRUE (gTimeZoneTable[0].rule.isEmpty());
}

TEST (TimeZoneTable, NamedRowsRunFromTheDateLineToKiritimatiInOffsetOrder)
{
    EXPECT_EQ ("(UTC-12:00) International Date Line West", gTimeZoneTable[1].displayName);
    EXPECT_EQ ("(UTC+14:00) Kiritimati", gTimeZoneTable[99].displayName);
    EXPECT_EQ ("(UTC-08:00) Pacific Time (US,Canada)", KUtility::KgetTimeZoneName (6));

    juce::StringArray names;
    // One hour west of the first named row, so that row 1 with -12 hours passes the first
    // comparison.
    int previousOffset = -13 * 3600;

    for (int row = 1; row < kNumTimeZones; ++row)
    {
        const auto& zone = gTimeZoneTable[(size_t) row];
        SCOPED_TRACE (zone.displayName.toStdString());

        const auto offset = displayNameOffset (zone.displayName);
        ASSERT_TRUE (offset.has_value()) << "row " << row;
        // Equal offsets are allowed because several zones may share one; only a step back to the
        // west fails.
        EXPECT_GE (*offset, previousOffset) << "row " << row;
        previousOffset = *offset;

        // Each label must be unique, or a user could not tell two rows apart by name.
        EXPECT_FALSE (names.contains (zone.displayName));
        names.add (zone.displayName);
    }
}

TEST (TimeZoneTable, EveryRuleParsesAndMatchesItsDisplayName)
{
    // Devices know a few rows in their own irregular form, which the table keeps as devices
    // exchange it: rules that are no plain POSIX rule without dates, and flags that disagree
    // with the rule. Every other row must read as its label says.
    const juce::Array<int> unreadableRules { 13, 15, 88 };      // ">" prefix, switching dates
    // For these rows only the comparison of flag and summer part is skipped; their standard offset
    // must still match the label.
    const juce::Array<int> flagAgainstRule { 29, 33, 95, 98 };  // "true" without summer part,
                                                                // "none" with one, "custom", one name twice
    int customRows = 0;

    for (int row = 1; row < kNumTimeZones; ++row)
    {
        const auto& zone = gTimeZoneTable[(size_t) row];
        SCOPED_TRACE (zone.displayName.toStdString() + " " + zone.rule.toStdString());

        // Counted before any continue, so rows with an unreadable or irregular rule are included.
        customRows += zone.daylightSaving == "custom" ? 1 : 0;

        const auto rule = PosixRuleParser (zone.rule).parse();
        // Works in both directions: a listed row whose rule becomes readable fails too, so the
        // list has to be kept in step with the table.
        ASSERT_EQ (! unreadableRules.contains (row), rule.has_value());
        if (! rule.has_value())
            continue;

        // POSIX counts west of UTC as positive; the display name counts east.
        EXPECT_EQ (*displayNameOffset (zone.displayName), -rule->standardOffset);

        if (flagAgainstRule.contains (row))
            continue;

        if (zone.daylightSaving == "true")
        {
            ASSERT_TRUE (rule->daylightName.has_value());
            EXPECT_NE (rule->standardName, *rule->daylightName);
            // Holds explicit summer offsets to the same one hour step that the parser assumes when
            // none is given.
            EXPECT_EQ (rule->standardOffset - 3600, rule->daylightOffset);
        }
        else
        {
            // Any flag other than "true" must be "none" here; "custom" does not get this far
            // because its row is listed in flagAgainstRule.
            EXPECT_EQ ("none", zone.daylightSaving);
            EXPECT_FALSE (rule->daylightName.has_value());
        }
    }

    EXPECT_EQ (1, customRows);
}

TEST (TimeZoneTable, LookupsByRowStopAtTheTableEnd)
{
    EXPECT_EQ ("Custom TimeZone", KUtility::KgetTimeZoneName (0));
    EXPECT_EQ ("(UTC+14:00) Kiritimati", KUtility::KgetTimeZoneName (99));
    EXPECT_EQ ("LINT-14:00:00", KUtility::KgetTimeZoneRule (99));

    // 100 is the first row past the end and -1 lies before the start; both must give an empty
    // text.
    for (int row : { 100, 1000, -1 })
    {
        SCOPED_TRACE (row);
        EXPECT_TRUE (KUtility::KgetTimeZoneName (row).isEmpty());
        EXPECT_TRUE (KUtility::KgetTimeZoneRule (row).isEmpty());
    }
}

TEST (TimeZoneTable, RuleLookupGivesTheLowestRowOfASharedRule)
{
    const juce::String pacific ("PST+08:00:00PDT+07:00:00");
    // Collected straight from the table, so the expected row does not depend on the lookup under
    // test.
    juce::Array<int> pacificRows;
    for (int row = 1; row < kNumTimeZones; ++row)
        if (gTimeZoneTable[(size_t) row].rule == pacific)
            pacificRows.add (row);

    // With a single Pacific row the check for the lowest one would prove nothing.
    ASSERT_EQ (2, pacificRows.size());
    EXPECT_EQ (pacificRows[0], KUtility::KgetTimeZoneIndexFromRule (pacific));

    for (int row = 1; row < kNumTimeZones; ++row)
    {
        SCOPED_TRACE (row);
        // Going from row to rule and back may land on an earlier row, but then that row must carry
        // the same rule.
        const auto found = KUtility::KgetTimeZoneIndexFromRule (KUtility::KgetTimeZoneRule (row));
        EXPECT_LE (found, row);
        EXPECT_EQ (KUtility::KgetTimeZoneRule (row), KUtility::KgetTimeZoneRule (found));
    }

    // 0 is the answer for an unknown rule and also the custom row, whose own rule is empty. The
    // last case shows that letter case counts.
    EXPECT_EQ (0, KUtility::KgetTimeZoneIndexFromRule (""));
    EXPECT_EQ (0, KUtility::KgetTimeZoneIndexFromRule ("XYZ+05:00:00"));
    EXPECT_EQ (0, KUtility::KgetTimeZoneIndexFromRule ("pst+08:00:00pdt+07:00:00"));
}

TEST_F (EditionLookups, ThisBuildIsEditionNineWithEmptyTexts)
{
    EXPECT_EQ (9, KUtility::KgetEditionID());
    EXPECT_TRUE (KUtility::KgetEditionName().isEmpty());
    EXPECT_TRUE (KUtility::KgetEditionLogoName().isEmpty());
    EXPECT_TRUE (KUtility::KgetEditionRecoveryMenuTitle().isEmpty());
    // Rows 0 to 3 are the text rows of an edition; row 4 is already outside.
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE (KUtility::KgetEditionText (row).isEmpty());
    EXPECT_TRUE (KUtility::KgetHelpDocumentURL (9).isEmpty());
}

TEST_F (EditionLookups, LookupsFollowTheEditionNumber)
{
    // Writing the number is enough: the lookups read it on each call and keep nothing from the
    // edition set in SetUp.
    gEditionID = 0;
    EXPECT_EQ ("Kelvan", KUtility::KgetEditionName());
    EXPECT_EQ ("LogoWhiteOnBlack_png", KUtility::KgetEditionLogoName());
    EXPECT_EQ ("Pembra Console", KUtility::KgetEditionText (2));
    EXPECT_TRUE (KUtility::KgetEditionText (1).startsWith ("\n\n"));
    EXPECT_EQ ("USB Firmware Recovery", KUtility::KgetEditionRecoveryMenuTitle());

    gEditionID = 8;
    EXPECT_EQ ("Vostra Console", KUtility::KgetEditionText (0));
    EXPECT_EQ ("Vostra Console", KUtility::KgetEditionText (2));
}

TEST_F (EditionLookups, NumbersAndRowsOutsideTheListsGiveEmptyTexts)
{
    EXPECT_TRUE (KUtility::KgetEditionText (4).isEmpty());
    EXPECT_TRUE (KUtility::KgetEditionText (-1).isEmpty());

    // 11 is one past the last edition, 10, and also what KgetEditionIDFromName gives for an
    // unknown name, so a failed search leads to empty texts.
    for (int edition : { 11, -1 })
    {
        SCOPED_TRACE (edition);
        gEditionID = edition;
        EXPECT_TRUE (KUtility::KgetEditionName().isEmpty());
        EXPECT_TRUE (KUtility::KgetEditionText (0).isEmpty());
        EXPECT_TRUE (KUtility::KgetHelpDocumentURL (edition).isEmpty());
    }
}

TEST_F (EditionLookups, EditionFromNameIsExactAndTakesTheLowestEntry)
{
    struct Case { const char* name; int edition; };
    // "kelvan" differs in case and gives 11, the number for not found. The empty name is a real
    // match: edition 9 has an empty name as well, but the lower 8 wins.
    const Case cases[] = { { "Kelvan", 0 }, { "Corvane", 1 }, { "Galen", 7 }, { "kelvan", 11 }, { "", 8 }, { "Nobody", 11 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.edition, KUtility::KgetEditionIDFromName (c.name));
    }
}

TEST_F (EditionLookups, HelpAddressJoinsBaseAndDocumentOfTheLanguage)
{
    // Editions 0 to 7 name one document in every language column; 8 to 10 have none.
    struct Case { int edition; int language; const char* address; };
    const Case cases[] = {
        { 0, 0, "https://help.kelvan.example/console/PembraConsoleHelp.pdf" },
        { 0, 5, "https://help.kelvan.example/console/PembraConsoleHelp.pdf" },
        { 1, 5, "https://help.corvane.example/CorvaneConsoleHelp.pdf" },
        { 2, 1, "https://help.altivox.example/AltivoxDesignerHelp.pdf" },
        { 3, 5, "https://help.brenna.example/BrennaConsoleHelp.pdf" },
        { 4, 2, "https://help.deltamar.example/DeltamarConsoleHelp.pdf" },
        { 5, 3, "https://help.evora.example/EvoraConsoleHelp.pdf" },
        { 6, 4, "https://help.fjordline.example/FjordlineConsoleHelp.pdf" },
        { 7, 6, "https://help.galen.example/GalenConsoleHelp.pdf" },
        { 8, 0, "" },
        { 8, 5, "" },
        { 9, 5, "" },
        { 10, 6, "" },
        // a language the columns do not hold reads the English column, never past the list
        { 3, 40, "https://help.brenna.example/BrennaConsoleHelp.pdf" },
        { 7, -1, "https://help.galen.example/GalenConsoleHelp.pdf" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("edition " + std::to_string (c.edition) + " language " + std::to_string (c.language));
        // The language comes from the settings while the edition is passed as an argument, so
        // gEditionID keeps its value from SetUp in all cases.
        KUtility::KgetSystemSettings().language = c.language;
        EXPECT_EQ (juce::String (c.address), KUtility::KgetHelpDocumentURL (c.edition));
    }
}
