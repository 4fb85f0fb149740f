/*
 * Checks both directions of KUtility's XML envelope: writing the header and footer to a stream,
 * and reading a header back from a file. The written bytes are compared exactly, and the writer is
 * also made to fail at each piece in turn. The reader gets documents from a temporary folder: an
 * envelope with odd or missing attributes still fills the out parameters, while a file without a
 * usable envelope gives 0 and leaves them alone. The fixture initializes the edition before each
 * test, because the expected headers carry an edition number, 9.
 */
#include "foundation/KEditionLookups.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KXmlEnvelope.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // The eight pieces of the header of a kind-4 document in this build, as written.
    const char* const kHeaderPieces[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n",
        "<KELVAN>\n",
        "  <KELVAN_HEADER",
        " XML_TYPE=\"4\"",
        " XML_CONSOLE_APP=\"PembraConsole\"",
        " XML_APP_VERSION=\"4.6.6\"",
        " XML_OEM_ID=\"9\"",
        "></KELVAN_HEADER>",
    };

    // The eight pieces above joined into one string. It ends at the header's closing tag without a
    // newline, so a footer written to the same stream follows on the same line.
    const char* const kProjectHeader =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<KELVAN>\n"
        "  <KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"PembraConsole\" XML_APP_VERSION=\"4.6.6\" "
        "XML_OEM_ID=\"9\"></KELVAN_HEADER>";

    class XmlEnvelope : public ::testing::Test
    {
    protected:
        void SetUp() override { KUtility::KinitializeEditionID(); }

        // Declared before folder, so it is built first and destroyed last, after the folder object
        // has gone.
        KTest::KScopedProcessStateReset stateReset;

        // Writes UTF-8 without a byte-order mark and leaves line breaks as given, so the test
        // decides which bytes the reader sees. A second call with the same name replaces the
        // earlier file.
        juce::File writeFile (const juce::String& name, const juce::String& text)
        {
            auto file = folder.KgetFolder().getChildFile (name);
            file.replaceWithText (text, false, false, nullptr);
            return file;
        }

        KTest::KTemporaryFolder folder;
    };

    // The attributes are joined straight onto the element name, so a non-empty list must begin
    // with a space: " XML_TYPE=\"4\"" gives <KELVAN_HEADER XML_TYPE="4">. The root and header
    // names can be replaced to test how they are matched.
    juce::String headerDocument (const juce::String& headerAttributes, const juce::String& root = "KELVAN",
                                 const juce::String& header = "KELVAN_HEADER")
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<" + root + ">\n  <" + header + headerAttributes
             + "></" + header + ">\n</" + root + ">";
    }
}

TEST_F (XmlEnvelope, HeaderAndFooterAreByteExact)
{
    juce::MemoryOutputStream out;
    ASSERT_TRUE (KUtility::KwriteXMLFileHeader (out, 4));
    EXPECT_EQ (juce::String (kProjectHeader), out.toUTF8());

    juce::MemoryOutputStream footer;
    ASSERT_TRUE (KUtility::KwriteXMLFileFooter (footer));
    EXPECT_EQ ("</KELVAN>", footer.toUTF8());
}

TEST_F (XmlEnvelope, KindIsWrittenInDecimalWithItsSign)
{
    struct Case { int kind; const char* attribute; };
    // 16 would show up as 10 if it were written in hexadecimal, and 0 must be written rather than
    // left out. The spaces round each expected attribute make the whole value match, up to the
    // start of the next attribute.
    const Case cases[] = { { -1, " XML_TYPE=\"-1\" " }, { 16, " XML_TYPE=\"16\" " }, { 0, " XML_TYPE=\"0\" " } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        juce::MemoryOutputStream out;
        ASSERT_TRUE (KUtility::KwriteXMLFileHeader (out, c.kind));
        EXPECT_TRUE (out.toUTF8().contains (c.attribute)) << out.toUTF8();
    }
}

TEST_F (XmlEnvelope, HeaderStopsAtTheFirstFailedWrite)
{
    // The number of bytes the stream accepts, which is the summed length of the pieces before the
    // failing one: 0, then 40 for the XML declaration, 49 after the root tag, 65 after the
    // header's name, and so on. The result must be false each time, with exactly those bytes
    // written.
    size_t bytesBefore = 0;

    for (int failing = 0; failing < 8; ++failing)
    {
        SCOPED_TRACE (failing);
        KTest::KFailingOutputStream out (bytesBefore);
        EXPECT_FALSE (KUtility::KwriteXMLFileHeader (out, 4));
        EXPECT_EQ (bytesBefore, out.KgetWritten().getDataSize());
        EXPECT_TRUE (juce::String (kProjectHeader).startsWith (out.KgetWritten().toUTF8()));

        bytesBefore += std::strlen (kHeaderPieces[failing]);
    }

    // The sum now covers all eight pieces, so a stream with room for exactly the whole header must
    // succeed.
    KTest::KFailingOutputStream enough (bytesBefore);
    EXPECT_TRUE (KUtility::KwriteXMLFileHeader (enough, 4));
}

// Header and footer alone already form a well-formed document. The kind comes back as 15, the
// value of K_XML_TYPE_LUA_DRIVER.
TEST_F (XmlEnvelope, HeaderOfOurOwnFileReadsBack)
{
    juce::MemoryOutputStream out;
    KUtility::KwriteXMLFileHeader (out, K_XML_TYPE_LUA_DRIVER);
    KUtility::KwriteXMLFileFooter (out);
    const auto file = writeFile ("own.xml", out.toUTF8());

    juce::String application, version;
    int edition = -1;
    EXPECT_EQ (15, KUtility::KreadXMLFileHeader (file, application, version, edition));
    EXPECT_EQ ("PembraConsole", application);
    EXPECT_EQ ("4.6.6", version);
    EXPECT_EQ (9, edition);
}

TEST_F (XmlEnvelope, HeaderTestOfEnvelopedDocuments)
{
    struct Case
    {
        const char* what;
        juce::String document;
        int result;
        const char* application;
        const char* version;
        int edition;
    };

    // Element names match in another letter case, but attribute names and the application name do
    // not. A foreign application turns the result into 99, yet its attributes are still handed
    // out; a missing application is accepted. XML_OEM decides the edition when its name is known,
    // so "Kelvan" gives 0 despite the id 9, while "Nobody" falls back to the id 5.
    const Case cases[] = {
        { "names in other letter case", headerDocument (" XML_TYPE=\"4\"", "kelvan", "Kelvan_Header"), 4, "", "", 0 },
        { "older application name", headerDocument (" XML_TYPE=\"1\" XML_CONSOLE_APP=\"CalConsole\" XML_APP_VERSION=\"3.2\""),
          1, "CalConsole", "3.2", 0 },
        { "application in other case", headerDocument (" XML_TYPE=\"4\" XML_CONSOLE_APP=\"pembraconsole\" XML_APP_VERSION=\"4.0\" XML_OEM_ID=\"3\""),
          99, "pembraconsole", "4.0", 3 },
        { "foreign application", headerDocument (" XML_TYPE=\"4\" XML_CONSOLE_APP=\"Other\" XML_APP_VERSION=\"1\""),
          99, "Other", "1", 0 },
        { "unknown edition name", headerDocument (" XML_TYPE=\"3\" XML_OEM=\"Nobody\" XML_OEM_ID=\"5\""), 3, "", "", 5 },
        { "edition name wins", headerDocument (" XML_TYPE=\"3\" XML_OEM=\"Kelvan\" XML_OEM_ID=\"9\""), 3, "", "", 0 },
        { "missing kind", headerDocument (" XML_CONSOLE_APP=\"PembraConsole\" XML_APP_VERSION=\"4.6.6\" XML_OEM_ID=\"9\""),
          0, "PembraConsole", "4.6.6", 9 },
        { "kind not a number", headerDocument (" XML_TYPE=\"abc\""), 0, "", "", 0 },
        { "old time stamp ignored", headerDocument (" XML_TYPE=\"4\" XML_MOD_TIME=\"10/29/2010 1:07:23 AM\""), 4, "", "", 0 },
        { "first of two headers",
          "<KELVAN><KELVAN_HEADER XML_TYPE=\"6\" XML_APP_VERSION=\"a\"/><KELVAN_HEADER XML_TYPE=\"12\" XML_APP_VERSION=\"b\"/></KELVAN>",
          6, "", "a", 0 },
        { "header after content", "<KELVAN><DEVICE/><KELVAN_HEADER XML_TYPE=\"13\"/></KELVAN>", 13, "", "", 0 },
        { "attribute name in other case", headerDocument (" xml_type=\"4\" XML_TYPE=\"1\""), 1, "", "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeFile ("case.xml", c.document);

        // Starting values that no case expects, so a missing attribute must really be written as
        // an empty string or 0. This holds even where the kind itself comes back as 0.
        juce::String application ("unset"), version ("unset");
        int edition = -7;
        EXPECT_EQ (c.result, KUtility::KreadXMLFileHeader (file, application, version, edition));
        EXPECT_EQ (juce::String (c.application), application);
        EXPECT_EQ (juce::String (c.version), version);
        EXPECT_EQ (c.edition, edition);
    }
}

TEST_F (XmlEnvelope, UnreadableFilesGiveZeroAndLeaveTheOutParameters)
{
    // A file refused as a document says why; a document without the envelope was read.
    using Kind = KOutsideXmlRefusal::Kind;
    struct Case { const char* what; juce::File file; Kind refusal; };
    const auto missing = folder.KgetFolder().getChildFile ("missing.xml");
    // The files are written while this array is built, before the loop starts, so each needs a
    // name of its own. A mismatched closing tag counts as not well-formed, but text that ends
    // inside an attribute value counts as cut short, as does an empty file.
    const Case cases[] = {
        { "empty path", juce::File(), Kind::none },
        { "folder", folder.KgetFolder(), Kind::none },
        { "missing file", missing, Kind::none },
        { "empty file", writeFile ("empty.xml", ""), Kind::cutShort },
        { "not XML", writeFile ("text.xml", "just some text, not markup"), Kind::notWellFormed },
        { "broken XML", writeFile ("broken.xml", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"></KELVAN>"), Kind::notWellFormed },
        { "cut XML", writeFile ("cut.xml", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"></KELVAN_HEADER><PROJECT NAME=\"Ha"), Kind::cutShort },
        { "other root", writeFile ("other.xml", headerDocument (" XML_TYPE=\"4\"", "SYSTEM_SETTINGS")), Kind::none },
        { "no header", writeFile ("noheader.xml", "<KELVAN><SYSTEM_SETTINGS/></KELVAN>"), Kind::none },
        { "header as root", writeFile ("root.xml", "<KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"PembraConsole\"/>"), Kind::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String application ("unset"), version ("unset"), luaVersion ("unset");
        int edition = -7;

        // Called first without a refusal argument, which is optional, and then with one; the
        // result must be 0 both ways.
        EXPECT_EQ (0, KUtility::KreadXMLFileHeader (c.file, application, version, edition));
        EXPECT_EQ ("unset", application);
        EXPECT_EQ ("unset", version);
        EXPECT_EQ (-7, edition);

        KOutsideXmlRefusal refusal;
        refusal.kind = Kind::nestedTooDeep; // a stale value, to be overwritten
        EXPECT_EQ (0, KUtility::KreadXMLFileHeader (c.file, application, version, edition, &refusal));
        EXPECT_EQ (c.refusal, refusal.kind) << refusal.logText;

        EXPECT_EQ (0, KUtility::KreadLuaDriverXMLHeader (c.file, luaVersion));
        EXPECT_EQ ("unset", luaVersion);
    }
}

TEST_F (XmlEnvelope, LuaDriverHeaderGivesKindAndLuaVersionWithoutTestingTheApplication)
{
    juce::String luaVersion ("unset");
    const auto driver = writeFile ("LuaDriver.xml",
                                   headerDocument (" XML_TYPE=\"15\" XML_CONSOLE_APP=\"DriverTool\" XML_LUA_VERSION=\"2.1\""));
    // DriverTool is not an application name that KreadXMLFileHeader accepts, yet the kind comes
    // back as 15 here and not as 99.
    EXPECT_EQ (15, KUtility::KreadLuaDriverXMLHeader (driver, luaVersion));
    EXPECT_EQ ("2.1", luaVersion);

    const auto withoutVersion = writeFile ("plain.xml", headerDocument (" XML_TYPE=\"4\""));
    // luaVersion still holds "2.1" from the first read, so the empty result shows that a missing
    // attribute clears the old value.
    EXPECT_EQ (4, KUtility::KreadLuaDriverXMLHeader (withoutVersion, luaVersion));
    EXPECT_TRUE (luaVersion.isEmpty());
}
