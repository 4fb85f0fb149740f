#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class KControlBaseComponent;
class KDragAndDropData;
class KGUIControlComponent;
class KProjectPreset;

/** What the views of fixed panel controls (wall-controller, CAN and mini) share: the "Clear
    Control" popup item and the binding of a control to a project preset dropped from the
    component palette. Message thread. */
namespace KControlBindingDrops
{
    /** The popup item that unbinds the control. */
    constexpr int kPopupClearControl = 90;

    /** The palette's drag of a project preset; its payload is the KProjectPreset. */
    constexpr int kDragKindProjectPreset = 14;

    /** In edit mode: a separator, "Clear Control" (enabled while the control has a parameter)
        and a separator; nothing in live mode. */
    void KaddClearControlItem (juce::PopupMenu& menu, const KControlBaseComponent& control, int displayMode);

    /** The project preset a kind-14 payload carries, or null. */
    const KProjectPreset* KgetDroppedPreset (const KDragAndDropData* data);

    /** The control views of a kind-7 payload in drag order; false when the payload carries no
        list. Views that are not control views are kept as null entries, so that callers can
        refuse them. */
    bool KgetDraggedViews (const KDragAndDropData* data, juce::Array<KGUIControlComponent*>& views);

    /** Whether every dragged view is a control view whose control suits and drives the same
        parameter as the reference: the target when it is bound, else the first dragged
        control. An empty list fits. */
    bool KallFit (const KControlBaseComponent& target, const juce::Array<KGUIControlComponent*>& views,
                  const std::function<bool (const KControlBaseComponent&)>& suits);

    /** The first dragged control of a kind-7 payload, or null. */
    KControlBaseComponent* KgetFirstDraggedControl (const KDragAndDropData* data);

    /** Binds an unbound control to the device command that recalls a project preset: module
        "CPU____0" (module ID 0, device 1, type 7, channel 255), TO_ALL_DEVICES set and the
        preset's number as the action value. False when the control is bound already or takes
        no such parameter. */
    bool KbindPresetCommand (KControlBaseComponent& control, const KProjectPreset& preset);

    /** Whether a button control's style is a toggle or momentary one (rather than an action). */
    bool KisToggleOrMomentaryButton (const KControlBaseComponent& control);
}
