#include "app/KNativeDisplay.h"
#include "app/KQoConsoleWindow.h"
#include "app/KUserInterfaceStartUp.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The application object: makes the main window at start and deletes it at the end. */
class PembraApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Vostra Console"; }
    const juce::String getApplicationVersion() override { return "4.6.6"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    /** The user interface's seams first, so that the console's start-up already finds its
        look-and-feels' factory and asks its questions in real boxes; the console brings the
        core up in its own stages. */
    void initialise (const juce::String&) override
    {
        KConsoleStartUp::KstartUserInterface();
        mainWindow = std::make_unique<KQoConsoleWindow>();
        mainWindow->ksetPendingProjectFromCommandLine (getCommandLineParameterArray());
    }

    /** The window's console stops the core as it goes. */
    void shutdown() override
    {
        mainWindow.reset();
        KConsoleStartUp::KstopUserInterface();
    }

    void anotherInstanceStarted (const juce::String&) override {}

    void systemRequestedQuit() override
    {
        if (mainWindow == nullptr || mainWindow->kisQuitConfirmed())
            quit();
        else
            mainWindow->closeButtonPressed();
    }

private:
    std::unique_ptr<KQoConsoleWindow> mainWindow;
};

juce::JUCEApplicationBase* juce_CreateApplication() { return new PembraApplication(); }

int main (int argc, char* argv[])
{
    // Before the framework connects to the display and caches its window-manager atoms.
    KNativeDisplay::KprepareForWindows();

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
