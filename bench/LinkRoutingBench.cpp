/*
 * Times the link router on plain records instead of real views. Each module record keeps sets of
 * the columns and rows that routed links occupy, and gives the router callbacks that look into
 * those sets. A routing pass empties the sets, then routes the links in order and records each
 * result, so a later link sees the channels of the earlier ones. Each run builds new modules and
 * links, times one pass, moves a fifth of the modules and times a second pass over the same links.
 */
#include "bench/KBench.h"
#include "model/io/KLinkRoute.h"

#include <memory>
#include <set>
#include <vector>

// Benchmark "link-routing": 1,000 links between 500 module views on a 25 by 20 grid, each
// route taking channels beside the views that earlier links already use (the obstacles); then
// 100 modules move and every link is routed again (median of 10 runs each).
namespace
{
    constexpr int kLinkRoutingViews = 500;
    constexpr int kLinkRoutingLinks = 1000;
    constexpr int kLinkRoutingMoved = 100;
    constexpr int kLinkRoutingRuns = 10;

    /** A module view with the channels its sides' links use. */
    struct LinkRoutingModule
    {
        int left = 0, top = 0;
        // The sets are shared pointers so that the callbacks from KasEndView look into the same
        // set that the routing pass fills. A copied record would share its sets with the original,
        // so each module has to be made afresh, as the sized vector does.
        std::shared_ptr<std::set<int>> inputColumns = std::make_shared<std::set<int>>();
        std::shared_ptr<std::set<int>> inputRows = std::make_shared<std::set<int>>();
        std::shared_ptr<std::set<int>> outputColumns = std::make_shared<std::set<int>>();
        std::shared_ptr<std::set<int>> outputRows = std::make_shared<std::set<int>>();

        KLinkEndView KasEndView() const
        {
            KLinkEndView view;
            view.left = left;
            view.top = top;
            view.width = 100;
            view.height = 60;
            view.inputs.pointCount = 4;
            view.outputs.pointCount = 4;
            // The capture copies the pointer, not the set: the callback answers from the current
            // content and keeps the set alive by itself.
            view.inputs.usesColumn = [c = inputColumns] (int v) { return c->count (v) > 0; };
            view.inputs.usesRow = [r = inputRows] (int v) { return r->count (v) > 0; };
            view.outputs.usesColumn = [c = outputColumns] (int v) { return c->count (v) > 0; };
            view.outputs.usesRow = [r = outputRows] (int v) { return r->count (v) > 0; };
            return view;
        }
    };

    // A link and the routing state it carries from one pass to the next. source and destination
    // are indexes into the modules vector, and slot, 0 to 3, picks the connection point at both
    // ends.
    struct LinkRoutingLink
    {
        int source = 0, destination = 0, slot = 0;
        KLinkRoute route;
        std::optional<KLinkRoute> saved;
        bool routed = false;
    };

    void linkRoutingPlaceEnds (LinkRoutingLink& link, const std::vector<LinkRoutingModule>& modules)
    {
        const auto& s = modules[(size_t) link.source];
        const auto& d = modules[(size_t) link.destination];
        // Links leave at the right edge of the source and arrive at the left edge of the
        // destination. Slot 2 of a source at (200, 150) starts at (300, 180).
        link.route.start = { s.left + 100, s.top + 10 + link.slot * 10 };
        link.route.end = { d.left, d.top + 10 + link.slot * 10 };
    }

    void linkRoutingRouteAll (std::vector<LinkRoutingLink>& links, std::vector<LinkRoutingModule>& modules)
    {
        // Without this, a second pass would find channels taken by the routes of the first,
        // including a link's own old one.
        for (auto& m : modules)
        {
            m.inputColumns->clear();
            m.inputRows->clear();
            m.outputColumns->clear();
            m.outputRows->clear();
        }
        for (auto& link : links)
        {
            auto& s = modules[(size_t) link.source];
            auto& d = modules[(size_t) link.destination];
            KLinkRouter::KrouteLink (link.route, link.saved, link.routed, false, s.KasEndView(), d.KasEndView());
            const auto& r = link.route;
            // The first bend's x is the column taken beside the source, the last bend's x the one
            // beside the destination. A route without bends takes no channel.
            if (r.bendCount > 0)
            {
                s.outputColumns->insert (r.bends[0].x);
                d.inputColumns->insert (r.bends[(size_t) r.bendCount - 1].x);
            }
            // From four bends on, the second bend's y and the last but one's are recorded as rows
            // too; with exactly four these are bends 1 and 2.
            if (r.bendCount >= 4)
            {
                s.outputRows->insert (r.bends[1].y);
                d.inputRows->insert (r.bends[(size_t) r.bendCount - 2].y);
            }
        }
    }

    int runLinkRouting (const juce::StringArray&)
    {
        const juce::String name ("link-routing");

        std::vector<double> firstRuns, afterMoveRuns;
        for (int run = 0; run < kLinkRoutingRuns; ++run)
        {
            std::vector<LinkRoutingModule> modules ((size_t) kLinkRoutingViews);
            for (int i = 0; i < kLinkRoutingViews; ++i)
            {
                // Module 30 lands in column 5 of row 1, at (1000, 150).
                modules[(size_t) i].left = (i % 25) * 200;
                modules[(size_t) i].top = (i / 25) * 150;
            }
            std::vector<LinkRoutingLink> links ((size_t) kLinkRoutingLinks);
            for (int i = 0; i < kLinkRoutingLinks; ++i)
            {
                auto& link = links[(size_t) i];
                link.source = i % kLinkRoutingViews;
                // Spreads the destinations over the grid: link 100 runs from module 100 to 703 %
                // 500 = 203. Link 600 has the same ends and the same slot, so it meets the
                // channels that link 100 has already taken.
                link.destination = (i * 7 + 3) % kLinkRoutingViews;
                if (link.destination == link.source)
                    link.destination = (link.destination + 1) % kLinkRoutingViews;
                link.slot = i % 4;
                linkRoutingPlaceEnds (link, modules);
            }

            firstRuns.push_back (KBench::KtimeMilliseconds ([&] { linkRoutingRouteAll (links, modules); }));

            for (int i = 0; i < kLinkRoutingMoved; ++i)
            {
                // Moves modules 0, 5, 10 and so on up to 495. The step has to match the % 5 test
                // below, which finds the links with a moved end.
                auto& m = modules[(size_t) (i * 5)];
                m.left += 30;
                m.top += 20;
            }
            afterMoveRuns.push_back (KBench::KtimeMilliseconds ([&] {
                for (auto& link : links)
                {
                    if (link.source % 5 == 0 || link.destination % 5 == 0)
                    {
                        // An end moved: its point's new place, and the route follows.
                        linkRoutingPlaceEnds (link, modules);
                        // Puts the first and last bends at the heights of the new ends, so that
                        // the pieces touching the ends stay horizontal; their columns are left as
                        // they were.
                        if (link.route.bendCount > 0)
                        {
                            link.route.bends[0].y = link.route.start.y;
                            link.route.bends[(size_t) link.route.bendCount - 1].y = link.route.end.y;
                        }
                        // Puts the link back into the unrouted state it had before the first pass.
                        // Links with no moved end keep their state, though the pass below hands
                        // them to the router as well.
                        link.routed = false;
                        link.saved.reset();
                    }
                }
                linkRoutingRouteAll (links, modules);
            }));
        }

        KBench::KprintFigure (name, "links", kLinkRoutingLinks, "links");
        KBench::KprintFigure (name, "route-all-median", KBench::Kmedian (firstRuns), "ms");
        KBench::KprintFigure (name, "reroute-after-move-median", KBench::Kmedian (afterMoveRuns), "ms");
        return 0;
    }

    const KBench::KRegistration linkRoutingRegistration ("link-routing", "route 1,000 links between 500 module views, then again after 100 move",
                                                          runLinkRouting);
}
