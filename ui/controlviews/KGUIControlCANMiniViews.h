#pragma once

#include "ui/controlviews/KGUIControlComponent.h"

/** The views of the fixed controls of small hardware control surfaces: the dials and buttons
    of CAN pages and of mini panel pages. Each is bound to one device parameter by dropping an
    ordinary control onto it; it is tinted pink while unbound and green once bound, offers
    "Clear Control" in edit mode, and accepts only controls whose parameter suits the
    surface's control (vendor, control-logic for CAN on the CAN controller's own device, DSP
    for mini, and a definition that names the control kind). The mini views also show their
    caption. Message thread. */
class KGUIControlCANControlComponent : public KGUIControlComponent
{
public:
    using KGUIControlComponent::KGUIControlComponent;

    /** In edit mode "Clear Control" before the base view's items. */
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    /** "Clear Control" unbinds the control; every other item is the base view's. */
    void KperformPopupAction (int actionID) override;
    /** The base view, then the tint of a bound or an unbound control. */
    void paint (juce::Graphics& g) override;

protected:
    /** The drop rules for a dial (true) or a button (false) view: control-logic parameters of
        the CAN controller's own device. */
    bool kcanAcceptControls (const KDragAndDropData* data, bool dialView);
};

/** The dial of a CAN page. */
class KGUIControlCANDialComponent : public KGUIControlCANControlComponent
{
public:
    using KGUIControlCANControlComponent::KGUIControlCANControlComponent;
    bool KcanAcceptDrop (const KDragAndDropData* data) override { return kcanAcceptControls (data, true); }
};

/** The button of a CAN page. */
class KGUIControlCANButtonComponent : public KGUIControlCANControlComponent
{
public:
    using KGUIControlCANControlComponent::KGUIControlCANControlComponent;
    bool KcanAcceptDrop (const KDragAndDropData* data) override { return kcanAcceptControls (data, false); }
};

/** The mini panel's family: DSP-schematic parameters of any device, and the caption. */
class KGUIControlMiniControlComponent : public KGUIControlComponent
{
public:
    using KGUIControlComponent::KGUIControlComponent;

    /** In edit mode "Clear Control" before the base view's items. */
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    /** "Clear Control" unbinds the control; every other item is the base view's. */
    void KperformPopupAction (int actionID) override;
    /** The base view, the tint, then the caption MINI_LABEL in light grey, height 12, centred. */
    void paint (juce::Graphics& g) override;

protected:
    /** The drop rules for a dial (true) or a button (false) view: DSP-schematic parameters. */
    bool kcanAcceptControls (const KDragAndDropData* data, bool dialView);
};

/** The dial of a mini panel page. */
class KGUIControlMiniDialComponent : public KGUIControlMiniControlComponent
{
public:
    using KGUIControlMiniControlComponent::KGUIControlMiniControlComponent;
    bool KcanAcceptDrop (const KDragAndDropData* data) override { return kcanAcceptControls (data, true); }
};

/** The mini button also takes a dropped project preset (recalling it), and a dropped button
    decides whether it acts (sending a value) or toggles. */
class KGUIControlMiniButtonComponent : public KGUIControlMiniControlComponent
{
public:
    using KGUIControlMiniControlComponent::KGUIControlMiniControlComponent;
    bool KcanAcceptDrop (const KDragAndDropData* data) override;
    bool KdropControls (const KDragAndDropData* data) override;
};

namespace KControlViews
{
    /** Registers the wall-controller, CAN and mini control views with the object factory
        (replacing earlier registrations). Message thread. */
    void KregisterPanelControlConstructors();
}
