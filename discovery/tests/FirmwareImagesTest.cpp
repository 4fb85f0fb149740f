/*
 * Exercises firmware loading: the base image with its text trailer, archives holding a single
 * image, raw and card files, multi-entry packages, and the version gates. Tests that need archives
 * first queue python commands through the fixture's builders, run the batch, and only then load
 * the files and compare results, error texts and image bytes. Builders and tests share one batch
 * and one folder, so a file name used twice in a test must stand for the same content, or the
 * later one replaces the earlier. Package tests have a second order to keep: versions are read
 * first, because the load derives its entry names from them.
 */
#include "discovery/KPembraFirmware.h"
#include "discovery/tests/KFirmwareFixtures.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    using KFirmwareFixtures::KimageBytes;
    using KFirmwareFixtures::KreadBytes;
    using KFirmwareFixtures::KsameBytes;

    // Put into the error string before a call. Finding it unchanged afterwards shows that the call
    // wrote no message, which an empty start value could not tell from a string that had been
    // cleared.
    const juce::String kUntouched ("untouched");
    const juce::String kTypeMessage ("Invalid Firmware File Type. (Expected->Actual) : ");

    // Copies a block so that KsameBytes can compare it. A block without data becomes an empty
    // MemoryBlock, so the tables can express "not filled" as plain empty bytes.
    juce::MemoryBlock blockBytes (const KFirmwareBlock& block)
    {
        return block.data == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (block.data.get(), block.size);
    }

    // Google Test constructs a new fixture object for each test, so queued commands and the folder
    // object do not carry over from one test to the next.
    class FirmwareFiles : public ::testing::Test
    {
    protected:
        juce::File file (const juce::String& name) const { return folder.KgetFolder().getChildFile (name); }
        juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

        // Writes at once, unlike the builders, so the file can be loaded without running the batch
        // and can also be an input of it. The two false flags select text without UTF-16 and
        // without a byte order mark, so an ASCII text yields exactly one byte per character; the
        // trailer tests count on that. EXPECT is used because ASSERT cannot stand in a function
        // that returns a value.
        juce::File writeText (const juce::String& name, const juce::String& text) const
        {
            EXPECT_TRUE (file (name).replaceWithText (text, false, false, nullptr));
            return file (name);
        }

        // The builders below gather python's commands in the batch; the files exist once the
        // test has run it.

        /** A Pembra firmware file: a zip whose only entry is the image python made. */
        juce::File pembraFile (const juce::String& name, const char* bootID, const char* payload,
                               const char* crcMode = "be", const char* lengthDelta = "0")
        {
            // Queued ahead of the zip command, which takes the image written here as its source.
            batch.Kadd ({ "image", path (name + ".img"), bootID, KFirmwareFixtures::KhexArgument (payload), crcMode,
                          lengthDelta });
            batch.Kadd ({ "zip", path (name), "image.bin", path (name + ".img") });
            return file (name);
        }

        /** A zip whose only entry holds the bytes as they are, or behind their CRC-32 ("crcfile"). */
        juce::File zippedBytes (const juce::String& name, const char* hex, const char* how = "bytes")
        {
            // The caller's choice is itself the command word, so a misspelt value would end up as
            // an unknown command and not as a default.
            batch.Kadd ({ how, path (name + ".raw"), hex });
            batch.Kadd ({ "zip", path (name), "image.bin", path (name + ".raw") });
            return file (name);
        }

        /** The CPU entry of the package of that name: an archive of a valid image. */
        juce::File cpuEntry (const juce::String& packageName) const { return file (packageName + ".cpu.zip"); }

        /** A package with one entry per name; ".zip" entries are the package's CPU entry of the
            boot ID, the others hold their own name as text. */
        juce::File package (const juce::String& name, const char* bootID, const juce::StringArray& entries)
        {
            // The CPU archive is queued even when no entry ends in ".zip"; it is then simply not
            // packed. Payload and CRC mode are the same for each package, so CPU images differ
            // only in their boot ID.
            batch.Kadd ({ "image", path (name + ".cpu.img"), bootID, "c0ffee", "be", "0" });
            batch.Kadd ({ "zip", cpuEntry (name).getFullPathName(), "image.bin", path (name + ".cpu.img") });

            // The command word and the target come first, followed by pairs of entry name and
            // source path.
            juce::StringArray zip { "zip", path (name) };
            for (const auto& entry : entries)
            {
                if (entry.endsWith (".zip"))
                {
                    // Several ".zip" entries of one package all get this same archive, so they
                    // differ in name but not in content.
                    zip.addArray ({ entry, cpuEntry (name).getFullPathName() });
                }
                else
                {
                    // The list size keeps the source names apart: it starts at 2 and grows by two
                    // per entry, giving content-2, content-4 and so on.
                    const auto source = writeText (name + ".content-" + juce::String (zip.size()), entry);
                    zip.addArray ({ entry, source.getFullPathName() });
                }
            }
            batch.Kadd (zip);
            return file (name);
        }

        KFirmwareFixtures::KBuildBatch batch;
        KTest::KTemporaryFolder folder;
    };
}

// --- the base image and its text trailer ---

TEST_F (FirmwareFiles, BaseLoadReadsTheWholeFileOrSaysWhyNot)
{
    const auto good = writeText ("good.bin", "firmware bytes 404000");
    const auto empty = writeText ("empty.bin", {});
    // A directory exists on disk but is no file, so this case shows that the load asks for more
    // than mere existence.
    ASSERT_TRUE (file ("folder").createDirectory().wasOk());

    struct Case { const char* what; juce::File file; bool loads; juce::String errorText; };
    // Messages are compared whole, path included. A default juce::File has an empty path, so its
    // message ends right after the colon and blank.
    const Case cases[] = {
        { "whole file", good, true, kUntouched },
        { "missing file", file ("missing.bin"), false, "File not found : " + path ("missing.bin") },
        { "folder", file ("folder"), false, "File not found : " + path ("folder") },
        { "empty path", juce::File(), false, "File not found : " },
        { "empty file", empty, false, "Invalid Firmware File Size. Operation Abort." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KKelvanFirmware firmware;
        juce::String errorText = kUntouched;
        EXPECT_EQ (c.loads, firmware.KloadFirmwareFile (3, c.file, errorText));
        EXPECT_EQ (c.errorText, errorText);
        // A failed base load leaves the kind at 0 and the image empty. The Pembra loader differs:
        // its kind is set even when the file is refused.
        EXPECT_EQ (c.loads ? 3 : 0, firmware.KgetFirmwareKind());
        EXPECT_TRUE (KsameBytes (c.loads ? KreadBytes (c.file) : juce::MemoryBlock(), KimageBytes (firmware)));
    }
}

TEST_F (FirmwareFiles, EmptyBaseFileIsLoggedByName)
{
    // Created before the load so that the message falls within the capture's lifetime. The log
    // names the bare file, whereas the "File not found" error text carries the full path.
    KTest::KLogCapture log (1);
    const auto empty = writeText ("empty.bin", {});
    KKelvanFirmware firmware;
    juce::String errorText;
    EXPECT_FALSE (firmware.KloadFirmwareFile (1, empty, errorText));
    EXPECT_TRUE (log.Kcontains ("KKelvanFirmware::KloadFirmwareFile: invalid firmware size for file:empty.bin"))
        << log.KgetText();
}

TEST_F (FirmwareFiles, TrailerTestsTheSubCodeFirstThenTheBootID)
{
    struct Case { const char* content; juce::uint16 bootID; juce::uint8 subCode; bool valid; juce::String errorText; };
    // The last six characters are read as hex: four for the boot ID, then two for the sub-code.
    // "image 404001" is boot ID 0x4040 with sub-code 1, so expecting sub-code 0 gives "0->0x01".
    // The expected side is printed as a number, but the actual side shows the characters as they
    // stand, hence "0xx1" for the pair "x1". In "4g0400" the g is skipped, which leaves 404 and
    // 00. Five characters are too few for a trailer and give the size error.
    const Case cases[] = {
        { "image 404000", 0x4040, 0, true, kUntouched },
        { "image 404001", 0x4040, 0, false, kTypeMessage + "0->0x01" },
        { "image 505001", 0x4040, 0, false, kTypeMessage + "0->0x01" },   // sub-code first, boot ID not reached
        { "image 505000", 0x4040, 0, false, kTypeMessage + "4040->0x5050" },
        { "image 4040x1", 0x4040, 2, false, kTypeMessage + "2->0xx1" },
        { "image AbCd0F", 0xabcd, 0x0f, true, kUntouched },                // either case
        { "image 4g0400", 0x0404, 0, true, kUntouched },                   // characters that are no digit are skipped
        { "404000", 0x4040, 0, true, kUntouched },                         // the trailer alone
        { "04000", 0x4000, 0, false, "Invalid Firmware File Size. Operation Abort." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        KKelvanFirmware firmware;
        juce::String errorText = kUntouched;
        // Even the five-character file must load here; its length is refused only by the type test
        // that follows.
        ASSERT_TRUE (firmware.KloadFirmwareFile (1, writeText ("trailer.bin", c.content), errorText));

        // Only the loaded bytes, so that a read before the image shows under the sanitizers.
        EXPECT_EQ (c.valid, firmware.KvalidateFirmwareType (c.bootID, c.subCode, errorText));
        EXPECT_EQ (c.errorText, errorText);
    }
}

TEST_F (FirmwareFiles, UnloadedImageFailsTheTrailerTest)
{
    KKelvanFirmware firmware;
    juce::String errorText;
    // Zero is expected for both values on purpose: an image without bytes must not pass as a
    // trailer made of zeros.
    EXPECT_FALSE (firmware.KvalidateFirmwareType (0, 0, errorText));
}

TEST_F (FirmwareFiles, SetBootIDRewritesTheFourTrailerCharacters)
{
    struct Case { const char* content; juce::uint16 bootID; const char* expected; };
    // The boot ID is written as lower-case hex, right-aligned in four characters and padded with
    // blanks: 0x0a12 becomes " a12" and 0 becomes three blanks and a 0. The two sub-code
    // characters behind it stay as they were.
    const Case cases[] = {
        { "image 404001", 0x0a12, "image  a1201" },
        { "image 404001", 0xbeef, "image beef01" },
        { "image 404001", 0x0000, "image    001" },
        { "404001", 0x1234, "123401" },
        { "40401", 0x1234, "40401" },   // no whole trailer: untouched
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        KKelvanFirmware firmware;
        juce::String errorText;
        ASSERT_TRUE (firmware.KloadFirmwareFile (1, writeText ("boot.bin", c.content), errorText));
        firmware.KsetBootID (c.bootID);
        // The size bounds the conversion, since the image consists of the file's bytes alone and
        // has no terminating zero.
        EXPECT_EQ (juce::String (c.expected), juce::String::fromUTF8 ((const char*) firmware.KgetImageData(),
                                                                       (int) firmware.KgetImageSize()));
    }

    // The blank padding reads back as the same boot ID.
    KKelvanFirmware firmware;
    juce::String errorText;
    ASSERT_TRUE (firmware.KloadFirmwareFile (1, writeText ("boot.bin", "image 404001"), errorText));
    // This works because the trailer test skips characters that are no hex digit, so " a12" is
    // read as a12. The expected sub-code 1 is the "01" that the rewrite left in place.
    firmware.KsetBootID (0x0a12);
    EXPECT_TRUE (firmware.KvalidateFirmwareType (0x0a12, 1, errorText));
}

// --- a single Pembra firmware file ---

TEST_F (FirmwareFiles, PembraFileIsUnpackedAndCheckedByCRCAndLength)
{
    struct Case { const char* what; juce::File file; bool loads; juce::String errorText; juce::uint16 bootID; };
    // The smallest image that loads has ten bytes: four of CRC, four of length and two of boot ID.
    // The length counts what follows it, so an empty payload gives 2 and a payload of ten bytes
    // gives 12. The nine-byte image states length 1 for its single byte 50, so only the size rule
    // can refuse it. Failures that keep kUntouched are those that return false without a message.
    const Case cases[] = {
        { "10-byte image, length 2", pembraFile ("ten.zip", "0x5021", ""), true, kUntouched, 0x5021 },
        { "image with a payload", pembraFile ("payload.zip", "0x6123", "00112233445566778899"), true, kUntouched, 0x6123 },
        { "8-byte image", zippedBytes ("eight.zip", "0000000000000000"), false, kUntouched, 0 },
        // CRC and length right, but no low byte of the boot ID.
        { "9-byte image", zippedBytes ("nine.zip", "0000000150", "crcfile"), false, kUntouched, 0 },
        { "little-endian CRC", pembraFile ("le.zip", "0x5021", "abcdef", "le"), false, "Invalid CRC32 checksum", 0 },
        { "length one too large", pembraFile ("long.zip", "0x5021", "abcdef", "be", "1"), false,
          "Detected invalid Pembra DSP fimware file!", 0 },
        { "length one too small", pembraFile ("short.zip", "0x5021", "abcdef", "be", "-1"), false,
          "Detected invalid Pembra DSP fimware file!", 0 },
        { "no archive", writeText ("plain.bin", "not a zip archive at all"), false, kUntouched, 0 },
        { "empty file", writeText ("empty.zip", {}), false, kUntouched, 0 },
        { "missing file", file ("missing.zip"), false, "File not found : " + path ("missing.zip"), 0 },
    };
    // Building the table has only queued the archives, so the batch must run before the first
    // load. The text files in the table are already on disk.
    batch.Krun();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KPembraFirmware firmware;
        juce::String errorText = kUntouched;
        EXPECT_EQ (c.loads, firmware.KloadFirmwareFile (4, c.file, errorText));
        EXPECT_EQ (c.errorText, errorText);
        // A refused file leaves the boot ID at 0, even where the image does carry one, as the
        // 0x5021 image with the little-endian CRC does.
        EXPECT_EQ (c.bootID, firmware.KgetBootID());
        EXPECT_EQ (4, firmware.KgetFirmwareKind());
        if (c.loads)
        {
            EXPECT_TRUE (KsameBytes (KreadBytes (c.file), KimageBytes (firmware))) << "the archive itself is what the device gets";
        }
    }
}

TEST_F (FirmwareFiles, PembraImageOfAnotherLoadDoesNotLendItsSize)
{
    const auto big = pembraFile ("big.zip", "0x5021", "00112233445566778899aabbccddeeff");
    const auto small = pembraFile ("small.zip", "0x6120", "");
    batch.Krun();

    // One object is used for both loads on purpose. The first image has 4 + 4 + 2 + 16 = 26 bytes
    // and the second only 10, so a size kept from the first load would show up as 26.
    KPembraFirmware firmware;
    juce::String errorText;
    ASSERT_TRUE (firmware.KloadFirmwareFile (4, big, errorText));
    ASSERT_TRUE (firmware.KloadFirmwareFile (4, small, errorText));
    EXPECT_EQ (10u, firmware.KgetUnpackedImage().getSize());
    EXPECT_EQ (0x6120, firmware.KgetBootID());
}

TEST_F (FirmwareFiles, PembraBootIDsOfOneGenerationAcceptEachOther)
{
    struct Case { juce::uint16 expected; const char* image; bool accepted; };
    // Acceptance follows groups, not numeric closeness: 0x3022 and 0x6024 accept each other, while
    // 0x6124 and 0x6125 do not. Pairs are listed in both directions where the rule could be
    // lopsided. For 0x4040 the neighbour 0x4041 is refused, so there only the equal value passes.
    const Case cases[] = {
        { 0x5021, "0x5020", true },  { 0x5020, "0x5021", true },  { 0x5021, "0x5021", true },
        { 0x3022, "0x6024", true },  { 0x6024, "0x3022", true },
        { 0x6124, "0x6120", true },  { 0x6120, "0x6124", true },  { 0x6122, "0x6123", true },
        { 0x4040, "0x4040", true },  { 0x4040, "0x4041", false }, { 0x4041, "0x4040", false },
        { 0x5021, "0x6120", false }, { 0x6125, "0x6124", false }, { 0x6124, "0x6125", false },
        { 0x3022, "0x5020", false }, { 0x5022, "0x5021", false },
    };

    // Files are named after the boot ID inside, so an ID that occurs in several cases is queued
    // repeatedly. That does no harm as long as the payload stays the same for each of them.
    for (const auto& c : cases)
        pembraFile (juce::String (c.image) + ".zip", c.image, "00");
    batch.Krun();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.expected) + " <- " + c.image);
        KPembraFirmware firmware;
        juce::String errorText;
        ASSERT_TRUE (firmware.KloadFirmwareFile (4, file (juce::String (c.image) + ".zip"), errorText));
        // Set again after the load, so that the last check sees only what the type test wrote: a
        // message on refusal and nothing on acceptance.
        errorText = kUntouched;
        EXPECT_EQ (c.accepted, firmware.KvalidateFirmwareType (c.expected, 0, errorText));
        EXPECT_EQ (c.accepted, errorText == kUntouched);
    }
}

TEST_F (FirmwareFiles, RefusedPembraBootIDNamesBothValues)
{
    struct Case { juce::uint16 expected; const char* image; const char* shown; };
    // The expected ID is printed without padding, so 0x0a12 gives "a12". The actual ID is printed
    // byte by byte, each padded with a blank to two characters: 0x0521 becomes " 5" and "21", and
    // 0x0000 becomes " 0 0".
    const Case cases[] = {
        { 0x4040, "0x0521", "4040-> 521" },
        { 0x0a12, "0x5021", "a12->5021" },
        { 0x5021, "0x0000", "5021-> 0 0" },
    };

    for (const auto& c : cases)
        pembraFile (juce::String (c.image) + ".zip", c.image, "");
    batch.Krun();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        KPembraFirmware firmware;
        juce::String errorText;
        ASSERT_TRUE (firmware.KloadFirmwareFile (4, file (juce::String (c.image) + ".zip"), errorText));
        EXPECT_FALSE (firmware.KvalidateFirmwareType (c.expected, 0, errorText));
        EXPECT_EQ (kTypeMessage + c.shown, errorText);
    }
}

// --- files loaded unchanged ---

TEST_F (FirmwareFiles, RawFileGoesUnchangedIntoTheImageBuffer)
{
    const auto first = pembraFile ("first.zip", "0x5021", "aa");
    batch.Krun();

    KPembraFirmware firmware;
    juce::String errorText = kUntouched;
    // A normal load comes first, so that there is a kind and an unpacked image for the raw load to
    // leave alone.
    ASSERT_TRUE (firmware.KloadFirmwareFile (3, first, errorText));
    // Held by value, so it still has the old bytes after the raw load and the later comparison is
    // not one of the object with itself.
    const auto unpacked = firmware.KgetUnpackedImage();

    const auto raw = writeText ("main.zfw", "main board bytes");
    // The 9 must not end up as the kind, which stays 3 from the load before. The 0 is the upgrade
    // type that is read back below.
    EXPECT_TRUE (firmware.KloadRawFirmwareFile (9, raw, 0, errorText));
    EXPECT_EQ (kUntouched, errorText);
    EXPECT_TRUE (KsameBytes (KreadBytes (raw), KimageBytes (firmware)));
    EXPECT_EQ (0, firmware.KgetUpgradeType());
    EXPECT_EQ (3, firmware.KgetFirmwareKind()) << "the kind stays";
    EXPECT_TRUE (KsameBytes (unpacked, firmware.KgetUnpackedImage())) << "the unpacked image stays";

    EXPECT_FALSE (firmware.KloadRawFirmwareFile (0, file ("missing.zfw"), 2, errorText));
    EXPECT_EQ ("File not found : " + path ("missing.zfw"), errorText);

    EXPECT_FALSE (firmware.KloadRawFirmwareFile (0, writeText ("empty.zfw", {}), 2, errorText));
    EXPECT_EQ ("Cannot read fimware file!", errorText);
    // Both failed loads asked for type 2, yet the 0 of the last successful load is still in place.
    EXPECT_EQ (0, firmware.KgetUpgradeType());
}

TEST_F (FirmwareFiles, IOCardFileFillsTheImageItsUpgradeTypeSendsFrom)
{
    const auto card = writeText ("card.bin", "card image");

    struct Case { int type; bool mainBoard; };
    // Type 0 fills the main board image, while 3 and 7 fill the card image. The other block has to
    // stay empty in each case, and so does the image buffer that the other loaders use.
    for (const auto& c : { Case { 0, true }, Case { 3, false }, Case { 7, false } })
    {
        SCOPED_TRACE (c.type);
        KPembraFirmware firmware;
        EXPECT_TRUE (firmware.KloadIOCardFile (c.type, card));
        EXPECT_EQ (c.type, firmware.KgetUpgradeType());
        EXPECT_TRUE (KsameBytes (c.mainBoard ? KreadBytes (card) : juce::MemoryBlock(), blockBytes (firmware.KgetMainBoardImage())));
        EXPECT_TRUE (KsameBytes (c.mainBoard ? juce::MemoryBlock() : KreadBytes (card), blockBytes (firmware.KgetIOCardImage())));
        EXPECT_EQ (0u, firmware.KgetImageSize());
    }

    KPembraFirmware firmware;
    EXPECT_FALSE (firmware.KloadIOCardFile (3, file ("missing.bin")));
    EXPECT_FALSE (firmware.KloadIOCardFile (3, juce::File()));
    // Type 3 was requested twice, but a missing file and an empty path do not store it. This is
    // checked ahead of the empty file, so it says nothing about that case.
    EXPECT_EQ (1, firmware.KgetUpgradeType());
    EXPECT_FALSE (firmware.KloadIOCardFile (3, writeText ("empty.bin", {})));
}

// --- firmware packages ---

TEST_F (FirmwareFiles, PackageVersionsComeFromTheEntryNamesOfTheBootID)
{
    // The three versions are expected even where the result is false: a missing part does not
    // erase the others, so 0x5020 without a CPU entry still reports main board "6.0".
    struct Case
    {
        const char* what;
        juce::uint16 bootID;
        juce::StringArray entries;
        bool found;
        juce::String errorText;
        const char* cpu;
        const char* mainBoard;
        const char* frontPanel;
    };

    // The boot ID selects the name prefixes, and the version is what stands between prefix and
    // extension. "mirt_v9.9" yields "9.9", so a dot alone does not start an extension. A name that
    // is exactly the prefix yields an empty version but still counts as found, which means that an
    // empty version string does not prove a part is absent.
    const Case cases[] = {
        { "CPU only for 0x6123", 0x6123, { "mirt_v2.1.3.zip" }, true, kUntouched, "2.1.3", "", "" },
        { "CPU and front panel for 0x6124", 0x6124, { "relva_amp_v3.2.bin", "relva_v1.0.zip" }, true, kUntouched,
          "1.0", "", "3.2" },
        { "all three for 0x6121", 0x6121, { "bm83_v7.bin", "mirt_bt_mainboard_v5.1.zfw", "mirt_v2.0.zip" }, true,
          kUntouched, "2.0", "5.1", "7" },
        { "main board for 0x5020", 0x5020, { "pembra_unified_v6.1.zip", "pembra_lx_main_v6.0.zfw" }, true,
          kUntouched, "6.1", "6.0", "" },
        { "name exactly the prefix", 0x6123, { "mirt_v" }, true, kUntouched, "", "", "" },
        { "no extension", 0x6123, { "mirt_v9.9" }, true, kUntouched, "9.9", "", "" },
        { "first match wins", 0x6123, { "mirt_v1.zip", "mirt_v2.zip" }, true, kUntouched, "1", "", "" },
        { "0x6124 without front panel", 0x6124, { "relva_v1.0.zip" }, false,
          "Firmware file does not contain Front Panel firmware data.", "1.0", "", "" },
        { "0x6121 without main board", 0x6121, { "mirt_v2.0.zip" }, false,
          "Firmware file does not contain Main board firmware data.", "2.0", "", "" },
        { "0x5020 without CPU", 0x5020, { "pembra_lx_main_v6.0.zfw" }, false,
          "Firmware file does not contain CPU firmware data.", "", "6.0", "" },
        { "prefixes are case-sensitive", 0x6123, { "MIRT_v2.0.zip" }, false,
          "Firmware file does not contain CPU firmware data.", "", "", "" },
        { "boot ID without a package", 0x4040, { "mirt_v2.0.zip" }, false, "Unsupported device bootID : 0x4040", "",
          "", "" },
        { "boot ID without a package, short", 0x0012, { "mirt_v2.0.zip" }, false, "Unsupported device bootID : 0x0012",
          "", "", "" },
    };

    // The index in the name ties each row to its package across both loops. The CPU image holds
    // 0x6120 throughout, even for the 0x5020 rows, so these results rest on the entry names and
    // not on the boot ID inside.
    for (size_t i = 0; i < std::size (cases); ++i)
        package ("package-" + juce::String ((int) i) + ".zip", "0x6120", cases[i].entries);
    batch.Krun();

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        KPembraFirmware firmware;
        juce::String errorText = kUntouched;
        EXPECT_EQ (c.found, firmware.KreadPackageVersions (c.bootID, file ("package-" + juce::String ((int) i) + ".zip"),
                                                          errorText));
        EXPECT_EQ (c.errorText, errorText);
        EXPECT_EQ (juce::String (c.cpu), firmware.KgetCPUVersion());
        EXPECT_EQ (juce::String (c.mainBoard), firmware.KgetMainBoardVersion());
        EXPECT_EQ (juce::String (c.frontPanel), firmware.KgetFrontPanelVersion());
    }

    KPembraFirmware firmware;
    juce::String errorText;
    EXPECT_FALSE (firmware.KreadPackageVersions (0x6123, file ("missing.zip"), errorText));
    EXPECT_EQ ("File not found : " + path ("missing.zip"), errorText);
}

TEST_F (FirmwareFiles, PackageLoadTakesTheEntriesNamedByTheVersions)
{
    const auto full = package ("full.zip", "0x6121", { "mirt_v2.0.zip", "mirt_bt_mainboard_v5.1.zfw", "bm83_v7.bin" });
    batch.Krun();

    KPembraFirmware firmware;
    juce::String errorText;
    // The load takes no versions as arguments. It builds its entry names from those this call
    // leaves in the object, so reading has to come first.
    ASSERT_TRUE (firmware.KreadPackageVersions (0x6121, full, errorText));
    ASSERT_TRUE (firmware.KloadFirmwarePackage (0x6121, 4, 2, full));

    EXPECT_TRUE (KsameBytes (KreadBytes (cpuEntry ("full.zip")), KimageBytes (firmware))) << "the CPU entry is sent as the archive it is";
    EXPECT_EQ (0x6121, firmware.KgetBootID());
    EXPECT_EQ (4, firmware.KgetFirmwareKind());
    EXPECT_EQ (2, firmware.KgetUpgradeType());
    // Entries other than ".zip" hold their own name as text, so 26 and 11 are the lengths of these
    // names without a terminating zero.
    EXPECT_TRUE (KsameBytes (juce::MemoryBlock ("mirt_bt_mainboard_v5.1.zfw", 26), blockBytes (firmware.KgetMainBoardImage())));
    EXPECT_TRUE (KsameBytes (juce::MemoryBlock ("bm83_v7.bin", 11), blockBytes (firmware.KgetFrontPanelImage())));
}

TEST_F (FirmwareFiles, PackageLoadNeedsEveryPartOfItsBootID)
{
    struct Case { const char* what; juce::uint16 bootID; juce::StringArray entries; const char* innerBootID; bool loads; };
    // Reading can succeed where loading fails. "mirt_v2" gives version 2, but the load then looks
    // for "mirt_v2.zip", which is not there. With "mirt_v" and "mirt_v.zip" the first name gives
    // an empty version, and prefix plus ".zip" is exactly the second entry. With two front panels
    // the first match sets the version, and its entry exists.
    const Case cases[] = {
        { "0x6123 needs the CPU entry only", 0x6123, { "mirt_v2.1.3.zip" }, "0x6123", true },
        { "0x6124 needs CPU and front panel", 0x6124, { "relva_v1.zip", "relva_amp_v2.bin" }, "0x6124", true },
        { "empty version looks for prefix.zip", 0x6123, { "mirt_v", "mirt_v.zip" }, "0x6123", true },
        { "CPU entry without its extension", 0x6123, { "mirt_v2" }, "0x6123", false },
        { "front panel of another version", 0x6124, { "relva_v1.zip", "relva_amp_v2.bin", "relva_amp_v3.bin" },
          "0x6124", true },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
        package ("package-" + juce::String ((int) i) + ".zip", cases[i].innerBootID, cases[i].entries);
    batch.Krun();

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        const auto archive = file ("package-" + juce::String ((int) i) + ".zip");
        KPembraFirmware firmware;
        juce::String errorText;
        ASSERT_TRUE (firmware.KreadPackageVersions (c.bootID, archive, errorText));
        EXPECT_EQ (c.loads, firmware.KloadFirmwarePackage (c.bootID, 4, 1, archive));
        // A load that cannot find its CPU entry leaves the boot ID at 0 and does not take over the
        // one it was called with.
        EXPECT_EQ (c.loads ? (juce::uint16) c.bootID : (juce::uint16) 0, firmware.KgetBootID());
    }
}

TEST_F (FirmwareFiles, PackageLoadFailsOnAnyBadPart)
{
    // A CPU entry whose inner image has a little-endian CRC.
    batch.Kadd ({ "image", path ("bad.img"), "0x6123", "c0ffee", "le", "0" });
    // Packed twice: the image into a CPU archive, then that archive into a package under a name
    // that reads as version 1. It is done by hand because the package builder makes CPU images
    // with a valid CRC only.
    batch.Kadd ({ "zip", path ("bad-cpu.zip"), "image.bin", path ("bad.img") });
    batch.Kadd ({ "zip", path ("bad-crc.zip"), "mirt_v1.zip", path ("bad-cpu.zip") });

    const auto full6121 = package ("full-6121.zip", "0x6121", { "mirt_v2.zip", "mirt_bt_mainboard_v5.zfw", "bm83_v7.bin" });
    const auto full6124 = package ("full-6124.zip", "0x6124", { "relva_v1.zip", "relva_amp_v2.bin" });

    // The versions are read from one package and the load is made from another.
    struct Case { const char* what; juce::uint16 bootID; juce::File versionsFrom; juce::File loaded; };
    // Where the two files differ, the load looks for a name that its package lacks: full-6121.zip
    // sets main board version 5, while other-main.zip holds only v6. The other parts match, so the
    // named part alone causes the failure.
    const Case cases[] = {
        { "inner image with a bad CRC", 0x6123, file ("bad-crc.zip"), file ("bad-crc.zip") },
        { "main board of that version missing", 0x6121, full6121,
          package ("other-main.zip", "0x6121", { "mirt_v2.zip", "mirt_bt_mainboard_v6.zfw", "bm83_v7.bin" }) },
        { "front panel of that version missing", 0x6124, full6124,
          package ("other-front.zip", "0x6124", { "relva_v1.zip", "relva_amp_v3.bin" }) },
        { "CPU entry of that version missing", 0x6124, full6124,
          package ("other-cpu.zip", "0x6124", { "relva_v9.zip", "relva_amp_v2.bin" }) },
        { "missing package", 0x6123, file ("bad-crc.zip"), file ("missing.zip") },
    };
    // The table itself queues three more packages, so the batch can run only after it is built.
    batch.Krun();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KPembraFirmware firmware;
        juce::String errorText;
        // Must succeed even for the package with the bad CRC, since only names are read here. That
        // pins the failure to the load.
        ASSERT_TRUE (firmware.KreadPackageVersions (c.bootID, c.versionsFrom, errorText));
        EXPECT_FALSE (firmware.KloadFirmwarePackage (c.bootID, 4, 1, c.loaded));
    }

    KPembraFirmware firmware;
    EXPECT_FALSE (firmware.KloadFirmwarePackage (0x4040, 4, 1, full6121)) << "a boot ID without a package";
}

// --- version gates ---

TEST (FirmwareVersionGates, MainVersionMustReachTheMinimumOfItsBootID)
{
    struct Case { juce::uint16 bootID; const char* version; bool meets; };
    // Each boot ID has its own minimum: 0x5020 passes from 6.0 and 0x5021 from 4.1, so "4.1" is
    // enough for one and too old for the other. An ID without a minimum is refused whatever the
    // version, as 0x6120 with "9.9" shows, and an empty version fails too.
    const Case cases[] = {
        { 0x5020, "6.0", true },   { 0x5020, "6.0.1", true }, { 0x5020, "5.9.9", false }, { 0x5020, "4.1", false },
        { 0x5021, "4.1", true },   { 0x5021, "4.0.9", false }, { 0x5021, "6.0", true },   { 0x5021, "", false },
        { 0x6120, "9.9", false },  { 0x4040, "6.0", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.bootID) + " " + c.version);
        EXPECT_EQ (c.meets, KPembraFirmware::KmeetsMinimumVersion (c.bootID, c.version));
    }
}

TEST (FirmwareVersionGates, PackagesNeedVersion410)
{
    struct Case { const char* version; bool meets; };
    // "4.1" passes like "4.1.0", so a part left out counts as zero.
    for (const auto& c : { Case { "4.1.0", true }, Case { "4.1", true }, Case { "4.0.9", false }, Case { "6.0", true },
                           Case { "", false } })
    {
        SCOPED_TRACE (c.version);
        EXPECT_EQ (c.meets, KPembraFirmware::KmeetsPackageMinimumVersion (c.version));
    }
}
