#include "pages/KDrawingLabelComponent.h"

#include "foundation/KLogger.h"

#include <cstring>
#include <iterator>

namespace
{
    constexpr const char* labelChannelMarker = "#i";
    constexpr const char* labelAuxMarker = "#o";
    constexpr const char* labelBandMarker = "#f";
    constexpr const char* labelFrequencyMarker = "#GEQFrequency";

    // Third-octave centre frequencies of a graphic equaliser.
    const char* const labelCentreFrequencies[] = {
        "20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160", "200", "250", "315", "400", "500", "630",
        "800", "1K", "1.25K", "1.6K", "2K", "2.5K", "3.15K", "4K", "5K", "6.3K", "8K", "10K", "12.5K", "16K", "20K"
    };

    /** The table entry of a band: octave bands take every third centre from 31.5, two-thirds
        bands every second from 25, third-octave bands each one. */
    int labelFrequencyIndex (int auxCount, int auxIndex)
    {
        switch (auxCount)
        {
            case 10: return 3 * auxIndex + 2;
            case 15: return 2 * auxIndex + 1;
            case 31: return auxIndex;
            default: return 0;
        }
    }

    /** The template with its first occurrence of the marker replaced. */
    juce::String labelReplaceFirst (const juce::String& text, const char* marker, const juce::String& replacement)
    {
        const int at = text.indexOf (marker);
        return text.substring (0, at) + replacement + text.substring (at + (int) std::strlen (marker));
    }

    /** The name of the list's entry when it is a non-empty text, else the template with the
        marker replaced by the index + 1. */
    juce::String labelNameOrNumber (const juce::String& text, const char* marker, int index, const juce::StringArray* names)
    {
        if (names != nullptr && juce::isPositiveAndBelow (index, names->size()) && (*names)[index].isNotEmpty())
            return (*names)[index];

        return labelReplaceFirst (text, marker, juce::String (index + 1));
    }
}

KDrawingLabelComponent::KDrawingLabelComponent() = default;
KDrawingLabelComponent::~KDrawingLabelComponent() = default;

void KDrawingLabelComponent::KobjectInitialize()
{
    labelText.clear();
    KDrawingComponent::KobjectInitialize();
}

void KDrawingLabelComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KDrawingComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KDrawingLabelComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDrawingLabelComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->labelText = labelText;
    target->dynamicLabelText = dynamicLabelText;
}

void KDrawingLabelComponent::KexpandDynamicLabelText (int auxCount, int channelIndex, int auxIndex,
                                                      const juce::StringArray* channelNames, const juce::StringArray* auxNames)
{
    if (dynamicLabelText.isEmpty())
        return;

    bool changed = false;

    if (dynamicLabelText.contains (labelChannelMarker))
    {
        labelText = labelNameOrNumber (dynamicLabelText, labelChannelMarker, channelIndex, channelNames);
        changed = true;
    }

    if (dynamicLabelText.contains (labelAuxMarker))
    {
        labelText = labelNameOrNumber (dynamicLabelText, labelAuxMarker, auxIndex, auxNames);
        changed = true;
    }

    if (dynamicLabelText.contains (labelBandMarker))
    {
        labelText = labelReplaceFirst (dynamicLabelText, labelBandMarker, juce::String (auxIndex + 1));
        changed = true;
    }

    if (dynamicLabelText == labelFrequencyMarker)
    {
        const int entry = labelFrequencyIndex (auxCount, auxIndex);
        if (! juce::isPositiveAndBelow (entry, (int) std::size (labelCentreFrequencies)))
            return;

        labelText = labelCentreFrequencies[entry];
        changed = true;
    }

    if (changed)
        KsendChangeNotification();
}
