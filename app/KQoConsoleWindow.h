#pragma once

#include "ui/widgets/KPopupMenuParent.h"
#include "ui/widgets/KWindowEventQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KQoConsole;

/** The main window: owns the command manager, the console component and the watcher of the
    display's waiting events, and runs the last step of the quit sequence on a 50 ms timer. */
class KQoConsoleWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    KQoConsoleWindow();
    ~KQoConsoleWindow() override;

    /** Remembers the first parameter as the console's pending project when its text contains
        ".pjxml" (letter case counts) and it names an existing file; false otherwise. Further
        parameters are ignored. */
    bool ksetPendingProjectFromCommandLine (const juce::StringArray& parameters);

    bool kisQuitConfirmed() const noexcept { return quitConfirmed; }

    /** True from a successful shutdown query until the quit timer fired. */
    bool kisQuitPending() const noexcept { return isTimerRunning(); }

    KQoConsole* kgetConsole() const noexcept { return console; }

    void closeButtonPressed() override;

private:
    void timerCallback() override;

    juce::ApplicationCommandManager commandManager;
    // Windows that go away over the console (dialogs, tooltips, drag pictures) leave no
    // picture behind.
    KWindowEventQueueWatcher eventQueueWatcher;
    KQoConsole* console = nullptr; // owned as the window's content component
    bool quitConfirmed = false;
    // The menus opened from this window open inside it, where its raise leaves them open.
    KMenuHost menuHost { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KQoConsoleWindow)
};
