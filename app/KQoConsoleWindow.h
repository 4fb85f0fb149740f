#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KQoConsole;

/** The main window: owns the command manager and the console component and runs the last
    step of the quit sequence on a 50 ms timer. */
class KQoConsoleWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    KQoConsoleWindow();
    ~KQoConsoleWindow() override;

    /** Remembers the first parameter as the pending project when it names an existing
        "*.pjxml" file. */
    bool ksetPendingProjectFromCommandLine (const juce::StringArray& parameters);

    bool kisQuitConfirmed() const noexcept { return quitConfirmed; }

    KQoConsole* kgetConsole() const noexcept { return console; }

    void closeButtonPressed() override;

private:
    void timerCallback() override;

    juce::ApplicationCommandManager commandManager;
    KQoConsole* console = nullptr; // owned as the window's content component
    bool quitConfirmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KQoConsoleWindow)
};
