#pragma once

#include <juce_core/juce_core.h>

/** Writes the project's 3rd-party control list as a workbook: a prepared document with its
    header rows, one row of texts per control, then the finished file. The manager screen
    talks to the workbook writer through this, so the order of its calls and the texts it
    hands over can be checked on their own. Message thread. */
class K3rdPartyControlListWriter
{
public:
    virtual ~K3rdPartyControlListWriter() = default;

    /** Prepares the document with the header rows of the project, its company and author;
        false when it cannot be prepared. */
    virtual bool Kprepare3rdPartyTempDocument (const juce::String& projectName, const juce::String& companyName,
                                               const juce::String& author) = 0;

    /** Appends one control row of 15 texts (columns A to O). */
    virtual bool KwriteControlRow (const juce::StringArray& texts) = 0;

    /** Writes the finished workbook to the file; false on failure. */
    virtual bool Kgenerate3rdPartyExcelFile (const juce::File& file) = 0;
};
