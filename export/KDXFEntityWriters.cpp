/*
 * Turns boxes, texts and pictures into DXF entities, written straight to the stream as pairs of
 * lines, a group code and then its value. The writers chain small helpers with &&, so the first
 * failed write ends the entity with false, while whatever was written before it stays on the
 * stream. Outlines start with writeEntityHead, which spends a handle of the caller's counter;
 * fills go through writeHatchHead, exactly as many edges as it announced, and then a tail. The y
 * axis points up, so a box's bottom is y - height. Pictures refer to their definitions only
 * through the handle in the KDXFImageEntry.
 */
#include "export/KDXFEntityWriters.h"

#include "export/KDXFImageReference.h"
#include "foundation/KOutsideImage.h"
#include "foundation/KResources.h"
#include "foundation/KTextConversions.h"

#include <cstdio>

namespace
{
    // The bulge of a quarter circle turning clockwise (-tan 22.5 degrees), written as fixed text.
    constexpr const char* kQuarterCircleBulge = "-0.4142135623730951";

    // The end parameter of a full ellipse (2 pi), written as fixed text like the bulge.
    constexpr const char* kFullEllipseParameter = "6.283185307179586";

    // The value is text here, so constants such as "0.0" reach the drawing exactly as spelled,
    // without any number formatting.
    bool writeGroup (juce::OutputStream& stream, const char* code, const juce::String& value)
    {
        return KUtility::KwriteDXFText (stream, code) && KUtility::KwriteDXFText (stream, value);
    }

    bool writeIntegerGroup (juce::OutputStream& stream, const char* code, int value)
    {
        return KUtility::KwriteDXFText (stream, code) && KUtility::KwriteDXFInteger (stream, value);
    }

    // The value passes through %g and keeps six significant digits, so 1234567 would come out as
    // 1.23457e+06.
    bool writeRealGroup (juce::OutputStream& stream, const char* code, float value)
    {
        return KUtility::KwriteDXFText (stream, code) && KUtility::KwriteDXFDouble (stream, value);
    }

    // The counter moves on as soon as the handle group is reached, even if that write or a later
    // one fails; only a failed group 0 leaves it unchanged.
    bool writeEntityHead (juce::OutputStream& stream, int& handleCounter, const char* name, juce::uint32 colour, const char* subclass)
    {
        if (! (writeGroup (stream, "0", name)
               && writeIntegerGroup (stream, "5", handleCounter++)
               && writeGroup (stream, "100", "AcDbEntity")))
            return false;

        // Only the exact value kDXFNoColour skips the group; 0 is a real colour and is written as
        // black. The number goes out in decimal, so 0xFF0000 becomes 16711680.
        if (colour != KUtility::kDXFNoColour && ! writeIntegerGroup (stream, "420", (int) colour))
            return false;

        // This second marker opens the entity's own data. The colour belongs to the AcDbEntity
        // part and therefore has to be written before it.
        return writeGroup (stream, "100", subclass);
    }

    // Writes no z group, as polyline vertices and hatch edges are two-dimensional.
    bool writeVertex (juce::OutputStream& stream, int x, int y)
    {
        return writeIntegerGroup (stream, "10", x) && writeIntegerGroup (stream, "20", y);
    }

    // A solid fill with one boundary path made of edges; the edges follow.
    bool writeHatchHead (juce::OutputStream& stream, int& handleCounter, juce::uint32 colour, int edgeCount)
    {
        // Order carries meaning here: codes 10 and 20 in the head are the elevation point, while
        // the same codes after group 93 are edge coordinates. Group 93 comes last because the
        // edges must follow it directly, and their number must equal edgeCount.
        return writeEntityHead (stream, handleCounter, "HATCH", colour, "AcDbHatch")
            && writeGroup (stream, "10", "0.0") && writeGroup (stream, "20", "0.0") && writeGroup (stream, "30", "0.0")
            && writeGroup (stream, "210", "0.0") && writeGroup (stream, "220", "0.0") && writeGroup (stream, "230", "1.0")
            && writeGroup (stream, "2", "SOLID")
            && writeGroup (stream, "70", "1")
            && writeGroup (stream, "71", "1")
            && writeGroup (stream, "91", "1")
            && writeGroup (stream, "92", "1")
            && writeIntegerGroup (stream, "93", edgeCount);
    }

    // Group 97 with 0 says that no boundary objects are named, so the fill rests on its own edges
    // alone. Group 98 announces one seed point, the 10 and 20 after it. Group 450 with 0 marks a
    // solid fill, which leaves the gradient values behind it without effect.
    bool writeHatchTail (juce::OutputStream& stream)
    {
        return writeGroup (stream, "97", "0") && writeGroup (stream, "75", "0") && writeGroup (stream, "76", "1")
            && writeGroup (stream, "98", "1") && writeGroup (stream, "10", "0.0") && writeGroup (stream, "20", "0.0")
            && writeGroup (stream, "450", "0") && writeGroup (stream, "451", "0")
            && writeGroup (stream, "460", "0.0") && writeGroup (stream, "461", "0.0")
            && writeGroup (stream, "452", "1") && writeGroup (stream, "462", "1.0")
            && writeGroup (stream, "453", "2") && writeGroup (stream, "463", "0.0") && writeGroup (stream, "463", "1.0")
            && writeGroup (stream, "470", "LINEAR");
    }

    // The counter-clockwise flag 0 makes the arc clockwise; a hatch edge then stores its
    // angles mirrored about the x axis.
    bool writeHatchArcEdge (juce::OutputStream& stream, int centreX, int centreY, int radius, int startAngle)
    {
        // The edge covers the quarter from startAngle to startAngle + 90, and a stored angle a
        // stands for the real angle -a. With 180 the stored range 180 to 270 therefore runs from
        // the circle's leftmost point (180 degrees) up to its top (90 degrees).
        return writeGroup (stream, "72", "2") && writeVertex (stream, centreX, centreY)
            && writeIntegerGroup (stream, "40", radius)
            && writeIntegerGroup (stream, "50", startAngle) && writeIntegerGroup (stream, "51", startAngle + 90)
            && writeGroup (stream, "73", "0");
    }

    // Each edge has to start where the one before it ended, or the boundary is not closed; the
    // callers see to that.
    bool writeHatchLineEdge (juce::OutputStream& stream, int x1, int y1, int x2, int y2)
    {
        return writeGroup (stream, "72", "1") && writeVertex (stream, x1, y1)
            && writeIntegerGroup (stream, "11", x2) && writeIntegerGroup (stream, "21", y2);
    }

    // The pixel size of encoded picture bytes; empty when they cannot be decoded.
    juce::Rectangle<int> dxfPictureSize (const KUtility::KDXFPictureBytes& bytes)
    {
        // The whole picture is decoded just to learn its size. KwriteDXFImageFiles decodes it the
        // same way, so the IMAGE and its definition state the same pixel size.
        const auto picture = KUtility::KdecodeOutsideImage (bytes.data, bytes.size);
        return picture.isValid() ? picture.getBounds() : juce::Rectangle<int>();
    }

    /** Centre, major-axis end (relative to the centre) and minor-to-major ratio of the ellipse
        inscribed in the box whose top-left corner is (x, y); a circle takes the vertical axis. */
    struct DXFEllipseShape
    {
        // At most one of axisX and axisY is non-zero, since the axis lies along a side of the box.
        float centreX, centreY, axisX, axisY, ratio;
    };

    // A box of 40 by 20 at (100, 200) gives the centre (120, 190), the axis end (20, 0) and the
    // ratio 0.5. Dividing by 2.0 keeps the half unit of odd sizes.
    DXFEllipseShape dxfEllipseShape (int width, int height, int x, int y)
    {
        DXFEllipseShape shape {};
        shape.centreX = (float) (x + width / 2.0);
        shape.centreY = (float) (y - height / 2.0);

        // The longer side has to carry the axis, because the ratio is minor to major and must not
        // exceed 1. The component not set in the chosen branch keeps the 0 from the initialisation
        // above.
        if (width > height)
        {
            shape.axisX = shape.centreX - (float) x;
            shape.ratio = (float) ((double) height / (double) width);
        }
        else
        {
            shape.axisY = (float) y - shape.centreY;
            // A height of 0 gets here only when the width is not positive either; the fixed ratio
            // 1 then avoids a division by zero.
            shape.ratio = height != 0 ? (float) ((double) width / (double) height) : 1.0f;
        }

        return shape;
    }

    bool writeEllipseGeometry (juce::OutputStream& stream, const DXFEllipseShape& shape)
    {
        // %g would print a zero as "0" or "-0"; both compare equal to 0.0f and are written as
        // "0.0" instead.
        const auto axis = [&stream] (const char* code, float value)
        {
            return value == 0.0f ? writeGroup (stream, code, "0.0") : writeRealGroup (stream, code, value);
        };

        // The outline and the fill share these groups, so an ellipse and its hatch written for the
        // same box get identical numbers.
        return writeRealGroup (stream, "10", shape.centreX) && writeRealGroup (stream, "20", shape.centreY)
            && axis ("11", shape.axisX) && axis ("21", shape.axisY)
            && writeRealGroup (stream, "40", shape.ratio);
    }

    // The real-valued form of writeHatchLineEdge, needed because a triangle's tip can lie on half
    // a unit.
    bool writeHatchRealLineEdge (juce::OutputStream& stream, double x1, double y1, double x2, double y2)
    {
        return writeGroup (stream, "72", "1")
            && writeRealGroup (stream, "10", (float) x1) && writeRealGroup (stream, "20", (float) y1)
            && writeRealGroup (stream, "11", (float) x2) && writeRealGroup (stream, "21", (float) y2);
    }
}

namespace KUtility
{
    // Because the line feed leads, the last line on the stream stays unfinished until the next one
    // is written. The text itself must hold no line feed, as an extra line would shift every
    // following pair of code and value.
    bool KwriteDXFText (juce::OutputStream& stream, const juce::String& text)
    {
        return KwriteStringToStream (stream, "\n" + text);
    }

    bool KwriteDXFInteger (juce::OutputStream& stream, int value)
    {
        return KwriteDXFText (stream, juce::String (value));
    }

    bool KwriteDXFDouble (juce::OutputStream& stream, float value)
    {
        // The longest %g result for a float, such as -1.23457e-05, has 12 characters, so the
        // buffer cannot cut a number short.
        char text[32] = {};
        std::snprintf (text, sizeof (text), "%g", (double) value);
        return KwriteDXFText (stream, text);
    }

    // Plain letters and control characters are escaped too, so a line feed in the text becomes
    // \U+000A and cannot break the pairs of lines. Empty text still writes its line, which keeps
    // the pair complete.
    bool KwriteDXFUnicodeText (juce::OutputStream& stream, const juce::String& text)
    {
        juce::String out;
        // Seven bytes hold "\U+" and four digits, and one more the terminator. This only reserves
        // room; the string still grows for characters with longer codes.
        out.preallocateBytes ((size_t) text.length() * 7 + 1);
        // Whole code points: a character beyond 0xFFFF cut to 16 bits would name another one.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            out << "\\U+" << juce::String::toHexString ((int) p.getAndAdvance()).paddedLeft ('0', 4).toUpperCase();

        return KwriteDXFText (stream, out);
    }

    bool KwriteDXFLine (juce::OutputStream& stream, int& handleCounter, int x1, int y1, int x2, int y2, juce::uint32 colour)
    {
        return writeEntityHead (stream, handleCounter, "LINE", colour, "AcDbLine")
            && writeIntegerGroup (stream, "10", x1) && writeIntegerGroup (stream, "20", y1)
            && writeIntegerGroup (stream, "11", x2) && writeIntegerGroup (stream, "21", y2);
    }

    bool KwriteDXFRoundedRectangle (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, int height,
                                    juce::uint16 cornerRadius, juce::uint32 colour)
    {
        // The radius should be at most half the shorter side; beyond that the corner points pass
        // each other and the outline crosses itself.
        const int r = cornerRadius;
        // The count in group 90 must match the vertices written by the branch taken below. Flag 1
        // in group 70 closes the outline, so the first vertex is not repeated at the end.
        if (! (writeEntityHead (stream, handleCounter, "LWPOLYLINE", colour, "AcDbPolyline")
               && writeIntegerGroup (stream, "90", r == 0 ? 4 : 8)
               && writeGroup (stream, "70", "1")
               && writeGroup (stream, "43", "0.0")))
            return false;

        // With radius 0 the two vertices of each corner pair would fall on the same point, so four
        // plain corners are written instead.
        if (r == 0)
            return writeVertex (stream, x, y) && writeVertex (stream, x + width, y)
                && writeVertex (stream, x + width, y - height) && writeVertex (stream, x, y - height);

        // Clockwise from the left edge; the bulge after the first vertex of each corner pair
        // makes the segment to the next vertex that corner's arc.
        const int vertices[8][2] = {
            { x, y - r },                  { x + r, y },
            { x + width - r, y },          { x + width, y - r },
            { x + width, y - height + r }, { x + width - r, y - height },
            { x + r, y - height },         { x, y - height + r } };

        // For a box of 60 by 40 at (0, 100) with radius 5, the first pair is (0, 95) and (5, 100),
        // and the straight top side then runs on to (55, 100).
        for (int i = 0; i < 8; ++i)
        {
            if (! writeVertex (stream, vertices[i][0], vertices[i][1]))
                return false;

            // Even indices open a corner pair. Odd ones start a straight side and get no bulge.
            // The group has to follow its own vertex, since it applies to the coordinates just
            // written.
            if (i % 2 == 0 && ! writeGroup (stream, "42", kQuarterCircleBulge))
                return false;
        }

        return true;
    }

    bool KwriteDXFRectangleForward (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, int height)
    {
        return KwriteDXFRoundedRectangle (stream, handleCounter, x, y, width, height, 0, kDXFNoColour);
    }

    bool KwriteDXFRectangle (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, int height, int,
                             juce::uint32 colour)
    {
        return KwriteDXFRoundedRectangle (stream, handleCounter, x, y, width, height, 0, colour);
    }

    bool KwriteDXFHatchRectangle (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, int height,
                                  juce::uint16 cornerRadius, juce::uint32 colour)
    {
        // Radius 0 still writes its four arcs, with no extent, so the announced count of 8 holds
        // for every radius. For a box of 60 by 40 at (0, 100) with radius 5, the first arc,
        // centred on (5, 95), ends at (5, 100), where the top edge starts; the last edge returns
        // to (0, 95), where that arc began.
        const int r = cornerRadius;
        const int left = x, right = x + width, top = y, bottom = y - height;

        // Clockwise from the top-left corner: each corner's arc, then the straight edge to
        // the next corner.
        return writeHatchHead (stream, handleCounter, colour, 8)
            && writeHatchArcEdge (stream, left + r, top - r, r, 180)
            && writeHatchLineEdge (stream, left + r, top, right - r, top)
            && writeHatchArcEdge (stream, right - r, top - r, r, 270)
            && writeHatchLineEdge (stream, right, top - r, right, bottom + r)
            && writeHatchArcEdge (stream, right - r, bottom + r, r, 360)
            && writeHatchLineEdge (stream, right - r, bottom, left + r, bottom)
            && writeHatchArcEdge (stream, left + r, bottom + r, r, 90)
            && writeHatchLineEdge (stream, left, bottom + r, left, top - r)
            && writeHatchTail (stream);
    }

    bool KwriteDXFHatchRectangleForLink (juce::OutputStream& stream, int& handleCounter, int width, int height, juce::uint32 colour,
                                         int x, int y)
    {
        return KwriteDXFHatchRectangle (stream, handleCounter, x, y, width, height, 0, colour);
    }

    bool KwriteDXFHatchPolygon (juce::OutputStream& stream, int& handleCounter, int width, int height, bool pointsLeft,
                                juce::uint32 colour, int x, int y)
    {
        // Real division keeps the tip exactly in the middle: a height of 15 gives 7.5, not 7.
        const double half = height / 2.0;
        // A box of 10 by 20 at (0, 100) gives (0, 90), (10, 80), (10, 100) when pointing left and
        // (0, 100), (10, 90), (0, 80) when pointing right. The first runs counter-clockwise and
        // the second clockwise.
        const double corners[3][2] = { { (double) x, pointsLeft ? y - half : (double) y },
                                       { (double) (x + width), pointsLeft ? (double) (y - height) : y - half },
                                       { (double) (x + (pointsLeft ? width : 0)), pointsLeft ? (double) y : (double) (y - height) } };

        if (! writeHatchHead (stream, handleCounter, colour, 3))
            return false;

        // The remainder leads the third edge back to corner 0, which closes the boundary with
        // exactly the three edges announced in the head.
        for (int i = 0; i < 3; ++i)
        {
            const auto& from = corners[i];
            const auto& to = corners[(i + 1) % 3];
            if (! writeHatchRealLineEdge (stream, from[0], from[1], to[0], to[1]))
                return false;
        }

        return writeHatchTail (stream);
    }

    // Has its own tail because writeHatchTail names no boundary object, while here 97 announces
    // one and 330 gives its handle. That handle is written in decimal just as writeEntityHead
    // writes group 5, so both spell it alike. The ELLIPSE has to be written with the same box, or
    // fill and outline drift apart.
    bool KwriteDXFHatchEllipse (juce::OutputStream& stream, int& handleCounter, int boundaryHandle, int width, int height,
                                juce::uint32 colour, int x, int y)
    {
        // One elliptic-arc edge; the tail names the ELLIPSE as the fill's boundary object.
        return writeHatchHead (stream, handleCounter, colour, 1)
            && writeGroup (stream, "72", "3")
            && writeEllipseGeometry (stream, dxfEllipseShape (width, height, x, y))
            && writeGroup (stream, "50", "0.0") && writeGroup (stream, "51", "360") && writeGroup (stream, "73", "1")
            && writeGroup (stream, "97", "1") && writeIntegerGroup (stream, "330", boundaryHandle)
            && writeGroup (stream, "75", "1") && writeGroup (stream, "76", "1")
            && writeGroup (stream, "98", "1") && writeGroup (stream, "10", "0.0") && writeGroup (stream, "20", "0.0")
            && writeGroup (stream, "450", "0") && writeGroup (stream, "451", "0")
            && writeGroup (stream, "460", "0.0") && writeGroup (stream, "461", "0.0")
            && writeGroup (stream, "452", "0") && writeGroup (stream, "462", "1.0")
            && writeGroup (stream, "453", "2") && writeGroup (stream, "463", "0.0") && writeGroup (stream, "463", "1.0")
            && writeGroup (stream, "470", "LINEAR");
    }

    // Groups 41 and 42 are the start and end parameters in radians, unlike the hatch edge of
    // KwriteDXFHatchEllipse, which takes its 0 and 360 in degrees.
    bool KwriteDXFEllipse (juce::OutputStream& stream, int& handle, int width, int height, juce::uint32 colour, int x, int y)
    {
        return writeEntityHead (stream, handle, "ELLIPSE", colour, "AcDbEllipse")
            && writeEllipseGeometry (stream, dxfEllipseShape (width, height, x, y))
            && writeGroup (stream, "41", "0")
            && writeGroup (stream, "42", kFullEllipseParameter);
    }

    bool KwriteDXFEllipseForward (juce::OutputStream& stream, int& handle, int width, int height, int, juce::uint32 colour, int x,
                                  int y)
    {
        return KwriteDXFEllipse (stream, handle, width, height, colour, x, y);
    }

    // Without a group 70 the polyline stays open. An empty array still writes an entity with the
    // count 0 and uses up a handle.
    bool KwriteDXFPolyline (juce::OutputStream& stream, int& handleCounter, const juce::Array<juce::Point<int>>& vertices,
                            juce::uint32 colour)
    {
        if (! (writeEntityHead (stream, handleCounter, "LWPOLYLINE", colour, "AcDbPolyline")
               && writeIntegerGroup (stream, "90", vertices.size())))
            return false;

        for (const auto& vertex : vertices)
            if (! writeVertex (stream, vertex.x, vertex.y))
                return false;

        return true;
    }

    bool KwriteDXFMText (juce::OutputStream& stream, int& handleCounter, const juce::String& text, int boxWidth, int boxHeight,
                         float textHeight, int attachment, juce::uint32 colour, int x, int y)
    {
        // A box 61 wide at x 100 is inserted at 100 for attachment 4, at 130 for 5 (whole-number
        // half) and at 161 otherwise. The attachment is also written unchanged as group 71, so
        // right-aligned text needs 6, the middle-right point.
        const int insertionX = attachment == 4 ? x : (attachment == 5 ? x + boxWidth / 2 : x + boxWidth);

        return writeEntityHead (stream, handleCounter, "MTEXT", colour, "AcDbMText")
            && writeIntegerGroup (stream, "10", insertionX)
            && writeIntegerGroup (stream, "20", y - boxHeight / 2)
            && writeRealGroup (stream, "40", textHeight)
            && writeIntegerGroup (stream, "41", boxWidth)
            && writeIntegerGroup (stream, "71", attachment)
            && writeGroup (stream, "72", "1")
            && KwriteDXFText (stream, "1") && KwriteDXFUnicodeText (stream, text)
            && writeGroup (stream, "73", "1")
            && writeGroup (stream, "44", "1.0");
    }

    bool KwriteDXFImage (juce::OutputStream& stream, int& handleCounter, int width, int, const KDXFImageEntry& entry, int x, int y)
    {
        // A picture without bytes gets no definition, so an IMAGE would name a missing handle.
        const auto bytes = KgetDXFPictureBytes (entry);
        // Counts as success, so that a missing picture does not stop the rest of the page.
        // KwriteDXFImageFiles skips such entries by the same test.
        if (bytes.data == nullptr)
            return true;

        const auto pixels = dxfPictureSize (bytes);
        const int iw = pixels.getWidth();
        const int ih = pixels.getHeight();

        // Fitted to the width, never enlarged; a picture without pixels keeps scale 1.
        const float scale = iw > 0 ? juce::jmin (1.0f, (float) width / (float) iw) : 1.0f;
        // Half the unused width goes to the left: in a width of 100, a picture 400 pixels wide is
        // scaled by 0.25 and starts at x, while one 50 wide keeps scale 1 and starts at x + 25.
        const float ix = ((float) width - scale * (float) iw) * 0.5f + (float) x;
        // An IMAGE is inserted at its lower-left corner, so the scaled height is taken off for the
        // top edge to lie at y.
        const float iy = (float) y - scale * (float) ih;

        // Groups 11 and 12 with their companions are the vectors of a single pixel, so both carry
        // the scale, while 13 and 23 give the size in pixels. The two points in 14 and 24 are
        // opposite corners of the clipping rectangle, from 0, 0 to the full size, so the whole
        // picture shows.
        return writeEntityHead (stream, handleCounter, "IMAGE", kDXFNoColour, "AcDbRasterImage")
            && writeRealGroup (stream, "10", ix) && writeRealGroup (stream, "20", iy)
            && writeRealGroup (stream, "11", scale) && writeGroup (stream, "21", "0.0") && writeGroup (stream, "31", "0.0")
            && writeGroup (stream, "12", "0.0") && writeRealGroup (stream, "22", scale) && writeGroup (stream, "32", "0.0")
            && writeIntegerGroup (stream, "13", iw) && writeIntegerGroup (stream, "23", ih)
            && writeIntegerGroup (stream, "340", entry.handle)
            && writeGroup (stream, "71", "1")
            && writeGroup (stream, "14", "0") && writeGroup (stream, "24", "0")
            && writeIntegerGroup (stream, "14", iw) && writeIntegerGroup (stream, "24", ih);
    }
}
