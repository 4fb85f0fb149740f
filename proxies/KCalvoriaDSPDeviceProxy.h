#pragma once

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDSPDeviceProxySupport.h"

#include <atomic>

class KDSPKelvanNetlist;
class KDSPKelvanPreset;
class KDSPProxy;

/** The proxy of a Calvoria DSP processor. Besides the family's operations it keeps the
    console's copy of what the processor holds (netlist, schematic, 70 presets and the
    3rd-party control configuration, each also in a cache file per device), brings it in step
    when the device comes online, loads a compiled design with a read-back check, recalls
    presets and reads the device's current values, on demand and periodically, handing each
    value to the DSP parameter proxies; it holds each parameter proxy it reached once until it
    goes.

    Commands handled here besides the family's: 6 device online (full read, three attempts),
    7 offline, 8 online check, 15 current-value read, 21 preset recall, 13 and 14 the design
    load (netlist, schematic, preset set, 3rd-party configuration, device name; 14 loads the
    netlist and schematic even when the device already runs them).

    Action messages sent here besides the bases': "i" the images changed.

    Threads: commands run on pooled processor threads; the tick on the message thread only
    queues command 15. The online read is serialised by the online-check flag, the
    current-value read by its busy flag, design loads by a lock of their own; the netlist is
    replaced and walked under its own lock, and the bound DSP proxies are guarded by theirs. */
class KCalvoriaDSPDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    explicit KCalvoriaDSPDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KCalvoriaDSPDeviceProxy() override;

    /** Remote command codes of this proxy (6 and 7 are the family's). */
    static constexpr int kOnlineCheckCommand = 8;
    static constexpr int kLoadDesignCommand = 13;
    static constexpr int kLoadDesignWithFlagCommand = 14;
    static constexpr int kReadCurrentValueCommand = 15;
    static constexpr int kRecallPresetCommand = 21;
    static constexpr int kLoadDesignValueCount = 5;

    /** The stored presets of a processor; preset number 70 is the current-value block. */
    static constexpr int kNumPresetSlots = 70;

    /** Attempts of the full read when the device comes online. */
    static constexpr int kOnlineReadAttempts = 3;

    /** The netlist size the record keeps after a read or a load: the part the hash covers. */
    static constexpr juce::uint32 kRecordedNetlistSize = 4096;

    /** CPU action sent, with flag 1, after every design load. */
    static constexpr juce::uint16 kInitializeAction = 0x50;

    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    /** Stores the definition, checks the firmware, then fills the images from the cache files;
        an image that does not match the record's hash empties that hash, so that the next
        online read fetches it again. */
    void KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse) override;

    /** The family's tick, then every DSP_PERIODIC_READ + 2 ticks while the device is counted
        online, command 15 queued on a processor. */
    void KnetworkTimerCallback() override;

    /** The online read: netlist and schematic when their hashes differ from the record's (or
        forceRead), the presets whose hashes differ, then the current values when asked. With
        updateCache the cache files and the record follow. True at once (WARNING line) when a
        check already runs; false with state 3 when the device holds no design. */
    bool kcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValue, bool updateCache);

    /** Reads the device's current-value block and applies it. A read already running makes
        this one return true at once. Clears the loading flag and both step counters. */
    bool kreadDeviceCurrentValue();

    /** Hands the values of a current-value block (preset number 70 as read from the device)
        to the DSP proxy manager, one per parameter the netlist names. False, changing no
        proxy, without the manager, without valid netlist data, for a block of another size
        than 20992 bytes and when its byte 0 is not 0; each with its log line. */
    bool kapplyDeviceCurrentValueToDSPProxy (const juce::uint8* block, juce::uint32 size);

    /** The design load of commands 13 (force false) and 14 (force true): what differs from the
        device is loaded and read back, then the preset mask, the name, the initialisation and
        (after a new design) the run request, and the current values are read. */
    bool kloadDeviceNetlistPresetSchematic (KDSPKelvanNetlist* netlistToLoad, KDSPKelvanPreset* presetToLoad,
                                            KDSPKelvanSchematic* schematicToLoad, KDSPKelvan3rdPartyControlConfig* configToLoad,
                                            const juce::String& deviceName, bool force);

    /** Lets go of every DSP parameter proxy this proxy holds (the destructor does it too). */
    void kreleaseBoundDSPProxies();

    int KgetBoundDSPProxyCount() const;

    /** The console's copy of the processor's images, as last read from it or loaded; the
        schematic export reads them. */
    KDSPCalvoriaNetlist& KgetNetlist() noexcept { return netlist; }
    KDSPKelvanSchematic& KgetSchematic() noexcept { return schematic; }
    KDSPCalvoriaPreset& KgetPreset() noexcept { return preset; }
    KDSPCalvoria3rdPartyControlConfig& KgetThirdPartyConfig() noexcept { return thirdPartyConfig; }

    /** The steps of the running (or last failed) load, and the periodic read's tick count. */
    int KgetStepCount() const noexcept { return stepCount.load(); }
    int KgetPeriodicReadCounter() const noexcept { return periodicReadCounter.load(); }

private:
    /** The online read; with waitLimitMs above 0 a running check is waited for, and a check
        that could not start fails (a read-back check must read the device itself). */
    bool kperformOnlineRead (bool forceRead, bool readCurrentValue, bool updateCache, int waitLimitMs);

    /** The load's read-back check: the failure's line, or empty when the device holds what
        was loaded. */
    juce::String kverifyLoadedImages (bool loadDesign, const juce::String& newNetlistHash, const juce::String& newSchematicHash,
                                      KDSPKelvanPreset& loadedPreset, KDSPKelvan3rdPartyControlConfig* loadedConfig);

    KDSPCalvoriaNetlist netlist;
    KDSPKelvanSchematic schematic;
    KDSPCalvoria3rdPartyControlConfig thirdPartyConfig;
    KDSPCalvoriaPreset preset;
    std::atomic<int> periodicReadCounter { 0 };
    std::atomic<bool> currentValueReadBusy { false };
    KBoundDSPProxies boundDSPProxies;

    // Two design loads of one device would share the images: the second waits.
    juce::CriticalSection loadLock;

    // A periodic read may walk the netlist while an online read on another processor thread
    // replaces it.
    juce::CriticalSection netlistLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPDeviceProxy)
};
