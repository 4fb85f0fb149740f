#include "model/KElementObject.h"

#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "model/KBaseObject.h"
#include "model/KObjectIDTable.h"
#include "model/KObjectXmlNames.h"
#include "model/KRefusedObject.h"

#include <optional>
#include <vector>

namespace
{
    // Takes the start of the first element written to it (its name and its first attribute)
    // and refuses every byte after that, so that the save it is given stops there and nothing
    // is written anywhere.
    class ElementStartSniffer : public juce::OutputStream
    {
    public:
        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return position; }

        bool write (const void* data, size_t numBytes) override
        {
            const auto* bytes = static_cast<const char*> (data);
            for (size_t i = 0; i < numBytes; ++i)
            {
                if (! take (bytes[i]))
                    return false;
                ++position;
            }
            return true;
        }

        /** No value when nothing was written; an empty name when what was written does not
            begin with an element. */
        std::optional<juce::String> name() const
        {
            if (state == State::nothingYet)
                return std::nullopt;
            return juce::String::fromUTF8 (nameBytes.data(), (int) nameBytes.size());
        }

        /** The text of the element's first attribute when it is the class (DEF_ID, which every
            object writes first); empty otherwise. */
        juce::String classText() const
        {
            const juce::String head = juce::String::fromUTF8 (headBytes.data(), (int) headBytes.size()).trimStart();
            const juce::String start = juce::String (KObjectXml::DEF_ID) + "=\"";
            if (! head.startsWith (start))
                return {};
            const auto value = head.substring (start.length());
            const int end = value.indexOfChar ('"');
            return end >= 0 ? value.substring (0, end) : juce::String();
        }

    private:
        enum class State { nothingYet, beforeElement, inName, inHead, done };

        // Far more than a first attribute of a class number takes.
        static constexpr size_t kMaxHeadBytes = 64;

        static bool isSpace (char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

        bool take (char c)
        {
            switch (state)
            {
                case State::nothingYet:
                case State::beforeElement:
                    if (c == '<')
                        state = State::inName;
                    else if (isSpace (c))
                        state = State::beforeElement;
                    else
                        state = State::done; // no element first: no name
                    return state != State::done;

                case State::inName:
                    if (c == '>' || c == '/')
                    {
                        state = State::done;
                        return false;
                    }
                    if (isSpace (c))
                    {
                        state = State::inHead;
                        headBytes.push_back (c);
                        return true;
                    }
                    nameBytes.push_back (c);
                    return true;

                case State::inHead:
                    if (c == '>' || c == '/' || headBytes.size() >= kMaxHeadBytes)
                    {
                        state = State::done;
                        return false;
                    }
                    headBytes.push_back (c);
                    return true;

                case State::done:
                default:
                    return false;
            }
        }

        State state = State::nothingYet;
        std::vector<char> nameBytes, headBytes;
        juce::int64 position = 0;
    };

    // The arguments of a project file's save.
    constexpr int kProjectFileSave = 1;

    void elementObjectLog (const juce::String& owner, const juce::XmlElement& element, const juce::String& what)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, owner + ": Element " + KRefusedObjectScope::KdescribeElement (element) + " " + what
                                                  + ". Load refused");
    }
}

namespace KObjectXml
{
    KElementClass KreadElementClass (const juce::XmlElement& element, int& objectID)
    {
        if (! element.hasAttribute (DEF_ID))
            return KElementClass::none;

        juce::int64 value = 0;
        if (! KUtility::KparseCheckedInteger (element.getStringAttribute (DEF_ID), std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max(), value))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KObjectXml::KreadElementClass: Element " + KRefusedObjectScope::KdescribeElement (element)
                                                      + " names no class: DEF_ID=\"" + element.getStringAttribute (DEF_ID) + "\"");
            return KElementClass::damaged;
        }

        if (value == kNoObjectID)
            return KElementClass::none;

        objectID = (int) value;
        return KElementClass::named;
    }

    bool KsavesBackAs (KBaseObject& object, const juce::XmlElement& element, int objectID, const juce::String& owner)
    {
        ElementStartSniffer sniffer;
        object.KsaveXML (sniffer, kProjectFileSave, 0, 0);
        const auto savedAs = sniffer.name().value_or (juce::String());
        const auto savedClass = sniffer.classText();

        // The element and the class number are both what the next open reads back: an object
        // saved as another element is written elsewhere or not at all, and one saved as another
        // class would be read back as that class.
        juce::String why;
        if (! savedAs.equalsIgnoreCase (element.getTagName()))
            why = "that is saved as " + (savedAs.isEmpty() ? juce::String ("no element") : savedAs);
        else if (savedClass != juce::String (objectID))
            why = "that is saved as object ID " + (savedClass.isEmpty() ? juce::String ("none") : savedClass);
        else
            return true;

        elementObjectLog (owner, element, "holds an object of object ID " + juce::String (object.KgetObjectID()) + " " + why);
        KRefusedObjectScope::Knote (element);
        return false;
    }

    std::unique_ptr<KBaseObject> KmakeObjectFromElement (const juce::XmlElement& element, int objectID, KBaseObject* parent,
                                                         const juce::String& owner, const KElementObjectSteps& steps)
    {
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, parent, nullptr));
        if (made == nullptr)
        {
            KRefusedObjectScope::Knote (element);
            return nullptr;
        }

        if (steps.belongs && ! steps.belongs (*made))
        {
            elementObjectLog (owner, element, "holds an object of object ID " + juce::String (objectID) + ", which does not belong there");
            KRefusedObjectScope::Knote (element);
            return nullptr;
        }

        if (steps.prepare)
            steps.prepare (*made);

        // What the object could not read inside itself (a point, a link) is noted first, by
        // the object: the innermost refused element is the one the user is told of.
        if (! made->KloadXML (element))
        {
            if (steps.refused)
                steps.refused (*made);
            KRefusedObjectScope::Knote (element);
            return nullptr;
        }

        if (! KsavesBackAs (*made, element, objectID, owner))
            return nullptr;

        return made;
    }
}
