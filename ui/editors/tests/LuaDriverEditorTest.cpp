/*
 * Types into, clicks and measures a KLuaDriverEditor bound to a sample KLuaDriverContainer, then
 * compares what the container holds with what the boxes show. The fixture fills two shared name
 * registries, builds the driver and then the editor, and show() puts the editor on the desktop
 * before keys or clicks are sent. Return, escape and focus loss in a text box reach the editor
 * through the message queue, so settle() has to run between such an input and its checks.
 * Questions go to a scripted answerer, which gets its answer beforehand and keeps the requests for
 * comparison.
 */
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "dsp/KGenericProtocolParameter.h"
#include "dsp/KUniqueName.h"
#include "project/KLuaDriverContainer.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/editors/KLuaDriverEditor.h"
#include "ui/widgets/KLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

// The description page of a Lua driver: commits of its boxes (with the duplicate checks of
// names and descriptions), its counts, its parameter rows, its size and its read-only mode.
namespace
{
    struct SampleParameter
    {
        const char* name;
        const char* defaultText;
        int dataType;
    };
    // The type box shows 10 as "Numeric", 11 as "Boolean (0/1)" and 12 as "String". makeDriver()
    // repeats these three in turn when it needs more rows.
    const SampleParameter sampleParameters[] = {
        { "Volume", "0", 10 },
        { "Source", "Line 1", 12 },
        { "Standby", "0", 11 },
    };

    // The editor works on a raw pointer to the driver, and the desktop holder on a reference to
    // the editor. A test that swaps one of them must therefore let go in the order shown, editor,
    // driver.
    class LuaDriverEditing : public ::testing::Test
    {
    protected:
        // Declared first, so it is built before the other members and destroyed after them.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScriptedDialogAnswerer answerer;
        std::unique_ptr<KLuaDriverContainer> driver = makeDriver();
        std::unique_ptr<KLuaDriverEditor> editor;
        std::unique_ptr<KTest::KOnDesktop> shown;

        LuaDriverEditing()
        {
            // The registries are reached through static functions and outlive a test. Names left
            // by an earlier one would change the suggested suffixes.
            clearRegistries();
            // Other drivers of the library; the second step of a suggestion is free.
            auto& names = KLuaDeviceDriverDefinitionLibrary::KgetDriverNameRegistry();
            // With both names taken, typing "Zone Driver" must lead to the suggestion "Zone
            // Driver-2". The description below is taken only once, so its suggestion ends in "-1".
            names.KaddName ("Zone Driver");
            names.KaddName ("Zone Driver-1");
            KLuaDeviceDriverDefinitionLibrary::KgetDriverDescriptionRegistry().KaddName ("Zone amplifier");
            editor = std::make_unique<KLuaDriverEditor> (driver.get());
        }

        ~LuaDriverEditing() override
        {
            // The window goes before the editor it shows, and the editor before the registries are
            // emptied. The driver, a member, dies after this body and so outlives the editor.
            shown.reset();
            editor.reset();
            clearRegistries();
        }

        static void clearRegistries()
        {
            KLuaDeviceDriverDefinitionLibrary::KgetDriverNameRegistry().KclearNames();
            KLuaDeviceDriverDefinitionLibrary::KgetDriverDescriptionRegistry().KclearNames();
        }

        // Builds an unmodified driver with known texts and counts. From the fourth parameter on
        // the index is added to the name, which keeps names distinct: index 3 gives "Volume3",
        // index 4 "Source4".
        static std::unique_ptr<KLuaDriverContainer> makeDriver (int numParameters = 3)
        {
            auto made = std::make_unique<KLuaDriverContainer>();
            made->KsetDriverID (4500321);
            made->KsetDriverName ("Amp Driver");
            made->KsetDriverDescription ("Power amplifier");
            made->KsetDriverManufacturer ("Acme");
            made->KsetDriverCategory1 ("Acme");
            made->KsetDriverCategory2 ("Amplifier");
            made->KsetDriverVersion ("1.0.0");
            made->KsetDriverAuthor ("Sam");
            made->KsetNumInputs (4);
            made->KsetNumOutputs (8);
            made->KsetNumNetworkOutputs (2);
            // Starts the list from empty, so that the driver ends up with exactly numParameters
            // rows.
            made->KgetDriverDefinition().KclearParameters();
            for (int i = 0; i < numParameters; ++i)
            {
                int index = 0;
                auto* parameter = made->KaddDriverParameter (index);
                const auto& sample = sampleParameters[i % 3];
                parameter->KsetName (juce::String (sample.name) + (i < 3 ? juce::String() : juce::String (i)));
                parameter->KsetDefault (sample.defaultText);
                parameter->KsetDataType (sample.dataType);
            }
            // Cleared last, after the setters above, so that a later KisModified() tells of the
            // editor's writes and not of this set-up.
            made->KsetModified (false);
            return made;
        }

        // Mode 0 lets the user edit, mode 1 is the read-only testing mode. Mode and size are set
        // before the editor gets its window, so it appears in its final layout.
        void show (int mode = 0)
        {
            editor->KsetDisplayMode (mode);
            editor->KsetAvailableSize (720, 600);
            shown = std::make_unique<KTest::KOnDesktop> (*editor);
        }

        /** Replaces the box's text by typing, as the user does. The box that had the focus
            commits first, as it does before the user types (its commit rewrites every box from
            the driver, so it must come before the keys). The display may deliver a focus event
            of the window late, and a late focus gain hands the focus back to the box that had
            it when the window last lost it: so the focus is taken again until it has held
            through that commit, and the keys follow with no turn of the message loop between. */
        static void typeInto (juce::TextEditor& box, const juce::String& text)
        {
            for (int attempt = 0;; ++attempt)
            {
                // A failed ASSERT leaves only this function, not the calling test, whose own
                // expectations then run against a box that was not typed into.
                ASSERT_LT (attempt, 20) << "the focus never held";
                ASSERT_TRUE (KTest::KtakeFocus (box));
                // Lets the commit of the box that just lost the focus run now. Run later, it would
                // overwrite the typed text with the stored one.
                settle();
                if (box.hasKeyboardFocus (false))
                    break;
            }
            // Selects the whole text, so the first character typed replaces it. An empty text
            // would send no further key and leave the old content in place.
            KTest::KpressKey (box, juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
            for (auto c : text)
                KTest::KpressKey (box, juce::KeyPress ((int) c, {}, c));
        }

        /** A text box tells its listeners of return, escape and focus loss through the message
            queue: this waits until everything posted before it has been handled. */
        static void settle()
        {
            // The flag is shared with the callback rather than kept on the stack: if the wait
            // gives up, the callback may still run after this function has returned.
            auto reached = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([reached] { *reached = true; });
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([reached] { return *reached; }, 30000));
        }

        // The commit, with any question it asks, has finished when this returns, so a test can
        // check the driver on the next line.
        static void pressReturn (juce::TextEditor& box)
        {
            KTest::KpressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
            settle();
        }

        // Covers the fixture's own answerer since the start of the test. An empty list shows that
        // no question was put to it.
        juce::StringArray askedQuestions() const
        {
            juce::StringArray asked;
            for (const auto& request : answerer.KgetRequests())
                asked.add (request.message);
            return asked;
        }

        juce::String parameterSummary() const
        {
            juce::StringArray rows;
            for (int i = 0; i < driver->KgetNumDriverParameters(); ++i)
            {
                const auto* p = driver->KgetDriverParameter (i);
                rows.add (juce::String (p->KgetID()) + " " + p->KgetName() + " " + juce::String (p->KgetDataType()) + " " + p->KgetDefault());
            }
            return rows.joinIntoString ("|");
        }
    };

    using Field = KLuaDriverEditor::Field;

    // One text typed into one box and committed with Return, with what must come of it.
    struct CommitCase
    {
        const char* label;
        Field field;
        juce::String typed;
        int answer;              // the button pressed on the question; -1 when none is expected
        juce::String question;   // the whole question, or empty when none is asked
        juce::String expected;   // the stored text afterwards, which the box shows too
        // The driver's flag afterwards: false when the text was unchanged or the question was
        // answered with No, since neither may count as an edit.
        bool modified;
    };

    // The question ends with the suggested text, which the cases append to these prefixes. They
    // stand ahead of commitCases because objects at namespace scope in one file are initialised in
    // the order they are written.
    const juce::String nameQuestion (KLuaDriverEditor::kDuplicateNameQuestion);
    const juce::String descriptionQuestion (KLuaDriverEditor::kDuplicateDescriptionQuestion);

    // Answer 0 is Yes and takes the suggestion, 1 is No and keeps the stored text. The check for
    // duplicates ignores case but the suggestion keeps the typed case: "ZONE DRIVER" clashes with
    // "Zone Driver" and becomes "ZONE DRIVER-2".
    const CommitCase commitCases[] = {
        { "unchanged name", Field::nameField, "Amp Driver", -1, {}, "Amp Driver", false },
        { "free name", Field::nameField, "Hall Driver", -1, {}, "Hall Driver", true },
        { "duplicate name, No", Field::nameField, "Zone Driver", 1, nameQuestion + "Zone Driver-2", "Amp Driver", false },
        { "duplicate name, Yes", Field::nameField, "Zone Driver", 0, nameQuestion + "Zone Driver-2", "Zone Driver-2", true },
        { "duplicate name in other case", Field::nameField, "ZONE DRIVER", 0, nameQuestion + "ZONE DRIVER-2", "ZONE DRIVER-2", true },
        { "unchanged description", Field::descriptionField, "Power amplifier", -1, {}, "Power amplifier", false },
        { "duplicate description, No", Field::descriptionField, "Zone amplifier", 1, descriptionQuestion + "Zone amplifier-1",
          "Power amplifier", false },
        { "duplicate description, Yes", Field::descriptionField, "Zone amplifier", 0, descriptionQuestion + "Zone amplifier-1",
          "Zone amplifier-1", true },
        { "device type", Field::deviceTypeField, "Processor", -1, {}, "Processor", true },
        { "version", Field::versionField, "1.1.0", -1, {}, "1.1.0", true },
        { "author", Field::authorField, "Kim", -1, {}, "Kim", true },
    };

    // Maps a box to the container value it edits. The device type is stored as category 2. A field
    // without a case gives an empty string, so a new row in commitCases may need a new case here.
    juce::String storedText (const KLuaDriverContainer& driver, Field field)
    {
        switch (field)
        {
            case Field::nameField: return driver.KgetDriverName();
            case Field::descriptionField: return driver.KgetDriverDescription();
            case Field::manufacturerField: return driver.KgetDriverManufacturer();
            case Field::deviceTypeField: return driver.KgetDriverCategory2();
            case Field::versionField: return driver.KgetDriverVersion();
            case Field::authorField: return driver.KgetDriverAuthor();
            default: return {};
        }
    }
}

// Runs the table with a new driver and editor per row, so that a name committed by one case is not
// the starting point of the next.
TEST_F (LuaDriverEditing, ReturnCommitsEachBoxAndADuplicateIsNeverTakenSilently)
{
    for (const auto& c : commitCases)
    {
        SCOPED_TRACE (c.label);
        // Must come before the driver is replaced: the assignment below destroys the old
        // container, to which the old editor still points.
        shown.reset();
        editor.reset();
        driver = makeDriver();
        editor = std::make_unique<KLuaDriverEditor> (driver.get());
        show();
        // The answerer lives through all the cases and its requests pile up. Remembering the count
        // lets the check below look at this case's questions alone.
        const auto asked = answerer.KgetRequests().size();
        // Queued before the keys are sent, because the question is asked and answered inside
        // pressReturn().
        if (c.answer >= 0)
            answerer.KaddAnswer (c.answer);

        auto& box = editor->KgetTextBox (c.field);
        typeInto (box, c.typed);
        pressReturn (box);

        juce::StringArray questions;
        for (auto i = asked; i < answerer.KgetRequests().size(); ++i)
            questions.add (answerer.KgetRequests()[i].message);
        // An empty question in the table demands that nothing was asked; otherwise exactly one
        // question with this whole text is required.
        EXPECT_EQ (c.question.isEmpty() ? juce::StringArray() : juce::StringArray (c.question), questions);
        // back() may not be called on an empty collection, so the kind is looked at only when
        // something was asked.
        if (! questions.isEmpty())
        {
            EXPECT_EQ (KDialogKind::yesNo, answerer.KgetRequests().back().kind);
        }
        EXPECT_EQ (c.expected, storedText (*driver, c.field));
        // The box has to follow the driver too. After No it shows "Amp Driver" again, after Yes
        // the suggested name instead of the typed one.
        EXPECT_EQ (c.expected, box.getText());
        EXPECT_EQ (c.modified, driver->KisModified());
    }
}

// The manufacturer is also the driver's first category, so one commit has to change both. No
// Return is pressed here; leaving the box alone triggers the commit.
TEST_F (LuaDriverEditing, ManufacturerSetsBothFieldsAndFocusLossCommitsToo)
{
    show();
    auto& box = editor->KgetTextBox (Field::manufacturerField);
    typeInto (box, "Zenith");
    // The user moves on to the next box.
    ASSERT_TRUE (KTest::KtakeFocus (editor->KgetTextBox (Field::authorField)));
    // The box reports its focus loss through the queue, so the driver still holds "Acme" until
    // this has run.
    settle();

    EXPECT_EQ ("Zenith", driver->KgetDriverManufacturer());
    EXPECT_EQ ("Zenith", driver->KgetDriverDefinition().KgetCategory1());
    EXPECT_TRUE (driver->KisModified());
    EXPECT_TRUE (askedQuestions().isEmpty());
}

// The typed name is a registered duplicate on purpose: had escape committed it, a question would
// have been recorded.
TEST_F (LuaDriverEditing, EscapeRestoresTheStoredText)
{
    show();
    auto& box = editor->KgetTextBox (Field::nameField);
    typeInto (box, "Zone Driver");
    KTest::KpressKey (box, juce::KeyPress (juce::KeyPress::escapeKey));
    settle();

    EXPECT_EQ ("Amp Driver", box.getText());
    EXPECT_EQ ("Amp Driver", driver->KgetDriverName());
    EXPECT_FALSE (driver->KisModified());
    EXPECT_TRUE (askedQuestions().isEmpty());
}

namespace
{
    /** Takes the keyboard focus when it asks and runs the message loop while it waits, as a
        real question box does. Whether it had the focus is noted as it takes it: a focus
        event of the window that the display delivers late may move the focus again later. */
    class FocusTakingAnswerer : public KTest::KScriptedDialogAnswerer
    {
    public:
        // Moves the focus and handles the queued messages before the base class gives the answer.
        // A focus loss caused by the question is thus delivered while the commit that asked it is
        // still in progress.
        KDialogAnswer KshowDialog (const KDialogRequest& request) override
        {
            if (thief != nullptr)
            {
                thief->grabKeyboardFocus();
                tookFocus = thief->hasKeyboardFocus (false);
            }
            auto reached = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([reached] { *reached = true; });
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([reached] { return *reached; }, 30000));
            return KScriptedDialogAnswerer::KshowDialog (request);
        }
        // The component that takes the focus, not owned here. With null the dialog leaves the
        // focus where it is.
        juce::Component* thief = nullptr;
        bool tookFocus = false;
    };
}

// Return starts a commit, its question pulls the focus out of the name box, and that focus loss
// would by itself commit the same text. The editor has to ignore it while the first commit is
// waiting for its answer.
TEST_F (LuaDriverEditing, TheQuestionTakingTheFocusDoesNotCommitAgain)
{
    FocusTakingAnswerer focusTaker;
    show();
    auto& box = editor->KgetTextBox (Field::nameField);
    auto& other = editor->KgetTextBox (Field::authorField);
    focusTaker.thief = &other;
    // Answers No. Just one answer is queued, as a second question would be the failure this test
    // looks for.
    focusTaker.KaddAnswer (1);

    typeInto (box, "Zone Driver");
    pressReturn (box);

    // Without this check the test could pass although the focus never moved and the case was never
    // exercised.
    EXPECT_TRUE (focusTaker.tookFocus);
    EXPECT_EQ (1u, focusTaker.KgetRequests().size());
    EXPECT_EQ ("Amp Driver", driver->KgetDriverName());
    EXPECT_EQ ("Amp Driver", box.getText());
}

// The map must exist while at least one of the two network counts is above zero, and go when both
// are zero.
TEST_F (LuaDriverEditing, DanteCountsDecideTheConfigurationMap)
{
    struct Case
    {
        int danteInputs, danteOutputs;
        bool expectedMap;
    };
    // The order matters: the map is there at first, the second case removes it, and the third has
    // to bring it back through the inputs alone.
    const Case cases[] = { { 0, 2, true }, { 0, 0, false }, { 3, 0, true } };
    show();
    ASSERT_TRUE (driver->KgetDriverDefinition().KhasConfigurationMap());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.danteInputs) + " in, " + juce::String (c.danteOutputs) + " out");
        // Item IDs are the count plus one, since a combo box uses ID 0 for "nothing selected": 2
        // outputs are ID 3. The synchronous notification lets the editor write before the call
        // returns, so no settle() is needed.
        editor->KgetCountBox (KLuaDriverEditor::danteInputCount).setSelectedId (c.danteInputs + 1, juce::sendNotificationSync);
        editor->KgetCountBox (KLuaDriverEditor::danteOutputCount).setSelectedId (c.danteOutputs + 1, juce::sendNotificationSync);
        EXPECT_EQ (c.danteInputs, driver->KgetNumNetworkInputs());
        EXPECT_EQ (c.danteOutputs, driver->KgetNumNetworkOutputs());
        EXPECT_EQ (c.expectedMap, driver->KgetDriverDefinition().KhasConfigurationMap());
    }
    EXPECT_TRUE (driver->KisModified());

    // The analogue counts go to their own fields.
    editor->KgetCountBox (KLuaDriverEditor::inputCount).setSelectedId (32, juce::sendNotificationSync);
    // ID 32 is a count of 31. The outputs must keep the 8 from makeDriver(), which shows that the
    // boxes are not mixed up.
    EXPECT_EQ (31, driver->KgetNumInputs());
    EXPECT_EQ (8, driver->KgetNumOutputs());
}

// Rows count from 0 in the calls and from 1 on screen, so row 1 carries the label "2".
TEST_F (LuaDriverEditing, RowsShowTheParametersAndWriteBackAsTyped)
{
    show();
    ASSERT_EQ (3, editor->KgetNumRows());
    EXPECT_EQ ("2", editor->KgetRowNumberLabel (1)->getText());
    EXPECT_EQ ("Source", editor->KgetRowNameBox (1)->getText());
    EXPECT_EQ ("Line 1", editor->KgetRowDefaultBox (1)->getText());
    EXPECT_EQ ("Numeric", editor->KgetRowTypeBox (0)->getText());
    EXPECT_EQ ("Boolean (0/1)", editor->KgetRowTypeBox (2)->getText());

    // A numeric default is stored as typed, unchecked.
    typeInto (*editor->KgetRowDefaultBox (0), "loud");
    pressReturn (*editor->KgetRowDefaultBox (0));
    typeInto (*editor->KgetRowNameBox (2), "Sleep");
    pressReturn (*editor->KgetRowNameBox (2));
    // Item ID 2 stands for data type 1, which is why Source goes from type 12 to 1 in the summary
    // below while its default text stays.
    editor->KgetRowTypeBox (1)->setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ ("0 Volume 10 loud|1 Source 1 Line 1|2 Sleep 11 0", parameterSummary());
    EXPECT_TRUE (driver->KisModified());
}

TEST_F (LuaDriverEditing, AddAndDeleteRenumberTheParameters)
{
    show();
    // The button is a direct child of the editor, so its bounds are already in the coordinates the
    // click needs.
    KTest::Kclick (*editor, editor->KgetAddButton().getBounds().getCentre());
    EXPECT_EQ ("0 Volume 10 0|1 Source 12 Line 1|2 Standby 11 0|3 New Parameter 12 Default", parameterSummary());
    ASSERT_EQ (4, editor->KgetNumRows());
    EXPECT_EQ ("String", editor->KgetRowTypeBox (3)->getText());
    EXPECT_EQ ("4", editor->KgetRowNumberLabel (3)->getText());
    EXPECT_TRUE (driver->KisModified());

    // The new last row goes first, then row 0. Source and Standby move up, and their IDs change
    // from 1 and 2 to 0 and 1.
    KTest::Kclick (*editor, editor->KgetRowDeleteButton (3)->getBounds().getCentre());
    KTest::Kclick (*editor, editor->KgetRowDeleteButton (0)->getBounds().getCentre());
    EXPECT_EQ ("0 Source 12 Line 1|1 Standby 11 0", parameterSummary());
    ASSERT_EQ (2, editor->KgetNumRows());
    EXPECT_EQ ("Source", editor->KgetRowNameBox (0)->getText());
    EXPECT_EQ ("2", editor->KgetRowNumberLabel (1)->getText());
    int deleteButtons = 0;
    // Counts the delete buttons that are really among the editor's children. A row that was
    // dropped from the list but left on screen would make this more than two.
    for (auto* child : editor->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button != &editor->KgetAddButton())
            ++deleteButtons;
    EXPECT_EQ (2, deleteButtons);
}

TEST_F (LuaDriverEditing, ATypeOutsideTheFourShowsAnEmptyBox)
{
    // Changes the driver behind the editor's back, so the rows have to be refreshed by hand before
    // they are checked.
    driver->KgetDriverParameter (1)->KsetDataType (5);
    editor->KrefreshFromDriver();
    EXPECT_EQ (0, editor->KgetRowTypeBox (1)->getSelectedId());
    EXPECT_TRUE (editor->KgetRowTypeBox (1)->getText().isEmpty());
}

// The editor must be 20 narrower than the space it is offered and take its height from the rows,
// not from the 300 on offer.
TEST_F (LuaDriverEditing, TheEditorGrowsWithItsRowsAndCentresItsColumns)
{
    struct Case
    {
        int rows, availableWidth, expectedWidth, expectedHeight, expectedMargin;
    };
    // The margin is half of what the width has above 600, but at least 10: width 700 gives 50,
    // 1000 gives 200, and 600 would give 0 and so gets 10.
    const Case cases[] = {
        { 25, 620, 600, 905, 10 },
        { 20, 620, 600, 800, 10 },
        { 3, 720, 700, 800, 50 },
        { 3, 1020, 1000, 800, 200 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rows) + " rows, " + juce::String (c.availableWidth) + " wide");
        editor.reset();
        driver = makeDriver (c.rows);
        editor = std::make_unique<KLuaDriverEditor> (driver.get());
        editor->KsetAvailableSize (c.availableWidth, 300);

        EXPECT_EQ (c.rows, editor->KgetNumRows());
        EXPECT_EQ (c.expectedWidth, editor->getWidth());
        EXPECT_EQ (c.expectedHeight, editor->getHeight());
        // The container keeps the height as well, so it must agree with the component's.
        EXPECT_EQ (c.expectedHeight, driver->KgetContainerHeight());
        const int m = c.expectedMargin;
        EXPECT_EQ (m, editor->KgetMargin());
        // Width of the boxes in the right column. At width 700 with margin 50 it is 700 - 100 -
        // 210 = 390.
        const int f = c.expectedWidth - 2 * m - 210;
        EXPECT_EQ (juce::Rectangle<int> (m + 205, 65, f, 20), editor->KgetTextBox (Field::nameField).getBounds());
        EXPECT_EQ (juce::Rectangle<int> (m + 205, 365, f, 20), editor->KgetCountBox (KLuaDriverEditor::danteOutputCount).getBounds());
        EXPECT_EQ (juce::Rectangle<int> (c.expectedWidth - m - 90, 435, 70, 20), editor->KgetAddButton().getBounds());
        // Rows are 25 apart, starting at 460, so the last one shows an error in the spacing most
        // clearly. With 3 rows it lies at 460 + 50 = 510.
        const int last = c.rows - 1;
        EXPECT_EQ (juce::Rectangle<int> (m + 530, 460 + 25 * last, 50, 20), editor->KgetRowDeleteButton (last)->getBounds());
        EXPECT_EQ (juce::Rectangle<int> (m + 370, 460 + 25 * last, 150, 20), editor->KgetRowTypeBox (last)->getBounds());
    }
}

TEST_F (LuaDriverEditing, TestingModeDisablesEveryInput)
{
    show (1);
    // These pointers are used again after the switch back to mode 0, so the test relies on a mode
    // change keeping the same components.
    std::vector<juce::Component*> inputs { &editor->KgetAddButton() };
    for (int f = 0; f < KLuaDriverEditor::numTextFields; ++f)
    {
        auto& box = editor->KgetTextBox ((Field) f);
        inputs.push_back (&box);
        EXPECT_EQ (juce::Colour (KLuaDriverEditor::kReadOnlyColour), box.findColour (juce::TextEditor::backgroundColourId));
    }
    for (int c = 0; c < KLuaDriverEditor::numCounts; ++c)
        inputs.push_back (&editor->KgetCountBox ((KLuaDriverEditor::Count) c));
    // The list is typed as juce::Component* because the four getters return different component
    // types, from which no common type could be deduced.
    for (int row = 0; row < editor->KgetNumRows(); ++row)
        for (juce::Component* input : std::initializer_list<juce::Component*> { editor->KgetRowNameBox (row), editor->KgetRowDefaultBox (row),
                                                                                editor->KgetRowTypeBox (row), editor->KgetRowDeleteButton (row) })
            inputs.push_back (input);
    for (auto* input : inputs)
        EXPECT_FALSE (input->isEnabled()) << input->getName();

    // A click on Add does nothing.
    KTest::Kclick (*editor, editor->KgetAddButton().getBounds().getCentre());
    EXPECT_EQ (3, driver->KgetNumDriverParameters());

    // Going back must enable the same inputs again and restore the editable colour.
    editor->KsetDisplayMode (0);
    for (auto* input : inputs)
        EXPECT_TRUE (input->isEnabled());
    EXPECT_EQ (juce::Colour (KLuaDriverEditor::kEditableColour),
               editor->KgetTextBox (Field::nameField).findColour (juce::TextEditor::backgroundColourId));
}

// The editor is given a container that is not a Lua driver. It must come up empty and take calls
// without writing, asking or adding a row.
TEST_F (LuaDriverEditing, WithoutADriverTheEditorIgnoresInput)
{
    KBaseContainer other;
    KLuaDriverEditor foreign (&other);
    EXPECT_EQ (0, foreign.KgetNumRows());
    EXPECT_TRUE (foreign.KgetTextBox (Field::nameField).getText().isEmpty());
    // Set without a change message, then committed by a direct call, as this editor has no window.
    // The name is a registered duplicate, so a commit that went through would ask.
    foreign.KgetTextBox (Field::nameField).setText ("Zone Driver", false);
    foreign.KcommitTextField (foreign.KgetTextBox (Field::nameField));
    foreign.buttonClicked (&foreign.KgetAddButton());
    EXPECT_TRUE (askedQuestions().isEmpty());
    EXPECT_EQ (0, foreign.KgetNumRows());
}

TEST_F (LuaDriverEditing, SnapshotsOfBothModes)
{
    // Drawn with the program's look, as the running console shows it.
    KLookAndFeel lookAndFeel;
    // The default look is a global pointer to a local object here. The editor is made afterwards,
    // so that its constructor already finds this look.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    editor = std::make_unique<KLuaDriverEditor> (driver.get());
    show (0);
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "lua-driver-editor-design").existsAsFile());
    editor->KsetDisplayMode (1);
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "lua-driver-editor-testing").existsAsFile());

    shown.reset();
    editor.reset();
    driver = makeDriver (0);
    editor = std::make_unique<KLuaDriverEditor> (driver.get());
    show (0);
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "lua-driver-editor-no-parameters").existsAsFile());

    // The window and the editor must be gone before the look they draw with is destroyed. Passing
    // null then gives later tests the library's own default again.
    shown.reset();
    editor.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
