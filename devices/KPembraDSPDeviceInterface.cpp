// The DSP device answers of a first-family processor: presets, 3rd-party control entries,
// module lookups and the export and import of its design.

#include "devices/KPembraDSPDevice.h"

#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KPembraControlDevice.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KXmlEnvelope.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KPembraDSPDeviceProxy.h"

namespace
{
    constexpr int pembraDesignSchematicObjectID = 130005;
    constexpr int pembraDesignControlDeviceObjectID = 701012;
    constexpr int pembraDesignXmlType = 1;
    constexpr int pembraDesignProcessorType = 1;

    // Slots the design leaves out on export and the device's cards fill again on import.
    constexpr int pembraDesignFirstSlot = 1;
    constexpr int pembraDesignLastSlot = 24;
    constexpr int pembraDesignFirstNetworkSlot = 31;
    constexpr int pembraDesignLastNetworkSlot = 34;

    // Rows of the localised message table.
    constexpr int pembraDesignMessageNotLoadable = 140;
}

//==============================================================================
// Module lookups: only a schematic in first place is asked

juce::String KPembraDSPDevice::KgetModuleNameByID (juce::uint16 moduleID)
{
    return schematicOperations.KgetModuleNameByID (moduleID);
}

juce::String KPembraDSPDevice::KgetModuleParameterName (juce::uint16 moduleID, int parameterNumber)
{
    return schematicOperations.KgetModuleParameterName (moduleID, parameterNumber);
}

void KPembraDSPDevice::KgetModuleParameterRange (juce::uint16 moduleID, int parameterNumber, double& scaledMax, double& scaledMin,
                                                 int& rawMax, int& rawMin, juce::String& unit)
{
    schematicOperations.KgetModuleParameterRange (moduleID, parameterNumber, scaledMax, scaledMin, rawMax, rawMin, unit);
}

//==============================================================================
// Presets

bool KPembraDSPDevice::KrecallPreset (bool onDevice, juce::uint16 presetNumber)
{
    if (! onDevice)
        return schematicOperations.KapplyPreset (presetNumber);

    // An unmapped device has nothing to recall on.
    auto* processor = dynamic_cast<KPembraDSPPhysicalDevice*> (KgetMappedPhysicalDevice());
    if (processor == nullptr)
        return true;

    auto* proxy = dynamic_cast<KPembraDSPDeviceProxy*> (processor->KgetProxy());
    if (proxy == nullptr)
        return false;

    return proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KPembraDSPDeviceProxy::kRecallPresetCommand,
                                         { juce::var ((int) presetNumber) });
}

bool KPembraDSPDevice::KisPresetExist (juce::uint16 presetID) { return schematicOperations.KisPresetExist (presetID); }
bool KPembraDSPDevice::KsetCurrentValueToPreset (juce::uint16 presetID) { return schematicOperations.KsetCurrentValueToPreset (presetID); }
bool KPembraDSPDevice::KcopyPreset (juce::uint16 sourceID, juce::uint16 destinationID) { return schematicOperations.KcopyPreset (sourceID, destinationID); }
bool KPembraDSPDevice::KremovePreset (juce::uint16 presetID) { return schematicOperations.KremovePreset (presetID); }

void KPembraDSPDevice::KcollectPresetValues (juce::uint16 presetID, KModulePreset::ValueList& list)
{
    schematicOperations.KcollectPresetValues (presetID, list, KgetName());
}

//==============================================================================
// 3rd-party control entries

bool KPembraDSPDevice::KhasThirdPartyControls() { return schematicOperations.KhasThirdPartyControls(); }
bool KPembraDSPDevice::KisThirdPartyControlNameFree (const juce::String& name) { return schematicOperations.KisThirdPartyControlNameFree (name); }
void KPembraDSPDevice::KcountThirdPartyControls (int& counter) { schematicOperations.KcountThirdPartyControls (counter); }
void KPembraDSPDevice::KcollectThirdPartyControlNames() { schematicOperations.KcollectThirdPartyControlNames(); }
juce::int32 KPembraDSPDevice::KgetThirdPartyControlCount() { return schematicOperations.KgetThirdPartyControlCount(); }

void KPembraDSPDevice::KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table)
{
    schematicOperations.KcollectThirdPartyControls (table, KgetDeviceComponentID(), KgetName());
}

bool KPembraDSPDevice::KaddThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey, const juce::String& controlName)
{
    return schematicOperations.KaddThirdPartyControl (moduleID, parameterKey, controlName);
}

bool KPembraDSPDevice::KremoveThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey)
{
    return schematicOperations.KremoveThirdPartyControl (moduleID, parameterKey);
}

//==============================================================================
// Design export

bool KPembraDSPDevice::KsaveDeviceSchematicXML (const juce::String& path)
{
    if (schematicOperations.KgetLeadingSchematic() == nullptr)
        return false;

    auto design = KmakeDesignSchematic();
    if (design == nullptr)
        return false;

    // The design is made whole first, then saved straight onto the path through the safe
    // save, whose temporary file is its own: two consoles exporting at once never meet, the
    // path keeps what it held when a step fails, and a link there keeps its file.
    juce::MemoryOutputStream written;
    if (! KwriteDesignXML (written, *design))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraDSPDevice::KexportSchematic: Error writing schematic XML");
        return false;
    }

    if (! KUtility::KsaveFileSafely (juce::File (path), [&written] (juce::OutputStream& stream)
                                     { return stream.write (written.getData(), written.getDataSize()); }))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraDSPDevice::KexportSchematic: Error copying temp file");
        return false;
    }
    return true;
}

std::unique_ptr<KSchematicContainer> KPembraDSPDevice::KmakeDesignSchematic()
{
    auto* schematic = schematicOperations.KgetLeadingSchematic();
    if (schematic == nullptr)
        return nullptr;

    // The design carries no hardware cards: the importing device puts its own back. The copy
    // has no parent: a card module removed from it asks its parent chain to drop its
    // 3rd-party entries, which through this device would drop those of its own schematic's
    // module with the same ID.
    auto copy = KObjectFactory::KcreateObjectAs<KSchematicContainer> (pembraDesignSchematicObjectID, nullptr, nullptr);
    if (copy == nullptr)
        return nullptr;
    schematic->KcopyChildrenInto (copy.get());
    for (int slot = pembraDesignFirstSlot; slot <= pembraDesignLastSlot; ++slot)
        copy->kclearCardModuleFromSchematic (slot);
    for (int slot = pembraDesignFirstNetworkSlot; slot <= pembraDesignLastNetworkSlot; ++slot)
        copy->kclearCardModuleFromSchematic (slot);
    return copy;
}

bool KPembraDSPDevice::KwriteDesignXML (juce::OutputStream& stream, KSchematicContainer& design)
{
    return KUtility::KwriteXMLFileHeader (stream, pembraDesignXmlType)
        && design.KsaveXML (stream, 1, 0, 0)
        && (embeddedControlDevice == nullptr || embeddedControlDevice->KsaveXML (stream, 1, 0, 0))
        && KUtility::KwriteXMLFileFooter (stream);
}

//==============================================================================
// Design import

bool KPembraDSPDevice::KloadDeviceSchematicXML (const juce::String& path, juce::String& message)
{
    // Without the model the design is not made: the cards it needs come from there.
    auto* definition = KgetPembraDefinition();
    if (definition == nullptr)
    {
        message = KUtility::KgetLocalizedMessageText (pembraDesignMessageNotLoadable);
        return false;
    }

    const int setting = KgetChildSchematicSetting();
    if (! schematicOperations.KloadDeviceSchematicXML (path, pembraDesignProcessorType, message, [this] { KapplyDeviceLimits(); }))
        return false;

    // The loaded design is now the only schematic.
    auto* schematic = schematicOperations.KgetFirstSchematic();
    if (schematic == nullptr)
        return false;
    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());

    kputBackCards (*schematic, *definition, setting);

    if (schematic->KgetSamplingRate() != setting)
    {
        schematic->KsetSamplingRate (setting);
        KapplySampleRateMode (setting);
        schematic->KinvalidateResourceUsage();
        juce::String unsuitable;
        if (! schematic->KvalidateModulesForDevice (definition->KgetProcessorName(), unsuitable))
            KUtility::KshowWarningOkCancelBox (unsuitable); // the design is kept whatever the answer
    }

    embeddedControlDevice.reset();
    auto control = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (pembraDesignControlDeviceObjectID, this, nullptr);
    if (control != nullptr && control->KloadPembraControlDeviceXML (path))
    {
        kreaddressEmbeddedControlDevice (*control);
        embeddedControlDevice = std::move (control);
    }

    // The imported schematic brings its own entries.
    schematicOperations.KrebuildThirdPartyBookkeeping();

    KnormaliseTapviewIDList();
    if (project != nullptr)
        project->KresolveDeviceLinks();
    return true;
}

void KPembraDSPDevice::kputBackCards (KSchematicContainer& schematic, const KPembraDeviceDefinition& definition, int setting)
{
    for (int slot = pembraDesignFirstSlot; slot <= pembraDesignLastSlot; ++slot)
        if (const auto* board = kfindBoard (KgetSlotCardNameField (slot - 1)))
            schematic.KreplaceCardModuleToSchematic (board->KgetCardModuleID(), slot, board->KgetNumberOfPoints());

    if (! definition.KisFixedArchitecture())
    {
        // The fitted Dante option with the device's count, else the model's card of the rate
        // with the board's full count.
        if (definition.KisDanteOptionAvailable())
            kputNetworkBoard (schematic, KgetDanteCardName(), kDanteSlot, KgetDantePointCount());
        else if (const auto* board = kfindBoard (definition.KgetDanteDefault (
                     setting >= 0 && setting < KCardBasedDeviceDefinition::kNumRateIndices ? setting : 0)))
            schematic.KreplaceNetworkCardModuleToSchematic (board->KgetCardModuleID(), kDanteSlot, board->KgetNumberOfPoints());

        if (definition.KisNetworkGPIOAvailable())
        {
            kputNetworkBoard (schematic, definition.KgetNetworkVoltageType(), kNetworkControlSlot, KgetNetworkControlPointCount());
            kputNetworkBoard (schematic, definition.KgetNetworkLogicType(), kNetworkLogicSlot, KgetNetworkLogicPointCount());
        }
    }

    if (! definition.KisFixedModules() && definition.KisPresetTrigger())
        schematic.KreplaceCardModuleToSchematic (kPresetTriggerCardObjectID, kPresetTriggerSlot, kPresetTriggerPoints);
}
