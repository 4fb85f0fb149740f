/*
 * Writes DSP parameter addresses and values into message frames and reads them back. Two helper
 * functions hold the byte layout of an address; the single payloads place one address at their
 * start, the list payloads a count word followed by equal entries. Each concrete message creates
 * its payload in the constructor and forwards calls to it, so a message is constructed,
 * initialised over a buffer, and only then filled or read. Setters and getters report a missing or
 * too short field by returning false, or a count of 0.
 */
#include "services/KCalvoriaDSPMessages.h"

#include "dsp/KDSPParameterID.h"
#include "foundation/KLogger.h"
#include "services/KCalvoriaWire.h"

namespace
{
    // An address takes 14 bytes: the name at 0 to 7, the module type at 8, the module ID as a word
    // at 9 and 10, then channel, aux and parameter number. The payloads' address and entry lengths
    // must agree with this.
    constexpr juce::uint32 calvoriaDSPNameWidth = 8;
    constexpr juce::uint32 calvoriaDSPModuleTypeAt = 8;
    constexpr juce::uint32 calvoriaDSPModuleIDAt = 9;
    constexpr juce::uint32 calvoriaDSPChannelAt = 11;
    constexpr juce::uint32 calvoriaDSPAuxAt = 12;
    constexpr juce::uint32 calvoriaDSPParameterAt = 13;
    // The top bit of the module ID word marks a write, which leaves 15 bits for the ID: ID 0x0123
    // is sent as 0x8123 in a write and as 0x0123 in a read.
    constexpr juce::uint16 calvoriaDSPWriteFlag = 0x8000;
    constexpr juce::uint16 calvoriaDSPModuleIDMask = 0x7FFF;
    constexpr juce::uint32 calvoriaDSPCountLength = 2;

    void calvoriaDSPWriteAddress (juce::uint8* address, const KDSPParameterID& identifier, bool writeFlag)
    {
        KCalvoriaWire::KwriteText (address, calvoriaDSPNameWidth, identifier.KgetModuleDefinitionName());
        address[calvoriaDSPModuleTypeAt] = identifier.KgetModuleType();

        // Masked first so that an ID above 0x7FFF cannot pass for a write; 0x8005 goes out as
        // 0x0005 when writeFlag is false.
        auto moduleID = (juce::uint16) (identifier.KgetModuleID() & calvoriaDSPModuleIDMask);
        if (writeFlag)
            moduleID = (juce::uint16) (moduleID | calvoriaDSPWriteFlag);
        KCalvoriaWire::KwriteWord (address + calvoriaDSPModuleIDAt, moduleID);

        address[calvoriaDSPChannelAt] = identifier.KgetChannel();
        address[calvoriaDSPAuxAt] = identifier.KgetAux();
        address[calvoriaDSPParameterAt] = identifier.KgetParameterNumber();
    }

    // Fills the identifier from 14 bytes that the caller has already checked. The write flag is
    // dropped, so the identifier does not show whether the address came from a read or a write.
    void calvoriaDSPReadAddress (const juce::uint8* address, KDSPParameterID& identifier)
    {
        identifier.KsetModuleDefinitionName (KCalvoriaWire::KreadText (address, calvoriaDSPNameWidth));
        identifier.KsetModuleType (address[calvoriaDSPModuleTypeAt]);
        identifier.KsetModuleID ((juce::uint16) (KCalvoriaWire::KreadWord (address + calvoriaDSPModuleIDAt)
                                                 & calvoriaDSPModuleIDMask));
        identifier.KsetChannel (address[calvoriaDSPChannelAt]);
        identifier.KsetAux (address[calvoriaDSPAuxAt]);
        identifier.KsetParameterNumber (address[calvoriaDSPParameterAt]);
    }

    bool calvoriaDSPIsEntryIndex (int index)
    {
        return index >= 0 && index < KCalvoriaDSPEntryListPayload::kMaxEntries;
    }
}

// --- single read and write ---

void KCalvoriaDSPReadPayload::KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset)
{
    // The base class has to see the offset while it still points at the start of the payload; it
    // is moved past the payload afterwards, for whatever follows in the frame.
    KCalvoriaPayload::KsetupPayload (buffer, bufferSize, offset);
    offset = (juce::uint16) (offset + kAddressLength);
}

juce::uint16 KCalvoriaDSPReadPayload::KgetPayloadLength() { return kAddressLength; }
juce::uint16 KCalvoriaDSPReadPayload::KgetMaxPayloadLength() { return kAddressLength; }

bool KCalvoriaDSPReadPayload::KsetParameterID (const KDSPParameterID* identifier)
{
    if (identifier == nullptr)
        return false;

    auto* address = kfieldOrLog (0, kAddressLength, "KCalvoriaDSPReadPayload->KsetParameterID");
    if (address == nullptr)
        return false;

    calvoriaDSPWriteAddress (address, *identifier, writeFlag);
    return true;
}

bool KCalvoriaDSPReadPayload::KgetParameterID (KDSPParameterID* identifier)
{
    if (identifier == nullptr)
        return false;

    // Reading asks for the layout among the received bytes, whereas KsetParameterID asks only for
    // room in the buffer. On failure the identifier is left untouched.
    const auto* address = kreceivedLayoutOrLog ("KCalvoriaDSPReadPayload->KgetParameterID");
    if (address == nullptr)
        return false;

    calvoriaDSPReadAddress (address, *identifier);
    return true;
}

KCalvoriaDSPWritePayload::KCalvoriaDSPWritePayload()
{
    // Makes KsetParameterValue set the top bit of the module ID.
    writeFlag = true;
}

void KCalvoriaDSPWritePayload::KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset)
{
    KCalvoriaPayload::KsetupPayload (buffer, bufferSize, offset);
    offset = (juce::uint16) (offset + kLength);
}

juce::uint16 KCalvoriaDSPWritePayload::KgetPayloadLength() { return kLength; }
juce::uint16 KCalvoriaDSPWritePayload::KgetMaxPayloadLength() { return kLength; }

bool KCalvoriaDSPWritePayload::KsetParameterValue (const KDSPParameterID* identifier, juce::uint32 value)
{
    if (identifier == nullptr)
        return false;

    // Asks for address and value together, so a buffer with room for the address alone is not half
    // written.
    auto* payload = kfieldOrLog (0, kLength, "KCalvoriaDSPWritePayload->KsetParameterValue");
    if (payload == nullptr)
        return false;

    calvoriaDSPWriteAddress (payload, *identifier, writeFlag);
    KCalvoriaWire::KwriteLong (payload + kAddressLength, value);
    return true;
}

bool KCalvoriaDSPWritePayload::KgetParameterValue (KDSPParameterID* identifier, juce::uint32& value)
{
    if (identifier == nullptr)
        return false;

    const auto* payload = kreceivedLayoutOrLog ("KCalvoriaDSPWritePayload->KgetParameterValue");
    if (payload == nullptr)
        return false;

    calvoriaDSPReadAddress (payload, *identifier);
    value = KCalvoriaWire::KreadLong (payload + kAddressLength);
    return true;
}

// --- multiple read and write ---

void KCalvoriaDSPEntryListPayload::KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset)
{
    KCalvoriaPayload::KsetupPayload (buffer, bufferSize, offset);
    // Only the count word is added, since the number of entries is not known yet at this point.
    offset = (juce::uint16) (offset + calvoriaDSPCountLength);
}

juce::uint16 KCalvoriaDSPEntryListPayload::KgetPayloadLength()
{
    // Depends on the count already stored in the buffer, so KsetEntryCount has to come before the
    // length is taken. With entries of 14 bytes and a count of 3 the result is 2 + 42 = 44.
    return (juce::uint16) (calvoriaDSPCountLength + entryLength * kgetStoredCount (false));
}

juce::uint16 KCalvoriaDSPEntryListPayload::KgetMaxPayloadLength()
{
    return (juce::uint16) (calvoriaDSPCountLength + entryLength * kMaxEntries);
}

// A count above kMaxEntries is cut to that limit and still returns true. The entries themselves
// are not touched, and KsetEntry does not raise the count, so the caller must keep the two in
// step.
bool KCalvoriaDSPEntryListPayload::KsetEntryCount (juce::uint16 count)
{
    auto* countField = kfieldOrLog (0, calvoriaDSPCountLength, "KCalvoriaDSPEntryListPayload->KsetEntryCount");
    if (countField == nullptr)
        return false;

    KCalvoriaWire::KwriteWord (countField, (juce::uint16) juce::jmin ((int) count, kMaxEntries));
    return true;
}

// Gives a position from the start of the frame, not of the payload. The index must not be
// negative, because the cast would turn it into a huge number; callers check it first.
juce::uint32 KCalvoriaDSPEntryListPayload::kgetEntryPosition (int index) const noexcept
{
    return kgetStart() + calvoriaDSPCountLength + entryLength * (juce::uint32) index;
}

// The flag selects whether the count must lie within the received bytes or merely within the
// buffer. A missing field reads as 0, and a larger stored number is capped at kMaxEntries.
int KCalvoriaDSPEntryListPayload::kgetStoredCount (bool received) const
{
    const auto* countField = received ? kreceivedField (0, calvoriaDSPCountLength) : kfield (0, calvoriaDSPCountLength);
    if (countField == nullptr)
        return 0;
    return juce::jmin ((int) KCalvoriaWire::KreadWord (countField), kMaxEntries);
}

bool KCalvoriaDSPMultiReadPayload::KsetEntry (int index, const KDSPParameterID* identifier)
{
    if (! calvoriaDSPIsEntryIndex (index) || identifier == nullptr)
        return false;

    // kfieldOrLog counts from the start of the payload, hence the subtraction; the call below
    // works on the whole frame and takes the position as it is.
    if (kfieldOrLog (kgetEntryPosition (index) - kgetStart(), kEntryLength, "KCalvoriaDSPMultiReadPayload->KsetEntry") == nullptr)
        return false;

    juce::uint32 position = kgetEntryPosition (index);
    return KsetEntryParameterID (kgetBuffer(), kgetBufferSize(), position, identifier);
}

// Writes one address without the write flag and moves position behind it, so that repeated calls
// fill consecutive entries. On failure position stays where it was.
bool KCalvoriaDSPMultiReadPayload::KsetEntryParameterID (juce::uint8* frame, juce::uint32 end, juce::uint32& position,
                                                         const KDSPParameterID* identifier)
{
    // The sum is made in 64 bits because it could wrap in 32: position 0xFFFFFFF8 plus 14 would
    // become 6 and pass the test.
    if (frame == nullptr || identifier == nullptr || (juce::uint64) position + kEntryLength > end)
        return false;

    calvoriaDSPWriteAddress (frame + position, *identifier, false);
    position += kEntryLength;
    return true;
}

bool KCalvoriaDSPMultiReadPayload::KgetEntryParameterID (const juce::uint8* frame, juce::uint32 end,
                                                         juce::uint32& position, KDSPParameterID* identifier)
{
    if (frame == nullptr || identifier == nullptr || (juce::uint64) position + kEntryLength > end)
        return false;

    calvoriaDSPReadAddress (frame + position, *identifier);
    position += kEntryLength;
    return true;
}

// The number of entries that can really be read: the stored count, limited by what was received.
// The division drops a partial last entry, so with 18-byte entries and 43 bytes held, (43 - 2) /
// 18 gives 2 even if the count says 3.
int KCalvoriaDSPMultiWritePayload::kreadableEntries() const
{
    const auto held = kgetHeldBytes();
    if (held < calvoriaDSPCountLength)
        return 0;

    const int inFrame = (int) ((held - calvoriaDSPCountLength) / kEntryLength);
    return juce::jmin (kgetStoredCount (true), inFrame);
}

juce::uint16 KCalvoriaDSPMultiWritePayload::KgetEntryCount()
{
    const auto* countField = kreceivedFieldOrLog (0, calvoriaDSPCountLength, "KCalvoriaDSPMultiWritePayload->KgetEntryCount");
    if (countField == nullptr)
        return 0;

    const int readable = kreadableEntries();
    // Compares with the capped count, so a count above kMaxEntries is logged only if the frame is
    // also too short for the capped number. The log shows the count as received.
    if (readable < kgetStoredCount (true))
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDSPMultiWritePayload->KgetEntryCount: Entry count "
                                                  + juce::String (KCalvoriaWire::KreadWord (countField))
                                                  + " beyond message length. Reading " + juce::String (readable));
    return (juce::uint16) readable;
}

// Returns false for an index at or beyond the readable entries, and leaves identifier and value
// unchanged.
bool KCalvoriaDSPMultiWritePayload::KgetEntry (int index, KDSPParameterID* identifier, juce::uint32& value)
{
    if (! calvoriaDSPIsEntryIndex (index) || identifier == nullptr || index >= kreadableEntries())
        return false;

    // kreadableEntries has made sure that the frame holds the whole entry.
    juce::uint32 position = kgetEntryPosition (index);
    const auto entryEnd = position + kEntryLength;
    // Reading the address moves position to the byte after it, which is where the value of the
    // entry begins.
    if (! KCalvoriaDSPMultiReadPayload::KgetEntryParameterID (kgetBuffer(), entryEnd, position, identifier))
        return false;

    value = KCalvoriaWire::KreadLong (kgetBuffer() + position);
    return true;
}

// --- messages ---

void KCalvoriaDSPMessage::KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize)
{
    // The payload type is written after the base call has attached the buffer. Over a received
    // frame this overwrites the type byte found there, so a caller that needs the original byte
    // has to work on a copy.
    KCalvoriaMessage::KinitializeMessage (offset, buffer, bufferSize);
    kwritePayloadType (kPayloadTypeDSP);
}

KCalvoriaDSPReadMessage::KCalvoriaDSPReadMessage()
{
    // The message owns the payload. Its type must be the one the forwarding methods ask kpayloadAs
    // for, since they return false when that gives null.
    KsetPayload (std::make_unique<KCalvoriaDSPReadPayload>());
}

bool KCalvoriaDSPReadMessage::KsetParameterID (const KDSPParameterID* identifier)
{
    auto* payload = kpayloadAs<KCalvoriaDSPReadPayload>();
    return payload != nullptr && payload->KsetParameterID (identifier);
}

KCalvoriaDSPWriteMessage::KCalvoriaDSPWriteMessage()
{
    KsetPayload (std::make_unique<KCalvoriaDSPWritePayload>());
}

bool KCalvoriaDSPWriteMessage::KsetParameterValue (const KDSPParameterID* identifier, juce::uint32 value)
{
    auto* payload = kpayloadAs<KCalvoriaDSPWritePayload>();
    return payload != nullptr && payload->KsetParameterValue (identifier, value);
}

bool KCalvoriaDSPWriteMessage::KgetParameterValue (KDSPParameterID* identifier, juce::uint32& value)
{
    auto* payload = kpayloadAs<KCalvoriaDSPWritePayload>();
    return payload != nullptr && payload->KgetParameterValue (identifier, value);
}

KCalvoriaDSPMultiReadMessage::KCalvoriaDSPMultiReadMessage()
{
    KsetPayload (std::make_unique<KCalvoriaDSPMultiReadPayload>());
}

void KCalvoriaDSPMultiReadMessage::KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize)
{
    // The DSP base writes its single type first, so the multi type must be written after it to be
    // the one that remains.
    KCalvoriaDSPMessage::KinitializeMessage (offset, buffer, bufferSize);
    kwritePayloadType (kPayloadTypeDSPMulti);
}

bool KCalvoriaDSPMultiReadMessage::KsetEntryCount (juce::uint16 count)
{
    auto* payload = kpayloadAs<KCalvoriaDSPMultiReadPayload>();
    return payload != nullptr && payload->KsetEntryCount (count);
}

bool KCalvoriaDSPMultiReadMessage::KsetEntry (int index, const KDSPParameterID* identifier)
{
    auto* payload = kpayloadAs<KCalvoriaDSPMultiReadPayload>();
    return payload != nullptr && payload->KsetEntry (index, identifier);
}

KCalvoriaDSPMultiWriteMessage::KCalvoriaDSPMultiWriteMessage()
{
    KsetPayload (std::make_unique<KCalvoriaDSPMultiWritePayload>());
}

void KCalvoriaDSPMultiWriteMessage::KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize)
{
    KCalvoriaDSPMessage::KinitializeMessage (offset, buffer, bufferSize);
    kwritePayloadType (kPayloadTypeDSPMulti);
}

bool KCalvoriaDSPMultiWriteMessage::KsetEntryCount (juce::uint16 count)
{
    auto* payload = kpayloadAs<KCalvoriaDSPMultiWritePayload>();
    return payload != nullptr && payload->KsetEntryCount (count);
}

juce::uint16 KCalvoriaDSPMultiWriteMessage::KgetEntryCount()
{
    auto* payload = kpayloadAs<KCalvoriaDSPMultiWritePayload>();
    // A missing payload counts as no entries, so a loop over the count simply does not run.
    return payload != nullptr ? payload->KgetEntryCount() : (juce::uint16) 0;
}

// The index runs from 0 to KgetEntryCount() - 1; beyond that the payload returns false and the
// outputs keep their old values.
bool KCalvoriaDSPMultiWriteMessage::KgetEntry (int index, KDSPParameterID* identifier, juce::uint32& value)
{
    auto* payload = kpayloadAs<KCalvoriaDSPMultiWritePayload>();
    return payload != nullptr && payload->KgetEntry (index, identifier, value);
}
