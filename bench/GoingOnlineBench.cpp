#include "bench/KBench.h"
#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceListener.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "services/KCalvoriaService.h"
#include "services/KCalvoriaServiceListeners.h"
#include "services/KPembraMessage.h"
#include "services/KPembraService.h"
#include "services/KPembraServiceListeners.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/sim/KSimulatorSupport.h"

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
    // JUCE's own dispatch of one message, which the console's loop calls; with false it
    // sleeps until one comes.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The console against simulated devices of both families that run in a process of their own
// (console_device_sims), so that only the console's work is measured: how long each device
// takes from its first heartbeat to the device list, the console's CPU while hundreds of
// devices keep beating, and a parameter's round trip from the write to the device's report
// of it.
namespace
{
    constexpr const char* kDiscoveryBench = "discovery";
    constexpr const char* kParamEchoBench = "param-echo";

    long long onlineBenchNanoseconds()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    /** CPU seconds of the calling thread alone. */
    double onlineBenchThreadCPUSeconds()
    {
        timespec now {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec / 1e9;
    }

    /** The threads of this process, as the system counts them (the "Threads:" line of its
        status, which costs far less to read than a walk of its task folder). */
    int onlineBenchThreadCount()
    {
        std::ifstream status ("/proc/self/status");
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("Threads:", 0) == 0)
                return std::atoi (line.c_str() + 8);
        return 0;
    }

    /** The most threads the process held at once while it lives, looked at every 100 ms on
        a thread of its own (which counts among them). */
    class OnlineBenchThreadPeak
    {
    public:
        OnlineBenchThreadPeak()
            : sampler ([this]
                       {
                           std::unique_lock<std::mutex> guard (mutex);
                           while (! stopping)
                           {
                               peak = std::max (peak.load(), onlineBenchThreadCount());
                               woken.wait_for (guard, std::chrono::milliseconds (100));
                           }
                       })
        {
        }

        ~OnlineBenchThreadPeak()
        {
            {
                const std::lock_guard<std::mutex> guard (mutex);
                stopping = true;
            }
            woken.notify_all();
            sampler.join();
        }

        int get() const { return peak.load(); }

    private:
        std::atomic<int> peak { 0 };
        std::mutex mutex;
        std::condition_variable woken;
        bool stopping = false;
        std::thread sampler;
    };

    /** Turns the message loop for the time as the console's own loop turns it: asleep until a
        message or an event comes (a timer ends the time), where the tests' pump wakes every
        millisecond to look. */
    void onlineBenchRunMessageLoop (int milliseconds)
    {
        struct Ender : juce::Timer
        {
            void timerCallback() override
            {
                ended = true;
                stopTimer();
            }
            bool ended = false;
        } ender;

        ender.startTimer (milliseconds);
        while (! ender.ended)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    double onlineBenchCPUSeconds()
    {
        rusage usage {};
        ::getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec / 1e6 + (double) usage.ru_stime.tv_sec
             + (double) usage.ru_stime.tv_usec / 1e6;
    }

    /** The console's core started on ports held for it with every broadcast on the loopback
        network's broadcast address, where every simulated unit hears it; stopped at the end. */
    class OnlineBenchConsole
    {
    public:
        /** Short times: the keep-alive that tells the console a unit's update port comes
            at once rather than after the console's five seconds. */
        explicit OnlineBenchConsole (bool shortTimes)
        {
            KConsoleStartUp::KCoreStartUpOptions options;
            if (shortTimes)
                options.networkContext.settings = KTest::KshortNetworkSettings();
            options.listLocalIPAddresses = [] { return juce::StringArray ("127.0.0.1"); };
            auto& network = options.networkContext.settings;
            network.broadcastAddress = KTest::kLoopbackBroadcastAddress;
            // Held while the console lives: a port merely free a moment ago may be shared by
            // another program's socket, which then takes the reports the units send here.
            for (int* port : { &network.textProtocolDiscoveryPort, &network.binaryProtocolInfoPort, &network.binaryProtocolValuePort,
                               &network.binaryProtocolNoticePort, &network.binaryProtocolDeviceUDPPort, &network.adapterPort,
                               &network.gallentaAdvertisedPort })
                *port = ports.Kreserve();
            settings = network;
            const auto report = KConsoleStartUp::KstartCore (options);
            started = report.librariesLoaded && report.servicesStarted;
        }

        ~OnlineBenchConsole() { KConsoleStartUp::KstopCore(); }

        /** The simulators' arguments for this console's ports. */
        juce::StringArray simulatorArguments() const
        {
            return { "textPort=" + juce::String (settings.textProtocolDiscoveryPort),
                     "binaryInfoPort=" + juce::String (settings.binaryProtocolInfoPort),
                     "binaryDevicePort=" + juce::String (settings.binaryProtocolDeviceUDPPort),
                     "binaryCommandPort=" + juce::String (settings.binaryProtocolCommandPort) };
        }

        KTest::KUdpPortReservations ports;
        bool started = false;
        KNetworkSettings settings;
    };

    /** The simulator process, with the lines it prints read on a thread of their own: the
        moment each device's first heartbeat left. Killed when it goes. */
    class OnlineBenchSimulators
    {
    public:
        explicit OnlineBenchSimulators (const juce::StringArray& arguments)
        {
            juce::StringArray command { CONSOLE_DEVICE_SIMS };
            command.addArray (arguments);
            running = process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
            if (running)
                reader = std::thread ([this] { kread(); });
        }

        ~OnlineBenchSimulators()
        {
            process.kill();
            if (reader.joinable())
                reader.join();
        }

        bool isReady() const { return ready.load(); }
        bool isAnnounced() const { return announced.load(); }

        std::map<juce::uint64, long long> firstHeartBeats() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return firsts;
        }

        bool running = false;

    private:
        void kread()
        {
            std::string pending;
            char buffer[1];
            for (;;)
            {
                // One byte at a time: the process's read fills the whole buffer before it
                // returns, so a larger one would hold back the last lines (and "announced")
                // until the simulators end.
                const int got = process.readProcessOutput (buffer, (int) sizeof (buffer));
                if (got <= 0)
                    return;
                pending.append (buffer, (size_t) got);
                for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
                {
                    const juce::String line (pending.substr (0, end));
                    pending.erase (0, end + 1);
                    const auto words = juce::StringArray::fromTokens (line, " ", "");
                    if (line == "ready")
                        ready = true;
                    else if (line == "announced")
                        announced = true;
                    else if (! line.startsWith ("first"))
                        std::fprintf (stderr, "simulators: %s\n", line.toRawUTF8());
                    else if (words.size() == 3 && words[0] == "first")
                    {
                        const std::lock_guard<std::mutex> guard (mutex);
                        firsts[(juce::uint64) words[1].getHexValue64()] = words[2].getLargeIntValue();
                    }
                }
            }
        }

        juce::ChildProcess process;
        std::thread reader;
        std::atomic<bool> ready { false }, announced { false };
        mutable std::mutex mutex;
        std::map<juce::uint64, long long> firsts;
    };

    /** The simulators' text units (console_device_sims numbers their MACs so). */
    bool onlineBenchIsTextUnit (juce::uint64 deviceID)
    {
        return (deviceID >> 16) == 0x001DC110;
    }

    /** When each device reached the device list, on the message thread. */
    struct AddedDevices : KPhysicalDeviceListener
    {
        void KphysicalDeviceAdded (KPhysicalDevice* device) override
        {
            if (device != nullptr)
                added.emplace (device->KgetDeviceID(), onlineBenchNanoseconds());
        }
        void KphysicalDeviceRemoved (KPhysicalDevice*) override {}
        void KphysicalDeviceUpdated (KPhysicalDevice*) override {}

        std::map<juce::uint64, long long> added;
    };

    int runDiscoveryBench (const juce::StringArray&)
    {
        const int perFamily = KBench::KsizeFor (250, 10);
        const int settlingMs = KBench::KsizeFor (5000, 500);
        const int steadyMs = KBench::KsizeFor (10000, 1000);
        KBench::KScopedBenchHome home;
        OnlineBenchConsole console (false);
        auto* manager = KPhysicalDeviceManager::KfindInstance();
        if (! console.started || manager == nullptr)
        {
            std::fprintf (stderr, "discovery: the console did not start\n");
            return 1;
        }
        AddedDevices listener;
        manager->KaddDeviceListener (&listener);
        const OnlineBenchThreadPeak threadPeak;
        const double messageThreadBefore = onlineBenchThreadCPUSeconds();
        const auto discoveryBefore = std::chrono::steady_clock::now();

        // Long enough for discovery, its settling and the ten seconds of steady heartbeats after it.
        auto arguments = console.simulatorArguments();
        arguments.addArray ({ "text=" + juce::String (perFamily), "binary=" + juce::String (perFamily), "heartbeatMs=1000", "seconds=60" });
        OnlineBenchSimulators simulators (arguments);
        const bool announced = simulators.running && KTest::KpumpMessagesUntil ([&] { return simulators.isAnnounced(); }, 60000);
        const bool everyDevice = announced && KTest::KpumpMessagesUntil ([&] { return (int) listener.added.size() >= 2 * perFamily; }, 30000);

        std::vector<double> latencies, textLatencies, binaryLatencies;
        for (const auto& first : simulators.firstHeartBeats())
            if (const auto added = listener.added.find (first.first); added != listener.added.end())
            {
                const double latency = (double) (added->second - first.second) / 1e6;
                latencies.push_back (latency);
                (onlineBenchIsTextUnit (first.first) ? textLatencies : binaryLatencies).push_back (latency);
            }
        if (! everyDevice)
        {
            std::fprintf (stderr, "discovery: %d of %d devices reached the list (%d first heartbeats seen, %d devices listed)\n",
                          (int) latencies.size(), 2 * perFamily, (int) simulators.firstHeartBeats().size(), (int) listener.added.size());
            juce::StringArray missing;
            for (const auto& first : simulators.firstHeartBeats())
                if (listener.added.count (first.first) == 0)
                    missing.add (juce::String::toHexString ((juce::int64) first.first));
            std::fprintf (stderr, "discovery: missing %s\n", missing.joinIntoString (" ").toRawUTF8());
        }

        int textDevices = 0;
        for (const auto& added : listener.added)
            textDevices += onlineBenchIsTextUnit (added.first) ? 1 : 0;
        KBench::KprintFigure (kDiscoveryBench, "devices", (double) latencies.size(), "devices");
        KBench::KprintFigure (kDiscoveryBench, "text-devices", (double) textDevices, "devices");
        KBench::KprintFigure (kDiscoveryBench, "text-max", KBench::Kpercentile (textLatencies, 100), "ms");
        KBench::KprintFigure (kDiscoveryBench, "binary-max", KBench::Kpercentile (binaryLatencies, 100), "ms");
        KBench::KprintFigure (kDiscoveryBench, "p50", KBench::Kpercentile (latencies, 50), "ms");
        KBench::KprintFigure (kDiscoveryBench, "p99", KBench::Kpercentile (latencies, 99), "ms");
        KBench::KprintFigure (kDiscoveryBench, "max", KBench::Kpercentile (latencies, 100), "ms");

        // The message thread (this one) while the devices were found: the share of the wall
        // time it spent working rather than waiting for events.
        const double discoveryWall = std::chrono::duration<double> (std::chrono::steady_clock::now() - discoveryBefore).count();
        KBench::KprintFigure (kDiscoveryBench, "message-thread-discovery",
                              100.0 * (onlineBenchThreadCPUSeconds() - messageThreadBefore) / discoveryWall, "%");

        // What follows the listing settles first: each unit's proxy reads the unit as it comes
        // online, the answers to the information requests of the units' second heartbeats come
        // in, the device list file is written. That is discovery's work, shown on its own; the
        // window after it holds only what the console does while the units beat (their
        // heartbeats and its keep-alives on the text units' connections, which come every five
        // seconds, so that any ten seconds hold two rounds of them).
        const double settlingBefore = onlineBenchCPUSeconds();
        const auto settlingWallBefore = std::chrono::steady_clock::now();
        onlineBenchRunMessageLoop (settlingMs);
        KBench::KprintFigure (kDiscoveryBench, "cpu-settling",
                              100.0 * (onlineBenchCPUSeconds() - settlingBefore)
                                  / std::chrono::duration<double> (std::chrono::steady_clock::now() - settlingWallBefore).count(),
                              "%");

        // Ten seconds of steady heartbeats, the message loop turning as in the console.
        const double cpuBefore = onlineBenchCPUSeconds();
        const double messageThreadSteady = onlineBenchThreadCPUSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        onlineBenchRunMessageLoop (steadyMs);
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallBefore).count();
        KBench::KprintFigure (kDiscoveryBench, "cpu", 100.0 * (onlineBenchCPUSeconds() - cpuBefore) / wall, "%");
        KBench::KprintFigure (kDiscoveryBench, "message-thread", 100.0 * (onlineBenchThreadCPUSeconds() - messageThreadSteady) / wall, "%");
        KBench::KprintFigure (kDiscoveryBench, "threads-peak", (double) threadPeak.get(), "threads");
        KBench::KprintFigure (kDiscoveryBench, "threads", (double) onlineBenchThreadCount(), "threads");

        manager->KremoveDeviceListener (&listener);
        return everyDevice ? 0 : 1;
    }

    //==============================================================================
    /** The value each family's device last reported, with the moment it reached the
        services' listeners (beside the DSP proxy manager, which they call in the same turn). */
    struct ReportedValues : KPembraDSPServiceListener, KCalvoriaDSPServiceListener
    {
        void KDSPPembraDataUpdated (juce::uint64, juce::uint64, const juce::String& value) override { kreport (value.getIntValue()); }
        void KDSPCalvoriaDataUpdated (juce::uint64, const KDSPKelvanParameterID*, juce::int32 value) override { kreport (value); }
        void KhasDeviceDSPProxies (juce::uint64, bool&) override {}

        void kreport (int value)
        {
            if (value == awaited.load())
                arrivedAt = onlineBenchNanoseconds();
        }

        std::atomic<int> awaited { -1 };
        std::atomic<long long> arrivedAt { 0 };
    };

    /** The time of each write, rotating over the proxies, until its report arrived. */
    std::vector<double> timeEchoes (const std::vector<KDSPProxy*>& proxies, ReportedValues& reported, int writes, int firstValue)
    {
        std::vector<double> samples;
        // A device that stopped answering ends the run rather than costing every write's wait.
        for (int i = 0, missed = 0; i < writes && missed < 10; ++i)
        {
            const int value = firstValue + i;
            reported.arrivedAt = 0;
            reported.awaited = value;
            const auto sentAt = onlineBenchNanoseconds();
            if (! proxies[(size_t) i % proxies.size()]->KupdateNetwork (juce::var (value), false)
                || ! KTest::KpumpMessagesUntil ([&reported] { return reported.arrivedAt.load() != 0; }, 5000))
            {
                ++missed;
                std::fprintf (stderr, "param-echo: write %d (value %d) got no report\n", i, value);
                continue;
            }
            samples.push_back ((double) (reported.arrivedAt.load() - sentAt) / 1e6);
        }
        return samples;
    }

    int runParamEchoBench (const juce::StringArray&)
    {
        const int parameters = KBench::KsizeFor (100, 10), writes = KBench::KsizeFor (2000, 50);
        KBench::KScopedBenchHome home;
        OnlineBenchConsole console (true);
        if (! console.started)
        {
            std::fprintf (stderr, "param-echo: the console did not start\n");
            return 1;
        }

        auto arguments = console.simulatorArguments();
        // The binary unit runs no design: one it announced but could not serve would have the
        // console's online read time out on it again and again, each time closing the unit's
        // command connection under a write that waits for it, which is then never sent.
        arguments.addArray ({ "text=1", "binary=1", "echo=1", "emptyDesign=1", "heartbeatMs=1000", "seconds=600",
                              "targets=" + juce::String (parameters) });
        OnlineBenchSimulators simulators (arguments);
        const auto online = [] (juce::uint64 id)
        {
            auto* manager = KPhysicalDeviceManager::KfindInstance();
            auto* device = manager != nullptr ? manager->KgetPhysicalDevice (id) : nullptr;
            return device != nullptr && device->KisDeviceOnline();
        };
        // The simulators' first text and first binary device (see console_device_sims).
        constexpr juce::uint64 textID = 0x001DC1100000ULL, binaryID = 0x001DC1200001ULL;
        if (! simulators.running || ! KTest::KpumpMessagesUntil ([&] { return online (textID) && online (binaryID); }, 15000))
        {
            std::fprintf (stderr, "param-echo: the devices did not come online\n");
            return 1;
        }

        // The keep-alives that tell the console the text unit's update port, where its
        // subscriptions go.
        KTest::KpumpMessagesUntil ([] { return false; }, 2000);

        // The proxies' own spacing and pause are not part of the figure.
        auto noPauses = KDSPProxyTiming::KgetSystemTiming();
        noPauses.sleep = [] (int) {};
        KDSPProxy::KsetTiming (noPauses);

        ReportedValues reported;
        KPembraService::KgetInstance().KaddDSPServiceListener (&reported);
        KCalvoriaService::KgetInstance().KaddDSPServiceListener (&reported);
        auto* manager = KDSPProxyManager::KgetInstance();

        // Text protocol: subscribed parameters, which the unit pushes back when written.
        std::vector<KDSPProxy*> textProxies;
        for (int p = 0; p < parameters; ++p)
        {
            KDSPKelvanParameterID identifier;
            identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
            identifier.KsetDevicePhysicalID (textID);
            if (! identifier.KparseTargetPath ("/DSP/PEMX/3/9/" + juce::String (p) + "/0/1"))
                continue;
            identifier.KupdateParameterKey();
            if (auto* proxy = dynamic_cast<KDSPKelvanProxy*> (manager->KgetDSPProxy (textID, &identifier)))
            {
                proxy->KaddReference();
                proxy->KsetSubscription (true);
                textProxies.push_back (proxy);
            }
        }

        // Binary protocol: parameters of one module, which the unit reports when written.
        std::vector<KDSPProxy*> binaryProxies;
        KDSPCalvoriaNetlist netlist;
        bool made = netlist.KinitializeNetlistHeader (binaryID, 1);
        for (int p = 0; p < parameters; ++p)
            made = made && netlist.KaddModuleNumber (1) && netlist.KaddModType (2) && netlist.KaddChannelNumber (0) && netlist.KaddAuxNumber (0)
                && netlist.KaddParameterNumber ((juce::uint8) (p + 1)) && netlist.KaddDefaultValue (0);
        for (int p = 0; made && p < parameters; ++p)
        {
            KDSPKelvanParameterID identifier;
            if (! netlist.KobtainParamIDFromIndex ((juce::uint32) p, identifier))
                continue;
            identifier.KsetDevicePhysicalID (binaryID);
            if (auto* proxy = manager->KgetDSPProxy (binaryID, &identifier))
            {
                proxy->KaddReference();
                binaryProxies.push_back (proxy);
            }
        }

        int result = 0;
        const std::pair<const char*, std::vector<KDSPProxy*>*> families[] { { "text", &textProxies }, { "binary", &binaryProxies } };
        int firstValue = 1000;
        for (const auto& family : families)
        {
            if (family.second->size() != (size_t) parameters)
            {
                std::fprintf (stderr, "param-echo: %s: %d of %d proxies\n", family.first, (int) family.second->size(), parameters);
                result = 1;
                continue;
            }
            const auto samples = timeEchoes (*family.second, reported, writes, firstValue);
            firstValue += writes;
            const juce::String prefix (family.first);
            KBench::KprintFigure (kParamEchoBench, prefix + "-echoes", (double) samples.size(), "writes");
            KBench::KprintFigure (kParamEchoBench, prefix + "-p50", KBench::Kpercentile (samples, 50), "ms");
            KBench::KprintFigure (kParamEchoBench, prefix + "-p99", KBench::Kpercentile (samples, 99), "ms");
            if (samples.size() != (size_t) writes)
                result = 1;
        }

        for (auto* proxy : textProxies)
        {
            dynamic_cast<KDSPKelvanProxy*> (proxy)->KsetSubscription (false);
            proxy->KremoveReference();
        }
        for (auto* proxy : binaryProxies)
            proxy->KremoveReference();
        KPembraService::KgetInstance().KremoveDSPServiceListener (&reported);
        KCalvoriaService::KgetInstance().KremoveDSPServiceListener (&reported);
        KDSPProxy::KsetTiming (KDSPProxyTiming::KgetSystemTiming());
        return result;
    }

    const KBench::KRegistration discoveryRegistration (
        kDiscoveryBench, "500 simulated devices of both families: first heartbeat to the device list, CPU while they beat", runDiscoveryBench);
    const KBench::KRegistration paramEchoRegistration (
        kParamEchoBench, "2000 writes per family over 100 parameters: write to the device's report of it", runParamEchoBench);
}
