/*
 * Turns a point's symbol and behaviour into at most two filled DXF hatches, both taking the
 * caller's handle counter.
 */
#include "model/io/KPointSymbols.h"

#include "export/KDXFEntityWriters.h"
#include "model/io/KIOPointTypes.h"

namespace
{
    constexpr int pointSymbolWidth = 13;
    constexpr int pointSymbolHeight = 6;
    // Box and arrow widths must add up to pointSymbolWidth (9 + 4 = 13), so that the combined
    // symbol is as wide as the plain ones.
    constexpr int pointSymbolControlBoxWidth = 9;
    constexpr int pointSymbolControlArrowWidth = 4;

    bool pointSymbolBox (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, juce::uint32 colour)
    {
        return KUtility::KwriteDXFHatchRectangle (stream, handleCounter, x, y, width, pointSymbolHeight, 0, colour);
    }

    // The polygon writer takes the size before the position, the rectangle writer the reverse;
    // swapped integers would still compile.
    bool pointSymbolArrow (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, int behaviour, juce::uint32 colour)
    {
        // An input's arrow points right, into the component; an output's left, out of it.
        return KUtility::KwriteDXFHatchPolygon (stream, handleCounter, width, pointSymbolHeight, behaviour != K_IO_INPUT, colour, x, y);
    }
}

namespace KPointSymbols
{
    bool KwritePointSymbol (juce::OutputStream& stream, int& handleCounter, KPointSymbol symbol, int behaviour, int x, int y,
                            juce::uint32 colour)
    {
        if (symbol == KPointSymbol::box)
            return pointSymbolBox (stream, handleCounter, x, y, pointSymbolWidth, colour);

        // Tested after the box, which in-out points do get; below here, anything but an input is
        // an output.
        if (behaviour != K_IO_INPUT && behaviour != K_IO_OUTPUT)
            return true;

        if (symbol == KPointSymbol::arrow)
            return pointSymbolArrow (stream, handleCounter, x, y, pointSymbolWidth, behaviour, colour);

        // At x = 100 the box spans 100 to 109 and the arrow 109 to 113; a failed box skips the
        // arrow.
        if (behaviour == K_IO_INPUT)
            return pointSymbolBox (stream, handleCounter, x, y, pointSymbolControlBoxWidth, colour)
                && pointSymbolArrow (stream, handleCounter, x + pointSymbolControlBoxWidth, y, pointSymbolControlArrowWidth, behaviour, colour);

        // At x = 100 the arrow spans 100 to 104, the box 104 to 113.
        return pointSymbolArrow (stream, handleCounter, x, y, pointSymbolControlArrowWidth, behaviour, colour)
            && pointSymbolBox (stream, handleCounter, x + pointSymbolControlArrowWidth, y, pointSymbolControlBoxWidth, colour);
    }
}
