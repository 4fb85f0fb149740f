/*
 * Checks how the upgrade window follows a device's USB operation from activation to release. A
 * scripted proxy stores text and progress and sends an action message; the device built on it
 * passes this on to the dialog, which KactivateDialog registers as a status listener. The dialog
 * then refreshes its labels or, at the end, opens a box that the scripted answerer takes and
 * records. Messages are delivered while the loop is pumped, so a test pumps before it checks their
 * effect. The dialog is a shared instance that outlives a single case, so loops over devices
 * detach it at the end of each pass.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDanteDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDanteDeviceProxy.h"
#include "tests/support/KDialogResultRecorder.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsoleDeviceUSBUpgradeDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The USB firmware progress window against a proxy whose operation a worker thread drives, as
// a proxy processor thread does: status and progress written there, the action messages "l",
// "m" and "n" turned into the device's status notifications on the message thread.
namespace
{
    /** A proxy of the family whose USB operation the test runs by hand. */
    class UsbScriptedProxy : public KCalvoriaDeviceProxy
    {
    public:
        // Ownership of the identifier passes to the base class.
        UsbScriptedProxy() : KCalvoriaDeviceProxy (std::make_unique<KCalvoriaDeviceID>()) {}

        // While the operation is claimed, the dialog's button and the window's close button ask
        // before they abort.
        void Kstart() { kclaimUSBLoading(); }

        /** A progress step: text and progress, then "l". Any thread. */
        void Kstep (const juce::String& text, double value) { kshowUSBStatus (text, value); }

        /** The end: the flag given back, then "m" or "n". Any thread. */
        void Kfinish (bool success, const juce::String& text)
        {
            // Cleared before the message goes out, so that whoever handles "m" or "n" on the
            // message thread finds the operation ended.
            usbLoading = false;
            KsetUSBStatusText (text);
            // The call takes the letter's distance from "a": "m" is 12 and "n" is 13.
            KsendProxyActionMessage (success ? 'm' - 'a' : 'n' - 'a');
        }
    };

    /** A device of the family with its scripted proxy. */
    struct UsbDevice
    {
        // Must stay declared before the device: it is built first, so the device can point to it,
        // and destroyed last.
        UsbScriptedProxy proxy;
        KCalvoriaPhysicalDevice device { &proxy };
    };

    class USBUpgradeDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            dialog = KConsoleDeviceUSBUpgradeDialog::KgetInstance();
            dialog->setSize (500, 250);
        }

        void TearDown() override
        {
            // Both languages are global and would carry over into later tests. Resetting them here
            // works even when a test stopped at a failed assertion.
            KUtility::KsetTextLanguage (0);
            KUtility::KsetMessageLanguage (0);
            KBaseDialog::KreleaseCachedDialogs();
        }

        /** Runs a worker thread through the work and the message loop until it ended and
            the condition holds. */
        bool runOnWorker (const std::function<void()>& work, const std::function<bool()>& condition)
        {
            // Set only after the work has returned, so the condition is judged on a finished step.
            // It is atomic because the worker writes it while the message thread reads it.
            std::atomic<bool> done { false };
            std::thread worker ([&] { work(); done = true; });
            const bool held = KTest::KpumpMessagesUntil ([&] { return done.load() && condition(); }, 10000);
            // Joined after a timeout as well: the worker refers to locals of this call, and
            // destroying a thread that is still joinable ends the process. Pumping comes first so
            // that messages are delivered while the work is going on.
            worker.join();
            return held;
        }

        juce::String buttonText() { return dialog->KgetButton().getButtonText(); }

        /** The button pressed with the dialog shown on the desktop, outside a window. */
        void pressOnDesktop()
        {
            const KTest::KOnDesktop shown (*dialog, 0, 0);
            KTest::Kclick (dialog->KgetButton(), dialog->KgetButton().getLocalBounds().getCentre());
        }

        // Records kind and message of the boxes the dialog opens. As a member it outlives
        // TearDown, so it is still there when the dialogs are released.
        KTest::KScriptedDialogAnswerer answerer;
        KConsoleDeviceUSBUpgradeDialog* dialog = nullptr;
    };
}

//==============================================================================
TEST_F (USBUpgradeDialog, TitlesAndSuccessMessagesFollowTheOperationCode)
{
    const auto text = [] (int row) { return KUtility::KgetLocalizedText (row); };
    const auto message = [] (int row) { return KUtility::KgetLocalizedMessageText (row); };
    const juce::String diagnosticSuccess ("Successful. Device will start diagnostic test automatically.\n\n"
                                          "You can now disconnect the USB connection from the device.");
    struct Case { int code; juce::String title; juce::String success; };
    // Codes 14 and -1 both end in the unknown case, whose title writes "component" small and whose
    // message writes it large. The comparison is exact, so the trailing space in the title of code
    // 1 counts.
    const Case cases[] = {
        { 0, text (678), message (255) },
        { 1, "Calvoria Diagnostic firmware ", "Calvoria Diagnostic " + message (319) },
        { 3, "Pembra CPU Board " + text (678), message (320) },
        { 5, "Pembra Vexa Front Panel " + text (975), "Pembra Vexa Front Panel " + message (319) },
        { 6, "Booting recovery mode", "Recovery boot " + message (332) },
        { 8, "Booting (Full Test) diagnostic mode", "Full Diagnostic boot " + message (334) },
        { 9, "Fenna " + text (975), "Fenna " + message (319) },
        { 13, "Relva Amp " + text (975), "Relva Amp " + message (319) },
        { 14, "Unknown component", "Unknown Component " + diagnosticSuccess },
        { -1, "Unknown component", "Unknown Component " + diagnosticSuccess },
    };

    // Holds only for a newly made dialog, so it must stay ahead of the loop.
    EXPECT_EQ ("USB Firmware Recovery", dialog->KgetTitleLabel().getText()) << "before any activation";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        dialog->KactivateDialog (nullptr, c.code);
        EXPECT_EQ (c.title, dialog->KgetTitleLabel().getText());
        EXPECT_EQ (c.success, KConsoleDeviceUSBUpgradeDialog::KgetSuccessMessage (c.code));
        EXPECT_EQ ("Ok", buttonText()) << "a null device leaves the button";
    }
    // The table reads its texts from the same rows as the dialog, so a wrong text in a row would
    // pass there. These two checks tie rows 255 and 975 to known wording.
    EXPECT_TRUE (message (255).startsWith ("USB firmware upgrade successful."));
    EXPECT_TRUE (text (975).contains ("BIOS"));
}

TEST_F (USBUpgradeDialog, ProgressStepsChangeOnlyTheStatusAndTheEndShowsItsMessage)
{
    struct Case { const char* what; int code; bool success; juce::String message; };
    const Case cases[] = {
        { "recovery succeeds", 0, true, KUtility::KgetLocalizedMessageText (255) },
        { "recovery boot succeeds", 6, true, "Recovery boot " + KUtility::KgetLocalizedMessageText (332) },
        { "board update fails", 2, false, "USB firmware upgrade failure, please retry." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        UsbDevice usb;
        usb.proxy.Kstart();
        // Sent before the dialog is attached. Activation itself must read the current text and
        // progress, since the checks after it run without pumping.
        usb.proxy.Kstep ("Connecting", 0.1);
        dialog->KactivateDialog (&usb.device, c.code);
        EXPECT_EQ ("Connecting", dialog->KgetStatusLabel().getText());
        EXPECT_DOUBLE_EQ (0.1, dialog->KgetProgress());
        EXPECT_EQ ("Cancel", buttonText());

        // The answerer keeps its list over all cases, so each one counts from its own starting
        // number.
        const auto asked = answerer.KgetRequests().size();
        ASSERT_TRUE (runOnWorker ([&] { usb.proxy.Kstep ("Writing block 4 of 10", 0.4); },
                                  [&] { return dialog->KgetStatusLabel().getText() == "Writing block 4 of 10"; }));
        EXPECT_DOUBLE_EQ (0.4, dialog->KgetProgress());
        EXPECT_EQ ("Cancel", buttonText());
        EXPECT_EQ (KConsoleDeviceUSBUpgradeDialog::KgetOperationTitle (c.code), dialog->KgetTitleLabel().getText())
            << "a step leaves the title";
        EXPECT_EQ (asked, answerer.KgetRequests().size()) << "a step asks nothing";

        // The last step and the end come from one worker in this order. Waiting for a further
        // request, rather than for a label, makes sure the box has been opened when the checks
        // start.
        ASSERT_TRUE (runOnWorker ([&] { usb.proxy.Kstep ("Verifying", c.success ? 1.0 : 0.0); usb.proxy.Kfinish (c.success, "Done"); },
                                  [&] { return answerer.KgetRequests().size() > asked; }));
        const auto& box = answerer.KgetRequests().back();
        // Success and failure both use the information kind; only the message differs.
        EXPECT_EQ (KDialogKind::information, box.kind);
        EXPECT_EQ (c.message, box.message);
        EXPECT_EQ ("Ok", buttonText());
        EXPECT_EQ ("Done", dialog->KgetStatusLabel().getText());
        EXPECT_EQ (&usb.device, dialog->KgetDevice()) << "the window stays with its device until the button";
        // Detaches the dialog while the device still exists, and lets the next case start without
        // one.
        dialog->KactivateDialog (nullptr, 0);
    }
}

TEST_F (USBUpgradeDialog, ButtonAsksBeforeAbortingARunningOperationAndKeepsTheWindow)
{
    // Answer 1 declines and answer 0 confirms the question.
    struct Case { const char* what; int answer; bool aborted; };
    for (const auto& c : { Case { "declined", 1, false }, Case { "confirmed", 0, true } })
    {
        SCOPED_TRACE (c.what);
        UsbDevice usb;
        usb.proxy.Kstart();
        dialog->KactivateDialog (&usb.device, 0);
        // Queued before the press, because the question must already be answered when the press
        // returns.
        answerer.KaddAnswer (c.answer);
        const auto asked = answerer.KgetRequests().size();

        pressOnDesktop();

        ASSERT_EQ (asked + 1, answerer.KgetRequests().size());
        EXPECT_EQ (KDialogKind::okCancel, answerer.KgetRequests().back().kind);
        EXPECT_EQ ("USB upgrade in progress. Are you sure you want to abort this operation.", answerer.KgetRequests().back().message);
        // Confirming only sets a request on the proxy. The operation runs on until the proxy
        // reports its end, so the device and the listener stay in both cases.
        EXPECT_EQ (c.aborted, usb.proxy.KisUSBAbortRequested());
        EXPECT_EQ (&usb.device, dialog->KgetDevice());
        EXPECT_TRUE (usb.device.KgetStatusListeners().Kcontains (dialog));
        dialog->KactivateDialog (nullptr, 0);
    }
}

TEST_F (USBUpgradeDialog, ButtonAfterTheEndReleasesTheDeviceAndClosesWithZero)
{
    UsbDevice usb;
    usb.proxy.Kstart();
    dialog->KactivateDialog (&usb.device, 0);
    usb.proxy.Kfinish (true, "Done");
    // Kfinish only sends its message; the button changes to "Ok" once the loop has delivered it.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return buttonText() == "Ok"; }));
    // Taken after the result box, so the last comparison counts only what the released device
    // might still cause.
    const auto asked = answerer.KgetRequests().size();

    const auto heard = KTest::KrunDialogInWindow (*dialog, KConsoleDeviceUSBUpgradeDialog::KgetWindowTitle(), 2, [&] {
        KTest::Kclick (dialog->KgetButton(), dialog->KgetButton().getLocalBounds().getCentre());
    });

    // Reads as receiver R, dialog number 2, result 0.
    EXPECT_EQ ("R:2=0", heard);
    EXPECT_EQ (nullptr, dialog->KgetDevice());
    EXPECT_FALSE (usb.device.KgetStatusListeners().Kcontains (dialog));
    EXPECT_FALSE (usb.proxy.KisUSBAbortRequested()) << "nothing runs, so nothing is aborted";

    // A late report of the released device reaches the window no more.
    usb.device.actionListenerCallback ("n");
    EXPECT_EQ (asked, answerer.KgetRequests().size());
}

// The window's close button does what the dialog's own button does: while the operation runs
// it asks whether to abort and the window stays; afterwards the device is released and the
// window closes with 0.
TEST_F (USBUpgradeDialog, TheCloseButtonAsksLikeTheButtonWhileTheOperationRunsThenReleases)
{
    UsbDevice usb;
    usb.proxy.Kstart();
    dialog->KactivateDialog (&usb.device, 0);
    juce::StringArray heard;
    KTest::KDialogResultRecorder receiver ("R", heard);
    // The window is launched by hand, not through KrunDialogInWindow, because the test has to look
    // at it between two closings. The receiver is a local and must be unregistered before it goes.
    KUtility::KregisterModalDialog (&receiver);
    KUtility::KlaunchAsyncDialog (dialog, KConsoleDeviceUSBUpgradeDialog::KgetWindowTitle(), true, false, 2);
    auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (nullptr, window);

    answerer.KaddAnswer (0);
    const auto asked = answerer.KgetRequests().size();
    KTest::KcloseWindow (*window);
    ASSERT_EQ (asked + 1, answerer.KgetRequests().size());
    EXPECT_EQ ("USB upgrade in progress. Are you sure you want to abort this operation.", answerer.KgetRequests().back().message);
    EXPECT_TRUE (usb.proxy.KisUSBAbortRequested());
    EXPECT_TRUE (dialog->isShowing()) << "the window stays until the operation has ended";
    EXPECT_EQ (&usb.device, dialog->KgetDevice());
    EXPECT_TRUE (heard.isEmpty());

    // The abort was only requested so far. The proxy's report ends the operation, and from then on
    // a close goes through without a question.
    usb.proxy.Kfinish (false, "Aborted");
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return buttonText() == "Ok"; }));
    KTest::KcloseWindow (*window);
    // The result can be heard before the window is gone, so both are awaited.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! heard.isEmpty() && juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
    EXPECT_EQ ("R:2=0", heard.joinIntoString (","));
    EXPECT_EQ (nullptr, dialog->KgetDevice());
    EXPECT_FALSE (usb.device.KgetStatusListeners().Kcontains (dialog)) << "released as by the button";
    KUtility::KunregisterModalDialog (&receiver);
}

TEST_F (USBUpgradeDialog, ASecondDeviceTakesOverAndADestroyedDeviceIsForgotten)
{
    UsbDevice first;
    auto second = std::make_unique<UsbDevice>();
    dialog->KactivateDialog (&first.device, 0);
    dialog->KactivateDialog (&second->device, 3);
    EXPECT_FALSE (first.device.KgetStatusListeners().Kcontains (dialog));
    EXPECT_TRUE (second->device.KgetStatusListeners().Kcontains (dialog));
    EXPECT_EQ (1, second->device.KgetStatusListeners().Ksize());

    // Activating the same device again must keep a single entry, as a second one would deliver
    // each status twice.
    dialog->KactivateDialog (&second->device, 3);
    EXPECT_EQ (1, second->device.KgetStatusListeners().Ksize()) << "no duplicate";

    // The console replaces its temporary device: the window must not touch it afterwards,
    // neither by its button nor when it goes itself.
    second.reset();
    // The test made no call on the dialog, so destroying the device alone has to clear the
    // pointer.
    EXPECT_EQ (nullptr, dialog->KgetDevice());
    const auto heard = KTest::KrunDialogInWindow (*dialog, "Device USB Firmware Recovery", 2, [&] {
        KTest::Kclick (dialog->KgetButton(), dialog->KgetButton().getLocalBounds().getCentre());
    });
    EXPECT_EQ ("R:2=0", heard);

    // Nor when the dialog itself goes after its device.
    auto third = std::make_unique<UsbDevice>();
    dialog->KactivateDialog (&third->device, 1);
    third.reset();
    // The fixture's dialog pointer has no object behind it from here on, so nothing further in
    // this test may use it.
    KConsoleDeviceUSBUpgradeDialog::KreleaseInstance();
    // The first device was replaced while alive, so its list can still be asked whether the dialog
    // left an entry behind.
    EXPECT_EQ (0, first.device.KgetStatusListeners().Ksize());
}

TEST_F (USBUpgradeDialog, AProxyOutsideTheFamilyShowsNothingAndTheButtonClosesAtOnce)
{
    // The same device class gets a proxy of another kind here, so the dialog cannot assume that a
    // device has a USB status to read.
    KDanteDeviceProxy dante (std::make_unique<KDanteDeviceID>());
    KCalvoriaPhysicalDevice device (&dante);
    // Planted so that an activation which leaves the old text standing is noticed.
    dialog->KgetStatusLabel().setText ("left over", juce::dontSendNotification);
    dialog->KactivateDialog (&device, 0);
    EXPECT_EQ ("", dialog->KgetStatusLabel().getText());
    EXPECT_DOUBLE_EQ (0.0, dialog->KgetProgress());

    const auto heard = KTest::KrunDialogInWindow (*dialog, "Device USB Firmware Recovery", 2, [&] {
        KTest::Kclick (dialog->KgetButton(), dialog->KgetButton().getLocalBounds().getCentre());
    });
    EXPECT_EQ ("R:2=0", heard);
    EXPECT_TRUE (answerer.KgetRequests().empty());
    EXPECT_FALSE (device.KgetStatusListeners().Kcontains (dialog));
}

TEST_F (USBUpgradeDialog, FixedTextsFollowTheLanguageAndTheLayoutTheSize)
{
    // The button text is taken by the dialog itself, so the language is set first and the cached
    // instance is then replaced by a new one.
    KUtility::KsetTextLanguage (3);
    KConsoleDeviceUSBUpgradeDialog::KreleaseInstance();
    dialog = KConsoleDeviceUSBUpgradeDialog::KgetInstance();
    // Kstart is not called: the button offers to cancel for an attached device of the family even
    // when nothing runs.
    UsbDevice usb;
    dialog->KactivateDialog (&usb.device, 0);
    EXPECT_EQ ("Abbrechen", buttonText());
    EXPECT_EQ ("USB-Firmware-Wiederherstellung des Geräts", KConsoleDeviceUSBUpgradeDialog::KgetWindowTitle());
    // The failure message is looked up at the call, so it follows the language without a new
    // dialog.
    KUtility::KsetTextLanguage (4);
    EXPECT_EQ ("Aggiornamento firmware USB non riuscito, riprovare.", KConsoleDeviceUSBUpgradeDialog::KgetFailureMessage());
    KUtility::KsetTextLanguage (0);

    // The replaced instance never had the size from SetUp. The bounds hold for 600 by 300 only;
    // title, status and bar share the left edge 70 and the width 456.
    dialog->setSize (600, 300);
    EXPECT_EQ (juce::Rectangle<int> (70, 20, 456, 20), dialog->KgetTitleLabel().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (70, 70, 456, 20), dialog->KgetStatusLabel().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (70, 95, 456, 20), dialog->KgetProgressBar().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (263, 256, 70, 30), dialog->KgetButton().getBounds());
    EXPECT_EQ (juce::Colour (0xffff0000), dialog->KgetStatusLabel().findColour (juce::Label::textColourId));
    EXPECT_EQ (juce::Colour (0xff808080), dialog->KgetProgressBar().findColour (juce::ProgressBar::foregroundColourId));
}

// The worker writes text and progress while the window draws them: the dialog reads copies
// only (a race here shows under the thread sanitizer).
TEST_F (USBUpgradeDialog, StatusWrittenByTheWorkerWhileTheWindowPaints)
{
    UsbDevice usb;
    usb.proxy.Kstart();
    dialog->KactivateDialog (&usb.device, 0);

    std::atomic<bool> done { false };
    std::thread worker ([&] {
        // Makes 41 steps, 0 to 40; the last gives 40 / 100.0, the 0.4 checked at the end.
        for (int i = 0; i <= 40; ++i)
            usb.proxy.Kstep ("Writing block " + juce::String (i) + " of 100", i / 100.0);
        done = true;
    });
    while (! done.load())
    {
        // Draws the window at once on this thread while the worker writes. The pump's condition is
        // never true, so it runs the loop for its whole short limit and then lets the next drawing
        // start.
        dialog->createComponentSnapshot (dialog->getLocalBounds());
        KTest::KpumpMessagesUntil ([] { return false; }, 1);
    }
    worker.join();
    // The worker can end with messages still waiting, so the last text is awaited and not expected
    // at once.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return dialog->KgetStatusLabel().getText() == "Writing block 40 of 100"; }));
    EXPECT_DOUBLE_EQ (0.4, dialog->KgetProgress());

    KTest::KpumpMessagesUntil ([] { return false; }, 100);  // the bar follows on its own timer
    EXPECT_TRUE (KTest::KwriteSnapshot (*dialog, "USBUpgradeDialog").existsAsFile());
    // Detached before the device, a local of this test, is destroyed.
    dialog->KactivateDialog (nullptr, 0);
}
