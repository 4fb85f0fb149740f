/*
 * Gives a drawing page wires for links that keep none, without touching the model.
 * KrouteUnroutedLinks collects the components that have a view, visits the links their points hold
 * as source, finds both canvas ends with KgetLinkEnd and hands each link to
 * KLinkRouter::KrouteLink. Each finished route goes into one map that DrawingRoutes reads back, so
 * the channels a link finds free depend on the links routed before it. KScopedPageRoutes keeps
 * that map for the length of a page and publishes it through currentPageRoutes, where
 * KfindPageRoute looks links up by address.
 */
#include "model/io/KLinkDrawing.h"

#include "model/KObjectIDTable.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KConnectivityLayout.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace
{
    // The module views' layout (their connectivity view's defaults).
    constexpr int kInputSide = 3;
    constexpr int kOutputSide = 4;
    constexpr int kLeftInset = 3;
    constexpr int kTopInset = 35;
    constexpr int kPointPitch = 10;
    const juce::Point<int> kPointSize { 15, 10 };

    // Borrowed from the KScopedPageRoutes that set it, which owns the map; null while no page is
    // being drawn. There is no lock, so all use has to stay on one thread.
    const std::map<const KLink*, KLinkRoute>* currentPageRoutes = nullptr;

    // Null counts as having no view, so callers can pass a failed dynamic_cast or an absent input
    // link unchecked.
    bool drawingHasView (const KBaseObject* object)
    {
        return object != nullptr && object->KgetGUIObjectID() != kNoObjectID;
    }

    /** The points of one side that get a view, in list order: the view leaves the others
        out and moves the later ones up. */
    std::vector<KIO*> drawingPointViews (const KConnectivityComponent& component, bool inputSide)
    {
        // With three points of which the second has no view, the third ends up at index 1 here,
        // and that is the index KgetLinkEnd checks and places by.
        std::vector<KIO*> points;
        const int count = juce::jmin (inputSide ? component.KgetNumInputPoints() : component.KgetNumOutputPoints(),
                                      KConnectivityComponent::kMaxPoints);
        for (int i = 0; i < count; ++i)
            if (auto* point = inputSide ? component.KgetInputPoint (i) : component.KgetOutputPoint (i); drawingHasView (point))
                points.push_back (point);
        return points;
    }

    /** Only the links that have a view take part, as on the canvas. */
    template <typename Links, typename Call>
    void drawingForEachShownLink (const Links& links, Call&& call)
    {
        for (auto* link : links)
            if (drawingHasView (link))
                call (*link);
    }

    /** What the channel searches see of the links already drawn: the route worked out on this
        page, else the link's own (none while its route type is 0). */
    class DrawingRoutes
    {
    public:
        // Keeps a reference, not a copy: KrouteUnroutedLinks goes on filling the map, and each
        // later search has to see the new entries.
        explicit DrawingRoutes (std::map<const KLink*, KLinkRoute>& worked) : routes (worked) {}

        KLinkRoute KgetRoute (const KLink& link) const
        {
            if (const auto found = routes.find (&link); found != routes.end())
                return found->second;
            KLinkRoute route;
            if (link.KgetRouteType() == 0)
                return route;
            route.routeType = link.KgetRouteType();
            // The count later serves as an index (bends[bendCount - 1]), so a value from the model
            // is forced into the array's range first.
            route.bendCount = juce::jlimit (0, KLinkRoute::kMaxBends, link.KgetBendCount());
            for (int i = 0; i < KLinkRoute::kMaxBends; ++i)
                route.bends[(size_t) i] = { link.KgetBendPointsX()[(size_t) i], link.KgetBendPointsY()[(size_t) i] };
            return route;
        }

        /** As a point view answers for its links: an output by the first column and the first
            row its leaving links run along, any other point by the last column and row of the
            links arriving at it. */
        bool KusesColumn (const KIO& point, int column) const
        {
            if (point.KgetBehaviour() == K_IO_OUTPUT)
                return anyLeaving (point, [column] (const KLinkRoute& r) { return r.bendCount > 0 && r.bends[0].x == column; });

            // Needs at least one bend, since the index would wrap at a count of 0; both uses below
            // test the count before calling it.
            const auto lastColumn = [column] (const KLinkRoute& r) { return r.bends[(size_t) r.bendCount - 1].x == column; };
            if (auto* input = point.KgetInputLink(); drawingHasView (input))
                if (const auto r = KgetRoute (*input); r.bendCount >= 2 && lastColumn (r))
                    return true;
            bool used = false;
            drawingForEachShownLink (point.KgetInOutDestLinks(), [&] (const KLink& link) {
                const auto r = KgetRoute (link);
                used = used || (r.bendCount > 0 && lastColumn (r));
            });
            return used;
        }

        // A wire with two bends has no horizontal run between its bends, so only four or more can
        // take a row. A leaving wire's row is that of bend 1, an arriving wire's that of the last
        // bend but one: with six bends, bends 1 and 4.
        bool KusesRow (const KIO& point, int row) const
        {
            if (point.KgetBehaviour() == K_IO_OUTPUT)
                return anyLeaving (point, [row] (const KLinkRoute& r) { return r.bendCount >= 4 && r.bends[1].y == row; });

            const auto arrivesOn = [this, row] (const KLink& link) {
                const auto r = KgetRoute (link);
                return r.bendCount >= 4 && r.bends[(size_t) r.bendCount - 2].y == row;
            };
            bool used = false;
            drawingForEachShownLink (point.KgetInOutDestLinks(), [&] (const KLink& link) { used = used || arrivesOn (link); });
            if (auto* input = point.KgetInputLink(); drawingHasView (input))
                used = used || arrivesOn (*input);
            return used;
        }

    private:
        bool anyLeaving (const KIO& point, const std::function<bool (const KLinkRoute&)>& test) const
        {
            bool used = false;
            for (const auto* links : { &point.KgetOutputLinks(), &point.KgetInOutSourceLinks() })
                drawingForEachShownLink (*links, [&] (const KLink& link) { used = used || test (KgetRoute (link)); });
            return used;
        }

        std::map<const KLink*, KLinkRoute>& routes;
    };

    // The two callbacks carry their own copy of the point list but only a reference to the routes,
    // so the result must not outlive the DrawingRoutes passed in.
    KLinkChannelSide drawingChannelSide (const KConnectivityComponent& component, bool inputSide, const DrawingRoutes& routes)
    {
        KLinkChannelSide side;
        const auto points = drawingPointViews (component, inputSide);
        side.pointCount = (int) points.size();
        side.usesColumn = [points, &routes] (int column) {
            return std::any_of (points.begin(), points.end(), [&] (const KIO* p) { return routes.KusesColumn (*p, column); });
        };
        side.usesRow = [points, &routes] (int row) {
            return std::any_of (points.begin(), points.end(), [&] (const KIO* p) { return routes.KusesRow (*p, row); });
        };
        return side;
    }

    KLinkEndView drawingEndView (const KConnectivityComponent& component, const DrawingRoutes& routes)
    {
        KLinkEndView view;
        view.left = component.KgetX();
        view.top = component.KgetY();
        view.width = component.KgetWidth();
        view.height = component.KgetHeight();
        view.inputs = drawingChannelSide (component, true, routes);
        view.outputs = drawingChannelSide (component, false, routes);
        return view;
    }

    // Cuts toward zero: 47 gives 40, and -7 gives 0.
    int drawingCutToGrid (int v) noexcept
    {
        return v / 10 * 10;
    }
}

namespace KLinkDrawing
{
    bool KgetLinkEnd (const KConnectivityComponent& component, bool inputSide, int index, juce::Point<int>& end)
    {
        // The index counts shown points only; on failure the end is left as the caller had it.
        if (index < 0 || index >= (int) drawingPointViews (component, inputSide).size())
            return false;
        const auto placement = KConnectivityLayout::KgetPlacement (inputSide ? kInputSide : kOutputSide, inputSide,
                                                                   component.KgetWidth(), component.KgetHeight(), kLeftInset,
                                                                   kTopInset, kPointSize, kPointPitch);
        // The first point's offset is taken from the component's corner, then one step is added
        // per index. For a component at y 50 the third input (index 2) gets its corner at 50 + 35
        // + 20 = 105.
        const auto corner = juce::Point<int> (component.KgetX(), component.KgetY()) + placement.first + placement.step * index;
        end = KConnectivityLayout::KgetLinkEnd (corner, kPointSize.x, inputSide);
        return true;
    }

    std::map<const KLink*, KLinkRoute> KrouteUnroutedLinks (const std::vector<KBaseObject*>& componentsInDisplayOrder)
    {
        std::vector<const KConnectivityComponent*> shown;
        for (auto* object : componentsInDisplayOrder)
            if (auto* component = dynamic_cast<const KConnectivityComponent*> (object); drawingHasView (component))
                shown.push_back (component);
        // A link's view finds its ends among the display's views by component ID.
        const auto byID = [&shown] (juce::uint16 id) -> const KConnectivityComponent* {
            // An ID of 0 matches no component, and if two shown components shared an ID the
            // earlier one in display order would answer.
            for (auto* component : shown)
                if (id != 0 && component->KgetComponentID() == id)
                    return component;
            return nullptr;
        };

        std::map<const KLink*, KLinkRoute> worked;
        const DrawingRoutes routes (worked);
        const auto route = [&] (const KLink& link) {
            // The second test keeps a link that turns up in more than one list from being routed
            // again, which could give it another channel because its own first route would then
            // count as used.
            if (link.KgetRouteType() != 0 || worked.count (&link) != 0)
                return;
            // An in-out point acting as source lies on the input side of its component, so this
            // flag picks the side for the start; the destination is looked up on the input side in
            // either case.
            const bool inOutSource = link.KgetInOut() != 0;
            auto* source = byID (link.KgetSourceComponentID());
            auto* destination = byID (link.KgetDestinationComponentID());
            juce::Point<int> start, end;
            // The null tests must come first, as the calls after them dereference both components.
            // A link that fails here gets no map entry, so KfindPageRoute answers null for it.
            if (source == nullptr || destination == nullptr
                || ! KgetLinkEnd (*source, inOutSource, link.KgetSourceIndex(), start)
                || ! KgetLinkEnd (*destination, true, link.KgetDestinationIndex(), end))
                return;

            // What the view reads from the model before it routes: no route type, the bends the
            // file may hold and whether they count as placed.
            KLinkRoute drawn;
            drawn.bendCount = juce::jlimit (0, KLinkRoute::kMaxBends, link.KgetBendCount());
            for (int i = 0; i < KLinkRoute::kMaxBends; ++i)
                drawn.bends[(size_t) i] = { link.KgetBendPointsX()[(size_t) i], link.KgetBendPointsY()[(size_t) i] };
            // The router rounds bends to the 10-pixel grid but leaves the ends alone, so the ends
            // must be on the grid already. A start at y 47 becomes 40 and its first bend stays at
            // 40; uncut, the bend would round to 50 and the first segment would slant.
            drawn.start = { drawingCutToGrid (start.x), drawingCutToGrid (start.y) };
            drawn.end = { drawingCutToGrid (end.x), drawingCutToGrid (end.y) };
            std::optional<KLinkRoute> saved;
            // With this flag set and no route type, KrouteLink keeps the bends read above and only
            // rounds them.
            bool routed = link.KgetBendPointsPlaced() != 0;
            KLinkRouter::KrouteLink (drawn, saved, routed, inOutSource, drawingEndView (*source, routes),
                                     drawingEndView (*destination, routes));
            // Entered only after routing, so while its own channels were searched the link did not
            // count as a user of them.
            worked[&link] = drawn;
        };

        // The nesting order is part of the result: an earlier link gets the first free channel and
        // later ones move aside, so another order would draw other wires.
        for (auto* component : shown)
            for (const bool inputSide : { true, false })
                for (auto* point : drawingPointViews (*component, inputSide))
                    for (const auto* links : { &point->KgetOutputLinks(), &point->KgetInOutSourceLinks() })
                        drawingForEachShownLink (*links, route);
        return worked;
    }

    // The previous page's map is remembered before the pointer moves on, which lets pages nest.
    // The pointer refers to a member of this object, so the object must stay where it is, hence no
    // copying.
    KScopedPageRoutes::KScopedPageRoutes (const std::vector<KBaseObject*>& componentsInDisplayOrder)
        : routes (KrouteUnroutedLinks (componentsInDisplayOrder)), previous (currentPageRoutes)
    {
        currentPageRoutes = &routes;
    }

    // Puts back what was current at construction, so nested objects have to go in the reverse
    // order of their creation.
    KScopedPageRoutes::~KScopedPageRoutes()
    {
        currentPageRoutes = previous;
    }

    // The result points into the current page's map and is valid only as long as that
    // KScopedPageRoutes lives.
    const KLinkRoute* KfindPageRoute (const KLink& link)
    {
        if (currentPageRoutes == nullptr)
            return nullptr;
        const auto found = currentPageRoutes->find (&link);
        return found != currentPageRoutes->end() ? &found->second : nullptr;
    }
}
