#pragma once

#include "model/modules/KCompilableComponent.h"

namespace KPagesTest
{
    /** A schematic module for the control tests: no IO buffers, and it can tell its listeners
        that all its values changed. */
    class KTestModule : public KCompilableComponent
    {
    public:
        juce::uint16 KgetNextIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        void KreleaseIOBuffer (int, juce::uint16) override {}
        juce::uint16 KgetEmptyInputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        juce::uint16 KgetEmptyOutputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        int KgetParameterProcessorType (int) override { return 0; }

        using KCompilableComponent::knotifyAllValuesChanged;
    };
}
