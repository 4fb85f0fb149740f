#pragma once

#include "ui/dialogs/KBaseDialog.h"

#include <memory>

class KProjectContainer;
class KScrollWindow;

/** The password section of the project: shows whether the project is protected and adds,
    changes or clears its password through message boxes. The project keeps only the hash
    text of a password (KEY); the entries typed here are never kept or logged. One screen at a
    time, made by the password dialog. Message thread. */
class KConsoleProjectPasswordScreen : public juce::Component,
                                      public juce::Button::Listener
{
public:
    KConsoleProjectPasswordScreen();
    ~KConsoleProjectPasswordScreen() override;

    /** Shows the password state of the project (not owned, may be null) on the current
        screen; nothing without one. */
    static void KactivateScreen (KProjectContainer* project);

    /** The screen the dialog made; null when there is none. */
    static KConsoleProjectPasswordScreen* KgetCurrentScreen() noexcept;

    bool KhasPassword() const noexcept { return hasPassword; }
    bool KhasProject() const noexcept { return hasProject; }
    juce::TextButton& KgetClearButton() noexcept { return clearButton; }
    juce::TextButton& KgetPasswordButton() noexcept { return passwordButton; }

    /** "Project has password protection" or "Project has no password". */
    juce::String KgetStateText() const;

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void KreadPasswordState();
    bool KcheckCurrentPassword();
    void KclearPassword();
    void KsetNewPassword();

    KProjectContainer* project = nullptr;
    bool hasProject = false;
    int sectionTop = 10;
    juce::TextButton clearButton;
    juce::TextButton passwordButton;
    bool hasPassword = false;

    JUCE_DECLARE_NON_COPYABLE (KConsoleProjectPasswordScreen)
};

/** "Project Password Setup": the password screen in a scroll window above an Ok button; the
    screen's buttons do all the work, Ok only closes (result 0). Made once, released at
    shutdown. Message thread. */
class KConsoleProjectPasswordDialog : public KBaseDialog,
                                      public juce::Component,
                                      public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 18;
    static constexpr int kCallbackID = 7;

    ~KConsoleProjectPasswordDialog() override;
    static KConsoleProjectPasswordDialog* KgetInstance();
    static void KreleaseInstance();

    /** Remembers the project (not owned) and shows its password state. */
    void KactivateDialog (KProjectContainer* project);

    KProjectContainer* KgetProject() const noexcept { return project; }
    KScrollWindow& KgetScrollWindow() noexcept { return *scrollWindow; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KConsoleProjectPasswordDialog();

    juce::TextButton okButton;
    KProjectContainer* project = nullptr;
    std::unique_ptr<KConsoleProjectPasswordScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;

    JUCE_DECLARE_NON_COPYABLE (KConsoleProjectPasswordDialog)
};
