/*
 * Drives control views with simulated mouse input and checks which cover lies on top, which values
 * are written and what the editor is told. A typical test makes a control, binds it to the device,
 * sets its proxies valid or invalid, makes a view in mode 0 (edit) or 1 (live), and puts the page
 * on the desktop before sending input. Requests to the editor are collected in display.calls and
 * value changes in recording.writes, so a gesture can be shown to do the one and not the other.
 * Some effects arrive only through the message loop; those checks pump messages until the
 * condition holds or a time limit passes.
 */
#include "pages/KControlDialComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/controlviews/KControlComboBox.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"
#include "ui/widgets/KModalDialogResultListener.h"

namespace
{
    using ControlView = KControlViewsTest::KControlViewWorld;
    using KControlViewsTest::kInput;
    using KControlViewsTest::kLevel;
    using KControlViewsTest::kMute;
    using KControlViewsTest::kViewDevice;

    // True only if the thumb is visible and the view's last child. JUCE draws later children over
    // earlier ones and offers them the mouse first, so with four children the thumb must have
    // index 3. The null test comes first because a view may not have made the thumb yet.
    bool isCovering (const KGUIControlComponent& view, const KControlSelectThumb* thumb)
    {
        return thumb != nullptr && thumb->getParentComponent() == &view && thumb->isVisible()
               && view.getIndexOfChildComponent (thumb) == view.getNumChildComponents() - 1;
    }
}

// The edit cover lies over the whole control and takes the mouse, so a click selects and a drag
// moves the view, while the knob beneath is never turned.
TEST_F (ControlView, InEditModeTheCoverSelectsAndMovesTheControl)
{
    auto control = KmakeControl (kLevel);
    control->KremapToNewDevice (kViewDevice, nullptr);
    ASSERT_TRUE (KControlViewsTest::KsetProxiesOnline (*control, true));
    auto view = KmakeView (*control, 0);
    // Keeps the page on the desktop for the rest of the scope.
    KTest::KOnDesktop shown (page);

    EXPECT_EQ (juce::Rectangle<int> (10, 10, 80, 80), view->getBounds());
    EXPECT_TRUE (isCovering (*view, view->KgetEditThumb()));
    EXPECT_EQ (KControlSelectThumb::kEdit, view->KgetEditThumb()->KgetThumbType());
    EXPECT_EQ (view->getLocalBounds(), view->KgetEditThumb()->getBounds());
    // No blocking cover exists at all while the proxies are valid.
    EXPECT_EQ (nullptr, view->KgetBlockingThumb());

    KTest::Kclick (*view, { 40, 40 });
    EXPECT_TRUE (display.calls.contains ("select v1")) << display.joined();

    display.calls.clear();
    // From (40, 40) to (60, 30) is 20 to the right and 10 up, hence "move 20 -10". The request may
    // come later than the mouse event, so the check pumps messages for up to 10 seconds.
    KTest::Kdrag (*view, { 40, 40 }, { 60, 30 });
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return display.joined().contains ("move 20 -10"); }, 10000)) << display.joined();
    EXPECT_TRUE (recording.writes.empty()) << "editing never changes the value";
}

// In live mode no cover is in the way and the knob gets the mouse itself. Each pixel upwards adds
// 10 to the value, and each change goes out as a write to the control's proxy.
TEST_F (ControlView, InLiveModeADragChangesTheControlThroughTheValueRoad)
{
    auto control = KmakeControl (kLevel);
    control->KremapToNewDevice (kViewDevice, nullptr);
    ASSERT_TRUE (KControlViewsTest::KsetProxiesOnline (*control, true));
    auto view = KmakeView (*control, 1);
    KTest::KOnDesktop shown (page);

    EXPECT_EQ (nullptr, view->KgetEditThumb());
    EXPECT_EQ (nullptr, view->KgetBlockingThumb());
    EXPECT_EQ (1000, view->KgetEffectiveMaximum());
    EXPECT_EQ (0, view->KgetEffectiveMinimum());

    // The value may still be negative before anything has been received; jmax makes the expected
    // sums start from 0 in that case.
    const int before = control->KgetRawValue();
    KTest::KmouseDown (view->knob, { 40, 60 });
    // From 60 up to 50 is 10 pixels, so 100 more; the next move, to 30, is 30 pixels from the
    // press and gives 300 in all, counted from the starting value and not added to the first step.
    KTest::KmouseDrag (view->knob, { 40, 50 });
    KTest::KmouseDrag (view->knob, { 40, 30 });
    // The second move arrives through the mouse-move filter.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return control->KgetRawValue() == juce::jmax (before, 0) + 300; }, 10000))
        << control->KgetRawValue();
    KTest::KmouseUp (view->knob, { 40, 30 });

    // Two moves give two writes: neither the press nor the release sends one.
    ASSERT_EQ (2u, recording.writes.size());
    EXPECT_EQ (juce::jmax (before, 0) + 100, (int) recording.writes[0].value);
    EXPECT_EQ (juce::jmax (before, 0) + 300, (int) recording.writes[1].value);
    EXPECT_EQ (control->KgetDSPProxies().getFirst(), recording.writes[1].proxy);
    // A plain drag in live mode works the control and leaves the selection alone.
    EXPECT_FALSE (display.calls.contains ("select v1"));
}

// The cover comes and goes with the validity of the proxies while the view stays the same, and
// input has to follow: no writes while it is there, writes again once it is gone.
TEST_F (ControlView, TheBlockingCoverFollowsTheProxies)
{
    auto control = KmakeControl (kLevel);
    control->KremapToNewDevice (kViewDevice, nullptr);
    ASSERT_TRUE (KControlViewsTest::KsetProxiesOnline (*control, false));
    auto view = KmakeView (*control, 1);
    KTest::KOnDesktop shown (page);

    ASSERT_TRUE (isCovering (*view, view->KgetBlockingThumb())) << "online without valid proxies";
    EXPECT_EQ (juce::Colours::white.withAlpha (0.7f), KControlSelectThumb::KgetFillColour (KControlSelectThumb::kBlocking, false));
    // The drag is aimed at the knob itself, so it shows that a blocked control refuses the gesture
    // even there.
    KTest::Kdrag (view->knob, { 40, 60 }, { 40, 10 });
    EXPECT_TRUE (recording.writes.empty()) << "a blocked control takes no input";
    KTest::KwriteSnapshot (page, "ControlViewBlocked");

    ASSERT_TRUE (KControlViewsTest::KsetProxiesOnline (*control, true));
    // The cover is only taken out of the view, not deleted, so the pointer is still there to be
    // asked for its parent.
    EXPECT_EQ (nullptr, view->KgetBlockingThumb()->getParentComponent()) << "gone once the proxies are valid";
    KTest::Kdrag (view->knob, { 40, 60 }, { 40, 40 });
    EXPECT_FALSE (recording.writes.empty());

    ASSERT_TRUE (KControlViewsTest::KsetProxiesOnline (*control, false));
    EXPECT_TRUE (isCovering (*view, view->KgetBlockingThumb())) << "back when they fail again";

    // The online-disable flag blocks as well, and edit mode never blocks.
    control->KsetOnlineDisable (true);
    // The proxies are valid again, so only the disable flag can account for the cover that is
    // expected after the refresh.
    ASSERT_TRUE (KControlViewsTest::KsetProxiesOnline (*control, true));
    view->KrefreshFromModel();
    EXPECT_TRUE (isCovering (*view, view->KgetBlockingThumb()));
    control->KsetOnlineDisable (false);
}

// Selection has its own cover, placed over the others. Covers that are not needed lose their
// parent but continue to exist, which is why the checks look at the parent and not at a null
// pointer.
TEST_F (ControlView, SelectionTintsTheViewInBothModes)
{
    auto control = KmakeControl (kLevel);
    control->KattachToModule (nullptr);
    auto view = KmakeView (*control, 0);

    view->KsetSelected (true);
    EXPECT_TRUE (isCovering (*view, view->KgetSelectionThumb()));
    // The edit cover stays a child of the view beneath the selection tint.
    EXPECT_TRUE (view->KgetEditThumb()->getParentComponent() == view.get());
    view->KsetSelected (false);
    EXPECT_EQ (nullptr, view->KgetSelectionThumb()->getParentComponent());

    // Live mode with editing not allowed; the edit cover made earlier is detached.
    view->KsetDisplayMode (1, false);
    EXPECT_EQ (nullptr, view->KgetEditThumb()->getParentComponent()) << "live mode takes the edit cover away";
    view->KsetSelected (true);
    EXPECT_TRUE (isCovering (*view, view->KgetSelectionThumb()));
    view->KsetThirdPartyControlMark (true);
    // Renders the view with its children, so the pixel at (6, 6) shows the marker as it appears
    // through the tint; the limits leave room for the blending and ask only for a clearly red
    // colour.
    const auto image = view->createComponentSnapshot (view->getLocalBounds());
    const auto marker = image.getPixelAt (6, 6);
    EXPECT_GT (marker.getRed(), 200) << "the red 3rd-party marker under the selection tint";
    EXPECT_LT (marker.getGreen(), 100);
    KTest::KwriteSnapshot (*view, "ControlViewLiveSelectedMarked");

    // The view is still selected, so the returning edit cover is only checked for its parent and
    // not for being topmost.
    view->KsetDisplayMode (0, true);
    EXPECT_TRUE (view->KgetEditThumb()->getParentComponent() == view.get());
}

// The number of clicks that lead into a drag sets its speed. A drag of 40 pixels gives 400 at full
// speed, 400 / 8 = 50 after a double click and 400 / 16 = 25 after a triple one.
TEST_F (ControlView, DoubleAndTripleClickDragsMoveTheValueEightAndSixteenTimesSlower)
{
    auto control = KmakeControl (kLevel);
    control->KremapToNewDevice (kViewDevice, nullptr);
    ASSERT_TRUE (KControlViewsTest::KsetProxiesOnline (*control, true));
    auto view = KmakeView (*control, 1);
    KTest::KOnDesktop shown (page);

    const struct
    {
        const char* name;
        int clicks;
        int moved; // by a drag of 40 pixels up, 400 at full speed
    } cases[] = { { "single", 1, 400 }, { "double", 2, 50 }, { "triple", 3, 25 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts again from 100, so the value reached is 100 plus that case's own
        // movement: 500, 150 or 125.
        ASSERT_TRUE (control->KupdateNetworkDSPValue (100));
        // A press away from the knob, so that the clicks below are counted from one.
        KTest::Kclick (page, { 300, 250 });
        // The last click is the press that starts the drag, so only clicks minus one are completed
        // here: none for single, two for triple.
        for (int i = 1; i < c.clicks; ++i)
            KTest::Kclick (view->knob, { 40, 60 });
        KTest::KmouseDown (view->knob, { 40, 60 });
        // The whole distance is covered in one move, which takes effect at once, so the value can
        // be checked without pumping messages.
        KTest::KmouseDrag (view->knob, { 40, 20 });
        EXPECT_EQ (100 + c.moved, control->KgetRawValue());
        KTest::KmouseUp (view->knob, { 40, 20 });
    }
}

TEST_F (ControlView, LiveHighlightLabelHeightAndTheComboBoxsCtrlPress)
{
    auto control = KmakeControl (kLevel);
    control->KattachToModule (nullptr);
    ASSERT_TRUE (control->KsetPropertyData (22, 15)) << "the font size property";
    auto view = KmakeView (*control, 0);

    // The highlight is asked for in edit mode and must be ignored; the same call succeeds after
    // the switch to live mode.
    view->KsetHighlighted (true);
    EXPECT_FALSE (view->KisHighlighted()) << "only in live mode";
    view->KsetDisplayMode (1, false);
    view->KsetHighlighted (true);
    EXPECT_TRUE (view->KisHighlighted());

    view->setSize (90, 70);
    // 1.5 x 15 is 22.5, cut to 22. The view's new height of 70 plays no part in it.
    EXPECT_EQ (22, view->KgetLabelHeight()) << "1.5 x the font size, cut to a whole number";
    view->KsetSelected (true);
    // The view was resized before it was selected, and the cover must take the new size.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 90, 70), view->KgetSelectionThumb()->getBounds());

    // With Ctrl the list box selects and drags the control; without, it opens as usual.
    KTest::KOnDesktop shown (page);
    // The box is a local object that JUCE's addAndMakeVisible does not take ownership of, so it is
    // removed from the view again before the scope ends.
    KControlComboBox box (view.get());
    box.setBounds (5, 5, 60, 20);
    view->addAndMakeVisible (box);
    display.calls.clear();
    KTest::Kclick (box, { 10, 10 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (display.calls.isEmpty()) << "the press reached the view's editor handling";
    EXPECT_TRUE (box.getName().isEmpty());
    view->removeChildComponent (&box);
}

// The proxies fail while the view is in edit mode. Both covers are then present, and their order
// decides: the edit cover must be above the blocking one, or the control could no longer be
// selected.
TEST_F (ControlView, AControlThatStopsBeingOperableStaysEditable)
{
    auto control = KmakeControl (kLevel);
    control->KremapToNewDevice (kViewDevice, nullptr);
    ASSERT_TRUE (KControlViewsTest::KsetProxiesOnline (*control, true));
    auto view = KmakeView (*control, 0);
    KTest::KOnDesktop shown (page);

    ASSERT_TRUE (KControlViewsTest::KsetProxiesOnline (*control, false));
    // Created only now that blocking is needed, so the pointer is checked before it is used.
    ASSERT_NE (nullptr, view->KgetBlockingThumb());
    EXPECT_TRUE (view->KgetBlockingThumb()->isVisible()) << "the white cover shows the control is blocked";
    EXPECT_TRUE (isCovering (*view, view->KgetEditThumb())) << "but the edit cover stays on top";
    KTest::Kclick (*view, { 40, 40 });
    EXPECT_TRUE (display.calls.contains ("select v1")) << display.joined();
}

// A live control's value label passes the whole Ctrl-gesture to the control: the press selects
// it, the drag carries the control off its page by drag-and-drop, the release ends it; the value
// stays. Each gesture starts its own drag.
TEST_F (ControlView, ACtrlDragOnALiveControlsLabelCarriesTheControlOffItsPage)
{
    const juce::ModifierKeys ctrlDrag (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    // The controls are declared outside the loop, and the cases refer to them by reference, so
    // they outlive each view made for them.
    KControlDialComponent slider;
    slider.KobjectInitialize();
    slider.KsetDialType (2);
    KControlTextBoxComponent textBox;
    textBox.KobjectInitialize();

    struct Case
    {
        const char* name;
        KControlBaseComponent& control;
        bool isTextBox;
    };
    const Case cases[] = {
        { "slider's value label", slider, false },
        { "text box's label", textBox, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (KControlViewsTest::KbindOnline (c.control, kLevel, 60, 120));
        std::unique_ptr<KGUIControlComponent> view;
        juce::Label* label = nullptr;
        if (c.isTextBox)
        {
            // The label is fetched while the concrete view type is known; after the move only the
            // base pointer is left, which the rest of the loop shares for both kinds.
            auto made = KmakeViewOf<KGUIControlTextBoxComponent> (c.control, 1);
            label = &made->KgetLabel();
            view = std::move (made);
        }
        else
        {
            auto made = KmakeViewOf<KGUIControlDialComponent> (c.control, 1);
            label = made->KgetValueLabel();
            view = std::move (made);
        }
        ASSERT_NE (nullptr, label);
        KTest::KOnDesktop shown (page);
        auto& container = KGUIDragableComponent::KgetDragContainerFor (*view);
        const auto press = label->getLocalBounds().getCentre();

        // The second round repeats the gesture on the same view, so anything the first one left
        // behind would show up as a drag that does not start.
        for (int gesture = 0; gesture < 2; ++gesture)
        {
            SCOPED_TRACE (gesture);
            display.calls.clear();
            recording.writes.clear();
            // The drag's picture is a component on the desktop, so the count from before the
            // gesture tells when it has gone.
            const int desktop = juce::Desktop::getInstance().getNumComponents();
            KTest::KmouseDown (*label, press, ctrlDrag);
            // With Ctrl the press toggles the selection, as opposed to the "select" of a plain
            // click in edit mode.
            EXPECT_TRUE (display.calls.contains ("toggle v1")) << display.joined();
            KTest::KmouseDrag (*label, press + juce::Point<int> (8, 6), ctrlDrag);
            KTest::KmouseDrag (*label, press + juce::Point<int> (30, 20), ctrlDrag);
            EXPECT_TRUE (container.isDragAndDropActive()) << "the control is on its way";
            // The global list of dragged components must hold just this view.
            EXPECT_EQ (juce::Array<KGUIComponent*> ({ view.get() }), gDraggedComponents);
            KTest::KmouseUp (*label, press + juce::Point<int> (30, 20), juce::ModifierKeys::ctrlModifier);
            EXPECT_TRUE (display.calls.contains ("dragEnd")) << display.joined();
            // The framework fades the drag's picture out on the desktop.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&container, desktop]
            {
                return ! container.isDragAndDropActive() && juce::Desktop::getInstance().getNumComponents() <= desktop;
            }, 20000));
            EXPECT_TRUE (recording.writes.empty()) << "the gesture never changes the value";
        }
        // Deletes the view while the page is still on the desktop. Left to the end of the scope it
        // would go after "shown", which is declared later and so destroyed earlier.
        view.reset();
    }
}

// A Ctrl-gesture stays one from its press to its release, wherever Ctrl is let go: a person
// often lets go of Ctrl before the mouse button. The release still ends the control's drag off
// its page (the editor hears its end, the next Ctrl-drag starts its own) and changes no value.
// Before, a release without Ctrl was not passed on from a label (the control's drag stayed
// marked active and the next Ctrl-drag did nothing), and a slider's handle took it as the end
// of a value drag that had never begun.
TEST_F (ControlView, ACtrlDragWhoseCtrlIsLetGoBeforeTheButtonStillEndsAsOne)
{
    const juce::ModifierKeys ctrlDrag (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys plainDrag (juce::ModifierKeys::leftButtonModifier);
    KControlDialComponent slider;
    slider.KobjectInitialize();
    slider.KsetDialType (2);
    KControlTextBoxComponent textBox;
    textBox.KobjectInitialize();

    // Names the component that receives the mouse. The slider appears twice in the cases, because
    // its label and its handle are separate components that must both keep to the gesture.
    enum class Part
    {
        valueLabel,
        handle,
        textBoxLabel
    };
    struct Case
    {
        const char* name;
        KControlBaseComponent& control;
        Part part;
    };
    const Case cases[] = {
        { "slider's value label", slider, Part::valueLabel },
        { "slider's handle", slider, Part::handle },
        { "text box's label", textBox, Part::textBoxLabel },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (KControlViewsTest::KbindOnline (c.control, kLevel, 60, 120));
        std::unique_ptr<KGUIControlComponent> view;
        juce::Component* part = nullptr;
        if (c.part == Part::textBoxLabel)
        {
            auto made = KmakeViewOf<KGUIControlTextBoxComponent> (c.control, 1);
            part = &made->KgetLabel();
            view = std::move (made);
        }
        else
        {
            auto made = KmakeViewOf<KGUIControlDialComponent> (c.control, 1);
            // The label and the thumb are different types, so both are cast to juce::Component to
            // give the conditional expression one type.
            part = c.part == Part::valueLabel ? (juce::Component*) made->KgetValueLabel() : (juce::Component*) made->KgetMainThumb();
            view = std::move (made);
        }
        ASSERT_NE (nullptr, part);
        KTest::KOnDesktop shown (page);
        auto& container = KGUIDragableComponent::KgetDragContainerFor (*view);
        const auto press = part->getLocalBounds().getCentre();
        // Waits up to 20 seconds for the drag to finish and returns whether it did. It is called
        // between the two gestures, so the second cannot find the first one's drag still running.
        const auto dragEnded = [&container] {
            return KTest::KpumpMessagesUntil ([&container] { return ! container.isDragAndDropActive(); }, 20000);
        };

        // Ctrl let go while the control is on its way, then the button.
        display.calls.clear();
        recording.writes.clear();
        KTest::KmouseDown (*part, press, ctrlDrag);
        KTest::KmouseDrag (*part, press + juce::Point<int> (8, 6), ctrlDrag);
        KTest::KmouseDrag (*part, press + juce::Point<int> (30, 20), ctrlDrag);
        ASSERT_TRUE (container.isDragAndDropActive()) << "the control is on its way";
        // Ctrl is gone but the button is still down: this move must be treated as part of the
        // running drag and not as the start of a value change.
        KTest::KmouseDrag (*part, press + juce::Point<int> (40, 24), plainDrag);
        // The release carries no modifiers at all, so it can be recognised as the end of a
        // Ctrl-gesture only by what was remembered from the press.
        KTest::KmouseUp (*part, press + juce::Point<int> (40, 24), {});
        EXPECT_TRUE (display.calls.contains ("dragEnd")) << display.joined();
        // If this flag stayed set, the next Ctrl-drag would not start.
        EXPECT_FALSE (gComponentDragActive) << "the gesture is over";
        EXPECT_TRUE (dragEnded());
        EXPECT_TRUE (recording.writes.empty()) << "the gesture never changes the value";

        // The next Ctrl-drag carries the control off again.
        KTest::KmouseDown (*part, press, ctrlDrag);
        KTest::KmouseDrag (*part, press + juce::Point<int> (8, 6), ctrlDrag);
        KTest::KmouseDrag (*part, press + juce::Point<int> (30, 20), ctrlDrag);
        EXPECT_TRUE (container.isDragAndDropActive()) << "a second gesture starts its own drag";
        // This time Ctrl is held through the release, so the ordinary ending is checked right
        // after the early one, again without a value being written.
        KTest::KmouseUp (*part, press + juce::Point<int> (30, 20), juce::ModifierKeys::ctrlModifier);
        EXPECT_TRUE (dragEnded());
        EXPECT_TRUE (recording.writes.empty());
        view.reset();
    }
}
