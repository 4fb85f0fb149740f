/*
 * Reads back the DXF that system ports, cables and components write and checks the order, places,
 * colours and pictures of its entities. A test draws into a memory stream, has the text split into
 * entities and compares values by DXF group code, such as 10 and 20 for x and y and 420 for true
 * colour. The origin and the image list are process-wide, so the fixture sets a known origin,
 * restores both afterwards, and image counts are taken relative to the count before drawing.
 */
#include "model/system/tests/KSystemTestWorld.h"

#include "export/KDXFImageReference.h"
#include "foundation/KDXFExportContext.h"
#include "tests/support/KDXFEntityReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using KSystemTest::port;

    /** The text of an MTEXT value, read back from its "\U+XXXX" form. */
    juce::String drawingPlainText (const juce::String& encoded)
    {
        // Each character is expected as a code: \U+0049\U+006E turns into |0049|006E, splits into
        // an empty piece, 0049 and 006E, and reads "In". Plain text would be taken for hex digits
        // too, so this suits only fully encoded labels.
        juce::String text;
        for (const auto& piece : juce::StringArray::fromTokens (encoded.replace ("\\U+", "|"), "|", ""))
            if (piece.isNotEmpty())
                text << juce::String::charToString ((juce::juce_wchar) piece.getHexValue32());
        return text;
    }

    juce::StringArray drawingNames (const std::vector<KTest::KDXFEntity>& entities)
    {
        juce::StringArray names;
        for (const auto& entity : entities)
            names.add (entity.name);
        return names;
    }

    /** What a port draws at (100, 200) in a component 60 wide, asked for in a colour. */
    juce::String drawPort (KSystemIO& io, juce::uint32 colour = 0x123456)
    {
        // Position and handle counter start from the same values at each call, so handles do not
        // run on from port to port in the golden text.
        juce::MemoryOutputStream out;
        juce::Point<int> position (100, 200);
        int handles = 1000;
        EXPECT_TRUE (io.KexportDXFColoured (out, position, { 60, 40 }, handles, colour));
        return out.toString();
    }

    class SystemDrawingTest : public ::testing::Test
    {
    protected:
        KTest::KScopedCoreObjects coreObjects;

        KSystemTest::ScopedDXFContext context { 50, 500 };
        KTest::KLogCapture log { K_LOG_WARNING };
    };
}

TEST_F (SystemDrawingTest, EveryPortKindDrawsItsLabelInBlackAndItsSymbol)
{
    // Symbols after the label, by kind and behaviour (input, output, in-out); a picture is
    // narrowed to 13 wide and hung from the port's top (y 200), so its bottom edge depends on
    // its own height: 24x20 → 189.167, 24x16 → 191.333, 20x20 → 187, 24x12 → 193.5.
    struct Case { int objectID; const char* symbols[3]; const char* picture; const char* pictureBottom = nullptr; };
    // The bottom edge worked out: a 24x20 picture scaled to 13 wide is 13 * 20 / 24 = 10.833 high,
    // and 200 - 10.833 = 189.167. An empty symbol string means that the kind draws only its label
    // for that behaviour.
    const Case cases[] = {
        { 280002, { "HATCH", "HATCH", "HATCH" }, nullptr },
        { 280003, { "HATCH", "HATCH", "" }, nullptr },
        { 280004, { "HATCH", "HATCH", "HATCH" }, nullptr },
        { 280005, { "HATCH", "HATCH", "" }, nullptr },
        { 280007, { "HATCH", "HATCH", "" }, nullptr },
        { 280008, { "HATCH HATCH", "HATCH HATCH", "" }, nullptr },
        { 280009, { "IMAGE", "IMAGE", "IMAGE" }, "NetworkInterface_png", "189.167" },
        { 280010, { "IMAGE", "IMAGE", "IMAGE" }, "RS232_png", "191.333" },
        { 280011, { "IMAGE", "IMAGE", "IMAGE" }, "RS485_png", "191.333" },
        { 280012, { "IMAGE", "IMAGE", "IMAGE" }, "Pot_png", "187" },
        { 280013, { "", "", "" }, nullptr },
        { 280020, { "IMAGE", "IMAGE", "IMAGE" }, "Usb_png", "193.5" },
    };

    // Collects the output of all kinds in table and behaviour order, so adding, removing or
    // reordering a row means a new golden file.
    juce::String all;
    auto& images = KDXFExportContext::KgetInstance().imageReferences;
    for (const auto& c : cases)
    {
        for (int behaviour : { K_IO_INPUT, K_IO_OUTPUT, K_IO_INOUT })
        {
            SCOPED_TRACE (juce::String (c.objectID) + " behaviour " + juce::String (behaviour));
            auto io = port (c.objectID, behaviour);
            ASSERT_NE (nullptr, io);
            io->KsetBaseLabel ("In");

            const int imagesBefore = images.size();
            const auto drawn = drawPort (*io);
            all << drawn;
            const auto entities = KTest::KreadDXFEntities (drawn);
            ASSERT_FALSE (entities.empty());

            const auto& label = entities[0];
            EXPECT_EQ ("MTEXT", label.name);
            EXPECT_EQ ("In", drawingPlainText (label.KgetValue ("1")));
            // An input or in-out label starts at 115, 2 beyond the 13-wide symbol at 100; an
            // output label is placed at 98, 2 on the other side.
            EXPECT_EQ (juce::String (behaviour == K_IO_OUTPUT ? "98" : "115"), label.KgetValue ("10"));

            // The connection-detail port keeps the point's own label colour (white).
            EXPECT_EQ (juce::String (c.objectID == 280013 ? "-1" : ""), label.KgetValue ("420"));

            // The behaviour value is itself the index for input and output, which relies on those
            // two constants being 0 and 1 in table order; in-out is mapped to 2 by hand.
            const juce::StringArray expected = juce::StringArray::fromTokens (c.symbols[behaviour == K_IO_INOUT ? 2 : behaviour], " ", "");
            const auto names = drawingNames (entities);
            EXPECT_EQ (expected, juce::StringArray (names.begin() + 1, names.size() - 1));

            if (c.picture != nullptr)
            {
                // A picture 13 wide hung at the port's place, registered for the drawing.
                ASSERT_EQ (imagesBefore + 1, images.size());
                EXPECT_EQ (juce::String (c.picture), images.getLast()->name);
                const auto& image = entities[1];
                EXPECT_EQ (juce::String (images.getLast()->handle), image.KgetValue ("340"));
                EXPECT_EQ ("100", image.KgetValue ("10"));
                EXPECT_EQ (juce::String (c.pictureBottom), image.KgetValue ("20"));
            }
            else
            {
                EXPECT_EQ (imagesBefore, images.size());
            }
        }
    }

    EXPECT_EQ (KSystemTest::readGolden ("PortSymbols.dxf"), all);
}

TEST_F (SystemDrawingTest, ArrowsPointIntoInputsAndOutOfOutputs)
{
    // The x and y of each edge's start: the logic triangle 13 by 6, then the control box 9
    // wide with its arrow 4 wide.
    struct Case { int objectID; int behaviour; const char* xs; const char* ys; };
    // An input's tip lies at (113, 197), an output's at (100, 197), with the base 13 away or, on
    // the control box, 4 away. The box gives each corner twice, which makes eight points, and it
    // comes before the arrow for an input and after it for an output.
    const Case cases[] = {
        { 280005, K_IO_INPUT, "100 113 100", "200 197 194" },
        { 280005, K_IO_OUTPUT, "100 113 113", "197 194 200" },
        { 280008, K_IO_INPUT, "100 100 109 109 109 109 100 100 109 113 109", "200 200 200 200 194 194 194 194 200 197 194" },
        { 280008, K_IO_OUTPUT, "100 104 104 104 104 113 113 113 113 104 104", "197 194 200 200 200 200 200 194 194 194 194" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.objectID) + " behaviour " + juce::String (c.behaviour));
        auto io = port (c.objectID, c.behaviour);
        ASSERT_NE (nullptr, io);
        const auto entities = KTest::KreadDXFEntities (drawPort (*io));

        juce::StringArray xs, ys;
        for (size_t i = 1; i < entities.size(); ++i)
        {
            // Without the elevation and seed points that open and close every fill.
            auto x = entities[i].KgetValues ("10");
            auto y = entities[i].KgetValues ("20");
            // Takes size - 2 values from index 1: a triangle's five x values become its three
            // corners.
            xs.addArray (x, 1, x.size() - 2);
            ys.addArray (y, 1, y.size() - 2);
        }

        EXPECT_EQ (juce::StringArray::fromTokens (c.xs, " ", ""), xs);
        EXPECT_EQ (juce::StringArray::fromTokens (c.ys, " ", ""), ys);
    }
}

TEST_F (SystemDrawingTest, SymbolsAreDarkerOnceConnected)
{
    struct Case { int objectID; int behaviour; const char* unconnected; const char* connected; };
    // The first three kinds go from a lighter shade to a darker one. The last two draw no symbol
    // as in-outs, so their colour stays empty before and after the cable.
    const Case cases[] = {
        { 280002, K_IO_OUTPUT, "7895160", "2105376" },   // 0x787878, 0x202020
        { 280007, K_IO_OUTPUT, "7895160", "2105376" },
        { 280004, K_IO_OUTPUT, "9408465", "2105504" },   // 0x8f8fd1, 0x2020a0
        { 280008, K_IO_INOUT, "", "" },
        { 280005, K_IO_INOUT, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        auto io = port (c.objectID, c.behaviour);
        ASSERT_NE (nullptr, io);

        // Draws the port anew at each call, as the colour depends on whether it is connected at
        // that moment. With only a label there is no second entity and the result is empty.
        auto colourOf = [&io]
        {
            const auto entities = KTest::KreadDXFEntities (drawPort (*io));
            return entities.size() > 1 ? entities[1].KgetValue ("420") : juce::String();
        };

        EXPECT_EQ (juce::String (c.unconnected), colourOf());
        ASSERT_NE (nullptr, KSystemTest::addCable (*io, io->KgetLinkObjectID()));
        EXPECT_TRUE (io->KisConnected());
        EXPECT_EQ (juce::String (c.connected), colourOf());
    }
}

TEST_F (SystemDrawingTest, CableLabelStandsBesideTheStartAwayFromTheWire)
{
    // The drawing origin is (50, 500); the cable starts at (100, 60).
    struct Case { const char* type; const char* id; int bendX; const char* label; int width; int x; };
    // The start is drawn at x 50 + 100 = 150. To the right the label begins 2 further on, at 152;
    // to the left it ends 2 before, so its left edge is 150 - 2 - width: 124 for 24 wide, 129 for
    // 19 wide.
    const Case cases[] = {
        { "CAT5", "12", 150, "CAT5 ID:12", 48, 152 },   // the wire leaves to the right: label right of the start
        { "", "12", 0, "ID:12", 24, 124 },              // bend point 0 unset (0): label left of the start
        { "CAT5", "", 100, "CAT5", 19, 129 },           // a wire going straight down counts as not to the right
        { "", "", 150, nullptr, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label != nullptr ? c.label : "no label");
        auto source = port (280011, K_IO_OUTPUT);
        ASSERT_NE (nullptr, source);
        auto* cable = KSystemTest::addCable (*source, 290011);
        ASSERT_NE (nullptr, cable);
        KSystemTest::setText (*cable, 38, c.type);
        KSystemTest::setText (*cable, 34, c.id);
        cable->KsetStartPoint (100, 60);
        cable->KsetEndPoint (220, 60);
        cable->KsetBendPoint (0, c.bendX, 90);

        juce::MemoryOutputStream out;
        juce::Point<int> position;
        int handles = 1;
        EXPECT_TRUE (cable->KexportDXFColoured (out, position, {}, handles, 0xff0000));
        const auto entities = KTest::KreadDXFEntities (out.toString());
        ASSERT_FALSE (entities.empty());
        EXPECT_EQ ("LWPOLYLINE", entities[0].name);
        EXPECT_EQ (juce::StringArray ({ "150", "270" }), entities[0].KgetValues ("10"));

        if (c.label == nullptr)
        {
            EXPECT_EQ (1u, entities.size());
            continue;
        }

        ASSERT_EQ (3u, entities.size());
        const auto& box = entities[1];
        EXPECT_EQ ("HATCH", box.name);
        EXPECT_EQ ("16776960", box.KgetValue ("420"));
        // Index 0 is the fill's elevation point and each corner then comes twice, so x at 1 is the
        // left edge and at 3 the right one. The start is drawn at y 500 - 60 = 440, and the box
        // begins 1 below it.
        EXPECT_EQ (juce::String (c.x), box.KgetValues ("10")[1]);      // the top-left corner
        EXPECT_EQ ("439", box.KgetValues ("20")[2]);                    // the top edge
        EXPECT_EQ (juce::String (c.x + c.width), box.KgetValues ("10")[3]);
        EXPECT_EQ ("433", box.KgetValues ("20")[5]);                    // 6 high

        const auto& text = entities[2];
        EXPECT_EQ ("MTEXT", text.name);
        EXPECT_EQ (juce::String (c.label), drawingPlainText (text.KgetValue ("1")));
        // The text is inset by 1 from the left edge and sits at 436, halfway between 439 and 433,
        // with attachment 4 meaning middle left.
        EXPECT_EQ (juce::String (c.x + 1), text.KgetValue ("10"));
        EXPECT_EQ ("436", text.KgetValue ("20"));
        EXPECT_EQ (juce::String (c.width), text.KgetValue ("41"));
        EXPECT_EQ ("5", text.KgetValue ("40"));
        EXPECT_EQ ("4", text.KgetValue ("71"));
        EXPECT_EQ ("0", text.KgetValue ("420"));
    }
}

TEST_F (SystemDrawingTest, CableColourComesFromItsColourName)
{
    struct Case { const char* name; juce::uint32 colour; const char* written; };
    // An empty or default name falls back to the cable kind's own 0x2020a0. Other names are
    // matched without regard to case and outer spaces, and an unknown one gives black, so black in
    // a drawing does not prove that the name was found.
    const Case cases[] = {
        { "", 0x2020a0, "2105504" },
        { "Red", 0xff0000, "16711680" },
        { "  yELLow ", 0xffff00, "16776960" },
        { "Black", 0x000000, "0" },
        { "NoSuchColour", 0x000000, "0" },
        { "DEFAULT", 0x2020a0, "2105504" },
        { "TransparentBlack", 0x2020a0, "2105504" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto source = port (280004, K_IO_OUTPUT);
        ASSERT_NE (nullptr, source);
        auto* cable = KSystemTest::addCable (*source, 290004);
        ASSERT_NE (nullptr, cable);
        KSystemTest::setText (*cable, 41, c.name);
        EXPECT_EQ (c.colour, cable->KgetDrawingColour());

        juce::MemoryOutputStream out;
        juce::Point<int> position;
        int handles = 1;
        // The colour passed in is in none of the rows, so the values show that the cable uses its
        // own.
        EXPECT_TRUE (cable->KexportDXFColoured (out, position, {}, handles, 0x123456));
        const auto entities = KTest::KreadDXFEntities (out.toString());
        ASSERT_EQ (1u, entities.size());
        EXPECT_EQ (juce::String (c.written), entities[0].KgetValue ("420"));
    }
}

TEST_F (SystemDrawingTest, ComponentDrawsItsPictureThenItsPorts)
{
    KSystemTest::World world;
    auto* box = world.addBox (KSystemTest::kMixedBox, "Mixer");
    ASSERT_NE (nullptr, box);
    box->KsetComponentSizeAndPosition (40, 30, 100, 80);

    auto& images = KDXFExportContext::KgetInstance().imageReferences;
    const int imagesBefore = images.size();

    juce::MemoryOutputStream out;
    juce::Point<int> origin (10, 500);
    int handles = 1;
    EXPECT_TRUE (box->KexportDXF (out, origin, {}, handles));
    const auto entities = KTest::KreadDXFEntities (out.toString());

    // The box and its name strip, the picture, then each port's label and symbol: a network
    // control input, an in-out without symbol, and two USB ports with their pictures.
    EXPECT_EQ (juce::StringArray ({ "HATCH", "LWPOLYLINE", "HATCH", "MTEXT", "IMAGE", "MTEXT", "HATCH", "MTEXT", "MTEXT", "IMAGE",
                                    "MTEXT", "IMAGE" }), drawingNames (entities));
    // Three pictures for the whole component: its own first, then one for each of the two USB
    // ports, even though both use the same one.
    ASSERT_EQ (imagesBefore + 3, images.size());
    EXPECT_EQ ("Audio_Symbol_png", images[imagesBefore]->name);
    EXPECT_EQ ("Usb_png", images[imagesBefore + 1]->name);
    EXPECT_EQ ("Usb_png", images[imagesBefore + 2]->name);

    // The 32-pixel picture fits the width less 4: centred, hung 19 below the box's top.
    ASSERT_GE (entities.size(), 5u);
    const auto& picture = entities[4];
    EXPECT_EQ ("85", picture.KgetValue ("10"));
    // The box's top is at 500 - 30 = 470; 19 below it and 32 high puts the picture's bottom at 470
    // - 19 - 32 = 419.
    EXPECT_EQ ("419", picture.KgetValue ("20"));
    EXPECT_EQ ("1", picture.KgetValue ("11"));
    EXPECT_EQ (juce::String (images[imagesBefore]->handle), picture.KgetValue ("340"));

    // Without a picture of its own the name is empty, and still registered.
    auto bare = KSystemTest::make<KSystemComponent> (75000);
    ASSERT_NE (nullptr, bare);
    EXPECT_EQ ("", bare->KgetImageName());
    juce::MemoryOutputStream bareOut;
    EXPECT_TRUE (bare->KexportDXFColoured (bareOut, origin, {}, handles, 0x123456));
    // The last name registered before was Usb_png, so an empty one here comes from this drawing.
    EXPECT_EQ ("", images.getLast()->name);
}
