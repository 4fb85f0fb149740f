#pragma once

#include "compiler/images/KCalvoriaMiniPanelConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "foundation/KNetworkAddress.h"
#include "proxies/KDeviceProxy.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>

class KCalvoriaDeviceID;
class KCalvoriaPanelConfig;
class KCalvoriaPanelImageConfig;
class KCalvoriaWebFileListConfig;
class KSerialPort;
struct KSerialLineSettings;
class KUSBSerialLink;
class KCalvoriaProxyRequests;
class KKelvanFirmware;
class KKelvanNetworkConfig;
class KPembraDeviceDefinition;

/** The proxy of a device of the Calvoria family, and the base of its panel proxies and of the
    control processor's proxy: the operations the whole family shares (reset, identification
    flashing, mute, name, password, Ethernet setup, clock, DNS and time zone, the TCP
    connection test, the UDP reply-time test and the firmware loads), started by remote
    commands and reported through action messages.

    Action messages sent here besides the base's: "c" online flag changed, "g" connection test
    finished, "h" UDP test state or counters changed, "j" upgrading flag changed or a firmware
    upgrade started, "k" DNS, NTP or time zone of the record changed, "l" USB-serial status
    or progress changed, "m" a USB-serial procedure succeeded, "n" it failed or was aborted.

    Threads: operations run on the thread of the remote command; the UDP reply arrives on the
    service's thread and the ticks on the message thread, so the test fields and counters are
    atomics. The texts the screens read (version, USB status) are guarded by a small lock. */
class KCalvoriaDeviceProxy : public KDeviceProxy
{
public:
    /** Remote command 17 of the touch and PC panels: panel image, image list, device name. */
    static constexpr int kLoadPanelConfigCommand = 17;

    /** Remote command 18 of the mini panel: mini-panel image, schematic image, device name,
        true. */
    static constexpr int kLoadMiniPanelConfigCommand = 18;

    /** Remote command 20 of the site master: web-file list, page image list, device name. */
    static constexpr int kLoadSiteManagerCommand = 20;

    /** Remote commands of the family. */
    enum Command
    {
        kResetCommand = 0,
        kSetNameCommand = 1,
        kFlashCommand = 2,
        kMuteCommand = 3,
        kSetPasswordCommand = 4,
        kEthernetSetupCommand = 5,
        kOnlineCommand = 6,
        kOfflineCommand = 7,
        kConnectionTestCommand = 9,
        kUdpTestCommand = 10,
        kUdpStatisticsTestCommand = 11,
        kStopUdpTestCommand = 12,
        kClearDataCommand = 16,
        kFirmwareLoadCommand = 23,
        kUSBFirmwareLoadCommand = 24,
        kClockSyncCommand = 25,
        kDNSCommand = 26,
        kTimeZoneCommand = 27
    };

    /** Firmware kinds: image, zipped package, panel application package. */
    static constexpr int kFirmwareImageKind = 1;
    static constexpr int kFirmwarePackageKind = 2;
    static constexpr int kPanelPackageKind = 3;

    /** Size limits of a panel application package. */
    static constexpr juce::uint32 kMinPanelPackageSize = 14;
    static constexpr juce::uint32 kMaxPanelPackageSize = 40000000;

    /** Reply-time limits of the UDP test histogram, in ms; the last bucket also counts the
        lost messages. */
    static constexpr int kNumUdpBuckets = 13;
    static constexpr std::array<int, kNumUdpBuckets> kUdpBucketLimits { 1, 2, 3, 5, 10, 20, 30, 50, 100, 500, 1000, 2000, 3000 };

    /** UDP test states and connection-test states. */
    static constexpr int kTestIdle = 0;
    static constexpr int kTestSent = 1;
    static constexpr int kTestReplied = 2;
    static constexpr int kTestFailed = 3;

    /** Flag bits of the record this proxy writes. */
    static constexpr juce::uint32 kClockNotInSyncFlag = 0x2;
    static constexpr juce::uint32 kNewerFirmwareFlag = 0x4;
    static constexpr juce::uint32 kNewerMajorFirmwareFlag = 0x8;
    static constexpr juce::uint32 kClockAheadFlag = 0x10;

    /** A steady millisecond clock; the UDP reply times are measured on it. */
    using SteadyClock = std::function<juce::int64()>;

    explicit KCalvoriaDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KCalvoriaDeviceProxy() override;

    /** Test fields idle, counters and buckets 0, texts empty; then the base's defaults. The
        definition is kept. */
    void KobjectInitialize() override;

    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    /** As the base, with "c" when the flag changed. */
    bool KsetOnlineFlag (bool isOnline) override;

    /** As the base; "j" when the upgrading flags differ, and the firmware-state check after a
        change. */
    bool KupdateDeviceID (const KDeviceID& received) override;

    juce::String KgetModelName() const override;
    int KgetViewObjectID() const override;

    /** The definition's picture (the shared default without a definition, or with one that
        names none). */
    const juce::String& KgetImageName() const override;
    juce::String KgetVersionText() const override;

    /** The definition's count of system audio (kind 4), network audio (2) or system logic (5)
        points in direction 0 (in) or 1 (out); 0 for anything else or without a definition. */
    int KgetIOCount (int kind, int direction) const override;

    /** As the base; a change of the online flag queues command 6 (online) or 7 (offline),
        and going offline ends a UDP test that waits for its reply as failed.
        A proxy that orders its online work (korderOnlineWorkAfterOfflineWork) holds command 6
        back while offline work queued before it still runs; the end of that work queues it
        when the proxy is still online then. */
    void KsetDeviceOnlineStatus (bool isOnline) override;

    /** The base's countdown, then the UDP test's time-outs and the next statistics send. */
    void KnetworkTimerCallback() override;

    //==============================================================================
    // What the family's identity record says, read through kreadRecordFields (each
    // family reads its own record kind there); the empty answer without a record of the family.

    juce::String KgetDevicePassword() const;
    juce::String KgetLocalPassword() const;
    bool KisDevicePasswordSet() const;

    /** True when the device reports no password or the local password the console keeps for
        it is the device's; false without a record of the family. */
    bool KisLocalPasswordValid() const;

    /** Keeps the text as the record's local password; true when force is set or the device
        takes it (no device password, or the text is it); false without a record of the
        family. */
    bool KsetLocalPassword (const juce::String& password, bool force);

    bool KisFirmwareUpgrading() const;
    std::optional<KMACBytes> KgetDanteMAC1() const;
    std::optional<KIPv4Bytes> KgetDanteIP1() const;
    std::optional<KIPv4Bytes> KgetDanteSubnet1() const;
    std::optional<KIPv4Bytes> KgetDanteGateway1() const;
    bool KisDanteDHCP1() const;
    std::optional<KMACBytes> KgetDanteMAC2() const;
    std::optional<KIPv4Bytes> KgetDanteIP2() const;
    std::optional<KIPv4Bytes> KgetDanteSubnet2() const;
    std::optional<KIPv4Bytes> KgetDanteGateway2() const;
    bool KisDanteDHCP2() const;
    std::optional<KIPv4Bytes> KgetDNSIP() const;
    bool KisNTPEnabled() const;
    juce::String KgetTimeZone() const;

    //==============================================================================
    // The family's operations; the Pembra proxies override them.

    virtual void kcheckFirmwareUpgradeState();

    /** Stores the definition (not owned; it outlives the proxy) and checks the firmware. */
    virtual void KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse);

    virtual bool ksendRemoteReset();
    virtual bool ksendSimpleCPUCommand();
    virtual bool ksendCPUCommandWithReply();
    virtual bool kperformUdpTest();
    virtual bool kperformUdpTestOnInterface (const juce::String& interfaces);
    virtual bool ksendDeviceName (const juce::String& name);
    virtual bool ksendDevicePassword (const juce::String& password);
    virtual bool ksendEthernetSetup (const KKelvanNetworkConfig* config);
    virtual bool ksendCPUAction0D (bool on);
    virtual bool ksendCPUAction2A (bool on);
    virtual bool ksendUdpTestResponse();
    virtual bool ksyncRTClock();
    virtual bool ksendDNSIP (int address);
    virtual bool ksendTimeZone (bool ntp, const juce::String& zone);
    virtual bool kreadPalidoInfo();
    virtual bool kloadDeviceFirmware (const KKelvanFirmware* firmware);

    /** The USB-serial boot-loader upgrade of a hex image (kind 1) on the port its firmware
        name describes: the base name is written into a copy of the image, which then goes to
        the boot loader block by block. Blocks the calling thread for minutes. */
    virtual bool kloadDeviceUSBFirmware (const KKelvanFirmware* firmware);

    /** The panel application package, sent as "AndroidApp.zip". */
    virtual bool kloadPanelPackageFirmware (const KKelvanFirmware* firmware);

    /** The boot-loader procedure: waits for the loader's prompt (asking for a power cycle
        when none comes within the first wait), sends the boot command and then blockCount
        blocks of lineLength bytes, each answered by the loader. Status and progress go to
        the USB fields with action "l", the end with "m" or "n". */
    bool kprocessCalvoriaUSBFirmwareUpgrade (const juce::String& portDescription, const juce::uint8* image, juce::uint32 size,
                                             int blockCount, int lineLength, juce::uint8 commandByte1, juce::uint8 commandByte2);

    /** Whether the pattern occurs in the first length bytes; false when length is below the
        pattern length. */
    static bool kbufferContains (const juce::uint8* buffer, int length, const juce::uint8* pattern, int patternLength);

    /** Removes everything up to and including the first occurrence of the pattern (the rest
        moves to the front and length shrinks); false, with nothing changed, when it does not
        occur. */
    static bool kbufferConsumeThrough (juce::uint8* buffer, int& length, const juce::uint8* pattern, int patternLength);

    /** Asks the running USB-serial load (or recovery boot) to stop: true when one runs, and
        its next cycle ends it; false, with nothing changed, when none runs. */
    bool KabortUSBFirmwareLoad();

    //==============================================================================

    /** The device answered the UDP test (service thread, through the manager). */
    void KUdpTestResponseReceived();

    /** The definition's base name; empty without a definition. */
    juce::String kgetBaseName() const;

    /** Queues command 23 (network or package load) or 24 (USB-serial load) with the firmware;
        false without firmware (the text kept), or with the localised "could not load" text
        when no processor could be started. */
    bool KrequestFirmwareLoad (KKelvanFirmware* firmware, juce::String& errorText);
    bool KrequestUSBFirmwareLoad (KKelvanFirmware* firmware, juce::String& errorText);

    //==============================================================================
    // What the screens read

    int KgetCPUCommandState() const noexcept { return cpuCommandState.load(); }
    int KgetUdpTestState() const noexcept { return udpTestState.load(); }
    int KgetUdpTestPending() const noexcept { return udpTestPending.load(); }
    bool KisUdpTestRepeating() const noexcept { return udpTestRepeat.load(); }
    juce::uint32 KgetUdpTestSentCount() const noexcept { return udpTestSentCount.load(); }
    juce::uint32 KgetUdpTestReplyCount() const noexcept { return udpTestReplyCount.load(); }
    juce::uint32 KgetUdpTestFailedCount() const noexcept { return udpTestFailedCount.load(); }
    std::array<juce::uint32, kNumUdpBuckets> KgetUdpTestBuckets() const noexcept;
    juce::String KgetUdpTestInterface() const;

    juce::String KgetUSBStatusText() const;
    void KsetUSBStatusText (const juce::String& text);
    double KgetUSBProgress() const noexcept { return usbProgress.load(); }
    bool KisUSBLoading() const noexcept { return usbLoading.load(); }
    void KsetUSBAbort (bool abort) noexcept { usbAbort = abort; }
    bool KisUSBAbortRequested() const noexcept { return usbAbort.load(); }

    const KPembraDeviceDefinition* KgetDeviceDefinition() const noexcept { return definition; }

    /** What the binary-protocol record says the device holds: the hash stored for a preset
        number, the schematic's and the netlist's; empty for another record or no hash. */
    juce::String KgetPresetHash (int presetNumber) const;
    juce::String KgetSchematicHash() const;
    juce::String KgetNetlistHash() const;

    //==============================================================================
    // Seams

    /** The requests go to this object instead of the console's (not owned; null restores the
        console's). */
    void KsetRequests (KCalvoriaProxyRequests* requestsToUse) noexcept;

    /** The UDP reply times are measured with this clock instead of the steady clock. */
    void KsetSteadyClock (SteadyClock clock);

    /** Makes the serial port of a USB-serial procedure from its description and line
        settings; the port may come back closed. */
    using SerialPortOpener = std::function<std::unique_ptr<KSerialPort> (const juce::String&, const KSerialLineSettings&)>;

    /** The USB-serial procedures open their ports through this instead of opening them
        directly (an empty function restores that). Set it, and the observer below, while no
        procedure runs. */
    void KsetSerialPortOpener (SerialPortOpener opener);

    /** Told every status text and progress a USB-serial procedure shows, on its thread, at
        the moment it shows them (the action messages that announce them come later). */
    using USBStatusObserver = std::function<void (const juce::String& text, double progress)>;
    void KsetUSBStatusObserver (USBStatusObserver observer);

protected:
    /** The identity record as the family's, or null. */
    KCalvoriaDeviceID* kgetCalvoriaRecord() const;

    /** The record fields the readers above hand out, copied from the identity record. */
    struct KRecordFields
    {
        juce::String devicePassword, localPassword, timeZone;
        bool localPasswordValid = false, upgrading = false, ntp = false;
        bool danteDHCP1 = false, danteDHCP2 = false;
        std::optional<KMACBytes> danteMAC1, danteMAC2; // none in this family's record
        KIPv4Bytes danteIP1 {}, danteSubnet1 {}, danteGateway1 {};
        KIPv4Bytes danteIP2 {}, danteSubnet2 {}, danteGateway2 {};
        KIPv4Bytes dns {};
    };

    /** The fields of this family's record; none without one. */
    virtual std::optional<KRecordFields> kreadRecordFields() const;

    /** Keeps the text as the local password of this family's record; false without one. */
    virtual bool kstoreLocalPassword (const juce::String& password);

    /** The fields a record of either family names alike; finish copies the others. None
        without a record. */
    template <typename Record, typename Finish>
    static std::optional<KRecordFields> kcopyRecordFields (const Record* record, Finish finish)
    {
        if (record == nullptr)
            return std::nullopt;

        KRecordFields fields;
        fields.devicePassword = record->KgetPassword();
        fields.localPassword = record->KgetLocalPassword();
        fields.localPasswordValid = record->KisLocalPasswordValid();
        fields.danteIP1 = record->KgetDanteIP1();
        fields.danteSubnet1 = record->KgetDanteSubnet1();
        fields.danteGateway1 = record->KgetDanteGateway1();
        fields.danteDHCP1 = record->KgetDanteDHCP1() != 0;
        fields.danteIP2 = record->KgetDanteIP2();
        fields.danteSubnet2 = record->KgetDanteSubnet2();
        fields.danteGateway2 = record->KgetDanteGateway2();
        fields.danteDHCP2 = record->KgetDanteDHCP2() != 0;
        fields.timeZone = record->KgetTimeZone();
        finish (*record, fields);
        return fields;
    }

    /** Keeps the local password in a record of either family; false without one. */
    template <typename Record>
    static bool kstoreLocalPasswordIn (Record* record, const juce::String& password)
    {
        if (record == nullptr)
            return false;
        record->KsetLocalPassword (password);
        return true;
    }

    /** Action messages both families send, by their letter. */
    static constexpr int kOnlineChangedAction = 'c' - 'a';
    static constexpr int kConnectionTestDoneAction = 'g' - 'a';
    static constexpr int kUpgradeAction = 'j' - 'a';

    KCalvoriaProxyRequests& kgetRequests() const noexcept;

    /** The clock the UDP reply times are measured on; the Pembra proxies time their tests on it too. */
    juce::int64 knowMs() const;

    /** A USB-serial port on the description at the baud rate, 8 data bits, no parity, one
        stop bit, no flow control; closed when it cannot be opened. */
    std::unique_ptr<KSerialPort> kopenUSBSerialPort (const juce::String& portDescription, int baudRate) const;

    /** A new status text of a USB-serial procedure, and its progress unless that is
        negative, then action "l". */
    void kshowUSBStatus (const juce::String& text, double progress = -1.0);

    /** Ends a USB-serial run: closes the link, then on success the text, progress 1.0 and
        action "m"; on failure progress 0.0 and action "n" (the text was set before). */
    bool kendUSBRun (KUSBSerialLink& link, bool success, const juce::String& successText);

    /** Ends a USB-serial run that ran out of memory: message 254, progress 0.0, action "n". */
    bool kfailUSBRunOnSystemError();

    /** Rests ms, in short slices, ending early when an abort is asked for: true when the
        whole time passed. */
    bool kpauseUnlessAborted (int ms) const;

    /** Sets or clears the record's clock flags (not in sync, ahead) from the clock text the
        device reported. */
    void kmarkDeviceClock (const juce::String& deviceClock);

    /** Takes the loading flag for one USB-serial run: false when a run already holds it. */
    bool kclaimUSBLoading() noexcept;

    // The test fields and the definition, which the Pembra proxies' own operations write.
    std::atomic<int> cpuCommandState { 0 };
    std::atomic<int> udpTestState { 0 };
    std::atomic<int> udpTestPending { -1 };
    std::atomic<juce::int64> udpTestSendTime { 0 };
    std::atomic<juce::uint32> udpTestSentCount { 0 };
    const KPembraDeviceDefinition* definition = nullptr;
    std::atomic<bool> usbLoading { false };

private:
    /** One field of kreadRecordFields, or the given answer without a record of the family. */
    template <typename Field>
    Field kreadField (Field KRecordFields::*field, Field none) const;
    std::optional<KIPv4Bytes> kreadAddress (KIPv4Bytes KRecordFields::*field) const;

    bool kperformUdpTestVia (const juce::String* interfaces);

    /** Ends a single UDP test that still waits for its reply as failed, as its time-out does;
        true when it did. A running statistic is left alone. Any thread. */
    bool kendUdpTestUnanswered();
    bool krequestLoad (int code, KKelvanFirmware* firmware, juce::String& errorText);

    std::atomic<bool> udpTestRepeat { false };
    std::atomic<juce::uint32> udpTestReplyCount { 0 };
    std::atomic<juce::uint32> udpTestFailedCount { 0 };
    std::array<std::atomic<juce::uint32>, kNumUdpBuckets> udpTestBuckets {};

    std::atomic<double> usbProgress { 0.0 };
    std::atomic<bool> usbAbort { false };

    // The texts the screens read while the proxy replaces them.
    juce::CriticalSection textLock;
    juce::String udpTestInterface;
    juce::String usbStatusText;

    KCalvoriaProxyRequests* requests = nullptr;
    SteadyClock steadyClock;
    SerialPortOpener serialPortOpener;
    USBStatusObserver usbStatusObserver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDeviceProxy)
};

/** The proxy of a touch panel; command 17 loads "TouchPanel.xml" and the page images. */
class KCalvoriaTouchDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    using KCalvoriaDeviceProxy::KCalvoriaDeviceProxy;
    ~KCalvoriaTouchDeviceProxy() override;

    /** 17 with (panel config, image config, name): the upload, state 1 on success and 2 on
        failure; 6 without arguments: state 1; 7 without arguments: nothing. */
    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    bool kloadDevicePanelConfig (KCalvoriaPanelConfig* config, KCalvoriaPanelImageConfig* images, const juce::String& name);

private:
    friend struct KCalvoriaPanelUpload; // the upload both panel kinds share

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaTouchDeviceProxy)
};

/** The proxy of a PC panel; command 17 loads "PCPanel.xml" and the page images. */
class KCalvoriaPCDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    using KCalvoriaDeviceProxy::KCalvoriaDeviceProxy;
    ~KCalvoriaPCDeviceProxy() override;

    /** As the touch panel's. */
    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    bool kloadDevicePanelConfig (KCalvoriaPanelConfig* config, KCalvoriaPanelImageConfig* images, const juce::String& name);

private:
    friend struct KCalvoriaPanelUpload; // the upload both panel kinds share

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPCDeviceProxy)
};

/** The proxy of a mini panel. It keeps the console's copy of what the panel holds: the
    configuration image and the schematic, read back after every upload. Command 18 loads a
    new configuration unless the panel already holds the same (or force is set), and checks
    the read-back against it. */
class KCalvoriaMiniDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    /** Loads the configuration's cache file of the record's device and says so (level 1)
        when it is missing or its hash is not the record's configuration hash. */
    explicit KCalvoriaMiniDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KCalvoriaMiniDeviceProxy() override;

    /** 18 with (mini config, schematic, name, force): the upload, the state untouched; 6
        without arguments: state 1; 7 without arguments: nothing. */
    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    bool kloadDeviceMiniPanelConfig (KCalvoriaMiniPanelConfig* config, KDSPKelvanSchematic* newSchematic, const juce::String& name,
                                     bool force);

    /** Reads the panel's configuration and schematic into the proxy's copies. True without
        reading when a check already runs; false, with state 3, when the panel holds none. */
    bool kcheckMiniDeviceOnlineAction();

    const KCalvoriaMiniPanelConfig& KgetMiniPanelConfig() const noexcept { return miniPanelConfig; }
    const KDSPKelvanSchematic& KgetSchematic() const noexcept { return schematic; }

private:
    /** The read-back itself; the caller holds the online-check flag and clears it. */
    bool kreadMiniPanelBack();

    KCalvoriaMiniPanelConfig miniPanelConfig;
    KDSPKelvanSchematic schematic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaMiniDeviceProxy)
};

/** The proxy of a site master; command 20 sends the listed configuration files, the web
    resources whose copy on the controller differs, the page images and the name, then asks
    the controller to reload. Going online checks the controller's clock when its definition
    asks for it. */
class KCalvoriaSMDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    using KCalvoriaDeviceProxy::KCalvoriaDeviceProxy;
    ~KCalvoriaSMDeviceProxy() override;

    /** 20 with (web file list, image config, name): the upload, state 1 on success and 2 on
        failure; 6 without arguments: the clock check and state 1; 7 without arguments:
        nothing. */
    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    bool kloadDeviceSMConfig (KCalvoriaWebFileListConfig* files, KCalvoriaPanelImageConfig* images, const juce::String& name);

    /** Sets or clears the record's clock flags from the controller's clock; always true. */
    bool kcheckDeviceClock();

private:
    /** Sends one file unless the controller's copy has the same size and MD5: false, with
        the line, when the information request or the load fails. */
    bool ksendFileUnlessSame (const KCalvoriaDeviceID& record, const juce::String& target, const juce::uint8* data, juce::uint32 size,
                              const char* infoFailed, const char* loadFailed);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaSMDeviceProxy)
};
