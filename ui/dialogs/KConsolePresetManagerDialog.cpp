/*
 * Lets the user rename, mute, inspect, copy and delete the presets of a project, one row for each
 * slot. The look of every slot is kept in an array of row states, while a small pool of row
 * components covers only the slots scrolled into view and is filled from that array. An edit goes
 * to the preset container or the project first, then to the row state, then through the
 * copy-button update to the components, and finally flags the project modified. Details and
 * copying open further dialogs, whose results come back through one callback.
 */
#include "ui/dialogs/KConsolePresetManagerDialog.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "ui/dialogs/KConsoleNewPresetDialog.h"
#include "ui/dialogs/KConsolePresetDetailDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KTextExtent.h"

#include <memory>

namespace
{
    // Both the getter and the release work on this one pointer, which is created at first use.
    std::unique_ptr<KConsolePresetManagerDialog>& cachedPresetManagerDialog()
    {
        static std::unique_ptr<KConsolePresetManagerDialog> instance;
        return instance;
    }

    constexpr int kRowLabelRight = 120;
    constexpr int kRowButtonHeight = 17;
    constexpr int kManagerScreenHeight = 5050;
    // Identifiers count from 0, so this is the slot labelled "Preset 71".
    constexpr int kFirstLargePresetID = 70;

    void warnManager (int messageRow)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (messageRow));
    }

    // The heading "Mute During Apply" stands over the toggles (430 to 510 where it fits).
    constexpr int kMuteColumnCentre = 470;

    /** "Preset 1 :" to "Preset 200 :" (a fixed text, the same in every language). */
    juce::String presetLabelText (int row)
    {
        return "Preset " + juce::String (row + 1) + " :";
    }

    // Identifier 4 with the name "Choir" gives "(5) - Choir".
    juce::String presetCaption (int id, const juce::String& name)
    {
        return "(" + juce::String (id + 1) + ") - " + name;
    }
}

KConsolePresetManagerScreen::KRowView::KRowView (const KRowLayout& rowLayout)
    : layout (rowLayout)
{
    label.setJustificationType (juce::Justification::centredRight);
    label.setFont (juce::Font (15.0f));
    label.setInterceptsMouseClicks (false, false);
    nameEditor.setFont (juce::Font (15.0f));
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (KBaseDialog::kEditableFieldColour));
    detailsButton.setButtonText (KUtility::KgetLocalizedText (552));
    copyButton.setButtonText (KUtility::KgetLocalizedText (306));
    deleteButton.setButtonText (KUtility::KgetLocalizedText (89));
    deleteButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffc0cb));
    deleteButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    for (auto* c : std::initializer_list<juce::Component*> { &label, &nameEditor, &muteToggle, &detailsButton, &copyButton, &deleteButton })
        addAndMakeVisible (c);
    // The row itself lets clicks through, but its children still receive them.
    setInterceptsMouseClicks (false, true);
}

void KConsolePresetManagerScreen::KRowView::resized()
{
    label.setBounds (layout.labelLeft, 0, layout.labelWidth, 20);
    nameEditor.setBounds (125, 0, 300, 20);
    muteToggle.setBounds (460, 0, 30, 20);
    detailsButton.setBounds (KRowLayout::kDetailsLeft, 0, layout.detailsWidth, kRowButtonHeight);
    copyButton.setBounds (layout.KgetCopyLeft(), 0, layout.copyWidth, kRowButtonHeight);
    deleteButton.setBounds (layout.KgetDeleteLeft(), 0, layout.deleteWidth, kRowButtonHeight);
}

KConsolePresetManagerScreen::KConsolePresetManagerScreen()
{
    // The label ends where the Part ends it (at 120) and grows to the left for the widest
    // number; each button takes the width of its longest translation.
    const juce::Font rowFont (15.0f);
    // The last row has the widest number, so a width that fits it fits every row. The right edge
    // stays at 120: a width of 100 would put the left edge at 20.
    rowLayout.labelWidth = KTextExtent::KgetLabelWidth (rowFont, { presetLabelText (kNumRows - 1) }, rowLayout.labelWidth);
    rowLayout.labelLeft = kRowLabelRight - rowLayout.labelWidth;
    juce::TextButton probe;
    const auto buttonWidth = [&probe] (int textRow)
    {
        return KTextExtent::KgetTextButtonWidth (probe, kRowButtonHeight, KUtility::KgetLocalizedTextVersions (textRow), 40);
    };
    // The button widths must be final before the first row view is made and before the screen
    // takes its width from the layout.
    rowLayout.detailsWidth = buttonWidth (552);
    rowLayout.copyWidth = buttonWidth (306);
    rowLayout.deleteWidth = buttonWidth (89);

    for (auto* heading : { &nameHeading, &muteHeading })
    {
        heading->setJustificationType (juce::Justification::centred);
        heading->setFont (juce::Font (15.0f));
        heading->setColour (juce::Label::textColourId, juce::Colour (KBaseDialog::kPromptColour));
        addAndMakeVisible (heading);
    }
    nameHeading.setText (KUtility::KgetLocalizedText (304), juce::dontSendNotification);
    muteHeading.setText (KUtility::KgetLocalizedText (305), juce::dontSendNotification);
    // The mute heading stands centred over the column of toggles, as wide as its longest
    // translation; the name heading gives way to it.
    const int muteWidth = KTextExtent::KgetLabelWidth (juce::Font (15.0f), KUtility::KgetLocalizedTextVersions (305), 80);
    // A heading 80 wide starts at 430 and leaves the name heading its full 300. One 120 wide
    // starts at 410, and the name heading shrinks to 285.
    const int muteLeft = kMuteColumnCentre - muteWidth / 2;
    muteHeading.setBounds (muteLeft, 10, muteWidth, 20);
    nameHeading.setBounds (125, 10, juce::jmin (300, muteLeft - 125), 20);
    setSize (rowLayout.KgetScreenWidth(), kManagerScreenHeight);
    // Makes the first row views before any scroll or resize callback arrives; with no presets set
    // yet, they show empty slots.
    KshowRowsInView (0, 400);
}

KConsolePresetManagerScreen::~KConsolePresetManagerScreen()
{
    KUtility::KunregisterModalDialog (this);
    project = nullptr;
    presets = nullptr;
    pendingCopySource = -1;
    // The row views report to this screen, so they are destroyed while it is still whole.
    rowViews.clear();
}

// The range is tested before the cast, since a row of -1 would otherwise turn into identifier
// 65535. False also stands for a missing container.
bool KConsolePresetManagerScreen::presetExists (int row) const
{
    return presets != nullptr && juce::isPositiveAndBelow (row, kNumRows)
        && presets->KgetProjectPresetByID ((juce::uint16) row) != nullptr;
}

// The preset must exist, because it is used without a test. The whole state is reset, including
// the copy flag, so each caller runs KupdateCopyButtons afterwards.
void KConsolePresetManagerScreen::setExistingLook (int row)
{
    auto& state = rows[(size_t) row];
    const auto* preset = presets->KgetProjectPresetByID ((juce::uint16) row);
    state = {};
    state.exists = true;
    state.name = preset->KgetPresetNameText();
    // The preset stores the opposite flag: "no mute" false shows as a ticked toggle.
    state.mute = ! preset->KgetPresetNoMute();
    state.buttonsVisible = state.buttonsEnabled = true;
}

void KConsolePresetManagerScreen::KactivateScreen (KProjectContainer* newProject, KProjectPresetContainer* newPresets)
{
    project = newProject;
    presets = newPresets;
    // Without a container the row states stay as they were, and presetExists refuses every row
    // from here on.
    if (presets == nullptr)
        return;

    for (int row = 0; row < kNumRows; ++row)
    {
        if (presetExists (row))
            setExistingLook (row);
        else
            rows[(size_t) row] = {};
    }
    // Comes last because it needs the existence of all rows, and because it is what brings the new
    // states to the components.
    KupdateCopyButtons();
}

// Copying is offered on existing presets as long as at least one slot is free; when all are used,
// no row can be copied. It also refills every pooled view, so a change to a row state ends with
// this call to become visible.
void KConsolePresetManagerScreen::KupdateCopyButtons()
{
    bool allUsed = true;
    for (const auto& state : rows)
        allUsed = allUsed && state.exists;
    for (auto& state : rows)
        state.copyEnabled = ! allUsed && state.exists;
    for (auto* view : rowViews)
        applyState (*view);
}

void KConsolePresetManagerScreen::markModified()
{
    if (project != nullptr)
        project->KsetModified (true);
}

// Commits a typed name. The checks run in order: valid slot, name not empty, name not used by
// another slot. A failed check warns and leaves the stored preset alone, though the row state may
// already hold the typed text.
void KConsolePresetManagerScreen::KsetPresetName (int row, const juce::String& text)
{
    if (presets == nullptr || ! juce::isPositiveAndBelow (row, kNumRows))
    {
        warnManager (86);
        return;
    }

    // The editor keeps what was typed, accepted or not.
    rows[(size_t) row].name = text;
    if (text.isEmpty())
    {
        warnManager (87);
        return;
    }

    const auto names = presets->KgetPresetNameTable();
    for (int id = 0; id < kNumRows; ++id)
    {
        // The slot's own name is skipped, or committing an unchanged name would count as a
        // duplicate. The comparison is case-sensitive, so "Intro" and "intro" can both exist.
        if (id != row && names[id] == text)
        {
            warnManager (88);
            return;
        }
    }

    if (! presetExists (row))
    {
        // Removed meanwhile: the name makes it again, muted.
        if (presets->KaddProjectPresetData ((juce::uint16) row, text, false))
        {
            setExistingLook (row);
            KupdateCopyButtons();
            markModified();
        }
        return;
    }

    // The row state already holds the new name, so only the components need refreshing.
    if (presets->KmodifyProjectPresetName ((juce::uint16) row, text))
    {
        KupdateCopyButtons();
        markModified();
        return;
    }
    warnManager (86);
}

void KConsolePresetManagerScreen::KsetPresetMute (int row, bool mute)
{
    if (! presetExists (row))
    {
        warnManager (86);
        // The click has already flipped the toggle, so the row is redrawn from its state to put it
        // back.
        refreshRow (row);
        return;
    }

    presets->KgetProjectPresetByID ((juce::uint16) row)->KsetPresetNoMute (! mute);
    rows[(size_t) row].mute = mute;
    KupdateCopyButtons();
    markModified();
}

void KConsolePresetManagerScreen::KshowPresetDetails (int row)
{
    if (project == nullptr)
        return;

    // The screen registers before the launch so that it is in place to receive the result.
    KUtility::KregisterModalDialog (this);
    auto* dialog = KConsolePresetDetailDialog::KgetInstance();
    dialog->KgetScreen().KactivateScreen (project, (juce::uint16) row);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (553), true, true, kDetailCallbackID);
}

void KConsolePresetManagerScreen::KcopyPresetTo (int row)
{
    if (! presetExists (row))
        return;

    // The dialog runs asynchronously and its result carries only the target, so the source must be
    // remembered until the callback.
    pendingCopySource = row;
    KUtility::KregisterModalDialog (this);
    auto* dialog = KConsoleNewPresetDialog::KgetInstance();
    dialog->KactivateDialog (presets, KProjectPresetContainer::kNumPresets,
                             KUtility::KgetLocalizedText (310) + presetCaption (row, presets->KgetPresetName ((juce::uint16) row)));
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (308), true, true, kCopyCallbackID);
}

// Receives the end of both dialogs. The details dialog needs nothing beyond the unregistering; for
// a copy, the result is the identifier of the target slot.
void KConsolePresetManagerScreen::KmodalDialogResultCallback (int callbackID, int result)
{
    KUtility::KunregisterModalDialog (this);
    const int source = pendingCopySource;
    // Cleared at once, so a source serves one callback only.
    pendingCopySource = -1;
    if (callbackID != kCopyCallbackID)
        return;

    // The cast turns a negative result into a large number: -1 becomes 65535, which the range test
    // below rejects with a warning.
    const int target = (int) (juce::uint16) result;
    if (target >= kNumRows || source < 0 || presets == nullptr || target == source)
    {
        warnManager (93);
        return;
    }
    // The copy goes into a preset that already exists; if the target slot is empty there is
    // nothing to fill, and the call ends without a warning.
    if (! presetExists (target))
        return;
    if (project == nullptr || ! project->KcopyProjectPreset ((juce::uint16) source, (juce::uint16) target))
    {
        warnManager (93);
        return;
    }

    // The target's name and mute flag are read again from the container, since the copy may have
    // changed them.
    setExistingLook (target);
    KupdateCopyButtons();
    markModified();
    // Devices that hold only 70 presets cannot take this one.
    if (target >= kFirstLargePresetID)
        warnManager (262);
}

void KConsolePresetManagerScreen::KdeletePreset (int row)
{
    if (! presetExists (row))
    {
        warnManager (86);
        return;
    }

    // The name is read before the removal, while the preset is still there to ask.
    const auto caption = presetCaption (row, presets->KgetPresetName ((juce::uint16) row));
    if (! KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (91) + caption))
        return;

    const bool removed = presets->KremoveProjectPresetData ((juce::uint16) row);
    // The preset leaves the container first and the project second; if the first step fails, the
    // second is not tried.
    if (! removed || project == nullptr || ! project->KremoveProjectPreset ((juce::uint16) row))
    {
        warnManager (92);
        return;
    }

    // The buttons stay in view, greyed, until the next activation.
    auto& state = rows[(size_t) row];
    state = {};
    state.buttonsVisible = true;
    // Freeing a slot can matter to every row: when all were used, the remaining presets can be
    // copied again from now on.
    KupdateCopyButtons();
    markModified();
}

// A hidden view keeps the number of the row it last showed, so the visibility test is needed to
// avoid returning a stale one. Null means that the row is scrolled out of view.
KConsolePresetManagerScreen::KRowView* KConsolePresetManagerScreen::KgetRowView (int row) const
{
    for (auto* view : rowViews)
        if (view->row == row && view->isVisible())
            return view;
    return nullptr;
}

void KConsolePresetManagerScreen::applyState (KRowView& view)
{
    if (! juce::isPositiveAndBelow (view.row, kNumRows))
        return;

    const auto& state = rows[(size_t) view.row];
    view.label.setText (presetLabelText (view.row), juce::dontSendNotification);
    view.label.setColour (juce::Label::textColourId, state.exists ? juce::Colours::black : juce::Colour (kEmptyLabelColour));
    // The text is set only when it differs, which leaves the caret and selection alone while the
    // user types. No change message is sent.
    if (view.nameEditor.getText() != state.name)
        view.nameEditor.setText (state.name, false);
    view.nameEditor.setEnabled (state.exists);
    // Sent without notification, or filling a row would look like a click and change the preset.
    view.muteToggle.setToggleState (state.mute, juce::dontSendNotification);
    view.muteToggle.setEnabled (state.exists);
    for (auto* button : { &view.detailsButton, &view.deleteButton })
    {
        button->setVisible (state.buttonsVisible);
        button->setEnabled (state.buttonsEnabled);
    }
    view.copyButton.setVisible (state.buttonsVisible);
    // Copying needs both flags: an existing preset keeps its other buttons usable when no slot is
    // free.
    view.copyButton.setEnabled (state.buttonsEnabled && state.copyEnabled);
}

void KConsolePresetManagerScreen::refreshRow (int row)
{
    if (auto* view = KgetRowView (row))
        applyState (*view);
}

// Binds the pooled views to the rows in the given strip. If the strip spans rows 30 to 40, eleven
// views are used and view i shows row 30 + i. The pool grows when a taller strip needs more views
// and never shrinks here.
void KConsolePresetManagerScreen::KshowRowsInView (int top, int height)
{
    // Clamping covers a top above the first row, which would give a negative index, and a strip
    // that reaches past the last slot.
    const int first = juce::jlimit (0, kNumRows - 1, (top - kFirstRowTop) / kRowHeight);
    const int last = juce::jlimit (0, kNumRows - 1, (top + height - kFirstRowTop) / kRowHeight);

    for (int i = 0; i <= last - first; ++i)
    {
        if (i >= rowViews.size())
        {
            auto* made = rowViews.add (std::make_unique<KRowView> (rowLayout));
            made->nameEditor.addListener (this);
            for (auto* button : std::initializer_list<juce::Button*> { &made->muteToggle, &made->detailsButton, &made->copyButton, &made->deleteButton })
                button->addListener (this);
            addAndMakeVisible (made);
        }

        auto* view = rowViews.getUnchecked (i);
        const int row = first + i;
        // A name being typed is committed to its own slot before the components move on.
        if (view->row != row && view->nameEditor.hasKeyboardFocus (false))
            view->nameEditor.giveAwayKeyboardFocus();
        view->row = row;
        // Each view sits at its row's fixed place on the full-height screen, so scrolling moves it
        // with the content.
        view->setBounds (0, kFirstRowTop + kRowHeight * row, rowLayout.KgetScreenWidth(), 20);
        view->setVisible (true);
        applyState (*view);
    }
    // Views left over from a taller strip are hidden, which also takes them out of KgetRowView's
    // search.
    for (int i = last - first + 1; i < rowViews.size(); ++i)
        rowViews.getUnchecked (i)->setVisible (false);
}

void KConsolePresetManagerScreen::KscrollWindowResized (KScrollWindow& window)
{
    KshowRowsInView (window.getViewPositionY(), window.getMaximumVisibleHeight());
}

void KConsolePresetManagerScreen::KscrollWindowMoved (KScrollWindow& window, int, int top)
{
    KshowRowsInView (top, window.getMaximumVisibleHeight());
}

// Finds the row through the view that contains the control, because a pooled control serves
// different rows over time. The result -1 is refused by the methods that take a row.
int KConsolePresetManagerScreen::rowOf (const juce::Component* child) const
{
    for (auto* view : rowViews)
        if (view->isParentOf (child))
            return view->row;
    return -1;
}

void KConsolePresetManagerScreen::buttonClicked (juce::Button* button)
{
    const int row = rowOf (button);
    auto* view = KgetRowView (row);
    if (view == nullptr)
        return;

    // The toggle has already changed when the click arrives, so its state is the wanted value.
    if (button == &view->muteToggle)
        KsetPresetMute (row, button->getToggleState());
    else if (button == &view->detailsButton)
        KshowPresetDetails (row);
    else if (button == &view->copyButton)
        KcopyPresetTo (row);
    else if (button == &view->deleteButton)
        KdeletePreset (row);
}

void KConsolePresetManagerScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    KsetPresetName (rowOf (&editor), editor.getText());
    refreshRow (rowOf (&editor));
}

void KConsolePresetManagerScreen::textEditorFocusLost (juce::TextEditor& editor)
{
    KsetPresetName (rowOf (&editor), editor.getText());
}

void KConsolePresetManagerScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));
}

KConsolePresetManagerDialog::KConsolePresetManagerDialog()
    : screen (std::make_unique<KConsolePresetManagerScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    scrollWindow->setViewedComponent (screen.get(), false);
    // Added before the dialog gets its size, so the screen can follow the window's resizing from
    // the start.
    scrollWindow->KaddListener (screen.get());
    addAndMakeVisible (*scrollWindow);
    doneButton.setButtonText (KUtility::KgetLocalizedText (219));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);
    // 20 pixels wider than the screen, whose buttons may have grown for their texts.
    setSize (screen->KgetRowLayout().KgetScreenWidth() + 20, 400);
}

KConsolePresetManagerDialog::~KConsolePresetManagerDialog()
{
    doneButton.removeListener (this);
    // The listener is removed and the view cleared while the screen still exists; the window would
    // otherwise keep pointers to a deleted screen.
    scrollWindow->KremoveListener (screen.get());
    scrollWindow->setViewedComponent (nullptr, false);
    screen.reset();
    scrollWindow.reset();
}

KConsolePresetManagerDialog* KConsolePresetManagerDialog::KgetInstance()
{
    auto& instance = cachedPresetManagerDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsolePresetManagerDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsolePresetManagerDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsolePresetManagerDialog::KreleaseInstance()
{
    cachedPresetManagerDialog().reset();
}

// To be called before the dialog is shown, as it loads the row states. With a null container the
// screen keeps its earlier content.
void KConsolePresetManagerDialog::KactivateDialog (KProjectContainer* newProject, KProjectPresetContainer* newPresets)
{
    project = newProject;
    presets = newPresets;
    if (presets != nullptr)
        screen->KactivateScreen (project, presets);
}

void KConsolePresetManagerDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At a height of 400 the window is 346 high and the button runs from 356 to 386. The screen
    // keeps the width its row layout gave it.
    scrollWindow->setBounds (0, 0, w - 4, h - 54);
    doneButton.setBounds ((w - 70) / 2, h - 44, 70, 30);
}

void KConsolePresetManagerDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsolePresetManagerDialog::buttonClicked (juce::Button* button)
{
    if (button == &doneButton)
        KcloseWithResult (0);
}
