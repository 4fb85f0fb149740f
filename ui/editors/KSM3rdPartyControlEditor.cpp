/*
 * Shows the parameters an outside control system reaches by name, and lets the user rename, delete
 * and add them. The table holds borrowed pointers to the entries, and its cell, rename and delete
 * methods turn a row number into an entry through kgetRow, which gives null past the end. Typed
 * names and Delete clicks go to the list container first; the rows are then read again if order or
 * membership may have changed. The editor binds the table to the list and its project, and turns
 * controls dropped on it into new entries that the container may still refuse.
 */
#include "ui/editors/KSM3rdPartyControlEditor.h"

#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KThirdPartyControlRules.h"
#include "project/KProjectContainer.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectThirdPartyControlContainer.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUIDragableComponent.h"

#include <cstdio>

namespace
{
    // Rows of the interface text table.
    constexpr int kTpeTextDelete = 89;
    constexpr int kTpeTextControlName = 484;
    constexpr int kTpeTextItems = 506;
    constexpr int kTpeTextDevice = 546;
    constexpr int kTpeTextModule = 547;
    constexpr int kTpeTextInputChannel = 548;
    constexpr int kTpeTextChannelOrBand = 549;
    constexpr int kTpeTextParameter = 550;
    constexpr int kTpeTextNotApplicable = 551;
    constexpr int kTpeTextParameterRange = 705;
    constexpr int kTpeTextDataRange = 706;
    constexpr int kTpeTextSortByDevice = 711;

    // Rows of the dialog message table.
    constexpr int kTpeMessageProceed = 36;
    constexpr int kTpeMessageRemoving = 185;
    constexpr int kTpeMessageUnsupported = 226;
    constexpr int kTpeMessageNotAdded = 227;
    constexpr int kTpeMessageHelp = 269;
    constexpr int kTpeMessageNotFound = 272;

    // Channel value of a parameter that has no input channel; without the test for it the cell
    // would read "256".
    constexpr int kTpeNoChannel = 255;
}

//==============================================================================
KSM3rdPartyControlTable::KSM3rdPartyControlTable()
    : KEditorListTable (kTableWidth, kHelpHeight, KUtility::KgetLocalizedMessageText (kTpeMessageHelp),
                        KUtility::KgetLocalizedText (kTpeTextSortByDevice))
{
    struct ColumnSpec
    {
        int id, textRow, width, minimum, maximum;
    };
    // Each row gives ID, heading row, width, minimum and maximum, where -1 sets no upper limit.
    // The widths add up to 930 of the 950 pixels in kTableWidth. Equal limits of 40 keep the
    // Delete column from being resized.
    constexpr ColumnSpec columns[] = {
        { kItemsColumn, kTpeTextItems, 40, 20, -1 },
        { kNameColumn, kTpeTextControlName, 170, 40, -1 },
        { kDeviceColumn, kTpeTextDevice, 150, 40, -1 },
        { kModuleColumn, kTpeTextModule, 150, 40, -1 },
        { kInputChannelColumn, kTpeTextInputChannel, 60, 40, -1 },
        { kChannelOrBandColumn, kTpeTextChannelOrBand, 60, 40, -1 },
        { kParameterColumn, kTpeTextParameter, 60, 40, -1 },
        { kParameterRangeColumn, kTpeTextParameterRange, 100, 40, -1 },
        { kDataRangeColumn, kTpeTextDataRange, 100, 40, -1 },
        { kDeleteColumn, kTpeTextDelete, 40, 40, 40 },
    };
    for (const auto& c : columns)
        kaddColumn (c.id, KUtility::KgetLocalizedText (c.textRow), c.width, c.minimum, c.maximum);
}

KSM3rdPartyControlTable::~KSM3rdPartyControlTable() = default;

void KSM3rdPartyControlTable::KsetThirdPartyControlContainer (KProjectContainer* project, KProjectThirdPartyControlContainer* list)
{
    // Both pointers must be in place before the refresh, because the rows come from the list and
    // their cell texts from the project. A null list leaves the table empty.
    projectContainer = project;
    listContainer = list;
    krefresh (false);
}

void KSM3rdPartyControlTable::kreloadRows()
{
    // Cleared before the null test, so that unbinding the list also drops the pointers to its
    // entries.
    rows.clearQuick();
    if (listContainer != nullptr)
        listContainer->KgetThirdPartyControlList (rows, KisSortByName());
}

KProjectThirdPartyControlComponent* KSM3rdPartyControlTable::kgetRow (int row) const
{
    // The range test turns away negative rows as well, which is what allows getUnchecked to skip
    // its own check.
    return juce::isPositiveAndBelow (row, rows.size()) ? rows.getUnchecked (row) : nullptr;
}

juce::String KSM3rdPartyControlTable::KformatRangeNumber (double value)
{
    char text[64];
    // Trailing zeros are dropped and large values change to an exponent: 0.50 gives "0.5", -12.0
    // gives "-12" and 1234567 gives "1.23457e+06".
    std::snprintf (text, sizeof (text), "%g", value);
    return juce::String (text);
}

// Device, module and parameter names are looked up from the entry's parameter ID at each call and
// nothing is kept here. An unknown row or an unbound table gives an empty text.
juce::String KSM3rdPartyControlTable::KgetCellText (int row, int columnID) const
{
    auto* entry = kgetRow (row);
    if (entry == nullptr || projectContainer == nullptr)
        return {};

    const auto& parameter = entry->KgetParameterID();
    const auto deviceID = parameter.KgetDevicePermID();
    const auto moduleID = parameter.KgetModuleID();
    const int parameterNumber = parameter.KgetParameterNumber();

    switch (columnID)
    {
        case kItemsColumn:  return juce::String (row + 1);
        case kNameColumn:   return entry->KgetName();
        case kDeviceColumn: return projectContainer->KgetChildNameByID (deviceID);
        case kModuleColumn: return projectContainer->KgetDSPModuleName (deviceID, moduleID);
        case kInputChannelColumn:
            // Channels are stored from zero and shown from one, so channel 0 reads "1"; 255 reads
            // as not applicable.
            return parameter.KgetChannel() == kTpeNoChannel ? KUtility::KgetLocalizedText (kTpeTextNotApplicable)
                                                         : juce::String ((int) parameter.KgetChannel() + 1);
        case kChannelOrBandColumn: return juce::String ((int) parameter.KgetAux() + 1);
        case kParameterColumn:     return projectContainer->KgetDSPParameterName (deviceID, moduleID, parameterNumber);
        case kParameterRangeColumn:
        case kDataRangeColumn:
        {
            double scaledMax = 0.0, scaledMin = 0.0;
            int rawMax = 0, rawMin = 0;
            juce::String unit;
            // The call takes each maximum before its minimum, while the cell writes the minimum
            // first. A scaled range of -60 to 12 with the unit "dB" reads "-60dB : 12dB"; the data
            // range shows the raw integers without a unit.
            projectContainer->KgetDSPParameterRange (deviceID, moduleID, parameterNumber, scaledMax, scaledMin, rawMax, rawMin, unit);
            if (columnID == kDataRangeColumn)
                return juce::String (rawMin) + " : " + juce::String (rawMax);
            return KformatRangeNumber (scaledMin) + unit + " : " + KformatRangeNumber (scaledMax) + unit;
        }
        default: return {};
    }
}

void KSM3rdPartyControlTable::paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool)
{
    // The grid comes before the checks, so a cell that fails them still gets its lines.
    KpaintCellGrid (g, width, height);

    if (projectContainer == nullptr || kgetRow (row) == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSM3rdPartyControlTable::paintCell: Invalid row number");
        return;
    }

    // The button component fills this cell, so no text is painted under it.
    if (columnID == kDeleteColumn)
        return;
    if (columnID < kItemsColumn || columnID > kDataRangeColumn)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSM3rdPartyControlTable::paintCell: Invalid Column ID");
        return;
    }

    const auto justification = columnID == kItemsColumn ? juce::Justification::centred : juce::Justification::centredLeft;
    KpaintCellText (g, KgetCellText (row, columnID), width, height, justification);
}

// Under the JUCE table's contract, the existing component must either be returned or be deleted
// here; dropping the pointer would leak it.
juce::Component* KSM3rdPartyControlTable::refreshComponentForCell (int row, int columnID, bool, juce::Component* existing)
{
    auto* entry = kgetRow (row);
    if (entry == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSM3rdPartyControlTable::refreshComponentForCell: Invalid row number");
        delete existing;
        return nullptr;
    }

    if (columnID == kNameColumn)
    {
        return kshowTextCell (existing, row, columnID, entry->KgetName());
    }
    if (columnID == kDeleteColumn)
        return kreuseOrMakeCell<KButtonTableComponent> (existing, row, columnID, this, KUtility::KgetLocalizedText (kTpeTextDelete), 0);

    // The remaining columns are painted by paintCell and need no component.
    delete existing;
    return nullptr;
}

// Returns true when the text stands as the entry's name and false when it was refused, in which
// case the user has been told why unless the row or list is gone.
bool KSM3rdPartyControlTable::KtextCellChanged (int row, int, const juce::String& text)
{
    auto* entry = kgetRow (row);
    if (listContainer == nullptr || entry == nullptr)
        return false;

    // Leaving the cell without a change skips the checks and raises no message. The empty test
    // sends an empty text on to the name rules even if the entry's own name is empty.
    if (text.isNotEmpty() && text == entry->KgetName())
        return true;

    // Empty, invalid characters (named), too long: the rules every 3rd-party name obeys.
    const auto verdict = KThirdPartyControlRules::KcheckNameText (text, false);
    if (! verdict.KisAccepted())
    {
        KUtility::KshowWarningOkCancelBox (verdict.message);
        return false;
    }

    juce::String message;
    // The container finds the entry by its parameter ID, not by row or old name, and may still
    // refuse with a message of its own.
    if (! listContainer->KrenameThirdPartyControl (&entry->KgetParameterID(), text, message))
    {
        KUtility::KshowWarningOkCancelBox (message);
        return false;
    }

    // When names decide the order, the renamed row may belong elsewhere, so the rows are read
    // again.
    if (KisSortByName())
        KrefreshTable();
    return true;
}

bool KSM3rdPartyControlTable::KbuttonCellClicked (int row, int, int buttonValue)
{
    auto* entry = kgetRow (row);
    if (listContainer == nullptr || entry == nullptr)
        return false;
    // Zero is the value given to the Delete button in refreshComponentForCell; other values leave
    // the list alone.
    if (buttonValue != 0)
        return true;

    const auto question = KUtility::KgetLocalizedMessageText (kTpeMessageRemoving) + "\"" + entry->KgetName() + "\".\n\n"
                          + KUtility::KgetLocalizedMessageText (kTpeMessageProceed);
    if (! KUtility::KshowYesNoBox (question))
        return false;

    // The list itself is searched for the entry's parameter, since the row is only the table's
    // copy of a pointer. The loop ends at the removal because the child indices shift, and the
    // refresh follows because rows still holds the removed pointer.
    for (int i = 0; i < listContainer->KgetNumChildren(); ++i)
    {
        auto* child = dynamic_cast<KProjectThirdPartyControlComponent*> (listContainer->KgetChild (i));
        if (child != nullptr && child->KgetParameterID().KisSameParameter (&entry->KgetParameterID()))
        {
            listContainer->KremoveChild (child);
            KrefreshTable();
            return true;
        }
    }

    // Reached when the list no longer has an entry for this parameter, although the table still
    // showed one.
    KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kTpeMessageNotFound));
    return false;
}

//==============================================================================
KSM3rdPartyControlEditor::KSM3rdPartyControlEditor (KBaseContainer* container)
    : KListEditor (container, "KSM3rdPartyControlEditor", std::make_unique<KSM3rdPartyControlTable>())
{
    // Both casts must succeed: a bound container of another class, or a list outside a project,
    // leaves the table unbound, and the base is told so by the false passed to
    // kfinishConstruction.
    auto* list = kgetThirdPartyList();
    auto* project = list != nullptr ? dynamic_cast<KProjectContainer*> (list->KgetProjectContainer()) : nullptr;
    if (project != nullptr)
        KgetTable().KsetThirdPartyControlContainer (project, list);
    kfinishConstruction (project != nullptr);
}

KSM3rdPartyControlEditor::~KSM3rdPartyControlEditor() = default;

KProjectThirdPartyControlContainer* KSM3rdPartyControlEditor::kgetThirdPartyList() const
{
    return dynamic_cast<KProjectThirdPartyControlContainer*> (KgetBoundContainer());
}

KBaseContainer* KSM3rdPartyControlEditor::kgetList() const
{
    return kgetThirdPartyList();
}

bool KSM3rdPartyControlEditor::isInterestedInDragSource (const SourceDetails& details)
{
    // The kind test is what entitles itemDropped to cast the untyped payload to an array of views.
    auto* data = kgetAcceptableDrag (details);
    return data != nullptr && data->dragKind == KDragAndDropData::kDragKindComponents;
}

juce::String KSM3rdPartyControlEditor::KmakeEntryName (const juce::String& moduleName, const juce::String& parameterName, int channel)
{
    // Module "Input EQ", parameter "Gain" and channel 0 give "Input_EQ_Gain_1". The cut is made at
    // the end, so an overlong name loses its channel number first.
    auto name = moduleName + "_" + parameterName + "_" + juce::String (channel + 1);
    for (auto c : { '=', '"', ' ' })
        name = name.replaceCharacter (c, '_');
    return name.substring (0, KThirdPartyControlRules::kMaxNameLength);
}

void KSM3rdPartyControlEditor::itemDropped (const SourceDetails& details)
{
    if (! isInterestedInDragSource (details))
        return;

    auto* list = kgetThirdPartyList();
    auto* project = list != nullptr ? dynamic_cast<KProjectContainer*> (list->KgetProjectContainer()) : nullptr;
    auto* views = static_cast<juce::Array<KGUIComponent*>*> (KDragAndDropData::KfromDescription (details.description)->dragPayload);
    if (project == nullptr || views == nullptr)
        return;

    // All early returns lie above this point, so the select-on-add mode switched on here is always
    // switched off again at the end.
    KnotifySelectableDisplayListeners();
    KguiSelectOnAddRequestHandler (true);
    KclearAllSelection();

    // Every refusal is listed: the unsupported controls under one heading, then the other
    // reasons, one line each.
    juce::String unsupported, otherReasons;
    const auto dragged = *views; // deselecting a view may change the dragged list
    for (auto* item : dragged)
    {
        auto* view = dynamic_cast<KGUIDragableComponent*> (item);
        if (view == nullptr)
            continue;

        // Only the control's first parameter ID is used. Controls without one, or with an ID of
        // another class, are passed over without a message.
        auto* control = dynamic_cast<KControlBaseComponent*> (view->KgetDataModel());
        auto* parameter = control != nullptr && control->KgetNumParameterIDs() > 0
                              ? dynamic_cast<KDSPKelvanParameterID*> (control->KgetDSPParameterID (0))
                              : nullptr;
        if (parameter == nullptr)
            continue;

        juce::String reason;
        // Tested before the container is asked, so such a control is listed under the heading and
        // never among the other reasons. The heading is fetched once, for the first of them.
        if (control->KisPembraOnly())
        {
            auto* definition = control->KgetDefinition();
            if (unsupported.isEmpty())
                unsupported = KUtility::KgetLocalizedMessageText (kTpeMessageUnsupported);
            unsupported << "\n\n    - " << (definition != nullptr ? definition->KgetName() : juce::String()) << "\n";
        }
        else if (! list->KcanAddThirdPartyControl (parameter, reason))
        {
            otherReasons << (otherReasons.isEmpty() ? "" : "\n") << reason;
        }
        else if (auto object = std::unique_ptr<KBaseObject> (KBaseObject::KcreateObject (kEntryObjectID, list, nullptr)))
        {
            // The unique_ptr owns the new object until the container takes it, so one of an
            // unexpected class is deleted at the end of this branch.
            if (auto* entry = dynamic_cast<KProjectThirdPartyControlComponent*> (object.get()))
            {
                // The container gives the ID, the order and a unique name.
                entry->KsetComponentID (0);
                entry->KsetDisplayOrder (-1);
                entry->KsetParameterID (*parameter);
                auto* definition = control->KgetParameterDefinition();
                // The display precision comes from the control's parameter definition and falls
                // back to 0 without one.
                entry->KsetPrecision (definition != nullptr ? (int) definition->KgetPrecision() : 0);
                const auto deviceID = parameter->KgetDevicePermID();
                const auto moduleID = parameter->KgetModuleID();
                entry->KsetName (KmakeEntryName (project->KgetDSPModuleName (deviceID, moduleID),
                                                 project->KgetDSPParameterName (deviceID, moduleID, parameter->KgetParameterNumber()),
                                                 parameter->KgetChannel()));
                // Ownership passes to the container only on success; a refused entry is deleted
                // with the unique_ptr.
                if (KdropOrPasteComponentToContainer (entry))
                    object.release();
            }
        }
        // Added and refused controls are both deselected, while items passed over by the continue
        // statements keep their selection.
        view->KrequestDeSelect();
    }

    // Shown after the loop, so one drop raises at most one box. Each unsupported line ends with a
    // line break, which puts the other reasons on a line of their own.
    const auto errorText = unsupported + otherReasons;
    if (errorText.isNotEmpty())
        KUtility::KshowWarningOkCancelBox (errorText + "\n" + KUtility::KgetLocalizedMessageText (kTpeMessageNotAdded));

    KguiSelectOnAddRequestHandler (false);
    KupdateObjectPropertyDisplay (KisEditable());
    KtakeKeyboardFocus();
}
