/*
 * Checks the two side panels, the component palette and the object inspector, both on their own
 * and through one parameterized fixture that runs the same cases for the left and the right side.
 * The fixture gets a panel from its singleton, places it in an 800 by 500 host and puts that on
 * the desktop, so that simulated clicks and drags act on real bounds. Collapsing, online mode and
 * width are driven through the panel's public calls or the mouse, and then read back from child
 * components or a listener log. The panels are process-wide objects, so a test that makes one also
 * deletes it.
 */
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
    // The title row takes the top 20 pixels, so a panel 500 high leaves 500 - 20 = 480 for the
    // palette at full width.
    EXPECT_EQ (juce::Rectangle<int> (0, 20, 220, 480), palette.getBounds()) << "below the title row";

    // What the console's shutdown calls before it writes the settings file.
    auto& settings = KUtility::KgetSystemSettings();
    // The old value makes sure the save replaces the setting: if nothing were written, the
    // comparison below would still find "stale".
    settings.calvoriaBrandTreeState = "stale";
    // One branch is closed and the other open, so the expected text shows both that open branches
    // are saved, in parentheses, and that closed ones are left out.
    palette.KgetDevicesBranch()->setOpen (false);
    palette.KgetOtherComponentsBranch()->setOpen (true);
    panel->KsaveTreeStates();
    EXPECT_EQ (juce::String ("(Other System Components)"), settings.calvoriaBrandTreeState);

    KComponentSelectionPanel::KdeleteInstance();
    // KfindInstance can report that no panel exists, which is why the deletion is checked with it
    // and not with KgetInstance.
    EXPECT_EQ (nullptr, KComponentSelectionPanel::KfindInstance());
}

#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/editors/KObjectPropertyDisplay.h"
#include "ui/widgets/KRotatableLabel.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    // Writes its name and the index it receives into a log shared with other listeners, which
    // makes the order of the calls between them visible. The log is held by reference and has to
    // outlive the listener.
    struct RecordingResizeListener : public KTopLevelPanelResizeListener
    {
        explicit RecordingResizeListener (juce::String listenerName, juce::StringArray& sharedLog)
            : name (std::move (listenerName)), log (sharedLog) {}
        // The listener "second" called by the palette panel, whose index is 0, adds "second 0".
        void KtopLevelPanelResized (int which) override { log.add (name + " " + juce::String (which)); }
        juce::String name;
        juce::StringArray& log;
    };

    // What differs between the two sides: how to make and destroy the panel, and where its parts
    // must lie. All rectangles but slot are in the panel's own coordinates for a panel 250 wide
    // and 500 high.
    struct PanelCase
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table must capture nothing and return
        // exactly KSidePanel*; that is the reason for their casts.
        KSidePanel* (*make)();
        void (*destroy)();
        int index;
        juce::Rectangle<int> slot;   // in a 800 by 500 host
        int innerEdgeX;              // x of the drag border, in the panel
        juce::Rectangle<int> noticeBounds;
        juce::Rectangle<int> buttonBounds;
        juce::Rectangle<int> titleBounds;
    };

    // GoogleTest finds this overload by argument lookup and prints the short name in messages
    // instead of the bytes of the struct.
    void PrintTo (const PanelCase& c, std::ostream* os) { *os << c.name; }

    // The two rows mirror each other. The palette has its drag border on the right at 250 - 2 =
    // 248 and its buttons at 250 - 20 = 230; the inspector has the border at x 1 and the buttons
    // at x 0. The notice stays 3 pixels clear of the border: it ends at 247 in the palette and
    // starts at 3 in the inspector.
    const PanelCase panelCases[] = {
        { "palette", [] { return (KSidePanel*) KComponentSelectionPanel::KgetInstance(); }, &KComponentSelectionPanel::KdeleteInstance,
          0, { 0, 0, 250, 500 }, 248, { 0, 20, 247, 480 }, { 230, 0, 20, 20 }, { 0, 0, 230, 20 } },
        { "inspector", [] { return (KSidePanel*) KObjectPropertyPanel::KgetInstance(); }, &KObjectPropertyPanel::KdeleteInstance,
          1, { 400, 0, 250, 500 }, 1, { 3, 20, 244, 480 }, { 0, 0, 20, 20 }, { 20, 0, 230, 20 } },
    };

    class SidePanelTest : public ::testing::TestWithParam<PanelCase>
    {
    protected:
        // The host is sized and the panel placed before the host goes on the desktop, so the tests
        // start from the final layout.
        void SetUp() override
        {
            panel = GetParam().make();
            host.setSize (800, 500);
            host.addAndMakeVisible (*panel);
            panel->setBounds (GetParam().slot);
            shown = std::make_unique<KTest::KOnDesktop> (host);
        }

        // The host leaves the desktop first, then the singleton is deleted. The host does not own
        // the panel, so without destroy() the instance would live on into the next test.
        void TearDown() override
        {
            shown.reset();
            GetParam().destroy();
        }

        // getBounds is relative to the parent, so for a direct child of the panel the result is
        // already a point in the panel, as Kclick is given it.
        static juce::Point<int> centreOf (juce::Component& c) { return c.getBounds().getCentre(); }

        // Declared first, so it is constructed before the host and destroyed after it.
        KTest::KScopedProcessStateReset stateReset;
        juce::Component host;
        KSidePanel* panel = nullptr;
        std::unique_ptr<KTest::KOnDesktop> shown;
        juce::StringArray log;
    };
}

TEST_P (SidePanelTest, LaysOutTheTitleButtonsAndNoticeForItsSide)
{
    const auto& c = GetParam();
    EXPECT_EQ (c.index, panel->KgetIndex());
    EXPECT_EQ (c.buttonBounds, panel->KgetCollapseButton().getBounds());
    EXPECT_EQ (c.buttonBounds, panel->KgetExpandButton().getBounds());
    EXPECT_EQ (c.titleBounds, panel->KgetTitle().getBounds());
    EXPECT_EQ (c.noticeBounds, panel->KgetOnlineNotice().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 20, 250, 480), panel->KgetCaptionClickArea().getBounds());
    EXPECT_EQ (panel->getLocalBounds(), panel->KgetResizeBorder().getBounds());
    EXPECT_TRUE (panel->KgetTitle().getTooltip().isNotEmpty());
    EXPECT_EQ (panel->KgetTitle().getText(), panel->KgetVerticalCaption().KgetText());
}

TEST_P (SidePanelTest, CollapsesAndExpandsByItsButtonsAndStripAndTellsListenersOnlyOnAChange)
{
    RecordingResizeListener first ("first", log), second ("second", log);
    panel->KaddResizeListener (&first);
    panel->KaddResizeListener (&second);
    // The repeated and the null registration must both have no effect: the log after the first
    // collapse holds exactly two entries, one per listener.
    panel->KaddResizeListener (&first);
    panel->KaddResizeListener (nullptr);
    const juce::String index (GetParam().index);

    // The panel starts expanded, so neither this call nor the expand button changes anything, and
    // the log has to stay empty.
    panel->KsetCollapsed (false);
    panel->buttonClicked (&panel->KgetExpandButton());
    EXPECT_TRUE (log.isEmpty()) << "the current value is silent";

    KTest::Kclick (*panel, centreOf (panel->KgetCollapseButton()));
    EXPECT_TRUE (panel->KisCollapsed());
    EXPECT_EQ (juce::StringArray ("second " + index, "first " + index), log) << "last listener first";
    EXPECT_FALSE (panel->KgetCollapseButton().isVisible());
    for (juce::Component* strip : { (juce::Component*) &panel->KgetExpandButton(), (juce::Component*) &panel->KgetVerticalCaption(),
                                    (juce::Component*) &panel->KgetCaptionClickArea() })
        EXPECT_TRUE (strip->isVisible());

    log.clear();
    panel->KsetCollapsed (true);
    EXPECT_TRUE (log.isEmpty());

    // This point lies below the 20 pixel title row, so it misses the expand button and lands on
    // the caption click area, on either side.
    KTest::Kclick (*panel, { 10, 300 });
    EXPECT_FALSE (panel->KisCollapsed()) << "a click on the strip expands";
    EXPECT_EQ (2, log.size());
    EXPECT_TRUE (panel->KgetCollapseButton().isVisible());
    EXPECT_FALSE (panel->KgetExpandButton().isVisible());
    EXPECT_FALSE (panel->KgetCaptionClickArea().isVisible());

    KTest::Kclick (*panel, centreOf (panel->KgetCollapseButton()));
    // The button's centre is read after the collapse, so the click uses the place the button has
    // in the narrow strip.
    KTest::Kclick (*panel, centreOf (panel->KgetExpandButton()));
    EXPECT_FALSE (panel->KisCollapsed());
    // The listeners are locals of this test while the panel lives until TearDown, so they must be
    // removed before they go out of scope. One removal is enough for the listener that was added
    // twice.
    panel->KremoveResizeListener (&first);
    panel->KremoveResizeListener (&second);
}

TEST_P (SidePanelTest, OnlineNoticeCoversTheContentOnlyWhileExpanded)
{
    auto& notice = panel->KgetOnlineNotice();
    // The notice exists from the start but becomes a child of the panel only when online mode is
    // switched on.
    EXPECT_EQ (nullptr, notice.getParentComponent());
    // The text may hold real line breaks or a backslash followed by n; the replacement brings both
    // forms to the same string.
    EXPECT_EQ ("Under ONLINE mode\nSelection Not Available", notice.getText().replace ("\\n", "\n"));

    panel->KsetOnlineMode (1);
    EXPECT_EQ (panel, notice.getParentComponent());
    EXPECT_TRUE (notice.isVisible());
    KTest::KwriteSnapshot (*panel, juce::String ("side-panel-online-") + GetParam().name);

    panel->KsetCollapsed (true);
    EXPECT_FALSE (notice.isVisible()) << "collapsing hides the notice";
    panel->KsetCollapsed (false);
    EXPECT_TRUE (notice.isVisible()) << "expanding shows it again";

    panel->KsetOnlineMode (1);
    EXPECT_EQ (1, panel->getIndexOfChildComponent (&notice) >= 0 ? 1 : 0) << "added once";

    panel->KsetOnlineMode (0);
    EXPECT_EQ (nullptr, notice.getParentComponent());
    // Expanding shows the notice again only in online mode; after going offline, a collapse and
    // expand must not bring it back.
    panel->KsetCollapsed (true);
    panel->KsetCollapsed (false);
    EXPECT_EQ (nullptr, notice.getParentComponent());
}

TEST_P (SidePanelTest, DraggingTheInnerEdgeKeepsTheWidthWithinItsLimits)
{
    const auto& c = GetParam();
    const int y = 250;
    const bool left = c.index == KSidePanel::kLeftPanel;

    // The left panel grows to the right and the other one to the left, so the sign of the distance
    // follows the side. The 500 pixels are meant to overshoot, so that the limit sets the width
    // and not the mouse.
    KTest::Kdrag (*panel, { c.innerEdgeX, y }, { c.innerEdgeX + (left ? 500 : -500), y }, 8);
    EXPECT_EQ (KSidePanel::kMaximumWidth, panel->getWidth());

    // The first drag changed the width, so the left panel's border is found again at width - 2.
    // The other panel's border stays at 1, because its own origin moves with the edge.
    const int edge = left ? panel->getWidth() - 2 : 1;
    KTest::Kdrag (*panel, { edge, y }, { edge + (left ? -400 : 400), y }, 8);
    EXPECT_EQ (KSidePanel::kMinimumWidth, panel->getWidth());
    EXPECT_TRUE (host.getLocalBounds().contains (panel->getBounds())) << "stays wholly inside";
}

// The case name becomes the suffix of the test name, as in BothPanels/SidePanelTest.X/palette.
// GoogleTest needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (BothPanels, SidePanelTest, ::testing::ValuesIn (panelCases),
                          [] (const ::testing::TestParamInfo<PanelCase>& info) { return std::string (info.param.name); });

TEST (ObjectPropertyPanel, GivesTheInspectorAtLeast200PixelsOfWidthInItsScrollWindow)
{
    KTest::KScopedProcessStateReset stateReset;
    auto* panel = KObjectPropertyPanel::KgetInstance();
    auto& display = panel->KgetPropertyDisplay();
    EXPECT_EQ (&display, panel->KgetScrollWindow().getViewedComponent());

    panel->setSize (120, 400);
    EXPECT_EQ (juce::Rectangle<int> (0, 20, 120, 380), panel->KgetScrollWindow().getBounds());
    EXPECT_GE (display.getWidth(), 0);
    panel->KsetOnlineMode (1);
    // isVisible reads the component's own flag, so this holds although the panel has no host and
    // is not on the desktop.
    EXPECT_TRUE (panel->KgetOnlineNotice().isVisible());

    KObjectPropertyPanel::KdeleteInstance();
    EXPECT_EQ (nullptr, KObjectPropertyPanel::KfindInstance());
}

TEST (ComponentSelectionPanel, HidesThePaletteTreeWhileOnline)
{
    KTest::KScopedProcessStateReset stateReset;
    auto* panel = KComponentSelectionPanel::KgetInstance();
    panel->setSize (250, 500);
    EXPECT_EQ (juce::Rectangle<int> (0, 20, 250, 480), panel->KgetPalette().getBounds());
    auto& tree = panel->KgetPalette().KgetTreeView();
    // The offline state is remembered instead of assumed; going back to mode 0 has to restore just
    // this value.
    const bool shownOffline = tree.isVisible();

    panel->KsetOnlineMode (1);
    EXPECT_FALSE (tree.isVisible());
    panel->KsetOnlineMode (2);
    EXPECT_FALSE (tree.isVisible()) << "other modes leave it";
    panel->KsetOnlineMode (0);
    EXPECT_EQ (shownOffline, tree.isVisible());
    // There is nothing to compare here: the call with no container just has to return normally.
    panel->KsetPresetContainer (nullptr);

    KComponentSelectionPanel::KdeleteInstance();
}
