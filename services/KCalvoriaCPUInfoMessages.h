#pragma once

#include "foundation/KNetworkAddress.h"
#include "services/KCalvoriaCPUMessage.h"

#include <array>

class KDeviceID;

/** The device information block (payload 1030 bytes; the names are the identity record's
    attributes):

        6 ANALOG_ID, 7 ANALOG_VERSION, 8 MODEL_NAME (32), 40 VERSION (16), 56 PASSWORD0 (8),
        64-119 unused, 120 MAC (6), 126 IP, 130 GATEWAY, 134 SUBNET_MASK, 138 NAME (32),
        170 DHCP, 171 LAST_RECALLED_PRESET, 172 UNINIT, 173 BOOT_ID (16 bits), 175 PANEL_ID,
        176 PANEL_VERSION, 177 reported byte A, 178 reported byte B, 179 DANTE_IP_1,
        183 DANTE_GATEWAY_1, 187 DANTE_SUBNET_1, 191 DANTE_DHCP_1, 192 DANTE_IP_2,
        196 DANTE_GATEWAY_2, 200 DANTE_SUBNET_2, 204 DANTE_DHCP_2, 205 CONSOLE_APP (its low
        byte), 206 FW_UPGRADE (1 set, 0xFF clear), 207-1029 unused.

    The block carries the device password; nothing here logs it. */
class KCalvoriaCPUDeviceInfoPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 1030;

    KCalvoriaCPUDeviceInfoPayload() : KCalvoriaCPUPayload (kLength) {}

    /** Writes the block from a KCalvoriaDeviceID, zeroing the unused bytes; false, nothing
        written, for null or a record of another class. The password written is the
        record's device password, as given. */
    bool KsetDeviceInfo (const KDeviceID* record);

    /** Fills a KCalvoriaDeviceID from a received block: device ID from the MAC, IP through
        KsetIPAddress, then the broadcast address, flags as non-zero, FW_UPGRADE set only
        for 1. False, the record untouched, for null, another class or a frame that does not
        hold the whole block. */
    bool KgetDeviceInfo (KDeviceID* record);
};

class KCalvoriaCPUDeviceInfoMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUDeviceInfoMessage();
    bool KsetDeviceInfo (const KDeviceID* record);
    bool KgetDeviceInfo (KDeviceID* record);
};

/** The Palido information block (payload 1030 bytes): 6 NTP flag (on when 1), 7 time zone
    (text of 80), 87 DNS server address, then six information texts at 91, 124, 157, 190,
    196 and 229, each read as up to 33 bytes to the first zero (the fourth field is only 6
    wide, so a fourth text without a zero runs on into the fifth). Getters only: the console
    reads this block and never builds one. */
class KCalvoriaCPUDevicePalidoInfoPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 1030;
    static constexpr int kInfoTextCount = 6;

    KCalvoriaCPUDevicePalidoInfoPayload() : KCalvoriaCPUPayload (kLength) {}

    bool KgetPalidoInfo (std::array<juce::String, kInfoTextCount>& texts);
    bool KgetDNSAddress (KIPv4Bytes& address);
    bool KgetTimeZone (bool& ntp, juce::String& timeZone);
};

class KCalvoriaCPUDevicePalidoInfoMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUDevicePalidoInfoMessage();
    bool KgetPalidoInfo (std::array<juce::String, KCalvoriaCPUDevicePalidoInfoPayload::kInfoTextCount>& texts);
    bool KgetDNSAddress (KIPv4Bytes& address);
    bool KgetTimeZone (bool& ntp, juce::String& timeZone);
};

/** One preset record (71 bytes): header (command, preset number, 0), 6 state (255 marks an
    empty slot), 7 name (text of 32), 39 hash (text of 32). */
class KCalvoriaCPUPresetInfoPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 71;
    static constexpr juce::uint32 kTextWidth = 32;

    KCalvoriaCPUPresetInfoPayload() : KCalvoriaCPUPayload (kLength) {}

    bool KgetPresetInfo (juce::uint8& state, juce::String& name, juce::String& hash);
};

/** A CPU message of ten payloads of one class back to back: the main one and nine more laid
    out behind it. Its lengths are ten times one payload's. */
template <typename Payload>
class KCalvoriaCPURecordsMessage : public KCalvoriaCPUMessage
{
public:
    static constexpr int kRecordCount = 10;

    KCalvoriaCPURecordsMessage()
    {
        KsetPayload (std::make_unique<Payload>());
        for (auto& record : further)
            record = std::make_unique<Payload>();
    }

    void KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize) override
    {
        KCalvoriaCPUMessage::KinitializeMessage (offset, buffer, bufferSize);
        // Detached too when no buffer could be had.
        for (auto& record : further)
            record->KsetupPayload (KgetBuffer(), KgetBufferSize(), offset);
    }

    juce::uint16 KgetMessageLength() override
    {
        return (juce::uint16) (KCalvoriaCPUMessage::KgetMessageLength() + (kRecordCount - 1) * further[0]->KgetPayloadLength());
    }

    juce::uint16 KgetMaxMessageSize() override
    {
        return (juce::uint16) (KCalvoriaCPUMessage::KgetMaxMessageSize()
                               + (kRecordCount - 1) * further[0]->KgetMaxPayloadLength());
    }

    juce::uint32 KgetExtendedMessageLength() override
    {
        return KCalvoriaCPUMessage::KgetExtendedMessageLength()
               + (juce::uint32) (kRecordCount - 1) * further[0]->KgetExtendedPayloadLength();
    }

    /** Record k, 0 to 9 (0 is the main payload); null outside. */
    Payload* KgetRecord (int k) const
    {
        if (k == 0)
            return kpayloadAs<Payload>();
        return k > 0 && k < kRecordCount ? further[(size_t) k - 1].get() : nullptr;
    }

private:
    std::array<std::unique_ptr<Payload>, kRecordCount - 1> further;
};

/** Asks for the information of ten presets (L = 78). */
class KCalvoriaCPUPresetInfoMultiRequestMessage : public KCalvoriaCPURecordsMessage<KCalvoriaCPUPayload>
{
public:
    static constexpr juce::uint16 kPresetInfoCommand = 0x000F;
    static constexpr juce::uint16 kPresetCount = 70;

    /** Writes header k (k = 0 to 9) as command 0x000F, preset first + k, 0, up to the last
        preset below 70; later headers keep what they held. A first preset of 70 or more
        logs "KCalvoriaCPUPresetInfoMultiRequestMessage->KloadMultiCommand: Invalid preset
        ID. Command aborted!" and writes nothing. */
    bool KloadMultiCommand (juce::uint16 firstPreset);
};

/** The information of ten presets (L = 728). */
class KCalvoriaCPUPresetInfoMultiResponseMessage : public KCalvoriaCPURecordsMessage<KCalvoriaCPUPresetInfoPayload>
{
public:
    static constexpr int kPresetCount = 70;

    /** Stores record k at index first + k of the three arrays, for the indexes below 70
        only. False, nothing stored, when the received frame does not hold all ten records. */
    bool KgetMultiPresetInfo (int firstPreset, std::array<juce::uint8, kPresetCount>& states,
                              std::array<juce::String, kPresetCount>& names,
                              std::array<juce::String, kPresetCount>& hashes);
};

/** The data of an extended frame (payload type 3): 0 command word, 2-5 the 32-bit frame
    length (written when the frame is finished), 6 name (text of 32), 38 data size (32
    bits), 42 the data. Its extended length is 42 + the data size. */
class KCalvoriaCPUPCDataLoadPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 42;
    static constexpr juce::uint32 kNameWidth = 32;

    KCalvoriaCPUPCDataLoadPayload() : KCalvoriaCPUPayload (kLength) {}

    juce::uint32 KgetExtendedPayloadLength() override;

    /** Writes name, size and data; false, nothing written, when the buffer cannot hold the
        data or data is null with a size. */
    bool KloadData (const juce::String& name, const void* data, juce::uint32 size);

    /** Reads name and size of a received frame and points data at its data bytes (inside
        the frame buffer). False, outputs untouched, when the frame does not hold all the
        data its size announces. */
    bool KgetDataSizeAndBufferFromMessage (juce::String& name, const juce::uint8*& data, juce::uint32& size);
};

/** A PC panel configuration, panel image or panel application package in one extended
    frame. Its sizes are 65535, so it never makes a buffer: the caller gives one (the data
    size plus 100 bytes is enough) and finishes the frame with
    KupdateExtendedMessageLengthAndCRC. */
class KCalvoriaCPUPCDataLoadMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUPCDataLoadMessage();

    void KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize) override;
    juce::uint16 KgetMessageLength() override;
    juce::uint16 KgetMaxMessageSize() override;

    // Without their payload, "KCalvoriaCPUPCDataLoadMessage-><method>: Null payload. Command
    // aborted!" and false.
    bool KloadData (const juce::String& name, const void* data, juce::uint32 size);
    bool KgetDataSizeAndBufferFromMessage (juce::String& name, const juce::uint8*& data, juce::uint32& size);
};
