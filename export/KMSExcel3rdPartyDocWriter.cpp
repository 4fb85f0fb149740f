/*
 * Builds the control-list workbook from a template in three stages that must run in order.
 * Preparation unpacks the template, cuts its sheet and enters the fixed texts. Each row call then
 * adds cells to the sheet kept in memory, and generation writes the shared strings and the sheet
 * into the unpacked folder and packs it. The sheet and the string table in KMSExcelDocWriter are
 * static, so instances all work on the same workbook.
 */
#include "export/KMSExcel3rdPartyDocWriter.h"

#include "export/KMSExcelDocWriter.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"

namespace
{
// Its rows hold indexes into the shared-string table, so preparation empties both together; old
// rows would point at the wrong texts in a new table.
KExcelSheetTemplate controlSheet;

constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";
}

bool KMSExcel3rdPartyDocWriter::Kprepare3rdPartyTempDocument (const juce::String& projectName, const juce::String& companyName,
                                                              const juce::String& author)
{
    if (! KMSExcelDocWriter::KprepareTempDocument (kResourceName, kFolderName))
        return false;

    controlSheet.Kreset();

    const auto sheetFile = KMSExcelDocWriter::KgetTempFolder (kFolderName).getChildFile (kSheetPart);
    if (! sheetFile.existsAsFile())
    {
        KUtility::KwriteLog (1, "KMSExcel3rdPartyDocWriter::Kprepare3rdPartyTempDocument: Cannot locate sheet file");
        return false;
    }

    // The marker stops before the row number, so it matches whatever last row the template states;
    // Kwrite puts in the real one.
    switch (controlSheet.Kcut (sheetFile.loadFileAsString(), "<dimension ref=\"A1:O"))
    {
        case KExcelSheetTemplate::KCutResult::ok:
            break;
        case KExcelSheetTemplate::KCutResult::noDimension:
            KUtility::KwriteLog (1, "KMSExcel3rdPartyDocWriter::Kprepare3rdPartyTempDocument: Cannot locate sheet dimension");
            return false;
        case KExcelSheetTemplate::KCutResult::noSheetData:
            KUtility::KwriteLog (1, "KMSExcel3rdPartyDocWriter::Kprepare3rdPartyTempDocument: Cannot locate sheet data");
            return false;
    }

    // Each of these keeps the fixed index the template's cells refer to, whatever the
    // caller's texts are; interface texts are escaped like every other text.
    juce::StringArray fixedTexts { KUtility::KgetLocalizedText (298), KUtility::KgetLocalizedText (569), projectName,
                                   companyName.isEmpty() ? juce::String ("N/A") : companyName,
                                   KUtility::KgetLocalizedText (401), author.isEmpty() ? juce::String ("Unknown") : author };
    // The six texts above take indexes 0 to 5, with the project name at 2, the company at 3 and
    // the author at 5; these sixteen follow at 6 to 21.
    for (const int row : { 564, 131, 506, 547, 548, 549, 550, 493, 494, 159, 474, 475, 495, 496, 497, 498 })
        fixedTexts.add (KUtility::KgetLocalizedText (row));

    // The table is still empty here, so positions in the list become table indexes. A row added
    // earlier would shift them.
    for (const auto& text : fixedTexts)
        KMSExcelDocWriter::KappendSharedString (KUtility::KescapeXMLText (text));
    return true;
}

bool KMSExcel3rdPartyDocWriter::KwriteControlRow (const juce::StringArray& texts)
{
    // KaddRow fills the columns from A without checking how many there are, so another count would
    // not fit the span 1:15 and the last column O.
    if (texts.size() != kNumColumns)
        return false;
    controlSheet.KaddRow (texts, "1:15");
    return true;
}

void KMSExcel3rdPartyDocWriter::KwriteControlRow (const juce::String& a, const juce::String& b, const juce::String& c,
                                                  const juce::String& d, const juce::String& e, const juce::String& f,
                                                  const juce::String& g, const juce::String& h, const juce::String& i,
                                                  const juce::String& j, const juce::String& k, const juce::String& l,
                                                  const juce::String& m, const juce::String& n, const juce::String& o)
{
    controlSheet.KaddRow ({ a, b, c, d, e, f, g, h, i, j, k, l, m, n, o }, "1:15");
}

bool KMSExcel3rdPartyDocWriter::Kgenerate3rdPartyExcelFile (const juce::File& file)
{
    return Kgenerate3rdPartyExcelFile (file.getFullPathName());
}

void KMSExcel3rdPartyDocWriter::KwriteSheetFile (juce::OutputStream& stream)
{
    // The letter must agree with kNumColumns: fifteen columns from A end at O.
    controlSheet.Kwrite (stream, 'O');
}

bool KMSExcel3rdPartyDocWriter::Kgenerate3rdPartyExcelFile (const juce::String& targetPath)
{
    const auto folder = KMSExcelDocWriter::KgetTempFolder (kFolderName);
    if (folder == juce::File() || ! folder.isDirectory())
    {
        KUtility::KwriteLogText (1, juce::String ("KMSExcel3rdPartyDocWriter::Kgenerate3rdPartyExcelFile: directory does not exists: ") + kFolderName);
        return false;
    }

    if (! KMSExcelDocWriter::KwritePartFile (folder.getChildFile (KMSExcelDocWriter::kSharedStringsPart), KMSExcelDocWriter::KwriteSharedStrings))
    {
        KUtility::KwriteLog (1, "KMSExcel3rdPartyDocWriter::Kgenerate3rdPartyExcelFile: cannot create share string file");
        return false;
    }
    if (! KMSExcelDocWriter::KwritePartFile (folder.getChildFile (kSheetPart), KwriteSheetFile))
    {
        KUtility::KwriteLog (1, "KMSExcel3rdPartyDocWriter::Kgenerate3rdPartyExcelFile: cannot create sheet file");
        return false;
    }
    // Packing comes last, so a part that cannot be written ends the export before the target is
    // touched.
    return KMSExcelDocWriter::KgenerateExcelFile (targetPath, kFolderName);
}
