#include "app/KEditorPanel.h"
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/KUserInterfaceStartUp.h"
#include "app/tests/KConsoleFixture.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinition.h"
#include "devices/KBaseDevice.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KReadRecord.h"
#include "foundation/KSystemSettings.h"
#include "model/KNamedComponent.h"
#include "model/cards/KCardConnectivityComponent.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"
#include "model/modules/KCompilableLoops.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "app/KSidePanels.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KObjectPropertyDisplay.h"
#include "ui/widgets/KBaseInputTextBox.h"
#include "ui/widgets/KTitleBar.h"
#include "ui/widgets/tests/PropertyBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
    const char* const kLifecycleCurrentHeader =
        "XML_TYPE=\"4\" XML_CONSOLE_APP=\"PembraConsole\" XML_APP_VERSION=\"4.6.6\" XML_OEM_ID=\"0\"";

    /** An offline console past its start-up, in a temporary home, with a scripted answerer
        for its questions and choosers. */
    class ProjectLifecycle : public KTest::KConsoleFixture
    {
    protected:
        void SetUp() override
        {
            KConsoleFixture::SetUp();
            if (! started)
                return;
            startOffline();
            startConsole();
        }

        void TearDown() override
        {
            if (window != nullptr && console().kgetProject() != nullptr)
                console().kgetProject()->KsetModifiedWithChildren (false);
            KConsoleFixture::TearDown();
        }

        juce::File folder() const { return log.KgetAppData().KgetHome(); }

        /** The sample site under a header of the test's choice and, when key is given, with that
            password key. */
        juce::File writeProject (const juce::String& fileName, const juce::String& header, const juce::String& key = {}) const
        {
            auto text = KTest::KgetSampleSiteFile().loadFileAsString();
            text = text.replace (kLifecycleCurrentHeader, header);
            if (key.isNotEmpty())
                text = text.replace ("<PROJECT DEF_ID=\"130001\"", "<PROJECT DEF_ID=\"130001\" KEY=\"" + key + "\"");
            const auto file = folder().getChildFile (fileName);
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        /** The open project saved beside file as Saved.pjxml and opened again as the console
            opens a file: what that open asked. */
        juce::StringArray reopenSaved (const juce::File& file)
        {
            answerer.emplace();
            EXPECT_TRUE (console().kgetProject()->KsaveProjectXML (file.getSiblingFile ("Saved.pjxml")));
            answerer.emplace();
            EXPECT_TRUE (console().kloadProject (file.getSiblingFile ("Saved.pjxml").getFullPathName()));
            return askedMessages();
        }

        juce::StringArray askedMessages() const
        {
            juce::StringArray messages;
            for (const auto& request : answerer->KgetRequests())
                messages.add (request.message);
            return messages;
        }

        KTest::KLogCapture log { K_LOG_INFO };
    };

    /** The proxy of a found device, with the name and model its identity reports. */
    class LifecycleFoundProxy : public KDeviceProxy
    {
    public:
        LifecycleFoundProxy (juce::uint64 id, const juce::String& name, const juce::String& model)
            : KDeviceProxy (makeIdentity (id, name, model))
        {
        }

        const juce::String& KgetImageName() const override { return image; }
        int KgetIOCount (int, int) const override { return 0; }

    private:
        static std::unique_ptr<KDeviceID> makeIdentity (juce::uint64 id, const juce::String& name, const juce::String& model)
        {
            auto identity = std::make_unique<KDeviceID>();
            identity->KsetDeviceID (id);
            identity->KsetName (name);
            identity->KsetModelName (model);
            return identity;
        }

        juce::String image { "device_calvoria_png" };
    };

    /** The first named module on the first processor schematic of the project. */
    KNamedComponent* lifecycleFirstModule (KProjectContainer& project, KSchematicContainer*& schematic)
    {
        for (int i = 0; i < project.KgetNumChildren(); ++i)
            if (auto* device = dynamic_cast<KBaseContainer*> (project.KgetChild (i)))
                for (int j = 0; j < device->KgetNumChildren(); ++j)
                    if ((schematic = dynamic_cast<KSchematicContainer*> (device->KgetChild (j))) != nullptr)
                        for (int k = 0; k < schematic->KgetNumChildren(); ++k)
                            if (auto* module = dynamic_cast<KNamedComponent*> (schematic->KgetChild (k)))
                                if (module->KgetName().isNotEmpty())
                                    return module;
        schematic = nullptr;
        return nullptr;
    }

    /** A found Dante device with eight receive and four transmit channels on one interface. */
    class LifecycleDanteBox : public KDantePhysicalDevice
    {
    public:
        using KDantePhysicalDevice::KDantePhysicalDevice;
        juce::int32 KgetDanteInterfaceCount() override { return 1; }
        juce::int32 KgetDanteInputCount() override { return 8; }
        juce::int32 KgetDanteOutputCount() override { return 4; }
    };

    juce::String lifecycleHeader (const juce::String& application, const juce::String& version, int edition, int type = 4)
    {
        juce::String header ("XML_TYPE=\"" + juce::String (type) + "\"");
        if (application.isNotEmpty())
            header << " XML_CONSOLE_APP=\"" << application << "\"";
        if (version.isNotEmpty())
            header << " XML_APP_VERSION=\"" << version << "\"";
        return header + " XML_OEM_ID=\"" + juce::String (edition) + "\"";
    }
}

TEST_F (ProjectLifecycle, OpeningAFileRunsItsChecksAndOpensOnlyWhatPassesThem)
{
    const auto secretKey = KProjectContainer::KgetPasswordKey ("open sesame");

    struct Case
    {
        const char* name;
        juce::String header;
        juce::String key;
        bool superUser;
        std::vector<std::pair<int, juce::String>> answers;
        bool opens;
        juce::StringArray asked;     // the messages of the boxes, in order
        juce::String copySuffix;     // the copy left beside the file; empty for none
    };

    const juce::String calConsole = "Detected CalConsole project file. Will convert it to Kelvan Zaroziri File.\n\nDo you want to proceed?";
    const juce::String password = "Please enter project password";
    const Case cases[] = {
        { "this version", lifecycleHeader ("PembraConsole", "4.6.6", 0), {}, false, {}, true, {}, {} },
        { "edition 7", lifecycleHeader ("PembraConsole", "4.6.6", 7), {}, false, {}, true, {}, {} },
        { "this build's edition", lifecycleHeader ("PembraConsole", "4.6.6", 9), {}, false, {}, true, {}, {} },
        { "edition 3", lifecycleHeader ("PembraConsole", "4.6.6", 3), {}, false, {}, false,
          { "Project file is NOT generated by this applicaiton. Cannot open project." }, {} },
        { "edition 3 for the super user", lifecycleHeader ("PembraConsole", "4.6.6", 3), {}, true, {}, true, {}, {} },
        { "another version", lifecycleHeader ("PembraConsole", "4.5.2", 0), {}, false, {}, true, {}, "4.5.2" },
        { "no version", lifecycleHeader ("PembraConsole", {}, 0), {}, false, {}, true, {}, "UnknownVersion" },
        { "a version that is no plain name", lifecycleHeader ("PembraConsole", "../x", 0), {}, false, {}, true, {}, {} },
        { "CalConsole, No", lifecycleHeader ("CalConsole", "4.6.6", 0), {}, false, { { 1, {} } }, false, { calConsole }, {} },
        { "CalConsole, Yes", lifecycleHeader ("CalConsole", "4.6.6", 0), {}, false, { { 0, {} } }, true, { calConsole }, "4.6.6" },
        { "no application, Yes", lifecycleHeader ({}, "3.1", 0), {}, false, { { 0, {} } }, true, { calConsole }, "3.1" },
        { "another application", lifecycleHeader ("OtherDesigner", "4.6.6", 0), {}, false, {}, false,
          { "XML generated from invalid Console Application :OtherDesigner" }, {} },
        { "not a project", lifecycleHeader ("PembraConsole", "4.6.6", 0, 1), {}, false, {}, false,
          { "Invalid Project File. Cannot Open. Please retry with a different file." }, {} },
        { "password that matches", lifecycleHeader ("PembraConsole", "4.6.6", 0), secretKey, false, { { 0, "open sesame" } }, true,
          { password }, {} },
        { "wrong password", lifecycleHeader ("PembraConsole", "4.6.6", 0), secretKey, false, { { 0, "open sesame!" } }, false,
          { password, "Invalid Password. Please retry." }, {} },
        { "password cancelled", lifecycleHeader ("PembraConsole", "4.6.6", 0), secretKey, false, { { 1, {} } }, false, { password }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        answerer.emplace();
        for (const auto& answer : c.answers)
            answerer->KaddAnswer (answer.first, answer.second);
        settings().superUser = c.superUser;
        const auto file = writeProject ("Site.pjxml", c.header, c.key);
        for (const auto& old : folder().findChildFiles (juce::File::findFiles, false, "Site.pjxml_*"))
            old.deleteFile();

        EXPECT_EQ (c.opens, console().kloadProject (file.getFullPathName()));

        EXPECT_EQ (c.asked, askedMessages());
        EXPECT_EQ (c.opens, console().kgetProject() != nullptr);
        EXPECT_EQ (c.opens ? KQoConsole::kViewProject : KQoConsole::kViewNetwork, console().kgetViewMode());
        const auto copies = folder().findChildFiles (juce::File::findFiles, false, "Site.pjxml_*");
        if (c.copySuffix.isEmpty())
        {
            EXPECT_TRUE (copies.isEmpty()) << copies[0].getFileName();
        }
        else
        {
            ASSERT_EQ (1, copies.size());
            EXPECT_EQ ("Site.pjxml_" + c.copySuffix, copies[0].getFileName());
            EXPECT_EQ (file.loadFileAsString(), copies[0].loadFileAsString());
        }

        if (c.key.isNotEmpty())
        {
            const auto& request = answerer->KgetRequests().front();
            EXPECT_EQ (KDialogKind::textInput, request.kind);
            EXPECT_EQ ("Change Password", request.title);
            EXPECT_TRUE (request.password) << "the typed text is masked";
            EXPECT_FALSE (log.KgetMessages().joinIntoString ("\n").contains ("open sesame"));
        }

        if (c.opens)
        {
            ASSERT_NE (nullptr, console().kgetProject());
            EXPECT_EQ (file.getFullPathName(), settings().recentProjects[0]);
            EXPECT_EQ (file.getFullPathName(), console().kgetProject()->KgetProjectFilePath());
            ASSERT_NE (nullptr, console().kgetProjectEditorPanel());
            EXPECT_EQ ("Sample Site", console().kgetProjectEditorPanel()->KgetTitle());
            EXPECT_FALSE (console().kgetProjectEditorPanel()->KisSaveButtonShown());
            EXPECT_TRUE (console().kgetProjectEditorPanel()->isVisible());
            answerer.emplace();
            console().kgetProject()->KsetModifiedWithChildren (false);
            EXPECT_TRUE (console().kcloseProject());
            EXPECT_TRUE (answerer->KgetRequests().empty());
        }
        else
        {
            EXPECT_EQ (nullptr, console().kgetProjectEditorPanel());
        }
    }
}

// A file whose elements name no class opens without them, as it did, and so does one whose
// scheduler is given twice and whose device has an attribute no loader takes; the user is told
// what will not be saved, by name, once, when the project is open, since the next save drops
// it. The project saved then opens without a word.
TEST_F (ProjectLifecycle, ObjectsLeftOutOfAnOpenedFileAreToldOnce)
{
    const auto file = writeProject ("LeftOut.pjxml", kLifecycleCurrentHeader);
    auto text = file.loadFileAsString()
                    .replace ("<CALCONSOLE_DEVICE DEF_ID=\"200210\" ", "<CALCONSOLE_DEVICE ")
                    .replace ("<COMPONENT DEF_ID=\"800101\" ", "<COMPONENT ")
                    .replaceFirstOccurrenceOf ("<CALCONSOLE_DEVICE DEF_ID=\"200000\" ", "<CALCONSOLE_DEVICE DEF_ID=\"200000\" ZZZ=\"1\" ");
    const auto scheduler = text.fromFirstOccurrenceOf ("<SCHEDULER ", true, false).upToFirstOccurrenceOf ("</SCHEDULER>", true, false);
    ASSERT_TRUE (scheduler.isNotEmpty());
    text = text.replace (scheduler, scheduler + "\n" + scheduler);
    ASSERT_TRUE (file.replaceWithText (text));

    answerer.emplace();
    ASSERT_TRUE (console().kloadProject (file.getFullPathName()));

    EXPECT_EQ (juce::StringArray { "3 elements (CALCONSOLE_DEVICE, SCHEDULER, COMPONENT) and 1 attribute (ZZZ) of this project could not "
                                   "be read and will not be saved." },
               askedMessages());
    EXPECT_EQ (KDialogKind::warningOkCancel, answerer->KgetRequests().front().kind);
    ASSERT_NE (nullptr, console().kgetProject());
    EXPECT_EQ (KTest::KSampleSiteFigures::processors, console().kgetProject()->KgetNumChildren());
    EXPECT_EQ (2, log.KcountLines ("names no class: left out"));

    // Saved and opened again, nothing more is lost and nothing is told.
    EXPECT_EQ (juce::StringArray(), reopenSaved (file));
    EXPECT_EQ (KTest::KSampleSiteFigures::processors, console().kgetProject()->KgetNumChildren());

    // A whole file asks nothing.
    answerer.emplace();
    ASSERT_TRUE (console().kloadProject (writeProject ("Whole.pjxml", kLifecycleCurrentHeader).getFullPathName()));
    EXPECT_TRUE (answerer->KgetRequests().empty()) << askedMessages().joinIntoString ("\n");
}

// A copy of the sample site edited by hand: a project type that is no number, a schedule dated
// 2^63 and a header that names another console. The open tells the three in one notice, the
// attribute the save drops apart from the values it saves as read; the project saved then
// opens without a word.
TEST_F (ProjectLifecycle, ValuesReadAsOthersAreToldWithWhatIsLeftOut)
{
    const auto file = writeProject ("Edited.pjxml", kLifecycleCurrentHeader + juce::String (" SAVED_BY=\"Other Console 9\""));
    const juce::String scheduleEnd ("</SCHEDULER>");
    const juce::String schedule ("<SCHEDULE_OBJECT DEF_ID=\"114001\" COMP_ID=\"1\" DISPLAY_ORDER=\"0\" NAME=\"Doors\" PRESET_ID=\"1000\" "
                                 "DATETIME=\"9223372036854775808\" END_DATE=\"1798794000000\" TYPE=\"0\"></SCHEDULE_OBJECT>");
    const auto text = file.loadFileAsString();
    ASSERT_TRUE (text.contains ("PROJECT_TYPE=\"0\"") && text.contains (scheduleEnd) && text.contains ("SAVED_BY"));
    ASSERT_TRUE (file.replaceWithText (text.replace ("PROJECT_TYPE=\"0\"", "PROJECT_TYPE=\"12abc\"").replace (scheduleEnd, schedule + scheduleEnd)));

    answerer.emplace();
    ASSERT_TRUE (console().kloadProject (file.getFullPathName()));
    EXPECT_EQ (juce::StringArray { "1 attribute (SAVED_BY) of this project could not be read and will not be saved.\n\n"
                                   "2 attribute values (PROJECT_TYPE, DATETIME) of this project do not fit their fields: they were "
                                   "read, and will be saved, as other values." },
               askedMessages());
    EXPECT_EQ (1, log.KcountLines ("Attribute PROJECT_TYPE=\"12abc\" of KELVAN / PROJECT \"Sample Site\" is saved back as \"12\""));

    EXPECT_EQ (juce::StringArray(), reopenSaved (file));
    EXPECT_TRUE (file.getSiblingFile ("Saved.pjxml").loadFileAsString().contains ("PROJECT_TYPE=\"12\""));
}

// A file that cannot be read opens nothing; one refused as a project says why after the
// message: cut short, where it is not well formed, nested too deeply, an object left out.
TEST_F (ProjectLifecycle, FilesThatCannotBeReadOpenNothing)
{
    const juce::String refused = "Invalid Project File. Cannot Open. Please retry with a different file.\n\n";
    const auto writeText = [this] (const char* name, const juce::String& text)
    {
        const auto file = folder().getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file.getFullPathName();
    };

    const auto site = writeProject ("Whole.pjxml", kLifecycleCurrentHeader).loadFileAsString();
    const auto envelope = site.upToFirstOccurrenceOf ("<PROJECT ", false, false);

    // A '<' inside the project's start tag, found at its line and column.
    const auto tagAt = site.indexOf ("<PROJECT ") + 8;
    const auto before = site.substring (0, tagAt);
    const int line = before.retainCharacters ("\n").length() + 1;
    const int column = tagAt - before.lastIndexOfChar ('\n');

    struct Case
    {
        const char* name;
        juce::String path;
        juce::StringArray asked;
    };
    // A zero byte where the project's start tag begins.
    const auto zeroByte = folder().getChildFile ("Zero.pjxml");
    {
        juce::MemoryBlock bytes (site.toRawUTF8(), site.getNumBytesAsUTF8());
        bytes[(size_t) tagAt - 8] = 0;
        ASSERT_TRUE (zeroByte.replaceWithData (bytes.getData(), bytes.getSize()));
    }
    KTest::KFifoOpenProbe pipe (folder().getChildFile ("Pipe.pjxml"));
    ASSERT_TRUE (pipe.KisReady());
    const auto kernelFile = folder().getChildFile ("Kernel.pjxml");
    ASSERT_TRUE (juce::File ("/proc/self/status").createSymbolicLink (kernelFile, true));
    const juce::String objectRefused = "An object of the project is missing or cannot be read: ";
    const auto secondOutputPoint = "<LA_IN DEF_ID=\"280000\" BLBL=\" 2\" GT=\"1\" GI=\"1\" NU=\"1\"></LA_IN>";
    ASSERT_TRUE (site.contains (secondOutputPoint));

    const Case cases[] = {
        { "empty path", {}, {} },
        { "missing file", folder().getChildFile ("Missing.pjxml").getFullPathName(), {} },
        // A pipe is no file to read: it is refused at once, never waited on, and says so.
        { "a named pipe", pipe.KgetFile().getFullPathName(),
          { refused + "The file cannot be read: it is no regular file, but a folder, a pipe or a device." } },
        // A kernel file calls itself regular and empty and then gives bytes, some for ever.
        { "a kernel file", kernelFile.getFullPathName(),
          { refused + "The file cannot be read: it is no regular file, but a folder, a pipe or a device." } },
        { "a zero byte", zeroByte.getFullPathName(),
          { refused + "The file holds a zero byte at line " + juce::String (line) + ", column " + juce::String (column - 8) } },
        { "a folder", folder().getFullPathName(), {} },
        { "no project inside", writeText ("Broken.pjxml", envelope + "<OTHER/>\n</KELVAN>\n"),
          { refused + "An object of the project is missing or cannot be read: PROJECT" } },
        { "cut in half", writeText ("Half.pjxml", site.substring (0, site.length() / 2)),
          { refused + "The file is cut short: its end is missing." } },
        { "a broken tag", writeText ("Tag.pjxml", before + "<" + site.substring (tagAt)),
          { refused + "The file is not well formed at line " + juce::String (line) + ", column " + juce::String (column) } },
        { "nested too deep", writeText ("Deep.pjxml", envelope + KTest::KdeeplyNestedElements() + "\n</KELVAN>\n"),
          { refused + "The file's elements are nested too deeply to be read." } },
        { "an object no class makes", writeText ("Object.pjxml", site.replace ("<CALCONSOLE_DEVICE DEF_ID=\"200210\" ", "<CALCONSOLE_DEVICE DEF_ID=\"none\" ")),
          { refused + "An object of the project is missing or cannot be read: CALCONSOLE_DEVICE \"Hall Touch Panel\"" } },
        // Objects deep inside are named themselves, with the module they are in, not by the
        // schematic or the device around them.
        { "a point no class makes", writeText ("Point.pjxml", site.replaceFirstOccurrenceOf ("<LA_IN DEF_ID=\"280000\" ", "<LA_IN DEF_ID=\"999999\" ")),
          { refused + objectRefused + "LA_IN (COMPONENT \"Analog Outputs\")" } },
        { "a link no class makes", writeText ("Link.pjxml", site.replaceFirstOccurrenceOf ("<LA_LNK DEF_ID=\"290000\" ", "<LA_LNK DEF_ID=\"999\" ")),
          { refused + objectRefused + "LA_LNK (COMPONENT \"Analog Inputs\")" } },
        // The module whose link ends at a point that is not there.
        { "a link to a missing point", writeText ("Missing point.pjxml", site.replaceFirstOccurrenceOf (secondOutputPoint, "")),
          { refused + objectRefused + "COMPONENT \"Analog EQ\"" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        answerer.emplace();
        EXPECT_FALSE (console().kloadProject (c.path));
        EXPECT_EQ (nullptr, console().kgetProject());
        EXPECT_EQ (c.asked, askedMessages());
        EXPECT_TRUE (settings().recentProjects[0].isEmpty());
    }
}

// A project from someone else whose touch page names a private file of this computer as its
// background and as an image item's picture, and a named pipe as another item's picture: the
// engineer opens it, looks at the page and saves it. The page shows the placeholder, nothing
// waits on the pipe, and the saved file carries none of the private file. Before, the page
// read the named file whole and the save wrote it into the project as picture bytes.
TEST_F (ProjectLifecycle, APageNamingAPrivateFileShowsAndSavesNoneOfIt)
{
    const auto secret = folder().getChildFile ("notes.txt");
    ASSERT_TRUE (secret.replaceWithText ("PRIVATE: the door code is 4711"));
    KTest::KFifoOpenProbe pipe (folder().getChildFile ("pipe.png"));
    ASSERT_TRUE (pipe.KisReady());

    const auto pageStart = juce::String ("NAME=\"Page 1\" BG_COLOR=\"transparentBlack\" SYS=\"TRUE\">");
    const auto item = [] (int id, int x, const juce::File& picture)
    {
        return "\n<COMPONENT DEF_ID=\"112101\" COMP_ID=\"" + juce::String (id) + "\" DISPLAY_ORDER=\"" + juce::String (id - 1)
               + "\" X=\"" + juce::String (x) + "\" Y=\"250\" WIDTH=\"120\" HEIGHT=\"90\" IMAGE=\"" + picture.getFullPathName()
               + "\">\n</COMPONENT>";
    };
    auto text = writeProject ("Shared.pjxml", kLifecycleCurrentHeader).loadFileAsString();
    ASSERT_TRUE (text.contains (pageStart));
    text = text.replace (pageStart, "NAME=\"Page 1\" BG_COLOR=\"transparentBlack\" BG_IMAGE=\"" + secret.getFullPathName()
                                        + "\" SYS=\"TRUE\">" + item (5, 40, secret) + item (6, 200, pipe.KgetFile()));
    const auto file = folder().getChildFile ("Shared.pjxml");
    ASSERT_TRUE (file.replaceWithText (text));
    ASSERT_TRUE (console().kloadProject (file.getFullPathName()));

    // The touch panel opens as a double-click on it opens it, and its page is drawn.
    auto* project = console().kgetProject();
    KBaseDevice* touchPanel = nullptr;
    for (int i = 0; i < project->KgetNumChildren(); ++i)
        if (auto* named = dynamic_cast<KNamedComponent*> (project->KgetChild (i)); named != nullptr && named->KgetName() == "Hall Touch Panel")
            touchPanel = dynamic_cast<KBaseDevice*> (named);
    ASSERT_NE (nullptr, touchPanel);
    const auto id = touchPanel->KgetDeviceComponentID();
    auto* projectPanel = console().kgetProjectEditorPanel();
    projectPanel->KeditContainerRequest (id, 0, dynamic_cast<KBaseObject*> (touchPanel), 0);
    auto* pagePanel = dynamic_cast<KEditorPanel*> (projectPanel->KgetChildEditorPanel (id));
    ASSERT_TRUE (pagePanel != nullptr && pagePanel->KgetEditor() != nullptr);
    KTest::KdeliverMessages();
    KTest::KwriteSnapshot (*window, "page-naming-a-private-file");

    // Each image item drew the placeholder and kept why its picture was refused.
    int drawn = 0;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* view = dynamic_cast<KGUIDrawingImageComponent*> (child))
            {
                ++drawn;
                EXPECT_TRUE (view->KgetLoadError().startsWith ("Image File Not Found:")) << view->KgetLoadError();
            }
            visit (*child);
        }
    };
    visit (*pagePanel);
    EXPECT_EQ (2, drawn);

    ASSERT_TRUE (console().ksaveProject());
    const auto saved = file.loadFileAsString();
    EXPECT_TRUE (saved.contains ("IMAGE=\"" + secret.getFullPathName() + "\"")) << "the names stay";
    EXPECT_FALSE (saved.contains ("IMAGE_DATA"));
    EXPECT_FALSE (saved.contains ("4711"));
}

// A processor's audio input whose DEF_ID names an RS-232 port: File > Open refuses the site
// with the invalid-file box and opens nothing. Before, it opened without a word and its next
// save wrote a file that could not be opened again.
TEST_F (ProjectLifecycle, APointOfAnotherFamilysClassIsRefusedByTheOpen)
{
    const auto file = writeProject ("Swapped.pjxml", kLifecycleCurrentHeader);
    const auto text = file.loadFileAsString().replaceFirstOccurrenceOf ("<LA_IN DEF_ID=\"280000\"", "<LA_IN DEF_ID=\"280010\"");
    ASSERT_TRUE (file.replaceWithText (text));

    answerer.emplace();
    EXPECT_FALSE (console().kloadProject (file.getFullPathName()));
    EXPECT_EQ (nullptr, console().kgetProject());
    ASSERT_EQ (1u, answerer->KgetRequests().size());
    EXPECT_EQ (KDialogKind::warningOkCancel, answerer->KgetRequests().front().kind);
    EXPECT_TRUE (askedMessages()[0].startsWith ("Invalid Project File. Cannot Open.")) << askedMessages()[0];
    EXPECT_TRUE (log.Kcontains ("holds an object of object ID 280010 that is saved as S232_IN. Load refused"));
    EXPECT_TRUE (askedMessages()[0].contains ("LA_IN")) << "the box names the point itself: " << askedMessages()[0];
    EXPECT_EQ (text, file.loadFileAsString());
    EXPECT_TRUE (settings().recentProjects[0].isEmpty());
}

TEST_F (ProjectLifecycle, SaveAsMakesANewProjectWhoseFileTheNextSaveWrites)
{
    ASSERT_TRUE (console().kcreateNewProject());
    auto* project = console().kgetProject();
    ASSERT_NE (nullptr, project);
    EXPECT_TRUE (project->KisModified());
    EXPECT_EQ ("New Project", console().kgetProjectEditorPanel()->KgetTitle());
    EXPECT_TRUE (console().kgetProjectEditorPanel()->KisSaveButtonShown());

    // Save without a path asks where, as Save As.
    const auto first = folder().getChildFile ("First Site.pjxml");
    // The identifier is the time in milliseconds: a marker shows that a new one was made.
    project->KsetProjectID ("1");
    answerer->KaddAnswer (0, first.getFullPathName());
    ASSERT_TRUE (console().ksaveProject());
    ASSERT_EQ (1u, answerer->KgetRequests().size());
    EXPECT_EQ (KDialogKind::saveFile, answerer->KgetRequests()[0].kind);
    EXPECT_EQ ("Please select the project file to save to.", answerer->KgetRequests()[0].title);
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_EQ ("First Site", project->KgetName());
    EXPECT_EQ ("First Site", console().kgetProjectEditorPanel()->KgetTitle());
    EXPECT_NE ("1", project->KgetProjectID());
    EXPECT_FALSE (project->KisModified());
    EXPECT_FALSE (console().kgetProjectEditorPanel()->KisSaveButtonShown());
    EXPECT_EQ (first.getFullPathName(), settings().recentProjects[0]);

    // Save As a second file; the next Save goes there without a question.
    const auto second = folder().getChildFile ("Second Site.pjxml");
    project->KsetProjectID ("2");
    answerer.emplace();
    answerer->KaddAnswer (0, second.getFullPathName());
    ASSERT_TRUE (console().ksaveProjectAs());
    EXPECT_EQ ("Second Site", project->KgetName());
    EXPECT_NE ("2", project->KgetProjectID());
    EXPECT_EQ (second.getFullPathName(), project->KgetProjectFilePath());
    EXPECT_EQ (second.getFullPathName(), settings().recentProjects[0]);
    EXPECT_EQ (first.getFullPathName(), settings().recentProjects[1]);

    ASSERT_TRUE (second.deleteFile());
    project->KsetDescription ("changed after Save As");
    project->KsetModified (true);
    answerer.emplace();
    ASSERT_TRUE (console().ksaveProject());
    EXPECT_TRUE (answerer->KgetRequests().empty());
    EXPECT_TRUE (second.loadFileAsString().contains ("changed after Save As"));
    EXPECT_FALSE (first.loadFileAsString().contains ("changed after Save As"));
    EXPECT_EQ ("Second Site", project->KgetName());
}

TEST_F (ProjectLifecycle, AFailedOrCancelledSaveAsKeepsTheProjectAsItWas)
{
    ASSERT_TRUE (console().kcreateNewProject());
    auto* project = console().kgetProject();
    project->KsetName ("Kept");
    project->KsetProjectID ("1");

    // A file inside a plain file cannot be written.
    const auto blocker = folder().getChildFile ("NotAFolder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    // A named pipe that the user chose to replace, and a folder named as a project: each is
    // refused at once and said why. Before, the backup copy waited on the pipe for ever and
    // the console froze.
    KTest::KFifoOpenProbe pipe (folder().getChildFile ("Pipe.pjxml"));
    ASSERT_TRUE (pipe.KisReady());
    const auto folderNamedAsAProject = folder().getChildFile ("Folder.pjxml");
    ASSERT_TRUE (folderNamedAsAProject.createDirectory().wasOk());
    const auto noFile = [] (const juce::File& file)
    {
        return "Error Saving Project to File.\n\nThe file cannot be written: it is no regular file, but a folder, a pipe or a device.\n"
               + file.getFullPathName();
    };
    const auto unwritable = blocker.getChildFile ("Site.pjxml");
    const auto replacePipe = "The file already exists:\n\n" + pipe.KgetFile().getFullPathName() + "\n\nDo you want to replace it?";

    struct Case
    {
        const char* name;
        int button;
        juce::String path;
        juce::StringArray asked;
    };
    const Case cases[] = {
        { "cancelled", 1, {}, { "" } },
        { "unwritable", 0, unwritable.getFullPathName(),
          { "", "Error Saving Project to File.\n\nThe file cannot be written, moved or replaced: " + juce::String (std::strerror (ENOTDIR))
                    + "\n" + unwritable.getFullPathName() } },
        { "a named pipe, replaced", 0, pipe.KgetFile().getFullPathName(), { "", replacePipe, noFile (pipe.KgetFile()) } },
        { "a folder", 0, folderNamedAsAProject.getFullPathName(), { "", noFile (folderNamedAsAProject) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        answerer.emplace();
        answerer->KaddAnswer (c.button, c.path);
        answerer->KaddAnswer (0); // Yes, replace it
        EXPECT_FALSE (console().ksaveProjectAs());
        EXPECT_EQ (c.asked, askedMessages());
        EXPECT_EQ ("Kept", project->KgetName());
        EXPECT_EQ ("1", project->KgetProjectID());
        EXPECT_TRUE (project->KgetProjectFilePath().isEmpty());
        EXPECT_TRUE (project->KisModified());
        EXPECT_TRUE (settings().recentProjects[0].isEmpty());
    }

    // The pipe is left as it was, and no copy of it or temporary file beside it.
    EXPECT_FALSE (pipe.KwasOpened());
    EXPECT_FALSE (folder().getChildFile ("Pipe.pjxml_Backup_1").exists());
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (folder()));
}

// File > Save that the file system refuses: a folder where the newest backup should be, a
// backup that cannot move up (the hidden name it takes on its way is longer than a file name
// may be, which stops root too), a disk that fills while the new file is written, and one with
// room for the new file but not for the copy of the one it replaces. The box says that the
// save failed, why, and which file or backup; the file, every backup and the unsaved changes
// stay. Before, the box said only that the save failed, the reason went to the log alone, and
// a fresh home has no log.
TEST_F (ProjectLifecycle, ASaveTheFileSystemRefusesSaysWhyAndKeepsEveryFile)
{
    const juce::String failed ("Error Saving Project to File.\n\n");
    const juce::String diskFull ("The file cannot be written: the disk is full, or the file would be larger than the system allows.\n");
    const auto backupOf = [] (const juce::File& site, int n) { return juce::File (site.getFullPathName() + "_Backup_" + juce::String (n)); };
    const auto measured = [this]
    {
        const auto measure = folder().getChildFile ("Measure.pjxml");
        EXPECT_TRUE (console().kgetProject()->KsaveProjectXML (measure));
        return measure.getSize();
    };

    // How much any one file may hold while the project is saved.
    enum class Disk { room, full, roomForTheNewFileOnly };
    struct Case
    {
        const char* what;
        juce::String fileName;
        int folderAt;          // the backup whose name holds a folder of the user's; 0 for none
        bool siteGone;         // the project file was removed after it was opened
        juce::int64 padding;   // bytes added to the project file after it was opened
        Disk disk;
        int namedBackup;       // the backup the box names; 0: the project file
        juce::String reason;
    };
    const Case cases[] = {
        { "a folder at the first backup's name", "Site.pjxml", 1, false, 0, Disk::room, 1,
          "The project's backups cannot move one number up: a folder, a pipe or a device stands at the name of this backup.\n" },
        { "a backup that cannot move up", juce::String::repeatedString ("n", 225) + ".pjxml", 0, true, 0, Disk::room, 3,
          "The file cannot be written, moved or replaced: " + juce::String (std::strerror (ENAMETOOLONG)) + "\n" },
        { "a disk that fills while the project is written", "Full.pjxml", 0, false, 0, Disk::full, 0, diskFull },
        { "no room for the copy of the file it replaces", "Kept.pjxml", 0, false, 400000, Disk::roomForTheNewFileOnly, 1, diskFull },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto site = writeProject (c.fileName, kLifecycleCurrentHeader);
        ASSERT_TRUE (console().kloadProject (site.getFullPathName()));
        auto* project = console().kgetProject();
        const auto limit = c.disk == Disk::full ? (juce::int64) 4096 : measured() + 4096;

        for (int n = 1; n <= 3; ++n)
        {
            ASSERT_TRUE (n == c.folderAt ? backupOf (site, n).getChildFile ("notes.txt").create().wasOk()
                                         : backupOf (site, n).replaceWithText ("backup " + juce::String (n)));
        }
        if (c.siteGone)
        {
            ASSERT_TRUE (site.deleteFile());
        }
        if (c.padding > 0)
        {
            ASSERT_TRUE (site.appendText ("<!--" + juce::String::repeatedString ("x", (int) c.padding) + "-->"));
        }
        const auto current = site.loadFileAsString();

        project->KsetDescription ("changed before the save");
        project->KsetModified (true);
        answerer.emplace();
        if (c.disk != Disk::room)
        {
            const KTest::KScopedFileSizeLimit full (limit);
            EXPECT_FALSE (console().ksaveProject());
        }
        else
        {
            auto& bar = *dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
            ASSERT_TRUE (KTest::KopenBarMenu (bar, "File"));
            ASSERT_TRUE (KTest::KchooseMenuItem ("Save Project"));
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return ! answerer->KgetRequests().empty(); }));
        }

        const auto named = c.namedBackup == 0 ? site : backupOf (site, c.namedBackup);
        EXPECT_EQ (juce::StringArray { failed + c.reason + named.getFullPathName() }, askedMessages());
        EXPECT_EQ (current, site.loadFileAsString());
        for (int n = 1; n <= 3; ++n)
        {
            if (n == c.folderAt)
            {
                EXPECT_TRUE (backupOf (site, n).getChildFile ("notes.txt").existsAsFile());
            }
            else
            {
                EXPECT_EQ ("backup " + juce::String (n), backupOf (site, n).loadFileAsString());
            }
        }
        EXPECT_TRUE (project->KisModified());
        EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (folder()));
        project->KsetModifiedWithChildren (false);
    }

    // The log says so too, in its own words.
    EXPECT_EQ (1, log.KcountLines (backupOf (folder().getChildFile ("Site.pjxml"), 1).getFullPathName() + " cannot be replaced")) << log.KgetText();
}

TEST_F (ProjectLifecycle, ClosingAsksOnlyAboutUnsavedChanges)
{
    const juce::String noProject = "Cannot find project to save. Please retry.";
    const juce::String question = "Do you wish to save this project?";

    struct Case
    {
        const char* name;
        bool open;
        bool modified;
        std::vector<int> answers;
        bool closes;
        juce::StringArray asked;
    };
    const Case cases[] = {
        { "nothing open", false, false, {}, false, { noProject } },
        { "unchanged", true, false, {}, true, {} },
        { "changed, Cancel", true, true, { 2 }, false, { question } },
        { "changed, No", true, true, { 1 }, true, { question } },
        { "changed, Yes, save cancelled", true, true, { 0, 1 }, false, { question, "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (console().kgetProject() != nullptr)
        {
            console().kgetProject()->KsetModifiedWithChildren (false);
            ASSERT_TRUE (console().kcloseProject());
        }
        if (c.open)
        {
            ASSERT_TRUE (console().kcreateNewProject());
            console().kgetProject()->KsetModified (c.modified);
        }
        answerer.emplace();
        for (const int answer : c.answers)
            answerer->KaddAnswer (answer);

        EXPECT_EQ (c.closes, console().kcloseProject());
        EXPECT_EQ (c.asked, askedMessages());
        EXPECT_EQ (c.open && ! c.closes, console().kgetProject() != nullptr);
        EXPECT_EQ (console().kgetProject() != nullptr, console().kgetProjectEditorPanel() != nullptr);
        EXPECT_EQ (console().kgetProject() != nullptr ? KQoConsole::kViewProject : KQoConsole::kViewNetwork, console().kgetViewMode());
    }
}

TEST_F (ProjectLifecycle, ThePanelsCloseRequestIsRefusedWhileOnline)
{
    ASSERT_TRUE (console().kcreateNewProject());
    console().kgetProject()->KsetModified (false);
    auto* panel = console().kgetProjectEditorPanel();

    juce::Label stranger;
    console().KpanelCloseHandler (&stranger);
    EXPECT_NE (nullptr, console().kgetProject()) << "requests of other panels are not the console's";

    panel->KsetOnlineMode (1);
    console().KpanelCloseHandler (panel);
    ASSERT_EQ (1u, answerer->KgetRequests().size());
    EXPECT_EQ ("Project is in ONLINE state, you cannot close the project.\n\nYou need to switch back to design mode before you can close the project.",
               answerer->KgetRequests()[0].message);
    EXPECT_EQ (panel, console().kgetProjectEditorPanel());

    // Offline, the panel's own close button closes the project once the panel's walk over its
    // listeners has ended (the panel is deleted by the close).
    panel->KsetOnlineMode (0);
    panel->KtitleButtonActionHandler (KTitleBar::kCloseButton);
    EXPECT_EQ (panel, console().kgetProjectEditorPanel()) << "not inside the panel's own call";
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return console().kgetProject() == nullptr; }));
    EXPECT_EQ (nullptr, console().kgetProjectEditorPanel());
    EXPECT_EQ (KQoConsole::kViewNetwork, console().kgetViewMode());
}

TEST_F (ProjectLifecycle, TheRecentListHoldsTheLastTenOpenedNewestFirst)
{
    juce::StringArray paths;
    for (int i = 0; i < 12; ++i)
        paths.add (writeProject ("Site " + juce::String (i) + ".pjxml", kLifecycleCurrentHeader).getFullPathName());

    for (const auto& path : paths)
        ASSERT_TRUE (console().kloadProject (path));
    // Opening a listed one again moves it to the front and keeps the rest in order.
    ASSERT_TRUE (console().kloadProject (paths[5]));

    const juce::StringArray expected { paths[5], paths[11], paths[10], paths[9], paths[8], paths[7], paths[6], paths[4], paths[3], paths[2] };
    juce::StringArray recent;
    for (const auto& entry : settings().recentProjects)
        recent.add (entry);
    EXPECT_EQ (expected, recent);
    EXPECT_TRUE (answerer->KgetRequests().empty()) << "an unchanged project closes without a question";
}

TEST_F (ProjectLifecycle, DevicesFoundOnTheNetworkBecomeAProjectInARow)
{
    auto& libraries = KDefinitionLibraryManager::KgetInstance();
    auto* controlDevice = libraries.KgetDefinition (702222);
    auto* consoleDevice = libraries.KgetDefinition (200005); // a model without a device of the Pembra family
    ASSERT_NE (nullptr, controlDevice);
    ASSERT_NE (nullptr, consoleDevice);
    const auto processorModel = controlDevice->KgetName();
    const auto consoleModel = consoleDevice->KgetName();

    enum class Kind { calvoria, dante, gallenta };
    struct Found
    {
        juce::uint64 id;
        Kind kind;
        const char* name;
        juce::String model;
    };
    const Found found[] = {
        { 0x021122330001ull, Kind::calvoria, "Stage Processor", processorModel },
        { 0x021122330002ull, Kind::gallenta, "Other Platform", processorModel },
        { 0x021122330003ull, Kind::calvoria, "Console Unit", consoleModel },
        { 0x021122330004ull, Kind::dante, "Stage Box", "DanteBox" },
    };

    // The proxies outlive the manager that holds the devices made for them.
    juce::OwnedArray<KDeviceProxy> proxies;
    auto* manager = KPhysicalDeviceManager::KgetInstance();
    for (const auto& f : found)
    {
        auto* proxy = proxies.add (new LifecycleFoundProxy (f.id, f.name, f.model));
        std::unique_ptr<KPhysicalDevice> device;
        switch (f.kind)
        {
            case Kind::calvoria: device = std::make_unique<KCalvoriaDSPPhysicalDevice> (proxy); break;
            case Kind::dante: device = std::make_unique<LifecycleDanteBox> (proxy); break;
            case Kind::gallenta: device = std::make_unique<KGallentaDSPPhysicalDevice> (proxy); break;
        }
        ASSERT_TRUE (manager->KaddDevice (f.id, std::move (device)));
    }

    juce::Array<juce::uint64> selected;
    for (const auto& f : found)
        selected.add (f.id);
    selected.insert (1, 0x0211223300ffull); // no longer on the network

    console().KnewProjectFromDevicesRequest (selected);

    // The two found devices that the project cannot stand for are named, with their models;
    // the one no longer on the network is not.
    ASSERT_EQ (1u, answerer->KgetRequests().size());
    EXPECT_EQ ("These selected devices were left out of the new project: the project has no device of their family and model "
               "to stand for them.\n\n    Other Platform (" + processorModel + ")\n    Console Unit (" + consoleModel + ")\n",
               answerer->KgetRequests()[0].message);
    auto* project = console().kgetProject();
    ASSERT_NE (nullptr, project);
    EXPECT_TRUE (project->KisModified());
    EXPECT_EQ ("New Project", console().kgetProjectEditorPanel()->KgetTitle());
    EXPECT_EQ (KQoConsole::kViewProject, console().kgetViewMode());

    struct Expected { const char* name; juce::uint64 id; int x; };
    const Expected expected[] = { { "Stage Processor", found[0].id, 100 }, { "Stage Box", found[3].id, 250 } };
    juce::Array<KBaseDevice*> devices;
    for (int i = 0; i < project->KgetNumChildren(); ++i)
        if (auto* device = dynamic_cast<KBaseDevice*> (project->KgetChild (i)))
            devices.add (device);
    ASSERT_EQ (2, devices.size());
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        auto* named = dynamic_cast<KNamedComponent*> (devices[i]);
        ASSERT_NE (nullptr, named);
        EXPECT_EQ (juce::String (expected[i].name), named->KgetName());
        EXPECT_EQ (expected[i].x, named->KgetX());
        EXPECT_EQ (50, named->KgetY());
        EXPECT_EQ (expected[i].id, devices[i]->KgetMappedDeviceID());
    }
    auto* danteBox = dynamic_cast<KConnectivityComponent*> (devices[1]);
    ASSERT_NE (nullptr, danteBox);
    EXPECT_EQ (9, danteBox->KgetNumInputPoints()) << "eight channels and the interface";
    EXPECT_EQ (4, danteBox->KgetNumOutputPoints());

    const auto messages = log.KgetMessages();
    EXPECT_TRUE (messages.contains ("Console->knewProject: Unknown physical device type. Device NOT created!"));
    EXPECT_TRUE (messages.contains ("Console->knewProject: Invalid device created! Add aborted!"));

    // A second request while the project is open is refused.
    console().KnewProjectFromDevicesRequest (selected);
    ASSERT_EQ (2u, answerer->KgetRequests().size());
    EXPECT_EQ ("A project file is currently open. Please save and close the current project before creating a new one.",
               answerer->KgetRequests()[1].message);
    EXPECT_EQ (project, console().kgetProject());

    project->KsetModifiedWithChildren (false);
    ASSERT_TRUE (console().kcloseProject());
    KPhysicalDeviceManager::KdeleteInstance();
}

// A processor found with more analog channels than its model allows is made as found, and the
// user is told which device is beyond which limit.
TEST_F (ProjectLifecycle, AFoundProcessorBeyondItsAnalogLimitsIsMadeAsFoundAndReported)
{
    // Two slots of the shipped analog input cards; at most eight analog inputs.
    constexpr int eightIn = 600006, fourIn = 600004;
    const auto model = KTest::KscopedPembraModel (701018, "AIN_RACK",
        " DSP_D_TYPE=\"1\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\" SLOT_TYPE=\"CARD_AIN_8 CARD_AIN_4\""
        " MAX_ANALOG_IN=\"8\" MAX_ANALOG_OUT=\"8\"");

    struct Case
    {
        const char* name;
        std::vector<int> cards;
        bool reported;
    };
    const Case cases[] = {
        { "within the limit", { eightIn }, false },
        { "at the limit", { fourIn, fourIn }, false },
        { "above the limit", { eightIn, fourIn }, true },
    };

    constexpr juce::uint64 rackID = 0x0211223300a1ull;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetDeviceID (rackID);
        record->KsetName ("Stage Rack");
        record->KsetModelName ("AIN_RACK");
        for (size_t slot = 0; slot < c.cards.size(); ++slot)
            record->KsetCard ((int) slot, c.cards[slot]);
        // The proxy outlives the manager that holds the device made for it.
        auto proxy = std::make_unique<KPembraDSPDeviceProxy> (std::move (record));
        ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (rackID, std::make_unique<KPembraDSPPhysicalDevice> (proxy.get())));
        answerer.emplace();

        console().KnewProjectFromDevicesRequest ({ rackID });

        auto* project = console().kgetProject();
        ASSERT_NE (nullptr, project);
        KCardConnectivityComponent* rack = nullptr;
        for (int i = 0; i < project->KgetNumChildren() && rack == nullptr; ++i)
            rack = dynamic_cast<KCardConnectivityComponent*> (project->KgetChild (i));
        ASSERT_NE (nullptr, rack);
        for (size_t slot = 0; slot < c.cards.size(); ++slot)
        {
            EXPECT_EQ (c.cards[slot], rack->KgetSlotCardID ((int) slot)) << "the cards as found";
        }

        const juce::String limit ("The number of analog input channels is limited to a maximum of 8.");
        if (c.reported)
        {
            ASSERT_EQ (1u, answerer->KgetRequests().size());
            EXPECT_EQ (KDialogKind::warningOkCancel, answerer->KgetRequests()[0].kind);
            EXPECT_EQ ("Stage Rack: " + limit + "\n", answerer->KgetRequests()[0].message);
        }
        else
        {
            EXPECT_TRUE (answerer->KgetRequests().empty());
        }
        // Only the case above the limit writes its line (it comes last).
        EXPECT_EQ (c.reported ? 1 : 0, log.KcountLines ("Console->knewProject: Stage Rack: " + limit));

        project->KsetModifiedWithChildren (false);
        ASSERT_TRUE (console().kcloseProject());
        KPhysicalDeviceManager::KdeleteInstance();
    }
}

// Opening the sample site and making a new project write no error and no warning into the
// log: what a user or a support engineer finds there is a fault worth reading.
TEST_F (ProjectLifecycle, OpeningTheSampleSiteAndANewProjectLogNoErrorOrWarning)
{
    struct Case
    {
        const char* name;
        std::function<bool()> open;
    };
    const Case cases[] = {
        { "the sample site", [this] { return console().kloadProject (writeProject ("Sample Site.pjxml", kLifecycleCurrentHeader).getFullPathName()); } },
        { "a new project", [this] { return console().kcreateNewProject(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (console().kgetProject() != nullptr)
        {
            console().kgetProject()->KsetModifiedWithChildren (false);
            ASSERT_TRUE (console().kcloseProject());
        }
        // The start read the settings, which keep the log to the screen: it goes to the file again.
        settings().logToFile = true;
        gLogLevel = K_LOG_INFO;
        const int before = log.KgetText().length();
        ASSERT_TRUE (c.open());
        KTest::KhandlePostedMessages();
        ASSERT_NE (nullptr, console().kgetProject());

        juce::StringArray faults;
        for (const auto& line : juce::StringArray::fromLines (log.KgetText().substring (before)))
            if (line.contains ("*ERROR  *") || line.contains ("*WARNING*"))
                faults.add (line);
        EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
    }
}

// A project just made or opened, with nothing selected yet, shows its own properties in the
// inspector, ready for edits, as it does whenever its selection is cleared. Before, the inspector
// stayed empty until the first click on the canvas.
TEST_F (ProjectLifecycle, ANewOrOpenedProjectShowsItsOwnPropertiesInTheInspector)
{
    constexpr int kDocumentTitleProperty = 156;
    struct Case
    {
        const char* name;
        std::function<bool()> open;
    };
    const Case cases[] = {
        { "a new project", [this] { return console().kcreateNewProject(); } },
        { "the sample site", [this] { return console().kloadProject (writeProject ("Sample Site.pjxml", kLifecycleCurrentHeader).getFullPathName()); } },
        { "another new project after it", [this] { return console().kcreateNewProject(); } },
    };
    auto* inspector = KObjectPropertyPanel::KfindInstance();
    ASSERT_NE (nullptr, inspector);
    auto& display = inspector->KgetPropertyDisplay();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (console().kgetProject() != nullptr)
        {
            console().kgetProject()->KsetModifiedWithChildren (false);
            ASSERT_TRUE (console().kcloseProject());
        }
        ASSERT_TRUE (c.open());
        KTest::KhandlePostedMessages();
        ASSERT_TRUE (inspector->isShowing());
        EXPECT_TRUE (display.KisPropertyShown (kDocumentTitleProperty));
        auto* titleBox = display.KgetPropertyBox (kDocumentTitleProperty);
        ASSERT_TRUE (titleBox != nullptr && titleBox->KgetComponent() != nullptr);
        EXPECT_TRUE (titleBox->KgetComponent()->isEnabled());
    }
}

TEST_F (ProjectLifecycle, AModuleRenamedInTheInspectorIsSavedAndReopenedFromTheRecentList)
{
    const auto file = writeProject ("Sample Site.pjxml", kLifecycleCurrentHeader);
    answerer->KaddAnswer (0, file.getFullPathName());
    ASSERT_TRUE (console().kopenProject());
    ASSERT_EQ (file.getParentDirectory(), settings().lastBrowseFolder) << "the next chooser starts here";

    KSchematicContainer* schematic = nullptr;
    auto* module = lifecycleFirstModule (*console().kgetProject(), schematic);
    ASSERT_NE (nullptr, module);
    const auto formerName = module->KgetName();

    // The inspector shows the module; the user types its new name and presses Return.
    auto* inspector = KObjectPropertyPanel::KfindInstance();
    ASSERT_NE (nullptr, inspector);
    ASSERT_TRUE (inspector->isShowing()) << "the project view shows the inspector";
    auto& display = inspector->KgetPropertyDisplay();
    display.KshowComponentProperties (schematic, { module }, true, true);
    KTest::KhandlePostedMessages(); // the inspector lays its boxes out once more before it takes keys
    auto* textBox = dynamic_cast<KBaseInputTextBox*> (display.KgetPropertyBox (1));
    ASSERT_NE (nullptr, textBox);
    auto& editor = textBox->KgetEditor();
    // The new name is pasted in one step (keystroke by keystroke the window may lose the
    // focus to the desktop between two keys) and committed with Return.
    ASSERT_TRUE (KTest::KtakeFocus (editor));
    editor.selectAll();
    editor.insertTextAtCaret ("Main Mixer");
    ASSERT_TRUE (KTest::KtakeFocus (editor));
    KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::returnKey));
    KTest::KhandlePostedMessages();
    ASSERT_EQ ("Main Mixer", module->KgetName());
    ASSERT_NE (formerName, "Main Mixer");

    // Saved into its file without a question; closed without one.
    answerer.emplace();
    ASSERT_TRUE (console().ksaveProject());
    ASSERT_TRUE (console().kcloseProject());
    EXPECT_TRUE (answerer->KgetRequests().empty());
    EXPECT_EQ (nullptr, console().kgetProject());
    EXPECT_FALSE (inspector->isShowing());

    ASSERT_EQ (file.getFullPathName(), settings().recentProjects[0]);
    ASSERT_TRUE (console().kloadProject (settings().recentProjects[0]));
    module = lifecycleFirstModule (*console().kgetProject(), schematic);
    ASSERT_NE (nullptr, module);
    EXPECT_EQ ("Main Mixer", module->KgetName());
    EXPECT_FALSE (console().kgetProject()->KisModified());
}

// Two modules of the sample site's processor that feed each other, through no feedback
// module: the project opens with the notice naming the loop's modules and its processor, and
// File > Save is refused with the same names, not an internal code, leaving the file as it
// was. Once the user takes a link of the loop out, the save goes through.
TEST_F (ProjectLifecycle, ALoopOfModulesIsNamedWhenOpenedAndWhenTheSaveIsRefused)
{
    const auto site = KTest::KgetSampleSiteFile().loadFileAsString();
    const juce::String splitToCompressor ("<LA_LNK DEF_ID=\"290000\" SRCID=\"16\" DSTID=\"17\">\n</LA_LNK>");
    ASSERT_TRUE (site.contains (splitToCompressor));
    const auto text = site.replace (splitToCompressor, "").replace ("SRCID=\"18\" DSTID=\"19\">", "SRCID=\"18\" DSTID=\"17\">");
    const auto file = folder().getChildFile ("Loop.pjxml");
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
    const juce::String loop ("Hall Processor: \"Two-Way Split\" -> \"Low Band Compressor\" -> \"Two-Way Split\"");

    answerer.emplace();
    ASSERT_TRUE (console().kloadProject (file.getFullPathName()));
    EXPECT_EQ (juce::StringArray { KUtility::KgetLocalizedMessageText (KUtility::kMessageFeedbackLoops) + "\n" + loop }, askedMessages());

    auto& bar = *dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
    answerer.emplace();
    ASSERT_TRUE (KTest::KopenBarMenu (bar, "File"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Save Project"));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return ! answerer->KgetRequests().empty(); }));
    EXPECT_EQ (KDialogKind::warningOkCancel, answerer->KgetRequests().front().kind);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (KCompilableLoops::kMessageLoopNotCompiled) + loop + "\n", askedMessages()[0]);
    EXPECT_FALSE (askedMessages().joinIntoString ("\n").contains ("Code=")) << askedMessages().joinIntoString ("\n");
    EXPECT_EQ (text, file.loadFileAsString());

    // The link from the compressor back into the split taken out, as the editor's Delete does.
    auto* schematic = KTest::KfindSampleSchematic (*console().kgetProject());
    ASSERT_NE (nullptr, schematic);
    KIO* compressorOutput = nullptr;
    for (int i = 0; i < schematic->KgetNumChildren(); ++i)
        if (auto* module = dynamic_cast<KConnectivityComponent*> (schematic->KgetChild (i)); module != nullptr && module->KgetName() == "Low Band Compressor")
            compressorOutput = module->KgetOutputPoint (0);
    ASSERT_NE (nullptr, compressorOutput);
    ASSERT_EQ (1, compressorOutput->KgetOutputLinks().size());
    compressorOutput->KremoveLinkNotifyRemoved (compressorOutput->KgetOutputLinks()[0]);
    ASSERT_TRUE (compressorOutput->KgetOutputLinks().isEmpty());

    answerer.emplace();
    ASSERT_TRUE (KTest::KopenBarMenu (bar, "File"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Save Project"));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return file.loadFileAsString() != text; })) << askedMessages().joinIntoString ("\n");
    EXPECT_TRUE (answerer->KgetRequests().empty()) << askedMessages().joinIntoString ("\n");
    EXPECT_FALSE (file.loadFileAsString().contains ("SRCID=\"18\" DSTID=\"17\""));
}
