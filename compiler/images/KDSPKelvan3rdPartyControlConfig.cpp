/*
 * Builds a table of control records in one fixed-size buffer: a count of one or two bytes, then
 * the records back to back. The shared base class does the counting, the limit check and the
 * common fields, while the two derived classes set the sizes and supply the last field, the
 * address, as text or as four numbers. The count lives in the buffer itself, so loading bytes also
 * brings in their count. Hash, upload buffer and cache file cover the full buffer, unused space
 * included.
 */
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"

#include "compiler/images/KImageBytes.h"
#include "compiler/images/KImageCacheFile.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"

#include <cstring>

namespace
{
    // Byte offsets inside a record, the same in both families.
    constexpr juce::uint32 kThirdPartyFlags = 33;
    constexpr juce::uint32 kThirdPartyStringType = 34;
    constexpr juce::uint32 kThirdPartyDecimals = 35;
    // Scale, minimum and maximum take four bytes each, 36 to 47, and the address follows at 48.
    constexpr juce::uint32 kThirdPartyScale = 36;
    constexpr juce::uint32 kThirdPartyMinimum = 40;
    constexpr juce::uint32 kThirdPartyMaximum = 44;
    constexpr juce::uint32 kThirdPartyAddress = 48;
}

// Appending checks the number of entries, not the bytes, so the size must be at least the count
// bytes plus entries × record size. A countBytes of 2 selects a 16-bit count; any other value is
// handled as a single byte.
KDSPKelvan3rdPartyControlConfig::KDSPKelvan3rdPartyControlConfig (juce::uint32 entries, juce::uint32 size, juce::uint32 countBytes)
    : maxEntries (entries), bufferSize (size), countSize (countBytes)
{
    KresetConfig();
}

KDSPKelvan3rdPartyControlConfig::~KDSPKelvan3rdPartyControlConfig() = default;

// Allocates a new buffer, so pointers from KgetConfigBuffer become invalid. The device ID goes
// back to 0 and has to be set again before the cache file can be written.
void KDSPKelvan3rdPartyControlConfig::KresetConfig()
{
    deviceID = 0;
    buffer = std::make_unique<juce::uint8[]> (bufferSize);
    KImageBytes::Kfill (buffer.get(), bufferSize);
    // The fill runs over the count bytes as well, so the count has to be set after it.
    ksetCount (0);
}

juce::uint32 KDSPKelvan3rdPartyControlConfig::KgetNumOfConfig() const
{
    return countSize == 2 ? KImageBytes::KgetU16 (buffer.get()) : buffer[0];
}

bool KDSPKelvan3rdPartyControlConfig::KloadFromBytes (const juce::uint8* data, juce::uint32 size)
{
    // A refused call leaves the buffer as it was. A null pointer is accepted together with size 0,
    // which leaves just the fill.
    if (size > bufferSize || (data == nullptr && size > 0))
        return false;

    // Filling first keeps remains of a longer table out of the space behind the new data. It also
    // means that data must not point into this buffer.
    KImageBytes::Kfill (buffer.get(), bufferSize);
    if (size > 0)
        std::memcpy (buffer.get(), data, size);
    return true;
}

// The count is cut to the width of its field, so the entry limit has to fit it: at most 255 for
// one byte, 65535 for two.
void KDSPKelvan3rdPartyControlConfig::ksetCount (juce::uint32 count)
{
    if (countSize == 2)
        KImageBytes::KputU16 (buffer.get(), (juce::uint16) count);
    else
        buffer[0] = (juce::uint8) count;
}

const juce::uint8* KDSPKelvan3rdPartyControlConfig::KgetConfigBuffer (juce::uint32& size) const
{
    size = bufferSize;
    return buffer.get();
}

juce::String KDSPKelvan3rdPartyControlConfig::KgenerateHash() const
{
    // Because the full buffer is hashed, bytes behind the last record count too; they must be the
    // same for equal tables to give equal hashes.
    return KUtility::KgetMD5Text (buffer.get(), bufferSize);
}

bool KDSPKelvan3rdPartyControlConfig::KwriteToCacheFile()
{
    constexpr KImageCacheFile::KMessages messages {
        "KDSPKelvan3rdPartyControlConfig->KwriteToCacheFile: Cannot read, device ID 0",
        "KDSPKelvan3rdPartyControlConfig->KwriteToCacheFile: error removing old 3rd Party Config File:",
        "KDSPKelvan3rdPartyControlConfig->KwriteToCacheFile: error writing 3rd Party Config File:"
    };

    return KImageCacheFile::KwriteCacheFile (deviceID, "_3rdParty.dat", messages, [this] (juce::OutputStream& stream) {
        return stream.write (buffer.get(), bufferSize);
    });
}

// Writes the fields common to both families and leaves the address to the callback, which runs
// before this method returns. The callers' lambdas can therefore capture their arguments by
// reference. A full table is logged and left unchanged.
bool KDSPKelvan3rdPartyControlConfig::kappendRecord (juce::uint32 recordSize, const char* fullMessage, const juce::String& name,
                                                     juce::uint8 flags, juce::uint8 stringType, juce::uint8 decimals,
                                                     juce::uint32 scale, juce::int32 minimum, juce::int32 maximum,
                                                     const std::function<void (juce::uint8*)>& writeAddress)
{
    const auto count = KgetNumOfConfig();
    if (count >= maxEntries)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (fullMessage) + juce::String (maxEntries));
        return false;
    }

    // Records start right behind the count: with a one-byte count and three records present, the
    // next one begins at 1 + 3 × recordSize.
    auto* record = buffer.get() + countSize + recordSize * count;
    KImageBytes::KputTextField (record, kNameSize, name);
    record[kThirdPartyFlags] = flags;
    record[kThirdPartyStringType] = stringType;
    record[kThirdPartyDecimals] = decimals;
    KImageBytes::KputU32 (record + kThirdPartyScale, scale);
    // The cast keeps the bit pattern of negative limits, -100 becoming 0xFFFFFF9C, so a reader has
    // to take the field as signed again.
    KImageBytes::KputU32 (record + kThirdPartyMinimum, (juce::uint32) minimum);
    KImageBytes::KputU32 (record + kThirdPartyMaximum, (juce::uint32) maximum);
    writeAddress (record + kThirdPartyAddress);

    // The count goes up last, once the record is complete.
    ksetCount (count + 1);
    return true;
}

KDSPPembra3rdPartyControlConfig::KDSPPembra3rdPartyControlConfig()
    : KDSPKelvan3rdPartyControlConfig (kMaxEntries, kBufferSize, 2)
{
}

bool KDSPPembra3rdPartyControlConfig::KwritePembraNextConfigValue (const juce::String& name, juce::uint8 flags,
                                                                   juce::uint8 stringType, juce::uint8 decimals,
                                                                   juce::uint32 scale, juce::int32 minimum,
                                                                   juce::int32 maximum, const juce::String& target)
{
    // The address is the target text, put into a field of kTargetSize bytes.
    return kappendRecord (kRecordSize,
                          "KDSPPembra3rdPartyControlConfig->KwritePembraNextConfigValue: reached max number of 3rd Party control config :",
                          name, flags, stringType, decimals, scale, minimum, maximum,
                          [&target] (juce::uint8* address) { KImageBytes::KputTextField (address, kTargetSize, target); });
}

KDSPCalvoria3rdPartyControlConfig::KDSPCalvoria3rdPartyControlConfig()
    : KDSPKelvan3rdPartyControlConfig (kMaxEntries, kBufferSize, 1)
{
}

bool KDSPCalvoria3rdPartyControlConfig::KwriteCalvoriaNextConfigValue (const juce::String& name, juce::uint8 flags,
                                                                       juce::uint8 stringType, juce::uint8 decimals,
                                                                       juce::uint32 scale, juce::int32 minimum,
                                                                       juce::int32 maximum, juce::uint32 moduleID,
                                                                       juce::uint32 channel, juce::uint32 aux,
                                                                       juce::uint32 parameter)
{
    return kappendRecord (kRecordSize,
                          "KDSPCalvoria3rdPartyControlConfig->KwriteCalvoriaNextConfigValue: reached max number of 3rd Party control config :",
                          name, flags, stringType, decimals, scale, minimum, maximum, [&] (juce::uint8* address) {
                              // The four numbers fill bytes 48 to 63 of the record, each as a u32:
                              // module ID at 48, channel at 52, aux at 56 and parameter at 60.
                              KImageBytes::KputU32 (address, moduleID);
                              KImageBytes::KputU32 (address + 4, channel);
                              KImageBytes::KputU32 (address + 8, aux);
                              KImageBytes::KputU32 (address + 12, parameter);
                          });
}
