/*
 * Ties an on-screen canvas item to one model object and passes the user's edit requests on to the
 * registered displays. Construction enters the view in two lists of the model: a change makes the
 * view read the model again and apply its bounds, and the model's destruction clears the link, so
 * code that uses the model tests dataModel for null first. Requests travel the other way, through
 * kcallListeners, and KremoveGUIComponentListener corrects the positions of walks still in
 * progress. Several virtual operations are empty here, so that a view kind overrides just those it
 * needs.
 */
#include "ui/canvas/KGUIComponent.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"

#include <algorithm>

KGUIComponent::KGUIComponent (KComponent* model) : dataModel (model)
{
    if (dataModel != nullptr)
    {
        if (! dataModel->KgetComponentDestroyedListeners().Kcontains (this))
            dataModel->KaddComponentDestroyedListener (this);
        dataModel->addChangeListener (this);
    }
}

KGUIComponent::~KGUIComponent()
{
    // A null link means that KcomponentDestroyed has already run; the model's lists are then gone
    // and must not be touched.
    if (dataModel != nullptr)
    {
        dataModel->KremoveComponentDestroyedListener (this);
        dataModel->removeChangeListener (this);
        dataModel = nullptr;
    }
    listeners.clear();
    icon = {};
}

void KGUIComponent::KobjectInitialize()
{
    // The listeners, the icon and useIcon keep their values, so a view can be initialised again
    // without its displays registering anew.
    displayComponent = nullptr;
    selected = false;
    presetMark = false;
    thirdPartyControlMark = false;
    displayMode = 0;
    editable = true;
    if (dataModel != nullptr)
        KsetComponentID (dataModel->KgetComponentID());
    KsetGUIObjectID (kViewGUIObjectID);
    KsetDisplayOrder (-1);
    KsetKeepFlag (false);
}

void KGUIComponent::KobjectClone (KBaseObject*, bool)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KGUIComponent::KobjectClone: Does NOT support object clone for GUI Component!");
}

KProjectPresetContainer* KGUIComponent::kgetProjectPresetContainer() const
{
    if (dataModel == nullptr)
        return nullptr;
    // The cast gives null both for a model outside a project and for a container of another type,
    // and both end in a null result.
    auto* project = dynamic_cast<KProjectContainer*> (dataModel->KgetProjectContainer());
    return project != nullptr ? project->KgetProjectPresetContainer() : nullptr;
}

void KGUIComponent::krequestRemoveCurrentPreset()
{
    auto* presets = kgetProjectPresetContainer();
    if (presets == nullptr)
        return;
    // The number is read once and captured by value, so each display gets the same preset even if
    // an earlier one changes the current preset while handling the request.
    const int current = presets->KgetLastOfflinePreset();
    if (current != 1000) // no current preset
        kcallListeners ([current] (KGUIComponentListener& l) { l.KguiRemovePresetRequestHandler (current); });
}

bool KGUIComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    return dataModel == nullptr ? true : dataModel->KgetPropertyData (list, editFlag, editableFlag);
}

bool KGUIComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    return dataModel == nullptr ? false : dataModel->KsetPropertyData (propertyNumber, value);
}

KComponent* KGUIComponent::KgetDisplayComponent()
{
    return nullptr;
}

void KGUIComponent::KsetDisplayMode (int mode, bool isEditable)
{
    displayMode = mode;
    editable = isEditable;
}

void KGUIComponent::KsetSelected (bool isSelected)
{
    selected = isSelected;
}

void KGUIComponent::KsetPresetMark (bool mark)
{
    presetMark = mark;
}

void KGUIComponent::KsetThirdPartyControlMark (bool mark)
{
    thirdPartyControlMark = mark;
}

void KGUIComponent::KmergeBoundsAndLimits (int&, int&, int&, int&, int&, int&, int&, int&) {}

bool KGUIComponent::KselectInRegion (int, int, int, int, bool)
{
    return false;
}

void KGUIComponent::KstartDrag() {}
void KGUIComponent::KendDrag() {}
void KGUIComponent::KsetComponentSizeAndPosition (int, int, int, int, bool) {}
void KGUIComponent::KperformThumbAction (int, int, double, double, int) {}

bool KGUIComponent::KfillPopupMenu (juce::PopupMenu&)
{
    return false;
}

void KGUIComponent::KperformPopupAction (int actionID)
{
    if (actionID != 0)
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIComponent->KperformPopupAction : Invalid Popup menu action ID=" + juce::String (actionID));
}

void KGUIComponent::KaddSharedPopupItem (juce::PopupMenu& menu, int actionID)
{
    int textRow = 0;
    switch (actionID)
    {
        case kPopupDelete: textRow = 89; break;
        case kPopupCopy: textRow = 87; break;
        case kPopupMoveToTop: textRow = 438; break;
        case kPopupMoveToBack: textRow = 439; break;
        default: return;
    }
    menu.addItem (actionID, KUtility::KgetLocalizedText (textRow));
}

void KGUIComponent::KaddSharedEditItems (juce::PopupMenu& menu)
{
    menu.addSeparator();
    KaddSharedPopupItem (menu, kPopupCopy);
    KaddSharedPopupItem (menu, kPopupDelete);
    menu.addSeparator();
    KaddSharedPopupItem (menu, kPopupMoveToTop);
    KaddSharedPopupItem (menu, kPopupMoveToBack);
}

// A display may delete this view while it handles the request, so nothing after kcallListeners may
// touch a member.
bool KGUIComponent::KperformSharedPopupAction (int actionID)
{
    switch (actionID)
    {
        case kPopupDelete: kcallListeners ([] (KGUIComponentListener& l) { l.KguiComponentDeleteRequestHandler(); }); return true;
        case kPopupCopy: kcallListeners ([] (KGUIComponentListener& l) { l.KguiComponentCopyRequestHandler(); }); return true;
        case kPopupMoveToTop: kcallListeners ([] (KGUIComponentListener& l) { l.KguiComponentBringToFrontRequestHandler(); }); return true;
        case kPopupMoveToBack: kcallListeners ([] (KGUIComponentListener& l) { l.KguiComponentSendToBackRequestHandler(); }); return true;
        default: return false;
    }
}

void KGUIComponent::KupdateDataModel() {}
void KGUIComponent::KobtainDataFromModel() {}
void KGUIComponent::KremoveOwnedViews() {}

void KGUIComponent::KaddGUIComponentListener (KGUIComponentListener* listener)
{
    // The list holds plain pointers that it does not own, so a display has to deregister before it
    // is destroyed.
    if (listener == nullptr || std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
        return;
    listeners.push_back (listener);
}

void KGUIComponent::KremoveGUIComponentListener (KGUIComponentListener* listener)
{
    const auto found = std::find (listeners.begin(), listeners.end(), listener);
    if (found == listeners.end())
        return;

    // Erasing moves the later entries down one place. If a walk is at position 2 and entry 0 goes,
    // the position becomes 1 and the walk continues at 0, the entry formerly at 1; uncorrected, it
    // would call the same display again. A removal at or above the position needs no correction,
    // because the walk runs downwards.
    const int removedIndex = (int) (found - listeners.begin());
    listeners.erase (found);
    for (auto* position : activeWalks)
        if (removedIndex < *position)
            --*position;
}

void KGUIComponent::KsetIcon (const juce::Image& image)
{
    icon = image;
    iconWidth = image.isValid() ? image.getWidth() : 0;
    iconHeight = image.isValid() ? image.getHeight() : 0;
}

void KGUIComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The model is read first, so that the bounds are applied from fresh values.
    KobtainDataFromModel();
    KapplyBounds();
}

void KGUIComponent::KcomponentDestroyed (KComponent* component)
{
    if (component != nullptr && component == dataModel)
        dataModel = nullptr;
}
