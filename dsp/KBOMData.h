#pragma once

#include <juce_core/juce_core.h>

/** One row of the bill of materials. The project's walk makes a record per device or system
    component and hands it to KfillBOMList, which numbers it and lets it refer to the texts of
    the object that fills it. Those references point into the objects themselves, so a record
    must not outlive the objects that filled it. Message thread. */
struct KBOMData
{
    int itemNumber = -1;                          ///< the main-item counter's value
    const juce::String* name = nullptr;           ///< the equipment's name
    const juce::String* manufacturer = nullptr;
    const juce::String* model = nullptr;
    juce::String deviceOptions;
    juce::String inputConnections;
    int subItemNumber = -1;                       ///< the second counter's value; the cable item number of a cable
    const juce::String* wireType = nullptr;       ///< cable texts, set by cables only
    const juce::String* cableID = nullptr;
    const juce::String* cableLength = nullptr;
    const juce::String* cableDescription = nullptr;

    JUCE_LEAK_DETECTOR (KBOMData)
};
