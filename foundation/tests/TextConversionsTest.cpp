/*
 * Checks the text helpers of KUtility by fixed input and expected output: escaping, hex and
 * printable dumps, input validators, fixed-size byte fields, and conversion between juce::var
 * values and text. Most tests walk a local table of cases and name the current one with
 * SCOPED_TRACE, so a failure shows which input broke. The expected values also fix the results for
 * empty, null, oversized and malformed input, which callers of the helpers can see. Each test
 * builds its own data, so the tests can run in any order.
 */
#include "foundation/KTextConversions.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Builds a block from plain ints, so that a case can list values such as 0xff without casts.
    // Bits above the low eight of a value are dropped without notice.
    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
            block.append (&v, 1); // little-endian: the low byte
        return block;
    }


    // Both strings hold raw UTF-8 bytes, so the loops pass them through KTest::utf8 before use
    // instead of relying on the plain char constructor of juce::String, which expects ASCII.
    struct TextCase
    {
        const char* in;
        const char* out;
    };
}

TEST (TextConversions, WriteStringToStreamWritesExactlyTheUtf8Bytes)
{
    juce::MemoryOutputStream out;
    ASSERT_TRUE (KUtility::KwriteStringToStream (out, KTest::utf8 ("a\xc3\xa9\n")));
    // Four bytes are one for the letter, two for the accented character and one for the line feed:
    // no byte order mark, no terminator, no added carriage return. The size is asserted first so
    // that the comparison below can't read past a shorter buffer.
    ASSERT_EQ (4u, out.getDataSize());
    EXPECT_EQ (0, std::memcmp (out.getData(), "a\xc3\xa9\n", 4));

    // A stream that refuses the write has to show up as a false result, the only sign the caller
    // gets here that the text was lost.
    KTest::KFailingOutputStream failing;
    EXPECT_FALSE (KUtility::KwriteStringToStream (failing, "x"));
}

TEST (TextConversions, XmlEscapingReplacesFiveCharactersAmpersandFirst)
{
    // The "&lt;" case shows that existing entities are not recognised: its ampersand is escaped
    // again, so escaping a text twice changes it twice. Replacing the ampersand last would break
    // the plain "<" case, turning it into "&amp;lt;". Line ends, tabs and multi-byte characters
    // pass through as they are.
    const TextCase cases[] = {
        { "plain text", "plain text" },
        { "a & b", "a &amp; b" },
        { "\"q\" 'a' <t>", "&quot;q&quot; &apos;a&apos; &lt;t&gt;" },
        { "&lt;", "&amp;lt;" },
        { "line\nfeed\ttab\r", "line\nfeed\ttab\r" },
        { "\xe4\xb8\xad&", "\xe4\xb8\xad&amp;" },
        { "<<\xf0\x9f\x8e\xb5>>&&''\"\"", "&lt;&lt;\xf0\x9f\x8e\xb5&gt;&gt;&amp;&amp;&apos;&apos;&quot;&quot;" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        EXPECT_EQ (KTest::utf8 (c.out), KUtility::KescapeXMLText (KTest::utf8 (c.in)));
    }
}

TEST (TextConversions, Unquoting)
{
    // Two steps are pinned. Enclosing quotes go only as a pair, so a lone leading quote before
    // other text stays, while a text that is just one quote becomes empty. Backslash-quote becomes
    // a quote even without enclosing quotes, and other backslashes stay. In the last case the
    // outer pair goes first, leaving x, backslash, quote, which then becomes x and a quote.
    const TextCase cases[] = {
        { "\"", "" },
        { "\"\"", "" },
        { "\"abc\"", "abc" },
        { "\"abc", "\"abc" },
        { "\"a\\\"b", "\"a\"b" },
        { "say \\\"hi\\\"", "say \"hi\"" },
        { "back\\slash", "back\\slash" },
        { "\"x\\\"\"", "x\"" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        EXPECT_EQ (KTest::utf8 (c.out), KUtility::KunquoteText (KTest::utf8 (c.in)));
    }
}

TEST (TextConversions, Replacements)
{
    // Only the line feed turns into a space; the carriage return before it stays in the text.
    EXPECT_EQ ("a\r b\r c", KUtility::KreplaceNewLinesWithSpaces ("a\r\nb\r\nc"));
    // Each space gets its own underscore, so two in a row give two and the length is kept.
    EXPECT_EQ ("a_b__c", KUtility::KreplaceSpacesWithUnderscores ("a b  c"));
    // A carriage return becomes the two characters backslash and r, while a line feed is left
    // alone. The reverse call below likewise ignores a written backslash-n.
    EXPECT_EQ ("a\\rb\n", KUtility::KescapeCarriageReturns ("a\rb\n"));
    EXPECT_EQ ("a\rb\\n", KUtility::KunescapeCarriageReturns ("a\\rb\\n"));
    EXPECT_EQ ("x\ry", KUtility::KunescapeCarriageReturns (KUtility::KescapeCarriageReturns ("x\ry")));
}

TEST (TextConversions, HexDumps)
{
    // 0x0a needs its leading zero in the dump, and 0x00 in the middle shows that the count, not a
    // zero byte, ends it.
    const juce::uint8 data[] = { 0x0a, 0xff, 0x00, 0x7b };

    EXPECT_EQ ("0a ff 00 7b", KUtility::KconvertBytesToHexText (data, 4));
    EXPECT_EQ ("0a", KUtility::KconvertBytesToHexText (data, 1));
    // A zero count, a negative count and a null pointer all give empty text, so callers of this
    // function need not check for them first.
    EXPECT_EQ ("", KUtility::KconvertBytesToHexText (data, 0));
    EXPECT_EQ ("", KUtility::KconvertBytesToHexText (data, -3));
    EXPECT_EQ ("", KUtility::KconvertBytesToHexText (nullptr, 4));

    EXPECT_EQ ("0a ff 00 7b", KUtility::KconvertRawBytesToHexText (data, 4));
    EXPECT_EQ ("", KUtility::KconvertRawBytesToHexText (data, 0));

    EXPECT_EQ ("0a ff 00 7b", KUtility::KconvertMemoryBlockToHexText (juce::MemoryBlock (data, 4)));
    EXPECT_EQ ("", KUtility::KconvertMemoryBlockToHexText ({}));

    // The dump shows the UTF-8 bytes and not the code points: two characters give three bytes, 41
    // and then c3 a9.
    EXPECT_EQ ("41 c3 a9", KUtility::KconvertStringToHexText (KTest::utf8 ("A\xc3\xa9")));
    EXPECT_EQ ("", KUtility::KconvertStringToHexText ({}));
}

TEST (TextConversions, PrintableText)
{
    // Six bytes give five characters because 0x00 is dropped rather than replaced. Positions in
    // the result therefore don't match byte offsets once a zero byte has occurred.
    const auto text = KUtility::KconvertBytesToPrintableText (bytes ({ 0x41, 0x00, 0x42, 0x0d, 0x80, 0x7f }));
    ASSERT_EQ (5, text.length());
    EXPECT_EQ ("AB..", text.substring (0, 4));
    // 0x7f is kept as it is, like 0x01 below; the bytes shown as dots in this test are 0x0a, 0x0d,
    // 0x80 and 0xff.
    EXPECT_EQ ((juce::juce_wchar) 0x7f, text[4]);
    EXPECT_EQ ("..\x01", KUtility::KconvertBytesToPrintableText (bytes ({ 0x0a, 0xff, 0x01 })));
}

TEST (TextConversions, TracePointHasNoEffect)
{
    const juce::uint8 data[] = { 1, 2 };
    juce::String prefix ("keep");
    // In spite of its name the call adds nothing: the text passed in must read the same
    // afterwards.
    KUtility::KappendHexBytesToText (data, 2, prefix);
    EXPECT_EQ ("keep", prefix);
}

TEST (TextConversions, NumericValidators)
{
    // A true result doesn't promise a number. A lone "-" passes both checks, and "." and "-." pass
    // the decimal one, so a caller still has to cope with text that has no digit. A minus may
    // stand only in front, one point at most is allowed, and plus signs, exponents and blanks are
    // refused.
    struct Case { const char* text; bool integer; bool decimal; };
    const Case cases[] = {
        { "", false, false },    { "0", true, true },       { "-12", true, true },
        { "-", true, true },     { "1-2", false, false },   { "--1", false, false },
        { "+1", false, false },  { ".", false, true },      { "-.", false, true },
        { "1.5", false, true },  { "1.5.2", false, false }, { "1e5", false, false },
        { " 1", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.integer, KUtility::KisValidIntegerText (c.text));
        EXPECT_EQ (c.decimal, KUtility::KisValidDecimalText (c.text));
    }
}

TEST (TextConversions, HexAndDigitValidators)
{
    // The two checks treat empty text in opposite ways: it is no valid hex text, yet it passes as
    // four-digit text. Otherwise the latter wants exactly four decimal digits, so "12a4" fails.
    // The hex check lets blanks through, even a text of nothing else.
    struct Case { const char* text; bool hex; bool fourDigits; };
    const Case cases[] = {
        { "", false, true },        { "   ", true, false },    { "0a Ff", true, false },
        { "0g", false, false },     { "1234", true, true },    { "123", true, false },
        { "12345", true, false },   { "12a4", true, false },   { "-1", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.hex, KUtility::KisValidHexText (c.text));
        EXPECT_EQ (c.fourDigits, KUtility::KisValidFourDigitText (c.text));
    }
}

TEST (TextConversions, HexDigitTextHoldsOnlyDigitsOfEitherCase)
{
    // Stricter than KisValidHexText: blanks are refused too, so "0a Ff" passes there and fails
    // here. "0x1F" fails because of its x.
    struct Case { const char* text; bool hexDigits; };
    const Case cases[] = {
        { "0123456789", true },  { "abcdef", true }, { "ABCDEF", true }, { "aBcD09", true },
        { "", false },           { " ", false },     { "0a Ff", false }, { "0x1F", false },
        { "1g", false },         { "-1", false },    { "12\n", false },  { "\xc3\xa9", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.hexDigits, KUtility::KisHexDigitText (juce::String::fromUTF8 (c.text)));
    }
}

TEST (TextConversions, NibbleHexDigitsCountFromTheLowestAndEndAtTheHighest)
{
    // Position 0 gives the lowest nibble and 1 the next; the other positions listed, among them 2
    // and -1, give the topmost one. So 0x1234 yields '4', '3' and then '1'. Letters come back in
    // upper case.
    struct Case { juce::uint16 value; int position; char digit; };
    const Case cases[] = {
        { 0x1234, 0, '4' }, { 0x1234, 1, '3' }, { 0x1234, 2, '1' }, { 0x1234, 3, '1' },
        { 0x1234, 7, '1' }, { 0x1234, -1, '1' },
        { 0xabcd, 0, 'D' }, { 0xabcd, 1, 'C' }, { 0xabcd, 2, 'A' },
        { 0x00f0, 0, '0' }, { 0x00f0, 1, 'F' }, { 0x00f0, 5, '0' },
        { 0xffff, 0, 'F' }, { 0x0000, 1, '0' },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.value) + " at " + juce::String (c.position));
        EXPECT_EQ (c.digit, KUtility::KgetNibbleHexDigit (c.value, c.position));
    }
}

TEST (TextConversions, LengthAndBlankValidators)
{
    EXPECT_TRUE (KUtility::KisAtMost32Characters (juce::String::repeatedString ("a", 32)));
    // The limit is inclusive: 32 characters pass and 33 are one too many.
    EXPECT_FALSE (KUtility::KisAtMost32Characters (juce::String::repeatedString ("a", 33)));
    // characters, not bytes: 32 three-byte characters still pass
    EXPECT_TRUE (KUtility::KisAtMost32Characters (juce::String::repeatedString (KTest::utf8 ("\xe4\xb8\xad"), 32)));
    EXPECT_FALSE (KUtility::KisAtMost32Characters (juce::String::repeatedString (KTest::utf8 ("\xe4\xb8\xad"), 33)));

    // Empty text counts as blank, and so do vertical tab and form feed; one other character
    // anywhere makes the result false.
    EXPECT_TRUE (KUtility::KisBlankText (""));
    EXPECT_TRUE (KUtility::KisBlankText (" \t\n\v\f\r"));
    EXPECT_FALSE (KUtility::KisBlankText ("  x "));
}

TEST (TextConversions, SingleLineAsciiValidators)
{
    EXPECT_TRUE (KUtility::KisSingleLineASCII ({}));
    // A space, 0x7f and even a zero byte pass. What fails in these cases is a line feed, a
    // carriage return or a byte from 0x80 up.
    EXPECT_TRUE (KUtility::KisSingleLineASCII (bytes ({ 0x20, 0x7f, 0x00 })));
    EXPECT_FALSE (KUtility::KisSingleLineASCII (bytes ({ 0x41, 0x0a })));
    EXPECT_FALSE (KUtility::KisSingleLineASCII (bytes ({ 0x0d })));
    EXPECT_FALSE (KUtility::KisSingleLineASCII (bytes ({ 0x80 })));

    struct Case { const char* text; bool ok; };
    // The text is judged by the bytes its digit pairs stand for: "410a" is proper hex but holds a
    // line feed, and "ff" is beyond ASCII. Blanks between pairs are refused here, although
    // KisValidHexText accepts them.
    const Case cases[] = {
        { "", true }, { "414243", true }, { "41424", true } /* unpaired digit dropped */,
        { "410a", false }, { "41 42", false }, { "-41", false }, { "ff", false }, { "7F", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.ok, KUtility::KisHexTextOfSingleLineASCII (c.text));
    }
}

TEST (TextConversions, NameAndAttributeValidatorsListOffendingCharacters)
{
    // On success the second argument is left alone, so it may still hold the result of an earlier
    // call. Only the return value tells whether its content counts.
    juce::String invalid ("untouched");
    EXPECT_TRUE (KUtility::KisValidNameText ("Amp-01", invalid));
    EXPECT_EQ ("untouched", invalid);

    // Every offending character is listed in text order with repeats: blank, underscore, blank.
    EXPECT_FALSE (KUtility::KisValidNameText ("a b_c d", invalid));
    EXPECT_EQ (" _ ", invalid);

    // The accented letter is listed as one whole character, not as two bytes.
    EXPECT_FALSE (KUtility::KisValidNameText (KTest::utf8 ("Caf\xc3\xa9!"), invalid));
    EXPECT_EQ (KTest::utf8 ("\xc3\xa9!"), invalid);

    // Set again because the failed name checks above have overwritten it.
    invalid = "untouched";
    EXPECT_TRUE (KUtility::KisValidAttributeText ("name-1", invalid));
    EXPECT_EQ ("untouched", invalid);

    // The attribute check reports differently from the name check: each offending character
    // appears once, and not in text order, since "=" comes before the blank although a blank
    // occurs first in the text.
    EXPECT_FALSE (KUtility::KisValidAttributeText ("a b=c d", invalid));
    EXPECT_EQ ("= ", invalid);

    EXPECT_FALSE (KUtility::KisValidAttributeText ("\"x\"", invalid));
    EXPECT_EQ ("\"", invalid);
}

TEST (TextConversions, ByteFields)
{
    // Text ends at the first zero byte or at the given size, whichever comes first, so the 'c'
    // behind the zero is never read as text.
    const juce::uint8 field[] = { 'a', 'b', 0x00, 'c' };
    EXPECT_EQ ("ab", KUtility::KgetStringFromByteField (field, 4));
    EXPECT_EQ ("a", KUtility::KgetStringFromByteField (field, 1));
    EXPECT_EQ ("", KUtility::KgetStringFromByteField (field, 0));
    // This call gets no size, so it is given a field that contains a zero byte to stop at; null
    // counts as length 0.
    EXPECT_EQ (2, KUtility::KgetByteFieldTextLength (field));
    EXPECT_EQ (0, KUtility::KgetByteFieldTextLength (nullptr));

    // A field whose first byte is 0xff reads as empty, even with letters behind it.
    const juce::uint8 erased[] = { 0xff, 'a', 'b' };
    EXPECT_EQ ("", KUtility::KgetStringFromByteField (erased, 3));

    // A field filled to its last byte has no terminator, and the size alone must stop the read.
    const juce::uint8 full[] = { 'x', 'y', 'z' };
    EXPECT_EQ ("xyz", KUtility::KgetStringFromByteField (full, 3));

    juce::uint8 target[6];
    // The 0x55 filling makes the check meaningful: the three zeros expected after "abc" must have
    // been written by the call.
    std::memset (target, 0x55, sizeof target);
    KUtility::KcopyStringToByteField (target, 6, "abc");
    EXPECT_EQ (0, std::memcmp (target, "abc\0\0\0", 6));

    // Text that is too long is cut to the field size and leaves no room for a terminator, so the
    // result must not be read as a C string.
    KUtility::KcopyStringToByteField (target, 6, "abcdefgh");
    EXPECT_EQ (0, std::memcmp (target, "abcdef", 6));

    KUtility::KcopyStringToByteField (nullptr, 6, "abc"); // nothing happens

    juce::uint8 eight[8];
    std::memset (eight, 0x55, sizeof eight);
    const juce::uint8 source[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    // A count below eight leaves zeros in the rest of the field; a count above eight, as in the
    // call with 10, is cut to eight and must not write past the array.
    KUtility::KcopyBytesToEightByteField (eight, source, 3);
    EXPECT_EQ (0, std::memcmp (eight, "\x01\x02\x03\0\0\0\0\0", 8));
    KUtility::KcopyBytesToEightByteField (eight, source, 10);
    EXPECT_EQ (0, std::memcmp (eight, source, 8));
}

TEST (TextConversions, ValuesToText)
{
    juce::MemoryBlock binary;
    binary.append ("\x0a\xff", 2);

    // The type argument picks the format, not the type held by the value: 3.9 written as an int
    // gives "3", and 12 asked for as binary gives empty text. Types 5 and -1 give empty text as
    // well. Doubles keep six significant digits, so 123.4567 becomes "123.457" and the text can't
    // always restore the exact number.
    struct Case { juce::var value; int type; const char* text; };
    const Case cases[] = {
        { 42, K_VALUE_TYPE_INT, "42" },
        { -7, K_VALUE_TYPE_INT, "-7" },
        { 3.9, K_VALUE_TYPE_INT, "3" },
        { true, K_VALUE_TYPE_BOOL, "1" },
        { false, K_VALUE_TYPE_BOOL, "0" },
        { 0.5, K_VALUE_TYPE_DOUBLE, "0.5" },
        { 100.0, K_VALUE_TYPE_DOUBLE, "100" },
        { 123.4567, K_VALUE_TYPE_DOUBLE, "123.457" },
        { 1e7, K_VALUE_TYPE_DOUBLE, "1e+07" },
        { -0.000125, K_VALUE_TYPE_DOUBLE, "-0.000125" },
        { "text", K_VALUE_TYPE_STRING, "text" },
        { juce::var (binary), K_VALUE_TYPE_BINARY, "0aff" },
        { 12, K_VALUE_TYPE_BINARY, "" },
        { 12, 5, "" },
        { 12, -1, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (juce::String (c.text), KUtility::KconvertVarToText (c.value, c.type));
    }
}

TEST (TextConversions, TextToValues)
{
    struct IntCase { const char* text; int value; };
    // Leading blanks are skipped and reading stops at the first character that doesn't fit, so "
    // -17xyz" gives -17. Text without a number gives 0, and a number too large for an int gives
    // the highest int instead of wrapping round.
    const IntCase ints[] = {
        { "42", 42 }, { "  -17xyz", -17 }, { "+5", 5 }, { "abc", 0 }, { "", 0 },
        { "99999999999", std::numeric_limits<int>::max() },
    };
    for (const auto& c : ints)
    {
        SCOPED_TRACE (c.text);
        juce::var v;
        KUtility::KconvertTextToVar (v, K_VALUE_TYPE_INT, c.text);
        // The stored type is checked separately because the cast below would also convert a double
        // or a string.
        EXPECT_TRUE (v.isInt());
        EXPECT_EQ (c.value, (int) v);
    }

    // "1" is the written form; "true" in any case also loads, for files written either way.
    struct BoolCase { const char* text; bool value; };
    const BoolCase bools[] = { { "1", true }, { "0", false }, { "true", true }, { "TRUE", true },
                               { "yes", false }, { "", false }, { "2", false } };
    for (const auto& c : bools)
    {
        SCOPED_TRACE (c.text);
        juce::var v;
        KUtility::KconvertTextToVar (v, K_VALUE_TYPE_BOOL, c.text);
        EXPECT_TRUE (v.isBool());
        EXPECT_EQ (c.value, (bool) v);
    }

    juce::var d;
    // The exponent is read and the unit behind it ignored: -1.5 times 100 is -150.
    KUtility::KconvertTextToVar (d, K_VALUE_TYPE_DOUBLE, "-1.5e2dB");
    EXPECT_DOUBLE_EQ (-150.0, (double) d);
    // The variable still holds -150 here, so 0 proves that text without a number overwrites the
    // old value.
    KUtility::KconvertTextToVar (d, K_VALUE_TYPE_DOUBLE, "none");
    EXPECT_DOUBLE_EQ (0.0, (double) d);

    juce::var s;
    KUtility::KconvertTextToVar (s, K_VALUE_TYPE_STRING, "a b");
    EXPECT_EQ ("a b", s.toString());

    juce::var b1, b2;
    KUtility::KconvertTextToVar (b1, K_VALUE_TYPE_BINARY, "0aff");
    // Blanks are skipped and the unpaired last digit is dropped, so both texts give the same two
    // bytes.
    KUtility::KconvertTextToVar (b2, K_VALUE_TYPE_BINARY, "0a ff f");
    ASSERT_NE (nullptr, b1.getBinaryData());
    EXPECT_EQ (*b1.getBinaryData(), *b2.getBinaryData());
    EXPECT_EQ (2u, b1.getBinaryData()->getSize());

    juce::var untouched ("keep");
    // With a type it doesn't know, the call leaves the target as it was instead of clearing it.
    KUtility::KconvertTextToVar (untouched, 5, "1");
    EXPECT_EQ ("keep", untouched.toString());
}

TEST (TextConversions, ValuesSurviveTheRoundTrip)
{
    // The size is given explicitly because the data starts with a zero byte, where a string length
    // would already end.
    juce::MemoryBlock binary ("\x00\x01\xfe", 3);
    // The lowest int is written as a subtraction because 2147483648 doesn't fit an int, so its
    // negated literal would have a wider type.
    const std::pair<juce::var, int> values[] = {
        { 0, K_VALUE_TYPE_INT }, { -2147483647 - 1, K_VALUE_TYPE_INT }, { true, K_VALUE_TYPE_BOOL },
        { false, K_VALUE_TYPE_BOOL }, { "x\"y", K_VALUE_TYPE_STRING }, { juce::var (binary), K_VALUE_TYPE_BINARY },
    };
    for (const auto& [value, type] : values)
    {
        SCOPED_TRACE (type);
        juce::var back;
        KUtility::KconvertTextToVar (back, type, KUtility::KconvertVarToText (value, type));
        // Compares the text of both values, not the values themselves: what is read back must be
        // written out again in the same form.
        EXPECT_EQ (KUtility::KconvertVarToText (value, type), KUtility::KconvertVarToText (back, type));
    }
}

TEST (TextConversions, SplittingAtTheAtSign)
{
    struct Case { const char* text; const char* device; const char* channel; };
    // The first at sign splits, and later ones belong to the device. An empty channel counts as no
    // match, so "@Amp" leaves both parts empty.
    const Case cases[] = {
        { "Left@Amp-1", "Amp-1", "Left" },
        { "Left@Amp@2", "Amp@2", "Left" },
        { "NoAtSign", "", "" },
        { "@Amp", "", "" },
        { "", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Starting from "old" shows that both outputs are overwritten even when nothing can be
        // split.
        juce::String device ("old"), channel ("old");
        KUtility::KsplitChannelAtDeviceText (c.text, device, channel);
        EXPECT_EQ (juce::String (c.device), device);
        EXPECT_EQ (juce::String (c.channel), channel);
    }

    struct NumberCase { const char* text; const char* name; int number; };
    // Unlike the split above, a text that can't be split is kept whole as the name, with number 0.
    // "a@3@4" splits at the first at sign, and reading "3@4" as a number stops at 3.
    const NumberCase numbers[] = {
        { "Mic@12", "Mic", 12 }, { "Mic@x", "Mic", 0 }, { "Mic", "Mic", 0 }, { "@5", "@5", 0 }, { "a@3@4", "a", 3 },
    };
    for (const auto& c : numbers)
    {
        SCOPED_TRACE (c.text);
        juce::String name;
        int number = -1;
        KUtility::KsplitNameAtNumberText (c.text, name, number);
        EXPECT_EQ (juce::String (c.name), name);
        EXPECT_EQ (c.number, number);
    }
}

TEST (TextConversions, HexCharactersAndNonZeroRank)
{
    EXPECT_EQ (0x4f, KUtility::KconvertHexCharsToByte ('4', 'f'));
    EXPECT_EQ (0xa0, KUtility::KconvertHexCharsToByte ('A', '0'));
    // A character that is no hex digit counts as 0, so the result alone doesn't reveal bad input.
    EXPECT_EQ (0x01, KUtility::KconvertHexCharsToByte ('g', '1'));

    // Bytes 0 and 1 are ignored, as the two nines show. A non-zero byte at index 2 or 3 gives 0,
    // index 4 gives 1, 5 gives 2, 6 gives 3, and 4 means that none was found. The earliest one
    // wins.
    struct Case { juce::uint8 bytes[7]; int rank; };
    const Case cases[] = {
        { { 0, 0, 0, 0, 0, 0, 0 }, 4 },
        { { 9, 9, 0, 0, 0, 0, 1 }, 3 },
        { { 0, 0, 0, 1, 0, 0, 1 }, 0 },
        { { 0, 0, 1, 0, 0, 0, 0 }, 0 },
        { { 0, 0, 0, 0, 1, 1, 1 }, 1 },
        { { 0, 0, 0, 0, 0, 1, 0 }, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.rank, KUtility::KgetFirstNonZeroByteRank (c.bytes));
}

TEST (TextConversions, TruncationToInt32SaturatesAndTakesNaNAsZero)
{
    struct Case { double number; int expected; };
    // Fractions are cut towards zero, on both sides of it. Converting a double outside the int
    // range, or NaN, is undefined in C++, so those inputs need a fixed result: the nearest int
    // limit, or 0 for NaN.
    const Case cases[] = {
        { 1.99, 1 }, { -1.99, -1 }, { 0.0, 0 },
        { 2147483647.0, 2147483647 }, { 2147483648.5, 2147483647 }, { 1e300, 2147483647 },
        { -2147483648.0, -2147483647 - 1 }, { -1e300, -2147483647 - 1 },
        { std::numeric_limits<double>::infinity(), 2147483647 },
        { -std::numeric_limits<double>::infinity(), -2147483647 - 1 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        EXPECT_EQ (c.expected, KUtility::KtruncateToInt32 (c.number));
    }
}
