#pragma once

#include "compiler/modules/KDSP3rdPartyConfig.h"

/** What a 3rd-party control name must obey and how an entry reads to the people who program
    an outside control system. Shared by the naming dialog of a control and by the project's
    3rd-party control manager, so that both refuse the same names with the same messages and
    the table and its export never disagree. Pure functions; any thread. */
namespace KThirdPartyControlRules
{
    inline constexpr int kMaxNameLength = 32;
    inline constexpr int kMaxEntriesPerDevice = 1000;
    inline constexpr int kMaxEntriesForDSPTypeZero = 100;

    /** Columns of the manager table, in creation order. */
    enum KColumn
    {
        kDeviceColumn = 1, kItemsColumn, kModuleColumn, kInputChannelColumn, kChannelOrBandColumn,
        kParameterColumn, kControlNameColumn, kDeleteColumn, kDataTypeColumn, kCapabilityColumn,
        kControlMaxColumn, kControlMinColumn, kRawMaxColumn, kRawMinColumn, kToggleColumn,
        kIncrementColumn, kNumColumns = kIncrementColumn
    };

    /** The answer of a check: the dialog-message row to show (0 when the name passes) and the
        whole text of the message. */
    struct KVerdict
    {
        int messageRow = 0;
        juce::String message;

        bool KisAccepted() const noexcept { return messageRow == 0; }
    };

    /** The characters a name may not hold that it does hold, each once, in the order equals
        sign, double quote, space. */
    juce::String KgetInvalidCharacters (const juce::String& name);

    /** The text rules, in this order: an empty name (90) unless emptyAllowed, invalid characters
        (154 followed by them), more than 32 characters (280). */
    KVerdict KcheckNameText (const juce::String& name, bool emptyAllowed);

    /** A name the device already uses (or no such device): 155. */
    KVerdict KcheckNameFree (bool nameFree);

    /** Entries one device may hold: 100 for parameters whose DSP_TYPE is 0, else 1000. */
    int KgetEntryLimit (int dspType) noexcept;

    /** A new entry on a device that already holds the limit: 156 followed by the limit. */
    KVerdict KcheckEntryLimit (int deviceEntries, int dspType);

    /** "N/A" for 255 and above (no input channel), else the channel counted from 1. */
    juce::String KgetInputChannelText (int inputChannel);

    /** "N/A" for a negative value (no channel or band), else the value counted from 1. */
    juce::String KgetChannelOrBandText (int channelOrBand);

    /** "None", "Boolean", "String" or "Number" for THIRD_TYPE 0 to 3; empty for others. */
    juce::String KgetDataTypeText (int thirdType);

    juce::String KgetCapabilityText (bool readOnly);
    juce::String KgetYesNoText (bool yes);

    /** The 16 texts of the manager row at index (one per column, column ID 1 first; the
        Delete column holds its button text). The device text stands only in the first row and
        where the device name differs from the previous row's; the module text where either
        name differs. Empty for an index outside the rows or a missing entry. */
    juce::StringArray KgetTableTexts (const juce::Array<KDSP3rdPartyConfig*>& rows, int index);

    /** The 15 texts of the exported row at index (columns A to O): the table's texts without
        the Delete column, except that the device and module texts start again where the
        row's device or module is another one than the previous row's. */
    juce::StringArray KgetExportTexts (const juce::Array<KDSP3rdPartyConfig*>& rows, int index);
}
