/*
 * Tests how the result of an asynchronous dialog reaches the registered listeners, and how
 * KlaunchAsyncDialog builds, shows and closes its window. The first tests call
 * KdispatchModalDialogResult directly; the later ones launch a DialogScreen, end it by close
 * button, Escape or its own button, and run the message loop until the window is gone and the
 * result is logged. The receivers of a test write to one shared log, so its order is the order of
 * the calls. The content belongs to the test, so the window has to be gone before the screen
 * leaves its scope.
 */
#include "foundation/KLogger.h"
#include "tests/support/KDialogResultRecorder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNativeWindowLog.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "tests/support/KWindowManagerSession.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace
{
    using ResultReceiver = KTest::KDialogResultRecorder;

    /** A dialog screen with one button that ends the dialog with 7, and optionally a result of
        its own for a window closed without it. */
    class DialogScreen : public juce::Component,
                         public KDialogDismissHandler
    {
    public:
        // Without an argument the screen has no close result of its own and answers a dismissal
        // with the default one.
        explicit DialogScreen (std::optional<int> closeResult = {})
            : dismissResult (closeResult)
        {
            // The window is looked up at the time of the click because it does not exist yet when
            // the screen is constructed. Without a parent window the click does nothing.
            done.onClick = [this] {
                if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
                    window->exitModalState (7);
            };
            addAndMakeVisible (done);
            addAndMakeVisible (field);
            setWantsKeyboardFocus (true);
            // Setting the size calls resized, which places the children. The launch tests compare
            // the window with these 300 by 160 pixels.
            setSize (300, 160);
        }

        void resized() override
        {
            field.setBounds (20, 20, 260, 24);
            done.setBounds (110, 110, 80, 30);
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::darkslategrey);
            g.drawText ("Name of the new page", 20, 60, 260, 24, juce::Justification::centredLeft);
        }

        // Asked when the window is closed without the button: by its close button or by Escape.
        // The returned number becomes the reported result. The Done button's 7 is reported as it
        // is, even when this screen has a close result of its own.
        int KdialogDismissed() override
        {
            ++dismissals;
            return dismissResult.value_or (KUtility::kDialogCloseResult);
        }

        juce::TextButton done { "Done" };
        juce::TextEditor field;
        // Lets a test prove that an ignored Escape asked nothing and that a real close asked
        // exactly once.
        int dismissals = 0;

    private:
        // Empty means no own result, which keeps a deliberate value such as -1 apart from the
        // default.
        std::optional<int> dismissResult;
    };

    // Gives null both when nothing is modal and when the modal component is not a dialog window.
    juce::DialogWindow* openDialogWindow()
    {
        return dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    // Counts top-level windows of all kinds, so another window left open by the test would also
    // keep this from succeeding.
    bool waitUntilNoDialog()
    {
        return KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; });
    }

    // Holds the receivers and the log they share. The log is declared before the receivers, so
    // they are destroyed before the string array they write to.
    class ResultDispatch : public ::testing::Test
    {
    public:
        // Creates a receiver but does not register it. The reference stays valid when the vector
        // grows, because the vector moves only the owning pointers and not the receivers.
        ResultReceiver& make (const char* name)
        {
            receivers.push_back (std::make_unique<ResultReceiver> (name, log));
            return *receivers.back();
        }

        KTest::KScopedProcessStateReset stateReset;
        juce::StringArray log;
        std::vector<std::unique_ptr<ResultReceiver>> receivers;
    };
}

TEST_F (ResultDispatch, EveryReceiverHearsEveryResultTheLastRegisteredFirst)
{
    auto& a = make ("A");
    auto& b = make ("B");
    KUtility::KregisterModalDialog (&a);
    KUtility::KregisterModalDialog (&b);

    KUtility::KdispatchModalDialogResult (3, -1);
    // An entry reads name, callback ID, result: "B:3=-1" is receiver B told of result -1 for
    // dialog 3. B registered last and is told first.
    EXPECT_EQ (juce::StringArray ({ "B:3=-1", "A:3=-1" }), log);
}

TEST_F (ResultDispatch, RegistrationIgnoresNullAndDuplicates)
{
    auto& a = make ("A");
    KUtility::KregisterModalDialog (nullptr);
    KUtility::KregisterModalDialog (&a);
    KUtility::KregisterModalDialog (&a);
    EXPECT_EQ (1, KUtility::KgetNumModalDialogResultListeners());

    KUtility::KdispatchModalDialogResult (1, 0);
    EXPECT_EQ (juce::StringArray ({ "A:1=0" }), log);

    // Registered twice, unregistered once: no longer told.
    KUtility::KunregisterModalDialog (&a);
    // Unregistering a receiver that is no longer in the list has no effect.
    KUtility::KunregisterModalDialog (&a);
    KUtility::KdispatchModalDialogResult (1, 5);
    EXPECT_EQ (1, log.size());
    EXPECT_EQ (0, KUtility::KgetNumModalDialogResultListeners());
}

TEST_F (ResultDispatch, ReceiversMayLeaveTheListWhileTheyAreCalled)
{
    struct Case
    {
        const char* what;
        // Registration runs A, B, C, so the calls run C, B, A. Who is still waiting depends on the
        // actor: when C acts, both others are; when B acts, only A is.
        const char* actor;                       // the receiver that acts when called
        std::function<void (ResultDispatch&)> act;
        juce::StringArray expected;
    };

    const Case cases[] = {
        { "B unregisters itself: A is still called once", "B",
          [] (ResultDispatch& t) { KUtility::KunregisterModalDialog (t.receivers[1].get()); },
          { "C:11=2", "B:11=2", "A:11=2" } },
        { "C unregisters A, not yet called: A is not called", "C",
          [] (ResultDispatch& t) { KUtility::KunregisterModalDialog (t.receivers[0].get()); },
          { "C:11=2", "B:11=2" } },
        { "C destroys A: the destroyed receiver is never called", "C",
          [] (ResultDispatch& t) { t.receivers[0].reset(); },
          { "C:11=2", "B:11=2" } },
        { "B unregisters everyone: nobody after it is called", "B",
          [] (ResultDispatch& t) { for (auto& r : t.receivers) KUtility::KunregisterModalDialog (r.get()); },
          { "C:11=2", "B:11=2" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The list is emptied before the receivers of the previous row are destroyed, so the row
        // starts with no registrations and no log.
        KUtility::KclearModalDialogResultListeners();
        receivers.clear();
        log.clear();

        for (auto* name : { "A", "B", "C" })
            KUtility::KregisterModalDialog (&make (name));
        // The letter gives the index in receivers: 'B' - 'A' is 1.
        const int actor = c.actor[0] - 'A';
        // Set after registration and run in the middle of the dispatch below. Capturing the row by
        // reference works because the dispatch finishes within this round of the loop.
        receivers[(size_t) actor]->whenCalled = [this, &c] { c.act (*this); };

        KUtility::KdispatchModalDialogResult (11, 2);
        EXPECT_EQ (c.expected, log);
    }
}

TEST_F (ResultDispatch, ADestroyedReceiverLeavesTheList)
{
    auto& a = make ("A");
    KUtility::KregisterModalDialog (&a);
    KUtility::KregisterModalDialog (&make ("B"));

    // Destroyed without being unregistered first; the count below shows that the destructor took
    // it off the list.
    receivers[0].reset();
    EXPECT_EQ (1, KUtility::KgetNumModalDialogResultListeners());
    KUtility::KdispatchModalDialogResult (4, 1);
    EXPECT_EQ (juce::StringArray ({ "B:4=1" }), log);
}

TEST_F (ResultDispatch, ALaunchedWindowShowsTheContentAndReportsWhatEndedIt)
{
    struct Case
    {
        const char* what;
        std::optional<int> ownCloseResult;
        bool escapeCloses;
        int callbackID;
        // Gets both the screen and the window because the ways to end a dialog act on different
        // ones.
        std::function<void (DialogScreen&, juce::DialogWindow&)> endIt;
        juce::StringArray expected;
    };

    const auto closeButton = [] (DialogScreen&, juce::DialogWindow& w) { KTest::KcloseWindow (w); };
    // The key goes to the content, from where an Escape has to reach the window.
    const auto escape = [] (DialogScreen& s, juce::DialogWindow&) { KTest::KpressKey (s, juce::KeyPress (juce::KeyPress::escapeKey)); };
    // Clicks the middle of the 80 by 30 button, at (40, 15) in its own coordinates, so the result
    // comes through onClick as it would for a user.
    const auto doneButton = [] (DialogScreen& s, juce::DialogWindow&) {
        KTest::Kclick (s.done, s.done.getLocalBounds().getCentre());
    };

    // The own close result of -1 replaces the default 0 for the close button and Escape, while the
    // Done button still yields 7. Callback IDs of 0 and below open and close the window as usual
    // but tell no listener.
    const Case cases[] = {
        { "closed by its close button: 0", {}, false, 5, closeButton, { "A:5=0" } },
        { "closed by Escape where allowed: 0", {}, true, 5, escape, { "A:5=0" } },
        { "a content with its own close result: that result", -1, false, 100, closeButton, { "A:100=-1" } },
        { "Escape with the content's own close result", -1, true, 100, escape, { "A:100=-1" } },
        { "ended by the dialog's own button: its result", -1, false, 2, doneButton, { "A:2=7" } },
        { "launched with callback ID 0: nobody is told", {}, true, 0, closeButton, {} },
        { "launched with a negative callback ID: nobody is told", {}, false, -3, doneButton, {} },
    };

    auto& a = make ("A");
    KUtility::KregisterModalDialog (&a);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        log.clear();

        // A new screen for each row, on the stack: the launch takes only its address, and the
        // window must be gone before the row ends.
        DialogScreen screen (c.ownCloseResult);
        KUtility::KlaunchAsyncDialog (&screen, "New Page", true, c.escapeCloses, c.callbackID);

        auto* window = openDialogWindow();
        ASSERT_NE (nullptr, window);
        EXPECT_EQ (&screen, window->getContentComponent());
        EXPECT_TRUE (log.isEmpty()) << "the launch returns at once";

        c.endIt (screen, *window);
        ASSERT_TRUE (waitUntilNoDialog());
        // The window can disappear before its result is delivered, so messages are run until the
        // log has as many entries as the row expects.
        KTest::KpumpMessagesUntil ([this, &c] { return log.size() >= c.expected.size(); }, 1000);
        EXPECT_EQ (c.expected, log);

        // The content is not the window's: it survives for the next launch.
        EXPECT_EQ (nullptr, screen.getParentComponent());
    }
}

TEST_F (ResultDispatch, EscapeDoesNotCloseAWindowThatDoesNotAllowIt)
{
    auto& a = make ("A");
    KUtility::KregisterModalDialog (&a);

    DialogScreen screen;
    KUtility::KlaunchAsyncDialog (&screen, "Device Name", false, false, 1);
    auto* window = openDialogWindow();
    ASSERT_NE (nullptr, window);

    // False means that no component took the key.
    EXPECT_FALSE (KTest::KpressKey (screen, juce::KeyPress (juce::KeyPress::escapeKey)));
    // The condition is never true, so the loop runs its full time and a window that wrongly
    // reacted to Escape gets the chance to close before the checks.
    KTest::KpumpMessagesUntil ([] { return false; }, 50);
    EXPECT_EQ (window, openDialogWindow());
    EXPECT_EQ (0, screen.dismissals);
    EXPECT_TRUE (log.isEmpty());

    KTest::KcloseWindow (*window);
    ASSERT_TRUE (waitUntilNoDialog());
    // Waits for the entry before log[0] is read.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return log.size() == 1; }));
    EXPECT_EQ ("A:1=0", log[0]);
    EXPECT_EQ (1, screen.dismissals);
}

TEST_F (ResultDispatch, TheWindowTakesTheLaunchOptions)
{
    struct Case
    {
        bool resizable;
        bool escapeCloses;
    };

    // The two options have opposite values in both rows, so passing one in place of the other
    // would show in isResizable.
    for (const auto& c : { Case { true, false }, Case { false, true } })
    {
        SCOPED_TRACE (juce::String ("resizable ") + (c.resizable ? "yes" : "no"));
        DialogScreen screen;
        KUtility::KlaunchAsyncDialog (&screen, "Project Information", c.resizable, c.escapeCloses, 1);
        auto* window = openDialogWindow();
        ASSERT_NE (nullptr, window);

        EXPECT_EQ ("Project Information", window->getName());
        EXPECT_EQ (juce::Colour (KLookAndFeel::kDialogBackgroundColour), window->getBackgroundColour());
        EXPECT_TRUE (window->isUsingNativeTitleBar());
        EXPECT_EQ (c.resizable, window->isResizable());
        for (auto* child : window->getChildren())
            EXPECT_EQ (nullptr, dynamic_cast<juce::ResizableCornerComponent*> (child)) << "no corner resizer";
        EXPECT_TRUE (window->isCurrentlyModal());

        // Centred on the screen that shows it (give or take the frame the framework allows
        // for the native title bar).
        const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds())->userArea;
        EXPECT_NEAR (area.getCentreX(), window->getScreenBounds().getCentreX(), 10);
        EXPECT_NEAR (area.getCentreY(), window->getScreenBounds().getCentreY(), 10);

        if (c.resizable)
            KTest::KwriteSnapshot (*window, "async-dialog");

        KTest::KcloseWindow (*window);
        ASSERT_TRUE (waitUntilNoDialog());
    }
}

TEST_F (ResultDispatch, AContentLaunchedAgainKeepsItsSize)
{
    for (const bool resizable : { true, false })
    {
        SCOPED_TRACE (juce::String ("resizable ") + (resizable ? "yes" : "no"));
        DialogScreen screen;
        const auto size = screen.getLocalBounds();

        // Three launches of one screen: a window that changed its content by even a few pixels
        // would show it here, because the next launch starts from the size the last one left.
        for (int launch = 1; launch <= 3; ++launch)
        {
            SCOPED_TRACE (launch);
            KUtility::KlaunchAsyncDialog (&screen, "System Preset Manager", resizable, false, 1);
            auto* window = openDialogWindow();
            ASSERT_NE (nullptr, window);
            EXPECT_EQ (size, screen.getLocalBounds());
            // The native frame lies outside the window: the window is the content.
            EXPECT_EQ (size, window->getLocalBounds());

            KTest::KcloseWindow (*window);
            ASSERT_TRUE (waitUntilNoDialog());
            EXPECT_EQ (size, screen.getLocalBounds());
        }
    }
}

// The framework shows at once a window that it remakes, wherever the window stands: a dialog
// window remade while it was being set up appeared empty at the top left of the screen, where
// the main window kept a blank patch of it, and under a window manager it could keep that
// first small size, which the reused content then took for good.
TEST_F (ResultDispatch, TheWindowIsMadeAndShownOnceWhereAndAsLargeAsItStays)
{
    // An empty problem text means that the session with a window manager was obtained, and then
    // the test is skipped. It goes on only when there is a problem text.
    const KTest::KWindowManagerSession manager (false);
    if (manager.KgetProblem().isEmpty())
        GTEST_SKIP() << "a window manager shows the frames it puts round windows, not the windows";

    for (const bool resizable : { true, false })
    {
        SCOPED_TRACE (juce::String ("resizable ") + (resizable ? "yes" : "no"));
        // Opened before the launch, because it has to witness the making and the first showing of
        // the window.
        KTest::KNativeWindowLog display;
        ASSERT_TRUE (display.KgetProblem().isEmpty()) << display.KgetProblem();

        DialogScreen screen;
        KUtility::KlaunchAsyncDialog (&screen, "Load Design to Device(s)", resizable, false, 1);
        auto* window = openDialogWindow();
        ASSERT_NE (nullptr, window);
        ASSERT_NE (nullptr, window->getPeer());
        auto* native = window->getPeer()->getNativeHandle();
        // The log must have seen the window appear before the counts below mean anything.
        ASSERT_TRUE (display.KwaitUntilShown (native));

        EXPECT_EQ (1, display.KgetNumMade());
        EXPECT_EQ (1u, display.KgetShown().size());
        for (const auto& shown : display.KgetShown())
        {
            // The one window shown is the dialog itself, and it appeared with the bounds it still
            // has now, so it was neither moved nor resized after it became visible.
            EXPECT_EQ (native, shown.window);
            EXPECT_EQ (window->getScreenBounds(), shown.bounds);
        }

        KTest::KcloseWindow (*window);
        ASSERT_TRUE (waitUntilNoDialog());
    }
}

TEST_F (ResultDispatch, ALaunchWithoutContentShowsNothing)
{
    // Created before the launch so that the error it logs is caught.
    KTest::KLogCapture capture (K_LOG_ERROR);
    KUtility::KlaunchAsyncDialog (nullptr, "Nothing", true, true, 1);
    EXPECT_EQ (nullptr, openDialogWindow());
    // Checked beside the modal window, because an empty frame could also be left open without
    // being modal.
    EXPECT_EQ (0, juce::TopLevelWindow::getNumTopLevelWindows());
    EXPECT_TRUE (capture.Kcontains ("KUtility::KlaunchAsyncDialog: No dialog content. Operation aborted!"));
}
