/*
 * Tests the graph range and curve flags that the editing attributes of a DSP module add to the
 * window attributes: their defaults, their change report and their XML. The helper loaded builds
 * attributes from an element text, and graphOf collects the four output arguments of the getter
 * into one value that can be compared. The last test ties reading and writing together by saving,
 * loading and saving again.
 */
#include "compiler/modules/KDSPComponentEditingAttributes.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    struct GraphValues
    {
        // The flags start at -1, which is neither off nor on, so a getter that failed to set them
        // could not pass for "curve hidden".
        double maximum = 0, minimum = 0;
        int magnitude = -1, phase = -1;
    };

    GraphValues graphOf (const KDSPComponentEditingAttributes& attributes)
    {
        GraphValues values;
        // The getter takes the range first and the flags second, while KsetGraphAttributes takes
        // the flags first. Both range values are doubles, so swapping them would compile.
        attributes.KgetGraphAttributes (values.maximum, values.minimum, values.magnitude, values.phase);
        return values;
    }

    std::unique_ptr<KDSPComponentEditingAttributes> loaded (const juce::String& xml)
    {
        auto attributes = std::make_unique<KDSPComponentEditingAttributes>();
        auto element = KTest::KparseXML (xml);
        if (element != nullptr)
        {
            EXPECT_TRUE (attributes->KloadXMLAttribute (*element));
        }
        return attributes;
    }
}

TEST (DSPEditingAttributes, MissingGraphAttributesTakeTheirDefaults)
{
    struct Case { const char* xml; double maximum, minimum; int magnitude, phase; };
    const Case cases[] = {
        // Only the window: the graph from -40 to 40 with neither curve.
        { R"(<EDIT_ATTR DEF_ID="231002" WIDTH="640" HEIGHT="480" SCALE="0.5"/>)", 40.0, -40.0, 0, 0 },
        // The minimum is read only under its historical spelling.
        { R"(<EDIT_ATTR GRAPH_MAX="12" GRAPH_MIN="-90" GRAPH_SHOW_MAG="1"/>)", 12.0, -40.0, 1, 0 },
        { R"(<EDIT_ATTR GRAPH_MAX="24.5" GARPH_MIN="-60" GRAPH_SHOW_MAG="1" GRAPH_SHOW_PHASE="1"/>)", 24.5, -60.0, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        const auto graph = graphOf (*loaded (c.xml));
        EXPECT_EQ (c.maximum, graph.maximum);
        EXPECT_EQ (c.minimum, graph.minimum);
        EXPECT_EQ (c.magnitude, graph.magnitude);
        EXPECT_EQ (c.phase, graph.phase);
    }

    // The graph attributes do not displace the inherited ones: the same load call also reads the
    // window's size and scale.
    const auto window = loaded (cases[0].xml);
    EXPECT_EQ (640, window->KgetWidth());
    EXPECT_EQ (480, window->KgetHeight());
    EXPECT_EQ (0.5, window->KgetScale());
}

TEST (DSPEditingAttributes, SettingTheSameValuesAgainReportsNoChange)
{
    KDSPComponentEditingAttributes attributes;
    // A new object already holds this range with both curves off, so setting it is no change.
    EXPECT_FALSE (attributes.KsetGraphAttributes (0, 0, 40.0, -40.0)); // the defaults

    EXPECT_TRUE (attributes.KsetGraphAttributes (1, 0, 20.0, -20.0));
    // The result compares with the values held now, not with the defaults.
    EXPECT_FALSE (attributes.KsetGraphAttributes (1, 0, 20.0, -20.0));

    // Any one of the four is a change.
    EXPECT_TRUE (attributes.KsetGraphAttributes (1, 1, 20.0, -20.0));
    EXPECT_TRUE (attributes.KsetGraphAttributes (1, 1, 21.0, -20.0));
    EXPECT_TRUE (attributes.KsetGraphAttributes (1, 1, 21.0, -21.0));
    EXPECT_TRUE (attributes.KsetGraphAttributes (0, 1, 21.0, -21.0));

    // The four single steps above add up: phase on, maximum 21, minimum -21, then magnitude off.
    const auto graph = graphOf (attributes);
    EXPECT_EQ (21.0, graph.maximum);
    EXPECT_EQ (-21.0, graph.minimum);
    EXPECT_EQ (0, graph.magnitude);
    EXPECT_EQ (1, graph.phase);
}

TEST (DSPEditingAttributes, ElementAfterTheWindowAttributesRoundTrips)
{
    KDSPComponentEditingAttributes attributes;
    // The object is made directly and not by the factory, so the ID that appears as DEF_ID is set
    // by hand.
    attributes.KsetObjectID (231002);
    attributes.KsetSize (300, 200);
    // The small minimum checks that numbers are written as plain decimals, -0.000125, and not with
    // an exponent.
    attributes.KsetGraphAttributes (1, 0, 12.5, -0.000125);

    const juce::String golden = "\n<EDIT_ATTR DEF_ID=\"231002\" WIDTH=\"300\" HEIGHT=\"200\" GRAPH_MAX=\"12.5\" GARPH_MIN=\"-0.000125\""
                                " GRAPH_SHOW_MAG=\"1\" GRAPH_SHOW_PHASE=\"0\">\n</EDIT_ATTR>";
    EXPECT_EQ (golden, KTest::KsavedXML (attributes));

    const auto copy = loaded (golden);
    // Set explicitly, so the comparison does not depend on loading to take the ID from DEF_ID.
    copy->KsetObjectID (231002);
    EXPECT_EQ (golden, KTest::KsavedXML (*copy));

    KTest::KexpectEveryFailedWriteFails (golden, [&] (juce::OutputStream& stream) { return attributes.KsaveXML (stream, 1, 0, 0); });
}
