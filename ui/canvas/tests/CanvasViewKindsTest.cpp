/*
 * Checks how draggable and named canvas views and the outline rectangle react to mouse input,
 * style settings and moves. The mouse tests put a view on a panel and write both the display's
 * calls and the view's own hooks into one string list, so that the log shows which reactions came
 * and, once joined, in what order. The named-view tests paint into an image and compare single
 * pixels with the expected layout. A view keeps only pointers or references to its model and log,
 * so these are declared before it and outlive it.
 */
#include "model/KNamedComponent.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KGUIDragableComponent.h"
#include "ui/canvas/KGUINamedComponent.h"
#include "ui/canvas/KGUIRectangle.h"
#include "ui/canvas/tests/KRecordingViewListener.h"

#include <gtest/gtest.h>

namespace
{
    /** A control-page item view that records its live hooks in the display's log. */
    class LiveTestView : public KGUIDragableComponent
    {
    public:
        LiveTestView (KComponent* model, juce::StringArray& sharedLog) : KGUIDragableComponent (model), log (sharedLog) {}

        void KliveMouseDown (const juce::MouseEvent&) override { log.add ("liveDown"); }
        void KliveMouseUp (const juce::MouseEvent&) override { log.add ("liveUp"); }
        void KliveMouseDoubleClick (const juce::MouseEvent&) override { log.add ("liveDoubleClick"); }
        void KliveMouseDrag (const juce::MouseEvent&) override { log.add ("liveDrag"); }
        void KeditDoubleClick (const juce::MouseEvent&) override { log.add ("editDoubleClick"); }

        // Records the request and returns false without adding an item. In the right click case
        // below the hook is asked twice, once at the press and again at the release.
        bool KfillPopupMenu (juce::PopupMenu&) override
        {
            log.add ("menu");
            return false;
        }

    private:
        juce::StringArray& log;
    };

    class KindsTestPanel : public KComponent,
                           public juce::Component
    {
    public:
        KindsTestPanel() { setSize (300, 200); }
    };

    std::unique_ptr<KNamedComponent> makeNamedModel (const juce::String& name, int x, int y, int w, int h)
    {
        auto model = std::make_unique<KNamedComponent>();
        model->KsetComponentSizeAndPosition (x, y, w, h);
        model->KsetName (name);
        model->KsetPropertyData (22, 11);
        return model;
    }

    class CanvasViewKinds : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture logs { 4 };
        KTest::KRecordingViewListener display;

        void attach (KGUISizableComponent& view, KindsTestPanel& panel, int mode)
        {
            view.KsetParent (&panel);
            view.KobjectInitialize();
            view.setName ("d1");
            view.KaddGUIComponentListener (&display);
            panel.addAndMakeVisible (view);
            view.KsetDisplayMode (mode, true);
            view.KaddToDisplay();
        }
    };
}

// In modes 0 and 2 a plain left press becomes a request to the display; in mode 1 it goes to the
// live hooks, unless ctrl is held, which turns it into a toggle request. A drag sends a move only
// in mode 0, here by 14 - 10 = 4 and 16 - 10 = 6. In mode 2, or in mode 1 with ctrl, it starts a
// drag-and-drop instead.
TEST_F (CanvasViewKinds, DraggableViewFollowsTheDisplayMode)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto ctrlLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const auto right = juce::ModifierKeys::rightButtonModifier;

    struct Case
    {
        const char* name;
        int mode;
        bool selected;
        bool drag;
        juce::ModifierKeys mods;
        const char* expected;
        bool dragAndDrop;
    };
    const Case cases[] = {
        { "edit click", 0, false, false, left, "select d1, dragStart, dragEnd", false },
        { "edit drag", 0, false, true, left, "select d1, dragStart, move 4 6 0 0, dragEnd", false },
        { "live click", 1, false, false, left, "liveDown, selectionChanged, liveUp", false },
        { "live drag", 1, false, true, left, "liveDown, selectionChanged, liveDrag, liveUp", false },
        { "live ctrl click", 1, false, false, ctrlLeft, "toggle d1, dragStart, dragEnd", false },
        { "live ctrl drag starts a drag-and-drop", 1, false, true, ctrlLeft, "toggle d1, dragStart, dragEnd", true },
        { "other mode click", 2, false, false, left, "select d1, dragStart, dragEnd", false },
        { "other mode drag starts a drag-and-drop", 2, false, true, left, "select d1, dragStart, dragEnd", true },
        { "selected live right click: menu on press and release", 1, true, false, right, "select d1, selectionChangeEnd, menu, select d1, selectionChangeEnd, menu", false },
        { "selected live left click", 1, true, false, left, "liveDown, selectionChanged, liveUp", false },
        { "selected edit click", 0, true, false, left, "select d1, dragStart, dragEnd", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KindsTestPanel panel;
        KTest::KOnDesktop shown (panel);
        auto model = makeNamedModel ("item", 20, 20, 80, 50);
        juce::StringArray log;
        LiveTestView view (model.get(), log);
        attach (view, panel, c.mode);
        view.KsetSelected (c.selected);
        display.onCall = [&log] (const juce::String& call) { log.add (call); };

        bool dragAndDropSeen = false;
        // Press, drag and release are sent one by one, because the drag-and-drop flag and its
        // payload have to be read while the button is still down.
        if (c.drag)
        {
            KTest::KmouseDown (view, { 10, 10 }, c.mods);
            KTest::KmouseDrag (view, { 14, 16 }, c.mods);
            dragAndDropSeen = gComponentDragActive;
            if (dragAndDropSeen)
            {
                // The drag carries the view as a kind 7 payload that drop targets read.
                auto* data = KDragAndDropData::KfromDescription (view.getCurrentDragDescription());
                ASSERT_NE (nullptr, data);
                EXPECT_EQ (7, data->dragKind);
                EXPECT_EQ (static_cast<void*> (&gDraggedComponents), data->dragPayload);
                EXPECT_EQ (1, gDraggedComponents.size());
                EXPECT_EQ (&view, dynamic_cast<LiveTestView*> (gDraggedComponents.getFirst()));
            }
            // The release keeps ctrl if it was held but drops the button flags, as the button is
            // up by then.
            KTest::KmouseUp (view, { 14, 16 }, c.mods.withoutMouseButtons());
        }
        else
        {
            KTest::Kclick (view, { 10, 10 }, c.mods);
        }

        EXPECT_EQ (juce::String (c.expected), log.joinIntoString (", "));
        EXPECT_EQ (c.dragAndDrop, dragAndDropSeen);
        EXPECT_FALSE (gComponentDragActive); // cleared by the release
        // The view dies at the end of this pass, so the message loop runs until its drag-and-drop
        // is over.
        KTest::KpumpMessagesUntil ([&view] { return ! view.isDragAndDropActive(); });
    }
}

// A double click passed on through KforwardMouseEvent follows the display mode: the edit hook in
// mode 0, a request to the display in mode 1. The view receives the clicks itself as well, so the
// checks ask only that the entry is present.
TEST_F (CanvasViewKinds, ForwardedChildEventsOfADraggableView)
{
    KindsTestPanel panel;
    KTest::KOnDesktop shown (panel);
    auto model = makeNamedModel ("item", 20, 20, 80, 50);
    juce::StringArray log;
    LiveTestView view (model.get(), log);
    attach (view, panel, 0);
    display.onCall = [&log] (const juce::String& call) { log.add (call); };

    // A child hands its events on; capture real events from a click on the view itself.
    struct Forwarder : public juce::MouseListener
    {
        LiveTestView* target = nullptr;
        void mouseDoubleClick (const juce::MouseEvent& e) override { target->KforwardMouseEvent (2, e); }
    } forwarder;
    forwarder.target = &view;
    view.addMouseListener (&forwarder, false);

    KTest::KdoubleClick (view, { 10, 10 });
    EXPECT_TRUE (log.contains ("editDoubleClick")) << log.joinIntoString (", ");

    log.clear();
    view.KsetDisplayMode (1, true);
    KTest::KdoubleClick (view, { 30, 10 });
    EXPECT_TRUE (log.contains ("doubleClick d1")) << log.joinIntoString (", ");
    // The forwarder is declared after the view and so is destroyed before it; the view must not
    // keep a pointer to it.
    view.removeMouseListener (&forwarder);
}

// The view is 10 wide and the icon 12, so the icon shrinks to 8 by 8 with one pixel free on each
// side, covering columns 1 to 8 and rows 3 to 10. The pixels tested are two opposite corners of
// that square and its neighbours to the left, to the right and below.
TEST_F (CanvasViewKinds, NamedViewScalesANarrowIcon)
{
    auto model = makeNamedModel ("", 0, 0, 10, 40);
    model->KsetPropertyData (8, juce::String ("transparent"));
    KGUINamedComponent view (model.get());
    view.KobjectInitialize();
    view.KsetNameStyle (0);
    view.KaddToDisplay();
    juce::Image icon (juce::Image::ARGB, 12, 12, true);
    icon.clear (icon.getBounds(), juce::Colours::blue);
    view.KsetIcon (icon);

    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 10, 40), view.getBounds());
    // 8 by 8 at (1, 3).
    EXPECT_EQ (juce::Colours::blue, image.getPixelAt (1, 3));
    EXPECT_EQ (juce::Colours::blue, image.getPixelAt (8, 10));
    EXPECT_EQ (0, image.getPixelAt (0, 5).getAlpha());
    EXPECT_EQ (0, image.getPixelAt (9, 5).getAlpha());
    EXPECT_EQ (0, image.getPixelAt (4, 11).getAlpha());
    // The position advances by the icon's unscaled size of 12, not by the 8 pixels drawn.
    EXPECT_EQ (12 + 3, view.KgetPaintPosition()); // the icon step, no bar
}

// In a view of 100 by 60 the bar is 15 thick. Style 1 lies along the top, 100 - 6 = 94 wide, and
// moves the paint position to its bottom, 2 + 15 = 17. Styles 2 and 3 stand at the left and right,
// 60 - 6 = 54 high, the right one at 100 - 15 - 3 = 82, and leave the position at 2.
TEST_F (CanvasViewKinds, NameBarPlacesByStyle)
{
    struct Case
    {
        int style;
        juce::Rectangle<int> bar;
        int paintPosition;
    };
    const Case cases[] = {
        { 1, { 3, 2, 94, 15 }, 17 },
        { 2, { 3, 3, 15, 54 }, 2 },
        { 3, { 82, 3, 15, 54 }, 2 },
        { 0, {}, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        // The empty name keeps text out of the bar, so the sampled pixels show its plain colour.
        auto model = makeNamedModel ("", 0, 0, 100, 60);
        model->KsetPropertyData (7, juce::String ("Blue"));
        model->KsetPropertyData (8, juce::String ("transparent"));
        KGUINamedComponent view (model.get());
        view.KobjectInitialize();
        view.KsetNameStyle (c.style);
        view.KaddToDisplay();

        const auto image = view.createComponentSnapshot (view.getLocalBounds());
        EXPECT_EQ (c.paintPosition, view.KgetPaintPosition());
        if (c.bar.isEmpty())
            continue;
        // The middle of each edge of the bar is blue; just outside it nothing is painted.
        const auto centre = c.bar.getCentre();
        EXPECT_EQ (juce::Colours::blue, image.getPixelAt (centre.x, c.bar.getY()));
        EXPECT_EQ (juce::Colours::blue, image.getPixelAt (centre.x, c.bar.getBottom() - 1));
        EXPECT_EQ (juce::Colours::blue, image.getPixelAt (c.bar.getX(), centre.y));
        EXPECT_EQ (juce::Colours::blue, image.getPixelAt (c.bar.getRight() - 1, centre.y));
        EXPECT_EQ (0, image.getPixelAt (centre.x, c.bar.getY() - 1).getAlpha());
        EXPECT_EQ (0, image.getPixelAt (c.bar.getX() - 1, centre.y).getAlpha());
    }
}

TEST_F (CanvasViewKinds, NamedViewWithoutANamedModel)
{
    KGUINamedComponent view (nullptr);
    view.KobjectInitialize();
    EXPECT_EQ (juce::String(), view.KgetComponentName());
    EXPECT_TRUE (logs.Kcontains ("KGUINamedComponent::KgetComponentName : Null data model"));

    auto model = makeNamedModel ("Mixer 1", 0, 0, 60, 40);
    // This view is not initialised, which shows that the name can be read from the model without
    // that step.
    KGUINamedComponent named (model.get());
    EXPECT_EQ ("Mixer 1", named.KgetComponentName());
}

// KmoveFromStart adds its four deltas to the saved start: x 10 + 5, y 20 - 5, width 30 - 50 and
// height 40 + 10. The width may become -20, and the start stays as saved, so a later call is
// measured from the same place.
TEST_F (CanvasViewKinds, OutlineRectangleMovesFromItsStartWithoutClamping)
{
    KGUIRectangle outline;
    EXPECT_EQ (juce::Colour (0xFFFF0000), outline.getStrokeFill().colour);
    EXPECT_FLOAT_EQ (2.0f, outline.getStrokeType().getStrokeThickness());

    outline.KsetRectangleBounds (10, 20, 30, 40);
    outline.KsaveStart();
    outline.KmoveFromStart (5, -5, -50, 10);
    EXPECT_EQ (15, outline.KgetRectangle().getX());
    EXPECT_EQ (15, outline.KgetRectangle().getY());
    EXPECT_EQ (-20, outline.KgetRectangle().getWidth());
    EXPECT_EQ (50, outline.KgetRectangle().getHeight());
    EXPECT_EQ (juce::Rectangle<int> (10, 20, 30, 40), outline.KgetStart());

    outline.KclearStart();
    // With the start cleared the deltas are added to an empty rectangle at the origin, so they
    // come out as the bounds themselves.
    outline.KmoveFromStart (1, 2, 3, 4);
    EXPECT_EQ (juce::Rectangle<int> (1, 2, 3, 4), outline.KgetRectangle());

    outline.KsetStroke (juce::Colours::green, 1.0f);
    EXPECT_EQ (juce::Colours::green, outline.getStrokeFill().colour);
    EXPECT_FLOAT_EQ (1.0f, outline.getStrokeType().getStrokeThickness());
}

TEST_F (CanvasViewKinds, SnapshotOfNamedViewsPerStyle)
{
    KindsTestPanel canvas;
    canvas.setSize (460, 200);
    // Locals are destroyed in reverse order: the views go before the models they point to, and
    // both go before the canvas.
    std::vector<std::unique_ptr<KNamedComponent>> models;
    std::vector<std::unique_ptr<KGUINamedComponent>> views;
    juce::Image icon (juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics g (icon);
        g.setColour (juce::Colours::orange);
        g.fillEllipse (2.0f, 2.0f, 20.0f, 20.0f);
    }

    for (int style = 0; style < 4; ++style)
        for (int row = 0; row < 2; ++row)
        {
            auto model = makeNamedModel ("Style " + juce::String (style), 10 + style * 110, 10 + row * 95, 100, 80);
            model->KsetPropertyData (7, juce::String ("SteelBlue"));
            model->KsetPropertyData (9, juce::String ("White"));
            model->KsetPropertyData (8, juce::String ("LightGrey"));
            auto view = std::make_unique<KGUINamedComponent> (model.get());
            view->KsetParent (&canvas);
            view->KobjectInitialize();
            view->KsetNameStyle (style);
            view->KsetBackgroundColour (juce::Colour (0xFF555555), false, {});
            if (style == 1)
                view->KsetIcon (icon);
            canvas.addAndMakeVisible (*view);
            view->KaddToDisplay();
            view->KsetSelected (row == 1);
            models.push_back (std::move (model));
            views.push_back (std::move (view));
        }

    const auto file = KTest::KwriteSnapshot (canvas, "named-views");
    EXPECT_TRUE (file.existsAsFile());
    const auto image = canvas.createComponentSnapshot (canvas.getLocalBounds());
    // The view of style 0 in the second row starts at (10, 105), so this pixel lies one column in
    // from its left edge. That view is given no icon, so the orange comes from the outline.
    EXPECT_EQ (juce::Colour (0xFFFFA500), image.getPixelAt (11, 150)); // selected outline of the second row
    // The view of style 1 in the first row starts at (120, 10). Its 24 by 24 icon begins 18 below
    // the top, one pixel past the bar's end at 17, and the centre of the circle is 12 further
    // down.
    EXPECT_EQ (juce::Colours::orange, image.getPixelAt (120 + 50, 10 + 18 + 12)); // the large icon below the bar
}
