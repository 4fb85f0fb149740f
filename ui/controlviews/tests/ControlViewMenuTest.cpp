/*
 * Builds control views over a small project and checks what their popup menus offer, what each
 * action triggers and how dropped controls are merged. A control is made first, then usually
 * attached to a module, then wrapped in a view whose mode number is 0 for editing and 1 for live;
 * the menu is filled from that state each time it is asked for. Results are read from the
 * fixture's recorders: display holds the requests sent to the editor, launches the dialogs asked
 * for, answerer the messages shown to the user, and log the error text. Since these recorders
 * accumulate, a test clears them or the project's modified flag just before the step it wants to
 * judge.
 */
#include "foundation/KLocalizedText.h"
#include "model/modules/KModulePreset.h"
#include "project/KProjectPresetContainer.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"
#include "ui/widgets/KModalDialogResultListener.h"

namespace
{
    using ControlViewMenu = KControlViewsTest::KControlViewWorld;
    using KControlViewsTest::kInput;
    using KControlViewsTest::kLevel;
    using KControlViewsTest::kMute;

    /** Every item of the menu and its submenus (a submenu's own entry, ID 0, before its items)
        as "id text" with " (off)" when disabled and
        " (ticked)" when ticked; separators as "-". */
    juce::StringArray menuLines (juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        // The flag true makes the iterator descend into submenus, so their items land in the same
        // flat list and a single comparison covers the order of the whole menu.
        juce::PopupMenu::MenuItemIterator items (menu, true);
        while (items.next())
        {
            const auto& item = items.getItem();
            if (item.isSeparator)
            {
                // A separator gets no ID in front, so that itemIDsOf later yields "-" for it and
                // separators can be compared along with the IDs.
                lines.add ("-");
                continue;
            }
            juce::String line = juce::String (item.itemID) + " " + item.text;
            if (! item.isEnabled)
                line << " (off)";
            if (item.isTicked)
                line << " (ticked)";
            lines.add (line);
        }
        return lines;
    }

    juce::StringArray menuOf (KGUIControlComponent& view)
    {
        juce::PopupMenu menu;
        // The result says that the fill was handled, not that there are items: views with an empty
        // menu pass here too. It is an EXPECT because gtest's ASSERT macros return without a value
        // and cannot be used in a function that returns one.
        EXPECT_TRUE (view.KfillPopupMenu (menu));
        return menuLines (menu);
    }

    /** A control whose model may be made not editable, as a file can say. */
    class MenuNonEditableControl : public KControlBaseComponent
    {
    public:
        using KComponent::KsetNonEditable;
    };

    // Cuts each line at its first space, so "205 (6) - Scene 6" becomes "205". A line without a
    // space, such as "-", comes back whole.
    juce::StringArray itemIDsOf (const juce::StringArray& lines)
    {
        juce::StringArray ids;
        for (const auto& line : lines)
            ids.add (line.upToFirstOccurrenceOf (" ", false, false));
        return ids;
    }
}

// An item's ID is 200 plus the slot, and its text shows the slot counted from one: slot 5 is "205
// (6)". The value type sets how many slots are listed, so the same five presets give a shorter
// menu for type 0.
TEST_F (ControlViewMenu, PresetSubmenuListsNamedSlotsUpToTheValueTypesLimit)
{
    auto* module = KbuildProjectModule();
    auto* presets = project.KgetProjectPresetContainer();
    ASSERT_NE (nullptr, presets);
    // The slots lie on both sides of the first limit: 69 is the last one type 0 lists (ID 269),
    // while 70 and 150 (IDs 270 and 350) appear only for type 1.
    for (const int slot : { 0, 5, 69, 70, 150 })
        ASSERT_TRUE (presets->KaddProjectPresetData ((juce::uint16) slot, "Scene " + juce::String (slot + 1), false));

    const struct
    {
        const char* name;
        int dspType;
        // The expected IDs in menu order, separators included; the leading 0 is the submenu's own
        // entry.
        const char* ids;
    } cases[] = {
        { "value type 0 stops at 70", KDSPKelvanParameterID::kDSPTypeNumeric, "0 200 205 269 - 401 95 -" },
        { "value type 1 goes to 200", KDSPKelvanParameterID::kDSPTypeTargetPath, "0 200 205 269 270 350 - 401 95 -" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both are made afresh for each case, because the value type is given when the control is
        // made. The view is declared after its control and so is destroyed before it.
        auto control = KmakeControl (kLevel, 0, c.dspType);
        control->KattachToModule (module);
        auto view = KmakeView (*control, 1);
        const auto lines = menuOf (*view);
        // The IDs alone are compared, which pins order and completeness; the full lines are
        // printed if that fails.
        EXPECT_EQ (juce::String (c.ids), itemIDsOf (lines).joinIntoString (" ")) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines.contains ("205 (6) - Scene 6"));
        EXPECT_TRUE (lines.contains ("401 Create New Preset ..."));
        EXPECT_EQ ("0 Save Module Parameters to Preset ...", lines[0]) << "the submenu";
    }
}

// The entry stays in the menu in all three states below and only its "(off)" suffix changes, so
// the checks compare the whole line and not just the ID.
TEST_F (ControlViewMenu, RemoveFromCurrentPresetNeedsACurrentPresetHoldingTheControl)
{
    auto* module = KbuildProjectModule();
    auto* presets = project.KgetProjectPresetContainer();
    ASSERT_TRUE (presets->KaddProjectPresetData (5, "Evening", false));
    auto control = KmakeControl (kLevel);
    control->KattachToModule (module);
    auto view = KmakeView (*control, 1);

    // Refills the menu on each call, so it shows the preset state of that moment. The space after
    // 95 keeps longer IDs beginning with the same digits from matching, and a missing entry gives
    // an empty string, which fails the comparisons below.
    const auto removeItem = [&] {
        for (const auto& line : menuOf (*view))
            if (line.startsWith ("95 "))
                return line;
        return juce::String();
    };

    presets->KsetLastOfflinePreset (KGUIControlComponent::kNoCurrentPreset);
    EXPECT_EQ ("95 Remove from Current Preset (off)", removeItem()) << "no current preset";
    // Slot 5 exists in the project and is now current, yet the entry stays disabled, since nothing
    // of this control has been stored in it.
    presets->KsetLastOfflinePreset (5);
    EXPECT_EQ ("95 Remove from Current Preset (off)", removeItem()) << "the control is not in it";

    ASSERT_TRUE (control->KupdateNetworkDSPValue (640));
    // Copying the value is what puts the control into preset 5; no other state changes between the
    // disabled and the enabled check apart from the value itself.
    ASSERT_TRUE (view->KcopyValueToPreset (5));
    EXPECT_EQ ("95 Remove from Current Preset", removeItem());
    // By now slot 5 is both the current preset and one that holds the control, and its item
    // carries the tick.
    EXPECT_TRUE (menuOf (*view).contains ("205 (6) - Evening (ticked)"));

    // The entry asks the editor to remove the current preset and marks the project modified.
    project.KsetModifiedWithChildren (false);
    // The modified flag was cleared just before, so it can only have been set by this action. The
    // 5 in the recorded request is the current preset set above, as the action ID itself names no
    // slot.
    view->KperformPopupAction (KGUIControlComponent::kPopupRemoveFromPreset);
    EXPECT_TRUE (display.calls.contains ("removePreset 5")) << display.joined();
    EXPECT_TRUE (project.KisModified());
}

// With slots 0 to 69 filled, a type 0 control has nowhere to put a new preset, so the create entry
// is left out altogether and not merely disabled.
TEST_F (ControlViewMenu, EveryFreeSlotTakenLeavesNoCreateEntry)
{
    auto* module = KbuildProjectModule();
    auto* presets = project.KgetProjectPresetContainer();
    for (int slot = 0; slot < KGUIControlComponent::kPresetLimitType0; ++slot)
        ASSERT_TRUE (presets->KaddProjectPresetData ((juce::uint16) slot, "P" + juce::String (slot), false));

    auto control = KmakeControl (kLevel);
    control->KattachToModule (module);
    auto view = KmakeView (*control, 1);
    const auto ids = itemIDsOf (menuOf (*view));
    EXPECT_TRUE (ids.contains ("269"));
    // The last filled slot is 69, ID 269; an ID of 270 would mean the list ran one past the limit.
    EXPECT_FALSE (ids.contains ("270"));
    EXPECT_FALSE (ids.contains ("401")) << "every slot up to 70 is named";

    // Value type 1 still has free slots above 70.
    auto wide = KmakeControl (kLevel, 0, KDSPKelvanParameterID::kDSPTypeTargetPath);
    wide->KattachToModule (module);
    // The third argument names the view in the recorded calls; it differs from the first view's
    // because both exist at once.
    auto wideView = KmakeView (*wide, 1, "v2");
    EXPECT_TRUE (itemIDsOf (menuOf (*wideView)).contains ("401"));
}

// Goes through the states that choose the menu's contents: live without a module, live with a
// module, and edit mode. The selection is never emptied on the way, so later steps count the views
// that earlier ones added.
TEST_F (ControlViewMenu, MenusFollowModeKindSelectionAndEditing)
{
    auto* module = KbuildProjectModule();

    // Live and online: the native control string, only with exactly one selected view.
    auto online = KmakeControl (kLevel);
    // This control is attached to no module, which is what makes the live view an online one here.
    auto onlineView = KmakeView (*online, 1);
    EXPECT_TRUE (menuOf (*onlineView).isEmpty());
    // The same view gave an empty menu a moment ago; the selection count is the only thing that
    // changes.
    display.selection.add (onlineView.get());
    EXPECT_EQ (juce::StringArray ("99 Display Native Control String ..."), menuOf (*onlineView));

    // Live in offline edit mode: a NO_PRESET parameter has no preset items; a THIRD_TYPE one
    // offers its 3rd-party name, and with value type 1 the target and precision.
    auto mute = KmakeControl (kMute);
    mute->KattachToModule (module);
    auto muteView = KmakeView (*mute, 1, "v2");
    EXPECT_TRUE (menuOf (*muteView).isEmpty());

    auto input = KmakeControl (kInput, 0, KDSPKelvanParameterID::kDSPTypeTargetPath);
    // Attaching the module turns the live view into the offline case, whose items are about the
    // module's presets and third-party data.
    input->KattachToModule (module);
    auto inputView = KmakeView (*input, 1, "v3");
    auto lines = menuOf (*inputView);
    EXPECT_TRUE (lines.contains ("96 Create 3rd Party Control Object Name")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("98 Remove 3rd Party Control Object Name (off)"));
    EXPECT_TRUE (lines.contains ("100 Pembra 3rd Party Control Target String : Main Level"));
    EXPECT_TRUE (lines.contains ("101 Pembra 3rd Party Control Value Precision : 1 decimal place (value x 10)"));
    // The online view added earlier is still selected, so this makes two. The item depends on the
    // number of selected views, as neither of them is the view whose menu is opened.
    display.selection.add (muteView.get());
    EXPECT_FALSE (itemIDsOf (menuOf (*inputView)).contains ("96")) << "two views selected";

    // Edit mode: the edit items, unless editing is not allowed or the control is not editable.
    auto edited = KmakeControl (kLevel);
    auto editView = KmakeView (*edited, 0, "v4");
    // (The menu drops a separator that would lead it.)
    EXPECT_EQ (juce::StringArray ({ "41 Copy", "40 Delete", "-", "42 Move to Top", "43 Move to Back" }), menuOf (*editView));
    // The second argument says whether editing is allowed. With false the menu is empty although
    // the control itself has not changed.
    editView->KsetDisplayMode (2, false);
    EXPECT_TRUE (menuOf (*editView).isEmpty()) << "editing not allowed";
    MenuNonEditableControl fixed;
    // The control is built by hand and not through KmakeControl, so it has to be initialised
    // before its flag is set and a view is made for it.
    fixed.KobjectInitialize();
    fixed.KsetNonEditable (true);
    auto fixedView = KmakeView (fixed, 0, "v5");
    EXPECT_TRUE (menuOf (*fixedView).isEmpty()) << "the control is not editable";
    // Puts the view back into edit mode with editing allowed before its edit actions are tried.
    editView->KsetDisplayMode (0, true);

    // The edit items are requests to the display.
    display.calls.clear();
    // The IDs are sent in the order of the menu, and the recorder must show one request for each
    // in that same order.
    for (const int item : { 41, 40, 42, 43 })
        editView->KperformPopupAction (item);
    EXPECT_EQ ("copy, delete, toFront, toBack", display.joined());
    // No item uses 402. The log message names KGUIComponent, the base class, which is where an ID
    // that the control view does not take ends up.
    editView->KperformPopupAction (402);
    EXPECT_TRUE (log.Kcontains ("KGUIComponent->KperformPopupAction : Invalid Popup menu action ID=402"));
}

// Follows the actions from the menu ID to the request, and for dialogs on to the result. A dialog
// is split in two: launching registers the view as listener, and the later dispatch with the
// matching callback number completes the action.
TEST_F (ControlViewMenu, PresetActionsAndDialogsReachTheEditorAndTheLaunchOperations)
{
    auto* module = KbuildProjectModule();
    auto control = KmakeControl (kLevel);
    control->KattachToModule (module);
    auto view = KmakeView (*control, 1);

    project.KsetModifiedWithChildren (false);
    // An ID in the preset range is turned back into a slot by subtracting 200, so 212 asks for a
    // copy to slot 12.
    view->KperformPopupAction (200 + 12);
    EXPECT_TRUE (display.calls.contains ("copyToPreset 12")) << display.joined();
    EXPECT_TRUE (project.KisModified());

    // A new preset: the view waits for the dialog's result, which copies into the new slot.
    view->KperformPopupAction (KGUIControlComponent::kPopupCreatePreset);
    ASSERT_EQ (1, launches.requests.size());
    // The launch carries all the dialog needs: the callback number its result will come back with,
    // and the slot limit of the control's value type, here 70 for type 0.
    EXPECT_EQ ("newPreset cb=1 limit=70 title=Create New Preset prompt=Create a New Preset for the Project escape=1 resizable=1",
               launches.requests[0]);
    EXPECT_EQ (project.KgetProjectPresetContainer(), launches.lastPresets);
    EXPECT_TRUE (KUtility::KisModalDialogRegistered (view.get()));
    display.calls.clear();
    // Stands in for the user confirming the dialog with slot 7. The copy request is cleared of
    // earlier calls first, so "copyToPreset 7" must come from this result alone.
    KUtility::KdispatchModalDialogResult (KGUIControlComponent::kCallbackNewPreset, 7);
    EXPECT_EQ ("copyToPreset 7", display.joined());
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (view.get())) << "unregistered at the start of its result";

    // A dismissed new-preset dialog (-1) copies nothing.
    view->KperformPopupAction (KGUIControlComponent::kPopupCreatePreset);
    // Cleared after the launch and before the result, so an empty list means that the dismissal
    // asked for nothing.
    display.calls.clear();
    KUtility::KdispatchModalDialogResult (KGUIControlComponent::kCallbackNewPreset, -1);
    EXPECT_TRUE (display.calls.isEmpty());

    // The 3rd-party configuration and the native control string.
    launches.requests.clear();
    view->KperformPopupAction (KGUIControlComponent::kPopupCreateThirdPartyName);
    view->KperformPopupAction (KGUIControlComponent::kPopupChangeThirdPartyName);
    EXPECT_TRUE (KUtility::KisModalDialogRegistered (view.get()));
    // Ends the wait started by the change dialog, so that the check after the native string action
    // shows whether that action registers the view again; it does not.
    KUtility::KdispatchModalDialogResult (KGUIControlComponent::kCallbackChangeThirdPartyName, 0);
    view->KperformPopupAction (KGUIControlComponent::kPopupNativeControlString);
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (view.get()));
    EXPECT_EQ (juce::StringArray ({ "thirdParty cb=2 limit=0 title=3rd Party Control Configuration prompt= escape=1 resizable=1",
                                    "thirdParty cb=3 limit=0 title=3rd Party Control Configuration prompt= escape=1 resizable=1",
                                    "nativeString cb=6 limit=0 title=Control Object Native Control String prompt= escape=0 resizable=1" }),
               launches.requests);
    // The dialogs work on the view's own control, which the launcher receives as a pointer and not
    // as a copy.
    EXPECT_EQ (control.get(), launches.lastControl);

    // A failed removal of the 3rd-party name shows the warning.
    view->KperformPopupAction (KGUIControlComponent::kPopupRemoveThirdPartyName);
    // Exactly one message in the whole test: none of the launches, results and dismissals before
    // it showed one.
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (153), answerer.KgetRequests()[0].message);
}

TEST_F (ControlViewMenu, WithoutALaunchOperationTheViewWaitsForNothing)
{
    auto* module = KbuildProjectModule();
    auto control = KmakeControl (kLevel);
    control->KattachToModule (module);
    auto view = KmakeView (*control, 1);

    // An empty launcher replaces the installed one, and the previous one is returned so it can be
    // put back.
    const auto launcher = KControlViewDialogs::KsetLauncher ({});
    view->KperformPopupAction (KGUIControlComponent::kPopupCreatePreset);
    EXPECT_TRUE (log.Kcontains ("KControlViewDialogs->Klaunch: No dialog launcher installed"));
    // Without a dialog no result would ever arrive, so a view left registered here would go on
    // listening for nothing.
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (view.get()));
    // The launcher is set through a static call and outlives this test, so it must be restored.
    // The checks above are EXPECTs, which let a failing test still reach this line.
    KControlViewDialogs::KsetLauncher (launcher);
}

TEST_F (ControlViewMenu, ADialogClosedAfterItsViewWasDeletedCallsNothing)
{
    auto* module = KbuildProjectModule();
    auto control = KmakeControl (kLevel);
    control->KattachToModule (module);
    auto view = KmakeView (*control, 1);
    view->KperformPopupAction (KGUIControlComponent::kPopupCreatePreset);
    // Confirms that the view is really listening; otherwise the zero after its deletion would
    // prove nothing.
    ASSERT_EQ (1, KUtility::KgetNumModalDialogResultListeners());

    // Deleting the view must take it off the listener list, or the dispatch below would call into
    // a destroyed object.
    view.reset();
    EXPECT_EQ (0, KUtility::KgetNumModalDialogResultListeners());
    display.calls.clear();
    KUtility::KdispatchModalDialogResult (KGUIControlComponent::kCallbackNewPreset, 3);
    EXPECT_TRUE (display.calls.isEmpty());

    // The control outlives its view and no longer calls it.
    EXPECT_TRUE (control->KupdateNetworkDSPValue (100));
}

// Both calls report whether something was really stored or removed, and the false cases matter as
// much: a bad slot, an empty preset, a parameter kept out of presets, a view without a module and
// one without a control.
TEST_F (ControlViewMenu, PresetCopiesStoreTheModulesValuesOrSayWhyNot)
{
    auto* module = KbuildProjectModule();
    auto level = KmakeControl (kLevel);
    // A second parameter is added, and the key set rebuilt, before the control is attached, so the
    // copy has two parameters to store and not one.
    level->KappendDSPParameterID (KControlViewsTest::KmakeViewIdentifier (kLevel, 1));
    level->KrebuildParameterKeySet();
    level->KattachToModule (module);
    auto view = KmakeView (*level, 1);
    ASSERT_TRUE (level->KupdateNetworkDSPValue (420));

    EXPECT_TRUE (view->KcopyValueToPreset (4));
    for (int index = 0; index < 2; ++index)
    {
        juce::var stored;
        // An ASSERT, because the next line dereferences the preset.
        ASSERT_NE (nullptr, module->KgetPreset (4));
        EXPECT_TRUE (module->KgetPreset (4)->KgetValue (level->KgetDSPParameterID (index)->KgetParameterAddress(), stored));
        // The control's one value, 420, is stored under the address of each of its two parameters.
        EXPECT_EQ (420, (int) stored);
    }
    EXPECT_FALSE (view->KcopyValueToPreset (200)) << "no slot 200: nothing stored is no success";
    EXPECT_FALSE (module->KhasPreset (200));

    // Removes both stored parameters at once. As nothing else is in preset 4 it disappears, which
    // is why the same call returns false the second time.
    EXPECT_TRUE (view->KremovePreset (4));
    EXPECT_FALSE (module->KhasPreset (4)) << "the preset left empty is deleted";
    EXPECT_FALSE (view->KremovePreset (4));
    EXPECT_FALSE (view->KremovePreset (250));

    // A parameter that presets never hold: nothing stored, and the user is told so.
    auto mute = KmakeControl (kMute);
    mute->KattachToModule (module);
    auto muteView = KmakeView (*mute, 1, "v2");
    EXPECT_FALSE (muteView->KcopyValueToPreset (4));
    EXPECT_FALSE (module->KhasPreset (4));
    // The single message is the one for this copy. The earlier failures, the copy to slot 200 and
    // the repeated removals, returned false without telling the user.
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (KDialogKind::information, answerer.KgetRequests()[0].kind);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (507), answerer.KgetRequests()[0].message);
    EXPECT_TRUE (answerer.KgetRequests()[0].message.contains ("Nothing was stored"));

    // Online there is no module to copy from.
    auto online = KmakeControl (kLevel);
    auto onlineView = KmakeView (*online, 1, "v3");
    EXPECT_FALSE (onlineView->KcopyValueToPreset (4));
    EXPECT_FALSE (onlineView->KremovePreset (4));

    // A view of a model that is no control.
    KGUIControlComponent plain (nullptr);
    EXPECT_FALSE (plain.KcopyValueToPreset (4));
    EXPECT_FALSE (plain.KremovePreset (4));
    EXPECT_TRUE (log.Kcontains ("KGUIControlComponent->KcopyValueToPreset: Invalid data model"));
    EXPECT_TRUE (log.Kcontains ("KGUIControlComponent->KremovePreset: Invalid data model"));
    juce::PopupMenu menu;
    plain.KsetDisplayMode (1, false);
    EXPECT_TRUE (plain.KfillPopupMenu (menu));
    EXPECT_EQ (0, menu.getNumItems());
}

// Drops go through the edit cover, which first says whether it is interested and lights up, then
// takes the drop. Merging appends the dragged control's parameter IDs to the target, so
// KgetNumParameterIDs shows what a drop really did.
TEST_F (ControlViewMenu, DropsMergeControlsOfTheSameParameterUpToThirtyTwo)
{
    auto target = KmakeControl (kLevel);
    target->KattachToModule (nullptr);
    auto targetView = KmakeView (*target, 0);

    // The same parameter on channel 3: a different identifier from the target's, yet still one
    // that may be merged.
    auto sameParameter = KmakeControl (kLevel, 3);
    sameParameter->KattachToModule (nullptr);
    auto sameView = KmakeView (*sameParameter, 0, "v2");
    auto otherParameter = KmakeControl (kInput);
    otherParameter->KattachToModule (nullptr);
    auto otherView = KmakeView (*otherParameter, 0, "v3");
    KControlBaseComponent unbound;
    unbound.KobjectInitialize();
    auto unboundView = KmakeView (unbound, 0, "v4");

    // The payload is given the address of the caller's array, so the arrays below are named locals
    // that last through the calls using them.
    const auto dragOf = [] (juce::Array<KGUIComponent*>& dragged) {
        return KDragAndDropData::Ptr (new KDragAndDropData (KDragAndDropData::kDragKindComponents, &dragged));
    };
    const auto sourceOf = [] (const KDragAndDropData::Ptr& data) {
        // The var holds a counted reference to the payload, so the drag data stays alive as long
        // as the source details do.
        return juce::DragAndDropTarget::SourceDetails (juce::var (data.get()), nullptr, { 5, 5 });
    };
    auto* cover = targetView->KgetEditThumb();
    ASSERT_NE (nullptr, cover);

    // Refused: another parameter, or another kind of payload; no highlight.
    juce::Array<KGUIComponent*> other { otherView.get() };
    EXPECT_FALSE (cover->isInterestedInDragSource (sourceOf (dragOf (other))));
    EXPECT_FALSE (cover->KisDropHighlighted());
    const KDragAndDropData::Ptr points (new KDragAndDropData (KDragAndDropData::kDragKindIOPoints, &other));
    EXPECT_FALSE (cover->isInterestedInDragSource (sourceOf (points)));
    // A drop is sent even though interest was refused; the cover has to check again by itself, and
    // the target keeps its one parameter.
    cover->itemDropped (sourceOf (dragOf (other)));
    EXPECT_EQ (1, target->KgetNumParameterIDs());

    // Accepted: an unbound control (nothing to merge) and one of the same parameter.
    juce::Array<KGUIComponent*> none { unboundView.get() };
    // Accepting and merging are separate answers: a control without parameters may be dropped, but
    // the drop returns false because the target gains nothing.
    EXPECT_TRUE (targetView->KcanAcceptDrop (dragOf (none).get()));
    EXPECT_FALSE (targetView->KdropControls (dragOf (none).get())) << "it adds nothing";

    juce::Array<KGUIComponent*> same { sameView.get() };
    EXPECT_TRUE (cover->isInterestedInDragSource (sourceOf (dragOf (same))));
    EXPECT_TRUE (cover->KisDropHighlighted());
    EXPECT_EQ (juce::Colour (0, 128, 0).withAlpha (0.7f), KControlSelectThumb::KgetFillColour (KControlSelectThumb::kEdit, true));
    cover->itemDragExit (sourceOf (dragOf (same)));
    EXPECT_FALSE (cover->KisDropHighlighted());

    display.calls.clear();
    // Asking for interest lights the cover up again, so the check after the drop shows that
    // itemDropped also clears the highlight, and not only itemDragExit.
    cover->isInterestedInDragSource (sourceOf (dragOf (same)));
    cover->itemDropped (sourceOf (dragOf (same)));
    // One parameter of its own plus the one dropped. The target's view is selected and the dragged
    // view deselected.
    EXPECT_EQ (2, target->KgetNumParameterIDs());
    EXPECT_EQ ("select v1, selectionChanged, deselect v2", display.joined());
    EXPECT_FALSE (cover->KisDropHighlighted());

    // A locked control takes nothing.
    target->KsetNonControllable (true);
    EXPECT_FALSE (targetView->KcanAcceptDrop (dragOf (same).get()));
    target->KsetNonControllable (false);

    // At 32 parameters the next drop shows the warning and merges nothing.
    for (juce::uint8 channel = 4; target->KgetNumParameterIDs() < KGUIControlComponent::kMaxParameterIDs; ++channel)
        target->KappendDSPParameterID (KControlViewsTest::KmakeViewIdentifier (kLevel, channel));
    auto more = KmakeControl (kLevel, 60);
    more->KattachToModule (nullptr);
    auto moreView = KmakeView (*more, 0, "v5");
    juce::Array<KGUIComponent*> extra { moreView.get() };
    display.calls.clear();
    // Calls the view's handler directly, without the cover. It returns false and the count stays
    // at the limit, yet the dragged view is still deselected.
    EXPECT_FALSE (targetView->KhandleThumbDrop (KGUIControlComponent::kThumbDropMerge, dragOf (extra).get()));
    EXPECT_EQ (KGUIControlComponent::kMaxParameterIDs, target->KgetNumParameterIDs());
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (358), answerer.KgetRequests()[0].message);
    EXPECT_EQ ("deselect v5", display.joined()) << "the drop was taken, with nothing merged";
}
