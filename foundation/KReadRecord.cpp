#include "foundation/KReadRecord.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KXmlText.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The parts of a comparison, named so that the comparison (a class of the record) may hold
// them; nothing outside this file uses them.
namespace KReadRecordParts
{
    thread_local KReadRecord* currentReadRecord = nullptr;

    // Text between markup has no name of its own; it is named as XML names such nodes.
    constexpr const char* kTextName = "#text";

    // The longest value shown in a log line.
    constexpr int kLoggedValueLength = 64;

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

    // Element names are matched whatever their letter case.
    std::string readRecordFolded (const char* name)
    {
        std::string folded (name);
        for (auto& c : folded)
            if (c >= 'a' && c <= 'z')
                c = (char) (c - 'a' + 'A');
        return folded;
    }

    /** What the comparison needs of one written element: its name, the names of its
        attributes, the values of those that tell it from its siblings, and its children.
        Each is kept in the shape's flat lists: the element holds where its part starts. */
    struct ShapeElement
    {
        int name = -1;
        int firstAttribute = 0, attributeCount = 0;  // in the shape's attribute numbers
        int firstIdentity = 0, identityCount = 0;    // in the shape's identity values
        int firstChild = -1, lastChild = -1, nextSibling = -1;
    };

    /** The shape of a written document: far smaller and quicker to make than the framework's
        tree of it, which the comparison does not need. Names are numbered as they are met;
        the framework's pooled names of the document read find their numbers by address. The
        identity values may point into the text read, which must outlive the shape. */
    class WrittenShape
    {
    public:
        WrittenShape() { textName = elementName (kTextName); }
        WrittenShape (const WrittenShape&) = delete;
        WrittenShape& operator= (const WrittenShape&) = delete;

        const ShapeElement* root() const noexcept { return top >= 0 ? &elements[(size_t) top] : nullptr; }

        const ShapeElement* firstChild (const ShapeElement& element) const noexcept { return at (element.firstChild); }
        const ShapeElement* nextSibling (const ShapeElement& element) const noexcept { return at (element.nextSibling); }

        bool hasAttribute (const ShapeElement& element, int number) const noexcept
        {
            if (number < 0)
                return false;
            const auto* first = attributes.data() + element.firstAttribute;
            return std::find (first, first + element.attributeCount, number) != first + element.attributeCount;
        }

        /** The value of identity attribute i of the element, null when it has none. */
        const std::string_view* identity (const ShapeElement& element, int i) const noexcept
        {
            for (int k = element.firstIdentity; k < element.firstIdentity + element.identityCount; ++k)
                if (identities[(size_t) k].first == i)
                    return &identities[(size_t) k].second;
            return nullptr;
        }

        /** Reads the document from its text; false when it is no document. */
        bool read (const char* data, size_t size)
        {
            // The console's own writer puts out a simple form, read here at once; anything else
            // is read by expat.
            if (scan (data, data + size))
                return true;

            reset();
            if (size > (size_t) std::numeric_limits<int>::max())
                return false;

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
        void read (const juce::XmlElement& element)
        {
            top = shapeOf (element);
        }

        /** The number of a name of an element read, -1 when no written element has it. */
        int findElementName (const juce::XmlElement& element)
        {
            if (element.isTextElement())
                return textName;
            const auto& tag = element.getTagName();
            const void* address = tag.getCharPointer().getAddress();
            if (const auto found = elementAddresses.find (address); found != elementAddresses.end())
                return found->second;
            const auto folded = readRecordFolded (tag.toRawUTF8());
            const auto found = elementNames.find (std::string_view (folded));
            const int number = found != elementNames.end() ? found->second : -1;
            elementAddresses.emplace (address, number);
            return number;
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
            const auto found = attributeNames.find (std::string_view (name.toRawUTF8()));
            const int number = found != attributeNames.end() ? found->second : -1;
            attributeAddresses.emplace (address, number);
            return number;
        }

    private:
        const ShapeElement* at (int index) const noexcept { return index >= 0 ? &elements[(size_t) index] : nullptr; }

        void reset()
        {
            elements.clear();
            attributes.clear();
            identities.clear();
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

        void addAttribute (int element, std::string_view name, std::string_view value, bool kept)
        {
            const int number = attributeName (name);
            attributes.push_back (number);
            auto& made = elements[(size_t) element];
            ++made.attributeCount;
            if (const int index = identityIndexes[(size_t) number]; index >= 0)
            {
                identities.emplace_back (index, kept ? value : std::string_view (keptValues.emplace_back (value)));
                ++made.identityCount;
            }
        }

        /** The form the console writes: an XML declaration, then elements whose attribute
            values stand in double quotes, and text; false, with the shape left unfinished, at
            anything else (a comment, a section, a character reference in a class or name). */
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
                        addAttribute (made, attribute, raw, true);
                    }
                    else
                    {
                        if (! unescape (valueStart, valueEnd, value))
                            return false;
                        addAttribute (made, attribute, value, false);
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
            const auto folded = readRecordFolded (std::string (name).c_str());
            return numberOf (folded, elementNames, keptNames);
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

        int shapeOf (const juce::XmlElement& element)
        {
            const int made = begin (element.isTextElement() ? textName : elementName (element.getTagName().toRawUTF8()));
            for (int i = 0; i < element.getNumAttributes(); ++i)
                addAttribute (made, element.getAttributeName (i).toRawUTF8(), element.getAttributeValue (i).toRawUTF8(), false);

            open.push_back (made);
            for (auto* child : element.getChildIterator())
                shapeOf (*child);
            open.pop_back();
            return made;
        }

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
                shape.addAttribute (made, attributeTexts[i], attributeTexts[i + 1], false);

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
        std::vector<int> attributes;
        std::vector<std::pair<int, std::string_view>> identities;
        std::deque<std::string> keptValues;   // identity values that are not in the text as read
        std::vector<int> open;
        int top = -1;
        bool textPending = false;
        std::deque<std::string> keptNames;
        std::unordered_map<std::string_view, int> elementNames, attributeNames;
        std::vector<int> identityIndexes; // by attribute number
        std::unordered_map<const void*, int> elementAddresses, attributeAddresses, identityAddresses;
        int textName = -1;
    };

    // The identity attributes of an element read, by their index in kIdentityAttributes.
    using ReadIdentity = std::array<const juce::String*, kIdentityCount>;

    ReadIdentity readIdentityOf (const juce::XmlElement& element, WrittenShape& shape)
    {
        ReadIdentity values {};
        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (const int k = shape.findIdentityIndex (element.getAttributeName (i)); k >= 0)
                values[(size_t) k] = &element.getAttributeValue (i);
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
        for (int i = 0; i < kIdentityCount; ++i)
            if (const auto* value = shape.identity (element, i))
                key.append (kIdentityAttributes[i]).append ("=").append (*value).append ("\x1f");
        return key;
    }

    bool sameIdentity (const ReadIdentity& read, const WrittenShape& shape, const ShapeElement& written)
    {
        for (int i = 0; i < kIdentityCount; ++i)
        {
            const auto* inRead = read[(size_t) i];
            const auto* inWritten = shape.identity (written, i);
            if ((inRead == nullptr) != (inWritten == nullptr) || (inRead != nullptr && std::string_view (inRead->toRawUTF8()) != *inWritten))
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
            for (size_t i = 0; i < elements.size(); ++i)
                if (! taken[i])
                    return take (i);
            return nullptr;
        }
    };

    WrittenChildren* findChildren (std::vector<WrittenChildren>& children, int name, size_t& last)
    {
        if (name < 0)
            return nullptr;

        // Children of one name mostly stand together: the last one found is tried first.
        if (last < children.size() && children[last].name == name)
            return &children[last];

        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].name == name)
            {
                last = i;
                return &children[i];
            }
        return nullptr;
    }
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
        own->valuesNotKept.addIfNotAlreadyThere (attribute);
}

void KReadRecord::KnoteConverted (const juce::XmlElement& element)
{
    if (auto* own = notesFor (element))
        own->converted = true;
}

void KReadRecord::KnoteAttributeConverted (const juce::XmlElement& element, const juce::String& attribute)
{
    if (auto* own = notesFor (element))
        own->attributesConverted.addIfNotAlreadyThere (attribute);
}

void KReadRecord::KnoteReplaced (const juce::XmlElement& element)
{
    if (auto* own = notesFor (element))
        own->replaced = true;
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
    };

    Comparison (const KReadRecord& recordToUse, WrittenShape& shapeToUse, KNotKeptReport& reportToFill, const juce::String& ownerToLog)
        : record (recordToUse), shape (shapeToUse), report (reportToFill), owner (ownerToLog)
    {
    }

    void compare (const juce::XmlElement& read, const ShapeElement& written, const Path* parent)
    {
        // The path is spelled out only for a log line: most elements have none.
        const Path path { parent, &read };
        const auto* own = record.findNotes (read);

        for (int i = 0; i < read.getNumAttributes(); ++i)
        {
            const auto& name = read.getAttributeName (i);
            const bool valueNotKept = own != nullptr && own->valuesNotKept.contains (name);
            const bool converted = own != nullptr && (own->converted || own->attributesConverted.contains (name));
            if (! valueNotKept && (converted || shape.hasAttribute (written, shape.findAttributeName (name))))
                continue;

            ++report.attributeCount;
            report.attributeNames.addIfNotAlreadyThere (name);
            KUtility::KwriteLogText (K_LOG_WARNING, owner + ": Attribute " + name + "=\"" + read.getAttributeValue (i).substring (0, kLoggedValueLength)
                                                        + "\" of " + describe (path) + (valueNotKept ? " is not kept as read" : " is not saved back")
                                                        + ": left out. Skipping");
        }

        if (read.getFirstChildElement() == nullptr)
            return;

        std::vector<WrittenChildren> children;
        size_t last = 0;
        for (const auto* child = shape.firstChild (written); child != nullptr; child = shape.nextSibling (*child))
        {
            auto* same = findChildren (children, child->name, last);
            if (same == nullptr)
            {
                children.emplace_back();
                same = &children.back();
                same->name = child->name;
                last = children.size() - 1;
            }
            same->elements.push_back (child);
            same->taken.push_back (false);
        }

        // Each read child with the written one in its place, when there is one: first the child
        // in turn or of the same identity, then, for a child whose identity the save changed (an
        // older class number), the first one left. Told in document order.
        std::vector<std::pair<const juce::XmlElement*, const ShapeElement*>> pairs;
        std::vector<std::pair<size_t, WrittenChildren*>> missedTurn;
        last = 0;
        for (auto* child : read.getChildIterator())
        {
            // A section replaced by a later one is what the load dropped: the later one is the
            // one written back.
            if (const auto* childNotes = record.findNotes (*child); childNotes != nullptr && childNotes->replaced)
            {
                pairs.push_back ({ child, nullptr });
                continue;
            }

            auto* same = findChildren (children, shape.findElementName (*child), last);
            pairs.push_back ({ child, same != nullptr ? same->takeSame (readIdentityOf (*child, shape), shape) : nullptr });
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
                continue;

            const bool replaced = childNotes != nullptr && childNotes->replaced;
            ++report.elementCount;
            report.elementNames.addIfNotAlreadyThere (readRecordName (*child));
            KUtility::KwriteLogText (K_LOG_WARNING, owner + ": Element " + KUtility::KdescribeXmlElement (*child) + " of " + describe (path)
                                                        + (replaced ? " is replaced by a later one" : " is not saved back")
                                                        + ": left out. Skipping");
        }
    }

private:
    /** "ROOT / ELEMENT \"name\" / ..." as KdescribeXmlElement names each. */
    static juce::String describe (const Path& path)
    {
        const auto here = KUtility::KdescribeXmlElement (*path.element);
        return path.parent != nullptr ? describe (*path.parent) + " / " + here : here;
    }

    const KReadRecord& record;
    WrittenShape& shape;
    KNotKeptReport& report;
    const juce::String& owner;
};

void KReadRecord::KcompareWithWritten (const juce::XmlElement& read, const juce::XmlElement& written, KNotKeptReport& report,
                                       const juce::String& owner) const
{
    WrittenShape shape;
    shape.read (written);
    Comparison (*this, shape, report, owner).compare (read, *shape.root(), nullptr);
}

bool KReadRecord::KcompareWithWrittenText (const juce::XmlElement& read, const void* data, size_t size, KNotKeptReport& report,
                                           const juce::String& owner) const
{
    WrittenShape shape;
    if (shape.read (static_cast<const char*> (data), size))
    {
        Comparison (*this, shape, report, owner).compare (read, *shape.root(), nullptr);
        return true;
    }

    // What expat refuses as it stands (a control character written as a reference) the
    // framework's tree reads.
    const auto tree = KUtility::KparseOutsideXMLText (juce::String::fromUTF8 (static_cast<const char*> (data), (int) size));
    if (tree == nullptr)
        return false;

    KcompareWithWritten (read, *tree, report, owner);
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

        juce::String text;
        if (report.elementCount > 0)
            text << report.elementCount << KgetLocalizedMessageText (report.elementCount == 1 ? kMessageNotKeptElement : kMessageNotKeptElements)
                 << names (report.elementNames);

        if (report.attributeCount > 0)
        {
            if (text.isNotEmpty())
                text << KgetLocalizedMessageText (kMessageNotKeptAnd);
            text << report.attributeCount
                 << KgetLocalizedMessageText (report.attributeCount == 1 ? kMessageNotKeptAttribute : kMessageNotKeptAttributes)
                 << names (report.attributeNames);
        }

        if (text.isNotEmpty())
            text << KgetLocalizedMessageText (report.elementCount + report.attributeCount == 1 ? kMessageNotKeptEndOne : kMessageNotKeptEnd);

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
