#include "services/tests/KCalvoriaTestFrames.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"
#include "tests/support/sim/KSiteUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

// The loopback device simulators that the service tests talk to, pinned to the golden frames
// of both device protocols: what they send, what they answer and the faults they play.

namespace
{
    using KSimBytes = KTest::KCalvoriaDeviceSimulator::Bytes;

    std::string simGoldenBytes (const char* name)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (juce::File (KSERVICES_GOLDEN_FOLDER).getChildFile (name).loadFileAsData (bytes)) << name;
        return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
    }

    std::string simText (const juce::MemoryBlock& bytes)
    {
        return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
    }

    KSimBytes simBytes (const juce::MemoryBlock& bytes)
    {
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        return { data, data + bytes.getSize() };
    }

    /** The text device of the golden frames. */
    KTest::KPembraDeviceSimulator::Identity simTextIdentity()
    {
        KTest::KPembraDeviceSimulator::Identity identity;
        identity.ipAddress = "192.168.1.30";
        identity.gateway = "192.168.1.1";
        identity.subnetMask = "255.255.255.0";
        identity.dhcp = true;
        identity.status = 5;
        return identity;
    }

    /** The binary device of the golden frames. */
    KTest::KCalvoriaDeviceSimulator::Identity simBinaryIdentity()
    {
        KTest::KCalvoriaDeviceSimulator::Identity identity;
        identity.ipAddress = { 192, 168, 1, 40 };
        identity.gateway = { 192, 168, 1, 1 };
        identity.subnetMask = { 255, 255, 255, 0 };
        identity.dhcp = true;
        return identity;
    }
}

TEST (TextDeviceSimulator, SendsItsHeartBeatAndAnswersKeepAliveAndDeviceInformation)
{
    KTest::KUdpTestPeer console (true, 0, "127.0.0.1");
    KTest::KPembraDeviceSimulator device ("127.0.0.1", console.KgetPort(), simTextIdentity());
    ASSERT_TRUE (device.KisRunning());

    ASSERT_TRUE (device.KsendHeartBeat());
    const auto heartBeat = console.Kreceive();
    ASSERT_TRUE (heartBeat);
    EXPECT_EQ (simGoldenBytes ("SimHeartBeat.frame"), simText (heartBeat->data));
    EXPECT_EQ (device.KgetAddress(), console.KgetLastSourceAddress());

    KTest::KTcpTestPeer connection (19150, device.KgetAddress());
    ASSERT_TRUE (connection.KisConnected());

    struct Case
    {
        const char* request;
        const char* reply;
    };

    for (const auto& c : { Case { "ConsoleKeepAlive.frame", "SimKeepAliveReply.frame" },
                           Case { "ConsoleDevInfoRequest.frame", "SimDevInfoReply.frame" } })
    {
        SCOPED_TRACE (c.request);
        const auto expected = simGoldenBytes (c.reply);
        ASSERT_TRUE (connection.Ksend (simGoldenBytes (c.request).data(), (int) simGoldenBytes (c.request).size()));
        EXPECT_EQ (expected, simText (connection.Kreceive ((int) expected.size())));
    }

    // Requests it does not answer are recorded.
    const std::string get = "\x1bLock /Dev/Mute:\r";
    ASSERT_TRUE (connection.Ksend (get.data(), (int) get.size()));
    ASSERT_TRUE (device.KwaitForRequests (3));
    EXPECT_EQ (0u, connection.Kreceive (1, 100).getSize());

    // Commands are answered "Ok", "Error" or busy as set.
    const std::string set = "\x1bSet /Dev/Mute:1\r";
    struct Answer { const char* what; KTest::KPembraDeviceSimulator::CommandAnswer answer; int busy; std::string reply; };
    const Answer answers[] = {
        { "ok", KTest::KPembraDeviceSimulator::CommandAnswer::ok, 0, "\x1bOk \r" },
        { "error", KTest::KPembraDeviceSimulator::CommandAnswer::error, 0, "\x1b" "Error /Int/Error:2\r" },
        { "busy", KTest::KPembraDeviceSimulator::CommandAnswer::ok, 1, "\x1b" "Error /Int/Error:10\r" },
    };
    for (const auto& a : answers)
    {
        SCOPED_TRACE (a.what);
        device.KsetCommandAnswer (a.answer);
        device.KsetBusyAnswers (a.busy);
        ASSERT_TRUE (connection.Ksend (set.data(), (int) set.size()));
        EXPECT_EQ (a.reply, simText (connection.Kreceive ((int) a.reply.size())));
    }
    EXPECT_EQ ((std::vector<std::string> { simGoldenBytes ("ConsoleKeepAlive.frame"), simGoldenBytes ("ConsoleDevInfoRequest.frame"), get, set, set, set }),
               device.KgetRequests());
}

// A unit with cards reports their types after its identity, the Dante card first and the slots
// in their order; an empty slot is not reported.
TEST (TextDeviceSimulator, ReportsItsFittedCardsInTheInformationReply)
{
    auto identity = simTextIdentity();
    identity.slotCardTypes = { { 8, 15 }, { 3, 0 }, { 1, 7 } };
    identity.danteCardType = 18;
    KTest::KUdpTestPeer console (true, 0, "127.0.0.1");
    KTest::KPembraDeviceSimulator device ("127.0.0.1", console.KgetPort(), identity);
    ASSERT_TRUE (device.KisRunning());

    KTest::KTcpTestPeer connection (19150, device.KgetAddress());
    ASSERT_TRUE (connection.KisConnected());
    const auto request = simGoldenBytes ("ConsoleDevInfoRequest.frame");
    ASSERT_TRUE (connection.Ksend (request.data(), (int) request.size()));

    auto expected = simGoldenBytes ("SimDevInfoReply.frame");
    ASSERT_EQ ('\r', expected.back());
    expected.pop_back();
    expected += std::string (";/Dev/CardID/Dante:18") + '\0' + ";/Dev/CardID/1:7" + '\0' + ";/Dev/CardID/8:15" + '\0' + "\r";
    EXPECT_EQ (expected, simText (connection.Kreceive ((int) expected.size())));
    EXPECT_EQ (0u, connection.Kreceive (1, 100).getSize());
}

// A test sees a request arrive and then sets how the next one is answered: the request seen
// keeps the answer set before it, however long the device takes to come to it (here its
// observer holds it).
TEST (TextDeviceSimulator, ARequestSeenArrivingKeepsTheAnswerSetBeforeIt)
{
    KTest::KUdpTestPeer console (true, 0, "127.0.0.1");
    KTest::KPembraDeviceSimulator device ("127.0.0.1", console.KgetPort(), simTextIdentity());
    ASSERT_TRUE (device.KisRunning());
    device.KsetRequestObserver ([] (const std::string&) { std::this_thread::sleep_for (std::chrono::milliseconds (200)); });

    KTest::KTcpTestPeer connection (19150, device.KgetAddress());
    ASSERT_TRUE (connection.KisConnected());
    const std::string set = "\x1bSet /Dev/Mute:1\r";

    device.KsetCommandAnswer (KTest::KPembraDeviceSimulator::CommandAnswer::none);
    ASSERT_TRUE (connection.Ksend (set.data(), (int) set.size()));
    ASSERT_TRUE (device.KwaitForRequests (1));
    device.KsetCommandAnswer (KTest::KPembraDeviceSimulator::CommandAnswer::ok);
    EXPECT_EQ (0u, connection.Kreceive (1, 500).getSize()) << "the first request was answered";

    ASSERT_TRUE (connection.Ksend (set.data(), (int) set.size()));
    EXPECT_EQ ("\x1bOk \r", simText (connection.Kreceive (5)));
    device.KsetRequestObserver ({});
}

TEST (TextDeviceSimulator, PlaysEveryScriptedFaultOnItsNextAnswer)
{
    const auto reply = simGoldenBytes ("SimKeepAliveReply.frame");

    struct Case
    {
        KTest::KSimFault fault;
        const char* name;
        std::function<void (KTest::KTcpTestPeer&)> check;
    };

    const Case cases[] {
        { KTest::KSimFault::delay, "delay", [&] (KTest::KTcpTestPeer& c)
          {
              EXPECT_EQ (0u, c.Kreceive (1, 30).getSize());
              EXPECT_EQ (reply, simText (c.Kreceive ((int) reply.size())));
          } },
        { KTest::KSimFault::split, "split", [&] (KTest::KTcpTestPeer& c) { EXPECT_EQ (reply, simText (c.Kreceive ((int) reply.size()))); } },
        { KTest::KSimFault::garbage, "garbage", [&] (KTest::KTcpTestPeer& c)
          { EXPECT_EQ ("\xAA\xBB\xCC" + reply, simText (c.Kreceive ((int) reply.size() + 3))); } },
        { KTest::KSimFault::truncate, "truncate", [&] (KTest::KTcpTestPeer& c)
          {
              // The half comes however long it takes; nothing follows it.
              EXPECT_EQ (reply.substr (0, reply.size() / 2), simText (c.Kreceive ((int) (reply.size() / 2))));
              EXPECT_EQ (0u, c.Kreceive (1, 150).getSize());
          } },
        { KTest::KSimFault::oversize, "oversize", [&] (KTest::KTcpTestPeer& c)
          {
              const auto received = simText (c.Kreceive ((int) KTest::kSimStreamOversize));
              ASSERT_EQ (KTest::kSimStreamOversize, received.size());
              EXPECT_EQ (reply.substr (0, 20), received.substr (0, 20));
              EXPECT_EQ ('\r', received.back());
          } },
        { KTest::KSimFault::close, "close", [] (KTest::KTcpTestPeer& c) { EXPECT_TRUE (c.KwaitForClose()); } },
        { KTest::KSimFault::silence, "silence", [] (KTest::KTcpTestPeer& c) { EXPECT_EQ (0u, c.Kreceive (1, 150).getSize()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KPembraDeviceSimulator device ("127.0.0.1", 9, simTextIdentity());
        ASSERT_TRUE (device.KisRunning());
        device.Kfaults().Kadd (c.fault, 1, 100);

        KTest::KTcpTestPeer connection (19150, device.KgetAddress());
        const auto keepAlive = simGoldenBytes ("ConsoleKeepAlive.frame");
        ASSERT_TRUE (connection.Ksend (keepAlive.data(), (int) keepAlive.size()));
        c.check (connection);

        // The script is spent: the next answer is whole again (after a close, on a new connection).
        KTest::KTcpTestPeer next (19150, device.KgetAddress());
        ASSERT_TRUE (next.Ksend (keepAlive.data(), (int) keepAlive.size()));
        EXPECT_EQ (reply, simText (next.Kreceive ((int) reply.size())));
    }
}

TEST (BinaryDeviceSimulator, AnswersTheConsolesInformationRequestWithItsBlock)
{
    KTest::KUdpTestPeer console (true, 0, "127.0.0.1");
    KTest::KCalvoriaDeviceSimulator device (simBinaryIdentity(), { 10002, 10001, console.KgetPort() });
    ASSERT_TRUE (device.KisRunning());

    const auto request = KTest::KreadCalvoriaGolden ("console-info-request");
    ASSERT_TRUE (console.KsendTo (device.KgetAddress(), 10002, request.data(), (int) request.size()));

    const auto answer = console.Kreceive();
    ASSERT_TRUE (answer);
    EXPECT_TRUE (KTest::KsameFrame (KTest::KreadCalvoriaGolden ("sim-device-info"), simBytes (answer->data)));
    EXPECT_EQ (device.KgetAddress(), console.KgetLastSourceAddress());
    EXPECT_EQ ((std::vector<KSimBytes> { request }), device.KgetDatagrams());

    // Any other datagram is recorded and not answered; so is a frame with a wrong checksum.
    auto broken = request;
    broken[3] ^= 0x01;
    ASSERT_TRUE (console.KsendTo (device.KgetAddress(), 10002, broken.data(), (int) broken.size()));
    ASSERT_TRUE (device.KwaitForDatagrams (2));
    EXPECT_FALSE (console.Kreceive (100));
}

TEST (BinaryDeviceSimulator, PlaysScriptedFaultsOnItsDatagramAnswers)
{
    const auto request = KTest::KreadCalvoriaGolden ("console-info-request");
    const auto block = KTest::KreadCalvoriaGolden ("sim-device-info");

    struct Case
    {
        KTest::KSimFault fault;
        const char* name;
        size_t datagrams;
        std::function<void (const std::vector<KSimBytes>&)> check;
    };

    const Case cases[] {
        { KTest::KSimFault::split, "split", 2, [&] (const std::vector<KSimBytes>& got)
          {
              ASSERT_EQ (2u, got.size());
              auto joined = got[0];
              joined.insert (joined.end(), got[1].begin(), got[1].end());
              EXPECT_TRUE (KTest::KsameFrame (block, joined));
          } },
        { KTest::KSimFault::oversize, "oversize", 1, [&] (const std::vector<KSimBytes>& got)
          {
              ASSERT_EQ (1u, got.size());
              ASSERT_EQ (KTest::kSimDatagramOversize, got[0].size());
              EXPECT_TRUE (std::equal (block.begin(), block.begin() + 19, got[0].begin()));
              EXPECT_EQ (block.back(), got[0].back());
          } },
        { KTest::KSimFault::badChecksum, "bad checksum", 1, [] (const std::vector<KSimBytes>& got)
          {
              ASSERT_EQ (1u, got.size());
              EXPECT_FALSE (KTest::KCalvoriaDeviceSimulator::KisValidFrame (got[0]));
          } },
        { KTest::KSimFault::close, "close", 0, [] (const std::vector<KSimBytes>& got) { EXPECT_TRUE (got.empty()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KUdpTestPeer console (true, 0, "127.0.0.1");
        KTest::KCalvoriaDeviceSimulator device (simBinaryIdentity(), { 10002, 10001, console.KgetPort() });
        ASSERT_TRUE (device.KisRunning());
        device.Kfaults().Kadd (c.fault, 1, 20);

        ASSERT_TRUE (console.KsendTo (device.KgetAddress(), 10002, request.data(), (int) request.size()));
        // The datagrams the fault should give come however late; then a short silence shows
        // that no more follow.
        std::vector<KSimBytes> received;
        while (received.size() < c.datagrams)
        {
            const auto datagram = console.Kreceive();
            if (! datagram)
                break;
            received.push_back (simBytes (datagram->data));
        }
        while (const auto datagram = console.Kreceive (c.datagrams == 0 ? 500 : 100))
            received.push_back (simBytes (datagram->data));
        c.check (received);

        // The script is spent: the next answer is whole again.
        ASSERT_TRUE (console.KsendTo (device.KgetAddress(), 10002, request.data(), (int) request.size()));
        const auto next = console.Kreceive();
        ASSERT_TRUE (next);
        EXPECT_TRUE (KTest::KsameFrame (block, simBytes (next->data)));
    }
}

TEST (BinaryDeviceSimulator, AnswersRequestsBusyAsOftenAsToldThenWithItsResultCode)
{
    KTest::KCalvoriaDeviceSimulator device (simBinaryIdentity(), { 10002, 10001, 9 });
    ASSERT_TRUE (device.KisRunning());
    device.KsetResultCode (0x07, 2);

    const KTest::KCalvoriaDeviceSimulator::MAC console { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };
    const auto request = KTest::KCalvoriaDeviceSimulator::KbuildFrame (1, console, simBinaryIdentity().mac, 1, 0, { 0x00, 0x49, 0, 0, 0, 0 });
    const auto busy = KTest::KreadCalvoriaGolden ("sim-cpu-reply-busy");

    KTest::KTcpTestPeer connection (10001, device.KgetAddress());
    ASSERT_TRUE (connection.KisConnected());

    for (const juce::uint8 expected : { 0x14, 0x14, 0x07, 0x07 })
    {
        SCOPED_TRACE ((int) expected);
        ASSERT_TRUE (connection.Ksend (request.data(), (int) request.size()));
        const auto answer = simBytes (connection.Kreceive ((int) busy.size()));
        ASSERT_TRUE (KTest::KCalvoriaDeviceSimulator::KisValidFrame (answer));
        EXPECT_EQ (expected, answer[18]);
        if (expected == 0x14)
        {
            EXPECT_TRUE (KTest::KsameFrame (busy, answer));
        }
    }

    // A bad checksum on the next answer, then a whole one again.
    device.Kfaults().Kadd (KTest::KSimFault::badChecksum);
    ASSERT_TRUE (connection.Ksend (request.data(), (int) request.size()));
    EXPECT_FALSE (KTest::KCalvoriaDeviceSimulator::KisValidFrame (simBytes (connection.Kreceive ((int) busy.size()))));
    ASSERT_TRUE (connection.Ksend (request.data(), (int) request.size()));
    EXPECT_TRUE (KTest::KCalvoriaDeviceSimulator::KisValidFrame (simBytes (connection.Kreceive ((int) busy.size()))));

    EXPECT_EQ (6u, device.KgetRequests().size());
    EXPECT_EQ (request, device.KgetRequests().front());
}

// A unit may go while the console still talks to it: the request it is answering, and one
// waiting behind it, are answered from its tables, which go only after its threads have.
TEST (BinaryDeviceSimulator, GoesWhileItAnswersWithoutReadingWhatItFreed)
{
    auto device = std::make_unique<KTest::KCalvoriaDeviceSimulator> (simBinaryIdentity(), KTest::KCalvoriaDeviceSimulator::Ports { 10002, 10001, 9 });
    ASSERT_TRUE (device->KisRunning());
    device->KsetImage (0x16, 0, KSimBytes (1024, 7));
    device->Kfaults().Kadd (KTest::KSimFault::delay, 1, 300);

    // Two netlist reads in one write: the first answer waits, the second reads the image.
    const KTest::KCalvoriaDeviceSimulator::MAC console { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };
    const auto read = KTest::KCalvoriaDeviceSimulator::KbuildFrame (1, console, simBinaryIdentity().mac, 1, 0, { 0x00, 0x15, 0, 0, 0, 0 });
    auto both = read;
    both.insert (both.end(), read.begin(), read.end());
    KTest::KTcpTestPeer connection (10001, device->KgetAddress());
    ASSERT_TRUE (connection.KisConnected());
    ASSERT_TRUE (connection.Ksend (both.data(), (int) both.size()));
    ASSERT_TRUE (KTest::KwaitUntil ([&device] { return ! device->KgetRequests().empty(); }));

    device.reset(); // the sanitizers report a read of a freed table
}

// A unit's live values are the block of preset 70: its netlist's parameter entries in order,
// each with the value last written to that parameter or else the netlist's default.
TEST (BinaryDeviceSimulator, ServesItsCurrentValuesAsTheBlockOfPresetSeventyInSegments)
{
    using Bytes = KTest::KCalvoriaDeviceSimulator::Bytes;
    KTest::KCalvoriaDeviceSimulator device (simBinaryIdentity(), { 10002, 10001, 9 });
    ASSERT_TRUE (device.KisRunning());

    // Two parameter entries of module 0x0102 (type 3): channel 1 parameter 5 and channel 2
    // aux 1 parameter 6; the entries after them are unwritten (0xFFFF).
    Bytes netlist (65536, 0xFF);
    const auto put16 = [&netlist] (size_t at, int word) { netlist[at] = (juce::uint8) (word >> 8); netlist[at + 1] = (juce::uint8) word; };
    struct Entry { int channel, aux, parameter; juce::uint32 fallback; };
    const Entry entries[] { { 1, 0, 5, 0x11223344 }, { 2, 1, 6, 7 } };
    for (size_t n = 0; n < 2; ++n)
    {
        put16 (4096 + 2 * n, 0x0102);
        put16 (12288 + 2 * n, entries[n].channel);
        put16 (20480 + 2 * n, entries[n].aux);
        put16 (28672 + 2 * n, entries[n].parameter);
        netlist[36864 + n] = 3;
        put16 (40960 + 4 * n, (int) (entries[n].fallback >> 16));
        put16 (40962 + 4 * n, (int) (entries[n].fallback & 0xFFFF));
    }
    device.KsetImage (0x16, 0, netlist);

    // Written under another name: the unit knows its parameters by number, not by name.
    device.KsetDSPValue ({ 'O', 't', 'h', 'e', 'r', 0, 0, 0, 3, 0x01, 0x02, 2, 1, 6 }, 0xCAFEBABE);
    device.KsetDSPValue ({ 'G', 'a', 'i', 'n', 0, 0, 0, 0, 3, 0x01, 0x02, 9, 0, 5 }, 1); // in no entry

    Bytes expected (20992, 0xFF);
    std::fill (expected.begin(), expected.begin() + 66, (juce::uint8) 0);
    expected[512] = 0;
    expected[513] = 0;
    const juce::uint8 values[] { 0x11, 0x22, 0x33, 0x44, 0xCA, 0xFE, 0xBA, 0xBE };
    std::copy (std::begin (values), std::end (values), expected.begin() + 4608);
    EXPECT_EQ (expected, device.KgetCurrentValueBlock());

    // Read as the console reads it: 41 segments of 512 bytes of preset 70.
    const KTest::KCalvoriaDeviceSimulator::MAC console { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };
    KTest::KTcpTestPeer connection (10001, device.KgetAddress());
    ASSERT_TRUE (connection.KisConnected());
    Bytes served;
    for (int segment = 0; segment < 41; ++segment)
    {
        const auto request = KTest::KCalvoriaDeviceSimulator::KbuildFrame (
            1, console, simBinaryIdentity().mac, 1, 0, { 0x00, 0x2D, 0x00, 70, (juce::uint8) (segment >> 8), (juce::uint8) segment });
        ASSERT_TRUE (connection.Ksend (request.data(), (int) request.size()));
        const auto answer = simBytes (connection.Kreceive (19 + 6 + 512 + 1));
        ASSERT_TRUE (KTest::KCalvoriaDeviceSimulator::KisValidFrame (answer)) << segment;
        EXPECT_EQ (Bytes (request.begin() + 19, request.begin() + 25), Bytes (answer.begin() + 19, answer.begin() + 25));
        served.insert (served.end(), answer.begin() + 25, answer.end() - 1);
    }
    EXPECT_EQ (expected, served);

    // Without a netlist the block holds no value, but current values stay on.
    auto bareIdentity = simBinaryIdentity();
    bareIdentity.mac[5] ^= 0x0F;
    KTest::KCalvoriaDeviceSimulator bare (bareIdentity, { 10002, 10001, 9 });
    Bytes empty (20992, 0xFF);
    std::fill (empty.begin(), empty.begin() + 66, (juce::uint8) 0);
    EXPECT_EQ (empty, bare.KgetCurrentValueBlock());
}

// A text-protocol unit's live values are the records of its parameters, served whole.
TEST (TextDeviceSimulator, ServesTheRecordsOfItsParametersAsItsCurrentValues)
{
    KTest::KUdpTestPeer console (true, 0, "127.0.0.1");
    KTest::KPembraDeviceSimulator device ("127.0.0.1", console.KgetPort(), simTextIdentity());
    ASSERT_TRUE (device.KisRunning());
    EXPECT_EQ ("", device.KgetCurrentValueRecords());

    device.KsetValue ("/DSP/Gain/1", "-12");
    device.KsetValue ("/Dev/Name", "not a parameter");
    device.KsetValue ("/CTL/Mode", "auto");
    const std::string records ("/CTL/Mode:auto\0;/DSP/Gain/1:-12\r", 32);
    EXPECT_EQ (records, device.KgetCurrentValueRecords());

    KTest::KTcpTestPeer connection (19150, device.KgetAddress());
    ASSERT_TRUE (connection.KisConnected());
    const std::string request ("\x1b" "Download /Dev/CurrentValue:\r");
    ASSERT_TRUE (connection.Ksend (request.data(), (int) request.size()));
    const auto expected = "\x1b" "Ok /Dev/CurrentValue:" + KTest::KPembraDeviceSimulator::KstuffBinary (records) + "\r";
    EXPECT_EQ (expected, simText (connection.Kreceive ((int) expected.size())));
}

// A unit that runs a loaded netlist holds a value for each of the design's parameters: those
// it held stay, the others take the initial values the netlist's parameter text carries
// (after one core block, the two ID sections and the action-trigger table). A value that
// changes on the unit goes at once to the update connections subscribed to it.
TEST (TextDeviceSimulator, ARunNetlistGivesItsParametersTheirValuesAndOwnChangesReachSubscribers)
{
    KTest::KUdpTestPeer console (true, 0, "127.0.0.1");
    KTest::KPembraDeviceSimulator device ("127.0.0.1", console.KgetPort(), simTextIdentity());
    ASSERT_TRUE (device.KisRunning());
    device.KsetValue ("/DSP/Gain/1", "-12");

    KTest::KTcpTestPeer connection (19150, device.KgetAddress());
    ASSERT_TRUE (connection.KisConnected());
    const auto command = [&connection] (const std::string& frame)
    {
        ASSERT_TRUE (connection.Ksend (frame.data(), (int) frame.size()));
        const std::string ok ("\x1bOk \r");
        EXPECT_EQ (ok, simText (connection.Kreceive ((int) ok.size())));
    };

    // A run without a loaded netlist changes nothing.
    command ("\x1bRun /Dev/NetlistRun:1\r");
    EXPECT_EQ (std::string ("/DSP/Gain/1:-12\r"), device.KgetCurrentValueRecords());

    std::string netlist (8192 + 24576, '\xFF');
    netlist += std::string ("/DSP/Gain/1:-6;/DSP/Gain/2:3;/CTL/Mode:auto\0\r", 45);
    command ("\x1bUpload /Dev/Netlist:" + KTest::KPembraDeviceSimulator::KstuffBinary (netlist) + "\r");
    command ("\x1bRun /Dev/NetlistRun:1\r");
    EXPECT_EQ (std::string ("/CTL/Mode:auto\0;/DSP/Gain/1:-12;/DSP/Gain/2:3\r", 46), device.KgetCurrentValueRecords());

    KTest::KTcpTestPeer updates (19151, device.KgetAddress());
    ASSERT_TRUE (updates.KisConnected());
    const std::string subscribe ("\x1bSubscribe /DSP/Gain/2:\r");
    ASSERT_TRUE (updates.Ksend (subscribe.data(), (int) subscribe.size()));
    // The unit records a frame before it takes the subscription in: wait for the subscription.
    ASSERT_TRUE (KTest::KwaitUntil ([&device] { return device.KgetSubscriptions() == std::vector<std::string> { "/DSP/Gain/2" }; }));
    device.KchangeValue ("/DSP/Gain/1", "0"); // not subscribed: nothing goes out
    device.KchangeValue ("/DSP/Gain/2", "-4");
    const std::string update ("\x1bUpdate /DSP/Gain/2:-4\r");
    EXPECT_EQ (update, simText (updates.Kreceive ((int) update.size())));
    EXPECT_EQ ("-4", device.KgetValue ("/DSP/Gain/2"));
}

// A unit keeps the time: asked for its clock it answers the computer's current time, as a
// unit whose clock was set does, unless a test gave it another.
TEST (TextDeviceSimulator, AnswersItsClock)
{
    KTest::KUdpTestPeer console (true, 0, "127.0.0.1");
    KTest::KPembraDeviceSimulator device ("127.0.0.1", console.KgetPort(), simTextIdentity());
    ASSERT_TRUE (device.KisRunning());
    KTest::KTcpTestPeer connection (19150, device.KgetAddress());
    ASSERT_TRUE (connection.KisConnected());
    const auto clockOfUnit = [&connection]
    {
        const std::string request ("\x1b" "GetStr /Sys/Clock:0\0\r", 22);
        EXPECT_TRUE (connection.Ksend (request.data(), (int) request.size()));
        const std::string head ("\x1b" "Ok /Sys/Clock:");
        const auto reply = simText (connection.Kreceive ((int) head.size() + 21));
        EXPECT_EQ (0u, reply.rfind (head, 0)) << reply;
        return juce::String (reply.substr (head.size(), 19));
    };

    const auto shown = clockOfUnit();
    const auto now = juce::Time::getCurrentTime();
    juce::Time unitTime (shown.substring (0, 4).getIntValue(), shown.substring (5, 7).getIntValue() - 1, shown.substring (8, 10).getIntValue(),
                         shown.substring (11, 13).getIntValue(), shown.substring (14, 16).getIntValue(), shown.substring (17, 19).getIntValue());
    EXPECT_LT (std::abs ((now - unitTime).inSeconds()), 5.0) << shown;

    device.KsetValue ("/Sys/Clock", "2027-01-01 00:00:00");
    EXPECT_EQ ("2027-01-01 00:00:00", clockOfUnit());
}

// The site's units answer as units of their models do from the factory on. The T4 runs its
// fixed design: its current values hold one record for each of the 4,662 parameters of its
// fixed model (the block table's 4,660 and the two stores), numbers at 0 and texts empty; a
// design loaded into it finds its parameter text after the blocks of its two DSP cores. The
// JOV-IO-BT holds its Bluetooth settings.
TEST (SiteUnits, TheT4RunsItsFixedDesignOnTwoCoresAndTheWallUnitHasItsBluetoothSettings)
{
    const auto& parameters = KTest::KgetT4FixedParameters();
    EXPECT_EQ (4662u, parameters.size());

    KTest::KUdpTestPeer console (true, 0, "127.0.0.1");
    const auto& site = KTest::KgetSiteTextUnits();
    const auto t4 = std::find_if (site.begin(), site.end(), [] (const KTest::KSiteTextUnit& u) { return juce::String (u.model) == "T4"; });
    ASSERT_NE (site.end(), t4);
    KTest::KPembraDeviceSimulator device ("127.0.0.1", console.KgetPort(), KTest::KsiteTextIdentity (*t4, "00-1D-C1-10-00-01"));
    ASSERT_TRUE (device.KisRunning());
    KTest::KfitOutSiteTextUnit (device);

    const auto records = device.KgetCurrentValueRecords();
    EXPECT_EQ (parameters.size(), (size_t) std::count (records.begin(), records.end(), ';') + 1);
    for (const auto& record : { std::string ("/DSP/InAPem_0/11/1/0/0/5:0;"), std::string ("/CTL/BSTORE_C/63/5/0/0/2:\0;", 27),
                                std::string ("/D_B/CUSTFIR0/") })
        EXPECT_NE (std::string::npos, records.find (record)) << record;

    KTest::KTcpTestPeer connection (19150, device.KgetAddress());
    ASSERT_TRUE (connection.KisConnected());
    const auto command = [&connection] (const std::string& frame)
    {
        ASSERT_TRUE (connection.Ksend (frame.data(), (int) frame.size()));
        const std::string ok ("\x1bOk \r");
        EXPECT_EQ (ok, simText (connection.Kreceive ((int) ok.size())));
    };
    std::string netlist (2 * 8192 + 24576, '\xFF');
    netlist += "/DSP/PEMANLG0/2/3/0/0/0:-3\r";
    command ("\x1bUpload /Dev/Netlist:" + KTest::KPembraDeviceSimulator::KstuffBinary (netlist) + "\r");
    command ("\x1bRun /Dev/NetlistRun:1\r");
    EXPECT_EQ ("-3", device.KgetValue ("/DSP/PEMANLG0/2/3/0/0/0"));
    EXPECT_EQ ("0", device.KgetValue ("/DSP/InAPem_0/11/1/0/0/5")) << "the fixed design runs on";

    const auto wall = std::find_if (site.begin(), site.end(), [] (const KTest::KSiteTextUnit& u) { return juce::String (u.model) == "JOV-IO-BT"; });
    ASSERT_NE (site.end(), wall);
    KTest::KPembraDeviceSimulator wallUnit ("127.0.0.1", console.KgetPort(), KTest::KsiteTextIdentity (*wall, "00-1D-C1-10-00-02"));
    ASSERT_TRUE (wallUnit.KisRunning());
    KTest::KfitOutSiteTextUnit (wallUnit);
    EXPECT_EQ ("1", wallUnit.KgetValue ("/CPU/BT/Enable"));
    EXPECT_EQ ("Bar Wall IO", wallUnit.KgetValue ("/CPU/BT/BroadcastName"));
}
