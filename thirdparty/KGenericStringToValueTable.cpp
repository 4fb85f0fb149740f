/*
 * Pairs texts with integers through two maps that are filled together: text hash to value, and
 * value to text. KloadXML adds an entry to both or to neither, which keeps the pairing one to one.
 * Each lookup searches one map and answers with an empty text or 0 on a miss. Saving walks the
 * value side, since the other side holds hashes and no texts.
 */
#include "thirdparty/KGenericStringToValueTable.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"
#include "thirdparty/KGenericXmlNames.h"

// The maps are not emptied first: a second load would replace the ID but add its entries to those
// already held.
bool KGenericStringToValueTable::KloadXML (const juce::XmlElement& element)
{
    tableID = KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kTableID, -1);

    for (const auto* child : element.getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (child, KGenericXml::kEntry))
            continue;

        const auto text = KDefinitionXml::KgetTextAttribute (*child, KGenericXml::kEntryText);
        const int value = KDefinitionXml::KgetClampedIntegerAttribute (*child, KGenericXml::kEntryValue, 0);
        if (text.isEmpty())
            continue;

        // Both sides stay one to one, so a clash on either side drops the whole entry.
        const int hash = text.hashCode();
        // Both sides are checked before either is changed, and the first entry read wins. After
        // "On" = 1, the entry "On" = 2 clashes by text and "Off" = 1 clashes by value, so both are
        // dropped.
        if (textIndex.Kcontains (hash) || valueIndex.Kcontains (value))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGenericStringToValueTable::KloadXML: Duplicate table entry:" + text + " : " + juce::String (value));
            continue;
        }

        textIndex.Kadd (hash, value);
        valueIndex.Kadd (value, text);
    }
    return true;
}

bool KGenericStringToValueTable::KsaveXML (juce::OutputStream& stream) const
{
    if (! KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                  + KGenericXml::kStringTable)
        || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kTableID, juce::String (tableID))
        || ! KUtility::KwriteStringToStream (stream, KXmlText::kClose))
        return false;

    // The visitor reports each entry's write result, and the end tag is written only if the walk
    // as a whole succeeded.
    const bool entriesWritten = valueIndex.KvisitInOrder ([&stream] (int value, const juce::String& text)
    {
        return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                       + KGenericXml::kEntry)
            && KDefinitionXml::KwriteAttribute (stream, KGenericXml::kEntryText, text)
            && KDefinitionXml::KwriteAttribute (stream, KGenericXml::kEntryValue, juce::String (value))
            && KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kClose) + KXmlText::kOpenEnd
                                                       + KGenericXml::kEntry + KXmlText::kClose);
    });

    return entriesWritten
        && KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpenEnd
                                                   + KGenericXml::kStringTable + KXmlText::kClose);
}

void KGenericStringToValueTable::KcopyTo (KGenericStringToValueTable* destination) const
{
    // Copying onto itself would change nothing, so it is passed over along with null.
    if (destination == nullptr || destination == this)
        return;

    destination->tableID = tableID;
    destination->textIndex = textIndex;
    destination->valueIndex = valueIndex;
}

juce::String KGenericStringToValueTable::KgetStringForValue (int value) const
{
    const auto* text = valueIndex.Kfind (value);
    return text != nullptr ? *text : juce::String();
}

int KGenericStringToValueTable::KgetValueForString (const juce::String& text) const
{
    // Loading skips empty texts, so there can be no entry to find.
    if (text.isEmpty())
        return 0;
    const auto* value = textIndex.Kfind (text.hashCode());
    // 0 may also be a stored value, so the result alone does not tell a caller whether the text is
    // in the table.
    return value != nullptr ? *value : 0;
}
