/*
 * Gives devices of a fixed set of models their default design and keeps the record of netlist and
 * schematic in step with the device. Setting the definition picks a row of the model table by the
 * record's model name and prepares the design, the touch-panel document and the product name. That
 * has to come before a default load, which sends those prepared members. The online check compares
 * the device's design information with the record, reads what differs, and passes the default load
 * as a callback to the finishing step.
 */
#include "proxies/KPembraVostraDeviceProxy.h"

#include "discovery/KPembraDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "services/KPembraService.h"

namespace
{
    // The value is 8, the distance from 'a' to 'i'.
    constexpr int vostraImagesChanged = 'i' - 'a';

    constexpr const char* vostraTouchPanelPath = "/root/data/TapviewConfig.xml";

    /** The models, compared exactly and in this order, with their documents and the name the
        default load gives the device. */
    struct VostraModel
    {
        const char* modelName;
        const char* netlistResource;
        const char* schematicResource;
        const char* tapviewResource;
        const char* productName;
    };

    // The four Orvel rows use the T2 documents and differ from the T2 row only in model and
    // product name, so a change to those documents reaches five models.
    constexpr VostraModel vostraModels[] = {
        { "T4", "T4_Netlist_dat", "T4_Schematic_xml", "T4_TapviewConfig_xml", "T4 Processor" },
        { "T2", "T2_Netlist_dat", "T2_Schematic_xml", "T2_TapviewConfig_xml", "T2 Processor" },
        { "Orvel7_AMP", "T2_Netlist_dat", "T2_Schematic_xml", "T2_TapviewConfig_xml", "Orvel7" },
        { "Orvel6_AMP", "T2_Netlist_dat", "T2_Schematic_xml", "T2_TapviewConfig_xml", "Orvel6" },
        { "Orvel9_AMP", "T2_Netlist_dat", "T2_Schematic_xml", "T2_TapviewConfig_xml", "Orvel9" },
        { "Orvel8_AMP", "T2_Netlist_dat", "T2_Schematic_xml", "T2_TapviewConfig_xml", "Orvel8" },
    };

    KPembraService& vostraService()
    {
        return KPembraService::KgetInstance();
    }

    bool vostraFail (const juce::String& text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
        return false;
    }
}

//==============================================================================
KPembraVostraDeviceProxy::KPembraVostraDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KPembraDSPDeviceProxy (std::move (identity), context)
{
}

KPembraVostraDeviceProxy::~KPembraVostraDeviceProxy() = default;

void KPembraVostraDeviceProxy::KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse)
{
    // The base class gets the definition first, even when the record is missing or the model
    // unknown and the rest is skipped.
    KPembraDSPDeviceProxy::KsetDeviceDefinitionCache (definitionToUse);

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return;

    const VostraModel* model = nullptr;
    // There is no break: the null test keeps the first match, so for "T2" the second row stays
    // chosen while the last four are passed over.
    for (const auto& candidate : vostraModels)
        if (model == nullptr && record->KgetModelName() == candidate.modelName)
            model = &candidate;

    if (model == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraVostraDeviceProxy->KPembraVostraDeviceProxy: Unexpected model name : "
                                                  + record->KgetModelName());
        return;
    }

    tapviewConfigResource = model->tapviewResource;
    productName = model->productName;
    // The build takes the device ID and the definition besides the two documents, so it runs again
    // each time a definition is set for a known model.
    defaultDesign.Kbuild (record->KgetDeviceID(), definitionToUse, model->netlistResource, model->schematicResource);
}

// Copies the text up to and including each opening quote, then adds the ID. With ID 258,
// DEVICE_PHYSICAL_ID="" becomes DEVICE_PHYSICAL_ID="258"; characters already in the value stay
// behind the ID.
juce::String KPembraVostraDeviceProxy::KinsertPhysicalID (const juce::String& document, juce::uint64 deviceID)
{
    static const juce::String opening ("DEVICE_PHYSICAL_ID=\"");
    const juce::String id (deviceID);
    juce::String result;
    int from = 0;
    // The opening is 20 characters long, so a match at 2 moves the next search to 22. Each search
    // starts past the last match, which is what ends the loop.
    for (int at = document.indexOf (opening); at >= 0; at = document.indexOf (from, opening))
    {
        const int valueStart = at + opening.length();
        result << document.substring (from, valueStart) << id;
        from = valueStart;
    }
    // Adds the tail. If no opening was found, from is still 0 and the whole document is returned
    // unchanged.
    result << document.substring (from);
    return result;
}

//==============================================================================
// Default design

bool KPembraVostraDeviceProxy::kreloadDefaultNetlistSchematic()
{
    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return vostraFail ("KPembraVostraDeviceProxy->kreloadDefaultNetlistSchematic: Invalid Device ID object");

    stepsDone = 0;
    loadingInProgress = true;
    // Error exits after the flag is set go through this, since loadingInProgress would otherwise
    // stay true after a failed load.
    const auto fail = [this] (const char* text)
    {
        loadingInProgress = false;
        return vostraFail (text);
    };

    auto& service = vostraService();
    if (! defaultDesign.KsendTo (*record, true))
        return fail ("KPembraVostraDeviceProxy->kreloadDefaultNetlistSchematic: error updating device Netlist!");

    // Recorded only once the design has been sent, so a failed transfer leaves the record's
    // previous hash and size in place.
    record->KsetNetlistHash (defaultDesign.KgetNetlistHash());
    record->KsetNetlistSize (defaultDesign.KgetNetlistSize());

    if (tapviewConfigResource.isNotEmpty())
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (tapviewConfigResource.toRawUTF8(), size);
        // A null resource is given length 0, which yields an empty document instead of a read
        // through the null pointer.
        const auto document = KinsertPhysicalID (juce::String::fromUTF8 (data, data != nullptr ? size : 0), record->KgetDeviceID());
        // The bytes belong to document, which must stay alive and unchanged until the load
        // returns. The length passed is in bytes, not characters, and excludes the terminating
        // zero.
        const auto* bytes = document.toRawUTF8();
        if (! service.KloadDeviceFile (record, vostraTouchPanelPath, reinterpret_cast<const juce::uint8*> (bytes),
                                       (int) document.getNumBytesAsUTF8()))
            return fail ("KPembraVostraDeviceProxy->kreloadDefaultNetlistSchematic: error loading touch panel config file!");
    }

    // Sent before the name and run commands, so listeners hear of the new files even if one of
    // those commands then fails.
    KsendProxyActionMessage (vostraImagesChanged);

    if (! service.KsendTCPStringCommand (record, KPembraMessage::kCommandSetStr, "/Dev/Name", productName))
        return fail ("KPembraVostraDeviceProxy->kreloadDefaultNetlistSchematic: error setting device name!");

    // Comes last, so the device is told to run only after its files and name have been accepted.
    if (! service.KsendRunCommand (record))
        return fail ("KPembraVostraDeviceProxy->kreloadDefaultNetlistSchematic: error issuing netlist run command to device!");

    loadingInProgress = false;
    return true;
}

//==============================================================================
// Online read

bool KPembraVostraDeviceProxy::kcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValues, bool updateCache)
{
    // A check that does not start still answers true, and it leaves without kendOnlineCheckProcess
    // because it began nothing. The error exits below must call it.
    if (! kstartOnlineCheckProcess())
        return true;

    auto* record = kgetPembraRecord();
    if (record == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraVostraDeviceProxy->kcheckDSPDeviceOnlineAction: Invalid Device ID object");
        kendOnlineCheckProcess();
        return false;
    }

    KDesignInfo info;
    if (! kreadDesignInfo (*record, info, "KPembraVostraDeviceProxy"))
    {
        kendOnlineCheckProcess();
        return false;
    }

    // Collects across the reads below whether anything changed, for the messages on failure and
    // for the finishing step.
    bool changed = false;
    kreadDeviceFileStatus (changed);

    // A size of 0 or an empty hash means there is nothing to read, so even a forced check skips
    // the read. Otherwise a differing hash or forceRead triggers it.
    if (info.netlistSize > 0 && info.netlistHash.isNotEmpty() && (forceRead || info.netlistHash != record->KgetNetlistHash()))
    {
        if (! kreadNetlistFromDevice (*record, info.netlistSize, updateCache, changed, "KPembraVostraDeviceProxy"))
        {
            KsendProxyActionMessage (vostraImagesChanged);
            kendOnlineCheckProcess();
            return false;
        }
        // Set after the read has succeeded; storing it earlier would make the next unforced check
        // take a failed netlist for a current one.
        record->KsetNetlistHash (info.netlistHash);
    }

    // The read is the last operand, so it runs only when a schematic exists and differs or is
    // forced, and the block is entered only when that read fails. A difference in either size or
    // hash is enough.
    if (info.schematicSize != 0 && info.schematicHash.isNotEmpty()
        && (forceRead || (juce::uint32) info.schematicSize != record->KgetSchematicSize() || info.schematicHash != record->KgetSchematicHash())
        && ! kreadSchematicFromDevice (*record, info.schematicSize, updateCache, changed, "KPembraVostraDeviceProxy"))
    {
        if (changed)
            KsendProxyActionMessage (vostraImagesChanged);
        kendOnlineCheckProcess();
        return false;
    }

    // The default load is passed as a callback, so the finishing step decides whether it runs. It
    // captures this and uses the members prepared with the definition.
    return kfinishFixedDesignCheck (*record, info, defaultDesign, [this] { return kreloadDefaultNetlistSchematic(); }, readCurrentValues,
                                    updateCache, changed, "KPembraVostraDeviceProxy");
}
