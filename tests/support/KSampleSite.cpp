/*
 * Builds a sample project from fixed tables, and reads the committed project file back for the
 * suites. KbuildSampleSite places three devices, then fills the first device's schematic, the
 * project's control schematic and the touch page, stopping at the first step that fails. The
 * tables refer to each other by key or by position, so renaming or moving a row also means
 * changing the links that name it. KSampleSite loads the definition libraries before it reads the
 * file and drops its project before it clears them. The schematic and the touch page are found by
 * their device's place among the project's devices.
 */
#include "tests/support/KSampleSite.h"

#include "compiler/modules/KDSPCompilableComponent.h"
#include "ctl/KCTLCompilableComponent.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "devices/KBaseDevice.h"
#include "model/KObjectFactory.h"
#include "model/io/KIO.h"
#include "pages/KDrawingLabelComponent.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KSiteBuilding.h"

#include <map>

namespace
{
    constexpr int sampleProjectID = 130001;
    constexpr int sampleMainProcessorID = 200000;   // two analogue channels, four logic points each way
    constexpr int sampleSecondProcessorID = 200005;
    constexpr int sampleTouchPanelID = 200210;  // a 7-inch touch panel

    // The point types of the DSP module definitions' point groups.
    constexpr int audioPoint = 0;
    constexpr int logicPoint = 1;
    constexpr int controlPoint = 6;

    /** The processor schematic beyond the processor's own design: module object ID, channels,
        name and place. */
    struct SampleModule
    {
        const char* key;
        int objectID;
        int channels;
        const char* name;
        int x, y;
    };

    // The keys share one map with those of sampleDesignModules, so a key must not occur twice
    // across the two tables. An object ID may repeat: both meters use 51. The fifteen rows are
    // part of KSampleSiteFigures::schematicModules, which has to change with them.
    const SampleModule sampleModules[] = {
        { "hold", 113, 1, "Hold Call", 460, 150 },
        { "invert", 94, 1, "Invert Call", 460, 270 },
        { "callToLevel", 157, 1, "Call To Level", 20, 280 },
        { "tone", 62, 1, "Test Tone", 20, 380 },
        { "toneLevel", 7, 1, "Tone Level", 240, 380 },
        { "lowCut", 24, 1, "Low Cut", 460, 380 },
        { "split", 1001, 1, "Two-Way Split", 680, 380 },
        { "compressor", 31, 1, "Low Band Compressor", 900, 380 },
        { "lowMeter", 51, 1, "Low Band Meter", 1120, 380 },
        { "delay", 53, 1, "High Band Delay", 900, 500 },
        { "limiter", 32, 1, "High Band Limiter", 1120, 500 },
        { "highMeter", 51, 1, "High Band Meter", 1120, 620 },
        { "fader", 514, 1, "Wall Fader", 460, 740 },
        { "scale", 521, 1, "Fader Scale", 680, 740 },
        { "detect", 522, 1, "Fader Detect", 900, 740 },
    };

    /** A link by module key, point kind and the n-th point of that kind on each side. */
    struct SampleLink
    {
        const char* from;
        // Counted from 0 among the points of the link's kind alone: { "logicIn", 3, "hold", 1,
        // logicPoint } joins the fourth logic point of "logicIn" to the second of "hold".
        int fromPoint;
        const char* to;
        int toPoint;
        int kind;
    };

    // The processor's design already joins its inputs, levels, equaliser and outputs.
    const SampleLink sampleLinks[] = {
        { "tone", 0, "toneLevel", 0, audioPoint },        { "toneLevel", 0, "lowCut", 0, audioPoint },
        { "lowCut", 0, "split", 0, audioPoint },          { "split", 0, "compressor", 0, audioPoint },
        { "compressor", 0, "lowMeter", 0, audioPoint },   { "split", 1, "delay", 0, audioPoint },
        { "delay", 0, "limiter", 0, audioPoint },         { "limiter", 0, "highMeter", 0, audioPoint },
        { "logicIn", 0, "invert", 0, logicPoint },        { "invert", 0, "logicOut", 0, logicPoint },
        { "logicIn", 1, "hold", 0, logicPoint },          { "logicIn", 3, "hold", 1, logicPoint },
        { "hold", 0, "logicOut", 1, logicPoint },         { "logicIn", 2, "callToLevel", 0, logicPoint },
        { "detect", 0, "logicOut", 2, logicPoint },
        { "callToLevel", 0, "toneLevel", 0, controlPoint }, { "fader", 0, "scale", 0, controlPoint },
        { "scale", 0, "detect", 0, controlPoint },
    };

    /** The modules of the processor's own design that the sample links to, by key and name;
        the two output modules move to the right-hand edge to make room. */
    struct SampleDesignModule
    {
        const char* key;
        const char* name;
        int x, y;   // -1: where the design put it
    };

    // The names must equal those in the processor's own design to the letter. A name that matches
    // nothing leaves its key without a module, and the first link that uses the key then fails.
    const SampleDesignModule sampleDesignModules[] = {
        { "outputs", "Analog Outputs", 1120, 40 },
        { "logicIn", "Logic Inputs", -1, -1 },
        { "logicOut", "Logic Outputs", 1120, 150 },
    };

    /** Blocks of the control schematic: object ID, inputs, outputs, name and place. */
    struct SampleBlock
    {
        int objectID;
        int inputs, outputs;
        const char* name;
        int x, y;
    };

    // A row's position is the number that sampleBlockLinks uses, whatever its object ID: { 3, 0,
    // 4, 1 } joins output 0 of "Settle" to input 1 of "Changed". Inserting or reordering rows
    // shifts the links.
    const SampleBlock sampleBlocks[] = {
        { 800100, 2, 1, "Both Doors", 40, 40 },
        { 800101, 2, 1, "Either Call", 40, 160 },
        { 800102, 1, 1, "Not Busy", 260, 40 },
        { 800104, 1, 1, "Settle", 260, 160 },
        { 800103, 2, 1, "Changed", 480, 100 },
    };

    /** Output of block [0] to input [1] of block [2]. */
    const int sampleBlockLinks[][4] = { { 0, 0, 2, 0 }, { 1, 0, 3, 0 }, { 2, 0, 4, 0 }, { 3, 0, 4, 1 } };

    /** Items of the touch page: object ID, place and size, and the text a label shows. */
    struct SampleItem
    {
        int objectID;
        int x, y, width, height;
        const char* name;
    };

    // The name reaches an item only when it turns out to be a KDrawingLabelComponent; for other
    // items it just tells the reader what the row is.
    const SampleItem sampleItems[] = {
        { 112100, 20, 20, 300, 40, "Main Hall" },
        { 112000, 40, 100, 100, 100, "Volume" },
        { 112005, 180, 100, 100, 60, "Mute" },
        { 112001, 300, 100, 100, 100, "Treble" },
    };

    /** The first child of the container of the class, or null. */
    template <typename T>
    T* sampleFirstChild (const KBaseContainer* container)
    {
        if (container != nullptr)
            for (int i = 0; i < container->KgetNumChildren(); ++i)
                if (auto* child = dynamic_cast<T*> (container->KgetChild (i)))
                    return child;
        return nullptr;
    }

    /** The container child of the project's device of that index. */
    template <typename T>
    T* sampleDeviceChild (const KProjectContainer& project, int deviceIndex)
    {
        // Only children that are devices are counted, so other children of the project do not
        // shift the index. The search ends at the device with that index, even when it has no
        // child of the class and the answer is null.
        int seen = 0;
        for (int i = 0; i < project.KgetNumChildren(); ++i)
            if (auto* device = dynamic_cast<KBaseDevice*> (project.KgetChild (i)))
                if (seen++ == deviceIndex)
                    return sampleFirstChild<T> (device);
        return nullptr;
    }

    bool sampleBuildSchematic (KSchematicContainer& schematic, juce::String& failure)
    {
        // Plain pointers for looking up link ends by key; the modules belong to the schematic.
        std::map<juce::String, KConnectivityComponent*> modules;
        // The design's modules are already in the schematic at this point, made with the
        // processor's default child, so they are looked up and not created.
        for (const auto& d : sampleDesignModules)
            for (int i = 0; i < schematic.KgetNumChildren(); ++i)
                if (auto* module = dynamic_cast<KDSPCompilableComponent*> (schematic.KgetChild (i)); module != nullptr && module->KgetName() == d.name)
                {
                    modules[d.key] = module;
                    // Only the modules with a place in the table move; "logicIn" has -1 and stays
                    // where the design put it.
                    if (d.x >= 0)
                        module->KsetComponentPosition (d.x, d.y);
                }

        for (const auto& m : sampleModules)
        {
            auto made = KTest::KmakeModule<KDSPCompilableComponent> (m.objectID, schematic, m.channels, m.channels, failure);
            if (made == nullptr)
                return false;
            made->kreGenerateCurrentValueList (true, false, 0);
            made->KsetName (m.name);
            made->KsetComponentSizeAndPosition (m.x, m.y, 140, 70);
            // The pointer is noted before release() below, after which made.get() would be null.
            modules[m.key] = made.get();
            schematic.KaddChild (made.release());
        }

        for (const auto& l : sampleLinks)
        {
            // A key that is in neither table gives a null entry here, which the check below
            // reports as a failed link.
            auto* from = modules[l.from];
            auto* to = modules[l.to];
            if (from == nullptr || to == nullptr || ! KTest::KlinkPoints (*from, l.fromPoint, *to, l.toPoint, l.kind))
            {
                failure = juce::String ("no link from ") + l.from + " to " + l.to;
                return false;
            }
        }
        return true;
    }

    bool sampleBuildControlSchematic (KControlSchematicContainer& schematic, juce::String& failure)
    {
        // Filled in the order of sampleBlocks, so that the numbers in sampleBlockLinks can index
        // it directly.
        juce::Array<KCTLCompilableComponent*> blocks;
        for (const auto& b : sampleBlocks)
        {
            auto made = KTest::KmakeModule<KCTLCompilableComponent> (b.objectID, schematic, b.inputs, b.outputs, failure);
            if (made == nullptr)
                return false;
            made->KsetName (b.name);
            made->KsetComponentSizeAndPosition (b.x, b.y, 120, 80);
            blocks.add (made.get());
            schematic.KaddChild (made.release());
        }

        for (const auto& l : sampleBlockLinks)
        {
            // The link is made by the source's output point and names both ends by component ID
            // and point number. For { 1, 0, 3, 0 }, output 0 of "Either Call" goes to input 0 of
            // "Settle".
            auto* point = blocks[l[0]]->KgetOutputPoint (l[1]);
            if (point == nullptr
                || point->KcreateNewOutputLink (blocks[l[0]]->KgetComponentID(), l[1], blocks[l[2]]->KgetComponentID(), l[3]) == nullptr)
            {
                failure = "no link between control blocks";
                return false;
            }
        }
        return true;
    }

    bool sampleBuildTouchPage (KBaseContainer& page, juce::String& failure)
    {
        for (const auto& item : sampleItems)
        {
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (item.objectID, dynamic_cast<KBaseObject*> (&page), nullptr));
            // One check covers two cases: the factory made nothing, or it made an object that has
            // no size and place. In the second case the unique_ptr deletes the object on return.
            auto* sizable = dynamic_cast<KSizableComponent*> (made.get());
            if (sizable == nullptr)
            {
                failure = "no page item of object ID " + juce::String (item.objectID);
                return false;
            }
            sizable->KsetComponentSizeAndPosition (item.x, item.y, item.width, item.height);
            if (auto* label = dynamic_cast<KDrawingLabelComponent*> (made.get()))
                label->KsetLabelText (item.name);
            page.KaddChild (made.release());
        }
        return true;
    }
}

namespace KTest
{
    juce::File KgetSampleSiteFile()
    {
        // The path is a macro's, so it is fixed when the suite is compiled.
        return juce::File (CONSOLE_SAMPLE_SITE_FILE);
    }

    bool KbuildSampleSite (KProjectContainer& project, juce::String& failure)
    {
        project.KsetName ("Sample Site");
        // The order of these three calls matters: KfindSampleSchematic looks in device 0 and
        // KfindSampleTouchPage in device 2. A device placed between them would make the touch
        // page's search look in the wrong one.
        auto* main = KTest::KplaceDevice (project, sampleMainProcessorID, "Hall Processor", 40, 40);
        auto* second = KTest::KplaceDevice (project, sampleSecondProcessorID, "Foyer Processor", 340, 40);
        auto* panel = KTest::KplaceDevice (project, sampleTouchPanelID, "Hall Touch Panel", 40, 220);
        if (main == nullptr || second == nullptr || panel == nullptr)
        {
            failure = "a device or its default child could not be made";
            return false;
        }

        auto* schematic = KfindSampleSchematic (project);
        auto* page = KfindSampleTouchPage (project);
        auto* controls = project.KgetControlSchematic();
        if (schematic == nullptr || page == nullptr || controls == nullptr)
        {
            failure = "a schematic or the touch page is missing";
            return false;
        }

        // Evaluated left to right and ended by the first false, so the failure text is that of the
        // step that stopped. What was built until then stays in the project.
        return sampleBuildSchematic (*schematic, failure) && sampleBuildControlSchematic (*controls, failure)
            && sampleBuildTouchPage (*page, failure);
    }

    KSchematicContainer* KfindSampleSchematic (const KProjectContainer& project)
    {
        return sampleDeviceChild<KSchematicContainer> (project, 0);
    }

    KBaseContainer* KfindSampleTouchPage (const KProjectContainer& project)
    {
        // Takes the first container of any kind in the third device, so the panel's touch page has
        // to come before its other containers.
        return sampleDeviceChild<KBaseContainer> (project, 2);
    }

    KSampleSite::KSampleSite()
    {
        // The members coreObjects and appData are constructed before this body runs, so the
        // classes and the data folder are there when the libraries load. If loading fails, the
        // project stays null and the getters for its parts return null.
        if (! KDefinitionLibraryManager::KgetInstance().KloadAllLibraries())
        {
            failure = "the definition libraries did not load";
            return;
        }
        KreadFile (KgetSampleSiteFile());
    }

    bool KSampleSite::KreadFile (const juce::File& file)
    {
        // The assignment destroys the project held so far, even when the new file then fails to
        // read. Pointers obtained earlier from the getters are invalid after this call.
        project = KObjectFactory::KcreateObjectAs<KProjectContainer> (sampleProjectID, nullptr, nullptr);
        juce::String message;
        if (project == nullptr || ! project->KloadProjectXML (file, message))
        {
            failure = "the sample site did not read from " + file.getFullPathName() + " " + message;
            // A project that was only partly read is not handed out: the getters see null.
            project.reset();
            return false;
        }
        // Removes the reason left by an earlier read that failed.
        failure.clear();
        return true;
    }

    KSampleSite::~KSampleSite()
    {
        // Members are destroyed only after this body, so without the reset the project would still
        // exist while the definitions it was built from are cleared.
        project.reset();
        KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
    }

    KSchematicContainer* KSampleSite::KgetSchematic() const
    {
        return project != nullptr ? KfindSampleSchematic (*project) : nullptr;
    }

    KControlSchematicContainer* KSampleSite::KgetControlSchematic() const
    {
        return project != nullptr ? project->KgetControlSchematic() : nullptr;
    }

    KBaseContainer* KSampleSite::KgetTouchPage() const
    {
        return project != nullptr ? KfindSampleTouchPage (*project) : nullptr;
    }
}
