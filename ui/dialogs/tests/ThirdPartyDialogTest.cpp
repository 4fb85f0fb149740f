/*
 * Drives the assignment dialog and its screen through their handlers and checks the effect on the
 * control, on the control's own identifier and on the screen's working copy. A test builds an
 * AssignedDial on a loopback port, activates the cached dialog with it through open, then types,
 * selects, toggles or clicks. Such edits land in the working copy, and the control keeps its
 * identifier until the dialog is accepted. Message boxes go to the fixture's answerer, whose
 * recorded requests are read back. Connection, read and write tests finish later than the click
 * that starts them, so their outcome is awaited by pumping messages.
 */
#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "pages/KControlDialComponent.h"
#include "services/K3rdPartyService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"
#include "ui/dialogs/KConsole3rdPartyDialog.h"
#include "ui/dialogs/KConsole3rdPartyTestDialog.h"
#include "ui/dialogs/tests/ThirdPartyDialogFixture.h"

#include <gtest/gtest.h>

#include <memory>

// The assignment dialog of a control's 3rd-party identifier: field checks, what Ok, Cancel and
// closing the window do to the control, the connection test against a loopback device, and
// tests that end before the working identifier changes or goes.

namespace
{
    using Screen = KConsole3rdPartyScreen;

    // Positions count from 1: start 5 and length 3 select "123" in "SET 123" and "000" in the
    // expected reply "VAL 000". END_TYPE 1 puts the byte 0D after a command, as the last check of
    // AnUnreadableCommandBlocksOk shows. DSP_MAX 999 is the ceiling behind the refused minimum of
    // 1000 and the maximum that Ok fills in.
    const char* const kAssignedCommands =
        "TCP_KEEP=\"FALSE\" WRITE_ENABLE=\"TRUE\" READ_ENABLE=\"TRUE\" END_TYPE=\"1\" VALUE_FORMAT=\"1\" DSP_MAX=\"999\" "
        "WRITE_RAW=\"SET 123\" WRITE_VALUE_START=\"5\" WRITE_VALUE_LENGTH=\"3\" READ_RAW=\"GET\" "
        "READ_RESULT_RAW=\"VAL 000\" READ_RESULT_VALUE_START=\"5\" READ_RESULT_VALUE_LENGTH=\"3\"";

    // Transport 0 is TCP. The tests need it as a starting point, because under UDP the screen
    // drops reading, keep-alive and the connection test.
    std::unique_ptr<KDSP3rdPartyParameterID> assignedParameter (int port)
    {
        return ThirdPartyDialogFixture::KmakeParameter (port, 0, kAssignedCommands);
    }

    // Gives the identifier's written XML as one string, so that comparing two calls covers each
    // attribute the writer puts out without listing them. State that is not written, such as a
    // running test, has to be checked separately.
    juce::String savedForm (KDSP3rdPartyParameterID& identifier)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (identifier.KwriteDSPParamXML (stream));
        return stream.toString();
    }

    /** A dial tied to a 3rd-party identifier of a device on the port. */
    struct AssignedDial
    {
        explicit AssignedDial (int port)
        {
            dial.KsetObjectID (112000);
            dial.KobjectInitialize();
            dial.KsetParameterKind (KControlBaseComponent::k3rdPartyParameter);
            // The temporary unique_ptr gives the identifier away here, so tests reach it through
            // identifier() and hold no owning pointer of their own.
            dial.KappendDSPParameterID (assignedParameter (port));
        }

        // Relies on index 0 holding the identifier that the constructor appended. The cast yields
        // null for another parameter type, and the result is dereferenced at once.
        KDSP3rdPartyParameterID& identifier() { return *dynamic_cast<KDSP3rdPartyParameterID*> (dial.KgetDSPParameterID (0)); }

        KControlDialComponent dial;
    };

    // Adds shorthand for the three steps the tests repeat: activating the dialog, committing a
    // text and reading the latest message. The network, the device and the answerer come from the
    // base fixture.
    class ThirdPartyAssignmentTest : public ThirdPartyDialogFixture
    {
    protected:
        // Activates the one shared dialog instance, so a reference from an earlier call still
        // refers to the same dialog after a second call, until the instance is released. The reads
        // and writes flags say what the control can do, independently of what its identifier
        // enables.
        KConsole3rdPartyDialog& open (AssignedDial& assigned, bool reads = true, bool writes = true)
        {
            auto* dialog = KConsole3rdPartyDialog::KgetInstance();
            dialog->KactivateDialog (&assigned.dial, &assigned.identifier(), reads, writes);
            return *dialog;
        }

        /** Types the text into the editor and leaves it, as focus moving away does. */
        void enter (Screen& screen, Screen::KEditor which, const juce::String& text)
        {
            // setText with false sends no change notification, so the value is committed by the
            // focus-lost handler alone, called here directly without a real focus change.
            auto& editor = screen.KgetEditor (which);
            editor.setText (text, false);
            screen.textEditorFocusLost (editor);
        }

        // An empty string stands for "nothing asked yet", since back() on an empty list is
        // undefined.
        juce::String lastMessage() const
        {
            return answerer.KgetRequests().empty() ? juce::String() : answerer.KgetRequests().back().message;
        }

    };
}

// Each bad value must leave the working copy's saved form as it was. The good values come last,
// because they do change it.
TEST_F (ThirdPartyAssignmentTest, FieldChecksRefuseBadValuesWithTheirMessages)
{
    AssignedDial assigned (device.KgetTcpPort());
    auto& screen = open (assigned).KgetScreen();
    auto& working = screen.KgetWorking();

    const struct
    {
        Screen::KEditor editor;
        const char* text;
        int message; // -1: refused silently
    } refused[] = {
        { Screen::kIPEditor, "10.0.0", 53 },
        { Screen::kIPEditor, "0.0.0.0", 53 },
        { Screen::kPortEditor, "0", 143 },
        { Screen::kPortEditor, "65536", 143 },
        { Screen::kMaximumEditor, "-5", 145 },
        { Screen::kMaximumEditor, "12a", -1 },
        { Screen::kMinimumEditor, "1000", 146 },
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.text);
        const auto before = savedForm (working);
        // Counted before the text is entered, so that a silent refusal can be told from one that
        // opened a message box.
        const auto asked = answerer.KgetRequests().size();
        enter (screen, r.editor, r.text);
        EXPECT_EQ (before, savedForm (working));
        if (r.message < 0)
        {
            EXPECT_EQ (asked, answerer.KgetRequests().size());
        }
        else
        {
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (r.message), lastMessage());
        }
    }

    // Accepted values; port 65535 is stored but offers no connection test.
    enter (screen, Screen::kIPEditor, "127.0.0.2");
    EXPECT_EQ ("127.0.0.2", working.KgetIP());
    // Has to be checked before the port becomes 65535, which hides the button whatever the address
    // is.
    EXPECT_TRUE (screen.KgetConnectionTestButton().isVisible());
    enter (screen, Screen::kPortEditor, "65535");
    EXPECT_EQ (65535, working.KgetPort());
    EXPECT_FALSE (screen.KgetConnectionTestButton().isVisible());
    enter (screen, Screen::kMaximumEditor, "50");
    EXPECT_EQ (50, working.KgetMaximum());
}

// Selections use sendNotificationSync, so the screen's handler has run by the time setSelectedId
// returns and the working copy can be checked on the next line. The steps build on each other: the
// UDP step needs the connection test still on offer, and "None" comes last as it hides whole rows.
TEST_F (ThirdPartyAssignmentTest, ListsEditTheWorkingCopyAndKeepValuesWithoutAnEntry)
{
    AssignedDial assigned (device.KgetTcpPort());
    bool changed = false;
    // Set on the control's identifier before open, because activation is what carries the value
    // into the working copy.
    ASSERT_TRUE (assigned.identifier().KsetEndType (KDSP3rdPartyParameterID::kEndCRLF, changed));
    auto& screen = open (assigned).KgetScreen();
    auto& working = screen.KgetWorking();

    // CR+LF has no entry: nothing is selected and the value stays.
    EXPECT_EQ (0, screen.KgetList (Screen::kEndByteList).getSelectedId());
    EXPECT_EQ (KDSP3rdPartyParameterID::kEndCRLF, working.KgetEndType());
    EXPECT_EQ (256, screen.KgetList (Screen::kStartByteList).getNumItems());
    EXPECT_EQ (258, screen.KgetList (Screen::kEndByteList).getNumItems());

    // A start byte is never offered as a value position.
    screen.KgetList (Screen::kStartByteList).setSelectedId (0x02, juce::sendNotificationSync);
    EXPECT_EQ (KDSP3rdPartyParameterID::kStartRaw, working.KgetStartType());
    EXPECT_EQ (0x02, working.KgetStartRaw());
    // The start byte itself takes position 1, so the write value can begin at 2 at the earliest;
    // indexOfItemId gives -1 for an id the list lacks.
    EXPECT_EQ (-1, screen.KgetList (Screen::kWriteStartList).indexOfItemId (1));

    // The 32-bit format offers only length 4.
    screen.KgetList (Screen::kValueFormatList).setSelectedId (3, juce::sendNotificationSync);
    // In this list the item id is the length itself, whereas the format and protocol lists use the
    // stored value plus one: id 3 is VALUE_FORMAT 2 and id 2 is TRANSPORT 1. A JUCE combo box
    // keeps id 0 for "nothing selected", so a stored 0 could not serve as an id.
    auto& lengths = screen.KgetList (Screen::kWriteLengthList);
    ASSERT_EQ (1, lengths.getNumItems());
    EXPECT_EQ (4, lengths.getItemId (0));
    EXPECT_FALSE (screen.KgetList (Screen::kDecimalList).isVisible());

    // UDP clears reading and hides keep-alive and the connection test.
    screen.KgetList (Screen::kProtocolList).setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (KDSP3rdPartyParameterID::kTransportUDP, working.KgetTransport());
    EXPECT_FALSE (working.KgetReadEnable());
    EXPECT_FALSE (screen.KgetReadToggle().isEnabled());
    EXPECT_FALSE (screen.KgetKeepConnectedToggle().isVisible());
    EXPECT_FALSE (screen.KgetConnectionTestButton().isVisible());

    // "None" hides the limits and the position rows.
    screen.KgetList (Screen::kValueFormatList).setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (screen.KgetEditor (Screen::kMaximumEditor).isVisible());
    EXPECT_FALSE (screen.KgetList (Screen::kWriteStartList).isVisible());
}

// In the result text of KrunDialogInWindow the number after the equals sign tells the endings
// apart: 1 for Cancel and for a closed window, 0 for Ok.
TEST_F (ThirdPartyAssignmentTest, OkFillsOnlyUnsetLimitsAndCancelOrCloseLeaveTheControl)
{
    AssignedDial assigned (device.KgetTcpPort());
    auto& dialog = open (assigned);
    const auto original = savedForm (assigned.identifier());
    // The edit comes before Cancel so that the working copy really differs from the control.
    // Without it the comparison with the original would hold even if Cancel saved.
    enter (dialog.KgetScreen(), Screen::kDescriptionEditor, "Projector power");

    // Cancel and a closed window keep the identifier byte for byte.
    EXPECT_EQ ("R:4=1", KTest::KrunDialogInWindow (dialog, "3rd Party Control Device Config", 4,
                                                   [&dialog] { KTest::Kclick (dialog.KgetCancelButton(), { 5, 5 }); }));
    EXPECT_EQ (original, savedForm (assigned.identifier()));
    open (assigned);
    enter (dialog.KgetScreen(), Screen::kDescriptionEditor, "Projector power");
    EXPECT_EQ ("R:4=1", KTest::KrunDialogInWindow (dialog, "3rd Party Control Device Config", 4,
                                                   [&dialog] { KTest::KcloseWindow (dialog); }));
    EXPECT_EQ (original, savedForm (assigned.identifier()));
    EXPECT_FALSE (assigned.dial.KisModified());

    // Ok copies the working identifier and fills the unset limits.
    open (assigned);
    enter (dialog.KgetScreen(), Screen::kDescriptionEditor, "Projector power");
    EXPECT_EQ ("R:4=0", KTest::KrunDialogInWindow (dialog, "3rd Party Control Device Config", 4,
                                                   [&dialog] { KTest::Kclick (dialog.KgetOkButton(), { 5, 5 }); }));
    EXPECT_EQ ("Projector power", assigned.identifier().KgetDescription());
    // The maximum comes from the identifier's DSP_MAX of 999. This dial had no limits set, so Ok
    // also gives it the minimum 0 and the step 1.
    EXPECT_EQ (999, assigned.dial.KgetMaximum());
    EXPECT_EQ (0, assigned.dial.KgetMinimum());
    EXPECT_EQ (1, assigned.dial.KgetStep());
    EXPECT_TRUE (assigned.dial.KisModified());

    // Limits already set are left.
    AssignedDial limited (device.KgetTcpPort());
    limited.dial.KsetMaximum (500);
    limited.dial.KsetMinimum (10);
    limited.dial.KsetStep (5);
    open (limited);
    // Accepts without a window and without an edit. With the three limits set beforehand there is
    // nothing to fill in, so the dial must not count as modified.
    dialog.KacceptChanges();
    EXPECT_EQ (500, limited.dial.KgetMaximum());
    EXPECT_EQ (10, limited.dial.KgetMinimum());
    EXPECT_EQ (5, limited.dial.KgetStep());
    EXPECT_FALSE (limited.dial.KisModified());
}

TEST_F (ThirdPartyAssignmentTest, AnUnreadableCommandBlocksOk)
{
    AssignedDial assigned (device.KgetTcpPort());
    auto& dialog = open (assigned);
    auto& screen = dialog.KgetScreen();
    const auto original = savedForm (assigned.identifier());

    // Id 2 makes the screen read command texts as hexadecimal bytes. The group "1FF" in the next
    // text is 511 and does not fit in one byte.
    screen.KgetList (Screen::kStringFormatList).setSelectedId (2, juce::sendNotificationSync);
    enter (screen, Screen::kWriteEditor, "01 1FF");
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (147), lastMessage());
    EXPECT_EQ ("01 1FF", screen.KgetWorking().KgetWriteRaw()) << "the text stays";
    EXPECT_TRUE (screen.KhasUnreadableCommand());

    // The last message is already text 147 from leaving the editor, so only the growing count
    // proves that accepting asked again.
    const auto asked = answerer.KgetRequests().size();
    dialog.KacceptChanges();
    EXPECT_EQ (asked + 1, answerer.KgetRequests().size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (147), lastMessage());
    EXPECT_EQ (original, savedForm (assigned.identifier())) << "nothing saved";

    enter (screen, Screen::kWriteEditor, "01 FF");
    EXPECT_FALSE (screen.KhasUnreadableCommand());
    // Two bytes come from the text "01 FF" and the closing 0d from END_TYPE 1, so the end byte is
    // added without being typed. toHexString writes lower-case digits with a space between bytes.
    EXPECT_EQ ("01 ff 0d", juce::String::toHexString (screen.KgetWorking().KgetWriteBytes().getData(),
                                                      (int) screen.KgetWorking().KgetWriteBytes().getSize()));
}

TEST_F (ThirdPartyAssignmentTest, TheConnectionTestReportsWhetherTheDeviceAnswers)
{
    // A port whose listener has gone refuses the connection.
    int closedPort = 0;
    {
        // The simulator picks a port that was free and gives it up at the end of this block. The
        // number is copied out first, which leaves a loopback port with no listener.
        KTest::KRawThirdPartyDeviceSimulator gone;
        closedPort = gone.KgetTcpPort();
    }
    const struct
    {
        int port;
        int text;
        int state;
    } cases[] = {
        { device.KgetTcpPort(), 512, KDSP3rdPartyParameterID::kTestSucceeded },
        { closedPort, 513, KDSP3rdPartyParameterID::kTestFailed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.port);
        AssignedDial assigned (c.port);
        auto& screen = open (assigned).KgetScreen();
        ASSERT_TRUE (screen.KgetConnectionTestButton().isVisible());
        EXPECT_EQ (KUtility::KgetLocalizedText (510), screen.KgetStatusLabel().getText());

        // Calls the button's listener directly, so the disabled state can be checked before any
        // message is pumped.
        screen.buttonClicked (&screen.KgetConnectionTestButton());
        EXPECT_FALSE (screen.KgetConnectionTestButton().isEnabled());
        // Two waits, because the state in the working copy and the label on the screen need not
        // change together. Checking the label right after the first wait could still find the old
        // text.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return screen.KgetWorking().KgetTestState() == c.state; }, 20000));
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return screen.KgetStatusLabel().getText() == KUtility::KgetLocalizedText (c.text); }, 20000));
        EXPECT_TRUE (screen.KgetConnectionTestButton().isEnabled());
        EXPECT_EQ (KDSP3rdPartyParameterID::kTestIdle, assigned.identifier().KgetTestState()) << "the control's own identifier is not touched";
    }
}

// The working copy belongs to the assignment screen while running tests use it, so a test has to
// end before that copy is refilled or destroyed. Both cases are covered here: a second activation,
// then a release.
TEST_F (ThirdPartyAssignmentTest, TestsEndBeforeTheWorkingCopyChangesOrGoes)
{
    KTest::KRawThirdPartyDeviceSimulator silent;
    // With an empty reply the device takes the request and sends nothing back, which keeps the
    // test waiting while the dialogs are handled.
    silent.KsetReply ("");
    AssignedDial assigned (silent.KgetTcpPort());
    auto& dialog = open (assigned);
    auto& screen = dialog.KgetScreen();

    // A write test waits on a device that never answers; a reactivation joins it first.
    ASSERT_TRUE (screen.KgetWriteTestButton().isVisible());
    screen.buttonClicked (&screen.KgetWriteTestButton());
    // Waiting for the request proves that the write test has got as far as the device, so what
    // follows meets a test truly in progress.
    ASSERT_TRUE (silent.KwaitForRequests (1));
    auto* testDialog = KConsole3rdPartyTestDialog::KgetInstance();
    EXPECT_EQ (&screen.KgetWorking(), testDialog->KgetIdentifier()) << "the test runs on the working copy";
    auto* testScreen = KConsole3rdPartyTestScreen::KgetScreen();
    ASSERT_NE (nullptr, testScreen);
    EXPECT_TRUE (testScreen->KisTestRunning());
    // The window has to be up before it can be closed, and it appears only once messages are
    // pumped.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([testDialog] { return testDialog->isShowing(); }, 10000));

    // Closing the test's window does not end the test; reactivating the assignment does.
    KTest::KcloseWindow (*testDialog);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }, 10000));
    EXPECT_TRUE (testScreen->KisTestRunning());
    open (assigned);
    EXPECT_FALSE (testScreen->KisTestRunning());
    EXPECT_EQ (nullptr, testScreen->KgetIdentifier());

    // Releasing every dialog while both tests wait: the assignment dialog goes first or last,
    // and neither thread outlives the working copy.
    // A fresh silent device: the first one's closing connection is not waited for.
    KTest::KRawThirdPartyDeviceSimulator second;
    second.KsetReply ("");
    // Changes the port on the working copy directly. That is allowed here because the activation
    // above has already ended the earlier test.
    screen.KgetWorking().KsetPort (second.KgetTcpPort());
    KConsole3rdPartyTestScreen::KstartTest (&screen.KgetWorking(), KConsole3rdPartyTestScreen::kReadTest);
    ASSERT_TRUE (second.KwaitForRequests (1));
    screen.buttonClicked (&screen.KgetConnectionTestButton());
    // Destroys the dialog with its screen, so the references dialog and screen must not be used
    // after this line. The test screen lives on until KreleaseCachedDialogs, which is why
    // testScreen may still be asked for its identifier.
    KConsole3rdPartyDialog::KreleaseInstance();
    EXPECT_EQ (nullptr, testScreen->KgetIdentifier());
    KBaseDialog::KreleaseCachedDialogs();
    EXPECT_EQ (nullptr, KConsole3rdPartyTestScreen::KgetScreen());
}

TEST_F (ThirdPartyAssignmentTest, SnapshotOfATcpWriteAndRead)
{
    AssignedDial assigned (device.KgetTcpPort());
    bool changed = false;
    // The start byte is put on the control's identifier before open, so the snapshot shows a
    // framed command.
    ASSERT_TRUE (assigned.identifier().KsetStartRaw (0x02, changed));
    ASSERT_TRUE (assigned.identifier().KsetStartType (KDSP3rdPartyParameterID::kStartRaw, changed));
    auto& dialog = open (assigned);
    dialog.setSize (845, 1020);
    // setSize calls resized only when the size really changes. The explicit call lays the dialog
    // out even if the cached instance already has this size.
    dialog.resized();
    auto& screen = dialog.KgetScreen();
    EXPECT_TRUE (screen.KgetReadTestButton().isVisible());
    EXPECT_TRUE (screen.KgetWriteTestButton().isVisible());
    KTest::KwriteSnapshot (screen, "ThirdPartyAssignmentTcpWriteRead");
}

// Leaves the dial's identifier with keep-alive off while the working copy turns it on, so the last
// check can tell the two apart.
TEST_F (ThirdPartyAssignmentTest, TogglesAndEscapeActOnTheWorkingCopyOnly)
{
    AssignedDial assigned (device.KgetTcpPort());
    auto& screen = open (assigned).KgetScreen();
    auto& working = screen.KgetWorking();

    // Escape shows the stored values again, also over a half-typed text.
    screen.KgetEditor (Screen::kPortEditor).setText ("12", false);
    screen.textEditorEscapeKeyPressed (screen.KgetEditor (Screen::kPortEditor));
    EXPECT_EQ (juce::String (device.KgetTcpPort()), screen.KgetEditor (Screen::kPortEditor).getText());

    screen.KgetKeepConnectedToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (working.KgetKeepConnected());

    // Writing off hides the write grid and its test.
    ASSERT_TRUE (screen.KgetWriteTestButton().isVisible());
    screen.KgetWriteToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (working.KgetWriteEnable());
    EXPECT_FALSE (screen.KgetWriteTestButton().isVisible());
    EXPECT_FALSE (screen.KgetEditor (Screen::kWriteEditor).isEnabled());

    // A meter cannot write: its write toggle stays off and disabled.
    AssignedDial meter (device.KgetTcpPort());
    // The identifier itself says WRITE_ENABLE TRUE, but the writes flag passed as false takes
    // precedence, so the toggle shows off. The returned screen is the same object as before, now
    // filled for the meter.
    auto& meterScreen = open (meter, true, false).KgetScreen();
    EXPECT_FALSE (meterScreen.KgetWriteToggle().isEnabled());
    EXPECT_FALSE (meterScreen.KgetWriteToggle().getToggleState());
    EXPECT_TRUE (meterScreen.KgetReadTestButton().isVisible());
    EXPECT_FALSE (assigned.identifier().KgetKeepConnected()) << "the control's identifier is untouched";
}
