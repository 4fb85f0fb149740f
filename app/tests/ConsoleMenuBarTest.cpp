#include "app/KConsoleStartUpDialog.h"
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/tests/KConsoleFixture.h"
#include "devices/KBaseDevice.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KSystemSettings.h"
#include "project/KProjectContainer.h"
#include "model/KNamedComponent.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KAlertInput.h"
#include "tests/support/KFileChooserInput.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KGUIComponent.h"
#include "ui/dialogs/KAboutDialog.h"
#include "ui/dialogs/KConsolePreferenceDialog.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/widgets/KTitleBar.h"
#include "ui/widgets/tests/TitleBarOverlaps.h"

#include <gtest/gtest.h>

// The menu bar as a person who starts the console for the first time meets it: every command
// of the console is reached by clicks on the real bar and its menus.
namespace
{
    const juce::StringArray menuBarPlainNames { "File", "Settings", "View", "Project", "Help", "About" };
    const juce::StringArray menuBarFullNames { "File", "Settings", "View", "Project", "Device Management", "Help", "About" };

    /** An offline console on its first start (no start-up dialog) in a temporary home; quit
        requests are counted. */
    class ConsoleMenuBar : public KTest::KConsoleFixture
    {
    protected:
        void SetUp() override
        {
            KConsoleFixture::SetUp();
            if (started)
            {
                KQoConsole::ksetQuitRequestHandler ([this] { ++quitRequests; });
                startOffline();
                startConsole();
            }
        }

        void TearDown() override
        {
            if (started)
            {
                KTest::KdismissMenus();
                for (juce::Component* dialog : { (juce::Component*) KAboutDialog::KgetInstance(),
                                                 (juce::Component*) KConsolePreferenceDialog::KgetInstance() })
                    if (dialog->isShowing())
                        KTest::KcloseWindow (*dialog);
                if (window != nullptr && console().kgetProject() != nullptr)
                    console().kgetProject()->KsetModifiedWithChildren (false);
                KQoConsole::ksetHelpLauncher ({});
            }
            KConsoleFixture::TearDown();
        }

        juce::MenuBarComponent& bar() const { return *dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent()); }

        /** The menu names the bar shows (its project-view button aside). */
        juce::StringArray shownNames() const { return KTest::KgetBarMenuNames (bar()); }

        /** The bar's names once it has caught up with the console. */
        juce::StringArray barNames() const
        {
            KTest::KpumpMessagesUntil ([this] { return shownNames() == console().getMenuBarNames(); });
            return shownNames();
        }

        /** Opens the bar's menu and chooses the items of the path, submenus first. */
        bool choose (const juce::String& menu, const juce::StringArray& path)
        {
            if (! KTest::KopenBarMenu (bar(), menu))
                return false;
            for (const auto& text : path)
                if (! KTest::KchooseMenuItem (text))
                    return false;
            return true;
        }

        /** A copy of the sample site under that name in the temporary home. */
        juce::File writeSite (const juce::String& fileName) const
        {
            const auto file = home.KgetHome().getChildFile (fileName);
            EXPECT_TRUE (KTest::KgetSampleSiteFile().copyFileTo (file));
            return file;
        }

        void openSampleProject()
        {
            ASSERT_TRUE (console().kloadProject (KTest::KgetSampleSiteFile().getFullPathName()));
        }

        KTest::KTemporaryAppData home; // a first start: no start-up dialog
        int quitRequests = 0;
    };
}

TEST_F (ConsoleMenuBar, TheBarListsItsMenusInOrderAndKeepsTheButtonAtItsEnd)
{
    auto* button = console().kgetProjectViewButton();
    ASSERT_NE (nullptr, button);

    struct Case
    {
        const char* name;
        bool projectOpen;
        int width;
    };
    const Case cases[] = {
        { "no project, wide", false, 1600 },
        { "project, wide", true, 1600 },
        { "project, 800", true, 800 },
        { "no project, 800", false, 800 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.projectOpen && console().kgetProject() == nullptr)
            openSampleProject();
        if (! c.projectOpen && console().kgetProject() != nullptr)
        {
            ASSERT_TRUE (console().kcloseProject());
        }
        window->setFullScreen (false);
        window->setSize (c.width, 700);

        EXPECT_EQ (c.projectOpen ? menuBarFullNames : menuBarPlainNames, barNames());
        EXPECT_EQ (c.projectOpen, button->isVisible());
        EXPECT_EQ (bar().getWidth() - 1, button->getRight());
        // No menu name runs under the button.
        for (auto* child : bar().getChildren())
            if (child != button)
            {
                EXPECT_LE (child->getRight(), button->getX()) << child->getName();
            }
    }
}

TEST_F (ConsoleMenuBar, FileNewMakesAnEmptyProjectInTheProjectView)
{
    ASSERT_EQ (nullptr, console().kgetProject());
    ASSERT_TRUE (choose ("File", { "New Project" }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kgetProject() != nullptr; }));

    auto* project = console().kgetProject();
    for (int i = 0; i < project->KgetNumChildren(); ++i)
        EXPECT_EQ (nullptr, dynamic_cast<KBaseDevice*> (project->KgetChild (i))) << "an empty project";
    EXPECT_TRUE (project->KisModified());
    EXPECT_EQ (KQoConsole::kViewProject, console().kgetViewMode());
    ASSERT_NE (nullptr, console().kgetProjectEditorPanel());
    EXPECT_TRUE (console().kgetProjectEditorPanel()->isVisible());
    EXPECT_EQ ("New Project", console().kgetProjectEditorPanel()->KgetTitle());
    EXPECT_EQ (menuBarFullNames, barNames());

    // Close, asked whether to save: No.
    answerer->KaddAnswer (1);
    ASSERT_TRUE (choose ("File", { "Close Project" }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kgetProject() == nullptr; }));
    EXPECT_EQ (KQoConsole::kViewNetwork, console().kgetViewMode());
    EXPECT_EQ (menuBarPlainNames, barNames());

    // Exit asks the application to quit.
    ASSERT_TRUE (choose ("File", { "Exit" }));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return quitRequests == 1; }));
}

TEST_F (ConsoleMenuBar, FileOpenOpensTheChosenFileAndRecentEntriesOpenTheirs)
{
    const auto first = writeSite ("First Site.pjxml");
    const auto second = writeSite ("Second Site.pjxml");

    // Open: the chooser's file.
    answerer->KaddAnswer (0, first.getFullPathName());
    ASSERT_TRUE (choose ("File", { "Open Project..." }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kgetProject() != nullptr; }));
    ASSERT_FALSE (answerer->KgetRequests().empty());
    EXPECT_EQ (KDialogKind::openFile, answerer->KgetRequests()[0].kind);
    EXPECT_EQ ("*.pjxml", answerer->KgetRequests()[0].filePatterns);
    EXPECT_EQ (first.getFullPathName(), console().kgetProject()->KgetProjectFilePath());
    EXPECT_EQ (KQoConsole::kViewProject, console().kgetViewMode());

    // A recent entry: listed by its file name, it opens its own file.
    settings().recentProjects = {};
    settings().recentProjects[0] = first.getFullPathName();
    settings().recentProjects[3] = second.getFullPathName();
    ASSERT_TRUE (choose ("File", { "Open Recent Project", "Second Site.pjxml" }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this, &second] {
        return console().kgetProject() != nullptr && console().kgetProject()->KgetProjectFilePath() == second.getFullPathName();
    }));
    EXPECT_EQ (second.getFullPathName(), settings().recentProjects[0]);
}

// A project file cut in half, picked in the framework's own chooser: nothing opens, and the
// warning box says after its message why the file was refused.
TEST_F (ConsoleMenuBar, AProjectCutInHalfIsRefusedWithItsReasonShown)
{
    using Person = KTest::KFileChooserPerson;
    const auto whole = KTest::KgetSampleSiteFile().loadFileAsString();
    const auto half = home.KgetHome().getChildFile ("Half Site.pjxml");
    ASSERT_TRUE (half.replaceWithText (whole.substring (0, whole.length() / 2)));
    settings().lastBrowseFolder = home.KgetHome();

    answerer.reset();
    Person picking (Person::KAction::pickListed, "Half Site.pjxml");
    KTest::KAlertPresser pressing ("Ok", [] (juce::AlertWindow& alert) { KTest::KwriteSnapshot (alert, "ProjectRefusedCutInHalf"); });
    ASSERT_TRUE (choose ("File", { "Open Project..." }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return picking.KhasActed() && pressing.pressed; }));

    EXPECT_EQ ("Warning Detected.", pressing.seen.title);
    EXPECT_EQ (juce::MessageBoxIconType::WarningIcon, pressing.seen.icon);
    EXPECT_EQ ("Invalid Project File. Cannot Open. Please retry with a different file.\n\nThe file is cut short: its end is missing.",
               pressing.seen.message);
    EXPECT_EQ (nullptr, console().kgetProject());
    EXPECT_EQ (KQoConsole::kViewNetwork, console().kgetViewMode());
    EXPECT_TRUE (settings().recentProjects[0].isEmpty());
}

// A first project through the window and the framework's own choosers: New, Save As under a
// name typed without its extension, Close, and Open by a click on the file in the listing.
TEST_F (ConsoleMenuBar, AProjectSavedUnderABareNameIsListedByOpenAndComesBack)
{
    using Person = KTest::KFileChooserPerson;
    const auto folder = home.KgetHome();
    settings().lastBrowseFolder = folder;

    const auto devicesOf = [] (const KProjectContainer& project) {
        juce::StringArray names;
        for (int i = 0; i < project.KgetNumChildren(); ++i)
            if (auto* device = dynamic_cast<KBaseDevice*> (project.KgetChild (i)))
                if (auto* named = dynamic_cast<KNamedComponent*> (device))
                    names.add (named->KgetName());
        return names;
    };
    const auto modulesOf = [] (const KProjectContainer& project) {
        auto* schematic = KTest::KfindSampleSchematic (project);
        return schematic != nullptr ? schematic->KgetNumChildren() : -1;
    };

    ASSERT_TRUE (choose ("File", { "New Project" }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kgetProject() != nullptr; }));
    juce::String failure;
    ASSERT_TRUE (KTest::KbuildSampleSite (*console().kgetProject(), failure)) << failure;
    const auto devices = devicesOf (*console().kgetProject());
    const int modules = modulesOf (*console().kgetProject());
    ASSERT_FALSE (devices.isEmpty());
    ASSERT_GT (modules, 0);

    const auto saved = folder.getChildFile ("MyFirst.pjxml");
    answerer.reset();
    {
        Person typing (Person::KAction::typeName, "MyFirst");
        ASSERT_TRUE (choose ("File", { "Save Project As" }));
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return typing.KhasActed() && saved.existsAsFile(); }));
        EXPECT_EQ (folder, typing.KgetShownFolder());
    }
    EXPECT_FALSE (folder.getChildFile ("MyFirst").exists());
    EXPECT_EQ ("MyFirst", console().kgetProjectEditorPanel()->KgetTitle());
    EXPECT_EQ (saved.getFullPathName(), settings().recentProjects[0]);

    // Saved work closes without a question.
    answerer.emplace();
    ASSERT_TRUE (choose ("File", { "Close Project" }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kgetProject() == nullptr; }));
    EXPECT_TRUE (answerer->KgetRequests().empty());

    answerer.reset();
    Person picking (Person::KAction::pickListed, "MyFirst.pjxml");
    ASSERT_TRUE (choose ("File", { "Open Project..." }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return picking.KhasActed() && console().kgetProject() != nullptr; }));
    EXPECT_TRUE (picking.KgetListing().contains ("MyFirst.pjxml")) << picking.KgetListing().joinIntoString (", ");

    const auto* project = console().kgetProject();
    EXPECT_EQ (saved.getFullPathName(), project->KgetProjectFilePath());
    EXPECT_EQ ("MyFirst", project->KgetName());
    EXPECT_EQ (devices, devicesOf (*project));
    EXPECT_EQ (modules, modulesOf (*project));
    EXPECT_EQ (KQoConsole::kViewProject, console().kgetViewMode());
}

TEST_F (ConsoleMenuBar, AtTheStartSizeNoItemOfTheProjectTitleBarCoversAnother)
{
    ASSERT_EQ (800, console().getWidth()) << "the width the console starts with";
    // As on a machine with a network: the bar carries its mode button.
    settings().noNetworkInterface = false;

    ASSERT_TRUE (choose ("File", { "New Project" }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kgetProjectEditorPanel() != nullptr; }));
    auto* bar = dynamic_cast<KProjectTitleBar*> (console().kgetProjectEditorPanel()->KgetTitleBar());
    ASSERT_NE (nullptr, bar);
    console().kgetProjectEditorPanel()->KsetTitle ("Conference Centre Main Hall");
    KTest::KpumpMessagesUntil ([] { return false; }, 50);

    ASSERT_NE (nullptr, bar->findChildWithID ("mode"));
    EXPECT_TRUE (bar->findChildWithID ("mode")->isVisible());
    EXPECT_EQ (juce::StringArray(), projectBarOverlaps (*bar)) << "at " << bar->getWidth() << " pixels";
    EXPECT_TRUE (KTest::KwriteSnapshot (*window, "ConsoleStartSizeNewProject").existsAsFile());
}

// At the start size a processor's schematic, opened by a double-click on the processor,
// shows its panel with every title-bar button whole where a click reaches it. Before, the
// panel reached under the project's vertical scroll bar, which covered most of its close
// button and cut it at the right edge.
TEST_F (ConsoleMenuBar, AtTheStartSizeAnOpenedSchematicShowsItsTitleBarButtonsWhole)
{
    ASSERT_EQ (800, console().getWidth()) << "the width the console starts with";
    openSampleProject();
    auto* projectPanel = console().kgetProjectEditorPanel();
    ASSERT_NE (nullptr, projectPanel);
    auto* overview = projectPanel->KgetEditor();
    ASSERT_NE (nullptr, overview);
    auto* schematic = KTest::KfindSampleSchematic (*console().kgetProject());
    ASSERT_NE (nullptr, schematic);
    auto* processor = dynamic_cast<KComponent*> (dynamic_cast<KBaseObject*> (schematic)->KgetParent());
    ASSERT_NE (nullptr, processor);
    KTest::KpumpMessagesUntil ([] { return false; }, 50);

    juce::Component* processorView = nullptr;
    for (int i = 0; i < overview->KgetNumChildren() && processorView == nullptr; ++i)
        if (auto* view = overview->KgetChild (i)->KasGUIComponent(); view != nullptr && view->KgetDataModel() == processor)
            processorView = dynamic_cast<juce::Component*> (view);
    ASSERT_TRUE (processorView != nullptr && processorView->isShowing());
    KTest::KdoubleClick (*processorView, { processorView->getWidth() / 2, 8 });
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] {
        auto* opened = projectPanel->KgetChildEditorPanel (processor->KgetComponentID());
        return opened != nullptr && opened->isShowing();
    }));
    auto* opened = projectPanel->KgetChildEditorPanel (processor->KgetComponentID());
    auto* bar = opened->KgetTitleBar();
    ASSERT_NE (nullptr, bar);
    KTest::KpumpMessagesUntil ([] { return false; }, 50);

    int buttons = 0;
    for (int id = 0; id < KTitleBar::kNumButtons; ++id)
    {
        auto* button = bar->KgetButton (id);
        if (button == nullptr || ! button->isVisible())
            continue;
        SCOPED_TRACE ("button " + juce::String (id));
        ++buttons;
        // Each corner of the button is the button's own when the user points at it.
        auto& top = *window;
        const auto area = top.getLocalArea (button, button->getLocalBounds());
        for (const auto corner : { area.getTopLeft(), area.getTopRight() - juce::Point<int> (1, 0),
                                   area.getBottomLeft() - juce::Point<int> (0, 1), area.getBottomRight() - juce::Point<int> (1, 1) })
        {
            auto* hit = top.getComponentAt (corner);
            EXPECT_TRUE (hit == button || button->isParentOf (hit))
                << "(" << corner.x << ", " << corner.y << ") shows " << (hit != nullptr ? hit->getName() : juce::String ("nothing"));
        }
    }
    EXPECT_GE (buttons, 2) << "close and maximise";
    EXPECT_TRUE (KTest::KwriteSnapshot (*window, "ConsoleStartSizeSchematicOpened").existsAsFile());

    // The close button shuts the panel.
    auto* close = bar->KgetButton (KTitleBar::kCloseButton);
    ASSERT_NE (nullptr, close);
    KTest::Kclick (*close, close->getLocalBounds().getCentre());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([opened] { return ! opened->isShowing(); }));
}

TEST_F (ConsoleMenuBar, PreferencesTurnTheStartUpDialogOnForTheNextStart)
{
    ASSERT_FALSE (settings().displayStartup) << "the first start turns it off";
    ASSERT_FALSE (settings().advanceManagement);

    auto* preferences = KConsolePreferenceDialog::KgetInstance();
    ASSERT_TRUE (choose ("Settings", { "Preferences ..." }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([preferences] { return preferences->isShowing(); }));
    ASSERT_EQ (0, preferences->KgetCurrentScreenIndex());

    auto& general = preferences->KgetGeneralScreen();
    for (auto* toggle : { &general.KgetDisplayStartupToggle(), &general.KgetAdvanceToggle() })
    {
        ASSERT_TRUE (toggle->isShowing());
        KTest::Kclick (*toggle, toggle->getLocalBounds().getCentre());
    }
    EXPECT_TRUE (settings().displayStartup);
    EXPECT_TRUE (settings().advanceManagement);
    KTest::Kclick (preferences->KgetDoneButton(), preferences->KgetDoneButton().getLocalBounds().getCentre());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([preferences] { return ! preferences->isShowing(); }));

    // Advanced management brings the device-management menu, with the recovery commands.
    EXPECT_EQ (menuBarFullNames, barNames());
    ASSERT_TRUE (KTest::KopenBarMenu (bar(), "Device Management"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Advanced (Recovery/Diagnostics)"));
    ASSERT_TRUE (KTest::KchooseMenuItem (settings().appTitle));
    EXPECT_EQ (juce::StringArray ({ "Firmware Recovery", "Diagnostic Firmware update" }), KTest::KgetOpenMenuItemTexts());
    EXPECT_TRUE (KTest::KisOpenMenuItemEnabled ("Firmware Recovery"));
    KTest::KdismissMenus();

    // The next start shows the start-up dialog.
    window.reset();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::Desktop::getInstance().getNumComponents() == 0; }));
    answerer.emplace();
    startOffline();
    openWindow();
    auto* startUp = KConsoleStartUpDialog::KgetInstance();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([startUp] { return startUp->isShowing(); }, kStartUpTimeoutMs));
    EXPECT_TRUE (settings().displayStartup);
    EXPECT_TRUE (settings().advanceManagement);
    KTest::Kclick (startUp->KgetNetworkButton(), startUp->KgetNetworkButton().getLocalBounds().getCentre());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kisStageTwoDone(); }, kStartUpTimeoutMs));
    EXPECT_EQ (KQoConsole::kViewNetwork, console().kgetViewMode());
    EXPECT_EQ (menuBarFullNames, barNames());
}

TEST_F (ConsoleMenuBar, TheDanteViewIsLeftThroughTheViewMenu)
{
    // Without a project only the network view is offered.
    console().kshowDanteView();
    ASSERT_TRUE (KTest::KopenBarMenu (bar(), "View"));
    EXPECT_EQ (juce::StringArray ({ "Network View", "Project View" }), KTest::KgetOpenMenuItemTexts());
    EXPECT_FALSE (KTest::KisOpenMenuItemEnabled ("Project View"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Network View"));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kgetViewMode() == KQoConsole::kViewNetwork; }));
    EXPECT_TRUE (console().kgetNetworkViewPanel()->isVisible());

    // With one, the project view as well.
    openSampleProject();
    console().kshowDanteView();
    ASSERT_TRUE (choose ("View", { "Project View" }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kgetViewMode() == KQoConsole::kViewProject; }));
    EXPECT_TRUE (console().kgetProjectEditorPanel()->isVisible());
}

TEST_F (ConsoleMenuBar, HelpAndAboutRunTheirCommands)
{
    auto* about = KAboutDialog::KgetInstance();
    ASSERT_TRUE (choose ("About", { "About" }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([about] { return about->isShowing(); }));
    KTest::KcloseWindow (*about);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([about] { return ! about->isShowing(); }));

    // This build's edition has no help document of its own; the shared edition's opens.
    juce::StringArray helpAddresses;
    KQoConsole::ksetHelpLauncher ([&helpAddresses] (const juce::String& address) { helpAddresses.add (address); });
    const struct EditionBack { ~EditionBack() { gEditionID = KUtility::kThisEditionID; } } editionBack;
    gEditionID = 0;
    ASSERT_TRUE (choose ("Help", { "Help" }));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&helpAddresses] { return helpAddresses.size() == 1; }));
    EXPECT_EQ (juce::StringArray ("https://help.kelvan.example/console/PembraConsoleHelp.pdf"), helpAddresses);
}

TEST_F (ConsoleMenuBar, SnapshotOfTheMainWindowWithItsMenusOpen)
{
    window->setFullScreen (false);
    window->setSize (1024, 640);
    settings().recentProjects = {};
    settings().recentProjects[0] = KTest::KgetSampleSiteFile().getFullPathName();

    ASSERT_TRUE (KTest::KopenBarMenu (bar(), "File"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Open Recent Project"));
    EXPECT_TRUE (KTest::KwriteSnapshotWithMenus (*window, KTest::KgetOpenMenus(), "ConsoleMenuBarFile").existsAsFile());
    KTest::KdismissMenus();

    openSampleProject();
    ASSERT_TRUE (KTest::KopenBarMenu (bar(), "Project"));
    EXPECT_TRUE (KTest::KwriteSnapshotWithMenus (*window, KTest::KgetOpenMenus(), "ConsoleMenuBarProject").existsAsFile());
    KTest::KdismissMenus();
}
