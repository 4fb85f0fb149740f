#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLocalizedText.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlBrastelControlComponent.h"
#include "pages/KControlCANControlComponent.h"
#include "pages/KControlMiniControlComponent.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "pages/tests/KControlAttributeText.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
    // A whole-number level with a range of 0 to 100.
    const char* const hardwarePanelModule = R"XML(<DEFINITION ID="9133" NAME="HWPLVL_0" DESC="Level" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="0" D_MIN="0" D_MAX="100" D_STEP="1" PRECISION="0" UNIT="dB"/>
    </DEFINITION>)XML";

    /** Binds the control to the level of the module. */
    void hardwarePanelBind (KControlBaseComponent& control)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("HWPLVL_0");
        identifier->KsetModuleID (2);
        identifier->KsetParameterNumber (2);
        identifier->KupdateParameterKey();
        control.KappendDSPParameterID (std::move (identifier));
        control.KupdateDSPParameterCache();
    }

    /** Which of the numbers the control offers. */
    std::set<int> hardwarePanelOffered (KControlBaseComponent& control, std::initializer_list<int> numbers)
    {
        KObjectPropertyList list;
        EXPECT_TRUE (control.KgetPropertyData (list, true, true));
        std::set<int> offered;
        for (int number : numbers)
            if (list[number].set)
                offered.insert (number);
        return offered;
    }

    juce::var hardwarePanelProperty (KControlBaseComponent& control, int number)
    {
        KObjectPropertyList list;
        EXPECT_TRUE (control.KgetPropertyData (list, true, true));
        return list[number].value;
    }

    class ControlHardwarePanelTest : public ::testing::Test
    {
    protected:
        void TearDown() override { KDSPProxy::KclearReleasePending(); }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies recording;
        KTest::KLogCapture log { 2 };
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (hardwarePanelModule) };
    };
}

// The mini and CAN controls keep their own attributes through a save and a read; each writes
// only its own, and only those that differ from the default.
TEST_F (ControlHardwarePanelTest, MiniAndCanAttributesReadBackAsWritten)
{
    const struct
    {
        const char* name;
        int objectID;
        const char* attributes;
        const char* written;
    } cases[] = {
        { "mini dial", 113001, " CONTROLLER_ID=\"4\" MINI_LABEL=\"Dial\"", " CONTROLLER_ID=\"4\" MINI_LABEL=\"Dial\"" },
        { "mini dial with defaults", 113001, "", "" },
        { "mini dial ignores the button's", 113001, " REVERSE=\"1\" AS_ACTION=\"TRUE\"", "" },
        { "controller ID by its low byte", 113001, " CONTROLLER_ID=\"300\"", " CONTROLLER_ID=\"44\"" },
        { "controller ID -1", 113000, " CONTROLLER_ID=\"-1\"", " CONTROLLER_ID=\"255\"" },
        { "escaped label", 113000, " MINI_LABEL=\"A &quot;b&quot; &amp; c\"", " MINI_LABEL=\"A &quot;b&quot; &amp; c\"" },
        { "mini button", 113000, " CONTROLLER_ID=\"2\" REVERSE=\"1\" AS_ACTION=\"TRUE\"", " CONTROLLER_ID=\"2\" REVERSE=\"1\" AS_ACTION=\"TRUE\"" },
        { "lower-case true is a toggle", 113000, " AS_ACTION=\"true\"", "" },
        { "REVERSE 2 is kept", 113000, " REVERSE=\"2\"", " REVERSE=\"2\"" },
        { "CAN button", 113004, " CONTROL_ID=\"9\"", " CONTROL_ID=\"9\"" },
        { "CAN button ignores the mini's", 113004, " CONTROLLER_ID=\"3\" MINI_LABEL=\"x\"", "" },
        { "CAN dial by the low byte", 113005, " CONTROL_ID=\"257\"", " CONTROL_ID=\"1\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<KControlBaseComponent> control;
        if (c.objectID == 113000)
            control = KPagesTest::KloadedControl<KControlMiniButtonComponent> (c.objectID, c.attributes);
        else if (c.objectID == 113001)
            control = KPagesTest::KloadedControl<KControlMiniDialComponent> (c.objectID, c.attributes);
        else
            control = KPagesTest::KloadedControl<KControlCANButtonComponent> (c.objectID, c.attributes);

        EXPECT_EQ (juce::String (c.written), KPagesTest::KownAttributes (*control));
    }

    auto button = KPagesTest::KloadedControl<KControlMiniButtonComponent> (113000, " MINI_LABEL=\"A &quot;b&quot; &amp; c\" AS_ACTION=\"TRUE\"");
    EXPECT_EQ (juce::String ("A \"b\" & c"), button->KgetMiniLabel());
    EXPECT_TRUE (button->KisAsAction());
}

// Clones carry the family's fields; a clone into another family keeps the control's part and
// logs.
TEST_F (ControlHardwarePanelTest, ClonesCarryTheFamilyFields)
{
    auto button = KPagesTest::KloadedControl<KControlMiniButtonComponent> (113000, " CONTROLLER_ID=\"5\" MINI_LABEL=\"Mute\" REVERSE=\"1\" AS_ACTION=\"TRUE\" MAX=\"9\"");
    KControlMiniButtonComponent copy;
    button->KobjectClone (&copy, false);
    EXPECT_EQ (5, copy.KgetControllerID());
    EXPECT_EQ (juce::String ("Mute"), copy.KgetMiniLabel());
    EXPECT_EQ (1, copy.KgetReverse());
    EXPECT_TRUE (copy.KisAsAction());

    KControlMiniDialComponent dial;
    button->KobjectClone (&dial, false);
    EXPECT_EQ (5, dial.KgetControllerID());

    auto can = KPagesTest::KloadedControl<KControlCANDialComponent> (113005, " CONTROL_ID=\"7\"");
    KControlCANButtonComponent canCopy;
    can->KobjectClone (&canCopy, false);
    EXPECT_EQ (7, canCopy.KgetControlID());

    KControlCANButtonComponent stranger;
    button->KobjectClone (&stranger, false);
    EXPECT_EQ (9, stranger.KgetMaximum());
    EXPECT_TRUE (log.Kcontains ("KControlMiniControlComponent::KobjectClone: Invalid object type!"));
    can->KobjectClone (&dial, false);
    EXPECT_TRUE (log.Kcontains ("KControlCANControlComponent::KobjectClone: Invalid object type!"));
}

// What each kind offers the inspector beyond the control: CAN controls lose the unit switch,
// mini dials add the label, mini buttons add invert and kind, and an action button its value,
// never the range.
TEST_F (ControlHardwarePanelTest, InspectorListsOfTheMiniAndCanKinds)
{
    const std::initializer_list<int> numbers { 23, 24, 25, 26, 27, 28, 32, 33, 95 };
    auto can = KPagesTest::KloadedControl<KControlCANDialComponent> (113005, "");
    auto dial = KPagesTest::KloadedControl<KControlMiniDialComponent> (113001, "");
    auto toggle = KPagesTest::KloadedControl<KControlMiniButtonComponent> (113000, " REVERSE=\"2\"");
    auto action = KPagesTest::KloadedControl<KControlMiniButtonComponent> (113000, " AS_ACTION=\"TRUE\" VALUE=\"3\"");

    KControlBaseComponent plain;
    plain.KobjectInitialize();
    auto base = hardwarePanelOffered (plain, numbers);
    ASSERT_TRUE (base.count (95) == 1) << "the control offers the unit switch";
    base.erase (95);

    EXPECT_EQ (base, hardwarePanelOffered (*can, numbers));
    auto withLabel = base;
    withLabel.insert (33);
    EXPECT_EQ (withLabel, hardwarePanelOffered (*dial, numbers));
    EXPECT_EQ ((std::set<int> { 28, 32, 33 }), hardwarePanelOffered (*toggle, numbers));
    EXPECT_EQ ((std::set<int> { 26, 28, 32, 33 }), hardwarePanelOffered (*action, numbers));

    EXPECT_FALSE ((bool) hardwarePanelProperty (*toggle, 32)) << "only REVERSE 1 is inverted";
    EXPECT_EQ (KUtility::KgetLocalizedText (781), hardwarePanelProperty (*toggle, 28).toString());
    EXPECT_EQ (KUtility::KgetLocalizedText (780), hardwarePanelProperty (*action, 28).toString());

    KObjectPropertyList readOnly;
    ASSERT_TRUE (dial->KgetPropertyData (readOnly, true, false));
    EXPECT_TRUE (readOnly[33].readOnly);
}

// Inspector edits of a mini button: each change marks the control modified, the kind too (a
// change of kind is saved with the page, so it must not be lost on closing), while an edit
// that changes nothing answers false and marks nothing.
TEST_F (ControlHardwarePanelTest, MiniButtonEditsMarkTheControlModified)
{
    auto button = KPagesTest::KloadedControl<KControlMiniButtonComponent> (113000, " REVERSE=\"2\" MIN=\"5\" MAX=\"50\"");
    hardwarePanelBind (*button);
    const auto action = KUtility::KgetLocalizedText (780);
    const auto toggle = KUtility::KgetLocalizedText (781);

    EXPECT_FALSE (button->KsetPropertyData (28, toggle));
    EXPECT_FALSE (button->KisModified());

    EXPECT_TRUE (button->KsetPropertyData (28, action));
    EXPECT_TRUE (button->KisModified());
    EXPECT_TRUE (button->KisAsAction());
    EXPECT_EQ (5, button->KgetActionValue()) << "the effective minimum";
    EXPECT_TRUE (KPagesTest::KownAttributes (*button).contains (" AS_ACTION=\"TRUE\""));

    button->KsetModified (false);
    EXPECT_FALSE (button->KsetPropertyData (28, action));
    EXPECT_FALSE (button->KisModified());

    EXPECT_TRUE (button->KsetPropertyData (26, "12"));
    EXPECT_EQ (12, button->KgetActionValue());
    EXPECT_TRUE (button->KisModified());
    button->KsetModified (false);
    EXPECT_FALSE (button->KsetPropertyData (26, "12"));
    EXPECT_FALSE (button->KsetPropertyData (26, "twelve"));
    EXPECT_FALSE (button->KisModified());

    EXPECT_TRUE (KPagesTest::KownAttributes (*button).contains (" REVERSE=\"2\""));
    EXPECT_TRUE (button->KsetPropertyData (32, false));
    EXPECT_FALSE (KPagesTest::KownAttributes (*button).contains ("REVERSE"));

    EXPECT_TRUE (button->KsetPropertyData (28, toggle));
    EXPECT_EQ (KControlBaseComponent::kUnsetValue, button->KgetActionValue());
    EXPECT_FALSE (KPagesTest::KownAttributes (*button).contains ("VALUE"));

    EXPECT_TRUE (button->KsetPropertyData (33, ""));
    EXPECT_TRUE (button->KsetPropertyData (33, "A label longer than any key"));
    EXPECT_EQ (juce::String ("A label longer than any key"), button->KgetMiniLabel());
    EXPECT_FALSE (button->KsetPropertyData (183, true)) << "a wall controller's property";
}

// Wall-controller items keep every attribute through a save and a read, in the writer's order
// and with only what differs from the default.
TEST_F (ControlHardwarePanelTest, WallControllerItemReadsBackToTheSameBytes)
{
    const juce::String attributes = " CONTROLLER_ID=\"3\" BRASTEL_LABEL=\"Zone &amp; 1\" REVERSE=\"1\" ACTION_TYPE=\"1\""
                                    " TOGGLE_ON_TEXT=\"On\" TOGGLE_OFF_TEXT=\"Off\" ADVANCE=\"TRUE\" LABEL_IMAGE=\"TRUE\""
                                    " IMAGE=\"zone.bmp\" IMAGE_DATA=\"3.AAAA\" SLIDER_TIMEOUT=\"-1\" OPT_STR=\"Low,Mid,High\"";
    auto item = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, attributes);
    EXPECT_EQ (attributes, KPagesTest::KownAttributes (*item));
    EXPECT_EQ (juce::String ("Zone & 1"), item->KgetBrastelLabel());
    EXPECT_EQ ((juce::StringArray { "Low", "Mid", "High" }), item->KgetOptionTexts());
    EXPECT_EQ (3u, item->KgetImageDataSize());
    EXPECT_EQ (-1, item->KgetSliderTimeout());

    KControlBrastelControlComponent copy;
    item->KobjectClone (&copy, false);
    EXPECT_EQ (attributes, KPagesTest::KownAttributes (copy));

    auto plain = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, " REVERSE=\"2\" ADVANCE=\"true\"");
    EXPECT_EQ (juce::String(), KPagesTest::KownAttributes (*plain)) << "REVERSE 2 and lower-case true are not written";
    EXPECT_EQ (2, *plain->KgetReverseAddress());
}

// An option holding a comma is written between single quotes and reads back as one option;
// written again it keeps its bytes.
TEST_F (ControlHardwarePanelTest, WallControllerOptionWithACommaStaysOneOption)
{
    auto item = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, "");
    item->KsetOptionTexts ("'a,b',c,,d");
    ASSERT_EQ ((juce::StringArray { "'a,b'", "c", "", "d" }), item->KgetOptionTexts());
    EXPECT_EQ (juce::String (" OPT_STR=\"&apos;a,b&apos;,c,,d\""), KPagesTest::KownAttributes (*item));

    // An option that came by another way than the reader.
    juce::StringArray& options = const_cast<juce::StringArray&> (item->KgetOptionTexts());
    options.set (1, "x,y");
    const auto written = KPagesTest::KownAttributes (*item);
    EXPECT_EQ (juce::String (" OPT_STR=\"&apos;a,b&apos;,&apos;x,y&apos;,,d\""), written);

    auto again = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, written);
    EXPECT_EQ (4, again->KgetOptionTexts().size());
    EXPECT_EQ (written, KPagesTest::KownAttributes (*again));
}

// An action item sends every press, also a repeated value: after loading and after the type
// is chosen in the inspector alike; another type sends only changes.
TEST_F (ControlHardwarePanelTest, WallControllerActionItemsAlwaysSend)
{
    auto loaded = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, " ACTION_TYPE=\"2\"");
    EXPECT_TRUE (loaded->KisAlwaysSend());

    auto item = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, " ACTION_TYPE=\"1\" MIN=\"3\" MAX=\"9\" STEP=\"1\"");
    EXPECT_FALSE (item->KisAlwaysSend());
    EXPECT_TRUE (item->KsetPropertyData (178, 3));
    EXPECT_EQ (2, item->KgetActionType());
    EXPECT_TRUE (item->KisAlwaysSend());
    EXPECT_EQ (3, item->KgetActionValue());
    EXPECT_TRUE (item->KisModified());

    EXPECT_TRUE (item->KsetPropertyData (178, 4));
    EXPECT_FALSE (item->KisAlwaysSend());
    EXPECT_EQ (KControlBaseComponent::kUnsetValue, item->KgetActionValue());

    EXPECT_FALSE (item->KsetPropertyData (178, 1)) << "\"None\" changes nothing";
    EXPECT_FALSE (item->KsetPropertyData (178, 4)) << "the same type";
    EXPECT_EQ (3, item->KgetActionType());
}

// The selection list takes a range of at most 64 steps; a larger one, or a step of 0, is
// refused with the limit in the message, also when the type is already a selection list.
TEST_F (ControlHardwarePanelTest, WallControllerSelectionListOfAtMost64Steps)
{
    KTest::KScriptedDialogAnswerer answerer;
    const struct
    {
        const char* range;
        int currentType;
        bool taken;
    } cases[] = {
        { " MIN=\"0\" MAX=\"100\" STEP=\"1\"", 1, false },
        { " MIN=\"0\" MAX=\"100\" STEP=\"1\"", 4, false },
        { " MIN=\"0\" MAX=\"64\" STEP=\"1\"", 1, true },
        { " MIN=\"0\" MAX=\"640\" STEP=\"10\"", 1, true },
        { " MIN=\"0\" MAX=\"64\" STEP=\"0\"", 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.range) + " from type " + juce::String (c.currentType));
        answerer.KaddAnswer (0);
        auto item = KPagesTest::KloadedControl<KControlBrastelControlComponent> (
            113003, juce::String (c.range) + " ACTION_TYPE=\"" + juce::String (c.currentType) + "\"");
        const auto before = answerer.KgetRequests().size();
        EXPECT_EQ (c.taken, item->KsetPropertyData (178, 5));
        EXPECT_EQ (c.taken ? 4 : c.currentType, item->KgetActionType());
        if (! c.taken)
        {
            ASSERT_EQ (before + 1, answerer.KgetRequests().size());
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (425) + "64", answerer.KgetRequests().back().message);
        }
    }
}

// Labels of 1 to 10 characters are taken; a longer or an empty one is refused with its
// message and the label kept.
TEST_F (ControlHardwarePanelTest, WallControllerLabelOfOneToTenCharacters)
{
    KTest::KScriptedDialogAnswerer answerer;
    answerer.KaddAnswer (0);
    answerer.KaddAnswer (0);
    auto item = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, " BRASTEL_LABEL=\"Item 1\"");

    EXPECT_FALSE (item->KsetPropertyData (33, "Eleven char"));
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (473) + "10", answerer.KgetRequests()[0].message);
    EXPECT_FALSE (item->KsetPropertyData (33, ""));
    ASSERT_EQ (2u, answerer.KgetRequests().size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (474), answerer.KgetRequests()[1].message);
    EXPECT_EQ (juce::String ("Item 1"), item->KgetBrastelLabel());
    EXPECT_FALSE (item->KisModified());

    EXPECT_TRUE (item->KsetPropertyData (33, "Ten chars!"));
    EXPECT_EQ (juce::String ("Ten chars!"), item->KgetBrastelLabel());
    EXPECT_TRUE (item->KisModified());
}

// The slider's time-out: "Default" (99) stores 0 and drops the attribute, "Never" (-1) is
// written; the inspector shows 0 as the default choice.
TEST_F (ControlHardwarePanelTest, WallControllerSliderTimeout)
{
    auto item = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, " ACTION_TYPE=\"3\" SLIDER_TIMEOUT=\"-1\"");
    EXPECT_EQ (-1, (int) hardwarePanelProperty (*item, 179));
    EXPECT_TRUE (item->KsetPropertyData (179, 99));
    EXPECT_EQ (0, item->KgetSliderTimeout());
    EXPECT_EQ (99, (int) hardwarePanelProperty (*item, 179));
    EXPECT_FALSE (KPagesTest::KownAttributes (*item).contains ("SLIDER_TIMEOUT"));
    EXPECT_TRUE (item->KsetPropertyData (179, -1));
    EXPECT_TRUE (KPagesTest::KownAttributes (*item).contains (" SLIDER_TIMEOUT=\"-1\""));
}

// The properties of each action type; the type and advance mode only for a bound item.
TEST_F (ControlHardwarePanelTest, WallControllerPropertiesFollowTheActionType)
{
    const std::initializer_list<int> numbers { 23, 24, 25, 26, 27, 32, 78, 79, 95, 178, 179, 183 };
    const struct
    {
        int type;
        std::set<int> offered;
    } cases[] = {
        { 0, {} },
        { 1, { 32, 78, 79 } },
        { 5, { 32, 78, 79 } },
        { 2, { 26 } },
        { 3, { 23, 24, 25, 179 } },
        { 4, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto item = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, " ACTION_TYPE=\"" + juce::String (c.type) + "\"");
        EXPECT_EQ (c.offered, hardwarePanelOffered (*item, numbers));
    }

    // A bound item also offers its type, as the choice value (type + 1), and advance mode.
    auto bound = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, " ACTION_TYPE=\"4\" ADVANCE=\"TRUE\"");
    hardwarePanelBind (*bound);
    EXPECT_EQ ((std::set<int> { 178, 183 }), hardwarePanelOffered (*bound, numbers));
    EXPECT_EQ (5, (int) hardwarePanelProperty (*bound, 178));
    EXPECT_TRUE ((bool) hardwarePanelProperty (*bound, 183));
    EXPECT_TRUE (bound->KsetPropertyData (183, false));
    EXPECT_FALSE (bound->KisAdvance());
}

// A generic-protocol item shows its own options for its values; outside them, or with a step
// of 0, the control's text.
TEST_F (ControlHardwarePanelTest, WallControllerOptionsNameGenericValues)
{
    auto item = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, " MIN=\"0\" MAX=\"2\" STEP=\"1\" OPT_STR=\"Low,Mid,High\"");
    item->KsetParameterKind (KControlBaseComponent::kGenericParameter);
    EXPECT_EQ (juce::String ("Mid"), item->KgetDSPValueText (1));
    EXPECT_EQ (juce::String ("High"), item->KgetDSPValueText (2));
    EXPECT_EQ (item->KControlBaseComponent::KgetDSPValueText (3), item->KgetDSPValueText (3));
    EXPECT_EQ (item->KgetOptionTexts(), item->KgetValueTexts());

    auto stepless = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, " MIN=\"0\" MAX=\"2\" STEP=\"0\" OPT_STR=\"Low,Mid,High\"");
    stepless->KsetParameterKind (KControlBaseComponent::kGenericParameter);
    EXPECT_EQ (stepless->KControlBaseComponent::KgetDSPValueText (1), stepless->KgetDSPValueText (1));

    auto vendor = KPagesTest::KloadedControl<KControlBrastelControlComponent> (113003, " MIN=\"0\" MAX=\"2\" STEP=\"1\" OPT_STR=\"Low,Mid,High\"");
    EXPECT_TRUE (vendor->KgetValueTexts().isEmpty());
    EXPECT_NE (juce::String ("Mid"), vendor->KgetDSPValueText (1));
}
