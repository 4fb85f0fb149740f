/*
 * Reads, writes and copies the four numbers of an outgoing message reference, with -1 standing for
 * an absent number in both directions, so a saved element loads back with the same numbers.
 */
#include "thirdparty/KGenericOutMessage.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"
#include "thirdparty/KGenericXmlNames.h"

bool KGenericOutMessage::KloadXML (const juce::XmlElement& element)
{
    messageID = KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kMessageID, -1);
    periodicTime = KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kPeriodicTime, -1);
    startOffset = KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kStartOffset, -1);
    sendGap = KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kSendGap, -1);
    return true;
}

bool KGenericOutMessage::KsaveXML (juce::OutputStream& stream) const
{
    const std::pair<const char*, int> numbers[] = {
        { KGenericXml::kMessageID, messageID },
        { KGenericXml::kPeriodicTime, periodicTime },
        { KGenericXml::kSendGap, sendGap },
        { KGenericXml::kStartOffset, startOffset },
    };

    if (! KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                  + KGenericXml::kOutMessage))
        return false;
    // Leaving out -1 loses nothing, because KloadXML falls back to -1 for a missing attribute. A 0
    // is written, since it differs from absent.
    for (const auto& [name, value] : numbers)
        if (value != -1 && ! KDefinitionXml::KwriteAttribute (stream, name, juce::String (value)))
            return false;
    return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kClose) + KXmlText::kOpenEnd
                                                   + KGenericXml::kOutMessage + KXmlText::kClose);
}

// The message pointer is left out because it points into the message map of the other reference's
// owner; the new owner has to resolve it by messageID in its own map.
void KGenericOutMessage::KcopyNumbersFrom (const KGenericOutMessage& other) noexcept
{
    messageID = other.messageID;
    periodicTime = other.periodicTime;
    startOffset = other.startOffset;
    sendGap = other.sendGap;
}
