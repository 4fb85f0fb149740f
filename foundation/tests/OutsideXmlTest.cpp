#include "foundation/KLocalizedText.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KResourceTable.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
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

    /** The text as the framework's parser was given it before expat built the tree: without
        its document type declaration, found and ended as that parser finds and ends it. */
    juce::String withoutDocumentType (const juce::String& text)
    {
        const auto start = text.indexOf ("<!DOCTYPE");
        if (start < 0)
            return text;

        int depth = 0;
        for (int i = start; i < text.length(); ++i)
        {
            if (text[i] == '<')
                ++depth;
            else if (text[i] == '>' && --depth == 0)
                return text.substring (0, start) + text.substring (i + 1);
        }
        return text;
    }
}

TEST_F (OutsideXml, ADocumentTypeNeverMakesTheReaderOpenAnotherFile)
{
    KTest::KFifoOpenProbe other (fileNamed ("other"));
    ASSERT_TRUE (other.KisReady());
    const auto otherPath = other.KgetFile().getFullPathName();

    // A document that is not well-formed is refused whole; one that is reads without the
    // declaration's entities.
    struct Case
    {
        const char* label;
        juce::String documentType;
        bool parses;
    };
    const Case cases[] = {
        { "external subset", "<!DOCTYPE DOC SYSTEM \"" + otherPath + "\">", true },
        { "external entity", "<!DOCTYPE DOC [<!ENTITY xxe SYSTEM \"" + otherPath + "\">]>", false }, // not in an attribute
        { "parameter entity", "<!DOCTYPE DOC [<!ENTITY % p SYSTEM \"" + otherPath + "\"> %p;]>", true },
        { "internal entity", "<!DOCTYPE DOC [<!ENTITY xxe \"expanded\">]>", true },
        { "after a comment", "<!-- note --><!DOCTYPE DOC SYSTEM \"" + otherPath + "\">", true },
        { "two in a row", "<!DOCTYPE DOC>\n<!DOCTYPE DOC [<!ENTITY xxe SYSTEM \"" + otherPath + "\">]>", false },
        { "entities that name each other", "<!DOCTYPE A><!DOCTYPE DOC [<!ENTITY xxe \"&b;&b;\"><!ENTITY b \"&xxe;\">]>", false },
        { "after \"<?>\"", "<?>?><!DOCTYPE DOC [<!ENTITY xxe \"expanded\">]>", false },
        { "after \"<!-->\"", "<!-->--><!DOCTYPE DOC [<!ENTITY xxe \"&b;\"><!ENTITY b \"&xxe;\">]>", false }, // recursive
        { "\">\" inside an entity's text", "<!-- c --><!DOCTYPE DOC [<!ENTITY xxe \">\"><!ENTITY yy \"<\">]>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = writeDocument ("doc.xml", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n" + c.documentType
                                                        + "\n<DOC NAME=\"&xxe;\" KEEP=\"a&amp;b\"><CHILD/></DOC>");

        juce::String error;
        const auto root = KUtility::KparseOutsideXMLFile (file, &error);
        if (! c.parses)
        {
            EXPECT_EQ (nullptr, root);
            EXPECT_FALSE (error.isEmpty());
            continue;
        }

        ASSERT_NE (nullptr, root) << error;
        EXPECT_EQ ("DOC", root->getTagName());
        EXPECT_EQ ("xxe", root->getStringAttribute ("NAME")); // the entity stays unexpanded
        EXPECT_EQ ("a&b", root->getStringAttribute ("KEEP")); // the predefined ones still read
        EXPECT_NE (nullptr, root->getChildByName ("CHILD"));
    }

    EXPECT_FALSE (other.KwasOpened());

    // Declared attribute types and defaults change nothing: values stay as written, and an
    // attribute the element does not carry is not added.
    const auto declared = KUtility::KparseOutsideXMLText (
        "<!DOCTYPE DOC [<!ATTLIST DOC NAME NMTOKENS #IMPLIED EXTRA CDATA \"default\">]><DOC NAME=\"  a   b  \"/>");
    ASSERT_NE (nullptr, declared);
    EXPECT_EQ ("  a   b  ", declared->getStringAttribute ("NAME"));
    EXPECT_FALSE (declared->hasAttribute ("EXTRA"));
    EXPECT_EQ (1, declared->getNumAttributes());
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

    // The refusal of a file says why it was not read.
    const struct { const char* what; juce::File file; KFileRefusal why; } unread[] = {
        { "pipe", pipe.KgetFile(), KFileRefusal::notRegularFile },
        { "folder", folder.KgetFolder(), KFileRefusal::notRegularFile },
        { "missing", fileNamed ("missing.xml"), KFileRefusal::missing },
    };
    for (const auto& u : unread)
    {
        SCOPED_TRACE (u.what);
        KOutsideXmlRefusal refusal;
        EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLFile (u.file, refusal));
        EXPECT_EQ (KOutsideXmlRefusal::Kind::notReadable, refusal.kind);
        EXPECT_EQ (u.why, refusal.file);
    }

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

// A UTF-16 file reads into the tree of its UTF-8 twin in both byte orders, also where the
// reader takes values and text as written: attribute values with references and line ends,
// CDATA sections and tolerated control characters. The file's bytes were read as UTF-8 there,
// so such values came out garbled. UTF-16 without a mark, which expat would take for UTF-16
// but the decoder reads as UTF-8, is refused at its first zero byte, as the decoder reads it.
TEST_F (OutsideXml, AUTF16FileReadsAsItsUTF8Twin)
{
    const juce::String document (juce::CharPointer_UTF8 (
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n"
        "<PROJECT NAME=\"Hall &amp; Co\" NOTE=\"line one&#10;line two\" DESC=\"caf\xc3\xa9 \xf0\x9f\x8e\xb5 &lt;main&gt;\">"
        "<![CDATA[a <raw> section]]>text &#1; with a control character</PROJECT>\n</KELVAN>"));

    const auto twin = KUtility::KparseOutsideXMLText (document);
    ASSERT_NE (nullptr, twin);
    ASSERT_NE (nullptr, twin->getChildByName ("PROJECT"));
    EXPECT_EQ ("Hall & Co", twin->getChildByName ("PROJECT")->getStringAttribute ("NAME"));
    EXPECT_EQ ("line one\nline two", twin->getChildByName ("PROJECT")->getStringAttribute ("NOTE"));

    const auto utf16Bytes = [&document] (bool bigEndian, bool mark)
    {
        juce::MemoryOutputStream out;
        const auto unit = [&out, bigEndian] (juce::uint32 u)
        {
            out.writeByte ((char) (bigEndian ? u >> 8 : u & 0xff));
            out.writeByte ((char) (bigEndian ? u & 0xff : u >> 8));
        };
        if (mark)
            unit (0xfeff);
        for (auto p = document.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = (juce::uint32) p.getAndAdvance();
            if (c >= 0x10000)
            {
                unit (0xd800 + ((c - 0x10000) >> 10));
                unit (0xdc00 + ((c - 0x10000) & 0x3ff));
            }
            else
            {
                unit (c);
            }
        }
        return out.getMemoryBlock();
    };

    for (const bool bigEndian : { false, true })
    {
        SCOPED_TRACE (bigEndian ? "big-endian" : "little-endian");
        const auto file = fileNamed ("utf16-document.xml");
        const auto bytes = utf16Bytes (bigEndian, true);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        KOutsideXmlRefusal refusal;
        const auto root = KUtility::KparseOutsideXMLFile (file, refusal);
        ASSERT_NE (nullptr, root) << refusal.logText;
        EXPECT_TRUE (root->isEquivalentTo (twin.get(), false));

        // Without a mark, the declaration's "<?" in UTF-16 tells the encoding, as it tells expat.
        const auto unmarked = utf16Bytes (bigEndian, false);
        ASSERT_TRUE (file.replaceWithData (unmarked.getData(), unmarked.getSize()));
        const auto unmarkedRoot = KUtility::KparseOutsideXMLFile (file, refusal);
        ASSERT_NE (nullptr, unmarkedRoot) << refusal.logText;
        EXPECT_TRUE (unmarkedRoot->isEquivalentTo (twin.get(), false));

        // Without a mark or a declaration nothing tells it: the first zero byte ends the text.
        const auto undeclared = unmarked.getData() != nullptr
                                  ? juce::MemoryBlock (static_cast<const char*> (unmarked.getData()) + 2 * (document.indexOf ("<KELVAN>")),
                                                       unmarked.getSize() - 2 * (size_t) document.indexOf ("<KELVAN>"))
                                  : juce::MemoryBlock();
        ASSERT_TRUE (file.replaceWithData (undeclared.getData(), undeclared.getSize()));
        EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLFile (file, refusal));
        EXPECT_EQ (KOutsideXmlRefusal::Kind::zeroByte, refusal.kind) << refusal.logText;
        EXPECT_EQ (1, refusal.line);
        EXPECT_EQ (bigEndian ? 1 : 2, refusal.column);
    }
}

// The tree is the framework's: attribute values as written, text between markup joined across
// comments and kept only when it is more than white space, a CDATA section as a text element
// of its own, line ends read as XML reads them.
TEST_F (OutsideXml, TextWithoutADocumentTypeParsesAsTheFrameworkParsesIt)
{
    const char* documents[] = {
        "<?xml version=\"1.0\"?>\n<!-- c --><A X=\"&lt;&#65;\"><B>t</B></A>",
        "<A/>",
        "<A Z=\"1\" A=\"2\" M=\"3\"/>",
        "<A X=\"a\tb\nc\r\nd\re\" Y=' two  blanks '/>",
        "<A\n   X=\"1\"\r\n   Y=\"&quot;\" Z='&apos;\"' W=\"&#x9;&#10;&amp;\"/>",
        "<A>\r\n  text\r\n  <B/>\r\n</A>\r\n",
        "<A>a<!-- c -->b<B/> <!-- d --> <C/>tail<!-- e --></A>",
        "<A>  <!-- only -->  <B>  x  </B>  </A>",
        "<A><![CDATA[x\r\ny]]><![CDATA[]]> <![CDATA[ ]]>after<![CDATA[<raw>&amp;]]></A>",
        "<A>x&amp;y&#x41;&#66;&lt;&gt;&quot;&apos;</A>",
        "<A>&#32;&#10;<B/>&#x20;</A>",
        "<A B:C=\"1\" xmlns:B=\"u\"><B:D/></A>",
        "<A N=\"Caf\xc3\xa9 \xe4\xb8\xad\">\xc3\xbc\xf0\x9f\x8e\x9b</A>",
        "<A>a]b]]c&gt;</A>",
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<?pi x?>\n<KELVAN>\n  <KELVAN_HEADER XML_TYPE=\"4\"></KELVAN_HEADER>\n</KELVAN>\n<!-- after -->\n",
        "<!DOCTYPE A SYSTEM \"x\"", // unterminated: refused as the parser refuses it
        "<A><B></A>",
        "",
    };

    for (const auto* text : documents)
    {
        SCOPED_TRACE (text);
        const auto given = juce::String::fromUTF8 (text);
        const auto ours = KUtility::KparseOutsideXMLText (given);
        const auto framework = juce::XmlDocument (given).getDocumentElement();
        ASSERT_EQ (framework == nullptr, ours == nullptr);
        if (ours != nullptr)
        {
            EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false)) << ours->toString() << "\n" << framework->toString();
        }
    }
}

// An element of many attributes gets them in one pass, not one by one (which took time in the
// square of their number): they read as the framework's parser reads them, in their order and
// with their values as written, whichever way the values were read; a name that parser does
// not take in a tag reads as expat read it.
TEST_F (OutsideXml, AnElementOfManyAttributesReadsAsTheFrameworkReadsIt)
{
    const auto manyAttributes = [] (const juce::String& prefix, const juce::String& value)
    {
        juce::String tag;
        for (int i = 0; i < 40; ++i)
            tag << " " << prefix << i << "=\"" << value << i << "\"";
        return tag;
    };

    const juce::String documents[] = {
        "<A" + manyAttributes ("N", "v") + "/>",
        "<A" + manyAttributes ("N", "&amp;&lt;&gt;&quot;&apos;'") + "><B" + manyAttributes ("M", "x") + ">t</B></A>",
        "<A" + manyAttributes ("N", "a\tb\nc\r\nd&#9;&#x41;") + "/>",
        "<A xmlns:b=\"u\"" + manyAttributes ("b:N", juce::String::fromUTF8 ("\xe4\xb8\xad")) + "/>",
    };
    for (const auto& text : documents)
    {
        SCOPED_TRACE (text.substring (0, 80));
        const auto ours = KUtility::KparseOutsideXMLText (text);
        const auto framework = juce::XmlDocument (text).getDocumentElement();
        ASSERT_NE (nullptr, ours);
        ASSERT_NE (nullptr, framework);
        EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false)) << ours->toString();
    }

    // Names the framework's parser refuses in a tag (a middle dot, a letter beyond ASCII), and
    // control characters that expat reads only masked.
    const std::pair<juce::String, juce::String> others[] = {
        { juce::String::fromUTF8 ("N\xc2\xb7"), "v" },
        { juce::String::fromUTF8 ("\xc3\xa9"), "v" },
        { "N", juce::String::charToString (1) },
    };
    for (const auto& [name, value] : others)
    {
        SCOPED_TRACE (name);
        const auto root = KUtility::KparseOutsideXMLText ("<A" + manyAttributes (name, value) + "/>");
        ASSERT_NE (nullptr, root);
        ASSERT_EQ (40, root->getNumAttributes());
        for (int i = 0; i < 40; ++i)
        {
            EXPECT_EQ (name + juce::String (i), root->getAttributeName (i));
            EXPECT_EQ (value + juce::String (i), root->getAttributeValue (i));
        }
    }
}

// The framework takes overlong UTF-8 forms as valid and keeps their bytes; copies of such a
// string are sized by its characters and overrun. A file's overlong forms are not UTF-8 and
// read as U+FFFD, one for each byte that starts no well-formed sequence; text that the
// framework made reaches the parser, and the caller, with each character in its shortest form.
TEST_F (OutsideXml, OverlongCharactersAreReadInTheirShortestForm)
{
    const char overlong[] = "<A V=\"x\xc0\xb1\xe0\x80\xb2\" W=\"\xc3\xa9\"><B>\xc0\xb3</B></A>";
    const auto file = fileNamed ("overlong.xml");
    {
        juce::FileOutputStream out (file);
        out.write (overlong, sizeof (overlong) - 1);
    }

    const juce::String replaced (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    juce::String fileText;
    ASSERT_TRUE (KUtility::KreadOutsideFileText (file, fileText));
    EXPECT_EQ ("<A V=\"x" + juce::String::repeatedString (replaced, 5) + "\" W=\"" + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) + "\"><B>"
                   + juce::String::repeatedString (replaced, 2) + "</B></A>",
               fileText);

    const auto fromFile = KUtility::KparseOutsideXMLFile (file);
    ASSERT_NE (nullptr, fromFile);
    EXPECT_EQ ("x" + juce::String::repeatedString (replaced, 5), fromFile->getStringAttribute ("V"));
    EXPECT_STREQ ("\xc3\xa9", fromFile->getStringAttribute ("W").toRawUTF8());

    const auto fromText = KUtility::KparseOutsideXMLText (juce::String::createStringFromData (overlong, (int) sizeof (overlong) - 1));
    ASSERT_NE (nullptr, fromText);
    EXPECT_STREQ ("x12", fromText->getStringAttribute ("V").toRawUTF8());
    EXPECT_STREQ ("\xc3\xa9", fromText->getStringAttribute ("W").toRawUTF8());
    EXPECT_STREQ ("3", fromText->getAllSubText().toRawUTF8());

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

// A character reference whose digits run to the end of the text, or whose '&' stands before
// markup, is no reference: the document is refused, and said to be cut short where the text
// ends inside it.
TEST_F (OutsideXml, ACharacterReferenceWithoutItsEndIsRefused)
{
    using Kind = KOutsideXmlRefusal::Kind;
    struct Case { const char* text; Kind kind; };
    const Case cases[] = {
        { "<A>&#x1", Kind::cutShort },
        { "<A>&#X1f", Kind::notWellFormed },
        { "<A>&#x", Kind::cutShort },
        { "<A>&<B>&#x41;</A>", Kind::notWellFormed },
        { "<A>&<B>&#x;</A>", Kind::notWellFormed },
        { "<A>&<B/>;&#x41;</A>", Kind::notWellFormed },
        { "<A>&#x41;</A>", Kind::none },
        { "<A X=\"&#x41;\">&#65;&lt;</A>", Kind::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        KOutsideXmlRefusal refusal;
        const auto root = KUtility::KparseOutsideXMLText (c.text, refusal);
        EXPECT_EQ (c.kind == Kind::none, root != nullptr);
        EXPECT_EQ (c.kind, refusal.kind) << refusal.logText;
    }

    const auto root = KUtility::KparseOutsideXMLText ("<A>&#x41;&#x42;</A>");
    ASSERT_NE (nullptr, root);
    EXPECT_EQ ("AB", root->getAllSubText());
}

// The framework's parser hands back what it read up to a fault. A document that is not
// well-formed XML is refused whole, with the reason; one that is reads whole.
TEST_F (OutsideXml, ADamagedDocumentIsRefusedWhole)
{
    // The reason names the place of the fault, in characters from 1, or that the text ends
    // before the document does.
    using Kind = KOutsideXmlRefusal::Kind;
    struct Case { const char* label; const char* text; Kind kind; int line; int column; };
    const Case damaged[] = {
        { "unclosed element", "<A><B X=\"1\"></B><C>", Kind::cutShort, 0, 0 },
        { "cut inside a start tag", "<A><B X=\"1\"></B><C Y=\"2", Kind::cutShort, 0, 0 },
        { "cut inside text", "<A><B>tex", Kind::cutShort, 0, 0 },
        { "cut inside a CDATA section", "<A><![CDATA[x", Kind::cutShort, 0, 0 },
        { "cut inside a character", "<A>\xe4\xb8", Kind::cutShort, 0, 0 },
        { "end tag of another element", "<A><B></C></A>", Kind::notWellFormed, 1, 9 },
        { "text after the root", "<A/>more", Kind::notWellFormed, 1, 5 },
        { "element after the root", "<A></A><B/>", Kind::notWellFormed, 1, 8 },
        { "'<' in an attribute value", "<A X=\"<\"/>", Kind::notWellFormed, 1, 7 },
        { "'<' where '>' was", "<A>\n  <B X=\"1\"<C/></B></A>", Kind::notWellFormed, 2, 11 },
        { "duplicate attribute", "<A X=\"1\" X=\"2\"/>", Kind::notWellFormed, 1, 10 },
        { "undeclared entity", "<A>&unknown;</A>", Kind::notWellFormed, 1, 4 },
        { "reference beyond Unicode", "<A>&#x110000;</A>", Kind::notWellFormed, 1, 4 },
        { "reference to zero", "<A X=\"&#0;\"/>", Kind::notWellFormed, 1, 7 },
        { "reference to a surrogate", "<A>&#xD800;</A>", Kind::notWellFormed, 1, 4 },
        { "after a name in another script", "<A N=\"\xe4\xb8\xad\"><B>\xe4\xb8\xad</C></A>", Kind::notWellFormed, 1, 16 },
        { "no root", "<!-- only a comment -->", Kind::cutShort, 0, 0 },
        { "declaration not at the start", "\n<?xml version=\"1.0\"?><A/>", Kind::notWellFormed, 2, 1 },
    };

    for (const auto& c : damaged)
    {
        SCOPED_TRACE (c.label);
        KOutsideXmlRefusal refusal;
        EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLText (juce::String::fromUTF8 (c.text), refusal));
        EXPECT_EQ (c.kind, refusal.kind) << refusal.logText;
        EXPECT_FALSE (refusal.logText.isEmpty());
        if (c.kind == Kind::notWellFormed)
        {
            EXPECT_EQ (c.line, refusal.line) << refusal.logText;
            EXPECT_EQ (c.column, refusal.column) << refusal.logText;
        }

        juce::String error;
        EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLText (juce::String::fromUTF8 (c.text), &error));
        EXPECT_EQ (refusal.logText, error);
    }

    // Line ends, comments, instructions and blanks after the root are part of a whole document.
    const auto whole = KUtility::KparseOutsideXMLText ("<?xml version=\"1.0\"?>\r\n<A X='1'><![CDATA[<raw>]]><!-- c --><B/></A>\n<!-- end -->\n");
    ASSERT_NE (nullptr, whole);
    EXPECT_EQ ("<raw>", whole->getAllSubText());
    EXPECT_NE (nullptr, whole->getChildByName ("B"));
}

// Control characters are not XML 1.0, but they break no structure: the framework's own writer
// puts them out as references, and a name may hold one. Such a document reads as it stands.
TEST_F (OutsideXml, ControlCharactersReadAsTheyStand)
{
    const auto root = KUtility::KparseOutsideXMLText (juce::String (juce::CharPointer_UTF8 (
        "<A RAW=\"a\x01" "b\" REF=\"&#1;&#x1F;\" KEEP=\"&#9;\"><B>x\x7f\x1b" "y&#27;\xef\xbf\xbf</B></A>")));
    ASSERT_NE (nullptr, root);
    EXPECT_EQ (juce::String ("a") + juce::String::charToString (1) + "b", root->getStringAttribute ("RAW"));
    EXPECT_EQ (juce::String::charToString (1) + juce::String::charToString (0x1f), root->getStringAttribute ("REF"));
    EXPECT_EQ ("\t", root->getStringAttribute ("KEEP"));
    EXPECT_EQ (juce::String ("x") + juce::String::charToString (0x7f) + juce::String::charToString (0x1b) + "y"
                   + juce::String::charToString (0x1b) + juce::String::charToString (0xffff),
               root->getChildByName ("B")->getAllSubText());

    // They do not make a damaged document whole, nor stand in markup.
    const char* refused[] = {
        "<A X=\"&#1;\"><B>\x01",
        "<A X=\"1\"\x01Y=\"2\"/>",
        "<A\x02/>",
        "\x03<A/>",
        "<A>\x01</A\x01>",
        "<A X=\"1\" &#1;/>",
    };
    for (const auto* text : refused)
    {
        SCOPED_TRACE (juce::String (text).replace ("\x01", "^A"));
        EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLText (text));
    }

    // In a CDATA section they stand as written too.
    const auto section = KUtility::KparseOutsideXMLText ("<A><![CDATA[\x01&#1;]]></A>");
    ASSERT_NE (nullptr, section);
    EXPECT_EQ (juce::String::charToString (1) + "&#1;", section->getAllSubText());

    // What the framework writes for such a name, it reads back.
    juce::XmlElement written ("PRESET");
    written.setAttribute ("NAME", juce::String ("Scene") + juce::String::charToString (2));
    const auto back = KUtility::KparseOutsideXMLText (written.toString());
    ASSERT_NE (nullptr, back);
    EXPECT_TRUE (back->isEquivalentTo (&written, false));
}

// The framework's parser recurses once per nested element: deep nesting is refused before it
// reaches the parser, at a depth far above what the console writes.
TEST_F (OutsideXml, NestingDeeperThanTheBoundIsRefused)
{
    const auto nested = [] (int depth)
    {
        return "<?xml version=\"1.0\"?>\n" + juce::String::repeatedString ("<N>", depth) + "x"
               + juce::String::repeatedString ("</N>", depth);
    };

    struct Case { int depth; bool parses; };
    const Case cases[] = { { KUtility::kMaxOutsideXMLDepth, true }, { KUtility::kMaxOutsideXMLDepth + 1, false }, { 100000, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.depth);
        juce::String error;
        const auto root = KUtility::KparseOutsideXMLText (nested (c.depth), &error);
        EXPECT_EQ (c.parses, root != nullptr) << error;
        if (! c.parses)
        {
            EXPECT_TRUE (error.contains ("nested")) << error;
        }
    }

    // Still open at the end (a cut file): refused the same way, not first parsed.
    juce::String error;
    EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLText (juce::String::repeatedString ("<N>", 30000), &error));
    EXPECT_TRUE (error.contains ("nested")) << error;
}

// One byte that is not UTF-8 costs only its own character: the rest of the file, other
// non-ASCII names included, reads as written.
TEST_F (OutsideXml, ABadByteCostsOnlyItsOwnCharacter)
{
    const juce::String replaced (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    struct Case { const char* label; std::string bytes; juce::String text; };
    const Case cases[] = {
        { "stray 0xFF", "a\xff" "b", "a" + replaced + "b" },
        { "cut sequence before ASCII", "a\xe4\xb8" "b", "a" + replaced + "b" },
        { "cut sequence at the end", "a\xf0\x9f\x8e", "a" + replaced },
        { "lone continuation bytes", "\x80\xbf", replaced + replaced },
        { "encoded surrogate", "\xed\xa0\x80", replaced + replaced + replaced },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", replaced + replaced + replaced + replaced },
        { "well-formed", "\xe4\xb8\xad\xf0\x9f\x8e\x9b", juce::String (juce::CharPointer_UTF8 ("\xe4\xb8\xad\xf0\x9f\x8e\x9b")) },
        { "UTF-8 mark dropped", "\xef\xbb\xbf" "a", "a" },
        { "UTF-16 little-endian, lone surrogate", std::string ("\xff\xfe" "a\0\x00\xd8" "b\0", 8), "a" + replaced + "b" },
        { "UTF-16 big-endian, pair and odd byte", std::string ("\xfe\xff\xd8\x3c\xdf\x9b\x00", 7),
          juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\x9b")) + replaced },
        { "ends at a zero byte", std::string ("a\0\xff", 3), "a" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.text, KUtility::KdecodeOutsideText (c.bytes.data(), c.bytes.size()));
    }

    // A project with one such byte in one name keeps every other name.
    const auto file = fileNamed ("names.xml");
    {
        juce::FileOutputStream out (file);
        const char bytes[] = "<A><D NAME=\"Foyer \xe4\xb8\xad\xe6\x96\x87 Caf\xc3\xa9\"/><D NAME=\"Hall\xff\"/><D NAME=\"K\xc3\xbc" "che\"/></A>";
        out.write (bytes, sizeof (bytes) - 1);
    }

    const auto root = KUtility::KparseOutsideXMLFile (file);
    ASSERT_NE (nullptr, root);
    ASSERT_EQ (3, root->getNumChildElements());
    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 ("Foyer \xe4\xb8\xad\xe6\x96\x87 Caf\xc3\xa9")), root->getChildElement (0)->getStringAttribute ("NAME"));
    EXPECT_EQ ("Hall" + replaced, root->getChildElement (1)->getStringAttribute ("NAME"));
    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 ("K\xc3\xbc" "che")), root->getChildElement (2)->getStringAttribute ("NAME"));
}

// A zero byte ends the text as the decoder reads it. A document it cuts off is refused as
// holding a zero byte, at that byte's line and column, not as cut short (it is not); one that
// is whole before it reads as before, and a UTF-16 file, whose characters hold zero bytes,
// reads on.
TEST_F (OutsideXml, AZeroByteIsNamedWhereItStands)
{
    using Kind = KOutsideXmlRefusal::Kind;
    struct Case { const char* label; std::string bytes; Kind kind; int line; int column; };
    const auto bytesOf = [] (const auto& text) { return std::string (text, sizeof (text) - 1); };
    const Case cases[] = {
        { "inside an element", bytesOf ("<A>\n  <B X=\"1\"\0/>\n</A>"), Kind::zeroByte, 2, 11 },
        { "after a character of two bytes", bytesOf ("<A N=\"\xc3\xa9\0\"/>"), Kind::zeroByte, 1, 8 },
        { "after a UTF-8 mark", bytesOf ("\xef\xbb\xbf<A>\0</A>"), Kind::zeroByte, 1, 4 },
        { "cut short before it", bytesOf ("<A><B>\0"), Kind::zeroByte, 1, 7 },
        { "a broken tag before it", bytesOf ("<A><<B/>\0</A>"), Kind::notWellFormed, 1, 5 },
        { "after the whole document", bytesOf ("<A/>\n\0\0"), Kind::none, 0, 0 },
        { "UTF-16", bytesOf ("\xff\xfe<\0A\0/\0>\0"), Kind::none, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = fileNamed ("zero.xml");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        KOutsideXmlRefusal refusal;
        const auto root = KUtility::KparseOutsideXMLFile (file, refusal);
        EXPECT_EQ (c.kind == Kind::none, root != nullptr);
        EXPECT_EQ (c.kind, refusal.kind) << refusal.logText;
        EXPECT_EQ (c.line, refusal.line);
        EXPECT_EQ (c.column, refusal.column);
    }
}

// A declared encoding the reader does not decode is refused with its name as written; bytes of
// the name that are no UTF-8 (one that ends the name cut short) show as U+FFFD and are read no
// further than the name.
TEST_F (OutsideXml, AnUnknownEncodingIsNamedAsWritten)
{
    struct Case { const char* label; std::string bytes; const char* name; };
    const auto bytesOf = [] (const auto& text) { return std::string (text, sizeof (text) - 1); };
    const Case cases[] = {
        { "a plain name", bytesOf ("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><A/>"), "Shift_JIS" },
        { "a byte that is no UTF-8", bytesOf ("<?xml version=\"1.0\" encoding=\"ut_TYPE\xff\"=1\xff\xff\xff\xff\xff\xff\xff"), "ut_TYPE\xef\xbf\xbd" },
        { "a sequence cut at the name's end", bytesOf ("<?xml version=\"1.0\" encoding='K\xe2\x82'?><A/>"), "K\xef\xbf\xbd" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = fileNamed ("encoding.xml");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        KOutsideXmlRefusal refusal;
        EXPECT_EQ (nullptr, KUtility::KparseOutsideXMLFile (file, refusal));
        EXPECT_EQ (KOutsideXmlRefusal::Kind::unknownEncoding, refusal.kind) << refusal.logText;
        EXPECT_EQ (juce::String::fromUTF8 (c.name), refusal.encoding);
    }
}

// The framework's parser is the measure: every document compiled into the console, the sample
// site and every seed of the fuzz targets that read XML read into the tree the framework's
// parser builds for it (without a document type declaration, which the framework would
// follow). A seed refused as damaged is the framework's no measure.
TEST_F (OutsideXml, ShippedDocumentsAndSeedsReadAsTheFrameworkReadsThem)
{
    struct Document { juce::String label; juce::String text; bool mustRead; };
    std::vector<Document> documents;
    for (int i = 0; i < kNumResources; ++i)
    {
        const auto& entry = kResourceTable[i];
        const auto text = KUtility::KdecodeOutsideText (entry.data, (size_t) entry.size);
        const auto start = text.trimStart();
        if (start.startsWith ("<?xml") || start.startsWithIgnoreCase ("<KELVAN"))
            documents.push_back ({ "resource " + juce::String::toHexString ((juce::int64) entry.hash), text, true });
    }
    const auto shipped = documents.size();

    juce::String site;
    ASSERT_TRUE (KUtility::KreadOutsideFileText (KTest::KgetSampleSiteFile(), site));
    documents.push_back ({ "sample site", site, true });

    for (const auto* target : { "outside-xml", "project-open", "device-links", "known-device-file", "protocol-elements", "identity-element" })
    {
        const auto seeds = juce::File (KFUZZ_CORPUS_FOLDER).getChildFile (target).findChildFiles (juce::File::findFiles, false);
        ASSERT_FALSE (seeds.isEmpty()) << target;
        for (const auto& seed : seeds)
        {
            juce::String text;
            ASSERT_TRUE (KUtility::KreadOutsideFileText (seed, text));
            documents.push_back ({ juce::String (target) + "/" + seed.getFileName(), text, false });
        }
    }

    size_t compared = 0;
    for (const auto& document : documents)
    {
        SCOPED_TRACE (document.label);
        juce::String error;
        const auto ours = KUtility::KparseOutsideXMLText (document.text, &error);
        if (document.mustRead)
        {
            ASSERT_NE (nullptr, ours) << error;
        }
        if (ours == nullptr)
            continue;

        const auto framework = juce::XmlDocument (withoutDocumentType (document.text)).getDocumentElement();
        ASSERT_NE (nullptr, framework);
        EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false));
        ++compared;
    }

    EXPECT_GT (shipped, (size_t) 100);
    EXPECT_GT (compared, shipped + 20);
}

// The reason a user is shown, in the message's language, after the message.
TEST_F (OutsideXml, TheReasonForARefusalIsToldInTheMessageLanguage)
{
    KTest::KScopedProcessStateReset stateReset;
    using Kind = KOutsideXmlRefusal::Kind;
    struct Case { KOutsideXmlRefusal refusal; int language; const char* text; };
    const Case cases[] = {
        { { Kind::cutShort, 0, 0, "no element found" }, 0, "The file is cut short: its end is missing." },
        { { Kind::notWellFormed, 12, 7, "x" }, 0, "The file is not well formed at line 12, column 7" },
        { { Kind::notWellFormed, 12, 7, "x" }, 3, "Die Datei ist nicht wohlgeformt, in Zeile 12, Spalte 7" },
        { { Kind::notWellFormed, 3, 40, "x" }, 1, "\xe6\x96\x87\xe4\xbb\xb6\xe6\xa0\xbc\xe5\xbc\x8f\xe4\xb8\x8d\xe6\xad\xa3\xe7\xa1\xae\xef\xbc\x8c"
                                                    "\xe4\xbd\x8d\xe7\xbd\xae\xef\xbc\x9a\xe8\xa1\x8c 3\xef\xbc\x8c\xe5\x88\x97 40" },
        { { Kind::nestedTooDeep, 0, 0, "x" }, 5, "Les \xc3\xa9l\xc3\xa9ments du fichier sont imbriqu\xc3\xa9s trop profond\xc3\xa9ment pour \xc3\xaatre lus." },
        { { Kind::notReadable, 0, 0, "file not readable" }, 0, "" },
        { { Kind::notReadable, 0, 0, "x", KFileRefusal::notRegularFile }, 0,
          "The file cannot be read: it is no regular file, but a folder, a pipe or a device." },
        { { Kind::notReadable, 0, 0, "x", KFileRefusal::notPermitted }, 3,
          "Die Datei kann nicht gelesen werden: Sie haben keine Berechtigung, sie zu lesen." },
        { { Kind::notReadable, 0, 0, "x", KFileRefusal::tooLarge }, 6, "No se puede leer el archivo: es demasiado grande." },
        { { Kind::notReadable, 0, 0, "x", KFileRefusal::readFailed }, 0, "The file cannot be read." },
        { { Kind::zeroByte, 4, 9, "x" }, 0, "The file holds a zero byte at line 4, column 9" },
        { { Kind::zeroByte, 4, 9, "x" }, 5, "Le fichier contient un octet nul \xc3\xa0 la ligne 4, colonne 9" },
        { {}, 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        KUtility::KsetMessageLanguage (c.language);
        EXPECT_EQ (juce::String::fromUTF8 (c.text), KUtility::KdescribeOutsideXmlRefusal (c.refusal));
    }
}
