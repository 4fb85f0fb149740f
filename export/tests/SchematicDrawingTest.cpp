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

#include <map>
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

        if (auto* component = dynamic_cast<KConnectivityComponent*> (module))
            for (int p = 0; p < component->KgetNumOutputPoints(); ++p)
                if (auto* point = component->KgetOutputPoint (p))
                    for (const auto* linkList : { &point->KgetOutputLinks(), &point->KgetInOutSourceLinks() })
                        for (auto* link : *linkList)
                        {
                            ++links;
                            EXPECT_LE (1, polylines[schematicDrawingWire (*link, left, top)]--) << "no wire of a link of point " << p;
                        }
    }
    EXPECT_EQ (Figures::schematicModules, modules);
    EXPECT_EQ (Figures::audioLinks + Figures::logicLinks + Figures::controlLinks, links);

    juce::StringArray description;
    juce::String diagnostics;
    const auto result = KTest::KreadDrawingWithEzdxf (drawing, description, diagnostics);
    if (result != KTest::KEzdxfResult::unavailable)
    {
        EXPECT_EQ (KTest::KEzdxfResult::read, result) << diagnostics;
    }
}
