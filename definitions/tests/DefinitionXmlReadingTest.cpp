/*
 * Checks how definition documents are read: attributes as numbers, flags and hex values, list
 * texts as tokens, and whole documents as text or as a file type. Most tests run a table of small
 * inputs, parse each one through a shared helper and compare the reader's result with the expected
 * value. The integer tests also capture the log, because a refused number must be reported there
 * while an accepted or clamped one must leave no line. The document lookup is state shared by the
 * whole process, so the test that installs one clears it again before it ends.
 */
#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
    // A parse failure is recorded with the parser's error text, but the null pointer is still
    // returned, because EXPECT_NE does not leave the function. Callers that go on to use the
    // element therefore assert on it first.
    std::unique_ptr<juce::XmlElement> element (const juce::String& text)
    {
        juce::String error;
        auto e = KDefinitionXml::KparseDocument (text, error);
        EXPECT_NE (nullptr, e) << error;
        return e;
    }
}

TEST (DefinitionXmlReading, IntegerAttributeIsTheLeadingDecimalNumber)
{
    // Rows that expect 0 from a text without a leading number use 5 as default, so a reader that
    // fell back to the default would be noticed.
    struct Case { const char* xml; int defaultValue; int expected; };
    // Reading skips leading blanks, takes one optional sign and stops at the first character that
    // is no digit. So "1.5" gives 1, "0x10" gives 0 because it stops at the x, and "--1" gives 0
    // because no digit follows the first sign.
    const Case cases[] = {
        { "<D V=\"42\"/>", 0, 42 },
        { "<D V=\"  42\"/>", 0, 42 },
        { "<D V=\"-7\"/>", 0, -7 },
        { "<D V=\"+8\"/>", 0, 8 },
        { "<D V=\"12abc\"/>", 0, 12 },
        { "<D V=\"1.5\"/>", 0, 1 },
        { "<D V=\"0x10\"/>", 0, 0 },
        { "<D V=\"abc\"/>", 5, 0 },    // present without digits: 0, not the default
        { "<D V=\"\"/>", 5, 0 },
        { "<D V=\"--1\"/>", 5, 0 },
        { "<D/>", 5, 5 },              // absent: the default
        { "<D v=\"3\"/>", 9, 9 },      // attribute names are matched exactly
        { "<D V=\"2147483647\"/>", 0, INT_MAX },
        { "<D V=\"-2147483648\"/>", 0, INT_MIN },
        { "<D V=\"4\" V=\"6\"/>", 0, 4 }, // the first occurrence counts
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        // The capture starts before the document is parsed, so a line logged by the parser would
        // fail the check below as well.
        KTest::KLogCapture log (1);
        const auto e = element (c.xml);
        ASSERT_NE (nullptr, e);
        EXPECT_EQ (c.expected, KDefinitionXml::KgetIntegerAttribute (*e, "V", c.defaultValue));
        // The protocol descriptions' reader reads the same numbers alike.
        EXPECT_EQ (c.expected, KDefinitionXml::KgetClampedIntegerAttribute (*e, "V", c.defaultValue));
        EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
    }
}

// The protocol descriptions hold a number beyond 32 bits at the nearest end of the range,
// without a log line.
TEST (DefinitionXmlReading, ProtocolIntegerBeyond32BitsTakesTheNearestEnd)
{
    struct Case { const char* text; int expected; };
    // The rows sit just past the ends as well as far outside. 4294967297 is 2^32 + 1 and would
    // come out as 1 if the value were cut to 32 bits; the 23-digit text is too long even for 64
    // bits, so the reader cannot simply accumulate and compare at the end.
    const Case cases[] = {
        { "99999999999", INT_MAX }, { "2147483648", INT_MAX }, { "4294967297", INT_MAX }, { "12345678901234567890123x", INT_MAX },
        { "-99999999999", INT_MIN }, { "-2147483649", INT_MIN },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        KTest::KLogCapture log (1);
        const auto e = element (juce::String ("<D V=\"") + c.text + "\"/>");
        ASSERT_NE (nullptr, e);
        // The default 5 differs from both ends of the range, so clamping cannot be confused with
        // falling back.
        EXPECT_EQ (c.expected, KDefinitionXml::KgetClampedIntegerAttribute (*e, "V", 5));
        EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
    }
}

// A number beyond 32 bits is neither clamped nor wrapped into range: the default, and the
// refused text in the log.
TEST (DefinitionXmlReading, IntegerAttributeBeyond32BitsIsTheDefault)
{
    juce::StringArray texts { "99999999999", "-99999999999", "12345678901234567890123x" };
    // Only texts that are whole numbers may join the list. Two leading minus signs are left out
    // because such a text has no leading number: it reads as 0 and not as the default.
    for (const auto& text : KTest::KhostileIntegerTexts (INT_MIN, INT_MAX))
        if (text.containsOnly ("-0123456789") && text.containsAnyOf ("0123456789") && ! text.startsWith ("--"))
            texts.add (text); // the table's whole numbers outside the range

    for (const auto& text : texts)
    {
        // The same string builds the element and the expected log line, so the log has to quote
        // the attribute's name and value just as the document has them.
        const auto attribute = "V=\"" + text + "\"";
        SCOPED_TRACE (attribute);
        KTest::KLogCapture log (1);
        const auto e = element ("<D " + attribute + "/>");
        ASSERT_NE (nullptr, e);
        EXPECT_EQ (5, KDefinitionXml::KgetIntegerAttribute (*e, "V", 5));
        EXPECT_TRUE (log.Kcontains ("Attribute " + attribute)) << log.KgetText();
    }
}

TEST (DefinitionXmlReading, FlagIsTrueOnlyForExactlyTRUE)
{
    struct Case { const char* xml; bool expected; };
    // The comparison is exact in value and in attribute name: other case, a leading blank, "1" and
    // an absent attribute all give false. A caller cannot tell an absent flag from one that is set
    // to something else.
    const Case cases[] = {
        { "<D F=\"TRUE\"/>", true },
        { "<D F=\"true\"/>", false },
        { "<D F=\"True\"/>", false },
        { "<D F=\"1\"/>", false },
        { "<D F=\" TRUE\"/>", false },
        { "<D F=\"\"/>", false },
        { "<D/>", false },
        { "<D f=\"TRUE\"/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        const auto e = element (c.xml);
        ASSERT_NE (nullptr, e);
        EXPECT_EQ (c.expected, KDefinitionXml::KgetFlagAttribute (*e, "F"));
    }
}

TEST (DefinitionXmlReading, TagNamesIgnoreCaseAndTextElementsNeverMatch)
{
    // The root's first child is the text and its second child is the element in small letters; the
    // checks below reach them by that order.
    const auto e = element ("<Definition>text<definition/></Definition>");
    ASSERT_NE (nullptr, e);
    EXPECT_TRUE (KDefinitionXml::KhasTagName (e.get(), "DEFINITION"));
    EXPECT_FALSE (KDefinitionXml::KhasTagName (e.get(), "LIBRARY"));
    EXPECT_FALSE (KDefinitionXml::KhasTagName (nullptr, "DEFINITION"));
    ASSERT_TRUE (e->getFirstChildElement()->isTextElement());
    // A JUCE text element has an empty tag name, so a plain comparison with "" would match it. The
    // reader has to rule out text elements explicitly.
    EXPECT_FALSE (KDefinitionXml::KhasTagName (e->getFirstChildElement(), ""));
    EXPECT_TRUE (KDefinitionXml::KhasTagName (e->getChildElement (1), "DEFINITION"));
}

TEST (DefinitionXmlReading, WrittenAttributeIsOneEscapedWrite)
{
    juce::MemoryOutputStream out;
    ASSERT_TRUE (KDefinitionXml::KwriteAttribute (out, "DESC", "a&b \"c\" 'd' <e>"));
    // The blank before the name belongs to the attribute's own output, so attributes can be
    // written one after another without a separator from the caller.
    EXPECT_EQ (" DESC=\"a&amp;b &quot;c&quot; &apos;d&apos; &lt;e&gt;\"", out.toString());

    // With an allowance of 0 bytes the first write already fails, and that failure must reach the
    // caller as false.
    KTest::KFailingOutputStream failing (0);
    EXPECT_FALSE (KDefinitionXml::KwriteAttribute (failing, "ID", "1"));
}

TEST (DefinitionXmlReading, HexTextTakesItsHexDigitsAndKeepsTheLow16Bits)
{
    struct Case { const char* text; int expected; };
    // The prefix needs no special handling for these results: its 0 is a leading zero and its x is
    // skipped like any other character that is no hex digit. A text without hex digits gives 0,
    // the same as an empty one.
    const Case cases[] = {
        { "0x5021", 0x5021 },
        { "5021", 0x5021 },     // a decimal-looking text is read as hexadecimal
        { "0X4001", 0x4001 },
        { "0xabCD", 0xabcd },
        { "0x 40-01", 0x4001 }, // every other character is skipped
        { "0x12345", 0x2345 },  // low 16 bits
        { "0x123456789abcdef0", 0xdef0 },
        { "", 0 },
        { "xyz", 0 },
        { "0x", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.expected, (int) KDefinitionXml::KparseHexText (c.text));
    }

    // The temporary element lives until the end of the full expression, so dereferencing it inside
    // the call is valid.
    EXPECT_EQ (0x5021, (int) KDefinitionXml::KgetHexAttribute (*element ("<D BOOT_ID=\"0x5021\"/>"), "BOOT_ID"));
    EXPECT_EQ (0, (int) KDefinitionXml::KgetHexAttribute (*element ("<D/>"), "BOOT_ID"));
}

TEST (DefinitionXmlReading, UInt16AttributeKeepsTheLow16Bits)
{
    struct Case { const char* xml; int expected; };
    // The number is read as a plain integer first and then cut to 16 bits. 65537 is 0x10001 and
    // leaves 1, while -1 has all bits set and leaves 65535. Nothing is clamped, and absent or
    // unreadable values give 0.
    const Case cases[] = {
        { "<D V=\"65535\"/>", 65535 },
        { "<D V=\"65536\"/>", 0 },
        { "<D V=\"65537\"/>", 1 },
        { "<D V=\"-1\"/>", 65535 },
        { "<D V=\"x\"/>", 0 },
        { "<D/>", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        EXPECT_EQ (c.expected, (int) KDefinitionXml::KgetUInt16Attribute (*element (c.xml), "V"));
    }
}

TEST (DefinitionXmlReading, ListTextIsCutAtEverySeparator)
{
    struct Case { const char* text; bool quotes; juce::StringArray expected; };
    // A text with n separators outside quotes gives n + 1 tokens, empty ones included: " " gives
    // two and "A\tB\r\nC" gives four. The empty text is the exception and gives none. With quotes
    // honoured, a blank between them does not cut, and the quote characters stay in the token.
    const Case cases[] = {
        { "A B", false, { "A", "B" } },
        { "A\tB\r\nC", false, { "A", "B", "", "C" } },  // CR LF are two separators
        { "A  B", false, { "A", "", "B" } },
        { " A ", false, { "", "A", "" } },
        { "", false, {} },
        { " ", false, { "", "" } },
        { "\"Model A\" B", true, { "\"Model A\"", "B" } },
        { "\"Model A\" B", false, { "\"Model", "A\"", "B" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.expected, KDefinitionXml::KsplitListText (c.text, c.quotes));
    }
}

TEST (DefinitionXmlReading, IntegerListReadsEveryTokenEmptyOnesAsZero)
{
    struct Case { const char* text; juce::Array<int> expected; };
    // Empty tokens are kept as 0 so that later numbers hold their position: in "600002  600003"
    // the second number stays at index 2. A trailing blank therefore adds a fourth entry to "0 1 2
    // ".
    const Case cases[] = {
        { "0 1 2", { 0, 1, 2 } },
        { "0 1 2 ", { 0, 1, 2, 0 } },
        { "600002  600003", { 600002, 0, 600003 } },
        { "7x -3 abc", { 7, -3, 0 } },
        { "", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.expected, KDefinitionXml::KsplitIntegerList (c.text));
    }
}

TEST (DefinitionXmlReading, HexByteListReadsEveryTokenEmptyOnesAsZero)
{
    using Bytes = std::vector<juce::uint8>;
    struct Case { const char* text; Bytes expected; };
    // The tokens are cut as in the other lists, then each is read as hex and reduced to one byte:
    // "1ff" is 0x1ff and leaves 0xff. A single blank separates two empty tokens and so gives two
    // zero bytes.
    const Case cases[] = {
        { "02 0d", { 0x02, 0x0d } },
        { "1ff  2", { 0xff, 0x00, 0x02 } },   // low 8 bits; two blanks hold an empty token
        { "0x1A g7", { 0x1a, 0x07 } },        // characters that are no hex digit are skipped
        { " ", { 0x00, 0x00 } },
        { "", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.expected, KDefinitionXml::KsplitHexByteList (c.text));
    }
}

TEST (DefinitionDocumentSource, TextEndsAtTheZeroByteOrTheSize)
{
    // The arrays are static, so the lambda below can use them without capturing them and the bytes
    // it hands out stay valid for as long as the lookup is installed.
    static const char withZero[] = { '<', 'A', '/', '>', 0, '<', 'B', '/', '>' };
    static const char withoutZero[] = { '<', 'A', '/', '>', '<', 'B' };
    // The byte 0xE9 followed by a quote is not valid UTF-8. The expected text holds the character
    // U+00E9, so such bytes have to be read as Latin-1.
    static const char latin1[] = { '<', 'A', ' ', 'N', '=', '"', (char) 0xE9, '"', '/', '>', 0 };

    KUtility::KsetDefinitionDocumentLookup ([] (const char* name) -> KDefinitionDocumentBytes
    {
        const juce::String n (name);
        if (n == "zero")       return { withZero, sizeof (withZero) };
        // The size given is 4 although the array holds 6 bytes, so reading past it would bring
        // "<B" into the text.
        if (n == "sized")      return { withoutZero, 4 };
        if (n == "latin1")     return { latin1, sizeof (latin1) };
        if (n == "empty")      return { withZero, 0 };
        return {};
    });

    EXPECT_EQ ("<A/>", KUtility::KgetDefinitionDocumentText ("zero"));
    EXPECT_EQ ("<A/>", KUtility::KgetDefinitionDocumentText ("sized"));
    EXPECT_EQ (juce::String ("<A N=\"") + juce::String::charToString (0xE9) + "\"/>",
               KUtility::KgetDefinitionDocumentText ("latin1"));
    EXPECT_EQ ("", KUtility::KgetDefinitionDocumentText ("empty"));
    EXPECT_EQ ("", KUtility::KgetDefinitionDocumentText ("unknown"));
    EXPECT_EQ ("", KUtility::KgetDefinitionDocumentText (nullptr));

    // Removing the lookup keeps later tests from seeing these documents. A name that was found
    // before must now give the empty text, like an unknown one.
    KUtility::KsetDefinitionDocumentLookup ({});
    EXPECT_EQ ("", KUtility::KgetDefinitionDocumentText ("zero"));
}

TEST (DefinitionDocumentSource, UserFileTypeComesFromTheFirstKelvanHeader)
{
    KTest::KTemporaryFolder folder;
    const auto& dir = folder.KgetFolder();

    struct Case { const char* label; const char* content; int expected; };
    // The type is taken only from a header below a KELVAN root, in a document that parses;
    // otherwise the result is 0. Tag names ignore case, but the console name does not: a name that
    // is given and matches neither accepted spelling turns type 4 into 99, while a missing name is
    // accepted.
    const Case cases[] = {
        { "type 4", "<?xml version=\"1.0\"?>\r\n<KELVAN><KELVAN_HEADER XML_TYPE=\"4\" XML_MOD_TIME=\"x\"/></KELVAN>", 4 },
        { "type 1", "<KELVAN><KELVAN_HEADER XML_TYPE=\"1\"/></KELVAN>", 1 },
        { "names in other case", "<kelvan><Kelvan_Header XML_TYPE=\"4\"/></kelvan>", 4 },
        { "header not first child", "<KELVAN><LIBRARY/><KELVAN_HEADER XML_TYPE=\"4\"/></KELVAN>", 4 },
        { "two headers", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/><KELVAN_HEADER XML_TYPE=\"1\"/></KELVAN>", 4 },
        { "no header", "<KELVAN><LIBRARY/></KELVAN>", 0 },
        { "type missing", "<KELVAN><KELVAN_HEADER/></KELVAN>", 0 },
        { "type not a number", "<KELVAN><KELVAN_HEADER XML_TYPE=\"four\"/></KELVAN>", 0 },
        { "other root", "<PROJECT><KELVAN_HEADER XML_TYPE=\"4\"/></PROJECT>", 0 },
        { "not XML", "this is not a document", 0 },
        { "unterminated", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/>", 0 },
        { "empty file", "", 0 },
        { "this console", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"PembraConsole\"/></KELVAN>", 4 },
        { "other console of the family", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"CalConsole\"/></KELVAN>", 4 },
        { "console name in other case", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"pembraconsole\"/></KELVAN>", 99 },
        { "foreign application", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"Other\"/></KELVAN>", 99 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = dir.getChildFile ("file.xml");
        // Each case overwrites the same file, so a failed write has to end the test: the next read
        // would see the previous case's content.
        ASSERT_TRUE (file.replaceWithText (c.content));
        EXPECT_EQ (c.expected, KUtility::KreadDefinitionFileXMLType (file));
    }

    // A missing file, a folder and an empty path give 0 like a file without a type.
    EXPECT_EQ (0, KUtility::KreadDefinitionFileXMLType (dir.getChildFile ("missing.xml")));
    EXPECT_EQ (0, KUtility::KreadDefinitionFileXMLType (dir));
    EXPECT_EQ (0, KUtility::KreadDefinitionFileXMLType (juce::File()));
}
