#pragma once

#include "ui/widgets/KPropertyInputBox.h"

#include <memory>

/** A read-only bar that shows a percentage as "%4.2f%" and turns yellow from the warning
    level and red from the alarm level (fractions of 1; a level of 0 is off). Reports
    nothing. Message thread only. */
class KBasePercentageBar : public KPropertyInputBox
{
public:
    static constexpr juce::uint32 kNormalColour = 0xff808080;
    static constexpr juce::uint32 kWarningColour = 0xffffff00;
    static constexpr juce::uint32 kAlarmColour = 0xffff0000;

    KBasePercentageBar();
    ~KBasePercentageBar() override;

    void KsetRange (double newWarningLevel, double newAlarmLevel) noexcept;

    /** Shows the percentage; a full bar stops just short of 1. */
    void KsetValue (double percentage);

    double KgetProgress() const noexcept { return progress; }

    /** The text the bar shows. */
    const juce::String& KgetText() const noexcept { return text; }

    void KsetEnabled (bool shouldBeEnabled) override { bar->setEnabled (shouldBeEnabled); }
    juce::Component* KgetComponent() override { return bar.get(); }

    /** Empties the bar. */
    void KshowMixedValue() override { progress = 0.0; }

    juce::ProgressBar& KgetBar() noexcept { return *bar; }

private:
    double progress = 0.0;       // the bar reads it on its own timer
    double warningLevel = 0.0;
    double alarmLevel = 0.0;
    juce::String text;
    std::unique_ptr<juce::ProgressBar> bar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBasePercentageBar)
};
