#pragma once

#include "foundation/KListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A receiver of the presses and drags on clickable labels; it tells the labels apart by the
    event's component and reads the modifier keys from the event. Override only what is
    needed. */
class KClickableLabelListener
{
public:
    virtual ~KClickableLabelListener() = default;

    virtual void KlabelMouseUp (const juce::MouseEvent&) {}
    virtual void KlabelMouseDown (const juce::MouseEvent&) {}
    /** A move with a button held, between the press and the release the label reported. */
    virtual void KlabelMouseDrag (const juce::MouseEvent&) {}
};

/** A label that reports mouse presses, drags and releases to its listeners, the last added
    first, instead of handling them itself, so that a click never opens its text editor.
    Message thread. */
class KClickableLabel : public juce::Label
{
public:
    KClickableLabel();
    ~KClickableLabel() override = default;

    /** Appends the listener (not owned); null and one already present are ignored. */
    void KaddListener (KClickableLabelListener* listener);

    /** Removes the listener if present; a listener that dies before the label calls it. */
    void KremoveListener (KClickableLabelListener* listener);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    KListenerList<KClickableLabelListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KClickableLabel)
};
