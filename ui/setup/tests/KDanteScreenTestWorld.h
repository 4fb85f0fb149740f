#pragma once

#include "compiler/images/KKelvanNetworkConfig.h"
#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDanteDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDanteDeviceProxy.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KUserInput.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Discovered devices with a Dante side for the Dante setup screens (header only): their Dante
// values are set by the test, and the Dante requests are recorded and answered as the test
// says. A Calvoria-family device with a Dante module sends its network record through a proxy
// that records the remote commands in place of running them.
namespace KDanteScreenTest
{
    struct KInterface
    {
        juce::String ip, mask, gateway, mac;
        bool dhcp = false;
        juce::int32 txUtil = 0, txError = 0, rxUtil = 0, rxError = 0;
        juce::int32 clockState = 0;
        juce::String clockName;
    };

    /** The channel tables a Dante proxy holds: 128 entries per direction. */
    constexpr int kTableSize = 128;

    /** A discovered device of class Base (made from a proxy, possibly null) whose Dante getters
        read the fields below and whose Dante requests are recorded as texts. */
    template <typename Base>
    class KFakeDanteDevice : public Base
    {
    public:
        explicit KFakeDanteDevice (KDeviceProxy* proxy = nullptr, bool danteSide = true) : Base (proxy)
        {
            if (danteSide)
                this->KsetDanteProxy (&danteProxy);
        }

        ~KFakeDanteDevice() override { this->KsetDanteProxy (nullptr); }

        juce::int32 KgetDanteInterfaceCount() override { return (juce::int32) interfaces.size(); }
        juce::String KgetDanteDeviceIp (juce::int32 i) override { return at (i).ip; }
        juce::String KgetDanteDeviceSubnetMask (juce::int32 i) override { return at (i).mask; }
        juce::String KgetDanteDeviceGateway (juce::int32 i) override { return at (i).gateway; }
        bool KgetDanteDeviceDHCP (juce::int32 i) override { return at (i).dhcp; }
        juce::String KgetDanteDeviceMac (juce::int32 i) override { return at (i).mac; }
        juce::int32 KgetDanteInterfaceTxUtil (juce::int32 i) override { return at (i).txUtil; }
        juce::int32 KgetDanteInterfaceTxError (juce::int32 i) override { return at (i).txError; }
        juce::int32 KgetDanteInterfaceRxUtil (juce::int32 i) override { return at (i).rxUtil; }
        juce::int32 KgetDanteInterfaceRxError (juce::int32 i) override { return at (i).rxError; }
        juce::String KgetDanteDeviceName() override { return danteName; }
        juce::String KgetDanteVendorName() override { return "Acme Audio"; }
        juce::String KgetDanteProductType() override { return "Stage Box"; }
        juce::String KgetDanteProductVersion() override { return "2.1"; }
        juce::String KgetDanteModelName() override { return "Brooklyn II"; }
        juce::String KgetDanteSoftwareVersion() override { return "4.2.1"; }
        juce::String KgetDanteFirmwareVersion() override { return "4.0.7"; }
        juce::int32 KgetDanteCapabilityMask() override { return capabilityMask; }
        juce::int32 KgetDanteDeviceClockState (juce::int32 i) override { return at (i).clockState; }
        juce::String KgetDanteDeviceClockStateName (juce::int32 i) override { return at (i).clockName; }
        juce::int32 KgetDanteClockStatus() override { return clockStatus; }
        juce::String KgetDanteStatusText() override { return clockStatusText; }
        juce::int64 KgetDanteSampleRate() override { return sampleRate; }
        const juce::Array<juce::int64>& KgetDanteAvailableSampleRates() override { return sampleRates; }
        juce::int64 KgetDanteEncoding() override { return encoding; }
        const juce::Array<juce::int64>& KgetDanteAvailableEncodings() override { return encodings; }
        bool KgetDantePreferredMaster() override { return preferredMaster; }
        juce::int64 KgetDanteLatency() override { return latency; }
        juce::int64 KgetDanteMinimumLatency() override { return minimumLatency; }
        juce::int64 KgetDanteCompanionLatency() override { return companionLatency; }

        // The counts are what the device reports; the tables stay at 128 entries.
        juce::int32 KgetDanteInputCount() override { return receiveCount; }
        juce::int32 KgetDanteOutputCount() override { return transmitCount; }
        const juce::String* KgetDanteReceiveChannelNames() override { return tables ? receiveNames.data() : nullptr; }
        const juce::String* KgetDanteTransmitChannelNames() override { return tables ? transmitNames.data() : nullptr; }
        const juce::String* KgetDanteTransmitChannelLabels() override { return tables ? transmitLabels.data() : nullptr; }
        const juce::uint8* KgetDanteTransmitChannelMuteStates() override { return tables ? transmitMutes.data() : nullptr; }
        juce::String KgetDanteReceiveChannelName (juce::int32 c) override { return inTable (c) ? receiveNames[(size_t) c] : juce::String(); }
        juce::String KgetDanteTransmitChannelName (juce::int32 c) override { return inTable (c) ? transmitNames[(size_t) c] : juce::String(); }
        juce::String KgetDanteTransmitChannelLabel (juce::int32 c) override { return inTable (c) ? transmitLabels[(size_t) c] : juce::String(); }
        bool KgetDanteTransmitChannelMuteState (juce::int32 c) override { return ! inTable (c) || transmitMutes[(size_t) c] != 0; }

        bool KsetDanteSampleRate (juce::int64 rate) override { return record ("rate " + juce::String (rate)); }
        bool KsetDanteEncoding (juce::int64 code) override { return record ("encoding " + juce::String (code)); }
        bool KsetDantePreferredMaster (bool on) override { return record ("preferred master " + juce::String ((int) on)); }
        bool KsetDanteLatency (juce::int64 l, juce::int64 companion) override
        {
            return record ("latency " + juce::String (l) + " " + juce::String (companion));
        }
        bool KsetDanteReceiveChannelName (juce::int32 c, const juce::String& name) override
        {
            return record ("receive name " + juce::String (c) + " " + name);
        }
        bool KsetDanteTransmitChannelLabel (juce::int32 c, const juce::String& label) override
        {
            return record ("transmit label " + juce::String (c) + " " + label);
        }
        bool KsetDanteTransmitChannelMute (juce::int32 c, bool muted) override
        {
            return record ("mute " + juce::String (c) + " " + juce::String ((int) muted));
        }

        bool KsetDanteDeviceName (const juce::String& name) override { return record ("name " + name); }
        bool KrequestDanteSoftReset() override { return record ("soft reset"); }
        bool KrequestDanteIdentify() override { return record ("identify"); }
        bool KsetDanteInterfaceDHCP (juce::int32 i) override { return record ("dhcp " + juce::String (i)); }
        bool KsetDanteInterfaceStatic (juce::int32 i, juce::uint32 ip, juce::uint32 mask, juce::uint32 dns, juce::uint32 gateway) override
        {
            return record ("static " + juce::String (i) + " " + juce::String::toHexString ((int) ip) + " "
                           + juce::String::toHexString ((int) mask) + " " + juce::String::toHexString ((int) dns) + " "
                           + juce::String::toHexString ((int) gateway));
        }
        bool KresetDanteErrorCounters() override { return record ("reset counters"); }

        std::vector<KInterface> interfaces;
        juce::String danteName { "Stage-Left" };
        juce::int32 capabilityMask = 2;
        bool accepts = true;            ///< what every request answers
        juce::int32 clockStatus = 6;
        juce::String clockStatusText;
        juce::int64 sampleRate = 0, encoding = 0;
        juce::Array<juce::int64> sampleRates, encodings;
        bool preferredMaster = false;
        juce::int64 latency = 0, minimumLatency = 0, companionLatency = 0;
        juce::int32 receiveCount = 0, transmitCount = 0;
        bool tables = true;             ///< whether the channel tables are given
        std::array<juce::String, kTableSize> receiveNames, transmitNames, transmitLabels;
        std::array<juce::uint8, kTableSize> transmitMutes {};
        std::vector<std::string> requests;

    private:
        static bool inTable (juce::int32 c) { return c >= 0 && c < kTableSize; }

        const KInterface& at (juce::int32 i) const
        {
            static const KInterface none;
            return i >= 0 && i < (juce::int32) interfaces.size() ? interfaces[(size_t) i] : none;
        }

        bool record (const juce::String& request)
        {
            requests.push_back (request.toStdString());
            return accepts;
        }

        KDanteDeviceProxy danteProxy { std::make_unique<KDanteDeviceID>() };
    };

    using KDanteDevice = KFakeDanteDevice<KPhysicalDevice>;

    /** A Calvoria-family proxy whose remote commands are recorded in place of being run. */
    class KRecordingCalvoriaProxy : public KCalvoriaDeviceProxy
    {
    public:
        KRecordingCalvoriaProxy() : KCalvoriaDeviceProxy (std::make_unique<KCalvoriaDeviceID>()) {}

        bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            commands.push_back ({ code, values });
            return true;
        }

        /** The network records of the commands run so far with code 5, once all have ended. */
        std::vector<KKelvanNetworkConfig*> KnetworkRecords()
        {
            EXPECT_TRUE (KwaitForCommandsToEnd (30000));
            const std::lock_guard<std::mutex> lock (mutex);
            std::vector<KKelvanNetworkConfig*> records;
            for (const auto& [code, values] : commands)
            {
                EXPECT_EQ (5, code);
                if (code == 5 && values.size() == 1)
                    records.push_back (dynamic_cast<KKelvanNetworkConfig*> (values[0].getObject()));
            }
            return records;
        }

    private:
        std::mutex mutex;
        std::vector<std::pair<int, juce::Array<juce::var>>> commands;
    };

    /** A Calvoria-family device with its Dante module found. */
    struct KCalvoriaWithDante
    {
        KRecordingCalvoriaProxy proxy;
        KFakeDanteDevice<KCalvoriaPhysicalDevice> device { &proxy };

        ~KCalvoriaWithDante() { EXPECT_TRUE (proxy.KwaitForCommandsToEnd (30000)); }
    };

    inline KInterface kStaticInterface (const juce::String& ip, const juce::String& gateway)
    {
        KInterface i;
        i.ip = ip;
        i.mask = "255.255.255.0";
        i.gateway = gateway;
        i.mac = "00-1D-C1-0A-0B-0C";
        return i;
    }

    /** A screen of the size on the desktop, bound to the model with the flag. */
    template <typename Screen>
    struct KShownScreen
    {
        KShownScreen (KDanteConnectionDetailDevice& model, bool refresh = true)
        {
            screen.setSize (700, 100);
            screen.KsetDanteDevice (&model, refresh);
        }

        Screen screen;
        KTest::KOnDesktop shown { screen };
    };

    /** The messages of the boxes shown so far, in order. */
    inline juce::StringArray KmessagesOf (const KTest::KScriptedDialogAnswerer& answers)
    {
        juce::StringArray texts;
        for (const auto& request : answers.KgetRequests())
            texts.add (request.message);
        return texts;
    }

    inline juce::String Kmessage (int row) { return KUtility::KgetLocalizedMessageText (row); }

    /** How the discovered device meets a screen's request: it takes it, it does not, or it has
        no Dante side to take it with. */
    enum class KAnswering { takes, refuses, noDanteSide };

    struct KAnsweringCase
    {
        const char* what;
        KAnswering answering;
    };

    inline constexpr KAnsweringCase kAnsweringCases[] = {
        { "device takes it", KAnswering::takes },
        { "device does not take it", KAnswering::refuses },
        { "no Dante side", KAnswering::noDanteSide },
    };

    /** Sets the device up to answer so. */
    template <typename Device>
    void KanswerAs (Device& device, KAnswering answering)
    {
        device.accepts = answering == KAnswering::takes;
        if (answering == KAnswering::noDanteSide)
            device.KsetDanteProxy (nullptr);
    }

    /** What the screen must have said to the user: nothing for a request the device took, else
        once that the setting cannot be made from the console. */
    inline juce::StringArray KexpectedMessages (KAnswering answering, const juce::String& notSentText)
    {
        return answering == KAnswering::takes ? juce::StringArray() : juce::StringArray { notSentText };
    }
}
