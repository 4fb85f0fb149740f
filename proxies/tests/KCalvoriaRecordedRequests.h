/*
 * Stands in for the request interface a proxy calls, so that a test can check what was sent, and
 * in which order, without a device or a socket. Nearly all requests end in the private record(),
 * which adds one text to the journal and derives the answer from the set of failing names; the two
 * client queries just return their flags. Prepared messages are turned into text by reading their
 * command words back from the buffer. Segmented transfers also leave a structured entry and share
 * one byte buffer, so a load has to succeed before a read can return its bytes. Tests set the
 * public fields before the call and inspect them afterwards.
 */
#pragma once

#include "compiler/images/KKelvanNetworkConfig.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "proxies/KCalvoriaProxyRequests.h"
#include "services/KCalvoriaCPUDataMessages.h"
#include "services/KCalvoriaCPUMessage.h"

#include <juce_core/juce_core.h>

#include <set>
#include <string>
#include <vector>

namespace KTest
{
    /** The family's requests as a proxy makes them, recorded as short texts in order; each
        request named in failing answers false. Transfers keep what was loaded and serve it
        back on the read, with one byte changed when asked. Any thread (one at a time). */
    class KCalvoriaRecordedRequests : public KCalvoriaProxyRequests
    {
    public:
        /** One segmented transfer with the command words of its message. */
        struct Transfer
        {
            // 1 marks a load; the transfer override treats any other value as a read.
            int sequenceType = -1;
            juce::uint16 beginCode = 0, endCode = 0;
            int chunk = 0;
            int messageSegment = 0; ///< the segment size of the data message's class
            // The defaults survive when the message has no buffer: command stays 0, second and
            // third stay 0xFFFF.
            juce::uint16 command = 0, second = 0xFFFF, third = 0xFFFF;
            juce::uint8 payloadType = 0;
            // Holds 1 or 0 once a transfer is recorded, from the exactSizeReads argument; 0xFF is
            // only the value before that.
            juce::uint8 flag = 0xFF;
            // Filled from the textRow argument of the transfer.
            int fileType = 0;
            juce::uint32 size = 0;
        };

        // One text per request in call order, the refused ones included, because the text is added
        // before the answer is decided.
        std::vector<std::string> calls;
        // Grows with each segmented transfer, also with one that then answers false.
        std::vector<Transfer> transfers;
        // One buffer for all transfers, whatever their command word: a later successful load
        // replaces the bytes, a refused one leaves the earlier bytes in place.
        std::vector<juce::uint8> loaded;
        // Matched against the bare name, without the detail: "cpu" refuses simple commands with
        // any command word, but not "cpuReply". A name stays in force until the test removes it.
        std::set<std::string> failing;
        // Only the answer of KhasUDPClient; the send requests here do not look at it, so they
        // still succeed when it is false.
        bool udpClient = true;
        bool tcpClient = true;
        // Index of the byte to change in what a read returns; negative means none. It is not reset
        // after use, so later reads are changed too.
        int corruptReadAt = -1;

        // What the device reports back.
        juce::String deviceClock;
        KIPv4Bytes palidoDNS {};
        juce::String palidoZone;
        bool palidoNTP = false;

        bool KhasTCPClient() override { return tcpClient; }
        bool KhasUDPClient() override { return udpClient; }

        bool KsendRemoteResetRequest (const KCalvoriaDeviceID&, bool alsoUdp) override
        {
            return record ("reset", alsoUdp ? "tcp+udp" : "tcp");
        }
        bool ktcpSendSimpleCPUCommandMessage (const KCalvoriaDeviceID&, juce::uint16 command) override
        {
            return record ("cpu", hex (command));
        }
        bool ktcpSendCommandAndGetReply (const KCalvoriaDeviceID&, KCalvoriaCPUMessage& request, KCalvoriaCPUMessage&) override
        {
            // The reply message is left as the caller passed it, even when the answer is true.
            return record ("cpuReply", words (request));
        }
        bool kudpSendCommandToAllInterfaces (const KCalvoriaDeviceID&, KCalvoriaCPUMessage& message) override
        {
            return record ("udpAll", words (message));
        }
        bool kudpSendBroadcastCommandToSpecificInterfaces (const KCalvoriaDeviceID&, const juce::String& interfaces,
                                                           KCalvoriaCPUMessage& message) override
        {
            // The interface text comes first and the message words follow after a space.
            return record ("udpVia", interfaces.toStdString() + " " + words (message));
        }
        bool KsendDeviceNameChangeRequest (const KCalvoriaDeviceID&, const juce::String& name) override
        {
            return record ("name", name.toStdString());
        }
        bool KsendDevicePasswordChangeRequest (const KCalvoriaDeviceID&, const juce::String& password) override
        {
            return record ("password", password.toStdString());
        }
        bool KsendDeviceEthernetSetupRequest (const KCalvoriaDeviceID&, const KKelvanNetworkConfig&) override
        {
            // The configuration is not recorded; with an empty detail the journal entry is just
            // the name.
            return record ("ethernet", "");
        }
        bool ktcpSendSimpleCPUActionCommandMessage (const KCalvoriaDeviceID&, juce::uint16 command, bool flag) override
        {
            return record ("action", hex (command) + (flag ? " on" : " off"));
        }
        bool KsendDeviceUDPTestResponse (const KCalvoriaDeviceID&) override { return record ("udpResponse", ""); }
        bool KloadRTClockToDevice (const KCalvoriaDeviceID&, const juce::String&) override { return record ("clockLoad", ""); }
        bool KreadDeviceRTClock (const KCalvoriaDeviceID&, juce::String& text) override
        {
            // Set before the answer is decided, so the caller's text changes even when "clockRead"
            // is refused.
            text = deviceClock;
            return record ("clockRead", "");
        }
        bool KloadDNSIPToDevice (const KCalvoriaDeviceID&, const KIPv4Bytes& a) override
        {
            return record ("dns", std::to_string (a[0]) + "," + std::to_string (a[1]) + "," + std::to_string (a[2]) + ","
                                      + std::to_string (a[3]));
        }
        bool KloadTimeZoneToDevice (const KCalvoriaDeviceID&, const juce::String& zone, bool ntp) override
        {
            return record ("timeZone", zone.toStdString() + (ntp ? " ntp" : " no-ntp"));
        }
        bool KreadDevicePalidoInfo (const KCalvoriaDeviceID&, KIPv4Bytes& dns, juce::String& zone, bool& ntp) override
        {
            // As with the clock, all three outputs are written even if the request is then
            // refused.
            dns = palidoDNS;
            zone = palidoZone;
            ntp = palidoNTP;
            return record ("palidoRead", "");
        }
        bool ktcpSendCommandSequenceAndGetReply (const KCalvoriaDeviceID&, int sequenceType, juce::uint16 beginCode, juce::uint16 endCode,
                                                 juce::uint16 segmentSize, KCalvoriaCPUDataLoadMessage& message, juce::uint8* data,
                                                 juce::uint32 size, bool exactSizeReads, int textRow) override
        {
            Transfer t;
            t.sequenceType = sequenceType;
            t.beginCode = beginCode;
            t.endCode = endCode;
            t.chunk = segmentSize;
            // Kept beside the segment size the caller passed, so a test can compare the two.
            t.messageSegment = message.KgetSegmentSize();
            commandWords (message, t.command, t.second, t.third);
            t.payloadType = payloadTypeOf (message);
            t.flag = exactSizeReads ? 1 : 0;
            t.fileType = textRow;
            t.size = size;
            transfers.push_back (t);

            const std::string name = sequenceType == 1 ? "load" : "read";
            // The journal text carries only the first command word; the remaining details are in
            // the Transfer entry. A refused load stores nothing and a refused read leaves data
            // untouched.
            if (! record (name, hex (t.command)))
                return false;
            // The bytes are copied, so the caller's buffer need not outlive the call.
            if (sequenceType == 1)
                loaded.assign (data, data + size);
            else
            {
                // Copies no more than both sides hold: with 10 bytes loaded, a read of 16 fills
                // bytes 0 to 9 and leaves 10 to 15 as the caller had them.
                std::copy_n (loaded.begin(), std::min<size_t> (size, loaded.size()), data);
                // An index at or past the read's size changes nothing. The change is made in the
                // caller's copy, so loaded stays intact; adding 1 always gives a different byte,
                // with 255 wrapping to 0.
                if (corruptReadAt >= 0 && (juce::uint32) corruptReadAt < size)
                    data[corruptReadAt] = (juce::uint8) (data[corruptReadAt] + 1);
            }
            return true;
        }
        bool ktcpSendCommandWithNoReply (const KCalvoriaDeviceID&, KCalvoriaCPUMessage& message) override
        {
            return record ("noReply", words (message));
        }
        bool KloadPanelPackageToDevice (const KCalvoriaDeviceID&, const juce::String& fileName, const juce::uint8*, juce::uint32 size) override
        {
            return record ("package", fileName.toStdString() + " " + std::to_string (size));
        }
        bool KloadPCPanelConfigToDevice (const KCalvoriaDeviceID&, const juce::String& fileName, const juce::uint8*, juce::uint32 size) override
        {
            return record ("panelConfig", fileName.toStdString() + " " + std::to_string (size));
        }

        // Panel transfers: recorded with their names and sizes; the information queries
        // answer empty, the reads leave the buffer as it is.
        bool KloadPCImageFileToDevice (const KCalvoriaDeviceID&, const juce::String& fileName, const juce::uint8*, juce::uint32 size) override
        {
            return record ("panelImage", fileName.toStdString() + " " + std::to_string (size));
        }
        bool KsendDeviceSiteManagerClearConfigRequest (const KCalvoriaDeviceID&) override { return record ("siteClear", ""); }
        bool KsendDeviceSiteManagerConfigReloadRequest (const KCalvoriaDeviceID&) override { return record ("siteReload", ""); }
        bool KreadFileInfoFromDevice (const KCalvoriaDeviceID&, const juce::String& path, juce::String& hash, juce::uint32& size) override
        {
            hash.clear();
            size = 0;
            return record ("fileInfo", path.toStdString());
        }
        bool KloadFileToDevice (const KCalvoriaDeviceID&, const juce::String& path, const juce::String&, const juce::uint8*,
                                juce::uint32 size) override
        {
            // The second text argument and the content are left out of the record; only the path
            // and the size can be checked.
            return record ("file", path.toStdString() + " " + std::to_string (size));
        }
        bool KsendNetlistInfoRequest (const KCalvoriaDeviceID&, juce::uint32& size, juce::String& hash) override
        {
            size = 0;
            hash.clear();
            return record ("netlistInfo", "");
        }
        bool KsendSchematicInfoRequest (const KCalvoriaDeviceID&, juce::uint32& size, juce::String& hash) override
        {
            size = 0;
            hash.clear();
            return record ("schematicInfo", "");
        }
        bool KloadNetlistInfoToDevice (const KCalvoriaDeviceID&, juce::uint32 size, const juce::String& hash) override
        {
            // The space is written even before an empty hash, so size 0 without a hash gives
            // "netlistInfoLoad 0 " with a trailing space.
            return record ("netlistInfoLoad", std::to_string (size) + " " + hash.toStdString());
        }
        bool KloadSchematicInfoToDevice (const KCalvoriaDeviceID&, juce::uint32 size, const juce::String& hash) override
        {
            return record ("schematicInfoLoad", std::to_string (size) + " " + hash.toStdString());
        }
        bool KloadSchematicToDevice (const KCalvoriaDeviceID&, const juce::uint8*, juce::uint32 size) override
        {
            // The bytes do not go into loaded, which belongs to the segmented transfers alone.
            return record ("schematicLoad", std::to_string (size));
        }
        bool KreadSchematicFromDevice (const KCalvoriaDeviceID&, juce::uint8*, juce::uint32 size) override
        {
            return record ("schematicRead", std::to_string (size));
        }
        bool KloadMiniPanelConfigToDevice (const KCalvoriaDeviceID&, const juce::uint8*, juce::uint32 size) override
        {
            return record ("miniLoad", std::to_string (size));
        }
        bool KreadMiniPanelConfigFromDevice (const KCalvoriaDeviceID&, juce::uint8*, juce::uint32 size) override
        {
            return record ("miniRead", std::to_string (size));
        }

        /** The recorded calls joined by "; ". */
        std::string Kjoined() const
        {
            // Gives an empty text when nothing was called; two calls might give "reset tcp; cpu
            // 0x05".
            std::string all;
            for (const auto& c : calls)
                all += (all.empty() ? "" : "; ") + c;
            return all;
        }

        // Pads to at least two lower-case digits and never shortens: 5 gives "0x05", 0x1A2 gives
        // "0x1a2".
        static std::string hex (juce::uint16 value) { return "0x" + juce::String::toHexString ((int) value).paddedLeft ('0', 2).toStdString(); }

        /** The payload type of a prepared message and its three command words. */
        static std::string words (KCalvoriaCPUMessage& message)
        {
            // The first word is printed in hex, the other two in decimal. A message without a
            // buffer therefore reads "type 0 0x00 65535 65535".
            juce::uint16 a = 0, b = 0xFFFF, c = 0xFFFF;
            commandWords (message, a, b, c);
            return "type " + std::to_string (payloadTypeOf (message)) + " " + hex (a) + " " + std::to_string (b) + " " + std::to_string (c);
        }

        /** The three command words of a prepared message, read from its buffer. */
        static void commandWords (const KCalvoriaCPUMessage& message, juce::uint16& command, juce::uint16& second, juce::uint16& third)
        {
            const auto* buffer = message.KgetBuffer();
            const auto held = message.KgetBufferSize();
            // The outputs are not touched here, so callers must give them their defaults
            // beforehand.
            if (buffer == nullptr)
                return;
            command = KCalvoriaCPUMessage::KgetCPUCommand (buffer, held, held);
            second = KCalvoriaCPUMessage::KgetCPUPresetNumber (buffer, held, held);
            third = KCalvoriaCPUMessage::KgetCPUPayloadSequence (buffer, held, held);
        }

        static juce::uint8 payloadTypeOf (const KCalvoriaCPUMessage& message)
        {
            const auto* buffer = message.KgetBuffer();
            const auto held = message.KgetBufferSize();
            // The null check keeps the parser from being handed a missing buffer; such a message
            // counts as type 0.
            return buffer != nullptr ? KCalvoriaMessage::KgetPayloadType (buffer, held, held) : 0;
        }

    private:
        bool record (const std::string& name, const std::string& detail)
        {
            // Added before the failing names are consulted, so a test can see that a refused
            // request was attempted.
            calls.push_back (detail.empty() ? name : name + " " + detail);
            return failing.count (name) == 0;
        }
    };
}
