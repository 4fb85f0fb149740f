/*
 * Checks the table of colour names and the lookup from a name to an ARGB value. The names from
 * KgetColourNames are fed one by one into KgetColourFromName, so the value check follows the table
 * without a list of its own. The first two entries are not CSS names, which is why the loops over
 * order and values leave them out. A name that is not found gives opaque white, the same value as
 * "white" itself, so the result alone does not tell the two apart.
 */
#include "foundation/KColourNames.h"
#include "tests/support/KGTestJuce.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

TEST (ColourNames, TableHas140NamesInCssOrderWithGreyForms)
{
    const auto& names = KUtility::KgetColourNames();
    ASSERT_EQ (140, names.size());
    EXPECT_EQ ("DEFAULT", names[0]);
    EXPECT_EQ ("TransparentBlack", names[1]);
    EXPECT_EQ ("AliceBlue", names[2]);
    EXPECT_EQ ("LightGoldenRodYellow", names[67]);
    EXPECT_EQ ("YellowGreen", names[139]);

    // From position 2 on the names sort as their CSS "gray" forms would.
    for (int i = 3; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i].toStdString());
        // The spelling matters for the order: "lightgrey" sorts after "lightgreen", but
        // "lightgray" before it.
        const auto previous = names[i - 1].replace ("Grey", "Gray").toLowerCase();
        const auto current = names[i].replace ("Grey", "Gray").toLowerCase();
        // Strictly less, so a name entered twice fails too.
        EXPECT_LT (previous.compare (current), 0);
        EXPECT_FALSE (names[i].containsIgnoreCase ("gray"));
    }
}

TEST (ColourNames, ValuesAreTheCssValuesFullyOpaque)
{
    // The framework's own colour list is an independent copy of the CSS values; its
    // "darkgrey" is the one entry it defines differently.
    const auto& names = KUtility::KgetColourNames();
    for (int i = 2; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i].toStdString());
        // The lookup returns a signed int. Without the cast the shift would carry the sign along
        // and give -1 instead of 0xFF.
        const auto value = (juce::uint32) KUtility::KgetColourFromName (names[i]);
        EXPECT_EQ (0xFFu, value >> 24);

        if (names[i] != "DarkGrey")
        {
            // A name the framework does not know gives transparent black, which no opaque table
            // value can equal, so it fails here.
            EXPECT_EQ (juce::Colours::findColourForName (names[i], juce::Colours::transparentBlack).getARGB(), value);
        }
    }

    EXPECT_EQ ((int) 0xFFA9A9A9, KUtility::KgetColourFromName ("DarkGrey"));
}

TEST (ColourNames, LookupIgnoresCaseButNotBlanks)
{
    struct Case { const char* name; juce::uint32 expected; };
    const Case cases[] = {
        { "AliceBlue", 0xFFF0F8FF },
        { "aliceblue", 0xFFF0F8FF },
        { "ALICEBLUE", 0xFFF0F8FF },
        { "Black", 0xFF000000 },
        { "white", 0xFFFFFFFF },
        { "DEFAULT", 0xFFFFFFFF },
        { "default", 0xFFFFFFFF },
        { "dEfAuLt", 0xFFFFFFFF },
        { "TransparentBlack", 0xFFFFFFFF },
        { "transparentblack", 0xFFFFFFFF },
        { "Aqua", 0xFF00FFFF },
        { "cyan", 0xFF00FFFF },
        { "Fuchsia", 0xFFFF00FF },
        { "MAGENTA", 0xFFFF00FF },
        { "darkslategrey", 0xFF2F4F4F },
        { "Red", 0xFFFF0000 },
        // absent names and texts that are not trimmed
        { "Gray", 0xFFFFFFFF },
        { "DarkGray", 0xFFFFFFFF },
        { "GhostWhite", 0xFFFFFFFF },
        { "Moccasin", 0xFFFFFFFF },
        { "RebeccaPurple", 0xFFFFFFFF },
        { "", 0xFFFFFFFF },
        { " Red", 0xFFFFFFFF },
        { "Red ", 0xFFFFFFFF },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ ((int) c.expected, KUtility::KgetColourFromName (c.name));
    }

    // -1 is 0xFFFFFFFF read as a signed int; without its alpha byte it is 0xFFFFFF.
    EXPECT_EQ (-1, KUtility::KgetColourFromName ("NoSuchColour"));
    EXPECT_EQ (0xFFFFFF, KUtility::KgetColourFromName ("NoSuchColour") & 0xFFFFFF);
}
