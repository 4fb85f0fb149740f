#pragma once

#include "dsp/KDeviceGenericParameterID.h"

#include <juce_core/juce_core.h>

/** Display names of the typed data segment codes 0 to 13 (KGenericDataType), shown next to
    the key and device parameter editors. The spelling of code 3 is the one the users know. */
extern const char* const gDataTypeNames[14];

/** The text forms of one typed segment of a key or device data list, as the parameter
    editors show and read them. Type codes come from protocol and driver files, so every code
    outside 1 to 13 is shown as "Unknown" and is never edited. Pure functions; any thread. */
namespace KGenericTypedValue
{
    /** The name of the code; "Unknown" for any code outside 0 to 13. */
    juce::String KgetDataTypeName (int dataType);

    /** Whether a value of the code can be edited (1 to 13). */
    bool KisEditableDataType (int dataType) noexcept;

    /** How doubles and floats are written. */
    enum KRealForm
    {
        kSixSignificantDigits, ///< general notation, six significant digits
        kFrameworkText         ///< the framework's own number text
    };

    /** Segment index of the list in the form of dataType: hex bytes "0a 1b", decimal
        integers, "1"/"0" for a boolean, the text itself. Empty when the list holds no segment
        index of exactly that code, and for codes outside 1 to 13. */
    juce::String KformatValue (const KDeviceGenericParameterID& data, int index, int dataType, KRealForm realForm);

    /** Reads the text in the form of dataType into segment index, when the list holds a
        segment index of exactly that code; true when a value was stored. An empty text for
        raw bytes stores nothing. Integers stop at the first character that is no digit and
        are cut to their width; unsigned 32- and 64-bit values are read at their full width. */
    bool KparseValue (KDeviceGenericParameterID& data, int index, int dataType, const juce::String& text);

    /** The bytes of a raw-bytes text: one byte per token between blanks, tabs, line feeds and
        carriage returns (two separators in a row make an empty token, the byte 0); each token's
        hex digits read from left to right, everything else skipped, the low 8 bits kept. */
    juce::MemoryBlock KparseHexTokens (const juce::String& text);

    /** The text's leading decimal integer (blanks, one sign, digits), saturated at the signed
        limits of the width (32 or 64 bits); 0 without digits. */
    juce::int64 KparseSignedInteger (const juce::String& text, int bits);

    /** The same read as an unsigned value of the width: the magnitude saturated at the
        unsigned limit, a leading '-' wrapping it (so "-1" is the largest value). */
    juce::uint64 KparseUnsignedInteger (const juce::String& text, int bits);
}
