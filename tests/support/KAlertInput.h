#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A person at the framework's alert box: started before the call that shows the box, it waits
    on the message loop (its timer runs inside the box's modal loop) until an alert window is
    the modal window, records what the box showed, lets the test act on it (type into its field,
    take a snapshot) and presses one of its buttons. Message thread. */
namespace KTest
{
    /** What a shown alert box looked like. */
    struct KSeenAlert
    {
        juce::String title;
        juce::String message;
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::StringArray buttons;
    };

    class KAlertPresser : private juce::Timer
    {
    public:
        explicit KAlertPresser (juce::String buttonToPress, std::function<void (juce::AlertWindow&)> act = {});
        ~KAlertPresser() override;

        KSeenAlert seen;
        bool pressed = false;

    private:
        void timerCallback() override;

        juce::String button;
        std::function<void (juce::AlertWindow&)> action;
        JUCE_DECLARE_NON_COPYABLE (KAlertPresser)
    };
}
