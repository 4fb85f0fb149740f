/*
 * Drives the physical device manager with hand-made device proxies and checks which devices it
 * creates, which Dante proxies it attaches, holds back or refuses, and what it logs. A test
 * describes a proxy as a step; the fixture builds the proxy with its ID record, keeps ownership of
 * it and announces it to the manager as added, updated or removed. A recording listener collects
 * what the manager tells, so a test can compare what came during the call with what came only
 * after the message loop ran. The manager is a singleton whose devices point to the proxies, so it
 * has to be deleted before the proxies, and these before the definitions they hold.
 */
#include "compiler/images/KImageCacheFile.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KGallentaDeviceID.h"
#include "discovery/KPanelPhysicalDevices.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceListener.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "discovery/KVarlinkDeviceID.h"
#include "discovery/KVarlinkPhysicalDevice.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDanteDeviceProxy.h"
#include "proxies/KGallentaDeviceProxy.h"
#include "proxies/KPanelDeviceProxies.h"
#include "proxies/KPembraControlDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/KPembraDeviceProxy.h"
#include "proxies/KVarlinkDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <typeindex>

namespace
{
    // Given to a processor as its first Dante MAC and to a module as the MAC of interface 0. The
    // two belong together when these are equal.
    constexpr const char* kManagerHostDanteMAC = "00-1D-C1-0A-0B-0C";
    // Serves as the MAC in a mini panel's record and also as the NAME of a Dante proxy, which is
    // how such a proxy points to its host.
    constexpr const char* kManagerHostMAC = "00-1D-C1-00-00-30";

    /** What the manager tells its listeners, in order, with the thread it came on. */
    class ManagerRecordingListener : public KPhysicalDeviceListener
    {
    public:
        void KphysicalDeviceAdded (KPhysicalDevice* device) override { record ("added", device); }
        void KphysicalDeviceRemoved (KPhysicalDevice* device) override { record ("removed", device); }
        void KphysicalDeviceUpdated (KPhysicalDevice* device) override { record ("updated", device); }

        // Copies and empties the list under one lock, so an event recorded by another thread is
        // neither lost nor returned twice. Each call gives only what was told since the last one,
        // which lets a test compare phase by phase.
        juce::StringArray KtakeEvents()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            auto taken = events;
            events.clear();
            return taken;
        }

        // Atomic because record() counts before it takes the mutex.
        std::atomic<int> offMessageThread { 0 };

    private:
        // Writes the event as text with the ID in hexadecimal and without a prefix, so an update
        // of device 0x10 becomes "updated:10". The ID is the one the device reports at that
        // moment, not the one it was added under.
        void record (const char* what, KPhysicalDevice* device)
        {
            // Asks for the message thread itself. A thread that merely holds the
            // MessageManagerLock does not count as it and is therefore counted here.
            if (! juce::MessageManager::existsAndIsCurrentThread())
                ++offMessageThread;

            const std::lock_guard<std::mutex> guard (mutex);
            events.add (juce::String (what) + ":" + juce::String::toHexString ((juce::int64) device->KgetDeviceID()));
        }

        std::mutex mutex;
        juce::StringArray events;
    };

    /** A processor proxy holding a definition without reading the cache files its own
        definition step reads (and logs about when they are missing). */
    class ManagerTestProcessorProxy : public KPembraDSPDeviceProxy
    {
    public:
        using KPembraDSPDeviceProxy::KPembraDSPDeviceProxy;
        // The qualified call goes straight to the base class version, past any override further
        // down the hierarchy, so the definition is set without the processor's own step.
        void KholdDefinition (const KPembraDeviceDefinition* held) { KCalvoriaDeviceProxy::KsetDeviceDefinitionCache (held); }
    };

    // Returns a captureless lambda that builds a device of the given class. The pointer in extra
    // must have been passed on as a KDeviceProxy*: the cast back from void* is valid only for that
    // exact type, not for a pointer to a derived proxy.
    template <typename Physical>
    KObjectConstructor managerTestDeviceOf()
    {
        return [] (void* extra) -> std::unique_ptr<KBaseObject> { return std::make_unique<Physical> (static_cast<KDeviceProxy*> (extra)); };
    }

    /** How a table step makes the proxy it announces. */
    enum class ManagerProxyKind
    {
        pembraProcessor, ///< text: DANTE_MAC_1; with a definition
        bareProcessor,   ///< a Pembra processor without definition
        danteModule,     ///< text: interface-0 MAC, product type "Pembra Module"
        danteNamed,      ///< text: the record's NAME
        calvoriaMini,    ///< text: the record's MAC; with a definition
        bareMini,        ///< no definition
        bareTouch,
        bareControl,
        bareTapview,
        bareBrastel,
        bareFenna,
        gallentaProcessor, ///< with a definition
        bareGallenta,
        plainPembra,     ///< a family proxy no device is made for
        pembraWan,
        adapter,
        updateOf,        ///< no new proxy: the proxy of the ID is announced as updated
        removalOf        ///< no new proxy: the proxy of the ID is announced as removed
    };

    // One line of a scenario. The ID goes into the record of a new proxy, or selects an existing
    // proxy for the last two kinds. What text means depends on the kind, and it stays empty where
    // the kind has no use for it.
    struct ManagerStep
    {
        ManagerProxyKind kind;
        juce::uint64 id;
        const char* text = "";
    };

    /** The manager on its own with a recording listener on both lists, the family device
        classes registered and the test's proxies, which outlive the manager. */
    class PhysicalDeviceManagerWiring : public ::testing::Test
    {
    protected:
        // The members are already built here, so the device constructors are registered before the
        // manager is fetched. Deleting the instance first drops devices and listeners that earlier
        // code in the process may have left in the singleton.
        PhysicalDeviceManagerWiring()
        {
            KPhysicalDeviceManager::KdeleteInstance();
            manager = KPhysicalDeviceManager::KgetInstance();
            manager->KaddDeviceListener (&listener);
            manager->KaddRemovalListener (&listener);

            // Parsed from text so that the tests need no library files. The check is an EXPECT
            // because googletest's fatal assertions cannot be used in a constructor.
            auto element = juce::parseXML ("<DEFINITION ID=\"700110\" NAME=\"MINI-K1\" DESC=\"Mini\" MANUFACTURER=\"Kelvan\"/>");
            EXPECT_GT (definition.KloadXML (element.get()), 0);
        }

        // The body runs before the members are destroyed, so the manager goes while the listener
        // and proxies it was given still exist.
        ~PhysicalDeviceManagerWiring() override
        {
            KPhysicalDeviceManager::KdeleteInstance();
        }

        // Gives the first match in order of creation, or null for an unknown ID. With two proxies
        // under one ID, as in the duplicate case, this is the earlier one.
        KDeviceProxy* proxyOf (juce::uint64 id)
        {
            for (auto* proxy : proxies)
                if (proxy->KgetDeviceID64() == id)
                    return proxy;
            return nullptr;
        }

        // Builds the record first, wraps it in the proxy class of the kind and hands the proxy to
        // the fixture's array. The pointer returned does not own anything. Nothing is announced
        // here, so a test can still change the record before it calls the manager.
        KDeviceProxy* makeProxy (const ManagerStep& step)
        {
            auto pembraRecord = [&step] {
                auto record = std::make_unique<KPembraDeviceID>();
                record->KsetDeviceID (step.id);
                // Starts as zeros because the text may be empty. The bytes then still have a
                // defined value before the conversion looks at them.
                KMACBytes mac {};
                KUtility::KconvertMACTextToBytes (step.text, mac.data());
                record->KsetDanteMac1 (mac);
                return record;
            };
            auto calvoriaRecord = [&step] {
                auto record = std::make_unique<KCalvoriaDeviceID>();
                record->KsetDeviceID (step.id);
                KMACBytes mac {};
                KUtility::KconvertMACTextToBytes (step.text, mac.data());
                record->KsetMAC (mac);
                return record;
            };
            // A mini panel's proxy checks its cached configuration against the record when it
            // is made: an empty cache file agrees with the hash of nothing.
            auto miniRecord = [&step, &calvoriaRecord] {
                auto record = calvoriaRecord();
                // In JUCE, create() also succeeds for a file that is already there and leaves its
                // content alone, so several tests can make a mini panel with the ID 0x30 one after
                // the other.
                EXPECT_TRUE (KImageCacheFile::KgetCacheFile (step.id, "_MiniPanel.dat").create().wasOk());
                record->KsetNetlistHash (KUtility::KgetMD5Text (nullptr, 0));
                return record;
            };
            // Goes through the XML loader rather than setters. The attributes are pasted in as
            // they are, so the caller has to write the quotes.
            auto danteRecord = [&step] (const juce::String& attributes) {
                auto record = std::make_unique<KDanteDeviceID>();
                // The ID is written in decimal: a step with 0x20 gives ID="32".
                auto element = juce::parseXML ("<DEVICE_DANTE ID=\"" + juce::String (step.id) + "\" " + attributes + "/>");
                EXPECT_NE (nullptr, element);
                record->KloadXML (*element);
                return record;
            };

            std::unique_ptr<KDeviceProxy> made;
            switch (step.kind)
            {
                // The proxy is kept under its concrete type until it has its definition, since
                // KholdDefinition() exists only in the test's class. Without a definition the
                // manager would refuse the processor.
                case ManagerProxyKind::pembraProcessor:
                {
                    auto processor = std::make_unique<ManagerTestProcessorProxy> (pembraRecord());
                    processor->KholdDefinition (&definition);
                    made = std::move (processor);
                    break;
                }
                case ManagerProxyKind::bareProcessor: made = std::make_unique<KPembraDSPDeviceProxy> (pembraRecord()); break;
                // The product type marks the proxy as a module of a processor, and the MAC of
                // interface 0 tells which one. The manager compares it with the processor's first
                // Dante MAC.
                case ManagerProxyKind::danteModule:
                    made = std::make_unique<KDanteDeviceProxy> (danteRecord ("NAME=\"Module\" DANTE_PRODUCT_TYPE=\"Pembra Module\" DANTE_NUM_INTERFACE=\"2\" DANTE_MAC_ADDRESS_0=\""
                                                                             + juce::String (step.text) + "\""));
                    break;
                // The name alone decides what becomes of this proxy: one that reads as a MAC makes
                // it look for a host, an ordinary one such as "Stage box" makes it a device of its
                // own.
                case ManagerProxyKind::danteNamed:
                    made = std::make_unique<KDanteDeviceProxy> (danteRecord ("NAME=\"" + juce::String (step.text) + "\""));
                    break;
                case ManagerProxyKind::calvoriaMini:
                {
                    auto mini = std::make_unique<KCalvoriaMiniDeviceProxy> (miniRecord());
                    mini->KsetDeviceDefinitionCache (&definition);
                    made = std::move (mini);
                    break;
                }
                case ManagerProxyKind::bareMini: made = std::make_unique<KCalvoriaMiniDeviceProxy> (miniRecord()); break;
                case ManagerProxyKind::bareTouch: made = std::make_unique<KCalvoriaTouchDeviceProxy> (calvoriaRecord()); break;
                case ManagerProxyKind::bareControl: made = std::make_unique<KPembraControlDeviceProxy> (calvoriaRecord()); break;
                case ManagerProxyKind::bareTapview: made = std::make_unique<KTapviewDeviceProxy> (calvoriaRecord()); break;
                case ManagerProxyKind::bareBrastel: made = std::make_unique<KBrastelDeviceProxy> (calvoriaRecord()); break;
                case ManagerProxyKind::bareFenna: made = std::make_unique<KJovFennaDeviceProxy> (calvoriaRecord()); break;
                // Both kinds build the same proxy; only the definition below tells them apart, so
                // the refused case differs from the accepted one in nothing else.
                case ManagerProxyKind::gallentaProcessor:
                case ManagerProxyKind::bareGallenta:
                {
                    auto record = std::make_unique<KGallentaDeviceID>();
                    record->KsetDeviceID (step.id);
                    auto gallenta = std::make_unique<KGallentaDSPDeviceProxy> (std::move (record));
                    if (step.kind == ManagerProxyKind::gallentaProcessor)
                        gallenta->KsetDeviceDefinition (&definition);
                    made = std::move (gallenta);
                    break;
                }
                case ManagerProxyKind::plainPembra:
                    made = std::make_unique<KPembraDeviceProxy> (calvoriaRecord());
                    // The object ID is set by hand, and the manager's message about an unexpected
                    // type quotes it: the table in the first test expects "300001" for this kind
                    // and "300012" for the next.
                    made->KsetObjectID (300001);
                    break;
                case ManagerProxyKind::pembraWan:
                    made = std::make_unique<KPembraWanDeviceProxy> (calvoriaRecord());
                    made->KsetObjectID (300012);
                    break;
                case ManagerProxyKind::adapter:
                {
                    KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
                    record->KsetDeviceID (step.id);
                    made = std::make_unique<KVarlinkDeviceProxy> (record);
                    break;
                }
                // Returns before the add() at the end. The array already owns this proxy, and
                // adding it a second time would delete it twice.
                case ManagerProxyKind::updateOf:
                case ManagerProxyKind::removalOf:
                    return proxyOf (step.id);
            }
            // The array takes ownership, and add() passes the same pointer back. The proxy
            // therefore stays alive after the manager has been told of its removal.
            return proxies.add (made.release());
        }

        // Makes or finds the proxy and calls the handler that fits the kind. An update or removal
        // of an unknown ID fails at the assertion, which leaves only this function: the calling
        // test goes on with its next step.
        void runStep (const ManagerStep& step)
        {
            auto* proxy = makeProxy (step);
            ASSERT_NE (nullptr, proxy);
            if (step.kind == ManagerProxyKind::updateOf)
                manager->KproxyUpdatedHandler (proxy);
            else if (step.kind == ManagerProxyKind::removalOf)
                manager->KproxyRemovedHandler (proxy);
            else
                manager->KproxyAddedHandler (proxy);
        }

        // Runs the message loop for 20 milliseconds on the calling thread, which must be the
        // message thread. Announcements the manager has posted reach the listener only during such
        // a run.
        static void deliverMessages()
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        // The order of the members matters, as they are destroyed from last to first. The core
        // objects come first and so outlive all the others.
        KTest::KScopedCoreObjects coreObjects;
        // Each entry ties a class name to the function that builds that device from a proxy, and
        // lasts as long as the fixture.
        KTest::KScopedConstructor calvoriaDSPDevices { "KCalvoriaDSPPhysicalDevice", managerTestDeviceOf<KCalvoriaDSPPhysicalDevice>() };
        KTest::KScopedConstructor miniDevices { "KCalvoriaMiniPhysicalDevice", managerTestDeviceOf<KCalvoriaMiniPhysicalDevice>() };
        KTest::KScopedConstructor pembraDevices { "KPembraDSPPhysicalDevice", managerTestDeviceOf<KPembraDSPPhysicalDevice>() };
        KTest::KScopedConstructor gallentaDevices { "KGallentaDSPPhysicalDevice", managerTestDeviceOf<KGallentaDSPPhysicalDevice>() };
        // Collects errors over a whole test. Tests that expect certain messages open a narrower
        // capture of their own.
        KTest::KLogCapture log { K_LOG_ERROR };
        // Declared before the proxies, so it is destroyed after them: some of them hold its
        // address.
        KPembraDeviceDefinition definition;
        juce::OwnedArray<KDeviceProxy> proxies;
        ManagerRecordingListener listener;
        KPhysicalDeviceManager* manager = nullptr;
    };
}

// Each row plays its steps on a fresh manager and is then checked twice. Before any message is
// delivered come the updates, the waiting counts, the devices and the log; after delivery come the
// announcements of the new devices.
TEST_F (PhysicalDeviceManagerWiring, EveryAnnouncedProxyBecomesTheRightDeviceOrAttachesToItsHost)
{
    struct DeviceOf
    {
        juce::uint64 id;
        // Holds the exact class expected. A std::type_index can be stored and copied, which a
        // std::type_info cannot.
        std::type_index type;
        juce::uint64 danteID; ///< the device's Dante proxy's ID, 0: none
    };

    struct Case
    {
        const char* name;
        std::vector<ManagerStep> steps;
        // The devices that must exist at the end, in the order in which they are announced. An ID
        // that a step used but that is not listed here must have no device.
        std::vector<DeviceOf> devices;
        // Both counts are taken after the last step, so a proxy that waited and then found its
        // host no longer appears in them.
        int waitingModules;
        int waitingNamed;
        juce::StringArray told; ///< on the calling thread, before any message is delivered
        // An empty text is a check too: the row must then log no error at all.
        const char* logLine;
    };

    using K = ManagerProxyKind;
    const auto pembra = std::type_index (typeid (KPembraDSPPhysicalDevice));
    const auto mini = std::type_index (typeid (KCalvoriaMiniPhysicalDevice));
    const auto dante = std::type_index (typeid (KDantePhysicalDevice));
    const auto adapter = std::type_index (typeid (KVarlinkPhysicalDevice));
    const auto gallenta = std::type_index (typeid (KGallentaDSPPhysicalDevice));

    // The order of steps is what many rows test. A module 0x20 that comes first waits and attaches
    // as soon as processor 0x10 with the same MAC is added, giving "updated:10". A MAC-named proxy
    // 0x40 that comes first stays waiting even when its host 0x30 is added, and attaches only with
    // the update step that follows. With the processor under another MAC, module 0x20 keeps
    // waiting, nothing is told and the count stays at 1.
    const Case cases[] = {
        { "a module after its processor attaches at once",
          { { K::pembraProcessor, 0x10, kManagerHostDanteMAC }, { K::danteModule, 0x20, kManagerHostDanteMAC } },
          { { 0x10, pembra, 0x20 } }, 0, 0, { "updated:10" }, "" },
        { "a module before its processor waits, then attaches to the new processor",
          { { K::danteModule, 0x20, kManagerHostDanteMAC }, { K::pembraProcessor, 0x10, kManagerHostDanteMAC } },
          { { 0x10, pembra, 0x20 } }, 0, 0, { "updated:10" }, "" },
        { "a module of a processor not seen yet waits",
          { { K::danteModule, 0x20, kManagerHostDanteMAC }, { K::pembraProcessor, 0x10, "00-1D-C1-FF-FF-FF" } },
          { { 0x10, pembra, 0 } }, 1, 0, {}, "" },
        { "a second module under the same MAC is not stored; the first one attaches",
          { { K::danteModule, 0x20, kManagerHostDanteMAC }, { K::danteModule, 0x21, kManagerHostDanteMAC },
            { K::pembraProcessor, 0x10, kManagerHostDanteMAC } },
          { { 0x10, pembra, 0x20 } }, 0, 0, { "updated:10" }, "" },
        { "a MAC-named Dante proxy after its host attaches",
          { { K::calvoriaMini, 0x30, kManagerHostMAC }, { K::danteNamed, 0x40, kManagerHostMAC } },
          { { 0x30, mini, 0x40 } }, 0, 0, { "updated:30" }, "" },
        { "a MAC-named Dante proxy in lower case before its host waits until the host is updated",
          { { K::danteNamed, 0x40, "00-1d-c1-00-00-30" }, { K::calvoriaMini, 0x30, kManagerHostMAC }, { K::updateOf, 0x30 } },
          { { 0x30, mini, 0x40 } }, 0, 0, { "updated:30" }, "" },
        { "a Dante proxy with an ordinary name becomes a Dante device",
          { { K::danteNamed, 0x50, "Stage box" } },
          { { 0x50, dante, 0 } }, 0, 0, {}, "" },
        { "an adapter becomes an adapter device",
          { { K::adapter, 0x60 } },
          { { 0x60, adapter, 0 } }, 0, 0, {}, "" },
        { "a plain family proxy is unexpected",
          { { K::plainPembra, 0x70 } }, {}, 0, 0, {},
          "KPhysicalDeviceManager::KproxyAddedHandler: Unexpected Proxy Type \"300001\". Abort Adding Device!" },
        { "a wide-area proxy is unexpected",
          { { K::pembraWan, 0x70 } }, {}, 0, 0, {},
          "KPhysicalDeviceManager::KproxyAddedHandler: Unexpected Proxy Type \"300012\". Abort Adding Device!" },
        { "a mini panel without definition",
          { { K::bareMini, 0x71 } }, {}, 0, 0, {},
          "KPhysicalDeviceManager::KproxyAddedHandler: Calvoria Mini Device Definition is null. Abort Adding Device!" },
        { "a touch panel without definition",
          { { K::bareTouch, 0x72 } }, {}, 0, 0, {},
          "KPhysicalDeviceManager::KproxyAddedHandler: Calvoria Touch Device Definition is null. Abort Adding Device!" },
        { "a control processor without definition",
          { { K::bareControl, 0x73 } }, {}, 0, 0, {},
          "KPhysicalDeviceManager::KproxyAddedHandler: Pembra Control Device Definition is null. Abort Adding Device!" },
        { "a Tapview panel without definition",
          { { K::bareTapview, 0x74 } }, {}, 0, 0, {},
          "KPhysicalDeviceManager::KproxyAddedHandler: Tapview Device Definition is null. Abort Adding Device!" },
        { "a processor without definition",
          { { K::bareProcessor, 0x77, kManagerHostDanteMAC } }, {}, 0, 0, {},
          "KPhysicalDeviceManager::KproxyAddedHandler: Pembra DSP Device Definition is null. Abort Adding Device!" },
        { "a wall controller without definition",
          { { K::bareBrastel, 0x75 } }, {}, 0, 0, {},
          "KPhysicalDeviceManager::KproxyAddedHandler: Brastel Device Definition is null. Abort Adding Device!" },
        { "a wall I/O panel without definition (matched before the wall controller)",
          { { K::bareFenna, 0x76 } }, {}, 0, 0, {},
          "KPhysicalDeviceManager::KproxyAddedHandler: Jov Fenna Device Definition is null. Abort Adding Device!" },
        { "a Gallenta processor becomes a Gallenta device",
          { { K::gallentaProcessor, 0x78 } },
          { { 0x78, gallenta, 0 } }, 0, 0, {}, "" },
        { "a Gallenta processor without definition",
          { { K::bareGallenta, 0x79 } }, {}, 0, 0, {},
          "KPhysicalDeviceManager::KproxyAddedHandler: Gallenta DSP Device Definition is null. Abort Adding Device!" },
        { "a duplicate device ID keeps the first device",
          { { K::danteNamed, 0x50, "First" }, { K::danteNamed, 0x50, "Second" } },
          { { 0x50, dante, 0 } }, 0, 0, {}, "KPhysicalDeviceManager::KaddDevice: try to add in duplicate device" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The old manager goes before the proxies its devices point to. The new one knows no
        // listeners, so both lists have to be filled again for each row.
        KPhysicalDeviceManager::KdeleteInstance();
        proxies.clear();
        manager = KPhysicalDeviceManager::KgetInstance();
        manager->KaddDeviceListener (&listener);
        manager->KaddRemovalListener (&listener);
        // Empties the recording, so the row is compared only with what its own steps cause.
        listener.KtakeEvents();
        KTest::KLogCapture caseLog { K_LOG_ERROR };

        for (const auto& step : c.steps)
            runStep (step);

        // Compares the whole list, so an addition told too early fails here as well as a missing
        // update.
        EXPECT_EQ (c.told, listener.KtakeEvents()) << "only updates are told before the messages are delivered";
        EXPECT_EQ (c.waitingModules, manager->KgetWaitingDanteModuleCount());
        EXPECT_EQ (c.waitingNamed, manager->KgetWaitingMACNamedDanteCount());

        // Built from the device list while it is checked, for the comparison after delivery.
        juce::StringArray added;
        for (const auto& expected : c.devices)
        {
            auto* device = manager->KgetPhysicalDevice (expected.id);
            // Fatal because the device is used right below. A failure ends the whole test, not
            // just this row.
            ASSERT_NE (nullptr, device) << expected.id;
            // Compares the class of the object itself, so a device of a derived or a base class
            // would not pass.
            EXPECT_TRUE (std::type_index (typeid (*device)) == expected.type) << typeid (*device).name();
            // In the duplicate row proxyOf(0x50) is the proxy named "First", so this shows that
            // the second one did not replace it.
            EXPECT_EQ (proxyOf (expected.id), device->KgetProxy());
            auto* danteProxy = device->KgetDanteProxy();
            EXPECT_EQ (expected.danteID, danteProxy != nullptr ? danteProxy->KgetDeviceID64() : 0);
            added.add ("added:" + juce::String::toHexString ((juce::int64) expected.id));
        }

        // The Dante proxies that attached or wait are no devices of their own.
        for (auto* proxy : proxies)
        {
            // Looks for the proxy's ID among the expected devices. In the row with two modules,
            // 0x20 and 0x21 are both absent from the list, and so neither may be found in the
            // manager as a device.
            const bool expectedDevice = std::any_of (c.devices.begin(), c.devices.end(),
                                                     [proxy] (const DeviceOf& d) { return d.id == proxy->KgetDeviceID64(); });
            if (! expectedDevice)
            {
                EXPECT_EQ (nullptr, manager->KgetPhysicalDevice (proxy->KgetDeviceID64())) << proxy->KgetDeviceID64();
            }
        }

        if (juce::String (c.logLine).isNotEmpty())
            EXPECT_TRUE (caseLog.Kcontains (c.logLine)) << caseLog.KgetText();
        else
            EXPECT_EQ ("", caseLog.KgetText());

        deliverMessages();
        // The list was emptied before delivery, so it must now hold the additions alone: a late or
        // repeated update would fail here.
        EXPECT_EQ (added, listener.KtakeEvents()) << "the new devices are announced later, on the message thread";
    }
}

// A unit of the binary protocol reports its name once, with its first information: the name
// bar of its tile must show it from then on, and never the component's placeholder, also not
// before the unit has named itself.
TEST_F (PhysicalDeviceManagerWiring, ADeviceCarriesTheNameOfItsProxysFirstReport)
{
    struct Case
    {
        const char* name;
        ManagerStep step;
        const char* reported; ///< the name in the record when the proxy is announced
        const char* shown;
    };
    // The rows share one manager, so each needs its own ID. The last row also has its own MAC and
    // reports an empty name, which must stay empty rather than be filled with some default.
    const Case cases[] = {
        { "binary-protocol panel", { ManagerProxyKind::calvoriaMini, 0x30, kManagerHostMAC }, "Foyer Panel", "Foyer Panel" },
        { "text-protocol processor", { ManagerProxyKind::pembraProcessor, 0x10, kManagerHostDanteMAC }, "Stage Rack", "Stage Rack" },
        { "adapter", { ManagerProxyKind::adapter, 0x60 }, "Bar Serial", "Bar Serial" },
        { "a heartbeat alone names nothing yet", { ManagerProxyKind::pembraProcessor, 0x11, "00-1D-C1-FF-FF-FE" }, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Only made here, not run as a step, because the name has to be in the record before the
        // manager sees the proxy.
        auto* proxy = makeProxy (c.step);
        ASSERT_NE (nullptr, proxy);
        proxy->KgetDeviceIDRecord()->KsetName (c.reported);
        manager->KproxyAddedHandler (proxy);
        deliverMessages();

        auto* device = manager->KgetPhysicalDevice (c.step.id);
        ASSERT_NE (nullptr, device);
        EXPECT_EQ (juce::String (c.shown), device->KgetName());
    }
    // Read after the loop from the fixture's capture, so it covers all the rows together.
    EXPECT_EQ ("", log.KgetText());
}

// The scene needs one addition that causes both kinds of message. The module waits first; adding
// its processor then attaches it, which tells an update at once and leaves the addition to be
// posted.
TEST_F (PhysicalDeviceManagerWiring, UpdatesAreToldOnTheCallingThreadAndAdditionsLaterOnTheMessageThread)
{
    runStep ({ ManagerProxyKind::danteModule, 0x20, kManagerHostDanteMAC });
    // Made but not announced: the announcement has to come from the other thread.
    makeProxy ({ ManagerProxyKind::pembraProcessor, 0x10, kManagerHostDanteMAC });
    auto* processor = proxyOf (0x10);

    std::atomic<bool> done { false };
    std::thread network ([&] {
        // Waits until the message thread gives way, which it does only while it handles messages.
        // The loop below must therefore be running; a bare join() here would leave both threads
        // waiting for each other.
        const juce::MessageManagerLock lock;
        manager->KproxyAddedHandler (processor);
        done = true;
    });
    // Runs the loop in slices of 2 milliseconds, so that the flag is looked at again soon after
    // the thread has set it.
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    // The thread uses local variables by reference and must have ended before they go.
    network.join();

    deliverMessages();

    // Only the update ran on the network thread; the addition followed on the message thread.
    EXPECT_EQ ((juce::StringArray { "updated:10", "added:10" }), listener.KtakeEvents());
    // One of the two events, the update, was told off the message thread. Holding the lock did not
    // change that.
    EXPECT_EQ (1, listener.offMessageThread.load());
}

// Starts with every situation a removed proxy can be in: 0x50 is a device of its own, 0x10 a
// processor, 0x20 the module attached to it and 0x21 a module whose MAC fits no processor and
// which therefore waits. They are then removed one after the other.
TEST_F (PhysicalDeviceManagerWiring, ARemovedProxyTakesItsDeviceAndNeverLeavesADanglingDanteProxy)
{
    runStep ({ ManagerProxyKind::danteNamed, 0x50, "Stage box" });
    runStep ({ ManagerProxyKind::pembraProcessor, 0x10, kManagerHostDanteMAC });
    runStep ({ ManagerProxyKind::danteModule, 0x20, kManagerHostDanteMAC });
    runStep ({ ManagerProxyKind::danteModule, 0x21, "00-1D-C1-99-99-99" });
    ASSERT_EQ (1, manager->KgetWaitingDanteModuleCount());

    // Removed before the "P" is delivered: the announcement must not name it.
    runStep ({ ManagerProxyKind::removalOf, 0x50 });
    EXPECT_EQ (nullptr, manager->KgetPhysicalDevice (0x50));
    // A removal is told during the call, unlike an addition. No message has run yet, so "added:10"
    // is still missing here.
    EXPECT_EQ ((juce::StringArray { "updated:10", "removed:50" }), listener.KtakeEvents());
    deliverMessages();
    // Both additions were still due, but the one for 0x50 must have been dropped with its device.
    EXPECT_EQ ((juce::StringArray { "added:10" }), listener.KtakeEvents());

    // The waiting module goes with its proxy: a processor arriving later finds nothing.
    runStep ({ ManagerProxyKind::removalOf, 0x21 });
    EXPECT_EQ (0, manager->KgetWaitingDanteModuleCount());

    // The attached module goes: its host lets it go.
    runStep ({ ManagerProxyKind::removalOf, 0x20 });
    // The host itself must survive the loss of its module, and the next line needs it.
    ASSERT_NE (nullptr, manager->KgetPhysicalDevice (0x10));
    EXPECT_EQ (nullptr, manager->KgetPhysicalDevice (0x10)->KgetDanteProxy());

    // A proxy whose ID changed after its device was made still takes its device along.
    auto* processor = proxyOf (0x10);
    // The device was stored under 0x10 while its proxy now says 0x11. The removal must still find
    // the device, so a search by the proxy's present ID would not be enough.
    processor->KgetDeviceIDRecord()->KsetDeviceID (0x11);
    manager->KproxyRemovedHandler (processor);
    EXPECT_EQ (nullptr, manager->KgetPhysicalDevice (0x10));
    // The event carries the new ID, as the device is asked for it when the event is told. The
    // removals of modules 0x21 and 0x20 told nothing, or they would stand in this list too.
    EXPECT_EQ ((juce::StringArray { "removed:11" }), listener.KtakeEvents());

    KTest::KLogCapture capture { K_LOG_ERROR };
    // The proxy itself still exists, as the fixture owns it, but its device is gone. The manager
    // must refuse the update with a message.
    manager->KproxyUpdatedHandler (processor);
    manager->KproxyAddedHandler (nullptr);
    EXPECT_TRUE (capture.Kcontains ("KPhysicalDeviceManager::KproxyUpdatedHandler: Null Device Proxy object to update. Abort operation!"));
    EXPECT_TRUE (capture.Kcontains ("KPhysicalDeviceManager::KproxyAddedHandler: Null Device Proxy object to add. Abort Adding Device!"));
}

// Fills the manager with four devices of different kinds: a mini panel, a processor, a Dante
// device and one without any proxy. Each search must pick out the right one and leave the near
// misses.
TEST_F (PhysicalDeviceManagerWiring, FindsDevicesByModelMACAndDanteChannelCounts)
{
    runStep ({ ManagerProxyKind::calvoriaMini, 0x30, kManagerHostMAC });
    proxyOf (0x30)->KgetDeviceIDRecord()->KsetModelName ("MINI-K1");
    runStep ({ ManagerProxyKind::pembraProcessor, 0x10, kManagerHostDanteMAC });
    // Differs from the panel's model only in case, so a comparison that ignores case would wrongly
    // find 0x10 too.
    proxyOf (0x10)->KgetDeviceIDRecord()->KsetModelName ("mini-k1");

    auto* standalone = proxies.add (new KDanteDeviceProxy (std::make_unique<KDanteDeviceID>()));
    {
        // Loaded by hand because the channel counts are needed. The ID is decimal here: 80 is
        // 0x50.
        auto element = juce::parseXML ("<DEVICE_DANTE ID=\"80\" NAME=\"Amp\" DANTE_NUM_IN=\"4\" DANTE_NUM_OUT=\"2\"/>");
        standalone->KgetDeviceIDRecord()->KloadXML (*element);
    }
    manager->KproxyAddedHandler (standalone);
    // A device without a proxy checks that the searches cope with the null pointer. It is stored
    // under 0x99, but the ID it reports is 0, which is what the model search gives.
    auto unmapped = std::make_unique<KPhysicalDevice> (nullptr);
    ASSERT_TRUE (manager->KaddDevice (0x99, std::move (unmapped)));

    juce::Array<juce::int64> ids;
    EXPECT_TRUE (manager->KgetDeviceIDsOfModel ("MINI-K1", ids));
    EXPECT_EQ ((juce::Array<juce::int64> { 0x30 }), ids) << "the model name is compared exactly";
    // Cleared between searches, so that a result cannot come from the search before.
    ids.clear();
    EXPECT_TRUE (manager->KgetDeviceIDsOfModel ("", ids)) << "a device without proxy counts with an empty model";
    // Asks only whether 0 is among the results, so other devices with an empty model may be there
    // as well.
    EXPECT_TRUE (ids.contains (0));
    ids.clear();
    EXPECT_FALSE (manager->KgetDeviceIDsOfModel ("NONE", ids));
    EXPECT_TRUE (ids.isEmpty());

    // The inputs come first: 4 in and 2 out finds the device, and the swapped pair below must not.
    EXPECT_TRUE (manager->KgetDanteDeviceIDsWithChannelCounts (4, 2, ids));
    EXPECT_EQ ((juce::Array<juce::int64> { 80 }), ids);
    ids.clear();
    EXPECT_FALSE (manager->KgetDanteDeviceIDsWithChannelCounts (2, 4, ids));

    EXPECT_EQ (manager->KgetPhysicalDevice (0x30), manager->KfindDeviceByMAC (kManagerHostMAC));
    EXPECT_EQ (nullptr, manager->KfindDeviceByMAC ("00-1d-c1-00-00-30")) << "the caller gives the upper-case text";
    EXPECT_EQ (manager->KgetPhysicalDevice (0x10), manager->KfindDeviceByDanteMAC (kManagerHostDanteMAC));
    // The panel's own MAC is not a Dante MAC, so the two searches must not be mixed.
    EXPECT_EQ (nullptr, manager->KfindDeviceByDanteMAC (kManagerHostMAC));
}

// No step here gives the proxy a definition. The manager has to look it up from the model name in
// the record while it adds the proxy, and refuses the proxy when the libraries know no such model.
TEST_F (PhysicalDeviceManagerWiring, ASecondFamilyProcessorMadeWithoutDefinitionTakesThatOfItsReportedModel)
{
    struct ReportedCase
    {
        const char* model;
        bool added;
        const char* logLine;
    };
    // The third name resembles the first but is not a model the lookup knows, so it must be
    // refused like the invented one.
    const ReportedCase cases[] = {
        { "CALVORIA-0202", true, "" },
        { "CALVORIA-0808-ND", true, "" },
        { "HW_CALVORIA_0202", false, "KPhysicalDeviceManager::KproxyAddedHandler: Calvoria DSP Device Definition is null. Abort Adding Device!" },
        { "NO-SUCH-MODEL", false, "KPhysicalDeviceManager::KproxyAddedHandler: Calvoria DSP Device Definition is null. Abort Adding Device!" },
    };

    KTest::KScopedProcessStateReset reset; // the libraries loaded below go again
    ASSERT_TRUE (KDefinitionLibraryManager::KgetInstance().KloadAllLibraries());

    // Raised before use, so the first row gets 0x91. The rows share one manager and must not meet
    // under one ID.
    juce::uint64 id = 0x90;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        KTest::KLogCapture caseLog { K_LOG_ERROR };
        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetDeviceID (++id);
        record->KsetModelName (c.model);
        auto made = std::make_unique<KCalvoriaDSPDeviceProxy> (std::move (record));
        // Fetched before release() gives the object to the array, as the pointer is needed for the
        // checks.
        auto* proxy = made.get();
        proxies.add (made.release());

        manager->KproxyAddedHandler (proxy);

        auto* device = manager->KgetPhysicalDevice (id);
        // Checks both directions: a known model must give a device, an unknown one must not.
        EXPECT_EQ (c.added, device != nullptr);
        if (c.added)
        {
            EXPECT_NE (nullptr, dynamic_cast<KCalvoriaDSPPhysicalDevice*> (device));
            ASSERT_NE (nullptr, proxy->KgetDeviceDefinition());
            EXPECT_EQ (juce::String (c.model), proxy->KgetDeviceDefinition()->KgetName());
            // Compares addresses: the proxy must point to the library's own record, not to a copy.
            EXPECT_EQ (proxy->KgetDeviceDefinition(), KDefinitionLibraryManager::KgetInstance().KresolveReportedModel (c.model));
        }
        else
        {
            EXPECT_EQ (nullptr, proxy->KgetDeviceDefinition());
            EXPECT_TRUE (caseLog.Kcontains (c.logLine)) << caseLog.KgetText();
        }
    }

    // The devices and proxies go before the libraries whose records they point to.
    KPhysicalDeviceManager::KdeleteInstance();
    // Done here and not left to the fixture, because reset is a local variable and unloads the
    // libraries at the end of this body, before the fixture's members are destroyed. The pointer
    // is cleared so that the deleted manager cannot be used by mistake.
    manager = nullptr;
    proxies.clear();
}

// A unit found on the network shows its model's picture, on its tile and on the project
// devices mapped to it, and counts its model's system audio (4), network audio (2) and system
// logic (5) points, in and out; no other kind or direction. The Pembra processors take their
// picture from their model too (their counts are what each unit reports).
TEST_F (PhysicalDeviceManagerWiring, AUnitShowsThePictureAndPointCountsOfItsModel)
{
    enum class Proxy { calvoriaProcessor, calvoriaTouch, pembraProcessor };
    struct Counts
    {
        int in, out;
    };
    struct ModelCase
    {
        const char* model;
        Proxy proxy;
        const char* picture;
        Counts systemAudio, networkAudio, systemLogic;
    };
    // The pairs are points in and out. CALVORIA-0408-N, for example, must count 4 in and 8 out for
    // system audio, 16 and 16 for network audio and 8 and 8 for system logic. The zeros in the
    // last row are only fillers, as its counts are not compared.
    const ModelCase cases[] = {
        { "CALVORIA-0202", Proxy::calvoriaProcessor, "device_calvoria_png", { 2, 2 }, { 0, 0 }, { 4, 4 } },
        { "CALVORIA-0408-N", Proxy::calvoriaProcessor, "device_calvoria_png", { 4, 8 }, { 16, 16 }, { 8, 8 } },
        { "CALPANEL-TOUCH7", Proxy::calvoriaTouch, "device_calpanel_touch7_png", { 0, 0 }, { 0, 0 }, { 0, 0 } },
        { "QO-4080", Proxy::pembraProcessor, "device_pembra_png", { 0, 0 }, { 0, 0 }, { 0, 0 } },
    };

    KTest::KScopedProcessStateReset reset; // the libraries loaded below go again
    auto& libraries = KDefinitionLibraryManager::KgetInstance();
    ASSERT_TRUE (libraries.KloadAllLibraries());

    juce::uint64 id = 0xA0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        // Both branches are turned into a pointer to the base class, since the conditional
        // operator finds no common type for two unrelated unique_ptr types.
        auto record = c.proxy == Proxy::pembraProcessor ? std::unique_ptr<KDeviceID> (std::make_unique<KPembraDeviceID>())
                                                        : std::unique_ptr<KDeviceID> (std::make_unique<KCalvoriaDeviceID>());
        record->KsetDeviceID (++id);
        record->KsetModelName (c.model);
        // The common base of the three proxy classes, so the definition can be set in one place
        // below.
        std::unique_ptr<KCalvoriaDeviceProxy> made;
        switch (c.proxy)
        {
            case Proxy::calvoriaProcessor: made = std::make_unique<KCalvoriaDSPDeviceProxy> (std::move (record)); break;
            case Proxy::calvoriaTouch:     made = std::make_unique<KCalvoriaTouchDeviceProxy> (std::move (record)); break;
            case Proxy::pembraProcessor:   made = std::make_unique<KPembraDSPDeviceProxy> (std::move (record)); break;
        }
        // As the family's proxy manager gives it.
        const auto* modelDefinition = libraries.KresolveReportedModel (c.model);
        ASSERT_NE (nullptr, modelDefinition);
        // Has to happen before the proxy is announced, because the picture and the counts come
        // from this definition.
        made->KsetDeviceDefinitionCache (modelDefinition);
        auto* proxy = made.get();
        proxies.add (made.release());

        manager->KproxyAddedHandler (proxy);
        auto* device = manager->KgetPhysicalDevice (id);
        ASSERT_NE (nullptr, device);

        EXPECT_EQ (juce::String (c.picture), device->KgetImageName());
        if (c.proxy == Proxy::pembraProcessor)
            continue;

        const std::pair<int, Counts> kinds[] = { { 4, c.systemAudio }, { 2, c.networkAudio }, { 5, c.systemLogic } };
        for (const auto& [kind, counts] : kinds)
        {
            SCOPED_TRACE (kind);
            // Direction 0 is in and 1 is out. Any other value must give 0 instead of falling
            // through to one of the two, which the calls with 2 and -1 check.
            EXPECT_EQ (counts.in, device->KgetChannelCount (kind, 0));
            EXPECT_EQ (counts.out, device->KgetChannelCount (kind, 1));
            EXPECT_EQ (0, device->KgetChannelCount (kind, 2));
            EXPECT_EQ (0, device->KgetChannelCount (kind, -1));
        }
        // Kinds outside the three above must count nothing, even for a model that has points of
        // those three.
        for (const int other : { 0, 1, 3, 6, 21 })
            EXPECT_EQ (0, device->KgetChannelCount (other, 0)) << other;
    }

    // Without a definition, the shared picture and no points.
    auto bare = std::make_unique<KCalvoriaDeviceProxy> (std::make_unique<KCalvoriaDeviceID>());
    // Asked of the proxy directly, as the manager would make no device for one without a
    // definition.
    EXPECT_EQ ("device_default_png", bare->KgetImageName());
    EXPECT_EQ (0, bare->KgetIOCount (4, 0));

    // The devices and proxies go before the libraries whose records they point to.
    KPhysicalDeviceManager::KdeleteInstance();
    // The same order as in the test before: reset unloads the libraries when this body ends, and
    // nothing may point into them by then.
    manager = nullptr;
    proxies.clear();
}
