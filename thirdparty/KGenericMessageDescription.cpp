/*
 * Holds the definition of one message as read from XML and can write it back, copy it, and hand
 * out its parts by index. The message owns its fields and process proxies; the proxy field list
 * only points at fields, so it must be rebuilt whenever the fields change and emptied before they
 * go. Loading and copying both end with that rebuild. String lookup tables are attached in a
 * separate step, by passing a table map on to each field.
 */
#include "thirdparty/KGenericMessageDescription.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"
#include "thirdparty/KGenericFieldDescription.h"
#include "thirdparty/KGenericProcessProxy.h"
#include "thirdparty/KGenericXmlNames.h"

KGenericMessageDescription::KGenericMessageDescription() = default;

KGenericMessageDescription::~KGenericMessageDescription()
{
    KclearFields();
}

int KGenericMessageDescription::KloadXML (const juce::XmlElement& element)
{
    // Nothing is cleared here, so loading into an object that already has fields adds to them. The
    // ID is returned as well as stored.
    messageID = KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kID, 0);
    name = KDefinitionXml::KgetTextAttribute (element, KGenericXml::kName);
    description = KDefinitionXml::KgetTextAttribute (element, KGenericXml::kDescription);
    // The default -1 stands for no lookup table, and KsaveXML leaves the attribute out for
    // negative numbers.
    lookupTable = KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kLookupTable, -1);
    direction = KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kDirection, 0);

    for (const auto* child : element.getChildIterator())
        if (KDefinitionXml::KhasTagName (child, KGenericXml::kField))
            KaddField()->KloadXML (*child);

    // A proxy's index is its place among all children, whatever its ID says.
    int position = 0;
    for (const auto* child : element.getChildIterator())
    {
        if (KDefinitionXml::KhasTagName (child, KGenericXml::kProcessProxy))
        {
            auto* proxy = KaddProcessProxy();
            proxy->KloadXML (*child);
            // The position counts fields and other children too: after two fields the first proxy
            // gets index 2. The index has 8 bits, so position 256 starts again at 0.
            proxy->KsetIndex ((juce::uint8) (position & 0xff));
        }
        ++position;
    }

    // Runs after all fields are loaded, because only then does each one know whether it is a proxy
    // field.
    KupdateProxyFieldList();
    return messageID;
}

bool KGenericMessageDescription::KsaveXML (juce::OutputStream& stream) const
{
    // Writing stops at the first failure, so false can leave an incomplete element in the stream.
    if (! KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                  + KGenericXml::kMessage)
        || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kID, juce::String (messageID))
        || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kName, name)
        || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kDescription, description))
        return false;
    if (lookupTable >= 0 && ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kLookupTable, juce::String (lookupTable)))
        return false;
    if (! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kDirection, juce::String (direction))
        || ! KUtility::KwriteStringToStream (stream, KXmlText::kClose))
        return false;

    for (const auto& field : fields)
        if (! field->KsaveXML (stream))
            return false;
    for (const auto& proxy : processProxies)
        if (! proxy->KsaveXML (stream))
            return false;

    return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpenEnd
                                                   + KGenericXml::kMessage + KXmlText::kClose);
}

void KGenericMessageDescription::KcopyTo (KGenericMessageDescription* destination) const
{
    // Copying onto itself must stop here, since the next step would clear the very fields to be
    // copied.
    if (destination == nullptr || destination == this)
        return;

    destination->KclearFields();
    destination->messageID = messageID;
    destination->name = name;
    destination->description = description;
    destination->lookupTable = lookupTable;
    destination->direction = direction;

    for (const auto& field : fields)
        field->KcopyTo (destination->KaddField());
    for (const auto& proxy : processProxies)
        destination->processProxies.push_back (std::make_unique<KGenericProcessProxy> (*proxy));

    // The copy's proxy fields must be its own, not this message's.
    destination->KupdateProxyFieldList();
}

void KGenericMessageDescription::KclearFields()
{
    // The proxy list goes first because it holds plain pointers to the fields destroyed below.
    proxyFields.clear();
    processProxies.clear();
    fields.clear();
}

void KGenericMessageDescription::KupdateProxyFieldList()
{
    proxyFields.clear();
    for (const auto& field : fields)
        if (field->KisProxy())
            proxyFields.push_back (field.get());
}

KGenericFieldDescription* KGenericMessageDescription::KaddField()
{
    // The vector holds pointers, so the returned field keeps its address when more fields are
    // added. It stays owned by the message and is gone after KclearFields.
    fields.push_back (std::make_unique<KGenericFieldDescription>());
    return fields.back().get();
}

KGenericProcessProxy* KGenericMessageDescription::KaddProcessProxy()
{
    processProxies.push_back (std::make_unique<KGenericProcessProxy>());
    return processProxies.back().get();
}

const KGenericFieldDescription* KGenericMessageDescription::KaddProxyField (const KGenericFieldDescription* field)
{
    // Takes no ownership, so the field must outlive its place in the list. The next
    // KupdateProxyFieldList drops it unless it is one of this message's own proxy fields.
    proxyFields.push_back (field);
    return field;
}

void KGenericMessageDescription::KresolveStringLookupTables (const KGenericStringTableMap& stringTables)
{
    for (const auto& field : fields)
        field->KresolveStringLookupTable (stringTables);
}

const KGenericFieldDescription* KGenericMessageDescription::KgetField (int index) const noexcept
{
    // An index out of range gives null rather than failing, so callers such as the loops in
    // KGenericMessage test the result.
    return index >= 0 && index < KgetFieldCount() ? fields[(size_t) index].get() : nullptr;
}

const KGenericProcessProxy* KGenericMessageDescription::KgetProcessProxy (int index) const noexcept
{
    return index >= 0 && index < KgetProcessProxyCount() ? processProxies[(size_t) index].get() : nullptr;
}
