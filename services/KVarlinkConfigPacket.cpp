/*
 * Translates between adapter records and the raw bytes of the adapters' datagrams. A bind call
 * first points the views into the caller's buffer; the load methods then write record fields
 * through them and the save methods read them back. Nothing is copied at binding, so the buffer
 * must outlive each use of the packet. Requests and announcements place the same 21-byte network
 * block at different offsets, which is why the load and save of that block work for both.
 */
#include "services/KVarlinkConfigPacket.h"

#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLogger.h"

#include <cstring>

namespace
{
    // The explicit size makes extra digits a compile error, but missing ones would silently become
    // zero bytes.
    const juce::uint8 varlinkDiscoveryBytes[KVarlinkConfigPacket::kDiscoverySize] = {
        '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
        '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'
    };

    // Lowest byte first: 1500 (0x05DC) with width 2 becomes DC 05. Bits above the width are
    // dropped without notice, so the caller checks the range.
    void varlinkWriteLE (juce::uint8* view, juce::uint32 value, int width)
    {
        for (int i = 0; i < width; ++i)
            view[i] = (juce::uint8) (value >> (8 * i));
    }

    juce::uint32 varlinkReadLE (const juce::uint8* view, int width)
    {
        juce::uint32 value = 0;
        // Starts at the highest byte and shifts it up as lower ones join: DC 05 gives 0x05, then
        // 0x05DC.
        for (int i = width; --i >= 0;)
            value = (value << 8) | view[i];
        return value;
    }

    // Record order (first dotted number first) to wire order and back: the same reversal.
    void varlinkWriteAddress (juce::uint8* view, const KIPv4Bytes& address)
    {
        for (int i = 0; i < 4; ++i)
            view[i] = address[(size_t) (3 - i)];
    }

    KIPv4Bytes varlinkReadAddress (const juce::uint8* view)
    {
        return { view[3], view[2], view[1], view[0] };
    }
}

const juce::uint8* KVarlinkConfigPacket::KgetDiscoveryPacket() noexcept
{
    return varlinkDiscoveryBytes;
}

void KVarlinkConfigPacket::KbindNetworkBlock (juce::uint8* buffer, int& offset)
{
    // The fields take 4 + 2 + 4 + 2 + 4 + 1 + 4 bytes, which is the 21 added to the offset.
    auto* block = buffer + offset;
    targetIP = block;
    targetPort = block + 4;
    adapterIP = block + 6;
    devicePort = block + 10;
    gateway = block + 12;
    mode = block + 16;
    baudAndParameters = block + 17;
    offset += kNetworkBlockSize;
}

void KVarlinkConfigPacket::KbindRequestLayout (int& offset, juce::uint8* buffer)
{
    auto* start = buffer + offset;
    mac = start;
    codeOrVersion = start + 6;
    adapterID = start + 33;
    idType = start + 35;
    subnetMask = start + 36;

    // Relative to start, not to the buffer. The block covers bytes 12 to 32, so the adapter ID
    // follows at 33 and the mask ends the request at byte 39.
    int blockOffset = 12;
    KbindNetworkBlock (start, blockOffset);
    offset += kNetworkBlockSize;
}

void KVarlinkConfigPacket::KbindAnnouncementLayout (int& offset, juce::uint8* buffer)
{
    auto* start = buffer + offset;
    mac = start;
    codeOrVersion = start + 6;
    adapterID = start + 28;
    idType = start + 30;
    subnetMask = start + 31;

    // The version is a single byte here, so the block starts at 7 and ends just before the adapter
    // ID at 28.
    int blockOffset = 7;
    KbindNetworkBlock (start, blockOffset);
    offset += kNetworkBlockSize;
}

bool KVarlinkConfigPacket::KloadFromDeviceID (const KVarlinkDeviceID* record)
{
    // True means only that nothing was refused: with no record or no bound block, the buffer stays
    // as it was.
    if (record == nullptr || targetIP == nullptr)
        return true;

    // A larger rate would spill into the serial-parameter byte and change the adapter's
    // framing as well as its speed.
    if (record->KgetBaudRate() >= (1u << 24))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KVarlinkConfigPacket->KloadFromDeviceID: Baud rate "
                                                  + juce::String (record->KgetBaudRate()) + " does not fit the packet. Refused!");
        return false;
    }

    varlinkWriteAddress (targetIP, record->KgetTargetIP());
    varlinkWriteLE (targetPort, record->KgetTargetPort(), 2);
    varlinkWriteAddress (adapterIP, record->KgetIPAddress());
    varlinkWriteLE (devicePort, record->KgetDevicePort(), 2);
    varlinkWriteAddress (gateway, record->KgetGateway());
    *mode = record->KgetVarlinkMode();
    // Parameters 3 at 115200 baud (0x01C200) combine to 0x0301C200 and travel as 00 C2 01 03.
    varlinkWriteLE (baudAndParameters, ((juce::uint32) record->KgetVarlinkParameters() << 24) | record->KgetBaudRate(), 4);
    return true;
}

void KVarlinkConfigPacket::KsaveToDeviceID (KVarlinkDeviceID* record) const
{
    if (record == nullptr || targetIP == nullptr)
        return;

    const auto target = varlinkReadAddress (targetIP);
    record->KsetTargetIP ((juce::uint32) target[0] | ((juce::uint32) target[1] << 8)
                          | ((juce::uint32) target[2] << 16) | ((juce::uint32) target[3] << 24));
    record->KsetTargetPort ((juce::uint16) varlinkReadLE (targetPort, 2));
    record->KsetIPAddress (varlinkReadAddress (adapterIP));
    record->KsetDevicePort ((juce::uint16) varlinkReadLE (devicePort, 2));
    record->KsetGateway (varlinkReadAddress (gateway));
    record->KsetVarlinkMode (*mode);
    record->KsetVarlinkParameters (baudAndParameters[3]);
    // Width 3 leaves out the fourth byte, which holds the parameters.
    record->KsetBaudRate (varlinkReadLE (baudAndParameters, 3));
}

bool KVarlinkConfigPacket::KloadRequestFromDeviceID (const KVarlinkDeviceID* record)
{
    if (record == nullptr || mac == nullptr)
        return true;

    // The block first: a refused record leaves the whole request unwritten.
    if (! KloadFromDeviceID (record))
        return false;

    std::memcpy (mac, record->KgetMAC().data(), 6);
    // Six characters without the terminator: a seventh byte would land at offset 12 and overwrite
    // the block already written there.
    std::memcpy (codeOrVersion, kRequestCode, 6);
    varlinkWriteLE (adapterID, record->KgetVarlinkID(), 2);
    *idType = record->KgetVarlinkIDType();
    varlinkWriteAddress (subnetMask, record->KgetSubnetMask());
    return true;
}

void KVarlinkConfigPacket::KsaveAnnouncementToDeviceID (KVarlinkDeviceID* record) const
{
    if (record == nullptr)
        return;

    // The leading views are null when only the network block was bound; the device ID is then 0.
    // Otherwise it is derived from the MAC, so an adapter keeps its ID when its addresses change.
    if (mac != nullptr)
    {
        KMACBytes bytes {};
        std::memcpy (bytes.data(), mac, 6);
        record->KsetMAC (bytes);
        record->KsetDeviceID (KUtility::KconvertMACBytesToInt64 (bytes.data()));
    }
    else
    {
        record->KsetDeviceID (0);
    }

    if (codeOrVersion != nullptr)
        record->KsetVarlinkVersion (*codeOrVersion);

    if (adapterID != nullptr)
    {
        record->KsetVarlinkID ((juce::uint16) varlinkReadLE (adapterID, 2));
        record->KsetVarlinkIDType (*idType);
        record->KsetSubnetMask (varlinkReadAddress (subnetMask));
    }

    record->KupdateBroadcastAddress();
    KsaveToDeviceID (record);
}
