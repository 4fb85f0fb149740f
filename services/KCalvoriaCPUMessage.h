#pragma once

#include "services/KCalvoriaMessage.h"

/** The 6-byte header of every CPU payload (frame offsets 19-24), three big-endian words: the
    command, a parameter of it (the preset number of a recall, read or preset record) and the
    payload sequence (the segment number of a transfer). A reply carries the command with
    bit 15 set. Fixed-length CPU payloads pass their length to this class; texts in them
    are fixed-width fields (KCalvoriaWire::KwriteText and KreadText). */
class KCalvoriaCPUPayload : public KCalvoriaPayload
{
public:
    static constexpr juce::uint16 kHeaderLength = 6;

    KCalvoriaCPUPayload() : KCalvoriaCPUPayload (kHeaderLength) {}

    /** Advances offset past the payload's whole fixed length. */
    void KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset) override;

    /** The fixed length (6 for the bare header). */
    juce::uint16 KgetPayloadLength() override;
    juce::uint16 KgetMaxPayloadLength() override;

    /** 6, for every CPU payload but the extended data one. */
    juce::uint32 KgetExtendedPayloadLength() override;

    bool KloadCommand (juce::uint16 command, juce::uint16 secondWord, juce::uint16 thirdWord);

    /** Reads the three words of a received frame that holds the header. */
    bool KreadCommand (juce::uint16& command, juce::uint16& secondWord, juce::uint16& thirdWord);

    /** Writes the third word only. */
    bool KloadPayloadNubmer (juce::uint16 thirdWord);

protected:
    explicit KCalvoriaCPUPayload (juce::uint16 fixedLength) : length (fixedLength) {}

    // Field helpers of the subclasses, at payload offsets, logging under where. The setters
    // write only into a buffer that holds the field; the getters read only a received frame
    // that holds the payload's whole layout and otherwise leave the output alone.
    bool ksetByte (juce::uint32 at, juce::uint8 value, const char* where);
    bool kgetByte (juce::uint32 at, juce::uint8& value, const char* where);
    bool ksetLong (juce::uint32 at, juce::uint32 value, const char* where);
    bool ksetText (juce::uint32 at, juce::uint32 width, const juce::String& text, const char* where);
    bool kgetText (juce::uint32 at, juce::uint32 width, juce::String& text, const char* where);

    /** Copies count bytes to the field; false, nothing written, for null bytes. */
    bool ksetBytes (juce::uint32 at, const juce::uint8* bytes, juce::uint32 count, const char* where);

private:
    const juce::uint16 length;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaCPUPayload)
};

/** A CPU message: payload type 1. The bare class has no payload; each message class below
    installs its own. */
class KCalvoriaCPUMessage : public KCalvoriaMessage
{
public:
    /** KgetCPUCommand's answer for a frame too short to carry one. */
    static constexpr juce::uint16 kNoCommand = 0xFFFF;

    /** Bit 15 of the command word marks a reply. */
    static constexpr juce::uint16 kReplyBit = 0x8000;

    KCalvoriaCPUMessage() = default;

    void KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize) override;

    // Header operations; without a CPU payload each logs "KCalvoriaCPUMessage->
    // <method>: Null payload. Command aborted!" and does nothing.
    bool KloadCommand (juce::uint16 command, juce::uint16 secondWord, juce::uint16 thirdWord);
    bool KreadCommand (juce::uint16& command, juce::uint16& secondWord, juce::uint16& thirdWord);
    bool KloadPayloadNubmer (juce::uint16 thirdWord);

    // Readers of a received frame, as KCalvoriaMessage::KgetResultCode (n and held).

    /** Bytes 19-20; needs n >= 19; else 0xFFFF. */
    static juce::uint16 KgetCPUCommand (const juce::uint8* frame, juce::uint32 n, juce::uint32 held);

    /** Bytes 21-22; needs n >= 21; else 0. */
    static juce::uint16 KgetCPUPresetNumber (const juce::uint8* frame, juce::uint32 n, juce::uint32 held);

    /** Bytes 23-24; needs n >= 23; else 0. */
    static juce::uint16 KgetCPUPayloadSequence (const juce::uint8* frame, juce::uint32 n, juce::uint32 held);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaCPUMessage)
};

/** A command with no data (L = 24). */
class KCalvoriaCPUCommandMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUCommandMessage();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaCPUCommandMessage)
};

// --- one byte after the header ---

class KCalvoriaCPUActionPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 7;
    KCalvoriaCPUActionPayload() : KCalvoriaCPUPayload (kLength) {}

    bool KsetActionCode (juce::uint8 code);
    bool KgetActionCode (juce::uint8& code);
};

class KCalvoriaCPUActionMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUActionMessage();
    bool KsetActionCode (juce::uint8 code);
    bool KgetActionCode (juce::uint8& code);
};

class KCalvoriaCPULoadBeginPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 7;
    KCalvoriaCPULoadBeginPayload() : KCalvoriaCPUPayload (kLength) {}

    /** The console always sends load type 0. */
    bool KloadLoadType (juce::uint8 type);
};

class KCalvoriaCPULoadBeginMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPULoadBeginMessage();
    bool KloadLoadType (juce::uint8 type);
};

// --- settings the console writes ---

/** Password: text of 8 bytes. */
class KCalvoriaCPUPasswordPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 14;
    static constexpr juce::uint32 kPasswordWidth = 8;
    KCalvoriaCPUPasswordPayload() : KCalvoriaCPUPayload (kLength) {}

    bool KsetPassword (const juce::String& password);
};

class KCalvoriaCPUPasswordMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUPasswordMessage();
    bool KsetPassword (const juce::String& password);
};

/** Device name: text of 32 bytes. */
class KCalvoriaCPUDeviceNamePayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 38;
    static constexpr juce::uint32 kNameWidth = 32;
    KCalvoriaCPUDeviceNamePayload() : KCalvoriaCPUPayload (kLength) {}

    bool KsetDeviceName (const juce::String& name);
    bool KgetDeviceName (juce::String& name);
};

class KCalvoriaCPUDeviceNameMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUDeviceNameMessage();
    bool KsetDeviceName (const juce::String& name);
    bool KgetDeviceName (juce::String& name);
};

/** DNS server address: 4 bytes. */
class KCalvoriaCPUDeviceDNSSetupPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 10;
    KCalvoriaCPUDeviceDNSSetupPayload() : KCalvoriaCPUPayload (kLength) {}

    /** Four address bytes, first dotted number first; nothing for null. */
    bool KsetDNSAddress (const juce::uint8* address);
};

class KCalvoriaCPUDeviceDNSSetupMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUDeviceDNSSetupMessage();
    bool KsetDNSAddress (const juce::uint8* address);
};

/** Real-time clock: text of 19 bytes. */
class KCalvoriaCPURTCPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 25;
    static constexpr juce::uint32 kClockWidth = 19;
    KCalvoriaCPURTCPayload() : KCalvoriaCPUPayload (kLength) {}

    bool KsetClockText (const juce::String& clock);
    bool KgetClockText (juce::String& clock);
};

class KCalvoriaCPURTCMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPURTCMessage();
    bool KsetClockText (const juce::String& clock);
    bool KgetClockText (juce::String& clock);
};

/** NTP flag (1 or 0), then the time zone: text of 80 bytes. */
class KCalvoriaCPUDeviceTimeZoneSetupPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 87;
    static constexpr juce::uint32 kTimeZoneWidth = 80;
    KCalvoriaCPUDeviceTimeZoneSetupPayload() : KCalvoriaCPUPayload (kLength) {}

    bool KsetTimeZone (bool ntp, const juce::String& timeZone);
};

class KCalvoriaCPUDeviceTimeZoneSetupMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUDeviceTimeZoneSetupMessage();
    bool KsetTimeZone (bool ntp, const juce::String& timeZone);
};

/** Three interface blocks of 13 bytes (address, gateway, subnet mask, DHCP flag): the
    device's own interface and its first and second Dante interfaces. */
class KCalvoriaCPUEthernetInfoPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 45;
    KCalvoriaCPUEthernetInfoPayload() : KCalvoriaCPUPayload (kLength) {}

    // Each address is 4 bytes and left as it is when null; the DHCP flag (1 or 0) is
    // always written.
    bool KsetInterface1 (const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask, bool dhcp);
    bool KsetInterface2 (const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask, bool dhcp);
    bool KsetInterface3 (const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask, bool dhcp);

private:
    bool ksetInterface (int block, const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask,
                        bool dhcp, const char* where);
};

class KCalvoriaCPUEthernetInfoMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUEthernetInfoMessage();
    bool KsetInterface1 (const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask, bool dhcp);
    bool KsetInterface2 (const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask, bool dhcp);
    bool KsetInterface3 (const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask, bool dhcp);
};

/** 70 bytes, byte i for preset i: 0 when it exists, 255 when not. */
class KCalvoriaCPUPresetEnableMaskPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 76;
    static constexpr juce::uint32 kMaskLength = 70;
    KCalvoriaCPUPresetEnableMaskPayload() : KCalvoriaCPUPayload (kLength) {}

    /** Copies the 70 bytes unchanged; nothing for null. */
    bool KsetPresetEnableMask (const juce::uint8* mask);
};

class KCalvoriaCPUPresetEnableMaskMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUPresetEnableMaskMessage();
    bool KsetPresetEnableMask (const juce::uint8* mask);
};

// --- information about what the device holds ---

/** Size (32 bits) then hash (text of 32 bytes) of an image in the device: the layout the
    schematic and the netlist information share. */
class KCalvoriaCPUImageInfoPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 42;
    static constexpr juce::uint32 kHashWidth = 32;

    bool KsetInfo (juce::uint32 size, const juce::String& hash);
    bool KgetInfo (juce::uint32& size, juce::String& hash);

protected:
    KCalvoriaCPUImageInfoPayload() : KCalvoriaCPUPayload (kLength) {}
};

class KCalvoriaCPUSchematicInfoPayload : public KCalvoriaCPUImageInfoPayload
{
};

class KCalvoriaCPUNetlistInfoPayload : public KCalvoriaCPUImageInfoPayload
{
};

class KCalvoriaCPUSchematicInfoMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUSchematicInfoMessage();
    bool KsetInfo (juce::uint32 size, const juce::String& hash);
    bool KgetInfo (juce::uint32& size, juce::String& hash);
};

class KCalvoriaCPUNetlistInfoMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUNetlistInfoMessage();
    bool KsetInfo (juce::uint32 size, const juce::String& hash);
    bool KgetInfo (juce::uint32& size, juce::String& hash);
};

/** File path on the device: text of 120 bytes. */
class KCalvoriaCPUFileInfoReadPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 126;
    static constexpr juce::uint32 kPathWidth = 120;
    KCalvoriaCPUFileInfoReadPayload() : KCalvoriaCPUPayload (kLength) {}

    bool KsetFilePath (const juce::String& path);
};

class KCalvoriaCPUFileInfoReadMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUFileInfoReadMessage();
    bool KsetFilePath (const juce::String& path);
};

/** The reply: hash (text of 32 bytes) first, then size (32 bits), the other order than the
    image information. */
class KCalvoriaCPUFileInfoPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 42;
    static constexpr juce::uint32 kHashWidth = 32;
    KCalvoriaCPUFileInfoPayload() : KCalvoriaCPUPayload (kLength) {}

    bool KgetFileInfo (juce::uint32& size, juce::String& hash);
};

class KCalvoriaCPUFileInfoMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUFileInfoMessage();
    bool KgetFileInfo (juce::uint32& size, juce::String& hash);
};

/** File name (text of 120 bytes), hash (text of 32 bytes), size (32 bits). */
class KCalvoriaCPUFileLoadBeginPayload : public KCalvoriaCPUPayload
{
public:
    static constexpr juce::uint16 kLength = 162;
    static constexpr juce::uint32 kNameWidth = 120;
    static constexpr juce::uint32 kHashWidth = 32;
    KCalvoriaCPUFileLoadBeginPayload() : KCalvoriaCPUPayload (kLength) {}

    bool KsetFileLoadBegin (const juce::String& fileName, juce::uint32 fileSize, const juce::String& fileHash);
};

class KCalvoriaCPUFileLoadBeginMessage : public KCalvoriaCPUMessage
{
public:
    KCalvoriaCPUFileLoadBeginMessage();
    bool KsetFileLoadBegin (const juce::String& fileName, juce::uint32 fileSize, const juce::String& fileHash);
};
