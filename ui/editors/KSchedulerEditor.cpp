/*
 * Shows the project's scheduled preset recalls as a table and turns presets dropped on it into new
 * schedules. Names, numbers and the Delete button work as plain cells, while each part of the
 * start and end time, and the repeat type, has its own choice box. A choice is turned back into a
 * full time by replacing one field of the stored one, after which the row's boxes are filled again
 * from the entry. The entry is thus the only store, and the boxes merely mirror it. The editor
 * binds the table to the schedule and project before any row can appear.
 */
#include "ui/editors/KSchedulerEditor.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectScheduleContainer.h"
#include "thirdparty/KSchedulerChoiceLists.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/widgets/KBaseTableComponent.h"

namespace
{
    // Rows of the interface text table.
    constexpr int kSchedTextDelete = 89;
    constexpr int kSchedTextRecurringType = 154;
    constexpr int kSchedTextPresetName = 304;
    constexpr int kSchedTextItems = 506;
    constexpr int kSchedTextPresetID = 707;
    constexpr int kSchedTextScheduleName = 708;
    constexpr int kSchedTextSortByDate = 710;

    // Rows of the dialog message table.
    constexpr int kSchedMessageProceed = 36;
    constexpr int kSchedMessageEmptyName = 90;
    constexpr int kSchedMessageInvalidName = 154;
    constexpr int kSchedMessageHelp = 276;
    constexpr int kSchedMessageRemoving = 277;
    constexpr int kSchedMessageNotFound = 278;

    // The item an end box shows while the schedule runs only once.
    constexpr int kSchedNotApplicable = KSchedulerTable::kNotApplicableItemID;

    /** The date and time fields a choice box edits. */
    enum class SchedDateField { year, month, day, hour, minute };

    // Tells which part of a time a column edits, and whether it belongs to the end time or the
    // start time.
    struct SchedDateColumn
    {
        SchedDateField field;
        bool end;
    };

    // Relies on the five columns of each group standing in the order of SchedDateField:
    // kYearColumn + 1 is the start month and kEndYearColumn + 3 the end hour. When the result is
    // false, column is left as it was and must not be read.
    bool schedGetDateColumn (int columnID, SchedDateColumn& column)
    {
        if (columnID >= KSchedulerTable::kYearColumn && columnID <= KSchedulerTable::kMinuteColumn)
        {
            column = { (SchedDateField) (columnID - KSchedulerTable::kYearColumn), false };
            return true;
        }
        if (columnID >= KSchedulerTable::kEndYearColumn && columnID <= KSchedulerTable::kEndMinuteColumn)
        {
            column = { (SchedDateField) (columnID - KSchedulerTable::kEndYearColumn), true };
            return true;
        }
        return false;
    }

    /** The items of one list cell, made once from the scheduler's choice lists. */
    struct SchedChoiceList
    {
        // Sharing one N between the two arrays makes a list with a text or an ID too few fail to
        // compile.
        template <size_t N>
        SchedChoiceList (const std::array<juce::String, N>& itemTexts, const std::array<int, N>& ids)
            : texts (itemTexts.data(), (int) N), itemIDs (ids.data(), (int) N)
        {
        }

        // Parallel lists: the text at an index belongs to the ID at the same index.
        juce::StringArray texts;
        juce::Array<int> itemIDs;
    };

    /** The items of one field's box: every list but the type ends with "N/A". */
    const SchedChoiceList& schedGetChoices (SchedDateField field)
    {
        // Built on the first call and kept until the program ends. The rows must follow the order
        // of SchedDateField, because the field is the index.
        static const SchedChoiceList lists[] = {
            { gSchedulerYearTexts, gSchedulerYearIDs },
            { gSchedulerMonthTexts, gSchedulerMonthIDs },
            { gSchedulerDayTexts, gSchedulerDayIDs },
            { gSchedulerHourTexts, gSchedulerHourIDs },
            { gSchedulerMinuteTexts, gSchedulerMinuteIDs },
        };
        return lists[(int) field];
    }

    // Kept apart from the date lists because the type is not part of a time. Its item IDs are the
    // schedule type plus one.
    const SchedChoiceList& schedGetTypeChoices()
    {
        static const SchedChoiceList list { gSchedulerRepeatTexts, gSchedulerRepeatIDs };
        return list;
    }

    /** The item a field's box shows for a time, read in local time. */
    int schedGetItemID (SchedDateField field, juce::int64 milliseconds)
    {
        // Months, hours and minutes count from zero in juce::Time and are moved up by one, since a
        // JUCE combo box takes ID 0 as nothing selected. A March time of 14:05 gives month item 3,
        // hour item 15 and minute item 6; year and day are used as they are.
        const juce::Time time (milliseconds);
        switch (field)
        {
            case SchedDateField::year:   return time.getYear();
            case SchedDateField::month:  return time.getMonth() + 1;
            case SchedDateField::day:    return time.getDayOfMonth();
            case SchedDateField::hour:   return time.getHours() + 1;
            case SchedDateField::minute: return time.getMinutes() + 1;
        }
        return 0;
    }

    /** The time with one field replaced by the box's item, built in local time; a date that
        does not exist rolls over (31 April is 1 May). */
    juce::int64 schedReplaceField (juce::int64 milliseconds, SchedDateField field, int itemID)
    {
        // Undoes the offsets of schedGetItemID, so the two must change together. With 14:05
        // stored, hour item 9 gives 8:05.
        const juce::Time time (milliseconds);
        int year = time.getYear(), month = time.getMonth(), day = time.getDayOfMonth();
        int hour = time.getHours(), minute = time.getMinutes();
        switch (field)
        {
            case SchedDateField::year:   year = itemID; break;
            case SchedDateField::month:  month = itemID - 1; break;
            case SchedDateField::day:    day = itemID; break;
            case SchedDateField::hour:   hour = itemID - 1; break;
            case SchedDateField::minute: minute = itemID - 1; break;
        }
        // Seconds and milliseconds are set to zero, so an edit always leaves a time on a full
        // minute. The last argument asks for local time, matching the getters above.
        return juce::Time (year, month, day, hour, minute, 0, 0, true).toMilliseconds();
    }
}

//==============================================================================
KSchedulerTable::KSchedulerTable()
    : KEditorListTable (kTableWidth, kHelpHeight, KUtility::KgetLocalizedMessageText (kSchedMessageHelp),
                        KUtility::KgetLocalizedText (kSchedTextSortByDate))
{
    struct ColumnSpec
    {
        int id;
        juce::String title;
        int width, minimum, maximum;
    };
    // The date headings are fixed English texts, while the others follow the interface language.
    // Equal limits of 40 keep the Delete column at one width.
    const ColumnSpec columns[] = {
        { kItemsColumn, KUtility::KgetLocalizedText (kSchedTextItems), 40, 20, -1 },
        { kNameColumn, KUtility::KgetLocalizedText (kSchedTextScheduleName), 100, 50, -1 },
        { kPresetIDColumn, KUtility::KgetLocalizedText (kSchedTextPresetID), 40, 20, -1 },
        { kPresetNameColumn, KUtility::KgetLocalizedText (kSchedTextPresetName), 100, 40, -1 },
        { kYearColumn, "Year", 60, 40, -1 },
        { kMonthColumn, "Month", 60, 40, -1 },
        { kDayColumn, "Day", 60, 40, -1 },
        { kHourColumn, "Hr", 60, 40, -1 },
        { kMinuteColumn, "Min", 60, 40, -1 },
        { kTypeColumn, KUtility::KgetLocalizedText (kSchedTextRecurringType), 100, 40, -1 },
        { kEndYearColumn, "End Year", 60, 40, -1 },
        { kEndMonthColumn, "End Month", 60, 40, -1 },
        { kEndDayColumn, "End Day", 60, 40, -1 },
        { kEndHourColumn, "End Hr", 60, 40, -1 },
        { kEndMinuteColumn, "End Min", 60, 40, -1 },
        { kDeleteColumn, KUtility::KgetLocalizedText (kSchedTextDelete), 40, 40, 40 },
    };
    for (const auto& c : columns)
        kaddColumn (c.id, c.title, c.width, c.minimum, c.maximum);
}

KSchedulerTable::~KSchedulerTable() = default;

// Either pointer may be null: without a schedule there are no rows, and without a project the
// preset names stay empty.
void KSchedulerTable::KsetScheduleContainer (KProjectContainer* project, KProjectScheduleContainer* schedule)
{
    projectContainer = project;
    scheduleContainer = schedule;
    krefresh (false);
}

void KSchedulerTable::kreloadRows()
{
    // Emptied first, so pointers from an earlier schedule cannot outlast a change to null.
    rows.clearQuick();
    // The sort switch chooses between name order and date order, and the rows keep whatever order
    // the container returns.
    if (scheduleContainer != nullptr)
        scheduleContainer->KgetScheduleList (rows, KisSortByName());
}

KProjectScheduleComponent* KSchedulerTable::kgetRow (int row) const
{
    return juce::isPositiveAndBelow (row, rows.size()) ? rows.getUnchecked (row) : nullptr;
}

// Gives text for the first four columns only; the others show their value in a component and
// return an empty text here.
juce::String KSchedulerTable::KgetCellText (int row, int columnID) const
{
    auto* entry = kgetRow (row);
    if (entry == nullptr)
        return {};

    switch (columnID)
    {
        case kItemsColumn:    return juce::String (row + 1);
        case kNameColumn:     return entry->KgetName();
        // Preset IDs count from zero and are shown from one, so ID 4 reads "5". The name lookup
        // below takes the ID without the shift.
        case kPresetIDColumn: return juce::String ((int) entry->KgetPresetID() + 1);
        case kPresetNameColumn:
        {
            auto* presets = projectContainer != nullptr ? projectContainer->KgetProjectPresetContainer() : nullptr;
            return presets != nullptr ? presets->KgetPresetName (entry->KgetPresetID()) : juce::String();
        }
        default:              return {};
    }
}

void KSchedulerTable::paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool)
{
    KpaintCellGrid (g, width, height);

    // Depends on the date, type and Delete columns standing together at the end of the column
    // order; a painted column added among them would stay blank.
    if (columnID >= kYearColumn && columnID <= kDeleteColumn)
        return; // shown by cell components

    if (columnID < kItemsColumn || columnID > kPresetNameColumn)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSchedulerTable::paintCell: Invalid Column ID");
        return;
    }

    // An unbound table or a project without a preset container ends here too, with the same log
    // text.
    if (kgetRow (row) == nullptr || projectContainer == nullptr || projectContainer->KgetProjectPresetContainer() == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSchedulerTable::paintCell: Invalid row number");
        return;
    }

    const auto justification = columnID == kItemsColumn ? juce::Justification::centred : juce::Justification::centredLeft;
    KpaintCellText (g, KgetCellText (row, columnID), width, height, justification);
}

// Sets one choice box from the entry. New cells, reused cells and cells updated after an edit all
// pass through here, so they follow the same rules.
void KSchedulerTable::kshowDateFields (KComboBoxTableComponent& cell, KProjectScheduleComponent& entry) const
{
    const bool oneTime = entry.KgetScheduleType() == KProjectScheduleComponent::kOneTime;
    if (cell.KgetColumnID() == kTypeColumn)
    {
        // Schedule types are one lower than their items; KcomboCellChanged subtracts the one
        // again.
        cell.KsetSelectedID (entry.KgetScheduleType() + 1);
        return;
    }

    SchedDateColumn column;
    if (! schedGetDateColumn (cell.KgetColumnID(), column))
        return;

    if (column.end)
    {
        // A one-time schedule has no end, so its end boxes are disabled and show "N/A" whatever
        // end date is stored. Any repeating type enables them again and shows the stored date.
        cell.setEnabled (! oneTime);
        cell.KsetSelectedID (oneTime ? kSchedNotApplicable : schedGetItemID (column.field, entry.KgetEndDate()));
    }
    else
    {
        cell.KsetSelectedID (schedGetItemID (column.field, entry.KgetDateTime()));
    }
}

// Every path has to return the existing component or delete it, as the JUCE table hands it over
// with the call.
juce::Component* KSchedulerTable::refreshComponentForCell (int row, int columnID, bool, juce::Component* existing)
{
    auto* entry = kgetRow (row);
    if (entry == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSchedulerTable::refreshComponentForCell: Invalid row number");
        delete existing;
        return nullptr;
    }

    if (columnID == kNameColumn)
    {
        return kshowTextCell (existing, row, columnID, entry->KgetName());
    }

    if (columnID == kDeleteColumn)
        return kreuseOrMakeCell<KButtonTableComponent> (existing, row, columnID, this, KUtility::KgetLocalizedText (kSchedTextDelete), 0);

    SchedDateColumn column;
    // The result is kept because column.field has a meaning only when it is true; the type column
    // gets this far without one.
    const bool dateColumn = schedGetDateColumn (columnID, column);
    if (! dateColumn && columnID != kTypeColumn)
    {
        delete existing;
        return nullptr;
    }

    // Noted before the call, because existing may be gone afterwards. The comparison below only
    // asks whether the same object came back, and a reused box still has its items.
    auto* reused = dynamic_cast<KComboBoxTableComponent*> (existing);
    auto* cell = kreuseOrMakeCell<KComboBoxTableComponent> (existing, row, columnID, this);
    if (cell != reused)
    {
        const auto& choices = dateColumn ? schedGetChoices (column.field) : schedGetTypeChoices();
        cell->KsetItems (choices.texts, choices.itemIDs, choices.texts.size());
    }
    // Needed for reused boxes too, since the table may have given them another row to show.
    kshowDateFields (*cell, *entry);
    return cell;
}

// Brings the row's boxes in line with the entry after an edit, then settles whether the row may
// have to move.
void KSchedulerTable::KrefreshRow (int row, KProjectScheduleComponent* entry)
{
    if (entry != nullptr)
    {
        // The range runs from the start year through the type to the end minute. Cells scrolled
        // out of view have no component and are skipped; they are filled when the table next asks
        // for them.
        for (int columnID = kYearColumn; columnID <= kEndMinuteColumn; ++columnID)
            if (auto* cell = dynamic_cast<KComboBoxTableComponent*> (KgetTableBox().getCellComponent (columnID, row)))
                kshowDateFields (*cell, *entry);
    }

    // A new date cannot move a row sorted by name, so repainting is enough. Sorted by date it can,
    // and the rows are read again.
    if (KisSortByName())
        KgetTableBox().repaintRow (row);
    else
        KrefreshTable();
}

bool KSchedulerTable::KtextCellChanged (int row, int, const juce::String& text)
{
    auto* entry = kgetRow (row);
    if (entry == nullptr || scheduleContainer == nullptr)
        return false;

    if (text.isEmpty())
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kSchedMessageEmptyName));
        return false;
    }

    // Placed ahead of the character check, so leaving an unchanged name is accepted without a
    // message.
    if (text == entry->KgetName())
        return true;

    // Equals signs, double quotes and spaces are refused, not silently removed: "Night Mode" stays
    // unaccepted and the message ends with "NightMode".
    const auto cleaned = text.removeCharacters ("=\" ");
    if (cleaned != text)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kSchedMessageInvalidName) + cleaned);
        return false;
    }

    juce::String message;
    // The container has the last word and supplies the text shown when it refuses.
    if (! scheduleContainer->KrenameSchedule (entry, text, message))
    {
        KUtility::KshowWarningOkCancelBox (message);
        return false;
    }

    if (KisSortByName())
        KrefreshTable();
    return true;
}

// Takes a choice from a date or type box and stores it in the entry; false means that nothing was
// stored.
bool KSchedulerTable::KcomboCellChanged (int row, int columnID, int itemID)
{
    auto* entry = kgetRow (row);
    if (entry == nullptr)
        return false;

    SchedDateColumn column;
    if (schedGetDateColumn (columnID, column))
    {
        // Only the chosen field changes; the others are taken from the stored time, not from the
        // neighbouring boxes.
        if (column.end)
            entry->KsetEndDate (schedReplaceField (entry->KgetEndDate(), column.field, itemID));
        else
            entry->KsetDateTime (schedReplaceField (entry->KgetDateTime(), column.field, itemID));
        // All boxes are refreshed because one choice can change several: day 31 chosen in April
        // stores 1 May, so the month box has to follow.
        KrefreshRow (row, entry);
        return true;
    }

    if (columnID == kTypeColumn)
    {
        const int type = itemID - 1;
        // Keeps an item that stands for no known type from reaching the entry.
        if (type < KProjectScheduleComponent::kOneTime || type > KProjectScheduleComponent::kYearly)
            return false;
        entry->KsetScheduleType (type);
        // Also switches the five end boxes when the type changes to or from one-time.
        KrefreshRow (row, entry);
        return true;
    }
    return false;
}

bool KSchedulerTable::KbuttonCellClicked (int row, int, int buttonValue)
{
    auto* entry = kgetRow (row);
    if (entry == nullptr || scheduleContainer == nullptr)
        return false;
    if (buttonValue != 0)
        return true;

    // The question names the row by its number as shown in the first column, not by the schedule's
    // name.
    const auto question = KUtility::KgetLocalizedMessageText (kSchedMessageRemoving) + juce::String (row + 1) + "\n\n"
                          + KUtility::KgetLocalizedMessageText (kSchedMessageProceed);
    if (! KUtility::KshowYesNoBox (question))
        return false;

    // Matched by pointer, so two schedules with equal contents cannot be confused. After the
    // removal the table is read again, because rows still holds the old pointer.
    for (int i = 0; i < scheduleContainer->KgetNumChildren(); ++i)
    {
        if (dynamic_cast<KProjectScheduleComponent*> (scheduleContainer->KgetChild (i)) == entry)
        {
            scheduleContainer->KremoveChild (entry);
            KrefreshTable();
            return true;
        }
    }

    // The entry left the schedule by another way while its row was still shown.
    KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kSchedMessageNotFound));
    return false;
}

//==============================================================================
KSchedulerEditor::KSchedulerEditor (KBaseContainer* container)
    : KListEditor (container, "KSchedulerEditor", std::make_unique<KSchedulerTable>())
{
    auto* schedule = kgetSchedule();
    auto* project = schedule != nullptr ? dynamic_cast<KProjectContainer*> (schedule->KgetProjectContainer()) : nullptr;
    if (project != nullptr)
    {
        // The table's cells take the clicks; the table itself lets them through.
        KgetTable().setInterceptsMouseClicks (false, true);
        KgetTable().KsetScheduleContainer (project, schedule);
    }
    // Called in either case; false tells the base that the schedule or its project was not found
    // and the table stayed unbound.
    kfinishConstruction (project != nullptr);
}

KSchedulerEditor::~KSchedulerEditor() = default;

KProjectScheduleContainer* KSchedulerEditor::kgetSchedule() const
{
    return dynamic_cast<KProjectScheduleContainer*> (KgetBoundContainer());
}

KBaseContainer* KSchedulerEditor::kgetList() const
{
    return kgetSchedule();
}

bool KSchedulerEditor::isInterestedInDragSource (const SourceDetails& details)
{
    // Presets are the only kind accepted, and the payload cast in itemDropped depends on that.
    auto* data = kgetAcceptableDrag (details);
    return data != nullptr && data->dragKind == KComponentSelectionDisplay::kDragKindPreset;
}

void KSchedulerEditor::itemDropped (const SourceDetails& details)
{
    if (! isInterestedInDragSource (details))
        return;

    auto* schedule = kgetSchedule();
    // The project is not used further on; the cast repeats the condition under which the
    // constructor binds the table.
    if (schedule == nullptr || dynamic_cast<KProjectContainer*> (schedule->KgetProjectContainer()) == nullptr)
        return;

    auto* preset = static_cast<KProjectPreset*> (KDragAndDropData::KfromDescription (details.description)->dragPayload);
    if (preset == nullptr)
        return;

    KnotifySelectableDisplayListeners();
    // Paired with the call that passes false below; the method has no return between them, so the
    // mode cannot stay on.
    KguiSelectOnAddRequestHandler (true);
    KclearAllSelection();

    std::unique_ptr<KBaseObject> object (KBaseObject::KcreateObject (kScheduleEntryObjectID, schedule, nullptr));
    if (auto* entry = dynamic_cast<KProjectScheduleComponent*> (object.get()))
    {
        // The container gives the ID, the order and a unique name.
        entry->KsetComponentID (0);
        entry->KsetDisplayOrder (-1);
        // The preset's number becomes the ID by which the table later finds its name. Start time
        // and type are left as the new object has them, to be set in the row's boxes.
        entry->KsetPresetID (preset->KgetPresetNumber());
        entry->KsetName ("Schedule_1");
        // The container owns the entry only if it accepted it; otherwise object still does.
        if (KdropOrPasteComponentToContainer (entry))
            object.release();
    }
    // Deletes an entry that was refused or of another class before the displays are updated; after
    // a release it does nothing.
    object.reset();

    KguiSelectOnAddRequestHandler (false);
    KupdateObjectPropertyDisplay (KisEditMode());
    repaint();
    KtakeKeyboardFocus();
}
