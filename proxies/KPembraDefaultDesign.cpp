#include "proxies/KPembraDefaultDesign.h"

#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "foundation/KResources.h"
#include "services/KPembraService.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace
{
    /** The images built so far, by resources and core count, while some unit holds them. */
    struct DefaultDesignShelf
    {
        std::mutex mutex;
        std::map<std::string, std::weak_ptr<const void>> built;
    };

    DefaultDesignShelf& defaultDesignShelf()
    {
        static DefaultDesignShelf shelf;
        return shelf;
    }
}

KPembraDefaultDesign::KPembraDefaultDesign() : images (std::make_shared<const Images>())
{
}

std::shared_ptr<const KPembraDefaultDesign::Images> KPembraDefaultDesign::kbuildImages (juce::uint64 deviceID, int cores,
                                                                                      const char* netlistResource,
                                                                                      const char* schematicResource)
{
    int netlistBytes = 0, schematicBytes = 0;
    const char* netlistData = KUtility::KgetNamedResource (netlistResource, netlistBytes);
    const char* schematicData = KUtility::KgetNamedResource (schematicResource, schematicBytes);
    if (netlistData == nullptr || schematicData == nullptr)
        return nullptr;

    auto made = std::make_shared<Images>();
    made->netlist.KinitializeNetlistHeader (deviceID, (juce::uint32) cores);
    if (! made->netlist.KloadFromMemoryBuffer (netlistData, netlistBytes))
        return nullptr;
    made->netlist.KgenerateHash();

    auto* bytes = made->schematic.KallocateDataBuffer ((juce::uint32) schematicBytes);
    if (bytes == nullptr)
        return nullptr;
    std::memcpy (bytes, schematicData, (size_t) schematicBytes);
    made->schematic.KgenerateHash();

    juce::uint32 used = 0;
    made->netlist.KgetFilledNetlistBuffer (used);
    made->netlistSize = used;
    made->schematicSize = made->schematic.KgetDataSize();
    made->netlistHash = made->netlist.KgetHash();
    made->schematicHash = made->schematic.KgetHash();
    return made;
}

bool KPembraDefaultDesign::Kbuild (juce::uint64 deviceID, const KPembraDeviceDefinition* definition, const char* netlistResource,
                                   const char* schematicResource)
{
    images = std::make_shared<const Images>();

    const auto* processor = definition != nullptr ? definition->KgetProcessor() : nullptr;
    const int cores = juce::jmax (1, processor != nullptr ? processor->KgetNumberOfDSPCores() : 1);
    if (netlistResource == nullptr || schematicResource == nullptr)
        return false;

    // Only the resources and the core count shape the images: the unit's ID is asked of a
    // netlist before it loads, not written into the image.
    const std::string key = std::string (netlistResource) + '\n' + schematicResource + '\n' + std::to_string (cores);
    auto& shelf = defaultDesignShelf();
    const std::lock_guard<std::mutex> guard (shelf.mutex);
    if (auto held = std::static_pointer_cast<const Images> (shelf.built[key].lock()))
    {
        images = std::move (held);
        return true;
    }

    auto made = kbuildImages (deviceID, cores, netlistResource, schematicResource);
    if (made == nullptr)
        return false;
    shelf.built[key] = made;
    images = std::move (made);
    return true;
}

bool KPembraDefaultDesign::KsendTo (KPembraDeviceID& record, bool withSchematicBody) const
{
    auto& service = KPembraService::KgetInstance();
    const juce::String blankHash = juce::String::repeatedString (" ", 32);
    juce::uint32 used = 0;
    const auto* data = images->netlist.KgetFilledNetlistBuffer (used);

    return service.KsendTCPStringCommand (&record, KPembraMessage::kCommandRun, "/Dev/NetlistInit", "1")
        && service.KsendDeviceMultiSegmentCommand (&record, {}, blankHash, 0, blankHash, 0)
        && service.KuploadDeviceNetlist (&record, data, (int) used)
        && (! withSchematicBody || service.KuploadDeviceSchematic (&record, images->schematic.KgetDataBuffer(), (int) images->schematicSize))
        && service.KsendDeviceMultiSegmentCommand (&record, {}, images->netlistHash, images->netlistSize, images->schematicHash, images->schematicSize);
}

bool KPembraDefaultDesign::KisRunBy (juce::uint32 size, const juce::String& hash) const
{
    return images->netlistHash.isNotEmpty() && size == images->netlistSize && hash == images->netlistHash;
}
