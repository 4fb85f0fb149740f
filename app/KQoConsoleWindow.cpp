/*
 * Joins the command manager, the console as window content and the console's menu bar, and
 * releases them in the destructor before the console goes. Closing takes two steps: the close
 * button asks the console, and only its consent starts the timer whose first tick confirms and
 * requests the quit. A project path from the command line is checked here and handed to the
 * console as pending.
 */
#include "app/KQoConsoleWindow.h"

#include "app/KQoConsole.h"
#include "ui/widgets/KDialogOwner.h"

namespace
{
    constexpr const char* kWindowTitle = "Vostra Console";
    constexpr juce::uint32 kWindowBackground = 0xffd3d3d3;
    constexpr int kQuitTimerMs = 50;
    constexpr const char* kProjectFileMark = ".pjxml";
}

KQoConsoleWindow::KQoConsoleWindow()
    : juce::DocumentWindow (kWindowTitle, juce::Colour (kWindowBackground), juce::DocumentWindow::allButtons, true)
{
    setResizable (true, false);
    setResizeLimits (400, 300, 8192, 8192);
    setUsingNativeTitleBar (true);

    auto content = std::make_unique<KQoConsole>();
    content->ksetCommandManager (&commandManager);
    commandManager.registerAllCommandsForTarget (content.get());
    if (auto* application = juce::JUCEApplication::getInstance())
        commandManager.registerAllCommandsForTarget (application);
    // Kept before release() below hands the ownership to the window.
    console = content.get();
    // The console answers its commands wherever the keyboard focus is (a dialog's window, or
    // none while a menu of the bar is open).
    commandManager.setFirstCommandTarget (console);
    setContentOwned (content.release(), true);

    // This call creates the menu bar component, so the console can be given it only afterwards.
    setMenuBar (console);
    console->ksetMenuBarComponent (getMenuBarComponent());

    centreWithSize (getWidth(), getHeight());
    setFullScreen (true);
    setVisible (true);
    // Every dialog of the console stays in front of this window.
    KUtility::KsetMainWindow (this);
    quitConfirmed = false;
}

KQoConsoleWindow::~KQoConsoleWindow()
{
    // The menu bar and the command manager both hold plain pointers to the console, so they let go
    // of it before it is deleted.
    setMenuBar (nullptr);
    commandManager.setFirstCommandTarget (nullptr);
    // The console's destructor stops every service and saves the settings.
    clearContentComponent();
    console = nullptr;
    stopTimer();
}

bool KQoConsoleWindow::ksetPendingProjectFromCommandLine (const juce::StringArray& parameters)
{
    if (parameters.isEmpty())
        return false;

    const auto path = parameters[0];
    if (path.isEmpty() || ! path.contains (kProjectFileMark))
        return false;

    // A relative name is resolved against the working directory, an absolute path is taken as it
    // is.
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    if (! file.existsAsFile() || console == nullptr)
        return false;

    console->ksetPendingProjectPath (file.getFullPathName());
    return true;
}

void KQoConsoleWindow::closeButtonPressed()
{
    if (console != nullptr && console->kqueryShutdown())
        startTimer (kQuitTimerMs);
}

void KQoConsoleWindow::timerCallback()
{
    // A JUCE timer repeats, so it is stopped first to fire once. The flag is set before the
    // request, so code that the request runs already finds the quit confirmed.
    stopTimer();
    quitConfirmed = true;
    KQoConsole::krequestApplicationQuit();
}
