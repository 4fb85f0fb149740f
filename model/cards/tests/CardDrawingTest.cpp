#include "model/cards/tests/KCardTestWorld.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    // The colours the markers carry, as the drawing writes them (signed decimal).
    const juce::String cardDrawingMarkerColour (juce::String ((int) 0xff6060ffu));
    const juce::String cardDrawingTextColour (juce::String (0xffffff));

    juce::String cardDrawingExport (KCardConnectivityComponent& device)
    {
        juce::MemoryOutputStream out;
        juce::Point<int> origin (50, 500);
        int handles = 100;
        EXPECT_TRUE (device.KexportDXF (out, origin, { 0, 0 }, handles));
        return out.toString();
    }

    /** One row per marker entity: a line's ends; a fill's group 10 and 20 values (its
        elevation, each corner's arc centre and edge start, its seed point); a text's insertion
        point, text, height, width and attachment. */
    juce::StringArray cardDrawingMarkers (const juce::String& drawing)
    {
        juce::StringArray rows;
        auto entities = KTest::KreadDXFEntities (drawing);
        // The device's box and name strip come first; its name is white as the labels are.
        constexpr size_t boxAndName = 4;
        EXPECT_GE (entities.size(), boxAndName);
        entities.erase (entities.begin(), entities.begin() + (std::ptrdiff_t) std::min (boxAndName, entities.size()));
        for (const auto& entity : entities)
        {
            const auto colour = entity.KgetValue ("420");
            if (colour == cardDrawingMarkerColour && entity.name == "LINE")
                rows.add ("LINE " + entity.KgetValue ("10") + " " + entity.KgetValue ("20") + " " + entity.KgetValue ("11") + " "
                          + entity.KgetValue ("21"));
            else if (colour == cardDrawingMarkerColour && entity.name == "HATCH")
                rows.add ("HATCH " + entity.KgetValues ("10").joinIntoString (",") + " " + entity.KgetValues ("20").joinIntoString (","));
            else if (colour == cardDrawingTextColour && entity.name == "MTEXT")
                rows.add ("MTEXT " + entity.KgetValue ("10") + " " + entity.KgetValue ("20") + " " + entity.KgetValue ("1") + " "
                          + entity.KgetValue ("40") + " " + entity.KgetValue ("41") + " " + entity.KgetValue ("71"));
        }
        return rows;
    }

    class CardDrawingTest : public ::testing::Test
    {
    protected:
        /** A rack 120 wide at (100, 50): 2 inputs from slot 1, 2 from slot 4, 4 outputs from
            slot 3, after the master's 8 inputs and outputs. */
        KCardTest::Device* rack()
        {
            auto* device = world.addDevice (KCardTest::kRack, "Rack");
            device->KsetComponentSizeAndPosition (100, 50, 120, 200);
            EXPECT_TRUE (device->KsetSlotIOBoard (0, KCardTest::kTwoIn));
            EXPECT_TRUE (device->KsetSlotIOBoard (2, KCardTest::kFourOut));
            EXPECT_TRUE (device->KsetSlotIOBoard (3, KCardTest::kTwoIn));
            return device;
        }

        KCardTest::World world;
    };
}

TEST_F (CardDrawingTest, EachRunOfOneSlotsPointsGetsAMarker)
{
    // Left edge 150, half width 60; the first point row 37 below the top (500 - 50), each
    // next one 10 lower. Inputs are marked left of the middle, outputs right of it.
    const auto drawing = cardDrawingExport (*rack());
    EXPECT_EQ (juce::StringArray ({
                   "HATCH 0.0,181,181,209,209,209,209,181,181,0.0 0.0,333,333,333,333,314,314,314,314,0.0",
                   "MTEXT 195 324 \\U+0053\\U+0031 9 28 5",
                   "LINE 151 333 209 333",
                   "LINE 151 314 209 314",
                   "HATCH 0.0,181,181,209,209,209,209,181,181,0.0 0.0,313,313,313,313,294,294,294,294,0.0",
                   "MTEXT 195 304 \\U+0053\\U+0034 9 28 5",
                   "LINE 151 313 209 313",
                   "LINE 151 294 209 294",
                   "HATCH 0.0,211,211,239,239,239,239,211,211,0.0 0.0,333,333,333,333,294,294,294,294,0.0",
                   "MTEXT 225 314 \\U+0053\\U+0033 9 28 5",
                   "LINE 211 333 269 333",
                   "LINE 211 294 269 294",
               }),
               cardDrawingMarkers (drawing));

    // The whole drawing, byte for byte: the component and its points, then the markers.
    const auto golden = KCardTest::readGolden ("RackDrawing.dxf");
    EXPECT_EQ (golden, drawing);
}

TEST_F (CardDrawingTest, NoMarkersWithoutSlotCardsAndAFailedMarkerFailsTheDrawing)
{
    auto* networked = world.addDevice (KCardTest::kNetworked);
    EXPECT_TRUE (cardDrawingMarkers (cardDrawingExport (*networked)).isEmpty());

    auto* device = rack();
    const auto drawing = cardDrawingExport (*device);
    const int firstMarker = drawing.indexOf ("\n" + cardDrawingMarkerColour);
    ASSERT_GT (firstMarker, 0);

    for (int at : { firstMarker, drawing.indexOf ("\\U+0053\\U+0033"), drawing.lastIndexOf ("\nLINE") })
    {
        SCOPED_TRACE (at);
        ASSERT_GE (at, firstMarker);
        KTest::KFailingOutputStream out ((size_t) at);
        juce::Point<int> origin (50, 500);
        int handles = 100;
        EXPECT_FALSE (device->KexportDXF (out, origin, { 0, 0 }, handles));
    }
}
