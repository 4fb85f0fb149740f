#pragma once

#include <juce_core/juce_core.h>

/** The filled symbols that the point kinds of the schematics and of the system view draw
    beside their label in a DXF drawing, 13 units wide and 6 high. */
enum class KPointSymbol
{
    box,         ///< a filled box, whatever the behaviour
    arrow,       ///< a triangle pointing right into an input, left out of an output
    boxAndArrow  ///< a box 9 wide and an arrow 4 wide: the arrow after the box on an input, before it on an output
};

namespace KPointSymbols
{
    /** Draws the symbol of a point of that behaviour with its top-left corner at (x, y). Arrows
        and box-and-arrow symbols belong to inputs and outputs only: an in-out point draws
        nothing and answers true. False when a write failed. Message thread. */
    bool KwritePointSymbol (juce::OutputStream& stream, int& handleCounter, KPointSymbol symbol, int behaviour, int x, int y,
                            juce::uint32 colour);
}
