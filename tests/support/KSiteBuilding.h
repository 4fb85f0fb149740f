#pragma once

#include "model/KObjectFactory.h"

#include <juce_core/juce_core.h>

#include <memory>

class KBaseDevice;
class KConnectivityComponent;
class KModuleConnectivityComponent;
class KProjectContainer;

/** A site built as an engineer places it, through the model's own operations: devices dropped
    on the project with their default children, modules made as the editors make them, links
    drawn point to point. What the sample site and the benchmarks that need a real project
    stand on. The core's classes must be registered and the definition libraries loaded.
    Message thread. */
namespace KTest
{
    /** A device of the factory placed as a drop on the project places it: its points, name,
        place and default child. Null when the device or its default child cannot be made. */
    KBaseDevice* KplaceDevice (KProjectContainer& project, int objectID, const juce::String& name, int x, int y);

    /** Gives a module made for a schematic its counts and builds its points, as the editors
        do: the outputs are counted only where the definition offers numbers of outputs (as
        the property panel does: another module's aux values follow its bands). False when
        the points cannot be built. */
    bool KbuildModulePoints (KModuleConnectivityComponent& module, int inputs, int outputs);

    /** A module or block of the object ID made by the factory for the schematic, with its
        counts and points (KbuildModulePoints); null, with the reason in failure, otherwise. */
    template <typename Module, typename Schematic>
    std::unique_ptr<Module> KmakeModule (int objectID, Schematic& schematic, int inputs, int outputs, juce::String& failure)
    {
        auto made = KObjectFactory::KcreateObjectAs<Module> (objectID, &schematic, nullptr);
        if (made == nullptr)
        {
            failure = "no module of object ID " + juce::String (objectID);
            return nullptr;
        }
        if (! KbuildModulePoints (*made, inputs, outputs))
        {
            failure = "no points for module " + juce::String (objectID);
            return nullptr;
        }
        return made;
    }

    /** Links the fromPoint-th output point of that point type of one component to the
        toPoint-th input of that type of another; false when either point is missing or the
        link is refused. */
    bool KlinkPoints (KConnectivityComponent& from, int fromPoint, KConnectivityComponent& to, int toPoint, int kind);
}
