#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KWindowManagerSession.h"
#include "ui/widgets/KAlertDialogHandler.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KDialogOwner.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace
{
    constexpr int kOwnedShowTimeoutMs = 20000;

    void* ownedNativeOf (juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr ? peer->getNativeHandle() : nullptr;
    }

    /** How the window manager showed a box: read while the box is open (inside its modal loop
        when it blocks), then the box is closed as a user would leave it. */
    struct OwnedBoxSeen
    {
        bool shown = false;
        void* owner = nullptr;
        bool aboveOwner = false;
        bool aboveMainWindow = false;
        bool focused = false;
    };

    class OwnedBoxWatcher : private juce::Timer
    {
    public:
        /** Watches for the next modal window other than the one given. */
        OwnedBoxWatcher (juce::Component& mainWindowToUse, juce::Component* notThisOne = nullptr)
            : mainWindow (mainWindowToUse), ignored (notThisOne), startedMs (juce::Time::getMillisecondCounter())
        {
            startTimer (20);
        }

        ~OwnedBoxWatcher() override { stopTimer(); }

        OwnedBoxSeen seen;
        bool done = false;
        std::function<void (juce::Component&)> whileOpen;

    private:
        void timerCallback() override
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            auto* box = modal != nullptr ? modal->getTopLevelComponent() : nullptr;
            if (box == nullptr || box == ignored || ownedNativeOf (*box) == nullptr)
                return;

            // Focus follows the window manager's mapping: wait for both, within a time.
            const bool viewable = KTest::KisWindowViewable (ownedNativeOf (*box));
            const bool focused = viewable && KTest::KhasInputFocus (ownedNativeOf (*box));
            if (! focused && juce::Time::getMillisecondCounter() - startedMs < (juce::uint32) kOwnedShowTimeoutMs)
                return;

            stopTimer();
            seen.shown = viewable;
            seen.focused = focused;
            seen.owner = KTest::KgetTransientFor (ownedNativeOf (*box));
            seen.aboveMainWindow = KTest::KisStackedAbove (ownedNativeOf (*box), ownedNativeOf (mainWindow));
            seen.aboveOwner = seen.owner != nullptr && KTest::KisStackedAbove (ownedNativeOf (*box), seen.owner);
            if (whileOpen)
                whileOpen (*box);
            box->exitModalState (0);
            done = true;
        }

        juce::Component& mainWindow;
        juce::Component* ignored;
        const juce::uint32 startedMs;
    };

    class OwnedDialogScreen : public juce::Component
    {
    public:
        OwnedDialogScreen() { setSize (320, 180); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::lightsteelblue); }
    };

    /** A console window under a real window manager, with the real boxes installed. The
        framework's windows are managed only by a window manager that ran before the program
        reached the display: these tests run in a child run of this program, which
        DialogOwner.BoxesStayInFrontUnderAWindowManager starts under one, and are skipped
        anywhere else. */
    class DialogOwnerUnderManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! manager.KgetProblem().isEmpty())
                GTEST_SKIP() << "runs in DialogOwner.BoxesStayInFrontUnderAWindowManager: " << manager.KgetProblem();

            KUtility::KsetDialogHandler (&handler);
            mainWindow = std::make_unique<juce::DocumentWindow> ("Console", juce::Colours::lightgrey, juce::DocumentWindow::allButtons);
            mainWindow->setUsingNativeTitleBar (true);
            mainWindow->setContentOwned (new OwnedDialogScreen(), false);
            mainWindow->centreWithSize (800, 600);
            mainWindow->setVisible (true);
            KUtility::KsetMainWindow (mainWindow.get());
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return KTest::KhasInputFocus (ownedNativeOf (*mainWindow)); }, kOwnedShowTimeoutMs))
                << "the window manager gives the main window the focus";
        }

        void TearDown() override
        {
            mainWindow.reset();
            KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; });
        }

        static bool closed()
        {
            return KTest::KpumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, kOwnedShowTimeoutMs);
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KWindowManagerSession manager { false };
        KAlertDialogHandler handler;
        std::unique_ptr<juce::DocumentWindow> mainWindow;
    };
}

TEST_F (DialogOwnerUnderManager, EveryBoxOpensInFrontOfTheMainWindowWithTheFocus)
{
    KTest::KTemporaryFolder temporary;
    KUtility::KgetSystemSettings().lastBrowseFolder = temporary.KgetFolder();
    OwnedDialogScreen content;

    struct Case
    {
        const char* what;
        std::function<void()> open; // returns once the box is closed, or at once for one that stays open
    };
    const Case cases[] = {
        { "a dialog launched asynchronously", [&content] { KUtility::KlaunchAsyncDialog (&content, "Document", true, false, 0); } },
        { "a warning box, which blocks", [] { KUtility::KshowWarningOkCancelBox ("The device is offline."); } },
        { "the information box, which stays open", [] { KUtility::KshowInformationBox ("Saved."); } },
        { "a question with three buttons", [] { KUtility::KshowYesNoCancelBox ("Save the project first?"); } },
        { "the text input box", [] { juce::String text ("Page 1"); KUtility::KshowTextInputBox ("Rename Page", "Name", text, false); } },
        { "the file chooser", [] { KUtility::KbrowseForFileToOpen ("Please select the project file to open.", "*.pjxml"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The system's own chooser, where there is one, is another program that ties itself
        // to the active window.
        if (juce::String (c.what) == "the file chooser" && juce::FileChooser::isPlatformDialogAvailable())
            continue;

        OwnedBoxWatcher watcher (*mainWindow);
        c.open();
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&watcher] { return watcher.done; }, kOwnedShowTimeoutMs * 2));
        ASSERT_TRUE (closed());

        EXPECT_TRUE (watcher.seen.shown);
        EXPECT_EQ (ownedNativeOf (*mainWindow), watcher.seen.owner) << "tied to the main window";
        EXPECT_TRUE (watcher.seen.aboveMainWindow);
        EXPECT_TRUE (watcher.seen.focused);
    }
}

TEST_F (DialogOwnerUnderManager, ABoxOpenedFromADialogStaysInFrontOfThatDialog)
{
    OwnedDialogScreen content;
    KUtility::KlaunchAsyncDialog (&content, "Preset Manager", true, false, 0);
    auto* dialog = content.getTopLevelComponent();
    ASSERT_NE (dialog, &content);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return KTest::KhasInputFocus (ownedNativeOf (*dialog)); }, kOwnedShowTimeoutMs));

    OwnedBoxWatcher watcher (*mainWindow, dialog);
    KUtility::KshowWarningOkCancelBox ("The preset could not be copied.");
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&watcher] { return watcher.done; }, kOwnedShowTimeoutMs * 2));

    EXPECT_EQ (ownedNativeOf (*dialog), watcher.seen.owner);
    EXPECT_TRUE (watcher.seen.aboveOwner);
    EXPECT_TRUE (watcher.seen.aboveMainWindow);
    EXPECT_TRUE (watcher.seen.focused);

    dialog->exitModalState (0);
    EXPECT_TRUE (closed());
}

// Under a window manager a box tied to no window may open behind the main window, where the
// console then looks frozen.
TEST (DialogOwner, BoxesStayInFrontUnderAWindowManager)
{
    KTest::KWindowManagerSession manager (true);
    if (! manager.KgetProblem().isEmpty())
        GTEST_SKIP() << "needs a window manager: " << manager.KgetProblem();

    juce::String output;
    EXPECT_TRUE (manager.KrunTestsUnderIt ("DialogOwnerUnderManager.*", output)) << output;
}
