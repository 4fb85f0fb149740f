/*
 * Checks how the modules of a design are shared out over DSP cores and what percentage of a core's
 * processing and memory they take. The fixture registers a few small definitions, loads modules
 * from them by ID and holds one resource state that the tests adjust before they run the placement
 * or the even-spread calculation. The even spread leaves a state that is not marked out of date as
 * it is, so the flag must be set again before figures are recalculated. The expected values are
 * sums of module costs, base overhead and buffer reserve.
 */
#include "compiler/KSchematicResourceUsage.h"
#include "definitions/KObjectDefinition.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Pembra cost figures (base overhead 0.15 of a core). Single-channel modules, so each
    // costs MIPS_BASE and MEM_BASE.
    const char* const resourceUsageDefinitions[] = {
        R"XML(<DEFINITION ID="21" NAME="PLAIN__0" DESC="Plain" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PEMBRA_MIPS MIPS_BASE="1000" MEM_BASE="100"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="22" NAME="LIMIT__0" DESC="Limited" DRAG_TYPE="KelvanDSPTreeItem" LIMITED_OBJ="TRUE">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PEMBRA_MIPS PER_CORE_LIMIT="2" MIPS_BASE="500" SINGLE_MIPS="TRUE" SINGLE_MIPS_GROUP="5"
                              MEM_BASE="40" SINGLE_DM_GROUP="6" SINGLE_DM_BASE="300"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="23" NAME="OUTPUT_0" DESC="Output" DRAG_TYPE="KelvanDSPTreeItem" IS_SIGNAL_OUTPUT="TRUE">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PEMBRA_MIPS MIPS_BASE="100"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="24" NAME="MEM600_0" DESC="Memory" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PEMBRA_MIPS MEM_BASE="600"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="25" NAME="MEM400_0" DESC="Memory" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PEMBRA_MIPS MEM_BASE="400"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="26" NAME="MEM398_0" DESC="Memory" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PEMBRA_MIPS MEM_BASE="398"/>
           </DEFINITION>)XML",
    };

    // Must match the ID attributes above, since make() writes these numbers into DEF_ID.
    constexpr int plain = 21, limited = 22, output = 23, mem600 = 24, mem400 = 25, mem398 = 26;

    class ResourceUsageTest : public ::testing::Test
    {
    protected:
        ResourceUsageTest()
        {
            // Registered here so that the DEF_ID of a component loaded by make() has a definition
            // to refer to.
            for (const char* text : resourceUsageDefinitions)
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));

            state.family = 1;
            // With 10000 per core the base overhead is 1500, and a plain module of 1000 adds 10
            // percent.
            state.mipsPerCore = 10000;
            state.memoryLimits = { 1000, 0, 0, 0, 0, 0, 0 };
        }

        /** Modules of these definitions, in order. */
        juce::Array<KDSPCompilableComponent*> make (std::initializer_list<int> objectIDs)
        {
            juce::Array<KDSPCompilableComponent*> made;
            for (const int id : objectIDs)
            {
                auto object = KTest::KloadObject ("<COMPONENT DEF_ID=\"" + juce::String (id) + "\" DSP_TYPE=\"1\" NUM_IN=\"1\"/>", nullptr);
                auto* module = dynamic_cast<KDSPCompilableComponent*> (object.get());
                EXPECT_NE (nullptr, module) << id;
                // EXPECT_NE records a failure but lets the function go on, so a null has to be
                // skipped by hand.
                if (module == nullptr)
                    continue;

                // Ownership moves to owned only after the cast has succeeded; until then object
                // still deletes what it loaded. The returned array holds plain pointers, valid as
                // long as the fixture.
                object.release();
                owned.add (module);
                made.add (module);
            }
            return made;
        }

        /** Places the modules (also the children) and returns "core:compiled ID" of each. */
        juce::StringArray place (const juce::Array<KDSPCompilableComponent*>& modules, int audioBuffers = 0, int logicBuffers = 0)
        {
            // Marked on each call, so that a test can place several sets of modules on the same
            // state. The placement has to clear the flag, which is checked below.
            state.outOfDate = true;
            KSchematicResourceUsage (state).KassignModulesToCores (modules, audioBuffers, logicBuffers, modules, overflow, report);
            EXPECT_FALSE (state.outOfDate);

            juce::StringArray placed;
            // IDs start at 0 on core 0 and at 4096 on core 1, so "1:4097" is the second module of
            // core 1.
            for (auto* m : modules)
                placed.add (juce::String (m->KgetCore()) + ":" + juce::String (m->KgetDynamicID()));
            return placed;
        }

        // Declared first, so it is constructed before the other members and destroyed after them,
        // the modules included.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_ERROR };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        juce::OwnedArray<KDSPCompilableComponent> owned; // after the definitions, so deleted first
        KSchematicResources state;
        // Starts as true, and report with old text, so that a test expecting false and an empty
        // report proves the placement overwrote both.
        bool overflow = true;
        juce::String report { "old" };
    };
}

TEST_F (ResourceUsageTest, ASingleCoreTakesEveryModuleInTurn)
{
    const auto modules = make ({ plain, plain, plain, plain });

    // The fair share is the whole design; memory cannot ask for a move the last core refuses.
    EXPECT_EQ ((juce::StringArray { "0:0", "0:1", "0:2", "0:3" }), place (modules, 4, 10));
    EXPECT_FALSE (overflow);
    EXPECT_TRUE (report.isEmpty());

    // 1500 base + 4 x 1000 of 10000; 400 words of 1000 - (4 x 64 + 10) reserved.
    EXPECT_DOUBLE_EQ (55.0, state.mipsFigures[0]);
    EXPECT_DOUBLE_EQ (400 * 100.0 / 734.0, state.memoryFigures[0][0]);
    EXPECT_DOUBLE_EQ (0.0, state.memoryFigures[0][1]);

    // The even spread gives the same figures; a clean state is left as it is.
    state.outOfDate = true;
    state.mipsFigures = {};
    juce::uint32 totalMIPS = 0;
    KSchematicResources::MemoryCounts totalMemory {};
    KSchematicResourceUsage (state).KcalculateResourceUsage (modules, true, 4, 10, &totalMIPS, &totalMemory);
    EXPECT_EQ (5500u, totalMIPS);
    EXPECT_EQ (400u, totalMemory[0]);
    EXPECT_DOUBLE_EQ (55.0, state.mipsFigures[0]);

    // The state is clean after the last call, so this change is not taken up. A recalculation
    // would give 3000 + 4000 of 20000, or 35 percent, instead of the 55 still expected.
    state.mipsPerCore = 20000;
    KSchematicResourceUsage (state).KcalculateResourceUsage (modules, true, 4, 10, &totalMIPS, &totalMemory);
    EXPECT_DOUBLE_EQ (55.0, state.mipsFigures[0]);
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (ResourceUsageTest, ALimitedTypeOpensTheNextCoreAndOverflowsTheLast)
{
    // Two cores with a PER_CORE_LIMIT of 2 hold four limited modules, so the fifth goes beyond the
    // limit. With this core speed and zeroed memory limits, the count alone decides the expected
    // split.
    state.coreCount = 2;
    state.mipsPerCore = 100000;
    state.memoryLimits = {};
    const auto modules = make ({ limited, limited, limited, limited, limited });

    // The third module finds core 0 used up and opens core 1, the fourth fills it, and the fifth
    // stays there for want of another core. It still gets an ID, 4098; overflow and report carry
    // the bad news.
    EXPECT_EQ ((juce::StringArray { "0:0", "0:1", "1:4096", "1:4097", "1:4098" }), place (modules));
    EXPECT_TRUE (overflow);
    EXPECT_EQ ("Too Many DSP module of type :LIMIT__0. Please reduce the number of DSP module of this type.", report);

    // A shared group is paid once per core: 500 on each, the fifth module paying again after
    // its forced clear.
    EXPECT_DOUBLE_EQ ((15000 + 500) / 1000.0, state.mipsFigures[0]);
    // Each core also carries the overhead, 15000 of 100000, and dividing by 1000 turns the sum
    // into a percentage: 15.5 for core 0 and 16 for core 1.
    EXPECT_DOUBLE_EQ ((15000 + 500 + 500) / 1000.0, state.mipsFigures[1]);
}

TEST_F (ResourceUsageTest, SharedGroupsArePaidOncePerCoreInTheEvenSpread)
{
    state.memoryLimits = { 100000, 0, 0, 0, 0, 0, 0 };
    const auto modules = make ({ limited, limited, limited, plain });

    juce::uint32 totalMIPS = 0;
    KSchematicResources::MemoryCounts totalMemory {};
    KSchematicResourceUsage (state).KcalculateResourceUsage (modules, true, 1, 0, &totalMIPS, &totalMemory);

    // The third limited module begins a new core: its group is paid again.
    EXPECT_EQ (1500u + 500u + 0u + 500u + 1000u, totalMIPS);
    // The first module of a memory group pays its SINGLE_DM_BASE of 300 and the second nothing;
    // the MEM_BASE of 40 does not enter the sum.
    EXPECT_EQ (300u + 0u + 300u + 100u, totalMemory[0]);
    // The even spread is an estimate: it reckons with a new core for the third module but leaves
    // the core stored in each module alone.
    for (auto* m : modules)
        EXPECT_EQ (0u, m->KgetCore());
}

TEST_F (ResourceUsageTest, MemoryReachingTheRoomMovesTheModule)
{
    struct Case
    {
        int second;
        const char* placedSecond;
    };

    // The two cases lie on either side of the boundary: a sum equal to the limit already counts as
    // full, while 600 + 398 = 998 still fits on core 0.
    const Case cases[] = {
        { mem400, "1:4096" }, // 600 + 400 reaches 1000
        { mem398, "0:1" },
    };

    state.coreCount = 2;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.placedSecond);
        const auto modules = make ({ mem600, c.second });
        EXPECT_EQ ((juce::StringArray { "0:0", c.placedSecond }), place (modules, 0, 0));
    }
}

TEST_F (ResourceUsageTest, AnOutputTakesTheRestToTheLastCore)
{
    // A definition may give more cores than the netlist has figures for.
    for (const juce::uint32 cores : { 2u, 3u })
    {
        SCOPED_TRACE (cores);
        state.coreCount = cores;
        // Cleared so that the figures of the two-core round cannot satisfy the checks of the
        // three-core round.
        state.mipsFigures = {};
        const auto modules = make ({ plain, output, plain });

        // The output leaves core 0 although there is room, and the plain module after it follows.
        // Core 0 carries 1500 + 1000 of 10000, core 1 carries 1500 + 100 + 1000. With three cores
        // the modules still go to core 1.
        EXPECT_EQ ((juce::StringArray { "0:0", "1:4096", "1:4097" }), place (modules, 4, 0));
        EXPECT_DOUBLE_EQ (25.0, state.mipsFigures[0]);
        EXPECT_DOUBLE_EQ (26.0, state.mipsFigures[1]);
    }
}

TEST_F (ResourceUsageTest, BuffersThatFillDataMemAAreOverTheLimit)
{
    // The reserve is (maxAudio + maxNetwork) x 64 words. 12 x 64 = 768 leaves 232 words, so 100
    // words read as about 43 percent; 15 x 64 = 960 equals the limit; 20 x 64 = 1280 exceeds it,
    // and (1280 + 100) of 1000 reads as 138.
    struct Case
    {
        const char* what;
        juce::uint32 limit, maxAudio, maxNetwork;
        std::initializer_list<int> modules;
        double figure;
    };

    // Without a buffer count the reserve is 64 words per possible audio channel. Where the
    // reserve leaves no room, the area's figure counts it, so any demand reads above 100.
    const Case cases[] = {
        { "reserve below the limit", 1000, 8, 4, { plain }, 100 * 100.0 / (1000 - 768) },
        { "reserve equal to the limit, no demand", 960, 10, 5, {}, 100.0 },
        { "reserve equal to the limit with demand", 960, 10, 5, { plain }, 1060 * 100.0 / 960 },
        { "reserve above the limit", 1000, 20, 0, { plain }, 138.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        state.memoryLimits[0] = c.limit;
        state.maxAudioIO = c.maxAudio;
        state.maxNetworkIO = c.maxNetwork;
        const auto modules = make (c.modules);

        state.outOfDate = true;
        KSchematicResourceUsage (state).KcalculateResourceUsage (modules, true, 0, 0);
        EXPECT_DOUBLE_EQ (c.figure, state.memoryFigures[0][0]);

        // The placement has to arrive at the same figure as the even spread; place() marks the
        // state out of date again itself.
        place (modules);
        EXPECT_DOUBLE_EQ (c.figure, state.memoryFigures[0][0]);
    }
}

TEST_F (ResourceUsageTest, AnExhaustedCountRecordedAgainRestartsIt)
{
    // Drives the per-core bookkeeping directly, without a placement. With a limit of 2 the
    // remaining count goes to 1, then 0, and the third record restarts it at 2 less the module
    // just recorded, which is 1.
    const auto modules = make ({ limited, plain });
    KSchematicResourceUsage usage (state);
    KCoreWorkingSets sets;

    usage.kassignObjectPerCoreLimit (*modules[0], sets);
    EXPECT_FALSE (usage.kisPerCoreLimitReached (*modules[0], sets));
    usage.kassignObjectPerCoreLimit (*modules[0], sets);
    EXPECT_TRUE (usage.kisPerCoreLimitReached (*modules[0], sets));
    EXPECT_FALSE (usage.kisPerCoreLimitReached (*modules[1], sets)); // not limited

    // Placing one more on a full core means the map went wrong: logged, the count restarts.
    usage.kassignObjectPerCoreLimit (*modules[0], sets);
    EXPECT_EQ (1u, sets.remainingPerCore[limited]);
    EXPECT_TRUE (log.Kcontains ("KSchematicContainer::kassignObjectPerCoreLimit: ***** Should not hit this case. Program error!"));
    // Each group is listed once, although the module has been recorded three times.
    EXPECT_EQ ((juce::Array<juce::uint32> { 5 }), sets.paidMIPSGroups);
    EXPECT_EQ ((juce::Array<juce::uint32> { 6 }), sets.paidMemoryGroups);
}
