/*
 * Exercises how a project device attaches to a discovered device held by the physical device
 * manager, and how the two come apart again. Mapping looks the ID up in the manager and enters the
 * project device in the found device's listener lists: the status list, plus two Dante lists when
 * the device is Dante capable. The tests then end the link from either side and check the lists,
 * the mapped pointer and the stored ID. An explicit unmapping clears that ID, while the loss of
 * the discovered device keeps it, so a saved project can find its device again.
 */
#include "devices/tests/DeviceTestSupport.h"

#include "tests/support/KLogCapture.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace
{
    using KDeviceTest::TestDevice;

    constexpr juce::uint64 kFirstID = 0x021122334455ull;
    constexpr juce::uint64 kSecondID = 0x021122334466ull;

    class BaseDeviceMapping : public KDeviceTest::ManagerTest
    {
    protected:
        static bool isListening (KPhysicalDevice& device, TestDevice& project)
        {
            return device.KgetStatusListeners().Kcontains (&project);
        }

        // Both Dante lists must hold the project device, so false may also mean that just one of
        // them does. To prove that a device was left completely, use hasNoListeners.
        static bool isDanteListening (KPhysicalDevice& device, TestDevice& project)
        {
            return device.KgetDanteStatusListeners().Kcontains (&project) && device.KgetDanteRefreshListeners().Kcontains (&project);
        }

        // Looks at all three lists whatever the device's present Dante capability, so an entry
        // left from a time when it still carried a Dante proxy is found too.
        static bool hasNoListeners (KPhysicalDevice& device)
        {
            return device.KgetStatusListeners().KisEmpty() && device.KgetDanteStatusListeners().KisEmpty()
                && device.KgetDanteRefreshListeners().KisEmpty();
        }
    };

    TEST_F (BaseDeviceMapping, MapsToTheDiscoveredDeviceAndJoinsItsListsByItsDanteCapability)
    {
        // A device joins the Dante lists only when it is a Dante device or carries a Dante proxy.
        KDanteDeviceProxy danteProxy (nullptr);
        auto& plain = addDevice<KCalvoriaDSPPhysicalDevice> (1);
        auto& dante = addDevice<KDantePhysicalDevice> (2);
        auto& withDanteProxy = addDevice<KCalvoriaDSPPhysicalDevice> (3);
        // The proxy is attached before the mapping, so the capability is in place when the lists
        // are joined.
        withDanteProxy.KsetDanteProxy (&danteProxy);

        struct Case { juce::uint64 id; KPhysicalDevice& device; bool danteCapable; };
        const Case cases[] = { { 1, plain, false }, { 2, dante, true }, { 3, withDanteProxy, true } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id).toStdString());
            // Lives for one pass of the loop. Its destructor takes it out of the lists, which the
            // check after the loop relies on.
            TestDevice project;
            ASSERT_TRUE (project.KmapPhysicalDevice (c.id));

            EXPECT_TRUE (project.KisMapped());
            EXPECT_EQ (c.id, project.KgetMappedDeviceID());
            EXPECT_EQ (&c.device, project.KgetMappedPhysicalDevice());
            EXPECT_EQ (c.danteCapable, project.KisMappedDanteCapable());
            EXPECT_TRUE (isListening (c.device, project));
            EXPECT_EQ (c.danteCapable, isDanteListening (c.device, project));

            ASSERT_TRUE (project.KmapPhysicalDevice (c.id)) << "mapping again keeps one entry per list";
            EXPECT_EQ (1, c.device.KgetStatusListeners().Ksize());
            EXPECT_EQ (c.danteCapable ? 1 : 0, c.device.KgetDanteStatusListeners().Ksize());
        }

        // The casts give the braced list a single element type; pointers to different device
        // classes would not deduce one.
        for (KPhysicalDevice* device : { (KPhysicalDevice*) &plain, (KPhysicalDevice*) &dante, (KPhysicalDevice*) &withDanteProxy })
            EXPECT_TRUE (hasNoListeners (*device)) << "a destroyed project device leaves no pointer behind";

        // The device listens to its Dante proxy, which this test lets go first.
        withDanteProxy.KsetDanteProxy (nullptr);
    }

    TEST_F (BaseDeviceMapping, AnIDThatIsNotDiscoveredKeepsTheStoredIDWithoutADevice)
    {
        KTest::KLogCapture log;
        TestDevice project;
        // Sets the ID without mapping anything. The failed lookup below therefore has no old link
        // to undo and the ID survives, unlike in the failed remap further down, where it ends as
        // 0.
        project.KsetMappedDeviceID (kFirstID);

        EXPECT_FALSE (project.KmapPhysicalDevice (kFirstID));
        EXPECT_EQ (kFirstID, project.KgetMappedDeviceID());
        EXPECT_EQ (nullptr, project.KgetMappedPhysicalDevice());
        EXPECT_FALSE (project.KisMapped());
        EXPECT_TRUE (log.KgetMessages().isEmpty()) << "the caller reports the failure";

        // Once the device is discovered the stored ID maps.
        auto& device = addDevice (kFirstID);
        EXPECT_TRUE (project.KmapPhysicalDevice (kFirstID));
        EXPECT_TRUE (isListening (device, project));
    }

    TEST_F (BaseDeviceMapping, RemappingLeavesTheOldDeviceWhoseDestructionNoLongerTouchesTheProject)
    {
        auto& first = addDevice<KDantePhysicalDevice> (kFirstID);
        auto& second = addDevice (kSecondID);
        TestDevice project;
        ASSERT_TRUE (project.KmapPhysicalDevice (kFirstID));

        ASSERT_TRUE (project.KmapPhysicalDevice (kSecondID));
        EXPECT_TRUE (hasNoListeners (first));
        EXPECT_TRUE (isListening (second, project));

        // An entry left in the first device's lists would let its destruction unmap the project
        // device, although that now belongs to the second one.
        removeDevice (kFirstID);
        EXPECT_TRUE (project.KisMapped());
        EXPECT_EQ (kSecondID, project.KgetMappedDeviceID());
        EXPECT_EQ (&second, project.KgetMappedPhysicalDevice());
    }

    TEST_F (BaseDeviceMapping, AFailedRemapStillLeavesTheOldDevice)
    {
        auto& first = addDevice (kFirstID);
        TestDevice project;
        ASSERT_TRUE (project.KmapPhysicalDevice (kFirstID));

        // Shows the order inside the mapping: the old link is undone first and the new ID looked
        // up afterwards, so a miss leaves the project device with neither device.
        EXPECT_FALSE (project.KmapPhysicalDevice (kSecondID));
        EXPECT_TRUE (hasNoListeners (first));
        EXPECT_FALSE (project.KisMapped());
        EXPECT_EQ (0u, project.KgetMappedDeviceID()) << "the unmapping before the lookup cleared the ID";
    }

    TEST_F (BaseDeviceMapping, UnmappingLeavesEveryListAndAlwaysAnswersTrue)
    {
        auto& device = addDevice<KDantePhysicalDevice> (kFirstID);
        TestDevice project;
        EXPECT_TRUE (project.KunmapPhysicalDevice()) << "also when nothing is mapped";

        ASSERT_TRUE (project.KmapPhysicalDevice (kFirstID));
        EXPECT_TRUE (project.KunmapPhysicalDevice());
        EXPECT_TRUE (hasNoListeners (device));
        EXPECT_FALSE (project.KisMapped());
        EXPECT_EQ (0u, project.KgetMappedDeviceID());
        EXPECT_EQ (nullptr, project.KgetMappedPhysicalDevice());
    }

    TEST_F (BaseDeviceMapping, UnmappingLeavesTheDanteListsAfterTheDanteProxyWasDropped)
    {
        // Mapped while the device carried a Dante proxy, unmapped after it lost it: the lists
        // must not keep a pointer to the project device.
        KDanteDeviceProxy danteProxy (nullptr);
        auto& device = addDevice (kFirstID);
        device.KsetDanteProxy (&danteProxy);
        {
            // The inner block destroys the project device while the discovered device still
            // exists, so its lists can be inspected afterwards.
            TestDevice project;
            ASSERT_TRUE (project.KmapPhysicalDevice (kFirstID));
            ASSERT_TRUE (isDanteListening (device, project));
            // From here on the device is no longer Dante capable. Leaving the lists must not
            // depend on asking for that capability, or the two Dante entries would outlive the
            // project device.
            device.KsetDanteProxy (nullptr);
        }

        EXPECT_TRUE (hasNoListeners (device));
    }

    TEST_F (BaseDeviceMapping, DestroyingTheDiscoveredDeviceUnmapsEveryProjectDeviceMappedToIt)
    {
        addDevice<KDantePhysicalDevice> (kFirstID);
        // Several project devices may share one discovered device, so its removal has to reach
        // each entry in its lists and not just the first.
        TestDevice first, second;
        ASSERT_TRUE (first.KmapPhysicalDevice (kFirstID));
        ASSERT_TRUE (second.KmapPhysicalDevice (kFirstID));

        removeDevice (kFirstID);

        for (auto* project : { &first, &second })
        {
            EXPECT_FALSE (project->KisMapped());
            EXPECT_EQ (kFirstID, project->KgetMappedDeviceID()) << "the device left the network, not the project";
            EXPECT_EQ (nullptr, project->KgetMappedPhysicalDevice());
            EXPECT_EQ (KDeviceTables::KgetDefaultImageName(), project->KgetDeviceImageName());
        }
    }

    TEST_F (BaseDeviceMapping, DestroyingTheManagerUnmapsTheProjectDevices)
    {
        addDevice (kFirstID);
        TestDevice project;
        ASSERT_TRUE (project.KmapPhysicalDevice (kFirstID));

        // Deleting the manager acts on the project device like the removal of a single device: it
        // is unmapped but keeps its ID.
        KPhysicalDeviceManager::KdeleteInstance();
        EXPECT_FALSE (project.KisMapped());
        EXPECT_EQ (kFirstID, project.KgetMappedDeviceID());
    }

    TEST_F (BaseDeviceMapping, ADiscoveredDeviceDestroyedOnANetworkThreadUnmapsTheProjectDevice)
    {
        // The proxy managers remove devices from their own threads while they hold the message
        // manager's lock.
        addDevice<KDantePhysicalDevice> (kFirstID);
        TestDevice project;
        ASSERT_TRUE (project.KmapPhysicalDevice (kFirstID));

        std::atomic<bool> done { false };
        std::thread network ([&done]
        {
            // Taking the lock makes this thread wait until the message thread gives way, so the
            // two never touch the lists and the project device at the same time.
            const juce::MessageManagerLock lock;
            removeDevice (kFirstID);
            done = true;
        });

        // Joining at once would deadlock: the network thread waits for the message manager's lock,
        // which it gets while this thread dispatches messages. The loop therefore dispatches in
        // slices of 5 ms until the removal is done.
        while (! done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        network.join();

        EXPECT_FALSE (project.KisMapped());
        EXPECT_EQ (kFirstID, project.KgetMappedDeviceID());
        EXPECT_EQ (nullptr, project.KgetMappedPhysicalDevice());
    }

    TEST_F (BaseDeviceMapping, AProjectSavedAfterItsDeviceVanishedStillNamesTheDevice)
    {
        addDevice<KDantePhysicalDevice> (kFirstID);
        TestDevice project;
        ASSERT_TRUE (project.KmapPhysicalDevice (kFirstID));
        removeDevice (kFirstID);

        juce::MemoryOutputStream saved;
        ASSERT_TRUE (project.KsaveMappingAttributes (saved));
        // The ID is written as a signed decimal number, so 0x021122334455 becomes 2272611484757.
        // The leading space lets the attribute follow directly on an element's name or on another
        // attribute.
        EXPECT_EQ (" MAPPED_DEVICE_ID=\"" + juce::String ((juce::int64) kFirstID) + "\"", saved.toString());

        // Found again under the kept ID, it maps as before; an explicit unmapping forgets it.
        addDevice<KDantePhysicalDevice> (kFirstID);
        ASSERT_TRUE (project.KmapPhysicalDevice (project.KgetMappedDeviceID()));
        EXPECT_TRUE (project.KisMapped());
        project.KunmapPhysicalDevice();
        juce::MemoryOutputStream unmapped;
        ASSERT_TRUE (project.KsaveMappingAttributes (unmapped));
        // The explicit unmapping set the ID to 0, and an ID of 0 writes no attribute at all.
        EXPECT_EQ ("", unmapped.toString());
    }

    TEST_F (BaseDeviceMapping, MadeForADiscoveredDeviceItIsMappedWithoutALookup)
    {
        // Not in the manager: the factory hands the device over directly.
        KDeviceTest::FakeProxy proxy (kSecondID);
        KDantePhysicalDevice device (&proxy);
        KDantePhysicalDevice withoutProxy (nullptr);
        {
            TestDevice project (&device);
            EXPECT_TRUE (project.KisMapped());
            EXPECT_EQ (kSecondID, project.KgetMappedDeviceID());
            EXPECT_TRUE (isListening (device, project));
            EXPECT_TRUE (isDanteListening (device, project));

            // Without a proxy there is no ID, so the device counts as unmapped and yet it joins
            // the status list. Its destructor must leave the lists even when KisMapped answers
            // false, which is checked after the block.
            TestDevice withoutID (&withoutProxy);
            EXPECT_EQ (0u, withoutID.KgetMappedDeviceID()) << "no proxy, no identity record";
            EXPECT_FALSE (withoutID.KisMapped());
            EXPECT_TRUE (isListening (withoutProxy, withoutID));
        }

        EXPECT_TRUE (hasNoListeners (device));
        EXPECT_TRUE (hasNoListeners (withoutProxy));
    }
}
