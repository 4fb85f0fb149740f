/*
 * Keeps local copies of a device's netlist, schematic, presets and third-party configuration in
 * step with the device, and hands the device's current values to the DSP proxies. Work enters as
 * remote commands or by the network timer. The online read compares the device's hashes with the
 * stored ones and fetches what differs; the design load sends what differs and then uses the same
 * online read to check the result. Current values can only be applied once the netlist is in
 * place, because it names the parameter behind each value. The netlist is shared under
 * netlistLock, and the load and the current-value read share the progress fields.
 */
#include "proxies/KCalvoriaDSPDeviceProxy.h"

#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KCalvoriaCurrentValueBlock.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "services/KCalvoriaService.h"

#include <array>
#include <new>
#include <vector>

namespace
{
    // 'i' - 'a' is 8, so KsendProxyActionMessage turns this into the text "i".
    constexpr int calvoriaDspImagesChanged = 'i' - 'a';
    constexpr juce::int32 calvoriaDspStateReadFailed = 2;
    constexpr juce::uint8 calvoriaDspAbsentPreset = 0xFF;
    constexpr juce::uint32 calvoriaDspEmptyDesign = 0xFFFFFFFFu;

    // A schematic travels in 512-byte segments numbered by 16 bits: a size beyond that cannot
    // be read, and is not allocated for.
    constexpr juce::uint32 calvoriaDspMaxSchematicSize = 0xFFFFu * 512u;

    KCalvoriaService& calvoriaDspService()
    {
        return KCalvoriaService::KgetInstance();
    }

    bool calvoriaDspFail (const juce::String& text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
        return false;
    }

    /** Netlist data the parameter tables can be read from: a buffer of the family's size
        whose used part covers it whole. */
    bool calvoriaDspNetlistIsValid (const KDSPCalvoriaNetlist& netlist)
    {
        juce::uint32 size = 0;
        return netlist.KgetEntireNetlistBuffer (size) != nullptr && size == KDSPCalvoriaNetlist::kImageSize
            && netlist.KgetUsedLength() == KDSPCalvoriaNetlist::kImageSize;
    }
}

//==============================================================================
KCalvoriaDSPDeviceProxy::KCalvoriaDSPDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KCalvoriaDeviceProxy (std::move (identity), context)
{
    korderOnlineWorkAfterOfflineWork();
    const auto deviceID = KgetDeviceID64();
    schematic.KsetDeviceID (deviceID, {}, 1000);
    preset.KsetDeviceID (deviceID);
    thirdPartyConfig.KsetDeviceID (deviceID);

    // The count starts at a random point, so devices whose proxies are made together need not all
    // reach their periodic read on the same tick.
    periodicReadCounter = KDSPPeriodicRead::KgetRandomStart (KUtility::KgetSystemSettings().dspPeriodicRead);
}

KCalvoriaDSPDeviceProxy::~KCalvoriaDSPDeviceProxy()
{
    kreleaseBoundDSPProxies();
}

// Lets go of the DSP proxies held while current values were applied, so that the release pass may
// delete them again. The destructor calls it too, so no hold outlasts this device.
void KCalvoriaDSPDeviceProxy::kreleaseBoundDSPProxies()
{
    boundDSPProxies.KreleaseAll();
}

int KCalvoriaDSPDeviceProxy::KgetBoundDSPProxyCount() const
{
    return boundDSPProxies.KgetCount();
}

//==============================================================================
// Remote commands

bool KCalvoriaDSPDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    // A load code counts as a load only together with its exact number of values; with another
    // number it is not run here as one.
    if (values.size() == kLoadDesignValueCount && (code == kLoadDesignCommand || code == kLoadDesignWithFlagCommand))
    {
        // Stays in scope until the load has returned, which keeps the images behind the raw
        // pointers below alive.
        KDesignLoadImages images;
        if (! images.KtakeFrom (values))
            return false;

        // Separately queued commands run on threads of their own, so two loads could otherwise mix
        // their writes to the device. Only loads take this lock; an online check does not wait for
        // it.
        const juce::ScopedLock sl (loadLock);
        return kloadDeviceNetlistPresetSchematic (images.netlist.get(), images.preset.get(), images.schematic.get(), images.config.get(),
                                                  values.getReference (4).toString(), code == kLoadDesignWithFlagCommand);
    }

    if (values.isEmpty())
    {
        switch (code)
        {
            case kOnlineCommand:
            {
                // Set online before the read, because the read ends by giving these proxies the
                // device's current values.
                if (auto* manager = KDSPProxyManager::KgetInstance())
                    manager->KsetDeviceDSPProxiesOnline (KgetDeviceID64(), true);
                for (int attempt = 0; attempt < kOnlineReadAttempts; ++attempt)
                {
                    if (kcheckDSPDeviceOnlineAction (false, true, true))
                    {
                        KsetProxyState (kStateOnline);
                        return true;
                    }
                    // Stopped services reach no unit: retrying would only hold the console's
                    // close, which waits for the running commands, past its wait.
                    if (! calvoriaDspService().KhasTCPClient())
                        break;
                    juce::Thread::sleep (kgetNetworkSettings().calvoriaOnlineReadRetryWaitMs);
                }
                return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->KperformRemoteCommand: Online Full Read action failed after all retry.");
            }
            case kOfflineCommand:
                if (auto* manager = KDSPProxyManager::KgetInstance())
                    manager->KsetDeviceDSPProxiesOnline (KgetDeviceID64(), false);
                kofflineWorkEnded();
                return true;
            // One attempt without a retry, and unlike the online command it leaves the online
            // flags of the DSP proxies alone.
            case kOnlineCheckCommand:
            {
                const bool result = kcheckDSPDeviceOnlineAction (false, true, true);
                if (result)
                    KsetProxyState (kStateOnline);
                return result;
            }
            case kReadCurrentValueCommand:
                return kreadDeviceCurrentValue();
            default:
                break;
        }
    }
    else if (values.size() == 1 && code == kRecallPresetCommand)
    {
        return calvoriaDspService().KsendDevicePresetRecallRequest (KgetDeviceIDRecord(), (int) values.getReference (0));
    }

    return KCalvoriaDeviceProxy::KperformRemoteCommand (code, values);
}

//==============================================================================
// Cache

void KCalvoriaDSPDeviceProxy::KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse)
{
    KCalvoriaDeviceProxy::KsetDeviceDefinitionCache (definitionToUse);

    auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
        return;

    const auto deviceID = record->KgetDeviceID();
    const auto* processor = definition != nullptr ? definition->KgetProcessor() : nullptr;
    // Without a definition or a processor one core is assumed, and a reported 0 is raised to 1, so
    // the header is made for at least one core.
    const int cores = processor != nullptr ? processor->KgetNumberOfDSPCores() : 1;
    netlist.KinitializeNetlistHeader (deviceID, (juce::uint32) juce::jmax (1, cores));
    // The hash is only worked out when the file loaded. Clearing the record's hash on a mismatch
    // is what repairs the copy: the hash the device reports then differs from the empty one, and
    // the next online read fetches the netlist again.
    if (! netlist.KloadFromCacheFile() || netlist.KgenerateHash() != record->KgetNetlistHash())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy::KsetDeviceDefinitionCache: netlist local cache and hash mismatch");
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy::KsetDeviceDefinitionCache: clearing device ID hash value");
        record->KsetNetlistHash ({});
    }

    schematic.KsetDeviceID (deviceID, {}, 1000);
    const bool schematicLoaded = schematic.KloadFromCacheFile();
    // The size is checked as well, but clearing the hash alone is enough, since the online read
    // fetches the schematic when either of the two differs.
    if (! schematicLoaded || schematic.KgenerateHash() != record->KgetSchematicHash()
        || schematic.KgetDataSize() != record->KgetSchematicSize())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy::KsetDeviceDefinitionCache: schematic local cache and hash mismatch");
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy::KsetDeviceDefinitionCache: clearing device ID schematic hash value");
        record->KsetSchematicHash ({});
    }

    preset.KsetDeviceID (deviceID);
    if (! preset.KloadFromCacheFile())
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy::KsetDeviceDefinitionCache: Error loading preset local cache");
    // Presets need nothing cleared in the record: the online read compares the device with the
    // hashes held by the preset object itself, which are made here from whatever was loaded.
    preset.KgenerateAllHashes();

    thirdPartyConfig.KsetDeviceID (deviceID);
}

//==============================================================================
// Online read

bool KCalvoriaDSPDeviceProxy::kcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValue, bool updateCache)
{
    return kperformOnlineRead (forceRead, readCurrentValue, updateCache, 0);
}

// Asks the device for sizes and hashes first and transfers only what differs; forceRead fetches
// netlist and schematic regardless, but presets still go by their hashes. Without updateCache the
// images reach the members while the cache files and the record's design hashes stay as they were,
// so that a load can check the read-back before it commits anything.
bool KCalvoriaDSPDeviceProxy::kperformOnlineRead (bool forceRead, bool readCurrentValue, bool updateCache, int waitLimitMs)
{
    // A read-back check must read the device itself: a check that is still running read it
    // before the load and proves nothing.
    const auto start = kbeginOnlineRead (waitLimitMs);
    // A skipped check counts as success and any other refusal as failure. Neither began a read, so
    // neither may call kendOnlineCheckProcess.
    if (start != KOnlineReadStart::started)
        return start == KOnlineReadStart::skipped;

    bool designChanged = false;
    bool presetsChanged = false;
    // Pairs with kbeginOnlineRead: once the read has started, each return has to go through
    // finish, directly or by way of readFailed.
    const auto finish = [this] (bool result)
    {
        kendOnlineCheckProcess();
        return result;
    };
    // For failures while the design itself is read, which also change the proxy's state. The later
    // steps call finish (false) and leave the state alone.
    const auto readFailed = [this, &finish] (const char* text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
        KsetProxyState (calvoriaDspStateReadFailed);
        return finish (false);
    };

    auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: Invalid Device ID object");
        return finish (false);
    }

    auto& service = calvoriaDspService();
    juce::uint32 netlistSize = 0, schematicSize = 0;
    juce::String netlistHash, schematicHash;
    if (! service.KsendNetlistInfoRequest (record, netlistSize, netlistHash)
        || ! service.KsendSchematicInfoRequest (record, schematicSize, schematicHash))
        return readFailed ("KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading Netlist or Schematic info!");

    // One of the two sizes is enough to treat the device as empty. The answer is false, so the
    // online command goes on to its next attempt.
    if (netlistSize == calvoriaDspEmptyDesign || schematicSize == calvoriaDspEmptyDesign)
    {
        KUtility::KwriteLog (K_LOG_INFO, "KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: Empty Netlist and Schematic");
        KsetProxyState (kStateOffline);
        return finish (false);
    }

    // Only the hash decides, because the size kept in the record is the fixed kRecordedNetlistSize
    // and not what the device answered.
    if (forceRead || netlistHash != record->KgetNetlistHash())
    {
        // Held during the transfer too, so that current values are not applied through a netlist
        // that is being replaced. It is released before the current values are read below.
        const juce::ScopedLock sl (netlistLock);

        // A proxy that was never given its definition reads into a netlist of one core.
        if (netlist.KgetBufferSize() == 0)
            netlist.KinitializeNetlistHeader (record->KgetDeviceID(), 1);

        // The device writes into a separate buffer, so a transfer that breaks off leaves the
        // netlist in use untouched.
        std::vector<juce::uint8> bytes (netlist.KgetBufferSize());
        if (bytes.empty() || ! service.KreadNetlistFromDevice (record, bytes.data(), (juce::uint32) bytes.size())
            || ! netlist.KloadFromMemoryBuffer (bytes.data(), (int) bytes.size()))
            return readFailed ("KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading Netlist Data from Device!");

        netlist.KgenerateHash();
        if (updateCache)
        {
            record->KsetNetlistHash (netlist.KgetHash());
            record->KsetNetlistSize (kRecordedNetlistSize);
            designChanged = true;
            // Failing to write the file does not fail the read: the netlist in memory is complete,
            // and KsetDeviceDefinitionCache clears the record's hash when the file does not match
            // it.
            if (! netlist.KwriteToCacheFile())
                KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error writing Netlist to cache file!");
        }
    }

    if (forceRead || schematicSize != record->KgetSchematicSize() || schematicHash != record->KgetSchematicHash())
    {
        // The limit is 65535 * 512 = 33553920 bytes; one byte more gets a null buffer and so fails
        // the read before anything is requested. A size of 0 may go on with a null buffer.
        auto* data = schematicSize <= calvoriaDspMaxSchematicSize ? schematic.KallocateDataBuffer (schematicSize) : nullptr;
        if ((data == nullptr && schematicSize > 0) || ! service.KreadSchematicFromDevice (record, data, schematicSize)
            || (updateCache && ! schematic.KwriteToCacheFile()))
            return readFailed ("KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading Schematic Data from Device!");

        schematic.KgenerateHash();
        if (updateCache)
        {
            record->KsetSchematicHash (schematic.KgetHash());
            designChanged = true;
            record->KsetSchematicSize (schematicSize);
            if (! schematic.KwriteToCacheFile())
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error writing Schematic to cache file!");
                return finish (false);
            }
        }
    }

    std::array<juce::uint8, KCalvoriaService::kPresetSlots> states {};
    std::array<juce::String, KCalvoriaService::kPresetSlots> names, hashes;
    if (! service.KsendPresetInfoRequest (record, states, names, hashes))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading preset info!");
        return finish (false);
    }

    // Each slot takes one of four ways: 0xFF from the device clears a preset held here, a hash
    // that differs from the local one fetches it, an empty hash clears a slot that still has a
    // local hash, and otherwise the slot stays as it is.
    for (int slot = 0; slot < kNumPresetSlots; ++slot)
    {
        const auto number = (juce::uint16) slot;
        const auto& deviceHash = hashes[(size_t) slot];
        if (states[(size_t) slot] == calvoriaDspAbsentPreset)
        {
            if (preset.KhasPreset (number))
            {
                preset.KclearPreset (number);
                presetsChanged = true;
            }
        }
        else if (deviceHash.isNotEmpty() && deviceHash != preset.KgetHash (number))
        {
            juce::uint32 room = 0;
            auto* buffer = preset.KgetEntirePresetBuffer (number, room);
            if (buffer == nullptr || ! service.KreadPresetFromDevice (record, slot, buffer, room))
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading preset data!");
                return finish (false);
            }
            // Made from the bytes that arrived and not copied from the device's answer. After a
            // damaged transfer the two differ, so the next read fetches the slot again.
            preset.KgenerateHash (number);
            presetsChanged = true;
        }
        else if (deviceHash.isEmpty() && preset.KgetHash (number).isNotEmpty())
        {
            preset.KclearPreset (number);
            presetsChanged = true;
        }
    }

    if (presetsChanged && updateCache)
        preset.KwriteToCacheFile();

    // Replaced whole: a compile may read the table meanwhile on the message thread.
    std::map<juce::uint16, juce::String> table;
    // A slot needs both a preset held here and a hash from the device to be listed. The hash
    // stored is the one the device reported.
    for (int slot = 0; slot < kNumPresetSlots; ++slot)
        if (preset.KhasPreset ((juce::uint16) slot) && hashes[(size_t) slot].isNotEmpty())
            table[(juce::uint16) slot] = hashes[(size_t) slot];
    record->KsetPresetHashes (std::move (table));

    // Comes after the netlist has been brought up to date: read against the old one, the values
    // would be given to the wrong parameters.
    if (readCurrentValue && ! kreadDeviceCurrentValue())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading or applying Current Value from Device!");
        return finish (false);
    }

    // designChanged needs updateCache, so the read-back of a load does not announce the new design
    // here. The load sends its own message once the record holds the new hashes.
    if (designChanged || presetsChanged)
        KsendProxyActionMessage (calvoriaDspImagesChanged);
    return finish (true);
}

//==============================================================================
// Current values

bool KCalvoriaDSPDeviceProxy::kreadDeviceCurrentValue()
{
    // Also read on the service thread when the device asks for it, outside any command.
    const KProgressWork work (*this);
    // Test and set in one step, so that two reads started at once cannot both pass.
    bool expected = false;
    // A second caller gets true at once without a block of its own; the read already running
    // delivers the values.
    if (! currentValueReadBusy.compare_exchange_strong (expected, true))
        return true;

    // A read on its own is a single step. During a load the counts belong to the load and must not
    // be reset here, as this read is then its last step.
    if (! loadingInProgress.load())
    {
        stepCount = 1;
        stepsDone = 0;
    }

    // Without nothrow a failed allocation would throw past the resets below and leave
    // currentValueReadBusy set, so that no later read would ever run. A null block simply becomes
    // a false result.
    std::unique_ptr<juce::uint8[]> block (new (std::nothrow) juce::uint8[KCalvoriaCurrentValueBlock::kBlockSize]);
    const bool result = block != nullptr
                     && calvoriaDspService().KreadPresetBlockFromDevice (KgetDeviceIDRecord(), block.get())
                     && kapplyDeviceCurrentValueToDSPProxy (block.get(), KCalvoriaCurrentValueBlock::kBlockSize);

    // Also ends the progress of a load that called this. The busy flag is cleared last: cleared
    // earlier, a new read could set its step counts and have them wiped by these lines.
    loadingInProgress = false;
    stepCount = 0;
    stepsDone = 0;
    currentValueReadBusy = false;
    return result;
}

bool KCalvoriaDSPDeviceProxy::kapplyDeviceCurrentValueToDSPProxy (const juce::uint8* block, juce::uint32 size)
{
    auto* manager = KDSPProxyManager::KgetInstance();
    if (manager == nullptr)
        return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kapplyDeviceCurrentValueToDSPProxy: Cannot obtian DSP Proxy manager");
    // Held over the whole walk, since the netlist's tables are consulted again for each index.
    const juce::ScopedLock sl (netlistLock);
    if (! calvoriaDspNetlistIsValid (netlist))
        return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kapplyDeviceCurrentValueToDSPProxy: Invalid Netlist Data");

    const auto deviceID = KgetDeviceID64();
    const auto result = KCalvoriaCurrentValueBlock::KwalkBlock (block, size, netlist,
                                                               [this, manager, deviceID] (KDSPKelvanParameterID& identifier,
                                                                                          juce::uint32 value, juce::uint32)
    {
        // The netlist names the parameter on its own device ID; the values belong to this one.
        identifier.KsetDevicePhysicalID (deviceID);
        if (! manager->KhasDSPProxy (deviceID, &identifier))
        {
            // Held from under the manager's lock: on this thread the release pass could
            // otherwise delete the new proxy before it is kept.
            auto proxy = manager->KholdDSPProxy (deviceID, &identifier);
            // Leaves only this parameter out; the walk goes on with the next index.
            if (! proxy)
                return;

            // Each proxy the device's values reach is held once, so that the release pass
            // keeps it while this device lives.
            boundDSPProxies.KholdOnce (std::move (proxy));
        }
        manager->KsetDSPProxyValue (&identifier, (int) value);
    });

    // Both refusals come before the first value is handed on, so a refused block has changed no
    // DSP proxy.
    switch (result)
    {
        case KCalvoriaCurrentValueBlock::KWalkResult::wrongSize:
            return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kapplyDeviceCurrentValueToDSPProxy: Current Value block of wrong size:"
                                    + juce::String (block == nullptr ? 0 : size));
        case KCalvoriaCurrentValueBlock::KWalkResult::notEnabled:
            return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kapplyDeviceCurrentValueToDSPProxy: Current Preset Value not enabled");
        case KCalvoriaCurrentValueBlock::KWalkResult::walked:
            break;
    }
    return true;
}

//==============================================================================
// Periodic read

void KCalvoriaDSPDeviceProxy::KnetworkTimerCallback()
{
    const int period = KUtility::KgetSystemSettings().dspPeriodicRead;

    // Runs first, so the offline countdown given to KcountTick is the one left after the base has
    // done its work for this tick.
    KCalvoriaDeviceProxy::KnetworkTimerCallback();

    // The read is queued because it talks to the device and would hold up the timer's thread. What
    // is logged is a command that could not be started; the read's own result is not seen here.
    if (KDSPPeriodicRead::KcountTick (periodicReadCounter, period, KgetOfflineCountdown())
        && ! KprocessRemoteCommand (kQueuedMode, kReadCurrentValueCommand, {}))
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPDeviceProxy::timerCallback: Error trying to sync DSP data!");
}

//==============================================================================
// Design load

bool KCalvoriaDSPDeviceProxy::kloadDeviceNetlistPresetSchematic (KDSPKelvanNetlist* N, KDSPKelvanPreset* P, KDSPKelvanSchematic* S,
                                                                 KDSPKelvan3rdPartyControlConfig* T, const juce::String& deviceName,
                                                                 bool force)
{
    // The load finds out what differs, sends it, reads it back, and only then writes the cache
    // files and the record. The preset mask, the name, the initialize action and the run request
    // follow. A failure before the commit leaves the record's design hashes unchanged.
    if (N == nullptr || P == nullptr || S == nullptr || T == nullptr)
        return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Null netlist, preset, schematic or config passed in!");

    auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
        return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Invalid Device ID object");

    auto& service = calvoriaDspService();
    // For failures once loadingInProgress may be set: left standing, it would make a later
    // current-value read keep the step counts of a load that is over.
    const auto fail = [this] (const juce::String& text)
    {
        loadingInProgress = false;
        return calvoriaDspFail (text);
    };

    const juce::String newNetlistHash = N->KgetHash();
    const juce::String newSchematicHash = S->KgetHash();
    bool loadDesign = true;

    // The device itself is asked, not the record. The design is left out only when netlist hash,
    // schematic size and schematic hash all match; force skips the question and sends the design,
    // but has no effect on which presets are sent.
    if (! force)
    {
        juce::uint32 deviceNetlistSize = 0, deviceSchematicSize = 0;
        juce::String deviceNetlistHash, deviceSchematicHash;
        if (! service.KsendNetlistInfoRequest (record, deviceNetlistSize, deviceNetlistHash)
            || ! service.KsendSchematicInfoRequest (record, deviceSchematicSize, deviceSchematicHash))
            return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error reading Netlist or Schematic info!");

        if (deviceNetlistHash == newNetlistHash && deviceSchematicSize == S->KgetDataSize() && deviceSchematicHash == newSchematicHash)
        {
            KUtility::KwriteLog (K_LOG_INFO, "KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: No need to load same netlist to device. Return.");
            loadDesign = false;
        }
    }

    P->KgenerateAllHashes();
    std::array<juce::uint8, kNumPresetSlots> mask {};
    std::vector<juce::uint16> changedPresets;
    // Builds the mask for every slot and the list of presets to send. If P holds slots 0 and 2 and
    // only slot 2 differs from the local copy, the mask begins 0, 0xFF, 0, 0xFF and the list is
    // just 2.
    for (int slot = 0; slot < kNumPresetSlots; ++slot)
    {
        const auto number = (juce::uint16) slot;
        if (P->KhasPreset (number))
        {
            mask[(size_t) slot] = 0;
            if (P->KgetHash (number) != preset.KgetHash (number))
                changedPresets.push_back (number);
        }
        else
        {
            mask[(size_t) slot] = calvoriaDspAbsentPreset;
        }
    }

    const bool loadConfig = T->KgetNumOfConfig() != 0;

    if (loadDesign || ! changedPresets.empty() || loadConfig)
    {
        stepsDone = 0;
        loadingInProgress = true;
        // Each image counts twice, for sending and for reading back, and the final one is the
        // current-value read. A design (two images), three presets and a configuration give 2 * (1
        // + 3 + 2) + 1 = 13 steps.
        stepCount = 2 * ((loadConfig ? 1 : 0) + (int) changedPresets.size() + 2 * (loadDesign ? 1 : 0)) + 1;

        if (loadDesign)
        {
            juce::uint32 netlistLength = 0;
            const auto* netlistData = N->KgetFilledNetlistBuffer (netlistLength);
            // The order matters: size 0 and an empty hash replace the device's design info before
            // any data goes out, and the real info follows only after both images. If the load
            // breaks off in between, the device does not report the new hashes, so the next load
            // without force sends the design again.
            if (! service.KloadNetlistInfoToDevice (record, 0, {}) || ! service.KloadSchematicInfoToDevice (record, 0, {})
                || netlistData == nullptr || ! service.KloadNetlistToDevice (record, netlistData, netlistLength)
                || ! service.KloadSchematicToDevice (record, S->KgetDataBuffer(), S->KgetDataSize())
                || ! service.KloadNetlistInfoToDevice (record, kRecordedNetlistSize, newNetlistHash)
                || ! service.KloadSchematicInfoToDevice (record, S->KgetDataSize(), newSchematicHash))
                return fail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error updating device Netlist/Schematic!");
        }

        // The local copy is not touched here. The read-back finds that the device's hashes differ
        // from it and fetches these slots, which brings it up to date.
        for (const auto number : changedPresets)
        {
            juce::uint32 size = 0;
            const auto* data = P->KgetFilledPresetBuffer (number, size);
            if (data == nullptr || size == 0 || ! service.KloadPresetToDevice (record, number, data, size))
                return fail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error loading preset data for Preset ID:"
                             + juce::String (number));
        }

        juce::uint32 configSize = 0;
        const auto* configData = T->KgetConfigBuffer (configSize);
        const bool configSent = configData != nullptr && configSize > 0;
        if (configSent && ! service.Kload3rdPartyConfigToDevice (record, configData, configSize))
            return fail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error updating device 3rd Party Config!");

        // A configuration that was not sent is passed as null, which skips its comparison.
        if (const auto failure = kverifyLoadedImages (loadDesign, newNetlistHash, newSchematicHash, *P, configSent ? T : nullptr);
            failure.isNotEmpty())
            return fail (failure);

        // The files are written from the members, which hold what was read back from the device,
        // not from the images passed in.
        if (! netlist.KwriteToCacheFile() || ! schematic.KwriteToCacheFile() || ! preset.KwriteToCacheFile()
            || ! thirdPartyConfig.KwriteToCacheFile())
            return fail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error saving netlist, schematic, preset or 3rd party config to cache file!");

        // Set only after the files are written, so the record does not promise a design that the
        // cache lacks.
        record->KsetNetlistHash (newNetlistHash);
        record->KsetNetlistSize (kRecordedNetlistSize);
        record->KsetSchematicHash (newSchematicHash);
        record->KsetSchematicSize (schematic.KgetDataSize());
        KsendProxyActionMessage (calvoriaDspImagesChanged);
    }

    // Sent even when nothing else differed: a preset that was only removed appears in no list of
    // changed presets, and the mask alone tells the device about it.
    if (! service.KloadPresetMaskToDevice (record, mask.data()))
        return fail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error loading preset mask");

    if (! service.KsendDeviceNameChangeRequest (record, deviceName))
        return fail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error setting device name!");

    if (! service.ktcpSendSimpleCPUActionCommandMessage (record, kInitializeAction, 1))
        return fail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error initializing device!");

    // Asked for only when this load sent a design, and after the initialize action.
    if (loadDesign && ! service.KsendDeviceNetlistRunRequest (record))
        return fail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error issuing netlist run command to device!");

    // The plain failure is enough here, because a current-value read that fails has already
    // cleared loadingInProgress itself.
    if (! kreadDeviceCurrentValue())
        return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error reading back current value from device!");

    KsetProxyState (kStateOnline);
    return true;
}

// Answers an empty text when everything matches, otherwise the message for the first mismatch. The
// online read has to come first, as it fills the members that are compared afterwards. loadDesign
// is passed as forceRead, so a design just sent is really transferred back and hashed instead of
// being judged by the hash the device reports.
juce::String KCalvoriaDSPDeviceProxy::kverifyLoadedImages (bool loadDesign, const juce::String& newNetlistHash,
                                                           const juce::String& newSchematicHash, KDSPKelvanPreset& P,
                                                           KDSPKelvan3rdPartyControlConfig* T)
{
    const juce::String netlistError ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Netlist verification error");
    if (! kperformOnlineRead (loadDesign, false, false, juce::jmax (1, kgetNetworkSettings().onlineCheckWaitLimitMs)))
        return netlistError;
    // Compared even when no design was sent: the device then already reported these hashes, and
    // the local copies about to be written to the cache must agree with them.
    if (netlist.KgetHash() != newNetlistHash || schematic.KgetHash() != newSchematicHash)
        return netlistError;

    if (const int slot = KfindUnverifiedPreset (P, preset, kNumPresetSlots); slot >= 0)
        return "KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Preset:" + juce::String (slot) + " verification error!";

    if (T != nullptr)
    {
        // The configuration is read back into room for the one loaded: a device that answers
        // with more fails the read instead of writing past it.
        juce::uint32 loadedSize = 0;
        T->KgetConfigBuffer (loadedSize);
        std::vector<juce::uint8> readBack (loadedSize);
        // Both hashes are worked out anew, one from the bytes the device returned and one from the
        // configuration that was sent.
        if (readBack.empty() || ! calvoriaDspService().Kread3rdPartyConfigFromDevice (KgetDeviceIDRecord(), readBack.data(), loadedSize)
            || ! thirdPartyConfig.KloadFromBytes (readBack.data(), loadedSize) || thirdPartyConfig.KgenerateHash() != T->KgenerateHash())
            return "KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: 3rd party config verification error!";
    }
    return {};
}
