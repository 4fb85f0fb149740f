#pragma once

#include "ui/editors/KListEditor.h"

class KProjectContainer;
class KProjectThirdPartyControlComponent;
class KProjectThirdPartyControlContainer;

/** The 3rd-party control list of a site-manager device as a table: one row per entry (the
    name an outside control system uses, the device, module, channels and parameter it
    reaches, the parameter's ranges), the name typed over in place, a Delete button per row,
    sorted by name or by device. Every change goes through the container's checks. Refers to
    (does not own) the containers. Message thread only. */
class KSM3rdPartyControlTable : public KEditorListTable
{
public:
    enum Column
    {
        kItemsColumn = 1, kNameColumn, kDeviceColumn, kModuleColumn, kInputChannelColumn,
        kChannelOrBandColumn, kParameterColumn, kParameterRangeColumn, kDataRangeColumn, kDeleteColumn
    };

    static constexpr int kTableWidth = 950;
    static constexpr int kHelpHeight = 80;

    KSM3rdPartyControlTable();
    ~KSM3rdPartyControlTable() override;

    /** Binds both containers and re-reads the rows (without telling the listeners). */
    void KsetThirdPartyControlContainer (KProjectContainer* project, KProjectThirdPartyControlContainer* list);

    const juce::Array<KProjectThirdPartyControlComponent*>& KgetRows() const noexcept { return rows; }
    /** The text a painted cell shows (columns 1 to 9), as paintCell draws it. */
    juce::String KgetCellText (int row, int columnID) const;

    /** A number as the range column writes it: general notation, 6 significant digits. */
    static juce::String KformatRangeNumber (double value);

    // --- table model ---
    int getNumRows() override { return rows.size(); }
    void paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnID, bool selected, juce::Component* existing) override;

    bool KtextCellChanged (int row, int columnID, const juce::String& text) override;
    bool KbuttonCellClicked (int row, int columnID, int buttonValue) override;

private:
    void kreloadRows() override;
    KProjectThirdPartyControlComponent* kgetRow (int row) const;

    KProjectThirdPartyControlContainer* listContainer = nullptr;
    KProjectContainer* projectContainer = nullptr;
    juce::Array<KProjectThirdPartyControlComponent*> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSM3rdPartyControlTable)
};

/** The site-manager editor of a 3rd-party control list: the table, sized to the list (at
    least the minimum height), and the target of controls dragged from a device control page;
    a drop adds an entry for every acceptable control and reports every refused one in one
    box. Made by the object factory for its list container. Message thread only. */
class KSM3rdPartyControlEditor : public KListEditor
{
public:
    static constexpr int kEditorWidth = KSM3rdPartyControlTable::kTableWidth;
    static constexpr int kEntryObjectID = 78105;

    explicit KSM3rdPartyControlEditor (KBaseContainer* container);
    ~KSM3rdPartyControlEditor() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    KSM3rdPartyControlTable& KgetTable() const noexcept { return static_cast<KSM3rdPartyControlTable&> (kgetListTable()); }

    /** The name a dropped control's entry proposes: module, parameter and channel + 1 joined
        by "_", with the characters a name may not hold made "_" and cut to the longest name
        allowed, so that the entry can be renamed to its own name later. */
    static juce::String KmakeEntryName (const juce::String& moduleName, const juce::String& parameterName, int channel);

private:
    KBaseContainer* kgetList() const override;
    KProjectThirdPartyControlContainer* kgetThirdPartyList() const;

    JUCE_DECLARE_NON_COPYABLE (KSM3rdPartyControlEditor)
};
