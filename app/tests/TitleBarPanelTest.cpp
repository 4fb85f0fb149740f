#include "app/KBaseTitleBarPanel.h"
#include "app/tests/KPanelRequestRecorder.h"
#include "foundation/KLogger.h"
#include "model/KComponentEditingAttributes.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace KPanelGeometry;

// The arithmetic of dragging, fitting, placing and tiling, by table.

TEST (PanelGeometry, DragDistancesAreCutToWholeStepsTowardsZero)
{
    const struct { int distance, expected; } cases[] = {
        { 19, 10 }, { -19, -10 }, { 9, 0 }, { -9, 0 }, { 0, 0 }, { 10, 10 }, { 20, 20 }, { -30, -30 }, { 119, 110 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.expected, KsnapDragDistance (c.distance)) << c.distance;
}

TEST (PanelGeometry, DragsStopAtTheOwnersTitleBarAndAtTheAreaEdges)
{
    // A 200 by 100 panel at (100, 100) in a 600 by 400 area under a 15-pixel title bar.
    const juce::Point<int> start { 100, 100 };
    const struct { int dx, dy, left, top; } cases[] = {
        { 19, 0, 110, 100 },
        { -19, 0, 90, 100 },
        { 9, 9, 100, 100 },
        { -500, 0, 0, 100 },     // left stops at 0
        { 0, -500, 100, 17 },    // top stops at the owner's title-bar height + 2
        { 500, 0, 402, 100 },    // right edge at the area width + 2
        { 0, 500, 100, 317 },    // bottom at the area height + title bar + 2
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        EXPECT_EQ (juce::Point<int> (c.left, c.top), KdragPosition (start, c.dx, c.dy, 200, 100, 600, 400, 15));
    }
}

TEST (PanelGeometry, FitKeepsThePanelInsideItsAreaAndNeverBelowTheMinimum)
{
    const struct { juce::Rectangle<int> normal; int areaWidth, areaHeight, allowance; juce::Rectangle<int> expected; } cases[] = {
        { { 10, 20, 300, 200 }, 600, 400, 15, { 10, 20, 300, 200 } },      // fits: unchanged
        { { 10, 20, 50, 20 }, 600, 400, 15, { 10, 20, 120, 50 } },         // raised to 120 by 50
        { { 10, 20, 900, 900 }, 600, 400, 15, { 0, 15, 600, 400 } },       // cut to the area
        { { 500, 20, 300, 200 }, 600, 400, 15, { 300, 20, 300, 200 } },    // moved in from the right
        { { 10, 300, 300, 200 }, 600, 400, 15, { 10, 215, 300, 200 } },    // moved up, allowance kept
        { { -40, -40, 300, 200 }, 600, 400, 15, { 0, 0, 300, 200 } },      // never negative
        { { 0, 0, 300, 200 }, 60, 30, 15, { 0, 0, 120, 50 } },             // tiny area: still 120 by 50
    };
    for (const auto& c : cases)
    {
        const auto fitted = KfitBounds (c.normal, c.areaWidth, c.areaHeight, c.allowance);
        EXPECT_EQ (c.expected, fitted) << c.normal.toString();
        EXPECT_GE (fitted.getWidth(), kMinimumWidth);
        EXPECT_GE (fitted.getHeight(), kMinimumHeight);
    }
}

TEST (PanelGeometry, RequestedBoundsMoveInOrSpreadOverTheArea)
{
    const struct { juce::Rectangle<int> requested; int areaWidth, areaHeight; juce::Rectangle<int> expected; } cases[] = {
        { { 10, 20, 300, 200 }, 600, 400, { 10, 20, 300, 200 } },
        { { 400, 20, 300, 200 }, 600, 400, { 300, 20, 300, 200 } },
        { { 10, 300, 300, 200 }, 600, 400, { 10, 200, 300, 200 } },
        { { 10, 20, 900, 200 }, 600, 400, { 0, 20, 600, 200 } },
        { { 10, 20, 300, 200 }, 100, 40, { -20, -10, 120, 50 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.expected, KplaceBounds (c.requested, c.areaWidth, c.areaHeight)) << c.requested.toString();
}

TEST (PanelGeometry, TilesSplitTheAreaInHalvesThirdsAndQuarters)
{
    // Area 600 by 400 under a 15-pixel title bar: tiles start at (2, 17).
    const struct { int count, position; juce::Rectangle<int> expected; } cases[] = {
        { 2, 1, { 2, 17, 300, 400 } },
        { 2, 2, { 302, 17, 300, 400 } },
        { 3, 1, { 2, 17, 200, 400 } },
        { 3, 2, { 202, 17, 200, 400 } },
        { 3, 3, { 402, 17, 200, 400 } },     // two tile widths from the left
        { 4, 1, { 2, 17, 300, 200 } },
        { 4, 2, { 302, 17, 300, 200 } },
        { 4, 3, { 2, 217, 300, 200 } },      // the start of the lower row
        { 4, 4, { 302, 217, 300, 200 } },
        { 5, 1, {} }, { 1, 1, {} }, { 2, 3, {} }, { 3, 4, {} }, { 2, 0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.count) + "/" + juce::String (c.position));
        EXPECT_EQ (c.expected, KtileBounds (c.count, c.position, 600, 400, 15));
        EXPECT_EQ (! c.expected.isEmpty(), KisValidTile (c.count, c.position));
    }
}

TEST (PanelGeometry, ContentCoversTheViewLessTheScrollBarsItNeeds)
{
    // A 1000 by 600 scroll window with 12-pixel scroll bars.
    const struct { const char* what; juce::Point<int> content, expected; } cases[] = {
        { "smaller both ways: the whole window", { 700, 500 }, { 1000, 600 } },
        { "exactly the window", { 1000, 600 }, { 1000, 600 } },
        { "wider: a horizontal bar takes its rows", { 2000, 500 }, { 2000, 588 } },
        { "taller: a vertical bar takes its columns", { 700, 900 }, { 988, 900 } },
        { "a little wider: its bar leaves less height than the content", { 1001, 595 }, { 1001, 595 } },
        { "taller and almost as wide: both bars", { 995, 700 }, { 995, 700 } },
        { "larger both ways", { 3000, 2000 }, { 3000, 2000 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.expected, KcoverView (c.content, { 1000, 600 }, 12)) << c.what;
}

TEST (PanelGeometry, TitleBarHeightsFollowTheStyle)
{
    const int expected[] = { 15, 30, 30, 0, 0 };
    for (int style = 0; style < 5; ++style)
        EXPECT_EQ (expected[style], KtitleBarHeightOfStyle (style)) << style;
}

// The panels themselves: a top-level panel in a host and a child panel inside it.
namespace
{
    /** A panel that counts the layout changes it is told of. */
    class CountingPanel : public KBaseTitleBarPanel
    {
    public:
        using KBaseTitleBarPanel::KBaseTitleBarPanel;
        void KlayoutChanged() override { ++layoutChanges; }
        int layoutChanges = 0;
    };

    class TitleBarPanels : public ::testing::Test
    {
    protected:
        TitleBarPanels()
        {
            host.setSize (1004, 700);
            host.addAndMakeVisible (top);
            top.KsetPanelBounds (0, 0, 1000, 700);
            top.KgetContentHolder()->setSize (1000, 700);
            top.KgetContentHolder()->addAndMakeVisible (child);
            child.KsetPanelBounds (100, 100, 300, 200);
            child.KsetEditingAttributes (&attributes);
        }

        /** Drags the child's title bar by (dx, dy) with the synthesized mouse. */
        void dragChildBy (int dx, int dy)
        {
            auto& bar = *child.KgetTitleBar();
            const juce::Point<int> press { 40, 7 };
            const auto before = child.getPosition();
            KTest::KmouseDown (bar, press);
            KTest::KmouseDrag (bar, press + juce::Point<int> (dx, dy));
            // The bar has moved with the panel: the release goes where the mouse now is.
            KTest::KmouseUp (bar, press + juce::Point<int> (dx, dy) - (child.getPosition() - before));
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        juce::Component host;
        CountingPanel top { nullptr };
        CountingPanel child { &top };
        KComponentEditingAttributes attributes;
    };
}

TEST_F (TitleBarPanels, TitleBarDragsMoveTheChildInStepsOfTen)
{
    KTest::KOnDesktop shown (host);
    ASSERT_EQ (juce::Rectangle<int> (100, 100, 300, 200), child.getBounds());

    const struct { int dx, dy; juce::Point<int> expected; } cases[] = {
        { 19, 0, { 110, 100 } }, { -19, 0, { 100, 100 } }, { 9, 9, { 100, 100 } }, { -19, -19, { 90, 90 } },
        { -900, 0, { 0, 90 } }, { 0, -900, { 0, 2 } },    // held under the owner's title bar
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        dragChildBy (c.dx, c.dy);
        EXPECT_EQ (c.expected, child.getPosition());
        EXPECT_EQ (c.expected, child.KgetNormalBounds().getPosition());
        EXPECT_EQ (c.expected, juce::Point<int> (attributes.KgetX(), attributes.KgetY()));
        EXPECT_FALSE (child.KisDragging());
        EXPECT_TRUE (child.KgetScrollWindow()->isVisible());
    }
    EXPECT_EQ (5, child.layoutChanges);    // one per drag that moved the panel
}

TEST_F (TitleBarPanels, TopLevelPanelsAreNeitherDraggedNorTiledNorMaximised)
{
    KTest::KOnDesktop shown (host);
    const auto before = top.getBounds();
    top.KtitleBarDragStarted();
    top.KtitleBarDragged (40, 40);
    top.KtitleBarDragEnded();
    EXPECT_EQ (before, top.getBounds());

    top.KtilePanel (2, 1);
    EXPECT_FALSE (top.KisTiled());
    EXPECT_TRUE (log.Kcontains ("KBaseTitleBarPanel::KtilePanel: Cannot perform tile for top level"));

    top.KmaximisePanel();
    EXPECT_FALSE (top.KisMaximised());
    EXPECT_EQ (nullptr, top.KgetResizeBorder());
    EXPECT_EQ (nullptr, top.KgetTitleBar()->KgetButton (KTitleBar::kMaximizeButton));
}

TEST_F (TitleBarPanels, InvalidTilesAreLoggedAndChangeNothing)
{
    const struct { int count, position; } cases[] = { { 5, 1 }, { 1, 1 }, { 2, 3 }, { 4, 5 } };
    for (const auto& c : cases)
    {
        child.KtilePanel (c.count, c.position);
        EXPECT_FALSE (child.KisTiled());
        EXPECT_EQ (juce::Rectangle<int> (100, 100, 300, 200), child.getBounds());
    }
    EXPECT_EQ (4, log.KcountLines ("KBaseTitleBarPanel::KtilePanel: Invalid tile position"));
}

TEST_F (TitleBarPanels, TiledPanelsLoseCloseAndMaximiseUntilUntiled)
{
    auto& bar = *child.KgetTitleBar();
    ASSERT_TRUE (bar.KgetButton (KTitleBar::kCloseButton)->isVisible());
    ASSERT_TRUE (bar.KgetButton (KTitleBar::kMaximizeButton)->isVisible());

    child.KtilePanel (4, 3);
    ASSERT_TRUE (child.KisTiled());
    // The owner's area is what its scroll window shows of its content below the owner's title
    // bar, 984 by 669 from (0, 2): its 1000 less the borders and the vertical scroll bar that
    // its larger content brings, its 700 less the borders, its title bar and the horizontal
    // scroll bar.
    EXPECT_EQ (juce::Rectangle<int> (0, 2 + 669 / 2, 984 / 2, 669 / 2), child.getBounds());
    EXPECT_FALSE (bar.KgetButton (KTitleBar::kCloseButton)->isVisible());
    EXPECT_FALSE (bar.KgetButton (KTitleBar::kMaximizeButton)->isVisible());
    EXPECT_FALSE (child.KgetResizeBorder()->isVisible());

    // A tiled panel ignores drags.
    child.KtitleBarDragStarted();
    child.KtitleBarDragged (50, 50);
    child.KtitleBarDragEnded();
    EXPECT_EQ (2 + 669 / 2, child.getY());

    child.KuntilePanel();
    EXPECT_FALSE (child.KisTiled());
    EXPECT_EQ (juce::Rectangle<int> (100, 100, 300, 200), child.getBounds());
    EXPECT_TRUE (bar.KgetButton (KTitleBar::kCloseButton)->isVisible());
    EXPECT_TRUE (bar.KgetButton (KTitleBar::kMaximizeButton)->isVisible());
    EXPECT_TRUE (child.KgetResizeBorder()->isVisible());
}

TEST_F (TitleBarPanels, MaximisedPanelsRefuseToTileAndRestoreWhenHidden)
{
    child.KtitleButtonActionHandler (KTitleBar::kMaximizeButton);
    ASSERT_TRUE (child.KisMaximised());
    EXPECT_EQ (juce::Rectangle<int> (0, 2, 984, 669), child.getBounds());
    EXPECT_FALSE (child.KgetTitleBar()->KgetButton (KTitleBar::kMaximizeButton)->isVisible());
    EXPECT_TRUE (child.KgetTitleBar()->KgetButton (KTitleBar::kResumeButton)->isVisible());

    child.KtilePanel (2, 1);
    EXPECT_FALSE (child.KisTiled());
    EXPECT_TRUE (log.Kcontains ("KBaseTitleBarPanel::KtilePanel: Cannot go to tile mode when in maximized state"));

    child.KhidePanel();
    EXPECT_FALSE (child.KisMaximised());
    EXPECT_FALSE (child.isVisible());
    EXPECT_FALSE (child.KisShownInChain());
    EXPECT_EQ (juce::Rectangle<int> (100, 100, 300, 200), child.getBounds());

    child.KshowPanel();
    EXPECT_TRUE (child.isVisible());
    EXPECT_TRUE (child.KisActive());
    top.KhidePanel();
    EXPECT_FALSE (child.KisShownInChain());
}

TEST_F (TitleBarPanels, OnlinePanelsLeaveTheEditingAttributesAlone)
{
    attributes.KsetPosition (100, 100);
    attributes.KsetSize (300, 200);
    attributes.KsetScale (1.0);
    child.KsetOnlineMode (1, 0x01020304u, 0x0F000000u, 3);
    EXPECT_EQ (juce::Colour (KBaseTitleBarPanel::kOnlineTitleColour), child.KgetTitleBar()->KgetBackgroundColour());

    child.KtitleBarDragStarted();
    child.KtitleBarDragged (50, 50);
    child.KtitleBarDragEnded();
    child.KsetPanelBounds (20, 30, 250, 150);
    child.setSize (260, 160);
    child.KsetZoom (0.5f);

    EXPECT_EQ (juce::Rectangle<int> (20, 30, 260, 160), child.getBounds());
    EXPECT_EQ (100, attributes.KgetX());
    EXPECT_EQ (100, attributes.KgetY());
    EXPECT_EQ (300, attributes.KgetWidth());
    EXPECT_EQ (200, attributes.KgetHeight());
    EXPECT_DOUBLE_EQ (1.0, attributes.KgetScale());
    EXPECT_EQ (0, child.layoutChanges);

    child.KsetOnlineMode (0, 0, 0, 0);
    EXPECT_EQ (juce::Colour (KBaseTitleBarPanel::kOfflineTitleColour), child.KgetTitleBar()->KgetBackgroundColour());
    child.KsetPanelBounds (20, 30, 250, 150);
    EXPECT_EQ (20, attributes.KgetX());
    EXPECT_EQ (250, attributes.KgetWidth());
    EXPECT_EQ (1, child.layoutChanges);
}

TEST_F (TitleBarPanels, ZoomChangesBelowOneHundredthAreNotWritten)
{
    attributes.KsetScale (0.8);
    const struct { float scale; double stored; int changes; } steps[] = {
        { 0.805f, 0.8, 0 }, { 0.795f, 0.8, 0 }, { 0.81f, 0.81, 1 }, { 0.5f, 0.5, 2 },
    };
    for (const auto& s : steps)
    {
        child.KsetZoom (s.scale);
        EXPECT_NEAR (s.stored, attributes.KgetScale(), 1.0e-6) << s.scale;
        EXPECT_EQ (s.changes, child.layoutChanges) << s.scale;
        EXPECT_NEAR (s.scale, child.KgetZoom(), 1.0e-6);
    }
}

TEST_F (TitleBarPanels, ResizingNeverGoesBelowTheMinimum)
{
    child.KsetPanelBounds (10, 20, 30, 10);
    child.setSize (30, 10);
    EXPECT_GE (child.getWidth(), kMinimumWidth);
    EXPECT_GE (child.getHeight(), kMinimumHeight);
    EXPECT_GE (child.KgetNormalBounds().getWidth(), kMinimumWidth);
    EXPECT_GE (child.KgetNormalBounds().getHeight(), kMinimumHeight);
}

TEST_F (TitleBarPanels, ButtonsReachTheListenersOnceAndUnknownButtonsAreLogged)
{
    KTest::KPanelRequestRecorder first, second;
    child.KaddPanelListener (&first);
    child.KaddPanelListener (&first);
    child.KaddPanelListener (nullptr);
    child.KaddPanelListener (&second);

    child.KtitleButtonActionHandler (KTitleBar::kCloseButton);
    child.KtitleButtonActionHandler (KTitleBar::kSaveButton);
    EXPECT_EQ (juce::StringArray ({ "close", "save" }), first.calls);
    EXPECT_EQ (juce::StringArray ({ "close", "save" }), second.calls);
    EXPECT_EQ (&child, first.panels[0]);

    child.KtitleButtonActionHandler (KTitleBar::kMuteButton);
    EXPECT_TRUE (log.Kcontains ("KBaseTitleBarPanel::KtitleButtonActionHandler: Unexpected title bar button ID:6"));

    // Last registered first; a listener that leaves during the call stops nobody else.
    struct Leaving : public KTest::KPanelRequestRecorder
    {
        void KpanelCloseHandler (juce::Component* panel) override
        {
            KTest::KPanelRequestRecorder::KpanelCloseHandler (panel);
            owner->KremovePanelListener (this);
        }
        KBaseTitleBarPanel* owner = nullptr;
    } leaving;
    leaving.owner = &child;
    child.KaddPanelListener (&leaving);
    child.KtitleButtonActionHandler (KTitleBar::kCloseButton);
    child.KtitleButtonActionHandler (KTitleBar::kCloseButton);
    EXPECT_EQ (1, leaving.calls.size());
    EXPECT_EQ (4, first.calls.size());
}

TEST_F (TitleBarPanels, DisplayZoomStepsMoveTheSliderWithinItsRange)
{
    child.KsetZoom (0.5f);
    child.KzoomStepRequested (0.01f);
    EXPECT_NEAR (0.51, child.KgetZoom(), 1.0e-6);
    child.KsetZoom (1.0f);
    child.KzoomStepRequested (0.01f);
    EXPECT_NEAR (1.0, child.KgetZoom(), 1.0e-6);
}

TEST_F (TitleBarPanels, DefaultSizeIsCutToTheArea)
{
    child.KsetDefaultSize();
    // 1000 by 720 from (100, 100) would leave the 984 by 669 area under (0, 2).
    EXPECT_EQ (juce::Rectangle<int> (100, 100, 884, 571), child.getBounds());

    top.KgetContentHolder()->setSize (3000, 3000);
    child.KsetPanelBounds (0, 17, 300, 200);
    host.setSize (2404, 1800);
    top.KsetPanelBounds (0, 0, 2400, 1800);
    child.KsetDefaultSize();
    EXPECT_EQ (juce::Rectangle<int> (0, 17, 1000, 720), child.getBounds());
}

// A child panel lies in its owner's scrolled content, so its area ends where the owner's
// vertical scroll bar begins: a panel as wide as the area keeps its right edge, with its
// title-bar buttons, in sight. Without that bar the area is the owner's width less its borders.
TEST_F (TitleBarPanels, TheAreaEndsBeforeTheOwnersVerticalScrollBar)
{
    struct Case
    {
        const char* name;
        int contentWidth, contentHeight;
        int areaWidth;
    };
    for (const Case& c : { Case { "content in sight", 900, 600, 996 },
                           Case { "taller content", 900, 2000, 984 },
                           Case { "wider content only", 2000, 600, 996 },
                           Case { "larger both ways", 2000, 2000, 984 } })
    {
        SCOPED_TRACE (c.name);
        top.KgetContentHolder()->setSize (c.contentWidth, c.contentHeight);
        child.KsetPanelBounds (0, 17, 2000, 200);
        EXPECT_EQ (c.areaWidth, child.KgetArea().getWidth());
        EXPECT_EQ (juce::Rectangle<int> (0, 17, c.areaWidth, 200), child.getBounds());
        child.KmaximisePanel();
        EXPECT_EQ (c.areaWidth, child.getWidth());
        child.KrestorePanel();
    }
}

// A child panel lies in its owner's scrolled content: wherever it is placed, fitted, dragged,
// maximised or tiled, it stays in the part of that content in view, clear of the owner's
// title bar and scroll bars, also where the owner's view is scrolled.
TEST_F (TitleBarPanels, AChildStaysInThePartOfItsOwnersContentInView)
{
    KTest::KOnDesktop shown (host);
    auto& ownerScroll = *top.KgetScrollWindow();
    top.KgetContentHolder()->setSize (3000, 2000);

    struct Case
    {
        const char* name;
        juce::Point<int> view;
        std::function<void()> act;
    };
    const Case cases[] = {
        { "placed beyond the bottom right", {}, [this] { child.KsetPanelBounds (900, 650, 300, 200); } },
        { "placed beyond the bottom right of a scrolled view", { 1500, 1200 },
          [this] { child.KsetPanelBounds (1500 + 900, 1200 + 650, 300, 200); } },
        { "placed above and left of a scrolled view", { 1500, 1200 }, [this] { child.KsetPanelBounds (100, 100, 300, 200); } },
        { "larger than the view", { 200, 100 }, [this] { child.KsetPanelBounds (200, 100, 2000, 1500); } },
        { "dragged down and right", { 1500, 1200 }, [this]
          {
              child.KsetPanelBounds (1600, 1300, 300, 200);
              dragChildBy (2000, 2000);
          } },
        { "dragged up and left", { 1500, 1200 }, [this]
          {
              child.KsetPanelBounds (1600, 1300, 300, 200);
              dragChildBy (-2000, -2000);
          } },
        { "maximised", { 1500, 1200 }, [this] { child.KmaximisePanel(); } },
        { "tiled last of four", { 1500, 1200 }, [this] { child.KtilePanel (4, 4); } },
        { "owner made smaller", { 0, 0 }, [this]
          {
              child.KsetPanelBounds (600, 400, 300, 200);
              top.KsetPanelBounds (0, 0, 700, 500);
              child.KupdateArea();    // as an editor panel has its children do when it is resized
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        top.KsetPanelBounds (0, 0, 1000, 700);
        ownerScroll.setViewPosition (c.view);
        c.act();
        // In view, and below the two rows at the top of the view that the owner's title bar covers.
        const auto inView = ownerScroll.getViewArea().withTrimmedTop (2);
        EXPECT_TRUE (inView.contains (child.getBounds())) << child.getBounds().toString() << " in " << inView.toString();
        // What shows on the screen is the whole panel, its title bar and its bottom border.
        const auto onScreen = child.getScreenBounds();
        EXPECT_TRUE (ownerScroll.getScreenBounds().contains (onScreen)) << onScreen.toString();
        child.KuntilePanel();
        child.KrestorePanel();
    }
}
