#include "ui/processorpanel/KProcessorControlPanelT4.h"

#include "dsp/KControlDSPData.h"
#include "dsp/KParameterBlocks.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"

#include <functional>

// The input side's own pages: the strip of one input channel (page type 5) and the compressors
// of the four inputs side by side (page type 6). Both draw a channel's compressor the same way.
namespace
{
    constexpr int inputSide = 0;
    constexpr int inputBypassCode = 61;
    constexpr int inputCompressorMeterCode = 4;
    constexpr int inputChannelCount = 4;
    constexpr int inputNumEqualiserBands = 8;

    const char* const inputBypassText = "Bypass";
    const char* const inputChannelLetters[] = { "A", "B", "C", "D" };
}

//==============================================================================
juce::Rectangle<int> KProcessorControlPanelT4::kaddInputCompressorGroup (juce::Point<int> origin, juce::uint8 channel)
{
    // Each item's bounds are planned before its parameter is looked up and stay planned when it
    // is skipped: the compressor page places its next channel after the bounds planned last.
    juce::Rectangle<int> planned;
    const auto plan = [&planned, origin] (int x, int y, int width, int height) {
        planned = juce::Rectangle<int> (x, y, width, height) + origin;
        return planned;
    };
    const auto at = [channel] (int code) { return KParameterAddress { inputSide, K_BLOCK_COMPRESSOR, 0, code, channel, 0 }; };

    kaddPageToggle (at (inputBypassCode), plan (0, 0, 60, 20), true);
    kaddPageLabel ("Threshold", plan (0, 20, 60, 50));
    kaddPageLabel ("Attack", plan (0, 70, 60, 50));
    kaddPageLabel ("Release", plan (0, 120, 60, 50));
    kaddPageLabel ("Ratio", plan (0, 170, 60, 30));
    kaddPageLabel ("Comprossor", plan (60, 0, 180, 20));

    const auto thresholdBounds = plan (60, 20, 120, 50);
    if (dynamic_cast<KParameterComperssor*> (KgetControlData()->KgetParameter (inputSide, K_BLOCK_COMPRESSOR, 0)) == nullptr)
        return planned;

    kaddPageDial (kDialObjectID, at (0), thresholdBounds, kHorizontalSimpleSliderStyle);
    kaddPageDial (kDialObjectID, at (1), plan (60, 70, 120, 50), kHorizontalSimpleSliderStyle);
    kaddPageDial (kDialObjectID, at (2), plan (60, 120, 120, 50), kHorizontalSimpleSliderStyle);
    kaddPageDial (kDialObjectID, at (3), plan (60, 170, 120, 30), kOptionDialStyle);

    // The meter and the LED show the same reading, each through an identifier of its own; only
    // the meter's subscription follows the page.
    KControlRecipe meter;
    meter.objectID = kMeterObjectID;
    meter.address = at (inputCompressorMeterCode);
    meter.bounds = plan (180, 20, 60, 150);
    meter.properties = kgetPageItemColours();
    meter.followsPage = true;
    if (kfindDSPEntry (meter.address) == nullptr)
        return planned;
    kaddFactoryControl<KControlMeterComponent> (meter);

    KControlRecipe led;
    led.objectID = kLedObjectID;
    led.address = meter.address;
    led.bounds = plan (180, 170, 60, 30);
    led.properties = kgetPageItemColours();
    led.properties.push_back ({ kFontSizeProperty, 10 });
    led.properties.push_back ({ kReverseProperty, true });
    kaddFactoryControl<KControlLedComponent> (led);
    return planned;
}

//==============================================================================
void KProcessorControlPanelT4::KbuildInputChannelPage()
{
    // Every item of the strip stands for a parameter of the model: without one, no page.
    if (KgetControlData() == nullptr)
        return;

    const auto channel = KgetChannelIndex();
    const auto at = [channel] (int blockType, juce::uint8 blockIndex, int code, juce::uint8 band = 0) {
        return KParameterAddress { inputSide, blockType, blockIndex, code, channel, band };
    };

    juce::StringArray tabs;
    for (int n = 0; n < inputChannelCount; ++n)
        tabs.add (juce::String ("Ch ") + inputChannelLetters[n]);
    kaddChannelTabs (tabs);

    kaddPageLabel ("Gain", { 10, 280, 60, 50 });
    kaddPageDial (kHorizontalSliderObjectID, at (K_BLOCK_GAIN, 0, 0), { 70, 280, 150, 50 }, kHorizontalSimpleSliderStyle);
    kaddPageLabel ("Delay", { 10, 330, 60, 50 });
    kaddPageDial (kDialObjectID, at (K_BLOCK_DELAY, 0, 0), { 70, 330, 150, 50 }, kHorizontalSimpleSliderStyle);
    kaddPageLabel ("Mute", { 10, 380, 60, 30 });
    // The input mutes of the channel strips are the second mute block.
    kaddPageToggle (at (K_BLOCK_MUTE, 1, 0), { 70, 380, 150, 30 }, false);

    struct PassFilter
    {
        int blockType;
        const char* title;
        int left;
    };
    for (const auto& filter : { PassFilter { K_BLOCK_LPF, "LowPass", 300 }, PassFilter { K_BLOCK_HPF, "HighPass", 450 } })
    {
        const int x = filter.left;
        kaddPageToggle (at (filter.blockType, 0, inputBypassCode), { x, 280, 60, 20 }, true);
        kaddPageLabel ("Type", { x, 300, 60, 30 });
        kaddPageLabel ("Freq", { x, 330, 60, 90 });
        kaddPageLabel ("Slope", { x, 420, 60, 30 });
        kaddPageLabel (filter.title, { x + 60, 280, 80, 20 });
        kaddPageDial (kDialObjectID, at (filter.blockType, 0, 0), { x + 60, 300, 80, 30 }, kOptionDialStyle);
        kaddPageDial (kDialObjectID, at (filter.blockType, 0, 1), { x + 60, 330, 80, 90 }, kDialStyle);
        kaddPageDial (kDialObjectID, at (filter.blockType, 0, 2), { x + 60, 420, 80, 30 }, kOptionDialStyle);
    }

    kaddInputCompressorGroup ({ 600, 280 }, channel);

    kaddPageToggle (at (K_BLOCK_EQ, 0, inputBypassCode), { 10, 470, 60, 20 }, true);
    kaddPageLabel ("Band", { 10, 490, 60, 20 });
    kaddPageLabel ("Level", { 10, 510, 60, 110 });
    kaddPageLabel ("Freq", { 10, 620, 60, 80 });
    kaddPageLabel ("BW(Oct)", { 10, 700, 60, 80 });
    kaddPageLabel (inputBypassText, { 10, 780, 60, 20 });
    kaddPageLabel ("PEQ", { 70, 470, 480, 20 });

    // A level, frequency, bandwidth and bypass column per band, and the shelves' columns of
    // the same rows: the equaliser's legends name them all.
    const auto addColumn = [this] (int left, const std::function<KParameterAddress (int code)>& address, int bypassCode) {
        kaddPageDial (kVerticalSliderObjectID, address (0), { left, 510, 60, 110 }, kVerticalSimpleSliderStyle);
        kaddPageDial (kDialObjectID, address (1), { left, 620, 60, 80 }, kDialStyle);
        kaddPageDial (kDialObjectID, address (2), { left, 700, 60, 80 }, kDialStyle);
        kaddPageToggle (address (bypassCode), { left, 780, 60, 20 }, false);
    };

    for (int band = 0; band < inputNumEqualiserBands; ++band)
    {
        const int left = 70 + 60 * band;
        // Bands are counted from 1 on screen.
        kaddPageLabel (juce::String (band + 1), { left, 490, 60, 20 });
        addColumn (left, [&] (int code) { return at (K_BLOCK_EQ, 0, code, (juce::uint8) band); }, 3);
    }

    kaddPageLabel ("LowShelf", { 550, 480, 60, 30 });
    kaddPageLabel ("HighShelf", { 610, 480, 60, 30 });
    addColumn (550, [&] (int code) { return at (K_BLOCK_LOW_SHELF, 0, code); }, inputBypassCode);
    addColumn (610, [&] (int code) { return at (K_BLOCK_HIGH_SHELF, 0, code); }, inputBypassCode);

    // The extent of the complete strip, whatever was left out.
    ksetContentSize (850, 800);
}

void KProcessorControlPanelT4::KbuildCompressorPage()
{
    if (KgetControlData() == nullptr)
        return;

    constexpr int margin = 20;
    constexpr int firstTop = 50;

    juce::Point<int> origin { margin, firstTop };
    juce::Rectangle<int> last;
    int pageWidth = 0;
    for (int n = 0; n < inputChannelCount; ++n)
    {
        // Two rows of two; each channel starts after the bounds its neighbour planned last.
        if (n == 1)
            origin = { last.getRight() + margin, firstTop };
        else if (n == 2)
        {
            pageWidth = last.getRight() + 10;
            origin = { margin, last.getBottom() + margin };
        }
        else if (n == 3)
            origin = { last.getRight() + margin, origin.y };

        last = juce::Rectangle<int> (0, 0, 240, 20) + origin;
        kaddPageLabel (juce::String ("CH ") + inputChannelLetters[n], last);
        last = kaddInputCompressorGroup (origin.translated (0, 20), (juce::uint8) n);
    }
    ksetContentSize (pageWidth, last.getBottom() + 10);
}
