/*
 * Packs and unpacks ZIP archives through KUtility, on disk and in memory, and checks what is
 * refused. Most tests build a small archive in memory with makeArchive, some then alter chosen
 * bytes of it, and pass it to the functions that validate, read one entry or unpack into a folder.
 * The rule behind many of them is that a refused archive leaves no file in the target folder, even
 * when a good entry stands before the bad one. The fixture supplies a temporary folder for each
 * test, with the target as a path inside it.
 */
#include "foundation/KZipArchives.h"
#include "tests/support/KExpectedAssertion.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    struct Entry
    {
        juce::String name;
        juce::String content;
        // Deflate level: 9 compresses hardest, while 0 stores the bytes as they are. Some tests
        // use both, because stored and deflated entries are read in different ways.
        int level = 9;
    };

    // Whole minutes: the framework writes the seconds field of a zip time without halving it.
    const juce::Time kEntryTime (2020, 4, 6, 7, 8, 0);

    // Entries are written in the order given, and equal names are kept, which the tests of entry
    // order and duplicate names rely on.
    juce::MemoryBlock makeArchive (const std::vector<Entry>& entries)
    {
        juce::ZipFile::Builder builder;
        for (const auto& e : entries)
        {
            // From the text's own bytes: an empty memory block has no address, which the stream
            // would copy from.
            auto stream = std::make_unique<juce::MemoryInputStream> (e.content.toRawUTF8(), e.content.getNumBytesAsUTF8(), true);
            // The builder takes ownership of the stream, hence the release. The stream keeps its
            // own copy of the text.
            builder.addEntry (stream.release(), e.level, e.name, kEntryTime);
        }
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    // The length is passed separately because a block can be larger than the entry read into it.
    juce::String textOf (const juce::MemoryBlock& block, size_t size)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) size);
    }

    // Breaks the local header of entry number `index` (0-based), leaving the directory intact.
    void breakLocalHeader (juce::MemoryBlock& archive, int index)
    {
        auto* bytes = static_cast<char*> (archive.getData());
        int found = -1;
        // Adding 4 to i, rather than taking 4 from the size, keeps the unsigned comparison right
        // for a block shorter than a signature. The count starts at -1 and goes up only on a
        // match, so index 1 stops at the second local header.
        for (size_t i = 0; i + 4 <= archive.getSize(); ++i)
            if (std::memcmp (bytes + i, "PK\x03\x04", 4) == 0 && ++found == index)
            {
                // Changes the third byte of the four-byte signature, so the directory still points
                // here but finds no local header.
                bytes[i + 2] = 0x7F;
                return;
            }
        // FAIL returns from the function, which works only in a function returning void. The
        // caller carries on with the failure recorded.
        FAIL() << "no local header " << index;
    }
}

class ZipArchives : public ::testing::Test
{
protected:
    // Creates the parent folders too, so a test can name a nested path directly. It uses EXPECT
    // because the ASSERT macros cannot stand in a function that returns a value.
    juce::File makeFile (const juce::String& relativePath, const juce::String& content)
    {
        const auto file = folder.KgetFolder().getChildFile (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (content, false, false, nullptr));
        return file;
    }

    // Lists folders as well as files, at every depth, so an empty folder left behind also shows
    // up. Sorting makes the result independent of the order in which the disk lists them. A root
    // that does not exist gives an empty list.
    static juce::StringArray filesUnder (const juce::File& root)
    {
        juce::StringArray names;
        for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (f.getRelativePathFrom (root));
        names.sort (false);
        return names;
    }

    KTest::KTemporaryFolder folder;
    // Must stay below folder, whose path it needs when it is initialized. It is only a path:
    // nothing is created here, so unpacking has to make the folder itself.
    juce::File target = folder.KgetFolder().getChildFile ("target");
};

TEST_F (ZipArchives, SingleFileRoundTripsThroughDiskAndMemory)
{
    // 27 characters 400 times are 10800 bytes, so the size check further down asks for an archive
    // under 1080 bytes, which stored data could not meet.
    const auto content = juce::String::repeatedString ("Calvoria 1616 netlist line\n", 400);
    const auto source = makeFile ("nested/deeper/Project.pjxml", content);
    ASSERT_TRUE (source.setLastModificationTime (kEntryTime));
    const auto archive = folder.KgetFolder().getChildFile ("TempProjectXML.zip");

    ASSERT_TRUE (KUtility::KzipSingleFile (archive.getFullPathName(), source));
    EXPECT_EQ (juce::StringArray ("Project.pjxml"), KUtility::KgetZipEntryNames (archive)) << "no folders in the name";
    EXPECT_LT (archive.getSize(), (juce::int64) content.length() / 10) << "deflated";

    {
        // Read with the framework's own class, so the check of the time does not depend on the
        // KUtility functions under test.
        juce::ZipFile zip (archive);
        ASSERT_EQ (1, zip.getNumEntries());
        EXPECT_EQ (kEntryTime, zip.getEntry (0)->fileTime) << "carries the file's modification time";
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (archive.loadFileAsData (bytes));
    EXPECT_TRUE (KUtility::KisValidZipData (bytes.getData(), (juce::uint32) bytes.getSize()));

    juce::MemoryBlock first, named;
    ASSERT_TRUE (KUtility::KunzipFirstEntryFromMemory (bytes.getData(), (juce::uint32) bytes.getSize(), first));
    ASSERT_TRUE (KUtility::KunzipEntryFromMemory (bytes.getData(), (juce::uint32) bytes.getSize(), "Project.pjxml", named));
    EXPECT_EQ (content, textOf (first, first.getSize()));
    // Whole blocks can be compared because both started empty and so have the size of the entry.
    EXPECT_EQ (first, named);

    ASSERT_TRUE (KUtility::KunzipMemoryToFolder (bytes.getData(), (juce::uint32) bytes.getSize(), target));
    EXPECT_EQ (content, target.getChildFile ("Project.pjxml").loadFileAsString());
}

// Unlike KzipSingleFile, which uses the source's file name, KzipFile gives its entry a fixed name,
// whatever the source is called.
TEST_F (ZipArchives, ZipFileNamesItsOnlyEntryZipFileZip)
{
    const auto source = makeFile ("Schematic.xml", "<KELVAN/>");
    const auto archive = folder.KgetFolder().getChildFile ("out.zip");

    ASSERT_TRUE (KUtility::KzipFile (archive.getFullPathName(), source));
    EXPECT_EQ (juce::StringArray ("zipFile.zip"), KUtility::KgetZipEntryNames (archive));
}

TEST_F (ZipArchives, WritingReplacesAnExistingArchiveInsteadOfAppending)
{
    const auto source = makeFile ("a.txt", "first");
    // 1000 bytes of old content, more than the new archive needs, so a write that did not cut the
    // file would leave some of it at the end.
    const auto archive = makeFile ("out.zip", juce::String::repeatedString ("old bytes ", 100));

    ASSERT_TRUE (KUtility::KzipSingleFile (archive.getFullPathName(), source));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (archive.loadFileAsData (bytes));
    // ZIP readers look for the directory from the end of the file, so an archive appended to old
    // bytes might still open. The signature at byte 0 shows that the archive starts the file.
    EXPECT_EQ (0, std::memcmp (bytes.getData(), "PK\x03\x04", 4));
    EXPECT_FALSE (textOf (bytes, bytes.getSize()).contains ("old bytes"));
    juce::MemoryBlock entry;
    EXPECT_TRUE (KUtility::KunzipEntryFromMemory (bytes.getData(), (juce::uint32) bytes.getSize(), "a.txt", entry));
}

TEST_F (ZipArchives, WritingWithoutAFileToAddCreatesNothing)
{
    const auto archive = folder.KgetFolder().getChildFile ("out.zip");
    // A missing file, an empty path and a folder: none of them is a file that could be packed.
    const juce::File missing[] = { folder.KgetFolder().getChildFile ("missing.txt"), juce::File(), folder.KgetFolder() };

    for (const auto& file : missing)
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_FALSE (KUtility::KzipSingleFile (archive.getFullPathName(), file));
        EXPECT_FALSE (KUtility::KzipFile (archive.getFullPathName(), file));
        EXPECT_FALSE (archive.exists());
    }
    // The source exists here, so the relative archive path is the reason for the refusal.
    EXPECT_FALSE (KUtility::KzipSingleFile ("relative.zip", makeFile ("a.txt", "x")));
}

TEST_F (ZipArchives, BytesThatAreNoReadableArchiveAreRefusedEverywhere)
{
    const auto good = makeArchive ({ { "a.txt", "alpha" }, { "b.txt", "beta" } });
    juce::MemoryBlock garbage (4096);
    // The fixed seed gives the same bytes on every run.
    juce::Random (7).fillBitsRandomly (garbage.getData(), garbage.getSize());

    struct Case { const char* why; juce::MemoryBlock bytes; };
    // The end record of an archive without a comment is 22 bytes long and stands last, so cutting
    // 22 bytes removes exactly that. An archive without entries is a correct ZIP file but is
    // refused here too.
    const Case cases[] = {
        { "random bytes", garbage },
        { "text", juce::MemoryBlock ("not a zip archive", 17) },
        { "first half of an archive", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "archive without its end record", juce::MemoryBlock (good.getData(), good.getSize() - 22) },
        { "archive without entries", makeArchive ({}) },
        { "one byte", juce::MemoryBlock ("P", 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // Clears whatever an earlier case may have unpacked. Deleting a folder that does not exist
        // also succeeds, as it must in the first round.
        ASSERT_TRUE (target.deleteRecursively());
        const auto* data = c.bytes.getData();
        const auto size = (juce::uint32) c.bytes.getSize();
        juce::MemoryBlock out;

        EXPECT_FALSE (KUtility::KisValidZipData (data, size));
        EXPECT_FALSE (KUtility::KunzipFirstEntryFromMemory (data, size, out));
        EXPECT_FALSE (KUtility::KunzipEntryFromMemory (data, size, "a.txt", out));
        EXPECT_FALSE (KUtility::KunzipMemoryToFolder (data, size, target));
        EXPECT_TRUE (filesUnder (target).isEmpty());
    }

    juce::MemoryBlock out;
    // A null pointer must be refused even though the size given with it is not zero.
    EXPECT_FALSE (KUtility::KisValidZipData (nullptr, 100));
    EXPECT_FALSE (KUtility::KunzipFirstEntryFromMemory (nullptr, 100, out));
    EXPECT_FALSE (KUtility::KunzipMemoryToFolder (nullptr, 100, target));
}

TEST_F (ZipArchives, DamagedEntryDataUnpacksNothing)
{
    // Runs once with stored and once with deflated entries, as the damage sits in the header
    // before the data and must be noticed for both.
    for (int level : { 0, 9 })
    {
        SCOPED_TRACE (level);
        auto archive = makeArchive ({ { "good.txt", "intact", level }, { "bad.txt", "will not be found", level } });
        breakLocalHeader (archive, 1);

        // good.txt comes first and is intact, so unpacking entry by entry without looking ahead or
        // cleaning up would leave it in the target.
        EXPECT_FALSE (KUtility::KunzipMemoryToFolder (archive.getData(), (juce::uint32) archive.getSize(), target));
        EXPECT_TRUE (filesUnder (target).isEmpty()) << filesUnder (target).joinIntoString (", ");

        juce::MemoryBlock out;
        EXPECT_FALSE (KUtility::KunzipEntryFromMemory (archive.getData(), (juce::uint32) archive.getSize(), "bad.txt", out));
        // Reading a single entry depends on that entry alone: damage to bad.txt does not stop
        // good.txt from being read.
        EXPECT_TRUE (KUtility::KunzipEntryFromMemory (archive.getData(), (juce::uint32) archive.getSize(), "good.txt", out));
    }
}

TEST_F (ZipArchives, EntriesThatLeaveTheTargetFolderRefuseTheWholeArchive)
{
    const auto absolute = folder.KgetFolder().getChildFile ("absolute.txt").getFullPathName();
    // target lies directly in the test's folder, so "../outside.txt" would land beside it, and
    // "sub/../../outside.txt" goes down one level and up two to reach the same place.
    // "sub/../inside-but-dotted.txt" would stay inside the target, yet it is refused too: a ".."
    // part is enough.
    const juce::String names[] = { "../outside.txt", "sub/../../outside.txt", "..\\outside.txt", absolute,
                                   "sub/../inside-but-dotted.txt", ".." };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto archive = makeArchive ({ { "good.txt", "fine" }, { name, "escaped" } });

        EXPECT_FALSE (KUtility::KunzipMemoryToFolder (archive.getData(), (juce::uint32) archive.getSize(), target));
        EXPECT_FALSE (target.getChildFile ("good.txt").exists()) << "checked before anything is written";
        auto everything = filesUnder (folder.KgetFolder());
        // The empty target folder itself may exist. A file in it would be listed as "target/..."
        // and so stay in the list.
        everything.removeString ("target");
        EXPECT_TRUE (everything.isEmpty()) << "written outside the target: " << everything.joinIntoString (", ");
    }
}

TEST_F (ZipArchives, SymbolicLinkEntriesAreRefused)
{
    // The builder stores a link as a link only when its target exists.
    const auto link = folder.KgetFolder().getChildFile ("link");
    ASSERT_TRUE (makeFile ("elsewhere.txt", "private").createSymbolicLink (link, false));

    juce::ZipFile::Builder builder;
    builder.addFile (link, 9, "link");
    juce::MemoryOutputStream out;
    ASSERT_TRUE (builder.writeToStream (out, nullptr));

    // The archive as such is valid, so the refusal below comes from the link entry and not from
    // the format.
    ASSERT_TRUE (KUtility::KisValidZipData (out.getData(), (juce::uint32) out.getDataSize()));
    EXPECT_FALSE (KUtility::KunzipMemoryToFolder (out.getData(), (juce::uint32) out.getDataSize(), target));
    // exists follows a link to its target, so a link pointing nowhere needs the second test to be
    // seen.
    EXPECT_FALSE (target.getChildFile ("link").exists() || target.getChildFile ("link").isSymbolicLink());
}

TEST_F (ZipArchives, UnpackCreatesFoldersAndOverwrites)
{
    makeFile ("target/docs/readme.txt", "old text");
    // "docs/" is a folder entry, while "xl" has none, so its folder must be created from the path
    // of the file inside it.
    const auto archive = makeArchive ({ { "docs/", "" }, { "docs/readme.txt", "new text" }, { "xl/workbook.xml", "<workbook/>" } });

    ASSERT_TRUE (KUtility::KunzipMemoryToFolder (archive.getData(), (juce::uint32) archive.getSize(), target));
    EXPECT_EQ ("new text", target.getChildFile ("docs/readme.txt").loadFileAsString());
    EXPECT_EQ ("<workbook/>", target.getChildFile ("xl/workbook.xml").loadFileAsString());
}

// The framework's unpacking does not look at its writes: an entry that the disk cut short
// was reported as unpacked, and the file it replaced was deleted first.
TEST_F (ZipArchives, AnUnpackIntoAFullDiskFailsAndKeepsTheFileItWouldReplace)
{
    // 5000 bytes, which makes the two limits below 2500 and 4999. small.txt, with 4 bytes, fits
    // under both.
    const auto big = juce::String::repeatedString ("0123456789", 500);
    const auto archive = makeArchive ({ { "small.txt", "fits" }, { "docs/big.txt", big } });

    // Half-way through the entry, and at its very last byte.
    for (const juce::int64 allowed : { (juce::int64) big.length() / 2, (juce::int64) big.length() - 1 })
    {
        SCOPED_TRACE (allowed);
        const auto old = makeFile ("target/docs/big.txt", "the old file");

        // Starts as true, so that the false expected below can only come from the call.
        bool unpacked = true;
        {
            // The limit lasts for this block alone, so the checks that follow run without it.
            const KTest::KScopedFileSizeLimit limit (allowed);
            unpacked = KUtility::KunzipMemoryToFolder (archive.getData(), (juce::uint32) archive.getSize(), target);
        }

        EXPECT_FALSE (unpacked);
        EXPECT_EQ ("the old file", old.loadFileAsString());
        // The part that was written before the limit struck must not stay behind beside the old
        // file.
        EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (old.getParentDirectory()));
    }

    // Without the limit the same archive unpacks whole.
    ASSERT_TRUE (KUtility::KunzipMemoryToFolder (archive.getData(), (juce::uint32) archive.getSize(), target));
    EXPECT_EQ (big, target.getChildFile ("docs/big.txt").loadFileAsString());
    EXPECT_EQ ("fits", target.getChildFile ("small.txt").loadFileAsString());
}

TEST_F (ZipArchives, NamedEntryIsExactAndTheFirstOfEqualNames)
{
    const auto archive = makeArchive ({ { "xl/Sheet.xml", "first" }, { "xl/Sheet.xml", "second" }, { "other", "o" } });
    const auto* data = archive.getData();
    const auto size = (juce::uint32) archive.getSize();

    juce::MemoryBlock out;
    ASSERT_TRUE (KUtility::KunzipEntryFromMemory (data, size, "xl/Sheet.xml", out));
    EXPECT_EQ ("first", textOf (out, out.getSize()));

    // Another letter case, the bare file name, backslashes and the empty name: none is matched
    // loosely.
    for (const char* wrong : { "xl/sheet.xml", "Sheet.xml", "xl\\Sheet.xml", "" })
    {
        SCOPED_TRACE (wrong);
        EXPECT_FALSE (KUtility::KunzipEntryFromMemory (data, size, wrong, out));
    }
}

TEST_F (ZipArchives, OutputBlockGrowsButNeverShrinks)
{
    const auto archive = makeArchive ({ { "a.txt", "abc" } });
    // 64 zeroed bytes for an entry of 3. The block keeps its size, so its size does not tell a
    // caller the entry's length; the zero after "abc" ends the text here.
    juce::MemoryBlock large (64, true);
    ASSERT_TRUE (KUtility::KunzipFirstEntryFromMemory (archive.getData(), (juce::uint32) archive.getSize(), large));
    EXPECT_EQ (64u, large.getSize());
    EXPECT_EQ ("abc", textOf (large, 3));
    EXPECT_EQ (0, large[3]);
}

// The read does not move on to data.txt when the first entry is empty or a folder. The archive
// still counts as valid, so a false result here does not mean bad data.
TEST_F (ZipArchives, EmptyFirstEntryIsNoEntryToRead)
{
    for (const char* name : { "folder/", "empty.txt" })
    {
        SCOPED_TRACE (name);
        const auto archive = makeArchive ({ { name, "" }, { "data.txt", "data" } });
        juce::MemoryBlock out;
        EXPECT_FALSE (KUtility::KunzipFirstEntryFromMemory (archive.getData(), (juce::uint32) archive.getSize(), out));
        EXPECT_TRUE (KUtility::KisValidZipData (archive.getData(), (juce::uint32) archive.getSize()));
    }
}

TEST_F (ZipArchives, EntryNamesOfFilesOnDisk)
{
    const auto archive = makeArchive ({ { "b.txt", "b" }, { "a/c.txt", "c" }, { "a/", "" } });
    const auto file = folder.KgetFolder().getChildFile ("names.zip");
    ASSERT_TRUE (file.replaceWithData (archive.getData(), archive.getSize()));

    EXPECT_EQ (juce::StringArray ({ "b.txt", "a/c.txt", "a/" }), KUtility::KgetZipEntryNames (file)) << "directory order";

    // These all give an empty list, so the result alone does not tell a missing file from one that
    // is no archive.
    const juce::File empty[] = { folder.KgetFolder(), folder.KgetFolder().getChildFile ("missing.zip"),
                                 makeFile ("text.zip", "no archive"), juce::File() };
    for (const auto& f : empty)
    {
        SCOPED_TRACE (f.getFullPathName());
        EXPECT_TRUE (KUtility::KgetZipEntryNames (f).isEmpty());
    }
}

namespace
{
    // Rewrites the uncompressed size that the central directory gives the only entry.
    juce::MemoryBlock withClaimedSize (juce::MemoryBlock archive, juce::uint32 claimed)
    {
        auto* bytes = static_cast<juce::uint8*> (archive.getData());
        // A directory record has a fixed part of 46 bytes, with the uncompressed size at offset
        // 24, lowest byte first. A claim of 200 MiB is 0x0C800000 and is written as 00 00 80 0C.
        // The local header keeps the true size.
        for (size_t i = 0; i + 46 <= archive.getSize(); ++i)
            if (std::memcmp (bytes + i, "PK\x01\x02", 4) == 0)
                for (int b = 0; b < 4; ++b)
                    bytes[i + 24 + (size_t) b] = (juce::uint8) (claimed >> (8 * b));
        return archive;
    }
}

namespace
{
    // Overwrites every copy of an ASCII marker in the archive (the local header's and the
    // directory's name) with bytes of the same length.
    juce::MemoryBlock withNameBytes (juce::MemoryBlock archive, const std::string& marker, const std::string& bytes)
    {
        auto* data = static_cast<char*> (archive.getData());
        // The search runs on a copy, so overwriting the archive cannot disturb it. The replacement
        // must be as long as the marker, because the name lengths stored in the archive stay as
        // they are.
        const std::string whole (data, archive.getSize());
        for (auto at = whole.find (marker); at != std::string::npos; at = whole.find (marker, at + 1))
            std::memcpy (data + at, bytes.data(), bytes.size());
        return archive;
    }
}

TEST_F (ZipArchives, NamesThatAreNotUTF8AreReadableAndNeverUnpacked)
{
    // 0xff promises seven more bytes and 0xf0 three: neither may carry a reader past the name.
    const auto archive = withNameBytes (makeArchive ({ { "fw_ABCD", "data" }, { "ok.txt", "fine" } }), "ABCD",
                                        std::string ("v\xe2\x82\xff", 4));
    const auto file = folder.KgetFolder().getChildFile ("names.zip");
    ASSERT_TRUE (file.replaceWithData (archive.getData(), archive.getSize()));
    // Stands before the first call that decodes the bad name and lasts to the end of the test.
    KTest::KScopedExpectedAssertion frameworkWarnsOfTheBadName;

    const auto names = KUtility::KgetZipEntryNames (file);
    ASSERT_EQ (2, names.size());
    // "ABCD" became v, e2, 82, ff. e2 needs two following bytes, but ff cannot be one, so the
    // sequence is broken and each of the three bytes becomes one U+FFFD.
    EXPECT_EQ (juce::String::fromUTF8 ("fw_v\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"), names[0]);
    EXPECT_EQ ("ok.txt", names[1]);
    EXPECT_EQ ("fw_v", names[0].substring (0, 4)) << "the name is a whole string";

    const auto unpackFolder = folder.KgetFolder().getChildFile ("out");
    EXPECT_FALSE (KUtility::KunzipMemoryToFolder (archive.getData(), (juce::uint32) archive.getSize(), unpackFolder));
    EXPECT_FALSE (unpackFolder.getChildFile ("ok.txt").exists()) << "refused before anything is written";
}

TEST_F (ZipArchives, EntriesClaimingMoreThanTheCapAreRefusedBeforeAnythingGrows)
{

    const juce::uint32 cap = (juce::uint32) KUtility::kMaxZipEntrySize;
    for (int level : { 0, 9 })
        for (juce::uint32 claimed : { cap + 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu })
        {
            SCOPED_TRACE (juce::String (level) + " claims " + juce::String (claimed));
            const auto archive = withClaimedSize (makeArchive ({ { "big.bin", "only a few bytes", level } }), claimed);
            const auto* data = archive.getData();
            const auto size = (juce::uint32) archive.getSize();

            juce::MemoryBlock out;
            EXPECT_FALSE (KUtility::KunzipFirstEntryFromMemory (data, size, out));
            EXPECT_FALSE (KUtility::KunzipEntryFromMemory (data, size, "big.bin", out));
            // Still empty, so no memory was set aside on the strength of the claimed size.
            EXPECT_EQ (0u, out.getSize());

            EXPECT_FALSE (KUtility::KunzipMemoryToFolder (data, size, target));
            EXPECT_TRUE (filesUnder (target).isEmpty());
        }
}

TEST_F (ZipArchives, BlockGrowsOnlyWithTheBytesThatCome)
{
    // A claim below the cap that the few deflated bytes do not back.
    const auto archive = withClaimedSize (makeArchive ({ { "big.bin", "only a few bytes", 9 } }), 200u * 1024 * 1024);
    const auto* data = archive.getData();
    const auto size = (juce::uint32) archive.getSize();

    juce::MemoryBlock first, named;
    EXPECT_FALSE (KUtility::KunzipFirstEntryFromMemory (data, size, first));
    EXPECT_FALSE (KUtility::KunzipEntryFromMemory (data, size, "big.bin", named));
    // At most 65552 bytes, although the entry claims 200 MiB: the block must follow the data that
    // arrives, not the claim.
    EXPECT_LE (first.getSize(), 16u + 65536u) << "the 16 bytes that came and one step";
    EXPECT_LE (named.getSize(), 16u + 65536u);

    // A real entry larger than one step still comes whole, at its own size.
    juce::String text;
    // The numbers take 88890 digits and 20000 spaces, 108890 bytes in all, so the block needs a
    // second step of 65536 and must still end at the exact size.
    for (int i = 0; i < 20000; ++i)
        text << i << ' ';
    const auto large = makeArchive ({ { "large.txt", text, 9 } });
    juce::MemoryBlock out;
    ASSERT_TRUE (KUtility::KunzipFirstEntryFromMemory (large.getData(), (juce::uint32) large.getSize(), out));
    EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), out.getSize());
    EXPECT_EQ (text, textOf (out, out.getSize()));
}
