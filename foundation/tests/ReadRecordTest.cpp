#include "foundation/KCheckedAttributes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KReadRecord.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    std::unique_ptr<juce::XmlElement> readRecordParse (const char* text)
    {
        auto element = KUtility::KparseOutsideXMLText (juce::String::fromUTF8 (text));
        EXPECT_NE (nullptr, element) << text;
        return element;
    }

    KNotKeptReport readRecordCompare (const char* read, const char* written, const std::function<void (const juce::XmlElement&)>& load = {})
    {
        const auto readElement = readRecordParse (read);
        const auto writtenElement = readRecordParse (written);
        KNotKeptReport report;
        if (readElement == nullptr || writtenElement == nullptr)
            return report;

        const KReadRecord record;
        if (load)
            load (*readElement);
        record.KcompareWithWritten (*readElement, *writtenElement, report, "KTest::Kload");

        // The written text, read as the open reads it, tells the same: in the form the console
        // writes, and in a form only expat reads (a comment ahead).
        for (const juce::String& text : { juce::String ("<?xml version=\"1.0\" ?>\n") + written, juce::String ("<!-- -->") + written })
        {
            KNotKeptReport fromText;
            EXPECT_TRUE (record.KcompareWithWrittenText (*readElement, text.toRawUTF8(), text.getNumBytesAsUTF8(), fromText, "KTest::Kload"));
            EXPECT_EQ (report.elementCount, fromText.elementCount) << text;
            EXPECT_EQ (report.elementNames, fromText.elementNames) << text;
            EXPECT_EQ (report.attributeCount, fromText.attributeCount) << text;
            EXPECT_EQ (report.attributeNames, fromText.attributeNames) << text;
        }
        return report;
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
        int elements;
        const char* elementNames;
        int attributes;
        const char* attributeNames;
    };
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
        { "a class number the save changes", "<P><C DEF_ID=\"70015\" X=\"1\"/></P>", "<P><C DEF_ID=\"70020\" X=\"1\"/></P>", 0, "", 0, "" },
        { "text", "<P>words<C/></P>", "<P><C/></P>", 1, "#text", 0, "" },
        { "two of each, names once", "<P Z=\"1\"><C Z=\"1\"/><D/><D/></P>", "<P><C/></P>", 2, "D", 2, "Z" },
        { "names told apart by their references", "<P><C NAME=\"a&amp;b\" X=\"1\"/><C NAME=\"a&lt;b\"/></P>",
          "<P><C NAME=\"a&lt;b\"></C>\n<C NAME=\"a&amp;b\" X=\"1\"></C></P>", 0, "", 0, "" },
        { "a name with a character reference", "<P><C NAME=\"A\"/><C NAME=\"B\" X=\"1\"/></P>", "<P><C NAME=\"&#66;\" X=\"1\"/><C NAME=\"A\"/></P>",
          0, "", 0, "" },
        { "text kept", "<P>words<C/></P>", "<P>\n  other words <C></C></P>", 0, "", 0, "" },
        { "written text that is white space only", "<P>words</P>", "<P>\n \t</P>", 1, "#text", 0, "" },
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

// Written text that is no document (its tags crossed, cut short) is compared with nothing and
// said to be so, in either reading.
TEST (ReadRecord, WrittenTextThatIsNoDocumentIsNotCompared)
{
    const auto read = readRecordParse ("<P><C/></P>");
    ASSERT_NE (nullptr, read);
    const KReadRecord record;
    for (const char* written : { "<P><C></P></C>", "<?xml version=\"1.0\" ?><P><C>", "<!-- --><P><C></P></C>", "", "<P></P><Q></Q>" })
    {
        SCOPED_TRACE (written);
        KNotKeptReport report;
        EXPECT_FALSE (record.KcompareWithWrittenText (*read, written, std::strlen (written), report, "KTest::Kload"));
        EXPECT_TRUE (report.KisEmpty());
    }
}

// Loaders note what they converted from an older form (passed over) and the shared readers
// what they read but did not keep (named, also when the save writes the attribute again).
TEST (ReadRecord, NotesOfTheLoadDecideWhatIsTold)
{
    const auto report = readRecordCompare ("<P T=\"4294967296\" Q=\"1\"><OLD A=\"1\"/><C N=\"x\" DEF_NAME=\"y\"/></P>",
                                           "<P T=\"0\"><C N=\"x\"/></P>", [] (const juce::XmlElement& read)
    {
        EXPECT_EQ (0, KUtility::KreadIntAttribute<int> (read, "T", 0));
        KReadRecord::KnoteConverted (*read.getChildByName ("OLD"));
        KReadRecord::KnoteAttributeConverted (*read.getChildByName ("C"), "DEF_NAME");
    });

    EXPECT_EQ (0, report.elementCount);
    EXPECT_EQ (juce::StringArray ({ "T", "Q" }), report.attributeNames);

    // Outside every record a note goes nowhere.
    const auto element = readRecordParse ("<P T=\"x\"/>");
    EXPECT_EQ (0, KUtility::KreadIntAttribute<int> (*element, "T", 0));
}

// The notice names what is not kept, a number and a name for each kind, with the singular
// where one is meant, in the message language.
TEST (ReadRecord, TheNoticeNamesWhatIsNotKept)
{
    KTest::KScopedProcessStateReset stateReset;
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

    KOutsideXmlRefusal refusal;
    refusal.kind = KOutsideXmlRefusal::Kind::unknownEncoding;
    refusal.encoding = "Shift_JIS";
    KUtility::KsetMessageLanguage (0);
    EXPECT_EQ ("The file cannot be read: it is written in an encoding the console does not read: Shift_JIS",
               KUtility::KdescribeOutsideXmlRefusal (refusal));
}
