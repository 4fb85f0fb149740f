/*
 * Writes small recovery files with known contents, loads them into KPembraRecoveryFirmware and
 * checks the parts, the images prepared for the network and the model code stamped into part 1.
 * FourPartFile describes one file and can falsify a length or leave pieces out, so the same struct
 * yields good and damaged input. The RecoveryFiles fixture supplies temporary folders; the tests
 * write there, load, then inspect parts, image, log and files. A load has to come before a prepare
 * or stamp call, because those work on the parts that the load filled.
 */
#include "discovery/KPembraRecoveryFirmware.h"
#include "discovery/tests/KFirmwareFixtures.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace
{
    using KFirmwareFixtures::Kbuild;
    using KFirmwareFixtures::KimageBytes;
    using KFirmwareFixtures::KreadBytes;
    using KFirmwareFixtures::KsameBytes;
    using KFirmwareFixtures::KtoHex;

    constexpr juce::uint32 kFlashSize = KPembraRecoveryFirmware::kFlashImageSize;

    // Takes ints so that character literals and values above 0x7f can stand in one list without
    // narrowing errors; each value is then cut to its low byte.
    juce::MemoryBlock bytesOf (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (const auto value : values)
        {
            const auto byte = (juce::uint8) value;
            block.append (&byte, 1);
        }
        return block;
    }

    // Copies a part out of the firmware. A part without data becomes an empty block, so a case
    // table can expect it with {}.
    juce::MemoryBlock partBytes (const KPembraRecoveryFirmware& firmware, int number)
    {
        const auto& part = firmware.KgetPart (number);
        return part.data == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (part.data.get(), part.size);
    }

    // Shifts the value apart instead of copying its memory, so the result does not depend on the
    // host's byte order: 5 is written as 00 00 00 05.
    void appendBigEndian (juce::MemoryBlock& block, juce::uint32 value)
    {
        const juce::uint8 bytes[] = { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16), (juce::uint8) (value >> 8),
                                      (juce::uint8) value };
        block.append (bytes, 4);
    }

    /** The flash image with a marker at each end, so that a shifted read shows. */
    const juce::MemoryBlock& flashImage()
    {
        // The lambda runs on the first call and the block is then kept until the program ends, so
        // the tests share one image and nobody pays for filling it again.
        static const juce::MemoryBlock flash = []
        {
            juce::MemoryBlock block (kFlashSize, true);
            block[0] = (char) 0xa5;
            block[kFlashSize - 1] = (char) 0x5a;
            return block;
        }();
        return flash;
    }

    /** A recovery file of the four-part layout, boot ID 0x61 0x20 and a header CRC of zeros
        (the load skips it). Lengths not given are the parts' own; the file can be cut short. */
    struct FourPartFile
    {
        juce::MemoryBlock part1 = bytesOf ({ 'l', 'o', 'a', 'd', 'r' });
        // The optional lengths change the number written to the file, not the bytes that follow
        // it. A length that disagrees with its part is how the damaged files are made.
        std::optional<juce::uint32> length1;
        // False leaves out the bytes of part 2 but still writes everything after them, so the file
        // becomes shorter by the flash size.
        bool withFlash = true;
        std::optional<juce::uint32> length2;
        juce::MemoryBlock part3 = bytesOf ({ 1, 2, 3 });
        // False leaves out part 4 together with its length, so the file ends right after part 3.
        bool withLength3 = true;
        std::optional<juce::uint32> length3;
        juce::MemoryBlock part4 = bytesOf ({ 10, 11, 12, 13, 14 });
        size_t cutBytes = 0;

        /** Writes the file piece by piece: the flash image is not copied into a block. */
        void KwriteTo (const juce::File& file) const
        {
            auto head = bytesOf ({ 0, 0, 0, 0, 0x61, 0x20 });
            appendBigEndian (head, length1.value_or ((juce::uint32) part1.getSize()));
            head.append (part1.getData(), part1.getSize());

            // The tail holds L2, part 3, L3 and part 4. With the defaults that is 4 + 3 + 4 + 5 =
            // 16 bytes.
            juce::MemoryBlock tail;
            appendBigEndian (tail, length2.value_or ((juce::uint32) part3.getSize()));
            tail.append (part3.getData(), part3.getSize());
            if (withLength3)
            {
                appendBigEndian (tail, length3.value_or ((juce::uint32) part4.getSize()));
                tail.append (part4.getData(), part4.getSize());
            }
            jassert (cutBytes <= tail.getSize()); // cuts reach into the tail only
            // The subtraction is unsigned, so cutBytes must not exceed the tail. With an empty
            // part 3 and no L3 the tail is the 4 bytes of L2, and a cut of 1 leaves 3.
            tail.setSize (tail.getSize() - cutBytes);

            // A juce::FileOutputStream opens an existing file at its end. Without the delete, the
            // next case of a loop would be appended to the previous one.
            file.deleteFile();
            juce::FileOutputStream out (file);
            EXPECT_TRUE (out.openedOk());
            out.write (head.getData(), head.getSize());
            if (withFlash)
                out.write (flashImage().getData(), kFlashSize);
            out.write (tail.getData(), tail.getSize());
            // The stream buffers its writes, so the status can tell about a failed write to disk
            // only once the buffer is flushed.
            out.flush();
            EXPECT_TRUE (out.getStatus().wasOk());
        }
    };

    bool holdsTheFlashImage (const KPembraRecoveryFirmware& firmware)
    {
        const auto& part = firmware.KgetPart (2);
        // The size is compared first, so memcmp never reads past a part that is shorter than the
        // flash image.
        return part.size == kFlashSize && std::memcmp (part.data.get(), flashImage().getData(), kFlashSize) == 0;
    }

    // Gives each test its own folders and process state. stateReset is declared before appData, so
    // it is built first and destroyed last, after the temporary folders are gone.
    class RecoveryFiles : public ::testing::Test
    {
    protected:
        juce::File file (const juce::String& name) const { return appData.KgetHome().getChildFile (name); }

        juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
        {
            // EXPECT is used because an ASSERT cannot return from a function that has a return
            // value; the caller goes on even if the write failed.
            EXPECT_TRUE (file (name).replaceWithData (bytes.getData(), bytes.getSize()));
            return file (name);
        }

        /** A loaded four-part recovery of type 3. */
        KPembraRecoveryFirmware::Ptr loaded (const FourPartFile& layout) const
        {
            KPembraRecoveryFirmware::Ptr firmware (new KPembraRecoveryFirmware (3));
            layout.KwriteTo (file ("recovery.bin"));
            EXPECT_TRUE (firmware->KloadRecoveryFile (4, file ("recovery.bin")));
            return firmware;
        }

        juce::File appDataFile (const juce::String& name) const { return appData.KgetAppDataFolder().getChildFile (name); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KTemporaryAppData appData;
    };
}

// --- reading the file ---

TEST_F (RecoveryFiles, FourPartLayoutReadsEveryLengthAgainstTheFile)
{
    // One layout and its expected result. For a layout that must not load, part3 and part4 are not
    // looked at.
    struct Case
    {
        const char* what;
        FourPartFile layout;
        bool loads;
        juce::MemoryBlock part3;
        juce::MemoryBlock part4;
    };

    const auto part3 = bytesOf ({ 1, 2, 3 });
    const auto part4 = bytesOf ({ 10, 11, 12, 13, 14 });

    // Applies one change to a default layout and returns it, so each row below shows just what
    // differs from a good file.
    const auto make = [] (auto change) { FourPartFile layout; change (layout); return layout; };

    // The lengths sit right at the limits: L2 = 4 with 3 bytes left and L3 = 6 with 5 bytes left
    // must both fail, while L3 = 5 with 9 bytes left loads the first five. For the wrapping L1,
    // 0xfdfffff2 plus the 14 bytes of header, L1 and L2 gives 0xfe000000, so adding a flash size
    // of 0x02000000 or more passes 32 bits, and a sum kept in 32 bits would look small enough to
    // fit.
    const Case cases[] = {
        { "all four parts", {}, true, part3, part4 },
        { "L2 = 0", make ([] (auto& f) { f.part3 = {}; }), true, {}, part4 },
        { "L2 = 0, nothing after it", make ([] (auto& f) { f.part3 = {}; f.withLength3 = false; }), true, {}, {} },
        { "ends after part 3", make ([] (auto& f) { f.withLength3 = false; }), true, part3, {} },
        { "empty part 4", make ([] (auto& f) { f.part4 = {}; }), true, part3, {} },
        { "bytes after part 4", make ([] (auto& f) { f.part4.append ("tail", 4); f.length3 = 5; }), true, part3, part4 },
        { "one byte short of part 2 and L2",
          make ([] (auto& f) { f.part3 = {}; f.withLength3 = false; f.cutBytes = 1; }), false, {}, {} },
        { "no room for part 2", make ([] (auto& f) { f.withFlash = false; }), false, {}, {} },
        { "L1 that wraps 32 bits", make ([] (auto& f) { f.length1 = 0xfdfffff2u; f.withFlash = false; }), false, {}, {} },
        { "L1 of 4 GiB", make ([] (auto& f) { f.length1 = 0xffffffffu; f.withFlash = false; }), false, {}, {} },
        { "part 3 runs past the end", make ([] (auto& f) { f.withLength3 = false; f.length2 = 4; }), false, {}, {} },
        { "L2 of 4 GiB", make ([] (auto& f) { f.length2 = 0xffffffffu; }), false, {}, {} },
        { "part 4 runs past the end", make ([] (auto& f) { f.length3 = 6; }), false, {}, {} },
        { "L3 of 4 GiB", make ([] (auto& f) { f.length3 = 0xffffffffu; }), false, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KPembraRecoveryFirmware firmware (3);
        c.layout.KwriteTo (file ("recovery.bin"));
        ASSERT_EQ (c.loads, firmware.KloadRecoveryFile (4, file ("recovery.bin")));
        // The boot ID is checked before the refused layouts are skipped: it is read from the
        // header even when a later length makes the load fail.
        EXPECT_EQ (0x61, firmware.KgetBootIDHigh());
        EXPECT_EQ (0x20, firmware.KgetBootIDLow());
        if (! c.loads)
            continue;

        EXPECT_TRUE (KsameBytes (c.layout.part1, partBytes (firmware, 1)));
        EXPECT_TRUE (holdsTheFlashImage (firmware));
        EXPECT_TRUE (KsameBytes (c.part3, partBytes (firmware, 3)));
        EXPECT_TRUE (KsameBytes (c.part4, partBytes (firmware, 4)));
    }
}

// Type 3 with kind 5 and type 9 with kind 4 both take the single-part path, whereas the test above
// gets its four parts from type 3 with kind 4. Type and kind therefore decide the layout together.
TEST_F (RecoveryFiles, OtherKindsAndTypesReadEverythingAfterTheHeaderAsPart1)
{
    FourPartFile().KwriteTo (file ("four-part.bin"));
    const auto fourPart = KreadBytes (file ("four-part.bin"));
    // The header is 6 bytes: 4 of CRC and 2 of boot ID. What follows starts with L1, which must
    // turn up in part 1 as plain data here.
    const auto afterHeader = juce::MemoryBlock (static_cast<const char*> (fourPart.getData()) + 6, fourPart.getSize() - 6);
    const auto small = bytesOf ({ 0xde, 0xad, 0xbe, 0xef, 0x50, 0x21, 'o', 'n', 'e' });

    struct Case { const char* what; int type; int kind; juce::MemoryBlock file; juce::MemoryBlock part1; int high; };
    // The last row is the smallest file that loads: exactly six bytes, which leave part 1 empty
    // without being an error.
    const Case cases[] = {
        { "type-3 file loaded for the Hollin recovery", 3, 5, fourPart, afterHeader, 0x61 },
        { "another type with kind 4", 9, 4, small, bytesOf ({ 'o', 'n', 'e' }), 0x50 },
        { "header alone", 13, 4, bytesOf ({ 0, 0, 0, 0, 0x61, 0x24 }), {}, 0x61 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KPembraRecoveryFirmware firmware (c.type);
        ASSERT_TRUE (firmware.KloadRecoveryFile (c.kind, write ("single.bin", c.file)));
        EXPECT_TRUE (KsameBytes (c.part1, partBytes (firmware, 1)));
        EXPECT_EQ (c.high, firmware.KgetBootIDHigh());
        for (int number : { 2, 3, 4 })
            EXPECT_EQ (0u, firmware.KgetPart (number).size) << number;
    }
}

// Both minimum sizes are missed by one byte: 5 of the 6 header bytes, and for type 3 with kind 4,
// 9 of the 10 bytes that header and L1 need. The other rows give paths with no file content to
// read.
TEST_F (RecoveryFiles, FilesWithoutAWholeHeaderAreRefused)
{
    // The folder has to exist, so that its row tests a path that is present but is not a file,
    // unlike the missing one.
    ASSERT_TRUE (file ("folder").createDirectory().wasOk());

    struct Case { const char* what; int type; juce::File file; };
    const Case cases[] = {
        { "five bytes", 9, write ("five.bin", bytesOf ({ 1, 2, 3, 4, 5 })) },
        { "empty", 9, write ("empty.bin", {}) },
        { "four-part layout without L1", 3, write ("nine.bin", bytesOf ({ 0, 0, 0, 0, 0x61, 0x20, 0, 0, 0 })) },
        { "missing", 9, file ("missing.bin") },
        { "folder", 9, file ("folder") },
        { "empty path", 9, juce::File() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KPembraRecoveryFirmware firmware (c.type);
        EXPECT_FALSE (firmware.KloadRecoveryFile (4, c.file));
        EXPECT_EQ (0u, firmware.KgetPart (1).size);
    }
}

// --- the network recovery image ---

TEST_F (RecoveryFiles, NetworkImageIsPackedAsTheOnlyEntryOfItsArchive)
{
    auto firmware = loaded ({});

    // Files of an earlier recovery stand where the new ones go.
    ASSERT_TRUE (appDataFile ("recovery.zfw").replaceWithText ("stale image"));
    ASSERT_TRUE (appDataFile ("recovery.zip").replaceWithText ("stale archive"));

    ASSERT_TRUE (firmware->KpreparePembraNetworkRecoveryBuffer());

    const auto golden = KreadBytes (juce::File (KDISCOVERY_GOLDEN_FOLDER).getChildFile ("recovery-3-5.zfw"));
    // The size is asserted before anything else is compared, so an empty or wrong golden file
    // stops the test here. The size field checked below holds 16, which is these 24 bytes less the
    // first 8.
    ASSERT_EQ (24u, golden.getSize());
    const auto image = KreadBytes (appDataFile ("recovery.zfw"));
    EXPECT_TRUE (KsameBytes (golden, image));
    EXPECT_EQ (16u, juce::ByteOrder::bigEndianInt (static_cast<const char*> (image.getData()) + 4)) << "the size field";

    // python3 checks the CRC-32 and opens the archive that the proxy will send.
    const auto archive = write ("sent.zip", KimageBytes (*firmware));
    // The archive on disk and the one held in memory must be the same bytes, so checking the copy
    // below covers both.
    EXPECT_TRUE (KsameBytes (KreadBytes (appDataFile ("recovery.zip")), KimageBytes (*firmware)));
    // One call runs two commands split by the semicolon: the first prints a checksum for the
    // image, the second lists the archive's entries with their contents.
    const auto output = Kbuild ({ "crc", appDataFile ("recovery.zfw").getFullPathName(), "4", ";",
                                  "entries", archive.getFullPathName() });
    // The checksum line must equal the first four bytes of the image, and the second line must be
    // the one entry with the golden bytes. A further entry would add output and break the match.
    EXPECT_EQ (KtoHex (image.getData(), 4) + "\nrecovery.zfw " + KtoHex (golden.getData(), golden.getSize()),
               output.trimEnd());

    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (appData.KgetAppDataFolder()));
}

TEST_F (RecoveryFiles, NetworkImageNeedsParts3And4)
{
    const auto make = [] (auto change) { FourPartFile layout; change (layout); return layout; };
    // Part 4 is missing in two ways: without L3 the file ends early, and with an empty part 4 it
    // holds an L3 of 0. Both files load, so the refusal has to come from the prepare call.
    const FourPartFile layouts[] = {
        make ([] (auto& f) { f.part3 = {}; }),
        make ([] (auto& f) { f.withLength3 = false; }),
        make ([] (auto& f) { f.part4 = {}; }),
    };

    for (const auto& layout : layouts)
    {
        // The capture is made anew for each layout, so a message logged for an earlier one cannot
        // satisfy this check.
        KTest::KLogCapture log (1);
        auto firmware = loaded (layout);
        EXPECT_FALSE (firmware->KpreparePembraNetworkRecoveryBuffer());
        EXPECT_TRUE (log.Kcontains ("KPembraRecoveryFirmware::KpreparePembraNetworkRecoveryBuffer: Invalid data buffer"));
        EXPECT_EQ (0u, firmware->KgetImageSize());
    }
}

TEST_F (RecoveryFiles, ImageTheDiskCutsShortIsNeverPackedOrSent)
{
    // A large image that packs small: the disk takes the whole archive but not the image.
    FourPartFile layout;
    // The 100000 zero bytes put the image above the 50000-byte limit used below, while they
    // compress to an archive far smaller than that.
    layout.part3 = juce::MemoryBlock (100000, true);
    auto firmware = loaded (layout);
    // This first run, without a limit, proves that the archive fits below 50000 bytes. It also
    // leaves an image and files behind, which the failing run has to clear.
    ASSERT_TRUE (firmware->KpreparePembraNetworkRecoveryBuffer());
    ASSERT_GT (firmware->KgetImageSize(), 0u);
    ASSERT_LT (firmware->KgetImageSize(), 50000u);

    bool prepared = true;
    {
        // The limit ends with this block, before the checks run, so it holds for the prepare call
        // alone.
        KTest::KScopedFileSizeLimit limit (50000);
        prepared = firmware->KpreparePembraNetworkRecoveryBuffer();
    }

    EXPECT_FALSE (prepared);
    EXPECT_EQ (0u, firmware->KgetImageSize()) << "the earlier image is not sent in its place";
    EXPECT_FALSE (appDataFile ("recovery.zip").exists());
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (appData.KgetAppDataFolder()));
}

// Preparing the Hollin image hands part 1 over rather than copying it: afterwards the part has
// size 0 and null data. A second call finds nothing to move and fails but keeps the image, whereas
// a failed Pembra prepare in the test above drops the earlier one.
TEST_F (RecoveryFiles, HollinImageMovesPart1OnlyOnce)
{
    KTest::KLogCapture log (1);
    KPembraRecoveryFirmware firmware (5);
    ASSERT_TRUE (firmware.KloadRecoveryFile (5, write ("hollin.bin", bytesOf ({ 0, 0, 0, 0, 0x70, 0x01, 'h', 'o', 'l' }))));

    EXPECT_TRUE (firmware.KprepareHollinNetworkRecoveryBuffer());
    EXPECT_TRUE (KsameBytes (bytesOf ({ 'h', 'o', 'l' }), KimageBytes (firmware)));
    EXPECT_EQ (0u, firmware.KgetPart (1).size);
    EXPECT_EQ (nullptr, firmware.KgetPart (1).data);
    // This check must come before the second prepare call, which logs that very text into the same
    // capture.
    EXPECT_FALSE (log.Kcontains ("Invalid data buffer"));

    EXPECT_FALSE (firmware.KprepareHollinNetworkRecoveryBuffer());
    EXPECT_TRUE (log.Kcontains ("KPembraRecoveryFirmware::KprepareHollinNetworkRecoveryBuffer: Invalid data buffer"));
    EXPECT_TRUE (KsameBytes (bytesOf ({ 'h', 'o', 'l' }), KimageBytes (firmware))) << "the moved image stays";
}

TEST_F (RecoveryFiles, ModelCodeIsStampedOnlyWhereBothBytesFit)
{
    constexpr juce::uint32 offset = KPembraRecoveryFirmware::kModelCodeOffset;

    struct Case { juce::uint32 part1Size; bool stamped; };
    // The code takes two bytes, so offset + 2 is the smallest part that can hold it. At offset + 1
    // the first byte would still fit, yet nothing may be written.
    for (const auto& c : { Case { offset + 2, true }, Case { offset + 100, true }, Case { offset + 1, false },
                           Case { offset, false }, Case { 0, false } })
    {
        SCOPED_TRACE (c.part1Size);
        KTest::KLogCapture log (1);

        // Six header bytes are added so that part 1 gets exactly part1Size bytes. They are all
        // zero, so a stamped byte stands out.
        juce::MemoryBlock content (6 + c.part1Size, true);
        KPembraRecoveryFirmware firmware (9);
        ASSERT_TRUE (firmware.KloadRecoveryFile (4, write ("fenna.bin", content)));

        // The model code is stored low byte first: 0x6120 becomes 0x20 at the offset and 0x61
        // behind it.
        EXPECT_EQ (c.stamped, firmware.KreplaceFennaFirmwareInfo (0x6120));
        const auto part1 = partBytes (firmware, 1);
        if (c.stamped)
        {
            EXPECT_EQ (0x20, (juce::uint8) part1[offset]);
            EXPECT_EQ (0x61, (juce::uint8) part1[offset + 1]);
        }
        else
        {
            // The whole part is compared with zeros, so a half-written code would show as well.
            EXPECT_TRUE (KsameBytes (juce::MemoryBlock (c.part1Size, true), part1)) << "nothing written";
            EXPECT_TRUE (log.Kcontains ("KPembraRecoveryFirmware::KreplaceFennaFirmwareInfo: Invalid data buffer : "
                                        "BootID segment not exists"));
        }
    }
}
