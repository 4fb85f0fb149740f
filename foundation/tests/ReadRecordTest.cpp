/*
 * Checks how a project's XML as read is compared with the XML written back, and how the losses are
 * told to the user. readRecordCompare parses both texts, opens a KReadRecord, runs an optional
 * load that leaves notes in it, and compares into a KNotKeptReport, once from elements and twice
 * from text. The tests go from matching elements and values, through computed attributes, broken
 * text and loader notes, to the sentences made from a report. Notes reach the record through
 * static calls, so it must be open while the load runs.
 */
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KReadRecord.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // A failed parse is thus recorded but execution goes on, and the caller has to check the
    // pointer for null.
    std::unique_ptr<juce::XmlElement> readRecordParse (const char* text)
    {
        auto element = KUtility::KparseOutsideXMLText (juce::String::fromUTF8 (text));
        EXPECT_NE (nullptr, element) << text;
        return element;
    }

    // Returns the report of the element comparison after checking that the two text comparisons
    // agree with it. If either text fails to parse, the report comes back empty, and only the
    // failure recorded by readRecordParse tells this from a comparison that found nothing.
    KNotKeptReport readRecordCompare (const char* read, const char* written, const std::function<void (const juce::XmlElement&)>& load = {},
                                      const std::vector<KComputedAttribute>& computed = {})
    {
        const auto readElement = readRecordParse (read);
        const auto writtenElement = readRecordParse (written);
        KNotKeptReport report;
        if (readElement == nullptr || writtenElement == nullptr)
            return report;

        // The record has to exist before load runs, since the notes are made without naming a
        // record and would otherwise be lost. The same record then serves three comparisons with
        // equal results, so comparing must not use its notes up.
        const KReadRecord record;
        if (load)
            load (*readElement);
        record.KcompareWithWritten (*readElement, *writtenElement, report, "KTest::Kload", computed);

        // The written text, read as the open reads it, tells the same: in the form the console
        // writes, and in a form only expat reads (a comment ahead).
        for (const juce::String& text : { juce::String ("<?xml version=\"1.0\" ?>\n") + written, juce::String ("<!-- -->") + written })
        {
            KNotKeptReport fromText;
            EXPECT_TRUE (record.KcompareWithWrittenText (*readElement, text.toRawUTF8(), text.getNumBytesAsUTF8(), fromText, "KTest::Kload", computed));
            EXPECT_EQ (report.elementCount, fromText.elementCount) << text;
            EXPECT_EQ (report.elementNames, fromText.elementNames) << text;
            EXPECT_EQ (report.attributeCount, fromText.attributeCount) << text;
            EXPECT_EQ (report.attributeNames, fromText.attributeNames) << text;
            EXPECT_EQ (report.leftOutNames, fromText.leftOutNames) << text;
            EXPECT_EQ (report.valueCount, fromText.valueCount) << text;
            EXPECT_EQ (report.valueNames, fromText.valueNames) << text;
        }
        return report;
    }

    // The order of the names counts when the arrays are compared, so expected lists follow the
    // order in which the comparison meets the losses.
    juce::StringArray readRecordNames (const char* commaSeparated)
    {
        return juce::StringArray::fromTokens (commaSeparated, ",", {});
    }
}

// What a load read and what it writes back are matched child by child: children of one name
// by their turn, or by their class, ID, name or address when one in between is missing; what
// the written element lacks is named, once, with all it holds.
TEST (ReadRecord, WhatIsNotWrittenBackIsNamed)
{
    struct Case
    {
        const char* name;
        const char* read;
        const char* written;
        // Every lost element counts while its name is listed once: two lost D give 2 and a single
        // "D". What a lost element holds is not counted on top, so the missing C with its two X
        // children gives 1. Loose text counts as an element named "text".
        int elements;
        const char* elementNames;
        // Covers attributes that are missing and those written with another value. DEF_ID going
        // from 70015 to 70020 therefore counts 1 although it is present on both sides. Z lost on P
        // and on C counts 2 under one name.
        int attributes;
        const char* attributeNames;
    };
    // Text is only checked for being there: "words" replaced by "other words" is no loss, but
    // white space alone does not stand in for it. Extra attributes and elements on the written
    // side are never told, as the comparison looks for what was read.
    const Case cases[] = {
        { "the same", "<P A=\"1\"><C DEF_ID=\"1\"/><C DEF_ID=\"2\"/></P>", "<P A=\"1\"><C DEF_ID=\"1\"/><C DEF_ID=\"2\"/></P>", 0, "", 0, "" },
        { "more written than read", "<P><C/></P>", "<P B=\"2\"><C/><C/><D/></P>", 0, "", 0, "" },
        { "letter case of element names", "<p><c/></p>", "<P><C/></P>", 0, "", 0, "" },
        { "an attribute", "<P A=\"1\" Z=\"2\"/>", "<P A=\"1\"/>", 0, "", 1, "Z" },
        { "a first child of many missing, with its children",
          "<P><C DEF_ID=\"1\"><X/><X/></C><C DEF_ID=\"2\" N=\"1\"/><C DEF_ID=\"3\" M=\"1\"/></P>",
          "<P><C DEF_ID=\"2\" N=\"1\"/><C DEF_ID=\"3\" M=\"1\"/></P>", 1, "C", 0, "" },
        { "a value between others of its preset", "<P><V P=\"1\" V=\"0\"/><V P=\"2\" V=\"1\" VT=\"1\"/><V P=\"3\" V=\"2\"/></P>",
          "<P><V P=\"1\" V=\"0\"/><V P=\"3\" V=\"2\"/></P>", 1, "V", 0, "" },
        { "values in another order", "<P><V P=\"2\" VT=\"1\"/><V P=\"1\"/></P>", "<P><V P=\"1\"/><V P=\"2\" VT=\"1\"/></P>", 0, "", 0, "" },
        { "a class number the save changes: matched, its value named", "<P><C DEF_ID=\"70015\" X=\"1\"/></P>",
          "<P><C DEF_ID=\"70020\" X=\"1\"/></P>", 0, "", 1, "DEF_ID" },
        { "text", "<P>words<C/></P>", "<P><C/></P>", 1, "text", 0, "" },
        { "two of each, names once", "<P Z=\"1\"><C Z=\"1\"/><D/><D/></P>", "<P><C/></P>", 2, "D", 2, "Z" },
        { "names told apart by their references", "<P><C NAME=\"a&amp;b\" X=\"1\"/><C NAME=\"a&lt;b\"/></P>",
          "<P><C NAME=\"a&lt;b\"></C>\n<C NAME=\"a&amp;b\" X=\"1\"></C></P>", 0, "", 0, "" },
        { "a name with a character reference", "<P><C NAME=\"A\"/><C NAME=\"B\" X=\"1\"/></P>", "<P><C NAME=\"&#66;\" X=\"1\"/><C NAME=\"A\"/></P>",
          0, "", 0, "" },
        { "text kept", "<P>words<C/></P>", "<P>\n  other words <C></C></P>", 0, "", 0, "" },
        { "an element named text is not text", "<P><text/></P>", "<P>words</P>", 1, "text", 0, "" },
        { "written text that is white space only", "<P>words</P>", "<P>\n \t</P>", 1, "text", 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto report = readRecordCompare (c.read, c.written);
        EXPECT_EQ (c.elements, report.elementCount);
        EXPECT_EQ (juce::StringArray::fromTokens (c.elementNames, ",", {}), report.elementNames);
        EXPECT_EQ (c.attributes, report.attributeCount);
        EXPECT_EQ (juce::StringArray::fromTokens (c.attributeNames, ",", {}), report.attributeNames);
    }
}

// A value written back is the value read when it means the same in the written value's form:
// TRUE and FALSE by meaning, a number as a number (exactly when written whole, within what the
// written digits keep when written with a fraction), any other text by its characters.
TEST (ReadRecord, ValuesAreComparedInTheWrittenForm)
{
    // The two sides are not interchangeable, since the written text decides how the read one is
    // understood: "1" read and "TRUE" written are the same because a truth value was written.
    struct Case { const char* read; const char* written; bool same; };
    // Many of the false pairs are what a careless conversion would yield: "1e10" cut at the "e"
    // gives 1, 65536 in 16 bits gives 0, -1 in 8 bits gives 255, and 2 to the power 64 wraps to 0.
    // 16777217 and 16777216 differ here although a 32-bit float cannot tell them apart. For
    // fractions, "1.5" keeps a value to within 0.05, so 1.56, off by 0.06, is another value, while
    // 0.02288818359375 is off from 0.0228882 by less than 0.00000005.
    const Case cases[] = {
        { "12", "12", true },
        { " 12", "12", true },
        { "12\t", "12", true },
        { "+12", "12", true },
        { "0012", "12", true },
        { "-0", "0", true },
        { "1e1", "10", true },
        { "12.0", "12", true },
        { "1.5e-05", "0.000015", true },
        { "00000000000000000000000012", "12", true },
        { "12abc", "12", false },
        { "12 abc", "12", false },
        { "1e10", "1", false },
        { "0x10", "0", false },
        { "", "0", false },
        { " ", "0", false },
        { "--12", "12", false },
        { "1e", "1", false },
        { "12.4", "12", false },
        { "12", "12.5", false },
        { "16777217", "16777216", false },
        { "9223372036854775808", "-9223372036854775808", false },
        { "-9223372036854775808", "-9223372036854775808", true },
        { "18446744073709551616", "0", false },
        { "1e999999999999", "1", false },
        { "inf", "0", false },
        { "nan", "0", false },
        { "32768", "0", false },
        { "-1", "255", false },
        { "65536", "0", false },
        { "2147483648", "2147483647", false },
        // Fractions: the written digits keep the value to half their last unit, or to the
        // precision of a 32-bit float.
        { "0.02288818359375", "0.0228882", true },
        { "0.0229", "0.0228882", false },
        { "0.1", "0.100000001", true },
        { "2.0000001", "2", true },
        { "1.5", "1.50", true },
        { "1.56", "1.5", false },
        { "TRUE", "TRUE", true },
        { "true", "TRUE", true },
        { " True ", "TRUE", true },
        { "1", "TRUE", true },
        { "false", "FALSE", true },
        { "0", "FALSE", true },
        { "MAYBE", "FALSE", false },
        { "yes", "TRUE", false },
        { "2", "TRUE", false },
        { "1", "FALSE", false },
        { "TRUE", "FALSE", false },
        { "black", "black", true },
        { "Black", "black", false },
        { " 1", " 1", true },
        { "a b", "a  b", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("\"") + c.read + "\" written \"" + c.written + "\"");
        EXPECT_EQ (c.same, KReadRecord::KisSameValue (c.read, c.written));
    }

    // Through the comparison: the values told, by name, once with their count.
    const auto report = readRecordCompare ("<P A=\" 12\" B=\"12abc\" C=\"true\"><Q V=\"1e10\"/><Q V=\"2\"/></P>",
                                           "<P A=\"12\" B=\"12\" C=\"TRUE\"><Q V=\"1\"/><Q V=\"3\"/></P>");
    // A and C mean the same in their written form and are not told. B and the V of both Q elements
    // differ, which makes three values under two names.
    EXPECT_EQ (readRecordNames ("B,V"), report.valueNames);
    EXPECT_EQ (3, report.valueCount);
    EXPECT_TRUE (report.leftOutNames.isEmpty());
}

// What every save computes again is declared once per element kind (or for every kind): its
// value is not compared, its name still is.
TEST (ReadRecord, ComputedValuesAreComparedByNameOnly)
{
    // A null element name makes the declaration hold for every kind of element, so ORDER is exempt
    // on P and on M alike, while MIPS is exempt on M only and a changed MIPS on P is still told.
    const std::vector<KComputedAttribute> computed { { "M", "MIPS" }, { nullptr, "ORDER" } };
    struct Case { const char* name; const char* read; const char* written; const char* leftOut; const char* values; };
    const Case cases[] = {
        { "computed figures written otherwise", "<P ORDER=\"3\"><M MIPS=\"1.5\" ORDER=\"1\" X=\"1\"/></P>",
          "<P ORDER=\"0\"><M MIPS=\"2.5\" ORDER=\"0\" X=\"2\"/></P>", "", "X" },
        { "a computed figure not written", "<P><M MIPS=\"1.5\"/></P>", "<P><M/></P>", "MIPS", "" },
        { "the figure of another kind", "<P MIPS=\"1\"><m MIPS=\"1\"/></P>", "<P MIPS=\"2\"><M MIPS=\"2\"/></P>", "", "MIPS" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto report = readRecordCompare (c.read, c.written, {}, computed);
        EXPECT_EQ (readRecordNames (c.leftOut), report.leftOutNames);
        EXPECT_EQ (readRecordNames (c.values), report.valueNames);
    }
}

// An element of many attributes is compared whole, each attribute once, whatever its name
// (the framework's named-value set reads a name "base64:..." otherwise).
TEST (ReadRecord, AnElementOfManyAttributesIsComparedWhole)
{
    // The encoded bytes are valid data for a "base64:" attribute, so a comparison that went
    // through the decoding would treat it otherwise than a plain string.
    juce::MemoryBlock data ("abc", 3);
    const auto encoded = data.toBase64Encoding();
    juce::String read ("<P"), written ("<P");
    for (int i = 0; i < 40; ++i)
    {
        read << " N" << i << "=\"" << i << "\"";
        // Every tenth attribute is left out, which gives N0, N10, N20 and N30, and N7 is written
        // as 8.
        if (i % 10 != 0)
            written << " N" << i << "=\"" << (i == 7 ? 8 : i) << "\"";
    }
    read << " base64:x=\"" << encoded << "\" base64:y=\"" << encoded << "\"/>";
    written << " base64:x=\"" << encoded << "\" base64:y=\"1\"/>";

    const auto report = readRecordCompare (read.toRawUTF8(), written.toRawUTF8());
    EXPECT_EQ (readRecordNames ("N0,N10,N20,N30"), report.leftOutNames);
    EXPECT_EQ (readRecordNames ("N7,base64:y"), report.valueNames);
    // Four attributes left out plus two changed values, N7 and base64:y; base64:x is the same on
    // both sides and must not be told.
    EXPECT_EQ (6, report.attributeCount);
}

// Written text that is no document (its tags crossed, cut short) is compared with nothing and
// said to be so, in either reading.
TEST (ReadRecord, WrittenTextThatIsNoDocumentIsNotCompared)
{
    const auto read = readRecordParse ("<P><C/></P>");
    ASSERT_NE (nullptr, read);
    const KReadRecord record;
    // The list mixes texts that begin as the console writes them with others that do not, and the
    // last has two root elements, which XML does not allow.
    for (const char* written : { "<P><C></P></C>", "<?xml version=\"1.0\" ?><P><C>", "<!-- --><P><C></P></C>", "", "<P></P><Q></Q>" })
    {
        SCOPED_TRACE (written);
        KNotKeptReport report;
        // The return value alone tells "not compared" from "nothing lost", because the report is
        // empty in both cases. A caller that looked only at the report would take a broken save
        // for a complete one.
        EXPECT_FALSE (record.KcompareWithWrittenText (*read, written, std::strlen (written), report, "KTest::Kload"));
        EXPECT_TRUE (report.KisEmpty());
    }
}

// Loaders note what they converted from an older form and the shared readers what they read
// but did not keep (a value, named also when the save writes the attribute again). A
// conversion covers only what it names: the rest of a converted element is named, and an
// element moved is compared in its new place, all it holds included.
TEST (ReadRecord, NotesOfTheLoadDecideWhatIsTold)
{
    using Load = std::function<void (const juce::XmlElement&)>;
    // Finds the child of that name at the given turn, counting from 0; seen goes up only for
    // children whose name matches, because && skips the rest otherwise. When none is found the
    // parent is returned after the failure is recorded, so the loads can dereference the result.
    // The loads capture this lambda by reference, so it has to outlive the table.
    const auto child = [] (const juce::XmlElement& parent, const char* name, int index = 0) -> const juce::XmlElement*
    {
        int seen = 0;
        for (auto* c : parent.getChildIterator())
            if (c->hasTagName (name) && seen++ == index)
                return c;
        ADD_FAILURE() << name;
        return &parent;
    };

    struct Case
    {
        const char* name;
        const char* read;
        const char* written;
        // Stands in for a loader: it runs on the read element while the record is open, and may
        // leave notes or read through the shared attribute readers.
        Load load;
        const char* elementNames;
        const char* leftOut;
        const char* values;
    };
    const Case cases[] = {
        { "a number outside its field, and an attribute not written", "<P T=\"4294967296\" Q=\"1\"/>", "<P T=\"0\"/>",
          [] (const juce::XmlElement& p) { EXPECT_EQ (0, KUtility::KreadIntAttribute<int> (p, "T", 0)); }, "", "Q", "T" },
        { "a value noted, written as read", "<P T=\"5\"/>", "<P T=\"5\"/>",
          [] (const juce::XmlElement& p) { KReadRecord::KnoteValueNotKept (p, "T"); }, "", "", "T" },
        { "a converted element with the attributes converted", "<P><OLD A=\"1\" B=\"2\"/></P>", "<P/>",
          [&] (const juce::XmlElement& p) { KReadRecord::KnoteConverted (*child (p, "OLD"), { "A", "B" }); }, "", "", "" },
        { "a converted element with more than was converted", "<P><OLD A=\"1\" Z=\"2\"><X/>words</OLD></P>", "<P/>",
          [&] (const juce::XmlElement& p) { KReadRecord::KnoteConverted (*child (p, "OLD"), { "A" }); }, "X,text", "Z", "" },
        { "a converted element converted whole, its child too", "<P><OLD><SUB A=\"1\"/></OLD></P>", "<P/>",
          [&] (const juce::XmlElement& p)
          {
              // Noting OLD without attributes covers the element itself but not its children, so
              // SUB needs a note of its own, with the attribute that was converted.
              KReadRecord::KnoteConverted (*child (p, "OLD"));
              KReadRecord::KnoteConverted (*child (*child (p, "OLD"), "SUB"), { "A" });
          },
          "", "", "" },
        { "an attribute converted", "<P><C N=\"x\" DEF_NAME=\"y\"/></P>", "<P><C N=\"x\"/></P>",
          [&] (const juce::XmlElement& p) { KReadRecord::KnoteAttributeConverted (*child (p, "C"), "DEF_NAME"); }, "", "", "" },
        { "an attribute converted into another value", "<P><C DEF_ID=\"1\"/></P>", "<P><C DEF_ID=\"2\"/></P>",
          [&] (const juce::XmlElement& p) { KReadRecord::KnoteAttributeConverted (*child (p, "C"), "DEF_ID"); }, "", "", "" },
        { "elements moved, compared in their new place",
          "<P><ITEM ID=\"1\" NAME=\"a\"/><ITEM ID=\"2\" Z=\"1\" M=\"MAYBE\"><X/></ITEM></P>",
          "<P><LIST N=\"1\"><ITEM ID=\"1\" NAME=\"a\"/><ITEM ID=\"2\" M=\"FALSE\"/></LIST></P>",
          [&] (const juce::XmlElement& p)
          {
              // Both items are noted, as a note covers one element. The second is then looked for
              // inside LIST, where X and Z are missing and MAYBE was written as FALSE; without the
              // notes, P would simply lack both items.
              KReadRecord::KnoteMoved (*child (p, "ITEM"), "LIST");
              KReadRecord::KnoteMoved (*child (p, "ITEM", 1), "LIST");
          },
          "X", "Z", "M" },
        { "elements moved, matched by identity in their new place", "<P><ITEM ID=\"2\"/><ITEM ID=\"1\" Z=\"1\"/></P>",
          "<P><LIST><ITEM ID=\"1\"/><ITEM ID=\"2\"/></LIST></P>",
          [&] (const juce::XmlElement& p)
          {
              // The new parent is given as "list" and still matches LIST, as element names are
              // compared without regard to case. The items are paired by ID and not by turn, so
              // the lost Z belongs to the item with ID 1.
              KReadRecord::KnoteMoved (*child (p, "ITEM"), "list");
              KReadRecord::KnoteMoved (*child (p, "ITEM", 1), "list");
          },
          "", "Z", "" },
        { "an element moved where nothing is written", "<P><ITEM ID=\"1\"/></P>", "<P/>",
          [&] (const juce::XmlElement& p) { KReadRecord::KnoteMoved (*child (p, "ITEM"), "LIST"); }, "ITEM", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto report = readRecordCompare (c.read, c.written, c.load);
        EXPECT_EQ (readRecordNames (c.elementNames), report.elementNames);
        EXPECT_EQ (readRecordNames (c.leftOut), report.leftOutNames);
        EXPECT_EQ (readRecordNames (c.values), report.valueNames);
        // Comparing list sizes with counts works only because no case here tells the same name
        // twice; a repeated name would raise the count but not the list.
        EXPECT_EQ (report.leftOutNames.size() + report.valueNames.size(), report.attributeCount);
        EXPECT_EQ (report.valueNames.size(), report.valueCount);
    }

    // Outside every record a note goes nowhere.
    const auto element = readRecordParse ("<P T=\"x\"/>");
    // No record is open here, as each one ended with its readRecordCompare call. The reader still
    // returns its default for "x", and the notes below must simply do no harm.
    EXPECT_EQ (0, KUtility::KreadIntAttribute<int> (*element, "T", 0));
    KReadRecord::KnoteConverted (*element, { "T" });
    KReadRecord::KnoteMoved (*element, "Q");
}

// The notice names what is not kept, a number and a name for each kind, with the singular
// where one is meant, in the message language.
TEST (ReadRecord, TheNoticeNamesWhatIsNotKept)
{
    // KsetMessageLanguage changes a setting that would outlast this test and alter the messages
    // other tests compare, hence the reset object ahead of the first call.
    KTest::KScopedProcessStateReset stateReset;
    // Fills only the combined attribute fields and leaves leftOutNames and the value fields empty;
    // with no values counted, the notice treats all the attributes as left out.
    const auto report = [] (int elements, juce::StringArray elementNames, int attributes, juce::StringArray attributeNames, int replaced = 0)
    {
        KNotKeptReport r;
        r.elementCount = elements;
        r.elementNames = elementNames;
        r.attributeCount = attributes;
        r.attributeNames = attributeNames;
        r.replacedCharacters = replaced;
        r.firstReplacedLine = replaced > 0 ? 12 : 0;
        return r;
    };
    juce::StringArray many;
    // Two names more than are shown, so the list is cut and ends in an ellipsis. The expected
    // sentence has the figures written out, 10 elements and the names E0 to E7, so a change of the
    // constant has to be followed there.
    for (int i = 0; i < KUtility::kMaxNotKeptNamesShown + 2; ++i)
        many.add ("E" + juce::String (i));

    struct Case { KNotKeptReport report; int language; const char* text; };
    const Case cases[] = {
        { {}, 0, "" },
        { report (1, { "SCHEDULER" }, 0, {}), 0, "1 element (SCHEDULER) of this project could not be read and will not be saved." },
        { report (2, { "SCHEDULER", "FOO" }, 1, { "ZZZ" }), 0,
          "2 elements (SCHEDULER, FOO) and 1 attribute (ZZZ) of this project could not be read and will not be saved." },
        { report (0, {}, 3, { "ZZZ", "WIDTH" }), 0, "3 attributes (ZZZ, WIDTH) of this project could not be read and will not be saved." },
        { report (1, { "SCHEDULER" }, 0, {}), 3, "1 Element (SCHEDULER) dieses Projekts konnte nicht gelesen werden und wird nicht gespeichert." },
        { report (2, { "A", "B" }, 0, {}), 3, "2 Elemente (A, B) dieses Projekts konnten nicht gelesen werden und werden nicht gespeichert." },
        { report (10, many, 0, {}), 0,
          "10 elements (E0, E1, E2, E3, E4, E5, E6, E7, \xe2\x80\xa6) of this project could not be read and will not be saved." },
        { report (0, {}, 0, {}, 2), 0,
          "Text of this file holds bytes that are not valid in its encoding; they were read as the replacement character "
          "\xef\xbf\xbd, the first at line 12." },
        { report (1, { "X" }, 0, {}, 1), 0,
          "1 element (X) of this project could not be read and will not be saved.\n\nText of this file holds bytes that are not "
          "valid in its encoding; they were read as the replacement character \xef\xbf\xbd, the first at line 12." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        KUtility::KsetMessageLanguage (c.language);
        EXPECT_EQ (juce::String::fromUTF8 (c.text), KUtility::KdescribeNotKept (c.report));
    }

    // Values kept otherwise than read are told apart from what is left out, in a sentence of
    // their own; loose text is named as the user knows it.
    struct Compared { const char* read; const char* written; int language; const char* text; };
    // In the third case the name A belongs in both sentences: D lost its A, while the second C had
    // "y" and was written "z". The notice therefore needs the left-out names and the value names
    // apart, as the combined list would hold A for either reason.
    const Compared compared[] = {
        { "<P A=\"12abc\" B=\"1\"/>", "<P A=\"12\" B=\"1\"/>", 0,
          "1 attribute value (A) of this project does not fit its field: it was read, and will be saved, as another value." },
        { "<P A=\"12abc\" B=\"1e10\" Z=\"x\">words<Q/></P>", "<P A=\"12\" B=\"1\"/>", 0,
          "2 elements (text, Q) and 1 attribute (Z) of this project could not be read and will not be saved.\n\n"
          "2 attribute values (A, B) of this project do not fit their fields: they were read, and will be saved, as other values." },
        { "<P><C A=\"x\"/><C A=\"y\"/><D A=\"1\"/></P>", "<P><C A=\"x\"/><C A=\"z\"/><D/></P>", 0,
          "1 attribute (A) of this project could not be read and will not be saved.\n\n"
          "1 attribute value (A) of this project does not fit its field: it was read, and will be saved, as another value." },
        { "<P A=\"12abc\" B=\"1e10\"/>", "<P A=\"12\" B=\"1\"/>", 3,
          "2 Attributwerte (A, B) dieses Projekts passen nicht in ihre Felder: Sie wurden als andere Werte gelesen und werden so gespeichert." },
    };
    for (const auto& c : compared)
    {
        SCOPED_TRACE (c.read);
        // The comparison runs in language 0 and only the description in the language of the case,
        // which shows that the wording is chosen when the notice is made and not when the report
        // is filled.
        KUtility::KsetMessageLanguage (0);
        const auto notKept = readRecordCompare (c.read, c.written);
        KUtility::KsetMessageLanguage (c.language);
        EXPECT_EQ (juce::String::fromUTF8 (c.text), KUtility::KdescribeNotKept (notKept));
    }

    // Only the kind and the encoding are set; the name of the encoding goes into the message as it
    // stands, after the last colon.
    KOutsideXmlRefusal refusal;
    refusal.kind = KOutsideXmlRefusal::Kind::unknownEncoding;
    refusal.encoding = "Shift_JIS";
    KUtility::KsetMessageLanguage (0);
    EXPECT_EQ ("The file cannot be read: it is written in an encoding the console does not read: Shift_JIS",
               KUtility::KdescribeOutsideXmlRefusal (refusal));
}
