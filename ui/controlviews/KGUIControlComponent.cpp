/*
 * Joins a control in the model to its view on a page and supplies what concrete control views
 * share: covers, popup menu, dialogs, preset copying and drag-and-drop merging. In display mode 0
 * an edit cover lies over the view, while in mode 1 the view is live and gets a blocking cover
 * when its control goes offline. The control pointer is null when the model is not a control or
 * has been destroyed, so the entry points that use it test it first. Menu choices come back
 * through KperformPopupAction, which asks the view's listeners to act or opens a dialog. A dialog
 * that is listened to must be registered before launch, and its answer ends in
 * KmodalDialogResultCallback.
 */
#include "ui/controlviews/KGUIControlComponent.h"

#include "definitions/KParameterDefinition.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/modules/KCompilableComponent.h"
#include "pages/KControlBaseComponent.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/controlviews/KControlViewDialogs.h"

namespace
{
    // Interface text rows.
    constexpr int textRemoveFromPreset = 242;
    constexpr int textSaveToPreset = 247;
    constexpr int textCreatePresetItem = 299;
    constexpr int textNewPresetTitle = 307;
    constexpr int textNewPresetPrompt = 309;
    constexpr int textDetailConfigTitle = 427;
    constexpr int textDetailConfig = 470;
    constexpr int textThirdPartyConfigTitle = 477;
    constexpr int textChangeThirdPartyName = 499;
    constexpr int textRemoveThirdPartyName = 500;
    constexpr int textCreateThirdPartyName = 501;
    constexpr int textNativeControlString = 659;
    constexpr int textNativeControlStringTitle = 660;
    constexpr int textThirdPartyTarget = 833;
    constexpr int textThirdPartyPrecision = 834;

    // Message rows.
    constexpr int messageRemoveNameFailed = 153;
    constexpr int messageTooManyParameters = 358;
    constexpr int messageNothingStoredInPreset = 507;

    constexpr int viewMinimumSize = 10;
    constexpr int viewMaximumWidth = 1030;
    constexpr int viewMaximumHeight = 1000;

    // Half transparent, so that the control stays readable under the tint that paint() lays over
    // it.
    const juce::Colour liveSelectionTint = juce::Colour (255, 165, 0).withAlpha (0.5f);
}

// The cast leaves control null for a null model or one that is not a control. Such a view still
// works as a plain draggable component, but without a listener registration.
KGUIControlComponent::KGUIControlComponent (KComponent* model)
    : KGUIDragableComponent (model), control (dynamic_cast<KControlBaseComponent*> (model))
{
    KsetMinimumSize (viewMinimumSize, viewMinimumSize);
    KsetMaximumSize (viewMaximumWidth, viewMaximumHeight);
    if (control != nullptr)
        control->KaddControlListener (this);
}

KGUIControlComponent::~KGUIControlComponent()
{
    // A dialog still open must not deliver its result to a view that is gone.
    KUtility::KunregisterModalDialog (this);
    // A control that was destroyed before its view has already been cleared by
    // KcomponentDestroyed, so the removal does not touch a dead object.
    if (control != nullptr)
        control->KremoveControlListener (this);
}

void KGUIControlComponent::KcomponentDestroyed (KComponent* component)
{
    // The comparison comes before the base handler, so it does not depend on what that handler
    // does to dataModel.
    if (component != nullptr && component == dataModel)
        control = nullptr;
    KGUIDragableComponent::KcomponentDestroyed (component);
}

juce::Colour KGUIControlComponent::KgetNamedColour (const juce::String& name, juce::Colour fallback)
{
    // An empty name asks for the view's default here, where the canvas would paint nothing.
    return name.isEmpty() ? fallback : KgetColourFromModelName (name, fallback);
}

//==============================================================================
juce::MouseEvent KGUIControlComponent::KasCtrlGesture (const juce::MouseEvent& event)
{
    // A JUCE mouse event cannot be altered in place, so a new one is built field by field.
    // withFlags adds Ctrl to the modifiers already held: a Shift-click becomes a Ctrl+Shift-click.
    return { event.source, event.position, event.mods.withFlags (juce::ModifierKeys::ctrlModifier), event.pressure,
             event.orientation, event.rotation, event.tiltX, event.tiltY, event.eventComponent, event.originalComponent,
             event.eventTime, event.mouseDownPosition, event.mouseDownTime, event.getNumberOfClicks(),
             event.mouseWasDraggedSinceMouseDown() };
}

// Takes a snapshot of the control's limits, step and action value into the view. Either reason for
// a lock is enough to set locked. Without a control the earlier values stay as they were.
void KGUIControlComponent::kobtainControlValues()
{
    if (control == nullptr)
        return;

    effectiveMaximum = control->KgetEffectiveMaximum();
    effectiveMinimum = control->KgetEffectiveMinimum();
    effectiveStep = control->KgetEffectiveStep();
    actionValue = control->KgetActionValue();
    locked = control->KisNonControllable() || control->KisOfflineReadOnly();
}

// The control's values are fetched ahead of the base step, so whatever that step runs already
// finds them. The label height starts at zero and gets its real value in resized().
void KGUIControlComponent::KobjectInitialize()
{
    kobtainControlValues();
    KGUIDragableComponent::KobjectInitialize();
    labelHeight = 0;
    lastShownValue = kNoValueShown;
}

void KGUIControlComponent::KobtainDataFromModel()
{
    kobtainControlValues();
    KGUIDragableComponent::KobtainDataFromModel();
}

// Creates the cover on first use, then attaches it and raises it above its siblings. The caller's
// unique_ptr keeps ownership, so the returned reference is good as long as that member holds the
// cover. The size is set here at creation and afterwards by resized().
KControlSelectThumb& KGUIControlComponent::kshowThumb (std::unique_ptr<KControlSelectThumb>& thumb, int type)
{
    if (thumb == nullptr)
    {
        thumb = std::make_unique<KControlSelectThumb> (type, this);
        thumb->KsetThumbSize (getWidth(), getHeight());
    }
    if (thumb->getParentComponent() != this)
        addChildComponent (*thumb);
    thumb->setVisible (true);
    // False keeps the keyboard focus where it is; showing a cover must not take it from another
    // component.
    thumb->toFront (false);
    return *thumb;
}

// Detaches the cover but does not destroy it, so kshowThumb can attach the same object again. A
// non-null cover pointer therefore does not mean that the cover is on screen.
void KGUIControlComponent::khideThumb (const std::unique_ptr<KControlSelectThumb>& thumb)
{
    if (thumb == nullptr)
        return;
    if (thumb->getParentComponent() == this)
        removeChildComponent (thumb.get());
    thumb->setVisible (false);
}

// Adds the cover that the mode and the control's state call for, then reloads data and bounds. It
// takes no cover away: the blocking one goes in KcontrolOnlineStateChanged, the edit one in
// KsetDisplayMode.
void KGUIControlComponent::KrefreshFromModel()
{
    if (control != nullptr)
    {
        if (displayMode == 1)
        {
            // Blocking needs an online mode other than 0 as well as a disabled control. Offline, a
            // disabled control gets no blocking cover here.
            if (control->KgetOnlineMode() != 0 && (! control->KisEnabled() || control->KisOnlineDisable()))
                kshowThumb (blockingThumb, KControlSelectThumb::kBlocking);
        }
        else if (displayMode == 0)
            kshowThumb (editThumb, KControlSelectThumb::kEdit);
    }
    // This is a virtual call, so a derived view loads its own data here, before the bounds are
    // applied.
    KobtainDataFromModel();
    KapplyBounds();
}

void KGUIControlComponent::KsetDisplayMode (int mode, bool isEditable)
{
    // Also when the mode stays: a view joins its page in the mode it was made in, and takes
    // the editor's cover and the editing flag from here; skipped, a fresh design page's
    // controls took the mouse for their values and kept a flag the page had changed.
    KGUIDragableComponent::KsetDisplayMode (mode, isEditable);
    // Modes other than 0 and 1 leave the edit cover as it is.
    if (mode == 1)
        khideThumb (editThumb);
    else if (mode == 0)
        kshowThumb (editThumb, KControlSelectThumb::kEdit);
    // The qualified name bypasses overrides in derived views: the covers are restacked, but a
    // view's own elements are not made again.
    KGUIControlComponent::KcreateElements();
}

void KGUIControlComponent::KsetSelected (bool isSelected)
{
    // Compared before the base call, since the previous state may be gone after it. The base call
    // itself runs even without a change, but the cover is touched just when the selection flips.
    const bool changed = isSelected != selected;
    KGUIDragableComponent::KsetSelected (isSelected);
    if (! changed)
        return;
    if (isSelected)
        kshowThumb (selectionThumb, KControlSelectThumb::kSelection);
    else
        khideThumb (selectionThumb);
}

void KGUIControlComponent::KsetHighlighted (bool isHighlighted)
{
    // Highlighting belongs to the live mode, and an unchanged flag must not cost a repaint.
    if (displayMode != 1 || isHighlighted == highlighted)
        return;
    highlighted = isHighlighted;
    repaint();
}

// Restores the stacking order of the covers. The selection cover is raised last and so ends on
// top. Raising a cover that khideThumb has detached has no effect, because it has no parent to be
// reordered in.
void KGUIControlComponent::KcreateElements()
{
    if (displayMode == 1 && blockingThumb != nullptr)
        blockingThumb->toFront (false);
    if (displayMode == 0 && editThumb != nullptr)
        editThumb->toFront (false);
    if (selected && selectionThumb != nullptr)
        selectionThumb->toFront (false);
}

// Enabling removes the blocking cover in either mode; disabling shows it and then restacks,
// because kshowThumb has just put it above the others.
void KGUIControlComponent::KcontrolOnlineStateChanged (KControlBaseComponent*, bool enabled)
{
    if (enabled)
    {
        khideThumb (blockingThumb);
        return;
    }
    kshowThumb (blockingThumb, KControlSelectThumb::kBlocking);
    // In edit mode the edit cover stays on top, so that the editor can still select and move
    // a control whose device went away. Only the covers are reordered: a view's own elements
    // stay as they are laid out.
    KGUIControlComponent::KcreateElements();
}

void KGUIControlComponent::KcontrolValueChanged (KControlBaseComponent*)
{
    // A view that is not on screen needs no repaint request, as it is painted when it is shown.
    if (isShowing())
        repaint();
}

//==============================================================================
void KGUIControlComponent::resized()
{
    // Detached covers are resized too, since kshowThumb sets the size just at creation and would
    // otherwise bring one back with the old size. Covers not yet created are null and are skipped.
    for (auto* thumb : { blockingThumb.get(), editThumb.get(), selectionThumb.get() })
        if (thumb != nullptr)
            thumb->KsetThumbSize (getWidth(), getHeight());
    // One and a half times the font size, cut down to whole pixels: a font size of 11 gives 16.5
    // and so a label height of 16.
    if (auto* model = kgetSizableModel())
        labelHeight = (int) (1.5 * model->KgetFontSize());
}

void KGUIControlComponent::paint (juce::Graphics& g)
{
    KGUIDragableComponent::paint (g);
    if (displayMode != 1)
        return;

    // The tint fills the clip region, which is the part being redrawn, so partial repaints add up
    // to a tinted view. The mark below is drawn afterwards and keeps its own colours.
    if (selected)
    {
        g.setColour (liveSelectionTint);
        g.fillRect (g.getClipBounds());
    }
    if (thirdPartyControlMark)
    {
        // A white 8 by 8 frame at (2, 2) with a red dot of 6 pixels filling its inside, which
        // starts one pixel further in.
        g.setColour (juce::Colours::white);
        g.drawRect (2, 2, 8, 8, 1);
        g.setColour (juce::Colour (0xFFFF0000));
        g.fillEllipse (3.0f, 3.0f, 6.0f, 6.0f);
    }
}

//==============================================================================
juce::String KGUIControlComponent::KgetPrecisionText (int precision)
{
    // Each decimal place multiplies the value by ten, so precision 2 means that 1.25 is carried as
    // 125. Outside 0 to 4 the text is empty, and the menu item built from it ends after its colon.
    switch (precision)
    {
        case 0: return "No decimal (value x 1)";
        case 1: return "1 decimal place (value x 10)";
        case 2: return "2 decimal places (value x 100)";
        case 3: return "3 decimal places (value x 1000)";
        case 4: return "4 decimal places (value x 10000)";
        default: return {};
    }
}

// A view does not know its neighbours, so it has the listeners fill one array with the selected
// views. Without a listener that adds something the count is 0, and items that ask for exactly one
// selected view stay away.
int KGUIControlComponent::kcountSelectedInDisplay()
{
    juce::Array<KGUIComponent*> views;
    kcallListeners ([&views] (KGUIComponentListener& l) { l.KguiCollectSelectedComponentsHandler (views); });
    return views.size();
}

// Requires a control; KfillPopupMenu checks that before calling.
void KGUIControlComponent::kaddPresetItems (juce::PopupMenu& menu, KProjectContainer& project)
{
    auto* presets = project.KgetProjectPresetContainer();
    if (presets == nullptr)
        return;

    const int limit = KgetPresetLimit (control->KgetDSPType());
    const auto names = presets->KgetPresetNameTable();
    juce::PopupMenu presetMenu;
    bool freeSlot = false;
    for (int slot = 0; slot < limit; ++slot)
    {
        // An empty name marks a free slot. Slots count from 0 inside but from 1 for the user: slot
        // 4 is shown as "(5) - " and its name, with the ID kPopupFirstPreset + 4, from which
        // KperformPopupAction gets 4 back. The tick shows that the preset already holds this
        // parameter.
        const auto& name = names[slot];
        if (name.isEmpty())
        {
            freeSlot = true;
            continue;
        }
        presetMenu.addItem (kPopupFirstPreset + slot, "(" + juce::String (slot + 1) + ") - " + name, true,
                            control->KisParameterInPreset ((juce::uint16) slot));
    }
    // One creation item stands for all free slots, and it is missing when each slot within the
    // limit has a name.
    if (freeSlot)
    {
        presetMenu.addSeparator();
        presetMenu.addItem (kPopupCreatePreset, KUtility::KgetLocalizedText (textCreatePresetItem));
    }
    menu.addSubMenu (KUtility::KgetLocalizedText (textSaveToPreset), presetMenu);

    // The removal item is shown in any case but greyed out without a current preset or when that
    // preset lacks the parameter. Testing kNoCurrentPreset first keeps that marker from being used
    // as a preset number.
    const auto current = presets->KgetLastOfflinePreset();
    menu.addItem (kPopupRemoveFromPreset, KUtility::KgetLocalizedText (textRemoveFromPreset),
                  current != kNoCurrentPreset && control->KisParameterInPreset (current));
    menu.addSeparator();
}

void KGUIControlComponent::kaddThirdPartyItems (juce::PopupMenu& menu)
{
    // The name items act on a single control, so the menu gets them just for one selected view
    // whose control has exactly one vendor parameter, with processor target 0 and a third-party
    // type. The cast also yields null when there is no first identifier.
    const auto* vendor = dynamic_cast<const KDSPKelvanParameterID*> (control->KgetFirstDSPParameterID());
    if (control->KgetParameterKind() != KControlBaseComponent::kVendorParameter || control->KgetNumParameterIDs() != 1
        || vendor == nullptr || vendor->KgetProcessorTarget() != 0 || ! control->KisThirdPartyType()
        || kcountSelectedInDisplay() != 1)
        return;

    juce::String name;
    if (control->KhasThirdPartyControlName() && control->KgetThirdPartyControlName (name))
    {
        // The closing quote is appended here, so the localized text has to supply the opening one.
        menu.addItem (kPopupChangeThirdPartyName, KUtility::KgetLocalizedText (textChangeThirdPartyName) + name + "\"");
        menu.addItem (kPopupRemoveThirdPartyName, KUtility::KgetLocalizedText (textRemoveThirdPartyName), true);
    }
    else
    {
        menu.addItem (kPopupCreateThirdPartyName, KUtility::KgetLocalizedText (textCreateThirdPartyName));
        menu.addItem (kPopupRemoveThirdPartyName, KUtility::KgetLocalizedText (textRemoveThirdPartyName), false);
    }

    // The two items below are information lines: KperformPopupAction returns on them without doing
    // anything. A missing definition is shown as precision 0, that is "No decimal (value x 1)".
    if (control->KgetDSPType() != 1)
        return;
    const auto* definition = control->KgetParameterDefinition();
    const auto precision = definition != nullptr ? KgetPrecisionText (definition->KgetPrecision()) : KgetPrecisionText (0);
    menu.addItem (kPopupThirdPartyTarget, KUtility::KgetLocalizedText (textThirdPartyTarget) + " : " + vendor->KgetDescription());
    menu.addItem (kPopupThirdPartyPrecision, KUtility::KgetLocalizedText (textThirdPartyPrecision) + " : " + precision);
}

// Chooses the items by mode: live and online offers the native control string, live and offline
// offers presets and third-party names, and the other modes offer the shared edit items if the
// view and its model allow editing. The result is true even when nothing was added.
bool KGUIControlComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    if (displayMode == 1)
    {
        if (control == nullptr)
            return true;

        if (control->KgetOnlineMode() != 0)
        {
            if (control->KgetParameterKind() == KControlBaseComponent::kVendorParameter && control->KgetNumParameterIDs() == 1
                && kcountSelectedInDisplay() == 1)
                menu.addItem (kPopupNativeControlString, KUtility::KgetLocalizedText (textNativeControlString));
            return true;
        }

        // The preset helper takes the project by reference, so a control outside a project must be
        // left out here.
        auto* project = control->KgetModuleProjectContainer();
        if (! control->KisSubscribable() && control->KcanStoreInPreset() && project != nullptr)
            kaddPresetItems (menu, *project);
        kaddThirdPartyItems (menu);
        return true;
    }

    if (editable && (dataModel == nullptr || dataModel->KisEditable()))
    {
        KaddSharedEditItems (menu);
    }
    return true;
}

// Fills one request for the dialog kinds and opens it. The dialog number must be a KDialog value,
// so the -1 from kgetDetailDialog has to be filtered out beforehand. A new preset dialog also
// needs a control, which is dereferenced below. With listen false the view never hears how the
// dialog ended.
bool KGUIControlComponent::klaunchDialog (int dialog, int callbackID, bool listen, bool reads, bool writes)
{
    KControlDialogRequest request;
    request.dialog = (KControlDialogRequest::KDialog) dialog;
    request.control = control;
    request.callbackID = callbackID;
    request.resizable = true;
    request.reads = reads;
    request.writes = writes;

    switch (request.dialog)
    {
        case KControlDialogRequest::kNewPreset:
        {
            auto* project = control->KgetModuleProjectContainer();
            request.presets = project != nullptr ? project->KgetProjectPresetContainer() : nullptr;
            request.presetLimit = KgetPresetLimit (control->KgetDSPType());
            request.prompt = KUtility::KgetLocalizedText (textNewPresetPrompt);
            request.title = KUtility::KgetLocalizedText (textNewPresetTitle);
            request.escapeCloses = true;
            break;
        }
        case KControlDialogRequest::kNativeControlString:
            request.title = KUtility::KgetLocalizedText (textNativeControlStringTitle);
            request.escapeCloses = false;
            break;
        case KControlDialogRequest::kThirdPartyControlConfig:
            request.title = KUtility::KgetLocalizedText (textThirdPartyConfigTitle);
            request.escapeCloses = true;
            break;
        case KControlDialogRequest::kThirdPartyDetailConfig:
        case KControlDialogRequest::kGenericDetailConfig:
            request.title = KUtility::KgetLocalizedText (textDetailConfigTitle);
            request.escapeCloses = true;
            break;
    }

    // Registration comes before the launch, so that an answer arriving during the launch already
    // finds the view registered.
    if (listen)
        KUtility::KregisterModalDialog (this);
    const bool launched = KControlViewDialogs::Klaunch (request);
    // Nothing will answer a dialog that never opened.
    if (! launched && listen)
        KUtility::KunregisterModalDialog (this);
    return launched;
}

// Returns the kind of detail dialog that suits the control's first parameter identifier, or -1 for
// none. The third-party kind is tried first. With forShowing set, the generic kind counts just for
// a super user.
int KGUIControlComponent::kgetDetailDialog (bool thirdPartyOffered, bool forShowing) const
{
    if (control == nullptr)
        return -1;
    auto* first = control->KgetFirstDSPParameterID();
    if (thirdPartyOffered && dynamic_cast<KDSP3rdPartyParameterID*> (first) != nullptr)
        return KControlDialogRequest::kThirdPartyDetailConfig;
    if (dynamic_cast<KDSPGenericParameterID*> (first) != nullptr && control->KgetParameterKind() == KControlBaseComponent::kGenericParameter
        && (! forShowing || KUtility::KgetSystemSettings().superUser))
        return KControlDialogRequest::kGenericDetailConfig;
    return -1;
}

void KGUIControlComponent::kofferDetailConfig (KObjectPropertyList& list, bool thirdPartyOffered)
{
    if (kgetDetailDialog (thirdPartyOffered, true) >= 0)
        list.KsetProperty (kPropertyDetailConfig, false, KUtility::KgetLocalizedText (textDetailConfig));
}

// The third-party and generic dialogs use different callback IDs, though
// KmodalDialogResultCallback treats both alike. The reads and writes flags reach the third-party
// dialog alone; the generic one gets false for both. The result is false when no dialog suits the
// control or the launch failed.
bool KGUIControlComponent::kopenDetailConfig (bool thirdPartyOffered, bool reads, bool writes)
{
    const int dialog = kgetDetailDialog (thirdPartyOffered, false);
    if (dialog < 0)
        return false;
    const bool thirdParty = dialog == KControlDialogRequest::kThirdPartyDetailConfig;
    return klaunchDialog (dialog, thirdParty ? kCallbackDetailConfig : kCallbackDetailConfigOther, true, thirdParty && reads,
                          thirdParty && writes);
}

// The qualified call stops at this class, so a derived view can use this helper inside its own
// KgetPropertyData without calling itself endlessly. The configuration row is added just when the
// list was accepted.
bool KGUIControlComponent::kgetPropertiesWithDetailConfig (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool accepted = KGUIControlComponent::KgetPropertyData (list, editFlag, editableFlag);
    if (accepted)
        kofferDetailConfig (list, true);
    return accepted;
}

// The counterpart for setting: the configuration row carries no value to store, so choosing it
// opens the dialog. Other numbers go to this class's own setter, again by a qualified call that
// avoids recursion from an override.
bool KGUIControlComponent::ksetPropertyOrOpenDetailConfig (int propertyNumber, const juce::var& value, bool reads, bool writes)
{
    if (propertyNumber != kPropertyDetailConfig)
        return KGUIControlComponent::KsetPropertyData (propertyNumber, value);
    return kopenDetailConfig (true, reads, writes);
}

// Actions are tried in a fixed order: shared edit actions, the range of preset IDs, the single
// items, and last the base class.
void KGUIControlComponent::KperformPopupAction (int actionID)
{
    if (KperformSharedPopupAction (actionID))
        return;

    if (actionID >= kPopupFirstPreset && actionID <= kPopupLastPreset)
    {
        const auto preset = (juce::uint16) (actionID - kPopupFirstPreset);
        // The copying is handed to the listeners, which can reach more views than this one. The
        // project is marked as modified after they have run.
        kcallListeners ([preset] (KGUIComponentListener& l) { l.KguiCopyValueToPresetRequestHandler (preset); });
        if (control != nullptr)
            if (auto* project = control->KgetModuleProjectContainer())
                project->KsetModifiedAndNotifyParent (true);
        return;
    }

    switch (actionID)
    {
        case kPopupRemoveFromPreset:
        {
            auto* project = control != nullptr ? control->KgetModuleProjectContainer() : nullptr;
            auto* presets = project != nullptr ? project->KgetProjectPresetContainer() : nullptr;
            if (presets == nullptr)
                return;
            // The current preset is read again, because the menu kept no number for it; between
            // opening and clicking, the check for kNoCurrentPreset may have changed its outcome.
            const auto current = presets->KgetLastOfflinePreset();
            if (current == kNoCurrentPreset)
                return;
            kcallListeners ([current] (KGUIComponentListener& l) { l.KguiRemovePresetRequestHandler (current); });
            project->KsetModifiedAndNotifyParent (true);
            return;
        }
        case kPopupCreateThirdPartyName:
        case kPopupChangeThirdPartyName:
            if (control != nullptr)
                klaunchDialog (KControlDialogRequest::kThirdPartyControlConfig,
                               actionID == kPopupCreateThirdPartyName ? kCallbackCreateThirdPartyName : kCallbackChangeThirdPartyName,
                               true);
            return;
        case kPopupRemoveThirdPartyName:
            // The warning appears only if there was a control and it refused the removal.
            if (control != nullptr && ! control->KremoveThirdPartyControlName())
                KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (messageRemoveNameFailed));
            return;
        case kPopupNativeControlString:
            if (control != nullptr)
                klaunchDialog (KControlDialogRequest::kNativeControlString, kCallbackNativeControlString, false);
            return;
        // Handled here so that these information lines do not fall through to the base class.
        case kPopupThirdPartyTarget:
        case kPopupThirdPartyPrecision:
            return;
        case kPopupCreatePreset:
            // klaunchDialog takes the preset container from the project, hence the project test
            // along with the vendor and offline conditions.
            if (control != nullptr && control->KgetParameterKind() == KControlBaseComponent::kVendorParameter
                && control->KgetOnlineMode() == 0 && control->KgetModuleProjectContainer() != nullptr)
                klaunchDialog (KControlDialogRequest::kNewPreset, kCallbackNewPreset, true);
            return;
        default:
            KGUIDragableComponent::KperformPopupAction (actionID);
            return;
    }
}

// Ends the registration made in klaunchDialog before acting on the result. For a new preset the
// result is the slot number, and values outside 0 to kNumPresets - 1 are dropped. For the detail
// dialogs a result of 0 marks the model as modified. The third-party name dialogs need no further
// step here.
void KGUIControlComponent::KmodalDialogResultCallback (int callbackID, int result)
{
    KUtility::KunregisterModalDialog (this);

    if (callbackID == kCallbackNewPreset && result >= 0 && result < KModulePreset::kNumPresets)
    {
        const auto preset = (juce::uint16) result;
        kcallListeners ([preset] (KGUIComponentListener& l) { l.KguiCopyValueToPresetRequestHandler (preset); });
    }
    else if ((callbackID == kCallbackDetailConfig || callbackID == kCallbackDetailConfigOther) && result == 0 && dataModel != nullptr)
        dataModel->KsetModifiedAndNotifyParent (true);
}

//==============================================================================
bool KGUIControlComponent::KcopyValueToPreset (juce::uint16 presetNumber)
{
    if (control == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, "KGUIControlComponent->KcopyValueToPreset: Invalid data model");
        return false;
    }

    // A control without a vendor parameter or definition has nothing to copy, and that counts as
    // success, unlike in KremovePreset, which returns false for a control of another kind.
    const auto* definition = control->KgetParameterDefinition();
    if (control->KgetParameterKind() != KControlBaseComponent::kVendorParameter || definition == nullptr)
        return true;
    if (definition->KisNoPreset())
    {
        // Such a parameter is never kept in presets: nothing was stored, and the user is told.
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (messageNothingStoredInPreset));
        return false;
    }

    auto* module = control->KgetAttachedModule();
    if (control->KgetOnlineMode() != 0 || module == nullptr)
        return false;

    // A failed parameter does not stop the loop: the remaining ones are still copied, and the
    // result tells whether all of them succeeded. With no identifiers it stays true.
    bool copied = true;
    for (int index = 0; index < control->KgetNumParameterIDs(); ++index)
    {
        auto* identifier = control->KgetDSPParameterID (index);
        if (identifier == nullptr || ! module->KcopyCurrentValueToPreset (presetNumber, identifier->KgetParameterAddress()))
            copied = false;
    }
    return copied;
}

bool KGUIControlComponent::KremovePreset (juce::uint16 presetNumber)
{
    if (control == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, "KGUIControlComponent->KremovePreset: Invalid data model");
        return false;
    }

    auto* module = control->KgetAttachedModule();
    if (control->KgetParameterKind() != KControlBaseComponent::kVendorParameter || control->KgetOnlineMode() != 0
        || module == nullptr)
        return false;

    // As with copying, each identifier is tried even after a failure. The number is unsigned, so
    // the upper bound is the one check it needs before it reaches the module.
    bool removed = true;
    for (int index = 0; index < control->KgetNumParameterIDs(); ++index)
    {
        auto* identifier = control->KgetDSPParameterID (index);
        if (identifier == nullptr || presetNumber >= KModulePreset::kNumPresets
            || ! module->KremovePresetValue (presetNumber, identifier->KgetParameterAddress()))
            removed = false;
    }
    return removed;
}

//==============================================================================
bool KGUIControlComponent::kgetDraggedControls (const KDragAndDropData* data, juce::Array<KGUIControlComponent*>& views)
{
    // The payload is an untyped pointer, and the drag kind is what tells that it points to an
    // array of views. The cast below relies on this test.
    if (data == nullptr || data->dragKind != KDragAndDropData::kDragKindComponents || data->dragPayload == nullptr)
        return false;

    const auto& dragged = *static_cast<const juce::Array<KGUIComponent*>*> (data->dragPayload);
    for (auto* view : dragged)
    {
        auto* controlView = dynamic_cast<KGUIControlComponent*> (view);
        // One dragged item that is not a control view, or has lost its control, rejects the whole
        // drag. The array may then be partly filled, so callers must use it just after a true
        // result. An empty drag is also rejected.
        if (controlView == nullptr || controlView->KgetControl() == nullptr)
            return false;
        views.add (controlView);
    }
    return ! views.isEmpty();
}

bool KGUIControlComponent::KcanAcceptDrop (const KDragAndDropData* data)
{
    juce::Array<KGUIControlComponent*> views;
    if (control == nullptr || control->KisNonControllable() || ! kgetDraggedControls (data, views))
        return false;

    // Each dragged control has to match this one's DSP parameter; a single mismatch refuses the
    // drop.
    for (auto* view : views)
        if (! control->KisSameDSPParameter (*view->KgetControl()))
            return false;
    return true;
}

bool KGUIControlComponent::KdropControls (const KDragAndDropData* data)
{
    juce::Array<KGUIControlComponent*> views;
    if (control == nullptr || ! kgetDraggedControls (data, views))
        return false;

    // Parameters are merged view by view, with the limit tested before each merge. What was merged
    // before the limit or a failed merge stays merged. Reaching the limit warns the user and
    // returns true, so the drop counts as handled, but the selection requests below are skipped.
    for (auto* view : views)
    {
        if (control->KgetNumParameterIDs() >= kMaxParameterIDs)
        {
            KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (messageTooManyParameters));
            return true;
        }
        if (! control->KmergeDSPParameterIDs (*view->KgetControl()))
            return false;
    }

    // The editor selects the control that took the parameters and its inspector shows them.
    kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentSelectRequestHandler (this); });
    kcallListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangedHandler(); });
    return true;
}

// The covers lie over the view and pass drops on to it here. For a query the result is the answer
// whether the drop fits; for a merge it is false in every case, and the effect lies in the merged
// parameters.
bool KGUIControlComponent::KhandleThumbDrop (int code, const KDragAndDropData* data)
{
    if (code == kThumbDropQuery)
        return KcanAcceptDrop (data);
    if (code != kThumbDropMerge)
        return false;

    juce::Array<KGUIControlComponent*> views;
    // The conditions run from left to right: the drop is checked again, then merged, and then the
    // dragged views are collected so that they can be deselected. A refused drop leaves their
    // selection alone.
    if (KcanAcceptDrop (data) && KdropControls (data) && kgetDraggedControls (data, views))
        for (auto* view : views)
            view->KrequestDeSelect();
    return false;
}
