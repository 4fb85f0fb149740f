/*
 * Gives the fixed dials and buttons of CAN and mini panel pages their menu, tint and drop rules.
 * Both families share the static functions of PanelSurface, which is instantiated with the
 * family's model class; the view methods only forward to it with their own processor type and
 * device rule. A drop is judged by KcanAcceptDrop, and the mini button's KdropControls then sets
 * its action or toggle mode before the base view takes the drop. The registration at the end lets
 * the object factory build the views by name.
 */
#include "ui/controlviews/KGUIControlCANMiniViews.h"

#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KObjectFactory.h"
#include "pages/KControlCANControlComponent.h"
#include "pages/KControlMiniControlComponent.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/controlviews/KControlBindingDrops.h"
#include "ui/controlviews/KGUIControlBrastelComponent.h"

namespace
{
    // The processor type (DSP_TYPE) of a bound vendor parameter.
    constexpr int processorDSP = 0;
    constexpr int processorControlLogic = 1;

    bool suitsView (const KParameterDefinition* definition, bool dialView)
    {
        // Only DSP parameter definitions name a mini-control type; any other kind names none.
        auto* dspDefinition = dynamic_cast<const KDSPParameterDefinition*> (definition);
        // Also covers a null definition, since the cast of a null pointer is null.
        if (dspDefinition == nullptr)
            return false;
        const int type = dspDefinition->KgetMiniControlType();
        // The combined dial and button type fits either view; otherwise the type has to match the
        // view exactly.
        return type == K_MINI_CONTROL_DIAL_BUTTON || type == (dialView ? K_MINI_CONTROL_DIAL : K_MINI_CONTROL_BUTTON);
    }

    template <typename View>
    KObjectConstructor controlViewConstructor()
    {
        return [] (void* extra) -> std::unique_ptr<KBaseObject>
        {
            // The caller has to pass a KBaseObject pointer, because a void pointer may only be
            // cast back to the type it came from. An object that is no KComponent gives a view
            // with a null model.
            auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
            return std::make_unique<View> (model);
        };
    }
}

//==============================================================================
namespace
{
    /** The family's shared behaviour; the family is told by the model's class. */
    template <typename FamilyModel>
    struct PanelSurface
    {
        // Null without a control or with one of the other family; the functions below then do
        // nothing or refuse.
        static FamilyModel* model (const KGUIControlComponent& view) { return dynamic_cast<FamilyModel*> (view.KgetControl()); }

        static bool fillPopupMenu (KGUIControlComponent& view, juce::PopupMenu& menu, int displayMode)
        {
            if (auto* control = view.KgetControl())
                KControlBindingDrops::KaddClearControlItem (menu, *control, displayMode);
            // The qualified name calls the base version directly. A plain call would reach the
            // view's override, which leads back here without end.
            view.KGUIControlComponent::KfillPopupMenu (menu);
            // The base view's own answer is dropped.
            return true;
        }

        static void performPopupAction (KGUIControlComponent& view, int actionID)
        {
            // Only the clear action is handled here. It repaints when the model reports a removal,
            // because the tint depends on whether a parameter is bound.
            if (actionID != KControlBindingDrops::kPopupClearControl)
                view.KGUIControlComponent::KperformPopupAction (actionID);
            else if (auto* control = model (view); control != nullptr && control->KremoveAllDSPParameterIDs())
                view.repaint();
        }

        static void paintTint (const KGUIControlComponent& view, juce::Graphics& g)
        {
            auto* control = model (view);
            if (control == nullptr)
                return;

            // Both colours are translucent, so what the base view has painted shows through.
            // Filling the clip bounds covers just the region being redrawn.
            g.setColour (control->KhasDSPParameterID() ? juce::Colour (0xFF008000).withAlpha (0.5f)
                                                       : juce::Colour (0xFFFFC0CB).withAlpha (0.3f));
            g.fillRect (g.getClipBounds());
        }

        /** processorType: 1 control logic (CAN), 0 DSP schematic (mini); CAN controls bind
            parameters of their controller's own device only. */
        static bool canAcceptControls (const KGUIControlComponent& view, const KDragAndDropData* data, bool dialView,
                                       int processorType, bool sameDevice)
        {
            auto* target = model (view);
            if (target == nullptr || data == nullptr)
                return false;

            juce::Array<KGUIControlComponent*> views;
            if (! KControlBindingDrops::KgetDraggedViews (data, views))
                return false;

            // The 0 is only a filler: without the device rule the comparison below is skipped, so
            // it is never matched against a real device.
            const juce::uint16 ownDevice = sameDevice ? target->KgetOwnerDeviceID() : 0;
            // The test judges a source by its first parameter alone. For a CAN controller on
            // device 7, a control-logic parameter of device 7 can pass and one of device 8 is
            // refused; the mini views ignore the device.
            return KControlBindingDrops::KallFit (*target, views, [=] (const KControlBaseComponent& source)
            {
                // Null when the source has no parameter or one of another identifier class. The
                // null test stands before the uses of the pointer in the chain below and has to
                // stay there.
                auto* identifier = dynamic_cast<const KDSPKelvanParameterID*> (source.KgetFirstDSPParameterID());
                return source.KgetParameterKind() == KControlBaseComponent::kVendorParameter && identifier != nullptr
                       && identifier->KgetDSPType() == processorType
                       && (! sameDevice || identifier->KgetDevicePermID() == ownDevice)
                       && suitsView (source.KgetParameterDefinition(), dialView);
            });
        }
    };

    using CANSurface = PanelSurface<KControlCANControlComponent>;
    using MiniSurface = PanelSurface<KControlMiniControlComponent>;
}

bool KGUIControlCANControlComponent::KfillPopupMenu (juce::PopupMenu& menu) { return CANSurface::fillPopupMenu (*this, menu, displayMode); }
void KGUIControlCANControlComponent::KperformPopupAction (int actionID) { CANSurface::performPopupAction (*this, actionID); }

void KGUIControlCANControlComponent::paint (juce::Graphics& g)
{
    // The base view comes first; painted after the tint, its background would cover it.
    KGUIControlComponent::paint (g);
    CANSurface::paintTint (*this, g);
}

bool KGUIControlCANControlComponent::kcanAcceptControls (const KDragAndDropData* data, bool dialView)
{
    // The last argument switches on the device rule, which the mini family leaves off.
    return CANSurface::canAcceptControls (*this, data, dialView, processorControlLogic, true);
}

bool KGUIControlMiniControlComponent::KfillPopupMenu (juce::PopupMenu& menu) { return MiniSurface::fillPopupMenu (*this, menu, displayMode); }
void KGUIControlMiniControlComponent::KperformPopupAction (int actionID) { MiniSurface::performPopupAction (*this, actionID); }

void KGUIControlMiniControlComponent::paint (juce::Graphics& g)
{
    KGUIControlComponent::paint (g);
    MiniSurface::paintTint (*this, g);
    // Drawn after the tint, so that the caption keeps its own colour. A control of another class
    // gets no caption.
    if (auto* mini = MiniSurface::model (*this))
    {
        g.setColour (juce::Colour (0xFFD3D3D3));
        g.setFont (12.0f);
        g.drawText (mini->KgetMiniLabel(), getLocalBounds(), juce::Justification::centred, true);
    }
}

bool KGUIControlMiniControlComponent::kcanAcceptControls (const KDragAndDropData* data, bool dialView)
{
    return MiniSurface::canAcceptControls (*this, data, dialView, processorDSP, false);
}

//==============================================================================
bool KGUIControlMiniButtonComponent::KcanAcceptDrop (const KDragAndDropData* data)
{
    // A preset is taken only by a button with no parameter yet, so a bound one has to be cleared
    // first. Other kinds of drag follow the family's rules.
    if (data != nullptr && data->dragKind == KControlBindingDrops::kDragKindProjectPreset)
        return KgetControl() != nullptr && KControlBindingDrops::KgetDroppedPreset (data) != nullptr
               && ! KgetControl()->KhasDSPParameterID();
    return kcanAcceptControls (data, false);
}

bool KGUIControlMiniButtonComponent::KdropControls (const KDragAndDropData* data)
{
    // Checked again here, as the family's drop rules accept any mini control model, while the
    // settings below exist only on the button model.
    auto* button = dynamic_cast<KControlMiniButtonComponent*> (KgetControl());
    if (button == nullptr || data == nullptr)
        return false;

    if (data->dragKind == KControlBindingDrops::kDragKindProjectPreset)
    {
        auto* preset = KControlBindingDrops::KgetDroppedPreset (data);
        // Binding comes first, so a preset that cannot be bound leaves the button's action mode
        // untouched.
        if (preset == nullptr || ! KControlBindingDrops::KbindPresetCommand (*button, *preset))
            return false;
        button->KsetAsAction (true);
        return true;
    }

    auto* source = KControlBindingDrops::KgetFirstDraggedControl (data);
    // Has to run before the base drop, after which the button may already count as bound. A button
    // that was bound before keeps its mode.
    if (! button->KhasDSPParameterID() && source != nullptr)
    {
        const bool toggle = KControlBindingDrops::KisToggleOrMomentaryButton (*source);
        button->KsetAsAction (! toggle);
        // A toggle or momentary source leaves the action value unset. For any other source its
        // effective minimum becomes the value to send: a source with a minimum of 3 gives a button
        // that sends 3.
        button->KsetActionValue (toggle ? KControlBaseComponent::kUnsetValue : source->KgetEffectiveMinimum());
    }
    return KGUIControlComponent::KdropControls (data);
}

//==============================================================================
namespace KControlViews
{
    // Each string is the key under which the factory finds a view. The compiler does not check
    // that it agrees with the class beside it, so a renamed class needs both changed.
    void KregisterPanelControlConstructors()
    {
        KObjectFactory::KregisterConstructor ("KGUIControlBrastelComponent", controlViewConstructor<KGUIControlBrastelComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlCANDialComponent", controlViewConstructor<KGUIControlCANDialComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlCANButtonComponent", controlViewConstructor<KGUIControlCANButtonComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlMiniDialComponent", controlViewConstructor<KGUIControlMiniDialComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlMiniButtonComponent", controlViewConstructor<KGUIControlMiniButtonComponent>());
    }
}
