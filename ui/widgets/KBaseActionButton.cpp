/*
 * Keeps caption and reported value the same, and passes clicks of the inner button on through
 * KreportValue.
 */
#include "ui/widgets/KBaseActionButton.h"

KBaseActionButton::KBaseActionButton()
{
    button.addListener (this);
}

KBaseActionButton::~KBaseActionButton()
{
    button.removeListener (this);
}

// Leaves the enabled state alone: after KshowMixedValue, only KsetEnabled makes the button
// clickable again.
void KBaseActionButton::KsetValue (const juce::String& text)
{
    value = text;
    button.setButtonText (text);
}

void KBaseActionButton::KsetEnabled (bool shouldBeEnabled)
{
    button.setEnabled (shouldBeEnabled);
    button.setColour (juce::TextButton::buttonColourId,
                      juce::Colour (shouldBeEnabled ? kEnabledBackgroundColour : kDisabledBackgroundColour));
}

void KBaseActionButton::buttonClicked (juce::Button* source)
{
    if (source == &button)
        KreportValue (value);
}
