/*
 * Tests what the cached dialogs have in common: how single instances are made and released, and
 * how a result travels from a button, key or close box to its receivers. Release hooks are kept by
 * rank and run once. Results take one of two ways: a dialog shown on its own tells the listeners
 * added to it, while one launched in a window tells the globally registered receivers, with the ID
 * given at launch. Receivers write "name:ID=result" into the fixture's log, where 0 stands for OK
 * and 1 for Cancel. Window results arrive through the message loop, so those tests pump messages
 * before reading the log.
 */
#include "tests/support/KDialogResultRecorder.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KAsyncCANPanelConfigDialog.h"
#include "ui/dialogs/KAsyncControlPageSizeDialog.h"
#include "ui/dialogs/KAsyncUserInputDialog.h"
#include "ui/dialogs/KAsyncUserSelectionDialog.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/dialogs/KNetworkInterfaceSelectionDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
    // Release hooks are plain function pointers and cannot carry a reference to the fixture, so
    // their log is a static that the fixture clears around each test.
    std::vector<int>& frameReleaseLog()
    {
        static std::vector<int> log;
        return log;
    }

    // Each rank yields a function of its own, so hooks can be told apart both by address when
    // registered and by the number they write.
    template <int Rank>
    void frameReleaseHook()
    {
        frameReleaseLog().push_back (Rank);
    }

    using FrameReceiver = KTest::KDialogResultRecorder;

    bool frameWaitUntilNoWindow()
    {
        return KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; });
    }

    // Returns null when nothing is modal or the modal component is not a dialog window, so callers
    // assert on it before using it.
    juce::DialogWindow* frameOpenWindow()
    {
        return dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    // Receivers and cached dialogs are process-wide, so each test must start and end without the
    // registrations of another.
    class DialogFrame : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            KUtility::KclearModalDialogResultListeners();
            frameReleaseLog().clear();
        }

        void TearDown() override
        {
            // Releasing runs any hooks still registered, and those may write to the release log,
            // so the log is cleared after it.
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
            frameReleaseLog().clear();
        }

        juce::StringArray log;
    };
}

TEST_F (DialogFrame, ReleaseRunsTheHooksInRankOrderWhateverTheRegistrationOrder)
{
    KBaseDialog::KregisterCachedDialogRelease (20, &frameReleaseHook<20>);
    KBaseDialog::KregisterCachedDialogRelease (3, &frameReleaseHook<3>);
    KBaseDialog::KregisterCachedDialogRelease (36, &frameReleaseHook<36>);
    KBaseDialog::KregisterCachedDialogRelease (1, &frameReleaseHook<1>);
    KBaseDialog::KregisterCachedDialogRelease (3, &frameReleaseHook<3>);   // again: listed once
    KBaseDialog::KregisterCachedDialogRelease (2, &frameReleaseHook<2>);
    // A null hook is not counted. Of the seven calls the repeated 3 and this one drop out, which
    // leaves 5.
    KBaseDialog::KregisterCachedDialogRelease (7, nullptr);
    EXPECT_EQ (5, KBaseDialog::KgetNumCachedDialogReleases());

    KBaseDialog::KreleaseCachedDialogs();
    EXPECT_EQ ((std::vector<int> { 1, 2, 3, 20, 36 }), frameReleaseLog());
    // Running the hooks also empties the registry, so a dialog has to be registered again when its
    // getter makes a new instance.
    EXPECT_EQ (0, KBaseDialog::KgetNumCachedDialogReleases());

    // A second release at an empty registry does nothing.
    KBaseDialog::KreleaseCachedDialogs();
    EXPECT_EQ (5u, frameReleaseLog().size());
}

TEST_F (DialogFrame, EachGetterMakesOneInstanceAndANewOneAfterRelease)
{
    // Holds a getter and its matching single release, so that the same steps can run over
    // unrelated dialog classes.
    struct Case
    {
        const char* what;
        std::function<juce::Component*()> get;
        std::function<void()> releaseOne;
    };

    const Case cases[] = {
        { "selection prompt", [] { return KAsyncUserSelectionDialog::KgetInstance(); }, [] { KAsyncUserSelectionDialog::KreleaseInstance(); } },
        { "input prompt", [] { return KAsyncUserInputDialog::KgetInstance(); }, [] { KAsyncUserInputDialog::KreleaseInstance(); } },
        { "page size", [] { return KAsyncControlPageSizeDialog::KgetInstance(); }, [] { KAsyncControlPageSizeDialog::KreleaseInstance(); } },
        { "CAN page", [] { return KAsyncCANPanelConfigDialog::KgetInstance(); }, [] { KAsyncCANPanelConfigDialog::KreleaseInstance(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A safe pointer turns null when its component is deleted. Comparing addresses would prove
        // nothing, as a new dialog may be given the memory of the old one.
        juce::Component::SafePointer<juce::Component> first (c.get());
        ASSERT_NE (nullptr, first.getComponent());
        EXPECT_EQ (first.getComponent(), c.get());

        KBaseDialog::KreleaseCachedDialogs();
        EXPECT_EQ (nullptr, first.getComponent()) << "deleted by the release";
        juce::Component::SafePointer<juce::Component> second (c.get());
        ASSERT_NE (nullptr, second.getComponent());

        // Its own release, then the shared one: nothing is deleted twice.
        c.releaseOne();
        EXPECT_EQ (nullptr, second.getComponent());
        KBaseDialog::KreleaseCachedDialogs();
        // The getter still works after both releases. The instance made here is left to the shared
        // release of the next case or of TearDown().
        EXPECT_NE (nullptr, c.get());
    }
}

TEST_F (DialogFrame, ADialogShownOutsideAWindowTellsItsOwnReceivers)
{
    auto* dialog = KAsyncUserSelectionDialog::KgetInstance();
    FrameReceiver a ("A", log), b ("B", log), c ("C", log);
    // Only A, B and C count: the second B and the null are ignored. They are called from the last
    // added to the first, hence C, B, A below.
    dialog->KaddResultListener (&a);
    dialog->KaddResultListener (&b);
    dialog->KaddResultListener (&b);
    dialog->KaddResultListener (&c);
    dialog->KaddResultListener (nullptr);
    dialog->KsetResultID (11);

    // B removes itself and C while it is called: A is still called, once.
    b.whenCalled = [&] { dialog->KremoveResultListener (&b); dialog->KremoveResultListener (&c); };
    dialog->KactivateDialog ("Pick one", { "One", "Two" });
    KTest::KOnDesktop shown (*dialog);
    KTest::Kclick (dialog->KgetCancelButton(), dialog->KgetCancelButton().getLocalBounds().getCentre());
    EXPECT_EQ (juce::StringArray ({ "C:11=1", "B:11=1", "A:11=1" }), log);

    log.clear();
    KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
    // Only A is still listed, so the second click shows that the removals lasted.
    EXPECT_EQ (juce::StringArray ({ "A:11=0" }), log);
    // The receiver is local while the cached dialog lives until TearDown(), so it must not stay in
    // the dialog's list.
    dialog->KremoveResultListener (&a);
}

TEST_F (DialogFrame, ReceiversSharingACallbackIDAllHearItAndUnregister)
{
    FrameReceiver a ("A", log), b ("B", log);
    for (auto* r : { &a, &b })
    {
        // Each receiver takes itself off the global list while that list is being worked through,
        // which must not keep the other one from its call.
        r->whenCalled = [r] { KUtility::KunregisterModalDialog (r); };
        KUtility::KregisterModalDialog (r);
    }

    auto* dialog = KAsyncUserInputDialog::KgetInstance();
    dialog->KactivateTextInput ("Please enter new page name", "Page 1");
    KUtility::KlaunchAsyncDialog (dialog, "Rename Page", false, true, 1);
    ASSERT_NE (nullptr, frameOpenWindow());
    KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
    ASSERT_TRUE (frameWaitUntilNoWindow());
    // The window can be gone before both results are delivered. The wait is not asserted, because
    // a missing call shows in the log comparison that follows, together with what did arrive.
    KTest::KpumpMessagesUntil ([this] { return log.size() >= 2; }, 1000);

    EXPECT_EQ (juce::StringArray ({ "B:1=0", "A:1=0" }), log);
    EXPECT_EQ (0, KUtility::KgetNumModalDialogResultListeners());
    // The text was not edited, so OK returns the one given at activation.
    EXPECT_EQ ("Page 1", dialog->KgetUserInput());
}

TEST_F (DialogFrame, AWindowLaunchedWithIDZeroCallsNobodyAndKeepsTheRegistrations)
{
    FrameReceiver a ("A", log);
    KUtility::KregisterModalDialog (&a);

    auto* dialog = KAsyncUserSelectionDialog::KgetInstance();
    dialog->KactivateDialog ("Pick one", { "One" });
    KUtility::KlaunchAsyncDialog (dialog, "Device", true, false, 0);
    ASSERT_NE (nullptr, frameOpenWindow());
    KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
    ASSERT_TRUE (frameWaitUntilNoWindow());
    // The condition is never true, so this simply pumps for 50 ms and gives an unwanted call time
    // to show up before the log is found empty.
    KTest::KpumpMessagesUntil ([] { return false; }, 50);

    EXPECT_TRUE (log.isEmpty());
    EXPECT_TRUE (KUtility::KisModalDialogRegistered (&a));
    // Without a receiver the answer can still be read from the dialog: OK took the first item,
    // index 0.
    EXPECT_EQ (0, dialog->KgetSelectedIndex());
}

TEST_F (DialogFrame, ClosingAWindowWithoutItsButtonsGivesTheDialogsCancelResult)
{
    struct Case
    {
        const char* what;
        bool escape;
        bool input;
        // The ID given at launch comes back as the middle part of the expected text: 11 with
        // Cancel's result 1 reads "A:11=1".
        int callbackID;
        juce::String expected;
    };

    const Case cases[] = {
        { "selection prompt, close button", false, false, 11, "A:11=1" },
        { "selection prompt, Escape", true, false, 2, "A:2=1" },
        { "input prompt, close button", false, true, 100, "A:100=1" },
        { "input prompt, Escape", true, true, 102, "A:102=1" },
    };

    FrameReceiver a ("A", log);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        log.clear();
        // Registered anew in each case and taken off at its end, so that one closing gives exactly
        // one entry in the log.
        KUtility::KregisterModalDialog (&a);

        juce::Component* dialog = nullptr;
        if (c.input)
        {
            auto* input = KAsyncUserInputDialog::KgetInstance();
            input->KactivateTextInput ("Please enter new page name", "Page 1");
            dialog = input;
        }
        else
        {
            auto* selection = KAsyncUserSelectionDialog::KgetInstance();
            selection->KactivateDialog ("Pick one", { "One", "Two" });
            dialog = selection;
        }

        // The window is made modal by the launch, which is what lets frameOpenWindow() find it on
        // the next line.
        KUtility::KlaunchAsyncDialog (dialog, "Prompt", ! c.input, true, c.callbackID);
        auto* window = frameOpenWindow();
        ASSERT_NE (nullptr, window);
        if (c.escape)
            KTest::KpressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
        else
            KTest::KcloseWindow (*window);

        ASSERT_TRUE (frameWaitUntilNoWindow());
        // As the result may follow the closing, the log is read only after one entry has come in
        // or a second has passed.
        KTest::KpumpMessagesUntil ([this] { return log.size() >= 1; }, 1000);
        EXPECT_EQ (juce::StringArray ({ c.expected }), log);

        // The answer is Cancel's, not what the activation left.
        if (c.input)
            EXPECT_EQ ("", KAsyncUserInputDialog::KgetInstance()->KgetUserInput());
        else
            EXPECT_EQ (-1, KAsyncUserSelectionDialog::KgetInstance()->KgetSelectedIndex());
        KUtility::KunregisterModalDialog (&a);
    }
}

TEST_F (DialogFrame, TheDialogsAreReleasedInTheShutdownOrderWhicheverWasMadeFirst)
{
    // Notes each dialog's name at the moment it is deleted. It is local to the test, which works
    // because the release below deletes the dialogs before it goes out of scope.
    struct DeletionLog : juce::ComponentListener
    {
        void componentBeingDeleted (juce::Component& component) override { order.add (component.getName()); }
        juce::StringArray order;
    } deletions;

    // Made in an order unlike the shutdown order.
    const std::pair<const char*, juce::Component*> made[] = {
        { "interface selection", KNetworkInterfaceSelectionDialog::KgetInstance() },
        { "page size", KAsyncControlPageSizeDialog::KgetInstance() },
        { "selection prompt", KAsyncUserSelectionDialog::KgetInstance() },
        { "CAN page", KAsyncCANPanelConfigDialog::KgetInstance() },
        { "input prompt", KAsyncUserInputDialog::KgetInstance() },
    };
    // The name is set on the component itself because the listener is handed nothing but the
    // component when it is being deleted.
    for (const auto& [name, dialog] : made)
    {
        dialog->setName (name);
        dialog->addComponentListener (&deletions);
    }

    KBaseDialog::KreleaseCachedDialogs();
    // The interface selection was made first and goes last, and the CAN page, made fourth, goes
    // first, so the order follows the ranks and is neither the order of creation nor its reverse.
    EXPECT_EQ (juce::StringArray ({ "CAN page", "input prompt", "selection prompt", "page size", "interface selection" }), deletions.order);
}
