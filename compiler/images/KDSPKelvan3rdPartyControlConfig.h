#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The table through which outside control systems reach a processor's parameters by name:
    a record count at the head of the buffer, then fixed-size records of name, flags, string
    type, decimals, scale, range and the parameter's address. The whole buffer, 0xFF past the
    last record, is the image the device receives and what the hash covers.

    Made by the compile and kept by the proxies (hence reference counted). Message thread, or
    under the owning proxy's lock. */
class KDSPKelvan3rdPartyControlConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDSPKelvan3rdPartyControlConfig>;

    /** Bytes of a record's name field; a name of this length has no terminator. */
    static constexpr size_t kNameSize = 33;

    ~KDSPKelvan3rdPartyControlConfig() override;

    /** Device ID 0, a new buffer all 0xFF and a count of 0. */
    virtual void KresetConfig();

    /** The count at the head of the buffer (u16 for Pembra, u8 for Calvoria). */
    virtual juce::uint32 KgetNumOfConfig() const;

    /** The whole buffer and its size. */
    const juce::uint8* KgetConfigBuffer (juce::uint32& size) const;

    /** Replaces the buffer's bytes with a table read back from a device: the bytes given,
        0xFF after them; the device ID stays. False, nothing changed, for more bytes than the
        buffer holds. */
    bool KloadFromBytes (const juce::uint8* data, juce::uint32 size);

    /** MD5 of the whole buffer, fill bytes included (not stored). */
    juce::String KgenerateHash() const;

    /** The cache file "<device ID>_3rdParty.dat" holds the whole buffer; refused for
        device ID 0. */
    bool KwriteToCacheFile();

    void KsetDeviceID (juce::uint64 id) noexcept { deviceID = id; }
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }
    juce::uint32 KgetMaxEntries() const noexcept { return maxEntries; }

protected:
    /** countSize: bytes of the count at the head of the buffer (1 or 2). */
    KDSPKelvan3rdPartyControlConfig (juce::uint32 maxEntries, juce::uint32 bufferSize, juce::uint32 countSize);

    /** Writes a record of recordSize bytes after the count at the count's place: the shared
        fields (name, flags, string type, decimals, scale, minimum, maximum), then what
        writeAddress puts at byte 48; raises the count. False, logged with fullMessage and the
        maximum, when the table is full. */
    bool kappendRecord (juce::uint32 recordSize, const char* fullMessage, const juce::String& name, juce::uint8 flags,
                        juce::uint8 stringType, juce::uint8 decimals, juce::uint32 scale, juce::int32 minimum,
                        juce::int32 maximum, const std::function<void (juce::uint8* address)>& writeAddress);

private:
    void ksetCount (juce::uint32 count);

    std::unique_ptr<juce::uint8[]> buffer;
    juce::uint32 maxEntries;
    juce::uint32 bufferSize;
    juce::uint32 countSize;
    juce::uint64 deviceID = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPKelvan3rdPartyControlConfig)
};

/** Pembra family: a u16 count and up to 1000 records of 128 bytes, each ending with the
    parameter's target path (64 bytes) and 16 bytes of 0xFF; 131072 bytes. */
class KDSPPembra3rdPartyControlConfig : public KDSPKelvan3rdPartyControlConfig
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDSPPembra3rdPartyControlConfig>;

    static constexpr juce::uint32 kMaxEntries = 1000;
    static constexpr juce::uint32 kBufferSize = 131072;
    static constexpr juce::uint32 kRecordSize = 128;
    static constexpr size_t kTargetSize = 64;

    KDSPPembra3rdPartyControlConfig();

    /** Appends a record; false, logged, once 1000 are held. */
    bool KwritePembraNextConfigValue (const juce::String& name, juce::uint8 flags, juce::uint8 stringType,
                                      juce::uint8 decimals, juce::uint32 scale, juce::int32 minimum,
                                      juce::int32 maximum, const juce::String& target);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPPembra3rdPartyControlConfig)
};

/** Calvoria family: a u8 count and up to 100 records of 64 bytes, each ending with the
    module ID, channel, aux and parameter number as u32; 8192 bytes. */
class KDSPCalvoria3rdPartyControlConfig : public KDSPKelvan3rdPartyControlConfig
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDSPCalvoria3rdPartyControlConfig>;

    static constexpr juce::uint32 kMaxEntries = 100;
    static constexpr juce::uint32 kBufferSize = 8192;
    static constexpr juce::uint32 kRecordSize = 64;

    KDSPCalvoria3rdPartyControlConfig();

    /** Appends a record; false, logged, once 100 are held. */
    bool KwriteCalvoriaNextConfigValue (const juce::String& name, juce::uint8 flags, juce::uint8 stringType,
                                        juce::uint8 decimals, juce::uint32 scale, juce::int32 minimum,
                                        juce::int32 maximum, juce::uint32 moduleID, juce::uint32 channel,
                                        juce::uint32 aux, juce::uint32 parameter);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPCalvoria3rdPartyControlConfig)
};
