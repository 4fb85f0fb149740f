#pragma once

#include <juce_core/juce_core.h>

/** The lines the compiles and pushes of every device family add to the report the user sees
    afterwards. Each line is built from rows of the localised message table and ends in a line
    feed. Message thread. */
namespace KDeviceReportLines
{
    // Rows of the localised message table the reports use.
    inline constexpr int kDeviceQuoteRow = 12;             ///< Device "
    inline constexpr int kNotMappedRow = 15;               ///< " is NOT mapped ...
    inline constexpr int kLoadNetlistFailedRow = 67;       ///< Error Loading Netlist to Device:
    inline constexpr int kNoCompiledDataRow = 68;          ///< Cannot obtain compiled data ...
    inline constexpr int kNoDesignRow = 69;                ///< Cannot locate design ...
    inline constexpr int kDesignNotSavedRow = 70;          ///< Cannot save design ...
    inline constexpr int kInternalErrorRow = 71;           ///< Internal Error. Code=
    inline constexpr int kPanelConfigNotSavedRow = 74;     ///< Cannot save panel configuration ...
    inline constexpr int kLoadPanelConfigFailedRow = 75;   ///< Error Loading Panel Config to Device:
    inline constexpr int kUnsupportedModulesRow = 125;     ///< Detected some DSP modules are not supported ...
    inline constexpr int kRemoveModulesRow = 126;          ///< Please remove these modules ...

    /** Appends the row's message, the device name and a line feed. */
    void KappendFailure (juce::String& message, int row, const juce::String& deviceName);

    /** Appends: Device "<name>" is NOT mapped to a physical device Yet. ..., and a line feed. */
    void KappendNotMapped (juce::String& message, const juce::String& deviceName);

    /** Appends the internal-error message with its code and a line feed. */
    void KappendInternalError (juce::String& message, const juce::String& code);

    /** The unsupported-modules lines, "<device name>" and an empty line before the closing
        request. The first family puts them after the modules the check listed; the second
        family puts the list between them, so its report opens with the device. */
    void KappendUnsupportedModules (juce::String& message, const juce::String& deviceName);
    void KwrapUnsupportedModules (juce::String& message, const juce::String& deviceName);
}
