#pragma once

#include "services/KPembraService.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

// Listeners of the Pembra service that record what reaches them, registered for one scope
// (header only, for the service tests).
namespace KTest
{
    /** Runs change on the service's listener lists while no client connection walks them:
        the connections' threads (keep-alives, replies) call the listeners without a lock, so
        the lists may change only while none runs. Clients that ran are started again; their
        connections open anew on the next request. */
    template <typename Change>
    void KchangePembraListeners (Change&& change)
    {
        auto& service = KPembraService::KgetInstance();
        const bool hadClients = service.KhasTCPClients();
        if (hadClients)
            service.KstopTCPClients();
        change (service);
        if (hadClients)
            service.KstartTCPClients();
    }

    /** One value handed to a DSP listener, and which listener it reached. */
    struct KPembraHeardValue
    {
        int listener = 0;
        juce::uint64 deviceID = 0;
        juce::uint64 key = 0;
        juce::String value;
    };

    /** A DSP listener that appends every value to a log it may share with other listeners, and
        lists the given targets as the device's subscriptions. */
    class KPembraValueRecorder : public KPembraDSPServiceListener
    {
    public:
        KPembraValueRecorder (int number, std::vector<KPembraHeardValue>& sharedLog, std::mutex& sharedMutex,
                              juce::StringArray subscribed = {})
            : id (number), log (sharedLog), mutex (sharedMutex), targets (std::move (subscribed))
        {
            KchangePembraListeners ([this] (KPembraService& service) { service.KaddDSPServiceListener (this); });
        }

        ~KPembraValueRecorder() override
        {
            KchangePembraListeners ([this] (KPembraService& service) { service.KremoveDSPServiceListener (this); });
        }

        void KDSPPembraDataUpdated (juce::uint64 deviceID, juce::uint64 key, const juce::String& value) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            log.push_back ({ id, deviceID, key, value });
        }

        void KgetDeviceSubscriptionList (juce::uint64, juce::StringArray& list) override { list.addArray (targets); }

    private:
        const int id;
        std::vector<KPembraHeardValue>& log;
        std::mutex& mutex;
        const juce::StringArray targets;
    };

    /** One progress report of a transfer. */
    struct KPembraProgressReport
    {
        juce::uint64 deviceID = 0;
        bool started = false;
        bool finished = false;
        juce::String text;
        double progress = -1.0;
    };

    /** A device-service listener that keeps the progress reports and counts information
        replies; the other calls are ignored. */
    class KPembraProgressRecorder : public KPembraDeviceServiceListener
    {
    public:
        KPembraProgressRecorder()
        {
            KchangePembraListeners ([this] (KPembraService& service) { service.KaddDeviceServiceListener (this); });
        }

        ~KPembraProgressRecorder() override
        {
            KchangePembraListeners ([this] (KPembraService& service) { service.KremoveDeviceServiceListener (this); });
        }

        std::vector<KPembraProgressReport> Kreports() const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return reports;
        }

        std::vector<juce::uint64> KinfoDevices() const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return infoDevices;
        }

        void KDeviceHeartBeatReceived (juce::uint64, bool&, bool&, bool&) override {}
        void KDeviceHeartBeatInfoReceived (juce::uint64, const juce::String&, const juce::String&, const juce::String&,
                                           const juce::String&, bool) override {}
        void KDeviceInfoRequestFailed (juce::uint64, const juce::String&, const juce::String&, const juce::String&, bool) override {}
        void KDeviceStatusReceived (juce::uint64, juce::int32) override {}

        void KDeviceLocalProgressUpdate (juce::uint64 deviceID, bool started, bool finished, const juce::String& text,
                                         double progress) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            reports.push_back ({ deviceID, started, finished, text, progress });
        }

        void KDeviceInfoReceived (juce::uint64 deviceID, KPembraDeviceID*, bool, bool) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            infoDevices.push_back (deviceID);
        }

        void KDeviceUDPTestResponseReceived (juce::uint64) override {}
        void KDeviceUpdateReceived (juce::uint64) override {}

    private:
        mutable std::mutex mutex;
        std::vector<KPembraProgressReport> reports;
        std::vector<juce::uint64> infoDevices;
    };
}
