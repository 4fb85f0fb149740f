/*
 * Checks how the meter and LED page controls take their defaults, load and save their XML element,
 * answer property edits and copy themselves. Meters and LEDs are built through meterLedMake or
 * meterLedLoaded and then judged by their getters or by the text that meterLedSaved returns. The
 * round trips feed that saved text back into a new control, so attribute names and escaping are
 * tested in both directions. The fixture holds the core objects, a log capture and the two control
 * definitions while a test runs.
 */
#include "model/KObjectPropertyList.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"
#include "proxies/KDSPProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Both IDs also stand as literal DEF_ID values in the XML strings of the tests, so a change
    // here has to be made there too.
    constexpr int meterLedMeterID = 112003;
    constexpr int meterLedLedID = 112006;

    // The ID is set before KobjectInitialize so that initialising runs on a control that already
    // has it; keep this order. The caller owns the result.
    template <typename Control>
    std::unique_ptr<Control> meterLedMake (int objectID)
    {
        auto control = std::make_unique<Control>();
        control->KsetObjectID (objectID);
        control->KobjectInitialize();
        return control;
    }

    // Builds on meterLedMake, so attributes absent from the XML are read over an initialised
    // control. Failures are recorded with EXPECT because the ASSERT macros cannot be used in a
    // function that returns a value; the control comes back non-null even then, and callers may
    // dereference it.
    template <typename Control>
    std::unique_ptr<Control> meterLedLoaded (int objectID, const juce::String& xml)
    {
        auto control = meterLedMake<Control> (objectID);
        auto element = KTest::KparseXML (xml);
        EXPECT_NE (nullptr, element);
        // EXPECT_NE does not stop the function, so a null element must be kept away from the
        // dereference.
        if (element != nullptr)
        {
            EXPECT_TRUE (control->KloadXML (*element)) << xml;
        }
        return control;
    }

    /** The control's element as it is written into a page (chain flag as given). */
    juce::String meterLedSaved (KControlBaseComponent& control, int chain = 0)
    {
        // A new stream for each call means that repeated saves of one control do not run together.
        // After a failed save the text written so far is still returned, which helps the failure
        // output.
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (control.KsaveXML (stream, 0, 0, chain));
        return stream.toString();
    }

    // GoogleTest makes a new fixture for each test. Members are built in the order declared and
    // destroyed in reverse, so coreObjects exists before the definitions and outlives them; keep
    // it first.
    class ControlMeterLedTest : public ::testing::Test
    {
    protected:
        // TearDown runs before the fixture's members are destroyed, so the pending releases are
        // cleared while the core objects and definitions still exist.
        void TearDown() override { KDSPProxy::KclearReleasePending(); }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 2 };
        KTest::KScopedDefinition meterDefinition { K_LIBRARY_CONTROL, meterLedMeterID, "VerticalMeter", "Vertical meter" };
        KTest::KScopedDefinition ledDefinition { K_LIBRARY_CONTROL, meterLedLedID, "Led", "Led" };
    };
}

// A new meter and LED: the class defaults, the sizes of their own and no online state.
TEST_F (ControlMeterLedTest, InitialisationSetsClassDefaultsAndSizes)
{
    auto meter = meterLedMake<KControlMeterComponent> (meterLedMeterID);
    // Type 1 belongs to an initialised meter. Loading an element with neither METER_TYPE nor a
    // known DEF_NAME gives 0 instead, as the table in the next test shows.
    EXPECT_EQ (1, meter->KgetMeterType());
    EXPECT_EQ (16, meter->KgetLEDCount());
    EXPECT_EQ (50, meter->KgetWidth());
    EXPECT_EQ (100, meter->KgetHeight());
    EXPECT_FALSE (meter->KisEnabled());

    auto led = meterLedMake<KControlLedComponent> (meterLedLedID);
    EXPECT_EQ (0, led->KgetThreshold());
    EXPECT_FALSE (led->KisReverse());
    EXPECT_EQ (70, led->KgetWidth());
    EXPECT_EQ (30, led->KgetHeight());
    EXPECT_FALSE (led->KisEnabled());
}

// What a meter element gives: the type from METER_TYPE when present, else from the older
// definition name; the LED count limited at the top only.
TEST_F (ControlMeterLedTest, MeterLoadingDerivesTypeAndLimitsLEDCount)
{
    struct Case
    {
        const char* attributes;
        int type;
        int ledCount;
    };
    // Names are matched with regard to case, so "verticalmeter" gives type 0. METER_TYPE wins over
    // the name: "2" beside VerticalMeter stays 2. A missing NUM_LED leaves 16, 40 is cut to 32, 0
    // and -3 pass unchanged, and "12abc" gives 12 because the leading digits are read.
    const Case cases[] = {
        { "DEF_NAME=\"HorizontalPeakMeter\"", 4, 16 },
        { "DEF_NAME=\"VerticalPeakMeter\"", 3, 16 },
        { "DEF_NAME=\"HorizontalMeter\"", 2, 16 },
        { "DEF_NAME=\"VerticalMeter\"", 1, 16 },
        { "DEF_NAME=\"verticalmeter\"", 0, 16 },
        { "DEF_NAME=\"GenericMeter\"", 0, 16 },
        { "", 0, 16 },
        { "METER_TYPE=\"2\" DEF_NAME=\"VerticalMeter\"", 2, 16 },
        { "METER_TYPE=\"3\" NUM_LED=\"40\"", 3, 32 },
        { "METER_TYPE=\"1\" NUM_LED=\"32\"", 1, 32 },
        { "METER_TYPE=\"1\" NUM_LED=\"0\"", 1, 0 },
        { "METER_TYPE=\"1\" NUM_LED=\"-3\"", 1, -3 },
        { "METER_TYPE=\"1\" NUM_LED=\"12abc\"", 1, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        // The juce::String comes first so that + joins text; two plain character pointers could
        // not be added.
        auto meter = meterLedLoaded<KControlMeterComponent> (meterLedMeterID, juce::String ("<COMPONENT DEF_ID=\"112003\" ") + c.attributes + "/>");
        EXPECT_EQ (c.type, meter->KgetMeterType());
        EXPECT_EQ (c.ledCount, meter->KgetLEDCount());
    }
}

// A meter keeps its fields through its element; DEF_NAME travels only with the chain flag,
// a type derived from it is written as METER_TYPE, and type 0 is not written.
TEST_F (ControlMeterLedTest, MeterSavesItsFieldsUnderTheirConditions)
{
    // An initialised meter writes its type even though 1 is the default, while the default LED
    // count of 16 and the unset colour are left out.
    auto plain = meterLedMake<KControlMeterComponent> (meterLedMeterID);
    const auto defaults = meterLedSaved (*plain);
    EXPECT_TRUE (defaults.contains (" METER_TYPE=\"1\"")) << defaults;
    EXPECT_FALSE (defaults.contains ("NUM_LED")) << defaults;
    EXPECT_FALSE (defaults.contains ("LED_COLOR")) << defaults;

    // The name gives type 4, and the save turns that into METER_TYPE. A reload without DEF_NAME
    // therefore still yields 4.
    auto derived = meterLedLoaded<KControlMeterComponent> (meterLedMeterID, "<COMPONENT DEF_ID=\"112003\" DEF_NAME=\"HorizontalPeakMeter\"/>");
    EXPECT_TRUE (meterLedSaved (*derived).contains (" METER_TYPE=\"4\""));
    EXPECT_FALSE (meterLedSaved (*derived).contains ("DEF_NAME"));
    EXPECT_TRUE (meterLedSaved (*derived, 1).contains (" DEF_NAME=\"HorizontalPeakMeter\""));

    // "Other" matches no known name, so the type is 0 and nothing is written for it. Loading an
    // element without either attribute gives 0 again, so the value survives the round trip by its
    // absence.
    auto unknown = meterLedLoaded<KControlMeterComponent> (meterLedMeterID, "<COMPONENT DEF_ID=\"112003\" DEF_NAME=\"Other\"/>");
    EXPECT_FALSE (meterLedSaved (*unknown).contains ("METER_TYPE"));

    auto full = meterLedMake<KControlMeterComponent> (meterLedMeterID);
    full->KsetMeterType (3);
    full->KsetLEDCount (24);
    full->KsetLEDColour ("lime");
    full->KsetLEDOffColour ("darkgreen");
    full->KsetMaximumLabel ("Clip <!>");
    full->KsetMinimumLabel ("-inf & \"low\"");
    const auto saved = meterLedSaved (*full);
    // One long substring fixes the order of the attributes as well as their values. The minimum
    // label, with its ampersand and quotes, is checked only through the reload below.
    EXPECT_TRUE (saved.contains (" NUM_LED=\"24\" METER_TYPE=\"3\" LED_COLOR=\"lime\" LED_OFF_COLOR=\"darkgreen\" MAX_LABEL=\"Clip &lt;!&gt;\"")) << saved;

    auto back = meterLedLoaded<KControlMeterComponent> (meterLedMeterID, saved);
    EXPECT_EQ (3, back->KgetMeterType());
    EXPECT_EQ (24, back->KgetLEDCount());
    EXPECT_EQ ("lime", back->KgetLEDColour());
    EXPECT_EQ ("darkgreen", back->KgetLEDOffColour());
    EXPECT_EQ ("Clip <!>", back->KgetMaximumLabel());
    EXPECT_EQ ("-inf & \"low\"", back->KgetMinimumLabel());
}

// REVERSE is set by the exact text "TRUE" only; the LED's fields survive its element.
TEST_F (ControlMeterLedTest, LedLoadsAndSavesItsFields)
{
    const std::pair<const char*, bool> reverses[] = { { "TRUE", true }, { "true", false }, { "1", false } };
    for (const auto& [text, expected] : reverses)
    {
        // A new LED for each text keeps an earlier "TRUE" from carrying over; a text that is not
        // accepted leaves the initial false.
        auto led = meterLedLoaded<KControlLedComponent> (meterLedLedID, juce::String ("<COMPONENT DEF_ID=\"112006\" REVERSE=\"") + text + "\"/>");
        EXPECT_EQ (expected, led->KisReverse()) << text;
    }

    auto defaults = meterLedMake<KControlLedComponent> (meterLedLedID);
    // Threshold 0, no colour and reverse off are the initial values, and none of the three is
    // written.
    const auto plain = meterLedSaved (*defaults);
    for (const char* name : { "THRESHOLD", "LED_COLOR", "REVERSE" })
        EXPECT_FALSE (plain.contains (name)) << plain;

    defaults->KsetThreshold (-12);
    defaults->KsetLEDColour ("red");
    defaults->KsetReverse (true);
    const auto saved = meterLedSaved (*defaults);
    EXPECT_TRUE (saved.contains (" THRESHOLD=\"-12\" LED_COLOR=\"red\" REVERSE=\"TRUE\"")) << saved;

    auto back = meterLedLoaded<KControlLedComponent> (meterLedLedID, saved);
    EXPECT_EQ (-12, back->KgetThreshold());
    EXPECT_EQ ("red", back->KgetLEDColour());
    EXPECT_TRUE (back->KisReverse());
}

// The inspector's edits: which report a change (and mark the control modified) and which
// do not; "DEFAULT" empties a colour and still counts as a change.
TEST_F (ControlMeterLedTest, PropertyEditsReportOnlyTheirChanges)
{
    struct Case
    {
        // The checks after the loops show what the numbers reach: 87 the meter type, 75 the LED
        // count, 76 and 77 the on and off colours, 90 and 91 the maximum and minimum labels; for
        // the LED, 29 the threshold, 30 the colour and 32 reverse.
        int property;
        juce::var value;
        bool changed;
    };

    auto meter = meterLedMake<KControlMeterComponent> (meterLedMeterID);
    meter->KsetMaximumLabel ("Max");
    meter->KsetLEDColour ("red");
    // The rows act on one meter in turn, so their order matters. Type and labels are compared with
    // the current value: 87 with 1 changes nothing, and neither does 90 with "Max", set above. The
    // LED count is not compared, so 16 over 16 reports a change, and -4 is stored without a limit.
    // An unknown number such as 12345 reports false.
    const Case meterCases[] = {
        { 87, 1, false }, { 87, 3, true }, { 75, 16, true }, { 75, -4, true },
        { 90, "Max", false }, { 90, "Top", true }, { 91, "", false }, { 91, "Low", true },
        { 76, "DEFAULT", true }, { 76, "DEFAULT", true }, { 77, "blue", true }, { 12345, 1, false },
    };
    for (const auto& c : meterCases)
    {
        SCOPED_TRACE (c.property);
        // The flag is cleared for each row, or a change reported by an earlier row would still
        // show in a row that expects none.
        meter->KsetModified (false);
        EXPECT_EQ (c.changed, meter->KsetPropertyData (c.property, c.value)) << c.value.toString();
        EXPECT_EQ (c.changed, meter->KisModified());
    }
    EXPECT_EQ (3, meter->KgetMeterType());
    EXPECT_EQ (-4, meter->KgetLEDCount());
    EXPECT_EQ ("Top", meter->KgetMaximumLabel());
    EXPECT_EQ ("Low", meter->KgetMinimumLabel());
    EXPECT_TRUE (meter->KgetLEDColour().isEmpty());
    EXPECT_EQ ("blue", meter->KgetLEDOffColour());
    EXPECT_FALSE (meterLedSaved (*meter).contains (" LED_COLOR="));

    auto led = meterLedMake<KControlLedComponent> (meterLedLedID);
    // Threshold 0 equals the initial value and still counts as a change. Property 87 belongs to
    // the meter, so the LED refuses it.
    const Case ledCases[] = { { 29, 0, true }, { 29, 7, true }, { 30, "DEFAULT", true }, { 30, "green", true }, { 32, true, true }, { 87, 2, false } };
    for (const auto& c : ledCases)
    {
        SCOPED_TRACE (c.property);
        led->KsetModified (false);
        EXPECT_EQ (c.changed, led->KsetPropertyData (c.property, c.value));
        EXPECT_EQ (c.changed, led->KisModified());
    }
    EXPECT_EQ (7, led->KgetThreshold());
    EXPECT_EQ ("green", led->KgetLEDColour());
    EXPECT_TRUE (led->KisReverse());
}

// The properties each class offers, read-only unless editing is allowed and the control is
// editable.
TEST_F (ControlMeterLedTest, PropertiesAreOfferedReadOnlyUnlessEditable)
{
    auto meter = meterLedMake<KControlMeterComponent> (meterLedMeterID);
    meter->KsetLEDOffColour ("gray");
    auto led = meterLedMake<KControlLedComponent> (meterLedLedID);
    led->KsetThreshold (5);

    const std::pair<KControlBaseComponent*, std::vector<int>> controls[] = {
        { meter.get(), { 87, 75, 76, 77, 90, 91 } },
        { led.get(), { 29, 30, 32 } },
    };
    for (const auto& [control, properties] : controls)
    {
        for (const bool editable : { true, false })
        {
            // A new list for each pass, so that entries filled in the editable pass cannot satisfy
            // the checks of the read-only one. Only the last argument varies; the second is true
            // throughout.
            KObjectPropertyList list;
            ASSERT_TRUE (control->KgetPropertyData (list, true, editable));
            for (const int property : properties)
            {
                SCOPED_TRACE (property);
                // Stops here when the class did not offer the property, since readOnly says
                // nothing about an unset entry.
                ASSERT_TRUE (list[property].set);
                EXPECT_EQ (! editable, list[property].readOnly);
            }
        }
    }

    KObjectPropertyList list;
    ASSERT_TRUE (meter->KgetPropertyData (list, true, true));
    EXPECT_EQ ("gray", list[77].value.toString());
    EXPECT_EQ (16, (int) list[75].value);
}

// A clone takes the class fields (the meter's definition name excepted); a clone into
// another class keeps only the control's part and logs.
TEST_F (ControlMeterLedTest, ClonesCopyClassFieldsButNotTheDefinitionName)
{
    auto meter = meterLedLoaded<KControlMeterComponent> (meterLedMeterID,
        "<COMPONENT DEF_ID=\"112003\" DEF_NAME=\"HorizontalMeter\" NUM_LED=\"8\" LED_COLOR=\"red\" LED_OFF_COLOR=\"black\" MAX_LABEL=\"a\" MIN_LABEL=\"b\"/>");
    auto meterCopy = meterLedMake<KControlMeterComponent> (meterLedMeterID);
    // The source is the object called and the target is the argument. The copy starts at type 1
    // with 16 LEDs, so 2 and 8 can only come from the source.
    meter->KobjectClone (meterCopy.get(), true);
    EXPECT_EQ (2, meterCopy->KgetMeterType());
    EXPECT_EQ (8, meterCopy->KgetLEDCount());
    EXPECT_EQ ("red", meterCopy->KgetLEDColour());
    EXPECT_EQ ("black", meterCopy->KgetLEDOffColour());
    EXPECT_EQ ("a", meterCopy->KgetMaximumLabel());
    EXPECT_EQ ("b", meterCopy->KgetMinimumLabel());
    // The type was derived from the name while loading, and the copy receives the result without
    // the name.
    EXPECT_TRUE (meterCopy->KgetDefinitionName().isEmpty());

    auto led = meterLedMake<KControlLedComponent> (meterLedLedID);
    led->KsetThreshold (3);
    led->KsetLEDColour ("yellow");
    led->KsetReverse (true);
    auto ledCopy = meterLedMake<KControlLedComponent> (meterLedLedID);
    led->KobjectClone (ledCopy.get(), true);
    EXPECT_EQ (3, ledCopy->KgetThreshold());
    EXPECT_EQ ("yellow", ledCopy->KgetLEDColour());
    EXPECT_TRUE (ledCopy->KisReverse());

    // A button is neither a meter nor an LED. Both calls use the same target, and the class name
    // in each message tells which clone logged it.
    auto button = std::make_unique<KControlButtonComponent>();
    button->KobjectInitialize();
    meter->KobjectClone (button.get(), true);
    led->KobjectClone (button.get(), true);
    EXPECT_TRUE (log.Kcontains ("KControlMeterComponent::KobjectClone: Invalid object type!"));
    EXPECT_TRUE (log.Kcontains ("KControlLedComponent::KobjectClone: Invalid object type!"));
}
