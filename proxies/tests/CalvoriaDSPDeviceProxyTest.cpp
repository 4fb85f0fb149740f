// A binary-protocol processor's proxy against a simulated processor on loopback: the online
// read that brings netlist, schematic and presets in step, the design load with its read-back
// check, the periodic read and the object ID that makes the proxy.

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KHashes.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KCalvoriaCurrentValueBlock.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxyManager.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/tests/KCalvoriaProcessorWorld.h"
#include "proxies/tests/KDSPHoldingProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "services/KCalvoriaService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace
{
    using CdpDevice = KTest::KCalvoriaDeviceSimulator;

    const CdpDevice::MAC cdpConsoleMAC { 0x02, 0x00, 0x00, 0x00, 0x00, 0x0A };
    const CdpDevice::MAC cdpDeviceMAC { 0x00, 0x11, 0x22, 0x33, 0x44, 0x77 };

    // Load commands of the simulated transfers, and the CPU commands a test looks for.
    constexpr int cdpNetlistLoad = 0x16;
    constexpr int cdpSchematicLoad = 0x1E;
    constexpr int cdpPresetLoad = 0x2E;
    constexpr int cdpConfigLoad = 0x53;
    // For netlist, schematic and preset the read code is one below the load code: 0x15 and 0x16,
    // 0x1D and 0x1E, 0x2D and 0x2E. The simulator's images are filed under the load code, while a
    // test that looks for reads searches the requests for the read code.
    constexpr int cdpNetlistReadData = 0x15;
    constexpr int cdpSchematicReadData = 0x1D;
    constexpr int cdpPresetReadData = 0x2D;
    constexpr int cdpNetlistLoadBegin = 0x14;
    constexpr int cdpRunRequest = 0x27;
    constexpr int cdpPresetMask = 0x10;
    constexpr int cdpName = 0x0B;
    constexpr int cdpInitialize = 0x50;
    constexpr int cdpNetlistInfoRead = 0x11;

    juce::uint64 cdpDeviceID()
    {
        // Taken from the simulated unit's own address, so that images built by a design without a
        // world carry the ID of the unit they are loaded to.
        return KUtility::KconvertMACBytesToInt64 (cdpDeviceMAC.data());
    }

    /** A compiled design: a netlist of three parameters, a schematic, presets 3 and 5 (their
        values as given) and, with a configuration, one 3rd-party entry. */
    struct CdpDesign
    {
        // Two designs with different first values differ in their presets but share netlist and
        // schematic: 11 gives presets 3 and 5 the values 14 and 16, 40 gives them 43 and 45. The
        // fill character changes the schematic in the same way.
        explicit CdpDesign (juce::uint32 firstValue = 11, bool withConfig = true, char schematicFill = 'S')
        {
            EXPECT_TRUE (netlist->KinitializeNetlistHeader (cdpDeviceID(), 1));
            for (juce::uint16 i = 0; i < 3; ++i)
            {
                netlist->KaddModuleNumber ((juce::uint16) (i + 1));
                netlist->KaddModType (2);
                netlist->KaddChannelNumber (i);
                netlist->KaddAuxNumber (0);
                netlist->KaddParameterNumber (1);
                netlist->KaddDefaultValue (0);
            }
            // Taken once all entries are in, so that it covers the whole table. The worlds and
            // tests below read it with KgetHash and compare it with what the proxy and the record
            // hold.
            netlist->KgenerateHash();

            schematic->KsetDeviceID (cdpDeviceID(), {}, 1000);
            auto* data = schematic->KallocateDataBuffer (700);
            std::fill (data, data + 700, (juce::uint8) schematicFill);
            schematic->KgenerateHash();

            preset->KsetDeviceID (cdpDeviceID());
            for (const juce::uint16 number : { (juce::uint16) 3, (juce::uint16) 5 })
            {
                EXPECT_TRUE (preset->KenablePreset (number, "Preset " + juce::String (number), false));
                EXPECT_TRUE (preset->KwriteNextPresetValue (number, firstValue + number));
            }
            preset->KgenerateAllHashes();

            config->KsetDeviceID (cdpDeviceID());
            // Without an entry the configuration object is still there and still passed on, since
            // the load refuses a null one.
            if (withConfig)
            {
                EXPECT_TRUE (config->KwriteCalvoriaNextConfigValue ("Gain", 0, 0, 1, 1, -100, 100, 1, 0, 0, 1));
            }
        }

        juce::Array<juce::var> arguments (const juce::String& name = "Rack A") const
        {
            // The command takes the schematic before the preset, while
            // kloadDeviceNetlistPresetSchematic takes the preset first. Each image's var holds a
            // counted reference, so the images live as long as the command keeps its values.
            return { juce::var (netlist.get()), juce::var (schematic.get()), juce::var (preset.get()), juce::var (config.get()),
                     juce::var (name) };
        }

        /** The bytes the simulated device would serve of each image, as if it held this design. */
        CdpDevice::Bytes netlistBytes() const
        {
            juce::uint32 size = 0;
            const auto* data = netlist->KgetFilledNetlistBuffer (size);
            return CdpDevice::Bytes (data, data + size);
        }

        CdpDevice::Bytes presetBytes (juce::uint16 number) const
        {
            juce::uint32 size = 0;
            const auto* data = preset->KgetFilledPresetBuffer (number, size);
            return CdpDevice::Bytes (data, data + size);
        }

        KDSPCalvoriaNetlist::Ptr netlist { new KDSPCalvoriaNetlist() };
        KDSPKelvanSchematic::Ptr schematic { new KDSPKelvanSchematic() };
        KDSPCalvoriaPreset::Ptr preset { new KDSPCalvoriaPreset() };
        KDSPCalvoria3rdPartyControlConfig::Ptr config { new KDSPCalvoria3rdPartyControlConfig() };
    };

    /** The simulated processor and its proxy, with a temporary application-data folder for
        the cache files and an enabled block of current values, so that every read that ends
        in one succeeds. */
    class CdpWorld : public KTest::KCalvoriaProcessorWorld
    {
    public:
        // The wait between online attempts is cut to 1 ms, which keeps the test that uses up all
        // attempts short.
        CdpWorld()
            : KCalvoriaProcessorWorld (cdpConsoleMAC, cdpDeviceMAC, [] (KNetworkSettings& s) { s.calvoriaOnlineReadRetryWaitMs = 1; })
        {
            // Byte 0 of the block is 0, which enables it, and all its values are 0.
            device.KsetImage (cdpPresetLoad, 70, CdpDevice::Bytes (KCalvoriaCurrentValueBlock::kBlockSize, 0));
        }

        /** The simulated device holds the design: its images, information and presets. */
        void holdDesign (const CdpDesign& design)
        {
            // Image and reported hash have to come from the same design: the reported hash decides
            // whether the image is read at all, and the tests compare the hash of what was read
            // with the design's.
            device.KsetImage (cdpNetlistLoad, 0, design.netlistBytes());
            const auto* s = design.schematic->KgetDataBuffer();
            device.KsetImage (cdpSchematicLoad, 0, CdpDevice::Bytes (s, s + design.schematic->KgetDataSize()));
            auto q = device.KgetQueries();
            q.netlist = { 4096, design.netlist->KgetHash().toStdString() };
            q.schematic = { design.schematic->KgetDataSize(), design.schematic->KgetHash().toStdString() };
            // Cleared first, so that presets 3 and 5 are the only ones filled in, whatever the
            // device answered before.
            for (auto& p : q.presets)
                p = {};
            for (const juce::uint16 number : { (juce::uint16) 3, (juce::uint16) 5 })
            {
                device.KsetImage (cdpPresetLoad, number, design.presetBytes (number));
                q.presets[number] = { 0, "Preset", design.preset->KgetHash (number).toStdString() };
            }
            device.KsetQueries (q);
            juce::uint32 size = 0;
            const auto* c = design.config->KgetConfigBuffer (size);
            device.KsetImage (cdpConfigLoad, 0, CdpDevice::Bytes (c, c + size));
        }

        /** The record and the proxy's images hold the design, as after a read or a load. */
        void knowDesign (const CdpDesign& design)
        {
            // The schematic is known through the record alone: its bytes are not copied into the
            // proxy, so a test that compares the proxy's schematic has to make it read first.
            record->KsetNetlistHash (design.netlist->KgetHash());
            record->KsetNetlistSize (4096);
            record->KsetSchematicHash (design.schematic->KgetHash());
            record->KsetSchematicSize (design.schematic->KgetDataSize());
            auto& copy = proxy->KgetNetlist();
            const auto bytes = design.netlistBytes();
            // The header comes before the bytes and the hash after them, since the loaded bytes
            // are what the hash has to describe.
            EXPECT_TRUE (copy.KinitializeNetlistHeader (cdpDeviceID(), 1));
            EXPECT_TRUE (copy.KloadFromMemoryBuffer (bytes.data(), (int) bytes.size()));
            copy.KgenerateHash();
            auto& mine = proxy->KgetPreset();
            for (const juce::uint16 number : { (juce::uint16) 3, (juce::uint16) 5 })
            {
                juce::uint32 room = 0;
                auto* buffer = mine.KgetEntirePresetBuffer (number, room);
                const auto bytes = design.presetBytes (number);
                std::copy (bytes.begin(), bytes.end(), buffer);
                // The bytes went straight into the image's buffer, past its own writing methods,
                // so the hash has to be made anew or the next check would find the preset changed.
                mine.KgenerateHash (number);
            }
        }

        /** The CPU commands of the requests from the index on. */
        std::vector<int> commandsSince (size_t from) const
        {
            // A caller passes the number of requests recorded before its step and gets what that
            // step sent; an index at the end gives an empty list.
            std::vector<int> commands;
            const auto requests = device.KgetRequests();
            for (size_t i = from; i < requests.size(); ++i)
                commands.push_back (CdpDevice::KcpuCommandOf (requests[i]));
            return commands;
        }

        static bool has (const std::vector<int>& commands, int command)
        {
            return std::find (commands.begin(), commands.end(), command) != commands.end();
        }

        /** The second word of every request of that CPU command. */
        std::vector<int> secondWordsOf (int command) const
        {
            // Keeps the order of sending and any repeats, so a comparison with { 3, 5, 70 } also
            // checks the sequence. The word is high byte first: 0x00 and 0x46 give 70.
            std::vector<int> words;
            for (const auto& frame : device.KgetRequests())
                if (CdpDevice::KcpuCommandOf (frame) == command && frame.size() > 22 && frame[23] == 0 && frame[24] == 0)
                    words.push_back ((frame[21] << 8) | frame[22]);
            return words;
        }

        KTest::KTemporaryAppData appData;
    };
}

//==============================================================================
// Online read

TEST (CalvoriaDSPOnlineRead, AnEmptyDeviceGivesStateThreeAndNothingIsRead)
{
    CdpWorld w;
    auto q = w.device.KgetQueries();
    q.netlist = { 0xFFFFFFFFu, "" };
    w.device.KsetQueries (q);

    EXPECT_FALSE (w.proxy->KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kOnlineCheckCommand, {}));
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: Empty Netlist and Schematic"));
    EXPECT_EQ (KDeviceProxy::kStateOffline, w.proxy->KgetProxyState());
    const auto commands = w.commandsSince (0);
    EXPECT_FALSE (CdpWorld::has (commands, cdpNetlistReadData));
    EXPECT_FALSE (CdpWorld::has (commands, cdpSchematicReadData));
    EXPECT_FALSE (CdpWorld::has (commands, 0x000F)) << "not even the presets' information";
}

TEST (CalvoriaDSPOnlineRead, EqualHashesReadNothingAndForceReadsBoth)
{
    struct Case { const char* what; bool force; bool read; };
    for (const auto& c : { Case { "same design", false, false }, Case { "forced", true, true } })
    {
        SCOPED_TRACE (c.what);
        CdpWorld w;
        const CdpDesign design;
        w.holdDesign (design);
        w.knowDesign (design);

        KTest::KActionRecorder actions (*w.proxy);
        // The second argument asks for the current values at the end: preset 70 is read here,
        // while the preset test below passes false and sees no read of it.
        ASSERT_TRUE (w.proxy->kcheckDSPDeviceOnlineAction (c.force, true, true));
        // The letter is the action number counted from a, so i is action 8.
        EXPECT_EQ (c.read, actions.Ktake().contains ("i")) << "the images changed only when read";
        const auto commands = w.commandsSince (0);
        EXPECT_EQ (c.read, CdpWorld::has (commands, cdpNetlistReadData));
        EXPECT_EQ (c.read, CdpWorld::has (commands, cdpSchematicReadData));
        EXPECT_TRUE (w.secondWordsOf (cdpPresetReadData) == std::vector<int> { 70 }) << "the presets are in step: only the current values";

        if (c.read)
        {
            // The images and the record now hold the device's design, and the cache files keep it.
            EXPECT_EQ (design.netlist->KgetHash(), w.proxy->KgetNetlist().KgetHash());
            EXPECT_EQ (design.schematic->KgetHash(), w.proxy->KgetSchematic().KgetHash());
            EXPECT_EQ (4096u, w.record->KgetNetlistSize());
            EXPECT_EQ (700u, w.record->KgetSchematicSize());
        }
    }
}

TEST (CalvoriaDSPOnlineRead, ASchematicSizeBeyondWhatTheTransferCarriesIsNotRead)
{
    CdpWorld w;
    const CdpDesign design;
    w.holdDesign (design);
    auto q = w.device.KgetQueries();
    // One below the 0xFFFFFFFF that the empty device reports, so this is taken as a real size and
    // has to be refused as too large before a transfer starts. The netlist's answers stay as the
    // design gave them, which leaves the schematic as the reason for the failure.
    q.schematic.size = 0xFFFFFFFEu;
    w.device.KsetQueries (q);

    EXPECT_FALSE (w.proxy->kcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading Schematic Data from Device!"));
    EXPECT_EQ (2, w.proxy->KgetProxyState());
    EXPECT_FALSE (CdpWorld::has (w.commandsSince (0), cdpSchematicReadData));
    // An unread schematic must leave no hash behind, or a later check could take it as known.
    EXPECT_TRUE (w.record->KgetSchematicHash().isEmpty());
}

TEST (CalvoriaDSPOnlineRead, PresetsFollowTheDevicesStatesAndHashes)
{
    CdpWorld w;
    const CdpDesign design;
    w.holdDesign (design);
    w.knowDesign (design);

    // Preset 3 is gone from the device, 5 changed there, 7 is held only by the console with
    // no hash on the device.
    const CdpDesign changed (40);
    auto q = w.device.KgetQueries();
    q.presets[3] = {};
    // Hash and image change together: preset 5 now holds 45 instead of 16, and the read must bring
    // in the bytes that this hash describes.
    q.presets[5].hash = changed.preset->KgetHash (5).toStdString();
    w.device.KsetImage (cdpPresetLoad, 5, changed.presetBytes (5));
    q.presets[7] = { 0, "", "" };
    w.device.KsetQueries (q);
    auto& mine = w.proxy->KgetPreset();
    ASSERT_TRUE (mine.KenablePreset (7, "Local", false));
    // Gives the console's preset 7 a hash while the device reports an empty one, so the two sides
    // differ and the console's copy goes.
    mine.KgenerateHash (7);

    ASSERT_TRUE (w.proxy->kcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_FALSE (mine.KhasPreset (3));
    EXPECT_FALSE (mine.KhasPreset (7));
    ASSERT_TRUE (mine.KhasPreset (5));
    EXPECT_EQ (changed.preset->KgetHash (5), mine.KgetHash (5));
    EXPECT_TRUE (w.secondWordsOf (cdpPresetReadData) == std::vector<int> { 5 }) << "only the changed preset is read";

    // The record keeps the device's hash of every preset both sides hold.
    EXPECT_EQ ((size_t) 1, w.record->KgetPresetHashes().size());
    EXPECT_EQ (changed.preset->KgetHash (5), w.record->KgetPresetHash (5));

    // A second read finds them equal and reads nothing.
    const auto before = w.device.KgetRequests().size();
    ASSERT_TRUE (w.proxy->kcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_FALSE (CdpWorld::has (w.commandsSince (before), cdpPresetReadData));
}

TEST (CalvoriaDSPOnlineRead, AnOnlineCheckDuringARunningOneDoesNotRead)
{
    CdpWorld w;
    // The test itself claims the check, as a running one would. The command then skips its read,
    // yet still answers true and sets the state to online, so the state here tells nothing about a
    // read.
    ASSERT_TRUE (w.proxy->kstartOnlineCheckProcess());
    EXPECT_TRUE (w.proxy->KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kOnlineCheckCommand, {}));
    w.proxy->kendOnlineCheckProcess();

    EXPECT_TRUE (w.log.Kcontains ("KDeviceProxy->kstartOnlineCheckProcess: --- Online checking already in progress! Skip this one."));
    EXPECT_TRUE (w.device.KgetRequests().empty());
    EXPECT_EQ (KDeviceProxy::kStateOnline, w.proxy->KgetProxyState());
}

TEST (CalvoriaDSPOnlineRead, GoingOnlineTriesThreeTimesThenGivesUp)
{
    CdpWorld w;
    // Each attempt fails at the netlist information and logs one line, so the line count is the
    // number of attempts.
    w.device.KsetCommandResult (cdpNetlistInfoRead, 1);

    EXPECT_FALSE (w.proxy->KperformRemoteCommand (KCalvoriaDeviceProxy::kOnlineCommand, {}));
    EXPECT_EQ (3, w.log.KcountLines ("KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading Netlist or Schematic info!"));
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaDSPDeviceProxy->KperformRemoteCommand: Online Full Read action failed after all retry."));
    EXPECT_EQ (2, w.proxy->KgetProxyState());
}

// Once the services have stopped their clients no attempt can reach the unit: going online
// gives up after the first, without waiting to retry.
TEST (CalvoriaDSPOnlineRead, GoingOnlineAfterTheServicesStoppedTriesOnce)
{
    CdpWorld w;
    w.service().KstopClients();

    EXPECT_FALSE (w.proxy->KperformRemoteCommand (KCalvoriaDeviceProxy::kOnlineCommand, {}));
    // The same final line as after three attempts follows, so this count of 1 is what shows that
    // the retries were dropped.
    EXPECT_EQ (1, w.log.KcountLines ("KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading Netlist or Schematic info!"));
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaDSPDeviceProxy->KperformRemoteCommand: Online Full Read action failed after all retry."));
}

TEST (CalvoriaDSPOnlineRead, GoingOnlineReadsTheDesignAndTheValues)
{
    CdpWorld w;
    const CdpDesign design;
    // The record starts without hashes, since knowDesign is not called, so the check finds
    // netlist, schematic and presets to read: 3, then 5, then the values in 70.
    w.holdDesign (design);

    EXPECT_TRUE (w.proxy->KperformRemoteCommand (KCalvoriaDeviceProxy::kOnlineCommand, {}));
    EXPECT_EQ (KDeviceProxy::kStateOnline, w.proxy->KgetProxyState());
    EXPECT_EQ (design.netlist->KgetHash(), w.record->KgetNetlistHash());
    EXPECT_EQ (4096u, w.record->KgetNetlistSize());
    EXPECT_EQ (design.preset->KgetHash (3), w.record->KgetPresetHash (3));
    EXPECT_TRUE (w.secondWordsOf (cdpPresetReadData) == (std::vector<int> { 3, 5, 70 }));
    EXPECT_EQ (3, w.proxy->KgetBoundDSPProxyCount()) << "every parameter of the netlist got its value";
}

// A unit heard again while the console still ends its last session on a processor thread
// (its DSP proxies taken offline) is read after that work: run beside it, the work would take
// the DSP proxies offline again after the read had brought them online.
TEST (CalvoriaDSPOnlineRead, AUnitHeardWhileItsOfflineWorkRunsIsReadAfterThatWork)
{
    CdpWorld w;
    // While this stands, the DSP proxies made under that name are holding ones, whose offline call
    // can be stopped halfway. It must be in place before the manager is asked for one.
    const KTest::KScopedConstructor holding ("KDSPKelvanProxy", [] (void*) { return std::make_unique<KTest::KDSPHoldingProxy>(); });
    const CdpDesign design;
    w.holdDesign (design);

    KDSPKelvanParameterID identifier;
    identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
    ASSERT_TRUE (identifier.KparseTargetPath ("/DSP/Gain___0/1/7/255/0/0"));
    identifier.KupdateParameterKey();
    // Made before the unit goes online, so that the online read has a DSP proxy of this device to
    // switch; the cast gives null if another class was made.
    auto* dsp = dynamic_cast<KTest::KDSPHoldingProxy*> (KDSPProxyManager::KgetInstance()->KgetDSPProxy (w.deviceID(), &identifier));
    ASSERT_NE (nullptr, dsp);

    w.proxy->KsetDeviceOnlineStatus (true);
    ASSERT_TRUE (w.proxy->KwaitForCommandsToEnd (20000));
    ASSERT_EQ (KDeviceProxy::kStateOnline, w.proxy->KgetProxyState()) << w.log.KgetText();
    // Empties the record of the first online change, so that the list checked at the end begins
    // with the held offline.
    dsp->takeFlags();

    dsp->holdTheNextOffline();
    w.proxy->KsetDeviceOnlineStatus (false);
    // Waits until the offline work is really inside the DSP proxy; the online status could
    // otherwise overtake work that has not begun.
    ASSERT_TRUE (dsp->waitUntilHolding());

    w.proxy->KsetDeviceOnlineStatus (true); // the restarted unit's heartbeat
    EXPECT_EQ (1, w.proxy->KgetCommandCount()) << "the read was handed to a processor beside the offline work";

    dsp->letGo();
    ASSERT_TRUE (w.proxy->KwaitForCommandsToEnd (20000));
    EXPECT_EQ (KDeviceProxy::kStateOnline, w.proxy->KgetProxyState()) << w.log.KgetText();
    // Offline first, then online. Run side by side, the online flag could come first and the late
    // offline would leave the proxy offline with the unit present.
    EXPECT_EQ (std::vector<bool> ({ false, true }), dsp->takeFlags());
    EXPECT_TRUE (dsp->KisOnline());

    w.proxy->KsetDeviceOnlineStatus (false);
    EXPECT_TRUE (w.proxy->KwaitForCommandsToEnd (20000));
    // The processor proxy lets its bound DSP proxies go before the manager deletes them.
    w.proxy.reset();
    KDSPProxyManager::KdeleteInstance();
}

TEST (CalvoriaDSPOnlineRead, TheCacheFilesFillTheImagesWhileTheRecordAgrees)
{
    struct Case { const char* what; bool sameRecord; };
    for (const auto& c : { Case { "record agrees", true }, Case { "record differs", false } })
    {
        SCOPED_TRACE (c.what);
        CdpWorld w;
        const CdpDesign design;
        w.holdDesign (design);
        ASSERT_TRUE (w.proxy->kcheckDSPDeviceOnlineAction (true, false, true));

        // A new proxy of the same device starts from the files the first one wrote.
        auto copy = w.KmakeRecord();
        // The record is made to differ in two ways: the netlist by another hash, the schematic by
        // size 1 beside an unchanged hash. Either difference is enough to clear the hash
        // concerned.
        copy->KsetNetlistHash (c.sameRecord ? w.record->KgetNetlistHash() : juce::String ("other"));
        copy->KsetSchematicHash (w.record->KgetSchematicHash());
        copy->KsetSchematicSize (c.sameRecord ? w.record->KgetSchematicSize() : 1);
        // Ownership of the record passes to the second proxy in the next line; this pointer stays
        // good while that proxy lives.
        auto* copied = copy.get();
        KCalvoriaDSPDeviceProxy second (std::move (copy));
        second.KsetDeviceDefinitionCache (nullptr);

        // Holds for both cases: the netlist image is filled from the file even when the record
        // disagrees, and it is the record's hash that is cleared.
        EXPECT_EQ (design.netlist->KgetHash(), second.KgetNetlist().KgetHash());
        EXPECT_EQ (c.sameRecord, copied->KgetNetlistHash().isNotEmpty());
        EXPECT_EQ (c.sameRecord, copied->KgetSchematicHash().isNotEmpty());
        EXPECT_EQ (! c.sameRecord, w.log.Kcontains ("KCalvoriaDSPDeviceProxy::KsetDeviceDefinitionCache: clearing device ID hash value"));
        EXPECT_EQ (! c.sameRecord,
                   w.log.Kcontains ("KCalvoriaDSPDeviceProxy::KsetDeviceDefinitionCache: clearing device ID schematic hash value"));
    }
}

TEST (CalvoriaDSPOnlineRead, APresetLoadTheDeviceReportsReadsTheValuesAgain)
{
    CdpWorld w;
    const CdpDesign design;
    KCalvoriaDeviceProxyManager manager;
    auto made = std::make_unique<KCalvoriaDSPDeviceProxy> (w.KmakeRecord(), w.network.KgetContext());
    const auto bytes = design.netlistBytes();
    // The processor needs its netlist filled, because its entries name the three parameters that
    // the values go to. No design is put on the device, which just serves the block of preset 70.
    ASSERT_TRUE (made->KgetNetlist().KinitializeNetlistHeader (w.deviceID(), 1));
    ASSERT_TRUE (made->KgetNetlist().KloadFromMemoryBuffer (bytes.data(), (int) bytes.size()));
    auto* processor = made.get();
    bool added = false;
    manager.kaddDeviceProxy (w.deviceID(), "Rack", std::move (made), added);
    ASSERT_TRUE (added);

    manager.KDevicePresetInfoChanged (w.deviceID());
    EXPECT_TRUE (w.secondWordsOf (cdpPresetReadData) == std::vector<int> { 70 });
    EXPECT_EQ (3, processor->KgetBoundDSPProxyCount());

    manager.KDevicePresetInfoChanged (w.deviceID() + 1);
    EXPECT_EQ ((size_t) 1, w.secondWordsOf (cdpPresetReadData).size()) << "another device's report reads nothing here";
}

// The services stop while an online check runs on a processor thread and waits for the
// unit's answer: the stop ends the request (not its long reply budget) and deletes the client
// only once the command has let go of it; the check fails as a failed read.
TEST (CalvoriaDSPOnlineRead, AStopOfTheServiceEndsAnOnlineCheckThatWaitsForItsReply)
{
    // The base world is used directly because the reply budget has to be set when the world is
    // made. Its 120 s lie well above the 60 s allowed below for the command to end, so a command
    // that ends in time was not ended by the budget.
    KTest::KCalvoriaProcessorWorld w (cdpConsoleMAC, cdpDeviceMAC, [] (KNetworkSettings& s) { s.replyBudgetMs = 120000; });

    // Only the stop can end the wait: the unit holds its answer back.
    KTest::KHeldAnswer answer;
    w.device.KsetRequestObserver ([&answer] (const CdpDevice::Bytes& frame)
    {
        // Just the netlist information request is held, the one the online check waits for; the
        // others pass through.
        if (CdpDevice::KcpuCommandOf (frame) == cdpNetlistInfoRead)
            answer.Khold (120000);
    });

    ASSERT_TRUE (w.proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KCalvoriaDSPDeviceProxy::kOnlineCheckCommand, {}));
    // The stop has to meet a request already under way, not a command still waiting to start.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return answer.KwasAsked(); }, 30000));

    w.service().KstopClients();
    EXPECT_FALSE (w.service().KhasClients());
    // Stored instead of asserted at once: a failing ASSERT would leave the test with the unit's
    // answer still held.
    const bool ended = w.proxy->KwaitForCommandsToEnd (60000);
    answer.Krelease();
    ASSERT_TRUE (ended) << "the stop left the request to its reply budget";

    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading Netlist or Schematic info!"));
    EXPECT_EQ (2, w.proxy->KgetProxyState());
    EXPECT_FALSE (w.log.Kcontains ("still holds"));
    // The observer refers to answer, which is declared after the world and so destroyed before it;
    // the observer has to be gone by then.
    w.device.KsetRequestObserver ({});
}

//==============================================================================
// Design load

TEST (CalvoriaDSPDesignLoad, ANewDesignIsLoadedReadBackAndRun)
{
    CdpWorld w;
    const CdpDesign design;
    KTest::KActionRecorder actions (*w.proxy);

    ASSERT_TRUE (w.proxy->KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kLoadDesignCommand, design.arguments()));
    const auto sent = actions.Ktake();
    EXPECT_TRUE (sent.contains ("i"));
    EXPECT_TRUE (sent.contains ("b")) << "the state became 1";

    // The device holds every image, the record and the proxy's images describe them.
    EXPECT_EQ (design.netlistBytes(), w.device.KgetImage (cdpNetlistLoad));
    EXPECT_EQ (design.presetBytes (3), w.device.KgetImage (cdpPresetLoad, 3));
    EXPECT_EQ (design.presetBytes (5), w.device.KgetImage (cdpPresetLoad, 5));
    juce::uint32 configSize = 0;
    const auto* config = design.config->KgetConfigBuffer (configSize);
    EXPECT_EQ (CdpDevice::Bytes (config, config + configSize), w.device.KgetImage (cdpConfigLoad));
    EXPECT_EQ (design.config->KgenerateHash(), w.proxy->KgetThirdPartyConfig().KgenerateHash());

    EXPECT_EQ (design.netlist->KgetHash(), w.record->KgetNetlistHash());
    EXPECT_EQ (4096u, w.record->KgetNetlistSize());
    EXPECT_EQ (design.schematic->KgetHash(), w.record->KgetSchematicHash());
    EXPECT_EQ (700u, w.record->KgetSchematicSize());
    EXPECT_EQ (KDeviceProxy::kStateOnline, w.proxy->KgetProxyState());
    EXPECT_FALSE (w.proxy->KisLoadingInProgress());
    EXPECT_EQ ("Rack A", juce::String (w.device.KgetQueries().name));

    // The mask names presets 3 and 5 only; then name, initialisation with flag 1, run.
    const auto mask = w.device.KgetQueries().presetMask;
    // One byte per preset number from 0 to 69, 0 for a preset the design has and 0xFF for the
    // others; preset 70, the current values, has no place in it.
    ASSERT_EQ ((size_t) 70, mask.size());
    for (size_t n = 0; n < mask.size(); ++n)
    {
        EXPECT_EQ (n == 3 || n == 5 ? 0 : 0xFF, mask[n]) << n;
    }

    const auto commands = w.commandsSince (0);
    // Gives the place of the first request with that code, or the length of the list if none was
    // sent, so an absent command counts as coming last.
    const auto at = [&commands] (int command) { return std::find (commands.begin(), commands.end(), command) - commands.begin(); };
    EXPECT_LT (at (cdpPresetMask), at (cdpName));
    EXPECT_LT (at (cdpName), at (cdpInitialize));
    EXPECT_LT (at (cdpInitialize), at (cdpRunRequest));
    for (const auto& frame : w.device.KgetRequests())
    {
        if (CdpDevice::KcpuCommandOf (frame) == cdpInitialize)
        {
            EXPECT_EQ (1, frame[25]) << "the initialisation carries flag 1";
        }
    }
}

TEST (CalvoriaDSPDesignLoad, AnEqualDesignSkipsToTheMaskUnlessForced)
{
    struct Case { const char* what; int command; bool designLoaded; };
    const Case cases[] = {
        { "same design", KCalvoriaDSPDeviceProxy::kLoadDesignCommand, false },
        { "forced", KCalvoriaDSPDeviceProxy::kLoadDesignWithFlagCommand, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CdpWorld w;
        const CdpDesign design (11, false);
        // Unit, record and proxy hold the design already, so the command code alone decides
        // whether it is loaded again. The preset hashes agree in both cases, and even the forced
        // load leaves the presets out.
        w.holdDesign (design);
        w.knowDesign (design);

        ASSERT_TRUE (w.proxy->KperformRemoteCommand (c.command, design.arguments()));
        const auto commands = w.commandsSince (0);
        EXPECT_EQ (c.designLoaded, CdpWorld::has (commands, cdpNetlistLoadBegin));
        EXPECT_EQ (c.designLoaded, CdpWorld::has (commands, cdpRunRequest));
        EXPECT_FALSE (CdpWorld::has (commands, cdpPresetLoad)) << "the presets are unchanged";
        EXPECT_TRUE (CdpWorld::has (commands, cdpPresetMask));
        EXPECT_TRUE (CdpWorld::has (commands, cdpName));
        EXPECT_TRUE (CdpWorld::has (commands, cdpInitialize));
        EXPECT_TRUE (w.secondWordsOf (cdpPresetReadData).back() == 70) << "the current values are read last";
        EXPECT_EQ (! c.designLoaded,
                   w.log.Kcontains ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: No need to load same netlist to device. Return."));
    }
}

TEST (CalvoriaDSPDesignLoad, TheStepsCountDesignPresetsAndConfiguration)
{
    // The name change fails after the read-back, so the step count of the load stays to be seen.
    CdpWorld w;
    const CdpDesign design;
    w.device.KsetCommandResult (cdpName, 1);

    EXPECT_FALSE (w.proxy->KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kLoadDesignCommand, design.arguments()));
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: error setting device name!"));
    // Comes to 11 for this design with its two presets and one configuration entry; a change to
    // the presets in CdpDesign needs this sum worked out again.
    EXPECT_EQ (2 * (1 + 2 + 2) + 1, w.proxy->KgetStepCount());
    EXPECT_FALSE (w.proxy->KisLoadingInProgress());
}

TEST (CalvoriaDSPDesignLoad, WhatTheDeviceServesBackMustBeWhatWasLoaded)
{
    struct Case { const char* what; int servedChange; const char* line; };
    // A changed schematic ends with the netlist's line too, so that line does not tell which of
    // the two differed. Of the presets, 3 is the one named, the lower of the two in the design.
    const Case cases[] = {
        { "netlist", cdpNetlistLoad, "KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Netlist verification error" },
        { "schematic", cdpSchematicLoad, "KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Netlist verification error" },
        { "preset", cdpPresetLoad, "KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Preset:3 verification error!" },
        { "configuration", cdpConfigLoad, "KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: 3rd party config verification error!" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CdpWorld w;
        const CdpDesign design;
        // The unit serves byte 200 of that image changed, which does not disturb the sending of
        // the design, so it is left to the read-back to notice. The offset lies within the 700
        // bytes of the schematic.
        w.device.KsetServedByteChange (c.servedChange, 200);

        EXPECT_FALSE (w.proxy->KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kLoadDesignCommand, design.arguments()));
        EXPECT_TRUE (w.log.Kcontains (c.line)) << c.line << "\n" << w.log.KgetText();
        EXPECT_FALSE (w.proxy->KisLoadingInProgress());
        EXPECT_TRUE (w.record->KgetNetlistHash().isEmpty()) << "the record is not told of an unverified design";
        EXPECT_FALSE (CdpWorld::has (w.commandsSince (0), cdpRunRequest));
    }
}

TEST (CalvoriaDSPDesignLoad, ACheckThatDoesNotEndIsNeverTakenAsTheReadBack)
{
    CdpWorld w;
    auto context = w.network.KgetContext();
    // The limit for waiting on a running check is cut to 30 ms, so the load gives up soon. A proxy
    // gets its context when it is made, which is why the test makes its own instead of using the
    // world's.
    context.settings.onlineCheckWaitLimitMs = 30;
    KCalvoriaDSPDeviceProxy proxy (w.KmakeRecord(), context);
    const CdpDesign design;

    // Claimed and held for the whole load: the read-back cannot start a check of its own, and the
    // load has to report a verification error instead of going on to the mask.
    ASSERT_TRUE (proxy.kstartOnlineCheckProcess());
    EXPECT_FALSE (proxy.KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kLoadDesignCommand, design.arguments()));
    proxy.kendOnlineCheckProcess();
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Netlist verification error"));
    EXPECT_FALSE (CdpWorld::has (w.commandsSince (0), cdpPresetMask));
}

TEST (CalvoriaDSPDesignLoad, MissingOrForeignImagesAreRefused)
{
    CdpWorld w;
    const CdpDesign design;
    auto arguments = design.arguments();
    // Place 1 is the schematic's: the preset put there is a live object of the wrong class, so a
    // check for null alone would let it through.
    arguments.set (1, juce::var (design.preset.get()));
    EXPECT_FALSE (w.proxy->KperformRemoteCommand (KCalvoriaDSPDeviceProxy::kLoadDesignCommand, arguments));
    EXPECT_FALSE (w.proxy->kloadDeviceNetlistPresetSchematic (nullptr, design.preset.get(), design.schematic.get(), design.config.get(),
                                                              "x", false));
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: Null netlist, preset, schematic or config passed in!"));
    // Both refusals come before the first request, so a design with a missing part leaves the
    // unit's present one untouched.
    EXPECT_TRUE (w.device.KgetRequests().empty());
}

//==============================================================================
// Periodic read and the factory

namespace
{
    /** Records the commands it would queue instead of starting processors. */
    class CdpQueueingProxy : public KCalvoriaDSPDeviceProxy
    {
    public:
        explicit CdpQueueingProxy (const KNetworkContext& context)
            : KCalvoriaDSPDeviceProxy (std::make_unique<KCalvoriaDeviceID>(), context)
        {
        }

        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            // Answers true as if a processor had taken the command, so the caller sees a
            // successful queueing while nothing runs on another thread. Other modes still go to
            // the real proxy.
            if (mode == kQueuedMode)
            {
                queued.push_back (code);
                return true;
            }
            return KCalvoriaDSPDeviceProxy::KprocessRemoteCommand (mode, code, values);
        }

        std::vector<int> queued;
    };
}

TEST (CalvoriaDSPPeriodicRead, TheTickQueuesAReadEveryPeriodPlusTwoTicksWhileTheDeviceIsCounted)
{
    struct Case { const char* what; int period; bool online; std::vector<int> readTicks; };
    // A period of 5 gives the first read at tick 5 + 2 = 7 and the next one 7 ticks later, at 14.
    const Case cases[] = {
        { "every 5 s: ticks 7 and 14", 5, true, { 7, 14 } },
        { "off", 0, true, {} },
        { "offline: nothing", 5, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.readTicks, KTest::KperiodicReadTicks (c.period, c.online, KCalvoriaDSPDeviceProxy::kReadCurrentValueCommand,
                                                           [] (const KNetworkContext& context) {
                                                               auto proxy = std::make_unique<CdpQueueingProxy> (context);
                                                               // The expected ticks count from a counter at 0; a
                                                               // random start, as in the next test, would shift
                                                               // them.
                                                               EXPECT_EQ (0, proxy->KgetPeriodicReadCounter());
                                                               return proxy;
                                                           }));
    }
}

TEST (CalvoriaDSPPeriodicRead, TheCounterStartsAtARandomPlaceWithinThePeriod)
{
    KTest::KScopedProcessStateReset reset;
    // Set before the proxies are made, because the counter gets its start in the constructor, here
    // from the process-wide settings as no context is passed.
    KUtility::KgetSystemSettings().dspPeriodicRead = 5;
    // Twenty proxies, since a single random start could fall into the range by chance. With a
    // period of 5 the allowed starts are -4 to 0.
    for (int i = 0; i < 20; ++i)
    {
        KCalvoriaDSPDeviceProxy proxy (std::make_unique<KCalvoriaDeviceID>());
        EXPECT_LE (proxy.KgetPeriodicReadCounter(), 0);
        EXPECT_GT (proxy.KgetPeriodicReadCounter(), -5);
    }
}
