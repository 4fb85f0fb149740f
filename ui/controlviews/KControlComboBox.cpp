/*
 * Hands a Ctrl press to the owner view, in that view's coordinates; other presses, or a box
 * without an owner, get the normal combo box handling.
 */
#include "ui/controlviews/KControlComboBox.h"

#include "ui/controlviews/KGUIControlComponent.h"

KControlComboBox::KControlComboBox (KGUIControlComponent* ownerView) : juce::ComboBox (juce::String()), owner (ownerView) {}

KControlComboBox::~KControlComboBox() = default;

void KControlComboBox::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown() && owner != nullptr)
        owner->KforwardMouseEvent (1, event.getEventRelativeTo (owner));
    else
        juce::ComboBox::mouseDown (event);
}
