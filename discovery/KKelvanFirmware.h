#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** An owned block of bytes with its size: one image or one part of a firmware file. */
struct KFirmwareBlock
{
    std::unique_ptr<juce::uint8[]> data;
    juce::uint32 size = 0;

    /** Frees the bytes; the block is empty afterwards. */
    void Kclear() noexcept
    {
        data.reset();
        size = 0;
    }
};

/** A firmware image read from a file that the user picked, checked against the device it is
    meant for and then handed to the device's proxy, which uploads the image buffer.

    The base reads a whole file and checks its six-character text trailer (four hexadecimal
    digits of the boot ID, then two of the sub-code). Reference-counted: the discovered device
    holds it while it tests the image and the proxy while it uploads it; the image is not
    changed after that hand-over. Loads run on the caller's thread and touch only this object.
    Failures answer false, with a localised message in the error text where a user must be
    told; a successful operation leaves the error text as it was. */
class KKelvanFirmware : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KKelvanFirmware>;

    /** The firmware kind of the Pembra images and recovery files. */
    static constexpr int kPembraFirmwareKind = 4;

    /** Length of the text trailer: four boot-ID digits, then two sub-code digits. */
    static constexpr juce::uint32 kTrailerLength = 6;

    KKelvanFirmware() = default;
    ~KKelvanFirmware() override = default;

    /** Reads the whole file into the image buffer and sets the firmware kind (1 Calvoria,
        3 Tapview panel, 4 Pembra). A missing file gives message 450 with the full path; an
        empty file logs its name and gives message 211; a file that cannot be read whole gives
        false without a message. A failed load keeps the image read before. */
    virtual bool KloadFirmwareFile (int kind, const juce::File& file, juce::String& errorText);

    /** True when the trailer's sub-code and then its boot ID are the expected ones; otherwise
        message 213 naming the expected and the found value. An image too short to hold the
        trailer gives message 211. */
    virtual bool KvalidateFirmwareType (juce::uint16 expectedBootID, juce::uint8 expectedSubCode,
                                        juce::String& errorText);

    /** Rewrites the trailer's four boot-ID characters as "%4x" (lower case, blank-padded on
        the left); an image shorter than the trailer is left as it is. */
    void KsetBootID (juce::uint16 bootID);

    /** The serial-port description that the boot-console loaders read. */
    void KsetFirmwareName (const juce::String& name) { firmwareName = name; }
    const juce::String& KgetFirmwareName() const noexcept { return firmwareName; }

    int KgetFirmwareKind() const noexcept { return firmwareKind; }

    /** The bytes the proxy uploads; null and 0 before a load. */
    const juce::uint8* KgetImageData() const noexcept { return image.data.get(); }
    juce::uint32 KgetImageSize() const noexcept { return image.size; }

protected:
    void KsetFirmwareKind (int kind) noexcept { firmwareKind = kind; }

    /** Takes over the block as the image buffer, freeing the one held before. */
    void KsetImage (KFirmwareBlock&& block) noexcept { image = std::move (block); }

    /** Gives message 450 "File not found : " and the full path when the file is no existing
        file (an empty path included). */
    static bool KcheckFileExists (const juce::File& file, juce::String& errorText);

    /** Reads the whole file into the block; false, with the block empty, for a file that is
        missing, empty, of 2 GiB or more or cannot be read whole. */
    static bool KreadWholeFile (const juce::File& file, KFirmwareBlock& block);

private:
    int firmwareKind = 0;
    KFirmwareBlock image;
    juce::String firmwareName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KKelvanFirmware)
};
