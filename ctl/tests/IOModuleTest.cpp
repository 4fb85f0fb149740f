/*
 * Checks three kinds of I/O module, for on/off values, numbers and byte streams, that carry a
 * value between a block input, a block output and a parameter proxy. The range, clone and XML
 * tests make or load blocks through the block world and look at them directly. The run-time tests
 * bind a module to a proxy that records writes, set an input or a held device value, let the
 * scheduler run a pass, then compare the output, the reports and the recorded writes. Writes pile
 * up over the passes until a test clears them, and KendCycle separates passes that must not share
 * update flags.
 */
#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "ctl/KCTLBinaryIOModuleComponent.h"
#include "ctl/KCTLLogicIOModuleComponent.h"
#include "ctl/KCTLNumericIOModuleComponent.h"
#include "definitions/KParameterDefinition.h"
#include "pages/KControlBaseComponent.h"
#include "proxies/KDSPProxy.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Object type IDs for the factory. The same numbers stand in DEF_ID, so the elements below
    // with DEF_ID 800001 load as the type that ioNumericModule makes.
    constexpr int ioLogicModule = 800000;
    constexpr int ioNumericModule = 800001;
    constexpr int ioBinaryModule = 800006;

    /** A parameter proxy whose writes are recorded instead of queued for a device, and whose
        device value the test sets. */
    class IORecordingProxy : public KDSPProxy
    {
    public:
        IORecordingProxy() { KobjectInitialize(); }

        // Returning true tells the caller that the write was accepted. The value is only recorded
        // and not applied to the proxy, so a write does not come back to the module as a device
        // value.
        bool KupdateNetwork (const juce::var& value, bool force) override
        {
            writes.add (value);
            forced = forced || force;
            return true;
        }

        // Plays the part of a value arriving from the device: it is set first and then marked as
        // received, so the next pass finds both. It records no write, so whatever a test then
        // finds in writes was sent by a pass.
        void KholdDeviceValue (const juce::var& value)
        {
            KsetValueFromNetwork (value);
            kmarkValueReceived();
        }

        // Holds the values in the order they were sent, until a test clears it. Comparing the
        // whole array therefore also shows that a pass sent nothing extra.
        juce::Array<juce::var> writes;
        // Stays true once a forced write has been seen, so one check at the end of a test covers
        // all its passes.
        bool forced = false;
    };

    /** A parameter definition read from its element. */
    std::unique_ptr<KParameterDefinition> ioParameter (const char* xml)
    {
        auto definition = std::make_unique<KCTLParameterDefinition>();
        auto element = KTest::KparseXML (xml);
        // Text that does not parse leaves the definition without loaded values but not null, so
        // callers can use the pointer without checking it.
        if (element != nullptr)
            definition->KloadXML (element.get());
        return definition;
    }

    // gtest builds a new fixture for each test, so recorded writes, numbered buffers and installed
    // definitions do not carry over from one test to the next.
    class IOModuleTest : public ::testing::Test
    {
    protected:
        /** A module of the type made and numbered, bound to the recording proxy (online). */
        template <typename Module>
        std::unique_ptr<Module> makeBoundModule (int objectID)
        {
            auto module = world.KmakeBlock<Module> (objectID);
            if (module != nullptr)
            {
                // Buffers, device and online flag are in place before KinitializeProcessControl,
                // so the module initialises in the state in which its passes will run. A test that
                // needs an unbound or offline module changes that afterwards.
                scheduler.KnumberBlock (*module);
                module->KsetOutputDevice (&device);
                device.KsetOnlineFlag (true);
                module->KinitializeProcessControl();
            }
            return module;
        }

        // The modules are locals of the test bodies, so they are destroyed before these members.
        // That matters because a bound module was given the address of device, and its definition
        // is installed only while world lives.
        KCTLTest::KBlockWorld world;
        KCTLTest::KTestScheduler scheduler;
        IORecordingProxy device;
    };
}

//==============================================================================
TEST_F (IOModuleTest, AFreshModuleSavesItsUnsetRangesInSixDigitsAndReadsThemBackSo)
{
    auto module = world.KmakeBlock<KCTLIOModuleComponent> (ioNumericModule);
    ASSERT_NE (nullptr, module);

    // The UI limits are written with six significant digits and the DSP limits as whole integers.
    // An unset UI maximum thus becomes 2.14748e+09, while DSP_MAX keeps all ten digits.
    const auto saved = KTest::KsavedXML (*module);
    EXPECT_TRUE (saved.contains (" DYNAMIC_ID=\"0\" UI_MAX=\"2.14748e+09\" UI_MIN=\"-2.14748e+09\" UI_STEP=\"2.14748e+09\""
                                 " DSP_MAX=\"2147483647\" DSP_MIN=\"-2147483647\">"))
        << saved;

    auto loaded = world.KloadBlock<KCTLIOModuleComponent> (saved);
    ASSERT_NE (nullptr, loaded);
    // The digits dropped in saving are gone: 2.14748e+09 reads back as 2147480000, not 2147483647.
    // Code that compares a reloaded UI limit with the unset constants must allow for this.
    EXPECT_EQ (2147480000.0, loaded->KgetUIMaximum());
    EXPECT_EQ (-2147480000.0, loaded->KgetUIMinimum());
    EXPECT_EQ (2147480000.0, loaded->KgetUIStep());
    EXPECT_EQ (2147483647, loaded->KgetDSPMaximum());
    EXPECT_EQ (-2147483647, loaded->KgetDSPMinimum());
}

TEST_F (IOModuleTest, RangesAreWrittenInGeneralNotationAndReadInAnyForm)
{
    struct Case
    {
        double value;
        const char* text;
    };

    // These values sit around the points where general notation changes form: -0.0001 stays
    // decimal and -0.00001 becomes -1e-05, while 100 stays plain and 1000000 becomes 1e+06.
    // 123456789 shows the rounding to six digits.
    const Case cases[] = {
        { 0.01, "0.01" }, { 100.0, "100" }, { 0.5, "0.5" }, { 1000000.0, "1e+06" },
        { 123456789.0, "1.23457e+08" }, { -0.00001, "-1e-05" }, { -0.0001, "-0.0001" },
    };

    auto module = world.KmakeBlock<KCTLIOModuleComponent> (ioLogicModule);
    ASSERT_NE (nullptr, module);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The arguments run maximum, minimum, step. The tested value serves as both maximum and
        // step, so one save checks two attributes.
        module->KsetUIRange (c.value, -1.0, c.value);
        const auto saved = KTest::KsavedXML (*module);
        EXPECT_TRUE (saved.contains (juce::String (" UI_MAX=\"") + c.text + "\" UI_MIN=\"-1\" UI_STEP=\"" + c.text + "\"")) << saved;

        auto loaded = world.KloadBlock<KCTLIOModuleComponent> (saved);
        ASSERT_NE (nullptr, loaded);
        // The loaded limit is compared with the number in the text and not with c.value, because
        // rounding may have changed it: 123456789 is saved as 1.23457e+08 and comes back as
        // 123457000.
        EXPECT_EQ (juce::String (c.text).getDoubleValue(), loaded->KgetUIMaximum());
    }

    // Files of other writers: any decimal or exponent form; missing attributes are unset.
    auto other = world.KloadBlock<KCTLIOModuleComponent> (
        R"(<COMPONENT DEF_ID="800001" UI_MAX="1.5E2" UI_STEP="0.250" DSP_MAX="1000"/>)");
    ASSERT_NE (nullptr, other);
    EXPECT_EQ (150.0, other->KgetUIMaximum());
    EXPECT_EQ (0.25, other->KgetUIStep());
    EXPECT_EQ (KCTLIOModuleComponent::kUnsetUIMinimum, other->KgetUIMinimum());
    EXPECT_EQ (1000, other->KgetDSPMaximum());
    EXPECT_EQ (KCTLIOModuleComponent::kUnsetDSPMinimum, other->KgetDSPMinimum());
}

TEST_F (IOModuleTest, ACloneKeepsTheFiveRanges)
{
    auto source = world.KmakeBlock<KCTLIOModuleComponent> (ioNumericModule);
    auto target = world.KmakeBlock<KCTLIOModuleComponent> (ioNumericModule);
    // A block that is not an I/O module, used below as a clone target of the wrong type.
    auto gate = world.KmakeBlock (800100, 2, 1);
    ASSERT_TRUE (source != nullptr && target != nullptr && gate != nullptr);
    source->KsetUIRange (10.0, -10.0, 0.5);
    source->KsetDSPRange (1000, -1000);

    source->KobjectClone (target.get(), true);
    EXPECT_EQ (10.0, target->KgetUIMaximum());
    EXPECT_EQ (-10.0, target->KgetUIMinimum());
    EXPECT_EQ (0.5, target->KgetUIStep());
    EXPECT_EQ (1000, target->KgetDSPMaximum());
    EXPECT_EQ (-1000, target->KgetDSPMinimum());

    // Opened only after the good clone, so the message it finds must come from the clone into the
    // gate.
    KTest::KLogCapture log (K_LOG_ERROR);
    source->KobjectClone (gate.get(), true);
    EXPECT_TRUE (log.Kcontains ("KCTLIOModuleComponent::KobjectClone: Invalid object type!"));
}

//==============================================================================
TEST_F (IOModuleTest, TheLogicModuleStandsOnlyForATwoValueControl)
{
    struct Case
    {
        int minimum;
        int maximum;
        bool supported;
    };

    // A control qualifies when its limits are exactly one apart, whatever their sign: 0..1 and
    // -1..0 pass, 0..3 has four values and 1..1 only one. A control with unset limits is refused
    // as well.
    const Case cases[] = { { 0, 1, true }, { -1, 0, true }, { 0, 3, false }, { 1, 1, false },
                           { KControlBaseComponent::kUnsetMinimum, KControlBaseComponent::kUnsetMaximum, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minimum) + ".." + juce::String (c.maximum));
        // Each case needs a new module, because a refused control must leave the ranges unset, and
        // a range taken in an earlier case would hide that.
        auto module = world.KmakeBlock<KCTLLogicIOModuleComponent> (ioLogicModule);
        ASSERT_NE (nullptr, module);

        KControlBaseComponent control;
        control.KsetMinimum (c.minimum);
        control.KsetMaximum (c.maximum);

        EXPECT_EQ (c.supported, module->KisControlSupported (&control));
        EXPECT_EQ (c.supported, module->KsetRangeFromControl (&control));
        EXPECT_EQ (c.supported ? c.maximum : KCTLIOModuleComponent::kUnsetDSPMaximum, module->KgetDSPMaximum());
        EXPECT_EQ (c.supported ? (double) c.maximum : KCTLIOModuleComponent::kUnsetUIMaximum, module->KgetUIMaximum());
    }

    auto module = world.KmakeBlock<KCTLLogicIOModuleComponent> (ioLogicModule);
    ASSERT_NE (nullptr, module);
    EXPECT_FALSE (module->KisControlSupported (nullptr));
    EXPECT_FALSE (module->KsetRangeFromControl (nullptr));
}

TEST_F (IOModuleTest, TheLogicModuleTakesTheEffectiveLimitsOfAControlWithADefinition)
{
    const auto definition = ioParameter (R"(<CTL_PARAMETER ID="0" D_MIN="0" D_MAX="1" D_STEP="1"/>)");
    KControlBaseComponent control;
    control.KsetParameterDefinition (definition.get());
    // Wider than the definition's 0..1. Taken literally, -5..5 would be refused as more than two
    // values; the module accepts the control because it works with the limits left after the
    // definition has narrowed them.
    control.KsetMaximum (5);
    control.KsetMinimum (-5);

    auto module = world.KmakeBlock<KCTLLogicIOModuleComponent> (ioLogicModule);
    ASSERT_NE (nullptr, module);
    ASSERT_TRUE (module->KsetRangeFromControl (&control));

    EXPECT_EQ (1.0, module->KgetUIMaximum());
    EXPECT_EQ (0.0, module->KgetUIMinimum());
    EXPECT_EQ (1.0, module->KgetUIStep());
    EXPECT_EQ (1, module->KgetDSPMaximum());
    EXPECT_EQ (0, module->KgetDSPMinimum());
}

TEST_F (IOModuleTest, TheNumericModuleTakesDisplayUnitsAndTheDeviceMaximumUnlessTheControlMapsItsValue)
{
    // Raw -800..120 in tenths; the control narrows the maximum to 100 and sets a larger step.
    const auto definition = ioParameter (R"(<CTL_PARAMETER ID="0" D_MIN="-800" D_MAX="120" D_STEP="5" PRECISION="1"/>)");

    struct Case
    {
        bool thirdParty;
        bool generic;
        int dspMaximum;
    };

    // Without a mapping DSP_MAX is the definition's raw 120, even though the control stops at 100.
    // With either mapping it is 10, the same number as the control's maximum in display units.
    const Case cases[] = { { false, false, 120 }, { true, false, 10 }, { false, true, 10 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.thirdParty) + juce::String ((int) c.generic));
        KControlBaseComponent control;
        control.KsetParameterDefinition (definition.get());
        control.KsetMaximum (100);
        control.KsetStep (10);
        control.KsetValueMappings (c.thirdParty, c.generic);

        auto module = world.KmakeBlock<KCTLNumericIOModuleComponent> (ioNumericModule);
        ASSERT_NE (nullptr, module);
        EXPECT_TRUE (module->KisControlSupported (&control));
        ASSERT_TRUE (module->KsetRangeFromControl (&control));

        // PRECISION 1 means one decimal, so raw numbers are divided by ten for display: 100 gives
        // 10.0, -800 gives -80.0 and the step of 10 gives 1.0. DSP_MIN keeps the raw -800 in all
        // three cases.
        EXPECT_EQ (10.0, module->KgetUIMaximum());
        EXPECT_EQ (-80.0, module->KgetUIMinimum());
        EXPECT_EQ (1.0, module->KgetUIStep());
        EXPECT_EQ (c.dspMaximum, module->KgetDSPMaximum());
        EXPECT_EQ (-800, module->KgetDSPMinimum());
    }

    auto module = world.KmakeBlock<KCTLNumericIOModuleComponent> (ioNumericModule);
    ASSERT_NE (nullptr, module);
    // A missing control is refused and the ranges stay as they were.
    EXPECT_FALSE (module->KsetRangeFromControl (nullptr));
    EXPECT_EQ (KCTLIOModuleComponent::kUnsetUIMaximum, module->KgetUIMaximum());
}

TEST_F (IOModuleTest, TheByteStreamModuleAcceptsAnyControlAndTakesNoRange)
{
    KControlBaseComponent control;
    control.KsetMaximum (10);

    auto module = world.KmakeBlock<KCTLBinaryIOModuleComponent> (ioBinaryModule);
    ASSERT_NE (nullptr, module);
    EXPECT_TRUE (module->KisControlSupported (&control));
    // Success here means only that the control was accepted; its maximum of 10 reaches neither
    // range. A null control still fails, although there is no range to take from it.
    EXPECT_TRUE (module->KsetRangeFromControl (&control));
    EXPECT_FALSE (module->KsetRangeFromControl (nullptr));
    EXPECT_EQ (KCTLIOModuleComponent::kUnsetDSPMaximum, module->KgetDSPMaximum());
    EXPECT_EQ (KCTLIOModuleComponent::kUnsetUIMaximum, module->KgetUIMaximum());
}

//==============================================================================
TEST_F (IOModuleTest, WithoutOutputDeviceAPassOnlyClearsValueUpdated)
{
    auto module = makeBoundModule<KCTLLogicIOModuleComponent> (ioLogicModule);
    ASSERT_NE (nullptr, module);
    // The device is taken away after initialisation but still holds a received value. A pass that
    // went on using it would emit or report that 1, which the checks below rule out.
    module->KsetOutputDevice (nullptr);
    device.KholdDeviceValue (1);

    scheduler.KsetInput (*module, 0, true);
    EXPECT_TRUE (module->KisProcessRequired (scheduler.updatedFlags));
    scheduler.KrunPass (*module);

    EXPECT_FALSE (module->KisValueUpdated());
    EXPECT_FALSE (scheduler.KisOutputPresent (*module, 0));
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());
    EXPECT_TRUE (device.writes.isEmpty());

    // A module asks for a pass in every cycle.
    scheduler.KendCycle();
    EXPECT_TRUE (module->KisProcessRequired (scheduler.updatedFlags));
}

TEST_F (IOModuleTest, TheLogicModuleStartsFromItsStoredStateUnderItsOwnTarget)
{
    auto module = world.KmakeBlock<KCTLLogicIOModuleComponent> (ioLogicModule);
    ASSERT_NE (nullptr, module);

    // The 12 in the target is the component ID that KmakeBlock sets by default, and 9/255/0/0 are
    // the key bytes passed to KsetCurrentValueByKeyBytes below.
    module->KinitializeProcessControl();
    EXPECT_EQ ("/CTL/LIN____C/12/9/255/0/0", module->KgetTargetText());
    EXPECT_FALSE (module->KgetState());
    EXPECT_TRUE (module->KisValueUpdated());

    // The stored value becomes the state when the module is initialised again, which is why
    // KinitializeProcessControl is called a second time before the state is checked.
    ASSERT_TRUE (module->KsetCurrentValueByKeyBytes (9, 255, 0, 0, true));
    module->KinitializeProcessControl();
    EXPECT_TRUE (module->KgetState());
}

TEST_F (IOModuleTest, TheLogicModuleSendsItsInputAndReadsTheDevice)
{
    auto module = makeBoundModule<KCTLLogicIOModuleComponent> (ioLogicModule);
    ASSERT_NE (nullptr, module);
    // Maximum first: on is sent to the device as 1 and off as 0.
    module->KsetDSPRange (1, 0);
    const auto target = module->KgetTargetText();

    // A changed input is emitted and reported; the state goes to the device.
    scheduler.KsetInput (*module, 0, true);
    scheduler.KrunPass (*module);
    EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*module, 0));
    EXPECT_TRUE (scheduler.KisOutputUpdated (*module, 0));
    EXPECT_EQ (juce::StringArray (target + "=1"), scheduler.KtakeReports());
    EXPECT_EQ (juce::Array<juce::var> ({ 1 }), device.writes);

    // The same input again: nothing emitted, the state written all the same.
    scheduler.KendCycle();
    scheduler.KsetInput (*module, 0, true);
    scheduler.KrunPass (*module);
    EXPECT_FALSE (scheduler.KisOutputUpdated (*module, 0));
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());
    EXPECT_EQ (2, device.writes.size());

    // A device value other than DSP_MIN is on; the device hears DSP_MAX back.
    scheduler.KendCycle();
    device.writes.clear();
    // 5 lies outside the range 0..1 on purpose. Only equality with DSP_MIN means off, so 5 counts
    // as on, and the write back is the module's own value for on, 1, not the 5 it read.
    device.KholdDeviceValue (5);
    scheduler.KrunPass (*module);
    EXPECT_TRUE (module->KgetState());
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports()); // output held a value, state unchanged
    EXPECT_EQ (juce::Array<juce::var> ({ 1 }), device.writes);

    device.writes.clear();
    // 0 equals DSP_MIN, so the state flips to off. This time the change is emitted and reported,
    // and DSP_MIN is written back.
    device.KholdDeviceValue (0);
    scheduler.KrunPass (*module);
    EXPECT_EQ (juce::var (false), scheduler.KgetOutput (*module, 0));
    EXPECT_TRUE (scheduler.KisOutputUpdated (*module, 0));
    EXPECT_EQ (juce::StringArray (target + "=0"), scheduler.KtakeReports());
    EXPECT_EQ (juce::Array<juce::var> ({ 0 }), device.writes);
    EXPECT_FALSE (device.forced);
}

TEST_F (IOModuleTest, TheLogicModuleReportsTheFirstDeviceValueEvenWithoutAChange)
{
    auto module = makeBoundModule<KCTLLogicIOModuleComponent> (ioLogicModule);
    ASSERT_NE (nullptr, module);
    module->KsetDSPRange (1, 0);

    // Offline blocks only the sending side: the held value is still read and reaches the output.
    device.KsetOnlineFlag (false);
    device.KholdDeviceValue (0);
    scheduler.KrunPass (*module);

    // The state was already off, so the value 0 changes nothing. It is emitted and reported all
    // the same because the output has held no value so far.
    EXPECT_TRUE (scheduler.KisOutputPresent (*module, 0));
    EXPECT_TRUE (scheduler.KisOutputUpdated (*module, 0));
    EXPECT_EQ (juce::StringArray (module->KgetTargetText() + "=0"), scheduler.KtakeReports());
    EXPECT_TRUE (device.writes.isEmpty()); // an offline device is not written
}

//==============================================================================
TEST_F (IOModuleTest, TheNumericModuleMapsBetweenTheTwoRanges)
{
    auto module = makeBoundModule<KCTLNumericIOModuleComponent> (ioNumericModule);
    ASSERT_NE (nullptr, module);
    module->KsetUIRange (10.0, 0.0, 0.5);
    module->KsetDSPRange (100, 0);
    const auto target = module->KgetTargetText();
    EXPECT_EQ ("/CTL/NIN____C/12/9/255/0/0", target);

    // 5.0 is halfway through 0..10, so the device gets the middle of 0..100, which is 50. The
    // output and the report keep the control's own unit.
    scheduler.KsetInput (*module, 0, 5.0);
    scheduler.KrunPass (*module);
    EXPECT_EQ (juce::var (5.0), scheduler.KgetOutput (*module, 0));
    EXPECT_EQ (juce::StringArray (target + "=5"), scheduler.KtakeReports());
    EXPECT_EQ (juce::Array<juce::var> ({ 50 }), device.writes);

    scheduler.KendCycle();
    device.writes.clear();
    // The way back: 25 of 100 is a quarter, and a quarter of 0..10 is 2.5. Converting 2.5 again
    // gives 25, so the device hears its own value back unchanged.
    device.KholdDeviceValue (25);
    scheduler.KrunPass (*module);
    EXPECT_EQ (juce::var (2.5), scheduler.KgetOutput (*module, 0));
    EXPECT_TRUE (scheduler.KisOutputUpdated (*module, 0));
    EXPECT_EQ (juce::StringArray (target + "=2.5"), scheduler.KtakeReports());
    EXPECT_EQ (juce::Array<juce::var> ({ 25 }), device.writes);
}

TEST_F (IOModuleTest, NumericConversionsStayWithin32BitsWhateverTheRanges)
{
    struct Case
    {
        double uiMaximum, uiMinimum;
        int dspMaximum, dspMinimum;
        double ui;
        int raw;
    };

    // The value's place in the UI range is carried over to the DSP range: -0.5 in -1..1 is a
    // quarter of the way, and a quarter of -100..100 is -50. The unset DSP limits are 4294967294
    // apart, more than an int can hold, so their difference must not be taken in 32 bits. 1.0e12
    // would map to 1.0e13 and stops at the largest int.
    const Case cases[] = {
        { 10.0, 0.0, 100, 0, 5.0, 50 },
        { 10.0, 0.0, 100, 0, 0.99, 9 },      // truncated toward zero
        { 1.0, -1.0, 100, -100, -0.5, -50 },
        { KCTLIOModuleComponent::kUnsetUIMaximum, KCTLIOModuleComponent::kUnsetUIMinimum,
          KCTLIOModuleComponent::kUnsetDSPMaximum, KCTLIOModuleComponent::kUnsetDSPMinimum, 0.0, 0 },
        { 10.0, 0.0, 100, 0, 1.0e12, std::numeric_limits<int>::max() },
        { 5.0, 5.0, 100, 0, 5.0, 0 },        // an empty range gives no number: 0
    };

    auto module = world.KmakeBlock<KCTLNumericIOModuleComponent> (ioNumericModule);
    ASSERT_NE (nullptr, module);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ui);
        module->KsetUIRange (c.uiMaximum, c.uiMinimum, 1.0);
        module->KsetDSPRange (c.dspMaximum, c.dspMinimum);
        EXPECT_EQ (c.raw, module->KtoDeviceValue (c.ui));
    }

    module->KsetUIRange (10.0, 0.0, 1.0);
    module->KsetDSPRange (100, 0);
    // The reverse conversion keeps the fraction and does not truncate: 25 / 100 * 10 is 2.5.
    EXPECT_EQ (2.5, module->KtoControlValue (25));
}

TEST_F (IOModuleTest, ANotANumberInputIsAlwaysANewValue)
{
    auto module = makeBoundModule<KCTLNumericIOModuleComponent> (ioNumericModule);
    ASSERT_NE (nullptr, module);
    module->KsetUIRange (10.0, 0.0, 1.0);
    module->KsetDSPRange (100, 0);

    // NaN is unequal even to itself, so a comparison with the previous value finds a change each
    // time. The second pass must therefore emit and report again, unlike a repeated ordinary
    // input.
    for (int pass = 0; pass < 2; ++pass)
    {
        scheduler.KsetInput (*module, 0, std::numeric_limits<double>::quiet_NaN());
        scheduler.KrunPass (*module);
        EXPECT_TRUE (scheduler.KisOutputUpdated (*module, 0)) << pass;
        EXPECT_EQ (1, scheduler.KtakeReports().size()) << pass;
        scheduler.KendCycle();
    }

    // NaN has no integer counterpart, so 0 is sent. The writes are not cleared between the passes,
    // so both appear here.
    EXPECT_EQ (juce::Array<juce::var> ({ 0, 0 }), device.writes);
}

//==============================================================================
TEST_F (IOModuleTest, TheByteStreamModuleStoresSendsAndReadsBytes)
{
    auto module = makeBoundModule<KCTLBinaryIOModuleComponent> (ioBinaryModule);
    ASSERT_NE (nullptr, module);
    const auto target = module->KgetTargetText();
    EXPECT_EQ ("/CTL/BIN____C/12/9/255/0/0", target);

    // A value without bytes is left alone.
    scheduler.KsetInput (*module, 0, "not bytes");
    scheduler.KrunPass (*module);
    EXPECT_FALSE (scheduler.KisOutputPresent (*module, 0));
    EXPECT_TRUE (device.writes.isEmpty());

    scheduler.KendCycle();
    scheduler.KsetInput (*module, 0, juce::MemoryBlock ("AB", 2));
    scheduler.KrunPass (*module);
    // One value shows up in three forms: raw bytes in the store and on the output, the characters
    // AB in the report, and the hexadecimal text 41 42 in the write to the device.
    EXPECT_EQ (juce::MemoryBlock ("AB", 2), module->KgetStoredBytes());
    EXPECT_EQ (juce::var (juce::MemoryBlock ("AB", 2)), scheduler.KgetOutput (*module, 0));
    EXPECT_TRUE (scheduler.KisOutputUpdated (*module, 0));
    EXPECT_EQ (juce::StringArray (target + "=AB"), scheduler.KtakeReports());
    EXPECT_EQ (juce::Array<juce::var> ({ "41 42" }), device.writes);

    // What the device holds as bytes comes back the same way.
    scheduler.KendCycle();
    device.KholdDeviceValue (juce::MemoryBlock ("CD", 2));
    scheduler.KrunPass (*module);
    EXPECT_EQ (juce::MemoryBlock ("CD", 2), module->KgetStoredBytes());
    EXPECT_EQ (juce::var (juce::MemoryBlock ("CD", 2)), scheduler.KgetOutput (*module, 0));
    EXPECT_EQ (juce::StringArray (target + "=CD"), scheduler.KtakeReports());

    // Releasing drops the stored stream, so the bytes CD from the last pass are gone afterwards.
    module->KreleaseProcessControl();
    EXPECT_EQ (0u, module->KgetStoredBytes().getSize());
}

//==============================================================================
TEST_F (IOModuleTest, AModuleBoundToAParameterIsWrittenByteForByte)
{
    auto module = world.KloadBlock<KCTLIOModuleComponent> (
        R"(<COMPONENT DEF_ID="800001" COMP_ID="31" NAME="Level In" X="120" Y="80" NUM_IN="1" NUM_OUT="1">)"
        R"(<DSP_CONTROL PEM_PROC_T="0" DSP_TYPE="1" MN="Level__0" MID="7" DEVICE_PERM_ID="2" MT="0" C="255" A="0" P="3" DESC_NAME="Zone &amp; level"/>)"
        R"(</COMPONENT>)");
    ASSERT_NE (nullptr, module);
    // The element gives the counts of inputs and outputs but no points, so the points are built
    // here before their buffers are set.
    ASSERT_TRUE (module->KreConstructIOPointsFromDefinition());
    module->KsetUIRange (10.0, -60.0, 0.5);
    module->KsetDSPRange (100, -600);
    // No scheduler numbers this block, so IDs and buffers are fixed by hand. They are part of the
    // saved text and must match the golden file.
    module->KsetCompiledID (2);
    module->KsetDynamicID (2);
    module->KsetInputBuffer (0, 4100);
    module->KsetOutputBuffer (0, 4101);

    const auto golden = juce::File (KCTL_GOLDEN_FOLDER).getChildFile ("NumericIOModule.xml").loadFileAsString();
    const auto saved = KTest::KsavedXML (*module);
    // Compared as whole text, so a change in attribute order, spacing, number format or the
    // escaping of the ampersand in DESC_NAME fails here, even if the XML would still load the
    // same.
    EXPECT_EQ (golden, saved);

    // What the block reads back it writes again unchanged.
    auto loaded = world.KloadBlock<KCTLIOModuleComponent> (saved);
    ASSERT_NE (nullptr, loaded);
    EXPECT_EQ (saved, KTest::KsavedXML (*loaded));

    // A second parser reads it too.
    KTest::KTemporaryFolder folder;
    const auto file = folder.KgetFolder().getChildFile ("block.xml");
    // The null line ending leaves the line breaks as they are, so the parser sees the text that
    // was compared above.
    ASSERT_TRUE (file.replaceWithText (saved, false, false, nullptr));
    juce::String diagnostics;
    // Only a verdict of malformed fails the test; any other result is accepted.
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file, diagnostics)) << diagnostics;
}

TEST_F (IOModuleTest, AFailedWriteStopsTheBlocksSave)
{
    // A block without points (their writers carry on past a failed point on purpose).
    auto block = world.KloadBlock (R"(<COMPONENT DEF_ID="800800" COMP_ID="4" COMPILED_ID="1" DYNAMIC_ID="1">)"
                                   R"(<GENERIC_CONTROL IP="10.0.1.5" DEVICE_PERM_ID="12" PROTOCOL="2000101"><KEY_ATTR T="2" V="1"/></GENERIC_CONTROL>)"
                                   R"(</COMPONENT>)");
    ASSERT_NE (nullptr, block);
    // Guards the premise of this test: if the definition began to give this block points, the
    // check below would no longer fit it.
    ASSERT_EQ (0, block->KgetNumInputIO() + block->KgetNumOutputIO());

    const auto saved = KTest::KsavedXML (*block);
    // The complete text from a successful save goes in with a callback that repeats the same save
    // on the stream it is handed.
    KTest::KexpectEveryFailedWriteFails (saved, [&] (juce::OutputStream& stream) { return block->KsaveXML (stream, 1, 0, 0); });
}
