/*
 * Builds a fixed-size byte image as a run of equal records and exchanges it with the device's
 * cache file. The setters write into the record at the write position, and KnextRecord then steps
 * past it and counts it as used. Buffer, hash and cache file cover the used length rounded up to
 * whole transfer units, so the bytes behind the last record matter too.
 */
#include "compiler/images/KCalvoriaMiniPanelConfig.h"

#include "compiler/images/KImageBytes.h"
#include "compiler/images/KImageCacheFile.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"

namespace
{
    constexpr const char* kMiniPanelCacheSuffix = "_MiniPanel.dat";

    // Byte offsets inside a record.
    constexpr juce::uint32 kMiniPanelModuleID = 8;
    constexpr juce::uint32 kMiniPanelModuleType = 10;
    constexpr juce::uint32 kMiniPanelName = 11;
    constexpr juce::uint32 kMiniPanelChannel = 19;
    constexpr juce::uint32 kMiniPanelValues = 22;
    constexpr juce::uint32 kMiniPanelOption1 = 38;
    // The highest offset written in a record, so kRecordSize has to be at least 40.
    constexpr juce::uint32 kMiniPanelOption2 = 39;
}

KCalvoriaMiniPanelConfig::KCalvoriaMiniPanelConfig()
{
    image.fill (KImageBytes::kFill);
}

KCalvoriaMiniPanelConfig::~KCalvoriaMiniPanelConfig() = default;

// Sets the lengths alone and leaves the bytes as they are. A size of exactly kImageSize is
// accepted; a larger one changes nothing.
bool KCalvoriaMiniPanelConfig::KsetImageSize (juce::uint32 size)
{
    if (size > kImageSize)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaMiniPanelConfig->KsetImageSize: image size too large :" + juce::String (size));
        return false;
    }

    writePosition = size;
    usedLength = size;
    return true;
}

// Rounds up by integer division: with a unit of 1024, 0 stays 0, 40 gives 1024, 1024 stays 1024
// and 1025 gives 2048.
juce::uint32 KCalvoriaMiniPanelConfig::kgetRoundedLength() const noexcept
{
    // 15360 is a multiple of 1024, so the rounded length never leaves the image.
    return (usedLength + kTransferUnit - 1) / kTransferUnit * kTransferUnit;
}

const juce::uint8* KCalvoriaMiniPanelConfig::KgetImageBuffer (juce::uint32& size) const
{
    size = kgetRoundedLength();
    return image.data();
}

juce::String KCalvoriaMiniPanelConfig::KgenerateHash()
{
    hash = KUtility::KgetMD5Text (image.data(), kgetRoundedLength());
    return hash;
}

bool KCalvoriaMiniPanelConfig::KwriteToCacheFile()
{
    constexpr KImageCacheFile::KMessages messages {
        "KCalvoriaMiniPanelConfig->KwriteToCacheFile: Cannot read, device ID 0",
        "KCalvoriaMiniPanelConfig->KwriteToCacheFile: error removing old mini panel File:",
        "KCalvoriaMiniPanelConfig->KwriteToCacheFile: error writing mini panel File:"
    };

    // Whole transfer units are written, padding included, so loading the file back gives the same
    // rounded length and hash. An empty image counts as written without touching the stream.
    return KImageCacheFile::KwriteCacheFile (deviceID, kMiniPanelCacheSuffix, messages, [this] (juce::OutputStream& stream) {
        const auto length = kgetRoundedLength();
        return length == 0 || stream.write (image.data(), length);
    });
}

bool KCalvoriaMiniPanelConfig::KloadFromCacheFile()
{
    constexpr KImageCacheFile::KMessages messages {
        "KCalvoriaMiniPanelConfig->KloadFromCacheFile: Cannot load, device ID 0",
        "KCalvoriaMiniPanelConfig->KloadFromCacheFile: File Not Found"
    };

    auto stream = KImageCacheFile::KopenCacheFile (deviceID, kMiniPanelCacheSuffix, messages);
    if (stream == nullptr)
        return false;

    const auto length = stream->getTotalLength();
    if (length > (juce::int64) kImageSize)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaMiniPanelConfig->KloadFromCacheFile: cache file size too large");
        usedLength = 0;
        return false;
    }

    // The bytes past the file's end take part in the rounded hash and upload: they must not
    // keep an earlier image.
    image.fill (KImageBytes::kFill);
    // A stream of unknown length reports a negative value, which the cast to size_t would turn
    // into a huge count; the test before it stops that.
    if (length < 0 || ! KImageCacheFile::KreadExactly (*stream, image.data(), (size_t) length))
    {
        usedLength = 0;
        return false;
    }

    // Both lengths, as KsetImageSize sets them: records appended later must start where the
    // loaded ones end, or the used length could outgrow the image.
    writePosition = usedLength = (juce::uint32) length;
    return true;
}

// Null when no whole record fits any more; the setters test for it and return false without
// writing.
juce::uint8* KCalvoriaMiniPanelConfig::krecord() noexcept
{
    return KisFull() ? nullptr : image.data() + writePosition;
}

// A record that ends exactly at the image's end still fits, while a remainder shorter than a
// record counts as full.
bool KCalvoriaMiniPanelConfig::KisFull() const noexcept
{
    return writePosition + kRecordSize > kImageSize;
}

// Belongs before the setters of a record, as it wipes the fields already set there.
bool KCalvoriaMiniPanelConfig::KclearRecord()
{
    auto* record = krecord();
    if (record != nullptr)
        KImageBytes::Kfill (record, kRecordSize);
    return record != nullptr;
}

bool KCalvoriaMiniPanelConfig::KsetRecordDeviceID (juce::uint64 id)
{
    auto* record = krecord();
    if (record != nullptr)
        KImageBytes::KputU64 (record, id);
    return record != nullptr;
}

bool KCalvoriaMiniPanelConfig::KsetRecordModule (juce::uint16 moduleID, juce::uint8 moduleType, const juce::String& definitionName)
{
    auto* record = krecord();
    if (record == nullptr)
        return false;

    KImageBytes::KputU16 (record + kMiniPanelModuleID, moduleID);
    record[kMiniPanelModuleType] = moduleType;
    KImageBytes::KputWholeCharactersField (record + kMiniPanelName, 8, definitionName);
    return true;
}

bool KCalvoriaMiniPanelConfig::KsetRecordAddress (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterNumber)
{
    auto* record = krecord();
    if (record == nullptr)
        return false;

    record[kMiniPanelChannel] = channel;
    record[kMiniPanelChannel + 1] = aux;
    record[kMiniPanelChannel + 2] = parameterNumber;
    return true;
}

bool KCalvoriaMiniPanelConfig::KsetRecordValues (juce::int32 first, juce::int32 second, juce::int32 third, juce::uint32 fourth)
{
    auto* record = krecord();
    if (record == nullptr)
        return false;

    // The casts keep the bit pattern, so -1 is stored as 0xFFFFFFFF.
    KImageBytes::KputU32 (record + kMiniPanelValues, (juce::uint32) first);
    KImageBytes::KputU32 (record + kMiniPanelValues + 4, (juce::uint32) second);
    KImageBytes::KputU32 (record + kMiniPanelValues + 8, (juce::uint32) third);
    KImageBytes::KputU32 (record + kMiniPanelValues + 12, fourth);
    return true;
}

bool KCalvoriaMiniPanelConfig::KsetRecordOption1 (juce::uint8 option)
{
    auto* record = krecord();
    if (record != nullptr)
        record[kMiniPanelOption1] = option;
    return record != nullptr;
}

bool KCalvoriaMiniPanelConfig::KsetRecordOption2 (juce::uint8 option)
{
    auto* record = krecord();
    if (record != nullptr)
        record[kMiniPanelOption2] = option;
    return record != nullptr;
}

// Until this call the current record is not in the used length, and further setter calls overwrite
// it.
bool KCalvoriaMiniPanelConfig::KnextRecord()
{
    if (KisFull())
        return false;

    writePosition += kRecordSize;
    usedLength += kRecordSize;
    return true;
}

// The refill is needed because rounding can bring bytes behind the new records into the hash and
// the cache file, where old records would still show.
void KCalvoriaMiniPanelConfig::KresetRecords()
{
    writePosition = 0;
    usedLength = 0;
    image.fill (KImageBytes::kFill);
}

// Snaps down towards the lower bound, not to the nearest step: with bounds 0 and 25 and step 10,
// 19 gives 10 and 24 gives 20. The bounds come back as they are, so 25 stays 25 although it is off
// the grid, and a value outside them is not clamped.
juce::int32 KCalvoriaMiniPanelConfig::KsnapValueToStep (juce::int32 value, juce::int32 upperBound, juce::int32 lowerBound, juce::int32 step)
{
    // A step of 0 or less has no grid (and would divide by zero); the distance is taken in
    // 64 bits, as it can exceed the 32-bit range.
    if (step <= 0 || step >= kNoStep || value <= lowerBound || value >= upperBound)
        return value;

    const auto offset = ((juce::int64) value - lowerBound) % step;
    // The result lies between the lower bound and the value, so the narrowing cast loses nothing.
    return (juce::int32) (value - offset);
}
