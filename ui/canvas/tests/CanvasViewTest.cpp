/*
 * Checks the basic sizable canvas view: how it takes bounds and colours from its model, and how it
 * turns mouse gestures, menu actions and handle drags into requests. The requests go to its
 * listeners, here a recording display that only notes them, so the tests play the display's part
 * themselves and call KstartDrag, KsetComponentSizeAndPosition and KendDrag in that order. Bounds
 * flow both ways: from the model into the view and, when the view is resized or enlarged to its
 * minimum, back into the model.
 */
#include "model/KNamedComponent.h"
#include "model/KObjectPropertyList.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/canvas/tests/KRecordingViewListener.h"
#include "ui/editors/KBaseEditor.h"

#include <gtest/gtest.h>

namespace
{
    /** An editor's display: the views' handles become its children. */
    class CanvasTestEditor : public KBaseEditor
    {
    public:
        CanvasTestEditor() { setSize (200, 160); }
    };

    /** A plain display that is no editor. */
    class CanvasTestDisplay : public KComponent,
                              public juce::Component
    {
    public:
        CanvasTestDisplay() { setSize (200, 160); }
    };

    /** A view with a menu of the shared edit items, recording the actions it receives. */
    class MenuTestView : public KGUISizableComponent
    {
    public:
        MenuTestView (KComponent* model, juce::StringArray& sharedLog, bool offersMenu)
            : KGUISizableComponent (model), log (sharedLog), menu (offersMenu) {}

        bool KfillPopupMenu (juce::PopupMenu& popup) override
        {
            if (! menu)
                return false;
            // 44 is not one of the shared items, so KaddSharedPopupItem adds nothing for it and
            // the menu checked below ends at 43.
            for (const int item : { KGUIComponent::kPopupDelete, KGUIComponent::kPopupCopy, KGUIComponent::kPopupMoveToTop,
                                    KGUIComponent::kPopupMoveToBack, 44 })
                KaddSharedPopupItem (popup, item);
            return true;
        }

        // The ID is recorded first and then offered to the shared edit actions. Only an ID they do
        // not handle goes on to the base class, which logs it as invalid unless it is 0, the
        // result of a dismissed menu.
        void KperformPopupAction (int actionID) override
        {
            log.add ("popupAction " + juce::String (actionID));
            if (! KperformSharedPopupAction (actionID))
                KGUISizableComponent::KperformPopupAction (actionID);
        }

    private:
        juce::StringArray& log;
        bool menu;
    };

    std::unique_ptr<KNamedComponent> makeCanvasModel (int x, int y, int w, int h)
    {
        auto model = std::make_unique<KNamedComponent>();
        model->KsetComponentSizeAndPosition (x, y, w, h);
        return model;
    }

    class CanvasView : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture logs { 4 };
        KTest::KRecordingViewListener display;

        /** A view of the model as a child of the parent component, registered with the display. */
        template <typename View = KGUISizableComponent, typename... Extra>
        std::unique_ptr<View> makeView (KComponent* model, juce::Component& parent, KBaseObject* parentObject, Extra&&... extra)
        {
            auto view = std::make_unique<View> (model, std::forward<Extra> (extra)...);
            view->KsetParent (parentObject);
            view->KobjectInitialize();
            view->setName ("v1");
            view->KaddGUIComponentListener (&display);
            parent.addAndMakeVisible (view.get());
            view->KsetDisplayMode (0, true);
            view->KaddToDisplay();
            return view;
        }
    };
}

// Having no model from the start is a valid state: the view falls back to 10 by 10 at the origin,
// answers its getters quietly and refuses to set a property. A view that loses its model later is
// different; its getters return 0 and write to the log.
TEST_F (CanvasView, ViewWithoutModelIsTenByTenAndSilent)
{
    KGUISizableComponent view (nullptr);
    view.KobjectInitialize();
    view.KaddToDisplay();

    EXPECT_EQ (juce::Rectangle<int> (0, 0, 10, 10), view.getBounds());
    EXPECT_EQ (0, view.KgetComponentX());
    EXPECT_EQ (0, view.KgetComponentY());
    EXPECT_EQ (10, view.KgetComponentWidth());
    EXPECT_EQ (10, view.KgetComponentHeight());
    EXPECT_EQ (9999999, view.KgetGUIObjectID());

    KObjectPropertyList properties;
    EXPECT_TRUE (view.KgetPropertyData (properties, true, true));
    EXPECT_FALSE (view.KsetPropertyData (3, 10));

    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    for (int py = 0; py < image.getHeight(); ++py)
        for (int px = 0; px < image.getWidth(); ++px)
            ASSERT_EQ (0, image.getPixelAt (px, py).getAlpha()) << px << "," << py;

    EXPECT_FALSE (logs.Kcontains ("Null data model"));
}

// The minimum in force is the larger of 10 and the value set, taken for width and height apart.
// With a minimum of 100 by 50 a model of 60 by 60 becomes 100 by 60, as only its width falls
// short. The result must reach the model too, or view and model would disagree.
TEST_F (CanvasView, ModelBelowTheMinimumIsEnlargedAndWrittenBack)
{
    struct Case
    {
        const char* name;
        int minimumWidth, minimumHeight; // 0: the view's own minimum
        int modelWidth, modelHeight;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        { "too narrow", 0, 0, 5, 30, 10, 30 },
        { "too low", 0, 0, 40, 2, 40, 10 },
        { "a subclass's minimum", 100, 50, 60, 60, 100, 60 },
        { "a minimum below 10 is raised", 4, 4, 6, 6, 10, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto model = makeCanvasModel (20, 30, c.modelWidth, c.modelHeight);
        KGUISizableComponent view (model.get());
        if (c.minimumWidth != 0)
            view.KsetMinimumSize (c.minimumWidth, c.minimumHeight);
        view.KobjectInitialize();
        view.KaddToDisplay();

        EXPECT_EQ (juce::Rectangle<int> (20, 30, c.expectedWidth, c.expectedHeight), view.getBounds());
        EXPECT_EQ (c.expectedWidth, model->KgetWidth());
        EXPECT_EQ (c.expectedHeight, model->KgetHeight());

        // The model shrinks again behind the view's back: the next read writes the minimum back.
        model->KsetComponentSizeAndPosition (20, 30, 1, 1);
        view.KobtainDataFromModel();
        // 1 by 1 is below each minimum used here, so the model now holds exactly the minimum: 100
        // by 50 in the third case, 10 by 10 in the others.
        EXPECT_EQ (juce::jmax (10, c.minimumWidth), model->KgetWidth());
        EXPECT_EQ (juce::jmax (10, c.minimumHeight), model->KgetHeight());
    }
}

// One name is stored for all three colours, and an unknown name gives each its own default. Case
// and surrounding blanks do not matter for a table colour such as Red, but the special transparent
// spellings must match exactly. Those give 0x00000000, even transparentWhite, whose JUCE constant
// is 0x00FFFFFF.
TEST_F (CanvasView, ColourNamesGiveTransparentTableColoursOrTheDefault)
{
    struct Case
    {
        const char* name;
        juce::uint32 component, border, text;
    };
    const Case cases[] = {
        { "", 0x00000000, 0x00000000, 0x00000000 },
        { "transparent", 0x00000000, 0x00000000, 0x00000000 },
        { "transparentBlack", 0x00000000, 0x00000000, 0x00000000 },
        { "transparentWhite", 0x00000000, 0x00000000, 0x00000000 },
        { "Red", 0xFFFF0000, 0xFFFF0000, 0xFFFF0000 },
        { "  rED ", 0xFFFF0000, 0xFFFF0000, 0xFFFF0000 },
        // Not one of the three special spellings: looked up like any name, and the framework
        // knows no such colour, so each takes its default.
        { "TransparentBlack", 0xFF000000, 0xFF2F4F4F, 0xFFFFFFFF },
        { "DEFAULT", 0xFF000000, 0xFF2F4F4F, 0xFFFFFFFF },
        { "White", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF },
        { "no such colour", 0xFF000000, 0xFF2F4F4F, 0xFFFFFFFF },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.name + "\"");
        auto model = makeCanvasModel (0, 0, 40, 40);
        ASSERT_TRUE (model->KsetPropertyData (7, juce::String (c.name)));
        ASSERT_TRUE (model->KsetPropertyData (8, juce::String (c.name)));
        ASSERT_TRUE (model->KsetPropertyData (9, juce::String (c.name)));

        KGUISizableComponent view (model.get());
        view.KobjectInitialize();
        EXPECT_EQ (c.component, view.KgetComponentColour().getARGB());
        EXPECT_EQ (c.border, view.KgetBorderColour().getARGB());
        EXPECT_EQ (c.text, view.KgetTextColour().getARGB());
    }
}

// A left press sends dragStart even when the mouse stays still, and the release sends dragEnd, so
// the display sees the two in pairs. The drag from (10, 10) to (13, 17) adds a move by 3 and 7. A
// right drag gives the same calls as a right click, with no move.
TEST_F (CanvasView, MouseGesturesBecomeRequests)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::Component&)> gesture;
        const char* expected;
    };
    const auto ctrlLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const Case cases[] = {
        { "left click", [] (juce::Component& v) { KTest::Kclick (v, { 10, 10 }); }, "select v1, dragStart, dragEnd" },
        { "ctrl and left click", [ctrlLeft] (juce::Component& v) { KTest::Kclick (v, { 10, 10 }, ctrlLeft); }, "toggle v1, dragStart, dragEnd" },
        { "middle click", [] (juce::Component& v) { KTest::Kclick (v, { 10, 10 }, juce::ModifierKeys::middleButtonModifier); }, "" },
        // The popup takes the release: the selection ends at the press, so that the
        // inspector shows what is drawn selected while the menu is open.
        { "right click without a menu", [] (juce::Component& v) { KTest::Kclick (v, { 10, 10 }, juce::ModifierKeys::rightButtonModifier); },
          "select v1, selectionChangeEnd" },
        { "left drag", [] (juce::Component& v) { KTest::Kdrag (v, { 10, 10 }, { 13, 17 }, 1); }, "select v1, dragStart, move 3 7 0 0, dragEnd" },
        { "right drag", [] (juce::Component& v) { KTest::Kdrag (v, { 10, 10 }, { 13, 17 }, 1, juce::ModifierKeys::rightButtonModifier); },
          "select v1, selectionChangeEnd" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CanvasTestDisplay parent;
        KTest::KOnDesktop shown (parent);
        auto model = makeCanvasModel (20, 20, 60, 40);
        auto view = makeView (model.get(), parent, &parent);
        display.calls.clear();

        c.gesture (*view);
        EXPECT_EQ (juce::String (c.expected), display.joined());
    }
}

TEST_F (CanvasView, DoubleClickAsksToOpenTheView)
{
    CanvasTestDisplay parent;
    KTest::KOnDesktop shown (parent);
    auto model = makeCanvasModel (20, 20, 60, 40);
    auto view = makeView (model.get(), parent, &parent);
    display.calls.clear();

    KTest::KdoubleClick (*view, { 10, 10 });
    EXPECT_TRUE (display.calls.contains ("doubleClick v1")) << display.joined();
}

TEST_F (CanvasView, PopupMenuResultReachesOnlyALivingView)
{
    CanvasTestDisplay parent;
    KTest::KOnDesktop shown (parent);
    auto model = makeCanvasModel (20, 20, 60, 40);
    juce::StringArray actions;

    // Dismissed while the view lives: action 0, which the base ignores silently.
    auto view = makeView<MenuTestView> (model.get(), parent, &parent, actions, true);
    KTest::Kclick (*view, { 10, 10 }, juce::ModifierKeys::rightButtonModifier);
    // The comma expression dismisses the menus and yields true, so this wait ends at its first
    // check. The menu's result comes later through the message loop, hence the second wait for the
    // recorded action.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(), true; }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return actions.size() == 1; }));
    EXPECT_EQ ("popupAction 0", actions[0]);
    EXPECT_FALSE (logs.Kcontains ("Invalid Popup menu action"));
    // The calls were not cleared after the setup, so this also shows that building the view sends
    // the display nothing.
    EXPECT_EQ ("select v1, selectionChangeEnd", display.joined());

    // An unknown ID reaches the base, which logs it.
    view->KperformPopupAction (77);
    EXPECT_TRUE (logs.Kcontains ("KGUIComponent->KperformPopupAction : Invalid Popup menu action ID=77"));

    // The view is deleted while its menu is open: the late result is dropped.
    actions.clear();
    KTest::Kclick (*view, { 10, 10 }, juce::ModifierKeys::rightButtonModifier);
    // The view goes before the menu is dismissed, so the menu closes when the receiver of its
    // result no longer exists.
    view.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // The condition never holds, so the loop runs for its full limit and a late result has time to
    // arrive.
    KTest::KpumpMessagesUntil ([] { return false; }, 200);
    EXPECT_TRUE (actions.isEmpty());
}

TEST_F (CanvasView, SharedEditItemsBecomeDisplayRequests)
{
    CanvasTestDisplay parent;
    auto model = makeCanvasModel (20, 20, 60, 40);
    juce::StringArray actions;
    auto view = makeView<MenuTestView> (model.get(), parent, &parent, actions, true);

    juce::PopupMenu menu;
    ASSERT_TRUE (view->KfillPopupMenu (menu));
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ ("40 Delete, 41 Copy, 42 Move to Top, 43 Move to Back", items.joinIntoString (", "));

    struct Case
    {
        int actionID;
        const char* request;
        const char* log;
    };
    const Case cases[] = {
        { 40, "delete", nullptr },
        { 41, "copy", nullptr },
        { 42, "toFront", nullptr },
        { 43, "toBack", nullptr },
        { 44, "", "KGUIComponent->KperformPopupAction : Invalid Popup menu action ID=44" },
        { 39, "", "KGUIComponent->KperformPopupAction : Invalid Popup menu action ID=39" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.actionID);
        display.calls.clear();
        // The capture gathers lines from all cases. A valid ID is therefore checked by an
        // unchanged count, and an invalid one by its own line, which contains the ID and so cannot
        // be mistaken for another case's.
        const int invalidBefore = logs.KcountLines ("Invalid Popup menu action");
        view->KperformPopupAction (c.actionID);
        EXPECT_EQ (juce::String (c.request), display.joined());
        if (c.log != nullptr)
            EXPECT_EQ (1, logs.KcountLines (c.log));
        else
            EXPECT_EQ (invalidBefore, logs.KcountLines ("Invalid Popup menu action"));
    }
}

// Selecting a view inside an editor creates four 8 by 8 handles within its corners, in the order
// top left, top right, bottom left, bottom right. The view at (40, 30) sized 60 by 50 ends at 100
// and 80, hence 100 - 8 = 92 and 80 - 8 = 72.
TEST_F (CanvasView, CornerHandlesResizeThroughTheDisplay)
{
    CanvasTestEditor editor;
    KTest::KOnDesktop shown (editor);
    auto model = makeCanvasModel (40, 30, 60, 50);
    auto view = makeView (model.get(), editor, &editor);

    view->KsetSelected (true);
    ASSERT_NE (nullptr, view->KgetThumb (0));
    const juce::Point<int> expectedCorners[4] { { 40, 30 }, { 92, 30 }, { 40, 72 }, { 92, 72 } };
    for (int corner = 0; corner < 4; ++corner)
    {
        SCOPED_TRACE (corner);
        auto* thumb = view->KgetThumb (corner);
        ASSERT_NE (nullptr, thumb);
        EXPECT_EQ (&editor, thumb->getParentComponent());
        EXPECT_EQ (juce::Rectangle<int> (expectedCorners[corner].x, expectedCorners[corner].y, 8, 8), thumb->getBounds());
    }
    EXPECT_EQ (juce::MouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor), view->getMouseCursor());

    // The top-left handle dragged by (+5, +7).
    display.calls.clear();
    // The mouse moves by 7 - 2 = 5 and 9 - 2 = 7. At the top left the position follows it and the
    // size shrinks by the same amount, so the opposite corner stays in place. The recording
    // display only notes the request, so the view has not changed yet.
    KTest::Kdrag (*view->KgetThumb (0), { 2, 2 }, { 7, 9 }, 1);
    EXPECT_EQ ("dragStart, move 5 7 -5 -7, dragEnd", display.joined());

    // The display passes the deltas on unchanged.
    view->KstartDrag();
    EXPECT_FALSE (view->KgetThumb (0)->isVisible());
    // With true the deltas count from the bounds at KstartDrag: x 40 + 5, y 30 + 7, width 60 - 5,
    // height 50 - 7. The right and bottom edges stay at 100 and 80.
    view->KsetComponentSizeAndPosition (5, 7, -5, -7, true);
    EXPECT_EQ (juce::Rectangle<int> (45, 37, 55, 43), view->getBounds());
    view->KendDrag();
    EXPECT_EQ (juce::Rectangle<int> (45, 37, 55, 43), juce::Rectangle<int> (model->KgetX(), model->KgetY(), model->KgetWidth(), model->KgetHeight()));
    EXPECT_TRUE (model->KisModified());
    EXPECT_TRUE (view->KgetThumb (0)->isVisible());
    EXPECT_EQ (juce::Rectangle<int> (45, 37, 8, 8), view->KgetThumb (0)->getBounds());

    view->KsetSelected (false);
    EXPECT_EQ (nullptr, view->KgetThumb (0));
    // The one child left is the view itself; ending the selection has removed the handles from the
    // editor.
    EXPECT_EQ (0, editor.getNumChildComponents() - 1);
}

// The handles need an editor as the parent. Under another display the view is still selected and
// changes its cursor, but no handle is created and the view stays the only child.
TEST_F (CanvasView, SelectedOutsideAnEditorHasNoHandles)
{
    CanvasTestDisplay parent;
    auto model = makeCanvasModel (40, 30, 60, 50);
    auto view = makeView (model.get(), parent, &parent);

    view->KsetSelected (true);
    EXPECT_TRUE (view->KisSelected());
    EXPECT_EQ (nullptr, view->KgetThumb (0));
    EXPECT_EQ (juce::MouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor), view->getMouseCursor());
    EXPECT_EQ (1, parent.getNumChildComponents());
}

// Kinds 0 to 3 are the corners in the order of the handles; actions 0, 1 and 2 are start, end and
// drag. A left corner changes x and width in opposite directions, a right one only the width, and
// top and bottom do the same with y and height. A kind or action out of range is logged and sends
// nothing.
TEST_F (CanvasView, ThumbActionsByKind)
{
    struct Case
    {
        int kind, action;
        const char* expected;
        const char* log;
    };
    const Case cases[] = {
        { 0, 2, "move 5 7 -5 -7", nullptr },
        { 1, 2, "move 0 7 5 -7", nullptr },
        { 2, 2, "move 5 0 -5 7", nullptr },
        { 3, 2, "move 0 0 5 7", nullptr },
        { 0, 0, "dragStart", nullptr },
        { 0, 1, "dragEnd", nullptr },
        { 4, 2, "", "KGUISizableComponent->KperformThumbAction : Invalid Thumb type:4" },
        { 0, 3, "", "KGUISizableComponent->KperformThumbAction : Invalid Thumb action:3" },
    };

    auto model = makeCanvasModel (0, 0, 40, 40);
    CanvasTestDisplay parent;
    auto view = makeView (model.get(), parent, &parent);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + "/" + juce::String (c.action));
        display.calls.clear();
        // Fractions are cut toward zero.
        view->KperformThumbAction (c.kind, c.action, 5.9, 7.2, -1);
        EXPECT_EQ (juce::String (c.expected), display.joined());
        if (c.log != nullptr)
        {
            EXPECT_TRUE (logs.Kcontains (c.log));
        }
    }
}

TEST_F (CanvasView, ResizeFromTheDragStartAppliesOnlyTheMinimum)
{
    auto model = makeCanvasModel (10, 10, 50, 40);
    CanvasTestDisplay parent;
    auto view = makeView (model.get(), parent, &parent);
    view->KsetMaximumSize (60, 60);
    view->KstartDrag();

    // With false, growth past the maximum of 60 leaves both position and size as they were.
    view->KsetComponentSizeAndPosition (100, 100, 100, 100, false);
    EXPECT_EQ (juce::Rectangle<int> (10, 10, 50, 40), view->getBounds());

    // With true the maximum is not applied, only the minimum: 50 + 500 gives a width of 550, and
    // 40 - 100 = -60 is raised to 10.
    view->KsetComponentSizeAndPosition (0, 0, 500, -100, true);
    EXPECT_EQ (juce::Rectangle<int> (10, 10, 550, 10), view->getBounds());
    EXPECT_EQ (550, model->KgetWidth());

    // Zero deltas bring back the bounds from the start of the drag, so deltas do not add up from
    // call to call. KendDrag then leaves the model unmodified, although its width was 550 for a
    // while.
    view->KsetComponentSizeAndPosition (0, 0, 0, 0, true);
    view->KendDrag();
    EXPECT_FALSE (model->KisModified());
}

// The view reaches from 10 to 30 in both directions, and both ends count. A region touching the
// corner at (10, 10) hits it, and one with the view's own edges encloses it. A right edge at 29
// fails to enclose it by one, and a top edge at 31 misses it altogether.
TEST_F (CanvasView, RegionSelection)
{
    struct Case
    {
        int left, top, right, bottom;
        bool enclosedOnly, hit;
    };
    const Case cases[] = {
        { 0, 0, 10, 10, false, true },    // touches the corner
        { 0, 0, 10, 10, true, false },
        { 0, 0, 30, 30, false, true },    // encloses it, edges may coincide
        { 0, 0, 30, 30, true, true },
        { 10, 10, 30, 30, true, true },
        { 12, 12, 20, 20, false, true },  // inside the view
        { 12, 12, 20, 20, true, false },
        { 0, 0, 9, 40, false, false },    // left of it
        { 0, 31, 40, 40, false, false },  // below it
        { 15, 0, 18, 40, false, true },   // a band crossing it
        { 0, 0, 29, 30, true, false },
    };

    auto model = makeCanvasModel (10, 10, 20, 20);
    CanvasTestDisplay parent;
    auto view = makeView (model.get(), parent, &parent);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + "," + juce::String (c.top) + "," + juce::String (c.right) + "," + juce::String (c.bottom)
                      + (c.enclosedOnly ? " enclosed" : ""));
        display.calls.clear();
        EXPECT_EQ (c.hit, view->KselectInRegion (c.left, c.top, c.right, c.bottom, c.enclosedOnly));
        EXPECT_EQ (juce::String (c.hit ? "multipleSelect v1" : ""), display.joined());
    }
}

TEST_F (CanvasView, MergedBoundsAndLimitsOfASelection)
{
    auto first = makeCanvasModel (10, 20, 30, 40);
    auto second = makeCanvasModel (100, 5, 20, 10);
    CanvasTestDisplay parent;
    auto a = makeView (first.get(), parent, &parent);
    auto b = makeView (second.get(), parent, &parent);

    // The eight values are passed by reference and gather the result over the calls. They start
    // beyond the values used here, so the first view replaces them all.
    int minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
    int growW = -10000, growH = -10000, shrinkW = -10000, shrinkH = -10000;
    a->KmergeBoundsAndLimits (minX, minY, maxX, maxY, growW, growH, shrinkW, shrinkH);
    b->KmergeBoundsAndLimits (minX, minY, maxX, maxY, growW, growH, shrinkW, shrinkH);
    // The bounds run from the smallest left and top to the largest right and bottom, 100 + 20 =
    // 120 and 20 + 40 = 60. Of the limits the larger of the two views' values is kept. Growth is
    // 3000 less the size, so 3000 - 20 = 2980 and 3000 - 10 = 2990; shrinking is 10 less the size,
    // so 10 - 20 = -10 and 10 - 10 = 0.
    EXPECT_EQ ((std::vector<int> { 10, 5, 120, 60, 2980, 2990, -10, 0 }),
               (std::vector<int> { minX, minY, maxX, maxY, growW, growH, shrinkW, shrinkH }));
}

// The test owns the model and destroys it while the view lives. The view must drop its pointer at
// that moment, so that later calls return 0 or change nothing, each with a log line naming the
// method, and do not read freed memory.
TEST_F (CanvasView, DestroyedModelIsForgottenAndGettersLog)
{
    auto model = makeCanvasModel (10, 10, 40, 40);
    CanvasTestDisplay parent;
    auto view = makeView (model.get(), parent, &parent);
    model.reset();

    EXPECT_EQ (nullptr, view->KgetDataModel());
    EXPECT_EQ (0, view->KgetComponentX());
    EXPECT_EQ (0, view->KgetComponentWidth());
    view->KsetComponentSizeAndPosition (1, 2, 30, 40);
    EXPECT_TRUE (logs.Kcontains ("KGUISizableComponent->KgetComponentX : Null data model"));
    EXPECT_TRUE (logs.Kcontains ("KGUISizableComponent->KgetComponentWidth : Null data model"));
    EXPECT_TRUE (logs.Kcontains ("KGUISizableComponent->KsetComponentSizeAndPosition : Null data model"));
    EXPECT_EQ (juce::Rectangle<int> (10, 10, 40, 40), view->getBounds()); // bounds left alone

    view->KobjectClone (nullptr, false);
    EXPECT_TRUE (logs.Kcontains ("KGUIComponent::KobjectClone: Does NOT support object clone for GUI Component!"));
}

TEST_F (CanvasView, ModelChangeIsReadBackIntoTheBounds)
{
    auto model = makeCanvasModel (10, 10, 40, 40);
    CanvasTestDisplay parent;
    auto view = makeView (model.get(), parent, &parent);
    model->KsetComponentSizeAndPosition (50, 60, 70, 80);
    model->sendChangeMessage();
    // sendChangeMessage is asynchronous in JUCE, so the view reads the new bounds only once the
    // message loop runs.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return view->getBounds() == juce::Rectangle<int> (50, 60, 70, 80); }));
}

TEST_F (CanvasView, ListenersAreCalledLastAddedFirstAndMayChangeTheList)
{
    auto model = makeCanvasModel (10, 10, 40, 40);
    CanvasTestDisplay parent;
    auto view = makeView (model.get(), parent, &parent);
    KTest::KRecordingViewListener second, third;
    view->KaddGUIComponentListener (&second);
    view->KaddGUIComponentListener (&third);
    view->KaddGUIComponentListener (&second); // already present
    view->KaddGUIComponentListener (nullptr);
    // The three are display, second and third; neither the repeated nor the null listener is
    // added.
    EXPECT_EQ (3, view->KgetNumGUIComponentListeners());

    juce::StringArray order;
    display.onCall = [&] (const juce::String&) { order.add ("first"); };
    second.onCall = [&] (const juce::String&) { order.add ("second"); };
    // The newest listener removes the one after it while it is called.
    third.onCall = [&] (const juce::String&) {
        order.add ("third");
        view->KremoveGUIComponentListener (&second);
    };
    // second is next in line when third removes it, so the walk through the list has to cope with
    // an entry vanishing during a call, and second is not called.
    view->KrequestSelect();
    EXPECT_EQ ("third, first", order.joinIntoString (", "));

    // The last one called (the first registered) may delete the sending view.
    order.clear();
    display.onCall = [&] (const juce::String&) {
        order.add ("first");
        // The view is destroyed while its own KrequestDeSelect is still running, so that method
        // must not touch the view once the last listener has returned.
        view.reset();
    };
    view->KrequestDeSelect();
    EXPECT_EQ (nullptr, view);
    EXPECT_EQ ("third, first", order.joinIntoString (", "));
}

// Each request method sends the display exactly one call, in the order made. The two flags are
// recorded as 1 and 0, and only the four selection requests carry the view's name.
TEST_F (CanvasView, RequestOperationsReachTheDisplay)
{
    auto model = makeCanvasModel (10, 10, 40, 40);
    CanvasTestDisplay parent;
    auto view = makeView (model.get(), parent, &parent);
    display.calls.clear();

    view->KtriggerContainerAutoSelectNewComponent (true);
    view->KtriggerContainerMultiObjectUndo (false);
    view->KnotifySelectionChangeStart();
    view->KrequestSelect();
    view->KrequestToggleSelect();
    view->KrequestMultipleSelect();
    view->KrequestDeSelect();
    view->KnotifySelectionChangeEnd();
    EXPECT_EQ ("selectOnAdd 1, undoGroup 0, selectionChangeStart, select v1, toggle v1, multipleSelect v1, deselect v1, selectionChangeEnd",
               display.joined());
}
