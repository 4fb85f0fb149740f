#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KKelvanFirmware.h"
#include "foundation/KLogger.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "proxies/tests/KUSBSerialTestSupport.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
    using KUSBSerialTest::Kmessage;

    /** A hex image of the boot loader: count records of length characters (hex digits, then
        two check characters), then the 14-character trailer with the two boot command bytes. */
    std::string calvoriaHexImage (int count, int length, int command1, int command2)
    {
        std::string image;
        for (int r = 0; r < count; ++r)
            for (int j = 0; j < length; ++j)
                image.push_back ("0123456789ABCDEF"[(r * 31 + j * 7) % 16]);
        image += juce::String::formatted ("%04X%04X%02X%02X00", count, length, command1, command2).toStdString();
        return image;
    }

    /** The decoded byte k of a record of dataBytes bytes: low nibble from character 2k, high
        nibble from character 2 (dataBytes - 1 - k) + 1. */
    juce::uint8 calvoriaDecodedByte (const std::string& record, int dataBytes, int k)
    {
        const auto nibble = [] (char c) { return (int) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c); };
        return (juce::uint8) (nibble (record[(size_t) (2 * k)]) | (nibble (record[(size_t) (2 * (dataBytes - 1 - k) + 1)]) << 4));
    }

    class CalvoriaUSBTestFirmware : public KKelvanFirmware
    {
    public:
        CalvoriaUSBTestFirmware (int kind, const std::string& bytes, const juce::String& port)
        {
            KsetFirmwareKind (kind);
            KFirmwareBlock block;
            block.size = (juce::uint32) bytes.size();
            block.data = std::make_unique<juce::uint8[]> (juce::jmax<size_t> (1, bytes.size()));
            std::copy (bytes.begin(), bytes.end(), block.data.get());
            KsetImage (std::move (block));
            KsetFirmwareName (port);
        }
    };

    KKelvanFirmware::Ptr calvoriaUSBFirmware (const std::string& bytes, const juce::String& port, int kind = 1)
    {
        return KKelvanFirmware::Ptr (new CalvoriaUSBTestFirmware (kind, bytes, port));
    }

    /** A Calvoria proxy on quick settings, its ports and statuses recorded, and a scripted
        boot loader at the far end of its port. */
    class CalvoriaUSBUpgradeTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE (peer.KisReady()) << "socat is needed (scripts/install-deps.sh installs it)"; }

        void Kmake (const KNetworkSettings& settings)
        {
            actions.reset();
            auto record = std::make_unique<KCalvoriaDeviceID>();
            record->KsetDeviceID (0x0000A1B2C3D5ull);
            proxy = std::make_unique<KCalvoriaDeviceProxy> (std::move (record), KUSBSerialTest::KcontextWith (settings));
            actions = std::make_unique<KTest::KActionRecorder> (*proxy);
            usb.Kclear();
            usb.Kattach (*proxy);
        }

        KCalvoriaDeviceID& Krecord() { return *dynamic_cast<KCalvoriaDeviceID*> (proxy->KgetDeviceIDRecord()); }

        /** Quick settings whose waits for the boot loader cannot run out on a loaded machine:
            they are counted in cycles, and a cycle there may take far longer than it counts.
            The first prompt window stays short when it is meant to run out. */
        static KNetworkSettings KpatientSettings (bool promptWindowRunsOut)
        {
            auto settings = KUSBSerialTest::KquickSettings();
            if (! promptWindowRunsOut)
                settings.calvoriaPromptWindowMs = kpatientWaitMs;
            settings.calvoriaPowerCycleWaitMs = kpatientWaitMs;
            settings.calvoriaBootCommandWaitMs = kpatientWaitMs;
            settings.calvoriaBlockWaitMs = kpatientWaitMs;
            return settings;
        }

        static constexpr int kpatientWaitMs = 600000;
        static constexpr int kpeerWaitMs = 60000;

        /** The boot loader: prompts (at once, or once the power-cycle request shows) until the
            boot command comes, confirms it and acknowledges each block with the next form. */
        static void KbootLoader (KTest::KSerialBootPeer& p, const KUSBSerialTest::KUSBRecorder& usb, bool promptLate, int c1, int c2,
                                 int blocks, int length, std::vector<std::string>& received,
                                 std::vector<double>* progressAtBlock = nullptr, const KCalvoriaDeviceProxy* proxy = nullptr)
        {
            if (promptLate && ! p.KwaitFor ([&] { return usb.KhasShown (Kmessage (250)); }, kpeerWaitMs))
                return;
            if (! p.KrepeatUntil (KTest::KbootBytes ({ 0x03, 0x03 }), KTest::KbootBytes ({ 0x02, c1, c2, 0x03 }), 5, kpeerWaitMs))
                return;
            p.Ksend (KTest::KbootBytes ({ 0x06, 0x02, 0x03 }));

            const std::string forms[] = { KTest::KbootBytes ({ 0x06, 0x02, 0x03 }), KTest::KbootBytes ({ 0x06, 0x03 }),
                                          KTest::KbootBytes ({ 0x02, 0x03 }), KTest::KbootBytes ({ 0x06, 0x02 }) };
            for (int b = 0; b < blocks; ++b)
            {
                received.push_back (p.Kreceive ((size_t) length, kpeerWaitMs));
                if (progressAtBlock != nullptr)
                    progressAtBlock->push_back (proxy->KisUSBLoading() ? proxy->KgetUSBProgress() : -1.0);
                p.Ksend (forms[b % 4]);
            }
        }

        KTest::KLogCapture log { K_LOG_DEBUG };
        std::unique_ptr<KCalvoriaDeviceProxy> proxy;
        std::unique_ptr<KTest::KActionRecorder> actions;
        KUSBSerialTest::KUSBRecorder usb;
        KTest::KSerialBootPeer peer;
    };
}

TEST_F (CalvoriaUSBUpgradeTest, BlocksGoOutOneByOneWithProgressWhetherThePromptComesAtOnceOrAfterAPowerCycle)
{
    struct Case
    {
        const char* what;
        bool promptLate;
        std::vector<int> texts;
        const char* actions;
    };
    const Case cases[] = {
        { "prompt within the first wait", false, { 249, 252, 253 }, "jlllm" },
        { "prompt after the power-cycle request", true, { 249, 250, 251, 252, 253 }, "jlllllm" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A prompt that is to come within the first wait must not miss it because socat or
        // the peer's thread was held up for the few cycles the quick settings leave it.
        Kmake (KpatientSettings (c.promptLate));
        const auto image = calvoriaHexImage (3, 66, 0x5A, 0x21);
        std::vector<std::string> blocks;
        std::vector<double> progress;
        peer.Kplay ([&] (KTest::KSerialBootPeer& p) { KbootLoader (p, usb, c.promptLate, 0x5A, 0x21, 3, 66, blocks, &progress, proxy.get()); });

        EXPECT_TRUE (proxy->kloadDeviceUSBFirmware (calvoriaUSBFirmware (image, peer.KgetPortDescription()).get()));
        ASSERT_TRUE (peer.KwaitForScript());
        EXPECT_TRUE (peer.KgetFailures().empty()) << peer.KgetFailures().front();

        // Each block is its record as it stands (the names fall outside so small an image).
        ASSERT_EQ (3u, blocks.size());
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ (image.substr ((size_t) b * 66, 64), blocks[(size_t) b].substr (0, 64)) << "block " << b;
        EXPECT_EQ ((std::vector<double> { 0.0, 1.0 / 3.0, 2.0 / 3.0 }), progress);

        juce::StringArray expected;
        for (const int row : c.texts)
            expected.add (Kmessage (row));
        EXPECT_EQ (expected, usb.KgetTexts());
        EXPECT_EQ (Kmessage (253), proxy->KgetUSBStatusText());
        EXPECT_EQ (1.0, proxy->KgetUSBProgress());
        EXPECT_EQ (juce::String (c.actions), actions->Ktake());
        EXPECT_EQ ((std::vector<int> { 115200 }), usb.KgetRates());
        EXPECT_TRUE (usb.KwereLineSettingsPlain());
        EXPECT_FALSE (proxy->KisUSBLoading());
        EXPECT_FALSE (Krecord().KgetUpgrading());
    }
}

TEST_F (CalvoriaUSBUpgradeTest, TimeOutsAndAbortEndTheRunAndLeaveTheProxyReadyForTheNext)
{
    struct Case
    {
        const char* what;
        int answeredBlocks;  // -1: no prompt at all; 0: prompt, boot command unanswered
        bool abort;
        int row;
        std::vector<int> texts;
    };
    const Case cases[] = {
        { "no prompt", -1, false, 248, { 249, 250, 248 } },
        { "boot command unanswered", 0, false, 248, { 249, 248 } },
        { "second block answered too late", 1, false, 248, { 249, 252, 248 } },
        { "abort during the second block", 1, true, 247, { 249, 252, 247 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Only the wait that is to run out is short; the others give a loaded machine time
        // (the first prompt window too: a prompt that misses it adds the power-cycle texts).
        // The block wait that runs out is the first block's as well, so it is not tight.
        auto settings = KpatientSettings (c.answeredBlocks < 0);
        settings.calvoriaPowerCycleWaitMs = 200;
        settings.calvoriaBootCommandWaitMs = c.answeredBlocks == 0 ? 200 : kpatientWaitMs;
        settings.calvoriaBlockWaitMs = c.answeredBlocks == 1 && ! c.abort ? 5000 : kpatientWaitMs;
        Kmake (settings);
        const auto image = calvoriaHexImage (3, 34, 0x11, 0x22);
        std::atomic<bool> aborted { false };

        peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
            if (c.answeredBlocks < 0)
                return;
            if (! p.KrepeatUntil (KTest::KbootBytes ({ 0x03, 0x03 }), KTest::KbootBytes ({ 0x02, 0x11, 0x22, 0x03 })))
                return;
            if (c.answeredBlocks == 0)
                return;
            p.Ksend (KTest::KbootBytes ({ 0x06, 0x02, 0x03 }));
            p.Kreceive (34);
            p.Ksend (KTest::KbootBytes ({ 0x06, 0x03 }));
            p.Kreceive (34);
            if (c.abort)
                aborted = proxy->KabortUSBFirmwareLoad();
            else if (p.KwaitFor ([&] { return usb.KhasShown (Kmessage (248)); }))
                p.Ksend (KTest::KbootBytes ({ 0x06, 0x03 })); // the late answer
        });

        EXPECT_FALSE (proxy->kloadDeviceUSBFirmware (calvoriaUSBFirmware (image, peer.KgetPortDescription()).get()));
        ASSERT_TRUE (peer.KwaitForScript());
        EXPECT_TRUE (peer.KgetFailures().empty()) << peer.KgetFailures().front();
        EXPECT_EQ (c.abort, aborted.load());

        juce::StringArray expected;
        for (const int row : c.texts)
            expected.add (Kmessage (row));
        EXPECT_EQ (expected, usb.KgetTexts());
        EXPECT_EQ (Kmessage (c.row), proxy->KgetUSBStatusText());
        EXPECT_EQ (0.0, proxy->KgetUSBProgress());
        EXPECT_TRUE (actions->Ktake().endsWith ("n"));
        EXPECT_FALSE (proxy->KisUSBLoading());
        EXPECT_FALSE (Krecord().KgetUpgrading());

        // Nothing is left to abort, and the abort asked for above does not reach a new run.
        EXPECT_FALSE (proxy->KabortUSBFirmwareLoad());
        EXPECT_FALSE (proxy->KisUSBAbortRequested() && ! c.abort);
    }
}

TEST_F (CalvoriaUSBUpgradeTest, APromptAfterMoreNoiseThanTheReceiveBufferHoldsIsStillFound)
{
    Kmake (KUSBSerialTest::KquickSettings());
    const auto image = calvoriaHexImage (1, 34, 0x0A, 0x0B);
    std::vector<std::string> blocks;

    // Three receive buffers of boot noise before each prompt. The boot ROM repeats the two
    // until it is answered: the console drains what came before it started to listen, which
    // on a loaded machine can be the first of them.
    peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
        if (! p.KwaitFor ([&] { return usb.KhasShown (Kmessage (249)); }))
            return;
        if (! p.KrepeatUntil (std::string (1536, 'U') + KTest::KbootBytes ({ 0x03, 0x03 }),
                              KTest::KbootBytes ({ 0x02, 0x0A, 0x0B, 0x03 }), 50))
            return;
        p.Ksend (KTest::KbootBytes ({ 0x06, 0x02, 0x03 }));
        blocks.push_back (p.Kreceive (34));
        p.Ksend (KTest::KbootBytes ({ 0x06, 0x02, 0x03 }));
    });

    EXPECT_TRUE (proxy->kloadDeviceUSBFirmware (calvoriaUSBFirmware (image, peer.KgetPortDescription()).get()));
    ASSERT_TRUE (peer.KwaitForScript());
    EXPECT_TRUE (peer.KgetFailures().empty()) << peer.KgetFailures().front();
    EXPECT_EQ (1u, blocks.size());
}

TEST_F (CalvoriaUSBUpgradeTest, ASecondLoadWhileOneRunsIsRefused)
{
    Kmake (KUSBSerialTest::KquickSettings());
    const auto image = calvoriaHexImage (2, 34, 0x01, 0x02);
    std::atomic<bool> second { true };

    peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
        if (! p.KrepeatUntil (KTest::KbootBytes ({ 0x03, 0x03 }), KTest::KbootBytes ({ 0x02, 0x01, 0x02, 0x03 })))
            return;
        second = proxy->kloadDeviceUSBFirmware (calvoriaUSBFirmware (image, peer.KgetPortDescription()).get());
        proxy->KabortUSBFirmwareLoad();
    });

    EXPECT_FALSE (proxy->kloadDeviceUSBFirmware (calvoriaUSBFirmware (image, peer.KgetPortDescription()).get()));
    ASSERT_TRUE (peer.KwaitForScript());
    EXPECT_FALSE (second.load());
    EXPECT_EQ (1, log.KcountLines ("KCalvoriaDeviceProxy::kloadDeviceUSBFirmware: Loading already in progress! Abort!"));
    EXPECT_EQ ((std::vector<int> { 115200 }), usb.KgetRates());
    EXPECT_EQ (Kmessage (247), proxy->KgetUSBStatusText());

    // The refused load left the running one's flags alone; after the abort a load runs again.
    std::vector<std::string> blocks;
    peer.Kplay ([&] (KTest::KSerialBootPeer& p) { KbootLoader (p, usb, false, 0x01, 0x02, 2, 34, blocks); });
    EXPECT_TRUE (proxy->kloadDeviceUSBFirmware (calvoriaUSBFirmware (image, peer.KgetPortDescription()).get()));
    ASSERT_TRUE (peer.KwaitForScript());
    EXPECT_EQ (2u, blocks.size());
}

TEST_F (CalvoriaUSBUpgradeTest, ImagesThatCannotBeSentAreRefusedBeforeThePortOpens)
{
    Kmake (KUSBSerialTest::KquickSettings());
    const auto invalidData = "KCalvoriaDeviceProxy::kloadDeviceUSBFirmware: Invalid buffer size or invalid buffer data!";
    const auto nullData = "KCalvoriaDeviceProxy::kloadDeviceUSBFirmware: Null firmware data or null serial port passed in!";

    struct Case
    {
        const char* what;
        std::string image;
        bool withPort;
        int kind;
        const char* line;
    };
    const Case cases[] = {
        { "empty image", "", true, 1, invalidData },
        { "13 characters", std::string (13, '0'), true, 1, invalidData },
        { "2101263 characters", std::string (2101263, '0'), true, 1, invalidData },
        { "records running into the trailer", calvoriaHexImage (3, 34, 1, 2).substr (34), true, 1, invalidData },
        { "no blocks", calvoriaHexImage (0, 34, 1, 2), true, 1, invalidData },
        { "no port", calvoriaHexImage (3, 34, 1, 2), false, 1, nullData },
        { "another kind", calvoriaHexImage (3, 34, 1, 2), true, 2, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int before = c.line != nullptr ? log.KcountLines (c.line) : 0;
        EXPECT_FALSE (proxy->kloadDeviceUSBFirmware (
            calvoriaUSBFirmware (c.image, c.withPort ? peer.KgetPortDescription() : juce::String(), c.kind).get()));
        if (c.line != nullptr)
        {
            EXPECT_EQ (before + 1, log.KcountLines (c.line));
        }
        EXPECT_TRUE (usb.KgetRates().empty());
        EXPECT_EQ ("", actions->Ktake());
        EXPECT_FALSE (proxy->KisUSBLoading());
        EXPECT_FALSE (Krecord().KgetUpgrading());
    }
    EXPECT_FALSE (proxy->kloadDeviceUSBFirmware (nullptr));

    // Called directly, the procedure checks that its blocks lie inside the image too.
    const auto image = calvoriaHexImage (3, 34, 1, 2);
    const auto* bytes = reinterpret_cast<const juce::uint8*> (image.data());
    const auto line = "KCalvoriaDeviceProxy::kprocessCalvoriaUSBFirmwareUpgrade: Invalid firmware data or serial port";
    EXPECT_FALSE (proxy->kprocessCalvoriaUSBFirmwareUpgrade (peer.KgetPortDescription(), bytes, (juce::uint32) image.size(), 4, 34, 1, 2));
    EXPECT_FALSE (proxy->kprocessCalvoriaUSBFirmwareUpgrade (peer.KgetPortDescription(), bytes, (juce::uint32) image.size(), 0, 34, 1, 2));
    EXPECT_FALSE (proxy->kprocessCalvoriaUSBFirmwareUpgrade ({}, bytes, (juce::uint32) image.size(), 3, 34, 1, 2));
    EXPECT_EQ (3, log.KcountLines (line));
    EXPECT_TRUE (usb.KgetRates().empty());

    // A description that names no port opens nothing: false without status or message.
    EXPECT_FALSE (proxy->kprocessCalvoriaUSBFirmwareUpgrade ("USB Serial Port (COM3)", bytes, (juce::uint32) image.size(), 3, 34, 1, 2));
    EXPECT_EQ ((std::vector<int> { 115200 }), usb.KgetRates());
    EXPECT_EQ ("", proxy->KgetUSBStatusText());
    EXPECT_EQ ("", actions->Ktake());
}

TEST_F (CalvoriaUSBUpgradeTest, TheBaseNameGoesIntoTheSentImageTwiceAndTheFirmwareStaysAsItWasRead)
{
    Kmake (KUSBSerialTest::KquickSettings());
    KDefinitionLibraryManager manager;
    auto element = juce::parseXML ("<DEFINITION ID=\"709002\" NAME=\"CAL_USB\" DESC=\"Calvoria USB unit\""
                                   " MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7A02\" BASE_NAME=\"CALVX\"/>");
    KPembraDeviceDefinition definition (&manager);
    ASSERT_GT (definition.KloadXML (element.get()), 0);
    proxy->KsetDeviceDefinitionCache (&definition);
    ASSERT_EQ ("CALVX", proxy->kgetBaseName());

    // 17 records of 1024 bytes: decoded bytes 16384 and 16432 lie in record 16.
    constexpr int dataBytes = 1024;
    constexpr int length = 2 * dataBytes + 2;
    const auto image = calvoriaHexImage (17, length, 0x33, 0x44);
    const auto firmware = calvoriaUSBFirmware (image, peer.KgetPortDescription());
    std::vector<std::string> blocks;
    peer.Kplay ([&] (KTest::KSerialBootPeer& p) { KbootLoader (p, usb, false, 0x33, 0x44, 17, length, blocks); });

    EXPECT_TRUE (proxy->kloadDeviceUSBFirmware (firmware.get()));
    ASSERT_TRUE (peer.KwaitForScript());
    ASSERT_EQ (17u, blocks.size());

    std::string decoded;
    for (const auto& b : blocks)
        for (int k = 0; k < dataBytes; ++k)
            decoded.push_back ((char) calvoriaDecodedByte (b, dataBytes, k));
    EXPECT_EQ ("CALVX", decoded.substr (16384, 5));
    EXPECT_EQ ("CALVX", decoded.substr (16432, 5));
    EXPECT_TRUE (image.substr (16 * length, length) != blocks[16]);
    EXPECT_TRUE (image.substr (0, length - 2) == blocks[0].substr (0, length - 2));

    // The shared firmware object keeps the bytes it was read with.
    EXPECT_EQ (0, std::memcmp (image.data(), firmware->KgetImageData(), image.size()));
}

TEST (CalvoriaUSBBufferTest, PatternTestsFindAndConsumeThroughTheFirstOccurrence)
{
    struct Case
    {
        const char* what;
        std::string buffer;
        std::string pattern;
        bool found;
        std::string left;
    };
    const Case cases[] = {
        { "line end in the middle", "A\r\nB", "\r\n", true, "B" },
        { "first of two", "x\x06\x03y\x06\x03z", "\x06\x03", true, "y\x06\x03z" },
        { "at the very end", "abc\x03\x03", "\x03\x03", true, "" },
        { "only a part", "abc\x03", "\x03\x03", false, "abc\x03" },
        { "shorter than the pattern", "\x06", "\x06\x02\x03", false, "\x06" },
        { "empty", "", "\x06", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<juce::uint8> bytes (c.buffer.begin(), c.buffer.end());
        bytes.resize (bytes.size() + 4, 0xEE); // room beyond the length, never looked at
        int length = (int) c.buffer.size();
        const auto* pattern = reinterpret_cast<const juce::uint8*> (c.pattern.data());

        EXPECT_EQ (c.found, KCalvoriaDeviceProxy::kbufferContains (bytes.data(), length, pattern, (int) c.pattern.size()));
        EXPECT_EQ (c.found, KCalvoriaDeviceProxy::kbufferConsumeThrough (bytes.data(), length, pattern, (int) c.pattern.size()));
        EXPECT_EQ (c.left, std::string (bytes.begin(), bytes.begin() + length));
    }
}
