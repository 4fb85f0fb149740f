#include "app/KConsoleSetupDialogs.h"
#include "app/KConsoleStartUpDialog.h"
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/KUserInterfaceStartUp.h"
#include "app/tests/KConsoleFixture.h"
#include "project/KProjectContainer.h"
#include "foundation/KDeviceLinkTable.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KDSPProxyManager.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <gtest/gtest.h>

namespace
{
    /** A file the console keeps for itself, in the application data folder, as a user left it;
        line is the start of the log line of its refusal. */
    struct KeptFile
    {
        const char* path;
        juce::String text;
        const char* line;
    };

    /** The console's start-up in a temporary home, with a scripted answerer for the question
        boxes, a fixed address list and loopback services; quit requests are counted instead of
        ending the program. */
    class ConsoleStages : public KTest::KConsoleFixture
    {
    protected:
        void SetUp() override
        {
            KConsoleFixture::SetUp();
            if (! started)
                return;
            KQoConsole::ksetQuitRequestHandler ([this] {
                ++quitRequests;
                // As the application answers: quit once confirmed, else ask again.
                if (window != nullptr && ! window->kisQuitConfirmed())
                    window->closeButtonPressed();
            });
        }

        void useAddresses (juce::StringArray addresses)
        {
            KConsoleFixture::useAddresses (std::move (addresses), network.KgetContext());
        }

        juce::File dataFolder() const { return log.KgetAppData().KgetHome().getChildFile (".VostraConsole/VostraConsole"); }

        /** Pumps until stage two ended, a quit was asked for, or the start-up stopped; the
            first start's language and region questions are answered with Ok. */
        void runStartUp (const std::function<void()>& dialogAction = {})
        {
            bool acted = false;
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this, &dialogAction, &acted] {
                if (auto* question = shownFirstStartQuestion())
                    KTest::Kclick (question->KgetOkButton(), question->KgetOkButton().getLocalBounds().getCentre());
                if (dialogAction && ! acted && dialogShowing())
                {
                    acted = true;
                    dialogAction();
                    return false;
                }
                return console().kisStageTwoDone() || window->kisQuitConfirmed() || startUpStopped();
            }, kStartUpTimeoutMs));
        }

        static bool dialogShowing() { return KConsoleStartUpDialog::KgetInstance()->isShowing(); }

        /** The language or region question of a first start when its window shows, else null. */
        static KConsoleChoiceSetupDialog* shownFirstStartQuestion()
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* shownIn = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
                    if (auto* question = dynamic_cast<KConsoleChoiceSetupDialog*> (shownIn->getContentComponent()); question != nullptr && question->isShowing())
                        return question;
            return nullptr;
        }

        /** Stage one ended without a next step (the abort answer). */
        bool startUpStopped() const
        {
            return answerer->KgetRequests().size() == 2 && console().kgetTimerEvent() == KQoConsole::kTimerIdle
                   && ! console().isTimerRunning();
        }

        /** Runs a console once, puts the files in place, starts and ends a console again and
            expects each file kept aside under a name that says so, whole, with one log line,
            and the console's own file of each name written beside it. */
        void expectKeptBeforeWrittenOver (const std::vector<KeptFile>& files)
        {
            useAddresses ({ "127.0.0.1" });
            window = std::make_unique<KQoConsoleWindow>();
            runStartUp();
            window.reset();
            for (const auto& f : files)
            {
                const auto file = dataFolder().getChildFile (f.path);
                ASSERT_TRUE (file.getParentDirectory().createDirectory());
                ASSERT_TRUE (file.replaceWithText (f.text, false, false, nullptr));
            }

            // Refused settings leave the defaults, which show the start-up dialog: it is closed.
            window = std::make_unique<KQoConsoleWindow>();
            runStartUp ([] { KTest::KcloseWindow (*KConsoleStartUpDialog::KgetInstance()); });
            ASSERT_TRUE (console().kisStageTwoDone());
            EXPECT_EQ (-1, KDeviceLinkTable::KgetInstance()->KfindLink (1234, 0, 0)) << "nothing of a refused file is read";
            window.reset();

            for (const auto& f : files)
            {
                SCOPED_TRACE (f.path);
                const auto file = dataFolder().getChildFile (f.path);
                const auto kept = file.getSiblingFile (file.getFileName() + ".refused");
                EXPECT_EQ (f.text, kept.loadFileAsString());
                EXPECT_EQ (1, log.KcountLines (f.line)) << log.KgetText();
                EXPECT_TRUE (log.Kcontains (file.getFullPathName() + " was refused ("));
                EXPECT_TRUE (log.Kcontains ("; kept as " + kept.getFileName() + ", "));

                // What the console wrote in the file's place, if anything, is its own kind.
                if (file.existsAsFile())
                {
                    EXPECT_NE (f.text, file.loadFileAsString());
                }
            }

            // The console wrote its own files beside the kept copies, which stay as they were.
            EXPECT_TRUE (dataFolder().getChildFile ("DeviceLinks.xml").loadFileAsString().contains ("<DEVICE_LINKS>\n</DEVICE_LINKS>"));
            EXPECT_TRUE (dataFolder().getChildFile ("SystemDevice.xml").loadFileAsString().contains ("MODEL_NAME=\"PEMBRA_CONSOLE\""));
            EXPECT_TRUE (dataFolder().getChildFile ("Settings.xml").loadFileAsString().contains ("<SYSTEM_SETTINGS "));
            EXPECT_FALSE (dataFolder().getChildFile ("ConfigXML/CustomGenericProtocolConf.xml").exists());
        }

        KTest::KLogCapture log { K_LOG_INFO };
        KTest::KServiceTestNetwork network;
        int quitRequests = 0;
    };

    void clickStartUpButton (juce::Button& button)
    {
        KTest::Kclick (button, button.getLocalBounds().getCentre());
    }
}

TEST_F (ConsoleStages, StartUpPathsEndInTheirViews)
{
    enum class Pending { none, project, broken };

    struct Case
    {
        const char* name;
        juce::StringArray addresses;
        bool displayStartup;
        Pending pending;
        std::function<void()> dialogAction;   // what the user does with the start-up dialog
        std::vector<int> answers;             // buttons pressed in the question boxes
        bool stageTwo;
        int viewMode;
        bool projectOpen;
        bool servicesRun;
        int quits;
    };

    // Each console releases the dialog with the cached dialogs: it is looked up when shown.
    using ButtonGetter = juce::TextButton& (KConsoleStartUpDialog::*)();
    const auto press = [] (ButtonGetter button) {
        return [button] { clickStartUpButton ((KConsoleStartUpDialog::KgetInstance()->*button)()); };
    };
    const auto closeDialog = [] { KTest::KcloseWindow (*KConsoleStartUpDialog::KgetInstance()); };
    const juce::StringArray online ("127.0.0.1");

    const Case cases[] = {
        { "first start online", online, false, Pending::none, {}, {}, true, KQoConsole::kViewNetwork, false, true, 0 },
        { "offline, yes", {}, false, Pending::none, {}, { 0 }, true, KQoConsole::kViewNetwork, false, false, 0 },
        { "offline, no", {}, false, Pending::none, {}, { 1 }, false, KQoConsole::kViewNetwork, false, false, 0 },
        { "dialog closed", online, true, Pending::none, closeDialog, {}, true, KQoConsole::kViewNetwork, false, true, 0 },
        { "dialog New", online, true, Pending::none, press (&KConsoleStartUpDialog::KgetNewButton), {}, true, KQoConsole::kViewProject, true, true, 0 },
        { "dialog Open, chooser cancelled", online, true, Pending::none, press (&KConsoleStartUpDialog::KgetOpenButton), {}, true,
          KQoConsole::kViewNetwork, false, true, 0 },
        { "dialog Dante", online, true, Pending::none, press (&KConsoleStartUpDialog::KgetDanteButton), {}, true, KQoConsole::kViewDante, false, true, 0 },
        { "dialog Exit", online, true, Pending::none, press (&KConsoleStartUpDialog::KgetExitButton), {}, false, KQoConsole::kViewNetwork, false, false, 2 },
        { "pending project", online, true, Pending::project, {}, {}, true, KQoConsole::kViewProject, true, true, 0 },
        { "pending project that fails", online, true, Pending::broken, {}, {}, true, KQoConsole::kViewNetwork, false, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        quitRequests = 0;
        // The log file is made again in this start's own folder.
        KUtility::kresetLogFile();
        answerer.emplace();
        for (const int answer : c.answers)
            answerer->KaddAnswer (answer);

        const auto home = std::make_unique<KTest::KTemporaryAppData>();
        const auto folder = home->KgetHome().getChildFile (".VostraConsole/VostraConsole");
        if (c.displayStartup)
        {
            ASSERT_TRUE (folder.createDirectory());
        }
        useAddresses (c.addresses);
        settings().displayStartup = true;

        window = std::make_unique<KQoConsoleWindow>();
        EXPECT_EQ (c.displayStartup, settings().displayStartup);
        if (! c.displayStartup)
        {
            EXPECT_EQ (6, settings().region) << "a first start";
        }

        if (c.pending != Pending::none)
        {
            const auto body = c.pending == Pending::project ? "<PROJECT DEF_ID=\"130001\"></PROJECT>" : "<OTHER/>";
            const auto file = home->KgetHome().getChildFile ("Site.pjxml");
            ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n"
                                               "  <KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"PembraConsole\" XML_APP_VERSION=\"4.6.6\">"
                                               "</KELVAN_HEADER>\n" + juce::String (body) + "\n</KELVAN>\n"));
            ASSERT_TRUE (window->ksetPendingProjectFromCommandLine ({ file.getFullPathName() }));
        }

        runStartUp (c.dialogAction);

        EXPECT_EQ (c.stageTwo, console().kisStageTwoDone());
        EXPECT_EQ (c.quits, quitRequests);
        if (c.stageTwo)
        {
            EXPECT_EQ (c.viewMode, console().kgetViewMode());
            EXPECT_EQ (nullptr, console().kgetStartUpLabel());
            ASSERT_NE (nullptr, console().kgetNetworkViewPanel());
            EXPECT_EQ (c.viewMode == KQoConsole::kViewNetwork, console().kgetNetworkViewPanel()->isVisible());
            EXPECT_TRUE (console().kgetNetworkViewPanel()->KhasListener (&console()));
            EXPECT_TRUE (console().kgetPendingProjectPath().isEmpty());
        }
        else
        {
            EXPECT_EQ (nullptr, console().kgetNetworkViewPanel()) << "no stage two";
            EXPECT_NE (nullptr, console().kgetStartUpLabel());
        }
        EXPECT_EQ (c.projectOpen, console().kgetProject() != nullptr);
        EXPECT_EQ (c.servicesRun, ! KTest::KrunningDeviceServices().isEmpty());
        EXPECT_EQ (c.addresses.isEmpty(), settings().noNetworkInterface);

        const auto& asked = answerer->KgetRequests();
        if (c.addresses.isEmpty())
        {
            ASSERT_EQ (c.answers.size() + (c.answers[0] == 1 ? 1 : 0), asked.size());
            EXPECT_EQ ("No Network Interface Detected. Do you want to start console application in OFFLINE editing mode?", asked[0].message);
            if (c.answers[0] == 1)
            {
                EXPECT_EQ ("No Network Interface detected. Abort Application.", asked[1].message);
            }
        }

        window.reset();
        EXPECT_TRUE (KTest::KrunningDeviceServices().isEmpty());

        // The log tells the stages in their order.
        const auto messages = log.KgetMessages();
        const int started = messages.indexOf ("Console->Console: Starting Pembra System");
        const int exiting = messages.indexOf ("Console->~Console: Exiting Console Application");
        const int noInterface = messages.indexOf ("Console->timerCallback:  No network interface detected.");
        const int exitChoice = messages.indexOf ("Console->KmodalDialogResultCallback:  Exit Console Application");
        EXPECT_LE (0, started);
        EXPECT_EQ (messages.size() - 1, exiting) << messages.joinIntoString ("\n");
        EXPECT_EQ (c.addresses.isEmpty(), started < noInterface && noInterface < exiting);
        EXPECT_EQ (c.quits > 0, started < exitChoice && exitChoice < exiting);
    }
}

// The first start on an account (no application data folder yet) asks the language, then the
// region. Each answer is in the settings file at once, the interface takes the language chosen
// before the region is asked, and the start-up then goes on to its stage two.
TEST_F (ConsoleStages, AFirstStartAsksTheLanguageThenTheRegion)
{
    const auto home = std::make_unique<KTest::KTemporaryAppData>();
    const auto settingsFile = home->KgetHome().getChildFile (".VostraConsole/VostraConsole/Settings.xml");
    useAddresses ({ "127.0.0.1" });
    window = std::make_unique<KQoConsoleWindow>();
    window->setBounds (0, 0, 1600, 1000);

    // The language, from the list as a person picks it.
    auto* language = KConsoleLanguageSetupDialog::KgetInstance();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([language] { return language->isShowing(); }));
    EXPECT_FALSE (console().kisStageTwoDone()) << "the start-up waits for the answer";
    EXPECT_EQ ("Language Setup", language->getTopLevelComponent()->getName());
    EXPECT_EQ ("Please select the language that you want to use.", language->KgetPromptLabel().getText());
    auto& languages = language->KgetChoiceBox();
    juce::StringArray listed;
    for (int i = 0; i < languages.getNumItems(); ++i)
        listed.add (languages.getItemText (i));
    EXPECT_EQ (juce::StringArray ({ "English", "Simplify Chinese", "Traditional Chinese", "German", "Italian", "French", "Spanish" }), listed);
    EXPECT_EQ (0, language->KgetSelectedLanguage());
    EXPECT_TRUE (KTest::KwriteSnapshot (*language, "first-start-language").existsAsFile());

    ASSERT_TRUE (KTest::KclickToOpenMenu (languages, languages.getLocalBounds().getCentre()));
    ASSERT_TRUE (KTest::KchooseMenuItem ("German"));
    KTest::KdeliverMessages();
    EXPECT_EQ (3, language->KgetSelectedLanguage());
    KTest::Kclick (language->KgetOkButton(), language->KgetOkButton().getLocalBounds().getCentre());

    // Stored, saved and in use before the next question, which the console makes now.
    KConsoleRegionSetupDialog* region = nullptr;
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&region] {
        region = dynamic_cast<KConsoleRegionSetupDialog*> (shownFirstStartQuestion());
        return region != nullptr;
    }));
    EXPECT_EQ (3, settings().language);
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("LANGUAGE=\"3\""));
    EXPECT_EQ (KUtility::KgetLocalizedTextVersions (533)[3], region->KgetPromptLabel().getText());
    EXPECT_EQ (KUtility::KgetLocalizedTextVersions (532)[3], region->getTopLevelComponent()->getName());
    EXPECT_EQ (KUtility::KgetLocalizedMessageTextVersions (8)[3], KUtility::KgetLocalizedMessageText (8));
    EXPECT_FALSE (console().kisStageTwoDone());

    // The region: the first start's region is offered first, another one is chosen.
    auto& regions = region->KgetChoiceBox();
    EXPECT_EQ (8, regions.getNumItems());
    EXPECT_EQ ("China", regions.getText());
    EXPECT_TRUE (KTest::KwriteSnapshot (*region, "first-start-region").existsAsFile());
    ASSERT_TRUE (KTest::KclickToOpenMenu (regions, regions.getLocalBounds().getCentre()));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Europe"));
    KTest::KdeliverMessages();
    EXPECT_EQ (1, region->KgetSelectedRegion());
    KTest::Kclick (region->KgetOkButton(), region->KgetOkButton().getLocalBounds().getCentre());

    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kisStageTwoDone(); }, kStartUpTimeoutMs));
    EXPECT_EQ (1, settings().region);
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("REGION=\"1\""));
    EXPECT_FALSE (settings().displayStartup) << "the first start's start-up dialog stays off";
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (&console()));
    window.reset();

    // The next start asks nothing.
    window = std::make_unique<KQoConsoleWindow>();
    runStartUp();
    ASSERT_TRUE (console().kisStageTwoDone());
    EXPECT_FALSE (KConsoleLanguageSetupDialog::KgetInstance()->isShowing());
    EXPECT_EQ (3, settings().language);
}

TEST_F (ConsoleStages, OfflineStartShowsTheNetworkViewWithoutServices)
{
    answerer->KaddAnswer (0);
    useAddresses ({});
    // An earlier test that went online may have left the process-wide tick behind: what
    // counts is that the offline start makes none.
    const auto* tickBefore = KNetworkTimerManager::KfindInstance();
    window = std::make_unique<KQoConsoleWindow>();
    runStartUp();

    ASSERT_TRUE (console().kisStageTwoDone());
    EXPECT_TRUE (KTest::KrunningDeviceServices().isEmpty());
    EXPECT_EQ (tickBefore, KNetworkTimerManager::KfindInstance()) << "no network tick offline";
    EXPECT_TRUE (console().kgetNetworkViewPanel()->isShowing());
    EXPECT_TRUE (KTest::KwriteSnapshot (console(), "main-window-offline").existsAsFile());
}

TEST_F (ConsoleStages, ShutdownIsRefusedWhileTheProjectIsOnline)
{
    useAddresses ({ "127.0.0.1" });
    window = std::make_unique<KQoConsoleWindow>();
    runStartUp();
    ASSERT_TRUE (console().kisStageTwoDone());

    console().kcreateNewProject();
    ASSERT_NE (nullptr, console().kgetProjectEditorPanel());
    console().kgetProject()->KsetModified (false); // a new project is unsaved: no save question here
    console().kgetProjectEditorPanel()->KsetOnlineMode (1);

    window->closeButtonPressed();
    EXPECT_FALSE (window->kisQuitPending());
    EXPECT_EQ (nullptr, console().kgetShutdownLabel());
    ASSERT_EQ (1u, answerer->KgetRequests().size());
    EXPECT_TRUE (answerer->KgetRequests()[0].message.startsWith ("Project is in ONLINE state, you cannot close the project."));
    EXPECT_NE (nullptr, console().kgetProject()) << "the window and its project stay";
    EXPECT_TRUE (window->isVisible());

    // Back in design mode the project closes and the quit goes on.
    console().kgetProjectEditorPanel()->KsetOnlineMode (0);
    EXPECT_TRUE (console().kqueryShutdown());
    EXPECT_EQ (nullptr, console().kgetProject());
}

TEST_F (ConsoleStages, OtherMakersDevicesAreReadPeriodicallyOnlyWhileTheProjectIsOnline)
{
    useAddresses ({ "127.0.0.1" });
    window = std::make_unique<KQoConsoleWindow>();
    runStartUp();
    ASSERT_TRUE (console().kisStageTwoDone());
    auto* dspProxies = KDSPProxyManager::KfindInstance();
    ASSERT_NE (nullptr, dspProxies) << "the device services started the DSP proxy manager";
    EXPECT_FALSE (dspProxies->KisPeriodicReadEnabled());

    console().kcreateNewProject();
    auto* panel = console().kgetProjectEditorPanel();
    ASSERT_NE (nullptr, panel);
    console().kgetProject()->KsetModified (false); // a new project is unsaved: no save question here

    panel->KsetOnlineMode (1);
    EXPECT_TRUE (dspProxies->KisPeriodicReadEnabled());

    // Asked again while online, the reads keep their countdown rather than start it afresh.
    dspProxies->KnetworkTimerCallback();
    const int countdown = dspProxies->KgetReadCountdown();
    panel->KsetOnlineMode (1);
    EXPECT_EQ (countdown, dspProxies->KgetReadCountdown());

    panel->KsetOnlineMode (0);
    EXPECT_FALSE (dspProxies->KisPeriodicReadEnabled());
    EXPECT_TRUE (console().kqueryShutdown());
}

TEST_F (ConsoleStages, TwoQuickClosesQuitOnce)
{
    useAddresses ({ "127.0.0.1" });
    window = std::make_unique<KQoConsoleWindow>();
    runStartUp();

    window->closeButtonPressed();
    auto* firstLabel = console().kgetShutdownLabel();
    ASSERT_NE (nullptr, firstLabel);
    EXPECT_EQ ("Shutting down application... ", firstLabel->getText());
    EXPECT_EQ (console().getLocalBounds(), firstLabel->getBounds());

    window->closeButtonPressed();
    EXPECT_TRUE (window->kisQuitPending());
    ASSERT_NE (nullptr, console().kgetShutdownLabel());

    // The timer asks once; the application's answer, now confirmed, quits.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return window->kisQuitConfirmed(); }, 10000));
    EXPECT_EQ (1, quitRequests);
    EXPECT_FALSE (window->kisQuitPending());
}

TEST_F (ConsoleStages, DestructionSavesTheLinksAndSettingsAndEndsTheManagers)
{
    useAddresses ({ "127.0.0.1" });
    window = std::make_unique<KQoConsoleWindow>();
    runStartUp();
    ASSERT_TRUE (console().kisStageTwoDone());
    EXPECT_FALSE (KTest::KrunningDeviceServices().isEmpty());

    KDeviceLinkTable::KgetInstance()->KsetLink (1234, 1, 2, 5);
    const auto folder = dataFolder();
    window.reset();

    EXPECT_TRUE (KTest::KrunningDeviceServices().isEmpty());
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
    EXPECT_EQ (nullptr, settings().systemDeviceID);
    EXPECT_TRUE (folder.getChildFile ("DeviceLinks.xml").loadFileAsString().contains ("<DEVICE ID=\"1234\" IO=\"1\" CH=\"5\" LINK_CH=\"2\">"));
    EXPECT_TRUE (folder.getChildFile ("Settings.xml").existsAsFile());

    // The next console reads the links back.
    window = std::make_unique<KQoConsoleWindow>();
    EXPECT_EQ (2, KDeviceLinkTable::KgetInstance()->KfindLink (1234, 1, 5));
}

// The files the console keeps for itself, damaged: each is moved aside under a name that says
// so, with one log line, before the start-up or the exit writes in its place. Before, a link
// file cut short was dropped without a word and the exit wrote an empty table over it.
TEST_F (ConsoleStages, DamagedApplicationFilesAreKeptBeforeTheConsoleWritesOverThem)
{
    const juce::String linkRecords = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n"
                                     "  <KELVAN_HEADER XML_TYPE=\"16\"></KELVAN_HEADER>\n<DEVICE_LINKS>"
                                     "\n<DEVICE ID=\"1234\" IO=\"0\" CH=\"0\" LINK_CH=\"0\">\n</DEVICE>"
                                     "\n<DEVICE ID=\"1234\" IO=\"0\" CH=\"1\" LINK_CH=\"0\">\n</DEVICE>"
                                     "\n<DEVICE ID=\"1234\" IO=\"1\" CH=\"2\" LINK_CH=\"1\">\n</DEVICE>"
                                     "\n<DEVICE ID=\"1234\" IO=\"1\" CH=\"3\" LINK_CH=\"1\">\n</DEVICE>";
    expectKeptBeforeWrittenOver ({
        { "DeviceLinks.xml", linkRecords + "\n<DEV", "KDeviceLinkTable::KloadDeviceLinksXML: The device link file " },
        { "SystemDevice.xml", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n<DEVICE NAME=\"Stage console\" MODEL_NAME=\"PEMBRA_CONS",
          "KUtility::KloadSystemDeviceXML: The system device file " },
        { "ConfigXML/CustomGenericProtocolConf.xml", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/><LIBRARY><DEFINITION ID=\"2500001\" NAME=\"Amp",
          "KDefinitionLibraryManager::KloadAllLibraries: The custom protocol file " },
    });
}

// A well-formed file of another kind under the name of one the console keeps (here a project
// copied over each): it holds nothing its reader reads, so it is refused as a damaged one is,
// kept aside whole with one log line, and the console writes its own file beside it. Before,
// a project copied as DeviceLinks.xml or CustomGenericProtocolConf.xml was read as an empty
// table or library and written over with it, without a word.
TEST_F (ConsoleStages, FilesOfAnotherKindAreKeptBeforeTheConsoleWritesOverThem)
{
    const juce::String project = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n"
                                 "  <KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"PembraConsole\" XML_APP_VERSION=\"4.6.6\" XML_OEM_ID=\"9\"></KELVAN_HEADER>\n"
                                 "<PROJECT DEF_ID=\"130001\" NAME=\"Main hall\">\n<COMPONENT DEF_ID=\"200210\" NAME=\"Hall Touch Panel\"/>\n"
                                 "</PROJECT>\n</KELVAN>";
    expectKeptBeforeWrittenOver ({
        { "DeviceLinks.xml", project, "KDeviceLinkTable::KloadDeviceLinksXML: The device link file " },
        { "SystemDevice.xml", project, "KUtility::KloadSystemDeviceXML: The system device file " },
        { "Settings.xml", project, "KUtility::KloadSystemSettings: The settings file " },
        { "Devices.xml", project, "KPhysicalDeviceManager::KreadDeviceListXML: The known-device file " },
        { "ConfigXML/CustomGenericProtocolConf.xml", project, "KDefinitionLibraryManager::KloadAllLibraries: The custom protocol file " },
    });
}

TEST_F (ConsoleStages, AnUnsavedProjectIsSavedDroppedOrKeptByTheShutdownQuestion)
{
    struct Case
    {
        const char* name;
        int answer;        // Yes 0, No 1, Cancel 2
        bool mayQuit;
        bool saved;
    };
    const Case cases[] = { { "cancel keeps it", 2, false, false }, { "no drops it", 1, true, false }, { "yes saves it", 0, true, true } };

    useAddresses ({ "127.0.0.1" });
    window = std::make_unique<KQoConsoleWindow>();
    runStartUp();
    ASSERT_TRUE (console().kisStageTwoDone());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = dataFolder().getSiblingFile ("Saved " + juce::String (c.answer) + ".pjxml");
        if (auto* kept = console().kgetProject())
            kept->KsetModified (false); // the project a refused quit kept goes without a question
        answerer.emplace();
        answerer->KaddAnswer (c.answer);
        answerer->KaddAnswer (0, target.getFullPathName()); // the file chooser of a new project

        console().kcreateNewProject();
        ASSERT_NE (nullptr, console().kgetProject());
        console().kgetProject()->KsetModified (true);

        window->closeButtonPressed();
        EXPECT_EQ (c.mayQuit, window->kisQuitPending());
        EXPECT_EQ (c.mayQuit, console().kgetProject() == nullptr);
        EXPECT_EQ (c.mayQuit, console().kgetShutdownLabel() != nullptr);
        EXPECT_EQ (c.saved, target.existsAsFile());
        ASSERT_LE (1u, answerer->KgetRequests().size());
        EXPECT_EQ ("Do you wish to save this project?", answerer->KgetRequests()[0].message);

        // Let a started quit run out: the handler is told once, confirmed.
        if (c.mayQuit)
        {
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return window->kisQuitConfirmed(); }, 10000));
            window = std::make_unique<KQoConsoleWindow>();
            runStartUp();
        }
    }
}
