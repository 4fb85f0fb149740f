#include "foundation/KOutsideXml.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    class OutsideXml : public ::testing::Test
    {
    protected:
        juce::File fileNamed (const char* name) const { return folder.KgetFolder().getChildFile (name); }

        juce::File writeDocument (const char* name, const juce::String& text) const
        {
            const auto file = fileNamed (name);
            file.replaceWithText (text, false, false, nullptr);
            return file;
        }

        KTest::KTemporaryFolder folder;
    };
}

TEST_F (OutsideXml, ADocumentTypeNeverMakesTheReaderOpenAnotherFile)
{
    KTest::KFifoOpenProbe other (fileNamed ("other"));
    ASSERT_TRUE (other.KisReady());
    const auto otherPath = other.KgetFile().getFullPathName();

    struct Case
    {
        const char* label;
        juce::String documentType;
    };
    const Case cases[] = {
        { "external subset", "<!DOCTYPE DOC SYSTEM \"" + otherPath + "\">" },
        { "external entity", "<!DOCTYPE DOC [<!ENTITY xxe SYSTEM \"" + otherPath + "\">]>" },
        { "parameter entity", "<!DOCTYPE DOC [<!ENTITY % p SYSTEM \"" + otherPath + "\"> %p;]>" },
        { "internal entity", "<!DOCTYPE DOC [<!ENTITY xxe \"expanded\">]>" },
        { "after a comment", "<!-- note --><!DOCTYPE DOC SYSTEM \"" + otherPath + "\">" },
        // Taking out the first must not leave the second where the parser reads one.
        { "two in a row", "<!DOCTYPE DOC>\n<!DOCTYPE DOC [<!ENTITY xxe SYSTEM \"" + otherPath + "\">]>" },
        { "entities that name each other", "<!DOCTYPE A><!DOCTYPE DOC [<!ENTITY xxe \"&b;&b;\"><!ENTITY b \"&xxe;\">]>" },
        // The parser looks for the end of an instruction or comment after its opening.
        { "after \"<?>\"", "<?>?><!DOCTYPE DOC [<!ENTITY xxe \"expanded\">]>" },
        { "after \"<!-->\"", "<!-->--><!DOCTYPE DOC [<!ENTITY xxe \"&b;\"><!ENTITY b \"&xxe;\">]>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = writeDocument ("doc.xml", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n" + c.documentType
                                                        + "\n<DOC NAME=\"&xxe;\" KEEP=\"a&amp;b\"><CHILD/></DOC>");

        juce::String error;
        const auto root = KUtility::KparseOutsideXMLFile (file, &error);
        ASSERT_NE (nullptr, root) << error;
        EXPECT_EQ ("DOC", root->getTagName());
        EXPECT_EQ ("xxe", root->getStringAttribute ("NAME")); // the entity stays unexpanded
        EXPECT_EQ ("a&b", root->getStringAttribute ("KEEP")); // the predefined ones still read
        EXPECT_NE (nullptr, root->getChildByName ("CHILD"));
    }

    EXPECT_FALSE (other.KwasOpened());
}

TEST_F (OutsideXml, OnlyRegularFilesWithinTheLimitAreRead)
{
    const auto plain = writeDocument ("plain.xml", "<DOC A=\"1\"/>");
    juce::String text;
    EXPECT_TRUE (KUtility::KreadOutsideFileText (plain, text));
    EXPECT_EQ ("<DOC A=\"1\"/>", text);

    // The limit counts bytes: exactly the size passes, one byte less refuses.
    EXPECT_TRUE (KUtility::KreadOutsideFileText (plain, text, plain.getSize()));
    EXPECT_FALSE (KUtility::KreadOutsideFileText (plain, text, plain.getSize() - 1));
    EXPECT_TRUE (text.isEmpty());
    EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLFile (plain, nullptr, 4));

    EXPECT_FALSE (KUtility::KreadOutsideFileText (fileNamed ("missing.xml"), text));
    EXPECT_FALSE (KUtility::KreadOutsideFileText (folder.KgetFolder(), text));
    EXPECT_FALSE (KUtility::KreadOutsideFileText (juce::File(), text));

    // A named pipe would block a reader until someone writes: it is refused at once.
    KTest::KFifoOpenProbe pipe (fileNamed ("pipe.xml"));
    ASSERT_TRUE (pipe.KisReady());
    EXPECT_FALSE (KUtility::KreadOutsideFileText (pipe.KgetFile(), text));
    EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLFile (pipe.KgetFile()));

    const auto empty = writeDocument ("empty.xml", "");
    EXPECT_TRUE (KUtility::KreadOutsideFileText (empty, text));
    juce::String error;
    EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLFile (empty, &error));
    EXPECT_FALSE (error.isEmpty());
}

TEST_F (OutsideXml, ByteOrderMarksChooseTheEncoding)
{
    const auto utf16 = fileNamed ("utf16.xml");
    utf16.replaceWithText (juce::String (juce::CharPointer_UTF8 ("<DOC NAME=\"\xc3\xa9t\xc3\xa9\"/>")), true, true, nullptr);
    const auto utf8 = fileNamed ("utf8.xml");
    {
        juce::FileOutputStream out (utf8);
        const char bytes[] = "\xef\xbb\xbf<DOC NAME=\"\xc3\xa9t\xc3\xa9\"/>";
        out.write (bytes, sizeof (bytes) - 1);
    }

    for (const auto& file : { utf16, utf8 })
    {
        SCOPED_TRACE (file.getFileName());
        const auto root = KUtility::KparseOutsideXMLFile (file);
        ASSERT_NE (nullptr, root);
        EXPECT_EQ (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")), root->getStringAttribute ("NAME"));
    }

    // A file that is only a mark reads as empty text.
    const auto markOnly = fileNamed ("mark-only.xml");
    {
        juce::FileOutputStream out (markOnly);
        out.write ("\xef\xbb\xbf", 3);
    }
    juce::String text ("stale");
    EXPECT_TRUE (KUtility::KreadOutsideFileText (markOnly, text));
    EXPECT_TRUE (text.isEmpty());
    EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLFile (markOnly));
}

TEST_F (OutsideXml, TextWithoutADocumentTypeParsesAsTheFrameworkParsesIt)
{
    const char* documents[] = {
        "<?xml version=\"1.0\"?>\n<!-- c --><A X=\"&lt;&#65;\"><B>t</B></A>",
        "<A/>",
        "<!DOCTYPE A SYSTEM \"x\"", // unterminated: refused as the parser refuses it
        "<A><B></A>",
        "",
    };

    for (const auto* text : documents)
    {
        SCOPED_TRACE (text);
        const auto ours = KUtility::KparseOutsideXMLText (text);
        const auto framework = juce::XmlDocument (text).getDocumentElement();
        ASSERT_EQ (framework == nullptr, ours == nullptr);
        if (ours != nullptr)
        {
            EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false));
        }
    }
}

// The framework takes overlong UTF-8 forms as valid and keeps their bytes; copies of such a
// string are sized by its characters and overrun. Outside text reaches the parser, and the
// caller, with each character in its shortest form.
TEST_F (OutsideXml, OverlongCharactersAreReadInTheirShortestForm)
{
    const char overlong[] = "<A V=\"x\xc0\xb1\xe0\x80\xb2\" W=\"\xc3\xa9\"><B>\xc0\xb3</B></A>";
    const auto file = fileNamed ("overlong.xml");
    {
        juce::FileOutputStream out (file);
        out.write (overlong, sizeof (overlong) - 1);
    }

    juce::String fileText;
    ASSERT_TRUE (KUtility::KreadOutsideFileText (file, fileText));
    EXPECT_STREQ ("<A V=\"x12\" W=\"\xc3\xa9\"><B>3</B></A>", fileText.toRawUTF8());

    const auto fromFile = KUtility::KparseOutsideXMLFile (file);
    const auto fromText = KUtility::KparseOutsideXMLText (juce::String::createStringFromData (overlong, (int) sizeof (overlong) - 1));
    for (const auto* root : { fromFile.get(), fromText.get() })
    {
        ASSERT_NE (nullptr, root);
        EXPECT_STREQ ("x12", root->getStringAttribute ("V").toRawUTF8());
        EXPECT_STREQ ("\xc3\xa9", root->getStringAttribute ("W").toRawUTF8());
        EXPECT_STREQ ("3", root->getAllSubText().toRawUTF8());
    }

    // Text already in its shortest form is handed back as it is.
    const juce::String plain (juce::CharPointer_UTF8 ("<A W=\"\xc3\xa9\"/>"));
    EXPECT_EQ (plain.getCharPointer().getAddress(), KUtility::KshortestFormUTF8 (plain).getCharPointer().getAddress());
}

// The framework's parser never returns from a processing instruction followed by text inside
// an element; the reader refuses any after the prolog, and keeps those before the root.
TEST_F (OutsideXml, AProcessingInstructionInsideTheDocumentIsRefused)
{
    struct Case { const char* text; bool parses; };
    const Case cases[] = {
        { "<?CT?>\n<E><?x?>ER< ", false },
        { "<A><B/><?pi data?>text</A>", false },
        { "<A X=\"1\"/><?after?>", false },
        { "<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>\n<A><B/></A>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::String error;
        const auto root = KUtility::KparseOutsideXMLText (c.text, &error);
        EXPECT_EQ (c.parses, root != nullptr);
        EXPECT_EQ (c.parses, error.isEmpty()) << error;
    }
}

// The framework steps one character past the end of a hexadecimal character reference; where
// its digits run to the end of the text it parses (the document's, or that of an entity name
// parsed as markup, which ends at the first semicolon), it reads past the end of the buffer.
TEST_F (OutsideXml, ACharacterReferenceTheParserWouldReadPastIsRefused)
{
    struct Case { const char* text; bool parses; };
    const Case cases[] = {
        { "<A>&#x1", false },
        { "<A>&#X1f", false },
        { "<A>&#x", false },
        { "<A>&<B>&#x41;</A>", false },
        { "<A>&<B>&#x;</A>", false },
        { "<A>&#x41;</A>", true },
        { "<A X=\"&#x41;\">&#65;&lt;</A>", true },
        { "<A>&<B/>;&#x41;</A>", true }, // the reference follows the name's semicolon
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::String error;
        const auto root = KUtility::KparseOutsideXMLText (c.text, &error);
        EXPECT_EQ (c.parses, root != nullptr);
        if (! c.parses)
        {
            EXPECT_EQ ("character reference without its end", error);
        }
    }

    const auto root = KUtility::KparseOutsideXMLText ("<A>&#x41;&#x42;</A>");
    ASSERT_NE (nullptr, root);
    EXPECT_EQ ("AB", root->getAllSubText());
}
