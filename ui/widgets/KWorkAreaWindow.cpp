/*
 * Tells its listeners of left-button presses and fills its area only when the background is
 * switched on; otherwise whatever lies behind it stays visible.
 */
#include "ui/widgets/KWorkAreaWindow.h"

void KWorkAreaWindow::KaddListener (KWorkAreaWindowListener* listener)
{
    listeners.Kadd (listener);
}

void KWorkAreaWindow::KremoveListener (KWorkAreaWindowListener* listener)
{
    listeners.Kremove (listener);
}

void KWorkAreaWindow::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        listeners.Kcall ([] (KWorkAreaWindowListener& l) { l.KworkAreaClicked(); });
}

void KWorkAreaWindow::paint (juce::Graphics& g)
{
    if (fillBackground)
        g.fillAll (backgroundColour);
}
