/*
 * Turns the untyped payload of a drag into presets or control views, checks whether those controls
 * can go onto a target, and binds an unbound control to a preset's recall command. The drag kind
 * alone says what the payload pointer refers to, so each reader compares the kind before it casts.
 * The functions keep no state of their own; results go into the caller's menu, array or control.
 */
#include "ui/controlviews/KControlBindingDrops.h"

#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLocalizedText.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlButtonComponent.h"
#include "project/KProjectPreset.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/controlviews/KGUIControlComponent.h"

namespace KControlBindingDrops
{
    void KaddClearControlItem (juce::PopupMenu& menu, const KControlBaseComponent& control, int displayMode)
    {
        if (displayMode != 0)
            return;

        menu.addSeparator();
        // The third argument enables the item, so an unbound control shows it greyed out rather
        // than missing.
        menu.addItem (kPopupClearControl, KUtility::KgetLocalizedText (283), control.KhasDSPParameterID(), false);
        menu.addSeparator();
    }

    const KProjectPreset* KgetDroppedPreset (const KDragAndDropData* data)
    {
        // A null drag, another kind and an empty payload all end as null. The kind has to match
        // first, because the static_cast below cannot detect a wrong type.
        if (data == nullptr || data->dragKind != kDragKindProjectPreset || data->dragPayload == nullptr)
            return nullptr;
        // The palette's preset entries carry their KProjectPreset as the payload itself.
        return static_cast<const KProjectPreset*> (data->dragPayload);
    }

    bool KgetDraggedViews (const KDragAndDropData* data, juce::Array<KGUIControlComponent*>& views)
    {
        if (data == nullptr || data->dragKind != KDragAndDropData::kDragKindComponents || data->dragPayload == nullptr)
            return false;

        // Entries are appended without clearing the array first. A failed dynamic_cast adds null,
        // so positions still match the drag order.
        for (auto* view : *static_cast<const juce::Array<KGUIComponent*>*> (data->dragPayload))
            views.add (dynamic_cast<KGUIControlComponent*> (view));
        return true;
    }

    bool KallFit (const KControlBaseComponent& target, const juce::Array<KGUIControlComponent*>& views,
                  const std::function<bool (const KControlBaseComponent&)>& suits)
    {
        // With an unbound target the first dragged control becomes the reference. For dragged
        // controls A and B, A is compared with itself and B with A, so a mixed drag is refused.
        const KControlBaseComponent* reference = target.KhasDSPParameterID() ? &target : nullptr;
        for (auto* view : views)
        {
            auto* source = view != nullptr ? view->KgetControl() : nullptr;
            if (source == nullptr || ! suits (*source))
                return false;
            if (reference == nullptr)
                reference = source;
            if (! source->KisSameDSPParameter (*reference))
                return false;
        }
        return true;
    }

    KControlBaseComponent* KgetFirstDraggedControl (const KDragAndDropData* data)
    {
        juce::Array<KGUIControlComponent*> views;
        // Only the first entry counts: if it is no control view the result is null, even when a
        // later one would do.
        if (! KgetDraggedViews (data, views) || views.isEmpty() || views.getFirst() == nullptr)
            return nullptr;
        return views.getFirst()->KgetControl();
    }

    bool KbindPresetCommand (KControlBaseComponent& control, const KProjectPreset& preset)
    {
        if (control.KhasDSPParameterID())
            return false;

        auto command = std::make_unique<KDSPKelvanParameterID>();
        command->KsetModuleID (0);
        command->KsetDevicePermID (1);
        command->KsetModuleDefinitionName ("CPU____0");
        command->KsetModuleType (7);
        command->KsetChannel (255);
        command->KsetAux (0);
        command->KsetParameterNumber (0);
        command->KupdateParameterKey();
        command->KupdateParameterAddress();
        // Ownership of the command moves to the control here. A refusal returns before the two
        // settings below are touched, so the control does not end up with a preset number but no
        // command.
        if (! control.KaddDSPParameterID (std::move (command)))
            return false;

        control.KsetToAllDevices (true);
        control.KsetActionValue ((juce::int32) preset.KgetPresetNumber());
        return true;
    }

    bool KisToggleOrMomentaryButton (const KControlBaseComponent& control)
    {
        auto* button = dynamic_cast<const KControlButtonComponent*> (&control);
        if (button == nullptr)
            return false;

        switch (button->KgetButtonType())
        {
            // Types 7 and 9 lie inside this range but are not listed, so they give false like any
            // other type.
            case 4: case 5: case 6: case 8: case 10: case 11: case 12: case 13: return true;
            default: return false;
        }
    }
}
