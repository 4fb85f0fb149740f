/*
 * Runs the remote commands of a DSP processor and keeps local images of its netlist, schematic,
 * presets and third-party configuration in step with it. Going online compares the device's hashes
 * with the record and fetches what differs. A project load sends new images, checks them through
 * the same online read, then saves the caches and the record. Loads take loadLock and a place in a
 * process-wide gate; current-value reads take a busy flag and currentValueLock. Both report
 * progress through loadingInProgress, stepCount and stepsDone. Values read are passed to the DSP
 * proxies, and those created on the way are held in boundDSPProxies.
 */
#include "proxies/KPembraDSPDeviceProxy.h"

#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraFirmware.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KAppFolders.h"
#include "foundation/KClockTexts.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "foundation/KVersionText.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KPembraCurrentValueBlock.h"
#include "proxies/KPembraDefaultDesign.h"
#include "proxies/KPembraFirmwareUpload.h"
#include "services/KPembraService.h"

#include <new>
#include <vector>

namespace
{
    // Action messages by their letter.
    constexpr int pembraDspResourceRead = 'e' - 'a';
    // Letters count from 0 at 'a', so 'e' above is message 4 and 'i' is message 8.
    constexpr int pembraDspImagesChanged = 'i' - 'a';

    // Bits of the device status. KsetDeviceStatus acts when one of them goes from set to clear,
    // not while it stays set.
    constexpr juce::uint32 pembraDspFilesPendingBit = 0x20;
    constexpr juce::uint32 pembraDspReleaseBit = 0x80;

    // Proxy state for a device whose design hashes and sizes could not be read.
    constexpr juce::int32 pembraDspStateReadFailed = 2;
    // A slot with this state counts as empty whatever size is reported for it.
    constexpr juce::uint8 pembraDspAbsentPreset = 0xFF;

    // The console's folders and the device's files of a project.
    constexpr const char* pembraDspDataFolder = "/root/data/";
    constexpr const char* pembraDspReportPath = "/root/report";
    constexpr const char* pembraDspBackupPath = "/root/data/ProjectFileBackup.xml";
    constexpr const char* pembraDspTouchPanelPath = "/root/data/TapviewConfig.xml";
    constexpr const char* pembraDspSchedulerPath = "/root/data/scheduler.conf";
    constexpr const char* pembraDspControllerPath = "/root/data/ProjectControlSchematic.xml";
    constexpr const char* pembraDspProtocolPath = "/root/data/CustomGenericProtocolConf.xml";
    constexpr const char* pembraDspLuaFolder = "/root/data/LuaDriverCache";

    // Content codes of a firmware package and the device paths of its images.
    constexpr int pembraDspContentMainBoard = 0;
    constexpr int pembraDspContentCPU = 1;
    constexpr int pembraDspContentCPUAndMainBoard = 2;
    constexpr int pembraDspContentIO = 3;
    constexpr int pembraDspContentAllIO = 7;

    // Upper bound for the group IDs sent in one load; at 8 bytes each that is at most 2048 bytes.
    constexpr int pembraDspMaxGroupIDs = 256;

    KPembraService& pembraDspService()
    {
        return KPembraService::KgetInstance();
    }

    // Yields false so that callers can log and leave in one return statement.
    bool pembraDspFail (const juce::String& text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
        return false;
    }

    /** The whole file, or false when it is missing or cannot be read. */
    bool pembraDspReadLocalFile (const juce::File& file, juce::MemoryBlock& bytes)
    {
        return file != juce::File() && file.existsAsFile() && file.loadFileAsData (bytes);
    }

    /** Every DSP proxy of the device online or offline; without a manager there are none. */
    void pembraDspSetDeviceProxiesOnline (juce::uint64 deviceID, bool isOnline)
    {
        if (auto* manager = KDSPProxyManager::KfindInstance())
            manager->KsetDeviceDSPProxiesOnline (deviceID, isOnline);
    }

    /** Whether somebody uses a DSP proxy of the device. */
    bool pembraDspHasProxiesInUse (juce::uint64 deviceID)
    {
        auto* manager = KDSPProxyManager::KfindInstance();
        if (manager == nullptr)
            return false;
        juce::Array<KDSPParameterID*> identifiers;
        manager->KgetDeviceDSPParameterIDs (deviceID, identifiers);
        // The pointers are only counted here; they are neither kept nor deleted.
        return ! identifiers.isEmpty();
    }

    // Counts the project loads running in the whole process. The count is read and changed only
    // under the lock.
    struct PembraDspUploadGate
    {
        juce::CriticalSection lock;
        int running = 0;
    };

    PembraDspUploadGate& pembraDspUploadGate()
    {
        // A function-local static is created once, even when several threads arrive together, so
        // all proxies share the same gate.
        static PembraDspUploadGate gate;
        return gate;
    }

}

//==============================================================================
KPembraDSPDeviceProxy::KPembraDSPDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KPembraDeviceProxy (std::move (identity), context)
{
    korderOnlineWorkAfterOfflineWork();
    const auto deviceID = KgetDeviceID64();
    // One core is assumed until KsetDeviceDefinitionCache knows the processor's core count and
    // sets up the header again.
    netlist.KinitializeNetlistHeader (deviceID, 1);
    schematic.KsetDeviceID (deviceID, {}, 1000);
    preset.KsetDeviceID (deviceID);
    thirdPartyConfig.KsetDeviceID (deviceID);

    // A random start spreads the periodic reads, so that proxies created together do not all ask
    // on the same tick.
    syncCounter = KDSPPeriodicRead::KgetRandomStart (KUtility::KgetSystemSettings().dspPeriodicRead);
}

KPembraDSPDeviceProxy::~KPembraDSPDeviceProxy()
{
    // The holds are let go while the object is still whole, before its members are destroyed.
    kreleaseBoundDSPProxies();
}

KPembraDeviceID* KPembraDSPDeviceProxy::KgetPembraDeviceID() const
{
    return kgetPembraRecord();
}

void KPembraDSPDeviceProxy::kreleaseBoundDSPProxies()
{
    boundDSPProxies.KreleaseAll();
}

int KPembraDSPDeviceProxy::KgetBoundDSPProxyCount() const
{
    return boundDSPProxies.KgetCount();
}

// Taking and dropping the lock is the whole wait: it returns once a read that holds the lock has
// ended. A read that starts later is not waited for, and a thread that already holds the lock
// passes straight through.
void KPembraDSPDeviceProxy::KwaitForCurrentValueRead()
{
    const juce::ScopedLock sl (currentValueLock);
}

//==============================================================================
// Remote commands

bool KPembraDSPDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    // Both load commands share this path. They differ in the last argument of the load, which
    // leaves out the comparison with the design the device already has.
    if (values.size() == kLoadImagesValueCount && (code == kLoadImagesCommand || code == kForceLoadImagesCommand))
    {
        // The load below only borrows pointers from this object, so it has to stay alive until the
        // load has returned.
        KDesignLoadImages images;
        if (! images.KtakeFrom (values))
            return false;

        // Held for the whole load: a current-value read of command 15 waits for its end.
        const juce::ScopedLock loading (loadLock);
        // The gate comes after loadLock, so a second load of the same device waits for the first
        // without using up a shared place.
        kenterUploadGate (kgetNetworkSettings());
        const bool result = kloadDeviceNetlistPresetSchematic (images.netlist.get(), images.preset.get(), images.schematic.get(),
                                                               images.config.get(),
                                                               static_cast<bool> (values.getReference (4)),
                                                               values.getReference (5).toString(), values.getReference (6).toString(),
                                                               code == kForceLoadImagesCommand);
        // A failed load comes back here too, since it reports by return value, and its place in
        // the gate is freed.
        kleaveUploadGate();

        // The flag follows the latest load, so a successful one clears what an earlier failure had
        // set.
        KsetDeviceStatusFlag (kLoadFailedFlag, ! result);
        return result;
    }

    if (values.isEmpty())
    {
        switch (code)
        {
            case kOnlineCommand:
            {
                pembraDspSetDeviceProxiesOnline (KgetDeviceID64(), true);
                const auto& settings = kgetNetworkSettings();
                // At least one attempt is made, even when the setting is 0 or negative.
                const int attempts = juce::jmax (1, settings.pembraOnlineReadAttempts);
                for (int attempt = 0; attempt < attempts; ++attempt)
                {
                    // Not forced, so a netlist or schematic whose hash matches the record is not
                    // fetched again. A check that was skipped also returns true and ends the
                    // retries.
                    if (kcheckDSPDeviceOnlineAction (false, true, true))
                    {
                        KsetProxyState (kStateOnline);
                        return true;
                    }
                    // Stopped services reach no unit: retrying would only hold the console's
                    // close, which waits for the running commands, past its wait.
                    if (! pembraDspService().KhasTCPClients())
                        break;
                    juce::Thread::sleep (settings.pembraOnlineReadRetryWaitMs);
                }
                return pembraDspFail ("KPembraDSPDeviceProxy->KperformRemoteCommand: Online Full Read action failed after all retry.");
            }
            case kOfflineCommand:
            {
                // The DSP proxies are marked offline before the connections are released.
                pembraDspSetDeviceProxiesOnline (KgetDeviceID64(), false);
                const bool wentOffline = kgoOffline();
                // Called before the result is tested, so that a failed offline action counts as
                // ended too.
                kofflineWorkEnded();
                if (! wentOffline)
                    return pembraDspFail ("KPembraDSPDeviceProxy->KperformRemoteCommand: Error performing device offline action");
                return true;
            }
            // This entry respects loadLock. The load itself calls kreadDeviceCurrentValue
            // directly, because it already runs under that lock.
            case kReadCurrentValueCommand: return kreadDeviceCurrentValueAfterLoad();
            case kReadResourceCommand:
                if (! kreadDeviceResourceInfo())
                    return pembraDspFail ("KPembraDSPDeviceProxy->KperformRemoteCommand: Error reading device usage info");
                return true;
            default: break;
        }
    }
    else if (values.size() == 1)
    {
        const auto& arg = values.getReference (0);
        switch (code)
        {
            case kRecallPresetCommand:
            {
                auto* record = kgetPembraRecord();
                return record != nullptr && pembraDspService().KsendTCPCommand (record, "/Dev/CurrentPreset", juce::String ((int) arg));
            }
            case kReadReportCommand: return kreadDeviceFileToLocalFile (pembraDspReportPath, arg.toString(), false);
            case kSamplingRateCommand: return ksetDeviceSamplingRate ((int) arg);
            case kReadProjectBackupCommand: return kreadDeviceFileToLocalFile (pembraDspBackupPath, arg.toString(), true);
            case kReadTouchPanelConfigCommand: return kreadDeviceFileToLocalFile (pembraDspTouchPanelPath, arg.toString(), false);
            default: break;
        }
    }

    // Codes without a case above arrive here, and so do known codes that come with a different
    // number of values.
    return KPembraDeviceProxy::KperformRemoteCommand (code, values);
}

bool KPembraDSPDeviceProxy::kgoOffline()
{
    auto* record = kgetPembraRecord();
    const bool result = record != nullptr && pembraDspService().KreleaseDeviceConnections (record, true);
    // The status and the two file flags are reset even without a record or after a failed release;
    // only the result tells the cases apart.
    KsetDeviceStatus (0);
    hasReportFile = false;
    hasRuntimeLog = false;
    return result;
}

bool KPembraDSPDeviceProxy::kreadDeviceResourceInfo()
{
    auto* record = kgetPembraRecord();
    std::array<juce::int32, 8> read {};
    if (record == nullptr || ! pembraDspService().KreadDeviceResourceInfo (record, read))
        return false;

    // The service reads temperature, PMDA 1, DMDA 1, external memory 1, PMDA 2, DMDA 2,
    // external memory 2 and write errors; the record keeps DMDA, PMDA and memory of both
    // DSPs first.
    KPembraDeviceID::KResourceUsage usage { (juce::uint32) read[2], (juce::uint32) read[5], (juce::uint32) read[1],
                                            (juce::uint32) read[4], (juce::uint32) read[3], (juce::uint32) read[6],
                                            (juce::uint32) read[0], (juce::uint32) read[7] };
    // For example read[5], DMDA 2, has become the second field, and read[0], the temperature, the
    // seventh.
    record->KsetResourceUsage (usage);
    KsendProxyActionMessage (pembraDspResourceRead);
    return true;
}

bool KPembraDSPDeviceProxy::ksetDeviceSamplingRate (int rate)
{
    // The device's data is cleared first, and without that no rate is sent. The clear also takes
    // the proxy offline and empties the local presets.
    if (! ksendSimpleCPUCommand())
        return false;

    // Leaves the device time to settle after the clear before the next command reaches it.
    juce::Thread::sleep (kgetNetworkSettings().pembraClearDataSettleMs);
    auto* record = kgetPembraRecord();
    return record != nullptr && pembraDspService().KsendTCPCommandNoReply (record, "/Dev/SamplingRate", juce::String (rate));
}

bool KPembraDSPDeviceProxy::ksendSimpleCPUCommand()
{
    const bool result = ksendTextCommand (KPembraMessage::kCommandRun, "/Dev/ClearData", "1");
    // The proxy goes offline whether or not the command got through. The local presets are emptied
    // only when it did, because until then the device may still hold them.
    KsetProxyState (kStateOffline);
    if (! result)
        return false;

    preset.KclearAllPresets();
    return true;
}

//==============================================================================
// Status, definition and firmware state

bool KPembraDSPDeviceProxy::KsetDeviceStatus (juce::uint32 status)
{
    // The old status has to be taken before the base class replaces it. Without a record it counts
    // as 0, so no bit can be seen to fall.
    const auto* held = KgetDeviceIDRecord();
    const juce::uint32 old = held != nullptr ? held->KgetStatus() : 0;
    if (! KPembraDeviceProxy::KsetDeviceStatus (status))
        return false;

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return true;

    auto& service = pembraDspService();
    // Runs on the falling edge only: 0x20 to 0x00 enters the block, while 0x20 to 0x20 and 0x00 to
    // 0x20 do not.
    if ((old & pembraDspFilesPendingBit) != 0 && (status & pembraDspFilesPendingBit) == 0)
    {
        // The order matters: connections are released, the files are looked at, and the update
        // connection is opened again before the values are read. The results are not tested,
        // because the new status stands whatever these steps achieve.
        service.KreleaseDeviceConnections (record, false);
        bool changed = false;
        kreadDeviceFileStatus (changed);
        service.KopenDeviceUpdateConnection (record);
        if (changed)
            KsendProxyActionMessage (pembraDspImagesChanged);
        kreadDeviceCurrentValue();
    }

    // Both bits can fall in one update, as in 0xA0 to 0x00; this release then comes after the
    // refresh above.
    if ((old & pembraDspReleaseBit) != 0 && (status & pembraDspReleaseBit) == 0)
        service.KreleaseDeviceConnections (record, true);

    return true;
}

// Loads the local images from their cache files and checks them against the record. A netlist or
// schematic that is missing or does not match gets its hash in the record emptied, so the next
// online read sees a difference from the device and fetches the image again.
void KPembraDSPDeviceProxy::KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse)
{
    KPembraDeviceProxy::KsetDeviceDefinitionCache (definitionToUse);

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return;

    const auto deviceID = record->KgetDeviceID();
    const auto* processor = definition != nullptr ? definition->KgetProcessor() : nullptr;
    // Without a processor definition one core is assumed, and the jmax below raises a count of 0
    // to 1.
    const int cores = processor != nullptr ? processor->KgetNumberOfDSPCores() : 1;
    netlist.KinitializeNetlistHeader (deviceID, (juce::uint32) juce::jmax (1, cores));
    // The test stops at a failed load, so a hash is computed and compared only for an image that
    // came from the file.
    if (! netlist.KloadFromCacheFile() || netlist.KgenerateHash() != record->KgetNetlistHash())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy::KsetDeviceDefinitionCache: netlist local cache and hash mismatch. Device : "
                                                  + record->KgetDeviceName());
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy::KsetDeviceDefinitionCache: clearing device ID netlist hash value");
        record->KsetNetlistHash ({});
    }

    schematic.KsetDeviceID (deviceID, {}, 1000);
    const bool schematicLoaded = schematic.KloadFromCacheFile();
    // The size is compared as well as the hash, as in the online read. Emptying the hash alone is
    // enough to make that read fetch the schematic again.
    if (! schematicLoaded || schematic.KgenerateHash() != record->KgetSchematicHash()
        || schematic.KgetDataSize() != record->KgetSchematicSize())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy::KsetDeviceDefinitionCache: schematic local cache and hash mismatch. Device : "
                                                  + record->KgetDeviceName());
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy::KsetDeviceDefinitionCache: clearing device ID schematic hash value");
        record->KsetSchematicHash ({});
    }

    preset.KsetDeviceID (deviceID);
    // A missing preset cache is logged and accepted: the online read goes slot by slot and fetches
    // the presets that are not held locally.
    if (! preset.KloadFromCacheFile())
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy::KsetDeviceDefinitionCache: Error loading preset local cache");
    // The slot comparisons in the online read and in the project load use these hashes, so they
    // have to match the presets just loaded.
    preset.KgenerateAllHashes();

    // Only the device ID is set here; the configuration's cache file is not loaded.
    thirdPartyConfig.KsetDeviceID (deviceID);
}

void KPembraDSPDeviceProxy::kcheckFirmwareUpgradeState()
{
    KCalvoriaDeviceProxy::kcheckFirmwareUpgradeState();

    auto* record = kgetPembraRecord();
    if (definition == nullptr || record == nullptr)
        return;

    const auto* model = definition->KgetDeviceModel();
    const juce::String newest = model != nullptr ? model->KgetCPUFirmware() : juce::String();
    // The newest version is the first argument and the result is negated, so swapping the
    // arguments would change the meaning. Without a known newest version the flag is cleared.
    const bool older = newest.isNotEmpty() && ! KUtility::KcompareVersionText (newest, record->KgetMainVersionBase());
    KsetDeviceStatusFlag (kOlderFirmwareFlag, older);
}

//==============================================================================
// Device files

bool KPembraDSPDeviceProxy::kreadDeviceFileStatus (bool& changed)
{
    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return false;

    auto& service = pembraDspService();
    // A file counts as present only when the query succeeds and the size is above 0. Otherwise its
    // hash becomes empty, so a failed query and an absent file look the same to the comparison
    // below.
    const auto readFile = [&service, record] (const char* path, juce::String* hash)
    {
        juce::int32 size = 0;
        juce::String read;
        const bool present = service.KreadDeviceFileInfo (record, path, size, read) && size > 0;
        if (hash != nullptr)
            *hash = present ? read : juce::String();
        return present;
    };

    juce::String backupHash, touchPanelHash;
    hasReportFile = readFile (pembraDspReportPath, nullptr);
    hasRuntimeLog = readFile (kRuntimeLogPath, nullptr);
    hasProjectBackupFile = readFile (pembraDspBackupPath, &backupHash);
    hasTapviewConfigFile = readFile (pembraDspTouchPanelPath, &touchPanelHash);

    // A file removed from the device shows up as an empty hash against a stored one and counts as
    // a change. The flag is only raised here, never lowered, so a caller can collect several
    // checks in it.
    if (backupHash != record->KgetProjectHash() || touchPanelHash != record->KgetTouchPanelConfigHash())
    {
        record->KsetProjectHash (backupHash);
        record->KsetTouchPanelConfigHash (touchPanelHash);
        changed = true;
    }
    return true;
}

//==============================================================================
// Online read

bool KPembraDSPDeviceProxy::kcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValues, bool updateCache)
{
    // Passes a wait limit of 0, where kverifyLoadedImages passes a positive one because it depends
    // on a fresh read.
    return kperformOnlineRead (forceRead, readCurrentValues, updateCache, 0);
}

// Goes from clock and files through design info, netlist, schematic and presets to the current
// values. forceRead concerns the netlist and schematic only; presets are compared by hash either
// way. Once the check has started, each way out has to reach kendOnlineCheckProcess, through
// finish or directly.
bool KPembraDSPDeviceProxy::kperformOnlineRead (bool forceRead, bool readCurrentValues, bool updateCache, int waitLimitMs)
{
    // A read-back check must read the device itself: a check that is still running read it
    // before the load and proves nothing.
    const auto start = kbeginOnlineRead (waitLimitMs);
    // A skipped check counts as success and other outcomes as failure. In neither case was a check
    // begun, so none is ended here.
    if (start != KOnlineReadStart::started)
        return start == KOnlineReadStart::skipped;

    bool changed = false;
    bool presetsChanged = false;
    // The message is sent after a failure too, because images fetched before the failing step have
    // already been replaced. The references let it see changes made after this point.
    const auto finish = [this, &changed, &presetsChanged] (bool result)
    {
        if (changed || presetsChanged)
            KsendProxyActionMessage (pembraDspImagesChanged);
        kendOnlineCheckProcess();
        return result;
    };
    const auto fail = [&finish] (const char* text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
        return finish (false);
    };

    auto* record = kgetPembraRecord();
    if (record == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy->kcheckDSPDeviceOnlineAction: Invalid Device ID object");
        kendOnlineCheckProcess();
        return false;
    }

    auto& service = pembraDspService();

    juce::String clock;
    if (service.KreadDeviceRTClock (record, clock))
    {
        kmarkDeviceClock (clock);
    }
    else
    {
        // An unreadable clock does not fail the check: it is shown as out of sync, and any earlier
        // mark of being ahead is removed.
        KsetDeviceStatusFlag (kClockNotInSyncFlag, true);
        KsetDeviceStatusFlag (kClockAheadFlag, false);
    }

    // A file that cannot be queried just appears as absent, so the check goes on without testing a
    // result.
    kreadDeviceFileStatus (changed);

    juce::String projectID, netlistHash, schematicHash;
    juce::int32 netlistSize = 0, schematicSize = 0;
    // A size of -1 is treated as a failed read, while 0 is a valid answer that leads to the
    // empty-device branch further down.
    if (! service.KreadDeviceConfigInfo (record, projectID, netlistHash, netlistSize, schematicHash, schematicSize) || netlistSize == -1
        || schematicSize == -1)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading device config!");
        KsetProxyState (pembraDspStateReadFailed);
        return finish (false);
    }

    bool schedulerOn = false, controllerOn = false;
    juce::String schedulerHash, controllerHash;
    // The results of both calls are not tested. The flags and hashes start as false and empty, and
    // that is what gets compared if a call sets nothing.
    service.KreadDeviceSchedulerInfo (record, pembraDspSchedulerPath, schedulerOn, schedulerHash);
    service.KreadDeviceControllerInfo (record, pembraDspControllerPath, controllerOn, controllerHash);
    if (schedulerOn != record->KisScheduler() || schedulerHash != record->KgetSchedulerHash() || controllerOn != record->KisController()
        || controllerHash != record->KgetControllerHash())
    {
        record->KsetScheduler (schedulerOn, schedulerHash);
        record->KsetController (controllerOn, controllerHash);
        changed = true;
    }

    // Needs a netlist on the device, and then either a forced read or a hash that differs from the
    // record.
    if (netlistSize > 0 && netlistHash.isNotEmpty() && (forceRead || netlistHash != record->KgetNetlistHash()))
    {
        if (! kreadNetlistFromDevice (*record, netlistSize, updateCache, changed, "KPembraDSPDeviceProxy"))
            return finish (false);
        // Stores the hash text the device reported, also when updateCache is false and
        // kreadNetlistFromDevice has left the record alone.
        record->KsetNetlistHash (netlistHash);
    }

    // A size that differs from the record is enough to fetch the schematic, even with equal
    // hashes. Negative sizes other than -1 pass this test and are refused in
    // kreadSchematicFromDevice.
    if (schematicSize != 0 && schematicHash.isNotEmpty()
        && (forceRead || (juce::uint32) schematicSize != record->KgetSchematicSize() || schematicHash != record->KgetSchematicHash()))
    {
        if (! kreadSchematicFromDevice (*record, schematicSize, updateCache, changed, "KPembraDSPDeviceProxy"))
            return finish (false);
    }

    // Either image missing makes the whole device count as empty. Its presets are dropped locally,
    // the proxy goes offline and the check ends as failed, although the device did answer.
    if (netlistSize == 0 || netlistHash.isEmpty() || schematicSize == 0 || schematicHash.isEmpty())
    {
        KUtility::KwriteLog (K_LOG_DEBUG, "KPembraDSPDeviceProxy->kcheckDSPDeviceOnlineAction: detected empty device!");
        preset.KclearAllPresets();
        if (updateCache)
            preset.KwriteToCacheFile();
        KsetProxyState (kStateOffline);
        return finish (false);
    }

    KPembraService::KPresetStates states {};
    KPembraService::KPresetSizes sizes {};
    KPembraService::KPresetTexts names, hashes;
    if (! service.KreadDevicePresetInfo (record, states, sizes, names, hashes))
        return fail ("KPembraDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading preset info!");

    // A slot the device does not hold is cleared locally, one with an equal hash is left alone,
    // and one with another hash is fetched. An unchanged device therefore causes no cache write
    // and no message.
    for (int slot = 0; slot < kNumPresetSlots; ++slot)
    {
        const auto number = (juce::uint16) slot;
        const auto& deviceHash = hashes[(size_t) slot];
        // Read as signed, a size of 0xFFFFFFFF is -1 and counts as absent.
        if (states[(size_t) slot] == pembraDspAbsentPreset || (juce::int32) sizes[(size_t) slot] <= 0)
        {
            if (preset.KhasPreset (number))
            {
                preset.KclearPreset (number);
                presetsChanged = true;
            }
        }
        else if (preset.KgetHash (number) == deviceHash)
        {
        }
        else if (deviceHash.isNotEmpty())
        {
            juce::uint32 room = 0;
            // The preset is read straight into the slot of the local image, with room as the limit
            // for the read.
            auto* buffer = preset.KgetEntirePresetBuffer (number, room);
            if (buffer == nullptr || ! service.KreadDevicePresetData (record, number, buffer, room))
                return fail ("KPembraDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading preset data!");
            // The size is set before the hash is generated, so that the hash is taken from the
            // slot in its final form.
            preset.KupdatePresetDataSize (number, (juce::int32) sizes[(size_t) slot]);
            preset.KgenerateHash (number);
            presetsChanged = true;
        }
        else
        {
            // The device reports a preset without a hash, so a local copy could not be confirmed
            // by comparison and is dropped.
            preset.KclearPreset (number);
            presetsChanged = true;
        }
    }
    if (presetsChanged && updateCache)
        preset.KwriteToCacheFile();

    // The record's table is what a compile compares its presets with to decide whether the
    // processor already holds the design; a compile may read it meanwhile on the message
    // thread, so it is replaced whole rather than emptied and refilled.
    std::map<juce::uint16, juce::String> table;
    // The table takes the device's own hash texts, and only for slots that are held locally and
    // came with a hash.
    for (int slot = 0; slot < kNumPresetSlots; ++slot)
        if (preset.KhasPreset ((juce::uint16) slot) && hashes[(size_t) slot].isNotEmpty())
            table[(juce::uint16) slot] = hashes[(size_t) slot];
    record->KsetPresetHashes (std::move (table));

    // Comes last, so a failure here fails the check although the images are already up to date.
    if (readCurrentValues && ! kreadDeviceCurrentValue())
        return fail ("KPembraDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading or applying Current Value from Device!");

    return finish (true);
}

// A failure sets the proxy state and sends the message here but does not end the check; the caller
// has to do that, as kfinishFixedDesignCheck does.
bool KPembraDSPDeviceProxy::kreadDesignInfo (KPembraDeviceID& record, KDesignInfo& info, const char* className)
{
    if (pembraDspService().KreadDeviceConfigInfo (&record, info.projectID, info.netlistHash, info.netlistSize, info.schematicHash,
                                                  info.schematicSize)
        && info.netlistSize != -1)
        return true;

    KUtility::KwriteLogText (K_LOG_ERROR, juce::String (className) + "->kcheckDSPDeviceOnlineAction: error reading device config!");
    KsetProxyState (pembraDspStateReadFailed);
    KsendProxyActionMessage (pembraDspImagesChanged);
    return false;
}

// Second half of an online check for a device that should run one given design. The caller has
// begun the check and filled info. A running netlist is compared with the design, a missing one is
// reloaded, and then the current values are read. Each way out ends the check exactly once.
bool KPembraDSPDeviceProxy::kfinishFixedDesignCheck (KPembraDeviceID& record, KDesignInfo& info, const KPembraDefaultDesign& design,
                                                     const std::function<bool()>& reload, bool readCurrentValues, bool updateCache,
                                                     bool changed, const char* className)
{
    const juce::String prefix = juce::String (className) + "->kcheckDSPDeviceOnlineAction: ";
    const auto end = [this, changed] (bool result)
    {
        if (changed)
            KsendProxyActionMessage (pembraDspImagesChanged);
        kendOnlineCheckProcess();
        return result;
    };

    if (info.KhasNetlist())
    {
        // Another design only raises the flag and is left running; reload is called only when the
        // device has no netlist.
        KsetDeviceStatusFlag (kNotDefaultDesignFlag, ! design.KisRunBy ((juce::uint32) info.netlistSize, info.netlistHash));
    }
    else
    {
        // The flag is cleared only after a successful reload, but the design info is read again in
        // both cases, since the device alone can tell what it now holds.
        if (reload())
            KsetDeviceStatusFlag (kNotDefaultDesignFlag, false);
        if (! kreadDesignInfo (record, info, className))
        {
            kendOnlineCheckProcess();
            return false;
        }
    }

    // Tested a second time because the reload may have given an empty device its netlist. If there
    // is still none, the device is treated as empty below.
    if (info.KhasNetlist())
    {
        record.KclearPresetHashes();
        if (readCurrentValues && ! kreadDeviceCurrentValue())
        {
            KUtility::KwriteLogText (K_LOG_ERROR, prefix + "error reading or applying Current Value from Device!");
            return end (false);
        }
        return end (true);
    }

    KUtility::KwriteLogText (K_LOG_DEBUG, prefix + "detected empty device!");
    preset.KclearAllPresets();
    if (updateCache)
        preset.KwriteToCacheFile();
    KsetProxyState (kStateOffline);
    return end (false);
}

// The bytes go into a temporary block first, and the netlist takes them only after the whole
// transfer, so a failed transfer leaves the earlier image in place.
bool KPembraDSPDeviceProxy::kreadNetlistFromDevice (KPembraDeviceID& record, juce::int32 size, bool updateCache, bool& changed,
                                                   const char* className)
{
    const juce::String prefix = juce::String (className) + "->kcheckDSPDeviceOnlineAction: ";

    // The device's word for the size is checked against the netlist's room before anything
    // is read into it.
    std::vector<juce::uint8> bytes;
    // A size that is 0, negative or too large leaves the vector empty, which the next test turns
    // into the error. The sign is tested before the cast, because -5 as unsigned would be
    // 4294967291.
    if (size > 0 && (juce::uint32) size <= netlist.KgetBufferSize())
        bytes.resize ((size_t) size);
    if (bytes.empty() || ! pembraDspService().KreadDeviceNetlist (&record, bytes.data(), (juce::uint32) bytes.size())
        || ! netlist.KloadFromMemoryBuffer (bytes.data(), (int) bytes.size()))
        return pembraDspFail (prefix + "error reading Netlist Data from Device!");

    netlist.KgenerateHash();
    // Without updateCache this method touches neither the record nor the cache file. The project
    // load relies on that and writes its caches only once the read-back has matched.
    if (updateCache)
    {
        record.KsetNetlistHash (netlist.KgetHash());
        record.KsetNetlistSize ((juce::uint32) size);
        changed = true;
        // A failed netlist cache write is only logged, whereas a failed schematic cache write
        // fails the read.
        if (! netlist.KwriteToCacheFile())
            KUtility::KwriteLogText (K_LOG_ERROR, prefix + "error writing Netlist to cache file!");
    }
    return true;
}

bool KPembraDSPDeviceProxy::kreadSchematicFromDevice (KPembraDeviceID& record, juce::int32 size, bool updateCache, bool& changed,
                                                     const char* className)
{
    const juce::String prefix = juce::String (className) + "->kcheckDSPDeviceOnlineAction: ";

    // A schematic travels in one frame: a size beyond the largest frame cannot be read.
    if (size < 0 || size > kgetNetworkSettings().maxTextFrameSize)
        return pembraDspFail (prefix + "error reading Schematic Data from Device!");

    // Unlike the netlist, the schematic is read directly into its own buffer, so the earlier
    // content is not kept aside for a failed read.
    auto* data = schematic.KallocateDataBuffer ((juce::uint32) size);
    if (data == nullptr || ! pembraDspService().KreadDeviceSchematic (&record, data, (juce::uint32) size)
        || (updateCache && ! schematic.KwriteToCacheFile()))
        return pembraDspFail (prefix + "error reading Schematic Data from Device!");

    // The hash comes from the bytes just received, so the record below gets a computed value and
    // not the text the device reported.
    schematic.KgenerateHash();
    if (updateCache)
    {
        record.KsetSchematicHash (schematic.KgetHash());
        record.KsetSchematicSize ((juce::uint32) size);
        changed = true;
        if (! schematic.KwriteToCacheFile())
            return pembraDspFail (prefix + "error writing Schematic to cache file!");
    }
    return true;
}

//==============================================================================
// Current values

bool KPembraDSPDeviceProxy::kreadDeviceCurrentValue()
{
    // Also read on the service thread when the device's status asks for it, outside any command.
    const KProgressWork work (*this);
    // The flag is tested and set in one atomic step. Of two callers arriving together one reads,
    // and the other returns true at once without waiting for the values.
    bool expected = false;
    if (! currentValueReadBusy.compare_exchange_strong (expected, true))
        return true;

    // Held until the method returns, which is what KwaitForCurrentValueRead waits for.
    const juce::ScopedLock sl (currentValueLock);
    // Each exit from here on has to pass through this: a busy flag left set would make later calls
    // return true without reading. It also ends the progress of a project load, for which this
    // read is the last exchange with the device.
    const auto done = [this] (bool result)
    {
        loadingInProgress = false;
        stepCount = 0;
        stepsDone = 0;
        currentValueReadBusy = false;
        return result;
    };

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return done (false);

    // During a project load the step counts belong to the load and are left alone. A read on its
    // own counts as one step.
    if (! loadingInProgress.load())
    {
        stepCount = 1;
        stepsDone = 0;
    }

    // Without the running service only the values of parameters somebody uses are worth a
    // read: those of the device's DSP proxies in use.
    if (! pembraDspService().KisStarted() && ! pembraDspHasProxiesInUse (KgetDeviceID64()))
        return done (true);

    // The nothrow form turns a failed allocation into null, which is handled below like a failed
    // read.
    std::unique_ptr<juce::uint8[]> buffer (new (std::nothrow) juce::uint8[kCurrentValueBufferSize]);
    // Goes into the call as the room in the buffer and is used afterwards as the number of bytes
    // to walk.
    juce::uint32 size = kCurrentValueBufferSize;
    if (buffer == nullptr || ! pembraDspService().KreadDeviceCurrentDSPValue (record, buffer.get(), size)
        || ! kapplyDeviceCurrentValueToDSPProxy (buffer.get(), size))
        return done (false);

    return done (true);
}

bool KPembraDSPDeviceProxy::kreadDeviceCurrentValueAfterLoad()
{
    // A read beside a project load would end the load's progress and loading flag, and the
    // load's own read-back would find it running and be skipped: it waits for the load.
    const juce::ScopedTryLock attempt (loadLock);
    // The try lock already holds loadLock when it succeeds, so no load can start during this read.
    if (attempt.isLocked())
        return kreadDeviceCurrentValue();

    // Called before the blocking lock, while the command still has its wait ahead of it.
    kwaitingForLoad();
    const juce::ScopedLock loading (loadLock);
    return kreadDeviceCurrentValue();
}

bool KPembraDSPDeviceProxy::kapplyDeviceCurrentValueToDSPProxy (const juce::uint8* buffer, juce::uint32 size)
{
    auto* manager = KDSPProxyManager::KgetInstance();
    if (manager == nullptr)
        return pembraDspFail ("KPembraDSPDeviceProxy->kapplyDeviceCurrentValueToDSPProxy: Cannot obtian DSP Proxy manager");
    // A missing block is not an error; there is simply nothing to apply.
    if (buffer == nullptr)
        return true;

    const auto deviceID = KgetDeviceID64();
    // The callback runs inside the walk, once for each recognised record, so what it captures
    // stays valid. A parameter that already has a proxy just gets its new value; otherwise a proxy
    // is made and held first.
    return KPembraCurrentValueBlock::KwalkBlock (buffer, size, deviceID, [this, manager, deviceID] (KDSPKelvanParameterID& identifier,
                                                                                                   const juce::String& text) {
        if (! manager->KhasDSPProxy (deviceID, &identifier))
        {
            // Held from under the manager's lock: on this thread the release pass could
            // otherwise delete the new proxy before it is kept.
            auto proxy = manager->KholdDSPProxy (deviceID, &identifier);
            // If no proxy can be held, this one value is dropped and the walk goes on with the
            // next record.
            if (! proxy)
                return;

            // Each proxy the device's values made is held once, so that the release pass
            // keeps it while this device lives.
            boundDSPProxies.KholdOnce (std::move (proxy));
        }
        manager->KsetDSPProxyValueFromText (&identifier, text);
    });
}

//==============================================================================
// Periodic read

void KPembraDSPDeviceProxy::KnetworkTimerCallback()
{
    // Read again on each tick, so a changed period takes effect without creating the proxy anew.
    const int period = KUtility::KgetSystemSettings().dspPeriodicRead;

    // The base class handles its tick first, so the offline countdown is asked for after that.
    KPembraDeviceProxy::KnetworkTimerCallback();

    // A tick that is due puts the read in the command queue instead of running it in the timer
    // callback. If that fails, the error is logged and the next due tick tries again.
    if (KDSPPeriodicRead::KcountTick (syncCounter, period, KgetOfflineCountdown())
        && ! KprocessRemoteCommand (kQueuedMode, kReadCurrentValueCommand, {}))
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy::timerCallback: Error trying to sync DSP data!");
}

//==============================================================================
// Project load

int KPembraDSPDeviceProxy::KgetRunningLoadCount()
{
    auto& gate = pembraDspUploadGate();
    // The result is a snapshot: another load may enter or leave as soon as the lock is dropped.
    const juce::ScopedLock sl (gate.lock);
    return gate.running;
}

// Polls for a place with no time limit, so it returns only if the limit is at least 1. With a
// limit of 2 and two loads running, a third sleeps between looks until one of them leaves.
bool KPembraDSPDeviceProxy::kenterUploadGate (const KNetworkSettings& settings)
{
    auto& gate = pembraDspUploadGate();
    for (;;)
    {
        {
            // The inner scope drops the lock before the sleep, because kleaveUploadGate needs it
            // to free a place.
            const juce::ScopedLock sl (gate.lock);
            if (gate.running < settings.pembraUploadGateLimit)
            {
                ++gate.running;
                break;
            }
        }
        juce::Thread::sleep (settings.pembraUploadGatePollMs);
    }
    // The load pauses for one more interval with its place already counted, so other loads see the
    // place as taken meanwhile.
    juce::Thread::sleep (settings.pembraUploadGatePollMs);
    return true;
}

void KPembraDSPDeviceProxy::kleaveUploadGate()
{
    auto& gate = pembraDspUploadGate();
    const juce::ScopedLock sl (gate.lock);
    // The count stops at 0, so leaving without having entered cannot create an extra place.
    if (gate.running > 0)
        --gate.running;
}

// Sends the images in a fixed order: netlist and schematic, presets, third-party table, group IDs,
// project files. They are then read back and compared, and only a match leads on to the caches,
// power-on preset, name and run command. The first failing required step ends the load, and what
// was sent before it stays on the device. The four images are borrowed and must stay unchanged
// during the call.
bool KPembraDSPDeviceProxy::kloadDeviceNetlistPresetSchematic (KDSPKelvanNetlist* N, KDSPKelvanPreset* P, KDSPKelvanSchematic* S,
                                                               KDSPKelvan3rdPartyControlConfig* T, bool withTapviewConfig,
                                                               const juce::String& deviceName, const juce::String& projectText,
                                                               bool force)
{
    if (N == nullptr || P == nullptr || S == nullptr || T == nullptr)
        return pembraDspFail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Null netlist, preset, schematic or config passed in!");

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return pembraDspFail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Invalid Device ID object");

    auto& service = pembraDspService();
    // For failures after loadingInProgress has been raised; the earlier ones call pembraDspFail
    // directly because there is no flag to reset.
    const auto fail = [this] (const juce::String& text)
    {
        loadingInProgress = false;
        return pembraDspFail (text);
    };

    // Hashes, sizes and data pointers are taken once, so the uploads and the design info sent
    // after them describe the same content.
    const juce::String netlistHash = N->KgetHash();
    juce::uint32 netlistSize = 0;
    const juce::uint8* netlistData = N->KgetFilledNetlistBuffer (netlistSize);
    const juce::String schematicHash = S->KgetHash();
    const juce::uint32 schematicSize = S->KgetDataSize();
    const juce::uint8* schematicData = S->KgetDataBuffer();

    bool loadNetlist = true;
    if (! force)
    {
        // The device's project ID is only compared with: the image keeps and sends its own.
        juce::String deviceProjectID, deviceNetlistHash, deviceSchematicHash;
        juce::int32 deviceNetlistSize = 0, deviceSchematicSize = 0;
        if (! service.KreadDeviceConfigInfo (record, deviceProjectID, deviceNetlistHash, deviceNetlistSize, deviceSchematicHash,
                                             deviceSchematicSize))
            return pembraDspFail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error reading Netlist or Schematic info!");

        // The sign is tested before the cast, because -1 as unsigned would be 4294967295. A match
        // leaves out only the netlist and schematic; presets, configuration and project files are
        // still handled.
        if (netlistHash == deviceNetlistHash && deviceSchematicSize >= 0 && schematicSize == (juce::uint32) deviceSchematicSize
            && schematicHash == deviceSchematicHash)
        {
            KUtility::KwriteLog (K_LOG_INFO, "KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: No need to load same netlist to device. Return.");
            loadNetlist = false;
        }
    }

    // The hashes have to be current before the loop below compares them.
    P->KgenerateAllHashes();
    std::vector<juce::uint16> presetsToSend;
    juce::Array<juce::uint16> presetsToDelete;
    // The local preset image is taken as what the device holds. If slot 3 differs it is sent, if
    // slot 4 is filled only in the local image it is deleted on the device, and if slot 5 is equal
    // in both it is left alone.
    for (int slot = 0; slot < kNumPresetSlots; ++slot)
    {
        const auto number = (juce::uint16) slot;
        if (P->KhasPreset (number))
        {
            if (P->KgetHash (number) != preset.KgetHash (number))
                presetsToSend.push_back (number);
        }
        else if (preset.KgetHash (number).isNotEmpty())
        {
            presetsToDelete.add (number);
        }
    }
    const bool presetsChanged = ! presetsToSend.empty() || ! presetsToDelete.isEmpty();

    juce::uint32 configSize = 0;
    const juce::uint8* configData = T->KgetConfigBuffer (configSize);
    static const juce::uint8 emptyConfig[2] = { 0, 0 };
    // An empty table is still uploaded, as two zero bytes. The read-back in kverifyLoadedImages
    // keeps at least two bytes of room to match this.
    if (T->KgetNumOfConfig() == 0 || configData == nullptr)
    {
        configData = emptyConfig;
        configSize = sizeof (emptyConfig);
    }

    // A new netlist with five presets to send gives 3 + 4 + 10 = 17 steps; one preset without a
    // netlist gives 3 + 2 = 5. Deleted presets add none.
    stepCount = 3 + (loadNetlist ? 4 : 0) + (presetsChanged ? 2 * (int) presetsToSend.size() : 0);
    stepsDone = 0;
    // Raised after both counters are set, so the flag does not go up beside the counts of earlier
    // work.
    loadingInProgress = true;

    // Null for a netlist of another type; the card and network configuration steps are then left
    // out.
    auto* pembraNetlist = dynamic_cast<KDSPPembraNetlist*> (N);

    if (loadNetlist)
    {
        // The design info is sent with blank hashes and sizes of 0 before the uploads, and with
        // the real values only after both have succeeded. If an upload breaks off, the blank
        // hashes are the last ones sent, so a later comparison does not take the design for
        // complete. The chain below depends on running in this order and stopping at the first
        // failure.
        const juce::String blankHash = juce::String::repeatedString (" ", 32);
        if (! service.KsendTCPStringCommand (record, KPembraMessage::kCommandRun, "/Dev/NetlistInit", "1")
            || ! service.KsendDeviceMultiSegmentCommand (record, {}, blankHash, 0, blankHash, 0)
            || ! service.KuploadDeviceNetlist (record, netlistData, (int) netlistSize)
            || ! service.KuploadDeviceSchematic (record, schematicData, (int) schematicSize)
            || ! service.KsendDeviceMultiSegmentCommand (record, S->KgetInfoText(), netlistHash, netlistSize, schematicHash, schematicSize))
            return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error updating device Netlist/Schematic!");

        if (pembraNetlist != nullptr && pembraNetlist->KgetCardConfigCount() > 0)
        {
            std::vector<juce::uint8> words;
            for (juce::uint32 i = 0; i < pembraNetlist->KgetCardConfigCount(); ++i)
            {
                const auto word = pembraNetlist->KgetCardConfigList()[(size_t) i];
                // The highest byte goes first: 0x12345678 is sent as 12 34 56 78.
                for (int shift = 24; shift >= 0; shift -= 8)
                    words.push_back ((juce::uint8) ((word >> shift) & 0xFF));
            }
            if (! service.KuploadDeviceCardConfig (record, words.data(), (int) words.size()))
                return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error loading card config to device");
        }
    }

    if (presetsChanged)
    {
        for (const auto number : presetsToSend)
        {
            juce::uint32 size = 0;
            const auto* data = P->KgetFilledPresetBuffer (number, size);
            // The slot was found filled above, so an empty buffer here is an error and not a
            // reason to skip it.
            if (data == nullptr || size == 0 || ! service.KuploadDevicePreset (record, number, data, (int) size))
                return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error loading preset data for Preset ID:"
                             + juce::String (number));
        }
        // Deletions go out together, after the uploads; with nothing to delete no command is sent.
        if (! presetsToDelete.isEmpty() && ! service.KremoveDevicePreset (record, presetsToDelete))
            return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error deleting old preset data");
    }

    if (! service.KuploadDevice3rdPartyConfig (record, configData, (int) configSize))
        return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error updating device 3rd Party Config!");

    if (pembraNetlist != nullptr)
    {
        juce::uint32 size = 0;
        // A failed upload of either network file is logged and the load goes on, unlike the steps
        // around it. The size variable is filled anew by each getter, so each test follows its own
        // call.
        if (const auto* logic = pembraNetlist->KgetNetworkLogicConfig (size); logic != nullptr && size > 0)
            if (! service.KloadDeviceFile (record, juce::String (pembraDspDataFolder) + "NetworkLogicConfig.xml", logic, (int) size))
                KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error uploading Logic network config buffer");
        if (const auto* voltage = pembraNetlist->KgetNetworkVoltageConfig (size); voltage != nullptr && size > 0)
            if (! service.KloadDeviceFile (record, juce::String (pembraDspDataFolder) + "NetworkVoltageConfig.xml", voltage, (int) size))
                KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error uploading Voltage network config buffer");
    }

    const auto& groups = S->KgetDeviceIDList();
    // The schematic has to name at least one group ID; an empty list ends the load.
    if (groups.isEmpty())
        return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error updating empty device group ID!");
    {
        // A longer list is cut, so of 300 IDs the first 256 are sent.
        const int count = juce::jmin (groups.size(), pembraDspMaxGroupIDs);
        std::vector<juce::uint8> bytes;
        bytes.reserve ((size_t) count * 8);
        // Each ID becomes 8 bytes with the highest first, so three IDs make 24 bytes.
        for (int i = 0; i < count; ++i)
            for (int shift = 56; shift >= 0; shift -= 8)
                bytes.push_back ((juce::uint8) ((groups.getUnchecked (i) >> shift) & 0xFF));
        if (! service.KsendDeviceGroupList (record, bytes.data(), (int) bytes.size()))
            return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error updating device group ID!");
    }

    // The method logs its own error, so only the loading flag is left to reset.
    if (! kloadProjectFiles (*record, *N, withTapviewConfig, projectText))
    {
        loadingInProgress = false;
        return false;
    }

    if (const auto failure = kverifyLoadedImages (loadNetlist, *N, *P, *S, *T); failure.isNotEmpty())
        return fail (failure);

    // The caches are written from the members used in the read-back, not from the images passed
    // in, so they hold what was confirmed against the device.
    if (! netlist.KwriteToCacheFile() || ! schematic.KwriteToCacheFile() || ! preset.KwriteToCacheFile()
        || ! thirdPartyConfig.KwriteToCacheFile())
        return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error saving netlist, schematic, preset or 3rd party config to cache file!");

    // KsetDeviceDefinitionCache compares these values with the cache files, so both have to come
    // from the same images.
    record->KsetNetlistHash (netlist.KgetHash());
    record->KsetNetlistSize (netlistSize);
    record->KsetSchematicHash (schematic.KgetHash());
    record->KsetSchematicSize (schematic.KgetDataSize());
    KsendProxyActionMessage (pembraDspImagesChanged);

    // The schematic's project value goes to the device as the number of the preset to start with.
    if (! service.KsendTCPCommand (record, "/Dev/PowerOnPreset", juce::String ((int) S->KgetProjectValue())))
        return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error setting device power on preset!");

    if (! service.KsendDeviceNameChangeRequest (record, deviceName))
        return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error setting device name!");

    // Sent only after a new netlist was loaded; presets and files alone do not need the run
    // command.
    if (loadNetlist && ! service.KsendRunCommand (record))
        return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error issuing netlist run command to device!");

    if (record->KisRemote())
    {
        // A remote device gets its connections released and its update connection opened again
        // before the values are read.
        service.KreleaseDeviceConnections (record, false);
        service.KopenDeviceUpdateConnection (record);
    }

    // This also finishes the load's progress: the read clears loadingInProgress and the step
    // counts on its way out, so the success path below has no reset of its own.
    if (! kreadDeviceCurrentValue())
        return fail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error reading back current value from device!");

    KsetProxyState (kStateOnline);
    return true;
}

// Sends the files that go with the design and sets the scheduler and controller switches. The
// backup and touch panel files are sent only when their MD5 differs from the record. A protocol,
// backup or touch panel file that the project no longer uses is removed from the device.
bool KPembraDSPDeviceProxy::kloadProjectFiles (KPembraDeviceID& record, KDSPKelvanNetlist& N, bool withTapviewConfig,
                                               const juce::String& projectText)
{
    auto& service = pembraDspService();
    auto* pembraNetlist = dynamic_cast<KDSPPembraNetlist*> (&N);
    const bool scheduler = N.KgetScheduleOption() != 0;
    const bool controller = N.KgetControllerOption() != 0;

    // Returns false only when an existing file could not be sent. A missing one returns true, so
    // the callers treat it as nothing to do.
    const auto sendLocal = [&service, &record] (const juce::File& file, const char* devicePath, bool& sent)
    {
        juce::MemoryBlock bytes;
        sent = false;
        if (! pembraDspReadLocalFile (file, bytes))
            return true; // a missing local file is skipped
        sent = true;
        return service.KloadDeviceFile (&record, devicePath, static_cast<const juce::uint8*> (bytes.getData()), (int) bytes.getSize());
    };

    bool sent = false;
    if (scheduler && ! sendLocal (KUtility::KgetAppDataFile ("systemScheduler.conf"), pembraDspSchedulerPath, sent))
        return pembraDspFail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error loading scheduler config file");

    if (controller)
    {
        if (! sendLocal (KUtility::KgetAppDataFile ("ProjectControlSchematic.xml"), pembraDspControllerPath, sent))
            return pembraDspFail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error loading controller config file");

        juce::uint32 size = 0;
        // The getter also fills size. With no definition to send, an older one held by the device
        // is deleted below, so that it does not stay in place beside the new project.
        const auto* protocol = pembraNetlist != nullptr ? pembraNetlist->KgetProtocolDefinitionBuffer (size) : nullptr;
        if (protocol != nullptr && size > 0)
        {
            if (! service.KloadDeviceFile (&record, pembraDspProtocolPath, protocol, (int) size))
                return pembraDspFail ("KPembraDSPDeviceProxy::kloadDeviceNetlistPresetSchematic error updating device generic protocol definition!");
        }
        else if (! KdeleteDeviceFileIfHeld (record, pembraDspProtocolPath))
        {
            return pembraDspFail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error deleting device generic protocol definition!");
        }

        if (pembraNetlist != nullptr && pembraNetlist->KgetInstalledDriverText().isNotEmpty())
        {
            juce::StringArray tokens;
            // The text is a list of driver numbers: "12  7" gives drivers 12 and 7, and the empty
            // token from the double space is removed.
            tokens.addTokens (pembraNetlist->KgetInstalledDriverText(), " \t\r\n", {});
            tokens.removeEmptyStrings();
            for (const auto& token : tokens)
            {
                const int driverID = token.getIntValue();
                juce::MemoryBlock bytes;
                const auto cachePath = KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (driverID);
                // A driver without a readable cache file is skipped. The path is tested before the
                // File is built, because juce::File expects an absolute path.
                if (cachePath.isEmpty() || ! juce::File::isAbsolutePath (cachePath) || ! pembraDspReadLocalFile (juce::File (cachePath), bytes))
                    continue;
                const auto devicePath = juce::String (pembraDspLuaFolder) + "/" + KLuaDeviceDriverDefinitionLibrary::KgetDriverFileName (driverID);
                // A failed driver upload is only logged, whereas a failed protocol definition ends
                // the load.
                if (! service.KloadDeviceFile (&record, devicePath, static_cast<const juce::uint8*> (bytes.getData()), (int) bytes.getSize()))
                    KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error updating Lua device driver definition!");
            }
        }
    }

    // Both switches are sent in either position, so one left on by an earlier project is turned
    // off. They follow the files, so an enabled scheduler or controller finds its file already
    // sent.
    if (! service.KsendTCPCommand (&record, "/Dev/Scheduler/Enable", scheduler ? "1" : "0")
        || ! service.KsendTCPCommand (&record, "/Dev/Controller/Enable", controller ? "1" : "0"))
        return pembraDspFail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Device option setup error");

    const auto backup = KUtility::KgetAppDataFile ("TempProjectXML.zip");
    // The project text itself is not sent; it only has to be present. What goes to the device is
    // the zip file.
    if (scheduler && projectText.isNotEmpty() && backup != juce::File() && backup.existsAsFile())
    {
        if (KUtility::KgetFileMD5Text (backup) != record.KgetProjectHash()
            && ! sendLocal (backup, pembraDspBackupPath, sent))
            return pembraDspFail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error loading project backup file");
    }
    else if (hasProjectBackupFile.load())
    {
        // The result is not tested, so a file that stays behind does not fail the load.
        service.KdeleteDeviceFile (&record, pembraDspBackupPath);
    }

    if (withTapviewConfig)
    {
        // The device ID at the front keeps the files of several devices apart: ID 42 gives
        // 42temp_TapviewConfig.xml.
        const auto touchPanel = KUtility::KgetAppDataFile (juce::String (record.KgetDeviceID()) + "temp_" + "TapviewConfig.xml");
        if (KUtility::KgetFileMD5Text (touchPanel) != record.KgetTouchPanelConfigHash() && ! sendLocal (touchPanel, pembraDspTouchPanelPath, sent))
            return pembraDspFail ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error loading touch panel config file");
    }
    else if (hasTapviewConfigFile.load())
    {
        service.KdeleteDeviceFile (&record, pembraDspTouchPanelPath);
    }

    return true;
}

// Returns an empty text when everything matches, otherwise the error for the caller to log. The
// online read brings the member images up to date with the device, and they are then compared with
// the images that were sent.
juce::String KPembraDSPDeviceProxy::kverifyLoadedImages (bool loadNetlist, KDSPKelvanNetlist& N, KDSPKelvanPreset& P,
                                                         KDSPKelvanSchematic& S, KDSPKelvan3rdPartyControlConfig& T)
{
    const juce::String netlistError ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Netlist verification error");
    // The read is forced only after a netlist was sent; otherwise a hash that matches the record
    // is enough. Current values are left out, and no cache is written before the outcome is known.
    // The jmax keeps the wait limit above the 0 of an ordinary check.
    if (! kperformOnlineRead (loadNetlist, false, false, juce::jmax (1, kgetNetworkSettings().onlineCheckWaitLimitMs)))
        return netlistError;
    if (netlist.KgetHash() != N.KgetHash() || schematic.KgetHash() != S.KgetHash())
        return netlistError;

    // The result is a slot number, so 0 is a mismatch too, and a negative value means that none
    // was found.
    if (const int slot = KfindUnverifiedPreset (P, preset, kNumPresetSlots); slot >= 0)
        return "KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Preset:" + juce::String (slot) + " verification error!";

    // The table is read back into room for the one loaded: a device that answers with more
    // fails the read instead of writing past it.
    juce::uint32 loadedSize = 0;
    T.KgetConfigBuffer (loadedSize);
    // A table of 40 bytes gets 40 bytes of room, and an empty one gets 2, the length that was
    // uploaded for it.
    std::vector<juce::uint8> readBack (juce::jmax<juce::uint32> (2, loadedSize));
    auto* record = kgetPembraRecord();
    const bool read = record != nullptr
                   && pembraDspService().KreadDevice3rdPartyConfig (record, readBack.data(), (juce::uint32) readBack.size());
    // The counts are compared before the hashes, and for two empty tables the hashes are not
    // compared at all.
    if (! read || ! thirdPartyConfig.KloadFromBytes (readBack.data(), (juce::uint32) readBack.size())
        || thirdPartyConfig.KgetNumOfConfig() != T.KgetNumOfConfig()
        || (T.KgetNumOfConfig() != 0 && thirdPartyConfig.KgenerateHash() != T.KgenerateHash()))
        return "KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: 3rd party config verification error!";
    return {};
}

//==============================================================================
// Firmware

bool KPembraDSPDeviceProxy::kloadDeviceFirmware (const KKelvanFirmware* firmware)
{
    // A null pointer, another firmware type and another package kind all go to the base class.
    const auto* package = dynamic_cast<const KPembraFirmware*> (firmware);
    if (package == nullptr || package->KgetFirmwareKind() != kPembraPackageKind)
        return KPembraDeviceProxy::kloadDeviceFirmware (firmware);

    auto* record = kgetPembraRecord();
    const auto* model = definition != nullptr ? definition->KgetDeviceModel() : nullptr;
    const juce::uint16 modelCode = model != nullptr ? model->KgetBootID() : 0;
    // A boot ID of 0 means that the model is not known, and the upload is refused before anything
    // is sent.
    if (record == nullptr || definition == nullptr || modelCode == 0)
        return pembraDspFail ("KPembraDSPDeviceProxy::kloadDeviceFirmware: Invalid Device ID object");

    const bool newUpgradeCommand = KPembraFirmware::KmeetsPackageMinimumVersion (record->KgetVersion());
    const juce::String mainBase = record->KgetMainVersionBase();
    // On a device that does not support it, the main board image is left out without an error.
    const bool mainBoardSupported = KPembraFirmware::KmeetsMinimumVersion (modelCode, mainBase);
    const int content = package->KgetUpgradeType();

    std::vector<KPembraFirmwareImage> images;
    bool cpuSent = false, mainBoardSent = false, ioSent = false, allIOSent = false;
    // Only the pointer and size are stored, so the package has to stay alive until the upload has
    // ended.
    const auto choose = [&images] (const char* path, const juce::uint8* data, juce::uint32 size, const char* mismatch)
    {
        images.push_back ({ path, data, size, mismatch });
    };

    if (content == pembraDspContentCPU || content == pembraDspContentCPUAndMainBoard)
    {
        if (package->KgetImageSize() == 0 || package->KgetImageData() == nullptr)
            return pembraDspFail ("KPembraDSPDeviceProxy::kloadDeviceFirmware: Invalid CPU firmware buffer size!");
        choose ("/root/tmp/Firmware.zip", package->KgetImageData(), package->KgetImageSize(),
                "KPembraDSPDeviceProxy::kloadDeviceFirmware: CPU FW Validation error at positoin :");
        cpuSent = true;
    }
    // A main board that already has this version is left out. A package of content 2 then sends
    // just the CPU image, and the upgrade type below becomes 1.
    if (mainBoardSupported && (content == pembraDspContentMainBoard || content == pembraDspContentCPUAndMainBoard)
        && package->KgetMainBoardVersion() != mainBase)
    {
        const auto& board = package->KgetMainBoardImage();
        if (board.size == 0 || board.data == nullptr)
            return pembraDspFail ("KPembraDSPDeviceProxy::kloadDeviceFirmware: Invalid main board firmware buffer size!");
        choose ("/root/tmp/board/mainboard.zfw", board.data.get(), board.size,
                "KPembraDSPDeviceProxy::kloadDeviceFirmware: Main board Validation error at positoin :");
        mainBoardSent = true;
    }
    if (content == pembraDspContentIO)
    {
        const auto& io = package->KgetIOCardImage();
        if (io.size == 0 || io.data == nullptr)
            return pembraDspFail ("KPembraDSPDeviceProxy::kloadDeviceFirmware: Invalid Front Panel or IO card firmware buffer size!");
        choose ("/root/tmp/board/io-fp.zfw", io.data.get(), io.size,
                "KPembraDSPDeviceProxy::kloadDeviceFirmware: IO card Validation error at positoin :");
        ioSent = true;
    }
    if (content == pembraDspContentAllIO)
    {
        if (package->KgetImageSize() == 0 || package->KgetImageData() == nullptr)
            return pembraDspFail ("KPembraDSPDeviceProxy::kloadDeviceFirmware: Invalid All IO card firmware buffer size!");
        choose ("/root/tmp/board/io.zip", package->KgetImageData(), package->KgetImageSize(),
                "KPembraDSPDeviceProxy::kloadDeviceFirmware: All IO card Validation error at positoin :");
        allIOSent = true;
    }

    // Each image counts twice, for upload and verification, so CPU and main board together make 4
    // steps.
    stepCount = 2 * (int) images.size();
    stepsDone = 0;
    loadingInProgress = true;
    const auto fail = [this] (const juce::String& text)
    {
        loadingInProgress = false;
        return pembraDspFail (text);
    };

    // An empty text means success. No upgrade command goes out before this has succeeded for the
    // whole list.
    if (const auto failure = KPembraFirmwareUpload::KuploadAndVerify (
            *record, images, "KPembraDSPDeviceProxy::kloadDeviceFirmware: error loading device firmware!");
        failure.isNotEmpty())
        return fail (failure);

    auto& service = pembraDspService();
    // The type follows the images that were really sent, not the content the package announces;
    // the announced content is used only when no case applies.
    const int upgradeType = cpuSent && mainBoardSent ? pembraDspContentCPUAndMainBoard
                          : cpuSent                  ? pembraDspContentCPU
                          : ioSent                   ? pembraDspContentIO
                          : allIOSent                ? pembraDspContentAllIO
                                                     : content;

    // Devices that meet the minimum version are told the upgrade type. Others get a run request
    // without a type, and only when a CPU image was sent; with other content the upload is the
    // last step.
    if (newUpgradeCommand)
    {
        if (! service.KsendDeviceFirmwareUpgradeSetRequest (record, upgradeType))
            return fail ("KPembraDSPDeviceProxy::kloadDeviceFirmware: error sending upgrade SETSTR command!");
    }
    else if (cpuSent && ! service.KsendDeviceFirmwareUpgradeRunRequest (record))
    {
        return fail ("KPembraDSPDeviceProxy::kloadDeviceFirmware: error sending upgrade Upgrade Run command!");
    }

    return true;
}
