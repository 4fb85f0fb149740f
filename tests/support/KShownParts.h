#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace KTest
{
    /** A thing a view shows, named for the messages, and where it shows it. */
    struct KShownPart
    {
        juce::String name;
        juce::Rectangle<int> bounds;
    };

    /** "first at (bounds) / second at (bounds)" for every two parts that share a pixel, in the
        parts' order. Header only. */
    inline juce::StringArray KfindOverlaps (const std::vector<KShownPart>& parts)
    {
        juce::StringArray overlaps;
        for (size_t a = 0; a < parts.size(); ++a)
            for (size_t b = a + 1; b < parts.size(); ++b)
                if (parts[a].bounds.intersects (parts[b].bounds))
                    overlaps.add (parts[a].name + " at " + parts[a].bounds.toString() + " / " + parts[b].name + " at "
                                  + parts[b].bounds.toString());
        return overlaps;
    }
}
