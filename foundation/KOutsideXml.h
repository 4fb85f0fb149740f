#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one road by which an XML document that comes from outside the program (a project,
    schematic, settings, device or definition file a user may hand over) is read. The
    framework's file parser would follow a document type declaration to other files of this
    computer (or block on a named pipe) and put their text into the document; this reader
    takes the file's own bytes only, bounded, and parses them as text without any entity that
    a document type declaration defines. The framework's parser also hands back what it read
    up to a fault, and recurses once per nested element; so a document reaches it only once a
    strict parser (expat) has found it well-formed and nested no deeper than
    kMaxOutsideXMLDepth: a damaged document is refused whole, never read in part. No state;
    any thread. */
namespace KUtility
{
    /** The largest outside document read; far above any project the console writes. */
    inline constexpr juce::int64 kMaxOutsideXMLBytes = (juce::int64) 256 * 1024 * 1024;

    /** The deepest nesting of elements read, root included; far above any document the
        console writes. */
    inline constexpr int kMaxOutsideXMLDepth = 256;

    /** The text with every character in its shortest UTF-8 form. The framework keeps the bytes
        of text that pass its UTF-8 check, and that check lets overlong forms through (C0 B1
        for '1'); a later copy of such a string is sized by its characters but takes its bytes,
        and writes past its end. Text from outside goes through this once; text already in
        that form comes back unchanged, without a copy. */
    juce::String KshortestFormUTF8 (const juce::String& text);

    /** The bytes of a file as text: a UTF-16 byte-order mark (either order) reads them as UTF-16,
        anything else as UTF-8 (a UTF-8 mark is dropped). A byte or sequence that is not
        well-formed in that encoding (a stray 0xFF, a cut or overlong sequence, a lone
        surrogate) becomes U+FFFD alone; the rest of the text reads as written. The text ends
        at the first zero character, as the framework's strings do. */
    juce::String KdecodeOutsideText (const void* data, size_t size);

    /** Reads the whole of a regular file of at most maxBytes bytes into bytes. False, bytes
        empty, for a missing file, a folder, a pipe or device, an unreadable file or one above
        maxBytes. */
    bool KreadOutsideFileBytes (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes);

    /** Reads the whole of a regular file of at most maxBytes bytes, decoded by
        KdecodeOutsideText. False, text empty, for a missing file, a folder, a pipe or device,
        an unreadable file or one above maxBytes. */
    bool KreadOutsideFileText (const juce::File& file, juce::String& text, juce::int64 maxBytes = kMaxOutsideXMLBytes);

    /** Parses document text from outside (brought to the shortest UTF-8 form first). The text
        must be a well-formed XML 1.0 document (one root, every element closed, nothing but
        comments, processing instructions and white space after the root, character references
        to characters only) nested at most kMaxOutsideXMLDepth deep; else it is refused whole.
        Characters that XML 1.0 forbids but that break no structure (control characters, raw
        or as references, which the framework's own writer puts out) are read as they stand.
        The document type declaration, if any, is skipped, so an entity it declares stays
        unexpanded (the entity's name is kept) and nothing else is read. A processing
        instruction after the prolog is refused (the framework's parser would loop on one
        followed by text). Null when the text is refused; parseError, when given, gets the
        reason. */
    std::unique_ptr<juce::XmlElement> KparseOutsideXMLText (const juce::String& text, juce::String* parseError = nullptr);

    /** KreadOutsideFileText, then KparseOutsideXMLText. Null when the file cannot be read or
        does not parse. */
    std::unique_ptr<juce::XmlElement> KparseOutsideXMLFile (const juce::File& file, juce::String* parseError = nullptr,
                                                            juce::int64 maxBytes = kMaxOutsideXMLBytes);
}
