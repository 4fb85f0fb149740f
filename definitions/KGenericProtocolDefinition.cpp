/*
 * Loads, saves and copies a protocol as three stacked parts: the manufacturer layer, the custom
 * flag and the protocol description, to which the message lookups are passed on. Loading a custom
 * protocol also raises a mark shared by the whole process, so that an ID taken above the mark
 * differs from those of the custom protocols loaded so far.
 */
#include "definitions/KGenericProtocolDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"
#include "thirdparty/KGenericMessageDescription.h"

#include <atomic>

namespace
{
    std::atomic<int> genericProtocolCustomIDHighWater { KGenericProtocolDefinition::kInitialCustomIDHighWater };
}

KGenericProtocolDefinition::KGenericProtocolDefinition() = default;
KGenericProtocolDefinition::~KGenericProtocolDefinition() = default;

int KGenericProtocolDefinition::KloadXML (const juce::XmlElement* element)
{
    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    custom = KDefinitionXml::KgetFlagAttribute (*element, KDefinitionXmlNames::kAttributeCustom);
    // This has to follow the base load, since KgetID must already give the loaded ID. A protocol
    // without the flag leaves the mark alone.
    if (custom)
        KraiseCustomIDHighWater (KgetID());

    description.KloadXML (*element);
    return result;
}

bool KGenericProtocolDefinition::KsaveXMLAttribute (juce::OutputStream& stream) const
{
    // The chain fixes the output order and stops at the first failed write, so a failure can leave
    // an unfinished element in the stream. The flag goes before the description because the start
    // tag is still open for attributes until the description writes its children.
    return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                   + KDefinitionXmlNames::kTagDefinition)
        && Base::KsaveXMLAttribute (stream)
        && (! custom || KDefinitionXml::KwriteAttribute (stream, KDefinitionXmlNames::kAttributeCustom, KDefinitionXmlNames::kFlagTrue))
        && description.KwriteXML (stream)
        && KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpenEnd
                                                   + KDefinitionXmlNames::kTagDefinition + KXmlText::kClose);
}

void KGenericProtocolDefinition::KcopyDefinition (KObjectDefinition* target) const
{
    Base::KcopyDefinition (target);

    // A target of another class gets the base's part only.
    auto* other = dynamic_cast<KGenericProtocolDefinition*> (target);
    if (other == nullptr || other == this)
        return;

    other->custom = custom;
    description.KcopyTo (&other->description);
}

void KGenericProtocolDefinition::KgetMessageLists (juce::Array<int>& messageIDs, juce::StringArray& messageNames) const
{
    description.KgetMessageList (messageIDs, messageNames);
}

const KGenericValueTable* KGenericProtocolDefinition::KfindParameterMapping (int writeMessageID, int writeReplyID,
                                                                             int readMessageID, int readReplyID) const
{
    // Both requests are tried before both replies, which is not the parameter order: for the
    // arguments 10, 11, 0, 13 the messages looked at are 10, 11 and 13.
    for (const int messageID : { writeMessageID, readMessageID, writeReplyID, readReplyID })
    {
        if (messageID == 0)
            continue;

        const auto* message = description.KgetMessage (messageID);
        // A negative table number counts as none, while 0 is still looked up.
        if (message == nullptr || message->KgetLookupTable() < 0)
            continue;

        // A number without a table does not end the search; the next message gets its turn.
        if (const auto* table = description.KgetValueTable (message->KgetLookupTable()))
            return table;
    }

    return nullptr;
}

const KGenericMessageDescription* KGenericProtocolDefinition::KgetMessage (int messageID) const
{
    return description.KgetMessage (messageID);
}

void KGenericProtocolDefinition::KfillParameterID (KDSPGenericParameterID* id) const
{
    description.KfillParameterID (id);
}

int KGenericProtocolDefinition::KgetCustomIDHighWater() noexcept
{
    return genericProtocolCustomIDHighWater.load();
}

int KGenericProtocolDefinition::KraiseCustomIDHighWater (int id) noexcept
{
    int mark = genericProtocolCustomIDHighWater.load();
    // A failed exchange puts the current value into mark, so the loop ends when the ID is stored
    // or when another thread has raised the mark at least as far. From 2500000, ID 2500007 moves
    // the mark to 2500007, and a later 2500003 changes nothing.
    while (id > mark && ! genericProtocolCustomIDHighWater.compare_exchange_weak (mark, id))
    {
    }
    return genericProtocolCustomIDHighWater.load();
}

void KGenericProtocolDefinition::KresetCustomIDHighWaterForTests() noexcept
{
    genericProtocolCustomIDHighWater.store (kInitialCustomIDHighWater);
}
