#pragma once

#include "ui/canvas/KGUISizableComponent.h"

namespace KControlViewsTest
{
    /** A view that owns grips and writes what they hand it as lines: "press 9 x1", "drag 9
        1.25 -0.5", "release 9"; the kinds of forwarded mouse events are kept apart. */
    class KThumbTestOwner : public KGUISizableComponent
    {
    public:
        KThumbTestOwner() : KGUISizableComponent (nullptr) { setSize (240, 160); }

        void KperformThumbAction (int type, int action, double dx, double dy, int multiplier) override
        {
            const juce::String prefix = action == 0 ? "press " : (action == 1 ? "release " : "drag ");
            juce::String line = prefix + juce::String (type);
            if (action == 0)
                line << " x" << multiplier;
            if (action == 2)
                line << " " << juce::String (dx) << " " << juce::String (dy);
            actions.add (line);
        }

        void KforwardMouseEvent (int kind, const juce::MouseEvent&) override { forwarded.add (kind); }

        /** The drag lines only. */
        juce::StringArray drags() const
        {
            juce::StringArray result;
            for (const auto& line : actions)
                if (line.startsWith ("drag"))
                    result.add (line);
            return result;
        }

        juce::StringArray actions;
        juce::Array<int> forwarded;
    };
}
