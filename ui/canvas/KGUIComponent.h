#pragma once

#include "model/KBaseObject.h"
#include "model/KComponent.h"
#include "ui/canvas/KGUIComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A canvas view: the on-screen item of one model object. It holds the link to the model
    (never owned; forgotten when the model is destroyed), the displays it sends its requests
    to, the display mode, the selection and mark flags and the icon. The operations from
    KtriggerContainerAutoSelectNewComponent to KapplyBounds are filled in by the concrete view
    kinds. Message thread only. */
class KProjectPresetContainer;

class KGUIComponent : public KBaseObject,
                      public KComponentDestroyedListener,
                      public juce::ChangeListener
{
public:
    /** Registers with the model (destroyed listener, change listener) when there is one. */
    explicit KGUIComponent (KComponent* model);

    /** Leaves the model's lists; calls no listener. */
    ~KGUIComponent() override;

    // --- virtual operations, in their fixed order ---

    /** Clears the display component and the flags; mode 0, editable; the component ID from
        the model; GUI object ID 9999999, display order -1, keep flag off. */
    void KobjectInitialize() override;

    /** Views cannot be cloned: logs and copies nothing. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** Passed to the model; true without one. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** Passed to the model; false without one. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    virtual void KtriggerContainerAutoSelectNewComponent (bool selectOnAdd) = 0;
    virtual void KtriggerContainerMultiObjectUndo (bool begin) = 0;
    virtual void KrequestSelect() = 0;
    virtual void KrequestToggleSelect() = 0;
    virtual void KnotifySelectionChangeStart() = 0;
    virtual void KrequestMultipleSelect() = 0;
    virtual void KnotifySelectionChangeEnd() = 0;
    virtual void KrequestDeSelect() = 0;
    virtual void KaddToDisplay() = 0;
    virtual void KremoveFromDisplay() = 0;
    virtual void KapplyBounds() = 0;

    /** The display as a component; null here. */
    virtual KComponent* KgetDisplayComponent();
    virtual void KsetDisplayMode (int mode, bool editable);
    virtual void KsetSelected (bool selected);
    virtual void KsetPresetMark (bool mark);
    virtual void KsetThirdPartyControlMark (bool mark);
    virtual void KmergeBoundsAndLimits (int& minX, int& minY, int& maxX, int& maxY, int& growWidth, int& growHeight,
                                        int& shrinkWidth, int& shrinkHeight);
    virtual bool KselectInRegion (int left, int top, int right, int bottom, bool enclosedOnly);
    virtual void KstartDrag();
    virtual void KendDrag();
    virtual void KsetComponentSizeAndPosition (int dx, int dy, int dw, int dh, bool apply);
    virtual void KperformThumbAction (int thumbKind, int action, double dx, double dy, int userValue);
    /** Adds the view's items; false (no menu) here. */
    virtual bool KfillPopupMenu (juce::PopupMenu& menu);
    /** Logs an action ID nobody handled; 0 (menu dismissed) is silent. */
    virtual void KperformPopupAction (int actionID);
    virtual void KupdateDataModel();
    virtual void KobtainDataFromModel();
    /** Deletes the views this one owns; none here. */
    virtual void KremoveOwnedViews();

    KGUIComponent* KasGUIComponent() override { return this; }

    // --- non-virtual operations ---

    /** The edit items that several view kinds offer in their menus; each one is a request to
        the display. Which of them a view shows, and in which order, is the view kind's own. */
    static constexpr int kPopupDelete = 40;
    static constexpr int kPopupCopy = 41;
    static constexpr int kPopupMoveToTop = 42;
    static constexpr int kPopupMoveToBack = 43;

    /** Adds one of the shared edit items with its interface text; other IDs add nothing. */
    static void KaddSharedPopupItem (juce::PopupMenu& menu, int actionID);

    /** A separator, Copy, Delete, a separator, Move to Top and Move to Back. */
    static void KaddSharedEditItems (juce::PopupMenu& menu);

    /** Sends the request of a shared edit item to every display; false (nothing sent) for
        any other ID, which the view kind handles or leaves to KperformPopupAction. */
    bool KperformSharedPopupAction (int actionID);

    /** Appends the display unless it is null or registered already. */
    void KaddGUIComponentListener (KGUIComponentListener* listener);
    void KremoveGUIComponentListener (KGUIComponentListener* listener);
    int KgetNumGUIComponentListeners() const noexcept { return (int) listeners.size(); }

    KComponent* KgetDataModel() const noexcept { return dataModel; }
    bool KisSelected() const noexcept { return selected; }
    bool KhasPresetMark() const noexcept { return presetMark; }
    bool KhasThirdPartyControlMark() const noexcept { return thirdPartyControlMark; }
    bool KisEditable() const noexcept { return editable; }

    void KsetIcon (const juce::Image& image);
    const juce::Image& KgetIcon() const noexcept { return icon; }
    int KgetIconWidth() const noexcept { return iconWidth; }
    int KgetIconHeight() const noexcept { return iconHeight; }
    bool KgetUseIcon() const noexcept { return useIcon; }
    void KsetUseIcon (bool use) noexcept { useIcon = use; }

    /** The model changed: re-read it and apply the bounds. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Forgets the model when it is the one being destroyed. */
    void KcomponentDestroyed (KComponent* component) override;

    /** The GUI object ID every canvas view takes at initialisation. */
    static constexpr int kViewGUIObjectID = 9999999;

protected:
    /** The preset container of the project the model belongs to; null outside a project. */
    KProjectPresetContainer* kgetProjectPresetContainer() const;

    /** Asks the listeners to remove the project's current preset from the selection; nothing
        outside a project or while no preset is current. */
    void krequestRemoveCurrentPreset();

    /** Calls every display, the last registered first. A display may remove registrations
        while it is called: the walk follows the removal, so none is skipped or called twice
        (the position is also clamped to the list's length before each call). The walk ends
        at once when a display deleted this view. */
    template <typename Callback>
    void kcallListeners (Callback&& callback)
    {
        const juce::WeakReference<KGUIComponent> self (this);
        int index = (int) listeners.size() - 1;
        activeWalks.push_back (&index);
        for (; index >= 0; --index)
        {
            index = juce::jmin (index, (int) listeners.size() - 1);
            if (index < 0)
                break;

            callback (*listeners[(size_t) index]);

            if (self == nullptr)
                return;
        }
        activeWalks.pop_back();
    }

    KComponent* dataModel = nullptr;
    int displayMode = 0;
    bool editable = true;
    KComponent* displayComponent = nullptr;
    bool selected = false;
    bool presetMark = false;
    bool thirdPartyControlMark = false;
    bool useIcon = true;
    juce::Image icon;
    int iconWidth = 0;
    int iconHeight = 0;

private:
    std::vector<KGUIComponentListener*> listeners;
    std::vector<int*> activeWalks; // positions of the walks in progress, innermost last

    JUCE_DECLARE_WEAK_REFERENCEABLE (KGUIComponent)
    JUCE_DECLARE_NON_COPYABLE (KGUIComponent)
};
