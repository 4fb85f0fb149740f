/*
 * Runs a schedule editor against an in-memory project and checks both sides of each edit: the
 * stored entry and what the cells show. A test adds entries to the project's schedule container,
 * opens the editor on it, drives cells, buttons or drops, then reads the entries and table back.
 * The fixture owns the project, the editor, its desktop window, the captured log and the scripted
 * dialog answers. Entries added after opening need a table refresh before their cells can be used.
 * The editor must be torn down before another is opened, with its window going first.
 */
#include "foundation/KLocalizedText.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectScheduleContainer.h"
#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "thirdparty/KSchedulerChoiceLists.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KSchedulerEditor.h"
#include "ui/editors/tests/KListEditorDriver.h"

#include <gtest/gtest.h>

#include <memory>

// The scheduler editor: its table of entries whose date and time fields are choice boxes,
// renaming, deleting and sorting, and presets dropped from the palette as new entries.
namespace
{
    using SchedTable = KSchedulerTable;

    /** Local wall-clock time in the test's zone. */
    juce::int64 schedLocal (int year, int month, int day, int hour, int minute)
    {
        // JUCE counts months from 0, so March, passed as 3, becomes 2. The final true reads the
        // fields as local time.
        return juce::Time (year, month - 1, day, hour, minute, 0, 0, true).toMilliseconds();
    }

    // Returns the outcome as text rather than a bool, so a failed expectation says whether the
    // editor refused the drag or took it.
    juce::String schedDropPreset (KSchedulerEditor& editor, KProjectPreset* preset, int kind = KComponentSelectionDisplay::kDragKindPreset)
    {
        // The var holds a counted reference to the new drag data, keeping it alive through both
        // calls below and releasing it on return.
        const juce::var description (new KDragAndDropData (kind, preset));
        const juce::DragAndDropTarget::SourceDetails details (description, nullptr, { 10, 10 });
        // Follows the order of a real drag: the target is asked for its interest first, and a
        // refusal means no drop is delivered.
        if (! editor.isInterestedInDragSource (details))
            return "not interested";
        editor.itemDropped (details);
        return "dropped";
    }

    // Member order matters here: members are built from top to bottom and destroyed in reverse, so
    // the process state, core objects and time zone are in place before the project exists and
    // outlast it.
    class SchedulerEditing : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        // Fixes the local zone before a test computes a time, so expected and stored wall-clock
        // values agree on machines set to other zones.
        KListEditorTest::KScopedTimeZone zone;
        KTest::KLogCapture log { 1 };
        // Stands in for the user in message boxes: it hands out queued answers and records each
        // request, which lets tests check that a box did or did not appear.
        KTest::KScriptedDialogAnswerer answerer;
        std::unique_ptr<KProjectContainer> project = std::make_unique<KProjectContainer>();
        // Borrowed from the project, so it must be declared after it and is valid for as long as
        // the project lives.
        KProjectScheduleContainer* schedule = project->KgetProjectScheduleContainer();
        std::unique_ptr<KSchedulerEditor> editor;
        // Refers to the editor without owning it, so it has to be reset before the editor is.
        std::unique_ptr<KTest::KOnDesktop> shown;

        ~SchedulerEditing() override
        {
            // Takes the window away while the editor it shows still exists, then drops the editor
            // while the project and its schedule are still alive.
            shown.reset();
            editor.reset();
        }

        // Builds an entry through the object factory and hands it to the schedule. The returned
        // pointer is borrowed: it is good until the entry is removed from the container. The open
        // table is not refreshed here.
        KProjectScheduleComponent* addEntry (const juce::String& name, int preset, juce::int64 start, int type = KProjectScheduleComponent::kOneTime)
        {
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (KSchedulerEditor::kScheduleEntryObjectID, schedule, nullptr));
            auto* entry = dynamic_cast<KProjectScheduleComponent*> (made.get());
            // EXPECT is used because ASSERT returns without a value and cannot compile in a
            // function that returns a pointer; the check below does the early exit.
            EXPECT_NE (nullptr, entry);
            if (entry == nullptr)
                return nullptr;
            entry->KsetName (name);
            entry->KsetPresetID ((juce::uint16) preset);
            entry->KsetDateTime (start);
            // The end starts out equal to the start, so a later difference between the two comes
            // from the edit under test.
            entry->KsetEndDate (start);
            entry->KsetScheduleType (type);
            // Ownership is released to the container here; entry still points to the same object,
            // which is why it can be returned.
            schedule->KaddChild (made.release());
            return entry;
        }

        // Call it with no editor open. Assigning a new editor over a live one would destroy the
        // old one while its window still refers to it, so tests that reopen reset shown and then
        // editor first.
        void open()
        {
            editor = std::make_unique<KSchedulerEditor> (schedule);
            editor->KsetEditable (true);
            shown = std::make_unique<KTest::KOnDesktop> (*editor);
            // Lets work posted during opening finish, so that cells are looked up in a settled
            // table.
            KTest::KhandlePostedMessages();
        }

        SchedTable& table() { return editor->KgetTable(); }

        // Finds the choice box of a cell and returns a reference so that calls can be chained.
        // Tests look it up again after a change, because a row may then show another entry.
        KComboBoxTableComponent& combo (int row, int columnID)
        {
            auto* cell = KListEditorTest::KgetCell<KComboBoxTableComponent> (table(), row, columnID);
            EXPECT_NE (nullptr, cell) << "row " << row << " column " << columnID;
            // A missing cell has already been recorded as a failure; this placeholder lets the
            // test carry on without a null dereference. It is static because the returned
            // reference must outlive the call.
            static KComboBoxTableComponent none (0, 0, nullptr);
            return cell != nullptr ? *cell : none;
        }

        // Lists names in the table's row order, which follows the current sort and can differ from
        // the order of the schedule's children.
        juce::StringArray rowNames()
        {
            juce::StringArray names;
            for (auto* entry : table().KgetRows())
                names.add (entry->KgetName());
            return names;
        }
    };
}

TEST_F (SchedulerEditing, AnEmptyScheduleTakesTheMinimumHeight)
{
    open();
    // 1050 wide, or wider where the columns need more for their headings.
    const int width = table().KgetTableWidth();
    EXPECT_LE (1050, width);
    // With no rows the table is 110 high: the table box starts at 80 and is 30 high. Each row adds
    // 22.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, width, 110), table().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 80, width, 30), table().KgetTableBox().getBounds());
    // The window decides where the editor sits, so its position is set to zero and just the size
    // is compared.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, width, 400), editor->getBounds().withPosition (0, 0));
    EXPECT_EQ (width, schedule->KgetContainerWidth());
    EXPECT_EQ (400, schedule->KgetContainerHeight());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (276), table().KgetHelpLabel().getText());
    // Passing true counts visible columns alone, so a hidden column would fail this.
    EXPECT_EQ (16, table().KgetTableBox().getHeader().getNumColumns (true));

    // Three entries: (3 + 5) x 22 = 176 stays under the minimum; a lower minimum shows it.
    for (int i = 0; i < 3; ++i)
        addEntry ("S" + juce::String (i), 0, schedLocal (2024, 5, 1, 8, 0));
    // The new limit makes the editor count the children again: 176 is above 100, so the computed
    // height now wins over the minimum.
    editor->KsetMinimumHeight (100);
    EXPECT_EQ (176, schedule->KgetContainerHeight());
    EXPECT_EQ (176, editor->getHeight());
    // The entries were added after opening, so the rows are read again before the table's own
    // height is checked: 66 + 110 = 176, the same as (3 + 5) x 22.
    table().KrefreshTable();
    EXPECT_EQ (3 * 22 + 110, table().getHeight());
}

TEST_F (SchedulerEditing, ChangingTheRecurrenceSetsTheEndAndItsBoxes)
{
    auto* entry = addEntry ("Morning", 0, schedLocal (2024, 3, 10, 8, 0));
    open();
    // The loop relies on the end columns having consecutive IDs from year to minute. A one-time
    // entry offers no end, so these five boxes are disabled.
    for (int column = SchedTable::kEndYearColumn; column <= SchedTable::kEndMinuteColumn; ++column)
    {
        EXPECT_FALSE (combo (0, column).isEnabled());
        EXPECT_EQ ("N/A", combo (0, column).KgetComboBox().getText());
    }

    KListEditorTest::KchooseInCell (combo (0, SchedTable::kTypeColumn), 2); // Daily
    EXPECT_EQ (KProjectScheduleComponent::kDaily, entry->KgetScheduleType());
    // Choosing Daily moves the end to one day after the start: 10 March 08:00 gives 11 March
    // 08:00.
    EXPECT_EQ (schedLocal (2024, 3, 11, 8, 0), entry->KgetEndDate());
    EXPECT_TRUE (schedule->KisModified());
    // Indexed by the distance from the end year column, so the order must be year, month, day,
    // hour, minute. Hours and minutes are shown with two digits.
    const char* shownEnd[] = { "2024", "Mar", "11", "08", "00" };
    for (int column = SchedTable::kEndYearColumn; column <= SchedTable::kEndMinuteColumn; ++column)
    {
        EXPECT_TRUE (combo (0, column).isEnabled());
        EXPECT_EQ (juce::String (shownEnd[column - SchedTable::kEndYearColumn]), combo (0, column).KgetComboBox().getText());
    }

    KListEditorTest::KchooseInCell (combo (0, SchedTable::kTypeColumn), 1); // One Time
    EXPECT_EQ (KProjectScheduleComponent::kOneTime, entry->KgetScheduleType());
    EXPECT_EQ (schedLocal (2024, 3, 11, 8, 0), entry->KgetEndDate()) << "the stored end stays";
    for (int column = SchedTable::kEndYearColumn; column <= SchedTable::kEndMinuteColumn; ++column)
    {
        EXPECT_FALSE (combo (0, column).isEnabled());
        EXPECT_EQ ("N/A", combo (0, column).KgetComboBox().getText());
    }
}

// Every list cell of a row offers exactly the scheduler's shared choice list of its field, item
// by item in order with the same IDs: the start's and the end's date and time boxes alike, and
// the recurrence box.
TEST_F (SchedulerEditing, EveryBoxHoldsTheSchedulersChoiceListOfItsField)
{
    // Points into the shared lists without copying them; texts and ids run in parallel and both
    // hold count elements.
    struct ChoiceList
    {
        const juce::String* texts;
        const int* ids;
        int count;
    };
    const ChoiceList year { gSchedulerYearTexts.data(), gSchedulerYearIDs.data(), kSchedulerYearCount };
    const ChoiceList month { gSchedulerMonthTexts.data(), gSchedulerMonthIDs.data(), kSchedulerMonthCount };
    const ChoiceList day { gSchedulerDayTexts.data(), gSchedulerDayIDs.data(), kSchedulerDayCount };
    const ChoiceList hour { gSchedulerHourTexts.data(), gSchedulerHourIDs.data(), kSchedulerHourCount };
    const ChoiceList minute { gSchedulerMinuteTexts.data(), gSchedulerMinuteIDs.data(), kSchedulerMinuteCount };
    const ChoiceList repeat { gSchedulerRepeatTexts.data(), gSchedulerRepeatIDs.data(), kSchedulerRepeatCount };

    const struct
    {
        int column;
        ChoiceList list;
    } cases[] = {
        { SchedTable::kYearColumn, year },       { SchedTable::kMonthColumn, month },       { SchedTable::kDayColumn, day },
        { SchedTable::kHourColumn, hour },       { SchedTable::kMinuteColumn, minute },     { SchedTable::kTypeColumn, repeat },
        { SchedTable::kEndYearColumn, year },    { SchedTable::kEndMonthColumn, month },    { SchedTable::kEndDayColumn, day },
        { SchedTable::kEndHourColumn, hour },    { SchedTable::kEndMinuteColumn, minute },
    };

    // One repeating and one one-time entry: the second has disabled end boxes showing N/A, and
    // these must still hold the full lists.
    addEntry ("Morning", 0, schedLocal (2024, 3, 10, 8, 0), KProjectScheduleComponent::kDaily);
    addEntry ("Evening", 0, schedLocal (2024, 3, 10, 20, 0), KProjectScheduleComponent::kOneTime);
    open();
    for (int row = 0; row < 2; ++row)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("row " + juce::String (row) + " column " + juce::String (c.column));
            const auto& box = combo (row, c.column).KgetComboBox();
            // A different count ends the test here, so the loop below compares lists of equal
            // length.
            ASSERT_EQ (c.list.count, box.getNumItems());
            for (int i = 0; i < c.list.count; ++i)
            {
                EXPECT_EQ (c.list.texts[i], box.getItemText (i)) << "item " << i;
                EXPECT_EQ (c.list.ids[i], box.getItemId (i)) << "item " << i;
            }
        }
    }
}

TEST_F (SchedulerEditing, EachDateBoxReplacesOneFieldInLocalTime)
{
    // One choice in one box, with both times expected afterwards. The time that was not edited
    // must stay at its starting value, and shownItemID is what the box must display once the
    // change is stored.
    struct Case
    {
        const char* name;
        int type;
        int column;
        int itemID;
        juce::int64 start, end; // expected
        int shownItemID;
    };
    const auto april = schedLocal (2024, 4, 15, 8, 30);
    // The end cases use a weekly entry because a one-time entry has its end boxes disabled. April
    // has 30 days, so day 31 becomes 1 May and the day box must then show 1, not the 31 that was
    // picked. Hour and minute items are offset by one: item 1 is hour 0, item 24 is hour 23 and
    // item 60 is minute 59.
    const Case cases[] = {
        { "day 31 in April rolls over to 1 May", KProjectScheduleComponent::kOneTime, SchedTable::kDayColumn, 31, schedLocal (2024, 5, 1, 8, 30), april, 1 },
        { "year", KProjectScheduleComponent::kOneTime, SchedTable::kYearColumn, 2030, schedLocal (2030, 4, 15, 8, 30), april, 2030 },
        { "month (item = month number)", KProjectScheduleComponent::kOneTime, SchedTable::kMonthColumn, 12, schedLocal (2024, 12, 15, 8, 30), april, 12 },
        { "hour (item = hour + 1)", KProjectScheduleComponent::kOneTime, SchedTable::kHourColumn, 1, schedLocal (2024, 4, 15, 0, 30), april, 1 },
        { "minute (item = minute + 1)", KProjectScheduleComponent::kOneTime, SchedTable::kMinuteColumn, 60, schedLocal (2024, 4, 15, 8, 59), april, 60 },
        { "the end's day", KProjectScheduleComponent::kWeekly, SchedTable::kEndDayColumn, 20, april, schedLocal (2024, 4, 20, 8, 30), 20 },
        { "the end's hour", KProjectScheduleComponent::kWeekly, SchedTable::kEndHourColumn, 24, april, schedLocal (2024, 4, 15, 23, 30), 24 },
    };
    open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same editor serves all cases, so the previous entry is removed and the table
        // refreshed before a cell is touched; otherwise the rows would still stand for the removed
        // entry.
        schedule->KremoveAllChildren();
        auto* entry = addEntry ("E", 0, april, c.type);
        entry->KsetEndDate (april);
        table().KrefreshTable();
        KTest::KhandlePostedMessages();

        KListEditorTest::KchooseInCell (combo (0, c.column), c.itemID);
        // Comparing date and time as text makes a failure readable; milliseconds take no part in
        // it.
        EXPECT_EQ (juce::Time (c.start).toString (true, true), juce::Time (entry->KgetDateTime()).toString (true, true));
        EXPECT_EQ (juce::Time (c.end).toString (true, true), juce::Time (entry->KgetEndDate()).toString (true, true));
        EXPECT_EQ (c.shownItemID, combo (0, c.column).KgetComboBox().getSelectedId());
    }
}

TEST_F (SchedulerEditing, NotApplicablePutsTheBoxBackAndChangesNothing)
{
    // A daily entry keeps the end boxes enabled, so the loop can choose in them as well as in the
    // start boxes.
    auto* entry = addEntry ("Morning", 0, schedLocal (2024, 3, 10, 8, 0), KProjectScheduleComponent::kDaily);
    const auto start = entry->KgetDateTime();
    const auto end = entry->KgetEndDate();
    open();
    for (int column = SchedTable::kYearColumn; column <= SchedTable::kEndMinuteColumn; ++column)
    {
        // The recurrence column lies between the start and end columns in ID order but is not a
        // date field, so it is skipped.
        if (column == SchedTable::kTypeColumn)
            continue;
        SCOPED_TRACE (column);
        auto& cell = combo (0, column);
        const int before = cell.KgetComboBox().getSelectedId();
        KListEditorTest::KchooseInCell (cell, SchedTable::kNotApplicableItemID);
        EXPECT_EQ (before, cell.KgetComboBox().getSelectedId());
        EXPECT_EQ (start, entry->KgetDateTime());
        EXPECT_EQ (end, entry->KgetEndDate());
    }
    // Putting the box back happens silently, without a message to the user.
    EXPECT_TRUE (answerer.KgetRequests().empty());
}

TEST_F (SchedulerEditing, RenamingGoesThroughTheChecksAndTheContainer)
{
    struct Case
    {
        const char* name;
        const char* typed;
        const char* nameAfter;
        juce::String box; // empty: no box
    };
    // Names with a space, an equals sign or a double quote are refused, and the message ends with
    // a suggestion that drops the character: "A=B" suggests "AB". The suggestion is not applied;
    // the entry stays Morning. Retyping its own name must not count as a duplicate.
    const Case cases[] = {
        { "empty", "", "Morning", KUtility::KgetLocalizedMessageText (90) },
        { "a space", "Early Bird", "Morning", KUtility::KgetLocalizedMessageText (154) + "EarlyBird" },
        { "an equals sign", "A=B", "Morning", KUtility::KgetLocalizedMessageText (154) + "AB" },
        { "a double quote", "Say\"Hi", "Morning", KUtility::KgetLocalizedMessageText (154) + "SayHi" },
        { "a name already used", "Evening", "Morning", KUtility::KgetLocalizedMessageText (279) },
        { "its own name", "Morning", "Morning", {} },
        { "a free name", "Dawn", "Dawn", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts afresh. The editor goes before the children are removed, so no open
        // cell is left showing a deleted entry.
        shown.reset();
        editor.reset();
        schedule->KremoveAllChildren();
        auto* entry = addEntry ("Morning", 0, schedLocal (2024, 3, 10, 8, 0));
        addEntry ("Evening", 1, schedLocal (2024, 3, 10, 20, 0));
        open();
        // The answerer keeps requests from earlier cases, so "no box" is tested as an unchanged
        // count and not as an empty list.
        const auto boxesBefore = answerer.KgetRequests().size();

        auto* cell = KListEditorTest::KgetCell<KTextEditorTableComponent> (table(), 1, SchedTable::kNameColumn);
        ASSERT_NE (nullptr, cell);
        ASSERT_EQ ("Morning", cell->KgetText()) << "sorted by name, Morning is the second row";
        ASSERT_TRUE (KListEditorTest::KtypeIntoCell (*cell, c.typed));

        EXPECT_EQ (juce::String (c.nameAfter), entry->KgetName());
        const auto boxes = KListEditorTest::KboxTexts (answerer);
        if (c.box.isEmpty())
            EXPECT_EQ (boxesBefore, (size_t) boxes.size());
        else
            EXPECT_EQ (c.box, boxes[boxes.size() - 1]);
        // A refused name shows the entry's name again; sorted by name the row holds it.
        auto* shownCell = KListEditorTest::KgetCell<KTextEditorTableComponent> (table(), table().KgetRows().indexOf (entry), SchedTable::kNameColumn);
        // The row is looked up from the entry because a rename can change its place: Dawn sorts
        // before Evening, while Morning sorts after it.
        ASSERT_NE (nullptr, shownCell);
        EXPECT_EQ (juce::String (c.nameAfter), shownCell->KgetEditor().getText());
    }
}

TEST_F (SchedulerEditing, ADroppedPresetBecomesANewEntry)
{
    auto* presets = project->KgetProjectPresetContainer();
    ASSERT_TRUE (presets->KaddProjectPresetData (6, "Concert", false));
    auto* preset = presets->KgetProjectPresetByID (6);
    ASSERT_NE (nullptr, preset);
    open();

    // Two separate reasons to refuse a drag: the wrong kind of data on an editable editor, then
    // the right kind on one that is not editable.
    EXPECT_EQ ("not interested", schedDropPreset (*editor, preset, KDragAndDropData::kDragKindComponents));
    editor->KsetEditable (false);
    EXPECT_EQ ("not interested", schedDropPreset (*editor, preset));
    editor->KsetEditable (true);
    // Neither refusal may have left an entry behind.
    EXPECT_EQ (0, schedule->KgetNumChildren());

    EXPECT_EQ ("dropped", schedDropPreset (*editor, preset));
    EXPECT_EQ ("dropped", schedDropPreset (*editor, preset));
    ASSERT_EQ (2, schedule->KgetNumChildren());
    ASSERT_EQ (2, table().getNumRows());
    auto* first = table().KgetRows()[0];
    EXPECT_EQ ("Schedule_1", first->KgetName());
    EXPECT_NE ("Schedule_1", table().KgetRows()[1]->KgetName()) << "the container makes the second name unique";
    EXPECT_EQ (6, first->KgetPresetID());
    EXPECT_EQ (schedule, first->KgetParent());
    // The preset column shows the ID counted from one, so the stored 6 appears as 7. The name
    // comes from the preset with that ID.
    EXPECT_EQ ("7", table().KgetCellText (0, SchedTable::kPresetIDColumn));
    EXPECT_EQ ("Concert", table().KgetCellText (0, SchedTable::kPresetNameColumn));
    EXPECT_EQ ("1", table().KgetCellText (0, SchedTable::kItemsColumn));
    EXPECT_EQ (2 * 22 + 110, table().getHeight());
    EXPECT_TRUE (schedule->KisModified());
}

TEST_F (SchedulerEditing, SortedByDateAChangedRowMovesSortedByNameItStays)
{
    // Names and dates start in the same order, so the first order that differs comes from the year
    // change and the switch to sorting by date.
    addEntry ("A", 0, schedLocal (2024, 3, 10, 8, 0));
    addEntry ("B", 0, schedLocal (2024, 3, 11, 8, 0));
    addEntry ("C", 0, schedLocal (2024, 3, 12, 8, 0));
    open();
    EXPECT_EQ (juce::StringArray ("A", "B", "C"), rowNames());

    // By name: A moves to 2025, its row stays.
    KListEditorTest::KchooseInCell (combo (0, SchedTable::kYearColumn), 2025);
    EXPECT_EQ (juce::StringArray ("A", "B", "C"), rowNames());

    // Switching to date order shows the effect of the earlier edit: A is now in 2025, behind B and
    // C in 2024.
    KTest::Kclick (table().KgetOtherSortButton(), { 5, 5 });
    EXPECT_FALSE (table().KisSortByName());
    EXPECT_EQ (juce::Colour (KEditorListTable::kActiveSortColour), table().KgetOtherSortButton().findColour (juce::TextButton::buttonColourId));
    EXPECT_EQ (juce::Colour (KEditorListTable::kInactiveSortColour), table().KgetSortByNameButton().findColour (juce::TextButton::buttonColourId));
    EXPECT_EQ (juce::StringArray ("B", "C", "A"), rowNames());

    // By date: C moves before B, and the boxes of each row show their own entry.
    KListEditorTest::KchooseInCell (combo (1, SchedTable::kDayColumn), 1);
    EXPECT_EQ (juce::StringArray ("C", "B", "A"), rowNames());
    // After the move, row 0 is C on day 1 and row 1 is B on day 11. The ID a box remembers must
    // follow its new entry along with the visible selection, or it would still hold a value of C.
    EXPECT_EQ (1, combo (0, SchedTable::kDayColumn).KgetComboBox().getSelectedId());
    EXPECT_EQ (11, combo (1, SchedTable::kDayColumn).KgetComboBox().getSelectedId());
    EXPECT_EQ (11, combo (1, SchedTable::kDayColumn).KgetRememberedItemID());
    EXPECT_EQ ("C", KListEditorTest::KgetCell<KTextEditorTableComponent> (table(), 0, SchedTable::kNameColumn)->KgetText());

    KTest::Kclick (table().KgetSortByNameButton(), { 5, 5 });
    EXPECT_EQ (juce::StringArray ("A", "B", "C"), rowNames());
}

TEST_F (SchedulerEditing, DeletingAsksFirstAndRemovesTheRowsEntry)
{
    addEntry ("A", 0, schedLocal (2024, 3, 10, 8, 0));
    addEntry ("B", 0, schedLocal (2024, 3, 11, 8, 0));
    auto* third = addEntry ("C", 0, schedLocal (2024, 3, 12, 8, 0));
    open();
    // Row index 2 is the third row, C in name order; the question counts rows from one and so
    // names item 3.
    auto* button = KListEditorTest::KgetCell<KButtonTableComponent> (table(), 2, SchedTable::kDeleteColumn);
    ASSERT_NE (nullptr, button);
    EXPECT_EQ (KUtility::KgetLocalizedText (89), button->KgetButton().getButtonText());

    const auto question = KUtility::KgetLocalizedMessageText (277) + "3\n\n" + KUtility::KgetLocalizedMessageText (36);
    // The answer is queued before the click because the question is asked while the click is being
    // handled. Button 1 declines and must leave the three entries in place.
    answerer.KaddAnswer (1); // No
    KTest::Kclick (button->KgetButton(), { 5, 5 });
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (question, answerer.KgetRequests()[0].message);
    // Anchors the English wording once, since the comparison above would also pass if both sides
    // used the same wrong text.
    EXPECT_TRUE (question.startsWith ("Removing Scheduler Item : 3"));
    EXPECT_EQ (3, schedule->KgetNumChildren());

    answerer.KaddAnswer (0); // Yes
    KTest::Kclick (button->KgetButton(), { 5, 5 });
    KTest::KhandlePostedMessages();
    EXPECT_EQ (2, schedule->KgetNumChildren());
    // The removed entry may already be deleted, so its pointer is compared by address and not
    // followed.
    for (int i = 0; i < schedule->KgetNumChildren(); ++i)
        EXPECT_NE ((KBaseObject*) third, schedule->KgetChild (i));
    EXPECT_EQ (juce::StringArray ("A", "B"), rowNames());
    EXPECT_EQ (2 * 22 + 110, table().getHeight());
}

TEST_F (SchedulerEditing, TheScheduleMakesItsEditorThroughTheFactory)
{
    // The factory can build the editor only after its constructors have been registered, so this
    // comes before the request.
    KEditors::KregisterConstructors();
    // Starts at a value that is not the expected layout, which shows that the call really filled
    // it in. The array below takes ownership of the editor that is made.
    int layout = -1;
    juce::OwnedArray<KBaseObject> editors;
    ASSERT_TRUE (schedule->KcreateObjectEditor (nullptr, layout, editors));
    ASSERT_EQ (1, editors.size());
    auto* made = dynamic_cast<KSchedulerEditor*> (editors[0]);
    ASSERT_NE (nullptr, made);
    EXPECT_EQ (schedule, made->KgetBoundContainer());
    EXPECT_EQ (KProjectScheduleContainer::kSchedulerEditorLayout, layout);

    // Without a schedule container the editor shows no table and sizes nothing.
    KProjectScheduleContainer loose;
    KSchedulerEditor looseEditor (&loose);
    EXPECT_FALSE (looseEditor.KgetTable().isVisible());
    // A null object is turned down with false and a logged message, which the fixture's log
    // capture picks up on the next line.
    EXPECT_FALSE (looseEditor.KdropOrPasteComponentToContainer (nullptr));
    EXPECT_TRUE (log.Kcontains ("KSchedulerEditor::KdropOrPasteComponentToContainer: Null object or container"));
}

TEST_F (SchedulerEditing, SnapshotWithTenEntries)
{
    auto* presets = project->KgetProjectPresetContainer();
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE (presets->KaddProjectPresetData ((juce::uint16) i, "Scene " + juce::String (i + 1), false));
        // Spreads the values so the rows look different: months run from March to June, days from
        // 1 to 28, which exist in each of those months, hours from 6 to 15, and recurrence types
        // from 0 to 4, twice over. The last entry, for example, starts on 28 April at 15:45.
        addEntry ("Schedule_" + juce::String (i + 1), i, schedLocal (2024, 3 + i % 4, 1 + i * 3, 6 + i, i * 5), i % 5);
    }
    open();
    EXPECT_EQ (10, table().getNumRows());
    EXPECT_EQ (10 * 22 + 110, table().getHeight());
    EXPECT_EQ (400, editor->getHeight()) << "(10 + 5) x 22 = 330 is raised to the minimum";
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "scheduler-editor").existsAsFile());
}

// Every column heading of the table reads whole, unsqueezed, in English and in German (its
// longest texts), and the table still shows every column: the preset column's heading read
// "Pres..." and other headings were cut as well.
TEST_F (SchedulerEditing, EveryColumnHeadingReadsWholeInEnglishAndGerman)
{
    addEntry ("Morning", 0, schedLocal (2024, 5, 1, 8, 0));
    for (int language : { 0, 3 })
    {
        SCOPED_TRACE (language);
        // Set before open() so the headings are built in this language, and kept until the end of
        // the pass, after the editor is gone.
        const KTest::KScopedInterfaceLanguage shownIn (language);
        open();
        auto& header = table().KgetTableBox().getHeader();
        // Comparing with an empty list makes a failure print the headings that were cut.
        EXPECT_EQ (juce::StringArray(), KTest::KfindClippedTexts (header, KTest::KTextFit::unsqueezed));
        // The columns end inside the table, which the editor shows whole.
        EXPECT_LE (header.getTotalWidth(), table().KgetTableBox().getWidth());
        EXPECT_EQ (table().getWidth(), schedule->KgetContainerWidth());
        KTest::KwriteSnapshot (*editor, juce::String ("scheduler-editor-headings-") + (language == 0 ? "english" : "german"));
        // Closes this language's editor, window first, so the next pass can open a new one.
        shown.reset();
        editor.reset();
    }
}
