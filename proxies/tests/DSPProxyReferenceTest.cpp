#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KDSPDeviceProxySupport.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDSPProxyReference.h"
#include "services/KCalvoriaService.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    /** A native proxy that counts its deletions and queues no command. */
    class ReferenceCountedProxy : public KDSPKelvanProxy
    {
    public:
        explicit ReferenceCountedProxy (std::atomic<int>& deletions) : deleted (deletions) {}
        ~ReferenceCountedProxy() override { ++deleted; }

    protected:
        bool kqueueDSPCommand (int) override { return true; }

    private:
        std::atomic<int>& deleted;
    };

    /** The process-wide manager makes counting proxies for one test and is deleted after it. */
    class DSPProxyReference : public ::testing::Test
    {
    protected:
        DSPProxyReference() { KDSPProxy::KclearReleasePending(); }

        ~DSPProxyReference() override
        {
            KDSPProxyManager::KdeleteInstance();
            KDSPProxy::KclearReleasePending();
            KCalvoriaService::KgetInstance().KremoveMonitoredDevice (kReferenceDevice);
        }

        static constexpr juce::uint64 kReferenceDevice = 0x0000001DC1000031ull;

        static KDSPProxyManager& manager() { return *KDSPProxyManager::KgetInstance(); }

        /** A text-protocol parameter of the test's device. */
        static std::unique_ptr<KDSPKelvanParameterID> parameter (juce::uint8 number)
        {
            auto id = std::make_unique<KDSPKelvanParameterID>();
            id->KsetDSPType (1);
            id->KsetModuleDefinitionName ("Level__0");
            id->KsetModuleID (7);
            id->KsetModuleType (2);
            id->KsetParameterNumber (number);
            id->KsetDevicePhysicalID (kReferenceDevice);
            id->KupdateParameterKey();
            return id;
        }

        KDSPProxyReference hold (juce::uint8 number)
        {
            auto id = parameter (number);
            return manager().KholdDSPProxy (kReferenceDevice, id.get());
        }

        std::atomic<int> deleted { 0 };
        KTest::KScopedConstructor nativeProxies { "KDSPKelvanProxy", [this] (void*) { return std::make_unique<ReferenceCountedProxy> (deleted); } };
    };
}

// A reference counts one holder from its making to its reset, whatever moves it went through
// in between, and only its own give-back announces a release.
TEST_F (DSPProxyReference, AReferenceCountsOneHolderUntilItLetsGo)
{
    auto first = hold (1);
    auto* proxy = first.Kget();
    ASSERT_NE (nullptr, proxy);
    EXPECT_EQ (1, proxy->KgetReferenceCount());
    EXPECT_EQ (proxy, manager().KholdDSPProxy (kReferenceDevice, parameter (1).get()).Kget()) << "the same proxy, held and let go";
    EXPECT_EQ (1, proxy->KgetReferenceCount());
    KDSPProxy::KclearReleasePending();

    KDSPProxyReference moved (std::move (first));
    EXPECT_EQ (nullptr, first.Kget()) << "a moved-from reference holds nothing";
    EXPECT_EQ (proxy, moved.Kget());

    KDSPProxyReference second (proxy);
    EXPECT_EQ (2, proxy->KgetReferenceCount());

    // Assigned over, a reference gives its own hold back before it takes the other's.
    second = std::move (moved);
    EXPECT_EQ (1, proxy->KgetReferenceCount());
    first.Kreset();
    moved.Kreset();
    EXPECT_EQ (1, proxy->KgetReferenceCount()) << "empty references give nothing back";
    EXPECT_FALSE (KDSPProxy::KisReleasePending());

    second.Kreset();
    second.Kreset();
    EXPECT_EQ (0, proxy->KgetReferenceCount());
    EXPECT_TRUE (KDSPProxy::KisReleasePending());
    EXPECT_EQ (nullptr, second.Kget());
    EXPECT_EQ (0, deleted.load()) << "only the release pass deletes";
}

// The release pass keeps a proxy while a reference holds it, wherever the reference went,
// and deletes it at the first pass after the last one let go.
TEST_F (DSPProxyReference, TheReleasePassKeepsAHeldProxy)
{
    KBoundDSPProxies bound;
    auto held = hold (2);
    auto* proxy = held.Kget();
    ASSERT_NE (nullptr, proxy);
    bound.KholdOnce (KDSPProxyReference (proxy));
    bound.KholdOnce (KDSPProxyReference (proxy));
    EXPECT_EQ (1, bound.KgetCount()) << "kept once";
    EXPECT_EQ (2, proxy->KgetReferenceCount());

    auto unheld = parameter (3);
    ASSERT_TRUE (manager().KholdDSPProxy (kReferenceDevice, unheld.get())) << "held and let go at once";
    ASSERT_TRUE (KDSPProxy::KisReleasePending());
    held.Kreset();
    manager().KnetworkTimerCallback();
    EXPECT_EQ (1, deleted.load()) << "the proxy nobody held";
    EXPECT_EQ (proxy, manager().KfindDSPProxy (kReferenceDevice, parameter (2).get()));

    bound.KreleaseAll();
    manager().KnetworkTimerCallback();
    EXPECT_EQ (2, deleted.load());
    EXPECT_FALSE (manager().KhasDSPProxy (kReferenceDevice, parameter (2).get()));
}

// Deleting the manager deletes every proxy, held or not: the holders learn it and, later let
// go, touch nothing of what is gone (the sanitizers see any touch) and announce no release.
TEST_F (DSPProxyReference, HoldersOfProxiesTheManagerDeletedTouchNothingWhenTheyLetGo)
{
    auto held = hold (4);
    KBoundDSPProxies bound;
    bound.KholdOnce (hold (5));
    auto unheld = parameter (6);
    ASSERT_NE (nullptr, manager().KgetDSPProxy (kReferenceDevice, unheld.get()));
    ASSERT_NE (nullptr, held.Kget());
    KDSPProxy::KclearReleasePending();

    KDSPProxyManager::KdeleteInstance();
    EXPECT_EQ (3, deleted.load());
    EXPECT_EQ (nullptr, held.Kget());
    EXPECT_FALSE (held) << "the reference knows its proxy is gone";

    held.Kreset();
    bound.KreleaseAll();
    EXPECT_EQ (0, bound.KgetCount());
    EXPECT_FALSE (KDSPProxy::KisReleasePending());

    // The next manager is a new one, and a reference to a proxy of it holds as before.
    auto fresh = hold (4);
    ASSERT_NE (nullptr, fresh.Kget());
    EXPECT_EQ (1, fresh->KgetReferenceCount());
}

// Holders on other threads give their holds back while the manager is deleted on this one:
// each give-back either lands on the living proxy or finds it gone, never in between.
TEST_F (DSPProxyReference, HoldsGivenBackOnOtherThreadsWhileTheManagerGoesAreSafe)
{
    constexpr int rounds = 20;
    constexpr int holders = 4;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);
        std::vector<KDSPProxyReference> references;
        for (int i = 0; i < holders; ++i)
            references.push_back (hold ((juce::uint8) (10 + i % 2)));

        std::atomic<bool> go { false };
        std::vector<std::thread> threads;
        for (auto& reference : references)
            threads.emplace_back ([&go, &reference]
            {
                while (! go.load())
                    std::this_thread::yield();
                reference.Kreset();
            });

        go = true;
        KDSPProxyManager::KdeleteInstance();
        for (auto& thread : threads)
            thread.join();

        for (const auto& reference : references)
            EXPECT_EQ (nullptr, reference.Kget());
    }
    EXPECT_EQ (rounds * 2, deleted.load());
}
