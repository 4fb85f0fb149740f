/*
 * Drives the proxy through online checks, project loads, setters and firmware loads, then compares
 * what the unit was sent with the record, the proxy state and the log. A test first fills the
 * record and the simulated unit, since the proxy's choices follow from both. Table-driven tests
 * build a new world or proxy for each row, so no flag or hash leaks between rows; the setter test
 * instead keeps one world, because its final record check needs the sum of all rows. The small
 * helpers in the unnamed namespaces make netlists and projects from a seed, so equal seeds mean
 * the same design and different seeds a different one.
 */
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "discovery/KPembraFirmware.h"
#include "discovery/KPembraRecoveryFirmware.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "proxies/tests/KPembraFirmwarePackages.h"
#include "proxies/tests/KPembraProxyTestWorld.h"
#include "proxies/tests/KPembraTestModel.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// The wall-panel I/O units' proxy against a simulated unit: the model's flags and settings
// reads, the online check with its default-design mark, the netlist-only project load, the
// firmware package by versions and the marked recovery image.

namespace
{
    using JovWorld = KPembraProxyTest::KWorld<KPembraJovIODeviceProxy>;
    using JovList = std::vector<std::string>;

    // The netlist, schematic, preset and control table are all stamped with this one ID, so a
    // project made here is consistently for a single device.
    constexpr juce::uint64 jovDeviceID = 0x001122334455ull;

    // Retry and poll waits shrink to 1 ms and the check's wait limit to 2000 ms, so rows that are
    // meant to fail do not hold up the run.
    KNetworkContext jovQuickContext()
    {
        KNetworkContext context;
        context.settings.pembraOnlineReadRetryWaitMs = 1;
        context.settings.pembraUploadGatePollMs = 1;
        context.settings.onlineCheckWaitLimitMs = 2000;
        return context;
    }

    /** A world whose record names the model, its definition cache set without a definition. */
    std::unique_ptr<JovWorld> jovWorldOf (const juce::String& model)
    {
        // The model name goes into the record before the definition cache is set; tests that build
        // their own world keep the same order.
        auto world = std::make_unique<JovWorld> (jovQuickContext());
        world->record().KsetModelName (model);
        // With a null definition the default design has an empty netlist hash, which the tests of
        // foreign netlists rely on.
        world->proxy->KsetDeviceDefinitionCache (nullptr);
        return world;
    }

    /** A netlist of the device that differs by the seed. */
    KDSPPembraNetlist::Ptr jovNetlist (int seed)
    {
        // The seed goes into both the binary word and the preset value: seed 5 writes 0x3405 and
        // the value 5. The hash is generated last, when the contents are complete, so two seeds
        // can be told apart by hash as well as by bytes.
        KDSPPembraNetlist::Ptr netlist (new KDSPPembraNetlist());
        netlist->KinitializeNetlistHeader (jovDeviceID, 1);
        netlist->KwriteBinaryDataArray (0, (juce::uint16) (0x3400 + seed));
        netlist->KaddNextPresetValueToBuffer ("/DSP/Gain___0/1/7/255/0/0", seed);
        netlist->KgenerateHash();
        return netlist;
    }

    // The call fills size through its reference, so it must run before the string is built. The
    // explicit length keeps zero bytes inside the buffer, which a plain C string conversion would
    // cut off.
    std::string jovBytesOf (const KDSPKelvanNetlist& netlist)
    {
        juce::uint32 size = 0;
        const auto* data = netlist.KgetFilledNetlistBuffer (size);
        return std::string (reinterpret_cast<const char*> (data), size);
    }

    /** The unit runs the netlist, with a schematic hash and size and a project ID. */
    void jovInstall (KTest::KPembraDeviceSimulator& device, const KDSPKelvanNetlist& netlist)
    {
        // Image, hash and size all come from the same netlist, so what the unit reports agrees
        // with what it serves. The schematic gets a fixed hash and size but no image.
        device.KsetImage ("/Dev/Netlist", jovBytesOf (netlist));
        device.KsetValue ("/Dev/ProjectID", "UNIT-ID");
        device.KsetValue ("/Dev/Netlist/Hash", netlist.KgetHash().toStdString());
        device.KsetValue ("/Dev/Netlist/Size", std::to_string (jovBytesOf (netlist).size()));
        device.KsetValue ("/Dev/Schematic/Hash", "0123456789abcdef0123456789abcdef");
        device.KsetValue ("/Dev/Schematic/Size", "640");
    }

    // The text may stand anywhere in the command, not just at its start, which lets a test ask for
    // a bare path such as "/CPU/" whatever verb comes before it.
    bool jovAsked (const JovList& sent, const std::string& prefix)
    {
        return std::any_of (sent.begin(), sent.end(), [&prefix] (const std::string& s) { return s.find (prefix) != std::string::npos; });
    }

    // Compares whole commands, unlike jovAsked, so a longer path that merely begins with the same
    // text is not counted.
    size_t jovCount (const JovList& sent, const std::string& text)
    {
        return (size_t) std::count (sent.begin(), sent.end(), text);
    }
}

//==============================================================================
TEST (PembraJovIODeviceProxy, ModelsSetTheirFlagsByTheExactName)
{
    // The lower-case row shows that the match is case-sensitive: "jov-io-bt" gets no Bluetooth
    // flag and is logged as unexpected, just like the unrelated "PX-8".
    struct Case { const char* model; bool bluetooth, usb, amplifier, unexpected; };
    const Case cases[] = {
        { "JOV-IO-XLR", false, false, false, false },
        { "JOV-IO-USB", false, true, false, false },
        { "JOV-IO-BT", true, false, false, false },
        { "RELVA-AMP", false, false, true, false },
        { "jov-io-bt", false, false, false, true },
        { "PX-8", false, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        auto x = jovWorldOf (c.model);
        EXPECT_EQ (c.bluetooth, x->proxy->KhasBluetooth());
        EXPECT_EQ (c.usb, x->proxy->KhasUSB());
        EXPECT_EQ (c.amplifier, x->proxy->KisAmplifier());
        // Comparing against the flag checks both directions: the line must be there for an unknown
        // name and must be absent for a known one.
        EXPECT_EQ (c.unexpected,
                   x->log.Kcontains ("KPembraJovIODeviceProxy->KPembraJovIODeviceProxy: Unexpected model name : " + juce::String (c.model)));
        EXPECT_TRUE (x->proxy->KgetDefaultDesign().KgetNetlistHash().isEmpty());
    }
}

TEST (PembraJovIODeviceProxy, OnlineCheckReadsTheModelsSettingsAndMarksAForeignNetlist)
{
    // A null settingsTarget means the check must read nothing below "/CPU/", which holds for the
    // XLR model and for a name that is not recognised.
    struct Case { const char* model; const char* settingsTarget; };
    const Case cases[] = {
        { "JOV-IO-XLR", nullptr },
        { "JOV-IO-USB", "/CPU/USB/Enable" },
        { "JOV-IO-BT", "/CPU/BT/Enable" },
        { "RELVA-AMP", "/CPU/RELVA-AMP/MicName" },
        { "jov-io-bt", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        auto x = jovWorldOf (c.model);
        const auto netlist = jovNetlist (1);
        jovInstall (x->device(), *netlist);
        // The unit holds Bluetooth and USB values whatever the model is, so the difference between
        // rows comes from what the proxy chooses to ask for and not from what the unit could
        // answer.
        x->device().KsetValue ("/CPU/BT/Enable", "1");
        x->device().KsetValue ("/CPU/BT/BroadcastName", "Lobby");
        x->device().KsetValue ("/CPU/USB/Enable", "1");
        x->device().KsetValue ("/CPU/USB/Name", "Desk");
        x->device().KsetValue ("/CPU/USB/ID", "7");

        // Two checks are run so that reads repeated at every check (the settings, counted twice
        // below) can be told from a read that happens once (the netlist image).
        for (int check = 0; check < 2; ++check)
            EXPECT_TRUE (x->proxy->kcheckDSPDeviceOnlineAction (false, true, true));

        const auto sent = x->sent (false);
        EXPECT_EQ (c.settingsTarget != nullptr, jovAsked (sent, "/CPU/"));
        if (c.settingsTarget != nullptr)
        {
            // Exactly two matches over two checks means one read of the target per check; a cached
            // value would give one, a retry more than two.
            EXPECT_EQ (2u, (size_t) std::count_if (sent.begin(), sent.end(), [&c] (const std::string& s) {
                           return s.find (c.settingsTarget) != std::string::npos;
                       })) << "at every check";
        }
        if (std::string (c.model) == "JOV-IO-BT")
        {
            EXPECT_EQ ("Lobby", x->record().KgetBluetoothInfo().broadcastName);
        }
        if (std::string (c.model) == "JOV-IO-USB")
        {
            EXPECT_EQ (7u, x->record().KgetUSBInfo().id);
        }

        // Without a default design of the model every netlist the unit runs is foreign.
        EXPECT_NE (0u, x->record().KgetStatusFlags() & KPembraJovIODeviceProxy::kNotDefaultDesignFlag);
        // Counts the letter f by the length lost when it is removed: "afbf" has 4 characters, 2
        // without f, so the count is 2. At least two are expected over the two checks.
        const auto actions = x->actions->Ktake();
        EXPECT_GE (actions.length() - actions.removeCharacters ("f").length(), 2) << actions;
        // The record must end up with the unit's hash, as this is what spares the second check
        // another download.
        EXPECT_EQ (netlist->KgetHash(), x->record().KgetNetlistHash());
        // The netlist is fetched once: the second check finds the record's hash the unit's.
        EXPECT_EQ (1u, jovCount (sent, "Download /Dev/Netlist"));
        EXPECT_FALSE (jovAsked (sent, "Download /Dev/Schematic")) << "no schematic, preset or clock read";
        EXPECT_FALSE (jovAsked (sent, "PresetInfo"));
        EXPECT_FALSE (jovAsked (sent, "Clock"));
    }
}

TEST (PembraJovIODeviceProxy, AnUnreadableConfigurationFailsTheCheckWithStateTwo)
{
    // The two rows reach the same failure in different ways: a size of "-1", which is all bits set
    // in an unsigned value, and a believable size of 100 where the project ID itself is refused.
    struct Case { const char* what; const char* netlistSize; bool refused; };
    const Case cases[] = {
        { "size with all bits set", "-1", false },
        { "configuration refused", "100", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto x = jovWorldOf ("JOV-IO-XLR");
        // The ID and both hashes are filled in, unlike the blanks of the empty-unit test, so the
        // failure here comes from reading the configuration and not from a unit without a design.
        x->device().KsetValue ("/Dev/ProjectID", "P");
        x->device().KsetValue ("/Dev/Netlist/Hash", "0123456789abcdef0123456789abcdef");
        x->device().KsetValue ("/Dev/Netlist/Size", c.netlistSize);
        x->device().KsetValue ("/Dev/Schematic/Hash", "0123456789abcdef0123456789abcdef");
        x->device().KsetValue ("/Dev/Schematic/Size", "10");
        if (c.refused)
            x->device().KsetRefusedTargets ({ "/Dev/ProjectID" });

        EXPECT_FALSE (x->proxy->kcheckDSPDeviceOnlineAction (false, true, true));
        // State 2 stands apart from state 3, which the check leaves for a unit that stays empty.
        // Keep the two distinct, because an empty unit is given the default netlist and an
        // unreadable one must not be.
        EXPECT_EQ (2, x->proxy->KgetProxyState());
        EXPECT_TRUE (x->actions->Ktake().contains ("i"));
        EXPECT_TRUE (x->log.Kcontains ("KPembraJovIODeviceProxy->kcheckDSPDeviceOnlineAction: error reading device config!"));
        EXPECT_FALSE (jovAsked (x->sent (false), "Upload")) << "nothing loaded into a unit that cannot be read";
        // The check ended: the next one runs.
        EXPECT_FALSE (x->proxy->kcheckDSPDeviceOnlineAction (false, true, true));
        // Had the failed check left its running mark set, the second call would have been turned
        // away with this line instead of doing its own read.
        EXPECT_FALSE (x->log.Kcontains ("Online checking already in progress"));
    }
}

//==============================================================================
namespace
{
    /** A project for the unit: its netlist, a schematic with its own project ID, and the
        preset and table the load takes but never sends. */
    struct JovProject
    {
        // Made from the seed in the constructor's initialiser list; the other three objects start
        // empty and are filled in the constructor body.
        KDSPPembraNetlist::Ptr netlist;
        KDSPKelvanSchematic::Ptr schematic { new KDSPKelvanSchematic() };
        KDSPPembraPreset::Ptr preset { new KDSPPembraPreset() };
        KDSPPembra3rdPartyControlConfig::Ptr config { new KDSPPembra3rdPartyControlConfig() };

        explicit JovProject (int seed) : netlist (jovNetlist (seed))
        {
            // The project ID carries the seed, for example "PRJ-5", so it cannot be mistaken for
            // the "UNIT-ID" that jovInstall leaves in the unit.
            schematic->KsetDeviceID (jovDeviceID, "PRJ-" + juce::String (seed), 1000);
            // The 48 bytes are i * seed cut to 8 bits. With seed 6 the last one is 47 * 6 = 282,
            // stored as 26. The hash is generated after the fill because the load is later checked
            // against it.
            auto* bytes = schematic->KallocateDataBuffer (48);
            for (int i = 0; i < 48; ++i)
                bytes[i] = (juce::uint8) (i * seed);
            schematic->KgenerateHash();
            preset->KinitializePreset (jovDeviceID);
            preset->KenablePreset (3, "Scene", false);
            config->KsetDeviceID (jovDeviceID);
        }

        // The command takes its arguments by position, so the order must stay: netlist, schematic,
        // preset, control table, a flag, the unit's name and the project text. The name is what
        // later shows up as "/Dev/Name=Wall Left".
        juce::Array<juce::var> values() const
        {
            return { juce::var (netlist.get()), juce::var (schematic.get()), juce::var (preset.get()), juce::var (config.get()),
                     true, juce::String ("Wall Left"), juce::String ("project text") };
        }
    };
}

TEST (PembraJovIODeviceProxy, AProjectLoadSendsTheNetlistOnlyAndSkipsOneTheUnitRuns)
{
    // unitRunsIt decides what is installed beforehand and netlistSent what the load must do. The
    // skip needs both an equal netlist and the plain load command; the forced command sends the
    // netlist even when it is equal.
    struct Case { const char* what; int code; bool unitRunsIt; bool netlistSent; };
    const Case cases[] = {
        { "another netlist", KPembraDSPDeviceProxy::kLoadImagesCommand, false, true },
        { "the same netlist", KPembraDSPDeviceProxy::kLoadImagesCommand, true, false },
        { "the same netlist, forced", KPembraDSPDeviceProxy::kForceLoadImagesCommand, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto x = jovWorldOf ("JOV-IO-XLR");
        JovProject project (5);
        // Seed 9 against the project's seed 5 gives a different hash. The temporary netlist lives
        // until the end of this statement, which is long enough for jovInstall to copy its bytes.
        jovInstall (x->device(), c.unitRunsIt ? *project.netlist : *jovNetlist (9));

        // A skipped load still counts as success, so the result alone cannot show whether anything
        // was sent; the command list below does.
        EXPECT_TRUE (x->run (c.code, project.values()));

        const auto sent = x->sent();
        EXPECT_EQ (c.netlistSent, jovAsked (sent, "Upload /Dev/Netlist"));
        // Upload and run belong together: a netlist that was not sent must not be started again
        // either.
        EXPECT_EQ (c.netlistSent, jovAsked (sent, "Run /Dev/NetlistRun"));
        EXPECT_FALSE (jovAsked (sent, "Upload /Dev/Schematic")) << "the schematic travels as hash and size only";
        EXPECT_FALSE (jovAsked (sent, "/Dev/Preset")) << "no presets";
        EXPECT_FALSE (jovAsked (sent, "UploadFile")) << "no project files";
        // The name is expected in all three rows, so the skip covers the netlist and not the
        // renaming of the unit.
        EXPECT_TRUE (jovAsked (sent, "SetStr /Dev/Name=Wall Left"));
        EXPECT_EQ (! c.netlistSent,
                   x->log.Kcontains ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: No need to load same netlist to device. Return."));
        // State 1 and a cleared loading mark are required after a skip as well as after a full
        // load; a mark left set would make the unit look busy.
        EXPECT_EQ (1, x->proxy->KgetProxyState());
        EXPECT_FALSE (x->proxy->KisLoadingInProgress());
        if (c.netlistSent)
        {
            // The schematic keeps its own project ID, whatever the unit had.
            EXPECT_EQ ("PRJ-5", x->device().KgetValue ("/Dev/ProjectID"));
            // The schematic body is never uploaded, so its hash in the unit is what ties the
            // running netlist to its project.
            EXPECT_EQ (project.schematic->KgetHash().toStdString(), x->device().KgetValue ("/Dev/Schematic/Hash"));
            EXPECT_EQ (project.netlist->KgetHash(), x->record().KgetNetlistHash());
            // Compares the whole image and not just the hash, so a truncated or shifted upload
            // would show.
            EXPECT_EQ (jovBytesOf (*project.netlist), x->device().KgetImage ("/Dev/Netlist"));
        }
        EXPECT_EQ (0u, x->record().KgetStatusFlags() & KPembraDSPDeviceProxy::kLoadFailedFlag);
    }
}

TEST (PembraJovIODeviceProxy, ANetlistThatReadsBackDifferentlyFailsTheLoad)
{
    auto x = jovWorldOf ("JOV-IO-XLR");
    JovProject project (6);
    // The unit starts with seed 2 while the project uses seed 6, so the load is not skipped and
    // really gets as far as verification.
    jovInstall (x->device(), *jovNetlist (2));
    // The byte at offset 40 is changed in what the unit serves, so the upload itself succeeds and
    // the fault appears when the netlist is read back.
    x->device().KflipServedImageByte ("/Dev/Netlist", 40);

    EXPECT_FALSE (x->run (KPembraDSPDeviceProxy::kLoadImagesCommand, project.values()));
    EXPECT_TRUE (x->log.Kcontains ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: Netlist verification error"));
    // Verification comes before the run command. In the other order the unit would already be
    // running a netlist that failed its check.
    EXPECT_FALSE (jovAsked (x->sent(), "Run /Dev/NetlistRun"));
    // A failed load must also release the loading mark, and the failure stays visible through the
    // status flag checked next.
    EXPECT_FALSE (x->proxy->KisLoadingInProgress());
    EXPECT_NE (0u, x->record().KgetStatusFlags() & KPembraDSPDeviceProxy::kLoadFailedFlag);
}

//==============================================================================
TEST (PembraJovIODeviceProxy, SettersSendOneCommandEachAndOnlyTheAmplifierOnesStoreTheirValue)
{
    auto x = jovWorldOf ("RELVA-AMP");
    auto& proxy = *x->proxy;

    // The setters are held as callables that capture the proxy by reference, so they run in the
    // loop below and not while the table is built. All of them act on the one world, and the
    // amplifier values add up in its record.
    struct Case { const char* what; std::function<bool()> set; const char* frame; };
    const Case cases[] = {
        { "USB off", [&] { return proxy.KsetUSBEnable (false); }, "Set /CPU/USB/Enable=0" },
        { "USB on", [&] { return proxy.KsetUSBEnable (true); }, "Set /CPU/USB/Enable=1" },
        { "USB ID", [&] { return proxy.KsetUSBID (12); }, "Set /CPU/USB/ID=12" },
        { "USB name", [&] { return proxy.KsetUSBName ("Desk"); }, "SetStr /CPU/USB/Name=Desk" },
        { "USB apply", [&] { return proxy.KapplyUSBConfig(); }, "Set /CPU/USB/ConfigApply=1" },
        { "BT apply", [&] { return proxy.KapplyBluetoothConfig(); }, "Set /CPU/BT/ConfigApply=1" },
        { "BT disconnect", [&] { return proxy.KdisconnectBluetooth(); }, "Set /CPU/BT/Disconnect=1" },
        { "BT clear pairing", [&] { return proxy.KclearBluetoothPairing(); }, "Set /CPU/BT/ClearPairing=1" },
        { "BT PIN code", [&] { return proxy.KsetBluetoothPinCode ("4321"); }, "SetStr /CPU/BT/PinCode=4321" },
        { "BT PIN", [&] { return proxy.KsetBluetoothPIN (true); }, "Set /CPU/BT/PIN=1" },
        { "BT profile", [&] { return proxy.KsetBluetoothProfile (3); }, "Set /CPU/BT/SupportedProfile=3" },
        { "BT LED", [&] { return proxy.KsetBluetoothLED (false); }, "Set /CPU/BT/LED=0" },
        { "BT mode", [&] { return proxy.KsetBluetoothConnectionMode (2); }, "Set /CPU/BT/ConnectionMode=2" },
        { "BT pairing", [&] { return proxy.KsetBluetoothPairing (true); }, "Set /CPU/BT/Pairing=1" },
        { "BT name", [&] { return proxy.KsetBluetoothBroadcastName ("Hall"); }, "SetStr /CPU/BT/BroadcastName=Hall" },
        { "BT enable", [&] { return proxy.KsetBluetoothEnable (true); }, "Set /CPU/BT/Enable=1" },
        { "start test", [&] { return proxy.KsetAmpStartTest (1); }, "Set /CPU/RELVA-AMP/StartTest=1" },
        { "test volume", [&] { return proxy.KsetAmpTestVolume (-20); }, "Set /CPU/RELVA-AMP/TestVol=-20" },
        { "test tone", [&] { return proxy.KsetAmpTestTone (2); }, "Set /CPU/RELVA-AMP/TestTone=2" },
        { "channel 4 test", [&] { return proxy.KsetAmpChannel4Test (4); }, "Set /CPU/RELVA-AMP/Ch4Test=4" },
        { "channel 3 test", [&] { return proxy.KsetAmpChannel3Test (3); }, "Set /CPU/RELVA-AMP/Ch3Test=3" },
        { "channel 2 test", [&] { return proxy.KsetAmpChannel2Test (2); }, "Set /CPU/RELVA-AMP/Ch2Test=2" },
        { "channel 1 test", [&] { return proxy.KsetAmpChannel1Test (1); }, "Set /CPU/RELVA-AMP/Ch1Test=1" },
        { "channel 4 name", [&] { return proxy.KsetAmpChannel4Name ("D"); }, "SetStr /CPU/RELVA-AMP/Ch4Name=D" },
        { "channel 3 name", [&] { return proxy.KsetAmpChannel3Name ("C"); }, "SetStr /CPU/RELVA-AMP/Ch3Name=C" },
        { "channel 2 name", [&] { return proxy.KsetAmpChannel2Name ("B"); }, "SetStr /CPU/RELVA-AMP/Ch2Name=B" },
        { "channel 1 name", [&] { return proxy.KsetAmpChannel1Name ("A"); }, "SetStr /CPU/RELVA-AMP/Ch1Name=A" },
        { "microphone name", [&] { return proxy.KsetAmpMicName ("Mic"); }, "SetStr /CPU/RELVA-AMP/MicName=Mic" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The command list keeps growing over the rows, so the size before the call is needed to
        // show that exactly one command was added.
        const auto before = x->sent().size();
        EXPECT_TRUE (c.set());
        const auto sent = x->sent();
        // This has to be an assertion that stops the test: the next line takes the last element,
        // which would be wrong or missing if nothing had been sent.
        ASSERT_EQ (before + 1, sent.size());
        EXPECT_EQ (c.frame, sent.back());
    }

    const auto& amp = x->record().KgetAmplifierInfo();
    // Slot 0 is the microphone and slots 1 to 4 are channels 1 to 4, although the table sets them
    // in reverse order.
    const std::array<juce::String, 5> names { "Mic", "A", "B", "C", "D" };
    EXPECT_EQ (names, amp.names);
    // The first five slots stay 0 because no setter in the table fills them. Channel tests 3 and 4
    // land in slots 7 and 8, and the volume -20 sits in slot 10 as an unsigned value, 4294967276,
    // so a reader has to cast it back to get the sign.
    const std::array<juce::uint32, 12> values { 0, 0, 0, 0, 0, 1, 2, 3, 4, 2, (juce::uint32) -20, 1 };
    EXPECT_EQ (values, amp.values);
    EXPECT_TRUE (x->record().KgetUSBInfo().name.isEmpty()) << "USB and Bluetooth wait for the next read";
    EXPECT_TRUE (x->record().KgetBluetoothInfo().broadcastName.isEmpty());

    // A refused send keeps the amplifier value in the record.
    x->device().KsetCommandAnswer (KTest::KPembraDeviceSimulator::CommandAnswer::error);
    // The setter returns false and yet the record changes, so a caller cannot take false to mean
    // that the old name is still in the record.
    EXPECT_FALSE (proxy.KsetAmpChannel2Name ("Kept"));
    EXPECT_EQ ("Kept", x->record().KgetAmplifierInfo().names[2]);

    // The read-outs give the record's blocks.
    std::array<juce::String, 5> readNames;
    std::array<juce::uint32, 12> readValues {};
    // Both arrays are filled from the record without a new read: slot 2 holds the refused "Kept"
    // and slot 8 the 4 stored by the channel 4 test.
    proxy.KgetAmpInfo (readNames, readValues);
    EXPECT_EQ ("Kept", readNames[2]);
    EXPECT_EQ (4u, readValues[8]);
}

TEST (PembraJovIODeviceProxy, WithoutAPembraRecordTheSettersSendNothing)
{
    // Declared first so that the process-wide state is reset before the recorder and the proxy are
    // created, and is cleaned up after they are gone.
    KTest::KScopedProcessStateReset reset;
    KTest::KPembraCommandRecorder recorder;
    // A plain KDeviceID is not a Pembra record, so the proxy has nowhere to store values and the
    // calls below must fail without sending.
    KPembraJovIODeviceProxy proxy (std::make_unique<KDeviceID>());

    EXPECT_FALSE (proxy.KsetAmpMicName ("Mic"));
    EXPECT_FALSE (proxy.KsetAmpTestVolume (3));
    EXPECT_FALSE (proxy.KsetUSBEnable (true));
    // The chain stops at the first true, so a false result proves that all three reads were called
    // and that all three failed.
    EXPECT_FALSE (proxy.kreadBluetoothInfo() || proxy.kreadUSBInfo() || proxy.kreadAmpInfo());
    EXPECT_TRUE (KPembraProxyTest::KsentOf (recorder.Kdevice()).empty());

    // The starting values differ from false, empty and 0 on purpose: a read-out that cleared its
    // outputs instead of leaving them alone would be noticed.
    bool enabled = true;
    juce::String name = "untouched";
    juce::uint32 id = 9;
    proxy.KgetUSBInfo (enabled, name, id);
    EXPECT_TRUE (enabled);
    EXPECT_EQ ("untouched", name);
    EXPECT_EQ (9u, id);
}

//==============================================================================
TEST (PembraJovIODeviceProxy, AnEmptyUnitGetsTheDefaultNetlistAndTheCheckGoesOn)
{
    // On success the same check goes on and ends in state 0. When the unit refuses the netlist,
    // the check fails with state 3.
    struct Case { const char* what; bool refused; bool result; juce::int32 state; };
    const Case cases[] = {
        { "the unit takes it", false, true, 0 },
        { "the unit stays empty", true, false, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        JovWorld x (jovQuickContext());
        KPembraProxyTest::KTestModel model ("0x6121");
        x.record().KsetModelName ("JOV-IO-BT");
        x.proxy->KsetDeviceDefinitionCache (model.definition);
        // The mark is set beforehand so that both outcomes can be seen: a successful default load
        // must clear it, and a failed one must leave it.
        x.record().KsetStatusFlags (KPembraDSPDeviceProxy::kNotDefaultDesignFlag, true);
        const auto& design = x.proxy->KgetDefaultDesign();
        // A 32-character hash shows that the definition supplied a default design. Without one
        // there would be nothing to load, so the test stops here.
        ASSERT_EQ (32, design.KgetNetlistHash().length());

        // Blank IDs and hashes together with zero sizes are what make the unit count as empty.
        for (const char* target : { "/Dev/ProjectID", "/Dev/Netlist/Hash", "/Dev/Schematic/Hash" })
            x.device().KsetValue (target, "");
        x.device().KsetValue ("/Dev/Netlist/Size", "0");
        x.device().KsetValue ("/Dev/Schematic/Size", "0");
        // Refusing this one target blocks the netlist load while the configuration can still be
        // read, which separates this case from the unreadable unit and its state 2.
        if (c.refused)
            x.device().KsetRefusedTargets ({ "/Dev/NetlistInit" });

        EXPECT_EQ (c.result, x.proxy->kcheckDSPDeviceOnlineAction (false, true, true));
        EXPECT_EQ (c.state, x.proxy->KgetProxyState());
        EXPECT_FALSE (x.proxy->KisLoadingInProgress());
        const auto sent = x.sent (false);
        EXPECT_FALSE (jovAsked (sent, "Upload /Dev/Schematic")) << "the schematic body is never sent";
        if (c.refused)
        {
            EXPECT_NE (0u, x.record().KgetStatusFlags() & KPembraDSPDeviceProxy::kNotDefaultDesignFlag);
            EXPECT_TRUE (x.log.Kcontains ("KPembraJovIODeviceProxy->kreloadDefaultNetlistSchematic: error updating device Netlist!"));
            EXPECT_TRUE (x.log.Kcontains ("KPembraJovIODeviceProxy->kcheckDSPDeviceOnlineAction: detected empty device!"));
            continue;
        }
        EXPECT_EQ (0u, x.record().KgetStatusFlags() & KPembraDSPDeviceProxy::kNotDefaultDesignFlag);
        // What the unit now holds must equal the default design byte for byte; for the schematic,
        // the hash and size below are enough, as its body stays behind.
        EXPECT_EQ (jovBytesOf (design.KgetNetlist()), x.device().KgetImage ("/Dev/Netlist"));
        EXPECT_EQ (design.KgetSchematicHash().toStdString(), x.device().KgetValue ("/Dev/Schematic/Hash"));
        EXPECT_EQ (std::to_string (design.KgetSchematicSize()), x.device().KgetValue ("/Dev/Schematic/Size"));
        EXPECT_TRUE (jovAsked (sent, "Run /Dev/NetlistRun"));
        EXPECT_EQ (design.KgetNetlistHash(), x.record().KgetNetlistHash());

        // The next check finds the default design and keeps the mark clear.
        EXPECT_TRUE (x.proxy->kcheckDSPDeviceOnlineAction (false, true, true));
        EXPECT_EQ (0u, x.record().KgetStatusFlags() & KPembraDSPDeviceProxy::kNotDefaultDesignFlag);
    }
}

//==============================================================================
TEST (PembraJovIODeviceProxy, AFirmwarePackageSendsTheImagesWhoseVersionsDifferAndTheirUpgradeType)
{
    // mainVersion is the main board version, a dash and the front panel version. The package has
    // 5.1 and 7. A differing main board adds 2 and a differing front panel adds 4, so "5.0-6"
    // gives 6; with neither, the type is 1. "5.1" has no panel part, which counts as different and
    // gives 4. The CPU zip is sent in every row.
    struct Case { const char* mainVersion; int upgradeType; JovList uploads; };
    const Case cases[] = {
        { "5.1-7", 1, { "/root/tmp/Firmware.zip" } },
        { "5.0-7", 2, { "/root/tmp/Firmware.zip", "/root/tmp/board/mainboard.zfw" } },
        { "5.1-6", 4, { "/root/tmp/Firmware.zip", "/root/tmp/board/frontpanel.bin" } },
        { "5.0-6", 6, { "/root/tmp/Firmware.zip", "/root/tmp/board/mainboard.zfw", "/root/tmp/board/frontpanel.bin" } },
        { "5.1", 4, { "/root/tmp/Firmware.zip", "/root/tmp/board/frontpanel.bin" } },
    };

    // The Mirt BT unit's package: CPU 2.0, main board 5.1, front panel 7.
    KPembraProxyTest::KFirmwarePackage package (0x6121, "mirt_v2.0.zip",
                                                { { "mirt_bt_mainboard_v5.1.zfw", "main board image" }, { "bm83_v7.bin", "front panel image" } });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mainVersion);
        JovWorld x (jovQuickContext());
        KPembraProxyTest::KTestModel model ("0x6121");
        x.record().KsetModelName ("JOV-IO-BT");
        x.record().KsetInfoText (c.mainVersion);
        x.proxy->KsetDeviceDefinitionCache (model.definition);

        EXPECT_TRUE (x.run (KCalvoriaDeviceProxy::kFirmwareLoadCommand, { juce::var (package.firmware.get()) }));

        JovList uploads;
        // An upload may appear as several commands for one path, so neighbouring repeats are
        // folded into one entry. "UploadFile " has 11 characters, and substr (11) leaves the path.
        // The order is kept, because it is compared too.
        for (const auto& s : x.sent (false))
            if (s.rfind ("UploadFile ", 0) == 0 && (uploads.empty() || uploads.back() != s.substr (11)))
                uploads.push_back (s.substr (11));
        EXPECT_EQ (c.uploads, uploads);
        EXPECT_TRUE (KPembraProxyTest::KwaitForRequestWith (x.device(), "SetStr /Dev/FirmwareRun:" + std::to_string (c.upgradeType)));
        // Unlike a project load, a successful firmware load leaves the loading mark set.
        EXPECT_TRUE (x.proxy->KisLoadingInProgress()) << "the unit now installs";
        // Bit 2 stands for the main board, so the file is checked for types 2 and 6 and not for 1
        // and 4.
        if ((c.upgradeType & 2) != 0)
        {
            EXPECT_EQ ("main board image", x.device().KgetFile ("/root/tmp/board/mainboard.zfw"));
        }
    }
}

TEST (PembraJovIODeviceProxy, AFirmwareLoadFailsBeforeSendingWhatItCannotSend)
{
    struct Case { const char* what; const char* mainVersion; bool withDefinition; const char* line; };
    // The third row has a matching main board version, so its missing main board image is not an
    // error and the check gets as far as the front panel. An image is required just when its
    // version differs.
    const Case cases[] = {
        { "no model code", "5.0-7", false, "KPembraJovIODeviceProxy::kloadDeviceFirmware: Invalid Device ID object" },
        { "main board without its image", "5.0-7", true, "KPembraJovIODeviceProxy::kloadDeviceFirmware: Invalid main board firmware buffer size!" },
        { "front panel without its image", "5.1-6", true, "KPembraJovIODeviceProxy::kloadDeviceFirmware: Invalid front panel firmware buffer size!" },
    };

    // Versions read, CPU package loaded, board images left out.
    KPembraProxyTest::KFirmwarePackage package (0x6121, "mirt_v2.0.zip",
                                                { { "mirt_bt_mainboard_v5.1.zfw", "main board image" }, { "bm83_v7.bin", "front panel image" } },
                                                false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        JovWorld x (jovQuickContext());
        KPembraProxyTest::KTestModel model ("0x6121");
        x.record().KsetModelName ("JOV-IO-BT");
        x.record().KsetInfoText (c.mainVersion);
        x.proxy->KsetDeviceDefinitionCache (c.withDefinition ? model.definition : nullptr);

        // Called directly and not through the command, so the result and log belong to the loading
        // method itself.
        EXPECT_FALSE (x.proxy->kloadDeviceFirmware (package.firmware.get()));
        EXPECT_TRUE (x.log.Kcontains (c.line));
        // Not even the CPU package may go out: the board images are checked before the first
        // upload, so a failure never leaves the unit with part of a package.
        EXPECT_FALSE (jovAsked (x.sent (false), "UploadFile"));
        EXPECT_FALSE (x.proxy->KisLoadingInProgress());
    }

    JovWorld x (jovQuickContext());
    // Firmware of another kind is refused with no log line at all, in contrast to the rows above,
    // which each name their reason.
    EXPECT_FALSE (x.proxy->kloadDeviceFirmware (KPembraProxyTest::KmakeFirmware (3, 10).get())) << "another kind";
    EXPECT_TRUE (x.log.KgetMessages().isEmpty());
}

TEST (PembraJovIODeviceProxy, ARecoveryImageIsMarkedWithItsModelCodeBeforeTheOtherChecks)
{
    // low and high are the two bytes of the model code, low byte first: type 10 stands for 0x6121
    // and gives 0x21, then 0x61. Zeros mean that no mark is expected. The rows follow the order of
    // the checks: type, then port, then room for the mark, then the record.
    struct Case { const char* what; int type; int blockSize; const char* port; const char* line; juce::uint8 low, high; };
    const Case cases[] = {
        { "type 9", 9, 0x42010, "/dev/ttyUSB0", "KPembraJovIODeviceProxy::kloadDeviceUSBFirmware: Invalid recovery type! Operation aborted", 0, 0 },
        { "type 14", 14, 0x42010, "/dev/ttyUSB0", "KPembraJovIODeviceProxy::kloadDeviceUSBFirmware: Invalid recovery type! Operation aborted", 0, 0 },
        { "no port", 12, 0x42010, "", "KPembraJovIODeviceProxy::kloadDeviceUSBFirmware: Null firmware data or null serial port passed in!", 0, 0 },
        { "block of exactly 0x42000 bytes", 12, 0x42000, "/dev/ttyUSB0", "KPembraJovIODeviceProxy::kloadDeviceUSBFirmware: Error replacing data to FW file!", 0, 0 },
        { "type 10, Mirt BT", 10, 0x42010, "/dev/ttyUSB0", "KPembraJovIODeviceProxy::kloadDeviceUSBFirmware: Invalid Device ID object", 0x21, 0x61 },
        { "type 12, Mirt XLR", 12, 0x42010, "/dev/ttyUSB0", "KPembraJovIODeviceProxy::kloadDeviceUSBFirmware: Invalid Device ID object", 0x23, 0x61 },
        { "type 13, Relva", 13, 0x42010, "/dev/ttyUSB0", "KPembraJovIODeviceProxy::kloadDeviceUSBFirmware: Invalid Device ID object", 0x24, 0x61 },
    };

    KTest::KTemporaryFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The reset comes before the log capture and the proxy in each row, so no state or message
        // from the row before can satisfy the checks.
        KTest::KScopedProcessStateReset reset;
        KTest::KLogCapture log (K_LOG_ERROR);
        // Without a Pembra record the load stops after the mark, before the boot console.
        KPembraJovIODeviceProxy proxy (std::make_unique<KDeviceID>());
        auto image = KPembraProxyTest::KmakeRecoveryImage (folder, c.type, c.blockSize, c.port);
        // A reference and not a copy, because the proxy writes the mark into the image's own
        // buffer and the test has to see that change after the call.
        const auto& block = image->KgetPart (1);

        EXPECT_FALSE (proxy.kloadDeviceUSBFirmware (image.get()));
        EXPECT_TRUE (log.Kcontains (c.line));
        // A block of 0x42000 bytes ends at offset 0x41FFF, so it has no room for the mark and
        // neither branch reads it. A block of 0x42010 bytes has 16 bytes from that offset on.
        if (c.low != 0)
        {
            EXPECT_EQ (c.low, block.data[0x42000]);
            EXPECT_EQ (c.high, block.data[0x42001]);
        }
        else if (block.size > 0x42001)
        {
            // The expected filler is 0x42000 * 3 + 1 = 0xC6001 cut to 8 bits, which is 1. That
            // differs from the low bytes 0x21, 0x23 and 0x24, so an early mark would be noticed.
            EXPECT_EQ ((juce::uint8) (0x42000 * 3 + 1), block.data[0x42000]) << "not marked";
        }
        // The USB loading mark must be clear after every failure, wherever the load stopped.
        EXPECT_FALSE (proxy.KisUSBLoading());
    }
}
