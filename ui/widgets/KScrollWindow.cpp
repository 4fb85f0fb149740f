/*
 * Passes a viewport's layout and scroll changes on to registered listeners and fills its
 * background once a colour has been set.
 */
#include "ui/widgets/KScrollWindow.h"

KScrollWindow::KScrollWindow()
    : juce::Viewport (juce::String())
{
    setScrollBarThickness (kScrollBarThickness);
}

void KScrollWindow::KsetBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    fillBackground = true;
}

void KScrollWindow::KaddListener (KScrollWindowListener* listener)
{
    listeners.Kadd (listener);
}

void KScrollWindow::KremoveListener (KScrollWindowListener* listener)
{
    listeners.Kremove (listener);
}

void KScrollWindow::resized()
{
    // The base class lays out the viewed area first, so listeners see the new geometry. That step
    // can itself call visibleAreaChanged(), so KscrollWindowMoved may arrive before
    // KscrollWindowResized.
    juce::Viewport::resized();
    listeners.Kcall ([this] (KScrollWindowListener& l) { l.KscrollWindowResized (*this); });
}

void KScrollWindow::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    listeners.Kcall ([this, &newVisibleArea] (KScrollWindowListener& l) { l.KscrollWindowMoved (*this, newVisibleArea.getX(), newVisibleArea.getY()); });
}

void KScrollWindow::paint (juce::Graphics& g)
{
    if (fillBackground)
        g.fillAll (backgroundColour);
}
