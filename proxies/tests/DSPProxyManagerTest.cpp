#include "KDSPRecordingProxy.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KComponentEditingAttributes.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KProxyObjectRegistration.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    std::unique_ptr<KDSPKelvanParameterID> parameter (const char* moduleName, juce::uint16 moduleID, juce::uint8 parameterNumber)
    {
        auto id = std::make_unique<KDSPKelvanParameterID>();
        id->KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
        id->KsetModuleDefinitionName (moduleName);
        id->KsetModuleID (moduleID);
        id->KsetChannel (255);
        id->KsetParameterNumber (parameterNumber);
        id->KupdateIdentifierText();
        id->KupdateParameterKey();
        return id;
    }

    /** Deletes the manager that a test made through the real factory rows. */
    struct ManagerReset
    {
        ~ManagerReset() { KDSPProxyManager::KdeleteInstance(); }
    };
}

TEST (DSPProxyManager, OneProxyPerDeviceAndParameter)
{
    KTest::KScopedDSPRecordingProxies proxies;
    auto gain = parameter ("Level__0", 21, 0);
    auto mute = parameter ("Mute___0", 22, 0);

    auto* first = proxies.KgetProxy (7, *gain);
    ASSERT_NE (nullptr, first);
    EXPECT_EQ (first, proxies.KgetProxy (7, *gain));

    // An equal identifier made apart finds the same proxy: it is filed by the key.
    EXPECT_EQ (first, proxies.KgetProxy (7, *parameter ("Level__0", 21, 0)));

    auto* otherParameter = proxies.KgetProxy (7, *mute);
    auto* otherDevice = proxies.KgetProxy (8, *gain);
    EXPECT_NE (nullptr, otherParameter);
    EXPECT_NE (nullptr, otherDevice);
    EXPECT_NE (first, otherParameter);
    EXPECT_NE (first, otherDevice);
}

TEST (DSPProxyManager, ProxyKeepsItsOwnCopyOfTheIdentifier)
{
    KTest::KScopedDSPRecordingProxies proxies;
    auto asked = parameter ("PEQ____0", 40, 3);
    const auto key = asked->KgetParameterKey();
    auto* proxy = proxies.KgetProxy (7, *asked);
    ASSERT_NE (nullptr, proxy);
    asked.reset();

    auto* own = dynamic_cast<KDSPKelvanParameterID*> (proxy->KgetDSPParameterID());
    ASSERT_NE (nullptr, own);
    EXPECT_EQ (key, own->KgetParameterKey());
    EXPECT_EQ ("/DSP/PEQ____0/40/0/255/0/3", own->KgetTargetPath());

    // A new proxy starts as the factory leaves it: offline, the integer 0, nothing received.
    EXPECT_FALSE (proxy->KisOnline());
    EXPECT_FALSE (proxy->KhasValueReceived());
    EXPECT_TRUE (proxy->KgetCachedValueData().equalsWithSameType (juce::var (0)));
}

TEST (DSPProxyManager, NoProxyWhereNoneCanBeMade)
{
    KTest::KScopedDSPRecordingProxies proxies;
    KTest::KLogCapture log (K_LOG_ERROR);
    auto* manager = KDSPProxyManager::KgetInstance();

    EXPECT_EQ (nullptr, manager->KgetDSPProxy (7, nullptr));

    KDSPGallentaParameterID otherKind;
    EXPECT_EQ (nullptr, manager->KgetDSPProxy (7, &otherKind));
    KDSPParameterID baseKind;
    EXPECT_EQ (nullptr, manager->KgetDSPProxy (7, &baseKind));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << "kinds without a proxy class are not an error";

    // The factory builds nothing, or something that is no proxy (which must not leak).
    const KObjectConstructor constructors[] = {
        [] (void*) { return std::unique_ptr<KBaseObject>(); },
        [] (void*) { return std::unique_ptr<KBaseObject> (std::make_unique<KComponentEditingAttributes>()); },
    };
    auto asked = parameter ("Level__0", 21, 0);
    for (const auto& constructor : constructors)
    {
        KTest::KScopedConstructor scoped ("KDSPKelvanProxy", constructor);
        EXPECT_EQ (nullptr, manager->KgetDSPProxy (9, asked.get()));
    }

    // Once the factory builds proxies again, the parameter gets one.
    EXPECT_NE (nullptr, manager->KgetDSPProxy (9, asked.get()));
}

TEST (DSPProxyManager, RegisteredClassBuildsTheNativeProxy)
{
    ManagerReset reset;
    KTest::KScopedConstructor restore ("KDSPKelvanProxy", {});
    KTest::KScopedConstructor restoreFamily ("KCalvoriaDeviceProxy", {});
    KTest::KScopedConstructor restoreControl ("KPembraControlDeviceProxy", {});
    KTest::KScopedConstructor restorePlain ("KDeviceProxy", {});
    KTest::KScopedConstructor restoreDante ("KDanteDeviceProxy", {});
    KTest::KScopedConstructor restoreAdapter ("KVarlinkDeviceProxy", {});
    KObjectFactory::KregisterProxyObjects();

    auto asked = parameter ("Level__0", 21, 0);
    auto* proxy = KDSPProxyManager::KgetInstance()->KgetDSPProxy (7, asked.get());
    auto* native = dynamic_cast<KDSPKelvanProxy*> (proxy);
    ASSERT_NE (nullptr, native);
    EXPECT_EQ (310001, native->KgetObjectID());
    EXPECT_EQ (0, native->KgetValueType());
}

TEST (DSPProxyManager, ConcurrentFirstAsksShareOneProxy)
{
    KTest::KScopedDSPRecordingProxies proxies;
    auto* manager = KDSPProxyManager::KgetInstance();
    constexpr int numThreads = 8;
    std::vector<KDSPProxy*> results (numThreads, nullptr);
    std::vector<std::unique_ptr<KDSPKelvanParameterID>> identifiers;
    for (int i = 0; i < numThreads; ++i)
        identifiers.push_back (parameter ("Comp___0", 30, 4));

    std::atomic<int> waiting { numThreads };
    std::vector<std::thread> threads;
    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&, i]
        {
            // Start together, so that several threads find the proxy missing at once.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            results[(size_t) i] = manager->KgetDSPProxy (7, identifiers[(size_t) i].get());
        });
    for (auto& t : threads)
        t.join();

    ASSERT_NE (nullptr, results[0]);
    for (auto* result : results)
        EXPECT_EQ (results[0], result);
    EXPECT_EQ (results[0], manager->KgetDSPProxy (7, identifiers[0].get()));
}

TEST (DSPProxyManager, DeletedInstanceForgetsItsProxies)
{
    KTest::KScopedDSPRecordingProxies proxies;
    auto asked = parameter ("Level__0", 21, 0);
    proxies.KgetProxy (7, *asked)->KsetValueFromNetwork (-40);

    KDSPProxyManager::KdeleteInstance();

    auto* fresh = proxies.KgetProxy (7, *asked);
    ASSERT_NE (nullptr, fresh);
    EXPECT_TRUE (fresh->KgetCachedValueData().equalsWithSameType (juce::var (0)));
}
