#include "foundation/KReadRecord.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KXmlText.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The parts of a comparison, named so that the comparison (a class of the record) may hold
// them; nothing outside this file uses them.
namespace KReadRecordParts
{
    thread_local KReadRecord* currentReadRecord = nullptr;

    // Text between markup has no name of its own: the shape numbers it under a name no
    // element can have, and the user and the log know it as text.
    constexpr const char* kShapeTextName = "#text";
    constexpr const char* kTextName = "text";

    // The longest value shown in a log line.
    constexpr int kLoggedValueLength = 64;

    // The most attributes of one element told one by one in the log; the rest in one line.
    constexpr int kMaxLoggedAttributes = 16;

    // Elements of up to this many attributes are searched in turn: quicker than an index.
    constexpr int kFewAttributes = 16;

    constexpr const char* kFalseWord = "FALSE";

    juce::String readRecordName (const juce::XmlElement& element)
    {
        return element.isTextElement() ? juce::String (kTextName) : element.getTagName();
    }

    // The attributes by which one of several children of one name is told from the others:
    // its class, component ID, name and number, a value's parameter address, a link's ends.
    constexpr const char* kIdentityAttributes[] = { "DEF_ID", "COMP_ID", "NAME", "ID", "MT", "C", "A", "P",
                                                     "SRCID", "DSTID", "SRCIDX", "DSTIDX" };

    constexpr int kIdentityCount = (int) std::size (kIdentityAttributes);

    bool readRecordSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::string_view readRecordTrimmed (std::string_view text) noexcept
    {
        while (! text.empty() && readRecordSpace (text.front()))
            text.remove_prefix (1);
        while (! text.empty() && readRecordSpace (text.back()))
            text.remove_suffix (1);
        return text;
    }

    bool readRecordSameIgnoringCase (std::string_view a, std::string_view b) noexcept
    {
        const auto upper = [] (char c) { return c >= 'a' && c <= 'z' ? (char) (c - 'a' + 'A') : c; };
        return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [&upper] (char x, char y) { return upper (x) == upper (y); });
    }

    // Whether the text read (ended by a zero) is the written value byte for byte, as nearly
    // every value is: told without measuring the text read first.
    bool readRecordSameBytes (const char* read, std::string_view written) noexcept
    {
        for (const auto c : written)
        {
            if (c == 0 || *read != c)
                return false;
            ++read;
        }
        return *read == 0;
    }

    // Element names are matched whatever their letter case.
    std::string readRecordFolded (std::string_view name)
    {
        std::string folded (name);
        for (auto& c : folded)
            if (c >= 'a' && c <= 'z')
                c = (char) (c - 'a' + 'A');
        return folded;
    }

    /** A decimal number as text gives it: value = digits x 10^exponent, the digits without
        leading or trailing zeros (none for zero), so that two spellings of one number are
        equal field by field. */
    struct DecimalNumber
    {
        bool negative = false;
        std::string digits;
        long long exponent = 0;
        long long lastDigitExponent = 0;  // the place of the last digit as written ("1.50": -2)
        bool fractionForm = false;        // written with a point or an exponent
        std::string_view text;            // without white space or a plus sign, for a double

        bool operator== (const DecimalNumber& other) const noexcept
        {
            return digits == other.digits && (digits.empty() || (negative == other.negative && exponent == other.exponent));
        }

        /** Reads white space, an optional sign, digits with an optional point and fraction,
            an optional exponent, white space: nothing else. */
        bool parse (std::string_view written)
        {
            auto p = readRecordTrimmed (written);
            if (! p.empty() && (p.front() == '+' || p.front() == '-'))
            {
                negative = p.front() == '-';
                p.remove_prefix (1);
            }
            text = p;

            const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
            size_t i = 0;
            long long fractionDigits = 0;
            for (; i < p.size() && isDigit (p[i]); ++i)
                digits.push_back (p[i]);
            if (i < p.size() && p[i] == '.')
            {
                fractionForm = true;
                for (++i; i < p.size() && isDigit (p[i]); ++i, ++fractionDigits)
                    digits.push_back (p[i]);
            }
            if (digits.empty())
                return false;

            long long written10 = 0;
            if (i < p.size() && (p[i] == 'e' || p[i] == 'E'))
            {
                fractionForm = true;
                ++i;
                bool negativeExponent = false;
                if (i < p.size() && (p[i] == '+' || p[i] == '-'))
                    negativeExponent = p[i++] == '-';
                const auto start = i;
                // No real value has an exponent of more than nine digits; such text is no number here.
                for (; i < p.size() && isDigit (p[i]) && i - start < 9; ++i)
                    written10 = written10 * 10 + (p[i] - '0');
                if (i == start)
                    return false;
                if (negativeExponent)
                    written10 = -written10;
            }
            if (i != p.size())
                return false;

            exponent = written10 - fractionDigits;
            lastDigitExponent = exponent;
            const auto first = digits.find_first_not_of ('0');
            digits.erase (0, first == std::string::npos ? digits.size() : first);
            while (! digits.empty() && digits.back() == '0')
            {
                digits.pop_back();
                ++exponent;
            }
            return true;
        }

        /** The number as a double; false when it has none (beyond its range). */
        bool toDouble (double& value) const noexcept
        {
            const auto* end = text.data() + text.size();
            const auto [at, error] = std::from_chars (text.data(), end, value);
            if (error != std::errc() || at != end || ! std::isfinite (value))
                return false;
            if (negative)
                value = -value;
            return true;
        }
    };

    // A whole number written is a field of whole numbers: the value read must be that number
    // exactly ("12.4" read as 12 is another value), at any length (2^63 is not -2^63). A number
    // written with a fraction is a field kept as a float and written rounded ("%g", six
    // digits): the value read is kept when it rounds to what is written, or agrees with it to
    // a float's precision, which is all the console ever holds of it.
    bool readRecordSameNumber (std::string_view read, std::string_view written)
    {
        DecimalNumber writtenNumber, readNumber;
        if (! writtenNumber.parse (written) || ! readNumber.parse (read))
            return false;
        if (readNumber == writtenNumber)
            return true;
        if (! writtenNumber.fractionForm && ! readNumber.fractionForm)
            return false;

        double r = 0.0, w = 0.0;
        if (! readNumber.toDouble (r) || ! writtenNumber.toDouble (w))
            return false;
        auto allowed = std::abs (w) * (double) std::numeric_limits<float>::epsilon();
        if (writtenNumber.fractionForm && std::abs (writtenNumber.lastDigitExponent) < 300)
            allowed = std::max (allowed, 0.5 * std::pow (10.0, (double) writtenNumber.lastDigitExponent));
        return std::abs (r - w) <= allowed;
    }

    /** What the comparison needs of one written element: its name, its attributes with their
        values, the ones that tell it from its siblings, and its children. Each is kept in the
        shape's flat lists: the element holds where its part starts. */
    struct ShapeElement
    {
        int name = -1;
        int firstAttribute = 0, attributeCount = 0;  // in the shape's attributes
        int firstIdentity = 0, identityCount = 0;    // in the shape's identities
        int firstChild = -1, lastChild = -1, nextSibling = -1;
    };

    /** An attribute written: its name's number and where its value stands, in the text read
        (as it stood there, no reference in it) or, with kOwnValue set, in the shape's own. */
    struct ShapeAttribute
    {
        int name = -1;
        juce::uint32 valueStart = 0;
        juce::uint32 valueLength = 0;
    };

    constexpr juce::uint32 kOwnValue = 0x80000000u;

    /** The shape of a written document: far smaller and quicker to make than the framework's
        tree of it, which the comparison does not need. Names are numbered as they are met;
        the framework's pooled names of the document read find their numbers by address.
        Values may stand in the text read, which must outlive the shape. */
    class WrittenShape
    {
    public:
        WrittenShape() { textName = elementName (kShapeTextName); }
        WrittenShape (const WrittenShape&) = delete;
        WrittenShape& operator= (const WrittenShape&) = delete;

        const ShapeElement* root() const noexcept { return top >= 0 ? &elements[(size_t) top] : nullptr; }

        const ShapeElement* firstChild (const ShapeElement& element) const noexcept { return at (element.firstChild); }
        const ShapeElement* nextSibling (const ShapeElement& element) const noexcept { return at (element.nextSibling); }

        const ShapeAttribute* attributesOf (const ShapeElement& element) const noexcept { return attributes.data() + element.firstAttribute; }

        std::string_view value (const ShapeAttribute& attribute) const noexcept
        {
            if ((attribute.valueStart & kOwnValue) != 0)
                return std::string_view (ownValues).substr (attribute.valueStart & ~kOwnValue, attribute.valueLength);
            return std::string_view (text + attribute.valueStart, attribute.valueLength);
        }

        /** The value of identity attribute i of the element; false when it has none. */
        bool identity (const ShapeElement& element, int i, std::string_view& found) const noexcept
        {
            for (int k = element.firstIdentity; k < element.firstIdentity + element.identityCount; ++k)
                if (identities[(size_t) k].first == i)
                {
                    found = value (attributes[(size_t) identities[(size_t) k].second]);
                    return true;
                }
            return false;
        }

        int numberOfAttributeNames() const noexcept { return (int) identityIndexes.size(); }

        /** Reads the document from its text, which must outlive the shape; false when it is
            no document. */
        bool read (const char* data, size_t size)
        {
            // Values are found by their place in the text: it is no larger than the reader's.
            if (size > (size_t) std::numeric_limits<int>::max())
                return false;
            text = data;

            // The console's own writer puts out a simple form, read here at once; anything else
            // is read by expat.
            if (scan (data, data + size))
                return true;

            reset();
            auto* parser = XML_ParserCreate ("UTF-8");
            if (parser == nullptr)
                return false;

            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characters);
            const bool parsed = XML_Parse (parser, data, (int) size, XML_TRUE) == XML_STATUS_OK && top >= 0;
            XML_ParserFree (parser);
            return parsed;
        }

        /** Takes the shape of a tree the framework holds. */
        void read (const juce::XmlElement& element);

        /** The number of a name of an element read, -1 when no written element has it. */
        int findElementName (const juce::XmlElement& element)
        {
            if (element.isTextElement())
                return textName;
            const auto& tag = element.getTagName();
            const void* address = tag.getCharPointer().getAddress();
            if (const auto found = elementAddresses.find (address); found != elementAddresses.end())
                return found->second;
            const int number = findElementName (std::string_view (tag.toRawUTF8()));
            elementAddresses.emplace (address, number);
            return number;
        }

        /** The number of an element name, -1 when no written element has it. */
        int findElementName (std::string_view name) const
        {
            const auto found = elementNames.find (std::string_view (readRecordFolded (name)));
            return found != elementNames.end() ? found->second : -1;
        }

        /** The index in kIdentityAttributes of an attribute name read, -1 for another name. */
        int findIdentityIndex (const juce::String& name)
        {
            const void* address = name.getCharPointer().getAddress();
            if (const auto found = identityAddresses.find (address); found != identityAddresses.end())
                return found->second;
            const int index = identityIndex (std::string_view (name.toRawUTF8()));
            identityAddresses.emplace (address, index);
            return index;
        }

        /** The number of an attribute name read, -1 when no written element has it. */
        int findAttributeName (const juce::String& name)
        {
            const void* address = name.getCharPointer().getAddress();
            if (const auto found = attributeAddresses.find (address); found != attributeAddresses.end())
                return found->second;
            const int number = findAttributeName (std::string_view (name.toRawUTF8()));
            attributeAddresses.emplace (address, number);
            return number;
        }

        /** The number of an attribute name, -1 when no written element has it. */
        int findAttributeName (std::string_view name) const
        {
            const auto found = attributeNames.find (name);
            return found != attributeNames.end() ? found->second : -1;
        }

    private:
        const ShapeElement* at (int index) const noexcept { return index >= 0 ? &elements[(size_t) index] : nullptr; }

        void reset()
        {
            elements.clear();
            attributes.clear();
            identities.clear();
            ownValues.clear();
            open.clear();
            top = -1;
            textPending = false;
        }

        static bool isNameEnd (char c) noexcept { return readRecordSpace (c) || c == '>' || c == '/' || c == '='; }

        // The value with its references read; false for a reference the scan does not read.
        static bool unescape (const char* start, const char* end, std::string& value)
        {
            value.clear();
            for (const char* p = start; p < end; ++p)
            {
                if (*p != '&')
                {
                    value.push_back (*p);
                    continue;
                }

                const auto* semicolon = static_cast<const char*> (std::memchr (p, ';', (size_t) (end - p)));
                if (semicolon == nullptr)
                    return false;
                const std::string_view reference (p + 1, (size_t) (semicolon - p - 1));
                if (reference == "amp")       value.push_back ('&');
                else if (reference == "lt")   value.push_back ('<');
                else if (reference == "gt")   value.push_back ('>');
                else if (reference == "quot") value.push_back ('"');
                else if (reference == "apos") value.push_back ('\'');
                else                          return false; // character references: left to expat
                p = semicolon;
            }
            return true;
        }

        // A new element, a child of the one open (or the root); its index.
        int begin (int name)
        {
            const int index = (int) elements.size();
            auto& made = elements.emplace_back();
            made.name = name;
            made.firstAttribute = (int) attributes.size();
            made.firstIdentity = (int) identities.size();
            if (! open.empty())
            {
                auto& parent = elements[(size_t) open.back()];
                if (parent.lastChild >= 0)
                    elements[(size_t) parent.lastChild].nextSibling = index;
                else
                    parent.firstChild = index;
                parent.lastChild = index;
            }
            return index;
        }

        // An attribute of the element last begun, its value standing in the text read.
        void addAttributeInText (int element, std::string_view name, std::string_view value)
        {
            addAttribute (element, name, (juce::uint32) (value.data() - text), value.size());
        }

        // An attribute of the element last begun, its value kept by the shape.
        void addAttributeOwned (int element, std::string_view name, std::string_view value)
        {
            // The values kept are shorter than the text they were read from, within the bound of read().
            jassert (ownValues.size() + value.size() < kOwnValue);
            const auto start = (juce::uint32) ownValues.size() | kOwnValue;
            ownValues.append (value);
            addAttribute (element, name, start, value.size());
        }

        void addAttribute (int element, std::string_view name, juce::uint32 valueStart, size_t valueLength)
        {
            const int number = attributeName (name);
            auto& made = elements[(size_t) element];
            if (const int index = identityIndexes[(size_t) number]; index >= 0)
            {
                identities.emplace_back (index, (int) attributes.size());
                ++made.identityCount;
            }
            attributes.push_back ({ number, valueStart, (juce::uint32) valueLength });
            ++made.attributeCount;
        }

        /** The form the console writes: an XML declaration, then elements whose attribute
            values stand in double quotes, and text; false, with the shape left unfinished, at
            anything else (a comment, a section, a character reference in a value). */
        bool scan (const char* p, const char* end)
        {
            // Room for every element and attribute at once: a large project grows no list.
            elements.reserve ((size_t) std::count (p, end, '<') / 2 + 1);
            const auto equals = (size_t) std::count (p, end, '=');
            attributes.reserve (equals);
            identities.reserve (equals);

            if (end - p >= 5 && std::memcmp (p, "<?xml", 5) == 0)
            {
                const char* closing = "?>";
                const auto* close = std::search (p, end, closing, closing + 2);
                if (close == end)
                    return false;
                p = close + 2;
            }

            std::string value;
            while (p < end)
            {
                const auto* less = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)));
                const auto* textEnd = less != nullptr ? less : end;
                for (; p < textEnd && ! textPending; ++p)
                    textPending = ! readRecordSpace (*p);
                if (less == nullptr)
                    break;

                p = less + 1;
                if (p >= end || *p == '!' || *p == '?')
                    return false;

                if (*p == '/')
                {
                    const auto* close = static_cast<const char*> (std::memchr (p, '>', (size_t) (end - p)));
                    if (close == nullptr || open.empty()
                        || elementName (std::string_view (p + 1, (size_t) (close - p - 1))) != elements[(size_t) open.back()].name)
                        return false;
                    endText();
                    open.pop_back();
                    p = close + 1;
                    continue;
                }

                const auto* nameStart = p;
                while (p < end && ! isNameEnd (*p))
                    ++p;
                if (p == end || p == nameStart)
                    return false;

                endText();
                if (open.empty() && top >= 0)
                    return false;
                const int made = begin (elementName (std::string_view (nameStart, (size_t) (p - nameStart))));
                if (open.empty())
                    top = made;

                for (;;)
                {
                    while (p < end && readRecordSpace (*p))
                        ++p;
                    if (p == end)
                        return false;
                    if (*p == '>')
                    {
                        open.push_back (made);
                        ++p;
                        break;
                    }
                    if (*p == '/')
                    {
                        if (p + 1 >= end || p[1] != '>')
                            return false;
                        p += 2;
                        break;
                    }

                    const auto* attributeStart = p;
                    while (p < end && ! isNameEnd (*p))
                        ++p;
                    if (p + 1 >= end || *p != '=' || p[1] != '"' || p == attributeStart)
                        return false;
                    const std::string_view attribute (attributeStart, (size_t) (p - attributeStart));
                    const auto* valueStart = p + 2;
                    const auto* valueEnd = static_cast<const char*> (std::memchr (valueStart, '"', (size_t) (end - valueStart)));
                    if (valueEnd == nullptr || std::memchr (valueStart, '<', (size_t) (valueEnd - valueStart)) != nullptr)
                        return false;

                    const std::string_view raw (valueStart, (size_t) (valueEnd - valueStart));
                    if (raw.find ('&') == std::string_view::npos)
                    {
                        addAttributeInText (made, attribute, raw);
                    }
                    else
                    {
                        if (! unescape (valueStart, valueEnd, value))
                            return false;
                        addAttributeOwned (made, attribute, value);
                    }
                    p = valueEnd + 1;
                }
            }

            endText();
            return open.empty() && top >= 0;
        }

        // A name's number, the name kept once; found by its text without a copy.
        static int numberOf (std::string_view name, std::unordered_map<std::string_view, int>& numbers, std::deque<std::string>& kept)
        {
            if (const auto found = numbers.find (name); found != numbers.end())
                return found->second;
            const auto& stored = kept.emplace_back (name);
            return numbers.emplace (std::string_view (stored), (int) numbers.size()).first->second;
        }

        int elementName (std::string_view name)
        {
            // Written names are mostly in upper case already: only others are folded.
            if (std::none_of (name.begin(), name.end(), [] (char c) { return c >= 'a' && c <= 'z'; }))
                return numberOf (name, elementNames, keptNames);
            return numberOf (readRecordFolded (name), elementNames, keptNames);
        }

        int attributeName (std::string_view name)
        {
            const int number = numberOf (name, attributeNames, keptNames);
            if ((size_t) number >= identityIndexes.size())
                identityIndexes.push_back (identityIndex (name));
            return number;
        }

        static int identityIndex (std::string_view name)
        {
            for (int i = 0; i < kIdentityCount; ++i)
                if (name == kIdentityAttributes[i])
                    return i;
            return -1;
        }

        int shapeOf (const juce::XmlElement& element);

        // Text that is not only white space is a child of its own, as the framework reads it.
        void endText()
        {
            if (textPending && ! open.empty())
                begin (textName);
            textPending = false;
        }

        static WrittenShape& self (void* userData) noexcept { return *static_cast<WrittenShape*> (userData); }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributeTexts)
        {
            auto& shape = self (userData);
            shape.endText();
            const bool isRoot = shape.open.empty();
            const int made = shape.begin (shape.elementName (name));
            for (int i = 0; attributeTexts[i] != nullptr && attributeTexts[i + 1] != nullptr; i += 2)
                shape.addAttributeOwned (made, attributeTexts[i], attributeTexts[i + 1]);

            if (isRoot)
                shape.top = made;
            shape.open.push_back (made);
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            auto& shape = self (userData);
            shape.endText();
            if (! shape.open.empty())
                shape.open.pop_back();
        }

        static void XMLCALL characters (void* userData, const XML_Char* data, int length)
        {
            auto& shape = self (userData);
            for (int i = 0; i < length && ! shape.textPending; ++i)
                shape.textPending = ! readRecordSpace (data[i]);
        }

        std::vector<ShapeElement> elements;
        std::vector<ShapeAttribute> attributes;
        std::vector<std::pair<int, int>> identities;  // index in kIdentityAttributes, attribute
        const char* text = nullptr;
        std::string ownValues;
        std::vector<int> open;
        int top = -1;
        bool textPending = false;
        std::deque<std::string> keptNames;
        std::unordered_map<std::string_view, int> elementNames, attributeNames;
        std::vector<int> identityIndexes; // by attribute number
        std::unordered_map<const void*, int> elementAddresses, attributeAddresses, identityAddresses;
        int textName = -1;
    };

    /** The attributes of an element read, name and value, in their order. The framework
        reaches an element's attributes only by their index, walking its list from the first
        each time; an element of many is read once through a named-value set, which the
        framework fills in one walk. */
    class ReadAttributes
    {
    public:
        explicit ReadAttributes (const juce::XmlElement& elementToRead) : element (elementToRead), count (element.getNumAttributes())
        {
            if (count <= kFewAttributes)
                return;

            juce::NamedValueSet all;
            all.setFromXmlAttributes (element);
            names.reserve ((size_t) count);
            values.reserve ((size_t) count);
            for (int i = 0; i < all.size(); ++i)
            {
                const auto& held = *all.getVarPointerAt (i);
                if (held.isBinaryData())
                {
                    // The set reads a value of a name "base64:..." as data, under the rest of
                    // the name: that one is looked up as written.
                    names.emplace_back ("base64:" + all.getName (i).toString());
                    values.push_back (element.getStringAttribute (names.back()));
                }
                else
                {
                    names.push_back (all.getName (i));
                    values.push_back (held.toString());
                }
            }
            count = (int) names.size();
        }

        int size() const noexcept { return count; }

        const juce::String& name (int i) const
        {
            return names.empty() ? element.getAttributeName (i) : names[(size_t) i].toString();
        }

        const juce::String& value (int i) const
        {
            return values.empty() ? element.getAttributeValue (i) : values[(size_t) i];
        }

    private:
        const juce::XmlElement& element;
        int count = 0;
        std::vector<juce::Identifier> names;
        std::vector<juce::String> values;
    };

    void WrittenShape::read (const juce::XmlElement& element)
    {
        text = nullptr;
        top = shapeOf (element);
    }

    int WrittenShape::shapeOf (const juce::XmlElement& element)
    {
        const int made = begin (element.isTextElement() ? textName : elementName (element.getTagName().toRawUTF8()));
        const ReadAttributes all (element);
        for (int i = 0; i < all.size(); ++i)
            addAttributeOwned (made, all.name (i).toRawUTF8(), all.value (i).toRawUTF8());

        open.push_back (made);
        for (auto* child : element.getChildIterator())
            shapeOf (*child);
        open.pop_back();
        return made;
    }

    // The identity attributes of an element read, by their index in kIdentityAttributes.
    using ReadIdentity = std::array<const juce::String*, kIdentityCount>;

    ReadIdentity readIdentityOf (const ReadAttributes& attributes, WrittenShape& shape)
    {
        ReadIdentity values {};
        for (int i = 0; i < attributes.size(); ++i)
            if (const int k = shape.findIdentityIndex (attributes.name (i)); k >= 0)
                values[(size_t) k] = &attributes.value (i);
        return values;
    }

    // The attributes by which a child is told from its siblings, spelled out the same way for
    // an element read and one written.
    std::string identityOf (const ReadIdentity& values)
    {
        std::string key;
        for (int i = 0; i < kIdentityCount; ++i)
            if (const auto* value = values[(size_t) i])
                key.append (kIdentityAttributes[i]).append ("=").append (value->toRawUTF8()).append ("\x1f");
        return key;
    }

    std::string identityOf (const WrittenShape& shape, const ShapeElement& element)
    {
        std::string key;
        std::string_view value;
        for (int i = 0; i < kIdentityCount; ++i)
            if (shape.identity (element, i, value))
                key.append (kIdentityAttributes[i]).append ("=").append (value).append ("\x1f");
        return key;
    }

    bool sameIdentity (const ReadIdentity& read, const WrittenShape& shape, const ShapeElement& written)
    {
        std::string_view value;
        for (int i = 0; i < kIdentityCount; ++i)
        {
            const auto* inRead = read[(size_t) i];
            const bool inWritten = shape.identity (written, i, value);
            if ((inRead == nullptr) == inWritten || (inRead != nullptr && std::string_view (inRead->toRawUTF8()) != value))
                return false;
        }
        return true;
    }

    // The written children of one name, which the read children of that name take: the one
    // in turn when it is the same child (the same identity), else the one of the same
    // identity, else, once every read child has had its turn, the first one left.
    struct WrittenChildren
    {
        int name = -1;
        std::vector<const ShapeElement*> elements;
        std::vector<bool> taken;
        size_t next = 0;
        size_t firstLeft = 0;
        std::unordered_multimap<std::string, size_t> byIdentity; // made when a turn is missed
        bool indexed = false;

        const ShapeElement* take (size_t i)
        {
            taken[i] = true;
            return elements[i];
        }

        const ShapeElement* takeSame (const ReadIdentity& read, const WrittenShape& shape)
        {
            while (next < elements.size() && taken[next])
                ++next;
            if (next == elements.size())
                return nullptr;

            if (sameIdentity (read, shape, *elements[next]))
                return take (next++);

            if (! indexed)
            {
                for (size_t i = next; i < elements.size(); ++i)
                    if (! taken[i])
                        byIdentity.emplace (identityOf (shape, *elements[i]), i);
                indexed = true;
            }

            for (auto [at, end] = byIdentity.equal_range (identityOf (read)); at != end; ++at)
                if (! taken[at->second])
                {
                    const auto i = at->second;
                    byIdentity.erase (at);
                    return take (i);
                }
            return nullptr;
        }

        const ShapeElement* takeFirstLeft()
        {
            for (; firstLeft < elements.size(); ++firstLeft)
                if (! taken[firstLeft])
                    return take (firstLeft++);
            return nullptr;
        }
    };

    /** The children of a written element, by their name: found in turn among a few names, by
        an index among many. */
    class WrittenChildGroups
    {
    public:
        WrittenChildGroups (const WrittenShape& shape, const ShapeElement& parent)
        {
            for (const auto* child = shape.firstChild (parent); child != nullptr; child = shape.nextSibling (*child))
            {
                auto* same = find (child->name);
                if (same == nullptr)
                {
                    same = &groups.emplace_back();
                    same->name = child->name;
                    if (groups.size() > kFewGroups)
                        for (size_t i = byName.size(); i < groups.size(); ++i)
                            byName.emplace (groups[i].name, i);
                }
                same->elements.push_back (child);
                same->taken.push_back (false);
            }
        }

        WrittenChildGroups (const WrittenChildGroups&) = delete;
        WrittenChildGroups& operator= (const WrittenChildGroups&) = delete;

        /** The children named by the number, null when there is none. */
        WrittenChildren* find (int name)
        {
            if (name < 0)
                return nullptr;
            if (byName.empty())
            {
                for (auto& group : groups)
                    if (group.name == name)
                        return &group;
                return nullptr;
            }
            const auto found = byName.find (name);
            return found != byName.end() ? &groups[found->second] : nullptr;
        }

    private:
        static constexpr size_t kFewGroups = 8;

        std::vector<WrittenChildren> groups;  // made whole before any is taken from
        std::unordered_map<int, size_t> byName;
    };

    // A list of distinct names in their order, told apart in constant time.
    class DistinctNames
    {
    public:
        explicit DistinctNames (juce::StringArray& namesToFill) : names (namesToFill), known (names.begin(), names.end()) {}

        void add (const juce::String& name)
        {
            if (known.insert (name).second)
                names.add (name);
        }

    private:
        juce::StringArray& names;
        std::unordered_set<juce::String> known;
    };
}

using namespace KReadRecordParts;

KReadRecord::KReadRecord() noexcept : previous (currentReadRecord)
{
    currentReadRecord = this;
}

KReadRecord::~KReadRecord()
{
    currentReadRecord = previous;
}

KReadRecord::Notes* KReadRecord::notesFor (const juce::XmlElement& element)
{
    auto* record = currentReadRecord;
    return record != nullptr ? &record->notes[&element] : nullptr;
}

const KReadRecord::Notes* KReadRecord::findNotes (const juce::XmlElement& element) const
{
    if (notes.empty())
        return nullptr;
    const auto found = notes.find (&element);
    return found != notes.end() ? &found->second : nullptr;
}

void KReadRecord::KnoteValueNotKept (const juce::XmlElement& element, const juce::String& attribute)
{
    if (auto* own = notesFor (element))
        own->valuesNotKept.insert (attribute);
}

void KReadRecord::KnoteConverted (const juce::XmlElement& element, std::initializer_list<const char*> attributesConverted)
{
    if (auto* own = notesFor (element))
    {
        own->converted = true;
        for (const auto* attribute : attributesConverted)
            own->attributesConverted.insert (attribute);
    }
}

void KReadRecord::KnoteAttributeConverted (const juce::XmlElement& element, const juce::String& attribute)
{
    if (auto* own = notesFor (element))
        own->attributesConverted.insert (attribute);
}

void KReadRecord::KnoteMoved (const juce::XmlElement& element, const juce::String& newParent)
{
    if (auto* own = notesFor (element))
        own->movedUnder = newParent;
}

void KReadRecord::KnoteReplaced (const juce::XmlElement& element)
{
    if (auto* own = notesFor (element))
        own->replaced = true;
}

bool KReadRecord::KisSameValue (std::string_view read, std::string_view written)
{
    if (read == written)
        return true;

    if (written == KXmlText::kTrueWord || written == kFalseWord)
    {
        const auto meant = readRecordTrimmed (read);
        return readRecordSameIgnoringCase (meant, written) || meant == (written == kFalseWord ? "0" : "1");
    }

    return readRecordSameNumber (read, written);
}

/** One comparison of a document read with the shape of what the loaded objects wrote. */
class KReadRecord::Comparison
{
public:
    /** Where an element stands: its parents' links, up to the root. */
    struct Path
    {
        const Path* parent;
        const juce::XmlElement* element;
        mutable juce::String described;  // spelled out for the first log line that needs it
    };

    Comparison (const KReadRecord& recordToUse, WrittenShape& shapeToUse, KNotKeptReport& reportToFill, const juce::String& ownerToLog,
                const std::vector<KComputedAttribute>& computedAttributes)
        : record (recordToUse), shape (shapeToUse), report (reportToFill), owner (ownerToLog)
    {
        for (const auto& entry : computedAttributes)
        {
            const int attribute = shape.findAttributeName (std::string_view (entry.attribute));
            const int element = entry.element != nullptr ? shape.findElementName (std::string_view (entry.element)) : kAnyElement;
            if (attribute >= 0 && (element >= 0 || entry.element == nullptr))
                computed.insert (computedKey (element, attribute));
        }
    }

    void compare (const juce::XmlElement& read, const ShapeElement& written, const Path* parent)
    {
        const Path path { parent, &read, {} };
        const auto* own = record.findNotes (read);
        const ReadAttributes attributes (read);
        compareAttributes (attributes, written, path, own);

        if (read.getFirstChildElement() == nullptr)
            return;

        WrittenChildGroups children (shape, written);
        std::vector<std::pair<int, std::unique_ptr<WrittenChildGroups>>> movedInto;  // children of a new parent, by its name

        // Each read child with the written one in its place, when there is one: first the child
        // in turn or of the same identity, then, for a child whose identity the save changed (an
        // older class number), the first one left. Told in document order.
        std::vector<std::pair<const juce::XmlElement*, const ShapeElement*>> pairs;
        std::vector<std::pair<size_t, WrittenChildren*>> missedTurn;
        for (auto* child : read.getChildIterator())
        {
            const auto* childNotes = record.findNotes (*child);

            // A section replaced by a later one is what the load dropped: the later one is the
            // one written back.
            if (childNotes != nullptr && childNotes->replaced)
            {
                pairs.push_back ({ child, nullptr });
                continue;
            }

            auto* among = &children;
            if (childNotes != nullptr && childNotes->movedUnder.isNotEmpty())
                among = writtenChildrenOf (childNotes->movedUnder, children, movedInto);

            auto* same = among != nullptr ? among->find (shape.findElementName (*child)) : nullptr;
            pairs.push_back ({ child, same != nullptr ? same->takeSame (readIdentityOf (ReadAttributes (*child), shape), shape) : nullptr });
            if (pairs.back().second == nullptr)
                missedTurn.push_back ({ pairs.size() - 1, same });
        }

        for (const auto& [index, same] : missedTurn)
            if (same != nullptr)
                pairs[index].second = same->takeFirstLeft();

        for (const auto& [child, counterpart] : pairs)
        {
            if (counterpart != nullptr)
            {
                if (! child->isTextElement())
                    compare (*child, *counterpart, &path);
                continue;
            }

            const auto* childNotes = record.findNotes (*child);
            if (childNotes != nullptr && childNotes->converted)
                compareConverted (*child, *childNotes, &path);
            else
                tellElement (*child, path, childNotes != nullptr && childNotes->replaced);
        }
    }

private:
    static constexpr int kAnyElement = -1;

    static juce::int64 computedKey (int element, int attribute) noexcept
    {
        return (juce::int64) (((juce::uint64) (juce::uint32) element << 32) | (juce::uint32) attribute);
    }

    bool isComputed (int element, int attribute) const
    {
        return ! computed.empty()
               && (computed.count (computedKey (element, attribute)) > 0 || computed.count (computedKey (kAnyElement, attribute)) > 0);
    }

    /** The written attribute of the element named by the number, null when it has none. */
    const ShapeAttribute* findWritten (const ShapeElement& written, int name)
    {
        if (name < 0)
            return nullptr;

        const auto* first = shape.attributesOf (written);
        if (written.attributeCount <= kFewAttributes)
        {
            for (int k = 0; k < written.attributeCount; ++k)
                if (first[k].name == name)
                    return first + k;
            return nullptr;
        }

        // An element of many attributes is indexed once, by name number.
        if (indexed != &written)
        {
            indexed = &written;
            if (slotOf.empty())
            {
                slotOf.assign ((size_t) shape.numberOfAttributeNames(), 0);
                stampOf.assign ((size_t) shape.numberOfAttributeNames(), 0);
            }
            ++stamp;
            for (int k = 0; k < written.attributeCount; ++k)
            {
                slotOf[(size_t) first[k].name] = k;
                stampOf[(size_t) first[k].name] = stamp;
            }
        }
        return stampOf[(size_t) name] == stamp ? first + slotOf[(size_t) name] : nullptr;
    }

    void compareAttributes (const ReadAttributes& attributes, const ShapeElement& written, const Path& path, const Notes* own)
    {
        int told = 0;
        for (int i = 0; i < attributes.size(); ++i)
        {
            const auto& name = attributes.name (i);
            if (own != nullptr && own->valuesNotKept.count (name) > 0)
            {
                tellAttribute (path, name, attributes.value (i), true, " is not kept as read: left out. Skipping", told);
                continue;
            }
            if (own != nullptr && own->attributesConverted.count (name) > 0)
                continue;

            const int number = shape.findAttributeName (name);
            const auto* writtenAttribute = findWritten (written, number);
            if (writtenAttribute == nullptr)
            {
                tellAttribute (path, name, attributes.value (i), false, " is not saved back: left out. Skipping", told);
                continue;
            }

            const auto& value = attributes.value (i);
            const auto writtenValue = shape.value (*writtenAttribute);
            if (readRecordSameBytes (value.toRawUTF8(), writtenValue)
                || KisSameValue (std::string_view (value.toRawUTF8(), value.getNumBytesAsUTF8()), writtenValue) || isComputed (written.name, number))
                continue;

            tellAttribute (path, name, value, true,
                           " is saved back as \"" + juce::String::fromUTF8 (writtenValue.data(), (int) writtenValue.size()).substring (0, kLoggedValueLength)
                               + "\": its value is not kept as read. Skipping",
                           told);
        }

        if (told > kMaxLoggedAttributes)
            KUtility::KwriteLogText (K_LOG_WARNING, owner + ": " + juce::String (told - kMaxLoggedAttributes) + " more attributes of "
                                                        + describe (path) + " are not kept as read: left out. Skipping");
    }

    /** What a converted element that is written nowhere holds beyond what was converted. */
    void compareConverted (const juce::XmlElement& read, const Notes& own, const Path* parent)
    {
        const Path path { parent, &read, {} };
        const ReadAttributes attributes (read);
        int told = 0;
        for (int i = 0; i < attributes.size(); ++i)
            if (own.attributesConverted.count (attributes.name (i)) == 0)
                tellAttribute (path, attributes.name (i), attributes.value (i), false, " is not converted: left out. Skipping", told);

        for (auto* child : read.getChildIterator())
        {
            const auto* childNotes = record.findNotes (*child);
            if (childNotes != nullptr && childNotes->converted)
                compareConverted (*child, *childNotes, &path);
            else
                tellElement (*child, path, false);
        }
    }

    /** The written children of the first child named newParent that the written element holds. */
    WrittenChildGroups* writtenChildrenOf (const juce::String& newParent, WrittenChildGroups& children,
                                           std::vector<std::pair<int, std::unique_ptr<WrittenChildGroups>>>& movedInto)
    {
        const int name = shape.findElementName (std::string_view (newParent.toRawUTF8()));
        for (auto& [parentName, groups] : movedInto)
            if (parentName == name)
                return groups.get();

        const auto* same = children.find (name);
        if (same == nullptr || same->elements.empty())
            return nullptr;
        return movedInto.emplace_back (name, std::make_unique<WrittenChildGroups> (shape, *same->elements.front())).second.get();
    }

    void tellAttribute (const Path& path, const juce::String& name, const juce::String& value, bool valueNotKept, const juce::String& what, int& told)
    {
        ++report.attributeCount;
        attributeNames.add (name);
        if (valueNotKept)
        {
            ++report.valueCount;
            valueNames.add (name);
        }
        else
        {
            leftOutNames.add (name);
        }

        // An element of thousands of attributes is named in a few lines.
        if (++told <= kMaxLoggedAttributes)
            KUtility::KwriteLogText (K_LOG_WARNING, owner + ": Attribute " + name + "=\"" + value.substring (0, kLoggedValueLength) + "\" of "
                                                        + describe (path) + what);
    }

    void tellElement (const juce::XmlElement& element, const Path& parent, bool replaced)
    {
        ++report.elementCount;
        elementNames.add (readRecordName (element));
        const auto what = element.isTextElement() ? juce::String ("Text") : "Element " + KUtility::KdescribeXmlElement (element);
        KUtility::KwriteLogText (K_LOG_WARNING, owner + ": " + what + " of " + describe (parent)
                                                    + (replaced ? " is replaced by a later one" : " is not saved back") + ": left out. Skipping");
    }

    /** "ROOT / ELEMENT \"name\" / ..." as KdescribeXmlElement names each. */
    static const juce::String& describe (const Path& path)
    {
        if (path.described.isEmpty())
        {
            const auto here = KUtility::KdescribeXmlElement (*path.element);
            path.described = path.parent != nullptr ? describe (*path.parent) + " / " + here : here;
        }
        return path.described;
    }

    const KReadRecord& record;
    WrittenShape& shape;
    KNotKeptReport& report;
    const juce::String& owner;
    DistinctNames elementNames { report.elementNames }, attributeNames { report.attributeNames }, leftOutNames { report.leftOutNames },
        valueNames { report.valueNames };
    std::unordered_set<juce::int64> computed;  // computedKey (element name, attribute name)
    const ShapeElement* indexed = nullptr;
    std::vector<int> slotOf, stampOf;
    int stamp = 0;
};

void KReadRecord::KcompareWithWritten (const juce::XmlElement& read, const juce::XmlElement& written, KNotKeptReport& report,
                                       const juce::String& owner, const std::vector<KComputedAttribute>& computed) const
{
    WrittenShape shape;
    shape.read (written);
    Comparison (*this, shape, report, owner, computed).compare (read, *shape.root(), nullptr);
}

bool KReadRecord::KcompareWithWrittenText (const juce::XmlElement& read, const void* data, size_t size, KNotKeptReport& report,
                                           const juce::String& owner, const std::vector<KComputedAttribute>& computed) const
{
    WrittenShape shape;
    if (shape.read (static_cast<const char*> (data), size))
    {
        Comparison (*this, shape, report, owner, computed).compare (read, *shape.root(), nullptr);
        return true;
    }

    // What expat refuses as it stands (a control character written as a reference) the
    // framework's tree reads.
    const auto tree = KUtility::KparseOutsideXMLText (juce::String::fromUTF8 (static_cast<const char*> (data), (int) size));
    if (tree == nullptr)
        return false;

    KcompareWithWritten (read, *tree, report, owner, computed);
    return true;
}

namespace KUtility
{
    juce::String KdescribeXmlElement (const juce::XmlElement& element)
    {
        constexpr int shownNameLength = 64;
        const auto name = element.getStringAttribute ("NAME").substring (0, shownNameLength);
        const auto tag = readRecordName (element);
        return name.isEmpty() ? tag : tag + " \"" + name + "\"";
    }

    juce::String KdescribeNotKept (const KNotKeptReport& report)
    {
        const auto names = [] (const juce::StringArray& all)
        {
            juce::StringArray shown;
            for (int i = 0; i < juce::jmin (all.size(), kMaxNotKeptNamesShown); ++i)
                shown.add (all[i]);
            if (all.size() > kMaxNotKeptNamesShown)
                shown.add (juce::String::fromUTF8 ("\xe2\x80\xa6"));
            return shown.joinIntoString (", ");
        };

        // A report filled by hand may give its attributes without telling left-out ones from
        // values: they are then all left out.
        const int values = juce::jlimit (0, report.attributeCount, report.valueCount);
        const int leftOut = report.attributeCount - values;
        const auto& leftOutNames = report.leftOutNames.isEmpty() && values == 0 ? report.attributeNames : report.leftOutNames;

        juce::String text;
        if (report.elementCount > 0)
            text << report.elementCount << KgetLocalizedMessageText (report.elementCount == 1 ? kMessageNotKeptElement : kMessageNotKeptElements)
                 << names (report.elementNames);

        if (leftOut > 0)
        {
            if (text.isNotEmpty())
                text << KgetLocalizedMessageText (kMessageNotKeptAnd);
            text << leftOut << KgetLocalizedMessageText (leftOut == 1 ? kMessageNotKeptAttribute : kMessageNotKeptAttributes)
                 << names (leftOutNames);
        }

        if (text.isNotEmpty())
            text << KgetLocalizedMessageText (report.elementCount + leftOut == 1 ? kMessageNotKeptEndOne : kMessageNotKeptEnd);

        if (values > 0)
        {
            if (text.isNotEmpty())
                text << "\n\n";
            text << values << KgetLocalizedMessageText (values == 1 ? kMessageValueNotKept : kMessageValuesNotKept) << names (report.valueNames)
                 << KgetLocalizedMessageText (values == 1 ? kMessageValueNotKeptEnd : kMessageValuesNotKeptEnd);
        }

        if (report.replacedCharacters > 0)
        {
            if (text.isNotEmpty())
                text << "\n\n";
            text << KgetLocalizedMessageText (kMessageTextReplacedAtLine) << report.firstReplacedLine
                 << KgetLocalizedMessageText (kMessageTextReplacedEnd);
        }

        if (! report.feedbackLoops.isEmpty())
        {
            if (text.isNotEmpty())
                text << "\n\n";
            text << KgetLocalizedMessageText (kMessageFeedbackLoops) << "\n" << report.feedbackLoops.joinIntoString ("\n");
        }

        return text;
    }
}
