/*
 * Checks names and entry counts for 3rd-party controls and turns entries into rows of text for a
 * table and its export. A check returns an empty verdict when it passes, or else the message row
 * with its finished text. Both row builders use the same column texts and differ only in how they
 * decide that a device or module heading starts again. No state is kept between calls, so a row is
 * worked out from its own entry and the one before it.
 */
#include "pages/KThirdPartyControlRules.h"

#include "foundation/KLocalizedText.h"

namespace KThirdPartyControlRules
{
namespace
{
    constexpr int kNotAvailableText = 551;
    // Channels count from 0, so 254 reads "255", while 255 and above read as not available.
    constexpr int kNoInputChannel = 255;

    KVerdict refuse (int messageRow, const juce::String& suffix = {})
    {
        return { messageRow, KUtility::KgetLocalizedMessageText (messageRow) + suffix };
    }

    // juce::Array gives a null pointer for an index outside the array, so asking for row -1 is
    // allowed. The first row relies on this to find that it has no previous row.
    const KDSP3rdPartyConfig::KExportRow* rowAt (const juce::Array<KDSP3rdPartyConfig*>& rows, int index)
    {
        auto* entry = rows[index];
        return entry != nullptr ? &entry->KgetExportRow() : nullptr;
    }

    // The texts of one row in column order; the grouping texts are decided by the caller.
    juce::StringArray rowTexts (const KDSP3rdPartyConfig& entry, bool showDevice, bool showModule)
    {
        const auto& row = entry.KgetExportRow();
        // The order must follow KColumn: the text at position i belongs to column i + 1. A text
        // added or moved here shifts the table, the export and the Delete text that the export
        // removes.
        return { showDevice ? row.deviceName : juce::String(),
                 juce::String (row.serial),
                 showModule ? row.moduleName : juce::String(),
                 KgetInputChannelText (row.channel),
                 KgetChannelOrBandText (row.aux),
                 row.parameterName,
                 entry.KgetName(),
                 KUtility::KgetLocalizedText (89),
                 KgetDataTypeText (row.thirdType),
                 KgetCapabilityText (row.meter != 0),
                 row.maximumText,
                 row.minimumText,
                 juce::String (row.maximum),
                 juce::String (row.minimum),
                 KgetYesNoText (row.toggle != 0),
                 KgetYesNoText (row.increment != 0) };
    }
}

juce::String KgetInvalidCharacters (const juce::String& name)
{
    juce::String found;
    for (auto c : { '=', '"', ' ' })
        if (name.containsChar (c))
            found << juce::String::charToString (c);
    return found;
}

// Only the first broken rule is reported. A name of 40 characters with a space in it gives 154 and
// not 280.
KVerdict KcheckNameText (const juce::String& name, bool emptyAllowed)
{
    if (name.isEmpty())
        return emptyAllowed ? KVerdict() : refuse (90);

    if (const auto invalid = KgetInvalidCharacters (name); invalid.isNotEmpty())
        return refuse (154, invalid);

    // Counts characters, not bytes: 32 pass and 33 are refused.
    if (name.length() > kMaxNameLength)
        return refuse (280);

    return {};
}

KVerdict KcheckNameFree (bool nameFree)
{
    return nameFree ? KVerdict() : refuse (155);
}

int KgetEntryLimit (int dspType) noexcept
{
    return dspType == 0 ? kMaxEntriesForDSPTypeZero : kMaxEntriesPerDevice;
}

KVerdict KcheckEntryLimit (int deviceEntries, int dspType)
{
    const int limit = KgetEntryLimit (dspType);
    // The count is taken before the new entry is added. With a limit of 100, a device holding 99
    // may take one more and a device holding 100 may not.
    return deviceEntries < limit ? KVerdict() : refuse (156, juce::String (limit));
}

juce::String KgetInputChannelText (int inputChannel)
{
    return inputChannel >= kNoInputChannel ? KUtility::KgetLocalizedText (kNotAvailableText) : juce::String (inputChannel + 1);
}

juce::String KgetChannelOrBandText (int channelOrBand)
{
    return channelOrBand < 0 ? KUtility::KgetLocalizedText (kNotAvailableText) : juce::String (channelOrBand + 1);
}

juce::String KgetDataTypeText (int thirdType)
{
    switch (thirdType)
    {
        case 0: return KUtility::KgetLocalizedText (453);
        case 1: return KUtility::KgetLocalizedText (492);
        case 2: return KUtility::KgetLocalizedText (491);
        case 3: return KUtility::KgetLocalizedText (490);
        default: return {};
    }
}

juce::String KgetCapabilityText (bool readOnly)
{
    return KUtility::KgetLocalizedText (readOnly ? 504 : 503);
}

juce::String KgetYesNoText (bool yes)
{
    return KUtility::KgetLocalizedText (yes ? 81 : 82);
}

juce::StringArray KgetTableTexts (const juce::Array<KDSP3rdPartyConfig*>& rows, int index)
{
    const auto* row = rowAt (rows, index);
    if (row == nullptr)
        return {};

    const auto* previous = rowAt (rows, index - 1);
    const bool deviceChanged = previous == nullptr || previous->deviceName != row->deviceName;
    // With no previous row deviceChanged is already true, so the null pointer is never read; keep
    // this order. A new device also repeats the module text, even when both modules have the same
    // name.
    const bool moduleChanged = deviceChanged || previous->moduleName != row->moduleName;
    return rowTexts (*rows[index], deviceChanged, moduleChanged);
}

juce::StringArray KgetExportTexts (const juce::Array<KDSP3rdPartyConfig*>& rows, int index)
{
    const auto* row = rowAt (rows, index);
    if (row == nullptr)
        return {};

    // Grouped by the device and module themselves, so that two devices of one name still
    // each get their heading in the sheet.
    const auto* previous = rowAt (rows, index - 1);
    // For two neighbouring devices both named "Amp" the table shows one heading, while the export
    // shows two because their IDs differ.
    const bool deviceChanged = previous == nullptr || previous->deviceComponentID != row->deviceComponentID;
    const bool moduleChanged = deviceChanged || previous->moduleComponentID != row->moduleComponentID;
    auto texts = rowTexts (*rows[index], deviceChanged, moduleChanged);
    // Column IDs start at 1 and positions at 0, so column 8 is removed at position 7, which leaves
    // 15 of the 16 texts.
    texts.remove (kDeleteColumn - 1);
    return texts;
}
}
