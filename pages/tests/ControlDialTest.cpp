/*
 * Checks the dial control: how it picks its style, saves and reloads its fields, converts between
 * raw values and a remapped scale, and offers and takes edits through numbered properties. Most
 * tests get a dial from dialTestMake or dialTestWith, which can bind it to one parameter of a
 * small module definition, and then look at its getters, its saved text or a filled property list.
 * The fixture registers the dial and module definitions and puts recording proxies in place before
 * a test body runs. Numbers such as 86 or 169 are property slots, used alike for reading the list
 * and for KsetPropertyData.
 */
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlDialComponent.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
    // A gain in tenths, a switch of two named values, and a selector whose definition has no
    // step of its own.
    const char* const dialTestModule = R"XML(<DEFINITION ID="9133" NAME="DIALLVL_0" DESC="Level" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Gain" VT="0" DEFAULT="0" D_MIN="0" D_MAX="100" D_STEP="1" PRECISION="1" UNIT="dB"/>
      <DSP_PARAMETER ID="3" NAME="Power" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1" D_STEP="1" MAP_STR="TRUE" STR_0="Off" STR_1="On"/>
      <DSP_PARAMETER ID="4" NAME="Input" VT="0" DEFAULT="0" D_MIN="0" D_MAX="2" D_STEP="0" MAP_STR="TRUE" STR_0="A" STR_1="B" STR_2="C"/>
    </DEFINITION>)XML";

    // The same number stands as text in the element that dialTestWith builds, so the two must be
    // changed together.
    constexpr int dialTestObjectID = 112000;

    /** A dial as the factory makes it, bound to one parameter of the module (none for 0). */
    std::unique_ptr<KControlDialComponent> dialTestMake (int parameter = 0)
    {
        auto dial = std::make_unique<KControlDialComponent>();
        dial->KsetObjectID (dialTestObjectID);
        dial->KobjectInitialize();
        if (parameter != 0)
        {
            // The module definition is found by name, so this text has to match the NAME in
            // dialTestModule; the parameter number then selects one of its DSP_PARAMETER entries.
            auto identifier = std::make_unique<KDSPKelvanParameterID>();
            identifier->KsetModuleDefinitionName ("DIALLVL_0");
            identifier->KsetModuleID (2);
            identifier->KsetParameterNumber ((juce::uint8) parameter);
            // Called after the setters, so that the key is made from the finished fields.
            identifier->KupdateParameterKey();
            dial->KappendDSPParameterID (std::move (identifier));
            // Follows the append, because the cache has to take in the identifier that was just
            // added.
            dial->KupdateDSPParameterCache();
        }
        return dial;
    }

    /** A dial of that parameter given the attributes of a COMPONENT element. */
    std::unique_ptr<KControlDialComponent> dialTestWith (const juce::String& attributes, int parameter = 0)
    {
        auto dial = dialTestMake (parameter);
        // The attributes are pasted into the tag as they are, so callers must pass them already
        // escaped, as in MAX_LABEL="Max &lt;".
        auto element = KTest::KparseXML ("<COMPONENT DEF_ID=\"112000\" COMP_ID=\"3\" " + attributes + "/>");
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            // A refused load is reported with its attributes, but the dial is still returned and
            // the caller's checks run on.
            EXPECT_TRUE (dial->KloadXMLAttribute (*element)) << attributes;
        }
        return dial;
    }

    // Saves with the device-export argument at 0. The chain argument decides whether DEF_NAME is
    // part of the element, which the style test checks with both values.
    juce::String dialTestSaved (KControlBaseComponent& dial, int chain = 0)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (dial.KsaveXML (out, 1, 0, chain));
        return out.toString();
    }

    /** The property numbers of the dial's part, and those it withdraws, that the list holds. */
    std::set<int> dialTestOffered (const KObjectPropertyList& list)
    {
        std::set<int> offered;
        // Slots outside this list are ignored, so other properties of the base control may come
        // and go without touching these tests. A new slot of the dial must be added here before a
        // test can see it.
        for (int number : { 23, 24, 25, 26, 27, 86, 90, 91, 92, 93, 94, 145, 164, 169, 170, 171, 172, 204 })
            if (list[number].set)
                offered.insert (number);
        return offered;
    }

    // Starts from an empty list for each call, so the result shows this one dial and not a
    // selection of several.
    std::set<int> dialTestOffered (KControlDialComponent& dial)
    {
        KObjectPropertyList list;
        EXPECT_TRUE (dial.KgetPropertyData (list, true, true));
        return dialTestOffered (list);
    }

    class ControlDialTest : public ::testing::Test
    {
    protected:
        // Runs after the dials of the test body are gone and before the fixture's members are
        // destroyed, so pending proxies are cleared while the recording set-up is still in place.
        void TearDown() override { KDSPProxy::KclearReleasePending(); }

        // Members are built in this order and destroyed in reverse: the definitions are withdrawn
        // first, and the core objects go last.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies recording;
        KTest::KLogCapture log { 2 };
        KTest::KScopedDefinition dialDefinition { K_LIBRARY_CONTROL, dialTestObjectID, "Dial", "Dial" };
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (dialTestModule) };
    };
}

// The remap limits of a new dial are both 0. Loading is what brings in the default maximum of 1,
// as the next test shows with an empty attribute text.
TEST_F (ControlDialTest, NewDialIsAVerticalSliderOfItsOwnSize)
{
    auto dial = dialTestMake();
    EXPECT_EQ (2, dial->KgetDialType());
    EXPECT_EQ (50, dial->KgetWidth());
    EXPECT_EQ (100, dial->KgetHeight());
    EXPECT_FALSE (dial->KisEnabled());
    EXPECT_FALSE (dial->KisRemapOn());
    EXPECT_EQ (0.0, dial->KgetRemapMaximum());
    EXPECT_EQ (0.0, dial->KgetRemapMinimum());
}

// The style comes from DIAL_TYPE, else from the older definition name compared exactly; the
// remap values take their defaults when absent, whether or not remapping is on.
TEST_F (ControlDialTest, LoadingTakesTheStyleFromTypeOrDefinitionName)
{
    // A DIAL_TYPE other than 0 wins over the name: 3 stays 3 although "Dial" means 1. A type of 0
    // counts as not given, so "TextDial" still yields 4. Numbers are read as far as they go: "12x"
    // gives 12 and "-1e1" gives -10, while "high" gives 0 and not the default of 1, because the
    // attribute is present.
    const struct
    {
        const char* attributes;
        int type;
        double remapMaximum, remapMinimum;
        int decimals;
    } cases[] = {
        { "DEF_NAME=\"UpDownDial\"", 5, 1.0, 0.0, 0 },
        { "DIAL_TYPE=\"3\" DEF_NAME=\"Dial\"", 3, 1.0, 0.0, 0 },
        { "DEF_NAME=\"CompactDial\"", 0, 1.0, 0.0, 0 },
        { "DEF_NAME=\"Dial\"", 1, 1.0, 0.0, 0 },
        { "DEF_NAME=\"dial\"", 0, 1.0, 0.0, 0 },
        { "DEF_NAME=\"OptionDial\"", 7, 1.0, 0.0, 0 },
        { "DIAL_TYPE=\"0\" DEF_NAME=\"TextDial\"", 4, 1.0, 0.0, 0 },
        { "DIAL_TYPE=\"12x\"", 12, 1.0, 0.0, 0 },
        { "", 0, 1.0, 0.0, 0 },
        { "CTL_REMAP_MAX=\"2.5\" CTL_REMAP_MIN=\"-1e1\" CTL_REMAP_DEC=\"3\"", 0, 2.5, -10.0, 3 },
        { "CTL_REMAP_MAX=\"high\"", 0, 0.0, 0.0, 0 },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.attributes);
        auto dial = dialTestWith (row.attributes);
        EXPECT_EQ (row.type, dial->KgetDialType());
        EXPECT_EQ (row.remapMaximum, dial->KgetRemapMaximum());
        EXPECT_EQ (row.remapMinimum, dial->KgetRemapMinimum());
        EXPECT_EQ (row.decimals, dial->KgetRemapDecimals());
        // Holds for each row, since none of them has CTL_REMAP; limits alone do not switch
        // remapping on.
        EXPECT_FALSE (dial->KisRemapOn());
    }
}

// A type-2 dial with nothing set adds only its type to the control's attributes.
TEST_F (ControlDialTest, PlainDialWritesOnlyItsTypeBesideTheControl)
{
    auto dial = dialTestMake();
    dial->KsetComponentID (4);
    const auto saved = dialTestSaved (*dial);
    EXPECT_EQ (KTest::KreadGoldenFile (KPAGES_GOLDEN_FOLDER, "ControlDial.xml"), saved);

    // The reference is a base control with the same IDs and place, so a difference left in the
    // text can come from the dial part alone.
    KControlBaseComponent plain;
    plain.KsetObjectID (dialTestObjectID);
    plain.KobjectInitialize();
    plain.KsetComponentID (4);
    // The size has to be given, because a base control does not start with the dial's 50 by 100.
    plain.KsetComponentSizeAndPosition (dial->KgetX(), dial->KgetY(), 50, 100);
    // Once the type is cut out, the two texts must match character for character, which also fixes
    // the order of the shared attributes.
    EXPECT_EQ (dialTestSaved (plain), saved.replace (" DIAL_TYPE=\"2\"", ""));
}

// Every style reads back with all its fields; texts are escaped, and so is the definition
// name, which the chain flag writes.
TEST_F (ControlDialTest, EveryStyleReadsBackItsFields)
{
    // Runs over the whole range of styles, 0 to 12, with every optional field filled, so no style
    // may drop a field it does not show.
    for (int type = 0; type <= 12; ++type)
    {
        SCOPED_TRACE (type);
        auto dial = dialTestWith ("DIAL_TYPE=\"" + juce::String (type) + "\" MAX_LABEL=\"Max &lt;\" MIN_LABEL=\"&quot;Min&quot;\""
                                  " OPTION_LABEL=\"A B &amp; C\" RADIO_LABEL=\"Pick\" KNOB_COLOR=\"red\" RAIL_COLOR=\"#00ff00\""
                                  " NO_TEXT_INPUT=\"TRUE\" CTL_REMAP=\"TRUE\" CTL_REMAP_MAX=\"12.5\" CTL_REMAP_MIN=\"-0.25\""
                                  " CTL_REMAP_DEC=\"2\" CTL_REMAP_UNIT=\"&lt;dB&gt;\" DEF_NAME=\"Old&lt;Dial\"");
        const auto saved = dialTestSaved (*dial, 1);
        EXPECT_TRUE (saved.contains (" MAX_LABEL=\"Max &lt;\" MIN_LABEL=\"&quot;Min&quot;\" OPTION_LABEL=\"A B &amp; C\""
                                     " RADIO_LABEL=\"Pick\" KNOB_COLOR=\"red\" RAIL_COLOR=\"#00ff00\" NO_TEXT_INPUT=\"TRUE\""
                                     " CTL_REMAP=\"TRUE\" CTL_REMAP_MAX=\"12.5\" CTL_REMAP_MIN=\"-0.25\" CTL_REMAP_DEC=\"2\""
                                     " CTL_REMAP_UNIT=\"&lt;dB&gt;\" DEF_NAME=\"Old&lt;Dial\"")) << saved;
        // Type 0 is not written, because a missing attribute reads back as 0.
        EXPECT_EQ (type != 0, saved.contains (" DIAL_TYPE=\"" + juce::String (type) + "\""));

        // A new dial starts as type 2. In the round for type 0 the load therefore has to reset the
        // style although the element has no DIAL_TYPE, and "Old<Dial" must not be taken for one of
        // the known style names.
        auto again = dialTestMake();
        auto element = KTest::KparseXML (saved);
        ASSERT_NE (nullptr, element);
        EXPECT_TRUE (again->KloadXML (*element));
        // Saving the reloaded dial must give the same text again, so nothing is escaped twice or
        // lost on the way.
        EXPECT_EQ (saved, dialTestSaved (*again, 1));
        EXPECT_EQ (type, again->KgetDialType());
        EXPECT_EQ ("Max <", again->KgetMaxLabel());
        EXPECT_EQ ("\"Min\"", again->KgetMinLabel());
        EXPECT_EQ ("A B & C", again->KgetOptionLabel());
        EXPECT_EQ ("Pick", again->KgetRadioLabel());
        EXPECT_EQ ("red", again->KgetKnobColour());
        EXPECT_EQ ("#00ff00", again->KgetRailColour());
        EXPECT_TRUE (again->KisNoTextInput());
        EXPECT_TRUE (again->KisRemapOn());
        EXPECT_EQ (12.5, again->KgetRemapMaximum());
        EXPECT_EQ (-0.25, again->KgetRemapMinimum());
        EXPECT_EQ (2, again->KgetRemapDecimals());
        EXPECT_EQ ("<dB>", again->KgetRemapUnit());
        EXPECT_EQ ("Old<Dial", again->KgetDefinitionName());

        // Without the chain flag the definition name stays out of the element.
        EXPECT_FALSE (dialTestSaved (*again).contains ("DEF_NAME"));
    }
}

// The switch is compared exactly: "TRUE" turns remapping on and "true" does not. While it is off,
// even values that were loaded, such as the maximum of 7, are left out of the saved element.
TEST_F (ControlDialTest, RemapAttributesAreWrittenOnlyWhileRemapIsOn)
{
    auto on = dialTestWith ("DIAL_TYPE=\"1\" CTL_REMAP=\"TRUE\"");
    // The expected text ends with ">", so the unit is the last attribute even when empty; the
    // other values are the defaults 1, 0 and 0.
    EXPECT_TRUE (dialTestSaved (*on).contains (
        " DIAL_TYPE=\"1\" CTL_REMAP=\"TRUE\" CTL_REMAP_MAX=\"1\" CTL_REMAP_MIN=\"0\" CTL_REMAP_DEC=\"0\" CTL_REMAP_UNIT=\"\">"));

    auto off = dialTestWith ("DIAL_TYPE=\"1\" CTL_REMAP=\"true\" CTL_REMAP_MAX=\"7\" CTL_REMAP_UNIT=\"dB\"");
    EXPECT_FALSE (off->KisRemapOn());
    // All remap attributes begin with this text, so one search rules out the whole group.
    EXPECT_FALSE (dialTestSaved (*off).contains ("CTL_REMAP"));

    // A copy keeps remapping on and every field but the definition name.
    auto copy = dialTestMake();
    // Set before cloning, so that an empty name in the copy shows that the name was left behind
    // and was not merely missing in the source.
    on->KsetDefinitionName ("Dial");
    on->KsetKnobColour ("blue");
    on->KobjectClone (copy.get(), false);
    EXPECT_TRUE (copy->KisRemapOn());
    EXPECT_EQ (1.0, copy->KgetRemapMaximum());
    EXPECT_EQ ("blue", copy->KgetKnobColour());
    EXPECT_EQ (1, copy->KgetDialType());
    EXPECT_TRUE (copy->KgetDefinitionName().isEmpty());
}

// The control's range 0..100 shown on -10..10: texts with the remap decimals and unit, and
// scale values back to raw values through the bound parameter's display units.
TEST_F (ControlDialTest, RemapConvertsBothWays)
{
    const juce::String remap ("DIAL_TYPE=\"2\" CTL_REMAP=\"TRUE\" CTL_REMAP_MAX=\"10\" CTL_REMAP_MIN=\"-10\" CTL_REMAP_DEC=\"1\" CTL_REMAP_UNIT=\"dB\"");
    auto dial = dialTestWith (remap, 2);
    // A quarter of the range 0 to 100 is a quarter of the way from -10 to 10: -10 + 0.25 * 20 =
    // -5, written with one decimal and the unit.
    EXPECT_EQ ("-5.0dB", dial->KgetControlValueText (25));
    EXPECT_EQ ("10.0dB", dial->KgetControlValueText (100));
    EXPECT_EQ ("-10.0dB", dial->KgetControlValueText (0));

    // The way back cuts off the fraction: 2.49 lies at (2.49 + 10) / 20 * 100 = 62.45 and gives
    // 62, and -2.49 lies at 37.55 and gives 37, where rounding would give 38.
    const struct
    {
        double scale;
        juce::int32 raw;
    } backward[] = { { 0.0, 50 }, { 2.49, 62 }, { -2.49, 37 }, { 10.0, 100 }, { -10.0, 0 } };
    for (const auto& row : backward)
    {
        SCOPED_TRACE (row.scale);
        // The three ways from a scale number to a raw value must agree for numbers inside the
        // scale, both ends included.
        EXPECT_EQ (row.raw, dial->KremapFromScale (row.scale));
        EXPECT_EQ (row.raw, dial->KgetDSPValue (row.scale));
        EXPECT_EQ (row.raw, dial->KgetDSPValueInRange (row.scale));
    }

    // The middle of the scale is raw 50, and this value stays in the dial for the two checks that
    // follow.
    EXPECT_EQ (50, (int) dial->KsetValueFromDouble (0.0));
    EXPECT_EQ ("0.0dB", dial->KgetValueText());

    // A scale number as the view holds it: raw 50, in display units 5.0, taken as the raw 5.
    EXPECT_DOUBLE_EQ (0.5, dial->KgetDoubleValue (0));

    // SHOW_UNIT drops the unit from the text, while the remap decimals still apply.
    auto withoutUnit = dialTestWith (remap + " SHOW_UNIT=\"FALSE\"", 2);
    EXPECT_EQ ("-5.0", withoutUnit->KgetControlValueText (25));

    // Off, the dial's texts are the parameter's own.
    auto plain = dialTestMake (2);
    // The qualified call runs the base class's version on the same dial, so the test needs no
    // fixed text for the parameter's own format.
    EXPECT_EQ (plain->KControlBaseComponent::KgetControlValueText (25), plain->KgetControlValueText (25));
    // Without remapping the parameter's one decimal does the conversion: 2.5 becomes raw 25.
    EXPECT_EQ (25, plain->KgetDSPValue (2.5));
}

// Limits that leave no scale, and counts of decimals that give no format, pass values through
// unconverted instead of dividing by zero.
TEST_F (ControlDialTest, DegenerateRemapPassesValuesUnconverted)
{
    // In row one the control's range is empty, so 5 is shown as it is, though with the remap
    // decimal, and 7.9 is cut to 7. In row two the scale is empty, and -4.5 becomes -4 without
    // being held at the minimum of 0. In row three the limits are fine, so 25 still converts to
    // -5, and the negative decimals just give a whole number. In row four the range is wider than
    // 32 bits; 0 is its middle, and 1e300 is held at the largest raw value.
    const struct
    {
        const char* attributes;
        juce::int32 raw;
        const char* text;
        double scale;
        juce::int32 back;
    } cases[] = {
        { "MAX=\"5\" MIN=\"5\" CTL_REMAP_MAX=\"10\" CTL_REMAP_MIN=\"-10\" CTL_REMAP_DEC=\"1\"", 5, "5.0", 7.9, 7 },
        { "MAX=\"100\" MIN=\"0\" CTL_REMAP_MAX=\"3\" CTL_REMAP_MIN=\"3\"", 40, "40", -4.5, -4 },
        { "MAX=\"100\" MIN=\"0\" CTL_REMAP_MAX=\"10\" CTL_REMAP_MIN=\"-10\" CTL_REMAP_DEC=\"-2\"", 25, "-5", 0.0, 50 },
        { "MAX=\"2147483647\" MIN=\"-2147483647\" CTL_REMAP_MAX=\"1\" CTL_REMAP_MIN=\"0\" CTL_REMAP_DEC=\"1\"", 0, "0.5", 1.0e300, 2147483647 },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.attributes);
        // No parameter is bound here, so MAX and MIN of the element are the limits that count.
        auto dial = dialTestWith (juce::String ("CTL_REMAP=\"TRUE\" SHOW_UNIT=\"FALSE\" ") + row.attributes);
        EXPECT_EQ (juce::String (row.text), dial->KgetControlValueText (row.raw));
        EXPECT_EQ (row.back, dial->KremapFromScale (row.scale));
    }
}

// Style by style the dial's own properties; the base's slots that the dial withdraws.
TEST_F (ControlDialTest, EachStyleOffersItsOwnProperties)
{
    // Read against type 0, the option box of type 7 lacks slot 164, types 9 and 11 add 93 and 94,
    // and type 12 gives up 90, 91 and 164 for 26 and 204.
    const struct
    {
        int type;
        std::set<int> offered;
    } cases[] = {
        { 0, { 23, 24, 25, 86, 90, 91, 164 } },
        { 1, { 23, 24, 25, 86, 90, 91, 164 } },
        { 7, { 23, 24, 25, 86, 90, 91 } },
        { 9, { 23, 24, 25, 86, 90, 91, 93, 94, 164 } },
        { 11, { 23, 24, 25, 86, 90, 91, 93, 94, 164 } },
        { 12, { 23, 24, 25, 26, 86, 204 } },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.type);
        auto dial = dialTestMake();
        dial->KsetDialType (row.type);
        EXPECT_EQ (row.offered, dialTestOffered (*dial));
    }

    // The option texts belong to option boxes over parameters without texts of their own.
    auto option = dialTestMake();
    option->KsetDialType (7);
    EXPECT_EQ (0u, dialTestOffered (*option).count (92));
    // Changing the kind is all that happens between the two checks, so slot 92 depends on the kind
    // of parameter and not on the style alone.
    option->KsetParameterKind (KControlBaseComponent::kGenericParameter);
    EXPECT_EQ (1u, dialTestOffered (*option).count (92));
}

// With remapping on the remap slots replace the range and end labels for the whole selection,
// and stay editable on a dial that is otherwise not.
TEST_F (ControlDialTest, RemapReplacesRangePropertiesForTheWholeSelection)
{
    auto plain = dialTestMake();
    auto remapped = dialTestWith ("DIAL_TYPE=\"2\" NON_EDITABLE=\"TRUE\" CTL_REMAP=\"TRUE\" CTL_REMAP_MAX=\"10\" CTL_REMAP_MIN=\"-10\""
                                  " CTL_REMAP_DEC=\"2\" CTL_REMAP_UNIT=\"dB\"");
    ASSERT_FALSE (remapped->KisEditable());

    // Both dials write into one list. The plain one comes first, so the remapped one has to take
    // away slots that may have been offered already, besides adding its own.
    KObjectPropertyList list;
    EXPECT_TRUE (plain->KgetPropertyData (list, true, true));
    EXPECT_TRUE (remapped->KgetPropertyData (list, true, true));
    EXPECT_EQ ((std::set<int> { 86, 164, 169, 170, 171, 172 }), dialTestOffered (list));
    // The limits are offered as texts with the remap decimals, here two, so 10 appears as "10.00".
    EXPECT_EQ ("10.00", list[169].value.toString());
    EXPECT_EQ ("-10.00", list[170].value.toString());
    // The decimals are offered as a choice counted from 1: two decimals are choice 3.
    // KsetPropertyData takes the same numbering back.
    EXPECT_EQ (3, (int) list[171].value);
    EXPECT_EQ ("dB", list[172].value.toString());
    EXPECT_FALSE (list[169].readOnly);
    EXPECT_FALSE (list[172].readOnly);
    // The style is read-only because of NON_EDITABLE, which shows that the remap slots above are
    // an exception and that the flag did reach the dial.
    EXPECT_TRUE (list[86].readOnly);
}

TEST_F (ControlDialTest, EditsChangeTheDialAndReportOnlyRealChanges)
{
    auto dial = dialTestWith ("DIAL_TYPE=\"9\" KNOB_COLOR=\"red\" CTL_REMAP=\"TRUE\" CTL_REMAP_MAX=\"10\" CTL_REMAP_MIN=\"5\"");
    // Cleared after loading, so that the modified flag checked below can come from the edit alone.
    dial->KsetModified (false);

    // "DEFAULT" clears the knob colour, whereas the lower-case "default" put into slot 94 is kept
    // like any other colour text. Giving that text a second time returns false, as nothing
    // changes.
    EXPECT_TRUE (dial->KsetPropertyData (93, "DEFAULT"));
    EXPECT_TRUE (dial->KgetKnobColour().isEmpty());
    EXPECT_TRUE (dial->KisModified());
    EXPECT_TRUE (dial->KsetPropertyData (94, "default"));
    EXPECT_EQ ("default", dial->KgetRailColour());
    EXPECT_FALSE (dial->KsetPropertyData (94, "default"));

    // The maximum must stay above the minimum of 5, so 5 and 4 are refused. The 10 is allowed but
    // already set, and returns false for that reason.
    EXPECT_FALSE (dial->KsetPropertyData (169, "5"));
    EXPECT_FALSE (dial->KsetPropertyData (169, "4"));
    EXPECT_FALSE (dial->KsetPropertyData (169, "10"));
    EXPECT_EQ (10.0, dial->KgetRemapMaximum());
    // The number is read from the start of the text, so a unit typed behind it does no harm.
    EXPECT_TRUE (dial->KsetPropertyData (169, "12.5 dB"));
    EXPECT_EQ (12.5, dial->KgetRemapMaximum());
    // The same rule from the other side: a minimum equal to the maximum, now 12.5, is refused,
    // while -1 is taken.
    EXPECT_FALSE (dial->KsetPropertyData (170, "12.5"));
    EXPECT_TRUE (dial->KsetPropertyData (170, "-1"));
    EXPECT_EQ (-1.0, dial->KgetRemapMinimum());

    // Choices count from 1, so 3 means two decimals and 1 means none.
    EXPECT_TRUE (dial->KsetPropertyData (171, 3));
    EXPECT_EQ (2, dial->KgetRemapDecimals());
    EXPECT_TRUE (dial->KsetPropertyData (171, 1));
    EXPECT_EQ (0, dial->KgetRemapDecimals());

    EXPECT_TRUE (dial->KsetPropertyData (86, 4));
    EXPECT_EQ (4, dial->KgetDialType());
    EXPECT_FALSE (dial->KsetPropertyData (86, 4));
    EXPECT_TRUE (dial->KsetPropertyData (90, "Full"));
    EXPECT_EQ ("Full", dial->KgetMaxLabel());
    EXPECT_TRUE (dial->KsetPropertyData (164, true));
    EXPECT_TRUE (dial->KisNoTextInput());
    EXPECT_FALSE (dial->KsetPropertyData (164, true));
    EXPECT_TRUE (dial->KsetPropertyData (172, "%"));
    EXPECT_EQ ("%", dial->KgetRemapUnit());
    EXPECT_FALSE (dial->KsetPropertyData (26, "abc"));
    EXPECT_FALSE (dial->KsetPropertyData (205, "x"));
}

// Radio buttons over a switch offer its values from the highest down, each with its number.
TEST_F (ControlDialTest, RadioButtonsOfferTheValuesOfTheRange)
{
    auto dial = dialTestMake (3);
    dial->KsetDialType (12);
    // The start value is the upper one, so the edit to "Off (0)" further down is a real change.
    dial->KsetActionValue (1);

    KObjectPropertyList list;
    EXPECT_TRUE (dial->KgetPropertyData (list, true, true));
    EXPECT_EQ ((std::set<int> { 23, 24, 25, 27, 86, 204 }), dialTestOffered (list));
    // Parameter 3 runs from 0 to 1 in steps of 1, which gives two entries; the number in brackets
    // is the raw value.
    EXPECT_EQ (juce::StringArray ({ "On (1)", "Off (0)" }), list[27].choiceTexts);
    // Each choice value is the raw value plus one: On is 1 and gets 2, Off is 0 and gets 1.
    EXPECT_EQ (juce::Array<int> ({ 2, 1 }), list[27].choiceValues);
    EXPECT_EQ ("On (1)", list[27].value.toString());

    EXPECT_TRUE (dial->KsetPropertyData (27, "Off (0)"));
    EXPECT_EQ (0, dial->KgetActionValue());
    EXPECT_FALSE (dial->KsetPropertyData (27, "Off (0)"));
    // The entry names a value outside the range 0 to 1, so it is refused and the action value
    // stays at 0.
    EXPECT_FALSE (dial->KsetPropertyData (27, "Standby (2)"));
    EXPECT_EQ (0, dial->KgetActionValue());
}

// A range without a usable step gives no list: the action value is offered and taken as a
// number.
TEST_F (ControlDialTest, RadioButtonsWithoutStepTakeTheValueAsText)
{
    auto dial = dialTestMake (4);
    dial->KsetDialType (12);
    // The definition's step is 0 as well, so neither the control nor the parameter supplies one.
    // The check that follows makes sure of this before the slots are looked at.
    dial->KsetStep (0);
    ASSERT_EQ (0, dial->KgetEffectiveStep());
    dial->KsetActionValue (1);

    const auto offered = dialTestOffered (*dial);
    // Slots 26 and 27 exclude each other: the number field is offered where the list cannot be
    // built, and an edit through the list slot is then refused.
    EXPECT_EQ (1u, offered.count (26));
    EXPECT_EQ (0u, offered.count (27));
    EXPECT_FALSE (dial->KsetPropertyData (27, "B (1)"));
    EXPECT_EQ (1, dial->KgetActionValue());
    EXPECT_TRUE (dial->KsetPropertyData (26, "2"));
    EXPECT_EQ (2, dial->KgetActionValue());
}
