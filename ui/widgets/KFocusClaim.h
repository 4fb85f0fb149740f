#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives a component the keyboard focus now, and once more should the focus land elsewhere in
    its window on its own soon after. A drag whose picture has a window of its own holds the
    keyboard focus while it lasts; when the window gets the focus back, the framework hands it
    to what had it as the drag began (the palette a drop came from), not to the editor that
    took the drop. The claim ends once it has given the focus back, at the next press of a
    mouse button (the person chooses the focus now), when a dialog blocks the component, or
    after a second. Message thread. */
class KFocusClaim : private juce::FocusChangeListener,
                    private juce::MouseListener,
                    private juce::Timer
{
public:
    static constexpr int kClaimMs = 1000;

    /** Takes the focus for the component when it shows and nothing modal blocks it, and holds
        the claim; nothing otherwise. */
    explicit KFocusClaim (juce::Component& component);
    ~KFocusClaim() override;

    bool KisHeld() const noexcept { return held; }

private:
    void globalFocusChanged (juce::Component* focused) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void timerCallback() override;
    void krelease();

    juce::Component::SafePointer<juce::Component> claimant;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (KFocusClaim)
};
