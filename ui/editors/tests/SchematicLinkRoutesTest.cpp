/*
 * Checks that the routes KLinkDrawing computes without a view equal the ones an editor writes into
 * the links when it first shows them. The fixture supplies a sample site with a processor
 * schematic and a control schematic. For each of them the test gathers the links, computes the
 * drawn routes, then opens the matching editor and compares type, ends and bends link by link. The
 * drawing has to come before the editor, because showing the schematic stores routes in the very
 * link objects that the drawing reads.
 */
#include "model/io/KConnectivityComponent.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"
#include "model/io/KLinkDrawing.h"
#include "project/KControlSchematicContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/editors/KControlSchematicEditor.h"
#include "ui/editors/KSchematicEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// A drawing of a schematic whose links keep no route (a default design, the sample site) draws
// each link as the schematic view routes it when it first shows it: the view then writes that
// route into the link, and it is the route the drawing worked out without any view.
namespace
{
    // Reads only the output and in/out source lists of each point, inputs before outputs. The test
    // compares the length of this list with the number of drawn routes, so a link gathered twice
    // would make it fail. The pointers are borrowed from the container's points.
    std::vector<const KLink*> schematicLinksOf (const KBaseContainer& container)
    {
        std::vector<const KLink*> links;
        for (int i = 0; i < container.KgetNumChildren(); ++i)
            if (auto* component = dynamic_cast<const KConnectivityComponent*> (container.KgetChild (i)))
                for (const bool inputs : { true, false })
                    for (int p = 0; p < (inputs ? component->KgetNumInputPoints() : component->KgetNumOutputPoints()); ++p)
                        if (auto* point = inputs ? component->KgetInputPoint (p) : component->KgetOutputPoint (p))
                            for (const auto* list : { &point->KgetOutputLinks(), &point->KgetInOutSourceLinks() })
                                for (auto* link : *list)
                                    links.push_back (link);
        return links;
    }

    class SchematicLinkRoutes : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (nullptr, site.KgetSchematic()) << site.KgetFailure();
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
        }

        // Declared ahead of the site, so it is constructed before it and destroyed after it.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KSampleSite site;
    };
}

TEST_F (SchematicLinkRoutes, TheDrawingRoutesEachLinkAsTheSchematicFirstShowsIt)
{
    struct Case
    {
        const char* name;
        KBaseContainer* schematic;
        std::function<std::unique_ptr<KBaseEditor> (KBaseContainer*)> makeEditor;
    };
    const Case cases[] = {
        { "processor schematic", site.KgetSchematic(),
          [] (KBaseContainer* c) { return std::make_unique<KSchematicEditor> (c); } },
        { "control schematic", site.KgetControlSchematic(),
          [] (KBaseContainer* c) { return std::make_unique<KControlSchematicEditor> (c); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (nullptr, c.schematic);
        const auto links = schematicLinksOf (*c.schematic);
        ASSERT_FALSE (links.empty());
        const auto drawn = KLinkDrawing::KrouteUnroutedLinks (c.schematic->KgetChildrenInDisplayOrder());
        EXPECT_EQ (links.size(), drawn.size()) << "every link keeps no route and is drawn";

        auto editor = c.makeEditor (c.schematic);
        editor->KinstantiateContainerGUIComponent();
        for (size_t i = 0; i < links.size(); ++i)
        {
            SCOPED_TRACE ("link " + std::to_string (i));
            const auto& link = *links[i];
            const auto found = drawn.find (&link);
            ASSERT_NE (drawn.end(), found);
            const auto& route = found->second;
            // Without this check, a link that neither the view nor the drawing routed could pass
            // with 0 on both sides.
            ASSERT_NE (0, link.KgetRouteType()) << "the view routed it";
            EXPECT_EQ (link.KgetRouteType(), route.routeType);
            EXPECT_EQ (juce::Point<int> (link.KgetStartX(), link.KgetStartY()), route.start);
            EXPECT_EQ (juce::Point<int> (link.KgetEndX(), link.KgetEndY()), route.end);
            // Fatal on a mismatch, because the loop below uses this count to index the bends of
            // both sides.
            ASSERT_EQ (link.KgetBendCount(), route.bendCount);
            for (int b = 0; b < route.bendCount; ++b)
                EXPECT_EQ (juce::Point<int> (link.KgetBendPointsX()[(size_t) b], link.KgetBendPointsY()[(size_t) b]),
                           route.bends[(size_t) b]);
        }
    }
}
