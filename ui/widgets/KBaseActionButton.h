#pragma once

#include "ui/widgets/KPropertyInputBox.h"

/** A button that triggers an action: it shows the value as its caption and reports it on
    every click. Message thread only. */
class KBaseActionButton : public KPropertyInputBox,
                          public juce::Button::Listener
{
public:
    KBaseActionButton();
    ~KBaseActionButton() override;

    void KsetValue (const juce::String& text);

    const juce::String& KgetValue() const noexcept { return value; }

    void KsetEnabled (bool shouldBeEnabled) override;
    juce::Component* KgetComponent() override { return &button; }

    /** An action makes no sense for objects that differ: the button is disabled. */
    void KshowMixedValue() override { button.setEnabled (false); }

    juce::TextButton& KgetButton() noexcept { return button; }

    void buttonClicked (juce::Button* source) override;

private:
    juce::TextButton button;
    juce::String value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseActionButton)
};
