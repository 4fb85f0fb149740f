/*
 * Checks how a panel page turns a small template into a grid of controls for a module's inputs,
 * outputs and frequency bands. A test loads elements from XML, gives the template control a
 * parameter ID, and calls expand with the channel counts. Expansion then makes copies at fixed
 * steps, numbers their parameters and binds them to a module found by definition name. The page
 * remembers counts and labels, and a repeated call with the same ones changes nothing, so tests
 * that go through a table make a new page for each case. Controls keep pointers to the module,
 * which the fixture therefore destroys after the page.
 */
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGraphControlInfo.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KNamedComponent.h"
#include "model/modules/KCompilableComponent.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlGraphComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "project/KExpandableControlPanelContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{
    constexpr int expandTestPageID = 130021;
    constexpr int expandTestDialID = 112000;
    constexpr int expandTestMeterID = 112003; // not registered: its copies cannot be made
    constexpr int expandTestGraphID = 112010;
    constexpr int expandTestLabelID = 112100;

    /** A schematic module of a device with the permanent ID given. */
    class ExpandTestModule : public KCompilableComponent
    {
    public:
        // The definition name is what controls find the module by, and the name is what Gallenta
        // parameters show. Component ID and permanent ID end up in the parameter IDs of the
        // controls, and the DSP type decides whether inactive channels are disabled online.
        ExpandTestModule (const juce::String& definitionName, const juce::String& name, juce::uint16 componentID,
                          juce::uint16 devicePermID, int dspType)
            : definition (definitionName), permID (devicePermID)
        {
            KsetName (name);
            KsetComponentID (componentID);
            KsetDSPType (dspType);
        }

        // The buffer methods only complete the interface: they allocate nothing and return 0.
        juce::uint16 KgetNextIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        void KreleaseIOBuffer (int, juce::uint16) override {}
        juce::uint16 KgetEmptyInputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        juce::uint16 KgetEmptyOutputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        int KgetParameterProcessorType (int) override { return 0; }
        juce::String KgetModuleDefinitionName() override { return definition; }
        juce::uint16 KgetOwnerDeviceID() override { return permID; }

    private:
        juce::String definition;
        juce::uint16 permID;
    };

    // Makes an identifier that names a module definition but is not yet tied to a module;
    // expansion fills in module ID and permanent ID. The default name is the one of the fixture's
    // module.
    std::unique_ptr<KDSPKelvanParameterID> expandTestVendor (const juce::String& moduleName = "GAIN___0", juce::uint8 channel = 0,
                                                             juce::uint8 aux = 0)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName (moduleName);
        identifier->KsetParameterNumber (1);
        identifier->KsetChannel (channel);
        identifier->KsetAux (aux);
        return identifier;
    }

    /** A template element 40 by 30 at (10, y), 5 apart across and 6 down. */
    juce::String expandTestElement (int objectID, const juce::String& attributes, int y = 20)
    {
        // The size and offsets give a step of 40 + 5 = 45 across and 30 + 6 = 36 down. The second
        // column is thus at x 55 and, with the default y, the third row at 92; the positions
        // expected in the tests rest on these numbers.
        return "<COMPONENT DEF_ID=\"" + juce::String (objectID) + "\" X=\"10\" Y=\"" + juce::String (y)
               + "\" WIDTH=\"40\" HEIGHT=\"30\" MULTI_X_OFFSET=\"5\" MULTI_Y_OFFSET=\"6\" " + attributes + "/>";
    }

    /** How many lines of the log are the text. */
    int expandTestCount (const juce::StringArray& lines, const juce::String& text)
    {
        // Lines are compared whole, so a message that only contains the text is not counted.
        int count = 0;
        for (const auto& line : lines)
            count += line == text ? 1 : 0;
        return count;
    }

    /** Where a copy stands on the page, as (left, top). */
    using ExpandTestPosition = std::pair<int, int>;

    // Holds the page under test and one module, and registers the constructors that loading a
    // template and copying its elements depend on.
    class ExpandableControlPanelTest : public ::testing::Test
    {
    protected:
        ExpandableControlPanelTest()
        {
            // The dial is stood for by the plain base control, which is enough for numbering and
            // binding. The registrations are kept in a member so that they last for the whole
            // test, and the page is made after them.
            constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KControlDialComponent",
                                                                                 [] (void*) { return std::make_unique<KControlBaseComponent>(); }));
            constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KControlGraphComponent",
                                                                                 [] (void*) { return std::make_unique<KControlGraphComponent>(); }));
            constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KDrawingLabelComponent",
                                                                                 [] (void*) { return std::make_unique<KDrawingLabelComponent>(); }));
            page = KProjectFileTest::make<KExpandableControlPanelContainer> (expandTestPageID);
        }

        /** Loads the template's elements. */
        void loadTemplate (const juce::String& elements)
        {
            // ASSERT_TRUE leaves only this helper, not the test that called it, so a failed load
            // is recorded and the test goes on.
            ASSERT_TRUE (page->KloadTemplateText ("<KELVAN><EXPANABLE_PANEL NAME=\"Gain\">" + elements + "</EXPANABLE_PANEL></KELVAN>", "fixture"));
        }

        /** The template's first element as a control with one vendor parameter. */
        KControlBaseComponent* templateControl (int index = 0, bool useAux = false)
        {
            // The function returns a value, so it can only use EXPECT_NE and must check for null
            // itself afterwards.
            auto* control = dynamic_cast<KControlBaseComponent*> (page->KgetChild (index));
            EXPECT_NE (nullptr, control);
            // A parameter is added only if there is none, so a second call for the same control
            // finds it unchanged. The aux of 3 is there to show whether expansion overwrites it.
            // The aux setting, by contrast, is written on every call and falls back to false.
            if (control != nullptr && control->KgetNumParameterIDs() == 0)
                control->KappendDSPParameterID (expandTestVendor ("GAIN___0", 0, 3));
            if (control != nullptr)
                control->KsetUseAux (useAux);
            return control;
        }

        // Expands for the fixture's module alone; tests with other modules call the page directly.
        // An active count of -1 means that no count is given, which leaves the online flag alone.
        bool expand (int numInputs, int numOutputs, int numBands = 0, int first = 0, const juce::StringArray* inputs = nullptr,
                     const juce::StringArray* outputs = nullptr, int activeInputs = -1, int activeOutputs = -1)
        {
            return page->KexpandMultiChannelControlElements (numInputs, numOutputs, numBands, first, inputs, outputs,
                                                             activeInputs, activeOutputs, { &module });
        }

        /** The page's controls by position. */
        std::map<ExpandTestPosition, KControlBaseComponent*> controlsByPosition() const
        {
            // Two controls at one position share an entry and the later one wins, so a map smaller
            // than the number of children reveals an overlap. Children that are no controls are
            // skipped.
            std::map<ExpandTestPosition, KControlBaseComponent*> controls;
            for (int i = 0; i < page->KgetNumChildren(); ++i)
                if (auto* control = dynamic_cast<KControlBaseComponent*> (page->KgetChild (i)))
                    controls[{ control->KgetX(), control->KgetY() }] = control;
            return controls;
        }

        /** The positions of the page's elements, in child order. */
        std::vector<ExpandTestPosition> positions() const
        {
            // Keeps child order, so a comparison also pins the order in which the copies were
            // added, and takes labels as well as controls.
            std::vector<ExpandTestPosition> result;
            for (int i = 0; i < page->KgetNumChildren(); ++i)
                if (auto* element = dynamic_cast<KSizableComponent*> (page->KgetChild (i)))
                    result.emplace_back (element->KgetX(), element->KgetY());
            return result;
        }

        // Destruction runs from the bottom up: the page with its controls goes first, then the
        // module they point to, then the constructors and registrations.
        KTest::KLogCapture log { 2 };
        KProjectFileTest::ScopedProjectClasses classes;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> constructors;
        // Component ID 21, permanent ID 7 and DSP type 0 are the values the tests look for in
        // bound controls.
        ExpandTestModule module { "GAIN___0", "Gain 1", 21, 7, 0 };
        std::unique_ptr<KExpandableControlPanelContainer> page;
    };
}

TEST_F (ExpandableControlPanelTest, InputsByOutputsMakeAGridNumberedByChannelOrByChannelAndAux)
{
    const struct
    {
        bool useAux;
        int first;
        // The numbers expected for input i and output j. Without aux the channel runs through the
        // grid row by row: input 3, output 1 with first 16 gives 2 * 3 + 1 + 16 = 23, and aux
        // stays 3. With aux the channel is the input and aux the output, and the first channel is
        // not added.
        std::function<int (int i, int j)> channel;
        std::function<int (int i, int j)> aux;
    } cases[] = {
        { false, 0, [] (int i, int j) { return 2 * i + j; }, [] (int, int) { return 3; } },
        { false, 16, [] (int i, int j) { return 2 * i + j + 16; }, [] (int, int) { return 3; } },
        { true, 16, [] (int i, int) { return i; }, [] (int, int j) { return j; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.useAux ? "aux" : "no aux") + ", first " + juce::String (c.first));
        page = KProjectFileTest::make<KExpandableControlPanelContainer> (expandTestPageID);
        loadTemplate (expandTestElement (expandTestDialID, "PER_INPUT=\"TRUE\" PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\""));
        // Fetched before expanding, to tell the template control from its copies afterwards.
        auto* original = templateControl (0, c.useAux);

        EXPECT_TRUE (expand (4, 2, 0, c.first));
        ASSERT_EQ (8, page->KgetNumChildren());

        const auto controls = controlsByPosition();
        // Eight entries for eight children means that no two controls share a position.
        ASSERT_EQ (8u, controls.size());
        juce::Array<juce::uint16> componentIDs;

        for (int i = 0; i < 4; ++i)
        {
            for (int j = 0; j < 2; ++j)
            {
                SCOPED_TRACE (juce::String (i) + "," + juce::String (j));
                // Vertical: rows (inputs) go down, columns (outputs) across.
                const auto found = controls.find ({ 10 + j * 45, 20 + i * 36 });
                ASSERT_NE (controls.end(), found);
                auto* control = found->second;

                // Only the top left cell is the template control itself; the other seven are
                // marked as copies.
                EXPECT_EQ (i == 0 && j == 0, control == original);
                EXPECT_EQ (control != original, control->KisExpansionCopy());
                EXPECT_EQ (40, control->KgetWidth());

                auto* identifier = control->KgetFirstDSPParameterID();
                EXPECT_EQ (c.channel (i, j), identifier->KgetChannel());
                EXPECT_EQ (c.aux (i, j), identifier->KgetAux());
                EXPECT_EQ (21, identifier->KgetModuleID());
                EXPECT_EQ (7, identifier->KgetDevicePermID());
                // The key set must hold the address after numbering; an entry left from the
                // template's address would break the equality.
                EXPECT_EQ (std::set<juce::uint32> { identifier->KgetParameterAddress() }, control->KgetParameterKeySet());

                // Builds the key afresh from the same numbers. No permanent ID is set on this one,
                // so the key has to come out the same without it.
                auto expectedKey = expandTestVendor ("GAIN___0", (juce::uint8) c.channel (i, j), (juce::uint8) c.aux (i, j));
                expectedKey->KsetModuleID (21);
                EXPECT_EQ (expectedKey->KupdateParameterKey(), identifier->KgetParameterKey());

                EXPECT_EQ (&module, control->KgetAttachedModule());
                // A bound control goes to online mode 0; one that is not processed stays at 1, as
                // the test on elements without columns shows.
                EXPECT_EQ (0, control->KgetOnlineMode());
                EXPECT_FALSE (control->KisOnlineDisable());

                // Copies need component IDs of their own, so each must be other than 0 and not
                // seen before in this grid.
                EXPECT_NE (0, control->KgetComponentID());
                EXPECT_FALSE (componentIDs.contains (control->KgetComponentID()));
                componentIDs.add (control->KgetComponentID());
            }
        }

        // The page fits the grid: the last copy ends at 10 + 45 + 40 and 20 + 3 * 36 + 30.
        EXPECT_EQ (95 + 10, page->KgetContainerWidth());
        EXPECT_EQ (158 + 10, page->KgetContainerHeight());
        // The counts are kept on the page, since a later expansion compares against them to see
        // whether there is work to do.
        EXPECT_EQ (4, page->KgetStoredInputCount());
        EXPECT_EQ (2, page->KgetStoredOutputCount());
    }
}

TEST_F (ExpandableControlPanelTest, DirectionDecidesWhereCopiesRepeat)
{
    const struct
    {
        const char* attributes;
        int numInputs, numOutputs, numBands;
        // In child order, with the template element first. For two inputs and two bands the order
        // is row by row: both bands of input 0, then both of input 1.
        std::vector<ExpandTestPosition> expected;
    } cases[] = {
        { "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"", 3, 2, 0, { { 10, 20 }, { 10, 56 }, { 10, 92 } } },
        { "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Horizontal\"", 3, 2, 0, { { 10, 20 }, { 55, 20 }, { 100, 20 } } },
        { "PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"", 3, 2, 0, { { 10, 20 }, { 10, 56 } } },
        { "PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Horizontal\"", 3, 2, 0, { { 10, 20 }, { 55, 20 } } },
        // Without outputs an output element repeats per input.
        { "PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Horizontal\"", 3, 0, 0, { { 10, 20 }, { 55, 20 }, { 100, 20 } } },
        { "PER_FREQUENCY=\"TRUE\" CHANNEL_DIRECTION=\"Horizontal\"", 1, 1, 3, { { 10, 20 }, { 55, 20 }, { 100, 20 } } },
        { "PER_INPUT=\"TRUE\" PER_FREQUENCY=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"", 2, 1, 2,
          { { 10, 20 }, { 55, 20 }, { 10, 56 }, { 55, 56 } } },
        // Zero columns: an element per input and output on a module without outputs stays alone.
        { "PER_INPUT=\"TRUE\" PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"", 4, 0, 0, { { 10, 20 } } },
        { "PER_INPUT=\"TRUE\"", 0, 2, 0, { { 10, 20 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.attributes) + " " + juce::String (c.numInputs) + "x" + juce::String (c.numOutputs));
        page = KProjectFileTest::make<KExpandableControlPanelContainer> (expandTestPageID);
        // A label has no DSP parameter, so only the placing is at work here.
        loadTemplate (expandTestElement (expandTestLabelID, c.attributes));
        EXPECT_TRUE (expand (c.numInputs, c.numOutputs, c.numBands));
        EXPECT_EQ (c.expected, positions());
    }
}

TEST_F (ExpandableControlPanelTest, AnElementWithoutColumnsIsNotProcessed)
{
    loadTemplate (expandTestElement (expandTestDialID, "PER_INPUT=\"TRUE\" PER_OUTPUT=\"TRUE\""));
    auto* control = templateControl();

    // Four rows and no columns make an empty grid. The call still succeeds, but the control is
    // neither numbered nor bound, and the values below are those it had before.
    EXPECT_TRUE (expand (4, 0));
    EXPECT_EQ (1, page->KgetNumChildren());
    EXPECT_EQ (0, control->KgetFirstDSPParameterID()->KgetChannel());
    EXPECT_EQ (0, control->KgetFirstDSPParameterID()->KgetModuleID());
    EXPECT_EQ (nullptr, control->KgetAttachedModule());
    EXPECT_EQ (1, control->KgetOnlineMode());
}

TEST_F (ExpandableControlPanelTest, InactiveChannelsAreDisabledOnline)
{
    const struct
    {
        // With 2 of 4 inputs active, rows 2 and 3 are disabled. All 4 active, or -1 for no count,
        // disables none.
        int activeInputs;
        std::vector<bool> disabledRows;
    } cases[] = {
        { 2, { false, false, true, true } },
        { 4, { false, false, false, false } },
        { -1, { false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.activeInputs);
        page = KProjectFileTest::make<KExpandableControlPanelContainer> (expandTestPageID);
        loadTemplate (expandTestElement (expandTestDialID, "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\""));
        templateControl();
        EXPECT_TRUE (expand (4, 2, 0, 0, nullptr, nullptr, c.activeInputs, -1));

        const auto controls = controlsByPosition();
        // Rows lie 36 apart from y 20, so input 3 is at 128. A missing control makes at() throw,
        // which fails the test.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (c.disabledRows[(size_t) i], controls.at ({ 10, 20 + i * 36 })->KisOnlineDisable()) << i;
    }

    // Modules that are not of DSP type 0 leave the flag alone.
    ExpandTestModule pathModule ("GAIN___0", "Gain 2", 22, 7, 1);
    page = KProjectFileTest::make<KExpandableControlPanelContainer> (expandTestPageID);
    loadTemplate (expandTestElement (expandTestDialID, "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\""));
    templateControl();
    // Two active inputs of four would disable the last two rows for a module of type 0, as in the
    // first case above.
    page->KexpandMultiChannelControlElements (4, 2, 0, 0, nullptr, nullptr, 2, -1, { &pathModule });
    for (const auto& [position, control] : controlsByPosition())
        EXPECT_FALSE (control->KisOnlineDisable());
}

TEST_F (ExpandableControlPanelTest, ASingleControlOnAnInactiveOutputIsDisabledOnline)
{
    const struct
    {
        // The channel counts from 0, so with 2 active outputs, 2 and 3 are inactive and 1 is
        // active. Channel 255 is exempt from the comparison.
        int channel, numOutputs, activeOutputs;
        bool disabled;
    } cases[] = {
        { 3, 4, 2, true },
        { 2, 4, 2, true },
        { 1, 4, 2, false },
        { 255, 4, 2, false },   // the module as a whole
        { 3, 4, 4, false },     // every output active
        { 3, 4, -1, true },     // the flag is left as it was
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channel) + " " + juce::String (c.activeOutputs));
        page = KProjectFileTest::make<KExpandableControlPanelContainer> (expandTestPageID);
        loadTemplate (expandTestElement (expandTestDialID, ""));
        auto* control = templateControl();
        control->KgetFirstDSPParameterID()->KsetChannel ((juce::uint8) c.channel);
        // Set beforehand so that a false result proves the flag was cleared, and a true one with
        // -1 proves it was not touched.
        control->KsetOnlineDisable (true);

        EXPECT_TRUE (expand (2, c.numOutputs, 0, 0, nullptr, nullptr, -1, c.activeOutputs));
        EXPECT_EQ (c.disabled, control->KisOnlineDisable());
        // A single element keeps its place and its channel, and is bound to the module.
        EXPECT_EQ (c.channel, control->KgetFirstDSPParameterID()->KgetChannel());
        EXPECT_EQ (&module, control->KgetAttachedModule());
    }
}

TEST_F (ExpandableControlPanelTest, ChannelNumbersWrapAt256)
{
    loadTemplate (expandTestElement (expandTestDialID, "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\""));
    templateControl();
    // Channels are eight bits wide: 254 + 2 = 256 is stored as 0 and 254 + 3 as 1.
    EXPECT_TRUE (expand (4, 0, 0, 254));

    const auto controls = controlsByPosition();
    const int expected[] = { 254, 255, 0, 1 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (expected[i], controls.at ({ 10, 20 + i * 36 })->KgetFirstDSPParameterID()->KgetChannel()) << i;
}

TEST_F (ExpandableControlPanelTest, SelectorDialsEndAtTheModulesCountsAndTakeItsLabels)
{
    const juce::StringArray inputs { "In A", "In B", "In C", "In D", "In E", "In F", "In G", "In H" };
    const juce::StringArray outputs { "Out A", "Out B" };

    // The maximum is the count less one plus the offset: 8 inputs with offset 1 give 8, without it
    // 7, and 5 bands with offset 2 give 6. Without bands it stays unset. Input labels are taken
    // along with an input maximum, not with a frequency maximum, so the fourth case has no names.
    const struct
    {
        const char* attributes;
        int numBands;
        juce::int32 maximum;
        const juce::StringArray* names;
    } cases[] = {
        { "DYN_INPUT_MAX=\"TRUE\" DYN_MAX_OFFSET=\"1\" DYN_INPUT_LABEL=\"TRUE\"", 0, 8, &inputs },
        { "DYN_INPUT_MAX=\"TRUE\"", 0, 7, nullptr },
        { "DYN_OUTPUT_MAX=\"TRUE\" DYN_OUTPUT_LABEL=\"TRUE\"", 0, 1, &outputs },
        { "DYN_FREQ_MAX=\"TRUE\" DYN_MAX_OFFSET=\"2\" DYN_INPUT_LABEL=\"TRUE\"", 5, 6, nullptr },
        { "DYN_FREQ_MAX=\"TRUE\"", 0, KControlBaseComponent::kUnsetMaximum, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        page = KProjectFileTest::make<KExpandableControlPanelContainer> (expandTestPageID);
        loadTemplate (expandTestElement (expandTestDialID, c.attributes));
        auto* control = templateControl();

        EXPECT_TRUE (expand (8, 2, c.numBands, 0, &inputs, &outputs));
        EXPECT_EQ (c.maximum, control->KgetMaximum());
        EXPECT_EQ (c.names != nullptr, control->KhasDynamicDisplayNames());
        if (c.names != nullptr)
        {
            EXPECT_EQ (*c.names, control->KgetDynamicDisplayNames());
        }
    }

    // An item that is no control still takes the names.
    page = KProjectFileTest::make<KExpandableControlPanelContainer> (expandTestPageID);
    loadTemplate (expandTestElement (expandTestLabelID, "DYN_INPUT_MAX=\"TRUE\" DYN_INPUT_LABEL=\"TRUE\""));
    EXPECT_TRUE (expand (8, 2, 0, 0, &inputs, &outputs));
    // The names are read through KExpandableComponent because the label is not a control.
    EXPECT_EQ (inputs, dynamic_cast<KExpandableComponent*> (page->KgetChild (0))->KgetDynamicDisplayNames());
}

TEST_F (ExpandableControlPanelTest, SameCountsAndLabelsChangeNothingAndAnotherLabelExpandsAgain)
{
    juce::StringArray inputs { "Mic 1", "Mic 2", "Mic 3" };
    // The label row starts at y 200, clear of the dials, whose last copy ends at 20 + 2 * 36 + 30
    // = 122.
    loadTemplate (expandTestElement (expandTestDialID, "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"")
                  + expandTestElement (expandTestLabelID, "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"", 200));
    templateControl();
    auto* label = dynamic_cast<KDrawingLabelComponent*> (page->KgetChild (1));
    ASSERT_NE (nullptr, label);
    // In each copy the placeholder is replaced by the label of its input, which makes the labels
    // visible as text.
    label->KsetDynamicLabelText ("#i");

    auto labels = [this] {
        juce::StringArray texts;
        for (int i = 0; i < page->KgetNumChildren(); ++i)
            if (auto* l = dynamic_cast<KDrawingLabelComponent*> (page->KgetChild (i)))
                texts.add (l->KgetLabelText());
        return texts;
    };

    // Two template elements for three inputs make six children.
    EXPECT_TRUE (expand (3, 0, 0, 0, &inputs));
    ASSERT_EQ (6, page->KgetNumChildren());
    EXPECT_EQ ((juce::StringArray { "Mic 1", "Mic 2", "Mic 3" }), labels());

    // The children themselves are noted, not their values, so a copy that was removed and made
    // again would show up.
    juce::Array<KBaseObject*> before;
    for (int i = 0; i < page->KgetNumChildren(); ++i)
        before.add (page->KgetChild (i));
    // The undo actions are compared as well, because an expansion with nothing to do must not
    // leave a step there.
    const auto undoBefore = page->KgetUndoActions();

    // A separate array with equal texts, so the match has to come from the content and not from
    // the address.
    const juce::StringArray sameInputs { "Mic 1", "Mic 2", "Mic 3" };
    EXPECT_TRUE (expand (3, 0, 0, 0, &sameInputs));
    juce::Array<KBaseObject*> after;
    for (int i = 0; i < page->KgetNumChildren(); ++i)
        after.add (page->KgetChild (i));
    EXPECT_EQ (before, after);
    EXPECT_EQ (undoBefore, page->KgetUndoActions());

    // One label changed: every copy is made again, the template elements stay.
    inputs.set (1, "Vocal");
    EXPECT_TRUE (expand (3, 0, 0, 0, &inputs));
    ASSERT_EQ (6, page->KgetNumChildren());
    EXPECT_EQ ((juce::StringArray { "Mic 1", "Vocal", "Mic 3" }), labels());
    int kept = 0;
    for (int i = 0; i < page->KgetNumChildren(); ++i)
        kept += before.contains (page->KgetChild (i)) ? 1 : 0;
    // Of the six earlier objects only the dial and the label of the template are left; the four
    // copies are new.
    EXPECT_EQ (2, kept);

    // Order indexes stay compact over removals and additions.
    juce::Array<int> orders;
    // Sorted before comparing, since child order need not match display order; 0 to 5 means
    // neither gaps nor duplicates.
    for (int i = 0; i < page->KgetNumChildren(); ++i)
        orders.addUsingDefaultSort (page->KgetChild (i)->KgetDisplayOrder());
    EXPECT_EQ ((juce::Array<int> { 0, 1, 2, 3, 4, 5 }), orders);
}

TEST_F (ExpandableControlPanelTest, StoredLabelsCompareAsTexts)
{
    // No array and an empty array count as the same. Otherwise both the number of labels and each
    // text matter: A, B differs from A, C and also from A alone.
    const juce::StringArray empty, one { "A" }, two { "A", "B" }, other { "A", "C" };

    const struct
    {
        const juce::StringArray* stored;
        const juce::StringArray* given;
        bool same;
    } cases[] = {
        { nullptr, nullptr, true },
        { nullptr, &empty, true },
        { &empty, &one, false },
        { &two, nullptr, false },
        { &two, &two, true },
        { &two, &other, false },
        { &two, &one, false },
    };

    for (const auto& c : cases)
    {
        // Each pass overwrites what the last one stored, and passing null clears it. Inputs and
        // outputs follow the same rules.
        page->KsetStoredInputLabels (c.stored);
        page->KsetStoredOutputLabels (c.stored);
        EXPECT_EQ (c.same, page->KhasSameInputLabels (c.given));
        EXPECT_EQ (c.same, page->KhasSameOutputLabels (c.given));
    }
}

TEST_F (ExpandableControlPanelTest, ControlsOfSeveralModulesFindTheirModuleByDefinitionName)
{
    ExpandTestModule equaliser ("PEQ____0", "EQ 1", 30, 8, 0);
    // None of the three repeats per channel, so they stay single and only the binding is tested.
    loadTemplate (expandTestElement (expandTestDialID, "") + expandTestElement (expandTestDialID, "") + expandTestElement (expandTestDialID, ""));
    auto* gain = templateControl (0);
    auto* eq = dynamic_cast<KControlBaseComponent*> (page->KgetChild (1));
    eq->KappendDSPParameterID (expandTestVendor ("PEQ____0"));
    auto* unknown = dynamic_cast<KControlBaseComponent*> (page->KgetChild (2));
    unknown->KappendDSPParameterID (expandTestVendor ("XOVER__0"));
    // A made-up module ID, to show below that a control without a matching module has it reset to
    // 0.
    unknown->KgetFirstDSPParameterID()->KsetModuleID (99);

    EXPECT_TRUE (page->KexpandMultiChannelControlElements (1, 1, 0, 0, nullptr, nullptr, -1, -1, { &module, &equaliser }));

    EXPECT_EQ (21, gain->KgetFirstDSPParameterID()->KgetModuleID());
    EXPECT_EQ (&module, gain->KgetAttachedModule());
    EXPECT_EQ (30, eq->KgetFirstDSPParameterID()->KgetModuleID());
    EXPECT_EQ (8, eq->KgetFirstDSPParameterID()->KgetDevicePermID());
    EXPECT_EQ (&equaliser, eq->KgetAttachedModule());
    EXPECT_EQ (0, unknown->KgetFirstDSPParameterID()->KgetModuleID());
    EXPECT_EQ (nullptr, unknown->KgetAttachedModule());

    // Both start at 1 so that the values below must come from the call.
    juce::uint16 permID = 1, componentID = 1;
    EXPECT_EQ (&equaliser, page->KfindModuleByDefinitionName ("PEQ____0", permID, componentID));
    EXPECT_EQ (8, permID);
    EXPECT_EQ (30, componentID);
    // Upper and lower case count as different in the lookup, and a miss sets both results to 0.
    EXPECT_EQ (nullptr, page->KfindModuleByDefinitionName ("peq____0", permID, componentID));
    // Both values are unsigned, so the sum is 0 only if each of them is.
    EXPECT_EQ (0, permID + componentID);
}

TEST_F (ExpandableControlPanelTest, GallentaControlsTakeTheModuleNameAndAnIndex)
{
    loadTemplate (expandTestElement (expandTestDialID, "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\""));
    auto* control = dynamic_cast<KControlBaseComponent*> (page->KgetChild (0));
    // The template control gets the other kind of parameter here, so templateControl, which adds a
    // vendor identifier, is not used.
    control->KsetParameterKind (KControlBaseComponent::kGallentaParameter);
    auto gallenta = std::make_unique<KDSPGallentaParameterID>();
    gallenta->KsetHandle ("gain");
    control->KappendDSPParameterID (std::move (gallenta));

    // The first index is 2, so the three rows get 2, 3 and 4 as the number in the path.
    EXPECT_TRUE (expand (3, 0, 0, 2));
    const auto controls = controlsByPosition();
    for (int i = 0; i < 3; ++i)
    {
        auto* identifier = dynamic_cast<KDSPGallentaParameterID*> (controls.at ({ 10, 20 + i * 36 })->KgetFirstDSPParameterID());
        ASSERT_NE (nullptr, identifier);
        EXPECT_EQ ("Gain 1", identifier->KgetModuleText());
        // The path joins the module's name, the handle from the template and the row's index; row
        // 1 has "Gain 1/gain/3".
        EXPECT_EQ ("/dspcName/0/Gain 1/gain/" + juce::String (i + 2) + "/1", identifier->KgetPath());
    }
}

TEST_F (ExpandableControlPanelTest, GraphCopiesShowTheModulesBands)
{
    loadTemplate (expandTestElement (expandTestGraphID, "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\""));
    auto* graph = dynamic_cast<KControlGraphComponent*> (page->KgetChild (0));
    ASSERT_NE (nullptr, graph);
    graph->KappendDSPParameterID (expandTestVendor());
    // The copy needs a graph element of its own too, since the band count is read from element 0
    // of both graphs.
    graph->KsetGraphElement (0, std::make_unique<KDSPGraphControlInfo>());

    EXPECT_TRUE (expand (2, 0, 12));
    ASSERT_EQ (2, page->KgetNumChildren());
    // The template graph and its copy must both report 8 bands for element 0, not the 12 passed to
    // expand.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (8, dynamic_cast<KControlGraphComponent*> (page->KgetChild (i))->KgetBandCount (0)) << i;
}

TEST_F (ExpandableControlPanelTest, WhatCannotBeCopiedIsLoggedAndLeftSingle)
{
    // A control of several parameters: one line per grid position, no copy, no numbering.
    loadTemplate (expandTestElement (expandTestDialID, "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\""));
    auto* control = templateControl();
    // The second parameter has channel 9, so a numbering that touched either of them would be
    // seen.
    control->KappendDSPParameterID (expandTestVendor ("GAIN___0", 9));

    EXPECT_TRUE (expand (3, 0));
    EXPECT_EQ (1, page->KgetNumChildren());
    EXPECT_EQ (0, control->KgetDSPParameterID (0)->KgetChannel());
    EXPECT_EQ (9, control->KgetDSPParameterID (1)->KgetChannel());
    EXPECT_EQ (nullptr, control->KgetAttachedModule());
    EXPECT_EQ (3, expandTestCount (log.KgetMessages(), "KExpandableControlPanelContainer->KexpandMultiChannelControlElements: "
                                                       "Cannot expand object with more than 1 DSP parameters"));

    // An element whose copies the factory cannot make keeps its own place in the grid.
    int made = 0;
    // Counts its calls: the first object is the one made when the template loads, and from the
    // second call on it returns null, so copying fails.
    KTest::KScopedConstructor onlyOnce ("KControlMeterComponent", [&made] (void*) -> std::unique_ptr<KBaseObject> {
        return made++ == 0 ? std::make_unique<KControlBaseComponent>() : nullptr;
    });
    page = KProjectFileTest::make<KExpandableControlPanelContainer> (expandTestPageID);
    loadTemplate (expandTestElement (expandTestMeterID, "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\""));
    templateControl();
    EXPECT_TRUE (expand (3, 0, 0, 5));
    // Of three positions the first is the template control, numbered 5 from the first channel. The
    // other two need a copy, which gives the two log lines below.
    EXPECT_EQ (1, page->KgetNumChildren());
    EXPECT_EQ (5, templateControl()->KgetFirstDSPParameterID()->KgetChannel());
    EXPECT_EQ (2, expandTestCount (log.KgetMessages(), "KExpandableControlPanelContainer->KexpandMultiChannelControlElements: "
                                                       "Error creating object, skipping this object"));
}

TEST_F (ExpandableControlPanelTest, ExpandedModulesAreMarkedModifiedUpward)
{
    KNamedComponent schematic;
    module.KsetParent (&schematic);
    // Clears a mark the set-up may have left, so that the flag checked below was set after this
    // point.
    module.KsetModified (false);

    loadTemplate (expandTestElement (expandTestDialID, ""));
    templateControl();
    // Expansion records the module in the page's list, and that list is what the next call goes
    // by.
    expand (1, 1);
    page->KsetExpandedElementsModified();

    EXPECT_TRUE (module.KisModified());
    EXPECT_TRUE (schematic.KisModified());
    EXPECT_EQ (1, page->KgetModuleList().size());
    // The schematic is a local and is destroyed before the fixture's module, which must not keep
    // it as parent.
    module.KsetParent (nullptr);
}
