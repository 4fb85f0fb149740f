#pragma once

#include <juce_core/juce_core.h>

/** The editor that holds the pages of a processor panel hears through this which of their
    buttons was clicked: action 0 shows the channel page of (side, index), action 1 the
    compressor page, 4 to 7 the single processing pages. Side 0 is the inputs, 1 the outputs.
    Message thread only. */
class KProcessorPanelActionListener
{
public:
    virtual ~KProcessorPanelActionListener() = default;

    virtual void KprocessorPanelAction (juce::int32 action, juce::int32 side, juce::uint8 index) = 0;
};
