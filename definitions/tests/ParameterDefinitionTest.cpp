/*
 * Exercises parameter definitions from their XML attributes up to what is derived from them:
 * default values, choice lists, display format, scaling, rounding, snapping and the range text for
 * a web page's script. Limits, steps and values are raw integers; the precision gives the power of
 * ten that divides them, and step and precision together decide how many decimals are shown. Much
 * of this is table-driven, with SCOPED_TRACE naming the row that failed. The two helpers below
 * build the attribute text and load it into a new definition.
 */
#include "definitions/KParameterDefinition.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
    // Drops the result of KloadXML, so a test that needs the returned ID has to load for itself.
    // The parsed element is destroyed on return; the tests read the definition after its XML is
    // gone.
    std::unique_ptr<KParameterDefinition> parameter (const juce::String& attributes)
    {
        const auto e = KTest::KparseElement ("<DSP_PARAMETER " + attributes + "/>");
        auto p = std::make_unique<KParameterDefinition>();
        p->KloadXML (e.get());
        return p;
    }

    // Takes raw integers, not scaled values: (-8000, 1200, 100, 3) describes -8.0 to 1.2 in steps
    // of 0.1.
    juce::String rangeAttributes (int minimum, int maximum, int step, int precision)
    {
        return "D_MIN=\"" + juce::String (minimum) + "\" D_MAX=\"" + juce::String (maximum) + "\" D_STEP=\"" + juce::String (step)
             + "\" PRECISION=\"" + juce::String (precision) + "\"";
    }
}

TEST (ParameterDefinition, LoadsEveryField)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    auto p = parameter ("ID=\"7\" NAME=\"Gain\" VT=\"2\" DEFAULT=\"-3.5\" D_MAX=\"1200\" D_MIN=\"-8000\" D_STEP=\"5\" UNIT=\"dB\""
                        " PRECISION=\"2\" NOREAD=\"TRUE\" MODTYPE=\"261\" NON_CURRENT_VALUE_PARAM=\"TRUE\" NO_PRESET=\"TRUE\""
                        " DUPLICATE_POLICY=\"CHANNEL_AUX\"");
    EXPECT_EQ (7, p->KgetID());
    EXPECT_EQ ("Gain", p->KgetName());
    EXPECT_EQ (2, p->KgetValueType());
    EXPECT_EQ (juce::var (-3.5), p->KgetDefaultValue());
    EXPECT_EQ (1200, p->KgetRawMaximum());
    EXPECT_EQ (-8000, p->KgetRawMinimum());
    EXPECT_EQ (5, p->KgetRawStep());
    EXPECT_EQ ("dB", p->KgetUnit());
    EXPECT_EQ (2, (int) p->KgetPrecision());
    EXPECT_TRUE (p->KisNoRead());
    EXPECT_FALSE (p->KhasMapStrings());
    EXPECT_EQ (5, (int) p->KgetModuleType()); // low 8 bits
    EXPECT_TRUE (p->KisNonCurrentValue());
    EXPECT_TRUE (p->KisNoPreset());
    EXPECT_EQ (K_DUPLICATE_CHANNEL_AUX, p->KgetDuplicatePolicy());
    // Step 5 has no trailing zero, so both decimals of precision 2 are needed.
    EXPECT_EQ ("%.2f", p->KgetDisplayFormat());
    EXPECT_EQ (2, p->KgetDisplayDecimals());
    EXPECT_TRUE (p->KgetChoiceTexts().isEmpty());
    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

TEST (ParameterDefinition, ElementWithoutAttributesIsParameterZero)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    auto p = parameter ("");
    EXPECT_EQ (0, p->KgetID());
    EXPECT_EQ (0, p->KgetRawMinimum());
    EXPECT_EQ (1, p->KgetRawMaximum());
    EXPECT_EQ (1, p->KgetRawStep());
    EXPECT_EQ ("%.0f", p->KgetDisplayFormat());
    EXPECT_EQ (0, p->KgetValueType());
    EXPECT_EQ (juce::var (0), p->KgetDefaultValue());
    // The defaults 0 to 1 in steps of 1, with precision 0, already form a short unscaled range, so
    // choices exist without any attribute.
    EXPECT_EQ (juce::StringArray ("0", "1"), p->KgetChoiceTexts());
    EXPECT_TRUE (log.KgetMessages().isEmpty()); // ID 0 is valid here

    // Present but unreadable differs from absent: an empty D_STEP gives 0, while a missing one
    // gives 1 as above.
    auto unreadable = parameter ("ID=\"x\" PRECISION=\"o\" D_MAX=\"max\" D_STEP=\"\"");
    EXPECT_EQ (0, unreadable->KgetID());
    EXPECT_EQ (0, (int) unreadable->KgetPrecision());
    EXPECT_EQ (0, unreadable->KgetRawMaximum()); // present without a number: 0, not the default
    EXPECT_EQ (0, unreadable->KgetRawStep());

    // Null answers 0, just like parameter zero. The empty format tells the two apart, since even
    // an element without attributes gets "%.0f".
    KParameterDefinition nothing;
    EXPECT_EQ (0, nothing.KloadXML (nullptr));
    EXPECT_EQ ("", nothing.KgetDisplayFormat());
}

TEST (ParameterDefinition, DefaultValueFollowsTheValueType)
{
    struct Case { const char* attributes; juce::var expected; };
    // VT picks how DEFAULT is read, and a missing VT acts as type 0. The integer type takes the
    // leading number and ignores what follows, so "-12abc" gives -12.
    const Case cases[] = {
        { "VT=\"0\" DEFAULT=\"-12abc\"", juce::var (-12) },
        { "DEFAULT=\"5\"", juce::var (5) },
        { "VT=\"1\" DEFAULT=\"1\"", juce::var (true) },
        { "VT=\"1\" DEFAULT=\"0\"", juce::var (false) },
        { "VT=\"2\" DEFAULT=\"2.25\"", juce::var (2.25) },
        { "VT=\"3\" DEFAULT=\"Input 1\"", juce::var ("Input 1") },
        { "VT=\"9\" DEFAULT=\"7\"", juce::var (0) }, // an unknown type keeps the constructed value
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        EXPECT_EQ (c.expected, parameter (c.attributes)->KgetDefaultValue());
    }

    // Type 4 reads pairs of hex digits in either case, so "0a0B" becomes the two bytes 0x0a and
    // 0x0b.
    auto binary = parameter ("VT=\"4\" DEFAULT=\"0a0B\"");
    auto* block = binary->KgetDefaultValue().getBinaryData();
    // getBinaryData answers null for a var that holds no binary data, so the test must stop here
    // before the pointer is dereferenced.
    ASSERT_NE (nullptr, block);
    EXPECT_EQ (juce::MemoryBlock ("\x0a\x0b", 2), *block);
}

TEST (ParameterDefinition, ShortUnscaledRangesOfferTheirValues)
{
    // An item ID is the value plus one, so value 0 gets ID 1. As negative minimums offer no
    // choices here, no ID falls below 1.
    struct Case { const char* attributes; juce::StringArray texts; juce::Array<int> ids; };
    // Values run from D_MIN in whole steps and may miss D_MAX: 3 to 10 by 4 gives 3 and 7, as 11
    // is too high. The range -10 to 5 has a quotient of 15, below 20, so it is the negative
    // minimum that rules it out. In the last row the step after 2147483646 would pass INT_MAX, so
    // the walk has to end without overflowing an int; the last ID, 2147483647, just fits.
    const Case cases[] = {
        { "D_MIN=\"0\" D_MAX=\"1\" D_STEP=\"1\"", { "0", "1" }, { 1, 2 } },
        { "D_MIN=\"0\" D_MAX=\"20\" D_STEP=\"5\"", { "0", "5", "10", "15", "20" }, { 1, 6, 11, 16, 21 } },
        { "D_MIN=\"3\" D_MAX=\"10\" D_STEP=\"4\"", { "3", "7" }, { 4, 8 } },
        { "D_MIN=\"2\" D_MAX=\"2\" D_STEP=\"1\"", { "2" }, { 3 } },
        { "D_MIN=\"0\" D_MAX=\"20\" D_STEP=\"1\"", {}, {} },   // (20 - 0) / 1 is not below 20
        { "D_MIN=\"-10\" D_MAX=\"5\" D_STEP=\"1\"", {}, {} },
        { "D_MIN=\"0\" D_MAX=\"5\" D_STEP=\"1\" PRECISION=\"1\"", {}, {} },
        { "D_MIN=\"0\" D_MAX=\"5\" D_STEP=\"0\"", {}, {} },
        { "D_MIN=\"0\" D_MAX=\"5\" D_STEP=\"-1\"", {}, {} },  // would never reach D_MAX
        { "D_MIN=\"5\" D_MAX=\"1\" D_STEP=\"1\"", {}, {} },
        { "D_MIN=\"2147483640\" D_MAX=\"2147483647\" D_STEP=\"3\"", { "2147483640", "2147483643", "2147483646" },
          { 2147483641, 2147483644, 2147483647 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto p = parameter (c.attributes);
        EXPECT_EQ (c.texts, p->KgetChoiceTexts());
        EXPECT_EQ (c.ids, p->KgetChoiceItemIDs());
    }

    // The longest list at step 1: 19 / 1 is below 20 and gives twenty texts, while D_MAX 20 in the
    // table above gives none.
    juce::StringArray zeroTo19;
    for (int v = 0; v < 20; ++v)
        zeroTo19.add (juce::String (v));
    EXPECT_EQ (zeroTo19, parameter ("D_MIN=\"0\" D_MAX=\"19\" D_STEP=\"1\"")->KgetChoiceTexts());
}

TEST (ParameterDefinition, MappedTextsAndTheirChoices)
{
    auto p = parameter ("MAP_STR=\"TRUE\" D_MIN=\"1\" D_MAX=\"3\" STR_0=\"Zero\" STR_1=\"One\" STR_3=\"Three\" STR_257=\"Far\"");
    EXPECT_TRUE (p->KhasMapStrings());
    // STR_257 is dropped because indexes end at 256. STR_0 is kept although it lies below D_MIN.
    EXPECT_EQ ((std::map<int, juce::String> { { 0, "Zero" }, { 1, "One" }, { 3, "Three" } }), p->KgetMappedTexts());
    // Choices cover D_MIN to D_MAX, so "Zero" is not offered. Value 2 has no text and stays an
    // empty entry here, whereas KgetMapString answers "2" for it.
    EXPECT_EQ (juce::StringArray ("One", "", "Three"), p->KgetChoiceTexts());
    EXPECT_EQ (juce::Array<int> ({ 2, 3, 4 }), p->KgetChoiceItemIDs());

    struct Case { int raw; const char* text; };
    const Case cases[] = { { 0, "Zero" }, { 1, "One" }, { 2, "2" }, { 3, "Three" }, { 257, "257" }, { -1, "-1" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        EXPECT_EQ (juce::String (c.text), p->KgetMapString (c.raw));
    }
    EXPECT_EQ ("One", p->KgetMinimumText());
    EXPECT_EQ ("Three", p->KgetMaximumText());
    EXPECT_EQ ("1", p->KgetBoundedMinimumText (0)); // never a mapped text
    // The tighter bound wins: the caller's 0 gives way to D_MIN 1 above, while 2 is under D_MAX 3
    // and is used.
    EXPECT_EQ ("2", p->KgetBoundedMaximumText (2));

    // The quotient of 45 would be too long for an unmapped range, so the limit of 20 does not
    // apply to mapped texts. Their list is cut at index 256 instead.
    auto edge = parameter ("MAP_STR=\"TRUE\" D_MIN=\"255\" D_MAX=\"300\" STR_256=\"Top\"");
    EXPECT_EQ ("Top", edge->KgetMapString (256));
    EXPECT_EQ (juce::StringArray ("", "Top"), edge->KgetChoiceTexts()); // only up to 256
    EXPECT_EQ (juce::Array<int> ({ 256, 257 }), edge->KgetChoiceItemIDs());

    // Mapped texts are not used without MAP_STR.
    EXPECT_EQ ("0", parameter ("STR_0=\"Zero\"")->KgetMapString (0));
}

TEST (ParameterDefinition, DuplicatePolicyAndMiniControlTypeAreExactTexts)
{
    struct Case { const char* text; int policy; };
    // Case and trailing blanks count. An unknown text gives 0, the same as NONE, so the two cannot
    // be told apart after loading.
    const Case policies[] = {
        { "NONE", 0 }, { "MODULE", 1 }, { "CHANNEL", 2 }, { "AUX", 3 }, { "AUX_CHNL0", 4 }, { "CHANNEL_AUX", 5 },
        { "channel", 0 }, { "", 0 }, { "CHANNEL ", 0 },
    };
    for (const auto& c : policies)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.policy, parameter (juce::String ("DUPLICATE_POLICY=\"") + c.text + "\"")->KgetDuplicatePolicy());
    }

    struct MiniCase { const char* text; int type; };
    const MiniCase types[] = {
        { "MINI_CONTROL_DIAL", 1 }, { "MINI_CONTROL_BUTTON", 2 }, { "MINI_CONTROL_DIAL_BUTTON", 3 },
        { "mini_control_dial", 0 }, { "DIAL", 0 },
    };
    for (const auto& c : types)
    {
        SCOPED_TRACE (c.text);
        // The mini control type is read from a KDSPParameterDefinition, so the element is parsed
        // directly instead of through parameter(), which makes a KParameterDefinition.
        const auto e = KTest::KparseElement (juce::String ("<DSP_PARAMETER MINI_CONTROL_TYPE=\"") + c.text + "\"/>");
        KDSPParameterDefinition p;
        p.KloadXML (e.get());
        EXPECT_EQ (c.type, p.KgetMiniControlType());
    }
}

TEST (ParameterDefinition, DisplayFormatShowsTheDecimalsTheStepUses)
{
    struct Case { int precision; int step; const char* format; int decimals; };
    // For a step above 0 the decimals are the precision less the step's trailing zeros, not below
    // 0: precision 3 with step 50 gives 3 - 1 = 2, and 12 with 1000000000 gives 12 - 9 = 3. A
    // result of four or more falls to 0 rather than to 3, as the rows 4 / 1 and 20 / 1 show.
    const Case cases[] = {
        { 3, 100, "%.1f", 1 },
        { 3, 10, "%.2f", 2 },
        { 3, 1, "%.3f", 3 },
        { 3, 1000, "%.0f", 0 },
        { 3, 5000, "%.0f", 0 },
        { 3, 50, "%.2f", 2 },
        { 3, 0, "%.3f", 3 },   // k = 0 caps at the precision
        { 4, 10, "%.3f", 3 },
        { 4, 1, "%.0f", 0 },   // four decimals are not offered
        { 2, 1, "%.2f", 2 },
        { 1, 1, "%.1f", 1 },
        { 1, 10, "%.0f", 0 },
        { 0, 1, "%.0f", 0 },
        { 0, 0, "%.0f", 0 },
        { 20, 1, "%.0f", 0 },
        { 12, 1000000000, "%.3f", 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.precision) + " / " + juce::String (c.step));
        // A new definition is needed for each row, because one that already has a format would
        // keep it.
        auto p = parameter (rangeAttributes (0, 1, c.step, c.precision));
        EXPECT_EQ (juce::String (c.format), p->KgetDisplayFormat());
        EXPECT_EQ (c.decimals, p->KgetDisplayDecimals());
    }

    auto p = parameter (rangeAttributes (0, 1, 100, 3));
    // On a fresh definition these arguments would give "%.3f"; the load has already set "%.1f"
    // from step 100.
    p->KsetDisplayFormat (3, 1); // a format once set stays
    EXPECT_EQ ("%.1f", p->KgetDisplayFormat());
}

TEST (ParameterDefinition, ScaledValuesAndTexts)
{
    // Precision 3 divides by 1000 and step 100 leaves one decimal, so raw 2500 is 2.5 and raw
    // -8000 is shown as "-8.0".
    auto p = parameter (rangeAttributes (-8000, 1200, 100, 3));
    EXPECT_DOUBLE_EQ (2.5, p->KgetScaledValue (2500));
    EXPECT_DOUBLE_EQ (-8.0, p->KgetScaledMinimum());
    EXPECT_DOUBLE_EQ (1.2, p->KgetScaledMaximum());
    EXPECT_EQ (1000, p->KgetScaleFactor());
    EXPECT_EQ ("2.5", p->KgetMapString (2500));
    EXPECT_EQ ("-8.0", p->KgetMinimumText());
    EXPECT_EQ ("1.2", p->KgetMaximumText());
    // The caller's limit can narrow the range but not widen it: -2000 lies inside and is used,
    // while -9000 is below D_MIN and gives way to -8000. The maximum mirrors this with 500 and
    // 5000.
    EXPECT_EQ ("-2.0", p->KgetBoundedMinimumText (-2000));
    EXPECT_EQ ("-8.0", p->KgetBoundedMinimumText (-9000));
    EXPECT_EQ ("0.5", p->KgetBoundedMaximumText (500));
    EXPECT_EQ ("1.2", p->KgetBoundedMaximumText (5000));

    EXPECT_EQ (1, parameter (rangeAttributes (0, 1, 1, 0))->KgetScaleFactor());
    // 10 to the power of 9 is the last that fits an int; from precision 10 on the factor is held
    // at INT_MAX.
    EXPECT_EQ (1000000000, parameter (rangeAttributes (0, 1, 1, 9))->KgetScaleFactor());
    EXPECT_EQ (INT_MAX, parameter (rangeAttributes (0, 1, 1, 10))->KgetScaleFactor());
}

TEST (ParameterDefinition, RoundingToTheDisplayGoesHalfAwayFromZero)
{
    struct Case { int precision; int step; int raw; double expected; };
    // Formatting the scaled double would miss some of these ties. 2.55 and 1.005 are stored
    // slightly below their decimal values and would print as 2.5 and 1.00, and "%.0f" commonly
    // prints 2.5 as 2. The expected 2.6, 1.01 and 3.0 need the tie decided on the decimal value.
    // INT_MIN has no positive counterpart in int, and 10 to the power of 20 exceeds 64-bit
    // integers, so both rows need wider arithmetic.
    const Case cases[] = {
        { 3, 100, -2550, -2.6 },
        { 3, 100, 2550, 2.6 },
        { 3, 100, 2549, 2.5 },
        { 3, 100, -2549, -2.5 },
        { 3, 100, 2450, 2.5 },
        { 3, 10, 1005, 1.01 },
        { 3, 10, -1005, -1.01 },
        { 3, 1, -1234, -1.234 },
        { 3, 1000, 1500, 2.0 },
        { 3, 1000, -1500, -2.0 },
        { 3, 1000, 1499, 1.0 },
        { 4, 1, 25000, 3.0 },   // "%.0f": 2.5 rounds to 3
        { 0, 1, -7, -7.0 },
        { 2, 1, INT_MIN, -21474836.48 },
        { 2, 10, INT_MAX, 21474836.5 },
        { 20, 1, INT_MAX, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.precision) + " / " + juce::String (c.step) + " / " + juce::String (c.raw));
        EXPECT_DOUBLE_EQ (c.expected, parameter (rangeAttributes (0, 1, c.step, c.precision))->KroundToDisplayPrecision (c.raw));
    }
}

TEST (ParameterDefinition, RawValueRoundsTiesUp)
{
    struct Case { int precision; double value; int expected; };
    // Ties go towards positive infinity, unlike the display rounding above: -0.25 at precision 1
    // scales to -2.5 and becomes -2, while 0.25 becomes 3. The last three rows must be handled
    // before the conversion, because casting NaN or an out-of-range double to int is undefined in
    // C++.
    const Case cases[] = {
        { 1, -0.25, -2 },
        { 1, 0.25, 3 },
        { 1, -0.26, -3 },
        { 3, 2.5, 2500 },
        { 0, -0.5, 0 },
        { 0, -1.5, -1 },
        { 0, 1.0e12, INT_MAX },
        { 0, -1.0e12, INT_MIN },
        { 0, std::nan (""), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (c.expected, parameter (rangeAttributes (0, 1, 1, c.precision))->KgetRawValue (c.value));
    }
}

TEST (ParameterDefinition, EffectiveBoundsStepsAndSnapping)
{
    // The caller's bounds count where they are tighter than -100 to 100; wider ones are replaced
    // by the definition's own.
    auto p = parameter (rangeAttributes (-100, 100, 5, 0));
    EXPECT_EQ (-50, p->KgetEffectiveMinimum (-50));
    EXPECT_EQ (-100, p->KgetEffectiveMinimum (-500));
    EXPECT_EQ (50, p->KgetEffectiveMaximum (50));
    EXPECT_EQ (100, p->KgetEffectiveMaximum (500));
    // The larger step wins, so 10 beats 5 and 5 beats 3.
    EXPECT_EQ (10, p->KgetEffectiveStep (10));
    EXPECT_EQ (5, p->KgetEffectiveStep (3));
    // INT_MAX means that the caller has no step of its own. Without this exception the larger-step
    // rule would pick INT_MAX.
    EXPECT_EQ (5, p->KgetEffectiveStep (INT_MAX));

    // The upper bound comes before the lower one, in the order KsnapToStep takes them.
    struct Case { int value, high, low, step, expected; };
    // Snapping goes down to the grid, not to the nearest point: -96 is 4 above -100 and falls back
    // to -100 although -95 is closer. With lower bound 2 and step 10, 13 is 11 above the start,
    // keeps 10 of that and gives 12. Values at or beyond a bound come back as they are, even off
    // the grid.
    const Case cases[] = {
        { 13, 1000, -1000, INT_MAX, 10 },   // grid from D_MIN -100 in steps of 5
        { -97, 1000, -1000, INT_MAX, -100 },
        { -96, 1000, -1000, INT_MAX, -100 },
        { -94, 1000, -1000, INT_MAX, -95 },
        { 13, 1000, 2, 10, 12 },            // grid from the caller's lower bound in its steps
        { 2, 1000, 2, 10, 2 },              // at the lower bound: unchanged
        { -150, 1000, -1000, INT_MAX, -150 }, // below D_MIN: unchanged
        { 100, 1000, -1000, INT_MAX, 100 },   // at D_MAX: unchanged
        { 99, 1000, -1000, INT_MAX, 95 },
        { 60, 50, -1000, INT_MAX, 60 },       // above the caller's upper bound: unchanged
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (c.expected, p->KsnapToStep (c.value, c.high, c.low, c.step));
    }

    // A step of 0 or below is never used to divide.
    auto zeroStep = parameter (rangeAttributes (0, 100, 0, 0));
    // Neither side gives a usable step here, so the value is returned unchanged.
    EXPECT_EQ (33, zeroStep->KsnapToStep (33, 1000, -1000, INT_MAX));
    // The caller's 10 is larger than the definition's 0 and becomes the step, so 33 drops to 30.
    EXPECT_EQ (30, zeroStep->KsnapToStep (33, 1000, -1000, 10));

    // The distance from INT_MIN to INT_MAX - 1 is 4294967294, too large for an int, so it has to
    // be computed in a wider type. Its remainder by 7 is 2, which gives INT_MAX - 3.
    auto wide = parameter (rangeAttributes (INT_MIN, INT_MAX, 7, 0));
    EXPECT_EQ (INT_MAX - 3, wide->KsnapToStep (INT_MAX - 1, INT_MAX, INT_MIN, INT_MAX));
}

TEST (ParameterDefinition, WebRangeText)
{
    auto mapped = parameter ("MAP_STR=\"TRUE\" D_MIN=\"0\" D_MAX=\"1\" D_STEP=\"1\" STR_0=\"Analog\" STR_1=\"Digital AES/EBU\"");
    {
        juce::MemoryOutputStream out;
        // A count of 0 selects the definition's own mapped texts.
        EXPECT_TRUE (mapped->KgenerateWebParameterText (out, 0, {}));
        EXPECT_EQ ("max:1, min:0, step:1,\nmapStr:true, str:[\"Analog\", \"Digital AES/EBU\"],\n", out.toString());
    }
    {
        juce::MemoryOutputStream out;
        // The count limits the names, not the range: three of the four are written although D_MIN
        // to D_MAX holds just two values.
        EXPECT_TRUE (mapped->KgenerateWebParameterText (out, 3, { "A", "B\"q", "C", "D" }));
        EXPECT_EQ ("max:1, min:0, step:1,\nmapStr:true, str:[\"A\", \"B\\\"q\", \"C\"],\n", out.toString());
    }
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (mapped->KgenerateWebParameterText (out, 5, { "A" })); // fewer texts than the count
        EXPECT_EQ ("max:1, min:0, step:1,\nmapStr:true, str:[\"A\"],\n", out.toString());
    }
    {
        juce::MemoryOutputStream out;
        // A negative count also selects the definition's own texts. Values without a mapped text
        // fall back to the scaled number, so -1 is written as "-0.1" at precision 1, while max,
        // min and step stay raw.
        auto scaled = parameter ("MAP_STR=\"TRUE\" D_MIN=\"-1\" D_MAX=\"1\" D_STEP=\"1\" PRECISION=\"1\" STR_0=\"Off\"");
        EXPECT_TRUE (scaled->KgenerateWebParameterText (out, -1, { "ignored" }));
        EXPECT_EQ ("max:1, min:-1, step:1,\nmapStr:true, str:[\"-0.1\", \"Off\", \"0.1\"],\n", out.toString());
    }
    {
        juce::MemoryOutputStream out;
        // Without MAP_STR the names are ignored and the second line is left out.
        EXPECT_TRUE (parameter (rangeAttributes (-8000, 1200, 100, 3))->KgenerateWebParameterText (out, 2, { "x", "y" }));
        EXPECT_EQ ("max:1200, min:-8000, step:100,\n", out.toString());
    }

    KTest::KFailingOutputStream failing (0);
    EXPECT_FALSE (mapped->KgenerateWebParameterText (failing, 0, {}));
    // Room for exactly the first line, so the failure comes from the write of the mapped texts.
    // The line is plain ASCII, which makes its length in characters its length in bytes.
    KTest::KFailingOutputStream failingSecond (juce::String ("max:1, min:0, step:1,\n").length());
    EXPECT_FALSE (mapped->KgenerateWebParameterText (failingSecond, 0, {}));
}

// Every value text stands inside a JavaScript string of the page's script: what would end the
// string or the script early is escaped, whether the text is a control's own name for the value
// or the definition's mapped text; a plain text keeps its bytes.
TEST (ParameterDefinition, WebValueTextsAreEscapedAsJavaScriptStrings)
{
    // In the script row just "</" changes, because that is what ends a script element in HTML; the
    // opening tag stays as it is. The non-ASCII text goes through CharPointer_UTF8, since a
    // juce::String made from a plain char pointer expects ASCII.
    const struct
    {
        const char* name;
        juce::String text;
        juce::String written; // between the quotes of the str entry
    } cases[] = {
        { "plain", "Digital AES/EBU 1-2", "Digital AES/EBU 1-2" },
        { "double quote", "12\" rack", "12\\\" rack" },
        { "single quote", "Lobby's", "Lobby\\'s" },
        { "backslash", "A\\B", "A\\\\B" },
        { "line feed and carriage return", "Left\r\nRight", "Left\\r\\nRight" },
        { "end of the script element", "</script><script>alert(1)", "<\\/script><script>alert(1)" },
        { "non-ASCII", juce::String (juce::CharPointer_UTF8 ("\xe8\xbe\x93\xe5\x85\xa5 \xc2\xb1 6 dB")),
          juce::String (juce::CharPointer_UTF8 ("\xe8\xbe\x93\xe5\x85\xa5 \xc2\xb1 6 dB")) },
    };

    const auto header = juce::String ("max:1, min:0, step:1,\nmapStr:true, str:[");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The tested text is the second entry, so an escape that ended the string early would also
        // spoil the closing bracket.
        const auto expected = header + "\"Off\", \"" + c.written + "\"],\n";

        // A control's own names for the values.
        auto mapped = parameter ("MAP_STR=\"TRUE\" D_MIN=\"0\" D_MAX=\"1\" D_STEP=\"1\" STR_0=\"x\" STR_1=\"y\"");
        juce::MemoryOutputStream named;
        // The names passed in must replace the mapped "x" and "y", which do not appear in the
        // expected text.
        ASSERT_TRUE (mapped->KgenerateWebParameterText (named, 2, { "Off", c.text }));
        EXPECT_EQ (expected, named.toString());

        // The definition's own mapped texts.
        auto own = parameter ("MAP_STR=\"TRUE\" D_MIN=\"0\" D_MAX=\"1\" D_STEP=\"1\" STR_0=\"Off\" STR_1=\""
                              + KUtility::KescapeXMLText (c.text).replace ("\n", "&#10;").replace ("\r", "&#13;") + "\"");
        juce::MemoryOutputStream defined;
        // XML turns literal line breaks inside an attribute into spaces, so they were put in as
        // character references. That replacement follows the XML escaping, which would otherwise
        // escape the ampersand of each reference.
        ASSERT_TRUE (own->KgenerateWebParameterText (defined, 0, {}));
        EXPECT_EQ (expected, defined.toString());
    }
}

TEST (ParameterDefinition, DSPAndAWParametersAddTheirOwnAttributes)
{
    // One element is loaded into three classes below. D_MAX checks that the common parameter
    // attributes are still read alongside the added ones, and THIRD_TYPE 258 keeps its low 8 bits,
    // giving 2.
    const auto e = KTest::KparseElement ("<DSP_PARAMETER ID=\"259\" MIC_PRE_PARAM=\"TRUE\" HW_LOGIC_OUT_PARAM=\"TRUE\" USB_CTL_PARAM=\"TRUE\""
                                         " LIMIT=\"TRUE\" THIRD_TOGGLE=\"TRUE\" THIRD_INC=\"TRUE\" THIRD_TYPE=\"258\""
                                         " THIRD_STRING_TYPE=\"3\" HANDLE=\"trimGain\" D_MAX=\"10\"/>");
    KDSPParameterDefinition dsp;
    EXPECT_EQ (259, dsp.KloadXML (e.get()));
    EXPECT_EQ (10, dsp.KgetRawMaximum());
    EXPECT_TRUE (dsp.KisMicPreParameter());
    EXPECT_TRUE (dsp.KisHWLogicOutParameter());
    EXPECT_TRUE (dsp.KisUSBControlParameter());
    EXPECT_TRUE (dsp.KisLimitParameter());
    EXPECT_TRUE (dsp.KisThirdPartyToggle());
    EXPECT_TRUE (dsp.KisThirdPartyIncrement());
    EXPECT_EQ (2, (int) dsp.KgetThirdPartyType());
    EXPECT_EQ (3, (int) dsp.KgetThirdPartyStringType());

    KDSPParameterDefinition plain;
    // Flags need the exact text "TRUE": lower case counts as unset, just like the absent
    // MIC_PRE_PARAM. The temporary element lives until the end of this statement, long enough for
    // the load.
    plain.KloadXML (KTest::KparseElement ("<DSP_PARAMETER LIMIT=\"true\"/>").get());
    EXPECT_FALSE (plain.KisLimitParameter());
    EXPECT_FALSE (plain.KisMicPreParameter());

    KAWDSPParameterDefinition aw;
    EXPECT_EQ (259, aw.KloadXML (e.get()));
    EXPECT_EQ ("trimGain", aw.KgetHandle());
    EXPECT_EQ (10, aw.KgetRawMaximum());

    KCTLParameterDefinition ctl;
    EXPECT_EQ (259, ctl.KloadXML (e.get()));
    // The loaded ID is 259, so zero acceptance is checked through its flag and not through a load.
    EXPECT_TRUE (ctl.KisZeroIDAccepted());
}
