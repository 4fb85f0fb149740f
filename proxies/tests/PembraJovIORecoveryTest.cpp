/*
 * Runs a whole recovery load with a scripted boot console at the far end of the serial line. The
 * script answers the proxy's bytes step by step and notes the unit's state midway, while the
 * command itself blocks until the load ends. The checks then compare that midway state with the
 * state afterwards, and look at the image, the recorded actions and the line rates.
 */
#include "discovery/KPembraDeviceID.h"
#include "foundation/KLogger.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "proxies/tests/KPembraFirmwarePackages.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "proxies/tests/KUSBSerialTestSupport.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

// A wall-panel I/O unit's recovery through its boot console: the marked whole-flash image
// goes to the boot ROM at the far end of a pseudo-terminal, with the unit marked as upgrading
// only while the console runs.

TEST (PembraJovIORecovery, TheMarkedImageRunsTheBootConsoleWhileTheUnitIsMarkedUpgrading)
{
    constexpr int flashSize = 4096 * 8192;
    KTest::KSerialBootPeer peer;
    ASSERT_TRUE (peer.KisReady()) << "socat is needed (scripts/install-deps.sh installs it)";
    KTest::KLogCapture log { K_LOG_DEBUG };
    KTest::KTemporaryFolder folder;

    auto record = std::make_unique<KPembraDeviceID>();
    // The proxy takes ownership of the record in the next line, so this plain pointer is taken
    // first; it stays usable because the proxy lives to the end of the test.
    auto* held = record.get();
    KPembraJovIODeviceProxy proxy (std::move (record), KUSBSerialTest::KcontextWith (KUSBSerialTest::KquickSettings()));
    KTest::KActionRecorder actions (proxy);
    KUSBSerialTest::KUSBRecorder usb;
    usb.Kattach (proxy);

    auto image = KPembraProxyTest::KmakeRecoveryImage (folder, 11, flashSize, peer.KgetPortDescription());
    bool upgradingWhileRunning = false;
    bool loadingWhileRunning = false;
    peer.Kplay ([&] (KTest::KSerialBootPeer& p) {
        // Leaving here keeps both flags false, so a console that never opens with this byte fails
        // the checks below.
        if (! p.Kexpect (KTest::KbootBytes ({ 0x7E })))
            return;
        upgradingWhileRunning = held->KisUpgrading();
        loadingWhileRunning = proxy.KisUSBLoading();
        // The boot ROM reports an erase error: the load ends there.
        p.Ksend (KTest::KbootBytes ({ 0x0C, 0x06, 0x09 }));
        p.KwaitFor ([&] { return usb.KhasShown (KUSBSerialTest::Kmessage (315)); });
        p.Ksend (KTest::KbootBytes ({ 0x03 }));
        p.Kexpect (KTest::KbootBytes ({ 0x08, 0x61, 0x20, 0x05 }));
        // The last answer depends on the countdown message having reached its "0s" text.
        if (p.KwaitFor ([&] { return usb.KhasShown (KUSBSerialTest::Kmessage (482) + "0s"); }))
            p.Ksend (KTest::KbootBytes ({ 0x05, 0x08, 0x01 }));
    });

    EXPECT_FALSE (proxy.KperformRemoteCommand (KCalvoriaDeviceProxy::kUSBFirmwareLoadCommand, { juce::var (image.get()) }));
    // The script writes the two flags, so it must have ended before they are read.
    ASSERT_TRUE (peer.KwaitForScript());

    EXPECT_TRUE (upgradingWhileRunning);
    EXPECT_TRUE (loadingWhileRunning);
    EXPECT_FALSE (held->KisUpgrading());
    EXPECT_FALSE (proxy.KisUSBLoading());
    EXPECT_EQ (0x22, image->KgetPart (1).data[0x42000]) << "Mirt USB";
    EXPECT_EQ (0x61, image->KgetPart (1).data[0x42001]);
    const auto sent = actions.Ktake();
    EXPECT_TRUE (sent.startsWith ("j")) << sent;
    EXPECT_TRUE (sent.endsWith ("n")) << sent;
    // The whole list is compared: 57600 first, then 460800, and no other rate.
    EXPECT_EQ ((std::vector<int> { 57600, 460800 }), usb.KgetRates());
}
