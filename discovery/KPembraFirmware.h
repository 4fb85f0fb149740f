#pragma once

#include "discovery/KKelvanFirmware.h"

/** The firmware image of the Pembra processors and their wall-panel relatives.

    A single firmware file is a zip archive whose first entry is a Pembra image: the CRC-32 of
    bytes 4 to the end (big-endian), the length (total minus 8, big-endian), the boot ID (high,
    low) and the payload. A firmware package is a zip archive holding, per boot ID, a CPU entry
    (itself such an archive), a main-board entry and a front-panel entry, each named prefix +
    version + extension. The image buffer holds what the proxy sends: the firmware file, or the
    package's CPU entry; the component images hold the package's other entries or a file loaded
    raw. The upgrade type (0 main-board image, 1 CPU package, 2 both, 3 front-panel or I/O-card
    image, 7 all I/O cards) travels with it to the device. */
class KPembraFirmware : public KKelvanFirmware
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KPembraFirmware>;

    /** An unpacked image needs its 8-byte header and both boot-ID bytes. */
    static constexpr juce::uint32 kMinimumImageSize = 10;

    KPembraFirmware();
    ~KPembraFirmware() override = default;

    /** Reads, unpacks and checks a single firmware file: false for a missing file (message
        450), an unreadable file or one that is no archive, or an image shorter than 10 bytes
        (no message), a wrong CRC-32 ("Invalid CRC32 checksum") or a length field that does not
        fit the image ("Detected invalid Pembra DSP fimware file!"). On success the boot ID is
        the image's bytes 8 and 9 and the kind is set. */
    bool KloadFirmwareFile (int kind, const juce::File& file, juce::String& errorText) override;

    /** True when the image's boot ID is accepted for the expected one: 0x5020 and 0x5021 take
        each other, so do 0x3022 and 0x6024, and 0x6120 to 0x6124 take any of that range; any
        other boot ID only itself. Otherwise message 213 naming the expected boot ID and the
        image's two bytes. The sub-code is not read. */
    bool KvalidateFirmwareType (juce::uint16 expectedBootID, juce::uint8 unusedSubCode, juce::String& errorText) override;

    /** Reads the file unchanged into the image buffer and sets the upgrade type; false for a
        missing file (message 450) or one that cannot be read whole or is empty ("Cannot read
        fimware file!"). The kind and the unpacked image are left as they were. */
    bool KloadRawFirmwareFile (int unusedKind, const juce::File& file, int upgradeType, juce::String& errorText);

    /** Reads the file unchanged into the main-board image (upgrade type 0) or the I/O-card
        image (any other type) and sets the upgrade type; false for a missing, empty or
        unreadable file. No message. */
    bool KloadIOCardFile (int upgradeType, const juce::File& file);

    /** Finds the CPU, main-board and front-panel versions of the boot ID's entries in the
        package: for each entry in archive order, the first of the boot ID's prefixes not yet
        matched that starts the entry's name takes the rest of the name up to its extension.
        False for a missing file (message 450), a boot ID without a package (message 453 and the
        boot ID as "0x%04x") or a prefix that matched no entry (message 451, 452 or 475, for the
        first of CPU, main board, front panel). */
    bool KreadPackageVersions (juce::uint16 bootID, const juce::File& packageFile, juce::String& errorText);

    /** Loads the entries named from the versions read by KreadPackageVersions: the CPU entry
        into the image buffer (its unpacked image checked as KloadFirmwareFile checks it), the
        main-board and front-panel entries where the boot ID has them. Sets the upgrade type
        first. False, without a message, when the file, an entry or a check fails. */
    bool KloadFirmwarePackage (juce::uint16 bootID, int kind, int upgradeType, const juce::File& packageFile);

    /** True when the device's main version base is at least the minimum of its boot ID: "6.0"
        for 0x5020, "4.1" for 0x5021; false for every other boot ID. */
    static bool KmeetsMinimumVersion (juce::uint16 bootID, const juce::String& version);

    /** True when the version is at least "4.1.0", the first that takes packages. */
    static bool KmeetsPackageMinimumVersion (const juce::String& version);

    /** The boot ID of the loaded image (bytes 8 and 9); 0 before a load. */
    juce::uint16 KgetBootID() const noexcept { return (juce::uint16) ((bootIDHigh << 8) | bootIDLow); }
    juce::uint8 KgetBootIDHigh() const noexcept { return bootIDHigh; }
    juce::uint8 KgetBootIDLow() const noexcept { return bootIDLow; }

    int KgetUpgradeType() const noexcept { return upgradeType; }

    const juce::String& KgetCPUVersion() const noexcept { return cpuVersion; }
    const juce::String& KgetMainBoardVersion() const noexcept { return mainBoardVersion; }
    const juce::String& KgetFrontPanelVersion() const noexcept { return frontPanelVersion; }

    /** The first entry of the last archive loaded, as unpacked. */
    const juce::MemoryBlock& KgetUnpackedImage() const noexcept { return unpackedImage; }

    const KFirmwareBlock& KgetMainBoardImage() const noexcept { return mainBoardImage; }
    const KFirmwareBlock& KgetIOCardImage() const noexcept { return ioCardImage; }
    const KFirmwareBlock& KgetFrontPanelImage() const noexcept { return frontPanelImage; }

private:
    juce::uint8 bootIDHigh = 0;
    juce::uint8 bootIDLow = 0;
    juce::MemoryBlock unpackedImage;
    int upgradeType = 1;
    juce::String cpuVersion, mainBoardVersion, frontPanelVersion;
    KFirmwareBlock mainBoardImage, ioCardImage, frontPanelImage;

    /** Unpacks the archive's first entry into the unpacked image and checks it; the text of a
        failed check goes to errorText when one is given. */
    bool kunpackAndCheckImage (const void* archive, juce::uint32 archiveSize, juce::String* errorText);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraFirmware)
};
