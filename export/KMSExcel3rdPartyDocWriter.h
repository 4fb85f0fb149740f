#pragma once

#include "export/K3rdPartyControlListWriter.h"

/** The 3rd-party control list as a workbook with the sheet "Control Elements", filled from
    the template ThirdParty_Excel_xlsx: prepare with the project's name, company and author,
    add one row of 15 texts per control, then generate the file.

    The export's state is static (one export at a time, on the message thread); an instance
    only lets the manager screen reach it through K3rdPartyControlListWriter. */
class KMSExcel3rdPartyDocWriter : public K3rdPartyControlListWriter
{
public:
    static constexpr const char* kResourceName = "ThirdParty_Excel_xlsx";
    static constexpr const char* kFolderName = "ThirdParty_Excel_temp";
    static constexpr int kNumColumns = 15;

    /** Unpacks the template, cuts the sheet and enters the template's 22 texts at their
        fixed indexes. False (logged) when any step fails. */
    bool Kprepare3rdPartyTempDocument (const juce::String& projectName, const juce::String& companyName,
                                       const juce::String& author) override;

    /** Adds one row of texts for the columns A to O; false, adding nothing, for any other
        number of texts. */
    bool KwriteControlRow (const juce::StringArray& texts) override;

    /** Generates the workbook at the file's full path. */
    bool Kgenerate3rdPartyExcelFile (const juce::File& file) override;

    /** Adds one row, columns A to O. */
    static void KwriteControlRow (const juce::String& a, const juce::String& b, const juce::String& c, const juce::String& d,
                                  const juce::String& e, const juce::String& f, const juce::String& g, const juce::String& h,
                                  const juce::String& i, const juce::String& j, const juce::String& k, const juce::String& l,
                                  const juce::String& m, const juce::String& n, const juce::String& o);

    /** Writes the shared strings and the sheet into the unpacked template and packs it into
        the file at targetPath. False (logged) on failure; an existing file there is then
        left as it was. */
    static bool Kgenerate3rdPartyExcelFile (const juce::String& targetPath);

    static void KwriteSheetFile (juce::OutputStream& stream);
};
