#pragma once

#include "foundation/KRegularFile.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The one road by which an XML document that comes from outside the program (a project,
    schematic, settings, device or definition file a user may hand over) is read. The
    framework's file parser would follow a document type declaration to other files of this
    computer (or block on a named pipe) and put their text into the document, hands back what
    it read up to a fault and recurses once per nested element. This reader takes the file's
    own bytes only, bounded, and a strict parser (expat) reads them in one pass into the
    framework's element tree, as the framework's parser builds it: a damaged document is
    refused whole, never read in part, nesting is bounded by kMaxOutsideXMLDepth, no entity
    that a document type declaration defines is expanded and no other file is read. No state;
    any thread. */

/** Why an outside document was refused: the kind for the user, the English text for the log. */
struct KOutsideXmlRefusal
{
    enum class Kind
    {
        none,           ///< nothing was refused
        notReadable,    ///< no regular file within the size limit, or not readable
        cutShort,       ///< the text ends before its document does
        notWellFormed,  ///< a fault at line and column
        nestedTooDeep,  ///< elements nested deeper than kMaxOutsideXMLDepth
        zeroByte,       ///< a zero byte, which no document holds, at line and column
        unknownEncoding ///< the document declares an encoding the reader does not decode
    };

    Kind kind = Kind::none;
    int line = 0;          ///< of a fault of notWellFormed or zeroByte, from 1
    int column = 0;        ///< in characters, from 1
    juce::String logText;  ///< the reason in English; empty for none
    KFileRefusal file = KFileRefusal::none; ///< why the file of notReadable was not read
    juce::String encoding {}; ///< the encoding declared, for unknownEncoding
};

/** What the reader made of the bytes of a document it read: the encoding it decoded them in
    and the characters it read as U+FFFD because their bytes were not valid in that encoding. */
struct KOutsideXmlDecoding
{
    juce::String encoding;       ///< "UTF-8", "UTF-16", "ISO-8859-1", "US-ASCII" or "windows-1252"
    int replacedCharacters = 0;
    int firstReplacedLine = 0;   ///< the line of the first replaced character, from 1; 0 when none
};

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

    /** Message rows of the reasons for a refused document (KdescribeOutsideXmlRefusal). */
    inline constexpr int kMessageDocumentCutShort = 510;
    inline constexpr int kMessageDocumentFaultAtLine = 511;
    inline constexpr int kMessageDocumentFaultColumn = 512;
    inline constexpr int kMessageDocumentNestedTooDeep = 513;
    inline constexpr int kMessageDocumentZeroByteAtLine = 521;

    /** Parses document text from outside. The text must be a well-formed XML 1.0 document (one
        root, every element closed, nothing but comments, processing instructions and white
        space after the root, character references to characters only) nested at most
        kMaxOutsideXMLDepth deep; else it is refused whole. Characters that XML 1.0 forbids but
        that break no structure (control characters, raw or as references, which the
        framework's own writer puts out) are read as they stand where text or an attribute
        value holds them. An entity that a document type declaration declares stays
        unexpanded (the entity's name is kept), and nothing else is read. A processing
        instruction after the prolog is refused. The tree is the one the framework's parser
        builds for the document: attributes in their order and as written (white space in
        them kept), text between markup as one text element unless it is only white space,
        each CDATA section as one text element, comments dropped. Text in overlong UTF-8
        forms reads as its shortest forms. Null when the text is refused; refusal gets why. */
    std::unique_ptr<juce::XmlElement> KparseOutsideXMLText (const juce::String& text, KOutsideXmlRefusal& refusal);

    /** As above; parseError, when given, gets the English reason of a refusal, else empty. */
    std::unique_ptr<juce::XmlElement> KparseOutsideXMLText (const juce::String& text, juce::String* parseError = nullptr);

    /** KreadOutsideFileBytes, then the bytes decoded as the document says it is written, parsed
        as KparseOutsideXMLText parses text. A byte-order mark of UTF-16 (either order) or of
        UTF-8, or a first "<?" in UTF-16 without a mark, names the encoding; else the encoding
        the XML declaration names: UTF-8 (also when none is named), ISO-8859-1, US-ASCII or
        windows-1252, and a declared UTF-16 that the bytes are not in reads as UTF-8. Another
        declared encoding is refused (unknownEncoding, naming it). A byte or sequence that is
        not valid in the encoding reads as U+FFFD, counted in decoding when given. Null when the
        file cannot be read (refusal notReadable, with why in its file field) or does not
        parse; refusal gets why. A zero byte ends the text as the decoder reads it: when the
        document is then cut short, the refusal is zeroByte at that byte's line and column. */
    std::unique_ptr<juce::XmlElement> KparseOutsideXMLFile (const juce::File& file, KOutsideXmlRefusal& refusal,
                                                            KOutsideXmlDecoding* decoding, juce::int64 maxBytes = kMaxOutsideXMLBytes);

    /** As above, without the decoding. */
    std::unique_ptr<juce::XmlElement> KparseOutsideXMLFile (const juce::File& file, KOutsideXmlRefusal& refusal,
                                                            juce::int64 maxBytes = kMaxOutsideXMLBytes);

    /** As above; parseError, when given, gets the English reason of a refusal, else empty. */
    std::unique_ptr<juce::XmlElement> KparseOutsideXMLFile (const juce::File& file, juce::String* parseError = nullptr,
                                                            juce::int64 maxBytes = kMaxOutsideXMLBytes);

    /** Message row of the reason for a document in an encoding the reader does not decode. */
    inline constexpr int kMessageDocumentUnknownEncoding = 532;

    /** The reason for the user, in the current message language: that the file is cut short,
        where it is not well formed or holds a zero byte, that it is nested too deeply, which
        encoding it is written in that the reader does not decode, or why it could not be read
        (KdescribeFileRefusal). Empty for a refusal of none. */
    juce::String KdescribeOutsideXmlRefusal (const KOutsideXmlRefusal& refusal);
}
