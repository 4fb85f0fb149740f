/*
 * Writes a processor's schematic, with its current and preset values, to the path the caller
 * names. Both exports build a fresh container, load the proxy's schematic buffer, refresh the
 * current values, add the presets and save last, so a failure in an earlier step leaves the path
 * untouched. They differ in how presets are found: the Calvoria export walks netlist indexes and
 * asks each slot for a value, while the Pembra export reads the records of each filled slot in
 * sequence.
 */
#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "project/KSchematicContainer.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"

// The export of a processor's own design: the schematic document the device holds, loaded
// into a container of its own with the device's values and presets, and saved as a file.
// Nothing of the device, the proxy or the project changes.

namespace
{
    constexpr int kExportSchematicObjectID = 130005;
    constexpr int kCalvoriaExportPresetSlots = 70;
    constexpr int kPembraExportPresetSlots = 200;
    // An upper bound for the index walk: at most 0 to 4093 are tried, so with 70 slots an export
    // makes no more than 286,580 value lookups.
    constexpr juce::uint32 kCalvoriaExportMaxIndexes = 4094;

    // The preset records of the Pembra image name their targets by path.
    constexpr int kPembraExportDSPType = 1;

    // The caller owns the container, so each early return of an export also frees the half-filled
    // document.
    std::unique_ptr<KSchematicContainer> makeExportSchematic()
    {
        return KObjectFactory::KcreateObjectAs<KSchematicContainer> (kExportSchematicObjectID, nullptr, nullptr);
    }

    // Returns false in every case, so an export can log and leave in one return statement.
    bool exportFails (const char* device, const char* what)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (device) + "::KexportDeviceSchamaticAndPresetToFile: " + what);
        return false;
    }

    bool exportHasSchematic (const KDSPKelvanSchematic& schematic)
    {
        return schematic.KgetDataBuffer() != nullptr && schematic.KgetDataSize() != 0;
    }

    // The load comes first because the current values are regenerated in the loaded document; &&
    // skips that step when the load fails. The callers log either failure with the current-value
    // message.
    bool exportLoadSchematic (KSchematicContainer& container, const KDSPKelvanSchematic& schematic, juce::uint64 deviceID)
    {
        return container.KloadContainerXMLFromDataBuffer (schematic.KgetDataBuffer(), schematic.KgetDataSize())
            && container.KreGenerateCurrentValueList (deviceID);
    }

    void exportPresetValue (KSchematicContainer& container, int slot, const KDSPKelvanParameterID& id, juce::int64 value)
    {
        container.KsetModulePresetValue ((juce::uint16) slot, id.KgetModuleID(), id.KgetModuleType(), id.KgetChannel(), id.KgetAux(),
                                         id.KgetParameterNumber(), juce::var ((int) value));
    }

    constexpr const char* kCalvoriaExporter = "KCalvoriaDSPPhysicalDevice";
    constexpr const char* kPembraExporter = "KPembraDSPPhysicalDevice";
    constexpr const char* kExportNoSchematicObject = "error creating schematic. Operation aborted!";
    constexpr const char* kExportNoData = "cannot obtain device schematic or preset data. operation aborted!";
    constexpr const char* kExportNoCurrentValues = "Error updating schamatic with current value. operation aborted!";
    constexpr const char* kExportNotSaved = "Error saving schematic to file. operation aborted!";
}

bool KCalvoriaDSPPhysicalDevice::KexportDeviceSchamaticAndPresetToFile (const juce::String& path)
{
    // A proxy of another class and a factory that yields nothing both end as a null container, so
    // the one test below also guards the later uses of proxy.
    auto* proxy = dynamic_cast<KCalvoriaDSPDeviceProxy*> (KgetProxy());
    auto container = proxy != nullptr ? makeExportSchematic() : nullptr;
    if (container == nullptr)
        return exportFails (kCalvoriaExporter, kExportNoSchematicObject);

    if (! exportHasSchematic (proxy->KgetSchematic()))
        return exportFails (kCalvoriaExporter, kExportNoData);

    if (! exportLoadSchematic (*container, proxy->KgetSchematic(), KgetDeviceID()))
        return exportFails (kCalvoriaExporter, kExportNoCurrentValues);

    auto& netlist = proxy->KgetNetlist();
    auto& preset = proxy->KgetPreset();
    KDSPKelvanParameterID id;
    for (juce::uint32 index = 0; index < kCalvoriaExportMaxIndexes; ++index)
    {
        // The first entry without a parameter ends the netlist's parameters.
        if (! netlist.KobtainParamIDFromIndex (index, id))
            break;

        for (int slot = 0; slot < kCalvoriaExportPresetSlots; ++slot)
        {
            juce::uint32 value = 0;
            // The cast makes the raw 32 bits signed before they widen to 64: 0xFFFFFFFE goes on as
            // -2, which fits the int put into the var. A slot without a value for this index is
            // passed over.
            if (preset.KgetPresetDataValue ((juce::uint16) slot, (juce::int32) index, value))
                exportPresetValue (*container, slot, id, (juce::int32) value);
        }
    }

    if (! container->KsaveSchematicXML (path, 1))
        return exportFails (kCalvoriaExporter, kExportNotSaved);

    return true;
}

bool KPembraDSPPhysicalDevice::KexportDeviceSchamaticAndPresetToFile (const juce::String& path)
{
    auto* proxy = dynamic_cast<KPembraDSPDeviceProxy*> (KgetProxy());
    auto container = proxy != nullptr ? makeExportSchematic() : nullptr;
    if (container == nullptr)
        return exportFails (kPembraExporter, kExportNoSchematicObject);

    if (! exportHasSchematic (proxy->KgetSchematic()))
        return exportFails (kPembraExporter, kExportNoData);

    if (! exportLoadSchematic (*container, proxy->KgetSchematic(), KgetDeviceID()))
        return exportFails (kPembraExporter, kExportNoCurrentValues);

    KDSPKelvanParameterID id;
    if (id.KgetDSPType() != kPembraExportDSPType)
        id.KsetDSPType (kPembraExportDSPType);
    id.KupdateParameterKey();

    auto& preset = proxy->KgetPreset();
    for (int slot = 0; slot < kPembraExportPresetSlots; ++slot)
    {
        if (! preset.KhasPreset ((juce::uint16) slot))
            continue;

        // The cursor is the only reading position kept here, so it starts at 0 again for each
        // filled slot; the walk of a slot ends at the first false result.
        juce::uint32 cursor = 0;
        juce::int32 value = 0;
        while (preset.KobtainParamIDAndDateFromBuffer ((juce::uint16) slot, cursor, id, value))
            exportPresetValue (*container, slot, id, value);
    }

    // Comes after the presets and before the save, so that its effect is part of the saved file;
    // the Calvoria export has no such step.
    container->kclearAllCardModulesFromSchematic();

    if (! container->KsaveSchematicXML (path, 1))
        return exportFails (kPembraExporter, kExportNotSaved);

    return true;
}
