#pragma once

#include "thirdparty/KGenericIDMap.h"

#include <juce_core/juce_core.h>

#include <memory>

/** A string lookup table of a generic protocol (element STRING_TO_INT_TABLE): texts that
    travel on the wire paired one to one with integer values. The text side is keyed by the
    text's 32-bit hash (h = 31 h + c over its code points, case counts), so two texts of the
    same hash are one key.

    Filled once by KloadXML, read afterwards from any thread; owned by its protocol
    description, referred to by message fields. */
class KGenericStringToValueTable
{
public:
    KGenericStringToValueTable() = default;

    /** Fills the table from a STRING_TO_INT_TABLE element: TABLE_ID (-1 when absent) and the
        ENTRY children with DSP_STR and DSP_INT. An entry without text is passed over; one whose
        text or value is present already is logged at level 1 and passed over. Always true. */
    bool KloadXML (const juce::XmlElement& element);

    /** Writes the STRING_TO_INT_TABLE element, one ENTRY per value in index order. False at the
        first failed write. */
    bool KsaveXML (juce::OutputStream& stream) const;

    /** Makes the destination an exact copy (ID and entries); nothing for null. */
    void KcopyTo (KGenericStringToValueTable* destination) const;

    /** The text of the value, or the empty text. */
    juce::String KgetStringForValue (int value) const;

    /** The value of the text's hash; 0 for an empty text or an unknown hash. */
    int KgetValueForString (const juce::String& text) const;

    int KgetTableID() const noexcept { return tableID; }

private:
    int tableID = -1;
    KGenericIDMap<int> textIndex;            // hash of the text -> value
    KGenericIDMap<juce::String> valueIndex;  // value -> text

    JUCE_LEAK_DETECTOR (KGenericStringToValueTable)
};

/** The string tables of one protocol description by TABLE_ID, which fields resolve their
    STRING_LOOKUP_TABLE against. */
using KGenericStringTableMap = KGenericIDMap<std::unique_ptr<KGenericStringToValueTable>>;
