#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

struct KDXFImageEntry;

/** The value lines and the entity writers of a DXF drawing that the document containers use
    for their page frame and title block and the model objects for their symbols: lines,
    square or rounded rectangles, solid fills of rectangles and triangles, multi-line texts
    and pictures. Every line of a DXF file is written as a line feed followed by the line's text.

    Entities take their handle from the drawing's handle counter and increment it. A colour
    is 0xRRGGBB written as the true-colour group 420; kDXFNoColour leaves the group out so
    that the entity takes its layer's colour.

    Each writer returns false as soon as a write to the stream fails (the rest of the entity is
    then not written). Message thread, one drawing at a time. */
namespace KUtility
{
    /** The colour argument that writes no colour group (opaque black). */
    inline constexpr juce::uint32 kDXFNoColour = 0xff000000;

    /** A line feed and the text as it is (also used for group codes and constants). */
    bool KwriteDXFText (juce::OutputStream& stream, const juce::String& text);

    /** A line feed and the integer in decimal. */
    bool KwriteDXFInteger (juce::OutputStream& stream, int value);

    /** A line feed and the real in general notation with six significant digits, without
        trailing zeros (12.5, 100, 1234.57, 1.23e-05). */
    bool KwriteDXFDouble (juce::OutputStream& stream, float value);

    /** A line feed and every character as "\U+" and its code point in upper-case hexadecimal,
        at least four digits (Ab gives \U+0041\U+0062; a character beyond 0xFFFF takes five or
        six digits, never two UTF-16 halves). */
    bool KwriteDXFUnicodeText (juce::OutputStream& stream, const juce::String& text);

    /** LINE from (x1, y1) to (x2, y2). */
    bool KwriteDXFLine (juce::OutputStream& stream, int& handleCounter, int x1, int y1, int x2, int y2, juce::uint32 colour);

    /** Closed LWPOLYLINE of the box whose top-left corner is (x, y), reaching right to
        x + width and down to y - height: four vertices for radius 0, else eight with a
        quarter-circle bulge on each corner. */
    bool KwriteDXFRoundedRectangle (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, int height,
                                    juce::uint16 cornerRadius, juce::uint32 colour);

    /** The square outline without a colour group. */
    bool KwriteDXFRectangleForward (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, int height);

    /** Closed LWPOLYLINE of the square-cornered box whose top-left corner is (x, y), reaching
        right to x + width and down to y - height, for callers that name a line type. The
        drawing's line-type table holds only its defaults and no entity names a line type, so
        every type is drawn as the default line; the argument keeps the callers' form. */
    bool KwriteDXFRectangle (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, int height, int lineType,
                             juce::uint32 colour);

    /** Solid HATCH filling the box whose top-left corner is (x, y), reaching right to
        x + width and down to y - height; its boundary is eight edges, clockwise from the
        top-left corner, whose four corner arcs have the radius (0 gives the plain box). */
    bool KwriteDXFHatchRectangle (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, int height,
                                  juce::uint16 cornerRadius, juce::uint32 colour);

    /** The same solid HATCH with square corners, for the labels of cables and connectors
        (their callers pass the size first). */
    bool KwriteDXFHatchRectangleForLink (juce::OutputStream& stream, int& handleCounter, int width, int height, juce::uint32 colour,
                                         int x, int y);

    /** Solid HATCH of a triangle in the box whose top-left corner is (x, y): pointing left,
        its tip at (x, y - height / 2) and its base on the box's right edge; else pointing
        right, its base on the left edge and its tip at (x + width, y - height / 2). */
    bool KwriteDXFHatchPolygon (juce::OutputStream& stream, int& handleCounter, int width, int height, bool pointsLeft,
                                juce::uint32 colour, int x, int y);

    /** Solid HATCH of the ellipse inscribed in the box whose top-left corner is (x, y): one
        elliptic-arc edge, naming the ELLIPSE of boundaryHandle as its boundary object. The
        HATCH takes its own handle from the counter. */
    bool KwriteDXFHatchEllipse (juce::OutputStream& stream, int& handleCounter, int boundaryHandle, int width, int height,
                                juce::uint32 colour, int x, int y);

    /** ELLIPSE inscribed in the box whose top-left corner is (x, y), its major axis along the
        longer side (a circle takes the vertical one). It takes its handle from the variable,
        so a caller that reserved a handle for a fill's boundary passes a copy holding it. */
    bool KwriteDXFEllipse (juce::OutputStream& stream, int& handle, int width, int height, juce::uint32 colour, int x, int y);

    /** KwriteDXFEllipse in the argument order of the other shape writers; the int after the
        height is not used. */
    bool KwriteDXFEllipseForward (juce::OutputStream& stream, int& handle, int width, int height, int unused, juce::uint32 colour,
                                  int x, int y);

    /** Open LWPOLYLINE through the vertices in order (a link's wire). */
    bool KwriteDXFPolyline (juce::OutputStream& stream, int& handleCounter, const juce::Array<juce::Point<int>>& vertices,
                            juce::uint32 colour);

    /** MTEXT of the text in the box whose top-left corner is (x, y): inserted at the box's
        vertical middle and, by the attachment point, at its left edge (4), its centre (5) or
        its right edge (any other value). */
    bool KwriteDXFMText (juce::OutputStream& stream, int& handleCounter, const juce::String& text, int boxWidth, int boxHeight,
                         float textHeight, int attachment, juce::uint32 colour, int x, int y);

    /** IMAGE (no colour group) of the entry's picture, referring to the entry's image
        definition: the entry's bytes, or else the compiled-in picture of its name, fitted to
        the width, never enlarged, centred across it and hung from y. The height is not used:
        a picture keeps its proportions. Bytes that cannot be decoded count as 0 by 0 pixels.
        A picture without bytes writes nothing and takes no handle, as the drawing writes no
        definition for it. */
    bool KwriteDXFImage (juce::OutputStream& stream, int& handleCounter, int width, int height, const KDXFImageEntry& entry,
                         int x, int y);
}
