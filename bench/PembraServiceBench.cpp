/*
 * Runs two measurements over one kind of rig, which points the service singleton at a simulated
 * device: single writes timed until their echo returns, and a stream of meters counted and timed
 * on arrival. Values come back through listeners registered with the service, which pass them to
 * the measuring thread through atomics, an event or a mutex. The service outlives each run, so
 * listeners must be taken off before they are destroyed, and the rig must be the last to go.
 */
#include "bench/KBench.h"
#include "discovery/KPembraDeviceID.h"
#include "foundation/KNetworkAddress.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "services/KPembraMessage.h"
#include "services/KPembraService.h"
#include "services/KPembraServiceListeners.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The Pembra service against the simulated text-protocol device on loopback: a value written
// on the command connection until the device's "Update" of it reaches the DSP listeners,
// against two plain sockets exchanging the same frames, and 1000 subscribed meters streamed
// at 10 Hz. The console's own settings and managers of the bench's own.
namespace
{
    using PembraBenchSim = KTest::KPembraDeviceSimulator;

    constexpr juce::uint64 kPembraBenchDeviceID = 0x001DC1000001ULL; // the simulator's MAC

    double pembraBenchMilliseconds (std::chrono::steady_clock::time_point since,
                                    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now())
    {
        return std::chrono::duration<double, std::milli> (until - since).count();
    }

    // Listeners are handed a numeric key, not the target's text, so each listener below works out
    // the key it looks for once and then compares numbers. The length passed is in UTF-8 bytes,
    // without the terminator.
    juce::uint64 pembraBenchKeyOf (const juce::String& target)
    {
        juce::uint64 key = 0;
        KPembraMessage::KdetermineTargetID (reinterpret_cast<const juce::uint8*> (target.toRawUTF8()), (int) target.getNumBytesAsUTF8(), key);
        return key;
    }

    /** The service's command and update clients started on a context of their own, and a
        record of the simulated device; stopped and given their context back at the end. */
    class PembraBenchRig
    {
    public:
        // The singleton's context is copied here, before the body replaces it, so that the
        // destructor can put it back.
        PembraBenchRig() : savedContext (service().KgetNetworkContext())
        {
            // The timer manager is never started: no tick closes a connection between samples.
            cleanup.KstartManager();
            // The context holds the addresses of this rig's own members, so it may only be in use
            // by the service while the rig lives.
            context.timerManager = &timer;
            context.cleanupManager = &cleanup;

            // Address and ports are read from the simulator, which as a member is already
            // constructed when this body runs.
            record.KsetDeviceID (kPembraBenchDeviceID);
            KIPv4Bytes ip {};
            KUtility::KconvertIPTextToBytes (device.KgetAddress(), ip.data());
            record.KsetIPAddress (ip);
            record.KsetControlPort ((juce::uint32) device.KgetIdentity().controlPort);
            record.KsetUpdatePort ((juce::uint32) device.KgetIdentity().updatePort);

            // The context has to be in place before the clients start, as they are meant to run on
            // it.
            service().KsetNetworkContext (context);
            service().KstartTCPClients();
        }

        ~PembraBenchRig()
        {
            // Undoes the constructor in reverse: the clients stop while the timer, the cleanup
            // manager and the device still exist, since members are destroyed only after this
            // body.
            service().KstopTCPClients();
            service().KsetNetworkContext (savedContext);
        }

        static KPembraService& service() { return KPembraService::KgetInstance(); }

        const KNetworkContext savedContext;
        KNetworkTimerManager timer;
        KNetworkThreadCleanupManager cleanup;
        KNetworkContext context;
        PembraBenchSim device { "127.0.0.1", 0 };
        KPembraDeviceID record;
    };

    //==============================================================================
    constexpr int kPembraBenchWrites = 2000;
    constexpr int kPembraBenchWarmUp = 25;  // per trial
    constexpr int kPembraBenchTrials = 4;
    const juce::String kPembraBenchTarget = "/DSP/p1";

    /** Wakes the writer when the value it waits for has come back. */
    struct PembraBenchEcho : public KPembraDSPServiceListener
    {
        void KDSPPembraDataUpdated (juce::uint64 deviceID, juce::uint64 targetKey, const juce::String& value) override
        {
            if (deviceID != kPembraBenchDeviceID || targetKey != key)
                return;
            // The value is stored before the signal, so a writer woken by it finds the new value.
            heard = value.getIntValue();
            arrived.signal();
        }

        // Waits for exactly this value, so an older echo only causes another pass. A signal that
        // comes between the test and the wait is not lost, because the event stays set until a
        // wait consumes it. The deadline is tested once per pass and a wait lasts at most 100 ms,
        // so a missing echo is given up after about 2.1 s at the latest.
        bool KwaitFor (int value)
        {
            const auto due = std::chrono::steady_clock::now() + std::chrono::seconds (2);
            while (heard.load() != value)
            {
                if (std::chrono::steady_clock::now() > due)
                    return false;
                arrived.wait (100);
            }
            return true;
        }

        const juce::uint64 key = pembraBenchKeyOf (kPembraBenchTarget);
        // Writes count up from 0, so -1 cannot match an awaited value before anything has arrived.
        std::atomic<int> heard { -1 };
        juce::WaitableEvent arrived;
    };

    /** A blocking connection to one of the device's ports that reads whole frames. */
    class PembraBenchPlainSocket
    {
    public:
        PembraBenchPlainSocket (const juce::String& address, int port)
        {
            handle = ::socket (AF_INET, SOCK_STREAM, 0);
            sockaddr_in remote {};
            remote.sin_family = AF_INET;
            remote.sin_port = htons ((uint16_t) port);
            ::inet_pton (AF_INET, address.toRawUTF8(), &remote.sin_addr);
            // A failed connect is only noted here; the caller has to ask KisConnected() before it
            // exchanges frames.
            connected = ::connect (handle, reinterpret_cast<sockaddr*> (&remote), sizeof (remote)) == 0;
            // Without TCP_NODELAY a small frame could be held back until earlier data is
            // acknowledged, and that delay would count as exchange time.
            const int one = 1;
            ::setsockopt (handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof (one));
        }

        ~PembraBenchPlainSocket() { ::close (handle); }

        bool KisConnected() const noexcept { return connected; }

        bool Ksend (const std::string& frame)
        {
            // MSG_NOSIGNAL turns a send on a closed connection into an error result instead of a
            // SIGPIPE that would end the process. A partial send counts as a failure too.
            return ::send (handle, frame.data(), frame.size(), MSG_NOSIGNAL) == (ssize_t) frame.size();
        }

        /** The next frame, up to and with its CR; empty when the connection ended. */
        std::string KreadFrame()
        {
            // One recv may bring part of a frame or more than one. If it brings "A\rB", this call
            // returns "A\r" and leaves "B" in pending, where a later call completes it. Buffered
            // bytes are searched first, so recv is called only when no whole frame is waiting.
            for (;;)
            {
                const auto end = pending.find ('\r');
                if (end != std::string::npos)
                {
                    auto frame = pending.substr (0, end + 1);
                    pending.erase (0, end + 1);
                    return frame;
                }

                char bytes[4096];
                const auto n = ::recv (handle, bytes, sizeof (bytes), 0);
                if (n <= 0)
                    return {};
                pending.append (bytes, (size_t) n);
            }
        }

    private:
        int handle = -1;
        bool connected = false;
        std::string pending;
    };

    /** Writes of the subscribed target, each until the value has come back: through the
        service (its update connection subscribed meanwhile) or through two plain sockets that
        exchange the same frames (the write on the control port with its "Ok", the "Update"
        read from their own subscribed update connection). Warm-up writes are not counted. */
    class PembraBenchRoundTrips
    {
    public:
        // Both plain connections are opened once here and kept for all trials, so no sample
        // includes a connection being set up.
        explicit PembraBenchRoundTrips (PembraBenchRig& rigToUse)
            : rig (rigToUse),
              control (rig.device.KgetAddress(), rig.device.KgetIdentity().controlPort),
              update (rig.device.KgetAddress(), rig.device.KgetIdentity().updatePort)
        {
            rig.service().KaddDSPServiceListener (&echo);
        }

        ~PembraBenchRoundTrips() { rig.service().KremoveDSPServiceListener (&echo); }

        bool KthroughTheService (int writes, std::vector<double>& milliseconds)
        {
            // A successful send does not show that the device has acted on it, so the device's own
            // count is awaited. Expecting exactly 1 works only because each path ends by
            // unsubscribing and waiting for 0.
            if (! rig.service().KsendDSPSubscriptionMessage (&rig.record, { kPembraBenchTarget }) || ! ksubscribed (1))
                return false;

            for (int i = 0; i < kPembraBenchWarmUp + writes; ++i)
            {
                // The counter runs on through both paths and all trials, so no value is used twice
                // and an old echo cannot pass for a new one: the first service trial writes 0 to
                // 524, the plain trial after it 525 to 1049.
                const int value = next++;
                const auto start = std::chrono::steady_clock::now();
                if (! rig.service().KsendTCPCommand (&rig.record, kPembraBenchTarget, juce::String (value)) || ! echo.KwaitFor (value))
                    return false;
                // The first 25 passes are sent and awaited like the others but leave no sample.
                if (i >= kPembraBenchWarmUp)
                    milliseconds.push_back (pembraBenchMilliseconds (start));
            }

            return rig.service().KsendDSPUnsubscriptionMessage (&rig.record, { kPembraBenchTarget }) && ksubscribed (0);
        }

        bool KthroughPlainSockets (int writes, std::vector<double>& milliseconds)
        {
            // The hex escape ends before "Subscribe" because S is not a hex digit. A command
            // starting with a letter from A to F would be read as part of the escape and would
            // need a split literal.
            if (! control.KisConnected() || ! update.KisConnected()
                || ! update.Ksend ("\x1bSubscribe " + kPembraBenchTarget.toStdString() + ":\r") || ! ksubscribed (1))
                return false;

            for (int i = 0; i < kPembraBenchWarmUp + writes; ++i)
            {
                juce::String text;
                // The frame is finished before the clock starts, so a plain sample holds only the
                // sending, the device's work and the reading of both answers.
                KPembraService::KgetDSPWriteCommandString (kPembraBenchTarget, juce::String (next++), text);
                const auto frame = "\x1b" + text.toStdString() + "\r";

                const auto start = std::chrono::steady_clock::now();
                // "Ok" and "Update" come on separate connections, so their order of arrival does
                // not matter: an early "Update" waits in its socket until it is read. One frame is
                // taken from each connection per write, which keeps both in step with the writes.
                if (! control.Ksend (frame) || PembraBenchSim::KcommandWordOf (control.KreadFrame()) != "Ok"
                    || PembraBenchSim::KcommandWordOf (update.KreadFrame()) != "Update")
                    return false;
                if (i >= kPembraBenchWarmUp)
                    milliseconds.push_back (pembraBenchMilliseconds (start));
            }

            return update.Ksend ("\x1bUnsubscribe " + kPembraBenchTarget.toStdString() + ":\r") && ksubscribed (0);
        }

    private:
        bool ksubscribed (size_t count)
        {
            return KTest::KwaitUntil ([&] { return rig.device.KgetSubscriptions().size() == count; });
        }

        PembraBenchRig& rig;
        PembraBenchEcho echo;
        PembraBenchPlainSocket control, update;
        int next = 0;
    };

    int runPembraParamRoundTrip (const juce::StringArray&)
    {
        const juce::String name = "pembra-param-roundtrip";
        PembraBenchRig rig;
        // Declared after the rig and so destroyed before it, which takes the echo listener off
        // before the rig stops the clients.
        PembraBenchRoundTrips roundTrips (rig);
        std::vector<double> serviceMs, plainMs;

        // Alternating, so that a busy moment of the machine hits both.
        for (int trial = 0; trial < kPembraBenchTrials; ++trial)
        {
            // Each call appends to the same vector, so after four trials both vectors hold 2000
            // samples.
            if (! roundTrips.KthroughTheService (kPembraBenchWrites / kPembraBenchTrials, serviceMs))
            {
                std::fprintf (stderr, "%s: a write through the service did not come back\n", name.toRawUTF8());
                return 1;
            }
            if (! roundTrips.KthroughPlainSockets (kPembraBenchWrites / kPembraBenchTrials, plainMs))
            {
                std::fprintf (stderr, "%s: the plain-socket exchange failed\n", name.toRawUTF8());
                return 1;
            }
        }

        KBench::KprintAgainstBaseline (name, serviceMs, plainMs, "ms");
        return 0;
    }

    //==============================================================================
    constexpr int kPembraBenchMeters = 1000;
    constexpr int kPembraBenchMeterRate = 10;
    int pembraBenchMeterSeconds() { return KBench::KsizeFor (10, 1); }

    /** Counts the values handed on, and notes when the last meter of each frame arrived. */
    struct PembraBenchMeterCounter : public KPembraDSPServiceListener
    {
        void KDSPPembraDataUpdated (juce::uint64, juce::uint64 targetKey, const juce::String& value) override
        {
            ++values;
            if (targetKey != lastKey)
                return;
            // The time is taken before the lock, so waiting for the mutex does not add to the
            // latency. Only the last meter's value gets this far; the others cost a count and a
            // comparison.
            const auto now = std::chrono::steady_clock::now();
            const auto frame = (size_t) value.getIntValue();
            const std::lock_guard<std::mutex> lock (mutex);
            // The value serves as the frame's index. If frame 3 arrives while the list holds two
            // entries, it grows to four and entry 2 keeps the default time, the clock's epoch,
            // which marks a frame whose last value has not been seen.
            if (frame >= arrivals.size())
                arrivals.resize (frame + 1);
            arrivals[frame] = now;
        }

        // Meters are numbered from 0, so the last of 1000 is "/DSP/m999".
        const juce::uint64 lastKey = pembraBenchKeyOf ("/DSP/m" + juce::String (kPembraBenchMeters - 1));
        std::atomic<long> values { 0 };
        std::mutex mutex;
        std::vector<std::chrono::steady_clock::time_point> arrivals;
    };

    int runPembraMeters (const juce::StringArray&)
    {
        const juce::String name = "pembra-meters";
        PembraBenchRig rig;
        PembraBenchMeterCounter counter;

        juce::StringArray targets;
        std::vector<std::pair<std::string, std::string>> frameValues;
        for (int i = 0; i < kPembraBenchMeters; ++i)
        {
            targets.add ("/DSP/m" + juce::String (i));
            // Gives -3000 for meter 0 up to 999 * 7 - 3000 = 3993 for meter 999. These values are
            // used only for the direct handler calls further down. The last one must not be
            // negative, since the counter uses it as an index.
            frameValues.emplace_back (targets[i].toStdString(), std::to_string (i * 7 - 3000));
        }

        if (! rig.service().KsendDSPSubscriptionMessage (&rig.record, targets)
            || ! KTest::KwaitUntil ([&] { return rig.device.KgetSubscriptions().size() == (size_t) kPembraBenchMeters; }))
        {
            std::fprintf (stderr, "%s: the subscriptions did not reach the device\n", name.toRawUTF8());
            return 1;
        }

        // Added only once the device holds all subscriptions, so values handed on before the
        // stream are not counted.
        rig.service().KaddDSPServiceListener (&counter);
        rig.device.KstartMeters (kPembraBenchMeters, kPembraBenchMeterRate);
        juce::Thread::sleep (pembraBenchMeterSeconds() * 1000);
        rig.device.KstopMeters();

        const auto sendTimes = rig.device.KgetMeterSendTimes();
        // The expected total rests on the frames the device noted as sent, not on rate times
        // duration: 100 send times make 100,000 values.
        const long sent = (long) kPembraBenchMeters * (long) sendTimes.size();
        // The wait's result is not used: values still missing when it ends show up as a delivered
        // fraction below 1 and do not fail the run.
        KTest::KwaitUntil ([&] { return counter.values.load() >= sent; }, 2000);
        const double delivered = sent > 0 ? (double) counter.values.load() / (double) sent : 0.0;
        rig.service().KremoveDSPServiceListener (&counter);

        // The update connection's reader waits 20 ms after a round in which no frame came: a
        // frame that arrives during that wait is handed on up to 20 ms late.
        std::vector<double> latencyMs;
        {
            const std::lock_guard<std::mutex> lock (counter.mutex);
            // Stops at the shorter list, as the last frames may not have arrived. Entries still at
            // the default time lie before their send time and are skipped, so a lost frame lowers
            // the delivered fraction but leaves the latencies alone.
            for (size_t i = 0; i < sendTimes.size() && i < counter.arrivals.size(); ++i)
                if (counter.arrivals[i] >= sendTimes[i])
                    latencyMs.push_back (pembraBenchMilliseconds (sendTimes[i], counter.arrivals[i]));
        }

        // The handler's own cost per 1000-value frame, called directly as the update
        // connection's reader calls it.
        PembraBenchMeterCounter direct;
        // A fresh counter, so that its total covers the direct calls and not the streamed values.
        rig.service().KaddDSPServiceListener (&direct);
        const auto frame = PembraBenchSim::KbuildFrame ("Update", frameValues, false);
        juce::MemoryBlock block (frame.data(), frame.size());
        constexpr int calls = 2000;
        const auto handlerStart = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            rig.service().KpembraMessageHandler (kPembraBenchDeviceID, rig.device.KgetAddress(), rig.device.KgetIdentity().updatePort, block,
                                                 (int) block.getSize());
        // Total milliseconds times 1000, divided by the calls, gives microseconds per frame: 400
        // ms for 2000 calls would be 200 us.
        const double perFrameUs = pembraBenchMilliseconds (handlerStart) * 1000.0 / calls;
        rig.service().KremoveDSPServiceListener (&direct);

        // Checked straight after the loop without waiting, which relies on the handler passing on
        // all values before it returns. The count must be exactly 2000 * 1000 = 2,000,000.
        if (direct.values.load() != (long) calls * kPembraBenchMeters)
        {
            std::fprintf (stderr, "%s: the handler passed on %ld values of %ld\n", name.toRawUTF8(), direct.values.load(),
                          (long) calls * kPembraBenchMeters);
            return 1;
        }

        KBench::KprintFigure (name, "frames", (double) sendTimes.size(), "count");
        KBench::KprintFigure (name, "delivered", delivered, "fraction");
        KBench::KprintFigure (name, "handler-us", perFrameUs, "us");
        KBench::KprintFigure (name, "latency-p50", KBench::Kmedian (latencyMs), "ms");
        KBench::KprintFigure (name, "latency-p99", KBench::Kpercentile (latencyMs, 99), "ms");
        return 0;
    }

    const KBench::KRegistration pembraParamRoundTripRegistration (
        "pembra-param-roundtrip",
        "2000 \"Set\" writes of a subscribed value to the simulated text-protocol device, each until its \"Update\" "
        "reaches the DSP listeners, against plain sockets exchanging the same frames; p50 and p99 over four "
        "alternating trials",
        runPembraParamRoundTrip);

    const KBench::KRegistration pembraMetersRegistration (
        "pembra-meters",
        "1000 subscribed meters of the simulated text-protocol device, one \"Update\" frame at 10 Hz for 10 s: fraction "
        "delivered, the handler's cost per frame and the latency from send to the last value",
        runPembraMeters);
}
