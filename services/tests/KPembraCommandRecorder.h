#pragma once

#include "discovery/KPembraDeviceID.h"
#include "foundation/KNetworkAddress.h"
#include "services/KPembraService.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"

#include <memory>
#include <vector>

// Stands in for the devices behind the Pembra service's command connection, for any test
// suite (header only): a simulated device on loopback that records every frame the code under
// test sends and answers "Ok", with the service's clients running on a test network while the
// recorder lives.
namespace KTest
{
    /** One frame that reached the device, in order. */
    struct KRecordedPembraFrame
    {
        juce::uint64 deviceID = 0;
        juce::String frame; ///< the frame's bytes as text, ESC and CR included
    };

    /** For one scope: gives the service a test network and its clients, and a device whose
        records (KmakeRecord) point at the simulator; puts the service back as it was. */
    class KPembraCommandRecorder
    {
    public:
        explicit KPembraCommandRecorder (juce::uint64 deviceID = 0x001122334455ull)
            : id (deviceID),
              device ("127.0.0.1", 0, identityFor (deviceID)),
              previous (KPembraService::KgetInstance().KgetNetworkContext()),
              hadClients (KPembraService::KgetInstance().KhasTCPClients())
        {
            auto& service = KPembraService::KgetInstance();
            if (! hadClients)
            {
                service.KsetNetworkContext (network.KgetContext());
                service.KstartTCPClients();
            }
        }

        ~KPembraCommandRecorder()
        {
            if (! hadClients)
            {
                auto& service = KPembraService::KgetInstance();
                service.KstopTCPClients();
                service.KsetNetworkContext (previous);
            }
        }

        /** A record of the device as the console knows it: its ID, its address and ports. */
        std::unique_ptr<KPembraDeviceID> KmakeRecord() const
        {
            auto record = std::make_unique<KPembraDeviceID>();
            record->KsetDeviceID (id);
            KIPv4Bytes ip {};
            KUtility::KconvertIPTextToBytes (device.KgetAddress(), ip.data());
            record->KsetIPAddress (ip);
            record->KsetControlPort ((juce::uint32) device.KgetIdentity().controlPort);
            record->KsetUpdatePort ((juce::uint32) device.KgetIdentity().updatePort);
            return record;
        }

        /** The command frames that reached the device, without the connection's keep-alives. */
        std::vector<KRecordedPembraFrame> Kframes() const
        {
            std::vector<KRecordedPembraFrame> frames;
            for (const auto& request : device.KgetRequests())
                if (KPembraDeviceSimulator::KcommandWordOf (request) != "KeepAlive")
                    frames.push_back ({ id, juce::String (juce::CharPointer_UTF8 (request.c_str()), request.size()) });
            return frames;
        }

        /** The frames as text, in order. */
        juce::StringArray KgetFrames() const
        {
            juce::StringArray texts;
            for (const auto& f : Kframes())
                texts.add (f.frame);
            return texts;
        }

        /** A numeric "Set" frame with one segment, as the service should send it. */
        static juce::String KsetFrame (const juce::String& target, const juce::String& value)
        {
            return juce::String ("\x1bSet ") + target + ":" + value + "\r";
        }

        KPembraDeviceSimulator& Kdevice() noexcept { return device; }

    private:
        static KPembraDeviceSimulator::Identity identityFor (juce::uint64 deviceID)
        {
            KPembraDeviceSimulator::Identity identity;
            KMACBytes mac {};
            KUtility::KconvertMACInt64ToBytes (deviceID, mac.data());
            identity.mac = KUtility::KconvertMACBytesToText (mac.data());
            return identity;
        }

        const juce::uint64 id;
        KServiceTestNetwork network;
        KPembraDeviceSimulator device;
        const KNetworkContext previous;
        const bool hadClients;

        JUCE_DECLARE_NON_COPYABLE (KPembraCommandRecorder)
    };
}
