/*
 * Tests the small definition kinds and their libraries by loading XML held in memory and reading
 * the records back. A table of library cases lets a single loop drive differently typed libraries
 * through their common base: make one, load a named document, look records up by ID and name, and
 * compare the captured log. The later tests take single kinds and check which attributes reach
 * their fields, and what saving, copying and resetting do with them. Documents are registered
 * under a name first, because the libraries load by that name.
 */
#include "definitions/KAWDSPModuleDefinition.h"
#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KSmallDefinitionLibraries.h"
#include "definitions/KSmallDefinitions.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // Hides a library's concrete type behind two functions, so cases of different types fit in one
    // vector. The class name is more than a label: it is compared with the text the library logs.
    struct LibraryCase
    {
        const char* className;
        std::function<std::unique_ptr<KObjectDefinitionLibrary>()> make;
        std::function<bool (const KObjectDefinition*)> isItsRecord;
    };

    // Neither lambda captures anything, as the types are fixed by the template arguments. The
    // record check is a dynamic_cast, so it fails for a null pointer as well as for a record of
    // another kind.
    template <typename Library, typename Record>
    LibraryCase libraryCase (const char* className)
    {
        return { className,
                 [] { return std::make_unique<Library>(); },
                 [] (const KObjectDefinition* d) { return dynamic_cast<const Record*> (d) != nullptr; } };
    }

    // The DSP and CTL libraries create the same record type, so the type check cannot tell them
    // apart; for those two only the name in the log does.
    std::vector<LibraryCase> allLibraries()
    {
        return {
            libraryCase<KIODefinitionLibrary, KIODefinition> ("KIODefinitionLibrary"),
            libraryCase<KLinkDefinitionLibrary, KLinkDefinition> ("KLinkDefinitionLibrary"),
            libraryCase<KControlDefinitionLibrary, KControlDefinition> ("KControlDefinitionLibrary"),
            libraryCase<KContainerDefinitionLibrary, KContainerDefinition> ("KContainerDefinitionLibrary"),
            libraryCase<KEditorDefinitionLibrary, KEditorDefinition> ("KEditorDefinitionLibrary"),
            libraryCase<KMiniPanelDefinitionLibrary, KMiniPanelDefinition> ("KMiniPanelDefinitionLibrary"),
            libraryCase<KDSPDefinitionLibrary, KDSPModuleDefinition> ("KDSPDefinitionLibrary"),
            libraryCase<KCTLDefinitionLibrary, KDSPModuleDefinition> ("KCTLDefinitionLibrary"),
            libraryCase<KSystemComponentDefinitionLibrary, KSystemComponentDefinition> ("KSystemComponentDefinitionLibrary"),
            libraryCase<KCalvoriaDeviceDefinitionLibrary, KCalvoriaDeviceDefinition> ("KCalvoriaDeviceDefinitionLibrary"),
            libraryCase<KAWDSPDefinitionLibrary, KAWDSPModuleDefinition> ("KAWDSPDefinitionLibrary"),
        };
    }

    // EXPECT is used because gtest's ASSERT macros need a function returning void. On a parse
    // failure the test therefore goes on with a null element. The caller must hold the result for
    // as long as it uses the raw pointer.
    std::unique_ptr<juce::XmlElement> parseSmallDefinition (const juce::String& text)
    {
        juce::String error;
        auto e = KDefinitionXml::KparseDocument (text, error);
        EXPECT_NE (nullptr, e) << error;
        return e;
    }
}

TEST (SmallDefinitionLibraries, EachCreatesItsRecordAndLogsItsOwnNameOnARefusal)
{
    KTest::KFixtureDocuments documents;
    // The order matters: a good record, one without an ID, then another good one. This shows both
    // what is kept before a refusal and what becomes of the records after it.
    documents.Kset ("Doc_xml", KTest::KmakeDocument ("<DEFINITION ID=\"11\" NAME=\"GOOD\"/><DEFINITION NAME=\"BAD\"/><DEFINITION ID=\"12\"/>"));

    for (const auto& c : allLibraries())
    {
        SCOPED_TRACE (c.className);
        // A new capture in each pass keeps the exact comparison below to the messages of one
        // library.
        KTest::KLogCapture log (K_LOG_DEBUG);
        auto library = c.make();

        // The load as a whole fails, yet record 11, read before the refusal, stays and can be
        // found by ID and by name.
        EXPECT_FALSE (library->KloadLibraryXML ("Doc_xml"));
        auto* good = library->KgetDefinition (11);
        ASSERT_NE (nullptr, good);
        EXPECT_TRUE (c.isItsRecord (good));
        EXPECT_EQ (good, library->KgetDefinitionByName ("GOOD"));
        // Record 12 is valid but follows the refused one, so its absence shows that loading ends
        // at the first refusal.
        EXPECT_EQ (nullptr, library->KgetDefinition (12));
        // Exactly two messages, in this order: the record reports the missing ID, then the library
        // reports the refusal under its own class name. The comparison is letter for letter, so
        // the spelling in the first text has to stay as it is.
        EXPECT_EQ (juce::StringArray ("KObjectDeifnition->KloadXML: Cannot find definition ID. Definition Skipped!",
                                      juce::String (c.className) + "->kloadComponentDefinition: Invalid definition detected!! Skipping definition!"),
                   log.KgetMessages());
    }
}

TEST (SmallDefinitionLibraries, FixtureDocumentsLoadIntoTheirKinds)
{
    // The IDs must be listed in ascending order, since they are compared with a sorted list. A
    // hiddenID of 0 matches none of them and so means that no record is hidden.
    struct Case { const char* fixture; LibraryCase library; juce::Array<int> ids; int hiddenID; };
    const Case cases[] = {
        { "io.xml", libraryCase<KIODefinitionLibrary, KIODefinition> ("KIODefinitionLibrary"), { 80000, 280000, 280001 }, 0 },
        { "link.xml", libraryCase<KLinkDefinitionLibrary, KLinkDefinition> ("KLinkDefinitionLibrary"), { 90000, 290017 }, 0 },
        { "editor.xml", libraryCase<KEditorDefinitionLibrary, KEditorDefinition> ("KEditorDefinitionLibrary"), { 220000, 220001 }, 0 },
        { "container.xml", libraryCase<KContainerDefinitionLibrary, KContainerDefinition> ("KContainerDefinitionLibrary"), { 78100, 130001 }, 0 },
        { "system.xml", libraryCase<KSystemComponentDefinitionLibrary, KSystemComponentDefinition> ("KSystemComponentDefinitionLibrary"), { 70000, 78000 }, 0 },
        { "minipanel.xml", libraryCase<KMiniPanelDefinitionLibrary, KMiniPanelDefinition> ("KMiniPanelDefinitionLibrary"), { 210000, 210001, 210005 }, 210005 },
        { "control.xml", libraryCase<KControlDefinitionLibrary, KControlDefinition> ("KControlDefinitionLibrary"), { 112000, 112001, 112002 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fixture);
        KTest::KLogCapture log (K_LOG_DEBUG);
        KTest::KFixtureDocuments documents;
        documents.KsetFromFixture ("Fixture_xml", c.fixture);

        auto library = c.library.make();
        ASSERT_TRUE (library->KloadLibraryXML ("Fixture_xml"));

        auto loaded = library->KgetDefinitionIDList();
        // Sorting makes the check independent of the order in which the library lists its IDs; a
        // missing or an extra record still fails it.
        loaded.sort();
        EXPECT_EQ (c.ids, loaded);
        for (int id : c.ids)
        {
            auto* d = library->KgetDefinition (id);
            ASSERT_NE (nullptr, d);
            EXPECT_TRUE (c.library.isItsRecord (d));
            // Looking up by the record's own name must give the same object, which also requires
            // the names within a fixture to be distinct.
            EXPECT_EQ (d, library->KgetDefinitionByName (d->KgetName()));
            // Checks both directions: in minipanel.xml 210005 must be hidden, while 210000 and
            // 210001 must not be.
            EXPECT_EQ (id == c.hiddenID, d->KisHidden());
        }
        // A good document must load without a single message, even at debug level.
        EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
    }
}

TEST (SmallDefinitions, MiniPanelSizeDefaultsToZero)
{
    KTest::KFixtureDocuments documents;
    documents.KsetFromFixture ("KelvanMiniPanelConf_xml", "minipanel.xml");
    KMiniPanelDefinitionLibrary library;
    ASSERT_TRUE (library.KloadLibraryXML ("KelvanMiniPanelConf_xml"));

    // The height of -240 is expected back with its sign, so negative sizes are neither clamped nor
    // refused. Record 210005 stands for the default of 0 by 0.
    struct Case { int id; int width; int height; };
    const Case cases[] = { { 210000, 86, 120 }, { 210001, 86, -240 }, { 210005, 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* panel = dynamic_cast<KMiniPanelDefinition*> (library.KgetDefinition (c.id));
        ASSERT_NE (nullptr, panel);
        EXPECT_EQ (c.width, panel->KgetWidth());
        EXPECT_EQ (c.height, panel->KgetHeight());
    }
}

TEST (SmallDefinitions, ControlTemplateAndPembraOnly)
{
    KTest::KFixtureDocuments documents;
    documents.KsetFromFixture ("KelvanControlComponentConf_xml", "control.xml");
    KControlDefinitionLibrary library;
    ASSERT_TRUE (library.KloadLibraryXML ("KelvanControlComponentConf_xml"));

    struct Case { int id; const char* templateName; bool pembraOnly; };
    // Only the exact upper-case text TRUE sets the flag; an absent attribute and other spellings
    // both give false.
    const Case cases[] = {
        { 112000, "FaderTemplate_xml", false }, // PEMBRA_ONLY absent
        { 112001, "MeterTemplate_xml", true },
        { 112002, "", false },                  // "true" in lower case
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* control = dynamic_cast<KControlDefinition*> (library.KgetDefinition (c.id));
        ASSERT_NE (nullptr, control);
        EXPECT_EQ (juce::String (c.templateName), control->KgetTemplate());
        EXPECT_EQ (c.pembraOnly, control->KisPembraOnly());
    }
}

TEST (SmallDefinitions, RefusedRecordReadsNoOwnAttributes)
{
    // ID 0 is what gets the record refused. The element carries the attributes of both kinds, so
    // the same one serves the panel and the control.
    const auto e = parseSmallDefinition ("<DEFINITION ID=\"0\" WIDTH=\"5\" HEIGHT=\"6\" TEMPLATE=\"T\" PEMBRA_ONLY=\"TRUE\"/>");
    KMiniPanelDefinition panel;
    KControlDefinition control;
    // KloadXML returns the ID it read, and 0 stands for a refusal.
    EXPECT_EQ (0, panel.KloadXML (e.get()));
    EXPECT_EQ (0, control.KloadXML (e.get()));
    // Still 0, not the 5 and 6 of the element: the kind's own attributes are read only once the
    // common part has accepted the record.
    EXPECT_EQ (0, panel.KgetWidth());
    EXPECT_EQ (0, panel.KgetHeight());
    EXPECT_EQ ("", control.KgetTemplate());
    EXPECT_FALSE (control.KisPembraOnly());
    // A null element is refused in the same way, without a crash.
    EXPECT_EQ (0, panel.KloadXML (nullptr));
}

TEST (SmallDefinitions, OwnAttributesAreNeitherSavedNorCopiedNorReset)
{
    const auto e = parseSmallDefinition ("<DEFINITION ID=\"112001\" NAME=\"CONTROL_METER\" DESC=\"Meter\" CAT1=\"CONTROL\" CAT2=\"LEVEL\""
                          " MANUFACTURER=\"Kelvan\" TEMPLATE=\"MeterTemplate_xml\" PEMBRA_ONLY=\"TRUE\" WIDTH=\"3\" HEIGHT=\"4\"/>");
    KControlDefinition control;
    KMiniPanelDefinition panel;
    // These have to succeed first; otherwise the default values expected of the copies would prove
    // nothing.
    ASSERT_EQ (112001, control.KloadXML (e.get()));
    ASSERT_EQ (112001, panel.KloadXML (e.get()));

    juce::MemoryOutputStream out;
    ASSERT_TRUE (control.KsaveXMLAttribute (out));
    // The manufacturer layer's attributes are written; the control's own are not.
    EXPECT_EQ (" ID=\"112001\" NAME=\"CONTROL_METER\" DESC=\"Meter\" CAT1=\"CONTROL\" CAT2=\"LEVEL\""
               " MANUFACTURER=\"Kelvan\" OEM=\"\" REGION=\"\"", out.toString());

    KControlDefinition controlCopy;
    KMiniPanelDefinition panelCopy;
    control.KcopyDefinition (&controlCopy);
    panel.KcopyDefinition (&panelCopy);
    // The name shows that the copy did take place, so the empty template and the width of 0
    // instead of 3 are fields left out of it.
    EXPECT_EQ ("CONTROL_METER", controlCopy.KgetName());
    EXPECT_EQ ("", controlCopy.KgetTemplate());
    EXPECT_FALSE (controlCopy.KisPembraOnly());
    EXPECT_EQ (0, panelCopy.KgetWidth());

    // Reset leaves the kind's own fields alone, so an object used again after it still holds the
    // template, flag and size of its last load.
    control.KresetDefinition();
    panel.KresetDefinition();
    EXPECT_EQ ("MeterTemplate_xml", control.KgetTemplate());
    EXPECT_TRUE (control.KisPembraOnly());
    EXPECT_EQ (3, panel.KgetWidth());
    EXPECT_EQ (4, panel.KgetHeight());
}

TEST (SmallDefinitions, ComponentKindsReadTheirPaletteAndIOLayers)
{
    KTest::KFixtureDocuments documents;
    documents.KsetFromFixture ("KelvanSystemComponentConf_xml", "system.xml");
    documents.KsetFromFixture ("KelvanMiniPanelConf_xml", "minipanel.xml");
    documents.KsetFromFixture ("KelvanControlComponentConf_xml", "control.xml");
    KSystemComponentDefinitionLibrary systemLibrary;
    KMiniPanelDefinitionLibrary panelLibrary;
    KControlDefinitionLibrary controlLibrary;
    ASSERT_TRUE (systemLibrary.KloadLibraryXML ("KelvanSystemComponentConf_xml"));
    ASSERT_TRUE (panelLibrary.KloadLibraryXML ("KelvanMiniPanelConf_xml"));
    ASSERT_TRUE (controlLibrary.KloadLibraryXML ("KelvanControlComponentConf_xml"));

    // Values from several layers are read off one record: manufacturer, palette image and drag
    // type, then the IO object and the label of its point.
    auto* audioIn = dynamic_cast<KSystemComponentDefinition*> (systemLibrary.KgetDefinition (70000));
    ASSERT_NE (nullptr, audioIn);
    EXPECT_EQ ("Kelvan", audioIn->KgetManufacturer());
    EXPECT_EQ ("SysAudioIn_png", audioIn->KgetImage());
    EXPECT_EQ ("SCHEMATIC", audioIn->KgetDragType());
    EXPECT_EQ (1, audioIn->KgetIOObjectID (1, 4, 0));
    EXPECT_EQ ("Input", audioIn->KgetIOPointLabel (1, 4, 0, 0));

    auto* note = dynamic_cast<KSystemComponentDefinition*> (systemLibrary.KgetDefinition (78000));
    ASSERT_NE (nullptr, note);
    // The counterpart to 70000: this record has no group 1 in use, yet its palette order is still
    // read.
    EXPECT_FALSE (note->KisGroupUsed (1));
    EXPECT_EQ (9, note->KgetDisplayOrder());

    auto* panel = dynamic_cast<KMiniPanelDefinition*> (panelLibrary.KgetDefinition (210001));
    ASSERT_NE (nullptr, panel);
    // The drag type differs by kind here: SCHEMATIC for the system component, CTL_SCHEMATIC for
    // the panel and CONTROL_PAGE for the control.
    EXPECT_EQ ("CTL_SCHEMATIC", panel->KgetDragType());
    EXPECT_EQ (1, panel->KgetDisplayOrder());

    auto* meter = dynamic_cast<KControlDefinition*> (controlLibrary.KgetDefinition (112001));
    ASSERT_NE (nullptr, meter);
    EXPECT_EQ ("Meter_png", meter->KgetImage());
    EXPECT_EQ ("CONTROL_PAGE", meter->KgetDragType());
}
