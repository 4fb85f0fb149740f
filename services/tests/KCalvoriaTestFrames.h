#pragma once

#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KNetworkAddress.h"
#include "services/KCalvoriaMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Golden frames of the binary protocol and the few steps every test of its messages takes
// (header only). The golden frames in services/tests/golden/calvoria/ were laid out by hand
// from the wire tables, one annotated row per field; their binary forms seed the fuzz target
// calvoria-frame.
namespace KTest
{
    using KFrameBytes = std::vector<juce::uint8>;

    /** MACs of the golden frames: the console's own and the device it talks to. */
    inline const KMACBytes kCalvoriaConsoleMAC { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };
    inline const KMACBytes kCalvoriaPeerMAC { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };

    /** Reads a golden listing: per row the frame offset of its first byte, then bytes as hex
        pairs or "hh*count" runs; "#" starts a comment. A row whose offset does not follow on
        from the rows before fails the test and gives no bytes. */
    inline KFrameBytes KreadCalvoriaGolden (const juce::String& name)
    {
        const auto file = juce::File (KSERVICES_GOLDEN_FOLDER).getChildFile ("calvoria").getChildFile (name + ".hex");
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();

        KFrameBytes bytes;
        for (auto line : juce::StringArray::fromLines (file.loadFileAsString()))
        {
            line = line.upToFirstOccurrenceOf ("#", false, false).trim();
            if (line.isEmpty())
                continue;

            auto tokens = juce::StringArray::fromTokens (line, " ", "");
            tokens.removeEmptyStrings();
            if (tokens[0].getIntValue() != (int) bytes.size())
            {
                ADD_FAILURE() << name << ": row at " << tokens[0] << " follows " << bytes.size() << " bytes";
                return {};
            }

            for (int i = 1; i < tokens.size(); ++i)
            {
                const auto value = (juce::uint8) tokens[i].upToFirstOccurrenceOf ("*", false, false).getHexValue32();
                const int count = tokens[i].contains ("*") ? tokens[i].fromFirstOccurrenceOf ("*", false, false).getIntValue() : 1;
                bytes.insert (bytes.end(), (size_t) count, value);
            }
        }
        return bytes;
    }

    /** The first difference of two frames, or success. */
    inline ::testing::AssertionResult KsameFrame (const KFrameBytes& expected, const KFrameBytes& actual)
    {
        for (size_t i = 0; i < std::min (expected.size(), actual.size()); ++i)
            if (expected[i] != actual[i])
                return ::testing::AssertionFailure()
                       << "byte " << i << " is " << juce::String::toHexString ((int) actual[i]) << ", expected "
                       << juce::String::toHexString ((int) expected[i]);

        if (expected.size() != actual.size())
            return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size();
        return ::testing::AssertionSuccess();
    }

    /** Rewrites the length field, as a frame that announces another length than it was sent
        with; the length field must be in the bytes. */
    inline void KsetFrameLength (KFrameBytes& frame, int length)
    {
        frame[1] = (juce::uint8) (length >> 8);
        frame[2] = (juce::uint8) length;
    }

    /** The bytes a message buffer holds, from the start up to count. */
    inline KFrameBytes KframeOf (const KCalvoriaMessage& message, juce::uint32 count)
    {
        const auto* buffer = message.KgetBuffer();
        if (buffer == nullptr)
            return {};
        return KFrameBytes (buffer, buffer + std::min (count, message.KgetBufferSize()));
    }

    /** Gives the message its own buffer. */
    inline void KinitializeOwn (KCalvoriaMessage& message)
    {
        juce::uint16 offset = 0;
        message.KinitializeMessage (offset, nullptr, 0);
    }

    /** Lays the message over frame bytes, as the service does with what it received. */
    inline void KlayOver (KCalvoriaMessage& message, KFrameBytes& frame)
    {
        juce::uint16 offset = 0;
        message.KinitializeMessage (offset, frame.data(), (juce::uint32) frame.size());
    }

    /** Finishes an ordinary frame as a sending routine does (console as source, the peer as
        destination, the marker given) and gives its bytes. */
    inline KFrameBytes KfinishFrame (KCalvoriaMessage& message, juce::uint8 marker = KCalvoriaMessage::kTransportTCP)
    {
        message.KloadDeviceIDs (kCalvoriaPeerMAC.data());
        message.KsetTransportMarker (marker);
        const auto length = message.KupdateMessageLengthAndCRC();
        EXPECT_NE (0, length);
        return KframeOf (message, (juce::uint32) length + 2);
    }

    inline KIPv4Bytes KcalvoriaIP (const char* text)
    {
        KIPv4Bytes bytes {};
        KUtility::KconvertIPTextToBytes (text, bytes.data());
        return bytes;
    }

    /** The record of the golden device-information frame: every field differs from its
        default and from the others. */
    inline std::unique_ptr<KCalvoriaDeviceID> KmakeDistinctCalvoriaRecord()
    {
        auto r = std::make_unique<KCalvoriaDeviceID>();
        r->KsetDeviceID (0x001122334455ull);
        r->KsetMAC (kCalvoriaPeerMAC);
        r->KsetAnalogInfo ({ 0x11, 0x12 });
        r->KsetModelName ("CV-DSP8");
        r->KsetVersion ("3.2.1");
        r->KsetPassword ("pw123");
        r->KsetIPAddress (KcalvoriaIP ("192.168.1.20"));
        r->KsetGateway (KcalvoriaIP ("192.168.1.1"));
        r->KsetSubnetMask (KcalvoriaIP ("255.255.255.0"));
        r->KsetName ("Stage Left");
        r->KsetDHCP (0);
        r->KsetLastRecalledPreset (7);
        r->KsetUninit (3);
        r->KsetBootID (0x1234);
        r->KsetPanelInfo ({ 0x21, 0x22 });
        r->KsetExtraInfoByte1 (0x31);
        r->KsetExtraInfoByte2 (0x32);
        r->KsetDanteIP1 (KcalvoriaIP ("10.0.0.5"));
        r->KsetDanteGateway1 (KcalvoriaIP ("10.0.0.1"));
        r->KsetDanteSubnet1 (KcalvoriaIP ("255.0.0.0"));
        r->KsetDanteDHCP1 (1);
        r->KsetDanteIP2 (KcalvoriaIP ("172.16.0.6"));
        r->KsetDanteGateway2 (KcalvoriaIP ("172.16.0.1"));
        r->KsetDanteSubnet2 (KcalvoriaIP ("255.255.0.0"));
        r->KsetDanteDHCP2 (0);
        r->KsetConsoleApp (0x41);
        r->KsetFirmwareUpgrade (true);

        // Not in the block: a record read from it keeps its own.
        r->KsetLocalPassword ("local");
        r->KsetDNSAddress (KcalvoriaIP ("9.9.9.9"));
        r->KsetNTP (true);
        r->KsetTimeZone ("Europe/Rome");
        r->KsetNetlistSize (77);
        return r;
    }

    /** For one scope: the console's own identity record carries kCalvoriaConsoleMAC. */
    class KCalvoriaConsoleIdentity
    {
    public:
        KCalvoriaConsoleIdentity()
        {
            record.KsetMAC (kCalvoriaConsoleMAC);
            KCalvoriaMessage::KsetConsoleDeviceID (&record);
        }

        ~KCalvoriaConsoleIdentity() { KCalvoriaMessage::KsetConsoleDeviceID (nullptr); }

    private:
        KCalvoriaDeviceID record;
        JUCE_DECLARE_NON_COPYABLE (KCalvoriaConsoleIdentity)
    };

    /** A built message and the golden frame it must give. */
    struct KCalvoriaGoldenCase
    {
        const char* golden;
        std::function<std::unique_ptr<KCalvoriaMessage>()> build;  // initialised and filled
    };

    /** Builds every case, finishes it with the console's identity and compares it with its
        golden frame; the finished frame's checksum must check. */
    inline void KexpectGoldenFrames (const std::vector<KCalvoriaGoldenCase>& cases)
    {
        KCalvoriaConsoleIdentity console;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.golden);
            auto message = c.build();
            const auto frame = KfinishFrame (*message);
            EXPECT_TRUE (KsameFrame (KreadCalvoriaGolden (c.golden), frame));
            EXPECT_TRUE (message->KvalidateMessageCRC());
        }
    }
}
