#include "foundation/KOutsideXml.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KOutsideXmlTree.h"
#include "foundation/KRegularFile.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
    void outsideAppendUTF8 (std::string& out, juce::uint32 c)
    {
        char encoded[4] = {};
        const auto length = juce::CharPointer_UTF8 (encoded).getBytesRequiredFor ((juce::juce_wchar) c);
        juce::CharPointer_UTF8 (encoded).write ((juce::juce_wchar) c);
        out.append (encoded, length);
    }

    juce::String outsideStringOf (const std::string& decoded)
    {
        return juce::String (juce::CharPointer_UTF8 (decoded.data()), juce::CharPointer_UTF8 (decoded.data() + decoded.size()));
    }

    constexpr juce::uint32 kOutsideReplacement = 0xfffd;

    // Characters a decoder read as U+FFFD; null when nobody asks.
    struct OutsideReplacements
    {
        int count = 0;
        int firstLine = 0;

        // Counts one replacement appended to decoded, whose lines so far give its line.
        void add (const std::string& decoded)
        {
            if (count++ == 0)
                firstLine = 1 + (int) std::count (decoded.begin(), decoded.end(), '\n');
        }
    };

    void outsideReplace (std::string& decoded, OutsideReplacements* replacements)
    {
        if (replacements != nullptr)
            replacements->add (decoded);
        outsideAppendUTF8 (decoded, kOutsideReplacement);
    }

    // The length of the well-formed UTF-8 sequence at p, 0 when there is none there; taken
    // gets the bytes that one replacement character then stands for (the longest start of a
    // well-formed sequence, at least one byte), so that the next sequence is read whole.
    size_t outsideUTF8SequenceLength (const juce::uint8* p, size_t available, size_t& taken) noexcept
    {
        const auto lead = p[0];
        taken = 1;
        if (lead < 0x80)
            return 1;

        size_t following = 0;
        juce::uint8 low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)      { following = 1; }
        else if (lead == 0xe0)                 { following = 2; low = 0xa0; }
        else if (lead == 0xed)                 { following = 2; high = 0x9f; } // no surrogates
        else if (lead >= 0xe1 && lead <= 0xef) { following = 2; }
        else if (lead == 0xf0)                 { following = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) { following = 3; }
        else if (lead == 0xf4)                 { following = 3; high = 0x8f; } // up to U+10FFFF
        else                                   { return 0; }

        for (size_t i = 1; i <= following; ++i)
        {
            if (i >= available || p[i] < low || p[i] > high)
                return 0;
            taken = i + 1;
            low = 0x80;
            high = 0xbf;
        }

        return following + 1;
    }

    juce::String outsideDecodeUTF8 (const juce::uint8* bytes, size_t size, OutsideReplacements* replacements)
    {
        // The framework's string reads the first byte of a range even when it is empty.
        if (size == 0)
            return {};

        // Most files are well-formed throughout: they are taken as they stand.
        size_t taken = 0;
        size_t at = 0;
        while (at < size)
        {
            const auto length = outsideUTF8SequenceLength (bytes + at, size - at, taken);
            if (length == 0)
                break;
            at += length;
        }

        if (at == size)
            return juce::String (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes)),
                                 juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + size)));

        std::string decoded (reinterpret_cast<const char*> (bytes), at);
        decoded.reserve (size + 16);
        while (at < size)
        {
            const auto length = outsideUTF8SequenceLength (bytes + at, size - at, taken);
            if (length == 0)
            {
                outsideReplace (decoded, replacements);
                at += taken;
            }
            else
            {
                decoded.append (reinterpret_cast<const char*> (bytes + at), length);
                at += length;
            }
        }

        return outsideStringOf (decoded);
    }

    juce::String outsideDecodeUTF16 (const juce::uint8* bytes, size_t size, bool bigEndian, OutsideReplacements* replacements)
    {
        const auto unitAt = [bytes, bigEndian] (size_t i) noexcept -> juce::uint32
        {
            return bigEndian ? (juce::uint32) ((bytes[i] << 8) | bytes[i + 1]) : (juce::uint32) ((bytes[i + 1] << 8) | bytes[i]);
        };

        std::string decoded;
        decoded.reserve (size);
        size_t at = 0;
        for (; at + 1 < size; at += 2)
        {
            auto c = unitAt (at);
            if (c == 0)
                break;

            if (c >= 0xd800 && c <= 0xdbff && at + 3 < size && unitAt (at + 2) >= 0xdc00 && unitAt (at + 2) <= 0xdfff)
            {
                c = 0x10000 + ((c - 0xd800) << 10) + (unitAt (at + 2) - 0xdc00);
                at += 2;
            }
            else if (c >= 0xd800 && c <= 0xdfff)
            {
                outsideReplace (decoded, replacements);
                continue;
            }

            outsideAppendUTF8 (decoded, c);
        }

        // A byte left over is half a character.
        if (at + 1 == size)
            outsideReplace (decoded, replacements);

        return outsideStringOf (decoded);
    }

    // The encodings of one byte a character that the reader decodes besides UTF-8.
    enum class OutsideSingleByte { latin1, ascii, windows1252 };

    // Characters 0x80 to 0x9F of windows-1252; 0 where the code page has none.
    constexpr juce::uint16 kWindows1252High[32] = {
        0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
        0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178
    };

    juce::String outsideDecodeSingleByte (const juce::uint8* bytes, size_t size, OutsideSingleByte encoding, OutsideReplacements* replacements)
    {
        std::string decoded;
        decoded.reserve (size + size / 8);
        for (size_t at = 0; at < size && bytes[at] != 0; ++at)
        {
            juce::uint32 c = bytes[at];
            if (c >= 0x80 && encoding == OutsideSingleByte::ascii)
                c = 0;
            else if (c >= 0x80 && c < 0xa0 && encoding == OutsideSingleByte::windows1252)
                c = kWindows1252High[c - 0x80];

            if (c == 0)
                outsideReplace (decoded, replacements);
            else
                outsideAppendUTF8 (decoded, c);
        }
        return outsideStringOf (decoded);
    }

    // How the bytes of a document are to be read: their byte-order mark, or the encoding that
    // the XML declaration names.
    enum class OutsideEncoding { utf8, utf16LittleEndian, utf16BigEndian, latin1, ascii, windows1252, unknown };

    // The longest declaration looked at: far above "<?xml version="1.0" encoding="..." ?>".
    constexpr size_t kOutsideDeclarationBytes = 1024;

    // The encoding the declaration at the start of bytes names, empty when it names none.
    juce::String outsideDeclaredEncoding (const juce::uint8* bytes, size_t size)
    {
        const auto length = juce::jmin (size, kOutsideDeclarationBytes);
        const std::string start (reinterpret_cast<const char*> (bytes), length);
        if (start.rfind ("<?xml", 0) != 0)
            return {};

        const auto end = start.find ("?>");
        const auto declaration = start.substr (0, end == std::string::npos ? length : end);
        auto at = declaration.find ("encoding");
        if (at == std::string::npos)
            return {};

        const auto skipSpace = [&declaration, &at]
        {
            while (at < declaration.size()
                   && (declaration[at] == ' ' || declaration[at] == '\t' || declaration[at] == '\r' || declaration[at] == '\n'))
                ++at;
        };

        at += 8;
        skipSpace();
        if (at >= declaration.size() || declaration[at] != '=')
            return {};
        ++at;
        skipSpace();
        if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
            return {};

        const auto quote = declaration[at++];
        const auto close = declaration.find (quote, at);
        if (close == std::string::npos)
            return {};

        // An encoding name is Latin letters, digits, '.', '_' and '-'; anything else is shown as
        // read, and bytes that are no UTF-8 as U+FFFD: the framework would read a cut sequence
        // past the name's end.
        return outsideDecodeUTF8 (reinterpret_cast<const juce::uint8*> (declaration.data() + at), close - at, nullptr);
    }

    OutsideEncoding outsideFindEncoding (const juce::uint8* bytes, size_t size, juce::String& declared)
    {
        if (size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe)
            return OutsideEncoding::utf16LittleEndian;
        if (size >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff)
            return OutsideEncoding::utf16BigEndian;
        if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
            return OutsideEncoding::utf8;

        // "<?" in UTF-16 without a byte-order mark.
        if (size >= 4 && bytes[0] == '<' && bytes[1] == 0 && bytes[2] == '?' && bytes[3] == 0)
            return OutsideEncoding::utf16LittleEndian;
        if (size >= 4 && bytes[0] == 0 && bytes[1] == '<' && bytes[2] == 0 && bytes[3] == '?')
            return OutsideEncoding::utf16BigEndian;

        declared = outsideDeclaredEncoding (bytes, size);
        const auto is = [&declared] (std::initializer_list<const char*> names)
        {
            for (const auto* name : names)
                if (declared.equalsIgnoreCase (name))
                    return true;
            return false;
        };

        // The bytes are not UTF-16, whatever the declaration says: they are read as UTF-8.
        if (declared.isEmpty() || is ({ "UTF-8", "UTF8", "UTF-16", "UTF-16LE", "UTF-16BE", "UTF16" }))
            return OutsideEncoding::utf8;
        if (is ({ "ISO-8859-1", "ISO_8859-1", "ISO8859-1", "latin1", "latin-1" }))
            return OutsideEncoding::latin1;
        if (is ({ "US-ASCII", "ASCII" }))
            return OutsideEncoding::ascii;
        if (is ({ "windows-1252", "cp1252" }))
            return OutsideEncoding::windows1252;
        return OutsideEncoding::unknown;
    }

    // The bytes as text, as KdecodeOutsideText reads them, with the replaced characters counted.
    juce::String outsideDecodeText (const void* data, size_t size, OutsideReplacements* replacements)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        if (bytes == nullptr || size == 0)
            return {};

        if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
            return outsideDecodeUTF16 (bytes + 2, size - 2, bytes[0] == 0xfe, replacements);

        if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        {
            bytes += 3;
            size -= 3;
        }

        // The text ends at a zero byte, as the framework's strings end.
        if (const auto* zero = static_cast<const juce::uint8*> (std::memchr (bytes, 0, size)))
            size = (size_t) (zero - bytes);

        return outsideDecodeUTF8 (bytes, size, replacements);
    }

    juce::String outsideFileRefusalText (KFileRefusal refusal)
    {
        switch (refusal)
        {
            case KFileRefusal::missing:        return "missing";
            case KFileRefusal::notRegularFile: return "not a regular file";
            case KFileRefusal::notPermitted:   return "permission denied";
            case KFileRefusal::tooLarge:       return "too large";
            case KFileRefusal::readFailed:
            case KFileRefusal::none:           break;
        }
        return "read failed";
    }

    // A zero byte of a file that is not UTF-16: refusal becomes zeroByte at its line and
    // column (in characters, as the parser counts them). Nothing changes without one.
    void outsideFindZeroByte (const juce::uint8* bytes, size_t size, KOutsideXmlRefusal& refusal)
    {
        if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
            return;

        const auto* zero = static_cast<const juce::uint8*> (std::memchr (bytes, 0, size));
        if (zero == nullptr)
            return;

        // A UTF-8 byte-order mark is no character of the first line.
        const auto* start = size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf ? bytes + 3 : bytes;
        int line = 1, column = 1;
        for (const auto* p = start; p < zero; ++p)
        {
            if (*p == '\n')
            {
                ++line;
                column = 1;
            }
            else if ((*p & 0xc0) != 0x80) // a continuation byte is part of the character before
            {
                ++column;
            }
        }

        refusal.kind = KOutsideXmlRefusal::Kind::zeroByte;
        refusal.line = line;
        refusal.column = column;
        refusal.logText = "zero byte at line " + juce::String (line) + ", column " + juce::String (column);
    }
}

namespace KUtility
{
    juce::String KshortestFormUTF8 (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto* before = p.getAddress();
            const auto c = p.getAndAdvance();
            if ((size_t) (p.getAddress() - before) != juce::CharPointer_UTF8::getBytesRequiredFor (c))
                // Copying character by character writes each in its shortest form.
                return juce::String (text.getCharPointer(), (size_t) text.getNumBytesAsUTF8());
        }

        return text;
    }

    bool KreadOutsideFileBytes (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes)
    {
        KFileRefusal refusal = KFileRefusal::none;
        return KreadRegularFile (file, bytes, maxBytes, refusal);
    }

    juce::String KdecodeOutsideText (const void* data, size_t size)
    {
        return outsideDecodeText (data, size, nullptr);
    }

    bool KreadOutsideFileText (const juce::File& file, juce::String& text, juce::int64 maxBytes)
    {
        text.clear();
        juce::MemoryBlock bytes;
        if (! KreadOutsideFileBytes (file, bytes, maxBytes))
            return false;

        text = KdecodeOutsideText (bytes.getData(), bytes.getSize());
        return true;
    }

    std::unique_ptr<juce::XmlElement> KparseOutsideXMLText (const juce::String& text, KOutsideXmlRefusal& refusal)
    {
        auto root = KbuildOutsideXMLTree (text.toRawUTF8(), text.getNumBytesAsUTF8(), refusal);
        if (root != nullptr || refusal.kind == KOutsideXmlRefusal::Kind::nestedTooDeep)
            return root;

        // Overlong forms are no UTF-8 to expat: text that holds some is read in its shortest forms.
        const auto shortest = KshortestFormUTF8 (text);
        if (shortest.getCharPointer().getAddress() == text.getCharPointer().getAddress())
            return nullptr;
        return KbuildOutsideXMLTree (shortest.toRawUTF8(), shortest.getNumBytesAsUTF8(), refusal);
    }

    std::unique_ptr<juce::XmlElement> KparseOutsideXMLText (const juce::String& text, juce::String* parseError)
    {
        KOutsideXmlRefusal refusal;
        auto root = KparseOutsideXMLText (text, refusal);
        if (parseError != nullptr)
            *parseError = refusal.logText;
        return root;
    }

    std::unique_ptr<juce::XmlElement> KparseOutsideXMLFile (const juce::File& file, KOutsideXmlRefusal& refusal, juce::int64 maxBytes)
    {
        return KparseOutsideXMLFile (file, refusal, nullptr, maxBytes);
    }

    std::unique_ptr<juce::XmlElement> KparseOutsideXMLFile (const juce::File& file, KOutsideXmlRefusal& refusal, KOutsideXmlDecoding* decoding,
                                                            juce::int64 maxBytes)
    {
        KOutsideXmlDecoding unasked;
        auto& decoded = decoding != nullptr ? *decoding : unasked;
        decoded = {};
        OutsideReplacements replacements;
        const auto tellReplacements = [&decoded, &replacements]
        {
            decoded.replacedCharacters = replacements.count;
            decoded.firstReplacedLine = replacements.firstLine;
        };

        juce::MemoryBlock bytes;
        KFileRefusal fileRefusal = KFileRefusal::none;
        if (! KreadRegularFile (file, bytes, maxBytes, fileRefusal))
        {
            refusal = {};
            refusal.kind = KOutsideXmlRefusal::Kind::notReadable;
            refusal.logText = "file not readable (" + outsideFileRefusalText (fileRefusal) + ")";
            refusal.file = fileRefusal;
            return nullptr;
        }

        const auto* data = static_cast<const char*> (bytes.getData());
        const auto* unsignedData = static_cast<const juce::uint8*> (bytes.getData());
        juce::String declared;
        const auto encoding = outsideFindEncoding (unsignedData, bytes.getSize(), declared);
        if (encoding == OutsideEncoding::unknown)
        {
            refusal = {};
            refusal.kind = KOutsideXmlRefusal::Kind::unknownEncoding;
            refusal.encoding = declared.substring (0, 64);
            refusal.logText = "encoding \"" + refusal.encoding + "\" not read";
            return nullptr;
        }

        if (encoding == OutsideEncoding::latin1 || encoding == OutsideEncoding::ascii || encoding == OutsideEncoding::windows1252)
        {
            decoded.encoding = encoding == OutsideEncoding::latin1 ? "ISO-8859-1" : encoding == OutsideEncoding::ascii ? "US-ASCII" : "windows-1252";
            const auto singleByte = encoding == OutsideEncoding::latin1 ? OutsideSingleByte::latin1
                                  : encoding == OutsideEncoding::ascii  ? OutsideSingleByte::ascii
                                                                        : OutsideSingleByte::windows1252;
            const auto text = outsideDecodeSingleByte (unsignedData, bytes.getSize(), singleByte, &replacements);
            tellReplacements();
            auto root = KbuildOutsideXMLTree (text.toRawUTF8(), text.getNumBytesAsUTF8(), refusal);
            if (root == nullptr && refusal.kind == KOutsideXmlRefusal::Kind::cutShort)
                outsideFindZeroByte (unsignedData, bytes.getSize(), refusal);
            return root;
        }

        if (encoding == OutsideEncoding::utf16LittleEndian || encoding == OutsideEncoding::utf16BigEndian)
        {
            decoded.encoding = "UTF-16";
            const bool marked = bytes.getSize() >= 2 && (unsignedData[0] == 0xff || unsignedData[0] == 0xfe);
            const auto text = outsideDecodeUTF16 (unsignedData + (marked ? 2 : 0), bytes.getSize() - (marked ? 2 : 0),
                                                  encoding == OutsideEncoding::utf16BigEndian, &replacements);
            tellReplacements();
            return KbuildOutsideXMLTree (text.toRawUTF8(), text.getNumBytesAsUTF8(), refusal);
        }

        // Most files are UTF-8 throughout, which expat takes as it stands: they are read from
        // their bytes, without a copy.
        decoded.encoding = "UTF-8";
        auto root = KbuildOutsideXMLTree (data, bytes.getSize(), refusal);
        if (root != nullptr || refusal.kind == KOutsideXmlRefusal::Kind::nestedTooDeep)
            return root;

        // A file that the decoder reads otherwise (a byte that is not UTF-8, a zero byte) is
        // read as the decoder reads it.
        const auto text = outsideDecodeText (data, bytes.getSize(), &replacements);
        const auto size = text.getNumBytesAsUTF8();
        if (size == bytes.getSize() && (size == 0 || std::memcmp (text.toRawUTF8(), data, size) == 0))
            return nullptr;
        tellReplacements();
        root = KbuildOutsideXMLTree (text.toRawUTF8(), size, refusal);

        // The decoder ends the text at a zero byte: a document cut short there was cut by it.
        if (root == nullptr && refusal.kind == KOutsideXmlRefusal::Kind::cutShort)
            outsideFindZeroByte (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize(), refusal);
        return root;
    }

    std::unique_ptr<juce::XmlElement> KparseOutsideXMLFile (const juce::File& file, juce::String* parseError, juce::int64 maxBytes)
    {
        KOutsideXmlRefusal refusal;
        auto root = KparseOutsideXMLFile (file, refusal, maxBytes);
        if (parseError != nullptr)
            *parseError = refusal.logText;
        return root;
    }

    juce::String KdescribeOutsideXmlRefusal (const KOutsideXmlRefusal& refusal)
    {
        switch (refusal.kind)
        {
            case KOutsideXmlRefusal::Kind::cutShort:
                return KgetLocalizedMessageText (kMessageDocumentCutShort);
            case KOutsideXmlRefusal::Kind::notWellFormed:
                return KgetLocalizedMessageText (kMessageDocumentFaultAtLine) + juce::String (refusal.line)
                       + KgetLocalizedMessageText (kMessageDocumentFaultColumn) + juce::String (refusal.column);
            case KOutsideXmlRefusal::Kind::zeroByte:
                return KgetLocalizedMessageText (kMessageDocumentZeroByteAtLine) + juce::String (refusal.line)
                       + KgetLocalizedMessageText (kMessageDocumentFaultColumn) + juce::String (refusal.column);
            case KOutsideXmlRefusal::Kind::nestedTooDeep:
                return KgetLocalizedMessageText (kMessageDocumentNestedTooDeep);
            case KOutsideXmlRefusal::Kind::notReadable:
                return KdescribeFileRefusal (refusal.file);
            case KOutsideXmlRefusal::Kind::unknownEncoding:
                return KgetLocalizedMessageText (kMessageDocumentUnknownEncoding) + refusal.encoding;
            case KOutsideXmlRefusal::Kind::none:
                break;
        }

        return {};
    }
}
