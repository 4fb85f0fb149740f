/*
 * Checks a schematic container that carries a buffer maximum and a list of driver IDs: its kind
 * flags, the masks it accepts, its editor and its XML form. Each test gets a fresh container from
 * the fixture. The loading tests pass XML text to KloadXML, read the values back through the
 * getters and look at what KsavedXML writes. The golden test needs the definition libraries loaded
 * first, because its schematic holds a block.
 */
#include "project/KControlSchematicContainer.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "project/tests/KProjectFileChecks.h"
#include "project/tests/KProjectTestObjects.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int controlSchematicTestID = 130022;

    // Joins the IDs in stored order, so a comparison with the text also checks order and
    // duplicates: 12, 7, 12 gives "12,7,12", and no drivers give an empty text.
    juce::String controlSchematicTestDrivers (const KControlSchematicContainer& schematic)
    {
        juce::StringArray ids;
        for (int id : schematic.KgetInstalledDrivers())
            ids.add (juce::String (id));
        return ids.joinIntoString (",");
    }

    // Members are built in this order and destroyed in reverse: registrations refers to events,
    // and the schematic comes last so that it lives only while the classes are registered.
    class ControlSchematicContainerTest : public ::testing::Test
    {
    protected:
        KProjectTest::EventLog events;
        KProjectTest::Registrations registrations { events };
        KProjectFileTest::ScopedProjectClasses classes;
        KTest::KLogCapture log { 1 };
        std::unique_ptr<KControlSchematicContainer> schematic = KProjectFileTest::make<KControlSchematicContainer> (controlSchematicTestID);
    };
}

TEST_F (ControlSchematicContainerTest, KindFlagsMaskAndEditor)
{
    ASSERT_NE (nullptr, schematic);
    EXPECT_EQ (3, schematic->KgetContainerKind());
    EXPECT_TRUE (schematic->KisDocumentContainer());
    EXPECT_FALSE (schematic->KisDrawingPage());
    EXPECT_FALSE (schematic->KhasNameRegistry());

    const auto fresh = KTest::KsavedXML (*schematic);
    EXPECT_TRUE (fresh.contains (" MAX_IO_BUF=\"0\">")) << fresh;
    EXPECT_FALSE (fresh.contains ("INSTALLED_DRIVERS"));

    // Bit 256 decides: 0x1ff is 256 + 255 and passes, while 4, 128 and 512 lack that bit and are
    // refused.
    const struct { int mask; bool accepted; } masks[] = { { 256, true }, { 0x1ff, true }, { 0, false }, { 4, false }, { 128, false }, { 512, false } };
    for (const auto& m : masks)
    {
        SCOPED_TRACE (m.mask);
        EXPECT_EQ (m.accepted, schematic->KacceptsContainerMask (m.mask));
    }

    // Starts at -1 so that the 4 below must have been written by the call, even though no editor
    // can be made yet.
    int layout = -1;
    juce::OwnedArray<KBaseObject> editors;
    EXPECT_FALSE (schematic->KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (4, layout);
    EXPECT_TRUE (log.Kcontains ("220017"));

    // With a constructor registered under this name until the end of the scope, the same call
    // succeeds. The single editor at the end also shows that the failed call added none.
    KTest::KScopedConstructor editor ("KControlSchematicEditor", [] (void*) { return std::make_unique<KNamedComponent>(); });
    layout = -1;
    EXPECT_TRUE (schematic->KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (4, layout);
    EXPECT_EQ (1, editors.size());
}

TEST_F (ControlSchematicContainerTest, DriverListAndIOBufferAttributes)
{
    // The written texts end in the closing bracket, which pins that no attribute follows. Space,
    // tab and newline separate IDs, a word such as abc reads as 0 but keeps its place, and an
    // empty list writes no INSTALLED_DRIVERS.
    const struct { const char* attributes; int maximum; const char* drivers; const char* written; } cases[] = {
        { "", 0, "", " MAX_IO_BUF=\"0\">" },
        { "MAX_IO_BUF=\"33\" INSTALLED_DRIVERS=\"12 7 12\"", 33, "12,7,12", " MAX_IO_BUF=\"33\" INSTALLED_DRIVERS=\"12 7 12\">" },
        { "INSTALLED_DRIVERS=\"4000001 abc\t4500000\n-3\"", 0, "4000001,0,4500000,-3", " MAX_IO_BUF=\"0\" INSTALLED_DRIVERS=\"4000001 0 4500000 -3\">" },
        { "MAX_IO_BUF=\"x\" INSTALLED_DRIVERS=\"\"", 0, "", " MAX_IO_BUF=\"0\">" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto loaded = KProjectFileTest::make<KControlSchematicContainer> (controlSchematicTestID);
        ASSERT_TRUE (loaded->KloadXML (*KTest::KparseXML (juce::String ("<CTL_SCHEMATIC ") + c.attributes + "/>")));
        EXPECT_EQ (c.maximum, loaded->KgetMaximumIOBuffer());
        EXPECT_EQ (juce::String (c.drivers), controlSchematicTestDrivers (*loaded));

        const auto saved = KTest::KsavedXML (*loaded);
        EXPECT_TRUE (saved.contains (c.written)) << saved;
    }

    // A load replaces the list rather than adding to it.
    ASSERT_TRUE (schematic->KloadXML (*KTest::KparseXML ("<CTL_SCHEMATIC INSTALLED_DRIVERS=\"5 6\"/>")));
    ASSERT_TRUE (schematic->KloadXML (*KTest::KparseXML ("<CTL_SCHEMATIC INSTALLED_DRIVERS=\"7\"/>")));
    EXPECT_EQ ("7", controlSchematicTestDrivers (*schematic));
}

TEST_F (ControlSchematicContainerTest, ElementIsWrittenAsGoldenAndReadBack)
{
    // A control schematic holds blocks of a class with a block definition.
    struct ScopedLibraries
    {
        // The result goes into a member because ASSERT_TRUE returns from its function and cannot
        // be used in a constructor.
        ScopedLibraries() { loaded = KDefinitionLibraryManager::KgetInstance().KloadAllLibraries(); }
        // Runs after a failed assertion too, so the shared manager does not carry these libraries
        // into later tests.
        ~ScopedLibraries() { KDefinitionLibraryManager::KgetInstance().KclearAllLibraries(); }
        bool loaded = false;
    } libraries;
    ASSERT_TRUE (libraries.loaded);

    ASSERT_TRUE (schematic->KloadXML (*KTest::KparseXML (
        "<CTL_SCHEMATIC NAME=\"Logic\" DOC_TITLE=\"Doors &amp; lights\" MAX_IO_BUF=\"12\" INSTALLED_DRIVERS=\"4500001 4000002\">"
        "<COMPONENT DEF_ID=\"800100\" COMP_ID=\"4\" X=\"40\" Y=\"60\" NAME=\"Gate\"/>"
        "</CTL_SCHEMATIC>")));
    // Stops here if the block was not created, as the round trip is meant to cover a schematic
    // with a child.
    ASSERT_EQ (1, schematic->KgetNumChildren());

    auto reloaded = KProjectFileTest::make<KControlSchematicContainer> (controlSchematicTestID);
    KProjectFileTest::expectGoldenRoundTrip (*schematic, *reloaded, "ControlSchematic.xml");
    EXPECT_EQ (1, reloaded->KgetNumChildren());
}
