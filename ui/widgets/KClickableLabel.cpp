/*
 * Passes the mouse events the label receives on to its registered listeners, as the same event
 * object.
 */
#include "ui/widgets/KClickableLabel.h"

KClickableLabel::KClickableLabel()
    : juce::Label (juce::String(), juce::String())
{
}

void KClickableLabel::KaddListener (KClickableLabelListener* listener)
{
    listeners.Kadd (listener);
}

void KClickableLabel::KremoveListener (KClickableLabelListener* listener)
{
    listeners.Kremove (listener);
}

void KClickableLabel::mouseDown (const juce::MouseEvent& e)
{
    listeners.Kcall ([&e] (KClickableLabelListener& l) { l.KlabelMouseDown (e); });
}

void KClickableLabel::mouseDrag (const juce::MouseEvent& e)
{
    listeners.Kcall ([&e] (KClickableLabelListener& l) { l.KlabelMouseDrag (e); });
}

void KClickableLabel::mouseUp (const juce::MouseEvent& e)
{
    // The base mouseUp, which opens the editor of a label editable on a single click, is not
    // called.
    listeners.Kcall ([&e] (KClickableLabelListener& l) { l.KlabelMouseUp (e); });
}
