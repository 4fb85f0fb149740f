#pragma once

#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "proxies/KDSPDeviceProxySupport.h"
#include "proxies/KPembraDeviceProxy.h"

#include <atomic>
#include <functional>
#include <map>

class KDSPKelvanNetlist;
class KDSPKelvanPreset;
class KDSPProxy;
class KPembraDefaultDesign;
class KPembraDeviceID;

/** The proxy of a discovered processor of the Pembra family, and the only road by which a
    compiled project reaches one. It keeps its own copy of the four images the device runs
    (netlist, schematic, presets, 3rd-party control configuration), filled from the per-device
    cache files, from the device by the online read and from a project load, and it hands the
    device's current parameter values to the DSP parameter proxies.

    Commands handled here besides the family's: 13 and 14 load a compiled project (netlist,
    schematic, preset set, 3rd-party configuration, has-Tapview flag, device name, project
    text); 13 skips a netlist and schematic the device already runs, 14 loads them always.
    6 goes online (full read with retries), 7 offline, 15 reads the current values (after a
    load that runs), 21 recalls a preset, 31/37/38 copy the report, project backup and
    touch-panel files, 32 reads the resource usage, 36 clears the device's data and sets its
    sampling rate.

    Action messages sent here besides the bases': "i" images, files or options changed, "e"
    resource values read.

    Threads: commands run on pooled processor threads and block them until the device
    answers; the status word comes on the service thread; the tick on the message thread only
    queues command 15. The images are touched by one command at a time (the online-check flag
    and the upload gate keep loads and reads of one device apart); the bound DSP proxies are
    guarded by their own lock and a current-value read by its own. */
class KPembraDSPDeviceProxy : public KPembraDeviceProxy
{
public:
    static constexpr int kLoadImagesCommand = 13;
    static constexpr int kForceLoadImagesCommand = 14;
    static constexpr int kLoadImagesValueCount = 7;
    static constexpr int kReadCurrentValueCommand = 15;
    /** Recalls on the processor the preset given as the one value. */
    static constexpr int kRecallPresetCommand = 21;
    static constexpr int kReadReportCommand = 31;
    static constexpr int kReadResourceCommand = 32;
    static constexpr int kSamplingRateCommand = 36;
    static constexpr int kReadProjectBackupCommand = 37;
    static constexpr int kReadTouchPanelConfigCommand = 38;

    /** Flag bits of the record that this class sets. */
    static constexpr juce::uint32 kOlderFirmwareFlag = 0x20;
    static constexpr juce::uint32 kLoadFailedFlag = 0x40;
    /** Set by the fixed-design units' proxies: the device runs a netlist other than its
        model's default. */
    static constexpr juce::uint32 kNotDefaultDesignFlag = 0x80;

    /** The buffer one current-value read takes, and the preset slots of a processor. */
    static constexpr juce::uint32 kCurrentValueBufferSize = 1048576;
    static constexpr int kNumPresetSlots = 200;

    /** Takes the record (a KPembraDeviceID for everything but the password readers). */
    explicit KPembraDSPDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KPembraDSPDeviceProxy() override;

    /** The identity record as the family's record; null without one. */
    KPembraDeviceID* KgetPembraDeviceID() const;

    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    /** The family's reaction, then: bit 0x20 going clear re-reads the device files, renews the
        update connection and reads the current values; bit 0x80 going clear releases every
        connection of the device. */
    bool KsetDeviceStatus (juce::uint32 status) override;

    /** Stores the definition, checks the firmware, recounts the cards, then fills the images
        from the cache files; an image that does not match the record's hash empties that
        hash, so that the next online read fetches the image again. */
    void KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse) override;

    /** Flag 0x20: set when the model's CPU_FW is newer than the base of the main version. */
    void kcheckFirmwareUpgradeState() override;

    /** "Run" of "/Dev/ClearData"; state 3 whatever the answer; the preset slots are emptied
        when the device took it. */
    bool ksendSimpleCPUCommand() override;

    /** A firmware package (kind 4) by its content code: the chosen images go to their device
        paths, are read back and compared byte for byte, then the device is told the upgrade
        type (or, before 4.1.0, to run the CPU package). Other kinds go to the family. */
    bool kloadDeviceFirmware (const KKelvanFirmware* firmware) override;

    /** One tick: the family's, then every DSP_PERIODIC_READ + 2 ticks while the device is
        counted online, command 15 queued on a processor. */
    void KnetworkTimerCallback() override;

    //==============================================================================
    /** Reads the device's current values and hands them to the DSP proxies; true at once
        when a read already runs. */
    virtual bool kreadDeviceCurrentValue();

    /** Command 15: the same read, once no project load (commands 13 and 14) runs on the
        proxy; one that finds a load running waits for its end. */
    bool kreadDeviceCurrentValueAfterLoad();

    /** The online read: clock, device files, configuration, scheduler and controller, then
        the netlist, schematic and preset slots whose size or hash differ (all with force),
        and the current values when asked. With updateCache the cache files and the record
        follow. True at once (WARNING line) when a check already runs. */
    virtual bool kcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValues, bool updateCache);

    /** The project load of commands 13 (force false) and 14 (force true). */
    virtual bool kloadDeviceNetlistPresetSchematic (KDSPKelvanNetlist* netlistToLoad, KDSPKelvanPreset* presetToLoad,
                                                    KDSPKelvanSchematic* schematicToLoad, KDSPKelvan3rdPartyControlConfig* configToLoad,
                                                    bool withTapviewConfig, const juce::String& deviceName,
                                                    const juce::String& projectText, bool force);

    /** Walks a current-value block and gives each record's value to the DSP proxy of its
        target; proxies made here are held by this proxy (one reference each). */
    bool kapplyDeviceCurrentValueToDSPProxy (const juce::uint8* buffer, juce::uint32 size);

    /** The report, runtime log, project backup and touch-panel files of the device; changed
        is set when the backup's or touch-panel file's hash differ from the record's. */
    bool kreadDeviceFileStatus (bool& changed);

    /** Resource usage into the record ("e"); the clear-data command and the sampling rate. */
    bool kreadDeviceResourceInfo();
    bool ksetDeviceSamplingRate (int rate);

    /** Releases the device's connections, status word 0, report and runtime log cleared. */
    bool kgoOffline();

    /** Lets go of the DSP proxies this proxy holds. */
    void kreleaseBoundDSPProxies();

    /** Returns once a running current-value read has ended. */
    void KwaitForCurrentValueRead();

    //==============================================================================
    // What the screens read

    bool KhasReportFile() const noexcept { return hasReportFile.load(); }
    bool KhasProjectBackupFile() const noexcept { return hasProjectBackupFile.load(); }
    bool KhasTapviewConfigFile() const noexcept { return hasTapviewConfigFile.load(); }

    /** The proxy's own images (the device's as last read or loaded). */
    KDSPPembraNetlist& KgetNetlist() noexcept { return netlist; }
    KDSPKelvanSchematic& KgetSchematic() noexcept { return schematic; }
    KDSPPembraPreset& KgetPreset() noexcept { return preset; }
    KDSPPembra3rdPartyControlConfig& KgetThirdPartyConfig() noexcept { return thirdPartyConfig; }

    /** The DSP proxies held. */
    int KgetBoundDSPProxyCount() const;
    int KgetSyncCounter() const noexcept { return syncCounter.load(); }

    /** Loads running process-wide (the upload gate's count). */
    static int KgetRunningLoadCount();

protected:
    /** Command 15 found a project load running and is about to wait for it (on its
        processor thread); nothing by default. */
    virtual void kwaitingForLoad() {}

    /** What a device reports of the design it runs. */
    struct KDesignInfo
    {
        juce::String projectID, netlistHash, schematicHash;
        juce::int32 netlistSize = 0, schematicSize = 0;

        bool KhasNetlist() const noexcept { return netlistSize != 0 && netlistHash.isNotEmpty(); }
    };

    /** Reads it; a failed read or a netlist size with all bits set logs the class's line,
        sets state 2 and sends "i". */
    bool kreadDesignInfo (KPembraDeviceID& record, KDesignInfo& info, const char* className);

    /** The end of a fixed-design unit's online check, after its netlist was read: a unit that
        runs a netlist gets flag bit 0x80 when that is not the default design; an empty one
        gets the default design (reload) and is read again. Then the preset hashes of the
        record go and the current values are read, or an empty unit is logged and left in
        state 3. Ends the online check; "i" when changed. */
    bool kfinishFixedDesignCheck (KPembraDeviceID& record, KDesignInfo& info, const KPembraDefaultDesign& design,
                                  const std::function<bool()>& reload, bool readCurrentValues, bool updateCache, bool changed,
                                  const char* className);

    /** Reads the netlist of the size the device reported into the proxy's own and makes its
        hash; with updateCache the record and the cache file follow ("changed" set). False,
        with the class's line, when the size does not fit or the read fails; a failed cache
        write is logged and passed. */
    bool kreadNetlistFromDevice (KPembraDeviceID& record, juce::int32 size, bool updateCache, bool& changed, const char* className);

    /** The same for the schematic; a failed cache write fails too. */
    bool kreadSchematicFromDevice (KPembraDeviceID& record, juce::int32 size, bool updateCache, bool& changed, const char* className);

private:
    /** The online read; with waitLimitMs above 0 a running check is waited for and a check
        that could not start fails (a verification must read the device). */
    bool kperformOnlineRead (bool forceRead, bool readCurrentValues, bool updateCache, int waitLimitMs);

    /** The load's read-back check: the failure's line, or empty when the device holds what
        was loaded. */
    juce::String kverifyLoadedImages (bool loadNetlist, KDSPKelvanNetlist& loadedNetlist, KDSPKelvanPreset& loadedPreset,
                                      KDSPKelvanSchematic& loadedSchematic, KDSPKelvan3rdPartyControlConfig& loadedConfig);

    /** The project files of steps 12 to 16; false after the line of a failure was logged. */
    bool kloadProjectFiles (KPembraDeviceID& record, KDSPKelvanNetlist& loadedNetlist, bool withTapviewConfig,
                            const juce::String& projectText);

    static bool kenterUploadGate (const KNetworkSettings& settings);
    static void kleaveUploadGate();

    KDSPPembraNetlist netlist;
    KDSPKelvanSchematic schematic;
    KDSPPembra3rdPartyControlConfig thirdPartyConfig;
    KDSPPembraPreset preset;

    juce::CriticalSection currentValueLock;
    std::atomic<bool> currentValueReadBusy { false };

    // Held by a project load from its start to its end; command 15 waits on it.
    juce::CriticalSection loadLock;

    KBoundDSPProxies boundDSPProxies;

    std::atomic<int> syncCounter { 0 };
    std::atomic<bool> hasReportFile { false };
    std::atomic<bool> hasProjectBackupFile { false };
    std::atomic<bool> hasTapviewConfigFile { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDSPDeviceProxy)
};
