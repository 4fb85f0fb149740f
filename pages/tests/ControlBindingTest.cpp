/*
 * Checks how a control turns device values into raw values, scaled values and texts, and how it
 * takes values from its two sources, an offline module or online DSP proxies. Tests build an
 * identifier, bind it to a definition loaded by the fixture, set a value and read back the derived
 * forms. Attaching to a module switches the control offline, and remapping to a device fetches
 * counted proxies from the manager. Views registered as listeners record what the control
 * announces. The proxy manager, the link table and the control data are shared singletons, so
 * controls must go before them and the state is cleared between tests.
 */
#include "definitions/KAWDSPModuleDefinition.h"
#include "devices/KPembraDSPDevice.h"
#include "dsp/KControlDSPData.h"
#include "dsp/KDSPData.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KParameterBlocks.h"
#include "foundation/KDeviceLinkTable.h"
#include "model/modules/KCompilableComponent.h"
#include "model/modules/KModulePreset.h"
#include "pages/KControlBaseComponent.h"
#include "pages/tests/KPagesTestModule.h"
#include "project/KProjectContainer.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // A module of two parameters: a level in hundredths within 0 to 1000 (step 5), and a
    // meter that holds no current value.
    const char* const bindingTestModule = R"XML(<DEFINITION ID="9104" NAME="LEVEL__0" DESC="Level" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="250" D_MIN="0" D_MAX="1000" D_STEP="5" PRECISION="2" UNIT="dB"/>
      <DSP_PARAMETER ID="3" NAME="Meter" VT="0" DEFAULT="0" D_MIN="0" D_MAX="10" MODTYPE="1" NON_CURRENT_VALUE_PARAM="TRUE"/>
    </DEFINITION>)XML";

    constexpr juce::uint64 bindingTestDevice = 0x0A0B0C0D0E01ull;

    // The defaults address the level on channel 0 of the test device; parameter 3 is the meter.
    // The definition name has to match the one in the XML above, and the key is refreshed last,
    // after all the bytes it is built from.
    std::unique_ptr<KDSPKelvanParameterID> bindingTestVendor (juce::uint8 parameter = 2, juce::uint8 channel = 0,
                                                              juce::uint64 device = bindingTestDevice)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("LEVEL__0");
        identifier->KsetModuleID (4);
        identifier->KsetParameterNumber (parameter);
        identifier->KsetChannel (channel);
        identifier->KsetDevicePhysicalID (device);
        identifier->KupdateParameterKey();
        return identifier;
    }

    // An identifier with the given device range. The maximum is set before the minimum because a
    // fresh range is 0 to 0, and a minimum of 5 would otherwise stand above its maximum for a
    // moment. Each setter must accept its value; whether it changed anything is not looked at.
    std::unique_ptr<KDSP3rdPartyParameterID> bindingTestThirdParty (int dspMinimum, int dspMaximum, int decimals = 0, int format = 0)
    {
        auto identifier = std::make_unique<KDSP3rdPartyParameterID>();
        bool changed = false;
        EXPECT_TRUE (identifier->KsetMaximum (dspMaximum, changed));
        EXPECT_TRUE (identifier->KsetMinimum (dspMinimum, changed));
        EXPECT_TRUE (identifier->KsetDecimal (decimals, changed));
        EXPECT_TRUE (identifier->KsetValueFormat (format, changed));
        return identifier;
    }

    // The device range here is what the control's own limits are scaled onto: under a control of 0
    // to 100, the device value 500 of 0 to 1000 reads as 50.
    std::unique_ptr<KDSPGenericParameterID> bindingTestGeneric (int dspMinimum, int dspMaximum)
    {
        auto identifier = std::make_unique<KDSPGenericParameterID>();
        identifier->KsetMinimum (dspMinimum);
        identifier->KsetMaximum (dspMaximum);
        return identifier;
    }

    /** A control of the kind, with its identifier, its limits and its definition bound. */
    std::unique_ptr<KControlBaseComponent> bindingTestControl (int kind, std::unique_ptr<KDSPParameterID> identifier,
                                                               juce::int32 maximum = KControlBaseComponent::kUnsetMaximum,
                                                               juce::int32 minimum = KControlBaseComponent::kUnsetMinimum)
    {
        return KPagesTest::KmakeBoundControl (kind, std::move (identifier), maximum, minimum);
    }

    /** Records what a control tells its views. */
    struct BindingTestView : KControlComponentListener
    {
        // States are kept in the order told, so a test can check the last one or the whole
        // sequence, while for values the count is enough.
        void KcontrolOnlineStateChanged (KControlBaseComponent*, bool state) override { states.push_back (state); }
        void KcontrolValueChanged (KControlBaseComponent*) override { ++values; }

        std::vector<bool> states;
        int values = 0;
    };

    /** bindingTestWithValues gives it a current-value list. */
    using BindingTestModule = KPagesTest::KTestModule;

    // Loading a component element with a preset inside is what gives the module its current-value
    // list. The assertions return from this helper alone, so a failure here is recorded but the
    // calling test goes on.
    void bindingTestWithValues (BindingTestModule& module)
    {
        const auto element = KTest::KparseXML (R"(<COMPONENT><PRESET ID="1000"/></COMPONENT>)");
        ASSERT_NE (nullptr, element);
        module.KloadXML (*element);
        ASSERT_NE (nullptr, module.KgetCurrentValueList());
    }

    class ControlBindingTest : public ::testing::Test
    {
    protected:
        // Declared first, so it is destroyed last, after the log capture and the module definition
        // below.
        KTest::KScopedCoreObjects coreObjects;

        void TearDown() override
        {
            // Links set by one test would steer the channel writes of the next, and a pending
            // proxy release would falsify its check of that flag, so both are cleared while the
            // fixture's members still exist.
            KDeviceLinkTable::KdeleteInstance();
            KDSPProxy::KclearReleasePending();
        }

        KTest::KLogCapture log { 2 };
        // Registers the two-parameter definition for the duration of one test; controls built in
        // the test find their limits, unit and default through it.
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (bindingTestModule) };
    };

    /** The same, with recording proxies made by the manager; controls of a test are declared
        after it, so they let their proxies go before the manager is deleted. */
    class ControlProxyTest : public ControlBindingTest
    {
    protected:
        KTest::KScopedDSPRecordingProxies recording;

        KTest::KDSPRecordingProxy* proxyOf (KControlBaseComponent& control, int index)
        {
            // The cast gives null for a proxy that is not a recording one, for example when the
            // manager made it without the recording factory.
            return dynamic_cast<KTest::KDSPRecordingProxy*> (control.KgetDSPProxies()[index]);
        }

        // Puts a proxy into a chosen state without any network traffic. Having received a value is
        // marked separately from being online, because a control looks at both.
        static void bindingTestDeliver (KTest::KDSPRecordingProxy& proxy, bool online, bool received)
        {
            proxy.KsetOnlineFlag (online);
            if (received)
                proxy.kmarkValueReceived();
        }
    };
}

TEST_F (ControlBindingTest, EachKindDerivesItsValueForms)
{
    // Kind 1: hundredths within 0 to 1000.
    auto vendor = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor());
    ASSERT_NE (nullptr, vendor->KgetParameterDefinition());
    EXPECT_EQ (250, (int) vendor->KgetCurrentValue()) << "the definition's default";
    // Precision 2 means hundredths: 3.456 becomes 345.6 and is rounded to 346.
    EXPECT_EQ (346, (int) vendor->KsetValueFromDouble (3.456));
    EXPECT_EQ (346, (int) vendor->KsetValueFromDouble (12.5)) << "1250 lies above the effective maximum";
    vendor->KrefreshValueText();
    // The raw value stays in hundredths, the scaled one is divided by 100, and the text adds the
    // definition's unit.
    EXPECT_EQ (346, vendor->KgetRawValue());
    EXPECT_DOUBLE_EQ (3.46, vendor->KgetScaledValue());
    EXPECT_EQ ("3.46dB", vendor->KgetValueText());
    // The range check gives the current value for an input outside the limits, 1250 against 1000
    // here, and the converted one for an input inside: 5.0 becomes 500.
    EXPECT_EQ (346, vendor->KgetDSPValueInRange (12.5));
    EXPECT_EQ (500, vendor->KgetDSPValueInRange (5.0));

    // Kind 2: a control range of 0 to 100 over a device range of 0 to 255.
    auto thirdParty = bindingTestControl (KControlBaseComponent::k3rdPartyParameter, bindingTestThirdParty (0, 255), 100, 0);
    // 50 of 100 on a device range of 255 is 50 * 255 / 100 = 127.5, which becomes 127.
    EXPECT_EQ (127, (int) thirdParty->KsetValueFromDouble (50.0)) << "the integer division truncates";
    // The same device value has two texts: scaled to the control's range it reads 100, in the
    // device's own range 255.
    EXPECT_EQ ("100", thirdParty->KgetControlValueText (255));
    EXPECT_EQ ("255", thirdParty->KgetDSPValueText (255));
    thirdParty->KsetCurrentValue (255);
    EXPECT_EQ (100, thirdParty->KgetRawValue());
    EXPECT_EQ ("100", thirdParty->KgetValueText());

    // Decimal value texts of 3rd-party parameters.
    auto decimals = bindingTestControl (KControlBaseComponent::k3rdPartyParameter, bindingTestThirdParty (0, 1000, 2, 1), 1000, 0);
    // Device and control range are equal here, so scaling leaves 250 as it is and the two decimals
    // alone turn it into 2.50.
    EXPECT_EQ ("2.50", decimals->KgetControlValueText (250));
    EXPECT_DOUBLE_EQ (2.5, decimals->KgetControlDoubleValue (250));

    // Kinds 3 and 4: a generic parameter of 0 to 1000 under a control of 0 to 100.
    for (int kind : { KControlBaseComponent::kGenericParameter, KControlBaseComponent::kLuaDriverParameter })
    {
        SCOPED_TRACE (kind);
        auto generic = bindingTestControl (kind, bindingTestGeneric (0, 1000), 100, 0);
        generic->KsetCurrentValue (500);
        // Down from the device, 500 * 100 / 1000 gives 50; the way up two lines below gives 25 *
        // 1000 / 100 = 250.
        EXPECT_EQ (50, generic->KgetRawValue());
        EXPECT_EQ ("50", generic->KgetValueText());
        EXPECT_EQ (250, (int) generic->KsetValueFromDouble (25.0));
        // The current value is 250 by now, so this text comes from the argument and not from the
        // control's state.
        EXPECT_EQ ("50", generic->KgetControlValueText (500));
    }

    // Kind 5: the parameter of the AW module that the identifier's handle names.
    auto awModule = std::make_unique<KAWDSPModuleDefinition>();
    // A non-zero result means the definition was loaded. The parser's result is a temporary that
    // lives until the end of this statement, long enough for the load.
    ASSERT_NE (0, awModule->KloadXML (KTest::KparseXML (R"(<DEFINITION ID="9106" NAME="AWLEVEL0" DESC="Level">
      <AW_DSP_PARAMETER ID="0" NAME="Level" HANDLE="level" OFFSET="0" D_MIN="0" D_MAX="1000" DEFAULT="250" D_STEP="5" UNIT="dB" PRECISION="2"/>
    </DEFINITION>)").get()));
    // The definition has to be registered before the control is bound further down, because
    // binding looks it up by the module name and handle that the identifier reads from its XML.
    const KTest::KScopedDefinition awDefinition { K_LIBRARY_AW_DSP, std::move (awModule) };
    auto gallentaID = std::make_unique<KDSPGallentaParameterID>();
    const auto gallentaElement = KTest::KparseXML (R"(<GALLENTA_CONTROL MN="AWLEVEL0" DESC_NAME="Level" HANDLE="level"/>)");
    ASSERT_NE (nullptr, gallentaElement);
    gallentaID->KloadDSPParamXMLAttribute (*gallentaElement);
    auto gallenta = bindingTestControl (KControlBaseComponent::kGallentaParameter, std::move (gallentaID));
    ASSERT_NE (nullptr, gallenta->KgetParameterDefinition());
    gallenta->KsetCurrentValue (125);
    EXPECT_EQ ("1.25dB", gallenta->KgetValueText());
}

TEST_F (ControlBindingTest, AnEqualValueTellsNobodyAndUnboundKindsStoreNothing)
{
    auto control = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor());
    BindingTestView view;
    control->KaddControlListener (&view);
    // 250 is the default that binding has already stored, so this is the equal value that must not
    // reach the view.
    control->KsetCurrentValue (250);
    EXPECT_EQ (0, view.values);
    control->KsetCurrentValue (300);
    EXPECT_EQ (1, view.values);
    // The view is declared after the control and is destroyed before it, so it has to leave the
    // control's list first; it is used again for the second control.
    control->KremoveControlListener (&view);

    // No definition: told, but nothing stored.
    auto unbound = std::make_unique<KControlBaseComponent>();
    unbound->KobjectInitialize();
    // An initialised control without a definition starts at -1, which makes it visible below that
    // 7 was not stored.
    EXPECT_EQ (-1, (int) unbound->KgetCurrentValue());
    unbound->KaddControlListener (&view);
    unbound->KsetCurrentValue (7);
    // The count runs on from the first control: one for the 300 there and one for the 7 here.
    EXPECT_EQ (2, view.values);
    EXPECT_EQ (-1, (int) unbound->KgetCurrentValue());
    unbound->KremoveControlListener (&view);
}

TEST_F (ControlBindingTest, EmptyRangesKeepTheValueInsteadOfDividingByZero)
{
    // The first two rows empty the device range and the last two the control range. Each has a row
    // at 5 as well as at 0, because a range is empty when its ends are equal, not when they are
    // zero.
    const struct
    {
        int dspMinimum, dspMaximum, minimum, maximum;
    } cases[] = {
        { 0, 0, 0, 100 },   // a fresh identifier's device range
        { 5, 5, 0, 100 },
        { 0, 255, 0, 0 },   // an empty control range
        { 0, 255, 5, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dspMinimum) + ".." + juce::String (c.dspMaximum) + " onto " + juce::String (c.minimum) + ".." + juce::String (c.maximum));
        auto control = bindingTestControl (KControlBaseComponent::k3rdPartyParameter, bindingTestThirdParty (c.dspMinimum, c.dspMaximum),
                                           c.maximum, c.minimum);
        // What a control holds after binding to such a range is not the point here, so the
        // starting values are read and compared with later ones instead of being written as
        // constants.
        const auto before = control->KgetCurrentValue();
        const auto raw = control->KgetRawValue();

        if (c.dspMinimum == c.dspMaximum)
        {
            // Going from device to control divides by the device span, which is 0 here, so neither
            // the stored value nor the raw one may move and the text for a value is empty.
            control->KsetCurrentValue (7);
            EXPECT_EQ (raw, control->KgetRawValue());
            EXPECT_EQ (before, control->KgetCurrentValue());
            EXPECT_EQ ("", control->KgetControlValueText (7));
        }
        else
        {
            // Going from control to device divides by the control span instead, so with an empty
            // control range this is the direction that has to give back the old value.
            EXPECT_EQ (before, control->KsetValueFromDouble (50.0));
        }
        EXPECT_TRUE (log.Kcontains ("value kept"));
    }
}

TEST_F (ControlBindingTest, UnsetLimitsSpanTheWholeRangeWithoutOverflow)
{
    // MAX - MIN of the unset limits does not fit 32 bits.
    auto control = bindingTestControl (KControlBaseComponent::k3rdPartyParameter, bindingTestThirdParty (0, 255));
    // The top of the device range must land exactly on the control's maximum, and 0 below exactly
    // on its minimum. A span that had wrapped around would miss these ends.
    control->KsetCurrentValue (255);
    EXPECT_EQ (KControlBaseComponent::kUnsetMaximum, control->KgetRawValue());
    control->KsetCurrentValue (0);
    EXPECT_EQ (KControlBaseComponent::kUnsetMinimum, control->KgetRawValue());
}

TEST_F (ControlBindingTest, EffectiveLimitsIntersectTheDefinition)
{
    // With a definition bound, the smaller maximum, the larger minimum and the larger step win. In
    // the wider case 2000 is cut to 1000, -10 is raised to 0 and a step of 2 becomes the
    // definition's 5. Without a definition the control's own values pass through, unset ones
    // included.
    const struct
    {
        const char* name;
        bool bound;
        juce::int32 maximum, minimum, step;
        int effectiveMaximum, effectiveMinimum, effectiveStep;
    } cases[] = {
        { "unset, unbound", false, KControlBaseComponent::kUnsetMaximum, KControlBaseComponent::kUnsetMinimum, KControlBaseComponent::kUnsetStep,
          KControlBaseComponent::kUnsetMaximum, KControlBaseComponent::kUnsetMinimum, KControlBaseComponent::kUnsetStep },
        { "unset, bound", true, KControlBaseComponent::kUnsetMaximum, KControlBaseComponent::kUnsetMinimum, KControlBaseComponent::kUnsetStep, 1000, 0, 5 },
        { "narrower", true, 500, 10, 10, 500, 10, 10 },
        { "wider", true, 2000, -10, 2, 1000, 0, 5 },
        { "own, unbound", false, 500, 10, 10, 500, 10, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto control = c.bound ? bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor())
                               : std::make_unique<KControlBaseComponent>();
        // The limits are set after the definition was bound, so the effective values have to
        // follow later changes too.
        control->KsetMaximum (c.maximum);
        control->KsetMinimum (c.minimum);
        control->KsetStep (c.step);
        EXPECT_EQ (c.effectiveMaximum, control->KgetEffectiveMaximum());
        EXPECT_EQ (c.effectiveMinimum, control->KgetEffectiveMinimum());
        EXPECT_EQ (c.effectiveStep, control->KgetEffectiveStep());
    }
}

TEST_F (ControlBindingTest, DynamicNamesReplaceDefinitionTexts)
{
    auto control = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor());
    const juce::StringArray names { "Low", "", "High" };
    control->KsetDynamicDisplayNames (&names);

    // The device value is the index into the names: 0 gives the first, 1 meets the empty one, 2
    // gives the third, and 3 lies past the end and falls back to the definition's text.
    EXPECT_EQ ("Low", control->KgetDSPValueText (0));
    EXPECT_EQ ("0.01dB", control->KgetDSPValueText (1)) << "an empty name falls back";
    EXPECT_EQ ("High", control->KgetControlValueText (2));
    EXPECT_EQ ("0.03dB", control->KgetDSPValueText (3));

    // Clearing the names unsets the limits that went with them.
    control->KsetMaximum (9);
    // The 9 set just before must be gone afterwards, which shows that clearing the names resets a
    // limit whoever set it.
    control->KclearDynamicDisplayNames();
    EXPECT_EQ (KControlBaseComponent::kUnsetMaximum, control->KgetMaximum());
}

TEST_F (ControlBindingTest, OnlineAndOfflineEachIgnoreTheOtherPath)
{
    BindingTestModule schematic;
    bindingTestWithValues (schematic);
    auto control = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor());
    auto* primary = control->KgetFirstDSPParameterID();
    // Stored before the control is attached, so the control can get 480 only by reading the module
    // itself.
    schematic.KgetCurrentValueList()->KsetValue (primary->KgetParameterAddress(), 480);

    // Online (the initial mode): a module update is logged and ignored.
    control->KcurrentValueUpdatedHandler (primary->KgetParameterAddress(), true);
    // The update was forced and its address is the control's own, so it is the mode alone that
    // turned it away. The value stays at the default 250.
    EXPECT_TRUE (log.Kcontains ("KControlBaseComponent::KcurrentValueUpdatedHandler: Received data update while NOT in offline mode!"));
    EXPECT_EQ (250, (int) control->KgetCurrentValue());

    // Offline: attaching takes the module's value; a proxy broadcast is logged and ignored.
    BindingTestView view;
    control->KaddControlListener (&view);
    control->KattachToModule (&schematic);
    EXPECT_EQ (480, (int) control->KgetCurrentValue());
    // Attaching tells the view exactly once, and tells it that the control is usable although no
    // proxy exists.
    EXPECT_EQ (std::vector<bool> { true }, view.states);

    KDSPKelvanProxy stray;
    // Called directly instead of through a broadcast, since the stray proxy belongs to no control
    // and the refusal depends on the mode.
    control->changeListenerCallback (&stray);
    EXPECT_TRUE (log.Kcontains ("KControlBaseComponent::changeListenerCallback: Received DSP proxy update while NOT in online mode!"));
    EXPECT_EQ (480, (int) control->KgetCurrentValue());

    // An address outside the key set changes nothing unless forced; no module value is logged.
    schematic.KgetCurrentValueList()->KsetValue (primary->KgetParameterAddress(), 520);
    control->KcurrentValueUpdatedHandler (0x7F7F7F7F, false);
    EXPECT_EQ (480, (int) control->KgetCurrentValue());
    // The force flag skips the check of the address, and the value is then read for the control's
    // own identifier, not for the address passed in. That is how 520 arrives.
    control->KcurrentValueUpdatedHandler (0x7F7F7F7F, true);
    EXPECT_EQ (520, (int) control->KgetCurrentValue());

    // Channel 6 has no entry in the module's list, so the forced read finds nothing and must log
    // it. The key set is rebuilt because the channel is part of the address.
    control->KsetDSPParameterChannelID (6);
    control->KrebuildParameterKeySet();
    control->KcurrentValueUpdatedHandler (0, true);
    EXPECT_TRUE (log.Kcontains ("KControlBaseComponent::KcurrentValueUpdatedHandler: Not able to obtain DSP value from module object"));
    control->KremoveControlListener (&view);
}

TEST_F (ControlBindingTest, ControllerAndSchedulerStandInsResolveThroughTheProject)
{
    // Declared before the controls that take it as their parent, so it outlives them.
    KProjectContainer project;
    const struct
    {
        // Device 13 has both options but comes last. It must not be chosen, which proves that the
        // first match in child order counts and not the last.
        juce::uint16 componentID;
        bool controller, scheduler;
    } processors[] = { { 11, false, true }, { 12, true, false }, { 13, true, true } };

    for (const auto& p : processors)
    {
        auto device = std::make_unique<KPembraDSPDevice>();
        device->KsetComponentID (p.componentID);
        device->KsetControllerOption (p.controller);
        device->KsetScheduleOption (p.scheduler);
        // The project takes over the released device and holds it for the rest of the test.
        project.KaddChild (device.release());
    }

    // Maps permanent IDs to physical ones. The IDs 0xFFFE and 0xFFFF have no row: they are first
    // resolved to a processor of the project, whose component ID is then looked up, so 0xFFFE
    // leads to 12 and on to 0x1212.
    const KDeviceIDMap devices { { 11, 0x1111 }, { 12, 0x1212 }, { 13, 0x1313 }, { 7, 0x0707 } };
    const struct
    {
        juce::uint16 permID;
        bool inProject;
        juce::uint64 device;
    } cases[] = {
        { 0xFFFE, true, 0x1212 },     // the first with CONTROLLER_OPTION
        { 0xFFFF, true, 0x1111 },     // the first with SCHEDULE_OPTION
        { 7, true, 0x0707 },
        { 0xFFFE, false, 0x9999 },    // without a project the identifier keeps its device
        { 0, true, 0x9999 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.permID) + (c.inProject ? " in a project" : " alone"));
        auto control = std::make_unique<KControlBaseComponent>();
        // Starts at a device that is in no row of the map, so an unchanged 0x9999 shows that
        // nothing was resolved. That is also the result for the permanent ID 0.
        auto identifier = bindingTestVendor (2, 0, 0x9999);
        identifier->KsetDevicePermID (c.permID);
        control->KappendDSPParameterID (std::move (identifier));
        if (c.inProject)
            control->KsetParent (&project);

        control->KremapDeviceIDs (devices, {}, {}, {});
        EXPECT_EQ (c.device, control->KgetParameterDeviceID (0));
        // Only the physical ID is replaced. The permanent ID stays as it was, so a later remap can
        // resolve the same choice again.
        EXPECT_EQ (c.permID, control->KgetFirstDSPParameterID()->KgetDevicePermID());
    }
}

TEST_F (ControlBindingTest, ExpandingToAllDevicesNamesTheProcessorModuleByType)
{
    auto control = std::make_unique<KControlBaseComponent>();
    auto identifier = bindingTestVendor();
    identifier->KsetModuleDefinitionName ("CPU____0");
    control->KappendDSPParameterID (std::move (identifier));
    control->KsetToAllDevices (true);
    // The two lists run in parallel: the second holds the type of the device at the same index in
    // the first. Type 1 takes the name PEMCPU_0, type 0 keeps CPU____0.
    control->KsetAllDevices ({ 0x21, 0x22, 0x23 }, { 1, 0, 1 });

    control->KexpandToAllDevices (control->KgetFirstDSPParameterID());

    const char* const expected[] = { "PEMCPU_0", "CPU____0", "PEMCPU_0" };
    // Three devices give three identifiers, not four: the one the expansion starts from does not
    // remain as an extra entry.
    ASSERT_EQ (3, control->KgetNumParameterIDs());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (juce::String (expected[i]), control->KgetDSPParameterID (i)->KgetModuleDefinitionName());
        // The identifiers follow the order of the device list, 0x21 to 0x23.
        EXPECT_EQ ((juce::uint64) (0x21 + i), control->KgetParameterDeviceID (i));
    }
}

TEST_F (ControlBindingTest, CloneKeepsTheListedFieldsOnly)
{
    auto source = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor());
    source->KsetAlwaysSend (true);
    source->KsetNetworkDelay (300);
    source->KsetShowUnit (false);
    source->KsetNonControllable (true);
    source->KsetAlwaysOnline (true);
    source->KsetControlDescription ("Main level");
    // Set to values other than the defaults, so that the zero device checked on the clone means
    // the context was not copied.
    source->KsetChannelLinkContext (0x77, 0, 1, 6, 2, 3, 4, 5);
    BindingTestView view;
    source->KaddControlListener (&view);

    // Initialised before the clone, so the settings checked below must survive on top of the
    // starting state.
    auto clone = std::make_unique<KControlBaseComponent>();
    clone->KobjectInitialize();
    source->KobjectClone (clone.get(), true);

    EXPECT_TRUE (clone->KisAlwaysSend());
    EXPECT_EQ (300, clone->KgetNetworkDelay());
    EXPECT_FALSE (clone->KisShowUnit());
    EXPECT_TRUE (clone->KisNonControllable());
    EXPECT_TRUE (clone->KisAlwaysOnline());
    EXPECT_EQ ("Main level", clone->KgetControlDescription());
    EXPECT_EQ (source->KgetParameterDefinition(), clone->KgetParameterDefinition());
    EXPECT_EQ (250, (int) clone->KgetCurrentValue()) << "set afresh from the definition";
    EXPECT_EQ (0u, clone->KgetChannelLinkDevice()) << "the channel-link context stays behind";
    // The source would show the unit dB only if SHOW_UNIT were on; it is switched off above, and
    // the clone's text lacks the unit because that setting was copied before the text was derived.
    EXPECT_EQ ("2.50", clone->KgetValueText()) << "derived with the clone's own SHOW_UNIT";

    // The listeners stay with the source.
    clone->KsetCurrentValue (300);
    // The clone changed from 250 to 300, which would have been announced had the view been copied
    // along.
    EXPECT_EQ (0, view.values);
    source->KremoveControlListener (&view);
}

TEST_F (ControlProxyTest, OnlineStateFollowsTheProxies)
{
    // Normally both proxies must be online and hold a value. Sending to all devices needs one
    // online proxy, even without a value, and an always-online control needs none. Online disable
    // separates the two results: the control stays enabled, but its views are told false.
    const struct
    {
        const char* name;
        bool alwaysOnline, toAllDevices, onlineDisable;
        bool firstOnline, firstReceived, secondOnline, secondReceived;
        bool enabled, told;
    } cases[] = {
        { "both online with values", false, false, false, true, true, true, true, true, true },
        { "one without a value", false, false, false, true, true, true, false, false, false },
        { "one offline", false, false, false, true, true, false, false, false, false },
        { "always online", true, false, false, false, false, false, false, true, true },
        { "to all devices, one online", false, true, false, false, false, true, false, true, true },
        { "to all devices, none online", false, true, false, false, false, false, false, false, false },
        { "online disable", false, false, true, true, true, true, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto first = bindingTestVendor (2, 0);
        const auto second = bindingTestVendor (2, 1);
        // The proxies are put into their state before the control exists. The control's
        // identifiers name the same device and addresses, so the manager hands it these two
        // proxies and the remap already sees the state.
        bindingTestDeliver (*recording.KgetProxy (bindingTestDevice, *first), c.firstOnline, c.firstReceived);
        bindingTestDeliver (*recording.KgetProxy (bindingTestDevice, *second), c.secondOnline, c.secondReceived);

        auto control = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor (2, 0));
        control->KappendDSPParameterID (bindingTestVendor (2, 1));
        // The flags have to be set before the remap, because it is the remap that works out the
        // online state and tells the view.
        control->KsetAlwaysOnline (c.alwaysOnline);
        control->KsetToAllDevices (c.toAllDevices);
        control->KsetOnlineDisable (c.onlineDisable);
        BindingTestView view;
        control->KaddControlListener (&view);

        EXPECT_TRUE (control->kremapAllDSPProxy());
        EXPECT_EQ (2, control->KgetDSPProxies().size());
        EXPECT_EQ (c.enabled, control->KisEnabled());
        ASSERT_FALSE (view.states.empty());
        EXPECT_EQ (c.told, view.states.back());
        control->KremoveControlListener (&view);

        // Next case from fresh proxies.
        control.reset();
        KDSPProxyManager::KdeleteInstance();
    }
}

TEST_F (ControlProxyTest, ANonCurrentValueParameterFetchesNoProxy)
{
    // Parameter 3 is marked as holding no current value in the definition. The remap still
    // succeeds, but without a proxy there is no online state to enable the control.
    auto control = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor (3));
    EXPECT_TRUE (control->kremapAllDSPProxy());
    EXPECT_TRUE (control->KgetDSPProxies().isEmpty());
    EXPECT_FALSE (control->KisEnabled());
}

TEST_F (ControlProxyTest, ProxyChangesArriveThroughTheMessageLoop)
{
    auto control = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor());
    control->KremapToNewDevice (bindingTestDevice, nullptr);
    ASSERT_EQ (1, control->KgetDSPProxies().size());
    auto* proxy = proxyOf (*control, 0);
    // Online and marked as received before the value comes, so the control can be enabled as soon
    // as it handles the change.
    bindingTestDeliver (*proxy, true, true);

    BindingTestView view;
    control->KaddControlListener (&view);
    proxy->KsetValueFromNetwork (640);
    // The proxy's change reaches the control through the message loop, so the test pumps messages
    // until the value is there instead of reading it at once.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return (int) control->KgetCurrentValue() == 640; }));
    EXPECT_TRUE (control->KisEnabled());
    EXPECT_EQ ("6.40dB", control->KgetValueText());
    // At least one, since the number of announcements for a single network value is not fixed.
    EXPECT_GE (view.values, 1);

    // Going offline disables the control for its views.
    proxy->KsetOnlineFlag (false);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! control->KisEnabled(); }));
    // The state is read after the control has become disabled, so the last entry belongs to the
    // proxy going offline.
    EXPECT_FALSE (view.states.back());
    control->KremoveControlListener (&view);
}

TEST_F (ControlProxyTest, UseCountsReturnToZeroOnReleaseAndDeletion)
{
    auto first = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor());
    auto second = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor());
    first->KremapToNewDevice (bindingTestDevice, nullptr);
    second->KremapToNewDevice (bindingTestDevice, nullptr);
    auto* proxy = first->KgetDSPProxies().getFirst();
    // Both controls name the same parameter of the same device and therefore share one proxy,
    // which counts its users: 2.
    ASSERT_EQ (proxy, second->KgetDSPProxies().getFirst());
    EXPECT_EQ (2, proxy->KgetReferenceCount());

    // A remap gives back before it takes.
    first->KremapToNewDevice (bindingTestDevice, nullptr);
    // The count would be 3 if the remap took the proxy again without giving back its first use.
    EXPECT_EQ (2, proxy->KgetReferenceCount());

    first->KreleaseAllDSPProxy();
    EXPECT_EQ (1, proxy->KgetReferenceCount());
    // The second control still uses the proxy, so nothing waits for release yet.
    EXPECT_FALSE (KDSPProxy::KisReleasePending());

    second.reset();
    // The proxy outlives its last user: at 0 it is noted for a later release and not deleted on
    // the spot, which is why the pointer can still be read.
    EXPECT_EQ (0, proxy->KgetReferenceCount());
    EXPECT_TRUE (KDSPProxy::KisReleasePending());

    // Attaching to a module gives the proxies back too.
    first->KremapToNewDevice (bindingTestDevice, nullptr);
    BindingTestModule schematic;
    first->KattachToModule (&schematic);
    // The remap raised the count from 0 to 1 again, and attaching, which takes the control
    // offline, brings it back to 0.
    EXPECT_EQ (0, proxy->KgetReferenceCount());
}

TEST_F (ControlProxyTest, AReadRequestGoesToTheFirstProxyWhenItsKindAllows)
{
    auto control = bindingTestControl (KControlBaseComponent::kVendorParameter, bindingTestVendor());
    // The three requests differ in one condition at a time: no proxy, a proxy that is offline, and
    // one that is online. A read is queued in the last case alone.
    control->KrequestDSPRead();
    EXPECT_EQ (0, log.KcountLines ("KreadProxyDSPValueFromNetwork")) << "no proxy";

    control->KremapToNewDevice (bindingTestDevice, nullptr);
    auto* proxy = proxyOf (*control, 0);
    ASSERT_NE (nullptr, proxy);
    control->KrequestDSPRead();
    EXPECT_EQ (0, proxy->queuedReads) << "the proxy is offline";

    proxy->KsetOnlineFlag (true);
    control->KrequestDSPRead();
    EXPECT_EQ (1, proxy->queuedReads);
}

TEST_F (ControlProxyTest, LinkedChannelsTakeTheValueOnceEach)
{
    auto* data = KControlDSPData::KgetInstance();
    // Side 1 and the gain type are what the control has to find out again from the identifier when
    // it is rebound below.
    auto* gains = dynamic_cast<KParameterGain*> (data->KgetParameter (1, K_BLOCK_GAIN, 0));
    ASSERT_NE (nullptr, gains);
    // Channel 2 is the highest one written to in the cases, so its data must exist.
    ASSERT_NE (nullptr, gains->KgetDSPData (2));
    const auto own = gains->KgetDSPData (0)->KcreateParameterIDForDevice (bindingTestDevice);

    auto control = std::make_unique<KControlBaseComponent>();
    control->KappendDSPParameterID (std::make_unique<KDSPKelvanParameterID>());
    // The control is given no more than the bytes of channel 0's identifier. Rebinding has to find
    // the block they belong to in the control data and fill the channel-link context from it.
    control->KgetFirstDSPParameterID()->KcopyFrom (own.get());
    ASSERT_TRUE (control->KrebindFromControlData (bindingTestDevice));
    EXPECT_EQ (bindingTestDevice, control->KgetChannelLinkDevice());
    EXPECT_EQ (1, control->KgetChannelLinkContext().side);
    EXPECT_EQ (K_BLOCK_GAIN, control->KgetChannelLinkContext().blockType);
    // A copy, because the cases overwrite the control's context and each one starts from these
    // values with one or two of them replaced.
    const auto context = control->KgetChannelLinkContext();

    auto* links = KDeviceLinkTable::KgetInstance();
    // The own channel does not count as a write, so linking 0, 1 and 2 gives two and 0 alone gives
    // none. In the remaining rows a partner is linked, but its channel is too high, the block type
    // is not one that is linked, or the reserved word is not zero.
    const struct
    {
        const char* name;
        std::vector<int> group;   // channels linked in group 2 with the own channel 0
        int blockType, reserved;
        size_t writes;
    } cases[] = {
        { "two others", { 0, 1, 2 }, K_BLOCK_GAIN, 0, 2 },
        { "alone in its group", { 0 }, K_BLOCK_GAIN, 0, 0 },
        { "a channel past the count", { 0, 250 }, K_BLOCK_GAIN, 0, 0 },
        { "a meter block", { 0, 1 }, K_BLOCK_METER, 0, 0 },
        { "the mixer", { 0, 1 }, K_BLOCK_MIXER, 0, 0 },
        { "a type past the table", { 0, 1 }, 16, 0, 0 },
        { "a non-zero word", { 0, 1 }, K_BLOCK_GAIN, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Drops the links of the case before. The pointer is fetched again since the old table is
        // gone.
        KDeviceLinkTable::KdeleteInstance();
        links = KDeviceLinkTable::KgetInstance();
        for (int channel : c.group)
            links->KsetLink (bindingTestDevice, context.side, 2, (juce::uint8) channel);

        recording.writes.clear();
        // Replaces the reserved word and the block type by those of the case and keeps the rest,
        // so a missing write can be traced to them or to the group.
        control->KsetChannelLinkContext (context.deviceID, c.reserved, context.side, c.blockType, context.blockIndex,
                                         context.parameterNumber, context.channel, context.aux);
        control->KupdateLinkedChannels (-120, true, 300);

        // An assertion that ends the test, because the loop below uses the number of writes to
        // index the group.
        ASSERT_EQ (c.writes, recording.writes.size());
        for (size_t i = 0; i < recording.writes.size(); ++i)
        {
            // The group starts with the own channel, so write i belongs to entry i + 1: for 0, 1,
            // 2 the writes go to channel 1 and then 2. The key is compared with that of an
            // identifier made from that channel's data.
            const auto expected = gains->KgetDSPData ((juce::uint8) c.group[i + 1])->KcreateParameterIDForDevice (bindingTestDevice);
            EXPECT_EQ (-120, (int) recording.writes[i].value);
            EXPECT_TRUE (recording.writes[i].force);
            EXPECT_EQ (expected->KgetParameterKey(), recording.writes[i].proxy->KgetDSPParameterID()->KgetParameterKey());
            // The delay passed in, 300, has to arrive at the proxy of the linked channel as its
            // write interval.
            EXPECT_EQ (300, recording.writes[i].proxy->KgetWriteInterval());
        }
    }
    // The control goes first, then the control data. That singleton is not cleared by TearDown,
    // and the gains pointer must not be used after it is deleted.
    control.reset();
    KControlDSPData::KdeleteInstance();
}
