// What devices and peers send the Pembra service: a datagram on the discovery port, a frame
// that arrives unasked on a command or update connection (as a keep-alive of the control port
// and as an update), and a request to a console in server mode. Nothing is started, so no
// frame leaves the process; the listeners only count their calls, and a server-mode reply must
// never claim more bytes than its block holds.

#include "foundation/KLogger.h"
#include "services/KPembraService.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void kexpect (bool condition)
{
    if (! condition)
        std::abort();
}

/** Counts every call; the reset may come on the reset thread. */
class KFuzzPembraListener : public KPembraDeviceServiceListener,
                            public KPembraDSPServiceListener,
                            public KPembraControlCommandListener
{
public:
    void KDeviceHeartBeatReceived (juce::uint64, bool& ignore, bool& unknown, bool& wanted) override
    {
        ++calls;
        ignore = false;
        unknown = wanted = true;
    }
    void KDeviceHeartBeatInfoReceived (juce::uint64, const juce::String&, const juce::String&, const juce::String&, const juce::String&, bool) override { ++calls; }
    void KDeviceInfoRequestFailed (juce::uint64, const juce::String&, const juce::String&, const juce::String&, bool) override { ++calls; }
    void KDeviceStatusReceived (juce::uint64, juce::int32) override { ++calls; }
    void KDeviceLocalProgressUpdate (juce::uint64, bool, bool, const juce::String&, double) override { ++calls; }
    void KDeviceInfoReceived (juce::uint64, KPembraDeviceID* record, bool, bool) override { kexpect (record != nullptr); ++calls; }
    void KDeviceUDPTestResponseReceived (juce::uint64) override { ++calls; }
    void KDeviceUpdateReceived (juce::uint64) override { ++calls; }
    void KDSPPembraDataUpdated (juce::uint64, juce::uint64, const juce::String&) override { ++calls; }
    void KControlRequestReceived (int, const juce::uint8* target, int length, const juce::uint8*, int, KPembraMessage& reply) override
    {
        kexpect (length >= 0 && (length == 0 || target != nullptr));
        if (length > 0 && target[0] == '/')
            reply.KsetErrorNumber (0);
        ++calls;
    }
    void KFileInfoRequested (const juce::uint8*, int, KPembraMessage&) override { ++calls; }
    void KFileUploadRequested (const juce::String&, int, const juce::uint8*, int, const juce::String&, KPembraMessage&) override { ++calls; }
    void KFileDownloadRequested (const juce::String&, int, const juce::uint8*, int, const juce::String&, KPembraMessage&) override { ++calls; }
    void KFileDeleteRequested (const juce::uint8*, int, KPembraMessage&) override { ++calls; }
    void KResetRequested() override { ++calls; }
    void KEthernetSetupRequested (const juce::uint8*, const juce::uint8*, const juce::uint8*, bool, const juce::uint8*) override { ++calls; }
    void KUpdateConnectionCreated (juce::uint32) override { ++calls; }
    void KUpdateConnectionRemoved (juce::uint32) override { ++calls; }
    void KProjectGroupCleared() override { ++calls; }
    void KProjectGroupDevicesAdded (const juce::uint64* ids, int count) override { kexpect (count > 0 && ids != nullptr); ++calls; }
    void KUpdateMessageReceived (juce::uint32, int, const juce::uint8*, int, const juce::uint8*, int) override { ++calls; }

    std::atomic<int> calls { 0 };
};

KFuzzPembraListener& kfuzzListener()
{
    static KFuzzPembraListener listener;
    return listener;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    gLogLevel = K_LOG_NONE;
    auto& service = KPembraService::KgetInstance();
    service.KaddDeviceServiceListener (&kfuzzListener());
    service.KaddDSPServiceListener (&kfuzzListener());
    service.KaddControlCommandListener (&kfuzzListener());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > (1u << 20))
        return 0;

    auto& service = KPembraService::KgetInstance();
    const int length = static_cast<int> (inputSize);
    juce::MemoryBlock data (input, inputSize);

    juce::uint8 result = 0;
    service.KudpMessageHandler (data, length, result);
    service.KudpMessageHandler (data, length + 7, result); // a size larger than the block

    service.KpembraMessageHandler (0x001122334455ull, "127.0.0.1", 19150, data, length);
    service.KpembraMessageHandler (0x001122334455ull, "127.0.0.1", 19151, data, length);

    for (const int connection : { -1, 3 })
    {
        juce::MemoryBlock reply;
        int replySize = -1;
        service.KtcpMessageHandler (connection, data, length, reply, replySize, result);
        kexpect (replySize >= 0 && (size_t) replySize <= reply.getSize());
    }
    return 0;
}
