#pragma once

#include "ui/widgets/KPropertyInputBox.h"

/** A toggle for a bool property, captioned "ON" or "OFF" once it has a value; reports a
    click that changes the value. Message thread only. */
class KBooleanCheckBox : public KPropertyInputBox,
                         public juce::Button::Listener
{
public:
    static constexpr const char* kOnText = "ON";
    static constexpr const char* kOffText = "OFF";

    KBooleanCheckBox();
    ~KBooleanCheckBox() override;

    /** Sets the tick and the caption without reporting; in the mixed state always. */
    void KsetValue (bool flag);

    bool KgetValue() const noexcept { return value; }

    void KsetEnabled (bool shouldBeEnabled) override { button.setEnabled (shouldBeEnabled); }
    juce::Component* KgetComponent() override { return &button; }

    /** Captions the button "<-->"; the tick stays. */
    void KshowMixedValue() override { button.setButtonText (kMixedValueText); }

    /** Reports the button's tick when it differs from the value. */
    virtual void KtoggleChanged (juce::Button& source);

    juce::ToggleButton& KgetButton() noexcept { return button; }

    void buttonClicked (juce::Button* source) override;

private:
    juce::ToggleButton button;
    bool value = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBooleanCheckBox)
};
