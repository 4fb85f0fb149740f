#pragma once

#include "foundation/KListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A receiver of left-button presses on a work-area window. */
class KWorkAreaWindowListener
{
public:
    virtual ~KWorkAreaWindowListener() = default;

    virtual void KworkAreaClicked() = 0;
};

/** The base component of the dialog screens: an optional filled background (transparent at
    first) and listeners told of left-button presses; drags are ignored. Message thread. */
class KWorkAreaWindow : public juce::Component
{
public:
    KWorkAreaWindow() = default;
    ~KWorkAreaWindow() override = default;

    /** Turns the filled background on or off. */
    void KsetFillBackground (bool fill) { fillBackground = fill; }
    bool KisBackgroundFilled() const noexcept { return fillBackground; }

    void KsetBackgroundColour (juce::Colour colour) { backgroundColour = colour; }
    juce::Colour KgetBackgroundColour() const noexcept { return backgroundColour; }

    /** Appends the listener (not owned); null and one already present are ignored. */
    void KaddListener (KWorkAreaWindowListener* listener);
    void KremoveListener (KWorkAreaWindowListener* listener);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;

private:
    bool fillBackground = false;
    juce::Colour backgroundColour { 0x00000000 };
    KListenerList<KWorkAreaWindowListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWorkAreaWindow)
};
