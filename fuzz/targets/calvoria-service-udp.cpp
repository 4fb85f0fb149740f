// Datagrams of Calvoria devices as the console's three ports hand them to the service: the
// value-port filter, then the handler with listeners that record what they are told. The
// handler may read no byte outside the datagram, and every value it reports must come from
// an entry the datagram holds whole.

#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "services/KCalvoriaService.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
    void calvoriaUdpFuzzExpect (bool condition)
    {
        if (! condition)
            std::abort();
    }

    struct CalvoriaUdpFuzzListener : public KCalvoriaDeviceServiceListener, public KCalvoriaDSPServiceListener
    {
        void KDeviceHeartBeatReceived (juce::uint64, juce::uint16) override { ++calls; }
        void KDeviceLocalProgressUpdate (juce::uint64, bool, bool, const juce::String&, double) override { ++calls; }
        void KDeviceInfoReceived (juce::uint64, KCalvoriaDeviceID* record, bool) override
        {
            calvoriaUdpFuzzExpect (record != nullptr);
            record->KgetDeviceName().length();
            ++calls;
        }
        void KDevicePresetInfoChanged (juce::uint64) override { ++calls; }
        void KDeviceOnlineCheckRequested (juce::uint64) override { ++calls; }
        void KDeviceUDPTestResponseReceived (juce::uint64) override { ++calls; }
        void KDSPCalvoriaDataUpdated (juce::uint64, const KDSPKelvanParameterID* parameter, juce::int32) override
        {
            calvoriaUdpFuzzExpect (parameter != nullptr);
            ++values;
        }
        void KhasDeviceDSPProxies (juce::uint64, bool& answer) override { answer = true; }

        int calls = 0;
        int values = 0;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static CalvoriaUdpFuzzListener listener;
    static bool registered = false;
    auto& service = KCalvoriaService::KgetInstance();
    if (! registered)
    {
        service.KaddDeviceServiceListener (&listener);
        service.KaddDSPServiceListener (&listener);
        service.KaddMonitoredDevice (0x001122334455ULL);
        registered = true;
    }

    // An exact-size copy, so that the sanitizer sees a read past the datagram.
    const std::vector<juce::uint8> bytes (data, data + size);
    bool reject = false;
    service.KfilterMessage (0, bytes.empty() ? nullptr : bytes.data(), (int) bytes.size(), &reject);

    listener.values = 0;
    juce::uint8 result = 0;
    service.KudpMessageHandler (juce::MemoryBlock (bytes.data(), bytes.size()), (int) bytes.size(), result);

    // Each reported value needs an 18-byte entry after the 19 header bytes (and 2 count bytes
    // for a list).
    calvoriaUdpFuzzExpect (listener.values == 0 || (size_t) (19 + 18 * listener.values) <= size);
    calvoriaUdpFuzzExpect (listener.values <= 70);
    return 0;
}
