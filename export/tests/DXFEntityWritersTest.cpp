/*
 * Checks the text each entity writer puts on a stream, group by group, against literal strings,
 * golden files or entities parsed back by KreadDXFEntities. A writer takes its handle from the
 * caller's counter, advances it by one and returns whether the stream accepted everything; an
 * image without bytes is the exception and takes none. Coordinates name the top left corner with y
 * growing upwards, so a shape's lower edge lies at y minus its height. Many cases run again on
 * failing streams, which needs a fresh counter per run so that the bytes stay the same.
 */
#include "export/KDXFEntityWriters.h"
#include "export/KDXFImageReference.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KTestPictures.h"

#include <gtest/gtest.h>

#include <functional>

using KUtility::kDXFNoColour;

TEST (DXFEntityWriters, ValueForms)
{
    struct Case { float value; const char* text; };
    const Case cases[] = { { 12.5f, "12.5" }, { 1234.567f, "1234.57" }, { 100.0f, "100" }, { 7.0f, "7" },
                           { 0.0000123f, "1.23e-05" }, { -3.25f, "-3.25" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::MemoryOutputStream out;
        EXPECT_TRUE (KUtility::KwriteDXFDouble (out, c.value));
        EXPECT_EQ ("\n" + juce::String (c.text), out.toString());
    }

    juce::MemoryOutputStream out;
    EXPECT_TRUE (KUtility::KwriteDXFInteger (out, -42));
    EXPECT_TRUE (KUtility::KwriteDXFUnicodeText (out, "Ab"));
    EXPECT_EQ ("\n-42\n\\U+0041\\U+0062", out.toString());
}

// An escape has at least four hex digits, padded with zeros, and grows to five or six for higher
// code points. An empty text still writes its newline, because the group needs a value line even
// when there is nothing in it.
TEST (DXFEntityWriters, UnicodeTextHasOneEscapePerCodePoint)
{
    // Characters beyond the first 65,536 keep every digit of their code point: cut to 16 bits
    // they would name another character, and split in UTF-16 halves they would be two.
    struct Case { const char* what; const char* utf8; const char* written; };
    const Case cases[] = {
        { "empty", "", "" },
        { "ASCII", "Ab", "\\U+0041\\U+0062" },
        { "two-byte letter", "Caf\xc3\xa9", "\\U+0043\\U+0061\\U+0066\\U+00E9" },
        { "last of the first plane", "\xef\xbf\xbd\xef\xbf\xbf", "\\U+FFFD\\U+FFFF" },
        { "control knob after a letter", "A\xf0\x9f\x8e\x9b", "\\U+0041\\U+1F39B" },
        { "first beyond it", "\xf0\x90\x80\x80", "\\U+10000" },
        { "last code point", "\xf4\x8f\xbf\xbf", "\\U+10FFFF" },
        { "CJK beside an emoji", "\xe4\xb8\xad\xf0\x9f\x98\x80", "\\U+4E2D\\U+1F600" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryOutputStream out;
        // The bytes go through CharPointer_UTF8 because a juce::String made from a plain char
        // pointer expects ASCII, and these cases would not arrive as the intended characters.
        EXPECT_TRUE (KUtility::KwriteDXFUnicodeText (out, juce::String (juce::CharPointer_UTF8 (c.utf8))));
        EXPECT_EQ ("\n" + juce::String (c.written), out.toString());
    }
}

// The handle written is the counter's value before it is advanced: 1000 and 1001, leaving 1002. A
// colour adds group 420 as a decimal number, 0xff0000 giving 16711680, between the AcDbEntity and
// AcDbLine markers; kDXFNoColour leaves the group out altogether.
TEST (DXFEntityWriters, LineWithAndWithoutColour)
{
    juce::MemoryOutputStream out;
    int handles = 1000;
    EXPECT_TRUE (KUtility::KwriteDXFLine (out, handles, 1, 2, 30, -4, kDXFNoColour));
    EXPECT_TRUE (KUtility::KwriteDXFLine (out, handles, 0, 0, 5, 5, 0xff0000));
    EXPECT_EQ (1002, handles);

    EXPECT_EQ ("\n0\nLINE\n5\n1000\n100\nAcDbEntity\n100\nAcDbLine\n10\n1\n20\n2\n11\n30\n21\n-4"
               "\n0\nLINE\n5\n1001\n100\nAcDbEntity\n420\n16711680\n100\nAcDbLine\n10\n0\n20\n0\n11\n5\n21\n5",
               out.toString());
}

// The arguments are left, top, width, height and radius. A radius of 0 gives four vertices without
// bulges, while any rounding needs two vertices per corner and so eight in all.
TEST (DXFEntityWriters, SquareAndRoundedRectangles)
{
    juce::MemoryOutputStream out;
    int handles = 7;
    EXPECT_TRUE (KUtility::KwriteDXFRoundedRectangle (out, handles, 10, 100, 40, 20, 0, kDXFNoColour));
    EXPECT_TRUE (KUtility::KwriteDXFRoundedRectangle (out, handles, 10, 100, 40, 20, 5, kDXFNoColour));

    const auto entities = KTest::KreadDXFEntities (out.toString());
    ASSERT_EQ (2u, entities.size());

    const auto& square = entities[0];
    EXPECT_EQ ("LWPOLYLINE", square.name);
    EXPECT_EQ ("7", square.KgetValue ("5"));
    EXPECT_EQ ("4", square.KgetValue ("90"));
    EXPECT_EQ ("1", square.KgetValue ("70"));
    EXPECT_EQ ("0.0", square.KgetValue ("43"));
    // Clockwise from the top left: (10, 100), (50, 100), (50, 80), (10, 80). The bottom is 100 -
    // 20 = 80, and the closed flag in group 70 supplies the last side.
    EXPECT_EQ (juce::StringArray ({ "10", "50", "50", "10" }), square.KgetValues ("10"));
    EXPECT_EQ (juce::StringArray ({ "100", "100", "80", "80" }), square.KgetValues ("20"));
    EXPECT_TRUE (square.KgetValues ("42").isEmpty());

    const auto& rounded = entities[1];
    EXPECT_EQ ("8", rounded.KgetValue ("90"));
    // Each corner is cut back by the radius of 5 along both sides. The top left one runs from (10,
    // 95) to (15, 100), and the remaining corners follow clockwise.
    EXPECT_EQ (juce::StringArray ({ "10", "15", "45", "50", "50", "45", "15", "10" }), rounded.KgetValues ("10"));
    EXPECT_EQ (juce::StringArray ({ "95", "100", "100", "95", "85", "80", "80", "85" }), rounded.KgetValues ("20"));
    EXPECT_EQ (4, rounded.KgetValues ("42").size());
    // A bulge is the tangent of a quarter of the arc's angle, here tan(90° / 4) = 0.4142. It is
    // negative because the corners are passed clockwise.
    EXPECT_EQ ("-0.4142135623730951", rounded.KgetValue ("42"));
    // The bulge follows the first vertex of each corner.
    EXPECT_EQ ("42", rounded.groups[8].code);
}

// Unlike the rectangles, this polyline writes no group 70, so the last vertex is not joined to the
// first. The vertex count in group 90 comes from the array, and the vertices keep its order,
// negative coordinates included.
TEST (DXFEntityWriters, OpenPolylineThroughItsVertices)
{
    juce::MemoryOutputStream out;
    int handles = 3;
    const juce::Array<juce::Point<int>> wire { juce::Point<int> (110, 495), juce::Point<int> (120, -5), juce::Point<int> (140, 495) };
    EXPECT_TRUE (KUtility::KwriteDXFPolyline (out, handles, wire, 0x123456));
    EXPECT_EQ (4, handles);

    EXPECT_EQ ("\n0\nLWPOLYLINE\n5\n3\n100\nAcDbEntity\n420\n1193046\n100\nAcDbPolyline\n90\n3"
               "\n10\n110\n20\n495\n10\n120\n20\n-5\n10\n140\n20\n495",
               out.toString());

    // Without a colour and with a one-digit handle the polyline is 95 bytes long, so a limit of 90
    // falls into the y value of the last vertex. A failure that late must still reach the caller.
    KTest::KFailingOutputStream late (90);
    EXPECT_FALSE (KUtility::KwriteDXFPolyline (late, handles, wire, kDXFNoColour));
}

// The insertion point moves with the attachment, so that the text stays within its box: 4 is the
// left edge at 100, 5 the middle at 100 + 50 / 2 = 125, and 6 the right edge at 150.
TEST (DXFEntityWriters, MTextInsertionByAttachment)
{
    struct Case { int attachment; const char* x; };
    for (const auto& c : { Case { 4, "100" }, Case { 5, "125" }, Case { 6, "150" } })
    {
        SCOPED_TRACE (c.attachment);
        juce::MemoryOutputStream out;
        int handles = 1;
        EXPECT_TRUE (KUtility::KwriteDXFMText (out, handles, "Hi", 50, 21, 7.0f, c.attachment, kDXFNoColour, 100, 300));
        const auto entities = KTest::KreadDXFEntities (out.toString());
        ASSERT_EQ (1u, entities.size());
        const auto& e = entities[0];
        EXPECT_EQ ("MTEXT", e.name);
        EXPECT_EQ ("AcDbMText", e.KgetValues ("100")[1]);
        EXPECT_EQ (juce::String (c.x), e.KgetValue ("10"));
        // All three attachments are vertically centred. Half of the height is taken in whole
        // numbers: 21 / 2 gives 10, and 300 - 10 = 290.
        EXPECT_EQ ("290", e.KgetValue ("20"));
        EXPECT_EQ ("7", e.KgetValue ("40"));
        EXPECT_EQ ("50", e.KgetValue ("41"));
        EXPECT_EQ (juce::String (c.attachment), e.KgetValue ("71"));
        EXPECT_EQ ("\\U+0048\\U+0069", e.KgetValue ("1"));
        EXPECT_EQ ("1.0", e.KgetValue ("44"));
    }
}

TEST (DXFEntityWriters, FailedWriteIsReported)
{
    int handles = 1;
    // One stream refuses the first byte. The other gives up at 40 bytes, in the middle of the
    // AcDbPolyline marker and before any vertex is written.
    KTest::KFailingOutputStream early (0), late (40);
    EXPECT_FALSE (KUtility::KwriteDXFLine (early, handles, 0, 0, 1, 1, kDXFNoColour));
    EXPECT_FALSE (KUtility::KwriteDXFRoundedRectangle (late, handles, 0, 0, 1, 1, 3, kDXFNoColour));
    // The limit is reached in the group headers, long before the text itself, so the result must
    // carry the early failure through to the end.
    KTest::KFailingOutputStream text (30);
    EXPECT_FALSE (KUtility::KwriteDXFMText (text, handles, "Long enough text", 5, 5, 1.0f, 4, kDXFNoColour, 0, 0));
}

// One rectangle and two triangles share a counter and take handles 7, 8 and 9. The triangles cover
// both values of the bool argument, an odd and an even width, and a fill with and without a
// colour.
TEST (DXFEntityWriters, SolidFillsOfRectanglesAndTriangles)
{
    juce::MemoryOutputStream out;
    int handles = 7;
    EXPECT_TRUE (KUtility::KwriteDXFHatchRectangle (out, handles, 10, 100, 40, 20, 5, 0xffb8c4));
    EXPECT_TRUE (KUtility::KwriteDXFHatchPolygon (out, handles, 13, 7, false, kDXFNoColour, 100, 40));
    EXPECT_TRUE (KUtility::KwriteDXFHatchPolygon (out, handles, 4, 6, true, 0x93777b, 100, 40));
    EXPECT_EQ (10, handles);

    juce::MemoryBlock golden;
    const auto file = juce::File (KEXPORT_GOLDEN_FOLDER).getChildFile ("hatches.dxf");
    ASSERT_TRUE (file.loadFileAsData (golden)) << file.getFullPathName();
    EXPECT_EQ (golden.toString(), out.toString());
}

// A square fill keeps the boundary of a rounded one, four arcs and four lines, with the arcs
// shrunk to radius 0. This differs from the outline writer, which drops to four plain vertices.
TEST (DXFEntityWriters, SquareFillHasCornerArcsOfRadiusZero)
{
    juce::MemoryOutputStream out;
    int handles = 1;
    EXPECT_TRUE (KUtility::KwriteDXFHatchRectangle (out, handles, 100, 40, 13, 6, 0, kDXFNoColour));

    const auto entities = KTest::KreadDXFEntities (out.toString());
    ASSERT_EQ (1u, entities.size());
    const auto& fill = entities[0];
    EXPECT_EQ ("HATCH", fill.name);
    EXPECT_EQ ("8", fill.KgetValue ("93"));
    // Each corner appears twice because an arc of radius 0 has its centre where the next line
    // starts. The corners lie at x = 100 and 100 + 13 = 113, and at y = 40 and 40 - 6 = 34.
    EXPECT_EQ (juce::StringArray ({ "0", "0", "0", "0" }), fill.KgetValues ("40"));
    // The elevation point, the arc centres and line starts, and the seed point.
    EXPECT_EQ (juce::StringArray ({ "0.0", "100", "100", "113", "113", "113", "113", "100", "100", "0.0" }), fill.KgetValues ("10"));
    EXPECT_EQ (juce::StringArray ({ "0.0", "40", "40", "40", "40", "34", "34", "34", "34", "0.0" }), fill.KgetValues ("20"));
}

TEST (DXFEntityWriters, FailedFillWriteIsReported)
{
    // The counter lives inside the lambda, so repeated runs write identical bytes and can be
    // compared with the complete text. The && lets a failure in the first fill count for the pair.
    const auto writeBoth = [] (juce::OutputStream& stream)
    {
        int handles = 1;
        return KUtility::KwriteDXFHatchRectangle (stream, handles, 0, 10, 10, 10, 2, 0x123456)
            && KUtility::KwriteDXFHatchPolygon (stream, handles, 4, 6, false, 0x123456, 0, 0);
    };

    juce::MemoryOutputStream whole;
    ASSERT_TRUE (writeBoth (whole));
    KTest::KexpectEveryFailedWriteFails (whole.toString(), writeBoth);
}

// The two functions take the same numbers in a different order: size, colour and position here,
// but position, size, radius and colour in the direct call. Swapping them would compile without a
// word, as all of them are integers.
TEST (DXFEntityWriters, LinkFillIsTheSquareFillWithItsSizeFirst)
{
    juce::MemoryOutputStream viaLink, direct;
    int linkHandles = 5, directHandles = 5;
    EXPECT_TRUE (KUtility::KwriteDXFHatchRectangleForLink (viaLink, linkHandles, 48, 6, 0xffff00, 112, 393));
    EXPECT_TRUE (KUtility::KwriteDXFHatchRectangle (direct, directHandles, 112, 393, 48, 6, 0, 0xffff00));
    EXPECT_EQ (direct.toString(), viaLink.toString());
    EXPECT_EQ (6, linkHandles);
}

namespace
{
    juce::MemoryBlock pngOfSize (int width, int height)
    {
        juce::Image picture (juce::Image::ARGB, width, height, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (picture, out);
        return out.getMemoryBlock();
    }
}

// The scale is the width divided by the picture's width, but at most 1. A picture narrower than
// the space is centred in it, and the insertion point is the lower left corner, so y is the given
// top minus the scaled height.
TEST (DXFEntityWriters, ImageIsFittedToTheWidthAndHungFromTheTop)
{
    // A compiled-in picture of 32 by 32 pixels; bytes held by the caller, 200 by 100 pixels;
    // and bytes that are no picture.
    const auto wide = pngOfSize (200, 100);
    const juce::MemoryBlock noPicture ("not a picture", 13);
    // A project may hold damaged picture bytes: read safely, they are no picture either.
    const auto badCrc = KTest::KwithBadPNGCrc (wide), cut = KTest::KcutBytes (wide, wide.getSize() - 16);
    struct Case
    {
        const char* name; const juce::MemoryBlock* data; int width; int x, y;
        const char* ix; const char* iy; const char* scale; const char* pixelsX; const char* pixelsY;
    };
    // Worked through: 28 / 32 = 0.875 gives a height of 28, so y = 461 - 28 = 433. At a width of
    // 100 the scale stays 1, x = (100 - 32) / 2 = 34 and y = 50 - 32 = 18. A picture of 0 by 0
    // sits in the middle of its width, at 50 + 13 / 2 = 56.5, and keeps the top as its y.
    const Case cases[] = {
        { "Audio_Symbol_png", nullptr, 28, 103, 461, "103", "433", "0.875", "32", "32" },   // narrowed to the width
        { "Audio_Symbol_png", nullptr, 100, 0, 50, "34", "18", "1", "32", "32" },           // never enlarged: centred
        { "wide.png", &wide, 100, 0, 0, "0", "-50", "0.5", "200", "100" },                  // the caller's own bytes
        { "wide.png", &wide, 400, 0, 0, "100", "-100", "1", "200", "100" },
        { "Audio_Symbol_png", &noPicture, 13, 50, 40, "56.5", "40", "1", "0", "0" },       // undecodable: 0 by 0
        { "wide.png", &badCrc, 13, 50, 40, "56.5", "40", "1", "0", "0" },
        { "wide.png", &cut, 13, 50, 40, "56.5", "40", "1", "0", "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name + juce::String (" ") + juce::String (c.width));
        KDXFImageEntry entry;
        entry.name = c.name;
        entry.handle = 1200;
        // Bytes set by the caller take precedence over a compiled-in picture of the same name.
        // That holds even when they cannot be decoded, which is why the "Audio_Symbol_png" case
        // with noPicture expects 0 by 0 and not 32 by 32.
        entry.data = c.data;

        juce::MemoryOutputStream out;
        int handles = 40;
        // The height of 999 has no effect on the expected values: the picture's height follows
        // from its width and proportions.
        EXPECT_TRUE (KUtility::KwriteDXFImage (out, handles, c.width, 999, entry, c.x, c.y));
        EXPECT_EQ (41, handles);

        const auto entities = KTest::KreadDXFEntities (out.toString());
        ASSERT_EQ (1u, entities.size());
        const auto& image = entities[0];
        EXPECT_EQ ("IMAGE", image.name);
        EXPECT_EQ ("40", image.KgetValue ("5"));
        EXPECT_EQ (juce::StringArray ({ "AcDbEntity", "AcDbRasterImage" }), image.KgetValues ("100"));
        EXPECT_EQ ("", image.KgetValue ("420"));
        EXPECT_EQ (juce::String (c.ix), image.KgetValue ("10"));
        EXPECT_EQ (juce::String (c.iy), image.KgetValue ("20"));
        EXPECT_EQ (juce::String (c.scale), image.KgetValue ("11"));
        EXPECT_EQ (juce::String (c.scale), image.KgetValue ("22"));
        EXPECT_EQ (juce::String (c.pixelsX), image.KgetValue ("13"));
        EXPECT_EQ (juce::String (c.pixelsY), image.KgetValue ("23"));
        // Group 340 carries the handle of the entry, 1200, which is the definition's; group 5
        // above is the IMAGE's own handle from the counter.
        EXPECT_EQ ("1200", image.KgetValue ("340"));
        // Groups 14 and 24 hold two clip corners, (0, 0) and the full pixel size, so the whole
        // picture is shown.
        EXPECT_EQ (juce::StringArray ({ "0", c.pixelsX }), image.KgetValues ("14"));
        EXPECT_EQ (juce::StringArray ({ "0", c.pixelsY }), image.KgetValues ("24"));
    }
}

// The drawing defines no picture that has no bytes, so no IMAGE may name one.
TEST (DXFEntityWriters, PictureWithoutBytesWritesNoImage)
{
    const juce::MemoryBlock empty;
    // The cast gives both list elements the same pointer type, without which the loop could not
    // deduce one.
    for (const auto* data : { (const juce::MemoryBlock*) nullptr, &empty })
    {
        KDXFImageEntry entry;
        entry.name = "NoSuchPicture_png";
        entry.handle = 1200;
        entry.data = data;

        juce::MemoryOutputStream out;
        int handles = 40;
        // Having nothing to draw counts as success, so one missing picture does not fail a whole
        // drawing. The handle is left unused, and the counter stays at 40.
        EXPECT_TRUE (KUtility::KwriteDXFImage (out, handles, 13, 0, entry, 50, 40));
        EXPECT_EQ (40, handles);
        EXPECT_EQ (0u, out.getDataSize());
    }
}

// The 32 pixel picture is fitted to a width of 16, hence a scale of 0.5 and y = 100 - 16 = 84. Its
// axis vectors are spelled out in full with fixed zeros, so the literal also pins the order of
// groups that the parsed checks do not look at.
TEST (DXFEntityWriters, ImageGroupsInTheirOrder)
{
    KDXFImageEntry entry;
    entry.name = "Audio_Symbol_png";
    entry.handle = 77;
    const auto write = [&entry] (juce::OutputStream& stream)
    {
        int handles = 3;
        return KUtility::KwriteDXFImage (stream, handles, 16, 16, entry, 10, 100);
    };

    const juce::String golden ("\n0\nIMAGE\n5\n3\n100\nAcDbEntity\n100\nAcDbRasterImage"
                               "\n10\n10\n20\n84\n11\n0.5\n21\n0.0\n31\n0.0\n12\n0.0\n22\n0.5\n32\n0.0"
                               "\n13\n32\n23\n32\n340\n77\n71\n1\n14\n0\n24\n0\n14\n32\n24\n32");
    juce::MemoryOutputStream out;
    EXPECT_TRUE (write (out));
    EXPECT_EQ (golden, out.toString());
    KTest::KexpectEveryFailedWriteFails (golden, write);
}

// A rectangle that names a line type is the square outline in its colour; no line-type
// group is written, whatever the type, so the drawing names no line type it lacks.
TEST (DXFEntityWriters, RectangleWithALineTypeIsTheSquareOutline)
{
    // The handle check is part of the result: both rectangles together must move the counter from
    // 30 to 32. Starting at 30 inside the lambda keeps repeated runs identical.
    const auto write = [] (juce::OutputStream& out)
    {
        int handles = 30;
        return KUtility::KwriteDXFRectangle (out, handles, 85, -171, 90, 15, 2, 0x808080)
            && KUtility::KwriteDXFRectangle (out, handles, -5, 12, 3, 4, 1, kDXFNoColour) && handles == 32;
    };
    juce::MemoryOutputStream out;
    EXPECT_TRUE (write (out));

    juce::MemoryBlock golden;
    const auto file = juce::File (KEXPORT_GOLDEN_FOLDER).getChildFile ("rectangles.dxf");
    ASSERT_TRUE (file.loadFileAsData (golden)) << file.getFullPathName();
    EXPECT_EQ (golden.toString(), out.toString());
    // Group 6 would hold the name of a line type. The values 2 and 1 passed above must therefore
    // leave no trace in either entity.
    for (const auto& entity : KTest::KreadDXFEntities (out.toString()))
        EXPECT_TRUE (entity.KgetValues ("6").isEmpty());

    KTest::KexpectEveryFailedWriteFails (golden.toString(), write);
}

// The filled ellipse names the ELLIPSE whose handle its caller reserved; the ELLIPSE takes
// that handle from the caller's own variable.
TEST (DXFEntityWriters, EllipseAndItsFillInTheirGroups)
{
    juce::MemoryOutputStream out;
    // Two counters are in play: the fill takes 8 from handles, while the ELLIPSE takes 7 from
    // ellipseHandle. The fill is written first and already names 7 in group 330, so the caller has
    // to reserve that handle beforehand and then use it for the ELLIPSE.
    int handles = 8;
    int ellipseHandle = 7;
    EXPECT_TRUE (KUtility::KwriteDXFHatchEllipse (out, handles, 7, 100, 40, 0xff0000, 10, 50));
    EXPECT_TRUE (KUtility::KwriteDXFEllipse (out, ellipseHandle, 100, 40, 0x0000ff, 10, 50));
    EXPECT_EQ (9, handles);

    // The centre is (10 + 100 / 2, 50 - 40 / 2) = (60, 30), the major axis reaches 50 to the
    // right, and the ratio is 40 / 100 = 0.4. The fill's boundary ends at 360 in degrees, whereas
    // the ELLIPSE ends at 2π in radians.
    EXPECT_EQ ("\n0\nHATCH\n5\n8\n100\nAcDbEntity\n420\n16711680\n100\nAcDbHatch"
               "\n10\n0.0\n20\n0.0\n30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n2\nSOLID\n70\n1\n71\n1\n91\n1\n92\n1\n93\n1"
               "\n72\n3\n10\n60\n20\n30\n11\n50\n21\n0.0\n40\n0.4\n50\n0.0\n51\n360\n73\n1"
               "\n97\n1\n330\n7\n75\n1\n76\n1\n98\n1\n10\n0.0\n20\n0.0\n450\n0\n451\n0\n460\n0.0\n461\n0.0"
               "\n452\n0\n462\n1.0\n453\n2\n463\n0.0\n463\n1.0\n470\nLINEAR"
               "\n0\nELLIPSE\n5\n7\n100\nAcDbEntity\n420\n255\n100\nAcDbEllipse"
               "\n10\n60\n20\n30\n11\n50\n21\n0.0\n40\n0.4\n41\n0\n42\n6.283185307179586",
               out.toString());

    // Taller than wide, and a circle: the major axis is vertical.
    struct Case { int width, height; const char* axisY; const char* ratio; };
    // Half of the height is the axis, 50 / 2 = 25, and the ratio is 30 / 50 = 0.6. The ratio stays
    // at 1 or below because the longer side supplies the major axis.
    for (const auto& c : { Case { 30, 50, "25", "0.6" }, Case { 40, 40, "20", "1" } })
    {
        SCOPED_TRACE (c.width);
        juce::MemoryOutputStream tall;
        int handle = 1;
        EXPECT_TRUE (KUtility::KwriteDXFEllipse (tall, handle, c.width, c.height, kDXFNoColour, 0, 0));
        const auto entities = KTest::KreadDXFEntities (tall.toString());
        ASSERT_EQ (1u, entities.size());
        EXPECT_EQ ("0.0", entities[0].KgetValue ("11"));
        EXPECT_EQ (juce::String (c.axisY), entities[0].KgetValue ("21"));
        EXPECT_EQ (juce::String (c.ratio), entities[0].KgetValue ("40"));
    }
}

// Just the last extension goes, so "logo.tar.gz" keeps its ".tar". A dot in a folder name, as in
// "pics.v2/logo", does not count, and neither does the leading dot of ".hidden", whose name would
// otherwise become empty.
TEST (DXFEntityWriters, FileExtensionIsTakenFromTheLastComponentOnly)
{
    struct Case { const char* path; const char* expected; };
    for (const auto& c : { Case { "logo.png", "logo" }, Case { "pics/logo.tar.gz", "pics/logo.tar" }, Case { "pics.v2/logo", "pics.v2/logo" },
                           Case { ".hidden", ".hidden" }, Case { "C:\\pics\\logo.jpeg", "C:\\pics\\logo" }, Case { "", "" } })
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (juce::String (c.expected), KUtility::KremoveFileExtension (c.path));
    }
}

// Expected reals from the shapes: centre (x + w / 2, y - h / 2), the major axis along the
// longer side (a circle's and a point's vertical), the ratio minor / major (1 without size).
TEST (DXFEntityWriters, EllipsesAndForwardersWriteTheirGoldens)
{
    using Writer = std::function<bool (juce::OutputStream&, int&)>;
    // Contains handle 5, the value the counters below start from, and no colour group; the
    // coloured case therefore spells out its own beginning.
    const juce::String ellipseHead ("\n0\nELLIPSE\n5\n5\n100\nAcDbEntity\n100\nAcDbEllipse");
    const juce::String ellipseTail ("\n41\n0\n42\n6.283185307179586");
    struct Case { const char* what; Writer write; juce::String golden; };
    // The tall ellipse has its centre at (10 + 20, 50 - 50) = (30, 0) and its axis upwards by 50.
    // Without a size, the ratio is written as 1, as 0 / 0 has no value. The 999 given to the
    // ellipse forwarder does not appear in its output, and the rectangle forwarder gives a square
    // outline without a colour.
    const Case cases[] = {
        { "wide", [] (auto& out, int& h) { return KUtility::KwriteDXFEllipse (out, h, 100, 40, kDXFNoColour, 10, 50); },
          ellipseHead + "\n10\n60\n20\n30\n11\n50\n21\n0.0\n40\n0.4" + ellipseTail },
        { "tall", [] (auto& out, int& h) { return KUtility::KwriteDXFEllipse (out, h, 40, 100, kDXFNoColour, 10, 50); },
          ellipseHead + "\n10\n30\n20\n0\n11\n0.0\n21\n50\n40\n0.4" + ellipseTail },
        { "circle", [] (auto& out, int& h) { return KUtility::KwriteDXFEllipse (out, h, 30, 30, kDXFNoColour, 10, 50); },
          ellipseHead + "\n10\n25\n20\n35\n11\n0.0\n21\n15\n40\n1" + ellipseTail },
        { "no size", [] (auto& out, int& h) { return KUtility::KwriteDXFEllipse (out, h, 0, 0, kDXFNoColour, 10, 50); },
          ellipseHead + "\n10\n10\n20\n50\n11\n0.0\n21\n0.0\n40\n1" + ellipseTail },
        { "fill without size",
          [] (auto& out, int& h) { return KUtility::KwriteDXFHatchEllipse (out, h, 4, 0, 0, kDXFNoColour, 10, 50); },
          "\n0\nHATCH\n5\n5\n100\nAcDbEntity\n100\nAcDbHatch"
          "\n10\n0.0\n20\n0.0\n30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n2\nSOLID\n70\n1\n71\n1\n91\n1\n92\n1\n93\n1"
          "\n72\n3\n10\n10\n20\n50\n11\n0.0\n21\n0.0\n40\n1\n50\n0.0\n51\n360\n73\n1"
          "\n97\n1\n330\n4\n75\n1\n76\n1\n98\n1\n10\n0.0\n20\n0.0\n450\n0\n451\n0\n460\n0.0\n461\n0.0"
          "\n452\n0\n462\n1.0\n453\n2\n463\n0.0\n463\n1.0\n470\nLINEAR" },
        { "ellipse forward",
          [] (auto& out, int& h) { return KUtility::KwriteDXFEllipseForward (out, h, 100, 40, 999, 0xff0000, 10, 50); },
          "\n0\nELLIPSE\n5\n5\n100\nAcDbEntity\n420\n16711680\n100\nAcDbEllipse"
          "\n10\n60\n20\n30\n11\n50\n21\n0.0\n40\n0.4" + ellipseTail },
        { "rectangle forward",
          [] (auto& out, int& h) { return KUtility::KwriteDXFRectangleForward (out, h, 10, 50, 40, 20); },
          "\n0\nLWPOLYLINE\n5\n5\n100\nAcDbEntity\n100\nAcDbPolyline\n90\n4\n70\n1\n43\n0.0"
          "\n10\n10\n20\n50\n10\n50\n20\n50\n10\n50\n20\n30\n10\n10\n20\n30" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryOutputStream out;
        int handles = 5;
        EXPECT_TRUE (c.write (out, handles));
        EXPECT_EQ (6, handles);
        EXPECT_EQ (c.golden, out.toString());
        // Run after the output has been compared, so the golden text is known to be what the
        // writer produces. A new h for each call keeps the handle at 5; carrying it over would
        // change the bytes from one attempt to the next.
        KTest::KexpectEveryFailedWriteFails (c.golden, [&c] (juce::OutputStream& stream)
        {
            int h = 5;
            return c.write (stream, h);
        });
    }
}
