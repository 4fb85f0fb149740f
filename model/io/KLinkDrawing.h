#pragma once

#include "model/io/KLinkRoute.h"

#include <map>
#include <vector>

class KBaseObject;
class KConnectivityComponent;
class KLink;

/** The wires of the links of a drawing page that keep no route of their own: a link made by a
    file, a default design or the sample site and never shown on a schematic view has route
    type 0 and no points. Each such wire runs as the schematic view draws the link when it first
    shows it: from the canvas point of its source to that of its destination, cut to the
    10-pixel grid, routed around the component boxes on channels the links routed before it do
    not use. The component views of a schematic lay their points out as module views do (inputs
    in a column at the left, outputs at the right, the first 35 below the top and each next one
    10 lower, every point 15 by 10); a component's box is its model's, as the drawing shows it.
    Nothing is written into the model. Message thread. */
namespace KLinkDrawing
{
    /** The canvas point where a link meets the point of the component on its input side
        (inputs and in-out points) or its output side, at the index among the points that have
        a view; false when the side shows no point there. */
    bool KgetLinkEnd (const KConnectivityComponent& component, bool inputSide, int index, juce::Point<int>& end);

    /** The routes of the links of the components that keep none, worked out in the order in
        which a schematic view routes them when it shows the components: component by component
        in the order given (their display order), inputs before outputs, each point's links in
        its list's order. A link whose ends are not both among the components, or have no view
        or no point there, gets no route. */
    std::map<const KLink*, KLinkRoute> KrouteUnroutedLinks (const std::vector<KBaseObject*>& componentsInDisplayOrder);

    /** While it lives, the links of the components draw the wires worked out for them (see
        KfindPageRoute); the wires of the page it replaced come back when it goes. */
    class KScopedPageRoutes
    {
    public:
        explicit KScopedPageRoutes (const std::vector<KBaseObject*>& componentsInDisplayOrder);
        ~KScopedPageRoutes();

    private:
        std::map<const KLink*, KLinkRoute> routes;
        const std::map<const KLink*, KLinkRoute>* previous;

        JUCE_DECLARE_NON_COPYABLE (KScopedPageRoutes)
    };

    /** The wire worked out for the link on the page being drawn; null outside a page and for a
        link that keeps its own route. */
    const KLinkRoute* KfindPageRoute (const KLink& link);
}
