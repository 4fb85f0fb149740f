/*
 * Shows a percentage as text and bar length and picks the bar's colour from two levels. The bar
 * holds a reference to progress, so KsetValue only has to update that member.
 */
#include "ui/widgets/KBasePercentageBar.h"

namespace
{
    constexpr double kPercentageBarFullProgress = 0.9999;
}

KBasePercentageBar::KBasePercentageBar()
    : bar (std::make_unique<juce::ProgressBar> (progress))
{
    bar->setColour (juce::ProgressBar::foregroundColourId, juce::Colour (kNormalColour));
    text = juce::String (progress);
    bar->setTextToDisplay (text);
}

KBasePercentageBar::~KBasePercentageBar() = default;

// New levels take effect at the next KsetValue; the current colour stays.
void KBasePercentageBar::KsetRange (double newWarningLevel, double newAlarmLevel) noexcept
{
    warningLevel = newWarningLevel;
    alarmLevel = newAlarmLevel;
}

void KBasePercentageBar::KsetValue (double percentage)
{
    text = juce::String::formatted ("%4.2f", percentage) + "%";
    bar->setTextToDisplay (text);

    progress = percentage / 100.0;
    // JUCE draws a progress of 1 or more as a busy animation. The text keeps the real figure, such
    // as "120.00%".
    if (progress >= 1.0)
        progress = kPercentageBarFullProgress;

    juce::uint32 colour = kNormalColour;
    if (alarmLevel > 0.0 && progress >= alarmLevel)
        colour = kAlarmColour;
    else if (warningLevel > 0.0 && progress >= warningLevel)
        colour = kWarningColour;
    bar->setColour (juce::ProgressBar::foregroundColourId, juce::Colour (colour));
}
