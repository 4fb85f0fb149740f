#pragma once

#include "thirdparty/KGenericStringToValueTable.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class KGenericFieldDescription;
class KGenericProcessProxy;

/** One message of a generic protocol (element MSG): its number, name and text, its
    direction, the value table of the parameter it serves, its ordered fields and the
    processing proxies that turn a received message into parameter values.

    Owned by its protocol description, which keys it by message ID; read once, then only
    read (from any thread). */
class KGenericMessageDescription
{
public:
    KGenericMessageDescription();
    ~KGenericMessageDescription();

    /** Fills the message from a MSG element: ID (0 when absent), NAME, DESC, LOOKUP_TABLE (-1),
        IN_OUT (0), then every FIELD child in document order, then every PROCESS_PROXY child,
        each proxy indexed by its position among all children. Returns the message ID; the
        protocol reader decides whether to keep the message. */
    int KloadXML (const juce::XmlElement& element);

    /** Writes the MSG element with its fields and processing proxies; false at the first
        failed write. */
    bool KsaveXML (juce::OutputStream& stream) const;

    /** Makes the destination a copy: attributes, fields and processing proxies; its proxy
        fields are its own fields and its string tables are left for its description to
        resolve. Nothing for null. */
    void KcopyTo (KGenericMessageDescription* destination) const;

    /** Deletes every field and processing proxy; ID, texts, lookup table and direction stay. */
    void KclearFields();

    /** Rebuilds the proxy-field list from the fields whose proxy flag is set, in field order. */
    void KupdateProxyFieldList();

    /** Appends a new field with the defaults and returns it (owned by the message). */
    KGenericFieldDescription* KaddField();

    /** Appends a new processing proxy and returns it (owned by the message). */
    KGenericProcessProxy* KaddProcessProxy();

    /** Appends one of this message's fields to the proxy-field list and returns it. */
    const KGenericFieldDescription* KaddProxyField (const KGenericFieldDescription* field);

    /** Points every field's string table at the table of its STRING_LOOKUP_TABLE in the map. */
    void KresolveStringLookupTables (const KGenericStringTableMap& stringTables);

    int KgetMessageID() const noexcept { return messageID; }
    const juce::String& KgetName() const noexcept { return name; }
    const juce::String& KgetDescription() const noexcept { return description; }
    int KgetLookupTable() const noexcept { return lookupTable; }
    int KgetDirection() const noexcept { return direction; }
    int KgetFieldCount() const noexcept { return (int) fields.size(); }
    /** Null for an index out of range. */
    const KGenericFieldDescription* KgetField (int index) const noexcept;
    int KgetProcessProxyCount() const noexcept { return (int) processProxies.size(); }
    const KGenericProcessProxy* KgetProcessProxy (int index) const noexcept;
    const std::vector<const KGenericFieldDescription*>& KgetProxyFields() const noexcept { return proxyFields; }

private:
    std::vector<std::unique_ptr<KGenericFieldDescription>> fields;
    std::vector<std::unique_ptr<KGenericProcessProxy>> processProxies;
    std::vector<const KGenericFieldDescription*> proxyFields; // into fields
    int messageID = 0;
    juce::String name;
    juce::String description;
    int lookupTable = -1;
    int direction = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericMessageDescription)
};
