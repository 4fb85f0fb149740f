// What devices of both families send the console's discovery path, one input holding many
// datagrams in turn: heartbeats and other datagrams of the text family on its discovery port,
// "DevInfo" replies of the text family, and datagrams of the binary family on its information
// port (heartbeats, device information, notices). They go through the services' handlers as
// received, one after the other, so that what one datagram leaves in a service meets the
// next. Behind the services stands a stand-in of the device managers: it keeps a copy of each
// reported record by device ID, as the managers do, and holds the services to their word: a
// record is given, and it carries the ID it is reported under. Nothing is started, so no
// frame leaves the process.
//
// The input: records of a kind byte, a 16-bit little-endian length and that many bytes (the
// rest of the input when fewer are left).

#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "services/KCalvoriaService.h"
#include "services/KPembraMessage.h"
#include "services/KPembraService.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
    void discoveryFuzzExpect (bool condition)
    {
        if (! condition)
            std::abort();
    }

    /** The managers' side: a copy of every reported record by its device ID, a bounded map so
        that a long input does not grow without end. */
    class DiscoveryFuzzManagers : public KPembraDeviceServiceListener,
                                  public KCalvoriaDeviceServiceListener,
                                  public KCalvoriaDSPServiceListener
    {
    public:
        // Text family
        void KDeviceHeartBeatReceived (juce::uint64 deviceID, bool& ignore, bool& unknownDevice, bool& deviceInfoWanted) override
        {
            ignore = false;
            unknownDevice = textRecords.count (deviceID) == 0;
            deviceInfoWanted = true;
        }

        void KDeviceHeartBeatInfoReceived (juce::uint64 deviceID, const juce::String& model, const juce::String&,
                                           const juce::String&, const juce::String&, bool) override
        {
            if (model.isEmpty())
                return;
            KPembraDeviceID record;
            record.KsetDeviceID (deviceID);
            record.KsetModelName (model);
            keep (textRecords, deviceID, record);
        }

        void KDeviceInfoRequestFailed (juce::uint64, const juce::String&, const juce::String&, const juce::String&, bool) override {}
        void KDeviceStatusReceived (juce::uint64, juce::int32) override {}
        void KDeviceLocalProgressUpdate (juce::uint64, bool, bool, const juce::String&, double) override {}

        void KDeviceInfoReceived (juce::uint64 deviceID, KPembraDeviceID* record, bool, bool) override
        {
            discoveryFuzzExpect (record != nullptr && record->KgetDeviceID() == deviceID);
            keep (textRecords, deviceID, *record);
        }

        void KDeviceUDPTestResponseReceived (juce::uint64) override {}
        void KDeviceUpdateReceived (juce::uint64) override {}

        // Binary family
        void KDeviceHeartBeatReceived (juce::uint64, juce::uint16) override {}

        void KDeviceInfoReceived (juce::uint64 deviceID, KCalvoriaDeviceID* record, bool) override
        {
            discoveryFuzzExpect (record != nullptr && record->KgetDeviceID() == deviceID);
            keep (binaryRecords, deviceID, *record);
        }

        void KDevicePresetInfoChanged (juce::uint64) override {}
        void KDeviceOnlineCheckRequested (juce::uint64) override {}
        void KDSPCalvoriaDataUpdated (juce::uint64, const KDSPKelvanParameterID* parameter, juce::int32) override
        {
            discoveryFuzzExpect (parameter != nullptr);
        }
        void KhasDeviceDSPProxies (juce::uint64, bool& answer) override { answer = true; }

        void clear()
        {
            textRecords.clear();
            binaryRecords.clear();
        }

    private:
        /** The record as a manager takes it over: copied into a record of its own (the
            local password, which a device never reports, kept). */
        template <typename Record>
        static void keep (std::map<juce::uint64, std::unique_ptr<Record>>& records, juce::uint64 deviceID, const Record& reported)
        {
            if (records.count (deviceID) == 0 && records.size() >= 64)
                records.clear();
            auto& held = records[deviceID];
            if (held == nullptr)
                held = std::make_unique<Record>();
            held->KcopyFrom (reported, true);
            discoveryFuzzExpect (held->KgetModelName() == reported.KgetModelName());
        }

        std::map<juce::uint64, std::unique_ptr<KPembraDeviceID>> textRecords;
        std::map<juce::uint64, std::unique_ptr<KCalvoriaDeviceID>> binaryRecords;
    };

    DiscoveryFuzzManagers& discoveryFuzzManagers()
    {
        static DiscoveryFuzzManagers managers;
        return managers;
    }

    enum DiscoveryFuzzKind
    {
        textDiscoveryDatagram,
        textDeviceInfoReply,
        binaryInfoDatagram,
        numDiscoveryFuzzKinds
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    gLogLevel = K_LOG_NONE;
    auto& managers = discoveryFuzzManagers();
    KPembraService::KgetInstance().KaddDeviceServiceListener (&managers);
    auto& binary = KCalvoriaService::KgetInstance();
    binary.KaddDeviceServiceListener (&managers);
    binary.KaddDSPServiceListener (&managers);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) 1 << 20)
        return 0;

    auto& text = KPembraService::KgetInstance();
    auto& binary = KCalvoriaService::KgetInstance();
    discoveryFuzzManagers().clear();

    size_t at = 0;
    while (at + 3 <= size)
    {
        const int kind = data[at] % numDiscoveryFuzzKinds;
        const size_t wanted = (size_t) data[at + 1] | ((size_t) data[at + 2] << 8);
        at += 3;
        const size_t length = wanted < size - at ? wanted : size - at;

        // An exact-size copy, so that the address checker sees a read past the datagram.
        const std::vector<juce::uint8> bytes (data + at, data + at + length);
        at += length;
        const auto* first = bytes.empty() ? nullptr : bytes.data();
        juce::uint8 result = 0;

        switch (kind)
        {
            case textDiscoveryDatagram:
                text.KudpMessageHandler (juce::MemoryBlock (first, bytes.size()), (int) bytes.size(), result);
                break;

            case textDeviceInfoReply:
            {
                KPembraStringMessage reply;
                if (first != nullptr && reply.KinterpretMessageBuffer (first, (int) bytes.size()))
                    text.khandleDeviceInfoMessage (reply);
                break;
            }

            case binaryInfoDatagram:
            {
                bool reject = false;
                binary.KfilterMessage (0, first, (int) bytes.size(), &reject);
                if (! reject)
                    binary.KudpMessageHandler (juce::MemoryBlock (first, bytes.size()), (int) bytes.size(), result);
                break;
            }

            default:
                break;
        }
    }
    return 0;
}
