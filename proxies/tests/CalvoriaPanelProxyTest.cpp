/*
 * Runs four device proxies against a simulated device and compares what the device received, what
 * was logged and what state the proxy reports. Small fixtures pair a simulated world with
 * configurations, images or web files and hand them to the proxy as a numbered command with a list
 * of arguments. The device's answers are set up before the command runs, and its recorded
 * requests, loads and name are read afterwards. The failure cases make the device refuse one
 * command, so that the log line and the later commands left out show where the upload stopped. The
 * mini panel cases also depend on the sizes and hashes the device reports, because these decide
 * whether anything is sent and whether the read-back passes.
 */
#include "compiler/images/KCalvoriaMiniPanelConfig.h"
#include "compiler/images/KCalvoriaPanelConfig.h"
#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "compiler/images/KCalvoriaWebFileListConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KImageCacheFile.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KDeviceTables.h"
#include "foundation/KClockTexts.h"
#include "foundation/KHashes.h"
#include "foundation/KResources.h"
#include "model/KBaseObject.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/tests/KCalvoriaProxySimWorld.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/sim/KCalvoriaPanelSimulator.h"

#include <gtest/gtest.h>

#include <cstring>

// The family's panel proxies end to end against a simulated panel: the touch and PC panel
// uploads, the site master's files, web resources and images, the mini panel's upload with
// its read-back, and what going online and offline does for a panel.

namespace
{
    using PanelSimBytes = KTest::KCalvoriaDeviceSimulator::Bytes;
    namespace PanelSim = KTest::KCalvoriaPanelSim;

    // Configurations, device records and cache file names share this ID, which is how a test finds
    // the cache file that an upload wrote.
    constexpr juce::uint64 kPanelSimDeviceID = 0x001122334455ull;

    // The two panel loads are looked up among the device's extended loads; the name change and the
    // commands around it are counted or compared as plain requests.
    constexpr int kPanelConfigLoad = 0x8200;
    constexpr int kPanelImageLoad = 0x8202;
    constexpr int kNameChange = 0x000B;
    constexpr int kReset = 0x0001;
    constexpr int kSiteReload = 0x0047;
    constexpr int kSiteClear = 0x0048;
    constexpr int kFileInfo = 0x0043;
    constexpr int kMiniLoad = 0x33;
    constexpr int kMiniReadBegin = 0x3A;
    constexpr int kSchematicLoad = 0x1E;
    // Result the device gives for a command chosen with KsetCommandResult. The refused request is
    // still recorded, so countOf includes it.
    constexpr juce::uint8 kRefused = 0x02;

    /** Bytes start, start + 7, ... of the length. */
    PanelSimBytes panelSimPattern (size_t length, int start)
    {
        PanelSimBytes bytes (length);
        // The cast wraps modulo 256: with start 1, index 36 gives 253 and index 37 gives 260,
        // stored as 4. Because 7 and 256 share no factor, the sequence repeats only after 256
        // bytes, so a shifted or dropped byte shows up in a comparison.
        for (size_t i = 0; i < length; ++i)
            bytes[i] = (juce::uint8) (start + 7 * (int) i);
        return bytes;
    }

    /** An image list whose entries hold the pictures given (an empty one: no picture). */
    KCalvoriaPanelImageConfig::Ptr panelSimImages (const std::vector<PanelSimBytes>& pictures)
    {
        KCalvoriaPanelImageConfig::Ptr images (new KCalvoriaPanelImageConfig());
        // An empty picture still adds an entry, so the pictures after it keep their position: in {
        // first, {}, third } the last one is sent as PanelImage_3. The text is JUCE's own base64
        // form, which carries the byte count in front, not standard base64.
        for (const auto& picture : pictures)
            images->KaddPanelImage (picture.empty() ? juce::String() : juce::MemoryBlock (picture.data(), picture.size()).toBase64Encoding());
        return images;
    }

    KCalvoriaPanelConfig::Ptr panelSimConfig (const std::string& document)
    {
        KCalvoriaPanelConfig::Ptr config (new KCalvoriaPanelConfig());
        config->KsetDeviceID (kPanelSimDeviceID);
        // The buffer is exactly as long as the document, without a terminating zero, so the length
        // the device receives can be compared with the text directly.
        std::memcpy (config->KallocateDataBuffer ((juce::uint32) document.size()), document.data(), document.size());
        return config;
    }

    /** The level field of the first log line holding the text ("ERROR", "INFO", ...). */
    juce::String panelSimLevelOf (const KTest::KLogCapture& log, const juce::String& text)
    {
        // The level is cut from fixed columns, 25 up to but not including 32, and trimmed. The
        // length condition passes over lines too short to carry that prefix. A change to the log's
        // line layout has to be followed here.
        for (const auto& line : juce::StringArray::fromLines (log.KgetText()))
            if (line.contains (text) && line.length() > 33)
                return line.substring (25, 32).trim();
        // Without a matching line the result is empty, so comparing it with "ERROR" or "INFO" also
        // fails when the line was not logged at all.
        return {};
    }

    std::string panelSimText (const juce::String& text) { return text.toStdString(); }
}

//==============================================================================
// Touch and PC panels

namespace
{
    // One upload to a touch or PC panel. Each instance has its own world, so request counts, log
    // and proxy state start afresh for every case.
    template <typename Proxy>
    struct PanelSimUpload
    {
        KTest::KCalvoriaProxySimWorld<Proxy> w;

        bool run (const std::vector<PanelSimBytes>& pictures, const juce::String& name = "Foyer Panel")
        {
            // Command 17 takes the configuration, the image list and the name, in this order. Each
            // var holds a reference to its object, and the temporary pointers last until the whole
            // expression ends, so both objects outlive the run.
            return w.run (17, { juce::var (panelSimConfig ("<PANEL/>\n").get()), juce::var (panelSimImages (pictures).get()), name });
        }
    };

    // Runs the upload once without pictures and once with three, the middle one empty. The two
    // panel kinds differ here only in the file name under which their configuration arrives, hence
    // the parameter.
    template <typename Proxy>
    void panelSimExpectUpload (const char* fileName)
    {
        const PanelSimBytes first = panelSimPattern (300, 1), third = panelSimPattern (5000, 3);
        struct Case
        {
            std::vector<PanelSimBytes> pictures;
            std::vector<std::string> sentNames;
        };
        // An empty picture is not sent, yet the numbering does not close up: three entries give
        // the names PanelImage_1 and PanelImage_3.
        const std::vector<Case> cases { { {}, {} }, { { first, {}, third }, { "PanelImage_1", "PanelImage_3" } } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.pictures.size());
            PanelSimUpload<Proxy> u;
            ASSERT_TRUE (u.run (c.pictures));

            const auto loads = u.w.device.KgetExtendedLoads();
            // The configuration comes first, followed by the pictures that hold data: 1 + 0 loads
            // in the first case, 1 + 2 in the second.
            ASSERT_EQ (1 + c.sentNames.size(), loads.size());
            EXPECT_EQ (kPanelConfigLoad, loads[0].command);
            EXPECT_EQ (fileName, loads[0].name);
            EXPECT_EQ ("<PANEL/>\n", std::string (loads[0].data.begin(), loads[0].data.end()));
            for (size_t i = 0; i < c.sentNames.size(); ++i)
            {
                EXPECT_EQ (kPanelImageLoad, loads[i + 1].command);
                EXPECT_EQ (c.sentNames[i], loads[i + 1].name);
                EXPECT_EQ (i == 0 ? first : third, loads[i + 1].data);
            }

            EXPECT_EQ ("Foyer Panel", u.w.device.KgetQueries().name);
            EXPECT_EQ (1, u.w.countOf (kReset));
            EXPECT_TRUE (u.w.device.KgetDatagrams().empty()); // the restart goes over TCP only
            // The step count includes empty pictures: three entries and the configuration make 4,
            // although only three loads went out. After the upload the count stays, while the
            // steps done read 0 again.
            EXPECT_EQ ((int) c.pictures.size() + 1, u.w.proxy->KgetStepCount());
            EXPECT_EQ (0, u.w.proxy->KgetStepsDone());
            EXPECT_FALSE (u.w.proxy->KisLoadingInProgress());
            EXPECT_EQ (1, u.w.proxy->KgetProxyState());
            EXPECT_EQ ("b", u.w.actions->Ktake());
            // A successful upload also leaves the configuration's exact text in the cache file for
            // this device.
            EXPECT_EQ ("<PANEL/>\n", KImageCacheFile::KgetCacheFile (kPanelSimDeviceID, "_Panel.xml").loadFileAsString());
        }
    }

    // Refuses one command per case and checks how far the upload came. The order that follows is
    // configuration, images, name, restart; the steps after the refused one must not reach the
    // device.
    template <typename Proxy>
    void panelSimExpectFailures (const char* className)
    {
        struct Case
        {
            int refused;
            const char* line;
            // Name changes expected at the device. It is 0 when a load before the rename fails,
            // and 1 when the rename itself is refused, since the request was sent all the same.
            int names;
        };
        const juce::String prefix (className);
        // The separator belongs to each case's text because the image line is logged with "->"
        // after the class name and the others with "::".
        for (const auto& c : { Case { kPanelConfigLoad, "::kloadDevicePanelConfig: error updating device Panel Config!", 0 },
                               Case { kPanelImageLoad, "->kloadDevicePanelConfig: error loading image to device!", 0 },
                               Case { kNameChange, "::kloadDevicePanelConfig: error setting device name!", 1 },
                               Case { kReset, "::kloadDevicePanelConfig: error remote reset device!", 1 } })
        {
            SCOPED_TRACE (c.line);
            PanelSimUpload<Proxy> u;
            u.w.device.KsetCommandResult (c.refused, kRefused);
            // One picture is passed so that the image load takes place and can be refused.
            EXPECT_FALSE (u.run ({ panelSimPattern (40, 9) }));
            EXPECT_TRUE (u.w.log.Kcontains (prefix + c.line));
            EXPECT_EQ ("ERROR", panelSimLevelOf (u.w.log, prefix + c.line));
            EXPECT_EQ (2, u.w.proxy->KgetProxyState());
            EXPECT_FALSE (u.w.proxy->KisLoadingInProgress());
            EXPECT_EQ (c.names, u.w.countOf (kNameChange));
            // The restart is the last command, so it is counted only in the case that refuses it.
            // Any other failure must leave the panel running without a restart.
            EXPECT_EQ (c.refused == kReset ? 1 : 0, u.w.countOf (kReset));
        }
    }
}

TEST (CalvoriaPanelUpload, TouchAndPCPanelsReceiveTheirFileTheImagesPresentTheNameAndARestart)
{
    panelSimExpectUpload<KCalvoriaTouchDeviceProxy> ("TouchPanel.xml");
    panelSimExpectUpload<KCalvoriaPCDeviceProxy> ("PCPanel.xml");
}

TEST (CalvoriaPanelUpload, AFailingStepEndsTheUploadWithItsLineAndStateTwo)
{
    panelSimExpectFailures<KCalvoriaTouchDeviceProxy> ("KCalvoriaTouchDeviceProxy");
    panelSimExpectFailures<KCalvoriaPCDeviceProxy> ("KCalvoriaPCDeviceProxy");
}

TEST (CalvoriaPanelUpload, AMissingOrWrongArgumentFailsWithoutALineOrAStateChange)
{
    KTest::KCalvoriaProxySimWorld<KCalvoriaTouchDeviceProxy> w;
    const auto images = panelSimImages ({});
    const auto config = panelSimConfig ("<PANEL/>");
    // The first call leaves the configuration void, the second puts a configuration where the
    // image list belongs. Both must be turned down before a request goes out, with the proxy state
    // still 0.
    EXPECT_FALSE (w.run (17, { juce::var(), juce::var (images.get()), "Name" }));
    EXPECT_FALSE (w.run (17, { juce::var (config.get()), juce::var (config.get()), "Name" }));
    EXPECT_EQ (0, w.proxy->KgetProxyState());
    EXPECT_TRUE (w.device.KgetRequests().empty());
    // This has to come before the direct call below, which does log a line with the operation's
    // name.
    EXPECT_FALSE (w.log.Kcontains ("kloadDevicePanelConfig"));

    // The operation itself names a missing configuration.
    EXPECT_FALSE (w.proxy->kloadDevicePanelConfig (nullptr, images.get(), "Name"));
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaTouchDeviceProxy::kloadDevicePanelConfig: Null panel config  passed in!"));
}

//==============================================================================
// Going online and offline

TEST (CalvoriaPanelOnline, EveryPanelAnswersOfflineWithTrueAndOnlineWithStateOne)
{
    // The parameter is generic because each proxy kind has a world of its own type. Command 7 runs
    // first and must leave state 0 and no action; command 6 then gives state 1 and the action "b".
    // The last check covers both commands: neither sent a request.
    const auto check = [] (auto& w)
    {
        EXPECT_TRUE (w.run (7));
        EXPECT_EQ (0, w.proxy->KgetProxyState());
        EXPECT_EQ ("", w.actions->Ktake());
        EXPECT_TRUE (w.run (6));
        EXPECT_EQ (1, w.proxy->KgetProxyState());
        EXPECT_EQ ("b", w.actions->Ktake());
        EXPECT_TRUE (w.device.KgetRequests().empty());
    };

    {
        SCOPED_TRACE ("touch");
        KTest::KCalvoriaProxySimWorld<KCalvoriaTouchDeviceProxy> w;
        check (w);
    }
    {
        SCOPED_TRACE ("PC");
        KTest::KCalvoriaProxySimWorld<KCalvoriaPCDeviceProxy> w;
        check (w);
    }
    {
        SCOPED_TRACE ("mini");
        KTest::KCalvoriaProxySimWorld<KCalvoriaMiniDeviceProxy> w;
        check (w);
    }
    {
        SCOPED_TRACE ("site master without a definition: no clock read");
        KTest::KCalvoriaProxySimWorld<KCalvoriaSMDeviceProxy> w;
        check (w);
    }
}

TEST (CalvoriaPanelOnline, TheSiteMasterChecksTheControllerClockWhenItsDefinitionAsks)
{
    // The manager and, inside the loop, the definition are declared before the world, so they are
    // destroyed after the proxy that was given the definition's address.
    KDefinitionLibraryManager manager;
    struct Case
    {
        bool checkClock;
        int offsetSeconds;
        bool outside, ahead;
    };
    // The last case has the clock an hour ahead but a definition that does not ask for the check,
    // so the offset must have no effect.
    for (const auto& c : { Case { true, 0, false, false }, Case { true, 3600, true, true }, Case { true, -3600, true, false },
                           Case { false, 3600, false, false } })
    {
        SCOPED_TRACE (testing::Message() << c.checkClock << " " << c.offsetSeconds);
        const auto element = juce::parseXML (juce::String ("<DEFINITION ID=\"709002\" NAME=\"CAL_SM_TEST\" DESC=\"Site master\""
                                                           " MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7A02\" BASE_NAME=\"CSM\" CHECK_CLOCK=\"")
                                             + (c.checkClock ? "TRUE" : "FALSE") + "\"/>");
        KPembraDeviceDefinition definition (&manager);
        ASSERT_GT (definition.KloadXML (element.get()), 0);

        KTest::KCalvoriaProxySimWorld<KCalvoriaSMDeviceProxy> w;
        w.proxy->KsetDeviceDefinitionCache (&definition);
        // Both flags start set, so that a check that clears them shows.
        w.record().KsetStatusFlags (0x2 | 0x10, true);

        // This is a copy: the changed clock reaches the device only when the answers are set
        // again. The time is taken right before the run, so with offset 0 the two clocks differ by
        // no more than the time the check needs.
        auto queries = w.device.KgetQueries();
        queries.clock = (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (c.offsetSeconds)).formatted (KUtility::kClockTextFormat).toStdString();
        w.device.KsetQueries (queries);

        EXPECT_TRUE (w.run (6));
        EXPECT_EQ (1, w.proxy->KgetProxyState());
        EXPECT_EQ (c.checkClock ? 1 : 0, w.countOf (0x0046));
        const auto flags = w.proxy->KgetDeviceStatusFlags();
        // Without a check both flags keep the value they were given above. With one they follow
        // the clock: at -3600 seconds 0x2 stays set and 0x10 is cleared, at 0 both are cleared.
        EXPECT_EQ (! c.checkClock || c.outside, (flags & 0x2) != 0);
        EXPECT_EQ (! c.checkClock || c.ahead, (flags & 0x10) != 0);
    }
}

TEST (CalvoriaPanelOnline, PanelProxiesAreMadeByTheirObjectIDs)
{
    KTest::KScopedCoreObjects core;
    // Makes an object by its ID from a device record and checks the handover: the proxy must hold
    // the very record passed in, and the caller's pointer must be null afterwards. The raw address
    // is kept beforehand because the owner no longer has it after the call.
    const auto made = [] (int objectID)
    {
        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetDeviceID (kPanelSimDeviceID);
        std::unique_ptr<KDeviceID> owner (std::move (record));
        auto* expected = owner.get();
        std::unique_ptr<KBaseObject> object (KBaseObject::KcreateObject (objectID, nullptr, &owner));
        auto* proxy = dynamic_cast<KDeviceProxy*> (object.get());
        EXPECT_TRUE (proxy != nullptr && proxy->KgetDeviceIDRecord() == expected) << objectID;
        EXPECT_EQ (nullptr, owner);
        return object;
    };

    // The returned object lives until the comparison is finished, so the cast works on a live
    // object, which is destroyed right after it.
    EXPECT_NE (nullptr, dynamic_cast<KCalvoriaMiniDeviceProxy*> (made (300003).get()));
    EXPECT_NE (nullptr, dynamic_cast<KCalvoriaTouchDeviceProxy*> (made (300004).get()));
    EXPECT_NE (nullptr, dynamic_cast<KCalvoriaPCDeviceProxy*> (made (300005).get()));
    EXPECT_NE (nullptr, dynamic_cast<KCalvoriaSMDeviceProxy*> (made (300008).get()));
}

//==============================================================================
// Site master

namespace
{
    /** A site-master upload with files in a folder of its own. */
    struct SiteSimUpload
    {
        SiteSimUpload()
        {
            files = new KCalvoriaWebFileListConfig();
            EXPECT_TRUE (folder.createDirectory());
        }

        /** A file of the folder with the text, listed with its target. */
        void addFile (const juce::String& name, const juce::String& text, const juce::String& target)
        {
            const auto file = folder.getChildFile (name);
            // The line ending is given because JUCE would otherwise write "\r\n": "project=1\n" is
            // 10 bytes here and would become 11, changing both the size and the hash that the
            // upload compares.
            EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
            files->KaddFile (file.getFullPathName(), target);
        }

        /** The device already holds the target with these bytes. */
        void deviceHolds (const std::string& target, const juce::String& text)
        {
            auto queries = w.device.KgetQueries();
            queries.files[target] = { (juce::uint32) text.getNumBytesAsUTF8(), panelSimText (KUtility::KgetMD5Text (text.toRawUTF8(), (juce::uint32) text.getNumBytesAsUTF8())) };
            w.device.KsetQueries (queries);
        }

        bool run (const std::vector<PanelSimBytes>& pictures = {})
        {
            images = panelSimImages (pictures);
            // Command 20 takes the web file list, the image list and the name. Both lists are
            // members, so they stay available to the test after the run.
            return w.run (20, { juce::var (files.get()), juce::var (images.get()), "Site One" });
        }

        std::vector<PanelSim::FileLoad> loads() const { return PanelSim::KfileLoadsOf (w.device.KgetRequests()); }

        KTest::KCalvoriaProxySimWorld<KCalvoriaSMDeviceProxy> w;
        // Members are initialised in the order they are declared, and this one reads the world's
        // log, so w has to stay above it.
        juce::File folder { w.log.KgetAppData().KgetHome().getChildFile ("site") };
        KCalvoriaWebFileListConfig::Ptr files;
        KCalvoriaPanelImageConfig::Ptr images;
    };
}

TEST (CalvoriaSiteMasterUpload, ChangedFilesAreSentEqualOnesOnlyCountAndFoldersTakeNoStep)
{
    SiteSimUpload u;
    u.addFile ("project.conf", "project=1\n", "../conf/project.conf");
    // "project=0\n" and "project=1\n" are both 10 bytes, so only the hash can tell them apart. A
    // comparison by size alone would leave this file unsent.
    u.deviceHolds ("../conf/project.conf", "project=0\n"); // same size, other bytes
    u.addFile ("index.html", "<html></html>\n", "index.html");
    u.deviceHolds ("index.html", "<html></html>\n");
    u.files->KaddFile (u.folder.getFullPathName(), "../conf/folder");
    u.files->KaddFile (u.folder.getChildFile ("missing.conf").getFullPathName(), "../conf/missing.conf");
    // Despite its name, KaddFolder is used here to list a compiled-in resource by its file name,
    // together with the target path on the controller.
    u.files->KaddFolder ("KBaseCore.js", "javascript/KBaseCore.js");
    u.files->KaddFolder ("Dial1X.png", "styles/Dial1X.png");

    const PanelSimBytes first = panelSimPattern (700, 5), third = panelSimPattern (90, 11);
    ASSERT_TRUE (u.run ({ first, {}, third }));

    const auto loads = u.loads();
    // Files go first, then resources, then images: one changed file, two resources and two
    // pictures with data. index.html is equal on the device, and the folder, the missing file and
    // the empty picture have nothing to send.
    ASSERT_EQ (5u, loads.size());
    EXPECT_EQ ("../conf/project.conf", loads[0].path);
    EXPECT_EQ ("project=1\n", std::string (loads[0].data.begin(), loads[0].data.end()));
    EXPECT_EQ (panelSimText (KUtility::KgetMD5Text (loads[0].data.data(), (juce::uint32) loads[0].data.size())), loads[0].hash);
    EXPECT_EQ ("javascript/KBaseCore.js", loads[1].path);
    EXPECT_EQ ("styles/Dial1X.png", loads[2].path);
    EXPECT_EQ ("images/PanelImage_1", loads[3].path);
    EXPECT_EQ (first, loads[3].data);
    EXPECT_EQ ("images/PanelImage_3", loads[4].path);
    EXPECT_EQ (third, loads[4].data);
    // Every load must be closed, and the size announced for it must equal the number of bytes that
    // followed.
    for (const auto& load : loads)
    {
        EXPECT_TRUE (load.ended) << load.path;
        EXPECT_EQ (load.size, load.data.size()) << load.path;
    }

    // Four files, two resources and three images counted; the folder and the missing file
    // took no step.
    EXPECT_EQ (9, u.w.proxy->KgetStepCount());
    // The seven are project.conf, index.html, which was only compared, two resources and three
    // image entries, the empty one included. The total of 9 also holds the folder and the missing
    // file, so the done count stays 2 short even after a successful upload.
    EXPECT_EQ (7, u.w.proxy->KgetStepsDone());
    EXPECT_FALSE (u.w.proxy->KisLoadingInProgress());

    const auto commands = u.w.commandsFrom (0);
    ASSERT_FALSE (commands.empty());
    // The clear command has to come before everything else and the reload after everything else.
    // The reload stands in place of the restart that the other panels get.
    EXPECT_EQ (kSiteClear, commands.front());
    EXPECT_EQ (kSiteReload, commands.back());
    EXPECT_EQ (0, u.w.countOf (kReset));
    EXPECT_EQ ("Site One", u.w.device.KgetQueries().name);
    EXPECT_EQ (1, u.w.proxy->KgetProxyState());
}

TEST (CalvoriaSiteMasterUpload, TheWebFrontEndGoesAsTheResourcesCompiledIn)
{
    SiteSimUpload u;
    const std::pair<KWebFileList, const char*> lists[] { { KWebFileList::imagesAndStyles, "styles/" },
                                                         { KWebFileList::browserScripts, "javascript/" },
                                                         { KWebFileList::serverScripts, "cgi/" } };
    int count = 0;
    for (const auto& [list, folder] : lists)
        for (const auto& name : KDeviceTables::KgetWebFiles (list))
        {
            u.files->KaddFolder (name, folder + name);
            ++count;
        }
    // Pins the size of the three tables together. Adding or removing a web file changes this
    // number and the 39 loads and 40 steps expected below.
    ASSERT_EQ (40, count);

    // One resource the controller already holds is not sent again.
    int size = 0;
    // The resource name is the file name with the dot replaced: KLogin.php is found as KLogin_php.
    // The call also sets size to the resource's length.
    const auto* held = KUtility::KgetNamedResource ("KLogin_php", size);
    ASSERT_NE (nullptr, held);
    // The bytes pass through a String and back to UTF-8 before they are hashed. That returns the
    // same bytes for a text resource like this one, but would not suit a picture.
    u.deviceHolds ("cgi/KLogin.php", juce::String::fromUTF8 (held, size));

    ASSERT_TRUE (u.run());
    const auto loads = u.loads();
    ASSERT_EQ (39u, loads.size());
    for (const auto& load : loads)
    {
        SCOPED_TRACE (load.path);
        const auto name = juce::String (load.path).fromLastOccurrenceOf ("/", false, false);
        // The target's folder is cut off and the rest turned back into a resource name, so each
        // load is compared with the resource it should have come from. The size variable is
        // overwritten in every round.
        const auto* data = KUtility::KgetNamedResource (KUtility::KgetResourceNameFromFileName (name).toRawUTF8(), size);
        ASSERT_NE (nullptr, data);
        EXPECT_GT (size, 0);
        EXPECT_EQ (PanelSimBytes (data, data + size), load.data);
        EXPECT_NE ("cgi/KLogin.php", load.path);
    }
    // The resource already held is not sent, but it still counts as a step: 39 loads, 40 steps
    // done.
    EXPECT_EQ (40, u.w.proxy->KgetStepsDone());
}

TEST (CalvoriaSiteMasterUpload, AFailingStepEndsTheUploadWithItsLineAndStateTwo)
{
    struct Case
    {
        int refused;
        bool withImage;
        const char* line;
    };
    // A single changed file makes the upload pass through the clear, the file info, the file load,
    // the rename and the reload, so refusing any of these commands stops it at its own line.
    for (const auto& c : { Case { kSiteClear, false, "error sending config clear command!" },
                           Case { kFileInfo, false, "error reading file info from device!" },
                           Case { PanelSim::kFileLoadBegin, false, "error loading files to device!" },
                           Case { kNameChange, false, "error setting device name!" },
                           Case { kSiteReload, false, "error sending config reload command!" } })
    {
        SCOPED_TRACE (c.line);
        SiteSimUpload u;
        u.addFile ("project.conf", "project=2\n", "../conf/project.conf");
        u.w.device.KsetCommandResult (c.refused, kRefused);
        EXPECT_FALSE (u.run());
        const auto line = juce::String ("KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: ") + c.line;
        EXPECT_TRUE (u.w.log.Kcontains (line));
        EXPECT_EQ ("ERROR", panelSimLevelOf (u.w.log, line));
        EXPECT_EQ (2, u.w.proxy->KgetProxyState());
        EXPECT_FALSE (u.w.proxy->KisLoadingInProgress());
    }

    // The resources and images name their own kind in the line.
    for (const auto& c : { Case { kFileInfo, false, "error reading resources info from device!" },
                           Case { PanelSim::kFileLoadBegin, false, "error loading resources to device!" },
                           Case { kFileInfo, true, "error reading image file info from device!" },
                           Case { PanelSim::kFileLoadBegin, true, "error loading image to device!" } })
    {
        SCOPED_TRACE (c.line);
        SiteSimUpload u;
        if (! c.withImage)
            u.files->KaddFolder ("KHome.css", "styles/KHome.css");
        u.w.device.KsetCommandResult (c.refused, kRefused);
        EXPECT_FALSE (u.run (c.withImage ? std::vector<PanelSimBytes> { panelSimPattern (20, 1) } : std::vector<PanelSimBytes> {}));
        EXPECT_TRUE (u.w.log.Kcontains (juce::String ("KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: ") + c.line));
        EXPECT_EQ (2, u.w.proxy->KgetProxyState());
    }
}

TEST (CalvoriaSiteMasterUpload, TheUploadCommandOfTheOtherPanelsGoesToTheBase)
{
    SiteSimUpload u;
    const auto config = panelSimConfig ("<PANEL/>");
    // The result is left unchecked on purpose of scope: what counts is that the site master sends
    // nothing and keeps state 0 when it gets the command of the touch and PC panels.
    u.w.run (17, { juce::var (config.get()), juce::var (panelSimImages ({}).get()), "Name" });
    EXPECT_TRUE (u.w.device.KgetRequests().empty());
    EXPECT_TRUE (u.w.device.KgetExtendedLoads().empty());
    EXPECT_EQ (0, u.w.proxy->KgetProxyState());
}

//==============================================================================
// Mini panel

namespace
{
    /** A mini-panel upload: a configuration of 2100 used bytes (3072 sent) and a schematic
        of 700 bytes; the device reports the sizes it then holds, with stale hashes. */
    struct MiniSimUpload
    {
        explicit MiniSimUpload (const KNetworkContext& context = {}) : w (context)
        {
            config = new KCalvoriaMiniPanelConfig();
            config->KsetDeviceID (kPanelSimDeviceID);
            const auto bytes = panelSimPattern (2100, 2);
            std::memcpy (config->KgetImageData(), bytes.data(), bytes.size());
            // The size is set to the 2100 bytes filled in, and the hash is generated after both
            // data and size are in place, because the tests compare it with what the device and
            // the proxy report.
            config->KsetImageSize ((juce::uint32) bytes.size());
            config->KgenerateHash();

            schematic = new KDSPKelvanSchematic();
            schematic->KsetDeviceID (kPanelSimDeviceID, "Project", 1000);
            const auto document = panelSimPattern (700, 4);
            std::memcpy (schematic->KallocateDataBuffer ((juce::uint32) document.size()), document.data(), document.size());
            schematic->KgenerateHash();

            // The sizes already match what the upload will send, so the hashes are the difference
            // that makes an unforced upload go ahead.
            deviceReports ({ 3072, "stale" }, { 700, "stale" });
        }

        void deviceReports (KTest::KCalvoriaDeviceSimulator::ImageInfo netlist, KTest::KCalvoriaDeviceSimulator::ImageInfo design)
        {
            auto queries = w.device.KgetQueries();
            queries.netlist = std::move (netlist);
            queries.schematic = std::move (design);
            w.device.KsetQueries (queries);
        }

        bool run (bool force = false)
        {
            // Command 18 takes the configuration, the schematic, the name and the force flag, in
            // this order.
            return w.run (18, { juce::var (config.get()), juce::var (schematic.get()), "Mini Two", force });
        }

        KTest::KCalvoriaProxySimWorld<KCalvoriaMiniDeviceProxy> w;
        KCalvoriaMiniPanelConfig::Ptr config;
        KDSPKelvanSchematic::Ptr schematic;
    };
}

TEST (CalvoriaMiniPanelUpload, ADifferentConfigurationIsLoadedReadBackCachedAndRecorded)
{
    MiniSimUpload u;
    ASSERT_TRUE (u.run());

    // The comparison covers all 3072 bytes of the image, including the 972 after the 2100 that
    // were filled in, because the device receives those too.
    PanelSimBytes sent (u.config->KgetImageData(), u.config->KgetImageData() + 3072);
    EXPECT_EQ (sent, u.w.device.KgetImage (kMiniLoad));
    EXPECT_EQ (PanelSimBytes (u.schematic->KgetDataBuffer(), u.schematic->KgetDataBuffer() + 700), u.w.device.KgetImage (kSchematicLoad));

    // The records are cleared before the transfers and carry the new contents after them.
    const auto infos = PanelSim::KinfoLoadsOf (u.w.device.KgetRequests());
    // Two records with size 0 and an empty hash, then two with the new values. A transfer that
    // breaks off in between thus leaves the device with cleared records and not with the old
    // hashes over partly new contents.
    ASSERT_EQ (4u, infos.size());
    const auto configHash = panelSimText (u.config->KgetHash()), schematicHash = panelSimText (u.schematic->KgetHash());
    EXPECT_EQ (PanelSim::kNetlistInfoLoad, infos[0].command);
    EXPECT_EQ (0u, infos[0].size);
    EXPECT_EQ ("", infos[0].hash);
    EXPECT_EQ (PanelSim::kSchematicInfoLoad, infos[1].command);
    EXPECT_EQ (0u, infos[1].size);
    EXPECT_EQ (3072u, infos[2].size);
    EXPECT_EQ (configHash, infos[2].hash);
    EXPECT_EQ (700u, infos[3].size);
    EXPECT_EQ (schematicHash, infos[3].hash);

    const auto& copy = u.w.proxy->KgetMiniPanelConfig();
    EXPECT_EQ (u.config->KgetHash(), copy.KgetHash());
    // The proxy's copy is as long as the transfer, 3072 bytes, and not the 2100 set in the source.
    // The device record and the cache file use this length as well.
    EXPECT_EQ (3072u, copy.KgetUsedLength());
    EXPECT_EQ (u.schematic->KgetHash(), u.w.proxy->KgetSchematic().KgetHash());

    EXPECT_EQ (sent.size(), (size_t) KImageCacheFile::KgetCacheFile (kPanelSimDeviceID, "_MiniPanel.dat").getSize());
    EXPECT_EQ (700, KImageCacheFile::KgetCacheFile (kPanelSimDeviceID, "_Schematic.xml").getSize());

    auto& record = u.w.record();
    EXPECT_EQ (u.config->KgetHash(), record.KgetNetlistHash());
    EXPECT_EQ (3072u, record.KgetNetlistSize());
    EXPECT_EQ (u.schematic->KgetHash(), record.KgetSchematicHash());
    EXPECT_EQ (700u, record.KgetSchematicSize());
    EXPECT_TRUE (u.w.actions->Ktake().contains ("i"));

    EXPECT_EQ ("Mini Two", u.w.device.KgetQueries().name);
    EXPECT_EQ (1, u.w.countOf (kReset));
    EXPECT_EQ (4, u.w.proxy->KgetStepCount());
    EXPECT_FALSE (u.w.proxy->KisLoadingInProgress());
    // A completed mini panel upload leaves the state at 0, whereas the touch, PC and site master
    // uploads end in state 1.
    EXPECT_EQ (0, u.w.proxy->KgetProxyState());
}

TEST (CalvoriaMiniPanelUpload, TheSameConfigurationSendsNothingUnlessForced)
{
    for (const bool force : { false, true })
    {
        SCOPED_TRACE (force);
        MiniSimUpload u;
        u.deviceReports ({ 3072, panelSimText (u.config->KgetHash()) }, { 700, panelSimText (u.schematic->KgetHash()) });
        ASSERT_TRUE (u.run (force));
        EXPECT_EQ (force ? 1 : 0, u.w.countOf (kReset));
        EXPECT_EQ (force ? 1 : 0, u.w.countOf (kNameChange));
        EXPECT_EQ (force, ! u.w.device.KgetImage (kMiniLoad).empty());
        if (! force)
        {
            // With equal hashes the two information queries are the whole exchange, and the upload
            // still returns true. The extra parentheses keep the macro from splitting the braced
            // list at its comma.
            EXPECT_EQ ((std::vector<int> { 0x0011, 0x0019 }), u.w.commandsFrom (0));
            EXPECT_EQ ("INFO", panelSimLevelOf (u.w.log, "kloadDeviceMiniPanelConfig: same config"));
        }
    }
}

TEST (CalvoriaMiniPanelUpload, AnEmptyPanelIsStateThreeAndFailsTheUploadsReadBack)
{
    MiniSimUpload u;
    // The size 0xFFFFFFFF is what marks the panel as empty: the size test further down also
    // reports empty hashes, but with 15360 as the size, and there the configuration is read.
    u.deviceReports ({ 0xFFFFFFFFu, "" }, { 700, "" });
    auto queries = u.w.device.KgetQueries();
    queries.keepsInformationLoads = false; // the unit stays empty whatever it is sent
    u.w.device.KsetQueries (queries);
    EXPECT_FALSE (u.w.proxy->kcheckMiniDeviceOnlineAction());
    EXPECT_EQ (3, u.w.proxy->KgetProxyState());
    EXPECT_EQ ("INFO", panelSimLevelOf (u.w.log, "KCalvoriaMiniDeviceProxy::kcheckMiniDeviceOnlineAction: Empty Config and Schematic"));

    // The forced upload sends its data, but the device goes on reporting an empty panel, so the
    // read-back fails before the rename. The state stays at 3 from the check and does not become 2
    // as with the other panels.
    EXPECT_FALSE (u.run (true));
    EXPECT_TRUE (u.w.log.Kcontains ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: error reading device Panel Config!"));
    EXPECT_EQ (0, u.w.countOf (kNameChange));
    EXPECT_EQ (3, u.w.proxy->KgetProxyState());
}

TEST (CalvoriaMiniPanelUpload, ARefusedTransferOrRecordFailsTheUploadWithoutARename)
{
    // Covers both information records and both transfers. A refusal of any of the four gives the
    // same line and must end the upload before the read-back begins and before the rename.
    for (const int refused : { PanelSim::kNetlistInfoLoad, PanelSim::kSchematicInfoLoad, 0x39, 0x1C })
    {
        SCOPED_TRACE (refused);
        MiniSimUpload u;
        u.w.device.KsetCommandResult (refused, kRefused);
        EXPECT_FALSE (u.run());
        EXPECT_TRUE (u.w.log.Kcontains ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: error updating device Panel Config!"));
        EXPECT_EQ (0, u.w.countOf (kNameChange));
        EXPECT_EQ (0, u.w.countOf (kMiniReadBegin));
        EXPECT_FALSE (u.w.proxy->KisLoadingInProgress());
    }
}

TEST (CalvoriaMiniPanelUpload, ASizeBeyondTheImageIsRefusedBeforeAnyRead)
{
    MiniSimUpload u;
    // 15360 is the largest size accepted and 15361 the first one refused. Both rounds use the same
    // proxy, so the second starts with the copy that the first one read.
    for (const juce::uint32 size : { 15360u, 15361u })
    {
        SCOPED_TRACE (size);
        u.w.device.KsetImage (kMiniLoad, 0, panelSimPattern (15360, 6));
        u.w.device.KsetImage (kSchematicLoad, 0, panelSimPattern (700, 1));
        u.deviceReports ({ size, "" }, { 700, "" });
        // Requests add up over both rounds, so the reads are counted as a difference. The
        // oversized round must add none, as the size is refused before any data is asked for.
        const int readsBefore = u.w.countOf (kMiniReadBegin);
        EXPECT_EQ (size == 15360u, u.w.proxy->kcheckMiniDeviceOnlineAction());
        EXPECT_EQ (size == 15360u ? 1 : 0, u.w.countOf (kMiniReadBegin) - readsBefore);
    }
    const juce::String line ("KCalvoriaMiniDeviceProxy::kcheckMiniDeviceOnlineAction: Config size too large:15361");
    EXPECT_EQ ("ERROR", panelSimLevelOf (u.w.log, line));
    // The refused size leaves the copy from the first round as it was, at 15360 bytes.
    EXPECT_EQ (15360u, u.w.proxy->KgetMiniPanelConfig().KgetUsedLength());
}

TEST (CalvoriaMiniPanelUpload, AReadBackThatDiffersOrCannotRunIsNeverVerified)
{
    for (const int changed : { kMiniLoad, kSchematicLoad })
    {
        SCOPED_TRACE (testing::Message() << "one byte of " << changed << " changed on the way back");
        MiniSimUpload u;
        // The loads are accepted and the records updated; only the data served on reading differs.
        // This shows that the upload compares the contents and does not rely on the reported hash
        // alone.
        u.w.device.KsetServedByteChange (changed, 100);
        EXPECT_FALSE (u.run());
        EXPECT_TRUE (u.w.log.Kcontains ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: error reading device Panel Config!"));
        EXPECT_EQ (0, u.w.countOf (kNameChange));
        EXPECT_FALSE (u.w.proxy->KisLoadingInProgress());
        // The configuration's cache file must not appear in either case, not even when the
        // schematic is the one that differs.
        EXPECT_FALSE (KImageCacheFile::KgetCacheFile (kPanelSimDeviceID, "_MiniPanel.dat").exists());
    }
    {
        SCOPED_TRACE ("a check that keeps running");
        KNetworkContext context;
        // The limit has to be set before the fixture is built, since the world receives the
        // context on construction. A short one keeps the upload from waiting long for the check
        // that is held open below.
        context.settings.onlineCheckWaitLimitMs = 50;
        MiniSimUpload u (context);
        ASSERT_TRUE (u.w.proxy->kstartOnlineCheckProcess());

        // A plain check skips; the upload's verification does not count that as read.
        EXPECT_TRUE (u.w.proxy->kcheckMiniDeviceOnlineAction());
        // True from the check above therefore does not mean that the panel was read. The upload
        // has to tell a skipped check from a completed one, or it would go on with contents nobody
        // compared.
        EXPECT_EQ (0, u.w.countOf (kMiniReadBegin));
        EXPECT_FALSE (u.run());
        EXPECT_EQ (0, u.w.countOf (kMiniReadBegin));
        EXPECT_TRUE (u.w.log.Kcontains ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: error reading device Panel Config!"));
        u.w.proxy->kendOnlineCheckProcess();
    }
}

TEST (CalvoriaMiniPanelUpload, TheCachedConfigurationIsCheckedAgainstTheRecordOnConstruction)
{
    KTest::KLogCapture log { K_LOG_DEBUG };
    KCalvoriaMiniPanelConfig cached;
    cached.KsetDeviceID (kPanelSimDeviceID);
    const auto bytes = panelSimPattern (1024, 8);
    std::memcpy (cached.KgetImageData(), bytes.data(), bytes.size());
    cached.KsetImageSize (1024);
    ASSERT_TRUE (cached.KwriteToCacheFile());
    const auto hash = cached.KgenerateHash();

    for (const bool same : { true, false })
    {
        SCOPED_TRACE (same);
        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetDeviceID (kPanelSimDeviceID);
        record->KsetNetlistHash (same ? hash : juce::String ("other"));
        // The log is shared by both rounds, so new mismatch lines are counted against the number
        // present before the proxy is constructed.
        const int before = log.KcountLines ("panel mini local cache and hash mismatch");
        KCalvoriaMiniDeviceProxy proxy (std::move (record));
        // The cached configuration is loaded in both rounds. A record with another hash leads to
        // one log line naming both hashes, but the copy is kept.
        EXPECT_EQ (hash, proxy.KgetMiniPanelConfig().KgetHash());
        EXPECT_EQ (same ? 0 : 1, log.KcountLines ("panel mini local cache and hash mismatch") - before);
        if (! same)
        {
            EXPECT_TRUE (log.Kcontains ("Cache File Hash:" + hash));
            EXPECT_TRUE (log.Kcontains ("DeviceID Hash:other"));
        }
    }
}
