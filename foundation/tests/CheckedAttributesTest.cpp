/*
 * Checks how XML attributes are read as range-limited integers, as unsigned 64-bit values and as
 * texts of limited length. The table rows follow one path: the text is set on a new element, read
 * back through a KUtility function and compared with the expected value. Where messages matter, a
 * KLogCapture made for the row shows that a refused or cut text logs one line and an accepted one
 * logs nothing. The defaults 7, 5 and 9 in the integer tables equal no accepted value there, so a
 * fallback cannot pass for a parsed number.
 */
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // One attribute text and its outcome. The value counts only when valid is true; for a refused
    // text the test expects the default 7 and ignores it.
    struct HostileCase
    {
        const char* text;
        bool valid;
        juce::int64 value;
    };

    // Read into a 16-bit unsigned range with default 7.
    const HostileCase kUInt16Cases[] = {
        { "0", true, 0 },
        { "65535", true, 65535 },
        { "  42 ", false, 0 },                  // only what the writers write
        { "+42", false, 0 },
        { "-0", true, 0 },
        { "65536", false, 0 },                  // one past the type: would wrap to 0
        { "65537", false, 0 },                  // would wrap to component 1
        { "-1", false, 0 },                     // would wrap to 65535
        { "4294967297", false, 0 },             // wraps to 1 in 32 bits as well
        { "99999999999999999999999", false, 0 }, // beyond 64 bits
        { "", false, 0 },
        { " ", false, 0 },
        { "-", false, 0 },
        { "abc", false, 0 },
        { "12abc", false, 0 },
        { "1.5", false, 0 },
        { "0x10", false, 0 },
        { "1 2", false, 0 },
        { "--1", false, 0 },
    };
}

TEST (CheckedAttributes, HostileTextsFallBackToTheDefaultAndAreLogged)
{
    for (const auto& c : kUInt16Cases)
    {
        // The quotes keep the empty and the blank text apart in a failure message.
        SCOPED_TRACE (juce::String ("\"") + c.text + "\"");
        // A new capture for each row, because the message list is compared as a whole and must not
        // hold lines of earlier rows.
        KTest::KLogCapture capture (K_LOG_ERROR);
        juce::XmlElement element ("COMPONENT");
        element.setAttribute ("COMP_ID", c.text);

        const auto read = KUtility::KreadIntAttribute<juce::uint16> (element, "COMP_ID", 7);

        // The result is widened to 64 bits so that both sides compare as the same signed type. For
        // "65536" a wrapped read would give 0 here, while the refusal gives 7.
        EXPECT_EQ (c.valid ? c.value : 7, (juce::int64) read);
        // A refusal has to leave exactly one line that names the attribute, its text, the element,
        // the range and the default used. A change to that wording has to be made here as well.
        if (c.valid)
            EXPECT_TRUE (capture.KgetMessages().isEmpty()) << capture.KgetText();
        else
            EXPECT_EQ ((juce::StringArray { "Attribute COMP_ID=\"" + juce::String (c.text) + "\" of COMPONENT is no number in 0..65535; 7 used" }),
                       capture.KgetMessages());
    }
}

TEST (CheckedAttributes, MissingAttributeIsTheDefaultWithoutALogLine)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    const juce::XmlElement element ("LINK");
    // An absent attribute is not an error, unlike one that is present but empty: the "" row above
    // expects a log line, this read expects none.
    EXPECT_EQ (-1, KUtility::KreadIntAttribute (element, "DISPLAY_ORDER", -1));
    EXPECT_EQ (0u, KUtility::KreadIntAttribute<juce::uint32> (element, "SIZE", 0u));
    EXPECT_TRUE (capture.KgetMessages().isEmpty());
}

TEST (CheckedAttributes, TypeRangesAndExplicitRangesAreBothEnforced)
{
    // The bounds min and max are inclusive. An expected value of 5 means that the text was
    // refused, since 5 is the default passed to the read below.
    struct Case { const char* text; juce::int64 min, max, expected; };
    const Case cases[] = {
        // the whole 64-bit span parses; anything past it does not
        { "9223372036854775807", std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::max() },
        { "-9223372036854775808", std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min() },
        { "9223372036854775808", std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max(), 5 },
        { "-9223372036854775809", std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max(), 5 },
        { "10", 0, 10, 10 },
        { "11", 0, 10, 5 },
        { "-1", 0, 10, 5 },
    };

    // Only the returned values are checked in this test, not the lines that the refusals log.
    KTest::KLogCapture capture (K_LOG_NONE);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::XmlElement element ("E");
        element.setAttribute ("N", c.text);
        // With the range 0 to 10, "10" comes back as 10, while "11" and "-1" both give the default
        // 5 although they fit the 64-bit type.
        EXPECT_EQ (c.expected, KUtility::KreadCheckedIntAttribute (element, "N", 5, c.min, c.max));
    }

    // Unsigned 32-bit sizes keep values above the signed range that a plain int read wraps.
    juce::XmlElement element ("DEVICE");
    element.setAttribute ("NETLIST_SIZE", "4000000000");
    EXPECT_EQ (4000000000u, KUtility::KreadIntAttribute<juce::uint32> (element, "NETLIST_SIZE", 0u));
    // Setting an attribute again replaces its value, so the element can be reused. This text is
    // 2^32, one past the largest unsigned 32-bit number.
    element.setAttribute ("NETLIST_SIZE", "4294967296");
    EXPECT_EQ (0u, KUtility::KreadIntAttribute<juce::uint32> (element, "NETLIST_SIZE", 0u));
    element.setAttribute ("INT", "2147483648");
    // One past the largest int, 2147483647. A wrapped read would give -2147483648, so the 3 shows
    // that the default was taken.
    EXPECT_EQ (3, KUtility::KreadIntAttribute (element, "INT", 3));
}

TEST (CheckedAttributes, UnsignedSixtyFourBitReadKeepsTheTopBitAndRefusesTheRest)
{
    struct Case { const char* text; bool valid; juce::uint64 value; };
    const Case cases[] = {
        { "0", true, 0 },
        { "2272611484757", true, 0x021122334455ull },
        { "9223372036854775808", true, 0x8000000000000000ull },  // a signed read would stop at 2^63 - 1
        { "18446744073709551615", true, 0xFFFFFFFFFFFFFFFFull },
        { "18446744073709551616", false, 0 },                      // one past 64 bits
        { "99999999999999999999999", false, 0 },
        { "-1", false, 0 },                                         // would wrap to the largest ID
        { "+7", false, 0 },
        { "  42", false, 0 },
        { "12abc", false, 0 },
        { "", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.text + "\"");
        KTest::KLogCapture capture (K_LOG_ERROR);
        juce::XmlElement element ("DEVICE");
        element.setAttribute ("ID", c.text);

        // Row "9223372036854775808" has to come back as 2^63 itself, and "18446744073709551616" as
        // the default 9 rather than as 0, its value after a wrap.
        EXPECT_EQ (c.valid ? c.value : 9u, KUtility::KreadUInt64Attribute (element, "ID", 9));
        if (c.valid)
            EXPECT_TRUE (capture.KgetMessages().isEmpty()) << capture.KgetText();
        else
            EXPECT_EQ ((juce::StringArray { "Attribute ID=\"" + juce::String (c.text)
                                            + "\" of DEVICE is no number in 0..18446744073709551615; 9 used" }),
                       capture.KgetMessages());
    }

    // The captures of the loop are gone by now, so this one covers only the read of an absent
    // attribute, which gives its default 5 silently.
    KTest::KLogCapture capture (K_LOG_ERROR);
    EXPECT_EQ (5u, KUtility::KreadUInt64Attribute (juce::XmlElement ("DEVICE"), "ID", 5));
    EXPECT_TRUE (capture.KgetMessages().isEmpty());
}

TEST (CheckedAttributes, LineTextsAreCutAtTheBoundWithOneLine)
{
    // The limit counts characters, not bytes: the row of wide characters at the bound takes three
    // times as many bytes in UTF-8 and is still kept whole.
    const int bound = KUtility::kMaxLineTextLength;
    const auto wide = juce::String::charToString ((juce::juce_wchar) 0x4e2d); // three bytes in UTF-8

    struct Case
    {
        const char* name;
        juce::String text;
        juce::String expected;
        bool logged;
    };
    // The last row repeats a five-character text to 1000000 characters. Its expected text, bound /
    // 5 whole repeats and one "H", has the length of the bound only if the bound leaves a
    // remainder of 1 when divided by 5, so a new kMaxLineTextLength may need a new expectation
    // here.
    const Case cases[] = {
        { "short", "Hall Processor", "Hall Processor", false },
        { "at the bound", juce::String::repeatedString ("a", bound), juce::String::repeatedString ("a", bound), false },
        { "wide characters at the bound", juce::String::repeatedString (wide, bound), juce::String::repeatedString (wide, bound), false },
        { "one past", juce::String::repeatedString ("a", bound + 1), juce::String::repeatedString ("a", bound), true },
        { "wide characters past", juce::String::repeatedString (wide, bound + 7), juce::String::repeatedString (wide, bound), true },
        { "far past", juce::String::repeatedString ("Hall ", 200000), juce::String::repeatedString ("Hall ", bound / 5) + "H", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KLogCapture capture (K_LOG_ERROR);
        juce::XmlElement element ("CALCONSOLE_DEVICE");
        element.setAttribute ("NAME", c.text);

        EXPECT_EQ (c.expected, KUtility::KreadLineTextAttribute (element, "NAME"));
        // The line gives the length before the cut and the bound, but not the text itself, so a
        // huge attribute does not fill the log.
        if (c.logged)
            EXPECT_EQ ((juce::StringArray { "Attribute NAME of CALCONSOLE_DEVICE holds " + juce::String (c.text.length())
                                            + " characters; cut to " + juce::String (bound) }),
                       capture.KgetMessages());
        else
            EXPECT_TRUE (capture.KgetMessages().isEmpty()) << capture.KgetText();
    }

    KTest::KLogCapture capture (K_LOG_ERROR);
    const juce::XmlElement empty ("COMPONENT");
    // An absent text gives the caller's default, or an empty text if none is passed, and logs
    // nothing in either case.
    EXPECT_EQ ("Untitled", KUtility::KreadLineTextAttribute (empty, "NAME", "Untitled"));
    EXPECT_EQ ("", KUtility::KreadLineTextAttribute (empty, "NAME"));
    EXPECT_TRUE (capture.KgetMessages().isEmpty());
}
