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
    // Takes the first element name written to it and refuses every byte after it, so that the
    // save it is given stops there and nothing is written anywhere.
    class ElementNameSniffer : public juce::OutputStream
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

    private:
        enum class State { nothingYet, beforeElement, inName, done };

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
                    if (isSpace (c) || c == '>' || c == '/')
                    {
                        state = State::done;
                        return false;
                    }
                    nameBytes.push_back (c);
                    return true;

                case State::done:
                default:
                    return false;
            }
        }

        State state = State::nothingYet;
        std::vector<char> nameBytes;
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

    bool KsavesBackAs (KBaseObject& object, const juce::XmlElement& element, const juce::String& owner)
    {
        ElementNameSniffer sniffer;
        object.KsaveXML (sniffer, kProjectFileSave, 0, 0);
        const auto savedAs = sniffer.name().value_or (juce::String());
        if (savedAs.equalsIgnoreCase (element.getTagName()))
            return true;

        elementObjectLog (owner, element, "holds an object of object ID " + juce::String (object.KgetObjectID()) + " that is saved as "
                                              + (savedAs.isEmpty() ? juce::String ("no element") : savedAs));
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

        if (! KsavesBackAs (*made, element, owner))
            return nullptr;

        return made;
    }
}
