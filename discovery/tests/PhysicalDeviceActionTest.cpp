/*
 * Feeds one-letter action codes to a device, as its proxy would raise them, and compares the
 * listener calls and change messages that follow with expected lists. ActionTestRig joins a device
 * to recorders that write into one shared log; its run method clears the log, handles one code,
 * delivers pending change messages and returns what was written. The later tests leave the codes
 * aside and read the device's Dante getters directly. They do so through devices that are Dante by
 * their own proxy, by an attached Dante proxy, or not at all. Proxies are declared before the
 * devices that use them, so they outlive them.
 */
#include "discovery/KDanteDeviceID.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KPhysicalDanteDeviceStatusListener.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceStatusListener.h"
#include "discovery/tests/KIdentityFixtures.h"
#include "foundation/KNetworkAddress.h"
#include "proxies/KDanteDeviceProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    /** Writes every call of both listener kinds as one text into a shared log. */
    struct ActionTestRecorder : KPhysicalDeviceStatusListener, KPhysicalDanteDeviceStatusListener
    {
        // Keeps a reference to the log, so the vector must outlive the recorder. The prefix marks
        // which recorder wrote an entry when two of them share a log.
        explicit ActionTestRecorder (std::vector<juce::String>& l, const char* n = "") : log (l), prefix (n) {}

        void add (const juce::String& text) { log.push_back (prefix + text); }

        // Flags are cast to int so that they appear as 0 or 1 in the expected texts.
        void KdeviceOnlineStatusChanged (KPhysicalDevice*, bool on) override { add ("online " + juce::String ((int) on)); }
        void KdeviceStateChanged (KPhysicalDevice*, juce::int32 state) override { add ("state " + juce::String (state)); }
        void KdeviceStatusValueChanged (KPhysicalDevice*) override { add ("status value"); }
        void KdeviceFlagsChanged (KPhysicalDevice*) override { add ("flags"); }
        void KdeviceOperationProgress (KPhysicalDevice*) override { add ("progress"); }

        void KdanteIdentityChanged (const juce::String& name, const juce::String& vendor, const juce::String& model) override
        {
            add ("identity " + name + "|" + vendor + "|" + model);
        }
        void KdanteInterfaceAddressChanged (juce::int32 count, juce::int32 i, const juce::String& mac, const juce::String& ip) override
        {
            add ("address " + juce::String (count) + " " + juce::String (i) + " " + mac + " " + ip);
        }
        void KdanteOnlineStatusChanged (KPhysicalDevice*, bool on) override { add ("dante online " + juce::String ((int) on)); }
        void KdanteInterfaceSpeedChanged (juce::int32 i, bool flag, juce::int32 speed) override
        {
            add ("speed " + juce::String (i) + " " + juce::String ((int) flag) + " " + juce::String (speed));
        }
        // With the prefix "R:" this becomes "R:refresh". A plain "refresh" in a result would mean
        // that the status lists were walked instead of the refresh list.
        void KdanteRefresh() override { add ("refresh"); }
        void KdanteChannelCountChanged (juce::int32 in, juce::int32 out) override { add ("counts " + juce::String (in) + " " + juce::String (out)); }
        void KdanteTransmitChannelNameChanged (bool f, juce::int32 c, const juce::String& t) override { add (channel ("tx name", f, c) + t); }
        void KdanteTransmitChannelLabelChanged (bool f, juce::int32 c, const juce::String& t) override { add (channel ("tx label", f, c) + t); }
        void KdanteTransmitChannelEnableChanged (bool f, juce::int32 c, bool v) override { add (channel ("tx enable", f, c) + juce::String ((int) v)); }
        void KdanteTransmitChannelMuteChanged (bool f, juce::int32 c, bool v) override { add (channel ("tx mute", f, c) + juce::String ((int) v)); }
        void KdanteTransmitChannelSamplingRateChanged (juce::int32 c, juce::int32 r) override { add ("tx rate " + juce::String (c) + " " + juce::String (r)); }
        void KdanteReceiveChannelChanged (bool f, juce::int32 c, const juce::String& t) override { add (channel ("rx channel", f, c) + t); }
        void KdanteReceiveChannelMuteChanged (bool f, juce::int32 c, bool v) override { add (channel ("rx mute", f, c) + juce::String ((int) v)); }
        void KdanteReceiveConnectionChanged (bool f, juce::int32 c, const juce::String& t) override { add (channel ("rx connection", f, c) + t); }
        void KdanteReceiveChannelSamplingRateChanged (juce::int32 c, juce::int32 r) override { add ("rx rate " + juce::String (c) + " " + juce::String (r)); }

        // Builds the common start of the channel events: ("tx name", false, 7) gives "tx name 0 7
        // ". The trailing space stays when the value after it is empty, which is why several
        // expected texts end in a space.
        static juce::String channel (const char* what, bool flag, juce::int32 c)
        {
            return juce::String (what) + " " + juce::String ((int) flag) + " " + juce::String (c) + " ";
        }

        std::vector<juce::String>& log;
        juce::String prefix;
    };

    /** Counts the device's own change messages, delivered at once on request. */
    struct ActionTestChangeCounter : juce::ChangeListener
    {
        // Runs only while messages are dispatched, so the count is valid after
        // dispatchPendingMessages and not straight after a code was handled.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    // Hands the filled record out as its base type, the form the proxies take ownership of. Tests
    // that need the Dante fields get them back with a dynamic_cast on the proxy's record.
    std::unique_ptr<KDeviceID> actionTestDanteRecord()
    {
        auto record = std::make_unique<KDanteDeviceID>();
        KIdentityFixtures::fillDante (*record);
        return record;
    }

    /** A device and its listeners: the status and Dante lists log plainly, the refresh list
        with the prefix "R:". */
    struct ActionTestRig
    {
        // The proxy may be null, and it must outlive the rig. One recorder sits in both the status
        // and the Dante list, so the log shows the order of events across those two lists.
        explicit ActionTestRig (KDeviceProxy* proxy) : device (proxy)
        {
            // The two recorders are kept out of each other's lists: an event sent to the wrong
            // list shows up with the wrong prefix or as an extra entry.
            device.KaddStatusListener (&plain);
            device.KaddDanteStatusListener (&plain);
            device.KaddDanteRefreshListener (&refresh);
            device.addChangeListener (&changes);
        }

        ~ActionTestRig()
        {
            // Every registration made in the constructor is undone here, while the device and the
            // listeners still exist.
            device.removeChangeListener (&changes);
            device.KremoveStatusListener (&plain);
            device.KremoveDanteStatusListener (&plain);
            device.KremoveDanteRefreshListener (&refresh);
        }

        /** What one code raised; the change messages count as "change". */
        std::vector<juce::String> run (const juce::String& code)
        {
            // Both records start empty for each code, so a result holds nothing left over from the
            // code before. The device's own state is not reset and carries on from run to run.
            log.clear();
            changes.count = 0;
            device.KhandleDeviceAction (code);
            // A ChangeBroadcaster normally delivers its message later through the message loop,
            // which does not run here. Dispatching by hand makes the message arrive before the
            // count is read.
            device.dispatchPendingMessages();
            // JUCE merges several pending change messages into one, so "change" is added once at
            // most. It stands last whatever the order in which the device raised it.
            if (changes.count > 0)
                log.push_back ("change");
            return log;
        }

        // The order of these members matters: the log comes before the recorders that refer to it,
        // and the device comes last so that it is destroyed before its listeners.
        std::vector<juce::String> log;
        ActionTestRecorder plain { log };
        ActionTestRecorder refresh { log, "R:" };
        ActionTestChangeCounter changes;
        KPhysicalDevice device;
    };

    using ActionTestLog = std::vector<juce::String>;

    // Runs one device through the whole table, so a case can depend on the state that earlier ones
    // left. The expected texts are built from the proxy and its record where they have values, so
    // the test follows the fixture's addresses, names and counts.
    TEST (PhysicalDeviceAction, EveryCodeOfADanteDeviceRaisesItsEvent)
    {
        KDanteDeviceProxy proxy (actionTestDanteRecord());
        // The proxy owns the record; this pointer only borrows it and is valid as long as the
        // proxy lives.
        const auto* record = dynamic_cast<const KDanteDeviceID*> (proxy.KgetDeviceIDRecord());
        ASSERT_NE (nullptr, record);
        const auto count = juce::String (record->KgetInterfaceCount());
        // The cases for "r" and "s" spell out interfaces 0 and 1 and no others, so a fixture with
        // another number of interfaces has to stop the test here.
        ASSERT_EQ (2, record->KgetInterfaceCount());
        // The event carries the number of interfaces first and the index second: for interface 1
        // of 2 the text starts "address 2 1 ", followed by the MAC and IP address as text.
        auto address = [&] (int i)
        {
            return "address " + count + " " + juce::String (i) + " " + KUtility::KconvertMACBytesToText (record->KgetDanteDeviceMac (i)->data())
                   + " " + KUtility::KconvertIPBytesToText (record->KgetDanteDeviceIP (i)->data());
        };
        // The middle field is the flag of the speed event, which code "s" gives as 0 for both
        // interfaces.
        auto speed = [&] (int i) { return "speed " + juce::String (i) + " 0 " + juce::String (proxy.KgetDanteInterfaceSpeed (i)); };
        const auto counts = "counts " + juce::String (proxy.KgetDanteInputCount()) + " " + juce::String (proxy.KgetDanteOutputCount());
        const auto identity = "identity " + proxy.KgetDeviceName() + "|" + record->KgetVendorName() + "|" + record->KgetDanteModelName();

        ActionTestRig rig (&proxy);

        struct Case
        {
            juce::String code;
            ActionTestLog expected;
        };

        // The number after "@" is the channel; with no "@", or nothing after it, channel 0 is
        // meant, so "v" and "v@" both give "tx name 0 0 ". Several events have two codes that
        // differ only in the flag: "v@7" gives "tx name 0 7 " and "E@5" gives "tx name 1 5 ". The
        // sampling rate codes "x" and "B" have no such twin, as their events carry no flag. Code
        // "q" reports the Dante online status even though nothing changed, unlike "c" and "O".
        const Case cases[] = {
            { "a", { "change" } },
            { "e", { "status value" } },
            { "f", { "flags" } },
            { "g", { "progress" } },
            { "h", { "progress" } },
            { "i", {} },
            { "j", { "change" } },
            { "k", { "change" } },
            { "c", {} }, // still offline, as when made
            { "O", {} },
            { "p", { identity } },
            { "q", { "dante online 0", "change" } },
            { "r", { address (0), address (1) } },
            { "s", { speed (0), speed (1), "change" } },
            { "t", { "R:refresh" } },
            { "L", { "R:refresh" } },
            { "M", { "R:refresh" } },
            { "N", { "R:refresh" } },
            { "N@3", { "R:refresh" } },
            { "u", { counts } },
            { "v@7", { "tx name 0 7 " } },
            { "v", { "tx name 0 0 " } },
            { "v@", { "tx name 0 0 " } },
            { "E@5", { "tx name 1 5 " } },
            { "w@2", { "tx label 0 2 " } },
            { "F@2", { "tx label 1 2 " } },
            { "x@4", { "tx rate 4 0" } },
            { "y@6", { "tx mute 0 6 1" } },
            { "G@6", { "tx mute 1 6 1" } },
            { "z@1", { "tx enable 0 1 0" } },
            { "H@1", { "tx enable 1 1 0" } },
            { "A@9", { "rx channel 0 9 " } },
            { "I@9", { "rx channel 1 9 " } },
            { "B@3", { "rx rate 3 0" } },
            { "C@8", { "rx mute 0 8 1" } },
            { "J@8", { "rx mute 1 8 1" } },
            { "D@2", { "rx connection 0 2 " } },
            { "K@2", { "rx connection 1 2 " } },
            // Only the channel codes carry a number: the others must be the whole text.
            { "p@1", {} },
            { "t@1", {} },
            { "unknown", {} },
        };

        for (const auto& c : cases)
        {
            // Names the code in a failure message, since all cases fail on the same line.
            SCOPED_TRACE (c.code);
            EXPECT_EQ (c.expected, rig.run (c.code));
        }
    }

    TEST (PhysicalDeviceAction, UnknownCodesAreLoggedAsUnhandled)
    {
        // The capture has to exist before the codes are run, as it can only hold lines logged
        // during its life.
        KTest::KLogCapture capture;
        KDanteDeviceProxy proxy (actionTestDanteRecord());
        ActionTestRig rig (&proxy);
        // Code "p" is known, but with a number attached the text as a whole matches nothing, so
        // the logged line carries "p@1" and not just "p".
        rig.run ("p@1");
        rig.run ("zz");
        EXPECT_TRUE (capture.Kcontains ("Unhandled Action:p@1"));
        EXPECT_TRUE (capture.Kcontains ("Unhandled Action:zz"));
    }

    // Codes "b", "c" and "O" compare the proxy's value with the device's own copy and raise an
    // event only when the two differ, updating the copy as they do so.
    TEST (PhysicalDeviceAction, StateAndOnlineReportOnlyChanges)
    {
        // A proxy without a record is enough here, because state and online flag are kept in the
        // proxy itself.
        KDeviceProxy proxy (nullptr);
        ActionTestRig rig (&proxy);

        // The device's copy starts unknown, so the first report always gets through.
        EXPECT_EQ ((ActionTestLog { "state 0" }), rig.run ("b"));
        // The first run stored state 0 in the device's copy, so the same state is no news the
        // second time.
        EXPECT_EQ (ActionTestLog {}, rig.run ("b"));
        proxy.KsetProxyState (KDeviceProxy::kStateOnline);
        EXPECT_EQ ((ActionTestLog { "state 1" }), rig.run ("b"));

        // This sets the proxy's state as well as the device's copy. If only one of them moved from
        // state 1 to 0, the next "b" would find a difference and report it.
        rig.device.KsetStateOffline();
        EXPECT_EQ (ActionTestLog {}, rig.run ("b")) << "both copies are already offline";

        proxy.KsetOnlineFlag (true);
        EXPECT_EQ ((ActionTestLog { "online 1" }), rig.run ("c"));
        // Codes "c" and "O" share one copy of the online flag: once "c" has reported 1, "O" finds
        // nothing new. Below, "O" is the one that reports the change back to 0.
        EXPECT_EQ (ActionTestLog {}, rig.run ("O"));
        proxy.KsetOnlineFlag (false);
        EXPECT_EQ ((ActionTestLog { "online 0" }), rig.run ("O"));
    }

    // Code "d" takes the name from the proxy's record into the device. Unlike the state and online
    // codes it does not compare first, so a repeated name still sends a change message.
    TEST (PhysicalDeviceAction, ANameChangeRenamesAndAlwaysNotifies)
    {
        auto record = std::make_unique<KDeviceID>();
        record->KsetName ("Stage left");
        KDeviceProxy proxy (std::move (record));
        ActionTestRig rig (&proxy);

        EXPECT_EQ ((ActionTestLog { "change" }), rig.run ("d"));
        // The name is read from the device, not the proxy, to show that the code copied it over.
        EXPECT_EQ ("Stage left", rig.device.KgetName());
        EXPECT_EQ ((ActionTestLog { "change" }), rig.run ("d")) << "unchanged name";
    }

    // A device whose own proxy is no Dante proxy can have one attached. The same codes are run
    // before and after that step to show that the attached proxy is what makes them work.
    TEST (PhysicalDeviceAction, DanteCodesReadTheDanteProxyOfAPlainDevice)
    {
        KDeviceProxy proxy (nullptr);
        KDanteDeviceProxy dante (actionTestDanteRecord());
        ActionTestRig rig (&proxy);

        // Without a Dante interface the Dante codes are taken and do nothing.
        for (const char* code : { "p", "q", "r", "s", "t", "u", "v@7", "N" })
        {
            SCOPED_TRACE (code);
            EXPECT_EQ (ActionTestLog {}, rig.run (code));
        }

        // From here on the Dante codes have a source, while the device's own proxy remains the
        // plain one.
        rig.device.KsetDanteProxy (&dante);
        EXPECT_EQ ((ActionTestLog { "R:refresh" }), rig.run ("t"));
        // The channel number reaches the event as it was written, although the fixture has only 8
        // outputs. The mute value for such a channel is reported as 1, that is, muted.
        EXPECT_EQ ((ActionTestLog { "tx mute 0 127 1" }), rig.run ("y@127"));
        // Detaches the Dante proxy while both objects still exist.
        rig.device.KsetDanteProxy (nullptr);
    }

    // An empty Dante record has no interfaces, so the loop over them in "r" and "s" runs zero
    // times. Code "s" still sends its closing change message, which does not depend on the number
    // of interfaces.
    TEST (PhysicalDeviceAction, InterfaceCodesOfADanteRecordWithoutInterfaces)
    {
        KDanteDeviceProxy proxy (std::make_unique<KDanteDeviceID>());
        ActionTestRig rig (&proxy);

        EXPECT_EQ (ActionTestLog {}, rig.run ("r"));
        EXPECT_EQ ((ActionTestLog { "change" }), rig.run ("s"));
    }

    // With a null proxy even "a", which otherwise sends a change message unconditionally, has to
    // stay silent. The list mixes plain codes, Dante codes, a channel code and an unknown one.
    TEST (PhysicalDeviceAction, ADeviceWithoutProxyIgnoresEveryCode)
    {
        ActionTestRig rig (nullptr);
        for (const char* code : { "a", "b", "c", "d", "e", "f", "g", "p", "q", "s", "t", "v@7", "O", "P", "zz" })
        {
            SCOPED_TRACE (code);
            EXPECT_EQ (ActionTestLog {}, rig.run (code));
        }
    }

    // A listener that leaves in the middle of a walk is not called again, nor is the one it
    // takes with it.
    TEST (PhysicalDeviceAction, DanteListenersRemovedDuringAWalkAreSkipped)
    {
        // Removes another listener, not itself, from inside the callback. With device or other
        // left null it only counts its calls, which is how the listener called first is used.
        struct Leaver : KPhysicalDanteDeviceStatusListener
        {
            void KdanteRefresh() override
            {
                // Counted before the removal, so the count shows the call even though the list
                // changes during it.
                ++calls;
                if (device != nullptr && other != nullptr)
                    device->KremoveDanteRefreshListener (other);
            }
            KPhysicalDevice* device = nullptr;
            KPhysicalDanteDeviceStatusListener* other = nullptr;
            int calls = 0;
        };

        KDanteDeviceProxy proxy (actionTestDanteRecord());
        KPhysicalDevice device (&proxy);
        Leaver first, last;
        last.device = &device;
        last.other = &first;
        // The list is walked from the newest entry to the oldest. Adding first before last
        // therefore means that last is called first and can remove the other before its turn
        // comes.
        device.KaddDanteRefreshListener (&first);
        device.KaddDanteRefreshListener (&last);

        device.KhandleDeviceAction ("t");
        EXPECT_EQ (1, last.calls);
        EXPECT_EQ (0, first.calls) << "removed by the listener walked before it";
        // Both listeners are declared after the device and so are destroyed before it. The first
        // was taken out during the walk; this one must be removed by hand or the device would keep
        // a pointer to a dead object.
        device.KremoveDanteRefreshListener (&last);
    }
}

namespace
{
    // Every per-interface getter: interface 1 reads the Dante interface, 2 is refused by the
    // device with its own line, -1 passes on to the proxy, which refuses it with the proxy's.
    TEST (PhysicalDeviceInterfaceGetters, RefuseInterfaceTwoAndPassNegativeNumbersOn)
    {
        // One Dante proxy serves three devices: one has it as its own proxy, one has it attached
        // beside a plain proxy, and one is of the Dante device class. All three have to answer
        // alike.
        KDanteDeviceProxy dante (actionTestDanteRecord());
        const auto* record = dynamic_cast<const KDanteDeviceID*> (dante.KgetDeviceIDRecord());
        ASSERT_NE (nullptr, record);
        KDeviceProxy plainProxy (nullptr);
        KPhysicalDevice ownDante (&dante);
        KPhysicalDevice withDante (&plainProxy);
        withDante.KsetDanteProxy (&dante);
        // This device has neither a proxy nor an attached Dante proxy.
        KPhysicalDevice without (nullptr);
        KDantePhysicalDevice danteDevice (&dante);

        struct Case
        {
            const char* getter;
            // The getters return strings, flags and numbers; turning each result into text lets
            // one table and one loop cover them all.
            std::function<juce::String (KPhysicalDevice&, juce::int32)> read;
            juce::String interfaceOne;
            juce::String none;
        };

        auto text = [] (auto value) { return juce::String (value); };
        // The address getters and DHCP are compared with the record's entry for interface 1. For
        // getters whose expected values are equal in both columns, such as the speed with "0" and
        // "0", the value alone cannot tell an answer from a refusal; for those the log lines
        // checked below make the difference.
        const Case cases[] = {
            { "KgetDanteInterfaceOnline", [&] (KPhysicalDevice& d, juce::int32 n) { return text ((int) d.KgetDanteInterfaceOnline (n)); }, "0", "0" },
            { "KgetDanteDeviceIp", [] (KPhysicalDevice& d, juce::int32 n) { return d.KgetDanteDeviceIp (n); },
              KUtility::KconvertIPBytesToText (record->KgetDanteDeviceIP (1)->data()), "" },
            { "KgetDanteDeviceSubnetMask", [] (KPhysicalDevice& d, juce::int32 n) { return d.KgetDanteDeviceSubnetMask (n); },
              KUtility::KconvertIPBytesToText (record->KgetDanteDeviceSubnetMask (1)->data()), "" },
            { "KgetDanteDeviceGateway", [] (KPhysicalDevice& d, juce::int32 n) { return d.KgetDanteDeviceGateway (n); },
              KUtility::KconvertIPBytesToText (record->KgetDanteDeviceGateway (1)->data()), "" },
            { "KgetDanteDeviceDNS", [] (KPhysicalDevice& d, juce::int32 n) { return d.KgetDanteDeviceDNS (n); },
              KUtility::KconvertIPBytesToText (record->KgetDanteDeviceDNS (1)->data()), "" },
            { "KgetDanteDeviceDHCP", [&] (KPhysicalDevice& d, juce::int32 n) { return text ((int) d.KgetDanteDeviceDHCP (n)); },
              text ((int) record->KgetDanteDeviceDHCP (1)), "0" },
            { "KgetDanteDeviceMac", [] (KPhysicalDevice& d, juce::int32 n) { return d.KgetDanteDeviceMac (n); },
              KUtility::KconvertMACBytesToText (record->KgetDanteDeviceMac (1)->data()), "" },
            { "KgetDanteInterfaceSpeed", [&] (KPhysicalDevice& d, juce::int32 n) { return text (d.KgetDanteInterfaceSpeed (n)); }, "0", "0" },
            { "KgetDanteInterfaceTxUtil", [&] (KPhysicalDevice& d, juce::int32 n) { return text (d.KgetDanteInterfaceTxUtil (n)); }, "0", "0" },
            { "KgetDanteInterfaceTxError", [&] (KPhysicalDevice& d, juce::int32 n) { return text (d.KgetDanteInterfaceTxError (n)); }, "0", "0" },
            { "KgetDanteInterfaceRxUtil", [&] (KPhysicalDevice& d, juce::int32 n) { return text (d.KgetDanteInterfaceRxUtil (n)); }, "0", "0" },
            { "KgetDanteInterfaceRxError", [&] (KPhysicalDevice& d, juce::int32 n) { return text (d.KgetDanteInterfaceRxError (n)); }, "0", "0" },
            { "KgetDanteInterfaceFlags", [&] (KPhysicalDevice& d, juce::int32 n) { return text (d.KgetDanteInterfaceFlags (n)); }, "0", "0" },
            { "KgetDanteDeviceClockState", [&] (KPhysicalDevice& d, juce::int32 n) { return text (d.KgetDanteDeviceClockState (n)); }, "0", "0" },
            { "KgetDanteDeviceClockStateName", [] (KPhysicalDevice& d, juce::int32 n) { return d.KgetDanteDeviceClockStateName (n); }, "", "" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.getter);
            // The Dante device refuses under its own name, except for the two clock-state getters.
            const bool clockGetter = juce::String (c.getter).contains ("ClockState");
            // The cast gives the list one element type, since the Dante device is of a derived
            // class and its address would otherwise have another pointer type.
            for (auto* device : { &ownDante, &withDante, static_cast<KPhysicalDevice*> (&danteDevice) })
            {
                const auto className = device == &danteDevice && ! clockGetter ? "KDanteDevice->" : "KPhysicalDevice->";
                const auto deviceLine = juce::String (className) + c.getter + ": Invalid interface Number 2";
                // A new capture for each device and getter, so the count of one line below is not
                // raised by refusals logged in earlier rounds.
                KTest::KLogCapture capture;
                EXPECT_EQ (c.interfaceOne, c.read (*device, 1));
                EXPECT_EQ (c.none, c.read (*device, 2));
                // Exactly one line, so the number is checked once at the device level and not
                // again by a base class under the same name.
                EXPECT_EQ (1, capture.KcountLines (deviceLine));
                EXPECT_EQ (c.none, c.read (*device, -1));
                // The device's own line has to be missing while some refusal of -1 is present.
                // Together the two checks show that the number got past the device and was stopped
                // further on.
                EXPECT_FALSE (capture.Kcontains (className + juce::String (c.getter) + ": Invalid interface Number -1"));
                EXPECT_TRUE (capture.Kcontains ("Invalid interface Number -1")) << "the proxy checks it again";
            }

            KTest::KLogCapture capture;
            EXPECT_EQ (c.none, c.read (without, 1));
            // Interface 2, which the other devices refuse with a log line, gives the default
            // silently here: the missing source is noticed before the number is checked.
            EXPECT_EQ (c.none, c.read (without, 2));
            EXPECT_FALSE (capture.Kcontains ("Invalid interface")) << "no Dante interface: the default at once";
        }

        withDante.KsetDanteProxy (nullptr);
    }
}

namespace
{
    // The Dante identity getters read the Dante source's record: the device's own proxy when it
    // is a Dante proxy, else the attached Dante proxy. Without one, or for a record that is no
    // Dante record, they answer the defaults.
    TEST (PhysicalDeviceDanteGetters, ReadTheDanteRecordOrGiveTheDefaults)
    {
        KDanteDeviceProxy dante (actionTestDanteRecord());
        // A proxy of the Dante class around a record that is not a Dante record. It counts as a
        // Dante source, but the cast to the Dante record fails.
        KDanteDeviceProxy danteWithPlainRecord (std::make_unique<KDeviceID>());
        KDeviceProxy plainProxy (nullptr);
        KPhysicalDevice ownDante (&dante);
        KPhysicalDevice withDante (&plainProxy);
        withDante.KsetDanteProxy (&dante);
        KDantePhysicalDevice danteDevice (&dante);
        KPhysicalDevice plainRecord (&danteWithPlainRecord);
        KPhysicalDevice plainOnly (&plainProxy);
        KPhysicalDevice without (nullptr);

        // Joins the values with single spaces so that an array can be compared as text: three
        // rates give "44100 48000 96000" and an empty array gives "".
        auto list = [] (const juce::Array<juce::int64>& values)
        {
            juce::StringArray texts;
            for (const auto value : values)
                texts.add (juce::String (value));
            return texts.joinIntoString (" ");
        };

        // The column filled holds the answer with a Dante record behind the device, and none the
        // answer without a Dante source.
        struct Case
        {
            const char* getter;
            std::function<juce::String (KPhysicalDevice&)> read;
            juce::String filled;
            juce::String none;
        };

        // The numbers are spelled out here rather than read from the record, so the table has to
        // change together with the Dante fixture. The clock status is 6 in both columns, so that
        // row shows only that the value is the same with and without a source.
        const Case cases[] = {
            { "name", [] (KPhysicalDevice& d) { return d.KgetDanteDeviceName(); }, "Stage & \"Left\"", "" },
            { "vendor", [] (KPhysicalDevice& d) { return d.KgetDanteVendorName(); }, "Audio & Co", "" },
            { "product type", [] (KPhysicalDevice& d) { return d.KgetDanteProductType(); }, "Amp", "" },
            { "product version", [] (KPhysicalDevice& d) { return d.KgetDanteProductVersion(); }, "4.2", "" },
            { "model", [] (KPhysicalDevice& d) { return d.KgetDanteModelName(); }, "\"DX-2\"", "" },
            { "software", [] (KPhysicalDevice& d) { return d.KgetDanteSoftwareVersion(); }, "4.1.0", "" },
            { "firmware", [] (KPhysicalDevice& d) { return d.KgetDanteFirmwareVersion(); }, "3.10.2", "" },
            { "sample rate", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteSampleRate()); }, "48000", "0" },
            { "sample rates", [&list] (KPhysicalDevice& d) { return list (d.KgetDanteAvailableSampleRates()); }, "44100 48000 96000", "" },
            { "encoding", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteEncoding()); }, "24", "0" },
            { "encodings", [&list] (KPhysicalDevice& d) { return list (d.KgetDanteAvailableEncodings()); }, "16 24 32", "" },
            { "capability mask", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteCapabilityMask()); }, "-1", "0" },
            { "preferred master", [] (KPhysicalDevice& d) { return juce::String ((int) d.KgetDantePreferredMaster()); }, "1", "0" },
            { "interfaces", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteInterfaceCount()); }, "2", "0" },
            { "inputs", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteInputCount()); }, "16", "0" },
            { "outputs", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteOutputCount()); }, "8", "0" },
            { "clock status", [] (KPhysicalDevice& d) { return juce::String (d.KgetDanteClockStatus()); }, "6", "6" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.getter);
            for (auto* device : { &ownDante, &withDante, static_cast<KPhysicalDevice*> (&danteDevice) })
                EXPECT_EQ (c.filled, c.read (*device));
            for (auto* device : { &plainOnly, &without })
                EXPECT_EQ (c.none, c.read (*device));
        }

        // Versions: the proxy's record, the Dante device's Dante product version; a Dante proxy
        // has no serial number.
        EXPECT_EQ ("1.2.3", ownDante.KgetDeviceVersion());
        EXPECT_EQ ("1.2.3", ownDante.KgetVersionDescription());
        EXPECT_EQ ("4.2", danteDevice.KgetDeviceVersion());
        EXPECT_EQ ("4.2", danteDevice.KgetVersionDescription());
        EXPECT_EQ ("", danteDevice.KgetSerialNumber());
        EXPECT_EQ ("", without.KgetDeviceVersion());
        EXPECT_EQ ("", without.KgetVersionDescription());
        EXPECT_EQ ("", without.KgetSerialNumber());

        // A Dante source without a Dante record still names the device.
        EXPECT_EQ ("", plainRecord.KgetDanteVendorName());
        EXPECT_EQ (0, plainRecord.KgetDanteInterfaceCount());
        EXPECT_TRUE (plainRecord.KgetDanteAvailableSampleRates().isEmpty());

        withDante.KsetDanteProxy (nullptr);
    }

    // The channel getters ask the Dante source, which checks the channel number; without a
    // source the defaults (mute states muted).
    TEST (PhysicalDeviceDanteGetters, ChannelGettersAskTheDanteSource)
    {
        KDanteDeviceProxy dante (actionTestDanteRecord());
        KPhysicalDevice ownDante (&dante);
        KPhysicalDevice without (nullptr);

        EXPECT_EQ (dante.KgetDanteTransmitChannelName (7), ownDante.KgetDanteTransmitChannelName (7));
        EXPECT_EQ (dante.KgetDanteTransmitChannelLabel (7), ownDante.KgetDanteTransmitChannelLabel (7));
        EXPECT_EQ (dante.KgetDanteTransmitChannelMuteState (7), ownDante.KgetDanteTransmitChannelMuteState (7));
        EXPECT_EQ (dante.KgetDanteReceiveChannelName (15), ownDante.KgetDanteReceiveChannelName (15));
        EXPECT_EQ (dante.KgetDanteReceiveConnectionName (15), ownDante.KgetDanteReceiveConnectionName (15));
        EXPECT_EQ (dante.KgetDanteTransmitChannelEnableState (7), ownDante.KgetDanteTransmitChannelEnableState (7));
        EXPECT_EQ (dante.KgetDanteTransmitChannelSamplingRate (7), ownDante.KgetDanteTransmitChannelSamplingRate (7));
        EXPECT_EQ (dante.KgetDanteReceiveChannelMuteState (15), ownDante.KgetDanteReceiveChannelMuteState (15));
        EXPECT_EQ (dante.KgetDanteReceiveChannelSamplingRate (15), ownDante.KgetDanteReceiveChannelSamplingRate (15));

        {
            // Kept in a block of its own, so this capture has ended before the next one starts and
            // the refusal logged here cannot disturb the check for silence below.
            KTest::KLogCapture capture;
            EXPECT_EQ ("", ownDante.KgetDanteTransmitChannelName (8));
            EXPECT_TRUE (capture.Kcontains ("KgetDanteTransmitChannelName")) << "the proxy refuses channel 8 of 8";
        }

        // Covers all the calls on the device without a source. The last check then shows that none
        // of them got as far as a proxy, which would have logged a refusal under the getter's
        // name.
        KTest::KLogCapture capture;
        EXPECT_EQ ("", without.KgetDanteTransmitChannelName (0));
        EXPECT_EQ ("", without.KgetDanteReceiveConnectionName (0));
        // The mute states default to true while the enable state defaults to false, so a device
        // without a source shows its channels as silent and not as active.
        EXPECT_TRUE (without.KgetDanteTransmitChannelMuteState (0));
        EXPECT_FALSE (without.KgetDanteTransmitChannelEnableState (0));
        EXPECT_EQ (0, without.KgetDanteTransmitChannelSamplingRate (0));
        EXPECT_TRUE (without.KgetDanteReceiveChannelMuteState (0));
        EXPECT_EQ (0, without.KgetDanteReceiveChannelSamplingRate (0));
        EXPECT_FALSE (capture.Kcontains ("KgetDante"));
    }
}
