#pragma once

#include <juce_graphics/juce_graphics.h>

class KDSP3rdPartyParameterID;

/** The rules by which the 3rd-party screens offer value and checksum positions, show or hide
    their rows and tint byte cells: pure functions of an identifier and the activation flags,
    so that they can be checked without a window. Positions count from 1 over a whole byte
    form, start byte included. */
namespace K3rdPartyScreenRules
{
    /** The numbers each position list offers; an empty list is cleared and disabled. */
    struct KPositionLists
    {
        juce::Array<int> checkSumStarts, checkSumLengths;
        juce::Array<int> writeStarts, writeLengths;
        juce::Array<int> readStarts, readLengths;
    };

    KPositionLists KmakePositionLists (const KDSP3rdPartyParameterID& identifier);

    /** What the assignment screen shows and enables for an identifier and the control's read
        and write flags. */
    struct KVisibility
    {
        bool writeActive = false, readActive = false;
        bool keepConnectedVisible = false;
        bool connectionTestVisible = false;
        bool limitsVisible = false, decimalsVisible = false;
        bool checkSumRowVisible = false;
        bool writeToggleEnabled = false, writeEditorEnabled = false;
        bool writeGridVisible = false, writePositionsVisible = false;
        bool readToggleEnabled = false, readEditorsEnabled = false;
        bool readGridVisible = false, expectedGridVisible = false, readPositionsVisible = false;
        bool readTestVisible = false;
        bool positionLabelsVisible = false;
    };

    KVisibility KgetVisibility (const KDSP3rdPartyParameterID& identifier, bool reads, bool writes);

    /** A dotted IPv4 address other than 0.0.0.0. */
    bool KisUsableAddress (const juce::String& text);

    /** Only TCP to a usable address and a port of 1 to 65534 offers the connection test. */
    bool KoffersConnectionTest (const KDSP3rdPartyParameterID& identifier);

    enum KCellTint
    {
        kNoTint = 0,
        kDelimiterTint,
        kCheckSumTint,
        kValueTint
    };

    /** How the framing of a byte form marks its cells; ends are one past the last position. */
    struct KCellMarks
    {
        bool startSet = false;
        int endCount = 0;
        int checkSumType = 0;
        int checkSumStart = -1, checkSumEnd = -1;
        int valueStart = -1, valueEnd = -1;
    };

    /** The marks of the identifier's framing with one of its value ranges (start, length). */
    KCellMarks KmakeCellMarks (const KDSP3rdPartyParameterID& identifier, int valueStart, int valueLength);

    /** The tint of the cell at position (from 1) of a byte form of length bytes. */
    KCellTint KgetCellTint (const KCellMarks& marks, int position, int length);

    /** The colour of a tint (transparent for none), shared by both screens' byte cells. */
    juce::Colour KgetTintColour (KCellTint tint);

    /** Whether a decimal text is well formed: digits, at most one '.', '-' only in front. */
    bool KisDecimalText (const juce::String& text);
}
