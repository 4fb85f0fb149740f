/*
 * Checks how Pembra and Calvoria netlist images are saved, loaded, looked up and created on first
 * use. A typical test builds an image in memory, writes it to the cache file or hands over its
 * bytes, then loads it into a second object that was initialised with the same device ID and core
 * count. That initialisation has to come first, since the ID selects the file and the core count
 * sets the smallest length accepted. The later tests compare the untouched buffer with bytes
 * computed independently, also when several threads ask for it at once.
 */
#include "ImagesTestSupport.h"

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "foundation/KHashes.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KImageDecoder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    class NetlistCache : public KImagesTest::KImagesFixture
    {
    protected:
        // The name is spelled out here and not taken from the netlist, so a changed suffix in the
        // code under test would show up.
        juce::File KnetlistFile (juce::uint64 deviceID = KImagesTest::kDeviceID) const
        {
            return KcacheFile ("_Netlist.dat", deviceID);
        }
    };

    /** Points the application data folder somewhere else for the lifetime of this object. */
    class ScopedAppDataFolder
    {
    public:
        // The old folder is saved in the initialiser list, before the body overwrites it. The
        // destructor puts it back even when a failed assertion leaves the test early.
        explicit ScopedAppDataFolder (const juce::String& folder)
            : previous (KUtility::KgetSystemSettings().appDataFolder)
        {
            KUtility::KgetSystemSettings().appDataFolder = folder;
        }

        ~ScopedAppDataFolder() { KUtility::KgetSystemSettings().appDataFolder = previous; }

    private:
        juce::String previous;
    };

    // Builds the sample image that several tests share: two cores with different amounts of code,
    // three module entries and one parameter record. It returns nothing because the fatal
    // assertions inside need a void function.
    void fillTwoCorePembra (KDSPPembraNetlist& netlist)
    {
        ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 2));
        for (juce::uint16 w = 1; w <= 10; ++w)
            ASSERT_TRUE (netlist.KwriteBinaryDataArray (0, (juce::uint16) (0x0100 + w)));
        // Core 1 gets fewer words than core 0, and they include 0xffff, which looks the same as
        // unwritten fill.
        for (juce::uint16 w : { 0x8005, 0xffff, 0x0007 })
            ASSERT_TRUE (netlist.KwriteBinaryDataArray (1, w));
        // The cores declare 2 and 3 modules, which is where the total of 5 expected after a load
        // comes from.
        for (juce::uint32 core = 0; core < 2; ++core)
            netlist.KsetHeaderNumOfModule (core, (juce::uint16) (2 + core));
        // The last ID tells the two kinds apart: 4096 + 12 is 0x100C, so its perm ID is 12 while
        // its dynamic ID stays 4108. For 10 and 11 both are equal.
        for (juce::uint16 id : { 10, 11, 4096 + 12 })
        {
            ASSERT_TRUE (netlist.KaddPermID ((juce::uint16) (id & 0xff)));
            ASSERT_TRUE (netlist.KaddDynamicID (id));
        }
        ASSERT_TRUE (netlist.KaddNextPresetValueToBuffer ("/DSP/PEMGAIN_/10/3/0/0/1", -60));
        netlist.KwriteCoreEndPositions();
    }

    // Copies the used part of the image, so the result stays valid when the netlist later changes
    // or reloads its buffer.
    juce::MemoryBlock filledBytes (const KDSPKelvanNetlist& netlist)
    {
        juce::uint32 size = 0;
        const auto* data = netlist.KgetFilledNetlistBuffer (size);
        return { data, size };
    }
}

TEST_F (NetlistCache, PembraImageSurvivesWriteAndLoad)
{
    KDSPPembraNetlist written;
    fillTwoCorePembra (written);
    ASSERT_TRUE (written.KwriteToCacheFile());

    const auto file = KImagesTest::KreadBytes (KnetlistFile());
    // The file has to be the filled buffer byte for byte, with nothing added around it.
    EXPECT_EQ (filledBytes (written), file);
    // A separate decoder reads the file as well, so a mistake made alike in writing and loading
    // would not go unnoticed.
    const auto decoded = KImageDecoder::KdecodePembraNetlist (file.getData(), file.getSize(), 2);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    ASSERT_EQ (1u, decoded.records.size());

    KDSPPembraNetlist loaded;
    ASSERT_TRUE (loaded.KinitializeNetlistHeader (KImagesTest::kDeviceID, 2));
    ASSERT_TRUE (loaded.KloadFromCacheFile());
    EXPECT_EQ (file, filledBytes (loaded));
    // Equal hashes show that the loaded object hashes the same bytes as the one that wrote them.
    EXPECT_EQ (written.KgenerateHash(), loaded.KgenerateHash());
    EXPECT_EQ (5, loaded.KgetNumOfModule());

    juce::uint16 dynamicID = 0;
    // The lookup works on an object that never had an ID added to it, so its map must have come
    // from the loaded bytes.
    ASSERT_TRUE (loaded.KlookupDynamicID (12, dynamicID));
    EXPECT_EQ (4108, dynamicID);
    EXPECT_EQ ("", loaded.KlookupModuleName (12)); // only Calvoria images carry names

    // The whole buffer is decoded too, which takes in the part beyond the bytes that the file
    // supplied.
    juce::uint32 size = 0;
    const auto* entire = loaded.KgetEntireNetlistBuffer (size);
    EXPECT_TRUE (KImageDecoder::KdecodePembraNetlist (entire, size, 2).problems.isEmpty());
}

// A Calvoria image is saved at its full buffer size, so an ordinary file sits exactly on the upper
// limit and the size check has to include it.
TEST_F (NetlistCache, CalvoriaImageOfExactly65536BytesLoads)
{
    KDSPCalvoriaNetlist written;
    ASSERT_TRUE (written.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    written.KsetHeaderNumOfModule (0, 2);
    // Each entry is added as a perm ID, a dynamic ID and a name in the same turn, which keeps the
    // three lists in step by position.
    for (const auto& [perm, dynamic, name] : { std::tuple<int, int, const char*> { 3, 0, "GAIN" },
                                               std::tuple<int, int, const char*> { 9, 1, "CPU____0" } })
    {
        ASSERT_TRUE (written.KaddPermID ((juce::uint16) perm));
        ASSERT_TRUE (written.KaddDynamicID ((juce::uint16) dynamic));
        ASSERT_TRUE (written.KaddModuleName (name));
    }
    ASSERT_TRUE (written.KwriteToCacheFile());
    EXPECT_EQ (65536, KnetlistFile().getSize());

    KDSPCalvoriaNetlist loaded;
    ASSERT_TRUE (loaded.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    ASSERT_TRUE (loaded.KloadFromCacheFile());
    EXPECT_EQ (filledBytes (written), filledBytes (loaded));
    EXPECT_EQ (2, loaded.KgetNumOfModule());
    // This name has 8 characters and the other has 4, so both a longer and a shorter name must
    // come back without padding or loss.
    EXPECT_EQ ("CPU____0", loaded.KlookupModuleName (9));
    EXPECT_EQ ("GAIN", loaded.KlookupModuleName (3));
}

// Perm ID 5 occurs twice, with dynamic IDs 1 and 3. The lookups must answer 1 and "FIRST", so a
// later duplicate may not overwrite the map entry.
TEST_F (NetlistCache, RepeatedPermIDsKeepTheirFirstEntry)
{
    KDSPCalvoriaNetlist written;
    ASSERT_TRUE (written.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    written.KsetHeaderNumOfModule (0, 3);
    for (const auto& [perm, dynamic, name] : { std::tuple<int, int, const char*> { 5, 1, "FIRST" },
                                               std::tuple<int, int, const char*> { 6, 2, "OTHER" },
                                               std::tuple<int, int, const char*> { 5, 3, "SECOND" } })
    {
        ASSERT_TRUE (written.KaddPermID ((juce::uint16) perm));
        ASSERT_TRUE (written.KaddDynamicID ((juce::uint16) dynamic));
        ASSERT_TRUE (written.KaddModuleName (name));
    }
    ASSERT_TRUE (written.KwriteToCacheFile());

    KDSPCalvoriaNetlist loaded;
    ASSERT_TRUE (loaded.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    ASSERT_TRUE (loaded.KloadFromCacheFile());

    juce::uint16 dynamicID = 0;
    ASSERT_TRUE (loaded.KlookupDynamicID (5, dynamicID));
    EXPECT_EQ (1, dynamicID);
    EXPECT_EQ ("FIRST", loaded.KlookupModuleName (5));
    // The entry between the two duplicates must keep its own value.
    ASSERT_TRUE (loaded.KlookupDynamicID (6, dynamicID));
    EXPECT_EQ (2, dynamicID);
}

// The header declares 1 module but five entries are written. The maps take 1 + 3 = 4 of them, so
// perm ID 4 is found and 5 is not.
TEST_F (NetlistCache, MapsReadThreeEntriesPastTheModuleCount)
{
    KDSPCalvoriaNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    netlist.KsetHeaderNumOfModule (0, 1);
    for (juce::uint16 id = 1; id <= 5; ++id)
    {
        ASSERT_TRUE (netlist.KaddPermID (id));
        ASSERT_TRUE (netlist.KaddDynamicID ((juce::uint16) (100 + id)));
    }
    // The maps are rebuilt by hand because this test does not go through a load.
    netlist.KrebuildModuleMaps (65536);

    juce::uint16 dynamicID = 0;
    EXPECT_TRUE (netlist.KlookupDynamicID (4, dynamicID));
    EXPECT_EQ (104, dynamicID);
    EXPECT_FALSE (netlist.KlookupDynamicID (5, dynamicID));
}

// Device ID 0 is refused by the save, the file load and the memory load alike, each with its own
// message. The file that its name would lead to is seeded first, to prove that none of them writes
// to it.
TEST_F (NetlistCache, DeviceIDZeroTouchesNoFile)
{
    const auto file = KnetlistFile (0);
    KImagesTest::KwriteBytes (file, "keep", 4);

    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (0, 1));
    EXPECT_FALSE (netlist.KwriteToCacheFile());
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanNetlist->KwriteToCacheFile: Cannot read, device ID 0"));
    EXPECT_FALSE (netlist.KloadFromCacheFile());
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanNetlist->KloadFromCacheFile: Cannot load, device ID 0"));

    // The buffer handed over has a valid size, so the refusal can be put down to the device ID.
    juce::uint32 size = 0;
    const auto* data = netlist.KgetEntireNetlistBuffer (size);
    EXPECT_FALSE (netlist.KloadFromMemoryBuffer (data, (int) size));
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanNetlist->KloadFromMemoryBuffer: Cannot load, device ID 0"));

    EXPECT_EQ ("keep", file.loadFileAsString());
}

TEST_F (NetlistCache, MissingFileIsReported)
{
    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    EXPECT_FALSE (netlist.KloadFromCacheFile());
    // The path follows the message with no separator between them, and the test pins that exact
    // text.
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanNetlist->KloadFromCacheFile: File Not Found" + KnetlistFile().getFullPathName()));
}

// Both loaders must accept lengths from the core area up to the whole buffer, limits included. For
// two Pembra cores that is 16384 to 16384 + 1073152 = 1089536 bytes, for Calvoria 4096 to 65536.
// Each limit is tried together with a length one byte outside it.
TEST_F (NetlistCache, FileMustCoverTheCoreAreaAndFitTheBuffer)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<KDSPKelvanNetlist>()> make;
        juce::uint32 cores;
        int length;
        bool loads;
    };

    const auto pembra = [] { return std::make_unique<KDSPPembraNetlist>(); };
    const auto calvoria = [] { return std::make_unique<KDSPCalvoriaNetlist>(); };
    const Case cases[] = {
        { "Pembra below the core area", pembra, 2, 16383, false },
        { "Pembra of the core area", pembra, 2, 16384, true },
        { "Pembra of the buffer", pembra, 2, 16384 + 1073152, true },
        { "Pembra above the buffer", pembra, 2, 16384 + 1073152 + 1, false },
        { "Calvoria below the core area", calvoria, 1, 4095, false },
        { "Calvoria of the core area", calvoria, 1, 4096, true },
        { "Calvoria of the buffer", calvoria, 1, 65536, true },
        { "Calvoria above the buffer", calvoria, 1, 65537, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All the bytes are zero, so within a family the cases differ in length alone.
        const juce::MemoryBlock bytes ((size_t) c.length, true);
        KImagesTest::KwriteBytes (KnetlistFile(), bytes.getData(), bytes.getSize());

        const auto fileMessage = "KDSPKelvanNetlist->KloadFromCacheFile: File data less than netlist size or larger than buffer. Invalid netlist file";
        const auto memoryMessage = "KDSPKelvanNetlist->KloadFromMemoryBuffer: data less than netlist size or larger than buffer.";
        // The log keeps growing over the cases, so the counts are taken beforehand and each
        // refusal must add exactly one line.
        const auto fileRefusals = KcountMessages (fileMessage);
        const auto memoryRefusals = KcountMessages (memoryMessage);

        auto fromFile = c.make();
        ASSERT_TRUE (fromFile->KinitializeNetlistHeader (KImagesTest::kDeviceID, c.cores));
        EXPECT_EQ (c.loads, fromFile->KloadFromCacheFile());
        EXPECT_EQ (fileRefusals + (c.loads ? 0 : 1), KcountMessages (fileMessage));

        // A fresh object is used for the memory load, so the file load before it cannot influence
        // the outcome.
        auto fromMemory = c.make();
        ASSERT_TRUE (fromMemory->KinitializeNetlistHeader (KImagesTest::kDeviceID, c.cores));
        EXPECT_EQ (c.loads, fromMemory->KloadFromMemoryBuffer (bytes.getData(), c.length));
        EXPECT_EQ (memoryRefusals + (c.loads ? 0 : 1), KcountMessages (memoryMessage));
        if (c.loads)
        {
            // The used length follows the data given, even when that covers no more than the core
            // area.
            EXPECT_EQ ((juce::uint32) c.length, fromMemory->KgetUsedLength());
        }
    }
}

// Each call has one bad argument: a null pointer with an acceptable length, then a valid pointer
// with a negative length.
TEST_F (NetlistCache, MemoryLoaderRefusesNoBytes)
{
    KDSPCalvoriaNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    EXPECT_FALSE (netlist.KloadFromMemoryBuffer (nullptr, 65536));
    EXPECT_FALSE (netlist.KloadFromMemoryBuffer ("x", -1));
}

TEST_F (NetlistCache, LoadLeavesNothingOfTheImageBefore)
{
    KDSPPembraNetlist netlist;
    fillTwoCorePembra (netlist);
    juce::uint32 size = 0;
    const auto* entire = netlist.KgetEntireNetlistBuffer (size);
    // The image is copied out because the load below writes into the same netlist that owns these
    // bytes.
    const juce::MemoryBlock larger (entire, size);

    // A load into the same buffer of a shorter image: the earlier parameter text must not
    // show through past the new image's end.
    juce::MemoryBlock shorter (larger.getData(), 16384 + 24576);
    // The cut at 16384 + 24576 = 40960 bytes keeps the core area and what follows it but drops the
    // parameter record. That record must then be gone from the whole buffer too.
    ASSERT_TRUE (netlist.KloadFromMemoryBuffer (shorter.getData(), (int) shorter.getSize()));
    // The pointer is fetched again after the load and not reused from before it.
    entire = netlist.KgetEntireNetlistBuffer (size);
    const auto decoded = KImageDecoder::KdecodePembraNetlist (entire, size, 2);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    EXPECT_TRUE (decoded.records.empty());
}

TEST_F (NetlistCache, FolderInThePlaceOfTheFileIsNotReplaced)
{
    // Creating a file below the cache file's path makes that path a folder, and one that is not
    // empty.
    ASSERT_TRUE (KnetlistFile().getChildFile ("inside").create().wasOk());

    KDSPPembraNetlist netlist;
    fillTwoCorePembra (netlist);
    EXPECT_FALSE (netlist.KwriteToCacheFile());
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanNetlist->KwriteToCacheFile: error removing old netlist File:" + KnetlistFile().getFullPathName()));
    // The log line alone would not prove that the folder survived, so its content is checked as
    // well.
    EXPECT_TRUE (KnetlistFile().getChildFile ("inside").existsAsFile());
}

TEST_F (NetlistCache, WriteThatCannotCreateTheFileFails)
{
    KDSPPembraNetlist netlist;
    fillTwoCorePembra (netlist);

    // The log file is made at the first line and stays where it is: make it before the
    // folder moves.
    netlist.KgetNetlistPos (7);
    ASSERT_TRUE (log.Kcontains ("KgetNetlistPos"));

    // Neither this folder nor its parent exists, so the save finds no place to create its file.
    const auto missing = KappDataFile ("missing").getChildFile ("folder");
    // From here to the end of the test the cache path lies in the missing folder.
    ScopedAppDataFolder folder (missing.getFullPathName());
    EXPECT_FALSE (netlist.KwriteToCacheFile());
    EXPECT_TRUE (log.Kcontains ("KDSPKelvanNetlist->KwriteToCacheFile: error writing netlist File:"));
    EXPECT_FALSE (missing.getChildFile (juce::String (KImagesTest::kDeviceID) + "_Netlist.dat").exists());
}

// A unit without a cache file keeps its netlist's buffer unmade until something reads or
// writes it; whichever reader comes first must see the bytes an initialised netlist always
// had: 0xFF everywhere but the zeroed core headers.
TEST_F (NetlistCache, NetlistWithoutCacheReadsAsTheInitialisedImageWhicheverReaderComesFirst)
{
    // Here size is the whole buffer and used is the part that goes to the cache file. With two
    // Pembra cores these are 1089536 and 40960 bytes; for Calvoria both are 65536.
    struct Family
    {
        const char* name;
        std::function<std::unique_ptr<KDSPKelvanNetlist>()> make;
        juce::uint32 cores, coreBlock, size, used;
    };
    const Family families[] = {
        { "Pembra, one core", [] { return std::make_unique<KDSPPembraNetlist>(); }, 1, 8192, 8192 + 1073152, 8192 + 24576 },
        { "Pembra, two cores", [] { return std::make_unique<KDSPPembraNetlist>(); }, 2, 8192, 16384 + 1073152, 16384 + 24576 },
        { "Calvoria", [] { return std::make_unique<KDSPCalvoriaNetlist>(); }, 1, 4096, 65536, 65536 },
    };

    using Reader = std::function<juce::MemoryBlock (KDSPKelvanNetlist&)>;
    const auto entire = [] (KDSPKelvanNetlist& netlist)
    {
        juce::uint32 size = 0;
        const auto* data = netlist.KgetEntireNetlistBuffer (size);
        return data != nullptr ? juce::MemoryBlock (data, size) : juce::MemoryBlock();
    };
    // Each entry makes a different call the first to touch the buffer, then returns the whole of
    // it, so every route is held to the same expected bytes.
    const std::pair<const char*, Reader> firstReaders[] = {
        { "entire buffer", entire },
        { "filled buffer", [&entire] (KDSPKelvanNetlist& netlist) { filledBytes (netlist); return entire (netlist); } },
        { "hash", [&entire] (KDSPKelvanNetlist& netlist) { netlist.KgenerateHash(); return entire (netlist); } },
        { "cache file", [&entire] (KDSPKelvanNetlist& netlist)
          {
              EXPECT_TRUE (netlist.KwriteToCacheFile());
              return entire (netlist);
          } },
        { "a second initialisation", [&entire] (KDSPKelvanNetlist& netlist)
          {
              // Initialising again before anything was read must lead to the same image as
              // initialising once.
              EXPECT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, netlist.KgetCoreCount()));
              return entire (netlist);
          } },
    };

    for (const auto& family : families)
        for (const auto& reader : firstReaders)
        {
            SCOPED_TRACE (juce::String (family.name) + ", first reader: " + reader.first);
            // The turn before this one saved a file under the same name, and the load below has to
            // miss.
            KnetlistFile().deleteFile();

            std::vector<juce::uint8> expected (family.size, 0xff);
            // The expected image is built by hand: fill everywhere, then zeros over the header at
            // the start of each core block. With two Pembra cores the headers begin at 0 and 8192.
            for (juce::uint32 core = 0; core < family.cores; ++core)
                std::fill_n (expected.begin() + core * family.coreBlock, KDSPKelvanNetlist::kCoreHeaderSize, (juce::uint8) 0);
            // The hash covers the core blocks and not the rest of the buffer, so for two Pembra
            // cores it runs over 16384 bytes.
            const auto expectedHash = KUtility::KgetMD5Text (expected.data(), family.cores * family.coreBlock);

            auto netlist = family.make();
            ASSERT_TRUE (netlist->KinitializeNetlistHeader (KImagesTest::kDeviceID, family.cores));
            ASSERT_FALSE (netlist->KloadFromCacheFile());
            // Both sizes must already be right here, before any reader has asked for the bytes.
            EXPECT_EQ (family.size, netlist->KgetBufferSize());
            EXPECT_EQ (family.used, netlist->KgetUsedLength());

            const auto bytes = reader.second (*netlist);
            ASSERT_EQ ((size_t) family.size, bytes.getSize());
            EXPECT_EQ (0, std::memcmp (expected.data(), bytes.getData(), expected.size()));
            EXPECT_EQ (expectedHash, netlist->KgenerateHash());

            // The file must hold the first used bytes of the expected image, whichever reader came
            // first.
            ASSERT_TRUE (netlist->KwriteToCacheFile());
            const auto written = KImagesTest::KreadBytes (KnetlistFile());
            ASSERT_EQ ((size_t) family.used, written.getSize());
            EXPECT_EQ (0, std::memcmp (expected.data(), written.getData(), written.getSize()));
        }
}

// A header written before any reader lands in the buffer made for it, over the zeroed header.
TEST_F (NetlistCache, FirstWriteToAnUnmadeBufferKeepsTheRestOfTheInitialisedImage)
{
    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 2));
    // The two bytes of 0x0203 differ, so their order can be checked: core 1 begins at 8192, where
    // 0x02 must come before 0x03.
    netlist.KsetHeaderNumOfModule (1, 0x0203);

    juce::uint32 size = 0;
    const auto* bytes = netlist.KgetEntireNetlistBuffer (size);
    ASSERT_NE (nullptr, bytes);
    ASSERT_EQ (16384u + 1073152u, size);
    EXPECT_EQ (0x02, bytes[8192]);
    EXPECT_EQ (0x03, bytes[8193]);
    // The offsets probe the edges of both zeroed headers. Each is 24 bytes long, so 23 is the last
    // zero and 24 the first fill byte; in core 1 the zeros resume at 8194, right after the count.
    for (juce::uint32 at : { 0u, 23u, 8194u, 8192u + 23u })
        EXPECT_EQ (0x00, bytes[at]) << at;
    // 16384 is the first byte behind the core area, and size - 1 is the last of the buffer.
    for (juce::uint32 at : { 24u, 8191u, 8192u + 24u, 16384u, size - 1 })
        EXPECT_EQ (0xff, bytes[at]) << at;
}

// Proxies read one unit's netlist from several threads; the buffer is made once, by whichever
// comes first, and every reader sees the same initialised bytes.
TEST_F (NetlistCache, ReadersOnSeveralThreadsShareTheOneBufferTheFirstMakes)
{
    // A netlist makes its buffer once, so each round needs a new one to give the threads another
    // chance to collide.
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE (round);
        KDSPPembraNetlist netlist;
        ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 2));

        constexpr int readers = 4;
        const juce::uint8* seen[readers] = {};
        juce::uint8 lastByte[readers] = {};
        std::vector<std::thread> threads;
        // The index is captured by value because the loop changes it while threads are starting.
        // Each thread writes to its own array elements, so the results need no lock.
        for (int i = 0; i < readers; ++i)
            threads.emplace_back ([&, i]
            {
                juce::uint32 size = 0;
                seen[i] = netlist.KgetEntireNetlistBuffer (size);
                // The last byte is read inside the thread, which checks that the buffer was
                // already filled to its end when the pointer was handed out.
                lastByte[i] = seen[i][size - 1];
            });
        // The results may be compared only after every thread has been joined.
        for (auto& thread : threads)
            thread.join();

        for (int i = 0; i < readers; ++i)
        {
            // Equal pointers show that a single buffer was made and not one for each thread.
            EXPECT_EQ (seen[0], seen[i]);
            EXPECT_EQ (0xff, lastByte[i]);
        }
    }
}
