#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The reading and writing rules that every definition loader and writer of this folder
    follows. Pure functions: no state, safe on any thread; only a refused number is logged. */
namespace KDefinitionXml
{
    /** Parses a definition document. The documents rely on a lenient reader: a closing tag
        closes the innermost open element whatever its name, quoted attribute values may hold
        '<' and '>', attributes may follow each other without a blank, a repeated attribute
        counts once (the first), and comments may stand before the XML declaration.
        Returns the root element, or null with the parser's error text in parseError. */
    std::unique_ptr<juce::XmlElement> KparseDocument (const juce::String& text, juce::String& parseError);

    /** The same for a file (UTF-8, with or without byte-order mark). */
    std::unique_ptr<juce::XmlElement> KparseDocument (const juce::File& file, juce::String& parseError);

    /** Whether the element's tag is the name, compared without regard to case; false for
        null and for text elements. */
    bool KhasTagName (const juce::XmlElement* element, const char* tagName);

    /** An integer attribute: the leading decimal number of its text (white space, sign,
        digits; 0 without digits); the default when the attribute is absent, and the default
        with a level-1 line (KUtility::KreadLeadingIntAttribute) for a number beyond 32 bits.
        The first occurrence of a repeated attribute counts. */
    int KgetIntegerAttribute (const juce::XmlElement& element, const char* name, int defaultValue = 0);

    /** An integer attribute of a protocol description: the leading decimal number of its
        text as KgetIntegerAttribute reads it, but a number beyond 32 bits gives the nearest
        end of the signed 32-bit range, quietly (the protocol files' own rule); the default
        when the attribute is absent. */
    int KgetClampedIntegerAttribute (const juce::XmlElement& element, const char* name, int defaultValue = 0);

    /** A flag attribute: true only when its text is exactly "TRUE". */
    bool KgetFlagAttribute (const juce::XmlElement& element, const char* name);

    /** A text attribute: its text, empty when absent. */
    juce::String KgetTextAttribute (const juce::XmlElement& element, const char* name);

    /** An unsigned 16-bit attribute: the integer reading's low 16 bits; 0 when absent or
        refused. A number beyond 16 bits (signed or not) is noted as a value not kept. */
    juce::uint16 KgetUInt16Attribute (const juce::XmlElement& element, const char* name);

    /** A boot ID text: its hexadecimal digits in order, every other character skipped, low 16
        bits kept ("0x5021" and "5021" both give 0x5021; a text without digits gives 0). */
    juce::uint16 KparseHexText (const juce::String& text);

    /** KparseHexText of the attribute's text; 0 when absent. */
    juce::uint16 KgetHexAttribute (const juce::XmlElement& element, const char* name);

    /** Cuts a list text at every blank, tab, carriage return and line feed. Every separator
        ends a token, so two in a row, or one at either end, give an empty token; an empty
        text gives no token. With quotesKeepBlanks a part between double quotes is not cut
        (the quotes stay in the token, as the framework's tokeniser leaves them). */
    juce::StringArray KsplitListText (const juce::String& text, bool quotesKeepBlanks);

    /** KsplitListText without quoting, each token read by its leading decimal number (0 for
        an empty token or one without digits). */
    juce::Array<int> KsplitIntegerList (const juce::String& text);

    /** KsplitListText without quoting, each token read by KparseHexText with its low 8 bits
        kept (0 for an empty token): "02  0d" gives 02 00 0D. An empty text gives no byte. */
    std::vector<juce::uint8> KsplitHexByteList (const juce::String& text);

    /** Writes ' NAME="value"' with the value escaped for XML, in one write; the write's
        result. */
    bool KwriteAttribute (juce::OutputStream& stream, const char* name, const juce::String& value);
}
