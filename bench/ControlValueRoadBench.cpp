/*
 * Measures how long values stored in proxies take to reach listeners through the message loop.
 * Setup binds each control to its own parameter and gives it one counting view; each round then
 * stamps the time, stores a new value in every control's proxy and pumps messages until the shared
 * counter reaches the number of controls or a deadline passes. Counter, samples and time stamp are
 * locals of the run function that all views share. Teardown goes from listeners to controls to the
 * proxy manager and libraries.
 */
#include "bench/KBench.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "startup/KCoreObjectRegistration.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

// The road of a device value to the views: 1,000 controls, each bound to its own parameter
// of one processor, each with one listening view. Every proxy takes a value from the device,
// which reaches its control through the message loop; the control derives its value forms
// and tells its view. Prints the time until all 1,000 have been applied (target 20 ms) and
// p50/p99 of one apply (from the proxy's store to the view's call), over several rounds.
namespace
{
    constexpr const char* kRoadBench = "control-value-road";
    constexpr int kRoadBenchControls = 1000;
    constexpr int kRoadBenchRounds = 20;
    constexpr juce::uint64 kRoadBenchDevice = 0x00A0B0C0D0E0ull;

    using RoadClock = std::chrono::steady_clock;

    // Counts value changes and records the time since the shared stamp. The vector, the counter
    // and the stamp belong to the run function and must outlive the view; with a null stamp the
    // view only counts.
    struct RoadBenchView : KControlComponentListener
    {
        void KcontrolOnlineStateChanged (KControlBaseComponent*, bool) override {}
        void KcontrolValueChanged (KControlBaseComponent*) override
        {
            ++applied;
            if (sentAt != nullptr)
                samples.push_back (std::chrono::duration<double, std::milli> (RoadClock::now() - *sentAt).count());
        }

        const RoadClock::time_point* sentAt = nullptr;
        std::vector<double>& samples;
        int& applied;

        RoadBenchView (std::vector<double>& s, int& a) : samples (s), applied (a) {}
    };

    int runControlValueRoad (const juce::StringArray&)
    {
        KObjectFactory::KregisterCoreObjects();
        if (! KDefinitionLibraryManager::KgetInstance().KloadAllLibraries())
        {
            std::fprintf (stderr, "%s: the definition libraries did not load\n", kRoadBench);
            return 1;
        }

        std::vector<double> applySamples;
        std::vector<double> roundTimes;
        int applied = 0;
        RoadClock::time_point sentAt;

        std::vector<std::unique_ptr<KControlBaseComponent>> controls;
        std::vector<std::unique_ptr<RoadBenchView>> views;
        for (int i = 0; i < kRoadBenchControls; ++i)
        {
            auto identifier = std::make_unique<KDSPKelvanParameterID>();
            identifier->KsetModuleDefinitionName ("GAINSAM0");
            // Module and channel together make each parameter distinct, 64 channels to a module:
            // control 130 gets module 3, channel 2, and the last, 999, gets module 16, channel 39.
            identifier->KsetModuleID ((juce::uint16) (1 + i / 64));
            identifier->KsetChannel ((juce::uint8) (i % 64));
            identifier->KsetParameterNumber (0);
            // Called after the last field is set, so the key is made from the complete identifier.
            identifier->KupdateParameterKey();

            auto control = std::make_unique<KControlBaseComponent>();
            control->KobjectInitialize();
            control->KsetAlwaysOnline (true);
            control->KappendDSPParameterID (std::move (identifier));
            control->KupdateDSPParameterCache();
            control->KremapToNewDevice (kRoadBenchDevice, nullptr);

            views.push_back (std::make_unique<RoadBenchView> (applySamples, applied));
            views.back()->sentAt = &sentAt;
            control->KaddControlListener (views.back().get());
            controls.push_back (std::move (control));
        }

        // Let the change messages of the binding pass first.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        bool complete = true;
        for (int round = 0; round < kRoadBenchRounds; ++round)
        {
            applied = 0;
            // One stamp serves the whole round, so each sample runs from the start of the round
            // and includes the stores made for the other controls as well as the wait in the
            // message queue.
            sentAt = RoadClock::now();
            // The value moves from -100 in the first round to -119 in the last, so no round
            // repeats an earlier value.
            for (auto& control : controls)
                if (auto* proxy = control->KgetDSPProxies().getFirst())
                    proxy->KsetValueFromNetwork (-100 - round);

            const auto deadline = RoadClock::now() + std::chrono::seconds (5);
            // The counter is looked at only between dispatch slices of about 1 ms, so a round's
            // time can overshoot the last apply by roughly one slice. The deadline ends a round in
            // which some control never reports.
            while (applied < kRoadBenchControls && RoadClock::now() < deadline)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            complete = complete && applied == kRoadBenchControls;
            roundTimes.push_back (std::chrono::duration<double, std::milli> (RoadClock::now() - sentAt).count());
        }

        // Controls and views were pushed in pairs, so one index matches both. Each listener is
        // detached while both objects still exist.
        for (size_t i = 0; i < controls.size(); ++i)
            controls[i]->KremoveControlListener (views[i].get());
        controls.clear();
        KDSPProxyManager::KdeleteInstance();
        KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();

        // Tested after the teardown, so an incomplete run releases the same things as a complete
        // one.
        if (! complete)
        {
            std::fprintf (stderr, "%s: not every control took its value\n", kRoadBench);
            return 1;
        }

        KBench::KprintFigure (kRoadBench, "all-applied", KBench::Kmedian (roundTimes), "ms");
        KBench::KprintFigure (kRoadBench, "apply-p50", KBench::Kpercentile (applySamples, 50.0), "ms");
        KBench::KprintFigure (kRoadBench, "apply-p99", KBench::Kpercentile (applySamples, 99.0), "ms");
        return 0;
    }

    const KBench::KRegistration controlValueRoadRegistration (kRoadBench, "1,000 bound controls take a proxy change and tell a listener",
                                                              runControlValueRoad);
}
