/*
 * Puts a serial adapter's setup screens on top of a proxy that logs configuration writes, so a
 * test can check what a screen sent and how it reacts to the answer. KAdapterWorld builds the
 * adapter record, the proxy over it and the device over the proxy. A command from the device's
 * side ends in the recording proxy, which keeps a copy and then answers with a preset result or
 * passes the command on to the real proxy code. Tests read the result back through writes() and
 * shown().
 */
#pragma once

#include "discovery/KVarlinkDeviceID.h"
#include "discovery/KVarlinkPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "proxies/KVarlinkDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KServiceTestNetwork.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A discovered IP-to-serial adapter for the adapter's setup screens (header only). Its proxy
// records every configuration it is asked to write (a copy of the record as it was handed
// over) and accepts or refuses it; the end-to-end tests let it write for real.
namespace KVarlinkSetupTest
{
    // The conversion's result is not checked here, so pass well-formed dotted text.
    inline KIPv4Bytes ip (const char* text)
    {
        KIPv4Bytes bytes {};
        KUtility::KconvertIPTextToBytes (text, bytes.data());
        return bytes;
    }

    inline juce::String ipText (const KIPv4Bytes& bytes) { return KUtility::KconvertIPBytesToText (bytes.data()); }

    class KRecordingAdapterProxy : public KVarlinkDeviceProxy
    {
    public:
        using KVarlinkDeviceProxy::KVarlinkDeviceProxy;

        // Logs the command before deciding the answer, so a refused write still shows up in the
        // log. The record is copied because the screen and the proxy may go on changing the one
        // they share.
        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            auto* record = values.isEmpty() ? nullptr : dynamic_cast<KVarlinkDeviceID*> (values[0].getObject());
            KVarlinkDeviceID::Ptr copy (new KVarlinkDeviceID());
            if (record != nullptr)
                copy->KcopyFrom (*record, false);
            // A command without an adapter record as its first value is logged with a null record,
            // which keeps one entry per command.
            written.push_back ({ code, record != nullptr ? copy : nullptr });
            if (runRemoteCommands)
                return KVarlinkDeviceProxy::KprocessRemoteCommand (mode, code, values);
            return accept;
        }

        struct Written
        {
            int code;
            KVarlinkDeviceID::Ptr record;
        };
        std::vector<Written> written;
        // The answer given while runRemoteCommands is false; otherwise the base class's own result
        // is returned and this flag has no effect.
        bool accept = true;
        bool runRemoteCommands = false;
    };

    /** The adapter "Serial Bridge" at 192.168.1.20 in mode 3, 9600 baud, 8N1. */
    inline KVarlinkDeviceID::Ptr KadapterRecord()
    {
        KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
        record->KsetName ("Serial Bridge");
        record->KsetModelName ("ETH-232");
        record->KsetMAC ({ 0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x30 });
        // The device ID is derived from the MAC address, so the MAC has to be set first.
        record->KsetDeviceID (KUtility::KconvertMACBytesToInt64 (record->KgetMAC().data()));
        record->KsetIPAddress (ip ("192.168.1.20"));
        record->KsetSubnetMask (ip ("255.255.255.0"));
        record->KsetGateway (ip ("192.168.1.1"));
        record->KsetDevicePort (5000);
        record->KsetVarlinkVersion (0x1A);
        record->KsetVarlinkMode (3);
        record->KsetBaudRate (9600);
        record->KsetVarlinkParameters (3);
        return record;
    }

    class KAdapterWorld
    {
    public:
        // The default argument is evaluated at each call, so every world gets a fresh record. The
        // world, the proxy and the test then share that one record.
        explicit KAdapterWorld (bool online = true, KVarlinkDeviceID::Ptr adapterRecord = KadapterRecord())
            : record (adapterRecord)
        {
            proxy = std::make_unique<KRecordingAdapterProxy> (record, network.KgetContext());
            proxy->KsetOnlineFlag (online);
            device = std::make_unique<KVarlinkPhysicalDevice> (proxy.get());
        }

        ~KAdapterWorld()
        {
            // Order matters: running commands end first, then the device goes, since it was built
            // on the raw proxy pointer, and the proxy goes last.
            EXPECT_TRUE (proxy->KwaitForCommandsToEnd (20000));
            device.reset();
            proxy->KsetOnlineFlag (false);
            proxy.reset();
        }

        /** The configurations written so far. */
        std::vector<KVarlinkDeviceID::Ptr> writes() const
        {
            std::vector<KVarlinkDeviceID::Ptr> records;
            for (const auto& w : proxy->written)
            {
                // A wrong code is reported but does not stop the loop, so the returned list still
                // has one entry per logged command.
                EXPECT_EQ (KVarlinkDeviceProxy::kWriteConfigurationCommand, w.code);
                records.push_back (w.record);
            }
            return records;
        }

        /** The texts of the boxes shown so far, in order. */
        juce::StringArray shown() const { return KSetupScreenTest::KwarningsOf (answers); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KServiceTestNetwork network;
        KTest::KScriptedDialogAnswerer answers;
        KVarlinkDeviceID::Ptr record;
        std::unique_ptr<KRecordingAdapterProxy> proxy;
        std::unique_ptr<KVarlinkPhysicalDevice> device;
    };

    inline juce::String messageText (int row) { return KUtility::KgetLocalizedMessageText (row); }
}
