#pragma once

#include "foundation/KListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KScrollWindow;

/** A receiver of a scroll window's layout and scrolling. */
class KScrollWindowListener
{
public:
    virtual ~KScrollWindowListener() = default;

    virtual void KscrollWindowResized (KScrollWindow& window) = 0;

    /** The visible area now starts at (left, top) of the viewed component. */
    virtual void KscrollWindowMoved (KScrollWindow& window, int left, int top) = 0;
};

/** The viewport of the panels: 12-pixel scroll bars and, once a background colour is set, a
    filled background; without one it paints nothing. Message thread. */
class KScrollWindow : public juce::Viewport
{
public:
    static constexpr int kScrollBarThickness = 12;

    KScrollWindow();
    ~KScrollWindow() override = default;

    /** Stores the colour and turns the background on. */
    void KsetBackgroundColour (juce::Colour colour);
    juce::Colour KgetBackgroundColour() const noexcept { return backgroundColour; }
    bool KisBackgroundFilled() const noexcept { return fillBackground; }

    /** Appends the listener (not owned); null and one already present are ignored. */
    void KaddListener (KScrollWindowListener* listener);
    void KremoveListener (KScrollWindowListener* listener);

    void resized() override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    void paint (juce::Graphics& g) override;

private:
    bool fillBackground = false;
    juce::Colour backgroundColour { juce::Colours::white };
    KListenerList<KScrollWindowListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KScrollWindow)
};
