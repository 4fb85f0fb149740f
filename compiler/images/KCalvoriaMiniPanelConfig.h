#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The configuration image of a Calvoria mini panel: 15360 bytes, 0xFF where nothing is
    written, holding one 64-byte record per DSP parameter that a control of the panel is
    bound to (device ID, module, address, four values and two option bytes). The controls
    write the records one after another through the record operations; the image goes to the
    device, to the hash and to the cache file "<device ID>_MiniPanel.dat" with its used
    length rounded up to a multiple of 1024.

    Reference counted, shared between the mini device that compiles it and its proxy;
    message thread. */
class KCalvoriaMiniPanelConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KCalvoriaMiniPanelConfig>;

    static constexpr juce::uint32 kImageSize = 15360;
    static constexpr juce::uint32 kRecordSize = 64;
    static constexpr juce::uint32 kTransferUnit = 1024;

    /** A step that means "no step" to KsnapValueToStep. */
    static constexpr juce::int32 kNoStep = 2147483647;

    KCalvoriaMiniPanelConfig();
    ~KCalvoriaMiniPanelConfig() override;

    void KsetDeviceID (juce::uint64 id) noexcept { deviceID = id; }
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }

    /** Sets the write position and the used length together (after a read-back). A size
        beyond the image is refused and logged: the hash, the cache file and the upload would
        read past it. */
    bool KsetImageSize (juce::uint32 size);

    /** The whole image, for a read-back to fill before it sets the size. */
    juce::uint8* KgetImageData() noexcept { return image.data(); }

    juce::uint32 KgetWritePosition() const noexcept { return writePosition; }
    juce::uint32 KgetUsedLength() const noexcept { return usedLength; }

    /** The image with the used length rounded up to a multiple of 1024. */
    const juce::uint8* KgetImageBuffer (juce::uint32& size) const;

    /** MD5 over the rounded length; stored and returned. */
    juce::String KgenerateHash();
    const juce::String& KgetHash() const noexcept { return hash; }

    /** Write the rounded image; refused for device ID 0. */
    bool KwriteToCacheFile();

    /** Reads the file into the image (the rest 0xFF) and makes its length the used length
        and the write position; a file longer than the image is refused, leaving the used
        length 0. */
    bool KloadFromCacheFile();

    // The record at the write position. Each answers false and writes nothing when no whole
    // record fits there any more (KisFull), so that a control bound to one parameter too
    // many can never write past the image.
    bool KclearRecord();
    bool KsetRecordDeviceID (juce::uint64 id);
    /** The module ID, the module type and the first 8 bytes of the definition name,
        zero-padded; a character that would be cut there is left out whole. */
    bool KsetRecordModule (juce::uint16 moduleID, juce::uint8 moduleType, const juce::String& definitionName);
    bool KsetRecordAddress (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterNumber);
    bool KsetRecordValues (juce::int32 first, juce::int32 second, juce::int32 third, juce::uint32 fourth);
    bool KsetRecordOption1 (juce::uint8 option);
    bool KsetRecordOption2 (juce::uint8 option);

    /** Moves to the next record; true while the write position stays within the image (the
        240th call reaches 15360 and answers true, the next answers false without moving). */
    bool KnextRecord();

    /** True when no whole record fits at the write position any more. */
    bool KisFull() const noexcept;

    /** Write position and used length 0, the whole image 0xFF. */
    void KresetRecords();

    /** Snaps a value strictly between the bounds down onto the grid lower + k × step. A step
        of kNoStep, 0 or less leaves it unchanged, as does a value outside the bounds. */
    static juce::int32 KsnapValueToStep (juce::int32 value, juce::int32 upperBound, juce::int32 lowerBound, juce::int32 step);

private:
    juce::uint32 kgetRoundedLength() const noexcept;

    /** The current record, or null when it does not fit. */
    juce::uint8* krecord() noexcept;

    juce::uint64 deviceID = 0;
    juce::String hash;
    std::array<juce::uint8, kImageSize> image;
    juce::uint32 writePosition = 0;
    juce::uint32 usedLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaMiniPanelConfig)
};
