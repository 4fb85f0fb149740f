#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>

/** The binary program a DSP processor runs: one block per DSP core (a 24-byte header and the
    core's module records, closed by an end word) followed by the family's sections. This base
    holds what both processor families share; KDSPPembraNetlist and KDSPCalvoriaNetlist fix
    the layout. Every multi-byte number is big-endian and every byte nothing writes is 0xFF.

    Shared between the compile that fills it and the proxies that load it (hence reference
    counted). A compile makes a new object each time: the write positions only move forward.
    Message thread, or under the owning proxy's lock; no lock of its own. */
class KDSPKelvanNetlist : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDSPKelvanNetlist>;

    /** Bytes of the header at the start of every core block; the records follow it. */
    static constexpr juce::uint32 kCoreHeaderSize = 24;

    /** Cores a netlist can describe. */
    static constexpr juce::uint32 kMaxCores = 2;

    // Byte offsets of the header fields.
    static constexpr juce::uint32 kHeaderNumOfModule = 0;
    static constexpr juce::uint32 kHeaderNumOfAudioIOBuffer = 2;
    static constexpr juce::uint32 kHeaderNumOfIOPin = 4;
    static constexpr juce::uint32 kHeaderNumOfIIR = 6;
    static constexpr juce::uint32 kHeaderNumOfEQ = 8;
    static constexpr juce::uint32 kHeaderNumOfBand = 10;
    static constexpr juce::uint32 kHeaderNumOfInterCoreAudioBuffer = 14;
    static constexpr juce::uint32 kHeaderNumOfFIR = 16;
    static constexpr juce::uint32 kHeaderNumOfLogicIOBuffer = 20;
    static constexpr juce::uint32 kHeaderSamplingRate = 23;

    KDSPKelvanNetlist();
    ~KDSPKelvanNetlist() override;

    /** Allocates the buffer for the cores, stores the device ID and core count and zeroes
        each core header; the families also lay out their sections and refuse core counts
        they cannot hold (logged, nothing changed, false). */
    virtual bool KinitializeNetlistHeader (juce::uint64 deviceID, juce::uint32 cores);

    /** Keeps the buffer when it already has the size the cores need; otherwise allocates it
        anew, all 0xFF. Sets each core's block and end word and lays out the sections. */
    virtual void KallocateNetlistBuffer (juce::uint32 cores) = 0;

    /** Closes every core block: its write position as u16, then u16 0, in its last 4 bytes. */
    virtual void KwriteCoreEndPositions();

    /** After a load: the used length becomes the length (at most the buffer size), the
        module counts are read back from the headers and the module maps rebuilt from the
        Perm ID and Dynamic ID sections (an ID seen twice keeps its first entry). */
    virtual void KrebuildModuleMaps (juce::uint32 length);

    /** Writes the family's sections to "DSP_paramDebug.txt" in the application data folder. */
    virtual void KdumpParamDebugFile() = 0;

    /** Appends one word of a module record to the core's block at its write position. False,
        writing nothing, for a core not below the core count (logged) and when the word would
        reach the end of the core's block; the position then stays at the block's end. */
    bool KwriteBinaryDataArray (juce::uint32 core, juce::uint16 word);

    /** The core's write position; 0, logged, for a core not below the core count. */
    juce::uint16 KgetNetlistPos (juce::uint32 core);

    // The core header fields. Nothing happens when the netlist has no cores; a core not below
    // the core count is logged and nothing is written. The IIR, EQ, band and FIR counts are
    // always written as 0.
    void KsetHeaderNumOfModule (juce::uint32 core, juce::uint16 value);
    void KsetHeaderNumOfAudioIOBuffer (juce::uint32 core, juce::uint16 value);
    void KsetHeaderNumOfIOPin (juce::uint32 core, juce::uint16 value);
    void KsetHeaderNumOfIIR (juce::uint32 core, juce::uint16 value);
    void KsetHeaderNumOfEQ (juce::uint32 core, juce::uint16 value);
    void KsetHeaderNumOfBand (juce::uint32 core, juce::uint16 value);
    void KsetHeaderNumOfInterCoreAudioBuffer (juce::uint32 core, juce::uint16 value);
    void KsetHeaderNumOfFIR (juce::uint32 core, juce::uint32 value);
    void KsetHeaderNumOfLogicIOBuffer (juce::uint32 core, juce::uint16 value);
    void KsetHeaderSamplingRate (juce::uint32 core, juce::uint8 value);

    /** Appends a module's COMP_ID to the Perm ID section, or its compiled ID to the Dynamic ID
        section. False when the section already holds modules per core times cores entries, or
        there is no buffer. */
    bool KaddPermID (juce::uint16 permID);
    bool KaddDynamicID (juce::uint16 dynamicID);

    /** The smaller of (modules per core times cores) and the summed module counts. */
    juce::uint16 KgetNumOfModule() const;

    /** The whole buffer with its size, or the meaningful part with the used length; null
        and 0 before the buffer is allocated. Valid until the next allocation or load. */
    const juce::uint8* KgetEntireNetlistBuffer (juce::uint32& size) const;
    const juce::uint8* KgetFilledNetlistBuffer (juce::uint32& size) const;

    void KsetOptions (juce::uint8 web, juce::uint8 schedule, juce::uint8 controller);
    juce::uint8 KgetScheduleOption() const noexcept { return scheduleOption; }
    juce::uint8 KgetControllerOption() const noexcept { return controllerOption; }

    /** The MD5 of the core area (cores times the core block: headers and module records, not
        the parameter sections) as 32 lower-case hex digits; stored as the hash and returned. */
    juce::String KgenerateHash();
    const juce::String& KgetHash() const noexcept { return hash; }

    /** Writes the core's block to "DSP_debug_<core>.txt" in the application data folder, one
        line "0x" + four bytes in hex + "," per 32-bit word. Nothing for a netlist without
        cores or buffer, or a core not below the core count. */
    void KwriteDebugFile (juce::uint32 core);

    /** The cache file "<device ID>_Netlist.dat" holds the first used-length bytes. */
    bool KwriteToCacheFile();

    /** Loads the cache file into a buffer allocated for the current core count; refuses device
        ID 0, a missing file, and a file shorter than the core area or longer than the buffer. */
    bool KloadFromCacheFile();

    /** The same from bytes in memory (a netlist compiled into the program). */
    bool KloadFromMemoryBuffer (const void* data, int size);

    /** The compiled ID recorded for a module's COMP_ID, and the name recorded for it (only
        the Calvoria family records names); false or empty when the maps do not hold it. */
    bool KlookupDynamicID (juce::uint16 permID, juce::uint16& dynamicID) const;
    juce::String KlookupModuleName (juce::uint16 permID) const;

    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }
    juce::uint32 KgetCoreCount() const noexcept { return coreCount; }
    juce::uint32 KgetModulesPerCore() const noexcept { return modulesPerCore; }
    juce::uint32 KgetBufferSize() const noexcept { return bufferSize; }
    juce::uint32 KgetUsedLength() const noexcept { return usedLength; }
    juce::uint32 KgetCoreAreaSize() const noexcept { return coreAreaSize; }
    juce::uint16 KgetPermIDCount() const noexcept { return permIDCount; }
    juce::uint16 KgetDynamicIDCount() const noexcept { return dynamicIDCount; }

protected:
    /** The allocation both families share: keeps a buffer of the same core area and size,
        else makes a new one filled with 0xFF; sets the core blocks and end words. False when
        the buffer was kept. */
    bool kprepareBuffer (juce::uint32 cores, juce::uint32 coreBlockSize, juce::uint32 totalSize);

    /** The byte at an offset of the buffer, which it makes when it is still held back; the
        caller keeps the offset inside the buffer. */
    juce::uint8* kat (juce::uint32 offset) { return kbytes() + offset; }
    const juce::uint8* kat (juce::uint32 offset) const { return kbytes() + offset; }

    bool khasBuffer() const noexcept { return blank.load (std::memory_order_acquire) || buffer != nullptr; }

    /** Entries each ID section can hold. */
    juce::uint32 kgetIDSectionCapacity() const noexcept { return modulesPerCore * coreCount; }

    /** Entry i of the Perm ID or Dynamic ID section. */
    juce::uint16 kgetPermIDEntry (juce::uint32 index) const;
    juce::uint16 kgetDynamicIDEntry (juce::uint32 index) const;

    /** How many entries the rebuild walk reads: n + 3 for n modules, as the devices expect,
        but never past the end of the ID sections. */
    juce::uint32 kgetMapWalkLength() const;

    /** Sixteen bytes of a section as one debug row, "%06d: xx xx ..." without a line end. */
    static juce::String kformatDebugRow (juce::uint32 offset, const juce::uint8* bytes);

    /** Each section's title and rows of 16 bytes; the extra, when given, adds to each row. */
    void kappendDebugSection (juce::String& text, const char* title, juce::uint32 offset, juce::uint32 size,
                              juce::String (*extra) (const juce::uint8* row) = nullptr) const;

    juce::uint64 deviceID = 0;
    juce::String hash;
    juce::uint32 coreCount = 1;
    juce::uint32 modulesPerCore = 0;
    juce::uint32 usedLength = 0;
    juce::uint32 permIDSection = 0;
    juce::uint32 dynamicIDSection = 0;
    juce::uint32 idSectionEntries = 0; ///< room of each ID section; 0 until the family lays them out
    juce::uint16 permIDCount = 0;
    juce::uint16 dynamicIDCount = 0;
    std::unordered_map<juce::uint16, juce::String> moduleNames;

private:
    /** The shared body of the two loaders: allocation, size check, copy, module maps. */
    bool kloadImage (juce::InputStream& stream, juce::int64 size, const char* sizeMessage, const juce::File* file);

    bool kisCoreWritable (juce::uint32 core, const char* message);
    void ksetHeaderU16 (juce::uint32 core, juce::uint32 offset, juce::uint16 value, const char* message);

    /** The buffer's bytes, made on first use when an allocation held it back: all 0xFF but
        the core headers initialisation zeroed meanwhile. Null without a buffer. */
    juce::uint8* kbytes() const;

    // The buffer is made when first read or written; until then `blank` stands for it. Readers
    // may share a netlist across threads, so the first one makes it under `blankLock`, and the
    // others see `blank` cleared only after the bytes are there.
    mutable std::unique_ptr<juce::uint8[]> buffer;
    mutable std::atomic<bool> blank { false };
    mutable juce::SpinLock blankLock;
    juce::uint32 blankZeroedHeaders = 0;
    juce::uint32 bufferSize = 0;
    juce::uint32 coreAreaSize = 0;
    juce::uint32 coreBlockSize = 0;
    juce::uint8 webOption = 0;
    juce::uint8 scheduleOption = 0;
    juce::uint8 controllerOption = 0;
    std::array<juce::uint32, kMaxCores> coreBlock {};
    std::array<juce::uint32, kMaxCores> coreEndWord {};
    std::array<juce::uint16, kMaxCores> writePosition { kCoreHeaderSize, kCoreHeaderSize };
    std::array<juce::uint16, kMaxCores> moduleCount {};
    std::unordered_map<juce::uint16, juce::uint16> dynamicIDs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPKelvanNetlist)
};
