/*
 * Calls the service singleton with a device record and compares, byte for byte, what the simulated
 * device received over its command connection or as a broadcast. Each test creates a recorder
 * first, which gives the service its network and clients, and then takes a record that points at
 * the simulator. Tests of the fallback make the device refuse commands and listen for broadcasts
 * before they call. Listeners are created after the recorder, so they are unregistered before the
 * service is put back as it was.
 */
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "net/KTCPPembraClient.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "services/tests/KPembraListenerRecorders.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The command calls of the Pembra service: the frames they send to a simulated device, and
// the broadcasts by MAC address that follow when the device's command connection fails.

namespace
{
    // Built with a count, because a string made from the literal "\0" would be empty.
    const std::string callsNul (1, '\0');

    /** A text segment as sent: target, colon, value and its zero byte. */
    std::string callsText (const std::string& target, const std::string& value) { return target + ":" + value + callsNul; }

    // Keep-alives are left out because they come from the connection and not from the call under
    // test. The frames stay std::string so that the zero bytes in text segments take part in the
    // comparison.
    std::vector<std::string> callsFramesOf (const KTest::KPembraDeviceSimulator& device)
    {
        std::vector<std::string> frames;
        for (const auto& request : device.KgetRequests())
            if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) != "KeepAlive")
                frames.push_back (request);
        return frames;
    }

    // A file that cannot be read gives an empty block, which then fails the comparison in the
    // test.
    juce::MemoryBlock callsGolden (const char* name)
    {
        juce::MemoryBlock bytes;
        juce::File (KSERVICES_GOLDEN_FOLDER).getChildFile (name).loadFileAsData (bytes);
        return bytes;
    }

    // Appears in the expected broadcasts as 00-1D-C1-0A-0B-0C, in the same byte order.
    constexpr KMACBytes callsDeviceMAC { 0x00, 0x1D, 0xC1, 0x0A, 0x0B, 0x0C };
}

TEST (PembraCommandCalls, EachCallSendsItsFrame)
{
    auto& service = KPembraService::KgetInstance();
    struct Case { const char* what; std::function<bool (KDeviceID*)> call; std::string frame; };
    // Set carries its numbers without a zero byte, while Run and SetStr end each value with one. A
    // command without segments is still the word, a space and CR, which is also what an empty
    // preset list sends. 4294967295 is the largest 32-bit unsigned size, and the bytes 0A FF go
    // out as the text "0a ff".
    const Case cases[] = {
        { "run", [&] (KDeviceID* d) { return service.KsendRunCommand (d); }, "\x1bRun " + callsText ("/Dev/NetlistRun", "1") + "\r" },
        { "netlist init", [&] (KDeviceID* d) { return service.KsendNetlistInitCommand (d); },
          "\x1bRun " + callsText ("/Dev/NetlistInit", "1") + "\r" },
        { "presets 3 and 17", [&] (KDeviceID* d) { return service.KremoveDevicePreset (d, { 3, 17 }); },
          callsGolden ("SetPresetDelete3And17.frame").toString().toStdString() },
        { "no presets", [&] (KDeviceID* d) { return service.KremoveDevicePreset (d, {}); }, "\x1bSet \r" },
        { "highest preset number", [&] (KDeviceID* d) { return service.KremoveDevicePreset (d, { 65535 }); },
          "\x1bSet /Dev/PresetDelete:65535\r" },
        { "project and image hashes", [&] (KDeviceID* d) { return service.KsendDeviceMultiSegmentCommand (d, "P1", "aa", 4294967295u, "bb", 0); },
          "\x1bSetStr " + callsText ("/Dev/ProjectID", "P1") + ";" + callsText ("/Dev/Netlist/Hash", "aa") + ";"
              + callsText ("/Dev/Netlist/Size", "4294967295") + ";" + callsText ("/Dev/Schematic/Hash", "bb") + ";"
              + callsText ("/Dev/Schematic/Size", "0") + "\r" },
        { "upgrade type 8", [&] (KDeviceID* d) { return service.KsendDeviceFirmwareUpgradeSetRequest (d, 8); },
          "\x1bSetStr " + callsText ("/Dev/FirmwareRun", "8") + "\r" },
        { "upgrade type 0", [&] (KDeviceID* d) { return service.KsendDeviceFirmwareUpgradeSetRequest (d, 0); },
          "\x1bSetStr " + callsText ("/Dev/FirmwareRun", "0") + "\r" },
        { "upgrade run", [&] (KDeviceID* d) { return service.KsendDeviceFirmwareUpgradeRunRequest (d); },
          "\x1bRun " + callsText ("/Dev/FirmwareRun", "/root/tmp/Firmware.zip") + "\r" },
        { "name", [&] (KDeviceID* d) { return service.KsendDeviceNameChangeRequest (d, "Hall 2"); },
          "\x1bSetStr " + callsText ("/Dev/Name", "Hall 2") + "\r" },
        { "bytes as hex", [&] (KDeviceID* d) { return service.KsendSetStringCommand (d, "/Dev/Password", juce::MemoryBlock ("\x0a\xff", 2)); },
          "\x1bSetStr " + callsText ("/Dev/Password", "0a ff") + "\r" },
        { "reset", [&] (KDeviceID* d) { return service.KsendRemoteResetRequest (d); }, "\x1bReset \r" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new recorder for each case starts with an empty request list, so the comparison below
        // can demand exactly one frame.
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        EXPECT_TRUE (c.call (record.get()));
        // The simulator receives on its own side of the connection, so the frame is waited for and
        // not assumed to be there once the call returns.
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return ! callsFramesOf (device.Kdevice()).empty(); }));
        EXPECT_EQ ((std::vector<std::string> { c.frame }), callsFramesOf (device.Kdevice()));
    }
}

TEST (PembraCommandCalls, UpgradeTypesAboveEightSendNothing)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    // The accepted types run from 0 to 8, both of which are sent in the test above; -1 shows that
    // negative numbers are refused too.
    for (int type : { 9, 255, -1 })
    {
        SCOPED_TRACE (type);
        KTest::KLogCapture log (1);
        EXPECT_FALSE (KPembraService::KgetInstance().KsendDeviceFirmwareUpgradeSetRequest (record.get(), type));
        EXPECT_TRUE (log.Kcontains ("KPembraService->KsendDeviceFirmwareUpgradeSetRequest: Error invalid Pembra FW upgrade type"));
    }
    // Asked once after the loop, so it covers all three types: the device must see no request
    // during the wait.
    EXPECT_FALSE (device.Kdevice().KwaitForRequests (1, 100));
}

TEST (PembraCommandCalls, NetworkSetupUploadsTheBlockOrBroadcastsOnce)
{
    const KIPv4Bytes ip { 192, 168, 1, 20 }, gateway { 192, 168, 1, 1 }, mask { 255, 255, 255, 0 }, dns { 8, 8, 4, 4 };
    struct Case { const char* what; bool reachable; bool dhcp; };
    const Case cases[] = {
        { "reachable, DHCP on", true, true },
        { "reachable, DHCP off", true, false },
        { "unreachable, DHCP on", false, true },
        { "unreachable, DHCP off", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        // KmakeRecord sets no MAC, and the broadcast names its target by MAC alone.
        record->KsetMAC (callsDeviceMAC);
        auto& sim = device.Kdevice();
        // Listening has to start before the call, as a broadcast that nobody listens for is lost.
        // The port is read from the service's current context, so both sides use the same one.
        ASSERT_TRUE (sim.KlistenForBroadcasts (KPembraService::KgetInstance().KgetNetworkContext().settings.textProtocolDiscoveryPort));
        sim.KsetRefuseCommands (! c.reachable);

        EXPECT_TRUE (KPembraService::KgetInstance().KsendDeviceEthernetSetupRequest (record.get(), ip, gateway, mask, c.dhcp, dns));

        if (c.reachable)
        {
            const auto frames = callsFramesOf (sim);
            ASSERT_EQ (1u, frames.size());
            const std::string prefix = "\x1bUpload /Sys/NetworkConfig:";
            ASSERT_EQ (0u, frames[0].find (prefix));
            std::string block;
            // The stuffed bytes lie between the prefix and the final CR, hence the 1 taken off the
            // length.
            ASSERT_TRUE (KTest::KPembraDeviceSimulator::KunstuffBinary (frames[0].substr (prefix.size(), frames[0].size() - prefix.size() - 1), block));
            // The block has 17 bytes: address at 0 to 3, gateway at 4 to 7, mask at 8 to 11, the
            // DHCP flag at 12 and DNS at 13 to 16. The brace list keeps the zero bytes.
            const std::string expected { (char) 192, (char) 168, 1, 20, (char) 192, (char) 168, 1, 1, (char) 255, (char) 255, (char) 255, 0,
                                         (char) (c.dhcp ? 1 : 0), 8, 8, 4, 4 };
            EXPECT_EQ (testing::PrintToString (expected), testing::PrintToString (block));
            // A device that took the upload must not be configured a second time by broadcast.
            EXPECT_TRUE (sim.KreceiveBroadcast (100).empty());
            continue;
        }

        const auto broadcast = sim.KreceiveBroadcast();
        // The broadcast carries the same settings in the same order as the binary block, but as
        // text: dotted addresses, and "1" or "0" for DHCP.
        EXPECT_EQ ("\x1bSetEthernet " + callsText ("/Int/SrcMac", "") + ";" + callsText ("/Int/DestMac", "00-1D-C1-0A-0B-0C") + ";"
                       + callsText ("/Sys/Ip", "192.168.1.20") + ";" + callsText ("/Sys/Gateway", "192.168.1.1") + ";"
                       + callsText ("/Sys/Subnet", "255.255.255.0") + ";" + callsText ("/Sys/Dhcp", c.dhcp ? "1" : "0") + ";"
                       + callsText ("/Sys/DNSIp", "8.8.4.4") + "\r",
                   broadcast);
        EXPECT_TRUE (sim.KreceiveBroadcast (200).empty()) << "exactly one broadcast";
    }
}

TEST (PembraCommandCalls, ResetFallsBackToABroadcastByMAC)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    record->KsetMAC (callsDeviceMAC);
    auto& sim = device.Kdevice();
    ASSERT_TRUE (sim.KlistenForBroadcasts (KPembraService::KgetInstance().KgetNetworkContext().settings.textProtocolDiscoveryPort));
    // Refusing makes the call fail on the command connection first, which is what leads to the
    // broadcast.
    sim.KsetRefuseCommands (true);

    KTest::KLogCapture log (1);
    // The call still reports success, since the broadcast went out; only the log tells of the
    // failed connection. A single error line means the command was not tried repeatedly.
    EXPECT_TRUE (KPembraService::KgetInstance().KsendRemoteResetRequest (record.get()));
    EXPECT_EQ (1, log.KcountLines ("KPembraService->KsendSimpleTCPStringCommand: Error sending message"));
    // Sent directly, Reset has no segments; as a broadcast it needs the MAC to single out one
    // device.
    EXPECT_EQ ("\x1bReset " + callsText ("/Int/SrcMac", "") + ";" + callsText ("/Int/DestMac", "00-1D-C1-0A-0B-0C") + "\r", sim.KreceiveBroadcast());
    EXPECT_TRUE (sim.KreceiveBroadcast (200).empty());
}

TEST (PembraCommandCalls, RecordReadingCallsRefuseOtherFamiliesSilently)
{
    KTest::KPembraCommandRecorder device;
    KDeviceID otherFamily;
    // The same ID as the recorder's default device, so the record can be refused only for its type
    // and not for an unknown ID.
    otherFamily.KsetDeviceID (0x001122334455ull);
    auto& service = KPembraService::KgetInstance();

    struct Case { const char* what; std::function<bool (KDeviceID*)> call; };
    const Case cases[] = {
        { "device information", [&] (KDeviceID* d) { return service.KsendDeviceInfoRequest (d); } },
        { "open update connection", [&] (KDeviceID* d) { return service.KopenDeviceUpdateConnection (d); } },
        { "release connections", [&] (KDeviceID* d) { return service.KreleaseDeviceConnections (d, true); } },
    };

    for (const auto& c : cases)
        for (auto* record : { (KDeviceID*) nullptr, &otherFamily })
        {
            SCOPED_TRACE (c.what);
            KTest::KLogCapture log (1);
            EXPECT_FALSE (c.call (record));
            // Refusing a null or foreign record is an ordinary outcome here, so not even a warning
            // may be logged.
            EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
        }
    // Checks both ports: no command request came in, and no update connection was opened.
    EXPECT_FALSE (device.Kdevice().KwaitForRequests (1, 100));
    EXPECT_EQ (0, device.Kdevice().KgetUpdateConnectionCount());
}

TEST (PembraCommandCalls, DeviceInformationReachesTheListeners)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    // Registering stops and restarts the clients that the recorder has just started, so this must
    // come before any request whose connection should last.
    KTest::KPembraProgressRecorder listener;
    auto& service = KPembraService::KgetInstance();

    // The request frame is the one the service builds when it starts with the console's record.
    KPembraDeviceID console;
    console.KsetMAC ({ 0x00, 0x1D, 0xC1, 0x99, 0x99, 0x99 });
    juce::Array<int> failedPorts;
    ASSERT_TRUE (service.KstartUDPServer (&console, failedPorts));
    // Stops the server on every way out, including a failed ASSERT, which returns from the test at
    // once. Declared after console, it is destroyed first, so the server stops while the record it
    // was given still exists.
    struct UDPServerStop { ~UDPServerStop() { KPembraService::KgetInstance().KstopUDPServer(); } } stopAtEnd;

    EXPECT_TRUE (service.KsendDeviceInfoRequest (record.get()));
    // Read without waiting: the listener must have been told by the time the call returns.
    EXPECT_EQ ((std::vector<juce::uint64> { record->KgetDeviceID() }), listener.KinfoDevices());
    const auto frames = callsFramesOf (device.Kdevice());
    ASSERT_EQ (1u, frames.size());
    // Just the length and the command word are compared with the service's prepared request, not
    // each byte.
    EXPECT_EQ (service.KgetDeviceInfoRequestMessage().KgetMessageLength(), (int) frames[0].size());
    EXPECT_EQ ("DevInfo", KTest::KPembraDeviceSimulator::KcommandWordOf (frames[0]));

    // A device that answers "Error" or drops the connection told nothing.
    const std::pair<const char*, std::function<void()>> failures[] = {
        { "answered \"Error\"", [&] { device.Kdevice().KqueueDeviceInfoAnswers ({ KTest::KPembraDeviceSimulator::KbuildFrame ("Error", { { "/Int/Error", "2" } }, false) }); } },
        { "no connection", [&] { device.Kdevice().KsetRefuseCommands (true); } },
    };
    // The order matters: the queued "Error" answer needs a working connection, while the refusal
    // stays switched on and so has to come last.
    for (const auto& failure : failures)
    {
        SCOPED_TRACE (failure.first);
        KTest::KLogCapture log (1);
        failure.second();
        EXPECT_FALSE (service.KsendDeviceInfoRequest (record.get()));
        EXPECT_TRUE (log.Kcontains ("KPembraService::KsendDeviceInfoRequest: Error getting device info from device"));
        // The list still holds the one entry from the successful request above, so neither failure
        // reached the listener.
        EXPECT_EQ ((std::vector<juce::uint64> { record->KgetDeviceID() }), listener.KinfoDevices()) << "nothing more told";
    }
}

TEST (PembraCommandCalls, ReleaseLeavesTheCommandConnectionUnlessAsked)
{
    for (bool releaseCommand : { false, true })
    {
        SCOPED_TRACE (releaseCommand ? "with the command connection" : "update connection only");
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        auto& service = KPembraService::KgetInstance();
        // The log and its mutex are declared before the subscriber, which keeps references to both
        // and must be gone before they are.
        std::vector<KTest::KPembraHeardValue> heard;
        std::mutex heardMutex;
        // Registered before the update connection opens, because the listener supplies the target
        // list that the device is then asked to subscribe.
        KTest::KPembraValueRecorder subscriber (1, heard, heardMutex, { "/DSP/a1" });

        ASSERT_TRUE (service.KopenDeviceUpdateConnection (record.get()));
        // Any command would do: it opens the command connection, so that there is one to keep or
        // to release.
        ASSERT_TRUE (service.KsendRunCommand (record.get()));
        // Without this wait the check for an empty list after the release could pass before the
        // subscription had even arrived.
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return device.Kdevice().KgetSubscriptions() == std::vector<std::string> { "/DSP/a1" }; }));

        EXPECT_TRUE (service.KreleaseDeviceConnections (record.get(), releaseCommand));
        EXPECT_TRUE (KTest::KwaitUntil ([&] { return device.Kdevice().KgetSubscriptions().empty(); })) << "unsubscribed all";

        const auto id = record->KgetDeviceID();
        const auto& ip = record->KgetIPText();
        bool created = false;
        // With both flags false the lookup is expected to give null for a released connection and
        // not to open a new one, which would hide the release.
        auto* update = service.KgetUpdateClient()->kgetConnection (id, ip, (int) record->KgetUpdatePort(), false, false, created);
        EXPECT_EQ (nullptr, update) << "released";
        auto* command = service.KgetCommandClient()->kgetConnection (id, ip, (int) record->KgetControlPort(), false, false, created);
        // Checks both directions: null when the release was asked for, and a live connection when
        // it was not.
        EXPECT_EQ (releaseCommand, command == nullptr);
        // A connection obtained from the client is handed back before the recorder stops the
        // clients at the end of the round.
        if (command != nullptr)
            service.KgetCommandClient()->kreturnConnection (command);
    }
}
