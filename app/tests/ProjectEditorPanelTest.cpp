#include "app/KProjectEditorPanel.h"
#include "app/KSidePanels.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"

#include <gtest/gtest.h>

TEST (ProjectEditorPanel, ModeButtonCoversThePanelAndSidePanelsUntilTheGoOnlineEndsWithoutAProject)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KScriptedDialogAnswerer answerer;
    auto* palette = KComponentSelectionPanel::KgetInstance();
    auto* inspector = KObjectPropertyPanel::KgetInstance();
    KProjectEditorPanel panel;
    panel.setSize (800, 600);

    panel.KmodeButtonPressed();
    EXPECT_TRUE (panel.KisOnline()) << "online while it prepares";
    EXPECT_EQ (&panel, panel.KgetBusyLabel().getParentComponent());
    EXPECT_EQ (&panel, panel.KgetProgressBar().getParentComponent());
    EXPECT_EQ (juce::Rectangle<int> (0, 33, 800, 567), panel.KgetBusyLabel().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (2, 30, 796, 15), panel.KgetProgressBar().getBounds());
    EXPECT_EQ (1, palette->KgetOnlineMode());
    EXPECT_EQ (1, inspector->KgetOnlineMode());
    KTest::KwriteSnapshot (panel, "project-panel-going-online");

    // Without a project the timer's load dialog cannot open: back offline, no question asked.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! panel.KisOnline(); }, 30000));
    EXPECT_EQ (nullptr, panel.KgetBusyLabel().getParentComponent());
    EXPECT_EQ (nullptr, panel.KgetProgressBar().getParentComponent());
    EXPECT_EQ (0, palette->KgetOnlineMode());
    EXPECT_EQ (0, inspector->KgetOnlineMode());
    EXPECT_TRUE (answerer.KgetRequests().empty());

    KComponentSelectionPanel::KdeleteInstance();
    KObjectPropertyPanel::KdeleteInstance();
}
