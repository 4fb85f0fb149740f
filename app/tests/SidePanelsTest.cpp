#include "app/KSidePanels.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KProcessState.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/widgets/KTreeBranchItem.h"

#include <gtest/gtest.h>

TEST (ComponentSelectionPanel, ShowsThePaletteAndSavesItsOpenBranchesIntoTheSettings)
{
    KTest::KScopedProcessStateReset stateReset;
    auto* panel = KComponentSelectionPanel::KgetInstance();
    panel->setSize (220, 500);
    auto& palette = panel->KgetPalette();
    EXPECT_EQ (panel, palette.getParentComponent());
    EXPECT_EQ (panel->getLocalBounds(), palette.getBounds());

    // What the console's shutdown calls before it writes the settings file.
    auto& settings = KUtility::KgetSystemSettings();
    settings.calvoriaBrandTreeState = "stale";
    palette.KgetDevicesBranch()->setOpen (false);
    palette.KgetOtherComponentsBranch()->setOpen (true);
    panel->KsaveTreeStates();
    EXPECT_EQ (juce::String ("(Other System Components)"), settings.calvoriaBrandTreeState);

    KComponentSelectionPanel::KdeleteInstance();
    EXPECT_EQ (nullptr, KComponentSelectionPanel::KfindInstance());
}
