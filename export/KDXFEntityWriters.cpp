#include "export/KDXFEntityWriters.h"

#include "foundation/KTextConversions.h"

#include <cstdio>

namespace
{
    // The bulge of a quarter circle turning clockwise (-tan 22.5 degrees), written as fixed text.
    constexpr const char* kQuarterCircleBulge = "-0.4142135623730951";

    bool writeGroup (juce::OutputStream& stream, const char* code, const juce::String& value)
    {
        return KUtility::KwriteDXFText (stream, code) && KUtility::KwriteDXFText (stream, value);
    }

    bool writeIntegerGroup (juce::OutputStream& stream, const char* code, int value)
    {
        return KUtility::KwriteDXFText (stream, code) && KUtility::KwriteDXFInteger (stream, value);
    }

    bool writeRealGroup (juce::OutputStream& stream, const char* code, float value)
    {
        return KUtility::KwriteDXFText (stream, code) && KUtility::KwriteDXFDouble (stream, value);
    }

    bool writeEntityHead (juce::OutputStream& stream, int& handleCounter, const char* name, juce::uint32 colour, const char* subclass)
    {
        if (! (writeGroup (stream, "0", name)
               && writeIntegerGroup (stream, "5", handleCounter++)
               && writeGroup (stream, "100", "AcDbEntity")))
            return false;

        if (colour != KUtility::kDXFNoColour && ! writeIntegerGroup (stream, "420", (int) colour))
            return false;

        return writeGroup (stream, "100", subclass);
    }

    bool writeVertex (juce::OutputStream& stream, int x, int y)
    {
        return writeIntegerGroup (stream, "10", x) && writeIntegerGroup (stream, "20", y);
    }
}

namespace KUtility
{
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
        char text[32] = {};
        std::snprintf (text, sizeof (text), "%g", (double) value);
        return KwriteDXFText (stream, text);
    }

    bool KwriteDXFUnicodeText (juce::OutputStream& stream, const juce::String& text)
    {
        juce::String out;
        out.preallocateBytes ((size_t) text.length() * 7 + 1);
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            out << "\\U+" << juce::String::toHexString ((int) (p.getAndAdvance() & 0xffff)).paddedLeft ('0', 4).toUpperCase();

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
        const int r = cornerRadius;
        if (! (writeEntityHead (stream, handleCounter, "LWPOLYLINE", colour, "AcDbPolyline")
               && writeIntegerGroup (stream, "90", r == 0 ? 4 : 8)
               && writeGroup (stream, "70", "1")
               && writeGroup (stream, "43", "0.0")))
            return false;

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

        for (int i = 0; i < 8; ++i)
        {
            if (! writeVertex (stream, vertices[i][0], vertices[i][1]))
                return false;

            if (i % 2 == 0 && ! writeGroup (stream, "42", kQuarterCircleBulge))
                return false;
        }

        return true;
    }

    bool KwriteDXFPolyline (juce::OutputStream& stream, int& handleCounter, const juce::Array<juce::Point<int>>& vertices,
                            juce::uint32 colour)
    {
        if (! (writeEntityHead (stream, handleCounter, "LWPOLYLINE", colour, "AcDbPolyline")
               && writeIntegerGroup (stream, "90", vertices.size())
               && writeGroup (stream, "70", "0")
               && writeGroup (stream, "43", "0.0")))
            return false;

        for (const auto& vertex : vertices)
            if (! writeVertex (stream, vertex.x, vertex.y))
                return false;

        return true;
    }

    bool KwriteDXFMText (juce::OutputStream& stream, int& handleCounter, const juce::String& text, int boxWidth, int boxHeight,
                         float textHeight, int attachment, juce::uint32 colour, int x, int y)
    {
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
}
