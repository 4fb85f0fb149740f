/*
 * Sends a firmware image to a device's boot loader over a serial port, one block at a time, going
 * on to the next block when the last one is answered. kloadDeviceUSBFirmware claims the single
 * loading slot, checks the image and stamps names into a private copy, then
 * kprocessCalvoriaUSBFirmwareUpgrade runs a polling loop over a small set of states. The atomic
 * usbLoading and usbAbort flags let another thread see a running load and ask it to stop. Progress
 * reaches the outside as a status text, a fraction from 0 to 1, an optional observer and proxy
 * action messages.
 */
#include "proxies/KCalvoriaDeviceProxy.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KKelvanFirmware.h"
#include "foundation/KFirmwareImage.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "net/KSerialPort.h"
#include "proxies/KUSBSerialLink.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// The USB-serial upgrade of a Calvoria processor through its boot loader, and what the
// Pembra boot console shares with it: the port seam, the USB status fields and the pattern
// tests on received bytes.

namespace
{
    // The action codes are distances from the letter 'a', so these four are 9, 11, 12 and 13. They
    // are sent through KsendProxyActionMessage, and its receivers must use the same numbers.
    constexpr int calvoriaUSBUpgradeStarted = 'j' - 'a';
    constexpr int calvoriaUSBStatusChanged = 'l' - 'a';
    constexpr int calvoriaUSBSucceeded = 'm' - 'a';
    constexpr int calvoriaUSBFailed = 'n' - 'a';

    constexpr int calvoriaUSBBaudRate = 115200;
    constexpr int calvoriaUSBReceiveSize = 512;

    // Message rows of the upgrade.
    constexpr int calvoriaUSBAbortedRow = 247;
    constexpr int calvoriaUSBTimeoutRow = 248;
    constexpr int calvoriaUSBInitializingRow = 249;
    constexpr int calvoriaUSBPowerCycleRow = 250;
    constexpr int calvoriaUSBPowerUpRow = 251;
    constexpr int calvoriaUSBSendingRow = 252;
    constexpr int calvoriaUSBSuccessRow = 253;
    constexpr int calvoriaUSBSystemErrorRow = 254;

    // The longest slice of an abortable pause.
    constexpr int calvoriaPauseSliceMs = 10;

    juce::String calvoriaUSBMessage (int row)
    {
        return KUtility::KgetLocalizedMessageText (row);
    }

    /** States of the boot-loader procedure. */
    enum CalvoriaUSBState
    {
        // The normal path runs from start through the prompt window and the boot command to the
        // blocks, where send and wait alternate. The power-cycle wait is a detour taken when the
        // prompt window passes without a prompt.
        calvoriaStart,
        calvoriaPromptWindow,
        calvoriaPowerCycleWait,
        calvoriaBootCommandWait,
        calvoriaBlockSend,
        calvoriaBlockWait
    };
}

//==============================================================================
// Pattern tests

bool KCalvoriaDeviceProxy::kbufferContains (const juce::uint8* buffer, int length, const juce::uint8* pattern, int patternLength)
{
    // An empty pattern has to be refused here, because std::search would report it as found at the
    // start of any buffer.
    if (buffer == nullptr || pattern == nullptr || patternLength < 1 || length < patternLength)
        return false;

    return std::search (buffer, buffer + length, pattern, pattern + patternLength) != buffer + length;
}

// Drops everything up to and including the first match and moves the rest to the front. With 41 06
// 03 55 and the pattern 06 03, the match is at index 1, three bytes go, and 55 remains with length
// 1. Without a match, buffer and length stay as they were.
bool KCalvoriaDeviceProxy::kbufferConsumeThrough (juce::uint8* buffer, int& length, const juce::uint8* pattern, int patternLength)
{
    if (! kbufferContains (buffer, length, pattern, patternLength))
        return false;

    const auto* found = std::search (buffer, buffer + length, pattern, pattern + patternLength);
    const int removed = (int) (found - buffer) + patternLength;
    std::memmove (buffer, buffer + removed, (size_t) (length - removed));
    length -= removed;
    return true;
}

//==============================================================================
// What the USB-serial procedures share

void KCalvoriaDeviceProxy::KsetSerialPortOpener (SerialPortOpener opener)
{
    serialPortOpener = std::move (opener);
}

// The result is never null: without an opener the port is created here, and an opener that returns
// null is replaced by a default KSerialPort. Callers therefore tell failure by KisOpen.
std::unique_ptr<KSerialPort> KCalvoriaDeviceProxy::kopenUSBSerialPort (const juce::String& portDescription, int baudRate) const
{
    KSerialLineSettings line;
    line.baudRate = baudRate;
    line.dataBits = 8;
    line.parity = 0;
    line.stopBits = 0;
    line.flowControl = 0;

    if (! serialPortOpener)
        return std::make_unique<KSerialPort> (portDescription, line);

    auto port = serialPortOpener (portDescription, line);
    return port != nullptr ? std::move (port) : std::make_unique<KSerialPort>();
}

void KCalvoriaDeviceProxy::KsetUSBStatusObserver (USBStatusObserver observer)
{
    usbStatusObserver = std::move (observer);
}

// A negative progress changes the text alone; the observer then gets the fraction stored before.
void KCalvoriaDeviceProxy::kshowUSBStatus (const juce::String& text, double progress)
{
    KsetUSBStatusText (text);
    if (progress >= 0.0)
        usbProgress = progress;
    if (usbStatusObserver)
        usbStatusObserver (text, usbProgress.load());
    KsendProxyActionMessage (calvoriaUSBStatusChanged);
}

// Ends a run in one place: the link is closed before anyone is told of the result. On failure
// successText is ignored, so the caller must have set the failure text beforehand, as it is read
// back for the observer.
bool KCalvoriaDeviceProxy::kendUSBRun (KUSBSerialLink& link, bool success, const juce::String& successText)
{
    link.Kclose();

    if (success)
        KsetUSBStatusText (successText);

    usbProgress = success ? 1.0 : 0.0;
    if (usbStatusObserver)
        usbStatusObserver (KgetUSBStatusText(), usbProgress.load());
    KsendProxyActionMessage (success ? calvoriaUSBSucceeded : calvoriaUSBFailed);
    return success;
}

// The counterpart of kendUSBRun for a run that ran out of memory. It takes no link, since the link
// is already destroyed when the exception handler calls it.
bool KCalvoriaDeviceProxy::kfailUSBRunOnSystemError()
{
    KsetUSBStatusText (calvoriaUSBMessage (calvoriaUSBSystemErrorRow));
    usbProgress = 0.0;
    if (usbStatusObserver)
        usbStatusObserver (KgetUSBStatusText(), 0.0);
    KsendProxyActionMessage (calvoriaUSBFailed);
    return false;
}

// Sleeps in short slices so that an abort is noticed after about one slice: 25 ms becomes 10, 10
// and 5. The last check catches an abort during the final slice; for zero or less it merely
// reports the flag.
bool KCalvoriaDeviceProxy::kpauseUnlessAborted (int ms) const
{
    for (int left = ms; left > 0; left -= calvoriaPauseSliceMs)
    {
        if (usbAbort.load())
            return false;
        juce::Thread::sleep (juce::jmin (left, calvoriaPauseSliceMs));
    }

    return ! usbAbort.load();
}

// Test and set are one atomic step, so of two threads calling together just one gets true. The
// winner must set usbLoading back to false.
bool KCalvoriaDeviceProxy::kclaimUSBLoading() noexcept
{
    bool expected = false;
    return usbLoading.compare_exchange_strong (expected, true);
}

// True means that a load was running and the request was recorded, not that the load has ended.
// The upgrade loop looks at the flag at the top of its next pass.
bool KCalvoriaDeviceProxy::KabortUSBFirmwareLoad()
{
    if (! usbLoading.load())
        return false;

    usbAbort = true;
    return true;
}

//==============================================================================
// The boot-loader upgrade

bool KCalvoriaDeviceProxy::kloadDeviceUSBFirmware (const KKelvanFirmware* firmware)
{
    // The firmware's name doubles as the serial port description handed to the upgrade, which is
    // why an empty one is refused.
    if (firmware == nullptr || firmware->KgetFirmwareName().isEmpty())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadDeviceUSBFirmware: Null firmware data or null serial port passed in!");
        return false;
    }

    // A refused second call returns before the release guard below exists, so it cannot clear the
    // flag of the load in progress.
    if (! kclaimUSBLoading())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadDeviceUSBFirmware: Loading already in progress! Abort!");
        return false;
    }

    // Every way out from here gives the flag back.
    struct LoadingRelease
    {
        std::atomic<bool>& flag;
        ~LoadingRelease() { flag = false; }
    } release { usbLoading };

    if (firmware->KgetFirmwareKind() != kFirmwareImageKind)
        return false;

    auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadDeviceUSBFirmware: Invalid Device ID object");
        return false;
    }

    const auto* data = firmware->KgetImageData();
    const auto size = firmware->KgetImageSize();
    juce::uint32 blockCount = 0, lineLength = 0, command1 = 0, command2 = 0;

    const auto refuse = []
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadDeviceUSBFirmware: Invalid buffer size or invalid buffer data!");
        return false;
    };

    // An image without blocks would have the boot loader wait for ever.
    if (size == 0 || ! KUtility::KobtainFirmwareVersionFromBuffer (data, size, blockCount, lineLength, command1, command2)
        || blockCount == 0)
        return refuse();

    // The firmware object is shared with the discovered device and stays as it was read:
    // the names go into a copy, which is what the device receives.
    std::vector<juce::uint8> image;
    try
    {
        image.assign (data, data + size);
    }
    catch (const std::bad_alloc&)
    {
        return refuse();
    }

    const auto baseName = kgetBaseName();
    if (! KUtility::KstampHexFirmwareImage (image.data(), size, (int) blockCount, lineLength, baseName, baseName))
        return refuse();

    // Set after the last refusal, so none of the early returns above has to undo it.
    record->KsetUpgrading (true);
    KsendProxyActionMessage (calvoriaUSBUpgradeStarted);

    const bool result = kprocessCalvoriaUSBFirmwareUpgrade (firmware->KgetFirmwareName(), image.data(), size, (int) blockCount,
                                                            (int) lineLength, (juce::uint8) command1, (juce::uint8) command2);
    record->KsetUpgrading (false);
    return result;
}

// Runs the whole exchange on the calling thread and returns when it succeeds, fails or is aborted.
// The range check multiplies in 64 bits because a 32-bit product could wrap and pass: 70000 blocks
// of 70000 bytes make 4,900,000,000, beyond the 32-bit range.
bool KCalvoriaDeviceProxy::kprocessCalvoriaUSBFirmwareUpgrade (const juce::String& portDescription, const juce::uint8* image,
                                                               juce::uint32 size, int blockCount, int lineLength,
                                                               juce::uint8 commandByte1, juce::uint8 commandByte2)
{
    // The blocks are read from the image as they stand: they must all lie inside it, and
    // there must be one, or the procedure would never end.
    if (image == nullptr || portDescription.isEmpty() || blockCount < 1 || lineLength < 1
        || (juce::uint64) blockCount * (juce::uint64) lineLength > size)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kprocessCalvoriaUSBFirmwareUpgrade: Invalid firmware data or serial port");
        return false;
    }

    const auto& settings = kgetNetworkSettings();
    // Clears the request left by an earlier aborted run, which would otherwise end this one on its
    // first pass.
    usbAbort = false;

    try
    {
        KUSBSerialLink link (calvoriaUSBReceiveSize, settings);
        link.port = kopenUSBSerialPort (portDescription, calvoriaUSBBaudRate);
        if (link.port == nullptr || ! link.port->KisOpen())
            return false;
        link.KattachStreams();

        const juce::uint8 bootCommand[] = { 0x02, commandByte1, commandByte2, 0x03 };
        int state = calvoriaStart;
        int block = 0;

        // State changes go through this helper so that the time-out is renewed together with the
        // state. Zero means no limit, as for sending a block, which waits for nothing.
        const auto enter = [&link, &state] (int next, int timeoutMs)
        {
            state = next;
            link.Kempty();
            if (timeoutMs > 0)
                link.KsetTimeout (timeoutMs);
            else
                link.KclearTimeout();
        };

        const auto fail = [&] (int row)
        {
            link.Kdrain (calvoriaUSBReceiveSize);
            KsetUSBStatusText (calvoriaUSBMessage (row));
            return kendUSBRun (link, false, {});
        };

        for (;;)
        {
            if (usbAbort.load())
                return fail (calvoriaUSBAbortedRow);

            // The prompt window is left out on purpose: its expiry leads to the power-cycle
            // request instead of a failure.
            if (link.KgetTimeout() < 1
                && (state == calvoriaPowerCycleWait || state == calvoriaBootCommandWait || state == calvoriaBlockWait))
                return fail (calvoriaUSBTimeoutRow);

            switch (state)
            {
                case calvoriaStart:
                    kshowUSBStatus (calvoriaUSBMessage (calvoriaUSBInitializingRow), 0.0);
                    link.Kdrain (calvoriaUSBReceiveSize);
                    block = 0;
                    enter (calvoriaPromptWindow, settings.calvoriaPromptWindowMs);
                    break;

                // The prompt is tested before the time-out, so one that arrives with the last read
                // still counts.
                case calvoriaPromptWindow:
                    link.Kread();
                    if (link.Kcontains ({ 0x03, 0x03 }))
                    {
                        link.Ksend (bootCommand, sizeof (bootCommand));
                        enter (calvoriaBootCommandWait, settings.calvoriaBootCommandWaitMs);
                    }
                    else if (link.KgetTimeout() < 1)
                    {
                        kshowUSBStatus (calvoriaUSBMessage (calvoriaUSBPowerCycleRow), 0.0);
                        enter (calvoriaPowerCycleWait, settings.calvoriaPowerCycleWaitMs);
                    }
                    break;

                case calvoriaPowerCycleWait:
                    link.Kread();
                    if (link.Kcontains ({ 0x03, 0x03 }))
                    {
                        kshowUSBStatus (calvoriaUSBMessage (calvoriaUSBPowerUpRow), 0.0);
                        link.Kdrain (calvoriaUSBReceiveSize);
                        link.Ksend (bootCommand, sizeof (bootCommand));
                        enter (calvoriaBootCommandWait, settings.calvoriaBootCommandWaitMs);
                    }
                    break;

                case calvoriaBootCommandWait:
                    link.Kread();
                    if (link.Kcontains ({ 0x06, 0x02, 0x03 }))
                        enter (calvoriaBlockSend, 0);
                    break;

                case calvoriaBlockSend:
                    link.Kdrain (calvoriaUSBReceiveSize);
                    // The offset is computed in size_t; block 3 with lines of 64 bytes starts at
                    // byte 192. The range check at the top of the method keeps the last block
                    // inside the image.
                    link.Ksend (image + (size_t) block * (size_t) lineLength, (size_t) lineLength);
                    enter (calvoriaBlockWait, settings.calvoriaBlockWaitMs);
                    break;

                case calvoriaBlockWait:
                    link.Kread();
                    // Besides the full answer 06 02 03, the three pairs left when one of its bytes
                    // is lost are accepted, so a dropped byte does not stall the upgrade. The
                    // answer to the boot command must be complete.
                    if (link.Kcontains ({ 0x06, 0x02, 0x03 }) || link.Kcontains ({ 0x06, 0x03 }) || link.Kcontains ({ 0x02, 0x03 })
                        || link.Kcontains ({ 0x06, 0x02 }))
                    {
                        // The count is raised first, so block is now the number of answered
                        // blocks. With four blocks the status shows 0.25, 0.5 and 0.75, and the
                        // fourth answer ends the run, where kendUSBRun sets 1.0.
                        if (++block == blockCount)
                            return kendUSBRun (link, true, calvoriaUSBMessage (calvoriaUSBSuccessRow));

                        kshowUSBStatus (calvoriaUSBMessage (calvoriaUSBSendingRow), (double) block / (double) blockCount);
                        enter (calvoriaBlockSend, 0);
                    }
                    break;

                default:
                    break;
            }

            link.KendCycle();
        }
    }
    catch (const std::bad_alloc&)
    {
        return kfailUSBRunOnSystemError();
    }
}
