#pragma once

#include <juce_core/juce_core.h>

#include "compiler/images/KImageBytes.h"
#include "foundation/KByteBlocks.h"

/** The value conversions every control-logic block shares: how a block reads the three value
    kinds out of the run-time value table, the text forms of its reports and of the control
    netlist, the parsing of a parameter value handed in as text, and the key and target path
    that name a block parameter. Pure functions; any thread. */
namespace KCTLValue
{
    /** The processor type of control-logic parameter targets ("/CTL/..."). */
    inline constexpr int kControlProcessorType = 1;

    /** The module type of a block's configuration parameters. */
    inline constexpr juce::uint8 kConfigModuleType = 0;

    /** The module type, channel and aux of the values a block reports at run time. */
    inline constexpr juce::uint8 kReportModuleType = 9;
    inline constexpr juce::uint8 kModuleChannel = 255;

    // --- reading values of the table ---

    /** A logic value: the variant's truth conversion. */
    bool KtoLogic (const juce::var& value);

    /** A numeric value: the variant's numeric conversion. */
    double KtoNumber (const juce::var& value);

    /** A byte-stream value: true and the bytes when the variant holds a byte block, else
        false and bytes emptied. */
    bool KtoBytes (const juce::var& value, juce::MemoryBlock& bytes);

    // --- numbers as the blocks compare and select with them ---

    /** Truncated toward zero to signed 32 bits; NaN or a value whose truncation lies outside
        that range gives -2147483648 (7.9 gives 7, -7.9 gives -7, 3e9 gives -2147483648). */
    juce::int32 KtoInteger (double value);

    /** The scaled integer of a value: value x 1000, computed in double, as KtoInteger gives
        it. Numbers are compared in these thousandths, so 1.0004 equals 1 and -0.0009 equals 0. */
    juce::int32 KtoScaledInteger (double value);

    /** A selector's value as the channel it selects, counted from 1 (0 selects nothing):
        truncated toward zero to unsigned 32 bits; above -1 and below 0 gives 0; -1 or less,
        2^32 or more, or NaN gives 4294967295. */
    juce::uint32 KtoSelection (double value);

    // --- report and netlist texts ---

    /** "1" or "0". */
    juce::String KlogicText (bool value);

    /** General notation with at most six significant digits, as every double of the control
        logic is written (attributes, netlist values, reports): 0.5, 100, 1e+06, 2.14748e+09. */
    juce::String KnumberText (double value);

    /** Lower-case hexadecimal, two digits per byte, no separator; empty for no bytes. */
    juce::String KbytesText (const juce::MemoryBlock& bytes);

    /** Bytes as the text a report carries: read as UTF-8 up to a zero byte when they are
        valid UTF-8, otherwise one character per byte (ISO 8859-1). Bytes from the network
        can be anything, and the framework's decoder reads past the end of a cut sequence. */
    inline juce::String KbytesAsText (const void* data, size_t size)
    {
        return KImageBytes::KgetText (static_cast<const juce::uint8*> (data), size);
    }

    inline juce::String KbytesAsText (const juce::MemoryBlock& bytes)
    {
        return KbytesAsText (bytes.getData(), bytes.getSize());
    }

    // --- parameter values handed in as text ---

    /** True exactly for "1": "true" and " 1" are false. */
    bool KparseLogic (const juce::String& text);

    /** The leading decimal integer (white space, sign, digits; 0 without digits). */
    int KparseInteger (const juce::String& text);

    /** The framework's text-to-double conversion. */
    double KparseNumber (const juce::String& text);

    /** The framework's hexadecimal loader (characters that are no hex digit are skipped). */
    juce::MemoryBlock KparseBytes (const juce::String& text);

    // --- naming block parameters ---

    /** The 32-bit key of a parameter address: module type highest, parameter number lowest. */
    juce::uint32 KmakeKey (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter);

    /** The target path of a block parameter: "/CTL/" + name + "/" + module ID + "/" + module
        type + "/" + channel + "/" + aux + "/" + parameter, in decimal
        ("/CTL/AND____C/12/9/255/0/1"). */
    juce::String KmakeTargetPath (const juce::String& definitionName, juce::uint16 moduleID, juce::uint8 moduleType,
                                  juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter);

    // --- single precision ---

    /** The nearest single-precision value (ties to even), an infinity of the same sign
        beyond the single range, NaN for NaN; without the undefined conversion of an
        out-of-range double. */
    float KtoSinglePrecision (double value);
}
