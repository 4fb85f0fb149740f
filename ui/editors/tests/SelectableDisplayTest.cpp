/*
 * Drives a selectable display and its editor variant through handler calls and simulated mouse
 * input, and checks views, selections, links, undo and the canvas grid. A test adds modules to the
 * world's schematic, opens a display on it and finds the view of a module with viewOf. The world's
 * listener records notifications as text and its log records messages, so tests clear the
 * listener's calls just before the act whose notifications they compare. Tests that need real
 * mouse events put the display on the desktop, and that wrapper has to go before the display does.
 */
#include "model/io/KIO.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/editors/tests/KDisplayTestWorld.h"

#include <gtest/gtest.h>

namespace
{
    class SelectableDisplay : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KDisplayTest::World world;
        std::unique_ptr<KTest::KOnDesktop> shown;

        /** Opens the display (or an editor's) and shows it on the desktop. */
        KSelectableDisplay& openShown (bool asEditor = false)
        {
            auto& display = world.open (asEditor);
            // The wrapper works on the display that the world owns, so it is released first, in
            // TearDown or by the test itself.
            shown = std::make_unique<KTest::KOnDesktop> (display);
            return display;
        }

        void TearDown() override { shown.reset(); }

        // Goes by the display's selection list and not by the view's own flag. A model without a
        // view counts as not selected, which lets tests ask about removed modules.
        bool isSelected (const KBaseObject* model) const
        {
            auto* view = world.viewOf (model);
            return view != nullptr && world.display->KgetSelectedComponents().contains (view);
        }
    };
}

TEST_F (SelectableDisplay, EveryChildGetsAViewAlsoBehindAGapInTheOrders)
{
    auto* a = world.add (1, 1, 20, 20);
    auto* b = world.add (1, 1, 120, 20);
    auto* c = world.add (1, 1, 220, 20);
    auto* hidden = world.add (1, 1, 320, 20);
    a->KsetDisplayOrder (0);
    b->KsetDisplayOrder (1);
    // Order 2 belongs to the hidden module, which gets no view. The views therefore have the
    // orders 0, 1 and 3, and creating them must not stop at the gap, or c would be lost.
    c->KsetDisplayOrder (3);
    hidden->KsetDisplayOrder (2);
    hidden->KsetGUIObjectID (KGUIComponent::kViewGUIObjectID);

    auto& display = world.open();
    EXPECT_EQ (3, world.countViews());
    for (auto* model : { a, b, c })
    {
        SCOPED_TRACE (model->KgetDisplayOrder());
        auto* view = world.viewOf (model);
        ASSERT_NE (nullptr, view);
        EXPECT_EQ (&display, view->getParentComponent());
        EXPECT_EQ (juce::Point<int> (model->KgetX(), model->KgetY()), view->getPosition());
    }
    EXPECT_EQ (nullptr, world.viewOf (hidden));

    // The walk by order still finds the views of the models' orders.
    int order = 3;
    // The order is passed by reference and moves on by one in both calls, whether a view is found
    // or not: 3 finds c and becomes 4, then 4 finds nothing and becomes 5.
    EXPECT_EQ (world.viewOf (c), display.KgetGUIComponentByOrder (order));
    EXPECT_EQ (4, order);
    EXPECT_EQ (nullptr, display.KgetGUIComponentByOrder (order));
    EXPECT_EQ (5, order);
}

TEST_F (SelectableDisplay, BackgroundClickClearsAllThreeSelectionsAndNotifies)
{
    auto* a = world.add (2, 2, 20, 20);
    auto& display = openShown();
    auto* view = world.viewOf (a);
    // A link view without a model is enough for the selection lists. It is local to the test while
    // the lists hold its address, so the selection has to be cleared before the test ends, which
    // the click below does.
    KGUILink link (nullptr);
    // The multiple-select requests add to what is selected. A plain select of the link would clear
    // the points again.
    display.KguiComponentMultipleSelectRequestHandler (view);
    display.KguiIOMultipleSelectRequestHandler (view->KgetInputPointView (0));
    display.KguiLinkMultipleSelectRequestHandler (&link);
    display.KguiLinkStartEndSelectRequestHandler (&link);
    // Selecting the view carries its four points into the IO selection.
    EXPECT_EQ (4, display.KgetSelectedIOPoints().size());
    world.listener.calls.clear();

    // The point lies away from the module at (20, 20), so the press lands on the display's
    // background.
    KTest::Kclick (display, { 400, 300 });
    EXPECT_TRUE (display.KgetSelectedComponents().isEmpty());
    EXPECT_TRUE (display.KgetSelectedIOPoints().isEmpty());
    EXPECT_TRUE (display.KgetSelectedLinks().isEmpty());
    EXPECT_TRUE (display.KgetMarkedLinks().isEmpty());
    EXPECT_FALSE (view->KisSelected());
    EXPECT_FALSE (view->KgetInputPointView (0)->KisSelected());
    EXPECT_FALSE (link.KisSelected());
    // One notification covers the whole click, although several lists were emptied.
    EXPECT_EQ (juce::StringArray ("selection"), world.listener.calls);
    EXPECT_EQ (nullptr, display.KgetRubberBand().getParentComponent());
}

TEST_F (SelectableDisplay, RubberBandSizeDirectionAndRule)
{
    // Both sides of a band must reach 10 pixels before it selects: from (95, 105) to (105, 96) it
    // is 10 wide but 9 high and takes nothing, while one more pixel of height takes the module.
    struct BandCase
    {
        const char* name;
        juce::Point<int> from, to;
        // With the rule on, a band drawn upward also takes views it merely touches; otherwise a
        // view has to lie wholly inside. The module spans x 100 to 180 and y 100 to 160, so the
        // upward band from (150, 170) to (90, 90) reaches only x 150 and selects it just with the
        // rule on.
        bool touchingRule;
        bool selected;
    };
    // The module lies at (100, 100), 80 x 60; every band starts on the background.
    const BandCase cases[] = {
        { "10 x 9 touching selects nothing", { 95, 105 }, { 105, 96 }, true, false },
        { "10 x 10 touching selects", { 95, 105 }, { 105, 95 }, true, true },
        { "downward around it", { 90, 90 }, { 190, 170 }, true, true },
        { "downward over a part", { 90, 90 }, { 150, 150 }, true, false },
        { "upward over a part, rule on", { 150, 170 }, { 90, 90 }, true, true },
        { "upward over a part, rule off", { 150, 170 }, { 90, 90 }, false, false },
        { "upward around it, rule off", { 190, 170 }, { 90, 90 }, false, true },
        { "leftward downward around it", { 190, 90 }, { 90, 170 }, true, true },
    };

    auto* target = world.add (1, 1, 100, 100);
    // Lies beyond the reach of all the bands, which end at x 190 and y 170 at the furthest.
    auto* outside = world.add (1, 1, 400, 300);
    auto& display = openShown();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        display.KsetRubberBandRule (c.touchingRule);
        world.listener.calls.clear();
        // The selection is not reset between cases. The third case leaves the module selected and
        // the fourth expects it unselected, so a new band has to replace the earlier selection.
        KTest::Kdrag (display, c.from, c.to);
        EXPECT_EQ (c.selected, isSelected (target));
        EXPECT_FALSE (isSelected (outside));
        // A drag gives exactly one notification, also when the band selects nothing.
        EXPECT_EQ (juce::StringArray ("selection"), world.listener.calls);
        if (c.selected)
        {
            EXPECT_EQ (2, display.KgetSelectedIOPoints().size()); // the view's points come along
        }
    }
}

TEST_F (SelectableDisplay, RubberBandFollowsTheFilteredDrag)
{
    world.add (1, 1, 100, 100);
    auto& display = openShown();
    KTest::KmouseDown (display, { 200, 150 });
    // The band is a child of the display only between press and release, so its parent tells
    // whether a band is active.
    ASSERT_EQ (&display, display.KgetRubberBand().getParentComponent());
    KTest::KmouseDrag (display, { 170, 190 });
    // Drags pass through the move filter, which can hold one back. The rectangle is meaningful
    // only once the filter has nothing waiting, hence the message loop is run first.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return ! KMouseMoveEventFilter::KgetInstance()->KisWaiting(); }));
    // Drawn to the left of the press and below it.
    EXPECT_EQ (juce::Parallelogram<float> ({ 200.0f, 150.0f }, { 170.0f, 150.0f }, { 200.0f, 190.0f }), display.KgetRubberBand().getRectangle());
    KTest::KmouseUp (display, { 170, 190 });
    EXPECT_EQ (nullptr, display.KgetRubberBand().getParentComponent());
    // The filter is a shared instance that outlives the display, so the release has to end the
    // registration that the press made.
    EXPECT_EQ (0, KMouseMoveEventFilter::KgetInstance()->KgetNumListeners());
}

TEST_F (SelectableDisplay, SelectToggleAndMultipleSelectRules)
{
    auto* a = world.add (1, 1, 20, 20);
    auto* b = world.add (1, 1, 200, 20);
    auto& display = world.open();
    auto* va = world.viewOf (a);
    auto* vb = world.viewOf (b);

    // The cases build on one another: each starts from the selection that the one before left, so
    // their order matters.
    struct RuleCase
    {
        const char* name;
        std::function<void()> act;
        // Compared with its order. Toggling a off and on again puts it behind b, which gives { vb,
        // va } and not { va, vb }.
        juce::Array<KGUISizableComponent*> selectedAfter;
        // Select and toggle requests notify once when they change the selection. Multiple-select,
        // deselect and removal stay silent even when they change it.
        int notifications;
    };
    const RuleCase cases[] = {
        { "select a", [&] { display.KguiComponentSelectRequestHandler (va); }, { va }, 1 },
        { "multiple-select b joins", [&] { display.KguiComponentMultipleSelectRequestHandler (vb); }, { va, vb }, 0 },
        { "multiple-select b again changes nothing", [&] { display.KguiComponentMultipleSelectRequestHandler (vb); }, { va, vb }, 0 },
        { "select a, already selected, keeps b", [&] { display.KguiComponentSelectRequestHandler (va); }, { va, vb }, 0 },
        { "toggle a deselects it", [&] { display.KguiComponentToggleSelectRequestHandler (va); }, { vb }, 1 },
        { "toggle a selects it again", [&] { display.KguiComponentToggleSelectRequestHandler (va); }, { vb, va }, 1 },
        { "deselect b", [&] { display.KguiComponentDeSelectRequestHandler (vb); }, { va }, 0 },
        { "deselect b again changes nothing", [&] { display.KguiComponentDeSelectRequestHandler (vb); }, { va }, 0 },
        { "select b clears a", [&] { display.KguiComponentSelectRequestHandler (vb); }, { vb }, 1 },
        { "a view's removal forgets it without deselecting", [&] { display.KguiComponentRemovedHandler (vb); }, {}, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        world.listener.calls.clear();
        c.act();
        EXPECT_EQ (c.selectedAfter, display.KgetSelectedComponents());
        // Only the views expected in the list have their flag checked. The reverse does not hold
        // for the last case, where vb leaves the list but keeps its flag.
        for (auto* view : { va, vb })
            if (c.selectedAfter.contains (view))
            {
                EXPECT_TRUE (view->KisSelected());
            }
        EXPECT_EQ (c.notifications, world.listener.calls.size());
    }
    EXPECT_TRUE (vb->KisSelected()); // removal did not touch its flag
    // All requests above carried component views, so none of them may be reported as the wrong
    // kind.
    EXPECT_FALSE (world.log.Kcontains ("Trying to handle non-GUI object"));
}

TEST_F (SelectableDisplay, PointAndLinkSelectionsAndWrongTypes)
{
    auto* a = world.add (2, 1, 20, 20);
    auto& display = world.open();
    auto* view = world.viewOf (a);
    auto* p0 = view->KgetInputPointView (0);
    auto* p1 = view->KgetInputPointView (1);
    KGUILink first (nullptr), second (nullptr);

    display.KguiIOSelectRequestHandler (p0);
    // A toggle adds to the selection instead of replacing it, so p0 stays in front of p1.
    display.KguiIOToggleSelectRequestHandler (p1);
    EXPECT_EQ ((juce::Array<KGUIIO*> { p0, p1 }), display.KgetSelectedIOPoints());
    display.KguiIOToggleSelectRequestHandler (p0);
    EXPECT_EQ ((juce::Array<KGUIIO*> { p1 }), display.KgetSelectedIOPoints());
    EXPECT_FALSE (p0->KisSelected());

    display.KguiLinkSelectRequestHandler (&first); // clears the points
    EXPECT_TRUE (display.KgetSelectedIOPoints().isEmpty());
    display.KguiLinkMultipleSelectRequestHandler (&second);
    EXPECT_EQ ((juce::Array<KGUILink*> { &first, &second }), display.KgetSelectedLinks());

    // Marking a link's ends does not select it; its removal takes it out of both lists.
    display.KguiLinkStartEndSelectRequestHandler (&first);
    // The repeated request must not enter the link twice, as the single entry checked next shows.
    display.KguiLinkStartEndSelectRequestHandler (&first);
    EXPECT_EQ ((juce::Array<KGUILink*> { &first }), display.KgetMarkedLinks());
    // Marked and selected links are separate lists: marking first left both links selected.
    EXPECT_EQ (2, display.KgetSelectedLinks().size());
    display.KguiLinkRemovedHandler (&first);
    EXPECT_TRUE (display.KgetMarkedLinks().isEmpty());
    EXPECT_EQ ((juce::Array<KGUILink*> { &second }), display.KgetSelectedLinks());

    // A request with an object of the wrong kind: logged by name, or ignored for the plain
    // select requests.
    display.KguiComponentSelectRequestHandler (p0);
    display.KguiLinkSelectRequestHandler (view);
    // A wrong object also has to leave the present selection alone. A valid select of another link
    // would have replaced it, but here second stays selected.
    EXPECT_EQ ((juce::Array<KGUILink*> { &second }), display.KgetSelectedLinks());
    EXPECT_FALSE (world.log.Kcontains ("non-GUI"));
    display.KguiComponentToggleSelectRequestHandler (p0);
    display.KguiIOMultipleSelectRequestHandler (view);
    EXPECT_TRUE (world.log.Kcontains ("KBaseEditor::KguiComponentToggleSelectRequestHandler: Trying to handle non-GUI object. Skipped!"));
    EXPECT_TRUE (world.log.Kcontains ("KBaseEditor::KguiIOMultipleSelectRequestHandler: Trying to handle non-GUI object. Skipped!"));
    // The link selection still holds the address of second, a local of this test, so it is emptied
    // before the link goes out of scope.
    display.KclearAllSelection();
}

TEST_F (SelectableDisplay, SwipeDirections)
{
    // A swipe needs at least 50 pixels along one axis: (49, 0) and (-49, 49) give none, (50, 50)
    // gives one. The longer axis decides the direction, and a tie goes to the vertical, so (50,
    // 50) counts as downward. The codes are 0 for up, 1 for down, 2 for left and 3 for right.
    struct SwipeCase
    {
        juce::Point<int> offset;
        const char* expected; // empty: no swipe
    };
    const SwipeCase cases[] = {
        { { 49, 0 }, "" }, { { -49, 49 }, "" }, { { 60, 10 }, "swipe 3" }, { { -60, 10 }, "swipe 2" },
        { { 10, 60 }, "swipe 1" }, { { 0, -60 }, "swipe 0" }, { { 50, 50 }, "swipe 1" },
    };
    // Placed far from the drags, which start at (200, 150), so that they begin on the background.
    world.add (1, 1, 500, 300);
    auto& display = openShown();
    display.KsetSwipeMode (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offset.toString());
        world.listener.calls.clear();
        KTest::Kdrag (display, { 200, 150 }, juce::Point<int> (200, 150) + c.offset);
        // Joining the calls also catches surplus ones: a second swipe or a selection notification
        // would change the text, and no call at all gives the empty one.
        EXPECT_EQ (juce::String (c.expected), world.listener.calls.joinIntoString (","));
        EXPECT_EQ (nullptr, display.KgetRubberBand().getParentComponent()); // no band in swipe mode
    }
}

TEST_F (SelectableDisplay, CtrlWheelGivesZoomStepsAndZoomScales)
{
    auto& display = openShown();
    KTest::KmouseWheel (display, { 100, 100 }, 0.2f, juce::ModifierKeys::ctrlModifier);
    KTest::KmouseWheel (display, { 100, 100 }, -0.2f, juce::ModifierKeys::ctrlModifier);
    KTest::KmouseWheel (display, { 100, 100 }, 0.2f);
    KTest::KmouseWheel (display, { 100, 100 }, 0.2f, juce::ModifierKeys::ctrlModifier, true);
    // Only the first two of the four wheel events get through. The wheel's 0.2 arrives as a step
    // of 0.01 with its sign kept; the event without ctrl and the one with the extra true argument
    // give nothing.
    EXPECT_EQ (juce::StringArray ({ "zoom 0.01", "zoom -0.01" }), world.listener.calls);

    display.KsetZoomScale (1.5f);
    EXPECT_TRUE (display.getTransform() == juce::AffineTransform::scale (1.5f));
    display.KsetZoomScale (1.0f);
}

TEST_F (SelectableDisplay, ShowLinksOffIgnoresLinkViews)
{
    auto& display = world.open();
    KGUILink link (nullptr);
    display.KsetShowLinks (false);
    display.KaddChild (&link);
    EXPECT_EQ (nullptr, link.getParentComponent());
    // The refused link must not keep the display as a listener either, or it would go on reporting
    // to a display that does not show it.
    EXPECT_EQ (0, link.KgetNumGUIComponentListeners());

    display.KsetShowLinks (true);
    display.KaddChild (&link);
    EXPECT_EQ (&display, link.getParentComponent());
    EXPECT_EQ (1, link.KgetNumGUIComponentListeners());
    EXPECT_EQ (0, display.KgetNumChildren()); // a link is never a container child
    // Removal undoes both halves of the adding, the parent and the listener, while the local link
    // still exists.
    display.KremoveChild (&link);
    EXPECT_EQ (nullptr, link.getParentComponent());
    EXPECT_EQ (0, link.KgetNumGUIComponentListeners());

    // A point view on its own is neither a component view nor a link, so the display logs the
    // request and skips it.
    KGUIIO point (nullptr);
    display.KaddChild (&point);
    EXPECT_TRUE (world.log.Kcontains ("KBaseEditor::KaddChild: Invalid GUI component type to add! Skipped!"));
}

TEST_F (SelectableDisplay, FollowsTheContainerAndPassesTheDisplayMode)
{
    auto* a = world.add (1, 1, 20, 20);
    auto& display = world.open();
    // Both settings are made after the display is open, so they have to reach views that already
    // exist.
    display.KsetEditable (false);
    display.KsetDisplayMode (1);
    EXPECT_EQ (1, world.viewOf (a)->KgetDisplayMode());
    EXPECT_FALSE (world.viewOf (a)->KisEditable());

    // A child added later gets its view in the display's mode.
    auto* b = world.add (2, 2, 200, 20);
    auto* vb = world.viewOf (b);
    ASSERT_NE (nullptr, vb);
    EXPECT_EQ (1, vb->KgetDisplayMode());
    EXPECT_EQ (&display, vb->getParentComponent());
    EXPECT_EQ (2, vb->KgetNumInputPointViews());

    // A removed child's view leaves the selection and the display.
    display.KguiComponentSelectRequestHandler (vb);
    // Selecting vb also selected its points, so the removal has to clear the view and the points
    // from their two lists.
    world.schematic.KremoveChild (b);
    EXPECT_EQ (nullptr, world.viewOf (b));
    EXPECT_TRUE (display.KgetSelectedComponents().isEmpty());
    EXPECT_TRUE (display.KgetSelectedIOPoints().isEmpty());
    EXPECT_EQ (1, world.countViews());

    // The display has no size of its own here: it takes the container's new size at once.
    world.schematic.KsetContainerSize (500, 300);
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 500, 300), display.getBounds());

    // This works on the model as well as on the views: the schematic has no children left
    // afterwards.
    display.KremoveAllChildComponents();
    EXPECT_EQ (0, world.countViews());
    EXPECT_EQ (0, world.schematic.KgetNumChildren());
}

TEST_F (SelectableDisplay, UndoClearsTheSelectionAndSelectsWhatComesBack)
{
    auto* a = world.add (1, 1, 20, 20);
    auto* b = world.add (1, 1, 200, 20);
    auto& display = world.open();
    // Empties the undo buffer after the setup, so that the undo below has only the grouped removal
    // to take back.
    world.schematic.KclearUndoBuffer();

    // True opens the undo group and false closes it; what happens in between is undone as one
    // action.
    display.KguiUndoGroupRequestHandler (true);
    world.schematic.KremoveChild (b);
    display.KguiUndoGroupRequestHandler (false);
    display.KguiComponentSelectRequestHandler (world.viewOf (a));
    ASSERT_TRUE (isSelected (a));

    // The undo first drops the selection of a, then selects the view it puts back for b. Selecting
    // on add is switched on only for the undo and has to be off afterwards.
    world.schematic.KundoLastAction();
    EXPECT_FALSE (isSelected (a));
    EXPECT_TRUE (isSelected (b)); // the view the undo put back
    EXPECT_FALSE (display.KisSelectOnAdd());

    // An ordinary addition after the undo gets a view but stays unselected, which would fail if
    // selecting on add were still on.
    auto* later = world.add (1, 1, 400, 20);
    EXPECT_NE (nullptr, world.viewOf (later));
    EXPECT_FALSE (isSelected (later));
}

TEST_F (SelectableDisplay, UndoInAnEditorSelectsTheLinksItPutsBack)
{
    auto* a = world.add (1, 1, 20, 20);
    auto* b = world.add (1, 1, 300, 20);
    ASSERT_TRUE (world.link (a, 0, b, 0));
    auto& display = world.open (true);
    world.schematic.KclearUndoBuffer();

    display.KguiUndoGroupRequestHandler (true);
    world.schematic.KremoveChild (b);
    display.KguiUndoGroupRequestHandler (false);
    // Removing b takes the link with it, so the source point of a, which stays in the schematic,
    // must have let go of it.
    EXPECT_TRUE (world.viewOf (a)->KgetOutputPointView (0)->KgetOutputLinks().empty());

    world.schematic.KundoLastAction();
    auto* source = world.viewOf (a)->KgetOutputPointView (0);
    // Fatal on a mismatch, because front() below needs a list that is not empty.
    ASSERT_EQ (1u, source->KgetOutputLinks().size());
    auto* link = source->KgetOutputLinks().front();
    EXPECT_EQ (&display, link->getParentComponent());
    EXPECT_TRUE (display.KgetSelectedLinks().contains (link));
    EXPECT_TRUE (isSelected (b));
    // The module a was never removed, so it stays unselected although the returned link starts at
    // it.
    EXPECT_FALSE (isSelected (a));
}

TEST_F (SelectableDisplay, DestroyedDisplayLeavesContainerAndFilter)
{
    world.add (1, 1, 20, 20);
    auto& display = openShown();
    // Counted while the display is open. The later checks expect one less, so other listeners of
    // the schematic do not matter.
    const int containerListeners = world.schematic.KgetContainerListeners().Ksize();
    const int removalListeners = world.schematic.KgetRemovalListeners().Ksize();
    // The press starts a band and registers the display with the move filter, so the display is
    // destroyed in the middle of a drag.
    KTest::KmouseDown (display, { 300, 300 });
    EXPECT_EQ (1, KMouseMoveEventFilter::KgetInstance()->KgetNumListeners());

    // The desktop wrapper goes first, because it refers to the display that the next line
    // destroys.
    shown.reset();
    world.display.reset();
    EXPECT_EQ (containerListeners - 1, world.schematic.KgetContainerListeners().Ksize());
    EXPECT_EQ (removalListeners - 1, world.schematic.KgetRemovalListeners().Ksize());
    EXPECT_EQ (0, KMouseMoveEventFilter::KgetInstance()->KgetNumListeners());

    // The button is still held for the framework: it is released over another window, so
    // that the next press starts afresh.
    juce::Component elsewhere;
    elsewhere.setSize (20, 20);
    KTest::KOnDesktop other { elsewhere };
    KTest::KmouseUp (elsewhere, { 5, 5 });
}

TEST_F (SelectableDisplay, PlainDisplayHasNoMenuAndLogsUnknownActions)
{
    auto& display = world.open();
    juce::PopupMenu menu;
    EXPECT_FALSE (display.KaddDisplayPopupMenuItems (menu));
    // JUCE reports 0 when a menu is dismissed without a choice, so that ID passes without a
    // message while an unknown one is logged.
    display.KperformDisplayPopupAction (0);
    EXPECT_FALSE (world.log.Kcontains ("KperformDisplayPopupAction"));
    display.KperformDisplayPopupAction (17);
    EXPECT_TRUE (world.log.Kcontains ("KGUIComponent->KperformDisplayPopupAction : Invalid Popup menu action ID=17"));
}

TEST_F (SelectableDisplay, EditorShowsTheModelsLinksAndAPlainDisplayDoesNot)
{
    auto* a = world.add (1, 2, 20, 20);
    auto* b = world.add (2, 1, 300, 120);
    // The two links cross, output 0 to input 1 and output 1 to input 0, so a view attached to the
    // wrong point index would be noticed.
    ASSERT_TRUE (world.link (a, 0, b, 1));
    ASSERT_TRUE (world.link (a, 1, b, 0));

    for (const bool asEditor : { false, true })
    {
        SCOPED_TRACE (asEditor ? "editor" : "plain display");
        // The log keeps its lines across both passes, so each pass compares only the increase.
        const int warningsBefore = world.log.KcountLines ("KSelectableDisplay::KinstantiateContainerGUIComponent: Cannot re-connect some links!");
        auto& display = world.open (asEditor);
        auto* source = world.viewOf (a)->KgetOutputPointView (0);
        auto* destination = world.viewOf (b)->KgetInputPointView (1);
        ASSERT_EQ (1u, source->KgetOutputLinks().size());
        auto* link = source->KgetOutputLinks().front();
        // The source point holds a link view in both passes, but only the editor takes it in as a
        // child and connects its far end.
        EXPECT_EQ (asEditor ? &display : nullptr, link->getParentComponent());
        EXPECT_EQ (asEditor ? link : nullptr, destination->KgetInputLink()); // attached at both ends
        if (asEditor)
        {
            // Routed from the source point to the destination point once both were known.
            int left = 0, top = 0;
            ASSERT_TRUE (world.viewOf (b)->KgetInputPointContainerPosition (1, left, top));
            // Integer division drops the remainder, so the expected end lies on a grid of 10: a
            // position of 347 becomes 340.
            EXPECT_EQ (juce::Point<int> (left, top) / 10 * 10, link->KgetRoute().end);
            EXPECT_NE (0, link->KgetRoute().routeType);
        }
        // Only an editor shows links: a plain display cannot attach them and says so once.
        EXPECT_EQ (asEditor ? 0 : 1,
                   world.log.KcountLines ("KSelectableDisplay::KinstantiateContainerGUIComponent: Cannot re-connect some links!") - warningsBefore);
        if (asEditor)
        {
            // Selecting the link through the display counts for the editor.
            display.KguiLinkSelectRequestHandler (link);
            // A cast to a reference throws when the object is of another type, so it is made only
            // for the editor.
            EXPECT_EQ (1, dynamic_cast<KBaseEditor&> (display).KgetNumSelectedLinks());
            EXPECT_TRUE (link->KisSelected());
        }
    }
}

TEST_F (SelectableDisplay, SnapshotOfSchematicWithARubberBand)
{
    std::vector<KDisplayTest::DisplayModule*> modules;
    const juce::Point<int> places[] = { { 40, 40 }, { 200, 60 }, { 360, 40 }, { 200, 220 }, { 480, 200 } };
    for (const auto& place : places)
        modules.push_back (world.add (2, 2, place.x, place.y));
    ASSERT_TRUE (world.link (modules[0], 0, modules[1], 0));
    ASSERT_TRUE (world.link (modules[0], 1, modules[3], 1));
    ASSERT_TRUE (world.link (modules[1], 0, modules[2], 1));
    ASSERT_TRUE (world.link (modules[3], 0, modules[4], 0));
    ASSERT_TRUE (world.link (modules[2], 1, modules[4], 1));

    auto& display = openShown (true);
    display.KsetTiledBackground (true, true);
    // Selected beforehand, so the band starts with a selection in place and has to end with this
    // module selected all the same.
    display.KguiComponentSelectRequestHandler (world.viewOf (modules[1]));
    KTest::KmouseDown (display, { 20, 20 });
    KTest::KmouseDrag (display, { 300, 180 });
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return ! KMouseMoveEventFilter::KgetInstance()->KisWaiting(); }));
    // Taken with the button still down, because the release removes the band from the display.
    EXPECT_TRUE (KTest::KwriteSnapshot (display, "selectable-display-band").existsAsFile());
    KTest::KmouseUp (display, { 300, 180 });
    // The band took in the first two modules whole.
    EXPECT_TRUE (isSelected (modules[0]));
    EXPECT_TRUE (isSelected (modules[1]));
    // The third module starts at x 360, to the right of the band's edge at x 300.
    EXPECT_FALSE (isSelected (modules[2]));
}

// Zoomed out, the canvas shows every line of its grid where the zoom puts it: the tile's
// one-pixel lines fell between the pixels that the scaled drawing samples, so only about every
// fifth line showed, dotted, and the canvas looked as if the grid of before the zoom had stayed
// behind. Along a row clear of the grid's rows, a line stands in each stretch of the zoomed
// tile's width.
TEST_F (SelectableDisplay, ZoomedOutTheCanvasShowsEveryLineOfItsGrid)
{
    auto& display = world.open (true);
    display.KsetTiledBackground (true, true);
    // The snapshot is taken of this parent, because a component's own transform takes effect only
    // when its parent draws it.
    juce::Component host;
    host.setSize (640, 400);
    host.addAndMakeVisible (display);

    struct Case
    {
        float scale;
        // Rounded to whole pixels: 32 times 0.6 is 19.2, giving 19, and 32 times 0.3 is 9.6,
        // giving 10.
        int period; // the tile's 32 pixels, zoomed
    };
    for (const auto& c : { Case { 1.0f, 32 }, Case { 0.6f, 19 }, Case { 0.3f, 10 } })
    {
        SCOPED_TRACE (c.scale);
        display.setTransform (juce::AffineTransform::scale (c.scale));
        const auto picture = host.createComponentSnapshot (host.getLocalBounds());
        // The ground's colour in the middle of the first tile, the row a third of the way down.
        const int row = c.period / 3;
        const auto ground = picture.getPixelAt (c.period / 2, row);
        int lines = 0;
        // Eight tiles wide, which is 256, 152 and 80 pixels for the three scales, so eight lines
        // are expected each time.
        const int stretch = 8 * c.period;
        // Counts each column that is darker than the ground by more than 0.05. A line two pixels
        // wide would count twice, so the check fails for smeared lines as well as for missing
        // ones.
        for (int x = 0; x < stretch; ++x)
            lines += picture.getPixelAt (x, row).getBrightness() < ground.getBrightness() - 0.05f ? 1 : 0;
        EXPECT_EQ (8, lines) << "lines in " << stretch << " pixels";
    }
    display.setTransform ({});
    // The world owns the display and the host is local, so the display is taken out before the
    // host goes.
    host.removeChildComponent (&display);
}
