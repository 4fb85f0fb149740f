/*
 * Builds report text in a string the caller owns, taking the wording by row number from the
 * localised message table.
 */
#include "devices/KDeviceReportLines.h"

#include "foundation/KLocalizedText.h"

namespace KDeviceReportLines
{
    void KappendFailure (juce::String& message, int row, const juce::String& deviceName)
    {
        message << KUtility::KgetLocalizedMessageText (row) << deviceName << "\n";
    }

    void KappendNotMapped (juce::String& message, const juce::String& deviceName)
    {
        message << KUtility::KgetLocalizedMessageText (kDeviceQuoteRow) << deviceName
                << KUtility::KgetLocalizedMessageText (kNotMappedRow) << "\n";
    }

    void KappendInternalError (juce::String& message, const juce::String& code)
    {
        message << KUtility::KgetLocalizedMessageText (kInternalErrorRow) << code << "\n";
    }

    void KappendUnsupportedModules (juce::String& message, const juce::String& deviceName)
    {
        message << KUtility::KgetLocalizedMessageText (kUnsupportedModulesRow) << "\"" << deviceName << "\"\n\n"
                << KUtility::KgetLocalizedMessageText (kRemoveModulesRow);
    }

    // The list of modules must already be in message, because the right-hand side reads the old
    // text before the assignment replaces it. With "A\n" in message, the result is the heading
    // row, the quoted device name, an empty line, A and the closing row. Called with an empty
    // message, it gives the same text as KappendUnsupportedModules.
    void KwrapUnsupportedModules (juce::String& message, const juce::String& deviceName)
    {
        message = KUtility::KgetLocalizedMessageText (kUnsupportedModulesRow) + "\"" + deviceName + "\"\n\n" + message
                + KUtility::KgetLocalizedMessageText (kRemoveModulesRow);
    }
}
