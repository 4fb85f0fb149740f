/*
 * Drives the family base class through a small subclass and a recording Dante device. The fixture
 * registers two definitions, puts one Dante and one plain device into the manager, and builds
 * project devices whose ports come from a definition. Pushed names, subscriptions and channel
 * switches arrive as text lines in the recorder's request list, which the tests compare in order;
 * in the other direction the recorder's name tables become port labels. The remaining tests cover
 * the answers taken from the definition, the modified marks, saving and loading, the bill of
 * materials, the drawing and the editors.
 */
#include "devices/tests/CardDeviceTestWorld.h"
#include "tests/support/KXmlLint.h"

#include "definitions/KCalvoriaDeviceDefinition.h"
#include "devices/KCalvoriaBaseDevice.h"
#include "dsp/KBOMData.h"
#include "foundation/KDXFExportContext.h"
#include "model/KObjectPropertyList.h"
#include "project/KControlPanelMiniContainer.h"
#include "project/KControlPanelPCContainer.h"
#include "project/KControlPanelTouchContainer.h"
#include "project/KControlPanelWebContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KDXFEntityReader.h"

namespace
{
    constexpr int kCalvoriaBaseModel = 200100;        // 3 network-audio ports each way, 2 system inputs
    constexpr int kCalvoriaBaseOtherMaker = 200101;   // MANUFACTURER "Unknown"
    constexpr juce::uint64 kCalvoriaBaseDante = 0x7c00000001ull;
    constexpr juce::uint64 kCalvoriaBasePlain = 0x7c00000002ull;

    /** The family base as the console device builds on it, with an element of its own. */
    class ModuleDevice : public KCalvoriaBaseDevice
    {
    public:
        using KCalvoriaBaseDevice::KCalvoriaBaseDevice;

        // The base writes the complete element under the tag it is given. The loading test further
        // down feeds back an element with the same tag.
        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override
        {
            return KsaveModuleDeviceElement (stream, "MODULE_DEVICE", a, b, c);
        }
    };

    /** A discovered Dante device with channel tables that may be withheld, which records the
        requests it receives. */
    class RecordingDanteDevice : public KDantePhysicalDevice
    {
    public:
        using KDantePhysicalDevice::KDantePhysicalDevice;

        // The counts are independent of the tables, so a test can report fewer channels than there
        // are names and check that the surplus names are ignored.
        juce::int32 KgetDanteInputCount() override { return inputs; }
        juce::int32 KgetDanteOutputCount() override { return outputs; }
        // Null means that the device offers no names at the moment. The arrays keep their content,
        // so a test can withhold the tables and offer them again.
        const juce::String* KgetDanteTransmitChannelNames() override { return withTables ? transmit : nullptr; }
        const juce::String* KgetDanteReceiveChannelNames() override { return withTables ? receive : nullptr; }

        // The two setters serve different sides: KsetDanteChannelLabel names a transmit channel
        // and KsetDanteChannelName a receive channel, which the prefixes "tx" and "rx" make
        // visible.
        void KsetDanteChannelLabel (juce::int32 c, const juce::String& l) override { requests.add ("tx " + juce::String (c) + "=" + l); }
        void KsetDanteChannelName (juce::int32 c, const juce::String& n) override { requests.add ("rx " + juce::String (c) + "=" + n); }
        bool KaddDanteSubscription (juce::int32 c, const juce::String& d, const juce::String& n) override
        {
            // Records the receive channel, then the source device and the source channel, as in
            // "sub 1 Peer/Drums".
            requests.add ("sub " + juce::String (c) + " " + d + "/" + n);
            return true;
        }
        bool KremoveDanteSubscription (juce::int32 c) override
        {
            requests.add ("unsub " + juce::String (c));
            return true;
        }
        juce::String KgetDanteDeviceName() override { return "Peer"; }
        void KsetDanteChannelSwitch (juce::int32 c, juce::int32 on) override { requests.add ("switch " + juce::String (c) + "=" + juce::String (on)); }

        juce::int32 inputs = 4, outputs = 8;
        bool withTables = true;
        // The counts used in these tests reach 8 at most, well inside the 128 entries.
        juce::String transmit[128], receive[128];
        juce::StringArray requests;
    };

    class CalvoriaBaseDeviceTest : public KCardDeviceTest::World
    {
    protected:
        // Registers the definitions in the constructor, so they are in the library before SetUp
        // runs and before a test builds a device. The system and logic counts differ between
        // inputs and outputs, so an answer taken from the wrong side is noticed.
        CalvoriaBaseDeviceTest()
        {
            for (const char* text : {
                     "<DEFINITION ID=\"200100\" NAME=\"CAL_IO_TEST\" DESC=\"Calvoria IO test\" MANUFACTURER=\"Kelvan\" PROCESSOR=\"CAL_DSP\""
                     " PHYSICAL_MODEL=\"CIO-3\" NUM_IN=\"2\" NUM_OUT=\"1\" NUM_NET_IN=\"3\" NUM_NET_OUT=\"3\" NUM_LOG_IN=\"4\" NUM_LOG_OUT=\"5\""
                     " MAX_IO=\"32\" MAX_NETWORK_IO=\"16\" FIXED_ARCHI=\"FALSE\" EXPORT_DSG=\"TRUE\" CONF_MAP=\"TRUE\" DSP_D_TYPE=\"0\">"
                     "<IO G_0_T_2_IN=\"3\" G_0_T_2_OUT=\"3\" G_0_T_4_IN=\"2\"/></DEFINITION>",
                     "<DEFINITION ID=\"200101\" NAME=\"OTHER_MAKER\" DESC=\"Someone's box\" MANUFACTURER=\"Unknown\"><IO G_0_T_4_IN=\"1\"/></DEFINITION>" })
                scoped.push_back (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_CALVORIA_DEVICE, KCardDeviceTest::detail::definition<KCalvoriaDeviceDefinition> (text)));
        }

        void SetUp() override
        {
            KCardDeviceTest::World::SetUp();
            // The manager takes ownership in the next line, and this raw pointer remains as the
            // tests' access to the recorder. It must not be used once the manager has let the
            // device go.
            dantePeer = new RecordingDanteDevice (nullptr);
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (kCalvoriaBaseDante, std::unique_ptr<KPhysicalDevice> (dantePeer)));
            addDevice<KCalvoriaPhysicalDevice> (kCalvoriaBasePlain);
        }

        void TearDown() override
        {
            // The export context is a single shared instance that collects image references.
            // Without the reset, those of one drawing would be counted in a later test.
            KDXFExportContext::KgetInstance().Kreset();
            KCardDeviceTest::World::TearDown();
        }

        /** A device of the model, initialised as the factory does, in the project, its points
            built from the definition (which numbers its network-audio ports 0, 1, 2 on each
            side). */
        ModuleDevice& makeModuleDevice (int model = kCalvoriaBaseModel)
        {
            // The order matters: the object ID names the definition, and the ports are built from
            // that definition at the end. Setting the parent tells the device its project but does
            // not make the project its owner.
            auto made = std::make_unique<ModuleDevice>();
            made->KsetObjectID (model);
            made->KobjectInitialize();
            made->KsetParent (&project);
            made->KsetName ("Stage IO");
            made->KreConstructIOPointsFromDefinition();
            // The reference is taken before the pointer is moved away. It stays valid when the
            // vector grows, because the device itself lives on the heap.
            auto& device = *made;
            devices.push_back (std::move (made));
            return device;
        }

        // Keeps the definitions registered for as long as the fixture lives.
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> scoped;
        RecordingDanteDevice* dantePeer = nullptr;
    };

    // Sets one label per network-audio port of the given side, in port order. It writes straight
    // to the points without asking the label rule, which is how a test can give an output an empty
    // label. The numbers must agree; otherwise no label is set, and the failed ASSERT leaves this
    // helper but not the calling test.
    void labelPorts (KCalvoriaBaseDevice& device, bool inputs, const juce::StringArray& labels)
    {
        const auto ports = KCardDeviceTest::networkAudioPoints (device, inputs);
        ASSERT_EQ (labels.size(), ports.size());
        for (int i = 0; i < labels.size(); ++i)
            ports[i]->KsetPointLabel (labels[i]);
    }
}

// Three network-audio outputs on a device transmitting 8 channels: the labels that differ
// go out, an empty label does not, channels 3 to 7 are cleared; the inputs likewise, with
// every unlinked input and the channels beyond them unsubscribed.
TEST_F (CalvoriaBaseDeviceTest, DanteNamesToTheDeviceStayWithinEachSidesCountAndTable)
{
    auto& device = makeModuleDevice();
    ASSERT_EQ (3, KCardDeviceTest::networkAudioPoints (device, false).size());
    // The third label is empty on purpose: it must neither go out as a name nor clear the device's
    // channel 2.
    labelPorts (device, false, { "Main L", "Main R", "" });
    labelPorts (device, true, { "Mic 1", "Mic 2", "Mic 3" });
    ASSERT_TRUE (device.KmapPhysicalDevice (kCalvoriaBaseDante));

    struct Case
    {
        const char* name;
        juce::int32 inputs, outputs;
        bool tables;
        juce::StringArray expected;
    };

    // On the transmit side of the first case, channel 0 is sent, 1 already has its name, 2 has an
    // empty label, and 3 to 7 have no port and are cleared. On the receive side, each channel
    // below the count is unsubscribed because nothing is linked, and its name goes first if it
    // differs. The second case stops at 2 transmit channels and 1 receive channel. Without tables
    // nothing goes out, not even an unsubscription.
    const Case cases[] = {
        { "eight out, four in", 4, 8, true,
          { "tx 0=Main L", "tx 3=", "tx 4=", "tx 5=", "tx 6=", "tx 7=",
            "rx 0=Mic 1", "unsub 0", "unsub 1", "rx 2=Mic 3", "unsub 2", "unsub 3" } },
        { "fewer channels than ports", 1, 2, true, { "tx 0=Main L", "rx 0=Mic 1", "unsub 0" } },
        { "no tables", 4, 8, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The mapped device stays the same in all cases; what changes is the counts and tables it
        // reports, which the push has to read afresh each time.
        dantePeer->inputs = c.inputs;
        dantePeer->outputs = c.outputs;
        dantePeer->withTables = c.tables;
        dantePeer->transmit[1] = "Main R";  // already the device's name: not sent
        dantePeer->receive[1] = "Mic 2";
        // Emptied after the setup, so the list holds just what this push sends.
        dantePeer->requests.clear();

        juce::Array<KPhysicalDevice*> monitored;
        juce::String message;
        // The push answers true in all three cases, including the one in which it has nothing to
        // send.
        EXPECT_TRUE (device.KpushDeviceFiles (monitored, false, true, message));
        EXPECT_EQ (c.expected, dantePeer->requests);
        EXPECT_TRUE (monitored.isEmpty());
    }
}

// An input fed by a network-audio output of a device mapped to a Dante device subscribes to
// that device's channel; the channel is named after the source port.
TEST_F (CalvoriaBaseDeviceTest, LinkedInputsSubscribeToTheirSource)
{
    // Both devices are mapped to the one recorder, so it is the peer that gets subscribed as well
    // as the one that receives the requests. Only the first device is pushed.
    auto& device = makeModuleDevice();
    auto& source = makeModuleDevice();
    for (auto* added : { &source, &device })
    {
        project.KaddChild (added); // the project owns them from here
        // Releases the fixture's pointer without deleting the device, since otherwise the project
        // and the fixture would both delete it. The vector keeps an empty entry in its place.
        for (auto& owned : devices)
            if (owned.get() == added)
                owned.release();
    }
    ASSERT_TRUE (device.KmapPhysicalDevice (kCalvoriaBaseDante));
    ASSERT_TRUE (source.KmapPhysicalDevice (kCalvoriaBaseDante));

    auto sourceOutputs = KCardDeviceTest::networkAudioPoints (source, false);
    auto inputs = KCardDeviceTest::networkAudioPoints (device, true);
    sourceOutputs[0]->KsetPointLabel ("Drums");
    labelPorts (device, true, { "In 1", "In 2", "In 3" });
    // Links output 0 of the source to input 1 of the device. Inputs 0 and 2 stay unlinked for
    // comparison.
    ASSERT_NE (nullptr, KTest::KconnectPoints (source, sourceOutputs[0]->KgetPointInfo().number, device, inputs[1]->KgetPointInfo().number));

    dantePeer->withTables = true;
    dantePeer->inputs = 3;
    // With no transmit channels the push has no "tx" lines to send, and the expected list shows
    // the receive side alone.
    dantePeer->outputs = 0;
    juce::Array<KPhysicalDevice*> monitored;
    juce::String message;
    EXPECT_TRUE (device.KpushDeviceFiles (monitored, true, false, message));

    // The tables are empty, so all three names differ and are sent. The linked input 1 gets a
    // subscription, made of the peer's device name and the source port's label, where its
    // neighbours get an unsubscription.
    const juce::StringArray expected { "rx 0=In 1", "unsub 0", "rx 1=In 2", "sub 1 Peer/Drums", "rx 2=In 3", "unsub 2" };
    EXPECT_EQ (expected, dantePeer->requests);
}

// The names come back by Dante index, each side from its own table, for indices below the
// count; a device without tables or without Dante changes nothing.
TEST_F (CalvoriaBaseDeviceTest, DanteNamesFromTheDeviceTakeIndicesBelowTheCount)
{
    auto& device = makeModuleDevice();
    ASSERT_TRUE (device.KmapPhysicalDevice (kCalvoriaBaseDante));
    // Fills three entries on each side, one more than the receive count set below. The surplus
    // "rx2" is there to be ignored.
    for (int i = 0; i < 3; ++i)
    {
        dantePeer->receive[i] = "rx" + juce::String (i);
        dantePeer->transmit[i] = "tx" + juce::String (i);
    }
    labelPorts (device, true, { "a", "b", "c" });
    labelPorts (device, false, { "d", "e", "f" });

    dantePeer->inputs = 2; // index 2 equals the count: no entry for it
    dantePeer->outputs = 3;
    // Starting from -1 shows whether the call wrote the counts at all.
    juce::int32 receiveCount = -1, transmitCount = -1;
    device.KupdateDanteIONamesFromPhysicalDevice (receiveCount, transmitCount);
    EXPECT_EQ (2, receiveCount);
    EXPECT_EQ (3, transmitCount);

    juce::StringArray labels;
    for (const bool inputs : { true, false })
        for (auto* port : KCardDeviceTest::networkAudioPoints (device, inputs))
            labels.add (port->KgetDisplayLabel());
    // The third input keeps "c" because index 2 is not below the receive count of 2, while all
    // three outputs take their names.
    EXPECT_EQ ((juce::StringArray { "rx0", "rx1", "c", "tx0", "tx1", "tx2" }), labels);

    dantePeer->withTables = false;
    // The labels are set anew, since a name left from the first update would hide a wrong write.
    labelPorts (device, true, { "a", "b", "c" });
    device.KupdateDanteIONamesFromPhysicalDevice (receiveCount, transmitCount);
    EXPECT_EQ ("a", KCardDeviceTest::networkAudioPoints (device, true)[0]->KgetDisplayLabel());

    // Not a Dante device: a warning, the counts untouched.
    ASSERT_TRUE (device.KmapPhysicalDevice (kCalvoriaBasePlain));
    receiveCount = transmitCount = -1;
    device.KupdateDanteIONamesFromPhysicalDevice (receiveCount, transmitCount);
    EXPECT_EQ (-1, receiveCount);
    EXPECT_TRUE (log.Kcontains ("KCalvoriaBaseDevice::KupdateDanteIONamesFromPhysicalDevice: NON Dante device called. Ignored"));

    juce::Array<KPhysicalDevice*> monitored;
    juce::String message;
    juce::int32 result = 0;
    // With a device that is not a Dante device, pushing and switching have nothing to do, and that
    // counts as success.
    EXPECT_TRUE (device.KpushDeviceFiles (monitored, false, false, message));
    EXPECT_TRUE (device.KsetDanteChannelsOn (result, message));
}

// Switching reaches one channel per network-audio output.
TEST_F (CalvoriaBaseDeviceTest, DanteChannelsSwitchPerNetworkAudioOutput)
{
    auto& device = makeModuleDevice();
    ASSERT_TRUE (device.KmapPhysicalDevice (kCalvoriaBaseDante));
    juce::int32 result = 0;
    juce::String message;
    // The recorder reports 8 transmit channels, but the device switches channels 0 to 2, one for
    // each of its own output ports.
    EXPECT_TRUE (device.KsetDanteChannelsOn (result, message));
    EXPECT_TRUE (device.KsetDanteChannelsOff (result, message));
    // The list was not cleared beforehand, so it also shows that mapping alone sends no request to
    // the device.
    EXPECT_EQ ((juce::StringArray { "switch 0=1", "switch 1=1", "switch 2=1", "switch 0=0", "switch 1=0", "switch 2=0" }),
               dantePeer->requests);
}

// A Dante output may not be unnamed nor share another Dante output's label; other points
// keep the connectivity rule.
TEST_F (CalvoriaBaseDeviceTest, DanteOutputLabelsMustBeSetAndUnique)
{
    auto& device = makeModuleDevice();
    labelPorts (device, false, { "Main L", "Main R", "Fill" });
    auto* second = KCardDeviceTest::networkAudioPoints (device, false)[1];
    auto* input = KCardDeviceTest::networkAudioPoints (device, true)[0];

    // The point under test is left out of the comparison, so the second output may keep "Main R".
    // The input may take "Main L" although an output has it, because the rule compares Dante
    // outputs with each other.
    struct Case { const char* name; KIO* point; juce::String label; bool accepted; juce::String message; };
    const Case cases[] = {
        { "empty", second, "", false, "Dante Output label cannot be empty. Please retry." },
        { "taken", second, "Main L", false, "Detected duplicate label name for Dante output channels :Main L" },
        { "own label", second, "Main R", true, "" },
        { "new label", second, "Delay", true, "" },
        { "input", input, "Main L", true, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Empty at the start of each case, so an accepted label must also leave the message alone.
        juce::String message;
        EXPECT_EQ (c.accepted, device.KcheckDuplicateOutputPoint (*c.point, c.label, message));
        EXPECT_EQ (c.message, message);
    }
}

// The device answers from its definition; without one, each answer's default.
TEST_F (CalvoriaBaseDeviceTest, QuestionsAreAnsweredFromTheDefinition)
{
    auto& device = makeModuleDevice();
    EXPECT_EQ ("CAL_IO_TEST", device.KgetModelName());
    EXPECT_EQ ("CIO-3", device.KgetPhysicalModel());
    EXPECT_EQ ("CAL_DSP", device.KgetProcessorName());
    EXPECT_FALSE (device.KisFixedArchitecture());
    EXPECT_TRUE (device.KcanExportDesign());
    EXPECT_FALSE (device.KcanImportDesign());
    EXPECT_TRUE (device.KhasConfigurationMap());
    EXPECT_EQ (32, device.KgetMaxAudioIO());
    EXPECT_EQ (16, device.KgetMaxNetworkIO());
    EXPECT_EQ (410000, device.KgetNetworkViewGUIObjectID());
    EXPECT_EQ (device.KgetComponentID(), device.KgetOwnerDeviceID());
    EXPECT_EQ (200, device.KgetWidth());
    EXPECT_EQ (300, device.KgetHeight());

    // Types 4, 2 and 5 with direction 0 or 1 are answered from the definition: system 2 and 1,
    // network 3 and 3, logic 4 and 5. Other pairs go to the mapped device's proxy, so type 4 with
    // direction 2 gives 4 * 10 + 2 = 42, and type 0 with direction 1 gives 1.
    struct Case { int type, direction, expected; };
    ASSERT_TRUE (device.KmapPhysicalDevice (kCalvoriaBasePlain)); // its proxy answers type * 10 + direction
    for (const auto& c : { Case { 4, 0, 2 }, Case { 4, 1, 1 }, Case { 2, 0, 3 }, Case { 2, 1, 3 }, Case { 5, 0, 4 },
                           Case { 5, 1, 5 }, Case { 4, 2, 42 }, Case { 0, 1, 1 } })
    {
        SCOPED_TRACE (juce::String (c.type) + "/" + juce::String (c.direction));
        EXPECT_EQ (c.expected, device.KgetNumberOfIOPoints (c.type, c.direction));
    }

    // Has neither an object ID nor been initialised, and so has no definition. Each question must
    // cope with that.
    ModuleDevice undefined;
    EXPECT_TRUE (undefined.KisFixedArchitecture());
    EXPECT_TRUE (undefined.KgetPhysicalModel().isEmpty());
    EXPECT_EQ (0, undefined.KgetMaxAudioIO());
    EXPECT_EQ (410000, undefined.KgetNetworkViewGUIObjectID());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaBaseDevice::KgetNetworkViewGUIObjectID: Cannot obtain Network View Object ID! Trying Generic Object"));
}

// The control IP is compared with letter case; a hit replaces the message.
TEST_F (CalvoriaBaseDeviceTest, ControlIPInUseIsCaseSensitiveAndReplacesTheMessage)
{
    auto& device = makeModuleDevice();
    // This text contains no numeric address, so its control key could not tell it from other such
    // texts. The search has to compare the text itself.
    ASSERT_TRUE (device.KsetMappedControlIP ("panel.local"));

    // The earlier text shows the difference between the two outcomes: a miss leaves the message as
    // it was, a hit overwrites it.
    juce::String message ("earlier");
    EXPECT_FALSE (device.KisControlIPInUse ("PANEL.local", message));
    EXPECT_EQ ("earlier", message);
    EXPECT_TRUE (device.KisControlIPInUse ("panel.local", message));
    EXPECT_EQ ("Device Config IP address panel.local is being used by device Stage IO\n\nPlease enter another IP Address.", message);
}

// Mapping, unmapping and control-IP changes mark the device and its project; the element
// keeps both mapping attributes and a negative ID is kept but never mapped.
TEST_F (CalvoriaBaseDeviceTest, MappingMarksModifiedAndTheElementKeepsIt)
{
    auto& device = makeModuleDevice();
    // The answer serves twice, as the step's return value and as the expected modified mark of the
    // device and of the project. A failed mapping must therefore mark neither.
    struct Step { const char* name; std::function<bool()> act; bool answer; };
    // The steps build on each other: the unmapping needs the mapping before it, and the clearing
    // needs an address that was set.
    const Step steps[] = {
        { "map unknown", [&] { return device.KmapPhysicalDevice (99); }, false },
        { "map", [&] { return device.KmapPhysicalDevice (kCalvoriaBaseDante); }, true },
        { "unmap", [&] { return device.KunmapPhysicalDevice(); }, true },
        { "set IP", [&] { return device.KsetMappedControlIP ("10.0.0.9"); }, true },
        { "clear IP", [&] { return device.KclearMappedControlIP(); }, true },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        // Both marks are taken back before each step, or the mark of an earlier step would pass
        // for that of the present one.
        device.KsetModifiedWithChildren (false);
        project.KsetModified (false);
        EXPECT_EQ (s.answer, s.act());
        EXPECT_EQ (s.answer, device.KisModified());
        EXPECT_EQ (s.answer, project.KisModified());
    }

    ASSERT_TRUE (device.KmapPhysicalDevice (kCalvoriaBaseDante));
    ASSERT_TRUE (device.KsetMappedControlIP ("10.0.0.9"));
    const auto saved = KTest::KsavedXML (device);
    // The ID is written in decimal, 0x7c00000001 as 532575944705. The closing bracket in the
    // expected text pins the two attributes to the end of the start tag, in this order.
    EXPECT_TRUE (saved.contains (" MAPPED_DEVICE_ID=\"" + juce::String ((juce::int64) kCalvoriaBaseDante) + "\" MAPPED_CONTROL_IP=\"10.0.0.9\">"))
        << saved;
    KTest::KexpectWellFormedInEnvelope (saved);

    // The negative ID loads without error, maps nothing and leaves the device unmodified, but it
    // is written back as it was read. The known ID maps during loading, and that mapping marks the
    // device as modified.
    for (const auto& [id, mapped] : { std::pair<juce::String, bool> { "-7", false }, { juce::String ((juce::int64) kCalvoriaBaseDante), true } })
    {
        SCOPED_TRACE (id);
        auto& loaded = makeModuleDevice();
        auto element = KTest::KparseXML ("<MODULE_DEVICE DEF_ID=\"200100\" NAME=\"Back\" MAPPED_DEVICE_ID=\"" + id + "\"/>");
        ASSERT_NE (nullptr, element);
        // Building the device may have marked it, so the mark is cleared to show the effect of
        // loading alone.
        loaded.KsetModifiedWithChildren (false);
        EXPECT_TRUE (loaded.KloadXML (*element));
        EXPECT_EQ (mapped, loaded.KisMapped());
        EXPECT_EQ (mapped, loaded.KisModified());
        EXPECT_TRUE (KTest::KsavedXML (loaded).contains ("MAPPED_DEVICE_ID=\"" + id + "\""));
    }
}

// Manufacturer and model follow the definition unless its maker is "Unknown"; the bill of
// materials prefers the device's own texts.
TEST_F (CalvoriaBaseDeviceTest, MakerTextsInPropertiesAndBillOfMaterials)
{
    struct Case { const char* name; int model; const char* ownMaker; juce::String maker, modelText; };
    const Case cases[] = {
        { "own maker", kCalvoriaBaseModel, "", "Kelvan", "Calvoria IO test" },
        { "other maker, own texts", kCalvoriaBaseOtherMaker, "Acme", "Acme", "Rack 9" },
        { "other maker, no own texts", kCalvoriaBaseOtherMaker, "", "Unknown", "Someone's box" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& device = makeModuleDevice (c.model);
        // The device's own texts are set just for the case that expects them. In the last case the
        // definition's texts have to fill the gap.
        if (juce::String (c.ownMaker).isNotEmpty())
        {
            // Property 20 holds the manufacturer and 42 the model; the same numbers are read back
            // from the list below.
            device.KsetPropertyData (20, juce::String (c.ownMaker));
            device.KsetPropertyData (42, juce::String ("Rack 9"));
        }

        KObjectPropertyList list;
        ASSERT_TRUE (device.KgetPropertyData (list, true, true));
        EXPECT_EQ (c.maker, list[20].value.toString());
        EXPECT_EQ (c.modelText, list[42].value.toString());
        // A definition with a maker of its own locks the manufacturer, while the "Unknown" one
        // leaves it open for the user's text.
        EXPECT_EQ (c.model == kCalvoriaBaseModel, list[20].readOnly);

        KBOMData record;
        juce::OwnedArray<KBOMData> records;
        bool added = false;
        int first = 0, second = 0;
        device.KfillBOMList (&record, false, added, records, true, first, second);
        // The record holds pointers to its texts, so both are tested before they are dereferenced.
        ASSERT_TRUE (record.manufacturer != nullptr && record.model != nullptr);
        EXPECT_EQ (c.maker, *record.manufacturer);
        EXPECT_EQ (c.modelText, *record.model);
    }

    juce::OwnedArray<KBOMData> records;
    bool added = false;
    int first = 0, second = 0;
    // Without a record to fill, the call must log the fact and return instead of writing through
    // the null pointer.
    makeModuleDevice().KfillBOMList (nullptr, false, added, records, true, first, second);
    EXPECT_TRUE (log.Kcontains ("KCalvoriaBaseDevice::KfillBOMList: null bomData"));
}

// The frame is drawn in opaque black whatever colour is asked, then the device picture.
TEST_F (CalvoriaBaseDeviceTest, DrawingIsBlackWithThePictureBelowTheTitle)
{
    auto& device = makeModuleDevice();
    // Position and size enter the picture's expected place below: x 30, y 40, width 200.
    device.KsetComponentSizeAndPosition (30, 40, 200, 300);

    juce::MemoryOutputStream out;
    juce::Point<int> origin { 1000, 2000 };
    int handles = 100;
    ASSERT_TRUE (device.KexportDXFColoured (out, origin, { 0, 0 }, handles, 0x00ff00));
    const auto entities = KTest::KreadDXFEntities (out.toString());

    int images = 0;
    for (const auto& entity : entities)
    {
        // Group code 420 carries an entity's true colour as a decimal number. The requested
        // 0x00ff00 would appear as 65280, and no entity may have it.
        EXPECT_NE (juce::String (0x00ff00), entity.KgetValue ("420")) << entity.name;
        if (entity.name == "IMAGE")
        {
            ++images;
            // In an IMAGE entity, codes 10 and 20 give the lower left corner, 11 the width of one
            // pixel in drawing units, and 13 and 23 the size in pixels. Scale times pixels is
            // therefore the drawn size, and the same scale is used for the height.
            const auto scale = entity.KgetValue ("11").getFloatValue();
            const auto pixelsWide = entity.KgetValue ("13").getFloatValue();
            const auto pixelsHigh = entity.KgetValue ("23").getFloatValue();
            // The picture is centred inside the frame: 1000 + 30 + 3 + 196 / 2 puts its middle at
            // x 1131.
            EXPECT_NEAR (1000 + 30 + 3 + (200 - 4) / 2.0f, entity.KgetValue ("10").getFloatValue() + scale * pixelsWide / 2, 0.01f);
            // The y axis of a DXF drawing points upwards, so the device's y position is
            // subtracted. The picture's upper edge lies at 2000 - 40 - 19 = 1941.
            EXPECT_NEAR (2000 - 40 - 19, entity.KgetValue ("20").getFloatValue() + scale * pixelsHigh, 0.01f);
        }
    }
    EXPECT_EQ (1, images);
    // The image entity also needs its one entry in the shared context.
    EXPECT_EQ (1, KDXFExportContext::KgetInstance().imageReferences.size());
}

// Editors come from the factory: by the first child's kind, pages in display order; by the
// child's class for one child.
TEST_F (CalvoriaBaseDeviceTest, EditorsAreMadeThroughTheFactoryByChildKind)
{
    // Stands in for the real editors and keeps the pointer the factory passed on, so a test can
    // tell which child an editor was made for.
    struct Editor : public KBaseObject
    {
        explicit Editor (void* edited) : edited (edited) {}
        void* edited;
    };
    // One function serves all three class names. The editors are told apart by their object ID and
    // not by their C++ type.
    const auto standIn = [] (void* extra) { return std::make_unique<Editor> (extra); };
    KTest::KScopedConstructor schematicEditors ("KSchematicEditor", standIn);
    KTest::KScopedConstructor pageEditors ("KControlPanelEditor", standIn);
    KTest::KScopedConstructor miniEditors ("KMiniControlPanelEditor", standIn);

    struct Case
    {
        const char* name;
        int childObjectID;
        int pages;
        int layout;
        int editorObjectID;
    };
    // A single schematic or mini page expects layout 0, the cases with several pages layout 1.
    const Case cases[] = {
        { "schematic", 130005, 1, 0, 220001 },
        { "mini page", 130004, 1, 0, 220005 },
        { "PC pages", 130010, 3, 1, 220004 },
        { "touch pages", 130009, 2, 1, 220011 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& device = makeModuleDevice();
        juce::Array<KBaseObject*> children;
        for (int i = 0; i < c.pages; ++i)
        {
            auto child = KObjectFactory::KcreateObjectAs<KBaseObject> (c.childObjectID, &device, nullptr);
            ASSERT_NE (nullptr, child);
            // With three pages the children get the orders 3, 2 and 1, so editors made in plain
            // child order would fail the comparison below.
            child->KsetDisplayOrder (c.pages - i); // shown in the reverse of child order
            // The device takes ownership; the array keeps plain pointers in child order for the
            // comparison.
            children.add (device.KaddChild (std::move (child)));
        }

        juce::OwnedArray<KBaseObject> editors;
        int layout = -1;
        ASSERT_TRUE (device.KcreateObjectEditor (nullptr, layout, editors));
        EXPECT_EQ (c.layout, layout);
        ASSERT_EQ (c.pages, editors.size());
        for (int i = 0; i < c.pages; ++i)
        {
            EXPECT_EQ (c.editorObjectID, editors[i]->KgetObjectID());
            // Of three editors, the first must edit children[2], which has display order 1.
            EXPECT_EQ (static_cast<void*> (children[c.pages - 1 - i]), static_cast<Editor*> (editors[i])->edited);
        }

        // The caller owns the editor returned for a single child, hence the unique_ptr.
        std::unique_ptr<KBaseObject> single (device.KcreateObjectEditorForChild (nullptr, children[0]));
        ASSERT_NE (nullptr, single);
        EXPECT_EQ (c.editorObjectID, single->KgetObjectID());
    }

    // A device without children has no first child to choose an editor by, so the call fails and
    // logs it.
    auto& empty = makeModuleDevice();
    juce::OwnedArray<KBaseObject> editors;
    int layout = -1;
    EXPECT_FALSE (empty.KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaBaseDevice::KcreateObjectEditor: Not able to obtain child for device"));
    // The project is an object of a class for which no editor is known here, and the answer is
    // null.
    EXPECT_EQ (nullptr, empty.KcreateObjectEditorForChild (nullptr, &project));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaBaseDevice->KcreateObjectEditorForChild: Child not found!"));
}

// A label edit of a Dante output reaches the rule through the label check; the device's
// modified mark covers its points and children; a clone leaves the mapping behind.
TEST_F (CalvoriaBaseDeviceTest, LabelCheckModifiedMarkAndClone)
{
    auto& device = makeModuleDevice();
    labelPorts (device, false, { "Main L", "Main R", "Fill" });
    auto* output = KCardDeviceTest::networkAudioPoints (device, false)[0];
    juce::String message;
    // The label is taken by the second output, so the general label check must return the refusal
    // and the message of the Dante output rule.
    EXPECT_FALSE (device.KcheckLabel (true, output, output, "Main R", message));
    EXPECT_EQ ("Detected duplicate label name for Dante output channels :Main R", message);

    auto child = KObjectFactory::KcreateObjectAs<KBaseObject> (130005, &device, nullptr);
    ASSERT_NE (nullptr, child);
    auto* schematic = dynamic_cast<KComponent*> (device.KaddChild (std::move (child)));
    ASSERT_NE (nullptr, schematic);
    // Setting and clearing are both checked on a child and on a point, as a mark left on either
    // would make the device look changed.
    device.KsetModifiedWithChildren (true);
    EXPECT_TRUE (schematic->KisModified());
    EXPECT_TRUE (output->KisModified());
    device.KsetModifiedWithChildren (false);
    EXPECT_FALSE (schematic->KisModified());
    EXPECT_FALSE (output->KisModified());

    ASSERT_TRUE (device.KmapPhysicalDevice (kCalvoriaBaseDante));
    auto& clone = makeModuleDevice();
    // The clone is a complete device that the call fills in. Its mapping must stay empty although
    // the source is mapped.
    device.KobjectClone (&clone, true);
    EXPECT_FALSE (clone.KisMapped());
    // This check has to precede the deliberate misuse below, because the log keeps its messages
    // until the end of the test.
    EXPECT_FALSE (log.Kcontains ("KCalvoriaBaseDevice::KobjectClone: Invalid object type!"));
    KNamedComponent other;
    // A target of another class is refused with a log message.
    device.KobjectClone (&other, true);
    EXPECT_TRUE (log.Kcontains ("KCalvoriaBaseDevice::KobjectClone: Invalid object type!"));
}
