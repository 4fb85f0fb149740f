#include "definitions/KGenericProtocolDefinition.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGraphControlInfo.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KDSPParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlGraphComponent.h"
#include "pages/KControlMiniControlComponent.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KExpectedAssertion.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KGenericProtocolFixture.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <limits>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    // One control of every identifier tag: the kind attribute says 3rd-party while the children
    // are of all classes, which the reader keeps as they stand.
    constexpr const char* controlXmlButton =
        "<COMPONENT DEF_ID=\"112005\" COMP_ID=\"7\" DISPLAY_ORDER=\"2\" X=\"10\" Y=\"20\" WIDTH=\"60\" HEIGHT=\"30\""
        " THIRD_PARTY=\"TRUE\" SHOW_UNIT=\"FALSE\" MAX=\"100\" MIN=\"-2147483648\" STEP=\"5\" VALUE=\"40\""
        " CTRL_DESC=\"Hall &quot;A&quot; &lt;main&gt; &amp; foyer\" NON_CONTROLLABLE=\"TRUE\" ONLINE_DISABLE=\"TRUE\" USE_AUX=\"TRUE\""
        " ALWAYS_ONLINE=\"TRUE\" NET_DELAY=\"250\">"
        "<DSP_CONTROL PEM_PROC_T=\"0\" DSP_TYPE=\"1\" MN=\"Level__0\" MID=\"7\" DEVICE_PERM_ID=\"2\" MT=\"0\" C=\"3\" A=\"1\" P=\"3\""
        " DESC_NAME=\"Zone &amp; level\"/>"
        "<THIRD_PARTY_CONTROL IP=\"10.0.0.5\" PORT=\"5000\"/>"
        "<GENERIC_CONTROL DEVICE_PERM_ID=\"5\" PROTOCOL=\"2000001\" WRITE_MSG_ID=\"3\" READ_MSG_ID=\"4\"/>"
        "<GALLENTA_CONTROL DESC_NAME=\"EQ band\" INST=\"2\" MOD=\"EQ\" HANDLE=\"gain\" OFFSET=\"1\"/>"
        "</COMPONENT>";

    // A level bound by the first identifier of a read, and a meter of a narrower range.
    const char* const controlXmlLevelModule = R"XML(<DEFINITION ID="9111" NAME="XMLLVL_0" DESC="Level" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="250" D_MIN="0" D_MAX="1000" D_STEP="5" PRECISION="2" UNIT="dB"/>
      <DSP_PARAMETER ID="3" NAME="Trim" VT="0" DEFAULT="0" D_MIN="0" D_MAX="10" D_STEP="1" PRECISION="0"/>
    </DEFINITION>)XML";

    // What the component chain writes for a control with nothing else set.
    constexpr const char* controlXmlChainColours = " COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\"";

    juce::String controlXmlGolden (const char* fileName)
    {
        return KTest::KreadGoldenFile (KPAGES_GOLDEN_FOLDER, fileName);
    }

    /** The control of the element's DEF_ID, as the factory makes it, read from the text;
        fails the test when the read fails. */
    template <typename Control>
    std::unique_ptr<Control> controlXmlLoaded (const juce::String& xml)
    {
        auto control = std::make_unique<Control>();
        auto element = KTest::KparseXML (xml);
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            control->KsetObjectID (element->getIntAttribute ("DEF_ID"));
            EXPECT_TRUE (control->KloadXML (*element)) << xml;
        }
        return control;
    }

    /** A read ends by fetching the control's proxies: the core's classes make them, the
        native ones recording. Controls of a test are declared after it, so they let their
        proxies go before the manager is deleted. */
    class ControlXmlTest : public ::testing::Test
    {
    protected:
        void TearDown() override { KDSPProxy::KclearReleasePending(); }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies recording;
        KTest::KLogCapture log { 2 };
    };
}

// The element as the golden file holds it; read back it writes the same bytes again, and its
// identifiers come back of their own classes, with their keys.
TEST_F (ControlXmlTest, ButtonElementReadsBackToTheSameBytes)
{
    auto button = controlXmlLoaded<KControlButtonComponent> (controlXmlButton);
    const auto golden = controlXmlGolden ("ControlButton.xml");
    EXPECT_EQ (golden, KTest::KsavedXML (*button));

    auto again = controlXmlLoaded<KControlButtonComponent> (golden);
    EXPECT_EQ (golden, KTest::KsavedXML (*again));

    EXPECT_EQ (KControlBaseComponent::k3rdPartyParameter, again->KgetParameterKind());
    EXPECT_EQ (100, again->KgetMaximum());
    EXPECT_EQ (std::numeric_limits<juce::int32>::min(), again->KgetMinimum());
    EXPECT_EQ (5, again->KgetStep());
    EXPECT_EQ (40, again->KgetActionValue());
    EXPECT_TRUE (again->KisOnlineDisable());
    EXPECT_TRUE (again->KisUseAux());
    EXPECT_FALSE (again->KisShowUnit());
    EXPECT_EQ (juce::String ("Hall \"A\" <main> & foyer"), again->KgetControlDescription());
    EXPECT_TRUE (again->KisNonControllable());
    EXPECT_TRUE (again->KisAlwaysOnline());
    EXPECT_EQ (250, again->KgetNetworkDelay());
    ASSERT_EQ (4, again->KgetNumParameterIDs());
    EXPECT_EQ (button->KgetParameterKeySet(), again->KgetParameterKeySet());
    EXPECT_EQ (2, again->KgetDSPParameterID (0)->KgetDevicePermID());
    EXPECT_EQ (3, again->KgetDSPParameterID (0)->KgetChannel());
    EXPECT_EQ (5, again->KgetDSPParameterID (2)->KgetDevicePermID());
    EXPECT_EQ (juce::String ("Zone & level"), again->KgetDSPParameterID (0)->KgetDescription());

    // The generic identifier had no description of its own: it took the control's.
    EXPECT_EQ (again->KgetControlDescription(), button->KgetDSPParameterID (2)->KgetDescription());

    // A clone carries every field of the start tag (its identifiers are all of the class that
    // the kind names, so this mixed list is not copied as it stands).
    KControlButtonComponent clone;
    clone.KsetObjectID (again->KgetObjectID());
    again->KobjectClone (&clone, true);
    EXPECT_EQ (golden.upToFirstOccurrenceOf (">", true, false), KTest::KsavedXML (clone).upToFirstOccurrenceOf (">", true, false));

    KTest::KexpectEveryFailedWriteFails (golden, [&] (juce::OutputStream& stream) { return again->KsaveXML (stream, 1, 0, 0); });
}

TEST_F (ControlXmlTest, BaseAttributesAreWrittenOnlyWhenSetAndReadAsTheFilesHoldThem)
{
    const struct
    {
        const char* attributes;
        int kind;
        juce::int32 maximum;
        const char* written;   // the control's attributes after the component chain's
    } cases[] = {
        // 3RD_PARTY is no valid XML name, so the parser asserts on it in debug builds.
        { "", KControlBaseComponent::kVendorParameter, KControlBaseComponent::kUnsetMaximum, "" },
        { " THIRD_PARTY=\"FALSE\" 3RD_PARTY=\"TRUE\"", KControlBaseComponent::k3rdPartyParameter, KControlBaseComponent::kUnsetMaximum, " THIRD_PARTY=\"TRUE\"" },
        { " GENERIC=\"TRUE\" GALLENTA=\"TRUE\"", KControlBaseComponent::kGenericParameter, KControlBaseComponent::kUnsetMaximum, " GENERIC=\"TRUE\"" },
        { " LUA_DRIVER=\"TRUE\"", KControlBaseComponent::kLuaDriverParameter, KControlBaseComponent::kUnsetMaximum, " LUA_DRIVER=\"TRUE\"" },
        { " GALLENTA=\"TRUE\" USE_AUX=\"True\"", KControlBaseComponent::kGallentaParameter, KControlBaseComponent::kUnsetMaximum, " GALLENTA=\"TRUE\"" },
        { " THIRD_PARTY=\"true\"", KControlBaseComponent::kVendorParameter, KControlBaseComponent::kUnsetMaximum, "" },
        { " SHOW_UNIT=\"false\" NON_CONTROLLABLE=\"True\" ALWAYS_ONLINE=\"\" CTRL_DESC=\"\"", KControlBaseComponent::kVendorParameter,
          KControlBaseComponent::kUnsetMaximum, "" },
        { " SHOW_UNIT=\"FALSE\" NET_DELAY=\"x\"", KControlBaseComponent::kVendorParameter, KControlBaseComponent::kUnsetMaximum,
          " SHOW_UNIT=\"FALSE\" NET_DELAY=\"0\"" },
        { " MAX=\"level\"", KControlBaseComponent::kVendorParameter, 0, " MAX=\"0\"" },
        { " MAX=\" -12dB\"", KControlBaseComponent::kVendorParameter, -12, " MAX=\"-12\"" },
        { " MAX=\"2147483647\" MIN=\"-2147483647\" STEP=\"2147483647\" VALUE=\"-1\" NET_DELAY=\"-1\"", KControlBaseComponent::kVendorParameter,
          KControlBaseComponent::kUnsetMaximum, "" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.attributes);
        std::unique_ptr<KControlBaseComponent> control;
        const auto xml = juce::String ("<COMPONENT DEF_ID=\"112000\"") + row.attributes + "/>";
        if (xml.contains ("3RD_PARTY"))
        {
            KTest::KScopedExpectedAssertion invalidName;
            control = controlXmlLoaded<KControlBaseComponent> (xml);
        }
        else
        {
            control = controlXmlLoaded<KControlBaseComponent> (xml);
        }

        EXPECT_EQ (row.kind, control->KgetParameterKind());
        EXPECT_EQ (row.maximum, control->KgetMaximum());
        EXPECT_FALSE (control->KisUseAux());
        EXPECT_EQ (0, control->KgetNumParameterIDs());
        EXPECT_EQ (juce::String ("\n<COMPONENT DEF_ID=\"112000\"") + controlXmlChainColours + row.written + ">\n</COMPONENT>",
                   KTest::KsavedXML (*control));
    }
}

// Files of earlier versions: the 3rd-party identifiers under their older tag, and a vendor
// identifier in the long form on the control's own element.
TEST_F (ControlXmlTest, OlderIdentifierFormsAreRead)
{
    // The older tag is no valid XML name: the parser asserts on it in debug builds.
    KTest::KScopedExpectedAssertion invalidName;
    auto control = controlXmlLoaded<KControlBaseComponent> (
        "<COMPONENT DEF_ID=\"112000\" MOD_DEF_NAME=\"GAIN___0\" MOD_ID=\"12\" DEV_ID=\"3\" MOD_TYPE=\"0\" CHNL_ID=\"4\" AUX_ID=\"0\" PARAM_ID=\"2\">"
        "<3RD_PARTY_CONTROL IP=\"10.0.0.6\"/></COMPONENT>");

    ASSERT_EQ (2, control->KgetNumParameterIDs());
    EXPECT_EQ (juce::String ("GAIN___0"), control->KgetDSPParameterID (0)->KgetModuleDefinitionName());
    EXPECT_EQ (12, control->KgetDSPParameterID (0)->KgetModuleID());
    EXPECT_EQ (3, control->KgetDSPParameterID (0)->KgetDevicePermID());
    EXPECT_EQ (4, control->KgetDSPParameterID (0)->KgetChannel());
    EXPECT_EQ (2u, control->KgetParameterKeySet().size());

    // Written back in today's form: both identifiers as children.
    const auto saved = KTest::KsavedXML (*control);
    EXPECT_FALSE (saved.contains ("MOD_DEF_NAME"));
    EXPECT_TRUE (saved.contains ("\n<DSP_CONTROL "));
    EXPECT_TRUE (saved.contains ("\n<THIRD_PARTY_CONTROL IP=\"10.0.0.6\""));
}

// The graph control's records travel as GRAPH_CONTROL children after the identifiers; a second
// record of a type is dropped with a line and the read goes on.
TEST_F (ControlXmlTest, GraphRecordsReadBackIntoTheirElements)
{
    auto graph = controlXmlLoaded<KControlGraphComponent> (
        "<COMPONENT DEF_ID=\"112010\">"
        "<GRAPH_CONTROL GRAPH_TYPE=\"7\" GRAPH_MODULE_ID=\"21\" GRAPH_MODULE_DEF_NAME=\"GEQ31__0\" GRAPH_GAIN_PARAM_ID=\"1\" GRAPH_NUM_BAND=\"31\"/>"
        "<GRAPH_CONTROL GRAPH_TYPE=\"0\" GRAPH_MODULE_ID=\"20\" GRAPH_MODULE_DEF_NAME=\"PEQ8___0\" GRAPH_FREQ_PARAM_ID=\"2\" GRAPH_NUM_BAND=\"4\"/>"
        "<GRAPH_CONTROL GRAPH_TYPE=\"7\" GRAPH_MODULE_ID=\"99\" GRAPH_MODULE_DEF_NAME=\"OTHER__0\"/>"
        "</COMPONENT>");

    EXPECT_TRUE (log.Kcontains ("KControlBaseComponent->KloadXML: Duplicate graph type definition ID:7"));
    for (int element = 0; element < KControlGraphComponent::kNumGraphElements; ++element)
        EXPECT_EQ (element == 0 || element == 7, graph->KgetGraphElement (element) != nullptr) << element;

    ASSERT_NE (nullptr, graph->KgetGraphElement (7));
    EXPECT_EQ (21, graph->KgetGraphElement (7)->KgetModuleID());
    EXPECT_EQ (31, graph->KgetBandCount (7));
    EXPECT_EQ (4, graph->KgetBandCount (0));

    const auto saved = KTest::KsavedXML (*graph);
    EXPECT_LT (saved.indexOf ("GRAPH_TYPE=\"0\""), saved.indexOf ("GRAPH_TYPE=\"7\""));
    auto again = controlXmlLoaded<KControlGraphComponent> (saved);
    EXPECT_EQ (saved, KTest::KsavedXML (*again));
}

// Older files kept a graph on the control's own element. The loudspeaker form (GRAPH_TYPE 100)
// fills three elements and refuses to replace one that a GRAPH_CONTROL child bound; the single
// form binds one element unless a child bound it first. Read back, both save as children.
TEST_F (ControlXmlTest, OlderGraphFormsOnTheControlsElementAreRead)
{
    const juce::String loudspeaker = "<COMPONENT DEF_ID=\"112010\" GRAPH_TYPE=\"100\" MOD_DEF_NAME=\"SPKR___0\" DEVICE_PERM_ID=\"12\"";
    const juce::String single = "<COMPONENT DEF_ID=\"112010\" GRAPH_TYPE=\"3\" MOD_DEF_NAME=\"HPF____0\" DEVICE_PERM_ID=\"13\"";
    const juce::String childOfType5 = "<GRAPH_CONTROL GRAPH_TYPE=\"5\" GRAPH_MODULE_ID=\"20\" GRAPH_MODULE_DEF_NAME=\"HPF____1\"/>";
    const juce::String childOfType3 = "<GRAPH_CONTROL GRAPH_TYPE=\"3\" GRAPH_MODULE_ID=\"21\" GRAPH_MODULE_DEF_NAME=\"LPF____1\"/>";
    const juce::String childOfType0 = "<GRAPH_CONTROL GRAPH_TYPE=\"0\" GRAPH_MODULE_ID=\"22\" GRAPH_MODULE_DEF_NAME=\"PEQ8___1\"/>";

    const struct
    {
        juce::String xml;
        bool loads;
        std::vector<int> bound;
        int olderModuleID;       // the module ID of the element the older form binds, 0 when none
        const char* logged;
    } cases[] = {
        { loudspeaker + "/>", true, { 0, 5, 6 }, 12, nullptr },
        { loudspeaker + ">" + childOfType5 + "</COMPONENT>", false, { 5 }, 0,
          "KControlBaseComponent->KloadXML: Error loading CalConsole LoudSpeaker Graph ID: Duplicate ID" },
        // The child's record keeps slot 0 and is released with the control, never replaced.
        { loudspeaker + ">" + childOfType0 + "</COMPONENT>", false, { 0 }, 0,
          "KControlBaseComponent->KloadXML: Error loading CalConsole LoudSpeaker Graph ID: Duplicate ID" },
        { single + "/>", true, { 3 }, 13, nullptr },
        { single + ">" + childOfType3 + "</COMPONENT>", true, { 3 }, 0,
          "KControlBaseComponent->KloadXML: Duplicate CalConsole graph type definition ID:3" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.xml);
        auto element = KTest::KparseXML (row.xml);
        ASSERT_NE (nullptr, element);
        KControlGraphComponent graph;
        graph.KsetObjectID (112010);
        EXPECT_EQ (row.loads, graph.KloadXML (*element));

        std::vector<int> bound;
        for (int type = 0; type < KControlGraphComponent::kNumGraphElements; ++type)
            if (graph.KgetGraphElement (type) != nullptr)
                bound.push_back (type);
        EXPECT_EQ (row.bound, bound);
        if (row.xml.contains ("PEQ8___1"))
        {
            ASSERT_NE (nullptr, graph.KgetGraphElement (0));
            EXPECT_EQ (22, graph.KgetGraphElement (0)->KgetModuleID());
        }

        if (row.olderModuleID != 0)
        {
            for (const int type : row.bound)
            {
                EXPECT_EQ (row.olderModuleID, graph.KgetGraphElement (type)->KgetModuleID());
                EXPECT_EQ (element->getStringAttribute ("MOD_DEF_NAME"), graph.KgetGraphElement (type)->KgetModuleDefinitionName());
            }
        }

        if (row.logged != nullptr)
        {
            EXPECT_TRUE (log.Kcontains (row.logged));
        }

        if (row.loads)
        {
            const auto saved = KTest::KsavedXML (graph);
            EXPECT_FALSE (saved.contains ("<COMPONENT DEF_ID=\"112010\" GRAPH_TYPE")) << saved;
            auto again = controlXmlLoaded<KControlGraphComponent> (saved);
            EXPECT_EQ (saved, KTest::KsavedXML (*again));
        }
    }
}

// The button's own attributes behind the control's: an image toggle button with a picture of
// its own (its bytes travel) and a compiled-in one (only its name travels).
TEST_F (ControlXmlTest, ImageButtonReadsBackToTheSameBytes)
{
    KControlButtonComponent button;
    button.KsetObjectID (112005);
    button.KobjectInitialize();
    EXPECT_EQ (1, button.KgetButtonType());
    EXPECT_EQ (50, button.KgetMinimumHoldTime());
    button.KsetButtonType (8);
    button.KsetOffLabel ("Off & out");
    button.KsetOnLabel ("On");
    button.KsetOffColour ("dark<red>");
    button.KgetOffImage().name = "hall.png";
    const juce::uint8 picture[] = { 0x89, 'P', 'N', 'G', 0, 1, 2, 0xff };
    button.KgetOffImage().data = juce::MemoryBlock (picture, sizeof (picture));
    button.KgetOnImage().name = "device_calvoria_png";
    button.KgetOnImage().data = juce::MemoryBlock (picture, 4);
    button.KgetOnImage().systemImage = false;
    button.KsetReverse (true);
    button.KsetMinimumHoldTime (80);
    button.KsetRepeatTime (200);
    button.KsetDefinitionName ("ToggleButton");

    const auto golden = controlXmlGolden ("ControlImageButton.xml");
    EXPECT_EQ (golden, KTest::KsavedXML (button));

    auto again = controlXmlLoaded<KControlButtonComponent> (golden);
    EXPECT_EQ (golden, KTest::KsavedXML (*again));
    EXPECT_EQ (8, again->KgetButtonType());
    EXPECT_EQ (button.KgetOffImage().data, again->KgetOffImage().data);
    EXPECT_TRUE (again->KgetOffImage().systemImage);
    EXPECT_FALSE (again->KgetOnImage().systemImage);
    EXPECT_EQ (0u, again->KgetOnImage().data.getSize());
    EXPECT_EQ (juce::String ("dark<red>"), again->KgetOffColour());
    EXPECT_EQ (200, again->KgetRepeatTime());

    // With the chain flag the on label and the definition name travel as NAME and DEF_NAME.
    juce::MemoryOutputStream chained;
    ASSERT_TRUE (button.KsaveXML (chained, 1, 0, 1));
    EXPECT_TRUE (chained.toString().contains (" BUTTON_TYPE=\"8\" NAME=\"On\" REVERSE=\"TRUE\" BUTTON_MIN_HOLD_TIME=\"80\""
                                              " BUTTON_REPEAT_TIME=\"200\" DEF_NAME=\"ToggleButton\">")) << chained.toString();

    KTest::KexpectEveryFailedWriteFails (golden, [&] (juce::OutputStream& stream) { return again->KsaveXML (stream, 1, 0, 0); });
}

TEST_F (ControlXmlTest, ButtonAttributesOfEarlierFilesAndTheirDefaults)
{
    const struct
    {
        const char* attributes;
        int type;
        const char* offLabel;
        const char* onLabel;
        bool offSystemImage;
        int holdTime;
    } cases[] = {
        { "", 0, "", "", false, 50 },
        { " DEF_NAME=\"ActionColourButton\"", 2, "", "", false, 50 },
        { " DEF_NAME=\"ToggleRoundButton\"", 6, "", "", false, 50 },
        { " DEF_NAME=\"ActionImageButton\"", 0, "", "", false, 50 },
        { " BUTTON_TYPE=\"9\" DEF_NAME=\"ToggleButton\"", 9, "", "", false, 50 },
        { " NAME=\"Mute\"", 0, "Mute", "Mute", false, 50 },
        { " NAME=\"Mute\" BUTTON_TEXT=\"Off\"", 0, "Off", "", false, 50 },
        { " IMG_SYS=\"true\" BUTTON_MIN_HOLD_TIME=\"x\"", 0, "", "", false, 0 },
        { " IMG_SYS=\"TRUE\" BUTTON_MIN_HOLD_TIME=\"20\"", 0, "", "", true, 20 },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.attributes);
        auto button = controlXmlLoaded<KControlButtonComponent> (juce::String ("<COMPONENT DEF_ID=\"112005\"") + row.attributes + "/>");
        EXPECT_EQ (row.type, button->KgetButtonType());
        EXPECT_EQ (juce::String (row.offLabel), button->KgetOffLabel());
        EXPECT_EQ (juce::String (row.onLabel), button->KgetOnLabel());
        EXPECT_EQ (row.offSystemImage, button->KgetOffImage().systemImage);
        EXPECT_EQ (row.holdTime, button->KgetMinimumHoldTime());
    }

    // An absent image attribute leaves the bytes a button holds.
    KControlButtonComponent button;
    button.KgetOffImage().data = juce::MemoryBlock ("abc", 3);
    ASSERT_TRUE (button.KloadXML (*KTest::KparseXML ("<COMPONENT DEF_ID=\"112005\" BUTTON_TYPE=\"7\"/>")));
    EXPECT_EQ (3u, button.KgetOffImage().data.getSize());
}

// A control on every device of its list writes its one parameter once and the lists; reading it
// back expands the parameter to each device again, with the device's DSP type and the name the
// processor module has there.
TEST_F (ControlXmlTest, ToAllDevicesControlsWriteOneParameterAndExpandItOnReading)
{
    auto control = controlXmlLoaded<KControlBaseComponent> (
        "<COMPONENT DEF_ID=\"112000\" TO_ALL_DEVICES=\"TRUE\" ALL_DEVICE_ID=\"11 12 13\" ALL_DSP_TYPE=\"1 0 1\">"
        "<DSP_CONTROL DSP_TYPE=\"0\" MN=\"Level__0\" MID=\"7\" DEVICE_PERM_ID=\"2\" MT=\"0\" C=\"3\" A=\"0\" P=\"1\"/>"
        "<DSP_CONTROL DSP_TYPE=\"0\" MN=\"CPU____0\" MID=\"1\" DEVICE_PERM_ID=\"2\" MT=\"0\" C=\"0\" A=\"0\" P=\"4\"/>"
        "</COMPONENT>");

    // The second child's expansion replaced the first's.
    ASSERT_EQ (3, control->KgetNumParameterIDs());
    const struct { juce::uint64 device; int type; const char* module; } expected[] = {
        { 11, 1, "PEMCPU_0" }, { 12, 0, "CPU____0" }, { 13, 1, "PEMCPU_0" },
    };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto* identifier = dynamic_cast<KDSPKelvanParameterID*> (control->KgetDSPParameterID (i));
        ASSERT_NE (nullptr, identifier);
        EXPECT_EQ (expected[i].device, identifier->KgetDevicePhysicalID());
        EXPECT_EQ (expected[i].type, identifier->KgetDSPType());
        EXPECT_EQ (juce::String (expected[i].module), identifier->KgetModuleDefinitionName());
    }

    const auto saved = KTest::KsavedXML (*control);
    EXPECT_TRUE (saved.contains (" TO_ALL_DEVICES=\"TRUE\" ALL_DEVICE_ID=\"11 12 13\" ALL_DSP_TYPE=\"1 0 1\">")) << saved;
    EXPECT_EQ (saved.indexOf ("<DSP_CONTROL"), saved.lastIndexOf ("<DSP_CONTROL")) << "one parameter written";

    auto again = controlXmlLoaded<KControlBaseComponent> (saved);
    EXPECT_EQ (3, again->KgetNumParameterIDs());
    EXPECT_EQ (control->KgetParameterKeySet(), again->KgetParameterKeySet());
    EXPECT_EQ (saved, KTest::KsavedXML (*again));
}

TEST_F (ControlXmlTest, DeviceListsSplitAtEverySeparator)
{
    const struct
    {
        const char* devices;
        const char* types;
        std::vector<juce::uint64> deviceIDs;
        std::vector<int> dspTypes;
    } cases[] = {
        { "1  2", "0 1", { 1, 0 }, { 0, 1 } },
        { "5\t6\r\n7", "1 1 1", { 5, 6, 0 }, { 1, 1, 1 } },
        { "", "1", {}, {} },
        { "18446744073709551615", "-3", { 18446744073709551615ull }, { -3 } },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.devices);
        auto element = KTest::KparseXML (juce::String ("<COMPONENT DEF_ID=\"112000\" TO_ALL_DEVICES=\"TRUE\" ALL_DEVICE_ID=\"")
                                         + juce::String (row.devices).replace ("\t", "&#9;").replace ("\r", "&#13;").replace ("\n", "&#10;")
                                         + "\" ALL_DSP_TYPE=\"" + row.types + "\"/>");
        ASSERT_NE (nullptr, element);
        KControlBaseComponent control;
        ASSERT_TRUE (control.KloadXMLAttribute (*element));
        EXPECT_EQ (row.deviceIDs, std::vector<juce::uint64> (control.KgetAllDeviceIDs().begin(), control.KgetAllDeviceIDs().end()));
        EXPECT_EQ (row.dspTypes, std::vector<int> (control.KgetAllDSPTypes().begin(), control.KgetAllDSPTypes().end()));
    }
}

// Remapping a control on every device takes its list from the all-devices table, in the
// table's order, with the types of the type table, and expands its vendor parameter again.
TEST_F (ControlXmlTest, RemapOfAToAllDevicesControlRebuildsItsList)
{
    auto control = controlXmlLoaded<KControlBaseComponent> (
        "<COMPONENT DEF_ID=\"112000\" TO_ALL_DEVICES=\"TRUE\" ALL_DEVICE_ID=\"11\" ALL_DSP_TYPE=\"0\">"
        "<DSP_CONTROL DSP_TYPE=\"0\" MN=\"Level__0\" MID=\"7\" DEVICE_PERM_ID=\"2\" MT=\"0\" C=\"3\" A=\"0\" P=\"1\"/></COMPONENT>");
    ASSERT_EQ (1, control->KgetNumParameterIDs());

    control->KremapDeviceIDs ({ { 2, 0x99 } }, { { 4, 0x44 }, { 3, 0x33 } }, {}, { { 4, 1 } });
    EXPECT_EQ ((juce::Array<juce::uint64> { 0x33, 0x44 }), control->KgetAllDeviceIDs());
    EXPECT_EQ ((juce::Array<int> { 0, 1 }), control->KgetAllDSPTypes());
    ASSERT_EQ (2, control->KgetNumParameterIDs());
    EXPECT_EQ (0x33u, control->KgetParameterDeviceID (0));
    EXPECT_EQ (0x44u, control->KgetParameterDeviceID (1));
    EXPECT_EQ (1, dynamic_cast<KDSPKelvanParameterID*> (control->KgetDSPParameterID (1))->KgetDSPType());

    // The packed address names the parameter, not the device: both copies share it.
    EXPECT_EQ (1u, control->KgetParameterKeySet().size());
}

// A generic identifier of a defined generic protocol takes the value table its messages name.
TEST_F (ControlXmlTest, GenericIdentifiersTakeTheirProtocolsValueTable)
{
    auto protocol = KTest::KmakeTableProtocol();
    const auto* table = protocol->KgetProtocolDescription().KgetValueTable (1);
    ASSERT_NE (nullptr, table);
    KTest::KScopedDefinition installed (K_LIBRARY_GENERIC_PROTOCOL, std::move (protocol));

    const struct
    {
        const char* message;
        const KGenericValueTable* expected;
    } cases[] = {
        { "3", table },
        { "4", nullptr },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.message);
        auto control = controlXmlLoaded<KControlBaseComponent> (
            juce::String ("<COMPONENT DEF_ID=\"116001\" GENERIC=\"TRUE\"><GENERIC_CONTROL PROTOCOL=\"2000101\" WRITE_MSG_ID=\"")
            + row.message + "\"/></COMPONENT>");
        auto* generic = dynamic_cast<KDSPGenericParameterID*> (control->KgetFirstDSPParameterID());
        ASSERT_NE (nullptr, generic);
        EXPECT_EQ (row.expected, generic->KgetValueTable());
    }
}

// A mini panel's control keeps the key it stands for and its label through the file and a clone.
TEST_F (ControlXmlTest, MiniControlsKeepTheirKeyAndLabel)
{
    const struct
    {
        const char* attributes;
        int controllerID;
        const char* label;
        const char* written;
    } cases[] = {
        { " CONTROLLER_ID=\"4\" MINI_LABEL=\"Dial &amp; go\"", 4, "Dial & go", " CONTROLLER_ID=\"4\" MINI_LABEL=\"Dial &amp; go\">" },
        { "", 0, "", " TEXT_COLOR=\"white\">" },
        { " CONTROLLER_ID=\"300\"", 44, "", " CONTROLLER_ID=\"44\">" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.attributes);
        auto control = controlXmlLoaded<KControlMiniControlComponent> (juce::String ("<COMPONENT DEF_ID=\"113001\"") + row.attributes + "/>");
        EXPECT_EQ (row.controllerID, control->KgetControllerID());
        EXPECT_EQ (juce::String (row.label), control->KgetMiniLabel());
        const auto saved = KTest::KsavedXML (*control);
        EXPECT_TRUE (saved.contains (row.written)) << saved;

        KControlMiniControlComponent clone;
        control->KobjectClone (&clone, true);
        EXPECT_EQ (row.controllerID, clone.KgetControllerID());
        EXPECT_EQ (juce::String (row.label), clone.KgetMiniLabel());
    }
}

// The element of every parameter kind, byte for byte: written from what was read, well formed
// for a second parser, and read back to the same bytes, in the project form and in the
// device-export form of the panel files.
TEST_F (ControlXmlTest, EveryKindsElementMatchesItsGoldenAndReadsBack)
{
    KTest::KScopedDefinition level { K_LIBRARY_DSP, KTest::KdspModuleDefinition (controlXmlLevelModule) };

    const struct
    {
        const char* golden;
        int kind;
        const char* xml;
    } cases[] = {
        { "ControlKindVendor.xml", KControlBaseComponent::kVendorParameter,
          "<COMPONENT DEF_ID=\"112000\" COMP_ID=\"3\" X=\"4\" Y=\"8\" WIDTH=\"80\" HEIGHT=\"40\" SHOW_UNIT=\"FALSE\" MAX=\"800\" MIN=\"100\""
          " STEP=\"10\" CTRL_DESC=\"Stage &lt;left&gt;\" USE_AUX=\"TRUE\" NET_DELAY=\"40\">"
          "<DSP_CONTROL DSP_TYPE=\"0\" MN=\"XMLLVL_0\" MID=\"4\" DEVICE_PERM_ID=\"5\" MT=\"0\" C=\"1\" A=\"0\" P=\"2\"/>"
          "<DSP_CONTROL DSP_TYPE=\"0\" MN=\"XMLLVL_0\" MID=\"4\" DEVICE_PERM_ID=\"5\" MT=\"0\" C=\"2\" A=\"0\" P=\"2\"/></COMPONENT>" },
        { "ControlKindThirdParty.xml", KControlBaseComponent::k3rdPartyParameter,
          "<COMPONENT DEF_ID=\"112000\" COMP_ID=\"4\" THIRD_PARTY=\"TRUE\" MAX=\"100\" MIN=\"0\" NON_CONTROLLABLE=\"TRUE\">"
          "<THIRD_PARTY_CONTROL IP=\"10.0.0.5\" PORT=\"5000\" TRANSPORT=\"1\" DESC_NAME=\"Amp &amp; zone\"/></COMPONENT>" },
        { "ControlKindGeneric.xml", KControlBaseComponent::kGenericParameter,
          "<COMPONENT DEF_ID=\"112000\" COMP_ID=\"5\" GENERIC=\"TRUE\" CTRL_DESC=\"Hall\" ONLINE_DISABLE=\"TRUE\">"
          "<GENERIC_CONTROL IP=\"10.0.0.9\" DEVICE_PERM_ID=\"5\" PROTOCOL=\"2000001\" WRITE_MSG_ID=\"3\" READ_MSG_ID=\"4\"/>"
          "<GENERIC_CONTROL IP=\"10.0.0.9\" DEVICE_PERM_ID=\"5\" PROTOCOL=\"2000001\" WRITE_MSG_ID=\"5\" DESC_NAME=\"Foyer\"/></COMPONENT>" },
        { "ControlKindLuaDriver.xml", KControlBaseComponent::kLuaDriverParameter,
          "<COMPONENT DEF_ID=\"112000\" COMP_ID=\"6\" LUA_DRIVER=\"TRUE\" ALWAYS_ONLINE=\"TRUE\" MAX=\"10\" MIN=\"-10\">"
          "<GENERIC_CONTROL DEVICE_PERM_ID=\"6\" PROTOCOL=\"4000002\" DESC_NAME=\"Zone gain\"/></COMPONENT>" },
        { "ControlKindGallenta.xml", KControlBaseComponent::kGallentaParameter,
          "<COMPONENT DEF_ID=\"112000\" COMP_ID=\"7\" GALLENTA=\"TRUE\" STEP=\"2\" VALUE=\"0\">"
          "<GALLENTA_CONTROL DESC_NAME=\"EQ band\" INST=\"2\" MOD=\"EQ\" HANDLE=\"gain\" OFFSET=\"1\"/></COMPONENT>" },
    };

    const auto deviceExport = [] (KControlBaseComponent& control)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (control.KsaveXML (stream, 1, 1, 0));
        return stream.toString();
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.golden);
        auto control = controlXmlLoaded<KControlBaseComponent> (row.xml);
        EXPECT_EQ (row.kind, control->KgetParameterKind());
        EXPECT_EQ (control->KgetNumParameterIDs(), control->KgetDSPProxies().size());

        const auto golden = controlXmlGolden (row.golden);
        const auto saved = KTest::KsavedXML (*control);
        EXPECT_EQ (golden, saved);
        EXPECT_NE (nullptr, KTest::KexpectWellFormedInEnvelope (saved));

        auto again = controlXmlLoaded<KControlBaseComponent> (golden);
        EXPECT_EQ (golden, KTest::KsavedXML (*again));
        EXPECT_EQ (control->KgetParameterKeySet(), again->KgetParameterKeySet());

        const auto exported = deviceExport (*control);
        EXPECT_NE (nullptr, KTest::KexpectWellFormedInEnvelope (exported));
        auto fromPanel = controlXmlLoaded<KControlBaseComponent> (exported);
        EXPECT_EQ (exported, deviceExport (*fromPanel));
        // Only a vendor or path-addressed control with a bound definition exports its limits.
        EXPECT_EQ (row.kind == KControlBaseComponent::kVendorParameter, exported.contains (" D_MAX=\"800\" D_MIN=\"100\" D_STEP=\"10\"")) << exported;
    }
}

// The first identifier a read meets, on the element or as a child of whatever tag, binds the
// control's definition or identifier view; every identifier gets its proxy at the end.
TEST_F (ControlXmlTest, ReadBindsTheFirstIdentifierAndFetchesEveryProxy)
{
    KTest::KScopedDefinition level { K_LIBRARY_DSP, KTest::KdspModuleDefinition (controlXmlLevelModule) };
    const juce::String level2 = "<DSP_CONTROL DSP_TYPE=\"1\" MN=\"XMLLVL_0\" MID=\"4\" DEVICE_PERM_ID=\"5\" MT=\"0\" C=\"0\" A=\"0\" P=\"2\"/>";
    const juce::String trim3 = "<DSP_CONTROL DSP_TYPE=\"1\" MN=\"XMLLVL_0\" MID=\"4\" DEVICE_PERM_ID=\"5\" MT=\"0\" C=\"1\" A=\"0\" P=\"3\"/>";

    enum { none, definition, thirdPartyView, genericView };
    const struct
    {
        const char* name;
        juce::String xml;
        int identifiers;
        int bound;
        int maximumValue;   // the range of the bound definition
    } cases[] = {
        { "vendor, the level first", "<COMPONENT DEF_ID=\"112000\">" + level2 + trim3 + "</COMPONENT>", 2, definition, 1000 },
        { "vendor, the trim first", "<COMPONENT DEF_ID=\"112000\">" + trim3 + level2 + "</COMPONENT>", 2, definition, 10 },
        { "older identifier on the element comes first",
          "<COMPONENT DEF_ID=\"112000\" MOD_DEF_NAME=\"XMLLVL_0\" MOD_ID=\"4\" DEV_ID=\"5\" MOD_TYPE=\"0\" CHNL_ID=\"2\" AUX_ID=\"0\" PARAM_ID=\"3\">"
              + level2 + "</COMPONENT>", 2, definition, 10 },
        { "3rd party", "<COMPONENT DEF_ID=\"112000\" THIRD_PARTY=\"TRUE\"><THIRD_PARTY_CONTROL IP=\"10.0.0.5\" PORT=\"5000\"/></COMPONENT>",
          1, thirdPartyView, 0 },
        { "generic, two identifiers", "<COMPONENT DEF_ID=\"112000\" GENERIC=\"TRUE\"><GENERIC_CONTROL WRITE_MSG_ID=\"3\"/><GENERIC_CONTROL WRITE_MSG_ID=\"4\"/></COMPONENT>",
          2, genericView, 0 },
        { "3rd-party kind with a vendor child", "<COMPONENT DEF_ID=\"112000\" THIRD_PARTY=\"TRUE\">" + level2 + "</COMPONENT>", 1, none, 0 },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        auto control = controlXmlLoaded<KControlBaseComponent> (row.xml);
        ASSERT_EQ (row.identifiers, control->KgetNumParameterIDs());
        EXPECT_EQ (row.identifiers, control->KgetDSPProxies().size());
        EXPECT_EQ (row.bound == definition, control->KgetParameterDefinition() != nullptr);
        EXPECT_EQ (row.bound == thirdPartyView ? control->KgetDSPParameterID (0) : nullptr, control->KgetThirdPartyParameterID());
        EXPECT_EQ (row.bound == genericView ? control->KgetDSPParameterID (0) : nullptr, control->KgetGenericParameterID());
        if (row.bound == definition)
        {
            EXPECT_EQ (row.maximumValue, control->KgetMaximumValue());
        }
    }
    EXPECT_TRUE (log.Kcontains ("KControlBaseComponent->kobtainDSPParameterCache: Error obtaining 3rd party parameter cache"));
}

// A parameter whose proxy cannot be made fails the read after every identifier was read.
TEST_F (ControlXmlTest, ReadFailsWhenAProxyCannotBeMade)
{
    KTest::KScopedConstructor noThirdPartyProxy ("KDSP3rdPartyProxy", [] (void*) { return std::unique_ptr<KBaseObject>(); });
    auto element = KTest::KparseXML ("<COMPONENT DEF_ID=\"112000\" THIRD_PARTY=\"TRUE\">"
                                     "<THIRD_PARTY_CONTROL IP=\"10.0.0.5\" PORT=\"5000\"/><THIRD_PARTY_CONTROL IP=\"10.0.0.6\"/></COMPONENT>");
    ASSERT_NE (nullptr, element);
    KControlBaseComponent control;
    control.KsetObjectID (112000);
    EXPECT_FALSE (control.KloadXML (*element));
    EXPECT_EQ (2, control.KgetNumParameterIDs());
    EXPECT_TRUE (control.KgetDSPProxies().isEmpty());
    EXPECT_TRUE (log.Kcontains ("KControlBaseComponent::kremapAllDSPProxy: Cannot obtain DSP Proxy"));
}
