#include "discovery/KPembraRecoveryFirmware.h"

#include "foundation/KAppFolders.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"
#include "foundation/KRegularFile.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KZipArchives.h"

#include <cstring>

namespace
{
    constexpr juce::int64 kRecoveryHeaderSize = 6;      // CRC-32, boot ID high and low
    constexpr juce::int64 kRecoveryLengthFieldSize = 4;

    // Part sizes are 32-bit and read in one go; no recovery file comes near this.
    constexpr juce::int64 kMaxRecoveryFileLength = 0x7fffffff;

    constexpr juce::uint32 kNetworkImageHeaderSize = 8; // CRC-32, then the size of the rest

    bool readRecoveryLength (juce::InputStream& in, juce::uint32& value)
    {
        juce::uint8 bytes[4];
        if (in.read (bytes, 4) != 4)
            return false;
        value = juce::ByteOrder::bigEndianInt (bytes);
        return true;
    }

    // The caller has checked that the stream still holds the bytes, so the allocation is
    // never larger than the file.
    bool readRecoveryPart (juce::InputStream& in, juce::uint32 size, KFirmwareBlock& part)
    {
        part.Kclear();
        if (size == 0)
            return true;

        // Not cleared first: every byte is read over at once, and part 2 alone is 32 MiB.
        std::unique_ptr<juce::uint8[]> data (new juce::uint8[size]);
        if (in.read (data.get(), (int) size) != (int) size)
            return false;

        part.data = std::move (data);
        part.size = size;
        return true;
    }

    void writeRecoveryBigEndian32 (juce::uint8* target, juce::uint32 value)
    {
        target[0] = (juce::uint8) (value >> 24);
        target[1] = (juce::uint8) (value >> 16);
        target[2] = (juce::uint8) (value >> 8);
        target[3] = (juce::uint8) value;
    }
}

KPembraRecoveryFirmware::KPembraRecoveryFirmware (int type) : recoveryType (type)
{
    KsetFirmwareKind (kPembraFirmwareKind);
}

const KFirmwareBlock& KPembraRecoveryFirmware::KgetPart (int number) const noexcept
{
    static const KFirmwareBlock none;
    return number >= 1 && number <= 4 ? parts[number - 1] : none;
}

bool KPembraRecoveryFirmware::KloadRecoveryFile (int kind, const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    // A pipe or a device the user picked is refused without waiting on it.
    const auto in = std::make_unique<KRegularFileInputStream> (file);
    if (! in->KopenedOk())
        return false;

    const auto fileLength = in->getTotalLength();
    if (fileLength < kRecoveryHeaderSize || fileLength > kMaxRecoveryFileLength)
        return false;

    juce::uint8 header[kRecoveryHeaderSize];
    if (in->read (header, (int) kRecoveryHeaderSize) != (int) kRecoveryHeaderSize)
        return false;

    bootIDHigh = header[4];
    bootIDLow = header[5];

    if (kind == kFourPartLoadKind && recoveryType == kFourPartRecoveryType)
        return kloadFourPartLayout (*in, fileLength);

    return readRecoveryPart (*in, (juce::uint32) (fileLength - kRecoveryHeaderSize), parts[0]);
}

bool KPembraRecoveryFirmware::kloadFourPartLayout (juce::InputStream& in, juce::int64 fileLength)
{
    for (auto& part : parts)
        part.Kclear();

    juce::uint32 length1 = 0;
    if (! readRecoveryLength (in, length1))
        return false;

    // Every stated length is weighed against the bytes left, in 64 bits, before its part is
    // allocated: a crafted length must not ask for more memory than the file has.
    auto remaining = fileLength - kRecoveryHeaderSize - kRecoveryLengthFieldSize;
    if ((juce::int64) length1 + kFlashImageSize + kRecoveryLengthFieldSize > remaining)
        return false;

    juce::uint32 length2 = 0;
    if (! readRecoveryPart (in, length1, parts[0]) || ! readRecoveryPart (in, kFlashImageSize, parts[1])
        || ! readRecoveryLength (in, length2))
        return false;

    remaining -= (juce::int64) length1 + kFlashImageSize + kRecoveryLengthFieldSize;

    // A part cut short by the end of the file would go to the device half filled.
    if (length2 > remaining || ! readRecoveryPart (in, length2, parts[2]))
        return false;

    remaining -= length2;
    if (remaining < kRecoveryLengthFieldSize)
        return true; // no part 4: the preparation refuses the file then

    juce::uint32 length3 = 0;
    if (! readRecoveryLength (in, length3))
        return false;

    remaining -= kRecoveryLengthFieldSize;
    return length3 <= remaining && readRecoveryPart (in, length3, parts[3]);
}

bool KPembraRecoveryFirmware::KpreparePembraNetworkRecoveryBuffer()
{
    const auto& part3 = parts[2];
    const auto& part4 = parts[3];

    if (part3.data == nullptr || part3.size == 0 || part4.data == nullptr || part4.size == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraRecoveryFirmware::KpreparePembraNetworkRecoveryBuffer: Invalid data buffer");
        return false;
    }

    // From here on a failure leaves no image behind that could still be sent.
    KsetImage ({});

    const auto imageFile = KUtility::KgetAppDataFile (kRecoveryImageFileName);
    const auto archiveFile = KUtility::KgetAppDataFile (kRecoveryArchiveFileName);
    if (imageFile == juce::File() || archiveFile == juce::File())
        return false;

    // Both parts come from one file of less than 2 GiB, so the sum stays within 32 bits.
    const auto imageSize = (juce::uint32) (kNetworkImageHeaderSize + 4 + part3.size + 4 + part4.size);
    auto image = std::make_unique<juce::uint8[]> (imageSize);
    auto* p = image.get();

    writeRecoveryBigEndian32 (p + 4, imageSize - kNetworkImageHeaderSize);
    p += kNetworkImageHeaderSize;
    writeRecoveryBigEndian32 (p, part3.size);
    std::memcpy (p + 4, part3.data.get(), part3.size);
    p += 4 + part3.size;
    writeRecoveryBigEndian32 (p, part4.size);
    std::memcpy (p + 4, part4.data.get(), part4.size);

    writeRecoveryBigEndian32 (image.get(), ~KUtility::KcalculateCRC32 (image.get() + 4, (int) imageSize - 4));

    // Files of an earlier recovery must not stand in for this one's.
    for (const auto& file : { imageFile, archiveFile })
        if (file.existsAsFile())
            file.deleteFile();

    // An image file cut short by the disk would be packed and sent as it is.
    if (! KUtility::KwriteBufferToFile (image.get(), imageSize, imageFile.getParentDirectory().getFullPathName(),
                                        kRecoveryImageFileName))
        return false;

    if (! KUtility::KzipSingleFile (archiveFile.getFullPathName(), imageFile) || ! archiveFile.existsAsFile())
        return false;

    KFirmwareBlock archive;
    if (! KreadWholeFile (archiveFile, archive))
        return false;

    KsetImage (std::move (archive));
    return true;
}

bool KPembraRecoveryFirmware::KprepareHollinNetworkRecoveryBuffer()
{
    auto& part1 = parts[0];
    if (part1.data == nullptr || part1.size == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraRecoveryFirmware::KprepareHollinNetworkRecoveryBuffer: Invalid data buffer");
        return false;
    }

    KsetImage (std::move (part1));
    part1.Kclear();
    return true;
}

bool KPembraRecoveryFirmware::KreplaceFennaFirmwareInfo (juce::uint16 modelCode)
{
    // Both bytes must lie inside part 1, not only the first.
    auto& part1 = parts[0];
    if (part1.data == nullptr || part1.size < kModelCodeOffset + 2)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraRecoveryFirmware::KreplaceFennaFirmwareInfo: Invalid data buffer : "
                                          "BootID segment not exists");
        return false;
    }

    part1.data[kModelCodeOffset] = (juce::uint8) (modelCode & 0xff);
    part1.data[kModelCodeOffset + 1] = (juce::uint8) (modelCode >> 8);
    return true;
}
