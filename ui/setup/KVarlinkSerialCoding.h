#pragma once

#include <juce_core/juce_core.h>

/** The adapter's serial settings as the item ids of the serial screen's boxes, and back. Pure
    functions, no window: item id 0 is a box without selection, which the adapter's value has
    when no entry stands for it.

    The parameter byte is the line-control byte of 16550-compatible UARTs: bits 0-1 the data
    size (5 to 8 bits), bit 2 the second stop bit, bits 3-5 the parity. */
namespace KVarlinkSerialCoding
{
    /** Operating modes the adapter offers. */
    constexpr juce::uint8 kSerialToNetworkMode = 1;
    constexpr juce::uint8 kNetworkToSerialMode = 3;

    /** Item ids of the operating mode box in their listed order (mode = id - 1). */
    constexpr int kModeItemIDs[] = { 4, 2 };

    /** The baud rates of the baud box (item id = rate + 1). */
    constexpr juce::uint32 kBaudRates[] = { 600, 1200, 2400, 9600, 14400, 19200, 38400, 56000, 57600, 115200 };

    /** Entries of the three line boxes: item ids with their texts. */
    struct KEntry
    {
        int itemID;
        const char* text;
    };
    constexpr KEntry kDataSizeEntries[] = { { 1, "5 bits" }, { 2, "6 bits" }, { 3, "7 bits" }, { 4, "8 bits" } };
    constexpr KEntry kStopBitsEntries[] = { { 1, "1 stop bit" }, { 5, "2 stop bits" } };
    constexpr KEntry kParityEntries[] = { { 1, "None" }, { 9, "Odd" }, { 25, "Even" }, { 41, "Mark" }, { 57, "Clear" } };

    /** The item ids of the three line boxes. */
    struct KLineIDs
    {
        int dataSize = 0;
        int stopBits = 0;
        int parity = 0;

        bool operator== (const KLineIDs& other) const noexcept
        {
            return dataSize == other.dataSize && stopBits == other.stopBits && parity == other.parity;
        }
    };

    /** The mode box's id for a mode; 0 when the mode has no entry. */
    int KmodeItemID (juce::uint8 mode);

    /** The mode of a selected id; the current mode when the box has no selection. */
    juce::uint8 KmodeOfItemID (int itemID, juce::uint8 current);

    /** The baud box's id for a rate; 0 when the rate has no entry. */
    int KbaudRateItemID (juce::uint32 baudRate);

    /** The rate of a selected id; the current rate when the box has no selection. */
    juce::uint32 KbaudRateOfItemID (int itemID, juce::uint32 current);

    /** The three ids the byte selects; 0 for a field whose value has no entry (a parity code
        of 2, 4 or 6). */
    KLineIDs KlineIDsOfParameter (juce::uint8 parameter);

    /** The byte of three selected ids; a box without selection keeps its field of the current
        byte, and the bits no box covers (6 and 7) are kept as well. */
    juce::uint8 KparameterOfLineIDs (const KLineIDs& ids, juce::uint8 current);
}
