/*
 * Builds web pages in memory from registered controls and drawing items, has them written as HTML
 * and object-list scripts, and checks that the results fit together. The fixture registers the
 * definitions an item needs, creates pages, and binds controls to one sample DSP module. One test
 * writes two linked pages, the shared resources and an index into an output folder, then compares
 * the scripts with the core script, the HTML and the files on disk. The other walks the object ID
 * table, places each registered control or drawing item on a single page, and checks that its
 * script still parses.
 */
#include "definitions/KObjectDefinition.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KPathTexts.h"
#include "foundation/KResources.h"
#include "model/KObjectFactory.h"
#include "model/KObjectIDTable.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlGraphComponent.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"
#include "pages/KControlPresetButtonComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "pages/KDrawingComponent.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KDrawingShapeComponents.h"
#include "pages/KDrawingWebBrowserComponent.h"
#include "pages/KWebParameterPageMap.h"
#include "project/KControlPanelWebContainer.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
    // A level in hundredths and a source switch of three named values.
    const char* const sampleModule = R"XML(<DEFINITION ID="9132" NAME="SAMPLE_0" DESC="Level" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="250" D_MIN="0" D_MAX="1000" D_STEP="5" PRECISION="2" UNIT="dB"/>
      <DSP_PARAMETER ID="3" NAME="Source" VT="0" DEFAULT="0" D_MIN="0" D_MAX="2" D_STEP="1" MAP_STR="TRUE" STR_0="Analog" STR_1="Digital" STR_2="Network"/>
    </DEFINITION>)XML";

    // Object IDs of the classes on the sample pages: controls, then drawing items.
    constexpr int sampleButtonID = 112005, sampleDialID = 112000, sampleMeterID = 112003, sampleLedID = 112006, samplePresetID = 112012;
    // Used twice: the fixture registers a definition for each ID, and the second test looks an ID
    // up here to avoid registering it again. An ID that a sample page uses belongs in this list.
    constexpr int sampleObjectIDs[] = { sampleButtonID, sampleDialID, sampleMeterID, sampleLedID, samplePresetID,
                                        112100, 112101, 112102, 112103, 112104, 112105, 112016, 112022, 112023 };

    /** The sample panel: two web pages that link to each other, holding every control style
        and every drawing item, written with the web resources into one folder for a person to
        open in a browser. */
    class WebPanelSampleTest : public ::testing::Test
    {
    protected:
        // Runs after all the members are built, so the core objects exist by the time the control
        // definitions are registered. ID 112005, for example, is registered under the name
        // "Object112005". The definitions stay until the fixture is destroyed, which is after the
        // pages local to a test are gone.
        WebPanelSampleTest()
        {
            for (int id : sampleObjectIDs)
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_CONTROL, id, "Object" + juce::String (id), "Object"));
        }

        // Runs after the test body, when its pages are already destroyed, but before the fixture's
        // own members go.
        void TearDown() override { KDSPProxy::KclearReleasePending(); }

        // Creates an item through the factory, initialises it, and hands it to the page. The
        // returned pointer is borrowed: use it only while the page lives. If the factory makes
        // nothing, the failure is recorded with the object ID and the result is null.
        template <typename Item>
        Item* add (KControlPanelWebContainer& page, int objectID, int x, int y, int width, int height)
        {
            auto item = KObjectFactory::KcreateObjectAs<Item> (objectID, nullptr, nullptr);
            if (item == nullptr)
            {
                ADD_FAILURE() << "no object for " << objectID;
                return nullptr;
            }

            item->KobjectInitialize();
            // The counter belongs to the fixture, not to the page, so items on both pages of a
            // test get different component IDs.
            item->KsetComponentID ((juce::uint16) nextComponentID++);
            item->KsetComponentSizeAndPosition (x, y, width, height);
            // The plain pointer has to be taken first, because release() leaves the unique_ptr
            // empty.
            auto* held = item.get();
            page.KaddChild (item.release());
            return held;
        }

        /** A control bound to parameter 2 (3 for the named values) of the sample module. */
        template <typename Control>
        Control* addControl (KControlPanelWebContainer& page, int objectID, int x, int y, int width, int height, juce::uint8 parameter = 2)
        {
            // A null here has already been reported by add, so it is only passed on for the caller
            // to check.
            auto* control = add<Control> (page, objectID, x, y, width, height);
            if (control == nullptr)
                return nullptr;

            // The module name matches the NAME of the sample definition that the fixture
            // registers, and the parameter number matches one of its two DSP_PARAMETER IDs.
            auto identifier = std::make_unique<KDSPKelvanParameterID>();
            identifier->KsetModuleDefinitionName ("SAMPLE_0");
            identifier->KsetModuleID (4);
            identifier->KsetModuleType (1);
            identifier->KsetParameterNumber (parameter);
            identifier->KsetDevicePhysicalID (0x0A0B0C0D0E01ull);
            // The order matters: the key is updated once every field is set, and the control's
            // cache is updated once the identifier has been appended.
            identifier->KupdateParameterKey();
            control->KappendDSPParameterID (std::move (identifier));
            control->KupdateDSPParameterCache();
            return control;
        }

        // Returns null when the factory cannot create the container, so callers assert on the
        // result before they use the page.
        std::unique_ptr<KControlPanelWebContainer> makePage (const juce::String& name)
        {
            auto page = KObjectFactory::KcreateObjectAs<KControlPanelWebContainer> (130015, nullptr, nullptr);
            if (page != nullptr)
            {
                page->KobjectInitialize();
                page->KsetName (name);
            }
            return page;
        }

        // Members are built from top to bottom and destroyed in reverse. The definitions and the
        // module therefore go before the core objects they were registered under.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies recording;
        KTest::KLogCapture log { 2 };
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (sampleModule) };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        int nextComponentID = 1;
    };

    // Writes the shared scripts, styles, pictures and login script out of the compiled-in
    // resources. It returns void because the ASSERT macros need that, and a failed one ends this
    // function only, not the test that called it.
    void sampleCopyResources (const juce::File& folder)
    {
        // The file extension decides the subfolder: KSlider.css goes to styles/KSlider.css and
        // KLogin.php to cgi/KLogin.php. Each extension is listed once, so a file is written to one
        // place. A new kind of file needs a row here, or it is skipped without a message.
        const struct { const char* subfolder; const char* extension; } places[] = {
            { "javascript", ".js" }, { "styles", ".css" }, { "styles", ".png" }, { "cgi", ".php" } };

        for (const char* name : { "KBaseCore.js", "KButton.js", "KImage.js", "KLabel.js", "KLed.js", "KMeter.js", "KOption.js",
                                  "KPresetButton.js", "KRectangle.js", "KSlider.js", "KTextDial.js", "KButton.css", "KHome.css",
                                  "KImage.css", "KLabel.css", "KLed.css", "KMeter.css", "KOption.css", "KPresetButton.css",
                                  "KRectangle.css", "KSlider.css", "KTextDial.css", "Dial10X.png", "Dial1X.png", "Dial5X.png",
                                  "DialDown.png", "DialUp.png", "HMeterMask.png", "HorizontalThumb.png", "RotateThumb.png",
                                  "VMeterMask.png", "VerticalThumb.png", "KLogin.php" })
        {
            const juce::String fileName (name);
            for (const auto& place : places)
            {
                if (! fileName.endsWith (place.extension))
                    continue;

                int size = 0;
                const char* data = KUtility::KgetNamedResource (KUtility::KgetResourceNameFromFileName (fileName).toRawUTF8(), size);
                ASSERT_NE (nullptr, data) << name;
                auto file = folder.getChildFile (place.subfolder).getChildFile (fileName);
                file.getParentDirectory().createDirectory();
                file.replaceWithData (data, (size_t) size);
            }
        }

        // The compiled-in blank image serves as images/logo.png, the picture name that the
        // buttons, the image item and the picture link below are given.
        int size = 0;
        const char* picture = KUtility::KgetNamedResource ("BlankImage_png", size);
        ASSERT_NE (nullptr, picture);
        folder.getChildFile ("images").createDirectory();
        folder.getChildFile ("images/logo.png").replaceWithData (picture, (size_t) size);
    }
}

TEST_F (WebPanelSampleTest, SamplePanelShowsEveryControlAndItem)
{
    // The space and the slash are deliberate test input: they cannot stay in the file name, and
    // the checks at the end expect Main_Hall_2.html.
    auto hall = makePage ("Main Hall/2");
    auto lobby = makePage ("Lobby");
    ASSERT_NE (nullptr, hall);
    ASSERT_NE (nullptr, lobby);

    // Every button style in a row, every dial style in the next, then meters, LED, preset.
    for (int style = 1; style <= 13; ++style)
    {
        // Seven buttons to a row. Style 9 has index 8, so its column is 1 and its row is 1, which
        // puts it at x 100, y 60.
        auto* button = addControl<KControlButtonComponent> (*hall, sampleButtonID, 10 + 90 * ((style - 1) % 7), 10 + 50 * ((style - 1) / 7), 80, 40);
        ASSERT_NE (nullptr, button);
        button->KsetButtonType (style);
        button->KsetOffLabel ("Off " + juce::String (style));
        button->KsetOnLabel ("On " + juce::String (style));
        button->KsetOffColour ("darkred");
        // The image is returned by reference, so assigning its name changes the button itself.
        button->KgetOffImage().name = "logo.png";
        button->KgetOnImage().name = "logo.png";
        // Parameter 2 runs from 0 to 1000 in hundredths, so 500 is a level of 5.00 dB in the
        // middle of the range.
        button->KsetActionValue (500);
    }

    for (int style = 1; style <= 12; ++style)
    {
        // Six dials to a row, so style 8 lands at x 100, y 230. Styles 7 and 12 are bound to
        // parameter 3, the one with named values, and the others to the level.
        auto* dial = addControl<KControlDialComponent> (*hall, sampleDialID, 10 + 90 * ((style - 1) % 6), 120 + 110 * ((style - 1) / 6), 80, 100,
                                                        style == 7 || style == 12 ? 3 : 2);
        ASSERT_NE (nullptr, dial);
        dial->KsetDialType (style);
    }

    for (int style = 1; style <= 4; ++style)
    {
        // Odd styles get a tall box of 30 by 200 and even styles a wide one of 120 by 30. Style 3
        // starts at x 640.
        auto* meter = addControl<KControlMeterComponent> (*hall, sampleMeterID, 560 + 40 * (style - 1), 120, style % 2 == 1 ? 30 : 120, style % 2 == 1 ? 200 : 30);
        ASSERT_NE (nullptr, meter);
        meter->KsetMeterType (style);
    }

    auto* led = addControl<KControlLedComponent> (*hall, sampleLedID, 720, 120, 30, 50);
    ASSERT_NE (nullptr, led);
    led->KsetThreshold (500);
    auto* preset = addControl<KControlPresetButtonComponent> (*hall, samplePresetID, 720, 180, 80, 40);
    ASSERT_NE (nullptr, preset);
    preset->KsetPresetID (3);

    // The drawing items.
    auto* frame = add<KDrawingRectangleComponent> (*hall, 112102, 5, 340, 380, 150);
    // The outline is also returned by reference. The frame gets false as its second field and the
    // rectangle inside it true, so both settings pass through the page writer.
    frame->KgetOutline() = { 2, false };
    auto* fill = add<KDrawingRectangleComponent> (*hall, 112102, 20, 360, 60, 40);
    fill->KgetOutline() = { 1, true };
    fill->KsetPropertyData (7, "navy");
    auto* ellipse = add<KDrawingEllipseComponent> (*hall, 112104, 100, 360, 80, 40);
    ellipse->KsetPropertyData (8, "orange");
    auto* solidEllipse = add<KDrawingEllipseComponent> (*hall, 112104, 200, 360, 80, 40);
    solidEllipse->KgetOutline() = { 1, true };
    solidEllipse->KsetPropertyData (7, "teal");
    auto* line = add<KDrawingLineComponent> (*hall, 112103, 20, 420, 340, 10);
    line->KsetPropertyData (8, "silver");
    auto* label = add<KDrawingLabelComponent> (*hall, 112100, 20, 440, 160, 30);
    label->KsetLabelText ("Front of house");
    label->KsetPropertyData (7, "darkslategrey");
    auto* image = add<KDrawingImageComponent> (*hall, 112101, 300, 420, 60, 60);
    image->KgetImage().name = "logo.png";
    // The log check at the end of the test depends on this item being on the page.
    add<KDrawingWebBrowserComponent> (*hall, 112105, 400, 340, 200, 120);
    auto* toLobby = add<KDrawingPageButtonComponent> (*hall, 112016, 620, 340, 100, 40);
    toLobby->KsetLabel ("Lobby");
    // Takes the name of the page, not of its file. The link in the written script is what carries
    // the file name.
    toLobby->KsetPageName ("Lobby");
    toLobby->KsetPropertyData (7, "darkgreen");
    auto* pictureLink = add<KDrawingPageButtonComponent> (*hall, 112016, 620, 390, 100, 40);
    pictureLink->KsetButtonType (2);
    pictureLink->KsetLabel ("Lobby");
    pictureLink->KsetPageName ("Lobby");
    pictureLink->KgetImage().name = "logo.png";
    add<KDrawingPageLogoutButtonComponent> (*hall, 112022, 620, 440, 100, 40)->KsetLabel ("Log out");
    add<KDrawingPanelLogoutButtonComponent> (*hall, 112023, 620, 490, 100, 40)->KsetLabel ("Leave panel");

    auto* back = add<KDrawingPageButtonComponent> (*lobby, 112016, 20, 20, 140, 40);
    back->KsetLabel ("Main hall");
    back->KsetPageName ("Main Hall/2");
    add<KDrawingLabelComponent> (*lobby, 112100, 20, 80, 200, 30)->KsetLabelText ("Lobby");

    // Written as a site master lays the panel out.
    const auto folder = juce::File (KPAGES_OUTPUT_FOLDER).getChildFile ("web-panel");
    // Clearing the folder first keeps files of an earlier run from satisfying the existence checks
    // or joining the scan of the javascript folder below.
    folder.deleteRecursively();
    folder.getChildFile ("javascript").createDirectory();
    sampleCopyResources (folder);

    KWebParameterPageMap map;
    int coreSize = 0;
    const char* coreData = KUtility::KgetNamedResource ("KBaseCore_js", coreSize);
    ASSERT_NE (nullptr, coreData);
    // The length is passed explicitly, so the conversion does not depend on a terminating zero in
    // the resource data.
    const auto core = juce::String::fromUTF8 (coreData, coreSize);
    juce::String index ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                        "<link rel=\"stylesheet\" href=\"styles/KHome.css\" type=\"text/css\" />\n<title>Sample panel</title>\n"
                        "</head>\n<body>\n<div class=\"KHeader\">Sample panel</div>\n<div class=\"KButtonList\">\n");

    int pageIndex = 0;
    for (auto* page : { hall.get(), lobby.get() })
    {
        SCOPED_TRACE (page->KgetName());
        // Keeps this page's number, since pageIndex moves on before the script file is named. The
        // hall is 0 and the lobby 1, and the writer gets the same number that goes into
        // KObjectList_0.js or KObjectList_1.js.
        const int number = pageIndex;
        juce::MemoryOutputStream html, script;
        ASSERT_TRUE (page->KwriteContainerWebFiles (html, script, map, number));
        ++pageIndex;

        const auto base = KUtility::KgetWebPageFileBase (page->KgetName());
        // The two false flags give UTF-8 without a byte order mark, and the last argument gives
        // plain line feeds on every platform.
        ASSERT_TRUE (folder.getChildFile (base + ".html").replaceWithText (html.toString(), false, false, "\n"));
        ASSERT_TRUE (folder.getChildFile ("javascript/KObjectList_" + juce::String (number) + ".js").replaceWithText (script.toString(), false, false, "\n"));
        index << "<div><input class=\"KPageButton\" type=\"button\" value=\"" << page->KgetName()
              << "\" onClick=\"window.location='" << base << ".html'\"></div>\n";

        // A real JavaScript parser takes the page's object list.
        EXPECT_EQ ("", KTest::KcheckScriptTextWithNode (script.toString()));

        // Every entry's type has an initialiser, and every entry's elements are on the page.
        const auto text = script.toString();
        // Visits each entry by searching for the next marker from one character past the current
        // hit, until indexOf returns -1. Both objType:" and objName:" are 9 characters long, hence
        // the offset of 9 to reach the value.
        for (int at = text.indexOf ("objType:\""); at >= 0; at = text.indexOf (at + 1, "objType:\""))
        {
            const auto type = text.substring (at + 9).upToFirstOccurrenceOf ("\"", false, false);
            // The search starts at the type, so this relies on objName following objType within an
            // entry. With the order reversed it would pick up the name of the next entry.
            const auto name = text.substring (text.indexOf (at, "objName:\"") + 9).upToFirstOccurrenceOf ("\"", false, false);
            EXPECT_TRUE (core.contains ("\"" + type + "\": \"")) << type;
            EXPECT_TRUE (html.toString().contains ("id=\"" + name + "_Obj\"")) << name;
        }
    }

    index << "</div>\n</body>\n</html>\n";
    ASSERT_TRUE (folder.getChildFile ("index.html").replaceWithText (index, false, false, "\n"));

    // So do the shared scripts the pages load.
    for (const auto& script : folder.getChildFile ("javascript").findChildFiles (juce::File::findFiles, false, "*.js"))
        EXPECT_EQ ("", KTest::KcheckScriptWithNode (script)) << script.getFileName();

    // The page button links to the file written for its page.
    EXPECT_TRUE (folder.getChildFile ("Main_Hall_2.html").existsAsFile());
    // Object list 0 belongs to the hall and must link to the lobby's file; list 1 belongs to the
    // lobby and must link back to the hall's.
    EXPECT_TRUE (folder.getChildFile ("javascript/KObjectList_0.js").loadFileAsString().contains ("cgi/KLogin.php?PAGE=Lobby.html"));
    EXPECT_TRUE (folder.getChildFile ("javascript/KObjectList_1.js").loadFileAsString().contains ("cgi/KLogin.php?PAGE=Main_Hall_2.html"));
    // The message is logged while the hall is being written, so this can only be checked after the
    // loop over the pages.
    EXPECT_TRUE (log.Kcontains ("KDrawingWebBrowserComponent::KgenerateWebFiles"));
}

// Whatever a page holds, its object list stays a script: each class of control and drawing
// item writes a whole entry or nothing at all.
TEST_F (WebPanelSampleTest, EveryClassOnAWebPageLeavesItsScriptReadable)
{
    // Declared before the page, so it is destroyed after it: the definitions outlast the items
    // created from them.
    std::vector<std::unique_ptr<KTest::KScopedDefinition>> classDefinitions;
    juce::StringArray placed;
    auto page = makePage ("Every class");
    ASSERT_NE (nullptr, page);

    const auto place = [&] (std::unique_ptr<KSizableComponent> item, int objectID, const char* className)
    {
        // Only what a page holds: controls and drawing items.
        auto* control = dynamic_cast<KControlBaseComponent*> (item.get());
        // A null item fails both casts and is dropped here without a failure. The list of expected
        // class names further down catches a class that goes missing this way.
        if (control == nullptr && dynamic_cast<KDrawingComponent*> (item.get()) == nullptr)
            return;

        if (std::find (std::begin (sampleObjectIDs), std::end (sampleObjectIDs), objectID) == std::end (sampleObjectIDs))
            classDefinitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_CONTROL, objectID,
                                                                                   "Object" + juce::String (objectID), "Object"));
        // Read before the class name is added, so the first item gets slot 0. With eight to a row,
        // slot 9 lands at x 100, y 70.
        const int slot = placed.size();
        // Needed for the graph, which is built directly and so has not been given an ID by way of
        // the factory.
        item->KsetObjectID (objectID);
        item->KobjectInitialize();
        item->KsetComponentID ((juce::uint16) nextComponentID++);
        item->KsetComponentSizeAndPosition (10 + 90 * (slot % 8), 10 + 60 * (slot / 8), 80, 50);

        // Bound, so that every control writes its parameter lines (and a preset button its entry).
        if (control != nullptr)
        {
            // The same binding as in addControl, which cannot be used here because it creates the
            // item itself.
            auto identifier = std::make_unique<KDSPKelvanParameterID>();
            identifier->KsetModuleDefinitionName ("SAMPLE_0");
            identifier->KsetModuleID (4);
            identifier->KsetModuleType (1);
            identifier->KsetParameterNumber (2);
            identifier->KsetDevicePhysicalID (0x0A0B0C0D0E01ull);
            identifier->KupdateParameterKey();
            control->KappendDSPParameterID (std::move (identifier));
            control->KupdateDSPParameterCache();
        }

        page->KaddChild (item.release());
        placed.add (className);
    };

    // A row counts only when its whole ID range lies within the limits, and it is placed once,
    // under its first ID. Classes without a factory constructor are passed over.
    for (const auto& row : KObjectIDTable::KgetRows())
        if (row.first >= 112000 && row.last <= 116006 && KObjectFactory::KisRegistered (row.className))
            place (KObjectFactory::KcreateObjectAs<KSizableComponent> (row.first, nullptr, nullptr), row.first, row.className);

    // The graph has no constructor in the factory; it is placed as it stands.
    if (! placed.contains ("KControlGraphComponent"))
        place (std::make_unique<KControlGraphComponent>(), 112010, "KControlGraphComponent");

    // The filters above skip quietly, so this list makes sure that these classes really reached
    // the page and that the script check covers them.
    for (const char* className : { "KControlTextBoxComponent", "KControlCTLTextBoxComponent", "KControlCTLTextEditorComponent",
                                   "KControlPresetButtonComponent", "KControlPresetUpdateComponent", "KControlGraphComponent",
                                   "KControlCANDialComponent", "KControlMiniButtonComponent", "KControlBrastelControlComponent",
                                   "KDrawingWebBrowserComponent", "KDrawingLineComponent" })
        EXPECT_TRUE (placed.contains (className)) << className;

    KWebParameterPageMap map;
    juce::MemoryOutputStream html, script;
    ASSERT_TRUE (page->KwriteContainerWebFiles (html, script, map, 0));
    // The whole script is printed on failure, because the parser's message alone would not show
    // which class wrote the broken entry.
    EXPECT_EQ ("", KTest::KcheckScriptTextWithNode (script.toString())) << script.toString();
}
