#include "foundation/KOutsideXml.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Closes the descriptor on every way out.
    struct OutsideFileDescriptor
    {
        explicit OutsideFileDescriptor (int fdToOwn) noexcept : fd (fdToOwn) {}
        ~OutsideFileDescriptor() { if (fd >= 0) ::close (fd); }
        const int fd;
        JUCE_DECLARE_NON_COPYABLE (OutsideFileDescriptor)
    };

    bool outsideStartsWith (juce::String::CharPointerType p, const char* prefix) noexcept
    {
        return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix), (int) strlen (prefix)) == 0;
    }

    // Skips what the parser skips before it looks for a document type declaration: white
    // space, comments and processing instructions (the XML declaration among them). Like the
    // parser, it looks for the end after the opening, so "<?>" and "<!-->" end nothing.
    juce::String::CharPointerType outsideSkipProlog (juce::String::CharPointerType p) noexcept
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();

            const char* closing = nullptr;
            int openingLength = 0;
            if (outsideStartsWith (p, "<!--"))
            {
                closing = "-->";
                openingLength = 4;
            }
            else if (outsideStartsWith (p, "<?"))
            {
                closing = "?>";
                openingLength = 2;
            }
            else
            {
                return p;
            }

            const auto end = juce::CharacterFunctions::find (p + openingLength, juce::CharPointer_ASCII (closing));
            if (end.isEmpty())
                return end;

            p = end + (int) strlen (closing);
        }
    }

    // The framework reads a hexadecimal character reference ("&#x41;") up to its semicolon
    // and then steps over one character more; where the digits run to the end of the text, it
    // steps past the end. That happens at the end of the document, and also where an unknown
    // entity whose name starts with '<' ("&<b>&#x41;") is parsed as markup of its own: the
    // name ends at the first semicolon, so a reference before it ends the name's text.
    bool outsideReadsPastCharacterReference (const juce::String& text) noexcept
    {
        const auto* s = text.toRawUTF8();
        const auto size = text.getNumBytesAsUTF8();
        const auto at = [s, size] (size_t i) noexcept { return i < size ? s[i] : '\0'; };

        bool inMarkupEntityName = false;
        for (size_t i = 0; i < size; ++i)
        {
            if (s[i] == ';')
            {
                inMarkupEntityName = false;
            }
            else if (s[i] == '&')
            {
                if (at (i + 1) == '<')
                {
                    inMarkupEntityName = true;
                }
                else if (at (i + 1) == '#' && (at (i + 2) == 'x' || at (i + 2) == 'X'))
                {
                    // More than eight digits stop the reader on a digit, which is harmless.
                    size_t digits = 0;
                    while (digits <= 8 && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) at (i + 3 + digits)) >= 0)
                        ++digits;

                    const auto after = at (i + 3 + digits);
                    if (digits <= 8 && (after == '\0' || (after == ';' && inMarkupEntityName)))
                        return true;
                }
            }
        }

        return false;
    }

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

    // What the strict parser found: the verdict, and where a document type declaration
    // ends (one byte past its '>'), so that the framework's parser can be handed the text
    // without it.
    struct OutsideForm
    {
        bool wellFormed = false;
        bool instructionInside = false;
        juce::String error;
        size_t documentTypeEnd = 0;
    };

    // Only the checks that bear on the framework's reading: nesting, processing instructions
    // after the root has begun and the end of the document type declaration. A default
    // handler keeps declared entities unexpanded in content (the framework keeps them so), and
    // expat reads no file of its own: it has no handler for external entities.
    class OutsideFormReader
    {
    public:
        OutsideFormReader() : parser (XML_ParserCreate ("UTF-8")) {}
        ~OutsideFormReader() { if (parser != nullptr) XML_ParserFree (parser); }

        OutsideForm read (const char* text, size_t size)
        {
            OutsideForm form;
            if (parser == nullptr || size > (size_t) std::numeric_limits<int>::max())
            {
                form.error = "document not readable";
                return form;
            }

            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetProcessingInstructionHandler (parser, instruction);
            XML_SetEndDoctypeDeclHandler (parser, endDocumentType);
            XML_SetDefaultHandler (parser, ignoreText);

            const auto status = XML_Parse (parser, text, (int) size, XML_TRUE);
            form.wellFormed = status == XML_STATUS_OK && ! tooDeep && ! instructionInside;
            form.instructionInside = instructionInside;
            form.documentTypeEnd = documentTypeEnd;
            if (tooDeep)
                form.error = "elements nested deeper than " + juce::String (KUtility::kMaxOutsideXMLDepth);
            else if (instructionInside)
                form.error = "processing instruction inside the document";
            else if (status != XML_STATUS_OK)
                form.error = juce::String (XML_ErrorString (XML_GetErrorCode (parser))) + " at line "
                             + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser)) + ", column "
                             + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser) + 1);
            return form;
        }

    private:
        static OutsideFormReader& self (void* userData) noexcept { return *static_cast<OutsideFormReader*> (userData); }

        static void XMLCALL startElement (void* userData, const XML_Char*, const XML_Char**)
        {
            auto& reader = self (userData);
            reader.rootBegun = true;
            if (++reader.depth > KUtility::kMaxOutsideXMLDepth)
            {
                reader.tooDeep = true;
                XML_StopParser (reader.parser, XML_FALSE);
            }
        }

        static void XMLCALL endElement (void* userData, const XML_Char*) { --self (userData).depth; }

        static void XMLCALL instruction (void* userData, const XML_Char*, const XML_Char*)
        {
            auto& reader = self (userData);
            if (reader.rootBegun)
            {
                reader.instructionInside = true;
                XML_StopParser (reader.parser, XML_FALSE);
            }
        }

        static void XMLCALL endDocumentType (void* userData)
        {
            auto& reader = self (userData);
            reader.documentTypeEnd = (size_t) (XML_GetCurrentByteIndex (reader.parser) + XML_GetCurrentByteCount (reader.parser));
        }

        static void XMLCALL ignoreText (void*, const XML_Char*, int) {}

        XML_Parser parser;
        int depth = 0;
        bool rootBegun = false;
        bool tooDeep = false;
        bool instructionInside = false;
        size_t documentTypeEnd = 0;
        JUCE_DECLARE_NON_COPYABLE (OutsideFormReader)
    };

    // Characters that XML 1.0 forbids but that leave the structure whole: the control
    // characters other than tab and line ends, U+FFFE and U+FFFF. The framework reads them,
    // and its writer puts out the control characters as references ("&#1;").
    bool outsideToleratedCharacter (juce::uint32 c) noexcept
    {
        return (c >= 1 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xfffe || c == 0xffff;
    }

    // The text with each tolerated character, raw or as a reference, turned into as many
    // blanks as it has bytes, so that every offset stays. False when there is none.
    bool outsideBlankTolerated (const char* text, size_t size, std::string& blanked)
    {
        blanked.assign (text, size);
        bool changed = false;
        const auto byteAt = [&blanked] (size_t i) noexcept { return i < blanked.size() ? (juce::uint8) blanked[i] : (juce::uint8) 0; };
        for (size_t i = 0; i < blanked.size(); ++i)
        {
            const auto b = byteAt (i);
            if (b < 0x20 && outsideToleratedCharacter (b))
            {
                blanked[i] = ' ';
                changed = true;
            }
            else if (b == 0xef && byteAt (i + 1) == 0xbf && (byteAt (i + 2) == 0xbe || byteAt (i + 2) == 0xbf))
            {
                blanked.replace (i, 3, 3, ' ');
                changed = true;
                i += 2;
            }
            else if (b == '&' && byteAt (i + 1) == '#')
            {
                const bool hex = byteAt (i + 2) == 'x';
                size_t j = i + (hex ? 3 : 2);
                juce::uint32 value = 0;
                int digits = 0;
                for (; digits < 8; ++j, ++digits)
                {
                    const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) byteAt (j));
                    if (digit < 0 || (! hex && digit > 9))
                        break;
                    value = value * (hex ? 16u : 10u) + (juce::uint32) digit;
                }

                if (digits > 0 && byteAt (j) == ';' && outsideToleratedCharacter (value))
                {
                    blanked.replace (i, j + 1 - i, j + 1 - i, ' ');
                    changed = true;
                    i = j;
                }
            }
        }

        return changed;
    }

    OutsideForm outsideReadForm (const juce::String& text)
    {
        const auto* raw = text.toRawUTF8();
        const auto size = text.getNumBytesAsUTF8();
        auto form = OutsideFormReader().read (raw, size);

        // A refused document is read again with the tolerated characters blanked; a document
        // without any is refused as it stands.
        std::string blanked;
        if (! form.wellFormed && ! form.instructionInside && outsideBlankTolerated (raw, size, blanked))
            form = OutsideFormReader().read (blanked.data(), blanked.size());
        return form;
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
        bytes.reset();
        if (file.getFullPathName().isEmpty() || maxBytes < 0)
            return false;

        // Non-blocking, so that opening a named pipe returns at once; it is refused below.
        const OutsideFileDescriptor descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (descriptor.fd < 0 || ::fstat (descriptor.fd, &status) != 0 || ! S_ISREG (status.st_mode)
            || (juce::int64) status.st_size > maxBytes)
            return false;

        // One byte more than the limit is asked for, so a file that grew meanwhile is noticed.
        juce::MemoryBlock read;
        const auto capacity = (size_t) juce::jmin (maxBytes + 1, (juce::int64) status.st_size + 1);
        read.setSize (juce::jmax ((size_t) 1, capacity), true);
        size_t used = 0;
        for (;;)
        {
            if (used == read.getSize())
            {
                if ((juce::int64) used > maxBytes)
                    return false;
                read.setSize ((size_t) juce::jmin (maxBytes + 1, (juce::int64) used * 2), true);
            }

            const auto got = ::read (descriptor.fd, static_cast<char*> (read.getData()) + used, read.getSize() - used);
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }

            if (got == 0)
                break;

            used += (size_t) got;
        }

        if ((juce::int64) used > maxBytes)
            return false;

        read.setSize (used);
        bytes.swapWith (read);
        return true;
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

    std::unique_ptr<juce::XmlElement> KparseOutsideXMLText (const juce::String& text, juce::String* parseError)
    {
        const auto refuse = [parseError] (const juce::String& reason) -> std::unique_ptr<juce::XmlElement>
        {
            if (parseError != nullptr)
                *parseError = reason;
            return nullptr;
        };

        const auto shortest = KshortestFormUTF8 (text);
        const auto form = outsideReadForm (shortest);
        if (! form.wellFormed)
            return refuse (! form.instructionInside && outsideReadsPastCharacterReference (shortest)
                               ? juce::String ("character reference without its end")
                               : form.error);

        // The framework's parser gets the document without its document type declaration, so
        // that it reads no other file and expands no declared entity. In a well-formed
        // document only white space, comments and processing instructions stand before it.
        auto parsed = shortest;
        if (form.documentTypeEnd > 0)
        {
            const auto* start = shortest.toRawUTF8();
            const auto declaration = outsideSkipProlog (shortest.getCharPointer());
            if (! outsideStartsWith (declaration, "<!DOCTYPE") || declaration.getAddress() >= start + form.documentTypeEnd)
                return refuse ("document type declaration not where it belongs");
            parsed = juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (declaration.getAddress()))
                     + juce::String (juce::CharPointer_UTF8 (start + form.documentTypeEnd));
        }

        // A document made from text has no file beside it, so the parser reads nothing else.
        juce::XmlDocument document (parsed);
        auto root = document.getDocumentElement();
        if (parseError != nullptr)
            *parseError = root == nullptr ? document.getLastParseError() : juce::String();
        return root;
    }

    std::unique_ptr<juce::XmlElement> KparseOutsideXMLFile (const juce::File& file, juce::String* parseError, juce::int64 maxBytes)
    {
        juce::String text;
        if (! KreadOutsideFileText (file, text, maxBytes))
        {
            if (parseError != nullptr)
                *parseError = "file not readable";
            return nullptr;
        }

        return KparseOutsideXMLText (text, parseError);
    }
}
