/*
 * Opens the real setup dialog in a window, switches tabs by clicking them and follows which screen
 * is bound to the adapter. OpenDialog launches and closes the window, and boundScreens turns the
 * binding into a three-digit text such as 001. Opening, closing and online changes arrive through
 * the message loop, so the tests pump messages until a condition holds. The world is declared
 * before OpenDialog, so the window is gone before the world is destroyed.
 */
#include "ui/setup/KVarlinkDeviceSetupDialog.h"
#include "ui/setup/KVarlinkDeviceSetupGeneralScreen.h"
#include "ui/setup/KVarlinkDeviceSetupNetworkScreen.h"
#include "ui/setup/KVarlinkDeviceSetupSerialScreen.h"
#include "ui/setup/tests/KVarlinkSetupTestWorld.h"

// The adapter's setup dialog: only the visible tab's screen is bound to the adapter, and
// Done, Escape and the window's close button leave none bound.

namespace
{
    using KVarlinkSetupTest::KAdapterWorld;

    /** Which screens the adapter reaches, as "general network serial" flags. */
    std::string boundScreens (KVarlinkDeviceSetupDialog& dialog, KPhysicalDevice& device)
    {
        // A screen counts as bound only if it both listens to the device and points to it. The
        // digits follow the tab order, so 010 means that tab 1, the network screen, is the bound
        // one.
        const auto& listeners = device.KgetStatusListeners();
        std::string flags;
        for (KDeviceSetupScreen* screen : std::initializer_list<KDeviceSetupScreen*> {
                 &dialog.KgetGeneralScreen(), &dialog.KgetNetworkScreen(), &dialog.KgetSerialScreen() })
            flags += listeners.Kcontains (screen) && screen->KgetPhysicalDevice() == &device ? "1" : "0";
        return flags;
    }

    struct OpenDialog
    {
        explicit OpenDialog (KAdapterWorld& world)
        {
            // Counted before the window exists, so that the destructor can tell when it has left
            // the desktop again.
            desktopBefore = juce::Desktop::getInstance().getNumComponents();
            dialog = KVarlinkDeviceSetupDialog::KgetInstance();
            // The dialog instance is shared, so the tab is set before activation to make the
            // general screen the first one bound.
            dialog->setCurrentTabIndex (0);
            dialog->KactivateDialog (world.device.get());
            KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (KVarlinkDeviceSetupDialog::kTitleRow), true, true, 0);
            // The launch is asynchronous. The result is kept for the tests to assert, because a
            // fatal gtest assertion cannot be used in a constructor.
            shown = KTest::KpumpMessagesUntil ([this] { return dialog->isShowing(); }, 20000);
        }

        ~OpenDialog()
        {
            // Finds no window if the test has already closed it, and then there is nothing left to
            // close.
            if (auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>())
                KTest::KcloseWindow (*window);
            // The window deletes itself after it closes.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] {
                return ! dialog->isShowing() && juce::Desktop::getInstance().getNumComponents() <= desktopBefore;
            }, 20000));
            // Comes last: the wait above still asks the dialog whether it is showing, and the
            // window has to be gone before its content is released.
            KBaseDialog::KreleaseCachedDialogs();
        }

        // Goes through the tab button as a user would, instead of setting the index directly.
        void clickTab (int index)
        {
            KSetupScreenTest::KclickOn (*dialog->getTabbedButtonBar().getTabButton (index));
        }

        bool closed() { return KTest::KpumpMessagesUntil ([this] { return ! dialog->isShowing(); }, 20000); }

        KVarlinkDeviceSetupDialog* dialog = nullptr;
        int desktopBefore = 0;
        bool shown = false;
    };
}

TEST (VarlinkSetupDialog, OnlyTheVisibleTabsScreenIsBound)
{
    KAdapterWorld world;
    OpenDialog d (world);
    ASSERT_TRUE (d.shown);
    auto& device = *world.device;

    EXPECT_EQ ("100", boundScreens (*d.dialog, device));
    EXPECT_EQ (0, d.dialog->KgetCurrentTab());
    // Jumps over tab 1 and then goes back, so that binding is seen not to depend on the tabs being
    // visited in order.
    d.clickTab (2);
    EXPECT_EQ ("001", boundScreens (*d.dialog, device));
    d.clickTab (1);
    EXPECT_EQ ("010", boundScreens (*d.dialog, device));
    EXPECT_EQ (1, d.dialog->KgetCurrentTab());
    EXPECT_EQ (d.dialog->getWidth() - 24, d.dialog->KgetNetworkScreen().getWidth());

    KSetupScreenTest::KclickOn (d.dialog->KgetDoneButton());
    // Checked before any wait for the window: Done unbinds during the click itself, not when the
    // window disappears.
    EXPECT_EQ ("000", boundScreens (*d.dialog, device));
    EXPECT_EQ (nullptr, d.dialog->KgetDevice());
    EXPECT_EQ (-1, d.dialog->KgetCurrentTab());
    // Only the window is gone now. The dialog object lives until OpenDialog is destroyed, which
    // allows the tab change below.
    EXPECT_TRUE (d.closed());

    // A tab change without an adapter binds nothing.
    d.dialog->setCurrentTabIndex (2);
    EXPECT_EQ ("000", boundScreens (*d.dialog, device));
}

TEST (VarlinkSetupDialog, ClosingTheWindowUnbindsTheVisibleScreen)
{
    struct Case { const char* what; bool escape; };
    for (const auto& c : { Case { "close button", false }, Case { "Escape", true } })
    {
        SCOPED_TRACE (c.what);
        KAdapterWorld world;
        OpenDialog d (world);
        ASSERT_TRUE (d.shown);
        // Leaves the first tab, so that closing has to unbind the screen visible at that moment
        // and not just the general one.
        d.clickTab (2);
        ASSERT_EQ ("001", boundScreens (*d.dialog, *world.device));

        if (c.escape)
            KTest::KpressKey (*d.dialog, juce::KeyPress (juce::KeyPress::escapeKey));
        else
            KTest::KcloseWindow (*d.dialog->findParentComponentOfClass<juce::DialogWindow>());
        ASSERT_TRUE (d.closed());
        EXPECT_EQ ("000", boundScreens (*d.dialog, *world.device));
        EXPECT_EQ (nullptr, d.dialog->KgetDevice());
    }
}

// An adapter that goes away (the service deletes its discovered device) while the dialog is
// open is forgotten: no later tab change hands it to a screen, and Done touches it no more.
TEST (VarlinkSetupDialog, ADestroyedAdapterIsNeverBoundAgain)
{
    KAdapterWorld world;
    OpenDialog d (world);
    ASSERT_TRUE (d.shown);
    d.clickTab (1);
    ASSERT_EQ (world.device.get(), d.dialog->KgetNetworkScreen().KgetPhysicalDevice());

    // Destroys the device while the network screen is bound to it. No messages are pumped before
    // the checks, so the dialog must have let go of it by the time reset returns.
    world.device.reset();
    EXPECT_EQ (nullptr, d.dialog->KgetDevice());
    EXPECT_EQ (-1, d.dialog->KgetCurrentTab());
    // Starting from tab 1, this order makes each click a real tab change and ends on the screen
    // that was bound when the adapter went away.
    for (int tab : { 0, 2, 1 })
    {
        d.clickTab (tab);
        EXPECT_EQ (nullptr, d.dialog->KgetGeneralScreen().KgetPhysicalDevice()) << tab;
        EXPECT_EQ (nullptr, d.dialog->KgetNetworkScreen().KgetPhysicalDevice()) << tab;
        EXPECT_EQ (nullptr, d.dialog->KgetSerialScreen().KgetPhysicalDevice()) << tab;
    }
    KSetupScreenTest::KclickOn (d.dialog->KgetDoneButton());
    EXPECT_TRUE (d.closed());
}

TEST (VarlinkSetupDialog, TheThreeTabsShowASimulatedAdapter)
{
    KAdapterWorld world;
    world.record->KsetVarlinkMode (1);
    // The lowest byte is the first part of the address, so this reads 192.168.1.50.
    world.record->KsetTargetIP (192u | (168u << 8) | (1u << 16) | (50u << 24));
    world.record->KsetTargetPort (4001);
    OpenDialog d (world);
    ASSERT_TRUE (d.shown);

    const char* names[] = { "setup-adapter-general", "setup-adapter-network", "setup-adapter-serial" };
    for (int tab = 0; tab < 3; ++tab)
    {
        d.clickTab (tab);
        KTest::KwriteSnapshot (*d.dialog, names[tab]);
    }
    // The loop ends on tab 2, so the serial screen is the one still bound and filled here.
    EXPECT_EQ ("192.168.1.50", d.dialog->KgetSerialScreen().KgetTargetIPEditor().getText());
}

TEST (VarlinkSetupDialog, TheChangeButtonsFollowTheAdaptersOnlineMessage)
{
    struct Case
    {
        const char* what;
        int tab;
        // A function instead of a reference, because the dialog does not exist yet when the table
        // is built. The lambdas name their return type, as a deduced one would drop the reference
        // and try to copy the button.
        juce::Button& (*button) (KVarlinkDeviceSetupDialog&);
    };
    const Case cases[] = {
        { "network", 1, [] (KVarlinkDeviceSetupDialog& d) -> juce::Button& { return d.KgetNetworkScreen().KgetChangeButton(); } },
        { "serial", 2, [] (KVarlinkDeviceSetupDialog& d) -> juce::Button& { return d.KgetSerialScreen().KgetModifyButton(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KAdapterWorld world;
        OpenDialog d (world);
        ASSERT_TRUE (d.shown);
        d.clickTab (c.tab);
        auto& button = c.button (*d.dialog);
        ASSERT_TRUE (button.isEnabled());

        // The proxy's online message reaches the screen through the device.
        world.proxy->KsetOnlineFlag (false);
        // The message takes its way through the message loop, so the button is polled while
        // messages run.
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&button] { return ! button.isEnabled(); }, 20000));
        // The button is disabled by now, so the click must neither change the tab nor cause a
        // write.
        KSetupScreenTest::KclickOn (button);
        EXPECT_TRUE (d.dialog->KgetCurrentTab() == c.tab && world.writes().empty());
        world.proxy->KsetOnlineFlag (true);
        // Coming back online enables the button again without a tab change or a new binding.
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&button] { return button.isEnabled(); }, 20000));
    }
}
