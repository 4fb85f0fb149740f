#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** What the two workbook exports share: unpacking a template workbook compiled into the
    program into its folder in the application data folder, the shared-string table of the
    workbook being built, writing that table as xl/sharedStrings.xml, and packing the folder
    into the chosen file.

    Static state and static operations only: one workbook is built at a time, from its
    preparation to its generation, on the message thread. Not re-entrant. */
class KMSExcelDocWriter
{
public:
    KMSExcelDocWriter() = delete;

    /** Resets the shared-string table, replaces the folder <application data>/<folderName>
        by a fresh one and unpacks the named template resource into it. False (logged) when
        the resource is missing or cannot be unpacked. */
    static bool KprepareTempDocument (const juce::String& resourceName, const juce::String& folderName);

    /** The index of an already escaped text, entered at the end of the table when no equal
        text is there yet. Counts one reference. Here and in KappendSharedString, characters
        that XML 1.0 does not allow (control characters but tab, line feed and carriage return)
        are dropped first: the table holds only text a spreadsheet program can read. */
    static int KgetSharedStringIndex (const juce::String& text);

    /** Enters a text the template's own cells refer to by a fixed index: always a new entry
        at the end, even when an equal text is already there, so the indexes of the template
        hold whatever the caller's texts are. Later equal texts share the first entry's
        index. Counts one reference; returns the new entry's index. */
    static int KappendSharedString (const juce::String& text);

    /** Writes the whole shared-string part as UTF-8. */
    static void KwriteSharedStrings (juce::OutputStream& stream);

    /** Packs the folder <application data>/<folderName> into the target file (KzipFolder),
        so a failure leaves an existing target as it was. False (logged) otherwise. */
    static bool KgenerateExcelFile (const juce::String& targetPath, const juce::String& folderName);

    /** Writes every file below the folder into a new zip archive at targetPath, deflated at
        level 9, named by its path relative to the folder with "/" separators, in the order
        of those names, through the safe save: a file there is replaced only by a whole
        archive. False when the folder is missing or the archive cannot be written. */
    static bool KzipFolder (const juce::String& targetPath, const juce::File& folder);

    /** <application data>/<folderName>; an empty file when the application data folder is
        not set. */
    static juce::File KgetTempFolder (const juce::String& folderName);

    /** Replaces a part of a prepared folder with what the writer writes, through the safe
        save. False when the file cannot be written whole; the part is then as it was. */
    static bool KwritePartFile (const juce::File& file, const std::function<void (juce::OutputStream&)>& writer);

    /** The table's reference count, unique count and texts, for checks. */
    static int KgetReferenceCount() noexcept;
    static int KgetUniqueCount() noexcept;
    static const juce::StringArray& KgetSharedStrings() noexcept;

    /** Empties the table. */
    static void KresetSharedStrings();

    /** Where preparation finds a template's bytes: the compiled-in resource of that name
        unless a lookup is installed (tests hand in damaged templates this way). A null
        lookup goes back to the resources. */
    using KTemplateLookup = std::function<bool (const juce::String& resourceName, juce::MemoryBlock& bytes)>;
    static void KsetTemplateLookup (KTemplateLookup lookup);

    /** The shared-string part of a workbook folder. */
    static constexpr const char* kSharedStringsPart = "xl/sharedStrings.xml";

    /** The namespace of SpreadsheetML's main part elements. */
    static constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
};

/** One sheet part of a template, cut around its dimension element and the end of its sheet
    data so that rows can be added after the template's own rows. */
struct KExcelSheetTemplate
{
    enum class KCutResult
    {
        ok,
        noDimension,
        noSheetData
    };

    juce::String head;    // everything before the dimension element
    juce::String middle;  // from "<sheetViews>" up to "</sheetData>"
    juce::String tail;    // from "</sheetData>" to the end
    juce::StringArray rows;
    int rowCounter = 0;

    /** Empties the texts and rows. */
    void Kreset();

    /** Cuts the sheet text; dimensionMarker is `<dimension ref="A1:` and the last column. */
    KCutResult Kcut (const juce::String& sheetText, const juce::String& dimensionMarker);

    /** Adds one data row of shared-string cells (texts escaped here), numbered after the
        template's seven rows; spans is "1:<columns>". A number cell in column A is written
        when firstNumber is given. */
    void KaddRow (const juce::StringArray& texts, const juce::String& spans, const juce::String* firstNumber = nullptr);

    /** Writes head, the dimension element up to the last row, middle, the rows and tail. */
    void Kwrite (juce::OutputStream& stream, char lastColumn) const;

    static constexpr int kTemplateRows = 7;
};
