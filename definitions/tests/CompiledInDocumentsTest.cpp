/*
 * Checks the definition documents built into the program from two sides. Some tests load them
 * through a library manager and compare counts, ID spans and log output with the table of
 * compiled-in documents. The others read the raw resource bytes and parsed XML and check encoding,
 * line ends, element structure and the attributes expected for each kind. The start-up tests also
 * load the user's protocol file, which can raise a process-wide mark, so their fixture resets that
 * mark after each test.
 */
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KObjectDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/tests/KCompiledInLibraries.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    // Returns an empty text when there is no such resource. Callers go on to assert that parsing
    // gave a root.
    juce::String compiledInText (const char* resourceName)
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (resourceName, size);
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    // The library kind index of the generic protocols.
    constexpr int kStartUpProtocolKind = 16;

    // The console's start in an empty application data folder: the process-wide pieces a load
    // can change (the custom-protocol mark) are put back afterwards.
    class CompiledInDocumentsStartUp : public ::testing::Test
    {
    protected:
        // Runs after a failed test too, and before the members are destroyed, so the mark is reset
        // while the manager still exists.
        ~CompiledInDocumentsStartUp() override { KGenericProtocolDefinition::KresetCustomIDHighWaterForTests(); }

        // Each document's definitions are in its library, at its count and span.
        void expectEveryDocumentWhole()
        {
            // Counts only IDs within the document's span, so definitions from other documents or
            // the user's file that share the library do not disturb the result. With the count
            // right and both end IDs present, the span is known to be exact.
            for (const auto& document : KTest::KgetCompiledInDocuments())
            {
                SCOPED_TRACE (document.resourceName);
                auto& library = manager.KgetLibrary (document.library);
                int count = 0;
                for (auto id : library.KgetDefinitionIDList())
                    count += (id >= document.lowestID && id <= document.highestID) ? 1 : 0;
                EXPECT_EQ (document.count, count);
                EXPECT_NE (nullptr, library.KgetDefinition (document.lowestID));
                EXPECT_NE (nullptr, library.KgetDefinition (document.highestID));
            }
        }

        // Captures from warning level up. It is declared before the manager and so outlives it.
        KTest::KLogCapture log { K_LOG_WARNING };
        KDefinitionLibraryManager manager;
    };
}

TEST_F (CompiledInDocumentsStartUp, AllLoadAndOnlyTheMissingUserProtocolFileIsReported)
{
    // Loading reports success although the user's file is missing: its absence is worth a warning
    // but is not a failure.
    EXPECT_TRUE (manager.KloadAllLibraries());
    expectEveryDocumentWhole();
    EXPECT_EQ (38, manager.KgetDefinitionIDList (kStartUpProtocolKind).size());

    // The whole list is compared, so one further warning or error from any document would fail the
    // test.
    EXPECT_EQ (juce::StringArray ({ "KObjectDefinitionLibrary->KloadLibraryConfigFile: Config file not found. Skipping config file : CustomGenericProtocolConf.xml" }),
               log.KgetMessages());
    // The message list holds the bare texts; the level can only be seen in the formatted log.
    EXPECT_TRUE (log.KgetText().contains ("*WARNING*"));
}

TEST_F (CompiledInDocumentsStartUp, AValidUserProtocolFileLoadsWithoutAnyReport)
{
    // The capture object provides the application data folder, and the file has to be in place
    // before the libraries are loaded. Its folder is created first so that the copy has somewhere
    // to go.
    const auto userFile = log.KgetAppData().KgetAppDataFolder().getChildFile ("ConfigXML/CustomGenericProtocolConf.xml");
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (KDEFINITIONS_GOLDEN_FOLDER).getChildFile ("CustomGenericProtocolConf.xml").copyFileTo (userFile));

    EXPECT_TRUE (manager.KloadAllLibraries());
    expectEveryDocumentWhole();

    // The two protocols of the user's file beside the compiled-in ones.
    EXPECT_EQ (40, manager.KgetDefinitionIDList (kStartUpProtocolKind).size());
    // One of the two protocols that raise the count from 38 to 40. Its ID, 2500002, is also the
    // new high-water mark, which shows that loading a custom protocol moves the process-wide value
    // the fixture later resets.
    const auto* user = dynamic_cast<const KGenericProtocolDefinition*> (manager.KgetDefinition (2500002));
    ASSERT_NE (nullptr, user);
    EXPECT_TRUE (user->KisCustom());
    EXPECT_EQ (2500002, KGenericProtocolDefinition::KgetCustomIDHighWater());

    // With the file present, the warning expected in the test above must be gone.
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST (CompiledInDocumentsTest, LoadFromTheResourceTableWithoutErrorOrWarning)
{
    // Built before the libraries, so that messages from their loading are caught.
    KTest::KLogCapture log (K_LOG_WARNING);
    KTest::KCompiledInLibraries libraries;

    EXPECT_TRUE (libraries.KloadedAll());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST (CompiledInDocumentsTest, HoldTheirCountsAndIDSpans)
{
    KTest::KCompiledInLibraries libraries;
    ASSERT_TRUE (libraries.KloadedAll());

    const auto& documents = KTest::KgetCompiledInDocuments();
    // The index ties the two sides together: position i in the document table is also the position
    // under which the loaded IDs are kept.
    for (size_t i = 0; i < documents.size(); ++i)
    {
        const auto& document = documents[i];
        SCOPED_TRACE (document.resourceName);
        auto ids = libraries.KgetDocumentIDs (i);
        // Sorted so that the first and last entries are the lowest and highest ID, whatever the
        // order in the document.
        ids.sort();

        ASSERT_EQ (document.count, ids.size());
        EXPECT_EQ (document.lowestID, ids.getFirst());
        EXPECT_EQ (document.highestID, ids.getLast());

        // Nothing of the document was refused as a duplicate of another document's ID.
        for (auto id : ids)
            EXPECT_EQ (id, libraries.KgetManager().KgetLibrary (document.library).KgetDefinition (id)->KgetID());
    }
}

TEST (CompiledInDocumentsTest, CarryTheAttributesAndChildrenOfTheirKind)
{
    // What a definition may contain: no child elements, or at most one that must be IO and is
    // missing from exactly one definition of the document, or no rule at all.
    enum class Children { none, ioOnAllButOne, any };
    struct KindForm
    {
        const char* resourceName;
        // These only have to be present; an empty value is accepted.
        std::vector<const char*> attributesOnEvery;
        Children children;
    };

    // The board document has neither required attributes nor a rule for children, so for it only
    // the parse and the flag check apply.
    const KindForm forms[] = {
        { "KelvanIOConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR" }, Children::none },
        { "KelvanLinkConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR" }, Children::none },
        { "KelvanEditorConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR" }, Children::none },
        { "KelvanContainerConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR", "DRAG_TYPE" }, Children::none },
        { "KelvanMiniPanelConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR", "DRAG_TYPE", "WIDTH", "HEIGHT" }, Children::none },
        { "KelvanSystemComponentConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR", "DRAG_TYPE", "MANUFACTURER" }, Children::ioOnAllButOne },
        { "KelvanControlComponentConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR", "DRAG_TYPE", "TEMPLATE" }, Children::none },
        { "Kelvan3rdPartyControlComponentConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR", "DRAG_TYPE", "TEMPLATE", "PEMBRA_ONLY" }, Children::none },
        { "KelvanGenericControlComponentConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR", "DRAG_TYPE", "TEMPLATE", "PEMBRA_ONLY" }, Children::none },
        { "KelvanDeviceModelComponentConf_xml", { "BOOT_ID" }, Children::none },
        { "KelvanIOBoardConf_xml", {}, Children::any },
        { "KelvanCalvoriaDeviceComponentConf_xml", { "BOOT_ID", "COMPILE_TYPE" }, Children::any },
        { "KelvanPembraDeviceComponentConf_xml", { "BOOT_ID", "MASTER_IO_CARD" }, Children::none },
        { "Kelvan3rdPartyDeviceConf_xml", { "BOOT_ID", "MASTER_IO_CARD" }, Children::none },
        { "KelvanAWDSPComponentConf_xml", { "DISPLAY_ORDER", "CAT1" }, Children::any },
        { "KelvanDSPComponentConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR", "DRAG_TYPE", "MANUFACTURER" }, Children::any },
        { "KelvanCTLComponentConf_xml", { "DISPLAY_ORDER", "IMAGE", "DRAG_CUR", "DRAG_TYPE", "MANUFACTURER" }, Children::any },
        { "KelvanGenericProtocolConf_xml", { "MANUFACTURER", "REMOTE_PORT", "TRANSPORT", "FRAME_TYPE" }, Children::any },
    };

    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.resourceName);
        juce::String error;
        auto root = KDefinitionXml::KparseDocument (compiledInText (form.resourceName), error);
        ASSERT_NE (nullptr, root) << error;

        // Starts again for each document, because the single exception is allowed per document and
        // not over the whole table.
        int withoutIO = 0;
        for (auto* library : root->getChildWithTagNameIterator ("LIBRARY"))
            for (auto* definition : library->getChildWithTagNameIterator ("DEFINITION"))
            {
                SCOPED_TRACE (definition->getStringAttribute ("NAME").toStdString());
                for (const auto* attribute : form.attributesOnEvery)
                    EXPECT_TRUE (definition->hasAttribute (attribute)) << attribute;

                // A flag is written only when set.
                if (definition->hasAttribute ("PEMBRA_ONLY"))
                {
                    EXPECT_EQ ("TRUE", definition->getStringAttribute ("PEMBRA_ONLY"));
                }

                const auto children = definition->getNumChildElements();
                if (form.children == Children::none)
                {
                    EXPECT_EQ (0, children);
                }
                if (form.children == Children::ioOnAllButOne)
                {
                    // Two or more children fail here; none is counted, and one has to be an IO
                    // element.
                    EXPECT_LE (children, 1);
                    if (children == 0)
                    {
                        ++withoutIO;
                    }
                    else
                    {
                        EXPECT_EQ ("IO", definition->getFirstChildElement()->getTagName());
                    }
                }
            }

        if (form.children == Children::ioOnAllButOne)
        {
            // Zero would be as wrong as two: the document is expected to hold exactly one
            // definition without IO.
            EXPECT_EQ (1, withoutIO);
        }
    }
}

TEST (CompiledInDocumentsTest, AreAsciiWithCrLfLineEndsInTheDefinitionEnvelope)
{
    // Holds the copies written for the external parser in the last step.
    KTest::KTemporaryFolder folder;

    for (const auto& document : KTest::KgetCompiledInDocuments())
    {
        SCOPED_TRACE (document.resourceName);
        int size = 0;
        const char* data = KUtility::KgetNamedResource (document.resourceName, size);
        ASSERT_NE (nullptr, data);

        // Built with the explicit size, so a zero byte inside the data would not cut the text
        // short and is seen by the check below.
        const std::string bytes (data, (size_t) size);
        // Both halves are needed because char may be signed or not: a byte of 0x80 or more is
        // negative in the one case and caught by the cast in the other. Zero bytes are refused as
        // well.
        EXPECT_TRUE (std::all_of (bytes.begin(), bytes.end(), [] (char c) { return c > 0 && (unsigned char) c < 0x80; }));
        // Looks at the byte before each line feed. The test for at > 0 comes first, so a line feed
        // at the very start fails without reading before the data.
        for (size_t at = bytes.find ('\n'); at != std::string::npos; at = bytes.find ('\n', at + 1))
            ASSERT_TRUE (at > 0 && bytes[at - 1] == '\r') << "bare line feed at byte " << at;
        // A search from the back limited to position 0 is a starts-with test, so nothing may come
        // before the XML declaration.
        EXPECT_EQ (0u, bytes.rfind ("<?xml", 0));

        juce::String error;
        auto root = KDefinitionXml::KparseDocument (compiledInText (document.resourceName), error);
        ASSERT_NE (nullptr, root) << error;
        EXPECT_EQ ("KELVAN", root->getTagName());
        auto* header = root->getFirstChildElement();
        ASSERT_NE (nullptr, header);
        EXPECT_EQ ("KELVAN_HEADER", header->getTagName());
        EXPECT_EQ ("4", header->getStringAttribute ("XML_TYPE"));

        // The root holds exactly two elements, the header and one library; the null check after it
        // rules out a third. The library's children are all definitions and their number is the
        // document's count.
        auto* library = header->getNextElement();
        ASSERT_NE (nullptr, library);
        EXPECT_EQ ("LIBRARY", library->getTagName());
        EXPECT_EQ (nullptr, library->getNextElement());
        EXPECT_EQ (document.count, library->getNumChildElements());
        for (auto* definition : library->getChildIterator())
            EXPECT_EQ ("DEFINITION", definition->getTagName());

        // A second, strict parser: the documents need none of the framework's leniency.
        const auto file = folder.KgetFolder().getChildFile (juce::String (document.resourceName) + ".xml");
        // Writes the original bytes and not the decoded text, so the second parser sees exactly
        // what is compiled in.
        ASSERT_TRUE (file.replaceWithData (data, (size_t) size));
        juce::String diagnostics;
        // Only the malformed result fails the test; the other results of the check are accepted.
        EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file, diagnostics)) << diagnostics;
    }
}
