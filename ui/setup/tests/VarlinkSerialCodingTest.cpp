#include "ui/setup/KVarlinkSerialCoding.h"

#include <gtest/gtest.h>

// The serial screen's box ids and the adapter's values, both ways, including the values that
// have no entry and the boxes without a selection.

using namespace KVarlinkSerialCoding;

TEST (VarlinkSerialCoding, LineControlByteAndBoxIDsMatchBothWays)
{
    struct Case { const char* what; juce::uint8 byte; KLineIDs ids; };
    const Case cases[] = {
        { "8N1", 3, { 4, 1, 1 } },
        { "7E2", 30, { 3, 5, 25 } },
        { "5N1", 0, { 1, 1, 1 } },
        { "6O1", 9, { 2, 1, 9 } },
        { "8M2", 47, { 4, 5, 41 } },
        { "8 Clear 1", 3 + 56, { 4, 1, 57 } },
        { "5 Clear 2", 4 + 56, { 1, 5, 57 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.ids, KlineIDsOfParameter (c.byte));
        // Whatever the adapter held before, three selections give the byte.
        for (const juce::uint8 current : { 0x00, 0x3F, 0x2B })
            EXPECT_EQ (c.byte, KparameterOfLineIDs (c.ids, current));
    }
}

TEST (VarlinkSerialCoding, AFieldWithoutEntryShowsNoSelectionAndKeepsTheAdaptersBits)
{
    struct Case { const char* what; juce::uint8 byte; KLineIDs ids; };
    // Parity codes 2, 4 and 6 (bits 3-5) have no entry; the other fields still show.
    const Case cases[] = {
        { "parity code 2", 3 + 16, { 4, 1, 0 } },
        { "parity code 4", 32, { 1, 1, 0 } },
        { "parity code 6, 2 stop bits", 2 + 4 + 48, { 3, 5, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.ids, KlineIDsOfParameter (c.byte));
        EXPECT_EQ (c.byte, KparameterOfLineIDs (c.ids, c.byte)) << "Apply without a change keeps the adapter's byte";
    }

    // A changed data size on a byte with an unknown parity changes only its own bits.
    EXPECT_EQ (0 + 16, KparameterOfLineIDs ({ 1, 1, 0 }, 3 + 16));
    // No box selected at all: the current byte, bits 6 and 7 included.
    EXPECT_EQ (0xC7, KparameterOfLineIDs ({}, 0xC7));
    EXPECT_EQ (0xC0 | 30, KparameterOfLineIDs ({ 3, 5, 25 }, 0xC0)) << "bits no box covers stay";
    // An id that is no entry counts as no selection, never as id - 1.
    EXPECT_EQ (3, KparameterOfLineIDs ({ 7, 3, 17 }, 3));
}

TEST (VarlinkSerialCoding, BaudRatesAndModesMapToTheirItemIDs)
{
    struct Baud { juce::uint32 rate; int id; };
    const Baud rates[] = {
        { 600, 601 }, { 1200, 1201 }, { 2400, 2401 }, { 9600, 9601 }, { 14400, 14401 },
        { 19200, 19201 }, { 38400, 38401 }, { 56000, 56001 }, { 57600, 57601 }, { 115200, 115201 },
        { 4800, 0 }, { 0, 0 }, { 230400, 0 }, { 115199, 0 },
    };
    for (const auto& b : rates)
    {
        SCOPED_TRACE (b.rate);
        EXPECT_EQ (b.id, KbaudRateItemID (b.rate));
        EXPECT_EQ (b.id != 0 ? b.rate : 7777u, KbaudRateOfItemID (b.id != 0 ? b.id : (int) b.rate + 1, 7777));
    }
    EXPECT_EQ (4800u, KbaudRateOfItemID (0, 4800)) << "no selection keeps the adapter's rate";

    struct Mode { juce::uint8 mode; int id; };
    const Mode modes[] = { { 1, 2 }, { 3, 4 }, { 0, 0 }, { 2, 0 }, { 255, 0 } };
    for (const auto& m : modes)
    {
        SCOPED_TRACE ((int) m.mode);
        EXPECT_EQ (m.id, KmodeItemID (m.mode));
        if (m.id != 0)
        {
            EXPECT_EQ (m.mode, KmodeOfItemID (m.id, 9));
        }
    }
    EXPECT_EQ (2, KmodeOfItemID (0, 2)) << "no selection keeps the adapter's mode";
    EXPECT_EQ (2, KmodeOfItemID (3, 2)) << "an id without entry too";
}
