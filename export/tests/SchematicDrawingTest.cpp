#include "foundation/KDXFExportContext.h"
#include "model/KSizableComponent.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KEzdxfReader.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A processor schematic exported as a drawing shows what the engineer drew on it: each module
// as its outlined box and each link as its wire, at their places on the page.
namespace
{
    using SchematicDrawingVertices = std::vector<std::pair<int, int>>; // x, y of each vertex in order

    /** The vertices of every polyline of the drawing, counted (a polyline may repeat). */
    std::map<SchematicDrawingVertices, int> schematicDrawingPolylines (const juce::String& drawing)
    {
        const auto entities = drawing.fromFirstOccurrenceOf ("\n2\nENTITIES", false, false).upToFirstOccurrenceOf ("\n0\nENDSEC", false, false);
        std::map<SchematicDrawingVertices, int> polylines;
        for (const auto& entity : KTest::KreadDXFEntities (entities))
        {
            if (entity.name != "LWPOLYLINE")
                continue;
            const auto xs = entity.KgetValues ("10");
            const auto ys = entity.KgetValues ("20");
            EXPECT_EQ (xs.size(), ys.size());
            SchematicDrawingVertices vertices;
            for (int i = 0; i < juce::jmin (xs.size(), ys.size()); ++i)
                vertices.emplace_back (xs[i].getIntValue(), ys[i].getIntValue());
            ++polylines[vertices];
        }
        return polylines;
    }

    /** The outline of a box with corners rounded by 5 whose top-left corner is (x, y), y up. */
    SchematicDrawingVertices schematicDrawingOutline (int x, int y, int width, int height)
    {
        constexpr int r = 5;
        return { { x, y - r }, { x + r, y }, { x + width - r, y }, { x + width, y - r },
                 { x + width, y - height + r }, { x + width - r, y - height }, { x + r, y - height }, { x, y - height + r } };
    }

    /** A link's wire through its start, its bends and its end, on the page at (left, top). */
    SchematicDrawingVertices schematicDrawingWire (const KLink& link, int left, int top)
    {
        SchematicDrawingVertices vertices { { left + link.KgetStartX(), top - link.KgetStartY() } };
        for (int i = 0; i < juce::jmin (link.KgetBendCount(), KLink::kMaxBendPoints); ++i)
            vertices.emplace_back (left + link.KgetBendPointsX()[(size_t) i], top - link.KgetBendPointsY()[(size_t) i]);
        vertices.emplace_back (left + link.KgetEndX(), top - link.KgetEndY());
        return vertices;
    }

    /** The canvas rows of a module view's points: the first 35 below its top, each 10 high. */
    constexpr int schematicDrawingFirstPointTop = 35;
    constexpr int schematicDrawingPointPitch = 10;

    /** Whether the page position lies at the canvas point of a module's point: within a grid
        step of the module's left edge (an input) or right edge (an output), and in the
        point's own row. */
    bool schematicDrawingAtPoint (std::pair<int, int> vertex, const KSizableComponent& module, bool input, int index,
                                  int left, int top)
    {
        const int x = vertex.first - left;
        const int y = top - vertex.second;
        const int edge = input ? module.KgetX() : module.KgetX() + module.KgetWidth();
        const int rowTop = module.KgetY() + schematicDrawingFirstPointTop + schematicDrawingPointPitch * index;
        return std::abs (x - edge) <= 10 && rowTop <= y && y <= rowTop + schematicDrawingPointPitch;
    }

    /** A wire as the schematic view routes it: every segment horizontal or vertical, the first
        and the last horizontal, out of its source and into its destination. */
    bool schematicDrawingIsRouted (const SchematicDrawingVertices& wire)
    {
        if (wire.size() < 2 || wire[0].second != wire[1].second || wire[wire.size() - 2].second != wire.back().second)
            return false;
        for (size_t i = 1; i < wire.size(); ++i)
            if (wire[i - 1].first != wire[i].first && wire[i - 1].second != wire[i].second)
                return false;
        return true;
    }

    class SchematicDrawing : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KTest::KSampleSite site;
        KTest::KTemporaryFolder folder;
    };
}

TEST_F (SchematicDrawing, TheSampleProcessorsDrawingHoldsEveryModuleAndLinkAtItsPlace)
{
    using Figures = KTest::KSampleSiteFigures;
    auto* schematic = site.KgetSchematic();
    ASSERT_NE (nullptr, schematic) << site.KgetFailure();

    // The committed site, as a default design, keeps no route for its links: the schematic
    // view routes them when it first shows them. One link is given a route of its own here,
    // as a file saved after the schematic was shown carries.
    std::vector<KLink*> allLinks;
    for (int i = 0; i < schematic->KgetNumChildren(); ++i)
        if (auto* component = dynamic_cast<KConnectivityComponent*> (schematic->KgetChild (i)))
            for (int p = 0; p < component->KgetNumOutputPoints(); ++p)
                if (auto* point = component->KgetOutputPoint (p))
                    for (auto* link : point->KgetOutputLinks())
                        allLinks.push_back (link);
    ASSERT_FALSE (allLinks.empty());
    for (auto* link : allLinks)
        ASSERT_EQ (0, link->KgetRouteType()) << "the sample site's links keep no route";
    auto* kept = allLinks.front();
    kept->KsetLinkType (2);
    kept->KsetStartPoint (600, 500);
    kept->KsetBendPoint (0, 700, 500);
    kept->KsetBendPoint (1, 700, 530);
    kept->KsetEndPoint (800, 530);
    schematic->KsetModifiedWithChildren (false);

    const auto drawing = folder.KgetFolder().getChildFile ("Hall Processor.dxf");
    ASSERT_TRUE (KProjectContainer::KsaveDXF ({ schematic }, drawing.getFullPathName()));
    auto polylines = schematicDrawingPolylines (drawing.loadFileAsString());

    // The page's top-left corner: pages start 50 in from the left and 50 up from the bottom.
    const int left = KDXFExportContext::kPageStart;
    const int top = KDXFExportContext::kPageStart + schematic->KgetContainerHeight();
    int modules = 0, links = 0;
    for (int i = 0; i < schematic->KgetNumChildren(); ++i)
    {
        auto* object = schematic->KgetChild (i);
        auto* module = dynamic_cast<KSizableComponent*> (object);
        if (module == nullptr || object->KgetGUIObjectID() == 9999999)
            continue;
        SCOPED_TRACE (module->KgetComponentID());
        ++modules;
        auto& outlines = polylines[schematicDrawingOutline (left + module->KgetX(), top - module->KgetY(), module->KgetWidth(),
                                                            module->KgetHeight())];
        EXPECT_LE (1, outlines--) << "no outline of the module";

        auto* component = dynamic_cast<KConnectivityComponent*> (module);
        for (int p = 0; component != nullptr && p < component->KgetNumOutputPoints(); ++p)
        {
            auto* point = component->KgetOutputPoint (p);
            if (point == nullptr)
                continue;
            for (auto* link : point->KgetOutputLinks())
            {
                SCOPED_TRACE ("link of point " + std::to_string (p));
                ++links;
                if (link == kept)
                {
                    EXPECT_LE (1, polylines[schematicDrawingWire (*link, left, top)]--) << "not drawn as it keeps it";
                    continue;
                }
                // Its wire runs from its source point to its destination point.
                auto* destination = link->KgetDestinationComponent();
                ASSERT_NE (nullptr, destination);
                const auto wire = std::find_if (polylines.begin(), polylines.end(), [&] (const auto& drawn) {
                    const auto& vertices = drawn.first;
                    return drawn.second > 0 && schematicDrawingIsRouted (vertices)
                           && schematicDrawingAtPoint (vertices.front(), *module, false, p, left, top)
                           && schematicDrawingAtPoint (vertices.back(), *destination, true, link->KgetDestinationIndex(),
                                                       left, top);
                });
                ASSERT_NE (polylines.end(), wire) << "no wire from its source point to its destination point";
                --wire->second;
            }
        }
    }
    EXPECT_EQ (Figures::schematicModules, modules);
    EXPECT_EQ (Figures::audioLinks + Figures::logicLinks + Figures::controlLinks, links);

    // The drawing changes nothing of the design.
    EXPECT_FALSE (schematic->KisModified());
    for (auto* link : allLinks)
        EXPECT_EQ (link == kept ? 2 : 0, link->KgetRouteType());

    juce::StringArray description;
    juce::String diagnostics;
    const auto result = KTest::KreadDrawingWithEzdxf (drawing, description, diagnostics);
    if (result != KTest::KEzdxfResult::unavailable)
    {
        EXPECT_EQ (KTest::KEzdxfResult::read, result) << diagnostics;
    }
}
