/*
 * Feeds made-up statistics to Klayout and measures the list of texts it returns, without showing a
 * component. statisticOf turns a screen width and a set of counters into the input, and each text
 * comes back with its kind, bounds and font height. The first test crosses languages, widths and
 * counter sets and holds the texts against the section and one another; the second pins the
 * wording and place of the shares for one known input. Text widths depend on the language, so
 * Klayout has to run while the scoped language is in force.
 */
#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KProcessState.h"
#include "ui/setup/KNetworkStatisticLayout.h"

#include <gtest/gtest.h>

// The texts of the UDP statistic stand whole, each in a box as wide as its text, none over
// another and all inside the "Connectivity Test" section, at every width of the setup dialog
// and in the longer languages: before, the shares above neighbouring bars were cut to "80..."
// and "91...", and the column labels "1000" and "2000" ran into each other.

namespace
{
    using namespace KNetworkStatisticLayout;

    constexpr int kSectionTop = 200;

    /** The statistic of a screen of the width, as the network setup screen lays it out. */
    KInput statisticOf (int screenWidth, std::array<juce::uint32, kNumColumns> counters, juce::uint32 sent, juce::uint32 failed)
    {
        // These numbers have to agree with the section rectangle of the first test, which starts
        // at kSectionTop and is 240 high. The box runs from y 310 to 410, the counts row ends at
        // 310 where the box begins, and the bottom limit 438 stays inside the frame, whose inner
        // edge is at 439.
        KInput input;
        input.box = { 215, kSectionTop + 110, screenWidth - 295, 100 };
        input.countsRow = { 215, kSectionTop + 85, screenWidth - 270, 25 };
        input.captionLeft = 55;
        input.bottomLimit = kSectionTop + 238;
        input.counters = counters;
        input.sent = sent;
        input.failed = failed;
        return input;
    }

    juce::String describe (const KText& text)
    {
        return "'" + text.text + "' at " + text.bounds.toString() + " in " + juce::String (text.fontHeight);
    }
}

TEST (NetworkStatisticLayout, EveryTextIsWholeAndFreeInEveryLanguageAndWidth)
{
    KTest::KScopedProcessStateReset reset;
    struct Counters
    {
        const char* what;
        std::array<juce::uint32, kNumColumns> counters;
        juce::uint32 sent;
        juce::uint32 failed;
        int shares;
    };
    // In each case the counters add up to sent and the last counter equals failed, as in 91 + 9 =
    // 100 with 9 failed. The final number is the count of non-zero columns, since an empty column
    // gets no share. The long run has a column of 200 in 123456, about 0.2 %, which must still
    // show one.
    const Counters counterCases[] = {
        { "nothing sent yet", {}, 0, 0, 0 },
        { "80 and 20 in neighbouring columns", { 80, 20 }, 100, 0, 2 },
        { "91 and 9 in the slowest columns", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 91, 9 }, 100, 9, 2 },
        { "the same share in every column", { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 }, 91, 7, 13 },
        { "every message failed", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3 }, 3, 3, 1 },
        { "a long run", { 40000, 30000, 20000, 12000, 9000, 5000, 3000, 2000, 1000, 500, 300, 200, 456 }, 123456, 456, 13 },
    };
    struct Language { int language; const char* name; };
    const Language languages[] = { { 0, "English" }, { 3, "German" }, { 1, "Simplified Chinese" }, { 5, "French" } };
    // The narrowest screen is the hard case: its box is 480 - 295 = 185 wide, which leaves only 14
    // for each of the 13 columns.
    const int widths[] = { 480, 576, 976, 1576 };

    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.name);
        KTest::KScopedInterfaceLanguage inLanguage (language.language);
        for (const int width : widths)
        {
            SCOPED_TRACE (testing::Message() << "screen " << width << " wide");
            const juce::Rectangle<int> section (50, kSectionTop, width - 100, 240);
            for (const auto& c : counterCases)
            {
                SCOPED_TRACE (c.what);
                const auto texts = Klayout (statisticOf (width, c.counters, c.sent, c.failed));

                int shares = 0, columnLabels = 0;
                for (size_t i = 0; i < texts.size(); ++i)
                {
                    const auto& text = texts[i];
                    SCOPED_TRACE (describe (text).toStdString());
                    EXPECT_LE (KgetTextWidth (text.text, text.fontHeight), text.bounds.getWidth()) << "the whole text fits its box";
                    EXPECT_GE (text.fontHeight, 9.0f);
                    EXPECT_FALSE (text.text.containsChar (0x2026) || text.text.endsWith ("..."));
                    EXPECT_TRUE (section.reduced (1).contains (text.bounds)) << "inside the section's frame";
                    // Starting at i + 1 compares each pair once and never a text with itself.
                    for (size_t j = i + 1; j < texts.size(); ++j)
                        EXPECT_FALSE (text.bounds.intersects (texts[j].bounds)) << "meets " << describe (texts[j]);
                    shares += text.kind == KTextKind::share ? 1 : 0;
                    columnLabels += text.kind == KTextKind::columnLabel ? 1 : 0;
                }
                EXPECT_EQ (c.shares, shares);
                EXPECT_EQ (kNumColumns, columnLabels);
            }
        }
    }
}

TEST (NetworkStatisticLayout, SharesAreWholePercentsWithOneDecimalAboveTheirBars)
{
    KTest::KScopedProcessStateReset reset;
    // Of 200 messages, 50 make 25.0% and 150 make 75.0%. The box is 976 - 295 = 681 wide, so a
    // column takes 52 and column 2 has its centre at 215 + 104 + 26 = 345.
    const auto input = statisticOf (976, { 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 150 }, 200, 150);
    const int columnWidth = input.box.getWidth() / kNumColumns;
    juce::StringArray shares;
    for (const auto& text : Klayout (input))
    {
        if (text.kind != KTextKind::share)
            continue;
        shares.add (juce::String (text.column) + " " + text.text);
        // Over its own column, and on its bar (a bar 24 high for 25 %) where the column has room.
        EXPECT_EQ (input.box.getX() + text.column * columnWidth + columnWidth / 2, text.bounds.getCentreX());
        if (text.column == 2)
        {
            EXPECT_EQ (input.box.getBottom() - 24, text.bounds.getBottom());
        }
        else
        {
            EXPECT_GE (text.bounds.getY(), input.box.getY()) << "a bar that nearly fills the box carries its share inside";
        }
    }
    EXPECT_EQ (juce::StringArray ({ "2 25.0%", "12 75.0%" }), shares);
}
