/*
 * Talks to a device's boot ROM and boot loader over a USB serial port by means of polled state
 * machines. The public procedures check their arguments, then hand krunBootConsole a cycle
 * function whose KConsoleCycle result decides whether the run goes on, fails or ends well. The two
 * flash-image loads share krunFlashLoad, which does the block transfer and calls back for what
 * differs before, between and after the blocks. Within a run the steps share one KUSBSerialLink,
 * holding port, streams, received bytes and time-out, plus the proxy's abort flag. A step has to
 * read before it searches the input, and set or clear the time-out when it changes state, because
 * the deadline is tested before the next step runs.
 */
#include "proxies/KPembraDeviceProxy.h"

#include "foundation/KHashes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "proxies/KUSBSerialLink.h"

#include <new>

// The USB-serial boot-console procedures of the Pembra proxy: recovery and diagnostic boots,
// board firmware through the boot ROM, the flash image of the wall-panel units and the
// CPU-board recovery. Each runs in cycles on the calling thread; a cycle first looks for an
// abort request and a time-out, then runs the current state's step.

namespace
{
    constexpr int pembraConsoleReceiveSize = 32768;

    // Each run opens the port at this rate. The two flash-image loads switch away from it later,
    // and the CPU-board recovery comes back to it to catch the boot prompt after the reboot.
    constexpr int pembraConsoleBaudRate = 57600;
    constexpr int pembraLoaderBaudRate = 115200;
    constexpr int pembraTransferBaudRate = 460800;

    // Recovery and boot types.
    constexpr int pembraConsoleMainBoard = 2;
    constexpr int pembraConsoleIOBoard = 4;
    constexpr int pembraConsoleFrontPanel = 5;
    constexpr int pembraConsoleRecoveryBoot = 6;
    constexpr int pembraConsoleQuickTest = 7;
    constexpr int pembraConsoleFullTest = 8;

    // Board loads: a header, then blocks counted in 4096 bytes but sent 4098 bytes apart.
    constexpr int pembraBoardHeaderSize = 256;
    constexpr int pembraBoardBlockUnit = 4096;
    // Spacing and length of a block as sent. Block 2, for example, starts at byte 8196 of the
    // image, not at 8192, and block 0 starts at byte 0, so the header travels inside the blocks.
    constexpr int pembraBoardBlockSize = 4098;

    // Flash images of the second form and of the CPU board.
    constexpr int pembraFlashBlockCount = 4096;
    constexpr int pembraFlashBlockSize = 8192;
    constexpr int pembraCPUBlockCount = 2048;
    constexpr int pembraCPUBlockSize = 16384;
    // 2048 blocks of 16384 bytes are 33554432 bytes, the same total as the second form's 4096
    // blocks of 8192. The CPU recovery requires exactly this size, while the second form takes it
    // as a minimum.
    constexpr int pembraCPUImageSize = pembraCPUBlockCount * pembraCPUBlockSize;
    // Counted in acknowledged blocks: with 2048 blocks the port is reopened after blocks 100, 200
    // and so on up to 2000, which makes twenty times in a full load.
    constexpr int pembraCPUReopenEvery = 100;

    // Both prompts are searched for in the device's output, so their text, including the trailing
    // blank, is part of the match and not wording to be edited.
    const char* const pembraAnyKeyPrompt = "Hit any key to stop autoboot: ";
    const char* const pembraEnterPrompt = "Hit 'ENTER' to stop autoboot: ";
    // Compared with what the device prints, so the spelling has to stay as it is. Correcting it
    // here would stop the diagnostic boots from seeing their cue.
    const char* const pembraMACText = "Seting MAC Address";
    const char* const pembraRecoveryCommand = "run rcvboot\r";

    juce::String pembraConsoleMessage (int row)
    {
        return KUtility::KgetLocalizedMessageText (row);
    }

    // Logs the line and returns false, so that a refused call can end in a single return statement
    // before any port is opened.
    bool pembraConsoleRefuse (const char* line)
    {
        KUtility::KwriteLog (K_LOG_ERROR, line);
        return false;
    }
}

// Replaces the port and both its streams together, since the streams are built on the raw port
// pointer and must not outlive it. The device is expected to change its rate at the same moment,
// so callers send the command for that first and call this directly afterwards.
bool KPembraDeviceProxy::kreopenSerialPort (const juce::String& portDescription, int baudRate, std::unique_ptr<KSerialPort>& port,
                                            std::unique_ptr<KSerialPortOutputStream>& output,
                                            std::unique_ptr<KSerialPortInputStream>& input)
{
    const auto& settings = kgetNetworkSettings();

    // What was queued last (a baud-rate command) goes out before the port closes.
    KUSBSerialLink::KcloseAll (settings, port, output, input);

    // A rate below 1 means close only: the old port is gone, no new one is opened and the call
    // still counts as a success.
    if (baudRate < 1)
        return true;

    port = kopenUSBSerialPort (portDescription, baudRate);
    // No port object and a port that did not open are treated alike. Resetting it leaves the
    // caller without a half-usable port, and no streams are built.
    if (port == nullptr || ! port->KisOpen())
    {
        port.reset();
        return false;
    }

    output = std::make_unique<KSerialPortOutputStream> (port.get(), settings);
    input = std::make_unique<KSerialPortInputStream> (port.get(), settings);
    return true;
}

// Tells the cycle loop whether the run must end now. The abort request is tested first, so when
// the deadline has also passed the user reads the abort message (247) and not the time-out message
// (248).
bool KPembraDeviceProxy::kstopsUSBCycle (KUSBSerialLink& link)
{
    if (KisUSBAbortRequested())
    {
        link.Kdrain (pembraConsoleReceiveSize);
        link.Kempty();
        KsetUSBStatusText (pembraConsoleMessage (247));
        return true;
    }

    if (link.KhasTimedOut())
    {
        link.Kdrain (pembraConsoleReceiveSize);
        KsetUSBStatusText (pembraConsoleMessage (248));
        return true;
    }

    return false;
}

// The loop behind all the procedures here. It opens the port at the console rate, calls opened
// once if there is one, then alternates the stop check with one call of cycle. Cycle functions
// should therefore do a small step and return goOn; while one of them blocks, neither an abort nor
// a time-out is noticed unless it looks for itself.
bool KPembraDeviceProxy::krunBootConsole (const juce::String& portDescription, const juce::String& successText,
                                          const std::function<void (KUSBSerialLink&)>& opened,
                                          const std::function<KConsoleCycle (KUSBSerialLink&)>& cycle)
{
    const auto& settings = kgetNetworkSettings();
    // Clears a request left from an earlier run, which would otherwise end this one in its first
    // cycle. An abort asked for before this line is lost.
    KsetUSBAbort (false);

    try
    {
        // Created inside the try block, so that running out of memory for the link or in a later
        // step ends in the system-error path instead of leaving the method as an exception.
        KUSBSerialLink link (pembraConsoleReceiveSize, settings);
        if (! kreopenSerialPort (portDescription, pembraConsoleBaudRate, link.port, link.output, link.input))
            return false;

        if (opened)
            opened (link);

        // Set by a cycle that returned finished. One more pass through KendCycle and the stop
        // check follows before success is reported, so an abort or an expired time-out in that
        // pass still turns the run into a failure. Steps clear the time-out before returning
        // finished for this reason; succeeded skips the extra pass.
        bool finished = false;
        for (;;)
        {
            if (kstopsUSBCycle (link))
                return kendUSBRun (link, false, {});
            if (finished)
                return kendUSBRun (link, true, successText);

            switch (cycle (link))
            {
                case KConsoleCycle::failed: return kendUSBRun (link, false, {});
                case KConsoleCycle::succeeded: return kendUSBRun (link, true, successText);
                // This break leaves only the switch, so KendCycle below still runs.
                case KConsoleCycle::finished: finished = true; break;
                case KConsoleCycle::goOn: break;
            }

            link.KendCycle();
        }
    }
    catch (const std::bad_alloc&)
    {
        return kfailUSBRunOnSystemError();
    }
}

// Puts up the reason and returns failed in one expression. The text has to be set here, because
// krunBootConsole ends a failed run with an empty text of its own.
KPembraDeviceProxy::KConsoleCycle KPembraDeviceProxy::kfailConsoleCycle (int messageRow)
{
    KsetUSBStatusText (pembraConsoleMessage (messageRow));
    return KConsoleCycle::failed;
}

// Looks for either autoboot prompt in the bytes already read, so the caller must call Kread first
// and may call this again each cycle. True means that the recovery command was sent, not that the
// device has booted.
bool KPembraDeviceProxy::kstartRecoveryShell (KUSBSerialLink& link)
{
    if (! link.Kfind (pembraAnyKeyPrompt) && ! link.Kfind (pembraEnterPrompt))
        return false;

    // Stops the autoboot countdown under either prompt, as the carriage return serves both as any
    // key and as ENTER.
    for (int i = 0; i < 5; ++i)
        link.Ksend ({ 0x0D });
    // Gives the shell time to come up before it is sent a command. If an abort cuts the pause
    // short, nothing is sent and false is returned; the caller goes on and the next stop check
    // ends the run.
    if (! kpauseUnlessAborted (kgetNetworkSettings().pembraShellSettleMs))
        return false;

    link.Ksend (pembraRecoveryCommand);
    return true;
}

namespace
{
    /** A procedure's next state, and how long it may wait for the device there. */
    void pembraAwait (KUSBSerialLink& link, int& state, int next, int waitMs)
    {
        state = next;
        link.KsetTimeout (waitMs);
    }

    /** Block number block of a flash image, framed, on an emptied input. */
    void pembraSendFlashBlock (KUSBSerialLink& link, const juce::uint8* image, int block, int blockSize)
    {
        // Drops whatever came in earlier, so that an old acknowledgement cannot be taken for the
        // answer to this block.
        link.Kdrain (pembraConsoleReceiveSize);
        link.Kempty();
        link.KsendFramedBlock (image + (size_t) block * blockSize, blockSize);
    }

    /** How the boot ROM answered a framed block. */
    enum class PembraBlockAnswer { none, acknowledged, rejected, failed };

    // Reads once and reports the first match in a fixed order, with the acknowledgement ahead of
    // both errors. The result none covers silence as well as an answer that has not fully arrived,
    // and the caller simply asks again in the next cycle.
    PembraBlockAnswer pembraReadBlockAnswer (KUSBSerialLink& link)
    {
        link.Kread();
        if (link.KfindAcknowledgement())
            return PembraBlockAnswer::acknowledged;
        if (link.Kfind ({ 0x09, 0x04, 0x07 }))
            return PembraBlockAnswer::rejected;
        if (link.Kfind ({ 0x08, 0x02, 0x09 }))
            return PembraBlockAnswer::failed;
        return PembraBlockAnswer::none;
    }
}

//==============================================================================

bool KPembraDeviceProxy::kbootDeviceIntoRecoveryMode (const juce::String& portDescription, int bootType)
{
    // The checks come before krunBootConsole, so a refused call neither opens the port nor clears
    // the abort flag.
    if (portDescription.isEmpty())
        return pembraConsoleRefuse ("KPembraDeviceProxy::kbootDeviceIntoRecoveryMode: Invalid serial port");
    if (bootType != pembraConsoleRecoveryBoot && bootType != pembraConsoleQuickTest && bootType != pembraConsoleFullTest)
        return pembraConsoleRefuse ("KPembraDeviceProxy::kbootDeviceIntoRecoveryMode: Invalid boot type");

    const auto& settings = kgetNetworkSettings();
    bool booted = false;

    const auto opened = [&] (KUSBSerialLink& link)
    {
        kshowUSBStatus (pembraConsoleMessage (329), 0.0);

        // A device that never shows its prompt would hold the thread and the port for ever.
        link.KsetTimeout (settings.pembraBootPromptWaitMs);
    };

    const auto cycle = [&] (KUSBSerialLink& link)
    {
        // The settling time is spent in a cycle of its own after the boot command. An abort during
        // the pause returns goOn, which leads to the stop check and its abort message instead of a
        // success.
        if (booted)
        {
            const int settle = bootType == pembraConsoleRecoveryBoot ? settings.pembraRecoveryBootSettleMs
                                                                      : settings.pembraDiagnosticBootSettleMs;
            return kpauseUnlessAborted (settle) ? KConsoleCycle::succeeded : KConsoleCycle::goOn;
        }

        link.Kread();
        if (bootType == pembraConsoleRecoveryBoot)
        {
            if (kstartRecoveryShell (link))
            {
                kshowUSBStatus (pembraConsoleMessage (330), 1.0);
                booted = true;
                // The device has answered, so the wait for its prompt is over. A deadline left
                // running could expire before the next stop check and fail a boot that has already
                // started.
                link.KclearTimeout();
            }
        }
        else if (link.Kfind (pembraMACText))
        {
            // The diagnostic tests are chosen with two characters sent as soon as the MAC text
            // appears: g1 for the quick test, g0 for the full one. No prompt is waited for and no
            // carriage return is added.
            const bool quick = bootType == pembraConsoleQuickTest;
            link.Ksend (quick ? "g1" : "g0");
            kshowUSBStatus (quick ? "Running diagnostic Quick Test mode" : "Running diagnostic Full Test mode", 1.0);
            booted = true;
            link.KclearTimeout();
        }
        return KConsoleCycle::goOn;
    };

    return krunBootConsole (portDescription, pembraConsoleMessage (331), opened, cycle);
}

//==============================================================================

bool KPembraDeviceProxy::kprocessPembraUSBMainIOFirmwareUpgrade (int recoveryType, const juce::String& portDescription,
                                                                 const juce::uint8* image, int size, juce::uint8 bootId0,
                                                                 juce::uint8 bootId1)
{
    // N counts 4096 bytes after a 256-byte header, but the blocks are 4098 bytes apart: all
    // N of them must lie inside the image.
    const int blockCount = size >= pembraBoardHeaderSize ? (size - pembraBoardHeaderSize) / pembraBoardBlockUnit : 0;
    // The two sizes drift apart by 2 bytes a block, which the 256 header bytes cover for 128
    // blocks. An image of 256 + 129 * 4096 = 528640 bytes counts 129 blocks, but these need 129 *
    // 4098 = 528642 bytes, so it is refused rather than read past its end.
    if (portDescription.isEmpty() || image == nullptr || size < pembraBoardHeaderSize
        || (juce::int64) blockCount * pembraBoardBlockSize > size)
        return pembraConsoleRefuse ("KPembraDeviceProxy::kprocessPembraUSBMainIOFirmwareUpgrade: Invalid firmware data or serial port");

    // A main board goes through start, bootWait and bootID; the other boards skip bootID because
    // their ID was sent to them in start. Then blockWait and blockSend alternate, beginning with
    // blockWait, since the board asks for the first block before anything is sent.
    enum State
    {
        start,
        bootWait,
        bootID,
        blockSend,
        blockWait
    };

    const auto& settings = kgetNetworkSettings();
    const juce::String boardPrefix = recoveryType == pembraConsoleMainBoard ? "Main board " : "I/O board ";
    int state = start;
    int block = 0;

    const auto cycle = [&] (KUSBSerialLink& link)
    {
        switch (state)
        {
            case start:
                kshowUSBStatus (pembraConsoleMessage (recoveryType == pembraConsoleMainBoard ? 311 : 312), 0.0);
                link.Kdrain (pembraConsoleReceiveSize);
                link.Kempty();
                if (recoveryType == pembraConsoleMainBoard)
                {
                    link.Ksend ({ 0x05, 0x03, 0x08 });
                }
                else if (recoveryType == pembraConsoleIOBoard || recoveryType == pembraConsoleFrontPanel)
                {
                    if (recoveryType == pembraConsoleIOBoard)
                        link.Ksend ({ 0x06, 0x09, 0x02 });
                    else
                        link.Ksend ({ 0x08, 0x02, 0x07 });
                    // These boards are given the ID in the order 0, 1. A main board is not sent it
                    // but reports it itself, and bootID expects it there in the order 1, 0.
                    link.Ksend ({ bootId0, bootId1 });
                }
                pembraAwait (link, state, bootWait, settings.pembraBootRomWaitMs);
                break;

            case bootWait:
                link.Kread();
                if (link.Kfind ({ 0x0C, 0x06, 0x09 }))
                {
                    if (recoveryType == pembraConsoleMainBoard)
                    {
                        kshowUSBStatus (boardPrefix + pembraConsoleMessage (315));
                        state = bootID;
                    }
                    else
                    {
                        kshowUSBStatus (boardPrefix + pembraConsoleMessage (316), 0.0);
                        block = 0;
                        state = blockWait;
                    }
                    link.KsetTimeout (settings.pembraBootRomWaitMs);
                }
                break;

            case bootID:
                link.Kread();
                if (link.Kfind ({ bootId1, bootId0 }))
                {
                    kshowUSBStatus (boardPrefix + pembraConsoleMessage (316), 0.0);
                    block = 0;
                    pembraAwait (link, state, blockWait, settings.pembraBootRomWaitMs);
                }
                else if (link.KgetLength() > 0)
                {
                    return kfailConsoleCycle (301);
                }
                break;

            case blockSend:
                link.Ksend (image + (size_t) block * pembraBoardBlockSize, (size_t) pembraBoardBlockSize);
                // Only the I/O board gets this pause, and only after its second block (index 1).
                // The result can be ignored, because an abort is picked up by the stop check of
                // the next cycle.
                if (recoveryType == pembraConsoleIOBoard && block == 1)
                    kpauseUnlessAborted (settings.pembraIOBoardBlockPauseMs);
                // Counted when sent, so in blockWait the variable holds the number of blocks
                // already sent. After the first of four blocks the progress shown is 1 / 4 = 0.25.
                ++block;
                link.Kempty();
                pembraAwait (link, state, blockWait, settings.pembraBootRomWaitMs);
                break;

            case blockWait:
                link.Kread();
                // The three error marks must be tested before the ready marks: they begin with 01
                // 02 03, which is also accepted below as a ready mark with its last byte missing.
                if (link.Kfind ({ 0x01, 0x02, 0x03, 0x05 }))
                    return kfailConsoleCycle (313);
                if (link.Kfind ({ 0x01, 0x02, 0x03, 0x06 }))
                    return kfailConsoleCycle (310);
                if (link.Kfind ({ 0x01, 0x02, 0x03, 0x07 }))
                    return kfailConsoleCycle (314);
                // The full mark is 01 02 03 04. The other four patterns are that mark with one
                // byte left out, so a single lost byte does not stall the load.
                if (link.Kfind ({ 0x01, 0x02, 0x03, 0x04 }) || link.Kfind ({ 0x02, 0x03, 0x04 }) || link.Kfind ({ 0x01, 0x03, 0x04 })
                    || link.Kfind ({ 0x01, 0x02, 0x04 }) || link.Kfind ({ 0x01, 0x02, 0x03 }))
                {
                    if (block >= blockCount)
                    {
                        // Without this the deadline of the last wait could still expire in the
                        // extra pass that krunBootConsole makes after finished.
                        link.KclearTimeout();
                        return KConsoleCycle::finished;
                    }
                    kshowUSBStatus (pembraConsoleMessage (252), (double) block / (double) blockCount);
                    link.Kempty();
                    state = blockSend;
                    link.KclearTimeout();
                }
                break;

            default:
                break;
        }
        return KConsoleCycle::goOn;
    };

    return krunBootConsole (portDescription, pembraConsoleMessage (253), {}, cycle);
}

//==============================================================================

bool KPembraDeviceProxy::krunFlashLoad (const juce::String& portDescription, const KFlashPlan& plan, const KFlashSteps& steps)
{
    enum Stage
    {
        start,
        prepare,
        blockSend,
        blockWait,
        finish
    };

    KUtility::KinitializeCRC32Table();
    int stage = start;
    int block = 0;

    const auto cycle = [&] (KUSBSerialLink& link)
    {
        switch (stage)
        {
            case start:
                kshowUSBStatus (pembraConsoleMessage (249), 0.0);
                link.Kdrain (pembraConsoleReceiveSize);
                link.Kempty();
                // A plan without start bytes sends nothing here and leaves the first contact to
                // its prepare step.
                if (! plan.startBytes.empty())
                    link.Ksend (plan.startBytes.data(), plan.startBytes.size());
                stage = prepare;
                link.KsetTimeout (plan.startWaitMs);
                break;

            case prepare:
            {
                // Called once a cycle until it returns succeeded, and keeps its own state between
                // calls. Its goOn, failed and finished results are passed straight to
                // krunBootConsole, so the first block goes out only after succeeded.
                const auto result = steps.prepare (link);
                if (result != KConsoleCycle::succeeded)
                    return result;
                stage = blockSend;
                break;
            }

            case blockSend:
                pembraSendFlashBlock (link, plan.image, block, plan.blockSize);
                stage = blockWait;
                link.KsetTimeout (plan.blockWaitMs);
                break;

            case blockWait:
                switch (pembraReadBlockAnswer (link))
                {
                    case PembraBlockAnswer::acknowledged:
                        // The count rises only on an acknowledgement, so block is both the number
                        // of blocks taken and the index of the next one. A block is not sent
                        // twice: a rejection or a failure ends the whole run.
                        if (++block == plan.blockCount)
                        {
                            // A plan without a finish step is done with its last block. One that
                            // has a finish step must also provide lastBlockTaken, which is called
                            // here without a test, whereas blockTaken may be left empty.
                            if (! steps.finish)
                            {
                                link.KclearTimeout();
                                return KConsoleCycle::finished;
                            }
                            stage = finish;
                            return steps.lastBlockTaken (link);
                        }
                        kshowUSBStatus (pembraConsoleMessage (252), (double) block / (double) plan.blockCount);
                        // Runs between two blocks, while nothing is under way on the line, and
                        // gets the number of blocks taken so far. It is not called after the last
                        // block, where lastBlockTaken takes its place.
                        if (steps.blockTaken && ! steps.blockTaken (link, block))
                            return KConsoleCycle::failed;
                        stage = blockSend;
                        link.KclearTimeout();
                        break;
                    case PembraBlockAnswer::rejected: return kfailConsoleCycle (plan.rejectedRow);
                    case PembraBlockAnswer::failed: return kfailConsoleCycle (310);
                    case PembraBlockAnswer::none: break;
                }
                break;

            case finish:
                return steps.finish (link);

            default:
                break;
        }
        return KConsoleCycle::goOn;
    };

    return krunBootConsole (portDescription, pembraConsoleMessage (253), {}, cycle);
}

bool KPembraDeviceProxy::kprocessPembraUSBMainIOFirmwareUpgrade (const juce::String& portDescription, const juce::uint8* image, int size)
{
    // A longer image is accepted, but only its first 4096 * 8192 = 33554432 bytes are sent.
    if (portDescription.isEmpty() || image == nullptr || (juce::int64) size < (juce::int64) pembraFlashBlockCount * pembraFlashBlockSize)
        return pembraConsoleRefuse ("KPembraDeviceProxy::kprocessPembraUSBMainIOFirmwareUpgrade: Invalid firmware data or serial port");

    // Before the blocks: the boot ROM's ready mark, then the switch to the transfer rate and
    // the erase.
    enum State
    {
        boot,
        readyWait,
        eraseWait
    };

    const auto& settings = kgetNetworkSettings();
    int state = boot;
    int reconnections = 0;

    const KFlashPlan plan { image, pembraFlashBlockSize, pembraFlashBlockCount, {}, settings.pembraBootRomWaitMs,
                            settings.pembraBootRomWaitMs, 313 };
    KFlashSteps steps;
    steps.prepare = [&] (KUSBSerialLink& link)
    {
        switch (state)
        {
            case boot:
                kshowUSBStatus (pembraConsoleMessage (485), 0.0);
                // Sent again in each cycle until the boot ROM answers, so the device may be
                // switched on after the run has started. The deadline for this comes from the
                // plan's start wait.
                link.Ksend ({ 0x7E });
                link.Kread();
                if (link.Kfind ({ 0x0C, 0x06, 0x09 }))
                {
                    kshowUSBStatus (pembraConsoleMessage (315));
                    pembraAwait (link, state, readyWait, settings.pembraBootRomWaitMs);
                }
                break;

            case readyWait:
                link.Kread();
                if (link.Kfind ({ 0x03 }))
                {
                    kshowUSBStatus (pembraConsoleMessage (480));
                    // Has to go out at the old rate. kreopenSerialPort closes the port only after
                    // queued output has left, and then opens it at the transfer rate for the erase
                    // answer and all the blocks.
                    link.Ksend ({ 0x08, 0x61, 0x20, 0x05 });
                    if (! kreopenSerialPort (portDescription, pembraTransferBaudRate, link.port, link.output, link.input))
                        return kfailConsoleCycle (303);
                    link.Kempty();
                    kshowUSBStatus (pembraConsoleMessage (482) + juce::String (reconnections++) + "s", 0.0);
                    pembraAwait (link, state, eraseWait, settings.pembraFlashEraseWaitMs);
                }
                break;

            case eraseWait:
                link.Kread();
                if (link.KfindAcknowledgement())
                {
                    kshowUSBStatus (pembraConsoleMessage (252), 0.0);
                    link.KclearTimeout();
                    return KConsoleCycle::succeeded;
                }
                if (link.Kfind ({ 0x05, 0x08, 0x01 }))
                    return kfailConsoleCycle (484);
                break;

            default:
                break;
        }
        return KConsoleCycle::goOn;
    };

    return krunFlashLoad (portDescription, plan, steps);
}

//==============================================================================

bool KPembraDeviceProxy::kprocessPembraUSBDSPFirmwareUpgrade (const juce::String& portDescription, const juce::uint8* program,
                                                              int programSize, const juce::uint8* image, int imageSize)
{
    // The image must match the flash exactly, while the loader program may have any length from
    // zero up.
    if (portDescription.isEmpty() || program == nullptr || image == nullptr || imageSize != pembraCPUImageSize || programSize < 0)
        return pembraConsoleRefuse ("KPembraDeviceProxy::kprocessPembraUSBDSPFirmwareUpgrade: Invalid firmware data or serial port");

    const auto& settings = kgetNetworkSettings();

    // Before the blocks: the CPU's mark and model, the loader program at the loader rate, the
    // switch to the transfer rate and the erase.
    enum State
    {
        cpuWait,
        modelCheck,
        loaderSwitch,
        loaderWait,
        transferWait,
        erase
    };
    int state = cpuWait;
    int eraseMs = 0;

    // Keeps the link object and its settings and changes only its port and streams. The recovery
    // uses it for each change of rate and for the periodic reopen at an unchanged rate.
    const auto reopen = [this, &portDescription] (KUSBSerialLink& link, int baudRate)
    {
        return kreopenSerialPort (portDescription, baudRate, link.port, link.output, link.input);
    };

    const KFlashPlan plan { image, pembraCPUBlockSize, pembraCPUBlockCount, { 0x07, 0x01, 0x06 }, settings.pembraCPUStepWaitMs,
                            settings.pembraCPUBlockWaitMs, 309 };
    KFlashSteps steps;
    steps.prepare = [&] (KUSBSerialLink& link)
    {
        switch (state)
        {
            case cpuWait:
                link.Kread();
                if (link.Kfind ({ 0x0C, 0x06, 0x09 }))
                {
                    kshowUSBStatus (pembraConsoleMessage (299));
                    state = modelCheck;
                    link.KclearTimeout();
                }
                break;

            case modelCheck:
                link.Kread();
                // Either of two model answers is accepted. Other bytes end the run with a message,
                // while an empty input just means waiting another cycle.
                if (link.Kfind ({ 0x20, 0x50 }) || link.Kfind ({ 0x21, 0x50 }))
                {
                    kshowUSBStatus (pembraConsoleMessage (300), 0.0);
                    pembraAwait (link, state, loaderSwitch, settings.pembraCPUStepWaitMs);
                }
                else if (link.KgetLength() > 0)
                {
                    return kfailConsoleCycle (301);
                }
                break;

            case loaderSwitch:
                if (! reopen (link, pembraLoaderBaudRate))
                    return kfailConsoleCycle (303);
                // Lets the line settle at the new rate before the first byte is sent on it. An
                // abort here is noticed by the next stop check.
                kpauseUnlessAborted (settings.pembraLoaderSwitchSettleMs);
                link.Ksend ({ 0x40 });
                kshowUSBStatus (pembraConsoleMessage (302), 0.0);
                pembraAwait (link, state, loaderWait, settings.pembraCPUStepWaitMs);
                break;

            case loaderWait:
                link.Kread();
                if (link.Kfind ({ 0xBF, 0x0D, 0x00, 0x00 }))
                {
                    kshowUSBStatus (pembraConsoleMessage (304), 0.0);
                    // The whole program is sent within one cycle, so the loop has to test the
                    // abort flag itself. It goes out in whole words of 4 bytes with a pause after
                    // each: 4096 bytes make 1024 words, and a remainder of 1 to 3 bytes is not
                    // sent.
                    for (int word = 0; word < programSize / 4 && ! KisUSBAbortRequested(); ++word)
                    {
                        link.Ksend (program + (size_t) word * 4, 4);
                        juce::Thread::sleep (settings.pembraProgramWordPauseMs);
                    }
                    if (! reopen (link, pembraTransferBaudRate))
                        return kfailConsoleCycle (303);
                    kshowUSBStatus (pembraConsoleMessage (305), 0.0);
                    // Starts a fresh deadline, as the previous one was set before the loader
                    // program was sent and may have been used up by the pauses between words.
                    pembraAwait (link, state, transferWait, settings.pembraCPUStepWaitMs);
                }
                break;

            case transferWait:
                link.Kread();
                if (link.Kfind ({ 0x03, 0x03 }))
                {
                    link.Ksend ({ 0x02, 0x50, 0x20, 0x03 });
                    kshowUSBStatus (pembraConsoleMessage (306), 0.0);
                    eraseMs = 0;
                    pembraAwait (link, state, erase, settings.pembraCPUEraseWaitMs);
                }
                else
                {
                    // Repeated each cycle until the loader answers at the new rate with 03 03;
                    // only then is the erase command sent.
                    link.Ksend ({ 0x7E });
                }
                break;

            case erase:
                link.Kread();
                if (link.Kfind ({ 0x06, 0x02, 0x03 }))
                {
                    link.KclearTimeout();
                    return KConsoleCycle::succeeded;
                }
                if (link.Kfind ({ 0x05, 0x08, 0x01 }))
                    return kfailConsoleCycle (301);
                {
                    // Elapsed time is added up from the nominal cycle length, not read from a
                    // clock, so it is approximate. The text changes only with a new whole second:
                    // going from 950 to 1050 ms moves it from 0 to 1, and 75 s is shown as 1:15.
                    const int before = eraseMs / 1000;
                    eraseMs += settings.usbCycleMs;
                    const int seconds = eraseMs / 1000;
                    if (seconds != before)
                        kshowUSBStatus (pembraConsoleMessage (307) + juce::String (seconds / 60) + ":" + juce::String (seconds % 60));
                }
                break;

            default:
                break;
        }
        return KConsoleCycle::goOn;
    };

    // The status text stays as it is when the periodic reopen fails.
    steps.blockTaken = [&] (KUSBSerialLink& link, int blocksDone)
    { return blocksDone % pembraCPUReopenEvery != 0 || reopen (link, pembraTransferBaudRate); };

    // After the last block: back at the console rate for the reboot into the recovery shell.
    steps.lastBlockTaken = [&] (KUSBSerialLink& link)
    {
        kshowUSBStatus (pembraConsoleMessage (308), 0.0);
        // The boot prompt arrives at the console rate, so the port must be back there before the
        // device restarts, or finish would not recognise the text.
        if (! reopen (link, pembraConsoleBaudRate))
            return kfailConsoleCycle (303);
        link.KsetTimeout (settings.pembraRebootWaitMs);
        return KConsoleCycle::goOn;
    };
    // Called once a cycle until the prompt has been seen and the recovery command sent. An abort
    // inside kstartRecoveryShell also comes back as goOn and is dealt with by the stop check.
    steps.finish = [this] (KUSBSerialLink& link)
    {
        link.Kread();
        if (! kstartRecoveryShell (link))
            return KConsoleCycle::goOn;
        link.KclearTimeout();
        return KConsoleCycle::finished;
    };

    return krunFlashLoad (portDescription, plan, steps);
}
