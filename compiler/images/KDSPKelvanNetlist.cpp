/*
 * Holds a DSP program as one byte image in a buffer made on first use, and fills it word by word
 * or by loading a finished image. KinitializeNetlistHeader has to come first: through the family's
 * KallocateNetlistBuffer it fixes the core block offsets on which the header and record writes
 * build. Records then advance a write position per core, which KwriteCoreEndPositions stores once
 * they are complete. A load replaces the bytes instead and ends in KrebuildModuleMaps, which sets
 * the used length and reads the module counts and ID pairs back from the image. The hash, cache
 * and debug output work from the same bytes.
 */
#include "compiler/images/KDSPKelvanNetlist.h"

#include "compiler/images/KImageBytes.h"
#include "compiler/images/KImageCacheFile.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"

#include <cstdio>
#include <cstring>

namespace
{
    constexpr const char* kNetlistCacheSuffix = "_Netlist.dat";

    // The messages are matched to the fields of KMessages by position, so their order matters; the
    // load set below gives two and leaves the rest at their defaults.
    constexpr KImageCacheFile::KMessages kNetlistWriteMessages {
        "KDSPKelvanNetlist->KwriteToCacheFile: Cannot read, device ID 0",
        "KDSPKelvanNetlist->KwriteToCacheFile: error removing old netlist File:",
        "KDSPKelvanNetlist->KwriteToCacheFile: error writing netlist File:"
    };

    constexpr KImageCacheFile::KMessages kNetlistLoadMessages {
        "KDSPKelvanNetlist->KloadFromCacheFile: Cannot load, device ID 0",
        "KDSPKelvanNetlist->KloadFromCacheFile: File Not Found"
    };

    void netlistLogCore (const char* message, juce::uint32 core)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (message) + juce::String (core));
    }
}

KDSPKelvanNetlist::KDSPKelvanNetlist() = default;
KDSPKelvanNetlist::~KDSPKelvanNetlist() = default;

bool KDSPKelvanNetlist::KinitializeNetlistHeader (juce::uint64 newDeviceID, juce::uint32 cores)
{
    // Checked before anything changes, because the per-core arrays have room for kMaxCores entries
    // and a larger count would index past them.
    if (cores > kMaxCores)
    {
        jassertfalse; // a family refuses core counts it cannot hold before it gets here
        return false;
    }

    // Allocation goes first: a new buffer resets blankZeroedHeaders to 0, which would undo the
    // value set below if the order were swapped.
    KallocateNetlistBuffer (cores);
    deviceID = newDeviceID;
    coreCount = cores;

    // While the buffer is held back it is enough to note how many headers must read 0; clearing
    // them through kat would make the buffer at once. Bytes that already exist get only their
    // headers cleared, and the records behind them stay as they are.
    if (buffer == nullptr && blank.load())
        blankZeroedHeaders = coreCount; // the headers read 0 once the buffer is made
    else
        for (juce::uint32 core = 0; core < coreCount; ++core)
            std::memset (kat (coreBlock[core]), 0, kCoreHeaderSize);

    // The next KaddPermID and KaddDynamicID start again at the head of their sections. The write
    // positions are not touched here.
    permIDCount = 0;
    dynamicIDCount = 0;
    return true;
}

bool KDSPKelvanNetlist::kprepareBuffer (juce::uint32 cores, juce::uint32 blockSize, juce::uint32 totalSize)
{
    jassert (cores <= kMaxCores && cores * blockSize <= totalSize);
    // The assertion vanishes in release builds, so the clamp is what keeps the loop below inside
    // the per-core arrays there.
    cores = juce::jmin (cores, kMaxCores);

    // A buffer still held back counts as present, so a second call with the same sizes keeps it
    // along with its note of zeroed headers.
    const bool keep = khasBuffer() && coreAreaSize == cores * blockSize && bufferSize == totalSize;
    if (! keep)
    {
        // Made on first use: a unit whose netlist is never read or loaded costs no megabyte.
        buffer.reset();
        blank.store (true, std::memory_order_release);
        blankZeroedHeaders = 0;
        bufferSize = totalSize;
        coreAreaSize = cores * blockSize;
    }

    // Set even for a kept buffer, since only the total core area was compared: two cores of 1000
    // bytes and one of 2000 have the same area but different blocks. With two blocks of 1000
    // bytes, the cores start at 0 and 1000 and their end words lie at 996 and 1996.
    coreBlockSize = blockSize;
    for (juce::uint32 core = 0; core < cores; ++core)
    {
        coreBlock[core] = core * blockSize;
        coreEndWord[core] = coreBlock[core] + blockSize - 4;
    }
    return ! keep;
}

juce::uint8* KDSPKelvanNetlist::kbytes() const
{
    // Double-checked creation: once the bytes exist, a reader pays for one atomic load and takes
    // no lock. The second test under the lock stops a thread that waited there from making the
    // buffer again and discarding the first one.
    if (blank.load (std::memory_order_acquire))
    {
        const juce::SpinLock::ScopedLockType lock (blankLock);
        if (blank.load (std::memory_order_relaxed))
        {
            // Filled and given its zeroed headers while still local; the release store that clears
            // `blank` comes last, so a thread that sees it cleared also sees finished bytes.
            auto bytes = std::make_unique<juce::uint8[]> (bufferSize);
            KImageBytes::Kfill (bytes.get(), bufferSize);
            for (juce::uint32 core = 0; core < juce::jmin (blankZeroedHeaders, kMaxCores); ++core)
                std::memset (bytes.get() + coreBlock[core], 0, kCoreHeaderSize);
            buffer = std::move (bytes);
            blank.store (false, std::memory_order_release);
        }
    }
    return buffer.get();
}

bool KDSPKelvanNetlist::kisCoreWritable (juce::uint32 core, const char* message)
{
    // No cores is a silent refusal, unlike a bad core number, which is logged with the caller's
    // message.
    if (coreCount == 0)
        return false;

    if (core >= coreCount)
    {
        netlistLogCore (message, core);
        return false;
    }
    return khasBuffer();
}

bool KDSPKelvanNetlist::KwriteBinaryDataArray (juce::uint32 core, juce::uint16 word)
{
    // A netlist without cores swallows the word and reports success, so a caller that stops on
    // false carries on.
    if (coreCount == 0)
        return true;

    if (core >= coreCount)
    {
        netlistLogCore ("KDSPKelvanNetlist::KwriteBinaryDataArray: Invalid core number :", core);
        return false;
    }

    // The limit is the core's own block: with two cores a record running past its block
    // would otherwise overwrite the next core's header or the ID sections.
    const auto limit = (juce::uint16) coreBlockSize;
    auto& position = writePosition[core];

    if (khasBuffer() && (juce::uint32) position + 2 < limit)
    {
        KImageBytes::KputU16 (kat (coreBlock[core] + position), word);
        position = (juce::uint16) (position + 2);
        return true;
    }

    // A refusal moves the position to the block's end, so all later words for this core are
    // refused too and no shorter record can land behind a truncated one. KgetNetlistPos then
    // returns the block size, which shows that the core overflowed.
    position = limit;
    return false;
}

juce::uint16 KDSPKelvanNetlist::KgetNetlistPos (juce::uint32 core)
{
    if (core >= coreCount)
    {
        netlistLogCore ("KDSPKelvanNetlist::KgetNetlistPos: Invalid core number :", core);
        return 0;
    }
    // Counted from the start of the core's block, header included, so a core without records
    // returns 24.
    return writePosition[core];
}

// The offset is relative to the core's block: with blocks of 1000 bytes, the I/O pin count (offset
// 4) of core 1 goes to bytes 1004 and 1005.
void KDSPKelvanNetlist::ksetHeaderU16 (juce::uint32 core, juce::uint32 offset, juce::uint16 value, const char* message)
{
    if (kisCoreWritable (core, message))
        KImageBytes::KputU16 (kat (coreBlock[core] + offset), value);
}

void KDSPKelvanNetlist::KsetHeaderNumOfModule (juce::uint32 core, juce::uint16 value)
{
    ksetHeaderU16 (core, kHeaderNumOfModule, value, "KDSPKelvanNetlist::KsetHeaderNumOfModule: Invalid core number :");
}

void KDSPKelvanNetlist::KsetHeaderNumOfAudioIOBuffer (juce::uint32 core, juce::uint16 value)
{
    ksetHeaderU16 (core, kHeaderNumOfAudioIOBuffer, value, "KDSPKelvanNetlist::KsetHeaderNumOfAudioIOBuffer: Invalid core number :");
}

void KDSPKelvanNetlist::KsetHeaderNumOfIOPin (juce::uint32 core, juce::uint16 value)
{
    ksetHeaderU16 (core, kHeaderNumOfIOPin, value, "KDSPKelvanNetlist::KsetHeaderNumOfIOPin: Invalid core number :");
}

// The devices have no IIR, EQ, band or FIR tables of their own: the counts are always 0.
void KDSPKelvanNetlist::KsetHeaderNumOfIIR (juce::uint32 core, juce::uint16)
{
    ksetHeaderU16 (core, kHeaderNumOfIIR, 0, "KDSPKelvanNetlist::KsetHeaderNumOfIIR: Invalid core number :");
}

void KDSPKelvanNetlist::KsetHeaderNumOfEQ (juce::uint32 core, juce::uint16)
{
    ksetHeaderU16 (core, kHeaderNumOfEQ, 0, "KDSPKelvanNetlist::KsetHeaderNumOfEQ: Invalid core number :");
}

void KDSPKelvanNetlist::KsetHeaderNumOfBand (juce::uint32 core, juce::uint16)
{
    ksetHeaderU16 (core, kHeaderNumOfBand, 0, "KDSPKelvanNetlist::KsetHeaderNumOfBand: Invalid core number :");
}

void KDSPKelvanNetlist::KsetHeaderNumOfInterCoreAudioBuffer (juce::uint32 core, juce::uint16 value)
{
    ksetHeaderU16 (core, kHeaderNumOfInterCoreAudioBuffer, value,
                   "KDSPKelvanNetlist::KsetHeaderNumOfInterCoreAudioBuffer: Invalid core number :");
}

// This field takes four bytes, 16 to 19, so it cannot go through ksetHeaderU16, which would leave
// the lower half unwritten.
void KDSPKelvanNetlist::KsetHeaderNumOfFIR (juce::uint32 core, juce::uint32)
{
    if (kisCoreWritable (core, "KDSPKelvanNetlist::KsetHeaderNumOfFIR: Invalid core number :"))
        KImageBytes::KputU32 (kat (coreBlock[core] + kHeaderNumOfFIR), 0);
}

void KDSPKelvanNetlist::KsetHeaderNumOfLogicIOBuffer (juce::uint32 core, juce::uint16 value)
{
    ksetHeaderU16 (core, kHeaderNumOfLogicIOBuffer, value, "KDSPKelvanNetlist::KsetHeaderNumOfLogicIOBuffer: Invalid core number :");
}

void KDSPKelvanNetlist::KsetHeaderSamplingRate (juce::uint32 core, juce::uint8 value)
{
    if (kisCoreWritable (core, "KDSPKelvanNetlist::KsetHeaderSamplingRate: Invalid core number :"))
        *kat (coreBlock[core] + kHeaderSamplingRate) = value;
}

// Call it after the last record word: it stores the positions as they stand now, each relative to
// its own block. A core without records gets 24, the size of its header.
void KDSPKelvanNetlist::KwriteCoreEndPositions()
{
    if (! khasBuffer())
        return;

    for (juce::uint32 core = 0; core < coreCount; ++core)
    {
        KImageBytes::KputU16 (kat (coreEndWord[core]), writePosition[core]);
        KImageBytes::KputU16 (kat (coreEndWord[core] + 2), 0);
    }
}

// Entry i here and entry i of the Dynamic ID section describe the same module, since
// KrebuildModuleMaps pairs them by index; both IDs of a module must therefore be added in the same
// order. Until the family has laid out the sections, idSectionEntries is 0 and the ID is refused.
bool KDSPKelvanNetlist::KaddPermID (juce::uint16 permID)
{
    if (! khasBuffer() || permIDCount >= juce::jmin (kgetIDSectionCapacity(), idSectionEntries))
        return false;

    // Two bytes per entry: the third ID, added at count 2, goes 4 bytes into the section.
    KImageBytes::KputU16 (kat (permIDSection + 2u * permIDCount), permID);
    ++permIDCount;
    return true;
}

bool KDSPKelvanNetlist::KaddDynamicID (juce::uint16 dynamicID)
{
    if (! khasBuffer() || dynamicIDCount >= juce::jmin (kgetIDSectionCapacity(), idSectionEntries))
        return false;

    KImageBytes::KputU16 (kat (dynamicIDSection + 2u * dynamicIDCount), dynamicID);
    ++dynamicIDCount;
    return true;
}

// Sums the counts taken by the last KrebuildModuleMaps, not the live headers: after
// KsetHeaderNumOfModule the result stays the same until the maps are rebuilt.
juce::uint16 KDSPKelvanNetlist::KgetNumOfModule() const
{
    juce::uint32 sum = 0;
    for (juce::uint32 core = 0; core < juce::jmin (coreCount, kMaxCores); ++core)
        sum += moduleCount[core];
    return (juce::uint16) juce::jmin (sum, modulesPerCore * coreCount);
}

const juce::uint8* KDSPKelvanNetlist::KgetEntireNetlistBuffer (juce::uint32& size) const
{
    size = bufferSize;
    return kbytes();
}

const juce::uint8* KDSPKelvanNetlist::KgetFilledNetlistBuffer (juce::uint32& size) const
{
    size = khasBuffer() ? usedLength : 0;
    return kbytes();
}

void KDSPKelvanNetlist::KsetOptions (juce::uint8 web, juce::uint8 schedule, juce::uint8 controller)
{
    webOption = web;
    scheduleOption = schedule;
    controllerOption = controller;
}

// Covers the whole core area, including 0xFF bytes behind the last record and the end words, so
// the end positions must be written before hashing. The stored hash is a snapshot; words written
// later do not alter it until the next call.
juce::String KDSPKelvanNetlist::KgenerateHash()
{
    hash = KUtility::KgetMD5Text (kbytes(), khasBuffer() ? coreAreaSize : 0);
    return hash;
}

juce::uint16 KDSPKelvanNetlist::kgetPermIDEntry (juce::uint32 index) const
{
    return KImageBytes::KgetU16 (kat (permIDSection + 2 * index));
}

juce::uint16 KDSPKelvanNetlist::kgetDynamicIDEntry (juce::uint32 index) const
{
    return KImageBytes::KgetU16 (kat (dynamicIDSection + 2 * index));
}

// Depends on the module counts, so they must be current: 10 modules give 13 entries, or fewer if
// the section has less room. Entries nothing wrote read as 0xFFFF, so the extra ones can put that
// ID into the map.
juce::uint32 KDSPKelvanNetlist::kgetMapWalkLength() const
{
    if (! khasBuffer())
        return 0;
    return juce::jmin ((juce::uint32) KgetNumOfModule() + 3, idSectionEntries);
}

void KDSPKelvanNetlist::KrebuildModuleMaps (juce::uint32 length)
{
    usedLength = juce::jmin (length, bufferSize);

    // Runs over kMaxCores rather than coreCount so that a core no longer present drops to 0. Each
    // count is capped at the modules per core, which keeps an unwritten header, reading 0xFFFF,
    // from inflating the sum.
    for (juce::uint32 core = 0; core < kMaxCores; ++core)
    {
        const bool present = khasBuffer() && core < coreCount;
        const auto count = present ? KImageBytes::KgetU16 (kat (coreBlock[core] + kHeaderNumOfModule)) : 0;
        moduleCount[core] = (juce::uint16) juce::jmin ((juce::uint32) count, modulesPerCore);
    }

    // Names are cleared here but not refilled, so a family that records them must do so after this
    // base step. The walk comes after the counts because its length is computed from them.
    dynamicIDs.clear();
    moduleNames.clear();

    const auto walk = kgetMapWalkLength();
    for (juce::uint32 i = 0; i < walk; ++i)
        dynamicIDs.emplace (kgetPermIDEntry (i), kgetDynamicIDEntry (i)); // keeps a first entry
}

// On a miss the output argument keeps the caller's value, so the return value must be checked
// before using it.
bool KDSPKelvanNetlist::KlookupDynamicID (juce::uint16 permID, juce::uint16& dynamicID) const
{
    const auto found = dynamicIDs.find (permID);
    if (found == dynamicIDs.end())
        return false;
    dynamicID = found->second;
    return true;
}

juce::String KDSPKelvanNetlist::KlookupModuleName (juce::uint16 permID) const
{
    const auto found = moduleNames.find (permID);
    return found != moduleNames.end() ? found->second : juce::String();
}

bool KDSPKelvanNetlist::KwriteToCacheFile()
{
    return KImageCacheFile::KwriteCacheFile (deviceID, kNetlistCacheSuffix, kNetlistWriteMessages,
                                             [this] (juce::OutputStream& stream) {
                                                 // An empty used length counts as success without
                                                 // touching the bytes, so no buffer is made just to
                                                 // write nothing.
                                                 return usedLength == 0 || stream.write (kbytes(), usedLength);
                                             });
}

// Relies on coreCount being set beforehand, because it decides the allocation and the smallest
// size accepted. With two blocks of 1000 bytes in a 4000-byte buffer, sizes 2000 to 4000 pass; an
// image of 3000 bytes then has its last 1000 bytes filled with 0xFF.
bool KDSPKelvanNetlist::kloadImage (juce::InputStream& stream, juce::int64 size, const char* sizeMessage, const juce::File* file)
{
    KallocateNetlistBuffer (coreCount);
    // A netlist anything was loaded into, even in vain, holds its bytes: a shared image is
    // then read by several threads without one of them making it.
    kbytes();

    if (! khasBuffer() || size < (juce::int64) coreAreaSize || size > (juce::int64) bufferSize)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (sizeMessage) + (file != nullptr ? file->getFullPathName() : juce::String()));
        return false;
    }

    if (! KImageCacheFile::KreadExactly (stream, kbytes(), (size_t) size))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (sizeMessage) + (file != nullptr ? file->getFullPathName() : juce::String()));
        return false;
    }

    // A kept buffer still holds the previous image past the new one's end.
    KImageBytes::Kfill (kbytes() + size, (size_t) (bufferSize - (juce::uint32) size));
    // Has to follow the copy, since it reads the module counts and IDs out of the new bytes; the
    // size becomes the used length.
    KrebuildModuleMaps ((juce::uint32) size);
    return true;
}

bool KDSPKelvanNetlist::KloadFromCacheFile()
{
    auto stream = KImageCacheFile::KopenCacheFile (deviceID, kNetlistCacheSuffix, kNetlistLoadMessages);
    if (stream == nullptr)
        return false;

    // The path is needed only for the error text. When the file could not be opened, the method
    // has already returned and the present image is unchanged.
    const auto file = KImageCacheFile::KgetCacheFile (deviceID, kNetlistCacheSuffix);
    return kloadImage (*stream, stream->getTotalLength(),
                       "KDSPKelvanNetlist->KloadFromCacheFile: File data less than netlist size or larger than buffer. Invalid netlist file",
                       &file);
}

bool KDSPKelvanNetlist::KloadFromMemoryBuffer (const void* data, int size)
{
    if (deviceID == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanNetlist->KloadFromMemoryBuffer: Cannot load, device ID 0");
        return false;
    }

    // The stream reads the caller's memory directly without a copy, so the data has to stay valid
    // until this call returns, but no longer.
    juce::MemoryInputStream stream (data, data != nullptr && size > 0 ? (size_t) size : 0, false);
    // Null data is passed as size -1, which is below any core area, even an empty one, so it fails
    // the size check instead of passing as a zero-length image.
    return kloadImage (stream, data != nullptr ? size : -1,
                       "KDSPKelvanNetlist->KloadFromMemoryBuffer: data less than netlist size or larger than buffer.", nullptr);
}

void KDSPKelvanNetlist::KwriteDebugFile (juce::uint32 core)
{
    if (coreCount == 0 || ! khasBuffer() || core >= coreCount)
        return;

    const auto* block = kat (coreBlock[core]);
    juce::String text;
    // A line has 12 characters (0x, eight digits, comma, line end), so 13 per word reserves enough
    // and the text does not regrow while it is built.
    text.preallocateBytes (coreBlockSize / 4 * 13);

    char line[32];
    for (juce::uint32 i = 0; i + 4 <= coreBlockSize; i += 4)
    {
        std::snprintf (line, sizeof (line), "0x%02x%02x%02x%02x,\n", block[i], block[i + 1], block[i + 2], block[i + 3]);
        text += line;
    }

    KImageCacheFile::KwriteDebugTextFile ("DSP_debug_" + juce::String (core) + ".txt", text);
}

juce::String KDSPKelvanNetlist::kformatDebugRow (juce::uint32 offset, const juce::uint8* b)
{
    // A row takes 61 characters with a six-digit offset, and more digits still fit in 96. The
    // trailing space lets an extra text follow directly.
    char row[96];
    std::snprintf (row, sizeof (row),
                   "%06d: %02x %02x %02x %02x  %02x %02x %02x %02x    %02x %02x %02x %02x  %02x %02x %02x %02x ",
                   (int) offset, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7],
                   b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return row;
}

// Row numbers count from the section's start, not the buffer's. Only full rows are printed: a size
// of 40 gives rows 0 and 16 and leaves out the last 8 bytes. The title is added as given, so it
// must bring its own line end, and the caller must make sure a buffer exists and the section lies
// inside it.
void KDSPKelvanNetlist::kappendDebugSection (juce::String& text, const char* title, juce::uint32 offset, juce::uint32 size,
                                             juce::String (*extra) (const juce::uint8* row)) const
{
    text += title;
    for (juce::uint32 at = 0; at + 16 <= size; at += 16)
    {
        const auto* row = kat (offset + at);
        text += kformatDebugRow (at, row);
        if (extra != nullptr)
            text += extra (row);
        text += "\n";
    }
}
