/*
 * Translates the adapter's mode, baud rate and line parameter byte into combo box item ids and
 * back by searching the entry tables. An id is the value plus one, because juce::ComboBox keeps 0
 * for no selection. A value outside the tables becomes id 0, and the way back answers id 0 with
 * the caller's current value, so a setting the boxes cannot show survives the round trip.
 */
#include "ui/setup/KVarlinkSerialCoding.h"

namespace KVarlinkSerialCoding
{
    namespace
    {
        constexpr juce::uint8 kDataSizeBits = 0x03;
        constexpr juce::uint8 kStopBitsBits = 0x04;
        constexpr juce::uint8 kParityBits = 0x38;

        template <size_t N>
        bool isEntry (const KEntry (&entries)[N], int itemID)
        {
            for (const auto& entry : entries)
                if (entry.itemID == itemID)
                    return true;
            return false;
        }

        /** The field's id (field bits + 1) when it is an entry, else 0. */
        template <size_t N>
        int idOfField (const KEntry (&entries)[N], juce::uint8 parameter, juce::uint8 bits)
        {
            // Parameter 0x1B gives ids 4, 1 and 25 (8 bits, 1 stop bit, Even); 0x10 gives parity
            // id 17, which is not listed and becomes 0.
            const int id = (parameter & bits) + 1;
            return isEntry (entries, id) ? id : 0;
        }

        /** The field bits of a selected id, or of the current byte without selection. */
        template <size_t N>
        juce::uint8 fieldOfID (const KEntry (&entries)[N], int itemID, juce::uint8 current, juce::uint8 bits)
        {
            // An unlisted id must not reach the subtraction: id 0 would become -1, and masking
            // that sets every bit of the field.
            if (! isEntry (entries, itemID))
                return (juce::uint8) (current & bits);
            return (juce::uint8) ((itemID - 1) & bits);
        }
    }

    int KmodeItemID (juce::uint8 mode)
    {
        for (const auto id : kModeItemIDs)
            if (id == mode + 1)
                return id;
        return 0;
    }

    juce::uint8 KmodeOfItemID (int itemID, juce::uint8 current)
    {
        for (const auto id : kModeItemIDs)
            if (id == itemID)
                return (juce::uint8) (id - 1);
        return current;
    }

    int KbaudRateItemID (juce::uint32 baudRate)
    {
        for (const auto rate : kBaudRates)
            if (rate == baudRate)
                return (int) rate + 1;
        return 0;
    }

    juce::uint32 KbaudRateOfItemID (int itemID, juce::uint32 current)
    {
        for (const auto rate : kBaudRates)
            if ((int) rate + 1 == itemID)
                return rate;
        return current;
    }

    KLineIDs KlineIDsOfParameter (juce::uint8 parameter)
    {
        return { idOfField (kDataSizeEntries, parameter, kDataSizeBits), idOfField (kStopBitsEntries, parameter, kStopBitsBits),
                 idOfField (kParityEntries, parameter, kParityBits) };
    }

    juce::uint8 KparameterOfLineIDs (const KLineIDs& ids, juce::uint8 current)
    {
        // With current 0xD3 and ids 1, 5 and 0, the kept bits 0xC0 join size 0x00, stop 0x04 and
        // the old parity 0x10 to give 0xD4.
        const auto kept = (juce::uint8) (current & ~(kDataSizeBits | kStopBitsBits | kParityBits));
        return (juce::uint8) (kept | fieldOfID (kDataSizeEntries, ids.dataSize, current, kDataSizeBits)
                              | fieldOfID (kStopBitsEntries, ids.stopBits, current, kStopBitsBits)
                              | fieldOfID (kParityEntries, ids.parity, current, kParityBits));
    }
}
