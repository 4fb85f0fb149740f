#include "foundation/KDXFExportContext.h"
#include "foundation/KSystemSettings.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KDrawingShapeComponents.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KTestPictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    class DrawingItemDrawingTest : public ::testing::Test
    {
    protected:
        void TearDown() override { KDXFExportContext::KgetInstance().Kreset(); }

        /** The item's entities with the page origin at (100, 500); the handle counter starts at 40. */
        std::vector<KTest::KDXFEntity> drawingEntities (KSizableComponent& item)
        {
            juce::MemoryOutputStream out;
            juce::Point<int> origin (100, 500);
            handles = 40;
            EXPECT_TRUE (item.KexportDXFColoured (out, origin, { 0, 0 }, handles, 0x123456));
            return KTest::KreadDXFEntities (out.toString());
        }

        int handles = 0;
        KTest::KLogCapture log { 2 };
    };

    /** An item at (20, 30), 100 by 40, with a red fill, a blue border and green text. */
    template <typename Item>
    void drawingPlace (Item& item)
    {
        item.KobjectInitialize();
        item.KsetComponentSizeAndPosition (20, 30, 100, 40);
        item.KsetPropertyData (7, "red");
        item.KsetPropertyData (8, "blue");
        item.KsetPropertyData (9, "lime");
    }

    juce::StringArray drawingNames (const std::vector<KTest::KDXFEntity>& entities)
    {
        juce::StringArray names;
        for (const auto& entity : entities)
            names.add (entity.name);
        return names;
    }
}

// The box of an item lies at (origin x + left, origin y - top): here (120, 470), reaching to
// (220, 430). Colours are the names' RGB values.
TEST_F (DrawingItemDrawingTest, RectangleFillsAndOutlinesItsBox)
{
    KDrawingRectangleComponent rectangle;
    drawingPlace (rectangle);
    EXPECT_EQ ("red", rectangle.KgetComponentColour());

    auto entities = drawingEntities (rectangle);
    EXPECT_EQ (juce::StringArray ({ "LWPOLYLINE" }), drawingNames (entities));
    EXPECT_EQ (juce::StringArray ({ "120", "220", "220", "120" }), entities[0].KgetValues ("10"));
    EXPECT_EQ (juce::StringArray ({ "470", "470", "430", "430" }), entities[0].KgetValues ("20"));
    EXPECT_EQ (juce::String (0x0000ff), entities[0].KgetValue ("420"));

    rectangle.KsetPropertyData (72, true);
    entities = drawingEntities (rectangle);
    ASSERT_EQ (juce::StringArray ({ "HATCH", "LWPOLYLINE" }), drawingNames (entities));
    EXPECT_EQ (juce::String (0xff0000), entities[0].KgetValue ("420"));
    EXPECT_EQ ("0", entities[0].KgetValues ("40")[0]);  // square corners
    EXPECT_EQ (42, handles);
}

TEST_F (DrawingItemDrawingTest, FilledEllipseNamesTheEllipseHandleItReserved)
{
    KDrawingEllipseComponent ellipse;
    drawingPlace (ellipse);
    ellipse.KsetPropertyData (72, true);

    const auto entities = drawingEntities (ellipse);
    ASSERT_EQ (juce::StringArray ({ "HATCH", "ELLIPSE" }), drawingNames (entities));
    EXPECT_EQ ("41", entities[0].KgetValue ("5"));
    EXPECT_EQ ("40", entities[0].KgetValue ("330"));
    EXPECT_EQ ("40", entities[1].KgetValue ("5"));
    EXPECT_EQ (42, handles);

    // Wider than high: the major axis runs along x, the centre in the middle of the box.
    EXPECT_EQ ("170", entities[1].KgetValue ("10"));
    EXPECT_EQ ("450", entities[1].KgetValue ("20"));
    EXPECT_EQ ("50", entities[1].KgetValue ("11"));
    EXPECT_EQ ("0.0", entities[1].KgetValue ("21"));
    EXPECT_EQ ("0.4", entities[1].KgetValue ("40"));
    EXPECT_EQ ("6.283185307179586", entities[1].KgetValue ("42"));
    EXPECT_EQ (juce::String (0x0000ff), entities[1].KgetValue ("420"));

    // Unfilled: the ELLIPSE alone, still one handle.
    ellipse.KsetPropertyData (72, false);
    const auto outline = drawingEntities (ellipse);
    ASSERT_EQ (juce::StringArray ({ "ELLIPSE" }), drawingNames (outline));
    EXPECT_EQ (41, handles);

    // A circle takes the vertical axis with ratio 1.
    ellipse.KsetComponentSizeAndPosition (20, 30, 40, 40);
    const auto circle = drawingEntities (ellipse);
    EXPECT_EQ ("0.0", circle[0].KgetValue ("11"));
    EXPECT_EQ ("20", circle[0].KgetValue ("21"));
    EXPECT_EQ ("1", circle[0].KgetValue ("40"));
}

TEST_F (DrawingItemDrawingTest, LineTypesPlaceTheLineAndTheHorizontalArrowHeads)
{
    struct Case { int type; juce::StringArray names; int x1, y1, x2, y2; };
    const Case cases[] = {
        { 1, { "LINE" }, 120, 450, 220, 450 },
        { 2, { "HATCH", "LINE" }, 120, 450, 220, 450 },
        { 4, { "HATCH", "HATCH", "LINE" }, 120, 450, 220, 450 },
        { 6, { "LINE" }, 170, 470, 170, 430 },
        { 10, { "LINE" }, 120, 430, 220, 470 },
        { 16, { "LINE" }, 120, 470, 220, 430 },
        { 17, { "LINE" }, 0, 0, 0, 0 },
        { 0, { "LINE" }, 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        KDrawingLineComponent line;
        drawingPlace (line);
        line.KsetLineType (c.type);

        const auto entities = drawingEntities (line);
        ASSERT_EQ (c.names, drawingNames (entities));
        const auto& drawn = entities.back();
        EXPECT_EQ (juce::String (c.x1), drawn.KgetValue ("10"));
        EXPECT_EQ (juce::String (c.y1), drawn.KgetValue ("20"));
        EXPECT_EQ (juce::String (c.x2), drawn.KgetValue ("11"));
        EXPECT_EQ (juce::String (c.y2), drawn.KgetValue ("21"));
        EXPECT_EQ (juce::String (0x0000ff), drawn.KgetValue ("420"));
    }
}

// Type 4, thickness 1: heads 15 long and 11 wide, their tips on the line's ends and their
// middle on the line (y 450, top 455).
TEST_F (DrawingItemDrawingTest, ArrowHeadsOfATypeFourLine)
{
    KDrawingLineComponent line;
    drawingPlace (line);
    line.KsetLineType (4);
    line.KsetComponentSizeAndPosition (20, 30, 100, 41);  // odd height: the half is truncated

    const auto entities = drawingEntities (line);
    ASSERT_EQ (3u, entities.size());

    // Each head's edges start at its corners in turn (between the hatch's elevation and seed
    // points). Pointing left: tip at x 120, base on x 135 from y 455 down to 444.
    EXPECT_EQ (juce::StringArray ({ "0.0", "120", "135", "135", "0.0" }), entities[0].KgetValues ("10"));
    EXPECT_EQ (juce::StringArray ({ "0.0", "449.5", "444", "455", "0.0" }), entities[0].KgetValues ("20"));

    // Pointing right: base on x 205, tip at x 220.
    EXPECT_EQ (juce::StringArray ({ "0.0", "205", "220", "205", "0.0" }), entities[1].KgetValues ("10"));
    EXPECT_EQ (juce::StringArray ({ "0.0", "455", "449.5", "444", "0.0" }), entities[1].KgetValues ("20"));

    EXPECT_EQ ("450", entities[2].KgetValue ("20"));  // 470 minus the truncated half of 41
    EXPECT_EQ (43, handles);
}

TEST_F (DrawingItemDrawingTest, LabelIsAHatchedRoundedBoxWithItsTextAtHalfTheFontSize)
{
    KDrawingLabelComponent label;
    drawingPlace (label);
    label.KsetLabelText ("Hi");

    const auto entities = drawingEntities (label);
    ASSERT_EQ (juce::StringArray ({ "HATCH", "LWPOLYLINE", "MTEXT" }), drawingNames (entities));
    EXPECT_EQ ("4", entities[0].KgetValues ("40")[0]);  // corner size 4
    EXPECT_EQ ("8", entities[1].KgetValue ("90"));      // rounded: eight vertices
    EXPECT_EQ ("7", entities[2].KgetValue ("40"));      // font 15 halved and truncated
    EXPECT_EQ ("5", entities[2].KgetValue ("71"));
    EXPECT_EQ ("170", entities[2].KgetValue ("10"));
    EXPECT_EQ ("\\U+0048\\U+0069", entities[2].KgetValue ("1"));
    EXPECT_EQ (juce::String (0x00ff00), entities[2].KgetValue ("420"));
}

// A colour name the console does not know draws white.
TEST_F (DrawingItemDrawingTest, UnknownColourNameDrawsWhite)
{
    KDrawingRectangleComponent rectangle;
    drawingPlace (rectangle);
    rectangle.KsetPropertyData (8, "no such colour");

    const auto entities = drawingEntities (rectangle);
    ASSERT_EQ (1u, entities.size());
    EXPECT_EQ (juce::String (0xffffff), entities[0].KgetValue ("420"));
}

// The picture is registered under its name with ".png" and drawn at the item's width.
TEST_F (DrawingItemDrawingTest, ImageRegistersItsPictureAndDrawsIt)
{
    KDrawingImageComponent image;
    drawingPlace (image);
    image.KgetImage().name = "pictures/Transparent.jpeg";
    juce::MemoryOutputStream picture;
    juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 8, 4, true), picture);
    image.KgetImage().data = picture.getMemoryBlock();

    const auto entities = drawingEntities (image);
    ASSERT_EQ (juce::StringArray ({ "IMAGE" }), drawingNames (entities));
    EXPECT_EQ ("8", entities[0].KgetValue ("13"));

    // The entry points at the item's own bytes, which the drawing saves beside it.
    const auto& references = KDXFExportContext::KgetInstance().imageReferences;
    ASSERT_EQ (1, references.size());
    EXPECT_EQ (&image.KgetImage().data, references[0]->data);
    EXPECT_EQ ("pictures/Transparent.png", references[0]->name);
    EXPECT_EQ (40, references[0]->handle);
    EXPECT_EQ ("41", entities[0].KgetValue ("5"));
    EXPECT_EQ ("40", entities[0].KgetValue ("340"));
    EXPECT_EQ (42, handles);
}

//==============================================================================
namespace
{
    /** A temporary folder as the application data folder, restored afterwards. */
    class DrawingImageLoadTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            previousFolder = KUtility::KgetSystemSettings().appDataFolder;
            KUtility::KgetSystemSettings().appDataFolder = appData.KgetFolder().getFullPathName();
        }

        void TearDown() override { KUtility::KgetSystemSettings().appDataFolder = previousFolder; }

        /** A picture file of that size. */
        juce::File imageFile (const char* name, size_t bytes)
        {
            auto file = appData.KgetFolder().getChildFile (name);
            const auto block = KTest::KmakePNGOfSize (bytes);
            file.replaceWithData (block.getData(), block.getSize());
            return file;
        }

        KTest::KTemporaryFolder appData;
        KTest::KLogCapture log { 2 };
        juce::String previousFolder;
    };
}

TEST_F (DrawingImageLoadTest, FilesUpToTwoMebibytesLoad)
{
    constexpr size_t limit = 2097152;
    imageFile ("limit.png", limit);
    const auto tooLarge = imageFile ("large.png", limit + 1);

    KDrawingImageComponent image;
    image.KobjectInitialize();
    image.KsetPropertyData (31, "limit.png");  // found in the application data folder
    juce::String error;
    ASSERT_TRUE (image.KloadImage (error)) << error;
    EXPECT_EQ (limit, image.KgetImage().data.getSize());
    EXPECT_TRUE (image.KhasImage());

    // Too large, by path: refused with its size, the bytes kept.
    EXPECT_FALSE (image.KloadImageFile (tooLarge.getFullPathName(), error));
    EXPECT_TRUE (error.endsWith ("2097153")) << error;
    EXPECT_TRUE (error.startsWith ("Image File larger than 2M image size limit, size =")) << error;
    EXPECT_EQ (limit, image.KgetImage().data.getSize());

    image.KsetPropertyData (31, tooLarge.getFullPathName());
    EXPECT_FALSE (image.KloadImage (error));
    EXPECT_TRUE (image.KneedsLoading());
    EXPECT_EQ (limit, image.KgetImage().data.getSize());
}

TEST_F (DrawingImageLoadTest, MissingNamesFailAndKeepTheBytes)
{
    KDrawingImageComponent image;
    image.KobjectInitialize();
    image.KgetImage().data = juce::MemoryBlock ("OLD", 3);
    juce::String error;

    EXPECT_FALSE (image.KloadImage (error));
    EXPECT_EQ ("No image name specified. Please retry.", error);

    image.KsetPropertyData (31, "missing.png");
    EXPECT_FALSE (image.KloadImage (error));
    EXPECT_EQ ("Image File Not Found:" + appData.KgetFolder().getFullPathName() + "/missing.png", error);
    EXPECT_EQ (juce::MemoryBlock ("OLD", 3), image.KgetImage().data);

    // A relative path is never looked for in the working directory.
    EXPECT_FALSE (image.KloadImageFile ("missing.png", error));
    EXPECT_EQ ("Image File Not Found:missing.png", error);

    // A compiled-in picture is the last place looked.
    image.KsetPropertyData (31, "Transparent.png");
    ASSERT_TRUE (image.KloadImage (error)) << error;
    EXPECT_FALSE (image.KneedsLoading());
    EXPECT_GT (image.KgetImage().data.getSize(), 3u);
}

TEST_F (DrawingImageLoadTest, PageButtonLoadsItsPictureTheSameWay)
{
    imageFile ("hall.png", 300);
    KDrawingPageButtonComponent button;
    button.KobjectInitialize();
    button.KsetPropertyData (85, 2);
    button.KsetPropertyData (84, "hall.png");
    EXPECT_FALSE (button.KhasImage());

    juce::String error;
    ASSERT_TRUE (button.KloadImage (error)) << error;
    EXPECT_EQ (300u, button.KgetImage().data.getSize());
    EXPECT_TRUE (button.KhasImage());
}
