#pragma once

#include "ui/controlviews/KGUIControlComponent.h"

#include <functional>

class KControlMeterComponent;

/** The view of a level meter control: a bar of up to 32 segments, vertical or horizontal,
    lit up to the control's value, with the value text below; the peak types hold a red
    segment for 2000 ms after the level rose to it. It only shows what the control receives
    (the page switches the control's subscription on), handles no gestures of its own and
    repaints only the segments between the old and the new level and the label strip. A type
    outside 1 to 4 draws nothing and keeps its last segment sizes. Message thread. */
class KGUIControlMeterComponent : public KGUIControlComponent,
                                  private juce::Timer
{
public:
    static constexpr int kPeakHoldMilliseconds = 2000;
    static constexpr int kDefaultSegmentCount = 16;
    static constexpr juce::uint32 kDefaultLEDColour = 0xFF00A0DC;
    static constexpr juce::uint32 kDefaultLEDOffColour = 0xFF003232;
    static constexpr juce::uint32 kPeakColour = 0xFFFF0000;

    /** The model's properties, then "Detail Config" for a 3rd-party or generic control. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    /** "Detail Config" opens the control's detail dialog; the rest goes to the model. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The millisecond clock of the peak hold; tests install a stepped one. */
    using KClock = std::function<juce::uint32()>;
    /** Installs the clock (an empty one restores the system's) and answers the previous. */
    static KClock KsetClock (KClock clock);

    explicit KGUIControlMeterComponent (KComponent* model);
    ~KGUIControlMeterComponent() override;

    void KobjectInitialize() override;
    void KobtainDataFromModel() override;
    /** Lights the segments of the new level, moves the held peak up and repaints what moved. */
    void KcontrolValueChanged (KControlBaseComponent* control) override;

    /** The lit segments of a value: ((v - min) x count) / (max - min) in whole numbers, held
        within 0 and the count; limits without a range light all above the maximum, none
        otherwise. */
    static int KgetLitCount (juce::int64 value, juce::int64 minimum, juce::int64 maximum, int count) noexcept;

    /** The segment of a value 1-based, in view coordinates. */
    juce::Rectangle<int> KgetSegmentBounds (int segment) const noexcept;

    int KgetMeterType() const noexcept { return meterType; }
    int KgetSegmentCount() const noexcept { return segmentCount; }
    int KgetSegmentWidth() const noexcept { return segmentWidth; }
    int KgetSegmentHeight() const noexcept { return segmentHeight; }
    int KgetLitSegments() const noexcept { return litCount; }
    int KgetPeakSegment() const noexcept { return peakSegment; }
    bool KisPeakTimerRunning() const noexcept { return isTimerRunning(); }
    juce::Colour KgetLEDColour() const noexcept { return ledColour; }
    juce::Colour KgetLEDOffColour() const noexcept { return ledOffColour; }

    /** Every repaint the view asks of itself is counted with its rectangle. */
    int KgetRepaintCount() const noexcept { return repaintCount; }
    juce::Rectangle<int> KgetLastRepaintArea() const noexcept { return lastRepaintArea; }

    /** The peak hold's expiry, as the timer delivers it; also called by tests that step the
        clock. A hold that has not yet lasted its time waits for the rest. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KControlMeterComponent* kgetMeter() const;
    void klayoutSegments();
    int kcurrentLit() const;
    bool kisVertical() const noexcept { return meterType == 1 || meterType == 3; }
    bool kisPeakType() const noexcept { return meterType == 3 || meterType == 4; }
    void krepaint (juce::Rectangle<int> region);
    static juce::uint32 know();

    int ledCount = 0;
    int meterType = 0;
    juce::String maxLabel;
    juce::String minLabel;
    int litCount = -1;
    int peakSegment = -1;
    juce::uint32 peakReleaseTime = 0;
    int segmentWidth = 0;
    int segmentHeight = 0;
    int segmentCount = 0;
    juce::Colour ledColour { kDefaultLEDColour };
    juce::Colour ledOffColour { kDefaultLEDOffColour };
    int repaintCount = 0;
    juce::Rectangle<int> lastRepaintArea;

    JUCE_DECLARE_NON_COPYABLE (KGUIControlMeterComponent)
};
