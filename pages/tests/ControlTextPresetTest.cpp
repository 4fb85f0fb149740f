/*
 * Checks how the text box, text editor and preset button controls turn XML attributes into
 * settings and back, what a newly initialised one starts with, and how a preset button tracks
 * renames and removals in a project. The attribute checks are tables: a row's string is loaded,
 * read through the getters, written out again and compared, and the text box and button rows are
 * cloned as well to see that the copy writes the same. The last test works on a live project
 * instead, where the preset container passes its changes on to the button.
 */
#include "model/KObjectPropertyList.h"
#include "pages/KControlPresetButtonComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "proxies/KDSPProxy.h"
#include "pages/tests/KControlAttributeText.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    class ControlTextPresetTest : public ::testing::Test
    {
    protected:
        void TearDown() override { KDSPProxy::KclearReleasePending(); }

        // Built before the log capture and destroyed after it; TearDown runs before either goes.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 2 };
    };
}

// The control-logic text box writes each of its three settings only when it differs from
// the default; the editor writes LOAD_FILE only when set, and reads only "TRUE" as set.
TEST_F (ControlTextPresetTest, TextBoxSettingsReadBackAsWritten)
{
    // The written strings begin with a space and are compared literally, so the order of the
    // attributes counts too. A maximum of 0 is written because the default is -1, while the row
    // that spells out all three defaults writes nothing.
    const struct
    {
        const char* name;
        const char* attributes;
        const char* written;
        int valueType, hexConversion, maximumLength;
    } boxes[] = {
        { "defaults", "", "", 0, 0, -1 },
        { "all set", " TEXT_VT=\"4\" HEX_CONV=\"2\" MAX_ASCII=\"32\"", " TEXT_VT=\"4\" HEX_CONV=\"2\" MAX_ASCII=\"32\"", 4, 2, 32 },
        { "no limit written as 0", " MAX_ASCII=\"0\"", " MAX_ASCII=\"0\"", 0, 0, 0 },
        { "defaults given", " TEXT_VT=\"0\" HEX_CONV=\"0\" MAX_ASCII=\"-1\"", "", 0, 0, -1 },
    };

    for (const auto& c : boxes)
    {
        SCOPED_TRACE (c.name);
        auto box = KPagesTest::KloadedControl<KControlCTLTextBoxComponent> (0, c.attributes);
        EXPECT_EQ (c.valueType, box->KgetValueType());
        EXPECT_EQ (c.hexConversion, box->KgetHexConversion());
        EXPECT_EQ (c.maximumLength, box->KgetMaximumLength());
        EXPECT_EQ (juce::String (c.written), KPagesTest::KownAttributes (*box));

        // The copy is not initialised first, so what it writes can come only from its constructor
        // and the clone.
        KControlCTLTextBoxComponent copy;
        box->KobjectClone (&copy, false);
        EXPECT_EQ (juce::String (c.written), KPagesTest::KownAttributes (copy));
    }

    // The lower-case row loses its attribute on the way: it is read as not set, and an unset flag
    // is not written.
    const struct
    {
        const char* attributes;
        bool loadFromFile;
        const char* written;
    } editors[] = {
        { " LOAD_FILE=\"TRUE\"", true, " LOAD_FILE=\"TRUE\"" },
        { " LOAD_FILE=\"true\"", false, "" },
        { "", false, "" },
    };

    for (const auto& c : editors)
    {
        SCOPED_TRACE (c.attributes);
        auto editor = KPagesTest::KloadedControl<KControlCTLTextEditorComponent> (0, c.attributes);
        EXPECT_EQ (c.loadFromFile, editor->KisLoadFromFile());
        EXPECT_EQ (juce::String (c.written), KPagesTest::KownAttributes (*editor));
    }

    // Initialising sets the flag, but loading without LOAD_FILE leaves it off, so a new editor and
    // one loaded from empty attributes differ.
    KControlCTLTextEditorComponent fresh;
    fresh.KobjectInitialize();
    EXPECT_TRUE (fresh.KisLoadFromFile()) << "a new editor offers loading from a file";
    EXPECT_EQ (60, fresh.KgetWidth());

    KControlTextBoxComponent plain;
    plain.KobjectInitialize();
    EXPECT_EQ (100, plain.KgetWidth());
    EXPECT_EQ (30, plain.KgetHeight());
    EXPECT_FALSE (plain.KisEnabled());

    // The target is a text box of another class, which the editor's clone reports in the log.
    fresh.KobjectClone (&plain, false);
    EXPECT_TRUE (log.Kcontains ("KControlCTLTextEditorComponent::KobjectClone: Invalid object type!"));
}

// PRESET_ID by its low 16 bits, 1000 when absent and always written; the name escaped.
TEST_F (ControlTextPresetTest, PresetButtonAttributesReadBackAsWritten)
{
    // 70000 is 65536 + 4464, so 4464 is read and also written back. An empty name writes no
    // PRESET_NAME.
    const struct
    {
        const char* attributes;
        int presetID;
        const char* written;
    } cases[] = {
        { "", 1000, " PRESET_ID=\"1000\"" },
        { " PRESET_ID=\"70000\"", 4464, " PRESET_ID=\"4464\"" },
        { " PRESET_NAME=\"Bar &amp; &lt;Hall&gt;\" PRESET_ID=\"3\"", 3, " PRESET_NAME=\"Bar &amp; &lt;Hall&gt;\" PRESET_ID=\"3\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto button = KPagesTest::KloadedControl<KControlPresetButtonComponent> (0, c.attributes);
        EXPECT_EQ (c.presetID, button->KgetPresetID());
        EXPECT_EQ (juce::String (c.written), KPagesTest::KownAttributes (*button));

        KControlPresetButtonComponent copy;
        button->KobjectClone (&copy, false);
        EXPECT_EQ (juce::String (c.written), KPagesTest::KownAttributes (copy));
    }

    auto button = std::make_unique<KControlPresetButtonComponent>();
    button->KobjectInitialize();
    EXPECT_TRUE (button->KisAlwaysSend());
    EXPECT_FALSE (button->KisEnabled());
    EXPECT_EQ (80, button->KgetWidth());
    EXPECT_EQ (40, button->KgetHeight());
    EXPECT_EQ (1000, button->KgetPresetID());

    KObjectPropertyList list;
    ASSERT_TRUE (button->KgetPropertyData (list, true, true));
    // The plain control below has these three entries set. Checking both keeps this line from
    // passing merely because the indices point at something else.
    EXPECT_FALSE (list[23].set || list[24].set || list[25].set);
    KControlBaseComponent plain;
    plain.KobjectInitialize();
    KObjectPropertyList plainList;
    ASSERT_TRUE (plain.KgetPropertyData (plainList, true, true));
    EXPECT_TRUE (plainList[23].set && plainList[24].set && plainList[25].set) << "the control offers the range";
}

// A button made in a project follows its preset through the container: a new name and the
// removal reach it; a button deleted first is no longer told.
TEST_F (ControlTextPresetTest, PresetButtonFollowsThePresetContainer)
{
    // Declared before the button, so that an assertion that leaves the test early destroys the
    // button first, while the project still exists.
    KProjectContainer project;
    auto* presets = project.KgetProjectPresetContainer();
    ASSERT_NE (nullptr, presets);
    ASSERT_TRUE (presets->KaddProjectPresetData (3, "Show", true));

    auto button = std::make_unique<KControlPresetButtonComponent>();
    button->KsetParent (&project);
    button->KobjectInitialize();
    button->KsetPresetID (3);

    ASSERT_TRUE (presets->KmodifyProjectPresetName (3, "Matinee"));
    EXPECT_EQ (juce::String ("Matinee"), button->KgetPresetName());

    ASSERT_TRUE (presets->KremoveProjectPresetData (3));
    // Compared with the container's own answer for a missing preset, so the test does not fix that
    // text; the next line rules out that the old name simply stayed.
    EXPECT_EQ (presets->KgetPresetName (3), button->KgetPresetName());
    EXPECT_NE (juce::String ("Matinee"), button->KgetPresetName());

    // The project is not a preset container, so the button clears its name instead of looking one
    // up.
    button->KpresetsChanged (&project);
    EXPECT_TRUE (button->KgetPresetName().isEmpty()) << "anything but a preset container";

    // Outside a project a button joins nothing and keeps its name.
    auto loose = KPagesTest::KloadedControl<KControlPresetButtonComponent> (0, " PRESET_NAME=\"Show\" PRESET_ID=\"4\"");
    // The new preset has the loose button's own ID, so a button that followed the container would
    // now read "Evening".
    ASSERT_TRUE (presets->KaddProjectPresetData (4, "Evening", true));
    EXPECT_EQ (juce::String ("Show"), loose->KgetPresetName());

    // Deleted first, the button has left the list: telling the listeners reaches no freed
    // button (the sanitizer build would report it).
    button.reset();
    presets->KnotifyPresetListeners();
    ASSERT_TRUE (presets->KmodifyProjectPresetName (4, "Late"));
    EXPECT_EQ (juce::String ("Late"), presets->KgetPresetName (4));
}
