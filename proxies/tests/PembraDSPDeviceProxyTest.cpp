#include "discovery/KDeviceID.h"
#include "foundation/KLogger.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

// Without a proxy processor pool no command is accepted; each refusal names why, an unknown
// mode as invalid.
TEST (PembraDSPDeviceProxy, RemoteCommandsAreRefusedWithTheirReason)
{
    struct Case
    {
        int mode;
        const char* log;
    };
    const Case cases[] = {
        { KPembraDSPDeviceProxy::kQueuedMode, "KBaseProxy->KprocessRemoteCommand: Cannot create processor. command operation aborted!" },
        { KPembraDSPDeviceProxy::kDirectMode, "KBaseProxy->KprocessRemoteCommand: Cannot create processor. command operation aborted!" },
        { 2, "KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!" },
        { -1, "KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        const KTest::KLogCapture log { K_LOG_ERROR };
        KPembraDSPDeviceProxy proxy (std::make_unique<KDeviceID>());
        EXPECT_FALSE (proxy.KprocessRemoteCommand (c.mode, KPembraDSPDeviceProxy::kRecallPresetCommand, { juce::var (3) }));
        EXPECT_EQ (juce::StringArray ({ c.log }), log.KgetMessages());
    }
}
