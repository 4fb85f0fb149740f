#include "model/modules/tests/KCompileTestWorld.h"

#include "model/modules/KCompilableLoops.h"

#include <map>

// The loops the compile cannot sequence, found without compiling: each case is built as the
// editor builds it, the loops found are compared with the expected ones, and the hop-count
// pass as the compilers run it must leave a module that is no signal output without a count
// exactly when a loop is found (or when, as noted, something else than a loop holds it up).
namespace
{
    using KCompileTest::CompileModule;
    using KCompileTest::kAudioModule;

    enum class Role { plain, source, output };

    struct ModuleSpec
    {
        const char* name;
        int inputs, outputs;
        Role role = Role::plain;
    };

    struct LinkSpec
    {
        const char* from;
        int output;
        const char* to;
        int input;
    };

    struct Case
    {
        const char* name;
        std::vector<ModuleSpec> modules;
        std::vector<LinkSpec> links;
        juce::StringArray loops;              // as KdescribeLoop tells them, without a place
        std::vector<const char*> leftOut = {}; // modules the compile is not given
        bool heldUpOtherwise = false;          // a module waits, but on no loop
    };

    class CompilableLoopsTest : public ::testing::Test
    {
    protected:
        /** The modules of the compile (every module but the left-out ones) by name. */
        juce::Array<KCompilableComponent*> build (const Case& c, std::map<juce::String, CompileModule*>& byName)
        {
            juce::Array<KCompilableComponent*> compiled;
            for (const auto& wanted : c.modules)
            {
                auto* module = world.add (kAudioModule, wanted.inputs, wanted.outputs);
                EXPECT_NE (nullptr, module);
                if (module == nullptr)
                    return {};
                module->KsetName (wanted.name);
                module->signalSource = wanted.role == Role::source;
                module->signalOutput = wanted.role == Role::output;
                byName[wanted.name] = module;
                if (std::find_if (c.leftOut.begin(), c.leftOut.end(), [&] (const char* n) { return juce::String (n) == wanted.name; }) == c.leftOut.end())
                    compiled.add (module);
            }

            for (const auto& link : c.links)
                EXPECT_NE (nullptr, world.connect (byName[link.from], link.output, byName[link.to], link.input));
            return compiled;
        }

        /** The modules that are no signal output and take no hop count when the pass starts
            as the compilers start it: at the signal sources and the modules with no active
            input. */
        juce::StringArray waitingAfterThePass (const juce::Array<KCompilableComponent*>& compiled)
        {
            world.startCompile();
            for (auto* module : compiled)
                if (module->KisSignalSource() || module->KhasNoActivePoint())
                    module->KcalculateHopCount();

            juce::StringArray waiting;
            for (auto* module : compiled)
                if (module->KgetHopCount() < 0 && ! module->KisSignalOutput())
                    waiting.add (dynamic_cast<KNamedComponent*> (module)->KgetName());
            return waiting;
        }

        KCompileTest::World world;
        KCompileTest::ScopedAllocators allocators;
    };
}

TEST_F (CompilableLoopsTest, TheLoopsFoundAreThoseThatHoldTheHopCountPassUp)
{
    const Case cases[] = {
        { "a chain", { { "A", 0, 1 }, { "B", 1, 1 }, { "C", 1, 0 } }, { { "A", 0, "B", 0 }, { "B", 0, "C", 0 } }, {} },
        { "two modules feeding each other", { { "A", 1, 1 }, { "B", 1, 1 } }, { { "A", 0, "B", 0 }, { "B", 0, "A", 0 } },
          { "\"A\" -> \"B\" -> \"A\"" } },
        { "a module feeding itself", { { "A", 1, 1 } }, { { "A", 0, "A", 0 } }, { "\"A\" -> \"A\"" } },
        { "three modules, told from the first of them", { { "S", 0, 1, Role::source }, { "C", 2, 1 }, { "A", 1, 1 }, { "B", 1, 1 } },
          { { "S", 0, "C", 1 }, { "A", 0, "B", 0 }, { "B", 0, "C", 0 }, { "C", 0, "A", 0 } }, { "\"C\" -> \"A\" -> \"B\" -> \"C\"" } },
        { "a loop through a signal source (a feedback module)", { { "A", 1, 1 }, { "Feedback", 1, 1, Role::source } },
          { { "A", 0, "Feedback", 0 }, { "Feedback", 0, "A", 0 } }, {} },
        { "a loop of signal outputs alone, placed last whatever their inputs", { { "A", 1, 1, Role::output }, { "B", 1, 1, Role::output } },
          { { "A", 0, "B", 0 }, { "B", 0, "A", 0 } }, {} },
        { "a signal output on a loop with a module that waits", { { "Out", 1, 1, Role::output }, { "X", 1, 1 } },
          { { "Out", 0, "X", 0 }, { "X", 0, "Out", 0 } }, { "\"Out\" -> \"X\" -> \"Out\"" } },
        { "a signal output feeding itself and a module that waits for it", { { "Out", 1, 2, Role::output }, { "X", 1, 0 } },
          { { "Out", 0, "Out", 0 }, { "Out", 1, "X", 0 } }, { "\"Out\" -> \"Out\"" } },
        { "two loops, each told once, and the modules they hold up told in neither",
          { { "A", 1, 1 }, { "B", 1, 2 }, { "C", 1, 1 }, { "D", 1, 1 }, { "E", 1, 0 } },
          { { "A", 0, "B", 0 }, { "B", 0, "A", 0 }, { "B", 1, "E", 0 }, { "C", 0, "D", 0 }, { "D", 0, "C", 0 } },
          { "\"A\" -> \"B\" -> \"A\"", "\"C\" -> \"D\" -> \"C\"" } },
        { "two loops through one module, the shorter told", { { "A", 2, 1 }, { "B", 1, 2 }, { "C", 1, 1 } },
          { { "A", 0, "B", 0 }, { "B", 0, "C", 0 }, { "C", 0, "A", 0 }, { "B", 1, "A", 1 } }, { "\"A\" -> \"B\" -> \"A\"" } },
        { "a source and a loop into one module with two inputs", { { "S", 0, 1, Role::source }, { "A", 2, 1 }, { "B", 1, 1 } },
          { { "S", 0, "A", 0 }, { "A", 0, "B", 0 }, { "B", 0, "A", 1 } }, { "\"A\" -> \"B\" -> \"A\"" } },
        { "a module fed by one the compile is not given", { { "Elsewhere", 0, 1 }, { "A", 1, 0 } }, { { "Elsewhere", 0, "A", 0 } }, {},
          { "Elsewhere" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::map<juce::String, CompileModule*> byName;
        const auto compiled = build (c, byName);

        juce::StringArray found;
        for (const auto& loop : KCompilableLoops::KfindLoops (compiled))
        {
            found.add (KCompilableLoops::KdescribeLoop (loop, {}));
            ASSERT_EQ (loop.modules.size(), loop.links.size());
            EXPECT_EQ (nullptr, loop.hiddenLink);
        }
        EXPECT_EQ (c.loops, found);

        const auto waiting = waitingAfterThePass (compiled);
        EXPECT_EQ (! c.loops.isEmpty() || c.heldUpOtherwise, ! waiting.isEmpty()) << waiting.joinIntoString (", ");

        world.schematic.KremoveAllChildren();
        world.modules.clear();
    }
}
