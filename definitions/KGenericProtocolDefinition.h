#pragma once

#include "definitions/KManufacturerDefinition.h"
#include "dsp/KGenericProtocolDescription.h"

class KDSPGenericParameterID;
class KGenericMessageDescription;
class KGenericValueTable;

/** A protocol of other makers' devices: the manufacturer record around a generic protocol
    description (transport, framing, messages, tables, parameter lists), and whether the user
    made it (CUSTOM), in which case it belongs in the user's protocol file.

    Compiled-in protocols have IDs 2000000 to 2000038; those the user makes get IDs above the
    process-wide custom-protocol mark, which starts at 2500000 and only grows: it follows the
    custom protocols that load and those the protocol editor stores.

    Owned by its library; changed on the message thread, read from any thread afterwards. */
class KGenericProtocolDefinition : public KManufacturerDefinition
{
public:
    /** The custom-protocol mark before any custom protocol was seen. */
    static constexpr int kInitialCustomIDHighWater = 2500000;

    KGenericProtocolDefinition();
    ~KGenericProtocolDefinition() override;

    /** The manufacturer layer; when it succeeds, CUSTOM, then the description (which reports
        its own problems without failing the definition). A custom protocol raises the
        custom-protocol mark to its ID. Returns the base's result. */
    int KloadXML (const juce::XmlElement* element) override;

    /** The whole DEFINITION element: "\n<DEFINITION", the manufacturer attributes, CUSTOM
        (when set), the description's attributes and children, "\n</DEFINITION>". False at the
        first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) const override;

    /** The manufacturer layer; into a generic protocol target also CUSTOM and the whole
        description. */
    void KcopyDefinition (KObjectDefinition* target) const override;

    bool KisCustom() const noexcept { return custom; }
    void KsetCustom (bool isCustom) noexcept { custom = isCustom; }

    const KGenericProtocolDescription& KgetProtocolDescription() const noexcept { return description; }
    KGenericProtocolDescription& KgetProtocolDescription() noexcept { return description; }

    /** Empties both lists, then appends every message's ID and name in message-map order. */
    void KgetMessageLists (juce::Array<int>& messageIDs, juce::StringArray& messageNames) const;

    /** The value table that a generic parameter's messages name: the write message, the read
        message, the write reply and the read reply are tried in that order (zero IDs are
        passed over); the first held message whose LOOKUP_TABLE names a table of this protocol
        gives it. Null when none does. */
    const KGenericValueTable* KfindParameterMapping (int writeMessageID, int writeReplyID,
                                                     int readMessageID, int readReplyID) const;

    /** The message of that ID, or null. */
    const KGenericMessageDescription* KgetMessage (int messageID) const;

    /** Fills a generic parameter identifier from the protocol's key and device parameter
        defaults; nothing for null. */
    void KfillParameterID (KDSPGenericParameterID* id) const;

    /** The custom-protocol mark (any thread). */
    static int KgetCustomIDHighWater() noexcept;

    /** Raises the mark to the ID when the ID is higher; returns the mark. New custom
        protocols take the mark plus one. */
    static int KraiseCustomIDHighWater (int id) noexcept;

    /** Puts the mark back to its initial value. Only for tests, which must leave the
        process as they found it. */
    static void KresetCustomIDHighWaterForTests() noexcept;

private:
    using Base = KManufacturerDefinition;

    KGenericProtocolDescription description;
    bool custom = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericProtocolDefinition)
};
