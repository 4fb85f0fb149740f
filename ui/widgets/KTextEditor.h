#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text editor that can select its whole text 50 ms after it gains the keyboard focus, so
    that a click or a Tab into the field leaves its text ready to be typed over; leaving the
    field clears the selection. Message thread. */
class KTextEditor : public juce::TextEditor,
                    private juce::Timer
{
public:
    static constexpr int kSelectAllDelayMs = 50;

    explicit KTextEditor (bool selectAllOnFocus);
    ~KTextEditor() override;

    bool KisSelectingAllOnFocus() const noexcept { return selectAllOnFocus; }
    /** True from the focus until the delayed select-all has run (or the focus has gone):
        keys sent meanwhile would be selected and typed over. */
    bool KisSelectAllPending() const noexcept { return isTimerRunning(); }

    void focusGained (juce::Component::FocusChangeType cause) override;
    void focusLost (juce::Component::FocusChangeType cause) override;

private:
    void timerCallback() override;

    const bool selectAllOnFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTextEditor)
};
