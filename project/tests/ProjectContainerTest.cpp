/*
 * Checks a project container from the outside: what its saved file holds, what loading gives back,
 * how backups move, and how device roles, presets, Lua drivers and third-party listeners behave.
 * The fixture registers the device models first, because the devices a test places look their
 * models up by object ID. A test then makes a project, adds devices or presets, saves into the app
 * data folder of the log capture, and often loads the file into a second project to compare.
 * Failures are checked by return value, by log line and by the state of the files left on disk.
 * Small device classes with preset answers stand in where a real device could not be steered.
 */
#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/K3rdPartyDevice.h"
#include "devices/KCalConsoleDevice.h"
#include "devices/KCalvoriaSMDevice.h"
#include "devices/KDanteLuaDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/KObjectPropertyList.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectScheduleContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    // The ID the factory makes the project from; the bare project file further down carries the
    // same number as its DEF_ID.
    constexpr int projectTestObjectID = 130001;
    constexpr int projectTestScheduler = 700700;   // Pembra DSP model offering scheduler and controller
    constexpr int projectTestPlainDSP = 701001;    // Pembra DSP model offering neither
    // Registered with the site manager compile type, as the manager console is; placing a device
    // of this model takes the scheduler role from a DSP device.
    constexpr int projectTestSiteMaster = 700070;
    constexpr int projectTestManagerConsole = 200005; // COMPILE_TYPE 5
    constexpr int projectTestDSPConsole = 200001;     // COMPILE_TYPE 1
    constexpr int projectTestThirdParty = 701005;

    /** A Pembra DSP device whose save check and presets a test sets. */
    struct ProjectTestDSPDevice : KPembraDSPDevice
    {
        // Hands the chosen severity back as the code and adds to the message instead of replacing
        // it, so text already in the string stays. Severity 2 gives code 2 and "check 2;".
        bool KvalidateDevice (juce::uint32& code, juce::String& message) override
        {
            // Only negative values pass. A severity of 0 still returns false, which gives the case
            // of a device that fails its check without naming a severity.
            if (severity < 0)
                return true;
            code = (juce::uint32) severity;
            message += "check " + juce::String (severity) + ";";
            return false;
        }

        // The list holds int, so the preset number is widened before the search.
        bool KisPresetExist (juce::uint16 preset) override { return presets.contains ((int) preset); }

        int severity = -1; // below 0: the device passes its check
        juce::Array<int> presets;
    };

    /** A device whose element cannot be written. */
    struct ProjectTestUnwritableDevice : K3rdPartyDevice
    {
        // Refuses without writing a byte, so a save that reaches this device has to give up the
        // whole file.
        bool KsaveXML (juce::OutputStream&, int, int, int) override { return false; }
    };

    // Several listeners write into one shared list, so the list shows the order in which they were
    // called. The list is held by reference and must outlive the listener.
    struct ProjectTestListener : KProject3rdPartyConfigListener
    {
        ProjectTestListener (juce::StringArray& l, juce::String n) : calls (l), name (std::move (n)) {}
        void KthirdPartyConfigChanged() override
        {
            calls.add (name);
            // Runs after the name is recorded, so a callback that unregisters this listener still
            // leaves the call in the list.
            if (onCall)
                onCall();
        }
        juce::StringArray& calls;
        juce::String name;
        std::function<void()> onCall;
    };

    // Googletest makes a new fixture for every test, so definitions, captured log and core objects
    // start fresh each time. Loops inside one test share them, which is why those loops delete
    // files or make their own dialog answerer where a case must start clean.
    class ProjectContainerTest : public ::testing::Test
    {
    protected:
        // The members are already built when this body runs, so the core objects exist before the
        // first definition is registered.
        ProjectContainerTest()
        {
            addPembraModel (projectTestScheduler, "DSP_HOST", " SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\"");
            addPembraModel (projectTestPlainDSP, "DSP_PLAIN", "");
            addPembraModel (projectTestThirdParty, "RACK", "");
            addCalvoriaModel (projectTestSiteMaster, "SITE_MASTER", "CALVORIA_SITE_MANAGER");
            addCalvoriaModel (projectTestManagerConsole, "CONSOLE_MANAGER", "CALVORIA_SITE_MANAGER");
            addCalvoriaModel (projectTestDSPConsole, "CONSOLE_DSP", "CALVORIA_DSP");
        }

        // A failed creation is reported but the null pointer is still returned, because the ASSERT
        // macros cannot be used in a function that returns a value.
        std::unique_ptr<KProjectContainer> makeProject()
        {
            auto made = KProjectFileTest::make<KProjectContainer> (projectTestObjectID);
            EXPECT_NE (nullptr, made);
            return made;
        }

        /** A device made as the factory makes it, or the test's own class, added to the
            project; the project owns it. */
        template <typename Device>
        Device& place (KProjectContainer& into, int objectID, const juce::String& name = {})
        {
            auto device = std::make_unique<Device>();
            device->KsetObjectID (objectID);
            device->KobjectInitialize();
            device->KreConstructIOPointsFromDefinition();
            // Without a name the device keeps whatever initialization gave it.
            if (name.isNotEmpty())
                device->KsetName (name);
            // The parent is set before the device is added, so the device already points at its
            // project while KaddChild runs and hands out roles.
            device->KsetParent (&into);
            // The reference is taken before release() empties the pointer. It stays valid only as
            // long as the project keeps the device.
            auto& placed = *device;
            into.KaddChild (device.release());
            return placed;
        }

        juce::File file (const char* name) const { return log.KgetAppData().KgetAppDataFolder().getChildFile (name); }

        // Returns what is on disk after the save. If the save fails, that is reported and the text
        // is whatever the target held before, or empty if there was no file.
        static juce::String saved (KProjectContainer& project, const juce::File& target)
        {
            EXPECT_TRUE (project.KsaveProjectXML (target));
            return target.loadFileAsString();
        }

        // Only a malformed verdict fails; any other result of the check passes.
        static void expectXmllint (const juce::File& f)
        {
            juce::String diagnostics;
            EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (f, diagnostics)) << diagnostics;
        }

        /** Writes the elements inside a project file's envelope. */
        juce::File projectFile (const char* name, const juce::String& body) const
        {
            const auto f = file (name);
            // The null line ending makes JUCE write the line breaks as they stand in the text, and
            // the two false flags keep it to UTF-8 without a byte order mark.
            EXPECT_TRUE (f.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n"
                                            "  <KELVAN_HEADER XML_TYPE=\"4\"></KELVAN_HEADER>\n" + body + "\n</KELVAN>\n",
                                            false, false, nullptr));
            return f;
        }

        // Lists the presets in child order as number and name, so one string comparison covers
        // count, order and content: presets 0 and 3 read "0:Morning 3:Evening".
        static juce::String presets (const KProjectContainer& project)
        {
            juce::StringArray parts;
            auto* container = project.KgetProjectPresetContainer();
            for (int i = 0; i < container->KgetNumChildren(); ++i)
                if (auto* p = dynamic_cast<KProjectPreset*> (container->KgetChild (i)))
                    parts.add (juce::String (p->KgetPresetNumber()) + ":" + p->KgetPresetNameText());
            return parts.joinIntoString (" ");
        }

        // Declared first, so it is built before the log, the answerer and the definitions and
        // destroyed after them.
        KTest::KScopedCoreObjects coreObjects;
        // Records log text for the checks and also supplies the app data folder where the tests'
        // files are made.
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;

    private:
        // The extra text adds attributes to the model; the scheduler model gets both role
        // attributes this way, the others none.
        void addPembraModel (int id, const char* name, const char* extra)
        {
            definitions.push_back (KTest::KscopedPembraModel (id, name, extra));
        }

        // The compile type goes in as its text, and it is the only thing besides ID and name that
        // differs between the console models. Whether a console counts as site manager follows
        // from it.
        void addCalvoriaModel (int id, const char* name, const char* compileType)
        {
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                K_LIBRARY_CALVORIA_DEVICE,
                KTest::KloadDefinition (std::make_unique<KCalvoriaDeviceDefinition>(),
                                        juce::String ("<DEFINITION ID=\"") + juce::String (id) + "\" NAME=\"" + name + "\" DESC=\""
                                            + name + "\" COMPILE_TYPE=\"" + compileType + "\"/>")));
        }

        // Declared last and so destroyed first, which takes the definitions out while the core
        // objects still exist.
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
    };
}

//==============================================================================
TEST_F (ProjectContainerTest, EmptyProjectFileIsTheGoldenFileAndRoundTrips)
{
    // A new project already owns its preset list, its schedule list and its control schematic;
    // other tests use them straight after makeProject without a check.
    auto project = makeProject();
    ASSERT_NE (nullptr, project->KgetProjectPresetContainer());
    ASSERT_NE (nullptr, project->KgetProjectScheduleContainer());
    ASSERT_NE (nullptr, project->KgetControlSchematic());

    const auto target = file ("Empty.pjxml");
    EXPECT_EQ (KProjectFileTest::readGolden ("EmptyProject.pjxml"), saved (*project, target));
    expectXmllint (target);
    // The save goes through a temporary file, so a successful one must also have cleared it away.
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (log.KgetAppData().KgetAppDataFolder()));

    auto reloaded = makeProject();
    juce::String message;
    ASSERT_TRUE (reloaded->KloadProjectXML (target, message));
    EXPECT_EQ (target.getFullPathName(), reloaded->KgetProjectFilePath());
    EXPECT_EQ (0, reloaded->KgetProjectType());
    // 1000 is the power-on value of a project without a chosen preset; a removed power-on preset
    // falls back to it as well.
    EXPECT_EQ (1000, reloaded->KgetPowerOnPreset());
    // Saving the reloaded project and comparing again catches any value that loading drops or
    // alters, without a check for each field.
    EXPECT_EQ (KProjectFileTest::readGolden ("EmptyProject.pjxml"), saved (*reloaded, file ("Again.pjxml")));
}

// Fills the project with texts that need escaping, presets, a schedule and two devices, then
// compares the file with a stored one and the reloaded project's own save with the same text.
TEST_F (ProjectContainerTest, PopulatedProjectFileIsTheGoldenFileAndRoundTrips)
{
    auto project = makeProject();
    project->KsetProjectType (1);
    project->KsetProjectID ("1765584000000");
    project->KsetCompanyName ("Hall & Co");
    project->KsetCompanyAddress ("1 \"Main\" St");
    project->KsetAuthor ("A. <Engineer>");
    project->KsetDescription ("Main hall's system");
    project->KsetNote ("Note");
    // Only the key derived from the password may reach the disk. The stored file and the log are
    // both searched for the plain word below.
    project->KsetProjectPassword ("secret");

    auto* presetList = project->KgetProjectPresetContainer();
    ASSERT_TRUE (presetList->KaddProjectPresetData (0, "Morning", true));
    ASSERT_TRUE (presetList->KaddProjectPresetData (3, "Evening", false));
    // Set after preset 3 has been added, so the chosen number names a preset that exists.
    project->KsetPowerOnPreset (3);

    auto schedule = KProjectFileTest::make<KProjectScheduleComponent> (114001);
    ASSERT_NE (nullptr, schedule);
    schedule->KsetPresetID (3);
    schedule->KsetDateTime (1767258000000);
    schedule->KsetEndDate (1798794000000);
    // Same order as in place: parent first, then the list takes the schedule over through the
    // released pointer.
    schedule->KsetParent (project->KgetProjectScheduleContainer());
    project->KgetProjectScheduleContainer()->KaddChild (schedule.release());

    place<ProjectTestDSPDevice> (*project, projectTestScheduler, "Processor");
    place<K3rdPartyDevice> (*project, projectTestThirdParty, "Rack");

    const auto target = file ("Populated.pjxml");
    const auto golden = KProjectFileTest::readGolden ("PopulatedProject.pjxml");
    EXPECT_EQ (golden, saved (*project, target));
    expectXmllint (target);
    EXPECT_FALSE (golden.contains ("secret"));
    EXPECT_FALSE (log.KgetText().contains ("secret"));

    auto reloaded = makeProject();
    juce::String message;
    ASSERT_TRUE (reloaded->KloadProjectXML (target, message));
    // Just the two devices count as children. Presets, schedules and schematic were loaded too but
    // are kept outside the child list.
    EXPECT_EQ (2, reloaded->KgetNumChildren());
    EXPECT_NE (nullptr, dynamic_cast<K3rdPartyDevice*> (reloaded->KgetChild (1)));
    EXPECT_EQ ("0:Morning 3:Evening", presets (*reloaded));
    EXPECT_EQ (3, reloaded->KgetPowerOnPreset());
    EXPECT_EQ ("Hall & Co", reloaded->KgetCompanyName());
    // The password cannot be read back from the file, so the check compares the key computed from
    // it with the key that was loaded.
    EXPECT_EQ (KProjectContainer::KgetPasswordKey ("secret"), reloaded->KgetProjectKey());
    // Loading sets many values, yet a freshly loaded project must not look as if the user had
    // changed it.
    EXPECT_FALSE (reloaded->KisModified());
    EXPECT_EQ (golden, saved (*reloaded, file ("Again.pjxml")));
}

TEST_F (ProjectContainerTest, PasswordKeyIsTheFrameworkStringHashAsSignedDecimal)
{
    // h = h * 101 + code point, wrapping in 64 bits: "a" is 97, "ab" 97 * 101 + 98.
    EXPECT_EQ ("", KProjectContainer::KgetPasswordKey (""));
    EXPECT_EQ ("97", KProjectContainer::KgetPasswordKey ("a"));
    EXPECT_EQ ("9895", KProjectContainer::KgetPasswordKey ("ab"));
    // Long enough to run past 64 bits many times. It is compared with JUCE's own hash here, while
    // the test after this one compares with fixed texts.
    const auto wrapped = KProjectContainer::KgetPasswordKey ("a long password that wraps the hash");
    EXPECT_EQ (juce::String ((juce::int64) juce::String ("a long password that wraps the hash").hashCode64()), wrapped);

    auto project = makeProject();
    // Clears the flag first, so that the modified state found at the end can only come from
    // setting the password.
    project->KsetModifiedWithChildren (false);
    project->KsetProjectPassword ("ab");
    EXPECT_EQ ("9895", project->KgetProjectKey());
    EXPECT_TRUE (project->KisModified());
}

// Covers the matching side: the entry is hashed and its decimal text compared with the stored key,
// except that an empty key matches nothing.
TEST_F (ProjectContainerTest, PasswordEntriesMatchTheStoredKeyByTheirHashText)
{
    // Pinned from h = h * 101 + code point in 64 bits, read as signed: stored files carry
    // these texts, so they must not follow any change of the framework's hash.
    struct Case { const char* key; const char* entry; bool matches; };
    // "Ab" gives 65 * 101 + 98 = 6663 and "ab" gives 97 * 101 + 98 = 9895, so case changes the
    // key. An empty entry hashes to 0 and therefore matches the key "0", but an empty key means
    // there is no password and refuses even the empty entry.
    const Case cases[] = {
        { "0", "", true },                                  // a file written with KEY="0"
        { "97", "a", true },
        { "9895", "ab", true },
        { "6663", "ab", false },                            // "Ab": letter case counts
        { "6663", "Ab", true },
        { "-8879921431408294131", "a long password whose hash is negative", true },
        { "9114024495740118020", "passwort-\xc3\xa4\xe2\x82\xac", true }, // code points, not bytes
        { "97", "", false },
        { "", "", false },                                  // no password: nothing to match
        { "", "a", false },
        { "97 ", "a", false },                              // compared exactly
    };
    auto project = makeProject();
    for (const auto& c : cases)
    {
        // KgetProjectKey returns a reference, so a case can put in a key that KsetProjectPassword
        // would not produce, such as "0" or one with a trailing space.
        project->KgetProjectKey() = c.key;
        // fromUTF8 turns the bytes of the literal into characters first; hashing them one byte at
        // a time would give another number.
        EXPECT_EQ (c.matches, project->KmatchesPassword (juce::String::fromUTF8 (c.entry))) << "KEY " << c.key << " entry \"" << c.entry << "\"";
    }

    // Setting must write the same signed text that matching expects, minus sign included, or a
    // project could not be opened with its own password.
    project->KsetProjectPassword ("a long password whose hash is negative");
    EXPECT_EQ ("-8879921431408294131", project->KgetProjectKey());
}

TEST_F (ProjectContainerTest, TextsWithMarkupCharactersReadBackUnchanged)
{
    // "&amp; literal" is the telling one: its ampersand has to be escaped again on writing. Left
    // as it stands it would be read back as "& literal".
    const juce::String texts[] = { "a & b", "say \"hi\"", "it's", "<tag>", "&amp; literal", "x > y < z" };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        auto project = makeProject();
        project->KsetCompanyName (text);
        project->KsetNote (text);
        const auto target = file ("Escaped.pjxml");
        const auto written = saved (*project, target);
        // Reading back with the same library could hide a badly escaped file, so the text also
        // goes through an outside parser.
        expectXmllint (target);

        auto reloaded = makeProject();
        juce::String message;
        ASSERT_TRUE (reloaded->KloadProjectXML (target, message));
        EXPECT_EQ (text, reloaded->KgetCompanyName());
        EXPECT_EQ (text, reloaded->KgetNote());
    }
}

// Covers files that leave attributes out and files that spell the element name in lower case.
TEST_F (ProjectContainerTest, AttributesReadAsTheFileGivesThemAndDefaultsWhenMissing)
{
    auto project = makeProject();
    juce::String message;
    // The body has no preset list, schedule list or schematic either; their absence does not fail
    // the load.
    ASSERT_TRUE (project->KloadProjectXML (projectFile ("Bare.pjxml", "<PROJECT DEF_ID=\"130001\"></PROJECT>"), message));
    EXPECT_EQ (0, project->KgetProjectType());
    EXPECT_EQ (1000, project->KgetPowerOnPreset());
    EXPECT_EQ ("", project->KgetCompanyName());

    auto other = makeProject();
    // Preset 7 is kept although the file lists no preset with that number, so loading alone does
    // not trigger the fallback to 1000.
    ASSERT_TRUE (other->KloadProjectXML (projectFile ("Typed.pjxml", "<project PROJECT_TYPE=\"1\" POWERON_PRESET=\"7\"></project>"), message));
    EXPECT_EQ (1, other->KgetProjectType());
    EXPECT_EQ (7, other->KgetPowerOnPreset());
}

TEST_F (ProjectContainerTest, OlderPresetElementsLoadOnlyWithoutAPresetList)
{
    const juce::String older = "<PROJECT_PRESET DEF_ID=\"78101\" ID=\"2\" NAME=\"Old two\" NOMUTE=\"TRUE\"></PROJECT_PRESET>"
                               "<PROJECT_PRESET DEF_ID=\"78101\" ID=\"5\" NAME=\"Old five\" NOMUTE=\"TRUE\"></PROJECT_PRESET>";
    const juce::String list = "<PROJECT_PRESET_LIST DEF_ID=\"78100\"><PROJECT_PRESET DEF_ID=\"78101\" ID=\"1\" NAME=\"Listed\" NOMUTE=\"TRUE\"></PROJECT_PRESET></PROJECT_PRESET_LIST>";

    // In the last case the older elements come before the list in the file, yet only the list's
    // preset remains. The choice depends on whether a list is present, not on which form is read
    // first.
    const struct { const char* name; juce::String body; const char* expected; } cases[] = {
        { "older form only", older, "2:Old two 5:Old five" },
        { "list only", list, "1:Listed" },
        { "both forms", older + list, "1:Listed" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto project = makeProject();
        juce::String message;
        ASSERT_TRUE (project->KloadProjectXML (projectFile ("Presets.pjxml", "<PROJECT>" + c.body + "</PROJECT>"), message));
        EXPECT_EQ (juce::String (c.expected), presets (*project));
        // Taking presets over from the older form must not mark the project as changed.
        EXPECT_FALSE (project->KisModified());
    }
}

TEST_F (ProjectContainerTest, AFileThatCannotBeReadFailsWithItsLogLineAndItsReason)
{
    // A file the reader refuses whole (cut short, nested deeper than the bound) has no PROJECT;
    // the message says what was found.
    const juce::String noNode = "KProjectContainer::KloadProjectXML: Project Node not found, Invalid XML file!";
    // The element's tag follows this text, and its NAME in quotes if it has one, so the user can
    // tell which object stopped the load.
    const juce::String objectMissing = "An object of the project is missing or cannot be read: ";
    // An empty content means the file is not written at all. In the two cases with a cut or too
    // deep file the PROJECT element itself is complete, and the load is still refused.
    const struct { const char* name; juce::String content; juce::String line; juce::String message; } cases[] = {
        { "missing file", {}, "KProjectContainer::KloadProjectXML: Project file does not exists!", {} },
        { "not XML", "this is no XML", noNode, "The file is not well formed at line 1, column 1" },
        { "no PROJECT", "<KELVAN><OTHER/></KELVAN>", noNode, objectMissing + "PROJECT" },
        { "PROJECT deeper", "<KELVAN><WRAP><PROJECT/></WRAP></KELVAN>", noNode, objectMissing + "PROJECT" },
        { "cut inside an end tag", "<KELVAN><PROJECT PROJECT_TYPE=\"1\"></PROJECT></KELV", noNode,
          "The file is cut short: its end is missing." },
        { "nested too deep", "<KELVAN><PROJECT PROJECT_TYPE=\"1\"></PROJECT>" + KTest::KdeeplyNestedElements(), noNode,
          "The file's elements are nested too deeply to be read." },
        { "an object no class makes", "<KELVAN><PROJECT PROJECT_TYPE=\"1\"><COMPONENT DEF_ID=\"none\" NAME=\"Hall Processor\"/></PROJECT></KELVAN>",
          "KBaseContainer->KloadContainerXML: Child COMPONENT \"Hall Processor\" could not be read. Load aborted!",
          objectMissing + "COMPONENT \"Hall Processor\"" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto source = file ("Broken.pjxml");
        // All cases use the same file name, so the previous case's file must go or the missing
        // file case could find one.
        source.deleteFile();
        if (c.content.isNotEmpty())
        {
            ASSERT_TRUE (source.replaceWithText (c.content, false, false, nullptr));
        }

        auto project = makeProject();
        juce::String message;
        EXPECT_FALSE (project->KloadProjectXML (source, message));
        EXPECT_TRUE (log.Kcontains (c.line));
        // The message starts out empty, so the missing file case also shows that nothing is put
        // into it and only the log tells the reason.
        EXPECT_EQ (c.message, message);
    }
}

// The device checks decide before anything is written: severity 2 refuses, a lesser failure asks
// the user, and no failure saves without a dialog.
TEST_F (ProjectContainerTest, SaveDecisionFollowsTheWorstDeviceSeverity)
{
    // Answer 0 is Ok and 1 is Cancel; -1 queues no answer because no dialog is expected. The pairs
    // 2, 1 and 1, 2 give the same result, so the order of the devices does not matter, and Ok does
    // not override an error.
    const struct { const char* name; int first; int second; int answer; bool asked; bool warning; bool written; } cases[] = {
        { "all clean", -1, -1, -1, false, false, true },
        { "warning, Ok", 1, -1, 0, true, false, true },
        { "warning, Cancel", 1, -1, 1, true, false, false },
        { "error refuses whatever is pressed", 2, 1, 0, true, true, false },
        { "error after a warning refuses", 1, 2, 0, true, true, false },
        { "failing device with no severity asks", 0, -1, 0, true, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Made anew for each case, so the count of requests below covers this case only.
        KTest::KScriptedDialogAnswerer dialogs;
        if (c.answer >= 0)
            dialogs.KaddAnswer (c.answer);

        auto project = makeProject();
        // The severity is set after the device has been added, which works because the check is
        // asked for only at the save.
        place<ProjectTestDSPDevice> (*project, projectTestPlainDSP).severity = c.first;
        place<ProjectTestDSPDevice> (*project, projectTestPlainDSP).severity = c.second;

        const auto target = file ("Decided.pjxml");
        target.deleteFile();
        EXPECT_EQ (c.written, project->KsaveProjectXML (target));
        EXPECT_EQ (c.written, target.existsAsFile());
        // Only a refused save is held to this: it must not have made a backup on its way.
        EXPECT_FALSE (file ("Decided.pjxml_Backup_1").exists() && ! c.written);

        // Has to stop the test on a mismatch, since front() on an empty list is undefined.
        ASSERT_EQ (c.asked ? 1u : 0u, dialogs.KgetRequests().size());
        if (c.asked)
        {
            const auto& request = dialogs.KgetRequests().front();
            EXPECT_EQ (c.warning ? KDialogKind::warningOkCancel : KDialogKind::okCancel, request.kind);
            EXPECT_EQ (juce::String (c.warning ? "Warning Detected." : "Please Select"), request.title);
            // The text the device put into its message must reach the user in the dialog.
            EXPECT_TRUE (request.message.contains ("check "));
        }
    }
}

// Follows one target through two good saves and two kinds of failed save, checking the numbering
// of the backups after each stage.
TEST_F (ProjectContainerTest, SaveRotatesBackupsAndAFailedWriteLeavesTheTarget)
{
    auto project = makeProject();
    const auto target = file ("Rotated.pjxml");
    ASSERT_TRUE (target.replaceWithText ("first"));
    ASSERT_TRUE (project->KsaveProjectXML (target));
    // The previous content of the target becomes backup 1, even though it was not a project file.
    EXPECT_EQ ("first", file ("Rotated.pjxml_Backup_1").loadFileAsString());

    project->KsetAuthor ("Second");
    const auto second = saved (*project, target);
    EXPECT_TRUE (file ("Rotated.pjxml_Backup_1").loadFileAsString().isNotEmpty());
    // The second save moves "first" from backup 1 to backup 2 and puts the first saved project
    // into backup 1.
    EXPECT_EQ ("first", file ("Rotated.pjxml_Backup_2").loadFileAsString());

    // A device that cannot be written fails the save; the target and its backups stay.
    const auto firstBackup = file ("Rotated.pjxml_Backup_1").loadFileAsString();
    auto& broken = place<ProjectTestUnwritableDevice> (*project, projectTestThirdParty);
    EXPECT_FALSE (project->KsaveProjectXML (target));
    EXPECT_EQ (second, target.loadFileAsString());
    EXPECT_EQ (firstBackup, file ("Rotated.pjxml_Backup_1").loadFileAsString());
    EXPECT_EQ ("first", file ("Rotated.pjxml_Backup_2").loadFileAsString());
    // A third backup would mean that the failed save had moved the others up before it gave up.
    EXPECT_FALSE (file ("Rotated.pjxml_Backup_3").exists());
    EXPECT_TRUE (log.Kcontains ("KProjectContainer::KsaveProjectXML: Error writing project XML"));
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (log.KgetAppData().KgetAppDataFolder()));
    // Takes the unwritable device out again, so that the next failure can only come from the
    // folder.
    project->KremoveChild (&broken);

    // A temporary file that cannot be made (a plain file where the folder should be) fails
    // before anything is written.
    const auto plain = file ("plain");
    ASSERT_TRUE (plain.replaceWithText ("not a folder"));
    EXPECT_FALSE (project->KsaveProjectXML (plain.getChildFile ("Rotated.pjxml")));
    EXPECT_EQ ("not a folder", plain.loadFileAsString());
    EXPECT_TRUE (log.Kcontains ("KProjectContainer::KsaveProjectXML: Error creating temp file"));
}

// A disk that fills while the project is saved: the backups move only once the new file is in
// place, so three failed saves leave the project and its three backups byte for byte. Before,
// each failed save first copied the project over the newest backup and shifted the others,
// and after three the earlier versions were gone. The save that then goes through rotates.
TEST_F (ProjectContainerTest, FailedSavesOnAFullDiskLeaveTheFileAndEveryBackup)
{
    auto project = makeProject();
    const auto target = file ("Full.pjxml");
    // The temporary string lives until the call to file returns, so the raw pointer is valid for
    // as long as it is needed.
    const auto backup = [this] (int n) { return file (("Full.pjxml_Backup_" + juce::String (n)).toRawUTF8()); };
    const juce::File files[] = { target, backup (1), backup (2), backup (3) };
    const char* contents[] = { "current", "backup 1", "backup 2", "backup 3" };
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (files[i].replaceWithText (contents[i], false, false, nullptr));

    // The new file is far longer than any of them: the limit lets every copy through, not it.
    project->KsetDescription (juce::String::repeatedString ("A long description of the site. ", 400));
    // One attempt per backup: if a failed save moved them by one each time, the third would have
    // pushed out the last of the original backups.
    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        SCOPED_TRACE (attempt);
        {
            // 400 repeats of 32 characters make 12800, well over the 4096 bytes allowed, while the
            // short files fit easily. The limit ends with the block, before the files are
            // compared.
            const KTest::KScopedFileSizeLimit limit (4096);
            EXPECT_FALSE (project->KsaveProjectXML (target));
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (juce::String (contents[i]), files[i].loadFileAsString()) << files[i].getFileName();
        EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (target.getParentDirectory()));
    }

    // With the limit gone the same project saves. The contents move up by one and "backup 3" drops
    // out, as no more than three are kept.
    ASSERT_TRUE (project->KsaveProjectXML (target));
    EXPECT_TRUE (target.loadFileAsString().contains ("A long description of the site."));
    EXPECT_EQ ("current", backup (1).loadFileAsString());
    EXPECT_EQ ("backup 1", backup (2).loadFileAsString());
    EXPECT_EQ ("backup 2", backup (3).loadFileAsString());
}

// A nearly full disk with room for the new project file but not for the copy of the one it
// replaces: the save fails as other failed saves do, with a line that says why, and the
// project and its backups stay as they were. Before, the project was replaced and its previous
// version, which the user expects as the first backup, was gone without a word.
TEST_F (ProjectContainerTest, ASaveWithoutRoomForTheBackupReplacesNothing)
{
    auto project = makeProject();
    // The size of the new file is measured from a real save, so the limit below follows if the
    // file format grows.
    const auto measured = saved (*project, file ("Measure.pjxml")).getNumBytesAsUTF8();

    const auto target = file ("Kept.pjxml");
    const auto backup = [this] (int n) { return file (("Kept.pjxml_Backup_" + juce::String (n)).toRawUTF8()); };
    // 4000 lines of 42 plain ASCII characters make 168000 bytes, so this text is larger than the
    // limit set further down.
    const auto previous = juce::String::repeatedString ("<!-- the previous version of the site -->\n", 4000);
    ASSERT_TRUE (target.replaceWithText (previous, false, false, nullptr));
    ASSERT_TRUE (backup (1).replaceWithText ("backup 1", false, false, nullptr));
    // Guards the setup: if the old file were not larger than the limit, its copy would succeed and
    // the test would prove nothing.
    ASSERT_GT ((size_t) previous.length(), measured + 4096);

    {
        // Any one file may hold the new project, not the copy of the previous one.
        const KTest::KScopedFileSizeLimit limit ((juce::int64) measured + 4096);
        EXPECT_FALSE (project->KsaveProjectXML (target));
    }
    EXPECT_EQ (previous, target.loadFileAsString());
    EXPECT_EQ ("backup 1", backup (1).loadFileAsString());
    // Had the backups been moved before the copy failed, "backup 1" would now be here.
    EXPECT_FALSE (backup (2).exists());
    // Counted rather than searched for, so that the reason is known to be logged exactly once.
    EXPECT_EQ (1, log.KcountLines ("KProjectContainer::KsaveProjectXML: Error keeping the project file as its backup (the disk may be full); "
                                   "the project file was not replaced")) << log.KgetText();
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (target.getParentDirectory()));

    // With room again the save goes through and keeps the previous version.
    ASSERT_TRUE (project->KsaveProjectXML (target));
    // The old project is now in backup 1, and what was there has moved to backup 2.
    EXPECT_EQ (previous, backup (1).loadFileAsString());
    EXPECT_EQ ("backup 1", backup (2).loadFileAsString());
}

// Three differing backups, and a folder of the user's where the newest should be: the save
// fails before anything is replaced, with a line that names the folder, and the project and
// every backup stay. Before, the project was replaced, the second backup was gone and the
// version the save replaced was in no file, without a word.
TEST_F (ProjectContainerTest, ASaveWhoseBackupsCannotMoveReplacesNothing)
{
    auto project = makeProject();
    const auto target = file ("Blocked.pjxml");
    // Builds the names the save itself uses for its backups, so the test can put its own files and
    // a folder in those places.
    const auto backup = [this] (int n) { return file (("Blocked.pjxml_Backup_" + juce::String (n)).toRawUTF8()); };
    ASSERT_TRUE (target.replaceWithText ("current", false, false, nullptr));
    for (int n = 2; n <= 3; ++n)
        ASSERT_TRUE (backup (n).replaceWithText ("backup " + juce::String (n), false, false, nullptr));
    ASSERT_TRUE (backup (1).createDirectory().wasOk());
    // The file inside makes the folder one that cannot be removed as an empty directory, and shows
    // afterwards that its content was left alone.
    ASSERT_TRUE (backup (1).getChildFile ("notes.txt").replaceWithText ("mine", false, false, nullptr));

    EXPECT_FALSE (project->KsaveProjectXML (target));
    EXPECT_EQ ("current", target.loadFileAsString());
    EXPECT_EQ ("mine", backup (1).getChildFile ("notes.txt").loadFileAsString());
    EXPECT_EQ ("backup 2", backup (2).loadFileAsString());
    EXPECT_EQ ("backup 3", backup (3).loadFileAsString());
    // The line has to carry the full path of the blocking folder, since that is what the user must
    // move away.
    EXPECT_EQ (1, log.KcountLines ("KProjectContainer::KsaveProjectXML: Error moving the project file's backups one number up: "
                                   + backup (1).getFullPathName() + " cannot be replaced (a folder, or a file that may not be "
                                   "changed); the project file and its backups were not changed")) << log.KgetText();
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (target.getParentDirectory()));

    // With the folder moved away the save goes through and keeps the previous version.
    ASSERT_TRUE (backup (1).moveFileTo (file ("notes")));
    // Number 1 is now free, so "backup 2" moves to 3 and replaces "backup 3", nothing moves to 2,
    // and the old project goes to 1.
    ASSERT_TRUE (project->KsaveProjectXML (target));
    EXPECT_TRUE (target.loadFileAsString().contains ("<PROJECT"));
    EXPECT_EQ ("current", backup (1).loadFileAsString());
    // The gap moves up with the files: place 1 was empty before the save, so place 2 is empty
    // after it.
    EXPECT_FALSE (backup (2).exists());
    EXPECT_EQ ("backup 2", backup (3).loadFileAsString());
}

// Three saves in one folder with a user's own file, then a user's own folder, in the way of a
// likely temporary name, and last through a symbolic link.
TEST_F (ProjectContainerTest, SaveBesideTheUsersFilesLeavesThemAndFollowsALink)
{
    auto project = makeProject();
    const auto mine = file ("mine");
    ASSERT_TRUE (mine.createDirectory().wasOk());

    // Files and folders of the user named as the temporary file once was.
    const auto userFile = mine.getChildFile ("temp_Project.xml");
    ASSERT_TRUE (userFile.replaceWithText ("my notes"));
    const auto target = mine.getChildFile ("Show.pjxml");
    EXPECT_TRUE (saved (*project, target).contains ("<PROJECT"));
    EXPECT_EQ ("my notes", userFile.loadFileAsString());

    ASSERT_TRUE (userFile.deleteFile());
    // JUCE creates missing parent folders along with a file, so the name that was a file a moment
    // ago now belongs to a folder with something in it.
    ASSERT_TRUE (userFile.getChildFile ("inside.txt").create().wasOk());
    project->KsetAuthor ("Second");
    ASSERT_TRUE (project->KsaveProjectXML (target)) << log.KgetText();
    EXPECT_TRUE (userFile.getChildFile ("inside.txt").existsAsFile());
    EXPECT_TRUE (target.loadFileAsString().contains ("AUTHOR=\"Second\""));

    // A project opened through a link: the link stays, the file it names is saved, and its
    // backups are made beside the link.
    const auto link = file ("Linked.pjxml");
    // The link's text is relative, so the system resolves it from the folder the link lies in.
    // Replacing the link with a plain file would lose that text, which the check after the save
    // looks for.
    ASSERT_EQ (0, ::symlink ("mine/Show.pjxml", link.getFullPathName().toRawUTF8()));
    project->KsetAuthor ("Third");
    ASSERT_TRUE (project->KsaveProjectXML (link)) << log.KgetText();
    EXPECT_EQ ("mine/Show.pjxml", link.getNativeLinkedTarget());
    EXPECT_TRUE (target.loadFileAsString().contains ("AUTHOR=\"Third\""));
    EXPECT_TRUE (file ("Linked.pjxml_Backup_1").loadFileAsString().contains ("AUTHOR=\"Second\""));

    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (mine, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    // The directory iterator promises no order. Sorting with case counted puts the capital S names
    // before "temp_Project.xml".
    names.sort (false);
    // A single backup is right: the first save found no file to keep, the second made this one,
    // and the third put its backup beside the link.
    EXPECT_EQ ((juce::StringArray { "Show.pjxml", "Show.pjxml_Backup_1", "temp_Project.xml" }), names);
}

// Neither level of the target folder exists. The save does not create them, and the failure comes
// when the finished temporary file is copied, later than in the case of a plain file in the
// folder's place.
TEST_F (ProjectContainerTest, SaveIntoAMissingFolderFailsAndLeavesNothingBehind)
{
    auto project = makeProject();
    const auto missing = file ("Missing");
    EXPECT_FALSE (project->KsaveProjectXML (missing.getChildFile ("Sub").getChildFile ("Project.pjxml")));
    EXPECT_TRUE (log.Kcontains ("KProjectContainer::KsaveProjectXML: Error copying temp file"));
    EXPECT_FALSE (missing.exists());
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (log.KgetAppData().KgetAppDataFolder()));
}

TEST_F (ProjectContainerTest, ADocumentTypeNamingAnotherFileIsNotFollowedOnLoad)
{
    // Stands where the document type points and reports whether anything opened it, so a reader
    // that follows the reference is noticed even if it uses nothing from there.
    KTest::KFifoOpenProbe other (file ("other"));
    ASSERT_TRUE (other.KisReady());

    const auto source = file ("Typed.pjxml");
    ASSERT_TRUE (source.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<!DOCTYPE KELVAN SYSTEM \""
                                             + other.KgetFile().getFullPathName() + "\">\n<KELVAN>\n"
                                             "  <KELVAN_HEADER XML_TYPE=\"4\"></KELVAN_HEADER>\n"
                                             "<PROJECT AUTHOR=\"&xxe;\" PROJECT_TYPE=\"1\"></PROJECT>\n</KELVAN>\n",
                                         false, false, nullptr));

    auto project = makeProject();
    juce::String message;
    ASSERT_TRUE (project->KloadProjectXML (source, message));
    // The entity is declared nowhere in the file itself. It reads as its bare name and the load
    // goes on, instead of failing or fetching a declaration.
    EXPECT_EQ ("xxe", project->KgetAuthor());
    EXPECT_EQ (1, project->KgetProjectType());
    EXPECT_FALSE (other.KwasOpened());
}

TEST_F (ProjectContainerTest, SavedProjectIsUnmodifiedWithItsSubContainers)
{
    auto project = makeProject();
    project->KgetProjectPresetContainer()->KaddProjectPresetData (1, "One", true);
    // Makes sure the flag was set before the save; otherwise the checks after it would pass
    // without the save having cleared anything.
    ASSERT_TRUE (project->KgetProjectPresetContainer()->KisModified());
    ASSERT_TRUE (project->KsaveProjectXML (file ("Clean.pjxml")));
    EXPECT_FALSE (project->KisModified());
    EXPECT_FALSE (project->KgetProjectPresetContainer()->KisModified());
    EXPECT_FALSE (project->KgetProjectScheduleContainer()->KisModified());
    EXPECT_FALSE (project->KgetControlSchematic()->KisModified());
}

// Covers both ways into the fallback: removing a preset through the list, and a direct call that
// reports changed presets.
TEST_F (ProjectContainerTest, RemovedPowerOnPresetFallsBackWithoutMarkingTheProject)
{
    auto project = makeProject();
    auto* presetList = project->KgetProjectPresetContainer();
    ASSERT_TRUE (presetList->KaddProjectPresetData (3, "Three", true));
    ASSERT_TRUE (presetList->KaddProjectPresetData (4, "Four", true));
    project->KsetPowerOnPreset (3);

    ASSERT_TRUE (presetList->KremoveProjectPresetData (4));
    // Removing some other preset also reports a change, but the chosen number still exists and has
    // to stay.
    EXPECT_EQ (3, project->KgetPowerOnPreset());

    ASSERT_TRUE (presetList->KremoveProjectPresetData (3));
    EXPECT_EQ (1000, project->KgetPowerOnPreset());

    // The fallback itself changes nothing the user saved.
    project->KsetPowerOnPreset (9);
    // No preset has number 9, so the next call must fall back. The flag is cleared first because
    // choosing a preset may set it, and only the effect of the fallback is of interest.
    project->KsetModifiedWithChildren (false);
    project->KpresetsChanged (presetList);
    EXPECT_EQ (1000, project->KgetPowerOnPreset());
    EXPECT_FALSE (project->KisModified());
}

TEST_F (ProjectContainerTest, PowerOnPresetPropertyIsOfferedForNewProjectsOnly)
{
    auto project = makeProject();
    ASSERT_TRUE (project->KgetProjectPresetContainer()->KaddProjectPresetData (2, "Two", true));

    KObjectPropertyList list;
    project->KgetPropertyData (list, true, true);
    // A new container has project type 0, for which the property is left out; type 1 offers it.
    EXPECT_FALSE (list[KProjectContainer::kPowerOnPresetProperty].set);

    project->KsetProjectType (1);
    project->KgetPropertyData (list, true, true);
    EXPECT_EQ ("Last Power Off Value", list[KProjectContainer::kPowerOnPresetProperty].value.toString());
    // The value 1000 is shown under this text, which stands ahead of the presets in the choices.
    EXPECT_EQ (juce::StringArray ({ "Last Power Off Value", "Two" }), list[KProjectContainer::kPowerOnPresetProperty].choiceTexts);

    project->KsetModifiedWithChildren (false);
    EXPECT_TRUE (project->KsetPropertyData (KProjectContainer::kPowerOnPresetProperty, "Two"));
    EXPECT_EQ (2, project->KgetPowerOnPreset());
    EXPECT_TRUE (project->KisModified());
    // Choosing the value that is already set returns false, so the result says whether something
    // changed and not whether the name was valid.
    EXPECT_FALSE (project->KsetPropertyData (KProjectContainer::kPowerOnPresetProperty, "Two"));
    // An unknown name is taken as the fallback. It returns true here because the value does
    // change, from 2 to 1000.
    EXPECT_TRUE (project->KsetPropertyData (KProjectContainer::kPowerOnPresetProperty, "No such preset"));
    EXPECT_EQ (1000, project->KgetPowerOnPreset());
}

//==============================================================================
TEST_F (ProjectContainerTest, FirstCapableDSPDeviceTakesTheRolesAndASiteMasterTakesTheScheduler)
{
    // Follows the two roles as devices are added: option 0 is the scheduler and option 1 the
    // controller.
    auto project = makeProject();
    auto& first = place<KPembraDSPDevice> (*project, projectTestScheduler);
    auto& second = place<KPembraDSPDevice> (*project, projectTestScheduler);
    auto& plain = place<KPembraDSPDevice> (*project, projectTestPlainDSP);

    EXPECT_TRUE (first.KisScheduleOption());
    EXPECT_TRUE (first.KisControllerOption());
    // This model could take both roles too, but they go to the first capable device and stay there
    // when another arrives.
    EXPECT_FALSE (second.KisScheduleOption());
    EXPECT_FALSE (second.KisControllerOption());
    EXPECT_FALSE (plain.KisScheduleOption());
    EXPECT_EQ (first.KgetComponentID(), project->KgetOptionDeviceCompID (0));
    EXPECT_EQ (first.KgetComponentID(), project->KgetOptionDeviceCompID (1));
    // An option without a holder gives component ID 0.
    EXPECT_EQ (0, project->KgetOptionDeviceCompID (2));
    EXPECT_EQ (&first, project->KgetFirstFlaggedDSPDevice());
    EXPECT_FALSE (project->KisDeviceOptionUsed (2));

    // Adding the site master takes the scheduler away from the device that had it, while the
    // controller stays where it was.
    place<KCalvoriaSMDevice> (*project, projectTestSiteMaster);
    EXPECT_FALSE (first.KisScheduleOption());
    EXPECT_TRUE (first.KisControllerOption());
    EXPECT_FALSE (project->KisDeviceOptionUsed (0));

    // With a site master in the project no device takes the scheduler again.
    project->KclearDeviceOption (1);
    // The controller role was freed just before, so this device can take it. That shows it is able
    // to hold roles and is refused the scheduler only because of the site master.
    auto& later = place<KPembraDSPDevice> (*project, projectTestScheduler);
    EXPECT_FALSE (later.KisScheduleOption());
    EXPECT_TRUE (later.KisControllerOption());
}

// The class of the two consoles is the same, so the definition's compile type must make the
// difference.
TEST_F (ProjectContainerTest, OnlyAConsoleCompiledAsSiteManagerCountsAsSiteManager)
{
    const struct { int objectID; bool manager; } cases[] = {
        { projectTestManagerConsole, true },
        { projectTestDSPConsole, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        auto project = makeProject();
        auto& console = place<KCalConsoleDevice> (*project, c.objectID);
        EXPECT_EQ (c.manager, project->KhasCalvoriaSiteManager());
        EXPECT_EQ (! c.manager, console.KisDSPDevice());
        // Placed after the console, the capable device gets the scheduler only if the console is
        // not a site manager.
        EXPECT_EQ (! c.manager, place<KPembraDSPDevice> (*project, projectTestScheduler).KisScheduleOption());
    }
}

TEST_F (ProjectContainerTest, DevicesReadFromAFileKeepTheirRoles)
{
    auto project = makeProject();
    auto& host = place<KPembraDSPDevice> (*project, projectTestScheduler);
    auto& other = place<KPembraDSPDevice> (*project, projectTestScheduler);
    // Placing gave the host both roles. The scheduler is moved by hand to the second device, a
    // split that adding the devices in order would never produce.
    host.KsetScheduleOption (false);
    other.KsetScheduleOption (true);
    const auto target = file ("Roles.pjxml");
    ASSERT_TRUE (project->KsaveProjectXML (target));

    auto reloaded = makeProject();
    juce::String message;
    ASSERT_TRUE (reloaded->KloadProjectXML (target, message));
    ASSERT_EQ (2, reloaded->KgetNumChildren());
    auto* first = dynamic_cast<KPembraDSPDevice*> (reloaded->KgetChild (0));
    auto* second = dynamic_cast<KPembraDSPDevice*> (reloaded->KgetChild (1));
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // If the rule of the first capable device ran again on loading, this device would have the
    // scheduler back and the saved choice would be lost.
    EXPECT_FALSE (first->KisScheduleOption());
    EXPECT_TRUE (first->KisControllerOption());
    EXPECT_TRUE (second->KisScheduleOption());
    EXPECT_FALSE (second->KisControllerOption());
}

// Gathers the preset numbers of all devices and adds a project preset for each number that has
// none yet.
TEST_F (ProjectContainerTest, DefaultProjectPresetsNameTheNumbersDevicesHold)
{
    auto project = makeProject();
    ASSERT_TRUE (project->KgetProjectPresetContainer()->KaddProjectPresetData (0, "Main", true));
    place<ProjectTestDSPDevice> (*project, projectTestPlainDSP).presets = { 0, 4 };
    place<ProjectTestDSPDevice> (*project, projectTestPlainDSP).presets = { 4, 199 };
    place<KCalvoriaSMDevice> (*project, projectTestSiteMaster);

    // Number 0 keeps its name "Main", number 4 is held by two devices but listed once, and a new
    // name counts from one, so 4 becomes "Preset 5" and 199 becomes "Preset 200". The site master
    // adds none.
    project->KcreateDefaultProjectPreset();
    EXPECT_EQ ("0:Main 4:Preset 5 199:Preset 200", presets (*project));
    // The table is indexed by preset number, not by position in the list: index 4 is the second
    // preset here.
    EXPECT_EQ ("Preset 5", project->KgetProjectPresetNameTable()[4]);
}

//==============================================================================
TEST_F (ProjectContainerTest, LuaCheckMakesTrialDevicesOnlyForDriverIDs)
{
    int madeOther = 0;
    // Takes the place of the class's constructor while in scope, counts the calls and returns a
    // null object.
    KTest::KScopedConstructor countOthers ("KDanteDevice", [&madeOther] (void*) {
        ++madeOther;
        return std::unique_ptr<KBaseObject>();
    });

    auto project = makeProject();
    // A missing ID, an ordinary model ID and the numbers 3999999 and 6000000: none of them is a
    // driver ID, so no trial device is needed for any of these elements.
    auto element = juce::parseXML ("<PROJECT><DANTE_DEVICE/><DANTE_DEVICE DEF_ID=\"701002\"/>"
                                   "<DANTE_DEVICE DEF_ID=\"6000000\"/><DANTE_DEVICE DEF_ID=\"3999999\"/></PROJECT>");
    juce::String message = "stale";
    // The check must also empty the message on success, or the caller would show the text of an
    // earlier failure.
    EXPECT_TRUE (project->KcheckLuaDriverDevices (*element, message));
    EXPECT_EQ ("", message);
    EXPECT_EQ (0, madeOther);
}

TEST_F (ProjectContainerTest, MissingLuaDriverStopsTheLoadWithItsText)
{
    auto project = makeProject();
    juce::String message;
    // No driver is registered in this test. The file gives description and manufacturer so that
    // the message can name the missing driver in words and not by number alone.
    const auto source = projectFile ("Lua.pjxml", "<PROJECT><DANTE_DEVICE DEF_ID=\"4000123\" LUA_DESC=\"Projector\" "
                                                  "LUA_MANF=\"Acme\"></DANTE_DEVICE><COMPONENT DEF_ID=\"130003\"/></PROJECT>");
    EXPECT_FALSE (project->KloadProjectXML (source, message));
    EXPECT_TRUE (message.contains ("Official driver ID : 4000123\n")) << message;
    EXPECT_TRUE (message.contains ("Projector"));
    EXPECT_TRUE (message.contains ("Acme"));
    // The drivers are checked before any child is made, so a refused load leaves no half-filled
    // project.
    EXPECT_EQ (0, project->KgetNumChildren());
}

TEST_F (ProjectContainerTest, InstalledDriversPassAndARenewedCustomDriverMovesItsDevice)
{
    // The returned object keeps the driver registered for as long as it lives, so the results must
    // be held in variables until the end of the test.
    const auto driver = [] (int id, const char* signature)
    {
        auto definition = std::make_unique<KLuaDeviceDriverDefinition>();
        auto element = juce::parseXML (juce::String ("<DEFINITION ID=\"") + juce::String (id) + "\" NAME=\"Driver " + juce::String (id)
                                       + "\" DESC=\"Driver " + juce::String (id) + "\" SIGN=\"" + signature + "\"/>");
        EXPECT_GT (definition->KloadXML (element.get()), 0);
        return std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_LUA_DRIVER, std::move (definition));
    };
    const auto official = driver (4000123, "");
    const auto renewedDriver = driver (4500002, "abc123");

    auto project = makeProject();
    juce::String message;
    // Driver 4500001 is not installed, but its signature equals that of the installed 4500002.
    // That match lets the load pass and tells the refresh where to move the device.
    const auto source = projectFile ("Lua.pjxml", "<PROJECT><DANTE_DEVICE DEF_ID=\"4000123\"></DANTE_DEVICE>"
                                                  "<DANTE_DEVICE DEF_ID=\"4500001\" LUA_SIGN=\"abc123\"></DANTE_DEVICE></PROJECT>");
    ASSERT_TRUE (project->KloadProjectXML (source, message)) << message;
    ASSERT_EQ (2, project->KgetNumChildren());

    bool changed = false;
    EXPECT_TRUE (project->KrefreshLuaDriverDevices (changed, message));
    EXPECT_TRUE (changed);
    EXPECT_EQ (4000123, project->KgetChild (0)->KgetObjectID());
    // The device stays in its place in the child list and only its object ID changes, from 4500001
    // to 4500002.
    EXPECT_EQ (4500002, project->KgetChild (1)->KgetObjectID());

    EXPECT_TRUE (project->KrefreshLuaDriverDevices (changed, message));
    // The flag was still true from the first call, so the refresh also writes it when there is
    // nothing left to move.
    EXPECT_FALSE (changed);
}

//==============================================================================
TEST_F (ProjectContainerTest, ThirdPartyListenersHearChangesLastRegisteredFirst)
{
    auto project = makeProject();
    juce::StringArray calls;
    ProjectTestListener first (calls, "first"), second (calls, "second");
    project->KaddThirdPartyConfigListener (&first);
    project->KaddThirdPartyConfigListener (&second);
    project->KaddThirdPartyConfigListener (&second);
    project->KaddThirdPartyConfigListener (nullptr);
    // Removing itself in the middle of the round must not make the project skip the next listener,
    // so "first" is still expected after it.
    second.onCall = [&] { project->KremoveThirdPartyConfigListener (&second); };

    project->KnotifyThirdPartyConfigChanged();
    project->KnotifyThirdPartyConfigChanged();
    // The first round gives "second" and "first", the other only "first". If the double
    // registration counted, "second" would appear twice.
    EXPECT_EQ (juce::StringArray ({ "second", "first", "first" }), calls);
}

TEST_F (ProjectContainerTest, ThirdPartyRequestsWithoutSuchDeviceAreRefused)
{
    auto project = makeProject();
    auto& device = place<KPembraDSPDevice> (*project, projectTestPlainDSP);
    const auto id = device.KgetComponentID();
    // The project holds one device, so the next number up belongs to none.
    const auto other = (juce::uint16) (id + 1);

    EXPECT_TRUE (project->KisDeviceNameFree (id, "Gain"));
    // An unknown device gets false here, the same answer as for a name that is taken, so true can
    // be relied on to mean that the device exists.
    EXPECT_FALSE (project->KisDeviceNameFree (other, "Gain"));
    EXPECT_EQ (0, project->KgetThirdPartyControlCount (other));
    EXPECT_FALSE (project->KaddDeviceThirdPartyControl (1, other, 5, "Gain"));
    EXPECT_FALSE (project->KremoveDeviceThirdPartyControl (1, other, 5));
    EXPECT_EQ (&device, dynamic_cast<KPembraDSPDevice*> (project->KfindDSPDevice (id)));
}

TEST_F (ProjectContainerTest, ProjectAcceptsOnlyItsContainerMaskAndMakesEditorsForItsChildren)
{
    auto project = makeProject();
    // Bit 1 decides: 3 contains it and is accepted in spite of the further bit, 2 lacks it.
    EXPECT_TRUE (project->KacceptsContainerMask (1));
    EXPECT_TRUE (project->KacceptsContainerMask (3));
    EXPECT_FALSE (project->KacceptsContainerMask (2));

    // Never added to the project. An editor is made only for a child of this container, so the
    // call returns null and logs the reason.
    ProjectTestDSPDevice stranger;
    EXPECT_EQ (nullptr, project->KcreateObjectEditorForChild (nullptr, &stranger));
    EXPECT_TRUE (log.Kcontains ("KProjectContainer->KcreateObjectEditorForChild: Child not found!"));
}
