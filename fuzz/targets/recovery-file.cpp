// A recovery file the user picked: the input is read as a four-part recovery (type 3, kind 4),
// as the same file for the Hollin recovery (kind 5) and as another type, and each load is
// prepared both ways. The first input byte chooses whether the fixed 32 MiB part is put in
// after the stated part 1, so that the parts behind it are reached. Lengths in the file must
// never ask for more memory than the file holds: the limit set below allows only the input
// and that fixed part.

#include "KFuzzerFlags.h"
#include "discovery/KFirmwareFileBootID.h"
#include "discovery/KPembraRecoveryFirmware.h"
#include "foundation/KHashes.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KZipArchives.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr juce::uint32 kFlashSize = KPembraRecoveryFirmware::kFlashImageSize;

void kexpect (bool condition)
{
    if (! condition)
        std::abort();
}

// The application data folder of the preparations and the input file, removed at exit.
struct KRecoveryWorkFolder
{
    KRecoveryWorkFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("recovery-fuzz", {});
        folder.createDirectory();
        KUtility::KgetSystemSettings().appDataFolder = folder.getFullPathName();
    }

    ~KRecoveryWorkFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

KRecoveryWorkFolder& kworkFolder()
{
    static KRecoveryWorkFolder work;
    return work;
}

juce::uint32 kbigEndian (const std::uint8_t* bytes)
{
    return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8) | bytes[3];
}

// Writes the file; with the flash image it goes in after part 1 as far as the input has it,
// as a hole in the file (zeros that cost no writing).
juce::int64 kwriteRecoveryInput (const juce::File& file, const std::uint8_t* data, std::size_t size, bool withFlash)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    kexpect (out.openedOk());

    std::size_t split = size;
    if (withFlash && size >= 10)
        split = 10 + std::min<std::size_t> (kbigEndian (data + 6), size - 10);

    kexpect (out.write (data, split));
    if (withFlash)
        kexpect (out.setPosition ((juce::int64) split + kFlashSize) && out.truncate().wasOk());
    kexpect (out.write (data + split, size - split));
    out.flush();
    kexpect (out.getStatus().wasOk());
    kexpect (file.getSize() == (juce::int64) size + (withFlash ? kFlashSize : 0));
    return file.getSize();
}

void kcheckParts (const KPembraRecoveryFirmware& firmware, juce::int64 fileLength)
{
    juce::int64 total = 0;
    for (int number = 1; number <= 4; ++number)
    {
        const auto& part = firmware.KgetPart (number);
        kexpect ((part.size == 0) == (part.data == nullptr));
        total += part.size;
    }
    kexpect (total <= fileLength);
}

void kprepareBothWays (KPembraRecoveryFirmware& firmware)
{
    const auto part3 = firmware.KgetPart (3).size;
    const auto part4 = firmware.KgetPart (4).size;

    if (firmware.KpreparePembraNetworkRecoveryBuffer())
    {
        // The archive holds the network image: its size field, its CRC and its two parts.
        juce::MemoryBlock image;
        kexpect (KUtility::KunzipFirstEntryFromMemory (firmware.KgetImageData(), firmware.KgetImageSize(), image));
        kexpect (image.getSize() == (size_t) part3 + part4 + 16);
        const auto* bytes = static_cast<const std::uint8_t*> (image.getData());
        kexpect (kbigEndian (bytes) == ~KUtility::KcalculateCRC32 (bytes + 4, (int) image.getSize() - 4));
        kexpect (kbigEndian (bytes + 4) == part3 + part4 + 8);
    }
    else
    {
        kexpect (firmware.KgetImageSize() == 0);
    }

    const auto part1 = firmware.KgetPart (1).size;
    firmware.KreplaceFennaFirmwareInfo (0x6120);
    if (firmware.KprepareHollinNetworkRecoveryBuffer())
        kexpect (firmware.KgetImageSize() == part1 && firmware.KgetPart (1).size == 0);
    kexpect (! firmware.KprepareHollinNetworkRecoveryBuffer());
}
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    // One allocation may take the fixed part and about a megabyte of input, never what a
    // length in the file claims.
    kappendFuzzerFlag (argc, argv, "-malloc_limit_mb=33");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;

    const bool withFlash = (data[0] & 0x01) != 0;
    const auto file = kworkFolder().folder.getChildFile ("input.bin");
    const auto fileLength = kwriteRecoveryInput (file, data + 1, size - 1, withFlash);

    // The single-part reads of a file with the flash image only copy it: left out, they
    // would only slow the search.
    struct Load { int type; int kind; };
    for (const auto load : { Load { 3, 4 }, Load { 3, 5 }, Load { 12, 4 } })
    {
        if (withFlash && ! (load.type == 3 && load.kind == 4))
            continue;

        KPembraRecoveryFirmware::Ptr firmware (new KPembraRecoveryFirmware (load.type));
        if (! firmware->KloadRecoveryFile (load.kind, file))
            continue;

        kcheckParts (*firmware, fileLength);
        if (load.type == 3 && load.kind == 4)
            kexpect (firmware->KgetPart (2).size == kFlashSize);
        else
            kexpect (firmware->KgetPart (1).size == fileLength - 6);

        kprepareBothWays (*firmware);
    }

    // Reading the boot ID takes the whole file at once; the flash-sized files leave it out.
    if (! withFlash)
    {
        const auto bootID = KUtility::KreadFirmwareFileBootID (file.getFullPathName());
        kexpect (bootID == 0 || (size >= 7 && bootID == ((data[5] << 8) | data[6])));
    }
    return 0;
}
