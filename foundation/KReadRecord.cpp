#include "foundation/KReadRecord.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KXmlText.h"

#include <unordered_map>

namespace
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

    juce::String identityOf (const juce::XmlElement& element)
    {
        juce::String key;
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto& name = element.getAttributeName (i);
            for (const auto* identity : kIdentityAttributes)
                if (name == identity)
                {
                    key << name << '=' << element.getAttributeValue (i) << '\x1f';
                    break;
                }
        }
        return key;
    }

    // Whether two elements have the same identity (identityOf), without spelling it out.
    bool sameIdentity (const juce::XmlElement& a, const juce::XmlElement& b)
    {
        for (const auto* identity : kIdentityAttributes)
        {
            const auto* inA = a.hasAttribute (identity) ? &a.getStringAttribute (identity) : nullptr;
            const auto* inB = b.hasAttribute (identity) ? &b.getStringAttribute (identity) : nullptr;
            if ((inA == nullptr) != (inB == nullptr) || (inA != nullptr && *inA != *inB))
                return false;
        }
        return true;
    }

    // The written children of one name, which the read children of that name take: the one
    // in turn when it is the same child (the same identity), else the one of the same
    // identity, else, once every read child has had its turn, the first one left.
    struct WrittenChildren
    {
        juce::String name;
        std::vector<const juce::XmlElement*> elements;
        std::vector<bool> taken;
        size_t next = 0;
        std::unordered_multimap<juce::String, size_t> byIdentity; // made when a turn is missed
        bool indexed = false;

        const juce::XmlElement* take (size_t i)
        {
            taken[i] = true;
            return elements[i];
        }

        const juce::XmlElement* takeSame (const juce::XmlElement& read)
        {
            while (next < elements.size() && taken[next])
                ++next;
            if (next == elements.size())
                return nullptr;

            if (sameIdentity (read, *elements[next]))
                return take (next++);

            const auto key = identityOf (read);

            if (! indexed)
            {
                for (size_t i = next; i < elements.size(); ++i)
                    if (! taken[i])
                        byIdentity.emplace (identityOf (*elements[i]), i);
                indexed = true;
            }

            for (auto [at, end] = byIdentity.equal_range (key); at != end; ++at)
                if (! taken[at->second])
                {
                    const auto i = at->second;
                    byIdentity.erase (at);
                    return take (i);
                }
            return nullptr;
        }

        const juce::XmlElement* takeFirstLeft()
        {
            for (size_t i = 0; i < elements.size(); ++i)
                if (! taken[i])
                    return take (i);
            return nullptr;
        }
    };

    WrittenChildren* findChildren (std::vector<WrittenChildren>& children, const juce::String& name, size_t& last)
    {
        // Children of one name mostly stand together: the last one found is tried first.
        if (last < children.size() && children[last].name.equalsIgnoreCase (name))
            return &children[last];

        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].name.equalsIgnoreCase (name))
            {
                last = i;
                return &children[i];
            }
        return nullptr;
    }
}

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

juce::String KReadRecord::Path::KdescribePath() const
{
    const auto here = KUtility::KdescribeXmlElement (*element);
    return parent != nullptr ? parent->KdescribePath() + " / " + here : here;
}

void KReadRecord::KnoteReplaced (const juce::XmlElement& element)
{
    if (auto* own = notesFor (element))
        own->replaced = true;
}

void KReadRecord::KcompareWithWritten (const juce::XmlElement& read, const juce::XmlElement& written, KNotKeptReport& report,
                                       const juce::String& owner) const
{
    compare (read, written, report, owner, nullptr);
}

void KReadRecord::compare (const juce::XmlElement& read, const juce::XmlElement& written, KNotKeptReport& report,
                           const juce::String& owner, const Path* parent) const
{
    // The path is spelled out only for a log line: most elements have none.
    const Path path { parent, &read };
    const auto here = [&path] { return path.KdescribePath(); };
    const auto* own = findNotes (read);

    for (int i = 0; i < read.getNumAttributes(); ++i)
    {
        const auto& name = read.getAttributeName (i);
        const bool valueNotKept = own != nullptr && own->valuesNotKept.contains (name);
        const bool converted = own != nullptr && (own->converted || own->attributesConverted.contains (name));
        if (! valueNotKept && (converted || written.hasAttribute (name)))
            continue;

        ++report.attributeCount;
        report.attributeNames.addIfNotAlreadyThere (name);
        KUtility::KwriteLogText (K_LOG_WARNING, owner + ": Attribute " + name + "=\"" + read.getAttributeValue (i).substring (0, kLoggedValueLength)
                                                    + "\" of " + here() + (valueNotKept ? " is not kept as read" : " is not saved back")
                                                    + ": left out. Skipping");
    }

    if (read.getFirstChildElement() == nullptr)
        return;

    std::vector<WrittenChildren> children;
    size_t last = 0;
    for (auto* child : written.getChildIterator())
    {
        const auto name = readRecordName (*child);
        auto* same = findChildren (children, name, last);
        if (same == nullptr)
        {
            children.push_back ({});
            same = &children.back();
            same->name = name;
            last = children.size() - 1;
        }
        same->elements.push_back (child);
        same->taken.push_back (false);
    }

    // Each read child with the written one in its place, when there is one: first the child
    // in turn or of the same identity, then, for a child whose identity the save changed (an
    // older class number), the first one left. Told in document order.
    std::vector<std::pair<const juce::XmlElement*, const juce::XmlElement*>> pairs;
    std::vector<std::pair<size_t, WrittenChildren*>> missedTurn;
    last = 0;
    for (auto* child : read.getChildIterator())
    {
        // A section replaced by a later one is what the load dropped: the later one is the
        // one written back.
        if (const auto* childNotes = findNotes (*child); childNotes != nullptr && childNotes->replaced)
        {
            pairs.push_back ({ child, nullptr });
            continue;
        }

        auto* same = findChildren (children, readRecordName (*child), last);
        pairs.push_back ({ child, same != nullptr ? same->takeSame (*child) : nullptr });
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
                compare (*child, *counterpart, report, owner, &path);
            continue;
        }

        const auto* childNotes = findNotes (*child);
        if (childNotes != nullptr && childNotes->converted)
            continue;

        const bool replaced = childNotes != nullptr && childNotes->replaced;
        ++report.elementCount;
        report.elementNames.addIfNotAlreadyThere (readRecordName (*child));
        KUtility::KwriteLogText (K_LOG_WARNING, owner + ": Element " + KUtility::KdescribeXmlElement (*child) + " of " + here()
                                                    + (replaced ? " is replaced by a later one" : " is not saved back")
                                                    + ": left out. Skipping");
    }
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

        return text;
    }
}
