#pragma once

#include "proxies/KCalvoriaDeviceProxy.h"

#include <array>
#include <functional>
#include <vector>

class KPembraDeviceID;
class KPembraRecoveryFirmware;
class KSerialPortInputStream;
class KSerialPortOutputStream;

/** The proxy of a device of the Pembra family (processors, touch panels, wall controllers,
    I/O panels): the family's remote commands of the binary-protocol proxy, each answered with
    one text-protocol command to a named target of the device through the process-wide
    KPembraService. Adds the IO capacity of the installed cards, firmware over the network
    with a read-back check, the wide-area device-information query, copying a device file to
    a local file and the network settings that a heartbeat reports.

    Action messages sent here besides the bases': "c" twice when the online flag changed,
    "g" connection test finished, "j" firmware load finished or a USB-serial load started,
    "k" the card slots of the record changed, "o" the device clock was read.

    Threads: commands run on the caller's or a processor thread and block it until the
    device answers; the status word, identity updates and network settings come on the
    service thread through the manager. The card counts are written without a lock. */
class KPembraDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    /** Remote commands of the family besides the binary-protocol proxy's. */
    static constexpr int kRecoveryBootCommand = 30;
    static constexpr int kWanDeviceInfoCommand = 39;
    static constexpr int kReadClockCommand = 40;
    static constexpr int kReadRuntimeLogCommand = 43;

    /** Firmware kinds this family loads: a panel application package and a firmware package. */
    static constexpr int kApplicationPackageKind = 3;
    static constexpr int kPembraPackageKind = 4;

    /** The device's runtime log, which command 43 copies and the wall controllers look for. */
    static constexpr const char* kRuntimeLogPath = "/root/tmp/kelvan_runtime.log";

    /** IO point types and directions that the card counts cover: entry type x 3 + direction. */
    static constexpr int kNumIOPointTypes = 21;
    static constexpr int kNumIODirections = 3;
    static constexpr int kNumIOPointCounts = kNumIOPointTypes * kNumIODirections;

    /** The card object ID of a slot whose card type names no IO board. */
    static constexpr juce::int32 kNoIOBoard = 9999999;

    /** Totals over the installed cards. */
    struct KCardTotals
    {
        int systemAudioIn = 0, systemAudioOut = 0, networkAudioIn = 0, networkAudioOut = 0;
        int systemLogicIn = 0, systemLogicOut = 0, networkLogicIn = 0, networkLogicOut = 0;
        int systemControlIn = 0, systemControlOut = 0, networkControlIn = 0, networkControlOut = 0;

        bool operator== (const KCardTotals& other) const noexcept;
    };

    explicit KPembraDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KPembraDeviceProxy() override;

    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    //==============================================================================
    // The device proxy's operations

    /** Stores a changed flag and sends "c" twice; false when it already had the value. */
    bool KsetOnlineFlag (bool isOnline) override;

    /** The base's update; after a change the card object IDs are filled from the model's IO
        boards and the card counts recomputed, and "k" follows when the cards differed. */
    bool KupdateDeviceID (const KDeviceID& received) override;

    /** The record's REMOTE flag; false for another record kind. */
    bool KisRemoteDevice() const override;

    /** Stores the flag in a Pembra record and sends a change message; nothing otherwise. */
    void KsetRemoteDevice (bool remote) override;

    /** "CPU (" VERSION ") Main Board (" MAIN_VER ")"; empty for another record kind. */
    juce::String KgetVersionText() const override;

    /** The cards' IO point count of a point type (0..20) and direction (0..2); 0 outside. */
    int KgetIOCount (int kind, int direction) const override;

    /** Stores a changed status word and sends "e"; bit 0x40 mirrors into UPGRADING with a
        change message, and bit 0x100 going clear reads the device information again. */
    bool KsetDeviceStatus (juce::uint32 status) override;

    //==============================================================================
    // The family's operations, in the text protocol

    /** Stores the definition, checks the firmware and recounts the cards. */
    void KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse) override;

    bool ksendRemoteReset() override;
    bool ksendSimpleCPUCommand() override;
    bool ksendCPUCommandWithReply() override;
    bool kperformUdpTest() override;
    bool kperformUdpTestOnInterface (const juce::String& interfaces) override;
    bool ksendDeviceName (const juce::String& name) override;
    bool ksendDevicePassword (const juce::String& password) override;
    bool ksendEthernetSetup (const KKelvanNetworkConfig* config) override;
    bool ksendCPUAction0D (bool on) override;
    bool ksendCPUAction2A (bool on) override;
    bool ksendUdpTestResponse() override;
    bool ksyncRTClock() override;
    bool ksendDNSIP (int address) override;
    bool ksendTimeZone (bool ntp, const juce::String& zone) override;

    /** Uploads the package to the firmware path, reads it back, compares every byte and asks
        the device to run it; "j" on success. */
    bool kloadDeviceFirmware (const KKelvanFirmware* firmware) override;

    /** A recovery image through the USB-serial boot console, by its recovery type. */
    bool kloadDeviceUSBFirmware (const KKelvanFirmware* firmware) override;

    //==============================================================================

    /** Copies the device file to the local path (inflating a zip's first entry when asked
        and the data is one). The local file is replaced in one step through a temporary
        file beside it: false, with the old file in place, when the new one cannot be
        written whole. */
    bool kreadDeviceFileToLocalFile (const juce::String& devicePath, const juce::String& localPath, bool inflate);

    /** Deletes the device file when the unit holds it, which its file information tells
        first: true when the unit answers that it holds none, or took the delete. A unit
        answers the delete of a file it lacks with an error, which would fail every load after
        the first that deleted it. An information request that fails or gets no answer is
        false (logged): the unit may still hold the file. Blocks for both exchanges. */
    static bool KdeleteDeviceFileIfHeld (KPembraDeviceID& record, const juce::String& devicePath);

    /** The network fields of a heartbeat: stores those that parse and sends "a"; false when
        nothing differs or the record is of another kind. */
    bool kupdateNetworkSettings (const juce::String& ip, const juce::String& gateway, const juce::String& mask, bool dhcp);

    /** Releases the device's command and update connections, then clears the online flag. */
    void KdropConnections();

    /** Recounts the IO points of the installed cards from their IO board definitions; only
        for a definition whose cards are configurable. */
    void kcalculateCardIOCounts();

    //==============================================================================
    // The USB-serial boot console. Each procedure runs on the calling thread until the
    // device is done (minutes), reports through the USB fields with action "l" and ends
    // with "m" or "n"; an abort request or a state's time-out ends it with messages 247 and
    // 248. A port that cannot be opened gives false without status.

    /** Boots the device into recovery mode (6) or a quick (7) or full (8) diagnostic test:
        answers the boot prompt, or "Seting MAC Address" for a test. Waits for the prompt at
        most the boot-prompt wait of the settings. */
    bool kbootDeviceIntoRecoveryMode (const juce::String& portDescription, int bootType);

    /** Main board (recovery type 2), I/O boards (4) or front panel (5) through the boot ROM:
        N = (size - 256) / 4096 raw blocks of 4098 bytes at a stride of 4098. An image shorter
        than 256 bytes or than its blocks is refused as an argument error. */
    bool kprocessPembraUSBMainIOFirmwareUpgrade (int recoveryType, const juce::String& portDescription, const juce::uint8* image,
                                                 int size, juce::uint8 bootId0, juce::uint8 bootId1);

    /** The whole flash image (4096 framed blocks of 8192 bytes) of a wall-panel I/O unit or
        panel, at 460800 baud after the boot ROM is ready. A shorter image is refused as an
        argument error. */
    bool kprocessPembraUSBMainIOFirmwareUpgrade (const juce::String& portDescription, const juce::uint8* image, int size);

    /** CPU-board recovery: the loader program 4 bytes at a time, then the 32 MiB flash image
        (exactly) as 2048 framed blocks of 16384 bytes, then the shell's recovery boot. */
    bool kprocessPembraUSBDSPFirmwareUpgrade (const juce::String& portDescription, const juce::uint8* program, int programSize,
                                              const juce::uint8* image, int imageSize);

    /** Deletes the input stream, the output stream and the port (each when there); with a
        baud rate of 1 or more then opens the port on the description at that rate (8 data
        bits, no parity, one stop bit, no flow control) with new streams. False when that port
        cannot be opened (the three stay null). */
    bool kreopenSerialPort (const juce::String& portDescription, int baudRate, std::unique_ptr<KSerialPort>& port,
                            std::unique_ptr<KSerialPortOutputStream>& output, std::unique_ptr<KSerialPortInputStream>& input);

    //==============================================================================
    // What the screens and the manager read

    const juce::String& KgetFirmwarePackagePath() const noexcept { return firmwarePackagePath; }
    bool KhasRuntimeLog() const noexcept { return hasRuntimeLog.load(); }
    KCardTotals KgetCardTotals() const noexcept { return cardTotals; }
    std::array<int, kNumIOPointCounts> KgetIOPointCounts() const noexcept { return ioPointCounts; }

    /** The time of the last full device-information refresh (ms); the manager's. */
    juce::int64 KgetLastRefreshTime() const noexcept { return lastRefreshTime.load(); }
    void KsetLastRefreshTime (juce::int64 time) noexcept { lastRefreshTime = time; }

protected:
    /** The identity record as the family's, or null. */
    KPembraDeviceID* kgetPembraRecord() const;

    /** The readers' fields from the Pembra record, with both Dante MAC addresses. */
    std::optional<KRecordFields> kreadRecordFields() const override;
    bool kstoreLocalPassword (const juce::String& password) override;

    /** The whole-flash recovery of a wall-panel unit or panel whose image is already
        marked: refused (the class's line) while a USB load runs or without a Pembra record;
        otherwise UPGRADING and "j" for the run of the boot console, and its result. */
    bool kloadMarkedRecoveryImage (const KPembraRecoveryFirmware& recovery, const juce::String& className);

    /** A text command (word, target, value) through the service, awaited. */
    bool ksendTextCommand (int commandWord, const juce::String& target, const juce::String& value);

    juce::String firmwarePackagePath { "/root/tmp/Firmware.zip" };
    std::atomic<bool> hasRuntimeLog { false };

private:
    /** Arms the UDP test and sends its message through the given call; disarmed again, and
        false, when there is no record or the send fails. */
    bool kstartUdpTest (const std::function<bool (KPembraDeviceID&)>& send);

    /** The start of a boot-console cycle: an abort request (message 247) or a run-out
        time-out of the current state (message 248) drains the input and ends the run. */
    bool kstopsUSBCycle (KUSBSerialLink& link);

    /** What one cycle of a boot-console procedure came to: finished succeeds at the start of
        the next cycle, unless an abort request or a time-out stops the run there. */
    enum class KConsoleCycle { goOn, failed, succeeded, finished };

    /** The frame every boot-console procedure runs in: clears the abort request, opens the
        port at the console's baud rate (false without status when it cannot), hands the link
        to opened, then runs cycles until one fails or succeeds (ending the run with the
        success text) or kstopsUSBCycle stops it. Running out of memory ends it with message
        254. */
    bool krunBootConsole (const juce::String& portDescription, const juce::String& successText,
                          const std::function<void (KUSBSerialLink&)>& opened,
                          const std::function<KConsoleCycle (KUSBSerialLink&)>& cycle);

    /** The status text of a failing cycle, and the failure. */
    KConsoleCycle kfailConsoleCycle (int messageRow);

    /** A whole flash image in framed blocks through the boot ROM, as the wall-panel units'
        and the CPU board's recoveries load it (krunFlashLoad). The run starts with status
        249, the input emptied and the start bytes sent (then the start wait), runs prepare's
        cycles until it succeeds (the boot ROM takes blocks), sends each block framed (then
        the block wait) and waits for its acknowledgement (09 04 07: the rejected row; 08 02
        09: message 310). After the last block it runs lastBlockTaken once and finish's
        cycles until one finishes; without finish the run finishes with the last block. */
    struct KFlashPlan
    {
        const juce::uint8* image;
        int blockSize;
        int blockCount;
        std::vector<juce::uint8> startBytes;
        int startWaitMs;
        int blockWaitMs;
        int rejectedRow;
    };

    struct KFlashSteps
    {
        std::function<KConsoleCycle (KUSBSerialLink&)> prepare;

        /** After each acknowledged block but the last: false ends the run (no status text). */
        std::function<bool (KUSBSerialLink&, int blocksDone)> blockTaken;

        std::function<KConsoleCycle (KUSBSerialLink&)> lastBlockTaken;
        std::function<KConsoleCycle (KUSBSerialLink&)> finish;
    };

    bool krunFlashLoad (const juce::String& portDescription, const KFlashPlan& plan, const KFlashSteps& steps);

    /** Answers the boot loader's autoboot prompt when it shows: five carriage returns, the settle pause, then
        the recovery boot command. True once the command went out. */
    bool kstartRecoveryShell (KUSBSerialLink& link);

    /** Adds a board's counts of the card keys to the IO point counts. */
    void kaddBoardCounts (int boardID, bool danteCard);

    KCardTotals cardTotals;
    std::array<int, kNumIOPointCounts> ioPointCounts {};
    std::atomic<juce::int64> lastRefreshTime { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDeviceProxy)
};

/** The proxy of a device reached over a wide-area network: a Pembra device proxy. */
class KPembraWanDeviceProxy : public KPembraDeviceProxy
{
public:
    using KPembraDeviceProxy::KPembraDeviceProxy;
    ~KPembraWanDeviceProxy() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraWanDeviceProxy)
};
