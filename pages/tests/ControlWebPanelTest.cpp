#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlGraphComponent.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"
#include "pages/KControlPresetButtonComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "pages/KWebParameterPageMap.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptCheck.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // A level in hundredths and a source switch of three named values.
    const char* const webPanelModule = R"XML(<DEFINITION ID="9131" NAME="WEBLVL_0" DESC="Level" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="250" D_MIN="0" D_MAX="1000" D_STEP="5" PRECISION="2" UNIT="dB"/>
      <DSP_PARAMETER ID="3" NAME="Source" VT="0" DEFAULT="0" D_MIN="0" D_MAX="2" D_STEP="1" MAP_STR="TRUE" STR_0="Analog" STR_1="Digital" STR_2="Network"/>
    </DEFINITION>)XML";

    constexpr int webPanelButtonID = 112005;
    constexpr juce::uint64 webPanelDevice = 0x0A0B0C0D0E01ull;

    std::unique_ptr<KDSPKelvanParameterID> webPanelParameter (juce::uint8 parameter, juce::uint8 channel = 0,
                                                              juce::uint64 device = webPanelDevice, const char* module = "WEBLVL_0")
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName (module);
        identifier->KsetModuleID (4);
        identifier->KsetModuleType (1);
        identifier->KsetParameterNumber (parameter);
        identifier->KsetChannel (channel);
        identifier->KsetAux (2);
        identifier->KsetDevicePhysicalID (device);
        identifier->KupdateParameterKey();
        return identifier;
    }

    /** A control of the class as the factory makes it, at a place of its own, with the
        identifiers appended and the primary one's definition bound. */
    template <typename Control>
    std::unique_ptr<Control> webPanelControl (juce::uint16 componentID, std::vector<std::unique_ptr<KDSPKelvanParameterID>> identifiers = {})
    {
        auto control = std::make_unique<Control>();
        control->KsetObjectID (webPanelButtonID);
        control->KobjectInitialize();
        control->KsetComponentID (componentID);
        control->KsetComponentSizeAndPosition (10 * componentID, 20, 80, 40);
        for (auto& identifier : identifiers)
            control->KappendDSPParameterID (std::move (identifier));
        control->KupdateDSPParameterCache();
        return control;
    }

    std::vector<std::unique_ptr<KDSPKelvanParameterID>> webPanelParameters (std::unique_ptr<KDSPKelvanParameterID> first)
    {
        std::vector<std::unique_ptr<KDSPKelvanParameterID>> list;
        list.push_back (std::move (first));
        return list;
    }

    /** A control class whose writer puts the control's common properties into its entry. */
    struct WebPanelClassControl : KControlBaseComponent
    {
    };

    /** What one object writes on a page. */
    struct WebPanelOutput
    {
        juce::MemoryOutputStream html, script;
        bool result = false;
    };

    void webPanelWrite (KSizableComponent& object, WebPanelOutput& out, KWebParameterPageMap& map, int pageIndex, int& counter)
    {
        out.result = object.KgenerateWebFiles (&out.html, &out.script, map, pageIndex, counter);
    }

    juce::String webPanelRecords (std::initializer_list<KSizableComponent*> objects, KWebParameterPageMap& map)
    {
        juce::MemoryOutputStream conf;
        for (auto* object : objects)
            EXPECT_TRUE (object->KgenerateWebParameterRecords (&conf, map));
        return conf.toString();
    }

    juce::String webPanelGolden (const char* fileName)
    {
        return KTest::KreadGoldenFile (KPAGES_GOLDEN_FOLDER, fileName);
    }

    class ControlWebPanelTest : public ::testing::Test
    {
    protected:
        void TearDown() override { KDSPProxy::KclearReleasePending(); }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies recording;
        KTest::KLogCapture log { 2 };
        KTest::KScopedDefinition buttonDefinition { K_LIBRARY_CONTROL, webPanelButtonID, "ToggleButton", "Toggle button" };
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (webPanelModule) };
    };
}

// Every style, and a button that a file gave no style, one after another on one page: the
// object types, image and label lines and HTML kinds of the style table, on the control's frame.
TEST_F (ControlWebPanelTest, EveryButtonStyleWritesItsEntryAndBlock)
{
    KWebParameterPageMap map;
    int pageIndex = 0, counter = 0;
    juce::MemoryOutputStream html, script;

    for (int type = 0; type <= 13; ++type)
    {
        auto button = webPanelControl<KControlButtonComponent> ((juce::uint16) (10 + type), webPanelParameters (webPanelParameter (2)));
        button->KsetButtonType (type);
        button->KsetOffLabel ("Off " + juce::String (type));
        button->KsetOnLabel ("On\n" + juce::String (type));
        button->KsetOffColour ("darkred");
        button->KsetReverse (type == 4);
        button->KgetOffImage().name = "off.png";
        button->KgetOnImage().name = "on.png";
        button->KsetActionValue (250);
        EXPECT_TRUE (button->KgenerateWebFiles (&html, &script, map, pageIndex, counter)) << type;
        EXPECT_EQ (type + 1, counter);
    }

    EXPECT_EQ (webPanelGolden ("web/ButtonStyles.js"), script.toString());
    EXPECT_EQ (webPanelGolden ("web/ButtonStyles.html"), html.toString());
    EXPECT_EQ ("", KTest::KcheckScriptTextWithNode (KTest::KframeObjectListEntries (script.toString())));
}

// Every meter type and one without a known type, then LEDs with their defaults, with a
// colour and inverted, and not controllable: entries and blocks of the meter and LED tables.
TEST_F (ControlWebPanelTest, MetersAndLedsWriteTheirEntriesAndBlocks)
{
    KWebParameterPageMap map;
    int pageIndex = 0, counter = 0;
    juce::MemoryOutputStream html, script;

    for (int type = 0; type <= 4; ++type)
    {
        auto meter = webPanelControl<KControlMeterComponent> ((juce::uint16) (20 + type), webPanelParameters (webPanelParameter (2)));
        meter->KsetMeterType (type);
        meter->KsetLEDColour (type == 2 ? "lime" : "");
        meter->KsetLEDOffColour (type == 3 ? "dark\"green" : "");
        EXPECT_TRUE (meter->KgenerateWebFiles (&html, &script, map, pageIndex, counter)) << type;
        EXPECT_EQ (type + 1, counter);
    }

    auto plainLed = webPanelControl<KControlLedComponent> (7, webPanelParameters (webPanelParameter (3)));
    juce::MemoryOutputStream plainHtml, plainScript;
    int plainCounter = 0;
    EXPECT_TRUE (plainLed->KgenerateWebFiles (&plainHtml, &plainScript, map, pageIndex, plainCounter));
    EXPECT_TRUE (plainScript.toString().endsWith (",\nreverse:false, threshold:0, ledColor:\"\"\n\n};\n")) << plainScript.toString();
    EXPECT_TRUE (plainHtml.toString().contains ("   <div class=\"KLedObject\" id=\"K_7_Obj\" >\n"));

    for (const bool locked : { false, true })
    {
        auto led = webPanelControl<KControlLedComponent> ((juce::uint16) (30 + (locked ? 1 : 0)), webPanelParameters (webPanelParameter (3)));
        led->KsetThreshold (locked ? -20 : 5);
        led->KsetLEDColour (locked ? "" : "red");
        led->KsetReverse (locked);
        led->KsetNonControllable (locked);
        EXPECT_TRUE (led->KgenerateWebFiles (&html, &script, map, pageIndex, counter));
    }
    EXPECT_EQ (7, counter);

    EXPECT_EQ (webPanelGolden ("web/MetersAndLeds.js"), script.toString());
    EXPECT_EQ (webPanelGolden ("web/MetersAndLeds.html"), html.toString());
    EXPECT_EQ ("", KTest::KcheckScriptTextWithNode (KTest::KframeObjectListEntries (script.toString())));
}

// The control's common properties: identifiers in list order with a wide device ID, the
// definition's range and value texts (the dynamic names when they are in force), and a
// control without identifiers or definition, whose unset limits are written as they are.
TEST_F (ControlWebPanelTest, CommonPropertiesFollowIdentifiersAndDefinition)
{
    std::vector<std::unique_ptr<KDSPKelvanParameterID>> two;
    two.push_back (webPanelParameter (3, 1));
    two.push_back (webPanelParameter (3, 2, 0x1234567890ABCDEFull));
    auto mapped = webPanelControl<WebPanelClassControl> (5, std::move (two));
    mapped->KsetMaximum (1);
    mapped->KsetNonControllable (true);
    mapped->KsetShowUnit (false);

    auto named = webPanelControl<WebPanelClassControl> (6, webPanelParameters (webPanelParameter (3, 1)));
    const juce::StringArray names { "Mic \"A\"", "Line", "Spare" };
    named->KsetDynamicDisplayNames (&names);

    auto bare = webPanelControl<WebPanelClassControl> (7);

    KWebParameterPageMap map;
    juce::MemoryOutputStream html, script;
    int pageIndex = 0, counter = 0;
    for (auto* control : { mapped.get(), named.get(), bare.get() })
        EXPECT_TRUE (control->KgenerateWebFiles (&html, &script, map, pageIndex, counter));

    EXPECT_EQ (webPanelGolden ("web/ControlProperties.js"), script.toString());
    EXPECT_EQ (0u, html.getDataSize()) << "the control writes no HTML of its own";
    EXPECT_EQ (0, counter) << "nor takes an entry index";
    EXPECT_EQ (2, map.KgetNumParameters()) << "the shared parameter is registered once";
}

TEST_F (ControlWebPanelTest, MissingStreamWritesNothingAndButtonKeepsItsOpening)
{
    auto button = webPanelControl<KControlButtonComponent> (3, webPanelParameters (webPanelParameter (2)));
    KWebParameterPageMap map;
    int pageIndex = 0, counter = 4;
    juce::MemoryOutputStream script;

    EXPECT_FALSE (button->KgenerateWebFiles (nullptr, &script, map, pageIndex, counter));
    EXPECT_EQ (5, counter);
    EXPECT_EQ ("G_objectList[4] =\n{\nobjType:\"ActionButton\", objName:\"K_3\", \n", script.toString());
    EXPECT_TRUE (map.KisEmpty());
    EXPECT_TRUE (log.Kcontains ("KSizableComponent::KgenerateWebFiles: null file stream! Abort!"));

    juce::MemoryOutputStream html;
    EXPECT_FALSE (button->KgenerateWebFiles (&html, nullptr, map, pageIndex, counter));
    EXPECT_EQ (0u, html.getDataSize());

    // The writers that open their entry before the common part do not write to a missing
    // script stream either: they fail as the button does, writing nothing.
    auto preset = webPanelControl<KControlPresetButtonComponent> (4, webPanelParameters (webPanelParameter (3)));
    auto box = webPanelControl<KControlTextBoxComponent> (5, webPanelParameters (webPanelParameter (2)));
    for (KControlBaseComponent* control : std::initializer_list<KControlBaseComponent*> { preset.get(), box.get() })
    {
        SCOPED_TRACE (typeid (*control).name());
        juce::MemoryOutputStream page;
        EXPECT_FALSE (control->KgenerateWebFiles (&page, nullptr, map, pageIndex, counter));
        EXPECT_EQ (0u, page.getDataSize());
    }
    EXPECT_TRUE (map.KisEmpty());
}

// Texts a user typed reach the page's script as string literals that they cannot end, and
// "webserver.conf" as XML text; plain texts keep their bytes.
TEST_F (ControlWebPanelTest, TextsAreEscapedWherePlainOnesKeepTheirBytes)
{
    const struct
    {
        const char* text;
        const char* label;   // labels show on one line
        const char* colour;
    } cases[] = {
        { "Hall 1", "Hall 1", "Hall 1" },
        { "Grüße \"A\" <b> </script><script>alert(1)</script>", "Grüße \\\"A\\\" <b> <\\/script><script>alert(1)<\\/script>",
          "Grüße \\\"A\\\" <b> <\\/script><script>alert(1)<\\/script>" },
        { "a\\b\nc", "a\\\\b c", "a\\\\b\\nc" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const juce::String text (juce::CharPointer_UTF8 (c.text));
        auto button = webPanelControl<KControlButtonComponent> (3, webPanelParameters (webPanelParameter (2)));
        button->KsetButtonType (4);
        button->KsetOffLabel (text);
        button->KsetOnLabel (text);
        button->KsetOffColour (text);

        KWebParameterPageMap map;
        WebPanelOutput out;
        int counter = 0;
        webPanelWrite (*button, out, map, 0, counter);
        ASSERT_TRUE (out.result);

        const juce::String label (juce::CharPointer_UTF8 (c.label));
        const juce::String colour (juce::CharPointer_UTF8 (c.colour));
        const auto script = out.script.toString();
        EXPECT_TRUE (script.contains ("objLabel:\"" + label + "\", objOnLabel:\"" + label + "\", objOffColor:\"" + colour + "\""))
            << script;
        EXPECT_FALSE (script.contains ("</script>"));
    }

    // The module name in the entry and in the record.
    auto control = webPanelControl<WebPanelClassControl> (3, webPanelParameters (webPanelParameter (2, 0, webPanelDevice, "A\"<&>_0")));
    KWebParameterPageMap map;
    WebPanelOutput out;
    int counter = 0;
    webPanelWrite (*control, out, map, 0, counter);
    EXPECT_TRUE (out.script.toString().contains ("modName:[\"A\\\"<&>_0\"],\n"));

    const auto records = webPanelRecords ({ control.get() }, map);
    EXPECT_EQ ("<DSP DEV=\"0x0A0B0C0D0E01\" NAME=\"A&quot;&lt;&amp;&gt;_0\" MT=\"1\" MOD=\"4\" CH=\"0\" AUX=\"2\" PARAM=\"2\" PAGE=\"0\" ></DSP>\n",
               records);
}

// "webserver.conf": one record per parameter, by the first control met, naming every page
// that shows it; parameters whose texts share a hash keep records of their own.
TEST_F (ControlWebPanelTest, ServerConfigurationNamesEveryPageOfEveryParameterOnce)
{
    auto first = webPanelControl<KControlButtonComponent> (1, webPanelParameters (webPanelParameter (2)));
    std::vector<std::unique_ptr<KDSPKelvanParameterID>> two;
    two.push_back (webPanelParameter (3, 5));
    two.push_back (webPanelParameter (2));
    auto second = webPanelControl<KControlButtonComponent> (2, std::move (two));
    auto sameAgain = webPanelControl<WebPanelClassControl> (3, webPanelParameters (webPanelParameter (2)));
    auto unbound = webPanelControl<KControlButtonComponent> (4);

    const struct
    {
        const char* name;
        bool colliding;
    } cases[] = { { "framework hash", false }, { "every text the same hash", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto map = c.colliding ? std::make_unique<KWebParameterPageMap> ([] (const juce::String&) { return 7; })
                               : std::make_unique<KWebParameterPageMap>();

        // Page 0 holds the first control; page 3 the second, and the level again.
        WebPanelOutput page0, page3;
        int counter = 0;
        webPanelWrite (*first, page0, *map, 0, counter);
        counter = 0;
        webPanelWrite (*second, page3, *map, 3, counter);
        webPanelWrite (*sameAgain, page3, *map, 3, counter);
        webPanelWrite (*unbound, page3, *map, 3, counter);
        EXPECT_EQ (2, map->KgetNumParameters());

        const auto records = webPanelRecords ({ first.get(), second.get(), sameAgain.get(), unbound.get() }, *map);
        EXPECT_EQ (webPanelGolden ("web/webserver_records.conf"), records);
        EXPECT_TRUE (map->KisEmpty());

        KTest::KexpectWellFormedInEnvelope ("<KELVAN>\n<DSP_DATA>\n" + records + "</DSP_DATA>\n</KELVAN>");
    }
}

TEST_F (ControlWebPanelTest, PageSetsKeepTheFrameworksOrder)
{
    KWebParameterPageMap map;
    const auto parameter = KWebParameterPageMap::KgetParameterText (webPanelDevice, -5);
    EXPECT_EQ ("11042563100161:-5", parameter);

    for (int page : { 7, 3, 7, 0, 102, 1 })
        map.KaddPage (parameter, page);

    // Below 101 pages the order is ascending; 102 shares bucket 1, behind 1, added later.
    EXPECT_EQ (juce::Array<int> ({ 0, 1, 102, 3, 7 }), map.KgetPages (parameter));

    juce::Array<int> pages { 99 };
    EXPECT_FALSE (map.KtakePages ("1:1", pages));
    EXPECT_TRUE (pages.isEmpty());
    EXPECT_TRUE (map.KtakePages (parameter, pages));
    EXPECT_EQ (5, pages.size());
    EXPECT_FALSE (map.Kcontains (parameter));
}

// Entry indexes start again on every page, while the page index is the caller's; a control
// without a web form takes no index and registers nothing.
TEST_F (ControlWebPanelTest, CountersRunPerPageAndControlsWithoutWebFormAreLeftOut)
{
    auto a = webPanelControl<KControlButtonComponent> (1, webPanelParameters (webPanelParameter (2)));
    auto b = webPanelControl<KControlButtonComponent> (2);
    auto graph = webPanelControl<KControlGraphComponent> (3, webPanelParameters (webPanelParameter (3)));
    auto c = webPanelControl<KControlButtonComponent> (4);

    KWebParameterPageMap map;
    WebPanelOutput page0, page1;
    int counter = 0;
    webPanelWrite (*a, page0, map, 0, counter);
    webPanelWrite (*b, page0, map, 0, counter);
    EXPECT_EQ (2, counter);

    // The graph has no web form, nor has the plain control.
    auto plain = webPanelControl<KControlBaseComponent> (5, webPanelParameters (webPanelParameter (2, 9)));
    counter = 0;
    webPanelWrite (*plain, page1, map, 1, counter);
    EXPECT_TRUE (page1.result);
    EXPECT_TRUE (log.Kcontains ("KControlBaseComponent::KgenerateWebFiles: No web form for this control; not written on the web page."));
    webPanelWrite (*graph, page1, map, 1, counter);
    EXPECT_TRUE (page1.result);
    EXPECT_EQ (0, counter);
    EXPECT_EQ (0u, page1.script.getDataSize());
    EXPECT_EQ (0u, page1.html.getDataSize());
    EXPECT_TRUE (log.Kcontains ("KControlGraphComponent::KgenerateWebFiles: No web form for this control; not written on the web page."));
    EXPECT_EQ (1, map.KgetNumParameters()) << "the graph's parameter is not on the page";

    // Nor have the control-logic text box and editor and the preset-update button.
    auto ctlBox = webPanelControl<KControlCTLTextBoxComponent> (6, webPanelParameters (webPanelParameter (2, 3)));
    auto editor = webPanelControl<KControlCTLTextEditorComponent> (7, webPanelParameters (webPanelParameter (2, 4)));
    auto update = webPanelControl<KControlPresetUpdateComponent> (8, webPanelParameters (webPanelParameter (2, 5)));
    const std::pair<KControlBaseComponent*, const char*> formless[] = {
        { ctlBox.get(), "KControlCTLTextBoxComponent" },
        { editor.get(), "KControlCTLTextEditorComponent" },
        { update.get(), "KControlPresetUpdateComponent" },
    };
    for (const auto& [control, className] : formless)
    {
        SCOPED_TRACE (className);
        webPanelWrite (*control, page1, map, 1, counter);
        EXPECT_TRUE (page1.result);
        EXPECT_EQ (0u, page1.script.getDataSize());
        EXPECT_EQ (0u, page1.html.getDataSize());
        EXPECT_TRUE (log.Kcontains (juce::String (className) + "::KgenerateWebFiles: No web form for this control; not written on the web page."));
    }
    EXPECT_EQ (0, counter);
    EXPECT_EQ (1, map.KgetNumParameters()) << "their parameters are not on the page";

    webPanelWrite (*c, page1, map, 1, counter);
    EXPECT_EQ (1, counter);
    EXPECT_TRUE (page0.script.toString().contains ("G_objectList[1] =\n{\nobjType:\"ActionButton\", objName:\"K_2\", \n"));
    EXPECT_TRUE (page1.script.toString().startsWith ("G_objectList[0] =\n{\nobjType:\"ActionButton\", objName:\"K_4\", \n"));
    EXPECT_TRUE (page1.html.toString().contains ("id=\"K_4_Obj\""));
}

// Every style, and a dial that a file gave no style, one after another on one page: the
// object types, the colour line of the custom styles and the HTML of the style table.
TEST_F (ControlWebPanelTest, EveryDialStyleWritesItsEntryAndBlock)
{
    KWebParameterPageMap map;
    int pageIndex = 0, counter = 0;
    juce::MemoryOutputStream html, script;

    for (int type = 0; type <= 12; ++type)
    {
        auto dial = webPanelControl<KControlDialComponent> ((juce::uint16) (10 + type), webPanelParameters (webPanelParameter (2)));
        dial->KsetDialType (type);
        dial->KsetKnobColour (type == 11 ? "red" : "navy");
        dial->KsetRailColour (type == 11 ? "" : "silver");
        dial->KsetMaxLabel ("Max");
        dial->KsetOptionLabel ("A B");
        EXPECT_TRUE (dial->KgenerateWebFiles (&html, &script, map, pageIndex, counter)) << type;
        EXPECT_EQ (type + 1, counter);
    }

    EXPECT_EQ (webPanelGolden ("web/DialStyles.js"), script.toString());
    EXPECT_EQ (webPanelGolden ("web/DialStyles.html"), html.toString());
    EXPECT_EQ ("", KTest::KcheckScriptTextWithNode (KTest::KframeObjectListEntries (script.toString())));
}

// A dial that cannot be controlled keeps its elements but makes its input read-only and its
// option list disabled.
TEST_F (ControlWebPanelTest, NonControllableDialsLockTheirInputs)
{
    const struct
    {
        int type;
        const char* line;
    } cases[] = {
        { 1, "   <input class=\"KDialValue\" id=\"K_12_Value\" type=\"text\" readonly></div>\n"
             "   <div class=\"KControlOff\" id=\"K_12_Off\"></div>\n   </div>\n" },
        { 7, "   <select class=\"KOptionSelect\" id=\"K_12_Select\" disabled></select>\n"
             "   <div class=\"KControlOff\" id=\"K_12_Off\"></div>\n   </div>\n" },
        { 12, "   <select class=\"KOptionSelect\" id=\"K_12_Select\" disabled></select>\n"
              "   <div class=\"KControlOff\" id=\"K_12_Off\"></div>\n   </div>\n" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.type);
        auto dial = webPanelControl<KControlDialComponent> (12, webPanelParameters (webPanelParameter (2)));
        dial->KsetDialType (row.type);
        dial->KsetNonControllable (true);
        KWebParameterPageMap map;
        WebPanelOutput page;
        int counter = 0;
        webPanelWrite (*dial, page, map, 0, counter);
        EXPECT_TRUE (page.result);
        EXPECT_TRUE (page.html.toString().endsWith (row.line)) << page.html.toString();
    }
}

// Colour texts reach the page's script as string literals that they cannot end.
TEST_F (ControlWebPanelTest, DialColoursAreEscapedInTheScript)
{
    auto dial = webPanelControl<KControlDialComponent> (3, webPanelParameters (webPanelParameter (2)));
    dial->KsetDialType (9);
    dial->KsetKnobColour ("red\"; alert(1); \"");
    dial->KsetRailColour ("a\\b");
    KWebParameterPageMap map;
    WebPanelOutput page;
    int counter = 0;
    webPanelWrite (*dial, page, map, 0, counter);
    EXPECT_TRUE (page.script.toString().endsWith (",\nobjKnobColor:\"red\\\"; alert(1); \\\"\", objRailColor:\"a\\\\b\"\n};\n"))
        << page.script.toString();
}

TEST_F (ControlWebPanelTest, MissingStreamLeavesTheDialEntryOpen)
{
    auto dial = webPanelControl<KControlDialComponent> (12, webPanelParameters (webPanelParameter (2)));
    dial->KsetDialType (1);
    KWebParameterPageMap map;
    int pageIndex = 0, counter = 1;
    juce::MemoryOutputStream script;

    EXPECT_FALSE (dial->KgenerateWebFiles (nullptr, &script, map, pageIndex, counter));
    EXPECT_EQ (2, counter);
    EXPECT_EQ ("G_objectList[1] =\n{\nobjType:\"Dial\", objName:\"K_12\", \n", script.toString());
}

// Preset buttons with and without a device list, a name the page must not run as script, and
// a text box that shows its value read-only: entries and HTML as the page scripts read them.
TEST_F (ControlWebPanelTest, PresetButtonsAndTextBoxesWriteTheirEntriesAndBlocks)
{
    KWebParameterPageMap map;
    int counter = 0;
    WebPanelOutput page;

    auto plain = webPanelControl<KControlPresetButtonComponent> (3, webPanelParameters (webPanelParameter (3)));
    auto element = KTest::KparseXML ("<COMPONENT COMP_ID=\"3\" X=\"30\" Y=\"20\" WIDTH=\"80\" HEIGHT=\"40\" PRESET_ID=\"4\""
                                     " PRESET_NAME=\"Hall &quot;A&quot; &lt;/script&gt; &amp; bar\"/>");
    ASSERT_TRUE (plain->KloadXMLAttribute (*element));

    auto everywhere = webPanelControl<KControlPresetButtonComponent> (5, webPanelParameters (webPanelParameter (3)));
    everywhere->KsetToAllDevices (true);
    everywhere->KsetAllDevices ({ 0x0A0B0C0D0E01ull, 0x12ull }, { 1, 1 });
    everywhere->KsetPresetID (7);

    auto box = webPanelControl<KControlTextBoxComponent> (6, webPanelParameters (webPanelParameter (2)));
    box->KsetNonControllable (true);

    for (KControlBaseComponent* control : std::initializer_list<KControlBaseComponent*> { plain.get(), everywhere.get(), box.get() })
    {
        webPanelWrite (*control, page, map, 0, counter);
        EXPECT_TRUE (page.result);
    }

    EXPECT_EQ (3, counter);
    EXPECT_EQ (webPanelGolden ("web/PresetAndTextBox.js"), page.script.toString());
    EXPECT_EQ (webPanelGolden ("web/PresetAndTextBox.html"), page.html.toString());
    EXPECT_EQ ("", KTest::KcheckScriptTextWithNode (KTest::KframeObjectListEntries (page.script.toString())));
}

// A preset button without a parameter has nothing to send: the entry stops after the common
// part and the page writer is told so.
TEST_F (ControlWebPanelTest, PresetButtonWithoutParameterFailsAfterItsCommonPart)
{
    KWebParameterPageMap map;
    int counter = 0;
    WebPanelOutput page;
    auto button = webPanelControl<KControlPresetButtonComponent> (3);
    webPanelWrite (*button, page, map, 0, counter);

    EXPECT_FALSE (page.result);
    EXPECT_EQ (1, counter);
    const auto script = page.script.toString();
    EXPECT_TRUE (script.startsWith ("G_objectList[0] =\n{\nobjType:\"PresetButton\", objName:\"K_3\", \nx:"));
    EXPECT_TRUE (script.contains ("\nnumParam:0,\n"));
    EXPECT_FALSE (script.contains ("presetID"));
    EXPECT_EQ (0u, page.html.getDataSize());
}
