/*
 * Each library creates a record of its own class and passes it to the base's standard load. The
 * model library adds a second index by boot ID, made of plain pointers to records that the base
 * owns; it is therefore filled only after a load has succeeded and emptied before the base deletes
 * the records.
 */
#include "definitions/KHardwareDefinitionLibraries.h"

#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KIOBoardDefinition.h"
#include "foundation/KLogger.h"

KDeviceModelDefinitionLibrary::KDeviceModelDefinitionLibrary() = default;

KDeviceModelDefinitionLibrary::~KDeviceModelDefinitionLibrary()
{
    // The boot-ID map points into the base's records, which the base destructor deletes.
    bootMap.clear();
}

void KDeviceModelDefinitionLibrary::kclearDefinitions()
{
    bootMap.clear();
    KObjectDefinitionLibrary::kclearDefinitions();
}

bool KDeviceModelDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    auto model = std::make_unique<KDeviceModelDefinition>();
    // The plain pointer is needed because model is moved away in the next call; it is used only
    // after that call has reported success.
    auto* loaded = model.get();

    if (! kloadStandardDefinition (std::move (model), element, "KDeviceModelDefinitionLibrary"))
        return false;

    // The narrowing gives the same key as the lookup's 16-bit argument: a boot ID of 65535 is
    // stored under -1, where a lookup with -1 finds it.
    const auto key = (int) (juce::int16) loaded->KgetBootID();
    if (bootMap.contains (key))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDeviceModelDefinitionLibrary::kloadComponentDefinition: try to add in duplicate boot ID="
                                                  + juce::String (loaded->KgetBootID()));
        return true;
    }

    bootMap.set (key, loaded);
    return true;
}

KDeviceModelDefinition* KDeviceModelDefinitionLibrary::KgetDefinitionByBootID (juce::int16 bootID) const
{
    // For a key it does not hold, the map returns a default value, here a null pointer, and adds
    // no entry.
    return bootMap[(int) bootID];
}

KDeviceProcessorDefinitionLibrary::KDeviceProcessorDefinitionLibrary() = default;
KDeviceProcessorDefinitionLibrary::~KDeviceProcessorDefinitionLibrary() = default;

bool KDeviceProcessorDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KDeviceProcessorDefinition>(), element, "KDeviceProcessorDefinitionLibrary");
}

KIOBoardDefinitionLibrary::KIOBoardDefinitionLibrary() = default;
KIOBoardDefinitionLibrary::~KIOBoardDefinitionLibrary() = default;

bool KIOBoardDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KIOBoardDefinition>(), element, "KIOBoardDefinitionLibrary");
}
