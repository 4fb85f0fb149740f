#include "foundation/KOutsideXml.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KOutsideXmlTree.h"
#include "foundation/KRegularFile.h"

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

    constexpr juce::uint32 kOutsideReplacement = 0xfffd;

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

    juce::String outsideDecodeUTF8 (const juce::uint8* bytes, size_t size)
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
                outsideAppendUTF8 (decoded, kOutsideReplacement);
                at += taken;
            }
            else
            {
                decoded.append (reinterpret_cast<const char*> (bytes + at), length);
                at += length;
            }
        }

        return juce::String (juce::CharPointer_UTF8 (decoded.data()), juce::CharPointer_UTF8 (decoded.data() + decoded.size()));
    }

    juce::String outsideDecodeUTF16 (const juce::uint8* bytes, size_t size, bool bigEndian)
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
                c = kOutsideReplacement;
            }

            outsideAppendUTF8 (decoded, c);
        }

        // A byte left over is half a character.
        if (at + 1 == size)
            outsideAppendUTF8 (decoded, kOutsideReplacement);

        return juce::String (juce::CharPointer_UTF8 (decoded.data()), juce::CharPointer_UTF8 (decoded.data() + decoded.size()));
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
        const auto* bytes = static_cast<const juce::uint8*> (data);
        if (bytes == nullptr || size == 0)
            return {};

        if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
            return outsideDecodeUTF16 (bytes + 2, size - 2, bytes[0] == 0xfe);

        if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        {
            bytes += 3;
            size -= 3;
        }

        // The text ends at a zero byte, as the framework's strings end.
        if (const auto* zero = static_cast<const juce::uint8*> (std::memchr (bytes, 0, size)))
            size = (size_t) (zero - bytes);

        return outsideDecodeUTF8 (bytes, size);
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

        // Most files are UTF-8 throughout, which expat takes as it stands: they are read from
        // their bytes, without a copy.
        const auto* data = static_cast<const char*> (bytes.getData());
        auto root = KbuildOutsideXMLTree (data, bytes.getSize(), refusal);
        if (root != nullptr || refusal.kind == KOutsideXmlRefusal::Kind::nestedTooDeep)
            return root;

        // A file that the decoder reads otherwise (a byte-order mark of UTF-16, a byte that is
        // not UTF-8, a zero byte) is read as the decoder reads it.
        const auto text = KdecodeOutsideText (data, bytes.getSize());
        const auto size = text.getNumBytesAsUTF8();
        if (size == bytes.getSize() && (size == 0 || std::memcmp (text.toRawUTF8(), data, size) == 0))
            return nullptr;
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
            case KOutsideXmlRefusal::Kind::none:
                break;
        }

        return {};
    }
}
