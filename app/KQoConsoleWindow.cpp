#include "app/KQoConsoleWindow.h"

#include "app/KQoConsole.h"

namespace
{
    constexpr int kQuitTimerMs = 50;
}

KQoConsoleWindow::KQoConsoleWindow()
    : juce::DocumentWindow ("Vostra Console", juce::Colour (0xffd3d3d3), juce::DocumentWindow::allButtons, true)
{
    setResizable (true, false);
    setResizeLimits (400, 300, 8192, 8192);
    setUsingNativeTitleBar (true);

    auto content = std::make_unique<KQoConsole>();
    content->ksetCommandManager (&commandManager);
    console = content.get();
    setContentOwned (content.release(), true);

    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

KQoConsoleWindow::~KQoConsoleWindow()
{
    stopTimer();
    clearContentComponent();
}

bool KQoConsoleWindow::ksetPendingProjectFromCommandLine (const juce::StringArray& parameters)
{
    if (parameters.isEmpty())
        return false;

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (parameters[0].unquoted()));
    if (! file.existsAsFile() || ! file.hasFileExtension ("pjxml"))
        return false;

    console->ksetPendingProjectPath (file.getFullPathName());
    return true;
}

void KQoConsoleWindow::closeButtonPressed()
{
    if (console->kqueryShutdown())
        startTimer (kQuitTimerMs);
}

void KQoConsoleWindow::timerCallback()
{
    stopTimer();
    quitConfirmed = true;

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
