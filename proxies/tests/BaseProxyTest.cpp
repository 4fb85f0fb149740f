#include "discovery/KDeviceID.h"
#include "foundation/KLogger.h"
#include "proxies/KBaseProxy.h"
#include "proxies/KDeviceProxy.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    /** A proxy that carries out every command it is given and remembers it. */
    class PerformingProxy : public KBaseProxy
    {
    public:
        bool KperformRemoteCommand (int command, const juce::Array<juce::var>& values) override
        {
            performed.add (command);
            lastValues = values;
            return true;
        }

        juce::Array<int> performed;
        juce::Array<juce::var> lastValues;
    };

    // Mode 1 runs the command at once; mode 0 needs a proxy processor, which this build has
    // none of, so it is refused as when the pool gives none; other modes are refused.
    TEST (BaseProxy, RemoteCommandsByMode)
    {
        struct Case
        {
            int mode;
            bool answer;
            bool performed;
            const char* log;
        };
        const Case cases[] = {
            { 1, true, true, nullptr },
            { 0, false, false, "KBaseProxy->KprocessRemoteCommand: Cannot create processor. command operation aborted!" },
            { 2, false, false, "KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!" },
            { -1, false, false, "KBaseProxy->KprocessRemoteCommand: Invalid proxy command mode! command operation aborted!" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.mode);
            KTest::KLogCapture log (K_LOG_WARNING);
            PerformingProxy proxy;

            EXPECT_EQ (c.answer, proxy.KprocessRemoteCommand (c.mode, 17, { juce::var ("Foyer"), juce::var (true) }));
            EXPECT_EQ (c.performed ? juce::Array<int> { 17 } : juce::Array<int>(), proxy.performed);
            if (c.performed)
            {
                EXPECT_EQ ((juce::Array<juce::var> { juce::var ("Foyer"), juce::var (true) }), proxy.lastValues);
            }
            if (c.log != nullptr)
            {
                EXPECT_TRUE (log.Kcontains (c.log));
            }
            else
            {
                EXPECT_TRUE (log.KgetMessages().isEmpty());
            }
        }
    }

    // The base knows no command; a device proxy's state reports only changes.
    TEST (BaseProxy, BaseKnowsNoCommandAndProxyStateReportsChanges)
    {
        KTest::KLogCapture log (K_LOG_WARNING);
        KBaseProxy base;
        EXPECT_FALSE (base.KprocessRemoteCommand (KBaseProxy::kDirectMode, 17, {}));
        EXPECT_TRUE (log.Kcontains ("KBaseProxy->KperformRemoteCommand: unknown command with 0 argument :17"));

        KDeviceProxy proxy (nullptr);
        EXPECT_EQ (0, proxy.KgetProxyState());
        EXPECT_TRUE (proxy.KsetProxyState (KDeviceProxy::kStateOffline));
        EXPECT_FALSE (proxy.KsetProxyState (KDeviceProxy::kStateOffline));
        EXPECT_EQ (3, proxy.KgetProxyState());
    }
}
