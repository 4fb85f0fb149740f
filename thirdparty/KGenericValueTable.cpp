/*
 * Translates between device values, control values and display texts. KloadXML fills all the
 * indexes in one pass over the entries, and in each of them the first entry to claim a key keeps
 * it. Numbers typed as display values are found through integer keys, one index per count of
 * decimal places, and kdisplayKey builds these keys for loading and lookup alike. Saving rebuilds
 * the entries from the two indexes keyed by device value.
 */
#include "thirdparty/KGenericValueTable.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"
#include "thirdparty/KGenericXmlNames.h"

namespace
{
    // The index is the number of decimal places. Loading uses every index up to kMaxDecimals, so
    // raising that constant needs a further power of ten here.
    constexpr double valueTableScales[] = { 1.0, 10.0, 100.0, 1000.0, 10000.0 };
}

bool KGenericValueTable::KloadXML (const juce::XmlElement& element)
{
    tableID = KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kTableID, -1);
    // Must be read before the entries, since it decides at how many scales each one is indexed.
    decimals = juce::jmin (kMaxDecimals, KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kDecimals, 0));

    for (const auto* child : element.getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (child, KGenericXml::kEntry))
            continue;

        const int deviceValue = KDefinitionXml::KgetClampedIntegerAttribute (*child, KGenericXml::kDeviceValue, 0);
        const int controlValue = KDefinitionXml::KgetClampedIntegerAttribute (*child, KGenericXml::kControlValue, 0);
        auto text = KDefinitionXml::KgetTextAttribute (*child, KGenericXml::kDisplayText);
        // The control value then also acts as the entry's display number below.
        if (text.isEmpty())
            text = juce::String (controlValue);

        if (deviceIndex.Kcontains (deviceValue))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGenericValueTable::KloadXML: Duplicate table entry:" + juce::String (deviceValue));
        }
        else
        {
            // These two indexes get their keys together, so a device value with a control value
            // also has a text.
            deviceIndex.Kadd (deviceValue, controlValue);
            deviceTextIndex.Kadd (deviceValue, text);
        }

        // A repeated device value still adds what is new about its entry.
        if (! controlIndex.Kcontains (controlValue))
            controlIndex.Kadd (controlValue, deviceValue);

        // Takes the number the text begins with: "12.5 dB" counts as 12.5, while a text such as
        // "Off" counts as 0.
        const double displayNumber = text.getDoubleValue();
        for (int k = 0; k <= kMaxDecimals; ++k)
        {
            // Scale 0 is always indexed, finer ones only up to the table's decimals.
            if (k > 0 && decimals < k)
                break;
            // With one decimal, 12.5 gets key 12 at scale 0 and key 125 at scale 1.
            const int key = kdisplayKey (displayNumber, k);
            // Entries 12.5 and 12.75 share key 12 at scale 0, where the one read first stays.
            if (! displayIndexes[(size_t) k].Kcontains (key))
                displayIndexes[(size_t) k].Kadd (key, controlValue);
        }
    }
    return true;
}

bool KGenericValueTable::KsaveXML (juce::OutputStream& stream) const
{
    if (! KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                  + KGenericXml::kValueTable)
        || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kTableID, juce::String (tableID))
        || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kDecimals, juce::String (decimals))
        || ! KUtility::KwriteStringToStream (stream, KXmlText::kClose))
        return false;

    // Writes one ENTRY per device value, so a control value that only a repeated device value
    // brought in does not appear.
    const bool entriesWritten = deviceIndex.KvisitInOrder ([this, &stream] (int deviceValue, int controlValue)
    {
        const auto* text = deviceTextIndex.Kfind (deviceValue);
        return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                       + KGenericXml::kEntry)
            && KDefinitionXml::KwriteAttribute (stream, KGenericXml::kDeviceValue, juce::String (deviceValue))
            && KDefinitionXml::KwriteAttribute (stream, KGenericXml::kControlValue, juce::String (controlValue))
            && KDefinitionXml::KwriteAttribute (stream, KGenericXml::kDisplayText, text != nullptr ? *text : juce::String())
            && KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kClose) + KXmlText::kOpenEnd
                                                       + KGenericXml::kEntry + KXmlText::kClose);
    });

    return entriesWritten
        && KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpenEnd
                                                   + KGenericXml::kValueTable + KXmlText::kClose);
}

void KGenericValueTable::KcopyTo (KGenericValueTable* destination) const
{
    if (destination == nullptr || destination == this)
        return;

    destination->tableID = tableID;
    destination->decimals = decimals;
    destination->deviceIndex = deviceIndex;
    destination->deviceTextIndex = deviceTextIndex;
    destination->controlIndex = controlIndex;
    // Belongs with decimals, which tells KlookupDisplayValue the scale to start from; the two must
    // be copied together.
    destination->displayIndexes = displayIndexes;
}

bool KGenericValueTable::KlookupValue (int deviceValue, int& controlValue) const
{
    const auto* found = deviceIndex.Kfind (deviceValue);
    // On a miss the output argument keeps the caller's value, as in the other lookups here.
    if (found == nullptr)
        return false;
    controlValue = *found;
    return true;
}

bool KGenericValueTable::KlookupDSPValue (int controlValue, int& deviceValue) const
{
    // Several device values may share a control value; the first one read answers. With entries 1
    // to 7 and 2 to 7, control value 7 gives 1.
    const auto* found = controlIndex.Kfind (controlValue);
    if (found == nullptr)
        return false;
    deviceValue = *found;
    return true;
}

bool KGenericValueTable::KlookupDisplayValue (double number, int& controlValue) const
{
    // The finest scale first, so that a number with more places than an entry still finds
    // that entry at a coarser one.
    for (int k = juce::jmin (decimals, kMaxDecimals); k >= 0; --k)
    {
        // With two decimals and an entry 12.5 (keys 1250, 125, 12), the number 12.75 misses with
        // 1275 and 127 and hits with 12.
        if (const auto* found = displayIndexes[(size_t) k].Kfind (kdisplayKey (number, k)))
        {
            controlValue = *found;
            return true;
        }
    }
    return false;
}

bool KGenericValueTable::KgetDisplayText (int deviceValue, juce::String& text) const
{
    const auto* found = deviceTextIndex.Kfind (deviceValue);
    if (found == nullptr)
        return false;
    text = *found;
    return true;
}

bool KGenericValueTable::KgetUIDisplayText (int controlValue, juce::String& text) const
{
    int deviceValue = 0;
    // Goes by way of the device value, so a control value shared by several entries shows the text
    // of the first of them.
    return KlookupDSPValue (controlValue, deviceValue) && KgetDisplayText (deviceValue, text);
}

int KGenericValueTable::kdisplayKey (double displayNumber, int scale)
{
    // The reader and the lookup make keys the same way, so truncation errors meet.
    return KUtility::KtruncateToInt32 (displayNumber * valueTableScales[scale]);
}
