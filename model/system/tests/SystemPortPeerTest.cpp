/*
 * Checks what a system port or cable reports about the device at its source: Dante device and
 * channel names for network audio, a device ID and channel number for network logic and control.
 * The fixture sets up the racks, and the peer tests link them through the world, or through a
 * hand-built cable when the kinds must not match. The source port, the input it feeds and the
 * cable between them are asked for the same facts and have to agree. Result variables start with
 * junk, so an empty or zero answer counts only if the getter wrote it.
 */
#include "model/system/tests/KSystemTestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    namespace in = KSystemTest::kRackInputs;
    namespace out = KSystemTest::kRackOutputs;

    /** Two racks mapped to discovered devices with Dante names, one unmapped rack and a plain
        box of the same layout, all in one project. */
    class SystemPortPeerTest : public ::testing::Test
    {
    protected:
        // Only stage and foh get a physical device and a mapped ID. The spare rack is a project
        // device with neither, and the box is no project device at all, which gives the tests two
        // different ways of having no answer.
        SystemPortPeerTest()
        {
            stage = world.addDevice (&stagePhysical, "Stage");
            foh = world.addDevice (&fohPhysical, "FOH");
            spare = world.addDevice (nullptr, "Spare");
            box = world.addBox (KSystemTest::kRack, "Box");
            // Wider than 32 bits, so a getter that cut the ID short would return 0x55667788 and
            // fail the device channel cases.
            stage->KsetMappedDeviceID (0x1122334455667788ull);
            foh->KsetMappedDeviceID (0x99);
        }

        // The cast checks the port's kind as well as its presence: a port of another kind gives
        // null and fails here with its index. The check is EXPECT_NE because the fatal ASSERT_
        // macros only compile in functions that return void.
        template <typename Port>
        static Port& input (KConnectivityComponent& component, int index)
        {
            auto* point = dynamic_cast<Port*> (component.KgetInputPoint (index));
            EXPECT_NE (nullptr, point) << index;
            return *point;
        }

        // Outputs are looked up separately from inputs, so the out constants belong with this
        // helper and the in constants with the one above.
        template <typename Port>
        static Port& output (KConnectivityComponent& component, int index)
        {
            auto* point = dynamic_cast<Port*> (component.KgetOutputPoint (index));
            EXPECT_NE (nullptr, point) << index;
            return *point;
        }

        /** A cable of the given kind from an output to an input, whatever kind the output
            port would make, as a project file can hold one. */
        KSystemLink* foreignCable (KConnectivityComponent& source, int output, KConnectivityComponent& destination, int input,
                                   int cableObjectID)
        {
            auto* point = source.KgetOutputPoint (output);
            // The object ID alone picks the cable class: 290002 gives a network audio cable even
            // when the output is an RS-485 port.
            auto cable = KSystemTest::make<KSystemLink> (cableObjectID, point);
            if (point == nullptr || cable == nullptr)
                return nullptr;

            // The ends are passed as component IDs and port indexes, not as pointers, so both
            // components must already have their IDs in the project.
            EXPECT_TRUE (cable->KinitializeNewLink (0, source.KBaseObject::KgetComponentID(), output,
                                                    destination.KBaseObject::KgetComponentID(), input));
            EXPECT_TRUE (point->KaddOutputLink (cable.get()));
            // The port holds the cable from here on, so the unique_ptr has to let go, or it would
            // delete a cable the port still lists. Callers only look at the returned pointer.
            return cable.release();
        }

        // The discovered devices outlive the project that maps its devices to them.
        KSystemTest::DanteNamedDevice stagePhysical { "STAGE-RACK" };
        KSystemTest::DanteNamedDevice fohPhysical { "FOH-RACK" };
        // Declared after the physical devices because members are destroyed in reverse order,
        // which takes the world down first.
        KSystemTest::World world;
        KSystemTest::Device* stage = nullptr;
        KSystemTest::Device* foh = nullptr;
        KSystemTest::Device* spare = nullptr;
        KSystemComponent* box = nullptr;
    };

    juce::StringArray namesOf (const KSystemNetworkAudioIO& port, bool peer)
    {
        // No port has this name, so a getter that returns without writing shows up where an empty
        // string is expected.
        juce::String device ("stale"), channel ("stale");
        if (peer)
            port.KgetPeerDanteNames (device, channel);
        else
            port.KgetDanteNames (device, channel);
        return { device, channel };
    }
}

TEST_F (SystemPortPeerTest, DanteNamesComeFromTheMappedDeviceAndTheLabel)
{
    ASSERT_TRUE (stage != nullptr && spare != nullptr && box != nullptr);
    auto& tx = output<KSystemNetworkAudioIO> (*stage, out::tx1);
    EXPECT_EQ (juce::StringArray ({ "STAGE-RACK", "Tx 1" }), namesOf (tx, false));

    // The channel name follows the label as soon as it changes, while the device name stays that
    // of the mapped device.
    tx.KsetPointLabel ("Vocals");
    EXPECT_EQ (juce::StringArray ({ "STAGE-RACK", "Vocals" }), namesOf (tx, false));

    // Not mapped: no device name; not on a project device: nothing at all.
    EXPECT_EQ (juce::StringArray ({ "", "Tx 2" }), namesOf (output<KSystemNetworkAudioIO> (*spare, out::tx2), false));
    EXPECT_EQ (juce::StringArray ({ "", "" }), namesOf (output<KSystemNetworkAudioIO> (*box, out::tx1), false));
}

TEST_F (SystemPortPeerTest, PeerDanteNamesNeedANetworkAudioCableFromANetworkAudioPort)
{
    ASSERT_TRUE (stage != nullptr && foh != nullptr);
    // The cast also proves that connecting two network audio ports makes a network audio cable.
    auto* cable = dynamic_cast<KSystemNetworkAudioLink*> (world.connect (*stage, out::tx2, *foh, in::rx1));
    ASSERT_NE (nullptr, cable);

    auto& rx1 = input<KSystemNetworkAudioIO> (*foh, in::rx1);
    EXPECT_EQ (juce::StringArray ({ "STAGE-RACK", "Tx 2" }), namesOf (rx1, true));

    juce::String device, channel;
    // The cable gives the same pair as the input it feeds, without going through the input.
    cable->KgetSourceDanteNames (device, channel);
    EXPECT_EQ (juce::StringArray ({ "STAGE-RACK", "Tx 2" }), juce::StringArray (std::initializer_list<juce::String> { device, channel }));

    // An output has no peer, an unfed input neither.
    EXPECT_EQ (juce::StringArray ({ "", "" }), namesOf (output<KSystemNetworkAudioIO> (*stage, out::tx2), true));
    EXPECT_EQ (juce::StringArray ({ "", "" }), namesOf (input<KSystemNetworkAudioIO> (*foh, in::rx2), true));

    // A cable of another kind, and a network audio cable from a port of another kind.
    ASSERT_NE (nullptr, foreignCable (*stage, out::audio, *foh, in::rx2, 290004));
    EXPECT_EQ (juce::StringArray ({ "", "" }), namesOf (input<KSystemNetworkAudioIO> (*foh, in::rx2), true));

    // Here the cable is of the right kind and the source is not: an RS-485 output has no Dante
    // names to give, so both the input and the cable must answer with empty strings.
    auto* misfed = dynamic_cast<KSystemNetworkAudioLink*> (foreignCable (*stage, out::rs485, *spare, in::rx1, 290002));
    ASSERT_NE (nullptr, misfed);
    EXPECT_EQ (juce::StringArray ({ "", "" }), namesOf (input<KSystemNetworkAudioIO> (*spare, in::rx1), true));
    device = channel = "stale";
    misfed->KgetSourceDanteNames (device, channel);
    EXPECT_EQ (juce::StringArray ({ "", "" }), juce::StringArray (std::initializer_list<juce::String> { device, channel }));
}

TEST_F (SystemPortPeerTest, DeviceChannelsOfNetworkLogicAndControlPorts)
{
    ASSERT_TRUE (stage != nullptr && foh != nullptr && box != nullptr);
    auto& logicOut = output<KSystemNetworkLogicIO> (*stage, out::netLogic);
    auto& controlOut = output<KSystemNetworkControlIO> (*stage, out::netControl);
    // A fresh port has type index 0. The index is what the getters report as the channel, so logic
    // gets 5 and control 2 to keep the two apart in the table.
    EXPECT_EQ (0, logicOut.KgetTypeIndex());
    logicOut.KsetTypeIndex (5);
    controlOut.KsetTypeIndex (2);

    auto* logicCable = dynamic_cast<KSystemNetworkLogicLink*> (world.connect (*stage, out::netLogic, *foh, in::netLogic));
    auto* controlCable = dynamic_cast<KSystemNetworkControlLink*> (world.connect (*stage, out::netControl, *foh, in::netControl));
    ASSERT_TRUE (logicCable != nullptr && controlCable != nullptr);

    struct Case
    {
        const char* what;
        // Wrapping each getter in a function lets ports and cables, which share no common call
        // here, run through one loop.
        std::function<void (juce::uint64&, juce::int32&)> ask;
        juce::uint64 deviceID;
        juce::int32 channel;
    };

    auto& logicIn = input<KSystemNetworkLogicIO> (*foh, in::netLogic);
    auto& controlIn = input<KSystemNetworkControlIO> (*foh, in::netControl);
    auto& boxLogic = output<KSystemNetworkLogicIO> (*box, out::netLogic);
    // With the type index at 4, the zero channel expected for the box shows that a port outside a
    // device gives no channel even when it has one set.
    boxLogic.KsetTypeIndex (4);

    const Case cases[] = {
        { "logic source", [&] (auto& d, auto& c) { logicOut.KgetDeviceChannel (d, c); }, 0x1122334455667788ull, 5 },
        { "control source", [&] (auto& d, auto& c) { controlOut.KgetDeviceChannel (d, c); }, 0x1122334455667788ull, 2 },
        { "logic peer", [&] (auto& d, auto& c) { logicIn.KgetPeerDeviceChannel (d, c); }, 0x1122334455667788ull, 5 },
        { "control peer", [&] (auto& d, auto& c) { controlIn.KgetPeerDeviceChannel (d, c); }, 0x1122334455667788ull, 2 },
        { "logic cable", [&] (auto& d, auto& c) { logicCable->KgetSourceDeviceChannel (d, c); }, 0x1122334455667788ull, 5 },
        { "control cable", [&] (auto& d, auto& c) { controlCable->KgetSourceDeviceChannel (d, c); }, 0x1122334455667788ull, 2 },
        { "input itself", [&] (auto& d, auto& c) { logicIn.KgetDeviceChannel (d, c); }, 0x99, 0 },
        { "output has no peer", [&] (auto& d, auto& c) { logicOut.KgetPeerDeviceChannel (d, c); }, 0, 0 },
        { "not on a device", [&] (auto& d, auto& c) { boxLogic.KgetDeviceChannel (d, c); }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Neither 0 nor any expected value, so the rows that expect zeros fail if the getter
        // leaves its arguments alone.
        juce::uint64 deviceID = 77;
        juce::int32 channel = 77;
        c.ask (deviceID, channel);
        EXPECT_EQ (c.deviceID, deviceID);
        EXPECT_EQ (c.channel, channel);
    }

    // A control cable into a logic input, and a logic cable from a control port, give none.
    ASSERT_NE (nullptr, foreignCable (*stage, out::netControl, *spare, in::netLogic, 290007));
    // This cable is asked directly, while the one into the spare rack is asked through its input,
    // so the source kind and the cable kind are each tested on their own.
    auto* misfed = dynamic_cast<KSystemNetworkLogicLink*> (foreignCable (*stage, out::netControl, *box, in::netLogic, 290003));
    ASSERT_NE (nullptr, misfed);

    juce::uint64 deviceID = 77;
    juce::int32 channel = 77;
    input<KSystemNetworkLogicIO> (*spare, in::netLogic).KgetPeerDeviceChannel (deviceID, channel);
    EXPECT_EQ (0u, deviceID);
    EXPECT_EQ (0, channel);

    deviceID = 77;
    channel = 77;
    misfed->KgetSourceDeviceChannel (deviceID, channel);
    EXPECT_EQ (0u, deviceID);
    EXPECT_EQ (0, channel);
}
