/*
 * Loads firmware for Pembra devices from a single file, a raw file, a card file or a multi-part
 * zip package, and checks that it fits the device's boot ID. Single files and the CPU part of a
 * package pass through one check of checksum, length and boot ID, while raw and card files are
 * read as they are. A package takes two calls in order: KreadPackageVersions finds the version of
 * each part from the entry names, then KloadFirmwarePackage rebuilds those names from the stored
 * versions to extract the parts. Both calls need the same boot ID and package file.
 */
#include "discovery/KPembraFirmware.h"

#include "foundation/KHashes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KVersionText.h"
#include "foundation/KZipArchives.h"

namespace
{
    constexpr int kPembraFileNotFoundMessage = 450;
    constexpr int kPembraInvalidTypeMessage = 213;
    constexpr int kPembraNoCPUDataMessage = 451;
    constexpr int kPembraNoMainBoardDataMessage = 452;
    constexpr int kPembraUnsupportedBootIDMessage = 453;
    constexpr int kPembraNoFrontPanelDataMessage = 475;

    // The extensions work in both directions: they mark where a version ends in an entry name, and
    // they are appended again when the entry is extracted.
    constexpr const char* kPembraCPUExtension = ".zip";
    constexpr const char* kPembraMainBoardExtension = ".zfw";
    constexpr const char* kPembraFrontPanelExtension = ".bin";

    constexpr const char* kPembraPackageMinimumVersion = "4.1.0";

    // The entry names of a package, per boot ID; null where the hardware has no such part.
    struct KPackagePrefixes
    {
        juce::uint16 bootID;
        const char* cpu;
        const char* mainBoard;
        const char* frontPanel;
    };

    // Each row needs a CPU prefix, because KloadFirmwarePackage joins it to the version without a
    // null check; the other two may be null. Within a row no prefix may begin another, or an entry
    // could be credited to the wrong part: "mirt_v" does not match "mirt_bt_mainboard_v2.zfw".
    constexpr KPackagePrefixes kPackagePrefixTable[] = {
        { 0x5020, "pembra_unified_v", "pembra_lx_main_v", nullptr },
        { 0x5021, "pembra_unified_v", "pembra_ne3_v", nullptr },
        { 0x6120, "fenna_v", "fenna_mainboard_v", nullptr },
        { 0x6121, "mirt_v", "mirt_bt_mainboard_v", "bm83_v" },
        { 0x6122, "mirt_v", "mirt_usb_mainboard_v", nullptr },
        { 0x6123, "mirt_v", nullptr, nullptr },
        { 0x6124, "relva_v", nullptr, "relva_amp_v" },
    };

    const KPackagePrefixes* packagePrefixesOfBootID (juce::uint16 bootID)
    {
        for (const auto& row : kPackagePrefixTable)
            if (row.bootID == bootID)
                return &row;
        return nullptr;
    }

    // Boot IDs of one hardware generation run each other's firmware.
    struct KBootIDGroup
    {
        juce::uint16 first;
        juce::uint16 last;
    };

    bool isInBootIDGroup (const KBootIDGroup& group, juce::uint16 bootID) { return bootID >= group.first && bootID <= group.last; }

    // The range that holds the expected ID decides alone, so the pair below is reached only by IDs
    // outside both ranges. Expected 0x6121 accepts 0x6124 but not 0x5020, and expected 0x3022
    // accepts 0x6024.
    bool isAcceptedPembraBootID (juce::uint16 expected, juce::uint16 actual)
    {
        if (expected == actual)
            return true;

        static constexpr KBootIDGroup ranges[] = { { 0x5020, 0x5021 }, { 0x6120, 0x6124 } };
        for (const auto& range : ranges)
            if (isInBootIDGroup (range, expected))
                return isInBootIDGroup (range, actual);

        // Two boot IDs of one board that are no neighbours.
        const auto isPair = [] (juce::uint16 id) { return id == 0x3022 || id == 0x6024; };
        return isPair (expected) && isPair (actual);
    }

    // The version is the name after the prefix, cut before the first occurrence of the
    // extension (the whole rest when there is none).
    juce::String packageVersionAfterPrefix (const juce::String& name, const char* prefix, const char* extension)
    {
        const auto rest = name.substring (juce::String (prefix).length());
        const auto cut = rest.indexOf (extension);
        return cut < 0 ? rest : rest.substring (0, cut);
    }

    // The target is replaced only once the entry has been unpacked, so a failed lookup leaves its
    // earlier contents in place. The bytes are copied because the local memory block frees its own
    // buffer on return.
    bool extractPackageEntry (const KFirmwareBlock& archive, const juce::String& entryName, KFirmwareBlock& target)
    {
        juce::MemoryBlock entry;
        if (! KUtility::KunzipEntryFromMemory (archive.data.get(), archive.size, entryName, entry))
            return false;

        target.data = std::make_unique<juce::uint8[]> (entry.getSize());
        target.size = (juce::uint32) entry.getSize();
        std::memcpy (target.data.get(), entry.getData(), entry.getSize());
        return true;
    }
}

KPembraFirmware::KPembraFirmware()
{
    KsetFirmwareKind (kPembraFirmwareKind);
}

// The unpacked image starts with a four-byte checksum, a four-byte length and a two-byte boot ID,
// high byte first. The boot ID members change only after both checks pass. The error text may be
// null, and it stays untouched when unpacking fails or the image is too short.
bool KPembraFirmware::kunpackAndCheckImage (const void* archive, juce::uint32 archiveSize, juce::String* errorText)
{
    // The unpacking only ever enlarges the block, so an earlier image must not lend it its size.
    unpackedImage.reset();
    if (! KUtility::KunzipFirstEntryFromMemory (archive, archiveSize, unpackedImage)
        || unpackedImage.getSize() < kMinimumImageSize)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (unpackedImage.getData());
    const auto size = (juce::uint32) unpackedImage.getSize();

    // The checksum covers everything after its own four bytes, length field included, and is
    // stored as the complement of the calculated value.
    const auto crc = ~KUtility::KcalculateCRC32 (bytes + 4, (int) (size - 4));
    if (juce::ByteOrder::bigEndianInt (bytes) != crc)
    {
        if (errorText != nullptr)
            *errorText = "Invalid CRC32 checksum";
        return false;
    }

    // In 64 bits: a stored length near 2^32 would otherwise wrap onto a small size.
    if ((juce::uint64) juce::ByteOrder::bigEndianInt (bytes + 4) + 8 != size)
    {
        if (errorText != nullptr)
            *errorText = "Detected invalid Pembra DSP fimware file!";
        return false;
    }

    bootIDHigh = bytes[8];
    bootIDLow = bytes[9];
    return true;
}

bool KPembraFirmware::KloadFirmwareFile (int kind, const juce::File& file, juce::String& errorText)
{
    if (! KcheckFileExists (file, errorText))
        return false;

    KFirmwareBlock block;
    if (! KreadWholeFile (file, block))
        return false;

    // The base takes over the archive first and the check reads it from there. The image stays in
    // its packed form; the unpacked copy serves the check.
    KsetImage (std::move (block));

    if (! kunpackAndCheckImage (KgetImageData(), KgetImageSize(), &errorText))
        return false;

    KsetFirmwareKind (kind);
    return true;
}

bool KPembraFirmware::KvalidateFirmwareType (juce::uint16 expectedBootID, juce::uint8, juce::String& errorText)
{
    if (isAcceptedPembraBootID (expectedBootID, KgetBootID()))
        return true;

    errorText = KUtility::KgetLocalizedMessageText (kPembraInvalidTypeMessage)
                + juce::String::toHexString ((int) expectedBootID) + "->"
                + juce::String::formatted ("%2x", (unsigned int) bootIDHigh)
                + juce::String::formatted ("%2x", (unsigned int) bootIDLow);
    return false;
}

// No unpacking or check happens here, so the boot ID and the firmware kind keep the values they
// had before.
bool KPembraFirmware::KloadRawFirmwareFile (int, const juce::File& file, int type, juce::String& errorText)
{
    if (! KcheckFileExists (file, errorText))
        return false;

    KFirmwareBlock block;
    if (! KreadWholeFile (file, block))
    {
        errorText = "Cannot read fimware file!";
        return false;
    }

    KsetImage (std::move (block));
    upgradeType = type;
    return true;
}

bool KPembraFirmware::KloadIOCardFile (int type, const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    upgradeType = type;

    // The processor's proxy sends a main-board upgrade from the main-board image.
    auto& target = type == 0 ? mainBoardImage : ioCardImage;
    return KreadWholeFile (file, target);
}

bool KPembraFirmware::KreadPackageVersions (juce::uint16 bootID, const juce::File& packageFile, juce::String& errorText)
{
    if (! KcheckFileExists (packageFile, errorText))
        return false;

    // Cleared before the boot ID lookup, so an unsupported ID cannot leave versions of an earlier
    // package behind for KloadFirmwarePackage.
    cpuVersion.clear();
    mainBoardVersion.clear();
    frontPanelVersion.clear();

    const auto* prefixes = packagePrefixesOfBootID (bootID);
    if (prefixes == nullptr)
    {
        errorText = KUtility::KgetLocalizedMessageText (kPembraUnsupportedBootIDMessage)
                    + juce::String::formatted ("0x%04x", (unsigned int) bootID);
        return false;
    }

    struct Wanted
    {
        const char* prefix;
        const char* extension;
        // Refers to the member itself, so a match in the loop below stores the version directly.
        juce::String& version;
        int missingMessage;
        bool matched;
    };

    // The order also sets which message is reported when several parts are missing: CPU, then main
    // board, then front panel.
    Wanted wanted[] = {
        { prefixes->cpu, kPembraCPUExtension, cpuVersion, kPembraNoCPUDataMessage, false },
        { prefixes->mainBoard, kPembraMainBoardExtension, mainBoardVersion, kPembraNoMainBoardDataMessage, false },
        { prefixes->frontPanel, kPembraFrontPanelExtension, frontPanelVersion, kPembraNoFrontPanelDataMessage, false },
    };

    for (const auto& name : KUtility::KgetZipEntryNames (packageFile))
    {
        for (auto& part : wanted)
        {
            // The first entry that matches a part wins; later ones with the same prefix are
            // ignored.
            if (part.prefix == nullptr || part.matched || ! name.startsWith (part.prefix))
                continue;

            part.matched = true;
            part.version = packageVersionAfterPrefix (name, part.prefix, part.extension);
            break;
        }
    }

    for (const auto& part : wanted)
    {
        if (part.prefix != nullptr && ! part.matched)
        {
            errorText = KUtility::KgetLocalizedMessageText (part.missingMessage);
            return false;
        }
    }

    return true;
}

bool KPembraFirmware::KloadFirmwarePackage (juce::uint16 bootID, int kind, int type, const juce::File& packageFile)
{
    if (packageFile.getFullPathName().isEmpty() || ! packageFile.existsAsFile())
        return false;

    upgradeType = type;

    const auto* prefixes = packagePrefixesOfBootID (bootID);
    if (prefixes == nullptr)
        return false;

    KFirmwareBlock package;
    if (! KreadWholeFile (packageFile, package))
        return false;

    KFirmwareBlock cpuEntry;
    // With version "6.2" and boot ID 0x6121 this looks for "mirt_v6.2.zip". That entry is itself a
    // zip archive, which the check unpacks a second time.
    if (! extractPackageEntry (package, prefixes->cpu + cpuVersion + kPembraCPUExtension, cpuEntry)
        || ! kunpackAndCheckImage (cpuEntry.data.get(), cpuEntry.size, nullptr))
        return false;

    KsetFirmwareKind (kind);

    // The device takes the CPU part as the archive it came in, not unpacked.
    KsetImage (std::move (cpuEntry));

    if (prefixes->mainBoard != nullptr
        && ! extractPackageEntry (package, prefixes->mainBoard + mainBoardVersion + kPembraMainBoardExtension, mainBoardImage))
        return false;

    // The front panel is the last part, so its result is the result of the whole load. Boot ID
    // 0x6123 has neither extra part and is complete after the CPU image.
    if (prefixes->frontPanel != nullptr)
        return extractPackageEntry (package, prefixes->frontPanel + frontPanelVersion + kPembraFrontPanelExtension, frontPanelImage);

    return true;
}

bool KPembraFirmware::KmeetsMinimumVersion (juce::uint16 bootID, const juce::String& version)
{
    switch (bootID)
    {
        case 0x5020: return KUtility::KcompareVersionText ("6.0", version);
        case 0x5021: return KUtility::KcompareVersionText ("4.1", version);
        default:     return false;
    }
}

bool KPembraFirmware::KmeetsPackageMinimumVersion (const juce::String& version)
{
    return KUtility::KcompareVersionText (kPembraPackageMinimumVersion, version);
}
