/*
 * Checks the physical device as a front for its proxies, then the manager that owns such devices,
 * and last the test whether installed cards suit a project. Questions put to a device go to its
 * own proxy or, for Dante values, to the Dante proxy that applies, and fall back to defaults when
 * there is none. Changes travel the other way, from the device to registered listeners, which
 * recorders write down for comparison. Devices hold plain pointers to proxies and listeners, so
 * the order of declaration and removal in each test matters.
 */
#include "definitions/KIOBoardDefinition.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDanteDeviceStatusListener.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "discovery/KPhysicalDeviceStatusListener.h"
#include "devices/KDeviceTables.h"
#include "proxies/KDanteDeviceProxy.h"
#include "proxies/KPembraDeviceProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** Records what it is told, under a name; may remove another listener when destroyed. */
    struct StatusRecorder : KPhysicalDeviceStatusListener
    {
        // The log is held by reference, so several recorders can write to one list and the order
        // between them shows; the list must outlive them.
        StatusRecorder (std::vector<juce::String>& l, const char* n) : log (l), name (n) {}

        void KdeviceDanteProxyChanged (KPhysicalDevice*) override { log.push_back (name + " dante"); }

        // The entry is written before the other listener is removed, so the log shows who was told
        // first. The removal happens while the device is still going through its list, which is
        // the case the destruction test needs.
        void KdeviceDestroyed (KPhysicalDevice* device) override
        {
            log.push_back (name + " destroyed");
            if (device != nullptr && alsoRemove != nullptr)
                device->KremoveStatusListener (alsoRemove);
        }

        std::vector<juce::String>& log;
        juce::String name;
        // Not owned; null means that nothing is removed.
        StatusRecorder* alsoRemove = nullptr;
    };

    // The empty body is enough, because the listener tests only need an address to register.
    struct DanteRecorder : KPhysicalDanteDeviceStatusListener {};

    class PhysicalDeviceProxy : public KDeviceProxy
    {
    public:
        // The record comes from a static function because the base class is built before any
        // member of this class exists.
        PhysicalDeviceProxy() : KDeviceProxy (record()) {}

        const juce::String& KgetImageName() const override { return image; }
        // Both arguments show in the result, so swapped ones would be noticed: kind 2 and
        // direction 1 give 21, the other way round 12.
        int KgetIOCount (int kind, int direction) const override { return kind * 10 + direction; }

        /** As the family proxies mark a load or firmware upgrade that runs. */
        void setBusy (bool busy) { loadingInProgress = busy; }

    private:
        static std::unique_ptr<KDeviceID> record()
        {
            auto r = std::make_unique<KDeviceID>();
            r->KsetDeviceID (7);
            r->KsetName ("Booth");
            return r;
        }

        juce::String image { "device_dante_png" };
    };

    TEST (PhysicalDevice, ListenerListsHoldEachListenerOnceAndNoNull)
    {
        KDantePhysicalDevice device (nullptr);
        std::vector<juce::String> log;
        StatusRecorder status (log, "a");
        DanteRecorder dante;

        // Adding the same listener twice leaves one entry, so a single removal later empties the
        // list. A null is dropped and never reaches the list.
        device.KaddStatusListener (&status);
        device.KaddStatusListener (&status);
        device.KaddStatusListener (nullptr);
        device.KaddDanteStatusListener (&dante);
        device.KaddDanteStatusListener (&dante);
        device.KaddDanteRefreshListener (nullptr);
        EXPECT_EQ (1, device.KgetStatusListeners().Ksize());
        EXPECT_EQ (1, device.KgetDanteStatusListeners().Ksize());
        EXPECT_TRUE (device.KgetDanteRefreshListeners().KisEmpty());

        device.KremoveStatusListener (&status);
        device.KremoveDanteStatusListener (&dante);
        // This listener was never added to the refresh list; removing an unknown one must do no
        // harm.
        device.KremoveDanteRefreshListener (&dante);
        EXPECT_TRUE (device.KgetStatusListeners().KisEmpty());
        EXPECT_TRUE (device.KgetDanteStatusListeners().KisEmpty());
    }

    TEST (PhysicalDevice, DestructionTellsTheLastRegisteredFirstAndSkipsOneRemovedMeanwhile)
    {
        std::vector<juce::String> log;
        StatusRecorder first (log, "first"), second (log, "second"), third (log, "third");
        // The expected run is: third is told and takes second off the list, second is passed over,
        // and first is still told. A loop that trusted its old count or position would call second
        // or miss first.
        third.alsoRemove = &second;
        {
            // The inner scope ends the device while the recorders and the log are still alive, so
            // its destructor can call them.
            KPhysicalDevice device (nullptr);
            for (auto* l : { &first, &second, &third })
                device.KaddStatusListener (l);
        }

        EXPECT_EQ ((std::vector<juce::String> { "third destroyed", "first destroyed" }), log);
    }

    TEST (PhysicalDevice, ADanteProxyChangeIsToldToTheStatusListeners)
    {
        KPhysicalDevice device (nullptr);
        std::vector<juce::String> log;
        StatusRecorder status (log, "a");
        device.KaddStatusListener (&status);
        KDanteDeviceProxy danteProxy (nullptr);

        // Attaching and detaching are both changes, so each of the two calls adds one entry to the
        // log.
        device.KsetDanteProxy (&danteProxy);
        EXPECT_EQ (&danteProxy, device.KgetDanteProxy());
        device.KsetDanteProxy (nullptr);
        EXPECT_EQ ((std::vector<juce::String> { "a dante", "a dante" }), log);
        // The recorder is declared after the device and so dies before it; left registered, it
        // would be called through a dangling pointer when the device is destroyed.
        device.KremoveStatusListener (&status);
    }

    TEST (PhysicalDevice, AnswersComeFromTheProxyOrAreTheDefaultsWithoutOne)
    {
        PhysicalDeviceProxy proxy;
        // The flag has to be set before the device is made, because the device copies it in its
        // constructor and KisOnline answers from that copy.
        proxy.KsetOnlineFlag (true);
        KPhysicalDevice withProxy (&proxy);
        KPhysicalDevice without (nullptr);

        EXPECT_EQ ("device_dante_png", withProxy.KgetImageName());
        EXPECT_EQ (21, withProxy.KgetChannelCount (2, 1));
        EXPECT_EQ ("Booth", withProxy.KgetDeviceName());
        // The very same record is handed out, not a copy, so the pointers are equal.
        EXPECT_EQ (proxy.KgetDeviceIDRecord(), withProxy.KgetDeviceIDRecord());
        EXPECT_TRUE (withProxy.KisOnline()) << "copied from the proxy when made";

        EXPECT_EQ (KDeviceTables::KgetDefaultImageName(), without.KgetImageName());
        EXPECT_EQ (0, without.KgetChannelCount (2, 1));
        EXPECT_EQ ("", without.KgetDeviceName());
        EXPECT_EQ (nullptr, without.KgetDeviceIDRecord());
        EXPECT_FALSE (without.KisOnline());
        // Without a proxy a channel counts as muted and the clock status is 6, so these defaults
        // are not simply zero.
        EXPECT_TRUE (without.KgetDanteTransmitChannelMuteState (0));
        EXPECT_EQ (6, without.KgetDanteClockStatus());
        // Addresses are compared: without a proxy the device returns a reference to the one shared
        // empty list, not to a temporary.
        EXPECT_EQ (&KDeviceTables::KgetEmptyDiscoveredDeviceList(), &without.KgetDanteAvailableSampleRates());
    }

    /** A plain proxy holding the record given (none for null). */
    class NamingProxy : public KDeviceProxy
    {
    public:
        explicit NamingProxy (std::unique_ptr<KDeviceID> record) : KDeviceProxy (std::move (record)) {}
    };

    // Made as the discovered-device manager makes it, through the object factory with its
    // proxy: the name is the unit's, none when its record names none or there is no record,
    // and the component's default only without a proxy. A copy is refused: the copy keeps
    // its own name and size, and the refusal is logged.
    TEST (PhysicalDevice, TheNameIsTheUnitsAndTheDeviceIsNeverCopied)
    {
        KTest::KScopedCoreObjects coreObjects;

        const auto named = [] (const char* name)
        {
            auto record = std::make_unique<KDeviceID>();
            record->KsetDeviceID (7);
            record->KsetName (name);
            return record;
        };
        // The empty name and the absent record are separate cases, since both must give an empty
        // name and not the component's default.
        NamingProxy booth (named ("Booth")), unnamed (named ("")), withoutRecord (nullptr);

        struct Case
        {
            const char* what;
            KDeviceProxy* proxy;
            const char* name;
        };
        const Case cases[] = {
            { "a record with a name", &booth, "Booth" },
            { "a record without a name", &unnamed, "" },
            { "a proxy without a record", &withoutRecord, "" },
            { "no proxy", nullptr, "Name" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // The factory returns the base type and the caller owns the object. The cast below
            // proves that type number 320000 makes a physical device.
            const std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (320000, nullptr, c.proxy));
            auto* device = dynamic_cast<KPhysicalDevice*> (made.get());
            ASSERT_NE (nullptr, device);
            EXPECT_EQ (juce::String (c.name), device->KgetName());
        }

        const std::unique_ptr<KBaseObject> source (KBaseObject::KcreateObject (320000, nullptr, &booth));
        const std::unique_ptr<KBaseObject> copy (KBaseObject::KcreateObject (320000, nullptr, nullptr));
        auto* target = dynamic_cast<KPhysicalDevice*> (copy.get());
        ASSERT_NE (nullptr, target);
        // The source is named Booth and the target has these four unusual numbers, so anything the
        // clone call copied would show in the checks.
        target->KsetComponentSizeAndPosition (5, 6, 70, 80);

        // Capture starts after both objects are made, so the comparison below sees the clone's own
        // message and requires it to be the only one at this level.
        KTest::KLogCapture log (K_LOG_ERROR);
        source->KobjectClone (target, true);
        EXPECT_EQ ("Name", target->KgetName());
        EXPECT_EQ ((std::vector<int> { 5, 6, 70, 80 }),
                   (std::vector<int> { target->KgetX(), target->KgetY(), target->KgetWidth(), target->KgetHeight() }));
        EXPECT_EQ (juce::StringArray ("KPhysicalDevice::KobjectClone: Does NOT support object clone for Physical Device!"),
                   log.KgetMessages());
    }

    TEST (PhysicalDevice, ChannelTablesAreTheDanteInterfacesOwnOrNull)
    {
        // The channel tables have different element types, so both sides are reduced to const void
        // pointers and only the addresses are compared. The lambdas capture nothing, which lets
        // them be stored as plain function pointers.
        struct Table
        {
            const char* name;
            const void* (*ofDevice) (KPhysicalDevice&);
            const void* (*ofProxy) (const KDanteDeviceProxy&);
        };

        const Table tables[] = {
            { "transmit names", [] (KPhysicalDevice& d) -> const void* { return d.KgetDanteTransmitChannelNames(); },
              [] (const KDanteDeviceProxy& p) -> const void* { return p.KgetDanteTransmitChannelNames(); } },
            { "transmit labels", [] (KPhysicalDevice& d) -> const void* { return d.KgetDanteTransmitChannelLabels(); },
              [] (const KDanteDeviceProxy& p) -> const void* { return p.KgetDanteTransmitChannelLabels(); } },
            { "transmit mutes", [] (KPhysicalDevice& d) -> const void* { return d.KgetDanteTransmitChannelMuteStates(); },
              [] (const KDanteDeviceProxy& p) -> const void* { return p.KgetDanteTransmitChannelMuteStates(); } },
            { "transmit enables", [] (KPhysicalDevice& d) -> const void* { return d.KgetDanteTransmitChannelEnableStates(); },
              [] (const KDanteDeviceProxy& p) -> const void* { return p.KgetDanteTransmitChannelEnableStates(); } },
            { "transmit rates", [] (KPhysicalDevice& d) -> const void* { return d.KgetDanteTransmitChannelSamplingRates(); },
              [] (const KDanteDeviceProxy& p) -> const void* { return p.KgetDanteTransmitChannelSamplingRates(); } },
            { "receive names", [] (KPhysicalDevice& d) -> const void* { return d.KgetDanteReceiveChannelNames(); },
              [] (const KDanteDeviceProxy& p) -> const void* { return p.KgetDanteReceiveChannelNames(); } },
            { "receive connections", [] (KPhysicalDevice& d) -> const void* { return d.KgetDanteReceiveConnectionNames(); },
              [] (const KDanteDeviceProxy& p) -> const void* { return p.KgetDanteReceiveConnectionNames(); } },
            { "receive mutes", [] (KPhysicalDevice& d) -> const void* { return d.KgetDanteReceiveChannelMuteStates(); },
              [] (const KDanteDeviceProxy& p) -> const void* { return p.KgetDanteReceiveChannelMuteStates(); } },
            { "receive rates", [] (KPhysicalDevice& d) -> const void* { return d.KgetDanteReceiveChannelSamplingRates(); },
              [] (const KDanteDeviceProxy& p) -> const void* { return p.KgetDanteReceiveChannelSamplingRates(); } },
        };

        KDanteDeviceProxy ownProxy (nullptr);
        KDanteDeviceProxy attached (nullptr);
        // Three routes are set up: a device without a proxy of its own but with an attached Dante
        // proxy, a plain device whose own proxy is a Dante proxy, and a device with neither.
        KPhysicalDevice host (nullptr);
        host.KsetDanteProxy (&attached);
        KPhysicalDevice danteDevice (&ownProxy);
        KPhysicalDevice without (nullptr);

        for (const auto& t : tables)
        {
            SCOPED_TRACE (t.name);
            EXPECT_EQ (nullptr, t.ofDevice (without));
            EXPECT_EQ (t.ofProxy (attached), t.ofDevice (host));
            EXPECT_EQ (t.ofProxy (ownProxy), t.ofDevice (danteDevice));
            // Without this check the equality above would also pass if both sides were null.
            EXPECT_NE (nullptr, t.ofDevice (host));
        }

        // The flag tables are bytes: every channel starts muted and off, across all 128.
        const auto* transmitMutes = host.KgetDanteTransmitChannelMuteStates();
        const auto* receiveMutes = host.KgetDanteReceiveChannelMuteStates();
        const auto* enables = host.KgetDanteTransmitChannelEnableStates();
        // The loop runs to the last channel, so a table that was only partly filled, or filled by
        // element size instead of byte count, would fail here.
        for (int channel = 0; channel < KDanteDeviceProxy::kMaxChannels; ++channel)
        {
            EXPECT_EQ (1, transmitMutes[channel]) << channel;
            EXPECT_EQ (1, receiveMutes[channel]) << channel;
            EXPECT_EQ (0, enables[channel]) << channel;
        }
        host.KsetDanteProxy (nullptr);
    }

    /** A Dante proxy whose transport has reported its status values. */
    class ReportingDanteProxy : public KDanteDeviceProxy
    {
    public:
        ReportingDanteProxy() : KDanteDeviceProxy (nullptr) {}
        // Sets a whole group of status values in one call, so the test needs no running transport.
        void report (const KDanteStatusValues& values) { ksetDanteStatusValues (values); }
    };

    // The values the Dante side keeps beside its record are read from the Dante interface's
    // proxy: the device's own when it is a Dante proxy, else the attached one; without one, or
    // for a Dante device whose proxy is no Dante proxy, they are the defaults.
    TEST (PhysicalDevice, DanteProxyValuesAreTheDanteInterfacesOwn)
    {
        // Every value is turned into text, so that numbers of different widths and a string fit
        // one table. Each row holds the answer before a report and the answer after one.
        struct Getter
        {
            const char* name;
            juce::String (*read) (KPhysicalDevice&);
            const char* byDefault;
            const char* reported;
        };
        const Getter getters[] = {
            { "latency", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteLatency()); }, "0", "5000000000" },
            { "companion latency", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteCompanionLatency()); }, "0", "77" },
            { "minimum latency", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteMinimumLatency()); }, "0", "250" },
            { "value 4", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteProxyValue4()); }, "0", "-4" },
            { "value 5", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteProxyValue5()); }, "0", "2147483647" },
            { "value 6", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteProxyValue6()); }, "0", "65535" },
            { "clock status", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteClockStatus()); }, "6", "3" },
            { "status text", [] (KPhysicalDevice& d) { return d.KgetDanteStatusText(); }, "", "Locked" },
        };

        KDanteDeviceProxy::KDanteStatusValues values;
        // This is more than 32 bits can hold: cut to 32 bits it would read 705032704, so a
        // narrowing step anywhere on the way would show.
        values.latency = 5000000000;
        values.companionLatency = 77;
        values.minimumLatency = 250;
        // The negative value proves that the sign is kept. The next one is the largest signed
        // 32-bit number, and 65535 is the largest unsigned 16-bit number.
        values.value4 = -4;
        values.value5 = 2147483647;
        values.value6 = 65535;
        values.clockStatus = 3;
        values.statusText = "Locked";

        // The proxy named fresh gets no report, so it shows that a Dante proxy itself starts with
        // the same defaults as a device without one.
        ReportingDanteProxy own, attached, fresh;
        own.report (values);
        attached.report (values);
        PhysicalDeviceProxy notDante;

        KDantePhysicalDevice danteDevice (&own);
        // The device's own proxy is not a Dante proxy, so its answers have to come from the
        // attached one.
        KPhysicalDevice host (&notDante);
        host.KsetDanteProxy (&attached);
        KPhysicalDevice unreported (&fresh);
        KPhysicalDevice without (nullptr);
        // The device type alone does not provide the values: its proxy is no Dante proxy and none
        // is attached, so the defaults apply.
        KDantePhysicalDevice danteOverAnother (&notDante);

        // The devices are held by reference, because a physical device must not be copied and the
        // entries differ in type.
        const struct { const char* what; KPhysicalDevice& device; bool reported; } devices[] = {
            { "own Dante proxy", danteDevice, true },
            { "attached Dante proxy", host, true },
            { "Dante proxy that reported nothing", unreported, false },
            { "no proxy", without, false },
            { "Dante device over another proxy", danteOverAnother, false },
        };

        // Five devices and eight getters give 40 checks; the trace names the pair that failed.
        for (const auto& d : devices)
            for (const auto& g : getters)
            {
                SCOPED_TRACE (juce::String (d.what) + ", " + g.name);
                EXPECT_EQ (juce::String (d.reported ? g.reported : g.byDefault), g.read (d.device));
            }

        host.KsetDanteProxy (nullptr);
    }

    // The proxy's busy flag, which refuses a second load while one runs; no proxy, not busy.
    TEST (PhysicalDevice, ProxyBusyIsTheProxysLoadInProgress)
    {
        PhysicalDeviceProxy proxy;
        KPhysicalDevice device (&proxy);
        KPhysicalDevice without (nullptr);

        EXPECT_FALSE (device.KisProxyBusy());
        proxy.setBusy (true);
        // The device asks the proxy on each call and keeps no copy of the flag, so it follows
        // every change at once.
        EXPECT_TRUE (device.KisProxyBusy());
        EXPECT_TRUE (proxy.KisLoadingInProgress());
        proxy.setBusy (false);
        EXPECT_FALSE (device.KisProxyBusy());
        EXPECT_FALSE (without.KisProxyBusy());
    }

    /** Records the states it is told. */
    struct DeviceStateRecorder : KPhysicalDeviceStatusListener
    {
        // The device is stored with the state, so one recorder can serve several devices and still
        // tell them apart.
        void KdeviceStateChanged (KPhysicalDevice* device, juce::int32 state) override { told.push_back ({ device, state }); }
        std::vector<std::pair<KPhysicalDevice*, juce::int32>> told;
    };

    // After a load the proxy is offline until the device is found again; the listeners hear of
    // it once, and a device without a proxy has no state to change.
    TEST (PhysicalDevice, SettingOfflineChangesTheProxyStateOnce)
    {
        PhysicalDeviceProxy proxy;
        KPhysicalDevice device (&proxy);
        KPhysicalDevice without (nullptr);
        DeviceStateRecorder recorder;
        device.KaddStatusListener (&recorder);
        without.KaddStatusListener (&recorder);

        // The first call changes the state and is reported; the second finds it already offline
        // and stays silent. The third has no proxy to change, so the log ends with one entry, for
        // the first device, with state 3.
        device.KsetStateOffline();
        device.KsetStateOffline();
        without.KsetStateOffline();
        EXPECT_EQ (KDeviceProxy::kStateOffline, proxy.KgetProxyState());
        EXPECT_EQ ((std::vector<std::pair<KPhysicalDevice*, juce::int32>> { { &device, 3 } }), recorder.told);

        // The recorder dies before both devices, so it has to leave both lists first.
        device.KremoveStatusListener (&recorder);
        without.KremoveStatusListener (&recorder);
    }

    // The online mark is the proxy's while there is one, else the device's own copy.
    TEST (PhysicalDevice, OnlineMarkIsTheProxysWhenThereIsOne)
    {
        PhysicalDeviceProxy proxy;
        KPhysicalDevice device (&proxy);
        EXPECT_FALSE (device.KisDeviceOnline());
        // The flag changes after the device was made. KisDeviceOnline asks the proxy and sees it,
        // while KisOnline still gives the false that was copied at the start.
        proxy.KsetOnlineFlag (true);
        EXPECT_TRUE (device.KisDeviceOnline());
        EXPECT_FALSE (device.KisOnline()) << "the copy is taken when the device is made";

        KPhysicalDevice without (nullptr);
        EXPECT_FALSE (without.KisDeviceOnline());
    }

    TEST (DeviceProxy, TheOnlineFlagReportsOnlyChanges)
    {
        KDeviceProxy proxy (nullptr);
        EXPECT_FALSE (proxy.KisOnline());
        // The result says whether the flag changed, not what it now is: false on a new proxy
        // changes nothing, the first true does, and the second does not.
        EXPECT_FALSE (proxy.KsetOnlineFlag (false));
        EXPECT_TRUE (proxy.KsetOnlineFlag (true));
        EXPECT_FALSE (proxy.KsetOnlineFlag (true));
        EXPECT_TRUE (proxy.KisOnline());
        // A proxy without a record answers with ID 0 and an empty name and does not follow the
        // null pointer.
        EXPECT_EQ (0u, proxy.KgetDeviceID64());
        EXPECT_EQ ("", proxy.KgetDeviceName());
    }

    class PhysicalDeviceManagerTest : public ::testing::Test
    {
    protected:
        // The manager is process-wide, so it is deleted both before and after each test; devices
        // left by one test cannot reach the next.
        void SetUp() override { KPhysicalDeviceManager::KdeleteInstance(); }
        void TearDown() override { KPhysicalDeviceManager::KdeleteInstance(); }
    };

    TEST_F (PhysicalDeviceManagerTest, KeepsOneDevicePerIDAndDestroysWhatItRemoves)
    {
        auto* manager = KPhysicalDeviceManager::KgetInstance();
        EXPECT_EQ (manager, KPhysicalDeviceManager::KgetInstance());

        std::vector<juce::String> log;
        StatusRecorder watcher (log, "w");
        auto first = std::make_unique<KPhysicalDevice> (nullptr);
        // The manager owns the device after the move, and this plain pointer is good only until
        // device 5 is removed.
        auto* kept = first.get();
        ASSERT_TRUE (manager->KaddDevice (5, std::move (first)));
        EXPECT_EQ (kept, manager->KgetPhysicalDevice (5));
        EXPECT_EQ (nullptr, manager->KgetPhysicalDevice (6));

        {
            KTest::KLogCapture capture;
            auto duplicate = std::make_unique<KPhysicalDevice> (nullptr);
            duplicate->KaddStatusListener (&watcher);
            // The refused device has already been moved into the call, so nobody else can free it.
            // Its listener reports the destruction, which proves that it neither leaks nor
            // replaces the first one.
            EXPECT_FALSE (manager->KaddDevice (5, std::move (duplicate)));
            EXPECT_EQ (kept, manager->KgetPhysicalDevice (5)) << "the first one stays";
            EXPECT_EQ ((std::vector<juce::String> { "w destroyed" }), log) << "the refused device is destroyed";
            EXPECT_TRUE (capture.Kcontains ("KPhysicalDeviceManager::KaddDevice: try to add in duplicate device"));
        }

        // The watcher joins the kept device only now, so the single entry above can only have come
        // from the duplicate. Removing device 5 then adds the second entry.
        kept->KaddStatusListener (&watcher);
        manager->kremoveDevice (5);
        EXPECT_EQ (nullptr, manager->KgetPhysicalDevice (5));
        EXPECT_EQ (2u, log.size());

        KTest::KLogCapture capture;
        // Removing an ID that is no longer there is not fatal; it only leaves a message in the
        // log.
        manager->kremoveDevice (5);
        EXPECT_TRUE (capture.Kcontains ("KPhysicalDeviceManager::kremoveDevice: cannot find device to remove"));
    }
}

namespace
{
    // Registers a board definition with the given ID and a list of affiliate IDs separated by
    // spaces. The returned object owns the definition, so a test keeps it in a variable while it
    // compares cards.
    std::unique_ptr<KTest::KScopedDefinition> cardsBoard (int id, const char* affiliates)
    {
        auto element = juce::parseXML ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"CARD_" + juce::String (id)
                                       + "\" DESC=\"Card\" MANUFACTURER=\"Kelvan\" AFFELIATES=\"" + affiliates
                                       + "\"><IO G_3_T_4_IN=\"2\"/></DEFINITION>");
        auto definition = std::make_unique<KIOBoardDefinition>();
        EXPECT_EQ (id, definition->KloadXML (element.get()));
        return std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_IO_BOARD, std::move (definition));
    }

    // Slots 1 to 3 hold a board with affiliates, a board without and a type without definition;
    // the Dante card is the first board; the other slots are empty.
    TEST (PhysicalDeviceCards, InstalledCardsMustBeTheWantedOnesOrStandInForThem)
    {
        const auto affiliated = cardsBoard (601501, "601502 601503");
        const auto lonely = cardsBoard (601504, "");

        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetCardType (0, 601501);
        record->KsetCardType (1, 601504);
        // No definition is loaded for 601999, which makes this the slot whose board cannot be
        // judged.
        record->KsetCardType (2, 601999);
        record->KsetCardDanteType (601501);
        KPembraDeviceProxy proxy (std::move (record));
        KPhysicalDevice device (&proxy);

        struct Case
        {
            const char* what;
            juce::Array<juce::int32> cards;
            juce::int32 master;
            bool compatible;
        };

        // Wanted cards are looked up in the installed board's affiliate list: slot 1 holds 601501,
        // which lists 601502 and 601503, so 601503 passes and 601505 does not. The wanted
        // affiliates have no definitions here, so the answer cannot come from their side. In the
        // fourth case 601502 is wanted in slot 2, where 601504 lists nobody, and is refused.
        const Case cases[] = {
            { "the installed types", { 601501, 601504, 601999 }, 601501, true },
            { "an affiliate stands in", { 601503, 601504, 601999 }, 601502, true },
            { "not an affiliate", { 601505, 601504, 601999 }, 601501, false },
            { "an empty affiliate list refuses", { 601501, 601502, 601999 }, 601501, false },
            { "a type without definition accepts", { 601501, 601504, 7 }, 601501, true },
            { "empty slots accept anything", { 601501, 601504, 601999, 601505, 9 }, 601501, true },
            { "slots beyond the list are not checked", { 601501 }, 601501, true },
            { "the Dante card is checked too", {}, 601505, false },
            { "the Dante card by an affiliate", {}, 601503, true },
        };

        for (const auto& c : cases)
            EXPECT_EQ (c.compatible, device.KisCardConfigurationCompatible (c.cards, c.master)) << c.what;

        // Without a Pembra proxy every slot counts as empty.
        KDanteDeviceProxy dante (nullptr);
        KPhysicalDevice other (&dante);
        KPhysicalDevice without (nullptr);
        // The Dante card 601505 was refused in the table above; here it passes, because there is
        // no installed card to compare it with.
        EXPECT_TRUE (other.KisCardConfigurationCompatible ({ 601505, 601502 }, 601505));
        EXPECT_TRUE (without.KisCardConfigurationCompatible ({ 601505 }, 601505));
    }
}
