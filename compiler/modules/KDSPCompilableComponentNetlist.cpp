#include "compiler/modules/KDSPCompilableComponent.h"

#include "compiler/modules/KDSPPhysicalIO.h"
#include "definitions/KDSPModuleDefinition.h"
#include "dsp/KUniqueAudioIOBufferID.h"
#include "dsp/KUniqueLogicIOBufferID.h"
#include "foundation/KLogger.h"
#include "model/io/KCompilableIO.h"
#include "model/io/KCompilableLink.h"
#include "model/io/KIOPointTypes.h"

// The module record of the netlist. Every word is big-endian and written by the netlist's word
// writer into the area of the module's core; a word that does not fit is dropped there, and
// the netlist generation judges the position the record ends at.

namespace
{
    constexpr juce::uint16 moduleRecordLogicFlag = 0x8000;
    constexpr juce::uint16 moduleRecordNoCardBuffer = 0xffff;
    constexpr int moduleRecordFirstRenumberedBuffer = 4096;

    // Channel words of the IO-unit network IO modules: their channels sit behind the network
    // card's buffer bases.
    constexpr int moduleRecordNetworkChannelBase = 64;
    constexpr int moduleRecordNetworkControlChannelBase = 320;

    // The point types that carry buffers in a module record, in record order.
    constexpr int moduleRecordPointTypes[] = { K_IO_LOCAL_AUDIO, K_IO_LOCAL_LOGIC, K_IO_LOCAL_CONTROL };

    // Groups of a module definition's points: the module's own, those repeated per input and
    // per output, and a last group of its own.
    enum ModuleRecordGroup
    {
        moduleRecordComponentGroup = 0,
        moduleRecordPerInputGroup = 1,
        moduleRecordPerOutputGroup = 2,
        moduleRecordNumGroups = 4
    };

    bool moduleRecordIsLogicType (int pointType)
    {
        return pointType != K_IO_LOCAL_AUDIO;
    }
}

/** The state of one module record while it is written. */
struct KDSPCompilableComponent::RecordWriter
{
    KDSPCompilableComponent& module;
    const KDSPModuleDefinition& definition;
    KDSPKelvanNetlist& netlist;
    bool renumber;
    const KIOBufferRemap& audioMap;
    const KIOBufferRemap& logicMap;
    bool& noBufferNumberWritten;
    int nextInput = 0;
    int nextOutput = 0;

    void word (juce::uint16 value)
    {
        netlist.KwriteBinaryDataArray (module.core, value);
    }

    void bufferWord (const KCompilableIO& point, int pointType)
    {
        const auto buffer = point.KgetIOBuffer();
        if (buffer == kNoIOBufferID)
            noBufferNumberWritten = true;

        const bool logic = moduleRecordIsLogicType (pointType);
        juce::uint16 value = buffer;

        if (renumber && buffer >= moduleRecordFirstRenumberedBuffer)
        {
            const auto& map = logic ? logicMap : audioMap;
            const auto found = map.find (buffer);
            value = found != map.end() ? found->second : 0;
        }

        word (logic ? (juce::uint16) (value | moduleRecordLogicFlag) : value);
    }

    /** The device channel paired with the signal of channel i; nothing for a module of an
        unknown family. */
    void channelWord (int pointType, int channel, int pointIndex, bool inputForm)
    {
        const int family = module.KgetDSPType();
        if (family != K_FAMILY_CALVORIA && family != K_FAMILY_PEMBRA)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KDSPCompilableComponent::KwriteNetlistData: Invalid DSP device Type:" + juce::String (family));
            return;
        }

        if (definition.KisOrvoNetworkIO())
        {
            const int base = pointType == K_IO_LOCAL_CONTROL ? moduleRecordNetworkControlChannelBase : moduleRecordNetworkChannelBase;
            word ((juce::uint16) (channel + base));
            return;
        }

        const bool logic = moduleRecordIsLogicType (pointType);
        const auto number = family == K_FAMILY_CALVORIA ? kdeviceChannel (logic, inputForm) : kcardChannel (logic, pointIndex, inputForm);
        if (number == kNoIOBufferID)
            noBufferNumberWritten = true;

        word (logic ? (juce::uint16) (number | moduleRecordLogicFlag) : number);
    }

    /** Calvoria: the device's next channel of the kind. An input point's signal comes from the
        schematic and goes out of the device, so it takes an output channel, and the other way
        round. */
    juce::uint16 kdeviceChannel (bool logic, bool inputForm) const
    {
        if (logic)
        {
            if (gActiveLogicIOBufferID == nullptr)
                return knoAllocator();

            return inputForm ? gActiveLogicIOBufferID->KgetNextLogicOutputID() : gActiveLogicIOBufferID->KgetNextLogicInputID();
        }

        if (gActiveAudioIOBufferID == nullptr)
            return knoAllocator();

        if (definition.KisNetworkIO())
            return inputForm ? gActiveAudioIOBufferID->KgetNextNetworkOutputID() : gActiveAudioIOBufferID->KgetNextNetworkInputID();

        return inputForm ? gActiveAudioIOBufferID->KgetNextAnalogOutputID() : gActiveAudioIOBufferID->KgetNextAnalogInputID();
    }

    /** Pembra: the buffer of the card point the partner point is linked to, else the empty
        buffer on the partner's side. */
    juce::uint16 kcardChannel (bool logic, int pointIndex, bool inputForm) const
    {
        const auto card = module.kgetPairedCardBuffer (pointIndex, inputForm);
        if (card != moduleRecordNoCardBuffer)
            return card;

        if (logic ? gActiveLogicIOBufferID == nullptr : gActiveAudioIOBufferID == nullptr)
            return knoAllocator();

        if (logic)
            return inputForm ? gActiveLogicIOBufferID->KgetSecondReservedIOBufferID() : gActiveLogicIOBufferID->KgetFirstReservedIOBufferID();

        return inputForm ? gActiveAudioIOBufferID->KgetSecondReservedIOBufferID() : gActiveAudioIOBufferID->KgetFirstReservedIOBufferID();
    }

    static juce::uint16 knoAllocator()
    {
        jassertfalse; // records are written only while a compile has set its allocators
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KwriteNetlistData: No active allocator");
        return kNoIOBufferID;
    }

    /** The points of one group and channel: for each record type the definition's count of
        points, taken in turn from the module's inputs or outputs. */
    void points (int group, int channel, bool inputs)
    {
        const bool paired = group == moduleRecordPerInputGroup && definition.KisPhysicalIO();

        for (const int type : moduleRecordPointTypes)
        {
            if (! definition.KisTypeUsed (type))
                continue;

            const int count = definition.KgetIOObjectID (group, type, inputs ? K_IO_INPUT : K_IO_OUTPUT);
            for (int k = 0; k < count; ++k)
            {
                // The running index moves on even past a point that does not fit.
                const int index = inputs ? nextInput++ : nextOutput++;
                auto* point = dynamic_cast<KCompilableIO*> (inputs ? module.KgetInputPoint (index) : module.KgetOutputPoint (index));

                if (point == nullptr || point->KgetPointInfo().pointType != type)
                {
                    KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KDSPCompilableComponent::KwriteNetlistData: unmatch ")
                                                              + (inputs ? "Input" : "Output") + " point type:" + juce::String (type));
                    continue;
                }

                if (paired && ! inputs)
                    channelWord (type, channel, index, false);

                bufferWord (*point, type);

                if (paired && inputs)
                    channelWord (type, channel, index, true);
            }
        }
    }

    void write()
    {
        const int inputs = module.KgetNumInputIO();
        const int outputs = module.KgetNumOutputIO();
        const bool physical = definition.KisPhysicalIO();

        // An input module's device inputs are its outputs in the schematic, and the other way
        // round for an output module: the record counts them on the device's side.
        word ((juce::uint16) definition.KgetID());
        word ((juce::uint16) (physical && definition.KisSignalSource() ? outputs : inputs));
        word ((juce::uint16) (physical && definition.KisSignalOutput() ? inputs : outputs));
        word ((juce::uint16) module.KgetBandCount());

        for (int group = moduleRecordComponentGroup; group < moduleRecordNumGroups; ++group)
        {
            const int repeats = group == moduleRecordPerInputGroup ? module.KgetNumInputs()
                              : (group == moduleRecordPerOutputGroup ? module.KgetNumOutputs() : 1);

            if (repeats < 1 || ! definition.KisGroupUsed (group))
                continue;

            for (int channel = 0; channel < repeats; ++channel)
            {
                points (group, channel, true);
                points (group, channel, false);
            }
        }

        if (netlist.KgetNetlistPos (module.core) % 4 != 0)
            word (0);
    }
};

juce::uint16 KDSPCompilableComponent::KwriteNetlistData (KDSPKelvanNetlist* netlist, bool renumber, const KIOBufferRemap& audioMap,
                                                         const KIOBufferRemap& logicMap, bool& noBufferNumberWritten)
{
    if (netlist == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KwriteNetlistData: null netlist parameter");
        return 0;
    }

    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KwriteNetlistData: Connot obtain module definition!");
        return 0;
    }

    RecordWriter writer { *this, *definition, *netlist, renumber, audioMap, logicMap, noBufferNumberWritten };
    writer.write();
    return netlist->KgetNetlistPos (core);
}

juce::uint16 KDSPCompilableComponent::kgetPairedCardBuffer (int pointIndex, bool inputForm) const
{
    // An input channel's partner is the physical output of the same index, which feeds a card
    // input point; an output channel's partner is the physical input fed by a card output.
    // A partner that is missing, unconnected or no physical point names no card channel.
    const auto* partner = dynamic_cast<const KDSPPhysicalIO*> (inputForm ? KgetOutputPoint (pointIndex) : KgetInputPoint (pointIndex));
    if (partner == nullptr || ! partner->KisConnected())
        return moduleRecordNoCardBuffer;

    if (inputForm)
    {
        if (partner->KgetBehaviour() != K_IO_OUTPUT || partner->KgetOutputLinks().isEmpty())
            return moduleRecordNoCardBuffer;

        const auto* link = dynamic_cast<const KCompilableLink*> (partner->KgetOutputLinks().getFirst());
        return link != nullptr ? link->KgetDestinationPhysicalIOBuffer() : moduleRecordNoCardBuffer;
    }

    if (partner->KgetBehaviour() != K_IO_INPUT)
        return moduleRecordNoCardBuffer;

    const auto* link = dynamic_cast<const KCompilableLink*> (partner->KgetInputLink());
    return link != nullptr ? link->KgetSourcePhysicalIOBuffer() : moduleRecordNoCardBuffer;
}
