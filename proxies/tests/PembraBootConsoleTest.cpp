/*
 * Drives a Pembra device proxy through its serial-port work, with a scripted peer playing the
 * device at the far end. Each scripted test starts its peer script first and then makes the
 * blocking proxy call, so the two sides run at the same time and keep in step through the status
 * texts that the USB recorder has seen. Once the call returns, the test joins the script through
 * KexpectPeerClean and then compares received bytes, texts, port rates, progress and recorded
 * actions. Refusal tests instead count log lines and check that no port was opened.
 */
#include "discovery/KPembraDeviceID.h"
#include "foundation/KLogger.h"
#include "proxies/KPembraDeviceProxy.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "proxies/tests/KUSBSerialTestSupport.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
    using KTest::KbootBytes;
    using KUSBSerialTest::Kmessage;

    // Both products come to 33,554,432 bytes (32 MiB) and fit an int. They differ in block layout:
    // 4096 blocks of 8192 bytes here, 2048 blocks of 16384 bytes for the CPU board.
    constexpr int bootConsoleFlashImageSize = 4096 * 8192;
    constexpr int bootConsoleCPUImageSize = 2048 * 16384;

    /** Image bytes i * 7 + 3, with blocks of blockSize bytes left blank (0xFF) but for those
        listed. */
    std::vector<juce::uint8> bootConsoleImage (int size, int blockSize = 0, std::vector<int> patterned = {})
    {
        // Starting from 0xFF means a block that is never filled is already blank, so the fills
        // below need to touch the patterned blocks alone.
        std::vector<juce::uint8> image ((size_t) size, 0xFF);
        // The cast keeps the low byte, so the pattern repeats every 256 bytes: i = 0 gives 3, i =
        // 1 gives 10, and i = 36 gives 255. A patterned block therefore holds some 0xFF bytes but
        // is never blank as a whole.
        const auto fill = [&image] (int from, int to) {
            for (int i = from; i < to; ++i)
                image[(size_t) i] = (juce::uint8) (i * 7 + 3);
        };
        // A block size of 0 means the whole image is patterned. With a block size and an empty
        // list neither fill runs, and the image stays entirely blank.
        if (blockSize == 0)
            fill (0, size);
        // The end is clipped to the image size, so a last block that is cut short does not write
        // past the vector.
        for (const int block : patterned)
            fill (block * blockSize, juce::jmin (size, (block + 1) * blockSize));
        return image;
    }

    // Copies image bytes into a string so that they compare directly with what the peer received.
    // The range is not checked: offset + size must not exceed the image size.
    std::string bootConsoleSlice (const std::vector<juce::uint8>& image, size_t offset, size_t size)
    {
        return std::string (image.begin() + (std::ptrdiff_t) offset, image.begin() + (std::ptrdiff_t) (offset + size));
    }

    /** A bare Pembra proxy on an empty record, as the console makes one for a device on a
        serial port, on quick settings, its ports and statuses recorded, and a scripted boot
        ROM at the far end of its port. */
    class PembraBootConsoleTest : public ::testing::Test
    {
    protected:
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a peer
        // that is not ready.
        void SetUp() override
        {
            ASSERT_TRUE (peer.KisReady()) << "socat is needed (scripts/install-deps.sh installs it)";
            Kmake (KUSBSerialTest::KquickSettings());
        }

        // Builds a new proxy and its recorders. Tests call it again for each case whose settings
        // differ or whose status, progress and actions must start afresh; the log and the peer are
        // kept, which is why those are compared by difference.
        void Kmake (const KNetworkSettings& settings)
        {
            // The recorder was built on the old proxy, so it has to go before the assignment below
            // destroys that proxy.
            actions.reset();
            proxy = std::make_unique<KPembraDeviceProxy> (std::make_unique<KPembraDeviceID>(), KUSBSerialTest::KcontextWith (settings));
            actions = std::make_unique<KTest::KActionRecorder> (*proxy);
            usb.Kclear();
            usb.Kattach (*proxy);
        }

        juce::StringArray Kmessages (std::initializer_list<juce::String> texts) const { return juce::StringArray (texts); }

        // Call this after the proxy call and before reading anything the script wrote through its
        // captures, since the script may still be running until the wait returns. The fatal check
        // leaves this helper only, so the calling test carries on after a failure. The message
        // with failures.front() is evaluated only when the list is not empty.
        void KexpectPeerClean()
        {
            ASSERT_TRUE (peer.KwaitForScript());
            const auto failures = peer.KgetFailures();
            EXPECT_TRUE (failures.empty()) << failures.front();
        }

        // Members are destroyed in reverse order, so the action recorder goes before the proxy it
        // was built on.
        KTest::KLogCapture log { K_LOG_DEBUG };
        std::unique_ptr<KPembraDeviceProxy> proxy;
        std::unique_ptr<KTest::KActionRecorder> actions;
        KUSBSerialTest::KUSBRecorder usb;
        KTest::KSerialBootPeer peer;
    };
}

//==============================================================================
// Recovery and diagnostic boots

TEST_F (PembraBootConsoleTest, BootsAnswerTheirPromptOnceAndEndWithTheNetworkViewText)
{
    struct Case
    {
        const char* what;
        int type;
        std::string prompt;
        std::string answer;
        juce::String shown;
    };
    // Types 7 and 8 share the same prompt text, and the type alone decides between "g1" and "g0".
    // The recovery answer is five carriage returns followed by the command and its own carriage
    // return. The 40,000 dots put the prompt far behind other output, so it must still be found
    // after earlier bytes have been dropped.
    const Case cases[] = {
        { "recovery, any key", 6, "U-Boot 2020\r\nHit any key to stop autoboot:  3", "\r\r\r\r\rrun rcvboot\r", Kmessage (330) },
        { "recovery, enter", 6, "Hit 'ENTER' to stop autoboot: ", "\r\r\r\r\rrun rcvboot\r", Kmessage (330) },
        { "quick test", 7, "eth0: Seting MAC Address\r\n", "g1", "Running diagnostic Quick Test mode" },
        { "full test", 8, "Seting MAC Address", "g0", "Running diagnostic Full Test mode" },
        { "recovery after more boot output than the receive buffer holds", 6,
          std::string (40000, '.') + "\r\nHit any key to stop autoboot: ", "\r\r\r\r\rrun rcvboot\r", Kmessage (330) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Kmake (KUSBSerialTest::KquickSettings());
        // The peer keeps its received bytes from one case to the next, so the length so far marks
        // where this case's answer begins.
        const auto before = peer.KgetReceived().size();
        peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
            // The prompt is held back until the first status is out, which shows that the boot is
            // under way before anything arrives on the port.
            if (p.KwaitFor ([&] { return usb.KhasShown (Kmessage (329)); }))
                p.KrepeatUntil (c.prompt, c.answer);
        });

        // Remote command 30 takes the port description and the boot type, in that order, and leads
        // to kbootDeviceIntoRecoveryMode.
        EXPECT_TRUE (proxy->KperformRemoteCommand (30, { juce::var (peer.KgetPortDescription()), juce::var (c.type) }));
        KexpectPeerClean();

        // The answer goes once and whole; a test command has no line end.
        EXPECT_EQ (c.answer, peer.KgetReceived().substr (before));
        // Three texts go with the three actions below: "l" for each of the two running statuses
        // and "m" for the successful end. A failed run ends in "n" instead.
        EXPECT_EQ (Kmessages ({ Kmessage (329), c.shown, Kmessage (331) }), usb.KgetTexts());
        EXPECT_EQ (1.0, usb.KgetShown()[1].progress);
        EXPECT_EQ (1.0, proxy->KgetUSBProgress());
        EXPECT_EQ ("llm", actions->Ktake());
        EXPECT_EQ ((std::vector<int> { 57600 }), usb.KgetRates());
        EXPECT_TRUE (usb.KwereLineSettingsPlain());
        EXPECT_FALSE (proxy->KisUSBLoading());
    }
}

TEST_F (PembraBootConsoleTest, BootsWithABadTypeOrNoPortAreRefusedBeforeThePortOpens)
{
    struct Case
    {
        const char* what;
        juce::String port;
        int type;
        const char* line;
    };
    // Types 6, 7 and 8 are the accepted ones, so 5 and 9 test the values just outside each end.
    // The word "port" merely marks a case that needs a real port.
    const Case cases[] = {
        { "type 5", "port", 5, "KPembraDeviceProxy::kbootDeviceIntoRecoveryMode: Invalid boot type" },
        { "type 9", "port", 9, "KPembraDeviceProxy::kbootDeviceIntoRecoveryMode: Invalid boot type" },
        { "no port", "", 6, "KPembraDeviceProxy::kbootDeviceIntoRecoveryMode: Invalid serial port" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int before = log.KcountLines (c.line);
        // The peer's description is known only at run time, so the marker from the table is
        // replaced by it here. An empty entry stays empty, to reach the port check with a valid
        // type.
        const auto port = c.port.isEmpty() ? juce::String() : peer.KgetPortDescription();
        EXPECT_FALSE (proxy->kbootDeviceIntoRecoveryMode (port, c.type));
        EXPECT_EQ (before + 1, log.KcountLines (c.line));
        // An empty list of rates shows that the refusal came before any attempt to open the port.
        // As no action or status follows either, one proxy can serve all the cases.
        EXPECT_TRUE (usb.KgetRates().empty());
        EXPECT_EQ ("", actions->Ktake());
        EXPECT_EQ ("", proxy->KgetUSBStatusText());
    }
}

TEST_F (PembraBootConsoleTest, ABootCanBeAbortedAndGivesUpWhenNoPromptComes)
{
    struct Case
    {
        const char* what;
        int type;
        bool answerPrompt;
        bool abort;
        int row;
    };
    // The aborts fall into two different waits: the one for the prompt, and the one after the
    // answer has been sent. All three end in row 247, while a prompt that never comes ends in row
    // 248.
    const Case cases[] = {
        { "abort while waiting for the prompt", 6, false, true, 247 },
        { "abort during the wait after the recovery command", 6, true, true, 247 },
        { "abort during a diagnostic test's wait", 7, true, true, 247 },
        { "no prompt within the wait", 8, false, false, 248 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto settings = KUSBSerialTest::KquickSettings();
        // With waits of ten minutes, an abort case can finish within the five-second limit only if
        // the abort cuts the wait short. The case without a prompt needs its wait to run out, so
        // it gets 200 ms.
        settings.pembraBootPromptWaitMs = c.abort ? 600000 : 200;
        settings.pembraRecoveryBootSettleMs = 600000;
        settings.pembraDiagnosticBootSettleMs = 600000;
        Kmake (settings);

        // The starting values are those expected when the script makes no second boot and no
        // abort: secondBoot stays true and aborted stays false. They are atomic because the script
        // writes them while the test is inside the proxy call.
        std::atomic<bool> secondBoot { true };
        std::atomic<bool> aborted { false };
        peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
            if (! p.KwaitFor ([&] { return usb.KhasShown (Kmessage (329)); }))
                return;
            if (c.answerPrompt)
            {
                p.KrepeatUntil (c.type == 6 ? "Hit any key to stop autoboot: " : "Seting MAC Address", c.type == 6 ? "run rcvboot\r" : "g1");
                // The second status appears once the prompt has been answered, so from here the
                // boot is in its long wait after the command. Aborting sooner could hit the prompt
                // wait, which the first case covers.
                p.KwaitFor ([&] { return usb.KgetShown().size() >= 2; });
            }
            if (! c.abort)
                return;

            // While the boot holds the port, a second one on the proxy is refused.
            secondBoot = proxy->KperformRemoteCommand (30, { juce::var (peer.KgetPortDescription()), juce::var (6) });
            aborted = proxy->KabortUSBFirmwareLoad();
        });

        const auto refusedLine = "KPembraDeviceProxy::kbootDeviceIntoRecoveryMode: Loading already in progress! Abort!";
        // Taken before the call because the log is shared by all the cases. An abort case must add
        // exactly one refusal, from the second boot, and the other case none.
        const int refusedBefore = log.KcountLines (refusedLine);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (proxy->KperformRemoteCommand (30, { juce::var (peer.KgetPortDescription()), juce::var (c.type) }));
        KexpectPeerClean();

        // The long waits inside the steps end at the abort.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
        EXPECT_EQ (c.abort, aborted.load());
        EXPECT_EQ (refusedBefore + (c.abort ? 1 : 0), log.KcountLines (refusedLine));
        EXPECT_EQ (! c.abort, secondBoot.load());
        EXPECT_EQ (Kmessage (c.row), proxy->KgetUSBStatusText());
        EXPECT_EQ (0.0, proxy->KgetUSBProgress());
        EXPECT_TRUE (actions->Ktake().endsWith ("n"));
        EXPECT_EQ ((std::vector<int> { 57600 }), usb.KgetRates());
        EXPECT_FALSE (proxy->KisUSBLoading());
        // With the boot over there is nothing left to abort, so the same call that returned true
        // inside the script now returns false.
        EXPECT_FALSE (proxy->KabortUSBFirmwareLoad());
    }
}

//==============================================================================
// Board firmware through the boot ROM

TEST_F (PembraBootConsoleTest, AMainBoardTakesItsBlocksAfterItsBootIDWithProgressPerBlock)
{
    const int size = 256 + 3 * 4096; // three blocks
    const auto image = bootConsoleImage (size);
    std::vector<std::string> blocks;
    std::vector<double> progress;

    // The script follows the upgrade step by step: the opening bytes, the ready bytes, the boot
    // ID, then one acknowledgement before the first block and one after each block. Waiting for
    // each status before sending keeps a reply from arriving ahead of the step that reads it.
    peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
        if (! p.Kexpect (KbootBytes ({ 0x05, 0x03, 0x08 })))
            return;
        p.Ksend (KbootBytes ({ 0x0C, 0x06, 0x09 }));
        p.KwaitFor ([&] { return usb.KhasShown ("Main board " + Kmessage (315)); });
        p.Ksend (KbootBytes ({ 0x34, 0x12 })); // the boot ID, low byte first
        p.KwaitFor ([&] { return usb.KhasShown ("Main board " + Kmessage (316)); });
        p.Ksend (KbootBytes ({ 0x01, 0x02, 0x03, 0x04 }));
        for (int b = 0; b < 3; ++b)
        {
            blocks.push_back (p.Kreceive (4098));
            // Read before the acknowledgement is sent, while the proxy cannot yet go on to the
            // next block. Block b therefore sees b / 3: 0 at the first, 1/3 at the second and 2/3
            // at the third.
            progress.push_back (proxy->KgetUSBProgress());
            p.Ksend (KbootBytes ({ 0x01, 0x02, 0x03, 0x04 }));
        }
    });

    EXPECT_TRUE (proxy->kprocessPembraUSBMainIOFirmwareUpgrade (2, peer.KgetPortDescription(), image.data(), size, 0x12, 0x34));
    KexpectPeerClean();

    ASSERT_EQ (3u, blocks.size());
    // The size gives the number of blocks, (12544 - 256) / 4096 = 3, but each block carries 4098
    // bytes from the start of the image. Block 2 thus covers bytes 8196 to 12293, still inside the
    // image.
    for (size_t b = 0; b < 3; ++b)
        EXPECT_TRUE (bootConsoleSlice (image, b * 4098, 4098) == blocks[b]) << "block " << b;
    EXPECT_EQ ((std::vector<double> { 0.0, 1.0 / 3.0, 2.0 / 3.0 }), progress);
    EXPECT_EQ (Kmessages ({ Kmessage (311), "Main board " + Kmessage (315), "Main board " + Kmessage (316), Kmessage (252), Kmessage (253) }),
               usb.KgetTexts());
    EXPECT_EQ (1.0, proxy->KgetUSBProgress());
    // Six running actions stand against four different texts before the final one, because
    // KgetTexts gives a text that is shown several times in a row just once.
    EXPECT_EQ ("llllllm", actions->Ktake());
    EXPECT_EQ ((std::vector<int> { 57600 }), usb.KgetRates());
}

TEST_F (PembraBootConsoleTest, BoardRepliesAfterABlockAreErrorsOrAcknowledgements)
{
    struct Case
    {
        const char* what;
        int type;
        std::string opening;
        std::string bootID;  // sent after the ready bytes; empty: none
        std::string reply;   // after the block
        bool result;
        int row;
    };
    // Types 4 and 5 carry the ID bytes 0x12, 0x34 at the end of their opening, whereas the main
    // board sends its ID itself and is checked against the one passed in. In a reply the last byte
    // decides: 0x06, 0x05 and 0x07 are errors with a row each, while one ending in 0x04 still
    // counts as an acknowledgement with an earlier byte missing.
    const Case cases[] = {
        { "I/O board, CRC error", 4, KbootBytes ({ 0x06, 0x09, 0x02, 0x12, 0x34 }), "", KbootBytes ({ 0x01, 0x02, 0x03, 0x06 }), false, 310 },
        { "I/O board, a byte lost", 4, KbootBytes ({ 0x06, 0x09, 0x02, 0x12, 0x34 }), "", KbootBytes ({ 0x02, 0x03, 0x04 }), true, 253 },
        { "front panel, write error", 5, KbootBytes ({ 0x08, 0x02, 0x07, 0x12, 0x34 }), "", KbootBytes ({ 0x01, 0x02, 0x03, 0x05 }), false, 313 },
        { "front panel, SPI error", 5, KbootBytes ({ 0x08, 0x02, 0x07, 0x12, 0x34 }), "", KbootBytes ({ 0x01, 0x02, 0x03, 0x07 }), false, 314 },
        { "front panel, the other lost byte", 5, KbootBytes ({ 0x08, 0x02, 0x07, 0x12, 0x34 }), "", KbootBytes ({ 0x01, 0x02, 0x04 }), true, 253 },
        { "main board of another boot ID", 2, KbootBytes ({ 0x05, 0x03, 0x08 }), KbootBytes ({ 0x55, 0x66 }), "", false, 301 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Kmake (KUSBSerialTest::KquickSettings());
        const int size = 256 + 4096; // one block
        const auto image = bootConsoleImage (size);

        peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
            if (! p.Kexpect (c.opening))
                return;
            p.Ksend (KbootBytes ({ 0x0C, 0x06, 0x09 }));
            if (! c.bootID.empty())
            {
                // By the second status the proxy has taken the ready bytes and is waiting for the
                // ID. This case ends there, as a wrong ID stops the upgrade before any block is
                // sent.
                p.KwaitFor ([&] { return usb.KgetShown().size() >= 2; });
                p.Ksend (c.bootID);
                return;
            }
            // Types 4 and 5 both show the "I/O board" text, so this one wait serves the front
            // panel as well.
            p.KwaitFor ([&] { return usb.KhasShown ("I/O board " + Kmessage (316)); });
            p.Ksend (KbootBytes ({ 0x01, 0x02, 0x03, 0x04 }));
            // The reply depends on the block being right, so a case reaches its expected row only
            // if the block's bytes matched.
            if (p.Kreceive (4098) == bootConsoleSlice (image, 0, 4098))
                p.Ksend (c.reply);
        });

        EXPECT_EQ (c.result, proxy->kprocessPembraUSBMainIOFirmwareUpgrade (c.type, peer.KgetPortDescription(), image.data(), size, 0x12, 0x34));
        KexpectPeerClean();
        EXPECT_EQ (Kmessage (c.row), proxy->KgetUSBStatusText());
        EXPECT_EQ (c.result ? 1.0 : 0.0, proxy->KgetUSBProgress());
        EXPECT_TRUE (actions->Ktake().endsWith (c.result ? "m" : "n"));
    }
}

TEST_F (PembraBootConsoleTest, BoardImagesTooShortForTheirBlocksAreRefused)
{
    const auto line = "KPembraDeviceProxy::kprocessPembraUSBMainIOFirmwareUpgrade: Invalid firmware data or serial port";
    struct Case
    {
        const char* what;
        int size;
        bool refused;
    };
    // Blocks advance by 4098 bytes though the count is worked out from 4096, so each block uses up
    // 2 bytes of the 256-byte header allowance. At 128 blocks, 128 * 4098 = 524,544 is exactly the
    // image size; at 129, 528,642 exceeds 528,640 by 2.
    const Case cases[] = {
        { "shorter than the header", 255, true },
        { "header only: no blocks", 256, false },
        { "128 blocks end exactly at the end", 256 + 128 * 4096, false },
        { "129 blocks would run 2 bytes past the end each", 256 + 129 * 4096, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The proxy is kept for all the cases, so the recorded rates are cleared to show this
        // case's attempt alone.
        usb.Kclear();
        const auto image = bootConsoleImage (c.size);
        const int before = log.KcountLines (line);

        // A description that names no port: an accepted image then stops at the port.
        EXPECT_FALSE (proxy->kprocessPembraUSBMainIOFirmwareUpgrade (2, "USB Serial Port (COM3)", image.data(), c.size, 1, 2));
        EXPECT_EQ (before + (c.refused ? 1 : 0), log.KcountLines (line));
        // Every case returns false, so the log line and the rate are what tell a refused image
        // from an accepted one: an accepted image gets as far as trying the port at 57600.
        EXPECT_EQ (c.refused ? std::vector<int> {} : std::vector<int> { 57600 }, usb.KgetRates());
        EXPECT_EQ ("", actions->Ktake());
    }

    // 4352 is 256 + 4096, a valid size for one block, so the null pointer alone causes this
    // refusal. The calls without a board type take the flash image, which must also be present and
    // is refused at one byte below its full size.
    EXPECT_FALSE (proxy->kprocessPembraUSBMainIOFirmwareUpgrade (2, peer.KgetPortDescription(), nullptr, 4352, 1, 2));
    EXPECT_FALSE (proxy->kprocessPembraUSBMainIOFirmwareUpgrade (peer.KgetPortDescription(), nullptr, bootConsoleFlashImageSize));
    const auto shortImage = bootConsoleImage (bootConsoleFlashImageSize - 1);
    EXPECT_FALSE (proxy->kprocessPembraUSBMainIOFirmwareUpgrade (peer.KgetPortDescription(), shortImage.data(), bootConsoleFlashImageSize - 1));
    // Three refusals come from the calls just above and two from the table, for 255 bytes and for
    // 129 blocks.
    EXPECT_EQ (3 + 2, log.KcountLines (line));
    EXPECT_TRUE (usb.KgetRates().empty());
}

//==============================================================================
// The flash image of the wall-panel units

TEST_F (PembraBootConsoleTest, AFlashLoadKnocksOncePerCycleReconnectsFastAndStopsAtAnEraseError)
{
    const auto image = bootConsoleImage (bootConsoleFlashImageSize, 8192, { 0 });
    // Holding back the ready bytes until three knocks have come proves that the proxy keeps
    // knocking. The later reply 0x05, 0x08, 0x01 during the erase is the error that ends the load,
    // before any image block is sent.
    peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
        for (int knock = 0; knock < 3; ++knock)
            if (! p.Kexpect (KbootBytes ({ 0x7E })))
                return;
        p.Ksend (KbootBytes ({ 0x0C, 0x06, 0x09 }));
        p.KwaitFor ([&] { return usb.KhasShown (Kmessage (315)); });
        p.Ksend (KbootBytes ({ 0x03 }));
        p.Kexpect (KbootBytes ({ 0x08, 0x61, 0x20, 0x05 }));
        if (p.KwaitFor ([&] { return usb.KhasShown (Kmessage (482) + "0s"); }))
            p.Ksend (KbootBytes ({ 0x05, 0x08, 0x01 }));
    });

    EXPECT_FALSE (proxy->kprocessPembraUSBMainIOFirmwareUpgrade (peer.KgetPortDescription(), image.data(), bootConsoleFlashImageSize));
    KexpectPeerClean();

    // One knock and one status per cycle of the boot state, and nothing else before the
    // ready bytes.
    const auto received = peer.KgetReceived();
    // Counting 0x7E over everything received works because no image data was sent and the
    // baud-rate command does not contain that byte.
    const auto knocks = (int) std::count (received.begin(), received.end(), (char) 0x7E);
    int knockTexts = 0;
    for (const auto& s : usb.KgetShown())
        knockTexts += s.text == Kmessage (485) ? 1 : 0;
    // The proxy may knock again before it reads the ready bytes, so three is the least number and
    // not an exact one.
    EXPECT_GE (knocks, 3);
    EXPECT_EQ (knocks, knockTexts);
    // Each knock brings one "l". The four others belong to rows 249, 315, 480 and the erase text,
    // and the "n" to the erase error in row 484.
    EXPECT_EQ (juce::String::repeatedString ("l", knocks + 4) + "n", actions->Ktake());

    EXPECT_EQ (Kmessages ({ Kmessage (249), Kmessage (485), Kmessage (315), Kmessage (480), Kmessage (482) + "0s", Kmessage (484) }),
               usb.KgetTexts());
    EXPECT_EQ ((std::vector<int> { 57600, 460800 }), usb.KgetRates());
}

TEST_F (PembraBootConsoleTest, FlashBlocksAreFramedWithTheirCRCAndBlankBlocksAreOneByte)
{
    // Block 0 is patterned and block 1 is blank, so the first two blocks cover both ways of
    // sending one.
    const auto image = bootConsoleImage (bootConsoleFlashImageSize, 8192, { 0 });
    std::vector<std::string> blocks (2);
    double progressAtSecond = -1.0;

    // zlib's CRC-32 of block 0, as python3's zlib.crc32 gives it.
    ASSERT_EQ (0xb65ef7bfu, KTest::KbootPeerCRC32 (image.data(), 8192));

    peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
        if (! p.KrepeatUntil (KbootBytes ({ 0x0C, 0x06, 0x09, 0x03 }), KbootBytes ({ 0x08, 0x61, 0x20, 0x05 })))
            return;
        p.KwaitFor ([&] { return usb.KhasShown (Kmessage (482) + "0s"); });
        p.Ksend (KbootBytes ({ 0x06, 0x02, 0x03 }));
        p.KreceiveFramedBlock (8192, blocks[0]);
        p.Ksend (KbootBytes ({ 0x06, 0x03 }));
        p.KreceiveFramedBlock (8192, blocks[1]);
        progressAtSecond = proxy->KgetUSBProgress();
        // This reply ends the load with row 310, so the test need not go through all 4096 blocks.
        p.Ksend (KbootBytes ({ 0x08, 0x02, 0x09 }));
    });

    EXPECT_FALSE (proxy->kprocessPembraUSBMainIOFirmwareUpgrade (peer.KgetPortDescription(), image.data(), bootConsoleFlashImageSize));
    KexpectPeerClean();

    EXPECT_TRUE (bootConsoleSlice (image, 0, 8192) == blocks[0]);
    // The peer hands back a full block of 0xFF although a single byte came over the wire; the
    // length check below shows the difference.
    EXPECT_TRUE (std::string (8192, (char) 0xFF) == blocks[1]);
    EXPECT_EQ (1.0 / 4096.0, progressAtSecond);
    EXPECT_EQ (Kmessage (310), proxy->KgetUSBStatusText());

    // After the ready bytes: the baud-rate command, then 0x01, the block and 4 CRC bytes,
    // then the single byte of the blank block.
    const auto received = peer.KgetReceived();
    const auto tail = received.substr (received.find (KbootBytes ({ 0x08, 0x61, 0x20, 0x05 })) + 4);
    // The offsets follow from the frame: marker at 0, data from 1 to 8192, CRC from 8193 to 8196
    // with the high byte first, and the blank block's 0x02 at 8197, making 8198 bytes in all.
    EXPECT_EQ (1u + 8192u + 4u + 1u, tail.size());
    EXPECT_EQ (KbootBytes ({ 0x01 }), tail.substr (0, 1));
    EXPECT_EQ (KbootBytes ({ 0xB6, 0x5E, 0xF7, 0xBF }), tail.substr (8193, 4));
    EXPECT_EQ (KbootBytes ({ 0x02 }), tail.substr (8197));
}

//==============================================================================
// CPU-board recovery

TEST_F (PembraBootConsoleTest, ACPUBoardImageMustBeExactly32MiB)
{
    const auto line = "KPembraDeviceProxy::kprocessPembraUSBDSPFirmwareUpgrade: Invalid firmware data or serial port";
    // One buffer, a byte longer than a valid image, serves all the cases. Only the size passed in
    // changes, and it never exceeds what the buffer holds.
    const auto image = bootConsoleImage (bootConsoleCPUImageSize + 1);
    const juce::uint8 program[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };

    struct Case
    {
        const char* what;
        const juce::uint8* program;
        int imageSize;
    };
    const Case cases[] = {
        { "one byte short", program, bootConsoleCPUImageSize - 1 },
        { "one byte over", program, bootConsoleCPUImageSize + 1 },
        { "no program", nullptr, bootConsoleCPUImageSize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int before = log.KcountLines (line);
        EXPECT_FALSE (proxy->kprocessPembraUSBDSPFirmwareUpgrade (peer.KgetPortDescription(), c.program, 8, image.data(), c.imageSize));
        EXPECT_EQ (before + 1, log.KcountLines (line));
    }
    EXPECT_TRUE (usb.KgetRates().empty());
    EXPECT_EQ ("", actions->Ktake());
}

TEST_F (PembraBootConsoleTest, ACPUBoardOfAnotherModelIsRefusedAndTheEraseShowsItsClock)
{
    struct Case
    {
        const char* what;
        bool otherModel;
    };
    // Both cases end in row 301, so the texts and the rates are what tell a refused model from a
    // failed erase.
    const Case cases[] = { { "model code 22 50", true }, { "erase error after 65 s", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto settings = KUSBSerialTest::KquickSettings();
        // The erase clock counts cycles and not real time, so 65 seconds on it are 260 cycles of
        // 250 ms, however quickly those cycles run.
        settings.usbCycleMs = 250; // four cycles a second of the erase clock
        settings.pembraCPUStepWaitMs = 1000000000;
        Kmake (settings);
        const auto image = bootConsoleImage (bootConsoleCPUImageSize, 16384, {});
        // Ten bytes are passed but the loader program goes out in whole 4-byte words, so the peer
        // receives the first eight and 0xA8, 0xA9 are left out.
        const juce::uint8 program[10] = { 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9 };
        const auto eraseText = [] (const char* clock) { return Kmessage (307) + clock; };

        peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
            if (! p.Kexpect (KbootBytes ({ 0x07, 0x01, 0x06 })))
                return;
            p.Ksend (KbootBytes ({ 0x0C, 0x06, 0x09 }));
            p.KwaitFor ([&] { return usb.KhasShown (Kmessage (299)); });
            if (c.otherModel)
            {
                p.Ksend (KbootBytes ({ 0x22, 0x50 }));
                return;
            }
            // 0x21, 0x50 is accepted as a model code, as is 0x20, 0x50 in the full recovery test;
            // 0x22, 0x50 above is not.
            p.Ksend (KbootBytes ({ 0x21, 0x50 }));
            p.Kexpect (KbootBytes ({ 0x40 }));
            p.Ksend (KbootBytes ({ 0xBF, 0x0D, 0x00, 0x00 }));
            if (p.Kreceive (8) != std::string (program, program + 8))
                p.Kfail ("the loader program did not come as two 4-byte words");
            if (! p.KrepeatUntil (KbootBytes ({ 0x03, 0x03 }), KbootBytes ({ 0x02, 0x50, 0x20, 0x03 }), 20))
                return;
            if (p.KwaitFor ([&] { return usb.KhasShown (eraseText ("1:5")); }, 20000))
                p.Ksend (KbootBytes ({ 0x05, 0x08, 0x01 }));
        });

        EXPECT_FALSE (proxy->kprocessPembraUSBDSPFirmwareUpgrade (peer.KgetPortDescription(), program, 10, image.data(), bootConsoleCPUImageSize));
        KexpectPeerClean();
        EXPECT_EQ (Kmessage (301), proxy->KgetUSBStatusText());

        if (c.otherModel)
        {
            EXPECT_EQ (Kmessages ({ Kmessage (249), Kmessage (299), Kmessage (301) }), usb.KgetTexts());
            EXPECT_EQ ((std::vector<int> { 57600 }), usb.KgetRates());
            continue;
        }

        // The clock starts at 0:1 and counts whole seconds.
        const auto texts = usb.KgetTexts();
        // Second s stands at first + s - 1, since the clock starts at one: 59 is at + 58 and 65 at
        // + 64. The seconds are not padded, so 65 seconds reads "1:5".
        const int first = texts.indexOf (eraseText ("0:1"));
        ASSERT_GE (first, 0);
        EXPECT_EQ (Kmessage (306), texts[first - 1]);
        EXPECT_EQ (eraseText ("0:59"), texts[first + 58]);
        EXPECT_EQ (eraseText ("1:0"), texts[first + 59]);
        EXPECT_EQ (eraseText ("1:5"), texts[first + 64]);
        EXPECT_EQ ((std::vector<int> { 57600, 115200, 460800 }), usb.KgetRates());
    }
}

TEST_F (PembraBootConsoleTest, ACPUBoardRecoveryReopensTheTransferEveryHundredBlocksAndBootsTheRecovery)
{
    // Cycles that do not rest, so 2048 blocks go quickly; the time-outs then count far
    // more cycles than the run needs.
    auto settings = KUSBSerialTest::KquickSettings();
    settings.usbCycleSleepMs = 0;
    settings.pembraCPUStepWaitMs = 1000000000;
    settings.pembraCPUEraseWaitMs = 1000000000;
    settings.pembraCPUBlockWaitMs = 1000000000;
    settings.pembraRebootWaitMs = 1000000000;
    Kmake (settings);
    // Patterning the first and the last block checks the data at both ends of the run, including
    // after all the reopenings, while the 2046 blank blocks between them keep the transfer short.
    const auto image = bootConsoleImage (bootConsoleCPUImageSize, 16384, { 0, 2047 });
    const juce::uint8 program[4] = { 0xB0, 0xB1, 0xB2, 0xB3 };
    std::vector<std::string> patterned (2);
    double progressAtSecond = -1.0;
    std::atomic<int> blocksSeen { 0 };

    // zlib's CRC-32 of block 0, as python3's zlib.crc32 gives it.
    ASSERT_EQ (0x72a4967au, KTest::KbootPeerCRC32 (image.data(), 16384));

    peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
        if (! p.Kexpect (KbootBytes ({ 0x07, 0x01, 0x06 })))
            return;
        p.Ksend (KbootBytes ({ 0x0C, 0x06, 0x09 }));
        p.KwaitFor ([&] { return usb.KhasShown (Kmessage (299)); });
        p.Ksend (KbootBytes ({ 0x20, 0x50 }));
        p.Kexpect (KbootBytes ({ 0x40 }));
        p.Ksend (KbootBytes ({ 0xBF, 0x0D, 0x00, 0x00 }));
        p.Kexpect (std::string (program, program + 4));
        if (! p.KrepeatUntil (KbootBytes ({ 0x03, 0x03 }), KbootBytes ({ 0x02, 0x50, 0x20, 0x03 })))
            return;
        p.Ksend (KbootBytes ({ 0x06, 0x02, 0x03 }));

        // The full reply and three forms with one byte missing each must all move the transfer on.
        // They take turns by b % 4, so each form follows 512 of the 2048 blocks.
        const std::string forms[] = { KbootBytes ({ 0x06, 0x02, 0x03 }), KbootBytes ({ 0x06, 0x03 }), KbootBytes ({ 0x02, 0x03 }),
                                      KbootBytes ({ 0x06, 0x02 }) };
        std::string block;
        for (int b = 0; b < 2048; ++b)
        {
            if (! p.KreceiveFramedBlock (16384, block))
                return;
            if (b == 0 || b == 2047)
                patterned[b == 0 ? 0 : 1] = block;
            // At this point block 1 has arrived but is not yet acknowledged, so the progress
            // counts block 0 alone: 1/2048.
            if (b == 1)
                progressAtSecond = proxy->KgetUSBProgress();
            ++blocksSeen;
            p.Ksend (forms[b % 4]);
        }

        // Row 308 marks the move from the transfer to the reboot. The autoboot prompt is held
        // until then, so that it reaches the step that looks for it.
        p.KwaitFor ([&] { return usb.KhasShown (Kmessage (308)); });
        p.KrepeatUntil ("Hit 'ENTER' to stop autoboot: ", "\r\r\r\r\rrun rcvboot\r");
    });

    EXPECT_TRUE (proxy->kprocessPembraUSBDSPFirmwareUpgrade (peer.KgetPortDescription(), program, 4, image.data(), bootConsoleCPUImageSize));
    KexpectPeerClean();

    // Checked separately because the script returns early if a block fails to arrive; the count
    // then shows how far the transfer got.
    EXPECT_EQ (2048, blocksSeen.load());
    EXPECT_TRUE (bootConsoleSlice (image, 0, 16384) == patterned[0]);
    EXPECT_TRUE (bootConsoleSlice (image, 2047 * 16384, 16384) == patterned[1]);
    EXPECT_EQ (1.0 / 2048.0, progressAtSecond);

    // 57600 for the boot ROM, 115200 for the loader, 460800 for the transfer and after
    // blocks 100 ... 2000 (not after 2048), 57600 for the reboot.
    std::vector<int> rates { 57600, 115200, 460800 };
    rates.insert (rates.end(), 20, 460800);
    rates.push_back (57600);
    EXPECT_EQ (rates, usb.KgetRates());

    EXPECT_EQ (Kmessage (253), proxy->KgetUSBStatusText());
    EXPECT_EQ (1.0, proxy->KgetUSBProgress());
    EXPECT_TRUE (usb.KhasShown (Kmessage (308)));
    EXPECT_TRUE (actions->Ktake().endsWith ("m"));
}
