/*
 * Builds and reads the CPU messages of the protocol: a three-word header, followed in most message
 * types by fixed-width data such as text, addresses, flags or sizes. Each concrete message
 * installs its own payload type in its constructor, and its setters and getters forward to that
 * payload, which knows the field offsets. A message must be given its buffer through
 * KinitializeMessage before fields are loaded, because the payload writes straight into that
 * buffer. Writing checks that the buffer holds the field, while reading checks the received frame;
 * either failure comes back as false. The static readers work on a raw frame and need no message
 * object.
 */
#include "services/KCalvoriaCPUMessage.h"

#include "foundation/KLogger.h"
#include "services/KCalvoriaWire.h"

#include <cstring>

namespace
{
    // Offsets from the payload's first byte, unlike the frame offsets further down. The data
    // offset has to stay equal to kHeaderLength, since the subclasses place their first field
    // there and count it into their kLength.
    constexpr juce::uint32 calvoriaCPUCommandAt = 0;
    constexpr juce::uint32 calvoriaCPUSecondWordAt = 2;
    constexpr juce::uint32 calvoriaCPUThirdWordAt = 4;
    constexpr juce::uint32 calvoriaCPUDataAt = 6;  // the first byte after the header

    // One interface block holds the address in bytes 0-3, the gateway in 4-7, the mask in 8-11 and
    // the DHCP flag in 12, which gives the 13 bytes. The address size also serves the DNS payload.
    constexpr juce::uint32 calvoriaCPUAddressSize = 4;
    constexpr juce::uint32 calvoriaCPUInterfaceSize = 13;
    constexpr juce::uint32 calvoriaCPUGatewayAt = 4;
    constexpr juce::uint32 calvoriaCPUMaskAt = 8;
    constexpr juce::uint32 calvoriaCPUDHCPAt = 12;

    // Frame offsets of the header words.
    constexpr juce::uint32 calvoriaCPUFrameCommandAt = 19;
    // The frame offsets are the payload offsets 0, 2 and 4 shifted by 19, where the CPU payload
    // begins in the frame. A change to the header layout has to be made in both sets.
    constexpr juce::uint32 calvoriaCPUFramePresetAt = 21;
    constexpr juce::uint32 calvoriaCPUFrameSequenceAt = 23;

    constexpr juce::uint8 calvoriaCPUFlag (bool on) { return on ? 1 : 0; }
}

// --- KCalvoriaCPUPayload ---

void KCalvoriaCPUPayload::KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset)
{
    // The base runs while offset still marks the start of this payload; only then is the length
    // added. Entering with 19, a bare header leaves 25 and an action payload of 7 bytes leaves 26.
    KCalvoriaPayload::KsetupPayload (buffer, bufferSize, offset);
    offset = (juce::uint16) (offset + length);
}

juce::uint16 KCalvoriaCPUPayload::KgetPayloadLength() { return length; }
juce::uint16 KCalvoriaCPUPayload::KgetMaxPayloadLength() { return length; }
// Stays at 6 whatever the fixed length is: a file load begin payload reports 162 from
// KgetPayloadLength but 6 here.
juce::uint32 KCalvoriaCPUPayload::KgetExtendedPayloadLength() { return kHeaderLength; }

bool KCalvoriaCPUPayload::KloadCommand (juce::uint16 command, juce::uint16 secondWord, juce::uint16 thirdWord)
{
    // One check covers all 6 header bytes, so the three words are written together or not at all.
    auto* header = kfieldOrLog (0, kHeaderLength, "KCalvoriaCPUPayload->KloadCommand");
    if (header == nullptr)
        return false;

    // The words go out high byte first: a command of 0x0102 becomes the bytes 01 02.
    KCalvoriaWire::KwriteWord (header + calvoriaCPUCommandAt, command);
    KCalvoriaWire::KwriteWord (header + calvoriaCPUSecondWordAt, secondWord);
    KCalvoriaWire::KwriteWord (header + calvoriaCPUThirdWordAt, thirdWord);
    return true;
}

bool KCalvoriaCPUPayload::KreadCommand (juce::uint16& command, juce::uint16& secondWord, juce::uint16& thirdWord)
{
    // Asks only for the 6 header bytes, not for the whole fixed length, so the header of a frame
    // whose data part is cut short can still be read. On failure the three outputs keep their
    // values.
    const auto* header = kreceivedFieldOrLog (0, kHeaderLength, "KCalvoriaCPUPayload->KreadCommand");
    if (header == nullptr)
        return false;

    command = KCalvoriaWire::KreadWord (header + calvoriaCPUCommandAt);
    secondWord = KCalvoriaWire::KreadWord (header + calvoriaCPUSecondWordAt);
    thirdWord = KCalvoriaWire::KreadWord (header + calvoriaCPUThirdWordAt);
    return true;
}

// Touches payload bytes 4 and 5 only. The command and second word loaded earlier by KloadCommand
// stay in the buffer, so a transfer can move to its next segment number without loading them
// again.
bool KCalvoriaCPUPayload::KloadPayloadNubmer (juce::uint16 thirdWord)
{
    auto* word = kfieldOrLog (calvoriaCPUThirdWordAt, 2, "KCalvoriaCPUPayload->KloadPayloadNubmer");
    if (word == nullptr)
        return false;

    KCalvoriaWire::KwriteWord (word, thirdWord);
    return true;
}

bool KCalvoriaCPUPayload::ksetByte (juce::uint32 at, juce::uint8 value, const char* where)
{
    auto* field = kfieldOrLog (at, 1, where);
    if (field == nullptr)
        return false;
    *field = value;
    return true;
}

bool KCalvoriaCPUPayload::kgetByte (juce::uint32 at, juce::uint8& value, const char* where)
{
    // The check covers the payload's whole fixed length and does not look at the offset. A caller
    // must therefore pass an offset below that length, as KgetActionCode does with offset 6 in a
    // 7-byte payload.
    const auto* layout = kreceivedLayoutOrLog (where);
    if (layout == nullptr)
        return false;
    value = layout[at];
    return true;
}

bool KCalvoriaCPUPayload::ksetLong (juce::uint32 at, juce::uint32 value, const char* where)
{
    // The 4 is the number of bytes KwriteLong fills, so the check and the write must keep the same
    // size.
    auto* field = kfieldOrLog (at, 4, where);
    if (field == nullptr)
        return false;
    KCalvoriaWire::KwriteLong (field, value);
    return true;
}

bool KCalvoriaCPUPayload::ksetText (juce::uint32 at, juce::uint32 width, const juce::String& text, const char* where)
{
    // The same width goes to the check and to KwriteText, so the text is confined to the range
    // that was just checked, whatever the length of the string.
    auto* field = kfieldOrLog (at, width, where);
    if (field == nullptr)
        return false;
    KCalvoriaWire::KwriteText (field, width, text);
    return true;
}

bool KCalvoriaCPUPayload::kgetText (juce::uint32 at, juce::uint32 width, juce::String& text, const char* where)
{
    // As in kgetByte, only the whole layout is checked, so offset plus width must not pass the
    // fixed length. The device name ends exactly there: 6 + 32 = 38.
    const auto* layout = kreceivedLayoutOrLog (where);
    if (layout == nullptr)
        return false;
    text = KCalvoriaWire::KreadText (layout + at, width);
    return true;
}

bool KCalvoriaCPUPayload::ksetBytes (juce::uint32 at, const juce::uint8* bytes, juce::uint32 count, const char* where)
{
    // Tested before the buffer is looked up, so a null source returns false without the log entry
    // that a missing field gives.
    if (bytes == nullptr)
        return false;

    auto* field = kfieldOrLog (at, count, where);
    if (field == nullptr)
        return false;
    // The source carries no length of its own: the caller must supply at least count readable
    // bytes, and they must not overlap the field.
    std::memcpy (field, bytes, count);
    return true;
}

// --- KCalvoriaCPUMessage ---

void KCalvoriaCPUMessage::KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize)
{
    // The base call comes first because it is what receives the buffer; the payload type belongs
    // to the message set up there.
    KCalvoriaMessage::KinitializeMessage (offset, buffer, bufferSize);
    kwritePayloadType (kPayloadTypeCPU);
}

bool KCalvoriaCPUMessage::KloadCommand (juce::uint16 command, juce::uint16 secondWord, juce::uint16 thirdWord)
{
    // Looks up the payload at each call instead of keeping a pointer, so it follows whatever
    // KsetPayload installed last. The bare message class installs none and ends in the logged
    // failure below.
    auto* payload = kpayloadAs<KCalvoriaCPUPayload>();
    if (payload == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaCPUMessage->KloadCommand: Null payload. Command aborted!");
        return false;
    }
    return payload->KloadCommand (command, secondWord, thirdWord);
}

bool KCalvoriaCPUMessage::KreadCommand (juce::uint16& command, juce::uint16& secondWord, juce::uint16& thirdWord)
{
    auto* payload = kpayloadAs<KCalvoriaCPUPayload>();
    if (payload == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaCPUMessage->KreadCommand: Null payload. Command aborted!");
        return false;
    }
    // The result also reflects the frame check in the payload, so false can mean either a missing
    // payload or a frame too short for the header.
    return payload->KreadCommand (command, secondWord, thirdWord);
}

bool KCalvoriaCPUMessage::KloadPayloadNubmer (juce::uint16 thirdWord)
{
    auto* payload = kpayloadAs<KCalvoriaCPUPayload>();
    if (payload == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaCPUMessage->KloadPayloadNubmer: Null payload. Command aborted!");
        return false;
    }
    return payload->KloadPayloadNubmer (thirdWord);
}

juce::uint16 KCalvoriaCPUMessage::KgetCPUCommand (const juce::uint8* frame, juce::uint32 n, juce::uint32 held)
{
    // The two limits are the word's first offset, 19, and the offset just past it, 21. The first
    // is the bound the header gives for n; the second covers both bytes that KreadWord takes. The
    // check must precede the read, which has no bound of its own.
    if (! kframeReaches ("KCalvoriaCPUMessage->KgetCPUCommand: Message length too short %", frame, n, held,
                         calvoriaCPUFrameCommandAt, calvoriaCPUFrameCommandAt + 2))
        return kNoCommand;
    // The reply bit is not masked off: a reply to command 0x0012 comes back as 0x8012, so callers
    // must allow for kReplyBit when they compare.
    return KCalvoriaWire::KreadWord (frame + calvoriaCPUFrameCommandAt);
}

juce::uint16 KCalvoriaCPUMessage::KgetCPUPresetNumber (const juce::uint8* frame, juce::uint32 n, juce::uint32 held)
{
    // The failure value 0 can also be a genuine second word, so the result alone does not tell a
    // short frame from a stored 0. KgetCPUCommand differs here, with its separate kNoCommand.
    if (! kframeReaches ("KCalvoriaCPUMessage->KgetCPUPresetNumber: Message length too short %", frame, n, held,
                         calvoriaCPUFramePresetAt, calvoriaCPUFramePresetAt + 2))
        return 0;
    return KCalvoriaWire::KreadWord (frame + calvoriaCPUFramePresetAt);
}

juce::uint16 KCalvoriaCPUMessage::KgetCPUPayloadSequence (const juce::uint8* frame, juce::uint32 n, juce::uint32 held)
{
    // The limits are 23 and 25, the third header word. As with the preset number, 0 stands both
    // for a short frame and for a stored 0.
    if (! kframeReaches ("KCalvoriaCPUMessage->KgetCPUPayloadSequence: Message length too short %", frame, n, held,
                         calvoriaCPUFrameSequenceAt, calvoriaCPUFrameSequenceAt + 2))
        return 0;
    return KCalvoriaWire::KreadWord (frame + calvoriaCPUFrameSequenceAt);
}

KCalvoriaCPUCommandMessage::KCalvoriaCPUCommandMessage()
{
    // The default payload is the bare 6-byte header, so it fills frame offsets 19 to 24 and
    // nothing follows it.
    KsetPayload (std::make_unique<KCalvoriaCPUPayload>());
}

// --- action and load begin ---

bool KCalvoriaCPUActionPayload::KsetActionCode (juce::uint8 code)
{
    // The code takes the single byte at payload offset 6, right after the header, which makes the
    // 7 bytes of kLength.
    return ksetByte (calvoriaCPUDataAt, code, "KCalvoriaCPUActionPayload->KsetActionCode");
}

bool KCalvoriaCPUActionPayload::KgetActionCode (juce::uint8& code)
{
    return kgetByte (calvoriaCPUDataAt, code, "KCalvoriaCPUActionPayload->KgetActionCode");
}

KCalvoriaCPUActionMessage::KCalvoriaCPUActionMessage()
{
    // The type installed here has to match the one the methods below name in kwithPayload. The
    // same pairing holds for each message class further down, so replacing a payload type means
    // changing both places.
    KsetPayload (std::make_unique<KCalvoriaCPUActionPayload>());
}

bool KCalvoriaCPUActionMessage::KsetActionCode (juce::uint8 code)
{
    // The lambda hands back the payload's own result, so a field that does not fit the buffer
    // reaches the caller as false.
    return kwithPayload<KCalvoriaCPUActionPayload> ([&] (auto& p) { return p.KsetActionCode (code); });
}

bool KCalvoriaCPUActionMessage::KgetActionCode (juce::uint8& code)
{
    return kwithPayload<KCalvoriaCPUActionPayload> ([&] (auto& p) { return p.KgetActionCode (code); });
}

bool KCalvoriaCPULoadBeginPayload::KloadLoadType (juce::uint8 type)
{
    // Same position and size as the action code; what tells the two messages apart is the command
    // word, which must be loaded separately with KloadCommand.
    return ksetByte (calvoriaCPUDataAt, type, "KCalvoriaCPULoadBeginPayload->KloadLoadType");
}

KCalvoriaCPULoadBeginMessage::KCalvoriaCPULoadBeginMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPULoadBeginPayload>());
}

bool KCalvoriaCPULoadBeginMessage::KloadLoadType (juce::uint8 type)
{
    return kwithPayload<KCalvoriaCPULoadBeginPayload> ([&] (auto& p) { return p.KloadLoadType (type); });
}

// --- settings ---

bool KCalvoriaCPUPasswordPayload::KsetPassword (const juce::String& password)
{
    // The 8 bytes occupy payload offsets 6 to 13 and end at the fixed length of 14. Changing the
    // width means changing kLength with it.
    return ksetText (calvoriaCPUDataAt, kPasswordWidth, password, "KCalvoriaCPUPasswordPayload->KsetPassword");
}

KCalvoriaCPUPasswordMessage::KCalvoriaCPUPasswordMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUPasswordPayload>());
}

bool KCalvoriaCPUPasswordMessage::KsetPassword (const juce::String& password)
{
    return kwithPayload<KCalvoriaCPUPasswordPayload> ([&] (auto& p) { return p.KsetPassword (password); });
}

bool KCalvoriaCPUDeviceNamePayload::KsetDeviceName (const juce::String& name)
{
    return ksetText (calvoriaCPUDataAt, kNameWidth, name, "KCalvoriaCPUDeviceNamePayload->KsetDeviceName");
}

bool KCalvoriaCPUDeviceNamePayload::KgetDeviceName (juce::String& name)
{
    // Reads the same 32 bytes that KsetDeviceName writes, but from a received frame, and only when
    // that frame holds all 38 payload bytes.
    return kgetText (calvoriaCPUDataAt, kNameWidth, name, "KCalvoriaCPUDeviceNamePayload->KgetDeviceName");
}

KCalvoriaCPUDeviceNameMessage::KCalvoriaCPUDeviceNameMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUDeviceNamePayload>());
}

bool KCalvoriaCPUDeviceNameMessage::KsetDeviceName (const juce::String& name)
{
    return kwithPayload<KCalvoriaCPUDeviceNamePayload> ([&] (auto& p) { return p.KsetDeviceName (name); });
}

bool KCalvoriaCPUDeviceNameMessage::KgetDeviceName (juce::String& name)
{
    return kwithPayload<KCalvoriaCPUDeviceNamePayload> ([&] (auto& p) { return p.KgetDeviceName (name); });
}

bool KCalvoriaCPUDeviceDNSSetupPayload::KsetDNSAddress (const juce::uint8* address)
{
    // Precondition: address points to at least 4 bytes. They are copied in the order given, with
    // no byte swapping.
    return ksetBytes (calvoriaCPUDataAt, address, calvoriaCPUAddressSize, "KCalvoriaCPUDeviceDNSSetupPayload->KsetDNSAddress");
}

KCalvoriaCPUDeviceDNSSetupMessage::KCalvoriaCPUDeviceDNSSetupMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUDeviceDNSSetupPayload>());
}

bool KCalvoriaCPUDeviceDNSSetupMessage::KsetDNSAddress (const juce::uint8* address)
{
    return kwithPayload<KCalvoriaCPUDeviceDNSSetupPayload> ([&] (auto& p) { return p.KsetDNSAddress (address); });
}

bool KCalvoriaCPURTCPayload::KsetClockText (const juce::String& clock)
{
    return ksetText (calvoriaCPUDataAt, kClockWidth, clock, "KCalvoriaCPURTCPayload->KsetClockText");
}

bool KCalvoriaCPURTCPayload::KgetClockText (juce::String& clock)
{
    // The frame must hold the full 25 bytes, header included; with less, clock keeps its former
    // value.
    return kgetText (calvoriaCPUDataAt, kClockWidth, clock, "KCalvoriaCPURTCPayload->KgetClockText");
}

KCalvoriaCPURTCMessage::KCalvoriaCPURTCMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPURTCPayload>());
}

bool KCalvoriaCPURTCMessage::KsetClockText (const juce::String& clock)
{
    return kwithPayload<KCalvoriaCPURTCPayload> ([&] (auto& p) { return p.KsetClockText (clock); });
}

bool KCalvoriaCPURTCMessage::KgetClockText (juce::String& clock)
{
    return kwithPayload<KCalvoriaCPURTCPayload> ([&] (auto& p) { return p.KgetClockText (clock); });
}

bool KCalvoriaCPUDeviceTimeZoneSetupPayload::KsetTimeZone (bool ntp, const juce::String& timeZone)
{
    constexpr auto where = "KCalvoriaCPUDeviceTimeZoneSetupPayload->KsetTimeZone";
    // Checks all 81 data bytes before writing. Without this, a buffer with room for the flag but
    // not for the text would be left with a new flag beside the old time zone.
    if (kfieldOrLog (calvoriaCPUDataAt, 1 + kTimeZoneWidth, where) == nullptr)
        return false;

    // The flag sits at offset 6 and the text at 7 to 86, which ends at the fixed length of 87.
    return ksetByte (calvoriaCPUDataAt, calvoriaCPUFlag (ntp), where)
           && ksetText (calvoriaCPUDataAt + 1, kTimeZoneWidth, timeZone, where);
}

KCalvoriaCPUDeviceTimeZoneSetupMessage::KCalvoriaCPUDeviceTimeZoneSetupMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUDeviceTimeZoneSetupPayload>());
}

bool KCalvoriaCPUDeviceTimeZoneSetupMessage::KsetTimeZone (bool ntp, const juce::String& timeZone)
{
    return kwithPayload<KCalvoriaCPUDeviceTimeZoneSetupPayload> ([&] (auto& p) { return p.KsetTimeZone (ntp, timeZone); });
}

bool KCalvoriaCPUEthernetInfoPayload::ksetInterface (int block, const juce::uint8* address, const juce::uint8* gateway,
                                                     const juce::uint8* mask, bool dhcp, const char* where)
{
    // Blocks 0, 1 and 2 start at 6, 19 and 32, and the last ends at 45, the payload's fixed
    // length. The block number must stay within 0 to 2: the cast would turn a negative one into a
    // huge offset.
    const auto at = calvoriaCPUDataAt + calvoriaCPUInterfaceSize * (juce::uint32) block;
    // The whole block is checked at once, so the copies below need no checks of their own.
    auto* field = kfieldOrLog (at, calvoriaCPUInterfaceSize, where);
    if (field == nullptr)
        return false;

    // A null pointer skips its part without making the call fail. The skipped bytes keep whatever
    // the buffer already held, so a caller that leaves one out must have filled or cleared it
    // beforehand.
    if (address != nullptr)
        std::memcpy (field, address, calvoriaCPUAddressSize);
    if (gateway != nullptr)
        std::memcpy (field + calvoriaCPUGatewayAt, gateway, calvoriaCPUAddressSize);
    if (mask != nullptr)
        std::memcpy (field + calvoriaCPUMaskAt, mask, calvoriaCPUAddressSize);
    field[calvoriaCPUDHCPAt] = calvoriaCPUFlag (dhcp);
    return true;
}

bool KCalvoriaCPUEthernetInfoPayload::KsetInterface1 (const juce::uint8* address, const juce::uint8* gateway,
                                                      const juce::uint8* mask, bool dhcp)
{
    // Block numbers count from 0 while the method names count from 1, so interface 1 is block 0.
    return ksetInterface (0, address, gateway, mask, dhcp, "KCalvoriaCPUEthernetInfoPayload->KsetInterface1");
}

bool KCalvoriaCPUEthernetInfoPayload::KsetInterface2 (const juce::uint8* address, const juce::uint8* gateway,
                                                      const juce::uint8* mask, bool dhcp)
{
    return ksetInterface (1, address, gateway, mask, dhcp, "KCalvoriaCPUEthernetInfoPayload->KsetInterface2");
}

bool KCalvoriaCPUEthernetInfoPayload::KsetInterface3 (const juce::uint8* address, const juce::uint8* gateway,
                                                      const juce::uint8* mask, bool dhcp)
{
    return ksetInterface (2, address, gateway, mask, dhcp, "KCalvoriaCPUEthernetInfoPayload->KsetInterface3");
}

KCalvoriaCPUEthernetInfoMessage::KCalvoriaCPUEthernetInfoMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUEthernetInfoPayload>());
}

bool KCalvoriaCPUEthernetInfoMessage::KsetInterface1 (const juce::uint8* address, const juce::uint8* gateway,
                                                      const juce::uint8* mask, bool dhcp)
{
    // Passes the pointers through unchanged, null included, so the rule for skipped parts is
    // applied in ksetInterface.
    return kwithPayload<KCalvoriaCPUEthernetInfoPayload> ([&] (auto& p)
                                                          { return p.KsetInterface1 (address, gateway, mask, dhcp); });
}

bool KCalvoriaCPUEthernetInfoMessage::KsetInterface2 (const juce::uint8* address, const juce::uint8* gateway,
                                                      const juce::uint8* mask, bool dhcp)
{
    return kwithPayload<KCalvoriaCPUEthernetInfoPayload> ([&] (auto& p)
                                                          { return p.KsetInterface2 (address, gateway, mask, dhcp); });
}

bool KCalvoriaCPUEthernetInfoMessage::KsetInterface3 (const juce::uint8* address, const juce::uint8* gateway,
                                                      const juce::uint8* mask, bool dhcp)
{
    return kwithPayload<KCalvoriaCPUEthernetInfoPayload> ([&] (auto& p)
                                                          { return p.KsetInterface3 (address, gateway, mask, dhcp); });
}

bool KCalvoriaCPUPresetEnableMaskPayload::KsetPresetEnableMask (const juce::uint8* mask)
{
    // Precondition: mask points to at least kMaskLength (70) bytes, as no length is passed. They
    // fill payload offsets 6 to 75.
    return ksetBytes (calvoriaCPUDataAt, mask, kMaskLength, "KCalvoriaCPUPresetEnableMaskPayload->KsetPresetEnableMask");
}

KCalvoriaCPUPresetEnableMaskMessage::KCalvoriaCPUPresetEnableMaskMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUPresetEnableMaskPayload>());
}

bool KCalvoriaCPUPresetEnableMaskMessage::KsetPresetEnableMask (const juce::uint8* mask)
{
    return kwithPayload<KCalvoriaCPUPresetEnableMaskPayload> ([&] (auto& p) { return p.KsetPresetEnableMask (mask); });
}

// --- information ---

bool KCalvoriaCPUImageInfoPayload::KsetInfo (juce::uint32 size, const juce::String& hash)
{
    constexpr auto where = "KCalvoriaCPUImageInfoPayload->KsetInfo";
    // Covers size and hash together, 36 bytes, so a short buffer cannot end up with a new size
    // beside an old hash.
    if (kfieldOrLog (calvoriaCPUDataAt, 4 + kHashWidth, where) == nullptr)
        return false;

    return ksetLong (calvoriaCPUDataAt, size, where) && ksetText (calvoriaCPUDataAt + 4, kHashWidth, hash, where);
}

bool KCalvoriaCPUImageInfoPayload::KgetInfo (juce::uint32& size, juce::String& hash)
{
    // A single check of the 42-byte layout covers both reads: the size at 6 to 9 and the hash at
    // 10 to 41. Neither output is changed when it fails.
    const auto* layout = kreceivedLayoutOrLog ("KCalvoriaCPUImageInfoPayload->KgetInfo");
    if (layout == nullptr)
        return false;

    size = KCalvoriaWire::KreadLong (layout + calvoriaCPUDataAt);
    hash = KCalvoriaWire::KreadText (layout + calvoriaCPUDataAt + 4, kHashWidth);
    return true;
}

KCalvoriaCPUSchematicInfoMessage::KCalvoriaCPUSchematicInfoMessage()
{
    // The schematic and netlist payloads share one layout but are separate types, so each message
    // must install and ask for its own.
    KsetPayload (std::make_unique<KCalvoriaCPUSchematicInfoPayload>());
}

bool KCalvoriaCPUSchematicInfoMessage::KsetInfo (juce::uint32 size, const juce::String& hash)
{
    return kwithPayload<KCalvoriaCPUSchematicInfoPayload> ([&] (auto& p) { return p.KsetInfo (size, hash); });
}

bool KCalvoriaCPUSchematicInfoMessage::KgetInfo (juce::uint32& size, juce::String& hash)
{
    return kwithPayload<KCalvoriaCPUSchematicInfoPayload> ([&] (auto& p) { return p.KgetInfo (size, hash); });
}

KCalvoriaCPUNetlistInfoMessage::KCalvoriaCPUNetlistInfoMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUNetlistInfoPayload>());
}

bool KCalvoriaCPUNetlistInfoMessage::KsetInfo (juce::uint32 size, const juce::String& hash)
{
    return kwithPayload<KCalvoriaCPUNetlistInfoPayload> ([&] (auto& p) { return p.KsetInfo (size, hash); });
}

bool KCalvoriaCPUNetlistInfoMessage::KgetInfo (juce::uint32& size, juce::String& hash)
{
    return kwithPayload<KCalvoriaCPUNetlistInfoPayload> ([&] (auto& p) { return p.KgetInfo (size, hash); });
}

bool KCalvoriaCPUFileInfoReadPayload::KsetFilePath (const juce::String& path)
{
    // The path field runs from offset 6 to 125, which fills the 126-byte payload.
    return ksetText (calvoriaCPUDataAt, kPathWidth, path, "KCalvoriaCPUFileInfoReadPayload->KsetFilePath");
}

KCalvoriaCPUFileInfoReadMessage::KCalvoriaCPUFileInfoReadMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUFileInfoReadPayload>());
}

bool KCalvoriaCPUFileInfoReadMessage::KsetFilePath (const juce::String& path)
{
    return kwithPayload<KCalvoriaCPUFileInfoReadPayload> ([&] (auto& p) { return p.KsetFilePath (path); });
}

bool KCalvoriaCPUFileInfoPayload::KgetFileInfo (juce::uint32& size, juce::String& hash)
{
    const auto* layout = kreceivedLayoutOrLog ("KCalvoriaCPUFileInfoPayload->KgetFileInfo");
    if (layout == nullptr)
        return false;

    // Hash at 6 to 37, size at 38 to 41. The image information is also 42 bytes long, so the
    // length check cannot tell the two layouts apart; reading this reply with KgetInfo would pass
    // the check and give wrong values.
    hash = KCalvoriaWire::KreadText (layout + calvoriaCPUDataAt, kHashWidth);
    size = KCalvoriaWire::KreadLong (layout + calvoriaCPUDataAt + kHashWidth);
    return true;
}

KCalvoriaCPUFileInfoMessage::KCalvoriaCPUFileInfoMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUFileInfoPayload>());
}

bool KCalvoriaCPUFileInfoMessage::KgetFileInfo (juce::uint32& size, juce::String& hash)
{
    return kwithPayload<KCalvoriaCPUFileInfoPayload> ([&] (auto& p) { return p.KgetFileInfo (size, hash); });
}

bool KCalvoriaCPUFileLoadBeginPayload::KsetFileLoadBegin (const juce::String& fileName, juce::uint32 fileSize,
                                                          const juce::String& fileHash)
{
    constexpr auto where = "KCalvoriaCPUFileLoadBeginPayload->KsetFileLoadBegin";
    // Checks the three fields as one range of 120 + 32 + 4 = 156 bytes, so that a buffer too short
    // for the last field does not get the name or hash written either.
    if (kfieldOrLog (calvoriaCPUDataAt, kNameWidth + kHashWidth + 4, where) == nullptr)
        return false;

    // The order in the payload is name, hash, size, while the parameters come as name, size, hash.
    // The fields start at 6, 126 and 158, and the size ends at the fixed length of 162.
    return ksetText (calvoriaCPUDataAt, kNameWidth, fileName, where)
           && ksetText (calvoriaCPUDataAt + kNameWidth, kHashWidth, fileHash, where)
           && ksetLong (calvoriaCPUDataAt + kNameWidth + kHashWidth, fileSize, where);
}

KCalvoriaCPUFileLoadBeginMessage::KCalvoriaCPUFileLoadBeginMessage()
{
    KsetPayload (std::make_unique<KCalvoriaCPUFileLoadBeginPayload>());
}

bool KCalvoriaCPUFileLoadBeginMessage::KsetFileLoadBegin (const juce::String& fileName, juce::uint32 fileSize,
                                                          const juce::String& fileHash)
{
    // The arguments keep the parameter order of the payload's method; the reordering for the wire
    // happens only there.
    return kwithPayload<KCalvoriaCPUFileLoadBeginPayload> ([&] (auto& p)
                                                           { return p.KsetFileLoadBegin (fileName, fileSize, fileHash); });
}
