/*
 * Checks how the proxy manager keeps, feeds and deletes proxies. The fixture swaps the factory's
 * native proxies for doubles that write what happens to them into a shared ReleaseWorld, which the
 * test bodies then read. Time passes through calls of the network timer callback: a tick counts
 * down the periodic reads and, once a release is pending, deletes unheld proxies. The manager, the
 * release flag, the watched devices and the read setting are shared by the process, so helpers put
 * them back after a test. Subscription tests talk to simulated devices and wait for the traffic to
 * arrive.
 */
#include "discovery/KPembraDeviceID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KDSPGenericProxy.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "services/KCalvoriaMessage.h"
#include "services/KCalvoriaService.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "thirdparty/KLuaDeviceDriverManager.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    /** What the native proxies of one test share with it: the identity record of each device
        (by the parameter's device physical ID), the reads they were asked for, the reference
        count each saw while a device value was applied, and how many were deleted. */
    struct ReleaseWorld
    {
        std::map<juce::uint64, KDeviceID*> records;
        std::map<juce::uint64, int> readsByDevice;
        std::vector<int> referencesWhileApplying;
        int deleted = 0;
    };

    /** A native proxy whose device record comes from the test and whose reads are counted
        instead of run. */
    class ReleaseNativeProxy : public KDSPKelvanProxy
    {
    public:
        explicit ReleaseNativeProxy (ReleaseWorld& w) : world (w) {}
        ~ReleaseNativeProxy() override { ++world.deleted; }

        // A proxy not yet bound to a parameter and a device without a filed record both end in
        // nullptr, because the unbound case starts from end().
        KDeviceID* KgetDeviceIDObject() override
        {
            const auto* bound = KgetDSPParameterID();
            const auto found = bound != nullptr ? world.records.find (bound->KgetDevicePhysicalID()) : world.records.end();
            return found != world.records.end() ? found->second : nullptr;
        }

        bool KsetValueFromNetwork (const juce::var& newValue) override
        {
            // Read before the base class applies the value, so the number includes a hold that the
            // caller took for the duration of the call.
            world.referencesWhileApplying.push_back (KgetReferenceCount());
            return KDSPKelvanProxy::KsetValueFromNetwork (newValue);
        }

    protected:
        // Returning true makes the caller take the command as queued, while nothing runs. Codes
        // other than the read are accepted uncounted, and so is a read of an unbound proxy.
        bool kqueueDSPCommand (int code) override
        {
            if (code == K_DSP_PROXY_READ)
                if (const auto* bound = KgetDSPParameterID())
                    ++world.readsByDevice[bound->KgetDevicePhysicalID()];
            return true;
        }

    private:
        // Written to from the destructor too, so the world has to outlive the manager's proxies.
        // The fixture sees to this by deleting the manager in its destructor body, before its
        // members go.
        ReleaseWorld& world;
    };

    /** The proxy manager makes test native proxies and real generic ones for one test;
        afterwards the manager, the release flag, the devices it had the binary-protocol service
        watch and the factory are as before. */
    class DSPProxyRelease : public ::testing::Test
    {
    protected:
        // A release in an earlier test may have left the flag raised, and the first tick would
        // then delete unheld proxies that the test expects to find.
        DSPProxyRelease() { KDSPProxy::KclearReleasePending(); }

        ~DSPProxyRelease() override
        {
            // Comes first, while world and the replaced constructors still exist: the native
            // proxies deleted here count themselves in world.
            KDSPProxyManager::KdeleteInstance();
            KDSPProxy::KclearReleasePending();
            // The list gets an entry with each call of nativeParameter, so a device can be removed
            // several times, and also when it was not being watched.
            for (const auto device : watchedDevices)
                KCalvoriaService::KgetInstance().KremoveMonitoredDevice (device);
        }

        static KDSPProxyManager& manager() { return *KDSPProxyManager::KgetInstance(); }

        /** A native parameter of a device; module type 1 and the text protocol make it one
            that the device reports once subscribed. */
        std::unique_ptr<KDSPKelvanParameterID> nativeParameter (juce::uint64 device, juce::uint8 number, int dspType = 1,
                                                                juce::uint8 moduleType = 1)
        {
            watchedDevices.push_back (device);
            auto id = std::make_unique<KDSPKelvanParameterID>();
            // 0 stands for the binary protocol and 1 for the text protocol, as the cases of the
            // watching test pair them.
            id->KsetDSPType (dspType);
            id->KsetModuleDefinitionName ("Level__0");
            id->KsetModuleID (21);
            id->KsetModuleType (moduleType);
            id->KsetChannel (255);
            id->KsetParameterNumber (number);
            id->KsetDevicePhysicalID (device);
            // Both updates follow the last setter, so that they see the finished fields. Reports
            // in text form name the parameter by this key.
            id->KupdateIdentifierText();
            id->KupdateParameterKey();
            return id;
        }

        /** Whether the binary-protocol service lets value datagrams of the device through. */
        static bool watched (juce::uint64 device)
        {
            juce::uint8 frame[32] = {};
            // Writes the low 48 bits of the ID, highest byte first: for 0x0000001DC1000017 the
            // shifts 40, 32, 24, 16, 8 and 0 give 00 1D C1 00 00 17. The top 16 bits are dropped.
            for (int i = 0; i < 6; ++i)
                frame[KCalvoriaMessage::kSourceAt + (juce::uint32) i] = (juce::uint8) (device >> (8 * (5 - i)));
            // Starts as rejected, so a filter that leaves the flag alone counts as not watching
            // the device.
            bool reject = true;
            KCalvoriaService::KgetInstance().KfilterMessage (0, frame, (int) sizeof (frame), &reject);
            return ! reject;
        }

        // Makes the proxy if the manager has none for this parameter and takes one reference for
        // the test, which keeps it through the release pass until the test gives that reference
        // back. A null result is passed on for the caller's assertion.
        KDSPProxy* held (juce::uint64 device, KDSPParameterID& identifier)
        {
            auto* proxy = manager().KgetDSPProxy (device, &identifier);
            if (proxy != nullptr)
                proxy->KaddReference();
            return proxy;
        }

        // Declared before the constructors below, so it is destroyed after them; the first of them
        // captures this fixture and hands world to the native proxies it makes.
        ReleaseWorld world;
        std::vector<juce::uint64> watchedDevices;
        KTest::KScopedConstructor nativeProxies { "KDSPKelvanProxy", [this] (void*) { return std::make_unique<ReleaseNativeProxy> (world); } };
        KTest::KScopedConstructor genericProxies { "KDSPGenericProxy", [] (void*) { return std::make_unique<KDSPGenericProxy>(); } };
    };

    /** The periodic-read setting for one test. */
    struct ReleaseReadSetting
    {
        // The initializer saves the old setting before the body overwrites it. Nested settings
        // unwind in reverse: with 5 and then 0 in one test, the inner one restores 5 and the outer
        // one the value from before the test.
        explicit ReleaseReadSetting (int seconds) : previous (KUtility::KgetSystemSettings().thirdPartyPeriodicRead)
        {
            KUtility::KgetSystemSettings().thirdPartyPeriodicRead = seconds;
        }
        ~ReleaseReadSetting() { KUtility::KgetSystemSettings().thirdPartyPeriodicRead = previous; }
        const int previous;
    };

    constexpr juce::uint64 kReleaseThirdPartyDevice = 0x00FF000000000017ull;
    constexpr juce::uint64 kReleaseNativeDevice = 0x0000001DC1000017ull;
}

// Shows that a count of 0 alone deletes nothing: the pass in the timer callback waits for the
// release flag, then removes the other unheld proxies along with the one let go. Device 1 starts
// with a held and an unheld proxy, device 2 with an unheld one.
TEST_F (DSPProxyRelease, UnheldProxiesGoOnlyOnceSomeProxyWasLetGo)
{
    auto keptID = nativeParameter (1, 1);
    auto looseID = nativeParameter (1, 2);
    auto otherID = nativeParameter (2, 1);
    auto* kept = held (1, *keptID);
    ASSERT_NE (nullptr, kept);
    ASSERT_NE (nullptr, manager().KgetDSPProxy (1, looseID.get()));
    ASSERT_NE (nullptr, manager().KgetDSPProxy (2, otherID.get()));

    KDSPProxy::KclearReleasePending();
    manager().KnetworkTimerCallback();
    EXPECT_EQ (0, world.deleted) << "nobody let a proxy go";
    EXPECT_TRUE (manager().KhasDSPProxy (2, otherID.get()));

    // Counts go 1, 2, 1: giving back a reference that is not the last leaves the flag down. The
    // loose proxy below goes 0, 1, 0, and reaching 0 raises it.
    kept->KaddReference();
    kept->KremoveReference();
    EXPECT_FALSE (KDSPProxy::KisReleasePending()) << "still held once";
    auto* loose = manager().KfindDSPProxy (1, looseID.get());
    loose->KaddReference();
    loose->KremoveReference();
    ASSERT_TRUE (KDSPProxy::KisReleasePending());

    manager().KnetworkTimerCallback();
    // The loose proxy and the one of device 2, which nobody touched since it was made.
    EXPECT_EQ (2, world.deleted);
    EXPECT_FALSE (KDSPProxy::KisReleasePending());
    EXPECT_EQ (kept, manager().KfindDSPProxy (1, keptID.get()));
    EXPECT_FALSE (manager().KhasDSPProxy (1, looseID.get()));

    // A device left without proxies leaves both maps and the watched set; one that keeps a
    // proxy is watched (again).
    bool hasProxies = true;
    manager().KhasDeviceDSPProxies (2, hasProxies);
    EXPECT_FALSE (hasProxies);
    juce::StringArray targets { "untouched" };
    manager().KgetDeviceSubscriptionList (2, targets);
    EXPECT_EQ (juce::StringArray { "untouched" }, targets);
    EXPECT_FALSE (watched (2));
    // Device 1 speaks the text protocol, which does not register a device when its first proxy is
    // made, so it is the release pass that made it watched.
    EXPECT_TRUE (watched (1));

    kept->KremoveReference();
    manager().KnetworkTimerCallback();
    EXPECT_EQ (3, world.deleted);
    manager().KhasDeviceDSPProxies (1, hasProxies);
    EXPECT_FALSE (hasProxies);
    EXPECT_FALSE (watched (1));

    // The next proxy of the device files it again.
    EXPECT_NE (nullptr, manager().KgetDSPProxy (1, keptID.get()));
    manager().KhasDeviceDSPProxies (1, hasProxies);
    EXPECT_TRUE (hasProxies);
}

// The service is told about a device when its first proxy is filed, and of the two protocols only
// the binary one does so. The cases use fresh devices, 41 and 42, because a later proxy could not
// show a first filing.
TEST_F (DSPProxyRelease, OnlyABinaryProtocolDevicesFirstProxyWatchesTheDevice)
{
    const struct
    {
        const char* name;
        int dspType;
        bool watched;
    } cases[] = { { "binary protocol", 0, true }, { "text protocol", 1, false } };

    juce::uint64 device = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ++device;
        auto first = nativeParameter (device, 1, c.dspType);
        ASSERT_NE (nullptr, manager().KgetDSPProxy (device, first.get()));
        EXPECT_EQ (c.watched, watched (device));

        // Once filed, the device is not registered again by its further proxies.
        KCalvoriaService::KgetInstance().KremoveMonitoredDevice (device);
        auto second = nativeParameter (device, 2, c.dspType);
        ASSERT_NE (nullptr, manager().KgetDSPProxy (device, second.get()));
        // Having been taken off by hand, the device would be watched again here if the second
        // proxy registered it; the text case stays unwatched throughout.
        EXPECT_FALSE (watched (device));
    }
}

// Two proxies on each of two simulated devices are subscribed, dropped without cancelling, and
// deleted by one tick, which has to cancel both targets of a device in a single message.
TEST_F (DSPProxyRelease, ReleasedSubscriptionsAreCancelledOneMessagePerDevice)
{
    KTest::KPembraCommandRecorder first (0x001DC1000001ull);
    KTest::KPembraCommandRecorder second (0x001DC1000002ull);
    auto firstRecord = first.KmakeRecord();
    auto secondRecord = second.KmakeRecord();
    world.records[0x001DC1000001ull] = firstRecord.get();
    world.records[0x001DC1000002ull] = secondRecord.get();

    struct Bound
    {
        juce::uint64 device;
        std::unique_ptr<KDSPKelvanParameterID> identifier;
        KDSPKelvanProxy* proxy;
    };
    std::vector<Bound> bound;
    for (const auto device : { 0x001DC1000001ull, 0x001DC1000002ull })
        for (juce::uint8 number = 1; number <= 2; ++number)
        {
            auto identifier = nativeParameter (device, number);
            auto* proxy = dynamic_cast<KDSPKelvanProxy*> (held (device, *identifier));
            ASSERT_NE (nullptr, proxy);
            proxy->KsetSubscription (true);
            bound.push_back ({ device, std::move (identifier), proxy });
        }
    // A parameter that cannot be subscribed is released without a message.
    auto meterless = nativeParameter (0x001DC1000001ull, 3, 1, 2);
    ASSERT_NE (nullptr, held (0x001DC1000001ull, *meterless));

    // Subscriptions travel over the network, so the test waits until both have arrived at each
    // device. Without this, the check for an empty list further down could pass before anything
    // was subscribed. The parameter that cannot be subscribed adds nothing, hence 2 and not 3.
    for (auto* recorder : { &first, &second })
        ASSERT_TRUE (KTest::KwaitUntil ([recorder] { return recorder->Kdevice().KgetSubscriptions().size() == 2; }));

    juce::StringArray targets;
    manager().KgetDeviceSubscriptionList (0x001DC1000001ull, targets);
    juce::StringArray expected;
    expected.add (bound[0].proxy->KgetTargetText());
    expected.add (bound[1].proxy->KgetTargetText());
    EXPECT_EQ (expected, targets);

    // Every holder lets go without unsubscribing: the release pass cancels the subscriptions.
    for (auto& b : bound)
        b.proxy->KremoveReference();
    manager().KfindDSPProxy (0x001DC1000001ull, meterless.get())->KremoveReference();
    manager().KnetworkTimerCallback();
    EXPECT_EQ (5, world.deleted);

    for (auto* recorder : { &first, &second })
    {
        auto& device = recorder->Kdevice();
        EXPECT_TRUE (KTest::KwaitUntil ([&device] { return device.KgetSubscriptions().empty(); }));
        std::vector<std::string> cancellations;
        // The requests of the update port include the earlier Subscribe messages, so the
        // cancelling ones are picked out by their command word. A message per target would give 2
        // of them.
        for (const auto& request : device.KgetUpdatePortRequests())
            if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) == "Unsubscribe")
                cancellations.push_back (request);
        EXPECT_EQ (1u, cancellations.size()) << "one message per device";
    }
}

TEST_F (DSPProxyRelease, ThirdPartyProxiesAreReadAtTheSettingsInterval)
{
    std::vector<std::unique_ptr<KDSPKelvanParameterID>> identifiers;
    for (const auto device : { kReleaseThirdPartyDevice, kReleaseNativeDevice })
        for (juce::uint8 number = 1; number <= 2; ++number)
        {
            identifiers.push_back (nativeParameter (device, number));
            ASSERT_NE (nullptr, held (device, *identifiers.back()));
        }

    const struct
    {
        const char* name;
        int seconds;
        // Five ticks use up an interval of 5 s, and the countdown then starts over, which gives 5,
        // 10, 15 and 20; with 10 s there is room for two reads in 20 ticks.
        std::vector<int> readingTicks;
    } cases[] = {
        { "every 10 s", 10, { 10, 20 } },
        { "every 5 s", 5, { 5, 10, 15, 20 } },
        { "never", 0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before reads are switched on, because switching on loads the countdown from the
        // setting.
        ReleaseReadSetting setting (c.seconds);
        world.readsByDevice.clear();
        manager().KsetPeriodicReadEnabled (true);

        std::vector<int> readingTicks;
        for (int tick = 1; tick <= 20; ++tick)
        {
            const int before = world.readsByDevice[kReleaseThirdPartyDevice];
            manager().KnetworkTimerCallback();
            const int reads = world.readsByDevice[kReleaseThirdPartyDevice] - before;
            if (reads != 0)
            {
                EXPECT_EQ (2, reads) << "each proxy of the device, at tick " << tick;
                readingTicks.push_back (tick);
            }
        }
        EXPECT_EQ (c.readingTicks, readingTicks);
        EXPECT_EQ (0, world.readsByDevice[kReleaseNativeDevice]) << "the maker's own devices are not read";
        manager().KsetPeriodicReadEnabled (false);
    }
}

// Going offline has to drop the countdown itself and not just the reads that are due: a remainder
// carried over would bring the first read after coming back too early.
TEST_F (DSPProxyRelease, GoingOfflineStopsPeriodicReadsAtOnce)
{
    ReleaseReadSetting setting (5);
    auto identifier = nativeParameter (kReleaseThirdPartyDevice, 1);
    ASSERT_NE (nullptr, held (kReleaseThirdPartyDevice, *identifier));
    // Runs the given number of ticks, returns the reads they caused and sets the counter back to
    // 0, so successive calls do not add up.
    const auto ticks = [this] (int count)
    {
        for (int i = 0; i < count; ++i)
            manager().KnetworkTimerCallback();
        return std::exchange (world.readsByDevice[kReleaseThirdPartyDevice], 0);
    };

    manager().KsetPeriodicReadEnabled (true);
    // One second short of the interval, so a countdown still running would read on the first of
    // the ten ticks below.
    EXPECT_EQ (0, ticks (4));
    manager().KsetPeriodicReadEnabled (false);
    EXPECT_FALSE (manager().KisPeriodicReadEnabled());
    EXPECT_EQ (0, ticks (10));

    // Online again: a whole interval passes before the first read.
    manager().KsetPeriodicReadEnabled (true);
    EXPECT_EQ (5000, manager().KgetReadCountdown());
    EXPECT_EQ (0, ticks (4));
    EXPECT_EQ (1, ticks (1));

    // A setting that reads no interval counts down from 5 s.
    ReleaseReadSetting none (0);
    manager().KsetPeriodicReadEnabled (true);
    EXPECT_EQ (5000, manager().KgetReadCountdown());
}

// Reports look up a proxy and do not make one. The proxy here is unheld, so the count seen while a
// value is applied is the manager's own hold.
TEST_F (DSPProxyRelease, ReportsReachOnlyExistingProxiesAndHoldThemMeanwhile)
{
    auto identifier = nativeParameter (5, 1, 0);
    auto* proxy = manager().KgetDSPProxy (5, identifier.get());
    ASSERT_NE (nullptr, proxy);
    KDSPProxy::KclearReleasePending();
    KTest::KLogCapture log (K_LOG_ERROR);

    // Reports for devices or parameters without a proxy are dropped without a line.
    auto unknown = nativeParameter (5, 9, 0);
    // Three misses: a device with no proxies, a known device with an unknown parameter, and the
    // same parameter named by its key in a text report.
    manager().KDSPCalvoriaDataUpdated (6, identifier.get(), 3);
    manager().KDSPCalvoriaDataUpdated (5, unknown.get(), 3);
    manager().KDSPPembraDataUpdated (5, unknown->KgetParameterKey(), "3");
    EXPECT_TRUE (world.referencesWhileApplying.empty());
    EXPECT_FALSE (manager().KhasDSPProxy (5, unknown.get()));
    EXPECT_TRUE (log.KgetMessages().isEmpty());

    manager().KDSPCalvoriaDataUpdated (5, identifier.get(), -12);
    EXPECT_TRUE (proxy->KgetCachedValueData().equalsWithSameType (-12));
    EXPECT_TRUE (proxy->KisOnline());
    EXPECT_TRUE (proxy->KhasValueReceived());
    ASSERT_EQ (1u, world.referencesWhileApplying.size());
    EXPECT_EQ (1, world.referencesWhileApplying[0]) << "held while the value is applied";
    EXPECT_EQ (0, proxy->KgetReferenceCount());
    // Falling back from 1 to 0 raises the flag as a holder's release does, so an unheld proxy that
    // got a report is due for deletion at the next tick.
    EXPECT_TRUE (KDSPProxy::KisReleasePending()) << "the report let it go again";
    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

TEST_F (DSPProxyRelease, NullIdentifiersAreLoggedAndChangeNothing)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    juce::var state ("unchanged");
    const struct
    {
        const char* line;
        std::function<void()> report;
    } cases[] = {
        { "KDSPProxyManager->KDSPCalvoriaDataUpdated: Parameter ID not valid", [] { manager().KDSPCalvoriaDataUpdated (1, nullptr, 1); } },
        { "KDSPProxyManager->KDSP3rdPartyDataUpdated: 3rd Parameter Parameter ID not valid",
          [] { manager().KDSP3rdPartyDataUpdated (nullptr, {}); } },
        { "KDSPProxyManager->KDSPGenericDataUpdated: Generic Parameter Parameter ID not valid",
          [] { manager().KDSPGenericDataUpdated (nullptr, 1, true); } },
        { "KDSPProxyManager->KLuaDeviceDriverDataUpdated: Generic Parameter Parameter ID not valid",
          [] { manager().KLuaDeviceDriverDataUpdated (nullptr, 1, true); } },
        { "KDSPProxyManager->KLuaDeviceDriverDataGetState: Generic Parameter Parameter ID not valid",
          [&state] { manager().KLuaDeviceDriverDataGetState (nullptr, state); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        // Messages pile up over the cases, so the new line is the one at the old size; the
        // assertion on the size keeps that index in range.
        const int before = log.KgetMessages().size();
        c.report();
        const auto lines = log.KgetMessages();
        ASSERT_EQ (before + 1, lines.size());
        EXPECT_EQ (juce::String (c.line), lines[before]);
    }
    EXPECT_EQ (juce::var ("unchanged"), state);
    EXPECT_EQ (0, world.deleted);
}

// The create flag decides whether a missing proxy is made. The same expectations hold for the
// generic and the Lua entry point.
TEST_F (DSPProxyRelease, AGenericReportThatMakesAProxyGivesItTheValue)
{
    const struct
    {
        const char* name;
        bool lua, create, made;
    } cases[] = {
        { "generic, create", false, true, true },
        { "Lua, create", true, true, true },
        { "generic, no create", false, false, false },
        { "Lua, no create", true, false, false },
    };

    // Goes into the identifier and so into its key, giving each case a parameter of its own; the
    // cases without create would otherwise find a proxy made earlier.
    juce::uint32 field = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KDSPGenericParameterID identifier;
        identifier.KsetProtocol (2500000);
        identifier.KaddUInt32 (++field);
        identifier.KupdateParameterKey();
        const auto device = identifier.KgetDevicePhysicalID();
        juce::var state;

        if (c.lua)
            manager().KLuaDeviceDriverDataUpdated (&identifier, juce::String ("warm"), c.create);
        else
            manager().KDSPGenericDataUpdated (&identifier, juce::String ("warm"), c.create);

        auto* proxy = manager().KfindDSPProxy (device, &identifier);
        ASSERT_EQ (c.made, proxy != nullptr);
        manager().KLuaDeviceDriverDataGetState (&identifier, state);
        if (! c.made)
        {
            EXPECT_EQ (juce::var (juce::String()), state);
            continue;
        }

        EXPECT_TRUE (proxy->KhasValueReceived());
        EXPECT_TRUE (proxy->KisOnline());
        EXPECT_EQ (juce::var ("warm"), proxy->KgetCachedValueData()) << "not the 0 of a fresh proxy";
        EXPECT_EQ (juce::var ("warm"), state);

        // A later report reaches the same proxy.
        manager().KDSPGenericDataUpdated (&identifier, juce::String ("cold"), false);
        EXPECT_EQ (juce::var ("cold"), proxy->KgetCachedValueData());
    }
}

TEST_F (DSPProxyRelease, TextValuesAreReadByTheProxysKind)
{
    KDSPGenericParameterID generic;
    generic.KsetProtocol (2600000);
    generic.KupdateParameterKey();
    auto* proxy = manager().KgetDSPProxy (generic.KgetDevicePhysicalID(), &generic);
    ASSERT_NE (nullptr, proxy);

    // A leading blank and one sign are accepted, then digits up to the first other character: "
    // -12dB" gives -12. A blank between sign and digit ends the number before it began, so "- 3"
    // gives 0. Values beyond the int range stop at its ends, as 99999999999 does at 2147483647.
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        { " -12dB", -12 }, { "+7", 7 }, { "42", 42 }, { "abc", 0 }, { "", 0 }, { "- 3", 0 },
        { "99999999999", std::numeric_limits<int>::max() }, { "-99999999999", std::numeric_limits<int>::min() },
    };
    // The cases share one proxy, so "abc" arriving after 42 shows that unreadable text is stored
    // as 0 and not ignored.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        manager().KsetDSPProxyValueFromText (&generic, c.text);
        EXPECT_TRUE (proxy->KgetCachedValueData().equalsWithSameType (c.value));
    }

    // A native proxy reads the text by its value type (here the integer type).
    auto native = nativeParameter (8, 1);
    auto* nativeProxy = manager().KgetDSPProxy (8, native.get());
    ASSERT_NE (nullptr, nativeProxy);
    manager().KDSPPembraDataUpdated (8, native->KgetParameterKey(), "-30");
    EXPECT_TRUE (nativeProxy->KgetCachedValueData().equalsWithSameType (-30));
    EXPECT_TRUE (nativeProxy->KhasValueReceived());
}

// The four proxies differ in device, hold and module type, because the requests select
// differently: going online looks at the device alone, the identifier list at all three.
TEST_F (DSPProxyRelease, DeviceLevelRequestsReachEveryProxyOfTheDevice)
{
    auto meter = nativeParameter (3, 1, 1, 1);
    auto control = nativeParameter (3, 2, 1, 2);
    auto unheld = nativeParameter (3, 3, 1, 2);
    auto elsewhere = nativeParameter (4, 1, 1, 2);
    auto* meterProxy = held (3, *meter);
    auto* controlProxy = held (3, *control);
    auto* unheldProxy = manager().KgetDSPProxy (3, unheld.get());
    auto* elsewhereProxy = held (4, *elsewhere);
    ASSERT_TRUE (meterProxy != nullptr && controlProxy != nullptr && unheldProxy != nullptr && elsewhereProxy != nullptr);

    manager().KsetDeviceDSPProxiesOnline (3, true);
    for (auto* p : { meterProxy, controlProxy, unheldProxy })
        EXPECT_TRUE (p->KisOnline());
    EXPECT_FALSE (elsewhereProxy->KisOnline());

    // The values in use that a device coming online reads: held, no meters.
    juce::Array<KDSPParameterID*> identifiers;
    manager().KgetDeviceDSPParameterIDs (3, identifiers);
    ASSERT_EQ (1, identifiers.size());
    // The meter drops out by its module type, the unheld proxy by its count of 0, the last by its
    // device. The pointer compared is the proxy's own identifier, so the list hands out no copy.
    EXPECT_EQ (controlProxy->KgetDSPParameterID(), identifiers[0]);

    KTest::KLogCapture log (K_LOG_ERROR);
    // Called directly, in place of a proxy announcing a change of its subscription. The second
    // identical call must neither add the target twice nor log, and one removal is enough
    // afterwards: targets are listed, not counted.
    manager().KDSPSubscriptionStateChangedHandler (3, "/DSP/x", true);
    manager().KDSPSubscriptionStateChangedHandler (3, "/DSP/x", true);
    juce::StringArray targets;
    manager().KgetDeviceSubscriptionList (3, targets);
    EXPECT_EQ (juce::StringArray { "/DSP/x" }, targets) << "once";
    manager().KDSPSubscriptionStateChangedHandler (3, "/DSP/x", false);
    EXPECT_TRUE (log.KgetMessages().isEmpty());

    // Device 3 still has a list, from which the target has just been removed; device 99 has no
    // list. The two failures are told apart by their log lines.
    const struct
    {
        juce::uint64 device;
        const char* line;
    } errors[] = {
        { 3, "KDSPProxyManager::KDSPSubscriptionStateChangedHandler: Cannot locate target to unsubscribe" },
        { 99, "KDSPProxyManager::KDSPSubscriptionStateChangedHandler: Cannot locate device subscription list" },
    };
    for (const auto& e : errors)
    {
        SCOPED_TRACE (e.line);
        const int before = log.KgetMessages().size();
        manager().KDSPSubscriptionStateChangedHandler (e.device, "/DSP/x", false);
        const auto lines = log.KgetMessages();
        ASSERT_EQ (before + 1, lines.size());
        EXPECT_EQ (juce::String (e.line), lines[before]);
    }

    for (auto* p : { meterProxy, controlProxy, elsewhereProxy })
        p->KremoveReference();
}

// Holders subscribe and cancel by count: only the first subscription and the last release
// reach the device, and the manager's list of the device's subscribed targets follows.
TEST_F (DSPProxyRelease, OnlyTheFirstSubscriptionAndTheLastReleaseReachTheDevice)
{
    KTest::KPembraCommandRecorder recorder (0x001DC1000003ull);
    auto record = recorder.KmakeRecord();
    world.records[0x001DC1000003ull] = record.get();
    auto identifier = nativeParameter (0x001DC1000003ull, 1);
    auto* proxy = dynamic_cast<KDSPKelvanProxy*> (held (0x001DC1000003ull, *identifier));
    ASSERT_NE (nullptr, proxy);
    ASSERT_TRUE (proxy->KhasListener (&manager()));
    auto& device = recorder.Kdevice();
    const auto requestsOf = [&device] (const char* word)
    {
        int count = 0;
        for (const auto& request : device.KgetUpdatePortRequests())
            count += KTest::KPembraDeviceSimulator::KcommandWordOf (request) == word ? 1 : 0;
        return count;
    };

    // The request numbers are running totals. A stray release takes the count to -1, but the
    // following subscription arrives at 1 and is sent, so the stray one does not swallow it.
    const struct
    {
        const char* step;
        bool subscribe;
        int count, subscribes, cancels;
        bool listed;
    } steps[] = {
        { "first holder subscribes", true, 1, 1, 0, true },
        { "second holder subscribes", true, 2, 1, 0, true },
        { "first holder lets go", false, 1, 1, 0, true },
        { "last holder lets go", false, 0, 1, 1, false },
        { "a release without subscription", false, -1, 1, 1, false },
        { "the next subscription subscribes", true, 1, 2, 1, true },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.step);
        proxy->KsetSubscription (s.subscribe);
        EXPECT_EQ (s.count, proxy->KgetSubscriptionCount());
        // Requests arrive later than the call returns. The totals are compared for equality, so a
        // surplus message of one step makes the wait of a later one fail.
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return requestsOf ("Subscribe") == s.subscribes && requestsOf ("Unsubscribe") == s.cancels; }));
        juce::StringArray targets;
        manager().KgetDeviceSubscriptionList (0x001DC1000003ull, targets);
        EXPECT_EQ (s.listed, targets.contains (proxy->KgetTargetText()));
    }

    // A parameter the device cannot report is never subscribed.
    auto meter = nativeParameter (0x001DC1000003ull, 2, 1, 2);
    auto* other = dynamic_cast<KDSPKelvanProxy*> (held (0x001DC1000003ull, *meter));
    ASSERT_NE (nullptr, other);
    EXPECT_FALSE (other->KhasListener (&manager()));
    other->KsetSubscription (true);
    EXPECT_EQ (0, other->KgetSubscriptionCount());
    // Passes by running out of time: the total has to stay at the 2 of the steps above for the
    // whole wait.
    EXPECT_FALSE (KTest::KwaitUntil ([&] { return requestsOf ("Subscribe") != 2; }, 200));
}

// A subscription that found no update connection (the unit's update port not known yet) waits
// in the device's subscription list; an update connection that opened before the list changed
// took the list without it, so it is sent once more.
TEST_F (DSPProxyRelease, ASubscriptionThatFoundNoUpdateConnectionIsSentOnceTheListHoldsIt)
{
    constexpr juce::uint64 device = 0x001DC1000004ull;
    KTest::KPembraCommandRecorder recorder (device);
    auto record = recorder.KmakeRecord();
    const auto updatePort = record->KgetUpdatePort();
    record->KsetUpdatePort (0);
    world.records[device] = record.get();
    auto identifier = nativeParameter (device, 1);
    auto* proxy = dynamic_cast<KDSPKelvanProxy*> (held (device, *identifier));
    ASSERT_NE (nullptr, proxy);

    // Told before the manager (the last added is told first): the unit names its update port
    // and the connection opens after the send and before the list changes.
    struct ConnectionOpener : KDSPKelvanProxyListener
    {
        ConnectionOpener (KPembraDeviceID& r, juce::uint32 p) : record (r), port (p) {}
        void KDSPSubscriptionStateChangedHandler (juce::uint64, const juce::String&, bool) override
        {
            record.KsetUpdatePort (port);
            opened = KPembraService::KgetInstance().KopenDeviceUpdateConnection (&record);
        }
        KPembraDeviceID& record;
        const juce::uint32 port;
        bool opened = false;
    } opener (*record, updatePort);
    proxy->KaddListener (&opener);

    // Sets off this order: the send finds no connection, the opener opens one with the target not
    // listed yet, then the manager lists the target and sends it.
    proxy->KsetSubscription (true);
    // The opener is a local variable, while the proxy lives until the fixture deletes the manager,
    // so it must not stay registered.
    proxy->KremoveListener (&opener);
    EXPECT_TRUE (opener.opened);
    const std::vector<std::string> subscribed { proxy->KgetTargetText().toStdString() };
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return recorder.Kdevice().KgetSubscriptions() == subscribed; }));
    EXPECT_EQ (1, recorder.Kdevice().KgetUpdateConnectionCount());
    world.records.erase (device); // the record ends with the test
}

// The manager hears the Lua driver manager from KstartManager to KstopManager; outside that span a
// driver's report makes no proxy and a state request stays unanswered.
TEST_F (DSPProxyRelease, LuaDriverValuesReachTheManagerOnlyBetweenStartAndStop)
{
    auto& drivers = KLuaDeviceDriverManager::KgetInstance();
    juce::uint32 field = 0;
    const auto generic = [&field]
    {
        auto identifier = std::make_unique<KDSPGenericParameterID>();
        identifier->KsetProtocol (2500000);
        // The counter gives each call a new key, so the lookup cannot meet a proxy from an earlier
        // case.
        identifier->KaddUInt32 (0x4C750000u + ++field);
        identifier->KupdateParameterKey();
        return identifier;
    };

    const struct
    {
        const char* name;
        int starts; // 0: never started; 2: started twice, still once on the list
        bool stopped;
        bool reached;
    } cases[] = {
        { "before the start", 0, false, false },
        { "after the start", 1, false, true },
        { "after a second start", 2, false, true },
        { "after the stop", 1, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The double start is followed by one stop before the last case. Had it left a second
        // registration, that case would still reach the manager after its own stop and fail.
        for (int i = 0; i < c.starts; ++i)
            manager().KstartManager();
        if (c.stopped)
            manager().KstopManager();

        auto identifier = generic();
        drivers.KLuaDeviceDriverDataUpdated (identifier.get(), juce::String ("lua"), true);
        auto* proxy = manager().KfindDSPProxy (identifier->KgetDevicePhysicalID(), identifier.get());
        ASSERT_EQ (c.reached, proxy != nullptr);

        juce::var state ("nobody answered");
        drivers.KLuaDeviceDriverDataGetState (identifier.get(), state);
        EXPECT_EQ (juce::var (c.reached ? "lua" : "nobody answered"), state);
        if (proxy != nullptr)
        {
            EXPECT_EQ (juce::var ("lua"), proxy->KgetCachedValueData());
        }

        // Also runs where the manager was not started or has been stopped already, and lets the
        // next case begin with an unregistered manager.
        manager().KstopManager();
    }

    // A driver that names a parameter of another kind is refused like a missing one.
    KTest::KLogCapture log (K_LOG_ERROR);
    auto native = nativeParameter (kReleaseNativeDevice, 3);
    manager().KLuaDeviceDriverDataUpdated (native.get(), 1, true);
    EXPECT_TRUE (log.Kcontains ("KDSPProxyManager->KLuaDeviceDriverDataUpdated: Generic Parameter Parameter ID not valid"));
    EXPECT_EQ (nullptr, manager().KfindDSPProxy (kReleaseNativeDevice, native.get()));
}
