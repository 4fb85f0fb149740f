#pragma once

#include "thirdparty/KGenericIDMap.h"

#include <juce_core/juce_core.h>

#include <array>

/** A value lookup table of a generic protocol (element VALUE_TABLE): entries that pair the
    number a device uses (DSP) with the number a control uses (UI) and a display text (DS),
    at a number of decimal places for the display numbers (NUM_DECIMAL).

    The entries exist only in indexes, each answering one conversion with one lookup; where
    two entries share a key the first read wins. Filled once by KloadXML, read afterwards from
    any thread; owned by its protocol description, referred to by parameter identifiers. */
class KGenericValueTable
{
public:
    /** Display-number indexes exist for 0 to this many decimal places. */
    static constexpr int kMaxDecimals = 4;

    KGenericValueTable() = default;

    /** Fills the table from a VALUE_TABLE element: TABLE_ID (-1 when absent), NUM_DECIMAL (0
        when absent, above 4 taken as 4) and the ENTRY children; a DSP already present is
        logged at level 1 and its later entry counts only where its UI or display number is
        new. Always true. */
    bool KloadXML (const juce::XmlElement& element);

    /** Writes the VALUE_TABLE element with one ENTRY per device value, in index order. False at
        the first failed write. */
    bool KsaveXML (juce::OutputStream& stream) const;

    /** Makes the destination an exact copy (ID, decimals, every index); nothing for null. */
    void KcopyTo (KGenericValueTable* destination) const;

    /** The UI value of the device value's entry; false, with the output untouched, when there
        is none. */
    bool KlookupValue (int deviceValue, int& controlValue) const;

    /** The device value of the first entry read with the UI value; false when there is none. */
    bool KlookupDSPValue (int controlValue, int& deviceValue) const;

    /** The UI value of the entry whose display number equals the number at the table's
        precision: tried at 10^4 down to 10^0 of the decimals the table has, the number and
        the display numbers both multiplied and truncated; the first hit wins. False when none
        hits, and always for negative decimals. */
    bool KlookupDisplayValue (double number, int& controlValue) const;

    /** The display text of the device value's entry; false when there is none. */
    bool KgetDisplayText (int deviceValue, juce::String& text) const;

    /** The display text of the entry of the device value that the UI value maps to; false when
        either lookup fails. */
    bool KgetUIDisplayText (int controlValue, juce::String& text) const;

    int KgetTableID() const noexcept { return tableID; }
    /** Stores the table ID where it is given a place; nothing for null. */
    void KgetTableID (int* place) const noexcept
    {
        if (place != nullptr)
            *place = tableID;
    }
    int KgetDecimals() const noexcept { return decimals; }

private:
    static int kdisplayKey (double displayNumber, int scale);

    int tableID = -1;
    int decimals = 0;
    KGenericIDMap<int> deviceIndex;               // DSP -> UI
    KGenericIDMap<juce::String> deviceTextIndex;  // DSP -> DS, the same keys as deviceIndex
    KGenericIDMap<int> controlIndex;              // UI -> DSP
    std::array<KGenericIDMap<int>, kMaxDecimals + 1> displayIndexes; // display key at 10^k -> UI

    JUCE_LEAK_DETECTOR (KGenericValueTable)
};
