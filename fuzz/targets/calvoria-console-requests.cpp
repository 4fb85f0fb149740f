// Requests that devices address to the console, as a binary-protocol server hands them to the
// Calvoria service: bulk loads into the temp files, PC files, names, action flags and values,
// written into a temporary application data folder. The handler may read no byte outside the
// request, may write no file outside that folder, and every reply must fit one whole frame.

#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KSystemSettings.h"
#include "services/KCalvoriaService.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
    void calvoriaConsoleFuzzExpect (bool condition)
    {
        if (! condition)
            std::abort();
    }

    struct CalvoriaConsoleFuzzListener : public KCalvoriaDeviceServiceListener, public KCalvoriaDSPServiceListener
    {
        void KDeviceHeartBeatReceived (juce::uint64, juce::uint16) override {}
        void KDeviceLocalProgressUpdate (juce::uint64, bool, bool, const juce::String&, double) override {}
        void KDeviceInfoReceived (juce::uint64, KCalvoriaDeviceID*, bool) override {}
        void KDevicePresetInfoChanged (juce::uint64) override {}
        void KDeviceOnlineCheckRequested (juce::uint64) override {}
        void KDeviceUDPTestResponseReceived (juce::uint64) override {}
        void KDSPCalvoriaDataUpdated (juce::uint64, const KDSPKelvanParameterID* parameter, juce::int32) override
        {
            calvoriaConsoleFuzzExpect (parameter != nullptr);
        }
        void KhasDeviceDSPProxies (juce::uint64, bool& answer) override { answer = true; }
    };

    // A folder of its own for the whole run, and the console's identity, made once.
    const juce::File& calvoriaConsoleFuzzFolder()
    {
        static const juce::File folder = []
        {
            auto made = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("calvoria-console-requests", "", false);
            made.getChildFile ("data").createDirectory();
            auto& settings = KUtility::KgetSystemSettings();
            settings.appDataFolder = made.getChildFile ("data").getFullPathName();
            settings.systemDeviceID.reset (std::make_unique<KCalvoriaDeviceID>().release());
            return made;
        }();
        return folder;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static CalvoriaConsoleFuzzListener listener;
    static bool registered = false;
    auto& service = KCalvoriaService::KgetInstance();
    const auto& folder = calvoriaConsoleFuzzFolder();
    if (! registered)
    {
        service.KaddDeviceServiceListener (&listener);
        service.KaddDSPServiceListener (&listener);
        registered = true;
    }

    // An exact-size block, so that the sanitizer sees a read past the request.
    juce::MemoryBlock request (data, size);
    juce::MemoryBlock reply;
    int replySize = -1;
    juce::uint8 result = 0;
    service.KtcpMessageHandler (1, request, (int) size, reply, replySize, result);

    calvoriaConsoleFuzzExpect (replySize >= 0 && (size_t) replySize <= reply.getSize());
    if (replySize > 0)
    {
        const auto* bytes = static_cast<const juce::uint8*> (reply.getData());
        calvoriaConsoleFuzzExpect (bytes[0] == 0x04 && (size_t) ((bytes[1] << 8) | bytes[2]) + 2 == (size_t) replySize);
    }

    // Nothing lands beside the data folder.
    calvoriaConsoleFuzzExpect (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 1);
    return 0;
}
