/*
 * Builds the compiled images of the mapped processor, compares them with what the processor
 * reports and hands them over for loading. KcompileDevice fills a netlist, a preset, a schematic
 * and a 3rd-party image and stores them as members only once the whole compile has succeeded.
 * KpushDeviceFiles has to come after it: it completes the stored netlist, passes the four images
 * on and then drops them. Schematic, panel configuration and protocols go through temporary files
 * named after the device ID. The later methods validate schematics, compare running roles with the
 * options and look after the control device lists.
 */
#include "devices/KPembraDSPDevice.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KGenericProtocolDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KDeviceReportLines.h"
#include "devices/KPembraControlDevice.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KAppFolders.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KXmlEnvelope.h"
#include "foundation/KXmlNames.h"
#include "model/io/KIO.h"
#include "model/system/KSystemIO.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectPreset.h"
#include "project/KSchematicContainer.h"
#include "proxies/KDeviceProxy.h"

namespace
{
    // Goes with a return value of true in KcompileDevice: a device without a processor is skipped,
    // not failed.
    constexpr juce::uint32 pembraLoadResultNotMapped = 1;
    constexpr juce::uint32 pembraLoadResultFailed = 2;

    // Preset IDs run from 0 to 199, both when the preset image is filled and when its hashes are
    // compared.
    constexpr juce::uint16 pembraLoadPresetCount = 200;
    constexpr int pembraLoadCardTableSize = (int) KDSPPembraNetlist::kMaxCardConfigs;

    constexpr const char* pembraLoadSchematicFile = "Schematic.xml";
    constexpr const char* pembraLoadTapviewFile = "TapviewConfig.xml";
    constexpr const char* pembraLoadProtocolFile = "ControlGenericProtocol.xml";

    // The schematic file is read whole into the image; a larger one is no schematic.
    constexpr juce::int64 pembraLoadMaxSchematicBytes = 0x7FFFFFFF;

    /** The whole file into the schematic image; false when it cannot be read whole. */
    bool pembraLoadReadSchematicFile (const juce::File& file, KDSPKelvanSchematic& schematic)
    {
        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return false;

        const auto length = stream.getTotalLength();
        // The upper bound is also the largest int, so the casts of the length further down cannot
        // overflow. A negative length means the size is unknown.
        if (length < 0 || length > pembraLoadMaxSchematicBytes)
            return false;

        // The memory is allocated by the schematic image and filled in place, so nothing is freed
        // here, even when the read falls short.
        auto* buffer = schematic.KallocateDataBuffer ((juce::uint32) length);
        // An empty file counts as read, whatever the allocation returned. Otherwise the byte count
        // must match exactly, so a partial read is a failure.
        return length == 0 || (buffer != nullptr && stream.read (buffer, (int) length) == (int) length);
    }

    /** Deletes a file (never a folder) of that name. */
    void pembraLoadDeleteFile (const juce::File& file)
    {
        if (file.existsAsFile())
            file.deleteFile();
    }
}

//==============================================================================
juce::File KPembraDSPDevice::KgetDeviceTemporaryFile (juce::uint64 deviceID, const char* name)
{
    // The device ID comes first in the name, which keeps the files of two processors apart: ID 42
    // and "Schematic.xml" give "42temp_Schematic.xml". An ID above the signed 64-bit range appears
    // as a negative number, still unique.
    return KUtility::KgetAppDataFile (juce::String ((juce::int64) deviceID) + "temp_" + name);
}

// Null images mean that nothing is ready to push: KgenericPushProjectToPhysicalDevice refuses to
// load unless all four are set, and KgetNetlistHash answers with an empty string.
void KPembraDSPDevice::KreleaseCompiledImages()
{
    compiledNetlist = nullptr;
    compiledPreset = nullptr;
    compiledSchematic = nullptr;
    compiledThirdParty = nullptr;
}

//==============================================================================
bool KPembraDSPDevice::KcompileDevice (const KDeviceIDTable&, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable&,
                                       const KProtocolDescriptionTable&, bool& mapped, juce::String& mappedDeviceName, bool& online,
                                       juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode)
{
    const auto deviceID = KgetMappedDeviceID();
    auto* processor = dynamic_cast<KPembraDSPPhysicalDevice*> (KgetMappedPhysicalDevice());
    // Being unmapped is reported through mapped and the result code while the method still returns
    // true, so a caller has to look at more than the return value.
    if (deviceID == 0 || processor == nullptr)
    {
        mapped = false;
        resultCode = pembraLoadResultNotMapped;
        return true;
    }

    mapped = true;
    mappedDeviceName = processor->KgetDeviceName();

    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    auto* presets = project != nullptr ? project->KgetProjectPresetContainer() : nullptr;
    auto* definition = KgetPembraDefinition();
    if (presets == nullptr || definition == nullptr)
    {
        resultCode = pembraLoadResultFailed;
        return false;
    }

    const auto* processorDefinition = definition->KgetProcessor();
    // A negative core count becomes 0 before the cast, since -1 would turn into 4294967295 cores.
    // Without a processor definition one core is assumed.
    const auto cores = processorDefinition != nullptr ? (juce::uint32) juce::jmax (0, processorDefinition->KgetNumberOfDSPCores()) : 1u;

    // The old images go before the new ones are built. A failure at any later step therefore
    // leaves the members null, and a push cannot load the result of an earlier compile.
    KreleaseCompiledImages();
    KDSPPembraNetlist::Ptr netlist (new KDSPPembraNetlist());
    KDSPPembraPreset::Ptr preset (new KDSPPembraPreset());
    KDSPKelvanSchematic::Ptr schematic (new KDSPKelvanSchematic());
    KDSPPembra3rdPartyControlConfig::Ptr thirdParty (new KDSPPembra3rdPartyControlConfig());

    // A core count the netlist cannot describe would leave it without a buffer to compile into.
    if (! netlist->KinitializeNetlistHeader (deviceID, cores))
    {
        resultCode = pembraLoadResultFailed;
        return false;
    }

    preset->KinitializePreset (deviceID);
    schematic->KsetDeviceID (deviceID, project->KgetProjectID(), project->KgetPowerOnPreset());
    juce::Array<juce::uint64> schematicIDs;
    // Only the IDs are taken from the table, in the table's own order; the component IDs that
    // serve as its keys are dropped.
    for (const auto& [componentID, id] : dspDeviceIDs)
        schematicIDs.add (id);
    schematic->KsetDeviceIDList (schematicIDs);
    thirdParty->KsetDeviceID (deviceID);

    const auto names = presets->KgetPresetNameTable();
    for (juce::uint16 id = 0; id < pembraLoadPresetCount; ++id)
    {
        auto* projectPreset = presets->KgetProjectPresetByID (id);
        // A preset is enabled only when it has both a name and a project preset behind it. Every
        // other ID is cleared explicitly, so all 200 entries are set one way or the other.
        if (names[id].isNotEmpty() && projectPreset != nullptr)
            preset->KenablePreset (id, names[id], projectPreset->KgetPresetNoMute());
        else
            preset->KclearPreset (id);
    }

    if (auto* control = KgetEmbeddedControlDevice())
        control->KsetPageParametersDevice (KgetDeviceComponentID(), deviceID);

    if (auto* controlSchematic = project->KgetControlSchematic(); controlSchematic != nullptr && KisControllerOption())
    {
        juce::uint32 parameterCount = 0, meterCount = 0;
        // The generator takes a signed result, so the code is copied in and out. It is copied back
        // before the return value is tested, which lets the caller see the code of a failed run
        // too.
        int result = (int) resultCode;
        const bool generated = controlSchematic->KgenerateNetlistParam (parameterCount, meterCount, netlist.get(), result, message);
        resultCode = (juce::uint32) result;
        if (! generated)
            return false;
    }

    // The panels have to be resolved before KgetTapviewDevices is read below, because the compile
    // writes exactly that list into the configuration file and hashes it.
    KresolveTapviewDevices();
    juce::String tapviewHash;
    if (! KgenericCompileDSPDevice (KgetName(), processor, *netlist, *preset, *schematic, *thirdParty, KgetTapviewDevices(), tapviewHash,
                                    resultCode, message))
        return false;

    netlist->KsetOptions (KisWebOption() ? 1 : 0, KisScheduleOption() ? 1 : 0, KisControllerOption() ? 1 : 0);
    kfillCardTable (*netlist);

    // The images become members only here, after the last step that can fail, so the members hold
    // either a complete set or nothing.
    compiledNetlist = netlist;
    compiledPreset = preset;
    compiledSchematic = schematic;
    compiledThirdParty = thirdParty;

    // An offline processor is not compared: online and loadMode then keep the values the caller
    // passed in.
    if (processor->KisDeviceOnline())
    {
        online = true;
        kcompareWithProcessor (*processor, tapviewHash, loadMode);
    }
    return true;
}

// Writes the I/O cards into the netlist by position. A model that neither lets its cards be
// configured nor has hardcoded ones leaves the table as it was.
void KPembraDSPDevice::kfillCardTable (KDSPPembraNetlist& netlist) const
{
    auto* definition = KgetPembraDefinition();
    if (definition == nullptr || ! (definition->KisIOCardConfigurable() || definition->KhasHardcodedCards()))
        return;

    netlist.KclearCardConfigList();
    // Hardcoded cards take precedence: for a model with both properties the slots of this device
    // are not read at all.
    if (definition->KhasHardcodedCards())
    {
        // A list longer than the table leaves it empty rather than cut.
        const auto& cards = definition->KgetHardcodedCards();
        if (cards.size() <= pembraLoadCardTableSize)
            for (const int card : cards)
                netlist.KaddCardConfig ((juce::uint32) card);
        return;
    }

    // The slot count is held between 0 and the table size, so a negative maximum adds nothing and
    // a large one stops at the end of the table. Slots count from 0 here, and entries are added in
    // slot order.
    const int slots = juce::jlimit (0, pembraLoadCardTableSize, definition->KgetIOCardMax());
    for (int slot = 0; slot < slots; ++slot)
        netlist.KaddCardConfig ((juce::uint32) KgetSlotCardID (slot));
}

// Stops at the first difference and stores its state in loadMode. When everything matches,
// loadMode is left untouched, so the caller's initial value stands for "the same design". It reads
// the compiled members, so they must be set before the call.
void KPembraDSPDevice::kcompareWithProcessor (KPhysicalDevice& processor, const juce::String& tapviewHash, juce::uint32& loadMode)
{
    if (KgetChildSchematicSetting() != processor.KgetPembraDeviceIDField())
    {
        loadMode = kStateOtherSchematicSetting;
        return;
    }

    const auto* record = dynamic_cast<const KPembraDeviceID*> (processor.KgetDeviceIDRecord());
    // Takes the getter as a member pointer so that the null check sits in one place. Without a
    // record each hash reads as empty, and a compiled hash that is not empty then counts as a
    // different design.
    const auto recorded = [record] (juce::String (KPembraDeviceID::*getter)() const) {
        return record != nullptr ? (record->*getter)() : juce::String();
    };

    // A design without panels has an empty tapviewHash, which matches only a processor whose
    // recorded panel hash is empty as well.
    if (compiledNetlist->KgetHash() != recorded (&KPembraDeviceID::KgetNetlistHash)
        || compiledSchematic->KgetHash() != recorded (&KPembraDeviceID::KgetSchematicHash)
        || tapviewHash != recorded (&KPembraDeviceID::KgetTouchPanelConfigHash))
    {
        loadMode = kStateOtherDesign;
        return;
    }

    // The preset hashes must be generated before KgetHash is asked for them. This waits until the
    // checks above have passed, since a difference found there already settles the state.
    compiledPreset->KgenerateAllHashes();
    for (juce::uint16 id = 0; id < pembraLoadPresetCount; ++id)
    {
        const auto recordedHash = record != nullptr ? record->KgetPresetHash ((juce::int16) id) : juce::String();
        if (compiledPreset->KgetHash (id) != recordedHash)
        {
            loadMode = kStateOtherDesign;
            return;
        }
    }
}

// Works on the images passed in, not on the members, and runs in a fixed order: validate the
// modules, compile, save the schematic and read it back into its image, then write and hash the
// panel file. Each step relies on the one before, and the first failure ends the compile.
bool KPembraDSPDevice::KgenericCompileDSPDevice (const juce::String& deviceName, KPhysicalDevice* physicalDevice, KDSPPembraNetlist& netlist,
                                                 KDSPPembraPreset& preset, KDSPKelvanSchematic& schematic,
                                                 KDSPPembra3rdPartyControlConfig& thirdParty, const juce::Array<KBaseDevice*>& tapviewDevices,
                                                 juce::String& tapviewHash, juce::uint32& resultCode, juce::String& message)
{
    if (dynamic_cast<KPembraDSPPhysicalDevice*> (physicalDevice) == nullptr)
    {
        KDeviceReportLines::KappendNotMapped (message, deviceName);
        return false;
    }

    const auto schematicFile = KgetDeviceTemporaryFile (physicalDevice->KgetDeviceID(), pembraLoadSchematicFile);

    // Only the first schematic is compiled and saved, whereas KvalidateDevice and KgoOnline go
    // through all of them.
    auto* design = schematicOperations.KgetFirstSchematic();
    if (design == nullptr)
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoDesignRow, deviceName);
        resultCode = pembraLoadResultFailed;
        return false;
    }

    // Modules are checked before compiling, so an unsupported one is reported without the netlist
    // having been touched by this design. The details are added to message by the check, and the
    // device's own line follows them.
    if (! design->KvalidateDSPModules (this, nullptr, &message))
    {
        KDeviceReportLines::KappendUnsupportedModules (message, deviceName);
        return false;
    }

    int result = (int) resultCode;
    const bool compiled = design->KcompileSchematic (this, &netlist, &preset, &thirdParty, &result, &message);
    resultCode = (juce::uint32) result;
    if (! compiled)
        return false;

    // A leftover from an earlier run is removed first. Otherwise the existence check further down
    // could find the old file and take it for the one just saved.
    pembraLoadDeleteFile (schematicFile);
    if (! design->KsaveSchematicXML (schematicFile.getFullPathName(), 0))
    {
        // A failed save may have left part of a file behind, so it is cleared away before the
        // error is reported.
        pembraLoadDeleteFile (schematicFile);
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kDesignNotSavedRow, deviceName);
        resultCode = pembraLoadResultFailed;
        return false;
    }

    if (! schematicFile.existsAsFile())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDevice::KgenericPushProjectToPhysicalDevice: Schematic temp file not found. Abort!");
        KDeviceReportLines::KappendInternalError (message, "DSP0001");
        resultCode = pembraLoadResultFailed;
        return false;
    }

    const bool read = pembraLoadReadSchematicFile (schematicFile, schematic);
    // Deleted before the read result is looked at, so neither outcome leaves the schematic on
    // disk. From here on its content lives only in the image.
    pembraLoadDeleteFile (schematicFile);
    if (! read)
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoCompiledDataRow, deviceName);
        resultCode = pembraLoadResultFailed;
        return false;
    }
    // The hash can be made only once the image holds the file's bytes. kcompareWithProcessor later
    // sets it against the processor's recorded schematic hash.
    schematic.KgenerateHash();

    // Cleared up front so that a device without panels returns an empty hash instead of whatever
    // the caller's string held.
    tapviewHash = {};
    if (tapviewDevices.isEmpty())
        return true;

    // The file is hashed and sent to the processor as its panels' configuration: a file cut
    // short (a panel that could not be written, a full disk) fails the compile instead.
    const auto tapviewFile = KgetDeviceTemporaryFile (physicalDevice->KgetDeviceID(), pembraLoadTapviewFile);
    // Stays null when the save succeeds. Any other value is the log text and also the sign to
    // delete the file and fail.
    const char* failure = nullptr;
    switch (KUtility::KsaveEnvelopedXMLFile (tapviewFile, tapviewFile.getFileName(), K_XML_TYPE_SYSTEM, [&tapviewDevices] (juce::OutputStream& stream)
            {
                // Entries that are not control devices are passed over without an error. The first
                // panel that cannot be saved stops the writing, which comes back as the content
                // failure below.
                for (auto* device : tapviewDevices)
                    if (auto* panel = dynamic_cast<KPembraControlDevice*> (device); panel != nullptr && ! panel->KsaveXML (stream, 1, 0, 0))
                        return false;
                return true;
            }))
    {
        case K_SAVE_OK:                    break;
        case K_SAVE_TEMPORARY_FILE_FAILED: return false;
        case K_SAVE_HEADER_FAILED:         failure = "KPembraDSPDevice::KgenericCompileDSPDevice: Error writing header"; break;
        case K_SAVE_CONTENT_FAILED:        failure = "KPembraDSPDevice::KgenericCompileDSPDevice: Error writing Tapview device"; break;
        // Flush, move and unknown failures share the footer's text, so that log line does not
        // prove that the footer itself was the problem.
        case K_SAVE_FOOTER_FAILED:
        case K_SAVE_FLUSH_FAILED:
        case K_SAVE_MOVE_FAILED:
        default:                           failure = "KPembraDSPDevice::KgenericCompileDSPDevice: Error writing footer"; break;
    }

    if (failure != nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, failure);
        pembraLoadDeleteFile (tapviewFile);
        return false;
    }

    // Unlike the schematic file, this one stays on disk after success: the push passes on only a
    // flag that panels exist, not their content.
    tapviewHash = KUtility::KgetFileMD5Text (tapviewFile);
    return true;
}

//==============================================================================
bool KPembraDSPDevice::KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames, juce::String& message)
{
    // Expects a successful KcompileDevice beforehand. Every way out of this method releases the
    // images, so a second push needs a new compile.
    const auto deviceID = KgetMappedDeviceID();
    auto* physicalDevice = KgetMappedPhysicalDevice();
    if (deviceID == 0 || physicalDevice == nullptr)
    {
        KreleaseCompiledImages();
        KDeviceReportLines::KappendNotMapped (message, KgetName());
        return false;
    }

    if (compiledNetlist != nullptr)
        kwriteRoutingTables (*compiledNetlist);

    const auto protocolFile = KgetDeviceTemporaryFile (deviceID, pembraLoadProtocolFile);
    // Removed even when no new file will follow, for instance when the controller option is off or
    // no protocols are in use. Protocols of an earlier push would otherwise remain under the same
    // name.
    pembraLoadDeleteFile (protocolFile);

    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    auto* controlSchematic = project != nullptr ? project->KgetControlSchematic() : nullptr;
    // A protocol file cut short would reach the processor as its configuration.
    if (KisControllerOption() && compiledNetlist != nullptr && controlSchematic != nullptr
        && ! kwriteControlLogicData (*compiledNetlist, *controlSchematic, protocolFile))
    {
        KreleaseCompiledImages();
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kDesignNotSavedRow, KgetName());
        return false;
    }

    // Resolved again because the push does its own reading of the list, and panels may have
    // changed since the compile.
    KresolveTapviewDevices();
    const bool handedOver = KgenericPushProjectToPhysicalDevice (KgetName(), project != nullptr ? project->KgetProjectFilePath() : juce::String(),
                                                                 physicalDevice, ! KgetTapviewDevices().isEmpty(), monitoredDevices, load, message);
    // The images are dropped whether or not the load was accepted. This has to come after the call
    // above, which hands out raw pointers to them.
    KreleaseCompiledImages();

    // The base class pushes its files only after the processor has taken the design; a failed
    // hand-over skips that step and returns false.
    return handedOver && KPembraDevice::KpushDeviceFiles (monitoredDevices, load, skipDanteNames, message);
}

// Table positions follow the order of the points within their own kind, not their place among the
// inputs. Inputs of logic, control, logic fill logic entries 0 and 1 and control entry 0. Points
// beyond the table size are left out.
void KPembraDSPDevice::kwriteRoutingTables (KDSPPembraNetlist& netlist) const
{
    int logicIndex = 0, controlIndex = 0;
    for (int i = 0; i < KgetNumInputPoints(); ++i)
    {
        // Declared inside the loop so that each point starts from source 0 and channel 0 and
        // cannot inherit the peer of the point before it.
        juce::uint64 sourceID = 0;
        juce::int32 channel = 0;
        if (auto* logic = dynamic_cast<KSystemNetworkLogicIO*> (KgetInputPoint (i)); logic != nullptr && logicIndex < KDSPPembraNetlist::kNetworkTableEntries)
        {
            logic->KgetPeerDeviceChannel (sourceID, channel);
            netlist.KsetNetworkLogicConfig (logicIndex++, sourceID, (juce::uint32) channel);
        }
        else if (auto* control = dynamic_cast<KSystemNetworkControlIO*> (KgetInputPoint (i));
                 control != nullptr && controlIndex < KDSPPembraNetlist::kNetworkTableEntries)
        {
            control->KgetPeerDeviceChannel (sourceID, channel);
            netlist.KsetNetworkVoltageConfig (controlIndex++, sourceID, (juce::uint32) channel);
        }
    }

    // The unused rest is written as zeros, so every entry of both tables is set on each push and
    // no earlier routing stays behind.
    for (; logicIndex < KDSPPembraNetlist::kNetworkTableEntries; ++logicIndex)
        netlist.KsetNetworkLogicConfig (logicIndex, 0, 0);
    for (; controlIndex < KDSPPembraNetlist::kNetworkTableEntries; ++controlIndex)
        netlist.KsetNetworkVoltageConfig (controlIndex, 0, 0);
}

// Returns false only when the protocol file cannot be saved. With no protocols in use, no file is
// written and the netlist ends up without a protocol buffer.
bool KPembraDSPDevice::kwriteControlLogicData (KDSPPembraNetlist& netlist, const KControlSchematicContainer& controlSchematic,
                                               const juce::File& protocolFile)
{
    juce::Array<juce::uint32> protocols;
    controlSchematic.KcollectGenericProtocols (protocols);
    // Released before anything else, so definitions from a previous call cannot survive when the
    // protocol list is now empty.
    netlist.KreleaseProtocolDefinitionBuffer();

    if (! protocols.isEmpty())
    {
        // The file is read back as the processor's protocols: only a whole one will do.
        if (! KUtility::KsaveFileSafely (protocolFile, [&protocols] (juce::OutputStream& stream)
                                         { return KwriteControlGenericProtocolXML (stream, protocols); }))
            return false;

        juce::FileInputStream input (protocolFile);
        const auto length = input.getTotalLength();
        if (input.openedOk() && length > 0 && length <= pembraLoadMaxSchematicBytes)
        {
            auto* block = netlist.KallocateProtocolDefinitionBuffer ((juce::uint32) length);
            // A short read drops the whole block, so the netlist carries either the complete
            // protocol text or none of it.
            if (block == nullptr || input.read (block, (int) length) != (int) length)
                netlist.KreleaseProtocolDefinitionBuffer();
        }
    }

    // Duplicates are skipped and the first occurrence keeps its place: drivers 3, 7, 3 become the
    // text "3 7". With no drivers the netlist's text is not set at all.
    juce::StringArray drivers;
    for (const int driver : controlSchematic.KgetInstalledDrivers())
        drivers.addIfNotAlreadyThere (juce::String ((juce::uint32) driver));
    if (! drivers.isEmpty())
        netlist.KsetInstalledDriverText (drivers.joinIntoString (" "));

    return true;
}

// Writes header, protocols and footer even after one of them has failed, and reports the failure
// at the end. The caller's safe save then decides whether the file is kept.
bool KPembraDSPDevice::KwriteControlGenericProtocolXML (juce::OutputStream& stream, const juce::Array<juce::uint32>& protocols)
{
    auto& library = KDefinitionLibraryManager::KgetInstance().KgetGenericProtocolLibrary();
    bool written = library.KexportGenericProtocolXMLHeader (&stream);

    // A protocol the library lacks is left out without a log line.
    for (const auto id : protocols)
        if (dynamic_cast<const KGenericProtocolDefinition*> (library.KgetDefinition ((int) id)) != nullptr)
            written = library.KexportGenericProtocolXML (&stream, (int) id) && written;

    // The footer call stands first because && would skip it if an earlier part had already failed.
    return library.KexportGenericProtocolXMLFooter (&stream) && written;
}

bool KPembraDSPDevice::KgenericPushProjectToPhysicalDevice (const juce::String& deviceName, const juce::String& projectFilePath,
                                                            KPhysicalDevice* physicalDevice, bool hasTapviewDevices,
                                                            juce::Array<KPhysicalDevice*>& monitoredDevices, bool force, juce::String& message)
{
    auto* processor = dynamic_cast<KPembraDSPPhysicalDevice*> (physicalDevice);
    if (processor == nullptr)
    {
        KDeviceReportLines::KappendNotMapped (message, deviceName);
        return false;
    }

    // All four images are needed together, as they are passed to the processor in a single call.
    if (compiledNetlist == nullptr || compiledPreset == nullptr || compiledSchematic == nullptr || compiledThirdParty == nullptr)
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoCompiledDataRow, deviceName);
        return false;
    }

    if (schematicOperations.KgetFirstSchematic() == nullptr)
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoDesignRow, deviceName);
        return false;
    }

    // Added before the load starts, so a processor whose load fails is in the caller's list too.
    // The checks above return earlier and add nothing.
    monitoredDevices.add (processor);
    if (! processor->KloadProjectToDevice (compiledNetlist.get(), compiledPreset.get(), compiledSchematic.get(), compiledThirdParty.get(),
                                          hasTapviewDevices, deviceName, projectFilePath, force))
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kLoadNetlistFailedRow, deviceName);
        return false;
    }
    return true;
}

//==============================================================================
bool KPembraDSPDevice::KvalidateDevice (juce::uint32& resultCode, juce::String& message)
{
    return KvalidateSchematics (schematicOperations.KgetSchematics(), resultCode, message);
}

// Stops at the first schematic that fails, and a null entry counts as a failure. An empty list is
// valid. The result code is passed from one schematic to the next, so the last one calculated
// decides its final value.
bool KPembraDSPDevice::KvalidateSchematics (const juce::Array<KSchematicContainer*>& schematics, juce::uint32& resultCode,
                                            juce::String& message)
{
    for (auto* schematic : schematics)
    {
        auto result = (int) resultCode;
        const bool done = schematic != nullptr && schematic->KcalculateMemoryUsage (this, &result, &message);
        resultCode = (juce::uint32) result;
        if (! done)
            return false;
    }
    return true;
}

bool KPembraDSPDevice::KgoOnline (juce::int32&, juce::String&)
{
    auto* processor = dynamic_cast<KPembraDSPPhysicalDevice*> (KgetMappedPhysicalDevice());
    // Without an online processor there are no current values to prepare, which counts as success
    // and not as an error.
    if (processor == nullptr || ! processor->KisDeviceOnline())
        return true;

    for (auto* schematic : schematicOperations.KgetSchematics())
        if (! schematic->KreGenerateCurrentValueList (KgetMappedDeviceID()))
            return false;
    return true;
}

namespace
{
    // Null when the device is unmapped, mapped to another kind of hardware, or has no record of
    // the expected type. Both state checks below then answer "not different".
    const KPembraDeviceID* pembraMappedProcessorRecord (const KBaseDevice& device)
    {
        auto* processor = dynamic_cast<KPembraDSPPhysicalDevice*> (device.KgetMappedPhysicalDevice());
        return processor != nullptr ? dynamic_cast<const KPembraDeviceID*> (processor->KgetDeviceIDRecord()) : nullptr;
    }

    // The hashes matter only when the role is wanted and running. Option off and role off is no
    // difference whatever the hashes say; option on and role off is always one.
    bool pembraIsRoleDifferent (bool option, bool running, const juce::String& runningHash, const juce::String& hash)
    {
        return option != running || (option && runningHash != hash);
    }
}

bool KPembraDSPDevice::KisControllerStateDifferent (const juce::String& hash) const
{
    const auto* record = pembraMappedProcessorRecord (*this);
    return record != nullptr && pembraIsRoleDifferent (KisControllerOption(), record->KisController(), record->KgetControllerHash(), hash);
}

bool KPembraDSPDevice::KisSchedulerStateDifferent (const juce::String& hash) const
{
    const auto* record = pembraMappedProcessorRecord (*this);
    return record != nullptr && pembraIsRoleDifferent (KisScheduleOption(), record->KisScheduler(), record->KgetSchedulerHash(), hash);
}

// Empty until a compile has succeeded, and empty again after a push, because the images are
// released there.
juce::String KPembraDSPDevice::KgetNetlistHash() const
{
    return compiledNetlist != nullptr ? compiledNetlist->KgetHash() : juce::String();
}

//==============================================================================
bool KPembraDSPDevice::KisControlledBy (const KBaseDevice* device) const
{
    // The cast is needed only because the list holds non-const pointers; the device is compared by
    // address and not changed.
    return device != nullptr && tapviewDevices.contains (const_cast<KBaseDevice*> (device));
}

// Asks for both the resolved devices and the stored IDs, so IDs that have not been resolved to a
// device do not count.
bool KPembraDSPDevice::KhasControlDevices() const
{
    return ! tapviewDevices.isEmpty() && ! tapviewIDs.isEmpty();
}

bool KPembraDSPDevice::KremoveControlDevice (KBaseDevice* device)
{
    auto* control = dynamic_cast<KPembraControlDevice*> (device);
    const int index = tapviewDevices.indexOf (device);
    // The device must be a control device and be present in both lists, otherwise nothing is
    // changed and no notification goes out. The null test comes first because the ID is read from
    // the same pointer.
    if (control == nullptr || index < 0 || ! tapviewIDs.contains (control->KgetComponentID()))
        return false;

    // The lists are resolved entry by entry, so the entry at the device's place is its ID.
    tapviewDevices.remove (index);
    // The bounds check matters when the ID list is shorter than the device list. If the places do
    // not line up, the ID is searched for by value, so the right entry goes either way.
    if (index < tapviewIDs.size() && tapviewIDs[index] == control->KgetComponentID())
        tapviewIDs.remove (index);
    else
        tapviewIDs.removeFirstMatchingValue (control->KgetComponentID());

    // Sent after both lists have been updated, so listeners do not see a device without its ID or
    // the reverse.
    KsendChangeNotification();
    KsetModifiedAndNotifyParent (true);
    return true;
}

bool KPembraDSPDevice::KhasCANOption() const
{
    auto* definition = KgetPembraDefinition();
    // Without a model definition the option counts as absent.
    return definition != nullptr && definition->KisCAN();
}
