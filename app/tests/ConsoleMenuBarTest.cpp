#include "app/KConsoleStartUpDialog.h"
#include "app/KBaseTitleBarPanel.h"
#include "app/KControlPanel.h"
#include "app/KEditorPanel.h"
#include "app/KMultiPageControlPanel.h"
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/tests/KConsoleFixture.h"
#include "app/tests/KPanelSight.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinition.h"
#include "devices/KBaseDevice.h"
#include "devices/KDanteDevice.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KSystemSettings.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "model/KSizableComponent.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KAlertInput.h"
#include "tests/support/KFileChooserInput.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KRepaintProbe.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "tests/support/KWindowManagerSession.h"
#include "ui/canvas/KGUIComponent.h"
#include "ui/dialogs/KAboutDialog.h"
#include "ui/dialogs/KConsolePreferenceDialog.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/widgets/KAlertDialogHandler.h"
#include "ui/widgets/KTitleBar.h"
#include "ui/widgets/tests/TitleBarOverlaps.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

        /** Opens the sample site and its processor's schematic, as the user does, with a
            double-click on the processor: the schematic's panel once it shows, else null. */
        KEditorPanel* openSampleSchematic();

        KTest::KTemporaryAppData home; // a first start: no start-up dialog
        int quitRequests = 0;
    };

    /** The view that shows the object on the editor's canvas, or null. */
    juce::Component* menuBarViewOf (KBaseEditor& editor, const KBaseObject* object)
    {
        for (int i = 0; i < editor.KgetNumChildren(); ++i)
            if (auto* view = editor.KgetChild (i)->KasGUIComponent(); view != nullptr && view->KgetDataModel() == object)
                return dynamic_cast<juce::Component*> (view);
        return nullptr;
    }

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
KEditorPanel* ConsoleMenuBar::openSampleSchematic()
{
    openSampleProject();
    auto* projectPanel = console().kgetProjectEditorPanel();
    auto* schematic = console().kgetProject() != nullptr ? KTest::KfindSampleSchematic (*console().kgetProject()) : nullptr;
    auto* processor = schematic != nullptr ? dynamic_cast<KComponent*> (dynamic_cast<KBaseObject*> (schematic)->KgetParent()) : nullptr;
    if (projectPanel == nullptr || processor == nullptr || projectPanel->KgetEditor() == nullptr)
        return nullptr;
    KTest::KpumpMessagesUntil ([] { return false; }, 50);

    auto* processorView = menuBarViewOf (*projectPanel->KgetEditor(), processor);
    if (processorView == nullptr || ! processorView->isShowing())
        return nullptr;
    KTest::KdoubleClick (*processorView, { processorView->getWidth() / 2, 8 });
    const auto opened = [&] { return dynamic_cast<KEditorPanel*> (projectPanel->KgetChildEditorPanel (processor->KgetComponentID())); };
    if (! KTest::KpumpMessagesUntil ([&] { return opened() != nullptr && opened()->isShowing(); }))
        return nullptr;
    KTest::KpumpMessagesUntil ([] { return false; }, 50);
    return opened();
}

TEST_F (ConsoleMenuBar, AtTheStartSizeAnOpenedSchematicShowsItsTitleBarButtonsWhole)
{
    ASSERT_EQ (800, console().getWidth()) << "the width the console starts with";
    auto* opened = openSampleSchematic();
    ASSERT_NE (nullptr, opened);
    auto* bar = opened->KgetTitleBar();
    ASSERT_NE (nullptr, bar);
    KTest::KpumpMessagesUntil ([] { return false; }, 50);

    // Each corner of each button is the button's own when the user points at it.
    int buttons = 0;
    const auto hidden = KWorkspaceTest::KfindHiddenTitleButtons (*window, *opened, buttons);
    EXPECT_TRUE (hidden.isEmpty()) << hidden.joinIntoString ("\n");
    EXPECT_GE (buttons, 2) << "close and maximise";
    EXPECT_TRUE (KTest::KwriteSnapshot (*window, "ConsoleStartSizeSchematicOpened").existsAsFile());

    // The close button shuts the panel.
    auto* close = bar->KgetButton (KTitleBar::kCloseButton);
    ASSERT_NE (nullptr, close);
    KTest::Kclick (*close, close->getLocalBounds().getCentre());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([opened] { return ! opened->isShowing(); }));
}

// At the start size a module's panel, opened by a double-click on a module at the bottom right
// of its schematic, opens wholly in sight, moved up and left as far as it must: before, it hung
// below the bottom of the schematic's panel, or lay above the part of the schematic in view.
TEST_F (ConsoleMenuBar, AtTheStartSizeAModulePanelOpenedLowInTheSchematicIsWhollyInSight)
{
    ASSERT_EQ (800, console().getWidth()) << "the width the console starts with";
    auto* schematicPanel = openSampleSchematic();
    ASSERT_NE (nullptr, schematicPanel);
    auto* schematic = KTest::KfindSampleSchematic (*console().kgetProject());
    ASSERT_NE (nullptr, schematic);
    auto* schematicEditor = schematicPanel->KgetEditor();
    ASSERT_NE (nullptr, schematicEditor);

    // The low-cut filter, at the bottom right of the part of the schematic in view: the user
    // has scrolled to it.
    KSizableComponent* module = nullptr;
    for (int i = 0; i < schematic->KgetNumChildren() && module == nullptr; ++i)
        if (auto* named = dynamic_cast<KNamedComponent*> (schematic->KgetChild (i)); named != nullptr && named->KgetName() == "Low Cut")
            module = dynamic_cast<KSizableComponent*> (named);
    ASSERT_NE (nullptr, module);
    const auto moduleID = dynamic_cast<KComponent*> (module)->KgetComponentID();

    struct Case { const char* name; bool maximised; };
    for (const auto& c : { Case { "the schematic's panel as it opened", false }, Case { "the schematic's panel maximised", true } })
    {
        SCOPED_TRACE (c.name);
        if (c.maximised)
        {
            auto* maximise = schematicPanel->KgetTitleBar()->KgetButton (KTitleBar::kMaximizeButton);
            ASSERT_NE (nullptr, maximise);
            KTest::Kclick (*maximise, maximise->getLocalBounds().getCentre());
            ASSERT_TRUE (schematicPanel->KisMaximised());
        }
        auto& view = *schematicPanel->KgetScrollWindow();
        view.setViewPosition (juce::jmax (0, module->KgetX() + module->KgetWidth() + 10 - view.getViewWidth()),
                              juce::jmax (0, module->KgetY() + module->KgetHeight() + 10 - view.getViewHeight()));
        KTest::KpumpMessagesUntil ([] { return false; }, 50);
        auto* moduleView = menuBarViewOf (*schematicEditor, dynamic_cast<KBaseObject*> (module));
        ASSERT_TRUE (moduleView != nullptr && moduleView->isShowing());
        ASSERT_TRUE (KWorkspaceTest::KfindCutOrCovered (*window, *moduleView).isEmpty())
            << "the user sees the module: " << KWorkspaceTest::KfindCutOrCovered (*window, *moduleView).joinIntoString ("; ");

        KTest::KdoubleClick (*moduleView, { moduleView->getWidth() / 2, 8 });
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] {
            auto* panel = schematicPanel->KgetModuleControlPanel (moduleID);
            return panel != nullptr && panel->isShowing();
        }));
        auto* panel = schematicPanel->KgetModuleControlPanel (moduleID);
        KTest::KpumpMessagesUntil ([] { return false; }, 50);
        const auto hidden = KWorkspaceTest::KfindCutOrCovered (*window, *panel);
        EXPECT_TRUE (hidden.isEmpty()) << panel->getBounds().toString() << " in " << view.getViewArea().toString() << ":\n"
                                       << hidden.joinIntoString ("\n");
        EXPECT_TRUE (KTest::KwriteSnapshot (*window, juce::String ("ConsoleStartSizeModulePanelLow") + (c.maximised ? "Maximised" : ""))
                         .existsAsFile());
        schematicPanel->KcloseModuleControlPanel (moduleID);
    }
}

// At the start size a panel closed and opened again after the user has scrolled the project,
// so that the place where it stood lies partly out of view, opens wholly in sight: a Dante
// device's page came back where it had stood, the start of its title bar out of view to the
// left. The processor's schematic, which came back in sight already, keeps to the same rule.
TEST_F (ConsoleMenuBar, AtTheStartSizeAPanelOpenedAgainAfterAScrollIsWhollyInSight)
{
    ASSERT_EQ (800, console().getWidth()) << "the width the console starts with";
    openSampleProject();
    auto* project = console().kgetProject();
    auto* projectPanel = console().kgetProjectEditorPanel();
    ASSERT_TRUE (project != nullptr && projectPanel != nullptr && projectPanel->KgetEditor() != nullptr);
    auto* schematic = KTest::KfindSampleSchematic (*project);
    ASSERT_NE (nullptr, schematic);
    auto* processor = dynamic_cast<KComponent*> (dynamic_cast<KBaseObject*> (schematic)->KgetParent());
    ASSERT_NE (nullptr, processor);

    // A Dante device placed below the touch panel, as a drop from the palette places it.
    const auto* definition = KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName ("GENERIC-DANTE-2X2");
    ASSERT_NE (nullptr, definition);
    auto made = KObjectFactory::KcreateObjectAs<KDanteDevice> (definition->KgetID(), project, nullptr);
    ASSERT_NE (nullptr, made);
    ASSERT_NE (nullptr, made->KcreateDefaultChild());
    made->KsetComponentPosition (40, 400);
    auto* dante = dynamic_cast<KComponent*> (static_cast<KBaseContainer*> (project)->KaddChild (std::unique_ptr<KBaseObject> (made.release())));
    ASSERT_NE (nullptr, dante);

    struct Case
    {
        const char* name;
        KComponent* model;
        std::function<KBaseTitleBarPanel*()> panel;
        const char* snapshot;
    };
    const Case cases[] = {
        { "the processor's schematic", processor,
          [&] { return projectPanel->KgetChildEditorPanel (processor->KgetComponentID()); }, "ConsoleStartSizeSchematicOpenedAgain" },
        { "the Dante device's page", dante,
          [&]() -> KBaseTitleBarPanel* { return projectPanel->KgetDeviceControlPanel (dante->KgetComponentID()); },
          "ConsoleStartSizeDantePageOpenedAgain" },
    };
    auto& view = *projectPanel->KgetScrollWindow();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* sizable = dynamic_cast<KSizableComponent*> (c.model);
        ASSERT_NE (nullptr, sizable);
        const auto shows = [&] { return c.panel() != nullptr && c.panel()->isShowing(); };
        view.setViewPosition (juce::jmax (0, sizable->KgetX() - 10), juce::jmax (0, sizable->KgetY() - 10));
        auto* modelView = menuBarViewOf (*projectPanel->KgetEditor(), dynamic_cast<KBaseObject*> (c.model));
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return modelView != nullptr && modelView->isShowing(); }));

        KTest::KdoubleClick (*modelView, { modelView->getWidth() / 2, 8 });
        ASSERT_TRUE (KTest::KpumpMessagesUntil (shows));
        const auto opened = c.panel()->getBoundsInParent();
        auto* close = c.panel()->KgetTitleBar()->KgetButton (KTitleBar::kCloseButton);
        ASSERT_NE (nullptr, close);
        KTest::Kclick (*close, close->getLocalBounds().getCentre());
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! shows(); }));

        // The user scrolls right: the place where the panel stood now starts left of the view,
        // while the right part of the item stays in view for the next double-click.
        view.setViewPosition (view.getViewPositionX() + 100, view.getViewPositionY());
        ASSERT_LT (opened.getX(), view.getViewPositionX()) << "the panel's old place lies partly out of view";
        const juce::Point<int> inSight { modelView->getWidth() - 30, 8 };
        ASSERT_TRUE (view.getViewArea().contains (modelView->getBoundsInParent().getPosition() + inSight));

        KTest::KdoubleClick (*modelView, inSight);
        ASSERT_TRUE (KTest::KpumpMessagesUntil (shows));
        const auto hidden = KWorkspaceTest::KfindCutOrCovered (*window, *c.panel());
        EXPECT_TRUE (hidden.isEmpty()) << c.panel()->getBounds().toString() << " in " << view.getViewArea().toString() << ":\n"
                                       << hidden.joinIntoString ("\n");
        EXPECT_TRUE (KWorkspaceTest::KfindHiddenCorners (*window, *c.panel()->KgetTitleBar()->KgetButton (KTitleBar::kCloseButton)).isEmpty())
            << "the close button is where a click reaches it";
        KTest::KwriteSnapshot (*window, c.snapshot);
        KTest::Kclick (*close, close->getLocalBounds().getCentre());
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! shows(); }));
    }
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

namespace
{
    constexpr int kMenuManagerTimeoutMs = 20000;
    // How long a menu is watched once the window manager has raised and focused its window: a
    // menu that the restack closed went within a turn or two of the message loop.
    constexpr int kMenuWatchAfterRaiseMs = 500;

    void* menuManagerNativeOf (juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr ? peer->getNativeHandle() : nullptr;
    }

    /** The console of ConsoleMenuBar at its start size under a real window manager, beside
        the window of another program, which takes the focus from it as the user works there.
        The framework's windows are managed only by a window manager that ran before the
        program reached the display: these tests run in the child run that
        ConsoleMenus.StayOpenUnderAWindowManager starts under one, and are skipped anywhere
        else. */
    class ConsoleMenusUnderManager : public ConsoleMenuBar
    {
    protected:
        void SetUp() override
        {
            if (! manager.KgetProblem().isEmpty())
                GTEST_SKIP() << "runs in ConsoleMenus.StayOpenUnderAWindowManager: " << manager.KgetProblem();
            ConsoleMenuBar::SetUp();
            if (! started || HasFatalFailure())
                return;

            window->setFullScreen (false);
            window->setBounds (60, 60, 800, 600);
            other = std::make_unique<KTest::KOtherProgramWindow> (900, 500, 320, 200);
        }

        void TearDown() override
        {
            other.reset();
            ConsoleMenuBar::TearDown();
        }

        /** The other program's window comes to the front with the focus: the console is
            inactive. */
        bool activateOther() { return other->KactivateAbove (menuManagerNativeOf (*window)); }

        /** A person's click on the component of the console, at the middle of its area, and
            the menu it opens, once it has stood through its first moments. */
        bool clickToOpenMenu (juce::Component& component, juce::Rectangle<int> area)
        {
            int x = 0, y = 0;
            if (! KTest::KgetScreenOrigin (menuManagerNativeOf (*window), x, y))
                return false;
            const auto point = juce::Point<int> (x, y) + window->getLocalPoint (&component, area.getCentre());
            juce::Component::SafePointer<juce::Component> target (&component);
            return KTest::KopenMenuWith ([point, target] {
                KTest::KclickOnScreen (point.x, point.y, [target] { return target != nullptr && KTest::KisPointerSeenOver (*target); });
            });
        }

        /** After a click on the inactive console the window manager raises and focuses it; the
            menu the click opened is still open a while after that. */
        bool menuStaysOpenWhileTheConsoleIsActivated()
        {
            const bool activated = KTest::KpumpMessagesUntil ([this] {
                return KTest::KhasInputFocus (menuManagerNativeOf (*window)) && juce::Process::isForegroundProcess();
            }, kMenuManagerTimeoutMs);
            const auto watchEnd = juce::Time::getMillisecondCounter() + kMenuWatchAfterRaiseMs;
            KTest::KpumpMessagesUntil ([watchEnd] {
                return KTest::KgetOpenMenus().isEmpty() || juce::Time::getMillisecondCounter() > watchEnd;
            }, kMenuWatchAfterRaiseMs * 4);
            EXPECT_TRUE (activated) << "the window manager activates the console on the click";
            return ! KTest::KgetOpenMenus().isEmpty();
        }

        /** The project title bar's preset selector, once a project is open. */
        juce::ComboBox* presetSelector() const
        {
            auto* panel = console().kgetProjectEditorPanel();
            auto* bar = panel != nullptr ? panel->KgetTitleBar() : nullptr;
            return bar != nullptr ? dynamic_cast<juce::ComboBox*> (bar->findChildWithID ("presetSelector")) : nullptr;
        }

        KTest::KWindowManagerSession manager { false };
        std::unique_ptr<KTest::KOtherProgramWindow> other;
    };
}

// The click that activates the console opens the menu it is on, and the menu stays open for a
// choice, inside the window: a menu of the bar, clicked through the window (the console then
// asks the window manager to raise it) or by a person through the window manager, and the list
// of an option box, long enough that it scrolls inside the window at the start size. Before, a
// menu was a window of its own, which the framework closed when the window manager restacked
// the console after the menu opened.
TEST_F (ConsoleMenusUnderManager, AMenuOpenedByTheClickThatActivatesTheConsoleStaysOpenForAChoice)
{
    constexpr int kPresets = 40;
    struct Case
    {
        const char* what;
        std::function<bool()> click; // true when a menu opened and stayed through its first moments
        const char* item;
        std::function<bool()> chosen;
    };
    const Case cases[] = {
        { "the File menu of the bar, clicked through the window", [this] { return KTest::KclickBarMenu (bar(), "File"); },
          "New Project", [this] { return console().kgetProject() != nullptr; } },
        { "the File menu of the bar, clicked by a person",
          [this] {
              // Saved work closes without a question.
              if (auto* project = console().kgetProject())
                  project->KsetModifiedWithChildren (false);
              return clickToOpenMenu (bar(), KTest::KgetBarMenuArea (bar(), "File"));
          },
          "Close Project", [this] { return console().kgetProject() == nullptr; } },
        { "the project's preset selector, clicked by a person", // a list of 40 scenes
          [this] {
              if (console().kgetProject() == nullptr)
                  console().kcreateNewProject();
              auto* selector = presetSelector();
              auto* presets = console().kgetProject() != nullptr ? console().kgetProject()->KgetProjectPresetContainer() : nullptr;
              if (selector == nullptr || presets == nullptr)
                  return false;
              for (int i = 0; i < kPresets; ++i)
                  if (! presets->KaddProjectPresetData ((juce::uint16) i, "Scene " + juce::String (i + 1), false))
                      return false;
              return clickToOpenMenu (*selector, selector->getLocalBounds());
          },
          "(12) - Scene 12", [this] { return presetSelector() != nullptr && presetSelector()->getSelectedId() == 12; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (activateOther()) << "the other program's window takes the focus";
        ASSERT_TRUE (c.click()) << "the click opens the menu";
        ASSERT_TRUE (menuStaysOpenWhileTheConsoleIsActivated());

        auto* menu = KTest::KgetOpenMenus().getLast();
        EXPECT_TRUE (window->getScreenBounds().contains (menu->getScreenBounds()))
            << menu->getScreenBounds().toString() << " in " << window->getScreenBounds().toString();
        ASSERT_TRUE (KTest::KchooseMenuItem (c.item));
        EXPECT_TRUE (KTest::KpumpMessagesUntil (c.chosen));
    }
}

namespace
{
    /** Where the display shows a window's content: its top left read from the X server. */
    juce::Rectangle<int> shownContentOf (juce::Component& window)
    {
        int x = 0, y = 0;
        if (! KTest::KgetScreenOrigin (menuManagerNativeOf (window), x, y))
            return {};
        return { x, y, window.getWidth(), window.getHeight() };
    }

    /** Shown by the window manager in its frame, where the framework knows it lies. */
    bool isPlacedForGood (juce::Component& window)
    {
        int left = 0, right = 0, top = 0, bottom = 0;
        return KTest::KisWindowViewable (menuManagerNativeOf (window))
            && KTest::KgetFrameExtents (menuManagerNativeOf (window), left, right, top, bottom)
            && shownContentOf (window) == window.getScreenBounds();
    }

    /** Waits for the next box (a window in front of the given one), notes where its content
        lies once it is placed for good, and closes it as its Cancel would. */
    class PlacedBoxWatcher : private juce::Timer
    {
    public:
        explicit PlacedBoxWatcher (juce::Component& mainWindowToUse) : mainWindow (mainWindowToUse) { startTimer (20); }
        ~PlacedBoxWatcher() override { stopTimer(); }

        juce::Rectangle<int> shown;
        bool done = false;

    private:
        void timerCallback() override
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            auto* box = modal != nullptr ? modal->getTopLevelComponent() : nullptr;
            if (box == nullptr || box == &mainWindow || ! isPlacedForGood (*box))
                return;

            stopTimer();
            shown = shownContentOf (*box);
            box->exitModalState (0);
            done = true;
        }

        juce::Component& mainWindow;
    };
}

// From the console's own start-up at its start size, the preferences opened twice and the box
// that refuses Exit while the project is online open with their content centred on the
// console's window. Before, the second launch of a dialog could open at the screen's top left
// over the menu bar, and so could that box.
TEST_F (ConsoleMenusUnderManager, PreferencesTwiceAndTheRefusedExitOpenCentredOnTheConsole)
{
    constexpr int kTolerance = 1; // a centre is a whole pixel: half a pixel each side
    // The real boxes, as a person sees them.
    answerer.reset();
    KAlertDialogHandler alerts;
    const struct HandlerBack
    {
        HandlerBack (KDialogHandler* handler) : previous (KUtility::KgetDialogHandler()) { KUtility::KsetDialogHandler (handler); }
        ~HandlerBack() { KUtility::KsetDialogHandler (previous); }
        KDialogHandler* previous;
    } handlerBack (&alerts);

    // Where the console's window lies once the window manager has it in place (it may still
    // be taking the console out of full screen).
    const auto consoleCentre = [this] {
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return isPlacedForGood (*window); }, kMenuManagerTimeoutMs));
        return shownContentOf (*window).getCentre();
    };

    auto* preferences = KConsolePreferenceDialog::KgetInstance();
    for (const auto* what : { "the first launch", "the second launch" })
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (choose ("Settings", { "Preferences ..." }));
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([preferences] { return preferences->isShowing() && isPlacedForGood (*preferences->getTopLevelComponent()); },
                                                kMenuManagerTimeoutMs));
        const auto shown = shownContentOf (*preferences->getTopLevelComponent());
        const auto centre = consoleCentre();
        EXPECT_NEAR (centre.x, shown.getCentreX(), kTolerance) << shown.toString() << " over " << shownContentOf (*window).toString();
        EXPECT_NEAR (centre.y, shown.getCentreY(), kTolerance) << shown.toString() << " over " << shownContentOf (*window).toString();

        KTest::KcloseWindow (*preferences);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([preferences] { return preferences->getParentComponent() == nullptr; }, kMenuManagerTimeoutMs));
    }

    console().kcreateNewProject();
    ASSERT_NE (nullptr, console().kgetProject());
    console().kgetProjectEditorPanel()->KsetOnlineMode (1);
    // Offline and saved again whatever happens below, so that the end closes it without a box.
    const struct OfflineBack
    {
        KQoConsole& console;
        ~OfflineBack()
        {
            console.kgetProjectEditorPanel()->KsetOnlineMode (0);
            console.kgetProject()->KsetModifiedWithChildren (false);
        }
    } offlineBack { console() };
    PlacedBoxWatcher watcher (*window);
    ASSERT_TRUE (choose ("File", { "Exit" }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&watcher] { return watcher.done; }, kMenuManagerTimeoutMs));
    const auto centre = consoleCentre();
    EXPECT_NEAR (centre.x, watcher.shown.getCentreX(), kTolerance) << watcher.shown.toString() << " over " << shownContentOf (*window).toString();
    EXPECT_NEAR (centre.y, watcher.shown.getCentreY(), kTolerance) << watcher.shown.toString() << " over " << shownContentOf (*window).toString();
    EXPECT_EQ (0, quitRequests);
    EXPECT_NE (nullptr, console().kgetProject()) << "the project stays online";
}

// Under a window manager the click that raises the console must not close the menu it opens.
TEST (ConsoleMenus, StayOpenUnderAWindowManager)
{
    KTest::KWindowManagerSession manager (true);
    if (! manager.KgetProblem().isEmpty())
        GTEST_SKIP() << "needs a window manager: " << manager.KgetProblem();

    juce::String output;
    EXPECT_TRUE (manager.KrunTestsUnderIt ("ConsoleMenusUnderManager.*", output)) << output;
}

// At the start size, each step of a zoom out of a schematic, by its slider or by Ctrl and the
// wheel, in its panel as opened or maximised, scrolled to its far corner or not, paints again
// all of the view that showed the canvas before and after the step: no part of the view keeps
// the picture of the larger canvas. (That the grid itself shows at the zoomed size, every line
// in its place, the display's own tests check.)
TEST_F (ConsoleMenuBar, EachStepOfAZoomOutPaintsTheSchematicsViewAgain)
{
    auto* opened = openSampleSchematic();
    ASSERT_NE (nullptr, opened);
    struct Case { const char* name; bool maximised; bool scrolled; bool wheel; };
    for (const auto& c : { Case { "as opened, slider", false, false, false }, Case { "maximised, slider", true, false, false },
                           Case { "as opened, scrolled, wheel", false, true, true }, Case { "maximised, scrolled, wheel", true, true, true } })
    {
        SCOPED_TRACE (c.name);
        if (c.maximised)
            opened->KmaximisePanel();
        else
            opened->KrestorePanel();
        opened->KsetZoom (1.0f);
        KTest::KpumpMessagesUntil ([] { return false; }, 100);
        auto& view = *opened->KgetScrollWindow();
        if (c.scrolled)
            view.setViewPosition (100000, 100000);
        KTest::KpumpMessagesUntil ([] { return false; }, 100);
        // The part of the view that shows the canvas, less its scroll bars, on the screen.
        const auto shownArea = [&view] { return view.localAreaToGlobal (juce::Rectangle<int> (view.getViewWidth(), view.getViewHeight())); };
        KTest::KRepaintProbe probe (console());
        ASSERT_TRUE (probe.KwaitUntilRepainted (console().getScreenBounds()));

        for (int step = 0; step < 8; ++step)
        {
            const auto before = shownArea();
            probe.Kforget();
            if (c.wheel)
            {
                for (int notch = 0; notch < 8; ++notch)
                    KTest::KmouseWheel (view, view.getLocalBounds().getCentre(), -0.5f, juce::ModifierKeys::ctrlModifier);
            }
            else
            {
                auto* slider = opened->KgetTitleBar()->KgetZoomSlider();
                ASSERT_TRUE (slider != nullptr && slider->isShowing());
                slider->setValue (slider->getValue() - 0.08, juce::sendNotificationSync);
            }
            const auto changed = before.getUnion (shownArea());
            EXPECT_TRUE (probe.KwaitUntilRepainted (changed)) << step << ": painted " << probe.KgetPainted().toString() << " of "
                                                              << probe.getLocalArea (nullptr, changed).toString() << " at " << opened->KgetZoom();
        }
        EXPECT_LT (opened->KgetZoom(), 0.5);
        KTest::KwriteSnapshot (*window, juce::String ("zoomed-out-schematic-") + juce::String (c.name).replace (", ", "-").replace (" ", "-"));
    }
}
