// Simulated devices of both families in a process of their own, so that a benchmark measures
// the console's work alone. Arguments are name=value pairs:
//   text=N binary=N          devices of each family, each on a loopback address of its own
//                            (the simulators' own choice)
//   textPort=P               the console's text-protocol discovery port
//   binaryInfoPort=P         the console's binary-protocol information port
//   binaryDevicePort=P       the binary devices' datagram port
//   binaryCommandPort=P      the binary devices' request port
//   heartbeatMs=T            the period of every device's heartbeat after its first
//   seconds=S                how long the devices keep beating before the process ends
//   echo=1                   binary devices report every value written to them (text devices
//                            push a written value to its subscribers in any case)
//   targets=N                text devices hold the values of N targets "/DSP/PEMX/3/9/<i>/0/1"
//   emptyDesign=1            binary devices run no design (their netlist and schematic
//                            information says so), as they do without it
//   udpTests=1               text devices hear the console's broadcasts and answer its UDP
//                            tests (a listening socket and thread each)
//   site=1                   in place of numbered units: the small mixed site of KSiteUnits.h
//                            (a QO-4080, a T4 and a JOV-IO-BT on the text protocol, a
//                            CALVORIA-0202, a CALPANEL-TOUCH7 and a CALVORIA-0202-ND with two
//                            Dante interfaces on the binary protocol), each with its own name
//                            and answering as a unit of its model does; the binary-protocol
//                            units are locked with a password of their own, which logs in from
//                            their tile: "Foyer Calvoria" 2468, "Foyer Touch" 1357, "Stage
//                            Dante Calvoria" 3690, "Stage Dante Box" 8024
// It prints "ready" once every device is bound, then one line "first <id> <ns>" per device
// with the steady clock's nanoseconds when its first heartbeat left, then "announced".

#include "tests/support/sim/KCalvoriaDeviceSimulator.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"
#include "tests/support/sim/KSiteUnits.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Binary = KTest::KCalvoriaDeviceSimulator;
    using Text = KTest::KPembraDeviceSimulator;

    long long simHostNanoseconds()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    juce::uint64 simHostIDOf (const Binary::MAC& mac)
    {
        juce::uint64 id = 0;
        for (const auto byte : mac)
            id = (id << 8) | byte;
        return id;
    }
}

int main (int argc, char* argv[])
{
    std::map<std::string, int> options { { "text", 0 }, { "binary", 0 }, { "textPort", 19153 }, { "binaryInfoPort", 10002 },
                                         { "binaryDevicePort", 10002 }, { "binaryCommandPort", 10001 }, { "heartbeatMs", 1000 },
                                         { "seconds", 10 }, { "echo", 0 }, { "targets", 0 }, { "emptyDesign", 0 },
                                         { "udpTests", 0 }, { "site", 0 } };
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);
        const auto equals = argument.find ('=');
        if (equals == std::string::npos || options.count (argument.substr (0, equals)) == 0)
        {
            std::fprintf (stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
        options[argument.substr (0, equals)] = std::atoi (argument.c_str() + equals + 1);
    }

    const auto& siteTexts = KTest::KgetSiteTextUnits();
    const auto& siteBinaries = KTest::KgetSiteBinaryUnits();
    const bool site = options["site"] != 0;
    if (site)
    {
        options["text"] = (int) siteTexts.size();
        options["binary"] = (int) siteBinaries.size();
    }

    int index = 0;
    std::vector<std::unique_ptr<Text>> texts;
    std::vector<juce::uint64> textIDs;
    for (int i = 0; i < options["text"]; ++i, ++index)
    {
        const auto mac = juce::String::formatted ("00-1D-C1-10-%02X-%02X", (index >> 8) & 0xFF, index & 0xFF);
        textIDs.push_back (simHostIDOf ({ 0x00, 0x1D, 0xC1, 0x10, (juce::uint8) ((index >> 8) & 0xFF), (juce::uint8) (index & 0xFF) }));
        Text::Identity identity;
        identity.mac = mac;
        identity.model = "T4";
        identity.name = "Text unit " + juce::String (i + 1);
        if (site)
            identity = KTest::KsiteTextIdentity (siteTexts[(size_t) i], mac);
        texts.push_back (std::make_unique<Text> ("127.0.0.1", options["textPort"], identity));
        if (site)
            KTest::KfitOutSiteTextUnit (*texts.back());
        for (int t = 0; t < options["targets"]; ++t)
            texts.back()->KsetValue ("/DSP/PEMX/3/9/" + std::to_string (t) + "/0/1", "0");
        if (options["udpTests"] != 0 && ! texts.back()->KanswerUdpTests())
            return 1;
    }

    std::vector<std::unique_ptr<Binary>> binaries;
    std::vector<Binary::MAC> binaryMACs;
    for (int i = 0; i < options["binary"]; ++i, ++index)
    {
        const Binary::MAC mac { 0x00, 0x1D, 0xC1, 0x20, (juce::uint8) ((index >> 8) & 0xFF), (juce::uint8) (index & 0xFF) };
        Binary::Identity identity;
        if (site)
        {
            identity = KTest::KsiteBinaryIdentity (siteBinaries[(size_t) i], mac);
        }
        else
        {
            identity.mac = mac;
            identity.model = "CALVORIA-0202";
            identity.name = "Binary unit " + std::to_string (i + 1);
        }
        binaryMACs.push_back (identity.mac);
        binaries.push_back (std::make_unique<Binary> (identity, Binary::Ports { options["binaryDevicePort"], options["binaryCommandPort"],
                                                                                options["binaryInfoPort"], true }));
        if (options["echo"] != 0)
            binaries.back()->KsetValueReports (options["binaryInfoPort"]);
        if (options["emptyDesign"] != 0)
        {
            auto queries = binaries.back()->KgetQueries();
            queries.netlist = { 0xFFFFFFFFu, {} };
            queries.schematic = { 0xFFFFFFFFu, {} };
            binaries.back()->KsetQueries (queries);
        }
    }

    for (const auto& device : texts)
        if (! device->KisRunning())
            return 1;
    for (const auto& device : binaries)
        if (! device->KisRunning())
            return 1;
    std::printf ("ready\n");
    std::fflush (stdout);

    const auto beat = [&] (bool first)
    {
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const auto sentAt = simHostNanoseconds();
            texts[i]->KsendHeartBeat();
            if (first)
                std::printf ("first %012llX %lld\n", (unsigned long long) textIDs[i], sentAt);
        }
        for (size_t i = 0; i < binaries.size(); ++i)
        {
            const auto sentAt = simHostNanoseconds();
            const auto& mac = binaryMACs[i];
            binaries[i]->KsendDatagram (options["binaryInfoPort"], binaries[i]->KheartBeatFrame());
            // Its information goes out only as the answer to the console's request, which
            // each unit hears on the loopback network's broadcast address.
            if (first)
                std::printf ("first %012llX %lld\n", (unsigned long long) simHostIDOf (mac), sentAt);
        }
        std::fflush (stdout);
    };

    beat (true);
    std::printf ("announced\n");
    std::fflush (stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (options["seconds"]);
    const auto period = std::chrono::milliseconds (std::max (1, options["heartbeatMs"]));
    auto next = std::chrono::steady_clock::now() + period;
    while (next < end)
    {
        std::this_thread::sleep_until (next);
        beat (false);
        next += period;
    }
    return 0;
}
