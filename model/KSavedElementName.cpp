/*
 * Finds an element's name by running the object's real save into a stream that examines the bytes
 * instead of storing them. The stream is a small state machine: it passes over leading white
 * space, collects what follows the first '<' and refuses the byte that ends the name. Once it is
 * done it refuses whatever else comes, so a save that goes on writing cannot change the name.
 */
#include "model/KSavedElementName.h"

#include "model/KBaseObject.h"

namespace
{
    // Takes the first element name written to it and refuses every byte after it, so that the
    // save it is given stops there.
    class ElementNameSniffer : public juce::OutputStream
    {
    public:
        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return position; }

        // The state lasts from one write to the next, so a name may arrive in pieces: "<OB" and
        // then "J X" give OBJ.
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

        std::optional<juce::String> name() const
        {
            // White space alone already leaves this state, so it gives an empty name, not a
            // missing one.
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
}

namespace KObjectXml
{
    std::optional<juce::String> KgetSavedElementName (KBaseObject& object)
    {
        ElementNameSniffer sniffer;
        // The result is ignored, since false is the normal outcome once the sniffer has refused a
        // byte.
        object.KsaveXML (sniffer, kProjectFileSave, 0, 0);
        return sniffer.name();
    }
}
