#pragma once

#include "services/KCalvoriaMessage.h"

class KDSPParameterID;

/** DSP value messages of the binary protocol: payload type 0 for one parameter, 2 for up to
    70. A parameter travels as its 14-byte address:

        0-7     module definition name: its first 8 UTF-8 bytes, zero-padded, no terminator
        8       module type
        9-10    module ID (big-endian), bit 15 cleared; bit 15 set only in a single write
        11      channel, 12 aux, 13 parameter number

    and a value as 32 bits, big-endian, passed through unchanged. Reading an address drops
    bit 15; the caller then refreshes the identifier's key (KupdateParameterKey). */

/** One address at payload 0-13; write flag clear. */
class KCalvoriaDSPReadPayload : public KCalvoriaPayload
{
public:
    static constexpr juce::uint16 kAddressLength = 14;

    KCalvoriaDSPReadPayload() = default;

    void KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset) override;
    juce::uint16 KgetPayloadLength() override;
    juce::uint16 KgetMaxPayloadLength() override;

    /** Writes the identifier's address; false for null (nothing written). */
    bool KsetParameterID (const KDSPParameterID* identifier);

    /** Sets the identifier's name, module type, module ID, channel, aux and parameter number
        from the received address; false for null or a frame too short for the payload. */
    bool KgetParameterID (KDSPParameterID* identifier);

protected:
    /** Set for a single write: bit 15 of the module ID field. */
    bool writeFlag = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPReadPayload)
};

/** The address with the write flag set, then the value at payload 14-17. */
class KCalvoriaDSPWritePayload : public KCalvoriaDSPReadPayload
{
public:
    static constexpr juce::uint16 kLength = 18;

    KCalvoriaDSPWritePayload();

    void KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset) override;
    juce::uint16 KgetPayloadLength() override;
    juce::uint16 KgetMaxPayloadLength() override;

    /** Writes address and value; false for null. */
    bool KsetParameterValue (const KDSPParameterID* identifier, juce::uint32 value);

    /** Reads address and value of a received frame (which must hold all 18 bytes); false
        for null or a short frame, leaving both as they were. */
    bool KgetParameterValue (KDSPParameterID* identifier, juce::uint32& value);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPWritePayload)
};

/** The layout both multiple payloads share: an entry count at payload 0-1 (big-endian, at
    most 70), then that many entries of a fixed length from payload 2. The count in the
    buffer is the payload's only state. */
class KCalvoriaDSPEntryListPayload : public KCalvoriaPayload
{
public:
    static constexpr int kMaxEntries = 70;

    void KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset) override;

    /** 2 + the entry length x the count in the buffer (at most 70). */
    juce::uint16 KgetPayloadLength() override;

    /** 2 + the entry length x 70. */
    juce::uint16 KgetMaxPayloadLength() override;

    /** Writes the count; above 70 it stores 70. */
    bool KsetEntryCount (juce::uint16 count);

protected:
    explicit KCalvoriaDSPEntryListPayload (juce::uint16 entryBytes) : entryLength (entryBytes) {}

    /** The frame offset of entry index. */
    juce::uint32 kgetEntryPosition (int index) const noexcept;

    /** The count the buffer holds, at most 70; from a received frame only as far as it
        holds the count field. */
    int kgetStoredCount (bool received) const;

    const juce::uint16 entryLength;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPEntryListPayload)
};

/** Entries of 14-byte addresses, write flag clear: the largest payload is 982 bytes. */
class KCalvoriaDSPMultiReadPayload : public KCalvoriaDSPEntryListPayload
{
public:
    static constexpr juce::uint16 kEntryLength = 14;

    KCalvoriaDSPMultiReadPayload() : KCalvoriaDSPEntryListPayload (kEntryLength) {}

    /** Writes the address of entry index; false, nothing written, for an index outside 0 to
        69 or a null identifier. The count is not changed. */
    bool KsetEntry (int index, const KDSPParameterID* identifier);

    /** The entry codec: writes one address at frame offset position and moves position past
        it. False, nothing written, for a null frame or identifier or when the address would
        end past end (one past the last byte that may be written). */
    static bool KsetEntryParameterID (juce::uint8* frame, juce::uint32 end, juce::uint32& position,
                                      const KDSPParameterID* identifier);

    /** Reads one address at position into the identifier and moves position past it. False,
        nothing read, when it would end past end (one past the last byte held). */
    static bool KgetEntryParameterID (const juce::uint8* frame, juce::uint32 end, juce::uint32& position,
                                      KDSPParameterID* identifier);
};

/** Entries of 18 bytes: an address (write flag clear) and its value; the largest payload is
    1262 bytes. Received entries are read only as far as the count, 70 and the frame allow. */
class KCalvoriaDSPMultiWritePayload : public KCalvoriaDSPEntryListPayload
{
public:
    static constexpr juce::uint16 kEntryLength = 18;

    KCalvoriaDSPMultiWritePayload() : KCalvoriaDSPEntryListPayload (kEntryLength) {}

    /** The entries of a received frame that can be read: the count, at most 70, and no more
        than the frame holds (a count beyond that is logged). */
    juce::uint16 KgetEntryCount();

    /** Reads entry index into the identifier and value; false, both as they were, for a null
        identifier or an index that is not below KgetEntryCount. */
    bool KgetEntry (int index, KDSPParameterID* identifier, juce::uint32& value);

private:
    // The entries of the received frame that can be read, without a log line.
    int kreadableEntries() const;
};

/** A DSP message: KinitializeMessage writes payload type 0. */
class KCalvoriaDSPMessage : public KCalvoriaMessage
{
public:
    KCalvoriaDSPMessage() = default;

    void KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPMessage)
};

/** Reads one parameter (L = 32). */
class KCalvoriaDSPReadMessage : public KCalvoriaDSPMessage
{
public:
    KCalvoriaDSPReadMessage();

    /** See KCalvoriaDSPReadPayload::KsetParameterID. */
    bool KsetParameterID (const KDSPParameterID* identifier);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPReadMessage)
};

/** Writes one parameter, or reports one a device sends (L = 36). */
class KCalvoriaDSPWriteMessage : public KCalvoriaDSPMessage
{
public:
    KCalvoriaDSPWriteMessage();

    bool KsetParameterValue (const KDSPParameterID* identifier, juce::uint32 value);
    bool KgetParameterValue (KDSPParameterID* identifier, juce::uint32& value);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPWriteMessage)
};

/** Reads up to 70 parameters; payload type 2. */
class KCalvoriaDSPMultiReadMessage : public KCalvoriaDSPMessage
{
public:
    KCalvoriaDSPMultiReadMessage();

    void KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize) override;

    bool KsetEntryCount (juce::uint16 count);
    bool KsetEntry (int index, const KDSPParameterID* identifier);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPMultiReadMessage)
};

/** Up to 70 values: the reply to a multiple read and what devices report; payload type 2. */
class KCalvoriaDSPMultiWriteMessage : public KCalvoriaDSPMessage
{
public:
    KCalvoriaDSPMultiWriteMessage();

    void KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize) override;

    bool KsetEntryCount (juce::uint16 count);
    juce::uint16 KgetEntryCount();
    bool KgetEntry (int index, KDSPParameterID* identifier, juce::uint32& value);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPMultiWriteMessage)
};
