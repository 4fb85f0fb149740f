/*
 * Draws a preset button and turns a press into a preset number sent to the control. The press only
 * sets a flag that tints the face; the release clears it and sends. The outline does not depend on
 * the press: each paint compares the control's raw value with the button's preset.
 */
#include "ui/controlviews/KGUIControlPresetButtonViews.h"

#include "pages/KControlPresetButtonComponent.h"

namespace
{
    KControlPresetButtonComponent* presetModel (const KGUIControlComponent& view)
    {
        return dynamic_cast<KControlPresetButtonComponent*> (view.KgetControl());
    }
}

KGUIControlPresetButtonComponent::KGUIControlPresetButtonComponent (KComponent* model) : KGUIControlComponent (model) {}

void KGUIControlPresetButtonComponent::KobjectInitialize()
{
    pressed = false;
    KGUIControlComponent::KobjectInitialize();
}

bool KGUIControlPresetButtonComponent::KisCurrentPreset() const
{
    auto* model = presetModel (*this);
    // A view whose control is of another type answers false.
    return model != nullptr && model->KgetRawValue() == (juce::int32) model->KgetPresetID();
}

void KGUIControlPresetButtonComponent::kcontrolMouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void KGUIControlPresetButtonComponent::kcontrolMouseUp (const juce::MouseEvent&)
{
    pressed = false;
    if (auto* model = presetModel (*this))
        model->KupdateNetworkDSPValue ((int) model->KgetPresetID());
    repaint();
}

void KGUIControlPresetButtonComponent::paint (juce::Graphics& g)
{
    backgroundColour = componentColour;
    KGUIControlComponent::paint (g);
    auto* model = presetModel (*this);
    if (model == nullptr)
        return;

    g.setColour (textColour);
    g.setFont ((float) juce::jmax (1, model->KgetFontSize()));
    // The text area starts 12 pixels in, so the name sits 6 pixels right of the middle: at width
    // 100 it is centred on 56.
    g.drawText (model->KgetPresetName(), 12, 0, getWidth() - 12, getHeight(), juce::Justification::centred, true);

    const auto whole = getLocalBounds().toFloat();
    if (KisCurrentPreset())
    {
        g.setColour (juce::Colour (0xFFFF0000));
        g.drawRoundedRectangle (whole, 5.0f, 5.0f);
    }
    // Drawn last, so the tint lies over the name and the outline.
    if (pressed)
    {
        g.setColour (juce::Colour (0xFFFFC0CB).withAlpha (0.3f));
        g.fillRoundedRectangle (whole, 5.0f);
    }
}

void KGUIControlPresetUpdateComponent::paint (juce::Graphics& g)
{
    backgroundColour = componentColour;
    KGUIControlComponent::paint (g);
}
