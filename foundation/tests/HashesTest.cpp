/*
 * Pins the digests, hash codes and checksums computed over buffers and files, mostly against
 * literal values, so that results kept from earlier runs still compare equal. The hash codes are
 * built on the MD5 text, which is why that text is checked first and then fed to a second
 * computation of the codes. The file tests write into a temporary folder and cover the digest of a
 * file, the digest a design file carries about itself, and the plain reading of a file into a
 * buffer.
 */
#include "foundation/KHashes.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KTestEnvironment.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
    // Holds no terminating zero, so the length 3 has to go with it in each call.
    const char kAbc[] = { 'a', 'b', 'c' };

    // Takes the UTF-8 bytes without the terminating zero, which would otherwise change the digest.
    juce::MemoryBlock blockOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }
}

TEST (Hashes, MD5TextIsLowerCaseHexOfTheDigest)
{
    struct Case { juce::MemoryBlock data; const char* md5; };
    const Case cases[] = {
        { blockOf ("abc"), "900150983cd24fb0d6963f7d28e17f72" },
        { {}, "d41d8cd98f00b204e9800998ecf8427e" },
        { blockOf ("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.md5);
        EXPECT_EQ (juce::String (c.md5), KUtility::KgetMD5Text (c.data.getData(), (juce::uint32) c.data.getSize()));
    }
    // A null pointer with length 0 counts as empty data and gives the same digest as the empty
    // block above.
    EXPECT_EQ ("d41d8cd98f00b204e9800998ecf8427e", KUtility::KgetMD5Text (nullptr, 0));
}

TEST (Hashes, HashCodesOfTheMD5TextAreStable)
{
    // Stored in files and compared between runs: these values must never change.
    EXPECT_EQ (-195536357, KUtility::KgetHashCodeOfData (kAbc, 3));
    // The same value again as its bit pattern, which shows that the signed result is a
    // reinterpreted unsigned one.
    EXPECT_EQ ((int) 0xF4585A1Bu, KUtility::KgetHashCodeOfData (kAbc, 3));
    EXPECT_EQ (-8151216275415673461LL, KUtility::KgetHashCode64OfData (kAbc, 3));
    EXPECT_EQ ((juce::int64) 0x8EE10FFC0877558BULL, KUtility::KgetHashCode64OfData (kAbc, 3));

    const juce::MemoryBlock block (kAbc, 3);
    EXPECT_EQ (-195536357, KUtility::KgetHashCodeOfMemoryBlock (block));
    EXPECT_EQ (-8151216275415673461LL, KUtility::KgetHashCode64OfMemoryBlock (block));
}

TEST (Hashes, HashCodesFollowTheTextRecurrenceForAnyData)
{
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    juce::Random random (42);
    for (int length : { 0, 1, 7, 64, 1000 })
    {
        SCOPED_TRACE (length);
        juce::MemoryBlock data ((size_t) length);
        random.fillBitsRandomly (data.getData(), data.getSize());

        const auto md5 = KUtility::KgetMD5Text (data.getData(), (juce::uint32) data.getSize());
        // Unsigned, because the products are meant to wrap, which would be undefined for signed
        // integers. For a text starting with "90" the 32-bit code goes from 57 to 57 * 31 + 48 =
        // 1815 and the 64-bit one to 57 * 101 + 48 = 5805.
        juce::uint32 h32 = 0;
        juce::uint64 h64 = 0;
        for (auto c : md5)
        {
            h32 = h32 * 31u + (juce::uint32) c;
            h64 = h64 * 101u + (juce::uint64) c;
        }
        EXPECT_EQ ((int) h32, KUtility::KgetHashCodeOfMemoryBlock (data));
        EXPECT_EQ ((juce::int64) h64, KUtility::KgetHashCode64OfMemoryBlock (data));
    }
}

TEST (Hashes, CRC32RegisterIsNotInverted)
{
    KUtility::KinitializeCRC32Table();
    // The register is returned without the final inversion of the standard CRC-32; a caller who
    // wants the standard value applies ~ to it.
    EXPECT_EQ (0xCADBBE3Du, KUtility::KcalculateCRC32 (kAbc, 3));
    EXPECT_EQ (0x352441C2u, ~KUtility::KcalculateCRC32 (kAbc, 3)) << "the standard CRC-32 of abc";
    EXPECT_EQ (0xCBF43926u, ~KUtility::KcalculateCRC32 ("123456789", 9)) << "the standard check value";

    // Without input the register keeps its start value. The same goes for negative lengths and,
    // below, for a null pointer.
    for (int length : { 0, -1, -1000 })
        EXPECT_EQ (0xFFFFFFFFu, KUtility::KcalculateCRC32 (kAbc, length)) << length;
    EXPECT_EQ (0xFFFFFFFFu, KUtility::KcalculateCRC32 (nullptr, 3));

    const auto& table = KUtility::KgetCRC32Table();
    EXPECT_EQ (0x00000000u, table[0]);
    EXPECT_EQ (0x77073096u, table[1]);
    EXPECT_EQ (0x2D02EF8Du, table[255]);
}

TEST (Hashes, CRC32TableBuiltOnceWhileManyThreadsComputeAtFirstUse)
{
    // CTest runs every test in a fresh process, so here the table is built by the race.
    constexpr int threadCount = 8;
    // Sized before the threads start: each one writes its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<juce::uint32> results (threadCount, 0);
    std::vector<std::thread> threads;

    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back ([&results, i]
                              {
                                  KUtility::KinitializeCRC32Table();
                                  results[(size_t) i] = KUtility::KcalculateCRC32 ("123456789", 9);
                              });
    // The results may be read only after the joins, which also make the writes of the threads
    // visible here.
    for (auto& t : threads)
        t.join();

    for (auto r : results)
        EXPECT_EQ (~0xCBF43926u, r);
}

// Gives each test its own folder object, as gtest builds a new fixture for each one, and helpers
// that write the files under test into it.
class HashFiles : public ::testing::Test
{
protected:
    juce::File write (const juce::String& name, const void* data, size_t size)
    {
        const auto file = folder.KgetFolder().getChildFile (name);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE (file.replaceWithData (data, size));
        return file;
    }

    juce::File writeText (const juce::String& name, const juce::String& text)
    {
        return write (name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // A design file as its writer makes it: the digest over the text with the filler in place.
    static juce::String signedDesign (const juce::String& before, const juce::String& after)
    {
        // A digest cannot cover itself, so the filler holds its place while the text is hashed and
        // is then replaced by the result. A check has to put the filler back before it hashes.
        const auto withFiller = before + "FILE_HASH=\"" + KUtility::kFileHashFiller + "\"" + after;
        const auto digest = juce::MD5 (withFiller.toUTF8()).toHexString();
        return before + "FILE_HASH=\"" + digest + "\"" + after;
    }

    KTest::KTemporaryFolder folder;
};

TEST_F (HashFiles, FileMD5TextIsEmptyForNoFileAnEmptyFileOrAFolder)
{
    EXPECT_EQ ("900150983cd24fb0d6963f7d28e17f72", KUtility::KgetFileMD5Text (write ("abc.bin", kAbc, 3)));

    const juce::File cases[] = { write ("empty.bin", "", 0), folder.KgetFolder(),
                                 folder.KgetFolder().getChildFile ("missing.bin"), juce::File() };
    for (const auto& file : cases)
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_EQ ("", KUtility::KgetFileMD5Text (file));
    }
}

TEST_F (HashFiles, DesignFileWithItsOwnDigestVerifies)
{
    const auto design = signedDesign (juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n  <SCHEMATIC NAME=\"Caf\xC3\xA9\" "),
                                      " WIDTH=\"800\"></SCHEMATIC>\n</KELVAN>");
    EXPECT_TRUE (KUtility::KverifyFileHash (writeText ("utf8.xml", design)));

    // The framework's text loader drops a UTF-8 byte-order mark and decodes UTF-16.
    juce::MemoryOutputStream withBom;
    withBom.write ("\xEF\xBB\xBF", 3);
    withBom << design;
    EXPECT_TRUE (KUtility::KverifyFileHash (write ("bom.xml", withBom.getData(), withBom.getDataSize())));

    juce::MemoryOutputStream utf16;
    // The null line ending leaves line feeds as they are; a converted one would change the text
    // that the digest covers. The file's bytes differ from the UTF-8 form, so the check must work
    // on the decoded text.
    utf16.writeText (design, true, true, nullptr);
    EXPECT_TRUE (KUtility::KverifyFileHash (write ("utf16.xml", utf16.getData(), utf16.getDataSize())));
}

TEST_F (HashFiles, DesignFileCheckRefusesEveryMismatch)
{
    const auto good = signedDesign ("<SCHEMATIC ", " NAME=\"x\"/>");
    // An MD5 digest is 32 hex characters, counted from just after the opening quote.
    const auto digest = good.fromFirstOccurrenceOf ("FILE_HASH=\"", false, false).substring (0, 32);

    struct Case { const char* why; juce::String text; };
    // Each entry spoils one thing about the signed text. In the last, two two-byte characters
    // replace two digits, so the digest still has 32 characters but 34 bytes.
    const Case cases[] = {
        { "content changed after signing", good.replace ("NAME=\"x\"", "NAME=\"y\"") },
        { "digest in upper case", good.replace (digest, digest.toUpperCase()) },
        { "no marker", good.replace ("FILE_HASH", "FILE_HASX") },
        { "marker in other letter case", good.replace ("FILE_HASH", "file_hash") },
        { "digest cut short by the end", "<SCHEMATIC FILE_HASH=\"" + digest.substring (0, 20) },
        { "marker at the very end", "<SCHEMATIC FILE_HASH" },
        { "filler left in place", "<SCHEMATIC FILE_HASH=\"" + juce::String (KUtility::kFileHashFiller) + "\"/>" },
        { "multi-byte characters in the digest",
          good.replace (digest, juce::String::fromUTF8 ("\xC3\xA9\xC3\xA9") + digest.substring (2)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        EXPECT_FALSE (KUtility::KverifyFileHash (writeText ("design.xml", c.text)));
    }

    // Written under the same name as the refused texts, this shows that their content and not the
    // file was the reason.
    EXPECT_TRUE (KUtility::KverifyFileHash (writeText ("design.xml", good))) << "the unchanged file passes";
    EXPECT_FALSE (KUtility::KverifyFileHash (folder.KgetFolder().getChildFile ("missing.xml")));
    EXPECT_FALSE (KUtility::KverifyFileHash (juce::File()));
}

TEST_F (HashFiles, ReadFileToBufferGivesExactlyTheFileOrNothing)
{
    const auto file = write ("abc.bin", kAbc, 3);
    std::unique_ptr<juce::uint8[]> buffer;
    juce::uint32 length = 99;

    ASSERT_TRUE (KUtility::KreadFileToBuffer (file.getFullPathName(), buffer, length));
    ASSERT_NE (nullptr, buffer);
    EXPECT_EQ (3u, length);
    EXPECT_EQ (0, std::memcmp (kAbc, buffer.get(), 3));

    // The buffer still holds the three bytes read above, so the first failure also shows that old
    // content is released. A relative path is refused like an empty one.
    const juce::String failing[] = { write ("empty.bin", "", 0).getFullPathName(), folder.KgetFolder().getFullPathName(),
                                     folder.KgetFolder().getChildFile ("missing.bin").getFullPathName(), "",
                                     "relative/abc.bin" };
    for (const auto& path : failing)
    {
        SCOPED_TRACE (path);
        // Set again before each call, so that the 0 expected afterwards must come from this call.
        length = 99;
        EXPECT_FALSE (KUtility::KreadFileToBuffer (path, buffer, length));
        EXPECT_EQ (nullptr, buffer);
        EXPECT_EQ (0u, length);
    }
}
