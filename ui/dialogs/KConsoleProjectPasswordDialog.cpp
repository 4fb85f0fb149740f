/*
 * Shows whether a project has a password and lets the user add, change or clear it through modal
 * boxes. The dialog makes one screen, publishes it in a file-level pointer and puts it in a scroll
 * window; activation goes through that pointer and hands the screen its project. A button click
 * first verifies the current password, then collects the new input, writes to the project and
 * reads the state back from it. The texts and the enabled state of the buttons follow the
 * project's key rather than a separate record. Activation must come before any click has an
 * effect, since a screen without a project ignores them.
 */
#include "ui/dialogs/KConsoleProjectPasswordDialog.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "project/KProjectContainer.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    constexpr int kPasswordTextOk = 79;
    constexpr int kPasswordTextDeviceSecurity = 217;
    constexpr int kPasswordTextClearPassword = 222;
    constexpr int kPasswordTextChangePassword = 223;
    constexpr int kPasswordTextAddPassword = 224;

    // These rows go to KgetLocalizedMessageText, the ones above to KgetLocalizedText; the two are
    // separate numberings, so a row must not be moved from one group to the other.
    constexpr int kPasswordMessageVerificationError = 46;
    constexpr int kPasswordMessageInvalidPassword = 47;
    constexpr int kPasswordMessageClearQuestion = 48;
    constexpr int kPasswordMessageNoPassword = 128;
    constexpr int kPasswordMessageProtected = 129;
    constexpr int kPasswordMessageEnterPassword = 130;
    constexpr int kPasswordMessageEnterNewPassword = 131;
    constexpr int kPasswordMessageConfirmPassword = 132;
    constexpr int kPasswordMessagePasswordSet = 133;
    constexpr int kPasswordMessagePasswordCleared = 134;


    // Not owning: the dialog's constructor sets it and its destructor clears it, so it is null
    // whenever no dialog exists.
    KConsoleProjectPasswordScreen* currentPasswordScreen = nullptr;

    std::unique_ptr<KConsoleProjectPasswordDialog>& cachedPasswordDialog()
    {
        static std::unique_ptr<KConsoleProjectPasswordDialog> instance;
        return instance;
    }

    /** A masked entry box titled "Change Password"; false on cancel. */
    bool askForPassword (int messageRow, juce::String& entry)
    {
        // Cleared first so that nothing from an earlier use of the variable is handed to the box.
        entry.clear();
        return KUtility::KshowTextInputBox (KUtility::KgetLocalizedText (kPasswordTextChangePassword),
                                            KUtility::KgetLocalizedMessageText (messageRow), entry, true);
    }
}

//==============================================================================
KConsoleProjectPasswordScreen::KConsoleProjectPasswordScreen()
{
    clearButton.setButtonText (KUtility::KgetLocalizedText (kPasswordTextClearPassword));
    passwordButton.setButtonText (KUtility::KgetLocalizedText (kPasswordTextChangePassword));
    clearButton.addListener (this);
    passwordButton.addListener (this);
    // The buttons are not children yet; KactivateScreen adds them once there is a project. Until
    // then resized() returns early because hasProject is false.
    setSize (500, 60);
}

KConsoleProjectPasswordScreen::~KConsoleProjectPasswordScreen()
{
    clearButton.removeListener (this);
    passwordButton.removeListener (this);
}

KConsoleProjectPasswordScreen* KConsoleProjectPasswordScreen::KgetCurrentScreen() noexcept
{
    return currentPasswordScreen;
}

// Can be called again at any time, with another project or with null. With a project the buttons
// are added if they are not yet children; with null they are taken out and the screen shrinks to
// an empty strip.
void KConsoleProjectPasswordScreen::KactivateScreen (KProjectContainer* newProject)
{
    auto* screen = currentPasswordScreen;
    if (screen == nullptr)
        return;

    screen->project = newProject;
    screen->hasProject = newProject != nullptr;
    if (screen->hasProject)
    {
        screen->KreadPasswordState();
        screen->sectionTop = 10;
        for (auto* button : { &screen->clearButton, &screen->passwordButton })
            if (button->getParentComponent() != screen)
                screen->addAndMakeVisible (button);
        // 75 is the top margin of 10, the frame of 55 and 10 below it.
        screen->setSize (screen->getWidth(), 75);
        // Called directly because setSize does nothing when the size is unchanged, as on a second
        // activation, and the buttons would then miss their places.
        screen->resized();
    }
    else
    {
        screen->removeChildComponent (&screen->clearButton);
        screen->removeChildComponent (&screen->passwordButton);
        screen->setSize (screen->getWidth(), 10);
    }
    screen->repaint();
}

// Needs a non-null project. Called on activation and after each write, so the button texts and
// hasPassword match what the project really holds.
void KConsoleProjectPasswordScreen::KreadPasswordState()
{
    hasPassword = project->KgetProjectKey().isNotEmpty();
    passwordButton.setButtonText (KUtility::KgetLocalizedText (hasPassword ? kPasswordTextChangePassword : kPasswordTextAddPassword));
    clearButton.setEnabled (hasPassword);
}

juce::String KConsoleProjectPasswordScreen::KgetStateText() const
{
    return KUtility::KgetLocalizedMessageText (hasPassword ? kPasswordMessageProtected : kPasswordMessageNoPassword);
}

// The gate in front of both changes. True at once when there is no password; a cancelled box gives
// false silently, a wrong or empty entry gives false after a message.
bool KConsoleProjectPasswordScreen::KcheckCurrentPassword()
{
    if (! hasPassword)
        return true;

    juce::String entry;
    if (! askForPassword (kPasswordMessageEnterPassword, entry))
        return false;

    if (entry.isEmpty() || ! project->KmatchesPassword (entry))
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kPasswordMessageInvalidPassword));
        return false;
    }
    return true;
}

// Verification comes before the question, so someone without the password never reaches the point
// of confirming. Either refusal leaves the project untouched.
void KConsoleProjectPasswordScreen::KclearPassword()
{
    if (! KcheckCurrentPassword())
        return;
    if (! KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (kPasswordMessageClearQuestion)))
        return;

    project->KsetProjectPassword ({});
    KreadPasswordState();
    // The state text is drawn in paint(), not held by a label, so a changed password shows only
    // after a repaint.
    repaint();
    KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (kPasswordMessagePasswordCleared));
}

// Up to three boxes in a row: current password, new one, confirmation. The project is written only
// after the last two agree, so a cancel or a mismatch at any step keeps the old password.
void KConsoleProjectPasswordScreen::KsetNewPassword()
{
    if (! KcheckCurrentPassword())
        return;

    juce::String entry;
    if (! askForPassword (kPasswordMessageEnterNewPassword, entry))
        return;

    // An empty password would store the hash of nothing, which no later entry here can
    // match: the password could never be changed or cleared again.
    if (entry.isEmpty())
    {
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (kPasswordMessageVerificationError));
        return;
    }

    juce::String confirmation;
    if (! askForPassword (kPasswordMessageConfirmPassword, confirmation))
        return;

    if (confirmation != entry)
    {
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (kPasswordMessageVerificationError));
        return;
    }

    project->KsetProjectPassword (entry);
    KreadPasswordState();
    repaint();
    KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (kPasswordMessagePasswordSet));
}

void KConsoleProjectPasswordScreen::buttonClicked (juce::Button* button)
{
    // KclearPassword and KsetNewPassword use the project without checking it themselves.
    if (project == nullptr)
        return;
    if (button == &clearButton)
        KclearPassword();
    else if (button == &passwordButton)
        KsetNewPassword();
}

void KConsoleProjectPasswordScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));
    if (! hasProject)
        return;

    const int width = getWidth();
    g.setColour (juce::Colour (KBaseDialog::kFrameColour));
    g.drawRoundedRectangle (juce::Rectangle<int> (50, sectionTop, width - 100, 55).toFloat(), 5.0f, 1.0f);

    g.setColour (juce::Colour (KBaseDialog::kSectionTitleColour));
    g.setFont (12.0f);
    g.drawText (KUtility::KgetLocalizedText (kPasswordTextDeviceSecurity), 55, sectionTop + 2, 400, 15,
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (KBaseDialog::kCaptionColour));
    g.setFont (15.0f);
    // The text starts at 75 and is width - 325 wide, so it ends at width - 250, exactly where the
    // clear button begins.
    g.drawText (KgetStateText(), 75, sectionTop + 20, width - 325, 20, juce::Justification::centredLeft, true);
}

void KConsoleProjectPasswordScreen::resized()
{
    if (! hasProject)
        return;
    // Two buttons of 90 side by side, the second ending at width - 70, which is 20 inside the
    // frame's right edge at width - 50.
    const int width = getWidth();
    clearButton.setBounds (width - 250, 30, 90, 25);
    passwordButton.setBounds (width - 160, 30, 90, 25);
}

//==============================================================================
KConsoleProjectPasswordDialog::KConsoleProjectPasswordDialog()
{
    screen = std::make_unique<KConsoleProjectPasswordScreen>();
    currentPasswordScreen = screen.get();

    scrollWindow = std::make_unique<KScrollWindow>();
    scrollWindow->setScrollBarsShown (true, false, true, true);
    scrollWindow->setViewedComponent (screen.get(), false);

    okButton.setButtonText (KUtility::KgetLocalizedText (kPasswordTextOk));
    okButton.addListener (this);
    addAndMakeVisible (*scrollWindow);
    addAndMakeVisible (okButton);
    // Last, because it triggers resized(), which uses both the scroll window and the screen.
    setSize (550, 150);
}

KConsoleProjectPasswordDialog::~KConsoleProjectPasswordDialog()
{
    okButton.removeListener (this);
    // The screen is taken out of the scroll window before it is destroyed, so the window never
    // holds a dead component; the shared pointer is cleared for the same reason.
    scrollWindow->setViewedComponent (nullptr, false);
    currentPasswordScreen = nullptr;
    screen.reset();
    scrollWindow.reset();
}

KConsoleProjectPasswordDialog* KConsoleProjectPasswordDialog::KgetInstance()
{
    auto& instance = cachedPasswordDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleProjectPasswordDialog());
        // Registered only when an instance is made, so once per instance; a call after a release
        // makes and registers a new one.
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleProjectPasswordDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleProjectPasswordDialog::KreleaseInstance()
{
    cachedPasswordDialog().reset();
}

void KConsoleProjectPasswordDialog::KactivateDialog (KProjectContainer* newProject)
{
    project = newProject;
    KConsoleProjectPasswordScreen::KactivateScreen (newProject);
}

void KConsoleProjectPasswordDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (0);
}

void KConsoleProjectPasswordDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsoleProjectPasswordDialog::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    scrollWindow->setSize (width - 4, height - 54);
    // The width follows the dialog but stops at 480: a dialog of 550 gives 526, one of 504 or less
    // gives 480. The height is passed through because KactivateScreen decides it.
    screen->setSize (width - 4 >= 500 ? width - 24 : 480, screen->getHeight());
    okButton.setBounds ((width - 74) / 2, height - 39, 70, 30);
}
