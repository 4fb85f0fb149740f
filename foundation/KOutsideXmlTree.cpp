#include "foundation/KOutsideXmlTree.h"

#include <expat.h>

#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
    constexpr juce::uint32 kTreeReplacement = 0xfffd;

    // Elements of up to this many attributes get them one by one (see parseStartTag).
    constexpr size_t kTreeFewAttributes = 32;

    // Characters that XML 1.0 forbids but that leave the structure whole: the control
    // characters other than tab and line ends, U+FFFE and U+FFFF. The framework's writer puts
    // out the control characters as references ("&#1;"), and its parser reads them.
    bool treeToleratedCharacter (juce::uint32 c) noexcept
    {
        return (c >= 1 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xfffe || c == 0xffff;
    }

    // The text with each tolerated character, raw or as a reference, masked by characters of
    // as many bytes and columns that XML allows in text and attribute values and nowhere in
    // markup: '$' for each byte of a control character or a reference, U+3000 for U+FFFE and
    // U+FFFF. Expat then reads the document around them, and still refuses one that stands
    // in markup. False when there is none.
    bool treeMaskTolerated (const char* text, size_t size, std::string& masked)
    {
        masked.assign (text, size);
        bool changed = false;
        const auto byteAt = [&masked] (size_t i) noexcept { return i < masked.size() ? (juce::uint8) masked[i] : (juce::uint8) 0; };
        for (size_t i = 0; i < masked.size(); ++i)
        {
            const auto b = byteAt (i);
            if (b < 0x20 && treeToleratedCharacter (b))
            {
                masked[i] = '$';
                changed = true;
            }
            else if (b == 0xef && byteAt (i + 1) == 0xbf && (byteAt (i + 2) == 0xbe || byteAt (i + 2) == 0xbf))
            {
                masked.replace (i, 3, "\xe3\x80\x80");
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

                if (digits > 0 && byteAt (j) == ';' && treeToleratedCharacter (value))
                {
                    masked.replace (i, j + 1 - i, j + 1 - i, '$');
                    changed = true;
                    i = j;
                }
            }
        }

        return changed;
    }

    void treeAppendUTF8 (std::string& out, juce::uint32 c)
    {
        if (c == 0 || c > 0x10ffff)
            c = kTreeReplacement;

        char encoded[4] = {};
        const auto length = juce::CharPointer_UTF8 (encoded).getBytesRequiredFor ((juce::juce_wchar) c);
        juce::CharPointer_UTF8 (encoded).write ((juce::juce_wchar) c);
        out.append (encoded, length);
    }

    // Whether UTF-8 text holds a character that is not white space, as the framework's parser
    // tells white space (a text element of white space only is not kept).
    bool treeHoldsNonWhitespace (const char* p, const char* end) noexcept
    {
        juce::CharPointer_UTF8 character (p);
        while (character.getAddress() < end)
            if (! juce::CharacterFunctions::isWhitespace (character.getAndAdvance()))
                return true;
        return false;
    }

    // The text of an entity reference that no declaration expands, as the framework's parser
    // gives it: the five predefined names in any letter case, any other name standing for
    // itself.
    void treeAppendEntity (std::string& out, const char* name, size_t length)
    {
        struct Predefined { const char* name; char character; };
        static constexpr Predefined predefined[] = { { "amp", '&' }, { "quot", '"' }, { "apos", '\'' }, { "lt", '<' }, { "gt", '>' } };
        for (const auto& entity : predefined)
        {
            if (length == std::strlen (entity.name) && juce::CharacterFunctions::compareIgnoreCaseUpTo (
                    juce::CharPointer_UTF8 (name), juce::CharPointer_ASCII (entity.name), (int) length) == 0)
            {
                out += entity.character;
                return;
            }
        }

        out.append (name, length);
    }

    // Appends document bytes [p, end) of an attribute value or of character data as the
    // framework's parser reads them: references decoded (treeAppendEntity for names) and, in
    // character data, a carriage return with or without its line feed read as one line feed.
    // The bytes are the document's own, so every reference in them ends.
    void treeAppendAsWritten (std::string& out, const char* p, const char* end, bool characterData)
    {
        while (p < end)
        {
            const auto* special = p;
            while (special < end && *special != '&' && ! (characterData && *special == '\r'))
                ++special;
            out.append (p, (size_t) (special - p));
            p = special;
            if (p == end)
                break;

            if (*p == '\r')
            {
                out += '\n';
                p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
                continue;
            }

            const auto* semicolon = static_cast<const char*> (std::memchr (p, ';', (size_t) (end - p)));
            if (semicolon == nullptr)
            {
                out.append (p, (size_t) (end - p));
                break;
            }

            if (p[1] == '#')
            {
                const bool hex = p[2] == 'x' || p[2] == 'X';
                juce::uint64 value = 0;
                for (const auto* digit = p + (hex ? 3 : 2); digit < semicolon; ++digit)
                    value = juce::jmin ((juce::uint64) 0x110000,
                                        value * (hex ? 16u : 10u) + (juce::uint64) juce::jmax (0, juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *digit)));
                treeAppendUTF8 (out, (juce::uint32) value);
            }
            else
            {
                treeAppendEntity (out, p + 1, (size_t) (semicolon - p - 1));
            }

            p = semicolon + 1;
        }
    }

    // Whether expat, told the text is UTF-8, would still read it as UTF-16: it begins with a
    // UTF-16 byte-order mark, or one of its first two bytes is zero (expat's guess of UTF-16
    // without a mark).
    bool treeReadAsUTF16 (const char* text, size_t size) noexcept
    {
        if (size < 2)
            return false;
        const auto first = (juce::uint8) text[0], second = (juce::uint8) text[1];
        return (first == 0xfe && second == 0xff) || (first == 0xff && second == 0xfe) || first == 0 || second == 0;
    }

    bool treeTagWrittenWithReferencesOrLineEnds (const char* tag, size_t length) noexcept
    {
        for (size_t i = 0; i < length; ++i)
        {
            const auto c = tag[i];
            if (c == '&' || c == '\t' || c == '\n' || c == '\r')
                return true;
        }
        return false;
    }

    juce::String treeText (const char* start, const char* end)
    {
        return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (end));
    }

    /** One read of one document. Expat parses the text; the handlers build the tree. Elements
        still open, and the finished children of each, wait in two stacks until their end tag,
        so that a child is never appended by walking its siblings. */
    class OutsideTreeBuilder
    {
    public:
        /** original holds the document as given; parse() may be handed a masked copy of it
            (treeMaskTolerated), with the same bytes everywhere but at the masked characters. */
        explicit OutsideTreeBuilder (const char* originalText, bool readsMaskedCopy)
            : original (originalText), masked (readsMaskedCopy), parser (XML_ParserCreate ("UTF-8"))
        {
        }

        ~OutsideTreeBuilder()
        {
            if (parser != nullptr)
                XML_ParserFree (parser);
        }

        std::unique_ptr<juce::XmlElement> parse (const char* text, size_t size, KOutsideXmlRefusal& refusal)
        {
            refusal = {};
            if (parser == nullptr || size > (size_t) std::numeric_limits<int>::max())
            {
                refusal.kind = KOutsideXmlRefusal::Kind::notReadable;
                refusal.logText = "document not readable";
                return nullptr;
            }

            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characters);
            XML_SetCdataSectionHandler (parser, startCharacterSection, endCharacterSection);
            XML_SetProcessingInstructionHandler (parser, instruction);
            XML_SetCommentHandler (parser, comment);
            XML_SetSkippedEntityHandler (parser, skippedEntity);
            XML_SetAttlistDeclHandler (parser, attributeDeclaration);
            // A default handler keeps references to declared entities unexpanded in content:
            // they come to it as written. Without a handler for external entities expat reads
            // no other file.
            XML_SetDefaultHandler (parser, otherText);

            // One call with the whole text: given in pieces, expat reads a document of this
            // size more than twice as slowly.
            const auto status = XML_Parse (parser, size > 0 ? text : "", (int) size, XML_TRUE);
            if (status == XML_STATUS_OK && ! stopped && root != nullptr)
                return std::move (root);

            if (tooDeep)
            {
                refusal.kind = KOutsideXmlRefusal::Kind::nestedTooDeep;
                refusal.logText = "elements nested deeper than " + juce::String (KUtility::kMaxOutsideXMLDepth);
            }
            else if (instructionInside)
            {
                // The framework's parser never returned from one followed by text in an element.
                refusal.kind = KOutsideXmlRefusal::Kind::notWellFormed;
                refusal.line = instructionLine;
                refusal.column = instructionColumn;
                refusal.logText = "processing instruction inside the document";
            }
            else
            {
                const auto code = XML_GetErrorCode (parser);
                refusal.kind = code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN || code == XML_ERROR_PARTIAL_CHAR
                                       || code == XML_ERROR_UNCLOSED_CDATA_SECTION
                                   ? KOutsideXmlRefusal::Kind::cutShort
                                   : KOutsideXmlRefusal::Kind::notWellFormed;
                refusal.line = (int) juce::jmin ((XML_Size) std::numeric_limits<int>::max(), XML_GetCurrentLineNumber (parser));
                refusal.column = (int) juce::jmin ((XML_Size) std::numeric_limits<int>::max() - 1, XML_GetCurrentColumnNumber (parser)) + 1;
                refusal.logText = juce::String (XML_ErrorString (code)) + " at line " + juce::String (refusal.line) + ", column "
                                  + juce::String (refusal.column);
            }

            return nullptr;
        }

    private:
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            size_t firstChild; // its children's place in children
        };

        static OutsideTreeBuilder& self (void* userData) noexcept { return *static_cast<OutsideTreeBuilder*> (userData); }

        void stop()
        {
            stopped = true;
            XML_StopParser (parser, XML_FALSE);
        }

        const char* eventStart() const noexcept { return original + XML_GetCurrentByteIndex (parser); }
        const char* eventEnd() const noexcept { return eventStart() + XML_GetCurrentByteCount (parser); }

        // A document names its elements and attributes with few names, many times: each is
        // looked up in the framework's pool of names once.
        const juce::Identifier& pooledName (const XML_Char* text)
        {
            const std::string_view key (text);
            if (const auto found = names.find (key); found != names.end())
                return found->second;

            const juce::Identifier name (text);
            return names.emplace (std::string_view (name.getCharPointer().getAddress(), key.size()), name).first->second;
        }

        void appendText (const char* start, const char* end)
        {
            const auto before = text.size();
            text.append (start, (size_t) (end - start));
            if (! textKept)
                textKept = treeHoldsNonWhitespace (text.data() + before, text.data() + text.size());
        }

        // Text runs from one piece of markup to the next, across comments, as the framework's
        // parser reads it; text that is only white space makes no element.
        void endText()
        {
            if (textKept && ! open.empty())
                children.emplace_back (juce::XmlElement::createTextElement (treeText (text.data(), text.data() + text.size())));
            text.clear();
            textKept = false;
        }

        // The values of the attributes as written: the framework's parser keeps them so, with
        // only references read, where expat folds white space in them and expands every entity.
        void readAttributesAsWritten (const XML_Char** attributes, int specified)
        {
            // In a well-formed start tag no quote stands before a value: from the name on, the
            // next quote opens the next value, and the same quote closes it.
            const auto* p = eventStart();
            const auto* end = eventEnd();
            valuesAsWritten.clear();
            for (int i = 0; i + 1 < specified; i += 2)
            {
                while (p < end && *p != '"' && *p != '\'')
                    ++p;
                if (p == end)
                    break;

                const auto quote = *p++;
                const auto* valueStart = p;
                while (p < end && *p != quote)
                    ++p;

                treeAppendAsWritten (valuesAsWritten.emplace_back(), valueStart, p, false);
                attributeList.push_back ({ attributes[i], valuesAsWritten.back() });
                if (p < end)
                    ++p;
            }
        }

        // An element with the attributes listed, in their order.
        std::unique_ptr<juce::XmlElement> makeElement (const XML_Char* name)
        {
            if (attributeList.size() > kTreeFewAttributes)
                if (auto element = parseStartTag (name))
                    return element;

            auto element = std::make_unique<juce::XmlElement> (pooledName (name));
            for (const auto& [attribute, value] : attributeList)
                element->setAttribute (pooledName (attribute), treeText (value.data(), value.data() + value.size()));
            return element;
        }

        // The framework's setAttribute looks for the name among the attributes set before it,
        // so setting them one by one takes time in the square of their number; its parser
        // appends each. A tag of many attributes is therefore written out again here, every
        // value escaped, and read by that parser (expat has refused a name given twice). Null
        // when it reads otherwise (a name it does not take): the attributes are then set one
        // by one.
        std::unique_ptr<juce::XmlElement> parseStartTag (const XML_Char* name) const
        {
            std::string tag ("<");
            tag += name;
            for (const auto& [attribute, value] : attributeList)
            {
                tag.append (" ").append (attribute).append ("=\"");
                for (const auto c : value)
                {
                    if (c == '&')
                        tag += "&amp;";
                    else if (c == '"')
                        tag += "&quot;";
                    else
                        tag += c;
                }
                tag += '"';
            }
            tag += "/>";

            auto element = juce::XmlDocument (treeText (tag.data(), tag.data() + tag.size())).getDocumentElement();
            if (element == nullptr || element->getTagName() != juce::StringRef (name) || element->getNumAttributes() != (int) attributeList.size())
                return nullptr;
            return element;
        }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            auto& builder = self (userData);
            if (builder.stopped)
                return;

            builder.endText();
            builder.rootBegun = true;
            if ((int) builder.open.size() >= KUtility::kMaxOutsideXMLDepth)
            {
                builder.tooDeep = true;
                builder.stop();
                return;
            }

            const int specified = XML_GetSpecifiedAttributeCount (builder.parser);
            builder.attributeList.clear();
            // Expat folds white space in values and expands every entity in them, and
            // declared attribute types fold more; the framework's parser keeps values as
            // written, with only references read.
            if (specified > 0 && (builder.masked || builder.attributesDeclared
                                  || treeTagWrittenWithReferencesOrLineEnds (builder.eventStart(), (size_t) XML_GetCurrentByteCount (builder.parser))))
            {
                builder.readAttributesAsWritten (attributes, specified);
            }
            else
            {
                for (int i = 0; i + 1 < specified; i += 2)
                    builder.attributeList.push_back ({ attributes[i], attributes[i + 1] });
            }

            builder.open.push_back ({ builder.makeElement (name), builder.children.size() });
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            auto& builder = self (userData);
            if (builder.stopped || builder.open.empty())
                return;

            builder.endText();
            auto closing = std::move (builder.open.back());
            builder.open.pop_back();

            for (auto i = builder.children.size(); i > closing.firstChild; --i)
                closing.element->prependChildElement (builder.children[i - 1].release());
            builder.children.resize (closing.firstChild);

            if (builder.open.empty())
                builder.root = std::move (closing.element);
            else
                builder.children.push_back (std::move (closing.element));
        }

        static void XMLCALL characters (void* userData, const XML_Char* data, int length)
        {
            auto& builder = self (userData);
            if (builder.stopped || builder.inCharacterSection || builder.open.empty())
                return;

            if (! builder.masked)
            {
                builder.appendText (data, data + length);
                return;
            }

            // The masked characters are read from the document as given.
            const auto* start = juce::jmax (builder.eventStart(), builder.readUpTo);
            const auto* end = builder.eventEnd();
            if (start >= end)
                return;
            std::string read;
            treeAppendAsWritten (read, start, end, true);
            builder.appendText (read.data(), read.data() + read.size());
            builder.readUpTo = end;
        }

        static void XMLCALL startCharacterSection (void* userData)
        {
            auto& builder = self (userData);
            if (builder.stopped)
                return;

            builder.endText();
            builder.inCharacterSection = true;
            builder.characterSectionStart = builder.eventEnd();
        }

        // A CDATA section is a text element of its own, its text as written, even when empty.
        static void XMLCALL endCharacterSection (void* userData)
        {
            auto& builder = self (userData);
            if (builder.stopped)
                return;

            builder.inCharacterSection = false;
            if (! builder.open.empty())
                builder.children.emplace_back (juce::XmlElement::createTextElement (treeText (builder.characterSectionStart, builder.eventStart())));
        }

        static void XMLCALL instruction (void* userData, const XML_Char*, const XML_Char*)
        {
            auto& builder = self (userData);
            if (builder.stopped || ! builder.rootBegun)
                return;

            builder.instructionInside = true;
            builder.instructionLine = (int) juce::jmin ((XML_Size) std::numeric_limits<int>::max(), XML_GetCurrentLineNumber (builder.parser));
            builder.instructionColumn = (int) juce::jmin ((XML_Size) std::numeric_limits<int>::max() - 1, XML_GetCurrentColumnNumber (builder.parser)) + 1;
            builder.stop();
        }

        static void XMLCALL comment (void*, const XML_Char*) {}

        static void XMLCALL skippedEntity (void* userData, const XML_Char* name, int isParameterEntity)
        {
            auto& builder = self (userData);
            if (builder.stopped || isParameterEntity != 0 || builder.open.empty())
                return;

            std::string read;
            treeAppendEntity (read, name, std::strlen (name));
            builder.appendText (read.data(), read.data() + read.size());
        }

        static void XMLCALL attributeDeclaration (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            self (userData).attributesDeclared = true;
        }

        // Inside the root only references to declared entities reach this handler.
        static void XMLCALL otherText (void* userData, const XML_Char* data, int length)
        {
            auto& builder = self (userData);
            if (builder.stopped || builder.open.empty() || builder.inCharacterSection || length < 3 || data[0] != '&' || data[length - 1] != ';')
                return;

            std::string read;
            treeAppendEntity (read, data + 1, (size_t) length - 2);
            builder.appendText (read.data(), read.data() + read.size());
        }

        const char* const original;
        const bool masked;
        XML_Parser parser;

        std::unordered_map<std::string_view, juce::Identifier> names; // keys point into the values' text
        std::vector<std::pair<const XML_Char*, std::string_view>> attributeList; // of the start tag being read
        std::deque<std::string> valuesAsWritten;                                  // its values, where read as written
        std::vector<OpenElement> open;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
        std::unique_ptr<juce::XmlElement> root;

        std::string text;
        bool textKept = false;
        const char* readUpTo = nullptr;
        bool inCharacterSection = false;
        const char* characterSectionStart = nullptr;

        bool attributesDeclared = false;
        bool rootBegun = false;
        bool stopped = false;
        bool tooDeep = false;
        bool instructionInside = false;
        int instructionLine = 0;
        int instructionColumn = 0;

        JUCE_DECLARE_NON_COPYABLE (OutsideTreeBuilder)
    };
}

namespace KUtility
{
    std::unique_ptr<juce::XmlElement> KbuildOutsideXMLTree (const char* text, size_t size, KOutsideXmlRefusal& refusal)
    {
        // Expat reads bytes that begin with a UTF-16 mark, or with a zero byte in either of the
        // first two places, as UTF-16 whatever encoding it is told, while the builder takes
        // values and text from the bytes as UTF-8: such text would read with every attribute
        // that holds a reference or a line end garbled. It is refused here; the caller decodes
        // it first (KdecodeOutsideText).
        if (treeReadAsUTF16 (text, size))
        {
            refusal = {};
            refusal.kind = KOutsideXmlRefusal::Kind::notWellFormed;
            refusal.line = 1;
            refusal.column = 1;
            refusal.logText = "text not in UTF-8 at line 1, column 1";
            return nullptr;
        }

        auto root = OutsideTreeBuilder (text, false).parse (text, size, refusal);
        if (root != nullptr || refusal.kind == KOutsideXmlRefusal::Kind::nestedTooDeep)
            return root;

        // Expat refuses the tolerated characters: a document that holds some is read again
        // with them masked, and they are taken from the document as given.
        std::string masked;
        if (! treeMaskTolerated (text, size, masked))
            return nullptr;

        return OutsideTreeBuilder (text, true).parse (masked.data(), masked.size(), refusal);
    }
}
