#pragma once

#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <juce_core/juce_core.h>

#include <memory>

class KBaseContainer;
class KControlSchematicContainer;
class KProjectContainer;
class KSchematicContainer;

/** The sample site that the snapshot and end-to-end suites open: a small but complete project
    with two processors, a processor schematic with modules joined by audio, logic and control
    links, the project's control schematic and a touch page with a few items, all under
    neutral names. The committed file is written by KbuildSampleSite through the model's own
    operations and its own save, so that it always reads as the console writes. */
namespace KTest
{
    /** What the committed site holds, for the suites that check it. */
    struct KSampleSiteFigures
    {
        static constexpr int processors = 2;
        static constexpr int schematicModules = 21;    // modules with a view on the processor schematic
        static constexpr int audioLinks = 14;    // six of them the processor's own design
        static constexpr int logicLinks = 7;
        static constexpr int controlLinks = 3;
        static constexpr int controlBlocks = 5;
        static constexpr int controlBlockLinks = 4;
        static constexpr int touchPageItems = 4;
    };

    /** The committed project file of the sample site. */
    juce::File KgetSampleSiteFile();

    /** Builds the sample site into a fresh project (made by the factory), as an engineer
        would place it: processors and a touch panel with their default children, modules
        added to the first processor's schematic and linked point to point, blocks on the
        control schematic and items on the touch page. The core's classes must be registered
        and the definition libraries loaded. False, with the reason in failure, when a step
        does not go through. */
    bool KbuildSampleSite (KProjectContainer& project, juce::String& failure);

    /** The sample site's parts inside a project: null where the project has no such part. */
    KSchematicContainer* KfindSampleSchematic (const KProjectContainer& project);
    KBaseContainer* KfindSampleTouchPage (const KProjectContainer& project);

    /** The sample site read from the committed file, with what it needs around it: the core's
        classes, a temporary application-data folder and the definition libraries, which it
        clears again when it goes. Message thread. */
    class KSampleSite
    {
    public:
        KSampleSite();
        ~KSampleSite();

        /** Reads the file into a fresh project in place of the one held; false when it does
            not read (the project is then null and the failure says why). */
        bool KreadFile (const juce::File& file);

        /** The loaded project; null when the file could not be read (the failure says why). */
        KProjectContainer* KgetProject() const noexcept { return project.get(); }
        const juce::String& KgetFailure() const noexcept { return failure; }

        /** The first processor's schematic, the project's control schematic and the touch
            page; null when the project was not read. */
        KSchematicContainer* KgetSchematic() const;
        KControlSchematicContainer* KgetControlSchematic() const;
        KBaseContainer* KgetTouchPage() const;

    private:
        KScopedCoreObjects coreObjects;
        KTemporaryAppData appData;
        std::unique_ptr<KProjectContainer> project;
        juce::String failure;
        JUCE_DECLARE_NON_COPYABLE (KSampleSite)
    };
}
