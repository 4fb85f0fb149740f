#include "proxies/KPembraDefaultDesign.h"

#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "foundation/KResources.h"
#include "services/KPembraService.h"

#include <cstring>

bool KPembraDefaultDesign::Kbuild (juce::uint64 deviceID, const KPembraDeviceDefinition* definition, const char* netlistResource,
                                   const char* schematicResource)
{
    netlistHash = {};
    schematicHash = {};
    netlistSize = 0;
    schematicSize = 0;

    int netlistBytes = 0, schematicBytes = 0;
    const char* netlistData = KUtility::KgetNamedResource (netlistResource, netlistBytes);
    const char* schematicData = KUtility::KgetNamedResource (schematicResource, schematicBytes);

    const auto* processor = definition != nullptr ? definition->KgetProcessor() : nullptr;
    const int cores = processor != nullptr ? processor->KgetNumberOfDSPCores() : 1;
    netlist.KinitializeNetlistHeader (deviceID, (juce::uint32) juce::jmax (1, cores));
    if (netlistData == nullptr || schematicData == nullptr || ! netlist.KloadFromMemoryBuffer (netlistData, netlistBytes))
        return false;
    netlist.KgenerateHash();

    auto* bytes = schematic.KallocateDataBuffer ((juce::uint32) schematicBytes);
    if (bytes == nullptr)
        return false;
    std::memcpy (bytes, schematicData, (size_t) schematicBytes);
    schematic.KgenerateHash();

    juce::uint32 used = 0;
    netlist.KgetFilledNetlistBuffer (used);
    netlistSize = used;
    schematicSize = schematic.KgetDataSize();
    netlistHash = netlist.KgetHash();
    schematicHash = schematic.KgetHash();
    return true;
}

bool KPembraDefaultDesign::KsendTo (KPembraDeviceID& record, bool withSchematicBody) const
{
    auto& service = KPembraService::KgetInstance();
    const juce::String blankHash = juce::String::repeatedString (" ", 32);
    juce::uint32 used = 0;
    const auto* data = netlist.KgetFilledNetlistBuffer (used);

    return service.KsendTCPStringCommand (&record, KPembraMessage::kCommandRun, "/Dev/NetlistInit", "1")
        && service.KsendDeviceMultiSegmentCommand (&record, {}, blankHash, 0, blankHash, 0)
        && service.KuploadDeviceNetlist (&record, data, (int) used)
        && (! withSchematicBody || service.KuploadDeviceSchematic (&record, schematic.KgetDataBuffer(), (int) schematicSize))
        && service.KsendDeviceMultiSegmentCommand (&record, {}, netlistHash, netlistSize, schematicHash, schematicSize);
}

bool KPembraDefaultDesign::KisRunBy (juce::uint32 size, const juce::String& hash) const
{
    return netlistHash.isNotEmpty() && size == netlistSize && hash == netlistHash;
}
