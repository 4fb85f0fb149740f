#include "foundation/KOutsideXml.h"

#include <cerrno>
#include <cstring>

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

    // The text without the document type declaration that the parser would read (found and
    // ended as the parser does: angle brackets counted). Unchanged when there is none. Once
    // one is taken out, a declaration after it stands where the parser looks, so every
    // declaration in a row goes.
    juce::String outsideWithoutDocumentType (juce::String text)
    {
        for (;;)
        {
            const auto start = outsideSkipProlog (text.getCharPointer());
            if (! outsideStartsWith (start, "<!DOCTYPE"))
                return text;

            auto p = start + 9;
            for (int depth = 1; depth > 0;)
            {
                const auto c = p.getAndAdvance();
                if (c == 0)
                    return text; // unterminated: the parser refuses it as it stands

                if (c == '<')
                    ++depth;
                else if (c == '>')
                    --depth;
            }

            text = juce::String (text.getCharPointer(), start) + juce::String (p);
        }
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

    bool KreadOutsideFileText (const juce::File& file, juce::String& text, juce::int64 maxBytes)
    {
        text.clear();
        juce::MemoryBlock bytes;
        if (! KreadOutsideFileBytes (file, bytes, maxBytes))
            return false;

        // A spare zero byte after the text: the framework's decoder reads the byte after a
        // text that is only a byte-order mark.
        const auto used = bytes.getSize();
        bytes.setSize (used + 1, true);
        text = KshortestFormUTF8 (juce::String::createStringFromData (bytes.getData(), (int) used));
        return true;
    }

    std::unique_ptr<juce::XmlElement> KparseOutsideXMLText (const juce::String& text, juce::String* parseError)
    {
        const auto parsed = outsideWithoutDocumentType (KshortestFormUTF8 (text));

        // The framework's parser never returns from a processing instruction that is followed
        // by text inside an element; none of our documents holds one past its prolog, so such
        // a document is refused before it reaches the parser.
        if (juce::String (outsideSkipProlog (parsed.getCharPointer())).contains ("<?"))
        {
            if (parseError != nullptr)
                *parseError = "processing instruction inside the document";
            return nullptr;
        }

        if (outsideReadsPastCharacterReference (parsed))
        {
            if (parseError != nullptr)
                *parseError = "character reference without its end";
            return nullptr;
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
