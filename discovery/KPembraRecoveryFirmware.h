#pragma once

#include "discovery/KKelvanFirmware.h"

/** A recovery firmware file of a Pembra device, read into its parts, and the network
    recovery image prepared from it.

    Every file starts with the CRC-32 of the rest (checked beforehand by
    KUtility::KreadFirmwareFileBootID, skipped here) and the boot ID (high, low). Recovery
    type 3 loaded with kind 4 is the four-part layout, lengths big-endian: L1, part 1 (the
    boot console's loader), part 2 (the 32 MiB flash image), L2, part 3, L3, part 4 (parts 3
    and 4 make the network recovery image). Any other type or kind: part 1 is the whole rest.

    The recovery types: 1 Calvoria diagnostic firmware, 2 main board, 3 CPU board, 4 I/O
    board, 5 front panel, 6 recovery boot, 7 quick-test and 8 full-test diagnostic boot,
    9 Fenna panel, 10 Mirt BT, 11 Mirt USB, 12 Mirt XLR, 13 Relva amplifier. */
class KPembraRecoveryFirmware : public KKelvanFirmware
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KPembraRecoveryFirmware>;

    /** The recovery type of the four-part layout, and the load kind that reads it. */
    static constexpr int kFourPartRecoveryType = 3;
    static constexpr int kFourPartLoadKind = 4;

    /** Part 2 always has this size. */
    static constexpr juce::uint32 kFlashImageSize = 0x2000000;

    /** Offset in part 1 of the model code that the Jov boot-console loads stamp. */
    static constexpr juce::uint32 kModelCodeOffset = 0x42000;

    /** Names of the network recovery image and its archive in the application data folder. */
    static constexpr const char* kRecoveryImageFileName = "recovery.zfw";
    static constexpr const char* kRecoveryArchiveFileName = "recovery.zip";

    explicit KPembraRecoveryFirmware (int recoveryType);
    ~KPembraRecoveryFirmware() override = default;

    /** Reads the file into the parts and the boot ID bytes; callers pass kind 4 (the Pembra
        recoveries) or 5 (the Hollin recovery). Every length is checked against the file before
        anything is allocated. False, with no message, for a missing or unreadable file, one
        shorter than its 6-byte header or of 2 GiB or more, and in the four-part layout for a
        file that cannot hold part 1, part 2 and L2, or whose part 3 or part 4 runs past its
        end. A file ending after part 3 loads without part 4; L2 = 0 loads an empty part 3. */
    bool KloadRecoveryFile (int kind, const juce::File& file);

    /** Builds the network recovery image from parts 3 and 4 (CRC-32 of bytes 4 to the end,
        L2 + L3 + 8, L2, part 3, L3, part 4; big-endian), writes it as "recovery.zfw" into the
        application data folder, packs that into "recovery.zip" and makes the archive's bytes
        the image buffer. False when part 3 or part 4 is empty (logged), or when the folder is
        not set, the image file cannot be written whole, or packing or reading the archive
        fails; the image size is then 0. The two files stay in the folder. */
    bool KpreparePembraNetworkRecoveryBuffer();

    /** Moves part 1 into the image buffer (part 1 is empty afterwards). False, logged, when
        part 1 is empty, so a second call fails. */
    bool KprepareHollinNetworkRecoveryBuffer();

    /** Writes the model code little-endian at offset 0x42000 of part 1, which the Jov devices'
        loader reads there. False, logged, when part 1 does not hold both bytes. */
    bool KreplaceFennaFirmwareInfo (juce::uint16 modelCode);

    int KgetRecoveryType() const noexcept { return recoveryType; }

    juce::uint8 KgetBootIDHigh() const noexcept { return bootIDHigh; }
    juce::uint8 KgetBootIDLow() const noexcept { return bootIDLow; }

    /** Part 1 to 4 by number; an empty block for any other number. */
    const KFirmwareBlock& KgetPart (int number) const noexcept;

private:
    int recoveryType;
    KFirmwareBlock parts[4];
    juce::uint8 bootIDHigh = 0;
    juce::uint8 bootIDLow = 0;

    bool kloadFourPartLayout (juce::InputStream& in, juce::int64 fileLength);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraRecoveryFirmware)
};
