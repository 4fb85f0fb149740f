/*
 * Gives a DSP module its core number, its resource figures and its part in a compile.
 * KcompileInitialization counts the module and its point words and prepares its points,
 * KaddToCoreCounts books the same figures under its core, KsequenceAtHopCount places it in the
 * processing sequence, and the two remap methods assign new numbers to its output buffers. The
 * counters, the sequence and the maps belong to the caller and run on from one module to the next.
 * The core and the MIPS and memory figures are also saved, loaded, cloned and listed as
 * properties.
 */
#include "compiler/modules/KDSPCompilableComponent.h"

#include "foundation/KCheckedAttributes.h"

#include "compiler/modules/KDSPModuleXmlNames.h"
#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/io/KCompilableIO.h"
#include "model/io/KIOPointTypes.h"
#include "model/KObjectPropertyList.h"

namespace
{
    constexpr int dspCompilablePropertyCore = 60;
    constexpr int dspCompilablePropertyMIPS = 61;
    // Memory figure i is listed under 62 + i, so the IDs from 62 upwards are taken for as many
    // figures as there are.
    constexpr int dspCompilablePropertyFirstMemory = 62;

    juce::String dspCompilableDoubleText (double value)
    {
        return KUtility::KconvertVarToText (value, K_VALUE_TYPE_DOUBLE);
    }

    /** Prepares the compile of every point of one array; false at the first that fails. */
    bool dspCompilablePreparePoints (const KDSPCompilableComponent& module, bool inputs)
    {
        const int count = inputs ? module.KgetNumInputIO() : module.KgetNumOutputIO();
        for (int i = 0; i < count; ++i)
        {
            // A point that is null or not compilable is passed over and does not fail the module.
            auto* point = dynamic_cast<KCompilableIO*> (inputs ? module.KgetInputPoint (i) : module.KgetOutputPoint (i));
            if (point != nullptr && ! point->KcompileInitialization())
                return false;
        }

        return true;
    }
}

KDSPCompilableComponent::KDSPCompilableComponent() = default;
KDSPCompilableComponent::~KDSPCompilableComponent() = default;

//==============================================================================
void KDSPCompilableComponent::KobjectInitialize()
{
    core = 0;
    kclearResourceFigures();
    // The two channel limits are neither saved nor cloned here; they hold 0 until
    // KsetHardwareChannelLimits sets them.
    hardwareMicPreChannels = 0;
    hardwareLogicOutChannels = 0;
    KDSPModuleComponent::KobjectInitialize();
}

void KDSPCompilableComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    KDSPModuleComponent::KobjectClone (clone, deep);
    // A null target or the module itself ends quietly here; only an object of another type gets
    // the error line below.
    if (clone == nullptr || clone == this)
        return;

    auto* target = dynamic_cast<KDSPCompilableComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KobjectClone: Invalid object type!");
        return;
    }

    // Only the core and the figures that are also saved are copied here; the resource counters and
    // the base MIPS figure are not.
    target->core = core;
    target->mips = mips;
    target->memory = memory;
}

bool KDSPCompilableComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KDSPModuleComponent::KloadXMLAttribute (element))
        return false;

    core = KUtility::KreadIntAttribute<juce::uint32> (element, KDSPModuleXml::CORE, 0);
    mips = element.getDoubleAttribute (KDSPModuleXml::MIPS, 0.0);

    // Cleared first, so that figures missing from the text read as 0 and not as values from an
    // earlier load. Surplus figures in the text are ignored.
    memory = {};
    auto figures = juce::StringArray::fromTokens (element.getStringAttribute (KDSPModuleXml::MEMORY), " \t\r\n", "");
    // The saved text ends in a blank, which leaves an empty token at the end. An empty token
    // between two figures would be read as 0 and shift the later ones by a place.
    figures.removeEmptyStrings();
    for (int i = 0; i < juce::jmin (figures.size(), kNumMemoryFigures); ++i)
        memory[(size_t) i] = figures[i].getDoubleValue();

    return true;
}

bool KDSPCompilableComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // Every figure is followed by a blank, the last one too; KloadXMLAttribute copes with that.
    juce::String memoryText;
    for (auto figure : memory)
        memoryText << dspCompilableDoubleText (figure) << ' ';

    return KDSPModuleComponent::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KDSPModuleXml::CORE, juce::String (core))
        && kwriteAttribute (stream, KDSPModuleXml::MIPS, dspCompilableDoubleText (mips))
        && kwriteAttribute (stream, KDSPModuleXml::MEMORY, memoryText);
}

bool KDSPCompilableComponent::KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2)
{
    if (! KDSPModuleComponent::KgetPropertyData (list, allowed1, allowed2))
        return false;

    // Listed counting from 1, so core 0 appears as 1. The cast comes before the addition, which
    // keeps the largest core number from wrapping to 0.
    list.KsetProperty (dspCompilablePropertyCore, true, (juce::int64) core + 1);
    list.KsetProperty (dspCompilablePropertyMIPS, true, mips);
    for (int i = 0; i < kNumMemoryFigures; ++i)
        list.KsetProperty (dspCompilablePropertyFirstMemory + i, true, memory[(size_t) i]);

    return true;
}

bool KDSPCompilableComponent::KreConstructIOPointsFromDefinition()
{
    if (! KDSPModuleComponent::KreConstructIOPointsFromDefinition())
        return false;

    // Sent only once the points have been rebuilt; a failed rebuild returns above without it.
    knotifyModuleChanged();
    return true;
}

bool KDSPCompilableComponent::KisSignalSource()
{
    // A module without a definition counts as no source, and in KisSignalOutput as no output.
    const auto* definition = KgetDSPModuleDefinition();
    return definition != nullptr && definition->KisSignalSource();
}

bool KDSPCompilableComponent::KisSignalOutput()
{
    const auto* definition = KgetDSPModuleDefinition();
    return definition != nullptr && definition->KisSignalOutput();
}

int KDSPCompilableComponent::KgetDSPCore()
{
    return (int) core;
}

//==============================================================================
bool KDSPCompilableComponent::KcompileInitialization (juce::uint16& moduleCount, juce::uint16& pointWords)
{
    // Checked before the counters are touched, so a module without a definition adds nothing to
    // the totals.
    if (KgetDSPModuleDefinition() == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KcompileInitialization: Connot obtain module definition!");
        return false;
    }

    // The counters are raised before the points are prepared, so a module whose points fail has
    // already been counted when false is returned.
    ++moduleCount;
    pointWords = (juce::uint16) (pointWords + KgetPointWordCount());

    KresetCompileState();
    // Drops the figures of an earlier compile or of the loaded file, so that this compile starts
    // from 0.
    kclearResourceFigures();

    if (KgetNumInputIO() > 0)
    {
        // A mismatch is logged and does not stop the compile; the preparation goes by
        // KgetNumInputIO, not by the array's size.
        if (kgetInputArray().size() != KgetNumInputIO())
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KcompileInitialization: Input point array size invalid");

        if (! dspCompilablePreparePoints (*this, true))
            return false;
    }

    if (KgetNumOutputIO() > 0)
    {
        if (kgetOutputArray().size() != KgetNumOutputIO())
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KcompileInitialization: Output point array size invalid");

        if (! dspCompilablePreparePoints (*this, false))
            return false;
    }

    return true;
}

// The core is an index from 0: with four cores, 0 to 3 are counted and 4 is refused, leaving both
// arrays unchanged.
bool KDSPCompilableComponent::KaddToCoreCounts (KDSPCoreCounts& modulesPerCore, KDSPCoreCounts& pointWordsPerCore)
{
    // A core from a damaged file would count past the netlist's cores.
    if (core >= modulesPerCore.size())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPCompilableComponent::KaddToCoreCounts: Invalid core number:" + juce::String (core));
        return false;
    }

    ++modulesPerCore[core];
    pointWordsPerCore[core] = (juce::uint16) (pointWordsPerCore[core] + KgetPointWordCount());
    return true;
}

// The module joins only when the hop passed in is its own, so the sequence follows the order of
// the hops asked for and, within one hop, the order of the calls. Asking twice for the same hop
// would add the module twice.
void KDSPCompilableComponent::KsequenceAtHopCount (int hop, juce::Array<KDSPCompilableComponent*>& sequence, juce::uint32& sequenced,
                                                   juce::uint16& nextAudioBuffer, juce::uint16& nextLogicBuffer)
{
    if (hop != KgetHopCount())
        return;

    ++sequenced;
    KsetReadyForIOBufferAssignment (true);
    sequence.add (this);
    KassignIOBuffer (hop, nextAudioBuffer, nextLogicBuffer);
}

void KDSPCompilableComponent::KreMapInterCoreIOBuffers (KIOBufferRemap& audioMap, juce::uint16& nextAudioBuffer,
                                                        KIOBufferRemap& logicMap, juce::uint16& nextLogicBuffer)
{
    kremapOutputs (true, audioMap, nextAudioBuffer, logicMap, nextLogicBuffer);
}

void KDSPCompilableComponent::KreMapOutputIOBuffers (KIOBufferRemap& audioMap, juce::uint16& nextAudioBuffer,
                                                     KIOBufferRemap& logicMap, juce::uint16& nextLogicBuffer)
{
    kremapOutputs (false, audioMap, nextAudioBuffer, logicMap, nextLogicBuffer);
}

// Only fills the maps and advances the counters; the points keep their present buffer numbers
// here. If the inter-core pass runs first on the same maps, buffers that cross cores get the lower
// numbers, and the pass over all outputs leaves those entries as they are.
void KDSPCompilableComponent::kremapOutputs (bool crossCoreOnly, KIOBufferRemap& audioMap, juce::uint16& nextAudioBuffer,
                                             KIOBufferRemap& logicMap, juce::uint16& nextLogicBuffer)
{
    for (int i = 0; i < KgetNumOutputIO(); ++i)
    {
        auto* point = dynamic_cast<KCompilableIO*> (KgetOutputPoint (i));
        // An output without a connection gets no entry, so it uses up no new number.
        if (point == nullptr || ! point->KisConnected())
            continue;

        if (crossCoreOnly && ! point->KisConnectedToDifferentCore ((int) core))
            continue;

        const int type = point->KgetPointInfo().pointType;
        const bool audio = type == K_IO_LOCAL_AUDIO;
        if (! audio && type != K_IO_LOCAL_LOGIC && type != K_IO_LOCAL_CONTROL)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KreMapInterCoreIOBuffers: Invalid point type!");
            continue;
        }

        // Logic and control points share one map and one counter; audio has its own. With the next
        // number at 1, audio outputs on buffers 7, 9 and 7 give 7 the number 1 and 9 the number 2,
        // and the next number ends at 3.
        auto& map = audio ? audioMap : logicMap;
        auto& next = audio ? nextAudioBuffer : nextLogicBuffer;

        // Several outputs may share one buffer: it keeps its first new number.
        if (map.emplace (point->KgetIOBuffer(), next).second)
            ++next;
    }
}

//==============================================================================
void KDSPCompilableComponent::KsetHardwareChannelLimits (juce::uint16 micPreChannels, juce::uint16 logicOutChannels) noexcept
{
    hardwareMicPreChannels = micPreChannels;
    hardwareLogicOutChannels = logicOutChannels;
}

// A side without points counts as many words as the other side, and one word is added per module.
// Two inputs and three outputs give 2 + 3 + 1 = 6, no inputs and four outputs give 4 + 4 + 1 = 9,
// and a module without points gives 1.
int KDSPCompilableComponent::KgetPointWordCount() const
{
    const int inputs = KgetNumInputIO();
    const int outputs = KgetNumOutputIO();
    return (inputs > 0 ? inputs : outputs) + (outputs > 0 ? outputs : inputs) + 1;
}

// Leaves the core alone, because KcompileInitialization calls this too and KaddToCoreCounts and
// the remapping still need the module's core.
void KDSPCompilableComponent::kclearResourceFigures() noexcept
{
    resourceCounters = {};
    baseMIPSFigure = 0;
    mips = 0.0;
    memory = {};
}
