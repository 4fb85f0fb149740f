/*
 * Checks the panel documents compiled in as resources against two sources. The panels with a
 * description are compared with a hand-written table of titles, sections and bound controls, and
 * those of the remaining blocks with what the definition document says about their parameters. A
 * last test loads every panel through the object factory into a real page and expects nothing to
 * be logged. The table also decides which blocks count as derived, so adding a described panel
 * moves a block from the second test to the first and changes the totals.
 */
#include "foundation/KResources.h"
#include "model/KObjectFactory.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "project/KExpandableControlPanelContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace
{
    // How a bound control repeats: not at all, once per input or once per output.
    enum class PanelRepeat { none, perInput, perOutput };

    // One control expected on a panel. Rows are matched to the document's controls by position,
    // not by caption, so their order is part of the expectation.
    struct PanelBinding
    {
        const char* caption;
        int parameter;
        // The documents store the opposite, NON_CONTROLLABLE, so the checks negate this.
        bool editable;
        PanelRepeat repeat = PanelRepeat::none;
        int moduleType = -1; ///< checked only where the panel's description names it
    };

    // The expected content of one described panel. An empty list of sections is itself a check:
    // the page must then have no headings at all.
    struct PanelCase
    {
        const char* block;
        const char* title;
        std::vector<const char*> sections; ///< headings, then table column headings, in order
        std::vector<PanelBinding> bindings;
        // The channel each of the panel's bindings must name. It applies to the whole panel, and
        // only BSTORE_C replaces the default, with 0.
        int channel = 255;
    };

    constexpr auto panelIn = PanelRepeat::perInput;
    constexpr auto panelOut = PanelRepeat::perOutput;

    // The panels as the blocks' descriptions give them: title, sections and, in order, every
    // control with the parameter it shows or sets.
    const std::vector<PanelCase>& panelCases()
    {
        // Built on the first call and then shared by all three tests through the reference.
        // Titles, headings and captions are compared letter for letter with the documents, so a
        // spelling here can only change together with the document. Blocks not listed are checked
        // against their definitions instead.
        static const std::vector<PanelCase> cases = {
            { "LTIMER_C", "Logic Timer", { "Module Output Value", "Module Parameters" },
              { { "Output State", 0, false }, { "Start Timer", 1, true }, { "Trigger Time (s)", 2, true } } },
            { "LTRIG__C", "Logic Trigger Queue", { "Module Input/Output Value", "Module Parameters" },
              { { "Input State", 0, false, panelIn }, { "Output State", 1, false }, { "Pulse Width (s)", 2, true } } },
            { "LFLICK_C", "Logic flickering filter", {},
              { { "Input State", 0, false, panelIn }, { "Output State", 1, false, panelIn }, { "Flicker Filter Delay (sec)", 2, true } } },
            { "LFLIPF_C", "Logic Flip Flop", {},
              { { "Set State", 0, false }, { "Reset State", 1, false }, { "Trigger State", 2, false },
                { "Persistent State", 4, false, PanelRepeat::none, 5 } } },
            { "UISLID_C", "UI Slider", { "Module Parameters", "UI Object" },
              { { "Input Value", 0, false }, { "Output Value", 1, false }, { "Input/Output Range Low (0%)", 2, true },
                { "Input/Output Range High (100%)", 3, true }, { "Input Pass through to Output", 5, true }, { "UI Object", 4, true } } },
            { "UIRBTN_C", "UI Slider", { "Module Parameters", "UI Object" },
              { { "Input Value", 0, false }, { "Output Value", 1, false }, { "Input/Output Range Low (0%)", 2, true },
                { "Input/Output Range High (100%)", 3, true }, { "Input Pass through to Output", 5, true }, { "UI Object", 4, true } } },
            { "ULUA___C", "Lua Script", {},
              { { "Script Error", 1, false }, { "Lua Script Body", 0, true, PanelRepeat::none, 0 },
                { "Debug Log", 2, false, PanelRepeat::none, 9 } } },
            { "NRCONV_C", "Numeric Range Convertor", { "Module Input/Output Value" },
              { { "Input Value", 0, false, panelIn }, { "Output Value", 1, false, panelIn }, { "Range Input Low", 2, true },
                { "Range Input High", 3, true }, { "Range Output Low", 4, true }, { "Range Output High", 5, true } } },
            { "NIF____C", "Numeric Value If Statement", { "Module Input Numeric Value", "Condition", "Numeric Value", "Output" },
              { { "Input Value", 0, false }, { "Matched Condition #", 1, false }, { "Condition", 3, true, panelOut },
                { "Numeric Value", 4, true, panelOut }, { "Output", 2, false, panelOut } } },
            { "NADD___C", "Numeric Value Add", { "Module Input/Output Value" },
              { { "Input Value", 0, false, panelIn }, { "Output Result", 1, false } } },
            { "NMULT__C", "Numeric Value Multiply", { "Module Input/Output Value" },
              { { "Input Value", 0, false, panelIn }, { "Output Result", 1, false } } },
            { "NSUB___C", "Numeric Value Substract", { "Substract Values" },
              { { "Input Value", 0, false }, { "Output Result", 2, false }, { "Subtrat Value", 1, false, panelIn } } },
            { "NINC___C", "Numeric Value Increment", { "Module Input/Output Value", "Module Parameters" },
              { { "Reset Value", 0, false }, { "Increment", 1, false }, { "Decrement", 2, false }, { "Output", 3, false },
                { "Step Size", 4, true }, { "Low Limit", 5, true }, { "High Limit", 6, true }, { "Reset Value", 7, true } } },
            { "NINSEL_C", "Numeric Input Select", { "Module Input/Output Value" },
              { { "Select Input", 0, false }, { "Output Value", 2, false }, { "Input Value", 1, false, panelIn } } },
            { "NOUTSELC", "Numeric Output Selector", { "Module Input/Output Value" },
              { { "Select Output", 0, false }, { "Input Value", 1, false }, { "Output Value", 2, false, panelOut } } },
            { "BEXTRA_C", "Binary Extractor (Fixed Length)",
              { "Module Output Value", "Channel", "Start Byte", "End Byte", "Extracted Values (Hex)" },
              { { "Module Input Value (Hex)", 0, false }, { "Start Byte", 2, true, panelOut }, { "End Byte", 3, true, panelOut },
                { "Extracted Values (Hex)", 1, false, panelOut } } },
            { "BEXVAR_C", "Binary Extractor (Variable Length)",
              { "Module Output Value", "Channel", "Field Length", "Fixed Width", "Termination Byte (Hex)", "Extracted Values (Hex)" },
              { { "Module Input Value (Hex)", 0, false }, { "Field Length", 2, true, panelOut }, { "Fixed Width", 3, true, panelOut },
                { "Termination Byte (Hex)", 4, true, panelOut }, { "Extracted Values (Hex)", 1, false, panelOut } } },
            { "BIF____C", "Binary If Statement", { "Condition", "Equal To Byte Value (Hex)", "Output" },
              { { "Module Input Value (Hex)", 0, false }, { "Matched Condition #", 1, false },
                { "Equal To Byte Value (Hex)", 3, true, panelOut }, { "Output", 2, false, panelOut } } },
            { "BBUFFERC", "Binary Value Holder", { "Module Input/Output Value", "Channel", "Input Values (Hex)", "Output Values (Hex)" },
              { { "Capture Value", 0, false }, { "Trigger Mode", 3, true }, { "Input Values (Hex)", 1, false, panelIn },
                { "Output Values (Hex)", 2, false, panelIn } } },
            { "BINSEL_C", "Binary Input Select", { "Module Input/Output Value", "Channel", "Input Values (Hex)" },
              { { "Select Input", 0, false }, { "Output Value", 2, false }, { "Input Values (Hex)", 1, false, panelIn } } },
            { "BSTORE_C", "Binary Data Feedback", { "Module Input Value", "Channel", "Input Values (Hex)", "Stored Value (Hex)" },
              { { "Input Values (Hex)", 0, false, panelIn, 9 }, { "Stored Value (Hex)", 2, false, panelIn, 5 } }, 0 },
            { "LTON___C", "Logic to Numeric Value Conversion", { "Module Input/Output Value" },
              { { "Input State", 0, false, panelIn }, { "Output Value", 1, false, panelIn }, { "On Numeric Value", 2, true },
                { "Off Numeric Value", 3, true } } },
            { "LTOB___C", "Logic to Binary Date Conversion", { "Module Input State", "Channel", "Output Binary Data (Hex)" },
              { { "Input State", 0, false, panelIn }, { "On Byte Value (Hex)", 2, true }, { "Off Byte Value (Hex)", 3, true },
                { "Output Binary Data (Hex)", 1, false, panelIn } } },
            { "NTOL___C", "Numeric Value to Logic Conversion", { "Module Input/Output Value" },
              { { "Input Value", 0, false, panelIn }, { "Output State", 1, false, panelIn }, { "Check Condition", 2, true },
                { "Check Value", 3, true } } },
            { "NTOB___C", "Numeric Value to Binary Conversion", { "Channel", "Input Value", "Output Byte Stream (Hex)" },
              { { "Output Data Type", 2, true }, { "Swap output byte order", 3, true }, { "Input Value", 0, false, panelIn },
                { "Output Byte Stream (Hex)", 1, false, panelIn } } },
            { "BTOL___C", "Binary Data To Logic Conversion", { "Channel", "Input Byte Stream (Hex)", "Output" },
              { { "Check Byte Stream Value (Hex)", 2, true }, { "Input Byte Stream (Hex)", 0, false, panelIn },
                { "Output", 1, false, panelIn } } },
        };
        return cases;
    }

    // Gives the name under which a block's document is compiled in: LTIMER_C becomes
    // "Kelvan_LTIMER_C_xml".
    juce::String panelResourceName (const char* block) { return juce::String ("Kelvan_") + block + "_xml"; }

    // Parses the document anew on each call and hands the tree to the caller. The result is null
    // both when no such resource exists and when its text is not well-formed XML, so callers
    // assert on it before going on.
    std::unique_ptr<juce::XmlElement> panelDocument (const char* block)
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (panelResourceName (block).toRawUTF8(), size);
        // The size filled in by the lookup bounds the text, so the conversion does not depend on a
        // terminating zero.
        return data != nullptr ? juce::parseXML (juce::String::fromUTF8 (data, size)) : nullptr;
    }

    // Missing attributes read as false, so a control with neither one does not repeat. If both
    // were set, PER_INPUT would win.
    PanelRepeat panelRepeatOf (const juce::XmlElement& control)
    {
        if (control.getBoolAttribute ("PER_INPUT"))
            return PanelRepeat::perInput;
        return control.getBoolAttribute ("PER_OUTPUT") ? PanelRepeat::perOutput : PanelRepeat::none;
    }

    /** The control-logic definition document as compiled in. */
    std::unique_ptr<juce::XmlElement> panelDefinitions()
    {
        // Works as panelDocument does, including the null result for a missing or malformed
        // resource.
        int size = 0;
        const char* data = KUtility::KgetNamedResource ("KelvanCTLComponentConf_xml", size);
        return data != nullptr ? juce::parseXML (juce::String::fromUTF8 (data, size)) : nullptr;
    }

    // The run-time values that the user sets all the same: a constant's value and the UI
    // object of a UI button block, with the button style of that object.
    struct UserSetValue
    {
        const char* block;
        int parameter;
        // The BUTTON_TYPE expected for the control, or 0 where the ordinary style applies or the
        // control is no button.
        int buttonType;
    };
    // Exceptions to the rule that values of module types 9 and 5 are only shown. Only the UIMBTN_C
    // entry asks for a button style of its own, 13.
    const UserSetValue panelUserSetValues[] = {
        { "NCONST_C", 0, 0 }, { "BCONST_C", 0, 0 }, { "UIBTN__C", 3, 0 }, { "UIMBTN_C", 1, 13 } };

    // Looks up the exception for one parameter, or gives null if there is none. The loop runs by
    // reference, so the pointer leads into the table itself and stays valid for the whole run.
    const UserSetValue* panelUserSetValue (const juce::String& block, int parameter)
    {
        for (const auto& value : panelUserSetValues)
            if (block == value.block && parameter == value.parameter)
                return &value;
        return nullptr;
    }

    /** What the control of a parameter must be, from its definition: an option dial for named
        choices, a button for a logic value, a slider for a time, else a control-logic text box
        of the value's type. */
    struct PanelControlKind
    {
        // The DEF_ID the control must have. The two types below stay at -1 for controls they don't
        // apply to, and the test then expects the attribute to be absent.
        int object;
        int textType = -1;    ///< TEXT_VT of a text box
        int dialType = -1;    ///< DIAL_TYPE of a dial
    };

    // Derives the expected control from the definition alone, so the test can cover blocks that
    // have no row in the table.
    PanelControlKind panelControlKindOf (const juce::XmlElement& parameter)
    {
        // Named choices are looked at first and override the value type: a number with a MAP_STR
        // gets the option dial, not a text box.
        if (parameter.getBoolAttribute ("MAP_STR"))
            return { 112011, -1, 7 };
        switch (parameter.getIntAttribute ("VT"))
        {
            // A missing VT also reads as 0 and is treated as a number. The unit then decides:
            // seconds give a dial of type 3, any other unit or none gives a text box of type 1.
            case 0:
                if (parameter.getStringAttribute ("UNIT") == "s")
                    return { 112002, -1, 3 };
                return { 116005, 1 };
            case 1: return { 112005 };
            case 2: return { 116005, 2 };
            case 3: return { 116005, 5 };    // every text parameter of a block is an IP address
            // Every remaining type is shown as bytes. The text type 4 given here is also what
            // makes the test ask for HEX_CONV.
            default: return { 116005, 4 };
        }
    }
}

TEST (BlockPanelDocuments, EachPanelHasItsTitleSectionsAndBindings)
{
    for (const auto& c : panelCases())
    {
        SCOPED_TRACE (c.block);
        const auto root = panelDocument (c.block);
        // The pointers collected below lead into this tree, so it has to stay alive until the end
        // of the loop body.
        ASSERT_NE (nullptr, root);
        ASSERT_EQ ("KELVAN", root->getTagName());
        const auto* page = root->getChildByName ("EXPANABLE_PANEL");
        ASSERT_NE (nullptr, page);
        EXPECT_EQ (130021, page->getIntAttribute ("DEF_ID"));
        EXPECT_EQ (juce::String (c.title), page->getStringAttribute ("NAME"));

        // One pass over the page sorts its items: labels that act as headings go into one list,
        // controls with a binding into the other, both in document order. An item that is neither,
        // such as a plain caption, is ignored.
        juce::StringArray sections;
        std::vector<const juce::XmlElement*> bound;
        for (auto* item : page->getChildWithTagNameIterator ("COMPONENT"))
        {
            const auto name = item->getStringAttribute ("NAME");
            // Both the class and the name must fit, because other items may share one of them
            // without opening a section.
            if (item->getIntAttribute ("DEF_ID") == 112100 && (name == "Heading" || name == "Column"))
                sections.add (item->getStringAttribute ("LABEL_TEXT"));
            if (item->getChildByName ("DSP_CONTROL") != nullptr)
                bound.push_back (item);
        }
        // Compares number, text and order together, so a heading that is missing, extra or moved
        // fails.
        EXPECT_EQ (juce::StringArray (c.sections.data(), (int) c.sections.size()), sections);

        // Has to stop the test on a mismatch, as the loop uses one index for both lists.
        ASSERT_EQ (c.bindings.size(), bound.size());
        for (size_t i = 0; i < bound.size(); ++i)
        {
            const auto& expected = c.bindings[i];
            const auto& control = *bound[i];
            // The child can be dereferenced without a check, since only items that have it were
            // collected.
            const auto& binding = *control.getChildByName ("DSP_CONTROL");
            SCOPED_TRACE (expected.caption);
            EXPECT_EQ (juce::String (expected.caption), control.getStringAttribute ("NAME"));
            EXPECT_EQ (juce::String (c.block), binding.getStringAttribute ("MOD_DEF_NAME"));
            // The default of -1 keeps a missing attribute from passing as parameter 0, which is a
            // real ID in most rows. The channel below is read in the same way, as BSTORE_C expects
            // channel 0.
            EXPECT_EQ (expected.parameter, binding.getIntAttribute ("PARAM_ID", -1));
            EXPECT_EQ (c.channel, binding.getIntAttribute ("CHNL_ID", -1));
            // A control without the attribute counts as editable, so a panel has to mark its
            // display-only controls explicitly.
            EXPECT_EQ (! expected.editable, control.getBoolAttribute ("NON_CONTROLLABLE"));
            EXPECT_TRUE (expected.repeat == panelRepeatOf (control));
            // 0 is a module type in its own right, used by the Lua script body, so only a negative
            // value means that nothing is expected.
            if (expected.moduleType >= 0)
            {
                EXPECT_EQ (expected.moduleType, binding.getIntAttribute ("MOD_TYPE", -1));
            }

            // A state button is a toggle, which shows its value and, where the value may be set,
            // takes a click; without a style it would do neither.
            if (control.getIntAttribute ("DEF_ID") == 112005)
            {
                // A button without the attribute reads as 0 and fails as well.
                EXPECT_EQ (10, control.getIntAttribute ("BUTTON_TYPE"));
            }
        }
    }
}

// Every block whose description gives no panel has one made from its definition: titled with
// its name, one control per parameter bound to it, run-time values only shown, configuration
// values set by controls of their kind, per-channel values repeated with the block's channels.
TEST (BlockPanelDocuments, EveryOtherBlockShowsEachOfItsParametersByItsKind)
{
    const auto definitions = panelDefinitions();
    ASSERT_NE (nullptr, definitions);
    // Holds the names the first test already covers, so that each block is checked by one of the
    // two tests and not by both.
    std::set<juce::String> described;
    for (const auto& c : panelCases())
        described.insert (c.block);

    // Counts the blocks that pass the filter. Without the total checked at the end, an empty or
    // shortened library would let the loop pass with little or nothing tested.
    int derived = 0;
    for (auto* definition : definitions->getChildByName ("LIBRARY")->getChildWithTagNameIterator ("DEFINITION"))
    {
        const auto block = definition->getStringAttribute ("NAME");
        // The processor hardware's serial-port values belong to no block.
        if (described.count (block) != 0 || block == "PEMANLG0")
            continue;
        SCOPED_TRACE (block.toStdString());
        ++derived;
        // The map of controls below points into this tree, which is parsed afresh for each block
        // and released with it.
        const auto root = panelDocument (block.toRawUTF8());
        ASSERT_NE (nullptr, root);
        const auto* page = root->getChildByName ("EXPANABLE_PANEL");
        ASSERT_NE (nullptr, page);
        EXPECT_EQ (130021, page->getIntAttribute ("DEF_ID"));
        // Unlike the described panels, whose titles come from the table, these must carry the DESC
        // text of the definition.
        EXPECT_EQ (definition->getStringAttribute ("DESC"), page->getStringAttribute ("NAME"));

        // Per-channel values repeat with the channels' inputs, or their outputs where the
        // block has no channel inputs (a constant, an output selector).
        bool channelInputs = false;
        // Looks at the attribute names only: one that starts with "G_1_" and ends with "_IN" is
        // enough. A definition without an IO element leaves the flag false, so its per-channel
        // values are expected to repeat with the outputs.
        if (const auto* points = definition->getChildByName ("IO"))
            for (int i = 0; i < points->getNumAttributes(); ++i)
                channelInputs = channelInputs || (points->getAttributeName (i).startsWith ("G_1_") && points->getAttributeName (i).endsWith ("_IN"));

        // Collects the panel's bound controls by parameter ID first, so the definition's
        // parameters can then be looked up in any order.
        std::map<int, const juce::XmlElement*> controls;
        for (auto* item : page->getChildWithTagNameIterator ("COMPONENT"))
            if (const auto* binding = item->getChildByName ("DSP_CONTROL"))
            {
                EXPECT_EQ (block, binding->getStringAttribute ("MOD_DEF_NAME"));
                EXPECT_EQ (255, binding->getIntAttribute ("CHNL_ID", -1));
                // Inserting fails if the ID is taken, which reports a second control for the same
                // parameter; the first one stays in the map. A binding without PARAM_ID lands
                // under -1.
                EXPECT_TRUE (controls.emplace (binding->getIntAttribute ("PARAM_ID", -1), item).second) << "two controls of one value";
            }

        int parameters = 0;
        for (auto* parameter : definition->getChildWithTagNameIterator ("CTL_PARAMETER"))
        {
            ++parameters;
            const int id = parameter->getIntAttribute ("ID");
            SCOPED_TRACE (parameter->getStringAttribute ("NAME").toStdString());
            // Checked before the lookup because indexing the map with an unknown ID would insert a
            // null pointer, which the next line would dereference. A failure ends the whole test,
            // so later blocks are not examined in that run.
            ASSERT_EQ (1u, controls.count (id)) << "a value the panel does not show";
            const auto& control = *controls[id];
            EXPECT_EQ (parameter->getIntAttribute ("MODTYPE"), control.getChildByName ("DSP_CONTROL")->getIntAttribute ("MOD_TYPE", -1));

            // A run-time value (module type 9) and a value the unit keeps in flash as it runs
            // (5: the stored state of LSTORE, the stored value of NSTORE) are only shown.
            const auto* userSet = panelUserSetValue (block, id);
            const int moduleType = parameter->getIntAttribute ("MODTYPE");
            // For example, NCONST_C parameter 0 is editable whatever its module type, because it
            // is in the table of user-set values, while an unlisted value of type 9 or 5 must be
            // marked as display-only.
            const bool editable = (moduleType != 9 && moduleType != 5) || userSet != nullptr;
            EXPECT_EQ (! editable, control.getBoolAttribute ("NON_CONTROLLABLE"));

            const auto kind = panelControlKindOf (*parameter);
            EXPECT_EQ (kind.object, control.getIntAttribute ("DEF_ID"));
            // The default of -1 equals the unset value in the expected kind, so this checks both
            // ways: a text box must name its type, and any other control must not carry the
            // attribute. The dial type below works alike.
            EXPECT_EQ (kind.textType, control.getIntAttribute ("TEXT_VT", -1));
            EXPECT_EQ (kind.dialType, control.getIntAttribute ("DIAL_TYPE", -1));
            // Only byte boxes, text type 4, may have HEX_CONV, and they need it set to 1; on any
            // other control the attribute must be absent.
            EXPECT_EQ (kind.textType == 4 ? 1 : -1, control.getIntAttribute ("HEX_CONV", -1)) << "bytes show as hex";
            if (kind.object == 112005)
            {
                // A state shown or toggled is the flat toggle; a UI object may be held down.
                const int style = userSet != nullptr && userSet->buttonType != 0 ? userSet->buttonType : 10;
                EXPECT_EQ (style, control.getIntAttribute ("BUTTON_TYPE"));
            }

            const bool perChannel = parameter->getStringAttribute ("DUPLICATE_POLICY") == "CHANNEL";
            // The channel inputs found above matter only for parameters duplicated per channel. A
            // parameter with any other policy must have a control that does not repeat, even if
            // the block has such inputs.
            const auto repeat = ! perChannel ? PanelRepeat::none : channelInputs ? PanelRepeat::perInput : PanelRepeat::perOutput;
            EXPECT_TRUE (repeat == panelRepeatOf (control));
        }
        // Each parameter has been found in the map by now, so a larger map means that the panel
        // binds a control to an ID the definition doesn't have.
        EXPECT_EQ ((size_t) parameters, controls.size()) << "a control of no value of the block";
    }
    // The catalogue's 59 block panels: 26 described, the others derived.
    EXPECT_EQ (33, derived);
}

TEST (BlockPanelDocuments, EveryPanelLoadsAsAnExpandablePage)
{
    // Declared first and therefore destroyed last, after the item constructors and every page made
    // with them.
    KTest::KScopedCoreObjects coreObjects;

    // The page's item classes, as the control-page subsystem registers them (dials, boxes and
    // editors on the control base).
    const KTest::KScopedConstructor itemClasses[] = {
        { "KDrawingLabelComponent", [] (void*) { return std::make_unique<KDrawingLabelComponent>(); } },
        { "KControlButtonComponent", [] (void*) { return std::make_unique<KControlButtonComponent>(); } },
        { "KControlDialComponent", [] (void*) { return std::make_unique<KControlBaseComponent>(); } },
        { "KControlCTLTextEditorComponent", [] (void*) { return std::make_unique<KControlBaseComponent>(); } },
        { "KControlCTLTextBoxComponent", [] (void*) { return std::make_unique<KControlBaseComponent>(); } },
    };

    // Every block's panel: the described ones with their titles, the others titled with the
    // block's name; each holds its labels beside its controls.
    struct Loaded
    {
        // The strings are copies, so an entry does not depend on the definition document it was
        // taken from.
        juce::String block, title;
        int controls;
    };
    // Gathers both groups of panels in one list, so that a single loop loads them all under the
    // same checks.
    std::vector<Loaded> panels;
    std::set<juce::String> described;
    for (const auto& c : panelCases())
    {
        // The number of bindings serves as the count of controls, which the first test compares
        // with the document itself.
        panels.push_back ({ c.block, c.title, (int) c.bindings.size() });
        described.insert (c.block);
    }
    const auto definitions = panelDefinitions();
    ASSERT_NE (nullptr, definitions);
    for (auto* definition : definitions->getChildByName ("LIBRARY")->getChildWithTagNameIterator ("DEFINITION"))
    {
        const auto block = definition->getStringAttribute ("NAME");
        // The count of children less one stands for the controls here: a definition holds one
        // CTL_PARAMETER for each, beside its IO element.
        if (described.count (block) == 0 && block != "PEMANLG0")
            panels.push_back ({ block, definition->getStringAttribute ("DESC"), definition->getNumChildElements() - 1 });
    }
    // The sum of 26 described and 33 derived panels. It would also reveal a name in the table that
    // the library lacks, since that block would then be counted on top of the library's own.
    EXPECT_EQ (59u, panels.size());

    for (const auto& loaded : panels)
    {
        SCOPED_TRACE (loaded.block.toStdString());
        // Created anew for each panel, so a message found at the end of the body belongs to the
        // panel named in the trace.
        KTest::KLogCapture log (1);
        // Uses the ID that the other tests require as the page's DEF_ID, so the object is made by
        // the same factory entry a panel document names.
        auto page = KObjectFactory::KcreateObjectAs<KExpandableControlPanelContainer> (130021, nullptr, nullptr);
        ASSERT_NE (nullptr, page);
        EXPECT_TRUE (page->KloadContainerXMLFromResource (panelResourceName (loaded.block.toRawUTF8())));
        // The page was created without a title, so a match here means that loading took the name
        // from the document.
        EXPECT_EQ (loaded.title, page->KgetName());
        // Strictly greater, because labels are children as well: LTIMER_C has three bound controls
        // and so needs at least four children. Equality would mean that labels or controls were
        // lost while loading.
        EXPECT_GT (page->KgetNumChildren(), loaded.controls);
        // Loading may return true and still log a problem with a single item, so success alone is
        // not enough. The captured text is printed on failure.
        EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
    }
}
