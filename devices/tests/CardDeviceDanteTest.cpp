/*
 * Checks how a rack with a Dante option card works with the physical device it is mapped to:
 * pushing labels, names and subscriptions, switching transmit channels, and reading channel names
 * back. A recording device turns each set, subscribe or switch request into a string, so the tests
 * can compare the exact requests and their order. The tests that map the rack first register that
 * recorder, then build the rack and map it by ID, and then compare the log or the rack's point
 * labels. The last test maps no physical device and checks the rule for output labels on the rack
 * alone.
 */
#include "devices/tests/CardDeviceTestWorld.h"

#include "model/system/KSystemIO.h"
#include "model/system/KSystemLink.h"

namespace
{
    /** A discovered Dante device with fixed channel tables that records every request, in
        order. */
    class DanteCardRecorder : public KDantePhysicalDevice
    {
    public:
        using KDantePhysicalDevice::KDantePhysicalDevice;

        // The counts come from public fields, so a test can shrink the device before the rack
        // reads it.
        juce::int32 KgetDanteInputCount() override { return receiveCount; }
        juce::int32 KgetDanteOutputCount() override { return transmitCount; }
        juce::String KgetDanteTransmitChannelName (juce::int32 c) override { return "Tx" + juce::String (c + 1); }
        // Only channel 1 has a label; the others return an empty one, which lets a test see the
        // fallback to the channel name.
        juce::String KgetDanteTransmitChannelLabel (juce::int32 c) override { return c == 1 ? "Keys" : juce::String(); }
        juce::String KgetDanteReceiveChannelName (juce::int32 c) override { return c == 0 ? "Mic A" : "Rx" + juce::String (c + 1); }

        // Channel numbers are logged zero-based, and an empty label still leaves the separating
        // space, as in "label 2 ".
        void KsetDanteChannelLabel (juce::int32 c, const juce::String& label) override { calls.add ("label " + juce::String (c) + " " + label); }
        void KsetDanteChannelName (juce::int32 c, const juce::String& name) override { calls.add ("name " + juce::String (c) + " " + name); }
        bool KaddDanteSubscription (juce::int32 c, const juce::String& device, const juce::String& channel) override
        {
            calls.add ("subscribe " + juce::String (c) + " " + device + "@" + channel);
            return true;
        }
        bool KremoveDanteSubscription (juce::int32 c) override
        {
            calls.add ("unsubscribe " + juce::String (c));
            return true;
        }
        void KsetDanteChannelSwitch (juce::int32 c, juce::int32 on) override { calls.add ("switch " + juce::String (c) + " " + juce::String (on)); }

        juce::int32 receiveCount = 3;
        juce::int32 transmitCount = 3;
        juce::StringArray calls;
    };

    // Adds a lazily created recorder and a ready-mapped rack to the shared test world.
    class CardDeviceDanteTest : public KCardDeviceTest::World
    {
    protected:
        /** The rack with two Dante channels each way, mapped to a recording Dante device. */
        K3rdPartyDevice& mappedRack()
        {
            // The rack gets two channels each way while the recorder has three by default, so
            // device channel 2 has no counterpart on the rack. The checks are EXPECT because
            // ASSERT cannot be used in a function that returns a value.
            auto& rack = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
            EXPECT_TRUE (rack.KsetDanteOptionCard (KCardDeviceTest::kDanteCard));
            EXPECT_TRUE (rack.KsetCardPropertyData (KCardConnectivityComponent::kDanteCountProperty, 2));
            EXPECT_EQ (2, KCardDeviceTest::networkAudioPoints (rack, false).size());
            EXPECT_TRUE (rack.KmapPhysicalDevice (kDanteID));
            return rack;
        }

        // The first call registers the recorder and stores its address, and the comma expression
        // then yields it; later calls return the same object. Tests call this before mappedRack(),
        // which maps by kDanteID.
        DanteCardRecorder& dante() { return danteDevice != nullptr ? *danteDevice : (danteDevice = &addDevice<DanteCardRecorder> (kDanteID), *danteDevice); }

        static constexpr juce::uint64 kDanteID = 955001;
        DanteCardRecorder* danteDevice = nullptr;
    };
}

TEST_F (CardDeviceDanteTest, PushSendsChangedLabelsAndSubscriptionsAndClearsTheRest)
{
    dante();
    auto& rack = mappedRack();
    auto outputs = KCardDeviceTest::networkAudioPoints (rack, false);
    auto inputs = KCardDeviceTest::networkAudioPoints (rack, true);

    // Output 1 keeps the device's label; input 0 has the device's name.
    outputs[0]->KsetPointLabel ("Vocals");
    // Matches the label the recorder already reports for transmit channel 1, so no "label 1"
    // request is expected below.
    outputs[1]->KsetPointLabel ("Keys");
    inputs[0]->KsetPointLabel ("Mic A");

    // Input 1 receives from an output of a second device on the same project.
    auto& source = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
    ASSERT_TRUE (source.KsetDanteOptionCard (KCardDeviceTest::kDanteCard));
    source.KsetName ("Stage Box");
    project.KaddChild (&source); // the project owns it from here
    devices.back().release();
    project.KaddChild (&rack);
    // The rack was made just before the source, so it sits in the second to last slot. Releasing
    // the last element above emptied it without shrinking the container, so this index still
    // holds.
    devices[devices.size() - 2].release();
    rack.KsetName ("Rack");
    auto sourceOutputs = KCardDeviceTest::networkAudioPoints (source, false);
    ASSERT_FALSE (sourceOutputs.isEmpty());
    sourceOutputs[0]->KsetPointLabel ("Drums");
    ASSERT_NE (nullptr, KTest::KconnectPoints (source, sourceOutputs[0]->KgetPointInfo().number, rack, inputs[1]->KgetPointInfo().number));

    juce::Array<KPhysicalDevice*> monitored;
    juce::String message;
    EXPECT_TRUE (rack.KpushDeviceFiles (monitored, true, false, message));

    juce::String peerDevice, peerChannel;
    // The peer device name is read from the input rather than spelled out, so the expected list
    // below follows whatever name the connection yields.
    dynamic_cast<KSystemNetworkAudioIO*> (inputs[1])->KgetPeerDanteNames (peerDevice, peerChannel);
    EXPECT_EQ ("Drums", peerChannel);
    // Transmit labels come first, then the receive side channel by channel. Output 0 changes from
    // empty to "Vocals", and channel 2, beyond the rack's two outputs, gets an empty label. Input
    // 0 already matches "Mic A" and has no connection, so it is only unsubscribed; input 1 is
    // renamed from "Rx2" and then subscribed; channel 2 is only unsubscribed.
    EXPECT_EQ ((juce::StringArray { "label 0 Vocals", "label 2 ", "unsubscribe 0", "name 1 " + inputs[1]->KgetDisplayLabel(),
                                    "subscribe 1 " + peerDevice + "@Drums", "unsubscribe 2" }),
               dante().calls);
    EXPECT_TRUE (monitored.isEmpty());
    EXPECT_TRUE (message.isEmpty());
}

TEST_F (CardDeviceDanteTest, PushDoesNothingWhenSkippedOrWithoutDante)
{
    dante();
    auto& rack = mappedRack();

    juce::Array<KPhysicalDevice*> monitored;
    juce::String message;
    // With the third argument true the push still reports success but sends nothing.
    EXPECT_TRUE (rack.KpushDeviceFiles (monitored, true, true, message));
    EXPECT_TRUE (dante().calls.isEmpty());

    // A device without a Dante interface is left alone, and so is an unmapped one.
    addDevice (77);
    EXPECT_TRUE (rack.KmapPhysicalDevice (77));
    EXPECT_TRUE (rack.KpushDeviceFiles (monitored, true, false, message));
    EXPECT_TRUE (rack.KunmapPhysicalDevice());
    EXPECT_TRUE (rack.KpushDeviceFiles (monitored, true, false, message));
    // The recorder stays registered throughout, so an empty log shows that a push reaches only the
    // mapped device.
    EXPECT_TRUE (dante().calls.isEmpty());
}

TEST_F (CardDeviceDanteTest, TransmitChannelsAreSwitchedByTheirOrdinal)
{
    dante();
    auto& rack = mappedRack();
    juce::int32 code = 0;
    juce::String message;

    EXPECT_TRUE (rack.KsetDanteChannelsOn (code, message));
    EXPECT_TRUE (rack.KsetDanteChannelsOff (code, message));
    // Each call walks the rack's two outputs in order, 0 then 1. The recorder's third transmit
    // channel is never switched.
    EXPECT_EQ ((juce::StringArray { "switch 0 1", "switch 1 1", "switch 0 0", "switch 1 0" }), dante().calls);
}

TEST_F (CardDeviceDanteTest, NamesComeFromTheMappedDeviceWithinItsCounts)
{
    // With one receive channel, input 1 of the rack falls outside the device's range.
    dante().receiveCount = 1;
    auto& rack = mappedRack();
    auto outputs = KCardDeviceTest::networkAudioPoints (rack, false);
    auto inputs = KCardDeviceTest::networkAudioPoints (rack, true);
    inputs[1]->KsetPointLabel ("Kept");

    // A channel count is never -1, so this start value shows whether the call wrote a result.
    juce::int32 receive = -1, transmit = -1;
    rack.KupdateDanteIONamesFromPhysicalDevice (receive, transmit);

    EXPECT_EQ (1, receive);
    // This is the device's own transmit count, not the two outputs the rack has.
    EXPECT_EQ (3, transmit);
    EXPECT_EQ ("Mic A", inputs[0]->KgetPointLabel());
    EXPECT_EQ ("Kept", inputs[1]->KgetPointLabel()); // beyond the device's receive channels
    EXPECT_EQ ("Tx1", outputs[0]->KgetPointLabel()); // no label: the channel name
    // A device label wins over the channel name, which would have been "Tx2".
    EXPECT_EQ ("Keys", outputs[1]->KgetPointLabel());

    addDevice (77);
    ASSERT_TRUE (rack.KmapPhysicalDevice (77));
    receive = transmit = -1;
    rack.KupdateDanteIONamesFromPhysicalDevice (receive, transmit);
    EXPECT_EQ (-1, receive);
    EXPECT_TRUE (log.Kcontains ("KPembraBaseDevice::KupdateDanteIONamesFromPhysicalDevice: NON Dante device called. Ignored"));
}

// The label rule of the Dante outputs runs when the user edits a label in the inspector.
TEST_F (CardDeviceDanteTest, DanteOutputLabelsMustBeSetAndUnique)
{
    auto& rack = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
    ASSERT_TRUE (rack.KsetDanteOptionCard (KCardDeviceTest::kDanteCard));
    ASSERT_TRUE (rack.KsetCardPropertyData (KCardConnectivityComponent::kDanteCountProperty, 2));
    auto outputs = KCardDeviceTest::networkAudioPoints (rack, false);
    auto inputs = KCardDeviceTest::networkAudioPoints (rack, true);
    ASSERT_EQ (2, outputs.size());
    // Labels are edited through KsetPropertyData here, because that is the path whose return value
    // tells whether the edit was accepted.
    constexpr int labelProperty = 73;

    struct Case
    {
        const char* name;
        KIO* point;
        juce::String label;
        bool accepted;
        juce::String message;
    };

    // The cases share the same points and depend on their order: "Vocals" set on output 0 by the
    // first case is what the fourth collides with. The base label of output 1 is read while the
    // table is built, before any edit.
    const Case cases[] = {
        { "unique", outputs[0], "Vocals", true, {} },
        { "empty", outputs[1], "", false, "Dante Output label cannot be empty. Please retry." },
        { "blank", outputs[1], "  ", false, "Dante Output label cannot be empty. Please retry." },
        { "shown by another output", outputs[1], "Vocals", false, "Detected duplicate label name for Dante output channels :Vocals" },
        { "base label of another output", outputs[0], outputs[1]->KgetBaseLabel(), false,
          "Detected duplicate label name for Dante output channels :" + outputs[1]->KgetBaseLabel() },
        { "its own label again", outputs[0], "Vocals", true, {} },
        { "an input may repeat it", inputs[0], "Vocals", true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Requests pile up over the cases, so each one is measured against the count at its start.
        const auto asked = answerer.KgetRequests().size();
        const auto before = c.point->KgetPointLabel();

        EXPECT_EQ (c.accepted, c.point->KsetPropertyData (labelProperty, c.label));
        // A rejected edit must leave the previous label in place.
        EXPECT_EQ (c.accepted ? c.label : before, c.point->KgetPointLabel());
        if (c.accepted)
        {
            EXPECT_EQ (asked, answerer.KgetRequests().size());
        }
        else
        {
            // ASSERT stops the test before back() is read if no new request arrived.
            ASSERT_EQ (asked + 1, answerer.KgetRequests().size());
            EXPECT_TRUE (answerer.KgetRequests().back().message.contains (c.message)) << answerer.KgetRequests().back().message;
        }
    }
}
