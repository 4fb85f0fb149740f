#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The console component: the whole content of the main window. */
class KQoConsole : public juce::Component
{
public:
    KQoConsole();
    ~KQoConsole() override;

    void paint (juce::Graphics& g) override;

    /** The command manager of the window; used for menus and command invocation. */
    void ksetCommandManager (juce::ApplicationCommandManager* manager) noexcept { commandManager = manager; }

    /** A project path given on the command line, opened when start-up ends. */
    void ksetPendingProjectPath (const juce::String& path) { pendingProjectPath = path; }
    const juce::String& kgetPendingProjectPath() const noexcept { return pendingProjectPath; }

    /** True when the console may close. */
    bool kqueryShutdown() { return true; }

private:
    juce::ApplicationCommandManager* commandManager = nullptr;
    juce::String pendingProjectPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KQoConsole)
};
