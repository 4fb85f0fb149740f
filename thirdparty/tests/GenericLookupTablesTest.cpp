/*
 * Checks two XML-loaded lookup tables: one links device values, UI values and display texts, the
 * other links texts and integers. Elements are loaded through a shared helper, queried in both
 * directions, then saved, reread and copied. Rows of expected results pin down which of two
 * clashing entries survives, how numbers are read from loose text, and the exact order and
 * escaping of the saved XML. Log capture has to be set up before a load, because repeated entries
 * are reported while the element is read.
 */
#include "GenericTestSupport.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"
#include "thirdparty/KGenericStringToValueTable.h"
#include "thirdparty/KGenericValueTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    std::unique_ptr<KGenericValueTable> valueTableLoaded (const juce::String& xml)
    {
        return KGenericTest::KloadedRecord<KGenericValueTable> (xml);
    }

    std::unique_ptr<KGenericStringToValueTable> stringTableLoaded (const juce::String& xml)
    {
        return KGenericTest::KloadedRecord<KGenericStringToValueTable> (xml);
    }

    // A null text leaves the DS attribute out altogether. The text goes into the element as it is,
    // so special characters must already be escaped by the caller.
    juce::String valueTableEntry (int device, int control, const char* text = nullptr)
    {
        return "<ENTRY DSP=\"" + juce::String (device) + "\" UI=\"" + juce::String (control) + "\""
             + (text != nullptr ? " DS=\"" + juce::String (text) + "\"" : juce::String()) + "/>";
    }
}

TEST (GenericValueTable, FirstEntryWinsEachIndexOnItsOwn)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    // Each direction keeps its own first entry. The pair 1/20 loses to 1/10 among the device
    // values but still adds UI value 20; the pair 2/10 adds device value 2 but leaves UI value 10
    // pointing to device 1.
    auto table = valueTableLoaded ("<VALUE_TABLE TABLE_ID=\"3\" NUM_DECIMAL=\"1\">"
                                   + valueTableEntry (1, 10, "1.0")
                                   + valueTableEntry (1, 20, "2.0")        // repeated device value
                                   + valueTableEntry (2, 10, "Ten")        // repeated UI value
                                   + valueTableEntry (3, 30)               // no text: the UI value in decimal
                                   + valueTableEntry (4, 40, "Off")        // not a number: display 0
                                   + "<entry DSP=\"5\" UI=\"50\" DS=\"5.0\"/><OTHER DSP=\"6\" UI=\"60\"/>"
                                   + "</VALUE_TABLE>");
    EXPECT_EQ (3, table->KgetTableID());
    EXPECT_EQ (1, table->KgetDecimals());
    // Just the repeated device value is logged; the repeated UI value 10 passes without a line.
    EXPECT_EQ (juce::StringArray ("KGenericValueTable::KloadXML: Duplicate table entry:1"), log.KgetMessages());

    // The number looked up starts at -7, so the row for 6 also shows that a failed lookup leaves
    // the caller's variable alone. It fails because the loader passes over the OTHER element.
    struct Case { int device; bool found; int control; const char* text; };
    const Case devices[] = {
        { 1, true, 10, "1.0" }, { 2, true, 10, "Ten" }, { 3, true, 30, "30" }, { 4, true, 40, "Off" },
        { 5, true, 50, "5.0" }, { 6, false, -7, "" },
    };
    for (const auto& c : devices)
    {
        SCOPED_TRACE (c.device);
        int control = -7;
        juce::String text;
        EXPECT_EQ (c.found, table->KlookupValue (c.device, control));
        EXPECT_EQ (c.control, control);
        EXPECT_EQ (c.found, table->KgetDisplayText (c.device, text));
        EXPECT_EQ (juce::String (c.text), text);
    }

    // UI value 20 leads to device 1 and from there to the text "1.0"; the "2.0" of its own entry
    // is not kept under device 1.
    struct ControlCase { int control; bool found; int device; const char* text; };
    const ControlCase controls[] = {
        { 10, true, 1, "1.0" },
        { 20, true, 1, "1.0" },   // the repeated entry's new UI value still counts
        { 30, true, 3, "30" },
        { 99, false, -7, "" },
    };
    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.control);
        int device = -7;
        juce::String text;
        EXPECT_EQ (c.found, table->KlookupDSPValue (c.control, device));
        EXPECT_EQ (c.device, device);
        EXPECT_EQ (c.found, table->KgetUIDisplayText (c.control, text));
        EXPECT_EQ (juce::String (c.text), text);
    }
}

TEST (GenericValueTable, DisplayNumbersAreFoundAtTheTablesPrecision)
{
    // With two decimals, numbers are matched as integers scaled by 100 first and by 10 if that
    // misses, truncated rather than rounded. The texts are read by their leading number: "-3.25
    // dB" gives -325 and -32, while "Off" and "Mute" both give 0, where the first entry keeps the
    // place.
    auto table = valueTableLoaded ("<VALUE_TABLE NUM_DECIMAL=\"2\">"
                                   + valueTableEntry (1, 100, "1.5")
                                   + valueTableEntry (2, 200, "0.29")
                                   + valueTableEntry (3, 300, "Off")
                                   + valueTableEntry (4, 400, "Mute")
                                   + valueTableEntry (5, 500, "-3.25 dB")
                                   + "</VALUE_TABLE>");

    struct Case { double number; bool found; int control; };
    const Case cases[] = {
        { 1.5, true, 100 },
        { 1.57, true, 100 },     // 157 misses at 100, 15 finds 1.5 at 10
        { 0.29, true, 200 },     // both sides truncate 28.999... to 28
        { 0.0, true, 300 },      // the first of the texts without a number
        { -3.25, true, 500 },
        { -3.2, true, 500 },     // -320 misses at 100, -32 finds -3.25 at 10
        { 7.0, false, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        int control = -1;
        EXPECT_EQ (c.found, table->KlookupDisplayValue (c.number, control));
        EXPECT_EQ (c.control, control);
    }

    // Negative decimals are kept as read rather than raised to 0, and leave no precision at which
    // a display number could match, not even the text "1" for 1.0.
    auto negative = valueTableLoaded ("<VALUE_TABLE NUM_DECIMAL=\"-1\">" + valueTableEntry (1, 1, "1") + "</VALUE_TABLE>");
    int control = -1;
    EXPECT_FALSE (negative->KlookupDisplayValue (1.0, control)) << "negative decimals find nothing";
    EXPECT_EQ (-1, negative->KgetDecimals());

    EXPECT_EQ (4, valueTableLoaded ("<VALUE_TABLE NUM_DECIMAL=\"7\"/>")->KgetDecimals());
    // Seven decimals are limited to four, where 0.12345 and 0.12349 both truncate to 1234; at five
    // they would be 12345 and 12349.
    EXPECT_TRUE (valueTableLoaded ("<VALUE_TABLE NUM_DECIMAL=\"7\">" + valueTableEntry (1, 9, "0.12345") + "</VALUE_TABLE>")
                     ->KlookupDisplayValue (0.12349, control)) << "found at 10^4";
    EXPECT_EQ (9, control);
}

TEST (GenericValueTable, ElementsAreWrittenBackByteForByte)
{
    // The written texts fix several reading rules at once: a missing or empty DS becomes the UI
    // value in decimal, so UI -7.5 gives -7 and the text "-7"; a missing TABLE_ID is -1 and a
    // missing NUM_DECIMAL 0. Lower-case tags are read as well, but saved in upper case, and an
    // entry is saved with a separate closing tag.
    struct Case { const char* label; juce::String element; const char* written; };
    const Case cases[] = {
        { "index order, texts escaped",
          "<VALUE_TABLE TABLE_ID=\"7\" NUM_DECIMAL=\"9\">"
              + valueTableEntry (103, 1, "A &amp; &quot;B&quot; &lt;C&gt; &apos;D&apos;")
              + valueTableEntry (2, 2)
              + valueTableEntry (-5, 3, "minus")
              + "</VALUE_TABLE>",
          // 2 and 103 share slot 2, newest first; -5 lies in slot 4294967291 mod 101 = 63.
          "\n<VALUE_TABLE TABLE_ID=\"7\" NUM_DECIMAL=\"4\">"
          "\n<ENTRY DSP=\"2\" UI=\"2\" DS=\"2\"></ENTRY>"
          "\n<ENTRY DSP=\"103\" UI=\"1\" DS=\"A &amp; &quot;B&quot; &lt;C&gt; &apos;D&apos;\"></ENTRY>"
          "\n<ENTRY DSP=\"-5\" UI=\"3\" DS=\"minus\"></ENTRY>"
          "\n</VALUE_TABLE>" },
        { "no entries", "<VALUE_TABLE/>", "\n<VALUE_TABLE TABLE_ID=\"-1\" NUM_DECIMAL=\"0\">\n</VALUE_TABLE>" },
        { "NUM_DECIMAL 7 is 4", "<VALUE_TABLE TABLE_ID=\"1\" NUM_DECIMAL=\"7\"/>", "\n<VALUE_TABLE TABLE_ID=\"1\" NUM_DECIMAL=\"4\">\n</VALUE_TABLE>" },
        { "NUM_DECIMAL -1 stays", "<VALUE_TABLE TABLE_ID=\"1\" NUM_DECIMAL=\"-1\"/>", "\n<VALUE_TABLE TABLE_ID=\"1\" NUM_DECIMAL=\"-1\">\n</VALUE_TABLE>" },
        { "numbers by their leading digits; beyond 32 bits the nearest end of the range",
          "<VALUE_TABLE TABLE_ID=\" 12abc\" NUM_DECIMAL=\"x\"><ENTRY DSP=\"99999999999\" UI=\"-7.5\" DS=\"\"/></VALUE_TABLE>",
          "\n<VALUE_TABLE TABLE_ID=\"12\" NUM_DECIMAL=\"0\">\n<ENTRY DSP=\"2147483647\" UI=\"-7\" DS=\"-7\"></ENTRY>\n</VALUE_TABLE>" },
        { "the first of two entries of one DSP; other tags and names passed over",
          "<value_table TABLE_ID=\"3\" MISSPELT=\"1\"><entry DSP=\"1\" UI=\"10\" DS=\"On\" X=\"y\"/><ENTRY DSP=\"1\" UI=\"20\" DS=\"Off\"/><OTHER DSP=\"2\"/></value_table>",
          "\n<VALUE_TABLE TABLE_ID=\"3\" NUM_DECIMAL=\"0\">\n<ENTRY DSP=\"1\" UI=\"10\" DS=\"On\"></ENTRY>\n</VALUE_TABLE>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto table = valueTableLoaded (c.element);
        const auto written = KGenericTest::KsavedText (*table);
        EXPECT_EQ (juce::String (c.written), written);
        // Read again, entries that share a slot of the index come back in the other order.
        EXPECT_EQ (KGenericTest::KsortedLines (written), KGenericTest::KsortedLines (KGenericTest::KsavedText (*valueTableLoaded (written))))
            << "what is written reads back to the same entries";
        KTest::KexpectEveryFailedWriteFails (written, [&table] (juce::OutputStream& s) { return table->KsaveXML (s); });

        // The copy has to match in order too. Adding the entries again in saved order would put
        // 103 before 2 in the first row, so the copy must keep the order within a slot. The null
        // destination must simply be accepted.
        KGenericValueTable copy;
        table->KcopyTo (&copy);
        table->KcopyTo (nullptr);
        EXPECT_EQ (written, KGenericTest::KsavedText (copy));
    }

    auto table = valueTableLoaded (cases[0].element);
    auto reread = valueTableLoaded (KGenericTest::KsavedText (*table));
    EXPECT_EQ ("\n<VALUE_TABLE TABLE_ID=\"7\" NUM_DECIMAL=\"4\">"
               "\n<ENTRY DSP=\"103\" UI=\"1\" DS=\"A &amp; &quot;B&quot; &lt;C&gt; &apos;D&apos;\"></ENTRY>"
               "\n<ENTRY DSP=\"2\" UI=\"2\" DS=\"2\"></ENTRY>"
               "\n<ENTRY DSP=\"-5\" UI=\"3\" DS=\"minus\"></ENTRY>"
               "\n</VALUE_TABLE>", KGenericTest::KsavedText (*reread))
        << "the order of the index: 103, read after 2 this time, stands before it in slot 2";
    // The five kinds of escaped character come back as plain ones after a load, a save and a
    // second load.
    juce::String text;
    EXPECT_TRUE (reread->KgetDisplayText (103, text));
    EXPECT_EQ ("A & \"B\" <C> 'D'", text);

    KGenericValueTable copy;
    table->KcopyTo (&copy);
    int control = 0;
    EXPECT_TRUE (copy.KlookupDisplayValue (2.0, control)) << "the copy takes the display indexes too";
    EXPECT_EQ (2, control);

    int id = 0;
    copy.KgetTableID (&id);
    copy.KgetTableID (nullptr);
    EXPECT_EQ (7, id);
}

// Texts are told apart by hash alone, and a taken hash or a taken value refuses the entry. "Aa" is
// 65 * 31 + 97 and "BB" 66 * 31 + 66, both 2112, so "BB" is dropped; "Cc" is dropped because value
// 1 is taken.
TEST (GenericStringToValueTable, TextsAndValuesStayOneToOne)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    // "Aa" and "BB" share the 32-bit hash 2112.
    auto table = stringTableLoaded ("<STRING_TO_INT_TABLE TABLE_ID=\"4\">"
                                    "<ENTRY DSP_STR=\"Aa\" DSP_INT=\"1\"/>"
                                    "<ENTRY DSP_STR=\"\" DSP_INT=\"2\"/>"
                                    "<ENTRY DSP_STR=\"BB\" DSP_INT=\"3\"/>"
                                    "<ENTRY DSP_STR=\"Cc\" DSP_INT=\"1\"/>"
                                    "<Entry DSP_STR=\"dd\"/>"
                                    "</STRING_TO_INT_TABLE>");
    EXPECT_EQ (4, table->KgetTableID());
    // The entry with an empty text is left out without a log line; the two refused ones are logged
    // with text and value.
    EXPECT_EQ (juce::StringArray ({ "KGenericStringToValueTable::KloadXML: Duplicate table entry:BB : 3",
                                    "KGenericStringToValueTable::KloadXML: Duplicate table entry:Cc : 1" }),
               log.KgetMessages());

    // "BB" answers 1 because its hash finds the entry of "Aa". A 0 has two meanings here: "dd" is
    // stored with 0 for its missing DSP_INT, while "aa", "Cc" and the empty text are not stored at
    // all.
    struct Case { const char* text; int value; };
    const Case cases[] = { { "Aa", 1 }, { "BB", 1 }, { "aa", 0 }, { "Cc", 0 }, { "dd", 0 }, { "", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.value, table->KgetValueForString (c.text));
    }
    EXPECT_EQ ("Aa", table->KgetStringForValue (1));
    EXPECT_EQ ("dd", table->KgetStringForValue (0));
    EXPECT_EQ ("", table->KgetStringForValue (3));
    EXPECT_EQ (-1, KGenericStringToValueTable().KgetTableID());
}

TEST (GenericStringToValueTable, ElementsAreWrittenBackByteForByte)
{
    struct Case { const char* label; const char* element; const char* written; };
    // 103 is read before 2 but saved after it. In the last row "BB" goes missing for its hash, not
    // its value: 5 is free, but "Aa" already holds 2112.
    const Case cases[] = {
        { "value order, texts escaped",
          "<STRING_TO_INT_TABLE TABLE_ID=\"9\">"
          "<ENTRY DSP_STR=\"Two &amp; &lt;2&gt; &quot;&apos;\" DSP_INT=\"103\"/>"
          "<ENTRY DSP_STR=\"One\" DSP_INT=\"2\"/>"
          "</STRING_TO_INT_TABLE>",
          "\n<STRING_TO_INT_TABLE TABLE_ID=\"9\">"
          "\n<ENTRY DSP_STR=\"One\" DSP_INT=\"2\"></ENTRY>"
          "\n<ENTRY DSP_STR=\"Two &amp; &lt;2&gt; &quot;&apos;\" DSP_INT=\"103\"></ENTRY>"
          "\n</STRING_TO_INT_TABLE>" },
        { "no entries", "<STRING_TO_INT_TABLE/>", "\n<STRING_TO_INT_TABLE TABLE_ID=\"-1\">\n</STRING_TO_INT_TABLE>" },
        { "entries without text and repeated ones left out; a value without number is 0",
          "<string_to_int_table TABLE_ID=\"4\"><ENTRY DSP_INT=\"1\"/><entry DSP_STR=\"Aa\" DSP_INT=\"x\"/><ENTRY DSP_STR=\"BB\" DSP_INT=\"5\"/></string_to_int_table>",
          "\n<STRING_TO_INT_TABLE TABLE_ID=\"4\">\n<ENTRY DSP_STR=\"Aa\" DSP_INT=\"0\"></ENTRY>\n</STRING_TO_INT_TABLE>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto table = stringTableLoaded (c.element);
        const auto written = KGenericTest::KsavedText (*table);
        EXPECT_EQ (juce::String (c.written), written);
        EXPECT_EQ (KGenericTest::KsortedLines (written), KGenericTest::KsortedLines (KGenericTest::KsavedText (*stringTableLoaded (written))))
            << "what is written reads back to the same entries";
        KTest::KexpectEveryFailedWriteFails (written, [&table] (juce::OutputStream& s) { return table->KsaveXML (s); });

        KGenericStringToValueTable copy;
        table->KcopyTo (&copy);
        table->KcopyTo (nullptr);
        EXPECT_EQ (written, KGenericTest::KsavedText (copy));
    }

    // Looking up the plain characters shows that the saved entities are decoded on the way in.
    EXPECT_EQ (103, stringTableLoaded (cases[0].written)->KgetValueForString ("Two & <2> \"'"));
}
