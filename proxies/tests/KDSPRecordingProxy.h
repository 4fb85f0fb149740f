#pragma once

#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "tests/support/KModelTestSupport.h"

#include <functional>
#include <vector>

// A stand-in for the native DSP proxy that records what the code under test sends to
// devices, for any test suite (header only, so that every suite can include it).
namespace KTest
{
    /** One value handed to a proxy for its device, in call order. */
    struct KRecordedDSPWrite
    {
        KDSPProxy* proxy = nullptr;
        juce::uint64 deviceID = 0;
        juce::var value;
        bool force = false;
    };

    /** A native DSP proxy that records every KupdateNetwork call into a journal shared by the
        proxies of one test, then behaves as the real proxy (the write stays queued). Its value
        type comes from a rule of the test, so that byte-block parameters can be played. */
    class KDSPRecordingProxy : public KDSPKelvanProxy
    {
    public:
        using KValueTypeRule = std::function<int (const KDSPKelvanParameterID&)>;

        KDSPRecordingProxy (std::vector<KRecordedDSPWrite>& journalToFill, KValueTypeRule rule, const bool& refuse)
            : journal (journalToFill), valueTypeRule (std::move (rule)), refuseWrites (refuse)
        {
        }

        void KinitializeDSPProxyObject (const KDSPParameterID* identifier) override
        {
            KDSPKelvanProxy::KinitializeDSPProxyObject (identifier);
            if (const auto* bound = dynamic_cast<const KDSPKelvanParameterID*> (KgetDSPParameterID()))
                if (valueTypeRule)
                    valueType = valueTypeRule (*bound);
        }

        /** Refused writes (as when no processor can be had) answer false and record nothing. */
        bool KupdateNetwork (const juce::var& newValue, bool force) override
        {
            if (refuseWrites)
                return false;

            const auto* bound = KgetDSPParameterID();
            journal.push_back ({ this, bound != nullptr ? bound->KgetDevicePhysicalID() : 0, newValue, force });
            return KDSPKelvanProxy::KupdateNetwork (newValue, force);
        }

        /** The write stays queued: no processor is started, so tests of callers see the
            transfer state without device threads running. With queueFails set no command can
            be queued, as when the pool is gone. */
        bool kqueueDSPCommand (int code) override
        {
            if (queueFails)
                return false;
            if (code == K_DSP_PROXY_READ)
                ++queuedReads;
            return true;
        }

        /** Reads asked of the device (KreadProxyDSPValueFromNetwork). */
        int queuedReads = 0;
        bool queueFails = false;

        // What a proxy processor does with the proxy.
        using KDSPKelvanProxy::kfinishTransfer;
        using KDSPKelvanProxy::kmarkValueReceived;
        using KDSPKelvanProxy::ktakePendingValue;

    private:
        std::vector<KRecordedDSPWrite>& journal;
        KValueTypeRule valueTypeRule;
        const bool& refuseWrites;
    };

    /** For one test: the process-wide DSP proxy manager makes recording proxies, which share
        the journal `writes`. Afterwards the manager is deleted with every proxy it made (so a
        release still pending is void and its flag cleared) and the factory's constructor of
        the native DSP proxy is restored. */
    class KScopedDSPRecordingProxies
    {
    public:
        explicit KScopedDSPRecordingProxies (KDSPRecordingProxy::KValueTypeRule rule = {})
            : valueTypeRule (std::move (rule)),
              constructor ("KDSPKelvanProxy",
                           [this] (void*) { return std::make_unique<KDSPRecordingProxy> (writes, valueTypeRule, refuseWrites); })
        {
        }

        ~KScopedDSPRecordingProxies()
        {
            KDSPProxyManager::KdeleteInstance();
            KDSPProxy::KclearReleasePending();
        }

        /** The proxy that code under test gets for the parameter on that device (made when
            missing); null when the manager made none. */
        KDSPRecordingProxy* KgetProxy (juce::uint64 deviceID, KDSPParameterID& identifier)
        {
            return dynamic_cast<KDSPRecordingProxy*> (KDSPProxyManager::KgetInstance()->KgetDSPProxy (deviceID, &identifier));
        }

        std::vector<KRecordedDSPWrite> writes;
        bool refuseWrites = false;

    private:
        KDSPRecordingProxy::KValueTypeRule valueTypeRule;
        KScopedConstructor constructor;
        JUCE_DECLARE_NON_COPYABLE (KScopedDSPRecordingProxies)
    };
}
