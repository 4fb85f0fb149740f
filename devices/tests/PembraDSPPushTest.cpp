/*
 * Checks what a processor hands to its proxy when a compiled design is pushed, and what it reports
 * when the push cannot go through. A typical case places a device, discovers and maps a physical
 * one, compiles, pushes, and then reads the commands the proxy recorded or the netlist. The push
 * takes the images away from the device, so a case that looks at them afterwards takes counted
 * references between the compile and the push. Cases that loop over a table start each round with
 * a new project and no discovered device, while the definitions stay registered for the whole
 * test.
 */
#include "devices/tests/PembraDSPLoadTestWorld.h"

#include "ctl/KCTLIOModuleComponent.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KIOBoardDefinition.h"
#include "devices/KPembraJovIODevice.h"
#include "dsp/KDSPGenericParameterID.h"
#include "model/system/KSystemIO.h"
#include "project/KControlSchematicContainer.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "tests/support/KXmlLint.h"

#include <functional>

namespace
{
    using LoadRecordingProxy = KPembraLoadTest::RecordingProxy;

    // Two of these cards give 70 logic inputs, six more than the 64 entries of the routing table,
    // which lets a test cable an input beyond its end.
    constexpr int pushNetworkLogicCard = 600110;   // 35 network logic inputs
    constexpr int pushNetworkControlCard = 600111; // 2 network control inputs
    constexpr int pushSourceCard = 600112;         // 4 network logic and 2 network control outputs
    // The fixture's constructor registers the definition with this ID and addGenericBlock() asks
    // the factory for the same ID.
    constexpr int pushLogicIOBlock = 800000;
    // The ID the source device is mapped to. Routing entries are expected to carry this physical
    // ID, not the model number.
    constexpr juce::uint64 pushSourceID = 0x0077;

    // The messages are compared whole, so the line break at the end and the odd capitals count.
    const char* const pushNotMapped = "Device \"Main DSP\" is NOT mapped to a physical device Yet. please map device to a physical device.\n";

    /** One table entry as the netlist holds it: the device ID and the point, big-endian. */
    struct PushRoute
    {
        // Both defaults are zero, which is also the entry of an input without a cable. The
        // expected tables rely on that and set just the cabled entries.
        juce::uint64 deviceID = 0;
        juce::uint32 point = 0;
        bool operator== (const PushRoute& other) const { return deviceID == other.deviceID && point == other.point; }
    };

    // Turns the table's bytes back into entries. Seven zero bytes and 0x77, followed by 00 00 00
    // 03, give device ID 0x77 and point 3.
    std::vector<PushRoute> pushRoutes (const juce::uint8* bytes, juce::uint32 size)
    {
        std::vector<PushRoute> routes;
        // The condition asks for a whole entry before it is read, so leftover bytes at the end are
        // ignored and a size of zero gives an empty list without touching the pointer.
        for (juce::uint32 at = 0; at + KDSPPembraNetlist::kNetworkTableEntrySize <= size; at += KDSPPembraNetlist::kNetworkTableEntrySize)
        {
            PushRoute route;
            // Shifting before adding each byte leaves the first byte highest, so the result does
            // not depend on the byte order of the machine running the test.
            for (int i = 0; i < 8; ++i)
                route.deviceID = (route.deviceID << 8) | bytes[at + (juce::uint32) i];
            for (int i = 8; i < 12; ++i)
                route.point = (route.point << 8) | bytes[at + (juce::uint32) i];
            routes.push_back (route);
        }
        return routes;
    }

    /** The indexes of a device's inputs or outputs of one kind, in point order. */
    template <typename Port>
    juce::Array<int> pushPointsOf (const KConnectivityComponent& device, bool inputs)
    {
        // The position in this array is a point's place among its own kind, while the value is its
        // index among all of the device's inputs or outputs. Cables need the value; the routing
        // tables are checked against the position.
        juce::Array<int> indexes;
        const int count = inputs ? device.KgetNumInputPoints() : device.KgetNumOutputPoints();
        // The cast gives null for a point of another class, so points of other kinds are passed
        // over without disturbing the order.
        for (int i = 0; i < count; ++i)
            if (dynamic_cast<Port*> (inputs ? device.KgetInputPoint (i) : device.KgetOutputPoint (i)) != nullptr)
                indexes.add (i);
        return indexes;
    }

    // Adds to the world the cards, protocols and control-logic block that the push needs, with
    // helpers that bring a processor to the point where it can be pushed.
    class PembraDSPPushTest : public KPembraLoadTest::World
    {
    protected:
        PembraDSPPushTest()
        {
            // NUM_OF_POINTS has to agree with the points listed inside: the third card has 4 logic
            // and 2 control outputs, hence 6.
            for (const char* text : {
                     "<DEFINITION ID=\"600110\" NAME=\"CARD_NLI\" DESC=\"Net logic in\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"35\"><IO G_3_T_3_IN=\"35\"/></DEFINITION>",
                     "<DEFINITION ID=\"600111\" NAME=\"CARD_NCI\" DESC=\"Net control in\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\"><IO G_3_T_7_IN=\"2\"/></DEFINITION>",
                     "<DEFINITION ID=\"600112\" NAME=\"CARD_NSO\" DESC=\"Net out\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"6\"><IO G_3_T_3_OUT=\"4\" G_3_T_7_OUT=\"2\"/></DEFINITION>" })
                addDefinition (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_IO_BOARD, KTest::KloadDefinition (std::make_unique<KIOBoardDefinition>(), text)));
            // SLOT_TYPE names the cards by their NAME, whereas KsetSlotIOBoard() is given their
            // ID, so a new card has to be entered here before a test puts it in a slot.
            addDefinition (KTest::KscopedPembraModel (KPembraLoadTest::kSlotsModel, "DSP_SLOTS",
                                                      " PROCESSOR=\"TEST_CORE\" DSP_D_TYPE=\"1\" CONTROLLER=\"TRUE\" IOCARD_CONFIGURABLE=\"TRUE\""
                                                      " IOCARD_MAX=\"3\" SLOT_TYPE=\"CARD_NLI CARD_NCI CARD_NSO\""));

            // The ID used first in the control logic, 2000300, is the higher one, so an export
            // sorted by ID would not match the golden file. ID 2000555 must stay unregistered,
            // since tests use it as the unknown protocol. Changing these texts changes the
            // exported file.
            for (const char* text : {
                     "<DEFINITION ID=\"2000300\" NAME=\"DOOR_LINK\" DESC=\"Door link\" MANUFACTURER=\"Generic\" REMOTE_PORT=\"5000\""
                     " TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\"><DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"3\" NAME=\"Unit\" DEFAULT=\"7\"/></DEFINITION>",
                     "<DEFINITION ID=\"2000101\" NAME=\"AMP_LINK\" DESC=\"Amplifier link\" MANUFACTURER=\"Generic\" REMOTE_PORT=\"5001\""
                     " TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\"/>" })
                addDefinition (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_GENERIC_PROTOCOL, KTest::KloadDefinition (std::make_unique<KGenericProtocolDefinition>(), text)));

            juce::String parseError;
            // The block's definition comes from the program's own component document instead of a
            // text written here, so the tests use its real points.
            const auto document = KDefinitionXml::KparseDocument (KUtility::KgetDefinitionDocumentText ("KelvanCTLComponentConf_xml"), parseError);
            // A constructor cannot use the ASSERT macros, which return from the function, so the
            // failure is recorded here and the null check below keeps the loop from running.
            EXPECT_NE (nullptr, document) << parseError;
            if (document != nullptr)
                for (auto* library : document->getChildWithTagNameIterator ("LIBRARY"))
                    for (auto* element : library->getChildWithTagNameIterator ("DEFINITION"))
                        if (element->getIntAttribute ("ID") == pushLogicIOBlock)
                        {
                            auto definition = std::make_unique<KDSPModuleDefinition>();
                            // KloadXML() answers with a number, where zero means that the
                            // definition was not loaded.
                            EXPECT_NE (0, definition->KloadXML (element));
                            addDefinition (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_CTL, std::move (definition)));
                        }
        }

        /** A processor mapped to an online discovered processor and compiled. */
        KPembraDSPDevice& compiledProcessor (LoadRecordingProxy*& proxy, int model = KPembraLoadTest::kProcessorModel)
        {
            // The steps build on each other: the device must exist to be mapped, the discovered
            // processor must be there to map to, and the images exist only after the compile.
            auto& device = placeProcessor (model);
            // The defaults of discover() give an online processor with kProcessorID, the ID mapped
            // on the next line. The caller gets the proxy through the reference to inspect its
            // commands or make it refuse.
            proxy = &discover();
            EXPECT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));
            const auto compiled = compile (device);
            EXPECT_TRUE (compiled.answer) << compiled.message;
            return device;
        }

        struct Pushed
        {
            bool answer = false;
            juce::String message;
            // Filled by the push with the physical devices to be watched until they report again.
            juce::Array<KPhysicalDevice*> monitored;
        };

        // Each call starts with an empty message and an empty list, so a second push cannot pass
        // on what the first one left.
        static Pushed push (KPembraDSPDevice& device, bool force = false)
        {
            Pushed p;
            p.answer = device.KpushDeviceFiles (p.monitored, force, true, p.message);
            return p;
        }

        /** A control-logic IO block of the project's control schematic bound to a generic
            device of the protocol. */
        void addGenericBlock (juce::uint32 protocol)
        {
            // The ASSERT macros below leave only this helper when they fail; the calling test
            // carries on with its next line.
            auto* controlSchematic = project->KgetControlSchematic();
            auto block = KObjectFactory::KcreateObjectAs<KCTLIOModuleComponent> (pushLogicIOBlock, controlSchematic, nullptr);
            ASSERT_NE (nullptr, block);
            ASSERT_TRUE (block->KreConstructIOPointsFromDefinition());
            // Only the protocol differs between blocks; the address and the device ID stay the
            // same, so two blocks with protocol 2000300 describe the same generic device.
            const auto element = KTest::KparseXML ("<GENERIC_CONTROL IP=\"10.0.1.5\" DEVICE_PERM_ID=\"12\" PROTOCOL=\"" + juce::String (protocol) + "\"/>");
            ASSERT_NE (nullptr, element);
            KDSPGenericParameterID identifier;
            ASSERT_TRUE (identifier.KloadDSPParamXML (*element));
            ASSERT_TRUE (block->KassignParameterID (&identifier));
            // Until this line the block belongs to the local pointer, so a failed check above
            // deletes it and the schematic never sees it half made.
            controlSchematic->KaddChild (block.release());
        }

        static juce::String protocolBlock (const KDSPPembraNetlist& netlist)
        {
            // The text ends where the size says and not at a terminator. A size of zero gives an
            // empty string, which is how a test sees that no protocol was sent.
            juce::uint32 size = 0;
            const auto* bytes = netlist.KgetProtocolDefinitionBuffer (size);
            return size == 0 ? juce::String() : juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) size);
        }
    };

    juce::File pushProtocolFile()
    {
        // The path is asked of the device class and belongs to kProcessorID, so a test that looks
        // at this file has to map its device to that ID. Rounds with the same ID meet the same
        // file.
        return KPembraDSPDevice::KgetDeviceTemporaryFile (KPembraLoadTest::kProcessorID, "ControlGenericProtocol.xml");
    }
}

// The push hands the compiled images to the processor's proxy as one queued command, 14 when
// forced and 13 otherwise, with the seven values in the proxy's order; the processor is
// watched and offline until its proxy reports it again; the images are gone afterwards, so
// that a second push without a compile fails.
TEST_F (PembraDSPPushTest, ImagesGoToTheProxyOnceByTheForceFlag)
{
    for (const bool force : { true, false })
    {
        SCOPED_TRACE (force ? "forced" : "not forced");
        startAgain();
        LoadRecordingProxy* proxy = nullptr;
        auto& device = compiledProcessor (proxy);
        // These references are taken before the push because the device lets go of its images
        // during it. They keep the objects alive, so the addresses compared below still belong to
        // them.
        KDSPPembraNetlist::Ptr netlist (device.KgetCompiledNetlist());
        KDSPKelvanSchematic::Ptr schematic (device.KgetCompiledSchematic());
        KDSPPembraPreset::Ptr preset (device.KgetCompiledPreset());
        KDSPPembra3rdPartyControlConfig::Ptr thirdParty (device.KgetCompiledThirdPartyConfig());

        const auto pushed = push (device, force);
        EXPECT_TRUE (pushed.answer) << pushed.message;
        EXPECT_TRUE (pushed.message.isEmpty());
        // This has to stop the test when it fails, because front() on an empty list is undefined.
        ASSERT_EQ (1u, proxy->commands.size());
        const auto& command = proxy->commands.front();
        EXPECT_EQ (0, command.mode);
        EXPECT_EQ (force ? 14 : 13, command.code);
        ASSERT_EQ (7, command.values.size());
        // The addresses are compared, so the proxy must receive the very images of the compile and
        // not equal copies.
        EXPECT_EQ (netlist.get(), command.values[0].getObject());
        EXPECT_EQ (schematic.get(), command.values[1].getObject());
        EXPECT_EQ (preset.get(), command.values[2].getObject());
        EXPECT_EQ (thirdParty.get(), command.values[3].getObject());
        // False in both rounds: the force flag shows in the command code and not in this value.
        EXPECT_FALSE ((bool) command.values[4]);
        EXPECT_EQ (juce::String ("Main DSP"), command.values[5].toString());
        EXPECT_EQ (project->KgetProjectFilePath(), command.values[6].toString());

        ASSERT_EQ (1, pushed.monitored.size());
        EXPECT_EQ (device.KgetMappedPhysicalDevice(), pushed.monitored[0]);
        // The proxy was set online by discover(), so a 3 here and in the proxy itself must come
        // from the push.
        EXPECT_EQ (3, pushed.monitored[0]->KgetDeviceState());
        EXPECT_EQ (3, proxy->KgetProxyState());

        EXPECT_EQ (nullptr, device.KgetCompiledNetlist());
        EXPECT_EQ (nullptr, device.KgetCompiledPreset());
        EXPECT_EQ (nullptr, device.KgetCompiledSchematic());
        EXPECT_EQ (nullptr, device.KgetCompiledThirdPartyConfig());

        // Nothing was compiled in between. The command count staying at 1 shows that this push
        // ends before it reaches the proxy.
        const auto again = push (device, force);
        EXPECT_FALSE (again.answer);
        EXPECT_EQ (juce::String ("Cannot obtain compiled data for Device:Main DSP\n"), again.message);
        EXPECT_EQ (1u, proxy->commands.size());
    }
}

// Every failed push releases the images and says why in one line.
TEST_F (PembraDSPPushTest, AFailedPushReleasesTheImagesAndSaysWhy)
{
    struct Case
    {
        const char* name;
        // Runs between the compile and the push, so the images exist and only the named obstacle
        // is new.
        std::function<void (KPembraDSPDevice&, LoadRecordingProxy&)> arrange;
        const char* message;
        // How many commands the proxy must have seen. A refusal still counts as 1, because the
        // recording proxy notes a command before it answers.
        size_t commands;
    };
    const Case cases[] = {
        { "proxy refuses", [] (KPembraDSPDevice&, LoadRecordingProxy& p) { p.accept = false; }, "Error Loading Netlist to Device:Main DSP\n", 1 },
        { "unmapped", [] (KPembraDSPDevice& d, LoadRecordingProxy&) { d.KunmapPhysicalDevice(); }, pushNotMapped, 0 },
        { "no schematic", [] (KPembraDSPDevice& d, LoadRecordingProxy&) {
             // placeProcessor() adds the schematic last, so the last child is the design. A child
             // added after it would make this remove the wrong one.
             d.KremoveChild (d.KgetChild (d.KgetNumChildren() - 1));
         }, "Cannot locate design for Device:Main DSP\n", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startAgain();
        LoadRecordingProxy* proxy = nullptr;
        auto& device = compiledProcessor (proxy);
        // Without this check, the null images after the push could also mean that there had been
        // none to release.
        ASSERT_NE (nullptr, device.KgetCompiledNetlist());
        c.arrange (device, *proxy);

        const auto pushed = push (device);
        EXPECT_FALSE (pushed.answer);
        EXPECT_EQ (juce::String (c.message), pushed.message);
        EXPECT_EQ (c.commands, proxy->commands.size());
        EXPECT_EQ (nullptr, device.KgetCompiledNetlist());
        EXPECT_EQ (nullptr, device.KgetCompiledSchematic());
    }
}

// Network logic inputs fill the logic table in order and network control inputs the voltage
// table, each with its own count: (source device ID, the source point's place among its
// type) for a point fed by a cable from a project device, (0, 0) for one that is not; the
// 65th logic input and beyond get no entry.
TEST_F (PembraDSPPushTest, RoutingTablesFollowTheCables)
{
    // The slots give 35 logic, 2 control and 35 logic inputs, 72 in all, so the logic inputs are
    // spread over two cards with another kind on the card between them.
    auto& device = placeProcessor (KPembraLoadTest::kSlotsModel);
    ASSERT_TRUE (device.KsetSlotIOBoard (0, pushNetworkLogicCard));
    ASSERT_TRUE (device.KsetSlotIOBoard (1, pushNetworkControlCard));
    ASSERT_TRUE (device.KsetSlotIOBoard (2, pushNetworkLogicCard));
    ASSERT_EQ (72, device.KgetNumInputPoints());

    auto& source = place (KPembraLoadTest::kSlotsModel, "Source");
    ASSERT_TRUE (source.KsetSlotIOBoard (0, pushSourceCard));
    ASSERT_EQ (6, source.KgetNumOutputPoints());
    // The source needs a physical device as well, since the routing entries name the source by its
    // physical ID.
    addDevice<KCalvoriaDSPPhysicalDevice> (pushSourceID);
    ASSERT_TRUE (source.KmapPhysicalDevice (pushSourceID));

    const auto logicInputs = pushPointsOf<KSystemNetworkLogicIO> (device, true);
    const auto controlInputs = pushPointsOf<KSystemNetworkControlIO> (device, true);
    const auto logicOutputs = pushPointsOf<KSystemNetworkLogicIO> (source, false);
    const auto controlOutputs = pushPointsOf<KSystemNetworkControlIO> (source, false);
    ASSERT_EQ (70, logicInputs.size());
    ASSERT_EQ (2, controlInputs.size());
    ASSERT_EQ (4, logicOutputs.size());
    ASSERT_EQ (2, controlOutputs.size());

    // Logic source 3 feeds input 1, source 0 feeds input 63 and source 2 the 66th input;
    // control source 1 feeds the second control input.
    ASSERT_NE (nullptr, KTest::KconnectPoints (source, logicOutputs[3], device, logicInputs[1]));
    // Index 63 is the last input with an entry and index 65 lies beyond the table, so the cables
    // test both sides of the limit.
    ASSERT_NE (nullptr, KTest::KconnectPoints (source, logicOutputs[0], device, logicInputs[63]));
    ASSERT_NE (nullptr, KTest::KconnectPoints (source, logicOutputs[2], device, logicInputs[65]));
    ASSERT_NE (nullptr, KTest::KconnectPoints (source, controlOutputs[1], device, controlInputs[1]));

    // The proxy is not kept, because this test reads the netlist and not the commands.
    discover();
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));
    const auto compiled = compile (device);
    ASSERT_TRUE (compiled.answer) << compiled.message;
    // Taken before the push, as the tables are read after it, when the device no longer holds the
    // netlist.
    KDSPPembraNetlist::Ptr netlist (device.KgetCompiledNetlist());
    ASSERT_TRUE (push (device).answer);

    juce::uint32 size = 0;
    const auto* logicBytes = netlist->KgetNetworkLogicConfig (size);
    const auto logic = pushRoutes (logicBytes, size);
    ASSERT_EQ (64u, logic.size());
    // All 64 entries start as (0, 0). The cable to the 66th input adds nothing here, so an entry
    // for it that wrapped round or overwrote another would show as a difference.
    std::vector<PushRoute> expectedLogic (64);
    expectedLogic[1] = { pushSourceID, 3 };
    expectedLogic[63] = { pushSourceID, 0 };
    EXPECT_TRUE (expectedLogic == logic);

    const auto* controlBytes = netlist->KgetNetworkVoltageConfig (size);
    const auto control = pushRoutes (controlBytes, size);
    ASSERT_EQ (64u, control.size());
    std::vector<PushRoute> expectedControl (64);
    // The point is 1 because the source's second control output is counted among control outputs
    // only; its four logic outputs do not shift the number.
    expectedControl[1] = { pushSourceID, 1 };
    EXPECT_TRUE (expectedControl == control);
}

// A project controller sends the generic protocols its control logic uses, each once and in
// the order of first use (a protocol the library lacks is left out), as
// ControlGenericProtocol.xml in the netlist, and its installed drivers once each, blank
// separated. Without the role nothing is written and an earlier file is still deleted.
TEST_F (PembraDSPPushTest, ControlLogicSendsItsProtocolsAndDrivers)
{
    const auto addControlLogic = [this]
    {
        // Used in the order 2000300, 2000555, 2000101, 2000300, these must come out as 2000300 and
        // 2000101: the unknown one dropped and the repeat ignored.
        addGenericBlock (2000300);
        addGenericBlock (2000555); // not in the library
        addGenericBlock (2000101);
        addGenericBlock (2000300);
        // A file may name a driver twice.
        const auto drivers = KTest::KparseXML ("<CTL_SCHEMATIC INSTALLED_DRIVERS=\"5 5 3\"/>");
        ASSERT_NE (nullptr, drivers);
        ASSERT_TRUE (project->KgetControlSchematic()->KloadXMLAttribute (*drivers));
        // The schematic keeps the repeated 5 after loading, so the shorter list found in the
        // netlist later is the work of the push.
        ASSERT_EQ (juce::Array<int> ({ 5, 5, 3 }), project->KgetControlSchematic()->KgetInstalledDrivers());
    };

    for (const bool controller : { true, false })
    {
        SCOPED_TRACE (controller ? "controller" : "no controller");
        // The control logic belongs to the project, so it has to be added after the new project is
        // made or it would be lost with the old one.
        startAgain();
        addControlLogic();
        LoadRecordingProxy* proxy = nullptr;
        auto& device = compiledProcessor (proxy);
        // Set after the compile, so the outcome shows that the push itself reads the option.
        device.KsetControllerOption (controller);
        ASSERT_TRUE (pushProtocolFile().getParentDirectory().isDirectory());
        if (! controller)
        {
            // Puts an old file in place so that its absence after the push proves a deletion,
            // whatever the round before left behind.
            ASSERT_TRUE (pushProtocolFile().replaceWithText ("earlier"));
        }

        KDSPPembraNetlist::Ptr netlist (device.KgetCompiledNetlist());
        const auto pushed = push (device);
        ASSERT_TRUE (pushed.answer) << pushed.message;

        if (! controller)
        {
            EXPECT_FALSE (pushProtocolFile().exists());
            EXPECT_TRUE (protocolBlock (*netlist).isEmpty());
            EXPECT_TRUE (netlist->KgetInstalledDriverText().isEmpty());
            continue;
        }

        const auto written = pushProtocolFile().loadFileAsString();
        KPembraLoadTest::expectGolden ("ControlGenericProtocol.xml", written);
        // The file on disk and the block inside the netlist must hold the same text.
        EXPECT_EQ (written, protocolBlock (*netlist));
        juce::String diagnostics;
        // Only a verdict of malformed fails the test; other results of the check are accepted.
        EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (pushProtocolFile(), diagnostics)) << diagnostics;
        // The drivers 5 5 3 become "5 3": the first use keeps its place and the repeat is left
        // out.
        EXPECT_EQ (juce::String ("5 3"), netlist->KgetInstalledDriverText());
        // The unknown protocol 2000555 is skipped without a captured log line that names the
        // library.
        EXPECT_FALSE (log.Kcontains ("KGenericProtocolDefinitionLibrary"));
    }
}

// Every failed write of the protocol file is reported, also when later writes go on, so that
// the push never sends a file cut short (it then answers false and sends nothing).
TEST_F (PembraDSPPushTest, AProtocolFileWriteThatFailsIsReported)
{
    const juce::Array<juce::uint32> protocols { 2000300, 2000555, 2000101 };
    const auto golden = KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, "ControlGenericProtocol.xml");

    // The byte counts before each write of a whole file: failing there fails that write.
    struct WriteStarts : public juce::MemoryOutputStream
    {
        bool write (const void* data, size_t numBytes) override
        {
            // The size is noted before the bytes are added, so writes of 10 and 20 bytes would
            // give the starts 0 and 10.
            starts.push_back (getDataSize());
            return juce::MemoryOutputStream::write (data, numBytes);
        }
        std::vector<size_t> starts;
    };
    WriteStarts whole;
    EXPECT_TRUE (KPembraDSPDevice::KwriteControlGenericProtocolXML (whole, protocols));
    EXPECT_EQ (golden, whole.toString());
    // Guards the loop below, which would check nothing if the starts were not recorded.
    ASSERT_GT (whole.starts.size(), 4u);

    // The first allowance is 0, which makes the very first write fail; each later one lets the
    // earlier writes through and fails the next.
    for (const auto allowance : whole.starts)
    {
        SCOPED_TRACE (allowance);
        KTest::KFailingOutputStream stream (allowance);
        EXPECT_FALSE (KPembraDSPDevice::KwriteControlGenericProtocolXML (stream, protocols));
    }
    // The log gathers messages over all the rounds, so these four checks together show that the
    // header, the protocols, the end tag and the footer each report their own failure.
    EXPECT_TRUE (log.Kcontains ("KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLHeader: Error writing header"));
    EXPECT_TRUE (log.Kcontains ("KGenericProtocolDefinitionLibrary::KexportGenericProtocolXML: Error writing protocol XML"));
    EXPECT_TRUE (log.Kcontains ("KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLFooter: Error writing end tag"));
    EXPECT_TRUE (log.Kcontains ("KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLFooter: Error writing footer"));
}

// The netlist's IO-card table: a hard-coded card list when it fits the 24 entries (else the
// table stays empty), or one entry per IO slot, 9999999 for an empty one.
TEST_F (PembraDSPPushTest, CompiledNetlistListsTheCards)
{
    // 25 cards are one more than the table holds. The expected result is an empty table, not the
    // first 24 cards.
    juce::StringArray tooMany;
    for (int i = 0; i < 25; ++i)
        tooMany.add ("600111");
    addDefinition (KTest::KscopedPembraModel (701017, "DSP_HARD", " PROCESSOR=\"TEST_CORE\" DSP_D_TYPE=\"1\" IOCARD_HARDCODE=\"600111 600110 600111\""));
    addDefinition (KTest::KscopedPembraModel (701018, "DSP_HARD_25", " PROCESSOR=\"TEST_CORE\" DSP_D_TYPE=\"1\" IOCARD_HARDCODE=\"" + tooMany.joinIntoString (" ") + "\""));

    struct Case
    {
        int model;
        std::vector<juce::uint32> cards;
    };
    const Case cases[] = {
        { 701017, { 600111, 600110, 600111 } },
        { 701018, {} },
        { KPembraLoadTest::kSlotsModel, { 600110, 9999999, 600111 } },
        { KPembraLoadTest::kProcessorModel, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        startAgain();
        auto& device = placeProcessor (c.model);
        if (c.model == KPembraLoadTest::kSlotsModel)
        {
            // Slot 1 is left empty on purpose, so the expected list has 9999999 in the middle and
            // the card of slot 2 keeps its third place.
            ASSERT_TRUE (device.KsetSlotIOBoard (0, pushNetworkLogicCard));
            ASSERT_TRUE (device.KsetSlotIOBoard (2, pushNetworkControlCard));
        }
        // The processor is offline, and the compile is still expected to succeed; nothing is
        // pushed in this test.
        discover (KPembraLoadTest::kProcessorID, false);
        ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));
        const auto compiled = compile (device);
        ASSERT_TRUE (compiled.answer) << compiled.message;

        // A plain pointer is enough here, because without a push the device keeps its netlist.
        const auto* netlist = device.KgetCompiledNetlist();
        const auto& table = netlist->KgetCardConfigList();
        // Only the counted part of the table is compared. A count of zero gives an empty list,
        // which is what the models without cards expect.
        EXPECT_EQ (c.cards, std::vector<juce::uint32> (table.begin(), table.begin() + netlist->KgetCardConfigCount()));
    }
}

namespace
{
    /** A wall-panel I/O unit's proxy that records the commands it is given. */
    class PushJovIOProxy : public KPembraJovIODeviceProxy
    {
    public:
        explicit PushJovIOProxy (juce::uint64 id) : KPembraJovIODeviceProxy (std::make_unique<KPembraDeviceID>())
        {
            // The base class takes the record over first, so the ID is set afterwards through the
            // proxy's own accessor.
            KgetPembraDeviceID()->KsetDeviceID (id);
        }

        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            // Only the code is kept, as this is what tells a forced load from a normal one.
            codes.push_back (code);
            juce::ignoreUnused (mode, values);
            return true;
        }

        std::vector<int> codes;
    };

    constexpr int pushJovIOModel = 701023; // the factory makes a Jov I/O unit of it
}

// A Jov I/O unit of the project is pushed as a processor is: its compiled images reach the
// unit's own proxy as command 13, or 14 when forced.
TEST_F (PembraDSPPushTest, AJovIOUnitReachesItsProxysLoadCommands)
{
    addDefinition (KTest::KscopedPembraModel (pushJovIOModel, "JOV_TEST", " PROCESSOR=\"TEST_CORE\" DSP_D_TYPE=\"1\""));
    for (const bool force : { false, true })
    {
        SCOPED_TRACE (force ? "forced" : "not forced");
        startAgain();
        auto& device = placeProcessor (pushJovIOModel, "Wall Left");
        // placeProcessor() returns the general processor type, so this checks that the factory
        // really made the I/O unit for this model.
        EXPECT_NE (nullptr, dynamic_cast<KPembraJovIODevice*> (&device));
        // discover() makes a proxy of the processor family, so its steps are repeated here with
        // the unit's own kind of proxy.
        auto* proxy = new PushJovIOProxy (KPembraLoadTest::kProcessorID);
        proxies.add (proxy);
        proxy->KsetOnlineFlag (true);
        ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (KPembraLoadTest::kProcessorID,
                                                                          std::make_unique<KPembraDSPPhysicalDevice> (proxy)));
        ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));
        const auto compiled = compile (device);
        ASSERT_TRUE (compiled.answer) << compiled.message;

        const auto pushed = push (device, force);
        EXPECT_TRUE (pushed.answer) << pushed.message;
        // Comparing the whole list also checks that each push sends exactly one command; the proxy
        // is new in each round, so nothing carries over.
        EXPECT_EQ (std::vector<int> { force ? 14 : 13 }, proxy->codes);
    }
}
