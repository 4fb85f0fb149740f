#pragma once

#include "ui/controlviews/KGUIControlComponent.h"

/** The view of a preset button: the preset's name, a red outline while that preset is the
    control's value, and on release the preset's number sent through the control's value
    road, which recalls the preset. Message thread. */
class KGUIControlPresetButtonComponent : public KGUIControlComponent
{
public:
    explicit KGUIControlPresetButtonComponent (KComponent* model);

    void KobjectInitialize() override;

    void kcontrolMouseDown (const juce::MouseEvent& event);
    void kcontrolMouseUp (const juce::MouseEvent& event);
    void KliveMouseDown (const juce::MouseEvent& event) override { kcontrolMouseDown (event); }
    void KliveMouseUp (const juce::MouseEvent& event) override { kcontrolMouseUp (event); }

    bool KisPressed() const noexcept { return pressed; }
    /** Whether the control's value is this button's preset. */
    bool KisCurrentPreset() const;

    void paint (juce::Graphics& g) override;

private:
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE (KGUIControlPresetButtonComponent)
};

/** The view of a preset update control: the base control view on the control colour. */
class KGUIControlPresetUpdateComponent : public KGUIControlComponent
{
public:
    using KGUIControlComponent::KGUIControlComponent;

    void paint (juce::Graphics& g) override;
};
