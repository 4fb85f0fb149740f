/*
 * Tests a site master device from its child containers through compile to the push that hands
 * files to the controller. The fixture places the device in a project, discovers a unit whose
 * proxy records the commands it is handed, and offers helpers that add pages, objects, schedules
 * and assignments. The usual path is to place and map the device, add content, compile into the
 * temporary application data folder, then read the files back or push and inspect the recorded
 * command. A push needs a compile before it. Tests that run several cases call startAgain() and
 * place a new device for each one, so one case's content does not reach the next.
 */
#include "devices/KCalvoriaSMDevice.h"
#include "devices/KCalvoriaTouchDevice.h"
#include "devices/tests/PanelDeviceTestWorld.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "pages/KWebParameterPageMap.h"
#include "project/KBaseContainer.h"
#include "project/KControlPanelWebContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectWebServerContainer.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "tests/support/KScriptCheck.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

namespace
{
    // The fixture's constructor adds the definition under this number and the tests place their
    // site masters with it, so both have to keep using the same constant.
    constexpr int smTestModel = 700070;
    constexpr juce::uint64 smTestControllerID = 0x00C0FFEE0001ull;
    constexpr juce::uint16 smTestProcessorPermID = 7;

    /** An editor as the factory makes one: it remembers what it was made for. */
    struct SMTestEditor : KBaseObject
    {
        // The cast from void* adjusts nothing, so the pointer must have been a KBaseObject* when
        // it was handed over. The editor test compares this target with pointers cast to the same
        // base.
        explicit SMTestEditor (void* e) : target (static_cast<KBaseObject*> (e)) {}
        KBaseObject* target;
    };

    /** A page object that writes a marked page entry and a marked DSP record, or fails at one
        of them. */
    struct SMTestObject : KNamedComponent
    {
        // The two failing modes stop at different steps: pageFails in the page writer, recordFails
        // later in the record writer, after the page entry was written. CompileFailures relies on
        // this to get two different error texts.
        enum Mode { writes, pageFails, recordFails };

        SMTestObject (const juce::String& objectName, Mode m) : mode (m) { KsetName (objectName); }

        // Writes one div to the page and one array entry to the script, and enters the page in the
        // map for the record writer. With the name "Volume" and objectCount 0 the script line is
        // G_objectList[0] = new KLabel("Volume"); and the count leaves as 1, so the next object on
        // the page gets index 1.
        bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& map, int& pageIndex,
                                int& objectCount) override
        {
            if (mode == pageFails || page == nullptr || script == nullptr)
                return false;

            map.KaddPage ("7", pageIndex);
            // The script line and the increment of objectCount are reached only when the page
            // entry was written, because && stops at the first failure.
            return KUtility::KwriteStringToStream (*page, "<div id=\"" + KgetName() + "\"></div>\n")
                && KUtility::KwriteStringToStream (*script, "G_objectList[" + juce::String (objectCount++) + "] = new KLabel(\""
                                                                + KgetName() + "\");\n");
        }

        bool KgenerateWebParameterRecords (juce::OutputStream* stream, KWebParameterPageMap& map) override
        {
            if (mode == recordFails)
                return false;

            // The pages that show the parameter, as the page writer left them in the map.
            juce::String pages;
            // Each index is put after a space and the leading one is trimmed when the record is
            // written: pages 0 and 1 give " 0 1" here and PAGES="0 1" in the record. An object
            // whose key has no pages gives PAGES="".
            for (auto index : map.KgetPages ("7"))
                pages << " " << index;

            return KUtility::KwriteStringToStream (*stream, "<DSP NAME=\"" + KgetName() + "\" PAGES=\"" + pages.trim() + "\"></DSP>\n");
        }

        Mode mode;
    };

    using SMTestProxy = KPanelTest::RecordingProxy<KCalvoriaSMDeviceProxy>;

    /** A project with a site master beside a processor, editor stand-ins, a discovered site
        master whose proxy records what it is handed and a temporary application data folder. */
    class SiteMasterDeviceTest : public KPanelTest::World
    {
    public:
        KTest::KScopedConstructor pageEditors { "KControlPanelEditor", [] (void* e) { return std::make_unique<SMTestEditor> (e); } };
        KTest::KScopedConstructor schedulerEditors { "KSchedulerEditor", [] (void* e) { return std::make_unique<SMTestEditor> (e); } };
        KTest::KScopedConstructor thirdPartyEditors { "KSM3rdPartyControlEditor",
                                                      [] (void* e) { return std::make_unique<SMTestEditor> (e); } };
        KTest::KScopedBranding branding { 0, "VostraConsole" };

        SiteMasterDeviceTest() { addDefinition (KTest::KscopedPembraModel (smTestModel, "SITE-MASTER", "")); }

        /** The site master with its three containers, the default page removed. */
        KCalvoriaSMDevice& placeSiteMaster()
        {
            // Placing alone gives a device without children; KcreateDefaultChild() adds the three
            // containers and the default page.
            auto& device = place<KCalvoriaSMDevice> (smTestModel, "Site Master");
            EXPECT_NE (nullptr, device.KcreateDefaultChild());
            auto& server = webServer (device);
            // With the default page left in, the pages a test adds would not start at index 0, and
            // names such as KObjectList_0.js, the golden home pages and the child counts would no
            // longer match.
            server.KremoveAllChildren();
            return device;
        }

        // Discovers the unit before mapping the device to its ID. Each call points controllerProxy
        // at the new unit's proxy, so a test that starts again must read the commands through the
        // member and not through a pointer it kept from before.
        KCalvoriaSMDevice& placeMappedSiteMaster()
        {
            controllerProxy = &discoverUnit<KCalvoriaSMPhysicalDevice, KCalvoriaSMDeviceProxy> (smTestControllerID);
            auto& device = placeSiteMaster();
            EXPECT_TRUE (device.KmapPhysicalDevice (smTestControllerID));
            return device;
        }

        static KBaseContainer& webServer (KCalvoriaSMDevice& device)
        {
            auto* server = device.KgetWebServerContainer();
            EXPECT_NE (nullptr, server);
            return *server;
        }

        // Adds a page at the end of the web server's children. The order of the calls therefore
        // decides the page index: the first page added writes KObjectList_0.js, the second
        // KObjectList_1.js.
        KControlPanelWebContainer& addWebPage (KCalvoriaSMDevice& device, const juce::String& name, const juce::String& password = {})
        {
            auto page = KObjectFactory::KcreateObjectAs<KControlPanelWebContainer> (130015, dynamic_cast<KBaseObject*> (&webServer (device)), nullptr);
            EXPECT_NE (nullptr, page);
            page->KsetName (name);
            // Without a password the property is left alone rather than set to an empty text. Such
            // a page gets no entry in password.conf, as PageNamesAndPasswordsAreEscaped shows with
            // one protected page out of three.
            if (password.isNotEmpty())
            {
                EXPECT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyPassword, password));
            }

            // The reference is taken before release(), which empties the unique_ptr; *page would
            // be a null dereference afterwards. It stays usable as long as the container keeps the
            // page.
            auto& added = *page;
            webServer (device).KaddChild (page.release());
            return added;
        }

        static void addObject (KBaseContainer& page, const juce::String& name, SMTestObject::Mode mode = SMTestObject::writes)
        {
            page.KaddChild (new SMTestObject (name, mode));
        }

        /** A 3rd-party assignment of the processor's gain, by the processor's component ID. */
        static KProjectThirdPartyControlComponent& addAssignment (KCalvoriaSMDevice& device, const juce::String& name, juce::uint16 permID)
        {
            auto* list = device.KgetThirdPartyControlContainer();
            EXPECT_NE (nullptr, list);
            auto entry = KObjectFactory::KcreateObjectAs<KProjectThirdPartyControlComponent> (78105, dynamic_cast<KBaseObject*> (list), nullptr);
            EXPECT_NE (nullptr, entry);
            entry->KsetName (name);
            entry->KgetParameterID().KsetModuleDefinitionName ("GAIN___0");
            // The ID must be one that the table in compileSiteMaster() lists. CompileFailures
            // passes 99 for a device outside the project and 0 for no device, and both stop the
            // compile.
            entry->KgetParameterID().KsetDevicePermID (permID);
            auto& added = *entry;
            list->KaddChild (entry.release());
            return added;
        }

        static KProjectScheduleComponent& addSchedule (KCalvoriaSMDevice& device, const juce::String& name)
        {
            auto* scheduler = device.KgetScheduleContainer();
            EXPECT_NE (nullptr, scheduler);
            auto entry = KObjectFactory::KcreateObjectAs<KProjectScheduleComponent> (78103, dynamic_cast<KBaseObject*> (scheduler), nullptr);
            EXPECT_NE (nullptr, entry);
            entry->KsetName (name);
            entry->KsetPresetID (3);
            // Type 1 makes an entry that can write its text. CompileFailures changes it to 9
            // afterwards to get an entry that cannot.
            entry->KsetScheduleType (1);
            auto& added = *entry;
            scheduler->KaddChild (entry.release());
            return added;
        }

        juce::File appFile (const juce::String& relativePath) const { return appData().getChildFile (relativePath); }
        juce::String appText (const juce::String& relativePath) const { return appFile (relativePath).loadFileAsString(); }

        // Compiles with a table of a single pair, which leads the ID 7 used by the assignments to
        // the processor's 64-bit device ID. A test that needs an assignment to a second device has
        // to extend this table.
        static Compiled compileSiteMaster (KCalvoriaSMDevice& device)
        {
            return compileUnit (device, { { smTestProcessorPermID, KPembraLoadTest::kProcessorID } });
        }

        /** The written .conf files and the home page pass the second parser. */
        void expectAcceptedByXmllint (const juce::String& relativePath, bool html = false)
        {
            juce::String diagnostics;
            const auto lint = KTest::KcheckWithXmllint (appFile (relativePath), diagnostics, html);
            // A machine without xmllint reports unavailable, which is accepted, so there the check
            // passes without having looked at the file. The comparisons with expected texts do not
            // depend on it.
            if (lint != KTest::KXmlLintResult::unavailable)
            {
                EXPECT_EQ (KTest::KXmlLintResult::wellFormed, lint) << relativePath << "\n" << diagnostics;
            }
        }

        // Null until placeMappedSiteMaster() has run. A test that discovers its unit in another
        // way, as the touch panel case does, must use the proxy it got there.
        SMTestProxy* controllerProxy = nullptr;
    };

    // The six files a successful compile leaves whatever the pages are; a page's own .html and
    // script files come on top. The ending decides how the tests have a file parsed: .html as
    // HTML, .conf as XML.
    const char* const smTestConfigFiles[] = { "web/index.html", "web/webserver.conf", "web/password.conf", "project.conf",
                                              "scheduler.conf", "translator.conf" };
}

// The three containers in their order, the default page, the element and a load that writes
// back the same; the editors of the pages, then the scheduler's, then the 3rd-party list's.
TEST_F (SiteMasterDeviceTest, ChildrenElementAndEditors)
{
    // Placed directly and not through placeSiteMaster(), because the default page that helper
    // removes is part of what is checked here.
    auto& device = place<KCalvoriaSMDevice> (smTestModel, "Site Master");
    auto* made = device.KcreateDefaultChild();
    ASSERT_EQ (3, device.KgetNumChildren());
    // The returned child is the web server and stands first. NotLoadable depends on this place
    // when it removes child 0 to get a device without a web server.
    EXPECT_EQ (made, device.KgetChild (0));
    EXPECT_EQ (130014, device.KgetChild (0)->KgetObjectID());
    EXPECT_EQ (130016, device.KgetChild (1)->KgetObjectID());
    EXPECT_EQ (130017, device.KgetChild (2)->KgetObjectID());
    EXPECT_EQ (1, webServer (device).KgetNumChildren());
    EXPECT_EQ (130015, webServer (device).KgetChild (0)->KgetObjectID());

    auto& second = addWebPage (device, "Hall B");
    // Starts at a value the call is not expected to give, so the 2 below must have been written by
    // it.
    int panelType = -1;
    juce::OwnedArray<KBaseObject> editors;
    EXPECT_TRUE (device.KcreateObjectEditor (nullptr, panelType, editors));
    EXPECT_EQ (2, panelType);

    // One editor per page in child order, then one for each of the two other containers: two pages
    // give four editors. The scheduler comes before the 3rd-party list here, while the saved
    // element below holds them the other way round.
    const struct { int objectID; KBaseObject* target; } expected[] = {
        { 220013, webServer (device).KgetChild (0) },
        { 220013, &second },
        { 220015, dynamic_cast<KBaseObject*> (device.KgetScheduleContainer()) },
        { 220014, dynamic_cast<KBaseObject*> (device.KgetThirdPartyControlContainer()) },
    };
    // Must stop the test on a mismatch, since the loop runs over the editors and indexes expected
    // with the same number.
    ASSERT_EQ ((int) std::size (expected), editors.size());
    for (int i = 0; i < editors.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (expected[i].objectID, editors[i]->KgetObjectID());
        EXPECT_EQ (expected[i].target, dynamic_cast<SMTestEditor&> (*editors[i]).target);
    }

    // Asking for the editor of a single page gives none, and this is a regular answer: nothing
    // about it may reach the log.
    EXPECT_EQ (nullptr, device.KcreateObjectEditorForChild (nullptr, &second));
    EXPECT_FALSE (log.Kcontains ("KcreateObjectEditorForChild"));

    // Set to 5 beforehand, so that the 0 checked below proves the validation writes the code and
    // does not merely leave it.
    juce::uint32 code = 5;
    juce::String message;
    EXPECT_TRUE (device.KvalidateDevice (code, message));
    EXPECT_EQ (0u, code);

    const auto saved = KTest::KsavedXML (device);
    EXPECT_TRUE (saved.startsWith ("\n<CALVORIA_SITE_MASTER_DEVICE ")) << saved;
    EXPECT_TRUE (saved.endsWith ("\n</CALVORIA_SITE_MASTER_DEVICE>")) << saved;
    const int web = saved.indexOf ("<WEB_SERVER "), third = saved.indexOf ("<THIRD_PARTY_CONTROL "), sched = saved.indexOf ("<SCHEDULER ");
    // indexOf gives -1 for an element that is not there, so this chain checks presence as well as
    // order: without THIRD_PARTY_CONTROL, third is -1 and third > web fails.
    EXPECT_TRUE (web > 0 && third > web && sched > third) << saved;

    // Comparing the second save with the first covers whatever the element holds: an attribute or
    // child that is written but not read back would show as a difference.
    auto fresh = KTest::KloadObject (saved, project.get());
    ASSERT_NE (nullptr, fresh);
    EXPECT_EQ (saved, KTest::KsavedXML (*fresh));
}

// A copy is a site master of its own: unmapped, with copies of the three containers and the
// page, which writes the same element.
TEST_F (SiteMasterDeviceTest, CloneCarriesTheContainers)
{
    auto& device = placeMappedSiteMaster();
    addWebPage (device, "Main", "s3cret");
    addSchedule (device, "Morning");
    addAssignment (device, "HallGain", smTestProcessorPermID);

    // The copy is placed without default children, so the containers found below can only have
    // come from the two calls that follow.
    auto& copy = place<KCalvoriaSMDevice> (smTestModel, "Site Master");
    device.KobjectClone (&copy, true);
    device.KcopyChildrenInto (&copy);
    EXPECT_FALSE (copy.KisMapped());
    EXPECT_FALSE (log.Kcontains ("KobjectClone: Invalid object type!"));

    ASSERT_EQ (3, copy.KgetNumChildren());
    // One child in each container: the page, the schedule and the assignment added above. The
    // default page was removed from the original, otherwise the web server would hold two.
    for (auto* container : { copy.KgetWebServerContainer(), copy.KgetScheduleContainer(), copy.KgetThirdPartyControlContainer() })
    {
        ASSERT_NE (nullptr, container);
        EXPECT_EQ (1, container->KgetNumChildren());
    }

    EXPECT_EQ (KTest::KsavedXML (*device.KgetWebServerContainer()->KgetChild (0)),
               KTest::KsavedXML (*copy.KgetWebServerContainer()->KgetChild (0)));
}

// A container the factory cannot make leaves the device without children.
TEST_F (SiteMasterDeviceTest, DefaultChildrenAllOrNone)
{
    // Replaces the constructor of one of the three containers by one that returns null. The check
    // for 0 children then shows that the containers which could be made are not left behind in the
    // device.
    KTest::KScopedConstructor noScheduler { "KProjectScheduleContainer", [] (void*) { return std::unique_ptr<KBaseObject>(); } };
    auto& device = place<KCalvoriaSMDevice> (smTestModel, "Site Master");
    EXPECT_EQ (nullptr, device.KcreateDefaultChild());
    EXPECT_EQ (0, device.KgetNumChildren());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaSMDevice::KcreateDefaultChild: Error creating child web panel"));
}

// The example site: page Main with a password and an object, page Hall B, one schedule and one
// 3rd-party assignment, beside a mapped and an unmapped processor. Every file byte for byte.
TEST_F (SiteMasterDeviceTest, ConfigurationFilesOfTheExampleSite)
{
    project->KsetName ("Riverside Hall");
    auto& mapped = placeProcessor (KPembraLoadTest::kProcessorModel, "Main DSP");
    discover();
    ASSERT_TRUE (mapped.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));
    placeProcessor (KPembraLoadTest::kProcessorModel, "Spare DSP");

    auto& device = placeMappedSiteMaster();
    auto& main = addWebPage (device, "Main", "s3cret");
    addObject (main, "Volume");
    addObject (addWebPage (device, "Hall B"), "Mute");
    auto& schedule = addSchedule (device, "Morning");
    addAssignment (device, "HallGain", smTestProcessorPermID);

    const auto c = compileSiteMaster (device);
    ASSERT_TRUE (c.answer) << c.message;
    EXPECT_TRUE (c.mapped);
    EXPECT_EQ ("Lobby Unit", c.target);
    EXPECT_TRUE (c.online);
    EXPECT_EQ (0u, c.state);
    EXPECT_EQ ("", c.message);

    KPembraLoadTest::expectGolden ("SiteMaster_index.html", appText ("web/index.html"));
    KPembraLoadTest::expectGolden ("SiteMaster_webserver.conf", appText ("web/webserver.conf"));
    KPembraLoadTest::expectGolden ("SiteMaster_password.conf", appText ("web/password.conf"));
    KPembraLoadTest::expectGolden ("SiteMaster_project.conf", appText ("project.conf"));
    KPembraLoadTest::expectGolden ("SiteMaster_translator.conf", appText ("translator.conf"));

    // The schedule line is the entry's own, written in local time.
    juce::MemoryOutputStream line;
    // The expected file is built from the entry's own text and not from a golden file, because a
    // local time written into a golden file would match in one time zone only.
    ASSERT_TRUE (schedule.KwriteScheduleText (line));
    EXPECT_EQ ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n<SCHEDULE_LIST>\n" + line.toString() + "</SCHEDULE_LIST>\n</KELVAN>",
               appText ("scheduler.conf"));

    // File names come from the page names with the space turned into an underscore: "Hall B"
    // becomes Hall_B.html. As the second page it has index 1, which is why its object "Mute" is
    // looked for in KObjectList_1.js.
    EXPECT_TRUE (appFile ("web/Main.html").existsAsFile());
    EXPECT_TRUE (appFile ("web/Hall_B.html").existsAsFile());
    EXPECT_TRUE (appText ("web/javascript/KObjectList_1.js").contains ("\"Mute\""));

    // The pages' object lists are scripts a browser's parser takes.
    const auto scripts = appFile ("web/javascript").findChildFiles (juce::File::findFiles, false, "KObjectList_*.js");
    EXPECT_EQ (2, scripts.size());
    for (const auto& script : scripts)
        EXPECT_EQ ("", KTest::KcheckScriptWithNode (script)) << script.getFileName();

    for (auto* file : smTestConfigFiles)
        expectAcceptedByXmllint (file, juce::String (file).endsWith (".html"));
}

// A web server without pages says so on the home page; one holding only other children shows
// neither buttons nor the message. Both compile.
TEST_F (SiteMasterDeviceTest, WebServerWithoutWebPages)
{
    // The stray child is one whose page writer fails. A successful compile therefore also proves
    // that children which are no web pages are never asked to write, and not just that they get no
    // button.
    const struct { const char* name; bool otherChild; const char* golden; } cases[] = {
        { "no pages", false, "SiteMaster_index_no_pages.html" },
        { "no web pages", true, "SiteMaster_index_no_web_pages.html" },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.name);
        startAgain();
        auto& device = placeMappedSiteMaster();
        if (t.otherChild)
            webServer (device).KaddChild (new SMTestObject ("Stray", SMTestObject::pageFails));

        const auto c = compileSiteMaster (device);
        ASSERT_TRUE (c.answer) << c.message;
        KPembraLoadTest::expectGolden (t.golden, appText ("web/index.html"));
        // Lists without entries are still written as complete documents. An unwritten file would
        // read as an empty text and fail the comparison.
        EXPECT_EQ ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n<DSP_DATA>\n</DSP_DATA>\n</KELVAN>", appText ("web/webserver.conf"));
        EXPECT_EQ ("<KELVAN>\n</KELVAN>", appText ("web/password.conf"));
        EXPECT_EQ ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n<TRANSLATOR_TABLE>\n</TRANSLATOR_TABLE>\n</KELVAN>",
                   appText ("translator.conf"));
        for (auto* file : smTestConfigFiles)
            expectAcceptedByXmllint (file, juce::String (file).endsWith (".html"));
    }
}

// Names a user types stay text where they land: the home page's attribute and script string,
// the password file, the project file, and files that stay inside the web folder.
TEST_F (SiteMasterDeviceTest, PageNamesAndPasswordsAreEscaped)
{
    project->KsetName ("Bar & Grill \"Two\"");
    auto& device = placeMappedSiteMaster();
    // In the file name the leading dot, slashes, backslashes and spaces each become an underscore,
    // which keeps the file inside the web folder: "../Bar" gives "_._Bar" and ".hidden\x" gives
    // "_hidden_x". Other characters, such as quotes, & and #, stay.
    addWebPage (device, "../Bar \"1\" & <2>'", "a<b&c");
    addWebPage (device, ".hidden\\x");
    addWebPage (device, "Q&A #2?");

    const auto c = compileSiteMaster (device);
    ASSERT_TRUE (c.answer) << c.message;

    const auto home = appText ("web/index.html");
    // The button shows the name as the user typed it, so this is the unchanged page name with its
    // markup characters escaped, not the file name.
    EXPECT_TRUE (home.contains ("value=\"../Bar &quot;1&quot; &amp; &lt;2&gt;&apos;\"")) << home;
    // The link carries the file name, percent-encoded. The apostrophe has to become %27, as a
    // plain one would end the script string around it; in "Q&A #2?" the &, # and ? would otherwise
    // be read as parts of the address.
    EXPECT_TRUE (home.contains ("PAGE=_._Bar_%221%22_%26_%3C2%3E%27.html'\"")) << home;
    EXPECT_TRUE (home.contains ("PAGE=_hidden_x.html'\"")) << home;
    EXPECT_TRUE (home.contains ("PAGE=Q%26A_%232%3F.html'\"")) << home;
    // The same file name again, this time escaped for XML and not for an address, so a reader of
    // the file gets back the name as it is on disk. The two pages without a password do not
    // appear.
    EXPECT_EQ ("<KELVAN>\n<PAGE>\n  <PAGE_NAME>_._Bar_&quot;1&quot;_&amp;_&lt;2&gt;&apos;.html</PAGE_NAME>\n  <PASSWORD>a&lt;b&amp;c</PASSWORD>\n</PAGE>\n</KELVAN>",
               appText ("web/password.conf"));
    EXPECT_TRUE (appFile ("web/_._Bar_\"1\"_&_<2>'.html").existsAsFile());
    EXPECT_TRUE (appFile ("web/_hidden_x.html").existsAsFile());

    EXPECT_TRUE (appText ("project.conf").contains ("<PROJECT NAME=\"Bar &amp; Grill &quot;Two&quot;\">\n"));

    expectAcceptedByXmllint ("web/index.html", true);
    expectAcceptedByXmllint ("web/password.conf");
    expectAcceptedByXmllint ("project.conf");

    // The same names on the controller.
    juce::Array<KPhysicalDevice*> loaded;
    juce::String message;
    ASSERT_TRUE (device.KpushDeviceFiles (loaded, true, true, message)) << message;
    // The targets hold the plain file names, with neither entities nor percent codes.
    const auto& targets = device.KgetFileList()->KgetFileTargets();
    EXPECT_TRUE (targets.contains ("_._Bar_\"1\"_&_<2>'.html"));
    EXPECT_TRUE (targets.contains ("_hidden_x.html"));
}

// The list the controller receives: six configuration files, 40 resources in table order, two
// files per web page counted over web pages only; command 20 in mode 0 with both lists and
// the name; the controller is offline until discovered again and the lists stay.
TEST_F (SiteMasterDeviceTest, FileListAndUpload)
{
    auto& device = placeMappedSiteMaster();
    addWebPage (device, "Main Hall");
    // Stands between the two pages on purpose: if the index counted all children, Lobby would
    // write KObjectList_2.js and not KObjectList_1.js.
    webServer (device).KaddChild (new SMTestObject ("Stray", SMTestObject::writes));
    addWebPage (device, "Lobby");

    ASSERT_TRUE (compileSiteMaster (device).answer);
    juce::Array<KPhysicalDevice*> loaded;
    juce::String message;
    ASSERT_TRUE (device.KpushDeviceFiles (loaded, true, true, message)) << message;
    EXPECT_EQ ("", message);

    const auto& list = *device.KgetFileList();
    EXPECT_EQ (smTestControllerID, list.KgetDeviceID());
    EXPECT_EQ (smTestControllerID, device.KgetImageList()->KgetDeviceID());

    const auto app = appData().getFullPathName() + "/";
    // Runs in step with targets below: entry i is the local file, entry i of the other list its
    // place on the controller. Each page adds its .html file and then its script.
    const juce::StringArray sources { app + "project.conf", app + "web/webserver.conf", app + "translator.conf", app + "scheduler.conf",
                                      app + "web/index.html", app + "web/password.conf", app + "web/Main_Hall.html",
                                      app + "web/javascript/KObjectList_0.js", app + "web/Lobby.html",
                                      app + "web/javascript/KObjectList_1.js" };
    // Places are relative to the controller's web folder, so configuration files climb out of it
    // with "../conf/". password.conf goes there too, although its local file lies in the web
    // folder, while index.html stays at the top.
    const juce::StringArray targets { "../conf/project.conf", "../conf/webserver.conf", "../conf/translator.conf",
                                      "../conf/scheduler.conf", "index.html", "../conf/password.conf", "Main_Hall.html",
                                      "javascript/KObjectList_0.js", "Lobby.html", "javascript/KObjectList_1.js" };
    EXPECT_EQ (sources, list.KgetFileNames());
    EXPECT_EQ (targets, list.KgetFileTargets());

    juce::StringArray resources, resourceTargets;
    // The three tables are joined in this order, each with its own target folder. The literal
    // checks on entries 0 and 39 pin both ends, since the expected lists are built from the same
    // tables as the real ones and could not show a change in them.
    for (auto [which, folder] : { std::pair { KWebFileList::imagesAndStyles, "styles/" }, std::pair { KWebFileList::browserScripts, "javascript/" },
                                  std::pair { KWebFileList::serverScripts, "cgi/" } })
        for (const auto& name : KDeviceTables::KgetWebFiles (which))
        {
            resources.add (name);
            resourceTargets.add (folder + name);
        }
    EXPECT_EQ (40, resources.size());
    EXPECT_EQ (resources, list.KgetFolderNames());
    EXPECT_EQ (resourceTargets, list.KgetFolderTargets());
    EXPECT_EQ ("styles/Dial10X.png", list.KgetFolderTargets()[0]);
    EXPECT_EQ ("cgi/KLogin.php", list.KgetFolderTargets()[39]);

    ASSERT_EQ (1u, controllerProxy->commands.size());
    const auto& command = controllerProxy->commands[0];
    EXPECT_EQ (0, command.mode);
    EXPECT_EQ (20, command.code);
    ASSERT_EQ (3, command.values.size());
    // Compares addresses, not contents: the command must carry the very list objects the device
    // holds.
    EXPECT_EQ (device.KgetFileList().get(), command.values[0].getObject());
    EXPECT_EQ (device.KgetImageList().get(), command.values[1].getObject());
    EXPECT_EQ ("Site Master", command.values[2].toString());

    ASSERT_EQ (1, loaded.size());
    EXPECT_EQ (device.KgetMappedPhysicalDevice(), loaded[0]);
    EXPECT_EQ (3, loaded[0]->KgetDeviceState());

    // A second push sends the same lists again; a refusal is reported.
    controllerProxy->accept = false;
    message.clear();
    EXPECT_FALSE (device.KpushDeviceFiles (loaded, true, true, message));
    EXPECT_EQ ("Error Loading Panel Config to Device:Site Master\n", message);
    // The proxy records a command even when it refuses it, so the count rises to 2 although the
    // push failed.
    ASSERT_EQ (2u, controllerProxy->commands.size());
    EXPECT_EQ (device.KgetFileList().get(), controllerProxy->commands[1].values[0].getObject());
}

// Devices the site master cannot load: not mapped, mapped to another kind of unit, without a
// container or without a compile.
TEST_F (SiteMasterDeviceTest, NotLoadable)
{
    const juce::String notMapped = "Device \"Site Master\" is NOT mapped to a physical device Yet. please map device to a physical device.\n";

    {
        SCOPED_TRACE ("not mapped");
        auto& device = placeSiteMaster();
        const auto c = compileSiteMaster (device);
        // An unmapped device does not make the compile fail: the answer stays true and result 1
        // marks the case. A real failure answers false with result 2, as CompileFailures shows.
        EXPECT_TRUE (c.answer);
        EXPECT_FALSE (c.mapped);
        EXPECT_EQ (1u, c.result);
        juce::Array<KPhysicalDevice*> loaded;
        juce::String message;
        EXPECT_FALSE (device.KpushDeviceFiles (loaded, true, true, message));
        EXPECT_EQ (notMapped, message);
    }
    {
        SCOPED_TRACE ("touch panel");
        startAgain();
        // Takes the same ID as the site master controller, so mapping succeeds and only the kind
        // of unit is wrong. The user gets the same message as for a device that is not mapped.
        auto& panel = discoverUnit<KCalvoriaTouchPhysicalDevice, KCalvoriaTouchDeviceProxy> (smTestControllerID);
        auto& device = placeSiteMaster();
        ASSERT_TRUE (device.KmapPhysicalDevice (smTestControllerID));
        const auto c = compileSiteMaster (device);
        EXPECT_TRUE (c.answer);
        EXPECT_EQ (1u, c.result);
        juce::Array<KPhysicalDevice*> loaded;
        juce::String message;
        // Calls the list builder directly, with no pages and null for both lists, so the refusal
        // has to come from the kind of unit.
        EXPECT_FALSE (KCalvoriaSMDevice::KbuildSiteManagerFileList ("Site Master", device.KgetMappedPhysicalDevice(), {},
                                                                     nullptr, nullptr, loaded, message));
        EXPECT_EQ (notMapped, message);
        EXPECT_TRUE (panel.commands.empty());
    }
    {
        SCOPED_TRACE ("no compile");
        startAgain();
        auto& device = placeMappedSiteMaster();
        juce::Array<KPhysicalDevice*> loaded;
        juce::String message;
        // Refused without a message, unlike the unmapped case above: here the empty text is the
        // expected result.
        EXPECT_FALSE (device.KpushDeviceFiles (loaded, true, true, message));
        EXPECT_EQ ("", message);
        EXPECT_TRUE (controllerProxy->commands.empty());
    }

    // Any one container missing fails every compile without a text, before any file is
    // written; the push needs the web server.
    for (int missing = 0; missing < 3; ++missing)
    {
        SCOPED_TRACE (missing);
        startAgain();
        auto& device = placeMappedSiteMaster();
        // Removes a different container in each round, by its place among the children. The round
        // starts again first, so exactly one container is gone each time.
        device.KremoveChild (device.KgetChild (missing));
        const auto c = compileSiteMaster (device);
        EXPECT_FALSE (c.answer);
        EXPECT_EQ ("", c.message);
        EXPECT_FALSE (appFile ("web/index.html").existsAsFile());

        if (missing == 0)
        {
            juce::Array<KPhysicalDevice*> loaded;
            juce::String message;
            EXPECT_FALSE (device.KpushDeviceFiles (loaded, true, true, message));
            EXPECT_EQ ("Error getting web server config container", message);
            EXPECT_TRUE (controllerProxy->commands.empty());
        }
    }
}

// A page, a record, a schedule or an assignment that fails stops the compile with result 2
// and its text; other kinds of schedule child are left out.
TEST_F (SiteMasterDeviceTest, CompileFailures)
{
    const struct
    {
        const char* name;
        // Runs on a freshly placed and mapped site master without pages, before the compile, so
        // each case holds a single failing entry. The test object is passed along because
        // addWebPage() is not static.
        std::function<void (SiteMasterDeviceTest&, KCalvoriaSMDevice&)> arrange;
        const char* text;
    } cases[] = {
        { "page object fails", [] (SiteMasterDeviceTest& t, KCalvoriaSMDevice& d) { addObject (t.addWebPage (d, "Main"), "Bad", SMTestObject::pageFails); },
          "\nError compiling web control page." },
        { "record fails", [] (SiteMasterDeviceTest& t, KCalvoriaSMDevice& d) { addObject (t.addWebPage (d, "Main"), "Bad", SMTestObject::recordFails); },
          "\nError generating config file." },
        { "assignment of a device not in the project", [] (SiteMasterDeviceTest&, KCalvoriaSMDevice& d) { addAssignment (d, "Lost", 99); },
          "\nError generating config file." },
        { "assignment without device", [] (SiteMasterDeviceTest&, KCalvoriaSMDevice& d) { addAssignment (d, "Lost", 0); },
          "\nError generating config file." },
        { "another kind in the 3rd-party list",
          [] (SiteMasterDeviceTest&, KCalvoriaSMDevice& d) { d.KgetThirdPartyControlContainer()->KaddChild (new SMTestObject ("Odd", SMTestObject::writes)); },
          "\nError generating config file." },
        { "schedule without text", [] (SiteMasterDeviceTest&, KCalvoriaSMDevice& d) { addSchedule (d, "Never").KsetScheduleType (9); },
          "\nError generating config file." },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.name);
        startAgain();
        auto& device = placeMappedSiteMaster();
        t.arrange (*this, device);
        const auto c = compileSiteMaster (device);
        EXPECT_FALSE (c.answer);
        EXPECT_EQ (2u, c.result);
        EXPECT_EQ (juce::String (t.text), c.message);
    }

    // The same stray object that fails the compile in the 3rd-party list is passed over in the
    // scheduler, leaving an empty schedule list.
    startAgain();
    auto& device = placeMappedSiteMaster();
    device.KgetScheduleContainer()->KaddChild (new SMTestObject ("Odd", SMTestObject::writes));
    ASSERT_TRUE (compileSiteMaster (device).answer);
    EXPECT_EQ ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n<SCHEDULE_LIST>\n</SCHEDULE_LIST>\n</KELVAN>", appText ("scheduler.conf"));
}

// Without an application data folder nothing is written anywhere: each compile logs its line.
TEST_F (SiteMasterDeviceTest, FilesThatCannotBeMade)
{
    int code = 0;
    juce::String text;
    const auto& folder = KUtility::KgetSystemSettings().appDataFolder;
    // Has to be a copy: folder is a reference to the setting that the next line clears, and the
    // old value is needed to put it back.
    const auto previous = folder;
    KUtility::KgetSystemSettings().appDataFolder = {};

    // These calls run while the setting is cleared, so they use EXPECT and not ASSERT: a failing
    // ASSERT would leave the test before the folder is restored.
    EXPECT_FALSE (KCalvoriaSMDevice::KgenericCompileWebPanels (project.get(), {}, {}, {}, {}, {}, code, text));
    EXPECT_FALSE (KCalvoriaSMDevice::KgenericCompileScheduler ({}, code, text));
    EXPECT_FALSE (KCalvoriaSMDevice::KgenericCompile3rdPartyControl ({}, {}, code, text));
    EXPECT_FALSE (project->KgenerateProjectWebConfigFile());
    KUtility::KgetSystemSettings().appDataFolder = previous;

    // Code and text stay as they were set, so the caller learns of the failure from the false
    // answer alone and the reason stands in the log.
    EXPECT_EQ (0, code);
    EXPECT_EQ ("", text);
    for (auto* line : { "KCalvoriaSMDevice::KgenericCompileWebPanels: Cannot create web files. Web Panel NOT saved!",
                        "KCalvoriaSMDevice::KgenericCompileScheduler: Cannot create config files. Scheduler NOT saved!",
                        "KCalvoriaSMDevice::KgenericCompile3rdPartyControl: Cannot create config files. translation XML NOT saved!",
                        "KProjectContainer::KgenerateProjectWebConfigFile: Cannot create web config file!" })
        EXPECT_TRUE (log.Kcontains (line)) << line;

    // Without a project the web files are written but the compile fails, without a text.
    EXPECT_FALSE (KCalvoriaSMDevice::KgenericCompileWebPanels (nullptr, {}, {}, {}, {}, {}, code, text));
    EXPECT_EQ ("", text);
    // The home page needs no project, project.conf does. The files present afterwards show how far
    // the compile came before it failed.
    EXPECT_TRUE (appFile ("web/index.html").existsAsFile());
    EXPECT_FALSE (appFile ("project.conf").existsAsFile());
}

// A file that cannot be written whole fails its compile with the log line of a failed write
// and no text: the controller must not receive half a file as if it were complete.
TEST_F (SiteMasterDeviceTest, FilesThatCannotBeWrittenWhole)
{
    auto& device = placeMappedSiteMaster();

    // Enough entries to pass the size limit set below. At its lowest value of 4096 bytes, 200
    // entries exceed it once each takes 21 bytes or more, as 200 * 21 is 4200.
    for (int i = 0; i < 200; ++i)
        addSchedule (device, "Entry " + juce::String (i));

    auto& page = addWebPage (device, "Main");

    // The limit leaves room for the log's own lines; the page's own files stay below it, the
    // schedules (each line longer than what adding it logged) and the page's password do not.
    const auto limitBytes = juce::jmax<juce::int64> (4096, log.KgetLogFile().getSize() + 1024);
    // The password alone is as long as the limit, so with its markup password.conf exceeds it
    // however large the log has grown. With a log of 2000 bytes the limit is 4096, as 3024 is
    // less; with 10000 bytes it is 11024.
    ASSERT_TRUE (page.KsetPropertyData (KControlPanelContainer::kPropertyPassword, juce::String::repeatedString ("p", (int) limitBytes)));

    // Both child lists are gathered before the limit applies, so that the block below does nothing
    // but the two compiles.
    const auto schedules = KCalvoriaPanelSupport::KgetChildList (*device.KgetScheduleContainer());
    const auto pages = KCalvoriaPanelSupport::KgetChildList (*device.KgetWebServerContainer());
    int code = 0;
    juce::String text;
    // Both start as true, so the false answers checked below must come from the calls.
    bool scheduled = true, webWritten = true;
    {
        // Confined to the block, so the limit ends before the checks and does not touch what they
        // write.
        KTest::KScopedFileSizeLimit limit (limitBytes);
        scheduled = KCalvoriaSMDevice::KgenericCompileScheduler (schedules, code, text);
        webWritten = KCalvoriaSMDevice::KgenericCompileWebPanels (project.get(), {}, {}, {}, {}, pages, code, text);
    }

    EXPECT_FALSE (scheduled);
    EXPECT_TRUE (log.Kcontains ("KCalvoriaSMDevice::KgenericCompileScheduler: Cannot schedule config files. Web Data NOT saved!"));
    EXPECT_FALSE (webWritten);
    EXPECT_TRUE (log.Kcontains ("KCalvoriaSMDevice::KgenericCompileWebPanels: Cannot generate web files. Web Panel NOT saved!"));
    // The page itself was written, which shows that the compile failed later, at a file that
    // outgrew the limit, and not at its first step.
    EXPECT_TRUE (appFile ("web/Main.html").existsAsFile());
    EXPECT_EQ (0, code);
    EXPECT_EQ ("", text);
}
