/*
 * Runs the processor proxy through its numbered commands and some direct calls against the
 * simulator, then compares the requests that arrived, the images the simulator holds, the device
 * record and the log. A PdspProject builds one small project in memory, pdspInstall makes the
 * simulator look as if it already ran such a project, and a PdspWorld joins device, proxy, record,
 * log and action list for one case. Requests are compared as text made of a verb, a path and often
 * a value, so their wording and order are part of what is tested. Faults and device contents have
 * to be set before the command runs. The tests on threads hold a load or an offline step at a
 * known point, look at the proxy there, and then let it go.
 */
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/tests/KDSPHoldingProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "proxies/tests/KPembraProxyTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The Pembra processor proxy against a simulated device: the project load (what is sent, in
// which order, what a failure leaves), its read-back check, the online read and the current
// values, each checked in what the device received and holds, the record and the log.

namespace
{
    using PdspWorld = KPembraProxyTest::KWorld<KPembraDSPDeviceProxy>;
    using PdspList = std::vector<std::string>;

    // All four images of a PdspProject carry this ID, and the current-value tests look up DSP
    // proxies under it, so it has to be the ID under which the proxy of a PdspWorld files its
    // values.
    constexpr juce::uint64 pdspDeviceID = 0x001122334455ull;

    /** Settings whose waits take no time. */
    KNetworkContext pdspQuickContext()
    {
        KNetworkContext context;
        context.settings.pembraOnlineReadRetryWaitMs = 1;
        context.settings.pembraClearDataSettleMs = 1;
        context.settings.pembraUploadGatePollMs = 1;
        // Unlike the three pauses above this is an upper limit: it bounds how long a load's
        // read-back check waits for an online check that is already running, so it costs time only
        // when there is one. Tests that hold such a check replace it, with 500 or 30000.
        context.settings.onlineCheckWaitLimitMs = 2000;
        return context;
    }

    /** A compiled project for the device: a netlist with one record, a schematic of `schematicBytes`
        bytes with `groups` group IDs, the presets listed (value = seed + slot) and an empty or
        one-entry 3rd-party table. */
    struct PdspProject
    {
        KDSPPembraNetlist::Ptr netlist { new KDSPPembraNetlist() };
        KDSPKelvanSchematic::Ptr schematic { new KDSPKelvanSchematic() };
        KDSPPembraPreset::Ptr preset { new KDSPPembraPreset() };
        KDSPPembra3rdPartyControlConfig::Ptr config { new KDSPPembra3rdPartyControlConfig() };

        // The seed makes two projects differ: it enters the netlist word and value, the schematic
        // bytes, the project ID text and each preset value. With seed 5 the netlist word is
        // 0x1205, the schematic bytes run from 5 to 68, the ID text is PRJ-5 and slot 3 holds the
        // value 8.
        PdspProject (int seed, std::vector<int> presets, int groups = 2, bool withConfig = false)
        {
            netlist->KinitializeNetlistHeader (pdspDeviceID, 1);
            netlist->KwriteBinaryDataArray (0, (juce::uint16) (0x1200 + seed));
            netlist->KaddNextPresetValueToBuffer ("/DSP/Gain___0/1/7/255/0/0", seed);
            // Hashed after the last write, an order the schematic and the presets below follow
            // too. The tests compare this hash with the one in the record, so it has to describe
            // the finished buffer.
            netlist->KgenerateHash();

            schematic->KsetDeviceID (pdspDeviceID, "PRJ-" + juce::String (seed), 1000);
            auto* bytes = schematic->KallocateDataBuffer (64);
            for (int i = 0; i < 64; ++i)
                bytes[i] = (juce::uint8) (i + seed);
            juce::Array<juce::uint64> ids;
            // Consecutive IDs, the first one ending in a zero byte, which lets a test tell the
            // byte order. With groups at 0 the list stays empty, and a load of such a project
            // fails.
            for (int i = 0; i < groups; ++i)
                ids.add (0x0101010101010100ull + (juce::uint64) i);
            schematic->KsetDeviceIDList (ids);
            schematic->KgenerateHash();

            preset->KinitializePreset (pdspDeviceID);
            for (const int slot : presets)
            {
                // Slots count from 0 here while the image paths on the device count from 1, so
                // slot 3 is named "Scene 3" and goes out as /Dev/Preset/4.
                preset->KenablePreset ((juce::uint16) slot, "Scene " + juce::String (slot), false);
                preset->KwriteNextPresetValue ((juce::uint16) slot, "/DSP/Gain___0/1/7/255/0/0", seed + slot);
            }
            preset->KgenerateAllHashes();

            config->KsetDeviceID (pdspDeviceID);
            if (withConfig)
                config->KwritePembraNextConfigValue ("Level", 0, 0, 1, 1, -100, 100, "/DSP/Gain___0/1/7/255/0/0");
        }

        // The argument list of commands 13 and 14, which is read by position: netlist, schematic,
        // presets, 3rd-party table, a flag, the device name and a last text left empty. The name
        // is what the load sends as /Dev/Name. A juce::var counts a reference to the object it is
        // given, so the array keeps the images alive by itself.
        juce::Array<juce::var> values (const juce::String& name = "Rack DSP") const
        {
            return { juce::var (netlist.get()), juce::var (schematic.get()), juce::var (preset.get()), juce::var (config.get()),
                     false, name, juce::String() };
        }

        std::string netlistBytes() const
        {
            // Filled in by the call below with the length of the used part of the buffer. The
            // string is cut to it, because pdspInstall takes both the image and the size it
            // announces from this string.
            juce::uint32 size = 0;
            const auto* data = netlist->KgetFilledNetlistBuffer (size);
            return std::string (reinterpret_cast<const char*> (data), size);
        }

        std::string schematicBytes() const
        {
            return std::string (reinterpret_cast<const char*> (schematic->KgetDataBuffer()), schematic->KgetDataSize());
        }
    };

    /** The device already runs the project's netlist and schematic. */
    void pdspInstall (KTest::KPembraDeviceSimulator& device, const PdspProject& project, const std::string& projectID = "OLD-ID")
    {
        // The simulator keeps an image apart from the hash and size announced for it, so all of
        // them are set from the same project. Setting only one would make a device that
        // contradicts itself, which the online read would take as a difference.
        device.KsetImage ("/Dev/Netlist", project.netlistBytes());
        device.KsetImage ("/Dev/Schematic", project.schematicBytes());
        device.KsetValue ("/Dev/ProjectID", projectID);
        device.KsetValue ("/Dev/Netlist/Hash", project.netlist->KgetHash().toStdString());
        device.KsetValue ("/Dev/Netlist/Size", std::to_string (project.netlistBytes().size()));
        device.KsetValue ("/Dev/Schematic/Hash", project.schematic->KgetHash().toStdString());
        device.KsetValue ("/Dev/Schematic/Size", std::to_string (project.schematicBytes().size()));
    }

    /** The requests with the word, in order. */
    PdspList pdspWith (const PdspList& sent, const std::string& prefix)
    {
        PdspList found;
        // With a start position of 0, rfind can match only at the beginning. "Upload /Dev/Preset/"
        // therefore keeps "Upload /Dev/Preset/4" but not "Set /Dev/PresetDelete=2", and the order
        // of sending is preserved for comparisons with a whole list.
        std::copy_if (sent.begin(), sent.end(), std::back_inserter (found),
                      [&prefix] (const std::string& s) { return s.rfind (prefix, 0) == 0; });
        return found;
    }

    /** Whether a request, as the device received it, holds the bytes. */
    bool pdspReceived (const KTest::KPembraDeviceSimulator& device, const std::string& bytes)
    {
        // Looks at any position inside the requests as received, which finds text such as
        // "/Dev/ProjectID:PRJ-5" in the middle of one. pdspHas can't do that, because it compares
        // whole entries.
        const auto requests = device.KgetRequests();
        return std::any_of (requests.begin(), requests.end(), [&bytes] (const std::string& r) { return r.find (bytes) != std::string::npos; });
    }

    // The entry has to match in full, value included: "Set /Dev/PowerOnPreset" alone would not
    // find "Set /Dev/PowerOnPreset=1000".
    bool pdspHas (const PdspList& sent, const std::string& text)
    {
        return std::find (sent.begin(), sent.end(), text) != sent.end();
    }

    // Text that is absent gives sent.size(), which is larger than any real index. Before two
    // positions are compared, the later request must therefore be checked for presence on its own,
    // or a missing one would pass as "sent later".
    size_t pdspIndexOf (const PdspList& sent, const std::string& text)
    {
        return (size_t) (std::find (sent.begin(), sent.end(), text) - sent.begin());
    }

    /** A processor proxy that notes each current-value read as it starts (on which thread,
        and whether a project load was running then) and when command 15 waits for a load. */
    class PdspObservedProxy : public KPembraDSPDeviceProxy
    {
    public:
        using KPembraDSPDeviceProxy::KPembraDSPDeviceProxy;

        struct Read
        {
            // Tells the load's own read-back from the read of command 15, which the test starts on
            // a second thread.
            std::thread::id thread;
            bool duringLoad = false;
        };

        // Notes the read before the base class carries it out, so a read that has started counts
        // even while it is still talking to the device. The inner block releases the mutex before
        // the base call; otherwise readCount() on the test thread would block for as long as the
        // read takes.
        bool kreadDeviceCurrentValue() override
        {
            {
                const std::lock_guard<std::mutex> guard (mutex);
                reads.push_back ({ std::this_thread::get_id(), KisLoadingInProgress() });
            }
            return KPembraDSPDeviceProxy::kreadDeviceCurrentValue();
        }

        // Reached when command 15 finds a load running. It only leaves a mark and returns, so the
        // waiting itself stays with the base class.
        void kwaitingForLoad() override { waitingForLoad = true; }

        // Hands over the reads noted so far and leaves the list empty, so a second call returns
        // only newer ones. readCount() leaves the list as it is.
        std::vector<Read> takeReads()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return std::exchange (reads, {});
        }

        size_t readCount()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return reads.size();
        }

        // Set on the thread that runs command 15 and polled by the test thread, hence atomic. It
        // is not reset, so it tells that a wait happened, not that one is still going on.
        std::atomic<bool> waitingForLoad { false };

    private:
        // Guards reads, which several threads append to while the test thread counts or takes
        // them.
        std::mutex mutex;
        std::vector<Read> reads;
    };
}

//==============================================================================
TEST (PembraDSPDeviceProxy, LoadSkipsTheNetlistTheDeviceRunsUnlessForced)
{
    struct Case
    {
        const char* what;
        int code;
        bool deviceRunsIt;
        bool netlistSent;
        int stepTotal; // seen while the 3rd-party table goes out
    };
    // The step totals are written as sums: a fixed 3, two steps for each of the two presets, and 4
    // more when netlist and schematic go out. That makes 7 when they are skipped and 11 when they
    // are sent.
    const Case cases[] = {
        { "13, same netlist and schematic: presets and files only", 13, true, false, 3 + 2 * 2 },
        { "14, same netlist and schematic: loaded all the same", 14, true, true, 3 + 4 + 2 * 2 },
        { "13, the device runs another netlist", 13, false, true, 3 + 4 + 2 * 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdspWorld x (pdspQuickContext());
        PdspProject project (5, { 0, 3 });
        // Seed 9 gives other netlist and schematic bytes than seed 5, so command 13 has no reason
        // to skip. Where the device runs the same project, only command 13 may skip; 14 sends
        // everything regardless.
        pdspInstall (x.device(), c.deviceRunsIt ? project : PdspProject (9, {}));
        // Stays at -1 if the table upload never arrives, which then fails the comparison with the
        // expected total.
        std::atomic<int> stepTotal { -1 };
        // The step count is sampled from within the simulator's handling of the table upload,
        // since that is a moment at which the load is certainly running. After run() has returned,
        // the count would no longer tell what was shown during the load.
        x.device().KsetRequestObserver ([&x, &stepTotal] (const std::string& request) {
            if (request.find ("Upload /Dev/3rdPartyConfig") != std::string::npos)
                stepTotal = x.proxy->KgetStepCount();
        });
        // Marked as failed beforehand, so that the zero expected further down proves that the load
        // cleared the flag and not merely that it was never set.
        x.record().KsetStatusFlags (KPembraDSPDeviceProxy::kLoadFailedFlag, true);

        EXPECT_TRUE (x.run (c.code, project.values()));

        const auto sent = x.sent();
        EXPECT_EQ (c.netlistSent, pdspHas (sent, "Upload /Dev/Netlist"));
        EXPECT_EQ (c.netlistSent, pdspHas (sent, "Upload /Dev/Schematic"));
        EXPECT_EQ (c.netlistSent, pdspHas (sent, "Run /Dev/NetlistRun=1"));
        // The log line belongs to the skip alone: it is expected for command 13 on a device with
        // the same project and must be absent in the other two cases.
        EXPECT_EQ (c.code == 13 && c.deviceRunsIt,
                   x.log.Kcontains ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: No need to load same netlist to device. Return."));
        EXPECT_EQ (c.stepTotal, stepTotal.load());
        EXPECT_EQ (PdspList ({ "Upload /Dev/Preset/1", "Upload /Dev/Preset/4" }), pdspWith (sent, "Upload /Dev/Preset/"));
        EXPECT_EQ (1u, pdspWith (sent, "ProjectGroup /Dev/GroupID").size());
        for (const char* always : { "Upload /Dev/3rdPartyConfig", "Set /Dev/Scheduler/Enable=0",
                                    "Set /Dev/Controller/Enable=0", "Set /Dev/PowerOnPreset=1000", "SetStr /Dev/Name=Rack DSP" })
            EXPECT_TRUE (pdspHas (sent, always)) << always;

        // The device was told to run the netlist only after the check and the name.
        if (c.netlistSent)
        {
            EXPECT_LT (pdspIndexOf (sent, "SetStr /Dev/Name=Rack DSP"), pdspIndexOf (sent, "Run /Dev/NetlistRun=1"));
        }

        // The project ID sent is the image's own, and the image keeps it.
        EXPECT_EQ (c.netlistSent, pdspReceived (x.device(), "/Dev/ProjectID:PRJ-5"));
        // pdspInstall left OLD-ID on the device. Finding it in a request would mean that the load
        // had sent back the ID it read from the device instead of the one in the schematic image.
        EXPECT_FALSE (pdspReceived (x.device(), "/Dev/ProjectID:OLD-ID"));
        EXPECT_EQ (juce::String ("PRJ-5"), project.schematic->KgetInfoText());

        EXPECT_EQ (0u, x.record().KgetStatusFlags() & KPembraDSPDeviceProxy::kLoadFailedFlag);
        EXPECT_EQ (1, x.proxy->KgetProxyState());
        EXPECT_EQ (project.netlist->KgetHash(), x.record().KgetNetlistHash());
        EXPECT_EQ (project.schematic->KgetHash(), x.record().KgetSchematicHash());
        EXPECT_EQ (project.schematicBytes().size(), (size_t) x.record().KgetSchematicSize());
        EXPECT_TRUE (x.actions->Ktake().containsChar ('i'));
    }
}

// Command 14 first puts slots 0, 1 and 2 on the device. The second project keeps slot 0 as it was,
// changes slot 1 and drops slot 2, so command 13 has one upload and one delete to do, in that
// order.
TEST (PembraDSPDeviceProxy, ALaterLoadSendsOnlyChangedPresetsAndDeletesDroppedOnesAfter)
{
    PdspWorld x (pdspQuickContext());
    PdspProject first (5, { 0, 1, 2 });
    ASSERT_TRUE (x.run (14, first.values()));
    x.device().KsetRequestObserver ({});

    PdspProject second (5, { 0, 1 });
    // A further value in slot 1 makes its content differ from the first load. The hashes made in
    // the constructor don't cover it, so they are generated again before the project is used.
    second.preset->KwriteNextPresetValue (1, "/DSP/Gain___0/1/7/255/0/1", 77);
    second.preset->KgenerateAllHashes();
    const auto before = x.sent().size();
    ASSERT_TRUE (x.run (13, second.values()));

    PdspList sent = x.sent();
    // sent() returns everything since the world was made, so the entries of the first load are cut
    // off the front. The std::min keeps the erase inside the list should it be shorter than
    // before.
    sent.erase (sent.begin(), sent.begin() + (long) std::min (before, sent.size()));
    EXPECT_EQ (PdspList ({ "Upload /Dev/Preset/2" }), pdspWith (sent, "Upload /Dev/Preset/"));
    // The delete takes the slot number counted from 0, while image paths count from 1:
    // PresetDelete=2 removes the image /Dev/Preset/3. The Upload of /Dev/Preset/2 above is slot 1,
    // a different preset.
    ASSERT_TRUE (pdspHas (sent, "Set /Dev/PresetDelete=2"));
    EXPECT_LT (pdspIndexOf (sent, "Upload /Dev/Preset/2"), pdspIndexOf (sent, "Set /Dev/PresetDelete=2"));
    EXPECT_FALSE (x.device().KhasImage ("/Dev/Preset/3"));
}

// A controller's site without protocols leaves its unit none: the unit's old definitions are
// deleted when it holds them, and a unit that holds none (a fresh one, or one loaded before)
// loads again without a delete it would refuse.
TEST (PembraDSPDeviceProxy, AControllerWithoutProtocolsDeletesOnlyTheDefinitionsTheUnitHolds)
{
    constexpr const char* protocols = "/root/data/CustomGenericProtocolConf.xml";
    struct Case
    {
        const char* what;
        bool unitHoldsProtocols;
        size_t deletesSent;
    };
    const Case cases[] = {
        { "a unit that holds an earlier site's protocols", true, 1 },
        { "a unit without protocols", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdspWorld x (pdspQuickContext());
        if (c.unitHoldsProtocols)
            x.device().KsetFile (protocols, "<PROTOCOLS/>");
        PdspProject project (5, { 0 });
        // The third option turns the controller on, which shows as /Dev/Controller/Enable=1 below;
        // a project without it sends 0. This is what brings the load to look at the unit's
        // protocol definitions at all.
        project.netlist->KsetOptions (0, 0, 1);

        // The second load finds nothing to delete.
        for (int load = 0; load < 2; ++load)
        {
            SCOPED_TRACE (load);
            // Taken anew in each round, so that the count of deletes below covers one load only.
            // With both loads in one list, a delete in the first would hide whether the second
            // sent another.
            const auto before = x.sent().size();
            EXPECT_TRUE (x.run (14, project.values()));
            PdspList sent = x.sent();
            sent.erase (sent.begin(), sent.begin() + (long) std::min (before, sent.size()));
            // Expected deletes are 1 and then 0 for the unit that held definitions, and 0 both
            // times for the other. The first delete really removes the file from the simulator,
            // which is what makes the second load find none.
            EXPECT_EQ (load == 0 ? c.deletesSent : 0u, pdspWith (sent, "DeleteFile").size());
            EXPECT_TRUE (pdspHas (sent, "Set /Dev/Controller/Enable=1"));
            EXPECT_TRUE (pdspHas (sent, "SetStr /Dev/Name=Rack DSP"));
            EXPECT_FALSE (x.device().KhasFile (protocols));
            EXPECT_EQ (0u, x.record().KgetStatusFlags() & KPembraDSPDeviceProxy::kLoadFailedFlag);
        }
        EXPECT_FALSE (x.log.Kcontains ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error deleting device generic protocol definition!"));
    }
}

TEST (PembraDSPDeviceProxy, TheThirdPartyTableAndGroupIDsGoOutAsTheDeviceStoresThem)
{
    struct Case
    {
        const char* what;
        bool withConfig;
        int groups;
        size_t configBytes;
        size_t groupBytes;
    };
    // A group ID takes 8 bytes on the device: 1 ID makes 8, 2 make 16, and of 257 the last is left
    // out, giving 256 * 8 = 2048. An unused 3rd-party table still goes out, as 2 bytes, while one
    // entry is enough to send the full buffer.
    const Case cases[] = {
        { "an empty table is two zero bytes", false, 1, 2, 8 },
        { "a table goes whole", true, 2, KDSPPembra3rdPartyControlConfig::kBufferSize, 16 },
        { "only the first 256 group IDs", false, 257, 2, 256 * 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdspWorld x (pdspQuickContext());
        PdspProject project (5, {}, c.groups, c.withConfig);
        EXPECT_TRUE (x.run (14, project.values()));

        const auto table = x.device().KgetImage ("/Dev/3rdPartyConfig");
        EXPECT_EQ (c.configBytes, table.size());
        if (! c.withConfig)
        {
            // Built from a count and a character, because a literal of zero bytes would end at its
            // first one and compare as empty.
            EXPECT_EQ (std::string (2, '\0'), table);
        }
        const auto groups = x.device().KgetImage ("/Dev/GroupID");
        // Stops the case on a wrong size, so the comparison of the first 8 bytes below looks at a
        // complete ID.
        ASSERT_EQ (c.groupBytes, groups.size());
        // The first ID is 0x0101010101010100, so its zero byte comes last when the high byte is
        // sent first; in the other order it would lead. The length 8 is given because that final
        // zero would otherwise end the string early.
        EXPECT_EQ (std::string ("\x01\x01\x01\x01\x01\x01\x01\x00", 8), groups.substr (0, 8)) << "big-endian";
    }
}

// Each case makes command 14 fail at one step. The cases follow the order of the load: netlist,
// preset, 3rd-party table, group IDs, options, read-back check, power-on preset, name. A request
// from a later step must then be absent, which shows that the load stopped there instead of
// carrying on after the log line.
TEST (PembraDSPDeviceProxy, AFailedLoadLogsItsStepAndMarksTheRecordUntilTheNextSuccess)
{
    struct Case
    {
        const char* what;
        std::function<void (KTest::KPembraDeviceSimulator&)> fault;
        int groups;
        const char* line;
        const char* notSent; // nothing of this step or after it went out
    };
    // Builds the fault for a refused path. The inner lambda holds its own copy of the target,
    // since it is called long after refuse has returned.
    const auto refuse = [] (std::string target) { return [target] (KTest::KPembraDeviceSimulator& d) { d.KsetRefusedTargets ({ target }); }; };
    const char* prefix = "KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: ";
    // Two kinds of fault are used. A refused target fails the sending step itself; a flipped byte
    // lets the upload pass and changes only what the device serves afterwards, so just the
    // read-back check can notice it. A changed schematic is reported with the netlist's line, as
    // the two are verified together. The case with no group ID has no device fault: its project is
    // what fails.
    const Case cases[] = {
        { "netlist upload refused", refuse ("/Dev/Netlist"), 2, "error updating device Netlist/Schematic!", "Upload /Dev/Preset/1" },
        { "preset refused", refuse ("/Dev/Preset/1"), 2, "error loading preset data for Preset ID:0", "Upload /Dev/3rdPartyConfig" },
        { "3rd-party table refused", refuse ("/Dev/3rdPartyConfig"), 2, "error updating device 3rd Party Config!", "ProjectGroup /Dev/GroupID" },
        { "no group ID: fails before any project file", nullptr, 0, "error updating empty device group ID!", "Set /Dev/Scheduler/Enable=0" },
        { "group IDs refused", refuse ("/Dev/GroupID"), 2, "error updating device group ID!", "Set /Dev/Scheduler/Enable=0" },
        { "options refused", refuse ("/Dev/Scheduler/Enable"), 2, "Device option setup error", "SetStr /Dev/Name=Rack DSP" },
        { "schematic read back changed", [] (KTest::KPembraDeviceSimulator& d) { d.KflipServedImageByte ("/Dev/Schematic", 3); }, 2,
          "Netlist verification error", "Set /Dev/PowerOnPreset=1000" },
        { "preset read back changed", [] (KTest::KPembraDeviceSimulator& d) { d.KflipServedImageByte ("/Dev/Preset/1", 90); }, 2,
          "Preset:0 verification error!", "Set /Dev/PowerOnPreset=1000" },
        { "3rd-party table read back changed", [] (KTest::KPembraDeviceSimulator& d) { d.KflipServedImageByte ("/Dev/3rdPartyConfig", 1); }, 2,
          "3rd party config verification error!", "Set /Dev/PowerOnPreset=1000" },
        { "power-on preset refused", refuse ("/Dev/PowerOnPreset"), 2, "error setting device power on preset!", "SetStr /Dev/Name=Rack DSP" },
        { "name refused", refuse ("/Dev/Name"), 2, "error setting device name!", "Run /Dev/NetlistRun=1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdspWorld x (pdspQuickContext());
        PdspProject project (5, { 0 }, c.groups);
        // The case without a device fault holds an empty std::function, and calling one throws.
        if (c.fault)
            c.fault (x.device());

        EXPECT_FALSE (x.run (14, project.values()));
        EXPECT_TRUE (x.log.Kcontains (juce::String (prefix) + c.line)) << c.line;
        EXPECT_FALSE (pdspHas (x.sent(), c.notSent)) << c.notSent;
        EXPECT_NE (0u, x.record().KgetStatusFlags() & KPembraDSPDeviceProxy::kLoadFailedFlag);
        EXPECT_FALSE (x.proxy->KisLoadingInProgress());

        // The next load that goes through clears the mark.
        x.device().KsetRefusedTargets ({});
        // An offset of npos is no byte of an image and so takes the flip back. All three paths are
        // reset whichever case ran, which keeps this part the same for every case.
        x.device().KflipServedImageByte ("/Dev/Schematic", std::string::npos);
        x.device().KflipServedImageByte ("/Dev/Preset/1", std::string::npos);
        x.device().KflipServedImageByte ("/Dev/3rdPartyConfig", std::string::npos);
        // A new project with the default two groups, not the one from above: in the case without
        // group IDs that project would fail again with nothing wrong on the device.
        EXPECT_TRUE (x.run (14, PdspProject (5, { 0 }).values()));
        EXPECT_EQ (0u, x.record().KgetStatusFlags() & KPembraDSPDeviceProxy::kLoadFailedFlag);
    }
}

TEST (PembraDSPDeviceProxy, TheReadBackCheckWaitsForARunningOnlineCheckAndNeverCountsASkip)
{
    struct Case
    {
        const char* what;
        int holdMs;
        bool result;
    };
    const Case cases[] = {
        { "a check that ends in time: the load reads the device itself", 100, true },
        { "a check that outlasts the wait: the load fails", 4000, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto context = pdspQuickContext();
        // The limit lies between the two hold times: a check of 100 ms ends well before it and one
        // of 4000 ms well after, so the result depends on the wait and not on small delays of the
        // machine.
        context.settings.onlineCheckWaitLimitMs = 500;
        PdspWorld x (context);
        PdspProject project (5, { 0 });

        // The test itself occupies the online check, so the load's read-back finds one running
        // when it gets there.
        ASSERT_TRUE (x.proxy->kstartOnlineCheckProcess());
        // Ended from a second thread because run() below returns only when the load is over. The
        // test thread could not release the check in time.
        std::thread other ([&x, &c] {
            juce::Thread::sleep (c.holdMs);
            x.proxy->kendOnlineCheckProcess();
        });
        EXPECT_EQ (c.result, x.run (14, project.values()));
        // The thread uses x and c by reference, so it has to finish before either goes out of
        // scope. In the second case this waits out the rest of the 4 seconds after the load has
        // already given up.
        other.join();
        // Running out of time is treated like a failed comparison and logs the verification line,
        // so a check that could not be made is not mistaken for a good one.
        EXPECT_EQ (! c.result, x.log.Kcontains ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Netlist verification error"));
        EXPECT_FALSE (x.log.Kcontains ("Online checking already in progress")) << "the check waits instead of skipping";
    }
}

// The periodic read (command 15) that comes while a project load runs waits for the load:
// run beside it, it would end the load's progress and loading flag, and the load's own
// read-back would find it running and be skipped.
TEST (PembraDSPDeviceProxy, APeriodicReadWaitsForARunningLoadAndLeavesItItsReadBack)
{
    auto context = pdspQuickContext();
    // Long enough that the load can't give up by itself while the test looks at it; the 2000 ms of
    // the quick settings might run out on a slow machine.
    context.settings.onlineCheckWaitLimitMs = 30000;
    KPembraProxyTest::KWorld<PdspObservedProxy> x (context);
    PdspProject project (5, { 0 });

    // The load is held in its read-back check, past every upload, by an online check the
    // test runs; its progress is showing then.
    ASSERT_TRUE (x.proxy->kstartOnlineCheckProcess());
    std::atomic<bool> loaded { false };
    std::thread load ([&] { loaded = x.run (13, project.values()); });
    // The option requests go out after the presets, table and group IDs and before the read-back,
    // so once this one is seen the load is at, or about to reach, the check that the test is
    // holding.
    ASSERT_TRUE (KPembraProxyTest::KwaitForRequestWith (x.device(), "/Dev/Controller/Enable"));
    ASSERT_TRUE (x.proxy->KisLoadingInProgress());
    // Kept to compare later: a periodic read that did not wait would replace the load's total with
    // its own or end it.
    const int stepTotal = x.proxy->KgetStepCount();

    std::thread periodic ([&] { x.run (KPembraDSPDeviceProxy::kReadCurrentValueCommand); });
    // Ends on either outcome, the wait or a read that started too early. A wrong start is thus
    // reported at once by the next line instead of running into the time limit here.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return x.proxy->waitingForLoad.load() || x.proxy->readCount() > 0; }));
    EXPECT_EQ (0u, x.proxy->readCount()) << "a current-value read started during the load";
    EXPECT_TRUE (x.proxy->KisLoadingInProgress());
    EXPECT_EQ (stepTotal, x.proxy->KgetStepCount()) << "the load's progress stays";

    // Releasing the check starts the whole chain: the load reads back and ends, and only then does
    // command 15 go on with its own read.
    x.proxy->kendOnlineCheckProcess();
    load.join();
    periodic.join();
    EXPECT_TRUE (loaded.load()) << x.log.KgetText();

    // The load read back first, then the periodic read ran.
    const auto reads = x.proxy->takeReads();
    // One read belongs to the load and one to command 15; a smaller number would mean that one of
    // them was skipped. Both entries are indexed below, so the test stops here if one is missing.
    ASSERT_EQ (2u, reads.size());
    EXPECT_TRUE (reads[0].duringLoad) << "the load's own read-back";
    EXPECT_NE (reads[1].thread, reads[0].thread);
    EXPECT_FALSE (reads[1].duringLoad);
    EXPECT_FALSE (x.proxy->KisLoadingInProgress());
}

//==============================================================================
TEST (PembraDSPDeviceProxy, OnlineReadFetchesWhatDiffersAndStoresItsHashes)
{
    PdspWorld x (pdspQuickContext());
    PdspProject project (5, {});
    pdspInstall (x.device(), project);
    // Far past the 30 s tolerance: the unit's clock text stands still while the console's
    // runs on, and on a loaded machine the read may come seconds later.
    x.device().KsetValue ("/Sys/Clock", (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (90)).formatted ("%Y-%m-%d %H:%M:%S").toStdString());
    // Three kinds of slot: slot 0 has size 0, slot 1 has a size and a hash the console doesn't
    // hold, and slot 2 has a size but no hash. Only slot 1 counts as present, so it is downloaded,
    // while 0 and 2 are removed on the console's side.
    x.device().KsetPreset (0, 0, "absent by size", "");
    x.device().KsetPreset (1, 12, "changed", "ffffffffffffffffffffffffffffffff");
    x.device().KsetPreset (2, 12, "empty hash", "");
    // The console holds slots 0 and 2 before the read, because only then can their absence
    // afterwards show that the read removed them.
    x.proxy->KgetPreset().KenablePreset (0, "was here", false);
    x.proxy->KgetPreset().KwriteNextPresetValue (0, "/DSP/a/1/1/0/0/1", 1);
    x.proxy->KgetPreset().KenablePreset (2, "was here", false);
    x.proxy->KgetPreset().KwriteNextPresetValue (2, "/DSP/a/1/1/0/0/1", 1);
    x.proxy->KgetPreset().KgenerateAllHashes();
    // The image of slot 1, under its path counted from 1. Its content has nothing to do with the
    // hash announced above, so the record's table below can hold that hash only by taking it from
    // the device.
    x.device().KsetImage ("/Dev/Preset/2", std::string (92, 'p'));

    EXPECT_TRUE (x.proxy->kcheckDSPDeviceOnlineAction (false, false, true));

    const auto flags = x.record().KgetStatusFlags();
    EXPECT_EQ (0x02u | 0x10u, flags & (0x02u | 0x10u)) << "90 s ahead";
    EXPECT_EQ (project.netlist->KgetHash(), x.record().KgetNetlistHash());
    EXPECT_EQ (project.netlistBytes().size(), (size_t) x.record().KgetNetlistSize());
    EXPECT_EQ (project.schematicBytes().size(), (size_t) x.record().KgetSchematicSize());
    EXPECT_EQ (project.schematic->KgetHash(), x.proxy->KgetSchematic().KgetHash());
    EXPECT_FALSE (x.proxy->KgetPreset().KhasPreset (0)) << "absent on the device";
    EXPECT_FALSE (x.proxy->KgetPreset().KhasPreset (2)) << "empty hash";
    EXPECT_TRUE (pdspHas (x.sent(), "Download /Dev/Preset/2")) << "slot 1 differs: read";
    EXPECT_EQ ((std::map<juce::uint16, juce::String> { { 1, "ffffffffffffffffffffffffffffffff" } }), x.record().KgetPresetHashes())
        << "the record's table, which a compile compares with, holds the device's hashes";
    EXPECT_TRUE (x.actions->Ktake().containsChar ('i'));

    // Nothing differs now: a second read fetches no image.
    const auto before = x.sent().size();
    // The announced run of f characters was never the hash of the downloaded bytes and would count
    // as a difference again. The device is therefore given the hash that the console's own image
    // has for slot 1.
    x.device().KsetPreset (1, 12, "same", x.proxy->KgetPreset().KgetHash (1).toStdString());
    EXPECT_TRUE (x.proxy->kcheckDSPDeviceOnlineAction (false, false, true));
    PdspList again = x.sent();
    again.erase (again.begin(), again.begin() + (long) before);
    EXPECT_TRUE (pdspWith (again, "Download /Dev/Netlist").empty());
    EXPECT_TRUE (pdspWith (again, "Download /Dev/Schematic").empty());
    EXPECT_TRUE (pdspWith (again, "Download /Dev/Preset/").empty());
}

// The record's preset-hash table is what a compile on the message thread compares with while
// online reads on processor threads refill it: a reader sees it whole, before or after, never
// half refilled (nor torn, which the sanitizers would see).
TEST (PembraDSPDeviceProxy, TheRecordsPresetTableIsNeverSeenHalfRefilled)
{
    PdspWorld x (pdspQuickContext());
    pdspInstall (x.device(), PdspProject (5, {}));
    for (int slot = 1; slot <= 3; ++slot)
    {
        // Slot 1 gets 32 times 'b', slot 2 'c' and slot 3 'd', so each slot has a hash of its own,
        // and its image lies one path number higher.
        const auto hash = std::string (32, (char) ('a' + slot));
        x.device().KsetPreset (slot, 12, "Scene", hash);
        x.device().KsetImage ("/Dev/Preset/" + std::to_string (slot + 1), std::string (92, (char) ('p' + slot)));
    }

    std::atomic<bool> reading { true };
    // Counts the table sizes that should not occur; it is written by the reader thread and also
    // read by the loop below.
    std::atomic<int> halfSeen { 0 };
    std::thread reader ([&] {
        while (reading.load())
        {
            const auto size = x.record().KgetPresetHashes().size();
            // 0 is the table before the first read and 3 the complete one. A table that was
            // cleared and filled in place would at some moment show 1 or 2 entries.
            if (size != 0 && size != 3)
                ++halfSeen;
        }
    });
    // Many rounds give the reader a chance to meet a refill at a bad moment. One partial table is
    // proof enough, so the loop ends early when it has been seen.
    for (int i = 0; i < 30 && halfSeen.load() == 0; ++i)
        EXPECT_TRUE (x.proxy->kcheckDSPDeviceOnlineAction (false, false, false)) << x.log.KgetText();
    // Has to come before the join, since the reader loops until it sees this flag.
    reading = false;
    reader.join();

    EXPECT_EQ (0, halfSeen.load());
    EXPECT_EQ (3u, x.record().KgetPresetHashes().size());
}

TEST (PembraDSPDeviceProxy, AnEmptyOrUnreadableDeviceEndsTheOnlineReadWithItsState)
{
    struct Case
    {
        const char* what;
        std::function<void (KTest::KPembraDeviceSimulator&)> setUp;
        int state;
        const char* line;
    };
    const Case cases[] = {
        { "empty netlist hash", [] (KTest::KPembraDeviceSimulator& d) { d.KsetValue ("/Dev/Netlist/Hash", ""); }, 3,
          "KPembraDSPDeviceProxy->kcheckDSPDeviceOnlineAction: detected empty device!" },
        { "configuration refused", [] (KTest::KPembraDeviceSimulator& d) { d.KsetRefusedTargets ({ "/Dev/ProjectID" }); }, 2,
          "KPembraDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading device config!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdspWorld x (pdspQuickContext());
        pdspInstall (x.device(), PdspProject (5, {}));
        c.setUp (x.device());
        // A preset on the console's side only, to see what becomes of it: the empty device has it
        // cleared, while a device that merely could not be read proves nothing about its presets,
        // so it stays.
        x.proxy->KgetPreset().KenablePreset (4, "kept?", false);
        x.proxy->KgetPreset().KwriteNextPresetValue (4, "/DSP/a/1/1/0/0/1", 1);

        EXPECT_FALSE (x.proxy->kcheckDSPDeviceOnlineAction (false, false, true));
        EXPECT_EQ (c.state, x.proxy->KgetProxyState());
        EXPECT_TRUE (x.log.Kcontains (c.line));
        EXPECT_EQ (c.state != 3, x.proxy->KgetPreset().KhasPreset (4)) << "an empty device clears the presets";

        // Command 6 tries three times, then gives up with its line.
        EXPECT_FALSE (x.run (6));
        EXPECT_TRUE (x.log.Kcontains ("KPembraDSPDeviceProxy->KperformRemoteCommand: Online Full Read action failed after all retry."));
        // The clock is asked once in each attempt, even one that fails later. The direct call
        // above makes 1 and the three tries of command 6 make 3, hence 4.
        EXPECT_EQ (4u, pdspWith (x.sent(), "GetStr /Sys/Clock").size());
    }
}

// Once the services have stopped their clients no attempt can reach the unit: command 6
// gives up after the first, without waiting to retry.
TEST (PembraDSPDeviceProxy, GoingOnlineAfterTheServicesStoppedTriesOnce)
{
    PdspWorld x (pdspQuickContext());
    pdspInstall (x.device(), PdspProject (5, {}));
    KPembraService::KgetInstance().KstopTCPClients();

    EXPECT_FALSE (x.run (6));
    // Each attempt would log this line, so a single one means that the usual three tries were cut
    // to one.
    EXPECT_EQ (1, x.log.KcountLines ("KPembraDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading device config!"))
        << x.log.KgetText();
    EXPECT_TRUE (x.log.Kcontains ("KPembraDSPDeviceProxy->KperformRemoteCommand: Online Full Read action failed after all retry."));
}

//==============================================================================
TEST (PembraDSPDeviceProxy, CurrentValuesReachTheirProxiesWhichTheDeviceHoldsOnce)
{
    // Declared before the world and so destroyed after it: the processor proxy keeps references to
    // DSP proxies made here and must be gone first.
    KTest::KScopedDSPRecordingProxies proxies;
    PdspWorld x (pdspQuickContext());
    // Command 15 reads the values only if the service is running or a control uses one of the
    // device's proxies. No control exists in this test, so the service is marked as started, and
    // unmarked after the reads because the instance is shared with other tests.
    KPembraService::KgetInstance().KsetStarted (true);
    // Three entries of path and value parted by semicolons, with a number, a negative number and a
    // text, followed by a zero byte and a carriage return. The zero is appended as a character,
    // since inside a literal it would end the text.
    const std::string block = std::string ("/DSP/Gain___0/1/7/255/0/0:12;/DSP/Gain___0/1/7/255/0/1:-3;/CTL/Name___0/2/1/0/0/4:hello") + '\0'
                            + "\r";
    x.device().KsetImage ("/Dev/CurrentValue", block);

    EXPECT_TRUE (x.run (15));
    // The same block a second time: the proxies are bound already, so their reference count must
    // stay at 1.
    EXPECT_TRUE (x.run (15));
    KPembraService::KgetInstance().KsetStarted (false);

    struct Expected { const char* target; juce::var value; };
    const Expected expected[] = { { "/DSP/Gain___0/1/7/255/0/0", 12 }, { "/DSP/Gain___0/1/7/255/0/1", -3 } };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.target);
        KDSPKelvanParameterID identifier;
        identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
        ASSERT_TRUE (identifier.KparseTargetPath (e.target));
        // The key is updated after the path has been parsed, because the lookup has to go by the
        // parsed parameter. The other tests build their identifiers in the same order.
        identifier.KupdateParameterKey();
        auto* proxy = proxies.KgetProxy (pdspDeviceID, identifier);
        ASSERT_NE (nullptr, proxy);
        EXPECT_EQ (1, proxy->KgetReferenceCount()) << "one reference however often the values come";
        EXPECT_TRUE (proxy->KisOnline());
        EXPECT_EQ (e.value, proxy->KgetCachedValueData());
    }
    // The text entry under /CTL is bound as well, which makes three although only the two numbers
    // are compared above.
    EXPECT_EQ (3, x.proxy->KgetBoundDSPProxyCount());

    // The proxy lets them go when it is deleted.
    x.proxy->kreleaseBoundDSPProxies();
    EXPECT_EQ (0, x.proxy->KgetBoundDSPProxyCount());
    EXPECT_TRUE (KDSPProxy::KisReleasePending());
    // The pending mark is shared by all DSP proxies and not tied to this world, so it is cleared
    // here to keep it out of the tests that follow.
    KDSPProxy::KclearReleasePending();
}

TEST (PembraDSPDeviceProxy, CurrentValuesMarkTheirProxiesAndBindOnlyTheOnesTheyMade)
{
    KTest::KScopedDSPRecordingProxies proxies;
    PdspWorld x (pdspQuickContext());

    // A control already holds the first parameter: the device gives it the value but does not
    // hold it as well; the second is made by the values and held by the device.
    const auto identify = [] (KDSPKelvanParameterID& identifier, const char* target)
    {
        identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
        EXPECT_TRUE (identifier.KparseTargetPath (target));
        identifier.KupdateParameterKey();
    };
    KDSPKelvanParameterID shownID;
    identify (shownID, "/DSP/Gain___0/1/7/255/0/0");
    auto* shown = proxies.KgetProxy (pdspDeviceID, shownID);
    ASSERT_NE (nullptr, shown);
    // This reference stands for the control. It makes the proxy one that is in use before the
    // values arrive.
    shown->KaddReference();
    EXPECT_FALSE (shown->KhasValueReceived());

    // Without the running service the read goes ahead because the control uses a proxy.
    x.device().KsetImage ("/Dev/CurrentValue", "/DSP/Gain___0/1/7/255/0/0:12;/DSP/Gain___0/1/7/255/0/1:-3;");
    EXPECT_TRUE (x.run (15));

    KDSPKelvanParameterID madeID;
    identify (madeID, "/DSP/Gain___0/1/7/255/0/1");
    auto* made = proxies.KgetProxy (pdspDeviceID, madeID);
    ASSERT_NE (nullptr, made);
    struct Expected { const char* what; KTest::KDSPRecordingProxy* proxy; int value; int references; };
    const Expected expected[] = { { "held by a control", shown, 12, 1 }, { "made by the values", made, -3, 1 } };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.what);
        EXPECT_TRUE (e.proxy->KhasValueReceived());
        EXPECT_TRUE (e.proxy->KisOnline());
        EXPECT_EQ (juce::var (e.value), e.proxy->KgetCachedValueData());
        EXPECT_EQ (e.references, e.proxy->KgetReferenceCount());
    }
    // Only the proxy made by the values is bound. The shown one also ends with one reference, but
    // that is the reference taken by the test; binding it too would have made 2.
    EXPECT_EQ (1, x.proxy->KgetBoundDSPProxyCount());
    // Gives back the reference taken in place of the control.
    shown->KremoveReference();
    KDSPProxy::KclearReleasePending();
}

TEST (PembraDSPDeviceProxy, GoingOnlineOrOfflineSwitchesEveryProxyOfTheDeviceOnly)
{
    // The same target paths are also used under this ID, so a switch that went by path alone and
    // ignored the device would show.
    constexpr juce::uint64 otherDevice = 0x00AABBCCDDEEull;
    struct Case { const char* what; int code; bool online; };
    const Case cases[] = { { "6 goes online", 6, true }, { "7 goes offline", 7, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedDSPRecordingProxies proxies;
        PdspWorld x (pdspQuickContext());
        // Without a project the device would count as empty and command 6 would fail before
        // reaching the online state.
        pdspInstall (x.device(), PdspProject (5, {}));

        // None of these is held by the processor proxy: they are the manager's.
        std::vector<KTest::KDSPRecordingProxy*> own, other;
        for (const char* target : { "/DSP/Gain___0/1/7/255/0/0", "/CTL/Name___0/2/1/0/0/4" })
        {
            KDSPKelvanParameterID identifier;
            identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
            ASSERT_TRUE (identifier.KparseTargetPath (target));
            identifier.KupdateParameterKey();
            own.push_back (proxies.KgetProxy (pdspDeviceID, identifier));
            other.push_back (proxies.KgetProxy (otherDevice, identifier));
        }
        for (auto* proxy : own)
        {
            ASSERT_NE (nullptr, proxy);
            // Every proxy starts in the opposite of the expected state, so a command that does
            // nothing can't pass. For the other device's proxies that starting state is also the
            // expected result.
            proxy->KsetOnlineFlag (! c.online);
        }
        for (auto* proxy : other)
        {
            ASSERT_NE (nullptr, proxy);
            proxy->KsetOnlineFlag (! c.online);
        }

        x.run (c.code);

        for (auto* proxy : own)
            EXPECT_EQ (c.online, proxy->KisOnline());
        for (auto* proxy : other)
            EXPECT_EQ (! c.online, proxy->KisOnline()) << "another device's proxy is left alone";
        EXPECT_EQ (0, x.proxy->KgetBoundDSPProxyCount());
    }
}

// A unit that restarts is heard again while the console still ends its last session on a
// processor thread (its DSP proxies offline, its connections released). The read that brings
// it online waits for that work: run beside it, the read's connections and DSP proxies would
// be taken from under it, and nothing would read the unit again before its next refresh.
TEST (PembraDSPDeviceProxy, AUnitHeardWhileItsOfflineWorkRunsIsReadAfterThatWork)
{
    struct Case
    {
        const char* what;
        bool lostAgain;  ///< silent again before the offline work ended
    };
    const Case cases[] = { { "heard again", false }, { "heard and lost again", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // While this object lives, a DSP proxy made under this name is a KDSPHoldingProxy, which
        // can block inside its switch to offline. The dynamic_cast below depends on it.
        const KTest::KScopedConstructor holding ("KDSPKelvanProxy", [] (void*) { return std::make_unique<KTest::KDSPHoldingProxy>(); });
        KNetworkTimerManager timer; // never ticks: the test decides when the unit is lost
        auto context = pdspQuickContext();
        // The world uses the timer through this pointer, so the timer is declared first and
        // outlives the world.
        context.timerManager = &timer;
        PdspWorld x (context);
        pdspInstall (x.device(), PdspProject (5, {}));

        KDSPKelvanParameterID identifier;
        identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
        ASSERT_TRUE (identifier.KparseTargetPath ("/DSP/Gain___0/1/7/255/0/0"));
        identifier.KupdateParameterKey();
        auto* dsp = dynamic_cast<KTest::KDSPHoldingProxy*> (KDSPProxyManager::KgetInstance()->KgetDSPProxy (pdspDeviceID, &identifier));
        ASSERT_NE (nullptr, dsp);

        x.proxy->KsetDeviceOnlineStatus (true);
        ASSERT_TRUE (x.proxy->KwaitForCommandsToEnd (20000));
        ASSERT_EQ (KDeviceProxy::kStateOnline, x.proxy->KgetProxyState()) << x.log.KgetText();
        // State and flags are cleared after the first time online, so whatever they show at the
        // end comes from what follows. Otherwise an earlier online state would look like the read
        // that is being tested.
        x.proxy->KsetProxyState (0);
        dsp->takeFlags();

        // The switch to offline will stop inside the DSP proxy, which keeps the offline work on
        // its processor thread until letGo() is called.
        dsp->holdTheNextOffline();
        x.proxy->KsetDeviceOnlineStatus (false);
        ASSERT_TRUE (dsp->waitUntilHolding());

        x.proxy->KsetDeviceOnlineStatus (true); // the restarted unit's heartbeat
        EXPECT_TRUE (x.proxy->KisOnline());
        // The one command still counted is the held offline work. Two would mean that the read had
        // been started next to it instead of being kept for later.
        EXPECT_EQ (1, x.proxy->KgetCommandCount()) << "the read was handed to a processor beside the offline work";

        // Loses the unit while the read is still owed, which must cancel that read.
        if (c.lostAgain)
            x.proxy->KsetDeviceOnlineStatus (false);

        dsp->letGo();
        ASSERT_TRUE (x.proxy->KwaitForCommandsToEnd (20000));

        if (c.lostAgain)
        {
            EXPECT_FALSE (x.proxy->KisOnline());
            EXPECT_EQ (0, x.proxy->KgetProxyState()) << "no read of a unit that is offline again";
            // Two switches to offline, one for each loss, with no switch to online between them:
            // the owed read did not run.
            EXPECT_EQ (std::vector<bool> ({ false, false }), dsp->takeFlags());
        }
        else
        {
            // The read finds the released connection until the client's next tick, which
            // this network never gives, and ends in state 1 or 2: what counts is that it ran.
            EXPECT_TRUE (x.proxy->KisOnline());
            EXPECT_NE (0, x.proxy->KgetProxyState()) << "the unit was not read after its offline work";
            // Offline from the held work first and online from the read afterwards. The reverse
            // order would leave the DSP proxy offline although the unit is there.
            EXPECT_EQ (std::vector<bool> ({ false, true }), dsp->takeFlags());
            EXPECT_TRUE (dsp->KisOnline());
        }

        // Takes the unit offline and lets the commands end before the manager is deleted, since
        // the offline work still switches proxies that the manager owns. Deleting it also makes
        // the next case begin with a holding proxy of its own.
        x.proxy->KsetDeviceOnlineStatus (false);
        EXPECT_TRUE (x.proxy->KwaitForCommandsToEnd (20000));
        KDSPProxyManager::KdeleteInstance();
    }
}

TEST (PembraDSPDeviceProxy, StatusBitsGoingClearRereadFilesOrReleaseTheConnections)
{
    PdspWorld x (pdspQuickContext());
    x.device().KsetFile ("/root/data/ProjectFileBackup.xml", "backup");
    // Both bits are set first because the work hangs on a bit going from set to clear; a bit that
    // was never set triggers nothing.
    x.proxy->KsetDeviceStatus (0x20 | 0x80);
    const auto before = x.sent().size();

    // Only 0x20 falls here while 0x80 stays, so the file requests below can be put down to that
    // one bit.
    EXPECT_TRUE (x.proxy->KsetDeviceStatus (0x80));
    PdspList sent = x.sent (false);
    sent.erase (sent.begin(), sent.begin() + (long) before);
    EXPECT_EQ (PdspList ({ "GetFileInfo /root/report", "GetFileInfo /root/tmp/kelvan_runtime.log", "GetFileInfo /root/data/ProjectFileBackup.xml",
                           "GetFileInfo /root/data/TapviewConfig.xml" }),
               pdspWith (sent, "GetFileInfo"));
    EXPECT_TRUE (x.proxy->KhasProjectBackupFile());
    // The hash of the backup file's content reaches the record as the project hash, so a console
    // can tell which project the unit has backed up.
    EXPECT_EQ (juce::String (KTest::KPembraDeviceSimulator::KfileHashOf ("backup")), x.record().KgetProjectHash());
    EXPECT_TRUE (x.actions->Ktake().containsChar ('i'));

    // Bit 0x80 going clear only lets the connections go: no file is asked for again.
    const auto reread = pdspWith (x.sent (false), "GetFileInfo").size();
    EXPECT_TRUE (x.proxy->KsetDeviceStatus (0));
    EXPECT_EQ (0u, x.proxy->KgetDeviceStatus());
    EXPECT_EQ (reread, pdspWith (x.sent (false), "GetFileInfo").size());
}

//==============================================================================
TEST (PembraDSPDeviceProxy, SimpleCommandsSendTheirTargets)
{
    struct Case
    {
        const char* what;
        int code;
        juce::Array<juce::var> values;
        PdspList sent;
        bool result;
    };
    const Case cases[] = {
        { "21 recalls a preset", 21, { 7 }, { "Set /Dev/CurrentPreset=7" }, true },
        { "36 clears the data, then sets the rate without waiting", 36, { 48000 }, { "Run /Dev/ClearData=1", "Set /Dev/SamplingRate=48000" }, true },
        { "32 reads the resources", 32, {}, {}, true },
        { "7 goes offline", 7, {}, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdspWorld x (pdspQuickContext());
        // Three different numbers on three paths, so a value stored at the wrong place in the
        // usage list below can't go unnoticed.
        x.device().KsetValue ("/CPU/Temperature", "41");
        x.device().KsetValue ("/CPU/DMDA/Used/1", "11");
        x.device().KsetValue ("/CPU/PMDA/Used/2", "22");
        EXPECT_EQ (c.result, x.run (c.code, c.values));
        // An empty list means that the requests are not compared, not that none are expected:
        // command 32 has to ask the device for its values.
        if (! c.sent.empty())
        {
            // Command 36 returns before the sampling rate goes out, so the test waits for that
            // request before it compares the list. For the other codes its absence is no failure.
            ASSERT_TRUE (KPembraProxyTest::KwaitForRequestWith (x.device(), "/Dev/SamplingRate") || c.code != 36);
            EXPECT_EQ (c.sent, x.sent());
        }
        if (c.code == 32)
        {
            const auto& usage = x.record().KgetResourceUsage();
            EXPECT_EQ (11u, usage[0]) << "DMDA 1 first";
            EXPECT_EQ (22u, usage[3]) << "PMDA 2";
            EXPECT_EQ (41u, usage[6]) << "temperature";
            EXPECT_TRUE (x.actions->Ktake().containsChar ('e'));
        }
    }

    // A refused clear-data command sends nothing more.
    PdspWorld x (pdspQuickContext());
    x.device().KsetRefusedTargets ({ "/Dev/ClearData" });
    EXPECT_FALSE (x.run (36, { 48000 }));
    EXPECT_EQ (PdspList ({ "Run /Dev/ClearData=1" }), x.sent());
    EXPECT_EQ (3, x.proxy->KgetProxyState());
}
