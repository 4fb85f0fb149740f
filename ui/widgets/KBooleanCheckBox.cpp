/*
 * Keeps the toggle's tick, caption and stored value in step, and reports a value only on the click
 * path.
 */
#include "ui/widgets/KBooleanCheckBox.h"

KBooleanCheckBox::KBooleanCheckBox()
{
    button.addListener (this);
}

KBooleanCheckBox::~KBooleanCheckBox()
{
    button.removeListener (this);
}

void KBooleanCheckBox::KsetValue (bool flag)
{
    // A mixed box has the marker as its caption, so even an equal value must be written again.
    if (flag != value || KisMixed())
    {
        value = flag;
        button.setToggleState (flag, juce::dontSendNotification);
        button.setButtonText (flag ? kOnText : kOffText);
    }
}

void KBooleanCheckBox::KtoggleChanged (juce::Button& source)
{
    const bool state = source.getToggleState();
    if (state == value)
        return;

    value = state;
    button.setButtonText (state ? kOnText : kOffText);
    KreportValue (state);
}

void KBooleanCheckBox::buttonClicked (juce::Button* source)
{
    if (source == &button)
        KtoggleChanged (button);
}
