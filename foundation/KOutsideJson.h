#pragma once

#include <juce_core/juce_core.h>

/** The one road by which JSON that comes from outside the program (a device's reply, a
    web page's answer, a schematic handed over) is parsed. The framework's parser adds up a
    number's whole digits in a 64-bit integer, and its number reader an exponent's digits in
    an int, without a bound: a long enough run overflows them (undefined behaviour), as does a
    minus sign before anything but a digit, which it adds up as a digit. Such a document is
    refused as malformed before the framework sees it; everything else parses as the framework
    parses it. No state; any thread. */
namespace KUtility
{
    /** The most digits the whole part of a number may have (ten to the 18th fits 64 bits). */
    inline constexpr int kMaxOutsideJSONWholeDigits = 18;
    /** The most digits an exponent may have (ten to the 9th fits an int). */
    inline constexpr int kMaxOutsideJSONExponentDigits = 9;

    /** Whether every number of the text stays within those digit counts and every minus sign
        outside strings and exponents is followed by a digit (text in strings is not a number). */
    bool KhasBoundedJSONNumbers (const juce::String& text);

    /** Parses the text into result. A text whose numbers are not so bounded fails with
        "Number malformed or too long" and leaves result void; otherwise the framework's result. */
    juce::Result KparseOutsideJSON (const juce::String& text, juce::var& result);

    /** The parsed document, or a void var when the text does not parse or is refused. */
    juce::var KparseOutsideJSON (const juce::String& text);
}
