/*
 * Runs the console's command layer in a live window: the command table, the menus, the dialogs
 * that commands launch, quitting, help and the three views. Expected values are written out by
 * hand in tables, and the tests walk those tables through the running console. The fixture sends
 * commands through the window's command manager and replaces outside effects (quitting, opening
 * help, answering questions) with recorders. Tests begin with startConsole(), except the exit test
 * that needs the start-up still under way, and those that need a project load the sample after
 * that. Where a window appears or goes away, the test pumps messages until the change is seen, and
 * only then moves on.
 */
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/KSidePanels.h"
#include "app/KUserInterfaceStartUp.h"
#include "app/tests/KConsoleFixture.h"
#include "app/tests/KWindowSnapshot.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "project/KProjectContainer.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KRepaintProbe.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KAboutDialog.h"
#include "ui/dialogs/KConsole3rdPartyControlManagerDialog.h"
#include "ui/dialogs/KConsoleBOMDialog.h"
#include "ui/dialogs/KConsoleDocumentDataDialog.h"
#include "ui/dialogs/KConsolePreferenceDialog.h"
#include "ui/dialogs/KConsoleProjectPasswordDialog.h"
#include "ui/dialogs/KConsolePresetManagerDialog.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    using Dialog = KQoConsole::KCommandDialog;

    /** When a command is disabled or ticked, written out from the command table. */
    enum class Rule { never, always, noProject, projectOpen, networkView, projectView };

    // One expected row of the command table. The two conditions are kept as data and evaluated by
    // holds(), so a single row serves every combination of project and view that a test sets up.
    struct CommandRow
    {
        // Menu items carry the same number as their item ID, which is how the menu tests tie an
        // entry back to its command.
        juce::CommandID id;
        const char* shortName;
        const char* description;
        const char* category;
        // Rule::never here means that the command is enabled in every state.
        Rule disabled;
        Rule ticked;
    };

    // The order matters: the table test compares getAllCommands() with it position by position.
    // The recent-project commands are not contiguous: slots 0 to 7 are 0x2002 to 0x2009, and slots
    // 8 and 9 are 0x2010 and 0x2011. 0x2015 is left out on purpose of the table test, which uses
    // it as an ID the console does not know.
    const CommandRow kExpectedCommands[] = {
        { 0x2000, "Create New Project File", "Create a project", "File", Rule::never, Rule::never },
        { 0x2001, "Open Project File", "Open a Project", "File", Rule::never, Rule::never },
        { 0x2002, "Open Recent Project File", "Open a Recent Project", "File", Rule::never, Rule::never },
        { 0x2003, "Open Recent Project File", "Open a Recent Project", "File", Rule::never, Rule::never },
        { 0x2004, "Open Recent Project File", "Open a Recent Project", "File", Rule::never, Rule::never },
        { 0x2005, "Open Recent Project File", "Open a Recent Project", "File", Rule::never, Rule::never },
        { 0x2006, "Open Recent Project File", "Open a Recent Project", "File", Rule::never, Rule::never },
        { 0x2007, "Open Recent Project File", "Open a Recent Project", "File", Rule::never, Rule::never },
        { 0x2008, "Open Recent Project File", "Open a Recent Project", "File", Rule::never, Rule::never },
        { 0x2009, "Open Recent Project File", "Open a Recent Project", "File", Rule::never, Rule::never },
        { 0x2010, "Open Recent Project File", "Open a Recent Project", "File", Rule::never, Rule::never },
        { 0x2011, "Open Recent Project File", "Open a Recent Project", "File", Rule::never, Rule::never },
        { 0x2012, "Save Project File", "Save a project", "File", Rule::noProject, Rule::never },
        { 0x2013, "Save Project File As", "Save a Project as..", "File", Rule::noProject, Rule::never },
        { 0x2014, "Close Project File", "Close a Project", "File", Rule::noProject, Rule::never },
        { 0x2016, "Exit Application", "Exit", "File", Rule::never, Rule::never },
        { 0x2017, "System Preferences", "Preferences ...", "Settings", Rule::never, Rule::never },
        { 0x2020, "Set Project Info", "Set Project Information ...", "Project", Rule::noProject, Rule::never },
        { 0x2021, "Project Password", "Project Password ...", "Project", Rule::noProject, Rule::never },
        { 0x2022, "Manage Project Presets", "Manage Project Presets ...", "Project", Rule::noProject, Rule::never },
        { 0x2023, "Manage Project 3rd Party Control Elements", "Manage Project 3rd Party Control Elements ...", "Project",
          Rule::noProject, Rule::never },
        { 0x2024, "Print Project", "Print Project", "Project", Rule::noProject, Rule::never },
        { 0x2025, "Print Bill Of Material", "Print Bill Of Material", "Project", Rule::noProject, Rule::never },
        { 0x2026, "Backup Project to Site Manager", "Backup Project to Site Manager ...", "Project", Rule::always, Rule::never },
        { 0x2030, "Calvoria USB firmware recovery", "Calvoria USB firmware recovery", "Device Management", Rule::projectOpen, Rule::never },
        { 0x2031, "Calvoria USB firmware diagnostic", "Calvoria USB firmware diagnostic", "Device Management", Rule::projectOpen, Rule::never },
        { 0x2045, "Network View", "Network View", "View", Rule::never, Rule::networkView },
        { 0x2047, "Project View", "Project View", "View", Rule::noProject, Rule::projectView },
        { 0x2070, "About", "About", "Abort", Rule::never, Rule::never },
        { 0x2080, "Help", "Help", "Help", Rule::never, Rule::never },
    };

    // Turns a rule into the flag expected in one state. For Save, Rule::noProject with projectOpen
    // false gives true, so the disabled flag must be set; with a project open it gives false. The
    // view rules look at viewMode alone, whether or not a project is open.
    bool holds (Rule rule, bool projectOpen, int viewMode)
    {
        switch (rule)
        {
            case Rule::always: return true;
            case Rule::noProject: return ! projectOpen;
            case Rule::projectOpen: return projectOpen;
            case Rule::networkView: return viewMode == KQoConsole::kViewNetwork;
            case Rule::projectView: return viewMode == KQoConsole::kViewProject;
            // Leaves the switch for the final return. With no default label, a compiler can warn
            // when a new rule is added but not handled here.
            case Rule::never: break;
        }
        return false;
    }

    /** One menu entry as the menu shows it. */
    struct MenuEntry
    {
        // 0 for a separator and also for an entry that only opens a submenu, so the ID alone does
        // not tell the two apart.
        int id;
        juce::String text;
        bool enabled;
        bool separator;
        bool hasSubMenu;
    };

    // Copies one level of the menu into plain values; a submenu is only flagged, not entered.
    // Because nothing points back into the menu, it can be called on a temporary such as the
    // result of kgetMenu().
    std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> entries;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            entries.push_back ({ item.itemID, item.text, item.isEnabled, item.isSeparator, item.subMenu != nullptr });
        }
        return entries;
    }

    // Finds the first entry with this text and returns its submenu, or null when no entry matches
    // or the match has no submenu. The pointer belongs to the menu passed in, so callers keep that
    // menu in a named variable for as long as they use the result.
    const juce::PopupMenu* subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return it.getItem().subMenu.get();
        return nullptr;
    }

    /** A dialog's content that only records that it was prepared; the console launches it. */
    struct RecordedDialog
    {
        // A new component has zero size, so it is given one before a window is built around it.
        RecordedDialog() { content.setSize (300, 200); }

        // Owned here and not by the console, which gets only a pointer; a window showing it must
        // be gone before this object is destroyed.
        juce::Component content;
        // Counts launches that got as far as asking for the content; a command that stops at its
        // save question leaves it unchanged.
        int prepared = 0;
        // The project passed at the latest preparation, not owned; null until the first one.
        KProjectContainer* project = nullptr;
    };

    /** The console, started offline in a temporary home with a scripted answerer; quit
        requests and help addresses are recorded. Commands run through the window's command
        manager with the console as its first target. */
    class ConsoleCommands : public KTest::KConsoleFixture
    {
    protected:
        void SetUp() override
        {
            KConsoleFixture::SetUp();
            // Without a successful start there is no console to work with, so the handlers are not
            // installed and TearDown() skips its own cleanup on the same condition.
            if (! started)
                return;
            KQoConsole::ksetQuitRequestHandler ([this] { ++quitRequests; });
            KQoConsole::ksetHelpLauncher ([this] (const juce::String& address) { helpAddresses.add (address); });
            startOffline();
        }

        // Closes what the test left open before the base tears the console down. The recorded
        // contents are members of this fixture, so their windows must let go of them while both
        // still exist.
        void TearDown() override
        {
            if (started)
            {
                for (auto& dialog : recorded)
                    if (dialog.second.content.isShowing())
                        KTest::KcloseWindow (dialog.second.content);
                // Asking a window to close does not mean it is gone on return, so messages are
                // pumped until none of the recorded contents is showing.
                KTest::KpumpMessagesUntil ([this] { return ! anyRecordedShowing(); });
                // The launcher is set on the console class and captures this fixture, so it is
                // cleared before the fixture is destroyed.
                KQoConsole::ksetHelpLauncher ({});
            }
            KConsoleFixture::TearDown();
        }

        // isShowing() also needs the parents to be visible, so a content whose window has closed
        // counts as gone although the component itself lives on.
        bool anyRecordedShowing() const
        {
            for (const auto& dialog : recorded)
                if (dialog.second.content.isShowing())
                    return true;
            return false;
        }

        // With a first target set, the manager starts its search at the console instead of at
        // whatever component has the keyboard focus, so invoke() does not depend on focus.
        void openWindow() override
        {
            KConsoleFixture::openWindow();
            console().kgetCommandManager()->setFirstCommandTarget (&console());
        }

        /** Every dialog command gets a recording preparer. */
        void recordAllDialogs()
        {
            // Casting the index back to Dialog relies on the enumerators running from 0 without
            // gaps, with count as the last.
            for (int i = 0; i < (int) Dialog::count; ++i)
            {
                // The lambda keeps this reference beyond the loop. That works because std::map
                // does not move its elements when more are inserted; a growing vector would leave
                // earlier references dangling.
                auto& dialog = recorded[i];
                console().ksetDialogPreparer ((Dialog) i, [&dialog] (KProjectContainer* open) -> juce::Component* {
                    ++dialog.prepared;
                    dialog.project = open;
                    return &dialog.content;
                });
            }
        }

        // Indexing creates an empty entry when the key is missing, so this is useful only after
        // recordAllDialogs() has connected the entries to the console.
        RecordedDialog& recordedDialog (Dialog which) { return recorded[(int) which]; }

        // A failed assertion here returns from this helper only; the calling test goes on.
        void openSampleProject()
        {
            ASSERT_TRUE (console().kloadProject (KTest::KgetSampleSiteFile().getFullPathName()));
            ASSERT_NE (nullptr, console().kgetProject());
        }

        // The false asks for the command to run within this call instead of being posted, so its
        // result is returned and its immediate effects can be checked on the next line.
        bool invoke (juce::CommandID id) { return console().kgetCommandManager()->invokeDirectly (id, false); }

        // Asks the console itself for a fresh description on each call, so the flags reflect the
        // project and view of that moment and not what was registered when the window opened.
        juce::ApplicationCommandInfo infoOf (juce::CommandID id)
        {
            juce::ApplicationCommandInfo info (id);
            console().getCommandInfo (id, info);
            return info;
        }

        // As a member it is constructed before SetUp() runs, so the temporary home is in place
        // when the console starts.
        KTest::KTemporaryAppData home; // a first start: no start-up dialog
        std::map<int, RecordedDialog> recorded;
        juce::StringArray helpAddresses;
        int quitRequests = 0;
    };

    using Show = void (KQoConsole::*)();

    /** The three view operations, by the name of their view. */
    const std::pair<const char*, Show> kThreeViews[] = {
        { "Network", &KQoConsole::kshowNetworkView },
        { "Dante", &KQoConsole::kshowDanteView },
        { "Project", &KQoConsole::kshowProjectView },
    };

    // The panel must already exist, since the lookup's result is dereferenced at once.
    KSidePanel& paletteOf() { return *KComponentSelectionPanel::KfindInstance(); }
}

// Checks registration and order first, then every row in five combinations of project and view,
// and last an ID outside the table.
TEST_F (ConsoleCommands, CommandTableStatesFollowTheProjectAndTheView)
{
    startConsole();
    recordAllDialogs();

    // The window registered every command with its manager and shows the console's menus.
    auto* menuBar = dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
    ASSERT_NE (nullptr, menuBar);
    // The bar uses the console as its model, so the menus that other tests request from the
    // console are the ones this window shows.
    EXPECT_EQ (&console(), menuBar->getModel());
    for (const auto& row : kExpectedCommands)
    {
        EXPECT_NE (nullptr, console().kgetCommandManager()->getCommandForID (row.id)) << juce::String::toHexString (row.id);
    }

    juce::Array<juce::CommandID> all;
    console().getAllCommands (all);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    // It also means that a command added to the console needs a row in the table.
    ASSERT_EQ ((int) std::size (kExpectedCommands), all.size());
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ (kExpectedCommands[i].id, all[i]) << "position " << i;

    struct State
    {
        const char* name;
        bool projectOpen;
        void (KQoConsole::*show)();
        int viewMode;
    };
    // The states without a project come first, as the project is loaded once, at the third state,
    // and then stays open. The Dante states show that a view without a command of its own ticks
    // nothing: both 0x2045 and 0x2047 are expected unticked there, while 0x2047 is enabled only in
    // the states with a project.
    const State states[] = {
        { "no project, network view", false, &KQoConsole::kshowNetworkView, KQoConsole::kViewNetwork },
        { "no project, Dante view", false, &KQoConsole::kshowDanteView, KQoConsole::kViewDante },
        { "project, project view", true, &KQoConsole::kshowProjectView, KQoConsole::kViewProject },
        { "project, network view", true, &KQoConsole::kshowNetworkView, KQoConsole::kViewNetwork },
        { "project, Dante view", true, &KQoConsole::kshowDanteView, KQoConsole::kViewDante },
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE (state.name);
        if (state.projectOpen && console().kgetProject() == nullptr)
            openSampleProject();
        (console().*state.show)();
        // The expected ticks are worked out from state.viewMode, so the comparison makes sense
        // only if the console really is in that view.
        ASSERT_EQ (state.viewMode, console().kgetViewMode());

        for (const auto& row : kExpectedCommands)
        {
            SCOPED_TRACE (juce::String::toHexString (row.id).toStdString());
            const auto info = infoOf (row.id);
            EXPECT_EQ (juce::String (row.shortName), info.shortName);
            EXPECT_EQ (juce::String (row.description), info.description);
            EXPECT_EQ (juce::String (row.category), info.categoryName);
            EXPECT_TRUE (info.defaultKeypresses.isEmpty());
            // Disabled and ticked are separate bits of one flags value; each is masked out and
            // turned into a bool before it is compared with its rule.
            EXPECT_EQ (holds (row.disabled, state.projectOpen, state.viewMode),
                       (info.flags & juce::ApplicationCommandInfo::isDisabled) != 0);
            EXPECT_EQ (holds (row.ticked, state.projectOpen, state.viewMode),
                       (info.flags & juce::ApplicationCommandInfo::isTicked) != 0);
        }
    }

    // Outside the table: the description is left as it was and perform declines.
    juce::ApplicationCommandInfo outside (0x2015);
    // A marker value: if getCommandInfo() wrote anything for the unknown ID, this text would be
    // replaced.
    outside.shortName = "untouched";
    console().getCommandInfo (0x2015, outside);
    EXPECT_EQ ("untouched", outside.shortName);
    // Called on the console directly, since the manager would not pass on an ID that no target
    // lists.
    EXPECT_FALSE (console().perform (juce::ApplicationCommandTarget::InvocationInfo (0x2015)));
}

// Uses the real dialogs instead of recorded ones. For each dialog the steps are the same: invoke
// the command, pump until the dialog shows, check it, close it, and pump until it is hidden, so
// that no dialog is still open when the next command runs.
TEST_F (ConsoleCommands, DialogCommandsNeedTheirDialog)
{
    startConsole();
    openSampleProject();

    // Every dialog command's dialog comes with the console.
    const std::pair<juce::CommandID, bool> onHand[] = {
        { 0x2017, true }, { 0x2020, true }, { 0x2021, true }, { 0x2022, true },
        { 0x2023, true }, { 0x2024, true }, { 0x2025, true }, { 0x2070, true },
    };
    for (const auto& [id, enabled] : onHand)
    {
        EXPECT_EQ (enabled, (infoOf (id).flags & juce::ApplicationCommandInfo::isDisabled) == 0) << juce::String::toHexString (id);
    }

    // The real bill of material opens for the saved project under its title.
    console().kgetProject()->KsetModified (false);
    auto* bom = KConsoleBOMDialog::KgetInstance();
    EXPECT_TRUE (invoke (0x2025));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([bom] { return bom->isShowing(); }));
    // The title belongs to the window that was put around the content, hence the step up to the
    // top-level component.
    EXPECT_EQ ("Project Bill Of Material", bom->getTopLevelComponent()->getName());
    KTest::KcloseWindow (*bom);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([bom] { return ! bom->isShowing(); }));

    // The real project information dialog opens for the open project under its title.
    auto* information = KConsoleDocumentDataDialog::KgetInstance();
    EXPECT_TRUE (invoke (0x2020));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([information] { return information->isShowing(); }));
    EXPECT_EQ (console().kgetProject(), information->KgetProject());
    EXPECT_EQ ("Project Information", information->getTopLevelComponent()->getName());
    KTest::KcloseWindow (*information);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([information] { return ! information->isShowing(); }));

    // The preset manager likewise, from the project menu.
    auto* presets = KConsolePresetManagerDialog::KgetInstance();
    // With an empty name the index counts as a position in the bar: File, Settings, View, then
    // Project at 3. Device Management, when listed, comes after Project and does not shift it.
    const auto projectMenu = console().getMenuForIndex (3, {});
    const auto entries = entriesOf (projectMenu);
    // The project menu starts with information, password and a separator, so the presets are the
    // fourth entry.
    ASSERT_EQ (0x2022, entries[3].id);
    EXPECT_TRUE (invoke (entries[3].id));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([presets] { return presets->isShowing(); }));
    EXPECT_EQ ("System Preset Manager", presets->getTopLevelComponent()->getName());
    // Leaves through the dialog's own Done button, where the dialogs before it were closed by
    // their window.
    KTest::Kclick (presets->KgetDoneButton(), presets->KgetDoneButton().getLocalBounds().getCentre());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([presets] { return ! presets->isShowing(); }));

    // The password dialog for the open project, the 3rd-party control manager and About.
    auto* password = KConsoleProjectPasswordDialog::KgetInstance();
    EXPECT_TRUE (invoke (0x2021));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([password] { return password->isShowing(); }));
    EXPECT_EQ (console().kgetProject(), password->KgetProject());
    KTest::KcloseWindow (*password);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([password] { return ! password->isShowing(); }));

    // For these two only opening and closing is checked, so they share one loop. The base-class
    // pointer lets dialogs of different types sit in the same list.
    for (const auto& [id, shownDialog] : { std::pair<juce::CommandID, juce::Component*> { 0x2023, KConsole3rdPartyControlManagerDialog::KgetInstance() },
                                           std::pair<juce::CommandID, juce::Component*> { 0x2070, KAboutDialog::KgetInstance() } })
    {
        // A lambda cannot capture a structured binding before C++20.
        auto* dialog = shownDialog;
        EXPECT_TRUE (invoke (id));
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); })) << juce::String::toHexString (id);
        KTest::KcloseWindow (*dialog);
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return ! dialog->isShowing(); }));
    }
    // The manager exports through the workbook writer.
    EXPECT_TRUE (KConsole3rdPartyControlManagerDialog::KgetInstance()->KgetScreen().KhasWriterFactory());

    // The preferences open on the tab last shown and close with Done.
    auto* preferences = KConsolePreferenceDialog::KgetInstance();
    // Tab 2 is chosen rather than the first one, so that a dialog that went back to its first tab
    // on opening would fail the index check below.
    preferences->setCurrentTabIndex (2, false);
    EXPECT_TRUE (invoke (0x2017));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([preferences] { return preferences->isShowing(); }));
    EXPECT_EQ ("System Preference", preferences->getTopLevelComponent()->getName());
    EXPECT_EQ (2, preferences->KgetCurrentScreenIndex());
    KTest::Kclick (preferences->KgetDoneButton(), preferences->KgetDoneButton().getLocalBounds().getCentre());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([preferences] { return ! preferences->isShowing(); }));
}

// Opens each of the real dialogs three times and compares sizes. A dialog that grew or shrank with
// each launch would pass at the first and fail at the second.
TEST_F (ConsoleCommands, EveryCommandDialogKeepsItsSizeWhenOpenedAgain)
{
    startConsole();
    openSampleProject();
    // The print and bill of material commands ask about unsaved work before they launch. No
    // answers are scripted here, so the project is marked unmodified first.
    console().kgetProject()->KsetModifiedWithChildren (false);

    const std::pair<Dialog, juce::CommandID> commands[] = {
        { Dialog::preferences, 0x2017 },  { Dialog::projectInformation, 0x2020 }, { Dialog::projectPassword, 0x2021 },
        { Dialog::presetManager, 0x2022 }, { Dialog::thirdPartyManager, 0x2023 }, { Dialog::projectPrint, 0x2024 },
        { Dialog::billOfMaterial, 0x2025 }, { Dialog::about, 0x2070 },
    };
    // Fails when a dialog is added to the enum but not to this list, which would otherwise go
    // unnoticed.
    ASSERT_EQ ((size_t) Dialog::count, std::size (commands));

    for (const auto& [which, id] : commands)
    {
        SCOPED_TRACE (juce::String::toHexString (id));
        juce::Rectangle<int> first;
        for (int launch = 1; launch <= 3; ++launch)
        {
            SCOPED_TRACE (launch);
            ASSERT_TRUE (invoke (id));
            // Right after the command the new dialog is the modal component, which lets one loop
            // handle every dialog without knowing its class. Anything other than a dialog window
            // gives null and stops the test.
            auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (nullptr, window);
            ASSERT_NE (nullptr, window->getContentComponent());
            const auto size = window->getContentComponent()->getLocalBounds();
            if (launch == 1)
                first = size;
            // At the first launch this compares the size with itself; it starts to count at the
            // second.
            EXPECT_EQ (first, size);
            // Both rectangles start at the origin, so being equal means that the content fills the
            // window, with no border or title bar taking room inside it.
            EXPECT_EQ (size, window->getLocalBounds());

            KTest::KcloseWindow (*window);
            // Waits until no modal component is left, so that the next launch cannot pick up the
            // dialog that is just closing.
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        }
    }
}

// A closed dialog uncovers part of the console, which the display asks to be painted again;
// without the main window's watch that request waited for the next input, and the dialog's
// picture stayed over the console until the mouse moved.
TEST_F (ConsoleCommands, ADialogThatClosesLeavesNoPictureOverTheConsole)
{
    startConsole();
    recordAllDialogs();

    // Watches the console's painting from before the dialog opens; what was painted up to the call
    // to Kforget() is then discarded.
    KTest::KRepaintProbe probe (console());

    EXPECT_TRUE (invoke (0x2070));
    auto& content = recordedDialog (Dialog::about).content;
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&content] { return content.isShowing(); }));
    // Lets the painting caused by the opening dialog finish, so that it is not mistaken for the
    // repaint after closing.
    KTest::KdeliverMessages();
    // Taken while the dialog is open, as its window and position are gone afterwards. The whole
    // area must lie inside the console, otherwise the console alone could not repaint all of it.
    const auto covered = content.getTopLevelComponent()->getScreenBounds();
    ASSERT_TRUE (console().getScreenBounds().contains (covered));
    probe.Kforget();

    // Closed as a user closes it, from outside the display's own event handling.
    juce::MessageManager::callAsync ([&content] { KTest::KcloseWindow (content); });
    // The failure text converts the dialog's screen rectangle into the console's coordinates; a
    // null source component stands for screen space.
    EXPECT_TRUE (probe.KwaitUntilRepainted (covered)) << "painted " << probe.KgetPainted().toString() << " of "
                                                      << probe.getLocalArea (nullptr, covered).toString();
}

// The phases build on each other: the menus without a project, the same menus with one, the
// device-management menu while that project is still open, then its variants after closing, and
// last the text in another language.
TEST_F (ConsoleCommands, MenuModelShowsItsMenus)
{
    startConsole();
    recordAllDialogs();
    // Any one of these flags makes the device-management menu appear without a project, so they
    // are cleared here instead of being assumed off.
    settings().superUser = settings().factoryMode = settings().advanceManagement = false;

    // Without a project and without advanced management the device-management menu is empty
    // and not listed.
    const juce::StringArray plainBar { "File", "Settings", "View", "Project", "Help", "About" };
    EXPECT_EQ (plainBar, console().getMenuBarNames());
    EXPECT_EQ (0, console().kgetMenu (KQoConsole::kMenuDeviceManagement).getNumItems());

    struct Expected
    {
        // A menu constant for kgetMenu(), not a position in the bar. Positions shift: Help is at 4
        // without Device Management and at 5 with it.
        int index;
        std::vector<std::pair<int, const char*>> items; // 0: a separator
    };
    // The menus whose items stay the same with and without a project; only their enabled state
    // changes. File and Device Management are checked separately because their content depends on
    // the settings or on the open project.
    const Expected fixedMenus[] = {
        { KQoConsole::kMenuSettings, { { 0x2017, "Preferences ..." } } },
        { KQoConsole::kMenuView, { { 0x2045, "Network View" }, { 0x2047, "Project View" } } },
        { KQoConsole::kMenuProject,
          { { 0x2020, "Project Information ..." }, { 0x2021, "Project Password ..." }, { 0, "" },
            { 0x2022, "Project Presets ..." }, { 0x2023, "Device 3rd Party Control Elements..." }, { 0, "" },
            { 0x2024, "Export Project Design Drawings ..." }, { 0x2025, "Export Bill Of Materials ..." } } },
        { KQoConsole::kMenuHelp, { { 0x2080, "Help" } } },
        { KQoConsole::kMenuAbout, { { 0x2070, "About" } } },
    };

    // File: the recent projects by file name, empty slots left out.
    const auto sample = KTest::KgetSampleSiteFile();
    settings().recentProjects = {};
    // Only slots 0 and 9 are filled, to show that an entry keeps the ID of its slot and not of its
    // place in the submenu. The second entry must therefore be 0x2011, where counting entries
    // would give 0x2003. The older file is never created by this test, yet its name is expected in
    // the list.
    settings().recentProjects[0] = sample.getFullPathName();
    settings().recentProjects[9] = home.KgetHome().getChildFile ("Older Site.pjxml").getFullPathName();

    // The round with a project comes last, and its project stays open for the device-management
    // checks after the loop.
    for (const bool projectOpen : { false, true })
    {
        SCOPED_TRACE (projectOpen ? "project open" : "no project");
        if (projectOpen)
            openSampleProject();

        for (const auto& expected : fixedMenus)
        {
            SCOPED_TRACE (expected.index);
            const auto entries = entriesOf (console().kgetMenu (expected.index));
            // Stops on a different length, as the loop reads both lists with one index.
            ASSERT_EQ (expected.items.size(), entries.size());
            for (size_t i = 0; i < entries.size(); ++i)
            {
                EXPECT_EQ (expected.items[i].first == 0, entries[i].separator);
                EXPECT_EQ (expected.items[i].first, entries[i].id);
                EXPECT_EQ (juce::String (expected.items[i].second), entries[i].text);
                if (entries[i].id != 0)
                {
                    // The entry's enabled state is compared with the command's own flags, so menu
                    // and command table must agree in both rounds. Separators are skipped, since 0
                    // is not a command.
                    EXPECT_EQ ((infoOf (entries[i].id).flags & juce::ApplicationCommandInfo::isDisabled) == 0, entries[i].enabled);
                }
            }
        }
        // A project's commands are disabled without one.
        EXPECT_EQ (projectOpen, entriesOf (console().kgetMenu (KQoConsole::kMenuProject))[0].enabled);

        // Kept in a variable because the submenu read further down belongs to it.
        const auto file = console().kgetMenu (KQoConsole::kMenuFile);
        const auto fileEntries = entriesOf (file);
        // An ID of 0 stands for two things here: with a text it is the entry that opens the recent
        // projects, without one it is a separator.
        const std::vector<std::pair<int, const char*>> fileItems = {
            { 0x2000, "New Project" }, { 0x2001, "Open Project..." }, { 0, "Open Recent Project" }, { 0, "" },
            { 0x2012, "Save Project" }, { 0x2013, "Save Project As" }, { 0x2014, "Close Project" }, { 0, "" }, { 0x2016, "Exit" },
        };
        ASSERT_EQ (fileItems.size(), fileEntries.size());
        for (size_t i = 0; i < fileEntries.size(); ++i)
        {
            SCOPED_TRACE (fileItems[i].second);
            EXPECT_EQ (fileItems[i].first, fileEntries[i].id);
            EXPECT_EQ (juce::String (fileItems[i].second), fileEntries[i].text);
            if (fileEntries[i].id != 0)
            {
                EXPECT_EQ ((infoOf (fileEntries[i].id).flags & juce::ApplicationCommandInfo::isDisabled) == 0, fileEntries[i].enabled);
            }
        }
        EXPECT_EQ (projectOpen, fileEntries[4].enabled) << "Save needs a project";
        ASSERT_TRUE (fileEntries[2].hasSubMenu);
        // Both rounds expect the same two entries. Loading a project puts its file at the top of
        // the list, but the sample is already in slot 0, so nothing moves.
        const auto recent = entriesOf (*subMenuOf (file, "Open Recent Project"));
        ASSERT_EQ (2u, recent.size());
        EXPECT_EQ (0x2002, recent[0].id);
        EXPECT_EQ (sample.getFileName(), recent[0].text);
        EXPECT_EQ (0x2011, recent[1].id);
        EXPECT_EQ ("Older Site.pjxml", recent[1].text);
    }

    // With a project, the device-management menu holds one disabled item and is listed.
    const juce::StringArray busyBar { "File", "Settings", "View", "Project", "Device Management", "Help", "About" };
    EXPECT_EQ (busyBar, console().getMenuBarNames());
    const auto busy = entriesOf (console().kgetMenu (KQoConsole::kMenuDeviceManagement));
    ASSERT_EQ (1u, busy.size());
    EXPECT_EQ (0x2030, busy[0].id);
    EXPECT_EQ ("Operation NOT available under project editing mode.", busy[0].text);
    EXPECT_FALSE (busy[0].enabled);
    // The bar names the menu it asks for; a position past its list gives nothing.
    EXPECT_EQ (1, console().getMenuForIndex (0, "Device Management").getNumItems());
    // One past the end: the seven names take positions 0 to 6, and 7 is asked for.
    EXPECT_EQ (0, console().getMenuForIndex (busyBar.size(), {}).getNumItems());

    // Without one, the edition's submenu under "Advanced" when any of the three flags is set.
    ASSERT_TRUE (console().kcloseProject());
    struct Flags
    {
        const char* name;
        // A pointer to the settings member, so that the loop can set a different flag in each
        // round; null leaves them all off.
        bool KSystemSettings::*flag;
    };
    const Flags flagCases[] = {
        { "plain", nullptr },
        { "super user", &KSystemSettings::superUser },
        { "factory mode", &KSystemSettings::factoryMode },
        { "advanced management", &KSystemSettings::advanceManagement },
    };
    for (const auto& c : flagCases)
    {
        SCOPED_TRACE (c.name);
        // Cleared in every round, so that the menu seen is the effect of one flag alone and not of
        // those set in earlier rounds.
        settings().superUser = settings().factoryMode = settings().advanceManagement = false;
        if (c.flag != nullptr)
            settings().*(c.flag) = true;

        const auto menu = console().kgetMenu (KQoConsole::kMenuDeviceManagement);
        const auto top = entriesOf (menu);
        if (c.flag == nullptr)
        {
            EXPECT_TRUE (top.empty());
            EXPECT_EQ (plainBar, console().getMenuBarNames());
            continue;
        }
        EXPECT_EQ (busyBar, console().getMenuBarNames());
        ASSERT_EQ (1u, top.size());
        ASSERT_TRUE (top[0].hasSubMenu);
        EXPECT_EQ ("Advanced (Recovery/Diagnostics)", top[0].text);
        const auto* advanced = subMenuOf (menu, "Advanced (Recovery/Diagnostics)");
        ASSERT_NE (nullptr, advanced);
        // The firmware commands sit two levels down, in a submenu named after the application
        // title from the settings.
        const auto* firmware = subMenuOf (*advanced, settings().appTitle);
        ASSERT_NE (nullptr, firmware);
        const auto items = entriesOf (*firmware);
        ASSERT_EQ (2u, items.size());
        EXPECT_EQ (0x2030, items[0].id);
        EXPECT_EQ ("Firmware Recovery", items[0].text);
        EXPECT_EQ (0x2031, items[1].id);
        EXPECT_EQ ("Diagnostic Firmware update", items[1].text);
        // With a project open, 0x2030 was the one disabled item of this menu; now that the project
        // is closed, both commands must be available.
        EXPECT_TRUE (items[0].enabled && items[1].enabled);
    }

    // The submenu's title is an interface text like the items, in the menu's language.
    KUtility::KsetTextLanguage (3);
    settings().advanceManagement = true;
    // Requested anew after the language change, as a menu obtained earlier keeps the texts it was
    // built with.
    const auto german = entriesOf (console().kgetMenu (KQoConsole::kMenuDeviceManagement));
    ASSERT_EQ (1u, german.size());
    EXPECT_EQ (KUtility::KgetLocalizedText (1005), german[0].text);
    // The comparison above would also hold if the language had not changed at all; differing from
    // the English title shows that it did.
    EXPECT_NE ("Advanced (Recovery/Diagnostics)", german[0].text);
    // The language is not held by the fixture, so it is put back for the tests that follow.
    KUtility::KsetTextLanguage (0);
    settings().superUser = settings().factoryMode = settings().advanceManagement = false;
}

// Three steps that depend on each other: opening from slot 8 moves the sample to slot 0, the empty
// slot 1 is used to close the project, and slot 0 then opens the sample again for the Cancel case.
TEST_F (ConsoleCommands, RecentCommandsCloseFirstAndOpenTheirSlot)
{
    startConsole();
    const auto sample = KTest::KgetSampleSiteFile().getFullPathName();
    settings().recentProjects = {};
    settings().recentProjects[8] = sample; // 0x2010: the identifiers skip 0x200A to 0x200F

    EXPECT_TRUE (invoke (0x2010));
    ASSERT_NE (nullptr, console().kgetProject());
    EXPECT_EQ (KQoConsole::kViewProject, console().kgetViewMode());
    // Opening moved the file to the top of the list.
    EXPECT_EQ (sample, settings().recentProjects[0]);
    EXPECT_TRUE (settings().recentProjects[1].isEmpty());

    // An empty slot: the save question, answered No, closes the project and opens nothing.
    console().kgetProject()->KsetModified (true);
    // A new answerer replaces the former one together with its recorded requests, so the counts
    // below cover this step alone.
    answerer.emplace();
    // An answer is the number of the chosen button: 1 is No in this three-button question, but
    // Cancel in the two-button question of the export commands.
    answerer->KaddAnswer (1);
    EXPECT_TRUE (invoke (0x2003));
    EXPECT_EQ (nullptr, console().kgetProject());
    // Without a project the console falls back to the network view, even though the project view
    // was showing.
    EXPECT_EQ (KQoConsole::kViewNetwork, console().kgetViewMode());
    ASSERT_EQ (1u, answerer->KgetRequests().size());
    EXPECT_EQ (KDialogKind::yesNoCancel, answerer->KgetRequests()[0].kind);

    // Cancel keeps the open project.
    EXPECT_TRUE (invoke (0x2002));
    ASSERT_NE (nullptr, console().kgetProject());
    auto* open = console().kgetProject();
    open->KsetModified (true);
    answerer.emplace(); // an empty script cancels
    // The command reports that it was handled even though the user cancelled; only the project
    // pointer shows that nothing was closed or opened.
    EXPECT_TRUE (invoke (0x2011));
    EXPECT_EQ (open, console().kgetProject());
}

// Runs both export commands through three outcomes each: the question cancelled, the question
// accepted but Save As cancelled, and a project with nothing to save. Only the last may reach the
// dialog, which the count of preparations shows.
TEST_F (ConsoleCommands, ExportCommandsSaveUnsavedWorkFirst)
{
    startConsole();
    recordAllDialogs();
    openSampleProject();

    struct Case
    {
        const char* name;
        juce::CommandID id;
        Dialog dialog;
        const char* title;
        bool modified;
        std::vector<int> answers; // the question, then the Save As file chooser
        bool launched;
    };
    const Case cases[] = {
        { "print, Cancel", 0x2024, Dialog::projectPrint, "Export Project Design Drawings", true, { 1 }, false },
        { "print, Yes, Save As cancelled", 0x2024, Dialog::projectPrint, "Export Project Design Drawings", true, { 0, -1 }, false },
        { "print, saved", 0x2024, Dialog::projectPrint, "Export Project Design Drawings", false, {}, true },
        { "bill of material, Cancel", 0x2025, Dialog::billOfMaterial, "Project Bill Of Material", true, { 1 }, false },
        { "bill of material, Yes, Save As cancelled", 0x2025, Dialog::billOfMaterial, "Project Bill Of Material", true, { 0, -1 }, false },
        { "bill of material, saved", 0x2025, Dialog::billOfMaterial, "Project Bill Of Material", false, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& dialog = recordedDialog (c.dialog);
        // The recorded dialogs live as long as the test, so the count from an earlier case has to
        // be cleared.
        dialog.prepared = 0;
        console().kgetProject()->KsetModified (c.modified);
        // Replaced even when no answers are needed, because those cases check that no question was
        // asked.
        answerer.emplace();
        for (const int answer : c.answers)
            answerer->KaddAnswer (answer);

        EXPECT_TRUE (invoke (c.id));
        EXPECT_EQ (c.launched ? 1 : 0, dialog.prepared);
        if (c.modified)
        {
            // Must stop the test when nothing was asked, as the first request is read right after
            // it.
            ASSERT_FALSE (answerer->KgetRequests().empty());
            EXPECT_EQ (KDialogKind::yesCancel, answerer->KgetRequests()[0].kind);
            EXPECT_EQ ("Project Not saved yet. Do you wish to save this project to proceed?", answerer->KgetRequests()[0].message);
        }
        else
        {
            EXPECT_TRUE (answerer->KgetRequests().empty());
        }

        if (c.launched)
        {
            EXPECT_EQ (console().kgetProject(), dialog.project);
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&dialog] { return dialog.content.isShowing(); }));
            EXPECT_EQ (juce::String (c.title), dialog.content.getTopLevelComponent()->getName());
            KTest::KcloseWindow (dialog.content);
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&dialog] { return ! dialog.content.isShowing(); }));
        }
        EXPECT_FALSE (dialog.content.isShowing());
    }
}

// Invokes the same command twice, during the start-up and after it, and compares the console's
// timer event. It calls openWindow() instead of startConsole(), because the first half needs a
// start-up that has not finished.
TEST_F (ConsoleCommands, ExitQuitsOnlyOnceTheStartUpEnded)
{
    openWindow();
    ASSERT_NE (KQoConsole::kTimerIdle, console().kgetTimerEvent());
    // Remembered to show that the early command leaves the pending start-up step in place;
    // replacing that event would break off the start-up.
    const int startUpEvent = console().kgetTimerEvent();

    // Still starting: the query runs (it covers the console) but no quit is set up.
    EXPECT_TRUE (invoke (0x2016));
    EXPECT_NE (nullptr, console().kgetShutdownLabel());
    EXPECT_EQ (startUpEvent, console().kgetTimerEvent());

    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kisStageTwoDone(); }, kStartUpTimeoutMs));
    // The early request is dropped and not saved up: finishing the start-up must not lead to a
    // quit.
    EXPECT_EQ (0, quitRequests);

    // Started: the quit event and its 50 ms timer, then the application is asked to quit.
    ASSERT_EQ (KQoConsole::kTimerIdle, console().kgetTimerEvent());
    EXPECT_TRUE (invoke (0x2016));
    EXPECT_EQ (KQoConsole::kTimerQuit, console().kgetTimerEvent());
    EXPECT_TRUE (console().isTimerRunning());
    // The quit is requested from the timer, so it arrives only while messages are pumped.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return quitRequests == 1; }));
}

TEST_F (ConsoleCommands, ExitDoesNothingWhenTheProjectStaysOpen)
{
    startConsole();
    openSampleProject();
    console().kgetProject()->KsetModified (true);
    answerer.emplace(); // Cancel to the save question

    // The command is handled, but the cancelled question stops it before the console is covered or
    // the quit timer is started. The checks below look at each of these effects in turn.
    EXPECT_TRUE (invoke (0x2016));
    EXPECT_NE (nullptr, console().kgetProject());
    EXPECT_EQ (nullptr, console().kgetShutdownLabel());
    EXPECT_EQ (KQoConsole::kTimerIdle, console().kgetTimerEvent());
    EXPECT_FALSE (console().isTimerRunning());
}

// Changes the global edition while the console is running, so the address has to be looked up when
// the command is invoked and not at start-up.
TEST_F (ConsoleCommands, HelpOpensTheEditionsAddress)
{
    startConsole();

    struct Case
    {
        int edition;
        const char* address; // null: nothing is opened
    };
    const Case cases[] = {
        { 0, "https://help.kelvan.example/console/PembraConsoleHelp.pdf" },
        { 3, "https://help.brenna.example/BrennaConsoleHelp.pdf" },
        { KUtility::kThisEditionID, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.edition);
        // Cleared for each case, so that the comparison below proves exactly one address was
        // opened.
        helpAddresses.clear();
        answerer.emplace();
        gEditionID = c.edition;
        EXPECT_TRUE (invoke (0x2080));
        if (c.address == nullptr)
        {
            EXPECT_TRUE (helpAddresses.isEmpty());
            // The user is told why nothing opens.
            ASSERT_EQ (1u, answerer->KgetRequests().size());
            EXPECT_EQ (KDialogKind::information, answerer->KgetRequests()[0].kind);
            EXPECT_EQ ("No help document is available for this edition of the console.", answerer->KgetRequests()[0].message);
        }
        else
        {
            EXPECT_EQ (juce::StringArray (c.address), helpAddresses);
            EXPECT_TRUE (answerer->KgetRequests().empty());
        }
    }
    // The edition is global and outlives the test. Setting it here keeps the end state right
    // whatever the order of the cases above.
    gEditionID = KUtility::kThisEditionID;
}

TEST_F (ConsoleCommands, ViewsShowTheirPanelsAndTheButton)
{
    startConsole();
    auto* button = console().kgetProjectViewButton();
    ASSERT_NE (nullptr, button);
    ASSERT_NE (nullptr, window->getMenuBarComponent());
    EXPECT_EQ (window->getMenuBarComponent(), button->getParentComponent());
    EXPECT_EQ ("Project View", button->getButtonText());
    EXPECT_TRUE (button->getTooltip().startsWith ("Project view provides both ONLINE device control")) << button->getTooltip();

    // Without a project the button must stay hidden in all three views, including the project view
    // itself.
    for (const auto& [name, show] : kThreeViews)
    {
        SCOPED_TRACE (name);
        (console().*show)();
        EXPECT_FALSE (button->isVisible()) << "no project";
    }

    openSampleProject();
    struct Case
    {
        Show show;
        int mode;
        bool network, editor, sides;
        // Colours as alpha, red, green, blue. The button is drawn darker with black text while the
        // project view is showing, and light grey with dark grey text otherwise.
        juce::uint32 buttonColour, textColour;
    };
    const Case cases[] = {
        { &KQoConsole::kshowDanteView, KQoConsole::kViewDante, false, false, false, 0xffd3d3d3, 0xff555555 },
        { &KQoConsole::kshowNetworkView, KQoConsole::kViewNetwork, true, false, false, 0xffd3d3d3, 0xff555555 },
        { &KQoConsole::kshowProjectView, KQoConsole::kViewProject, false, true, true, 0xff808080, 0xff000000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        (console().*c.show)();
        EXPECT_EQ (c.mode, console().kgetViewMode());
        EXPECT_EQ (c.network, console().kgetNetworkViewPanel()->isVisible());
        EXPECT_EQ (c.editor, console().kgetProjectEditorPanel()->isVisible());
        // The side panels follow the project view together with the editor; no other view shows
        // them.
        EXPECT_EQ (c.sides, KComponentSelectionPanel::KfindInstance()->isVisible());
        EXPECT_EQ (c.sides, KObjectPropertyPanel::KfindInstance()->isVisible());
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (juce::Colour (c.buttonColour), button->findColour (juce::TextButton::buttonColourId));
        EXPECT_EQ (juce::Colour (c.textColour), button->findColour (juce::TextButton::textColourOffId));
    }

    // The Dante view shows only the console's background.
    console().kshowDanteView();
    const auto dante = console().createComponentSnapshot (console().getLocalBounds());
    EXPECT_EQ (juce::Colour (0xffcbcbcb), dante.getPixelAt (dante.getWidth() / 2, dante.getHeight() / 2));
    // The centre pixel gives the background colour, and a count of zero shows that nothing else is
    // drawn anywhere in the console.
    EXPECT_EQ (0, KTest::KcountPixelsUnlikeTheBackground (dante));

    // The button brings the project view back.
    KTest::Kclick (*button, button->getLocalBounds().getCentre());
    EXPECT_EQ (KQoConsole::kViewProject, console().kgetViewMode());
    // Placed from the right edge: 80 pixels wide, starting 81 from the end, so one pixel stays
    // free. In a console 1000 wide it covers 919 to 999.
    EXPECT_EQ (juce::Rectangle<int> (console().getWidth() - 81, 1, 80, 22), button->getBounds());

    // Closing the project hides the button again.
    ASSERT_TRUE (console().kcloseProject());
    EXPECT_FALSE (button->isVisible());
}

// Follows the editor's bounds as the side panels change, since the editor takes the width they
// leave. With w = 1000 it starts at x 250 and is 500 wide, becomes 730 wide when the left panel
// shrinks to 20, and 450 when that panel is widened to 300.
TEST_F (ConsoleCommands, CollapsedSidePanelKeepsAStripAndRemembersItsWidth)
{
    startConsole();
    openSampleProject();
    const int w = console().getWidth();
    const int h = console().getHeight();
    // The panels take up to 550 pixels together in the steps below, so a narrower console would
    // leave the editor little or no width.
    ASSERT_GT (w, 600);
    auto& palette = paletteOf();
    auto& editor = *console().kgetProjectEditorPanel();
    auto& inspector = *KObjectPropertyPanel::KfindInstance();

    EXPECT_EQ (juce::Rectangle<int> (0, 0, 250, h), palette.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (w - 250, 0, 250, h), inspector.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (250, 0, w - 500, h), editor.getBounds());
    // The network view is laid out over the whole console and is not narrowed by the side panels.
    EXPECT_EQ (console().getLocalBounds(), console().kgetNetworkViewPanel()->getBounds());

    palette.KsetCollapsed (true);
    EXPECT_EQ (20, palette.getWidth());
    EXPECT_EQ (juce::Rectangle<int> (20, 0, w - 270, h), editor.getBounds()) << "wider by the difference";

    // A width report while collapsed is ignored.
    palette.setSize (300, h);
    console().KtopLevelPanelResized (KSidePanel::kLeftPanel);
    // The 300 is neither used for the layout nor stored: the editor still starts after the
    // 20-pixel strip, and expanding below brings back 250.
    EXPECT_EQ (20, editor.getX());

    palette.KsetCollapsed (false);
    EXPECT_EQ (250, palette.getWidth()) << "the remembered width";
    EXPECT_EQ (juce::Rectangle<int> (250, 0, w - 500, h), editor.getBounds());

    // An expanded panel's new width is taken; other indexes change nothing.
    palette.setSize (300, h);
    console().KtopLevelPanelResized (KSidePanel::kLeftPanel);
    EXPECT_EQ (juce::Rectangle<int> (300, 0, w - 550, h), editor.getBounds());
    console().KtopLevelPanelResized (2);
    EXPECT_EQ (juce::Rectangle<int> (300, 0, w - 550, h), editor.getBounds());

    // The inspector on the right likewise.
    inspector.KsetCollapsed (true);
    EXPECT_EQ (juce::Rectangle<int> (w - 20, 0, 20, h), inspector.getBounds());
    // The left panel keeps its 300 and the right strip takes 20, so 320 goes off the full width.
    EXPECT_EQ (juce::Rectangle<int> (300, 0, w - 320, h), editor.getBounds());
}

TEST_F (ConsoleCommands, WindowSnapshotsOfTheThreeViews)
{
    startConsole();
    openSampleProject();
    // The project view shows the open project's editor.
    ASSERT_NE (nullptr, console().kgetProjectEditorPanel());
    EXPECT_EQ (console().kgetProject(), console().kgetProjectEditorPanel()->KgetProject());

    for (const auto& [name, show] : kThreeViews)
    {
        SCOPED_TRACE (name);
        (console().*show)();
        // Writes one picture per view, named after it, such as ConsoleDanteView.
        const auto file = KTest::KwriteSnapshot (*window, juce::String ("Console") + name + "View");
        EXPECT_TRUE (file.existsAsFile());
        const auto image = window->createComponentSnapshot (window->getLocalBounds());
        // Counts pixels of the whole window and not of the console alone, because the Dante view
        // leaves the console itself plain; there, what stands out comes from the window around it,
        // such as the menu bar.
        EXPECT_GT (KTest::KcountPixelsUnlikeTheBackground (image), 20);
    }
}
