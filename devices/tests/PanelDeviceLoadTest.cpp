/*
 * Checks how the two panel devices, the wall controller and the control device, are compiled for
 * and pushed to a physical unit. A typical test places a device with a page of controls, discovers
 * a unit with a recording proxy and maps it. It then runs compileUnit, which re-targets the pages
 * and rebuilds the driver list, and pushUnit, which builds one configuration and hands it to the
 * proxy as a command. The expectations read the answer, the message, the recorded command and what
 * the device still holds. Later tests build configurations directly, follow the DSP device lists
 * and open the page editors.
 */
#include "devices/tests/PanelDeviceTestWorld.h"

#include "definitions/KGenericProtocolDefinition.h"
#include "devices/KPanelDeviceLoad.h"
#include "model/KNamedComponent.h"
#include "tests/support/KTestEnvironment.h"

namespace
{
    using KPanelTest::addControl;
    using KPanelTest::RecordingProxy;

    // In both pairs the higher number is used first on the page. Lists expected in page order,
    // such as 4500012 before 4500007, would therefore differ from sorted ones.
    constexpr juce::uint32 panelLoadDoorProtocol = 2000300;
    constexpr juce::uint32 panelLoadAmpProtocol = 2000101;
    constexpr int panelLoadDriver = 4500012;
    constexpr int panelLoadOtherDriver = 4500007;

    // Compared whole, with the odd capital and the closing line break, so a change of wording in
    // the report line shows up here.
    const char* const panelLoadWallNotMapped =
        "Device \"Lobby Wall\" is NOT mapped to a physical device Yet. please map device to a physical device.\n";
    const char* const panelLoadDeskNotMapped =
        "Device \"Desk Control\" is NOT mapped to a physical device Yet. please map device to a physical device.\n";

    /** The bytes of a configuration buffer as text. */
    juce::String panelLoadText (const juce::uint8* data, juce::uint32 size)
    {
        // An empty buffer reads as an empty string without its pointer being touched.
        return size == 0 ? juce::String() : juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    }

    enum class PanelLoadTarget { none, wallController, wallPanel, controlProcessor, touchPanel };

    // The flag online is an input, given to the discovered unit, while mapped is the expected
    // outcome. A compile should report online just when both are true.
    struct PanelLoadCompileCase
    {
        const char* name;
        PanelLoadTarget target;
        bool online, mapped;
    };

    // Units are discovered under one fixed ID, kPanelID, so the loops that place a device call
    // startAgain before each case to get rid of the previous unit and its proxy.
    class PanelDeviceLoadTest : public KPanelTest::World
    {
    protected:
        /** A discovered unit of the kind (none for none), mapped by the device. */
        template <typename Device>
        void mapTo (Device& device, PanelLoadTarget target, bool online)
        {
            // The case none returns before the mapping check at the end. For the other kinds the
            // mapping itself must succeed, even when the unit is the wrong kind for the device;
            // the mismatch shows later, in the compile or the push.
            switch (target)
            {
                case PanelLoadTarget::none: return;
                case PanelLoadTarget::wallController: discoverUnit<KBrastelPhysicalDevice, KBrastelDeviceProxy> (KPanelTest::kPanelID, online); break;
                case PanelLoadTarget::wallPanel: discoverUnit<KJovFennaPhysicalDevice, KJovFennaDeviceProxy> (KPanelTest::kPanelID, online); break;
                case PanelLoadTarget::controlProcessor:
                    discoverUnit<KPembraControlPhysicalDevice, KPembraControlDeviceProxy> (KPanelTest::kPanelID, online);
                    break;
                case PanelLoadTarget::touchPanel: discoverUnit<KTapviewPhysicalDevice, KTapviewDeviceProxy> (KPanelTest::kPanelID, online); break;
            }
            EXPECT_TRUE (device.KmapPhysicalDevice (KPanelTest::kPanelID));
        }

        PanelDeviceLoadTest()
        {
            // The IDs in these texts have to equal panelLoadDoorProtocol and panelLoadAmpProtocol,
            // since the controls refer to the protocols by those constants.
            for (const char* text : {
                     "<DEFINITION ID=\"2000300\" NAME=\"DOOR_LINK\" DESC=\"Door link\" MANUFACTURER=\"Generic\" REMOTE_PORT=\"5000\""
                     " TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\"/>",
                     "<DEFINITION ID=\"2000101\" NAME=\"AMP_LINK\" DESC=\"Amplifier link\" MANUFACTURER=\"Generic\" REMOTE_PORT=\"5001\""
                     " TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\"/>" })
                addDefinition (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_GENERIC_PROTOCOL, KTest::KloadDefinition (std::make_unique<KGenericProtocolDefinition>(), text)));
        }

        /** Controls of every kind on the page: two of one Lua driver and one of another, two
            of one generic protocol and one of another, and a vendor control of component 3. */
        static void fillPage (KBaseContainer& page)
        {
            // The order matters twice. The expected driver and protocol lists follow first use,
            // with repeats dropped: drivers 4500012, 4500007 and protocols 2000300, 2000101. The
            // vendor control must stay seventh, because vendorControlOf fetches it by index 6.
            addControl (page, KControlBaseComponent::kLuaDriverParameter, KPanelTest::generic (panelLoadDriver));
            addControl (page, KControlBaseComponent::kGenericParameter, KPanelTest::generic (panelLoadDoorProtocol));
            addControl (page, KControlBaseComponent::kLuaDriverParameter, KPanelTest::generic (panelLoadOtherDriver));
            addControl (page, KControlBaseComponent::kGenericParameter, KPanelTest::generic (panelLoadAmpProtocol));
            addControl (page, KControlBaseComponent::kLuaDriverParameter, KPanelTest::generic (panelLoadDriver));
            addControl (page, KControlBaseComponent::kGenericParameter, KPanelTest::generic (panelLoadDoorProtocol));
            addControl (page, KControlBaseComponent::kVendorParameter, KPanelTest::vendor (0x99, 3));
        }

        KBrastelDevice& wallController (bool withControls = true)
        {
            // The name given here is the one that the expected messages and the last value of the
            // pushed command repeat.
            auto& device = place<KBrastelDevice> (KPanelTest::kWallControllerModel, "Lobby Wall");
            auto& page = addPage<BrastelPanelContainer> (device, KBrastelDevice::kPageObjectID, "Wall");
            if (withControls)
                fillPage (page);
            return device;
        }

        KPembraControlDevice& controlDevice (bool withControls = true)
        {
            auto& device = place<KPembraControlDevice> (KPanelTest::kControlModel, "Desk Control");
            // This page becomes child 0, which vendorControlOf and several tests fetch by index.
            auto& page = addPage<KPembraControlPanelContainer> (device, KPembraControlDevice::kPageObjectID, "Page 1");
            if (withControls)
                fillPage (page);
            return device;
        }

        /** The vendor control that fillPage puts last on the first page. */
        static KControlBaseComponent* vendorControlOf (KBaseContainer& device)
        {
            // Gives null when the first child is no container or its seventh child is no control,
            // so callers assert the result before using it.
            auto* page = dynamic_cast<KBaseContainer*> (device.KgetChild (0));
            return page != nullptr ? dynamic_cast<KControlBaseComponent*> (page->KgetChild (6)) : nullptr;
        }

        /** "ControlGenericProtocol.xml" as the processor's push writes it for the protocols. */
        static juce::String protocolFile (const juce::Array<juce::uint32>& protocols)
        {
            // The expected text comes from the same writer as the push, so a comparison tests
            // which protocols were passed and in what order, not the layout of the file.
            juce::MemoryOutputStream stream;
            EXPECT_TRUE (KPembraDSPDevice::KwriteControlGenericProtocolXML (stream, protocols));
            return stream.toString();
        }

        /** No per-device file is left behind in the application data folder. */
        void expectNoDeviceFileLeft (const char* name)
        {
            // Two places are checked: the device's own temporary file and a "temp_" file directly
            // in the application data folder.
            EXPECT_FALSE (KPembraDSPDevice::KgetDeviceTemporaryFile (KPanelTest::kPanelID, name).exists());
            EXPECT_FALSE (appData().getChildFile (juce::String ("temp_") + name).exists());
        }
    };
}

// The wall controller compiles only for a wall controller it is mapped to; then its pages are
// re-targeted, its driver list is rebuilt from them and online is the wall controller's.
TEST_F (PanelDeviceLoadTest, WallControllerCompilesForItsWallController)
{
    using Target = PanelLoadTarget;
    // A control processor can be mapped, yet the compile treats the device as unmapped, because
    // the kind of unit decides. A wall-panel I/O unit counts as a match, like a wall controller.
    const PanelLoadCompileCase cases[] = {
        { "not mapped", Target::none, true, false },
        { "control processor", Target::controlProcessor, true, false },
        { "wall controller online", Target::wallController, true, true },
        { "wall controller offline", Target::wallController, false, true },
        { "wall-panel I/O unit", Target::wallPanel, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startAgain();
        auto& device = wallController();
        // No control on the page uses driver 77. If it survives, the list was left alone; if it is
        // gone, the list was rebuilt from the pages.
        device.KaddInstalledDriver (77);
        mapTo (device, c.target, c.online);

        // The table sends component 3 to device 0x42. The vendor control was made for component 3
        // with device 0x99, so re-targeting turns its 0x99 into 0x42.
        const auto compiled = compileUnit (device, { { 3, 0x42 } });
        // Being unmapped is not a failure of the compile: the answer stays true, and the caller
        // learns of it from the mapped flag, the result 1 and the empty target name.
        EXPECT_TRUE (compiled.answer);
        EXPECT_EQ (c.mapped, compiled.mapped);
        EXPECT_EQ (c.mapped ? 77u : 1u, compiled.result);
        EXPECT_EQ (c.mapped ? juce::String ("Lobby Unit") : juce::String(), compiled.target);
        EXPECT_EQ (c.mapped && c.online, compiled.online);
        EXPECT_EQ (c.mapped ? 0u : 77u, compiled.state);
        EXPECT_TRUE (compiled.message.isEmpty());

        auto* vendorControl = vendorControlOf (device);
        ASSERT_NE (nullptr, vendorControl);
        // Unmapped, nothing changes: the pages keep what they address and the old driver list stays.
        EXPECT_EQ (c.mapped ? 0x42u : 0x99u, vendorControl->KgetParameterDeviceID (0));
        // A rebuilt list names the repeated driver once, at the place of its first use.
        EXPECT_EQ (c.mapped ? (juce::Array<int> { panelLoadDriver, panelLoadOtherDriver }) : (juce::Array<int> { 77 }),
                   device.KgetInstalledDrivers());
        // Compiling alone leaves no configuration in the device; that is the work of the push.
        EXPECT_EQ (nullptr, device.KgetPanelConfig());
    }
}

// The control device remaps its pages also when it is not mapped, and compiles for a control
// processor or a touch panel.
TEST_F (PanelDeviceLoadTest, ControlDeviceRemapsItsPagesEvenWhenUnmapped)
{
    using Target = PanelLoadTarget;
    // The matching kinds differ from those of the wall controller: here a wall controller unit is
    // the mismatch, and a control processor or a touch panel fits.
    const PanelLoadCompileCase cases[] = {
        { "not mapped", Target::none, true, false },
        { "wall controller", Target::wallController, true, false },
        { "control processor online", Target::controlProcessor, true, true },
        { "touch panel offline", Target::touchPanel, false, true },
        { "touch panel online", Target::touchPanel, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startAgain();
        auto& device = controlDevice();
        mapTo (device, c.target, c.online);

        const auto compiled = compileUnit (device, { { 3, 0x42 } });
        EXPECT_TRUE (compiled.answer);
        EXPECT_EQ (c.mapped, compiled.mapped);
        EXPECT_EQ (c.mapped ? 77u : 1u, compiled.result);
        EXPECT_EQ (c.mapped ? juce::String ("Lobby Unit") : juce::String(), compiled.target);
        EXPECT_EQ (c.mapped && c.online, compiled.online);
        // The state is 0 in the unmapped cases as well, unlike for the wall controller, because
        // the pages are handled before the mapping decides the result.
        EXPECT_EQ (0u, compiled.state);

        auto* vendorControl = vendorControlOf (device);
        ASSERT_NE (nullptr, vendorControl);
        // These two expectations do not depend on the case: pages and driver list are brought up
        // to date even with no fitting unit.
        EXPECT_EQ (0x42u, vendorControl->KgetParameterDeviceID (0));
        EXPECT_EQ ((juce::Array<int> { panelLoadDriver, panelLoadOtherDriver }), device.KgetInstalledDrivers());
    }
}

// The generic controls of the pages of both control devices carry the generic-protocol data of
// the device they address, as the project's table gives it to the compile; a control of another
// device keeps its own.
TEST_F (PanelDeviceLoadTest, GenericControlsCarryTheDataOfTheirDevice)
{
    struct Case { const char* name; bool wall; };
    for (const auto& c : { Case { "wall controller", true }, Case { "control device", false } })
    {
        SCOPED_TRACE (c.name);
        startAgain();
        // Held through the base class so that the same steps below can run for both kinds of
        // device.
        KBaseDevice* device = nullptr;
        if (c.wall)
        {
            auto& wall = wallController (false);
            // The wall controller has to be mapped, or its pages would stay as they are. The
            // control device in the other branch is left unmapped on purpose, since it updates its
            // pages either way.
            mapTo (wall, PanelLoadTarget::wallController, true);
            device = &wall;
        }
        else
        {
            device = &controlDevice (false);
        }
        auto* page = dynamic_cast<KBaseContainer*> (dynamic_cast<KBaseContainer&> (*device).KgetChild (0));
        ASSERT_NE (nullptr, page);

        // Adds a generic control for the given component whose data starts as the single word
        // 0x0001. The identifier is moved into the control, so the pointer is fetched back from
        // there and stays the control's property.
        const auto addressing = [page] (juce::uint16 permID) -> KDSPGenericParameterID*
        {
            auto identifier = std::make_unique<KDSPGenericParameterID>();
            identifier->KsetProtocol (panelLoadAmpProtocol);
            identifier->KsetDevicePermID (permID);
            // The qualified name selects the member of KDeviceGenericParameterID, the class whose
            // data the compile replaces and which is read back below.
            identifier->KDeviceGenericParameterID::KaddUInt16 (0x0001);
            auto& control = addControl (*page, KControlBaseComponent::kGenericParameter, std::move (identifier));
            return dynamic_cast<KDSPGenericParameterID*> (control.KgetFirstDSPParameterID());
        };
        auto* ofAmplifier = addressing (3);
        auto* ofOther = addressing (4);
        ASSERT_TRUE (ofAmplifier != nullptr && ofOther != nullptr);

        KDeviceGenericParameterID amplifier;
        amplifier.KaddUInt16 (0x1234);
        // Component 3 has data in the table and component 4 a null entry. The first control's word
        // therefore goes from 0x0001 to 0x1234, while the second keeps 0x0001: a null entry must
        // not wipe what the control holds.
        const auto compiled = compileUnit (*device, { { 3, 0x42 } }, { { 3, &amplifier }, { 4, nullptr } });
        EXPECT_TRUE (compiled.answer);

        juce::uint16 word = 0;
        EXPECT_TRUE (ofAmplifier->KDeviceGenericParameterID::KgetUInt16 (0, word));
        EXPECT_EQ (0x1234, word);
        EXPECT_TRUE (ofOther->KDeviceGenericParameterID::KgetUInt16 (0, word));
        EXPECT_EQ (0x0001, word);
    }
}

// A push puts the device file into the data buffer and the protocols the pages use, each once,
// into the extra buffer, and hands both with the driver text and the name to the wall
// controller; the temporary device file goes, the configuration is released.
TEST_F (PanelDeviceLoadTest, WallControllerPushesOnePanelConfiguration)
{
    // The second run has a page without controls. The push must still succeed, with an empty
    // driver text and an empty extra buffer in place of a protocol file without entries.
    for (const bool withControls : { true, false })
    {
        SCOPED_TRACE (withControls);
        startAgain();
        auto& device = wallController (withControls);
        auto& proxy = discoverUnit<KBrastelPhysicalDevice, KBrastelDeviceProxy>();
        ASSERT_TRUE (device.KmapPhysicalDevice (KPanelTest::kPanelID));
        // The compile has to come first: it builds the driver list from the pages, and the driver
        // text expected in the command is that list.
        ASSERT_TRUE (compileUnit (device).answer);

        const auto pushed = pushUnit (device);
        EXPECT_TRUE (pushed.answer) << pushed.message;
        EXPECT_TRUE (pushed.message.isEmpty());
        ASSERT_EQ (1u, proxy.commands.size());
        const auto& command = proxy.commands[0];
        EXPECT_EQ (KBaseProxy::kQueuedMode, command.mode);
        EXPECT_EQ (19, command.code);
        // The order of the values is fixed: configuration, driver text, device name.
        ASSERT_EQ (3, command.values.size());
        EXPECT_EQ (withControls ? juce::String ("4500012 4500007") : juce::String(), command.values[1].toString());
        EXPECT_EQ ("Lobby Wall", command.values[2].toString());

        // The configuration travels as an object inside the command's value. The recorded command
        // keeps it alive, so it can still be read here although the device has already let go of
        // it.
        auto* config = dynamic_cast<KCalvoriaPanelConfig*> (command.values[0].getObject());
        ASSERT_NE (nullptr, config);
        EXPECT_EQ (KPanelTest::kPanelID, config->KgetDeviceID());
        juce::uint32 size = 0, extraSize = 0;
        const auto* data = config->KgetDataBuffer (size);
        const auto* extra = config->KgetExtraDataBuffer (extraSize);

        // The device is saved again by its own writer, and the pushed bytes must match that file
        // completely, not just contain parts of it.
        const auto reference = appData().getChildFile ("reference.xml");
        ASSERT_TRUE (device.KsaveBrastelDeviceXML (reference));
        EXPECT_EQ (reference.loadFileAsString(), panelLoadText (data, size));
        EXPECT_EQ (32, config->KgetHash().length());
        // The door protocol is on two controls but is written once, and it comes first because it
        // is used first.
        EXPECT_EQ (withControls ? protocolFile ({ panelLoadDoorProtocol, panelLoadAmpProtocol }) : juce::String(),
                   panelLoadText (extra, extraSize));

        // The push must not leave its configuration behind in the device once the command is
        // handed over.
        EXPECT_EQ (nullptr, device.KgetPanelConfig());
        // The caller gets back the one unit whose loading it has to follow, already in state 3.
        EXPECT_EQ (1, pushed.monitored.size());
        EXPECT_EQ (3, pushed.monitored.getFirst()->KgetDeviceState());
        expectNoDeviceFileLeft ("BrastelDevice.xml");
    }
}

// Every way the wall controller's push fails appends its one line and answers false; the
// device holds no configuration afterwards.
TEST_F (PanelDeviceLoadTest, WallControllerPushFailuresAreReported)
{
    struct Case
    {
        const char* name;
        // Each case prepares its own failure through the world and the device; startAgain has
        // cleared everything before it runs.
        std::function<void (KPanelTest::World&, KBrastelDevice&)> arrange;
        juce::String message;
        size_t commands;
    };
    // The first two cases share one message, because a unit of the wrong kind is reported as no
    // mapping at all. The last two get past that check and fail at the proxy, so they carry the
    // loading error instead.
    const Case cases[] = {
        { "not mapped", [] (KPanelTest::World&, KBrastelDevice&) {}, panelLoadWallNotMapped, 0 },
        { "mapped to a control processor",
          [] (KPanelTest::World& w, KBrastelDevice& d)
          {
              w.discoverUnit<KPembraControlPhysicalDevice, KPembraControlDeviceProxy>();
              EXPECT_TRUE (d.KmapPhysicalDevice (KPanelTest::kPanelID));
          },
          panelLoadWallNotMapped, 0 },
        { "proxy refuses",
          [] (KPanelTest::World& w, KBrastelDevice& d)
          {
              // The unit fits and is mapped, but its proxy is told to refuse the command.
              w.discoverUnit<KBrastelPhysicalDevice, KBrastelDeviceProxy>().accept = false;
              EXPECT_TRUE (d.KmapPhysicalDevice (KPanelTest::kPanelID));
          },
          "Error Loading Netlist to Device:Lobby Wall\n", 1 },
        { "wall controller with another proxy",
          [] (KPanelTest::World& w, KBrastelDevice& d)
          {
              // The unit is of the right kind, yet its proxy belongs to a touch panel, so the
              // mapping succeeds and the push must still fail.
              w.discoverUnit<KBrastelPhysicalDevice, KTapviewDeviceProxy>();
              EXPECT_TRUE (d.KmapPhysicalDevice (KPanelTest::kPanelID));
          },
          "Error Loading Netlist to Device:Lobby Wall\n", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startAgain();
        auto& device = wallController();
        c.arrange (*this, device);
        // No compile runs before this push, so the failure and its message come from the push
        // alone.
        const auto pushed = pushUnit (device);
        EXPECT_FALSE (pushed.answer);
        EXPECT_EQ (c.message, pushed.message);
        EXPECT_EQ (nullptr, device.KgetPanelConfig());
        expectNoDeviceFileLeft ("BrastelDevice.xml");
    }
}

// A control processor gets the configuration and the name; a touch panel also the driver
// text. A refusal is reported with the control device's message.
TEST_F (PanelDeviceLoadTest, ControlDevicePushesToAProcessorOrATouchPanel)
{
    struct Case
    {
        const char* name;
        bool touchPanel, accept;
    };
    const Case cases[] = { { "control processor", false, true }, { "touch panel", true, true }, { "touch panel refuses", true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startAgain();
        auto& device = controlDevice();
        // The two proxy types differ, so just a pointer to the recorded commands is kept. It
        // points into the proxy and is good until the next startAgain.
        std::vector<KPembraLoadTest::RecordingProxy::Command>* commands = nullptr;
        if (c.touchPanel)
        {
            auto& proxy = discoverUnit<KTapviewPhysicalDevice, KTapviewDeviceProxy>();
            proxy.accept = c.accept;
            commands = &proxy.commands;
        }
        else
        {
            commands = &discoverUnit<KPembraControlPhysicalDevice, KPembraControlDeviceProxy>().commands;
        }
        ASSERT_TRUE (device.KmapPhysicalDevice (KPanelTest::kPanelID));
        ASSERT_TRUE (compileUnit (device).answer);

        const auto pushed = pushUnit (device);
        EXPECT_EQ (c.accept, pushed.answer);
        // The wording differs from the wall controller's, which speaks of a netlist where this
        // line speaks of a panel config.
        EXPECT_EQ (c.accept ? juce::String() : juce::String ("Error Loading Panel Config to Device:Desk Control\n"), pushed.message);
        // A refused command is recorded too, so the contents below are checked for the refusing
        // touch panel as well.
        ASSERT_EQ (1u, commands->size());
        const auto& values = commands->front().values;
        EXPECT_EQ (19, commands->front().code);
        // Three values for a touch panel, two for a processor, which gets no driver text. The name
        // is last in both, which is why it is read with getLast.
        ASSERT_EQ (c.touchPanel ? 3 : 2, values.size());
        EXPECT_EQ ("Desk Control", values.getLast().toString());
        if (c.touchPanel)
        {
            EXPECT_EQ ("4500012 4500007", values[1].toString());
        }

        auto* config = dynamic_cast<KCalvoriaPanelConfig*> (values[0].getObject());
        ASSERT_NE (nullptr, config);
        juce::uint32 size = 0, extraSize = 0;
        const auto* data = config->KgetDataBuffer (size);
        // The header type and the device element show that the data buffer holds a complete
        // control device file and not bare page content.
        EXPECT_TRUE (panelLoadText (data, size).contains ("<KELVAN_HEADER XML_TYPE=\"3\""));
        EXPECT_TRUE (panelLoadText (data, size).contains ("<PEMBRA_CONTROL_DEVICE"));
        const auto* extra = config->KgetExtraDataBuffer (extraSize);
        EXPECT_EQ (protocolFile ({ panelLoadDoorProtocol, panelLoadAmpProtocol }), panelLoadText (extra, extraSize));
        EXPECT_EQ (nullptr, device.KgetPanelConfig());
        expectNoDeviceFileLeft ("PembraControlDevice.xml");
    }

    // The remaining failure: with no unit mapped, the push reports the missing mapping and not the
    // config error of a refusal.
    startAgain();
    auto& unmapped = controlDevice();
    const auto pushed = pushUnit (unmapped);
    EXPECT_FALSE (pushed.answer);
    EXPECT_EQ (juce::String (panelLoadDeskNotMapped), pushed.message);
}

namespace
{
    /** A device of the class that can be given a configuration to hold, as it holds one while
        a push runs. */
    template <typename Device>
    class PanelLoadHoldingDevice : public Device
    {
    public:
        // The member is inherited from a base that depends on the template parameter, so it is
        // found only through "this".
        void hold (KCalvoriaPanelConfig* config) { this->panelConfig = config; }
    };
}

// A push that finds no mapped unit reports the device as not mapped; the wall controller then
// holds no configuration, while the control device leaves one it holds untouched.
TEST_F (PanelDeviceLoadTest, AnUnmappedPushReleasesAHeldConfigurationOnlyOnTheWallController)
{
    // This reference keeps the configuration alive after a device lets go of it, so its address
    // can still be compared.
    KCalvoriaPanelConfig::Ptr config (new KCalvoriaPanelConfig());
    const auto pushHolding = [&config] (auto& device, const char* name, const char* notMapped, bool keepsConfig)
    {
        SCOPED_TRACE (name);
        device.KsetName (name);
        device.hold (config.get());
        // Nothing is mapped, so the push ends at the mapping check. What differs is whether the
        // held configuration is dropped before that check, as by the wall controller, or left in
        // place, as by the control device.
        const auto pushed = pushUnit (device);
        EXPECT_FALSE (pushed.answer);
        EXPECT_EQ (juce::String (notMapped), pushed.message);
        EXPECT_EQ (keepsConfig ? config.get() : nullptr, device.KgetPanelConfig());
        EXPECT_TRUE (pushed.monitored.isEmpty());
    };

    // These devices are made directly and not placed in the project, as the holding class is
    // needed to set the configuration.
    PanelLoadHoldingDevice<KBrastelDevice> wall;
    pushHolding (wall, "Lobby Wall", panelLoadWallNotMapped, false);
    PanelLoadHoldingDevice<KPembraControlDevice> control;
    pushHolding (control, "Desk Control", panelLoadDeskNotMapped, true);
}

// A device file that cannot be written, or a protocol file whose writes fail, is never sent:
// the build answers no configuration and the push's "Cannot save" line.
TEST_F (PanelDeviceLoadTest, ConfigurationsThatCannotBeWrittenWholeAreNotBuilt)
{
    // The builder is called without a device, so each of its two writing steps can be made to fail
    // separately.
    KPanelDeviceLoad::KPanelPushRequest request;
    request.deviceID = KPanelTest::kPanelID;
    request.deviceName = "Desk Control";
    request.deviceFileName = "PembraControlDevice.xml";
    // Selects the line that is added to the message when a file cannot be written.
    request.notSavedRow = KDeviceReportLines::kPanelConfigNotSavedRow;
    request.protocols = { (int) panelLoadDoorProtocol, (int) panelLoadAmpProtocol };

    request.saveDeviceFile = [] (const juce::File&) { return false; };
    juce::String message;
    EXPECT_EQ (nullptr, KPanelDeviceLoad::KbuildPanelConfig (request, message));
    EXPECT_EQ ("Cannot save panel configuration for Device:Desk Control\n", message);

    // From here the device file is written successfully, so a failure can come only from the
    // protocol stream.
    request.saveDeviceFile = [] (const juce::File& file) { return file.replaceWithText ("<KELVAN/>"); };
    const auto whole = protocolFile ({ panelLoadDoorProtocol, panelLoadAmpProtocol });
    // The allowances make the stream fail at the start, part of the way through and three bytes
    // before the end. The last one matters most: a file that is almost complete must still count
    // as not written.
    for (const size_t allowance : { (size_t) 0, (size_t) 60, (size_t) whole.getNumBytesAsUTF8() - 3 })
    {
        SCOPED_TRACE ((int) allowance);
        request.openProtocolStream = [allowance] (const juce::File&) { return std::make_unique<KTest::KFailingOutputStream> (allowance); };
        // Lines are appended to the message, so it is emptied before each build.
        message = {};
        EXPECT_EQ (nullptr, KPanelDeviceLoad::KbuildPanelConfig (request, message));
        EXPECT_EQ ("Cannot save panel configuration for Device:Desk Control\n", message);
        expectNoDeviceFileLeft ("PembraControlDevice.xml");
    }

    // Without a stream of its own, the request falls back to the normal file output. The other
    // message row set next must stay unused, because this build succeeds and leaves the message
    // empty.
    request.openProtocolStream = nullptr;
    request.notSavedRow = KDeviceReportLines::kDesignNotSavedRow;
    message = {};
    const auto config = KPanelDeviceLoad::KbuildPanelConfig (request, message);
    ASSERT_NE (nullptr, config);
    EXPECT_TRUE (message.isEmpty());
    juce::uint32 size = 0, extraSize = 0;
    const auto* data = config->KgetDataBuffer (size);
    const auto* extra = config->KgetExtraDataBuffer (extraSize);
    EXPECT_EQ ("<KELVAN/>", panelLoadText (data, size));
    EXPECT_EQ (whole, panelLoadText (extra, extraSize));
    // The protocol file stays beside the device's other files.
    EXPECT_TRUE (KPembraDSPDevice::KgetDeviceTemporaryFile (KPanelTest::kPanelID, "ControlGenericProtocol.xml").existsAsFile());
}

// The DSP devices the pages address, each with the netlist hash its processor holds (empty
// for one no processor of the list is mapped to); the lists run in step.
TEST_F (PanelDeviceLoadTest, DSPDevicesCarryTheHeldNetlistHashes)
{
    auto& device = controlDevice (false);
    auto& page = *device.KgetChild (0);
    auto* container = dynamic_cast<KBaseContainer*> (&page);
    ASSERT_NE (nullptr, container);

    // With no addressed devices the list stays empty, and the attributes saved below must not
    // mention any DSP entry.
    device.KupdateDSPDevices ({});
    EXPECT_TRUE (device.KgetDSPDevices().isEmpty());
    juce::MemoryOutputStream attributes;
    ASSERT_TRUE (device.KsaveXMLAttribute (attributes, 0, 0));
    EXPECT_FALSE (attributes.toString().contains ("DSP_"));

    // Device 0x55 is addressed twice, around the processor. The list is expected to name it once,
    // at its first place.
    addControl (*container, KControlBaseComponent::kVendorParameter, KPanelTest::vendor (0x55));
    addControl (*container, KControlBaseComponent::kVendorParameter, KPanelTest::vendor (KPembraLoadTest::kProcessorID));
    addControl (*container, KControlBaseComponent::kVendorParameter, KPanelTest::vendor (0x55));

    auto& unmapped = placeProcessor (KPembraLoadTest::kProcessorModel, "Spare DSP");
    auto& processor = placeProcessor();
    discover();
    ASSERT_TRUE (processor.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));
    // The netlist hash compared below comes from this compile, which needs the processor mapped
    // first.
    ASSERT_TRUE (compile (processor).answer);
    ASSERT_EQ (32, processor.KgetNetlistHash().length());

    // The list also holds the control device itself and a processor that is mapped to nothing.
    // Neither may contribute a hash or upset the search.
    device.KupdateDSPDevices ({ &device, &unmapped, &processor });
    EXPECT_EQ ((juce::Array<juce::uint64> { 0x55, KPembraLoadTest::kProcessorID }), device.KgetDSPDevices());
    // Index 0 belongs to 0x55, which has no processor in the list, so an empty string holds its
    // place. Without it, the processor's hash at index 1 would move to the wrong device.
    EXPECT_EQ ((juce::StringArray { "", processor.KgetNetlistHash() }), device.KgetDSPHashes());

    // Collecting alone gathers the two IDs again but drops the hashes, so KupdateDSPDevices has to
    // run before the hashes are used.
    device.KcollectDSPDevices();
    EXPECT_EQ (2, device.KgetDSPDevices().size());
    EXPECT_TRUE (device.KgetDSPHashes().isEmpty());
}

// Page editors by display order, stopping at the first order no child has; the wall controller
// edits its first page, which must be a wall page.
TEST_F (PanelDeviceLoadTest, EditorsFollowThePages)
{
    // Plain components stand in under the editors' class names, so editors can be created and
    // counted without any real user interface. The registrations last as long as these two
    // objects.
    KTest::KScopedConstructor pageEditor ("KControlPanelEditor", [] (void*) { return std::make_unique<KNamedComponent>(); });
    KTest::KScopedConstructor wallEditor ("BrastelControlPanelEditor", [] (void*) { return std::make_unique<KNamedComponent>(); });

    auto& control = controlDevice (false);
    auto* first = control.KgetChild (0);
    auto& third = addPage<KPembraControlPanelContainer> (control, KPembraControlDevice::kPageObjectID, "Page 3");
    // Leaves a gap at order 1, so the walk over the pages stops after the first and a single
    // editor is made. Moving the page to order 1 closes the gap and gives two.
    third.KsetDisplayOrder (2);

    int layout = -1;
    juce::OwnedArray<KBaseObject> editors;
    EXPECT_TRUE (control.KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (1, layout);
    EXPECT_EQ (1, editors.size());
    third.KsetDisplayOrder (1);
    editors.clear();
    EXPECT_TRUE (control.KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (2, editors.size());
    // The caller owns the returned editor, hence the smart pointer.
    std::unique_ptr<KBaseObject> childEditor (control.KcreateObjectEditorForChild (nullptr, first));
    EXPECT_NE (nullptr, childEditor);

    auto& wall = place<KBrastelDevice> (KPanelTest::kWallControllerModel, "Lobby Wall");
    editors.clear();
    // The wall controller has no page yet, so there is nothing to edit, and the call fails with a
    // log line.
    EXPECT_FALSE (wall.KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_TRUE (log.Kcontains ("KBrastelDevice::KcreateObjectEditor: Not able to obtain Brastel panel for device"));
    // The page belongs to the control device, so the wall controller must refuse it.
    EXPECT_EQ (nullptr, wall.KcreateObjectEditorForChild (nullptr, first));
    EXPECT_TRUE (log.Kcontains ("KBrastelDevice->KcreateObjectEditorForChild: Child not found!"));

    addPage<BrastelPanelContainer> (wall, KBrastelDevice::kPageObjectID, "Wall");
    // Reset so that the 0 expected below is shown to be set by the call; the control device
    // answered 1.
    layout = -1;
    EXPECT_TRUE (wall.KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (0, layout);
    EXPECT_EQ (1, editors.size());

    // A control device's default page is "Page 1"; a wall controller without a page document gets none.
    auto& fresh = place<KPembraControlDevice> (KPanelTest::kControlModel, "Fresh");
    auto* page = fresh.KcreateDefaultChild();
    ASSERT_NE (nullptr, page);
    EXPECT_EQ ("Page 1", dynamic_cast<KPembraControlPanelContainer*> (page)->KgetName());
    // The wall controller's default page depends on a page document. With none to read, the call
    // gives null and logs the error.
    EXPECT_EQ (nullptr, wall.KcreateDefaultChild());
    EXPECT_TRUE (log.Kcontains ("KBrastelDevice::KcreateDefaultChild: Error creating child Brastel panel"));
}

namespace
{
    /** A page whose re-targeting fails with its own code and line. */
    template <typename Page>
    class PanelLoadFailingPage : public Page
    {
    public:
        // Returns a code and a line that the compile has to pass on unchanged; the code 2 differs
        // from the 1 of an unmapped device, so the two cannot be confused.
        bool KremapControlDevices (const KDeviceIDMap&, const KDeviceIDMap&, const KGenericProtocolDataMap&, const KDSPTypeMap&,
                                   int& errorCode, juce::String& errorText) override
        {
            errorCode = 2;
            errorText << "page failed\n";
            return false;
        }
    };
}

// A page that cannot be re-targeted fails the compile with its code and line; the control
// device fails so even when it is not mapped.
TEST_F (PanelDeviceLoadTest, APageThatCannotBeRemappedFailsTheCompile)
{
    auto& wall = wallController (false);
    // The failing page comes after an ordinary one, so a failure on a later page must fail the
    // whole compile too.
    wall.KaddChild (new PanelLoadFailingPage<BrastelPanelContainer>());
    mapTo (wall, PanelLoadTarget::wallController, true);
    const auto wallCompiled = compileUnit (wall);
    // The answer is false here, whereas an unmapped device answers true: only a real error stops
    // the compile.
    EXPECT_FALSE (wallCompiled.answer);
    EXPECT_EQ (2u, wallCompiled.result);
    EXPECT_EQ ("page failed\n", wallCompiled.message);
    EXPECT_EQ (nullptr, wall.KgetPanelConfig());

    auto& control = controlDevice (false);
    control.KaddChild (new PanelLoadFailingPage<KPembraControlPanelContainer>());
    // No unit is mapped, yet the result is the page's 2 and not 1, because the control device
    // handles its pages before it looks at the mapping.
    const auto controlCompiled = compileUnit (control);
    EXPECT_FALSE (controlCompiled.answer);
    EXPECT_FALSE (controlCompiled.mapped);
    EXPECT_EQ (2u, controlCompiled.result);
    EXPECT_EQ ("page failed\n", controlCompiled.message);
}
