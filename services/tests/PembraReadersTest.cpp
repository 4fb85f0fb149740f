/*
 * Sets values or canned replies on a simulated device, calls readers and setters of the service,
 * and compares the outputs, the log and the request frames the simulator kept. Several readers
 * split their work in two: a Get request for numbers and flags, then a GetStr request for texts,
 * each answered by a frame of target:value segments. Outputs are cleared when a reader starts, so
 * a target without a usable answer ends as false, 0 or empty. A Pembra record made by the recorder
 * ties the service call to its simulator.
 */
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

// The information readers of the Pembra service against a simulated device's value table,
// and the setters of clock, time zone, time server and name server.

namespace
{
    // A one-character string built by length. A NUL written inside a literal would end the text at
    // that point when the literal is turned into a std::string, so expected frames are joined from
    // pieces around this constant.
    const std::string readersNul (1, '\0');

    // Gives the recorded requests in their order without the KeepAlive ones. Tests count these
    // frames and pick them by index, and a keep-alive sent in between would shift both.
    std::vector<std::string> readersFramesOf (const KTest::KPembraDeviceSimulator& device)
    {
        std::vector<std::string> frames;
        for (const auto& request : device.KgetRequests())
            if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) != "KeepAlive")
                frames.push_back (request);
        return frames;
    }

    /** What the USB reader gave. */
    struct ReadersUSB
    {
        // The outputs start at values a cleared output cannot have (true, "stale", -1), so a
        // reader that leaves one untouched is noticed.
        bool result = false;
        bool enabled = true;
        juce::String name = "stale";
        juce::int32 id = -1;
    };

    // Each call begins with a fresh ReadersUSB, so no value of an earlier read can pass for a
    // result of this one.
    ReadersUSB readersReadUSB (KDeviceID* record)
    {
        ReadersUSB usb;
        usb.result = KPembraService::KgetInstance().KreadDeviceUSBInfo (record, usb.enabled, usb.name, usb.id);
        return usb;
    }
}

// Gives each target its own value, so a value landing in the wrong output shows up. One simulator
// serves the four readers, and the frames it gathers are checked at the end by position: 0 and 1
// amplifier, 2 resources, 3 and 4 Bluetooth, 5 configuration.
TEST (PembraReaders, EachReaderAsksForItsTargetsAndFillsItsOutputs)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    auto& sim = device.Kdevice();
    auto& service = KPembraService::KgetInstance();

    const char* ampNumbers[] = { "InStatus", "Out1Status", "Out2Status", "Out3Status", "Out4Status", "Ch1Test", "Ch2Test", "Ch3Test",
                                 "Ch4Test", "TestTone", "TestVol", "StartTest" };
    const char* ampNames[] = { "MicName", "Ch1Name", "Ch2Name", "Ch3Name", "Ch4Name" };
    // Gives -5, 5, 15 and so on up to 105: distinct values, with a negative one to cover the sign.
    for (int i = 0; i < 12; ++i)
        sim.KsetValue (std::string ("/CPU/RELVA-AMP/") + ampNumbers[i], std::to_string (i * 10 - 5));
    for (int i = 0; i < 5; ++i)
        sim.KsetValue (std::string ("/CPU/RELVA-AMP/") + ampNames[i], "name " + std::to_string (i));

    std::array<juce::String, 5> names;
    std::array<juce::int32, 12> numbers {};
    ASSERT_TRUE (service.KreadDeviceAmpInfo (record.get(), names, numbers));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (i * 10 - 5, numbers[(size_t) i]) << ampNumbers[i];
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ ("name " + juce::String (i), names[(size_t) i]);

    // Listed in the order of the output array, which is not the order of the request.
    // "/CPU/PMDA/Used/2" is asked for second but belongs in resources[4], so it is set to 104 and
    // expected there.
    const char* resourceTargets[] = { "/CPU/Temperature", "/CPU/PMDA/Used/1", "/CPU/DMDA/Used/1", "/CPU/ExtMem/Used/1",
                                      "/CPU/PMDA/Used/2", "/CPU/DMDA/Used/2", "/CPU/ExtMem/Used/2", "/CPU/DspErr/Write" };
    for (int i = 0; i < 8; ++i)
        sim.KsetValue (resourceTargets[i], std::to_string (100 + i));
    std::array<juce::int32, 8> resources {};
    ASSERT_TRUE (service.KreadDeviceResourceInfo (record.get(), resources));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (100 + i, resources[(size_t) i]) << resourceTargets[i];

    for (const auto& [target, value] : std::vector<std::pair<std::string, std::string>> {
             { "/CPU/BT/Enable", "1" }, { "/CPU/BT/Pairing", "0" }, { "/CPU/BT/LED", "1" }, { "/CPU/BT/ConnectionMode", "3" },
             { "/CPU/BT/SupportedProfile", "7" }, { "/CPU/BT/PIN", "1" }, { "/CPU/BT/BroadcastName", "Bar" }, { "/CPU/BT/PinCode", "0000" },
             { "/Dev/ProjectID", "P-7" }, { "/Dev/Netlist/Hash", "aa" }, { "/Dev/Netlist/Size", "1234" }, { "/Dev/Schematic/Hash", "bb" },
             { "/Dev/Schematic/Size", "-2" } })
        sim.KsetValue (target, value);

    // Each flag starts as the opposite of what the device holds, so a reader that does not write
    // it fails the check.
    bool enabled = false, pairing = true, led = false, pin = false;
    juce::int32 mode = 0, profile = 0;
    juce::String broadcastName, pinCode;
    ASSERT_TRUE (service.KreadDeviceBluetoothInfo (record.get(), enabled, broadcastName, pairing, led, mode, profile, pin, pinCode));
    EXPECT_TRUE (enabled && led && pin && ! pairing);
    EXPECT_EQ (3, mode);
    EXPECT_EQ (7, profile);
    EXPECT_EQ ("Bar", broadcastName);
    // The code has to stay text: read as a number, "0000" would shrink to 0.
    EXPECT_EQ ("0000", pinCode);

    juce::String projectID, netlistHash, schematicHash;
    // The two sizes arrive as text in the same GetStr reply as the hashes and are converted to
    // numbers, sign included.
    juce::int32 netlistSize = 0, schematicSize = 0;
    ASSERT_TRUE (service.KreadDeviceConfigInfo (record.get(), projectID, netlistHash, netlistSize, schematicHash, schematicSize));
    EXPECT_EQ ("P-7", projectID);
    EXPECT_EQ ("aa", netlistHash);
    EXPECT_EQ (1234, netlistSize);
    EXPECT_EQ ("bb", schematicHash);
    EXPECT_EQ (-2, schematicSize);

    const auto frames = readersFramesOf (sim);
    // ASSERT rather than EXPECT, because the lines below index up to frames[5] and must not run on
    // a shorter list.
    ASSERT_EQ (6u, frames.size()) << "Get and GetStr for the amplifier and Bluetooth, one request for the others";
    EXPECT_EQ ("\x1bGet /CPU/PMDA/Used/1:0;/CPU/PMDA/Used/2:0;/CPU/DMDA/Used/1:0;/CPU/DMDA/Used/2:0;/CPU/ExtMem/Used/1:0;"
               "/CPU/ExtMem/Used/2:0;/CPU/Temperature:0;/CPU/DspErr/Write:0\r",
               frames[2]);
    // In a GetStr request the 0 after each target is followed by a NUL, before the semicolon as
    // well as before the closing CR. The Get request above has no NULs.
    EXPECT_EQ ("\x1bGetStr /CPU/BT/BroadcastName:0" + readersNul + ";/CPU/BT/PinCode:0" + readersNul + "\r", frames[4]);
    EXPECT_EQ ("GetStr", KTest::KPembraDeviceSimulator::KcommandWordOf (frames[5]));
}

// Fixes how reply text becomes a flag, a number or a string. A flag is true for exactly "1": "01",
// "true" and " 1" give false. A number skips leading blanks, takes a sign and stops at the first
// non-digit, so "12abc" gives 12, "  +42" gives 42 and "abc" gives 0. None of these inputs makes
// the read fail.
TEST (PembraReaders, ValuesConvertByTheirOutputsKind)
{
    struct Case { const char* what; const char* enable; const char* id; bool enabled; juce::int32 number; };
    const Case cases[] = {
        { "one", "1", "12abc", true, 12 },
        { "leading zero", "01", "-5", false, -5 },
        { "word", "true", "abc", false, 0 },
        { "empty data", "", "", false, 0 },
        { "blank and sign", " 1", "  +42", false, 42 },
    };

    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    // Device and record are shared by the cases; each one overwrites the three USB values before
    // reading.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        device.Kdevice().KsetValue ("/CPU/USB/Enable", c.enable);
        device.Kdevice().KsetValue ("/CPU/USB/ID", c.id);
        // A single byte 0xE9, which is not valid UTF-8 on its own. The reader must take it as
        // Latin-1, so the name is expected to hold the character whose UTF-8 form is C3 A9.
        device.Kdevice().KsetValue ("/CPU/USB/Name", "caf\xe9");
        const auto usb = readersReadUSB (record.get());
        EXPECT_TRUE (usb.result);
        EXPECT_EQ (c.enabled, usb.enabled);
        EXPECT_EQ (c.number, usb.id);
        EXPECT_EQ (juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")), usb.name);
    }
}

// Replaces the simulator's answers with fixed ones to show what the USB reader does when one of
// its two requests goes wrong. An Error reply ends the read with false, while an Ok reply that
// cannot be parsed counts as success without values.
TEST (PembraReaders, RepliesThatFailOrStopEarly)
{
    const std::string okName = "\x1bOk /CPU/USB/Name:N" + readersNul + "\r";
    struct Case
    {
        const char* what;
        std::string first;   // the reply to "Get"
        std::string second;  // the reply to "GetStr"
        bool result;
        // Frames expected without keep-alives. It also shows that a request answered with Error is
        // not sent again, although the log line speaks of a retry.
        int requests;
        bool enabled;
        juce::int32 id;
        const char* name;
        // Log line that must appear; nullptr means the log is not checked for that case.
        const char* line;
    };
    // The escape byte stands in a literal of its own before "Error" because E is a hex digit:
    // "\x1bE" would be read as one longer escape. "\x1bOk" needs no such split. In the case of the
    // segment without colon, the ID ahead of it is kept as 4, but the Enable:1 behind it is not
    // reached, so the flag stays false.
    const Case cases[] = {
        { "Error first: the second is never sent", "\x1b" "Error /Int/Error:2\r", okName, false, 1, false, 0, "",
          "KPembraService->KreadDeviceUSBInfo: Error writing TCP message to remote. Checking whether need to retry..." },
        { "Error second keeps the first's values", "\x1bOk /CPU/USB/Enable:1;/CPU/USB/ID:4\r", "\x1b" "Error /Int/Error:2\r", false, 2, true, 4,
          "", "KPembraService->KreadDeviceUSBInfo: Error writing TCP message to remote. Checking whether need to retry..." },
        { "unparsable Ok first: the second is still sent", "\x1bOk <12 /CPU/USB/ID:4\r", okName, true, 2, false, 0, "N", nullptr },
        { "unparsable Ok last: true with the earlier values", "\x1bOk /CPU/USB/ID:4\r", "\x1bOk <1 /CPU/USB/Name:N" + readersNul + "\r", true,
          2, false, 4, "", nullptr },
        { "missing target stays cleared", "\x1bOk /CPU/USB/ID:4\r", okName, true, 2, false, 4, "N", nullptr },
        { "foreign and unknown targets are passed over", "\x1bOk /CPU/USB/Name:9;/Dev/Name:9;/No/Such:9;/CPU/USB/ID:4\r", okName, true, 2,
          false, 4, "N", nullptr },
        { "a segment without colon stops the walk", "\x1bOk /CPU/USB/ID:4;/CPU/USB/Enable;/CPU/USB/Enable:1\r", okName, true, 2, false, 4,
          "N", nullptr },
        { "a target twice: the later wins", "\x1bOk /CPU/USB/ID:4;/CPU/USB/ID:5\r", okName, true, 2, false, 5, "N", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new simulator for each case keeps the frame count from including earlier cases, and
        // the filter, which refers to c, does not outlive the case it was set for.
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        // Picks the reply by command word: "Get" receives the first text, any other command the
        // second.
        device.Kdevice().KsetAnswerFilter ([&c] (const std::string& request, const std::string&)
                                           { return KTest::KPembraDeviceSimulator::KcommandWordOf (request) == "Get" ? c.first : c.second; });
        KTest::KLogCapture log (1);
        const auto usb = readersReadUSB (record.get());
        EXPECT_EQ (c.result, usb.result);
        EXPECT_EQ ((size_t) c.requests, readersFramesOf (device.Kdevice()).size());
        EXPECT_EQ (c.enabled, usb.enabled);
        EXPECT_EQ (c.id, usb.id);
        EXPECT_EQ (juce::String (c.name), usb.name);
        if (c.line != nullptr)
        {
            EXPECT_TRUE (log.Kcontains (c.line)) << log.KgetText();
        }
    }
}

TEST (PembraReaders, RepliesInAnyOrderWithTargetsLeftOutOrRepeated)
{
    // Targets are matched by what they name, not where they stand: a device that answers in
    // its own order, leaves a value out or repeats one must still fill each output from its
    // own target, a missing one cleared, a repeated one from its later copy.
    using Layout = KTest::KPembraDeviceSimulator::ReplySegments;
    struct Case { const char* what; Layout layout; };
    // The braces hold the reversed flag, the targets to drop, and extra copies with a different
    // value. The expected results need an extra copy to stand ahead of the real one, in the
    // reversed layout too: "/CPU/BT/PIN" is repeated with "0", yet pin must end as true from the
    // table's "1".
    const Case cases[] = {
        { "as asked", {} },
        { "reversed", { true, {}, {} } },
        { "left out", { false, { "/CPU/BT/LED", "/CPU/BT/PinCode", "/CPU/Temperature", "/CPU/DspErr/Write" }, {} } },
        { "repeated, the later copy wins",
          { false, {}, { { "/CPU/BT/Enable", "0" }, { "/CPU/BT/ConnectionMode", "99" }, { "/CPU/BT/BroadcastName", "old" },
                         { "/CPU/Temperature", "-1" }, { "/CPU/ExtMem/Used/2", "x" } } } },
        { "reversed, left out and repeated",
          { true, { "/CPU/BT/SupportedProfile", "/CPU/BT/BroadcastName", "/CPU/PMDA/Used/1" },
            { { "/CPU/BT/PIN", "0" }, { "/CPU/BT/PinCode", "9999" }, { "/CPU/DMDA/Used/2", "77" } } } },
    };

    // No value here equals a cleared output, nor do the resource values 40 to 47 below, so a
    // dropped target can be told from one that was read.
    const std::vector<std::pair<std::string, std::string>> bluetooth {
        { "/CPU/BT/Enable", "1" }, { "/CPU/BT/Pairing", "1" }, { "/CPU/BT/LED", "1" }, { "/CPU/BT/ConnectionMode", "3" },
        { "/CPU/BT/SupportedProfile", "7" }, { "/CPU/BT/PIN", "1" }, { "/CPU/BT/BroadcastName", "Bar" }, { "/CPU/BT/PinCode", "0000" },
    };
    // In the resource reader's output order, temperature first.
    const char* resourceTargets[] = { "/CPU/Temperature", "/CPU/PMDA/Used/1", "/CPU/DMDA/Used/1", "/CPU/ExtMem/Used/1",
                                      "/CPU/PMDA/Used/2", "/CPU/DMDA/Used/2", "/CPU/ExtMem/Used/2", "/CPU/DspErr/Write" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        auto& sim = device.Kdevice();
        auto& service = KPembraService::KgetInstance();
        for (const auto& [target, value] : bluetooth)
            sim.KsetValue (target, value);
        for (int i = 0; i < 8; ++i)
            sim.KsetValue (resourceTargets[i], std::to_string (40 + i));
        sim.KsetReplySegments (c.layout);

        // Tells whether the layout still sends the target. Repeats do not matter here, since the
        // real value is expected to win over them.
        const auto held = [&c] (const std::string& target) { return c.layout.dropped.count (target) == 0; };

        bool enabled = false, pairing = false, led = false, pin = false;
        juce::int32 mode = -1, profile = -1;
        juce::String broadcastName = "stale", pinCode = "stale";
        ASSERT_TRUE (service.KreadDeviceBluetoothInfo (record.get(), enabled, broadcastName, pairing, led, mode, profile, pin, pinCode));
        EXPECT_EQ (held ("/CPU/BT/Enable"), enabled);
        EXPECT_EQ (held ("/CPU/BT/Pairing"), pairing);
        EXPECT_EQ (held ("/CPU/BT/LED"), led);
        EXPECT_EQ (held ("/CPU/BT/PIN"), pin);
        EXPECT_EQ (held ("/CPU/BT/ConnectionMode") ? 3 : 0, mode);
        EXPECT_EQ (held ("/CPU/BT/SupportedProfile") ? 7 : 0, profile);
        EXPECT_EQ (juce::String (held ("/CPU/BT/BroadcastName") ? "Bar" : ""), broadcastName);
        EXPECT_EQ (juce::String (held ("/CPU/BT/PinCode") ? "0000" : ""), pinCode);

        // std::array leaves its numbers uninitialised here. Filling with -1 makes an entry the
        // reader did not clear differ from the 0 expected for a dropped target.
        std::array<juce::int32, 8> resources;
        resources.fill (-1);
        ASSERT_TRUE (service.KreadDeviceResourceInfo (record.get(), resources));
        // In the "left out" case entries 0 and 7 must be 0, while entry 1 is 41 and entry 6 is 46.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (held (resourceTargets[i]) ? 40 + i : 0, resources[(size_t) i]) << resourceTargets[i];
    }
}

// Uploads two images, then reads their hashes and sizes back. The test sets neither hash nor size
// in the value table, so they have to come from the bytes the simulator received.
TEST (PembraReaders, TheConfigurationDescribesTheImagesUploadedBefore)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    auto& service = KPembraService::KgetInstance();
    // 70000 does not fit in 16 bits, so a size cut to that width would come back as 4464.
    std::string netlist (5000, '\0'), schematic (70000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values before repeating, beginning
    // with 3.
    for (size_t i = 0; i < schematic.size(); ++i)
        schematic[i] = (char) (i * 7 + 3);
    // CR falls on index 0, 13, 26 and so on, and the first zero on index 256. The escape byte that
    // opens a frame also occurs, at index 27, so image data cannot be passed on raw as if it were
    // command text.
    for (size_t i = 0; i < netlist.size(); ++i)
        netlist[i] = (char) (i % 13 == 0 ? 0x0D : i); // zeros and CRs in the wire form
    device.Kdevice().KsetValue ("/Dev/ProjectID", "project 9");

    ASSERT_TRUE (service.KuploadDeviceNetlist (record.get(), reinterpret_cast<const juce::uint8*> (netlist.data()), (int) netlist.size()));
    ASSERT_TRUE (service.KuploadDeviceSchematic (record.get(), reinterpret_cast<const juce::uint8*> (schematic.data()), (int) schematic.size()));

    juce::String projectID, netlistHash, schematicHash;
    juce::int32 netlistSize = 0, schematicSize = 0;
    ASSERT_TRUE (service.KreadDeviceConfigInfo (record.get(), projectID, netlistHash, netlistSize, schematicHash, schematicSize));
    EXPECT_EQ ("project 9", projectID);
    // The expected hash is computed from the local copy by the simulator's own helper, so a match
    // shows that the image arrived unaltered.
    EXPECT_EQ (juce::String (KTest::KPembraDeviceSimulator::KfileHashOf (netlist)), netlistHash);
    EXPECT_EQ (5000, netlistSize);
    EXPECT_EQ (juce::String (KTest::KPembraDeviceSimulator::KfileHashOf (schematic)), schematicHash);
    EXPECT_EQ (70000, schematicSize);
}

// Passes a plain KDeviceID, which exists but is not a Pembra record. Each reader must return false
// and log its "Null device" line, so that message covers a record of the wrong kind and not just a
// null pointer.
TEST (PembraReaders, ARecordOfAnotherFamilyClearsTheOutputsAndSendsNothing)
{
    KTest::KPembraCommandRecorder device;
    KDeviceID otherFamily;
    otherFamily.KsetDeviceID (0x001122334455ull);
    auto& service = KPembraService::KgetInstance();

    // The calls capture the output variables below by reference, so those must stay in scope until
    // the loop has run; the cleared values are then checked after it.
    struct Case { const char* line; std::function<bool (KDeviceID*)> call; };
    std::array<juce::String, 5> names { "a", "b", "c", "d", "e" };
    std::array<juce::int32, 12> numbers;
    numbers.fill (9);
    std::array<juce::int32, 8> resources;
    resources.fill (9);
    juce::String text = "stale", text2 = "stale", text3 = "stale";
    juce::int32 n1 = 9, n2 = 9;
    bool f1 = true, f2 = true, f3 = true, f4 = true;

    // These lines join class and method with "::", whereas the send failure lines in the earlier
    // test use "->". The texts are matched literally.
    const Case cases[] = {
        { "KPembraService::KreadDeviceAmpInfo: Null device to send to! Operation aborted!",
          [&] (KDeviceID* d) { return service.KreadDeviceAmpInfo (d, names, numbers); } },
        { "KPembraService::KreadDeviceUSBInfo: Null device to send to! Operation aborted!",
          [&] (KDeviceID* d) { return service.KreadDeviceUSBInfo (d, f1, text, n1); } },
        { "KPembraService::KreadDeviceBluetoothInfo: Null device to send to! Operation aborted!",
          [&] (KDeviceID* d) { return service.KreadDeviceBluetoothInfo (d, f1, text, f2, f3, n1, n2, f4, text2); } },
        { "KPembraService::KreadDeviceResourceInfo: Null device to send to! Operation aborted!",
          [&] (KDeviceID* d) { return service.KreadDeviceResourceInfo (d, resources); } },
        { "KPembraService::KreadDeviceConfigInfo: Null device to send to! Operation aborted!",
          [&] (KDeviceID* d) { return service.KreadDeviceConfigInfo (d, text, text2, n1, text3, n2); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        KTest::KLogCapture log (1);
        EXPECT_FALSE (c.call (&otherFamily));
        EXPECT_TRUE (log.Kcontains (c.line));
    }

    for (const auto& name : names)
        EXPECT_TRUE (name.isEmpty());
    for (const auto number : numbers)
        EXPECT_EQ (0, number);
    for (const auto number : resources)
        EXPECT_EQ (0, number);
    EXPECT_TRUE (text.isEmpty() && text2.isEmpty() && text3.isEmpty());
    EXPECT_TRUE (n1 == 0 && n2 == 0 && ! f1 && ! f2 && ! f3 && ! f4);
    EXPECT_TRUE (readersFramesOf (device.Kdevice()).empty());
}

// Compares the exact bytes each setter sends. Set carries a number and ends directly in CR; SetStr
// puts a NUL after its text first, even when the text is empty, as for a null name server address.
TEST (PembraReaders, SettersSendOneCommandEach)
{
    auto& service = KPembraService::KgetInstance();
    // Passed by address and captured by reference, so it has to outlive the cases. Its four bytes
    // go out as the text 10.0.0.53.
    const KIPv4Bytes dns { 10, 0, 0, 53 };
    // The frame is a std::string because it may contain a NUL, and comparing it as a C string
    // would ignore whatever follows. The clock text is sent as given, with its own colons
    // unescaped after the one that ends the target.
    struct Case { const char* what; std::function<bool (KDeviceID*)> call; std::string frame; };
    const Case cases[] = {
        { "time server on", [&] (KDeviceID* d) { return service.KloadNTPEnableToDevice (d, true); }, "\x1bSet /Sys/NTPEnable:1\r" },
        { "time server off", [&] (KDeviceID* d) { return service.KloadNTPEnableToDevice (d, false); }, "\x1bSet /Sys/NTPEnable:0\r" },
        { "time zone", [&] (KDeviceID* d) { return service.KloadTimeZoneToDevice (d, "UTC+1"); },
          "\x1bSetStr /Sys/TimeZone:UTC+1" + readersNul + "\r" },
        { "name server", [&] (KDeviceID* d) { return service.KloadDNSIPToDevice (d, &dns); },
          "\x1bSetStr /Sys/DNSIp:10.0.0.53" + readersNul + "\r" },
        { "no name server", [&] (KDeviceID* d) { return service.KloadDNSIPToDevice (d, nullptr); }, "\x1bSetStr /Sys/DNSIp:" + readersNul + "\r" },
        { "clock", [&] (KDeviceID* d) { return service.KloadRTClockToDevice (d, "2026-12-14 10:00:00"); },
          "\x1bSetStr /Sys/Clock:2026-12-14 10:00:00" + readersNul + "\r" },
    };

    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (c.call (record.get()));
        // The simulator is shared, so its list grows from case to case and the last frame belongs
        // to the call just made.
        EXPECT_EQ (c.frame, readersFramesOf (device.Kdevice()).back());
    }
}
