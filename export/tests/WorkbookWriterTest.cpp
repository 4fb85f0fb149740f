/*
 * Checks the bill-of-material and control-list workbook writers against golden sheets, their
 * template resources and openpyxl. A workbook is made in a fixed order: a prepare call unpacks the
 * template into a temporary folder and starts the shared-string table, row calls add cells, and a
 * generate call packs the folder into the target. The table and the template lookup are static
 * state of KMSExcelDocWriter that both writers use, so tests start from a reset or a prepare call
 * and the fixture removes a replaced lookup afterwards. A failing step must log its known line and
 * leave the target alone.
 */
#include "export/KMSExcel3rdPartyDocWriter.h"
#include "export/KMSExcelBOMDocWriter.h"
#include "export/KMSExcelDocWriter.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KResources.h"
#include "foundation/KZipArchives.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace
{
    // Gives marker texts rather than an empty string when the entry is missing or cannot be
    // opened, so a golden comparison fails with the cause visible.
    juce::String readEntry (const juce::File& archive, const juce::String& name)
    {
        juce::ZipFile zip (archive);
        const int index = zip.getIndexOfFileName (name);
        if (index < 0)
            return "<missing " + name + ">";
        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
        return stream == nullptr ? juce::String ("<unreadable>") : stream->readEntireStreamAsString();
    }

    juce::MemoryBlock templateBytes (const char* resourceName)
    {
        int size = 0;
        const auto* data = KUtility::KgetNamedResource (resourceName, size);
        return data == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (data, (size_t) size);
    }

    juce::MemoryBlock templatePartBytes (const char* resourceName, const juce::String& part)
    {
        const auto bytes = templateBytes (resourceName);
        juce::MemoryBlock entry;
        if (! KUtility::KunzipEntryFromMemory (bytes.getData(), (juce::uint32) bytes.getSize(), part, entry))
            return {};
        return entry;
    }

    juce::String templatePart (const char* resourceName, const juce::String& part)
    {
        return templatePartBytes (resourceName, part).toString();
    }

    // A missing entry has index -1, for which the zip gives no stream, and the result is then an
    // empty block. Callers must check that the expected bytes are not empty, or two empty blocks
    // would compare equal.
    juce::MemoryBlock readEntryBytes (const juce::File& archive, const juce::String& name)
    {
        juce::ZipFile zip (archive);
        juce::MemoryBlock bytes;
        if (std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (zip.getIndexOfFileName (name))); stream != nullptr)
            stream->readIntoMemoryBlock (bytes);
        return bytes;
    }

    /** The template with parts changed: a replacement text for each named part, or removal
        for a null one. */
    juce::MemoryBlock changedTemplate (const char* resourceName, const std::map<juce::String, std::optional<juce::String>>& changes)
    {
        const auto bytes = templateBytes (resourceName);
        // The stream reads from bytes without copying them (the false), and the zip reads through
        // the stream, so both must live until the last entry has been read.
        juce::MemoryInputStream input (bytes, false);
        juce::ZipFile zip (input);
        juce::ZipFile::Builder builder;
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto name = zip.getEntry (i)->filename;
            juce::MemoryBlock content;
            // Parts are matched by their exact path in the archive. A change naming a path the
            // template lacks has no effect, so a mistyped name would leave the template whole.
            if (auto change = changes.find (name); change != changes.end())
            {
                if (! change->second.has_value())
                    continue;
                content.append (change->second->toRawUTF8(), change->second->getNumBytesAsUTF8());
            }
            else
            {
                std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
                stream->readIntoMemoryBlock (content);
            }
            // The builder takes ownership of the stream and reads it in writeToStream, after this
            // pass of the loop has ended. As content is local to the pass, the stream must keep
            // its own copy (the true).
            builder.addEntry (new juce::MemoryInputStream (content, true), 9, name, juce::Time (2026, 0, 1, 0, 0));
        }
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    /** Puts a folder where the part's file was, so that the part cannot be written. */
    bool partMadeAFolder (const juce::File& part)
    {
        return part.deleteFile() && part.getChildFile ("x").create().wasOk();
    }

    // Compares the whole text with its golden. FAIL returns only from this helper, so the caller
    // goes on to its next part and one run can leave several missing goldens for review.
    void expectGolden (const juce::String& name, const juce::String& actual)
    {
        SCOPED_TRACE (name.toStdString());
        const auto file = juce::File (KEXPORT_GOLDEN_FOLDER).getChildFile ("workbooks").getChildFile (name);
        if (! file.existsAsFile())
        {
            // Left for review when a golden is first made; the test fails until it is added.
            const auto review = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("workbook-golden").getChildFile (name);
            review.getParentDirectory().createDirectory();
            review.replaceWithText (actual, false, false, nullptr);
            FAIL() << "no golden file " << file.getFullPathName() << "; output written to " << review.getFullPathName();
        }
        juce::MemoryBlock golden;
        file.loadFileAsData (golden);
        EXPECT_EQ (golden.toString(), actual);
    }

    // Makes the writers take this template in place of the resource of that name. The lookup
    // copies the bytes but keeps only the pointer to the name, so resourceName must outlive it, as
    // a literal does. It stays in force for later prepare calls until KsetTemplateLookup (nullptr)
    // is called.
    void useTemplate (const char* resourceName, const juce::MemoryBlock& bytes)
    {
        KMSExcelDocWriter::KsetTemplateLookup ([resourceName, bytes] (const juce::String& name, juce::MemoryBlock& out)
                                               {
                                                   if (name != resourceName)
                                                       return false;
                                                   out = bytes;
                                                   return true;
                                               });
    }

    // Members are built in order and destroyed in reverse, so the log capture lives entirely
    // inside the process-state reset. Targets lie in the home folder of the log capture; some
    // tests count the files there, so a helper must not leave extra ones in it.
    class WorkbookWriter : public ::testing::Test
    {
    protected:
        // The lookup is static and would otherwise carry a changed template into the next test,
        // also when an assertion ended this one early.
        void TearDown() override { KMSExcelDocWriter::KsetTemplateLookup (nullptr); }

        juce::File target (const juce::String& name) const { return log.KgetAppData().KgetHome().getChildFile (name); }

        juce::File tempPart (const char* folderName, const juce::String& part) const
        {
            return KMSExcelDocWriter::KgetTempFolder (folderName).getChildFile (part);
        }

        KTest::KScopedProcessStateReset reset;
        KTest::KLogCapture log;
    };

    // One bill-of-material record as the bill-of-material screen hands it over.
    struct BOMRecord
    {
        juce::StringArray equipment; // columns A to G
        int cable = 0;               // a cable row only above 0
        juce::StringArray cableTexts; // columns B to E
    };

    // Here count is the number of references to shared strings and uniqueCount the number of table
    // entries. Both begin at the template's 20 fixed texts; the sums in the cases show what the
    // records add.
    struct BOMCase
    {
        const char* name;
        const char* project;
        const char* company;
        const char* author;
        std::vector<BOMRecord> records;
        int count;
        int uniqueCount;
    };
}

TEST_F (WorkbookWriter, SharedStringTableEntersEachTextOnceAndCountsEveryLookup)
{
    KMSExcelDocWriter::KresetSharedStrings();
    EXPECT_EQ (0, KMSExcelDocWriter::KgetSharedStringIndex ("Yes"));
    EXPECT_EQ (0, KMSExcelDocWriter::KgetSharedStringIndex ("Yes"));
    EXPECT_EQ (1, KMSExcelDocWriter::KgetSharedStringIndex (""));
    EXPECT_EQ (0, KMSExcelDocWriter::KgetSharedStringIndex ("Yes"));
    // The lookup takes text that is already escaped and KwriteSharedStrings puts it out unchanged,
    // as the single escape in the expected XML shows.
    EXPECT_EQ (2, KMSExcelDocWriter::KgetSharedStringIndex ("A &amp; B"));
    EXPECT_EQ (3, KMSExcelDocWriter::KgetSharedStringIndex ("yes"));

    // A fixed entry always takes a new index; later lookups keep the first equal entry.
    EXPECT_EQ (4, KMSExcelDocWriter::KappendSharedString ("Yes"));
    EXPECT_EQ (5, KMSExcelDocWriter::KappendSharedString ("No"));
    EXPECT_EQ (5, KMSExcelDocWriter::KgetSharedStringIndex ("No"));
    EXPECT_EQ (0, KMSExcelDocWriter::KgetSharedStringIndex ("Yes"));

    // The ten calls above, lookups and appends alike, are ten references. They left six entries,
    // with Yes at both 0 and 4, so the unique count is 6 although only five texts differ.
    juce::MemoryOutputStream out;
    KMSExcelDocWriter::KwriteSharedStrings (out);
    EXPECT_EQ ("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"10\" uniqueCount=\"6\">"
               "<si><t>Yes</t></si><si><t></t></si><si><t>A &amp; B</t></si><si><t>yes</t></si>"
               "<si><t>Yes</t></si><si><t>No</t></si></sst>",
               out.toUTF8());

    // Two texts with one 64-bit hash are still two texts.
    KMSExcelDocWriter::KresetSharedStrings();
    // JUCE's 64-bit hash multiplies by 101 and adds the next character: A with U+0151 gives 65 *
    // 101 + 337 = 6902, and B with U+00EC gives 66 * 101 + 236 = 6902. A table that compared
    // hashes alone would return index 0 for both.
    const auto first = KTest::utf8 ("A\xc5\x91"), second = KTest::utf8 ("B\xc3\xac");
    ASSERT_EQ (first.hashCode64(), second.hashCode64());
    EXPECT_EQ (0, KMSExcelDocWriter::KgetSharedStringIndex (first));
    EXPECT_EQ (1, KMSExcelDocWriter::KgetSharedStringIndex (second));
    EXPECT_EQ (juce::StringArray (first, second), KMSExcelDocWriter::KgetSharedStrings());

    KMSExcelDocWriter::KresetSharedStrings();
    juce::MemoryOutputStream empty;
    KMSExcelDocWriter::KwriteSharedStrings (empty);
    EXPECT_TRUE (empty.toUTF8().endsWith ("count=\"0\" uniqueCount=\"0\"></sst>"));
}

TEST_F (WorkbookWriter, CharactersXMLDoesNotAllowNeverReachTheSharedStrings)
{
    const auto withControls = [] (const char* before, juce::juce_wchar control, const char* after)
    {
        return juce::String (before) + juce::String::charToString (control) + after;
    };

    // Tab, line feed and carriage return are XML characters; the other controls, U+FFFE and
    // U+FFFF are not, and a text with them matches the one without.
    KMSExcelDocWriter::KresetSharedStrings();
    // The control is dropped and not replaced by a space or a marker, so the text becomes Hall A;
    // the lookup of the plain text then finds index 0 and adds no entry.
    EXPECT_EQ (0, KMSExcelDocWriter::KgetSharedStringIndex (withControls ("Hall", 0x1, " A")));
    EXPECT_EQ (0, KMSExcelDocWriter::KgetSharedStringIndex ("Hall A"));
    EXPECT_EQ (1, KMSExcelDocWriter::KgetSharedStringIndex (withControls ("a", 0x9, "b") + "\n\r"));
    // Appending filters as a lookup does. The escape character, U+FFFE, U+FFFF and the bell go,
    // while the printable rest of the escape sequence stays, which leaves [0mx.
    EXPECT_EQ (2, KMSExcelDocWriter::KappendSharedString (withControls ("", 0x1b, "[0m") + withControls ("x", 0xfffe, "")
                                                          + withControls ("", 0xffff, "") + withControls ("", 0x7, "")));
    EXPECT_EQ (3, KMSExcelDocWriter::KgetSharedStringIndex (KTest::utf8 ("\xe2\x82\xac \xf0\x9f\x8e\xb5")));
    EXPECT_EQ ((juce::StringArray { "Hall A", "a\tb\n\r", "[0mx", KTest::utf8 ("\xe2\x82\xac \xf0\x9f\x8e\xb5") }),
               KMSExcelDocWriter::KgetSharedStrings());
    EXPECT_EQ (5, KMSExcelDocWriter::KgetReferenceCount());

    juce::MemoryOutputStream out;
    KMSExcelDocWriter::KwriteSharedStrings (out);
    KTest::KTemporaryFolder folder;
    const auto part = folder.KgetFolder().getChildFile ("sharedStrings.xml");
    ASSERT_TRUE (part.replaceWithData (out.getData(), out.getDataSize()));
    juce::String diagnostics;
    const auto lint = KTest::KcheckWithXmllint (part, diagnostics);
    if (lint != KTest::KXmlLintResult::unavailable)
    {
        EXPECT_EQ (KTest::KXmlLintResult::wellFormed, lint) << diagnostics;
    }
}

TEST_F (WorkbookWriter, BillOfMaterialSheetsMatchTheirGoldens)
{
    const juce::StringArray noCable { " ", " ", " ", " " };
    // Each equipment row adds seven references and each cable row four, as the cable number is not
    // a shared string. In the shared-item case the first row adds 7 new texts and its cable 4, the
    // second row 3 (the blank, Mixer Out 2, Cable 4) and its cable 1 (C-4), the third row 1 and
    // the last 3, together 19. In the company-is-project case Hall and Items are already in the
    // table, so only 1 and the blank are new.
    const std::vector<BOMCase> cases {
        { "bom-empty", "Stage A", "Acme Sound", "Ann Example", {}, 20, 20 },
        { "bom-shared-item", "Stage A", "Acme Sound", "Ann Example",
          { { { "4", "Amp 1", "Maker", "AMP-4", "Fan kit", "Mixer Out 1", "Cable 3" }, 3, { "XLR", "C-3", "10 m", "Mixer to amp" } },
            { { " ", " ", " ", " ", " ", "Mixer Out 2", "Cable 4" }, 4, { "XLR", "C-4", "10 m", "Mixer to amp" } },
            { { " ", " ", " ", " ", " ", "Mixer Out 3", " " }, 0, noCable },
            { { "5", "Speaker", "Maker", "SP-1", " ", " ", " " }, -1, noCable } },
          20 + 4 * 7 + 2 * 4, 20 + 19 },
        { "bom-escaped", "R&D <Hall>", "\"Quotes\" & 'Co'", "A<B",
          { { { "1", "Tom & Jerry", "<Maker>", "\"Model\"", "it's", "a > b", "Cable 1" }, 1, { "&", "<", "\"", "'" } } },
          20 + 7 + 4, 20 + 11 },
        { "bom-blank-caller", "", "", "", {}, 20, 20 },
        { "bom-company-is-project", "Hall", "Hall", "Items", { { { "1", "Hall", "Items", " ", " ", " ", " " }, 0, noCable } },
          20 + 7, 20 + 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case expects its counts to begin again at 20, which holds only because preparing
        // starts the shared-string table afresh; otherwise the previous case's texts would still
        // be counted.
        ASSERT_TRUE (KMSExcelBOMDocWriter::KprepareBOMTempDocument (c.project, c.company, c.author));
        for (const auto& r : c.records)
        {
            const auto& e = r.equipment;
            KMSExcelBOMDocWriter::KwriteEquipmentRow (e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
            // The cable row comes right after its equipment row. The order of the calls fixes the
            // indexes in the table, so writing all cables last would change the goldens.
            if (r.cable > 0)
                KMSExcelBOMDocWriter::KwriteCableRow (r.cable, r.cableTexts[0], r.cableTexts[1], r.cableTexts[2], r.cableTexts[3]);
        }
        EXPECT_EQ (c.count, KMSExcelDocWriter::KgetReferenceCount());
        EXPECT_EQ (c.uniqueCount, KMSExcelDocWriter::KgetUniqueCount());

        const auto file = target (juce::String (c.name) + ".xlsx");
        ASSERT_TRUE (KMSExcelBOMDocWriter::KgenerateBOMExcelFile (file.getFullPathName()));
        const juce::String name (c.name);
        expectGolden (name + "-sharedStrings.xml", readEntry (file, "xl/sharedStrings.xml"));
        expectGolden (name + "-sheet1.xml", readEntry (file, "xl/worksheets/sheet1.xml"));
        expectGolden (name + "-sheet2.xml", readEntry (file, "xl/worksheets/sheet2.xml"));
    }
}

TEST_F (WorkbookWriter, ControlListSheetMatchesItsGoldens)
{
    struct ControlCase
    {
        const char* name;
        const char* project;
        const char* company;
        const char* author;
        int rows;
        int uniqueCount;
    };
    // Ten rows: two devices, the device and module cells blank after their first row.
    const ControlCase cases[] { { "control-empty", "", "", "", 0, 22 },
                                { "control-ten-rows", "Stage & Hall", "Acme", "Ann", 10, 22 + 25 },
                                { "control-company-is-project", "Module", "Module", "Module", 1, 22 + 11 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KMSExcel3rdPartyDocWriter writer;
        ASSERT_TRUE (writer.Kprepare3rdPartyTempDocument (c.project, c.company, c.author));
        for (int row = 0; row < c.rows; ++row)
        {
            // Rows 0 to 5 belong to the first device and rows 6 to 9 to the second, with items
            // counted from 1 in each: row 5 is item 6 and row 6 is item 1 again.
            const bool firstOfDevice = row == 0 || row == 6;
            const juce::String item (row < 6 ? row + 1 : row - 5);
            ASSERT_TRUE (writer.KwriteControlRow ({ firstOfDevice ? (row < 6 ? "Amp <1>" : "Amp 2") : " ", item,
                                                    firstOfDevice ? "Module" : " ", "1", juce::String (row % 3),
                                                    row % 2 == 0 ? "Gain" : " ", "Ctl & " + item, "Number",
                                                    row % 2 == 0 ? "Read and Write" : "Read Only", "10 dB", "-80 dB",
                                                    "100", "0", "Yes", row % 4 == 0 ? "Yes" : "No" }));
        }
        EXPECT_EQ (22 + 15 * c.rows, KMSExcelDocWriter::KgetReferenceCount());
        // With ten rows, row 0 adds 11 new texts, since 1, 0 and Yes each occur twice in it and
        // Module is already there as a heading. Row 1 adds 5 (the blank, 2, Ctl & 2, Read Only and
        // No), rows 2 to 5 add two each for item and control name, and row 6 adds only Amp 2: 11 +
        // 5 + 8 + 1 = 25.
        EXPECT_EQ (c.uniqueCount, KMSExcelDocWriter::KgetUniqueCount());

        const auto file = target (juce::String (c.name) + ".xlsx");
        ASSERT_TRUE (writer.Kgenerate3rdPartyExcelFile (file));
        const juce::String name (c.name);
        expectGolden (name + "-sharedStrings.xml", readEntry (file, "xl/sharedStrings.xml"));
        expectGolden (name + "-sheet1.xml", readEntry (file, "xl/worksheets/sheet1.xml"));
    }
}

TEST_F (WorkbookWriter, ControlRowOfTheWrongWidthIsRefused)
{
    KMSExcel3rdPartyDocWriter writer;
    ASSERT_TRUE (writer.Kprepare3rdPartyTempDocument ("P", "C", "A"));
    juce::StringArray texts;
    // 14 texts are one short of the 15 columns, and the two added below make 16, one too many; 15
    // itself is not tried here.
    for (int i = 0; i < 14; ++i)
        texts.add ("x");
    EXPECT_FALSE (writer.KwriteControlRow (texts));
    texts.add ("x");
    texts.add ("x");
    EXPECT_FALSE (writer.KwriteControlRow (texts));
    // Still the 22 of the template: a refused row must not have entered any of its texts, or the
    // table's count would no longer match the cells in the sheet.
    EXPECT_EQ (22, KMSExcelDocWriter::KgetReferenceCount());
}

TEST_F (WorkbookWriter, ArchivesHoldEveryTemplatePartWithUntouchedBytes)
{
    struct Workbook
    {
        const char* resource;
        std::function<bool (const juce::File&)> make;
        juce::StringArray rewritten;
    };
    const Workbook workbooks[] {
        { "BOM_Excel_xlsx",
          [] (const juce::File& file)
          {
              return KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A")
                     && KMSExcelBOMDocWriter::KgenerateBOMExcelFile (file.getFullPathName());
          },
          { "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml" } },
        { "ThirdParty_Excel_xlsx",
          [] (const juce::File& file)
          {
              KMSExcel3rdPartyDocWriter writer;
              return writer.Kprepare3rdPartyTempDocument ("P", "C", "A") && writer.Kgenerate3rdPartyExcelFile (file);
          },
          { "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml" } },
    };

    for (const auto& workbook : workbooks)
    {
        SCOPED_TRACE (workbook.resource);
        const auto bytes = templateBytes (workbook.resource);
        ASSERT_GT (bytes.getSize(), 0u);
        juce::MemoryInputStream input (bytes, false);
        juce::ZipFile original (input);
        juce::StringArray templateNames;
        for (int i = 0; i < original.getNumEntries(); ++i)
            templateNames.add (original.getEntry (i)->filename);
        // Comparing string arrays depends on order, so the template's names are sorted, with case
        // taken into account, to line up with the names read from the result.
        templateNames.sort (false);
        // An Office package cannot be opened without these two parts. The second has a name that
        // begins with a dot, so a folder listing that leaves out hidden files would lose it
        // between the temporary folder and the archive.
        EXPECT_TRUE (templateNames.contains ("[Content_Types].xml"));
        EXPECT_TRUE (templateNames.contains ("_rels/.rels"));

        const auto file = target ("result.xlsx");
        ASSERT_TRUE (workbook.make (file));
        const auto names = KUtility::KgetZipEntryNames (file);
        EXPECT_EQ (templateNames, names);
        for (const auto& name : names)
        {
            EXPECT_FALSE (name.containsChar ('\\')) << name;
            if (! workbook.rewritten.contains (name))
            {
                const auto expected = templatePartBytes (workbook.resource, name);
                EXPECT_GT (expected.getSize(), 0u) << name;
                EXPECT_TRUE (expected == readEntryBytes (file, name)) << name;
            }
        }
    }
}

TEST_F (WorkbookWriter, FailuresLogAndLeaveAnExistingWorkbookAsItWas)
{
    const auto sheet1 = templatePart ("BOM_Excel_xlsx", "xl/worksheets/sheet1.xml");
    const auto controlSheet = templatePart ("ThirdParty_Excel_xlsx", "xl/worksheets/sheet1.xml");
    // Both elements stay in the sheet and only their order changes, so a writer that merely looked
    // for each of them would not notice.
    const auto swapped = [] (const juce::String& sheet)
    {
        // The sheet data moved in front of the sheet views.
        const auto views = sheet.fromFirstOccurrenceOf ("<sheetViews>", true, false).upToFirstOccurrenceOf ("</sheetViews>", true, false);
        return sheet.replace (views, "").replace ("</sheetData>", "</sheetData>" + views);
    };

    struct Failure
    {
        const char* name;
        std::function<bool (const juce::File&)> run;
        const char* logLine;
    };
    // Each run must return false. As the steps are joined by &&, an earlier step that failed would
    // return false too, so it is the log line that proves the intended step was the one to fail.
    // The cases that install a changed template leave it in place for the loop below to remove.
    const Failure failures[] {
        { "missing resource", [] (const juce::File&)
          { return KMSExcelDocWriter::KprepareTempDocument ("No_Such_xlsx", "BOM_Excel_temp"); },
          "KMSExcelDocWriter::KprepareTempDocument: Error unzip resource: No_Such_xlsx" },
        { "missing sheet part", [] (const juce::File&)
          {
              useTemplate ("BOM_Excel_xlsx", changedTemplate ("BOM_Excel_xlsx", { { "xl/worksheets/sheet2.xml", std::nullopt } }));
              return KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A");
          },
          "KMSExcelBOMDocWriter::KprepareBOMTempDocument: Cannot locate sheet file" },
        { "missing control sheet part", [] (const juce::File&)
          {
              useTemplate ("ThirdParty_Excel_xlsx", changedTemplate ("ThirdParty_Excel_xlsx", { { "xl/worksheets/sheet1.xml", std::nullopt } }));
              return KMSExcel3rdPartyDocWriter().Kprepare3rdPartyTempDocument ("P", "C", "A");
          },
          "KMSExcel3rdPartyDocWriter::Kprepare3rdPartyTempDocument: Cannot locate sheet file" },
        { "missing equipment dimension", [&sheet1] (const juce::File&)
          {
              // If the template's dimension were written differently, replace would find nothing,
              // the prepare call would succeed and this case would fail for returning true.
              useTemplate ("BOM_Excel_xlsx", changedTemplate ("BOM_Excel_xlsx", { { "xl/worksheets/sheet1.xml", sheet1.replace ("<dimension ref=\"A1:G7\"/>", "") } }));
              return KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A");
          },
          "KMSExcelBOMDocWriter::KprepareBOMTempDocument: Cannot locate equipment dimension" },
        { "cable dimension of the wrong width", [] (const juce::File&)
          {
              const auto sheet2 = templatePart ("BOM_Excel_xlsx", "xl/worksheets/sheet2.xml");
              // The dimension is still there but spans seven columns, A to G, where the cable
              // sheet has five, A to E. Finding some dimension is therefore not enough; its width
              // has to fit the sheet.
              useTemplate ("BOM_Excel_xlsx", changedTemplate ("BOM_Excel_xlsx", { { "xl/worksheets/sheet2.xml", sheet2.replace ("A1:E7", "A1:G7") } }));
              return KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A");
          },
          "KMSExcelBOMDocWriter::KprepareBOMTempDocument: Cannot locate cable dimension" },
        { "missing control dimension", [&controlSheet] (const juce::File&)
          {
              useTemplate ("ThirdParty_Excel_xlsx", changedTemplate ("ThirdParty_Excel_xlsx", { { "xl/worksheets/sheet1.xml", controlSheet.replace ("<dimension", "<dim") } }));
              return KMSExcel3rdPartyDocWriter().Kprepare3rdPartyTempDocument ("P", "C", "A");
          },
          "KMSExcel3rdPartyDocWriter::Kprepare3rdPartyTempDocument: Cannot locate sheet dimension" },
        { "sheet data before sheet views", [&sheet1, &swapped] (const juce::File&)
          {
              useTemplate ("BOM_Excel_xlsx", changedTemplate ("BOM_Excel_xlsx", { { "xl/worksheets/sheet1.xml", swapped (sheet1) } }));
              return KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A");
          },
          "KMSExcelBOMDocWriter::KprepareBOMTempDocument: Cannot locate sheet data" },
        { "control sheet data before sheet views", [&controlSheet, &swapped] (const juce::File&)
          {
              useTemplate ("ThirdParty_Excel_xlsx", changedTemplate ("ThirdParty_Excel_xlsx", { { "xl/worksheets/sheet1.xml", swapped (controlSheet) } }));
              return KMSExcel3rdPartyDocWriter().Kprepare3rdPartyTempDocument ("P", "C", "A");
          },
          "KMSExcel3rdPartyDocWriter::Kprepare3rdPartyTempDocument: Cannot locate sheet data" },
        { "temporary folder removed", [] (const juce::File& file)
          {
              // The folder is removed between the two calls, so preparing and deleting must both
              // succeed before the generate call can meet the missing folder.
              return KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A")
                     && KMSExcelDocWriter::KgetTempFolder ("BOM_Excel_temp").deleteRecursively()
                     && KMSExcelBOMDocWriter::KgenerateBOMExcelFile (file.getFullPathName());
          },
          "KMSExcelBOMDocWriter::KgenerateBOMExcelFile: directory does not exists: BOM_Excel_temp" },
        { "control temporary folder removed", [] (const juce::File& file)
          {
              KMSExcel3rdPartyDocWriter writer;
              return writer.Kprepare3rdPartyTempDocument ("P", "C", "A")
                     && KMSExcelDocWriter::KgetTempFolder ("ThirdParty_Excel_temp").deleteRecursively()
                     && writer.Kgenerate3rdPartyExcelFile (file);
          },
          "KMSExcel3rdPartyDocWriter::Kgenerate3rdPartyExcelFile: directory does not exists: ThirdParty_Excel_temp" },
        { "shared-string part cannot be made", [] (const juce::File& file)
          {
              // A folder where the part belongs cannot be replaced by a file.
              return KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A")
                     && partMadeAFolder (KMSExcelDocWriter::KgetTempFolder ("BOM_Excel_temp").getChildFile ("xl/sharedStrings.xml"))
                     && KMSExcelBOMDocWriter::KgenerateBOMExcelFile (file.getFullPathName());
          },
          "KMSExcelBOMDocWriter::KgenerateBOMExcelFile: cannot create share string file" },
        { "cable part cannot be made", [] (const juce::File& file)
          {
              return KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A")
                     && partMadeAFolder (KMSExcelDocWriter::KgetTempFolder ("BOM_Excel_temp").getChildFile ("xl/worksheets/sheet2.xml"))
                     && KMSExcelBOMDocWriter::KgenerateBOMExcelFile (file.getFullPathName());
          },
          "KMSExcelBOMDocWriter::KgenerateBOMExcelFile: cannot create cable file" },
        { "unwritable target", [] (const juce::File& file)
          {
              // The target's folder is a file, so nothing can be made beside the target.
              return KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A")
                     && KMSExcelBOMDocWriter::KgenerateBOMExcelFile (file.getChildFile ("inside.xlsx").getFullPathName());
          },
          "KMSExcelDocWriter::KgenerateExcelFile: cannot write file: " },
    };

    for (const auto& failure : failures)
    {
        SCOPED_TRACE (failure.name);
        const auto file = target ("existing.xlsx");
        // The text is no workbook at all, so any write to the target would show.
        ASSERT_TRUE (file.replaceWithText ("the workbook from before"));
        // The capture runs through the whole test and its lines add up across the cases, so the
        // count from before the run is needed to see that this one logged its line exactly once.
        const int linesBefore = log.KcountLines (failure.logLine);

        EXPECT_FALSE (failure.run (file));
        EXPECT_EQ (linesBefore + 1, log.KcountLines (failure.logLine));
        EXPECT_EQ ("the workbook from before", file.loadFileAsString());
        // The pattern also finds a partial or temporary file named after the target; the one match
        // allowed is the target itself.
        EXPECT_EQ (1, file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "existing*").size());
        // Later cases may rely on the built-in template, as those that remove the temporary folder
        // do, so a changed one must not carry over.
        KMSExcelDocWriter::KsetTemplateLookup (nullptr);
    }
}

TEST_F (WorkbookWriter, GeneratingReplacesAnExistingWorkbookWhole)
{
    const auto file = target ("existing.xlsx");
    // The old content is 4 * 20000 = 80000 characters. A zip is read from the directory at its
    // end, so old text left behind a shorter archive would get in the way of reading its entries.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old ", 20000)));
    ASSERT_TRUE (KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A"));
    ASSERT_TRUE (KMSExcelBOMDocWriter::KgenerateBOMExcelFile (file.getFullPathName()));
    juce::ZipFile zip (file);
    // The archive holds the same parts as the bill-of-material template, so adding a part to that
    // template or taking one away changes this figure.
    EXPECT_EQ (18, zip.getNumEntries());
    EXPECT_EQ (1, file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles));
}

TEST_F (WorkbookWriter, GermanInterfaceTextsFillTheTemplateTexts)
{
    KUtility::KsetTextLanguage (3);
    ASSERT_TRUE (KMSExcelBOMDocWriter::KprepareBOMTempDocument ("P", "C", "A"));
    const auto& texts = KMSExcelDocWriter::KgetSharedStrings();
    EXPECT_EQ ("Firmen :", texts[14]);

    // Row 7's headings are whatever the current language gives their rows.
    const int headingRows[] { 506, 131, 111, 152, 555, 567, 568, 556, 557, 147, 558, 559, 831 };
    // Pairs with headingRows by position: text row 506 must stand at index 1 and row 831 at index
    // 19. The two arrays must stay equally long, as the loop takes its limit from the first alone.
    const int headingIndexes[] { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 19 };
    for (size_t i = 0; i < std::size (headingRows); ++i)
        EXPECT_EQ (KUtility::KgetLocalizedText (headingRows[i]), texts[headingIndexes[i]]) << headingRows[i];

    KMSExcel3rdPartyDocWriter writer;
    ASSERT_TRUE (writer.Kprepare3rdPartyTempDocument ("P", "", ""));
    // Preparing the second workbook has started the table anew, so the strings are fetched again;
    // the company label is at index 1 here and at 14 in the other template.
    EXPECT_EQ ("Firmen :", KMSExcelDocWriter::KgetSharedStrings()[1]);
}

namespace
{
    // Exit code 3: openpyxl is not installed. Prints per sheet its name, then one line per
    // row of the cells' values joined by "|" (rows 1 to 3, 5, 7 and 8).
    const char* const openpyxlScript = R"(
import sys
try:
    import openpyxl
except ImportError:
    sys.exit(3)
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print("sheet " + sheet.title)
    for row in (1, 2, 3, 5, 7, 8):
        cells = [sheet.cell(row=row, column=c).value for c in range(1, sheet.max_column + 1)]
        while cells and cells[-1] is None:
            cells.pop()
        print(str(row) + ": " + "|".join("" if v is None else str(v) for v in cells))
)";

    /** The workbook as a second reader sees it; false (with a skip) when openpyxl is absent. */
    std::optional<juce::StringArray> readWithOpenpyxl (const juce::File& workbook, juce::String& failure)
    {
        const juce::File python ("/usr/bin/python3");
        juce::ChildProcess process;
        // No Python at this path, a failed start and exit code 3 all give nullopt, which the
        // caller turns into a skip. Other trouble is told through failure, so a workbook that
        // cannot be read does not pass for a missing tool.
        if (! python.existsAsFile() || ! process.start (juce::StringArray { python.getFullPathName(), "-c", openpyxlScript, workbook.getFullPathName() }))
            return std::nullopt;
        // The output is read to its end before the wait, as a child blocked on a full pipe would
        // never finish. It includes the error stream, so a Python traceback is at hand for failure
        // below.
        const auto output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (60000))
        {
            process.kill();
            failure = "openpyxl did not finish";
            return juce::StringArray();
        }
        if (process.getExitCode() == 3)
            return std::nullopt;
        if (process.getExitCode() != 0)
            failure = output;
        // Without trimEnd the final line break would add an empty line. It also removes blanks at
        // the end of the last row, so the last expected cell must not end in one.
        return juce::StringArray::fromLines (output.trimEnd());
    }
}

TEST_F (WorkbookWriter, SpreadsheetReaderShowsEveryHeaderCellWithItsOwnText)
{
    struct Workbook
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        // Follows the script's output: empty cells at the end of a row are dropped, but a cell
        // that holds blanks is kept, so an author of three spaces still shows.
        juce::StringArray expected;
    };
    const Workbook workbooks[] {
        { "bom.xlsx",
          [] (const juce::File& file)
          {
              // Project and company are the same text and the author is empty. Each header cell
              // must still show its own text, and the empty author comes out as three spaces,
              // where the control workbook below puts Unknown.
              if (! KMSExcelBOMDocWriter::KprepareBOMTempDocument ("Hall", "Hall", ""))
                  return false;
              KMSExcelBOMDocWriter::KwriteEquipmentRow ("1", "Amp & Co", "Maker", "M-1", " ", "In 1", "Cable 7");
              KMSExcelBOMDocWriter::KwriteCableRow (7, "XLR", "C-7", "5 m", "<to stage>");
              return KMSExcelBOMDocWriter::KgenerateBOMExcelFile (file.getFullPathName());
          },
          { "sheet Equipment List", "1: Company :|Hall", "2: Project: |Hall", "3: Author :|   ", "5: Equipment List",
            "7: Items|Device Name|Manufacturer|Model/Part|Device Options|Input Connections|Related Cable Item",
            "8: 1|Amp & Co|Maker|M-1| |In 1|Cable 7",
            "sheet Cable List", "1: Company :|Hall", "2: Project: |Hall", "3: Author :|   ", "5: Cable List",
            "7: Cable #|Wire Type|Cable ID|Cable Length|Description", "8: 7|XLR|C-7|5 m|<to stage>" } },
        { "controls.xlsx",
          [] (const juce::File& file)
          {
              KMSExcel3rdPartyDocWriter writer;
              // Project, company and author are passed in this order, though the sheet shows the
              // company first. The empty company becomes N/A and the empty author Unknown.
              return writer.Kprepare3rdPartyTempDocument ("Stage", "", "")
                     && writer.KwriteControlRow ({ "Amp", "1", "Gain", "1", "0", " ", "Master \"A\"", "Number", "Read Only",
                                                   "10 dB", "-80 dB", "100", "0", "Yes", "No" })
                     && writer.Kgenerate3rdPartyExcelFile (file);
          },
          { "sheet Control Elements", "1: Company :|N/A", "2: Project: |Stage", "3: Author :|Unknown", "5: Control Element List:",
            "7: Device Name|Items|Module|In Ch.|Ch./Band|Parameter|Control Name|Data Type|Capability|Control Max|Control Min"
            "|Max (Raw)|Min (Raw)|Support Toggle|Support Increment",
            "8: Amp|1|Gain|1|0| |Master \"A\"|Number|Read Only|10 dB|-80 dB|100|0|Yes|No" } },
        // Names from a project or a device may hold control characters; the workbook still opens.
        { "controls in names.xlsx",
          [] (const juce::File& file)
          {
              const auto control = [] (juce::juce_wchar c) { return juce::String::charToString (c); };
              KMSExcel3rdPartyDocWriter writer;
              // Controls at the end and at the start of a name are both dropped: the company is
              // read back as Co and the author as Ann. Of the escape sequence in the device name
              // only the first character goes, which leaves Amp[1m.
              return writer.Kprepare3rdPartyTempDocument ("Stage" + control (0x1), "Co" + control (0x1f), control (0x0b) + "Ann")
                     && writer.KwriteControlRow ({ "Amp" + control (0x1b) + "[1m", "1", "Gain", "1", "0", " ", "Master" + control (0x7),
                                                   "Number", "Read Only", "10 dB", "-80 dB", "100", "0", "Yes", "No" })
                     && writer.Kgenerate3rdPartyExcelFile (file);
          },
          { "sheet Control Elements", "1: Company :|Co", "2: Project: |Stage", "3: Author :|Ann", "5: Control Element List:",
            "7: Device Name|Items|Module|In Ch.|Ch./Band|Parameter|Control Name|Data Type|Capability|Control Max|Control Min"
            "|Max (Raw)|Min (Raw)|Support Toggle|Support Increment",
            "8: Amp[1m|1|Gain|1|0| |Master|Number|Read Only|10 dB|-80 dB|100|0|Yes|No" } },
        { "controls in bom.xlsx",
          [] (const juce::File& file)
          {
              const auto control = [] (juce::juce_wchar c) { return juce::String::charToString (c); };
              if (! KMSExcelBOMDocWriter::KprepareBOMTempDocument ("Hall" + control (0x2), "Firm", "Bo" + control (0x1)))
                  return false;
              // The row calls must filter as the header does: the form feed goes from Amp and the
              // backspace from XLR.
              KMSExcelBOMDocWriter::KwriteEquipmentRow ("1", "Amp" + control (0x0c), "Maker", "M-1", " ", "In 1", "Cable 7");
              KMSExcelBOMDocWriter::KwriteCableRow (7, "XLR" + control (0x8), "C-7", "5 m", "to stage");
              return KMSExcelBOMDocWriter::KgenerateBOMExcelFile (file.getFullPathName());
          },
          { "sheet Equipment List", "1: Company :|Firm", "2: Project: |Hall", "3: Author :|Bo", "5: Equipment List",
            "7: Items|Device Name|Manufacturer|Model/Part|Device Options|Input Connections|Related Cable Item",
            "8: 1|Amp|Maker|M-1| |In 1|Cable 7",
            "sheet Cable List", "1: Company :|Firm", "2: Project: |Hall", "3: Author :|Bo", "5: Cable List",
            "7: Cable #|Wire Type|Cable ID|Cable Length|Description", "8: 7|XLR|C-7|5 m|to stage" } },
    };

    for (const auto& workbook : workbooks)
    {
        SCOPED_TRACE (workbook.name);
        const auto file = target (workbook.name);
        ASSERT_TRUE (workbook.make (file));
        juce::String failure;
        const auto cells = readWithOpenpyxl (file, failure);
        // The skip ends the test at the first workbook, which is enough, as a missing tool is
        // missing for the others too. That workbook has been made by then, so a writer that fails
        // on it is still reported.
        if (! cells.has_value())
            GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
        EXPECT_EQ ("", failure);
        EXPECT_EQ (workbook.expected, *cells);
    }
}
