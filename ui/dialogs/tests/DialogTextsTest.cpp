/*
 * Opens a table of dialogs in English and in German and expects a text-fit helper to find nothing
 * clipped in them. The fixture supplies a sample project, presets and the go-online lists, and
 * dialogs() pairs a label with a function that opens one dialog and returns it. The test sets the
 * language, releases the cached dialogs, runs a function, delivers messages and then measures.
 * That order matters, because the dialogs are cached instances behind static getters and pick
 * their texts when they are made. German runs also write a snapshot per dialog.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/dialogs/KConsole3rdPartyControlManagerDialog.h"
#include "ui/dialogs/KConsoleGoOnlineDialog.h"
#include "ui/dialogs/KConsolePresetManagerDialog.h"
#include "ui/dialogs/KConsoleProjectPrintDialog.h"

#include <gtest/gtest.h>

#include <functional>

// The dialogs that a user reads before loading, exporting and managing a project show every
// text whole at the font's own width, in English and in German.
namespace
{
    /** The go-online caller's lists: a loaded device, one that only connects, one not mapped. */
    struct DialogTextsDevices
    {
        // The arrays run in parallel, so an index means the same device in each. Index 1 is "Lobby
        // Panel", mapped to "Lobby Unit" and selected, but neither online nor marked for loading.
        // A device added here needs an entry in each array.
        juce::StringArray names { "Stage Processor", "Lobby Panel", "Spare Unit" };
        juce::StringArray mappedNames { "Stage Unit", "Lobby Unit", {} };
        juce::Array<bool> mapped { true, true, false };
        juce::Array<bool> online { true, false, false };
        juce::Array<bool> selected { true, true, false };
        juce::Array<bool> load { true, false, false };
        juce::Array<bool> backupTargets { true, false, false };
        juce::Array<int> kinds { 2, 3, 0 };
        bool skipDante = false;
    };

    /** The drawing export of the project with the format and save mode chosen. */
    juce::Component* openDrawingExport (KProjectContainer* project, int format, int saveMode)
    {
        auto* dialog = KConsoleProjectPrintDialog::KgetInstance();
        KConsoleProjectPrintScreen::KactivateScreen (project);
        auto* screen = KConsoleProjectPrintDialog::KgetCurrentScreen();
        // Synchronous notification makes the screen react to both choices before the function
        // returns, so the caller measures the layout for that format and save mode.
        screen->KgetFormatCombo().setSelectedId (format, juce::sendNotificationSync);
        screen->KgetSaveModeCombo().setSelectedId (saveMode, juce::sendNotificationSync);
        return dialog;
    }

    class DialogTexts : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure here makes gtest skip the test body, which would otherwise use a
            // null project; TearDown still runs.
            ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            // Presets in the first rows, so that their buttons are in view.
            auto* presets = site.KgetProject()->KgetProjectPresetContainer();
            // Presets the sample already has are kept. A missing ID 0 is added as "Scene 1", since
            // names count from 1 and IDs from 0.
            for (int id : { 0, 1, 2 })
            {
                if (presets->KgetProjectPresetByID ((juce::uint16) id) == nullptr)
                {
                    ASSERT_TRUE (presets->KaddProjectPresetData ((juce::uint16) id, "Scene " + juce::String (id + 1), true));
                }
            }
        }

        void TearDown() override
        {
            // The screen was given the addresses of this fixture's arrays, which die with the
            // fixture. The null check covers a run in which the go-online dialog does not exist at
            // this point.
            if (auto* screen = KConsoleGoOnlineDialog::KgetScreen())
                screen->KdropCallerLists();
            KBaseDialog::KreleaseCachedDialogs();
        }

        /** Each dialog as the console opens it, at the size it opens with. */
        std::vector<std::pair<const char*, std::function<juce::Component*()>>> dialogs()
        {
            auto* project = site.KgetProject();
            // The entries are functions, so nothing is opened until the test has set the language.
            // They capture this or the project pointer and may be called only while the fixture
            // lives.
            return {
                { "load design", [this]
                  {
                      auto* dialog = KConsoleGoOnlineDialog::KgetInstance();
                      auto& d = devices;
                      KConsoleGoOnlineDialog::KactivateDialog (&d.names, &d.mapped, &d.mappedNames, &d.online, &d.selected, &d.load,
                                                               &d.skipDante, &d.backupTargets, "Project backup", true, &d.kinds);
                      return dialog;
                  } },
                { "drawing export as images", [project] { return openDrawingExport (project, 1, 2); } },
                { "drawing export as one drawing", [project] { return openDrawingExport (project, 2, 1); } },
                { "drawing export as separate drawings", [project] { return openDrawingExport (project, 2, 2); } },
                { "3rd party control manager", [project]
                  {
                      auto* dialog = KConsole3rdPartyControlManagerDialog::KgetInstance();
                      KConsole3rdPartyControlManagerScreen::KsetProject (project);
                      // Every column the header's menu offers, as a user may show them all.
                      auto& header = dialog->KgetScreen().KgetTable().getHeader();
                      // Passing false makes both calls count hidden columns too. With visible
                      // columns alone, the loop would miss the ones it has to show.
                      for (int index = 0; index < header.getNumColumns (false); ++index)
                          header.setColumnVisible (header.getColumnIdOfIndex (index, false), true);
                      return dialog;
                  } },
                { "preset manager", [project]
                  {
                      auto* dialog = KConsolePresetManagerDialog::KgetInstance();
                      dialog->KactivateDialog (project, project->KgetProjectPresetContainer());
                      return dialog;
                  } },
            };
        }

        // Declared first and so destroyed last, after the sample site and the temporary data are
        // gone.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KTemporaryAppData appData;
        KTest::KScriptedDialogAnswerer answers;
        KTest::KSampleSite site;
        DialogTextsDevices devices;
    };
}

TEST_F (DialogTexts, EveryTextIsWholeAtItsFontsWidthInEnglishAndGerman)
{
    struct Language { int column; const char* name; };
    for (const auto& language : { Language { 0, "English" }, Language { 3, "German" } })
    {
        SCOPED_TRACE (language.name);
        KTest::KScopedInterfaceLanguage shown (language.column);
        for (const auto& [name, open] : dialogs())
        {
            SCOPED_TRACE (name);
            // The dialogs take their texts when they are made, as after a restart in the language.
            KBaseDialog::KreleaseCachedDialogs();
            auto* dialog = open();
            ASSERT_NE (nullptr, dialog);
            // Lets work that the dialog posted while opening run before its texts are measured.
            KTest::KdeliverMessages();
            const auto clipped = KTest::KfindClippedTexts (*dialog, KTest::KTextFit::unsqueezed);
            EXPECT_TRUE (clipped.isEmpty()) << clipped.joinIntoString ("\n");
            if (language.column == 3)
            {
                // Spaces become hyphens: "load design" is written as
                // "dialog-texts-load-design-german".
                EXPECT_TRUE (KTest::KwriteSnapshot (*dialog, juce::String ("dialog-texts-") + juce::String (name).replaceCharacter (' ', '-')
                                                                 + "-german").existsAsFile());
            }
        }
        if (auto* screen = KConsoleGoOnlineDialog::KgetScreen())
            screen->KdropCallerLists();
        KBaseDialog::KreleaseCachedDialogs();
    }
}
