#pragma once

#include "tests/support/KModelTestSupport.h"

#include <memory>
#include <string>
#include <vector>

// What the tests of the preset, schedule, 3rd-party control and control-schematic elements
// share: the classes registered with the factory, golden files, a second parser for what is
// written, and a time zone set for one test.
namespace KProjectFileTest
{
    /** Registers the real preset, schedule, 3rd-party control, control-schematic,
        control-page, Lua driver and project classes under their table names for the life of the object; afterwards
        the factory holds what it held before. */
    class ScopedProjectClasses
    {
    public:
        ScopedProjectClasses();
        ~ScopedProjectClasses();

    private:
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> scopes;
        JUCE_DECLARE_NON_COPYABLE (ScopedProjectClasses)
    };

    /** The bytes of a file in this folder's golden/ folder, as UTF-8 text. */
    juce::String readGolden (const char* fileName);

    /** Wraps the elements in the XML file envelope, writes them to a file and expects the
        framework's parser and xmllint (when installed) to accept it. Returns the root. */
    std::unique_ptr<juce::XmlElement> expectWellFormedInEnvelope (const juce::String& elements);

    /** Expects the object to write exactly the golden file, the text to pass both parsers
        inside the envelope, the fresh object to read it and write it again unchanged, and a
        write that fails after any number of bytes to fail the save. */
    void expectGoldenRoundTrip (KBaseObject& written, KBaseObject& fresh, const char* goldenFile);

    /** The numbers of the inspector properties that the object offers, joined by commas. */
    juce::String offeredProperties (KBaseObject& object, bool editFlag = true, bool editableFlag = true);

    /** Sets TZ (a POSIX rule such as "UTC" or "JST-9", which needs no time-zone data) for the
        life of the object, then puts back the earlier value or its absence. Each change is
        handed to the run-time library's local-time conversion at once (tzset). */
    class ScopedTimeZone
    {
    public:
        explicit ScopedTimeZone (const char* rule);
        ~ScopedTimeZone();

    private:
        bool hadValue = false;
        std::string previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedTimeZone)
    };

    /** Builds an object through the factory as the containers do; null when it is no T. */
    template <typename T>
    std::unique_ptr<T> make (int objectID, KBaseObject* parent = nullptr)
    {
        return KObjectFactory::KcreateObjectAs<T> (objectID, parent, nullptr);
    }
}
