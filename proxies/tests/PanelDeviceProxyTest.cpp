/*
 * Runs remote commands on panel proxies and compares the full, ordered list of requests the
 * simulated device received with the list expected. Each case makes a new world, prepares the
 * device's files and its refusals, runs the command, and then checks the result, the proxy state,
 * the log and the files left on the device. Driver and preset files are read from the world's
 * temporary application data folder, so they must be written after the world exists. The request
 * list grows for the life of a world, so a test that runs a command twice has to cut off the
 * earlier part.
 */
#include "compiler/images/KCalvoriaPanelConfig.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "proxies/KPanelDeviceProxies.h"
#include "proxies/tests/KPembraProxyTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

// The touch-panel and wall-controller proxies against a simulated device: the panel
// configuration upload with its generic protocols and Lua drivers, the presets of a touch
// panel, and the runtime log a wall controller looks for when it comes online.

namespace
{
    using PanelList = std::vector<std::string>;

    /** A panel configuration of the panel ID with the document and, when given, the generic
        protocols in its extra buffer. */
    KCalvoriaPanelConfig::Ptr panelProxyConfig (const std::string& document, const std::string& protocols)
    {
        KCalvoriaPanelConfig::Ptr config (new KCalvoriaPanelConfig());
        config->KsetDeviceID (0x001122334455ull);
        // The buffers hold exactly the characters of the text, with no terminating zero.
        std::memcpy (config->KallocateDataBuffer ((juce::uint32) document.size()), document.data(), document.size());
        // Without protocols no extra buffer is allocated at all; that is the state the tests of
        // deletion rely on.
        if (! protocols.empty())
            std::memcpy (config->KallocateExtraDataBuffer ((juce::uint32) protocols.size()), protocols.data(), protocols.size());
        return config;
    }

    /** Writes the cached driver file of each ID, its text "driver <id>". */
    void panelProxyCacheDrivers (std::initializer_list<int> ids)
    {
        for (const int id : ids)
        {
            // The cache path lies in the application data folder that the world's log capture sets
            // up, so call this only once the world is made.
            const juce::File file (KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (id));
            // ASSERT needs a function returning void and leaves only this helper, so the calling
            // test goes on after a failure here.
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText ("driver " + juce::String (id)));
        }
    }

    /** Both classes' worlds behind one face, so that one table drives them. */
    struct PanelProxyRun
    {
        // Runs the upload with its three values: the configuration object, the text of driver IDs
        // and the device name.
        std::function<bool (const juce::Array<juce::var>&)> load;
        std::function<juce::int32()> state;
        std::function<std::vector<std::string>()> sent;
        // Both pointers lead into the world, which must outlive this object.
        KTest::KPembraDeviceSimulator* device = nullptr;
        KTest::KLogCapture* log = nullptr;
    };

    // The functions capture the world by reference, so the world must stay at its address while
    // the face is in use.
    template <typename Proxy>
    PanelProxyRun panelProxyRunOf (KPembraProxyTest::KWorld<Proxy>& world)
    {
        return { [&world] (const juce::Array<juce::var>& values) { return world.run (Proxy::kLoadPanelConfigCommand, values); },
                 [&world] { return world.proxy->KgetProxyState(); },
                 [&world] { return world.sent(); },
                 &world.device(),
                 &world.log };
    }

    /** The world of a touch panel or of a wall controller, and its face. */
    struct PanelProxyWorld
    {
        explicit PanelProxyWorld (bool touchPanel)
        {
            // The inner assignment stores the new world in its owner first and then passes it on
            // by reference; the heap object keeps its address.
            if (touchPanel)
                run = panelProxyRunOf (*(touch = std::make_unique<KPembraProxyTest::KWorld<KTapviewDeviceProxy>>()));
            else
                run = panelProxyRunOf (*(wall = std::make_unique<KPembraProxyTest::KWorld<KBrastelDeviceProxy>>()));
        }

        // Just one of the two is set, and the other stays null. As run is declared last, it is
        // destroyed before the world it points into.
        std::unique_ptr<KPembraProxyTest::KWorld<KTapviewDeviceProxy>> touch;
        std::unique_ptr<KPembraProxyTest::KWorld<KBrastelDeviceProxy>> wall;
        PanelProxyRun run;
    };
}

TEST (PanelDeviceProxy, PanelConfigurationUploadsGoToEachClassesFolders)
{
    struct Case
    {
        const char* what;
        bool touchPanel;
        // Left empty, the upload carries no protocols and the proxy must deal with those the
        // device may hold.
        std::string protocols;
        // The driver IDs as one text, split at blanks, tabs and line ends: " 12\t7 \r\n" gives 12
        // and then 7.
        const char* drivers;
        bool deviceHasProtocols;
        // The one target the device refuses, or null for none. A refused request still reached the
        // device, so it stays in the sent list.
        const char* refused;
        bool result;
        PanelList sent;
        // A log line that must appear, or null to skip the check. It can accompany a successful
        // result, as with the refused driver.
        const char* line;
    };

    // A token counts by its leading digits, so "x 12ab" gives 0 and 12, which is why a Lua_0.xml
    // is uploaded. The order is fixed: panel document, protocols, drivers, name, restart. A driver
    // that is missing or refused does not break this chain, but a refused panel document, name or
    // restart ends it with false.
    const Case cases[] = {
        { "wall controller", false, "<PROTOCOLS/>", " 12\t7 \r\n", false, nullptr, true,
          { "UploadFile /./ControlPanelConfig.xml", "UploadFile /root/data/CustomGenericProtocolConf.xml",
            "UploadFile /root/data/LuaDriverCache/Lua_12.xml", "UploadFile /root/data/LuaDriverCache/Lua_7.xml",
            "SetStr /Dev/Name=Lobby", "Run /Dev/NetlistRun=1" },
          nullptr },
        { "touch panel", true, "<PROTOCOLS/>", "12 7", false, nullptr, true,
          { "UploadFile /./ControlPanelConfig.xml", "UploadFile /./ConfigXML/CustomGenericProtocolConf.xml",
            "UploadFile /./LuaDriverCache/Lua_12.xml", "UploadFile /./LuaDriverCache/Lua_7.xml", "SetStr /Dev/Name=Lobby",
            "Run /Dev/NetlistRun=1" },
          nullptr },
        { "no protocols: the device's are deleted; tokens by their leading digits", false, "", "x 12ab", true, nullptr, true,
          { "UploadFile /./ControlPanelConfig.xml", "GetFileInfo /root/data/CustomGenericProtocolConf.xml=0",
            "DeleteFile /root/data/CustomGenericProtocolConf.xml=0", "UploadFile /root/data/LuaDriverCache/Lua_0.xml",
            "UploadFile /root/data/LuaDriverCache/Lua_12.xml", "SetStr /Dev/Name=Lobby", "Run /Dev/NetlistRun=1" },
          nullptr },
        { "a driver without a local file is skipped, a refused one passed", true, "<P/>", "99 12 7", false,
          "/./LuaDriverCache/Lua_12.xml", true,
          { "UploadFile /./ControlPanelConfig.xml", "UploadFile /./ConfigXML/CustomGenericProtocolConf.xml",
            "UploadFile /./LuaDriverCache/Lua_12.xml", "UploadFile /./LuaDriverCache/Lua_7.xml", "SetStr /Dev/Name=Lobby",
            "Run /Dev/NetlistRun=1" },
          "KTapviewDeviceProxy::kloadDevicePanelConfig: error updating Lua device driver definition!" },
        { "the panel document refused", true, "<P/>", "12", false, "/./ControlPanelConfig.xml", false,
          { "UploadFile /./ControlPanelConfig.xml" }, "KTapviewDeviceProxy::kloadDevicePanelConfig: error updating device Panel Config!" },
        { "the name refused: no restart", false, "<P/>", "", false, "/Dev/Name", false,
          { "UploadFile /./ControlPanelConfig.xml", "UploadFile /root/data/CustomGenericProtocolConf.xml", "SetStr /Dev/Name=Lobby" },
          "KBrastelDeviceProxy::kloadDevicePanelConfig: error setting device name!" },
        { "the restart refused", true, "<P/>", "", false, "/Dev/NetlistRun", false,
          { "UploadFile /./ControlPanelConfig.xml", "UploadFile /./ConfigXML/CustomGenericProtocolConf.xml", "SetStr /Dev/Name=Lobby",
            "Run /Dev/NetlistRun=1" },
          "KTapviewDeviceProxy::kloadDevicePanelConfig: error sending netwlist run command to device!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PanelProxyWorld world (c.touchPanel);
        auto& r = world.run;

        // ID 99 is left out on purpose of the table: the case "99 12 7" needs a driver with no
        // local file, and no request may go out for it.
        panelProxyCacheDrivers ({ 0, 7, 12 });
        if (c.deviceHasProtocols)
            r.device->KsetFile ("/root/data/CustomGenericProtocolConf.xml", "<STALE/>");
        // Set before the load, since the refusal has to be in force when the request arrives.
        if (c.refused != nullptr)
            r.device->KsetRefusedTargets ({ c.refused });

        // This pointer holds a reference of its own, so the configuration outlives the var made
        // from it for the call.
        const auto config = panelProxyConfig ("<PANEL/>", c.protocols);
        EXPECT_EQ (c.result, r.load ({ juce::var (config.get()), c.drivers, "Lobby" }));
        EXPECT_EQ (c.sent, r.sent());
        // The state ends at 1 after an upload that succeeded and at 2 after one that failed.
        EXPECT_EQ (c.result ? 1 : 2, r.state());
        if (c.line != nullptr)
        {
            EXPECT_TRUE (r.log->Kcontains (c.line)) << c.line;
        }

        // After a failure the device may hold only part of the upload, so its files are compared
        // only on success.
        if (c.result)
        {
            EXPECT_EQ ("<PANEL/>", r.device->KgetFile ("/./ControlPanelConfig.xml"));
            // In the case without protocols the expected text is empty, which the deleted file
            // must match too: "<STALE/>" may not survive.
            EXPECT_EQ (c.protocols, r.device->KgetFile (c.touchPanel ? "/./ConfigXML/CustomGenericProtocolConf.xml"
                                                                     : "/root/data/CustomGenericProtocolConf.xml"));
            // Only driver 7 is compared, as driver 12 is the refused one in one of the successful
            // cases.
            if (std::string (c.drivers).find ('7') != std::string::npos)
            {
                EXPECT_EQ ("driver 7", r.device->KgetFile (c.touchPanel ? "/./LuaDriverCache/Lua_7.xml" : "/root/data/LuaDriverCache/Lua_7.xml"));
            }
        }
    }
}

// Without protocols of its own a panel is left none: the unit's old definitions are deleted
// when it holds them, and a unit that holds none (a fresh one, or one loaded before) is not
// asked for a delete it would refuse, so the same upload goes through again. A delete the
// unit refuses, or an information request it does not answer, still fails the upload before
// the drivers and the name.
TEST (PanelDeviceProxy, AnUploadWithoutProtocolsDeletesOnlyTheDefinitionsTheUnitHolds)
{
    struct Case
    {
        const char* what;
        // deleteRefused is also true in the unanswered case, because its negation serves as the
        // expected result of the upload.
        bool touchPanel, unitHoldsProtocols, deleteRefused;
        // The requests of the first upload only; the second one is checked by its deletes.
        PanelList firstSent;
        bool informationUnanswered = false;
    };
    const Case cases[] = {
        { "wall controller holding an earlier site's protocols", false, true, false,
          { "UploadFile /./ControlPanelConfig.xml", "GetFileInfo /root/data/CustomGenericProtocolConf.xml=0",
            "DeleteFile /root/data/CustomGenericProtocolConf.xml=0", "SetStr /Dev/Name=Lobby", "Run /Dev/NetlistRun=1" } },
        { "touch panel holding none", true, false, false,
          { "UploadFile /./ControlPanelConfig.xml", "GetFileInfo /./ConfigXML/CustomGenericProtocolConf.xml=0", "SetStr /Dev/Name=Lobby",
            "Run /Dev/NetlistRun=1" } },
        { "a delete the unit refuses", false, true, true,
          { "UploadFile /./ControlPanelConfig.xml", "GetFileInfo /root/data/CustomGenericProtocolConf.xml=0",
            "DeleteFile /root/data/CustomGenericProtocolConf.xml=0" } },
        // No answer is no word that the file is absent: the unit would keep its old protocols.
        { "a unit that does not answer the information request", false, true, true,
          { "UploadFile /./ControlPanelConfig.xml", "GetFileInfo /root/data/CustomGenericProtocolConf.xml=0" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PanelProxyWorld world (c.touchPanel);
        auto& r = world.run;

        const std::string protocols = c.touchPanel ? "/./ConfigXML/CustomGenericProtocolConf.xml" : "/root/data/CustomGenericProtocolConf.xml";
        if (c.unitHoldsProtocols)
            r.device->KsetFile (protocols, "<STALE/>");
        // Tested first, since the unanswered case sets both flags: it needs the information
        // request silenced, and its delete must never be reached.
        if (c.informationUnanswered)
            r.device->KsetAnswerFilter ([] (const std::string& request, const std::string& answer) {
                // An empty answer stands for silence; other commands keep the answer the simulator
                // made.
                return KTest::KPembraDeviceSimulator::KcommandWordOf (request) == "GetFileInfo" ? std::string() : answer;
            });
        else if (c.deleteRefused)
            r.device->KsetAnswerFilter ([] (const std::string& request, const std::string& answer) {
                // The delete is answered with an error frame in place of the device's own answer,
                // so the proxy sees a refusal and not a time-out.
                return KTest::KPembraDeviceSimulator::KcommandWordOf (request) == "DeleteFile"
                           ? KTest::KPembraDeviceSimulator::KbuildFrame ("Error", { { "/Int/Error", "2" } }, false)
                           : answer;
            });

        const auto config = panelProxyConfig ("<PANEL/>", "");
        EXPECT_EQ (! c.deleteRefused, r.load ({ juce::var (config.get()), "", "Lobby" }));
        EXPECT_EQ (c.firstSent, r.sent());
        if (c.deleteRefused)
        {
            EXPECT_EQ (2, r.state());
            // The class name can be fixed here because both failing cases use a wall controller.
            EXPECT_TRUE (r.log->Kcontains ("KBrastelDeviceProxy::kloadDevicePanelConfig: error deleting device generic protocol definition!"));
            // Compares two truths, so the line must be there when the request went unanswered and
            // must be absent when the delete itself was refused.
            EXPECT_EQ (c.informationUnanswered,
                       r.log->Kcontains ("KPembraDeviceProxy::KdeleteDeviceFileIfHeld: No answer whether the unit holds "
                                         "/root/data/CustomGenericProtocolConf.xml; the file is not deleted"));
            if (c.informationUnanswered)
            {
                // The old file still being there shows that silence was not taken for absence.
                EXPECT_TRUE (r.device->KhasFile (protocols)) << "no delete went out";
            }
            continue;
        }

        // The same upload again finds nothing to delete.
        const auto before = r.sent().size();
        // The device is left as the first upload made it, so the wall controller now takes the
        // path of a unit that holds no protocols.
        EXPECT_TRUE (r.load ({ juce::var (config.get()), "", "Lobby" }));
        auto again = r.sent();
        // sent() rebuilds the whole history at each call; cutting off the first before entries
        // leaves the second upload's requests.
        again.erase (again.begin(), again.begin() + (long) before);
        // rfind with position 0 can match only at the start, so this counts the entries whose
        // command word is DeleteFile.
        EXPECT_EQ (0, std::count_if (again.begin(), again.end(), [] (const std::string& s) { return s.rfind ("DeleteFile", 0) == 0; }));
        EXPECT_EQ (1, r.state());
        EXPECT_FALSE (r.device->KhasFile (protocols));
        EXPECT_FALSE (r.log->Kcontains ("error deleting device generic protocol definition!"));
    }
}

TEST (PanelDeviceProxy, UploadWithoutAPanelConfigurationDoesNothing)
{
    KPembraProxyTest::KWorld<KBrastelDeviceProxy> wall;
    KPembraProxyTest::KWorld<KTapviewDeviceProxy> touch;
    // A number, a text and an object of another class: the last shows that being an object is not
    // enough, it must be a panel configuration.
    for (const auto& first : { juce::var (5), juce::var ("ControlPanelConfig.xml"), juce::var (new juce::DynamicObject()) })
    {
        SCOPED_TRACE (first.toString());
        EXPECT_FALSE (wall.run (19, { first, "12", "Lobby" }));
        EXPECT_FALSE (touch.run (19, { first, "12", "Lobby" }));
    }
    // Checked once after all the calls, as the lists would keep a request from any of them.
    EXPECT_TRUE (wall.sent().empty());
    EXPECT_TRUE (touch.sent().empty());
    // The state stays at 0, neither the 1 of a finished upload nor the 2 of a failed one.
    EXPECT_EQ (0, wall.proxy->KgetProxyState());
    EXPECT_EQ (0, touch.proxy->KgetProxyState());
    EXPECT_FALSE (wall.log.Kcontains ("kloadDevicePanelConfig"));
}

TEST (PanelDeviceProxy, PresetFilesReplaceThePanelsPresets)
{
    struct Case
    {
        const char* what;
        // Whether the local Presets folder is made; without it the command fails before it sends
        // anything, even the clear.
        bool folder;
        // File name and text of each preset; an empty text makes a file that the proxy must skip.
        std::vector<std::pair<const char*, const char*>> files;
        const char* refused;
        bool result;
        PanelList sent;
    };
    // The clear comes before the files and the reload after them. A refused file ends the command
    // before the reload, while a refused clear is passed over and the rest still goes out.
    const Case cases[] = {
        { "no Presets folder", false, {}, nullptr, false, {} },
        { "an empty folder: clear, then reload", true, {}, nullptr, true,
          { "Run /Dev/ClearPresetFile/=1", "Run /Dev/ReloadPanelConfig/=1" } },
        { "files under their own names; empty ones skipped", true, { { "Morning.preset", "<P1/>" }, { "empty.preset", "" } }, nullptr, true,
          { "Run /Dev/ClearPresetFile/=1", "UploadFile /./Presets/Morning.preset", "Run /Dev/ReloadPanelConfig/=1" } },
        { "a hidden file is sent too", true, { { ".Night", "<P2/>" } }, nullptr, true,
          { "Run /Dev/ClearPresetFile/=1", "UploadFile /./Presets/.Night", "Run /Dev/ReloadPanelConfig/=1" } },
        { "a refused file stops before the reload", true, { { "Morning.preset", "<P1/>" } }, "/./Presets/Morning.preset", false,
          { "Run /Dev/ClearPresetFile/=1", "UploadFile /./Presets/Morning.preset" } },
        { "a refused clear does not stop it", true, { { "Morning.preset", "<P1/>" } }, "/Dev/ClearPresetFile/", true,
          { "Run /Dev/ClearPresetFile/=1", "UploadFile /./Presets/Morning.preset", "Run /Dev/ReloadPanelConfig/=1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KPembraProxyTest::KWorld<KTapviewDeviceProxy> x;
        // The folder belongs to this world's temporary application data, so presets of one case
        // are not seen by the next.
        const auto folder = x.appData().getChildFile ("Presets");
        if (c.folder)
        {
            ASSERT_TRUE (folder.createDirectory());
        }
        for (const auto& [name, text] : c.files)
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText (text));
        if (c.refused != nullptr)
            x.device().KsetRefusedTargets ({ c.refused });

        EXPECT_EQ (c.result, x.run (KTapviewDeviceProxy::kSendPresetFilesCommand));
        EXPECT_EQ (c.sent, x.sent());
        // Only the first file is compared; in the case with two files that is the one with
        // content.
        if (c.result && ! c.files.empty())
        {
            EXPECT_EQ (c.files[0].second, x.device().KgetFile (std::string ("/./Presets/") + c.files[0].first));
        }
        // A refused clear leaves the result true and so is exempt: the line belongs to a refused
        // file.
        if (c.refused != nullptr && ! c.result)
        {
            EXPECT_TRUE (x.log.Kcontains ("KTapviewDeviceProxy::ksendPresetFile: error updating device preset file!"));
        }
    }

    // Command 46 only clears.
    KPembraProxyTest::KWorld<KTapviewDeviceProxy> x;
    EXPECT_TRUE (x.run (KTapviewDeviceProxy::kClearPresetsCommand));
    EXPECT_EQ ((PanelList { "Run /Dev/ClearPresetFile/=1" }), x.sent());
    // The same refusal that sending presets passes over makes the command fail when clearing is
    // all it does.
    x.device().KsetRefusedTargets ({ "/Dev/ClearPresetFile/" });
    EXPECT_FALSE (x.run (KTapviewDeviceProxy::kClearPresetsCommand));
}

TEST (PanelDeviceProxy, WallControllersLookForARuntimeLogWhenTheyComeOnline)
{
    // A null log leaves the device without the file, whereas an empty text gives it a file of no
    // length; both must count as no runtime log.
    struct Case { const char* what; const char* log; bool expected; };
    const Case cases[] = {
        { "a log with lines", "started\n", true },
        { "an empty log", "", false },
        { "no log", nullptr, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KPembraProxyTest::KWorld<KBrastelDeviceProxy> x;
        if (c.log != nullptr)
            x.device().KsetFile ("/root/tmp/kelvan_runtime.log", c.log);

        // The online command succeeds whether or not a log is found; only the flag below tells the
        // cases apart.
        EXPECT_TRUE (x.run (6));
        EXPECT_EQ (c.expected, x.proxy->KhasRuntimeLog());
        EXPECT_EQ (1, x.proxy->KgetProxyState());
        // One information request is enough to decide: the log itself is not downloaded.
        EXPECT_EQ ((PanelList { "GetFileInfo /root/tmp/kelvan_runtime.log=0" }), x.sent());

        // The offline command must clear the flag, which matters in the first case, where it was
        // set.
        EXPECT_TRUE (x.run (7));
        EXPECT_FALSE (x.proxy->KhasRuntimeLog());
        EXPECT_EQ (1, x.proxy->KgetProxyState()) << "going offline leaves the state";
    }

    // A touch panel never looks; its offline command does nothing either.
    KPembraProxyTest::KWorld<KTapviewDeviceProxy> touch;
    // The file is put there so that the false flag below shows that the proxy did not ask, not
    // that there was nothing to find.
    touch.device().KsetFile ("/root/tmp/kelvan_runtime.log", "started\n");
    EXPECT_TRUE (touch.run (6));
    EXPECT_TRUE (touch.run (7));
    EXPECT_FALSE (touch.proxy->KhasRuntimeLog());
    EXPECT_EQ (1, touch.proxy->KgetProxyState());
    EXPECT_TRUE (touch.sent().empty());
}

TEST (PanelDeviceProxy, OtherCommandsAreTheFamilysOwn)
{
    KPembraProxyTest::KWorld<KJovFennaDeviceProxy> x;
    EXPECT_TRUE (x.run (1, { "Hall B" }));
    EXPECT_TRUE (x.run (2, { true }));
    // The list covers both commands in order; DevInfo is noted as a bare word, and the value true
    // goes out as 1.
    EXPECT_EQ ((PanelList { "SetStr /Dev/Name=Hall B", "DevInfo", "Set /Dev/Flash=1" }), x.sent());
    EXPECT_EQ ("/root/tmp/Firmware.zip", x.proxy->KgetFirmwarePackagePath());
}
