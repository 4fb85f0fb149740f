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
            EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false));
    }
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
