/*
 * Translates device identity, Palido settings, preset records and named data blocks between
 * program objects and the raw bytes of CPU frames. The message classes hold a payload object and
 * pass calls on to it, while the payload maps fixed offsets to values. A payload method first asks
 * for its whole layout, in the buffer when writing or in the received frame when reading, and
 * gives up with false before changing anything if that fails; the fixed fields after it therefore
 * need no checks of their own. The ten-record messages repeat this over payloads laid end to end.
 * The extended data message adds a tail of variable size, whose size field also determines the
 * frame length.
 */
#include "services/KCalvoriaCPUInfoMessages.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLogger.h"
#include "services/KCalvoriaWire.h"

#include <cstring>

namespace
{
    // Device information block, payload offsets.
    constexpr juce::uint32 calvoriaInfoAnalogAt = 6;
    constexpr juce::uint32 calvoriaInfoModelNameAt = 8;
    // Each text width has to agree with the offset of the field behind it: 8 + 32 = 40 for the
    // version, 40 + 16 = 56 for the password. The password ends at 64, and the gap from there to
    // the MAC at 120 is sent as zeros.
    constexpr juce::uint32 calvoriaInfoModelNameWidth = 32;
    constexpr juce::uint32 calvoriaInfoVersionAt = 40;
    constexpr juce::uint32 calvoriaInfoVersionWidth = 16;
    constexpr juce::uint32 calvoriaInfoPasswordAt = 56;
    constexpr juce::uint32 calvoriaInfoPasswordWidth = 8;
    constexpr juce::uint32 calvoriaInfoMACAt = 120;
    constexpr juce::uint32 calvoriaInfoIPAt = 126;
    constexpr juce::uint32 calvoriaInfoGatewayAt = 130;
    constexpr juce::uint32 calvoriaInfoSubnetAt = 134;
    constexpr juce::uint32 calvoriaInfoNameAt = 138;
    constexpr juce::uint32 calvoriaInfoNameWidth = 32;
    constexpr juce::uint32 calvoriaInfoDHCPAt = 170;
    constexpr juce::uint32 calvoriaInfoLastPresetAt = 171;
    constexpr juce::uint32 calvoriaInfoUninitAt = 172;
    constexpr juce::uint32 calvoriaInfoBootIDAt = 173;
    constexpr juce::uint32 calvoriaInfoPanelAt = 175;
    constexpr juce::uint32 calvoriaInfoByteAAt = 177;
    constexpr juce::uint32 calvoriaInfoByteBAt = 178;
    constexpr juce::uint32 calvoriaInfoDante1At = 179;
    // An interface takes 13 bytes (three addresses of 4 and a DHCP byte), so the second one starts
    // at 179 + 13 = 192 and ends just before the console byte at 205.
    constexpr juce::uint32 calvoriaInfoDante2At = 192;
    constexpr juce::uint32 calvoriaInfoConsoleAppAt = 205;
    constexpr juce::uint32 calvoriaInfoFirmwareUpgradeAt = 206;

    // A Dante interface: address, gateway, subnet mask, DHCP.
    constexpr juce::uint32 calvoriaInfoDanteGatewayAt = 4;
    // These offsets count from the start of an interface, not of the payload, so one set serves
    // both: the subnet mask is at 179 + 8 = 187 for the first and 192 + 8 = 200 for the second.
    constexpr juce::uint32 calvoriaInfoDanteSubnetAt = 8;
    constexpr juce::uint32 calvoriaInfoDanteDHCPAt = 12;

    constexpr juce::uint8 calvoriaInfoUpgradeSet = 1;
    // Clear is a non-zero byte, so this flag must be compared with the set value and cannot be
    // tested for non-zero like the DHCP flags.
    constexpr juce::uint8 calvoriaInfoUpgradeClear = 0xFF;

    // Palido block, payload offsets.
    constexpr juce::uint32 calvoriaPalidoNTPAt = 6;
    constexpr juce::uint32 calvoriaPalidoTimeZoneAt = 7;
    constexpr juce::uint32 calvoriaPalidoTimeZoneWidth = 80;
    constexpr juce::uint32 calvoriaPalidoDNSAt = 87;
    constexpr juce::uint32 calvoriaPalidoTextWidth = 33;
    // KgetPalidoInfo indexes this table by the size of its output array, so it needs at least
    // kInfoTextCount entries. The last text ends at 229 + 33 = 262, well inside the 1030 bytes
    // that are checked.
    constexpr juce::uint32 calvoriaPalidoTextAt[] = { 91, 124, 157, 190, 196, 229 };

    // Preset record and extended data, payload offsets.
    constexpr juce::uint32 calvoriaPresetStateAt = 6;
    constexpr juce::uint32 calvoriaPresetNameAt = 7;
    // The two texts fill the record to its end: 7 + 32 = 39 and 39 + 32 = 71, which is kLength. A
    // wider text would run into the next record of a ten-record reply.
    constexpr juce::uint32 calvoriaPresetHashAt = 39;
    constexpr juce::uint32 calvoriaPCDataNameAt = 6;
    // The 4-byte size ends at 42, which is kLength, so the data starts directly behind the fixed
    // part.
    constexpr juce::uint32 calvoriaPCDataSizeAt = 38;

    constexpr juce::uint8 calvoriaInfoFlag (bool on) { return on ? 1 : 0; }

    // Copies as many bytes as the address type holds and checks no bounds: the caller must pass a
    // pointer into a block whose full length it has already checked.
    KIPv4Bytes calvoriaInfoAddress (const juce::uint8* bytes)
    {
        KIPv4Bytes address;
        std::memcpy (address.data(), bytes, address.size());
        return address;
    }

    void calvoriaInfoPutAddress (juce::uint8* bytes, const KIPv4Bytes& address)
    {
        std::memcpy (bytes, address.data(), address.size());
    }
}

// --- device information ---

bool KCalvoriaCPUDeviceInfoPayload::KsetDeviceInfo (const KDeviceID* record)
{
    // A cast of null gives null, so the one test below covers both a missing record and a record
    // of another class, before the buffer is touched.
    const auto* device = dynamic_cast<const KCalvoriaDeviceID*> (record);
    if (device == nullptr)
        return false;

    // Asking for the full kLength once covers every fixed offset used below, the highest being
    // 206.
    auto* block = kfieldOrLog (0, kLength, "KCalvoriaCPUDeviceInfoPayload->KsetDeviceInfo");
    if (block == nullptr)
        return false;

    // Has to come before the field writes. It clears what an earlier use of the buffer left in the
    // unused ranges, and starts behind the header so that a command already loaded there survives.
    std::memset (block + kHeaderLength, 0, kLength - kHeaderLength);

    block[calvoriaInfoAnalogAt] = device->KgetAnalogInfo()[0];
    block[calvoriaInfoAnalogAt + 1] = device->KgetAnalogInfo()[1];
    KCalvoriaWire::KwriteText (block + calvoriaInfoModelNameAt, calvoriaInfoModelNameWidth, device->KgetModelName());
    KCalvoriaWire::KwriteText (block + calvoriaInfoVersionAt, calvoriaInfoVersionWidth, device->KgetVersion());
    KCalvoriaWire::KwriteText (block + calvoriaInfoPasswordAt, calvoriaInfoPasswordWidth, device->KgetPassword());
    // The MAC has six bytes and so bypasses the IPv4 helper; it ends at 126, where the IP address
    // begins.
    std::memcpy (block + calvoriaInfoMACAt, device->KgetMAC().data(), device->KgetMAC().size());
    calvoriaInfoPutAddress (block + calvoriaInfoIPAt, device->KgetIPAddress());
    calvoriaInfoPutAddress (block + calvoriaInfoGatewayAt, device->KgetGateway());
    calvoriaInfoPutAddress (block + calvoriaInfoSubnetAt, device->KgetSubnetMask());
    KCalvoriaWire::KwriteText (block + calvoriaInfoNameAt, calvoriaInfoNameWidth, device->KgetDeviceName());
    block[calvoriaInfoDHCPAt] = calvoriaInfoFlag (device->KgetDHCP() != 0);
    block[calvoriaInfoLastPresetAt] = device->KgetLastRecalledPreset();
    block[calvoriaInfoUninitAt] = device->KgetUninit();
    KCalvoriaWire::KwriteWord (block + calvoriaInfoBootIDAt, device->KgetBootID());
    block[calvoriaInfoPanelAt] = device->KgetPanelInfo()[0];
    block[calvoriaInfoPanelAt + 1] = device->KgetPanelInfo()[1];
    block[calvoriaInfoByteAAt] = device->KgetExtraInfoByte1();
    block[calvoriaInfoByteBAt] = device->KgetExtraInfoByte2();

    auto* dante1 = block + calvoriaInfoDante1At;
    calvoriaInfoPutAddress (dante1, device->KgetDanteIP1());
    calvoriaInfoPutAddress (dante1 + calvoriaInfoDanteGatewayAt, device->KgetDanteGateway1());
    calvoriaInfoPutAddress (dante1 + calvoriaInfoDanteSubnetAt, device->KgetDanteSubnet1());
    dante1[calvoriaInfoDanteDHCPAt] = calvoriaInfoFlag (device->KgetDanteDHCP1() != 0);

    auto* dante2 = block + calvoriaInfoDante2At;
    calvoriaInfoPutAddress (dante2, device->KgetDanteIP2());
    calvoriaInfoPutAddress (dante2 + calvoriaInfoDanteGatewayAt, device->KgetDanteGateway2());
    calvoriaInfoPutAddress (dante2 + calvoriaInfoDanteSubnetAt, device->KgetDanteSubnet2());
    dante2[calvoriaInfoDanteDHCPAt] = calvoriaInfoFlag (device->KgetDanteDHCP2() != 0);

    // One byte is all the block has for this value, so the cast drops the higher bits: 258 would
    // go out as 2 and be read back as 2.
    block[calvoriaInfoConsoleAppAt] = (juce::uint8) device->KgetConsoleApp();
    block[calvoriaInfoFirmwareUpgradeAt] = device->KgetFirmwareUpgrade() ? calvoriaInfoUpgradeSet : calvoriaInfoUpgradeClear;
    return true;
}

// Mirror of KsetDeviceInfo, using the same offsets; a field added to one must be added to the
// other. Both checks come before the first setter, so a failed read never leaves the record half
// updated.
bool KCalvoriaCPUDeviceInfoPayload::KgetDeviceInfo (KDeviceID* record)
{
    auto* device = dynamic_cast<KCalvoriaDeviceID*> (record);
    if (device == nullptr)
        return false;

    const auto* block = kreceivedLayoutOrLog ("KCalvoriaCPUDeviceInfoPayload->KgetDeviceInfo");
    if (block == nullptr)
        return false;

    // Read once into a local copy, so that the device ID and the stored MAC come from the same six
    // bytes.
    KMACBytes mac;
    std::memcpy (mac.data(), block + calvoriaInfoMACAt, mac.size());
    device->KsetDeviceID (KUtility::KconvertMACBytesToInt64 (mac.data()));

    device->KsetName (KCalvoriaWire::KreadText (block + calvoriaInfoNameAt, calvoriaInfoNameWidth));
    device->KsetModelName (KCalvoriaWire::KreadText (block + calvoriaInfoModelNameAt, calvoriaInfoModelNameWidth));
    device->KsetVersion (KCalvoriaWire::KreadText (block + calvoriaInfoVersionAt, calvoriaInfoVersionWidth));
    device->KsetPassword (KCalvoriaWire::KreadText (block + calvoriaInfoPasswordAt, calvoriaInfoPasswordWidth));
    device->KsetMAC (mac);
    device->KsetIPAddress (calvoriaInfoAddress (block + calvoriaInfoIPAt));
    device->KsetGateway (calvoriaInfoAddress (block + calvoriaInfoGatewayAt));
    device->KsetSubnetMask (calvoriaInfoAddress (block + calvoriaInfoSubnetAt));
    // Must follow the IP address and subnet mask setters, since a broadcast address depends on
    // both; called earlier it would work from the record's previous values.
    device->KupdateBroadcastAddress();
    // Reduces any non-zero byte to 1, so a device that reports 0xFF for on is stored the same way
    // as one that reports 1.
    device->KsetDHCP (calvoriaInfoFlag (block[calvoriaInfoDHCPAt] != 0));
    device->KsetBootID (KCalvoriaWire::KreadWord (block + calvoriaInfoBootIDAt));
    device->KsetAnalogInfo ({ block[calvoriaInfoAnalogAt], block[calvoriaInfoAnalogAt + 1] });
    device->KsetPanelInfo ({ block[calvoriaInfoPanelAt], block[calvoriaInfoPanelAt + 1] });
    device->KsetExtraInfoByte1 (block[calvoriaInfoByteAAt]);
    device->KsetExtraInfoByte2 (block[calvoriaInfoByteBAt]);
    device->KsetLastRecalledPreset (block[calvoriaInfoLastPresetAt]);
    device->KsetUninit (block[calvoriaInfoUninitAt]);

    const auto* dante1 = block + calvoriaInfoDante1At;
    device->KsetDanteIP1 (calvoriaInfoAddress (dante1));
    device->KsetDanteGateway1 (calvoriaInfoAddress (dante1 + calvoriaInfoDanteGatewayAt));
    device->KsetDanteSubnet1 (calvoriaInfoAddress (dante1 + calvoriaInfoDanteSubnetAt));
    device->KsetDanteDHCP1 (calvoriaInfoFlag (dante1[calvoriaInfoDanteDHCPAt] != 0));

    const auto* dante2 = block + calvoriaInfoDante2At;
    device->KsetDanteIP2 (calvoriaInfoAddress (dante2));
    device->KsetDanteGateway2 (calvoriaInfoAddress (dante2 + calvoriaInfoDanteGatewayAt));
    device->KsetDanteSubnet2 (calvoriaInfoAddress (dante2 + calvoriaInfoDanteSubnetAt));
    device->KsetDanteDHCP2 (calvoriaInfoFlag (dante2[calvoriaInfoDanteDHCPAt] != 0));

    device->KsetConsoleApp (block[calvoriaInfoConsoleAppAt]);
    // Compares with the set value, so 0xFF and also 0 read as no upgrade.
    device->KsetFirmwareUpgrade (block[calvoriaInfoFirmwareUpgradeAt] == calvoriaInfoUpgradeSet);
    return true;
}

KCalvoriaCPUDeviceInfoMessage::KCalvoriaCPUDeviceInfoMessage()
{
    // The message owns this payload; the two methods below look it up by its concrete class, so
    // the class installed here and the one named there must stay the same.
    KsetPayload (std::make_unique<KCalvoriaCPUDeviceInfoPayload>());
}

bool KCalvoriaCPUDeviceInfoMessage::KsetDeviceInfo (const KDeviceID* record)
{
    return kwithPayload<KCalvoriaCPUDeviceInfoPayload> ([&] (auto& p) { return p.KsetDeviceInfo (record); });
}

bool KCalvoriaCPUDeviceInfoMessage::KgetDeviceInfo (KDeviceID* record)
{
    return kwithPayload<KCalvoriaCPUDeviceInfoPayload> ([&] (auto& p) { return p.KgetDeviceInfo (record); });
}

// --- Palido information ---

bool KCalvoriaCPUDevicePalidoInfoPayload::KgetPalidoInfo (std::array<juce::String, kInfoTextCount>& texts)
{
    const auto* block = kreceivedLayoutOrLog ("KCalvoriaCPUDevicePalidoInfoPayload->KgetPalidoInfo");
    if (block == nullptr)
        return false;

    // The received layout was checked as a whole, so no text needs its own test, and on failure
    // the caller's texts keep their old values.
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = KCalvoriaWire::KreadText (block + calvoriaPalidoTextAt[i], calvoriaPalidoTextWidth);
    return true;
}

bool KCalvoriaCPUDevicePalidoInfoPayload::KgetDNSAddress (KIPv4Bytes& address)
{
    const auto* block = kreceivedLayoutOrLog ("KCalvoriaCPUDevicePalidoInfoPayload->KgetDNSAddress");
    if (block == nullptr)
        return false;

    address = calvoriaInfoAddress (block + calvoriaPalidoDNSAt);
    return true;
}

bool KCalvoriaCPUDevicePalidoInfoPayload::KgetTimeZone (bool& ntp, juce::String& timeZone)
{
    const auto* block = kreceivedLayoutOrLog ("KCalvoriaCPUDevicePalidoInfoPayload->KgetTimeZone");
    if (block == nullptr)
        return false;

    // On for exactly 1; other non-zero values count as off, unlike the DHCP flags of the device
    // block.
    ntp = block[calvoriaPalidoNTPAt] == 1;
    timeZone = KCalvoriaWire::KreadText (block + calvoriaPalidoTimeZoneAt, calvoriaPalidoTimeZoneWidth);
    return true;
}

KCalvoriaCPUDevicePalidoInfoMessage::KCalvoriaCPUDevicePalidoInfoMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUDevicePalidoInfoPayload>());
}

bool KCalvoriaCPUDevicePalidoInfoMessage::KgetPalidoInfo (
    std::array<juce::String, KCalvoriaCPUDevicePalidoInfoPayload::kInfoTextCount>& texts)
{
    return kwithPayload<KCalvoriaCPUDevicePalidoInfoPayload> ([&] (auto& p) { return p.KgetPalidoInfo (texts); });
}

bool KCalvoriaCPUDevicePalidoInfoMessage::KgetDNSAddress (KIPv4Bytes& address)
{
    return kwithPayload<KCalvoriaCPUDevicePalidoInfoPayload> ([&] (auto& p) { return p.KgetDNSAddress (address); });
}

bool KCalvoriaCPUDevicePalidoInfoMessage::KgetTimeZone (bool& ntp, juce::String& timeZone)
{
    return kwithPayload<KCalvoriaCPUDevicePalidoInfoPayload> ([&] (auto& p) { return p.KgetTimeZone (ntp, timeZone); });
}

// --- preset information ---

bool KCalvoriaCPUPresetInfoPayload::KgetPresetInfo (juce::uint8& state, juce::String& name, juce::String& hash)
{
    // Offsets count from this record's own start, so the same code serves a single record and any
    // of the ten in a multi reply.
    const auto* record = kreceivedLayoutOrLog ("KCalvoriaCPUPresetInfoPayload->KgetPresetInfo");
    if (record == nullptr)
        return false;

    // The state is handed over uninterpreted: an empty slot (255) still returns true, and the
    // caller has to test for it.
    state = record[calvoriaPresetStateAt];
    name = KCalvoriaWire::KreadText (record + calvoriaPresetNameAt, kTextWidth);
    hash = KCalvoriaWire::KreadText (record + calvoriaPresetHashAt, kTextWidth);
    return true;
}

bool KCalvoriaCPUPresetInfoMultiRequestMessage::KloadMultiCommand (juce::uint16 firstPreset)
{
    // Checked before the loop, so that a bad first preset leaves the headers as they were.
    if (firstPreset >= kPresetCount)
    {
        KUtility::KwriteLog (K_LOG_ERROR,
                             "KCalvoriaCPUPresetInfoMultiRequestMessage->KloadMultiCommand: Invalid preset ID. Command aborted!");
        return false;
    }

    // Stops at the tenth record or at the last preset, whichever comes first: 60 fills ten headers
    // (60 to 69), while 65 fills five (65 to 69) and leaves records 5 to 9 alone. If a record
    // fails to load, the ones before it stay written.
    for (int k = 0; k < kRecordCount && firstPreset + k < kPresetCount; ++k)
        if (! KgetRecord (k)->KloadCommand (kPresetInfoCommand, (juce::uint16) (firstPreset + k), 0))
            return false;
    return true;
}

bool KCalvoriaCPUPresetInfoMultiResponseMessage::KgetMultiPresetInfo (int firstPreset,
                                                                      std::array<juce::uint8, kPresetCount>& states,
                                                                      std::array<juce::String, kPresetCount>& names,
                                                                      std::array<juce::String, kPresetCount>& hashes)
{
    // All ten records or none: a short reply must not leave some presets updated.
    auto* last = KgetRecord (kRecordCount - 1);
    if (KgetRecord (0) == nullptr || last == nullptr)
        return false;

    juce::uint8 state = 0;
    juce::String name, hash;
    // Probes the last record first. The records lie back to back, so a frame that holds the tenth,
    // ending at 10 * 71 = 710 payload bytes, holds the nine before it too. The values read here
    // are discarded and overwritten in the loop.
    if (! last->KgetPresetInfo (state, name, hash))
        return false;

    for (int k = 0; k < kRecordCount; ++k)
    {
        const int index = firstPreset + k;
        // Skips records outside the arrays without failing: with a first preset of 65, records 0
        // to 4 go to 65 to 69 and the rest are dropped; with -3, record 3 goes to index 0. If no
        // index fits, nothing is stored and the result is still true.
        if (index < 0 || index >= kPresetCount)
            continue;

        if (! KgetRecord (k)->KgetPresetInfo (state, name, hash))
            return false;
        states[(size_t) index] = state;
        names[(size_t) index] = name;
        hashes[(size_t) index] = hash;
    }
    return true;
}

// --- extended data ---

juce::uint32 KCalvoriaCPUPCDataLoadPayload::KgetExtendedPayloadLength()
{
    // If the size field cannot be reached, the data counts as empty and the length is the fixed
    // 42.
    const auto* sizeField = kfield (calvoriaPCDataSizeAt, 4);
    // Added in 64 bits because the size comes from the buffer and may be huge: 0xFFFFFFF0 + 42
    // would wrap to 26 in 32 bits and pass for a tiny frame.
    const juce::uint64 length = kLength + (juce::uint64) (sizeField != nullptr ? KCalvoriaWire::KreadLong (sizeField) : 0);
    // The cap leaves room for the message header, so that adding it to this length still fits in
    // 32 bits.
    return (juce::uint32) juce::jmin<juce::uint64> (length, 0xFFFFFFFF - KCalvoriaMessage::kHeaderLength);
}

bool KCalvoriaCPUPCDataLoadPayload::KloadData (const juce::String& name, const void* data, juce::uint32 size)
{
    // Null data is accepted with size 0, which makes a block with a name and no content.
    if (data == nullptr && size > 0)
        return false;

    constexpr auto where = "KCalvoriaCPUPCDataLoadPayload->KloadData";
    auto* payload = kfieldOrLog (0, kLength, where);
    // Both ranges are checked before the first write, so a buffer too small for the data does not
    // end up with a new name and size. With size 0 nothing behind the fixed part is asked for.
    if (payload == nullptr || (size > 0 && kfieldOrLog (kLength, size, where) == nullptr))
        return false;

    KCalvoriaWire::KwriteText (payload + calvoriaPCDataNameAt, kNameWidth, name);
    // KgetExtendedPayloadLength reads this field back, so loading has to come before the frame is
    // finished: 1000 data bytes give a length of 1042.
    KCalvoriaWire::KwriteLong (payload + calvoriaPCDataSizeAt, size);
    // Data may be null here when the size is 0, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (size > 0)
        std::memcpy (payload + kLength, data, size);
    return true;
}

bool KCalvoriaCPUPCDataLoadPayload::KgetDataSizeAndBufferFromMessage (juce::String& name, const juce::uint8*& data,
                                                                      juce::uint32& size)
{
    constexpr auto where = "KCalvoriaCPUPCDataLoadPayload->KgetDataSizeAndBufferFromMessage";
    const auto* payload = kreceivedLayoutOrLog (where);
    if (payload == nullptr)
        return false;

    const auto announced = KCalvoriaWire::KreadLong (payload + calvoriaPCDataSizeAt);
    // The announced size is the sender's claim; it is compared with what was really received
    // before any output is set, so a caller never gets a size that reaches past the frame.
    if (kreceivedFieldOrLog (kLength, announced, where) == nullptr)
        return false;

    name = KCalvoriaWire::KreadText (payload + calvoriaPCDataNameAt, kNameWidth);
    // Points into the frame buffer without copying, so the caller must use or copy the data before
    // that buffer is reused or released.
    data = payload + kLength;
    size = announced;
    return true;
}

KCalvoriaCPUPCDataLoadMessage::KCalvoriaCPUPCDataLoadMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUPCDataLoadPayload>());
}

void KCalvoriaCPUPCDataLoadMessage::KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize)
{
    KCalvoriaCPUMessage::KinitializeMessage (offset, buffer, bufferSize);
    // Has to follow the base call, which attaches the buffer this writes to; it marks the frame as
    // extended data.
    kwritePayloadType (kPayloadTypeCPUData);
}

// A fixed ceiling, not the real size of a frame, which comes from the extended length. 65535 is
// the largest value 16 bits hold, so the cast loses nothing.
juce::uint16 KCalvoriaCPUPCDataLoadMessage::KgetMessageLength() { return (juce::uint16) kLargestOwnBuffer; }
juce::uint16 KCalvoriaCPUPCDataLoadMessage::KgetMaxMessageSize() { return (juce::uint16) kLargestOwnBuffer; }

bool KCalvoriaCPUPCDataLoadMessage::KloadData (const juce::String& name, const void* data, juce::uint32 size)
{
    auto* payload = kpayloadAs<KCalvoriaCPUPCDataLoadPayload>();
    if (payload == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaCPUPCDataLoadMessage->KloadData: Null payload. Command aborted!");
        return false;
    }
    return payload->KloadData (name, data, size);
}

bool KCalvoriaCPUPCDataLoadMessage::KgetDataSizeAndBufferFromMessage (juce::String& name, const juce::uint8*& data,
                                                                      juce::uint32& size)
{
    // Without a payload the three outputs stay as the caller set them, so they are meaningful only
    // after a true result.
    auto* payload = kpayloadAs<KCalvoriaCPUPCDataLoadPayload>();
    if (payload == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaCPUPCDataLoadMessage->KgetDataSizeAndBufferFromMessage: Null payload. "
                                          "Command aborted!");
        return false;
    }
    return payload->KgetDataSizeAndBufferFromMessage (name, data, size);
}
