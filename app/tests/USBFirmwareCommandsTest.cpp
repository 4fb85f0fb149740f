/*
 * Drives the console's USB firmware recovery and diagnostic commands from the first warning to the
 * upgrade dialog, with no device attached. Message boxes and file choosers are answered during the
 * command call from the script held by answerer, so the script must be complete before the command
 * starts. The model and port selections come up in a real dialog, which answerSelection clicks
 * while it pumps messages. The recorder notes each answer in heard, which tells a test when an
 * answer has been passed on. The selection and upgrade dialogs are shared instances, so each run
 * has to leave them closed for the next.
 */
#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/KUserInterfaceStartUp.h"
#include "app/tests/KConsoleFixture.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KKelvanFirmware.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KDialogResultRecorder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KAsyncUserSelectionDialog.h"
#include "ui/dialogs/KConsoleDeviceUSBUpgradeDialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr int kOkButton = 0;
    constexpr int kCancelButton = 1;
    constexpr int kCancelChoice = -1;
    // Kept apart from kCancelChoice because answerSelection takes any negative choice for Cancel;
    // the chains test for kNotAsked before they call it.
    constexpr int kNotAsked = -2;

    /** A firmware image ending in its 14-character version block: record count and length,
        then the model code, whose last six characters (model code and sub-code 00) are also
        what the boot console checks as the boot ID. */
    juce::String imageWithTrailer (const juce::String& trailer)
    {
        // The filler is 8 times 16, or 128 characters, so an image with a 14-character trailer is
        // 142 characters long and differs from the others only in that trailer.
        return juce::String::repeatedString ("0123456789ABCDEF", 8) + trailer;
    }

    /** One scripted run of a command. */
    struct USBChain
    {
        const char* name;
        // Picks the command to start, and with it the operation code and boot mode expected at the
        // end: 1 for diagnostic, 0 for recovery.
        bool diagnostic;
        std::vector<std::pair<int, const char*>> answers; ///< button and file name ("" none) per question
        int modelChoice;  ///< index chosen in the model selection; kCancelChoice; kNotAsked
        int portChoice;   ///< likewise in the serial-port selection
        // Compared with the number of requests the answerer recorded, so a run that stops too
        // early or asks once too often fails.
        int questions;    ///< boxes and file choosers asked before the model selection
        const char* expectedModel; ///< the model list's first entry after the run ("" when untouched)
        // When false, the console must still hold the device it had before the run, with its boot
        // ID unchanged.
        bool newDevice;   ///< a new temporary device was made and handed to the upgrade dialog
    };

    // Supplies firmware images for the different outcomes, a made-up serial port and a recorder of
    // dialog answers. A test calls startConsole first and then sets up answerer anew before each
    // command.
    class USBFirmwareCommands : public KTest::KConsoleFixture
    {
    protected:
        void SetUp() override
        {
            KConsoleFixture::SetUp();
            // The steps below rely on the base set-up having succeeded; TearDown makes the same
            // check before it undoes them.
            if (! started)
                return;
            KQoConsole::ksetQuitRequestHandler ([] {});
            startOffline();

            // A port that is no device: the boot console cannot be reached, nothing is sent.
            const auto port = folder.KgetFolder().getChildFile ("ttyNONE0").getFullPathName();
            // The port path is captured by value because the lister is called long after SetUp has
            // returned. The key is the text offered to the user and the value is the path behind
            // it.
            KQoConsole::ksetSerialPortLister ([port] {
                juce::StringPairArray ports (false);
                ports.set ("Test adapter (" + port + ")", port);
                return ports;
            });

            write ("plain.img", imageWithTrailer ("00000000202000"));   // CALVORIA-0202, defined as it is
            write ("suffixed.img", imageWithTrailer ("00000000222300")); // ZEL-0808, defined as ZEL-0808-N
            write ("unknown.img", imageWithTrailer ("00000000777700"));  // no device model
            write ("diagnostic.img", imageWithTrailer ("00000000404000")); // built for every model
            // A file of zero bytes: it can be chosen, but there is no version block to read in it.
            folder.KgetFolder().getChildFile ("empty.img").create();
        }

        void TearDown() override
        {
            if (started)
            {
                // Both pointers are cast to the common base so that the list has a single element
                // type. A test that failed half way may have left either window open, and the next
                // test would meet the same instance.
                for (auto* dialog : { (juce::Component*) KAsyncUserSelectionDialog::KgetInstance(),
                                      (juce::Component*) KConsoleDeviceUSBUpgradeDialog::KgetInstance() })
                    if (dialog->isShowing())
                        KTest::KcloseWindow (*dialog);
                // The recorder stays registered until the selection has really closed, so it can
                // still hear a late answer.
                KTest::KpumpMessagesUntil ([] { return ! KAsyncUserSelectionDialog::KgetInstance()->isShowing(); });
                // The recorder is a member of the fixture and must be off the shared list before
                // it is destroyed.
                KUtility::KunregisterModalDialog (&recorder);
                // An empty function takes the test's lister away, so that nothing calls it once
                // the test is over.
                KQoConsole::ksetSerialPortLister ({});
            }
            KConsoleFixture::TearDown();
        }

        void write (const char* name, const juce::String& content)
        {
            // A failed assertion returns from this helper only; SetUp carries on with its next
            // line.
            ASSERT_TRUE (folder.KgetFolder().getChildFile (name).replaceWithText (content));
        }

        // Hides the base version so that the recorder is registered whenever a console is started;
        // without it the waits in answerSelection would run out.
        void startConsole()
        {
            KConsoleFixture::startConsole();
            KUtility::KregisterModalDialog (&recorder);
        }

        /** Answers the selection dialog when it shows: the entry at the index, or Cancel; waits
            until the answer has been handed to the receivers. */
        void answerSelection (int choice, const juce::String& expectedTitle)
        {
            // Cleared before the click, since the same answer left over from an earlier chain,
            // such as R:11=0, would end the wait below at once.
            heard.clear();
            auto* selection = KAsyncUserSelectionDialog::KgetInstance();
            // The dialog may come up only after further messages, so they are pumped for up to 20
            // seconds.
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([selection] { return selection->isShowing(); }, 20000));
            EXPECT_EQ (expectedTitle, selection->getTopLevelComponent()->getName());
            auto& box = selection->KgetChoiceBox();
            // Sent synchronously so that listeners of the box have heard of the choice before the
            // button is clicked. For Cancel the box is left as it is.
            if (choice >= 0)
                box.setSelectedItemIndex (choice, juce::sendNotificationSync);
            auto& button = choice >= 0 ? selection->KgetOkButton() : selection->KgetCancelButton();
            KTest::Kclick (button, button.getLocalBounds().getCentre());
            // The recorder writes its name, the dialog's number and the result. The model
            // selection, known by text 682, is number 11 and the port selection 12; OK gives 0 and
            // Cancel 1. Taking the first port thus waits for R:12=0, and cancelling the model
            // selection for R:11=1. Comparing with the localized text keeps this right in every
            // interface language.
            const auto expected = juce::String (expectedTitle == KUtility::KgetLocalizedText (682) ? "R:11=" : "R:12=")
                                  + juce::String (choice >= 0 ? 0 : 1);
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this, expected] { return heard.contains (expected); }, 20000));
        }

        /** Runs the table of scripted chains on one console. */
        void runChains();

        KTest::KTemporaryAppData home; // a first start: no start-up dialog
        KTest::KTemporaryFolder folder;
        // Declared before the recorder, which is built with it and writes to it, so that it is
        // also destroyed after the recorder.
        juce::StringArray heard;
        KTest::KDialogResultRecorder recorder { "R", heard };
    };
}

TEST_F (USBFirmwareCommands, ScriptedChainsAskInOrderAndHandOverOnlyWhenComplete)
{
    // The upgrade runs on the process-wide proxy processors, which an earlier console of the
    // same process has ended for good: the chains run in a process of their own.
    KTest::KexpectTrueInOwnProcess ([this] {
        runChains();
        // The failed checks in runChains return nothing themselves; this turns them into the
        // result of the separate process.
        return ! ::testing::Test::HasFailure();
    });
}

void USBFirmwareCommands::runChains()
{
    startConsole();

    // The order of the rows matters, because the console keeps its device and model list between
    // them. The cancelled port in the sixth row must keep the device made by the fifth, although
    // the list already shows ZEL-0808. The first diagnostic row finds no model and so expects the
    // ZEL-0808 left by the row before it. A recovery asks at most three questions; a diagnostic
    // adds a box and a second file chooser, which makes five.
    const USBChain chains[] = {
        { "recovery: warning cancelled", false, { { kCancelButton, "" } }, kNotAsked, kNotAsked, 1, "", false },
        { "recovery: file chooser cancelled", false, { { kOkButton, "" }, { kOkButton, "" }, { kCancelButton, "" } },
          kNotAsked, kNotAsked, 3, "", false },
        { "recovery: empty image ends silently", false, { { kOkButton, "" }, { kOkButton, "" }, { kOkButton, "empty.img" } },
          kNotAsked, kNotAsked, 3, "", false },
        { "recovery: image of no device model", false, { { kOkButton, "" }, { kOkButton, "" }, { kOkButton, "unknown.img" } },
          kNotAsked, kNotAsked, 3, "", false },
        { "recovery: model defined as it is", false, { { kOkButton, "" }, { kOkButton, "" }, { kOkButton, "plain.img" } },
          0, 0, 3, "CALVORIA-0202", true },
        { "recovery: port cancelled keeps the earlier device", false,
          { { kOkButton, "" }, { kOkButton, "" }, { kOkButton, "suffixed.img" } }, 0, kCancelChoice, 3, "ZEL-0808", false },
        { "recovery: model cancelled", false, { { kOkButton, "" }, { kOkButton, "" }, { kOkButton, "plain.img" } },
          kCancelChoice, kNotAsked, 3, "CALVORIA-0202", false },
        { "recovery: model found with -N", false, { { kOkButton, "" }, { kOkButton, "" }, { kOkButton, "suffixed.img" } },
          0, 0, 3, "ZEL-0808", true },
        { "diagnostic: normal image without models never asks for the diagnostic one", true,
          { { kOkButton, "" }, { kOkButton, "" }, { kOkButton, "unknown.img" } }, kNotAsked, kNotAsked, 3, "ZEL-0808", false },
        { "diagnostic: second question cancelled", true,
          { { kOkButton, "" }, { kOkButton, "" }, { kOkButton, "plain.img" }, { kCancelButton, "" } },
          kNotAsked, kNotAsked, 4, "CALVORIA-0202", false },
        { "diagnostic: both images, model and port", true,
          { { kOkButton, "" }, { kOkButton, "" }, { kOkButton, "plain.img" }, { kOkButton, "" }, { kOkButton, "diagnostic.img" } },
          0, 0, 5, "CALVORIA-0202", true },
    };

    for (const auto& chain : chains)
    {
        SCOPED_TRACE (chain.name);
        // A new answerer for each chain starts the request count at zero and drops answers that
        // the chain before did not use.
        answerer.emplace();
        // An empty name is passed on as empty, since joining it to the folder would give the
        // folder's own path.
        for (const auto& [button, file] : chain.answers)
            answerer->KaddAnswer (button, juce::String (file).isEmpty() ? juce::String()
                                                                        : folder.KgetFolder().getChildFile (file).getFullPathName());
        auto* deviceBefore = console().kgetUSBDevice();
        // Saved as a number because the pointer alone would not show that the same device object
        // had been given another boot ID.
        const auto bootIDBefore = deviceBefore != nullptr ? deviceBefore->KgetBootID() : 0;

        const bool asked = chain.diagnostic ? console().kstartUSBFirmwareDiagnostic() : console().kstartUSBFirmwareRecovery();
        // The command returns true just when it goes on to the model selection. By then all boxes
        // and file choosers have been answered, so the requests can be counted straight away.
        EXPECT_EQ (chain.modelChoice != kNotAsked, asked);
        EXPECT_EQ ((size_t) chain.questions, answerer->KgetRequests().size());
        if (juce::String (chain.expectedModel).isNotEmpty())
        {
            // The list shows ZEL-0808 even though the definition found for suffixed.img carries
            // the ending -N.
            EXPECT_EQ (juce::String (chain.expectedModel), console().kgetUSBModelList()[0]);
        }

        // The model comes before the port, and cancelling the model means that no port is asked
        // for.
        if (chain.modelChoice != kNotAsked)
            answerSelection (chain.modelChoice, "Device Model Selection");
        if (chain.portChoice != kNotAsked)
            answerSelection (chain.portChoice, "Serial Port Selection");

        auto* upgrade = KConsoleDeviceUSBUpgradeDialog::KgetInstance();
        if (chain.newDevice)
        {
            // The port's answer reaches the console after its window has closed.
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([upgrade] { return upgrade->isShowing(); }, 20000));
            ASSERT_NE (nullptr, console().kgetUSBDevice());
            // The device takes its boot ID from the model code of the chosen image.
            EXPECT_EQ (console().kgetUSBModelCode(), console().kgetUSBDevice()->KgetBootID());
            // The same object is expected here, not an equal one: console and dialog work on one
            // device.
            EXPECT_EQ (console().kgetUSBDevice(), upgrade->KgetDevice());
            EXPECT_EQ (chain.diagnostic ? 1 : 0, upgrade->KgetOperationCode());
            EXPECT_EQ (chain.diagnostic ? 1 : 0, console().kgetUSBBootMode());
            // A diagnostic run asks for two images: the first settles the model, and the second is
            // the one to be sent, so the path must end in diagnostic.img. For a recovery just the
            // extension is checked.
            EXPECT_TRUE (console().kgetUSBFirmwarePath().endsWith (chain.diagnostic ? "diagnostic.img" : ".img"));
            EXPECT_EQ ("Device USB Firmware Recovery", upgrade->getTopLevelComponent()->getName());
            KTest::KcloseWindow (*upgrade);
            // The next chain waits for this same dialog to show; if it were still open, that wait
            // would pass before anything had happened.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([upgrade] { return ! upgrade->isShowing(); }, 20000));
        }
        else
        {
            EXPECT_EQ (deviceBefore, console().kgetUSBDevice());
            if (deviceBefore != nullptr)
            {
                EXPECT_EQ (bootIDBefore, deviceBefore->KgetBootID());
            }
        }
    }
}

// Removes the image between the two selections. The model has been read from it by then, so the
// run gets as far as the port answer, where the missing file has to be noticed: a line with its
// path is logged and no device is made.
TEST_F (USBFirmwareCommands, AFirmwareFileGoneBeforeThePortChoiceIsLogged)
{
    startConsole();
    KTest::KLogCapture log;
    answerer.emplace();
    // Two OKs for the two message boxes; the third answer belongs to the file chooser.
    for (int i = 0; i < 2; ++i)
        answerer->KaddAnswer (kOkButton);
    const auto image = folder.KgetFolder().getChildFile ("plain.img");
    answerer->KaddAnswer (kOkButton, image.getFullPathName());

    ASSERT_TRUE (console().kstartUSBFirmwareRecovery());
    answerSelection (0, "Device Model Selection");
    ASSERT_TRUE (image.deleteFile());
    answerSelection (0, "Serial Port Selection");

    const auto line = "Console->KmodalDialogResultCallback Cannot locate firmware file: " + image.getFullPathName();
    // The recorder may hear the port answer before the console has dealt with it, so messages are
    // pumped until the line appears.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&log, line] { return log.Kcontains (line); }, 20000));
    EXPECT_EQ (nullptr, console().kgetUSBDevice());
}

TEST_F (USBFirmwareCommands, QuestionsAndTitlesAreInTheInterfaceLanguage)
{
    startConsole();
    // Simplified Chinese translates every text of the chains (German keeps message 221 in English).
    constexpr int simplifiedChinese = 1;
    // Texts and messages have separate language settings, and both are needed: the selection
    // titles are texts, while the questions, the chooser's title and the prompt are messages.
    KUtility::KsetTextLanguage (simplifiedChinese);
    KUtility::KsetMessageLanguage (simplifiedChinese);
    const auto message = [] (int row) { return KUtility::KgetLocalizedMessageText (row); };

    struct Case { const char* name; bool diagnostic; int secondQuestion; };
    // The commands differ in their second question. Message 215 is the title of the first file
    // chooser in both, and for recovery it is the second question as well.
    for (const auto& c : { Case { "recovery", false, 215 }, Case { "diagnostic", true, 221 } })
    {
        SCOPED_TRACE (c.name);
        answerer.emplace();
        answerer->KaddAnswer (kOkButton);
        answerer->KaddAnswer (kOkButton);
        // Cancelling the chooser ends the command with false, so no selection is left open for the
        // next case.
        answerer->KaddAnswer (kCancelButton);
        EXPECT_FALSE (c.diagnostic ? console().kstartUSBFirmwareDiagnostic() : console().kstartUSBFirmwareRecovery());
        const auto& asked = answerer->KgetRequests();
        // An assertion that stops the test, because the three entries are indexed below.
        ASSERT_EQ (3u, asked.size());
        EXPECT_EQ (message (244), asked[0].message);
        EXPECT_EQ (message (c.secondQuestion), asked[1].message);
        EXPECT_EQ (message (215), asked[2].title);
    }

    answerer.emplace();
    answerer->KaddAnswer (kOkButton);
    answerer->KaddAnswer (kOkButton);
    answerer->KaddAnswer (kOkButton, folder.KgetFolder().getChildFile ("plain.img").getFullPathName());
    ASSERT_TRUE (console().kstartUSBFirmwareRecovery());
    // Read without pumping any messages, so the prompt has to be set by the time the command
    // returns.
    EXPECT_EQ (message (258), KAsyncUserSelectionDialog::KgetInstance()->KgetPromptLabel().getText());
    answerSelection (0, KUtility::KgetLocalizedText (682));
    // Cancelling the port ends the run before an upgrade dialog can open.
    answerSelection (kCancelChoice, KUtility::KgetLocalizedText (679));
}

// The port the user picks is the one the selection offered, even when the system's list of
// serial ports changes while the selection is open (a port plugged in ahead of it).
TEST_F (USBFirmwareCommands, ThePortChosenIsTheOneOfferedThoughTheListChanged)
{
    KTest::KexpectTrueInOwnProcess ([this] {
        const auto first = folder.KgetFolder().getChildFile ("ttyNONE0").getFullPathName();
        const auto second = folder.KgetFolder().getChildFile ("ttyNONE1").getFullPathName();
        const auto plugged = folder.KgetFolder().getChildFile ("ttyNONE9").getFullPathName();
        bool pluggedIn = false;
        KQoConsole::ksetSerialPortLister ([&] {
            juce::StringPairArray ports (false);
            // Before the change Second is at index 1; afterwards the order is Plugged, First,
            // Second, and index 1 is First. A console that looked the index up in a new list would
            // therefore take the wrong port.
            if (pluggedIn)
                ports.set ("Plugged (" + plugged + ")", plugged);
            ports.set ("First (" + first + ")", first);
            ports.set ("Second (" + second + ")", second);
            return ports;
        });

        startConsole();
        answerer.emplace();
        for (int i = 0; i < 2; ++i)
            answerer->KaddAnswer (kOkButton);
        answerer->KaddAnswer (kOkButton, folder.KgetFolder().getChildFile ("plain.img").getFullPathName());
        // The checks in this lambda are EXPECT ones, because ASSERT returns without a value and
        // the lambda has to return a bool.
        EXPECT_TRUE (console().kstartUSBFirmwareRecovery());
        answerSelection (0, "Device Model Selection");

        // answerSelection cannot be used for the port, since the list has to change after the
        // entry is picked and before OK is clicked.
        auto* selection = KAsyncUserSelectionDialog::KgetInstance();
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([selection] { return selection->isShowing(); }, 20000));
        selection->KgetChoiceBox().setSelectedItemIndex (1, juce::sendNotificationSync);
        pluggedIn = true;
        heard.clear();
        KTest::Kclick (selection->KgetOkButton(), selection->KgetOkButton().getLocalBounds().getCentre());
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return heard.contains ("R:12=0"); }, 20000));

        auto* upgrade = KConsoleDeviceUSBUpgradeDialog::KgetInstance();
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([upgrade] { return upgrade->isShowing(); }, 20000));
        const auto* device = console().kgetUSBDevice();
        // The chosen port's path is found as the firmware name of the device's image, so that is
        // compared with the path offered second.
        EXPECT_TRUE (device != nullptr && device->KgetFirmwareImage() != nullptr
                     && device->KgetFirmwareImage()->KgetFirmwareName() == second) << "the port offered second";
        KTest::KcloseWindow (*upgrade);
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([upgrade] { return ! upgrade->isShowing(); }, 20000));
        return ! ::testing::Test::HasFailure();
    });
}

TEST_F (USBFirmwareCommands, CommandsAreDisabledWhileAProjectIsOpen)
{
    startConsole();
    for (auto id : { KQoConsole::kCommandUSBRecovery, KQoConsole::kCommandUSBDiagnostic })
    {
        juce::ApplicationCommandInfo info (id);
        // The same check is made first without a project, so that the disabled flag seen later can
        // be put down to the open project.
        console().getCommandInfo (id, info);
        EXPECT_EQ (0, info.flags & juce::ApplicationCommandInfo::isDisabled);
    }

    ASSERT_TRUE (console().kloadProject (KTest::KgetSampleSiteFile().getFullPathName()));
    // No answers are queued; the answerer is there to record any question that should not be
    // asked.
    answerer.emplace();
    for (auto id : { KQoConsole::kCommandUSBRecovery, KQoConsole::kCommandUSBDiagnostic })
    {
        juce::ApplicationCommandInfo info (id);
        console().getCommandInfo (id, info);
        EXPECT_NE (0, info.flags & juce::ApplicationCommandInfo::isDisabled);
        // Calling perform directly goes past the check for disabled commands that JUCE makes when
        // it invokes one. The command still has to report itself handled and yet ask nothing.
        EXPECT_TRUE (console().perform (juce::ApplicationCommandTarget::InvocationInfo (id)));
    }
    EXPECT_TRUE (answerer->KgetRequests().empty());
}
