/*
 * Follows a value from KupdateNetworkDSPValue through a control to one of two destinations: the
 * device proxies it holds after KremapToNewDevice, or, offline, the value list of the module given
 * to KattachToModule. On the way an integer may be snapped to a step and, for generic and
 * 3rd-party parameters, mapped onto the device's range. A typical test makes an identifier with a
 * helper, binds it to a control of one kind, connects that control and compares raw value, current
 * value, text and what the proxy received. Other tests cover how identifiers are added and merged,
 * subscriptions, descriptions, graph bands and the Gallenta lookup.
 */
#include "definitions/KAWDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KParameterDefinition.h"
#include "devices/KCalvoriaDSPDevice.h"
#include "dsp/KControlDSPData.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KDeviceLinkTable.h"
#include "model/KObjectFactory.h"
#include "model/modules/KModulePreset.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlGraphComponent.h"
#include "pages/tests/KPagesTestModule.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KDSP3rdPartyProxy.h"
#include "proxies/KDSPGenericProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // A level in hundredths within 0 to 1000 (step 5), and a switch without a step.
    const char* const valuePathModule = R"XML(<DEFINITION ID="9105" NAME="VALPATH0" DESC="Value path" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="250" D_MIN="0" D_MAX="1000" D_STEP="5" PRECISION="2" UNIT="dB"/>
      <DSP_PARAMETER ID="4" NAME="Switch" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1" D_STEP="0"/>
    </DEFINITION>)XML";

    // Equals the ID in the XML above and is given to the test modules as their object ID, so the
    // two numbers have to change together.
    constexpr int valuePathModuleID = 9105;
    // The three helpers below write this ID into their identifiers and the tests pass it to
    // KremapToNewDevice, so both sides name the same device.
    constexpr juce::uint64 valuePathDevice = 0x0A0B0C0D0E02ull;

    // Names one parameter of the test module: 2 is the level, 4 the switch. Channel and aux count
    // from 0, while descriptions count from 1, so channel 0 reads "Ch 1" and aux 4 can read "Band
    // 5".
    std::unique_ptr<KDSPKelvanParameterID> valuePathVendor (juce::uint8 parameter = 2, juce::uint8 channel = 0, juce::uint8 aux = 0)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("VALPATH0");
        identifier->KsetModuleID (4);
        identifier->KsetParameterNumber (parameter);
        identifier->KsetChannel (channel);
        identifier->KsetAux (aux);
        identifier->KsetDevicePhysicalID (valuePathDevice);
        // Comes after the setters, so that the key is made from the final fields. The meter helper
        // further down changes the type afterwards and therefore calls it again.
        identifier->KupdateParameterKey();
        return identifier;
    }

    // The two limits are the device's side of the mapping; the control's own range is given when
    // the control is made. Only the merging test passes a protocol, since there it decides which
    // kind the target control becomes.
    std::unique_ptr<KDSPGenericParameterID> valuePathGeneric (int dspMinimum, int dspMaximum, juce::uint32 protocol = 0)
    {
        auto identifier = std::make_unique<KDSPGenericParameterID>();
        identifier->KsetMinimum (dspMinimum);
        identifier->KsetMaximum (dspMaximum);
        identifier->KsetProtocol (protocol);
        identifier->KsetDevicePhysicalID (valuePathDevice);
        return identifier;
    }

    // The setters report success, which is checked with EXPECT because an ASSERT cannot be used in
    // a function that returns a value. After a failure the identifier is still returned and the
    // test goes on.
    std::unique_ptr<KDSP3rdPartyParameterID> valuePathThirdParty (int dspMinimum, int dspMaximum)
    {
        auto identifier = std::make_unique<KDSP3rdPartyParameterID>();
        bool changed = false;
        EXPECT_TRUE (identifier->KsetMaximum (dspMaximum, changed));
        EXPECT_TRUE (identifier->KsetMinimum (dspMinimum, changed));
        identifier->KsetDevicePhysicalID (valuePathDevice);
        return identifier;
    }

    /** Every test: the core's classes (the real proxies of every kind), the module's
        definition, recording proxies for the vendor kind and the error lines. */
    class ControlValuePathTest : public ::testing::Test
    {
    protected:
        // Runs before the members below are destroyed, so the online state is reset while the core
        // objects, the definition and the recording proxies still exist.
        void TearDown() override { KPagesTest::KresetOnlineWorld(); }

        // The members are built from top to bottom and destroyed in reverse, so their order
        // matters: the definition is registered once the core objects exist, and the recorder is
        // the first to go.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 2 };
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (valuePathModule) };
        KTest::KScopedDSPRecordingProxies recording;
    };
}

// A new control starts without a usable range: maximum and step are the largest 32-bit integer and
// the minimum is its negative, which is one above the lowest 32-bit value.
TEST_F (ControlValuePathTest, InitialisationGivesEveryDefault)
{
    KControlBaseComponent control;
    control.KobjectInitialize();

    EXPECT_EQ (KControlBaseComponent::kVendorParameter, control.KgetParameterKind());
    EXPECT_EQ (1, control.KgetOnlineMode());
    EXPECT_TRUE (control.KisEnabled());
    EXPECT_EQ (2147483647, control.KgetMaximum());
    EXPECT_EQ (-2147483647, control.KgetMinimum());
    EXPECT_EQ (2147483647, control.KgetStep());
    EXPECT_EQ (-1, control.KgetActionValue());
    // Compares the type as well: a -1 held as a double or as text would pass a plain comparison
    // but fails here.
    EXPECT_TRUE (control.KgetCurrentValue().equalsWithSameType (juce::var (-1)));
    EXPECT_EQ (60, control.KgetWidth());
    EXPECT_EQ (40, control.KgetHeight());
    // 0xD8 is 128 + 64 + 16 + 8. These four bits have to be on, and the mask leaves the others
    // free to take either state.
    EXPECT_EQ (0xD8u, control.KgetOptionFlags() & 0xD8u);
}

// Two kinds accept an identifier through KaddDSPParameterID, vendor and Gallenta. For the other
// three the call returns false and the control keeps no identifier, no key and no modified mark.
TEST_F (ControlValuePathTest, AddingTakesIdentifiersOnlyIntoDefinitionKinds)
{
    const struct
    {
        int kind;
        bool taken;
    } cases[] = {
        { KControlBaseComponent::kVendorParameter, true },     { KControlBaseComponent::k3rdPartyParameter, false },
        { KControlBaseComponent::kGenericParameter, false },   { KControlBaseComponent::kLuaDriverParameter, false },
        { KControlBaseComponent::kGallentaParameter, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        KControlBaseComponent control;
        control.KobjectInitialize();
        control.KsetParameterKind (c.kind);
        // Cleared once the set-up is done, so that a modified flag seen below can only come from
        // the add.
        control.KsetModified (false);

        std::unique_ptr<KDSPParameterID> identifier = valuePathVendor (2, 3);
        // Taken before the add, because the pointer is empty after a successful one and the
        // address is still needed for the key set.
        const auto address = identifier->KupdateParameterAddress();
        EXPECT_EQ (c.taken, control.KaddDSPParameterID (std::move (identifier)));
        // Holds only while the method takes the pointer by rvalue reference and moves from it on
        // success. A parameter taken by value would empty the caller's pointer in both cases.
        EXPECT_EQ (c.taken, identifier == nullptr) << "a refused identifier stays with the caller";
        EXPECT_EQ (c.taken ? 1 : 0, control.KgetNumParameterIDs());
        EXPECT_EQ (c.taken, control.KgetParameterKeySet().count (address) == 1);
        EXPECT_EQ (c.taken, control.KisModified());
    }

    // A vendor control binds the definition of its primary identifier.
    KControlBaseComponent vendor;
    vendor.KobjectInitialize();
    ASSERT_TRUE (vendor.KaddDSPParameterID (valuePathVendor()));
    ASSERT_NE (nullptr, vendor.KgetParameterDefinition());
    // 250 is the DEFAULT of the level in the module definition, so binding replaces the -1 that an
    // initialised control starts with.
    EXPECT_EQ (250, (int) vendor.KgetCurrentValue());
}

TEST_F (ControlValuePathTest, MergingAddsWhatTheControlLacksAndSetsTheKind)
{
    // Both identifiers name the level and differ only in the channel, which is enough to make them
    // two separate parameters.
    auto twoVendor = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor (2, 0));
    twoVendor->KappendDSPParameterID (valuePathVendor (2, 1));

    const struct
    {
        const char* name;
        int targetKind;
        juce::uint32 protocol;   // of a generic source; 0 for the vendor source
        bool added;
        // The kind is given as its number: 1 is vendor, 2 3rd party, 3 generic, 4 Lua driver and 5
        // Gallenta. Merging can change it, as the rows with 2500000 and 4500000 turn a vendor
        // control into 3 and 4, while 7000000 leaves the Gallenta control at 5.
        int kindAfter, count;
    } cases[] = {
        { "two vendor parameters into an unbound control", KControlBaseComponent::kVendorParameter, 0, true, 1, 2 },
        { "a generic protocol's parameter", KControlBaseComponent::kVendorParameter, 2500000, true, 3, 1 },
        { "a Lua driver's parameter", KControlBaseComponent::kVendorParameter, 4500000, true, 4, 1 },
        { "a parameter of another protocol keeps the kind", KControlBaseComponent::kGallentaParameter, 7000000, true, 5, 1 },
        { "anything into a 3rd-party control", KControlBaseComponent::k3rdPartyParameter, 0, false, 2, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto generic = KPagesTest::KmakeBoundControl (KControlBaseComponent::kGenericParameter, valuePathGeneric (0, 10, c.protocol));
        // Protocol 0 marks a row that merges from the vendor control; the generic control is made
        // in that row too but not used.
        const auto& source = c.protocol != 0 ? *generic : *twoVendor;

        KControlBaseComponent target;
        target.KobjectInitialize();
        target.KsetParameterKind (c.targetKind);
        EXPECT_EQ (c.added, target.KmergeDSPParameterIDs (source));
        EXPECT_EQ (c.kindAfter, target.KgetParameterKind());
        EXPECT_EQ (c.count, target.KgetNumParameterIDs());
        // The key set has to grow together with the identifiers, with one distinct key for each of
        // them.
        EXPECT_EQ ((size_t) c.count, target.KgetParameterKeySet().size());
    }

    // Merging the same control again adds nothing; a 3rd-party source gives nothing to an
    // unbound control, which logs that it has no parameter.
    KControlBaseComponent target;
    target.KobjectInitialize();
    ASSERT_TRUE (target.KmergeDSPParameterIDs (*twoVendor));
    EXPECT_NE (nullptr, target.KgetParameterDefinition());
    EXPECT_FALSE (target.KmergeDSPParameterIDs (*twoVendor));
    EXPECT_EQ (2, target.KgetNumParameterIDs());

    auto thirdParty = KPagesTest::KmakeBoundControl (KControlBaseComponent::k3rdPartyParameter, valuePathThirdParty (0, 10));
    KControlBaseComponent unbound;
    unbound.KobjectInitialize();
    EXPECT_FALSE (unbound.KmergeDSPParameterIDs (*thirdParty));
    EXPECT_EQ (0, unbound.KgetNumParameterIDs());
    EXPECT_EQ (1, log.KcountLines ("KControlBaseComponent::KupdateDSPParameterCache: Parameter ID not found"));

    // An empty source adds nothing to a bound control, which keeps its kind and identifiers.
    KControlBaseComponent empty;
    empty.KobjectInitialize();
    EXPECT_FALSE (target.KmergeDSPParameterIDs (empty));
    EXPECT_EQ (KControlBaseComponent::kVendorParameter, target.KgetParameterKind());
    EXPECT_EQ (2, target.KgetNumParameterIDs());
}

// The raw value is the given value after snapping, and the sent value is the raw one mapped onto
// the device: device minimum + (raw - minimum) * device span / control span. With 0..100 onto
// 0..1000 and a step of 5, 42 becomes 40 and goes out as 400. With 0..10 onto -50..50, 3 gives -50
// + 30 = -20.
TEST_F (ControlValuePathTest, IntegerValuesSnapToTheStepAndMapOntoTheDeviceRange)
{
    // Two rows need care. A value of -3 below 0..100 is neither clamped nor snapped and goes out
    // as -30. In the truncated row, 1 on 0..3 onto -10..10 is a share of 6.67, cut to 6 before the
    // minimum is added, which gives -4; cutting the sum of -3.33 instead would give -3.
    const struct
    {
        const char* name;
        int kind;
        juce::int32 maximum, minimum, step;
        int dspMinimum, dspMaximum;
        int value;
        int raw, sent;
    } cases[] = {
        { "generic, onto the grid", KControlBaseComponent::kGenericParameter, 100, 0, 5, 0, 1000, 42, 40, 400 },
        { "generic, at the top", KControlBaseComponent::kGenericParameter, 100, 0, 5, 0, 1000, 100, 100, 1000 },
        { "generic, below the range", KControlBaseComponent::kGenericParameter, 100, 0, 5, 0, 1000, -3, -3, -30 },
        { "generic, half way", KControlBaseComponent::kGenericParameter, 100, 0, KControlBaseComponent::kUnsetStep, 0, 1000, 50, 50, 500 },
        { "generic, a step of 0", KControlBaseComponent::kGenericParameter, 100, 0, 0, 0, 1000, 42, 42, 420 },
        { "3rd party, 0..10 onto -50..50", KControlBaseComponent::k3rdPartyParameter, 10, 0, KControlBaseComponent::kUnsetStep, -50, 50, 3, 3, -20 },
        { "3rd party, truncated", KControlBaseComponent::k3rdPartyParameter, 3, 0, KControlBaseComponent::kUnsetStep, -10, 10, 1, 1, -4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Held by the base type, since the two helpers return different classes and the control
        // takes either.
        std::unique_ptr<KDSPParameterID> identifier;
        if (c.kind == KControlBaseComponent::kGenericParameter)
            identifier = valuePathGeneric (c.dspMinimum, c.dspMaximum);
        else
            identifier = valuePathThirdParty (c.dspMinimum, c.dspMaximum);

        auto control = KPagesTest::KmakeBoundControl (c.kind, std::move (identifier), c.maximum, c.minimum, c.step);
        // Puts the control online. One identifier yields one proxy, which is asserted before the
        // pointer is taken.
        control->KremapToNewDevice (valuePathDevice, nullptr);
        ASSERT_EQ (1, control->KgetDSPProxies().size());
        auto* proxy = control->KgetDSPProxies().getFirst();
        EXPECT_TRUE (proxy->KisOnline()) << "3rd-party and generic devices have no device proxy to wait for";
        EXPECT_TRUE (control->KisEnabled());

        // The proxy's first value has already set the raw value, which may equal the case's.
        control->KsetAlwaysSend (true);
        EXPECT_TRUE (control->KupdateNetworkDSPValue (c.value));
        EXPECT_EQ (c.raw, control->KgetRawValue());
        EXPECT_EQ (c.sent, (int) control->KgetCurrentValue());
        EXPECT_EQ (c.sent, (int) proxy->KgetCachedValueData());

        // The control goes first because it holds a proxy. Deleting the manager then gives the
        // next row, which uses the same device, a new proxy instead of one that still caches this
        // row's value.
        control.reset();
        KDSPProxyManager::KdeleteInstance();
    }
}

// Snapping cuts down to the grid and does not round: with a step of 25, 42 becomes 25 although 50
// is nearer. The step comes from the definition unless the control's own is larger.
TEST_F (ControlValuePathTest, DefinitionStepsAndRepeatedValues)
{
    const struct
    {
        const char* name;
        juce::int32 controlStep;
        int value, raw;
    } cases[] = {
        { "the definition's step", KControlBaseComponent::kUnsetStep, 42, 40 },
        { "a larger control step wins", 25, 42, 25 },
        { "a smaller control step is ignored", 4, 42, 40 },
        { "at the definition's top", KControlBaseComponent::kUnsetStep, 1000, 1000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor(), KControlBaseComponent::kUnsetMaximum,
                                         KControlBaseComponent::kUnsetMinimum, c.controlStep);
        control->KremapToNewDevice (valuePathDevice, nullptr);
        // Cleared after going online, so that the count below covers the update alone.
        recording.writes.clear();

        EXPECT_TRUE (control->KupdateNetworkDSPValue (c.value));
        EXPECT_EQ (c.raw, control->KgetRawValue());
        ASSERT_EQ (1u, recording.writes.size());
        // A vendor device receives the raw value itself; the mapping of the generic and 3rd-party
        // kinds is not applied here.
        EXPECT_EQ (c.raw, (int) recording.writes[0].value);
        // The definition's PRECISION of 2 shows the integer as hundredths, so a raw 40 reads
        // "0.40dB" and a raw 1000 reads "10.00dB".
        EXPECT_EQ (juce::String (c.raw / 100.0, 2) + "dB", control->KgetValueText());
    }

    // A value equal to the raw value is sent again only with always-send.
    auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor());
    control->KremapToNewDevice (valuePathDevice, nullptr);
    recording.writes.clear();
    control->KupdateNetworkDSPValue (300);
    control->KupdateNetworkDSPValue (300);
    EXPECT_EQ (1u, recording.writes.size());
    control->KsetAlwaysSend (true);
    control->KupdateNetworkDSPValue (300);
    ASSERT_EQ (2u, recording.writes.size());
    // The second record is the repeat made with always-send, and it is marked as forced. The graph
    // test below checks the same link between the two flags.
    EXPECT_TRUE (recording.writes[1].force);

    // A parameter whose definition has a step of 0 takes the value unsnapped.
    auto toggle = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor (4));
    // This control is neither put online nor attached to a module, so only the return values and
    // the raw value are looked at.
    EXPECT_TRUE (toggle->KupdateNetworkDSPValue (0));
    EXPECT_TRUE (toggle->KupdateNetworkDSPValue (1));
    EXPECT_EQ (1, toggle->KgetRawValue());
}

// Delays of 100 and 2000 reach the proxy, while 50, 3000 and -1 leave it at -1. The 3000 row
// follows the 2000 row, so it also shows that a refused delay resets the interval instead of
// leaving the last good one in force.
TEST_F (ControlValuePathTest, NetworkDelayReachesTheProxyOnlyWithinItsRange)
{
    const struct
    {
        juce::int32 delay, kept;
    } cases[] = { { 50, -1 }, { 100, 100 }, { 2000, 2000 }, { 3000, -1 }, { -1, -1 } };

    auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor());
    control->KremapToNewDevice (valuePathDevice, nullptr);
    int value = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        control->KsetNetworkDelay (c.delay);
        // Rising by 5 gives 5, 10, 15 and so on. Each value lies on the definition's grid and
        // differs from the one before, so none is held back as a repeat.
        control->KupdateNetworkDSPValue (value += 5);
        EXPECT_EQ (c.kept, control->KgetDSPProxies().getFirst()->KgetWriteInterval());
    }
}

TEST_F (ControlValuePathTest, EmptyRangesAndZeroStepsKeepTheValueAsGivenWithAWarning)
{
    // No slope to map by and no grid to snap to: the device takes the value as it was given
    // (a division by the empty range would end the program).
    const struct
    {
        const char* name;
        int kind;
        juce::int32 maximum, minimum, step;
        const char* warning;
    } cases[] = {
        { "3rd party, range 0..0", KControlBaseComponent::k3rdPartyParameter, 0, 0, KControlBaseComponent::kUnsetStep, "Empty control range" },
        { "3rd party, range 5..5", KControlBaseComponent::k3rdPartyParameter, 5, 5, KControlBaseComponent::kUnsetStep, "Empty control range" },
        { "3rd party, maximum below minimum", KControlBaseComponent::k3rdPartyParameter, 0, 10, KControlBaseComponent::kUnsetStep, "Empty control range" },
        { "generic, range 5..5", KControlBaseComponent::kGenericParameter, 5, 5, KControlBaseComponent::kUnsetStep, "Empty control range" },
        { "generic, maximum below minimum", KControlBaseComponent::kLuaDriverParameter, 0, 10, KControlBaseComponent::kUnsetStep, "Empty control range" },
        // The device range equals these control ranges, so that the map gives the value back.
        { "generic, a step of 0", KControlBaseComponent::kGenericParameter, 255, 0, 0, "No step to snap to" },
        { "3rd party, a negative step", KControlBaseComponent::k3rdPartyParameter, 255, 0, -4, "No step to snap to" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<KDSPParameterID> identifier;
        // The Lua driver row takes the generic identifier as well; here only the 3rd-party kind
        // needs its own.
        if (c.kind == KControlBaseComponent::k3rdPartyParameter)
            identifier = valuePathThirdParty (0, 255);
        else
            identifier = valuePathGeneric (0, 255);
        auto control = KPagesTest::KmakeBoundControl (c.kind, std::move (identifier), c.maximum, c.minimum, c.step);
        control->KremapToNewDevice (valuePathDevice, nullptr);
        auto* proxy = control->KgetDSPProxies().getFirst();
        ASSERT_NE (nullptr, proxy);

        // The log runs on through all rows and several rows share a text, so the warning is
        // checked by the difference this one update makes.
        const int before = log.KcountLines (c.warning);
        // 3 lies outside 0..0 and 5..5 and still goes through unchanged, so an empty range does
        // not clamp the value either.
        EXPECT_TRUE (control->KupdateNetworkDSPValue (3));
        EXPECT_EQ (3, control->KgetRawValue());
        EXPECT_EQ (3, (int) control->KgetCurrentValue());
        EXPECT_EQ (3, (int) proxy->KgetCachedValueData());
        EXPECT_EQ (before + 1, log.KcountLines (c.warning));

        control.reset();
        KDSPProxyManager::KdeleteInstance();
    }

    // A definition step of 0 inside the range leaves the value unsnapped, with the same line.
    const char* const zeroStepModule = R"XML(<DEFINITION ID="9106" NAME="VALPATH1" DESC="Value path" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1000" D_STEP="0"/>
    </DEFINITION>)XML";
    // Has an ID and a name of its own, because the fixture keeps VALPATH0 registered for the whole
    // test.
    KTest::KScopedDefinition zeroStep { K_LIBRARY_DSP, KTest::KdspModuleDefinition (zeroStepModule) };
    auto identifier = valuePathVendor();
    // The parameter number stays 2, which both modules have, so the module name alone decides
    // which definition is bound.
    identifier->KsetModuleDefinitionName ("VALPATH1");
    auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, std::move (identifier));
    ASSERT_NE (nullptr, control->KgetParameterDefinition());
    const int before = log.KcountLines ("No step to snap to");
    // 333 lies inside 0..1000 and off any grid of 5. Under VALPATH0 it would become 330, so an
    // unchanged 333 also shows that the control is bound to VALPATH1.
    EXPECT_TRUE (control->KupdateNetworkDSPValue (333));
    EXPECT_EQ (333, control->KgetRawValue());
    EXPECT_EQ (before + 1, log.KcountLines ("No step to snap to"));
}

// Offline, one control writes into the module and a second control on the same parameter takes the
// value over from there. A third, on an equal parameter of another module, must not notice.
TEST_F (ControlValuePathTest, OfflineValuesGoIntoTheModuleAndEveryBoundControlFollows)
{
    KPagesTest::KTestModule schematicModule;
    schematicModule.KsetObjectID (valuePathModuleID);
    const auto element = KTest::KparseXML (R"(<COMPONENT><PRESET ID="1000"/></COMPONENT>)");
    ASSERT_NE (nullptr, element);
    // Loading a preset gives the module its current value list, the place where offline values are
    // stored; the next line makes sure that it exists.
    schematicModule.KloadXML (*element);
    ASSERT_NE (nullptr, schematicModule.KgetCurrentValueList());

    auto writer = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor());
    auto follower = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor());
    // The key set holds the addresses of a control's identifiers, so it is rebuilt before the
    // control is attached and values can arrive under those addresses.
    writer->KrebuildParameterKeySet();
    follower->KrebuildParameterKeySet();
    writer->KattachToModule (&schematicModule);
    follower->KattachToModule (&schematicModule);

    // The same parameter in another module stays as it is.
    KPagesTest::KTestModule otherModule;
    // Object ID, XML and identifier are the same as above. Only the module object differs, so an
    // update that went by address alone would reach this control too.
    otherModule.KsetObjectID (valuePathModuleID);
    otherModule.KloadXML (*element);
    auto elsewhere = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor());
    elsewhere->KrebuildParameterKeySet();
    elsewhere->KattachToModule (&otherModule);
    // Noted before the write, because the test expects no change and does not care what the
    // starting value is.
    const auto elsewhereBefore = elsewhere->KgetCurrentValue();

    EXPECT_TRUE (writer->KupdateNetworkDSPValue (640));
    juce::var stored;
    EXPECT_EQ (elsewhereBefore, elsewhere->KgetCurrentValue());
    // Leaves open whether the other module has a value for this address at all; only finding 640
    // there is a failure.
    EXPECT_FALSE (otherModule.KgetCurrentValue (writer->KgetFirstDSPParameterID()->KgetParameterAddress(), stored) && (int) stored == 640);
    ASSERT_TRUE (schematicModule.KgetCurrentValue (writer->KgetFirstDSPParameterID()->KgetParameterAddress(), stored));
    EXPECT_EQ (640, (int) stored);
    EXPECT_EQ (640, (int) follower->KgetCurrentValue());
    EXPECT_EQ ("6.40dB", follower->KgetValueText());
    EXPECT_TRUE (recording.writes.empty()) << "offline nothing reaches a device";

    // Without a module the value is kept and the missing module logged, once per call.
    auto alone = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor());
    // Attaching to no module still puts the control into offline mode, now with nowhere to store
    // the value. The raw value changes all the same.
    alone->KattachToModule (nullptr);
    EXPECT_TRUE (alone->KupdateNetworkDSPValue (500));
    EXPECT_EQ (500, alone->KgetRawValue());
    EXPECT_EQ (1, log.KcountLines ("Error DSP module object null under offline edit mode"));

    // The controls go while the modules they are attached to still exist.
    writer.reset();
    follower.reset();
    elsewhere.reset();
}

// The return value tells whether the kind carries the type. A vendor control with a definition
// takes text, doubles and bytes, a generic one takes text and doubles, and a 3rd-party one refuses
// all three.
TEST_F (ControlValuePathTest, TextDoubleAndByteValuesGoOnlyToKindsThatCarryThem)
{
    // The length is given explicitly, as these are bytes and not text. The control shows them as
    // hex pairs with a space between, "01 ab".
    const juce::MemoryBlock bytes ("\x01\xab", 2);
    const struct
    {
        const char* name;
        int kind;
        bool text, number, block;
    } cases[] = {
        { "vendor with a definition", KControlBaseComponent::kVendorParameter, true, true, true },
        { "generic", KControlBaseComponent::kGenericParameter, true, true, false },
        { "3rd party", KControlBaseComponent::k3rdPartyParameter, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<KDSPParameterID> identifier;
        if (c.kind == KControlBaseComponent::kVendorParameter)
            identifier = valuePathVendor();
        else if (c.kind == KControlBaseComponent::kGenericParameter)
            identifier = valuePathGeneric (0, 100);
        else
            identifier = valuePathThirdParty (0, 100);
        auto control = KPagesTest::KmakeBoundControl (c.kind, std::move (identifier), 100, 0);
        // The vendor parameter has a unit, so it is switched off to let the shown text be exactly
        // the value that was given.
        control->KsetShowUnit (false);
        control->KremapToNewDevice (valuePathDevice, nullptr);
        auto* proxy = control->KgetDSPProxies().getFirst();
        ASSERT_NE (nullptr, proxy);

        EXPECT_EQ (c.text, control->KupdateNetworkDSPValue (juce::String ("on")));
        if (c.text)
        {
            EXPECT_EQ ("on", control->KgetValueText());
            EXPECT_EQ ("on", proxy->KgetCachedValueData().toString());
        }

        EXPECT_EQ (c.number, control->KupdateNetworkDSPValue (-2.75));
        if (c.number)
        {
            // Only the raw value loses the fraction, and it does so toward zero, so -2.75 gives -2
            // and not -3. The proxy still receives the full double.
            EXPECT_EQ (-2, control->KgetRawValue()) << "truncated toward zero";
            EXPECT_DOUBLE_EQ (-2.75, (double) proxy->KgetCachedValueData());
        }

        // A double beyond 32 bits keeps the nearest integer as its raw value.
        if (c.number)
        {
            EXPECT_TRUE (control->KupdateNetworkDSPValue (1.0e12));
            EXPECT_EQ (2147483647, control->KgetRawValue());
            EXPECT_TRUE (control->KupdateNetworkDSPValue (-1.0e12));
            // Written as a difference because 2147483648 does not fit an int, so putting a minus
            // sign before it would give a wider type.
            EXPECT_EQ (-2147483647 - 1, control->KgetRawValue());
        }

        EXPECT_EQ (c.block, control->KupdateNetworkDSPValue (bytes));
        if (c.block)
        {
            EXPECT_EQ ("01 ab", control->KgetValueText());
            // getBinaryData returns null when the value holds something other than bytes, so this
            // guards the dereference on the next line.
            ASSERT_NE (nullptr, proxy->KgetCachedValueData().getBinaryData());
            EXPECT_EQ (bytes, *proxy->KgetCachedValueData().getBinaryData());
        }

        control.reset();
        KDSPProxyManager::KdeleteInstance();
    }

    // The refusals add up to three: text on the 3rd-party control, and bytes on the generic and
    // the 3rd-party one, which are logged with the same wording. Only the refused double has a
    // line of its own.
    EXPECT_EQ (3, log.KcountLines ("String type not supported other than Generic parameter"));
    EXPECT_EQ (1, log.KcountLines ("Double type not supported other than Generic parameter"));
}

TEST_F (ControlValuePathTest, OnlyOnlineSubscribableControlsSubscribeTheirVendorProxies)
{
    // Turns the level's identifier into that of a meter. The helper has already made the key, so
    // it is made again once the two type fields have changed.
    auto meterParameter = [] (int dspType)
    {
        auto identifier = valuePathVendor();
        identifier->KsetModuleType (1);
        identifier->KsetDSPType (dspType);
        identifier->KupdateParameterKey();
        return identifier;
    };

    auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, meterParameter (KDSPKelvanParameterID::kDSPTypeTargetPath));
    ASSERT_TRUE (control->KisSubscribable());
    control->KremapToNewDevice (valuePathDevice, nullptr);
    // The subscription count is read through the vendor's proxy class, so the base pointer is
    // cast; a proxy of another class gives null and ends the test at the assertion.
    auto* proxy = dynamic_cast<KDSPKelvanProxy*> (control->KgetDSPProxies().getFirst());
    ASSERT_NE (nullptr, proxy);

    control->KsetDSPSubscription (true);
    control->KsetDSPSubscription (true);
    EXPECT_TRUE (control->KisSubscribed());
    EXPECT_EQ (1, proxy->KgetSubscriptionCount()) << "a second wish to subscribe sends nothing";

    // A second control on the same parameter shares the device's subscription.
    auto second = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, meterParameter (KDSPKelvanParameterID::kDSPTypeTargetPath));
    second->KremapToNewDevice (valuePathDevice, nullptr);
    // The same device and parameter lead to the same proxy object. Its count is therefore the sum
    // over both controls: 2 while both are subscribed and 0 once both have left.
    ASSERT_EQ (proxy, second->KgetDSPProxies().getFirst());
    second->KsetDSPSubscription (true);
    EXPECT_EQ (2, proxy->KgetSubscriptionCount());
    second->KsetDSPSubscription (false);
    control->KsetDSPSubscription (false);
    EXPECT_FALSE (control->KisSubscribed());
    EXPECT_EQ (0, proxy->KgetSubscriptionCount());

    // Offline, or bound to no meter, a control does not subscribe.
    KPagesTest::KTestModule schematicModule;
    control->KattachToModule (&schematicModule);
    // The control is still bound to the meter and subscribed without trouble before. Being
    // attached to a module is the only difference, and it is enough to drop the wish.
    control->KsetDSPSubscription (true);
    EXPECT_FALSE (control->KisSubscribed());

    auto level = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor());
    level->KremapToNewDevice (valuePathDevice, nullptr);
    // This control is online, but its identifier keeps the type the helper gave it, which is not
    // that of a meter.
    level->KsetDSPSubscription (true);
    EXPECT_FALSE (level->KisSubscribed());

    // A binary-protocol meter subscribes its control, but the device reports nothing by itself.
    auto binary = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, meterParameter (KDSPKelvanParameterID::kDSPTypeNumeric));
    binary->KremapToNewDevice (valuePathDevice, nullptr);
    binary->KsetDSPSubscription (true);
    auto* binaryProxy = dynamic_cast<KDSPKelvanProxy*> (binary->KgetDSPProxies().getFirst());
    ASSERT_NE (nullptr, binaryProxy);
    // The calls are those made for the first meter and only the DSP type differs, yet the count
    // stays at 0.
    EXPECT_EQ (0, binaryProxy->KgetSubscriptionCount());
}

// A description consists of a prefix chosen from channel, aux and band, and the parameter's name,
// which is looked up in the project by device, module and parameter number. The tree built first
// has to match the identifiers: device 5, module 4, parameter 2.
TEST_F (ControlValuePathTest, DescriptionNamesTheParameterByChannelAuxOrBand)
{
    KProjectContainer project;
    auto device = std::make_unique<KCalvoriaDSPDevice>();
    device->KsetComponentID (5);
    auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, device.get(), nullptr);
    ASSERT_NE (nullptr, schematic);
    auto schematicModule = std::make_unique<KPagesTest::KTestModule>();
    schematicModule->KsetObjectID (valuePathModuleID);
    // The module number that valuePathVendor writes into its identifiers.
    schematicModule->KsetComponentID (4);
    schematic->KaddChild (std::move (schematicModule));
    device->KaddChild (std::move (schematic));
    // release() gives up the pointer, so nothing in this test deletes the device afterwards.
    project.KaddChild (device.release());
    // Shows that the name can be found before any description is tried, so a faulty tree fails
    // here and not in the rows.
    ASSERT_EQ ("Level", project.KgetDSPParameterName (5, 4, 2));

    const struct
    {
        const char* name;
        // 0xFF means that there is no channel or no aux. Other numbers are shown plus one: channel
        // 0 with aux 2 and USE_AUX reads "In 1 Out 3", and without an aux the same flag falls back
        // to "Ch".
        juce::uint8 channel, aux;
        bool useAux, perFrequency, inProject;
        const char* description;
    } cases[] = {
        { "a channel", 0, 0xFF, false, false, true, "Ch 1 Level" },
        { "a channel with USE_AUX", 0, 2, true, false, true, "In 1 Out 3 Level" },
        { "USE_AUX without an aux", 3, 0xFF, true, false, true, "Ch 4 Level" },
        { "a band", 0xFF, 4, false, true, true, "Band 5 Level" },
        { "an aux without expansion", 0xFF, 4, false, false, true, "Level" },
        { "outside a project", 0, 0xFF, false, false, false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto identifier = valuePathVendor (2, c.channel, c.aux);
        identifier->KsetDevicePermID (5);
        auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, std::move (identifier));
        if (c.perFrequency)
        {
            const auto expansion = KTest::KparseXML (R"(<COMPONENT PER_FREQUENCY="TRUE"/>)");
            ASSERT_NE (nullptr, expansion);
            ASSERT_TRUE (control->KloadXMLAttribute (*expansion));
        }
        control->KsetUseAux (c.useAux);
        if (c.inProject)
            control->KsetParent (&project);

        // Parent, aux and frequency settings are all in place before this call, because a
        // description that has been built is not made anew, as the check after the loop shows.
        control->KremapToNewDevice (valuePathDevice, nullptr);
        EXPECT_EQ (juce::String (c.description), control->KgetDescription());
        control->KsetParent (nullptr);
    }

    // Once built, the description stays, through a new channel and an attach.
    auto identifier = valuePathVendor (2, 0);
    identifier->KsetDevicePermID (5);
    auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, std::move (identifier));
    control->KsetParent (&project);
    control->KremapToNewDevice (valuePathDevice, nullptr);
    // A description made anew would read "Ch 7 Level" from here on.
    control->KsetDSPParameterChannelID (6);
    control->KattachToModule (nullptr);
    EXPECT_EQ ("Ch 1 Level", control->KgetDescription());

    // Two identifiers name no single parameter.
    auto pair = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor (2, 0));
    pair->KappendDSPParameterID (valuePathVendor (2, 1));
    pair->KsetParent (&project);
    pair->KremapToNewDevice (valuePathDevice, nullptr);
    // Both identifiers belong to the level, yet not even the name they share is shown.
    EXPECT_EQ (juce::String(), pair->KgetDescription());
    control->KsetParent (nullptr);
    pair->KsetParent (nullptr);
}

// A graph value is addressed by element, kind and band. Online it goes to the proxy of that band
// if there is one, and offline into the attached module under the address of the band's
// identifier; the slot keeps value and text even when no proxy takes them.
TEST_F (ControlValuePathTest, GraphBandValuesGoToTheirBandsProxyOrModuleSlotOnly)
{
    // Element 0, kind 0 (gain) with the level definition: bands 0 and 1 bound, band 2 with an
    // identifier but no proxy.
    auto definitionHolder = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor());
    ASSERT_NE (nullptr, definitionHolder->KgetParameterDefinition());

    KControlGraphComponent graph;
    graph.KobjectInitialize();
    auto* gains = graph.KgetBandParameters (0, 0);
    ASSERT_NE (nullptr, gains);
    // The holder control is there only to look up the level's definition, which the graph needs to
    // turn a value into text.
    gains->definition = definitionHolder->KgetParameterDefinition();
    // The helper's third argument, the aux, carries the band. Adding them in rising order makes
    // the index in parameterIDs equal to the band.
    for (juce::uint8 band = 0; band < 3; ++band)
        gains->parameterIDs.add (valuePathVendor (2, 0, band));
    // Stops one short of the identifiers, so the list of proxies ends before band 2.
    for (int band = 0; band < 2; ++band)
        gains->proxies.push_back (KDSPProxyManager::KgetInstance()->KholdDSPProxy (valuePathDevice, gains->parameterIDs[band]));
    ASSERT_NE (nullptr, gains->proxies[1].Kget());
    recording.writes.clear();

    // The rows build on one another, so their order matters: the second and third repeat the 300
    // that the first has set. 303 stays 303 although the definition's step is 5, because graph
    // values are not snapped. The last four rows name slots outside the graph.
    const struct
    {
        const char* name;
        int element, kind, band, value;
        bool alwaysSend;
        int writes;           // reaching band 1's proxy
        const char* text;     // of the band afterwards; null when the slot is outside
    } cases[] = {
        { "a band with a proxy", 0, 0, 1, 300, false, 1, "3.00dB" },
        { "the same value again", 0, 0, 1, 300, false, 0, "3.00dB" },
        { "the same value, always sent", 0, 0, 1, 300, true, 1, "3.00dB" },
        { "no snapping", 0, 0, 1, 303, false, 1, "3.03dB" },
        { "a band without proxy", 0, 0, 2, 400, false, 0, "4.00dB" },
        { "a kind without definition keeps no text", 3, 1, 0, 7, false, 0, "" },
        { "band 32", 0, 0, 32, 5, false, 0, nullptr },
        { "element 10", 10, 0, 0, 5, false, 0, nullptr },
        { "kind 12", 0, 12, 0, 5, false, 0, nullptr },
        { "a negative band", 0, 0, -1, 5, false, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        graph.KsetAlwaysSend (c.alwaysSend);
        recording.writes.clear();
        // Earlier rows may have logged the same line, so only the increase counts.
        const int invalidBefore = log.KcountLines ("KControlGraphComponent->KupdateNetworkDSPValue: Invalid band");

        // The call returns true for slots outside the graph as well; only the log line tells such
        // a call from one that was carried out.
        EXPECT_TRUE (graph.KupdateNetworkDSPValue (c.element, c.kind, c.band, c.value));
        ASSERT_EQ ((size_t) c.writes, recording.writes.size());
        if (c.writes > 0)
        {
            // Band 0 has a proxy too, so comparing the pointer shows that the write went to the
            // right band.
            EXPECT_EQ (gains->proxies[1].Kget(), recording.writes[0].proxy);
            EXPECT_EQ (c.value, (int) recording.writes[0].value);
            EXPECT_EQ (c.alwaysSend, recording.writes[0].force);
        }

        if (c.text == nullptr)
        {
            EXPECT_EQ (invalidBefore + 1, log.KcountLines ("KControlGraphComponent->KupdateNetworkDSPValue: Invalid band"));
            // A slot outside the graph has no stored value, so the lookup below must not be
            // reached.
            continue;
        }
        const auto& slot = graph.KgetBandParameters (c.element, c.kind)->values[(size_t) c.band];
        EXPECT_EQ (c.value, slot.value);
        EXPECT_EQ (juce::String (c.text), slot.valueText);
    }

    // The linked channels look for the band of the proxy's identifier, under the element.
    graph.KupdateNetworkDSPValue (0, 0, 1, 310);
    EXPECT_EQ (1, graph.KgetChannelLinkContext().aux);
    EXPECT_EQ (0, graph.KgetChannelLinkContext().graphElement);

    // Offline the value goes into the module under the band's address, where a control of
    // the same band follows and one of another band does not.
    KPagesTest::KTestModule schematicModule;
    const auto element = KTest::KparseXML (R"(<COMPONENT><PRESET ID="1000"/></COMPONENT>)");
    ASSERT_NE (nullptr, element);
    schematicModule.KloadXML (*element);
    // Aux 1 gives this control the address of the graph's band 1, while the control on the next
    // line gets that of band 0.
    auto sameBand = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor (2, 0, 1));
    auto otherBand = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, valuePathVendor (2, 0, 0));
    sameBand->KrebuildParameterKeySet();
    otherBand->KrebuildParameterKeySet();
    sameBand->KattachToModule (&schematicModule);
    otherBand->KattachToModule (&schematicModule);
    const auto otherBefore = otherBand->KgetCurrentValue();

    // From here on the graph is offline, so the value goes into the module and nothing may be
    // recorded, although band 1 had a proxy before.
    graph.KattachToModule (&schematicModule);
    recording.writes.clear();
    EXPECT_TRUE (graph.KupdateNetworkDSPValue (0, 0, 1, 640));
    juce::var stored;
    ASSERT_TRUE (schematicModule.KgetCurrentValue (gains->parameterIDs[1]->KgetParameterAddress(), stored));
    EXPECT_EQ (640, (int) stored);
    EXPECT_EQ (640, (int) sameBand->KgetCurrentValue());
    EXPECT_EQ (otherBefore, otherBand->KgetCurrentValue());
    EXPECT_TRUE (recording.writes.empty());

    // A band without identifier has nowhere to go offline.
    EXPECT_TRUE (graph.KupdateNetworkDSPValue (0, 0, 5, 1));
    EXPECT_EQ (1, log.KcountLines ("KControlGraphComponent->KupdateNetworkDSPValue: Error DSP module object null under offline edit mode"));
    graph.KremoveAllDSPParameterIDs();
    sameBand.reset();
    otherBand.reset();
}

namespace
{
    /** The compiled-in libraries for one test, emptied again afterwards. */
    class ControlGallentaBinding : public ::testing::Test
    {
    protected:
        // A failed ASSERT in SetUp keeps the test body from running, so nothing is looked up in
        // libraries that did not load.
        void SetUp() override { ASSERT_TRUE (KDefinitionLibraryManager::KgetInstance().KloadAllLibraries()); }
        // Runs even when SetUp has failed. The manager is one shared instance, so anything left in
        // it would still be there for later tests.
        void TearDown() override { KDefinitionLibraryManager::KgetInstance().KclearAllLibraries(); }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 1 };
    };
}

// Gallenta processors run AW modules: a Gallenta control finds its parameter by handle in the
// AW module of the compiled-in libraries.
TEST_F (ControlGallentaBinding, FindsItsParameterByHandleInTheLibrariesAWModule)
{
    // Makes sure that the module is present and is an AW one, so a missing library fails here and
    // not as an unknown handle.
    ASSERT_NE (nullptr, dynamic_cast<KAWDSPModuleDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName ("AW_TONE")));

    // Each row carries the descriptive name "Low Gain", yet "lowFreq" gives a parameter in Hz, so
    // the handle alone decides. The descriptive name used as a handle finds nothing.
    const struct
    {
        const char* handle;
        bool found;
        const char* unit;
    } cases[] = { { "lowGain", true, "dB" }, { "lowFreq", true, "Hz" }, { "Low Gain", false, "" }, { "noSuchHandle", false, "" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.handle);
        auto identifier = std::make_unique<KDSPGallentaParameterID>();
        const auto element = KTest::KparseXML (juce::String ("<GALLENTA_CONTROL MN=\"AW_TONE\" DESC_NAME=\"Low Gain\" HANDLE=\"") + c.handle + "\"/>");
        ASSERT_NE (nullptr, element);
        identifier->KloadDSPParamXMLAttribute (*element);
        ASSERT_EQ ("AW_TONE", identifier->KgetModuleDefinitionName());
        auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kGallentaParameter, std::move (identifier));

        // The cast gives null both when no definition is bound and when it is of another class, so
        // a row counts as found only with an AW parameter definition.
        const auto* definition = dynamic_cast<const KAWDSPParameterDefinition*> (control->KgetParameterDefinition());
        ASSERT_EQ (c.found, definition != nullptr);
        if (c.found)
        {
            EXPECT_EQ (juce::String (c.handle), definition->KgetHandle());
            EXPECT_EQ (juce::String (c.unit), definition->KgetUnit());
        }
    }

    // One line for each of the two handles that are not found; the two that are found add none.
    EXPECT_EQ (2, log.KcountLines ("Error obtaining Gallenta parameter cache"));
}
