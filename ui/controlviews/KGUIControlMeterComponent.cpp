/*
 * Draws a segmented level bar with a value text below it, and for the peak types a marker that
 * stays on the highest segment for a hold time. A model refresh or resize lays out the segments; a
 * value change compares the new level with the one last painted and invalidates just the strip
 * between them. Painting records the level and text value it showed, which later changes are
 * compared against. A timer removes the marker once its hold has run out.
 */
#include "ui/controlviews/KGUIControlMeterComponent.h"

#include "pages/KControlMeterComponent.h"

namespace
{
    constexpr int meterDefaultWidth = 20;
    constexpr int meterDefaultHeight = 40;
    constexpr int segmentGap = 2;
    constexpr int meterMargin = 5;
    constexpr float segmentCorner = 2.0f;

    // One clock shared by all meters, empty until KsetClock installs one; while it is empty,
    // know() reads JUCE's millisecond counter.
    KGUIControlMeterComponent::KClock& meterClock()
    {
        static KGUIControlMeterComponent::KClock clock;
        return clock;
    }
}

// Hands back the clock it replaces so that the caller can restore it afterwards.
KGUIControlMeterComponent::KClock KGUIControlMeterComponent::KsetClock (KClock clock)
{
    auto previous = std::move (meterClock());
    meterClock() = std::move (clock);
    return previous;
}

juce::uint32 KGUIControlMeterComponent::know()
{
    return meterClock() ? meterClock()() : juce::Time::getMillisecondCounter();
}

KGUIControlMeterComponent::KGUIControlMeterComponent (KComponent* model) : KGUIControlComponent (model)
{
    KsetMinimumSize (meterDefaultWidth, meterDefaultHeight);
    setSize (meterDefaultWidth, meterDefaultHeight);
}

KGUIControlMeterComponent::~KGUIControlMeterComponent()
{
    stopTimer();
}

KControlMeterComponent* KGUIControlMeterComponent::kgetMeter() const
{
    return dynamic_cast<KControlMeterComponent*> (KgetControl());
}

void KGUIControlMeterComponent::KobjectInitialize()
{
    // Type 0 draws no segments, and a model with another type then counts as a layout change in
    // KobtainDataFromModel.
    meterType = 0;
    maxLabel.clear();
    minLabel.clear();
    KGUIControlComponent::KobjectInitialize();
    peakSegment = -1;
    litCount = -1;
    ledColour = juce::Colour (kDefaultLEDColour);
    ledOffColour = juce::Colour (kDefaultLEDOffColour);
}

void KGUIControlMeterComponent::KobtainDataFromModel()
{
    bool layoutChanged = false;
    if (auto* meter = kgetMeter())
    {
        // Compared before the fields below are overwritten, otherwise a change of count or type
        // would go unnoticed and the old segment sizes would stay.
        layoutChanged = meter->KgetLEDCount() != ledCount || meter->KgetMeterType() != meterType;
        ledCount = meter->KgetLEDCount();
        meterType = meter->KgetMeterType();
        ledColour = KgetNamedColour (meter->KgetLEDColour(), juce::Colour (kDefaultLEDColour));
        ledOffColour = KgetNamedColour (meter->KgetLEDOffColour(), juce::Colour (kDefaultLEDOffColour));
        maxLabel = meter->KgetMaximumLabel();
        minLabel = meter->KgetMinimumLabel();
    }
    KGUIControlComponent::KobtainDataFromModel();
    if (layoutChanged)
    {
        KGUIControlComponent::resized();
        klayoutSegments();
    }
    // -1 matches no real level, so the next value change repaints the bar. Clearing the peak ends
    // a running hold: the timer finds no peak and stops.
    litCount = -1;
    peakSegment = -1;
    lastShownValue = kNoValueShown;
    krepaint (getLocalBounds());
}

void KGUIControlMeterComponent::resized()
{
    KGUIControlComponent::resized();
    klayoutSegments();
}

void KGUIControlMeterComponent::klayoutSegments()
{
    if (kgetMeter() == nullptr)
        return;

    const int h = getHeight() - labelHeight;
    const int w = getWidth();
    const int count = ledCount < 1 ? kDefaultSegmentCount : ledCount;
    if (kisVertical())
    {
        segmentCount = count;
        segmentWidth = w - 10;
        // Between count segments lie count - 1 gaps, inside a margin of 5 at each end. With h 100
        // and 10 segments this gives (100 - 10 - 20 + 2) / 10 = 7; the division's remainder stays
        // empty at the far end.
        segmentHeight = (h - 10 - segmentGap * count + segmentGap) / count;
        if (segmentHeight < 2)
        {
            segmentHeight = 2;
            // Segments of 2 plus a gap of 2 take 4 pixels each, so fewer are shown than asked for:
            // h 50 with 20 segments gives 10. A very small view can give zero or less, which paint
            // and KgetLitCount take as no segments.
            segmentCount = (h - 10) / 4;
        }
    }
    else if (meterType == 2 || meterType == 4)
    {
        segmentCount = count;
        segmentHeight = h - 10;
        segmentWidth = (w - 10 - segmentGap * count + segmentGap) / count;
        if (segmentWidth < 2)
        {
            segmentWidth = 2;
            segmentCount = (w - 10) / 4;
        }
    }
    // Any other type keeps the sizes it had.
}

int KGUIControlMeterComponent::KgetLitCount (juce::int64 value, juce::int64 minimum, juce::int64 maximum, int count) noexcept
{
    if (count <= 0)
        return 0;
    // An empty range would divide by zero below, so the bar is then either full or dark.
    if (maximum <= minimum)
        return value > maximum ? count : 0;
    // Rounds down before clamping: 50 in a range of 0 to 200 with 10 segments lights 2, and the
    // last segment lights only at the maximum.
    return (int) juce::jlimit<juce::int64> (0, count, (value - minimum) * count / (maximum - minimum));
}

int KGUIControlMeterComponent::kcurrentLit() const
{
    const auto* control = KgetControl();
    return KgetLitCount (control != nullptr ? control->KgetRawValue() : 0, effectiveMinimum, effectiveMaximum, segmentCount);
}

// Segments are numbered from 1, upwards from the bottom or rightwards from the left. The repaint
// rectangles in KcontrolValueChanged and timerCallback repeat this arithmetic and must follow any
// change here.
juce::Rectangle<int> KGUIControlMeterComponent::KgetSegmentBounds (int segment) const noexcept
{
    const int h = getHeight();
    if (kisVertical())
        return { meterMargin, h - labelHeight - meterMargin - segmentHeight - (segment - 1) * (segmentHeight + segmentGap),
                 segmentWidth, segmentHeight };
    return { meterMargin + (segment - 1) * (segmentWidth + segmentGap), h - labelHeight - segmentHeight, segmentWidth,
             segmentHeight };
}

void KGUIControlMeterComponent::krepaint (juce::Rectangle<int> region)
{
    ++repaintCount;
    lastRepaintArea = region;
    repaint (region);
}

//==============================================================================
void KGUIControlMeterComponent::paint (juce::Graphics& g)
{
    // Set directly: the setter repaints, which would loop from inside paint.
    backgroundColour = componentColour;
    gradient = false;
    KGUIControlComponent::paint (g);

    auto* meter = kgetMeter();
    if (meter == nullptr || meterType < 1 || meterType > 4)
        return;

    const int lit = kcurrentLit();
    const auto clip = g.getClipBounds();
    for (int i = 1; i <= segmentCount; ++i)
    {
        const auto segment = KgetSegmentBounds (i);
        if (! segment.intersects (clip))
            continue;
        g.setColour (i <= lit ? ledColour : ledOffColour);
        g.fillRoundedRectangle (segment.toFloat(), segmentCorner);
    }
    // Recorded here rather than on a value change, so that several changes before one paint are
    // all measured from what is on screen.
    litCount = lit;

    if (kisPeakType() && peakSegment > 0)
    {
        g.setColour (juce::Colour (kPeakColour));
        g.fillRoundedRectangle (KgetSegmentBounds (peakSegment).toFloat(), segmentCorner);
    }

    const juce::int64 v = meter->KgetRawValue();
    juce::String text;
    double compared = 0.0;
    // Outside the effective range the text stays at the nearer limit, whatever the raw value.
    if (v > effectiveMaximum)
    {
        text = meter->KgetDSPValueText (effectiveMaximum);
        compared = meter->KgetDisplayValueOf (effectiveMaximum);
    }
    else if (v < effectiveMinimum)
    {
        text = meter->KgetDSPValueText (effectiveMinimum);
        compared = meter->KgetDisplayValueOf (effectiveMinimum);
    }
    else
    {
        text = meter->KgetValueText();
        compared = meter->KgetDisplayValue();
    }

    const int w = getWidth();
    const int h = getHeight();
    const bool clipInLabel = clip.getX() < w && clip.getRight() > 0 && clip.getY() < h && clip.getBottom() > h - labelHeight;
    if (compared != lastShownValue || lastShownValue == kNoValueShown || clipInLabel)
    {
        lastShownValue = compared;
        if (v >= effectiveMaximum && maxLabel.isNotEmpty())
            text = maxLabel;
        else if (v <= effectiveMinimum && minLabel.isNotEmpty())
            text = minLabel;
        g.setColour (KgetTextColour());
        g.setFont ((float) meter->KgetFontSize());
        g.drawText (text, meterMargin, h - labelHeight - 1, w - 2 * meterMargin, labelHeight, juce::Justification::centred, true);
    }
}

//==============================================================================
void KGUIControlMeterComponent::KcontrolValueChanged (KControlBaseComponent*)
{
    auto* meter = kgetMeter();
    if (meter == nullptr || ! isShowing())
        return;

    const int lit = kcurrentLit();
    // Only a level above the held peak moves the marker and restarts the hold; reaching the same
    // segment again does not extend it. After a reset a level of 0 can be stored as the peak,
    // which paint and the timer treat as none.
    if (kisPeakType() && lit > litCount && lit > peakSegment)
    {
        peakSegment = lit;
        peakReleaseTime = know() + (juce::uint32) kPeakHoldMilliseconds;
        startTimer (kPeakHoldMilliseconds);
    }

    if (lastShownValue == kNoValueShown || lastShownValue != meter->KgetDisplayValue())
        krepaint ({ meterMargin, getHeight() - labelHeight - 1, getWidth() - 2 * meterMargin, labelHeight });

    if (lit != litCount)
    {
        const int stored = litCount;
        // The extra one includes the segment at the lower level. Going from 4 to 7 covers segments
        // 4 to 7, four pitches in all.
        const int changed = std::abs (lit - stored) + 1;
        if (kisVertical())
        {
            const int p = segmentHeight + segmentGap;
            // The 3 is the margin of 5 less the gap of 2, which puts the top edge exactly on the
            // higher segment's top.
            krepaint ({ meterMargin, getHeight() - labelHeight - 3 - p * juce::jmax (lit, stored), segmentWidth, changed * p });
        }
        else
        {
            const int p = segmentWidth + segmentGap;
            krepaint ({ meterMargin + (juce::jmin (lit, stored) - 1) * p, getHeight() - labelHeight - segmentHeight, changed * p,
                        segmentHeight });
        }
    }
}

void KGUIControlMeterComponent::timerCallback()
{
    // The hold lasts its full time even when the timer fires early or the clock is stepped.
    const auto remaining = (juce::int32) (peakReleaseTime - know());
    if (peakSegment > 0 && remaining > 0)
    {
        startTimer (remaining);
        return;
    }

    stopTimer();
    if (peakSegment <= 0)
        return;
    if (meterType == 3)
    {
        const int p = segmentHeight + segmentGap;
        krepaint ({ meterMargin, getHeight() - p * peakSegment - labelHeight - meterMargin, segmentWidth, p });
    }
    else if (meterType == 4)
    {
        const int p = segmentWidth + segmentGap;
        krepaint ({ meterMargin + (peakSegment - 1) * p, getHeight() - labelHeight - segmentHeight, p, segmentHeight });
    }
    // Cleared last because the rectangles above need the segment number; the repaint is carried
    // out later, when the marker is already gone.
    peakSegment = -1;
}

bool KGUIControlMeterComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    return kgetPropertiesWithDetailConfig (list, editFlag, editableFlag);
}

bool KGUIControlMeterComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The 3rd-party dialog's toggle flag: set for the dial, not for meters and LEDs.
    return ksetPropertyOrOpenDetailConfig (propertyNumber, value, true, false);
}
