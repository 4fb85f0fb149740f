/*
 * Keeps the shared-string table of the workbook being built, and turns a template resource into a
 * folder of parts and that folder into a zip archive. Preparation empties the table and unpacks
 * the template; KExcelSheetTemplate then cuts a sheet part, and each text cell it adds stores an
 * index obtained from the table. At generation the table and sheets are written back as parts and
 * the folder is packed. Table and sheet rows belong together: resetting one without the other
 * breaks the indexes.
 */
#include "export/KMSExcelDocWriter.h"

#include "foundation/KAppFolders.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KZipArchives.h"

#include <algorithm>

namespace
{
// The table is keyed by the text itself: two different texts with one 64-bit hash must
// not share a cell.
juce::StringArray sharedTexts;
// Maps a text to the index of its first entry. It can hold fewer items than sharedTexts, where
// appended duplicates keep entries of their own.
juce::HashMap<juce::String, int> sharedIndexes;
// Goes up with each lookup or append, whether or not an entry is added.
int referenceCount = 0;

KMSExcelDocWriter::KTemplateLookup templateLookup;

bool unpackTemplate (const juce::String& resourceName, const juce::File& folder)
{
    if (templateLookup != nullptr)
    {
        juce::MemoryBlock bytes;
        // An installed lookup that fails or gives no bytes fails the unpacking; the compiled-in
        // resource is not tried instead.
        return templateLookup (resourceName, bytes) && bytes.getSize() > 0
               && KUtility::KunzipMemoryToFolder (bytes.getData(), (juce::uint32) bytes.getSize(), folder);
    }

    int size = 0;
    const auto* data = KUtility::KgetNamedResource (resourceName.toRawUTF8(), size);
    return data != nullptr && size > 0 && KUtility::KunzipMemoryToFolder (data, (juce::uint32) size, folder);
}

void writeUTF8 (juce::OutputStream& stream, const juce::String& text)
{
    stream.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** The text without the characters XML 1.0 does not allow (control characters other than
    tab, line feed and carriage return, U+FFFE and U+FFFF, lone surrogates): a spreadsheet
    program refuses a shared-string part that holds one. A name from a project or a device may
    hold anything. */
juce::String xmlCharactersOnly (const juce::String& text)
{
    const auto allowed = [] (juce::juce_wchar c)
    {
        return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
               || (c >= 0x10000 && c <= 0x10ffff);
    };

    // Looks for the first character to drop, so that a text without one is returned as it is and
    // no copy is built.
    auto p = text.getCharPointer();
    while (! p.isEmpty() && allowed (*p))
        ++p;
    if (p.isEmpty())
        return text;

    juce::String kept;
    kept.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto q = text.getCharPointer(); ! q.isEmpty(); ++q)
        if (allowed (*q))
            kept += *q;
    return kept;
}

// Adds an entry without looking for an equal one, and leaves the map at the first. If "X" is
// appended at 2 and again at 3, both entries stay and a later lookup of "X" gives 2.
int appendText (const juce::String& text)
{
    sharedTexts.add (text);
    const int index = sharedTexts.size() - 1;
    if (! sharedIndexes.contains (text))
        sharedIndexes.set (text, index);
    return index;
}

juce::Array<juce::File> filesBelow (const juce::File& folder)
{
    juce::Array<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (! entry.isDirectory())
            files.add (entry.getFile());

    // A fixed order makes the same workbook give the same archive.
    std::sort (files.begin(), files.end(), [&folder] (const juce::File& a, const juce::File& b)
               { return a.getRelativePathFrom (folder).replaceCharacter ('\\', '/')
                        < b.getRelativePathFrom (folder).replaceCharacter ('\\', '/'); });
    return files;
}
}

juce::File KMSExcelDocWriter::KgetTempFolder (const juce::String& folderName)
{
    return KUtility::KgetAppDataFile (folderName);
}

void KMSExcelDocWriter::KsetTemplateLookup (KTemplateLookup lookup)
{
    templateLookup = std::move (lookup);
}

void KMSExcelDocWriter::KresetSharedStrings()
{
    sharedTexts.clearQuick();
    // clearQuick keeps the allocated storage; this gives it back after a large workbook.
    sharedTexts.minimiseStorageOverheads();
    sharedIndexes.clear();
    referenceCount = 0;
}

bool KMSExcelDocWriter::KprepareTempDocument (const juce::String& resourceName, const juce::String& folderName)
{
    KresetSharedStrings();

    const auto folder = KgetTempFolder (folderName);
    // KzipFolder packs every file it finds, so files left from an earlier export would end up in
    // the new workbook.
    if (folder != juce::File() && folder.exists())
        folder.deleteRecursively();

    if (folder != juce::File() && folder.createDirectory().wasOk() && unpackTemplate (resourceName, folder))
        return true;

    KUtility::KwriteLogText (1, "KMSExcelDocWriter::KprepareTempDocument: Error unzip resource: " + resourceName);
    return false;
}

int KMSExcelDocWriter::KgetSharedStringIndex (const juce::String& text)
{
    ++referenceCount;
    // The cleaned text is the key, so two texts that differ only in dropped characters share one
    // entry.
    const auto written = xmlCharactersOnly (text);
    if (sharedIndexes.contains (written))
        return sharedIndexes[written];
    return appendText (written);
}

int KMSExcelDocWriter::KappendSharedString (const juce::String& text)
{
    ++referenceCount;
    return appendText (xmlCharactersOnly (text));
}

// The texts go out as stored, so callers must have escaped them, and their order defines the
// indexes. With 22 fixed texts and one row of 15, of which 3 repeat earlier texts, count is 37 and
// uniqueCount 34.
void KMSExcelDocWriter::KwriteSharedStrings (juce::OutputStream& stream)
{
    writeUTF8 (stream, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" + juce::String (kMainNamespace)
                           + "\" count=\"" + juce::String (referenceCount) + "\" uniqueCount=\"" + juce::String (sharedTexts.size())
                           + "\">");
    for (const auto& text : sharedTexts)
        writeUTF8 (stream, "<si><t>" + text + "</t></si>");
    writeUTF8 (stream, "</sst>");
}

bool KMSExcelDocWriter::KwritePartFile (const juce::File& file, const std::function<void (juce::OutputStream&)>& writer)
{
    return writer != nullptr && KUtility::KsaveFileSafely (file, [&writer] (juce::OutputStream& stream)
    {
        writer (stream);
        return true; // a write the writer does not check still fails the save
    });
}

bool KMSExcelDocWriter::KzipFolder (const juce::String& targetPath, const juce::File& folder)
{
    // The path is checked before a juce::File is made from it, since that class expects an
    // absolute path.
    if (folder == juce::File() || ! folder.isDirectory() || ! juce::File::isAbsolutePath (targetPath))
        return false;

    // A failed write must not cost the user the workbook already there.
    return KUtility::KsaveFileSafely (juce::File (targetPath), [&folder] (juce::OutputStream& stream)
    {
        juce::ZipFile::Builder builder;
        // Entry names in a zip archive use forward slashes, so the separators of a Windows path
        // are replaced.
        for (const auto& file : filesBelow (folder))
            builder.addFile (file, 9, file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));
        return builder.writeToStream (stream, nullptr);
    });
}

bool KMSExcelDocWriter::KgenerateExcelFile (const juce::String& targetPath, const juce::String& folderName)
{
    const auto folder = KgetTempFolder (folderName);
    if (folder == juce::File() || ! folder.isDirectory())
    {
        KUtility::KwriteLogText (1, "KMSExcelDocWriter::KgenerateExcelFile: directory does not exists: " + folderName);
        return false;
    }

    if (juce::File::isAbsolutePath (targetPath) && ! juce::File (targetPath).isDirectory() && KzipFolder (targetPath, folder))
        return true;

    KUtility::KwriteLogText (1, "KMSExcelDocWriter::KgenerateExcelFile: cannot write file: " + targetPath);
    return false;
}

int KMSExcelDocWriter::KgetReferenceCount() noexcept { return referenceCount; }
int KMSExcelDocWriter::KgetUniqueCount() noexcept { return sharedTexts.size(); }
const juce::StringArray& KMSExcelDocWriter::KgetSharedStrings() noexcept { return sharedTexts; }

void KExcelSheetTemplate::Kreset()
{
    head.clear();
    middle.clear();
    tail.clear();
    rows.clearQuick();
    rowCounter = 0;
}

// Searches in document order, each step starting where the last one matched. A missing
// "<sheetViews>" is also reported as noSheetData, and the three texts change only on success. What
// lies between the marker and "<sheetViews>", the old dimension element included, is left out
// because Kwrite writes a new one.
KExcelSheetTemplate::KCutResult KExcelSheetTemplate::Kcut (const juce::String& sheetText, const juce::String& dimensionMarker)
{
    const int dimension = sheetText.indexOf (dimensionMarker);
    if (dimension < 0)
        return KCutResult::noDimension;

    const int views = sheetText.indexOf (dimension, "<sheetViews>");
    const int dataEnd = views < 0 ? -1 : sheetText.indexOf (views, "</sheetData>");
    if (dataEnd < 0)
        return KCutResult::noSheetData;

    head = sheetText.substring (0, dimension);
    // Ends just before the closing tag, so it includes the template's own rows and new ones can
    // follow them.
    middle = sheetText.substring (views, dataEnd);
    tail = sheetText.substring (dataEnd);
    return KCutResult::ok;
}

void KExcelSheetTemplate::KaddRow (const juce::StringArray& texts, const juce::String& spans, const juce::String* firstNumber)
{
    // Counted up before use: the first added row is 1 + 7 = 8, right below the template's rows.
    ++rowCounter;
    const juce::String number (rowCounter + kTemplateRows);
    juce::String row ("<row r=\"" + number + "\" spans=\"" + spans + "\" x14ac:dyDescent=\"0.45\">");

    int column = 0;
    if (firstNumber != nullptr)
    {
        row << "<c r=\"A" << number << "\"><v>" << *firstNumber << "</v></c>";
        ++column;
    }

    for (const auto& text : texts)
    {
        // Escaped before the lookup, because the fixed texts are stored escaped too and equal
        // texts can then share an entry.
        const int index = KMSExcelDocWriter::KgetSharedStringIndex (KUtility::KescapeXMLText (text));
        // One letter names the column, which holds for up to 26 columns, A to Z. The cell stores
        // the table index, not the text.
        row << "<c r=\"" << juce::String::charToString ((juce::juce_wchar) ('A' + column)) << number << "\" t=\"s\"><v>"
            << index << "</v></c>";
        ++column;
    }
    rows.add (row + "</row>");
}

void KExcelSheetTemplate::Kwrite (juce::OutputStream& stream, char lastColumn) const
{
    writeUTF8 (stream, head);
    // Without added rows the range ends at row 7; with three rows and last column O it is A1:O10.
    writeUTF8 (stream, "<dimension ref=\"A1:" + juce::String::charToString ((juce::juce_wchar) lastColumn)
                           + juce::String (rowCounter + kTemplateRows) + "\"/>");
    writeUTF8 (stream, middle);
    for (const auto& row : rows)
        writeUTF8 (stream, row);
    writeUTF8 (stream, tail);
}
