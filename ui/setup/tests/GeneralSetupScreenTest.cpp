/*
 * Runs the general setup tab against a recording proxy and compares its layout, the boxes it opens
 * and the commands it sends. GeneralTab joins a device, a definition parsed from XML and the shown
 * screen. A test first sets the record, then calls bind(), queues the answers and clicks. Results
 * are read back through commands() and shownMessages(), or from the raw requests where the kind,
 * title or exact text of a box matters. Answers are used up in the order the boxes open, so they
 * must be queued before the click.
 */
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "ui/setup/KDeviceSetupGeneralScreen.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

// The general tab of a main-family processor: its rows and their positions, the rename checks
// and flows, the password flows (upper case, the current-password check, no empty password),
// the downloads through the save chooser and the reboot; a recording proxy takes the remote
// commands with their arguments.

namespace
{
    using ProcessorWorld = KSetupScreenTest::KWorld<KPembraDSPPhysicalDevice, KPembraDSPDeviceProxy>;
    using GeneralScreen = KDeviceSetupGeneralScreen;
    using KSetupScreenTest::KclickOn;

    // With these attributes the security and reboot rows both appear; a definition without them
    // shows neither.
    constexpr const char* kFullModel = "SET_PASS=\"TRUE\" REMOTE_RST=\"TRUE\"";

    const juce::String& dialogMessage (int row) { return KUtility::KgetLocalizedMessageText (row); }

    struct GeneralTab
    {
        explicit GeneralTab (const juce::String& attributes = kFullModel, bool online = true) : world (online)
        {
            auto element = juce::parseXML ("<DEFINITION ID=\"701902\" NAME=\"GEN_RACK\" DESC=\"Rack\" MANUFACTURER=\"Kelvan\" "
                                           + attributes + "/>");
            // The loader returns the definition's ID, so this also proves that the XML was
            // accepted. It is an EXPECT because a fatal assertion cannot be used in a constructor.
            EXPECT_EQ (701902, definition.KloadXML (element.get()));
            world.proxy->KsetDeviceDefinitionCache (&definition);
            world.record().KsetSerialNumber ("SN-4411");
        }

        // The proxy holds only a pointer to the definition. Members are destroyed in reverse
        // order, so the definition goes before the world that owns the proxy; clearing the pointer
        // first keeps the proxy from holding a dead one.
        ~GeneralTab() { world.proxy->KsetDeviceDefinitionCache (nullptr); }

        // Call this after the record has been filled in, so that the screen is built from the
        // final values. The reference lasts until the next bind() or the end of the tab.
        GeneralScreen& bind()
        {
            shown = std::make_unique<KSetupScreenTest::KShownScreen<GeneralScreen>> (*world.device, juce::Point<int> { 620, 100 });
            return shown->screen;
        }

        /** The remote commands with their first argument as text ("" without one). */
        std::vector<std::pair<int, juce::String>> commands() const
        {
            std::vector<std::pair<int, juce::String>> sent;
            for (size_t i = 0; i < world.proxy->remoteCommands.size(); ++i)
            {
                const auto& values = world.proxy->remoteValues[i];
                // A command without arguments and one with an empty string both read as "". A
                // reboot therefore appears as { 0, "" } and a cleared password as { 4, "" }.
                sent.emplace_back (world.proxy->remoteCommands[i], values.isEmpty() ? juce::String() : values[0].toString());
            }
            return sent;
        }

        juce::StringArray shownMessages() const { return KSetupScreenTest::KwarningsOf (world.answers); }

        ProcessorWorld world;
        KPembraDeviceDefinition definition;
        // Declared last so that the screen is destroyed first, while its device and definition
        // still exist.
        std::unique_ptr<KSetupScreenTest::KShownScreen<GeneralScreen>> shown;
    };

    using Commands = std::vector<std::pair<int, juce::String>>;
}

TEST (GeneralSetupScreen, RowsFollowTheModelTheSerialAndTheConsolePassword)
{
    struct Case
    {
        const char* what;
        const char* attributes;
        juce::String serial, devicePassword, consolePassword;
        // A top of 0 stands for a row that is not shown, and the screen is expected to report 0
        // for it too.
        int securityTop, rebootTop, height;
        bool modifyEnabled;
    };
    // The positions follow from the rows above. With a serial the identity row starts at 75 and is
    // 130 high, so with a gap of 10 the security row starts at 215; without one it is 105 high and
    // security starts at 190. Security and reboot add 65 each: 215, 280, then a height of 345. A
    // hidden row takes no space, so a wrong console password, which hides reboot, ends the screen
    // at 280.
    const Case cases[] = {
        { "all rows, serial", kFullModel, "SN-4411", {}, {}, 215, 280, 345, true },
        { "all rows, no serial", kFullModel, {}, {}, {}, 190, 255, 320, true },
        { "neither password nor reset", "", "SN-4411", {}, {}, 0, 0, 215, true },
        { "console password wrong", kFullModel, "SN-4411", "ABC", "XYZ", 215, 0, 280, false },
        { "console password right", kFullModel, "SN-4411", "ABC", "ABC", 215, 280, 345, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GeneralTab tab (c.attributes);
        tab.world.record().KsetSerialNumber (c.serial);
        tab.world.record().KsetPassword (c.devicePassword);
        tab.world.record().KsetLocalPassword (c.consolePassword);
        auto& screen = tab.bind();

        EXPECT_EQ (10, screen.KgetRowTop (GeneralScreen::kNameRow));
        EXPECT_EQ (75, screen.KgetRowTop (GeneralScreen::kIdentityRow));
        EXPECT_EQ (c.serial.isNotEmpty() ? 130 : 105, screen.KgetIdentityHeight());
        EXPECT_EQ (c.securityTop != 0, screen.KisRowShown (GeneralScreen::kSecurityRow));
        EXPECT_EQ (c.securityTop, screen.KgetRowTop (GeneralScreen::kSecurityRow));
        EXPECT_EQ (c.rebootTop != 0, screen.KisRowShown (GeneralScreen::kRebootRow));
        EXPECT_EQ (c.rebootTop, screen.KgetRowTop (GeneralScreen::kRebootRow));
        EXPECT_FALSE (screen.KisRowShown (GeneralScreen::kDiagnosticRow)) << "the device reported no report file";
        EXPECT_EQ (c.height, screen.getHeight());
        // A console password that does not match the device's locks renaming and removes the
        // reboot row, but leaves the security row in place.
        EXPECT_EQ (c.modifyEnabled, screen.KgetModifyButton().isEnabled());
        EXPECT_EQ (c.rebootTop != 0, screen.KgetRebootButton().getParentComponent() == &screen);
        EXPECT_EQ ("Hall Unit", screen.KgetNameEditor().getText());
        EXPECT_FALSE (screen.KgetNameEditor().isEnabled());
        EXPECT_EQ (nullptr, screen.KgetCancelButton().getParentComponent());
        // The button text depends on whether the device has a password: row 224 without one, 223
        // with one.
        EXPECT_EQ (KUtility::KgetLocalizedText (c.devicePassword.isEmpty() ? 224 : 223), screen.KgetChangePasswordButton().getButtonText());
        EXPECT_EQ (c.securityTop != 0 && c.devicePassword.isNotEmpty(), screen.KgetClearPasswordButton().isEnabled());
    }
}

TEST (GeneralSetupScreen, AnOfflineDeviceShowsItsRowsWithEveryButtonDisabled)
{
    GeneralTab tab (kFullModel, false);
    // The console password matches, so being offline is the only thing left that can disable the
    // buttons.
    tab.world.record().KsetPassword ("ABC");
    tab.world.record().KsetLocalPassword ("ABC");
    auto& screen = tab.bind();

    EXPECT_EQ (345, screen.getHeight());
    for (auto* button : { &screen.KgetModifyButton(), &screen.KgetChangePasswordButton(), &screen.KgetClearPasswordButton(),
                          &screen.KgetRebootButton() })
    {
        SCOPED_TRACE (button->getButtonText());
        EXPECT_TRUE (button->isVisible());
        EXPECT_FALSE (button->isEnabled());
    }
    // A click on the disabled button must not start a rename.
    KclickOn (screen.KgetModifyButton());
    EXPECT_FALSE (screen.KisEditing());
}

TEST (GeneralSetupScreen, RenameChecksTheNameAndAsksBeforeSending)
{
    struct Case
    {
        const char* what;
        juce::String typed;
        std::vector<int> answers; ///< buttons pressed, in order of the boxes
        bool taken;
        Commands sent;
        std::vector<int> messages;
        juce::String fieldAfter;
    };
    // A name that is blank or only spaces gives row 51, and an unchanged name gives 101, both
    // before the question 103. The comparison is case-sensitive: "hall unit" differs from "Hall
    // Unit", so it is asked about and sent. Row 49 follows a command that was taken and 50 one
    // that was not; in the second case the command is still recorded, but the field returns to the
    // old name.
    const Case cases[] = {
        { "letter case only", "hall unit", { 0 }, true, { { 1, "hall unit" } }, { 103, 49 }, "hall unit" },
        { "spaces only", "   ", {}, true, {}, { 51 }, "Hall Unit" },
        { "empty", "", {}, true, {}, { 51 }, "Hall Unit" },
        { "the same name", "Hall Unit", {}, true, {}, { 101 }, "Hall Unit" },
        { "answered No", "Stage Left", { 1 }, true, {}, { 103 }, "Hall Unit" },
        { "not taken by a processor", "Stage Left", { 0 }, false, { { 1, "Stage Left" } }, { 103, 50 }, "Hall Unit" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GeneralTab tab;
        auto& screen = tab.bind();
        tab.world.proxy->takeRemoteCommands = c.taken;
        for (auto button : c.answers)
            tab.world.answers.KaddAnswer (button);

        KclickOn (screen.KgetModifyButton());
        ASSERT_TRUE (screen.KisEditing());
        EXPECT_TRUE (screen.KgetNameEditor().isEnabled());
        EXPECT_EQ (&screen, screen.KgetCancelButton().getParentComponent());
        KSetupScreenTest::KtypeAndReturn (screen.KgetNameEditor(), c.typed);

        EXPECT_EQ (c.sent, tab.commands());
        const auto shown = tab.shownMessages();
        ASSERT_EQ ((int) c.messages.size(), shown.size());
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_TRUE (shown[(int) i].startsWith (dialogMessage (c.messages[i]))) << shown[(int) i];
        // Runs the messages still queued after Return, so the field and buttons are checked in
        // their final state.
        KSetupScreenTest::KdrainMessages();
        EXPECT_EQ (c.fieldAfter, screen.KgetNameEditor().getText());
        // Editing ends whatever the outcome, even when the name was refused or the command was not
        // taken.
        EXPECT_FALSE (screen.KisEditing());
        EXPECT_FALSE (screen.KgetNameEditor().isEnabled());
        EXPECT_EQ (KUtility::KgetLocalizedText (220), screen.KgetModifyButton().getButtonText());
        EXPECT_EQ (nullptr, screen.KgetCancelButton().getParentComponent());
    }
}

TEST (GeneralSetupScreen, CancelAndEscapeEndTheRenameWithTheDevicesName)
{
    for (const bool escape : { false, true })
    {
        SCOPED_TRACE (escape ? "Escape" : "Cancel");
        GeneralTab tab;
        auto& screen = tab.bind();
        KclickOn (screen.KgetModifyButton());
        // The text is set without Return, so ending the rename must drop it: no command and no
        // box.
        screen.KgetNameEditor().setText ("Other", false);
        // Escape is passed straight to the screen's editor callback, so this pass does not depend
        // on keyboard focus.
        if (escape)
            screen.textEditorEscapeKeyPressed (screen.KgetNameEditor());
        else
            KclickOn (screen.KgetCancelButton());

        KSetupScreenTest::KdrainMessages();
        EXPECT_EQ ("Hall Unit", screen.KgetNameEditor().getText());
        EXPECT_FALSE (screen.KisEditing());
        EXPECT_TRUE (tab.commands().empty());
        EXPECT_TRUE (tab.shownMessages().isEmpty());
    }
}

TEST (GeneralSetupScreen, PasswordsAreCheckedAndSentInUpperCaseAndNeverEmpty)
{
    // One queued reply: the button pressed and the text entered in that box.
    struct Answer { int button; juce::String text; };
    struct Case
    {
        const char* what;
        juce::String devicePassword;
        bool clear;
        std::vector<Answer> answers;
        bool taken;
        Commands sent;
        // The message of the last box, or -1 where the flow ends without one to compare.
        int lastMessage;
        juce::String consolePasswordAfter;
    };
    // A device with a password asks for the current one first, ignoring case: "abc" passes for
    // "ABC" and "abd" ends with row 47. The new password is then entered twice, and "secret" and
    // "SECRET" agree because both become upper case. Two empty entries agree as well, yet are
    // refused with 46, the same row as a mismatch. Only the clear button sends an empty password,
    // after its own question.
    const Case cases[] = {
        { "added in lower case, confirmed in upper", {}, false, { { 0, "secret" }, { 0, "SECRET" } }, true, { { 4, "SECRET" } }, 43, "SECRET" },
        { "changed after the current one in lower case", "ABC", false, { { 0, "abc" }, { 0, "new" }, { 0, "new" } }, true, { { 4, "NEW" } }, 43, "NEW" },
        { "wrong current password", "ABC", false, { { 0, "abd" } }, true, {}, 47, "ABC" },
        { "current password cancelled", "ABC", false, { { 1, "abc" } }, true, {}, -1, "ABC" },
        { "confirmation differs", {}, false, { { 0, "one" }, { 0, "two" } }, true, {}, 46, "" },
        { "empty new password refused", "ABC", false, { { 0, "abc" }, { 0, "" }, { 0, "" } }, true, {}, 46, "ABC" },
        { "not taken by a processor", {}, false, { { 0, "pw" }, { 0, "pw" } }, false, { { 4, "PW" } }, 44, "" },
        { "cleared", "ABC", true, { { 0, "abc" }, { 0, {} } }, true, { { 4, "" } }, 45, "" },
        { "clear answered No", "ABC", true, { { 0, "abc" }, { 1, {} } }, true, {}, 48, "ABC" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GeneralTab tab;
        tab.world.record().KsetPassword (c.devicePassword);
        // The console starts with the device's password, so the screen is unlocked. Later it shows
        // whether the flow stored a new one, which happens only when the command was taken: the
        // refused "PW" leaves it empty.
        tab.world.record().KsetLocalPassword (c.devicePassword);
        auto& screen = tab.bind();
        tab.world.proxy->takeRemoteCommands = c.taken;
        for (const auto& a : c.answers)
            tab.world.answers.KaddAnswer (a.button, a.text);

        KclickOn (c.clear ? screen.KgetClearPasswordButton() : screen.KgetChangePasswordButton());

        EXPECT_EQ (c.sent, tab.commands());
        const auto& requests = tab.world.answers.KgetRequests();
        for (const auto& request : requests)
        {
            // The requests also hold plain message boxes, so only the text entries are checked for
            // masking.
            if (request.kind == KDialogKind::textInput)
            {
                EXPECT_TRUE (request.password) << "password entries are masked";
            }
        }
        if (c.lastMessage >= 0)
        {
            ASSERT_FALSE (requests.empty());
            EXPECT_EQ (dialogMessage (c.lastMessage), requests.back().message);
        }
        EXPECT_EQ (c.consolePasswordAfter, tab.world.record().KgetLocalPassword());
    }
}

TEST (GeneralSetupScreen, DownloadsGoToTheChosenFileAndMoveTheStartFolder)
{
    struct Case
    {
        const char* what;
        bool log;
        bool confirmed;
        juce::String chosen; ///< empty: the chooser is cancelled
        // The command expected at the proxy, or -1 when nothing may be sent.
        int command;
    };
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("general-downloads");
    const auto chosen = folder.getChildFile ("reports").getChildFile ("unit report.txt").getFullPathName();
    const Case cases[] = {
        { "report chosen", false, true, chosen, KPembraDSPDeviceProxy::kReadReportCommand },
        { "log chosen", true, true, chosen, KPembraDeviceProxy::kReadRuntimeLogCommand },
        { "report chooser cancelled", false, true, {}, -1 },
        { "log not confirmed", true, false, chosen, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GeneralTab tab;
        auto& screen = tab.bind();
        auto& settings = KUtility::KgetSystemSettings();
        // The start folder is kept in shared settings, so its earlier value is saved here and
        // written back once the case is checked.
        const auto previousFolder = settings.lastBrowseFolder;
        settings.lastBrowseFolder = folder;

        // The first answer goes to the confirmation and the second to the save chooser. When the
        // confirmation is refused the chooser does not open, so one request is expected instead of
        // two.
        tab.world.answers.KaddAnswer (c.confirmed ? 0 : 1);
        tab.world.answers.KaddAnswer (c.chosen.isEmpty() ? -1 : 0, c.chosen);
        // The downloads are called directly, because a device that reported no report file has no
        // diagnostic row to click.
        if (c.log)
            screen.KdownloadLogFile();
        else
            screen.KdownloadDiagnosticReport();

        const auto& requests = tab.world.answers.KgetRequests();
        ASSERT_EQ (c.confirmed ? 2u : 1u, requests.size());
        EXPECT_EQ (dialogMessage (354), requests[0].message);
        if (c.confirmed)
        {
            EXPECT_EQ (KDialogKind::saveFile, requests[1].kind);
            EXPECT_EQ (KUtility::KgetLocalizedText (787), requests[1].title);
            EXPECT_EQ (folder, requests[1].startFolder);
        }
        const bool sent = c.command >= 0;
        EXPECT_EQ ((sent ? Commands { { c.command, chosen } } : Commands {}), tab.commands());
        // The start folder moves to the parent of the chosen file, here "reports", only when a
        // download was sent; a cancelled chooser or a refused confirmation leaves it alone.
        EXPECT_EQ (sent ? juce::File (chosen).getParentDirectory() : folder, settings.lastBrowseFolder);
        settings.lastBrowseFolder = previousFolder;
    }
}

TEST (GeneralSetupScreen, RebootAsksWithTheDevicesNameFirst)
{
    for (const bool agreed : { true, false })
    {
        SCOPED_TRACE (agreed ? "Ok" : "Cancel");
        GeneralTab tab;
        auto& screen = tab.bind();
        tab.world.answers.KaddAnswer (agreed ? 0 : 1);
        KclickOn (screen.KgetRebootButton());

        ASSERT_EQ (1u, tab.world.answers.KgetRequests().size());
        // The question is put together from three message rows with the device's name after the
        // first, so the whole text is compared to catch a part in the wrong place.
        EXPECT_EQ (dialogMessage (31) + "Hall Unit" + dialogMessage (477) + dialogMessage (36), tab.world.answers.KgetRequests()[0].message);
        EXPECT_EQ ((agreed ? Commands { { 0, "" } } : Commands {}), tab.commands());
    }
}

TEST (GeneralSetupScreen, ANameAnotherDeviceHasIsRefused)
{
    GeneralTab tab;
    auto record = std::make_unique<KPembraDeviceID>();
    record->KsetName ("Stage Left");
    record->KsetDeviceID (0x51);
    KPembraDSPDeviceProxy other (std::move (record)); // outlives the manager, as the proxy managers keep it
    // The manager is one shared instance. Deleting it first drops devices left from earlier tests.
    // This guard is declared after the other proxy and so is destroyed before it, which removes
    // the device while the proxy it points to still exists.
    struct ManagerScope
    {
        ManagerScope() { KPhysicalDeviceManager::KdeleteInstance(); }
        ~ManagerScope() { KPhysicalDeviceManager::KdeleteInstance(); }
    } managerScope;
    ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (0x51, std::make_unique<KPembraDSPPhysicalDevice> (&other)));

    auto& screen = tab.bind();
    KclickOn (screen.KgetModifyButton());
    // No answer is queued, because the name check comes before the rename question: row 52 must be
    // the only box and no command may follow.
    KSetupScreenTest::KtypeAndReturn (screen.KgetNameEditor(), "Stage Left");
    KSetupScreenTest::KdrainMessages();

    EXPECT_EQ (juce::StringArray { dialogMessage (52) }, tab.shownMessages());
    EXPECT_EQ ("Hall Unit", screen.KgetNameEditor().getText());
    EXPECT_TRUE (tab.commands().empty());
}
