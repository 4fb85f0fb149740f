/*
 * Tests the dial view in its 13 styles, from knobs and sliders to step buttons, option list and
 * radio button. The fixture builds a dial model on the level parameter, brings its proxies online,
 * waits until the model is enabled and then puts a view for it on the page. Tests act on the view
 * by mouse, by typing or by direct thumb actions, and values sent towards the device end up in
 * recording.writes. Setting a value on the model changes the view but sends nothing, so a test can
 * prepare a state without disturbing that record. The view points to its model, so a test must
 * keep the dial alive longer than the view.
 */
#include "pages/KControlDialComponent.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"

namespace
{
    using KControlViewsTest::kLevel;
    using KControlViewsTest::kViewDevice;

    /** Dials on the level parameter (0 to 1000, step 1), online through recording proxies. */
    class DialViewWorld : public KControlViewsTest::KControlViewWorld
    {
    protected:
        // Builds the model in the order it depends on: the parameter is attached and its cache and
        // keys are brought up to date before the dial is mapped to the device, because the mapping
        // works from them.
        std::unique_ptr<KControlDialComponent> makeDial (int style, int width = 60, int height = 120)
        {
            auto dial = std::make_unique<KControlDialComponent>();
            dial->KobjectInitialize();
            dial->KsetParameterKind (KControlBaseComponent::kVendorParameter);
            dial->KappendDSPParameterID (KControlViewsTest::KmakeViewIdentifier (kLevel));
            dial->KupdateDSPParameterCache();
            dial->KrebuildParameterKeySet();
            dial->KsetDialType (style);
            dial->KsetComponentSizeAndPosition (10, 10, width, height);
            dial->KremapToNewDevice (kViewDevice, nullptr);
            // Runs after the remap, which sets up the proxies for the test device. They need a
            // received value and the online flag before the dial counts as enabled.
            for (auto* proxy : dial->KgetDSPProxies())
            {
                if (auto* recorded = dynamic_cast<KTest::KDSPRecordingProxy*> (proxy))
                    recorded->kmarkValueReceived();
                proxy->KsetOnlineFlag (true);
            }
            // The lambda gets a plain pointer, so ownership stays with the local and can be
            // returned afterwards.
            auto* shown = dial.get();
            // The enabled state arrives through the message loop, not from the calls above. A
            // timeout is recorded as a failure, but the dial is still returned.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([shown] { return shown->KisEnabled(); }, 10000));
            return dial;
        }

        // Adds the view to the page and leaves ownership with the caller. When the view is
        // destroyed it removes itself from the page, so a loop can show one dial after another.
        std::unique_ptr<KGUIControlDialComponent> showDial (KControlDialComponent& dial)
        {
            // Sized by the first dial only; later dials of the same test find the page ready.
            if (page.getWidth() == 0)
                page.setSize (400, 300);
            auto view = std::make_unique<KGUIControlDialComponent> (&dial);
            view->KobjectInitialize();
            view->KaddGUIComponentListener (&display);
            page.addAndMakeVisible (view.get());
            view->KsetDisplayMode (1, false);
            // Comes last, so the elements are built and laid out with the display mode and
            // listener already in place.
            view->KrefreshFromModel();
            return view;
        }

        /** Every value the proxies were asked to write. */
        std::vector<int> written() const
        {
            // Keeps the order of the writes, repeats included, so tests can compare whole
            // sequences.
            std::vector<int> values;
            for (const auto& write : recording.writes)
                values.push_back ((int) write.value);
            return values;
        }

        // Both limits are allowed values. An empty record passes as well, so a caller must check
        // separately that something was sent.
        void expectAllWithin (int minimum, int maximum) const
        {
            for (auto value : written())
            {
                EXPECT_GE (value, minimum);
                EXPECT_LE (value, maximum);
            }
        }
    };

    using DialView = DialViewWorld;

    // The centre in the component's own coordinates, which is what the mouse helpers expect, and
    // not its place on the page.
    juce::Point<int> dialCentreOf (const juce::Component& c)
    {
        return c.getLocalBounds().getCentre();
    }
}

// Walks through the styles and checks which elements exist; an element that belongs to another
// style must be absent, not just hidden.
TEST_F (DialView, EveryStyleBuildsItsOwnElements)
{
    // The field mainType is compared only where main is true; in the other rows it has no effect.
    const struct
    {
        int style;
        bool label, main, upDown, stepButtons, compact, box;
        int mainType;
    } cases[] = {
        { 1, true, true, false, false, false, false, KControlSliderThumb::kRoundKnob },
        { 2, true, true, false, false, false, false, KControlSliderThumb::kVerticalSliderCap },
        { 3, true, true, false, false, false, false, KControlSliderThumb::kHorizontalSliderCap },
        { 4, true, true, false, false, false, false, KControlSliderThumb::kTextDialMark },
        { 5, true, false, true, false, false, false, 0 },
        { 6, true, false, true, true, false, false, 0 },
        { 7, false, false, false, false, false, true, 0 },
        { 8, true, false, false, false, true, false, 0 },
        { 9, true, true, false, false, false, false, KControlSliderThumb::kSimpleVerticalSliderCap },
        { 10, true, true, false, false, false, false, KControlSliderThumb::kSimpleHorizontalSliderCap },
        { 11, true, true, false, false, false, false, KControlSliderThumb::kSimpleRoundKnob },
        { 12, false, false, false, false, false, false, 0 },
        { 13, false, false, false, false, false, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        auto dial = makeDial (c.style);
        auto view = showDial (*dial);
        EXPECT_EQ (c.style, view->KgetStyle());
        EXPECT_EQ (c.label, view->KgetValueLabel() != nullptr);
        EXPECT_EQ (c.main, view->KgetMainThumb() != nullptr);
        // Up and down belong together: the expression is true only if both exist.
        EXPECT_EQ (c.upDown, view->KgetUpThumb() != nullptr && view->KgetDownThumb() != nullptr);
        EXPECT_EQ (c.stepButtons, view->KgetStepThumb (1) != nullptr && view->KgetStepThumb (10) != nullptr);
        EXPECT_EQ (c.compact, view->KgetCompactThumb() != nullptr);
        EXPECT_EQ (c.box, view->KgetOptionBox() != nullptr);
        if (c.main)
        {
            EXPECT_EQ (c.mainType, view->KgetMainThumb()->KgetThumbType());
            // Children are painted in index order, so the label needs the lower index for the grip
            // to be drawn over it and receive the mouse first.
            EXPECT_LT (view->getIndexOfChildComponent (view->KgetValueLabel()), view->getIndexOfChildComponent (view->KgetMainThumb()))
                << "grips lie above the label";
        }
        // Every style paints without a fault.
        EXPECT_TRUE (view->createComponentSnapshot (view->getLocalBounds()).isValid());
    }
}

// The style is changed on the model while its view is on show. The view must swap its elements in
// place, since the page and the listeners hold on to that same object.
TEST_F (DialView, ChangingTheStyleRebuildsTheElementsOfTheSameView)
{
    auto dial = makeDial (1);
    auto view = showDial (*dial);
    auto* const before = view.get();
    ASSERT_NE (nullptr, view->KgetMainThumb());

    dial->KsetDialType (6);
    // The new style takes effect in the view with this refresh.
    view->KrefreshFromModel();

    EXPECT_EQ (before, view.get());
    EXPECT_EQ (6, view->KgetStyle());
    EXPECT_EQ (nullptr, view->KgetMainThumb());
    ASSERT_NE (nullptr, view->KgetUpThumb());
    ASSERT_NE (nullptr, view->KgetStepThumb (5));
    // The multiplier starts at 1, and its button shows that from the beginning.
    EXPECT_TRUE (view->KgetStepThumb (1)->KisHighlighted());
    EXPECT_FALSE (view->KgetUpThumb()->getBounds().isEmpty()) << "laid out at once";
}

// A control that goes offline gets the blocking cover over its view; the dial's own elements
// stay where they are laid out, so the value stays in sight under the cover and after it.
TEST_F (DialView, GoingOfflineCoversTheDialWithoutUnlayingItsElements)
{
    for (int style : { 3, 4, 5, 8 })
    {
        SCOPED_TRACE (style);
        auto dial = makeDial (style, 60, 30);
        auto view = showDial (*dial);
        ASSERT_NE (nullptr, view->KgetValueLabel());
        auto* label = view->KgetValueLabel();
        // A copy of the rectangle, so the later comparisons are made against the layout from
        // before the change.
        const auto laidOut = label->getBounds();
        ASSERT_FALSE (laidOut.isEmpty());

        // The state change is handed straight to the view; the dial's proxies stay online
        // throughout.
        view->KcontrolOnlineStateChanged (dial.get(), false);
        EXPECT_EQ (label, view->KgetValueLabel()) << "the same label, not a new one";
        EXPECT_EQ (laidOut, view->KgetValueLabel()->getBounds());

        view->KcontrolOnlineStateChanged (dial.get(), true);
        EXPECT_EQ (laidOut, view->KgetValueLabel()->getBounds());
    }
}

// Drags far beyond both ends and expects the value to stop at 0 and 1000, with no write outside
// that range on the way.
TEST_F (DialView, SliderAndKnobDragsSendValuesThatNeverLeaveTheLimits)
{
    for (int style : { 1, 2, 3, 4, 8, 9 })
    {
        SCOPED_TRACE (style);
        recording.writes.clear();
        auto dial = makeDial (style, 60, 160);
        // Starting in the middle leaves room to move in both directions.
        dial->KsetCurrentValue (500);
        auto view = showDial (*dial);
        KTest::KOnDesktop shown (page);
        // Style 8 has no main thumb; its compact thumb is the grip.
        auto* grip = view->KgetMainThumb() != nullptr ? view->KgetMainThumb() : view->KgetCompactThumb();
        ASSERT_NE (nullptr, grip);

        const bool horizontal = style == 3 || style == 8;
        const auto start = dialCentreOf (*grip);
        // 2000 pixels is far more than the 160 of the longest side, so the drag must run into the
        // limit. For vertical styles up means more, and y grows downwards, hence the minus sign.
        const auto far = horizontal ? start.translated (2000, 0) : start.translated (0, -2000);
        const auto back = horizontal ? start.translated (-2000, 0) : start.translated (0, 2000);
        KTest::KmouseDown (*grip, start);
        // A first step of one pixel in the direction of the increase, before the long jump.
        KTest::KmouseDrag (*grip, start.translated (horizontal ? 1 : 0, horizontal ? 0 : -1));
        KTest::KmouseDrag (*grip, far);
        // The value is reached through the message loop, so the test waits for it and does not
        // read it directly after the drag.
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return dial->KgetRawValue() == 1000; }, 10000)) << dial->KgetRawValue();
        KTest::KmouseDrag (*grip, back);
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return dial->KgetRawValue() == 0; }, 10000)) << dial->KgetRawValue();
        KTest::KmouseUp (*grip, back);

        // Needed because the range check below would also pass if nothing had been sent.
        EXPECT_FALSE (recording.writes.empty());
        expectAllWithin (0, 1000);
    }
}

// A horizontal slider in a box too low to hold its value under the rail (the 20-pixel rows of
// the module pages) shows the value beside the rail: its cap keeps a height, lies in the box
// clear of the value, moves with the value and follows a drag from end to end.
TEST_F (DialView, AHorizontalSliderInALowBoxKeepsACapThatFollowsTheValueAndADrag)
{
    // The required travel is two fifths of the width where there is room: 240 gives 96, 300 gives
    // 120, 120 gives 48 and 200 gives 80. In the box of 60 by 30 the cap only has to move at all.
    const struct
    {
        int style, width, height;
        int minimumTravel;   // how far the cap moves from the minimum to the maximum, at least
    } cases[] = {
        { 3, 240, 20, 96 },  { 10, 240, 20, 96 }, { 3, 300, 20, 120 },
        { 3, 60, 30, 1 },    { 3, 120, 60, 48 },  { 10, 200, 80, 80 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.style) + " in " + juce::String (c.width) + " x " + juce::String (c.height));
        recording.writes.clear();
        auto dial = makeDial (c.style, c.width, c.height);
        dial->KsetCurrentValue (0);
        auto view = showDial (*dial);
        KTest::KOnDesktop shown (page);
        auto* cap = view->KgetMainThumb();
        auto* value = view->KgetValueLabel();
        ASSERT_NE (nullptr, cap);
        ASSERT_NE (nullptr, value);
        (void) view->createComponentSnapshot (view->getLocalBounds());

        // Read after the snapshot above, which forces a paint, so the cap lies where it is drawn
        // for the minimum. The copy is kept for comparison with the other end.
        const auto atMinimum = cap->getBounds();
        EXPECT_GE (atMinimum.getHeight(), 10) << "a cap to take hold of";
        EXPECT_GE (atMinimum.getWidth(), 10);
        EXPECT_TRUE (view->getLocalBounds().contains (atMinimum));
        EXPECT_FALSE (value->getBounds().isEmpty());
        EXPECT_EQ (dial->KgetValueText(), value->getText());

        // Converts the cap's centre from view coordinates to its own: taking its position away
        // leaves half its width and height.
        const auto start = atMinimum.getCentre() - atMinimum.getPosition();
        KTest::KmouseDown (*cap, start);
        KTest::KmouseDrag (*cap, start.translated (1, 0));
        KTest::KmouseDrag (*cap, start.translated (2000, 0));
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return dial->KgetRawValue() == 1000; }, 10000)) << dial->KgetRawValue();
        KTest::KmouseUp (*cap, start.translated (2000, 0));
        (void) view->createComponentSnapshot (view->getLocalBounds());

        const auto atMaximum = cap->getBounds();
        // The distance between the two left edges is the travel, as the cap keeps its shape
        // between the ends.
        EXPECT_GE (atMaximum.getX() - atMinimum.getX(), c.minimumTravel);
        EXPECT_EQ (atMinimum.getY(), atMaximum.getY());
        EXPECT_TRUE (view->getLocalBounds().contains (atMaximum));
        // With y the same at both ends, the union of the two rectangles is the whole band the cap
        // sweeps, so one test covers the positions in between.
        EXPECT_FALSE (value->getBounds().intersects (atMinimum.getUnion (atMaximum))) << "the value lies clear of the cap's way";
        EXPECT_EQ (dial->KgetValueText(), value->getText());
        expectAllWithin (0, 1000);
    }
}

// The knob's proportion runs against the value: 1 at the minimum and 0 at the maximum. It is read
// after a snapshot because painting brings it up to date.
TEST_F (DialView, TheRoundKnobRunsFromLowerLeftAtTheMinimumToLowerRightAtTheMaximum)
{
    auto dial = makeDial (1, 80, 110);
    auto view = showDial (*dial);
    auto* knob = view->KgetMainThumb();
    ASSERT_NE (nullptr, knob);

    dial->KsetCurrentValue (0);
    (void) view->createComponentSnapshot (view->getLocalBounds());
    EXPECT_FLOAT_EQ (1.0f, knob->KgetProportion());
    dial->KsetCurrentValue (1000);
    (void) view->createComponentSnapshot (view->getLocalBounds());
    EXPECT_FLOAT_EQ (0.0f, knob->KgetProportion());
}

// Follows one value through the steps: 980 + 1 = 981, then with multiplier 10 to 991, then 1001
// held at 1000, then with multiplier 5 down to 995.
TEST_F (DialView, UpAndDownButtonsStepByTheChosenMultiplierWithinTheLimits)
{
    auto dial = makeDial (6, 120, 60);
    dial->KsetCurrentValue (980);
    auto view = showDial (*dial);
    KTest::KOnDesktop shown (page);

    KTest::Kclick (*view->KgetUpThumb(), dialCentreOf (*view->KgetUpThumb()));
    EXPECT_EQ (981, dial->KgetRawValue());

    KTest::Kclick (*view->KgetStepThumb (10), dialCentreOf (*view->KgetStepThumb (10)));
    EXPECT_EQ (10, view->KgetStepMultiplier());
    // The step buttons act as a group: choosing 10 takes the highlight from 1.
    EXPECT_TRUE (view->KgetStepThumb (10)->KisHighlighted());
    EXPECT_FALSE (view->KgetStepThumb (1)->KisHighlighted());

    KTest::Kclick (*view->KgetUpThumb(), dialCentreOf (*view->KgetUpThumb()));
    EXPECT_EQ (991, dial->KgetRawValue());
    KTest::Kclick (*view->KgetUpThumb(), dialCentreOf (*view->KgetUpThumb()));
    EXPECT_EQ (1000, dial->KgetRawValue()) << "held at the maximum";

    KTest::Kclick (*view->KgetStepThumb (5), dialCentreOf (*view->KgetStepThumb (5)));
    KTest::Kclick (*view->KgetDownThumb(), dialCentreOf (*view->KgetDownThumb()));
    EXPECT_EQ (995, dial->KgetRawValue());

    // Choosing a multiplier sends nothing, and the step past the limit is sent as 1000, not as
    // 1001.
    EXPECT_EQ ((std::vector<int> { 981, 991, 1000, 995 }), written());
}

// Typed text goes through the label's own editor, so the commit path is the one a user's entry
// takes.
TEST_F (DialView, TypedEntriesSendTheNearestLimitAndLettersRestoreTheText)
{
    auto dial = makeDial (4, 100, 40);
    dial->KsetCurrentValue (100);
    auto view = showDial (*dial);
    KTest::KOnDesktop shown (page);
    auto* label = view->KgetValueLabel();
    ASSERT_NE (nullptr, label);
    EXPECT_TRUE (label->isEditableOnDoubleClick());
    EXPECT_FALSE (label->isEditableOnSingleClick());

    // Opens the editor, replaces its text without a change message and closes it with false, which
    // keeps the entry instead of discarding it. An ASSERT that fails in here leaves only the
    // lambda, not the test.
    auto type = [label] (const juce::String& text)
    {
        label->showEditor();
        ASSERT_NE (nullptr, label->getCurrentTextEditor());
        label->getCurrentTextEditor()->setText (text, false);
        label->hideEditor (false);
    };

    const auto shownBefore = label->getText();
    // An entry with a letter is refused as a whole; it is not read as 12.
    type ("12a");
    EXPECT_TRUE (recording.writes.empty());
    EXPECT_EQ (dial->KgetValueText(), label->getText());
    EXPECT_EQ (shownBefore, label->getText());

    type ("99999");
    type ("-99999");
    // Entries out of range are not refused but pulled to the nearer limit: 99999 becomes 1000 and
    // -99999 becomes 0.
    EXPECT_EQ ((std::vector<int> { 1000, 0 }), written());

    dial->KsetNoTextInput (true);
    view->KrefreshFromModel();
    EXPECT_FALSE (label->isEditableOnDoubleClick());
}

// The labels stand for exactly 1000 and 0. One step away, at 999, the ordinary value text is back,
// and no refresh is needed for the change.
TEST_F (DialView, LimitLabelsReplaceTheValueTextOnlyAtTheLimits)
{
    auto dial = makeDial (2);
    dial->KsetMaxLabel ("FULL");
    dial->KsetMinLabel ("OFF");
    auto view = showDial (*dial);
    KTest::KOnDesktop shown (page);

    dial->KsetCurrentValue (1000);
    EXPECT_EQ ("FULL", view->KgetValueLabel()->getText());
    dial->KsetCurrentValue (999);
    EXPECT_EQ (dial->KgetValueText(), view->KgetValueLabel()->getText());
    dial->KsetCurrentValue (0);
    EXPECT_EQ ("OFF", view->KgetValueLabel()->getText());
}

// The parameter has 1001 values, more than the list takes. It holds the values 0 to 500 behind one
// leading notice, which makes 501 + 1 = 502 items.
TEST_F (DialView, OptionListsStopAfterFiveHundredAndOneValuesAndNameTheirFirstEntries)
{
    auto dial = makeDial (7, 100, 30);
    dial->KsetOptionLabel ("A,B");
    auto view = showDial (*dial);
    KTest::KOnDesktop shown (page);
    auto* box = view->KgetOptionBox();
    ASSERT_NE (nullptr, box);

    ASSERT_EQ (502, box->getNumItems());
    EXPECT_EQ ("Too many items", box->getItemText (0));
    EXPECT_EQ (KGUIControlDialComponent::kTooManyItemsID, box->getItemId (0));
    // The notice takes index 0, so value v stands at index v + 1. The two names go to the values 0
    // and 1, and from value 2 at index 3 on the parameter's own text is used.
    EXPECT_EQ ("A", box->getItemText (1));
    EXPECT_EQ ("B", box->getItemText (2));
    EXPECT_EQ (dial->KgetDSPValueText (2), box->getItemText (3));
    EXPECT_EQ (501, box->getItemId (501)) << "the last is the value 500";

    // The synchronous notification runs the box's handler before the call returns, so the record
    // can be checked on the next line.
    box->setSelectedId (KGUIControlDialComponent::kTooManyItemsID, juce::sendNotificationSync);
    EXPECT_TRUE (recording.writes.empty()) << "the leading entry does nothing";
    // Item IDs are the value plus 1, because a combo box uses ID 0 for no selection: ID 43 sends
    // 42, and value 7 below selects ID 8.
    box->setSelectedId (43, juce::sendNotificationSync);
    EXPECT_EQ ((std::vector<int> { 42 }), written());

    dial->KsetCurrentValue (7);
    EXPECT_EQ (8, box->getSelectedId()) << "a value from the device selects its entry";
}

// With both limits at 5 the range is 0 wide, so a position cannot be found by dividing by it. The
// view must still draw, and gestures must not produce a value.
TEST_F (DialView, EqualLimitsDrawAtTheMinimumTakeNoGestureAndSendNothing)
{
    for (int style : { 1, 2, 3, 4, 6, 7, 8 })
    {
        SCOPED_TRACE (style);
        auto dial = makeDial (style, 80, 120);
        dial->KsetMaximum (5);
        dial->KsetMinimum (5);
        dial->KsetCurrentValue (5);
        auto view = showDial (*dial);
        ASSERT_EQ (5, view->KgetEffectiveMaximum());
        ASSERT_EQ (5, view->KgetEffectiveMinimum());

        EXPECT_TRUE (view->createComponentSnapshot (view->getLocalBounds()).isValid());
        if (style == 2)
        {
            // The minimum of a vertical slider lies at the bottom. An area 100 high with a cap 20
            // high would give 3 + 100 - 20 = 83, measured to the top of the cap.
            EXPECT_EQ (3 + view->KgetArea().getHeight() - view->KgetThumbBounds().getHeight(), view->KgetLastPosition())
                << "the cap rests at the bottom";
        }
        if (style == 3)
        {
            EXPECT_EQ (3, view->KgetLastPosition()) << "the cap rests at the left";
        }

        // Sends the gestures of these thumb types to each style, whether or not the style has such
        // a thumb, so the handler must cope with types that do not belong to it.
        for (int type : { 7, 8, 9, 10, 11, 12, 13 })
        {
            view->KperformThumbAction (type, KControlSliderThumb::kActionPress, 0.0, 0.0, 1);
            view->KperformThumbAction (type, KControlSliderThumb::kActionDrag, 30.0, -30.0, 1);
            view->KperformThumbAction (type, KControlSliderThumb::kActionRelease, 0.0, 0.0, 1);
        }
        // Announces a value that has not changed; the view may redraw but must not send it back to
        // the device.
        view->KcontrolValueChanged (dial.get());
        // The record is not cleared between styles, so a write caused by an earlier style would
        // show here too.
        EXPECT_TRUE (recording.writes.empty());
    }
}

// Built without makeDial: the dial has no parameter and no proxies, so its limits stay unset and
// the results are read from the dial itself and not from the record.
TEST_F (DialView, SentinelLimitsMapWithoutOverflow)
{
    auto dial = std::make_unique<KControlDialComponent>();
    dial->KobjectInitialize();
    dial->KsetDialType (6);
    dial->KsetComponentSizeAndPosition (10, 10, 120, 60);
    dial->KsetCurrentValue (0);
    auto view = showDial (*dial);
    EXPECT_EQ (KControlBaseComponent::kUnsetMaximum, view->KgetEffectiveMaximum());
    EXPECT_EQ (KControlBaseComponent::kUnsetMinimum, view->KgetEffectiveMinimum());

    // The unset step added to a value must not wrap around.
    view->KperformThumbAction (KControlSliderThumb::kStep10xButton, KControlSliderThumb::kActionPress, 0.0, 0.0, 1);
    view->KperformThumbAction (KControlSliderThumb::kUpButton, KControlSliderThumb::kActionPress, 0.0, 0.0, 1);
    // One press carries the value from 0 to the upper limit and the next from there to the lower
    // one. The scaled step is that large, and the sum has to be held at the limit.
    EXPECT_EQ (KControlBaseComponent::kUnsetMaximum, dial->KgetRawValue());
    view->KperformThumbAction (KControlSliderThumb::kDownButton, KControlSliderThumb::kActionPress, 0.0, 0.0, 1);
    EXPECT_EQ (KControlBaseComponent::kUnsetMinimum, dial->KgetRawValue());
    EXPECT_TRUE (view->createComponentSnapshot (view->getLocalBounds()).isValid());
}

// A radio button sends its fixed action value, whatever the dial's current value is.
TEST_F (DialView, TheRadioButtonSendsItsValueUnlessLocked)
{
    auto dial = makeDial (12, 80, 40);
    dial->KsetActionValue (7);
    dial->KsetCurrentValue (3);
    auto view = showDial (*dial);
    KTest::KOnDesktop shown (page);

    // The middle of the view, which is 80 by 40. Style 12 has no thumbs, so the mouse acts on the
    // view itself.
    KTest::KmouseDown (*view, { 40, 20 });
    EXPECT_TRUE (view->KisPressed());
    KTest::KmouseUp (*view, { 40, 20 });
    EXPECT_FALSE (view->KisPressed());
    // A press and its release together send the value once.
    EXPECT_EQ ((std::vector<int> { 7 }), written());

    // Puts the dial back to a value other than its action value, so the press that follows would
    // have something to send if it were not locked.
    dial->KsetCurrentValue (3);
    dial->KsetNonControllable (true);
    view->KrefreshFromModel();
    KTest::Kclick (*view, { 40, 20 });
    EXPECT_EQ ((std::vector<int> { 7 }), written()) << "a locked radio ignores presses";
}

// Checks how much is repainted when the value moves from 500 to 600, once for a slider and once
// for a knob.
TEST_F (DialView, AValueFromTheDeviceRepaintsOnlyTheSweptStrip)
{
    auto dial = makeDial (2, 60, 200);
    dial->KsetCurrentValue (500);
    auto view = showDial (*dial);
    KTest::KOnDesktop shown (page);
    (void) view->createComponentSnapshot (view->getLocalBounds());
    // Taken after the snapshot, so the position belongs to a painted cap and the count covers only
    // what the new value causes.
    const int before = view->KgetRepaintCount();
    const int last = view->KgetLastPosition();

    // The device's value arrives through the control's proxy and the message loop.
    auto* proxy = dial->KgetDSPProxies().getFirst();
    ASSERT_NE (nullptr, proxy);
    proxy->KsetValueFromNetwork (600);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return dial->KgetRawValue() == 600; }, 10000)) << dial->KgetRawValue();
    // Exactly one repaint: the new value must not cause a second one for the whole view.
    EXPECT_EQ (before + 1, view->KgetRepaintCount());
    const auto strip = view->KgetLastRepaintArea();
    EXPECT_EQ (view->KgetThumbBounds().getX(), strip.getX());
    EXPECT_EQ (view->KgetThumbBounds().getWidth(), strip.getWidth());
    EXPECT_LT (strip.getHeight(), view->getHeight()) << "not the whole view";
    // A higher value moves the cap up, so the strip starts at the new place and ends at the old
    // cap's lower edge. Its bottom less the cap's height is therefore the old position.
    EXPECT_EQ (last, strip.getBottom() - view->KgetThumbBounds().getHeight()) << "reaches from the new place to the old";

    // The knob repaints its area, nothing more.
    auto knobDial = makeDial (1, 80, 110);
    auto knobView = showDial (*knobDial);
    // The knob's value is set on the model directly, so its repaint can be counted without running
    // the message loop.
    const int knobBefore = knobView->KgetRepaintCount();
    knobDial->KsetCurrentValue (250);
    EXPECT_EQ (knobBefore + 1, knobView->KgetRepaintCount());
    EXPECT_EQ (knobView->KgetArea(), knobView->KgetLastRepaintArea());
}
