#pragma once

#include "services/KCalvoriaCPUMessage.h"

/** The payload of one segment of a transfer: the CPU header (data command, its parameter,
    the segment number in the third word), then up to the class's segment size of data at
    payload offset 6. It also keeps the current segment's data size and the size of the
    whole transfer, which decide the frame length and the size of each read segment. */
class KCalvoriaCPUDataLoadPayload : public KCalvoriaCPUPayload
{
public:
    KCalvoriaCPUDataLoadPayload() : KCalvoriaCPUDataLoadPayload (0) {}
    explicit KCalvoriaCPUDataLoadPayload (juce::uint16 segmentBytes);

    /** The header plus the current data size. */
    juce::uint16 KgetPayloadLength() override;

    /** The header plus the segment size: the largest frame of the class. */
    juce::uint16 KgetMaxPayloadLength() override;

    void KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset) override;

    juce::uint16 KgetSegmentSize() const noexcept { return segmentSize; }
    juce::uint16 KgetCurrentDataSize() const noexcept { return currentDataSize; }
    juce::uint32 KgetFullMessageSize() const noexcept { return fullMessageSize; }

    /** Sizes beyond the segment size are cut to it: the buffer holds no more. */
    void KsetupCurrentDataSize (juce::uint16 size) noexcept;
    void KsetupFullMessageSize (juce::uint32 size) noexcept { fullMessageSize = size; }

    /** Writes the segment number, sets the data size and copies the bytes in. False,
        nothing written, for null data, more bytes than a segment or a buffer too small. */
    bool KloadDataSegment (juce::uint16 segment, const juce::uint8* source, juce::uint16 size);

    /** Takes the segment number from the received frame and copies that segment's data
        (the segment size, or what is left of the full size for the last one) to
        destination. False, nothing copied, when the received frame does not hold that many
        data bytes. */
    bool KreadDataSegment (juce::uint16& segment, juce::uint8* destination, juce::uint16& size);

private:
    const juce::uint16 segmentSize;
    juce::uint16 currentDataSize = 0;
    juce::uint32 fullMessageSize = 0;
};

/** The base of the segment messages. The segment size is fixed per class; a message owns a
    buffer of segment size + 26 bytes. */
class KCalvoriaCPUDataLoadMessage : public KCalvoriaCPUMessage
{
public:
    /** Without a data payload (segment size 0). */
    KCalvoriaCPUDataLoadMessage() = default;

    juce::uint16 KgetSegmentSize() const;
    juce::uint16 KgetCurrentDataSize() const;
    juce::uint32 KgetFullMessageSize() const;

    void KsetupCurrentDataSize (juce::uint16 size);
    void KsetupFullMessageSize (juce::uint32 size);
    bool KloadDataSegment (juce::uint16 segment, const juce::uint8* source, juce::uint16 size);
    bool KreadDataSegment (juce::uint16& segment, juce::uint8* destination, juce::uint16& size);

protected:
    /** Installs a data payload with that segment size. */
    explicit KCalvoriaCPUDataLoadMessage (juce::uint16 segmentBytes);

private:
    KCalvoriaCPUDataLoadPayload* kdataPayload() const;
};

// The message and payload classes of each kind of transfer; they differ in segment size only.
#define K_CALVORIA_DATA_LOAD_CLASSES(Name, segmentBytes)                                                \
    class KCalvoriaCPU##Name##LoadPayload : public KCalvoriaCPUDataLoadPayload                          \
    {                                                                                                   \
    public:                                                                                             \
        static constexpr juce::uint16 kSegmentSize = segmentBytes;                                      \
        KCalvoriaCPU##Name##LoadPayload() : KCalvoriaCPUDataLoadPayload (kSegmentSize) {}               \
    };                                                                                                  \
    class KCalvoriaCPU##Name##LoadMessage : public KCalvoriaCPUDataLoadMessage                          \
    {                                                                                                   \
    public:                                                                                             \
        static constexpr juce::uint16 kSegmentSize = segmentBytes;                                      \
        KCalvoriaCPU##Name##LoadMessage() : KCalvoriaCPUDataLoadMessage (kSegmentSize) {}               \
    };

K_CALVORIA_DATA_LOAD_CLASSES (Preset, 512)
K_CALVORIA_DATA_LOAD_CLASSES (Schematic, 512)
K_CALVORIA_DATA_LOAD_CLASSES (Firmware, 512)
K_CALVORIA_DATA_LOAD_CLASSES (3rdPartyConfig, 512)
K_CALVORIA_DATA_LOAD_CLASSES (Netlist, 1024)
K_CALVORIA_DATA_LOAD_CLASSES (PanelMini, 1024)
K_CALVORIA_DATA_LOAD_CLASSES (ZipFirmware, 4096)
K_CALVORIA_DATA_LOAD_CLASSES (File, 4096)

#undef K_CALVORIA_DATA_LOAD_CLASSES
