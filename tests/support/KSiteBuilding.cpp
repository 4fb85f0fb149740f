/*
 * Builds parts of a project through the model's own calls, so that a test site gets its points,
 * children and links the way the model makes them. Counts come first, then the points built from
 * them, and only then links, which look the points up by kind.
 */
#include "tests/support/KSiteBuilding.h"

#include "definitions/KConnectivityObjectDefinition.h"
#include "devices/KBaseDevice.h"
#include "model/KNamedComponent.h"
#include "model/io/KIO.h"
#include "model/io/KModuleConnectivityComponent.h"
#include "project/KProjectContainer.h"

namespace
{
    /** The index among the component's points of that side of the n-th point of that kind. */
    int pointIndexOfKind (const KConnectivityComponent& component, bool output, int kind, int nth)
    {
        const int count = output ? component.KgetNumOutputPoints() : component.KgetNumInputPoints();
        for (int i = 0; i < count; ++i)
        {
            const auto* point = output ? component.KgetOutputPoint (i) : component.KgetInputPoint (i);
            // nth drops only on a point of the wanted kind. With kinds 1, 2, 1, asking for kind 1
            // and nth 1 passes index 0, skips index 1 and answers 2.
            if (point != nullptr && point->KgetPointInfo().pointType == kind && nth-- == 0)
                return i;
        }
        return -1;
    }
}

namespace KTest
{
    KBaseDevice* KplaceDevice (KProjectContainer& project, int objectID, const juce::String& name, int x, int y)
    {
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, &project, nullptr));
        auto* device = dynamic_cast<KBaseDevice*> (made.get());
        if (device == nullptr)
            return nullptr;
        if (auto* connectivity = dynamic_cast<KConnectivityComponent*> (made.get()))
            connectivity->KreConstructIOPointsFromDefinition();
        if (auto* named = dynamic_cast<KNamedComponent*> (made.get()))
            named->KsetName (name);
        if (auto* sizable = dynamic_cast<KSizableComponent*> (made.get()))
            sizable->KsetComponentPosition (x, y);
        // The project takes ownership here; device still points at the same object. The default
        // child is made after this, so a null answer for a missing child comes when the device has
        // already been added.
        project.KaddChild (made.release());
        return device->KcreateDefaultChild() != nullptr ? device : nullptr;
    }

    bool KbuildModulePoints (KModuleConnectivityComponent& module, int inputs, int outputs)
    {
        // Both counts must be set before the points are rebuilt at the end.
        module.KsetNumInputs (inputs);
        const auto* points = dynamic_cast<const KConnectivityObjectDefinition*> (module.KgetDefinition());
        if (points != nullptr && ! points->KgetOutputCountList().isEmpty())
            module.KsetNumOutputs (outputs);
        return module.KreConstructIOPointsFromDefinition();
    }

    bool KlinkPoints (KConnectivityComponent& from, int fromPoint, KConnectivityComponent& to, int toPoint, int kind)
    {
        const int output = pointIndexOfKind (from, true, kind, fromPoint);
        const int input = pointIndexOfKind (to, false, kind, toPoint);
        auto* point = output >= 0 ? from.KgetOutputPoint (output) : nullptr;
        // The link takes the plain point indexes found above, not the positions within the kind.
        return point != nullptr && input >= 0
            && point->KcreateNewOutputLink (from.KgetComponentID(), output, to.KgetComponentID(), input) != nullptr;
    }
}
