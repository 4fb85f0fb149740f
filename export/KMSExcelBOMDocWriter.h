#pragma once

#include <juce_core/juce_core.h>

/** The bill of material as a workbook with the sheets "Equipment List" and "Cable List",
    filled from the template BOM_Excel_xlsx: prepare with the project's name, company and
    author, add equipment and cable rows in any mix, then generate the file.

    Static state and operations only; one export at a time, on the message thread. */
class KMSExcelBOMDocWriter
{
public:
    KMSExcelBOMDocWriter() = delete;

    static constexpr const char* kResourceName = "BOM_Excel_xlsx";
    static constexpr const char* kFolderName = "BOM_Excel_temp";

    /** Unpacks the template, cuts both sheets and enters the template's twenty texts at
        their fixed indexes. False (logged) when any step fails. */
    static bool KprepareBOMTempDocument (const juce::String& projectName, const juce::String& companyName,
                                         const juce::String& author);

    /** Adds one equipment row, columns A to G. */
    static void KwriteEquipmentRow (const juce::String& item, const juce::String& deviceName, const juce::String& manufacturer,
                                    const juce::String& model, const juce::String& options, const juce::String& inputs,
                                    const juce::String& relatedCable);

    /** Adds one cable row: the cable number as a number cell, then columns B to E. */
    static void KwriteCableRow (int cableNumber, const juce::String& wireType, const juce::String& cableID,
                                const juce::String& cableLength, const juce::String& description);

    /** Writes the shared strings and both sheets into the unpacked template and packs it
        into the file at targetPath. False (logged) on failure; an existing file there is
        then left as it was. */
    static bool KgenerateBOMExcelFile (const juce::String& targetPath);

    static void KwriteEquipmentSheetFile (juce::OutputStream& stream);
    static void KwriteCableSheetFile (juce::OutputStream& stream);
};
