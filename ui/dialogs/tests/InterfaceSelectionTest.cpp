/*
 * Checks the dialog that lets the user pick one network interface from a list. Activation fills a
 * combo box from the caller's strings, and when the launched window closes, the id of the chosen
 * item goes to the registered listeners as the result. The tests compare the ids and the reported
 * result, the layout at several sizes, and a snapshot. The dialog and its screen are shared
 * instances, so a new activation has to replace what the last one left.
 */
#include "tests/support/KDialogResultRecorder.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KNetworkInterfaceSelectionDialog.h"
#include "ui/widgets/KAsyncDialog.h"

#include <gtest/gtest.h>

namespace
{
    // Tests fetch the dialog themselves. It needs no desktop setup here, because it is only
    // clicked inside a launched window.
    class InterfaceSelection : public ::testing::Test
    {
    protected:
        void SetUp() override { KUtility::KclearModalDialogResultListeners(); }

        void TearDown() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
        }
    };
}

// An item's id is its entry's position plus one, so id - 1 leads back to the caller's list. Empty
// entries get no item but still use up their number: with the second of three empty, the ids are 1
// and 3.
TEST_F (InterfaceSelection, TheResultIsTheChosenItemsIDWhichNamesItsEntry)
{
    struct Case
    {
        const char* what;
        juce::StringArray interfaces;
        int chooseId;                  // 0: keep the first item
        bool closeWindow;              // instead of Ok
        juce::Array<int> ids;
        // The result follows the equals sign; 0 means there was nothing to choose.
        juce::String heard;
    };

    const Case cases[] = {
        { "three interfaces, the third chosen", { "192.168.1.10", "10.0.0.5", "172.16.0.2" }, 3, false, { 1, 2, 3 }, "R:1=3" },
        { "three interfaces, the first kept", { "192.168.1.10", "10.0.0.5", "172.16.0.2" }, 0, false, { 1, 2, 3 }, "R:1=1" },
        { "an empty middle entry: items 1 and 3", { "192.168.1.10", "", "172.16.0.2" }, 3, false, { 1, 3 }, "R:1=3" },
        { "an empty list: 0", {}, 0, false, {}, "R:1=0" },
        { "closing the window answers what Ok would", { "192.168.1.10", "10.0.0.5" }, 2, true, { 1, 2 }, "R:1=2" },
    };

    // One instance serves all cases, so the empty list also shows that activation removes the
    // earlier items.
    auto* dialog = KNetworkInterfaceSelectionDialog::KgetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KNetworkInterfaceSelectionDialog::KactivateDialog ("More than 1 network interface detected.", c.interfaces);
        auto& box = KNetworkInterfaceSelectionDialog::KgetScreen()->KgetInterfaceBox();
        juce::Array<int> ids;
        for (int i = 0; i < box.getNumItems(); ++i)
            ids.add (box.getItemId (i));
        EXPECT_EQ (c.ids, ids);
        // Activation selects the first item by itself, or reports 0 when there is none.
        EXPECT_EQ (c.ids.isEmpty() ? 0 : 1, KNetworkInterfaceSelectionDialog::KgetSelectedInterfaceID());
        EXPECT_EQ ("More than 1 network interface detected.", KNetworkInterfaceSelectionDialog::KgetScreen()->KgetPromptLabel().getText());

        // Set without a notification, so the result has to come from the box's state and not from
        // a change callback.
        if (c.chooseId != 0)
            box.setSelectedId (c.chooseId, juce::dontSendNotification);

        juce::StringArray heard;
        KTest::KDialogResultRecorder receiver ("R", heard);
        // Must be registered before the launch and unregistered at the end of the round, because
        // the receiver is a local.
        KUtility::KregisterModalDialog (&receiver);
        KUtility::KlaunchAsyncDialog (dialog, "Network Interface Selection", true, false, 1);
        auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (nullptr, window);
        if (c.closeWindow)
            KTest::KcloseWindow (*window);
        else
            KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());

        ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
        // The result may arrive after the window has gone, so it gets up to a second of its own.
        KTest::KpumpMessagesUntil ([&heard] { return ! heard.isEmpty(); }, 1000);
        // Comparing the whole list also proves that the result was reported only once.
        EXPECT_EQ (juce::StringArray ({ c.heard }), heard);
        KUtility::KunregisterModalDialog (&receiver);
    }
}

// Content wider than 450 or higher than 175 is not stretched but centred; a smaller window narrows
// it, and the height stays at 175 for scrolling.
TEST_F (InterfaceSelection, TheContentStaysAtMost450WideAnd175HighCentredInTheWindow)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> prompt, box, ok;
        int screenHeight;
    };

    // At 460 by 250 the visible height is 250 - 50 = 200. The spare (200 - 175) / 2 = 12 moves the
    // prompt from 20 to 32 and the box from 130 to 142, and (460 - 450) / 2 = 5 is the left edge.
    // At 400 by 200 only 150 are visible, so there is no offset.
    const Case cases[] = {
        // 200 visible: offset 12.
        { 460, 250, { 5, 32, 450, 90 }, { 55, 142, 350, 25 }, { 195, 210, 70, 30 }, 200 },
        { 700, 250, { 125, 32, 450, 90 }, { 175, 142, 350, 25 }, { 315, 210, 70, 30 }, 200 },
        { 400, 200, { 0, 20, 400, 90 }, { 50, 130, 300, 25 }, { 165, 160, 70, 30 }, 175 },
    };

    auto* dialog = KNetworkInterfaceSelectionDialog::KgetInstance();
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 460, 250), dialog->getLocalBounds());
    auto* screen = KNetworkInterfaceSelectionDialog::KgetScreen();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " by " + juce::String (c.height));
        dialog->setSize (c.width, c.height);
        // The bottom 50 pixels stay free for the Ok button, whose top is 40 above the dialog's
        // lower edge.
        EXPECT_EQ (juce::Rectangle<int> (0, 0, c.width, c.height - 50), KNetworkInterfaceSelectionDialog::KgetScrollWindow()->getBounds());
        EXPECT_EQ (juce::Rectangle<int> (0, 0, c.width, c.screenHeight), screen->getBounds());
        EXPECT_EQ (c.prompt, screen->KgetPromptLabel().getBounds());
        EXPECT_EQ (c.box, screen->KgetInterfaceBox().getBounds());
        EXPECT_EQ (c.ok, dialog->KgetOkButton().getBounds());
    }
    EXPECT_FALSE (screen->KisBackgroundFilled());
}

TEST_F (InterfaceSelection, SnapshotFilled)
{
    auto* dialog = KNetworkInterfaceSelectionDialog::KgetInstance();
    // The blank line in the prompt makes the snapshot show a text of several lines.
    KNetworkInterfaceSelectionDialog::KactivateDialog ("More than 1 network interface detected.\n\nPlease select the interface to perform the UDP test.",
                                                      { "192.168.1.10", "10.0.0.5", "172.16.0.2" });
    KUtility::KlaunchAsyncDialog (dialog, "Network Interface Selection", true, false, 0);
    auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (nullptr, window);
    EXPECT_TRUE (KTest::KwriteSnapshot (*window, "network-interface-selection").existsAsFile());
    KTest::KcloseWindow (*window);
    // The window must be gone before TearDown releases the dialog inside it.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
}
