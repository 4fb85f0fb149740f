/*
 * Hosts one control display inside a title-bar panel and keeps it in step with the panel's
 * visibility, zoom and online state. KsetDisplay swaps the display, detaching the old one first;
 * the panel also works with none, so the methods test the pointer before using it. The display's
 * subscription depends on the panel being shown and on online state 1, and is set again when
 * either changes. Going online or offline also re-targets the controls, between dropping the old
 * subscription and starting the new one.
 */
#include "app/KControlPanel.h"

#include "model/KComponentEditingAttributes.h"
#include "pages/KControlBaseComponent.h"
#include "project/KExpandableControlPanelContainer.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/editors/KControlDisplay.h"

namespace
{
    // Passed to KmarkPresetMembers to clear the marks, as this number counts as no preset.
    constexpr juce::uint16 kNoPreset = 200;

    /** Calls back with every control view on the display and its control. */
    template <typename Callback>
    void kforEachControlView (KControlDisplay& display, Callback&& callback)
    {
        // Children that are not control views are skipped. A view may have no control, so the
        // callbacks have to allow for a null one.
        for (int i = 0; i < display.KgetNumChildren(); ++i)
            if (auto* child = display.KgetChild (i))
                if (auto* view = dynamic_cast<KGUIControlComponent*> (child->KasGUIComponent()))
                    callback (*view, view->KgetControl());
    }
}

//==============================================================================
KControlPanel::KControlPanel (KBaseTitleBarPanel* owner)
    : KBaseTitleBarPanel (owner)
{
}

KControlPanel::~KControlPanel()
{
    // Detaches the display, so it keeps no listener pointer to the destroyed panel, and deletes it
    // if the panel owns it.
    KsetDisplay (nullptr);
}

//==============================================================================
void KControlPanel::kdetachDisplay()
{
    if (display == nullptr)
        return;
    // Only takes the display out of the holder; removeAllChildren does not delete, so the pointer
    // stays valid for the steps below.
    if (auto* holder = KgetContentHolder())
        holder->removeAllChildren();
    display->removeChangeListener (this);
    display->KremoveSelectableDisplayListener (this);
    auto* old = display;
    // Cleared before the deletion, so that a panel method called during the teardown finds no
    // display instead of a dying one.
    display = nullptr;
    if (ownsDisplay)
    {
        old->KremoveAllChildComponents();
        delete old;
    }
}

void KControlPanel::KsetDisplay (KControlDisplay* newDisplay)
{
    kdetachDisplay();
    display = newDisplay;
    // Without a scroll window the display is stored, and later detached, but neither listened to
    // nor shown.
    if (display == nullptr || KgetScrollWindow() == nullptr)
        return;

    display->addChangeListener (this);
    display->KaddSelectableDisplayListener (this);
    if (auto* bar = KgetTitleBar())
    {
        // A run-time page zooms through the panel's slider, placed beside the title.
        bar->KshowZoomSlider();
    }
    if (auto* holder = KgetContentHolder())
        holder->addAndMakeVisible (*display);
    // Only an owned display has its components built here, the counterpart of kdetachDisplay,
    // which removes them only from an owned one.
    if (ownsDisplay)
        display->KinstantiateContainerGUIComponent();
    KapplyDisplayScale();
}

void KControlPanel::KapplyDisplayScale()
{
    // The scale stored for editing applies only while the panel is not at online state 1.
    if (display != nullptr && KgetOnline() != 1 && KgetEditingAttributes() != nullptr)
        display->KsetZoomScale ((float) KgetEditingAttributes()->KgetScale());
}

//==============================================================================
void KControlPanel::KupdateSubscription()
{
    if (display != nullptr)
        display->KsetControlSubscription (KisShownInChain(), KgetOnline() == 1);
}

void KControlPanel::KshowPanel()
{
    // The base class goes first, so that KupdateSubscription asks KisShownInChain after the
    // change; KhidePanel keeps the same order.
    KBaseTitleBarPanel::KshowPanel();
    KupdateSubscription();
}

void KControlPanel::KhidePanel()
{
    KBaseTitleBarPanel::KhidePanel();
    KupdateSubscription();
}

void KControlPanel::KsetActivePanel (KBaseTitleBarPanel* panel)
{
    KBaseTitleBarPanel::KsetActivePanel (panel);
    // A selection survives only while this panel is the active one; a null panel clears it too.
    if (panel != this && display != nullptr)
        display->KclearAllSelection();
}

//==============================================================================
void KControlPanel::KmarkPresetMembers (juce::uint16 presetNumber)
{
    if (display == nullptr)
        return;
    kforEachControlView (*display, [presetNumber] (KGUIControlComponent& view, KControlBaseComponent* control)
    {
        // The order of the tests matters: the control is asked only once it is known to exist.
        // With kNoPreset the result is false for each view, which removes earlier marks.
        view.KsetPresetMark (presetNumber != kNoPreset && control != nullptr && control->KcanStoreInPreset()
                             && control->KisParameterInPreset (presetNumber));
    });
}

void KControlPanel::KmarkThirdPartyControlMembers()
{
    if (display == nullptr)
        return;
    kforEachControlView (*display, [] (KGUIControlComponent& view, KControlBaseComponent* control)
    {
        view.KsetThirdPartyControlMark (control != nullptr && control->KhasThirdPartyControlName());
    });
}

//==============================================================================
void KControlPanel::kremapDisplay (KControlDisplay& target, int online, juce::uint32 low, juce::uint32 high)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 4294967298. In any state but 1 the ID counts as 0, whatever was
    // passed.
    const auto deviceID = online == 1 ? (((juce::uint64) high << 32) | low) : (juce::uint64) 0;
    if (deviceID != 0)
    {
        target.KremapControlsToDevice (deviceID);
        return;
    }
    // The display's re-targeting to 0 only re-attaches the controls to their modules; a
    // module page without a device addresses none.
    kforEachControlView (target, [] (KGUIControlComponent&, KControlBaseComponent* control)
    {
        if (control != nullptr)
            control->KremapToNewDevice (0, nullptr);
    });
    // Online without a device ID ends here, and the controls stay without a module.
    if (online == 1)
        return;
    // The re-targeting leaves each control's module; offline the page edits the module's own
    // values again, so every control goes back to the module it was bound to.
    kforEachControlView (target, [] (KGUIControlComponent& view, KControlBaseComponent* control)
    {
        if (control == nullptr)
            return;
        control->KattachToModule (nullptr);
        // Follows the attachment, so that the view reads from the module its control has just
        // returned to.
        view.KrefreshFromModel();
    });
}

void KControlPanel::KsetOnlineMode (int online, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh, int deviceType)
{
    // Either half is enough, because a valid ID may have a low half of 0.
    const bool subscribe = online == 1 && (deviceIDLow != 0 || deviceIDHigh != 0);
    // Dropped before the base class and the controls switch over, while the controls still address
    // what they were subscribed to.
    if (! subscribe && display != nullptr)
        display->KsetControlSubscription (KisShownInChain(), false);

    KBaseTitleBarPanel::KsetOnlineMode (online, deviceIDLow, deviceIDHigh, deviceType);

    if (display != nullptr)
        kremapDisplay (*display, online, deviceIDLow, deviceIDHigh);
    // Comes last, so that the controls subscribe with the device they have just been mapped to.
    if (subscribe && display != nullptr)
        display->KsetControlSubscription (KisShownInChain(), true);
}

//==============================================================================
void KControlPanel::KlayoutChanged()
{
    auto* page = display != nullptr ? dynamic_cast<KExpandableControlPanelContainer*> (display->KgetBoundContainer()) : nullptr;
    if (page == nullptr)
        return;
    // An owner is marked only when its component's own KsetModified returns true.
    for (int i = 0; i < page->KgetNumChildren(); ++i)
        if (auto* component = dynamic_cast<KComponent*> (page->KgetChild (i)))
            if (component->KsetModified (true))
                if (auto* owner = component->KgetOwnerComponent())
                    owner->KsetModified (true);
}

// The display keeps the page's unscaled size and the transform alone enlarges it. A page of 800 by
// 600 at scale 1.5 leaves the display at 800 by 600, while KsetZoom makes the holder 1200 by 900
// so that the scroll range fits what is seen.
void KControlPanel::ksizeDisplay (KControlDisplay& target, float scale)
{
    auto* page = target.KgetBoundContainer();
    target.setTransform (juce::AffineTransform::scale (scale));
    if (page != nullptr)
        target.setSize (page->KgetContainerWidth(), page->KgetContainerHeight());
}

void KControlPanel::KsetZoom (float scale)
{
    auto* scroll = KgetScrollWindow();
    auto* holder = KgetContentHolder();
    if (display != nullptr && scroll != nullptr && holder != nullptr)
    {
        // Read before the resizing, which can move the view, and put back afterwards. The position
        // is in pixels and is not scaled, so another part of the page may come into view.
        const auto view = scroll->getViewPosition();
        ksizeDisplay (*display, scale);
        if (auto* page = display->KgetBoundContainer())
            holder->setSize ((int) (page->KgetContainerWidth() * scale), (int) (page->KgetContainerHeight() * scale));
        scroll->setViewPosition (view);
    }
    // Called even without a display, so the base class learns of each zoom change.
    KBaseTitleBarPanel::KsetZoom (scale);
}
