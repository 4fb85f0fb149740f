#include "definitions/KObjectDefinition.h"
#include "definitions/KSmallDefinitionLibraries.h"
#include "definitions/KSmallDefinitions.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    constexpr const char* kResource = "KelvanIOConf_xml";

    std::unique_ptr<KObjectDefinition> makeDefinition (int id, const juce::String& name, const juce::String& desc = {})
    {
        auto d = std::make_unique<KIODefinition>();
        d->KsetID (id);
        d->KsetName (name);
        d->KsetDescription (desc);
        return d;
    }

    // Adds a record and answers the pointer the library now owns.
    KObjectDefinition* add (KObjectDefinitionLibrary& library, int id, const juce::String& name, const juce::String& desc = {})
    {
        auto* d = makeDefinition (id, name, desc).release();
        library.kaddDefinition (d);
        return d;
    }

    juce::Array<int> ids (std::initializer_list<int> values) { return juce::Array<int> (values); }

    class ObjectDefinitionLibraryTest : public ::testing::Test
    {
    protected:
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KFixtureDocuments documents;
        KIODefinitionLibrary library;
    };
}

// ---------------------------------------------------------------------------------------------
// The documents' lenient form

TEST_F (ObjectDefinitionLibraryTest, LenientDocumentsLoadCompletely)
{
    struct Case { const char* label; std::string text; juce::Array<int> loaded; const char* descOf1; const char* nameOf1; };
    const Case cases[] = {
        { "closing tags with other names",
          KTest::KmakeDocument ("<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"a\"></DEFINTION>\r\n<DEFINITION ID=\"2\" NAME=\"B\"></IO>"),
          ids ({ 1, 2 }), "a", "A" },
        { "misspelt end of library and root",
          "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/><LIBRARY><DEFINITION ID=\"1\" NAME=\"A\" DESC=\"a\"/></LIBARY>"
          "<LIBRARY><DEFINITION ID=\"2\" NAME=\"B\"/></LIBRARY></KELAVN>",
          ids ({ 1, 2 }), "a", "A" },
        { "'<' and '>' inside attribute values",
          KTest::KmakeDocument ("<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"in <b> out\"/><DEFINITION ID=\"2\" NAME=\"<B>\"/>"
                                "<DEFINITION ID=\"3\" NAME=\"C\"/>"),
          ids ({ 1, 2, 3 }), "in <b> out", "A" },
        { "attributes without blanks between them",
          KTest::KmakeDocument ("<DEFINITION ID=\"1\"NAME=\"A\"DESC=\"a\"CAT1=\"X\"/><DEFINITION ID=\"2\"NAME=\"B\"/>"),
          ids ({ 1, 2 }), "a", "A" },
        { "comment before the XML declaration",
          "<!-- generated, do not edit -->\r\n<!-- second comment -->\r\n" + KTest::KmakeDocument ("<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"a\"/>"),
          ids ({ 1 }), "a", "A" },
        { "repeated attributes: the first counts",
          KTest::KmakeDocument ("<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"a\" NAME=\"Z\" DESC=\"z\" ID=\"9\"/>"),
          ids ({ 1 }), "a", "A" },
        { "comments anywhere",
          "<?xml version=\"1.0\"?><!-- a --><KELVAN><!-- b --><KELVAN_HEADER XML_TYPE=\"4\"/><LIBRARY><!-- c -->"
          "<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"a\"><!-- d --></DEFINITION><!-- e --><DEFINITION ID=\"2\" NAME=\"B\"/></LIBRARY></KELVAN>",
          ids ({ 1, 2 }), "a", "A" },
        { "tags in any case",
          "<kelvan><Kelvan_Header XML_TYPE=\"4\"/><Library><definition ID=\"1\" NAME=\"A\" DESC=\"a\"/><Definition ID=\"2\"/></Library></kelvan>",
          ids ({ 1, 2 }), "a", "A" },
        { "other elements are skipped",
          "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/><DEFINITION ID=\"7\"/><LIBRARY><ITEM ID=\"8\"/>text<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"a\">"
          "<DEFINITION ID=\"9\"/></DEFINITION></LIBRARY><OTHER><DEFINITION ID=\"6\"/></OTHER></KELVAN>",
          ids ({ 1 }), "a", "A" },
        { "no header",
          "<KELVAN><LIBRARY><DEFINITION ID=\"1\" NAME=\"A\" DESC=\"a\"/></LIBRARY></KELVAN>",
          ids ({ 1 }), "a", "A" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        library.kclearDefinitions();
        documents.Kset (kResource, c.text);

        EXPECT_TRUE (library.KloadLibraryXML (kResource));
        auto loaded = library.KgetDefinitionIDList();
        loaded.sort();
        EXPECT_EQ (c.loaded, loaded);

        auto* first = library.KgetDefinition (1);
        ASSERT_NE (nullptr, first);
        EXPECT_EQ (juce::String (c.nameOf1), first->KgetName());
        EXPECT_EQ (juce::String (c.descOf1), first->KgetDescription());
    }

    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (ObjectDefinitionLibraryTest, DocumentWithAnotherRootLoadsNothingAndSucceeds)
{
    documents.Kset (kResource, "<PROJECT><LIBRARY><DEFINITION ID=\"1\"/></LIBRARY></PROJECT>");
    EXPECT_TRUE (library.KloadLibraryXML (kResource));
    EXPECT_TRUE (library.KgetDefinitionIDList().isEmpty());
    EXPECT_EQ (juce::StringArray ("KObjectDeifnitionLibrary->KloadLibraryXML: Empty library, no definition foundKelvanIOConf_xml"),
               log.KgetMessages());
    EXPECT_TRUE (log.KgetText().contains ("*WARNING* "));
}

TEST_F (ObjectDefinitionLibraryTest, DocumentThatDoesNotParseFailsWithTheParserError)
{
    struct Case { const char* label; const char* resource; const char* text; const char* logLine; };
    const Case cases[] = {
        { "no such resource", "KelvanMissing_xml", nullptr,
          "KObjectDeifnitionLibrary->KloadLibraryXML: Cannot Parse XML from resource:KelvanMissing_xml *** Error : not enough input" },
        { "unterminated", kResource, "<KELVAN><LIBRARY><DEFINITION ID=\"1\"/>",
          "KObjectDeifnitionLibrary->KloadLibraryXML: Cannot Parse XML from resource:KelvanIOConf_xml *** Error : unmatched tags" },
        { "unmatched quote", kResource, "<KELVAN><LIBRARY><DEFINITION ID=\"1/></LIBRARY></KELVAN>",
          "KObjectDeifnitionLibrary->KloadLibraryXML: Cannot Parse XML from resource:KelvanIOConf_xml *** Error : unmatched tags" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KTest::KLogCapture caseLog (K_LOG_DEBUG);
        if (c.text != nullptr)
            documents.Kset (c.resource, c.text);

        EXPECT_FALSE (library.KloadLibraryXML (c.resource));
        EXPECT_EQ (juce::StringArray (c.logLine), caseLog.KgetMessages());
        EXPECT_TRUE (library.KgetDefinitionIDList().isEmpty());
    }
}

TEST_F (ObjectDefinitionLibraryTest, InvalidDefinitionStopsTheDocumentAndKeepsWhatLoadedBefore)
{
    const char* invalid[] = {
        "<DEFINITION NAME=\"BAD\"/>",
        "<DEFINITION ID=\"0\" NAME=\"BAD\"/>",
        "<DEFINITION ID=\"none\" NAME=\"BAD\"/>",
        "<DEFINITION id=\"3\" NAME=\"BAD\"/>",
    };

    for (const auto* bad : invalid)
    {
        SCOPED_TRACE (bad);
        library.kclearDefinitions();
        KTest::KLogCapture caseLog (K_LOG_DEBUG);
        documents.Kset (kResource, "<KELVAN><LIBRARY><DEFINITION ID=\"1\" NAME=\"A\"/>" + std::string (bad)
                                       + "<DEFINITION ID=\"2\" NAME=\"B\"/></LIBRARY><LIBRARY><DEFINITION ID=\"4\"/></LIBRARY></KELVAN>");

        EXPECT_FALSE (library.KloadLibraryXML (kResource));
        EXPECT_EQ (ids ({ 1 }), library.KgetDefinitionIDList());
        EXPECT_EQ (nullptr, library.KgetDefinitionByName ("BAD"));
        EXPECT_EQ (juce::StringArray ("KObjectDeifnition->KloadXML: Cannot find definition ID. Definition Skipped!",
                                      "KIODefinitionLibrary->kloadComponentDefinition: Invalid definition detected!! Skipping definition!"),
                   caseLog.KgetMessages());
    }
}

TEST_F (ObjectDefinitionLibraryTest, SeveralDocumentsLoadIntoOneLibrary)
{
    documents.Kset ("First_xml", KTest::KmakeDocument ("<DEFINITION ID=\"1\" NAME=\"A\"/>"));
    documents.Kset ("Second_xml", KTest::KmakeDocument ("<DEFINITION ID=\"2\" NAME=\"B\"/>"));
    EXPECT_TRUE (library.KloadLibraryXML ("First_xml"));
    EXPECT_TRUE (library.KloadLibraryXML ("Second_xml"));
    EXPECT_NE (nullptr, library.KgetDefinition (1));
    EXPECT_NE (nullptr, library.KgetDefinitionByName ("B"));
}

// ---------------------------------------------------------------------------------------------
// Duplicates, removal and replacement

TEST_F (ObjectDefinitionLibraryTest, DuplicateIDIsRefusedAndTheFirstStays)
{
    documents.Kset (kResource, KTest::KmakeDocument ("<DEFINITION ID=\"5\" NAME=\"FIRST\" DESC=\"first\"/>\r\n"
                                                     "<DEFINITION ID=\"5\" NAME=\"SECOND\" DESC=\"second\"/>\r\n"
                                                     "<DEFINITION ID=\"6\" NAME=\"THIRD\"/>"));
    EXPECT_TRUE (library.KloadLibraryXML (kResource));

    auto* byID = library.KgetDefinition (5);
    ASSERT_NE (nullptr, byID);
    EXPECT_EQ ("FIRST", byID->KgetName());
    EXPECT_EQ (byID, library.KgetDefinitionByName ("FIRST"));
    EXPECT_EQ (nullptr, library.KgetDefinitionByName ("SECOND"));
    EXPECT_NE (nullptr, library.KgetDefinition (6)); // the document goes on
    EXPECT_EQ (juce::StringArray ("first", ""), library.KgetDefinitionDescriptionList());
    EXPECT_EQ (juce::StringArray ("KObjectDefinitionLibrary::kaddDefinition: try to add in duplicate definition id=5"), log.KgetMessages());
}

TEST_F (ObjectDefinitionLibraryTest, DuplicateNameIsFoundByIDOnly)
{
    documents.Kset (kResource, KTest::KmakeDocument ("<DEFINITION ID=\"5\" NAME=\"Gain\"/><DEFINITION ID=\"6\" NAME=\"Gain\"/>"));
    EXPECT_TRUE (library.KloadLibraryXML (kResource));

    auto* first = library.KgetDefinition (5);
    auto* second = library.KgetDefinition (6);
    ASSERT_NE (nullptr, first);
    ASSERT_NE (nullptr, second);
    EXPECT_EQ (first, library.KgetDefinitionByName ("Gain"));
    EXPECT_TRUE (library.KhasDefinitionName ("Gain"));
    EXPECT_FALSE (library.KhasDefinitionName ("gain"));
    EXPECT_EQ (juce::StringArray ("KObjectDefinitionLibrary::kaddDefinition: try to add in duplicate definition name=Gain"), log.KgetMessages());
}

TEST_F (ObjectDefinitionLibraryTest, RemovedDefinitionIsNotFoundButStaysValidUntilCleared)
{
    auto* a = add (library, 1, "A", "alpha");
    add (library, 2, "B");

    library.kremoveDefinition (a);
    EXPECT_EQ (nullptr, library.KgetDefinition (1));
    EXPECT_EQ (nullptr, library.KgetDefinitionByName ("A"));
    EXPECT_EQ (ids ({ 2 }), library.KgetDefinitionIDList());
    EXPECT_EQ ("alpha", a->KgetDescription()); // still owned by the library

    EXPECT_TRUE (library.KremoveDefinitionByID (2));
    EXPECT_FALSE (library.KremoveDefinitionByID (2));
    EXPECT_FALSE (library.KremoveDefinitionByID (99));
    EXPECT_TRUE (library.KgetDefinitionIDList().isEmpty());

    // Removing again, or adding back what was removed, neither leaks nor deletes twice.
    library.kremoveDefinition (a);
    library.kaddDefinition (a);
    EXPECT_EQ (a, library.KgetDefinition (1));
    library.kclearDefinitions();
    EXPECT_EQ (nullptr, library.KgetDefinition (1));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (ObjectDefinitionLibraryTest, RemovingARecordRefusedByNameTakesTheNameOfTheFirst)
{
    auto* first = add (library, 5, "Gain");
    auto* second = add (library, 6, "Gain");
    library.kremoveDefinition (second);
    EXPECT_EQ (nullptr, library.KgetDefinitionByName ("Gain"));
    EXPECT_EQ (first, library.KgetDefinition (5));
}

TEST_F (ObjectDefinitionLibraryTest, AddingAHeldRecordAgainIsADuplicateAndKeepsOneOwner)
{
    auto* a = add (library, 1, "A");
    library.kaddDefinition (a);
    EXPECT_EQ (a, library.KgetDefinition (1));
    EXPECT_EQ (ids ({ 1 }), library.KgetDefinitionIDList());
    EXPECT_EQ (juce::StringArray ("KObjectDefinitionLibrary::kaddDefinition: try to add in duplicate definition id=1"), log.KgetMessages());
}

TEST_F (ObjectDefinitionLibraryTest, NullRecordsAreLoggedAndIgnored)
{
    library.kaddDefinition (nullptr);
    library.kremoveDefinition (nullptr);
    EXPECT_EQ (juce::StringArray ("KObjectDefinitionLibrary::kaddDefinition: Null definition to add, skipping",
                                  "KObjectDefinitionLibrary::kremoveDefinition: Null definition to remove, skipping"),
               log.KgetMessages());
}

TEST_F (ObjectDefinitionLibraryTest, ReplaceRefusesANameHeldUnderAnotherID)
{
    struct Case { const char* label; int replacedID; int newID; const char* newName; bool expected; const char* goneName; };
    const Case cases[] = {
        { "same ID, same name", 1, 1, "A", true, nullptr },
        { "same ID, new name", 1, 1, "NEW", true, "A" },
        { "name of another ID", 1, 1, "B", false, nullptr },
        { "ID not held", 7, 7, "C", true, nullptr },
        { "ID not held, name of another ID", 7, 7, "A", false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        library.kclearDefinitions();
        auto* a = add (library, 1, "A");
        auto* b = add (library, 2, "B");

        auto replacement = makeDefinition (c.newID, c.newName);
        auto* raw = replacement.get();
        const bool replaced = library.KreplaceDefinition (c.replacedID, raw);
        EXPECT_EQ (c.expected, replaced);

        if (replaced)
        {
            replacement.release(); // the library owns it now
            EXPECT_EQ (raw, library.KgetDefinition (c.newID));
            EXPECT_EQ (raw, library.KgetDefinitionByName (c.newName));
            EXPECT_EQ (b, library.KgetDefinition (2));
            if (c.goneName != nullptr)
            {
                EXPECT_EQ (nullptr, library.KgetDefinitionByName (c.goneName));
            }
        }
        else
        {
            EXPECT_EQ (a, library.KgetDefinition (1));
            EXPECT_EQ (b, library.KgetDefinition (2));
            EXPECT_EQ (a, library.KgetDefinitionByName ("A"));
            EXPECT_EQ (b, library.KgetDefinitionByName ("B"));
            EXPECT_EQ (nullptr, library.KgetDefinition (7));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Lists

TEST_F (ObjectDefinitionLibraryTest, ListsFollowTheIDMapSlotsAndChains)
{
    // 101 slots: 106 shares slot 5 with 5 and goes to the head of its chain.
    add (library, 5, "E", "five");
    add (library, 106, "F", "hundred and six");
    add (library, 3, "C", "three");
    add (library, -1, "M", "minus one"); // slot of 0xFFFFFFFF % 101 = 35

    EXPECT_EQ (ids ({ 3, 106, 5, -1 }), library.KgetDefinitionIDList());
    EXPECT_EQ (juce::StringArray ("three", "hundred and six", "five", "minus one"), library.KgetDefinitionDescriptionList());
}

TEST_F (ObjectDefinitionLibraryTest, AFindWalksTheListOrderAndGivesTheFirstRecordThatPasses)
{
    // Same layout as above: the list order is 3, 106, 5, -1.
    add (library, 5, "E", "odd");
    add (library, 106, "F", "even");
    add (library, 3, "C", "odd");
    add (library, -1, "M", "odd");

    struct Case { const char* label; std::function<bool (const KObjectDefinition&)> test; int found; };
    const Case cases[] = {
        { "first of several that pass", [] (const KObjectDefinition& d) { return d.KgetDescription() == "odd"; }, 3 },
        { "one in the middle", [] (const KObjectDefinition& d) { return d.KgetDescription() == "even"; }, 106 },
        { "the last", [] (const KObjectDefinition& d) { return d.KgetName() == "M"; }, -1 },
        { "none passes", [] (const KObjectDefinition& d) { return d.KgetName() == "Z"; }, 0 },
    };

    std::vector<int> visited;
    library.KfindDefinition ([&visited] (const KObjectDefinition& d) { visited.push_back (d.KgetID()); return false; });
    EXPECT_EQ ((std::vector<int> { 3, 106, 5, -1 }), visited);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto* found = library.KfindDefinition (c.test);
        if (c.found == 0)
        {
            EXPECT_EQ (nullptr, found);
            continue;
        }
        ASSERT_NE (nullptr, found);
        EXPECT_EQ (library.KgetDefinition (c.found), found);
    }
}

TEST_F (ObjectDefinitionLibraryTest, LookupsSurviveTheMapGrowing)
{
    for (int i = 1; i <= 400; ++i)
        add (library, i * 7, "N" + juce::String (i));

    for (int i = 1; i <= 400; ++i)
    {
        auto* d = library.KgetDefinition (i * 7);
        ASSERT_NE (nullptr, d) << i;
        EXPECT_EQ (d, library.KgetDefinitionByName ("N" + juce::String (i)));
    }
    EXPECT_EQ (400, library.KgetDefinitionIDList().size());
}

// ---------------------------------------------------------------------------------------------
// User files

TEST_F (ObjectDefinitionLibraryTest, UserFileIsReadFromConfigXMLOrAnAbsolutePath)
{
    const auto configFolder = log.KgetAppData().KgetAppDataFolder().getChildFile ("ConfigXML");
    ASSERT_TRUE (configFolder.createDirectory());
    const auto document = KTest::KmakeDocument ("<DEFINITION ID=\"2500001\" NAME=\"MY_PROTOCOL\"/>");
    ASSERT_TRUE (configFolder.getChildFile ("Custom.xml").replaceWithText (document));

    EXPECT_TRUE (library.KloadLibraryConfigFile ("Custom.xml"));
    EXPECT_NE (nullptr, library.KgetDefinitionByName ("MY_PROTOCOL"));

    library.kclearDefinitions();
    KTest::KTemporaryFolder elsewhere;
    const auto absolute = elsewhere.KgetFolder().getChildFile ("Other.xml");
    ASSERT_TRUE (absolute.replaceWithText (document));
    EXPECT_TRUE (library.KloadLibraryConfigFile (absolute.getFullPathName().toRawUTF8()));
    EXPECT_NE (nullptr, library.KgetDefinition (2500001));

    // A relative name is never taken from the working folder.
    library.kclearDefinitions();
    EXPECT_TRUE (library.KloadLibraryConfigFile ("Other.xml"));
    EXPECT_EQ (nullptr, library.KgetDefinition (2500001));
}

TEST_F (ObjectDefinitionLibraryTest, MissingUserFileIsASuccessWithAWarning)
{
    const char* names[] = { "Missing.xml", "Folder.xml", "/no/such/folder/Missing.xml", "" };
    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        KTest::KLogCapture caseLog (K_LOG_DEBUG);
        ASSERT_TRUE (caseLog.KgetAppData().KgetAppDataFolder().getChildFile ("ConfigXML/Folder.xml").createDirectory());
        EXPECT_TRUE (library.KloadLibraryConfigFile (name));
        EXPECT_EQ (juce::StringArray ("KObjectDefinitionLibrary->KloadLibraryConfigFile: Config file not found. Skipping config file : "
                                      + juce::String (name)),
                   caseLog.KgetMessages());
    }
}

TEST_F (ObjectDefinitionLibraryTest, UserFileOfAnotherTypeIsRefusedWithoutALogLine)
{
    const char* contents[] = {
        "<KELVAN><KELVAN_HEADER XML_TYPE=\"1\"/><LIBRARY><DEFINITION ID=\"1\"/></LIBRARY></KELVAN>",
        "<KELVAN><LIBRARY><DEFINITION ID=\"1\"/></LIBRARY></KELVAN>",
        "<PROJECT><KELVAN_HEADER XML_TYPE=\"4\"/><LIBRARY><DEFINITION ID=\"1\"/></LIBRARY></PROJECT>",
        "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/><LIBRARY><DEFINITION ID=\"1\"/></LIBRARY>",
        "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"Another\"/><LIBRARY><DEFINITION ID=\"1\"/></LIBRARY></KELVAN>",
        // A project: the same envelope, and no library in it.
        "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/><PROJECT DEF_ID=\"130001\"><DEFINITION ID=\"1\"/></PROJECT></KELVAN>",
    };

    const auto file = log.KgetAppData().KgetAppDataFolder().getChildFile ("ConfigXML/Custom.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto* content : contents)
    {
        SCOPED_TRACE (content);
        KTest::KLogCapture caseLog (K_LOG_DEBUG);
        ASSERT_TRUE (file.replaceWithText (content));
        EXPECT_FALSE (library.KloadLibraryConfigFile (file.getFullPathName().toRawUTF8()));
        EXPECT_EQ (nullptr, library.KgetDefinition (1));
        EXPECT_TRUE (caseLog.KgetMessages().isEmpty()) << caseLog.KgetText();
    }
}

TEST_F (ObjectDefinitionLibraryTest, UserFileWithAnInvalidDefinitionFails)
{
    const auto file = log.KgetAppData().KgetAppDataFolder().getChildFile ("Custom.xml");
    ASSERT_TRUE (file.replaceWithText (KTest::KmakeDocument ("<DEFINITION ID=\"1\"/><DEFINITION ID=\"x\"/><DEFINITION ID=\"3\"/>")));
    EXPECT_FALSE (library.KloadLibraryConfigFile (file.getFullPathName().toRawUTF8()));
    EXPECT_EQ (ids ({ 1 }), library.KgetDefinitionIDList());
}
