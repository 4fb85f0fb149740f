/*
 * Checks how the manager files proxies by device ID, what it reports through the added flag and
 * the log, and what happens to the proxies when it is deleted. Each test gets a new manager from
 * the fixture, moves proxies into it and keeps raw pointers to compare with later lookups. The
 * manager owns what it is given, so those pointers are good only while the proxy stays filed.
 */
#include "discovery/KDeviceID.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <thread>

// The Pembra family's proxies, found by device ID, and the identity records they hold.

namespace
{
    std::unique_ptr<KDeviceProxy> pembraProxy (juce::uint64 deviceID, const juce::String& name)
    {
        auto record = std::make_unique<KDeviceID>();
        record->KsetDeviceID (deviceID);
        record->KsetName (name);
        return std::make_unique<KDeviceProxy> (std::move (record));
    }

    /** Every test leaves no manager behind. */
    class PembraDeviceProxyManager : public ::testing::Test
    {
    protected:
        ~PembraDeviceProxyManager() override { KPembraDeviceProxyManager::KdeleteInstance(); }

        // Creates the manager for the test. The reference dangles once a test deletes the manager
        // itself, so such a test must ask for the instance again.
        KPembraDeviceProxyManager& manager = *KPembraDeviceProxyManager::KgetInstance();
    };
}

TEST_F (PembraDeviceProxyManager, RecordsAreFoundByDeviceID)
{
    EXPECT_EQ (&manager, KPembraDeviceProxyManager::KgetInstance());

    bool added = false;
    auto proxy = pembraProxy (0x001122334455ull, "Stage left");
    // Taken before the move, which empties proxy, so that the lookup can be compared with the very
    // same object.
    auto* filed = proxy.get();
    manager.kaddDeviceProxy (0x001122334455ull, "Stage left", std::move (proxy), added);
    EXPECT_TRUE (added);

    EXPECT_EQ (filed, manager.kgetDeviceProxy (0x001122334455ull));
    ASSERT_NE (nullptr, manager.KgetDeviceID (0x001122334455ull));
    // The manager hands out the record held by the proxy and not a copy, so a change made through
    // either is seen by both.
    EXPECT_EQ (filed->KgetDeviceIDRecord(), manager.KgetDeviceID (0x001122334455ull));
    EXPECT_EQ ("Stage left", manager.KgetDeviceID (0x001122334455ull)->KgetDeviceName());
    EXPECT_EQ (0x001122334455ull, filed->KgetDeviceID64());

    EXPECT_EQ (nullptr, manager.KgetDeviceID (0x001122334456ull));
    EXPECT_EQ (nullptr, manager.kgetDeviceProxy (0));

    // Without a record a proxy answers no device.
    KDeviceProxy bare (nullptr);
    EXPECT_EQ (nullptr, bare.KgetDeviceIDRecord());
    EXPECT_EQ (0u, bare.KgetDeviceID64());
}

TEST_F (PembraDeviceProxyManager, DuplicatesAreLoggedAndTheNewProxyWins)
{
    KTest::KLogCapture log (1);
    bool added = false;
    manager.kaddDeviceProxy (5, "Amp", pembraProxy (5, "Amp"), added);
    ASSERT_TRUE (added);

    auto second = pembraProxy (5, "Amp rack");
    auto* newer = second.get();
    manager.kaddDeviceProxy (5, "Amp rack", std::move (second), added);
    // The flag is false although the new proxy was filed: it tells whether the ID was new and not
    // whether the call had an effect.
    EXPECT_FALSE (added);
    EXPECT_EQ (newer, manager.kgetDeviceProxy (5));
    EXPECT_TRUE (log.Kcontains ("KPembraDeviceProxyManager::kaddDeviceProxy: try to add in duplicate device ID \"5\" device Name \"Amp rack\""));

    // A repeated name under a new ID is logged too, but it counts as added, since only the ID
    // decides.
    manager.kaddDeviceProxy (6, "Amp", pembraProxy (6, "Amp"), added);
    EXPECT_TRUE (added);
    EXPECT_TRUE (log.Kcontains ("KPembraDeviceProxyManager::kaddDeviceProxy: try to add in duplicate device Name for ID \"6\" device Name \"Amp\""));

    // A device ID that is negative as a signed number is not filed by ID.
    manager.kaddDeviceProxy (0x8000000000000001ull, "", pembraProxy (0x8000000000000001ull, ""), added);
    EXPECT_FALSE (added);
    EXPECT_EQ (nullptr, manager.kgetDeviceProxy (0x8000000000000001ull));

    manager.kaddDeviceProxy (7, "", nullptr, added);
    EXPECT_FALSE (added);
}

TEST_F (PembraDeviceProxyManager, DeletingTheManagerDropsItsProxies)
{
    bool added = false;
    manager.kaddDeviceProxy (9, "Zone", pembraProxy (9, "Zone"), added);
    KPembraDeviceProxyManager::KdeleteInstance();

    // Asking again builds a second manager, which starts without the proxy filed under 9. The
    // fixture deletes this one.
    auto* fresh = KPembraDeviceProxyManager::KgetInstance();
    EXPECT_EQ (nullptr, fresh->KgetDeviceID (9));
}

// A proxy goes with its manager only once the command queued on it has ended (the recording
// proxy fails the test when it is deleted under a command).
TEST_F (PembraDeviceProxyManager, DeletingTheManagerWaitsForQueuedCommands)
{
    auto proxy = std::make_unique<KTest::KCommandRecordingProxy>();
    auto& recording = *proxy;
    bool added = false;
    manager.kaddDeviceProxy (9, "Zone", std::move (proxy), added);

    // Commands must be held before one is queued, or it could end before the deletion begins.
    recording.KholdCommands();
    ASSERT_TRUE (recording.KprocessRemoteCommand (KBaseProxy::kQueuedMode, 17, {}));
    // Waiting for the start makes the deletion meet a running command and not one still in the
    // queue.
    ASSERT_TRUE (recording.KwaitForCommandStart());

    // The deletion blocks this thread until the command ends, so the release has to come from
    // another one. The 50 ms give the deletion time to begin first.
    std::thread releaser ([&recording] {
        juce::Thread::sleep (50);
        recording.KreleaseCommands();
    });
    KPembraDeviceProxyManager::KdeleteInstance();
    releaser.join();
}
