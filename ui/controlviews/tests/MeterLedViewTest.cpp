/*
 * Drives meter and LED views through their control models and checks segment counts, lit levels,
 * repaint areas, colours and label text. The fixture builds a control on the level parameter and
 * puts a view of it on its page; a test then sets a value on the control and reads the effect from
 * the view, or from the pixels of a snapshot. Peak hold tests replace the meter's static clock
 * with one they step by hand. A view is built on a pointer to its control, so the control is
 * created first and outlives the view.
 */
#include "pages/KControlDialComponent.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIControlLedComponent.h"
#include "ui/controlviews/KGUIControlMeterComponent.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"

namespace
{
    using KControlViewsTest::kLevel;

    /** A stepped millisecond clock for the peak hold, installed for one test. */
    class KSteppedMeterClock
    {
    public:
        // KsetClock hands back the clock it replaces, which is kept for the destructor. The lambda
        // reads now through this; now is declared before previous, so it is already set when the
        // clock goes in.
        KSteppedMeterClock() : previous (KGUIControlMeterComponent::KsetClock ([this] { return now; })) {}
        ~KSteppedMeterClock() { KGUIControlMeterComponent::KsetClock (std::move (previous)); }

        juce::uint32 now = 100000;

    private:
        KGUIControlMeterComponent::KClock previous;
        // The installed lambda holds this object's address, and a copy would put the previous
        // clock back a second time.
        JUCE_DECLARE_NON_COPYABLE (KSteppedMeterClock)
    };

    /** Meters and LEDs on the level parameter (0 to 1000), their values set as the device's. */
    class MeterLedWorld : public KControlViewsTest::KControlViewWorld
    {
    protected:
        // Sets up a control of any class on the level parameter. The identifier goes in before the
        // parameter cache is updated, and the size is set before any view is built from the
        // control.
        template <typename Control>
        std::unique_ptr<Control> makeBound (int width, int height)
        {
            auto control = std::make_unique<Control>();
            control->KobjectInitialize();
            control->KsetParameterKind (KControlBaseComponent::kVendorParameter);
            control->KappendDSPParameterID (KControlViewsTest::KmakeViewIdentifier (kLevel));
            control->KupdateDSPParameterCache();
            control->KsetComponentSizeAndPosition (10, 10, width, height);
            // Offline edit mode: no proxies, so no blocking cover over the live view.
            control->KattachToModule (nullptr);
            return control;
        }

        // The page does not own the view: the caller holds it, and a JUCE component leaves its
        // parent when it is destroyed. The control is taken by reference and must outlive the
        // returned view.
        template <typename View>
        std::unique_ptr<View> showOnPage (KControlBaseComponent& control)
        {
            // Only a page without a size gets the default one, so a test that sized the page
            // itself keeps its own.
            if (page.getWidth() == 0)
                page.setSize (400, 300);
            auto view = std::make_unique<View> (&control);
            view->KobjectInitialize();
            page.addAndMakeVisible (view.get());
            view->KsetDisplayMode (1, false);
            // Brings the control's type, count and size into the view, so these have to be set on
            // the control beforehand or followed by another refresh.
            view->KrefreshFromModel();
            return view;
        }

        std::unique_ptr<KControlMeterComponent> makeMeter (int type, int leds, int width, int height)
        {
            auto meter = makeBound<KControlMeterComponent> (width, height);
            meter->KsetMeterType (type);
            meter->KsetLEDCount (leds);
            return meter;
        }
    };

    using MeterView = MeterLedWorld;
    using LedView = MeterLedWorld;

    // Renders the view into an image that is thrown away, which runs its paint code at once
    // instead of waiting for the message loop. The tests call it before they read KgetLitSegments.
    void paintOnce (juce::Component& view)
    {
        (void) view.createComponentSnapshot (view.getLocalBounds());
    }
}

// The lit count is the value's share of the range times the segment count, rounded down and kept
// between 0 and the count: 999 of 1000 on 16 segments is 15.98, so 15 light and the last one needs
// the full maximum.
TEST (MeterLevel, LitSegmentsFollowTheValueBetweenTheLimits)
{
    const struct
    {
        const char* name;
        // 64 bits are needed because the sentinel limits lie 4294967294 apart, more than a 32-bit
        // integer holds. Zero is exactly half way, hence 16 of 32. Equal limits leave a range of
        // zero, which cannot be divided by and so has its own results.
        juce::int64 value, minimum, maximum;
        int count, lit;
    } cases[] = {
        { "minimum", 0, 0, 1000, 16, 0 },
        { "truncated", 999, 0, 1000, 16, 15 },
        { "maximum", 1000, 0, 1000, 16, 16 },
        { "above the maximum lights every segment", 5000, 0, 1000, 16, 16 },
        { "below the minimum lights none", -20, 0, 1000, 16, 0 },
        { "sentinel limits", 0, -2147483647, 2147483647, 32, 16 },
        { "equal limits light none at the limit", 5, 5, 5, 16, 0 },
        { "equal limits, above", 6, 5, 5, 16, 16 },
        { "no segments", 500, 0, 1000, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.lit, KGUIControlMeterComponent::KgetLitCount (c.value, c.minimum, c.maximum, c.count));
    }
}

// Across the bar a segment is 10 pixels smaller than the space: width 30 gives 20, and height 61
// less the strip of 22 gives 29. Along the bar the segments share what is left, so 222 high leaves
// 200 for 16 segments of 10 and their gaps. In the two cramped cases 60 pixels cannot hold 32
// segments of 2 pixels, so the count drops to 12 instead of the segments getting thinner.
TEST_F (MeterView, SegmentLayoutFollowsTheCountTypeAndSize)
{
    const struct
    {
        const char* name;
        int type, leds, width, height;
        int count, segmentWidth, segmentHeight;
    } cases[] = {
        // Font size 15 of a new control: a label strip of 22.
        { "no LEDs give sixteen", 1, 0, 30, 222, 16, 20, 10 },
        { "vertical", 1, 10, 30, 142, 10, 20, 9 },
        { "too low for its segments", 3, 32, 30, 82, 12, 20, 2 },
        { "horizontal", 2, 8, 170, 61, 8, 18, 29 },
        { "too narrow for its segments", 4, 32, 60, 61, 12, 2, 29 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto meter = makeMeter (c.type, c.leds, c.width, c.height);
        auto view = showOnPage<KGUIControlMeterComponent> (*meter);
        // The expected sizes are worked out from this strip height, so the test stops here if it
        // differs.
        ASSERT_EQ (22, view->KgetLabelHeight());
        EXPECT_EQ (c.count, view->KgetSegmentCount());
        EXPECT_EQ (c.segmentWidth, view->KgetSegmentWidth());
        EXPECT_EQ (c.segmentHeight, view->KgetSegmentHeight());
    }

    // A type outside 1 to 4 keeps the sizes it had and draws nothing but the base.
    auto meter = makeMeter (1, 10, 30, 142);
    auto view = showOnPage<KGUIControlMeterComponent> (*meter);
    // The view was laid out as type 1 first, so the refresh has earlier sizes to keep.
    meter->KsetMeterType (7);
    view->KrefreshFromModel();
    EXPECT_EQ (10, view->KgetSegmentCount());
    EXPECT_EQ (9, view->KgetSegmentHeight());
    paintOnce (*view);
    // -1 means that no level was drawn, unlike 0, which a meter of a known type reports at its
    // minimum.
    EXPECT_EQ (-1, view->KgetLitSegments());
}

// Segments are numbered from 1 at the minimum end, so segment 10 of 10 is the last to light. The
// same pixel is sampled with the value at five times the maximum and again at the minimum.
TEST_F (MeterView, AboveTheMaximumEverySegmentLightsAndTheMaximumLabelShows)
{
    auto meter = makeMeter (1, 10, 40, 141);
    meter->KsetMaximumLabel ("CLIP");
    auto view = showOnPage<KGUIControlMeterComponent> (*meter);
    KTest::KOnDesktop shown (page);

    meter->KsetCurrentValue (5000);
    paintOnce (*view);
    EXPECT_EQ (10, view->KgetLitSegments());
    const auto image = view->createComponentSnapshot (view->getLocalBounds());
    const auto top = view->KgetSegmentBounds (10).getCentre();
    EXPECT_EQ (view->KgetLEDColour(), image.getPixelAt (top.x, top.y));

    meter->KsetCurrentValue (0);
    paintOnce (*view);
    EXPECT_EQ (0, view->KgetLitSegments());
    const auto offImage = view->createComponentSnapshot (view->getLocalBounds());
    EXPECT_EQ (view->KgetLEDOffColour(), offImage.getPixelAt (top.x, top.y));
}

// With 20 segments over 0 to 1000 each stands for 50, so 500 is segment 10, 150 is 3 and 600 is
// 12. The first rise comes at 100000 and the second at 101500; the check at 102500 still finds the
// peak, and the one at 103500, exactly 2000 after the second rise, drops it.
TEST_F (MeterView, APeakIsHeldForTwoSecondsAndARiseRestartsTheHold)
{
    KSteppedMeterClock clock;
    auto meter = makeMeter (3, 20, 30, 250);
    auto view = showOnPage<KGUIControlMeterComponent> (*meter);
    KTest::KOnDesktop shown (page);
    ASSERT_EQ (20, view->KgetSegmentCount());

    meter->KsetCurrentValue (500); // segment 10
    // The peak is taken when the value arrives, before anything is painted.
    EXPECT_EQ (10, view->KgetPeakSegment());
    EXPECT_TRUE (view->KisPeakTimerRunning());
    paintOnce (*view);

    meter->KsetCurrentValue (150); // falls to 3
    paintOnce (*view);
    EXPECT_EQ (3, view->KgetLitSegments());
    EXPECT_EQ (10, view->KgetPeakSegment());
    const auto image = view->createComponentSnapshot (view->getLocalBounds());
    const auto peak = view->KgetSegmentBounds (10).getCentre();
    EXPECT_EQ (juce::Colour (KGUIControlMeterComponent::kPeakColour), image.getPixelAt (peak.x, peak.y));

    clock.now += 1500;
    meter->KsetCurrentValue (600); // rises to 12 within the hold
    EXPECT_EQ (12, view->KgetPeakSegment());
    paintOnce (*view);

    clock.now += 1000; // 2500 after the first rise, 1000 after the second
    // The callback is called directly, so the outcome depends on the stepped clock and not on when
    // a real timer fires.
    view->timerCallback();
    EXPECT_EQ (12, view->KgetPeakSegment()) << "the second rise restarted the hold";
    EXPECT_TRUE (view->KisPeakTimerRunning());

    clock.now += 1000;
    // Counted just before the callback, so that the one extra repaint can only be the one that
    // removes the peak.
    const int repaints = view->KgetRepaintCount();
    view->timerCallback();
    EXPECT_EQ (-1, view->KgetPeakSegment());
    EXPECT_FALSE (view->KisPeakTimerRunning());
    EXPECT_EQ (repaints + 1, view->KgetRepaintCount());
    EXPECT_TRUE (view->KgetLastRepaintArea().contains (view->KgetSegmentBounds (12))) << "the red segment is erased";
}

// The value falls from 900 to 100 while the clock stands still, so a missing peak cannot be
// explained by a hold that ran out.
TEST_F (MeterView, PlainMetersNeverHoldAPeak)
{
    KSteppedMeterClock clock;
    for (int type : { 1, 2 })
    {
        SCOPED_TRACE (type);
        auto meter = makeMeter (type, 16, 60, 200);
        auto view = showOnPage<KGUIControlMeterComponent> (*meter);
        KTest::KOnDesktop shown (page);
        meter->KsetCurrentValue (900);
        meter->KsetCurrentValue (100);
        EXPECT_EQ (-1, view->KgetPeakSegment());
        EXPECT_FALSE (view->KisPeakTimerRunning());
    }
}

// Each of the 20 segments stands for 50, so going from 250 to 400 moves the level from 5 to 8 and
// only segments 6 to 8 change. Segment 2 stays lit and segment 12 stays dark, so neither may be in
// the repainted area.
TEST_F (MeterView, AValueRepaintsOnlyTheSegmentsBetweenTheLevels)
{
    auto meter = makeMeter (1, 20, 30, 250);
    auto view = showOnPage<KGUIControlMeterComponent> (*meter);
    KTest::KOnDesktop shown (page);
    meter->KsetCurrentValue (250); // 5 segments
    paintOnce (*view);

    const int before = view->KgetRepaintCount();
    meter->KsetCurrentValue (400); // 8 segments
    EXPECT_EQ (before + 2, view->KgetRepaintCount()) << "the label strip and the segments";
    // The segments are repainted after the label strip, so the last area is theirs.
    const auto area = view->KgetLastRepaintArea();
    EXPECT_TRUE (area.contains (view->KgetSegmentBounds (6)));
    EXPECT_TRUE (area.contains (view->KgetSegmentBounds (8)));
    EXPECT_FALSE (area.intersects (view->KgetSegmentBounds (2)));
    EXPECT_FALSE (area.intersects (view->KgetSegmentBounds (12)));
}

// The threshold itself counts as reached: at 10 the lamp is lit and at 9 it is not, and reverse
// swaps the two.
TEST_F (LedView, TheLampFollowsTheThresholdAndRepaintsOnlyWhenItsStateChanges)
{
    const struct
    {
        bool reverse;
        int value;
        bool lit;
    } cases[] = { { false, 10, true }, { false, 9, false }, { true, 10, false }, { true, 9, true } };
    for (const auto& c : cases)
        EXPECT_EQ (c.lit, KGUIControlLedComponent::KisLit (c.value, 10, c.reverse)) << c.value << " reverse " << c.reverse;

    auto led = makeBound<KControlLedComponent> (90, 30);
    led->KsetThreshold (10);
    auto view = showOnPage<KGUIControlLedComponent> (*led);
    KTest::KOnDesktop shown (page);

    // Holds the expected count; it is raised only where the lamp changes state, at 12 and at 3.
    int repaints = view->KgetRepaintCount();
    led->KsetCurrentValue (12);
    EXPECT_TRUE (view->KisLampLit());
    EXPECT_EQ (++repaints, view->KgetRepaintCount());
    // Only the lamp, 5 pixels in from the left, top and bottom of the 90 x 30 view, and not the
    // label beside it.
    EXPECT_EQ (juce::Rectangle<int> (5, 5, 15, 20), view->KgetLastRepaintArea());
    led->KsetCurrentValue (15);
    EXPECT_EQ (repaints, view->KgetRepaintCount()) << "still lit: nothing repainted";
    led->KsetCurrentValue (3);
    EXPECT_FALSE (view->KisLampLit());
    EXPECT_EQ (++repaints, view->KgetRepaintCount());
}

// An empty or unknown name falls back to red. transparentBlack is a known name whose colour is
// fully transparent, so it must not be taken for a failed lookup.
TEST_F (LedView, ColourNamesAndTheLabel)
{
    const struct
    {
        const char* name;
        juce::Colour on;
    } cases[] = {
        { "", juce::Colour (0xFFFF0000) },
        { "no such colour", juce::Colour (0xFFFF0000) },
        { "lime", juce::Colour (0xFF00FF00) },
        { "transparentBlack", juce::Colour (0x00000000) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto led = makeBound<KControlLedComponent> (90, 30);
        led->KsetLEDColour (c.name);
        auto view = showOnPage<KGUIControlLedComponent> (*led);
        EXPECT_EQ (c.on, view->KgetOnColour());
        // withAlpha replaces the alpha, so it would turn a transparent colour into a visible 30
        // percent black; such a colour therefore stays as it is when off.
        EXPECT_EQ (c.on.isTransparent() ? c.on : c.on.withAlpha (0.3f), view->KgetOffColour());
    }

    auto withUnit = makeBound<KControlLedComponent> (90, 30);
    withUnit->KsetThreshold (10);
    auto view = showOnPage<KGUIControlLedComponent> (*withUnit);
    // The raw threshold of 10 is shown with the two decimals and the dB unit of the level's
    // definition.
    EXPECT_EQ ("0.10dB", view->KgetLabelText());
    withUnit->KsetShowUnit (false);
    EXPECT_EQ ("0.10dB", view->KgetLabelText()) << "the unit once, whether the control's text carries it or not";

    // Built without makeBound, so it has no parameter identifier from which a unit could come.
    auto unbound = std::make_unique<KControlLedComponent>();
    unbound->KobjectInitialize();
    unbound->KsetThreshold (10);
    auto bare = showOnPage<KGUIControlLedComponent> (*unbound);
    EXPECT_EQ (unbound->KgetControlValueText (10), bare->KgetLabelText()) << "no parameter, no unit";
}

TEST_F (MeterView, SamplePageOfEveryDialStyleMeterTypeAndTwoLEDs)
{
    // Set before the first view is shown, which keeps showOnPage from applying its smaller
    // default.
    page.setSize (1000, 420);
    juce::OwnedArray<KControlBaseComponent> controls;
    juce::OwnedArray<juce::Component> views;
    for (int style = 1; style <= 12; ++style)
    {
        const bool wide = style == 3 || style == 10 || style == 5 || style == 6 || style == 7 || style == 8 || style == 12;
        auto dial = makeBound<KControlDialComponent> (wide ? 120 : 60, wide ? 50 : 140);
        dial->KsetDialType (style);
        // Six columns of 160 by 150 pixels: style 8 lands in column 1 of row 1, at (170, 160).
        // This replaces the position from makeBound before the view is built.
        dial->KsetComponentSizeAndPosition (10 + ((style - 1) % 6) * 160, 10 + ((style - 1) / 6) * 150, wide ? 120 : 60,
                                            wide ? 50 : 140);
        dial->KsetCurrentValue (style * 70);
        dial->KsetActionValue (style * 70);
        dial->KsetKnobColour (style >= 9 ? "orange" : "");
        // The view is built while dial still holds the control; after the release below, dial is
        // null.
        views.add (showOnPage<KGUIControlDialComponent> (*dial).release());
        controls.add (dial.release());
    }
    // Plain pointers for setting values later; the controls array owns the meters.
    juce::Array<KControlMeterComponent*> meters;
    for (int type = 1; type <= 4; ++type)
    {
        const bool vertical = type == 1 || type == 3;
        auto meter = makeMeter (type, 16, vertical ? 40 : 150, vertical ? 110 : 50);
        meter->KsetComponentSizeAndPosition (10 + (type - 1) * 170, 310, vertical ? 40 : 150, vertical ? 110 : 50);
        views.add (showOnPage<KGUIControlMeterComponent> (*meter).release());
        meters.add (meter.get());
        controls.add (meter.release());
    }
    // One lamp lit in the default red, with 20 over the threshold of 10, and one lime lamp left
    // unlit at 0.
    for (int i = 0; i < 2; ++i)
    {
        auto led = makeBound<KControlLedComponent> (90, 30);
        led->KsetComponentSizeAndPosition (700, 310 + i * 40, 90, 30);
        led->KsetThreshold (10);
        led->KsetLEDColour (i == 0 ? "" : "lime");
        led->KsetCurrentValue (i == 0 ? 20 : 0);
        views.add (showOnPage<KGUIControlLedComponent> (*led).release());
        controls.add (led.release());
    }

    KTest::KOnDesktop shown (page);
    // Levels that rose and fell again, so that the peak meters hold a red segment.
    for (int i = 0; i < meters.size(); ++i)
    {
        // The snapshot in between paints the high level before the value falls to 250, 400, 550 or
        // 700, depending on the meter.
        meters[i]->KsetCurrentValue (900);
        (void) page.createComponentSnapshot (page.getLocalBounds());
        meters[i]->KsetCurrentValue (250 + i * 150);
    }
    const auto file = KTest::KwriteSnapshot (page, "ControlPageDialsMetersLeds");
    EXPECT_TRUE (file.existsAsFile());
    // The views go before their controls.
    views.clear();
}
