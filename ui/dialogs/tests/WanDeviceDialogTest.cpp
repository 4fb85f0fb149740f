/*
 * Drives the remote-device dialog from typed address to connect, cancel and refusal, with a device
 * simulator answering in place of a real one. A test calls open, which builds the world, the
 * dialog answerer and the dialog in that order, then search, which types an address and clicks.
 * The query ends on another thread, so a test pumps messages until the search button is enabled
 * again and then reads the labels. TearDown takes the parts down in the opposite order, dialog
 * first.
 */
#include "discovery/KPembraDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "proxies/KPembraDeviceProxy.h"
#include "proxies/KProxyObjectRegistration.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsoleWanDeviceDialog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

// The remote-device dialog against a simulated device of the text protocol on loopback: the
// query runs on a proxy processor thread and its answer reaches the screen through the
// proxy's change broadcast.
namespace
{
    /** The service's clients and UDP frames on a test network, and a device with the MAC of
        the ID on its own loopback address. */
    struct WanWorld
    {
        // Without proxies the object factory is left as it is, which gives the last search test a
        // screen that cannot make a proxy. The console's MAC differs from both device IDs used
        // below.
        WanWorld (juce::uint64 id, bool withProxies) : recorder (id)
        {
            if (withProxies)
                KObjectFactory::KregisterProxyObjects();
            KUtility::KgetSystemSettings().localIPAddresses = {};
            console.KsetMAC ({ 0x00, 0x1D, 0xC1, 0x99, 0x99, 0x98 });
            juce::Array<int> failedPorts;
            udpStarted = KPembraService::KgetInstance().KstartUDPServer (&console, failedPorts);
            EXPECT_TRUE (udpStarted);
        }

        ~WanWorld()
        {
            // Stops the server just when this object started it. The body runs before the members
            // are destroyed, so the console ID handed to the server by pointer still exists here.
            if (udpStarted)
                KPembraService::KgetInstance().KstopUDPServer();
        }

        KTest::KPembraDeviceSimulator& device() { return recorder.Kdevice(); }

        int queriesSeen()
        {
            // Counts the query commands the device has received since it was made. Tests compare
            // against an earlier count, so that one more query shows as a difference of 1.
            int count = 0;
            for (const auto& request : recorder.Kdevice().KgetRequests())
                count += KTest::KPembraDeviceSimulator::KcommandWordOf (request) == "DevInfo" ? 1 : 0;
            return count;
        }

        // Declared first and so destroyed last: the recorder, the log capture and the console ID
        // are gone before the process state is put back.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KPembraCommandRecorder recorder;
        KPembraDeviceID console;
        bool udpStarted = false;
    };

    class WanDeviceDialog : public ::testing::Test
    {
    protected:
        // Returns void because a fatal gtest assertion needs that. The world comes first, so that
        // the proxies are registered before the screen can ask for one. The reset at the end
        // brings a screen to its prompt whatever was shown before.
        void open (juce::uint64 id, bool withProxies = true)
        {
            world = std::make_unique<WanWorld> (id, withProxies);
            answerer = std::make_unique<KTest::KScriptedDialogAnswerer>();
            dialog = KConsoleWanDeviceDialog::KgetInstance();
            screen = KConsoleWanDeviceScreen::KgetCurrentScreen();
            ASSERT_NE (nullptr, screen);
            KConsoleWanDeviceScreen::KresetScreen();
        }

        void TearDown() override
        {
            // The screen goes first: it waits for what still runs on its proxies.
            KBaseDialog::KreleaseCachedDialogs();
            EXPECT_EQ (nullptr, KConsoleWanDeviceScreen::KgetCurrentScreen());
            answerer.reset();
            world.reset();
        }

        void search (const juce::String& address)
        {
            // The text is set without a change message, so the click on the search button is what
            // starts the query.
            screen->KgetAddressField().setText (address, false);
            press (screen->KgetSearchButton());
        }

        /** The button pressed with the dialog shown on the desktop, outside a window. */
        void press (juce::Button& button)
        {
            // Lives until the end of this method, so the dialog is on the desktop just for the
            // click.
            const KTest::KOnDesktop shown (*dialog, 0, 0);
            KTest::Kclick (button, button.getLocalBounds().getCentre());
        }

        // The button is off while a query runs and comes back on with either outcome, found or not
        // found. That makes it the sign that the query has ended.
        bool answered() { return screen->KgetSearchButton().isEnabled(); }

        std::unique_ptr<WanWorld> world;
        std::unique_ptr<KTest::KScriptedDialogAnswerer> answerer;
        KConsoleWanDeviceDialog* dialog = nullptr;
        KConsoleWanDeviceScreen* screen = nullptr;
    };
}

//==============================================================================
TEST_F (WanDeviceDialog, AnsweringDeviceShowsItsIdentityAndEnablesConnect)
{
    // The two IDs lie on either side of 2^40. In the second the top byte is 00, so the number is
    // smaller, yet the MAC text must still show six pairs, beginning with 00.
    struct Case { const char* what; juce::uint64 id; const char* mac; };
    const Case cases[] = {
        { "first byte set", 0x0A1B2C3D4E5Full, "0A-1B-2C-3D-4E-5F" },
        { "first byte zero: below 2^40", 0x00112233445Aull, "00-11-22-33-44-5A" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open (c.id);
        EXPECT_EQ ("Please enter the IP address of remote device.", screen->KgetMessageLabel().getText());

        search (world->device().KgetAddress());
        EXPECT_FALSE (screen->KgetSearchButton().isEnabled()) << "off while the query runs";
        // Until the answer arrives the screen reports the ID used for the query; the device's own
        // ID is checked after the wait.
        EXPECT_EQ (KConsoleWanDeviceScreen::kQueryDeviceID, screen->KgetDeviceID());
        // Messages must be pumped here, as the proxy's change broadcast is delivered on the
        // message thread. A plain wait would block that thread and the button would stay off.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return answered(); }, 20000));

        EXPECT_EQ (c.id, screen->KgetDeviceID());
        EXPECT_EQ (juce::String (c.mac), screen->KgetMACLabel().getText());
        EXPECT_EQ ("Simulated processor", screen->KgetNameLabel().getText());
        EXPECT_EQ ("PX-8", screen->KgetModelLabel().getText());
        EXPECT_EQ (KUtility::KgetLocalizedMessageText (454), screen->KgetMessageLabel().getText());
        EXPECT_TRUE (screen->KgetConnectButton().isEnabled());
        EXPECT_FALSE (screen->KgetDeviceProxy()->KisOnline());
        // Splits the two cases: the small ID is checked against the limit, and the other one
        // writes the snapshot, so the picture is written once per run.
        if (c.id < (1ull << 40))
            EXPECT_LT (screen->KgetDeviceID(), 1ull << 40);
        else
            KTest::KwriteSnapshot (*dialog, "WanDeviceDialog");

        // Connect makes the proxy under the device's own ID, queries it and closes with 0.
        const int queries = world->queriesSeen();
        // The text heard ends in the dialog's result: 0 after connect here, -1 after cancel in the
        // replaced-proxy test.
        const auto heard = KTest::KrunDialogInWindow (*dialog, KUtility::KgetLocalizedText (KConsoleWanDeviceDialog::kTitleRow),
                                                      KConsoleWanDeviceDialog::kCallbackID, [&] {
            KTest::Kclick (screen->KgetConnectButton(), screen->KgetConnectButton().getLocalBounds().getCentre());
        });
        EXPECT_EQ ("R:1=0", heard);
        ASSERT_NE (nullptr, screen->KgetDeviceProxy());
        EXPECT_EQ (c.id, screen->KgetDeviceProxy()->KgetDeviceID64());
        // The dialog closes without waiting for the new query, which runs on a proxy thread, so
        // the count may rise a little later. Exactly one more query is expected.
        EXPECT_TRUE (KTest::KwaitUntil ([&] { return world->queriesSeen() == queries + 1; }, 10000));

        // Reopened, the screen shows the prompt and empty fields; the proxy stays.
        KConsoleWanDeviceScreen::KresetScreen();
        EXPECT_EQ ("", screen->KgetMACLabel().getText());
        EXPECT_EQ ("", screen->KgetAddressField().getText());
        EXPECT_EQ ("Please enter the IP address of remote device.", screen->KgetMessageLabel().getText());
        EXPECT_TRUE (screen->KgetSearchButton().isEnabled());
        EXPECT_FALSE (screen->KgetConnectButton().isEnabled());
        EXPECT_NE (nullptr, screen->KgetDeviceProxy());
        // Each case needs a device with another ID, so the world is taken down by hand. The
        // framework calls TearDown once more after the test, so it has to work with everything
        // already released.
        TearDown();
    }
}

TEST_F (WanDeviceDialog, SilentDeviceIsNotFoundAndConnectDoesNothing)
{
    open (0x0A1B2C3D4E5Full);
    // Set after open and before search, so the first query already meets the refusal. The ID then
    // goes to 0, which is how the screen marks that no device was found.
    world->device().KsetRefuseCommands (true);
    search (world->device().KgetAddress());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return answered(); }, 20000));

    EXPECT_EQ (0u, screen->KgetDeviceID());
    EXPECT_EQ ("Device not found. Please retry.", screen->KgetMessageLabel().getText());
    EXPECT_EQ ("", screen->KgetMACLabel().getText()) << "no MAC is known";
    EXPECT_EQ ("", screen->KgetMACText());
    EXPECT_FALSE (screen->KgetConnectButton().isEnabled());
    EXPECT_TRUE (world->log.Kcontains ("KPembraService::KsendWanDeviceInfoQueryRequest: Error getting device info from device"));

    // Even pressed by other means, connect without a device ID neither queries nor closes.
    const auto* proxy = screen->KgetDeviceProxy();
    // Records the actions the screen sends. It is a local object, so it has to be removed from the
    // screen's listeners before the test returns.
    struct Heard : KDialogScreenListener
    {
        void KscreenActionHandler (int action) override { actions.add (action); }
        juce::Array<int> actions;
    } heard;
    KConsoleWanDeviceScreen::KaddScreenListener (&heard);
    // Calls the handler directly, because a click on a disabled button would not reach it. The
    // same proxy pointer and an empty action list show that nothing was started or closed.
    screen->buttonClicked (&screen->KgetConnectButton());
    EXPECT_EQ (proxy, screen->KgetDeviceProxy());
    EXPECT_TRUE (heard.actions.isEmpty());

    press (screen->KgetCancelButton());
    // The list holds the cancel action alone, which also confirms that the connect attempt before
    // it sent none.
    EXPECT_EQ (juce::Array<int> { KConsoleWanDeviceScreen::kCancelAction }, heard.actions);
    KConsoleWanDeviceScreen::KremoveScreenListener (&heard);
}

TEST_F (WanDeviceDialog, AddressThatIsNoDottedIPv4IsRefusedAndCleared)
{
    open (0x0A1B2C3D4E5Full);
    const auto warning = KUtility::KgetLocalizedMessageText (394) + KUtility::KgetLocalizedMessageText (235);
    // One address for each way to fail: a part above 255, three parts, five parts and no text at
    // all.
    for (const char* address : { "192.168.1.300", "10.0.0", "10.0.0.1.2", "" })
    {
        SCOPED_TRACE (address);
        // Taken before the search, so that each round expects exactly one further box. The
        // assertion on the size is fatal because the lines after it read the last request.
        const auto asked = answerer->KgetRequests().size();
        search (address);
        ASSERT_EQ (asked + 1, answerer->KgetRequests().size());
        EXPECT_EQ (KDialogKind::warningOkCancel, answerer->KgetRequests().back().kind);
        EXPECT_EQ (warning, answerer->KgetRequests().back().message);
        EXPECT_EQ ("", screen->KgetAddressField().getText());
        EXPECT_TRUE (screen->KgetSearchButton().isEnabled());
        // A refused address never gets as far as a proxy, which fits the count of 0 queries after
        // the loop.
        EXPECT_EQ (nullptr, screen->KgetDeviceProxy());
    }
    EXPECT_TRUE (warning.startsWith ("Invalid IP address."));
    EXPECT_EQ (0, world->queriesSeen());
}

// Cancel, reopen and search again while the first query still waits on the device: the first
// proxy is set aside, not deleted under its command, and goes once that command has ended.
TEST_F (WanDeviceDialog, ProxyReplacedDuringItsQueryIsDeletedOnlyAfterTheQueryEnded)
{
    open (0x0A1B2C3D4E5Full);
    // The mutex guards both release and blocked, which the device's observer and the test thread
    // share.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    int blocked = 0;
    world->device().KsetRequestObserver ([&] (const std::string& request) {
        if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) != "DevInfo")
            return;
        std::unique_lock<std::mutex> lock (mutex);
        // The first query waits here and later ones pass, as blocked is then already 1 or more.
        // The wait gives the mutex up, so the test can read the counter meanwhile, and its time
        // limit keeps a failing test from hanging.
        if (blocked++ == 0)
            released.wait_for (lock, std::chrono::seconds (10), [&] { return release; });
    });

    search (world->device().KgetAddress());
    // Goes on once the device holds the first query, so the proxy is certain to have a command
    // under way when it is replaced.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { const std::lock_guard<std::mutex> lock (mutex); return blocked == 1; }, 10000));
    auto* first = screen->KgetDeviceProxy();

    const auto heard = KTest::KrunDialogInWindow (*dialog, "Search for Remote Device", KConsoleWanDeviceDialog::kCallbackID, [&] {
        KTest::Kclick (screen->KgetCancelButton(), screen->KgetCancelButton().getLocalBounds().getCentre());
    });
    EXPECT_EQ ("R:1=-1", heard);

    KConsoleWanDeviceScreen::KresetScreen();
    search (world->device().KgetAddress());
    EXPECT_NE (first, screen->KgetDeviceProxy());
    ASSERT_EQ (1, screen->KgetRetiredProxyCount()) << "set aside while its query waits";
    // The old pointer may still be used here, since the retired count of 1 shows the proxy is
    // kept. Once the query is released below, it must not be touched again.
    EXPECT_EQ (1, first->KgetCommandCount());

    {
        // Set under the mutex, so the waiting observer cannot miss the change between its test and
        // its sleep.
        const std::lock_guard<std::mutex> lock (mutex);
        release = true;
    }
    released.notify_all();

    // Two things must happen, in either order: the second query answers, and the retired proxy is
    // deleted after its command ended.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return answered() && screen->KgetRetiredProxyCount() == 0; }, 20000));
    EXPECT_EQ (0x0A1B2C3D4E5Full, screen->KgetDeviceID());
    EXPECT_EQ ("0A-1B-2C-3D-4E-5F", screen->KgetMACLabel().getText());
}

TEST_F (WanDeviceDialog, WithoutAProxySearchStaysOffUntilTheNextReset)
{
    open (0x0A1B2C3D4E5Full, false);
    search (world->device().KgetAddress());
    EXPECT_EQ (nullptr, screen->KgetDeviceProxy());
    // With no proxy there is no answer to turn the button on again, so the reset has to do it.
    EXPECT_FALSE (screen->KgetSearchButton().isEnabled());
    EXPECT_TRUE (world->log.Kcontains ("Not Yet Implemented object ID 300014"));
    KConsoleWanDeviceScreen::KresetScreen();
    EXPECT_TRUE (screen->KgetSearchButton().isEnabled());
}

TEST_F (WanDeviceDialog, LayoutFollowsTheDialogSize)
{
    open (0x0A1B2C3D4E5Full);
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 600, 280), dialog->getBounds());
    dialog->setSize (700, 300);
    // The screen is 4 smaller than the dialog in both directions: 700 by 300 gives 696 by 296.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 696, 296), screen->getBounds());
    // Field and search button share a centre line: 100 + 20 / 2 and 95 + 30 / 2 are both 110. The
    // field ends at 225 + 220 = 445, and the button starts 10 further on.
    EXPECT_EQ (juce::Rectangle<int> (225, 100, 220, 20), screen->KgetAddressField().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (455, 95, 70, 30), screen->KgetSearchButton().getBounds());
    // Connect and cancel are centred as a pair: they reach from 248 to 378 + 70 = 448, whose
    // middle, 348, is half of the screen's 696.
    EXPECT_EQ (juce::Rectangle<int> (248, 261, 70, 30), screen->KgetConnectButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (378, 261, 70, 30), screen->KgetCancelButton().getBounds());
    EXPECT_EQ (juce::Colour (0xffff0000), screen->KgetMessageLabel().findColour (juce::Label::textColourId));
}
