/*
 * Builds a workbook with an equipment sheet and a cable sheet from one template. Preparation
 * unpacks it, cuts both sheet parts and enters the fixed texts; the row methods then add to either
 * sheet in memory, and generation writes the shared strings and both sheets into the unpacked
 * folder before packing it. The two sheets number their rows separately but share the one string
 * table in KMSExcelDocWriter, so that table is written once for both and must not be reset between
 * preparation and generation.
 */
#include "export/KMSExcelBOMDocWriter.h"

#include "export/KMSExcelDocWriter.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"

namespace
{
// Both sheets live from one preparation to the next; generating does not empty them.
KExcelSheetTemplate equipmentSheet;
KExcelSheetTemplate cableSheet;

constexpr const char* kEquipmentPart = "xl/worksheets/sheet1.xml";
constexpr const char* kCablePart = "xl/worksheets/sheet2.xml";

void logError (const char* text)
{
    KUtility::KwriteLog (1, text);
}

juce::String callerText (const juce::String& text, const char* placeholder)
{
    return text.isEmpty() ? juce::String (placeholder) : text;
}
}

bool KMSExcelBOMDocWriter::KprepareBOMTempDocument (const juce::String& projectName, const juce::String& companyName,
                                                    const juce::String& author)
{
    // Has to come first: it empties the shared-string table and replaces the folder the sheet
    // parts are read from.
    if (! KMSExcelDocWriter::KprepareTempDocument (kResourceName, kFolderName))
        return false;

    equipmentSheet.Kreset();
    cableSheet.Kreset();

    const auto folder = KMSExcelDocWriter::KgetTempFolder (kFolderName);
    const auto equipmentFile = folder.getChildFile (kEquipmentPart);
    const auto cableFile = folder.getChildFile (kCablePart);
    // Both parts are checked before either is cut, so a missing cable sheet is found while both
    // templates are still empty.
    if (! equipmentFile.existsAsFile() || ! cableFile.existsAsFile())
    {
        logError ("KMSExcelBOMDocWriter::KprepareBOMTempDocument: Cannot locate sheet file");
        return false;
    }

    struct Sheet
    {
        // A reference to the static sheet, so Kcut can fill it even though the loop below binds
        // the entries as const.
        KExcelSheetTemplate& sheet;
        const juce::File& file;
        const char* marker;
        const char* noDimension;
    };
    // Each marker ends with the last column of its sheet, G or E, and leaves out the row number,
    // which Kwrite supplies. A failure in either sheet returns before a fixed text is entered.
    for (const auto& [sheet, file, marker, noDimension] :
         { Sheet { equipmentSheet, equipmentFile, "<dimension ref=\"A1:G", "KMSExcelBOMDocWriter::KprepareBOMTempDocument: Cannot locate equipment dimension" },
           Sheet { cableSheet, cableFile, "<dimension ref=\"A1:E", "KMSExcelBOMDocWriter::KprepareBOMTempDocument: Cannot locate cable dimension" } })
    {
        switch (sheet.Kcut (file.loadFileAsString(), marker))
        {
            case KExcelSheetTemplate::KCutResult::ok:
                break;
            case KExcelSheetTemplate::KCutResult::noDimension:
                logError (noDimension);
                return false;
            case KExcelSheetTemplate::KCutResult::noSheetData:
                logError ("KMSExcelBOMDocWriter::KprepareBOMTempDocument: Cannot locate sheet data");
                return false;
        }
    }

    // The template's cells refer to these by fixed index, so each gets its own entry even
    // when a caller's text equals another one. Interface texts are escaped too: a
    // translation may hold "&" or "<".
    const juce::String fixedTexts[] = {
        KUtility::KgetLocalizedText (566), KUtility::KgetLocalizedText (506), KUtility::KgetLocalizedText (131),
        KUtility::KgetLocalizedText (111), KUtility::KgetLocalizedText (152), KUtility::KgetLocalizedText (555),
        KUtility::KgetLocalizedText (567), KUtility::KgetLocalizedText (568), KUtility::KgetLocalizedText (556),
        KUtility::KgetLocalizedText (557), KUtility::KgetLocalizedText (147), KUtility::KgetLocalizedText (558),
        KUtility::KgetLocalizedText (559), KUtility::KgetLocalizedText (298), KUtility::KgetLocalizedText (569),
        callerText (projectName, " "), callerText (companyName, "  "), KUtility::KgetLocalizedText (401),
        callerText (author, "   "), KUtility::KgetLocalizedText (831),
    };
    // The position in the list becomes the table index, as the table is still empty: the first
    // text gets 0, the project name 15, the company 16, the author 18 and the last text 19.
    // Inserting or moving a text shifts what the template's cells show.
    for (const auto& text : fixedTexts)
        KMSExcelDocWriter::KappendSharedString (KUtility::KescapeXMLText (text));
    return true;
}

void KMSExcelBOMDocWriter::KwriteEquipmentRow (const juce::String& item, const juce::String& deviceName,
                                               const juce::String& manufacturer, const juce::String& model,
                                               const juce::String& options, const juce::String& inputs,
                                               const juce::String& relatedCable)
{
    equipmentSheet.KaddRow ({ item, deviceName, manufacturer, model, options, inputs, relatedCable }, "1:7");
}

// The cable number is stored as a plain value and takes no shared-string entry. For cable 12 in
// the first added row, cell A8 holds 12 and the four texts go to B8 to E8.
void KMSExcelBOMDocWriter::KwriteCableRow (int cableNumber, const juce::String& wireType, const juce::String& cableID,
                                           const juce::String& cableLength, const juce::String& description)
{
    // KaddRow reads the number during the call and keeps no pointer to it, so a local is enough.
    const juce::String number (cableNumber);
    cableSheet.KaddRow ({ wireType, cableID, cableLength, description }, "1:5", &number);
}

void KMSExcelBOMDocWriter::KwriteEquipmentSheetFile (juce::OutputStream& stream)
{
    // The last of the seven columns; with three rows added the dimension becomes A1:G10.
    equipmentSheet.Kwrite (stream, 'G');
}

void KMSExcelBOMDocWriter::KwriteCableSheetFile (juce::OutputStream& stream)
{
    cableSheet.Kwrite (stream, 'E');
}

bool KMSExcelBOMDocWriter::KgenerateBOMExcelFile (const juce::String& targetPath)
{
    const auto folder = KMSExcelDocWriter::KgetTempFolder (kFolderName);
    if (folder == juce::File() || ! folder.isDirectory())
    {
        KUtility::KwriteLogText (1, juce::String ("KMSExcelBOMDocWriter::KgenerateBOMExcelFile: directory does not exists: ") + kFolderName);
        return false;
    }

    // The three parts can be written in any order, since the cells already hold their string
    // indexes, but all must be in place before the folder is packed.
    if (! KMSExcelDocWriter::KwritePartFile (folder.getChildFile (KMSExcelDocWriter::kSharedStringsPart), KMSExcelDocWriter::KwriteSharedStrings))
    {
        logError ("KMSExcelBOMDocWriter::KgenerateBOMExcelFile: cannot create share string file");
        return false;
    }
    if (! KMSExcelDocWriter::KwritePartFile (folder.getChildFile (kEquipmentPart), KwriteEquipmentSheetFile))
    {
        logError ("KMSExcelBOMDocWriter::KgenerateBOMExcelFile: cannot create equipment file");
        return false;
    }
    if (! KMSExcelDocWriter::KwritePartFile (folder.getChildFile (kCablePart), KwriteCableSheetFile))
    {
        logError ("KMSExcelBOMDocWriter::KgenerateBOMExcelFile: cannot create cable file");
        return false;
    }
    return KMSExcelDocWriter::KgenerateExcelFile (targetPath, kFolderName);
}
