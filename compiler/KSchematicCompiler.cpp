/*
 * Turns a schematic into a netlist, a preset and a third-party control configuration, or only
 * works out its resource usage. Both entry points create a CompilerRun and share
 * compilerPreCompile, which sequences the modules, places them on cores, remaps buffers and stores
 * the usage figures in the schematic. KcompileSchematic then feeds the results to the image
 * generators. The buffer allocators are installed in static state of KCompilableComponent for as
 * long as a run lives, so two runs must not overlap. Failure is told by a false return, with a
 * code in result and text added to report.
 */
#include "compiler/KSchematicCompiler.h"

#include "compiler/KSchematicImageGeneration.h"
#include "compiler/KSchematicInterCore.h"
#include "compiler/KSchematicLimitCheck.h"
#include "compiler/KSchematicPhantomCheck.h"
#include "compiler/KSchematicSequencing.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanPreset.h"
#include "devices/KPembraBaseDevice.h"
#include "dsp/KUniqueCalvoriaIOBufferID.h"
#include "dsp/KUniquePembraIOBufferID.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "model/KNamedComponent.h"
#include "project/KSchematicContainer.h"

namespace
{
    // Also the first of the two buffer ids that KcompileSchematic maps onto themselves for this
    // family.
    constexpr juce::uint16 compilerPembraFirstBuffer = 4096;

    /** Everything one compile builds and drops: both families' allocators, the active pair
        taken away again on every way out, and the remap maps. */
    struct CompilerRun
    {
        CompilerRun (KBaseDevice& device, int family)
            : calvoriaAudio (device.KgetMaxAudioIO(), device.KgetMaxNetworkIO(), device.KgetMaxReservedIO()),
              calvoriaLogic (device.KgetMaxLogicIO(), device.KgetMaxControlIO(), device.KgetMaxTriggerIO(), 0),
              pembraAudio (compilerPembraFirstBuffer),
              pembraLogic (compilerPembraFirstBuffer)
        {
            KUniqueAudioIOBufferID* audio = &pembraAudio;
            KUniqueLogicIOBufferID* logic = &pembraLogic;
            if (family == 0)
            {
                audio = &calvoriaAudio;
                logic = &calvoriaLogic;
            }

            // KCompilableComponent receives pointers to members of this object, which is why the
            // struct cannot be copied and has to stay alive for as long as the allocators are in
            // use.
            KCompilableComponent::KsetIOBufferAllocators (audio, logic);
            // The first free id is one above the largest the active allocator knows: 4096 gives
            // 4097.
            nextAudio = (juce::uint16) (audio->KgetLargestIOBufferID() + 1);
            nextLogic = (juce::uint16) (logic->KgetLargestIOBufferID() + 1);
        }

        // compilerPreCompile also clears the allocators when the sequence is invalid, so the call
        // can come twice for one run.
        ~CompilerRun() { KCompilableComponent::KclearIOBufferAllocators(); }

        KUniqueCalvoriaAudioIOBufferID calvoriaAudio;
        KUniqueCalvoriaLogicIOBufferID calvoriaLogic;
        KUniquePembraAudioIOBufferID pembraAudio;
        KUniquePembraLogicIOBufferID pembraLogic;
        KIOBufferRemap audioMap;
        KIOBufferRemap logicMap;
        juce::Array<KDSPCompilableComponent*> sequence;
        juce::uint16 nextAudio = 0;
        juce::uint16 nextLogic = 0;
        KSchematicInterCore::Result interCore;

        JUCE_DECLARE_NON_COPYABLE (CompilerRun)
    };

    // The log gets the technical text, while the report gets the wording that belongs to the code.
    // The text is appended, so earlier findings in the report stay.
    void compilerFail (const char* logText, const char* code, int& result, juce::String& report)
    {
        KUtility::KwriteLog (K_LOG_ERROR, logText);
        report += KSchematicImageGeneration::KgetInternalErrorText (code);
        result = 2;
    }

    void compilerSetSystemIDs (KSchematicContainer& schematic)
    {
        // DSP type 0 takes the first id of each pair, and any other type the second.
        const bool calvoria = schematic.KgetDSPType() == 0;
        const std::pair<KComponent*, juce::uint16> fixed[] = {
            { schematic.KgetCPUComponent(), calvoria ? 513 : 1025 },
            { schematic.KgetSystemComponent(), calvoria ? 511 : 1023 },
            { schematic.KgetHardwareComponent(), calvoria ? 514 : 1026 },
            { calvoria ? nullptr : schematic.KgetSecondSystemComponent(), 5119 },
        };

        // The cast gives null for a missing component as well as for one of another kind, so both
        // are skipped. That is how the null entry for the second system component drops out.
        for (const auto& [component, id] : fixed)
            if (auto* compilable = dynamic_cast<KCompilableComponent*> (component))
                compilable->KsetDynamicID (id);
    }

    // Fills run with the sequence, the next free buffer ids and the remap maps, and stores counts
    // and usage in the schematic. With checkLimits false just the limit check is left out: a bad
    // sequence or an overflow in the placement still fails.
    bool compilerPreCompile (KSchematicContainer& schematic, KBaseDevice& device, CompilerRun& run, bool checkLimits, int& result,
                             juce::String& report)
    {
        // Kept from before the sequencing, because the remapping and the transfer figure need the
        // start of the buffer range as well as its end.
        const auto firstAudio = run.nextAudio;
        const auto firstLogic = run.nextLogic;
        const auto counts = KSchematicSequencing::KsequenceModules (schematic.kgetCompilableChildren(), run.sequence, run.nextAudio, run.nextLogic);

        // Ids up to the sum of the device's own I/O counts are not to be used for later buffers.
        // With 64 audio and 32 network channels the next id is at least 97.
        const auto audioFloor = (juce::uint16) (device.KgetMaxAudioIO() + device.KgetMaxNetworkIO() + 1);
        const auto logicFloor = (juce::uint16) (device.KgetMaxLogicIO() + device.KgetMaxControlIO() + device.KgetMaxTriggerIO() + 1);
        run.nextAudio = juce::jmax (run.nextAudio, audioFloor);
        run.nextLogic = juce::jmax (run.nextLogic, logicFloor);

        // Both have to agree: the number of modules sequenced, and the number that really ended up
        // in the list.
        if (counts.sequenced != counts.moduleCount || run.sequence.size() != (int) counts.moduleCount)
        {
            KCompilableComponent::KclearIOBufferAllocators();

            // Modules that feed each other are the user's to mend: they are named, where any
            // other cause stays an internal error.
            const auto loops = schematic.KfindFeedbackLoops();
            if (loops.empty())
            {
                compilerFail ("KSchematicContainer::kpreCompileSchematic: Invalid Sequence!", "SCH0002", result, report);
                return false;
            }

            const auto place = schematic.KgetFeedbackLoopPlace();
            // A loop logs the same first line as the internal error and then a second one naming
            // the modules. The report gets the refusal text in place of an internal error code.
            KUtility::KwriteLog (K_LOG_ERROR, "KSchematicContainer::kpreCompileSchematic: Invalid Sequence!");
            KUtility::KwriteLogText (K_LOG_ERROR, "KSchematicContainer::kpreCompileSchematic: Modules feed each other in a loop: "
                                                      + KCompilableLoops::KdescribeLoops (loops, place).joinIntoString ("; ")
                                                      + ". Compile refused");
            report += KCompilableLoops::KgetCompileRefusal (loops, place);
            result = 2;
            return false;
        }

        compilerSetSystemIDs (schematic);

        const int family = schematic.KgetDSPType();
        const auto base = KSchematicImageGeneration::KgetFamilyLimits (family).bufferBase;
        // The cast cuts the result to 16 bits. With a next id of 200 and a base of 1 the count is
        // 200.
        const int audioBuffers = (juce::uint16) (run.nextAudio - base + 1);
        const int logicBuffers = (juce::uint16) (run.nextLogic - base + 1);
        schematic.KsetIOBufferCounts (audioBuffers, logicBuffers);
        schematic.KmarkResourceUsageOutOfDate();

        // The placement answers with its own report; the caller's report holds what the devices
        // checked before this one found, which the box of a refused save must still show.
        bool overflow = false;
        juce::String placement;
        schematic.kassignModulesToCores (audioBuffers, logicBuffers, run.sequence, &overflow, &placement);
        report += placement;

        // Works on the range from the first ids to the next free ones and fills the run's two
        // maps, which the image generators later read through pointers.
        run.interCore = KSchematicInterCore::KremapBuffers (run.sequence, schematic.KgetCoreCount(),
                                                           { firstAudio, firstLogic, run.nextAudio, run.nextLogic }, run.audioMap,
                                                           run.logicMap);
        // The per-core figures are read and written for at most kMaxFigureCores cores, so a larger
        // core count is cut down for these loops.
        const auto cores = (int) juce::jmin (schematic.KgetCoreCount(), (juce::uint32) KSchematicContainer::kMaxFigureCores);
        if (run.interCore.multiCore)
        {
            // The cost of moving buffers between cores is added in full to each core, not divided:
            // a transfer of 5 turns 40 and 60 into 45 and 65. It has to come before the maxima so
            // that the limit check sees it.
            const auto transfer = KSchematicInterCore::KgetTransferMIPSFigure (firstAudio, run.interCore.lastAudioBuffer, schematic.KgetMaxMIPS());
            for (int core = 0; core < cores; ++core)
                schematic.KsetMIPSUsage (core, schematic.KgetMIPSUsage (core) + transfer);
        }

        // Each figure is the worst over the cores, taken on its own, so the maxima may come from
        // different cores. Memory use of 10 and 50 on one core and 30 and 20 on another gives 30
        // and 50.
        double mipsMaximum = 0.0;
        KSchematicLimitCheck::MemoryMaxima memoryMaxima {};
        for (int core = 0; core < cores; ++core)
        {
            mipsMaximum = juce::jmax (mipsMaximum, schematic.KgetMIPSUsage (core));
            for (size_t kind = 0; kind < memoryMaxima.size(); ++kind)
                memoryMaxima[kind] = juce::jmax (memoryMaxima[kind], schematic.KgetMemoryUsage (core, (int) kind));
        }

        if (checkLimits && ! KSchematicLimitCheck::KcheckLimits (family, mipsMaximum, memoryMaxima, result, report))
            return false;

        // Tested only now, so that the usage figures are already stored and an exceeded limit is
        // reported first. The text about the placement is in the report by this point.
        if (overflow)
        {
            result = 2;
            return false;
        }

        // Resets the figure of an earlier compile; for a device that is not a KPembraBaseDevice it
        // stays at -1.
        schematic.KsetPhantomFigure (-1.0);
        if (auto* pembra = dynamic_cast<KPembraBaseDevice*> (&device))
        {
            const auto* named = dynamic_cast<KNamedComponent*> (pembra);
            const auto count = KSchematicPhantomCheck::KgetPhantomPowerCount (dynamic_cast<KCompilableComponent*> (schematic.KgetCPUComponent()));
            // The check may change result, yet the function still goes on to return true. A caller
            // therefore has to look at result even after success.
            schematic.KsetPhantomFigure (KSchematicPhantomCheck::KcheckPhantomPower (count, pembra->KgetMaxPhantomChannels(),
                                                                                      named != nullptr ? named->KgetName() : juce::String(), result));
        }

        return true;
    }

    // Keeps the order hardware, CPU, system, second system. Missing components are left out, so a
    // position in the list does not identify a component.
    juce::Array<KDSPCompilableComponent*> compilerSystemComponents (KSchematicContainer& schematic)
    {
        juce::Array<KDSPCompilableComponent*> components;
        for (auto* component : { schematic.KgetHardwareComponent(), schematic.KgetCPUComponent(), schematic.KgetSystemComponent(),
                                 schematic.KgetSecondSystemComponent() })
            if (auto* compilable = dynamic_cast<KDSPCompilableComponent*> (component))
                components.add (compilable);
        return components;
    }
}

// The images are generated one after another into the caller's objects, so after a false return
// some of them may already be filled and none should be used.
bool KSchematicCompiler::KcompileSchematic (KSchematicContainer& schematic, KBaseDevice* device, KDSPKelvanNetlist* netlist,
                                            KDSPKelvanPreset* preset, KDSPKelvan3rdPartyControlConfig* thirdParty, int& result,
                                            juce::String& report)
{
    // The device's counts size the allocators, so it is tested before anything is built.
    if (device == nullptr || netlist == nullptr || preset == nullptr || thirdParty == nullptr)
    {
        compilerFail ("KSchematicContainer::KcompileSchematic: Null device or netlist passed in. Abort!", "SCH0003", result, report);
        return false;
    }

    const int family = schematic.KgetDSPType();
    // Lives until the function returns, which keeps the allocators installed and the maps valid
    // while the images are generated.
    CompilerRun run (*device, family);
    schematic.KsetPhysicalIOCardBufferBase();

    // These two entries are made before the pre-compile, so the remapping already finds them in
    // the maps.
    if (family != 0)
        for (const juce::uint16 identity : { compilerPembraFirstBuffer, (juce::uint16) (compilerPembraFirstBuffer + 1) })
        {
            run.audioMap[identity] = identity;
            run.logicMap[identity] = identity;
        }

    if (! compilerPreCompile (schematic, *device, run, true, result, report))
        return false;

    KSchematicImageInputs inputs;
    inputs.family = family;
    inputs.coreCount = schematic.KgetCoreCount();
    inputs.samplingRate = (juce::uint8) schematic.KgetSamplingRate();
    inputs.systemComponents = compilerSystemComponents (schematic);
    inputs.sequence = run.sequence;
    // The generators get the modules in two orders: as sequenced, and by component ID.
    inputs.sortedModules = KSchematicSequencing::KsortByComponentID (run.sequence);
    inputs.nextAudioBuffer = run.nextAudio;
    inputs.nextLogicBuffer = run.nextLogic;
    inputs.lastAudioBuffer = run.interCore.lastAudioBuffer;
    inputs.lastLogicBuffer = run.interCore.lastLogicBuffer;
    inputs.multiCore = run.interCore.multiCore;
    inputs.audioRemap = &run.audioMap;
    inputs.logicRemap = &run.logicMap;

    // The first generator that fails stops the chain, and its result and report are what the
    // caller sees.
    if (! KSchematicImageGeneration::KgenerateSchematicNetlist (inputs, *netlist, result, report)
        || ! KSchematicImageGeneration::KgeneratePresetData (inputs, schematic.kgetPresetsInUse(), *preset, result, report)
        || ! KSchematicImageGeneration::KgenerateThirdPartyConfigData (inputs, *thirdParty, result, report))
        return false;

    netlist->KwriteCoreEndPositions();
    // Taken after the end positions are written; a change made to the netlist after this point
    // would not be reflected in the hash.
    netlist->KgenerateHash();

    if (KUtility::KgetSystemSettings().logDspDebug)
    {
        for (juce::uint32 core = 0; core < schematic.KgetCoreCount(); ++core)
            netlist->KwriteDebugFile (core);
        netlist->KdumpParamDebugFile();
    }

    return true;
}

// Runs the same preparation as a compile but without the limit check, so that a schematic that is
// too large still gets its figures. The outcome is stored in the schematic, which also gets new
// buffer counts and system ids.
bool KSchematicCompiler::KcalculateMemoryUsage (KSchematicContainer& schematic, KBaseDevice* device, int& result, juce::String& report)
{
    if (device == nullptr)
    {
        compilerFail ("KSchematicContainer::kpreCompileSchematic: Null device passed in. Abort!", "SCH0001", result, report);
        return false;
    }

    // The remap maps are dropped with the run, so the two fixed entries that KcompileSchematic
    // adds are not set up here.
    CompilerRun run (*device, schematic.KgetDSPType());
    return compilerPreCompile (schematic, *device, run, false, result, report);
}
