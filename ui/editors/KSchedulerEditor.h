#pragma once

#include "thirdparty/KSchedulerChoiceLists.h"
#include "ui/editors/KListEditor.h"

class KProjectContainer;
class KProjectScheduleComponent;
class KProjectScheduleContainer;
class KComboBoxTableComponent;

/** The schedule as a table: one row per timed preset recall, its name typed over, every date
    and time field a choice box, a Delete button per row, sorted by name or by start date.
    Every change goes through the entry's setters or the container's operations. Refers to
    (does not own) the containers. Message thread only. */
class KSchedulerTable : public KEditorListTable
{
public:
    enum Column
    {
        kItemsColumn = 1, kNameColumn, kPresetIDColumn, kPresetNameColumn,
        kYearColumn, kMonthColumn, kDayColumn, kHourColumn, kMinuteColumn,
        kTypeColumn,
        kEndYearColumn, kEndMonthColumn, kEndDayColumn, kEndHourColumn, kEndMinuteColumn,
        kDeleteColumn
    };

    static constexpr int kTableWidth = 1050;
    static constexpr int kHelpHeight = 60;
    /** The choice shown by a date box that does not apply; never passed on by the cell. */
    static constexpr int kNotApplicableItemID = kSchedulerNotApplicableID;

    KSchedulerTable();
    ~KSchedulerTable() override;

    /** Binds both containers, re-reads the rows and takes its size (without telling the
        listeners). */
    void KsetScheduleContainer (KProjectContainer* project, KProjectScheduleContainer* schedule);
    /** Shows the entry's date, time and type in the row's boxes; sorted by date, the whole
        table is refreshed since the row may move. */
    void KrefreshRow (int row, KProjectScheduleComponent* entry);

    const juce::Array<KProjectScheduleComponent*>& KgetRows() const noexcept { return rows; }
    /** The text of a painted cell (columns 1 to 4), as paintCell draws it. */
    juce::String KgetCellText (int row, int columnID) const;

    // --- table model ---
    int getNumRows() override { return rows.size(); }
    void paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnID, bool selected, juce::Component* existing) override;

    bool KtextCellChanged (int row, int columnID, const juce::String& text) override;
    bool KcomboCellChanged (int row, int columnID, int itemID) override;
    bool KbuttonCellClicked (int row, int columnID, int buttonValue) override;

private:
    void kreloadRows() override;
    KProjectScheduleComponent* kgetRow (int row) const;
    void kshowDateFields (KComboBoxTableComponent& cell, KProjectScheduleComponent& entry) const;

    KProjectContainer* projectContainer = nullptr;
    KProjectScheduleContainer* scheduleContainer = nullptr;
    juce::Array<KProjectScheduleComponent*> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSchedulerTable)
};

/** The editor page of a schedule: the schedule table, sized to the list (at least the minimum
    height), and the target of project presets dropped from the component palette, each of
    which becomes a new entry. Made by the object factory for its schedule container.
    Message thread only. */
class KSchedulerEditor : public KListEditor
{
public:
    static constexpr int kEditorWidth = KSchedulerTable::kTableWidth;
    static constexpr int kScheduleEntryObjectID = 78103;

    explicit KSchedulerEditor (KBaseContainer* container);
    ~KSchedulerEditor() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    KSchedulerTable& KgetTable() const noexcept { return static_cast<KSchedulerTable&> (kgetListTable()); }

private:
    KBaseContainer* kgetList() const override;
    KProjectScheduleContainer* kgetSchedule() const;

    JUCE_DECLARE_NON_COPYABLE (KSchedulerEditor)
};
