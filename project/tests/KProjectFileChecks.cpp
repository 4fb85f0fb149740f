/*
 * Gives the project tests their shared fixtures and checks: factory registrations and a time zone
 * that last as long as an object, golden files read as text, and a save, load and save-again
 * comparison. The round-trip check is built from the others: it reads the golden text, compares
 * the saved element with it, parses that element inside the envelope and then loads it into a
 * second object. Failures are reported through gtest, so the checks belong inside a running test.
 * The two scope classes change state that outlives them and put it back on destruction, so nested
 * objects have to end in reverse order.
 */
#include "project/tests/KProjectFileChecks.h"

#include "foundation/KXmlEnvelope.h"
#include "project/BrastelPanelContainer.h"
#include "project/KCANControllerContainer.h"
#include "project/KControlPanelCANContainer.h"
#include "project/KControlPanelLuaContainer.h"
#include "project/KControlPanelMiniContainer.h"
#include "project/KControlPanelPCContainer.h"
#include "project/KControlPanelTouchContainer.h"
#include "project/KControlPanelWebContainer.h"
#include "project/KControlSchematicContainer.h"
#include "project/KExpandableControlPanelContainer.h"
#include "project/KLuaDriverContainer.h"
#include "project/KPembraControlPanelContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectScheduleContainer.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectThirdPartyControlContainer.h"
#include "project/KProjectWebServerContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"
#include "model/KObjectPropertyList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace KProjectFileTest
{
    namespace
    {
        // The lambda ignores the pointer it is passed and default-constructs T, so a class
        // registered here needs a default constructor. The compiler cannot compare className with
        // T: a mismatched pair would build the wrong class under a valid name.
        template <typename T>
        std::unique_ptr<KTest::KScopedConstructor> scopedClass (const char* className)
        {
            return std::make_unique<KTest::KScopedConstructor> (className, [] (void*) { return std::make_unique<T>(); });
        }
    }

    ScopedProjectClasses::ScopedProjectClasses()
    {
        scopes.push_back (scopedClass<KProjectContainer> ("KProjectContainer"));
        scopes.push_back (scopedClass<KProjectPresetContainer> ("KProjectPresetContainer"));
        scopes.push_back (scopedClass<KProjectPreset> ("KProjectPreset"));
        scopes.push_back (scopedClass<KProjectScheduleContainer> ("KProjectScheduleContainer"));
        scopes.push_back (scopedClass<KProjectScheduleComponent> ("KProjectScheduleComponent"));
        scopes.push_back (scopedClass<KProjectThirdPartyControlContainer> ("KProjectThirdPartyControlContainer"));
        scopes.push_back (scopedClass<KProjectThirdPartyControlComponent> ("KProjectThirdPartyControlComponent"));
        scopes.push_back (scopedClass<KControlSchematicContainer> ("KControlSchematicContainer"));
        scopes.push_back (scopedClass<KControlPanelPCContainer> ("KControlPanelPCContainer"));
        scopes.push_back (scopedClass<KControlPanelMiniContainer> ("KControlPanelMiniContainer"));
        scopes.push_back (scopedClass<KControlPanelTouchContainer> ("KControlPanelTouchContainer"));
        scopes.push_back (scopedClass<KControlPanelWebContainer> ("KControlPanelWebContainer"));
        scopes.push_back (scopedClass<KControlPanelCANContainer> ("KControlPanelCANContainer"));
        scopes.push_back (scopedClass<KControlPanelLuaContainer> ("KControlPanelLuaContainer"));
        scopes.push_back (scopedClass<BrastelPanelContainer> ("BrastelPanelContainer"));
        scopes.push_back (scopedClass<KExpandableControlPanelContainer> ("KExpandableControlPanelContainer"));
        scopes.push_back (scopedClass<KPembraControlPanelContainer> ("KPembraControlPanelContainer"));
        scopes.push_back (scopedClass<KProjectWebServerContainer> ("KProjectWebServerContainer"));
        scopes.push_back (scopedClass<KCANControllerContainer> ("KCANControllerContainer"));
        scopes.push_back (scopedClass<KLuaDriverContainer> ("KLuaDriverContainer"));
        scopes.push_back (scopedClass<KSchematicContainer> ("KSchematicContainer"));
    }

    // The loop is explicit because the standard does not fix the order in which a vector destroys
    // its elements, while pop_back takes the last one first.
    ScopedProjectClasses::~ScopedProjectClasses()
    {
        // Undone in reverse, so that each name gets back what it had before this object.
        while (! scopes.empty())
            scopes.pop_back();
    }

    juce::String readGolden (const char* fileName)
    {
        const auto file = juce::File (KPROJECT_GOLDEN_FOLDER).getChildFile (fileName);
        juce::MemoryBlock bytes;
        // A failed read does not stop the function. A missing file gives this failure with its
        // path and then an empty string, which also fails the caller's comparison with non-empty
        // text.
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes.toString();
    }

    std::unique_ptr<juce::XmlElement> expectWellFormedInEnvelope (const juce::String& elements)
    {
        return KTest::KexpectWellFormedInEnvelope (elements);
    }

    void expectGoldenRoundTrip (KBaseObject& written, KBaseObject& fresh, const char* goldenFile)
    {
        const auto golden = readGolden (goldenFile);
        const auto saved = KTest::KsavedXML (written);
        // Not fatal, so the parsers and the reload are still tried when the text differs from the
        // golden file.
        EXPECT_EQ (golden, saved);
        expectWellFormedInEnvelope (saved);

        auto element = KTest::KparseXML (saved);
        // These assertions leave this function but not the test that called it, which goes on with
        // its next statement.
        ASSERT_NE (nullptr, element);
        ASSERT_TRUE (fresh.KloadXML (*element));
        // Compared with the saved text, not the golden one, so a fault in reading shows separately
        // from a fault in writing.
        EXPECT_EQ (saved, KTest::KsavedXML (fresh));

        // The lambda passes on the result of KsaveXML, so a save that met a failed write and still
        // returned true is caught.
        KTest::KexpectEveryFailedWriteFails (golden, [&written] (juce::OutputStream& s) { return written.KsaveXML (s, 1, 0, 0); });
    }

    juce::String offeredProperties (KBaseObject& object, bool editFlag, bool editableFlag)
    {
        KObjectPropertyList list;
        EXPECT_TRUE (object.KgetPropertyData (list, editFlag, editableFlag));

        juce::StringArray offered;
        // Walking the indexes upwards gives a stable string: with entries 0, 2 and 203 set the
        // result is "0,2,203", and with none set it is empty.
        for (int i = 0; i < KObjectPropertyList::kNumProperties; ++i)
            if (list[i].set)
                offered.add (juce::String (i));
        return offered.joinIntoString (",");
    }

    ScopedTimeZone::ScopedTimeZone (const char* rule)
    {
        if (const char* value = std::getenv ("TZ"))
        {
            // Tells a TZ that was set but empty from one that was absent; previous is empty in
            // both cases. The value is copied because setenv may invalidate the pointer that
            // getenv returned.
            hadValue = true;
            previous = value;
        }

        // The last argument allows overwriting; with 0 an existing TZ would stay in force.
        setenv ("TZ", rule, 1);
        tzset();
    }

    ScopedTimeZone::~ScopedTimeZone()
    {
        if (hadValue)
            setenv ("TZ", previous.c_str(), 1);
        else
            unsetenv ("TZ");

        tzset();
    }
}
