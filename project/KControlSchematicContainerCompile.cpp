#include "project/KControlSchematicContainer.h"

#include "compiler/KSchematicImageGeneration.h"
#include "ctl/KCTLCompilableComponent.h"
#include "ctl/KCTLIOModuleComponent.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KUniquePembraIOBufferID.h"
#include "foundation/KHashes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KXmlNames.h"
#include "project/KProjectXmlForms.h"

// The compile of the control schematic for the project controller: the blocks in execution
// order with their IO buffer numbers, the compiled document saved for the controller, and
// the controller netlist's parameter section.

namespace
{
    // The control schematic belongs to no device.
    constexpr juce::uint16 compileNoOwnerDevice = 65534;

    constexpr const char* compileDocumentFileName = "ControlSchematic.xml";

    constexpr int compileResultError = 2;
    constexpr int compileInternalErrorRow = 71;

    // The interface's name of the project controller, which runs the control schematic.
    constexpr int compileProjectControllerText = 720;

    juce::String compileInternalError (const char* code)
    {
        return KUtility::KgetLocalizedMessageText (compileInternalErrorRow) + code + "\n";
    }

    /** The buffer allocators of the controller family, numbered from 0, installed as the
        active allocators for the scope: every way out of a compile takes them away again. */
    class CompileScopedAllocators
    {
    public:
        CompileScopedAllocators() { KCompilableComponent::KsetIOBufferAllocators (&audio, &logic); }
        ~CompileScopedAllocators() { KCompilableComponent::KclearIOBufferAllocators(); }

    private:
        KUniquePembraAudioIOBufferID audio { 0 };
        KUniquePembraLogicIOBufferID logic { 0 };

        JUCE_DECLARE_NON_COPYABLE (CompileScopedAllocators)
    };

    /** The generic identifier of an IO block, or null. */
    KDSPGenericParameterID* compileGenericIdentifier (KCTLCompilableComponent* block)
    {
        auto* module = dynamic_cast<KCTLIOModuleComponent*> (block);
        return module != nullptr ? dynamic_cast<KDSPGenericParameterID*> (module->KgetParameterID()) : nullptr;
    }
}

//==============================================================================
void KControlSchematicContainer::KaddChild (KBaseObject* child)
{
    if (auto* block = dynamic_cast<KCTLCompilableComponent*> (child))
        block->KsetDSPType (1);

    // The page grows to take the new block in but never shrinks under the user's blocks; the
    // document's own fit adds the margins and keeps its minimum size.
    const int width = KgetContainerWidth();
    const int height = KgetContainerHeight();
    KDocumentContainer::KaddChild (child);
    KsetContainerSize (juce::jmax (width, KgetContainerWidth()), juce::jmax (height, KgetContainerHeight()));
}

juce::uint16 KControlSchematicContainer::KgetOwnerDeviceID()
{
    return compileNoOwnerDevice;
}

juce::Array<KCTLCompilableComponent*> KControlSchematicContainer::kgetBlocks() const
{
    juce::Array<KCTLCompilableComponent*> blocks;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* block = dynamic_cast<KCTLCompilableComponent*> (KgetChild (i)))
            blocks.add (block);

    return blocks;
}

std::vector<KCompilableLoops::KLoop> KControlSchematicContainer::KfindFeedbackLoops() const
{
    juce::Array<KCompilableComponent*> blocks;
    for (auto* block : kgetBlocks())
        blocks.add (block);
    return KCompilableLoops::KfindLoops (blocks);
}

juce::String KControlSchematicContainer::KgetFeedbackLoopPlace()
{
    return KUtility::KgetLocalizedText (compileProjectControllerText);
}

bool KControlSchematicContainer::KholdsChild (KBaseObject& child)
{
    // Only blocks are compiled, and a block without its definition is never counted by the
    // compile, whose sequence then refuses every save.
    const auto* block = dynamic_cast<KCTLCompilableComponent*> (&child);
    return block != nullptr && block->KgetDSPModuleDefinition() != nullptr;
}

//==============================================================================
void KControlSchematicContainer::KaddInstalledDriver (juce::uint32 protocol)
{
    installedDrivers.addIfNotAlreadyThere ((int) protocol);
}

void KControlSchematicContainer::KclearInstalledDrivers()
{
    installedDrivers.clear();
}

void KControlSchematicContainer::KupdateInstalledDrivers()
{
    juce::Array<juce::uint32> protocols;
    KcollectGenericProtocols (protocols);

    KclearInstalledDrivers();
    for (const auto protocol : protocols)
        KaddInstalledDriver (protocol);
}

void KControlSchematicContainer::KremapGenericProtocols (const std::map<juce::uint16, juce::uint32>& protocolsByPermID)
{
    for (auto* block : kgetBlocks())
        if (compileGenericIdentifier (block) != nullptr)
            block->KupdateGenericProtocolReference (protocolsByPermID);
}

void KControlSchematicContainer::KcollectGenericProtocols (juce::Array<juce::uint32>& protocols) const
{
    for (auto* block : kgetBlocks())
        if (const auto* generic = compileGenericIdentifier (block))
            protocols.addIfNotAlreadyThere (generic->KgetProtocol());
}

bool KControlSchematicContainer::KreGenerateCurrentValueList (juce::uint64 devicePhysicalID)
{
    for (auto* block : kgetBlocks())
        block->kreGenerateCurrentValueList (false, true, devicePhysicalID);

    return true;
}

//==============================================================================
bool KControlSchematicContainer::kpreCompileSchematic (juce::Array<KCTLCompilableComponent*>& sequence, juce::uint16& blockCount,
                                                       juce::uint16& pointTotal, juce::uint16& audioCounter,
                                                       juce::uint16& logicCounter, int& result, juce::String& report)
{
    const auto blocks = kgetBlocks();

    blockCount = 0;
    pointTotal = 0;
    for (auto* block : blocks)
        block->KcompileInitialization (blockCount, pointTotal);

    for (auto* block : blocks)
        if (block->KisSignalSource() || block->KhasNoActivePoint())
            block->KcalculateHopCount();

    // A block that only takes values out runs after every other. A feedback block is a source
    // as well and keeps its own hop count, unlike in the DSP compile.
    for (auto* block : blocks)
        if (block->KisSignalOutput() && ! block->KisSignalSource())
            block->KsetHopCount (blockCount);

    logicCounter = 0;
    int placed = 0;
    for (int hop = 1; hop <= (int) blockCount; ++hop)
        for (auto* block : blocks)
            block->KscheduleAtHop (hop, sequence, placed, audioCounter, logicCounter);

    // A block on a loop that runs through no feedback block never reaches its hop level; the
    // user mends such a loop once it is named.
    if (placed != (int) blockCount || sequence.size() != (int) blockCount)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlSchematicContainer::kpreCompileSchematic: Invalid Sequence!");
        KCompilableComponent::KclearIOBufferAllocators();
        const auto loops = KfindFeedbackLoops();
        if (! loops.empty())
            KUtility::KwriteLogText (K_LOG_ERROR, "KControlSchematicContainer::kpreCompileSchematic: Blocks feed each other in a loop: "
                                                      + KCompilableLoops::KdescribeLoops (loops, KgetFeedbackLoopPlace()).joinIntoString ("; ")
                                                      + ". Compile refused");
        report += loops.empty() ? compileInternalError ("CTL0002") : KCompilableLoops::KgetCompileRefusal (loops, KgetFeedbackLoopPlace());
        result = compileResultError;
        return false;
    }

    return true;
}

bool KControlSchematicContainer::KpreCompileCheck (int& result, juce::String& report)
{
    const CompileScopedAllocators allocators;

    juce::Array<KCTLCompilableComponent*> sequence;
    juce::uint16 blockCount = 0, pointTotal = 0, audioCounter = 0, logicCounter = 0;
    return kpreCompileSchematic (sequence, blockCount, pointTotal, audioCounter, logicCounter, result, report);
}

bool KControlSchematicContainer::KcompileControlSchematic (const juce::String& path,
                                                           const std::map<juce::uint16, juce::uint64>& deviceIDsByPermID,
                                                           const std::map<juce::uint16, const KDeviceGenericParameterID*>& recordsByPermID,
                                                           juce::String& md5Text, int& result, juce::String& report)
{
    const CompileScopedAllocators allocators;
    md5Text = {};

    juce::Array<KCTLCompilableComponent*> sequence;
    juce::uint16 blockCount = 0, pointTotal = 0, audioCounter = 0, logicCounter = 0;
    if (! kpreCompileSchematic (sequence, blockCount, pointTotal, audioCounter, logicCounter, result, report))
        return false;

    // The IO blocks address their parameters on the devices the project is mapped to.
    for (auto* block : sequence)
        if (auto* module = dynamic_cast<KCTLIOModuleComponent*> (block); module != nullptr && module->KhasParameterID())
            module->KremapParameterDevice (deviceIDsByPermID, recordsByPermID);

    juce::uint16 nextID = 0;
    for (auto* block : sequence)
        block->KassignDynamicIDAndBuffers (nextID);

    maximumIOBuffer = logicCounter;
    KupdateInstalledDrivers();

    if (! KsaveControlSchematicXML (path, md5Text))
    {
        // The save logs which step failed; the caller must still see a failed compile.
        result = compileResultError;
        return false;
    }

    return true;
}

//==============================================================================
bool KControlSchematicContainer::KsaveControlSchematicXML (const juce::String& path, juce::String& md5Text)
{
    if (! juce::File::isAbsolutePath (path))
    {
        md5Text = {};
        KUtility::KwriteLog (K_LOG_ERROR, "KControlSchematicContainer::KsaveControlSchematicXML: Error creating temp file");
        return false;
    }

    return KsaveControlSchematicXML (juce::File (path), md5Text, true);
}

bool KControlSchematicContainer::KsaveControlSchematicXML (const juce::File& target, juce::String& md5Text, bool option)
{
    md5Text = {};

    const auto writeSchematic = [this, option] (juce::OutputStream& stream) { return KsaveXML (stream, option ? 1 : 0, 0, 0); };

    const auto result = KUtility::KsaveEnvelopedXMLFile (target, compileDocumentFileName, K_XML_TYPE_SCHEMATIC, writeSchematic);
    if (result != K_SAVE_OK)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, KProjectXml::KgetSchematicSaveFailure ("KControlSchematicContainer::KsaveControlSchematicXML: ", result));
        return false;
    }

    KsetModified (false);
    md5Text = KUtility::KgetFileMD5Text (target);
    return true;
}

//==============================================================================
bool KControlSchematicContainer::KgenerateNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount, KDSPKelvanNetlist* netlist,
                                                        int& result, juce::String& report)
{
    for (auto* block : kgetBlocks())
    {
        if (block->KwriteNetlistParam (parameterCount, meterCount, netlist))
            continue;

        KSchematicImageGeneration::KreportParameterFailure ("KControlSchematicContainer::KgenerateNetlistParam", parameterCount, meterCount,
                                                            KCTLCompilableComponent::kMaxNetlistParameters,
                                                            KCTLCompilableComponent::kMaxPolledParameters, "SCH0006", result, report);
        return false;
    }

    return true;
}
