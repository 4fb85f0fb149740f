/*
 * Checks the property inspector KObjectPropertyDisplay against recorder objects and real dial and
 * meter controls. A test fills InspectedObject maps or puts controls on the fixture's page, hands
 * a selection to one of the Kshow calls and compares the boxes, labels and layout that result.
 * Edits go in as typed keys, clicks or direct calls, and come out in the shared edits log or in
 * the controls and the page's undo buffer. The display reads the values back after an edit, so a
 * box shows what the objects kept, not what was typed. Typing and clicking need the display on the
 * desktop first.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KParameterDefinition.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlMeterComponent.h"
#include "project/KUndoableContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/editors/KObjectPropertyDisplay.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/tests/PropertyBoxRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace
{
    constexpr int inspectorDialID = 112000;
    constexpr int inspectorMeterID = 112003;

    /** An object that offers the properties the test gives it and records the edits it is
        handed into a shared log as "<name> <property>=<value>"; the numbers in refused keep
        their value. */
    class InspectedObject : public KBaseObject
    {
    public:
        // The log is held by reference and shared between objects, so it must outlive them. The
        // order of its lines is the order in which the display reached the objects.
        InspectedObject (juce::String objectName, juce::StringArray& sharedLog) : name (std::move (objectName)), log (sharedLog) {}

        // Offers what the maps hold at the moment of the call, so a test changes the inspector's
        // input by editing them and showing the selection again. Choices and read-only marks count
        // just for numbers that also have an entry in values.
        bool KgetPropertyData (KObjectPropertyList& list, bool, bool) override
        {
            for (const auto& [number, value] : values)
            {
                if (choices.count (number) != 0)
                    list.KmergeChoices (number, choices[number].first, choices[number].second);
                list.KsetProperty (number, readOnly.count (number) != 0, value);
            }
            return true;
        }

        bool KsetPropertyData (int number, const juce::var& value) override
        {
            // The edit is logged before it is judged, so a refused one leaves its line too: with 1
            // in refused, "new" logs "b 1=new", returns false and leaves the old value to be read
            // back. A number without an entry in values is refused as well.
            log.add (name + " " + juce::String (number) + "=" + value.toString());
            if (refused.count (number) != 0 || values.count (number) == 0)
                return false;
            values[number] = value;
            return true;
        }

        std::map<int, juce::var> values;
        std::map<int, std::pair<juce::StringArray, juce::Array<int>>> choices;
        std::set<int> readOnly;
        std::set<int> refused;

    private:
        juce::String name;
        juce::StringArray& log;
    };

    /** Types the keys at the end of a text box's text as a person does after clicking into
        it; '\n' is Return. */
    void inspectorType (KPropertyInputBox* box, const juce::String& keys)
    {
        auto* textBox = dynamic_cast<KBaseInputTextBox*> (box);
        ASSERT_NE (nullptr, textBox);
        auto& editor = textBox->KgetEditor();
        ASSERT_TRUE (KTest::KtakeFocus (editor));
        // Waits until the editor's pending select-all has run; if it came between two keys, the
        // next key would replace what was typed so far. The explicit selectAll then lets the first
        // key replace the old text, so "old" followed by the keys "new" ends as "new".
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&editor] { return ! editor.KisSelectAllPending(); }));
        editor.selectAll();

        for (auto c : keys)
        {
            const auto key = c == '\n' ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress ((int) c, juce::ModifierKeys(), c);
            KTest::KpressKey (editor, key);
            KTest::KhandlePostedMessages();
        }
    }

    juce::String inspectorShownText (KPropertyInputBox* box)
    {
        // dynamic_cast on null gives null, so a missing box and a box of another kind both come
        // out as "?" and fail a text comparison instead of crashing the run.
        if (auto* textBox = dynamic_cast<KBaseInputTextBox*> (box))
            return textBox->KgetEditor().getText();
        if (auto* combo = dynamic_cast<KBaseComboBox*> (box))
            return combo->KgetComboBox().getText();
        return "?";
    }

    bool inspectorEnabled (KPropertyInputBox* box)
    {
        return box != nullptr && box->KgetComponent()->isEnabled();
    }

    // The order of the members matters: they are built from top to bottom and destroyed the other
    // way round. The process state and core objects therefore exist before the definitions, the
    // page and the display, and outlive them.
    class ObjectPropertyDisplay : public ::testing::Test
    {
    protected:
        ObjectPropertyDisplay()
        {
            page.KobjectInitialize();
            display.KsetDisplaySize (300, 800);
        }

        ~ObjectPropertyDisplay() override
        {
            // This body runs before the members are destroyed, so the controls and the undo buffer
            // are emptied while the two definitions and the core objects still exist.
            page.KremoveAllChildren();
            page.KclearUndoBuffer();
        }

        /** A control of the object ID made through the factory and added to the page. */
        template <typename Control>
        Control* addControl (int objectID, int width)
        {
            // The unique_ptr holds the new object until its type is known: one of the wrong type
            // is deleted on the early return, and one of the right type is released before the
            // page gets the raw pointer.
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, &page, nullptr));
            auto* control = dynamic_cast<Control*> (made.get());
            EXPECT_NE (nullptr, control);
            if (control == nullptr)
                return nullptr;
            made.release();
            control->KsetComponentSizeAndPosition (10, 10, width, 40);
            page.KaddChild (control);
            return control;
        }

        juce::Array<KBaseObject*> objects (std::initializer_list<KBaseObject*> list) { return juce::Array<KBaseObject*> (list); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDefinition dialDefinition { K_LIBRARY_CONTROL, inspectorDialID, "Dial", "Dial" };
        KTest::KScopedDefinition meterDefinition { K_LIBRARY_CONTROL, inspectorMeterID, "Meter", "Meter" };
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KScriptedDialogAnswerer answerer;
        KUndoableContainer page;
        juce::StringArray edits;
        KObjectPropertyDisplay display;
    };
}

TEST_F (ObjectPropertyDisplay, StartsEmptyWithEveryBoxMadeOnceAndHidden)
{
    // isVisible in JUCE is a component's own flag, whatever its parents are, so this needs no
    // desktop window. With a pool of n boxes, 0 to n - 1 must exist and index n must give null.
    for (int k = 0; k < KPropertyBoxKind::kNumKinds; ++k)
    {
        SCOPED_TRACE (k);
        const int pool = KPropertyTable::kBoxPoolSizes[(size_t) k];
        for (int i = 0; i < pool; ++i)
        {
            auto* box = display.KgetPoolBox (k, i);
            ASSERT_NE (nullptr, box);
            EXPECT_EQ (&display, box->KgetComponent()->getParentComponent());
            EXPECT_FALSE (box->KgetComponent()->isVisible());
        }
        EXPECT_EQ (nullptr, display.KgetPoolBox (k, pool));
    }

    // insert().second is false for a pointer that is already in the set, so two properties sharing
    // one box would fail here. A row top of -1 marks a property that is not laid out.
    std::set<KPropertyInputBox*> distinct;
    for (int n = 0; n < KPropertyTable::kNumProperties; ++n)
    {
        SCOPED_TRACE (n);
        auto* box = display.KgetPropertyBox (n);
        ASSERT_NE (nullptr, box);
        EXPECT_TRUE (distinct.insert (box).second);
        EXPECT_EQ (n, box->KgetPropertyID());
        EXPECT_FALSE (display.KgetLabel (n)->isVisible());
        EXPECT_EQ (KPropertyTable::KgetLabelText (n), display.KgetLabel (n)->getText());
        EXPECT_EQ (-1, display.KgetRowTop (n));
    }
    EXPECT_EQ (0, display.getHeight());

    // The fixed lists are in their boxes from the start: twelve dial types below the marker.
    auto* dialType = dynamic_cast<KNumberComboBox*> (display.KgetPropertyBox (86));
    ASSERT_NE (nullptr, dialType);
    EXPECT_EQ (13, dialType->KgetComboBox().getNumItems());
    EXPECT_EQ (KPropertyTable::KgetTooltipText (86), display.KgetLabel (86)->getTooltip());
}

TEST_F (ObjectPropertyDisplay, PasswordsAreMaskedAndNeverLogged)
{
    InspectedObject panel ("panel", edits);
    // Property 1 is the plain counterpart to the four masked ones. Its value contains "s3cret"
    // too, so the log check at the end covers all five values and not just the passwords.
    for (int n : { 1, 69, 70, 173, 174 })
        panel.values[n] = "s3cret" + juce::String (n);

    display.KshowComponentProperties (&page, objects ({ &panel }), true, true);

    for (int n : { 69, 70, 173, 174 })
    {
        SCOPED_TRACE (n);
        auto* box = dynamic_cast<KStringInputTextBox*> (display.KgetPropertyBox (n));
        ASSERT_NE (nullptr, box);
        EXPECT_NE (0, (int) box->KgetEditor().getPasswordCharacter());
        EXPECT_EQ ("s3cret" + juce::String (n), box->KgetValue());
    }
    auto* name = dynamic_cast<KStringInputTextBox*> (display.KgetPropertyBox (1));
    EXPECT_EQ (0, (int) name->KgetEditor().getPasswordCharacter());

    KTest::KOnDesktop shown (display);
    inspectorType (display.KgetPropertyBox (70), "n3w\n");
    EXPECT_EQ (juce::StringArray ({ "panel 70=n3w" }), edits);
    EXPECT_EQ ("n3w", panel.values[70].toString());
    EXPECT_EQ ("n3w", dynamic_cast<KStringInputTextBox*> (display.KgetPropertyBox (70))->KgetValue());
    EXPECT_FALSE (log.Kcontains ("s3cret"));
}

TEST_F (ObjectPropertyDisplay, LayoutFollowsTheWidthAndTheRows)
{
    InspectedObject object ("a", edits);
    object.values[1] = "Name";

    display.KshowComponentProperties (&page, objects ({ &object }), true, true);
    // The row starts at 20 and takes 20, a box of 18 and a gap of 2, which leaves 8 of the 48
    // below it.
    EXPECT_EQ (48, display.getHeight());
    EXPECT_EQ (300, display.getWidth());
    EXPECT_TRUE (display.KisSectionShown (0));
    EXPECT_EQ (20, display.KgetSectionHeight (0));
    EXPECT_EQ (20, display.KgetRowTop (1));

    // The label widths fit (width - 12) / 3, rounded down and limited to 100: 200 gives 62, 312
    // gives 100 and 1000 stays at 100. A width of 100 is laid out as 200 and gives 62 again.
    const struct
    {
        int width;
        int labelWidth;
    } widths[] = { { 200, 62 }, { 312, 100 }, { 1000, 100 }, { 100, 62 } };
    for (const auto& row : widths)
    {
        SCOPED_TRACE (row.width);
        display.KsetDisplaySize (row.width, 800);
        EXPECT_EQ (row.labelWidth, display.KgetLabelWidth());
        const auto used = std::max (row.width, 200);
        EXPECT_EQ (juce::Rectangle<int> (row.labelWidth + 25, 20, used - row.labelWidth - 47, 18), display.KgetPropertyBox (1)->KgetBounds());
        EXPECT_EQ (juce::Rectangle<int> (5, 20, row.labelWidth + 20, 18), display.KgetLabel (1)->getBounds());
    }

    // Content taller than the window leaves room for the scroll bar.
    display.KsetDisplaySize (300, 47);
    // The content is 48 high, so 47 is one short and costs 12 of the 300 in width, while 48 fits
    // exactly and keeps the full width.
    EXPECT_EQ (288, display.getWidth());
    display.KsetDisplaySize (300, 48);
    EXPECT_EQ (300, display.getWidth());

    // Two sections: the second starts 30 below the first one's rows; the tall box takes 500.
    object.values[203] = "ui names";
    object.values[19] = juce::Array<juce::var> { 1, 2, 3 };
    display.KshowComponentProperties (&page, objects ({ &object }), true, true);
    // The list of three entries is 123 high and takes 125 with its gap. The row of property 1 ends
    // at 40, so row 19 starts at 40 + 30 = 70 and row 203 at 70 + 125 + 30 = 225.
    EXPECT_EQ (123, display.KgetRowHeight (19));
    EXPECT_EQ (20 + 20 + 30, display.KgetRowTop (19));
    EXPECT_EQ (juce::Rectangle<int> (10, 70, 300 - 32, 123), display.KgetPropertyBox (19)->KgetBounds());
    EXPECT_EQ (juce::Rectangle<int> (5, 70, 96 + 20, 18), display.KgetLabel (19)->getBounds());
    EXPECT_EQ (70 + 125 + 30, display.KgetRowTop (203));
    EXPECT_EQ (500, display.KgetPropertyBox (203)->KgetBounds().getHeight());
    auto* list = dynamic_cast<KBaseActionList*> (display.KgetPropertyBox (19));
    EXPECT_EQ (3, list->KgetEntryCount());

    // Nothing offered: empty again.
    object.values.clear();
    display.KshowComponentProperties (&page, objects ({ &object }), true, true);
    EXPECT_EQ (0, display.getHeight());
    for (int n : { 1, 19, 203 })
    {
        EXPECT_FALSE (display.KgetPropertyBox (n)->KgetComponent()->isVisible());
        EXPECT_FALSE (display.KgetLabel (n)->isVisible());
    }
}

TEST_F (ObjectPropertyDisplay, SeveralObjectsShowMixedValuesAndCommonChoices)
{
    InspectedObject a ("a", edits);
    InspectedObject b ("b", edits);
    // Property 5 differs and shows the marker "<-->"; 10 and 19 are equal. The choices of 10
    // overlap in 2 and 4, so 1 and 8, which one object alone offers, are left out. The null entry
    // in the selection below must not change this.
    a.values = { { 5, 80 }, { 10, 2 }, { 19, juce::Array<juce::var> { 1 } } };
    b.values = { { 5, 90 }, { 10, 2 }, { 19, juce::Array<juce::var> { 1 } } };
    a.choices[10] = { { "1", "2", "4" }, { 1, 2, 4 } };
    b.choices[10] = { { "2", "4", "8" }, { 2, 4, 8 } };

    display.KshowComponentProperties (&page, objects ({ &a, nullptr, &b }), true, true);
    auto* width = display.KgetPropertyBox (5);
    EXPECT_EQ ("<-->", inspectorShownText (width));
    EXPECT_TRUE (inspectorEnabled (width));
    auto* controlList = dynamic_cast<KBaseActionList*> (display.KgetPropertyBox (19));
    ASSERT_NE (nullptr, controlList);
    EXPECT_FALSE (controlList->KgetDeleteButton (0).isEnabled());

    auto* inputs = dynamic_cast<KNumberComboBox*> (display.KgetPropertyBox (10));
    ASSERT_NE (nullptr, inputs);
    EXPECT_EQ (3, inputs->KgetComboBox().getNumItems()); // the marker, "2" and "4"
    EXPECT_EQ ("2", inputs->KgetComboBox().getItemText (1));
    EXPECT_EQ ("4", inputs->KgetComboBox().getItemText (2));
    EXPECT_EQ ("2", inspectorShownText (inputs));

    // One of them alone shows its value again, also when it is the one shown before.
    display.KshowComponentProperties (&page, objects ({ &a }), true, true);
    EXPECT_EQ ("80", inspectorShownText (width));
    // A single entry of one object's control list stays protected all the same.
    EXPECT_FALSE (controlList->KgetDeleteButton (0).isEnabled());
    a.values[19] = juce::Array<juce::var> { 1, 2 };
    display.KshowComponentProperties (&page, objects ({ &a }), true, true);
    EXPECT_TRUE (controlList->KgetDeleteButton (0).isEnabled());

    // Equal values are shown as such; one read-only offer disables the box.
    b.values[5] = 80;
    b.readOnly.insert (5);
    display.KshowComponentProperties (&page, objects ({ &a, &b }), true, true);
    EXPECT_EQ ("80", inspectorShownText (width));
    EXPECT_FALSE (inspectorEnabled (width));
}

TEST_F (ObjectPropertyDisplay, TheControlListOfSeveralObjectsCannotDeleteARow)
{
    InspectedObject a ("a", edits);
    InspectedObject b ("b", edits);
    a.values[19] = juce::Array<juce::var> { "Gain 1", "Gain 2", "Gain 3" };
    b.values[19] = juce::Array<juce::var> { "Mute 1", "Mute 2" };

    KTest::KOnDesktop shown (display);
    auto* list = dynamic_cast<KBaseActionList*> (display.KgetPropertyBox (19));
    ASSERT_NE (nullptr, list);

    // Only the first object's list is shown: a click on its row must reach no object.
    display.KshowComponentProperties (&page, objects ({ &a, &b }), true, true);
    ASSERT_EQ (3, list->KgetEntryCount());
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE (row);
        auto& button = list->KgetDeleteButton (row);
        EXPECT_FALSE (button.isEnabled());
        // The rows come from a, so the index of its third row does not even exist in b's list of
        // two. The click goes to the disabled button on purpose.
        KTest::Kclick (button, button.getLocalBounds().getCentre());
    }
    KTest::KhandlePostedMessages();
    EXPECT_TRUE (edits.isEmpty()) << edits.joinIntoString ("|");
    EXPECT_TRUE (KTest::KwriteSnapshot (display, "inspector-control-list-of-two").existsAsFile());

    // One object alone: its rows can be deleted again.
    display.KshowComponentProperties (&page, objects ({ &b }), true, true);
    ASSERT_EQ (2, list->KgetEntryCount());
    auto& second = list->KgetDeleteButton (1);
    EXPECT_TRUE (second.isEnabled());
    KTest::Kclick (second, second.getLocalBounds().getCentre());
    KTest::KhandlePostedMessages();
    // The edit for a deleted row carries its index counted from zero, here 1 for the second row.
    // InspectedObject stores that number like any other value and does not take an entry out of a
    // list.
    EXPECT_EQ (juce::StringArray ({ "b 19=1" }), edits);
}

TEST_F (ObjectPropertyDisplay, OnlyTheImageFileNameOffersPNGFilesAlone)
{
    // The file properties: 31 "Image File Name" takes PNG pictures; the others every file.
    for (int n : { 31, 80, 81, 84, 155, 207, 208 })
    {
        SCOPED_TRACE (n);
        InspectedObject item ("item", edits);
        item.values[n] = "";
        display.KshowComponentProperties (&page, objects ({ &item }), true, true);
        auto* box = dynamic_cast<KFileSelectionBox*> (display.KgetPropertyBox (n));
        ASSERT_NE (nullptr, box);

        // The answerer belongs to the fixture and collects requests over the whole loop, hence the
        // count before and after. buttonClicked is called directly, so no desktop window or mouse
        // is needed.
        const auto before = answerer.KgetRequests().size();
        box->buttonClicked (&box->KgetSelectButton());
        ASSERT_EQ (before + 1, answerer.KgetRequests().size());
        EXPECT_EQ (juce::String (n == 31 ? "*.png" : ""), answerer.KgetRequests().back().filePatterns);
    }
}

TEST_F (ObjectPropertyDisplay, AnEditGoesToTheShownSelectionInOrderAndIsReadBack)
{
    InspectedObject a ("a", edits);
    InspectedObject b ("b", edits);
    InspectedObject c ("c", edits);
    for (auto* object : { &a, &b, &c })
        object->values[1] = "old";
    b.refused.insert (1);

    KTest::KOnDesktop shown (display);
    // The selection c, a, b differs from the order of declaration, so the log shows that the
    // display follows the selection. b logs the edit but refuses it, which leaves "new", "new" and
    // "old" to be read back.
    display.KshowComponentProperties (&page, objects ({ &c, &a, &b }), true, true);
    inspectorType (display.KgetPropertyBox (1), "new\n");
    EXPECT_EQ (juce::StringArray ({ "c 1=new", "a 1=new", "b 1=new" }), edits);
    // b refused: the values differ now and the box says so.
    EXPECT_EQ ("<-->", inspectorShownText (display.KgetPropertyBox (1)));

    // The three cases replace the selection through different Kshow calls and then hand in an edit
    // without typing. The log must name just the objects of that call, in its order. b still
    // refuses property 1, but it logs first, so "b 1=x" is expected all the same.
    const struct
    {
        const char* name;
        std::function<void()> show;
        const char* expected;
    } cases[] = {
        { "links", [&] { display.KshowLinkProperties (&page, objects ({ &b, &a }), true, true); }, "b 1=x|a 1=x" },
        { "points", [&] { display.KshowIOProperties (&page, objects ({ &c }), true, true); }, "c 1=x" },
        { "editor", [&] { display.KshowObjectProperties (&page, &a, true, true); }, "a 1=x" },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        edits.clear();
        row.show();
        display.KpropertyValueChanged (1, "x");
        EXPECT_EQ (juce::String (row.expected), edits.joinIntoString ("|"));
    }

    // Nothing selected: the container itself takes the edit.
    display.KshowComponentProperties (&page, {}, true, true);
    // The page writes no line into edits, so the result is checked through the property list the
    // display has read back from it.
    display.KpropertyValueChanged (9, "Red");
    EXPECT_EQ ("Red", display.KgetPropertyList()[9].value.toString());
    EXPECT_TRUE (display.KisPropertyShown (9));
}

TEST_F (ObjectPropertyDisplay, OneDialShowsItsPropertiesAndSnapshot)
{
    auto* dial = addControl<KControlDialComponent> (inspectorDialID, 60);
    ASSERT_NE (nullptr, dial);
    page.KclearUndoBuffer();

    display.KshowComponentProperties (&page, objects ({ dial }), true, true);
    EXPECT_TRUE (display.KisPropertyShown (86));
    EXPECT_TRUE (display.KisSectionShown (12));
    EXPECT_EQ ("60", inspectorShownText (display.KgetPropertyBox (5)));
    EXPECT_EQ ("Vertical Slider", inspectorShownText (display.KgetPropertyBox (86)));
    EXPECT_FALSE (inspectorEnabled (display.KgetPropertyBox (0)));
    EXPECT_GT (display.getHeight(), 48);

    // Drawn with the program's look, as the running console shows it.
    KLookAndFeel lookAndFeel;
    // JUCE does not own the default look, so it is reset before lookAndFeel leaves its scope. The
    // inner block destroys drawn before that, and file is declared outside it so that it can be
    // checked afterwards.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::File file;
    {
        KObjectPropertyDisplay drawn;
        drawn.KsetDisplaySize (300, 800);
        drawn.KshowComponentProperties (&page, objects ({ dial }), true, true);
        file = KTest::KwriteSnapshot (drawn, "inspector-dial");
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    EXPECT_TRUE (file.existsAsFile());

    // A read-only page: every box is disabled.
    display.KshowComponentProperties (&page, objects ({ dial }), true, false);
    for (int n : { 3, 5, 86 })
    {
        EXPECT_TRUE (display.KisPropertyShown (n)) << n;
        EXPECT_FALSE (inspectorEnabled (display.KgetPropertyBox (n))) << n;
    }
}

TEST_F (ObjectPropertyDisplay, DialsAndMetersMergeIntoOneBoxPerProperty)
{
    auto* first = addControl<KControlDialComponent> (inspectorDialID, 60);
    auto* second = addControl<KControlDialComponent> (inspectorDialID, 60);
    auto* meter = addControl<KControlMeterComponent> (inspectorMeterID, 70);
    ASSERT_NE (nullptr, meter);

    display.KshowComponentProperties (&page, objects ({ first, second }), true, true);
    EXPECT_EQ ("60", inspectorShownText (display.KgetPropertyBox (5)));
    EXPECT_EQ ("Vertical Slider", inspectorShownText (display.KgetPropertyBox (86)));

    ASSERT_TRUE (second->KsetPropertyData (86, 1));
    display.KshowComponentProperties (&page, objects ({ first, second }), true, true);
    EXPECT_EQ ("<-->", inspectorShownText (display.KgetPropertyBox (86)));
    auto* dialType = dynamic_cast<KNumberComboBox*> (display.KgetPropertyBox (86));
    EXPECT_EQ (13, dialType->KgetComboBox().getNumItems());

    display.KshowComponentProperties (&page, objects ({ first, meter }), true, true);
    EXPECT_EQ ("<-->", inspectorShownText (display.KgetPropertyBox (5)));
    EXPECT_TRUE (display.KisPropertyShown (87));
    EXPECT_TRUE (display.KisPropertyShown (86));
}

TEST_F (ObjectPropertyDisplay, AnEditOfThreeControlsIsOneUndoStep)
{
    auto* a = addControl<KControlDialComponent> (inspectorDialID, 60);
    auto* b = addControl<KControlDialComponent> (inspectorDialID, 70);
    auto* c = addControl<KControlMeterComponent> (inspectorMeterID, 80);
    ASSERT_NE (nullptr, c);
    // Drops whatever adding the three controls recorded. The expected actions and the empty buffer
    // after a single undo both count on starting from nothing.
    page.KclearUndoBuffer();

    KTest::KOnDesktop shown (display);
    display.KshowComponentProperties (&page, objects ({ a, b, c }), true, true);
    inspectorType (display.KgetPropertyBox (5), "100\n");

    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces. The edit of three controls leaves four entries, and one KundoLastAction
    // below must take them all back.
    EXPECT_EQ ((juce::Array<int> { 4, 2, 2, 2 }), page.KgetUndoActions());
    for (auto* control : std::initializer_list<KSizableComponent*> { a, b, c })
        EXPECT_EQ (100, control->KgetWidth());
    EXPECT_EQ ("100", inspectorShownText (display.KgetPropertyBox (5)));

    page.KundoLastAction();
    EXPECT_TRUE (page.KisUndoBufferEmpty());
    // Looks the controls up through the page, in the order they were added, so the check does not
    // depend on undo keeping the objects behind a, b and c.
    const auto widthOf = [this] (int index) { return dynamic_cast<KSizableComponent*> (page.KgetChild (index))->KgetWidth(); };
    EXPECT_EQ (60, widthOf (0));
    EXPECT_EQ (70, widthOf (1));
    EXPECT_EQ (80, widthOf (2));
}

TEST_F (ObjectPropertyDisplay, ARefusedEditShowsTheStoredValueAgain)
{
    auto definition = std::make_unique<KParameterDefinition>();
    auto element = KTest::KparseXML ("<PARAMETER ID=\"4\" D_MAX=\"100\" D_MIN=\"-100\" D_STEP=\"1\" PRECISION=\"0\"/>");
    ASSERT_NE (nullptr, element);
    definition->KloadXML (element.get());

    auto* dial = addControl<KControlDialComponent> (inspectorDialID, 60);
    ASSERT_NE (nullptr, dial);
    dial->KsetParameterKind (KControlBaseComponent::kVendorParameter);
    dial->KsetParameterDefinition (definition.get());
    // -20 would fit the definition's range of -100 to 100, but it lies below the minimum of -10
    // set here. It is the dial's own minimum that rules it out as a maximum.
    dial->KsetMaximum (10);
    dial->KsetMinimum (-10);
    page.KclearUndoBuffer();

    KTest::KOnDesktop shown (display);
    display.KshowComponentProperties (&page, objects ({ dial }), true, true);
    auto* maximum = display.KgetPropertyBox (23);
    const auto before = inspectorShownText (maximum);
    ASSERT_FALSE (before.isEmpty());

    inspectorType (maximum, "-20\n");
    // The user is told once, the dial keeps its 10, and the box goes back from the typed -20 to
    // the text it had before.
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (145), answerer.KgetRequests()[0].message);
    EXPECT_EQ (10, dial->KgetMaximum());
    EXPECT_EQ (before, inspectorShownText (maximum));

    // Empties the selection while definition still exists. It is a local that the dial merely
    // points to, and it is destroyed at the end of this body, before the fixture's display and
    // page.
    display.KshowComponentProperties (&page, {}, true, true);
}
