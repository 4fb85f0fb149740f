/*
 * Drives slider thumbs with simulated mouse input and checks their hit area, cursor, arrow shape,
 * drawing and the messages they send. The fixture's owner stands in for the control: it records
 * value gestures as text in actions ("press 9", "drag 9 0 -8", "release 9") and events handed on
 * to the editor as numbers in forwarded. The first move of a drag reaches the owner at once, while
 * later ones wait in a mouse-move filter shared by all thumbs, so a test either pumps messages or
 * releases the button to see them. Click counts decide how fine a drag is, so gesture tests first
 * press elsewhere to start a new count.
 */
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/controlviews/KControlSliderThumb.h"
#include "ui/controlviews/tests/KThumbTestOwner.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    const juce::ModifierKeys sliderThumbLeft (juce::ModifierKeys::leftButtonModifier);

    // Thumbs are locals of the test bodies and hold a pointer to owner, so they are gone before
    // TearDown releases the canvas resources and before owner itself is destroyed. Members go in
    // reverse order, which leaves stateReset until after the owner and the log capture.
    class ControlSliderThumb : public ::testing::Test
    {
    protected:
        void SetUp() override { KcreateCanvasResources(); }
        void TearDown() override { KreleaseCanvasResources(); }

        /** A thumb of the type on the owner at (20, 20), 60 x 60. */
        std::unique_ptr<KControlSliderThumb> makeThumb (int type, bool locked = false)
        {
            // The caller owns the thumb, since addAndMakeVisible takes no ownership. A JUCE
            // component leaves its parent when destroyed, so a temporary thumb used in one
            // expression is fine.
            auto thumb = std::make_unique<KControlSliderThumb> (type, &owner, locked);
            thumb->KsetThumbSize (60, 60);
            thumb->KsetThumbPosition (20, 20);
            owner.addAndMakeVisible (*thumb);
            return thumb;
        }

        /** A press far from the thumb, so that the next press on it counts as a first click. */
        void startFreshClickCount()
        {
            // The thumb covers 20 to 80 on both axes of the owner, so this point is well outside
            // it.
            KTest::KmouseDown (owner, { 200, 140 });
            KTest::KmouseUp (owner, { 200, 140 });
        }

        /** clicks presses at the thumb's centre, the last one dragged by (0, -8) and then by
            (0, -40) before it is released; the second move goes through the mouse-move filter. */
        void dragWithClicks (KControlSliderThumb& thumb, int clicks, std::function<void()> whileDragging = {})
        {
            // Without this, the presses of the case before could be counted together with the ones
            // below and give a larger divisor.
            startFreshClickCount();
            const juce::Point<int> centre (30, 30);
            // One full click fewer than asked for, because the press that starts the drag is the
            // last click: for 3, two clicks and then a third press that is held.
            for (int i = 1; i < clicks; ++i)
            {
                KTest::KmouseDown (thumb, centre);
                KTest::KmouseUp (thumb, centre);
            }
            KTest::KmouseDown (thumb, centre);
            KTest::KmouseDrag (thumb, centre + juce::Point<int> (0, -8));
            KTest::KmouseDrag (thumb, centre + juce::Point<int> (0, -40));
            // The second move is held back by the filter, so messages have to run until the owner
            // has both drags. Callers must clear owner.actions beforehand, or drags of an earlier
            // case would end this wait too soon.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return owner.drags().size() >= 2; }, 10000));
            if (whileDragging)
                whileDragging();
            // The callback runs before this release because the release sets the dragging flag and
            // the divisor back.
            KTest::KmouseUp (thumb, centre + juce::Point<int> (0, -40));
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { 1 };
        KControlViewsTest::KThumbTestOwner owner;
    };
}

TEST_F (ControlSliderThumb, RoundKnobsTakeOnlyTheirCircleOthersTheirRectangle)
{
    // Measured against a circle of radius 30 about (30, 30): (59, 30) is 29 away and inside, (52,
    // 52) is about 31.1 away and outside, and (30, 0) at exactly 30 is already outside.
    const struct
    {
        int x, y;
        bool inCircle;
    } points[] = { { 30, 30, true }, { 1, 1, false }, { 59, 59, false }, { 59, 30, true },
                   { 30, 0, false }, { 0, 30, false }, { 30, 1, true },  { 52, 52, false } };

    // The valid types run from 7 to 20 without 17, which the constructor refuses.
    for (const int type : { 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20 })
    {
        auto thumb = makeThumb (type);
        const bool round = type == 9 || type == 20;
        for (const auto& p : points)
        {
            SCOPED_TRACE (juce::String (type) + " at " + juce::String (p.x) + "," + juce::String (p.y));
            EXPECT_EQ (round ? p.inCircle : true, thumb->hitTest (p.x, p.y));
        }
    }
}

TEST_F (ControlSliderThumb, TypesGiveTheirCursorAndInvalidTypesAreRefused)
{
    const struct
    {
        int type;
        juce::MouseCursor::StandardCursorType cursor;
    } cases[] = {
        { 7, juce::MouseCursor::UpDownResizeCursor },       { 8, juce::MouseCursor::LeftRightResizeCursor },
        { 9, juce::MouseCursor::UpDownResizeCursor },       { 10, juce::MouseCursor::UpDownResizeCursor },
        { 11, juce::MouseCursor::LeftRightResizeCursor },   { 12, juce::MouseCursor::PointingHandCursor },
        { 13, juce::MouseCursor::PointingHandCursor },      { 14, juce::MouseCursor::PointingHandCursor },
        { 15, juce::MouseCursor::PointingHandCursor },      { 16, juce::MouseCursor::PointingHandCursor },
        { 18, juce::MouseCursor::UpDownResizeCursor },      { 19, juce::MouseCursor::LeftRightResizeCursor },
        { 20, juce::MouseCursor::UpDownResizeCursor },
    };
    // The pointer is dereferenced in the loop, so the test has to stop here when the cursor was
    // not made.
    ASSERT_NE (nullptr, gStopCursor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto thumb = makeThumb (c.type);
        EXPECT_TRUE (thumb->getMouseCursor() == juce::MouseCursor (c.cursor));
        // Taking control away swaps in the stop cursor, and giving it back must restore the cursor
        // of the type, not a plain one.
        thumb->KsetNonControllable (true);
        EXPECT_TRUE (thumb->getMouseCursor() == *gStopCursor);
        thumb->KsetNonControllable (false);
        EXPECT_TRUE (thumb->getMouseCursor() == juce::MouseCursor (c.cursor));
        EXPECT_TRUE (makeThumb (c.type, true)->getMouseCursor() == *gStopCursor) << "locked from the start";
    }
    // Has to come before the next loop, whose thumbs write this very message to the same log.
    EXPECT_FALSE (log.Kcontains ("Invalid thumb type"));

    // One type in the gap and one just beyond either end of the valid range.
    for (const int type : { 17, 6, 21 })
    {
        SCOPED_TRACE (type);
        // The log keeps the lines of earlier passes, so the count is compared with the one before:
        // each construction adds exactly one line.
        const int before = log.KcountLines ("KControlSliderThumb->KControlSliderThumb: Invalid thumb type!");
        auto thumb = makeThumb (type);
        EXPECT_EQ (before + 1, log.KcountLines ("KControlSliderThumb->KControlSliderThumb: Invalid thumb type!"));
        EXPECT_TRUE (thumb->getMouseCursor() == juce::MouseCursor());

        // Taking the snapshot runs paint. A refused type still gives an object that can be sized,
        // shown and painted; it leaves every pixel transparent and logs the paint.
        const auto image = thumb->createComponentSnapshot (thumb->getLocalBounds());
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (0, image.getPixelAt (x, y).getAlpha()) << x << "," << y;
        EXPECT_TRUE (log.Kcontains ("KControlSliderThumb->paint: Invalid thumb type!"));

        thumb->KsetNonControllable (false);
        EXPECT_TRUE (log.Kcontains ("KControlSliderThumb->KsetNonControllable: Invalid thumb type!"));
    }
}

TEST_F (ControlSliderThumb, ArrowButtonsPointUpAndDown)
{
    auto up = makeThumb (12);
    auto down = makeThumb (13);
    ASSERT_NE (nullptr, up->KgetArrowPath());
    ASSERT_NE (nullptr, down->KgetArrowPath());
    // Types without an arrow give null, so callers have to check before using the path.
    EXPECT_EQ (nullptr, makeThumb (9)->KgetArrowPath());

    // 60 x 60: the apex of the up arrow is at the top, that of the down arrow at the bottom.
    EXPECT_EQ (juce::Rectangle<float> (5.0f, 5.0f, 50.0f, 50.0f), up->KgetArrowPath()->getBounds());
    // Three pixels below the apex the triangle is only about 3 wide, so x = 30 is in and x = 8 is
    // out. At y = 52 it reaches from about 6.5 to 53.5, so x = 8 is in. The down arrow mirrors
    // this.
    EXPECT_TRUE (up->KgetArrowPath()->contains (30.0f, 8.0f));
    EXPECT_TRUE (up->KgetArrowPath()->contains (8.0f, 52.0f));
    EXPECT_FALSE (up->KgetArrowPath()->contains (8.0f, 8.0f));
    EXPECT_TRUE (down->KgetArrowPath()->contains (30.0f, 52.0f));
    EXPECT_TRUE (down->KgetArrowPath()->contains (8.0f, 8.0f));
    EXPECT_FALSE (down->KgetArrowPath()->contains (8.0f, 52.0f));
}

TEST_F (ControlSliderThumb, MultipleClickDragsAreFinerAndTintedByTheirDivisor)
{
    KTest::KOnDesktop shown (owner);

    // Distances are measured from the press, not from the move before, and then divided: with 8,
    // the moves to -8 and -40 arrive as -1 and -5, with 16 as -0.5 and -2.5. The text-dial mark,
    // type 10, is already at 8 on a single click.
    const struct
    {
        const char* name;
        int type, clicks, divisor;
        const char* firstDrag;
        const char* filteredDrag;
    } cases[] = {
        { "single click on a knob", 9, 1, 1, "drag 9 0 -8", "drag 9 0 -40" },
        { "double click on a knob", 9, 2, 8, "drag 9 0 -1", "drag 9 0 -5" },
        { "triple click on a knob", 9, 3, 16, "drag 9 0 -0.5", "drag 9 0 -2.5" },
        { "single click on a text-dial mark", 10, 1, 8, "drag 10 0 -1", "drag 10 0 -5" },
        { "double click on a slider cap", 7, 2, 8, "drag 7 0 -1", "drag 7 0 -5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto thumb = makeThumb (c.type);
        // The owner is shared by the cases, and dragWithClicks waits on the number of drags it has
        // recorded.
        owner.actions.clear();
        dragWithClicks (*thumb, c.clicks, [&] {
            EXPECT_TRUE (thumb->KisDragging());
            EXPECT_EQ (c.divisor, thumb->KgetDivisor());
        });

        EXPECT_EQ (juce::StringArray (c.firstDrag, c.filteredDrag), owner.drags());
        EXPECT_EQ ("release " + juce::String (c.type), owner.actions[owner.actions.size() - 1]);
        EXPECT_FALSE (thumb->KisDragging());
        EXPECT_EQ (1, thumb->KgetDivisor()) << "back to normal after the release";
        // The thumb is destroyed at the end of this pass while the filter lives on, so a listener
        // left behind would point to a dead thumb.
        EXPECT_EQ (0, KMouseMoveEventFilter::KgetInstance()->KgetNumListeners()) << "the thumb left the filter";
        owner.removeChildComponent (thumb.get());
    }

    // Normal, fine and extra-fine drags at a glance.
    EXPECT_EQ (juce::Colour (0xFFFFC0CB).withAlpha (0.4f), KControlSliderThumb::KgetDragTint (1));
    // The tint has three levels: pink for a normal drag, light red at 8 and stronger red from 16,
    // where 64 looks the same as 16.
    EXPECT_EQ (juce::Colour (0xFFFF0000).withAlpha (0.3f), KControlSliderThumb::KgetDragTint (8));
    EXPECT_EQ (juce::Colour (0xFFFF0000).withAlpha (0.5f), KControlSliderThumb::KgetDragTint (16));
    EXPECT_EQ (juce::Colour (0xFFFF0000).withAlpha (0.5f), KControlSliderThumb::KgetDragTint (64));
}

TEST_F (ControlSliderThumb, AReleaseBeforeTheFiltersTurnStillEndsWhereTheMouseWasLetGo)
{
    KTest::KOnDesktop shown (owner);

    // The moves come and the button goes up at once, as in a quick flick: the filter has not
    // had its 40 ms, so the newest move still waits there at the release.
    const struct
    {
        const char* name;
        int clicks;
        std::vector<int> moves;
        std::vector<const char*> drags;
    } cases[] = {
        { "a click", 1, {}, {} },
        { "one move", 1, { -8 }, { "drag 9 0 -8" } },
        { "two moves", 1, { -8, -24 }, { "drag 9 0 -8", "drag 9 0 -24" } },
        { "several moves, only the newest waits", 1, { -8, -16, -24, -40 }, { "drag 9 0 -8", "drag 9 0 -40" } },
        { "a double-click drag", 2, { -8, -16, -40 }, { "drag 9 0 -1", "drag 9 0 -5" } },
    };

    const juce::Point<int> centre (30, 30);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto thumb = makeThumb (9);
        startFreshClickCount();
        for (int i = 1; i < c.clicks; ++i)
        {
            KTest::KmouseDown (*thumb, centre);
            KTest::KmouseUp (*thumb, centre);
        }
        // Cleared after the leading clicks, so that only the last gesture is on record.
        owner.actions.clear();
        KTest::KmouseDown (*thumb, centre);
        // No messages are pumped between these moves and the release, so the filter's timer gets
        // no turn; the release itself has to deliver the waiting move.
        for (const auto dy : c.moves)
            KTest::KmouseDrag (*thumb, centre.translated (0, dy));
        // Without moves the button goes up where it went down; back() must not be called on an
        // empty vector.
        const auto endedAt = centre.translated (0, c.moves.empty() ? 0 : c.moves.back());
        KTest::KmouseUp (*thumb, endedAt);

        juce::StringArray expected;
        for (const auto* drag : c.drags)
            expected.add (drag);
        EXPECT_EQ (expected, owner.drags()) << owner.actions.joinIntoString (", ");
        EXPECT_EQ ("release 9", owner.actions[owner.actions.size() - 1]) << "the last move comes before the release";

        // Nothing is left to reach the thumb after the release.
        auto* filter = KMouseMoveEventFilter::KgetInstance();
        EXPECT_FALSE (filter->KgetPendingEvent().pending);
        EXPECT_FALSE (filter->KisWaiting());
        EXPECT_EQ (0, filter->KgetNumListeners());
        owner.removeChildComponent (thumb.get());
    }
}

TEST_F (ControlSliderThumb, ShiftPressAsksForTheLargeStep)
{
    KTest::KOnDesktop shown (owner);
    auto thumb = makeThumb (12);
    startFreshClickCount();
    owner.actions.clear();
    // Shift held at the press puts the factor 100 into the press message; the release carries no
    // factor.
    KTest::Kclick (*thumb, { 30, 30 }, sliderThumbLeft.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (juce::StringArray ("press 12 x100", "release 12"), owner.actions);
}

TEST_F (ControlSliderThumb, CtrlGesturesAndLockedThumbsNeverChangeTheValue)
{
    KTest::KOnDesktop shown (owner);

    auto thumb = makeThumb (9);
    const auto ctrlLeft = sliderThumbLeft.withFlags (juce::ModifierKeys::ctrlModifier);
    startFreshClickCount();
    owner.actions.clear();
    KTest::KmouseDown (*thumb, { 30, 30 }, ctrlLeft);
    KTest::KmouseDrag (*thumb, { 30, 10 }, ctrlLeft);
    // At the release the left button is no longer down, so Ctrl is the only modifier left.
    KTest::KmouseUp (*thumb, { 30, 10 }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (owner.actions.isEmpty()) << owner.actions.joinIntoString (", ");
    // One number for each event handed on, in order: 1 for the press, 3 for the drag and 0 for the
    // release.
    EXPECT_EQ (juce::Array<int> ({ 1, 3, 0 }), owner.forwarded) << "the editor selects and moves the control";
    EXPECT_FALSE (thumb->KisDragging());

    auto locked = makeThumb (9, true);
    // Still holds the three events of the Ctrl-gesture above. A locked thumb reports neither a
    // value gesture nor an editor gesture, and does not join the filter.
    owner.forwarded.clear();
    KTest::Kdrag (*locked, { 30, 30 }, { 30, 5 });
    EXPECT_TRUE (owner.actions.isEmpty()) << owner.actions.joinIntoString (", ");
    EXPECT_TRUE (owner.forwarded.isEmpty());
    EXPECT_FALSE (locked->KisDragging()) << "no tint";
    EXPECT_EQ (0, KMouseMoveEventFilter::KgetInstance()->KgetNumListeners());
}

// A gesture is what its press made it, whenever Ctrl is let go or pressed on the way: a
// Ctrl-gesture goes to the editor from its press to its release, a value drag changes the value
// to its end. Before, the thumb looked at Ctrl at every event: a Ctrl-drag whose Ctrl was let go
// first ended as a value drag that never began (the editor's drag was never told its end), and
// Ctrl pressed during a value drag handed the rest to the editor, leaving the value drag open.
TEST_F (ControlSliderThumb, AGestureIsWhatItsPressMadeIt)
{
    KTest::KOnDesktop shown (owner);
    const auto ctrlLeft = sliderThumbLeft.withFlags (juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys ctrlUp (juce::ModifierKeys::ctrlModifier);

    struct Case
    {
        const char* what;
        // The modifiers held at each of the four events; only those of the press may decide where
        // the gesture goes.
        juce::ModifierKeys press, drag, laterDrag, release;
        juce::Array<int> forwarded;
        bool changesValue;
    };
    // In the first case Ctrl is gone from the second drag on, yet all four events reach the
    // editor. In the second Ctrl appears at that same drag, yet nothing is handed on.
    const Case cases[] = {
        { "Ctrl let go before the button", ctrlLeft, ctrlLeft, sliderThumbLeft, {}, { 1, 3, 3, 0 }, false },
        { "Ctrl pressed during a value drag", sliderThumbLeft, sliderThumbLeft, ctrlLeft, ctrlUp, {}, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto thumb = makeThumb (9);
        startFreshClickCount();
        owner.actions.clear();
        owner.forwarded.clear();
        KTest::KmouseDown (*thumb, { 30, 30 }, c.press);
        KTest::KmouseDrag (*thumb, { 30, 20 }, c.drag);
        KTest::KmouseDrag (*thumb, { 30, 10 }, c.laterDrag);
        KTest::KmouseUp (*thumb, { 30, 10 }, c.release);

        juce::StringArray kinds;
        for (const int kind : owner.forwarded)
            kinds.add (juce::String (kind));
        EXPECT_EQ (c.forwarded, owner.forwarded) << "forwarded kinds: " << kinds.joinIntoString (", ");
        if (c.changesValue)
        {
            ASSERT_FALSE (owner.actions.isEmpty());
            // Only the start is compared, as a press message may carry a step factor after the
            // type, as in "press 12 x100".
            EXPECT_TRUE (owner.actions[0].startsWith ("press 9")) << owner.actions.joinIntoString (", ");
            EXPECT_EQ ("release 9", owner.actions[owner.actions.size() - 1]) << owner.actions.joinIntoString (", ");
        }
        else
        {
            EXPECT_TRUE (owner.actions.isEmpty()) << owner.actions.joinIntoString (", ");
        }
        EXPECT_FALSE (thumb->KisDragging());
        EXPECT_EQ (0, KMouseMoveEventFilter::KgetInstance()->KgetNumListeners());
    }
}

TEST_F (ControlSliderThumb, EveryTypeDrawsItsGrip)
{
    // Thirteen thumbs of 40 pixels, 46 apart from x = 4, end at 4 + 12 * 46 + 40 = 596, so they
    // fit without overlapping.
    owner.setSize (620, 80);
    std::vector<std::unique_ptr<KControlSliderThumb>> thumbs;
    int x = 4;
    for (const int type : { 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20 })
    {
        auto thumb = std::make_unique<KControlSliderThumb> (type, &owner, false);
        thumb->KsetThumbSize (40, 40);
        thumb->KsetThumbPosition (x, 20);
        thumb->KsetProportion (0.75f);
        thumb->KsetHighlighted (type == 15);
        owner.addAndMakeVisible (*thumb);
        x += 46;
        // The order of the types gives the indexes used below: 2 is the knob of type 9 and 3 the
        // text-dial mark of type 10.
        thumbs.push_back (std::move (thumb));
    }
    // The picture is for looking at; here only its existence is checked, and the pixels are tested
    // below.
    const auto file = KTest::KwriteSnapshot (owner, "ControlSliderThumbTypes");
    EXPECT_TRUE (file.existsAsFile());

    // The knob's indicator: proportion 0.75 turns it to 157.5 degrees, left of the top of a
    // 40-pixel knob (its 8-pixel disc at 1, 9); the text-dial mark sits a quarter of the way down.
    const auto knob = thumbs[2]->createComponentSnapshot (thumbs[2]->getLocalBounds());
    // The centre of the disc: 1 + 4 across and 9 + 4 down.
    EXPECT_EQ (juce::Colour (0xFF008000), knob.getPixelAt (5, 13));
    const auto mark = thumbs[3]->createComponentSnapshot (thumbs[3]->getLocalBounds());
    EXPECT_EQ (juce::Colour (0xFF008000), mark.getPixelAt (20, 9));
    // Checked last, after every thumb has been constructed and painted, since either step could
    // log the message.
    EXPECT_FALSE (log.Kcontains ("Invalid thumb type"));
}
