#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one road by which an XML document that comes from outside the program (a project,
    schematic, settings, device or definition file a user may hand over) is read. The
    framework's file parser would follow a document type declaration to other files of this
    computer (or block on a named pipe) and put their text into the document; this reader
    takes the file's own bytes only, bounded, and parses them as text without any entity that
    a document type declaration defines. No state; any thread. */
namespace KUtility
{
    /** The largest outside document read; far above any project the console writes. */
    inline constexpr juce::int64 kMaxOutsideXMLBytes = (juce::int64) 256 * 1024 * 1024;

    /** The text with every character in its shortest UTF-8 form. The framework keeps the bytes
        of text that pass its UTF-8 check, and that check lets overlong forms through (C0 B1
        for '1'); a later copy of such a string is sized by its characters but takes its bytes,
        and writes past its end. Text from outside goes through this once; text already in
        that form comes back unchanged, without a copy. */
    juce::String KshortestFormUTF8 (const juce::String& text);

    /** Reads the whole of a regular file of at most maxBytes bytes into bytes. False, bytes
        empty, for a missing file, a folder, a pipe or device, an unreadable file or one above
        maxBytes. */
    bool KreadOutsideFileBytes (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes);

    /** Reads the whole of a regular file of at most maxBytes bytes (a UTF-8 or UTF-16 byte-order
        mark decides the encoding, as the framework's readers do), in the shortest UTF-8 form. False, text empty, for a
        missing file, a folder, a pipe or device, an unreadable file or one above maxBytes. */
    bool KreadOutsideFileText (const juce::File& file, juce::String& text, juce::int64 maxBytes = kMaxOutsideXMLBytes);

    /** Parses document text from outside (brought to the shortest UTF-8 form first): the document type declaration, if any, is skipped,
        so an entity it declares stays unexpanded (the entity's name is kept) and nothing else
        is read. A processing instruction after the prolog is refused (the framework's parser
        would loop on one followed by text), and so is a hexadecimal character reference whose
        digits run to the end of the text the parser reads (it would read past that end). Null when the text does not parse; parseError,
        when given, gets the parser's message. */
    std::unique_ptr<juce::XmlElement> KparseOutsideXMLText (const juce::String& text, juce::String* parseError = nullptr);

    /** KreadOutsideFileText, then KparseOutsideXMLText. Null when the file cannot be read or
        does not parse. */
    std::unique_ptr<juce::XmlElement> KparseOutsideXMLFile (const juce::File& file, juce::String* parseError = nullptr,
                                                            juce::int64 maxBytes = kMaxOutsideXMLBytes);
}
