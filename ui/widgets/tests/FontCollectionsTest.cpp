// Font collections: the faces of a .ttc file read by name, damaged files refused without
// reading past their bytes, a face loaded as a typeface from a copy that opens at it, and the
// look-and-feel drawing the Chinese columns with the collection faces of this computer.

#include "foundation/KSystemSettings.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"
#include "ui/widgets/KFontCollections.h"
#include "ui/widgets/KLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** The settings' language and the font scale that a test changes are put back afterwards. */
    class FontCollections : public ::testing::Test
    {
    protected:
        // GoogleTest builds a new fixture object for each test, so this member's destructor runs
        // even when an ASSERT leaves the test body early.
        KTest::KScopedProcessStateReset stateReset;
    };

    // Overwrites four bytes in place and does not grow the block, so at + 4 must lie within it.
    // Writing byte by byte keeps the result independent of the host's byte order and of alignment:
    // 0x74746366 lands as the letters t, t, c, f.
    void putBE32 (juce::MemoryBlock& block, size_t at, juce::uint32 value)
    {
        auto* b = static_cast<juce::uint8*> (block.getData()) + at;
        b[0] = (juce::uint8) (value >> 24);
        b[1] = (juce::uint8) (value >> 16);
        b[2] = (juce::uint8) (value >> 8);
        b[3] = (juce::uint8) value;
    }

    // The bytes are widened to uint32 before the shift, because a plain uint8 promotes to int and
    // a value of 0x80 or more shifted by 24 would run into the sign bit. As in putBE32, the caller
    // keeps at + 4 inside the block.
    juce::uint32 getBE32 (const juce::MemoryBlock& block, size_t at)
    {
        const auto* b = static_cast<const juce::uint8*> (block.getData()) + at;
        return ((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) | b[3];
    }

    // Only the low 16 bits are kept, so a value above 0xffff loses its upper part without notice.
    void appendBE16 (juce::MemoryOutputStream& out, int value)
    {
        out.writeByte ((char) (value >> 8));
        out.writeByte ((char) value);
    }

    void appendBE32 (juce::MemoryOutputStream& out, juce::uint32 value)
    {
        appendBE16 (out, (int) (value >> 16));
        appendBE16 (out, (int) (value & 0xffff));
    }

    /** A collection of the given single-face fonts, each copied whole with the offsets of its
        tables moved to where it lands, as a font tool builds one. */
    juce::MemoryBlock makeCollection (const std::vector<juce::MemoryBlock>& fonts)
    {
        // Twelve fixed bytes (tag, version, face count), then one four-byte offset per font: two
        // fonts give 20 bytes. The offsets start as zero and are filled in as each font's place
        // becomes known.
        const auto headerSize = (size_t) (12 + 4 * fonts.size());
        juce::MemoryBlock collection (headerSize, true);
        putBE32 (collection, 0, 0x74746366); // "ttcf"
        putBE32 (collection, 4, 0x00010000);
        putBE32 (collection, 8, (juce::uint32) fonts.size());

        for (size_t i = 0; i < fonts.size(); ++i)
        {
            // Rounds up to the next multiple of four, so 21 becomes 24 and 20 stays 20. The
            // setSize that follows fills the gap with zeros, which makes the append below land
            // exactly at start.
            const auto start = (collection.getSize() + 3) & ~(size_t) 3;
            collection.setSize (start, true);
            putBE32 (collection, 12 + 4 * i, (juce::uint32) start);

            // Works on a copy, since the offsets inside the font are rewritten while the caller's
            // block stays as it was.
            juce::MemoryBlock font (fonts[i]);
            const int numTables = (static_cast<const juce::uint8*> (font.getData())[4] << 8)
                                  | static_cast<const juce::uint8*> (font.getData())[5];
            for (int t = 0; t < numTables; ++t)
            {
                // Table records are 16 bytes each after the 12-byte font header, with the table's
                // offset 8 bytes into the record: table 1 has it at 12 + 16 + 8 = 36. Offsets in a
                // collection count from the beginning of the file and not of the face, hence the
                // added start.
                const size_t offsetField = 12 + (size_t) t * 16 + 8;
                putBE32 (font, offsetField, getBE32 (font, offsetField) + (juce::uint32) start);
            }
            collection.append (font.getData(), font.getSize());
        }
        return collection;
    }

    /** A face that holds only a name table, with the given name records. */
    struct NameRecord
    {
        // Platform 3 is Windows and 1 is Macintosh; name ID 1 is the family and 2 the style. The
        // bytes must already be in the encoding that the platform calls for, because
        // makeNameOnlyFace writes them unchanged.
        int platform, encoding, language, nameID;
        juce::MemoryBlock bytes;
    };

    juce::MemoryBlock utf16BE (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            auto c = p.getAndAdvance();
            if (c >= 0x10000)
            {
                // Characters beyond the basic plane become a surrogate pair. For 0x20000 the
                // remainder is 0x10000, whose upper ten bits are 0x40 and lower ten bits 0, giving
                // 0xd840 followed by 0xdc00.
                c -= 0x10000;
                appendBE16 (out, (int) (0xd800 + (c >> 10)));
                appendBE16 (out, (int) (0xdc00 + (c & 0x3ff)));
            }
            else
            {
                appendBE16 (out, (int) c);
            }
        }
        return out.getMemoryBlock();
    }

    // Language 0x0409 is US English, so a test passes a language only when it wants a name in some
    // other one.
    NameRecord windowsName (int nameID, const juce::String& text, int language = 0x0409)
    {
        return { 3, 1, language, nameID, utf16BE (text) };
    }

    /** The bytes of a face whose table directory starts at the offset (tables follow it). */
    juce::MemoryBlock makeNameOnlyFace (const std::vector<NameRecord>& records, juce::uint32 faceOffset)
    {
        // The name table is built first because the directory in front of it has to state its
        // length.
        juce::MemoryOutputStream table;
        appendBE16 (table, 0);
        appendBE16 (table, (int) records.size());
        // Where the strings begin, counted from the start of the table: a 6-byte header and 12
        // bytes per record, so 30 for two records.
        appendBE16 (table, 6 + 12 * (int) records.size());
        int stringOffset = 0;
        for (const auto& r : records)
        {
            appendBE16 (table, r.platform);
            appendBE16 (table, r.encoding);
            appendBE16 (table, r.language);
            appendBE16 (table, r.nameID);
            appendBE16 (table, (int) r.bytes.getSize());
            // String offsets count from the start of the string area. The running sum is right
            // only as long as the loop below writes the strings in this same order and with
            // nothing between them.
            appendBE16 (table, stringOffset);
            stringOffset += (int) r.bytes.getSize();
        }
        for (const auto& r : records)
            table.write (r.bytes.getData(), r.bytes.getSize());

        juce::MemoryOutputStream face;
        appendBE32 (face, 0x00010000);
        appendBE16 (face, 1);
        // The three zeros are the header's binary search hints. They and the zero checksum below
        // are left unfilled, so the tests need a reader that gets by without them.
        appendBE16 (face, 0);
        appendBE16 (face, 0);
        appendBE16 (face, 0);
        appendBE32 (face, 0x6e616d65); // "name"
        appendBE32 (face, 0);
        // The one table follows the 12-byte header and its single 16-byte record. A face at 20
        // therefore has its name table at 48.
        appendBE32 (face, faceOffset + 12 + 16);
        appendBE32 (face, (juce::uint32) table.getDataSize());
        face.write (table.getData(), table.getDataSize());
        return face.getMemoryBlock();
    }

    /** A collection of name-only faces, laid one after the other. */
    juce::MemoryBlock makeNameOnlyCollection (const std::vector<std::vector<NameRecord>>& faces)
    {
        juce::MemoryBlock collection ((size_t) (12 + 4 * faces.size()), true);
        putBE32 (collection, 0, 0x74746366);
        putBE32 (collection, 4, 0x00010000);
        putBE32 (collection, 8, (juce::uint32) faces.size());
        for (size_t i = 0; i < faces.size(); ++i)
        {
            // Taken before the append, so it is both the offset stored in the header and the base
            // for the face's own table offset; the two must agree. There is no padding here, so a
            // later face may start off a four-byte boundary.
            const auto start = (juce::uint32) collection.getSize();
            putBE32 (collection, 12 + 4 * i, start);
            const auto face = makeNameOnlyFace (faces[i], start);
            collection.append (face.getData(), face.getSize());
        }
        return collection;
    }

    std::vector<KFontCollections::KFace> readFaces (const juce::MemoryBlock& data)
    {
        // The stream reads the caller's bytes without copying them, which is fine because it ends
        // before data does.
        juce::MemoryInputStream in (data, false);
        return KFontCollections::KreadFaces (in);
    }

    juce::MemoryBlock loadSystemFont (const char* path)
    {
        juce::MemoryBlock data;
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE (juce::File (path).loadFileAsData (data)) << path << " is missing: run scripts/install-deps.sh";
        return data;
    }

    const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

    /** The outline of a character in a typeface, as text, for comparing two characters. */
    juce::String outlineOf (juce::Typeface& typeface, juce::juce_wchar c)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        juce::Path path;
        // With no glyph the path stays empty, so a character without a glyph still yields text
        // that can be compared.
        if (! glyphs.isEmpty())
            typeface.getOutlineForGlyph (glyphs[0], path);
        return path.toString();
    }
}

TEST_F (FontCollections, FacesAreReadWithTheirEnglishNames)
{
    const auto collection = makeCollection ({ loadSystemFont (kDejaVuSans), loadSystemFont (kLiberationSans) });
    const auto faces = readFaces (collection);

    ASSERT_EQ (2u, faces.size());
    EXPECT_EQ (0, faces[0].index);
    EXPECT_EQ ("DejaVu Sans", faces[0].family);
    EXPECT_EQ ("Book", faces[0].style);
    EXPECT_EQ (1, faces[1].index);
    EXPECT_EQ ("Liberation Sans", faces[1].family);
    EXPECT_EQ ("Regular", faces[1].style);
}

TEST_F (FontCollections, TheUSEnglishWindowsNameComesFirst)
{
    // A null family means that the face is expected to be left out altogether.
    struct Case { const char* what; std::vector<NameRecord> records; const char* family; };
    const Case cases[] = {
        { "US English after another language",
          { windowsName (1, "Fuente", 0x0c0a), windowsName (1, "Face"), windowsName (2, "Regular") }, "Face" },
        { "another language only", { windowsName (1, "Fuente", 0x0c0a) }, "Fuente" },
        { "Macintosh name when there is no Windows one",
          { { 1, 0, 0, 1, juce::MemoryBlock ("Mac Face", 8) } }, "Mac Face" },
        { "Macintosh bytes above ASCII become question marks",
          { { 1, 0, 0, 1, juce::MemoryBlock ("Caf\x8e", 4) } }, "Caf?" },
        { "a character beyond the basic plane", { windowsName (1, juce::String::charToString (0x20000) + "X") },
          "\xf0\xa0\x80\x80X" },
        { "a face without a family is left out", { windowsName (2, "Bold") }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto faces = readFaces (makeNameOnlyCollection ({ c.records }));
        if (c.family == nullptr)
        {
            EXPECT_TRUE (faces.empty());
            continue;
        }
        ASSERT_EQ (1u, faces.size());
        // The expected text goes through fromUTF8 because one case holds bytes above ASCII, which
        // juce::String's plain char constructor is not meant for.
        EXPECT_EQ (juce::String::fromUTF8 (c.family), faces[0].family);
    }
}

TEST_F (FontCollections, DamagedCollectionsGiveNoFacesAndReadNothingOutsideTheirBytes)
{
    // The damage below relies on this layout: header 0 to 20, face 0 at 20 with its name table at
    // 48, face 1 at 76 with its name table at 104, end at 134. The count is asserted first, so
    // that a lower one later can only come from the damage.
    const auto good = makeNameOnlyCollection ({ { windowsName (1, "First") }, { windowsName (1, "Second") } });
    ASSERT_EQ (2u, readFaces (good).size());

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
        // How many faces must survive. Damage to the header costs both, while damage to one face
        // must leave the other readable.
        size_t faces;
    };
    // Bytes 12 and 16 hold the face offsets; 12 + 8 and 12 + 12 into a face are its table's offset
    // and length. The table offset 0xfffffff0 plus the length 28 would wrap to 12 in 32 bits and
    // look in range, so that case catches a bounds check done by a narrow sum. The length case
    // claims 134 bytes from 104, which ends at 238.
    const Case cases[] = {
        { "empty", [] (juce::MemoryBlock& b) { b.reset(); }, 0 },
        { "cut inside the header", [] (juce::MemoryBlock& b) { b.setSize (10); }, 0 },
        { "a single font, not a collection", [] (juce::MemoryBlock& b) { putBE32 (b, 0, 0x00010000); }, 0 },
        { "more faces than a collection holds", [] (juce::MemoryBlock& b) { putBE32 (b, 8, 0xffffffff); }, 0 },
        { "face table past the end", [] (juce::MemoryBlock& b) { putBE32 (b, 8, 1000); }, 0 },
        { "second face offset past the end", [] (juce::MemoryBlock& b) { putBE32 (b, 16, 0x7ffffff0); }, 1 },
        { "name table offset past the end", [] (juce::MemoryBlock& b) { putBE32 (b, getBE32 (b, 12) + 12 + 8, 0xfffffff0); }, 1 },
        { "name table longer than the file",
          [] (juce::MemoryBlock& b) { putBE32 (b, getBE32 (b, 16) + 12 + 12, (juce::uint32) b.getSize()); }, 1 },
        { "more name records than the table holds",
          [] (juce::MemoryBlock& b)
          {
              // Follows face 0's offset to its table at 48 and sets the high byte of the record
              // count. The count goes from 1 to 0x7f01, far more 12-byte records than the table's
              // 28 bytes can hold.
              const auto table = getBE32 (b, getBE32 (b, 12) + 12 + 8);
              static_cast<juce::uint8*> (b.getData())[table + 2] = 0x7f;
          },
          1 },
        { "cut at the last byte", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock damaged (good);
        c.damage (damaged);
        EXPECT_EQ (c.faces, readFaces (damaged).size());
    }
}

TEST_F (FontCollections, MovingAFaceFirstOpensTheCollectionAtIt)
{
    auto collection = makeNameOnlyCollection ({ { windowsName (1, "First") }, { windowsName (1, "Second") } });
    const juce::MemoryBlock original (collection);

    // Index 2 is one past the last face and -1 lies before the first. A refused call must also
    // leave the bytes untouched, which the comparison with the original checks.
    EXPECT_FALSE (KFontCollections::KmoveFaceFirst (collection, 2));
    EXPECT_FALSE (KFontCollections::KmoveFaceFirst (collection, -1));
    EXPECT_EQ (original, collection);

    juce::MemoryBlock notACollection (original);
    putBE32 (notACollection, 0, 0x00010000);
    EXPECT_FALSE (KFontCollections::KmoveFaceFirst (notACollection, 1));

    ASSERT_TRUE (KFontCollections::KmoveFaceFirst (collection, 1));
    // The move happens within the existing size. Afterwards both entries lead to the second face,
    // so the first can no longer be reached; callers who still need it must work on a copy.
    EXPECT_EQ (original.getSize(), collection.getSize());
    const auto faces = readFaces (collection);
    ASSERT_EQ (2u, faces.size());
    EXPECT_EQ ("Second", faces[0].family);
    EXPECT_EQ ("Second", faces[1].family);
}

TEST_F (FontCollections, AFaceLaidOverTheCollectionsOwnHeaderIsLeftOut)
{
    // Face 1 starts at byte 0, so its table directory is the collection's header and its one
    // table record begins with face 0's offset, here the bytes "name". Read so, it would have a
    // name until face 1 is moved first, which writes over that record.
    const auto nameTable = [&]
    {
        // The face is built for offset 0 and its first 28 bytes, header and table record, are
        // dropped. What remains is the bare name table, as the collection header will play the
        // part of the dropped bytes.
        const auto face = makeNameOnlyFace ({ windowsName (1, "Overlaid") }, 0);
        return juce::MemoryBlock (static_cast<const char*> (face.getData()) + 28, face.getSize() - 28);
    }();
    juce::MemoryBlock collection (28, true);
    putBE32 (collection, 0, 0x74746366);
    putBE32 (collection, 4, 0x00010000); // one table for the face read from byte 0
    putBE32 (collection, 8, 2);
    // Read as face 0's offset this number lies far past the end, so face 0 is refused too. That is
    // why the test expects no faces at all and not one.
    putBE32 (collection, 12, 0x6e616d65);
    // Face 1's offset, and at the same time the checksum of the overlaid table record. The next
    // two values complete that record: the table at 28, right after this header, and its length.
    putBE32 (collection, 16, 0);
    putBE32 (collection, 20, 28);
    putBE32 (collection, 24, (juce::uint32) nameTable.getSize());
    collection.append (nameTable.getData(), nameTable.getSize());
    EXPECT_TRUE (readFaces (collection).empty());
}

TEST_F (FontCollections, AFaceLoadsAsATypefaceAndTheRegularStyleRepresentsItsFamily)
{
    KTest::KTemporaryFolder temp;
    const auto folder = temp.KgetFolder();
    const auto bold = folder.getChildFile ("a-bold.ttc");
    const auto regular = folder.getChildFile ("fonts/b-regular.ttc");
    ASSERT_TRUE (regular.getParentDirectory().createDirectory().wasOk());
    // The collection is built twice, once for its data and once for its size. Both temporaries
    // live until replaceWithData has returned, so the pointer stays valid during the write.
    ASSERT_TRUE (bold.replaceWithData (makeCollection ({ loadSystemFont (kDejaVuSansBold) }).getData(),
                                       makeCollection ({ loadSystemFont (kDejaVuSansBold) }).getSize()));
    const auto regularData = makeCollection ({ loadSystemFont (kLiberationSans), loadSystemFont (kDejaVuSans) });
    ASSERT_TRUE (regular.replaceWithData (regularData.getData(), regularData.getSize()));
    // Has the collection tag but neither the .ttc ending nor a whole header. It must add nothing
    // to the search, and must be refused below when it is loaded by its path.
    ASSERT_TRUE (folder.getChildFile ("not-a-collection.ttf").replaceWithText ("ttcf"));

    // A named pipe under a collection's name is passed over, never waited on.
    KTest::KFifoOpenProbe pipe (folder.getChildFile ("fonts/a-pipe.ttc"));
    ASSERT_TRUE (pipe.KisReady());

    // One collection lies in a subfolder, so the search has to descend. The folder that does not
    // exist must simply contribute nothing.
    const auto faces = KFontCollections::KfindFaces ({ folder, folder.getChildFile ("missing") });
    ASSERT_EQ (2u, faces.size());
    EXPECT_EQ ("DejaVu Sans", faces[0].family); // first seen in the bold file, taken from the regular one
    EXPECT_EQ (regular, faces[0].file);
    EXPECT_EQ (1, faces[0].index);
    EXPECT_EQ ("Liberation Sans", faces[1].family);
    EXPECT_EQ (0, faces[1].index);

    for (const auto& face : faces)
    {
        SCOPED_TRACE (face.family);
        const auto typeface = KFontCollections::KloadTypeface (face);
        ASSERT_NE (nullptr, typeface);
        // DejaVu Sans is the second face of its file. If the copy opened at the first face
        // instead, the name here would be Liberation Sans.
        EXPECT_EQ (face.family, typeface->getName());
        EXPECT_GT (typeface->getStringWidth ("Network"), 0.0f);
    }

    EXPECT_EQ (nullptr, KFontCollections::KloadTypeface ({ folder.getChildFile ("not-a-collection.ttf"), 0, "X" }));
    EXPECT_EQ (nullptr, KFontCollections::KloadTypeface ({ pipe.KgetFile(), 0, "X" }));
    EXPECT_FALSE (pipe.KwasOpened());
    // The file holds faces 0 and 1, so index 2 is the first one out of range, even though the
    // family name given does exist in the file.
    EXPECT_EQ (nullptr, KFontCollections::KloadTypeface ({ regular, 2, "Liberation Sans" }));
    // DejaVu Sans is in both lists and must appear once. The extra parentheses keep the commas
    // inside the braces from being taken as separators of macro arguments.
    EXPECT_EQ ((juce::StringArray { "Arial", "DejaVu Sans", "Liberation Sans" }),
               KFontCollections::KaddFamilies ({ "Arial", "DejaVu Sans" }, faces));
}

TEST_F (FontCollections, TheLookAndFeelDrawsWithACollectionFace)
{
    KTest::KTemporaryFolder temp;
    const auto file = temp.KgetFolder().getChildFile ("faces.ttc");
    const auto data = makeCollection ({ loadSystemFont (kLiberationSans), loadSystemFont (kDejaVuSans) });
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    const auto faces = KFontCollections::KfindFaces ({ temp.KgetFolder() });

    // German takes Liberation Sans, which only the collection holds.
    KUtility::KgetSystemSettings().language = 3;
    // Created before either look-and-feel, so that what their constructors log is captured.
    KTest::KLogCapture log (K_LOG_INFO);
    KLookAndFeel lf ({ "Some Display Face" }, faces);
    EXPECT_EQ ("Liberation Sans", lf.KgetDefaultFontTypeFaceName());
    EXPECT_TRUE (lf.KgetInstalledFontNames().contains ("DejaVu Sans"));
    // This font names no family, so it has to resolve to the default face.
    EXPECT_EQ ("Liberation Sans", lf.getTypefaceForFont (juce::Font (12.0f))->getName());

    // A font that names another collection face outright gets that face, one typeface per face.
    const auto dejaVu = lf.getTypefaceForFont (juce::Font ("DejaVu Sans", 12.0f, juce::Font::plain));
    EXPECT_EQ ("DejaVu Sans", dejaVu->getName());
    // Compares pointers and not names: a different height must give the very same typeface object.
    EXPECT_EQ (dejaVu, lf.getTypefaceForFont (juce::Font ("DejaVu Sans", 20.0f, juce::Font::plain)));

    ASSERT_TRUE (lf.KsetDefaultFontTypeFaceName ("DejaVu Sans"));
    EXPECT_EQ (dejaVu, lf.getTypefaceForFont (juce::Font (12.0f)));
    ASSERT_TRUE (lf.KsetDefaultFontTypeFaceName ("Some Display Face"));
    // Some Display Face is in the list of installed names but not in the collection, so the
    // default must stop resolving to the collection's typeface.
    EXPECT_NE (dejaVu, lf.getTypefaceForFont (juce::Font (12.0f)));

    // A face whose file has gone is refused, and the default stays.
    ASSERT_TRUE (file.deleteFile());
    // The face list was read before the deletion and still points at the file. German again asks
    // for Liberation Sans, so the failed load happens in this constructor, leaving the default
    // name empty.
    KLookAndFeel later ({ "Some Display Face" }, faces);
    EXPECT_TRUE (log.Kcontains ("KLookAndFeel::KgetCollectionTypeface: Cannot load font :Liberation Sans from "
                                + file.getFullPathName()));
    EXPECT_FALSE (later.KsetDefaultFontTypeFaceName ("DejaVu Sans"));
    EXPECT_EQ ("", later.KgetDefaultFontTypeFaceName());
}

TEST_F (FontCollections, TheChineseColumnsDrawWithTheInstalledNotoSansCJK)
{
    // scripts/install-deps.sh installs Debian's Noto Sans CJK, a collection.
    struct Case { int language; const char* face; const char* text; };
    for (const auto& c : { Case { 1, "Noto Sans CJK SC", "\xe7\xbd\x91\xe7\xbb\x9c" }, Case { 2, "Noto Sans CJK TC", "\xe7\xb6\xb2\xe8\xb7\xaf" } })
    {
        SCOPED_TRACE (c.language);
        KUtility::KgetSystemSettings().language = c.language;
        // Built anew for each language, after the setting is changed, because the default face is
        // checked straight after construction.
        KLookAndFeel lf;
        ASSERT_EQ (juce::String (c.face), lf.KgetDefaultFontTypeFaceName()) << "fonts-noto-cjk missing: run scripts/install-deps.sh";

        auto typeface = lf.getTypefaceForFont (juce::Font (15.0f));
        ASSERT_NE (nullptr, typeface);
        // A private-use code point that the font is not expected to cover. Its outline stands for
        // whatever is drawn for a missing character, and each real character must differ from it.
        const auto missing = outlineOf (*typeface, 0x10fffd);
        for (auto p = juce::CharPointer_UTF8 (c.text); ! p.isEmpty();)
        {
            const auto character = p.getAndAdvance();
            EXPECT_NE (missing, outlineOf (*typeface, character)) << "no glyph for U+" << juce::String::toHexString ((int) character);
        }
        // Latin text in the Chinese columns is drawn with the same face, so it needs Latin glyphs
        // as well.
        EXPECT_NE (missing, outlineOf (*typeface, 'A'));
    }
}
