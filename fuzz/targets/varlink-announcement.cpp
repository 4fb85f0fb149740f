// An adapter's announcement as the adapter service receives it: the input is one datagram
// handed to the service's handler, which must read it into a record within its bounds and
// hand that record on; the record must then describe the first 35 bytes, and a shorter
// datagram must reach no listener.

#include "discovery/KVarlinkDeviceID.h"
#include "services/KVarlinkService.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectAnnouncement (bool condition)
{
    if (! condition)
        std::abort();
}

class KAnnouncementCheck : public KVarlinkDeviceServiceListener
{
public:
    void KDeviceInfoReceived (juce::uint64 deviceID, KVarlinkDeviceID* record, bool requested) override
    {
        kexpectAnnouncement (record != nullptr && requested);
        kexpectAnnouncement (deviceID == record->KgetDeviceID());
        kexpectAnnouncement (deviceID <= 0xFFFFFFFFFFFFull);
        kexpectAnnouncement (record->KgetBaudRate() < (1u << 24));
        ++calls;
    }

    int calls = 0;
};
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static KAnnouncementCheck check;
    static bool registered = false;
    auto& service = KVarlinkService::KgetInstance();
    if (! registered)
    {
        service.KaddDeviceServiceListener (&check);
        registered = true;
    }

    // The block is exactly the datagram, so that a read beyond it is a sanitizer finding.
    const juce::MemoryBlock datagram (data, size);
    const int before = check.calls;
    juce::uint8 result = 0;
    service.KudpMessageHandler (datagram, (int) size, result);

    kexpectAnnouncement (check.calls == before + (size >= 35 ? 1 : 0));
    return 0;
}
