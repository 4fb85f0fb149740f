/*
 * Measures KCalvoriaService against a simulated device in the same process, with three benchmarks
 * that register themselves. Each builds a CalvoriaBenchRig, which lends the shared service a
 * network context of its own and puts the old one back when it is destroyed, so two rigs must not
 * be alive together. Parameter writes and transfers need only the clients that the rig starts,
 * while the metering benchmark also opens the datagram servers. A failed exchange returns 1 before
 * any figure is printed.
 */
#include "bench/KBench.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KNetworkAddress.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "services/KCalvoriaCPUDataMessages.h"
#include "services/KCalvoriaService.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

// The Calvoria service against the simulated binary-protocol device on loopback: DSP writes
// one at a time against a plain socket sending the same frames, monitored values arriving in
// datagrams of 70, and netlist loads and reads in segments. The console's own settings, but
// free datagram ports, and managers of the bench's own.
namespace
{
    using CalvoriaBenchSim = KTest::KCalvoriaDeviceSimulator;

    const CalvoriaBenchSim::MAC kCalvoriaBenchConsoleMAC { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };
    const CalvoriaBenchSim::MAC kCalvoriaBenchDeviceMAC { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
    // The six bytes of the device MAC read as one number, highest byte first. The two must be
    // changed together: datagrams carry the MAC, while monitoring is asked for by ID.
    constexpr juce::uint64 kCalvoriaBenchDeviceID = 0x001122334455ULL;

    /** The service started on a context of its own, with the simulated device as target;
        stopped and given its context back at the end. */
    class CalvoriaBenchRig
    {
    public:
        CalvoriaBenchRig() : savedContext (service().KgetNetworkContext())
        {
            cleanup.KstartManager();
            // Points broadcasts at the simulator's own address.
            context.settings.broadcastAddress = device.KgetAddress();
            // Has to agree with the ports given to the simulator in the device member below.
            context.settings.binaryProtocolDeviceUDPPort = 10002;
            // Held while the rig lives, so that no program beside it shares them.
            context.settings.binaryProtocolInfoPort = ports.Kreserve();
            context.settings.binaryProtocolValuePort = ports.Kreserve();
            context.settings.binaryProtocolNoticePort = ports.Kreserve();
            // The context holds plain pointers to the rig's managers, so it may be in use only
            // while the rig lives.
            context.timerManager = &timer;
            context.cleanupManager = &cleanup;

            console.KsetMAC (kCalvoriaBenchConsoleMAC);
            console.KsetDeviceID (KUtility::KconvertMACBytesToInt64 (kCalvoriaBenchConsoleMAC.data()));
            console.KsetName ("Console");

            target.KsetMAC (kCalvoriaBenchDeviceMAC);
            target.KsetDeviceID (kCalvoriaBenchDeviceID);
            // The target takes its address as bytes, so the simulator's text form is converted
            // first.
            KIPv4Bytes ip {};
            KUtility::KconvertIPTextToBytes (device.KgetAddress(), ip.data());
            target.KsetIPAddress (ip);

            // The context goes in before the clients start, so that they start with the rig's
            // ports and managers.
            service().KsetNetworkContext (context);
            service().KstartClients();
        }

        ~CalvoriaBenchRig()
        {
            // Servers and clients stop while the rig's context is still in place. The members are
            // destroyed after this body, so by then the service no longer holds the context that
            // points at them. The servers are stopped here even in the benchmarks that did not
            // start them.
            service().KstopUDPServers();
            service().KstopClients();
            service().KsetNetworkContext (savedContext);
        }

        static KCalvoriaService& service() { return KCalvoriaService::KgetInstance(); }

        // Only the metering benchmark calls this, as the others receive no datagrams. The list of
        // ports that failed is dropped and the result alone is passed on.
        bool KstartServers()
        {
            juce::Array<int> failed;
            return service().KstartUDPServers (&console, failed);
        }

        // A copy taken before the constructor body changes the shared service; the destructor
        // gives it back.
        const KNetworkContext savedContext;
        KNetworkTimerManager timer;
        KNetworkThreadCleanupManager cleanup;
        // Keeps the three chosen ports reserved for as long as the rig exists.
        KTest::KUdpPortReservations ports;
        KNetworkContext context;
        CalvoriaBenchSim device { CalvoriaBenchSim::Ports { 10002, 10001, 10002 } };
        KCalvoriaDeviceID console;
        KCalvoriaDeviceID target;
    };

    // Gives each index its own module ID, while the names repeat every ten: index 57 becomes EQ07
    // with module ID 57. The key is updated last, after all the fields have been set.
    void calvoriaBenchParameter (KDSPKelvanParameterID& parameter, int index)
    {
        parameter.KsetModuleDefinitionName ("EQ0" + juce::String (index % 10));
        parameter.KsetModuleType (3);
        parameter.KsetModuleID ((juce::uint16) index);
        parameter.KsetChannel (1);
        parameter.KsetAux (0);
        parameter.KsetParameterNumber (7);
        parameter.KupdateParameterKey();
    }

    double calvoriaBenchMilliseconds (std::chrono::steady_clock::time_point since)
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - since).count();
    }

    //==============================================================================
    constexpr int kCalvoriaBenchWrites = 2000;
    // These first exchanges are carried out but not recorded, on the service's side and on the
    // plain socket's alike, which leaves 2000 samples for each.
    constexpr int kCalvoriaBenchWarmUp = 100;

    /** The same write frames over one plain blocking socket, each reply read whole. */
    bool calvoriaBenchPlainWrites (const juce::String& address, const std::vector<std::vector<juce::uint8>>& frames,
                                   std::vector<double>& milliseconds)
    {
        const int handle = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in remote {};
        remote.sin_family = AF_INET;
        remote.sin_port = htons (10001);
        ::inet_pton (AF_INET, address.toRawUTF8(), &remote.sin_addr);
        if (::connect (handle, reinterpret_cast<sockaddr*> (&remote), sizeof (remote)) != 0)
        {
            ::close (handle);
            return false;
        }

        // Without this, Nagle's algorithm could hold small frames back and make the baseline look
        // slower than the network is.
        const int one = 1;
        ::setsockopt (handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof (one));

        bool sound = true;
        for (size_t i = 0; sound && i < frames.size(); ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            const auto& frame = frames[i];
            // A short send counts as a failure. MSG_NOSIGNAL makes a closed connection an error
            // result instead of a signal that would end the program.
            sound = ::send (handle, frame.data(), frame.size(), MSG_NOSIGNAL) == (ssize_t) frame.size();

            juce::uint8 reply[20];
            // TCP may deliver the 20 bytes in pieces, so reading goes on until the reply is whole.
            // A result of zero, meaning the peer has closed, or a negative one ends the exchange
            // and is not added to the count.
            for (size_t received = 0; sound && received < sizeof (reply);)
            {
                const auto n = ::recv (handle, reply + received, sizeof (reply) - received, 0);
                sound = n > 0;
                received += sound ? (size_t) n : 0;
            }

            if ((int) i >= kCalvoriaBenchWarmUp)
                milliseconds.push_back (calvoriaBenchMilliseconds (start));
        }

        ::close (handle);
        return sound;
    }

    // Turns hexadecimal pairs separated by spaces into bytes: "02 1F" gives 0x02 and 0x1F. Empty
    // tokens, as left by a doubled or trailing space, are skipped.
    std::vector<juce::uint8> calvoriaBenchBytesOfText (const juce::String& text)
    {
        std::vector<juce::uint8> bytes;
        for (const auto& pair : juce::StringArray::fromTokens (text, " ", ""))
            if (pair.isNotEmpty())
                bytes.push_back ((juce::uint8) pair.getHexValue32());
        return bytes;
    }

    int runCalvoriaParamRoundTrip (const juce::StringArray&)
    {
        const juce::String name = "calvoria-param-roundtrip";
        CalvoriaBenchRig rig;
        KDSPKelvanParameterID parameter;
        std::vector<double> serviceMs, plainMs;
        std::vector<std::vector<juce::uint8>> frames;

        for (int i = 0; i < kCalvoriaBenchWrites + kCalvoriaBenchWarmUp; ++i)
        {
            // Goes round 200 different parameters, with the loop counter as the value, so that
            // successive writes are not the same.
            calvoriaBenchParameter (parameter, i % 200);
            const auto start = std::chrono::steady_clock::now();
            if (! rig.service().KsendDSPWriteCommand (&rig.target, &parameter, (juce::uint32) i))
            {
                std::fprintf (stderr, "%s: write %d failed\n", name.toRawUTF8(), i);
                return 1;
            }
            if (i >= kCalvoriaBenchWarmUp)
                serviceMs.push_back (calvoriaBenchMilliseconds (start));

            // The matching frame is built after the time has been taken, so its cost is not
            // counted as the service's. It uses the same target, parameter and value as the write
            // just timed.
            juce::String text;
            KCalvoriaService::KobtainDSPWriteCommandString (&rig.target, &parameter, (juce::uint32) i, text);
            frames.push_back (calvoriaBenchBytesOfText (text));
        }

        // Runs after the service's writes are finished, so the two series are not timed against
        // each other's traffic.
        if (! calvoriaBenchPlainWrites (rig.device.KgetAddress(), frames, plainMs))
        {
            std::fprintf (stderr, "%s: the plain-socket exchange failed\n", name.toRawUTF8());
            return 1;
        }

        KBench::KprintAgainstBaseline (name, serviceMs, plainMs, "ms");
        return 0;
    }

    //==============================================================================
    constexpr int kCalvoriaBenchMeterValues = 1000;
    int calvoriaBenchMeterRounds() { return KBench::KsizeFor (100, 10); } // 10 Hz for 10 s
    constexpr int kCalvoriaBenchValuesPerDatagram = 70;

    /** Counts the values the service hands on. */
    struct CalvoriaBenchValueCounter : public KCalvoriaDSPServiceListener
    {
        void KDSPCalvoriaDataUpdated (juce::uint64, const KDSPKelvanParameterID*, juce::int32) override { ++values; }
        void KhasDeviceDSPProxies (juce::uint64, bool& hasProxies) override { hasProxies = true; }
        // Atomic because the bench reads it while the service may be counting on another thread.
        std::atomic<long> values { 0 };
    };

    // Builds one value datagram: a two-byte count, highest byte first, then an address and a
    // four-byte value for each entry. A count of 70 is written as 00 46 and the value 1234 as 00
    // 00 04 D2.
    CalvoriaBenchSim::Bytes calvoriaBenchValueFrame (int first, int count, juce::uint32 value)
    {
        CalvoriaBenchSim::Bytes payload { (juce::uint8) (count >> 8), (juce::uint8) count };
        for (int i = first; i < first + count; ++i)
        {
            // Carries the same fields as calvoriaBenchParameter sets: name, type 3, module ID,
            // channel 1, aux 0 and parameter 7. For i = 300 the name is EQ00 and the ID bytes are
            // 01 2C.
            const CalvoriaBenchSim::Address address { 'E', 'Q', '0', (juce::uint8) ('0' + i % 10), 0, 0, 0, 0,
                                                      3, (juce::uint8) (i >> 8), (juce::uint8) i, 1, 0, 7 };
            payload.insert (payload.end(), address.begin(), address.end());
            for (int shift = 24; shift >= 0; shift -= 8)
                payload.push_back ((juce::uint8) (value >> shift));
        }
        return CalvoriaBenchSim::KbuildFrame (2, kCalvoriaBenchDeviceMAC, kCalvoriaBenchConsoleMAC, 2, 0, payload);
    }

    int runCalvoriaMeters (const juce::StringArray&)
    {
        const juce::String name = "calvoria-meters";
        CalvoriaBenchRig rig;
        CalvoriaBenchValueCounter counter;
        if (! rig.KstartServers())
        {
            std::fprintf (stderr, "%s: the console's datagram ports did not open\n", name.toRawUTF8());
            return 1;
        }
        // Device and listener are registered before the first datagram is sent, so that no value
        // arrives without someone to count it.
        rig.service().KaddMonitoredDevice (kCalvoriaBenchDeviceID);
        rig.service().KaddDSPServiceListener (&counter);

        std::vector<CalvoriaBenchSim::Bytes> frames;
        // 1000 values make 14 datagrams of 70 and a last one of 20, so 15 for each round.
        for (int first = 0; first < kCalvoriaBenchMeterValues; first += kCalvoriaBenchValuesPerDatagram)
            frames.push_back (calvoriaBenchValueFrame (first, juce::jmin (kCalvoriaBenchValuesPerDatagram, kCalvoriaBenchMeterValues - first), 1234));

        const int port = rig.context.settings.binaryProtocolValuePort;
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < calvoriaBenchMeterRounds(); ++round)
        {
            for (const auto& frame : frames)
                rig.device.KsendDatagram (port, frame);

            // Each deadline is reckoned from the common start and not from the round before, so
            // sleeping a little too long does not add up and the rate stays at ten rounds a
            // second.
            const auto due = start + std::chrono::milliseconds (100 * (round + 1));
            while (std::chrono::steady_clock::now() < due)
                juce::Thread::sleep (1);
        }

        // 100 rounds make 100,000 values.
        const long sent = (long) kCalvoriaBenchMeterValues * calvoriaBenchMeterRounds();
        // Gives the last datagrams up to two seconds to arrive. Running out of time is no failure,
        // since datagrams may be lost; the fraction delivered is the figure wanted.
        KTest::KwaitUntil ([&] { return counter.values.load() >= sent; }, 2000);
        const double delivered = (double) counter.values.load() / (double) sent;
        // Removed before the direct calls, so that they are timed with one listener and do not add
        // to this count.
        rig.service().KremoveDSPServiceListener (&counter);

        // The handler's own cost per datagram of 70 values, called directly.
        CalvoriaBenchValueCounter direct;
        rig.service().KaddDSPServiceListener (&direct);
        // The first datagram is a full one of 70 values.
        const auto& frame = frames.front();
        const juce::MemoryBlock block (frame.data(), frame.size());
        constexpr int calls = 20000;
        juce::uint8 result = 0;
        const auto handlerStart = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            rig.service().KudpMessageHandler (block, (int) block.getSize(), result);
        // Milliseconds times 1000 over the number of calls: 400 ms for 20,000 calls would be 20
        // microseconds each.
        const double perDatagramUs = calvoriaBenchMilliseconds (handlerStart) * 1000.0 / calls;
        // Both counters are locals while the service outlives this function, so each has to be
        // removed before it goes out of scope.
        rig.service().KremoveDSPServiceListener (&direct);
        rig.service().KremoveMonitoredDevice (kCalvoriaBenchDeviceID);

        KBench::KprintFigure (name, "delivered", delivered, "fraction");
        KBench::KprintFigure (name, "handler-us", perDatagramUs, "us");
        // Scales by 1000 / 70, about 14.3 datagrams: 20 microseconds each would give about 286.
        KBench::KprintFigure (name, "handler-per-1000-values", perDatagramUs * kCalvoriaBenchMeterValues / kCalvoriaBenchValuesPerDatagram, "us");
        return 0;
    }

    //==============================================================================
    bool calvoriaBenchNetlist (CalvoriaBenchRig& rig, int sequenceType, std::vector<juce::uint8>& data)
    {
        KCalvoriaCPUNetlistLoadMessage message;
        juce::uint16 offset = 0;
        // The opening message carries no data; the bytes are handed to the sequence call
        // separately, with 1024 as the segment size.
        message.KinitializeMessage (offset, nullptr, 0);
        message.KloadCommand (sequenceType == 1 ? 0x16 : 0x15, 0, 0);
        return sequenceType == 1
                   ? rig.service().ktcpSendCommandSequenceAndGetReply (&rig.target, 1, 0x14, 0x18, 1024, message, data.data(),
                                                                       (juce::uint32) data.size(), false, 257)
                   : rig.service().ktcpSendCommandSequenceAndGetReply (&rig.target, 0, 0x13, 0x17, 1024, message, data.data(),
                                                                       (juce::uint32) data.size(), false, 258);
    }

    int runCalvoriaTransfer (const juce::StringArray&)
    {
        const juce::String name = "calvoria-transfer";
        CalvoriaBenchRig rig;

        std::vector<juce::uint8> netlist (256 * 1024);
        // The first term repeats every 256 bytes and would make all segments alike. The second
        // adds one every 1021 bytes, so segment n starts with the value n, for n from 0 to 255,
        // and a lost or swapped segment shows in the comparison.
        for (size_t i = 0; i < netlist.size(); ++i)
            netlist[i] = (juce::uint8) (i * 13 + i / 1021);

        auto start = std::chrono::steady_clock::now();
        const bool loaded = calvoriaBenchNetlist (rig, 1, netlist);
        const double loadMs = calvoriaBenchMilliseconds (start);

        // Starts as zeros at full length, so bytes that never arrive differ from the pattern. The
        // read depends on the load before it, which put the netlist on the device.
        std::vector<juce::uint8> readBack (netlist.size());
        start = std::chrono::steady_clock::now();
        const bool read = calvoriaBenchNetlist (rig, 0, readBack);
        const double readMs = calvoriaBenchMilliseconds (start);

        // 250,000 bytes: 244 whole segments and a last one of 144 bytes.
        std::vector<juce::uint8> tail (netlist.begin(), netlist.begin() + 250000);
        // Puts the shorter image straight into the simulator, so that only reading it back is
        // exercised and timed.
        rig.device.KsetImage (0x16, 0, tail);
        std::vector<juce::uint8> tailBack (tail.size());
        start = std::chrono::steady_clock::now();
        const bool tailRead = calvoriaBenchNetlist (rig, 0, tailBack);
        const double tailMs = calvoriaBenchMilliseconds (start);

        // Checked before anything is printed, so that a fast transfer of wrong bytes yields no
        // figures.
        if (! loaded || ! read || readBack != netlist || ! tailRead || tailBack != tail)
        {
            std::fprintf (stderr, "%s: a transfer failed or read back other bytes\n", name.toRawUTF8());
            return 1;
        }

        KBench::KprintFigure (name, "load-ms", loadMs, "ms");
        KBench::KprintFigure (name, "read-ms", readMs, "ms");
        KBench::KprintFigure (name, "read-tail-ms", tailMs, "ms");
        return 0;
    }

    // Constructing these objects registers the benchmarks; nothing else refers to them. The names
    // repeat those under which the functions print their figures, so both have to be changed
    // together.
    const KBench::KRegistration calvoriaParamRoundTripRegistration (
        "calvoria-param-roundtrip",
        "2000 DSP value writes to the simulated binary-protocol device, one at a time, against a plain socket "
        "sending the same frames; p50 and p99",
        runCalvoriaParamRoundTrip);

    const KBench::KRegistration calvoriaMetersRegistration (
        "calvoria-meters",
        "1000 monitored values at 10 Hz for 10 s, 70 per datagram to the value port: fraction delivered and the "
        "handler's cost per datagram",
        runCalvoriaMeters);

    const KBench::KRegistration calvoriaTransferRegistration (
        "calvoria-transfer",
        "load and read of a 256 KiB netlist in 1024-byte segments, and a read of 250,000 bytes (short last segment)",
        runCalvoriaTransfer);
}
